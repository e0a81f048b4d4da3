// The host database's objects of the CT-e road, as the embedded database
// emulates them:
//   KORVA_FIS.PKG_CTE.DESCRICAO_SITUACAO (letter)
//       the description of a CT-e state letter (as KORVA_NFE.DESCRICAO_SITUACAO)
//   KORVA_FIS.PKG_CTE.DESCRICAO_FORMA_EMISSAO (code)
//       "Normal", "FS-DA", "SVC-RS", "SVC-SP" for 1, 5, 7, 8; Null otherwise
//   KORVA_FIS.PKG_CTE.CANCELAR_CTE (id, date, letter)
//       the database side of a cancellation or denial: the CT-e gets the
//       letter and, for 'C', the cancellation date; ORA-20001 for a CT-e
//       that does not exist
//   KORVA_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS (title)
//       what was received on the title (0 when nothing)
#include "host/EmulationCTe.h"

#include "host/EmulationApoio.h"

namespace host::emulation {

void RegisterCTeObjects() {
  auto& h = db::HostObjects::Instance();
  // The CT-e letters are those of the NF-e rows (the function of
  // RegisterEdocObjects answers them).
  h.RegisterFunction("KORVA_FIS.PKG_CTE.DESCRICAO_SITUACAO", [](db::HostCall& call) {
    const db::HostFunction* nfe = db::HostObjects::Instance().FindFunction("KORVA_NFE.DESCRICAO_SITUACAO");
    return nfe ? (*nfe)(call) : core::Variant::Null();
  });
  h.RegisterFunction("KORVA_FIS.PKG_CTE.DESCRICAO_FORMA_EMISSAO", [](db::HostCall& call) {
    static const std::pair<int, const char*> formas[] = {{1, "Normal"}, {5, "FS-DA"}, {7, "SVC-RS"}, {8, "SVC-SP"}};
    core::Variant v = Arg(call, 0);
    if (v.IsNullOrEmpty()) return core::Variant::Null();
    for (const auto& [codigo, descricao] : formas)
      if (v.AsInteger() == codigo) return core::Variant(descricao);
    return core::Variant::Null();
  });
  h.RegisterProcedure("KORVA_FIS.PKG_CTE.CANCELAR_CTE", [](db::HostCall& call) {
    core::Variant id = Arg(call, 0);
    core::Variant existe =
        Um(call.session, "SELECT COUNT(*) FROM KORVA_FIS.CTE WHERE ID_CTE = :I", {db::Bind{"I", id}});
    if (existe.IsNull() || existe.AsInteger() == 0)
      throw db::EOracleError(20001, "ORA-20001: CTe " + core::VarToStr(id) + " não encontrado");
    core::Variant letra = Arg(call, 2);
    if (!letra.IsNull() && letra.AsString() == "C") {
      std::vector<db::Bind> c{db::Bind{"D", Arg(call, 1)}, db::Bind{"I", id}};
      call.session.Execute("UPDATE KORVA_FIS.CTE SET SITUACAO = 'C', DATA_CANCELAMENTO = :D WHERE ID_CTE = :I", c);
    } else {
      std::vector<db::Bind> s{db::Bind{"S", letra}, db::Bind{"I", id}};
      call.session.Execute("UPDATE KORVA_FIS.CTE SET SITUACAO = :S WHERE ID_CTE = :I", s);
    }
  });
  h.RegisterFunction("KORVA_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS", [](db::HostCall& call) {
    core::Variant valor =
        Um(call.session, "SELECT NVL(VALOR_RECEBIDO, 0) FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T",
           {db::Bind{"T", Arg(call, 0)}});
    return valor.IsNull() ? core::Variant(0) : valor;
  });
}

}  // namespace host::emulation
