// The CF-e SAT coupon's queries.
#include "edoc/TX2SATSql.h"

namespace nf::edoc::sqlsat {

// The coupon with its PDV, the company's parameters, and (outer) its client
// and rural property with their postal codes and cities.
#define ORIGEM_CUPOM                                                                            \
  "  FROM KORVA_PDV.CUPOM C, KORVA_PDV.PDV PDV, KORVA_PDV.EMPRESA E, KORVA_PDV.PARAMETROS P,\n" \
  "       KORVA_PDV.PARAMETRO_EMPRESA PE, KORVA_PDV.CLIENTE CL, KORVA_PDV.PROPRIEDADE_RURAL PR,\n" \
  "       KORVA_PDV.CEP CEPC, KORVA_PDV.CEP CEPP, KORVA_PDV.MUNICIPIO MC, KORVA_PDV.MUNICIPIO MP\n"  \
  " WHERE C.ID_CUPOM = :ID_CUPOM\n"                                                             \
  "   AND PDV.SEQUENCIAL_PDV = C.SEQUENCIAL_PDV\n"                                              \
  "   AND E.CODIGO_EMPRESA (+) = C.CODIGO_EMPRESA\n"                                            \
  "   AND P.CODIGO_EMPRESA (+) = C.CODIGO_EMPRESA\n"                                            \
  "   AND PE.CODIGO_EMPRESA (+) = C.CODIGO_EMPRESA\n"                                           \
  "   AND CL.CODIGO_CLIENTE (+) = C.CODIGO_CLIENTE\n"                                           \
  "   AND PR.ID_PROPRIEDADE_RURAL (+) = C.ID_PROPRIEDADE_RURAL\n"                               \
  "   AND CEPC.CEP (+) = CL.CEP\n"                                                              \
  "   AND CEPP.CEP (+) = PR.CEP\n"                                                              \
  "   AND MC.CODIGO_MUNICIPIO (+) = CL.CODIGO_MUNICIPIO\n"                                      \
  "   AND MP.CODIGO_MUNICIPIO (+) = PR.CODIGO_MUNICIPIO"

// The rural property's value when the coupon has one, else the client's.
#define DO_CLIENTE(propriedade, cliente) \
  "CASE WHEN C.ID_PROPRIEDADE_RURAL IS NOT NULL THEN " propriedade " ELSE " cliente " END"
// The state comes from the postal code's row, not from the municipality's. CEPC and CEPP are outer
// joined, so a client or property whose CEP has no row gives a null state; DOCUMENTO_COMPRADOR
// wraps it in NVL so that such a buyer still passes its "not abroad" test.
#define UF_CLIENTE DO_CLIENTE("CEPP.UF", "CEPC.UF")
// A null document and eleven zeros both count as anonymous. The NVL is what brings the null in:
// without it the comparison would be unknown and the CASE would fall to its ELSE, the identified
// buyer.
#define ANONIMO "NVL(C.CPF_CNPJ_CLIENTE, '00000000000') = '00000000000'"
// Anonymity is tested first, so an anonymous coupon gives NULL here even when it is linked to a
// client or to a rural property.
#define ENDERECO(propriedade, cliente) "CASE WHEN " ANONIMO " THEN NULL ELSE " DO_CLIENTE(propriedade, cliente) " END"
// P is outer joined: for a company without a PARAMETROS row this condition is unknown, and each
// CASE that uses it then takes its ELSE, the real registration instead of the test one.
#define HOMOLOGACAO "P.IDENTIFICACAO_AMBIENTE_NFCE = 2"
// Null when the coupon has no rural property, because PR is outer joined. CNPJ_E02 and CPF_E03
// both test it, which keeps them from being filled together.
#define CNPJ_PROPRIEDADE "KORVA_PDV.SO_NUMERO(PR.CNPJ)"
// A buyer's document of its own: not anonymous, not abroad.
#define DOCUMENTO_COMPRADOR \
  "C.CPF_CNPJ_CLIENTE <> '00000000000' AND NVL(" UF_CLIENTE ", ' ') <> 'EX'"
// The argument is pasted between string literals, so it must be a literal or a macro that expands
// to literals, not a C++ expression.
#define VALOR(x) "KORVA_PDV.FORMAT_VALOR_NFCE(" x ", 2)"
// The value carries its own single quotes because it is SQL text: the column returns the constant
// #FIM TAGS#. Columns that should not be written as tags belong after this entry.
#define FIM {"FIM", "'#FIM TAGS#'"}

// The buyer's document goes to one column of two. With a property CNPJ, CNPJ_E02 takes it and
// CPF_E03 is null. Without one, a 14-digit client document goes to CNPJ_E02, while an 11-digit one
// leaves ' ' in CNPJ_E02 and goes to CPF_E03. An anonymous or foreign buyer gives ' ' and null.
// The blank differs from null on purpose of the SQL: Oracle would read an empty string as null.
const TConsultaTags Q_TagsSAT = {
    "Q_TagsSAT",
    {
        {"versaoDadosEnt_A03", "PDV.SAT_VERSAO"},
        {"CNPJ_B11", "CASE WHEN " HOMOLOGACAO " THEN '22222222222222' ELSE PE.CNPJ_SOFTWARE_HOUSE END"},
        {"signAC_B12", "PE.SAT_SIGN_AC"},
        {"numeroCaixa_B14", "LPAD(TO_CHAR(C.SEQUENCIAL_PDV), 3, '0')"},
        {"CNPJ_C02",
         "CASE WHEN " HOMOLOGACAO " THEN '11111111111111' ELSE LPAD(KORVA_PDV.SO_NUMERO(E.CGC), 14, '0') END"},
        {"IE_C12",
         "CASE WHEN " HOMOLOGACAO " THEN '111111111111' ELSE NVL(KORVA_PDV.SO_NUMERO(E.INSCRICAO_ESTADUAL), ' ') END"},
        {"IM_C13", "' '"},
        {"cRegTribISSQN_C15", "' '"},
        {"indRatISSQN_C16", "'N'"},
        {"CNPJ_E02",
         "CASE WHEN " CNPJ_PROPRIEDADE " IS NOT NULL THEN " CNPJ_PROPRIEDADE "\n"
         "            WHEN LENGTH(C.CPF_CNPJ_CLIENTE) = 14 AND " DOCUMENTO_COMPRADOR " THEN C.CPF_CNPJ_CLIENTE\n"
         "            ELSE ' ' END"},
        {"CPF_E03",
         "CASE WHEN " CNPJ_PROPRIEDADE " IS NULL AND LENGTH(C.CPF_CNPJ_CLIENTE) < 14 AND " DOCUMENTO_COMPRADOR "\n"
         "            THEN C.CPF_CNPJ_CLIENTE END"},
        {"XNOME_E04", ENDERECO("PR.NOME", "CL.NOME")},
        {"xLgr_G02", ENDERECO("PR.LOGRADOURO", "CL.LOGRADOURO")},
        {"nro_G03", ENDERECO("NVL(PR.NUMERO, 'S/N')", "NVL(CL.NUMERO, 'S/N')")},
        {"xCpl_G04", "NULL"},
        {"xBairro_G05", ENDERECO("PR.BAIRRO", "CL.BAIRRO")},
        {"xMun_G06", ENDERECO("MP.NOME", "MC.NOME")},
        {"UF_G07", ENDERECO("CEPP.UF", "CEPC.UF")},
        {"vCFeLei12741_W22",
         VALOR("CASE WHEN NVL(C.VALOR_TRIBUTOS_APROXIMADO, 0) > 0 THEN C.VALOR_TRIBUTOS_APROXIMADO\n"
               "            ELSE C.VALOR_TOTAL_TRIBUTOS END")},
        FIM,
    },
    ORIGEM_CUPOM};

// ICMS: the normal regime's CSTs, those with a rate, and the Simples
// regime's CSOSNs.
#define CST_NORMAL "I.ICMS_CST IN ('00', '10', '20', '30', '40', '41', '50', '51', '60', '70', '90')"
// A subset of CST_NORMAL. An item with CST '10', for example, gets its origin and its CST_N07, but
// a null pICMS_N08.
#define CST_TRIBUTADO "I.ICMS_CST IN ('00', '20', '90')"
// These codes have three characters and those of CST_NORMAL two, so an item matches one list at
// most; a code in neither leaves the whole ICMS group null, origin included.
#define CSOSN "I.ICMS_CST IN ('101', '102', '103', '201', '202', '203', '300', '400', '500', '900')"
// Narrower than CSOSN: an item with '103', '203', '300' or '400' still gets its origin, but
// CSOSN_N10 stays null.
#define CSOSN_ESCRITO "I.ICMS_CST IN ('101', '102', '201', '202', '500', '900')"
// For a two-character CST such as '20' the start position is 2 - 1 = 1, so the code comes back
// whole.
#define DOIS_ULTIMOS "SUBSTR(I.ICMS_CST, LENGTH(I.ICMS_CST) - 1, 2)"
// PIS and COFINS: base and rate for "01", "02" and every CST outside the
// list; quantity and value for "03".
#define COM_ALIQUOTA(cst) \
  "(" cst " IN ('01', '02') OR " cst " NOT IN ('01', '02', '03', '04', '06', '07', '08', '09'))"
// Excludes COM_ALIQUOTA, which lists '03' among its exceptions. CST '49' takes base and rate, '03'
// takes quantity and value, and '04' or '06' to '09' leave the four columns null, as does a null
// CST, for which both tests are unknown.
#define POR_QUANTIDADE(cst) cst " = '03'"
// The item's and the sale's part of a discount or surcharge; Null when both
// are nothing.
#define SOMA_OU_NULO(a, b) \
  "CASE WHEN NVL(" a ", 0) + NVL(" b ", 0) = 0 THEN NULL ELSE " VALOR("NVL(" a ", 0) + NVL(" b ", 0)") " END"

const TConsultaTags Q_TagsSatItem = {
    "Q_TagsSatItem",
    {
        {"nItem_H02", "ROW_NUMBER() OVER (ORDER BY I.ID_CUPOM_ITEM)"},
        {"cProd_I02", "I.CODIGO_PRODUTO"},
        {"cEAN_I03", "NULL"},
        {"xProd_I04", "I.DESCRICAO"},
        {"NCM_I05", "CASE WHEN I.NCM = '99' THEN '99' ELSE LPAD(REPLACE(I.NCM, '.', ''), 8, '0') END"},
        {"CEST_I05C", "LPAD(REPLACE(I.CEST, '.', ''), 7, '0')"},
        {"CFOP_I06", "I.CFOP"},
        {"uCom_I07", "I.UNIDADE"},
        {"qCom_I08", "KORVA_PDV.FORMAT_VALOR_NFCE(I.QUANTIDADE, 4)"},
        {"vUnCom_I09", VALOR("I.VALOR_UNITARIO")},
        {"indRegra_I11", "'A'"},
        {"vDesc_I12", SOMA_OU_NULO("I.VALOR_DESCONTO", "I.VALOR_DESCONTO_VENDA")},
        {"vOutro_I13", SOMA_OU_NULO("I.VALOR_ACRESCIMO", "I.VALOR_ACRESCIMO_VENDA")},
        {"VITEM12741_M02", VALOR("I.VALOR_TRIBUTOS")},
        {"Orig_N06",
         "CASE WHEN " CST_NORMAL " OR " CSOSN "\n"
         "            THEN CASE WHEN I.ORIGEM = 9 THEN '0' ELSE TO_CHAR(NVL(I.ORIGEM, 0)) END END"},
        {"CST_N07", "CASE WHEN " CST_NORMAL " THEN " DOIS_ULTIMOS " END"},
        {"pICMS_N08", "CASE WHEN " CST_TRIBUTADO " THEN " VALOR("I.ALIQUOTA_ICMS") " END"},
        {"CSOSN_N10", "CASE WHEN " CSOSN_ESCRITO " THEN " DOIS_ULTIMOS " END"},
        {"CST_Q07", "I.PIS_CST"},
        {"vBC_Q08", "CASE WHEN " COM_ALIQUOTA("I.PIS_CST") " THEN " VALOR("I.PIS_BASE") " END"},
        {"pPIS_Q09",
         "CASE WHEN " COM_ALIQUOTA("I.PIS_CST") " THEN KORVA_PDV.FORMAT_VALOR_NFCE(I.PIS_ALIQUOTA / 100, 4) END"},
        {"qBCProd_Q11",
         "CASE WHEN " POR_QUANTIDADE("I.PIS_CST") " THEN KORVA_PDV.FORMAT_VALOR_NFCE(I.PIS_QUANTIDADE_BASE, 4) END"},
        {"vAliqProd_Q12", "CASE WHEN " POR_QUANTIDADE("I.PIS_CST") " THEN " VALOR("I.PIS_VALOR_ALIQUOTA") " END"},
        {"CST_S07", "I.COFINS_CST"},
        {"vBC_S08", "CASE WHEN " COM_ALIQUOTA("I.COFINS_CST") " THEN " VALOR("I.COFINS_BASE") " END"},
        {"pCOFINS_S09",
         "CASE WHEN " COM_ALIQUOTA("I.COFINS_CST") " THEN KORVA_PDV.FORMAT_VALOR_NFCE(I.COFINS_ALIQUOTA / 100, 4) END"},
        {"qBCProd_S11",
         "CASE WHEN " POR_QUANTIDADE("I.COFINS_CST") " THEN KORVA_PDV.FORMAT_VALOR_NFCE(I.COFINS_QUANTIDADE_BASE, 4) END"},
        {"vAliqProd_S12",
         "CASE WHEN " POR_QUANTIDADE("I.COFINS_CST") " THEN " VALOR("I.COFINS_VALOR_ALIQUOTA") " END"},
        {"vDeducISSQN_U02", "NULL"},
        {"vAliq_U04", "NULL"},
        {"cMunFG_U06", "NULL"},
        {"cListServ_U07", "NULL"},
        {"cServTribMun_U08", "NULL"},
        {"cNatOp_U09", "NULL"},
        {"indIncFisc_U10", "NULL"},
        {"infAdProd_V01", "NULL"},
        FIM,
        {"ID_CUPOM_ITEM", "I.ID_CUPOM_ITEM"},
    },
    "  FROM KORVA_PDV.CUPOM_ITEM I\n"
    " WHERE I.ID_CUPOM = :ID_CUPOM\n"
    " ORDER BY I.ID_CUPOM_ITEM"};

// Shared by the first two branches of the payments query, which append their own conditions with
// AND; the text therefore ends inside an open WHERE, and the aliases R and FP must keep their
// names. The cash branch spells out its own FROM because it also needs the coupon.
#define RECEBIMENTOS                                    \
  "           FROM KORVA_PDV.CUPOM_RECEBIMENTO R, KORVA_PDV.FORMA_PAGAMENTO FP\n" \
  "          WHERE R.ID_CUPOM = :ID_CUPOM\n"             \
  "            AND FP.ID_FORMA_PAGAMENTO = R.ID_FORMA_PAGAMENTO\n"
// Correlated with the receipt R of the enclosing query, so it works just where that alias is
// visible. The card branch asks for an operation 'CRT' and for no 'CNC' on the same receipt.
#define TEF(tipo)                                                           \
  "(SELECT 1 FROM KORVA_PDV.TEF_OPERACAO T\n"                               \
  "                         WHERE T.ID_CUPOM_RECEBIMENTO = R.ID_CUPOM_RECEBIMENTO\n" \
  "                           AND T.TIPO_OPERACAO = '" tipo "')"

// The branches do not overlap: origin 'T' goes to group 1, origin 'M' or null to group 2 or, for
// code '01', to group 3. Cash is summed into one row: receipts of 30 and 20 with change of 5 give
// 55. MAX takes the change once, although the join repeats it for both receipts; without typed
// cash, GROUP BY gives no row. The NVL around the code keeps receipts whose payment form has none.
// The line breaks after the SQL comments are needed, or the rest of the query would be commented
// out.
const TConsultaTags Q_TagsRecebCupom = {
    "Q_TagsRecebCupom",
    {
        {"cMP_WA03", "RC.CODIGO"},
        {"vMP_WA04", VALOR("RC.VALOR")},
        {"cAdmC_WA05", "NULL"},
        FIM,
        {"GRUPO", "RC.GRUPO"},
        {"ID_CUPOM_RECEBIMENTO", "RC.ID"},
    },
    "  FROM (-- approved card receipts other than cash\n"
    "        SELECT 1 GRUPO, R.ID_CUPOM_RECEBIMENTO ID, FP.CODIGO_FORMA_PGTO_SEFAZ CODIGO, R.VALOR VALOR\n"
    RECEBIMENTOS
    "            AND R.ORIGEM = 'T'\n"
    "            AND EXISTS " TEF("CRT") "\n"
    "            AND NOT EXISTS " TEF("CNC") "\n"
    "            AND NVL(FP.CODIGO_FORMA_PGTO_SEFAZ, ' ') <> '01'\n"
    "        UNION ALL\n"
    "        -- typed receipts other than cash\n"
    "        SELECT 2 GRUPO, R.ID_CUPOM_RECEBIMENTO ID, FP.CODIGO_FORMA_PGTO_SEFAZ CODIGO, R.VALOR VALOR\n"
    RECEBIMENTOS
    "            AND NVL(R.ORIGEM, 'M') = 'M'\n"
    "            AND NVL(FP.CODIGO_FORMA_PGTO_SEFAZ, ' ') <> '01'\n"
    "        UNION ALL\n"
    "        -- the cash typed, with the change handed back\n"
    "        SELECT 3 GRUPO, MIN(R.ID_CUPOM_RECEBIMENTO) ID, '01' CODIGO,\n"
    "               SUM(NVL(R.VALOR, 0)) + NVL(MAX(C.VALOR_TROCO), 0) VALOR\n"
    "           FROM KORVA_PDV.CUPOM_RECEBIMENTO R, KORVA_PDV.FORMA_PAGAMENTO FP, KORVA_PDV.CUPOM C\n"
    "          WHERE R.ID_CUPOM = :ID_CUPOM\n"
    "            AND FP.ID_FORMA_PAGAMENTO = R.ID_FORMA_PAGAMENTO\n"
    "            AND C.ID_CUPOM = R.ID_CUPOM\n"
    "            AND NVL(R.ORIGEM, 'M') = 'M'\n"
    "            AND FP.CODIGO_FORMA_PGTO_SEFAZ = '01'\n"
    "          GROUP BY R.ID_CUPOM) RC\n"
    " ORDER BY RC.GRUPO, RC.ID"};

// Built on the same ORIGEM_CUPOM as the header tags, so both see the same coupon, client and
// property rows. The address here is not blanked for an anonymous buyer, as ENDERECO does;
// INFORMADO_CLIENTE (0 or 1) tells the reader of the row which case it has.
const char* const Q_PDV_CUPOM =
    "SELECT C.SEQUENCIAL_PDV, C.NUMERO_CUPOM, C.CHAVE_ACESSO, C.SITUACAO, C.CRIACAO_USER, C.TIPO_EMISSAO_NFCE,\n"
    "       PDV.NFCE_IMPRESSORA, P.SAT_DELIMITADOR, PDV.SAT_SERIE, PDV.SAT_PORTA, PDV.SAT_IP,\n"
    "       PE.CNPJ_SOFTWARE_HOUSE, PDV.SAT_VERSAO, PE.SAT_ID_MODELO_DOCUMENTO, PE.SAT_SIGN_AC,\n"
    "       PDV.FORMA_IMPRESSAO,\n"
    "       CASE WHEN " ANONIMO " THEN 0 ELSE 1 END INFORMADO_CLIENTE,\n"
    "       INITCAP(" DO_CLIENTE("PR.LOGRADOURO", "CL.LOGRADOURO") ") CLI_END,\n"
    "       INITCAP(" DO_CLIENTE("PR.BAIRRO", "CL.BAIRRO") ") CLI_BAIRRO,\n"
    "       INITCAP(" DO_CLIENTE("MP.NOME", "MC.NOME") ") CLI_MUNI,\n"
    "       " UF_CLIENTE " CLI_UF\n" ORIGEM_CUPOM;

// Needs no coupon. Its six columns bear the same names as in Q_PDV_CUPOM, so code reading those
// fields can work on either row; SAT_DELIMITADOR and the company's fields exist just in the other
// one.
const char* const Q_PARAMETRO_PDV =
    "SELECT PDV.SAT_PORTA, PDV.SAT_IP, PDV.SEQUENCIAL_PDV, PDV.NFCE_IMPRESSORA, PDV.SAT_SERIE, PDV.FORMA_IMPRESSAO\n"
    "  FROM KORVA_PDV.PDV PDV\n"
    " WHERE PDV.SEQUENCIAL_PDV = :SEQUENCIAL_PDV";

}  // namespace nf::edoc::sqlsat
