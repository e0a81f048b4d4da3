// The manager form's page and parameter queries.
#include "edoc/eDocSql.h"

namespace nf::edoc::sql {

// The argument must be a string literal, because the expansion works by joining adjacent literals.
// The text already ends in the column alias MODO, so the caller adds only a comma or a newline.
// DECODE has no default here: code 5 gives 'FS-DA', while an unlisted code such as 2 gives NULL.
#define NF_MODO_NFE(col) \
  "DECODE(" col ", 1, 'Normal', 4, 'EPEC', 5, 'FS-DA', 6, 'SVC-AN', 7, 'SVC-RS') MODO"

// NOTA_FISCAL picks the single id and the view supplies the columns. A row whose VISUALIZAR is not
// 1 shows only when the highest CODIGO_PAIS_EMPRESA is 5860; with CONFIG_KORVA empty, MAX gives
// NULL and only the VISUALIZAR test counts. MAX over the titles also keeps LINHA_DIGITAVEL to one
// value when a note has several. Oracle joins NULL as empty text, so a note without a protocol
// shows ' - ' and PROTOCOLO can't be used to test for one.
const char* const Q_NFe =
    "SELECT 1 SEL, V.ID_NOTA_FISCAL, V.CODIGO_EMPRESA, V.TIPO_DOCUMENTO,\n"
    "       DECODE(V.TIPO_DOCUMENTO, 1, 'Saída', 'Entrada') TIPO,\n"
    "       V.ESPECIE, V.SERIE, V.NUMERO_DOCUMENTO,\n"
    "       V.CODIGO_ENTIDADE_DEST, V.NOME_DEST, V.RAZAO_SOCIAL,\n"
    "       V.DATA_EMISSAO, V.DATA_SAIDA_ENTRADA, V.VALOR_TOTAL, V.CHAVE_ACESSO,\n"
    "       V.SITUACAO, KORVA_NFE.DESCRICAO_SITUACAO(V.SITUACAO) SITUACAO_NOTA,\n"
    "       V.FORMA_EMISSAO, " NF_MODO_NFE("V.FORMA_EMISSAO") ",\n"
    "       V.NUMERO_PROTOCOLO || ' - ' || TO_CHAR(V.DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS') PROTOCOLO,\n"
    "       V.NUMERO_PROTOCOLO_CANCELAMENTO || ' - ' ||\n"
    "       TO_CHAR(V.DATA_CANCELAMENTO, 'DD/MM/YYYY HH24:MI:SS') PROTOCOLO_CANCELAMENTO,\n"
    "       V.USUARIO_CANCELAMENTO, V.USUARIO_CRIACAO, V.ORIGEM, V.SEQUENCIAL_NOTA,\n"
    "       (SELECT MAX(T.LINHA_DIGITAVEL)\n"
    "          FROM KORVA_FIN.TITULO_RECEBER T\n"
    "         WHERE T.NOTA_SAIDA = V.SEQUENCIAL_NOTA) LINHA_DIGITAVEL\n"
    "  FROM KORVA_NFE.NOTA_FISCAL NF, KORVA_NFE.VW_NFE2 V\n"
    " WHERE NF.ID_NOTA_FISCAL = :id_nota_fiscal\n"
    "   AND V.ID_NOTA_FISCAL = NF.ID_NOTA_FISCAL\n"
    "   AND (V.VISUALIZAR = 1\n"
    "        OR (SELECT MAX(C.CODIGO_PAIS_EMPRESA) FROM KORVA.CONFIG_KORVA C) = 5860)";

// Reads the received-note table, not NOTA_FISCAL, so SITUACAO has its own letters and its own
// DECODE; a NULL or unlisted letter gives 'Desconhecida'. NUMERO_NOTA is renamed NUMERO_DOCUMENTO,
// the column name the other note pages use. A note of a company that is not in EMPRESAS_PERMITIDAS
// returns no row, the same result as an id that does not exist.
const char* const Q_NotasDestinadas =
    "SELECT 1 SEL, NE.ID_NOTA_FISCAL, NE.CODIGO_EMPRESA, NVL(NE.IMPORTADA, 0) IMPORTADA,\n"
    "       NE.ESPECIE, NE.SERIE, NE.NUMERO_NOTA NUMERO_DOCUMENTO, NE.NOME_EMITENTE,\n"
    "       NE.CHAVE_ACESSO, NE.DATA_EMISSAO, NE.VALOR_TOTAL, NE.SITUACAO,\n"
    "       DECODE(NE.SITUACAO, 'A', 'Aberta', 'F', 'Fechada', 'C', 'Cancelada', 'R', 'Denegada',\n"
    "              'D', 'Divergencias', 'V', 'Advertencias', 'O', 'Ag. Análise', 'L', 'Análisado',\n"
    "              'Desconhecida') SITUACAO_NOTA,\n"
    "       'Importação DFe' MODO\n"
    "  FROM KORVA_MAT.NOTA_ENTRADA NE\n"
    " WHERE NE.ID_NOTA_FISCAL = :id_nota_fiscal\n"
    "   AND NE.CODIGO_EMPRESA IN (SELECT P.CODIGO_EMPRESA FROM KORVA.EMPRESAS_PERMITIDAS P)";

// The load numbers must be in CLAUSULA_IN under key 14 before this opens; an empty list gives no
// rows. The outer join keeps notes without an order, and their REENTREGA falls to the DECODE
// default 'Não'. QTDE_REENTREGA counts over the whole load and not the row: with five notes of
// which two are redeliveries, each of the five rows shows 2. TIPO_DOCUMENTO = 1 is needed because
// SEQUENCIAL_NOTA is matched here to an exit note's key.
const char* const Q_Romaneio =
    "SELECT DECODE(NF.SITUACAO, 'P', 1, 'D', 1, 0) SEL, NF.ID_NOTA_FISCAL, NF.CODIGO_EMPRESA,\n"
    "       NF.ESPECIE, NF.SERIE, NF.NUMERO_DOCUMENTO, NF.SITUACAO,\n"
    "       KORVA_NFE.DESCRICAO_SITUACAO(NF.SITUACAO) SITUACAO_NOTA,\n"
    "       NF.FORMA_EMISSAO, " NF_MODO_NFE("NF.FORMA_EMISSAO") ",\n"
    "       NF.CHAVE_ACESSO, NF.DATA_SAIDA_ENTRADA, NF.VALOR_TOTAL,\n"
    "       NS.SEQUENCIAL_ROMANEIO, NS.SEQUENCIAL_NOTA_SAIDA, NS.SEQUENCIAL_PEDIDO,\n"
    "       DECODE(P.REENTREGA, 1, 'Sim', 'Não') REENTREGA,\n"
    "       (SELECT COUNT(*)\n"
    "          FROM KORVA_MAT.NOTA_SAIDA NS2, KORVA_VEN.PEDIDO P2\n"
    "         WHERE NS2.SEQUENCIAL_ROMANEIO = NS.SEQUENCIAL_ROMANEIO\n"
    "           AND P2.SEQUENCIAL_PEDIDO = NS2.SEQUENCIAL_PEDIDO\n"
    "           AND P2.REENTREGA = 1) QTDE_REENTREGA\n"
    "  FROM KORVA_NFE.NOTA_FISCAL NF, KORVA_MAT.NOTA_SAIDA NS, KORVA_VEN.PEDIDO P\n"
    " WHERE NS.SEQUENCIAL_NOTA_SAIDA = NF.SEQUENCIAL_NOTA\n"
    "   AND NF.TIPO_DOCUMENTO = 1\n"
    "   AND P.SEQUENCIAL_PEDIDO (+) = NS.SEQUENCIAL_PEDIDO\n"
    "   AND NS.SEQUENCIAL_ROMANEIO IN (SELECT C.NUMERO FROM KORVA.CLAUSULA_IN C WHERE C.CHAVE = 14)\n"
    " ORDER BY NS.SEQUENCIAL_ROMANEIO, NF.SERIE, NF.NUMERO_DOCUMENTO";

// Both halves of the UNION ALL in Q_OrdemCompra take their columns from here, since a union needs
// the same number of columns with matching types; a column added here reaches both at once. The
// FROM clause that follows must give NOTA_FISCAL the alias NF. NF_MODO_NFE is expanded where this
// macro is used, so it must still be defined at that point.
#define NF_COLUNAS_OC                                                                    \
  "SELECT DECODE(NF.SITUACAO, 'P', 1, 'D', 1, 0) SEL, NF.ID_NOTA_FISCAL, NF.CODIGO_EMPRESA,\n" \
  "       NF.TIPO_DOCUMENTO, NF.ESPECIE, NF.SERIE, NF.NUMERO_DOCUMENTO, NF.SITUACAO,\n"   \
  "       KORVA_NFE.DESCRICAO_SITUACAO(NF.SITUACAO) SITUACAO_NOTA,\n"                    \
  "       NF.FORMA_EMISSAO, " NF_MODO_NFE("NF.FORMA_EMISSAO") ",\n"                       \
  "       NF.CHAVE_ACESSO, NF.DATA_EMISSAO, NF.VALOR_TOTAL\n"

// The first half reaches entry notes through NOTA_ENTRADA, the second reaches exit notes directly
// by their sequence. An entry note shows when the entry itself is closed ('F') or its document is
// in state A, C or G: entry 'A' with document 'P' is left out, entry 'F' with document 'P' is
// listed and ticked. UNION ALL removes no duplicates, so a note tied to two settlements appears
// twice. There is no ORDER BY, so no row order may be relied on.
const char* const Q_OrdemCompra =
    NF_COLUNAS_OC
    "  FROM KORVA_PEC.ACERTO A, KORVA_PEC.ACERTO_NOTA_FISCAL AN, KORVA_MAT.NOTA_ENTRADA NE,\n"
    "       KORVA_NFE.NOTA_FISCAL NF\n"
    " WHERE A.ID_ORDEM_COMPRA_GADO = :id_ordem_compra_gado\n"
    "   AND AN.ID_ACERTO = A.ID_ACERTO\n"
    "   AND NE.SEQUENCIAL_NOTA_ENTRADA = AN.SEQUENCIAL_NOTA_ENTRADA\n"
    "   AND NE.TIPO IN ('F', 'P')\n"
    "   AND NF.ID_NOTA_FISCAL = NE.ID_NOTA_FISCAL\n"
    "   AND (NE.SITUACAO = 'F' OR NF.SITUACAO IN ('A', 'C', 'G'))\n"
    "UNION ALL\n" NF_COLUNAS_OC
    "  FROM KORVA_PEC.ACERTO A, KORVA_PEC.ACERTO_NOTA_FISCAL AN, KORVA_NFE.NOTA_FISCAL NF\n"
    " WHERE A.ID_ORDEM_COMPRA_GADO = :id_ordem_compra_gado\n"
    "   AND AN.ID_ACERTO = A.ID_ACERTO\n"
    "   AND NF.SEQUENCIAL_NOTA = AN.SEQUENCIAL_NOTA_SAIDA\n"
    "   AND NF.TIPO_DOCUMENTO = 1";

// The insurance shown is the carrier's own (RESPONSAVEL_SEGURO 4), its first
// row when there are several; a CT-e without one still shows.
const char* const Q_Cte =
    "SELECT CASE WHEN C.SITUACAO IN ('P', 'D') AND CAT.DOCUMENTO_MANUAL = 0 THEN 1 ELSE 0 END SEL,\n"
    "       C.ID_CTE, C.ID_CTE ID_NOTA_FISCAL, C.ID_CTE_VIAGEM, C.CODIGO_EMPRESA, C.ESPECIE, C.SERIE,\n"
    "       C.NUMERO_DOCUMENTO, C.SITUACAO, C.FORMA_EMISSAO, C.CHAVE_ACESSO, C.TIPO_CTE,\n"
    "       C.ID_CATEGORIA_CTE, C.TOMADOR_PAPEL, C.NUMERO_PROTOCOLO, C.NUMERO_PROTOCOLO_CANCELAMENTO,\n"
    "       C.VALOR_PREST_SERVICO_TOTAL, C.VALOR_PRESTACAO_SERVICO_TOTAL, C.VALOR_TOTAL_CARGA,\n"
    "       E.CPF_CNPJ CNPJ, E.NOME, CAT.DOCUMENTO_MANUAL,\n"
    "       S.NUMERO_AVERBACAO,\n"
    "       DECODE(S.SITUACAO_AVERBACAO, 'A', 'Aut', 'P', 'Proc', 'C', 'Canc') SITUACAO_AVERBACAO,\n"
    "       SUBSTR(KORVA_FIS.PKG_CTE.DESCRICAO_SITUACAO(C.SITUACAO), 1, 100) SITUACAO_NOTA,\n"
    "       SUBSTR(KORVA_FIS.PKG_CTE.DESCRICAO_FORMA_EMISSAO(C.FORMA_EMISSAO), 1, 100) MODO,\n"
    "       DECODE(C.TIPO_CTE, 0, 'Normal', 1, 'Complemento de Valores', 2, 'Anulação de Valores',\n"
    "              3, 'Substitutivo') DESCRICAO_TIPO_CTE,\n"
    "       C.NUMERO_PROTOCOLO || ' - ' || TO_CHAR(C.DATA_AUTORIZACAO, 'dd/mm/yyyy HH24:MI:SS') PROTOCOLO,\n"
    "       C.NUMERO_PROTOCOLO_CANCELAMENTO || ' - ' ||\n"
    "         TO_CHAR(C.DATA_CANCELAMENTO, 'dd/mm/yyyy HH24:MI:SS') PROTOCOLO_CANCELAMENTO\n"
    "  FROM KORVA_FIS.CTE C\n"
    "  JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.EMITENTE_ID_ENTIDADE\n"
    "  JOIN KORVA_FIS.CATEGORIA_CTE CAT ON CAT.ID_CATEGORIA_CTE = C.ID_CATEGORIA_CTE\n"
    "  LEFT OUTER JOIN KORVA_FIS.CTE_SEGURO S\n"
    "    ON S.ID_CTE_SEGURO = (SELECT MIN(S1.ID_CTE_SEGURO)\n"
    "                            FROM KORVA_FIS.CTE_SEGURO S1\n"
    "                           WHERE S1.ID_CTE = C.ID_CTE\n"
    "                             AND S1.RESPONSAVEL_SEGURO = 4)\n"
    " WHERE C.FECHADO = 1\n"
    "   AND C.ID_CTE IN (SELECT K.NUMERO FROM KORVA.CLAUSULA_IN K WHERE K.CHAVE = 15)\n"
    " ORDER BY C.NUMERO_DOCUMENTO";

// The trip page: the closed CT-es of the trips in key list 14 whose emitter
// has the trip emitter's tax number, reached through the trip order the
// CT-e belongs to or, for a CT-e of no order, an order that names it. A CT-e
// several orders name is listed once. SITUACAO is the state's description
// here (SEL compares that column); the load-list variant ticks by the state
// letter.
#define NF_COLUNAS_VIAGEM(sel)                                                                         \
  "SELECT DISTINCT " sel " SEL,\n"                                                                      \
  "       C.MODELO, C.ESPECIE, C.SERIE, C.NUMERO_DOCUMENTO,\n"                                           \
  "       SUBSTR(KORVA_FIS.PKG_CTE.DESCRICAO_SITUACAO(C.SITUACAO), 1, 100) SITUACAO,\n"                  \
  "       CAT.DESCRICAO CATEGORIA, C.DESTINATARIO_ID_ENTIDADE ID_ENTIDADE_DEST, D.NOME NOME_DEST,\n"     \
  "       C.DATA_EMISSAO, C.VALOR_TOTAL_CARGA,\n"                                                        \
  "       NVL(C.VALOR_PRESTACAO_SERVICO_TOTAL, 0) VALOR_PRESTACAO_SERVICO_TOTAL,\n"                      \
  "       C.USUARIO_CRIACAO, C.FORMA_EMISSAO, E.CPF_CNPJ CNPJ, C.CODIGO_EMPRESA,\n"                      \
  "       SUBSTR(KORVA_FIS.PKG_CTE.DESCRICAO_FORMA_EMISSAO(C.FORMA_EMISSAO), 1, 100) MODO,\n"            \
  "       C.ID_CTE, C.ID_CTE ID_NOTA_FISCAL, VIP.ID_CTE_VIAGEM, CAT.DOCUMENTO_MANUAL,\n"                 \
  "       S.NUMERO_AVERBACAO,\n"                                                                        \
  "       DECODE(S.SITUACAO_AVERBACAO, 'A', 'Aut', 'P', 'Proc', 'C', 'Canc') SITUACAO_AVERBACAO,\n"      \
  "       C.CHAVE_ACESSO\n"                                                                             \
  "  FROM KORVA_FIS.CTE C\n"                                                                            \
  "  JOIN KORVA_FIS.CTE_VIAGEM_PEDIDO VIP\n"                                                            \
  "    ON VIP.ID_CTE_VIAGEM_PEDIDO = C.ID_CTE_VIAGEM_PEDIDO\n"                                          \
  "    OR (C.ID_CTE_VIAGEM_PEDIDO IS NULL AND VIP.ID_CTE = C.ID_CTE)\n"                                 \
  "  JOIN KORVA_FIS.CTE_VIAGEM V ON V.ID_CTE_VIAGEM = VIP.ID_CTE_VIAGEM\n"                              \
  "  JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.EMITENTE_ID_ENTIDADE\n"                             \
  "  JOIN KORVA_FIS.CATEGORIA_CTE CAT ON CAT.ID_CATEGORIA_CTE = C.ID_CATEGORIA_CTE\n"                    \
  "  LEFT OUTER JOIN KORVA_VEN.ENTIDADE D ON D.ID_ENTIDADE = C.DESTINATARIO_ID_ENTIDADE\n"              \
  "  LEFT OUTER JOIN KORVA_FIS.CTE_SEGURO S\n"                                                          \
  "    ON S.ID_CTE_SEGURO = (SELECT MIN(S1.ID_CTE_SEGURO)\n"                                           \
  "                            FROM KORVA_FIS.CTE_SEGURO S1\n"                                          \
  "                           WHERE S1.ID_CTE = C.ID_CTE\n"                                             \
  "                             AND S1.RESPONSAVEL_SEGURO = 4)\n"

// The tick expression is spliced into the select list, so it must be made of literals and can use
// only the aliases the macro joins. EV is the trip's own emitter, compared by CPF_CNPJ and not by
// id, so two entity records with one tax number still match. Oracle requires the ORDER BY columns
// of a SELECT DISTINCT to be selected too, so ESPECIE, SERIE and NUMERO_DOCUMENTO must stay in the
// macro. ID_CTE_VIAGEM is also selected, so a CT-e reached through two listed trips gives a row
// for each.
const char* const Q_Viagem =
    NF_COLUNAS_VIAGEM("CASE WHEN SUBSTR(KORVA_FIS.PKG_CTE.DESCRICAO_SITUACAO(C.SITUACAO), 1, 100) IN ('P', 'D')\n"
                      "                      AND CAT.DOCUMENTO_MANUAL = 0 THEN 1 ELSE 0 END")
    "  JOIN KORVA_VEN.ENTIDADE EV ON EV.ID_ENTIDADE = V.ID_EMITENTE\n"
    " WHERE C.FECHADO = 1\n"
    "   AND E.CPF_CNPJ = EV.CPF_CNPJ\n"
    "   AND V.ID_CTE_VIAGEM IN (SELECT K.NUMERO FROM KORVA.CLAUSULA_IN K WHERE K.CHAVE = 14)\n"
    " ORDER BY C.ESPECIE, C.SERIE, C.NUMERO_DOCUMENTO";

// Starts from the exit notes of one load and finds the CT-es through the trip orders that carry
// those notes; a trip order without an exit note drops out of the inner join. Unlike Q_Viagem it
// tests neither FECHADO nor the emitter's tax number, so open CT-es are listed as well. State 'P'
// with DOCUMENTO_MANUAL 0 is ticked, while state 'P' with DOCUMENTO_MANUAL 1 is not.
const char* const Q_ViagemCteNfe =
    NF_COLUNAS_VIAGEM("CASE WHEN C.SITUACAO IN ('P', 'D') AND CAT.DOCUMENTO_MANUAL = 0 THEN 1 ELSE 0 END")
    "  JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = VIP.SEQUENCIAL_NOTA_SAIDA\n"
    " WHERE NS.SEQUENCIAL_ROMANEIO = :sequencial_romaneio\n"
    " ORDER BY C.ESPECIE, C.SERIE, C.NUMERO_DOCUMENTO";

#undef NF_COLUNAS_VIAGEM

// Despite its name, :id_nota_fiscal is the key of a list in CLAUSULA_IN and not the id of a note,
// so the caller stores the ids under some key and passes that key. Two of the columns are scalar
// subqueries, so a note without a title or without a known recipient keeps its row with NULL
// there. MAX picks one title when a note has several.
const char* const Q_NFSe =
    "SELECT DECODE(NF.SITUACAO, 'P', 1, 'D', 1, 0) SEL, NF.ID_NOTA_FISCAL, NF.CODIGO_EMPRESA,\n"
    "       NF.ESPECIE, NF.SERIE, NF.NUMERO_DOCUMENTO, NF.SITUACAO,\n"
    "       KORVA_NFE.DESCRICAO_SITUACAO(NF.SITUACAO) SITUACAO_NOTA, NF.FORMA_EMISSAO,\n"
    "       NF.CHAVE_ACESSO, NF.VALOR_TOTAL,\n"
    "       (SELECT MAX(T.SEQUENCIAL_TITULO_RECEBER)\n"
    "          FROM KORVA_FIN.TITULO_RECEBER T\n"
    "         WHERE T.NOTA_SAIDA = NF.SEQUENCIAL_NOTA) SEQUENCIAL_TITULO_RECEBER,\n"
    "       " NF_MODO_NFE("NF.FORMA_EMISSAO") ", NF.TIPO_DOCUMENTO, NF.ID_ENTIDADE_DEST,\n"
    "       (SELECT E.CODIGO_ENTIDADE FROM KORVA_VEN.ENTIDADE E WHERE E.ID_ENTIDADE = NF.ID_ENTIDADE_DEST)\n"
    "         CODIGO_ENTIDADE,\n"
    "       NF.NOME_DEST, NF.DATA_EMISSAO, NF.USUARIO_CRIACAO, NF.SEQUENCIAL_NOTA SEQUENCIAL_NOTA_SAIDA,\n"
    "       NF.USUARIO_CRIACAO || ' - ' || TO_CHAR(NF.DATA_CRIACAO, 'DD/MM/YYYY HH24:MI:SS') CRIACAO,\n"
    "       '' LINHA_DIGITAVEL\n"
    "  FROM KORVA_NFE.NOTA_FISCAL NF\n"
    " WHERE NF.ID_NOTA_FISCAL IN (SELECT C.NUMERO FROM KORVA.CLAUSULA_IN C WHERE C.CHAVE = :id_nota_fiscal)\n"
    " ORDER BY NF.ESPECIE, NF.SERIE, NF.NUMERO_DOCUMENTO";

// Each half of the OR is switched off by passing 0: load 0 with trip 77 finds only the manifests
// of trip 77, and with both filled the results of both are listed. A load that belongs to a master
// load is replaced by its master, so load 120 under master 100 finds the manifests of 100. The
// outer parentheses keep the closed test ('F') on both halves. No row starts ticked.
const char* const Q_MDFeRomaneioViagem =
    "SELECT 0 SEL, 'MDF' ESPECIE, M.ID_MDFE, M.CODIGO_EMPRESA, M.SEQUENCIAL_ROMANEIO, M.NUMERO_MDFE,\n"
    "       M.SERIE, M.SITUACAO_MDFE, M.FORMA_EMISSAO, M.EMITENTE_CNPJ, M.CHAVE_ACESSO\n"
    "  FROM KORVA_FIS.MDFE M\n"
    " WHERE M.SITUACAO_FECHAMENTO = 'F'\n"
    "   AND ((:sequencial_romaneio <> 0\n"
    "         AND M.SEQUENCIAL_ROMANEIO = (SELECT NVL(R.SEQUENCIAL_ROMANEIO_MESTRE, R.SEQUENCIAL_ROMANEIO)\n"
    "                                        FROM KORVA_VEN.ROMANEIO R\n"
    "                                       WHERE R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio))\n"
    "        OR (:id_cte_viagem <> 0 AND M.ID_CTE_VIAGEM = :id_cte_viagem))\n"
    " ORDER BY M.NUMERO_MDFE";

// UTILIZA_MONITORAMENTO_VIAGEM is not the stored flag: it is 1 only when the flag is 1 and the
// layout is 'R', so flag 1 with another layout reads as 0. The join to EMPRESA is an inner one, so
// a company without a row there loses all its parameters and not just TIPO_PESSOA.
const char* const Q_ParametrosVendas =
    "SELECT CASE WHEN P.UTILIZA_MONITORAMENTO_VIAGEM = 1 AND P.LAYOUT_INTEGRACAO = 'R' THEN 1 ELSE 0 END\n"
    "         UTILIZA_MONITORAMENTO_VIAGEM,\n"
    "       P.IMPRIME_RECIBO_PGTO_ENTREGA, P.UTILIZA_NFE, P.INTEGRA_SAFE_TRACE,\n"
    "       P.NAO_ENVIAR_TRANSP_OP_INTERMUN, P.ID_DOCUMENTO_TERMO_COMPROMISSO, E.TIPO_PESSOA\n"
    "  FROM KORVA_VEN.PARAMETROS P, KORVA_FIS.EMPRESA E\n"
    " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "   AND E.CODIGO_EMPRESA = P.CODIGO_EMPRESA";

// Returns one row per trip order whose exit note is in the load, without DISTINCT: three orders of
// trip 9 give 9 three times, so the row count is not a count of trips. No rows means that no exit
// note of the load is tied to a trip order.
const char* const Q_VerificaFat_NFe_CTe =
    "SELECT VIP.ID_CTE_VIAGEM\n"
    "  FROM KORVA_FIS.CTE_VIAGEM_PEDIDO VIP, KORVA_MAT.NOTA_SAIDA NS\n"
    " WHERE NS.SEQUENCIAL_NOTA_SAIDA = VIP.SEQUENCIAL_NOTA_SAIDA\n"
    "   AND NS.SEQUENCIAL_ROMANEIO = :sequencial_romaneio";

// The selected ids must be in CLAUSULA_IN under key 1 beforehand. The outer join keeps notes that
// have no exit note; SEQUENCIAL_PEDIDO is then NULL and QTD_ITENS_LEITOR is 0. That column counts
// distinct order numbers within a single order, so it is a yes/no value: twelve items with
// MODO_EMBARQUE 'L' still give 1. The last three columns are constant zeros that supply the fields
// without reading a table. Rows come oldest first by creation date.
const char* const Q_NFeSelecionada =
    "SELECT NF.ID_NOTA_FISCAL, NF.CODIGO_EMPRESA, NF.TIPO_DOCUMENTO, NF.ESPECIE, NF.SERIE,\n"
    "       NF.NUMERO_DOCUMENTO, NF.SITUACAO, NF.FORMA_EMISSAO, NF.CHAVE_ACESSO,\n"
    "       (SELECT MAX(T.LINHA_DIGITAVEL)\n"
    "          FROM KORVA_FIN.TITULO_RECEBER T\n"
    "         WHERE T.NOTA_SAIDA = NF.SEQUENCIAL_NOTA) LINHA_DIGITAVEL,\n"
    "       NF.ID_ENTIDADE_DEST,\n"
    "       (SELECT E.NOME FROM KORVA_VEN.ENTIDADE E WHERE E.ID_ENTIDADE = NF.ID_ENTIDADE_DEST) NOME_DEST,\n"
    "       NF.SEQUENCIAL_NOTA, NF.DATA_EMISSAO, NS.SEQUENCIAL_PEDIDO,\n"
    "       (SELECT COUNT(DISTINCT IP.SEQUENCIAL_PEDIDO)\n"
    "          FROM KORVA_VEN.ITEM_PEDIDO IP\n"
    "         WHERE IP.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO\n"
    "           AND IP.MODO_EMBARQUE = 'L') QTD_ITENS_LEITOR,\n"
    "       0 ID_RECEPCAO_PRODUTO, 0 SEQUENCIAL_PEDIDO_DESTINO, 0 FINALIZADA_TRANFERENCIA_PEDIDO\n"
    "  FROM KORVA_NFE.NOTA_FISCAL NF, KORVA_MAT.NOTA_SAIDA NS\n"
    " WHERE NF.ID_NOTA_FISCAL IN (SELECT C.NUMERO FROM KORVA.CLAUSULA_IN C WHERE C.CHAVE = 1)\n"
    "   AND NS.SEQUENCIAL_NOTA_SAIDA (+) = NF.SEQUENCIAL_NOTA\n"
    " ORDER BY NF.DATA_CRIACAO, NF.SERIE, NF.ESPECIE, NF.NUMERO_DOCUMENTO";

// The lookup is by the user's entity id, not by the key ID_USUARIO_PREFERENCIAS. A user with no
// stored preferences gives no row, not a row of defaults.
const char* const Q_UsuarioPreferencias =
    "SELECT ID_USUARIO_PREFERENCIAS, UTILIZA_IMPRESSAO_EDOC, IMPRESSORA, ID_ENTIDADE\n"
    "  FROM KORVA.USUARIO_PREFERENCIAS\n"
    " WHERE ID_ENTIDADE = :id_entidade";

// The parameter is the exit note's sequence, the value the note queries select as SEQUENCIAL_NOTA,
// and not ID_NOTA_FISCAL. No row means that the note has no control record.
const char* const Q_VerificaControle =
    "SELECT ID_CONTROLE_ICMSST_RETIDO\n"
    "  FROM KORVA_VEN.CONTROLE_ICMSST_RETIDO\n"
    " WHERE SEQUENCIAL_NOTA_SAIDA = :P_NOTA_SAIDA";

// A note without a cancellation date gets the database's current time, so a filled
// DATA_CANCELAMENTO_NFE does not prove that the note was cancelled; SITUACAO tells that.
const char* const Q_cancelamento =
    "SELECT CHAVE_ACESSO, ID_NOTA_FISCAL, NUMERO_DOCUMENTO, SERIE, SITUACAO, JUSTIFICATIVA_CANCELAMENTO,\n"
    "       DATA_EMISSAO, NVL(DATA_CANCELAMENTO, SYSDATE) DATA_CANCELAMENTO_NFE\n"
    "  FROM KORVA_NFE.NOTA_FISCAL\n"
    " WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL";

// Finds the manifests that carry the note and are in a state other than 'D' or 'C'. NVL counts a
// manifest with no state as 'D', so it is left out too. A manifest that names the note in two
// document rows is returned twice.
const char* const Q_MDFeDocumentos =
    "SELECT M.ID_MDFE, M.NUMERO_MDFE, M.SITUACAO_MDFE\n"
    "  FROM KORVA_FIS.MDFE_DOCUMENTO D, KORVA_FIS.MDFE M\n"
    " WHERE M.ID_MDFE = D.ID_MDFE\n"
    "   AND D.ID_NOTA_FISCAL = :ID_NOTA_FISCAL\n"
    "   AND NVL(M.SITUACAO_MDFE, 'D') NOT IN ('D', 'C')\n"
    " ORDER BY M.ID_MDFE";

// Gives one row per 'FA' address in the order of the address keys, so an entity can return several
// rows or none. The address itself is not tested, so an empty one still comes back as a row.
const char* const Q_email =
    "SELECT E.EMAIL\n"
    "  FROM KORVA_VEN.ENTIDADE_EMAIL E\n"
    " WHERE E.ID_ENTIDADE = :ID_ENTIDADE\n"
    "   AND E.TIPO_MAIL = 'FA'\n"
    " ORDER BY E.ID_ENTIDADE_EMAIL";

#undef NF_MODO_NFE
#undef NF_COLUNAS_OC

}  // namespace nf::edoc::sql
