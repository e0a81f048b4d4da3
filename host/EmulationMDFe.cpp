// The host database's objects of the manifest's (MDF-e) road, as the
// embedded database emulates them:
//   KORVA_FIS.PKG_MDFE.DESCRICAO_SITUACAO (letter)
//       the description of a state letter (as KORVA_NFE.DESCRICAO_SITUACAO)
//   KORVA_FIS.PKG_MDFE.DESCRICAO_FORMA_EMISSAO (code)
//       "Normal" for 1, "Contingência" for 2; Null otherwise
//   KORVA_FIS.PKG_MDFE.DESCRICAO_TIPO_EMITENTE (type)
//       the layout's words for the issuer types 1, 2 and 3; Null otherwise
//   KORVA_NFE.CHAVE_ACESSO_CONTINGENCIA (invoice id)
//       the 36 digits of an FS-DA invoice's contingency data: UF code, form
//       5, issuer's CNPJ (from the access key), total in cents (14 digits),
//       ICMS indicators 2 and 2, day of issue, and a modulo-11 check digit;
//       Null for an invoice without a key
#include "host/EmulationMDFe.h"

#include <cmath>
#include <cstdio>

#include "host/EmulationApoio.h"
#include "platform/core/DateTime.h"

namespace host::emulation {

void RegisterMDFeObjects() {
  auto& h = db::HostObjects::Instance();
  h.RegisterFunction("KORVA_FIS.PKG_MDFE.DESCRICAO_SITUACAO", [](db::HostCall& call) {
    const db::HostFunction* nfe = db::HostObjects::Instance().FindFunction("KORVA_NFE.DESCRICAO_SITUACAO");
    return nfe ? (*nfe)(call) : core::Variant::Null();
  });
  h.RegisterFunction("KORVA_FIS.PKG_MDFE.DESCRICAO_FORMA_EMISSAO", [](db::HostCall& call) {
    core::Variant v = Arg(call, 0);
    if (v.IsNullOrEmpty()) return core::Variant::Null();
    if (v.AsInteger() == 1) return core::Variant("Normal");
    if (v.AsInteger() == 2) return core::Variant("Contingência");
    return core::Variant::Null();
  });
  h.RegisterFunction("KORVA_FIS.PKG_MDFE.DESCRICAO_TIPO_EMITENTE", [](db::HostCall& call) {
    static const char* const tipos[] = {"Prestador de serviço de transporte", "Transportador de Carga Própria",
                                        "Prestador de serviço de transporte que emitirá CT-e Globalizado"};
    core::Variant v = Arg(call, 0);
    if (v.IsNullOrEmpty() || v.AsInteger() < 1 || v.AsInteger() > 3) return core::Variant::Null();
    return core::Variant(tipos[v.AsInteger() - 1]);
  });
  h.RegisterFunction("KORVA_NFE.CHAVE_ACESSO_CONTINGENCIA", [](db::HostCall& call) {
    std::vector<db::Bind> b{db::Bind{"I", Arg(call, 0)}};
    core::Variant chave = Um(call.session, "SELECT CHAVE_ACESSO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :I", b);
    if (chave.IsNullOrEmpty() || chave.AsString().size() < 20) return core::Variant::Null();
    core::Variant valor = Um(call.session, "SELECT NVL(VALOR_TOTAL, 0) FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :I", b);
    core::Variant emissao = Um(call.session, "SELECT DATA_EMISSAO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :I", b);
    const std::string k = chave.AsString();
    char centavos[16];
    std::snprintf(centavos, sizeof centavos, "%014lld",
                  static_cast<long long>(std::llround((valor.IsNull() ? 0.0 : valor.AsFloat()) * 100)));
    char dia[4];
    const int d = emissao.IsNull() ? 0 : static_cast<int>(core::DecodeDate(emissao.AsDateTime()).day);
    std::snprintf(dia, sizeof dia, "%02d", d);
    std::string base = k.substr(0, 2) + "5" + k.substr(6, 14) + centavos + "22" + dia;
    int soma = 0, peso = 2;
    for (size_t i = base.size(); i-- > 0;) {
      soma += (base[i] - '0') * peso;
      peso = peso == 9 ? 2 : peso + 1;
    }
    int dv = 11 - soma % 11;
    return core::Variant(base + static_cast<char>('0' + (dv >= 10 ? 0 : dv)));
  });
}

}  // namespace host::emulation
