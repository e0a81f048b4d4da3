// The host database's objects of the invoice cancellation and the
// shipped-products transfer, as the embedded database emulates them:
//   KORVA_NFE.PKG_NOTA_FISCAL.CANCELAR_NFE
//       (id, reprint, justification, date, motive, reception, destination)
//       the database side of a cancellation: the justification and the
//       cancelling user on the invoice, its outgoing note cancelled ('C');
//       ORA-20001 for an invoice that does not exist
//   KORVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_ITEM_PEDIDO (item)
//       the item's shipped quantity and weight from its boxes
//   KORVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_CONSIST_ITEM_RECEPCAO (box)
//       nothing to recompute here: accepted and ignored
//   KORVA_MAT.COMPOSICAO_VIRTUAL (material)
//       1 for a material with virtual composition, else 0
#include "host/EmulationCancelamento.h"

#include "host/Emulation.h"
#include "platform/db/Backend.h"
#include "host/EmulationApoio.h"
#include "platform/db/HostObjects.h"

namespace host::emulation {

namespace {

}  // namespace

void RegisterCancelamentoObjects() {
  auto& h = db::HostObjects::Instance();
  h.RegisterProcedure("KORVA_NFE.PKG_NOTA_FISCAL.CANCELAR_NFE", [](db::HostCall& call) {
    core::Variant id = Arg(call, 0);
    core::Variant existe =
        Um(call.session, "SELECT COUNT(*) FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :I", {db::Bind{"I", id}});
    if (existe.IsNull() || existe.AsInteger() == 0)
      throw db::EOracleError(20001, "ORA-20001: Nota fiscal " + core::VarToStr(id) + " não encontrada");
    core::Variant usuario = db::HostObjects::Instance().SessionVariable(call.session, kUsuario);
    if (usuario.IsNull()) usuario = core::Variant(call.session.UserName());
    std::vector<db::Bind> nota{db::Bind{"J", Arg(call, 2)}, db::Bind{"U", usuario}, db::Bind{"I", id}};
    call.session.Execute(
        "UPDATE KORVA_NFE.NOTA_FISCAL SET JUSTIFICATIVA_CANCELAMENTO = :J, USUARIO_CANCELAMENTO = :U "
        "WHERE ID_NOTA_FISCAL = :I",
        nota);
    std::vector<db::Bind> saida{db::Bind{"I", id}};
    call.session.Execute(
        "UPDATE KORVA_MAT.NOTA_SAIDA SET STATUS = 'C' WHERE SEQUENCIAL_NOTA_SAIDA = "
        "(SELECT SEQUENCIAL_NOTA FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :I)",
        saida);
  });
  h.RegisterProcedure("KORVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_ITEM_PEDIDO", [](db::HostCall& call) {
    std::vector<db::Bind> b{db::Bind{"I", Arg(call, 0)}};
    call.session.Execute(
        "UPDATE KORVA_VEN.ITEM_PEDIDO I "
        "   SET QUANTIDADE_EXPEDIDA = (SELECT NVL(SUM(L.QUANTIDADE), 0) FROM KORVA_VEN.ITEM_PEDIDO_LOTE L "
        "                               WHERE L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO), "
        "       PESO_EXPEDIDO = (SELECT NVL(SUM(L.PESO), 0) FROM KORVA_VEN.ITEM_PEDIDO_LOTE L "
        "                         WHERE L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO) "
        " WHERE I.SEQUENCIAL_ITEM_PEDIDO = :I",
        b);
  });
  h.RegisterProcedure("KORVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_CONSIST_ITEM_RECEPCAO", [](db::HostCall&) {});
  h.RegisterFunction("KORVA_MAT.COMPOSICAO_VIRTUAL", [](db::HostCall& call) {
    core::Variant v = Um(call.session, "SELECT NVL(MAX(COMPOSICAO_VIRTUAL), 0) FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :M",
                         {db::Bind{"M", Arg(call, 0)}});
    return core::Variant(v.IsNull() ? 0 : static_cast<int>(v.AsInteger()));
  });
}

}  // namespace host::emulation
