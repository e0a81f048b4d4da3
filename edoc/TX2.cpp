// The TX2 writer, batch envelope and CT-e document references.
#include "edoc/TX2.h"

#include "edoc/TiposDocumento.h"
#include "platform/core/Text.h"
#include "platform/db/Fields.h"
#include "platform/db/Query.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"
#include "runtime/TextHelpers.h"

namespace nf::edoc {

namespace {

// Reads the current row only and never moves the cursor, so the caller loops over the rows and
// writes the group lines around each call. Both public writers pass through here, which keeps the
// two connections on one rule.
void EscreveTags(core::TStringList& linhas, db::TDataSet& q) {
  const int n = q.FieldCount();
  if (n < 2) return;
  // Stops before the row key. The seven columns of kSqlTagsCTeInfOutros, for example, give at most
  // six lines.
  for (int i = 0; i < n - 1; ++i) {
    const db::TField& campo = q.Fields()[i];
    // Tested before the value is read as text, since a null and a blank have different results: no
    // line at all against "NAME=".
    if (campo.IsNull()) continue;
    // A line break left inside a value would cut the field in two and make its tail look like a
    // command line. "Rua A" CR LF "Sala 2" becomes "Rua A Sala 2".
    std::string valor = core::Trim(JuntaLinhas(campo.AsString()));
    linhas.Add(campo.FieldName() + "=" + valor);
  }
}

}  // namespace

void adicionarTagsTX2(core::TStringList& linhas, db::TDataSet& tagQuery) { EscreveTags(linhas, tagQuery); }

void adicionarTagsTX2FD(core::TStringList& linhas, db::TDataSet& tagQuery) { EscreveTags(linhas, tagQuery); }

int64_t gerarNumeroLote(core::TStringList& linhas) { return CabecalhoLote(kTipoNFe, linhas, ""); }

core::TStringList montarLoteTX2(const std::vector<const core::TStringList*>& documentos, bool ignorarModo,
                                int64_t* numeroLote) {
  core::TStringList lote;
  // The envelope is opened first so that its lines precede the documents. A batch number is
  // therefore taken even when the vector is empty or holds only null pointers, which the loop
  // skips.
  int64_t numero = AbreLote(kTipoNFe, lote, "");
  for (const core::TStringList* documento : documentos)
    if (documento) lote.AddStrings(*documento);
  if (ignorarModo) lote.Add("ignorarmodo=true");
  if (numeroLote) *numeroLote = numero;
  return lote;
}

// Lines "A=1" and "B=2" give "A=1\r\nB=2\r\n"; an empty list gives an empty text.
std::string TextoTX2(const core::TStringList& linhas) {
  std::string texto;
  for (const auto& linha : linhas) texto += linha + "\r\n";
  return texto;
}

// One row per referenced invoice, with two sets of columns that exclude each other: model 55 fills
// only the first two, models 01 and 04 only the others. MOD_605 is thus null exactly for model 55.
// The amounts pass through NVL, so a missing one is written as 0.00, while the pick-up fields need
// a RETIRADA_CNPJ. The constant last column must stay last, or uf_154 would be taken for the key
// and lost.
const char* const kSqlTagsCTeInfNFe =
    "SELECT CASE WHEN D.MODELO = '55' THEN D.CHAVE_ACESSO END chave_156,\n"
    "       CASE WHEN D.MODELO = '55' THEN D.PIN_SUFRAMA END pin_157,\n"
    "       CASE WHEN D.MODELO <> '55' THEN D.MODELO END mod_605,\n"
    "       CASE WHEN D.MODELO <> '55' THEN D.SERIE END serie_132,\n"
    "       CASE WHEN D.MODELO <> '55' THEN D.NUMERO_DOCUMENTO END nDoc_133,\n"
    "       CASE WHEN D.MODELO <> '55' THEN TO_CHAR(D.DATA_EMISSAO, 'YYYY-MM-DD') END dEmi_134,\n"
    "       CASE WHEN D.MODELO <> '55' THEN TO_CHAR(NVL(D.VALOR_BASE_ICMS, 0), 'FM9999999999990.00') END vBC_135,\n"
    "       CASE WHEN D.MODELO <> '55' THEN TO_CHAR(NVL(D.VALOR_ICMS, 0), 'FM9999999999990.00') END vICMS_136,\n"
    "       CASE WHEN D.MODELO <> '55' THEN TO_CHAR(NVL(D.VALOR_BASE_ICMS_ST, 0), 'FM9999999999990.00') END vBCST_137,\n"
    "       CASE WHEN D.MODELO <> '55' THEN TO_CHAR(NVL(D.VALOR_ICMS_ST, 0), 'FM9999999999990.00') END vST_138,\n"
    "       CASE WHEN D.MODELO <> '55' THEN TO_CHAR(NVL(D.VALOR_PRODUTOS, 0), 'FM9999999999990.00') END vProd_139,\n"
    "       CASE WHEN D.MODELO <> '55' THEN TO_CHAR(NVL(D.VALOR_DOCUMENTO, 0), 'FM9999999999990.00') END vNF_140,\n"
    "       CASE WHEN D.MODELO <> '55' THEN D.CFOP END nCFOP_141,\n"
    "       CASE WHEN D.MODELO <> '55' THEN D.RETIRADA_CNPJ END cnpj_145,\n"
    "       CASE WHEN D.MODELO <> '55' AND D.RETIRADA_CNPJ IS NOT NULL THEN D.RETIRADA_NOME END xNome_147,\n"
    "       CASE WHEN D.MODELO <> '55' AND D.RETIRADA_CNPJ IS NOT NULL THEN D.RETIRADA_LOGRADOURO END xLgr_148,\n"
    "       CASE WHEN D.MODELO <> '55' AND D.RETIRADA_CNPJ IS NOT NULL THEN D.RETIRADA_NUMERO END nro_149,\n"
    "       CASE WHEN D.MODELO <> '55' AND D.RETIRADA_CNPJ IS NOT NULL THEN D.RETIRADA_BAIRRO END xBairro_151,\n"
    "       CASE WHEN D.MODELO <> '55' AND D.RETIRADA_CNPJ IS NOT NULL THEN D.RETIRADA_CODIGO_MUNICIPIO END cMun_152,\n"
    "       CASE WHEN D.MODELO <> '55' AND D.RETIRADA_CNPJ IS NOT NULL THEN D.RETIRADA_MUNICIPIO END xMun_153,\n"
    "       CASE WHEN D.MODELO <> '55' AND D.RETIRADA_CNPJ IS NOT NULL THEN D.RETIRADA_UF END uf_154,\n"
    "       0 chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */\n"
    "  FROM KORVA_FIS.CTE_DOCUMENTO D\n"
    " WHERE D.ID_CTE = :ID_CTE\n"
    "   AND D.MODELO IN ('55', '01', '04')\n"
    " ORDER BY D.ID_CTE_DOCUMENTO";

// Its list of models shares none with kSqlTagsCTeInfNFe, so no document is written in both groups.
// VALOR_DOCUMENTO has no NVL here: a null amount writes no line.
const char* const kSqlTagsCTeInfOutros =
    "SELECT D.MODELO tpDoc_159,\n"
    "       CASE WHEN D.MODELO = '99' THEN 'Outros' END descOutros_160,\n"
    "       D.NUMERO_DOCUMENTO nDoc_161,\n"
    "       TO_CHAR(D.DATA_EMISSAO, 'YYYY-MM-DD') dEmi_162,\n"
    "       TO_CHAR(D.VALOR_DOCUMENTO, 'FM9999999999990.00') vDocFisc_163,\n"
    "       TO_CHAR(D.DATA_PREVISTA, 'YYYY-MM-DD') dPrev_801,\n"
    "       0 chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */\n"
    "  FROM KORVA_FIS.CTE_DOCUMENTO D\n"
    " WHERE D.ID_CTE = :ID_CTE\n"
    "   AND D.MODELO IN ('00', '10', '99')\n"
    " ORDER BY D.ID_CTE_DOCUMENTO";

// Appends in a fixed order, first the invoices and then the other documents, each by
// ID_CTE_DOCUMENTO. Nothing is undone on an error: lines already appended stay in cte.CTe.
void montarDocumentosTX2CTe(TCTe& cte) {
  db::TQuery infNFe;
  consulta::Prepara(infNFe, "Q_TagsCTeInfNFe", kSqlTagsCTeInfNFe);
  infNFe.ParamByName("ID_CTE").SetAsInteger(cte.id_cte);
  infNFe.Open();
  for (; !infNFe.Eof(); infNFe.Next()) {
    // The query leaves MOD_605 null only for model 55, so this test picks the kind of group. The
    // same flag chooses the opening and the closing line, which have to match.
    bool nfe = infNFe.FieldByName("MOD_605").IsNull();
    cte.CTe.Add(nfe ? "incluirInfNFe" : "incluirInfNF");
    adicionarTagsTX2(cte.CTe, infNFe);
    cte.CTe.Add(nfe ? "salvarInfNFe" : "salvarInfNF");
  }
  infNFe.Close();

  db::TQuery outros;
  consulta::Prepara(outros, "Q_TagsCTeInfOutros", kSqlTagsCTeInfOutros);
  outros.ParamByName("ID_CTE").SetAsInteger(cte.id_cte);
  outros.Open();
  for (; !outros.Eof(); outros.Next()) {
    cte.CTe.Add("incluirInfOutros");
    adicionarTagsTX2(cte.CTe, outros);
    cte.CTe.Add("salvarInfOutros");
  }
  outros.Close();
}

}  // namespace nf::edoc
