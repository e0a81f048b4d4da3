// The NF-e tag queries: the header and item column tables with their layout
// branches, and the queries of the groups around them.
#include "edoc/TX2NFeSql.h"

#include <vector>

namespace nf::edoc::sqlnfe {

namespace {

// One TX2 field of a layout-branched query: its expression in the layout-3
// branch and in the later one (nullptr: Null in that branch).
struct Coluna {
  // Goes into the SQL unquoted, so Oracle folds it to upper case: nItem_H02 comes back as
  // NITEM_H02. Two aliases of one table must therefore differ in more than case.
  const char* alias;
  const char* layout3;
  // Serves every version that does not start with 3, not only 4, because Ramo closes this branch
  // with <> '3'.
  const char* layout4;
};

// Number formats of the layout.
#define F2(x) "TO_CHAR(" x ", 'FM9999999999990.00')"
// For totals that must carry a value: Null gives '0', while a stored zero goes through the format
// and gives '0.00'. F2 alone leaves Null as Null.
#define Z2(x) "NVL(" F2(x) ", '0')"
// Three decimals, used for the weights: 12.5 gives '12.500'. FM drops the padding blanks, and the
// 0 before the point keeps the leading digit of values below one.
#define F3(x) "TO_CHAR(" x ", 'FM9999999999990.000')"
// Four decimals, used for quantities: 1.5 gives '1.5000'.
#define F4(x) "TO_CHAR(" x ", 'FM99999999990.0000')"
// Ten decimals, used for unit prices, so that a price derived by multiplication or kept with many
// decimals still multiplies back to the item's value.
#define F10(x) "TO_CHAR(" x ", 'FM9999999990.0000000000')"
// Room for three digits before the point: 18 gives '18.0000'. From 1000 on Oracle returns a run of
// '#' instead of a number, so only rates and small per-unit amounts belong here.
#define FP(x) "TO_CHAR(" x ", 'FM990.0000')"
// Date and time with the company's time zone.
#define DH(x) "TO_CHAR(" x ", 'YYYY-MM-DD') || 'T' || TO_CHAR(" x ", 'HH24:MI:SS') || NVL(P.FUSO_HORARIO, '-03:00')"
// A technical note in force for the document (header) or the item query.
#define VIGENTE(nota, versao)                                                                                 \
  "TRUNC(SYSDATE) >= KORVA_PDV.DATAVIGENCIANOTATECNICA('" nota "', V.CODIGO_EMPRESA, NVL(V.MODELO, '55'), '" \
  versao "', :AMBIENTE)"
// Takes company and model from binds because the item query has no V row to read them from. If the
// function gives Null, the comparison is not true and the CASE around it falls to Null.
#define VIGENTE_ITEM(nota, versao) \
  "TRUNC(SYSDATE) >= KORVA_PDV.DATAVIGENCIANOTATECNICA('" nota "', :EMPRESA, :MODELO_DOC, '" versao "', :AMBIENTE)"

// The macros expand to one braced Coluna. Commas in the SQL do no harm, because they stand inside
// string literals and do not split the macro's arguments.
#define AMBOS(a, e) {a, e, e}
// The field stays in the later branch as a Null column. Leaving it out there would shift the
// columns after it and break the UNION ALL, which matches by position.
#define SO3(a, e) {a, e, nullptr}
// The mirror case of SO3. A field renamed between layouts takes one SO3 and one SO4 line over the
// same source, as dEmi_B09 and dhEmi_B09 do with V.DATA_EMISSAO.
#define SO4(a, e) {a, nullptr, e}

// Vehicle, trailer and carrier registration go always, or only inside the
// issuer's own municipality when the company says so.
#define COM_VEICULO(e)                                                                           \
  "CASE WHEN :NAO_ENVIA_TRANSP = 0 OR (V.DEST_UF = E.UF AND V.DEST_CODIGO_MUNICIPIO = E.CODIGO_MUNICIPIO) " \
  "THEN " e " END"
// Normalises a plate before it is sent or looked up: 'abc-1d23' gives 'ABC1D23'. A Null plate
// stays Null.
#define PLACA(p) "REPLACE(REPLACE(REPLACE(UPPER(" p "), '-', ''), ' ', ''), '.', '')"
// Simplified-regime issuers without a code-900 item, and invoices with a
// single-phase item, send no ICMS base or value.
#define ICMS_ZERADO(x) \
  "CASE WHEN (NVL(E.REGIME_TRIBUTARIO, 3) = 1 AND :existeCST900 = 0) OR :existeCSTMonofasica = 1 THEN '0' ELSE " Z2(x) " END"
// Around Z2 this separates two cases: without a single-phase item the field is Null, with one a
// missing total is '0'.
#define SE_MONO(e) "CASE WHEN :existeCSTMonofasica = 1 THEN " e " END"
// One column decides for the whole withheld-ICMS group of the carrier, so its fields are tested
// alike. With the service value present, another missing value still comes out as Null, because
// the fields use F2 and FP without a default.
#define SE_RETENCAO(e) "CASE WHEN V.VALOR_SERVICO_RET IS NOT NULL THEN " e " END"
// Both conditions must hold: the company's switch, where Null counts as off, and the technical
// note in force. The id and the hash use the same test so that one is not sent under conditions
// that hold back the other.
#define SE_CSRT(e) "CASE WHEN NVL(P.ENVIA_HASH_RESP_TECNICO, 0) = 1 AND " VIGENTE("2020.005", "1.20") " THEN " e " END"
// The length picks the tag: 14 characters fill CNPJ_E02, fewer fill CPF_E03. A missing number puts
// a blank in CNPJ_E02. For UF 'EX' CNPJ_E02 is also a blank, CPF_E03 is Null and the stored
// document goes to idEstrangeiro_E03a.
#define DEST_NUMERO "KORVA.SO_NUMERO(V.DEST_CPF_CNPJ)"
// Unlike the recipient, a carrier without a number gets no blank: LENGTH of Null is Null, neither
// length test holds, and CNPJ_X04 and CPF_X05 both stay Null.
#define TRANSP_NUMERO "KORVA.SO_NUMERO(V.TRANSP_CPF_CNPJ)"

// The order here is the column order of both branches of Q_TagsNFe. The expressions need that
// query's aliases V, P, E and C, and bring in binds the caller has to supply: :AMBIENTE,
// :NAO_ENVIA_TRANSP, :existeCST900, :existeCSTMonofasica, :impressora_edoc and :hashCSRT. C is
// outer-joined, so anything read from it must bear Null.
const std::vector<Coluna>& ColunasCabecalho() {
  // Defaults decide several fields. A missing environment counts as 2, which also replaces the
  // recipient's name with the homologation text. A missing tax regime counts as 3, so ICMS_ZERADO
  // does not blank it as simplified. indFinal_B25a is '1' as soon as one of its conditions holds,
  // so a recipient without IE is a final consumer whatever the customer record says. idDest_B11a
  // falls to '2' when the recipient's UF is Null, since neither comparison is then true.
  static const std::vector<Coluna> c = {
      {"versao_A02", "'3.10'", "'4.00'"},
      AMBOS("ID_A03", "'NFe' || V.CHAVE_ACESSO"),
      AMBOS("cUF_B02", "SUBSTR(V.CHAVE_ACESSO, 1, 2)"),
      AMBOS("cNF_B03", "NVL(V.SENHA_CHAVE_ACESSO, TO_CHAR(V.ID_NOTA_FISCAL))"),
      AMBOS("natOp_B04", "V.NATUREZA_OPERACAO"),
      SO3("indPag_B05", "TO_CHAR(NVL(V.INDICADOR_PAGAMENTO, 0))"),
      AMBOS("mod_B06", "NVL(V.MODELO, '55')"),
      AMBOS("serie_B07", "V.SERIE"),
      AMBOS("nNF_B08", "TO_CHAR(V.NUMERO_DOCUMENTO)"),
      SO3("dEmi_B09", "TO_CHAR(V.DATA_EMISSAO, 'YYYY-MM-DD')"),
      SO4("dhEmi_B09", DH("V.DATA_EMISSAO")),
      SO3("dSaiEnt_B10", "TO_CHAR(V.DATA_SAIDA_ENTRADA, 'YYYY-MM-DD')"),
      SO4("dhSaiEnt_B10", DH("V.DATA_SAIDA_ENTRADA")),
      SO3("hSaiEnt_B10a", "TO_CHAR(V.DATA_SAIDA_ENTRADA, 'HH24:MI:SS')"),
      AMBOS("tpNF_B11", "TO_CHAR(V.TIPO_DOCUMENTO)"),
      AMBOS("cMunFG_B12", "NVL(V.CODIGO_MUNICIPIO_FG, E.CODIGO_MUNICIPIO)"),
      AMBOS("tpImp_B21", "'1'"),
      AMBOS("tpEmis_B22", "TO_CHAR(V.FORMA_EMISSAO)"),
      AMBOS("cDV_B23", "SUBSTR(V.CHAVE_ACESSO, 44, 1)"),
      AMBOS("tpAmb_B24", "TO_CHAR(NVL(P.IDENTIFICACAO_AMBIENTE_NFE, 2))"),
      AMBOS("finNFe_B25", "TO_CHAR(NVL(V.FINALIDADE_EMISSAO, 1))"),
      AMBOS("indFinal_B25a",
            "CASE WHEN NVL(C.CONSUMIDOR_FINAL, 0) = 1 OR NVL(V.VALOR_ICMS_UF_DEST, 0) > 0 "
            "OR V.DEST_IE IS NULL OR NVL(V.DEST_INDICADOR_IE, 9) IN (9, 2) THEN '1' ELSE '0' END"),
      AMBOS("indPres_B25b", "CASE WHEN V.FINALIDADE_EMISSAO IN (2, 3) THEN '0' ELSE '9' END"),
      SO4("indIntermed_b25c", "CASE WHEN " VIGENTE("2020.006", "1.00") " OR " VIGENTE("2020.006", "1.10")
                              " THEN TO_CHAR(NVL(V.INDICADOR_INTERMEDIADOR, 0)) END"),
      AMBOS("procEmi_B26", "'0'"),
      AMBOS("verProc_B27", "'Tramonta ERP'"),
      AMBOS("dhCont_B28", "CASE WHEN V.FORMA_EMISSAO <> 1 THEN " DH("V.DATA_CONTINGENCIA") " END"),
      AMBOS("xJust_B29", "CASE WHEN V.FORMA_EMISSAO <> 1 THEN V.JUSTIFICATIVA_CONTINGENCIA END"),
      AMBOS("CNPJ_C02", "CASE WHEN E.TIPO_PESSOA = 'F' THEN NULL ELSE KORVA.SO_NUMERO(E.CGC) END"),
      AMBOS("CPF_C02a", "CASE WHEN E.TIPO_PESSOA = 'F' THEN KORVA.SO_NUMERO(E.CGC) END"),
      AMBOS("xNome_C03", "E.RAZAO_SOCIAL"),
      AMBOS("xFant_C04", "E.NOME_FANTASIA"),
      AMBOS("xLgr_C06", "E.LOGRADOURO"),
      AMBOS("nro_C07", "E.NUMERO"),
      AMBOS("xCpl_C08", "E.COMPLEMENTO"),
      AMBOS("xBairro_C09", "E.BAIRRO"),
      AMBOS("cMun_C10", "E.CODIGO_MUNICIPIO"),
      AMBOS("xMun_C11", "E.CIDADE"),
      AMBOS("UF_C12", "E.UF"),
      AMBOS("CEP_C13", "KORVA.SO_NUMERO(E.CEP)"),
      AMBOS("cPais_C14", "'1058'"),
      AMBOS("xPais_C15", "'BRASIL'"),
      AMBOS("fone_C16", "KORVA.SO_NUMERO(E.TELEFONE)"),
      AMBOS("IE_C17", "KORVA.SO_NUMERO(E.INSCRICAO_ESTADUAL)"),
      AMBOS("IEST_C18", "KORVA.SO_NUMERO(E.INSCRICAO_ESTADUAL_ST)"),
      AMBOS("CRT_C21", "TO_CHAR(NVL(E.REGIME_TRIBUTARIO, 3))"),
      AMBOS("CNPJ_E02", "CASE WHEN " DEST_NUMERO " IS NULL OR NVL(V.DEST_UF, ' ') = 'EX' THEN ' ' "
                        "WHEN LENGTH(" DEST_NUMERO ") = 14 THEN " DEST_NUMERO " END"),
      AMBOS("CPF_E03", "CASE WHEN NVL(V.DEST_UF, ' ') <> 'EX' AND LENGTH(" DEST_NUMERO ") < 14 THEN " DEST_NUMERO
                       " END"),
      AMBOS("idEstrangeiro_E03a", "CASE WHEN V.DEST_UF = 'EX' THEN NVL(V.DEST_CPF_CNPJ, ' ') END"),
      AMBOS("xNome_E04", "CASE WHEN NVL(P.IDENTIFICACAO_AMBIENTE_NFE, 2) = 2 "
                         "THEN 'NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL' ELSE V.DEST_NOME END"),
      AMBOS("indIEDest_E16a", "TO_CHAR(NVL(V.DEST_INDICADOR_IE, 9))"),
      AMBOS("xLgr_E06", "V.DEST_LOGRADOURO"),
      AMBOS("nro_E07", "V.DEST_NUMERO"),
      AMBOS("xCpl_E08", "V.DEST_COMPLEMENTO"),
      AMBOS("xBairro_E09", "V.DEST_BAIRRO"),
      AMBOS("cMun_E10", "V.DEST_CODIGO_MUNICIPIO"),
      AMBOS("xMun_E11", "V.DEST_MUNICIPIO"),
      AMBOS("UF_E12", "V.DEST_UF"),
      AMBOS("CEP_E13", "KORVA.SO_NUMERO(V.DEST_CEP)"),
      AMBOS("cPais_E14", "NVL(V.DEST_CODIGO_PAIS, '1058')"),
      AMBOS("xPais_E15", "NVL(V.DEST_PAIS, 'BRASIL')"),
      AMBOS("fone_E16", "KORVA.SO_NUMERO(V.DEST_TELEFONE)"),
      AMBOS("IE_E17", "CASE WHEN NVL(V.DEST_INDICADOR_IE, 9) = 1 THEN KORVA.SO_NUMERO(V.DEST_IE) END"),
      AMBOS("ISUF_E18", "V.DEST_INSCRICAO_SUFRAMA"),
      AMBOS("email_E19", "SUBSTR(TRIM(C.EMAIL), 1, 60)"),
      AMBOS("vBC_W03", ICMS_ZERADO("V.VALOR_BASE_ICMS")),
      AMBOS("vICMS_W04", ICMS_ZERADO("V.VALOR_ICMS")),
      AMBOS("vICMSDeson_W04a", Z2("V.VALOR_ICMS_DESONERADO")),
      AMBOS("vBCST_W05", Z2("V.VALOR_BASE_ICMS_ST")),
      AMBOS("vST_W06", Z2("V.VALOR_ICMS_ST")),
      SO4("vFCPST_W06a", Z2("V.VALOR_FCP_ST")),
      SO4("vFCPSTRet_W06b", Z2("V.VALOR_FCP_ST_RET")),
      SO4("qBCMono_W06b1", SE_MONO(Z2("V.QTD_BC_MONO"))),
      SO4("vICMSMono_W06c", SE_MONO(Z2("V.VALOR_ICMS_MONO"))),
      SO4("qBCMonoReten_W06c1", SE_MONO(Z2("V.QTD_BC_MONO_RETEN"))),
      SO4("vICMSMonoReten_W06d", SE_MONO(Z2("V.VALOR_ICMS_MONO_RETEN"))),
      SO4("qBCMonoRet_W06d1", SE_MONO(Z2("V.QTD_BC_MONO_RET"))),
      SO4("vICMSMonoRet_W06e", SE_MONO(Z2("V.VALOR_ICMS_MONO_RET"))),
      AMBOS("vProd_W07", Z2("V.VALOR_PRODUTOS")),
      AMBOS("vFrete_W08", Z2("V.VALOR_FRETE")),
      AMBOS("vSeg_W09", Z2("V.VALOR_SEGURO")),
      AMBOS("vDesc_W10", Z2("V.VALOR_DESCONTO")),
      AMBOS("vII_W11", Z2("V.VALOR_II")),
      AMBOS("vIPI_W12", Z2("V.VALOR_IPI")),
      SO4("vIPIDevol_W12a", Z2("V.VALOR_IPI_DEVOL")),
      AMBOS("vPIS_W13", Z2("V.VALOR_PIS")),
      AMBOS("vCOFINS_W14", Z2("V.VALOR_COFINS")),
      AMBOS("vOutro_W15", Z2("V.VALOR_OUTROS")),
      AMBOS("vNF_W16", Z2("V.VALOR_TOTAL")),
      AMBOS("vTotTrib_W16a", Z2("V.VALOR_TOTAL_TRIBUTOS")),
      AMBOS("modFrete_X02", "TO_CHAR(NVL(V.MODALIDADE_FRETE, 9))"),
      AMBOS("CNPJ_X04", "CASE WHEN LENGTH(" TRANSP_NUMERO ") = 14 THEN " TRANSP_NUMERO " END"),
      AMBOS("CPF_X05", "CASE WHEN LENGTH(" TRANSP_NUMERO ") < 14 THEN " TRANSP_NUMERO " END"),
      AMBOS("xNome_X06", "V.TRANSP_NOME"),
      AMBOS("IE_X07", "KORVA.SO_NUMERO(V.TRANSP_IE)"),
      AMBOS("xEnder_X08", "V.TRANSP_ENDERECO"),
      AMBOS("xMun_X09", "V.TRANSP_MUNICIPIO"),
      AMBOS("UF_X10", "V.TRANSP_UF"),
      AMBOS("placa_X19", COM_VEICULO(PLACA("V.PLACA_VEICULO"))),
      AMBOS("UF_X20", COM_VEICULO("V.UF_VEICULO")),
      AMBOS("RNTC_X21", COM_VEICULO("V.RNTC")),
      AMBOS("placa_X23", COM_VEICULO(PLACA("V.PLACA_REBOQUE"))),
      AMBOS("UF_X24", COM_VEICULO("KORVA_FRO.PKG_EQUIPAMENTO.UF_PLACA(" PLACA("V.PLACA_REBOQUE") ")")),
      AMBOS("qVol_X27", "TO_CHAR(V.QUANTIDADE_VOLUMES)"),
      AMBOS("esp_X28", "V.ESPECIE_VOLUMES"),
      AMBOS("marca_X29", "V.MARCA_VOLUMES"),
      AMBOS("pesoL_X31", F3("V.PESO_LIQUIDO")),
      AMBOS("pesoB_X32", F3("V.PESO_BRUTO")),
      AMBOS("nLacre_X34", "V.NUMERO_LACRE"),
      AMBOS("infCpl_Z03", "V.INFORMACOES_COMPLEMENTARES"),
      AMBOS("impressora", ":impressora_edoc"),
      AMBOS("idDest_B11a", "CASE WHEN V.DEST_UF = 'EX' THEN '3' WHEN V.DEST_UF = E.UF THEN '1' ELSE '2' END"),
      AMBOS("vFCPUFDest_W04c", Z2("V.VALOR_FCP_UF_DEST")),
      AMBOS("vICMSUFDest_W04e", Z2("V.VALOR_ICMS_UF_DEST")),
      AMBOS("vICMSUFRemet_W04g", Z2("V.VALOR_ICMS_UF_REMET")),
      SO4("vFCP_W04h", Z2("V.VALOR_FCP")),
      AMBOS("vServ_X12", SE_RETENCAO(F2("V.VALOR_SERVICO_RET"))),
      AMBOS("vBCRet_X13", SE_RETENCAO(F2("V.VALOR_BC_RET"))),
      AMBOS("pICMSRet_X14", SE_RETENCAO(FP("V.ALIQUOTA_ICMS_RET"))),
      AMBOS("vICMSRet_X15", SE_RETENCAO(F2("V.VALOR_ICMS_RET"))),
      AMBOS("CFOP_X16", SE_RETENCAO("V.CFOP_RET")),
      AMBOS("cMunFG_X17", SE_RETENCAO("V.MUNICIPIO_RET")),
      SO4("CNPJ_ZD02", "KORVA.SO_NUMERO(P.RESP_TEC_CNPJ)"),
      SO4("XCONTATO_ZD04", "P.RESP_TEC_CONTATO"),
      SO4("EMAIL_ZD05", "P.RESP_TEC_EMAIL"),
      SO4("FONE_ZD06", "KORVA.SO_NUMERO(P.RESP_TEC_FONE)"),
      SO4("idCSRT_ZD08", SE_CSRT("P.ID_CSRT_RESP_TECNICO")),
      SO4("hashCSRT_ZD09", SE_CSRT(":hashCSRT")),
  };
  return c;
}

// The installation that ships in boxes.
#define EM_CAIXAS                                                                                             \
  "((SELECT UPPER(MIN(K.NAME)) FROM KORVA.PARAMETERS K) = 'DOLVANEBEEF' AND I.QTD_EXPEDIDA IS NOT NULL "     \
  "AND NVL(I.QTD_EMBALAGEM, 0) > 1)"
// The GTIN: a blank without EAN; in the later layout "SEM GTIN" when neither
// the commercial DUN-14 nor the EAN exists.
#define GTIN3(ean) "NVL(" ean ", ' ')"
// The DUN-14 wins over the EAN when both exist. Oracle stores an empty string as Null, so an empty
// code counts as missing too. The commercial and the taxable GTIN both pass the same I.DUN14 and
// differ only in the EAN behind it.
#define GTIN4(dun, ean) "CASE WHEN " dun " IS NULL AND " ean " IS NULL THEN 'SEM GTIN' ELSE NVL(" dun ", " ean ") END"
// Item 12 gives '000012'. Without a customer item number the row's own position stands in. LPAD
// also cuts: a number of more than six digits keeps only its first six. The columns using it ask
// for I.XPED first, so no item number goes out without an order number.
#define ITEM_PEDIDO "LPAD(TO_CHAR(NVL(I.NUMERO_ITEM_PEDIDO_CLIENTE, ROWNUM)), 6, '0')"

// Item fields that are stored as the layout has them: text, integer, or a
// number in one of the layout's formats.
#define TX(a, col) AMBOS(a, "I." col)
// The forms ending in 4 are the same formats for fields that exist only in the later layout; their
// layout-3 column is Null.
#define TX4(a, col) SO4(a, "I." col)
// A missing item value stays Null here, where the header totals wrapped in Z2 become '0'.
// Switching an item field to Z2 would therefore give a zero to items that have no such tax.
#define N2(a, col) AMBOS(a, F2("I." col))
// Two decimals, later layout only.
#define N2_4(a, col) SO4(a, F2("I." col))
// The column name is pasted behind "I.", so these macros suit plain columns. A calculated item
// value has to be written with AMBOS and the format macro, as qCom_I10 is.
#define N4(a, col) AMBOS(a, F4("I." col))
// Four decimals, later layout only; used for the single-phase quantities.
#define N4_4(a, col) SO4(a, F4("I." col))
// Serves percentages and also the per-unit rates vAliqProd_Q11 and vAliqProd_S10, which share FP's
// limit of three digits before the point.
#define PC(a, col) AMBOS(a, FP("I." col))
// Rate format, later layout only.
#define PC4(a, col) SO4(a, FP("I." col))

// Counterpart of ColunasCabecalho for the items. The expressions may use only I, ROWNUM and binds,
// since Q_TagsNFeItem offers no other row source. :EMPRESA, :MODELO_DOC and :AMBIENTE come in
// through VIGENTE_ITEM.
const std::vector<Coluna>& ColunasItem() {
  // When EM_CAIXAS holds, unit, quantity and price change together so that their product stays the
  // same: 120 units at 2.50 in packages of 12 become 10.0000 'CX' at 30.0000000000, still 300.00
  // as in vProd_I11. The three must keep the same condition. The package test needs more than 1
  // per package, which also rules out dividing by zero or Null. A TIPO_DEVOLUCAO of 'V' is tested
  // before it and sends quantity '0'. The taxable unit, quantity and price are not converted.
  static const std::vector<Coluna> c = {
      AMBOS("nItem_H02", "TO_CHAR(ROWNUM)"),
      TX("cProd_I02", "CPROD_I02"),
      {"cEAN_I03", GTIN3("I.CEAN_I03"), GTIN4("I.DUN14", "I.CEAN_I03")},
      SO4("cBarra_I03a", "CASE WHEN " VIGENTE_ITEM("2020.005", "1.00") " THEN I.CBARRA_I03A END"),
      TX("xProd_I04", "XPROD_I04"),
      TX("NCM_I05", "NCM_I05"),
      TX("CEST_I05c", "CEST_I05C"),
      TX4("indEscala_I05d", "INDESCALA_I05D"),
      TX4("CNPJFab_I05e", "CNPJFAB_I05E"),
      TX4("cBenef_I05f", "CBENEF_I05F"),
      TX("EXTIPI_I06", "EXTIPI_I06"),
      TX("CFOP_I08", "CFOP_I08"),
      AMBOS("uCom_I09", "CASE WHEN " EM_CAIXAS " THEN 'CX' ELSE I.UCOM_I09 END"),
      AMBOS("qCom_I10", "CASE WHEN I.TIPO_DEVOLUCAO = 'V' THEN '0' WHEN " EM_CAIXAS
                        " THEN " F4("I.QCOM_I10 / I.QTD_EMBALAGEM") " ELSE " F4("I.QCOM_I10") " END"),
      AMBOS("vUnCom_I10a", "CASE WHEN " EM_CAIXAS " THEN " F10("I.VUNCOM_I10A * I.QTD_EMBALAGEM")
                           " ELSE " F10("I.VUNCOM_I10A") " END"),
      N2("vProd_I11", "VPROD_I11"),
      {"cEANTrib_I12", GTIN3("I.CEANTRIB_I12"), GTIN4("I.DUN14", "I.CEANTRIB_I12")},
      SO4("cBarraTrib_I71", "CASE WHEN " VIGENTE_ITEM("2020.005", "1.00") " THEN I.CBARRATRIB_I71 END"),
      TX("uTrib_I13", "UTRIB_I13"),
      N4("qTrib_I14", "QTRIB_I14"),
      AMBOS("vUnTrib_I14a", F10("I.VUNTRIB_I14A")),
      N2("vFrete_I15", "VFRETE_I15"),
      N2("vSeg_I16", "VSEG_I16"),
      N2("vDesc_I17", "VDESC_I17"),
      N2("vOutro_I17a", "VOUTRO_I17A"),
      AMBOS("indTot_I17b", "'1'"),
      TX("infAdProd_V01", "INFADPROD_V01"),
      TX("orig_N11", "ORIG_N11"),
      TX("CST_N12", "CST_N12"),
      TX("modBC_N13", "MODBC_N13"),
      N2("vBC_N15", "VBC_N15"),
      PC("pICMS_N16", "PICMS_N16"),
      N2("vICMS_N17", "VICMS_N17"),
      N2_4("vBCFCP_N17a", "VBCFCP_N17A"),
      PC4("pFCP_N17b", "PFCP_N17B"),
      N2_4("vFCP_N17c", "VFCP_N17C"),
      N2_4("vBCFCPST_N23a", "VBCFCPST_N23A"),
      PC4("pFCPST_N23b", "PFCPST_N23B"),
      N2_4("vFCPST_N23d", "VFCPST_N23D"),
      PC4("pST_N26a", "PST_N26A"),
      N2_4("vICMSSubstituto_N26b", "VICMSSUBSTITUTO_N26B"),
      N2_4("vBCFCPSTRet_N27a", "VBCFCPSTRET_N27A"),
      PC4("pFCPSTRet_N27b", "PFCPSTRET_N27B"),
      N2_4("vFCPSTRet_N27d", "VFCPSTRET_N27D"),
      N2("vICMSDeson_N28a", "VICMSDESON_N28A"),
      N4_4("qBCMono_N37a", "QBCMONO_N37A"),
      PC4("adRemICMS_N38", "ADREMICMS_N38"),
      N2_4("vICMSMono_N39", "VICMSMONO_N39"),
      TX("modBCST_N18", "MODBCST_N18"),
      PC("pMVAST_N19", "PMVAST_N19"),
      N2("vBCST_N21", "VBCST_N21"),
      PC("pICMSST_N22", "PICMSST_N22"),
      N2("vICMSST_N23", "VICMSST_N23"),
      N4_4("qBCMonoReten_N39a", "QBCMONORETEN_N39A"),
      PC4("adRemICMSReten_N40", "ADREMICMSRETEN_N40"),
      N2_4("vICMSMonoReten_N41", "VICMSMONORETEN_N41"),
      PC4("pRedAdRem_N47", "PREDADREM_N47"),
      TX4("motRedAdRem_N48", "MOTREDADREM_N48"),
      PC("pRedBC_N14", "PREDBC_N14"),
      PC("pRedBCST_N20", "PREDBCST_N20"),
      TX("motDesICMS_N28", "MOTDESICMS_N28"),
      N2("VICMSOP_N16A", "VICMSOP_N16A"),
      PC("PDIF_N16B", "PDIF_N16B"),
      N2("VICMSDIF_N16C", "VICMSDIF_N16C"),
      N2_4("vICMSMonoOP_N41a", "VICMSMONOOP_N41A"),
      PC4("pDif_n42", "PDIF_N42"),
      N2_4("vICMSMonoDif_N43", "VICMSMONODIF_N43"),
      N2("vBCSTRet_N26", "VBCSTRET_N26"),
      N2("vICMSSTRet_N27", "VICMSSTRET_N27"),
      N2("vBCSTDest_N31", "VBCSTDEST_N31"),
      N2("vICMSSTDest_N32", "VICMSSTDEST_N32"),
      N2_4("vICMSDeson_N27a", "VICMSDESON_N27A"),
      N4_4("qBCMonoRet_N43a", "QBCMONORET_N43A"),
      PC4("adRemICMSRet_N44", "ADREMICMSRET_N44"),
      N2_4("vICMSMonoRet_N45", "VICMSMONORET_N45"),
      TX("CSOSN_N12a", "CSOSN_N12A"),
      PC("pCredSN_N29", "PCREDSN_N29"),
      N2("vCredICMSSN_N30", "VCREDICMSSN_N30"),
      TX("cEnq_O06", "CENQ_O06"),
      TX("CST_O09", "CST_O09"),
      N2("vBC_O10", "VBC_O10"),
      PC("pIPI_O13", "PIPI_O13"),
      N2("vIPI_O14", "VIPI_O14"),
      N2("vBC_P02", "VBC_P02"),
      N2("vDespAdu_P03", "VDESPADU_P03"),
      N2("vII_P04", "VII_P04"),
      N2("vIOF_P05", "VIOF_P05"),
      TX("CST_Q06", "CST_Q06"),
      N2("vBC_Q07", "VBC_Q07"),
      PC("pPis_Q08", "PPIS_Q08"),
      N2("vPIS_Q09", "VPIS_Q09"),
      N4("qBCProd_Q10", "QBCPROD_Q10"),
      PC("vAliqProd_Q11", "VALIQPROD_Q11"),
      TX("CST_S06", "CST_S06"),
      N2("vBC_S07", "VBC_S07"),
      PC("pcofins_S08", "PCOFINS_S08"),
      N2("vcofins_S11", "VCOFINS_S11"),
      N4("qBCProd_S09", "QBCPROD_S09"),
      PC("vAliqProd_S10", "VALIQPROD_S10"),
      SO3("cProdANP_L102", "I.CPRODANP"),
      SO3("UFCons_L120", "I.UFCONS"),
      N2("vTotTrib_M02", "VTOTTRIB_M02"),
      SO4("UFCons_LA06", "I.UFCONS"),
      SO4("cProdANP_LA02", "I.CPRODANP"),
      TX4("descANP_LA03", "DESCANP_LA03"),
      PC4("pBio_LA17", "PBIO_LA17"),
      TX4("nRECOPI_LB01", "NRECOPI_LB01"),
      N2("vBCUFDest_NA03", "VBCUFDEST_NA03"),
      N2_4("vBCFCPUfDest_NA04", "VBCFCPUFDEST_NA04"),
      PC("pFCPUFDest_NA05", "PFCPUFDEST_NA05"),
      PC("pICMSUFDest_NA07", "PICMSUFDEST_NA07"),
      PC("pICMSInter_NA09", "PICMSINTER_NA09"),
      PC("pICMSInterPart_NA11", "PICMSINTERPART_NA11"),
      N2("vFCPUFDest_NA13", "VFCPUFDEST_NA13"),
      N2("vICMSUFDest_NA15", "VICMSUFDEST_NA15"),
      N2("vICMSUFRemet_NA17", "VICMSUFREMET_NA17"),
      SO3("xPED_I30", "I.XPED"),
      SO3("nItemPed_I31", "CASE WHEN I.XPED IS NOT NULL THEN " ITEM_PEDIDO " END"),
      SO4("xPED_I60", "I.XPED"),
      SO4("nItemPed_I61", "CASE WHEN I.XPED IS NOT NULL THEN " ITEM_PEDIDO " END"),
  };
  return c;
}

// Builds one SELECT of a two-branch query. origem must hold FROM and an open WHERE and end in a
// line break. condicao must begin with AND and end in the bare expression for the version's first
// digit, because the comparison is added here. chave is the key expression with its alias.
std::string Ramo(const std::vector<Coluna>& colunas, bool layout3, const std::string& chave,
                 const std::string& origem, const std::string& condicao) {
  std::string s = "SELECT ";
  bool primeira = true;
  for (const Coluna& c : colunas) {
    // Picks this branch's expression; a null pointer means the layout does not have the field.
    const char* e = layout3 ? c.layout3 : c.layout4;
    // The separator goes before each column except the first, so the key can later be added with
    // its own leading comma.
    s += primeira ? "" : ",\n       ";
    // The null test must come before the std::string is made, since building one from a null
    // pointer is undefined. "NULL" plus the alias keeps the column's place in the branch.
    s += std::string(e ? e : "NULL") + " " + c.alias;
    primeira = false;
  }
  // The key has to stay last, as the readers of tag queries take the last column as the key and
  // write no line for it. New fields go into the column tables, not after this.
  s += ",\n       " + chave + " /* Chave - Não gera tag - Sempre deixar na ultima coluna */\n";
  s += origem;
  // The two endings exclude each other: for a version '3.10' the first digit is '3' and only the
  // layout-3 branch gives rows, for '4.00' only the other. A Null digit satisfies neither.
  s += condicao + (layout3 ? " = '3'" : " <> '3'");
  return s;
}

}  // namespace

// The text is put together on the first call and kept in a function-local static, which C++
// initialises once even with several threads. The returned reference stays valid for the rest of
// the program.
const std::string& Q_TagsNFe() {
  static const std::string texto = [] {
    // Parameters and company are inner joins, so an invoice whose company lacks either row gives
    // no header at all. The customer is an outer join and may be missing. Only invoices with
    // VISUALIZAR = 1 come through.
    const std::string origem =
        "  FROM KORVA_NFE.VW_NFE2 V, KORVA_NFE.PARAMETROS P, KORVA_FIS.EMPRESA E, KORVA_FIN.CLIENTE C\n"
        " WHERE V.ID_NOTA_FISCAL = :id_nota\n"
        "   AND V.VISUALIZAR = 1\n"
        "   AND P.CODIGO_EMPRESA = V.CODIGO_EMPRESA\n"
        "   AND E.CODIGO_EMPRESA = V.CODIGO_EMPRESA\n"
        "   AND C.CODIGO_CLIENTE (+) = V.CODIGO_CLIENTE\n";
    // A company without a version counts as '4' and takes the later branch. The comparison is left
    // open for Ramo to complete.
    const std::string condicao = "   AND SUBSTR(NVL(P.VERSAO_XML, '4'), 1, 1)";
    // In a UNION ALL the first branch names the columns and the second is matched by position.
    // Both are built from the same table with the same key, so they cannot drift apart.
    return Ramo(ColunasCabecalho(), true, "V.ID_NOTA_FISCAL id_nota", origem, condicao) + "\nUNION ALL\n" +
           Ramo(ColunasCabecalho(), false, "V.ID_NOTA_FISCAL id_nota", origem, condicao);
  }();
  return texto;
}

// The inner query sorts before ROWNUM is given out; with ORDER BY on the same level the numbers
// would follow the unsorted rows. The version condition does not depend on the item, so a branch
// passes all rows or none and the numbers run from 1 without gaps. WHERE 1 = 1 is there so that
// the condition can start with AND.
const std::string& Q_TagsNFeItem() {
  static const std::string texto = [] {
    // ROWNUM numbers the items in their order.
    const std::string origem =
        "  FROM (SELECT X.* FROM KORVA_NFE.VW_ITEM_NFE2 X\n"
        "         WHERE X.ID_NOTA_FISCAL = :id_nota_fiscal\n"
        "         ORDER BY X.NUMERO_ITEM, X.ID_ITEM_NOTA) I\n"
        " WHERE 1 = 1\n";
    // Reads the version through a subquery, as the item rows are not joined to the parameters. The
    // NVL covers a parameter row without a version. If the company has no parameter row the
    // subquery is Null, neither branch matches and no item is returned.
    const std::string condicao =
        "   AND (SELECT SUBSTR(NVL(P.VERSAO_XML, '4'), 1, 1) FROM KORVA_NFE.PARAMETROS P"
        " WHERE P.CODIGO_EMPRESA = :EMPRESA)";
    // The item number is text, and sorted as text '10' would come before '2', hence TO_NUMBER. The
    // outer SELECT is needed to sort the united rows by an expression. It reads the alias in its
    // folded form, so renaming nItem_H02 in the column table breaks this line.
    return "SELECT *\n  FROM (" + Ramo(ColunasItem(), true, "I.ID_ITEM_NOTA id_item_nota", origem, condicao) +
           "\nUNION ALL\n" + Ramo(ColunasItem(), false, "I.ID_ITEM_NOTA id_item_nota", origem, condicao) +
           ")\n ORDER BY TO_NUMBER(NITEM_H02)";
  }();
  return texto;
}

// For groups that have no key of their own: a constant 0 fills the last column. It ends with a
// line break, so the FROM part can follow directly.
#define CHAVE_ZERO "0 chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */\n"
// All reference queries read the same table and differ in the type code. The code is joined into
// the literal at compile time, so it must be a string literal and not a variable. Sorting by the
// row's id keeps the references in a stable order.
#define REFERENCIAS(tipo) \
  "  FROM KORVA_NFE.NOTA_FISCAL_REFERENCIA R\n WHERE R.ID_NOTA_FISCAL = :id_nota\n   AND R.TIPO = '" tipo "'\n" \
  " ORDER BY R.ID_NOTA_FISCAL_REFERENCIA"

// Type 'CE' fills the B13 to B20 names, and the BA names are Null except refCTe_BA19. The key and
// the separate document fields are sent side by side, without the choice between them that
// Q_nfRef_Exportacao_indireta makes.
const char* const Q_TagsNFeRefComplementoEntrada =
    "SELECT R.CHAVE_ACESSO refNFe_B13, R.CODIGO_UF cUF_B15, R.AAMM AAMM_B16, R.CNPJ CNPJ_B17, R.MODELO mod_B18,\n"
    "       R.SERIE serie_B19, R.NUMERO nNF_B20, NULL refNFe_BA02, NULL cUF_BA04, NULL AAMM_BA05, NULL CNPJ_BA06,\n"
    "       NULL mod_BA07, NULL serie_BA08, NULL nNF_BA09, NULL cUF_BA11, NULL AAMM_BA12, NULL CNPJ_BA13,\n"
    "       NULL CPF_BA14, NULL IE_BA15, NULL mod_BA16, NULL serie_BA17, NULL nNF_BA18, R.CHAVE_CTE refCTe_BA19,\n"
    "       NULL refECF_BA20, NULL mod_BA21, NULL nECF_BA22, NULL nCOO_BA23,\n"
    "       " CHAVE_ZERO REFERENCIAS("CE");

// The access key excludes the rest: with a key only refNFe_BA02 is filled, and without one the
// document is described by UF, month, CNPJ, model, series and number.
const char* const Q_nfRef_Exportacao_indireta =
    "SELECT R.CHAVE_ACESSO refNFe_BA02,\n"
    "       CASE WHEN R.CHAVE_ACESSO IS NULL THEN R.CODIGO_UF END cUF_BA04,\n"
    "       CASE WHEN R.CHAVE_ACESSO IS NULL THEN R.AAMM END AAMM_BA05,\n"
    "       CASE WHEN R.CHAVE_ACESSO IS NULL THEN R.CNPJ END CNPJ_BA06,\n"
    "       CASE WHEN R.CHAVE_ACESSO IS NULL THEN R.MODELO END mod_BA07,\n"
    "       CASE WHEN R.CHAVE_ACESSO IS NULL THEN R.SERIE END serie_BA08,\n"
    "       CASE WHEN R.CHAVE_ACESSO IS NULL THEN R.NUMERO END nNF_BA09,\n"
    "       " CHAVE_ZERO REFERENCIAS("EI");

// Each row fills one of three groups. With an access key it is refNFe_BA02 alone; without one,
// models '01' and '02' fill BA04 to BA09 and model '04' fills BA11 to BA18, including CPF and IE.
// So a '04' without key leaves cUF_BA04 Null and sets cUF_BA11. refCTe_BA19 does not depend on
// this choice. The conditions must stay the same within a group, or a reference would go out half
// filled.
const char* const Q_TagsNFeRefDevolucao =
    "SELECT NULL refNFe_B13, R.CHAVE_ACESSO refNFe_BA02, NULL cUF_B15,\n"
    "       CASE WHEN R.CHAVE_ACESSO IS NULL AND R.MODELO IN ('01', '02') THEN R.CODIGO_UF END cUF_BA04,\n"
    "       NULL cUF_B20b, CASE WHEN R.CHAVE_ACESSO IS NULL AND R.MODELO = '04' THEN R.CODIGO_UF END cUF_BA11,\n"
    "       NULL AAMM_B16, CASE WHEN R.CHAVE_ACESSO IS NULL AND R.MODELO IN ('01', '02') THEN R.AAMM END AAMM_BA05,\n"
    "       NULL AAMM_B20c, CASE WHEN R.CHAVE_ACESSO IS NULL AND R.MODELO = '04' THEN R.AAMM END AAMM_BA12,\n"
    "       NULL CNPJ_B17, CASE WHEN R.CHAVE_ACESSO IS NULL AND R.MODELO IN ('01', '02') THEN R.CNPJ END CNPJ_BA06,\n"
    "       NULL CNPJ_B20d, CASE WHEN R.CHAVE_ACESSO IS NULL AND R.MODELO = '04' THEN R.CNPJ END CNPJ_BA13,\n"
    "       NULL CPF_B20e, CASE WHEN R.CHAVE_ACESSO IS NULL AND R.MODELO = '04' THEN R.CPF END CPF_BA14,\n"
    "       NULL IE_B20f, CASE WHEN R.CHAVE_ACESSO IS NULL AND R.MODELO = '04' THEN R.IE END IE_BA15,\n"
    "       NULL mod_B18, R.CHAVE_CTE refCTe_BA19,\n"
    "       CASE WHEN R.CHAVE_ACESSO IS NULL AND R.MODELO IN ('01', '02') THEN R.MODELO END mod_BA07,\n"
    "       NULL mod_B20g, CASE WHEN R.CHAVE_ACESSO IS NULL AND R.MODELO = '04' THEN R.MODELO END mod_BA16,\n"
    "       NULL serie_B19, CASE WHEN R.CHAVE_ACESSO IS NULL AND R.MODELO IN ('01', '02') THEN R.SERIE END serie_BA08,\n"
    "       NULL serie_B20h, CASE WHEN R.CHAVE_ACESSO IS NULL AND R.MODELO = '04' THEN R.SERIE END serie_BA17,\n"
    "       NULL nNF_B20, CASE WHEN R.CHAVE_ACESSO IS NULL AND R.MODELO IN ('01', '02') THEN R.NUMERO END nNF_BA09,\n"
    "       CASE WHEN R.CHAVE_ACESSO IS NULL AND R.MODELO = '04' THEN R.NUMERO END nNF_BA18,\n"
    "       " CHAVE_ZERO REFERENCIAS("DV");

// For reference types that are given by access key alone. The queries built from it share one
// column layout and differ only in the type code.
#define SO_CHAVE(tipo) "SELECT R.CHAVE_ACESSO refNFe_BA02,\n       " CHAVE_ZERO REFERENCIAS(tipo)

const char* const Q_TagsNFeRefEntradaDocumentos = SO_CHAVE("EN");
const char* const Q_TagsNFeRefSaidaDocumentos = SO_CHAVE("SA");
const char* const Q_TagsNFeRefCupom = SO_CHAVE("CU");
const char* const Q_TagsNFeRefDevolucaoExportIndireta = SO_CHAVE("DX");

// A coupon without a stored model is sent as '2D'.
const char* const Q_TagsNFeRefECF =
    "SELECT NVL(R.MODELO, '2D') mod_BA21, R.NUMERO_ECF nECF_BA22, R.COO nCOO_BA23,\n"
    "       " CHAVE_ZERO REFERENCIAS("EC");

// The CPF is used only when there is no CNPJ at all, so at most one of the two is filled. A
// missing model becomes '04', and refNFe_BA02 stays Null because these documents are described
// field by field.
const char* const Q_TagsNFeRefNotasProdutor =
    "SELECT NULL cUF_B20b, R.CODIGO_UF cUF_BA11, NULL AAMM_B20c, R.AAMM AAMM_BA12, NULL CNPJ_B20d,\n"
    "       CASE WHEN LENGTH(R.CNPJ) = 14 THEN R.CNPJ END CNPJ_BA13, NULL CPF_B20e,\n"
    "       CASE WHEN R.CNPJ IS NULL THEN R.CPF END CPF_BA14, NULL IE_B20f, R.IE IE_BA15, NULL mod_B20g,\n"
    "       NVL(R.MODELO, '04') mod_BA16, NULL serie_B20h, R.SERIE serie_BA17, R.NUMERO nNF_BA18,\n"
    "       NULL REFNFE_BA02,\n"
    "       " CHAVE_ZERO REFERENCIAS("PR");

// The discount is Null only if three things hold together: the environment is not 2, the cut-off
// date is not reached and the discount is zero or missing. Otherwise a missing discount goes out
// as '0.00'. Rows whose VDUP is zero or Null are left out, so an invoice without a positive
// instalment has no invoice group.
const char* const Q_TagsNFeFatura =
    "SELECT F.NFAT nFat_Y03,\n"
    "       " F2("F.VORIG") " vOrig_Y04,\n"
    "       CASE WHEN :ambiente = 2 OR TRUNC(SYSDATE) >= TO_DATE('03/09/2018') OR NVL(F.VDESC, 0) <> 0\n"
    "            THEN " F2("NVL(F.VDESC, 0)") " END vDesc_Y05,\n"
    "       " F2("F.VLIQ") " vLiq_Y06,\n"
    "       F.ID_NOTA_FISCAL chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */\n"
    "  FROM KORVA_NFE.VW_FATURA2 F\n"
    " WHERE F.ID_NOTA_FISCAL = :id_nota\n"
    "   AND F.VDUP > 0\n"
    " ORDER BY F.NDUP";

// Has the same view and filter as Q_TagsNFeFatura, so the invoice group and its instalments exist
// or are missing together; change the filter in both. Instalment 1 gives '001', and LPAD would cut
// a number of four digits to its first three.
const char* const Q_TagsNFeDuplicatas =
    "SELECT LPAD(TO_CHAR(F.NDUP), 3, '0') nDup_Y08,\n"
    "       TO_CHAR(F.DVENC, 'YYYY-MM-DD') dVenc_Y09,\n"
    "       " F2("F.VDUP") " vDup_Y10,\n"
    "       F.ID_NOTA_FISCAL chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */\n"
    "  FROM KORVA_NFE.VW_FATURA2 F\n"
    " WHERE F.ID_NOTA_FISCAL = :id_nota\n"
    "   AND F.VDUP > 0\n"
    " ORDER BY F.NDUP, F.DVENC, F.VDUP";

// The boarding UF decides whether the group exists: without it there is no row, even if a place is
// stored. The older ZA02 and ZA03 names are kept as Null columns.
const char* const Q_TagsNFeExportacao =
    "SELECT NULL UFEmbarq_ZA02, NF.UF_EMBARQUE UFSaidaPais_ZA02, NULL xLocEmbarq_ZA03,\n"
    "       NF.LOCAL_EMBARQUE xLocExporta_ZA03,\n"
    "       " CHAVE_ZERO
    "  FROM KORVA_NFE.NOTA_FISCAL NF\n"
    " WHERE NF.ID_NOTA_FISCAL = :id_nota\n"
    "   AND NF.UF_EMBARQUE IS NOT NULL";

// Up to three kinds of note are joined, each with its own name and a fixed key 1, 2 or 3. ORDER BY
// 3 means the third column, that key, so a column added before it would change the sort. Each
// branch drops its row when the text is missing, and the container value also needs the company's
// switch. F2 turns that value into text, as the second column must have one type in all branches.
const char* const Q_ObsCont =
    "SELECT 'Filial' xCampo_Z05, P.OBS_CONT xTexto_Z06, 1 chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */\n"
    "  FROM KORVA_NFE.NOTA_FISCAL NF, KORVA_VEN.PEDIDO P\n"
    " WHERE NF.ID_NOTA_FISCAL = :id_nota\n"
    "   AND P.SEQUENCIAL_PEDIDO = NF.SEQUENCIAL_PEDIDO\n"
    "   AND P.OBS_CONT IS NOT NULL\n"
    "UNION ALL\n"
    "SELECT 'Precoce_MS' xCampo_Z05, A.NUMERO_MAPA_INCENTIVO xTexto_Z06, 2 chave\n"
    "  FROM KORVA_NFE.NOTA_FISCAL NF, KORVA_PEC.ACERTO_NOTA_FISCAL AN, KORVA_PEC.ACERTO A\n"
    " WHERE NF.ID_NOTA_FISCAL = :id_nota\n"
    "   AND AN.SEQUENCIAL_NOTA_ENTRADA = NF.SEQUENCIAL_NOTA\n"
    "   AND A.ID_ACERTO = AN.ID_ACERTO\n"
    "   AND A.NUMERO_MAPA_INCENTIVO IS NOT NULL\n"
    "UNION ALL\n"
    "SELECT 'ValorContainer' xCampo_Z05, " F2("NF.VALOR_CONTAINER") " xTexto_Z06, 3 chave\n"
    "  FROM KORVA_NFE.NOTA_FISCAL NF, KORVA_VEN.PARAMETROS VP\n"
    " WHERE NF.ID_NOTA_FISCAL = :id_nota\n"
    "   AND VP.CODIGO_EMPRESA = NF.CODIGO_EMPRESA\n"
    "   AND NVL(VP.INFORMA_VALOR_CONTAINER, 0) = 1\n"
    "   AND NF.VALOR_CONTAINER IS NOT NULL\n"
    " ORDER BY 3";

// Length 14 means CNPJ and any other length CPF, so a stored number lands in exactly one column.
// The row is returned even when the entity has no number, with both columns Null.
const char* const Q_TagsNFeAutorizaXML =
    "SELECT CASE WHEN LENGTH(KORVA.SO_NUMERO(E.CPF_CNPJ)) = 14 THEN KORVA.SO_NUMERO(E.CPF_CNPJ) END CNPJ_GA02,\n"
    "       CASE WHEN LENGTH(KORVA.SO_NUMERO(E.CPF_CNPJ)) <> 14 THEN KORVA.SO_NUMERO(E.CPF_CNPJ) END CPF_GA03,\n"
    "       A.ID_NOTA_FISCAL_AUTORIZA_XML chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */\n"
    "  FROM KORVA_NFE.NOTA_FISCAL_AUTORIZA_XML A, KORVA_VEN.ENTIDADE E\n"
    " WHERE A.ID_NOTA_FISCAL = :id_nota\n"
    "   AND E.ID_ENTIDADE = A.ID_ENTIDADE\n"
    " ORDER BY A.ID_NOTA_FISCAL_AUTORIZA_XML";

// The key is the item's id, not the declaration's, so several declarations of one item carry the
// same key.
const char* const Q_TagsNFeItemDI =
    "SELECT D.NUMERO_DI nDI_I19, TO_CHAR(D.DATA_DI, 'YYYY-MM-DD') dDI_I20, D.LOCAL_DESEMBARACO xLocDesemb_I21,\n"
    "       D.UF_DESEMBARACO UFDesemb_I22, D.UF_TERCEIRO ufTerceiro_I23e,\n"
    "       TO_CHAR(D.DATA_DESEMBARACO, 'YYYY-MM-DD') dDesemb_I23, TO_CHAR(D.VIA_TRANSPORTE) tpViaTransp_I23a,\n"
    "       " F2("D.VALOR_AFRMM") " vAFRMM_I23b, TO_CHAR(D.TIPO_INTERMEDIO) tpIntermedio_I23c,\n"
    "       KORVA.SO_NUMERO(D.CNPJ) cnpj_I23d, D.CODIGO_EXPORTADOR cExportador_I24,\n"
    "       D.ID_ITEM_NOTA chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */\n"
    "  FROM KORVA_NFE.ITEM_NOTA_DI D\n"
    " WHERE D.ID_ITEM_NOTA = :id_item_nota";

// nSeqAdic_I27 is the position in the sorted inner result and starts at 1 for each item. The sort
// has to stay inside, because ROWNUM is given out before an ORDER BY of its own level. The second
// sort column settles ties between equal addition numbers.
const char* const Q_TagsNFeItemDIAdicoes =
    "SELECT TO_CHAR(A.NUMERO_ADICAO) nAdicao_I26, TO_CHAR(ROWNUM) nSeqAdic_I27, A.CODIGO_FABRICANTE cFabricante_I28,\n"
    "       " F2("A.VALOR_DESCONTO") " vDescDI_I29, A.NUMERO_DRAWBACK nDraw_I29a,\n"
    "       A.ID_ITEM_NOTA_DI_ADICAO chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */\n"
    "  FROM (SELECT X.* FROM KORVA_NFE.ITEM_NOTA_DI_ADICAO X\n"
    "         WHERE X.ID_ITEM_NOTA = :id_item_nota\n"
    "         ORDER BY X.NUMERO_ADICAO, X.ID_ITEM_NOTA_DI_ADICAO) A";

// The quantity uses the four-decimal format of the item quantities, so 2.5 gives '2.5000'.
const char* const Q_TagsNFeItemExportacao =
    "SELECT X.NUMERO_DRAWBACK nDraw_I51, X.NUMERO_REGISTRO nRE_I53, X.CHAVE_NFE chNFe_I54,\n"
    "       " F4("X.QUANTIDADE") " qExport_I55,\n"
    "       X.ID_ITEM_NOTA chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */\n"
    "  FROM KORVA_NFE.ITEM_NOTA_EXPORTACAO X\n"
    " WHERE X.ID_ITEM_NOTA = :id_item_nota";

// The register number is cut to its first 12 characters, and the key is the row's own id. There is
// no drawback column here, unlike in Q_TagsNFeItemExportacao.
const char* const Q_DetExportIndireta =
    "SELECT SUBSTR(X.NUMERO_REGISTRO, 1, 12) nRE_I53, X.CHAVE_NFE_ENTRADA chNFe_I54,\n"
    "       " F4("X.QUANTIDADE") " qExport_I55,\n"
    "       X.ID_ITEM_NOTA_EXPORT_INDIRETA chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */\n"
    "  FROM KORVA_NFE.ITEM_NOTA_EXPORT_INDIRETA X\n"
    " WHERE X.ID_ITEM_NOTA = :id_item_nota\n"
    " ORDER BY X.ID_ITEM_NOTA_EXPORT_INDIRETA";

// The result column is spelled numero_drawnback and must be read by that name. No row means that
// the item does not exist; a Null value means that it has no drawback number.
const char* const Q_buscaDrawBack =
    "SELECT I.NUMERO_DRAWBACK numero_drawnback\n"
    "  FROM KORVA_NFE.ITEM_NOTA I\n"
    " WHERE I.ID_ITEM_NOTA = :id_item_nota";

// One row for each origin of the item, in the order of their ids. The share is in percent with
// four decimals, so a single origin gives '100.0000'.
const char* const Q_TagsNFeItemIndicadorOrigemCombustivel =
    "SELECT TO_CHAR(O.INDICADOR_IMPORTACAO) indImport_LA19, O.CODIGO_UF_ORIGEM cUFOrig_LA20,\n"
    "       " FP("O.PERCENTUAL_ORIGEM") " pOrig_LA21,\n"
    "       O.ID_ITEM_NOTA_ORIGEM_COMB chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */\n"
    "  FROM KORVA_NFE.ITEM_NOTA_ORIGEM_COMBUSTIVEL O\n"
    " WHERE O.ID_ITEM_NOTA = :id_item_nota\n"
    " ORDER BY O.ID_ITEM_NOTA_ORIGEM_COMB";

// Card brands by name, as the authority codes them.
#define BANDEIRA(b)                                                                                              \
  "DECODE(UPPER(" b "), 'VISA', '01', 'MASTERCARD', '02', 'AMEREICAN EXPRESS', '03', 'SOROCRED', '04',\n"       \
  "       'DINERS CLUB', '05', 'ELO', '06', 'HIPERCARD', '07', 'AURA', '08', 'CABAL', '09', 'ALELO', '10',\n"   \
  "       'BANES CARD', '11', 'CALCARD', '12', 'CREDZ', '13', 'DISCOVER', '14', 'GOODCARD', '15',\n"            \
  "       'GREENCARD', '16', 'HIPER', '17', 'JCB', '18', 'MAIS', '19', 'MAXVAN', '20', 'POLICARD', '21',\n"    \
  "       'REDECOMPRAS', '22', 'SODEXO', '23', 'VALECARD', '24', 'VEROCHEQUE', '25', 'VR', '26',\n"            \
  "       'TICKET', '27', '99')"
// The note is fixed and only its version varies. Company and model are binds here too, as the
// payment queries have no V.
#define VIGENTE_PAG(versao) \
  "TRUNC(SYSDATE) >= KORVA_PDV.DATAVIGENCIANOTATECNICA('2020.006', :EMPRESA, :MODELO_DOC, '" versao "', :AMBIENTE)"

// Returns rows only for invoices whose order is paid by a collection type 'CT'. The card history
// is outer-joined and cut down to its newest entry: with entries 7 and 9 only 9 counts, so the
// total is not repeated. The IS NULL test keeps orders without any history, whose brand then falls
// to '99', DECODE's default. A missing payment form becomes '03', and the amount is the invoice's
// whole total.
const char* const Q_TagsNFePagamentoCartao =
    "SELECT NVL(NF.FORMA_PGTO_SEFAZ, '03') TPAG_YA02,\n"
    "       CASE WHEN " VIGENTE_PAG("1.20") " THEN EC.DESCRICAO END xPag_YA02a,\n"
    "       " F2("NF.VALOR_TOTAL") " VPAG_YA03,\n"
    "       '1' TPINTEGRA_YA04A,\n"
    "       CASE WHEN " VIGENTE_PAG("1.10") " THEN KORVA.SO_NUMERO(EC.CNPJ_CREDENCIADORA) END CNPJ_YA05,\n"
    "       " BANDEIRA("H.BANDEIRA") " TBAND_YA06,\n"
    "       H.CODIGO_AUTORIZACAO CAUT_YA07,\n"
    "       '0.00' VTROCO_YA09,\n"
    "       CASE WHEN :ENVIOU_B25C = '1' THEN :CNPJ_INTERMED END CNPJ_YB02,\n"
    "       NULL idCadIntTran_YB02,\n"
    "       NF.ID_NOTA_FISCAL chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */\n"
    "  FROM KORVA_NFE.NOTA_FISCAL NF, KORVA_VEN.PEDIDO P, KORVA_FIN.ESPECIE_COBRANCA EC,\n"
    "       KORVA_VEN.HISTORICO_TRANSACAO_CARTAO H\n"
    " WHERE NF.ID_NOTA_FISCAL = :id_nota_fiscal\n"
    "   AND P.SEQUENCIAL_PEDIDO = NF.SEQUENCIAL_PEDIDO\n"
    "   AND EC.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA\n"
    "   AND EC.TIPO = 'CT'\n"
    "   AND H.SEQUENCIAL_PEDIDO (+) = P.SEQUENCIAL_PEDIDO\n"
    "   AND (H.ID_HISTORICO_TRANSACAO_CARTAO IS NULL\n"
    "        OR H.ID_HISTORICO_TRANSACAO_CARTAO = (SELECT MAX(H2.ID_HISTORICO_TRANSACAO_CARTAO)\n"
    "                                                FROM KORVA_VEN.HISTORICO_TRANSACAO_CARTAO H2\n"
    "                                               WHERE H2.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO))";

// The inner query settles the payment code once, so that description and amount test the same
// value. The invoice's own form comes first. Failing that, purpose 1 on a document of type 1 is
// decoded from the collection type, so 'CO' gives '15' with the full total, and other document
// types give '99'. Any other purpose falls to '90'. The amount is '0.00' for '90' and for every
// purpose but 1. Outer joins keep invoices without an order. :ENVIOU_B25C must be bound to '0' or
// '1', or no row is returned.
const char* const Q_ParteNFe =
    "SELECT X.TPAG TPAG_YA02,\n"
    "       CASE WHEN " VIGENTE_PAG("1.20") " AND X.TPAG = '99' THEN 'Outros' END XPAG_YA02A,\n"
    "       CASE WHEN X.TPAG = '90' OR X.FINALIDADE_EMISSAO <> 1 THEN '0.00' ELSE " F2("X.VALOR_TOTAL") " END VPAG_YA03,\n"
    "       NULL TPINTEGRA_YA04a,\n"
    "       NULL CNPJ_YA05,\n"
    "       X.ID_NOTA_FISCAL chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */\n"
    "  FROM (SELECT NF.ID_NOTA_FISCAL, NF.VALOR_TOTAL, NVL(NF.FINALIDADE_EMISSAO, 1) FINALIDADE_EMISSAO,\n"
    "               CASE WHEN NVL(NF.FINALIDADE_EMISSAO, 1) = 1 THEN\n"
    "                      NVL(NF.FORMA_PGTO_SEFAZ,\n"
    "                          CASE WHEN NF.TIPO_DOCUMENTO = 1 THEN\n"
    "                                 DECODE(EC.TIPO, 'AV', '01', 'CH', '02', 'CA', '05', 'CO', '15', '99')\n"
    "                               ELSE '99' END)\n"
    "                    ELSE NVL(NF.FORMA_PGTO_SEFAZ, '90') END TPAG\n"
    "          FROM KORVA_NFE.NOTA_FISCAL NF, KORVA_MAT.NOTA_SAIDA NS, KORVA_VEN.PEDIDO P,\n"
    "               KORVA_FIN.ESPECIE_COBRANCA EC\n"
    "         WHERE NF.ID_NOTA_FISCAL = :ID_NOTA_FISCAL\n"
    "           AND NS.SEQUENCIAL_NOTA_SAIDA (+) = NF.SEQUENCIAL_NOTA\n"
    "           AND P.SEQUENCIAL_PEDIDO (+) = NS.SEQUENCIAL_PEDIDO\n"
    "           AND EC.ID_ESPECIE_COBRANCA (+) = P.ID_ESPECIE_COBRANCA) X\n"
    " WHERE :ENVIOU_B25C IN ('0', '1')";

// Reads nothing from the invoice: the binds themselves make the row. It appears only when
// indicator '1' was sent and the intermediary's CNPJ is known. An empty string bound there is Null
// to Oracle and gives no row either.
const char* const Q_Parte_YB =
    "SELECT :CNPJ_INTERMED CNPJ_YB02, :ID_PERFIL idCadIntTran_YB03,\n"
    "       " CHAVE_ZERO
    "  FROM DUAL\n"
    " WHERE :ENVIOU_B25C = '1'\n"
    "   AND :CNPJ_INTERMED IS NOT NULL";

// MAX without GROUP BY returns one row in any case: the invoice's id if such an item exists, Null
// if not. Test the value, not the presence of a row. The header compares its flags with 0 and 1,
// so this id cannot be bound there as it is.
const char* const Q_existeCST900 =
    "SELECT MAX(I.ID_NOTA_FISCAL) existe FROM KORVA_NFE.ITEM_NOTA I\n"
    " WHERE I.ID_NOTA_FISCAL = :id_nota AND I.CST_ICMS = '900'";
// Answers like Q_existeCST900, with the invoice's id or Null. The codes are compared as whole
// three-character texts.
const char* const Q_ExisteCST51 =
    "SELECT MAX(I.ID_NOTA_FISCAL) existe FROM KORVA_NFE.ITEM_NOTA I\n"
    " WHERE I.ID_NOTA_FISCAL = :id_nota AND I.CST_ICMS IN ('051', '151', '251')";
// Again one row with the id or Null. In the header, :existeCSTMonofasica = 1 opens the
// single-phase totals and at the same time sets the ICMS base and value to '0'.
const char* const Q_ExisteCSTMonofasica =
    "SELECT MAX(I.ID_NOTA_FISCAL) existe FROM KORVA_NFE.ITEM_NOTA I\n"
    " WHERE I.ID_NOTA_FISCAL = :id_nota AND I.CST_ICMS IN ('002', '015', '053')";

// Reads the table directly, without the VISUALIZAR filter of the header query, so it finds the key
// of invoices that Q_TagsNFe would not return.
const char* const Q_ChaveNFe = "SELECT CHAVE_ACESSO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :id_nota";

// The row itself is the answer: it exists only for an invoice of origin 'ES' whose entry category
// does not update stock and has no movement type for cancellation. In every other case the result
// is empty.
const char* const Q_CategoriaNotaEntrada =
    "SELECT C.SEQUENCIAL_CATEGORIA_ENTRADA, C.DESCRICAO\n"
    "  FROM KORVA_NFE.NOTA_FISCAL NF, KORVA_MAT.CATEGORIA_NOTA_ENTRADA C\n"
    " WHERE NF.ID_NOTA_FISCAL = :id_nota\n"
    "   AND NF.ORIGEM = 'ES'\n"
    "   AND C.SEQUENCIAL_CATEGORIA_ENTRADA = NF.CATEGORIA\n"
    "   AND C.ATUALIZA_ESTOQUE_ENTRADA = 'N'\n"
    "   AND C.TIPO_MOVIMENTACAO_CANCELAMENTO IS NULL";

// The outer joins keep the invoice when it has no order or the order has no category. Company and
// document type are then still returned, with the intermediary's CNPJ and profile Null.
const char* const Q_DadosPagamento =
    "SELECT NF.CODIGO_EMPRESA, NF.TIPO_DOCUMENTO, CP.CNPJ_INTERMEDIADOR, CP.IDENTIFICACAO_PERFIL\n"
    "  FROM KORVA_NFE.NOTA_FISCAL NF, KORVA_VEN.PEDIDO P, KORVA_VEN.CATEGORIA_PEDIDO CP\n"
    " WHERE NF.ID_NOTA_FISCAL = :id_nota\n"
    "   AND P.SEQUENCIAL_PEDIDO (+) = NF.SEQUENCIAL_PEDIDO\n"
    "   AND CP.ID_CATEGORIA_PEDIDO (+) = P.ID_CATEGORIA_PEDIDO";

// Gives the bare date from the function that the VIGENTE macros call, for a comparison outside the
// SQL. The arguments must stay in the function's order: note, company, model, version,
// environment.
const char* const Q_VigenciaNotaTecnica =
    "SELECT KORVA_PDV.DATAVIGENCIANOTATECNICA(:nota, :empresa, :modelo, :versao, :ambiente) VIGENCIA FROM DUAL";

}  // namespace nf::edoc::sqlnfe
