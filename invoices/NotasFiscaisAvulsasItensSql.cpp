// The statements of the manual (and service) item editor.
#include "invoices/NotasFiscaisAvulsasItensSql.h"

namespace nf::notas::sql::avulsa {

// The code alone does not decide the match: a row whose OPERACAO is not 'S' is left out, so a code
// registered only for another operation returns nothing, just like an unknown one.
const char* const NaturezaOperacao =
    "SELECT /*PRG #6752*/ OPERACAO, TIPO_NATUREZA, NOME\n"
    "  FROM KORVA_MAT.NATUREZA_OPERACAO\n"
    " WHERE CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO\n"
    "   AND OPERACAO      = 'S' ";

// ponto_venda takes sequencial_pdv first and falls back to sequencial_ponto_venda: null and 7 give
// 7, 3 and 7 give 3, and it is null only when both are. The inner join drops an invoice without a
// matching category, so an existing invoice can still return no row. nota_complemento arrives raw
// and may be null.
const char* const BaseDesoneracao =
    "select n.sequencial_pdv    \n"
    "   ,   n.sequencial_ponto_venda \n"
    "   ,   n.id_cupom  \n"
    "   ,   nvl(n.sequencial_pdv, n.sequencial_ponto_venda) ponto_venda \n"
    "   ,   c.nota_complemento  \n"
    "   from korva_mat.nota_saida n  \n"
    "  inner join korva_ven.categoria_pedido c \n"
    "        on(n.sequencial_categoria_pedido    = c.sequencial_categoria_pedido) \n"
    "   where n.sequencial_nota_saida = :sequencial_nota_saida ";

// NVL turns a null flag into 0, but only on a row that was found; an unknown or null category
// returns no row, not 0.
const char* const NotaComplemento =
    "SELECT /*PRG #6752*/ NVL(C.NOTA_COMPLEMENTO, 0) NOTA_COMPLEMENTO\n"
    "  FROM KORVA_VEN.CATEGORIA_PEDIDO C\n"
    " WHERE C.SEQUENCIAL_CATEGORIA_PEDIDO = :SEQUENCIAL_CATEGORIA_PEDIDO";

// The group row of the product that has the item's material, the
// material's unit and a box of one, for the destination region and the
// invoice's order category.
const char* const GrupoIcmsMaterial =
    "SELECT /*PRG #6752*/ I.REDUCAO, I.REDUCAO_SIMPLES_NACIONAL, I.REDUCAO_CONSUMIDOR_FINAL,\n"
    "       I.POSSUI_EXCEC_SIMPLES_NACIONAL, I.ICMS_DIFERIDO, I.ICMS_DIFERIDO_SIMPLES_NACIONAL,\n"
    "       I.ICMS_DIFERIDO_CONSUMIDOR_FINAL\n"
    "  FROM KORVA_VEN.ITEM_GRUPO_ICMS I, KORVA_VEN.PRODUTO P, KORVA_VEN.PRODUTO PR, KORVA_MAT.MATERIAL MA\n"
    " WHERE PR.CODIGO_PRODUTO = :CODIGO_PRODUTO\n"
    "   AND MA.CODIGO_MATERIAL = PR.CODIGO_MATERIAL\n"
    "   AND P.CODIGO_MATERIAL = MA.CODIGO_MATERIAL\n"
    "   AND P.UNIDADE = MA.UNIDADE\n"
    "   AND P.QUANTIDADE_CAIXA = 1\n"
    "   AND I.SEQUENCIAL_GRUPO_ICMS = P.SEQUENCIAL_GRUPO_ICMS\n"
    "   AND I.DESTINO = :DESTINO\n"
    "   AND I.SEQUENCIAL_CATEGORIA_PEDIDO = :SEQUENCIAL_CATEGORIA_PEDIDO";

// Without a WHERE, every situation is offered. The quoted aliases become the result's column
// names, accents and spaces included, so code reading by name must match them exactly.
const char* const PesquisaSituacaoIcms =
    "SELECT /*PRG #6752*/ Descricao \"Descrição\", Codigo_Situacao_Tributaria \"Situação Tributária\"\n"
    "  FROM KORVA_FIS.Situacao_Tributaria";

// Uses the same two aliases as the ICMS search, but keeps only the rows whose operacao is 'S'.
const char* const PesquisaSituacaoPisCofins =
    "SELECT /*PRG# 4489*/ Descricao \"Descrição\", Codigo_Situacao_pis_cofins \"Situação Tributária\"\n"
    "  FROM korva_fis.situacao_tributaria_pis_cofins\n"
    " WHERE operacao = 'S'";

}  // namespace nf::notas::sql::avulsa
