// The invoice browser's statements.
#include "invoices/NotasFiscaisSql.h"

namespace nf::notas::sql {

// The columns both branches take from the invoice N unchanged.
#define NF_COLUNAS_NOTA                                                                              \
  "       N.SEQUENCIAL_NOTA_SAIDA, N.SEQUENCIAL_LANCAMENTO, N.NOTA_SAIDA, N.SEQUENCIAL_PEDIDO,\n"     \
  "       N.CODIGO_EMPRESA, N.ESPECIE, N.SERIE, N.DATA_SAIDA, N.DATA_EMISSAO, N.TOTAL_PRODUTOS,\n"     \
  "       N.VALOR_TOTAL, N.OBSERVACOES, N.DESCONTO, N.FRETE, N.DESPESAS_ACESSORIAS,\n"                 \
  "       N.OBSERVACOES_LIVROS_FISCAIS, N.OBSERVACAO_MANUAL_LIVRO, N.OBSERVACOES_CORPO,\n"             \
  "       N.OBSERVACOES_ADICIONAIS, N.QUANTIDADE_VOLUMES, N.ESPECIE_VOLUMES, N.MARCA, N.SITUACAO,\n"   \
  "       N.PRORROGACAO_VENCIMENTO, N.DESCONTO_VALOR, N.SEQUENCIAL_ROMANEIO, N.TIPO_FRETE,\n"          \
  "       N.SEQUENCIAL_TIPO_TRANSFERENCIA, N.NUMERO_LIVROS, N.CODIGO_EMPRESA_ORIGEM,\n"                \
  "       N.SEQUENCIAL_DISPLAY, N.DATA_CANCELAMENTO, N.SEQUENCIAL_TRANSPORTADORA,\n"                   \
  "       N.USUARIO_CANCELAMENTO, N.SEQUENCIAL_CATEGORIA_PEDIDO, N.PESO_BRUTO, N.PESO_LIQUIDO,\n"      \
  "       N.PLACA_VEICULO, N.UF_PLACA, N.UF, N.ID_PROPRIEDADE_RURAL, N.NOTA_MANUAL, N.VALOR_IPI,\n"    \
  "       N.SELO_FISCAL, N.ID_ESPECIE_COBRANCA, N.SEQUENCIAL_CONDICAO_PAGAMENTO,\n"                    \
  "       N.BLOQUEIA_INTEGRACAO, N.NUMERO_COMPLEMENTO, N.CODIGO_CLIENTE, N.CODIGO_FORNECEDOR,\n"       \
  "       N.CHAVE_ACESSO_NFE, N.CODIGO_INDICE, N.ID_NOTA_FISCAL_REFERENCIA, N.SEQUENCIAL_PDV,\n"       \
  "       N.NUMERO_CUPOM_FISCAL, N.DATA_EMISSAO_CUPOM_FISCAL, N.ID_NOTA_FISCAL,\n"                     \
  "       N.SELO_FISCAL_NUMERO, N.SELO_FISCAL_DIGITO, N.SELO_FISCAL_SERIE,\n"

// The derived columns both branches compute alike.
#define NF_COLUNAS_COMUNS                                                                              \
  "       DECODE(N.FRETE, NULL, 0, N.ALIQUOTA_FRETE) ALIQUOTA_FRETE,\n"                                \
  "       ROUND(N.FRETE * N.ALIQUOTA_FRETE / 100, 2) VALOR_ICMS_FRETE,\n"                              \
  "       CP.DESCRICAO DESCRICAO_CATEGORIA, CP.OPERACAO,\n"                                            \
  "       NVL(CP.GERA_ESTORNO_DEB_IND_DEVOLUCAO, 0) GERA_ESTORNO_DEB_IND_DEVOLUCAO,\n"                 \
  "       ET.NOME RAZAO_SOCIAL_TRANSPORTADORA,\n"                                                      \
  "       PR.DESCRICAO,\n"                                                                             \
  "       CPG.CODIGO_CONDICAO_PAGAMENTO, CPG.DESCRICAO DESCRICAO_CONDICAO_PAGAMENTO,\n"                \
  "       EC.DESCRICAO DESCRICAO_ESPECIE_COBRANCA,\n"                                                  \
  "       P.NUMERO_PEDIDO, P.DATA_EMISSAO EMISSAO_PEDIDO,\n"                                           \
  "       CASE WHEN EXISTS (SELECT 1\n"                                                                \
  "                           FROM KORVA_MAT.HISTORICO_ALTERACAO_NF_SAIDA H\n"                         \
  "                          WHERE H.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA)\n"               \
  "            THEN 1 ELSE 0 END HISTORICO,\n"                                                         \
  "       E.RAZAO_SOCIAL, E.UF UF_EMPRESA,\n"                                                          \
  "       NVL(E.EXIGE_BENEFICIO_FISCAL_ICMS, 0) EXIGE_BENEFICIO_FISCAL_ICMS,\n"                        \
  "       UF.NOME DESCRICAO_UF,\n"                                                                     \
  "       I.DESCRICAO DESCRICAO_INDICE,\n"                                                             \
  "       NR.NOTA_SAIDA NUMERO_NOTA_REFERENCIADA, NR.ESPECIE ESPECIE_REFERENCIADA,\n"                  \
  "       NR.SERIE SERIE_REFERENCIADA, NR.DATA_EMISSAO DATA_EMISSAO_REFERENCIADA,\n"                   \
  "       PDV.CODIGO_PDV, PDV.NOME NOME_PDV,\n"                                                        \
  "       CASE WHEN N.SITUACAO IS NOT NULL THEN N.SITUACAO\n"                                          \
  "            WHEN EXISTS (SELECT 1\n"                                                                \
  "                           FROM KORVA_MAT.NOTA_SAIDA_DIVERGENCIA D\n"                               \
  "                          WHERE D.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA) THEN 'D'\n"      \
  "            ELSE 'P' END SITUACAO_NOTA,\n"                                                          \
  "       SUBSTR(CASE WHEN NF.ID_NOTA_FISCAL IS NOT NULL AND NF.SITUACAO IS NOT NULL AND NF.EMITENTE = 0\n" \
  "                   THEN KORVA_NFE.DESCRICAO_SITUACAO(NF.SITUACAO, 'NF')\n"                          \
  "                   ELSE KORVA_NFE.DESCRICAO_SITUACAO(N.SITUACAO, 'NS') END, 1, 255) DESC_SITUACAO,\n" \
  "       SUBSTR(CASE WHEN NF.ID_NOTA_FISCAL IS NOT NULL AND NF.SITUACAO IS NOT NULL AND NF.EMITENTE = 0\n" \
  "                   THEN KORVA_NFE.DESCRICAO_FORMA_EMISSAO(NVL(NF.FORMA_EMISSAO, 1)) END, 1, 255)\n"  \
  "         DESC_FORMA_EMISSAO,\n"                                                                     \
  "       CASE WHEN MNF.ID_MODELO_DOCUMENTO_EFD IS NOT NULL THEN MNF.CODIGO ELSE MCP.CODIGO END\n"     \
  "         MODELO_DOCUMENTO,\n"                                                                       \
  "       CASE WHEN MNF.ID_MODELO_DOCUMENTO_EFD IS NOT NULL THEN MNF.VALIDA_CFOP ELSE MCP.VALIDA_CFOP END\n" \
  "         VALIDA_CFOP,\n"                                                                            \
  "       NF.USUARIO_CRIACAO || ' ' || TO_CHAR(NF.DATA_CRIACAO, 'DD/MM/YYYY HH:MI') CRIACAO,\n"

// The optional joins both branches make from the invoice N.
#define NF_JUNCOES_OPCIONAIS                                                                            \
  "  LEFT JOIN KORVA_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"                      \
  "  LEFT JOIN KORVA_FIS.MODELO_DOCUMENTO_EFD MNF ON MNF.ID_MODELO_DOCUMENTO_EFD = NF.ID_MODELO_DOCUMENTO_EFD\n" \
  "  LEFT JOIN KORVA_VEN.CATEGORIA_PEDIDO CP ON CP.ID_CATEGORIA_PEDIDO = N.SEQUENCIAL_CATEGORIA_PEDIDO\n" \
  "  LEFT JOIN KORVA_FIS.MODELO_DOCUMENTO_EFD MCP ON MCP.ID_MODELO_DOCUMENTO_EFD = CP.ID_MODELO_DOCUMENTO_EFD\n" \
  "  LEFT JOIN KORVA_VEN.TRANSPORTADORA T ON T.ID_TRANSPORTADORA = N.SEQUENCIAL_TRANSPORTADORA\n"       \
  "  LEFT JOIN KORVA_VEN.ENTIDADE ET ON ET.ID_ENTIDADE = T.ID_ENTIDADE\n"                              \
  "  LEFT JOIN KORVA_VEN.V_PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = N.ID_PROPRIEDADE_RURAL\n"  \
  "  LEFT JOIN KORVA_VEN.CONDICAO_PAGAMENTO CPG\n"                                                     \
  "         ON CPG.SEQUENCIAL_CONDICAO_PAGAMENTO = N.SEQUENCIAL_CONDICAO_PAGAMENTO\n"                    \
  "  LEFT JOIN KORVA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = N.ID_ESPECIE_COBRANCA\n"       \
  "  LEFT JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO\n"                       \
  "  LEFT JOIN KORVA_MAT.ESTADO UF ON UF.UF = N.UF\n"                                                   \
  "  LEFT JOIN KORVA_MAT.NOTA_SAIDA NR ON NR.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL_REFERENCIA\n"            \
  "  LEFT JOIN KORVA_FIN.PDV PDV ON PDV.SEQUENCIAL_PDV = N.SEQUENCIAL_PDV\n"

// The company and the issue-date period of both branches.
#define NF_PERIODO                                         \
  " WHERE N.CODIGO_EMPRESA = :EMPRESA\n"                   \
  "   AND N.DATA_EMISSAO BETWEEN :DATA_INICIAL AND :DATA_FINAL\n"

// A supplier's value when the invoice names a supplier, else the customer's.
#define NF_CLI_FOR(col_f, col_c, alias) \
  "       CASE WHEN N.CODIGO_FORNECEDOR IS NOT NULL THEN " col_f " ELSE " col_c " END " alias ",\n"

// The two branches are joined by position, so columns must stay in the same order and type in
// both; hence the shared macros and the typed nulls such as TO_DATE(NULL). NOT EXISTS on
// NOTA_DEVOLUCAO in one and the join to it in the other put an invoice in one branch only, so
// UNION ALL repeats nothing between them. The customer join is optional only for returns, which
// may name just a supplier. An invoice without a situation counts as 'D' with a recorded
// divergence, else 'P'. If CLAUSULA_IN has no rows under key 0, the list is empty.
const char* const MainTable =
    "SELECT /*PRG #6751*/ *\n"
    "  FROM (SELECT X.*,\n"
    "               (SELECT COUNT(1)\n"
    "                  FROM KORVA_NFE.NOTA_FISCAL_CCE CCE\n"
    "                 WHERE CCE.ID_NOTA_FISCAL = X.ID_NOTA_FISCAL) CCE\n"
    "          FROM (\n"
    // Branch A: invoices that are not returns.
    "SELECT" NF_COLUNAS_NOTA
    "       DECODE(N.ORIGEM, 'M', 'Avulsa', 'Faturamento') DESC_ORIGEM,\n"
    "       N.ORIGEM,\n"
    "       TO_CHAR(NULL) RAZAO_SOCIAL_FORNECEDOR,\n"
    "       N.CODIGO_CLIENTE CODIGO_CLIENTE_FORNECEDOR,\n"
    "       C.NOME NOME_CLIENTE_FORNECEDOR, C.NOME RAZAO_SOCIAL_CLIENTE,\n"
    "       C.CGC CGC_CLIENTE, C.UF ESTADO_CLIENTE, C.CIDADE CIDADE_CLIENTE, C.BAIRRO BAIRRO_CLIENTE,\n"
    "       C.CEP CEP_CLIENTE, C.INSCRICAO INSCRICAO_CLIENTE,\n"
    "       C.ENDERECO || ' ' || C.NUMERO ENDERECO_CLIENTE,\n"
    "       C.ENDERECO_COBRANCA || ' ' || C.NUMERO_COBRANCA ENDERECO_COBRANCA_CLIENTE,\n"
    "       C.CEP_COBRANCA CEP_COBRANCA_CLIENTE,\n"
    NF_COLUNAS_COMUNS
    "       0 ID_NOTA_DEVOLUCAO,\n"
    "       0 SITUACAO_DEV,\n"
    "       C.ORGAO_PUBLICO, C.SUFRAMA, C.DATA_VALIDADE_SUFRAMA,\n"
    "       TO_DATE(NULL) DATA_ENTRADA,\n"
    "       TO_CHAR(NULL) UF_CLIENTE_FORNECEDOR,\n"
    "       TO_NUMBER(NULL) ENQUADRAMENTO,\n"
    "       TO_NUMBER(NULL) NATUREZA_ESTABELECIMENTO,\n"
    "       TO_NUMBER(NULL) SEQUENCIAL_CATEGORIA_ENTRADA\n"
    "  FROM KORVA_MAT.NOTA_SAIDA N\n"
    "  JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE\n"
    "  JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"
    "  JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = N.CODIGO_INDICE\n"
    NF_JUNCOES_OPCIONAIS
    NF_PERIODO
    "   AND NOT EXISTS (SELECT 1\n"
    "                     FROM KORVA_MAT.NOTA_DEVOLUCAO DV\n"
    "                    WHERE DV.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA)\n"
    " UNION ALL\n"
    // Branch B: return invoices, one row per entry record of the return.
    "SELECT" NF_COLUNAS_NOTA
    "       'Devolução' DESC_ORIGEM,\n"
    "       'D' ORIGEM,\n"
    "       F.NOME RAZAO_SOCIAL_FORNECEDOR,\n"
    "       NVL(N.CODIGO_FORNECEDOR, N.CODIGO_CLIENTE) CODIGO_CLIENTE_FORNECEDOR,\n"
    NF_CLI_FOR("F.NOME", "C.NOME", "NOME_CLIENTE_FORNECEDOR")
    NF_CLI_FOR("F.NOME", "C.NOME", "RAZAO_SOCIAL_CLIENTE")
    NF_CLI_FOR("F.CGC", "C.CGC", "CGC_CLIENTE")
    NF_CLI_FOR("F.UF", "C.UF", "ESTADO_CLIENTE")
    NF_CLI_FOR("F.CIDADE", "C.CIDADE", "CIDADE_CLIENTE")
    NF_CLI_FOR("F.BAIRRO", "C.BAIRRO", "BAIRRO_CLIENTE")
    NF_CLI_FOR("F.CEP", "C.CEP", "CEP_CLIENTE")
    NF_CLI_FOR("F.INSCRICAO", "C.INSCRICAO", "INSCRICAO_CLIENTE")
    NF_CLI_FOR("F.ENDERECO || ' ' || F.NUMERO", "C.ENDERECO || ' ' || C.NUMERO", "ENDERECO_CLIENTE")
    NF_CLI_FOR("NULL", "C.ENDERECO_COBRANCA || ' ' || C.NUMERO_COBRANCA", "ENDERECO_COBRANCA_CLIENTE")
    NF_CLI_FOR("NULL", "C.CEP_COBRANCA", "CEP_COBRANCA_CLIENTE")
    NF_COLUNAS_COMUNS
    "       ND.ID_NOTA_DEVOLUCAO,\n"
    "       (SELECT COUNT(1)\n"
    "          FROM KORVA_MAT.ENTRADA_NOTA_DEVOLUCAO ED, KORVA_MAT.ITEM_NOTA_DEVOLUCAO ID\n"
    "         WHERE ED.ID_NOTA_DEVOLUCAO = ND.ID_NOTA_DEVOLUCAO\n"
    "           AND ID.ID_ENTRADA_NOTA_DEVOLUCAO = ED.ID_ENTRADA_NOTA_DEVOLUCAO) SITUACAO_DEV,\n"
    "       C.ORGAO_PUBLICO, C.SUFRAMA, C.DATA_VALIDADE_SUFRAMA,\n"
    "       NE.DATA_ENTRADA,\n"
    "       CASE WHEN CID.UF IS NOT NULL THEN CID.UF\n"
    "            WHEN F.CGC IS NOT NULL THEN F.UF\n"
    "            ELSE C.UF END UF_CLIENTE_FORNECEDOR,\n"
    "       CASE WHEN CNE.DEVOLUCAO = 1 THEN\n"
    "              CASE WHEN ENC.SIMPLES_NACIONAL = 1 THEN 2\n"
    "                   WHEN C.CONSUMIDOR_FINAL = 1 THEN 1\n"
    "                   ELSE 0 END\n"
    "            ELSE CASE WHEN ENF.SIMPLES_NACIONAL = 1 THEN 2 ELSE 0 END\n"
    "       END ENQUADRAMENTO,\n"
    "       NVL(F.NATUREZA_ESTABELECIMENTO, 0) NATUREZA_ESTABELECIMENTO,\n"
    "       NE.SEQUENCIAL_CATEGORIA_ENTRADA\n"
    "  FROM KORVA_MAT.NOTA_SAIDA N\n"
    "  JOIN KORVA_MAT.NOTA_DEVOLUCAO ND ON ND.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA\n"
    "  JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = ND.CODIGO_FORNECEDOR\n"
    "  JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"
    "  JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = N.CODIGO_INDICE\n"
    "  LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE\n"
    NF_JUNCOES_OPCIONAIS
    "  LEFT JOIN KORVA_MAT.ENTRADA_NOTA_DEVOLUCAO EDV ON EDV.ID_NOTA_DEVOLUCAO = ND.ID_NOTA_DEVOLUCAO\n"
    "  LEFT JOIN KORVA_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = EDV.SEQUENCIAL_NOTA_ENTRADA\n"
    "  LEFT JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA CNE\n"
    "         ON CNE.SEQUENCIAL_CATEGORIA_ENTRADA = NE.SEQUENCIAL_CATEGORIA_ENTRADA\n"
    "  LEFT JOIN KORVA_VEN.ENTIDADE ENC ON ENC.ID_ENTIDADE = C.ID_ENTIDADE\n"
    "  LEFT JOIN KORVA_VEN.ENTIDADE ENF ON ENF.ID_ENTIDADE = F.ID_ENTIDADE\n"
    "  LEFT JOIN KORVA_FIN.CEP CEPR ON CEPR.CEP = PR.CEP\n"
    "  LEFT JOIN KORVA_FIN.CIDADE CID ON CID.CODIGO_CIDADE = CEPR.CODIGO_CIDADE\n"
    NF_PERIODO
    "               ) X\n"
    "         WHERE X.SITUACAO_NOTA IN (SELECT CI.CARACTER\n"
    "                                     FROM KORVA.CLAUSULA_IN CI\n"
    "                                    WHERE CI.CHAVE = 0)\n"
    "         ORDER BY X.DATA_EMISSAO DESC, X.NOTA_SAIDA DESC) NOTAS\n"
    "/* Clausula WHERE */\n"
    "/* Clausula ORDER BY */";

// Parameters carry the names of the list's fields, and OLD_ asks for the key as it was read. Every
// column here is written on each save, changed or not, so a value changed in the database since
// the row was read gets overwritten; that is why MostraPesosRecalculados refreshes the weights
// first. Derived values are stored as shown: with a null FRETE the list gives ALIQUOTA_FRETE as 0,
// and 0 is saved. A null PRORROGACAO_VENCIMENTO or VALOR_IPI becomes 0. SITUACAO and
// ID_NOTA_FISCAL are read by the list but not written, so editing them in the row has no effect.
const char* const ModifyMainTable =
    "UPDATE /*PRG #6751*/ KORVA_MAT.NOTA_SAIDA\n"
    "   SET SEQUENCIAL_LANCAMENTO = :SEQUENCIAL_LANCAMENTO,\n"
    "       NOTA_SAIDA = :NOTA_SAIDA,\n"
    "       SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO,\n"
    "       CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR,\n"
    "       CODIGO_EMPRESA = :CODIGO_EMPRESA,\n"
    "       ESPECIE = :ESPECIE,\n"
    "       SERIE = :SERIE,\n"
    "       DATA_SAIDA = :DATA_SAIDA,\n"
    "       DATA_EMISSAO = :DATA_EMISSAO,\n"
    "       TOTAL_PRODUTOS = :TOTAL_PRODUTOS,\n"
    "       VALOR_TOTAL = :VALOR_TOTAL,\n"
    "       OBSERVACOES = :OBSERVACOES,\n"
    "       DESCONTO = :DESCONTO,\n"
    "       FRETE = :FRETE,\n"
    "       DESPESAS_ACESSORIAS = :DESPESAS_ACESSORIAS,\n"
    "       OBSERVACOES_LIVROS_FISCAIS = :OBSERVACOES_LIVROS_FISCAIS,\n"
    "       OBSERVACOES_CORPO = :OBSERVACOES_CORPO,\n"
    "       OBSERVACOES_ADICIONAIS = :OBSERVACOES_ADICIONAIS,\n"
    "       QUANTIDADE_VOLUMES = :QUANTIDADE_VOLUMES,\n"
    "       ESPECIE_VOLUMES = :ESPECIE_VOLUMES,\n"
    "       MARCA = :MARCA,\n"
    "       PRORROGACAO_VENCIMENTO = NVL(:PRORROGACAO_VENCIMENTO, 0),\n"
    "       DESCONTO_VALOR = :DESCONTO_VALOR,\n"
    "       SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO,\n"
    "       TIPO_FRETE = :TIPO_FRETE,\n"
    "       SEQUENCIAL_TIPO_TRANSFERENCIA = :SEQUENCIAL_TIPO_TRANSFERENCIA,\n"
    "       NUMERO_LIVROS = :NUMERO_LIVROS,\n"
    "       CODIGO_CLIENTE = :CODIGO_CLIENTE,\n"
    "       CODIGO_EMPRESA_ORIGEM = :CODIGO_EMPRESA_ORIGEM,\n"
    "       SEQUENCIAL_DISPLAY = :SEQUENCIAL_DISPLAY,\n"
    "       DATA_CANCELAMENTO = :DATA_CANCELAMENTO,\n"
    "       SEQUENCIAL_TRANSPORTADORA = :SEQUENCIAL_TRANSPORTADORA,\n"
    "       USUARIO_CANCELAMENTO = :USUARIO_CANCELAMENTO,\n"
    "       SEQUENCIAL_CATEGORIA_PEDIDO = :SEQUENCIAL_CATEGORIA_PEDIDO,\n"
    "       PESO_BRUTO = :PESO_BRUTO,\n"
    "       PESO_LIQUIDO = :PESO_LIQUIDO,\n"
    "       ORIGEM = :ORIGEM,\n"
    "       PLACA_VEICULO = :PLACA_VEICULO,\n"
    "       UF_PLACA = :UF_PLACA,\n"
    "       ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL,\n"
    "       NOTA_MANUAL = :NOTA_MANUAL,\n"
    "       VALOR_IPI = NVL(:VALOR_IPI, 0),\n"
    "       ALIQUOTA_FRETE = :ALIQUOTA_FRETE,\n"
    "       ID_ESPECIE_COBRANCA = :ID_ESPECIE_COBRANCA,\n"
    "       SEQUENCIAL_CONDICAO_PAGAMENTO = :SEQUENCIAL_CONDICAO_PAGAMENTO,\n"
    "       UF = :UF,\n"
    "       NUMERO_COMPLEMENTO = :NUMERO_COMPLEMENTO,\n"
    "       CODIGO_INDICE = :CODIGO_INDICE,\n"
    "       CHAVE_ACESSO_NFE = :CHAVE_ACESSO_NFE,\n"
    "       SEQUENCIAL_PDV = :SEQUENCIAL_PDV,\n"
    "       NUMERO_CUPOM_FISCAL = :NUMERO_CUPOM_FISCAL,\n"
    "       DATA_EMISSAO_CUPOM_FISCAL = :DATA_EMISSAO_CUPOM_FISCAL,\n"
    "       ID_NOTA_FISCAL_REFERENCIA = :ID_NOTA_FISCAL_REFERENCIA,\n"
    "       OBSERVACAO_MANUAL_LIVRO = :OBSERVACAO_MANUAL_LIVRO,\n"
    "       SELO_FISCAL_NUMERO = :SELO_FISCAL_NUMERO,\n"
    "       SELO_FISCAL_DIGITO = :SELO_FISCAL_DIGITO,\n"
    "       SELO_FISCAL_SERIE = :SELO_FISCAL_SERIE\n"
    " WHERE SEQUENCIAL_NOTA_SAIDA = :OLD_SEQUENCIAL_NOTA_SAIDA";

// Lists the companies for which PERMISSAO_EMPRESA answers 1. RAZAO_SOCIAL is a label here, with
// the plain name in NOME_EMPRESA. The format '09' pads to two digits and keeps a place for the
// sign, so company 5 reads "( 05) " and then its name. ORDER BY 2 sorts by that label, and the
// padding makes the text order follow the code: 05 comes before 12, where an unpadded 5 would come
// after it. The 2 is a position, so a column inserted ahead of the label would change the sorting.
// A code above 99 does not fit the format and would show as # signs.
const char* const Q_Empresa =
    "SELECT /*PRG #6751*/ E.CODIGO_EMPRESA,\n"
    "       '(' || TO_CHAR(E.CODIGO_EMPRESA, '09') || ') ' || E.RAZAO_SOCIAL RAZAO_SOCIAL,\n"
    "       E.UF,\n"
    "       E.CIDADE || ' - ' || E.UF CIDADE,\n"
    "       E.RAZAO_SOCIAL NOME_EMPRESA\n"
    "  FROM KORVA_FIS.EMPRESA E\n"
    " WHERE KORVA.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1\n"
    " ORDER BY 2";

// A count without grouping gives exactly one row, with 0 for an invoice that has no history, so
// the caller can read qtde without testing for an empty result. The browser's HISTORICO column
// asks the same table but only whether a row exists. The parameter is called sequencial here and
// sequencial_nota_saida in the statement below, so code that binds one cannot be reused unchanged
// for the other.
const char* const ContaHistorico =
    "SELECT /*PRG #6751*/ COUNT(1) qtde\n"
    "  FROM KORVA_MAT.HISTORICO_ALTERACAO_NF_SAIDA\n"
    " WHERE SEQUENCIAL_NOTA_SAIDA = :sequencial";

// Lists an invoice's recorded changes from the oldest to the newest; changes with the same DATA
// are ordered by table and then by field, so those of one save stay readable together. SUBSTR
// limits the name and both values to 255 characters: of a 400-character note the first 255 are
// shown, and two long values that differ only after that point look equal here. The full text
// stays in the table. The aliases restore the column names, which the outer SELECT * and whatever
// reads its fields depend on.
const char* const Q_Historico =
    "SELECT *\n"
    "  FROM (SELECT DATA, USUARIO, NOME_TABELA,\n"
    "               SUBSTR(NOME_CAMPO, 1, 255) NOME_CAMPO,\n"
    "               SUBSTR(VALOR_ANTERIOR, 1, 255) VALOR_ANTERIOR,\n"
    "               SUBSTR(VALOR_NOVO, 1, 255) VALOR_NOVO\n"
    "          FROM KORVA_MAT.HISTORICO_ALTERACAO_NF_SAIDA\n"
    "         WHERE SEQUENCIAL_NOTA_SAIDA = :sequencial_nota_saida\n"
    "         ORDER BY DATA, NOME_TABELA, NOME_CAMPO) HISTORICO";

}  // namespace nf::notas::sql
