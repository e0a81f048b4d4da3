// The statements of the billing item editor.
#include "invoices/NotasFiscaisFaturamentoItensSql.h"

#include <cmath>
#include <cstdio>

namespace nf::notas::sql::faturamento {

// Reads the batches of one item. L.* brings every column of the table, among them the
// ID_ITEM_SAIDA_PRODUTO_LOTE key that the update and delete below search by. A null item id
// selects nothing, because a comparison with NULL is never true in SQL.
const char* const Q_Item_Lote =
    "SELECT L.*\n"
    "  FROM KORVA_VEN.ITEM_SAIDA_PRODUTO_LOTE L\n"
    " WHERE L.ID_ITEM_SAIDA_PRODUTO = :id_item_saida_produto";

// Writes three columns only, so another column fetched through L.* is not stored by this insert.
// The key arrives as a parameter and must be on the row before the insert runs.
const char* const InsereLote =
    "INSERT INTO KORVA_VEN.ITEM_SAIDA_PRODUTO_LOTE\n"
    "  (ID_ITEM_SAIDA_PRODUTO_LOTE, ID_ITEM_SAIDA_PRODUTO, PESO)\n"
    "VALUES\n"
    "  (:ID_ITEM_SAIDA_PRODUTO_LOTE, :ID_ITEM_SAIDA_PRODUTO, :PESO)";

// OLD_ asks for the value the field had before the edit, so the row is found by its stored key.
// The key is absent from SET: a changed key on the row is not written.
const char* const ModificaLote =
    "UPDATE KORVA_VEN.ITEM_SAIDA_PRODUTO_LOTE\n"
    "   SET ID_ITEM_SAIDA_PRODUTO = :ID_ITEM_SAIDA_PRODUTO,\n"
    "       PESO = :PESO\n"
    " WHERE ID_ITEM_SAIDA_PRODUTO_LOTE = :OLD_ID_ITEM_SAIDA_PRODUTO_LOTE";

const char* const ExcluiLote =
    "DELETE FROM KORVA_VEN.ITEM_SAIDA_PRODUTO_LOTE\n"
    " WHERE ID_ITEM_SAIDA_PRODUTO_LOTE = :OLD_ID_ITEM_SAIDA_PRODUTO_LOTE";

// The first branch adds a blank choice with a NULL code, which lets the user clear the format. It
// also gives the union its column names, so both branches must keep the same columns in the same
// order.
const char* const Q_Formato =
    "SELECT NULL CODIGO, '' DESCRICAO\n"
    "  FROM DUAL\n"
    "UNION ALL\n"
    "SELECT F.CODIGO, F.DESCRICAO\n"
    "  FROM KORVA_FIS.VW_FORMATO_ICMS_ST_RETIDO F";

// Nothing unless the operation is outgoing; then the empty choice, and
// operation 1 for a tax value above 0 or operations 2 to 4 for none, both
// only for in-state natures.
const char* const qryDief =
    "SELECT NULL CODIGO, 'NULL' DESCRITIVO\n"
    "  FROM DUAL\n"
    " WHERE :p_operacao = 'S'\n"
    "UNION ALL\n"
    "SELECT D.CODIGO, D.CODIGO || ' - ' || D.DESCRICAO DESCRITIVO\n"
    "  FROM KORVA_FIS.V_OP_ST_DIEF_SAIDA D\n"
    " WHERE :p_operacao = 'S'\n"
    "   AND :p_tipo = 'DE'\n"
    "   AND ((:p_valor > 0 AND D.CODIGO = '1')\n"
    "     OR (:p_valor = 0 AND D.CODIGO IN ('2', '3', '4')))";

// The column list shared by both halves of Q_Entidade; it is a macro because adjacent string
// literals join only at compile time. It expects the alias E and ends in a comma, so another
// column must follow. The first WHEN wins: a non-contributor or state 'EX' gives 9 whatever the
// registration says. Otherwise a type 'J' or 'F' entity with registration '123' gives 1, and '
// ISENTO ' or a blank one gives 2, since TRIM of blanks is NULL in Oracle. The match is
// case-sensitive.
#define NF_INDICADOR_ENTIDADE                                                                \
  "       CASE\n"                                                                            \
  "         WHEN NVL(E.NAO_CONTRIBUINTE_ICMS, 0) = 1 OR E.UF = 'EX' THEN 9\n"                \
  "         WHEN E.TIPO_ENTIDADE IN ('J', 'F') THEN\n"                                       \
  "           CASE WHEN TRIM(E.RG_INSCRICAO) = 'ISENTO' OR TRIM(E.RG_INSCRICAO) IS NULL\n"   \
  "                THEN 2 ELSE 1 END\n"                                                      \
  "         ELSE 9\n"                                                                        \
  "       END INDICADOR,\n"                                                                  \
  "       NVL(E.NAO_CONTRIBUINTE_ICMS, 0) NAO_CONTRIBUINTE_ICMS,\n"

// The invoice's party is either a customer or a supplier, and each half answers for one of them.
// The tests above 0 switch off the half whose code is zero or null: customer 120 with supplier 0
// reads only the first half. If both codes were positive, both halves could return a row. A
// supplier always has CONSUMIDOR_FINAL 0.
const char* const Q_Entidade =
    "SELECT\n" NF_INDICADOR_ENTIDADE
    "       NVL(C.CONSUMIDOR_FINAL, 0) CONSUMIDOR_FINAL\n"
    "  FROM KORVA_VEN.ENTIDADE E, KORVA_FIN.CLIENTE C\n"
    " WHERE C.ID_ENTIDADE = E.ID_ENTIDADE\n"
    "   AND C.CODIGO_CLIENTE = :CODIGO_CLIENTE\n"
    "   AND :CODIGO_CLIENTE > 0\n"
    "UNION ALL\n"
    "SELECT\n" NF_INDICADOR_ENTIDADE
    "       0 CONSUMIDOR_FINAL\n"
    "  FROM KORVA_VEN.ENTIDADE E, KORVA_MAT.FORNECEDOR F\n"
    " WHERE F.ID_ENTIDADE = E.ID_ENTIDADE\n"
    "   AND F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR\n"
    "   AND :CODIGO_FORNECEDOR > 0";

#undef NF_INDICADOR_ENTIDADE

// A nature that exists but is not outgoing returns no row, exactly like an unknown code, so the
// caller cannot tell the two apart from this result.
const char* const NaturezaOperacao =
    "SELECT /*PRG #6754*/ TIPO_NATUREZA, NOME, OPERACAO\n"
    "  FROM KORVA_MAT.NATUREZA_OPERACAO\n"
    " WHERE CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO\n"
    "   AND OPERACAO = 'S'";

// Null flags read as 0, but a customer without an entity row returns nothing rather than zeros.
// GrupoIcmsProduto returns its plain, SIMPLES_NACIONAL and CONSUMIDOR_FINAL variants side by side,
// leaving the choice between them to the caller.
const char* const ClienteSimplesConsumidor =
    "SELECT /*PRG# 4489*/ NVL(ENT.SIMPLES_NACIONAL, 0) SIMPLES_NACIONAL,\n"
    "       NVL(C.CONSUMIDOR_FINAL, 0) CONSUMIDOR_FINAL\n"
    "  FROM KORVA_FIN.CLIENTE C, KORVA_VEN.ENTIDADE ENT\n"
    " WHERE ENT.ID_ENTIDADE = C.ID_ENTIDADE\n"
    "   AND C.CODIGO_CLIENTE = :CODIGO_CLIENTE";

// The group row of the product for the invoice's order category and the
// region of its customer's state; the poverty-fund rate is the group's own
// (kind "G") or the one of the invoice's state for the product's fiscal
// classification.
const char* const GrupoIcmsProduto =
    "SELECT /*PRG# 4489*/ IG.ALIQUOTA, IG.ALIQUOTA_SIMPLES_NACIONAL, IG.ALIQUOTA_CONSUMIDOR_FINAL,\n"
    "       IG.REDUCAO, IG.REDUCAO_SIMPLES_NACIONAL, IG.REDUCAO_CONSUMIDOR_FINAL,\n"
    "       IG.POSSUI_EXCEC_SIMPLES_NACIONAL, IG.ICMS_DIFERIDO, IG.ICMS_DIFERIDO_SIMPLES_NACIONAL,\n"
    "       IG.ICMS_DIFERIDO_CONSUMIDOR_FINAL, IG.CODIGO_NATUREZA_OPERACAO,\n"
    "       IG.ALIQUOTA_INTERNA_DEST_DIFAL, IG.ALIQ_INT_REDUCAO_DEST_DIFAL, IG.TIPO_FUNDO_POBREZA_DIFAL,\n"
    "       CASE\n"
    "         WHEN IG.TIPO_FUNDO_POBREZA_DIFAL = 'G' THEN IG.ALIQUOTA_FUNDO_POBREZA_DIFAL\n"
    "         ELSE (SELECT FP.PERCENTUAL_FUNDO_POBREZA\n"
    "                 FROM KORVA_VEN.ALIQUOTA_FUNDO_POBREZA FP\n"
    "                WHERE FP.UF = :ESTADO_CLIENTE\n"
    "                  AND FP.ID_CLASSIFICACAO_FISCAL = P.ID_CLASSIFICACAO_FISCAL)\n"
    "       END ALIQUOTA_FUNDO_POBREZA_DIFAL\n"
    "  FROM KORVA_VEN.ITEM_GRUPO_ICMS IG, KORVA_VEN.PRODUTO P, KORVA_MAT.NOTA_SAIDA N,\n"
    "       KORVA_FIN.CLIENTE C, KORVA_MAT.ESTADO UF\n"
    " WHERE P.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO\n"
    "   AND IG.SEQUENCIAL_GRUPO_ICMS = P.SEQUENCIAL_GRUPO_ICMS\n"
    "   AND N.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA\n"
    "   AND IG.SEQUENCIAL_CATEGORIA_PEDIDO = N.SEQUENCIAL_CATEGORIA_PEDIDO\n"
    "   AND C.CODIGO_CLIENTE = N.CODIGO_CLIENTE\n"
    "   AND UF.UF = C.UF\n"
    "   AND IG.DESTINO = UF.CODIGO_REGIAO_UF";

// An aggregate without GROUP BY returns exactly one row, even for an item without batches:
// QUANTIDADE is then 0 and PESO is NULL, not 0. Batches of 10.5, null and 4 give 3 and 14.5, as
// COUNT(1) counts the null weight and SUM skips it.
const char* const TotalPesagens =
    "SELECT COUNT(1) QUANTIDADE, SUM(L.PESO) PESO\n"
    "  FROM KORVA_VEN.ITEM_SAIDA_PRODUTO_LOTE L\n"
    " WHERE L.ID_ITEM_SAIDA_PRODUTO = :ID_ITEM_SAIDA_PRODUTO";

// An unknown code gives no row, and null attributes come back as null, since no NVL is applied. Of
// the three situation lookups, only this one carries deferral, reduction and substitution.
const char* const SituacaoIcms =
    "SELECT S.CODIGO_TIPO_TRIBUTACAO, S.DIFERIMENTO, S.CODIGO_TIPO_REDUCAO, S.SUBSTITUICAO_TRIBUTARIA,\n"
    "       S.DESCRICAO\n"
    "  FROM KORVA_FIS.SITUACAO_TRIBUTARIA S\n"
    " WHERE S.CODIGO_SITUACAO_TRIBUTARIA = :CODIGO_SITUACAO_TRIBUTARIA";

const char* const SituacaoIpi =
    "SELECT S.CODIGO_TIPO_TRIBUTACAO, S.DESCRICAO\n"
    "  FROM KORVA_FIS.SITUACAO_TRIBUTARIA_IPI S\n"
    " WHERE S.CODIGO_SITUACAO_IPI = :CODIGO_SITUACAO_IPI";

// PIS and COFINS share one table, and the statement takes one code at a time, so two different
// situations need two runs.
const char* const SituacaoPisCofins =
    "SELECT S.CODIGO_TIPO_TRIBUTACAO, S.DESCRICAO\n"
    "  FROM KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS S\n"
    " WHERE S.CODIGO_SITUACAO_PIS_COFINS = :CODIGO_SITUACAO_PIS_COFINS";

// The quoted aliases become the result's column names, accents and case included; code that reads
// the chosen row by name must spell them the same way.
const char* const PesquisaSituacaoIcms =
    "SELECT /*PRG# 4489*/ CODIGO_SITUACAO_TRIBUTARIA \"Situação Tributária\", DESCRICAO \"Descrição\"\n"
    "  FROM KORVA_FIS.SITUACAO_TRIBUTARIA";

// The ORDER BY repeats the quoted alias and must match it exactly, or Oracle rejects the
// statement.
const char* const PesquisaSituacaoIpi =
    "SELECT /*PRG #7424*/ S.CODIGO_SITUACAO_IPI \"Situação Tributária\", S.DESCRICAO \"Descrição\"\n"
    "  FROM KORVA_FIS.SITUACAO_TRIBUTARIA_IPI S\n"
    " ORDER BY \"Situação Tributária\"";

// The description comes first here, while the ICMS and IPI searches put the code first, so the
// code should be read by column name and not by position.
const char* const PesquisaSituacaoPisCofins =
    "SELECT /*PRG# 4489*/ DESCRICAO \"Descrição\", CODIGO_SITUACAO_PIS_COFINS \"Situação Tributária\"\n"
    "  FROM KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS";

// The relief benefit ("ID") of the product's ICMS group for the invoice's
// order category and destination region; without a SEFAZ resolution there
// is no adjustment code.
const char* const BeneficioFiscalGrupo =
    "SELECT /*PRG# 4489*/ NVL(B.POSSUI_RESOLUCAO_SEFAZ_33, 0) POSSUI_RESOLUCAO_SEFAZ_33,\n"
    "       B.ALIQUOTA_BENEFICIO_FISCAL, B.REDUCAO_BENEFICIO_FISCAL,\n"
    "       CASE WHEN NVL(B.POSSUI_RESOLUCAO_SEFAZ_33, 0) = 0 THEN NULL ELSE B.CODIGO_AJUSTE END CODIGO_AJUSTE\n"
    "  FROM KORVA_VEN.ITEM_GRUPO_ICMS IG, KORVA_VEN.GRUPO_ICMS_BENEFICIO_FISCAL B, KORVA_VEN.PRODUTO P\n"
    " WHERE B.SEQUENCIAL_ITEM_GRUPO_ICMS = IG.SEQUENCIAL_ITEM_GRUPO_ICMS\n"
    "   AND P.SEQUENCIAL_GRUPO_ICMS = IG.SEQUENCIAL_GRUPO_ICMS\n"
    "   AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO\n"
    "   AND IG.DESTINO = :DESTINO\n"
    "   AND IG.SEQUENCIAL_CATEGORIA_PEDIDO = :SEQUENCIAL_CATEGORIA_PEDIDO\n"
    "   AND B.BENEFICIO_FISCAL = 'ID'";

// Looks up the exact pair of company and situation; no row means that no benefit is registered for
// that pair.
const char* const EmpresaBeneficio =
    "SELECT /*PRG# 4489*/ CODIGO_BENEFICIO\n"
    "  FROM KORVA_FIS.EMPRESA_BENEFICIO_ICMS\n"
    " WHERE CODIGO_EMPRESA = :codigo_empresa\n"
    "   AND CODIGO_SITUACAO_TRIBUTARIA = :codigo_situacao_tributaria";

// Turns a state into the region code that ITEM_GRUPO_ICMS.DESTINO holds, the kind of value the
// :DESTINO parameters of the other group statements need. GrupoIcmsProduto makes the same step
// with its own join. The comparison is case-sensitive: 'sp' does not find 'SP'.
const char* const RegiaoEstado =
    "Select /*PRG# 4489*/ codigo_regiao_uf from korva_mat.estado \n"
    " where uf = :uf";

// NVL covers only a null form on an existing group row. Without a row for the product, region and
// category the result is empty, and the 'N' must come from the caller.
const char* const FormaDifalGrupo =
    "SELECT /*PRG# 4489*/ NVL(IG.FORMA_DIFAL_CONSUMIDOR_FINAL, 'N') FORMA_DIFAL_CONSUMIDOR_FINAL\n"
    "  FROM KORVA_VEN.ITEM_GRUPO_ICMS IG, KORVA_VEN.PRODUTO P\n"
    " WHERE P.SEQUENCIAL_GRUPO_ICMS = IG.SEQUENCIAL_GRUPO_ICMS\n"
    "   AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO\n"
    "   AND IG.DESTINO = :DESTINO\n"
    "   AND IG.SEQUENCIAL_CATEGORIA_PEDIDO = :SEQUENCIAL_CATEGORIA_PEDIDO";

// The ad rem rates of the group row for the item's situation and
// destination region, through the products that share the item's material.
const char* const AliquotasMonofasicasGrupo =
    "SELECT /*PRG# 4489*/ NVL(I.ADREMICMSRETEN, 0) ADREMICMSRETEN, NVL(I.ADREMICMSRET, 0) ADREMICMSRET,\n"
    "       NVL(I.REDUCAO, 0) REDUCAO, I.ALIQUOTA, NVL(I.MOTREDADREM, 9) MOTREDADREM,\n"
    "       NVL(I.ICMS_DIFERIDO, 0) ICMS_DIFERIDO, NVL(I.ALIQUOTA_DESTINO, 0) ALIQUOTA_DESTINO,\n"
    "       NVL(P.INDICE_MISTURA, 0) INDICE_MISTURA\n"
    "  FROM KORVA_VEN.ITEM_GRUPO_ICMS I, KORVA_VEN.PRODUTO P, KORVA_VEN.PRODUTO PR, KORVA_MAT.MATERIAL MA\n"
    " WHERE P.SEQUENCIAL_GRUPO_ICMS = I.SEQUENCIAL_GRUPO_ICMS\n"
    "   AND PR.CODIGO_PRODUTO = :CODIGO_PRODUTO\n"
    "   AND MA.CODIGO_MATERIAL = P.CODIGO_MATERIAL\n"
    "   AND MA.CODIGO_MATERIAL = PR.CODIGO_MATERIAL\n"
    "   AND I.DESTINO = :DESTINO\n"
    "   AND I.CODIGO_SITUACAO_TRIBUTARIA = :CODIGO_SITUACAO_TRIBUTARIA";

// The item's situation reaches the search through the key list.
const char* const PesquisaNaturezaReceita =
    "SELECT /*PRG# 4489*/ N.CODIGO_NATUREZA_RECEITA \"Código\", N.DESCRICAO \"Descrição\"\n"
    "  FROM KORVA_FIS.NATUREZA_RECEITA_PIS_COFINS N\n"
    " WHERE N.CODIGO_SITUACAO_PIS_COFINS IN (SELECT CI.CARACTER\n"
    "                                          FROM KORVA.CLAUSULA_IN CI\n"
    "                                         WHERE CI.CHAVE = 0)";

// Resolves a revenue nature code to its internal id, which PesquisaNaturezaReceita does not
// return. The situation is part of the search, so a code registered only under another situation
// is not found.
const char* const NaturezaReceita =
    "SELECT /*PRG# 4489*/ N.ID_NATUREZA_RECEITA_PIS_COFINS, N.DESCRICAO\n"
    "  FROM KORVA_FIS.NATUREZA_RECEITA_PIS_COFINS N\n"
    " WHERE N.CODIGO_SITUACAO_PIS_COFINS = :CODIGO_SITUACAO_PIS_COFINS\n"
    "   AND N.CODIGO_NATUREZA_RECEITA = :CODIGO_NATUREZA_RECEITA";

// Builds the product search. A null pointer means no order and lists every product; any other
// pointer limits the list to that order's products, even when the number is 0. The IN subquery
// shows a product once although several order lines may carry it.
std::string PesquisaProduto(const double* sequencialPedido) {
  std::string s = "SELECT /*PRG #6754*/ descricao \"Descrição\", Codigo_Produto \"Código\"  FROM KORVA_VEN.Produto";
  if (!sequencialPedido) return s;
  // The order's number is read from the invoice row: a whole number, never
  // typed text.
  char numero[32];
  // Truncation comes first because "%.0f" rounds: 1234.9 becomes "1234" and not "1235". The format
  // writes no decimal separator and no exponent, so the locale cannot alter the SQL. The buffer
  // takes 31 characters, and snprintf cuts what exceeds them.
  std::snprintf(numero, sizeof numero, "%.0f", std::trunc(*sequencialPedido));
  // The leading line break separates WHERE from the table name. For order 1234 the text ends in
  // "IP.SEQUENCIAL_PEDIDO = 1234)", leaving no parameter to bind.
  return s +
         "\n WHERE Sequencial_Produto IN (SELECT IP.SEQUENCIAL_PRODUTO\n"
         "                                FROM KORVA_VEN.ITEM_PEDIDO IP\n"
         "                               WHERE IP.SEQUENCIAL_PEDIDO = " +
         numero + ")";
}

}  // namespace nf::notas::sql::faturamento
