// The header editor's statements.
#include "invoices/NotasFiscaisDetalheSql.h"

namespace nf::notas::sql {

// Takes the whole row, so code reading one of its fields depends on the table's column names and
// not on a list kept here.
const char* const Q_Parametros =
    "SELECT /*PRG #1754*/ *\n"
    "  FROM KORVA_VEN.PARAMETROS\n"
    " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";

// T.* brings the key that the update and delete texts match on. Both lookups are inner joins, so a
// tax line whose nature or tax type has no match disappears from the grid. A tax treatment outside
// 1 to 5 gives a null TIPO_TRIBUTACAO.
const char* const Q_Tributacao_Saida =
    "SELECT /*PRG #6753*/ T.*, N.NOME, TI.DESCRICAO DESCRICAO_TIPO_IMPOSTO,\n"
    "       DECODE(T.CODIGO_TIPO_TRIBUTACAO, 1, 'Tributado', 2, 'Isentas', 3, 'Outras', 4, 'Diferença',\n"
    "              5, 'Substituição') TIPO_TRIBUTACAO\n"
    "  FROM KORVA_FIS.tributacao_saida T, KORVA_MAT.natureza_operacao N, KORVA_FIS.tipo_imposto TI\n"
    " WHERE T.SEQUENCIAL_NOTA_SAIDA = :sequencial_nota_saida\n"
    "   AND N.CODIGO_NATUREZA_OPERACAO = T.CODIGO_NATUREZA_OPERACAO\n"
    "   AND TI.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO\n"
    " ORDER BY T.CODIGO_TIPO_IMPOSTO, T.CODIGO_TIPO_TRIBUTACAO";

// Spliced into InsertTributacao by literal concatenation. The order here must stay that of its
// VALUES list, and a new column has to be added here, in those values and in ModifyTributacao.
#define NF_COLUNAS_TRIBUTACAO \
  "CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA,\n" \
  "       IMPOSTO_DEBITADO, OBSERVACOES, ALIQUOTA_ICMS_CORRESP"

// The OLD_ parameter carries the key as it was read, so the row is found whatever the edit did to
// the fields. SEQUENCIAL_NOTA_SAIDA is not set, so an edit cannot move a line to another invoice.
const char* const ModifyTributacao =
    "UPDATE KORVA_FIS.tributacao_saida\n"
    "   SET CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO,\n"
    "       CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO,\n"
    "       CODIGO_TIPO_TRIBUTACAO = :CODIGO_TIPO_TRIBUTACAO,\n"
    "       BASE_CALCULO = :BASE_CALCULO,\n"
    "       ALIQUOTA = :ALIQUOTA,\n"
    "       IMPOSTO_DEBITADO = :IMPOSTO_DEBITADO,\n"
    "       OBSERVACOES = :OBSERVACOES,\n"
    "       ALIQUOTA_ICMS_CORRESP = :ALIQUOTA_ICMS_CORRESP\n"
    " WHERE SEQUENCIAL_TRIBUTACAO_SAIDA = :OLD_SEQUENCIAL_TRIBUTACAO_SAIDA";

// Both keys come from the row's fields and no sequence is drawn here, so they have to be filled
// before the insert is applied.
const char* const InsertTributacao =
    "INSERT INTO KORVA_FIS.tributacao_saida\n"
    "  (SEQUENCIAL_TRIBUTACAO_SAIDA, SEQUENCIAL_NOTA_SAIDA, " NF_COLUNAS_TRIBUTACAO ")\n"
    "VALUES\n"
    "  (:SEQUENCIAL_TRIBUTACAO_SAIDA, :SEQUENCIAL_NOTA_SAIDA, :CODIGO_NATUREZA_OPERACAO, :CODIGO_TIPO_IMPOSTO,\n"
    "   :CODIGO_TIPO_TRIBUTACAO, :BASE_CALCULO, :ALIQUOTA, :IMPOSTO_DEBITADO, :OBSERVACOES,\n"
    "   :ALIQUOTA_ICMS_CORRESP)";

const char* const DeleteTributacao =
    "DELETE FROM KORVA_FIS.tributacao_saida\n"
    " WHERE SEQUENCIAL_TRIBUTACAO_SAIDA = :OLD_SEQUENCIAL_TRIBUTACAO_SAIDA";

// Lists the 'ES' discounts too, which Q_Totais_S_Atualizar leaves out, so the lines shown can add
// up to more than its TOTAL_DESCONTOS.
const char* const Q_Desconto_Nota =
    "SELECT /*PRG #6753*/ D.*,\n"
    "       DECODE(D.TIPO, 'PR', 'Promocional', 'ES', 'Especial', 'CO', 'Concedido', 'TR', 'Troca',\n"
    "              'SF', 'Suframa', 'IC', ' ICMS Dispensado') DESCRICAO_TIPO\n"
    "  FROM KORVA_MAT.NOTA_SAIDA_DESCONTO D\n"
    " WHERE D.SEQUENCIAL_NOTA_SAIDA = :sequencial_nota_saida\n"
    " ORDER BY D.ID_NOTA_SAIDA_DESCONTO";

// VALOR and PERCENTUAL are written as they stand in the row; nothing here derives one from the
// other, so they must already agree.
const char* const ModifyDesconto =
    "UPDATE KORVA_MAT.Nota_Saida_Desconto\n"
    "   SET TIPO = :TIPO,\n"
    "       VALOR = :VALOR,\n"
    "       PERCENTUAL = :PERCENTUAL\n"
    " WHERE ID_NOTA_SAIDA_DESCONTO = :OLD_ID_NOTA_SAIDA_DESCONTO";

// The discounts are summed in a subquery so that an invoice with none still returns its row, with
// NVL turning the null sum into 0. With lines PR 10.00, ES 5.00 and TR 2.50, TOTAL_DESCONTOS is
// 12.50. The other two totals are those stored on the invoice, not sums of its items.
const char* const Q_Totais_S_Atualizar =
    "SELECT /*PRG #6753*/ N.TOTAL_PRODUTOS, N.VALOR_TOTAL TOTAL_NOTA,\n"
    "       NVL((SELECT SUM(D.VALOR)\n"
    "              FROM KORVA_MAT.NOTA_SAIDA_DESCONTO D\n"
    "             WHERE D.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA\n"
    "               AND D.TIPO <> 'ES'), 0) TOTAL_DESCONTOS\n"
    "  FROM KORVA_MAT.NOTA_SAIDA N\n"
    " WHERE N.SEQUENCIAL_NOTA_SAIDA = :sequencial_nota_saida";

// Only the first character of the version counts: '4.00' gives 4 and offers every mode, while
// '3.10' gives 3 and offers just the six listed codes. A null version also leaves just those six.
// CODIGO turns 0 into 'C' and 1 into 'F' and keeps other codes as text.
const char* const Q_ModalidadeFrete =
    "SELECT M.CODIGO_MODALIDADE_FRETE,\n"
    "       SUBSTR(M.CODIGO_MODALIDADE_FRETE || ' - ' || M.DESCRICAO, 1, 120) DESCRICAO,\n"
    "       DECODE(M.CODIGO_MODALIDADE_FRETE, 0, 'C', 1, 'F', TO_CHAR(M.CODIGO_MODALIDADE_FRETE)) CODIGO\n"
    "  FROM KORVA_FIS.MODALIDADE_FRETE_NFE M\n"
    " WHERE (M.CODIGO_MODALIDADE_FRETE IN (0, 1, 2, 3, 4, 9)\n"
    "        OR TO_NUMBER(SUBSTR(:VERSAO_XML_NFE, 1, 1)) > 3)\n"
    " ORDER BY M.CODIGO_MODALIDADE_FRETE";

// The outer join keeps a document that has no model, with a null CODIGO. Any TIPO_DOCUMENTO other
// than 0, null included, reads 'Saída'.
const char* const Q_NotaSaidaDocumentos =
    "SELECT M.CODIGO,\n"
    "       DECODE(NF.TIPO_DOCUMENTO, 0, 'Entrada', 'Saída') TIPO_DOCUMENTO,\n"
    "       NF.ESPECIE, NF.SERIE, NF.NUMERO_DOCUMENTO, NF.NATUREZA_OPERACAO CATEGORIA, NF.DATA_EMISSAO,\n"
    "       NF.VALOR_TOTAL, D.ID_NOTA_SAIDA_DOCUMENTOS\n"
    "  FROM KORVA_MAT.NOTA_SAIDA_DOCUMENTOS D, KORVA_NFE.NOTA_FISCAL NF, KORVA_FIS.MODELO_DOCUMENTO_EFD M\n"
    " WHERE D.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA\n"
    "   AND NF.ID_NOTA_FISCAL = D.ID_NOTA_FISCAL_REFERENCIADA\n"
    "   AND M.ID_MODELO_DOCUMENTO_EFD (+) = NF.ID_MODELO_DOCUMENTO_EFD\n"
    " ORDER BY D.ID_NOTA_SAIDA_DOCUMENTOS";

// One row per material code; the editor joins them.
const char* const QValidarUNMedida =
    "SELECT DISTINCT M.CODIGO_MATERIAL\n"
    "  FROM KORVA_MAT.ENTRADA_NOTA_DEVOLUCAO E, KORVA_MAT.ITEM_NOTA_DEVOLUCAO I, KORVA_MAT.MATERIAL M,\n"
    "       KORVA_VEN.PRODUTO P\n"
    " WHERE E.ID_NOTA_DEVOLUCAO = :ID_NOTA_DEVOLUCAO\n"
    "   AND I.ID_ENTRADA_NOTA_DEVOLUCAO = E.ID_ENTRADA_NOTA_DEVOLUCAO\n"
    "   AND M.CODIGO_MATERIAL = I.CODIGO_MATERIAL\n"
    "   AND P.CODIGO_MATERIAL (+) = M.CODIGO_MATERIAL\n"
    "   AND NVL(P.QUANTIDADE_CAIXA, 1) = 1\n"
    "   AND NVL(P.UNIDADE, M.UNIDADE) <> M.UNIDADE\n"
    " ORDER BY M.CODIGO_MATERIAL";

// Returns the same key it filters on, so all the result tells is whether a row exists.
const char* const ArquivoTextoNFe =
    "SELECT /*PRG #6753*/ SEQUENCIAL_NOTA_SAIDA \n"
    "  FROM KORVA_MAT.ARQUIVO_TEXTO_NFE \n"
    " WHERE SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA";

// A client holding the same type through several relationships gives several rows, so test for an
// empty result and not for a count of one.
const char* const RelacionamentoEntidade =
    "SELECT /*PRG #6753*/ 1\n"
    "  FROM KORVA_VEN.RELACIONAMENTO_ENTIDADE R, KORVA_VEN.TIPO_ENTIDADE T, KORVA_FIN.CLIENTE C\n"
    " WHERE R.ID_TIPO_ENTIDADE = T.ID_TIPO_ENTIDADE\n"
    "   AND R.ID_ENTIDADE = C.ID_ENTIDADE\n"
    "   AND C.CODIGO_CLIENTE = :CODIGO_CLIENTE\n"
    "   AND T.CODIGO_TIPO_ENTIDADE = :TIPO";

// The flag comes back as stored, so a null flag and a company without a parameter row are two
// cases for the reader to handle.
const char* const UtilizaNFe =
    "SELECT /*PRG #6753*/ UTILIZA_NFE\n"
    "  FROM KORVA_VEN.PARAMETROS\n"
    " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";

// NVL makes an unset flag read as 0, but an unknown category still returns no row at all, not a
// row of zeros.
const char* const Categoria =
    "SELECT /*PRG# 4488*/ NVL(NOTA_COMPLEMENTO, 0) NOTA_COMPLEMENTO,\n"
    "       NVL(INFORMAR_REF_NFE, 0) INFORMAR_REF_NFE,\n"
    "       NVL(NOTA_TRANSFERENCIA_ICMS, 0) NOTA_TRANSFERENCIA_ICMS,\n"
    "       NVL(CUPOM_FISCAL_REFERENCIADO, 0) CUPOM_FISCAL_REFERENCIADO,\n"
    "       NVL(GERA_ESTORNO_DEB_IND_DEVOLUCAO, 0) GERA_ESTORNO_DEB_IND_DEVOLUCAO\n"
    "  FROM KORVA_VEN.CATEGORIA_PEDIDO\n"
    " WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :SEQUENCIAL_CATEGORIA_PEDIDO";

// Oracle keeps quoted aliases as written, so the result columns are called "Descrição" and
// "Código" and not by their table names.
const char* const PesquisaCategoria =
    "SELECT /*PRG #6753*/ descricao \"Descrição\", sequencial_categoria_pedido \"Código\"\n"
    "  FROM KORVA_VEN.categoria_pedido";

const char* const PesquisaTransportadora =
    "SELECT /*PRG #6753*/ razao_social \"Razão Social\", sequencial_transportadora \"Código\"\n"
    "  FROM KORVA_VEN.Transportadora";

const char* const PesquisaIndice =
    "SELECT /*PRG #6753*/ descricao \"Descrição\", codigo_indice \"Código\"\n"
    "  FROM KORVA_FIN.Indice";

// Incomplete until the company code is appended after the equals sign; with an empty code the
// statement does not parse.
const char* const PesquisaPdv =
    "SELECT CODIGO_PDV \"Código\", NOME_PDV \"Nome\", MODELO \"Modelo\", NUMERO_SERIE \"Numero de Série\"\n"
    "  FROM KORVA_FIN.PDV\n"
    " WHERE CODIGO_EMPRESA = ";

// The companies the user may work with, as the browser offers them.
const char* const PesquisaEmpresa =
    "SELECT /*PRG #6753*/ razao_social \"Razão Social\", codigo_empresa \"Código\"\n"
    "  FROM KORVA_FIS.Empresa\n"
    " WHERE KORVA.PERMISSAO_EMPRESA(codigo_empresa) = 1";

// Here the code column is the text UF, where the company search returns codigo_empresa.
const char* const PesquisaEstado =
    "SELECT /*PRG #6753*/ nome \"Nome\", uf \"UF\"\n"
    "  FROM KORVA_MAT.Estado";

const char* const PesquisaCliente =
    "SELECT /*PRG #6753*/ nome \"Nome\", codigo_cliente \"Código\"\n"
    "  FROM KORVA_FIN.Cliente";

// Has the same two result columns as PesquisaCliente, but the codes come from another table: the
// same number in each names unrelated partners.
const char* const PesquisaFornecedor =
    "SELECT /*PRG #6753*/ nome \"Nome\", codigo_fornecedor \"Código\"\n"
    "  FROM KORVA_MAT.Fornecedor";

// The rural properties of the invoice's partner: those whose owner is the
// partner's entity.
const char* const PesquisaPropriedadeCliente =
    "SELECT /*PRG #6753*/ p.descricao \"Descrição\", p.id_propriedade_rural \"Código\"\n"
    "  FROM KORVA_VEN.V_PROPRIEDADE_RURAL p, KORVA_FIN.Cliente c\n"
    " WHERE p.id_entidade = c.id_entidade\n"
    "   AND c.codigo_cliente = ";

// The supplier's code must be appended, as with the client's text. A supplier with a null
// id_entidade matches no property.
const char* const PesquisaPropriedadeFornecedor =
    "SELECT /*PRG #6753*/ p.descricao \"Descrição\", p.id_propriedade_rural \"Código\"\n"
    "  FROM KORVA_VEN.V_PROPRIEDADE_RURAL p, KORVA_MAT.Fornecedor f\n"
    " WHERE p.id_entidade = f.id_entidade\n"
    "   AND f.codigo_fornecedor = ";

// Turns a typed CODIGO_PDV into the key SEQUENCIAL_PDV; the company is part of the condition, so
// both parameters must be set.
const char* const Pdv =
    "SELECT SEQUENCIAL_PDV, NOME_PDV\n"
    "  FROM KORVA_FIN.PDV\n"
    " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "   AND CODIGO_PDV = :CODIGO_PDV";

// The CGC list must be in KORVA.CLAUSULA_IN under CHAVE 0 before this runs; with no rows there,
// nothing is found. The CGC_MATRIZ branch also finds clients whose parent CGC is listed. NOT IN
// drops invoices with a null SITUACAO as well. The company comes from the database package, not
// from a parameter.
const char* const PesquisaNotaReferencia =
    "SELECT /*PRG#4331*/ N.Especie \"Espécie\", N.Serie \"Série\", N.Nota_Saida \"Nota Saída\",\n"
    "       N.Data_Saida \"Data Saída\", N.Data_Emissao \"Data Emissão\", N.Valor_Total \"Valor Total\",\n"
    "       N.Codigo_Empresa \"Codigo Empresa\", N.Id_Nota_Fiscal \"Id Nota\"\n"
    "  FROM KORVA_MAT.Nota_Saida N, KORVA_FIN.CLIENTE C\n"
    " WHERE N.CODIGO_EMPRESA = KORVA.PKG_KORVA.GET_EMPRESA\n"
    "   AND N.SITUACAO NOT IN ('C', 'R')\n"
    "   AND N.ID_NOTA_FISCAL IS NOT NULL\n"
    "   AND C.CODIGO_CLIENTE = N.CODIGO_CLIENTE\n"
    "   AND (C.CGC IN (SELECT CI.CARACTER FROM KORVA.CLAUSULA_IN CI WHERE CI.CHAVE = 0)\n"
    "        OR C.CGC_MATRIZ IN (SELECT CI.CARACTER FROM KORVA.CLAUSULA_IN CI WHERE CI.CHAVE = 0))";

// Returns the same columns as NotaReferenciaPorNumero, so one routine can read either result.
const char* const NotaReferenciaPorId =
    "SELECT /*PRG #6753*/ ESPECIE, SERIE, NOTA_SAIDA, ID_NOTA_FISCAL, DATA_EMISSAO\n"
    "  FROM KORVA_MAT.NOTA_SAIDA\n"
    " WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL";

// SERIE is compared as a number, so a stored '001' matches 1; a series that is not numeric makes
// TO_NUMBER raise an error. Unlike the search, this does not filter on state or on ID_NOTA_FISCAL,
// which can therefore come back null.
const char* const NotaReferenciaPorNumero =
    "SELECT /*PRG #6753*/ ESPECIE, SERIE, NOTA_SAIDA, ID_NOTA_FISCAL, DATA_EMISSAO\n"
    "  FROM KORVA_MAT.NOTA_SAIDA\n"
    " WHERE NOTA_SAIDA = :NOTA_SAIDA\n"
    "   AND ESPECIE = :ESPECIE\n"
    "   AND TO_NUMBER(SERIE) = :SERIE\n"
    "   AND CODIGO_EMPRESA = :CODIGO_EMPRESA";

// Reads the state from the table, since the one in the edited list row may be older than a change
// made by another session.
const char* const SituacaoNota =
    "SELECT /*PRG #6753*/ SITUACAO\n"
    "  FROM KORVA_MAT.NOTA_SAIDA\n"
    " WHERE SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA";

// Returns no rows: an exception left unhandled in the procedure reaches the caller as a database
// error. The parameter is SEQUENCIAL_NOTA, without the _SAIDA suffix used elsewhere.
const char* const ValidarNota =
    "BEGIN\n"
    " KORVA_MAT.PKG_NOTA_SAIDA.VALIDAR_NOTA(:SEQUENCIAL_NOTA);\n"
    "END;";

// Gives a row only when the tax type is linked to the company's country and has saida = 1. A
// company with no country set therefore accepts no type.
const char* const TipoImpostoSaida =
    "SELECT /*PRG #6753*/ 1\n"
    "  FROM KORVA_FIS.empresa e, KORVA_FIS.pais pa, KORVA_FIS.pais_tipo_imposto pt, KORVA_FIS.tipo_imposto t\n"
    " WHERE e.codigo_empresa = :CODIGO_EMPRESA\n"
    "   AND t.codigo_tipo_imposto = :CODIGO_TIPO_IMPOSTO\n"
    "   AND pt.id_pais = pa.id_pais\n"
    "   AND pt.codigo_tipo_imposto = t.codigo_tipo_imposto\n"
    "   AND pa.id_pais = e.id_pais\n"
    "   AND t.saida = 1";

// Runs in the database, so it cannot see edits still held in cached updates, and an open
// Q_Tributacao_Saida has to be reopened to show any rows it changes.
const char* const GeraTributacao =
    " begin \n"
    "   KORVA_FIS.pkg_tributacao_saida.gera_tributacao_resumida(:p_sequencial_nota_saida); \n"
    " end; ";

// Both sides pass through the same function, so the codes are compared in its output form and not
// as typed. If it yields null for :ncm, no row matches.
const char* const ValidaNCM =
    "Select /*PRG #4488*/ t.* from KORVA_FIS.classificacao_fiscal t \n"
    " where KORVA.so_numero(t.codigo_ncm) = KORVA.so_numero(:ncm)   ";

// USER is the login of the database session, so the right follows the connection and takes no
// parameter. A login with no employee row gives an empty result, which is different from a flag
// that is off.
const char* const UsuarioAlteraNotas =
    "SELECT/*PRG# 6753*/             \n"
    "     F.ALTERAR_VALOR_NOTA       \n"
    "  FROM KORVA_RH.FUNCIONARIO F   \n"
    "  WHERE F.USERNAME = TRIM(USER) ";

}  // namespace nf::notas::sql
