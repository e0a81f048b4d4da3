/*
 * Holds the Oracle statements that read a service invoice, its items and its receivables for the
 * NFS-e text. Two header queries divide the invoices by the company's city, Vessaro or elsewhere,
 * so a given invoice gets its header from one of them at most. Both take :DADOS_IMPRESSAO as a
 * parameter, so the billing text that the first query builds has to be ready before they run. The
 * Vessaro layout also has an item query, since its header only carries the items as totals. Shared
 * macros keep the joins, tax sums and grouping of both headers alike, so a change to one of them
 * reaches both.
 */
#include "edoc/TX2NFSeSql.h"

namespace nf::edoc::sqlnfse {

// The invoice's receivables.
#define NF_TITULOS_NFSE                                                                          \
  "  FROM KORVA_NFE.NOTA_FISCAL NF\n"                                                            \
  "  JOIN KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_NOTA_SAIDA = NF.SEQUENCIAL_NOTA\n" \
  "  JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER\n"

// Folds the receivables into one text of name=value pairs split by bars. As an aggregate without
// GROUP BY it returns a single row in any case, with a null text when the invoice has no
// receivable. One receivable shows its due date; two of 100 show a total of 200 and 'Parcelado'.
// The client is left-joined so that a missing one does not drop its receivable from the sum.
// Joining a null adds nothing in Oracle, so an absent address just leaves its label empty.
const char* const Q_DadosImpressaoNFSe =
    "SELECT CASE WHEN COUNT(T.SEQUENCIAL_TITULO_RECEBER) = 0 THEN NULL ELSE\n"
    "         'NumeroFatura=' || MAX(T.NUMERO_TITULO) ||\n"
    "         '|ValorTotalLiquido=' || SUM(T.VALOR) ||\n"
    "         '|DataVencimentoFatura=' ||\n"
    "         DECODE(COUNT(T.SEQUENCIAL_TITULO_RECEBER), 1, TO_CHAR(MAX(T.DATA_VENCIMENTO), 'DD/MM/YYYY'), 'Parcelado') ||\n"
    "         '|PrestacaoServ=xxxxx' ||\n"
    "         '|ValorExtenso=' || TRIM(KORVA.EXTENSO(SUM(T.VALOR))) ||\n"
    "         '|EndCobranca=' || MAX(NVL(C.ENDERECO_COBRANCA, C.ENDERECO)) END DADOSIMPRESSAO\n"
    NF_TITULOS_NFSE
    "  LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE\n"
    " WHERE NF.ID_NOTA_FISCAL = :ID_NOTA_FISCAL";

// The note, its service items, the company, its city's IBGE code, the
// manager's parameters and the recipient entity.
#define NF_ORIGEM_NFSE                                                                      \
  "  FROM KORVA_NFE.NOTA_FISCAL NF\n"                                                       \
  "  JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = NF.SEQUENCIAL_NOTA\n"       \
  "  JOIN KORVA_MAT.ITEM_NOTA_SERVICO I ON I.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA\n" \
  "  JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = NF.CODIGO_EMPRESA\n"                    \
  "  JOIN KORVA_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = NF.CODIGO_EMPRESA\n"                 \
  "  LEFT JOIN KORVA_FIN.CEP CP ON CP.CEP = E.CEP\n"                                        \
  "  LEFT JOIN KORVA_FIN.CIDADE CI ON CI.CODIGO_CIDADE = CP.CODIGO_CIDADE\n"                \
  "  LEFT JOIN KORVA_VEN.ENTIDADE D ON D.ID_ENTIDADE = NF.ID_ENTIDADE_DEST\n"

// The withheld taxes summed over the items, each rounded to 2 decimals.
#define NF_RETENCOES_NFSE(PIS, COFINS, CSLL, IR, INSS)                                         \
  "       SUM(ROUND(NVL(I.BASE_CALCULO_PIS, 0) * NVL(I.ALIQUOTA_PERCENTUAL_PIS, 0) / 100, 2)) \"" PIS "\",\n" \
  "       SUM(ROUND(NVL(I.BASE_CALCULO_COFINS, 0) * NVL(I.ALIQUOTA_PERCENTUAL_COFINS, 0) / 100, 2)) \"" COFINS "\",\n" \
  "       SUM(ROUND(NVL(I.VALOR_TOTAL, 0) * NVL(I.CSLL, 0) / 100, 2)) \"" CSLL "\",\n"           \
  "       SUM(ROUND(NVL(I.VALOR_TOTAL, 0) * NVL(I.IRRF, 0) / 100, 2)) \"" IR "\",\n"             \
  "       SUM(ROUND(NVL(I.VALOR_TOTAL, 0) * NVL(I.INSS, 0) / 100, 2)) \"" INSS "\",\n"

// Oracle demands that each selected column outside an aggregate appear here, so this list is the
// union of what both header queries read: EMAIL_FINANCEIRO and TIPO_DEST serve only the Vessaro
// one, RAZAO_SOCIAL only the other. Add a new header column here too. Do not add item columns,
// which would split the note into several rows; wrap them in SUM or MAX instead.
#define NF_GRUPO_NFSE                                                                              \
  " GROUP BY NF.ID_NOTA_FISCAL, NF.NUMERO_DOCUMENTO, NF.SERIE, NF.DATA_EMISSAO, CI.CODIGO_CIDADE,\n"  \
  "          NF.NOME_DEST, NF.ENDERECO_DEST, NF.NUMERO_DEST, NF.CIDADE_DEST, NF.CODIGO_CIDADE_DEST,\n" \
  "          NF.UF_DEST, NF.PAIS_DEST, NF.TELEFONE_DEST, NF.CEP_DEST, NF.BAIRRO_DEST, NF.CPF_CNPJ_DEST,\n" \
  "          NF.INSCRICAO_ESTADUAL_DEST, NF.TIPO_DEST, P.IDENTIFICACAO_AMBIENTE_NFE, E.INSCRICAO_MUNICIPAL,\n" \
  "          E.RAZAO_SOCIAL, E.EMAIL_FINANCEIRO, NS.CODIGO_ATIVIDADE_SERVICO, NS.OBSERVACOES_CORPO,\n"      \
  "          D.INSCRICAO_MUNICIPAL"

const char* const Q_TagsNFSe =
    "SELECT NF.NUMERO_DOCUMENTO \"NumeroRps\",\n"
    "       NF.SERIE \"SerieRps\",\n"
    "       NF.DATA_EMISSAO \"DataEmissao\",\n"
    "       6 \"TipoTributacao\",\n"
    "       CI.CODIGO_CIDADE \"CodigoCidadePrestacao\",\n"
    "       NF.NOME_DEST \"RazaoSocialTomador\",\n"
    "       NF.ENDERECO_DEST \"EnderecoTomador\",\n"
    "       NF.NUMERO_DEST \"NumeroTomador\",\n"
    "       NF.CIDADE_DEST \"DescricaoCidadeTomador\",\n"
    "       NF.CODIGO_CIDADE_DEST \"CodigoCidadeTomador\",\n"
    "       NF.UF_DEST \"UfTomador\",\n"
    "       NF.PAIS_DEST \"PaisTomador\",\n"
    "       NF.TELEFONE_DEST \"TelefoneTomador\",\n"
    "       NF.CEP_DEST \"CepTomador\",\n"
    "       NF.BAIRRO_DEST \"BairroTomador\",\n"
    "       NF.CPF_CNPJ_DEST \"CpfCnpjTomador\",\n"
    "       NF.INSCRICAO_ESTADUAL_DEST \"InscricaoEstadualTomador\",\n"
    "       DECODE(P.IDENTIFICACAO_AMBIENTE_NFE, 2, '555555', E.INSCRICAO_MUNICIPAL) \"InscricaoMunicipalPrestador\",\n"
    "       E.RAZAO_SOCIAL \"razaoSocialPrestador\",\n"
    "       NS.CODIGO_ATIVIDADE_SERVICO \"CodigoTributacaoMunicipio\",\n"
    "       D.INSCRICAO_MUNICIPAL \"InscricaoMunicipalTomador\",\n"
    NF_RETENCOES_NFSE("ValorPis", "ValorCofins", "ValorCsll", "ValorIr", "ValorInss")
    "       SUM(I.QUANTIDADE) \"QuantidadeServicos\",\n"
    "       MAX(I.DESCRICAO) \"DiscriminacaoServico\",\n"
    "       MAX(I.VALOR_UNITARIO) \"ValorUnitarioServico\",\n"
    "       MAX(I.ALIQUOTA_ISSQN_NFE) \"AliquotaISS\",\n"
    "       2 \"IssRetido\",\n"
    "       NF.ID_NOTA_FISCAL \"idIntegracao\",\n"
    "       :DADOS_IMPRESSAO || '|Observacao=' || NS.OBSERVACOES_CORPO \"dadosimpressao\",\n"
    "       NF.ID_NOTA_FISCAL\n"
    NF_ORIGEM_NFSE
    " WHERE NF.ID_NOTA_FISCAL = :ID_NOTA_FISCAL\n"
    "   AND UPPER(E.CIDADE) <> 'VESSARO'\n"
    NF_GRUPO_NFSE;

// The same note under the Vessaro layout's field names. The city test must stay the exact opposite
// of the one in Q_TagsNFSe, or an invoice could match both queries. The note's remarks have their
// own column here, so :DADOS_IMPRESSAO is passed on alone instead of having them appended.
const char* const Q_TagsNFSeVessaro =
    "SELECT NF.NUMERO_DOCUMENTO \"Numerort\",\n"
    "       NF.SERIE \"codigoseriert\",\n"
    "       NF.DATA_EMISSAO \"DataEmissaoRT\",\n"
    "       0 \"NumeroNfd\",\n"
    "       NF.SERIE \"CodSerieDocumento\",\n"
    "       MAX(I.CODIGO_NATUREZA_OPERACAO) \"CodNaturezaOperacao\",\n"
    "       CI.CODIGO_CIDADE \"CodigoCidade\",\n"
    "       DECODE(P.IDENTIFICACAO_AMBIENTE_NFE, 2, '555555', E.INSCRICAO_MUNICIPAL) \"InscricaoMunicipalEmissor\",\n"
    "       NF.DATA_EMISSAO \"DataEmissao\",\n"
    "       NF.NOME_DEST \"RazaoTomador\",\n"
    "       NF.NOME_DEST \"NomeFantasiaTomador\",\n"
    "       NF.ENDERECO_DEST \"EnderecoTomador\",\n"
    "       NF.NUMERO_DEST \"NumeroEnderecoTomador\",\n"
    "       NF.CIDADE_DEST \"CidadeTomador\",\n"
    "       NF.UF_DEST \"EstadoTomador\",\n"
    "       NF.PAIS_DEST \"PaisTomador\",\n"
    "       NF.TELEFONE_DEST \"FoneTomador\",\n"
    "       NF.TELEFONE_DEST \"FaxTomador\",\n"
    "       NF.CEP_DEST \"CepTomador\",\n"
    "       NF.BAIRRO_DEST \"BairroTomador\",\n"
    "       E.EMAIL_FINANCEIRO \"EmailTomador\",\n"
    "       NF.TIPO_DEST \"tppessoa\",\n"
    "       NF.CPF_CNPJ_DEST \"CpfCnpjTomador\",\n"
    "       NF.INSCRICAO_ESTADUAL_DEST \"InscricaoEstadualTomador\",\n"
    "       D.INSCRICAO_MUNICIPAL \"InscricaoMunicipalTomador\",\n"
    "       NS.OBSERVACOES_CORPO \"Observacao\",\n"
    "       '' \"RazaoTransportadora\",\n"
    "       '' \"CpfCnpjTransportadora\",\n"
    "       '' \"EnderecoTransportadora\",\n"
    "       '' \"DescDeducoesConstrucao\",\n"
    NF_RETENCOES_NFSE("Pis", "Cofins", "Csll", "Irrf", "Inss")
    "       0 \"TotalDeducoesConstrucao\",\n"
    "       'True' \"TributadoNoMunicipio\",\n"
    "       :DADOS_IMPRESSAO \"DADOSIMPRESSAO\",\n"
    "       NF.ID_NOTA_FISCAL \"idIntegracao\",\n"
    "       NF.ID_NOTA_FISCAL\n"
    NF_ORIGEM_NFSE
    " WHERE NF.ID_NOTA_FISCAL = :ID_NOTA_FISCAL\n"
    "   AND UPPER(E.CIDADE) = 'VESSARO'\n"
    NF_GRUPO_NFSE;

// Gives one row per receivable, earliest due date first, with the number settling ties. CONT
// repeats the number of linked receivables on each row, so three instalments give three rows that
// each say 3, and the caller knows the count from the first. The subquery uses the alias R2
// because R is already taken by the shared joins. An invoice without receivables returns no row,
// unlike Q_DadosImpressaoNFSe.
const char* const Q_FaturaNFSe =
    "SELECT T.VALOR, T.NUMERO_TITULO, T.DATA_VENCIMENTO,\n"
    "       (SELECT COUNT(*)\n"
    "          FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R2\n"
    "         WHERE R2.SEQUENCIAL_NOTA_SAIDA = NF.SEQUENCIAL_NOTA) CONT\n"
    NF_TITULOS_NFSE
    " WHERE NF.ID_NOTA_FISCAL = :ID_NOTA_FISCAL\n"
    " ORDER BY T.DATA_VENCIMENTO, T.NUMERO_TITULO";

// Lists the service items one by one. There is no city test here, so the caller must decide when
// the Vessaro items apply. The activity code comes from the note, so it repeats on each item. The
// item id comes second in the sort to keep the order stable when sequence numbers are equal.
const char* const Q_ItensNFSeVessaro =
    "SELECT I.QUANTIDADE \"Quantidade\",\n"
    "       I.DESCRICAO \"Descricao\",\n"
    "       NS.CODIGO_ATIVIDADE_SERVICO \"Codatividade\",\n"
    "       I.VALOR_UNITARIO \"ValorUnitario\",\n"
    "       I.ALIQUOTA_ISSQN_NFE \"Aliquota\",\n"
    "       'False' \"ImpostoRetido\",\n"
    "       I.ID_ITEM_NOTA_SERVICO\n"
    "  FROM KORVA_NFE.NOTA_FISCAL NF\n"
    "  JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = NF.SEQUENCIAL_NOTA\n"
    "  JOIN KORVA_MAT.ITEM_NOTA_SERVICO I ON I.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA\n"
    " WHERE NF.ID_NOTA_FISCAL = :ID_NOTA_FISCAL\n"
    " ORDER BY I.SEQUENCIAL_ITEM_NOTA_SERVICO, I.ID_ITEM_NOTA_SERVICO";

#undef NF_TITULOS_NFSE
#undef NF_ORIGEM_NFSE
#undef NF_RETENCOES_NFSE
#undef NF_GRUPO_NFSE

}  // namespace nf::edoc::sqlnfse
