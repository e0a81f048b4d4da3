// The manifest's tag queries as tables of named fields (alias, source), and
// its grid, selection and send-check queries.
#include "edoc/TX2MDFeSql.h"

#include <iterator>

namespace nf::edoc::sqlmdfe {

// Formats an amount as text with a dot and two decimals: 1234.5 becomes 1234.50 and 0 becomes
// 0.00. A null stays null, and a number with more integer digits than the mask comes out as #
// signs. The argument is pasted between string literals, so it must itself be a literal or a macro
// that expands to one.
#define F2(x) "TRIM(TO_CHAR(" x ", 'FM9999999999990.00'))"
// There is no ELSE, so the column is null when the condition is false and also when it is unknown,
// for instance when a bind in it is null. The text is pasted as is; F2 can be nested as the second
// argument.
#define SE(c, e) "CASE WHEN " c " THEN " e " END"

// Builds "SELECT source alias, ..., key" and then appends resto, which has to start with the FROM
// clause. kPercurso, for example, gives "SELECT P.UF UFPer_24, P.ID_MDFE_UF_PERCURSO FROM ...". At
// least one field is needed, since the key is always preceded by a comma. Everything is copied
// into the returned string, so the field texts need to live only until the call returns.
std::string Seleciona(const TCampoTag* campos, size_t quantos, const std::string& chave, const std::string& resto) {
  std::string sql = "SELECT ";
  for (size_t i = 0; i < quantos; ++i) {
    if (i) sql += ",\n       ";
    sql += std::string(campos[i].fonte) + " " + campos[i].alias;
  }
  // Chave - Não gera tag - Sempre deixar na ultima coluna
  sql += ",\n       " + chave + "\n" + resto;
  return sql;
}

namespace {

// Takes the field count from the array type, so a row added to a table reaches its query with no
// count to update.
template <size_t N>
std::string Sql(const TCampoTag (&campos)[N], const std::string& chave, const std::string& resto) {
  return Seleciona(campos, N, chave, resto);
}

// A field of an owner of a vehicle, sent only when the vehicle has another owner.
#define DONO(n, e) "CASE WHEN NVL(V.VEICULO" n "_OUTRO_PROPRIETARIO, 0) <> 0 THEN " e " END"
// The owner's single document column feeds two tags: type 'F' fills the CPF field and type 'J' the
// CNPJ field, so at most one of the pair is non-null. A null owner flag counts as 0, meaning no
// other owner. n may be a digit or the '#' marker of the trailer table.
#define DONO_TIPO(n, t) \
  "CASE WHEN NVL(V.VEICULO" n "_OUTRO_PROPRIETARIO, 0) <> 0 AND V.VEICULO" n "_PROPRIETARIO_TIPO = '" t \
  "' THEN V.VEICULO" n "_PROPRIETARIO_CPF_CNPJ END"

const TCampoTag kTagsMDFe[] = {
    {"versao_2", "'3.00'"},
    {"id_3", "'MDFe' || V.CHAVE_ACESSO"},
    {"cUF_5", "LPAD(V.EMITENTE_UF_CODIGO_IBGE, 2, '0')"},
    {"tpAmb_6", "V.TIPO_AMBIENTE"},
    {"tpEmit_7", "V.TIPO_EMITENTE"},
    {"tpTransp_20", "CASE V.TIPO_TRANSPORTADOR WHEN 'ETC' THEN '1' WHEN 'TAC' THEN '2' WHEN 'CTC' THEN '3' END"},
    {"mod_8", "LPAD(V.MODELO_CODIGO_DOCUMENTO, 2, '0')"},
    {"serie_9", "V.SERIE"},
    {"nMDF_10", "V.NUMERO_MDFE"},
    {"cMDF_11", "LPAD(V.ID_MDFE, 8, '0')"},
    {"cDV_12", "V.CHAVE_ACESSO_DIGITO"},
    {"modal_13", "V.MODALIDADE_TRANSPORTE"},
    {"dhEmi_14", "TO_CHAR(V.DATA_EMISSAO, 'YYYY-MM-DD') || 'T' || TO_CHAR(V.DATA_EMISSAO, 'HH24:MI:SS') || "
                 "SESSIONTIMEZONE"},
    {"tpEmis_15", "V.FORMA_EMISSAO"},
    {"procEmi_16", "V.PROCESSO_EMISSAO"},
    {"verProc_17", "V.PROCESSO_EMISSAO_VERSAO"},
    {"UFIni_18", "V.UF_CARREGAMENTO_INICIAL"},
    {"UFFim_19", "V.UF_DESCARREGAMENTO_FINAL"},
    {"CNPJ_26", "V.EMITENTE_CNPJ"},
    {"IE_27", "V.EMITENTE_IE"},
    {"xNome_28", "V.EMITENTE_NOME"},
    {"xFant_29", "V.EMITENTE_FANTASIA"},
    {"xLgr_31", "V.EMITENTE_LOGRADOURO"},
    {"nro_32", "V.EMITENTE_NUMERO"},
    {"xCpl_33", "V.EMITENTE_COMPLEMENTO"},
    {"xBairro_34", "V.EMITENTE_BAIRRO"},
    {"cMun_35", "LPAD(V.EMITENTE_MUNICIPIO_CODIGO, 7, '0')"},
    {"xMun_36", "V.EMITENTE_MUNICIPIO_NOME"},
    {"CEP_37", "KORVA.SO_NUMERO(V.EMITENTE_CEP)"},
    {"UF_38", "V.EMITENTE_UF"},
    {"fone_39", "V.EMITENTE_FONE"},
    {"email_40", "V.EMITENTE_EMAIL"},
    {"versaoModal_42", "V.PROCESSO_EMISSAO_VERSAO"},
    {"qCTe_69", SE("NVL(V.TOTAL_QUANTIDADE_CTE, 0) <> 0", "REPLACE(TO_CHAR(V.TOTAL_QUANTIDADE_CTE), ',', '.')")},
    {"qCT_70", SE("NVL(V.TOTAL_QUANTIDADE_CT, 0) <> 0", "REPLACE(TO_CHAR(V.TOTAL_QUANTIDADE_CT), ',', '.')")},
    {"qNFe_71", SE("NVL(V.TOTAL_QUANTIDADE_NFE, 0) <> 0", "REPLACE(TO_CHAR(V.TOTAL_QUANTIDADE_NFE), ',', '.')")},
    {"qNF_72", SE("NVL(V.TOTAL_QUANTIDADE_NF, 0) <> 0", "REPLACE(TO_CHAR(V.TOTAL_QUANTIDADE_NF), ',', '.')")},
    {"vCarga_73", F2("V.TOTAL_VALOR_MERCADORIA_TRANSP")},
    {"cUnid_74", "V.TOTAL_UNIDADE_MEDIDA_CARGA"},
    // A weight is never sent as zero.
    {"qCarga_75", "TRIM(TO_CHAR(NVL(V.TOTAL_PESO_BRUTO_CARGA, 0) + 0.0001, 'FM9999999999990.0000'))"},
    {"infAdFisco_79", "V.INFORMACAO_FISCO"},
    {"infCpl_80", "V.INFORMACAO_COMPLEMENTAR"},
    {"tpCarga_200", "LPAD(V.TIPO_CARGA, 2, '0')"},
    {"xProd_201", "V.PRODUTO_PREDOMINANTE"},
    {"cEAN_202", "V.CEAN"},
    {"NCM_203", "KORVA.SO_NUMERO(CF.CODIGO_NCM)"},
    {"CEP_204", "KORVA.SO_NUMERO(V.CEP_INICIAL)"},
    {"CEP_207", "KORVA.SO_NUMERO(V.CEP_FINAL)"},
    {"CNPJ_179", "KORVA.SO_NUMERO(P.RESP_TEC_CNPJ)"},
    {"XCONTATO_180", "P.RESP_TEC_CONTATO"},
    {"EMAIL_181", "P.RESP_TEC_EMAIL"},
    {"FONE_182", "KORVA.SO_NUMERO(P.RESP_TEC_FONE)"},
    {"idCSRT_183", SE("P.ENVIA_HASH_RESP_TECNICO = 1", "P.ID_CSRT_RESP_TECNICO")},
    {"hashCSRT_184", SE("P.ENVIA_HASH_RESP_TECNICO = 1", ":hashCSRT")},
};

// These two aliases are spelled out again in the outer SELECT of Q_TagsMDFeMunicipioCarregamento;
// rename them in both places.
const TCampoTag kMunicipioCarregamento[] = {
    {"cMunCarrega_21", "LPAD(L.MUNICIPIO_CODIGO, 7, '0')"},
    {"xMunCarrega_22", "SUBSTR(L.MUNICIPIO_NOME, 1, 60)"},
};

const TCampoTag kPercurso[] = {{"UFPer_24", "P.UF"}};

// The query groups by the IBGE code alone, so the name has to be an aggregate. MAX picks one name
// when several city rows share a code, which keeps one row per town.
const TCampoTag kMunicipioDescarga[] = {
    {"cMunDescarga_46", "C.CODIGO_MUNICIPIO_IBGE"},
    {"xMunDescarga_47", "MAX(C.DESCRICAO)"},
};

// The key of the linked CT-e record wins; the key kept on the document row is used when there is
// no link or the linked record has no key yet.
const TCampoTag kCTe[] = {
    {"chCTe_49", "NVL((SELECT CT.CHAVE_ACESSO FROM KORVA_FIS.CTE CT WHERE CT.ID_CTE = D.ID_CTE), D.CHAVE_ACESSO)"}};
const TCampoTag kCT[] = {
    {"nCT_52", "D.NUMERO_DOCUMENTO"},
    {"serie_53", "D.SERIE"},
    {"dEmi_55", "TO_CHAR(D.DATA_EMISSAO, 'YYYY-MM-DD')"},
    {"vCarga_56", "D.VALOR_TOTAL_CARGA"},
};
// F comes from the extra join that Q_TagsMDFeNFe hands to Documentos. For a document with no
// linked invoice F is all null: the key falls back to the document row and the second field is
// null, because the comparison with 5 is unknown.
const TCampoTag kNFe[] = {
    {"chNFe_58", "NVL(F.CHAVE_ACESSO, D.CHAVE_ACESSO)"},
    {"SegCodBarra_59", SE("F.FORMA_EMISSAO = 5", "KORVA_NFE.CHAVE_ACESSO_CONTINGENCIA(F.ID_NOTA_FISCAL)")},
};
const TCampoTag kNF[] = {
    {"CNPJ_61", "D.EMITENTE_CNPJ"},
    {"UF_62", "C.UF"},
    {"nNF_63", "D.NUMERO_DOCUMENTO"},
    {"serie_64", "D.SERIE"},
    {"dEmi_65", "TO_CHAR(D.DATA_EMISSAO, 'YYYY-MM-DD')"},
    {"vNF_66", "D.VALOR_TOTAL_CARGA"},
    {"PIN_67", "D.EMITENTE_PIN_SUFRAMA"},
};

const TCampoTag kLacre[] = {{"nLacre_77", "L.LACRE"}};

// The columns from CPF_rodo_28 to tpProp_33 are null when vehicle 1 has no other owner. The
// subselect for the vehicle combination uses MAX so that several toll rows still give a single
// value, and no toll rows give null. :NT_2021_001 must be bound along with :ID_MDFE; any value but
// 1 leaves that last field null.
const TCampoTag kModalRodoviario[] = {
    {"RNTRC_rodo_2", "LPAD(V.RNTRC, 8, '0')"},
    {"cInt_rodo_5", "V.VEICULO1_CODIGO"},
    {"placa_rodo_6", "V.VEICULO1_PLACA"},
    {"tara_rodo_7", "V.VEICULO1_TARA"},
    {"capKG_rodo_8", "V.VEICULO1_CAPACIDADEKG"},
    {"capM3_rodo_9", "V.VEICULO1_CAPACIDADEM3"},
    {"CPF_rodo_28", DONO_TIPO("1", "F")},
    {"CNPJ_rodo_29", DONO_TIPO("1", "J")},
    {"RNTRC_rodo_11", DONO("1", "LPAD(V.VEICULO1_PROPRIETARIO_RNTRC, 8, '0')")},
    {"xNome_rodo_30", DONO("1", "V.VEICULO1_PROPRIETARIO_NOME")},
    {"IE_rodo_31", DONO("1", "V.VEICULO1_PROPRIETARIO_IE")},
    {"UF_rodo_32", DONO("1", "V.VEICULO1_PROPRIETARIO_UF")},
    {"tpProp_33", DONO("1", "'2'")},
    {"tpRod_rodo_34", "V.VEICULO1_TIPO_RODADO"},
    {"tpCar_rodo_35", "V.VEICULO1_TIPO_CARROCERIA"},
    {"UF_rodo_36", "V.VEICULO1_UF"},
    {"CATEGCOMBVEIC_RODO_213",
     SE(":NT_2021_001 = 1", "(SELECT LPAD(MAX(VP.COMBINACAO_VEICULAR), 2, '0') FROM KORVA_FIS.MDFE_VALE_PEDAGIO VP "
                            "WHERE VP.ID_MDFE = V.ID_MDFE)")},
};

// The registration is padded on the left to 12 characters. Neither field needs a null check here
// because Q_TagsMDFeCiotRodoviario filters out rows lacking either one.
const TCampoTag kCiot[] = {
    {"CIOT_rodo_3", "LPAD(C.REGISTRO_CIOT, 12, '0')"},
    {"CNPJ_rodo_161", "C.CNPJ_RESPONSAVEL_CIOT"},
};

const TCampoTag kCondutor[] = {{"xNome_rodo_13", "M.NOME"}, {"CPF_rodo_14", "M.CPF"}};

// One trailer's fields; "#" stands for the vehicle's number (2, 3 or 4).
const TCampoTag kReboque[] = {
    {"cInt_rodo_16", "V.VEICULO#_CODIGO"},
    {"placa_rodo_17", "V.VEICULO#_PLACA"},
    {"tara_rodo_18", "V.VEICULO#_TARA"},
    {"capKG_rodo_19", "V.VEICULO#_CAPACIDADEKG"},
    {"capM3_rodo_20", "V.VEICULO#_CAPACIDADEM3"},
    {"CPF_rodo_37", DONO_TIPO("#", "F")},
    {"CNPJ_rodo_38", DONO_TIPO("#", "J")},
    {"RNTRC_rodo_22", DONO("#", "LPAD(V.VEICULO#_PROPRIETARIO_RNTRC, 8, '0')")},
    {"xNome_rodo_39", DONO("#", "V.VEICULO#_PROPRIETARIO_NOME")},
    {"IE_rodo_40", DONO("#", "V.VEICULO#_PROPRIETARIO_IE")},
    {"UF_rodo_41", DONO("#", "V.VEICULO#_PROPRIETARIO_UF")},
    {"tpProp_42", DONO("#", "'2'")},
    {"tpCar_rodo_43", "V.VEICULO#_TIPO_CARROCERIA"},
    {"UF_rodo_44", "V.VEICULO#_UF"},
};

// The last field depends on :NT_2021_001, so this query needs that bind as well as :ID_MDFE.
const TCampoTag kValePedagio[] = {
    {"CNPJForn_rodo_25", "P.VALE_PEDAGIO_FORNECEDOR_CNPJ"},
    {"CNPJPg_rodo_26", "P.VALE_PEDAGIO_RESPONSAVEL_CNPJ"},
    {"nCompra_rodo_27", "P.VALE_PEDAGIO_NUM_COMPROVANTE"},
    {"vValePed_rodo_71", F2("P.VALOR")},
    {"tpValePed_rodo_212", SE(":NT_2021_001 = 1", "P.TIPO")},
};

// The contract number and its global value are filled only when :NT_2022_001 is 1; the columns
// stay in the result either way, so the column layout does not change with the bind.
const TCampoTag kContratante[] = {
    {"CPF_rodo_172", "C.CPF_CONTRATANTE"},
    {"CNPJ_rodo_173", "C.CNPJ_CONTRATANTE"},
    {"xNome_210", "C.NOME_CONTRATANTE"},
    {"idEstrangeiro_211", "C.ID_ESTRANGEIRO"},
    {"NroContrato_219", SE(":NT_2022_001 = 1", "C.NUMERO_CONTRATO")},
    {"vContratoGlobal_220", SE(":NT_2022_001 = 1", F2("C.VALOR_GLOBAL_CONTRATO"))},
};

// Responsible codes 4 and 5 are sent as 1 and 2; other codes pass through unchanged, so a stored 1
// and a stored 4 both give 1.
const TCampoTag kSeguro[] = {
    {"respSeg_153", "CASE S.RESPONSAVEL_SEGURO WHEN 4 THEN 1 WHEN 5 THEN 2 ELSE S.RESPONSAVEL_SEGURO END"},
    {"CNPJ_154", "S.CNPJ_RESPONSAVEL"},
    {"xSeg_156", "S.NOME_SEGURADORA"},
    {"CNPJ_157", "S.CNPJ_SEGURADORA"},
    {"nApol_158", "S.NUMERO_APOLICE"},
};

const TCampoTag kAverbacao[] = {{"nAver_159", "A.NUMERO_AVERBACAO"}};

// Shared by the three bank fields of kInfPag so that they switch off together. It has no outer
// parentheses, so add them before combining it with OR or NOT.
#define PIX_2021 ":NT_2021_001 = 1 AND P.CHAVE_PIX IS NOT NULL"
// A payment with a PIX key carries either the key or the bank data, not both: with :NT_2021_001 =
// 1 and a key present, bank, branch and CNPJIPEF_193 are null. With the bind at 0 or null the ELSE
// branch sends the bank data and PIX_215 is null. The entity type selects which one of the three
// identity fields is filled. The advance is sent only for payment type 1, as 0.00 when none is
// recorded. The query needs three switches bound: :NT_2021_001, :NT_2021_002 and :NT_2022_001.
const TCampoTag kInfPag[] = {
    {"xnome_185", "E.NOME"},
    {"CPF_186", SE("E.TIPO_ENTIDADE = 'F'", "E.CPF_CNPJ")},
    {"CNPJ_187", SE("E.TIPO_ENTIDADE = 'J'", "E.CPF_CNPJ")},
    {"idEstrangeiro_188", SE("E.TIPO_ENTIDADE = 'E'", "E.CPF_CNPJ")},
    {"vContrato_189", F2("NVL(P.VALOR_CONTRATO, 0)")},
    {"indAltoDesemp_214", SE(":NT_2021_001 = 1 AND P.TRANSPORTE_ALTO_DESEMPENHO = 1", "P.TRANSPORTE_ALTO_DESEMPENHO")},
    {"indPag_190", "P.TIPO_PAGAMENTO"},
    {"PIX_215", SE(":NT_2021_001 = 1", "P.CHAVE_PIX")},
    {"codBanco_191", "CASE WHEN " PIX_2021 " THEN NULL ELSE LPAD(P.CODIGO_BANCO, 3, '0') END"},
    {"codAgencia_192", "CASE WHEN " PIX_2021 " THEN NULL ELSE P.CODIGO_AGENCIA || P.DIGITO_AGENCIA END"},
    {"CNPJIPEF_193", "CASE WHEN " PIX_2021 " THEN NULL ELSE P.CNPJ_EPEF END"},
    {"vAdiant_216", SE(":NT_2021_002 = 1 AND P.TIPO_PAGAMENTO = 1", F2("NVL(P.VALOR_ADIANTAMENTO, 0)"))},
    {"indAntecipaAdiant_217",
     SE(":NT_2022_001 = 1 AND P.PERMITE_ANTECIPAR_ADIANTAMENTO > 0", "P.PERMITE_ANTECIPAR_ADIANTAMENTO")},
    {"tpAntecip_218", SE(":NT_2022_001 = 1", "NVL(P.ANTECIPACAO_PARCELA, 0)")},
};

// The type is padded to two digits, so 2 becomes 02, and the description is cut to 60 characters.
const TCampoTag kComp[] = {
    {"tpComp_194", "LPAD(C.TIPO_COMPONENTE, 2, '0')"},
    {"vComp_195", F2("C.VALOR_COMPONENTE")},
    {"xComp_196", "SUBSTR(C.DESCRICAO, 1, 60)"},
};

// The instalment number is computed from the due date, with the row id settling equal dates, and
// is padded to three digits: 001, 002, 003. The window order matches the ORDER BY of
// Q_TagsMDFeInfPrazo, so numbers rise with the rows; change both together.
const TCampoTag kInfPrazo[] = {
    {"nParcela_197", "LPAD(ROW_NUMBER() OVER (ORDER BY Z.DATA_VENCIMENTO, Z.ID_MDFE_PAGAMENTO_PRAZO), 3, '0')"},
    {"dVenc_198", "TO_CHAR(Z.DATA_VENCIMENTO, 'YYYY-MM-DD')"},
    {"vParcela_199", F2("Z.VALOR_CONTRATO")},
};

// The documents of one unloading town and one model.
std::string Documentos(const std::string& modelo, const std::string& juncao = "") {
  // The pieces are glued with no separators added, so juncao must end in a newline or a space
  // before WHERE. modelo is pasted as a bare number, not bound. The inner join to the city drops
  // documents without a known unloading town, the same rule as in Q_TagsMunicipioDescarga, so the
  // towns listed there and the documents found here agree.
  return "  FROM KORVA_FIS.MDFE_DOCUMENTO D\n"
         "  JOIN KORVA_FIN.CIDADE C ON C.CODIGO_CIDADE = D.MUNICIPIO_DESCARREGAMENTO_ID\n" +
         juncao +
         " WHERE D.ID_MDFE = :ID_MDFE\n"
         "   AND C.CODIGO_MUNICIPIO_IBGE = :CODIGO_MUNICIPIO_IBGE\n"
         "   AND D.MODELO_TIPO = " +
         modelo + "\n ORDER BY D.ID_MDFE_DOCUMENTO";
}

// Works on its own copy, so the table's literal is untouched. It replaces each occurrence, which
// matters because the owner fields contain the marker more than once. The replacement is one
// character, so vehicle numbers are limited to a single digit.
std::string Substitui(std::string texto, char marca, char por) {
  for (char& c : texto)
    if (c == marca) c = por;
  return texto;
}

}  // namespace

// The text is built on the first call and the same string is returned afterwards, as in the other
// functions here, so the reference stays valid. The join to PARAMETROS is an inner one: a company
// without a parameter row gives no manifest row at all. The fiscal classification is a left join,
// so its absence only leaves NCM_203 null.
const std::string& Q_TagsMDFe() {
  static const std::string s = Sql(kTagsMDFe, "V.ID_MDFE",
                                   "  FROM KORVA_FIS.V_MDFE V\n"
                                   "  JOIN KORVA_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = V.CODIGO_EMPRESA\n"
                                   "  LEFT JOIN KORVA_FIS.CLASSIFICACAO_FISCAL CF\n"
                                   "    ON CF.ID_CLASSIFICACAO_FISCAL = V.ID_CLASSIFICACAO_FISCAL\n"
                                   " WHERE V.ID_MDFE = :ID_MDFE");
  return s;
}

// The key is the constant 0 on purpose. DISTINCT covers the key too, so with the row id there, two
// loading places in the same town would come out as two rows instead of one.
const std::string& Q_TagsMDFeMunicipioCarregamento() {
  static const std::string s = "SELECT DISTINCT cMunCarrega_21, xMunCarrega_22, chave\n  FROM (" +
                               Sql(kMunicipioCarregamento, "0 chave",
                                   "  FROM KORVA_FIS.MDFE_LOCAL_CARREGAMENTO L\n WHERE L.ID_MDFE = :ID_MDFE") +
                               ")\n ORDER BY cMunCarrega_21";
  return s;
}

// The states come in the order of their row ids, not by name, so the recorded sequence of the
// route is kept.
const std::string& Q_TagsMDFePercurso() {
  static const std::string s = Sql(kPercurso, "P.ID_MDFE_UF_PERCURSO",
                                   "  FROM KORVA_FIS.MDFE_UF_PERCURSO P\n WHERE P.ID_MDFE = :ID_MDFE\n"
                                   " ORDER BY P.ID_MDFE_UF_PERCURSO");
  return s;
}

// Gives one row per unloading town, however many documents go there. The key is a constant because
// a grouped row stands for several documents and has no single id. The town code returned is the
// value that the :CODIGO_MUNICIPIO_IBGE filter in Documentos compares against.
const std::string& Q_TagsMunicipioDescarga() {
  static const std::string s =
      Sql(kMunicipioDescarga, "0 chave",
          "  FROM KORVA_FIS.MDFE_DOCUMENTO D\n"
          "  JOIN KORVA_FIN.CIDADE C ON C.CODIGO_CIDADE = D.MUNICIPIO_DESCARREGAMENTO_ID\n"
          " WHERE D.ID_MDFE = :ID_MDFE\n"
          " GROUP BY C.CODIGO_MUNICIPIO_IBGE\n"
          " ORDER BY C.CODIGO_MUNICIPIO_IBGE");
  return s;
}

// The four document queries differ in the MODELO_TIPO they pass, 1 to 4, and in their field
// tables. Each needs both :ID_MDFE and :CODIGO_MUNICIPIO_IBGE, and returns the documents of one
// town only.
const std::string& Q_TagsMDFeCTe() {
  static const std::string s = Sql(kCTe, "D.ID_MDFE_DOCUMENTO", Documentos("1"));
  return s;
}
const std::string& Q_TagsMDFeCT() {
  static const std::string s = Sql(kCT, "D.ID_MDFE_DOCUMENTO", Documentos("2"));
  return s;
}
// The invoice join must stay a left join: documents known only by their access key have no invoice
// row and would otherwise vanish from the manifest.
const std::string& Q_TagsMDFeNFe() {
  static const std::string s =
      Sql(kNFe, "D.ID_MDFE_DOCUMENTO",
          Documentos("3", "  LEFT JOIN KORVA_NFE.NOTA_FISCAL F ON F.ID_NOTA_FISCAL = D.ID_NOTA_FISCAL\n"));
  return s;
}
const std::string& Q_TagsMDFeNF() {
  static const std::string s = Sql(kNF, "D.ID_MDFE_DOCUMENTO", Documentos("4"));
  return s;
}

const std::string& Q_TagsMDFeLacre() {
  static const std::string s = Sql(kLacre, "L.ID_MDFE_LACRE",
                                   "  FROM KORVA_FIS.MDFE_LACRE L\n WHERE L.ID_MDFE = :ID_MDFE\n"
                                   " ORDER BY L.ID_MDFE_LACRE");
  return s;
}

// Reads the same view as the main query, but without its joins, so it needs no parameter row.
// Trailers are not covered here; vehicles 2 to 4 come from Q_TagsMDFeReboque.
const std::string& Q_TagsMDFeModalRodoviario() {
  static const std::string s =
      Sql(kModalRodoviario, "V.ID_MDFE", "  FROM KORVA_FIS.V_MDFE V\n WHERE V.ID_MDFE = :ID_MDFE");
  return s;
}

// A row counts only when both the registration and the responsible CNPJ are filled.
// Q_TagsMDFeContratante repeats this test to decide whether a CIOT exists, so a change here must
// be made there too.
const std::string& Q_TagsMDFeCiotRodoviario() {
  static const std::string s = Sql(kCiot, "C.ID_MDFE_CIOT",
                                   "  FROM KORVA_FIS.MDFE_CIOT C\n WHERE C.ID_MDFE = :ID_MDFE\n"
                                   "   AND C.REGISTRO_CIOT IS NOT NULL\n"
                                   "   AND C.CNPJ_RESPONSAVEL_CIOT IS NOT NULL\n"
                                   " ORDER BY C.ID_MDFE_CIOT");
  return s;
}

const std::string& Q_TagsMDFeCondutor() {
  static const std::string s = Sql(kCondutor, "M.ID_MDFE_MOTORISTA",
                                   "  FROM KORVA_FIS.MDFE_MOTORISTA M\n WHERE M.ID_MDFE = :ID_MDFE\n"
                                   " ORDER BY M.ID_MDFE_MOTORISTA");
  return s;
}

// The view holds the trailers as columns of one row; this turns them into one row per trailer, by
// joining a SELECT for each vehicle number with UNION ALL. With vehicles 2 and 4 filled and 3
// empty the result has two rows, with keys 2 and 4; with no trailers it is empty.
const std::string& Q_TagsMDFeReboque() {
  static const std::string s = [] {
    std::string sql;
    for (char n : {'2', '3', '4'}) {
      TCampoTag campos[std::size(kReboque)];
      // Owns the texts with the number filled in. campos keeps bare pointers into these strings,
      // so they must stay alive and unchanged until Seleciona has copied them.
      std::string fontes[std::size(kReboque)];
      for (size_t i = 0; i < std::size(kReboque); ++i) {
        // For n = '3', "V.VEICULO#_PLACA" becomes "V.VEICULO3_PLACA". The string has to be stored
        // before its c_str() is taken on the next line.
        fontes[i] = Substitui(kReboque[i].fonte, '#', n);
        campos[i] = {kReboque[i].alias, fontes[i].c_str()};
      }
      // Only placed between parts: the first pass finds sql empty and adds nothing.
      if (!sql.empty()) sql += "\nUNION ALL\n";
      // The vehicle number itself is the row key, as in "2 veiculo". The :ID_MDFE placeholder ends
      // up in the text three times, once per part, under the same name.
      sql += Seleciona(campos, std::size(campos), std::string(1, n) + " veiculo",
                       "  FROM KORVA_FIS.V_MDFE V\n WHERE V.ID_MDFE = :ID_MDFE\n   AND V.VEICULO" +
                           std::string(1, n) + "_CODIGO IS NOT NULL");
    }
    // Sorts the whole union by the vehicle number. Column 15 is the key after the 14 fields of
    // kReboque, so adding or removing a field there means changing this number.
    return sql + "\n ORDER BY 15";
  }();
  return s;
}

const std::string& Q_TagsMDFeValePedagio() {
  static const std::string s = Sql(kValePedagio, "P.ID_MDFE_VALE_PEDAGIO",
                                   "  FROM KORVA_FIS.MDFE_VALE_PEDAGIO P\n WHERE P.ID_MDFE = :ID_MDFE\n"
                                   " ORDER BY P.ID_MDFE_VALE_PEDAGIO");
  return s;
}

// Contractors are returned only when the manifest has neither a complete CIOT row nor a toll
// voucher row. An incomplete CIOT does not suppress them, but any toll row does, whatever its
// contents.
const std::string& Q_TagsMDFeContratante() {
  static const std::string s =
      Sql(kContratante, "C.ID_MDFE_CONTRATANTE",
          "  FROM KORVA_FIS.MDFE_CONTRATANTE C\n WHERE C.ID_MDFE = :ID_MDFE\n"
          "   AND NOT EXISTS (SELECT 1 FROM KORVA_FIS.MDFE_CIOT X\n"
          "                    WHERE X.ID_MDFE = C.ID_MDFE\n"
          "                      AND X.REGISTRO_CIOT IS NOT NULL\n"
          "                      AND X.CNPJ_RESPONSAVEL_CIOT IS NOT NULL)\n"
          "   AND NOT EXISTS (SELECT 1 FROM KORVA_FIS.MDFE_VALE_PEDAGIO VP WHERE VP.ID_MDFE = C.ID_MDFE)\n"
          " ORDER BY C.ID_MDFE_CONTRATANTE");
  return s;
}

// The key column is the insurance id, which is what Q_TagsMDFeAverbacao filters on through
// :ID_MDFE_SEGURO.
const std::string& Q_TagsMDFeSeguro() {
  static const std::string s = Sql(kSeguro, "S.ID_MDFE_SEGURO",
                                   "  FROM KORVA_FIS.MDFE_SEGURO S\n WHERE S.ID_MDFE = :ID_MDFE\n"
                                   " ORDER BY S.ID_MDFE_SEGURO");
  return s;
}

// Runs per insurance, not per manifest. Oracle treats an empty string as null, so the TRIM test
// also drops numbers made only of blanks.
const std::string& Q_TagsMDFeAverbacao() {
  static const std::string s = Sql(kAverbacao, "A.ID_MDFE_SEGURO_AVERBACAO",
                                   "  FROM KORVA_FIS.MDFE_SEGURO_AVERBACAO A\n"
                                   " WHERE A.ID_MDFE_SEGURO = :ID_MDFE_SEGURO\n"
                                   "   AND TRIM(A.NUMERO_AVERBACAO) IS NOT NULL\n"
                                   " ORDER BY A.ID_MDFE_SEGURO_AVERBACAO");
  return s;
}

// With the left join a payment whose entity is missing is still returned, with the name and the
// three identity fields null.
const std::string& Q_TagsMDFeInfPag() {
  static const std::string s = Sql(kInfPag, "P.ID_MDFE_PAGAMENTO_FRETE",
                                   "  FROM KORVA_FIS.MDFE_PAGAMENTO_FRETE P\n"
                                   "  LEFT JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = P.ID_ENTIDADE\n"
                                   " WHERE P.ID_MDFE = :ID_MDFE\n"
                                   " ORDER BY P.ID_MDFE_PAGAMENTO_FRETE");
  return s;
}

// Components whose type is not listed in the type view are left out. EXISTS is used as a plain
// filter, so a type appearing twice in the view does not duplicate a component. Rows of the same
// payment stay together through the ORDER BY.
const std::string& Q_TagsMDFeComp() {
  static const std::string s =
      Sql(kComp, "C.ID_MDFE_COMPONENTES_PAG_FRETE",
          "  FROM KORVA_FIS.MDFE_COMPONENTES_PAG_FRETE C\n"
          "  JOIN KORVA_FIS.MDFE_PAGAMENTO_FRETE P ON P.ID_MDFE_PAGAMENTO_FRETE = C.ID_MDFE_PAGAMENTO_FRETE\n"
          " WHERE P.ID_MDFE = :ID_MDFE\n"
          "   AND EXISTS (SELECT 1 FROM KORVA_FIS.V_TIPO_COMPONENTE_FRETE T\n"
          "                WHERE T.TIPO_COMPONENTE = C.TIPO_COMPONENTE)\n"
          " ORDER BY P.ID_MDFE_PAGAMENTO_FRETE, C.ID_MDFE_COMPONENTES_PAG_FRETE");
  return s;
}

// Instalments are read only for payments of type 1, the same type for which kInfPag sends an
// advance; rows left under another type are ignored.
const std::string& Q_TagsMDFeInfPrazo() {
  static const std::string s =
      Sql(kInfPrazo, "Z.ID_MDFE_PAGAMENTO_PRAZO",
          "  FROM KORVA_FIS.MDFE_PAGAMENTO_PRAZO Z\n"
          "  JOIN KORVA_FIS.MDFE_PAGAMENTO_FRETE P ON P.ID_MDFE_PAGAMENTO_FRETE = Z.ID_MDFE_PAGAMENTO_FRETE\n"
          " WHERE P.ID_MDFE = :ID_MDFE\n"
          "   AND P.TIPO_PAGAMENTO = 1\n"
          " ORDER BY Z.DATA_VENCIMENTO, Z.ID_MDFE_PAGAMENTO_PRAZO");
  return s;
}

// Column list shared by the two grid queries. It ends without a comma or a FROM, so the user may
// add columns before the FROM clause, which must name the table M. Each total has its own NVL
// because a single null would make the whole sum null: 3 plus null gives null, not 3.
#define COLUNAS_MDFE                                                                                        \
  "SELECT 1 SEL, 'MDF' ESPECIE, M.MODELO_CODIGO_DOCUMENTO, M.SERIE, M.NUMERO_MDFE, M.ID_MDFE,\n"            \
  "       M.SITUACAO_MDFE, SUBSTR(KORVA_FIS.PKG_MDFE.DESCRICAO_SITUACAO(M.SITUACAO_MDFE), 1, 100)\n"         \
  "         DESCRICAO_SITUACAO,\n"                                                                        \
  "       M.FORMA_EMISSAO, SUBSTR(KORVA_FIS.PKG_MDFE.DESCRICAO_FORMA_EMISSAO(M.FORMA_EMISSAO), 1, 100) MODO,\n" \
  "       M.TIPO_EMITENTE,\n"                                                                             \
  "       SUBSTR(KORVA_FIS.PKG_MDFE.DESCRICAO_TIPO_EMITENTE(M.TIPO_EMITENTE), 1, 100) DESCRICAO_TIPO_EMITENTE,\n" \
  "       M.EMITENTE_CNPJ, M.VEICULO1_PLACA, M.DATA_EMISSAO, M.TOTAL_VALOR_MERCADORIA_TRANSP,\n"          \
  "       M.USUARIO_CRIACAO,\n"                                                                          \
  "       NVL(M.TOTAL_QUANTIDADE_CTE, 0) + NVL(M.TOTAL_QUANTIDADE_CT, 0) + NVL(M.TOTAL_QUANTIDADE_NFE, 0) +\n" \
  "         NVL(M.TOTAL_QUANTIDADE_NF, 0) TOTAL_QUANTIDADE_DOC,\n"                                         \
  "       M.USUARIO_CANCELAMENTO, M.DATA_CANCELAMENTO, M.CHAVE_ACESSO, M.CODIGO_EMPRESA,\n"               \
  "       M.SEQUENCIAL_ROMANEIO, M.EMITENTE_UF_CODIGO_IBGE, M.EMITENTE_MUNICIPIO_CODIGO,\n"               \
  "       M.SITUACAO_FECHAMENTO, M.DATA_AUTORIZACAO, M.DATA_ENCERRAMENTO"

// The ids come from the rows of CLAUSULA_IN with CHAVE 16, which must be filled before this runs;
// an empty list returns nothing. Only manifests with closing status 'F' are shown.
const char* const Q_MDFe = COLUNAS_MDFE
    "\n  FROM KORVA_FIS.MDFE M\n"
    " WHERE M.ID_MDFE IN (SELECT C.NUMERO FROM KORVA.CLAUSULA_IN C WHERE C.CHAVE = 16)\n"
    "   AND M.SITUACAO_FECHAMENTO = 'F'\n"
    " ORDER BY M.NUMERO_MDFE";

// Uses list 1 and does not filter on the closing status, so each listed manifest that exists is
// returned. The protocol number is added as the last column, leaving the positions of the shared
// columns the same as in Q_MDFe.
const char* const Q_MDFeSelecionado = COLUNAS_MDFE
    ", M.NUMERO_PROTOCOLO\n  FROM KORVA_FIS.MDFE M\n"
    " WHERE M.ID_MDFE IN (SELECT C.NUMERO FROM KORVA.CLAUSULA_IN C WHERE C.CHAVE = 1)\n"
    " ORDER BY M.NUMERO_MDFE";

// Lists the invoices of the manifest's SEQUENCIAL_ROMANEIO whose status is not one of the accepted
// ones: A, T, C, or D with issue form 2. A D invoice with issue form 1 is therefore listed. No
// rows means no such invoice was found. Both binds must match the manifest, and a null
// :SEQUENCIAL_ROMANEIO matches nothing.
const char* const Q_NotaRomaneioMDFe =
    "SELECT F.NUMERO_DOCUMENTO\n"
    "  FROM KORVA_FIS.MDFE M\n"
    "  JOIN KORVA_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_ROMANEIO = M.SEQUENCIAL_ROMANEIO\n"
    "  JOIN KORVA_NFE.NOTA_FISCAL F ON F.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
    " WHERE F.SITUACAO NOT IN ('A', 'T', 'C')\n"
    "   AND NOT (F.SITUACAO = 'D' AND F.FORMA_EMISSAO = 2)\n"
    "   AND M.ID_MDFE = :ID_MDFE\n"
    "   AND M.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
    " ORDER BY M.NUMERO_MDFE, F.NUMERO_DOCUMENTO";

}  // namespace nf::edoc::sqlmdfe
