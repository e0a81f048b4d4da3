// The host database's order-package routines that the card checkout calls,
// as the embedded database emulates them:
//   KORVA_VEN.PKG_PEDIDO.ATUALIZA_PERC_PRE_AUTORIZACAO(order)
//                           the order's PERC_PRE_AUTORIZACAO := its company's
//                           sales parameter PERC_PRE_AUTORIZACAO_CARTAO (0
//                           when none)
//   KORVA_VEN.PKG_PEDIDO.BUSCA_VALOR_PRE_AUTORIZACAO(order)
//                           the items' VALOR_TOTAL with that share on top,
//                           rounded to cents; NULL for an order without items
//   KORVA_VEN.PKG_PEDIDO.INSERIR_NOTIFICACAO_LINK_PGTO(order)
//                           one KORVA_VEN.NOTIFICACAO_LINK_PAGAMENTO row with
//                           the order's link address
#include "host/EmulationCheckout.h"

#include "host/EmulationApoio.h"

namespace host::emulation {

namespace {

void Executa(db::Connection& sessao, const std::string& sql, std::vector<db::Bind> binds) {
  sessao.Execute(sql, binds);
}

}  // namespace

void RegisterCheckoutObjects() {
  auto& h = db::HostObjects::Instance();
  h.RegisterProcedure("KORVA_VEN.PKG_PEDIDO.ATUALIZA_PERC_PRE_AUTORIZACAO", [](db::HostCall& call) {
    Executa(call.session,
        "UPDATE KORVA_VEN.PEDIDO P\n"
        "   SET PERC_PRE_AUTORIZACAO = NVL((SELECT V.PERC_PRE_AUTORIZACAO_CARTAO FROM KORVA_VEN.PARAMETROS V\n"
        "                                    WHERE V.CODIGO_EMPRESA = P.CODIGO_EMPRESA), 0)\n"
        " WHERE P.SEQUENCIAL_PEDIDO = :P",
        {db::Bind{"P", Arg(call, 0)}});
  });
  h.RegisterFunction("KORVA_VEN.PKG_PEDIDO.BUSCA_VALOR_PRE_AUTORIZACAO", [](db::HostCall& call) {
    return Um(call.session,
              "SELECT ROUND(SUM(I.VALOR_TOTAL) * (1 + NVL(MAX(P.PERC_PRE_AUTORIZACAO), 0) / 100), 2)\n"
              "  FROM KORVA_VEN.PEDIDO P, KORVA_VEN.ITEM_PEDIDO I\n"
              " WHERE P.SEQUENCIAL_PEDIDO = :P\n"
              "   AND I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO",
              {db::Bind{"P", Arg(call, 0)}});
  });
  h.RegisterProcedure("KORVA_VEN.PKG_PEDIDO.INSERIR_NOTIFICACAO_LINK_PGTO", [](db::HostCall& call) {
    Executa(call.session,
        "INSERT INTO KORVA_VEN.NOTIFICACAO_LINK_PAGAMENTO (ID_NOTIFICACAO_LINK_PAGAMENTO, SEQUENCIAL_PEDIDO, URL_LINK, "
        "DATA)\n"
        "SELECT KORVA_VEN.SQ_NOTIFICACAO_LINK_PAGAMENTO.NEXTVAL, SEQUENCIAL_PEDIDO, URL_LINK, SYSDATE\n"
        "  FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :P",
        {db::Bind{"P", Arg(call, 0)}});
  });
}

}  // namespace host::emulation
