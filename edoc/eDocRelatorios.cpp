// The manager's reports: their queries and band layouts. The receipt's run
// rules live in the band events wired here; the data comes from the key
// lists the manager fills before it runs a report.
#include "edoc/eDocRelatorios.h"

#include "edoc/DanfeConferencia.h"
#include "platform/core/Format.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

namespace sqlr {

// Builds the manager's printed reports once, at construction: conference copies of invoices and
// CT-e, the delivery receipt and the list of canhotos. Each Cria method first prepares its queries
// with the SQL below, then lays out bands in reports owned by Dono, and last wires the band
// events. At print time a master query drives a report, and the events take keys from its current
// row to reopen the detail queries before the subreports read them. Master queries find their
// documents through numbers stored in KORVA.CLAUSULA_IN under a key, so that list must be filled
// before they open.
const char* const Q_DanfeConferencia =
    "SELECT V.*\n"
    "  FROM KORVA_NFE.VW_NFE2 V\n"
    " WHERE V.ID_NOTA_FISCAL IN (SELECT C.NUMERO FROM KORVA.CLAUSULA_IN C WHERE C.CHAVE = 5)\n"
    " ORDER BY V.ID_NOTA_FISCAL";

// Rows with the same NUMERO_ITEM fall back to ID_ITEM_NOTA, which keeps the printed order the same
// from run to run.
const char* const Q_DanfeConferenciaItem =
    "SELECT I.NUMERO_ITEM, I.CPROD_I02, I.XPROD_I04, I.UCOM_I09, I.QCOM_I10, I.VUNCOM_I10A, I.VPROD_I11\n"
    "  FROM KORVA_NFE.VW_ITEM_NFE2 I\n"
    " WHERE I.ID_NOTA_FISCAL = :id_nota_fiscal\n"
    " ORDER BY I.NUMERO_ITEM, I.ID_ITEM_NOTA";

// The VDUP test drops instalments of zero and also those with a null value, since a comparison
// with null is not true in SQL. An invoice with no instalment left gives an empty subreport.
const char* const Q_DanfeConferenciaFatura =
    "SELECT F.NDUP, F.DVENC, F.VDUP\n"
    "  FROM KORVA_NFE.VW_FATURA2 F\n"
    " WHERE F.ID_NOTA_FISCAL = :id_nota_fiscal\n"
    "   AND F.VDUP > 0\n"
    " ORDER BY F.DVENC, F.NDUP";

// The ICMS figures come from the issue view, the substituted document's
// value (written there with a point) from its substitution group.
const char* const Q_DacteConferencia =
    "SELECT C.ID_CTE, C.CODIGO_EMPRESA, C.NUMERO_DOCUMENTO, C.SERIE, C.SITUACAO, C.FORMA_EMISSAO,\n"
    "       C.CHAVE_ACESSO, C.DOCUMENTO_MANUAL, E.RAZAO_SOCIAL,\n"
    "       V.ICMS_BASE_CALCULO, V.ICMS_ALIQUOTA, V.ICMS_ALIQUOTA_REDUCAO, V.ICMS_VALOR,\n"
    "       C.VALOR_TOTAL_CARGA, TO_NUMBER(V.VALOR_461, '9999999999990.99') CTESUB_VALOR_DOCUMENTO,\n"
    "       C.VALOR_PRESTACAO_SERVICO_TOTAL VALOR_PRESTACAO_SERV_RECEBER, C.VALOR_PREST_SERVICO_TOTAL\n"
    "  FROM KORVA_FIS.CTE C, KORVA_FIS.EMPRESA E, KORVA_FIS.V_CTE V\n"
    " WHERE E.CODIGO_EMPRESA (+) = C.CODIGO_EMPRESA\n"
    "   AND V.ID_CTE (+) = C.ID_CTE\n"
    "   AND C.ID_CTE IN (SELECT K.NUMERO FROM KORVA.CLAUSULA_IN K WHERE K.CHAVE = DECODE(:manual, 1, 25, 5))\n"
    " ORDER BY C.ID_CTE";

// The documents a CT-e carries: an NF-e by its key, any other by its kind,
// series and number, with the place the cargo was picked up at.
const char* const Q_DocDacte =
    "SELECT D.ID_CTE_DOCUMENTO, D.MODELO,\n"
    "       DECODE(D.MODELO, '55', D.CHAVE_ACESSO) NFE_CHAVE_ACESSO,\n"
    "       DECODE(D.MODELO, '01', 'NF', '04', 'NF Produtor', '00', 'Declaração', '10', 'Dutoviário',\n"
    "              NVL(D.DESCRICAO_OUTROS, 'Outros')) || ' ' || D.SERIE || '/' || D.NUMERO_DOCUMENTO DESC_NF,\n"
    "       DECODE(D.RETIRADA_CNPJ, NULL, NULL, 'Retirada: ' || D.RETIRADA_CNPJ) RETIRADA_CNPJ,\n"
    "       'NF-e ' || D.CHAVE_ACESSO DESC_DOC_NFE\n"
    "  FROM KORVA_FIS.CTE_DOCUMENTO D\n"
    " WHERE D.ID_CTE = :id_cte\n"
    " ORDER BY D.ID_CTE_DOCUMENTO";

// The components of the service's price.
const char* const Q_ServicoDacte =
    "SELECT S.NOME, S.VALOR\n"
    "  FROM KORVA_FIS.CTE_COMPONENTE S\n"
    " WHERE S.ID_CTE = :id_cte\n"
    " ORDER BY S.ID_CTE_COMPONENTE";

// This query is not among those handed to the CT-e event objects; the CT-e detail band binds
// :ID_CTE and opens it itself.
const char* const Q_DacteTransportador =
    "SELECT V.PLACA, V.UF, V.RENAVAM\n"
    "  FROM KORVA_FIS.CTE_VEICULO V\n"
    " WHERE V.ID_CTE = :ID_CTE\n"
    " ORDER BY V.ID_CTE_VEICULO";

// The receipt's lines of the invoices that `filtro` picks: one per item, or,
// when the company shows compositions, one per composing product of an item
// whose product is composed, its quantities spread evenly over them.
std::string LinhasComprovante(const std::string& filtro) {
  // The two halves must stay exact opposites: the NOT EXISTS tests the same company flag and
  // composition link that the second half joins on, so an item is never printed both as itself and
  // as its parts. PARTES is counted after the joins, so it covers just the products listed: an
  // item with two of them gives two rows with PARTES 2, and a quantity of 10 becomes 5 on each.
  // Both halves receive `filtro`, so a parameter in it appears twice in the text. TO_CHAR keeps
  // the code column a character value, as a union needs matching types.
  return "SELECT I.ID_NOTA_FISCAL, I.ID_ITEM_NOTA, 0 ID_COMPOSICAO, I.CPROD_I02 CODIGO_PRODUTO,\n"
         "       I.XPROD_I04 DESCRICAO_PRODUTO, 1 PARTES\n"
         "  FROM KORVA_NFE.ITEM_NOTA I\n"
         " WHERE I.ID_NOTA_FISCAL " + filtro + "\n"
         "   AND NOT EXISTS (SELECT 1\n"
         "                     FROM KORVA_NFE.NOTA_FISCAL N, KORVA_VEN.PARAMETROS PV, KORVA_VEN.COMPOSICAO C\n"
         "                    WHERE N.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL\n"
         "                      AND PV.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"
         "                      AND PV.EXIBE_PROD_PAI_COMPOSICAO = 1\n"
         "                      AND C.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO)\n"
         "UNION ALL\n"
         "SELECT I.ID_NOTA_FISCAL, I.ID_ITEM_NOTA, C.ID_COMPOSICAO, TO_CHAR(PR.CODIGO_PRODUTO) CODIGO_PRODUTO,\n"
         "       PR.DESCRICAO DESCRICAO_PRODUTO, COUNT(*) OVER (PARTITION BY I.ID_ITEM_NOTA) PARTES\n"
         "  FROM KORVA_NFE.ITEM_NOTA I, KORVA_NFE.NOTA_FISCAL N, KORVA_VEN.PARAMETROS PV, KORVA_VEN.COMPOSICAO C,\n"
         "       KORVA_VEN.PRODUTO PR\n"
         " WHERE I.ID_NOTA_FISCAL " + filtro + "\n"
         "   AND N.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL\n"
         "   AND PV.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"
         "   AND PV.EXIBE_PROD_PAI_COMPOSICAO = 1\n"
         "   AND C.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
         "   AND PR.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO_ITEM";
}

// Lines are numbered in item order; the last page's number counts pages of
// 13 lines whatever `linhas` is (the manager always passes 13). Pages count
// the lines printed, so that an expanded composition loses none.
std::string Q_ComprovanteQuebra() {
  // DISTINCT folds the lines of a page into one row. With :linhas at 13, an invoice of 30 lines
  // gives QUEBRA 1 to 3 and QUEBRA_FINAL CEIL(30 / 13) = 3; page 2 runs from 2 * 13 - 12 = 14 to
  // 26, and page 3 from 27 to 39 although only 4 lines exist. The inner join with NOTA_SAIDA means
  // that an invoice without an output note gets no receipt page.
  return
    "SELECT Q.ID_NOTA_FISCAL, Q.CODIGO_EMPRESA, Q.SEQUENCIAL_PEDIDO, Q.QUEBRA, Q.QUEBRA_FINAL,\n"
    "       Q.QUEBRA * :linhas - (:linhas - 1) INICIO_SELECAO, Q.QUEBRA * :linhas FIM_SELECAO\n"
    "  FROM (SELECT DISTINCT NF.ID_NOTA_FISCAL, NF.CODIGO_EMPRESA, NS.SEQUENCIAL_PEDIDO,\n"
    "               CEIL(X.ITEM / :linhas) QUEBRA, CEIL(X.ITENS / 13) QUEBRA_FINAL\n"
    "          FROM (SELECT L.ID_NOTA_FISCAL,\n"
    "                       ROW_NUMBER() OVER (PARTITION BY L.ID_NOTA_FISCAL ORDER BY L.ID_ITEM_NOTA, L.ID_COMPOSICAO) ITEM,\n"
    "                       COUNT(*) OVER (PARTITION BY L.ID_NOTA_FISCAL) ITENS\n"
    "                  FROM (" + LinhasComprovante("IN (SELECT C.NUMERO FROM KORVA.CLAUSULA_IN C WHERE C.CHAVE = 1)") + ") L) X,\n"
    "               KORVA_NFE.NOTA_FISCAL NF, KORVA_MAT.NOTA_SAIDA NS\n"
    "         WHERE NF.ID_NOTA_FISCAL = X.ID_NOTA_FISCAL\n"
    "           AND NS.SEQUENCIAL_NOTA_SAIDA = NF.SEQUENCIAL_NOTA) Q\n"
    " ORDER BY Q.ID_NOTA_FISCAL, Q.QUEBRA";
}

// The sales data of an output note. Automatic invoices take them from the
// order (its load list gives the driver, the sales region and the plate);
// a typed invoice ("M") without an order takes them from the note, its load
// list and its receivables.
const char* const DadosVenda =
    "SELECT V.SEQUENCIAL_NOTA_SAIDA,\n"
    "       DECODE(V.DA_NOTA, 1, V.REPRESENTANTE_TITULO, V.REPRESENTANTE_PEDIDO) CODIGO_REPRESENTANTE,\n"
    "       DECODE(V.DA_NOTA, 1, V.COBRANCA_TITULO, V.COBRANCA_PEDIDO) ID_ESPECIE_COBRANCA,\n"
    "       DECODE(V.DA_NOTA, 1, V.CONDICAO_NOTA, V.CONDICAO_PEDIDO) SEQUENCIAL_CONDICAO_PAGAMENTO,\n"
    "       DECODE(V.DA_NOTA, 1, NULL, V.ORDEM_CARREGAMENTO) ORDEM_CARREGAMENTO,\n"
    "       DECODE(V.DA_NOTA, 1, V.ROMANEIO_NOTA, V.ROMANEIO_PEDIDO) SEQUENCIAL_ROMANEIO,\n"
    "       V.DA_NOTA, V.PLACA_NOTA\n"
    "  FROM (SELECT N.SEQUENCIAL_NOTA_SAIDA,\n"
    "               CASE WHEN N.ORIGEM = 'M' AND PE.SEQUENCIAL_PEDIDO IS NULL THEN 1 ELSE 0 END DA_NOTA,\n"
    "               PE.CODIGO_REPRESENTANTE REPRESENTANTE_PEDIDO, TR.CODIGO_REPRESENTANTE REPRESENTANTE_TITULO,\n"
    "               PE.ID_ESPECIE_COBRANCA COBRANCA_PEDIDO, TR.ID_ESPECIE_COBRANCA COBRANCA_TITULO,\n"
    "               PE.SEQUENCIAL_CONDICAO_PAGAMENTO CONDICAO_PEDIDO, N.SEQUENCIAL_CONDICAO_PAGAMENTO CONDICAO_NOTA,\n"
    "               PE.ORDEM_CARREGAMENTO, PE.SEQUENCIAL_ROMANEIO ROMANEIO_PEDIDO,\n"
    "               N.SEQUENCIAL_ROMANEIO ROMANEIO_NOTA, N.PLACA_VEICULO PLACA_NOTA\n"
    "          FROM KORVA_MAT.NOTA_SAIDA N, KORVA_VEN.PEDIDO PE,\n"
    "               (SELECT T.NOTA_SAIDA, MAX(T.CODIGO_REPRESENTANTE) CODIGO_REPRESENTANTE,\n"
    "                       MAX(T.ID_ESPECIE_COBRANCA) ID_ESPECIE_COBRANCA\n"
    "                  FROM KORVA_FIN.TITULO_RECEBER T\n"
    "                 GROUP BY T.NOTA_SAIDA) TR\n"
    "         WHERE PE.SEQUENCIAL_PEDIDO (+) = N.SEQUENCIAL_PEDIDO\n"
    "           AND TR.NOTA_SAIDA (+) = N.SEQUENCIAL_NOTA_SAIDA) V";

// One line per receipt line (LinhasComprovante). Items sold by kilogram
// carry the weight in their quantity (the volumes apart); the others the
// volumes (the weight apart).
std::string Q_Comprovante() {
  // LINHA must be numbered by the same columns as ITEM in Q_ComprovanteQuebra, or the ranges cut
  // there would repeat or skip lines here. The range is tested outside the inner select because an
  // analytic result cannot be filtered at its own level. Quantities, weight and withheld ICMS are
  // divided by PARTES, the unit price is not: 10 units at 3.00 with 4.00 of ICMS over two parts
  // give 5 * 3.00 + 2.00 = 17.00 on each line.
  return
    "SELECT L.*\n"
    "  FROM (SELECT ROW_NUMBER() OVER (ORDER BY X.ID_ITEM_NOTA, X.ID_COMPOSICAO) LINHA,\n"
    "               NF.ID_NOTA_FISCAL,\n"
    "               E.CODIGO_EMPRESA CODIGO_EMITENTE, E.RAZAO_SOCIAL NOME_EMITENTE,\n"
    "               NF.ESPECIE || ' ' || NF.NUMERO_DOCUMENTO DOCUMENTO,\n"
    "               D.CODIGO_ENTIDADE CODIGO_CLIENTE, D.NOME NOME_CLIENTE,\n"
    "               D.NOME || ' (' || D.CPF_CNPJ || ')' NOME_RECIBO, D.NOME_FANTASIA,\n"
    "               D.LOGRADOURO || DECODE(D.NUMERO, NULL, NULL, ', ' || D.NUMERO) ENDERECO,\n"
    "               'CEP ' || D.CEP || ' ' || D.BAIRRO || ' - ' || D.MUNICIPIO || '/' || D.UF ENDERECO2,\n"
    "               NVL((SELECT MAX(DECODE(T.TIPO_TELEFONE, 'PR', T.TELEFONE)) ||\n"
    "                           DECODE(MAX(DECODE(T.TIPO_TELEFONE, 'PR', 1)) * MAX(DECODE(T.TIPO_TELEFONE, 'CO', 1)),\n"
    "                                  1, ' / ') ||\n"
    "                           MAX(DECODE(T.TIPO_TELEFONE, 'CO', T.TELEFONE))\n"
    "                      FROM KORVA_VEN.ENTIDADE_TELEFONE T\n"
    "                     WHERE T.ID_ENTIDADE = D.ID_ENTIDADE\n"
    "                       AND T.TIPO_TELEFONE IN ('PR', 'CO')),\n"
    "                   D.TELEFONE || DECODE(D.CELULAR, NULL, NULL, ' / ' || D.CELULAR)) TELEFONES,\n"
    "               NF.DATA_EMISSAO, NS.SEQUENCIAL_PEDIDO PEDIDO, CP.DESCRICAO CATEGORIA_PEDIDO,\n"
    "               DECODE(H.CODIGO_REPRESENTANTE, NULL, NULL, H.CODIGO_REPRESENTANTE || ' - ' || RP.NOME) AGENTE,\n"
    "               EC.DESCRICAO ESPECIE_COBRANCA, CPG.DESCRICAO CONDICAO_PAGAMENTO,\n"
    "               H.ORDEM_CARREGAMENTO, FU.NOME MOTORISTA, RV.DESCRICAO REGIAO_VENDA,\n"
    "               DECODE(H.DA_NOTA, 1, H.PLACA_NOTA, R.PLACA_VEICULO) PLACA,\n"
    "               X.CODIGO_PRODUTO, X.DESCRICAO_PRODUTO,\n"
    "               DECODE(UPPER(I.UCOM_I09), 'KG', I.QUANTIDADE_VOLUMES, I.QCOM_I10) / X.PARTES VOLUMES,\n"
    "               DECODE(UPPER(I.UCOM_I09), 'KG', I.QCOM_I10, I.PESO_LIQUIDO) / X.PARTES PESO,\n"
    "               I.UCOM_I09 UNIDADE, I.VUNCOM_I10A PRECO_UNITARIO, NVL(I.VICMSST_N23, 0) / X.PARTES ICMS_RETIDO,\n"
    "               ROUND(I.QCOM_I10 / X.PARTES * I.VUNCOM_I10A + NVL(I.VICMSST_N23, 0) / X.PARTES, 2) VALOR_LINHA,\n"
    "               1 QTD_ITEM\n"
    "          FROM (" + LinhasComprovante("= :id_nota_fiscal") + ") X,\n"
    "               KORVA_NFE.ITEM_NOTA I, KORVA_NFE.NOTA_FISCAL NF, KORVA_MAT.NOTA_SAIDA NS, (" + DadosVenda + ") H,\n"
    "               KORVA_FIS.EMPRESA E, KORVA_VEN.ENTIDADE D, KORVA_VEN.PEDIDO P, KORVA_VEN.CATEGORIA_PEDIDO CP,\n"
    "               KORVA_FIN.ESPECIE_COBRANCA EC, KORVA_VEN.CONDICAO_PAGAMENTO CPG, KORVA_FIN.REPRESENTANTE RP,\n"
    "               KORVA_VEN.ROMANEIO R, KORVA_RH.FUNCIONARIO FU, KORVA_FIN.REGIAO_VENDA RV\n"
    "         WHERE I.ID_ITEM_NOTA = X.ID_ITEM_NOTA\n"
    "           AND NF.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL\n"
    "           AND NS.SEQUENCIAL_NOTA_SAIDA = NF.SEQUENCIAL_NOTA\n"
    "           AND H.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA\n"
    "           AND E.CODIGO_EMPRESA (+) = NF.CODIGO_EMPRESA\n"
    "           AND D.ID_ENTIDADE (+) = NF.ID_ENTIDADE_DEST\n"
    "           AND P.SEQUENCIAL_PEDIDO (+) = NS.SEQUENCIAL_PEDIDO\n"
    "           AND CP.ID_CATEGORIA_PEDIDO (+) = P.ID_CATEGORIA_PEDIDO\n"
    "           AND EC.ID_ESPECIE_COBRANCA (+) = H.ID_ESPECIE_COBRANCA\n"
    "           AND CPG.SEQUENCIAL_CONDICAO_PAGAMENTO (+) = H.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
    "           AND RP.CODIGO_REPRESENTANTE (+) = H.CODIGO_REPRESENTANTE\n"
    "           AND R.SEQUENCIAL_ROMANEIO (+) = H.SEQUENCIAL_ROMANEIO\n"
    "           AND FU.CODIGO_FUNCIONARIO (+) = R.CODIGO_MOTORISTA\n"
    "           AND RV.CODIGO_REGIAO_VENDA (+) = R.CODIGO_REGIAO_VENDA) L\n"
    " WHERE L.LINHA BETWEEN :inicio AND :fim\n"
    " ORDER BY L.LINHA";
}

// Totals are taken from the invoice's own items, not from the expanded receipt lines, so an item
// shown as three composing products still counts as one in QTD_ITENS. With aggregates and no GROUP
// BY the query returns one row even for an invoice without items; the sums are then null. MAX
// merely lifts header values that are equal on all of the invoice's rows.
const char* const Q_ComprovanteTotal =
    "SELECT COUNT(*) QTD_ITENS,\n"
    "       SUM(DECODE(UPPER(I.UCOM_I09), 'KG', I.QUANTIDADE_VOLUMES, I.QCOM_I10)) TOTAL_VOLUMES,\n"
    "       SUM(DECODE(UPPER(I.UCOM_I09), 'KG', I.QCOM_I10, I.PESO_LIQUIDO)) TOTAL_PESO,\n"
    "       SUM(ROUND(I.QCOM_I10 * I.VUNCOM_I10A + NVL(I.VICMSST_N23, 0), 2)) VALOR_TOTAL,\n"
    "       MAX(D.NOME) NOME_CLIENTE, MAX(D.CPF_CNPJ) CPF_CNPJ,\n"
    "       MAX(NF.ESPECIE || ' ' || NF.NUMERO_DOCUMENTO) DOCUMENTO, MAX(NF.DATA_EMISSAO) DATA_EMISSAO,\n"
    "       MAX(NS.SEQUENCIAL_PEDIDO) PEDIDO\n"
    "  FROM KORVA_NFE.NOTA_FISCAL NF, KORVA_NFE.ITEM_NOTA I, KORVA_MAT.NOTA_SAIDA NS, KORVA_VEN.ENTIDADE D\n"
    " WHERE NF.ID_NOTA_FISCAL = :id_nota_fiscal\n"
    "   AND I.ID_NOTA_FISCAL = NF.ID_NOTA_FISCAL\n"
    "   AND NS.SEQUENCIAL_NOTA_SAIDA (+) = NF.SEQUENCIAL_NOTA\n"
    "   AND D.ID_ENTIDADE (+) = NF.ID_ENTIDADE_DEST";

// Receivables hang on the output note, so the invoice is first turned into its SEQUENCIAL_NOTA. An
// invoice without receivables gives no rows, and instalments due on the same day follow their
// number.
const char* const Q_ComprovanteTitulos =
    "SELECT T.SEQUENCIAL_TITULO_RECEBER NUMERO, T.DATA_VENCIMENTO, T.VALOR\n"
    "  FROM KORVA_FIN.TITULO_RECEBER T, KORVA_NFE.NOTA_FISCAL NF\n"
    " WHERE NF.ID_NOTA_FISCAL = :ID_NOTA_FISCAL\n"
    "   AND T.NOTA_SAIDA = NF.SEQUENCIAL_NOTA\n"
    " ORDER BY T.DATA_VENCIMENTO, T.SEQUENCIAL_TITULO_RECEBER";

// The slaughter lots of the orders of key 13 when the order's company prints
// the traceability page.
const char* const Q_ComprovanteRastreabilidade =
    "SELECT LA.ESPECIE, LA.SEQUENCIA_ABATE, LA.DATA_ABATE, IPL.QUANTIDADE, PR.DESCRICAO PRODUTO, IPL.PESO,\n"
    "       IP.PRECO_UNITARIO, ROUND(IPL.PESO * IP.PRECO_UNITARIO, 2) TOTAL,\n"
    "       C.CODIGO_CLIENTE, C.NOME NOME_CLIENTE, CPG.DESCRICAO CONDICAO_PAGAMENTO, P.SEQUENCIAL_PEDIDO\n"
    "  FROM KORVA_VEN.PEDIDO P, KORVA_VEN.PARAMETROS PV, KORVA_VEN.ITEM_PEDIDO IP,\n"
    "       KORVA_VEN.ITEM_PEDIDO_LOTE IPL, KORVA_PEC.LOTE_ABATE LA, KORVA_VEN.PRODUTO PR, KORVA_FIN.CLIENTE C,\n"
    "       KORVA_VEN.CONDICAO_PAGAMENTO CPG\n"
    " WHERE P.SEQUENCIAL_PEDIDO IN (SELECT K.NUMERO FROM KORVA.CLAUSULA_IN K WHERE K.CHAVE = 13)\n"
    "   AND PV.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
    "   AND PV.IMP_RASTREAB_COMPROV_ENTREGA = 1\n"
    "   AND IP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
    "   AND IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO\n"
    "   AND LA.ID_LOTE_ABATE = IPL.ID_LOTE_ABATE\n"
    "   AND PR.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO\n"
    "   AND C.CODIGO_CLIENTE (+) = P.CODIGO_CLIENTE\n"
    "   AND CPG.SEQUENCIAL_CONDICAO_PAGAMENTO (+) = P.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
    " ORDER BY C.NOME, LA.SEQUENCIA_ABATE";

// NVL makes an unset flag read as 0, that is, off. A company without a parameter row still gives
// an empty result, which the reader has to check apart from the flag.
const char* const Q_ParametrosComprovante =
    "SELECT NVL(IMPRIME_RECIBO_PGTO_ENTREGA, 0) IMPRIME_RECIBO_PGTO_ENTREGA,\n"
    "       NVL(IMP_RASTREAB_COMPROV_ENTREGA, 0) IMP_RASTREAB_COMPROV_ENTREGA\n"
    "  FROM KORVA_VEN.PARAMETROS\n"
    " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";

// Automatic invoices take the representative and charge kind from their
// order; invoices of other origins from their order when they have one,
// else from their receivables.
const char* const Q_Canhotos =
    "SELECT C.*\n"
    "  FROM (SELECT D.CPF_CNPJ CNPJ_CLIENTE, D.NOME NOME_CLIENTE, NF.NUMERO_DOCUMENTO, NF.SERIE, NF.DATA_EMISSAO,\n"
    "               NF.VALOR_TOTAL, NS.PLACA_VEICULO PLACA, NS.SEQUENCIAL_ROMANEIO ROMANEIO, D.UF,\n"
    "               NF.CHAVE_ACESSO CODBARRA, E.RAZAO_SOCIAL NOME_EMPRESA, RP.NOME REPRESENTANTE,\n"
    "               NS.SEQUENCIAL_PEDIDO PEDIDO, EC.DESCRICAO ESPECIE_COBRANCA, 'SÉRIE : ' || NF.SERIE SERIE_TEXTO,\n"
    "               'No. ' || NF.NUMERO_DOCUMENTO NUMERO_TEXTO, USER USUARIO\n"
    "          FROM KORVA_NFE.NOTA_FISCAL NF, KORVA_MAT.NOTA_SAIDA NS, KORVA_VEN.PEDIDO P,\n"
    "               KORVA_FIN.REPRESENTANTE RP, KORVA_FIN.ESPECIE_COBRANCA EC, KORVA_VEN.ENTIDADE D,\n"
    "               KORVA_FIS.EMPRESA E\n"
    "         WHERE NF.ID_NOTA_FISCAL IN (SELECT K.NUMERO FROM KORVA.CLAUSULA_IN K WHERE K.CHAVE = 13)\n"
    "           AND UPPER(NF.ESPECIE) = 'NFE'\n"
    "           AND NF.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM KORVA.EMPRESAS_PERMITIDAS EP)\n"
    "           AND NS.SEQUENCIAL_NOTA_SAIDA = NF.SEQUENCIAL_NOTA\n"
    "           AND NS.ORIGEM = 'A'\n"
    "           AND NS.SEQUENCIAL_PEDIDO IS NOT NULL\n"
    "           AND P.SEQUENCIAL_PEDIDO (+) = NS.SEQUENCIAL_PEDIDO\n"
    "           AND RP.CODIGO_REPRESENTANTE (+) = P.CODIGO_REPRESENTANTE\n"
    "           AND EC.ID_ESPECIE_COBRANCA (+) = P.ID_ESPECIE_COBRANCA\n"
    "           AND D.ID_ENTIDADE (+) = NF.ID_ENTIDADE_DEST\n"
    "           AND E.CODIGO_EMPRESA (+) = NF.CODIGO_EMPRESA\n"
    "        UNION ALL\n"
    "        SELECT D.CPF_CNPJ CNPJ_CLIENTE, D.NOME NOME_CLIENTE, NF.NUMERO_DOCUMENTO, NF.SERIE, NF.DATA_EMISSAO,\n"
    "               NF.VALOR_TOTAL, NS.PLACA_VEICULO PLACA, NS.SEQUENCIAL_ROMANEIO ROMANEIO, D.UF,\n"
    "               NF.CHAVE_ACESSO CODBARRA, E.RAZAO_SOCIAL NOME_EMPRESA, RP.NOME REPRESENTANTE,\n"
    "               NS.SEQUENCIAL_PEDIDO PEDIDO, EC.DESCRICAO ESPECIE_COBRANCA, 'SÉRIE : ' || NF.SERIE SERIE_TEXTO,\n"
    "               'No. ' || NF.NUMERO_DOCUMENTO NUMERO_TEXTO, USER USUARIO\n"
    "          FROM KORVA_NFE.NOTA_FISCAL NF,\n"
    "               (SELECT N.SEQUENCIAL_NOTA_SAIDA, N.SEQUENCIAL_PEDIDO, N.PLACA_VEICULO, N.SEQUENCIAL_ROMANEIO, N.ORIGEM,\n"
    "                       NVL(PE.CODIGO_REPRESENTANTE, TR.CODIGO_REPRESENTANTE) CODIGO_REPRESENTANTE,\n"
    "                       NVL(PE.ID_ESPECIE_COBRANCA, TR.ID_ESPECIE_COBRANCA) ID_ESPECIE_COBRANCA\n"
    "                  FROM KORVA_MAT.NOTA_SAIDA N, KORVA_VEN.PEDIDO PE,\n"
    "                       (SELECT T.NOTA_SAIDA, MAX(T.CODIGO_REPRESENTANTE) CODIGO_REPRESENTANTE,\n"
    "                               MAX(T.ID_ESPECIE_COBRANCA) ID_ESPECIE_COBRANCA\n"
    "                          FROM KORVA_FIN.TITULO_RECEBER T\n"
    "                         GROUP BY T.NOTA_SAIDA) TR\n"
    "                 WHERE PE.SEQUENCIAL_PEDIDO (+) = N.SEQUENCIAL_PEDIDO\n"
    "                   AND TR.NOTA_SAIDA (+) = N.SEQUENCIAL_NOTA_SAIDA) NS,\n"
    "               KORVA_FIN.REPRESENTANTE RP, KORVA_FIN.ESPECIE_COBRANCA EC, KORVA_VEN.ENTIDADE D,\n"
    "               KORVA_FIS.EMPRESA E\n"
    "         WHERE NF.ID_NOTA_FISCAL IN (SELECT K.NUMERO FROM KORVA.CLAUSULA_IN K WHERE K.CHAVE = 13)\n"
    "           AND UPPER(NF.ESPECIE) = 'NFE'\n"
    "           AND NF.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM KORVA.EMPRESAS_PERMITIDAS EP)\n"
    "           AND NS.SEQUENCIAL_NOTA_SAIDA (+) = NF.SEQUENCIAL_NOTA\n"
    "           AND (NS.ORIGEM IS NULL OR NS.ORIGEM <> 'A' OR NS.SEQUENCIAL_PEDIDO IS NULL)\n"
    "           AND RP.CODIGO_REPRESENTANTE (+) = NS.CODIGO_REPRESENTANTE\n"
    "           AND EC.ID_ESPECIE_COBRANCA (+) = NS.ID_ESPECIE_COBRANCA\n"
    "           AND D.ID_ENTIDADE (+) = NF.ID_ENTIDADE_DEST\n"
    "           AND E.CODIGO_EMPRESA (+) = NF.CODIGO_EMPRESA) C\n"
    " ORDER BY C.ROMANEIO, C.DATA_EMISSAO, C.NUMERO_DOCUMENTO";

}  // namespace sqlr

using consulta::Prepara;

// Short form of RotuloRelatorio for the layouts here, with 9 point plain text when the call says
// nothing else.
report::TRLabel* Rotulo(report::TBand* b, const std::string& nome, const std::string& texto, double x, double y,
                        double tamanho = 9, bool negrito = false) {
  return RotuloRelatorio(b, nome, texto, x, y, tamanho, negrito);
}

// Places a text bound to a column. The component takes the band's name plus the column's, so the
// same column on two bands gets two names, as SERIE does on the invoice and CT-e bands; the band
// must therefore be named already. An empty `formato` leaves DisplayFormat empty.
report::TRDBText* Campo(report::TBand* b, const std::string& campo, double x, double y, double largura,
                        const std::string& formato = "", double tamanho = 9) {
  auto* t = b->Add<report::TRDBText>(b->Name + campo);
  t->DataField = campo;
  t->Left = x;
  t->Top = y;
  t->Width = largura;
  // The box is 1.3 times the font height, so 9 point text gets the room of 11.7 points; the same
  // factor in RotuloRelatorio keeps captions and fields level on a row.
  t->Height = report::Pt(tamanho) * 1.3;
  t->Font.Size = tamanho;
  t->DisplayFormat = formato;
  return t;
}

// The report belongs to `dono`, so callers keep the pointer without deleting it; the destructor
// frees it by emptying the owner.
report::TReport* NovoRelatorio(ui::TComponent& dono, const std::string& nome, const std::string& titulo) {
  auto* r = ui::Create<report::TReport>(&dono);
  r->Name = nome;
  r->Title = titulo;
  return r;
}

// Only the frame of the logo is made here, 30 by 15 mm, with the picture stretched to fill it. The
// image object is handed to the events at print time, so no picture is set while the layout is
// built.
report::TRImage* Logo(report::TBand* b, const std::string& nome) {
  auto* img = b->Add<report::TRImage>(nome);
  img->Width = report::Mm(30);
  img->Height = report::Mm(15);
  img->Stretch = true;
  return img;
}

// "1.234,56": the receipt sentence writes the value the Brazilian way.
std::string Reais(double valor) {
  // Formatting with fixed settings gives a known starting form, such as "1,234.56", whatever the
  // machine's regional settings are.
  std::string s = core::FormatFloat("#,##0.00", valor, core::DotFormatSettings());
  // Points and commas are exchanged in one pass, character by character. Two replacements in a row
  // would not do: after the first one, thousands and decimal marks would look the same and the
  // second would change both.
  for (char& c : s) c = c == '.' ? ',' : c == ',' ? '.' : c;
  return s;
}

// Active is tested first, so IsEmpty is not asked of a closed query.
bool TemLinhas(db::TQuery& q) { return q.Active() && !q.IsEmpty(); }

}  // namespace

// Each Cria method works on its own queries and reports, so their order is free. The label, band
// and image members are set by these calls and nothing may use them earlier.
TRelatoriosImpressao::TRelatoriosImpressao() {
  CriaConferencias();
  CriaComprovante();
  CriaCanhotos();
}

// Frees the components from the last one created back to the first. The loop relies on Free taking
// a component out of Dono, which lowers the count. Afterwards all report, band and label members
// point at freed objects, and so does whatever the two CT-e event objects were given.
TRelatoriosImpressao::~TRelatoriosImpressao() {
  // The reports point at the queries; they go first.
  while (Dono.ComponentCount() > 0) Dono.Components(Dono.ComponentCount() - 1)->Free();
}

// Sets the three title labels of the DANFE copy, reading "Documento para Conferência" or
// "Documento Cancelado". The captions stay until the next call, so a run has to set them again
// whenever the previous one was of the other kind.
void TRelatoriosImpressao::tituloRelatorio(bool cancelado) {
  lblTitulo1->Caption = "Documento";
  lblTitulo2->Caption = cancelado ? " " : "para";
  lblTitulo3->Caption = cancelado ? "Cancelado" : "Conferência";
}

// Builds the copies for checking: the invoice, the service invoice and two CT-e reports. The
// service invoice gets subreports for items and instalments, and both CT-e reports come from one
// local builder, so a layout change there reaches both.
void TRelatoriosImpressao::CriaConferencias() {
  Prepara(Q_DanfeConferencia, "Q_DanfeConferencia", sqlr::Q_DanfeConferencia);
  // Same text as the DANFE query but a query object of its own, so each report moves through its
  // own rows. Both read the invoice numbers under key 5, so the list must hold the right kind of
  // invoice for the report being run.
  Prepara(Q_DanfeConferenciaNFSe, "Q_DanfeConferenciaNFSe", sqlr::Q_DanfeConferencia);
  Prepara(Q_DanfeConferenciaItem, "Q_DanfeConferenciaItem", sqlr::Q_DanfeConferenciaItem);
  Prepara(Q_DanfeConferenciaFatura, "Q_DanfeConferenciaFatura", sqlr::Q_DanfeConferenciaFatura);
  // :manual chooses the list that is read: 1 takes the CT-e numbers under key 25, any other value,
  // null included, those under key 5. It is not bound here, so it has to be set before the query
  // opens.
  Prepara(Q_DacteConferencia, "Q_DacteConferencia", sqlr::Q_DacteConferencia);
  Prepara(Q_DacteTransportador, "Q_DacteTransportador", sqlr::Q_DacteTransportador);
  Prepara(Q_DocDacte, "Q_DocDacte", sqlr::Q_DocDacte);
  Prepara(Q_ServicoDacte, "Q_ServicoDacte", sqlr::Q_ServicoDacte);

  // DANFE conference copy: the title, then one block per invoice.
  Relatorio = NovoRelatorio(Dono, "Relatorio", "DANFE");
  // The detail band prints once for each row of this query, so the rows decide how many invoices
  // the copy holds.
  Relatorio->SetDataSet(&Q_DanfeConferencia);
  auto* titulo = Relatorio->AddBand(report::TBandType::btTitle, "ppTitleBand1", 40);
  lblTitulo1 = Rotulo(titulo, "lblTitulo1", "Documento", 0, 4, 16, true);
  lblTitulo2 = Rotulo(titulo, "lblTitulo2", "para", 110, 4, 16, true);
  lblTitulo3 = Rotulo(titulo, "lblTitulo3", "Conferência", 160, 4, 16, true);
  auto* nota = Relatorio->AddBand(report::TBandType::btDetail, "ppDetailBand2", 90);
  Rotulo(nota, "lblDanfeEmitente", "Emitente:", 0, 0);
  Campo(nota, "RAZAO_SOCIAL", 70, 0, 400);
  Rotulo(nota, "lblDanfeNumero", "Número:", 0, 16);
  Campo(nota, "NUMERO_DOCUMENTO", 70, 16, 100);
  Rotulo(nota, "lblDanfeSerie", "Série:", 200, 16);
  Campo(nota, "SERIE", 250, 16, 60);
  Rotulo(nota, "lblDanfeDestinatario", "Destinatário:", 0, 32);
  Campo(nota, "NOME_DEST", 90, 32, 400);
  Rotulo(nota, "lblDanfeChave", "Chave de acesso:", 0, 48);
  Campo(nota, "CHAVE_ACESSO", 110, 48, 400);
  Rotulo(nota, "lblDanfeValor", "Valor total:", 0, 64);
  Campo(nota, "VALOR_TOTAL", 90, 64, 120, "#,##0.00");

  // NFS-e conference copy with its items and instalments.
  RelatorioNFSe = NovoRelatorio(Dono, "RelatorioNFSe", "NFS-e");
  RelatorioNFSe->SetDataSet(&Q_DanfeConferenciaNFSe);
  auto* cabecalho = RelatorioNFSe->AddBand(report::TBandType::btPageHeader, "ppHeaderBandNFSe", 60);
  imgLogoNFSe = Logo(cabecalho, "imgLogoNFSe");
  auto* grupo = RelatorioNFSe->AddBand(report::TBandType::btGroupHeader, "ppGroupHeaderBand9", 70);
  // The group breaks when ID_NOTA_FISCAL changes from one row to the next, so it depends on the
  // query's ORDER BY; unsorted rows would print a heading more than once for the same invoice.
  grupo->GroupField = "ID_NOTA_FISCAL";
  Rotulo(grupo, "lblNFSeNumero", "NFS-e:", 0, 0, 10, true);
  Campo(grupo, "NUMERO_DOCUMENTO", 60, 0, 100);
  Campo(grupo, "RAZAO_SOCIAL", 170, 0, 400);
  Rotulo(grupo, "lblNFSeTomador", "Tomador:", 0, 16);
  Campo(grupo, "NOME_DEST", 70, 16, 400);
  Rotulo(grupo, "lblNFSeValor", "Valor:", 0, 32);
  Campo(grupo, "VALOR_TOTAL", 70, 32, 120, "#,##0.00");
  // Subreports are full reports with a data set of their own. They too are owned by Dono, and the
  // TRSubReport element on the parent band merely points at them.
  auto* faturas = ui::Create<report::TReport>(&Dono);
  faturas->Name = "ppSubReportFaturaNFSe";
  faturas->SetDataSet(&Q_DanfeConferenciaFatura);
  auto* fatura = faturas->AddBand(report::TBandType::btDetail, "ppDetailFaturaNFSe", 16);
  Campo(fatura, "NDUP", 0, 0, 100);
  Campo(fatura, "DVENC", 110, 0, 100, "dd/mm/yyyy");
  Campo(fatura, "VDUP", 220, 0, 100, "#,##0.00");
  grupo->Add<report::TRSubReport>("ppSubFaturaNFSe")->Report = faturas;
  // This band is 1 high because it carries no text of its own; its content is the items subreport
  // hung on it below.
  auto* detalheNFSe = RelatorioNFSe->AddBand(report::TBandType::btDetail, "ppDetailBand19", 1);
  auto* itens = ui::Create<report::TReport>(&Dono);
  itens->Name = "ppSubReportItemNFSe";
  itens->SetDataSet(&Q_DanfeConferenciaItem);
  auto* item = itens->AddBand(report::TBandType::btDetail, "ppDetailItemNFSe", 16);
  Campo(item, "CPROD_I02", 0, 0, 80);
  Campo(item, "XPROD_I04", 90, 0, 300);
  Campo(item, "VPROD_I11", 400, 0, 100, "#,##0.00");
  detalheNFSe->Add<report::TRSubReport>("ppSubItemNFSe")->Report = itens;
  // The handlers capture `this` and read members when they run, so the object must stay at the
  // same address for as long as its reports exist.
  cabecalho->BeforePrint = [this](report::TBand&, bool&) { RelatorioBeforePrint(*imgLogoNFSe); };
  // The service invoice passes its own master query here, not the DANFE's; with the wrong one the
  // instalments would follow the row of another report.
  grupo->BeforePrint = [this](report::TBand&, bool&) {
    ppGroupHeaderBand2BeforePrint(Q_DanfeConferenciaNFSe, Q_DanfeConferenciaFatura);
  };
  detalheNFSe->BeforePrint = [this](report::TBand&, bool&) {
    ppDetailBand2BeforePrint(Q_DanfeConferenciaNFSe, Q_DanfeConferenciaItem);
  };

  // DACTE conference copy and the manual CT-e report share the queries: one
  // page per CT-e, with its values, vehicles, service components and the
  // documents it carries.
  struct Dacte {
    report::TReport* relatorio;
    report::TBand *cabecalho, *documento;
    report::TRImage* logo;
    report::TRLabel* pagina;
    CamposDocumento campos;
  };
  // Builds one complete CT-e report and returns the pointers that the events and members need.
  // `nome` starts or ends the name of nearly every component, because two reports of the same
  // shape live in one Dono; the page header and document bands take their names from the caller.
  // Both reports and their subreports read the same query objects, so they cannot print at the
  // same time.
  auto dacte = [this](const std::string& nome, const std::string& titulo, const std::string& banda,
                      const std::string& bandaDocumento) {
    Dacte d{};
    d.relatorio = NovoRelatorio(Dono, nome, titulo);
    d.relatorio->SetDataSet(&Q_DacteConferencia);
    d.cabecalho = d.relatorio->AddBand(report::TBandType::btPageHeader, banda, 60);
    d.logo = Logo(d.cabecalho, "imgLogo" + nome);
    Rotulo(d.cabecalho, nome + "Titulo", titulo, report::Mm(40), 10, 14, true);
    Rotulo(d.cabecalho, nome + "lblFolha", "FL", 600, 10, 8, true);
    d.pagina = Rotulo(d.cabecalho, "lblPagina" + nome, "", 620, 10, 8);

    auto* cte = d.relatorio->AddBand(report::TBandType::btDetail, nome + "ppDetailBand4", 150);
    cte->ForceNewPage = true;
    Rotulo(cte, nome + "lblCTe", "CT-e:", 0, 0, 10, true);
    Campo(cte, "NUMERO_DOCUMENTO", 50, 0, 100);
    Rotulo(cte, nome + "lblSerie", "Série:", 160, 0);
    Campo(cte, "SERIE", 200, 0, 60);
    Campo(cte, "RAZAO_SOCIAL", 0, 16, 400);
    Campo(cte, "CHAVE_ACESSO", 0, 32, 400);
    // The money columns take the query's display format.
    struct Valor {
      const char* rotulo;
      const char* campo;
      double x, y;
    };
    // Positions of the money values in three rows of the detail band, at 52, 86 and 120. A new
    // value needs its column in Q_DacteConferencia as well as an entry here.
    constexpr Valor kValores[] = {
        {.rotulo = "Valor total da carga", .campo = "VALOR_TOTAL_CARGA", .x = 0, .y = 52},
        {.rotulo = "Valor total do serviço", .campo = "VALOR_PREST_SERVICO_TOTAL", .x = 240, .y = 52},
        {.rotulo = "Valor a receber", .campo = "VALOR_PRESTACAO_SERV_RECEBER", .x = 480, .y = 52},
        {.rotulo = "Base de cálculo", .campo = "ICMS_BASE_CALCULO", .x = 0, .y = 86},
        {.rotulo = "Alíq. ICMS", .campo = "ICMS_ALIQUOTA", .x = 180, .y = 86},
        {.rotulo = "Red. BC", .campo = "ICMS_ALIQUOTA_REDUCAO", .x = 320, .y = 86},
        {.rotulo = "Valor ICMS", .campo = "ICMS_VALOR", .x = 460, .y = 86},
        {.rotulo = "Valor do documento substituído", .campo = "CTESUB_VALOR_DOCUMENTO", .x = 0, .y = 120},
    };
    // The small caption goes at the given height and the value 12 below it, so the cargo value has
    // its label at 52 and its field at 64. The 7 point caption ends above the field.
    for (const Valor& v : kValores) {
      Rotulo(cte, nome + "lbl" + v.campo, v.rotulo, v.x, v.y, 7);
      Campo(cte, v.campo, v.x, v.y + 12, 150);
    }

    auto* veiculos = ui::Create<report::TReport>(&Dono);
    veiculos->Name = nome + "Veiculos";
    veiculos->SetDataSet(&Q_DacteTransportador);
    auto* v = veiculos->AddBand(report::TBandType::btDetail, nome + "Veiculo", 16);
    Rotulo(v, nome + "lblPlaca", "Veículo:", 0, 0);
    Campo(v, "PLACA", 60, 0, 100);
    Campo(v, "UF", 170, 0, 40);
    cte->Add<report::TRSubReport>(nome + "ppSubVeiculos")->Report = veiculos;

    auto* servicos = ui::Create<report::TReport>(&Dono);
    servicos->Name = nome + "Servicos";
    servicos->SetDataSet(&Q_ServicoDacte);
    // The heading sits in the subreport's title band, so it prints once above the components and
    // not with each of them.
    auto* tituloServicos = servicos->AddBand(report::TBandType::btTitle, nome + "TituloServicos", 18);
    Rotulo(tituloServicos, nome + "lblServicos", "COMPONENTES DO VALOR DA PRESTAÇÃO DO SERVIÇO", 0, 4, 8, true);
    auto* servico = servicos->AddBand(report::TBandType::btDetail, nome + "Servico", 14);
    Campo(servico, "NOME", 0, 0, 300, "", 8);
    Campo(servico, "VALOR", 310, 0, 100, "#,##0.00", 8);
    cte->Add<report::TRSubReport>(nome + "ppSubServicos")->Report = servicos;

    auto* documentos = ui::Create<report::TReport>(&Dono);
    documentos->Name = nome + "Documentos";
    documentos->SetDataSet(&Q_DocDacte);
    auto* tituloDocumentos = documentos->AddBand(report::TBandType::btTitle, nome + "TituloDocumentos", 18);
    Rotulo(tituloDocumentos, nome + "lblDocumentos", "DOCUMENTOS ORIGINÁRIOS", 0, 4, 8, true);
    // The band takes the caller's name because each report's document event is wired to its own
    // band further down.
    d.documento = documentos->AddBand(report::TBandType::btDetail, bandaDocumento, 14);
    d.campos.DESC_NF = Campo(d.documento, "DESC_NF", 0, 0, 200, "", 8);
    d.campos.RETIRADA_CNPJ = Campo(d.documento, "RETIRADA_CNPJ", 210, 0, 200, "", 8);
    // Spans 0 to 420 on the same row as DESC_NF and RETIRADA_CNPJ, so it lies over both. A
    // document can show either this text or the other two, which is why all three fields are
    // handed to the document band's event.
    d.campos.DESC_DOC_NFE = Campo(d.documento, "DESC_DOC_NFE", 0, 0, 420, "", 8);
    cte->Add<report::TRSubReport>(nome + "ppSubDocumentos")->Report = documentos;

    // Runs for each CT-e before its band prints, so the vehicles subreport finds the rows of the
    // current CT-e. The query is closed first because a new parameter value takes effect only on
    // the next opening; without the reopening, every CT-e would list the first one's vehicles.
    cte->BeforePrint = [this](report::TBand&, bool&) {
      Q_DacteTransportador.Close();
      Q_DacteTransportador.ParamByName("ID_CTE").SetValue(Q_DacteConferencia.FieldByName("ID_CTE").Value());
      Q_DacteTransportador.Open();
    };
    return d;
  };
  Dacte conferencia = dacte("DacteConferencia", "DACTE - Documento para Conferência", "ppHeaderBand1", "ppDetailBand6");
  Dacte manual = dacte("ppRCT", "Conhecimento de Transporte Manual", "ppHeaderBand7", "ppDetailBand16");
  // The layout pointers move into members, where the events find them. This member has the same
  // name as the event type and hides it inside the class, so the type is written with edoc::
  // below.
  DacteConferencia = conferencia.relatorio;
  ppRCT = manual.relatorio;
  imgLogoDacte = conferencia.logo;
  imgLogoRCT = manual.logo;
  ppHeaderBand1 = conferencia.cabecalho;
  ppHeaderBand7 = manual.cabecalho;
  ppDetailBand6 = conferencia.documento;
  ppDetailBand16 = manual.documento;
  lblPaginaDacte = conferencia.pagina;
  lblPaginaRCT = manual.pagina;
  docDacte = conferencia.campos;
  docRCT = manual.campos;

  // The band events of both reports.
  eventosDacte = std::make_unique<edoc::DacteConferencia>(edoc::DacteConferencia{
      *imgLogoDacte, Q_DacteConferencia, Q_DocDacte, Q_ServicoDacte, *lblPaginaDacte, 0, core::Variant()});
  // Each report has its own event object: the queries are shared, but the logo, the page label and
  // the starting values of 0 and an empty Variant are separate. What one report records there does
  // not reach the other.
  eventosRCT = std::make_unique<edoc::DacteConferencia>(
      edoc::DacteConferencia{*imgLogoRCT, Q_DacteConferencia, Q_DocDacte, Q_ServicoDacte, *lblPaginaRCT, 0, core::Variant()});
  ppHeaderBand1->BeforePrint = [this](report::TBand&, bool&) { ppHeaderBandDacteBeforePrint(*eventosDacte); };
  ppHeaderBand7->BeforePrint = [this](report::TBand&, bool&) { ppHeaderBandDacteBeforePrint(*eventosRCT); };
  // Both document bands read Q_DocDacte, but each passes the three fields of its own report;
  // swapped fields would change the texts of a report that is not printing.
  ppDetailBand6->BeforePrint = [this](report::TBand&, bool&) {
    ppDetailBandDocDacteBeforePrint(Q_DocDacte, *docDacte.DESC_NF, *docDacte.RETIRADA_CNPJ, *docDacte.DESC_DOC_NFE);
  };
  ppDetailBand16->BeforePrint = [this](report::TBand&, bool&) {
    ppDetailBandDocDacteBeforePrint(Q_DocDacte, *docRCT.DESC_NF, *docRCT.RETIRADA_CNPJ, *docRCT.DESC_DOC_NFE);
  };
  // The handler hangs on the shared query, so one assignment serves both CT-e reports at each
  // opening.
  Q_DacteConferencia.AfterOpen = [](db::TDataSet& d) { Q_DacteConferenciaAfterOpen(d); };
}

// Builds the delivery receipt. The outer report prints one detail per row of Q_ComprovanteQuebra,
// that is, per receipt page. Before each detail its event loads that page's lines, picks totals or
// filler and restores the footer height; the lines subreport then prints heading, lines and
// footer, each line taking its height off the footer. After the last detail the summary opens the
// traceability query with the orders gathered on the way, and then settles whether the payment
// receipt stays on the last page.
void TRelatoriosImpressao::CriaComprovante() {
  // The SQL is built in a temporary string that ends with this statement, so the pointer must not
  // be kept beyond the call. :linhas is left unbound and has to be set before the query opens.
  Prepara(Q_ComprovanteQuebra, "Q_ComprovanteQuebra", sqlr::Q_ComprovanteQuebra().c_str());
  // TELEFONES joins the 'PR' and 'CO' numbers of the client, with " / " between them only when
  // both exist, because the product of the two markers is null if one is missing. With neither,
  // the joined text is null in Oracle and NVL falls back to the client's own phone and mobile.
  Prepara(Q_Comprovante, "Q_Comprovante", sqlr::Q_Comprovante().c_str());
  Prepara(Q_ComprovanteTotal, "Q_ComprovanteTotal", sqlr::Q_ComprovanteTotal);
  Prepara(Q_ComprovanteTitulos, "Q_ComprovanteTitulos", sqlr::Q_ComprovanteTitulos);
  Prepara(Q_ParametrosComprovante, "Q_ParametrosComprovante", sqlr::Q_ParametrosComprovante);
  Prepara(Q_ComprovanteRastreabilidade, "Q_ComprovanteRastreabilidade", sqlr::Q_ComprovanteRastreabilidade);

  ppComprovante = NovoRelatorio(Dono, "ppComprovante", "Comprovante de Entrega");
  ppComprovante->SetDataSet(&Q_ComprovanteQuebra);
  ppComprovante->Page.TopMargin = ppComprovante->Page.BottomMargin = report::Mm(6);

  // One detail per receipt page: the copy's heading, then its lines.
  ppDetailComprovante = ppComprovante->AddBand(report::TBandType::btDetail, "ppDetailComprovante", 22);
  lblVia = Rotulo(ppDetailComprovante, "lblVia", "1a. Via", 0, 2, 8, true);
  Rotulo(ppDetailComprovante, "lblComprovanteTitulo", "COMPROVANTE DE ENTREGA", 150, 0, 11, true);
  // The lines are a report of their own, so heading, lines and footer repeat as one block for each
  // receipt page.
  ppComprovanteLinhas = ui::Create<report::TReport>(&Dono);
  ppComprovanteLinhas->Name = "ppComprovanteLinhas";
  ppComprovanteLinhas->SetDataSet(&Q_Comprovante);
  ppDetailComprovante->Add<report::TRSubReport>("ppSubComprovante")->Report = ppComprovanteLinhas;

  // Heading fields come from the line query itself, which repeats the invoice, client and order
  // data on each line, so no further query is needed. A continued invoice gets the full heading
  // again on each receipt page.
  ppTituloLinhas = ppComprovanteLinhas->AddBand(report::TBandType::btTitle, "ppTituloLinhas", 112);
  Campo(ppTituloLinhas, "CODIGO_EMITENTE", 0, 0, 30, "", 8);
  Campo(ppTituloLinhas, "NOME_EMITENTE", 35, 0, 400, "", 8);
  Rotulo(ppTituloLinhas, "lblPag", "Pag.", 600, 0, 8);
  lblPagina = Rotulo(ppTituloLinhas, "lblPagina", "", 625, 0, 8);
  Campo(ppTituloLinhas, "DOCUMENTO", 0, 14, 160, "", 8);
  Campo(ppTituloLinhas, "DATA_EMISSAO", 170, 14, 90, "dd/mm/yyyy", 8);
  Rotulo(ppTituloLinhas, "lblPedido", "Pedido:", 270, 14, 8);
  Campo(ppTituloLinhas, "PEDIDO", 310, 14, 80, "", 8);
  Campo(ppTituloLinhas, "CATEGORIA_PEDIDO", 400, 14, 120, "", 8);
  Campo(ppTituloLinhas, "ESPECIE_COBRANCA", 525, 14, 90, "", 8);
  Campo(ppTituloLinhas, "CONDICAO_PAGAMENTO", 620, 14, 100, "", 8);
  Campo(ppTituloLinhas, "NOME_RECIBO", 0, 28, 400, "", 8);
  Campo(ppTituloLinhas, "NOME_FANTASIA", 410, 28, 300, "", 8);
  Campo(ppTituloLinhas, "ENDERECO", 0, 42, 400, "", 8);
  Campo(ppTituloLinhas, "ENDERECO2", 0, 56, 500, "", 8);
  Campo(ppTituloLinhas, "TELEFONES", 510, 56, 200, "", 8);
  Rotulo(ppTituloLinhas, "lblAgente", "Agente:", 0, 70, 8);
  Campo(ppTituloLinhas, "AGENTE", 40, 70, 220, "", 8);
  Rotulo(ppTituloLinhas, "lblRegiao", "Região:", 270, 70, 8);
  Campo(ppTituloLinhas, "REGIAO_VENDA", 310, 70, 150, "", 8);
  Rotulo(ppTituloLinhas, "lblOrdemCarregamento", "Ordem Carreg.:", 470, 70, 8);
  Campo(ppTituloLinhas, "ORDEM_CARREGAMENTO", 540, 70, 40, "", 8);
  Rotulo(ppTituloLinhas, "lblMotorista", "Motorista:", 0, 84, 8);
  Campo(ppTituloLinhas, "MOTORISTA", 50, 84, 260, "", 8);
  Rotulo(ppTituloLinhas, "lblPlaca", "Placa:", 320, 84, 8);
  Campo(ppTituloLinhas, "PLACA", 350, 84, 80, "", 8);
  Rotulo(ppTituloLinhas, "lblCabProduto", "Produto", 0, 98, 8, true);
  Rotulo(ppTituloLinhas, "lblCabVolumes", "Volumes", 330, 98, 8, true);
  Rotulo(ppTituloLinhas, "lblCabPeso", "Peso", 400, 98, 8, true);
  Rotulo(ppTituloLinhas, "lblCabUnitario", "Unitário", 470, 98, 8, true);
  Rotulo(ppTituloLinhas, "lblCabRetido", "ICMS Ret.", 555, 98, 8, true);
  Rotulo(ppTituloLinhas, "lblCabTotal", "Total", 620, 98, 8, true);

  // The height of 10 also sets how fast the footer shrinks: 13 printed lines take 130 off it, so
  // kAlturaRodape has to leave room for the texts below even on a full page.
  ppLinhaComprovante = ppComprovanteLinhas->AddBand(report::TBandType::btDetail, "ppLinhaComprovante", 10);
  Campo(ppLinhaComprovante, "CODIGO_PRODUTO", 0, 0, 60, "", 7);
  Campo(ppLinhaComprovante, "DESCRICAO_PRODUTO", 65, 0, 260, "", 7);
  Campo(ppLinhaComprovante, "VOLUMES", 330, 0, 60, "#,##0.###", 7);
  Campo(ppLinhaComprovante, "PESO", 400, 0, 60, "#,##0.###", 7);
  Campo(ppLinhaComprovante, "UNIDADE", 465, 0, 25, "", 7);
  Campo(ppLinhaComprovante, "PRECO_UNITARIO", 490, 0, 60, "#,##0.00", 7);
  Campo(ppLinhaComprovante, "ICMS_RETIDO", 555, 0, 60, "#,##0.00", 7);
  Campo(ppLinhaComprovante, "VALOR_LINHA", 620, 0, 70, "#,##0.00", 7);

  // The copy's footer: the totals on an invoice's last page, the dotted
  // filler on the others; its height shrinks by each printed line.
  ppGroupFooterComprovante =
      ppComprovanteLinhas->AddBand(report::TBandType::btSummary, "ppGroupFooterComprovante", kAlturaRodape);
  // Starts on the same row as the totals labels, which works because the detail event shows either
  // this filler or the totals.
  lblPreenchimento = Rotulo(ppGroupFooterComprovante, "lblPreenchimento",
                            "- - - - - - - - - - - - - - - - - - - - continua - - - - - - - - - - - - - - - - - - - -",
                            60, 2, 8);
  lblItens = Rotulo(ppGroupFooterComprovante, "lblItens", "Itens", 0, 2, 8, true);
  lblQtdItens = Rotulo(ppGroupFooterComprovante, "lblQtdItens", "", 30, 2, 8, true);
  lblVolumes = Rotulo(ppGroupFooterComprovante, "lblVolumes", "", 330, 2, 8, true);
  lblPeso = Rotulo(ppGroupFooterComprovante, "lblPeso", "", 400, 2, 8, true);
  lblValorTotal = Rotulo(ppGroupFooterComprovante, "lblValorTotal", "", 620, 2, 8, true);
  // Although created among the footer's parts, the instalments are hung on the heading band below,
  // so they belong to the top of each receipt page.
  ppComprovanteTitulos = ui::Create<report::TReport>(&Dono);
  ppComprovanteTitulos->Name = "ppComprovanteTitulos";
  ppComprovanteTitulos->SetDataSet(&Q_ComprovanteTitulos);
  auto* titulo = ppComprovanteTitulos->AddBand(report::TBandType::btDetail, "ppDetailTitulo", 12);
  Rotulo(titulo, "lblTitulo", "Parcela", 0, 0, 8);
  Campo(titulo, "NUMERO", 45, 0, 80, "", 8);
  Campo(titulo, "DATA_VENCIMENTO", 130, 0, 80, "dd/mm/yyyy", 8);
  Campo(titulo, "VALOR", 220, 0, 80, "#,##0.00", 8);
  ppTituloLinhas->Add<report::TRSubReport>("ppSubTitulos")->Report = ppComprovanteTitulos;
  Rotulo(ppGroupFooterComprovante, "lblRecebi", "Recebi(emos) as mercadorias constantes deste comprovante.", 0, 16,
         8);
  Rotulo(ppGroupFooterComprovante, "lblAssinatura", "Data: ____/____/________   Assinatura: ______________________",
         0, 30, 8);

  // The payment receipt at the foot of the paper page.
  ppFooterComprovante = ppComprovante->AddBand(report::TBandType::btPageFooter, "ppFooterComprovante", 40);
  // Left empty here; the lines footer writes the sentence when it prints. The paper page's footer
  // therefore speaks of the invoice of the last copy whose footer came before it.
  lblDadosRecibo = Rotulo(ppFooterComprovante, "lblDadosRecibo", "", 0, 4, 8);
  Rotulo(ppFooterComprovante, "lblAssinaturaRecibo", "______________________________", 0, 22, 8);

  // The traceability page: the slaughter lots of the printed orders.
  ppSummaryRastreabilidade =
      ppComprovante->AddBand(report::TBandType::btSummary, "ppSummaryRastreabilidade", 1);
  ppRastreabilidadeLinhas = ui::Create<report::TReport>(&Dono);
  ppRastreabilidadeLinhas->Name = "ppRastreabilidadeLinhas";
  ppRastreabilidadeLinhas->SetDataSet(&Q_ComprovanteRastreabilidade);
  auto* cabRastreio = ppRastreabilidadeLinhas->AddBand(report::TBandType::btTitle, "ppGroupHeaderRastreabilidade", 74);
  imgLogoRastreabilidade = Logo(cabRastreio, "imgLogoRastreabilidade");
  lblRastreabilidade = Rotulo(cabRastreio, "lblRastreabilidade", "RASTREABILIDADE", report::Mm(40), 10, 14, true);
  Rotulo(cabRastreio, "lblCabEspecie", "Espécie", 0, 60, 8, true);
  Rotulo(cabRastreio, "lblCabSequencia", "Seq. Abate", 90, 60, 8, true);
  Rotulo(cabRastreio, "lblCabDataAbate", "Data Abate", 160, 60, 8, true);
  Rotulo(cabRastreio, "lblCabProdutoRastreio", "Produto", 240, 60, 8, true);
  Rotulo(cabRastreio, "lblCabPesoRastreio", "Peso", 470, 60, 8, true);
  Rotulo(cabRastreio, "lblCabTotalRastreio", "Total", 590, 60, 8, true);
  auto* rastreio = ppRastreabilidadeLinhas->AddBand(report::TBandType::btDetail, "ppDetailRastreabilidade", 24);
  Campo(rastreio, "ESPECIE", 0, 0, 85, "", 8);
  Campo(rastreio, "SEQUENCIA_ABATE", 90, 0, 60, "", 8);
  Campo(rastreio, "DATA_ABATE", 160, 0, 75, "dd/mm/yyyy", 8);
  Campo(rastreio, "PRODUTO", 240, 0, 220, "", 8);
  Campo(rastreio, "PESO", 470, 0, 55, "#,##0.###", 8);
  Campo(rastreio, "PRECO_UNITARIO", 530, 0, 55, "#,##0.00", 8);
  Campo(rastreio, "TOTAL", 590, 0, 70, "#,##0.00", 8);
  Campo(rastreio, "CODIGO_CLIENTE", 0, 12, 60, "", 7);
  Campo(rastreio, "NOME_CLIENTE", 65, 12, 400, "", 7);
  Campo(rastreio, "CONDICAO_PAGAMENTO", 470, 12, 190, "", 7);
  ppSummaryRastreabilidade->Add<report::TRSubReport>("ppSubRastreabilidade")->Report = ppRastreabilidadeLinhas;
  // The same logo event as on the NFS-e copy, given this report's own image.
  cabRastreio->BeforePrint = [this](report::TBand&, bool&) { RelatorioBeforePrint(*imgLogoRastreabilidade); };

  // Prepares everything one receipt page needs before any of it prints. The subreport reads
  // Q_Comprovante right after this, so the query has to be bound to the current page row and open
  // when the handler ends.
  ppDetailComprovante->BeforePrint = [this](report::TBand&, bool&) {
    const db::TDataSet& q = Q_ComprovanteQuebra;
    Q_Comprovante.Close();
    Q_Comprovante.ParamByName("id_nota_fiscal").SetValue(q.FieldByName("ID_NOTA_FISCAL").Value());
    // The range comes ready from the page row: page 2 of an invoice gets 14 and 26, and the query
    // returns only those lines.
    Q_Comprovante.ParamByName("inicio").SetValue(q.FieldByName("INICIO_SELECAO").Value());
    Q_Comprovante.ParamByName("fim").SetValue(q.FieldByName("FIM_SELECAO").Value());
    Q_Comprovante.Open();
    // The summary event may have hidden this footer at the end of an earlier run, so each detail
    // turns it on again.
    ppFooterComprovante->Visible = true;
    // Gathers the order under key 13 for the traceability query, which opens only after the last
    // detail. Invoices without an order add nothing. An invoice with several receipt pages inserts
    // its order again, which does not alter an IN test.
    if (!q.FieldByName("SEQUENCIAL_PEDIDO").IsNull()) InsereClausulaIn(13, q.FieldByName("SEQUENCIAL_PEDIDO").Value());
    Q_ComprovanteTitulos.Close();
    Q_ComprovanteTitulos.ParamByName("ID_NOTA_FISCAL").SetValue(q.FieldByName("ID_NOTA_FISCAL").Value());
    Q_ComprovanteTitulos.Open();
    // With 30 lines QUEBRA_FINAL is 3, so pages 1 and 2 show the filler and only page 3 shows the
    // totals.
    bool ultima = q.FieldByName("QUEBRA").AsInteger() == q.FieldByName("QUEBRA_FINAL").AsInteger();
    lblPreenchimento->Visible = !ultima;
    // The five totals labels switch together, always opposite to the filler that shares their row.
    for (report::TRElement* e : {static_cast<report::TRElement*>(lblValorTotal), static_cast<report::TRElement*>(lblVolumes),
                                 static_cast<report::TRElement*>(lblPeso), static_cast<report::TRElement*>(lblQtdItens),
                                 static_cast<report::TRElement*>(lblItens)})
      e->Visible = ultima;
    // The first copy on a paper page is the first via, the next the second.
    int pagina = ppComprovante->CurrentPage();
    // On paper page 1 the first detail compares 1 with the starting 0 and prints "1a. Via"; the
    // next detail on that page compares 1 with 1 and prints "2a. Via". On page 2 the numbers
    // differ again and the count starts over.
    lblVia->Caption = pagina != paginaUltimaVia ? "1a. Via" : "2a. Via";
    // Stored after the comparison; done earlier, the two numbers would always be equal and each
    // copy would be a second via.
    paginaUltimaVia = pagina;
    // The line event below shrinks this height, so it has to be restored for each copy. Otherwise
    // the footer would go on shrinking from one copy to the next.
    ppGroupFooterComprovante->Height = kAlturaRodape;
  };
  // Shows the receipt page within its invoice, such as "2/3". This is not the paper page number,
  // which counts over the whole run.
  ppTituloLinhas->BeforePrint = [this](report::TBand&, bool&) {
    lblPagina->Caption = Q_ComprovanteQuebra.FieldByName("QUEBRA").AsString() + "/" +
                         Q_ComprovanteQuebra.FieldByName("QUEBRA_FINAL").AsString();
  };
  // Lines and footer together keep a constant height: 4 lines take 40 off the footer, 13 lines
  // take 130. A short page therefore uses as much paper as a full one, and the following copy
  // starts at the same place. Lines that were not printed used no paper and take nothing off.
  ppLinhaComprovante->AfterPrint = [this](report::TBand& linha, bool impressa) {
    if (impressa) ppGroupFooterComprovante->Height -= linha.Height;
  };
  // Loads the totals of the whole invoice, not of the current page. It runs on continued pages
  // too: the totals labels are hidden there, but the receipt sentence in the page footer still
  // needs the client, document and value.
  ppGroupFooterComprovante->BeforePrint = [this](report::TBand&, bool&) {
    Q_ComprovanteTotal.Close();
    Q_ComprovanteTotal.ParamByName("id_nota_fiscal").SetValue(Q_ComprovanteQuebra.FieldByName("ID_NOTA_FISCAL").Value());
    Q_ComprovanteTotal.Open();
    const db::TDataSet& t = Q_ComprovanteTotal;
    lblQtdItens->Caption = t.FieldByName("QTD_ITENS").AsString();
    lblVolumes->Caption = core::FormatFloat("#,##0.###", t.FieldByName("TOTAL_VOLUMES").AsFloat());
    lblPeso->Caption = core::FormatFloat("#,##0.###", t.FieldByName("TOTAL_PESO").AsFloat());
    double total = t.FieldByName("VALOR_TOTAL").AsFloat();
    lblValorTotal->Caption = core::FormatFloat("#,##0.00", total);
    // The value passes through Reais instead of reusing the label's caption, so the sentence has
    // fixed separators: 1234.5 is written "R$ 1.234,50".
    lblDadosRecibo->Caption = "Recebemos de " + t.FieldByName("NOME_CLIENTE").AsString() + " (" +
                              t.FieldByName("CPF_CNPJ").AsString() + ") a importância de " + "R$ " + Reais(total) +
                              " referente ao documento " + t.FieldByName("DOCUMENTO").AsString() + ".";
  };
  // Reopens the query here so that it sees all the orders the details have inserted. With no
  // slaughter lots the band is not printed, and ForceNewPage is set from the same answer, so that
  // neither a blank page nor a lone heading comes out.
  ppSummaryRastreabilidade->BeforePrint = [this](report::TBand& b, bool& imprime) {
    Q_ComprovanteRastreabilidade.Close();
    Q_ComprovanteRastreabilidade.Open();
    imprime = !Q_ComprovanteRastreabilidade.IsEmpty();
    b.ForceNewPage = imprime;
  };
  // Decides by the rows of the query opened in the handler above, not by the printed flag it
  // receives, so that query must still be open here. It acts on the page footer, which has to
  // print after this band for the choice to show.
  ppSummaryRastreabilidade->AfterPrint = [this](report::TBand&, bool) {
    // Without a traceability page the last paper page keeps the payment
    // receipt only when the company prints it.
    if (!Q_ComprovanteRastreabilidade.IsEmpty()) {
      // The traceability page ends the report without a payment receipt, whatever the company's
      // flag says.
      ppFooterComprovante->Visible = false;
      return;
    }
    // The company is taken from the current page row, which at this point is where the run through
    // the details has ended. If there were no pages at all, the parameter is null, the equality
    // matches no company and the footer is hidden.
    Q_ParametrosComprovante.Close();
    Q_ParametrosComprovante.ParamByName("CODIGO_EMPRESA")
        .SetValue(Q_ComprovanteQuebra.IsEmpty() ? core::Variant::Null()
                                                : Q_ComprovanteQuebra.FieldByName("CODIGO_EMPRESA").Value());
    Q_ParametrosComprovante.Open();
    // The row test comes first, so a company without parameters hides the receipt and the flag is
    // not read from an empty result.
    ppFooterComprovante->Visible =
        TemLinhas(Q_ParametrosComprovante) &&
        Q_ParametrosComprovante.FieldByName("IMPRIME_RECIBO_PGTO_ENTREGA").AsInteger() == 1;
  };
  // Clears what an earlier run left behind. If that run ended on page 1, paginaUltimaVia would
  // still be 1 and the first copy of the new run, also on page 1, would be marked "2a. Via".
  ppComprovante->BeforePrint = [this](report::TReport&) {
    paginaUltimaVia = 0;
    imgLogoRastreabilidade->Tag = 0;
  };
}

// Builds the list of canhotos: a single query, a page header and one block per invoice, with no
// subreports and no band events.
void TRelatoriosImpressao::CriaCanhotos() {
  // The halves of this query exclude each other: the first takes origin 'A' notes that have an
  // order, the second everything else, including invoices whose output note is missing, which the
  // null test on ORIGEM lets through. Key 13 holds invoice ids here but order numbers in the
  // receipt's traceability query, so the list must be refilled when going from one report to the
  // other.
  Prepara(Q_Canhotos, "Q_Canhotos", sqlr::Q_Canhotos);
  Q_Canhotos.AfterOpen = [](db::TDataSet& d) { Q_CanhotosAfterOpen(d); };
  ppCanhotos = NovoRelatorio(Dono, "ppCanhotos", "Relação de Canhotos");
  ppCanhotos->SetDataSet(&Q_Canhotos);
  // The header holds data fields too, so company and user are read from the query's rows, which
  // repeat them on each line.
  auto* cab = ppCanhotos->AddBand(report::TBandType::btPageHeader, "ppHeaderCanhotos", 34);
  Rotulo(cab, "lblTituloCanhotos", "RELAÇÃO DE CANHOTOS", 0, 0, 12, true);
  Campo(cab, "NOME_EMPRESA", 300, 2, 400);
  Campo(cab, "USUARIO", 0, 18, 200, "", 8);
  auto* d = ppCanhotos->AddBand(report::TBandType::btDetail, "ppDetailCanhotos", 92);
  Campo(d, "NOME_CLIENTE", 0, 0, 380);
  Campo(d, "CNPJ_CLIENTE", 390, 0, 150);
  // The "No. " and "SÉRIE : " prefixes are already part of these columns, so no separate labels
  // are placed beside them.
  Campo(d, "NUMERO_TEXTO", 550, 0, 120, "", 10);
  Campo(d, "SERIE_TEXTO", 550, 16, 120, "", 9);
  Campo(d, "DATA_EMISSAO", 0, 16, 90, "dd/mm/yyyy");
  Campo(d, "VALOR_TOTAL", 100, 16, 100, "#,##0.00");
  Rotulo(d, "lblRomaneioCanhoto", "Romaneio:", 210, 16);
  Campo(d, "ROMANEIO", 270, 16, 80);
  Campo(d, "PLACA", 360, 16, 80);
  Campo(d, "UF", 450, 16, 30);
  Rotulo(d, "lblPedidoCanhoto", "Pedido:", 0, 32);
  Campo(d, "PEDIDO", 50, 32, 80);
  Campo(d, "ESPECIE_COBRANCA", 140, 32, 200);
  Rotulo(d, "lblRepresentanteCanhoto", "Representante:", 350, 32);
  Campo(d, "REPRESENTANTE", 430, 32, 250);
  // The access key as Code 128, wide enough for a reader at 300 dpi.
  codBarra = d->Add<report::TRBarcode>("codBarra");
  // The bars are fed by the CODBARRA column, the invoice's access key, which the query delivers as
  // it is stored.
  codBarra->Symbology = report::TBarcodeType::bcCode128;
  codBarra->DataField = "CODBARRA";
  codBarra->Left = 0;
  codBarra->Top = 50;
  codBarra->Width = report::Mm(110);
  codBarra->Height = report::Mm(10);
  // The same key in readable digits, starting 5 mm after the end of the 110 mm bars, so that the
  // text stays clear of them and the number can be typed if a reader fails.
  Campo(d, "CODBARRA", report::Mm(115), 56, 330, "", 8);
}

// Creates a fixed text on a band; it stands outside the unnamed namespace, so other sources can
// place labels in the same style. No width is set, so the caller has to leave enough room before
// the next element. The font style is touched only for bold text, and plain labels keep the
// default. The returned pointer lets callers change the caption later, as the receipt's events do.
report::TRLabel* RotuloRelatorio(report::TBand* b, const std::string& nome, const std::string& texto, double x,
                                 double y, double tamanho, bool negrito) {
  auto* l = b->Add<report::TRLabel>(nome);
  l->Caption = texto;
  l->Left = x;
  l->Top = y;
  l->Height = report::Pt(tamanho) * 1.3;
  l->Font.Size = tamanho;
  if (negrito) l->Font.Style = ui::fsBold;
  return l;
}

}  // namespace nf::edoc
