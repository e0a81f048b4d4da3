// The host database's packages that the work after an issue calls, as the
// embedded database emulates them (the outside Supplier Pay service is not
// reached; its package calls succeed and record what they would do):
//   KORVA_VEN.PKG_SUPPLIER_PAY.REVALIDARPREAUTORIZACAO, ENVIARFATURAMENTO,
//   SOLICITARBOLETOS        accept the invoice
//   KORVA_VEN.PKG_SUPPLIER_PAY.CANCELARFATURAMENTO
//                           the invoice's SUPPLIER_PAY_DATA_CANCELADA := now
//   KORVA_FIN.PKG_TITULO_RECEBER.GERANOSSONUMERO
//                           the receivable's NUMERO_TITULO_BANCO := the next
//                           number of its company's default account
//   KORVA_VEN.PKG_NOTA_SAIDA.DESFAZER_FATURAMENTO(load list, order)
//                           the order's outgoing notes on the load list and
//                           their NF-e rows in typing are removed
#include "host/EmulationPosEmissao.h"

#include "host/EmulationApoio.h"

namespace host::emulation {

namespace {

void Executa(db::Connection& sessao, const std::string& sql, std::vector<db::Bind> binds) {
  sessao.Execute(sql, binds);
}

}  // namespace

void RegisterPosEmissaoObjects() {
  auto& h = db::HostObjects::Instance();
  for (const char* nome : {"KORVA_VEN.PKG_SUPPLIER_PAY.REVALIDARPREAUTORIZACAO",
                           "KORVA_VEN.PKG_SUPPLIER_PAY.ENVIARFATURAMENTO",
                           "KORVA_VEN.PKG_SUPPLIER_PAY.SOLICITARBOLETOS"})
    h.RegisterProcedure(nome, [](db::HostCall&) {});
  h.RegisterProcedure("KORVA_VEN.PKG_SUPPLIER_PAY.CANCELARFATURAMENTO", [](db::HostCall& call) {
    Executa(call.session,
            "UPDATE KORVA_NFE.NOTA_FISCAL SET SUPPLIER_PAY_DATA_CANCELADA = SYSDATE WHERE ID_NOTA_FISCAL = :I",
            {db::Bind{"I", Arg(call, 0)}});
  });
  h.RegisterProcedure("KORVA_FIN.PKG_TITULO_RECEBER.GERANOSSONUMERO", [](db::HostCall& call) {
    Executa(call.session,
            "UPDATE KORVA_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = NVL(NUMERO_BOLETO, 0) + 1\n"
            " WHERE SEQUENCIAL_CONTA_CORRENTE = (SELECT P.SEQ_CONTA_CORRENTE_DEFAULT\n"
            "                                      FROM KORVA_FIN.PARAMETROS P, KORVA_FIN.TITULO_RECEBER T\n"
            "                                     WHERE T.SEQUENCIAL_TITULO_RECEBER = :T\n"
            "                                       AND P.CODIGO_EMPRESA = T.CODIGO_EMPRESA)",
            {db::Bind{"T", Arg(call, 0)}});
    std::vector<db::Bind> binds{db::Bind{"T", Arg(call, 0)}};
    db::StatementResult r = call.session.Execute(
        "SELECT C.NUMERO_BOLETO FROM KORVA_FIN.PARAMETROS P, KORVA_FIN.CONTA_CORRENTE C, KORVA_FIN.TITULO_RECEBER T\n"
        " WHERE T.SEQUENCIAL_TITULO_RECEBER = :T\n"
        "   AND P.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
        "   AND C.SEQUENCIAL_CONTA_CORRENTE = P.SEQ_CONTA_CORRENTE_DEFAULT",
        binds);
    if (r.rows.empty() || r.rows[0].empty() || r.rows[0][0].IsNull()) return;
    Executa(call.session,
            "UPDATE KORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = :N WHERE SEQUENCIAL_TITULO_RECEBER = :T",
            {db::Bind{"N", core::Variant(r.rows[0][0].AsString())}, db::Bind{"T", Arg(call, 0)}});
  });
  h.RegisterProcedure("KORVA_VEN.PKG_NOTA_SAIDA.DESFAZER_FATURAMENTO", [](db::HostCall& call) {
    Executa(call.session,
            "DELETE FROM KORVA_NFE.NOTA_FISCAL\n"
            " WHERE NVL(SITUACAO, 'D') = 'D'\n"
            "   AND SEQUENCIAL_NOTA IN (SELECT NS.SEQUENCIAL_NOTA_SAIDA FROM KORVA_MAT.NOTA_SAIDA NS\n"
            "                            WHERE NS.SEQUENCIAL_ROMANEIO = :R AND NS.SEQUENCIAL_PEDIDO = :P)",
            {db::Bind{"R", Arg(call, 0)}, db::Bind{"P", Arg(call, 1)}});
    Executa(call.session,
            "DELETE FROM KORVA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_ROMANEIO = :R AND SEQUENCIAL_PEDIDO = :P",
            {db::Bind{"R", Arg(call, 0)}, db::Bind{"P", Arg(call, 1)}});
  });
}

}  // namespace host::emulation
