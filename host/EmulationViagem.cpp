// The host database's objects of the trip page and the freight letters, as
// the embedded database emulates them:
//   KORVA_FIS.PKG_CTE.DESFATURAR_CTE (trip, CT-e)
//   KORVA_FIS.PKG_CTE.DESFATURAR_CTE_ROMANEIO (load list, CT-e)
//       undo a CT-e's billing: the CT-e is reopened (FECHADO 0) and no trip
//       order names it any more (those of that trip; of any trip for the
//       load-list call, whose first argument is not read); ORA-20001 for a
//       CT-e that does not exist, ORA-20002 for an authorised one (it must
//       be cancelled first)
//   KORVA_FIS.PKG_CTE.GERAR_NOTA_ENTRADA_CARTA_FRETE (CT-e)
//       the inbound note of the CT-e's freight letter (KORVA_MAT.NOTA_ENTRADA
//       with its SEQUENCIAL_CARTA_FRETE, in typing); ORA-20003 when the CT-e
//       has no letter
#include "host/EmulationViagem.h"

#include "host/EmulationApoio.h"

namespace host::emulation {

namespace {

// The CT-e's state letter; raises the procedures' errors.
void VerificaDesfaturamento(db::HostCall& call, const core::Variant& id) {
  core::Variant situacao = Um(call.session, "SELECT NVL(SITUACAO, 'D') FROM KORVA_FIS.CTE WHERE ID_CTE = :I",
                              {db::Bind{"I", id}});
  if (situacao.IsNull()) throw db::EOracleError(20001, "ORA-20001: CTe " + core::VarToStr(id) + " não encontrado");
  if (situacao.AsString() == "A")
    throw db::EOracleError(20002, "ORA-20002: O CTe " + core::VarToStr(id) +
                                      " está autorizado: cancele-o antes de desfazer o faturamento");
}

void Reabre(db::HostCall& call, const core::Variant& id) {
  std::vector<db::Bind> b{db::Bind{"I", id}};
  call.session.Execute("UPDATE KORVA_FIS.CTE SET FECHADO = 0, ID_CTE_VIAGEM_PEDIDO = NULL WHERE ID_CTE = :I", b);
}

}  // namespace

void RegisterViagemObjects() {
  auto& h = db::HostObjects::Instance();
  h.RegisterProcedure("KORVA_FIS.PKG_CTE.DESFATURAR_CTE", [](db::HostCall& call) {
    core::Variant viagem = Arg(call, 0), id = Arg(call, 1);
    VerificaDesfaturamento(call, id);
    std::vector<db::Bind> b{db::Bind{"V", viagem}, db::Bind{"I", id}};
    call.session.Execute("UPDATE KORVA_FIS.CTE_VIAGEM_PEDIDO SET ID_CTE = NULL WHERE ID_CTE_VIAGEM = :V AND ID_CTE = :I", b);
    Reabre(call, id);
  });
  h.RegisterProcedure("KORVA_FIS.PKG_CTE.DESFATURAR_CTE_ROMANEIO", [](db::HostCall& call) {
    core::Variant id = Arg(call, 1);
    VerificaDesfaturamento(call, id);
    std::vector<db::Bind> b{db::Bind{"I", id}};
    call.session.Execute("UPDATE KORVA_FIS.CTE_VIAGEM_PEDIDO SET ID_CTE = NULL WHERE ID_CTE = :I", b);
    Reabre(call, id);
  });
  h.RegisterProcedure("KORVA_FIS.PKG_CTE.GERAR_NOTA_ENTRADA_CARTA_FRETE", [](db::HostCall& call) {
    core::Variant id = Arg(call, 0);
    core::Variant carta = Um(call.session, "SELECT MIN(SEQUENCIAL_CARTA_FRETE) FROM KORVA_FIS.CTE_CARTA_FRETE WHERE ID_CTE = :I",
                             {db::Bind{"I", id}});
    if (carta.IsNull())
      throw db::EOracleError(20003, "ORA-20003: O CTe " + core::VarToStr(id) + " não possui carta frete");
    std::vector<db::Bind> b{db::Bind{"CARTA", carta}, db::Bind{"I", id}};
    call.session.Execute(
        "INSERT INTO KORVA_MAT.NOTA_ENTRADA\n"
        "  (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, TIPO, ESPECIE, NUMERO_NOTA, SERIE, SITUACAO,\n"
        "   SEQUENCIAL_CARTA_FRETE)\n"
        "SELECT KORVA_MAT.SQ_NOTA_ENTRADA_CARTA_FRETE.NEXTVAL, C.CODIGO_EMPRESA, 'E', 'CF', C.NUMERO_DOCUMENTO,\n"
        "       C.SERIE, 'D', :CARTA\n"
        "  FROM KORVA_FIS.CTE C\n"
        " WHERE C.ID_CTE = :I",
        b);
  });
}

}  // namespace host::emulation
