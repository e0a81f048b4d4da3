// The CT-e tag queries: the main query built from its column table (each
// tag's expression in the older, "3.00" and "4.00" branches), and the SQL
// of the groups, the selection and the actions.
#include "edoc/TX2CTeSql.h"

#include <cctype>
#include <map>
#include <vector>

namespace nf::edoc::sqlcte {

namespace {

// The 220 tags of the main query, in the layout's order.
const char* const kTags =
    "versao_2, id_3, cUF_5, cCT_6, CFOP_7, natOp_8, forpag_9, mod_10, serie_11, nCT_12, dhEmi_13, tpImp_14, "
    "tpEmis_15, cDV_16, tpAmb_17, tpCTE_18, chCTE_1414, procEmi_19, verProc_20, RefCTE_21, cMunEnv_672, "
    "xMunEnv_673, UFEnv_674, modal_25, tpServ_26, cMunIni_27, xMunIni_28, UFini_29, cMunFim_30, xMunFim_31, "
    "UFFim_32, retira_33, indIEToma_1406, toma_36, toma_38, cnpj_39, cpf_40, IE_41, xNome_42, xFant_43, fone_44, "
    "xlgr_46, nro_47, xcpl_48, xBairro_49, cMun_50, xMun_51, cep_52, uf_53, cPais_54, xPais_55, Email_601, "
    "dhCont_602, xJust_603, xObs_87, cnpj_95, ie_96, xNome_97, xFant_98, xLgr_100, nro_101, xCpl_102, "
    "xBairro_103, cMun_104, xMun_105, cep_106, uf_107, fone_110, CRT_1573, cnpj_112, cpf_113, ie_114, xNome_115, "
    "xFant_116, fone_117, xLgr_119, nro_120, xCpl_121, xBairro_122, cMun_123, xMun_124, cep_125, uf_126, "
    "cPais_127, xPais_128, email_604, cnpj_165, cpf_166, ie_167, xNome_168, fone_169, xLgr_171, nro_172, "
    "xCpl_173, xBairro_174, cMun_175, xMun_176, CEP_177, UF_178, cpais_179, xPais_180, cnpj_182, cpf_183, "
    "ie_184, xNome_185, fone_186, xLgr_188, nro_189, xCpl_190, xBairro_191, cMun_192, xMun_193, CEP_194, UF_195, "
    "cpais_196, xPais_197, cnpj_199, cpf_200, ie_201, xNome_202, fone_203, isuf_204, xLgr_206, nro_207, "
    "xCpl_208, xBairro_209, cMun_210, xMun_211, cep_212, uf_213, cPais_214, xPais_215, email_608, cnpj_217, "
    "xNome_219, xLgr_220, nro_221, xBairro_223, cMun_224, xMun_225, uf_226, vTPrest_228, vRec_229, cst_609, "
    "vBC_610, pICMS_611, vICMS_612, cst_613, pRedBC_614, vBC_615, pICMS_616, vICMS_617, vICMSDeson_522, "
    "cBenef_523, cst_618, vICMSDeson_524, cBenef_525, cst_619, vBCSTRet_620, vICMSSTRet_621, pICMSSTRet_622, "
    "vICMSDeson_526, cBenef_527, cst_624, pRedBC_625, vBC_626, pICMS_627, vICMS_628, vICMSDeson_528, cBenef_529, "
    "cst_630, pRedBCOutraUF_631, vBCOutraUF_632, pICMSOutraUF_633, vICMSOutraUF_634, vICMSDeson_530, cBenef_531, "
    "indSN_635, infAdFisco_267, vCarga_671, proPred_271, versaoModal_636, nfat_637, vOrig_638, vDesc_639, "
    "vLiq_640, chcte_452, indAlteraToma_1412, refNFe_454, refCTe_463, cnpj_456, mod_457, serie_458, nro_460, "
    "valor_461, dEmi_462, refCTeAnu_465, chCTe_509, dEmi_510, rntrc_305, dPrev_306, lota_307, CIOT_1001, "
    "xNome_354, cpf_355, chave_467, vBCUFFim_676, pICMSUFFim_677, pICMSInter_678, pICMSInterPart_679, "
    "vICMSUFFim_680, vICMSUFIni_681, pFCPUFFim_682, vFCPUFFim_683, CNPJ_471, xContato_472, email_473, fone_474, "
    "idCSRT_475, hashCSRT_476";

// A tag whose expression is not simply the view's column of the same name:
// one expression per branch ("" for Null).
struct RegraTag {
  // Used when the CT-e's VERSAO_MODAL is neither '3.00' nor '4.00', null included.
  const char* antiga;
  // Used when VERSAO_MODAL is '3.00'.
  const char* v300;
  // Used when VERSAO_MODAL is '4.00'.
  const char* v400;
};

// Amount as text with two decimals and a point: 1234.5 gives 1234.50 and 0 gives 0.00. FM removes
// the leading padding. A null stays null, so its tag is not written. The argument must be a string
// literal, because the pieces are joined at compile time.
#define F2(x) "TO_CHAR(" x ", 'FM9999999999990.00')"
// There is no ELSE: a condition that is false or unknown gives null, and the writer then leaves
// the tag out. This is how whole groups vanish from the text.
#define SE(c, e) "CASE WHEN " c " THEN " e " END"
// The four macros below say in which layouts a tag exists: TODAS in all three branches, SO_ANTIGA
// in the older one only, SEM_ANTIGA in 3.00 and 4.00, SO_400 in 4.00 only. The empty expressions
// become NULL columns in Expressao.
#define TODAS(e) RegraTag{e, e, e}
#define SO_ANTIGA(e) RegraTag{e, "", ""}
#define SEM_ANTIGA(e) RegraTag{"", e, e}
#define SO_400(e) RegraTag{"", "", e}
#define TIPOS_0_3 "V.TIPO_CTE IN (0, 3)"
#define OUTRO_TOMADOR "V.TOMADOR_PAPEL = 4"
// True for a CT-e outside Simples Nacional whose CST is in the list. NVL makes a null indicator
// count as outside; indSN_635 tests for 1, so it and the CST groups are never filled together.
// `lista` is pasted into IN (...) and must bring its own quotes and commas.
#define ICMS_CST(lista) "NVL(V.ICMS_SIMPLES_NACIONAL, 0) <> 1 AND V.ICMS_CST IN (" lista ")"
// CST 90 with the trip starting in the issuer's own state. If either state is null the comparison
// is not true and the group stays out.
#define ICMS_90_UF "NVL(V.ICMS_SIMPLES_NACIONAL, 0) <> 1 AND V.ICMS_CST = '90' AND V.UF_INICIO = V.UF_EMITENTE"
// The counterpart for a start in another state. NVL lets a single missing state count as
// different: start null and issuer 'SP' compares ' ' with 'SP' and is true. With both null the two
// sides are equal, so neither this condition nor ICMS_90_UF holds.
#define ICMS_90_OUTRA "NVL(V.ICMS_SIMPLES_NACIONAL, 0) <> 1 AND V.ICMS_CST = '90' AND NVL(V.UF_INICIO, ' ') <> NVL(V.UF_EMITENTE, ' ')"
#define BASE F2("V.ICMS_BASE_CALCULO")
#define ALIQ F2("V.ICMS_ALIQUOTA")
#define VALOR F2("V.ICMS_VALOR")
#define REDUCAO F2("V.ICMS_ALIQUOTA_REDUCAO")
#define DESONERADO F2("V.ICMS_VALOR_DESONERADO")
// A null environment is read as 2, so every value except 1 replaces the party names and only an
// explicit 1 sends the real ones.
#define HOMOLOGACAO "NVL(V.TIPO_AMBIENTE, 2) <> 1"
#define SEM_VALOR_FISCAL "'CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL'"
// Wraps the expression of a party's name `x`. Outside environment 1 the older and 3.00 branches
// give the fixed notice, while the 4.00 branch gives a column of the view; in environment 1 all
// three give `x`.
#define NOME_HOMOLOGACAO(x)                                                         \
  RegraTag{"CASE WHEN " HOMOLOGACAO " THEN " SEM_VALOR_FISCAL " ELSE " x " END",     \
           "CASE WHEN " HOMOLOGACAO " THEN " SEM_VALOR_FISCAL " ELSE " x " END",     \
           "CASE WHEN " HOMOLOGACAO " THEN V.REMETENTE_RAZAO_SOCIAL ELSE " x " END"}
// The view's column holds text, hence the TO_NUMBER before comparing. A null or zero rate makes
// the condition fail.
#define DIFAL "V.PICMSUFFIM_677 IS NOT NULL AND TO_NUMBER(V.PICMSUFFIM_677) > 0"
// PARAMETROS is outer-joined, so its columns are null for a company without a row there; NVL turns
// that into "not enabled".
#define CSRT "NVL(P.ENVIA_HASH_RESP_TECNICO, 0) = 1"
// Gives, for example, 2024-03-05T14:07:09. The T is joined between two TO_CHAR calls because a
// bare T is not a valid element of an Oracle date mask. The rule for dhEmi_13 appends the zone in
// the 3.00 and 4.00 branches, with -03:00 when the parameters have none.
#define DATA_HORA "TO_CHAR(V.DATA_EMISSAO, 'YYYY-MM-DD') || 'T' || TO_CHAR(V.DATA_EMISSAO, 'HH24:MI:SS')"

// Keys must match the spelling in kTags, case included: a key that matches no tag is never looked
// up and has no effect, without any error. The order here does not matter, since kTags decides the
// order of the columns.
const std::map<std::string, RegraTag>& Regras() {
  // The ICMS rules work as groups of which at most one is filled. Outside Simples Nacional, CST
  // '20' fills cst_613 to vICMS_617, plus the two benefit tags except in the older layout, and
  // leaves the groups of 00, 40/41/51, 60 and 90 null. The rule for hashCSRT_476 puts a parameter
  // :hashCSRT in every branch, so the finished query needs it as well as :ID_CTE.
  static const std::map<std::string, RegraTag> r = {
      {"versao_2", {"'2.00'", "C.VERSAO_MODAL", "C.VERSAO_MODAL"}},
      {"id_3", TODAS("'CTe' || C.CHAVE_ACESSO")},
      {"tpEmis_15", TODAS("TO_CHAR(NVL(C.FORMA_EMISSAO, 1))")},
      {"forpag_9", SO_ANTIGA("V.FORPAG_9")},
      {"RefCTE_21", SO_ANTIGA("V.REFCTE_21")},
      {"dhEmi_13", {DATA_HORA, DATA_HORA " || NVL(P.FUSO_HORARIO, '-03:00')", DATA_HORA " || NVL(P.FUSO_HORARIO, '-03:00')"}},
      {"chCTE_1414", {"", SE("V.TIPO_CTE = 1", "V.CHCTE_1414"), ""}},
      {"indIEToma_1406",
       SEM_ANTIGA("CASE WHEN NVL(V.TOMADOR_CONTRIBUINTE, 0) = 0 THEN '9' WHEN UPPER(V.TOMADOR_IE) = 'ISENTO' "
                  "THEN '2' ELSE '1' END")},
      {"toma_36", TODAS(SE("V.TOMADOR_PAPEL BETWEEN 0 AND 3", "TO_CHAR(V.TOMADOR_PAPEL)"))},
      {"toma_38", TODAS(SE(OUTRO_TOMADOR, "'4'"))},
      {"dhCont_602", TODAS(SE("C.FORMA_EMISSAO = 5", "TO_CHAR(C.CONTINGENCIA_DATA, 'YYYY-MM-DD') || 'T' || "
                                                     "TO_CHAR(C.CONTINGENCIA_DATA, 'HH24:MI:SS')"))},
      {"xJust_603", TODAS(SE("C.FORMA_EMISSAO = 5", "C.CONTINGENCIA_JUSTIFICATIVA"))},
      {"xNome_97", NOME_HOMOLOGACAO("V.XNOME_97")},
      {"xNome_115", NOME_HOMOLOGACAO("V.XNOME_115")},
      {"xNome_168", NOME_HOMOLOGACAO("V.XNOME_168")},
      {"xNome_185", NOME_HOMOLOGACAO("V.XNOME_185")},
      {"xNome_202", NOME_HOMOLOGACAO("V.XNOME_202")},
      {"CRT_1573", SO_400("TO_CHAR(V.REGIME_TRIBUTARIO)")},
      {"cst_609", TODAS(SE(ICMS_CST("'00'"), "'00'"))},
      {"vBC_610", TODAS(SE(ICMS_CST("'00'"), BASE))},
      {"pICMS_611", TODAS(SE(ICMS_CST("'00'"), ALIQ))},
      {"vICMS_612", TODAS(SE(ICMS_CST("'00'"), VALOR))},
      {"cst_613", TODAS(SE(ICMS_CST("'20'"), "'20'"))},
      {"pRedBC_614", TODAS(SE(ICMS_CST("'20'"), REDUCAO))},
      {"vBC_615", TODAS(SE(ICMS_CST("'20'"), BASE))},
      {"pICMS_616", TODAS(SE(ICMS_CST("'20'"), ALIQ))},
      {"vICMS_617", TODAS(SE(ICMS_CST("'20'"), VALOR))},
      {"vICMSDeson_522", SEM_ANTIGA(SE(ICMS_CST("'20'"), DESONERADO))},
      {"cBenef_523", SEM_ANTIGA(SE(ICMS_CST("'20'"), "V.ICMS_CODIGO_BENEFICIO"))},
      {"cst_618", TODAS(SE(ICMS_CST("'40', '41', '51'"), "V.ICMS_CST"))},
      {"vICMSDeson_524", SEM_ANTIGA(SE(ICMS_CST("'40', '41', '51'"), DESONERADO))},
      {"cBenef_525", SEM_ANTIGA(SE(ICMS_CST("'40', '41', '51'"), "V.ICMS_CODIGO_BENEFICIO"))},
      {"cst_619", TODAS(SE(ICMS_CST("'60'"), "'60'"))},
      {"vBCSTRet_620", TODAS(SE(ICMS_CST("'60'"), BASE))},
      {"vICMSSTRet_621", TODAS(SE(ICMS_CST("'60'"), VALOR))},
      {"pICMSSTRet_622", TODAS(SE(ICMS_CST("'60'"), ALIQ))},
      {"vICMSDeson_526", SEM_ANTIGA(SE(ICMS_CST("'60'"), DESONERADO))},
      {"cBenef_527", SEM_ANTIGA(SE(ICMS_CST("'60'"), "V.ICMS_CODIGO_BENEFICIO"))},
      {"cst_624", TODAS(SE(ICMS_90_UF, "'90'"))},
      {"pRedBC_625", TODAS(SE(ICMS_90_UF, REDUCAO))},
      {"vBC_626", TODAS(SE(ICMS_90_UF, BASE))},
      {"pICMS_627", TODAS(SE(ICMS_90_UF, ALIQ))},
      {"vICMS_628", TODAS(SE(ICMS_90_UF, VALOR))},
      {"vICMSDeson_528", SEM_ANTIGA(SE(ICMS_90_UF, DESONERADO))},
      {"cBenef_529", SEM_ANTIGA(SE(ICMS_90_UF, "V.ICMS_CODIGO_BENEFICIO"))},
      {"cst_630", TODAS(SE(ICMS_90_OUTRA, "'90'"))},
      {"pRedBCOutraUF_631", TODAS(SE(ICMS_90_OUTRA, REDUCAO))},
      {"vBCOutraUF_632", TODAS(SE(ICMS_90_OUTRA, BASE))},
      {"pICMSOutraUF_633", TODAS(SE(ICMS_90_OUTRA, ALIQ))},
      {"vICMSOutraUF_634", TODAS(SE(ICMS_90_OUTRA, VALOR))},
      {"vICMSDeson_530", SEM_ANTIGA(SE(ICMS_90_OUTRA, DESONERADO))},
      {"cBenef_531", SEM_ANTIGA(SE(ICMS_90_OUTRA, "V.ICMS_CODIGO_BENEFICIO"))},
      {"indSN_635", TODAS(SE("V.ICMS_SIMPLES_NACIONAL = 1", "'1'"))},
      {"vCarga_671", TODAS(SE(TIPOS_0_3, "V.VCARGA_671"))},
      {"proPred_271", TODAS(SE(TIPOS_0_3, "V.PROPRED_271"))},
      {"versaoModal_636", TODAS(SE(TIPOS_0_3, "V.VERSAOMODAL_636"))},
      {"nfat_637", TODAS(SE(TIPOS_0_3, "V.NFAT_637"))},
      {"vOrig_638", TODAS(SE(TIPOS_0_3, "V.VORIG_638"))},
      {"vDesc_639", TODAS("")},
      {"vLiq_640", TODAS(SE(TIPOS_0_3, "V.VLIQ_640"))},
      {"rntrc_305", TODAS(SE(TIPOS_0_3, "V.RNTRC_305"))},
      {"chcte_452", TODAS(SE("V.TIPO_CTE = 3", "V.CHCTE_452"))},
      {"indAlteraToma_1412", SO_400("V.INDALTERATOMA_1412")},
      {"refCTe_463", {SE("V.TIPO_CTE = 3", "V.REFCTE_463"), SE("V.TIPO_CTE = 3", "V.REFCTE_463"), ""}},
      {"refCTeAnu_465", SO_ANTIGA(SE("V.TIPO_CTE = 3", "V.REFCTEANU_465"))},
      {"chCTe_509", {SE("V.TIPO_CTE = 2", "V.CHCTE_509"), SE("V.TIPO_CTE = 2", "V.CHCTE_509"), ""}},
      {"dEmi_510", {SE("V.TIPO_CTE = 2", "V.DEMI_510"), SE("V.TIPO_CTE = 2", "V.DEMI_510"), ""}},
      {"dPrev_306", SO_ANTIGA("V.DPREV_306")},
      {"lota_307", SO_ANTIGA("V.LOTA_307")},
      {"CIOT_1001", SO_ANTIGA("V.CIOT_1001")},
      {"chave_467", SO_ANTIGA("V.CHAVE_467")},
      {"CNPJ_471", TODAS("KORVA.SO_NUMERO(P.RESP_TEC_CNPJ)")},
      {"xContato_472", TODAS("P.RESP_TEC_CONTATO")},
      {"email_473", TODAS("P.RESP_TEC_EMAIL")},
      {"fone_474", TODAS("KORVA.SO_NUMERO(P.RESP_TEC_FONE)")},
      {"idCSRT_475", TODAS(SE(CSRT, "P.ID_CSRT_RESP_TECNICO"))},
      {"hashCSRT_476", TODAS(SE(CSRT, ":hashCSRT"))},
  };
  return r;
}

std::string Maiusculas(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char may hold for accented letters.
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Cuts kTags at the commas and drops the blanks before each name, keeping the order. For
// "versao_2, id_3" the first comma is at 8, so the first name is characters 0 to 7; the search
// resumes at 9 and the blank before id_3 is skipped.
std::vector<std::string> Tags() {
  std::vector<std::string> tags;
  std::string t = kTags;
  size_t inicio = 0;
  for (;;) {
    size_t p = t.find(',', inicio);
    std::string tag = t.substr(inicio, p == std::string::npos ? std::string::npos : p - inicio);
    size_t b = tag.find_first_not_of(' ');
    // An empty item would make find_first_not_of return npos and substr raise std::out_of_range.
    // The list therefore may not contain a doubled comma or end with one.
    tags.push_back(tag.substr(b));
    if (p == std::string::npos) return tags;
    inicio = p + 1;
  }
}

// The other taker's tags (only for role 4), the withdrawal tags (older
// layout, when the pick-up place differs), the type-3 reference tags and
// the DIFAL tags.
bool Entre(const std::vector<std::string>& tags, const std::string& tag, const char* de, const char* ate) {
  size_t i = 0, a = tags.size(), b = tags.size();
  for (; i < tags.size(); ++i) {
    if (tags[i] == de) a = i;
    if (tags[i] == ate) b = i;
    if (tags[i] == tag) break;
  }
  return a <= i && i <= b && b < tags.size();
}

// The SQL for one tag in one branch: 0 is the older layout, 1 is 3.00 and any other number 4.00.
// The starting point is the view's column of the same name, so cCT_6 reads V.CCT_6.
std::string Expressao(const std::vector<std::string>& tags, const std::string& tag, int ramo) {
  const std::string coluna = "V." + Maiusculas(tag);
  auto it = Regras().find(tag);
  // The table is consulted before the conditions that follow, so an entry in Regras() always
  // decides for its tag.
  if (it != Regras().end()) {
    const char* e = ramo == 0 ? it->second.antiga : ramo == 1 ? it->second.v300 : it->second.v400;
    // An empty expression becomes a literal NULL instead of being left out: the three SELECTs
    // joined by UNION ALL must keep the same number of columns in the same positions.
    return *e ? std::string(e) : std::string("NULL");
  }
  if (Entre(tags, tag, "cnpj_39", "Email_601")) return "CASE WHEN " OUTRO_TOMADOR " THEN " + coluna + " END";
  if (Entre(tags, tag, "cnpj_217", "uf_226"))
    return ramo == 0 ? "CASE WHEN V.RETIRADA_DIFERENTE = 1 THEN " + coluna + " END" : "NULL";
  if (Entre(tags, tag, "refNFe_454", "dEmi_462")) return "CASE WHEN V.TIPO_CTE = 3 THEN " + coluna + " END";
  if (Entre(tags, tag, "vBCUFFim_676", "vFCPUFFim_683")) return "CASE WHEN " DIFAL " THEN " + coluna + " END";
  return coluna;
}

// Writes one complete SELECT. Each expression takes its tag as alias, and that alias later becomes
// the field name in the TX2 text. The three calls differ only in the expressions and in the final
// condition on the version.
std::string Ramo(const std::vector<std::string>& tags, int ramo) {
  std::string s = "SELECT ";
  for (size_t i = 0; i < tags.size(); ++i) {
    if (i) s += ",\n       ";
    s += Expressao(tags, tags[i], ramo) + " " + tags[i];
  }
  // ID_CTE closes the list because the TX2 writer treats the last column as the key and writes no
  // line for it; a tag added after it would push the key into the text and be lost itself. The (+)
  // on PARAMETROS keeps the CT-e when its company has no parameter row.
  s += ",\n       V.ID_CTE /* Chave - Não gera tag - Sempre deixar na ultima coluna */\n"
       "  FROM KORVA_FIS.V_CTE V, KORVA_FIS.CTE C, KORVA_NFE.PARAMETROS P\n"
       " WHERE C.ID_CTE = :ID_CTE\n"
       "   AND V.ID_CTE = C.ID_CTE\n"
       "   AND P.CODIGO_EMPRESA (+) = V.CODIGO_EMPRESA\n";
  // The three conditions exclude each other and cover every value, so a CT-e is read by exactly
  // one branch. The NVL is essential: a null version compared with NOT IN would be unknown, and
  // the CT-e would match no branch at all.
  s += ramo == 0   ? "   AND NVL(C.VERSAO_MODAL, ' ') NOT IN ('3.00', '4.00')"
       : ramo == 1 ? "   AND C.VERSAO_MODAL = '3.00'"
                   : "   AND C.VERSAO_MODAL = '4.00'";
  return s;
}

}  // namespace

// The text is assembled on the first call and kept, so the returned reference stays valid for the
// rest of the program. Both parameters occur in each of the three branches and must have the same
// value throughout. The names of the result's columns come from the first SELECT, and all three
// use the same aliases.
const std::string& Q_TagsCTe() {
  static const std::string sql = [] {
    std::vector<std::string> tags = Tags();
    return Ramo(tags, 0) + "\nUNION ALL\n" + Ramo(tags, 1) + "\nUNION ALL\n" + Ramo(tags, 2);
  }();
  return sql;
}

// Starts with a blank and ends with a line break so that it can follow the last alias directly. It
// marks the column the writer does not turn into a line: new tags go before it.
#define CHAVE_FINAL " /* Chave - Não gera tag - Sempre deixar na ultima coluna */\n"

// One row per component of the price. The name is cut to its first 15 characters; the amount
// always has two decimals unless it is null.
const char* const Q_TagsCTeCompPrest =
    "SELECT SUBSTR(K.NOME, 1, 15) xNome_231,\n"
    "       " F2("K.VALOR") " vComp_232,\n"
    "       K.ID_CTE_COMPONENTE chave" CHAVE_FINAL
    "  FROM KORVA_FIS.CTE_COMPONENTE K\n"
    " WHERE K.ID_CTE = :ID_CTE\n"
    " ORDER BY K.ID_CTE_COMPONENTE";

// Quantities take four decimals, unlike the amounts: 1250.5 is written as 1250.5000.
const char* const Q_TagsCTeCarga =
    "SELECT K.UNIDADE cUnid_274,\n"
    "       K.TIPO_MEDIDA tpMed_275,\n"
    "       TO_CHAR(K.QUANTIDADE, 'FM99999999990.0000') qCarga_276,\n"
    "       K.ID_CTE_CARGA chave" CHAVE_FINAL
    "  FROM KORVA_FIS.CTE_CARGA K\n"
    " WHERE K.ID_CTE = :ID_CTE\n"
    " ORDER BY K.ID_CTE_CARGA";

// The CTE table is joined only for its type, since nAver_302 is given for type 0 alone. An insured
// value that is null or zero becomes null, so the text has no vCarga_675 line instead of one with
// 0.00.
const char* const Q_TagsCTeSeguro =
    "SELECT TO_CHAR(S.RESPONSAVEL_SEGURO) respSeg_299,\n"
    "       S.SEGURADORA xSeg_300,\n"
    "       S.NUMERO_APOLICE nApol_301,\n"
    "       CASE WHEN C.TIPO_CTE = 0 THEN S.NUMERO_AVERBACAO END nAver_302,\n"
    "       CASE WHEN NVL(S.VALOR_CARGA, 0) <> 0 THEN " F2("S.VALOR_CARGA") " END vCarga_675,\n"
    "       S.ID_CTE_SEGURO chave" CHAVE_FINAL
    "  FROM KORVA_FIS.CTE_SEGURO S, KORVA_FIS.CTE C\n"
    " WHERE S.ID_CTE = :ID_CTE\n"
    "   AND C.ID_CTE = S.ID_CTE\n"
    " ORDER BY S.ID_CTE_SEGURO";

// The issuer of each earlier document. It reads the same table as Q_CteDocAnterior with the same
// filter and order, so the two results run row by row in step; a change to one ordering must be
// made in the other. The constant 0 merely fills the key's place.
const char* const Q_CTeDocAnteeriorEmissor =
    "SELECT D.EMISSOR_CNPJ CNPJ_284,\n"
    "       D.EMISSOR_IE IE_286,\n"
    "       D.EMISSOR_UF UF_287,\n"
    "       D.EMISSOR_NOME xNome_288,\n"
    "       0 chave" CHAVE_FINAL
    "  FROM KORVA_FIS.CTE_DOCUMENTO_ANTERIOR D\n"
    " WHERE D.ID_CTE = :ID_CTE\n"
    " ORDER BY D.ID_CTE_DOCUMENTO_ANTERIOR";

// Only the access key is written; the row's id in the last position is left out of the text.
const char* const Q_CteDocAnterior =
    "SELECT D.CHAVE_ACESSO chCTe_1410,\n"
    "       D.ID_CTE_DOCUMENTO_ANTERIOR chave" CHAVE_FINAL
    "  FROM KORVA_FIS.CTE_DOCUMENTO_ANTERIOR D\n"
    " WHERE D.ID_CTE = :ID_CTE\n"
    " ORDER BY D.ID_CTE_DOCUMENTO_ANTERIOR";

// With a single tag column, the id after it is what lets the tag be written at all: the writer
// ignores a query of fewer than two columns.
const char* const Q_TagsCTeDocMultimodal =
    "SELECT M.CHAVE_ACESSO ChCTeMultimodal_1415,\n"
    "       M.ID_CTE_MULTIMODAL chave" CHAVE_FINAL
    "  FROM KORVA_FIS.CTE_MULTIMODAL M\n"
    " WHERE M.ID_CTE = :ID_CTE\n"
    " ORDER BY M.ID_CTE_MULTIMODAL";

// The complemented CT-e's key goes into one of two tags: chCTE_1414 for version 4.00, chave_467
// for any other version, a null one included. The unused tag is null and leaves no line. The last
// column carries the id that Q_TagsCTeComplementoCompPrest filters by.
const char* const Q_TagsCTeComplemento =
    "SELECT CASE WHEN C.VERSAO_MODAL = '4.00' THEN NULL ELSE K.CHAVE_ACESSO END chave_467,\n"
    "       CASE WHEN C.VERSAO_MODAL = '4.00' THEN K.CHAVE_ACESSO END chCTE_1414,\n"
    "       K.ID_CTE_COMPLEMENTO id_cte_complemento" CHAVE_FINAL
    "  FROM KORVA_FIS.CTE_COMPLEMENTO K, KORVA_FIS.CTE C\n"
    " WHERE K.ID_CTE = :ID_CTE\n"
    "   AND C.ID_CTE = K.ID_CTE\n"
    " ORDER BY K.ID_CTE_COMPLEMENTO";

// Filters by complement and not by CT-e, so it has to be opened again for each row of
// Q_TagsCTeComplemento, with that row's ID_CTE_COMPLEMENTO. The name is not shortened here, unlike
// in Q_TagsCTeCompPrest.
const char* const Q_TagsCTeComplementoCompPrest =
    "SELECT K.NOME xNome_471,\n"
    "       " F2("K.VALOR") " vComp_472,\n"
    "       K.ID_CTE_COMPLEMENTO_COMPONENTE chave" CHAVE_FINAL
    "  FROM KORVA_FIS.CTE_COMPLEMENTO_COMPONENTE K\n"
    " WHERE K.ID_CTE_COMPLEMENTO = :ID_CTE_COMPLEMENTO\n"
    " ORDER BY K.ID_CTE_COMPLEMENTO_COMPONENTE";

// Here P is the toll-voucher row, not the parameters table that has this alias in the main query.
// Expressions moved from one to the other would read different tables.
const char* const Q_TagsCTeValePedagio =
    "SELECT KORVA.SO_NUMERO(P.CNPJ_FORNECEDOR) CNPJForn_1002,\n"
    "       P.NUMERO_COMPRA nCompra_1003,\n"
    "       KORVA.SO_NUMERO(P.CNPJ_PAGADOR) CNPJPg_1004,\n"
    "       P.ID_CTE_VALE_PEDAGIO chave" CHAVE_FINAL
    "  FROM KORVA_FIS.CTE_VALE_PEDAGIO P\n"
    " WHERE P.ID_CTE = :ID_CTE\n"
    " ORDER BY P.ID_CTE_VALE_PEDAGIO";

// Turns 'abc-1d23' into 'ABC1D23': capitals, without hyphens or blanks. It can be used only where
// the vehicle table has the alias K.
#define PLACA_LIMPA "REPLACE(REPLACE(UPPER(K.PLACA), '-', ''), ' ', '')"

// Rows with the highest TRACAO come first, then by id. The NVL keeps rows without a value after
// those with 1, because Oracle puts nulls first in a descending order.
const char* const Q_TagsCTeVeiculos =
    "SELECT K.RENAVAM RENAVAM_333,\n"
    "       " PLACA_LIMPA " placa_334,\n"
    "       TO_CHAR(K.TARA) tara_335,\n"
    "       TO_CHAR(K.CAPACIDADE_KG) capKG_336,\n"
    "       TO_CHAR(K.CAPACIDADE_M3) capM3_337,\n"
    "       K.TIPO_PROPRIEDADE tpProp_338,\n"
    "       K.TIPO_VEICULO tpVeic_339,\n"
    "       K.TIPO_RODADO tpRod_340,\n"
    "       K.TIPO_CARROCERIA tpCar_341,\n"
    "       K.UF uf_342,\n"
    "       K.PROPRIETARIO_UF UF_349,\n"
    "       K.ID_CTE_VEICULO chave" CHAVE_FINAL
    "  FROM KORVA_FIS.CTE_VEICULO K\n"
    " WHERE K.ID_CTE = :ID_CTE\n"
    " ORDER BY NVL(K.TRACAO, 0) DESC, K.ID_CTE_VEICULO";

// Repeats each plate as a free observation, with the fixed label in xCampo_89. The same macro,
// filter and order as in Q_TagsCTeVeiculos keep the observations equal to the vehicle group in
// content and sequence.
const char* const Q_TagsCTeVeiculosObs =
    "SELECT 'PLACA' xCampo_89,\n"
    "       " PLACA_LIMPA " xTexto_90,\n"
    "       K.ID_CTE_VEICULO chave" CHAVE_FINAL
    "  FROM KORVA_FIS.CTE_VEICULO K\n"
    " WHERE K.ID_CTE = :ID_CTE\n"
    " ORDER BY NVL(K.TRACAO, 0) DESC, K.ID_CTE_VEICULO";

// LPAD restores the leading zeros a CPF loses when it is kept as a number: '123456789' becomes
// '00123456789'. A null stays null and writes no line.
const char* const Q_TagsCTeMotoristas =
    "SELECT M.NOME xNome_354,\n"
    "       LPAD(KORVA.SO_NUMERO(M.CPF), 11, '0') CPF_355,\n"
    "       M.ID_CTE_MOTORISTA chave" CHAVE_FINAL
    "  FROM KORVA_FIS.CTE_MOTORISTA M\n"
    " WHERE M.ID_CTE = :ID_CTE\n"
    " ORDER BY M.ID_CTE_MOTORISTA";

// The drivers' names as observations, in the order of Q_TagsCTeMotoristas, so that both places
// list them alike.
const char* const Q_TagsCTeMotoristasObs =
    "SELECT 'MOTORISTA' xCampo_89,\n"
    "       M.NOME xTexto_90,\n"
    "       M.ID_CTE_MOTORISTA chave" CHAVE_FINAL
    "  FROM KORVA_FIS.CTE_MOTORISTA M\n"
    " WHERE M.ID_CTE = :ID_CTE\n"
    " ORDER BY M.ID_CTE_MOTORISTA";

// The taker's entity by role.
#define ENTIDADE_TOMADOR                                                                                     \
  "DECODE(C.TOMADOR_PAPEL, 0, C.REMETENTE_ID_ENTIDADE, 1, C.EXPEDIDOR_ID_ENTIDADE, 2, C.RECEBEDOR_ID_ENTIDADE, " \
  "3, C.DESTINATARIO_ID_ENTIDADE, 4, C.TOMADOR_ID_ENTIDADE)"

// One row per address of type 'FA' of the party that takes the service. The (+) on TIPO_MAIL
// matters as much as the one on the id: without it, a party with no such address would disappear
// instead of giving one row with a null EMAIL. A role outside 0 to 4 resolves to no entity and
// returns no rows.
const char* const Q_EnvEmail =
    "SELECT DECODE(C.TOMADOR_PAPEL, 0, 'Remetente', 1, 'Expedidor', 2, 'Recebedor', 3, 'Destinatario',\n"
    "              4, 'Tomador') PAPEL,\n"
    "       E.ID_ENTIDADE, E.NOME, M.EMAIL\n"
    "  FROM KORVA_FIS.CTE C, KORVA_VEN.ENTIDADE E, KORVA_VEN.ENTIDADE_EMAIL M\n"
    " WHERE C.ID_CTE = :ID_CTE\n"
    "   AND E.ID_ENTIDADE = " ENTIDADE_TOMADOR "\n"
    "   AND M.ID_ENTIDADE (+) = E.ID_ENTIDADE\n"
    "   AND M.TIPO_MAIL (+) = 'FA'\n"
    " ORDER BY M.ID_ENTIDADE_EMAIL";

// VERSAO_MODAL is the same column that chooses the branch of the main query, so a decision taken
// on this result agrees with the text produced there.
const char* const Q_CTeLayout =
    "SELECT C.TIPO_CTE, C.TIPO_SERVICO, C.VERSAO_MODAL FROM KORVA_FIS.CTE C WHERE C.ID_CTE = :ID_CTE";

// Adds two columns for a party, its id and its name: PARTE("TOMADOR") gives C.TOMADOR_ID_ENTIDADE
// and TOMADOR_NOME. The name comes from a subquery, so a party that is not filled in gives a null
// name and does not remove the CT-e from the result. The text ends in a comma, so another column
// must follow.
#define PARTE(papel)                                                                        \
  "       C." papel "_ID_ENTIDADE, (SELECT E.NOME FROM KORVA_VEN.ENTIDADE E WHERE E.ID_ENTIDADE = C." papel \
  "_ID_ENTIDADE) " papel "_NOME,\n"

// Takes no parameter: the ids must already be in KORVA.CLAUSULA_IN under key 1 when it is opened.
// Issuer, category and freight letter are outer-joined, so a CT-e lacking them is still listed.
// EXISTS reduces any number of emissions of the freight letter to 0 or 1 without repeating the
// row. ID_ENTIDADE_EMAIL follows the taker's role, whereas TOMADOR_ID_ENTIDADE is the separate
// party used for role 4.
const char* const Q_CTeSelecionado =
    "SELECT C.ID_CTE, C.SERIE, C.ESPECIE, C.NUMERO_DOCUMENTO, C.SITUACAO, C.CHAVE_ACESSO, C.FECHADO,\n"
    "       SUBSTR(KORVA_FIS.PKG_CTE.DESCRICAO_SITUACAO(C.SITUACAO), 1, 100) SITUACAO_NOTA,\n"
    "       SUBSTR(KORVA_FIS.PKG_CTE.DESCRICAO_FORMA_EMISSAO(C.FORMA_EMISSAO), 1, 100) MODO,\n"
    PARTE("DESTINATARIO") PARTE("TOMADOR") PARTE("RECEBEDOR") PARTE("EXPEDIDOR") PARTE("REMETENTE")
    "       C.FORMA_EMISSAO, C.TOMADOR_PAPEL, C.CODIGO_EMPRESA,\n"
    "       EM.NOME EMITENTE_NOME, EM.MUNICIPIO EMITENTE_CIDADE,\n"
    "       " ENTIDADE_TOMADOR " ID_ENTIDADE_EMAIL,\n"
    "       C.ID_NOTA_FISCAL, C.EMITENTE_ID_ENTIDADE,\n"
    "       CF.SEQUENCIAL_CARTA_FRETE,\n"
    "       CASE WHEN EXISTS (SELECT 1 FROM KORVA_FIS.CTE_CARTA_FRETE_EMISSAO CE\n"
    "                          WHERE CE.ID_CTE_CARTA_FRETE = CF.SEQUENCIAL_CARTA_FRETE) THEN 1 ELSE 0 END IMPRESSA,\n"
    "       NVL(K.DOCUMENTO_MANUAL, 0) DOCUMENTO_MANUAL,\n"
    "       NVL(K.DOCUMENTO_EMITIDO_FORA_SISTEMA, 0) DOCUMENTO_EMITIDO_FORA_SISTEMA\n"
    "  FROM KORVA_FIS.CTE C, KORVA_VEN.ENTIDADE EM, KORVA_FIS.CATEGORIA_CTE K, KORVA_FIS.CTE_CARTA_FRETE CF\n"
    " WHERE C.ID_CTE IN (SELECT CI.NUMERO FROM KORVA.CLAUSULA_IN CI WHERE CI.CHAVE = 1)\n"
    "   AND EM.ID_ENTIDADE (+) = C.EMITENTE_ID_ENTIDADE\n"
    "   AND K.ID_CATEGORIA_CTE (+) = C.ID_CATEGORIA_CTE\n"
    "   AND CF.ID_CTE (+) = C.ID_CTE\n"
    " ORDER BY C.NUMERO_DOCUMENTO";

// The cancellation date comes twice: as stored, possibly null, and as DATA_CANCELAMENTO_CTE, where
// the database's current time replaces a null. The time zone is reached through the company and
// then its state; both joins are outer, so a gap in that chain leaves FUSO null and still returns
// the CT-e.
const char* const Q_cancelamentoCTe =
    "SELECT T.ID_CTE, T.JUSTIFICATIVA_CANCELAMENTO, T.DATA_CANCELAMENTO, T.SITUACAO, T.CHAVE_ACESSO,\n"
    "       KORVA.SO_NUMERO(E.CPF_CNPJ) CNPJ,\n"
    "       NVL(T.DATA_CANCELAMENTO, SYSDATE) DATA_CANCELAMENTO_CTE,\n"
    "       U.FUSO_HORARIO FUSO\n"
    "  FROM KORVA_FIS.CTE T, KORVA_VEN.ENTIDADE E, KORVA_FIS.EMPRESA EMP, KORVA_MAT.ESTADO U\n"
    " WHERE T.ID_CTE = :ID_CTE\n"
    "   AND E.ID_ENTIDADE (+) = T.EMITENTE_ID_ENTIDADE\n"
    "   AND EMP.CODIGO_EMPRESA (+) = T.CODIGO_EMPRESA\n"
    "   AND U.UF (+) = EMP.UF";

// The MDF-e documents that include this CT-e, except those in situation 'D' or 'C'. A null
// situation is read as 'D' and is left out too. No rows means that no MDF-e in another situation
// refers to the CT-e.
const char* const Q_MDFeDocumentosCTe =
    "SELECT M.ID_MDFE, M.SITUACAO_MDFE, KORVA_NFE.DESCRICAO_SITUACAO(M.SITUACAO_MDFE) DESCRICAO_SITUACAO\n"
    "  FROM KORVA_FIS.MDFE M, KORVA_FIS.MDFE_DOCUMENTO D\n"
    " WHERE D.ID_MDFE = M.ID_MDFE\n"
    "   AND D.ID_CTE = :ID_CTE\n"
    "   AND NVL(M.SITUACAO_MDFE, 'D') NOT IN ('D', 'C')\n"
    " ORDER BY M.ID_MDFE";

}  // namespace nf::edoc::sqlcte
