// The coupon's tag queries and the point-of-sale parameter row.
#include "edoc/TX2NFCeSql.h"

namespace nf::edoc::sqlnfce {

// Pastes the column table and `origem` into one statement, so the order of `colunas` is the order
// of the result's columns. Nothing is checked: an empty table would give a SELECT with no columns,
// which Oracle rejects. Parameters such as :P_ID_CUPOM stay as text for the caller to bind. The
// aliases are unquoted, so Oracle reports them in upper case: vTroco_YA09 comes back as
// VTROCO_YA09.
std::string TConsultaTags::Sql() const {
  std::string sql = "SELECT ";
  // The separator goes before each column except the first, so no comma is left in front of FROM.
  // The std::string wrapper is needed because the conditional yields a plain char pointer, and two
  // pointers cannot be added.
  for (size_t i = 0; i < colunas.size(); ++i)
    sql += std::string(i ? ",\n       " : "") + colunas[i].expressao + " " + colunas[i].nome;
  // The line break keeps the last alias apart from FROM. `origem` closes the statement unchanged,
  // so a query that needs a fixed row order must carry its own ORDER BY there.
  return sql + "\n" + origem;
}

// The anonymous consumer: no buyer document, or the zero CPF.
#define ANONIMO "NVL(C.CPF_CNPJ_CLIENTE, '00000000000') = '00000000000'"
// Blanks a buyer field when the consumer is anonymous. The pieces join as adjacent literals, so
// `coluna` must be a string literal or a macro that gives one, not a variable. A coupon with a
// null document is turned into eleven zeros by the NVL, matches, and yields NULL.
#define COMPRADOR(coluna) "CASE WHEN " ANONIMO " THEN NULL ELSE " coluna " END"
// The whole argument lands inside the function's parentheses, so VALOR("T.PRODUTOS - T.DESCONTO")
// subtracts first and formats the result. Fields that pass a second argument, such as the
// quantities, call the function directly instead.
#define VALOR(x) "KORVA_PDV.FORMAT_VALOR_NFCE(" x ")"
// In force: the server's date has reached the note's version for the
// company, the model (65 when none) and the environment letter.
#define DATA_VIGENCIA(versao) \
  "KORVA_PDV.DATAVIGENCIANOTATECNICA('2020.006', :EMPRESA, NVL(:MODELO_DOC, '65'), " versao ", :AMBIENTE)"
// A null date makes this comparison unknown, which a CASE WHEN treats as not met, so a version
// without a date counts as not in force.
#define VIGENCIA(versao) "SYSDATE >= " DATA_VIGENCIA(versao)
// The counterpart of VIGENCIA. A plain negation would stay unknown for a null date, so the NVL
// puts a missing date one day ahead: the test is then true, and a version with no date is still
// reported as not yet in force.
#define FORA_DE_VIGENCIA(versao) "NVL(" DATA_VIGENCIA(versao) ", SYSDATE + 1) > SYSDATE"

// Reads the coupon's header. The coupon and company rows must exist, while the outer joins let
// missing parameter or category rows leave nulls. In NATOP_B04 the sort sits in an inner view
// because ROWNUM is assigned before ORDER BY: items of 30 and 25 under one nature beat a single 50
// under another. For indIntermed_b25c, presence 1 gets a value only once version 1.10 is in force;
// under 1.00 alone it stays null. The buyer's document goes to CNPJ_E02 at 14 characters or
// CPF_E03 at 11; another length fills neither.
const TConsultaTags Q_TagsNFCe = {
    "Q_TagsNFCe",
    {
        {"ID_A03", ":PTIPO_ENVIO || C.CHAVE_ACESSO"},
        {"VERSAO_A02", "CASE WHEN :PTIPO_ENVIO = 'NFE' THEN :PVERSAO_XML_NFE ELSE :PVERSAO_XML END"},
        {"CUF_B02", "E.CODIGO_UF"},
        {"CNF_B03", "NVL(C.SENHA_CHAVE_ACESSO, TO_CHAR(C.ID_CUPOM))"},
        // The nature of the largest item total.
        {"NATOP_B04",
         "(SELECT N.NATUREZA\n"
         "          FROM (SELECT SUBSTR(NO.CODIGO || ' ' || NO.DESCRICAO, 1, 60) NATUREZA\n"
         "                  FROM KORVA_PDV.CUPOM_ITEM I, KORVA_PDV.NATUREZA_OPERACAO NO\n"
         "                 WHERE I.ID_CUPOM = :P_ID_CUPOM\n"
         "                   AND NO.ID_NATUREZA_OPERACAO = I.ID_NATUREZA_OPERACAO\n"
         "                 GROUP BY NO.CODIGO, NO.DESCRICAO\n"
         "                 ORDER BY SUM(NVL(I.VALOR_TOTAL, 0)) DESC) N\n"
         "         WHERE ROWNUM = 1)"},
        {"INDPAG_B05", "CASE WHEN :PVERSAO_XML = '3.10' THEN 0 END"},
        {"MOD_B06", ":MODELO_DOC"},
        {"MOD_B06", "NULL"},
        {"SERIE_B07", "CASE WHEN :PTIPO_ENVIO = 'NFCE' THEN C.SERIE ELSE VE.SERIE END"},
        {"NNF_B08", "CASE WHEN :PTIPO_ENVIO = 'NFCE' THEN C.NUMERO_CUPOM ELSE C.NUMERO_DOCUMENTO END"},
        {"DHEMI_B09", "KORVA_PDV.FORMAT_DATE_NFCE(C.DATA_EMISSAO)"},
        {"DEMI_B09", "NULL"},
        {"TPNF_B11", "1"},
        {"IDDEST_B11A", "1"},
        {"CMUNFG_B12", "E.CODIGO_MUNICIPIO"},
        {"TPIMP_B21", "CASE WHEN :PTIPO_ENVIO = 'NFCE' THEN 4 ELSE 1 END"},
        {"TPEMIS_B22", "C.TIPO_EMISSAO_NFCE"},
        {"CDV_B23", "SUBSTR(C.CHAVE_ACESSO, 44, 1)"},
        {"TPAMB_B24", "P.IDENTIFICACAO_AMBIENTE_NFCE"},
        {"FINNFE_B25", "1"},
        {"INDFINAL_B25A", "1"},
        {"INDPRES_B25B", "NVL(C.INDICADOR_PRESENCA, 1)"},
        {"indIntermed_b25c",
         "CASE WHEN (" VIGENCIA("1.10") " AND NVL(C.INDICADOR_PRESENCA, 1) IN (1, 2, 3, 4, 9))\n"
         "         OR (" VIGENCIA("1.00") " AND " FORA_DE_VIGENCIA("1.10") "\n"
         "             AND NVL(C.INDICADOR_PRESENCA, 1) IN (2, 3, 4, 9))\n"
         "       THEN NVL(CP.UTILIZA_INTERMEDIADOR, 0) END"},
        {"PROCEMI_B26", "0"},
        {"VERPROC_B27", "'000'"},
        {"CNPJ_C02", "KORVA_PDV.SO_NUMERO(E.CGC)"},
        {"XNOME_C03", "E.RAZAO_SOCIAL"},
        {"XFANT_C04", "E.NOME_FANTASIA"},
        {"XLGR_C06", "E.LOGRADOURO"},
        {"NRO_C07", "NVL(E.NUMERO, 'SN')"},
        {"XCPL_C08", "E.COMPLEMENTO"},
        {"XBAIRRO_C09", "E.BAIRRO"},
        {"CMUN_C10", "E.CODIGO_MUNICIPIO"},
        {"XMUN_C11", "E.MUNICIPIO"},
        {"UF_C12", "E.UF"},
        {"CEP_C13", "E.CEP"},
        {"CPAIS_C14", "'1058'"},
        {"XPAIS_C15", "'BRASIL'"},
        {"FONE_C16", "KORVA_PDV.SO_NUMERO(E.FONE)"},
        {"IE_C17", "KORVA_PDV.SO_NUMERO(E.INSCRICAO_ESTADUAL)"},
        {"CRT_C21", "E.REGIME_TRIBUTARIO"},
        {"CNPJ_E02", "CASE WHEN NOT " ANONIMO " AND LENGTH(C.CPF_CNPJ_CLIENTE) = 14 THEN C.CPF_CNPJ_CLIENTE END"},
        {"CPF_E03", "CASE WHEN NOT " ANONIMO " AND LENGTH(C.CPF_CNPJ_CLIENTE) = 11 THEN C.CPF_CNPJ_CLIENTE END"},
        {"XNOME_E04",
         "CASE WHEN " ANONIMO " THEN NULL\n"
         "            WHEN P.IDENTIFICACAO_AMBIENTE_NFCE = 2\n"
         "            THEN 'NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL'\n"
         "            ELSE C.NOME_CLIENTE END"},
        {"XLGR_E06", COMPRADOR("C.LOGRADOURO_CLIENTE")},
        {"NRO_E07", COMPRADOR("NVL(C.NUMERO_CLIENTE, 'S/N')")},
        {"XCPL_E08", COMPRADOR("C.COMPLEMENTO_CLIENTE")},
        {"XBAIRRO_E09", COMPRADOR("C.BAIRRO_CLIENTE")},
        {"CMUN_E10", COMPRADOR("C.CODIGO_MUNICIPIO_CLIENTE")},
        {"XMUN_E11", COMPRADOR("C.MUNICIPIO_CLIENTE")},
        {"UF_E12", COMPRADOR("C.UF_CLIENTE")},
        {"CEP_E13", COMPRADOR("C.CEP_CLIENTE")},
        {"CPAIS_E14", COMPRADOR("'1058'")},
        {"XPAIS_E15", COMPRADOR("'BRASIL'")},
        {"FONE_E16", COMPRADOR("KORVA_PDV.SO_NUMERO(C.FONE_CLIENTE)")},
        {"IE_E17", COMPRADOR("C.IE_CLIENTE")},
        {"INDIEDEST_E16A", COMPRADOR("9")},
        {"ISUF_E18", "NULL"},
        {"INFCPL_Z03", "C.OBSERVACOES"},
        // The totals query writes these.
        {"VICMSDESON_W04A", "NULL"},
        {"VFCP_W04H", "NULL"},
        {"CNPJ_ZD02", "P.CNPJ_RESP_TECNICO"},
        {"XCONTATO_ZD04", "P.NOME_RESP_TECNICO"},
        {"EMAIL_ZD05", "P.EMAIL_RESP_TECNICO"},
        {"FONE_ZD06", "P.FONE_RESP_TECNICO"},
        {"ID_CUPOM", "C.ID_CUPOM"},
    },
    "  FROM KORVA_PDV.CUPOM C, KORVA_PDV.EMPRESA E, KORVA_PDV.PARAMETROS P, KORVA_PDV.PARAMETROS_VENDA VE,\n"
    "       KORVA_PDV.CATEGORIA_PEDIDO CP\n"
    " WHERE C.ID_CUPOM = :P_ID_CUPOM\n"
    "   AND E.CODIGO_EMPRESA = :EMPRESA\n"
    "   AND P.CODIGO_EMPRESA (+) = E.CODIGO_EMPRESA\n"
    "   AND VE.CODIGO_EMPRESA (+) = E.CODIGO_EMPRESA\n"
    "   AND CP.SEQUENCIAL_CATEGORIA_PEDIDO (+) = C.SEQUENCIAL_CATEGORIA_PEDIDO"};

// Layout 3.10 gets NULL for these totals and other versions get a zero. An unbound or null version
// also gives '0.00', because comparing null with '3.10' is not true.
#define FCP "CASE WHEN :PVERSAO_XML_NFE = '3.10' THEN NULL ELSE '0.00' END"

// The inner sum has no GROUP BY, so it returns exactly one row even for a coupon without items;
// the NVLs then turn its nulls into zeros, and the join to it neither drops nor repeats the
// coupon. The base is written as zero for regime 1 unless :PEXISTECST900 differs from 0, so that
// parameter must be bound: a null would let the base through. Products of 100 with a discount of 5
// give a VNF_W16 of 95.
const TConsultaTags Q_TagsNFCe_Soma_Totais = {
    "Q_TagsNFCe_Soma_Totais",
    {
        {"VBC_W03",
         "CASE WHEN T.BC = 0 OR (E.REGIME_TRIBUTARIO = 1 AND :PEXISTECST900 = 0) THEN '0.00'\n"
         "            ELSE " VALOR("T.BC") " END"},
        {"VICMS_W04", VALOR("T.ICMS")},
        {"VBCST_W05", "'0.00'"},
        {"VST_W06", "'0.00'"},
        {"VFCPST_W06A", FCP},
        {"VFCPSTRET_W06B", FCP},
        {"VPROD_W07", VALOR("T.PRODUTOS")},
        {"VII_W11", "'0.00'"},
        {"VIPI_W12", "'0.00'"},
        {"VIPIDEVOL_W12A", FCP},
        {"VPIS_W13", "'0.00'"},
        {"VCOFINS_W14", "'0.00'"},
        {"VOUTRO_W15", "'0.00'"},
        {"VDESC_W10", VALOR("T.DESCONTO")},
        {"VNF_W16", VALOR("T.PRODUTOS - T.DESCONTO")},
        {"vTotTrib_W16a", VALOR("T.TRIBUTOS")},
        {"vICMSDeson_W04a", "'0.00'"},
        {"VFCP_W04H", FCP},
        {"VFRETE_W08", "'0.00'"},
        {"VSEG_W09", "'0.00'"},
        {"MODFRETE_X02", "9"},
        {"ID_CUPOM", "C.ID_CUPOM"},
    },
    "  FROM KORVA_PDV.CUPOM C, KORVA_PDV.EMPRESA E,\n"
    "       (SELECT NVL(SUM(I.VALOR_BASE_ICMS), 0) BC, NVL(SUM(I.VALOR_ICMS), 0) ICMS,\n"
    "               NVL(SUM(I.VALOR_TOTAL), 0) PRODUTOS, NVL(SUM(I.VALOR_DESCONTO), 0) DESCONTO,\n"
    "               NVL(SUM(I.VALOR_TRIBUTOS), 0) TRIBUTOS\n"
    "          FROM KORVA_PDV.CUPOM_ITEM I\n"
    "         WHERE I.ID_CUPOM = :P_ID_CUPOM) T\n"
    " WHERE C.ID_CUPOM = :P_ID_CUPOM\n"
    "   AND E.CODIGO_EMPRESA (+) = C.CODIGO_EMPRESA"};

// ICMS groups that carry a base, a rate and a value.
#define COM_BASE(x) "CASE WHEN I.ICMS_CST IN ('00', '20', '900') THEN " x " END"

// Gives one row per item. ROW_NUMBER and the final ORDER BY use the same key, so NITEM_H02 runs 1,
// 2, 3 in the order the rows arrive; change both together. The length of ICMS_CST picks the field:
// '00' fills CST_N12, '102' fills CSOSN_N12A. Of these two only '00' also gets a base, rate and
// value through COM_BASE. A zero discount is left null rather than written as 0.00. The fixed PIS
// and COFINS zeros agree with the fixed zeros in the totals query.
const TConsultaTags Q_TagsNFCeItem = {
    "Q_TagsNFCeItem",
    {
        {"NITEM_H02", "ROW_NUMBER() OVER (ORDER BY I.ID_CUPOM_ITEM)"},
        {"CEAN_I03", "NVL(I.EAN, 'SEM GTIN')"},
        {"CPROD_I02", "I.CODIGO_PRODUTO"},
        {"XPROD_I04", "I.DESCRICAO"},
        {"NCM_I05", "I.NCM"},
        {"CEST_I05c", "I.CEST"},
        {"indEscala_I05d", "NULL"},
        {"CNPJFab_I05e", "NULL"},
        {"cBenef_I05f", "NULL"},
        {"EXTIPI_I06", "NULL"},
        {"CFOP_I08", "I.CFOP"},
        {"UCOM_I09", "I.UNIDADE"},
        {"QCOM_I10", "KORVA_PDV.FORMAT_VALOR_NFCE(I.QUANTIDADE, 4)"},
        {"VUNCOM_I10A", "KORVA_PDV.FORMAT_VALOR_NFCE(I.VALOR_UNITARIO, 4)"},
        {"VPROD_I11", VALOR("I.VALOR_TOTAL")},
        {"cEANTrib_I12", "NVL(I.EAN, 'SEM GTIN')"},
        {"UTRIB_I13", "I.UNIDADE"},
        {"QTRIB_I14", "KORVA_PDV.FORMAT_VALOR_NFCE(I.QUANTIDADE, 4)"},
        {"VUNTRIB_I14A", "KORVA_PDV.FORMAT_VALOR_NFCE(I.VALOR_UNITARIO, 4)"},
        {"ORIG_N11", "I.ORIGEM"},
        {"CST_N12", "CASE WHEN LENGTH(I.ICMS_CST) = 2 THEN I.ICMS_CST END"},
        {"MODBC_N13", COM_BASE("3")},
        {"VBC_N15", COM_BASE(VALOR("NVL(I.VALOR_BASE_ICMS, 0)"))},
        {"PICMS_N16", COM_BASE(VALOR("NVL(I.ALIQUOTA_ICMS, 0)"))},
        {"VICMS_N17", COM_BASE(VALOR("NVL(I.VALOR_ICMS, 0)"))},
        {"vBCFCP_N17a", "NULL"},
        {"pFCP_N17b", "NULL"},
        {"vFCP_N17c", "NULL"},
        {"vBCFCPST_N23a", "NULL"},
        {"pFCPST_N23b", "NULL"},
        {"vFCPST_N23d", "NULL"},
        {"pST_N26a", "NULL"},
        {"vICMSSubstituto_N26b", "NULL"},
        {"vBCFCPSTRet_N27a", "NULL"},
        {"pFCPSTRet_N27b", "NULL"},
        {"vFCPSTRet_N27d", "NULL"},
        {"vICMSDeson_N28a", "NULL"},
        {"MOTDESICMS_N28", "NULL"},
        {"MODBCST_N18", "NULL"},
        {"PMVAST_N19", "NULL"},
        {"VBCST_N21", "NULL"},
        {"PICMSST_N22", "NULL"},
        {"VICMSST_N23", "NULL"},
        {"PREDBC_N14", "NULL"},
        {"CSOSN_N12A", "CASE WHEN LENGTH(I.ICMS_CST) = 3 THEN I.ICMS_CST END"},
        {"PCREDSN_N29", "NULL"},
        {"VCREDICMSSN_N30", "NULL"},
        {"CENQ_O06", "NULL"},
        {"CST_O09", "NULL"},
        {"vBC_O10", "NULL"},
        {"pIPI_O13", "NULL"},
        {"vIPI_O14", "NULL"},
        {"CST_Q06", "NVL(I.PIS_CST, '99')"},
        {"VBC_Q07", "'0.00'"},
        {"PPIS_Q08", "'0.00'"},
        {"VPIS_Q09", "'0.00'"},
        {"QBCPROD_Q10", "NULL"},
        {"VALIQPROD_Q11", "NULL"},
        {"CST_S06", "NVL(I.COFINS_CST, '99')"},
        {"VBC_S07", "'0.00'"},
        {"PCOFINS_S08", "'0.00'"},
        {"VCOFINS_S11", "'0.00'"},
        {"QBCPROD_S09", "NULL"},
        {"VALIQPROD_S10", "NULL"},
        {"VDESC_I17", "CASE WHEN NVL(I.VALOR_DESCONTO, 0) > 0 THEN " VALOR("I.VALOR_DESCONTO") " END"},
        {"VOUTRO_I17A", "NULL"},
        {"INDTOT_I17B", "1"},
        {"vTotTrib_M02", VALOR("NVL(I.VALOR_TRIBUTOS, 0)")},
        {"ID_CUPOM", "I.ID_CUPOM"},
    },
    "  FROM KORVA_PDV.CUPOM_ITEM I\n"
    " WHERE I.ID_CUPOM = :P_ID_CUPOM\n"
    " ORDER BY I.ID_CUPOM_ITEM"};

// Gives one row per payment. The change belongs to the coupon, so it is tied to the lowest payment
// id to avoid repeating it: with payments 7 and 8 and change of 5, only row 7 carries it, and the
// ORDER BY puts that row first. The NVL on the version matters because a null version would
// otherwise fail the comparison and lose the change. The payment's description is sent only for
// form '99'.
const TConsultaTags Q_ParteNFCe = {
    "Q_ParteNFCe",
    {
        {"tPag_YA02", "KORVA_PDV.RETORNA_FORMA_PGTO_NFCE(G.ID_FORMA_PAGAMENTO)"},
        {"xPag_YA02a", "CASE WHEN KORVA_PDV.RETORNA_FORMA_PGTO_NFCE(G.ID_FORMA_PAGAMENTO) = '99' THEN G.DESCRICAO END"},
        {"vPag_YA03", VALOR("G.VALOR")},
        {"tpIntegra_YA04a", "G.TIPO_INTEGRACAO"},
        // A sale through the intermediary: its CNPJ when the card's acquirer has none.
        {"CNPJ_YA05", "NVL(G.CNPJ_CREDENCIADORA, CASE WHEN :ENVIOU_B25C = '1' THEN :CNPJ_INTERMED END)"},
        {"tBand_YA06", "G.BANDEIRA"},
        {"cAut_YA07", "G.AUTORIZACAO"},
        // The change, on the first payment, from layout 4.00 on.
        {"vTroco_YA09",
         "CASE WHEN NVL(:PVERSAO_XML, ' ') <> '3.10' AND NVL(C.VALOR_TROCO, 0) > 0\n"
         "             AND G.ID_CUPOM_PAGAMENTO = (SELECT MIN(X.ID_CUPOM_PAGAMENTO)\n"
         "                                           FROM KORVA_PDV.CUPOM_PAGAMENTO X\n"
         "                                          WHERE X.ID_CUPOM = :P_ID_CUPOM)\n"
         "            THEN " VALOR("C.VALOR_TROCO") " END"},
        {"ID_CUPOM", "G.ID_CUPOM"},
    },
    "  FROM KORVA_PDV.CUPOM_PAGAMENTO G, KORVA_PDV.CUPOM C\n"
    " WHERE G.ID_CUPOM = :P_ID_CUPOM\n"
    "   AND C.ID_CUPOM = G.ID_CUPOM\n"
    " ORDER BY G.ID_CUPOM_PAGAMENTO"};

// Unlike vTroco_YA09, this gives the change whatever the layout version, and as a formatted zero
// when there is none.
const TConsultaTags Q_TagsNFCeExtra = {"Q_TagsNFCeExtra",
                                       {
                                           {"ValorTroco", VALOR("NVL(C.VALOR_TROCO, 0)")},
                                           {"ID_CUPOM", "C.ID_CUPOM"},
                                       },
                                       "  FROM KORVA_PDV.CUPOM C\n"
                                       " WHERE C.ID_CUPOM = :P_ID_CUPOM"};

// MAX without GROUP BY returns one row in any case, so test EXISTE for null instead of counting
// rows. When an item with code 900 exists, the value is the coupon's id, not a 1.
const char* const Q_existeCST900_NFCe =
    "SELECT MAX(I.ID_CUPOM) EXISTE\n"
    "  FROM KORVA_PDV.CUPOM_ITEM I\n"
    " WHERE I.ID_CUPOM = :P_ID_CUPOM\n"
    "   AND I.ICMS_CST = '900'";

// The joins are inner, so the company needs its parameter, sales-parameter and point-of-sale rows
// or nothing comes back. :SEQUENCIAL_PDV = 0 selects all points of sale, lowest number first; a
// null matches none. The DECODE turns a null or 0 contingency type into 9 and keeps other values,
// so 4 stays 4. The default reason holds an accented letter, so the file's encoding must suit the
// one the database client expects.
const char* const Q_Parametros_NFCe_DBE =
    "SELECT P.EDOC_USUARIO, P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO, P.EDOC_SENHA, P.EDOC_SERIE_SCAN,\n"
    "       P.EDOC_MOTIVOS_CONTINGENCIA, P.EDOC_DELIMITADOR, P.VERSAO_XML_NFCE, P.VERSAO_XML,\n"
    "       KORVA_PDV.SO_NUMERO(E.CGC) CNPJ, P.IMPRESSORAS_EDOC, P.NFCE_IMPRESSORA, P.FORMA_IMPRESSAO,\n"
    "       P.SERIE_NOTA, VE.SERIE SERIE_NFE, PDV.CONTINGENCIA_FORMA,\n"
    "       DECODE(NVL(PDV.TIPO_EMISSAO_CONTINGENCIA, 0), 0, 9, PDV.TIPO_EMISSAO_CONTINGENCIA)\n"
    "         TIPO_EMISSAO_CONTINGENCIA,\n"
    "       NVL(PDV.CONTINGENCIA_MOTIVO, 'Contingência OFFLINE configurada automaticamente pelo sistema')\n"
    "         CONTINGENCIA_MOTIVO\n"
    "  FROM KORVA_PDV.PARAMETROS P, KORVA_PDV.EMPRESA E, KORVA_PDV.PDV PDV, KORVA_PDV.PARAMETROS_VENDA VE\n"
    " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "   AND E.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
    "   AND PDV.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
    "   AND VE.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
    "   AND (PDV.SEQUENCIAL_PDV = :SEQUENCIAL_PDV OR :SEQUENCIAL_PDV = 0)\n"
    " ORDER BY PDV.SEQUENCIAL_PDV";

// Reads the coupon's current state by its id. The parameter here is :ID_CUPOM, not the :P_ID_CUPOM
// of the tag queries, so binding code cannot be shared unchanged.
const char* const Q_NFCe =
    "SELECT C.SITUACAO, C.CHAVE_ACESSO, C.NUMERO_CUPOM, C.CRIACAO_USER, C.TIPO_EMISSAO_NFCE,\n"
    "       C.SITUACAO_CUPOM_IGNORADO, C.EMAIL\n"
    "  FROM KORVA_PDV.CUPOM C\n"
    " WHERE C.ID_CUPOM = :ID_CUPOM";

}  // namespace nf::edoc::sqlnfce
