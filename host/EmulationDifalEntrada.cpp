// The item-entry package's DIFAL functions, as the embedded database
// emulates them (a null argument reads as 0; results to 2 decimals):
//   KORVA_MAT.PKG_ITEM_ENTRADA.CALCULA_BASE_DIF_ALIQUOTA
//       (forma, valor_mercadoria, diferencial, aliquota_origem, aliquota_interna, libera_base, base)
//       a freed base (libera_base = 1) is the base given; form "U" (single
//       base) the goods value; any other form the goods value less the
//       origin ICMS, grossed up by the internal rate:
//       (valor − valor × origem / 100) / (1 − interna / 100), 0 for an
//       internal rate of 100 or more
//   KORVA_MAT.PKG_ITEM_ENTRADA.CALCULA_VALOR_DIF_ALIQUOTA
//       (forma, valor_mercadoria, base, diferencial, aliquota_interna, aliquota_origem)
//       form "U": base × diferencial / 100; any other form:
//       base × interna / 100 − valor × origem / 100
#include "host/EmulationDifalEntrada.h"

#include <cmath>

#include "host/EmulationApoio.h"

namespace host::emulation {

namespace {

double Num(db::HostCall& call, size_t i) {
  core::Variant v = Arg(call, i);
  return v.IsNullOrEmpty() ? 0.0 : v.AsFloat();
}

std::string Forma(db::HostCall& call) {
  core::Variant v = Arg(call, 0);
  return v.IsNullOrEmpty() ? std::string() : v.AsString();
}

double R2(double v) { return std::round(v * 100) / 100; }

}  // namespace

void RegisterDifalEntradaObjects() {
  auto& h = db::HostObjects::Instance();
  h.RegisterFunction("KORVA_MAT.PKG_ITEM_ENTRADA.CALCULA_BASE_DIF_ALIQUOTA", [](db::HostCall& call) {
    double valor = Num(call, 1), origem = Num(call, 3), interna = Num(call, 4);
    if (Num(call, 5) == 1) return core::Variant(R2(Num(call, 6)));
    if (Forma(call) == "U") return core::Variant(R2(valor));
    if (interna >= 100) return core::Variant(0.0);
    return core::Variant(R2((valor - valor * origem / 100) / (1 - interna / 100)));
  });
  h.RegisterFunction("KORVA_MAT.PKG_ITEM_ENTRADA.CALCULA_VALOR_DIF_ALIQUOTA", [](db::HostCall& call) {
    double valor = Num(call, 1), base = Num(call, 2), diferencial = Num(call, 3);
    double interna = Num(call, 4), origem = Num(call, 5);
    if (Forma(call) == "U") return core::Variant(R2(base * diferencial / 100));
    return core::Variant(R2(base * interna / 100 - valor * origem / 100));
  });
}

}  // namespace host::emulation
