// The invoice browser's database objects (see EmulationNotas.h).
#include "host/EmulationNotas.h"

#include "host/EmulationApoio.h"
#include "platform/db/Backend.h"
#include "platform/db/HostObjects.h"

namespace host::emulation {

namespace {

struct Tela {
  const char* chave;
  const char* descricao;
  const char* cor;  // a colour name or number, as the screens convert it
};

// The status filter keys of the screens: E in issue, A issued, C cancelled,
// R denied.
const Tela kTelas[] = {
    {"E", "Em Emissão", "clBlue"},
    {"A", "Emitida", "clGreen"},
    {"C", "Cancelada", "clRed"},
    {"R", "Denegada", "8388736"},
};

}  // namespace

void RegisterNotasObjects() {
  auto& h = db::HostObjects::Instance();
  h.RegisterFunction("KORVA.PERMISSAO_EMPRESA", [](db::HostCall& call) {
    core::Variant empresa = Arg(call, 0);
    if (empresa.IsNullOrEmpty()) return core::Variant(0);
    core::Variant n = Um(call.session, "SELECT COUNT(*) FROM KORVA.EMPRESAS_PERMITIDAS WHERE CODIGO_EMPRESA = :E",
                         {Liga("E", empresa)});
    return core::Variant(!n.IsNull() && n.AsInteger() > 0 ? 1 : 0);
  });
  // The tpEmis codes; Null for any other value.
  h.RegisterFunction("KORVA_NFE.DESCRICAO_FORMA_EMISSAO", [](db::HostCall& call) {
    core::Variant v = Arg(call, 0);
    if (v.IsNullOrEmpty()) return core::Variant::Null();
    static const std::pair<int, const char*> formas[] = {{1, "Normal"}, {2, "Contingência FS"}, {3, "SCAN"},
                                                         {4, "EPEC"},   {5, "FS-DA"},           {6, "SVC-AN"},
                                                         {7, "SVC-RS"}, {9, "Contingência off-line"}};
    int codigo = static_cast<int>(v.AsInteger());
    for (const auto& [c, d] : formas)
      if (c == codigo) return core::Variant(d);
    return core::Variant::Null();
  });
  // An unknown key raises, as the host's procedure does (no data found).
  h.RegisterProcedure("KORVA_NFE.DESCRICAO_SITUACAO_TELAS", [](db::HostCall& call) {
    std::string chave = Arg(call, 0).IsNull() ? std::string() : Arg(call, 0).AsString();
    for (const Tela& t : kTelas) {
      if (chave == t.chave) {
        if (call.args.size() > 0) call.args[0] = core::Variant(t.descricao);
        if (call.args.size() > 1) call.args[1] = core::Variant(t.cor);
        return;
      }
    }
    throw db::EOracleError(1403, "ORA-01403: no data found");
  });
}

}  // namespace host::emulation
