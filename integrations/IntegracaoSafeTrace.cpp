// The meat-traceability send: data gathering, documents, storage, the
// library call and the failure notice.
#include "integrations/IntegracaoSafeTrace.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <vector>

#include <pugixml.hpp>

#include "integrations/ApoioConexao.h"
#include "platform/core/Exceptions.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Settings.h"
#include "platform/core/Text.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "runtime/DataModule.h"
#include "runtime/Library.h"

namespace nf::integracoes {

using apoio::Consulta;
using namespace safetrace;

namespace {

// The name is matched as written when CaminhoDLLSafeTrace joins it to the folder. The file is
// opened with dlopen, so whatever its ending says, it has to be a shared object of the platform
// the program runs on.
constexpr const char* kArquivoDLL = "DLLSafeTrace.dll";
// These prefixes end in a space because the cause is glued straight onto them with +. Dropping the
// space would run the two texts together in the user's message.
constexpr const char* kFalhaComunicacao = "Falha na comunicação com o WebService Safe Trace ";
constexpr const char* kErroGeracao = "Erro na geração dos dados de Integração Safe Trace: ";
constexpr const char* kErroSerializacao = "Erro na gravação do XML de Integração Safe Trace - Serialização dos dados - ";
constexpr const char* kErroGravacao = "Erro na gravação do XML de Integração Safe Trace ";
// Oracle refuses an IN list of more than 1000 expressions (ORA-01795).
constexpr size_t kMaximoLista = 1000;

// --- texts -------------------------------------------------------------------------

std::string Maiusculas(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // the bytes of accented letters can be. One byte gives one byte, so the result has the length of
  // the input; ReplaceSemCaixa depends on that.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The first n characters (not bytes) of a UTF-8 text.
std::string Primeiros(const std::string& s, size_t n) {
  size_t i = 0, contados = 0;
  // Each turn takes one lead byte and then its continuation bytes (bit pattern 10xxxxxx), so the
  // cut never falls inside a character. With "ção" and n = 2, i goes 0, 2, 4 and the first four
  // bytes come back as "çã". A text of n characters or fewer comes back whole.
  while (i < s.size() && contados < n) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    ++contados;
  }
  return s.substr(0, i);
}

// Keeps only the ASCII digits, in their order, so "12.345-6" gives "123456" and a text without
// digits gives an empty string.
std::string Digitos(const std::string& s) {
  std::string d;
  for (char c : s)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

// A text read as a signed 64-bit integer, as the original's StrToInt64.
int64_t Inteiro64(const std::string& texto) {
  std::string t = core::Trim(texto);
  size_t i = 0;
  bool negativo = false;
  // Either sign moves i past itself, but only '-' sets negativo.
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) negativo = t[i++] == '-';
  // Empty text, blanks or a lone sign end here with an error instead of reading as 0. A caller
  // that accepts an absent value has to test for it first, as Preenche does for Regra::Inteiro.
  if (i == t.size()) throw core::EConvertError("'" + texto + "' is not a valid integer value");
  uint64_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') throw core::EConvertError("'" + texto + "' is not a valid integer value");
    uint64_t digito = static_cast<uint64_t>(t[i] - '0');
    // Tests before multiplying, so v * 10 + digito never passes INT64_MAX. With v =
    // 922337203685477580, a next digit 7 gives a limit of 922337203685477580 and is accepted,
    // while 8 gives 922337203685477579 and throws. The lowest 64-bit value is refused too, since
    // its magnitude is one above the maximum; the negation below therefore cannot overflow.
    if (v > (static_cast<uint64_t>(INT64_MAX) - digito) / 10)
      throw core::EConvertError("'" + texto + "' is not a valid integer value");
    v = v * 10 + digito;
  }
  return negativo ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
}

// The digits of a tax number as a 64-bit integer; none gives 0.
int64_t Digitos64(const std::string& texto) {
  std::string d = Digitos(texto);
  // Eighteen digits always fit in a signed 64-bit integer, so the conversion cannot throw for
  // length; digits past the eighteenth are dropped. Leading zeros are lost, as in any integer.
  return d.empty() ? 0 : Inteiro64(d.substr(0, 18));
}

// Rounds to the nearest whole number, halves away from zero, so 2.5 gives "3". Ids travel as
// double here, and this turns them back into text without a decimal point or an exponent.
std::string Numero(double v) { return std::to_string(std::llround(v)); }

// A column as the document's text: whole numbers without decimals.
std::string Texto(db::TQuery& q, const char* coluna) {
  db::TField& f = q.FieldByName(coluna);
  // A null column becomes an empty text, which the callers treat as an absent value.
  if (f.IsNull()) return "";
  core::Variant v = f.Value();
  if (v.IsNumeric()) {
    double d = f.AsFloat();
    // Below 1e15 a double holds every whole number exactly, so the text is the stored number: 15.0
    // gives "15". Fractions and larger values fall through to the field's own text.
    if (d == std::floor(d) && std::fabs(d) < 1e15) return Numero(d);
  }
  return f.AsString();
}

// The password never leaves in a message or a notice, even when the
// library or the database quotes it.
std::string Oculta(const std::string& texto, const std::string& senha) {
  if (senha.size() < 4) return texto;
  return core::StringReplace(texto, senha, "********");
}

// Replaces each occurrence of marca whatever its letter case. The search runs on upper-case copies
// and the pieces are cut from the original text at the same offsets, which works because
// Maiusculas keeps the length. The search resumes after the marker in the original, so a marker
// inside valor is not expanded again. "n. <Id>." with marca "<ID>" and valor "57" gives "n. 57.".
// An empty marca would match at the same place for ever, so it must not be passed.
void ReplaceSemCaixa(std::string& texto, const std::string& marca, const std::string& valor) {
  std::string alto = Maiusculas(texto), marcaAlta = Maiusculas(marca);
  std::string saida;
  size_t de = 0;
  for (size_t p = alto.find(marcaAlta); p != std::string::npos; p = alto.find(marcaAlta, de)) {
    saida += texto.substr(de, p - de) + valor;
    de = p + marca.size();
  }
  texto = saida + texto.substr(de);
}

// The clause "AND <coluna> IN (...)" for a list of ids, split in lists
// that the host's database takes.
std::string ClausulaIn(const std::string& coluna, const std::vector<std::string>& ids) {
  std::string s = "   AND (";
  // Each turn writes one IN list of at most kMaximoLista ids: 2500 ids give lists of 1000, 1000
  // and 500 joined by OR. The outer parentheses keep those ORs from escaping the AND conditions
  // around them. An empty ids would leave "AND ()", which is not valid SQL, so callers must have
  // at least one id.
  for (size_t i = 0; i < ids.size(); i += kMaximoLista) {
    if (i) s += "\n        OR ";
    s += coluna + " IN (";
    for (size_t k = i; k < ids.size() && k < i + kMaximoLista; ++k) s += (k > i ? "," : "") + ids[k];
    s += ")";
  }
  return s + ")\n";
}

// A database link goes into the statement's text: a plain link name only.
void ValidaLink(const std::string& link) {
  // Bind variables cannot stand for a link name, so the text itself is checked. It must start with
  // a letter, have at most 128 bytes and hold only letters, digits, '_', '$', '#' and '.'.
  // "PLANTA.REDE" passes; "PLANTA 2" and "@PLANTA" do not, as RamoCarcaca adds the '@' itself. An
  // empty link throws as well, so the caller asks only when there is one.
  bool ok = !link.empty() && link.size() <= 128 && std::isalpha(static_cast<unsigned char>(link[0]));
  for (char c : link)
    ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#' || c == '.');
  if (!ok) throw core::Exception("Link de banco de dados inválido: \"" + link + "\"");
}

// --- queries -----------------------------------------------------------------------

struct Parametros {
  // Zero means integration off. It is also what a company without a parameter row gets, so
  // EnviarSafeTrace then returns quietly instead of complaining about a missing URL.
  int integra = 0;
  std::string url, usuario, senha, destinatario;
  double idAutoTexto = 0;
};

// Reads the settings of one company. With no row the defaults of Parametros come back, and a null
// INTEGRA_SAFE_TRACE counts as 0.
Parametros LeParametros(double empresa) {
  Consulta c(kDataBase);
  c.Linha("SELECT INTEGRA_SAFE_TRACE, HOST_SAFE_TRACE, URL_SAFE_TRACE, USUARIO_SAFE_TRACE, SENHA_SAFE_TRACE,");
  c.Linha("       DESTINATARIO_SAFE_TRACE, ID_AUTO_TEXTO_SAFE_TRACE");
  c.Linha("  FROM KORVA_VEN.PARAMETROS");
  c.Linha(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
  c.q.ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa);
  c.q.Open();
  Parametros p;
  if (c.q.IsEmpty()) return p;
  p.integra = c.q.FieldByName("INTEGRA_SAFE_TRACE").IsNull() ? 0 : c.q.FieldByName("INTEGRA_SAFE_TRACE").AsInteger();
  p.url = c.q.FieldByName("URL_SAFE_TRACE").AsString();
  p.usuario = c.q.FieldByName("USUARIO_SAFE_TRACE").AsString();
  p.senha = c.q.FieldByName("SENHA_SAFE_TRACE").AsString();
  p.destinatario = c.q.FieldByName("DESTINATARIO_SAFE_TRACE").AsString();
  p.idAutoTexto = c.q.FieldByName("ID_AUTO_TEXTO_SAFE_TRACE").AsFloat();
  return p;
}

// Some customer active in SafeTrace shares the head office of the order's.
#define NF_GRUPO_ATIVO_SAFE_TRACE                                     \
  "   AND EXISTS (SELECT 1 FROM KORVA_FIN.CLIENTE CS\n"              \
  "                WHERE CS.ATIVO_SAFE_TRACE = 1\n"                  \
  "                  AND NVL(CS.CGC_MATRIZ, CS.CGC) = NVL(C.CGC_MATRIZ, C.CGC))\n"

// Lists the orders of a shipment; a :SEQUENCIAL_PEDIDO of 0 lifts the filter and takes them all.
// Only companies whose INTEGRA_SAFE_TRACE is 1 take part. The customer filter comes from the
// macro, which refers to the outer CLIENTE by the alias C, so that alias must stay in any
// statement that uses it. A customer with no CGC_MATRIZ is compared by its own CGC.
const char* const kSqlPedidos =
    "SELECT P.SEQUENCIAL_PEDIDO, PV.DESTINATARIO_SAFE_TRACE, E.SIF,\n"
    "       COUNT(*) OVER () QTDE_REG\n"
    "  FROM KORVA_VEN.PEDIDO P, KORVA_VEN.PARAMETROS PV, KORVA_FIS.EMPRESA E, KORVA_FIN.CLIENTE C\n"
    " WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
    "   AND (P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO OR :SEQUENCIAL_PEDIDO = 0)\n"
    "   AND PV.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
    "   AND E.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
    "   AND NVL(PV.INTEGRA_SAFE_TRACE, 0) = 1\n"
    "   AND C.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n" NF_GRUPO_ATIVO_SAFE_TRACE
    " ORDER BY P.SEQUENCIAL_PEDIDO";

// Shared by EnviarSafeTrace, which passes 0 to walk the whole shipment, and
// MontaRomaneioSafeTrace, which usually gets one order. Both thus choose orders by the same rule.
// The query is left open in the caller's hands.
void AbrePedidos(db::TQuery& q, double romaneio, double pedido) {
  q.SetDatabaseName(kDataBase);
  q.SQL.SetText(kSqlPedidos);
  q.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(romaneio);
  q.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(pedido);
  q.Open();
}

// Gives one row per input lot of each box. The product code is the EAN with PADRAO '13', or
// CODIGO_BARRAS when there is none; MAX holds the subquery to a single value. The outer join on
// ORDEM_PRODUCAO keeps lots without a production order, with a null ID_TABELA_PCP. An order
// without a NOTA_SAIDA in situation 'I' gives no boxes. Weights and dates are formatted here with
// explicit masks, so the session's settings do not change them: 1234.5 becomes "1,234.500".
const char* const kSqlCaixas =
    "SELECT LE.ID_LOTE_ENTRADA, IPL.NUMERO_CAIXA, P.SEQUENCIAL_PEDIDO,\n"
    "       NVL((SELECT MAX(PE.CODIGO_EAN) FROM KORVA_VEN.PRODUTO_EAN PE\n"
    "             WHERE PE.SEQUENCIAL_PRODUTO = PR.SEQUENCIAL_PRODUTO\n"
    "               AND PE.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
    "               AND PE.PADRAO = '13'), PR.CODIGO_BARRAS) CODIGO_PRODUTO,\n"
    "       PR.DESCRICAO DESCRICAO_PRODUTO,\n"
    "       TRIM(TO_CHAR(IPL.PESO, '9G990D000', 'NLS_NUMERIC_CHARACTERS = ''.,''')) PESO_LIQUIDO,\n"
    "       TO_CHAR(LE.DATA_PRODUCAO, 'YYYY-MM-DD HH24:MI:SS') DATA_PRODUCAO,\n"
    "       TO_CHAR(LE.DATA_ABATE, 'YYYY-MM-DD') DATA_ABATE,\n"
    "       LE.CODIGO_SIF, NS.NUMERO_NOTA, LE.PALETE_EXPEDICAO, C.CGC CGC_CLIENTE, OP.ID_TABELA_PCP\n"
    "  FROM KORVA_VEN.PEDIDO P, KORVA_VEN.ITEM_PEDIDO IP, KORVA_VEN.ITEM_PEDIDO_LOTE IPL,\n"
    "       KORVA_PCP.LOTE_ENTRADA LE, KORVA_PCP.ORDEM_PRODUCAO OP, KORVA_VEN.PRODUTO PR,\n"
    "       KORVA_FIN.CLIENTE C, KORVA_MAT.NOTA_SAIDA NS\n"
    " WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
    "   AND IP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
    "   AND IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO\n"
    "   AND LE.ID_ITEM_PEDIDO_LOTE = IPL.ID_ITEM_PEDIDO_LOTE\n"
    "   AND OP.ID_ORDEM_PRODUCAO (+) = LE.ID_ORDEM_PRODUCAO\n"
    "   AND PR.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO\n"
    "   AND C.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n" NF_GRUPO_ATIVO_SAFE_TRACE
    "   AND NS.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
    "   AND NS.SITUACAO = 'I'\n"
    " ORDER BY IPL.NUMERO_CAIXA, LE.ID_LOTE_ENTRADA";

// Mode "N": where the raw material of a lot was slaughtered (a lot made in
// the plant, or received from another plant).
const char* const kSqlMateriaPrima =
    "SELECT TO_CHAR(NVL(LE.DATA_ABATE, OP.DATA_ABATE), 'YYYY-MM-DD') DATA_ABATE, OP.CODIGO_SIF\n"
    "  FROM KORVA_PCP.LOTE_ENTRADA LE, KORVA_PCP.ORDEM_PRODUCAO OP\n"
    " WHERE LE.ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA\n"
    "   AND LE.ID_ITEM_RECEPCAO_PRODUTO IS NULL\n"
    "   AND OP.ID_ORDEM_PRODUCAO = LE.ID_ORDEM_PRODUCAO\n"
    "UNION ALL\n"
    "SELECT TO_CHAR(NVL(LE.DATA_ABATE, IRP.DATA_ABATE), 'YYYY-MM-DD') DATA_ABATE, IRP.CODIGO_SIF\n"
    "  FROM KORVA_PCP.LOTE_ENTRADA LE, KORVA_VEN.ITEM_RECEPCAO_PRODUTO IRP\n"
    " WHERE LE.ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA\n"
    "   AND IRP.ID_ITEM_RECEPCAO_PRODUTO = LE.ID_ITEM_RECEPCAO_PRODUTO";

// The plant that supplied raw material to the order's deboning tables,
// through the carcass chain or through a first deboning.
std::string SqlLink(const std::vector<std::string>& ids) {
  // The first half finds lots received from another plant that went straight to deboning. The
  // second goes one step further back: the lot came out of an earlier weighing PD1, and it is that
  // weighing's own lot LE1 that was received. Plants without a DBLINK give no row, so an empty
  // result means that everything can be read here.
  return "SELECT U.DBLINK\n"
         "  FROM KORVA_PCP.ORDEM_PRODUCAO OP, KORVA_PEC.PESAGEM_DESOSSA PD, KORVA_PCP.LOTE_ENTRADA LE,\n"
         "       KORVA_VEN.CONSISTENCIA_ITEM_RECEPCAO CIR, KORVA.UNIDADE U\n"
         " WHERE PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO\n" +
         ClausulaIn("OP.ID_TABELA_PCP", ids) +
         "   AND LE.ID_LOTE_ENTRADA = PD.ID_LOTE_ENTRADA\n"
         "   AND CIR.ID_ITEM_RECEPCAO_PRODUTO = LE.ID_ITEM_RECEPCAO_PRODUTO\n"
         "   AND U.CODIGO_EMPRESA = CIR.CODIGO_EMPRESA_ORIGEM\n"
         "   AND U.DBLINK IS NOT NULL\n"
         "UNION ALL\n"
         "SELECT U.DBLINK\n"
         "  FROM KORVA_PCP.ORDEM_PRODUCAO OP, KORVA_PEC.PESAGEM_DESOSSA PD, KORVA_PCP.LOTE_ENTRADA LE,\n"
         "       KORVA_PEC.PESAGEM_DESOSSA PD1, KORVA_PCP.LOTE_ENTRADA LE1,\n"
         "       KORVA_VEN.CONSISTENCIA_ITEM_RECEPCAO CIR, KORVA.UNIDADE U\n"
         " WHERE PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO\n" +
         ClausulaIn("OP.ID_TABELA_PCP", ids) +
         "   AND LE.ID_LOTE_ENTRADA = PD.ID_LOTE_ENTRADA\n"
         "   AND PD1.ID_PESAGEM_DESOSSA = LE.ID_PESAGEM_DESOSSA\n"
         "   AND LE1.ID_LOTE_ENTRADA = PD1.ID_LOTE_ENTRADA\n"
         "   AND CIR.ID_ITEM_RECEPCAO_PRODUTO = LE1.ID_ITEM_RECEPCAO_PRODUTO\n"
         "   AND U.CODIGO_EMPRESA = CIR.CODIGO_EMPRESA_ORIGEM\n"
         "   AND U.DBLINK IS NOT NULL";
}

// The slaughter-side columns and tables of a carcass branch; `l` names a
// slaughter-side table, behind the plant's link when there is one.
// TP, OP, PD and LE are the deboning that gives the entry its deboning
// data; Q is the quarter the carcass data come from.
std::string ColunasCarcaca(const std::function<std::string(const char*)>& l, const char* tabelaDesossa,
                           const char* pesagemDesossa) {
  std::string tp = tabelaDesossa, pd = pesagemDesossa;
  // The branches of the union in SqlEntradas share this one column list, so their columns line up
  // by position. A branch must provide the aliases used here: Q, F, LE and those of TabelasAbate.
  // LADO '1' takes PESO_BANDA1 and other values take PESO_BANDA2. The MAX subqueries give one
  // invoice, one GTA and one species per cattle purchase, so several receptions do not multiply
  // the entries. When the property has no CPF_CNPJ, name and number both come from EN and still
  // belong together.
  return "SELECT " + tp + ".ID_TABELA_PCP NUMERO_PEDIDO,\n"
         "       TO_CHAR(LA.DATA_ABATE, 'YYYY-MM-DD HH24:MI:SS') DATA_ABATE,\n"
         "       LA.NUMERO_LOTE LOTE_ABATE, RA.SEQUENCIAL_ABATE, RA.SEXO, Q.LADO ID_BANDA, RA.QTDE_DENTES,\n"
         "       QC.DESCRICAO ACABAMENTO,\n"
         "       TRIM(TO_CHAR(CASE WHEN Q.LADO = '1' THEN CP.PESO_BANDA1 ELSE CP.PESO_BANDA2 END, '9G990D000',\n"
         "                    'NLS_NUMERIC_CHARACTERS = ''.,''')) PESO_CARCACA_QUENTE,\n"
         "       TO_CHAR(" + tp + ".DATA_CRIACAO, 'YYYY-MM-DD HH24:MI:SS') DATA_DESOSSA,\n"
         "       " + pd + ".ID_PESAGEM_DESOSSA LOTE_DESOSSA, F.DESCRICAO NOME_QUARTO,\n"
         "       EM.SIF SIF_FRIGORIFICO, EM.RAZAO_SOCIAL RAZAO_SOCIAL_FRIGORIFICO, EM.CGC CNPJ_FRIGORIFICO,\n"
         "       EM.UF UF_FRIGORIFICO, EM.CIDADE MUNICIPIO_FRIGORIFICO,\n"
         "       PR.DESCRICAO NOME_PROPRIEDADE,\n"
         "       CASE WHEN PR.CPF_CNPJ IS NULL THEN EN.NOME ELSE PR.DESCRICAO END RAZAO_SOCIAL_PROPRIEDADE,\n"
         "       NVL(PR.CPF_CNPJ, EN.CPF_CNPJ) CNPJ_PROPRIEDADE, CI.UF UF_PROPRIEDADE, PR.NIRF NIRF_PROPRIEDADE,\n"
         "       CI.NOME MUNICIPIO_PROPRIEDADE, CI.LATITUDE LATITUDE_PROPRIEDADE, CI.LONGITUDE LONGITUDE_PROPRIEDADE,\n"
         "       PR.CAR, PR.ID_PROPRIEDADE_RURAL COD_PROPRIEDADE,\n"
         "       (SELECT MAX(NP.NUMERO_NOTA) FROM " + l("KORVA_PEC.NOTA_PRODUTOR") + " NP\n"
         "         WHERE NP.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO) NF_PROPRIEDADE,\n"
         "       (SELECT MAX(RG.NUMERO_GTA) FROM " + l("KORVA_PEC.RECEPCAO_GADO") + " RG\n"
         "         WHERE RG.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO) GTA,\n"
         "       LE.CODIGO_SIF SIF_DESOSSA,\n"
         "       (SELECT MAX(GE.DESCRICAO)\n"
         "          FROM " + l("KORVA_PEC.RECEPCAO_GADO") + " RG, " + l("KORVA_PEC.ITEM_RECEPCAO_GADO") + " IRG, " +
         l("KORVA_PEC.GRUPO_ESPECIE") + " GE\n"
         "         WHERE RG.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO\n"
         "           AND IRG.ID_RECEPCAO_GADO = RG.ID_RECEPCAO_GADO\n"
         "           AND GE.ID_GRUPO_ESPECIE = IRG.ID_GRUPO_ESPECIE) TIPO_PROTEINA\n";
}

// Each table here goes through l, so for a linked plant the whole slaughter side is read in one
// database. QUARTEIO and FAMILIA are not in this list: the branches name them without a link.
std::string TabelasAbate(const std::function<std::string(const char*)>& l) {
  return "       " + l("KORVA_PEC.REGISTRO_ABATE") + " RA, " + l("KORVA_PEC.CARCACA_PESAGEM") + " CP, " +
         l("KORVA_PEC.QUALIDADE_CARCACA") + " QC,\n       " + l("KORVA_PEC.LOTE_ABATE") + " LA, " +
         l("KORVA_PEC.ORDEM_COMPRA_GADO") + " OC, " + l("KORVA_VEN.PROPRIEDADE_RURAL") + " PR,\n       " +
         l("KORVA_VEN.ENTIDADE") + " EN, " + l("KORVA_FIN.CEP") + " CE, " + l("KORVA_FIN.CIDADE") + " CI, " +
         l("KORVA_FIS.EMPRESA") + " EM\n";
}

// Starts with AND, so it must follow a WHERE that already has a condition, and ends in a line
// break, so UNION ALL can follow. The outer joins keep an entry whose carcass quality, postal code
// or city is missing, with those columns empty. Property, entity, purchase order and slaughter lot
// are plain joins, and an entry lacking one of them disappears.
const char* const kJuncaoAbate =
    "   AND F.ID_FAMILIA = Q.ID_FAMILIA\n"
    "   AND RA.ID_REGISTRO_ABATE = Q.ID_REGISTRO_ABATE\n"
    "   AND CP.ID_REGISTRO_ABATE = RA.ID_REGISTRO_ABATE\n"
    "   AND QC.ID_QUALIDADE_CARCACA (+) = RA.ID_QUALIDADE_CARCACA\n"
    "   AND LA.ID_LOTE_ABATE = RA.ID_LOTE_ABATE\n"
    "   AND OC.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO\n"
    "   AND PR.ID_PROPRIEDADE_RURAL = OC.ID_PROPRIEDADE_RURAL\n"
    "   AND EN.ID_ENTIDADE = PR.ID_ENTIDADE\n"
    "   AND CE.CEP (+) = PR.CEP\n"
    "   AND CI.CODIGO_CIDADE (+) = CE.CODIGO_CIDADE\n"
    "   AND EM.CODIGO_EMPRESA = RA.CODIGO_EMPRESA\n";

// A carcass branch: the quarters deboned by the order's tables. A quarter
// received from another plant is read at that plant (link), one of this
// plant here: slaughter ids of two databases never meet.
std::string RamoCarcaca(const std::vector<std::string>& ids, const std::string& link) {
  // Adds the link to a table name: "KORVA_PEC.LOTE_ABATE" becomes "KORVA_PEC.LOTE_ABATE@PLANTA"
  // with link "PLANTA", and stays as it is when link is empty.
  auto l = [&](const char* t) { return link.empty() ? std::string(t) : std::string(t) + "@" + link; };
  // The test on ID_ITEM_RECEPCAO_PRODUTO splits the lots in two: null goes with an empty link, not
  // null with a given one. The two calls in SqlEntradas therefore never take the same lot. Without
  // this test a received quarter could be matched to a local slaughter record that happens to have
  // the same id.
  return ColunasCarcaca(l, "TP", "PD") +
         "  FROM KORVA_PCP.TABELA_PCP TP, KORVA_PCP.ORDEM_PRODUCAO OP, KORVA_PEC.PESAGEM_DESOSSA PD,\n"
         "       KORVA_PCP.LOTE_ENTRADA LE, KORVA_PCP.QUARTEIO Q, KORVA_PCP.FAMILIA F,\n" +
         TabelasAbate(l) + " WHERE OP.ID_TABELA_PCP = TP.ID_TABELA_PCP\n" + ClausulaIn("TP.ID_TABELA_PCP", ids) +
         "   AND PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO\n"
         "   AND LE.ID_LOTE_ENTRADA = PD.ID_LOTE_ENTRADA\n" +
         (link.empty() ? "   AND LE.ID_ITEM_RECEPCAO_PRODUTO IS NULL\n" : "   AND LE.ID_ITEM_RECEPCAO_PRODUTO IS NOT NULL\n") +
         "   AND Q.ID_QUARTEIO = LE.ID_QUARTEIO\n" + kJuncaoAbate;
}

// Cuts deboned from the cuts of a first deboning: the carcass and deboning
// data are the first deboning's.
std::string RamoSegundaDesossa(const std::vector<std::string>& ids) {
  // This branch adds no link, so its carcass data are read in this database only.
  auto l = [](const char* t) { return std::string(t); };
  // The chain runs backwards from the order's table TP: its weighing PD consumed lot LC, LC came
  // out of weighing PD1, and PD1 consumed lot LE, which has the quarter. LC.ID_QUARTEIO IS NULL
  // leaves out lots that are quarters themselves, since RamoCarcaca takes those. The ids filter
  // TP, while the columns come from TP1 and PD1.
  return ColunasCarcaca(l, "TP1", "PD1") +
         "  FROM KORVA_PCP.TABELA_PCP TP, KORVA_PCP.ORDEM_PRODUCAO OP, KORVA_PEC.PESAGEM_DESOSSA PD,\n"
         "       KORVA_PCP.LOTE_ENTRADA LC, KORVA_PEC.PESAGEM_DESOSSA PD1, KORVA_PCP.ORDEM_PRODUCAO OP1,\n"
         "       KORVA_PCP.TABELA_PCP TP1, KORVA_PCP.LOTE_ENTRADA LE, KORVA_PCP.QUARTEIO Q, KORVA_PCP.FAMILIA F,\n" +
         TabelasAbate(l) + " WHERE OP.ID_TABELA_PCP = TP.ID_TABELA_PCP\n" + ClausulaIn("TP.ID_TABELA_PCP", ids) +
         "   AND PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO\n"
         "   AND LC.ID_LOTE_ENTRADA = PD.ID_LOTE_ENTRADA\n"
         "   AND LC.ID_QUARTEIO IS NULL\n"
         "   AND PD1.ID_PESAGEM_DESOSSA = LC.ID_PESAGEM_DESOSSA\n"
         "   AND OP1.ID_ORDEM_PRODUCAO = PD1.ID_ORDEM_PRODUCAO\n"
         "   AND TP1.ID_TABELA_PCP = OP1.ID_TABELA_PCP\n"
         "   AND LE.ID_LOTE_ENTRADA = PD1.ID_LOTE_ENTRADA\n"
         "   AND Q.ID_QUARTEIO = LE.ID_QUARTEIO\n" +
         kJuncaoAbate;
}

std::string SqlEntradas(const std::vector<std::string>& ids, const std::string& link) {
  // The local carcass branch and the second deboning are always there; the linked branch joins
  // only when a link exists. UNION ALL keeps repeated rows, and the outer DISTINCT removes them
  // once for the whole set. The final order keeps the entries of one deboning table and lot
  // together.
  std::string s = "SELECT DISTINCT X.*\n  FROM (" + RamoCarcaca(ids, "");
  if (!link.empty()) s += "UNION ALL\n" + RamoCarcaca(ids, link);
  s += "UNION ALL\n" + RamoSegundaDesossa(ids);
  return s + ") X\n ORDER BY X.NUMERO_PEDIDO, X.LOTE_DESOSSA, X.ID_BANDA, X.NOME_QUARTO";
}

// --- the members of an entry and of a box, by column ---------------------------------

enum class Regra { Texto, Inteiro, Digitos64, Utc, Numero64 };

// Maps one query column to one member of C. Only one of the three member pointers is set, and
// regra must agree with it: Texto and Utc use texto, Inteiro uses inteiro, Digitos64 and Numero64
// use numero. The compiler does not check this pairing, and a mismatch would go through a null
// member pointer in Preenche.
template <class C>
struct Coluna {
  const char* nome;
  Regra regra;
  std::string C::*texto = nullptr;
  int C::*inteiro = nullptr;
  int64_t C::*numero = nullptr;
  size_t corte = 0;  // characters kept (0: all)
};

using CE = Coluna<entrada>;
// The names must equal the column aliases of ColunasCarcaca. The nullptr entries fill the places
// of texto and inteiro so that the pointer lands in the field its rule reads. TIPO_PROTEINA is
// absent because it belongs to the order, and MontaRomaneioSafeTrace reads it separately.
const CE kColunasEntrada[] = {
    {"NUMERO_PEDIDO", Regra::Texto, &entrada::numeroPedido},
    {"DATA_ABATE", Regra::Utc, &entrada::dataAbate},
    {"LOTE_ABATE", Regra::Texto, &entrada::loteAbate},
    {"SEQUENCIAL_ABATE", Regra::Texto, &entrada::sequencialAbateLote},
    {"SEXO", Regra::Texto, &entrada::sexo},
    {"ID_BANDA", Regra::Texto, &entrada::idBanda},
    {"QTDE_DENTES", Regra::Inteiro, nullptr, &entrada::qtdeDentes},
    {"ACABAMENTO", Regra::Texto, &entrada::acabamento},
    {"PESO_CARCACA_QUENTE", Regra::Texto, &entrada::pesoCarcacaQuente},
    {"DATA_DESOSSA", Regra::Utc, &entrada::dataDesossa},
    {"LOTE_DESOSSA", Regra::Texto, &entrada::loteDesossa},
    {"NOME_QUARTO", Regra::Texto, &entrada::nomeQuarto},
    {"SIF_FRIGORIFICO", Regra::Texto, &entrada::sifFrigorifico},
    {"RAZAO_SOCIAL_FRIGORIFICO", Regra::Texto, &entrada::razaosocialFrigorifico},
    {"CNPJ_FRIGORIFICO", Regra::Digitos64, nullptr, nullptr, &entrada::cnpjFrigorifico},
    {"UF_FRIGORIFICO", Regra::Texto, &entrada::ufFrigorifico},
    {"MUNICIPIO_FRIGORIFICO", Regra::Texto, &entrada::municipioFrigorifico},
    {"NOME_PROPRIEDADE", Regra::Texto, &entrada::nomePropriedade},
    {"RAZAO_SOCIAL_PROPRIEDADE", Regra::Texto, &entrada::razaoSocialPropriedade},
    {"CNPJ_PROPRIEDADE", Regra::Digitos64, nullptr, nullptr, &entrada::cnpjPropriedade},
    {"UF_PROPRIEDADE", Regra::Texto, &entrada::ufPropriedade},
    {"NIRF_PROPRIEDADE", Regra::Texto, &entrada::nirfPropriedade},
    {"MUNICIPIO_PROPRIEDADE", Regra::Texto, &entrada::municipioPropriedade},
    {"LATITUDE_PROPRIEDADE", Regra::Texto, &entrada::latitudePropriedade},
    {"LONGITUDE_PROPRIEDADE", Regra::Texto, &entrada::longitudePropriedade},
    {"CAR", Regra::Texto, &entrada::CAR},
    {"COD_PROPRIEDADE", Regra::Texto, &entrada::codPropriedade},
    {"NF_PROPRIEDADE", Regra::Texto, &entrada::nfPropriedade},
    {"GTA", Regra::Texto, &entrada::GTA},
    {"SIF_DESOSSA", Regra::Texto, &entrada::sifDesossa},
};

using CC = Coluna<caixa>;
// The last number, where present, is corte. The names are aliases of kSqlCaixas. The plant's SIF
// and the deboning lot are not listed, because their source depends on where the slaughter was
// recorded; MontaRomaneioSafeTrace fills them.
const CC kColunasCaixa[] = {
    {"SEQUENCIAL_PEDIDO", Regra::Texto, &caixa::numeroPedido, nullptr, nullptr, 10},
    {"CODIGO_PRODUTO", Regra::Numero64, nullptr, nullptr, &caixa::codigoProduto, 13},
    {"DESCRICAO_PRODUTO", Regra::Texto, &caixa::nomeProduto, nullptr, nullptr, 25},
    {"PESO_LIQUIDO", Regra::Texto, &caixa::pesoLiquidoProduto},
    {"NUMERO_CAIXA", Regra::Texto, &caixa::idCaixa, nullptr, nullptr, 15},
    {"DATA_PRODUCAO", Regra::Utc, &caixa::dataDesossa},
    {"NUMERO_NOTA", Regra::Texto, &caixa::numeroNota},
    {"PALETE_EXPEDICAO", Regra::Texto, &caixa::palete},
    {"CGC_CLIENTE", Regra::Digitos64, nullptr, nullptr, &caixa::cnpjDestino},
};

// Copies the current row of q into objeto, one table line at a time. Taking the array by reference
// lets N be deduced, so a line added to a table is picked up without other changes.
template <class C, size_t N>
void Preenche(C& objeto, db::TQuery& q, const Coluna<C> (&colunas)[N]) {
  for (const Coluna<C>& c : colunas) {
    std::string v = Texto(q, c.nome);
    // The cut comes before the rule, so a product code is shortened to 13 characters first and
    // converted to a number afterwards.
    if (c.corte) v = Primeiros(v, c.corte);
    switch (c.regra) {
      case Regra::Texto: objeto.*c.texto = v; break;
      // The suffix goes only on a date that exists; otherwise an absent date would be sent as a
      // bare " UTC".
      case Regra::Utc: objeto.*c.texto = v.empty() ? "" : v + " UTC"; break;
      case Regra::Inteiro: objeto.*c.inteiro = v.empty() ? 0 : static_cast<int>(Inteiro64(v)); break;
      case Regra::Digitos64: objeto.*c.numero = Digitos64(v); break;
      // Unlike Inteiro and Digitos64, this rule has no value for an empty column: Inteiro64
      // throws, and the building of the shipment stops.
      case Regra::Numero64: objeto.*c.numero = Inteiro64(v); break;
    }
  }
}

// --- documents -----------------------------------------------------------------------

const char* NomeClasse(const romaneio&) { return "romaneio"; }
// The overload is picked from the object's static type and gives its element name. A new class in
// the document needs its own overload here. "romaneio" is also spelled out in the texts that Gera
// removes, so the two must change together.
const char* NomeClasse(const pedido&) { return "pedido"; }
const char* NomeClasse(const entrada&) { return "entrada"; }
const char* NomeClasse(const caixa&) { return "caixa"; }
const char* NomeClasse(const loteDesossa&) { return "loteDesossa"; }

// Declared ahead because the writer below calls it for nested objects, and it in turn creates a
// writer for each of them.
template <class T>
void ObjetoParaXML(pugi::xml_node pai, const T& objeto);

// Passed to an object's Membros, which calls it with a name and a value; the overloads choose how
// each kind of member is written. The node is only a handle into the document, so copies of the
// writer add to the same element. It is mutable because append_child is not a const method while
// these operators are.
struct EscritorMembros {
  mutable pugi::xml_node no;
  void operator()(const char* nome, const std::string& v) const {
    pugi::xml_node e = no.append_child(nome);
    // An empty value still leaves its element in the document, just without text.
    if (!v.empty()) e.text().set(v.c_str());
  }
  void operator()(const char* nome, int v) const { (*this)(nome, std::to_string(v)); }
  void operator()(const char* nome, int64_t v) const { (*this)(nome, std::to_string(v)); }
  // A lot that is present is written under its class name by ObjetoParaXML; a null pointer leaves
  // an empty element under the member's name.
  void operator()(const char* nome, const loteDesossa* v) const {
    if (v)
      ObjetoParaXML(no, *v);
    else
      no.append_child(nome);
  }
  template <class A>
  void operator()(const char* nome, Lista<A> lista) const {
    // A list that was never set is left out entirely, while one that was set but has no items
    // still gives an empty element. The items are dereferenced without a test, so a list must not
    // hold null pointers.
    if (!lista.itens) return;
    pugi::xml_node e = no.append_child(nome);
    for (const auto& item : *lista.itens) ObjetoParaXML(e, *item);
  }
};

// Adds an element named after the class and lets the object write its members inside it, in the
// order Membros gives them. Nested objects come back here through the writer, so the recursion
// follows the document's structure.
template <class T>
void ObjetoParaXML(pugi::xml_node pai, const T& objeto) {
  objeto.Membros(EscritorMembros{pai.append_child(NomeClasse(objeto))});
}

// Collects the document in memory. pugixml may hand over its output in several pieces, so each
// call must append rather than replace.
struct TextoXml : pugi::xml_writer {
  std::string texto;
  void write(const void* data, size_t size) override { texto.append(static_cast<const char*>(data), size); }
};

// Removes one occurrence at most and leaves the text alone when there is none. Gera relies on
// this, as it tries wrappers that only one kind of object has.
void RemovePrimeira(std::string& texto, const std::string& trecho) {
  size_t p = texto.find(trecho);
  if (p != std::string::npos) texto.erase(p, trecho.size());
}

template <class T>
std::string Gera(const T& objeto, const std::string& caminho) {
  // Builds the object inside Envelope and Body, then cuts that wrapper from the finished text,
  // keeping the XML declaration at the front.
  pugi::xml_document doc;
  pugi::xml_node declaracao = doc.append_child(pugi::node_declaration);
  declaracao.append_attribute("version") = "1.0";
  pugi::xml_node corpo = doc.append_child("Envelope").append_child("Body");
  ObjetoParaXML(corpo, objeto);
  TextoXml saida;
  // Raw format puts no line breaks or indentation between tags. The literal wrapper texts below
  // match only because of that.
  doc.save(saida, "", pugi::format_raw, pugi::encoding_utf8);
  std::string texto = std::move(saida.texto);
  // The longer texts go first. A shipment loses its own romaneio tag along with the wrapper,
  // leaving its members at the top. For an order these two find nothing, and the next two remove
  // only Envelope and Body, so its pedido element stays. In the reverse order the romaneio tags
  // would never be removed.
  RemovePrimeira(texto, "<Envelope><Body><romaneio>");
  RemovePrimeira(texto, "</romaneio></Body></Envelope>");
  RemovePrimeira(texto, "<Envelope><Body>");
  RemovePrimeira(texto, "</Body></Envelope>");
  if (!caminho.empty()) {
    namespace fs = std::filesystem;
    fs::path destino = caminho;
    std::error_code ec;
    // A folder given as caminho receives a fixed file name, and an earlier file with that name is
    // overwritten. The error_code form makes a path that cannot be examined count as "not a
    // folder" instead of throwing.
    if (fs::is_directory(destino, ec)) destino /= "XMLEnvioSafeTrace.xml";
    // A bare file name has no parent, so the current folder is checked in its place. If the folder
    // does not exist no file is written, but the text is still returned.
    if (fs::is_directory(destino.parent_path().empty() ? fs::path(".") : destino.parent_path(), ec)) {
      std::ofstream arquivo(destino, std::ios::binary | std::ios::trunc);
      arquivo << texto;
    }
  }
  return texto;
}

// Updates the stored document of `chave` in `tabela`, or inserts it.
void GravaDocumento(const char* tabela, const char* coluna, const char* sequencia, const std::string& chave,
                    bool chaveTexto, const std::string& documento) {
  // Binds the key in the same way for the count and for the write that follows. Orders are keyed
  // by text and shipments by number; with chaveTexto false, chave must be numeric or stod throws.
  auto liga = [&](db::TQuery& q) {
    if (chaveTexto)
      q.ParamByName("CHAVE").SetAsString(chave);
    else
      q.ParamByName("CHAVE").SetAsFloat(std::stod(chave));
  };
  Consulta existe(kDataBase);
  existe.Linha(std::string("SELECT COUNT(*) QTDE FROM ") + tabela + " WHERE " + coluna + " = :CHAVE");
  liga(existe.q);
  existe.q.Open();
  Consulta c(kDataBase);
  // An update replaces the document and its generation stamp but leaves SITUACAO as it was; only a
  // new row starts with 'E' and ENVIADO_MANUAL 0.
  if (existe.q.FieldByName("QTDE").AsInteger() > 0) {
    c.Linha(std::string("UPDATE ") + tabela);
    c.Linha("   SET XML_REMESSA = :XML_REMESSA, DATA_GERACAO = SYSDATE, USUARIO_GERACAO = USER");
    c.Linha(std::string(" WHERE ") + coluna + " = :CHAVE");
  } else {
    c.Linha(std::string("INSERT INTO ") + tabela);
    // The id column follows from the table: KORVA_VEN.SAFETRACE uses ID_SAFETRACE and any other
    // table ID_SAFETRACE_PEDIDO. A third table would need its own case.
    c.Linha(std::string("  (") + (std::string(tabela) == "KORVA_VEN.SAFETRACE" ? "ID_SAFETRACE" : "ID_SAFETRACE_PEDIDO") +
            ", " + coluna + ", XML_REMESSA, DATA_GERACAO, USUARIO_GERACAO, SITUACAO, ENVIADO_MANUAL)");
    c.Linha(std::string("VALUES (") + sequencia + ".NEXTVAL, :CHAVE, :XML_REMESSA, SYSDATE, USER, 'E', 0)");
  }
  liga(c.q);
  c.q.ParamByName("XML_REMESSA").SetAsMemo(documento);
  c.q.ExecSQL();
}

// --- the library ---------------------------------------------------------------------

using EnvioXMLFn = const char* (*)(const char*, const char*, const char*, const char*);

// Owns the handle from dlopen and closes it when destroyed, so envio_ may be called only while the
// object lives. CarregaDLLSafeTrace creates it only after both the handle and the function were
// found.
class DLLSafeTrace : public IDLLSafeTrace {
public:
  DLLSafeTrace(void* handle, EnvioXMLFn envio) : handle_(handle), envio_(envio) {}
  ~DLLSafeTrace() override { dlclose(handle_); }
  std::string envioXML(const std::string& url, const std::string& xml, const std::string& usuario,
                       const std::string& senha) override {
    // The library takes and gives Latin-1, while the program's texts are converted from and to it
    // here. The converted copies are named variables so that their c_str() pointers stay valid
    // through the call. A null reply becomes an empty text.
    std::string u = core::ToLatin1(url), x = core::ToLatin1(xml), us = core::ToLatin1(usuario),
                s = core::ToLatin1(senha);
    const char* resposta = envio_(u.c_str(), x.c_str(), us.c_str(), s.c_str());
    // The library keeps its reply: copied here, before the release.
    return resposta ? core::FromLatin1(resposta) : std::string();
  }

private:
  void* handle_;
  EnvioXMLFn envio_;
};

}  // namespace

// --- library -------------------------------------------------------------------------

std::string PastaDLLSafeTrace() {
  // The configured folder wins; without one, the library is looked for next to the executable.
  std::string pasta = core::Setting("NF_SAFETRACE_PASTA", "safetrace_pasta");
  return pasta.empty() ? PastaExecutavel() : pasta;
}

std::string CaminhoDLLSafeTrace() {
  std::error_code ec;
  // A relative folder in the setting is resolved against the process's current directory at the
  // time of the call.
  std::filesystem::path pasta = std::filesystem::absolute(PastaDLLSafeTrace(), ec);
  return (pasta / kArquivoDLL).string();
}

std::unique_ptr<IDLLSafeTrace> CarregaDLLSafeTrace() {
  std::string caminho = CaminhoDLLSafeTrace();
  // A missing file is reported here with a message for the user, before dlopen can answer with a
  // technical one. The error_code form turns a path that cannot be read into the same answer.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(caminho, ec))
    throw core::Exception("DLLSafeTrace não localizada na raiz da aplicação! Por favor verifique.");
  // An absolute path: the system's search path is never used.
  void* handle = dlopen(caminho.c_str(), RTLD_NOW | RTLD_LOCAL);
  // RTLD_NOW resolves the library's functions while loading, so a missing dependency shows up at
  // this point and not in the middle of a send.
  if (!handle) {
    const char* erro = dlerror();
    throw core::Exception(erro ? erro : "dlopen");
  }
  // Clears any older error, so the text read after dlsym belongs to dlsym.
  dlerror();
  auto envio = reinterpret_cast<EnvioXMLFn>(dlsym(handle, "envioXML"));
  if (!envio) {
    const char* erro = dlerror();
    // Copied before dlclose, which may replace the text that dlerror returned.
    std::string mensagem = erro ? erro : "envioXML";
    dlclose(handle);
    throw core::Exception(kFalhaComunicacao + mensagem);
  }
  return std::make_unique<DLLSafeTrace>(handle, envio);
}

std::string EnvioXMLDLL(const std::string& url, const std::string& xml, const std::string& usuario,
                        const std::string& senha) {
  // Loaded for this call and released at its end; the reply is already a string of its own by
  // then. Loading stays outside the try, so its errors keep their own wording and
  // kFalhaComunicacao is not added twice.
  std::unique_ptr<IDLLSafeTrace> dll = CarregaDLLSafeTrace();
  try {
    return dll->envioXML(url, xml, usuario, senha);
  } catch (const std::exception& e) {
    throw core::Exception(kFalhaComunicacao + std::string(e.what()));
  }
}

// --- data ------------------------------------------------------------------------------

std::unique_ptr<romaneio> CriaRomaneioSafeTrace(double sequencialPedido, double sequencialRomaneio) {
  auto r = std::make_unique<romaneio>();
  MontaRomaneioSafeTrace(*r, sequencialPedido, sequencialRomaneio);
  return r;
}

// Fills r with the orders that AbrePedidos selects; sequencialPedido 0 takes the whole shipment.
// For each order the boxes are read first, because they yield the deboning table ids that the
// query for the entries needs. The list of orders is handed to r only at the end, so an error on
// the way leaves r without it.
void MontaRomaneioSafeTrace(romaneio& r, double sequencialPedido, double sequencialRomaneio) {
  bool abateLocal;
  {
    Consulta c(kDataBase);
    c.Linha("SELECT COUNT(*) QTDE FROM KORVA_PEC.REGISTRO_ABATE");
    c.q.Open();
    // Tells whether this database records slaughter at all. If it does, date and SIF come with the
    // box row; if not, they are looked up per lot through kSqlMateriaPrima.
    abateLocal = c.q.FieldByName("QTDE").AsInteger() > 0;
  }

  ArrayOfPedido pedidos;
  db::TQuery qPedidos;
  AbrePedidos(qPedidos, sequencialRomaneio, sequencialPedido);
  for (qPedidos.First(); !qPedidos.Eof(); qPedidos.Next()) {
    auto p = std::make_unique<pedido>();
    p->numeroPedido = Texto(qPedidos, "SEQUENCIAL_PEDIDO");
    p->sifFrigorifico = Texto(qPedidos, "SIF");
    p->emailRetorno = Texto(qPedidos, "DESTINATARIO_SAFE_TRACE");
    p->siglaWebService = "SAFETRACE";

    ArrayOfCaixa caixas;
    std::vector<std::string> tabelas;  // deboning table ids, once each
    std::set<std::string> vistas;
    {
      Consulta c(kDataBase);
      c.q.SQL.SetText(kSqlCaixas);
      c.q.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(qPedidos.FieldByName("SEQUENCIAL_PEDIDO").AsFloat());
      c.q.Open();
      Consulta materia(kDataBase);
      materia.q.SQL.SetText(kSqlMateriaPrima);
      for (c.q.First(); !c.q.Eof(); c.q.Next()) {
        auto cx = std::make_unique<caixa>();
        Preenche(*cx, c.q, kColunasCaixa);
        // r creates the lot and the box keeps only its address, so a lot must stay in place while
        // r makes further ones.
        loteDesossa& lote = r.NovoLoteDesossa();
        if (abateLocal) {
          std::string abate = Texto(c.q, "DATA_ABATE");
          lote.inter = abate.empty() ? "" : abate + " UTC";
          cx->sifFrigorifico = Texto(c.q, "CODIGO_SIF");
        } else {
          // The same query object serves each box, so it is closed before the next lot id is bound
          // and it is opened again. A lot with no row leaves both the slaughter date and the SIF
          // empty.
          materia.q.Close();
          materia.q.ParamByName("ID_LOTE_ENTRADA").SetAsFloat(c.q.FieldByName("ID_LOTE_ENTRADA").AsFloat());
          materia.q.Open();
          std::string abate = materia.q.IsEmpty() ? "" : Texto(materia.q, "DATA_ABATE");
          lote.inter = abate.empty() ? "" : abate + " UTC";
          cx->sifFrigorifico = materia.q.IsEmpty() ? "" : Texto(materia.q, "CODIGO_SIF");
        }
        cx->loteDesossa = &lote;
        std::string tabela = Texto(c.q, "ID_TABELA_PCP");
        // insert(...).second is true only the first time an id is seen. Ids 7, 7, 9 leave 7, 9 in
        // tabelas, in order of appearance, which keeps the IN lists short. A box without a
        // production order adds none.
        if (!tabela.empty() && vistas.insert(tabela).second) tabelas.push_back(tabela);
        caixas.push_back(std::move(cx));
      }
    }

    ArrayOfEntrada entradas;
    // Without table ids there is nothing to ask, and ClausulaIn must not get an empty list. The
    // order then carries an empty list of entries.
    if (!tabelas.empty()) {
      std::string link;
      {
        Consulta c(kDataBase);
        c.q.SQL.SetText(SqlLink(tabelas));
        c.q.Open();
        if (!c.q.IsEmpty()) link = core::Trim(c.q.FieldByName("DBLINK").AsString());
      }
      // Has to run before SqlEntradas, which writes the link into the statement's text.
      if (!link.empty()) ValidaLink(link);
      Consulta c(kDataBase);
      c.q.SQL.SetText(SqlEntradas(tabelas, link));
      c.q.Open();
      for (c.q.First(); !c.q.Eof(); c.q.Next()) {
        auto e = std::make_unique<entrada>();
        Preenche(*e, c.q, kColunasEntrada);
        // A field of the order that is read from the rows of its entries, so the value of the last
        // row stays.
        p->tipoProteina = Texto(c.q, "TIPO_PROTEINA");
        entradas.push_back(std::move(e));
      }
    }
    // Both lists are set even when empty, and they are moved, so entradas and caixas must not be
    // used after this.
    p->setEntradas(std::move(entradas));
    p->setCaixas(std::move(caixas));
    pedidos.push_back(std::move(p));
  }
  r.setPedidos(std::move(pedidos));
}

// --- documents -------------------------------------------------------------------------

std::string GeraXMLSafeTrace(const romaneio& objeto, const std::string& caminho) { return Gera(objeto, caminho); }
std::string GeraXMLSafeTrace(const pedido& objeto, const std::string& caminho) { return Gera(objeto, caminho); }

// Stores one document for the shipment and one for each of its orders. Both go through
// GravaDocumento, so storing a shipment again updates its rows instead of adding new ones.
void GravaXMLSafeTrace(const romaneio& r, double sequencialRomaneio) {
  // Serialising and storing are wrapped separately so that the message tells which of them failed.
  // The document is generated before grava is entered, so an error never gets both prefixes.
  auto serializa = [](auto& objeto) {
    try {
      return GeraXMLSafeTrace(objeto);
    } catch (const std::exception& e) {
      throw core::Exception(kErroSerializacao + std::string(e.what()));
    }
  };
  auto grava = [](auto&& passo) {
    try {
      passo();
    } catch (const std::exception& e) {
      throw core::Exception(kErroGravacao + std::string(e.what()));
    }
  };
  std::string documento = serializa(r);
  grava([&] {
    GravaDocumento("KORVA_VEN.SAFETRACE", "SEQUENCIAL_ROMANEIO", "KORVA_VEN.SQ_SAFETRACE", Numero(sequencialRomaneio),
                   false, documento);
  });
  for (const auto& p : r.pedidos()) {
    std::string doc = serializa(*p);
    grava([&] {
      GravaDocumento("KORVA_VEN.SAFETRACE_PEDIDO", "SEQUENCIAL_PEDIDO", "KORVA_VEN.SQ_SAFETRACE_PEDIDO",
                     p->numeroPedido, true, doc);
    });
  }
}

// --- send ------------------------------------------------------------------------------

TEnvioSafeTrace EnviaXMLSafeTrace(const std::string& url, const std::string& usuario, const std::string& senha,
                                  double sequencialRomaneio, double sequencialPedido) {
  // Opens a connection of its own with the shared one's parameters and larger BLOB settings,
  // leaving the shared one untouched. As a separate Oracle session it sees only committed rows, so
  // documents stored through kDataBase must be committed before this point.
  db::TDatabase banco(apoio::NomeBancoProprio("SafeTrace"));
  banco.Name = "SafeTrace";
  banco.LoginPrompt = false;
  const core::TStringList& compartilhado = db::DatabaseByName(kDataBase).Params;
  for (int i = 0; i < compartilhado.Count(); ++i) banco.Params.Add(compartilhado[i]);
  banco.Params.SetValue("BLOB SIZE", "32768");
  banco.Params.SetValue("BLOBS TO CACHE", "32768");
  double empresa = 1;
  try {
    std::string texto = core::Trim(compartilhado.Values("DEFAULT COMPANY"));
    size_t usados = 0;
    empresa = std::stod(texto, &usados);
    // The whole text has to be a number: "12" gives company 12, but in "12A" stod uses only two of
    // three characters and company 1 is taken. An empty or non-numeric text makes stod throw and
    // ends in 1 too.
    if (usados != texto.size()) empresa = 1;
  } catch (const std::exception&) {
    empresa = 1;
  }
  // Must be assigned before Open, or the new session would run without its role, its number and
  // date settings and its company. empresa is captured by value, so the handler does not depend on
  // the local variable.
  banco.AfterConnect = [empresa](db::TDatabase& d) {
    apoio::HabilitaPapelKorvaUser(d.DatabaseName());
    Consulta nls(d.DatabaseName());
    nls.Linha("BEGIN KORVA.SET_NLS_PARAMETERS; END;");
    nls.q.ExecSQL();
    Consulta e(d.DatabaseName());
    e.Linha("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;");
    e.q.ParamByName("empresa").SetAsFloat(empresa);
    e.q.ExecSQL();
  };
  // Closes the connection on every way out, including an exception from the library. The query
  // below is declared later and is therefore destroyed before the connection closes.
  core::ScopeGuard fecha([&] { banco.Close(); });
  banco.Open();

  Consulta c(banco.DatabaseName());
  // The filter is narrower than in AbrePedidos: the customer itself must be active, not just
  // another one of the same head office. An order can thus be built and stored and still find no
  // document here; documentos then stays 0 and the caller does not mark a send.
  c.Linha("SELECT SP.XML_REMESSA");
  c.Linha("  FROM KORVA_VEN.SAFETRACE_PEDIDO SP, KORVA_VEN.PEDIDO P, KORVA_FIN.CLIENTE C");
  c.Linha(" WHERE SP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO");
  c.Linha("   AND P.SEQUENCIAL_PEDIDO = SP.SEQUENCIAL_PEDIDO");
  c.Linha("   AND P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO");
  c.Linha("   AND C.CODIGO_CLIENTE = P.CODIGO_CLIENTE");
  c.Linha("   AND C.ATIVO_SAFE_TRACE = 1");
  c.Linha("   AND SP.XML_REMESSA IS NOT NULL");
  c.Linha(" ORDER BY SP.ID_SAFETRACE_PEDIDO");
  c.q.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(sequencialPedido);
  c.q.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(sequencialRomaneio);
  c.q.Open();
  TEnvioSafeTrace envio;
  for (c.q.First(); !c.q.Eof(); c.q.Next()) {
    std::string resposta = EnvioXMLDLL(url, c.q.FieldByName("XML_REMESSA").AsString(), usuario, senha);
    // The counter grows after the reply is added, so the first reply gets no separator; two
    // replies "A" and "B" give "A, B". An error in one document ends the loop and the replies
    // gathered so far are lost.
    envio.resposta += (envio.documentos ? ", " : "") + resposta;
    ++envio.documentos;
  }
  c.q.Close();
  return envio;
}

// Sets the send date and user together with the situation, so it is meant for a real send. If the
// shipment has no row, because nothing was stored, the update changes nothing.
void GravaEnvioSafeTrace(const std::string& situacao, double sequencialRomaneio) {
  Consulta c(kDataBase);
  c.Linha("UPDATE KORVA_VEN.SAFETRACE");
  c.Linha("   SET DATA_ENVIO = SYSDATE, USUARIO_ENVIO = USER, SITUACAO = :SITUACAO");
  c.Linha(" WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO");
  c.q.ParamByName("SITUACAO").SetAsString(situacao);
  c.q.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(sequencialRomaneio);
  c.q.ExecSQL();
}

void AtualizaSituacaoSafeTrace(const std::string& situacao, double sequencialRomaneio) {
  // "E" goes through GravaEnvioSafeTrace so that the send stamp is written too. Any other
  // situation, such as the "P" of a failure, changes only SITUACAO and leaves the stamp of an
  // earlier send.
  if (situacao == "E") {
    GravaEnvioSafeTrace(situacao, sequencialRomaneio);
    return;
  }
  Consulta c(kDataBase);
  c.Linha("UPDATE KORVA_VEN.SAFETRACE");
  c.Linha("   SET SITUACAO = :SITUACAO");
  c.Linha(" WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO");
  c.q.ParamByName("SITUACAO").SetAsString(situacao);
  c.q.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(sequencialRomaneio);
  c.q.ExecSQL();
}

// Puts a failure notice into KORVA.NOTIFICACAO. Subject, body, sender and process come from the
// configured AUTO_TEXTO; without that row the fixed texts below are used, with an empty sender and
// process 0.
void NotificaFalhaSafeTrace(const std::string& destinatario, const std::string& resposta, double sequencialRomaneio,
                            double idAutoTexto, double codigoEmpresa) {
  std::string remetente, assunto, mensagem;
  double processo = 0;
  {
    Consulta c(kDataBase);
    c.Linha("SELECT PN.REMETENTE_DEFAULT, PN.ID_PROCESSO_NOTIFICACAO, AT.ASSUNTO, AT.MENSAGEM");
    c.Linha("  FROM KORVA.AUTO_TEXTO AT, KORVA.PROCESSO_NOTIFICACAO PN");
    c.Linha(" WHERE AT.ID_AUTO_TEXTO = :ID_AUTO_TEXTO");
    c.Linha("   AND PN.ID_PROCESSO_NOTIFICACAO = AT.ID_PROCESSO_NOTIFICACAO");
    c.q.ParamByName("ID_AUTO_TEXTO").SetAsFloat(idAutoTexto);
    c.q.Open();
    if (!c.q.IsEmpty()) {
      remetente = c.q.FieldByName("REMETENTE_DEFAULT").AsString();
      processo = c.q.FieldByName("ID_PROCESSO_NOTIFICACAO").AsFloat();
      assunto = c.q.FieldByName("ASSUNTO").AsString();
      mensagem = c.q.FieldByName("MENSAGEM").AsString();
    }
  }
  // Stays 0 when the shipment has no stored row, and the notice then carries "0" as its key.
  double idSafeTrace = 0;
  {
    Consulta c(kDataBase);
    c.Linha("SELECT ID_SAFETRACE FROM KORVA_VEN.SAFETRACE WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO");
    c.q.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(sequencialRomaneio);
    c.q.Open();
    if (!c.q.IsEmpty()) idSafeTrace = c.q.FieldByName("ID_SAFETRACE").AsFloat();
  }
  if (mensagem.empty())
    mensagem = "Falha ao enviar o XML de Integração Safe Trace para o romanenio <SEQUENCIAL_ROMANEIO>.";
  // The reply is added before the marker is replaced, so the shipment number is also filled in
  // where the reply itself contains the marker.
  mensagem += resposta;
  ReplaceSemCaixa(mensagem, "<SEQUENCIAL_ROMANEIO>", Numero(sequencialRomaneio));
  if (assunto.empty()) assunto = "Falha envio/estrutura Integração Safe Trace";

  // A notice that cannot be stored is shown in a dialog and not thrown. EnviarSafeTrace calls this
  // while handling a failed send, and another exception would hide the original cause. EAbort
  // alone goes on to the caller.
  try {
    double id = ProximoValorSequencia("KORVA.SQ_NOTIFICACAO");
    Consulta c(kDataBase);
    // One PL/SQL block makes the insert and its COMMIT a single call. In Oracle the COMMIT covers
    // the whole session, so other changes pending on this connection, such as the situation just
    // set to "P", become permanent with it.
    c.Linha("BEGIN");
    c.Linha("  INSERT INTO KORVA.NOTIFICACAO");
    c.Linha("    (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO, TIPO, REMETENTE,");
    c.Linha("     DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA)");
    c.Linha("  VALUES");
    c.Linha("    (:ID_NOTIFICACAO, :ID_PROCESSO_NOTIFICACAO, TRUNC(SYSDATE), TRIM(USER), 'E', :REMETENTE,");
    c.Linha("     :DESTINATARIO, :ASSUNTO, :MENSAGEM, 0, 'KORVA_VEN.SAFETRACE', :CHAVE, :CODIGO_EMPRESA);");
    c.Linha("  COMMIT;");
    c.Linha("END;");
    c.q.ParamByName("ID_NOTIFICACAO").SetAsFloat(id);
    c.q.ParamByName("ID_PROCESSO_NOTIFICACAO").SetAsFloat(processo);
    c.q.ParamByName("REMETENTE").SetAsString(remetente);
    c.q.ParamByName("DESTINATARIO").SetAsString(destinatario);
    c.q.ParamByName("ASSUNTO").SetAsString(assunto);
    c.q.ParamByName("MENSAGEM").SetAsMemo(mensagem);
    c.q.ParamByName("CHAVE").SetAsString(Numero(idSafeTrace));
    c.q.ParamByName("CODIGO_EMPRESA").SetAsFloat(codigoEmpresa);
    c.q.ExecSQL();
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    ui::MessageDlg("Erro ao gerar Notificação. Erro: " + std::string(e.what()), ui::TMsgDlgType::mtError, ui::mbOK);
  }
}

// Runs the send for a shipment: settings, then for each order building, optional storing, sending
// and marking. With gravar false it sends the documents stored earlier. The first failure stops
// the remaining orders, while those already sent stay sent. The situation is kept per shipment, so
// a late failure leaves "P" even after earlier orders succeeded.
void EnviarSafeTrace(std::string& xmlRemessa, bool gravar, double codigoEmpresa, double sequencialRomaneio) {
  (void)xmlRemessa;  // the caller's text stays as it came
  Parametros p = LeParametros(codigoEmpresa);
  if (p.integra != 1) return;
  // These checks stand outside the try below: a missing setting throws at once, with no change of
  // situation and no notice, which would lack its recipient anyway.
  if (core::Trim(p.url).empty()) throw core::Exception("URL do webservice não está parametrizado!");
  if (core::Trim(p.usuario).empty()) throw core::Exception("O Usuário do webservice não está parametrizado!");
  if (core::Trim(p.senha).empty()) throw core::Exception("A Senha do webservice não está parametrizado!");
  if (core::Trim(p.destinatario).empty())
    throw core::Exception(
        "O email do destinatário de Notificação em caso de falha de envio/estrutura não está parametrizado!");
  const std::string usuario = core::Trim(p.usuario), senha = core::Trim(p.senha);

  std::string ultimaResposta;
  try {
    db::TQuery pedidos;
    // The 0 asks for all orders of the shipment; each one is then built and sent by itself.
    AbrePedidos(pedidos, sequencialRomaneio, 0);
    for (pedidos.First(); !pedidos.Eof(); pedidos.Next()) {
      const double pedido = pedidos.FieldByName("SEQUENCIAL_PEDIDO").AsFloat();
      std::unique_ptr<romaneio> r;
      try {
        r = CriaRomaneioSafeTrace(pedido, sequencialRomaneio);
      } catch (const core::EAbort&) {
        throw;
      } catch (const std::exception& e) {
        // The prefix marks an error in gathering the data, as opposed to storing or sending.
        // EAbort is let through unchanged above, so a deliberate abort does not become an error
        // message.
        throw core::Exception(kErroGeracao + std::string(e.what()));
      }
      if (gravar) GravaXMLSafeTrace(*r, sequencialRomaneio);
      TEnvioSafeTrace envio = EnviaXMLSafeTrace(p.url, usuario, senha, sequencialRomaneio, pedido);
      ultimaResposta = envio.resposta;
      // The library can report a refusal as ordinary reply text, so any reply containing "falha",
      // in any letter case, is turned into an error. It then takes the same path as an exception.
      if (Maiusculas(envio.resposta).find("FALHA") != std::string::npos)
        throw core::Exception(envio.resposta + " Pedido: " + Numero(pedido));
      // An order none of whose documents reached the library was not sent.
      if (envio.documentos > 0) GravaEnvioSafeTrace("E", sequencialRomaneio);
    }
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // The password is masked in the cause and in the reply before either leaves this function. The
    // situation is set first, then the notice is stored, and the exception comes last.
    // ultimaResposta is still empty if the failure came before any reply.
    const std::string causa = Oculta(e.what(), senha);
    AtualizaSituacaoSafeTrace("P", sequencialRomaneio);
    NotificaFalhaSafeTrace(p.destinatario, Oculta(ultimaResposta, senha), sequencialRomaneio, p.idAutoTexto,
                           codigoEmpresa);
    throw core::Exception("Falha no envio do XML. Erro: " + causa);
  }
}

// Adds a line to the log in the given colour; any colour but black is also bold, so such lines
// stand out. Focus is set only when the control can take it. ProcessMessages lets the line appear
// during a long send, but it also runs other waiting events, so handlers may be entered before
// this returns.
void ExibirLogSafeTrace(ui::TRichEdit& log, const std::string& texto, ui::TColor cor) {
  log.SelColor = cor;
  log.SelBold = cor != ui::clBlack;
  log.AddLine(texto, log.SelColor, log.SelBold);
  if (log.CanFocus()) log.SetFocus();
  ui::Application()->ProcessMessages();
}

}  // namespace nf::integracoes
