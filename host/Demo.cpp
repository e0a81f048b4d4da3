// The demo of nfhost: build, seed, reuse and report the embedded database,
// then drive the module as the host does.
#include "host/Demo.h"
#include "platform/host/GlobalLibrary.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <random>
#include <sstream>

#include "host/DemoCertificados.h"
#include "host/DemoCheckout.h"
#include "host/DemoFormulario.h"
#include "host/DemoItemDevolucao.h"
#include "host/DemoItemServico.h"
#include "host/DemoMonitoramento.h"
#include "host/DemoMonitoramentoSoap.h"
#include "host/DemoDocumentos.h"  // the documents button's stage
#include "host/DemoSafeTrace.h"
#include "host/EmulationRuntime.h"
#include "host/ModuleSession.h"
#include "host/PrintCommand.h"
#include "host/SchemaLoader.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Settings.h"
#include "platform/core/Text.h"
#include "platform/core/Variant.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"
#include "platform/office/Shell.h"
#include "peers/DocumentManagerServer.h"
#include "host/DemoBoletos.h"  // the generated bank slip
#include "peers/PlugBoletoServer.h"

namespace fs = std::filesystem;

namespace host {

namespace {

// Pairs a table's name as the schema files write it, schema prefix included (KORVA.PARAMETERS),
// with its column names. Seed compares both with the seed rows by exact match, so those have to be
// written in upper case as well.
struct TableDef {
  std::string name;
  std::vector<std::string> columns;  // upper case
};

// Splits the body of a CREATE TABLE at top-level commas.
std::vector<std::string> SplitTopLevel(const std::string& body) {
  // Keeps a running count of open parentheses and cuts where it is zero. "A NUMBER(10,2), B DATE"
  // gives two pieces, because the comma between 10 and 2 is met at depth 1 and stays in the first
  // one.
  std::vector<std::string> out;
  std::string cur;
  int depth = 0;
  for (char c : body) {
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == ',' && depth == 0) {
      out.push_back(cur);
      cur.clear();
      continue;
    }
    // Parentheses and nested commas are kept, so the pieces hold the text as it stood, surrounding
    // spaces included; Colunas trims them.
    cur += c;
  }
  // The last piece has no comma after it and is added here. A blank tail is dropped, while a blank
  // piece between two commas is kept, and Colunas skips it when it looks for the first word.
  if (!core::Trim(cur).empty()) out.push_back(cur);
  return out;
}

// Puts white space where a comment stood instead of just removing it, so that the words on either
// side of the comment do not run together and Palavra still sees two words.
std::string StripComments(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "--") == 0) {
      while (i < text.size() && text[i] != '\n') ++i;
      // The inner loop stops on the line break itself and the outer ++i then steps over it, so
      // this character takes its place. A comment that ends the text gets a line break too.
      out += '\n';
      continue;
    }
    if (text.compare(i, 2, "/*") == 0) {
      size_t end = text.find("*/", i + 2);
      // `end` is the asterisk of the closing mark, so end + 1 is its slash and the loop's ++i goes
      // on after it. A block that is not closed swallows the rest of the text.
      i = end == std::string::npos ? text.size() : end + 1;
      out += ' ';
      continue;
    }
    out += text[i];
  }
  return out;
}

// The word at `at` (moved past it).
std::string Palavra(const std::string& upper, size_t& at) {
  while (at < upper.size() && std::isspace(static_cast<unsigned char>(upper[at]))) ++at;
  // A word ends at white space or at an opening parenthesis. "KORVA.X(ID" gives KORVA.X and leaves
  // `at` on the parenthesis, where Colunas can find it. At the end of the text the result is an
  // empty word, which matches no keyword of the callers.
  size_t b = at;
  while (at < upper.size() && !std::isspace(static_cast<unsigned char>(upper[at])) && upper[at] != '(') ++at;
  return upper.substr(b, at - b);
}

// The columns of the parenthesised list that starts at or after `from`;
// `end` is left on its closing parenthesis (the text's end when there is no
// list).
std::vector<std::string> Colunas(const std::string& upper, size_t from, size_t& end) {
  std::vector<std::string> out;
  size_t open = upper.find('(', from);
  if (open == std::string::npos) {
    // Sending `end` to the end of the text also stops the caller's search, since ReadSchemaTables
    // goes on from there.
    end = upper.size();
    return out;
  }
  int depth = 0;
  size_t close = open;
  // Stops on the parenthesis that brings the depth back to zero, so the one closing NUMBER(10)
  // does not end the list. If the text runs out first, `close` is its length and the list is what
  // remains.
  for (; close < upper.size(); ++close) {
    if (upper[close] == '(') ++depth;
    if (upper[close] == ')' && --depth == 0) break;
  }
  for (const auto& item : SplitTopLevel(upper.substr(open + 1, close - open - 1))) {
    std::string trimmed = core::Trim(item);
    // The column's name is the piece's first word: "ID NUMBER(10) NOT NULL" gives ID. When the
    // piece is a single word, find_first_of returns npos and substr takes it whole.
    std::string col = trimmed.substr(0, trimmed.find_first_of(" \t\r\n"));
    // Pieces that begin with one of these words are table constraints, not columns. Without this
    // test a PRIMARY KEY clause would add a column called PRIMARY.
    if (col == "CONSTRAINT" || col == "PRIMARY" || col == "UNIQUE" || col == "FOREIGN" || col == "CHECK") continue;
    if (!col.empty()) out.push_back(col);
  }
  end = close;
  return out;
}

// The tables the schema files create, with their columns: those of CREATE
// TABLE, then those ALTER TABLE ... ADD gives them.
std::vector<TableDef> ReadSchemaTables() {
  std::vector<TableDef> out;
  fs::path dir = SchemaDirectory();
  std::vector<fs::path> files;
  if (fs::is_directory(dir))
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".sql") files.push_back(e.path());
  // A directory is listed in no promised order. Sorting makes the order of the tables, and with it
  // the order of the report, the same on different machines.
  std::sort(files.begin(), files.end());
  std::vector<std::string> textos;
  for (const auto& f : files) {
    std::ifstream in(f);
    std::stringstream ss;
    ss << in.rdbuf();
    // Comments go before the search, so a CREATE TABLE that is commented out declares nothing.
    // Upper case lets one spelling of the keywords and names be enough below.
    textos.push_back(core::UpperCase(StripComments(ss.str())));
  }
  for (const std::string& upper : textos) {
    // The loop header has no step of its own: the body has to move `pos` forward on each path, or
    // the same CREATE would be found again without end.
    for (size_t pos = 0; (pos = upper.find("CREATE", pos)) != std::string::npos;) {
      // 6 is the length of CREATE, so `p` starts right after the keyword.
      size_t p = pos + 6;
      std::string w = Palavra(upper, p);
      // CREATE GLOBAL TEMPORARY TABLE has two more words before TABLE. They are read past so that
      // temporary tables are listed like the others.
      if (w == "GLOBAL") {
        Palavra(upper, p);  // TEMPORARY
        w = Palavra(upper, p);
      }
      // Set before the test, so that a CREATE INDEX or CREATE VIEW is left behind and the search
      // goes on after it.
      pos = p;
      if (w != "TABLE") continue;
      TableDef t;
      t.name = Palavra(upper, p);
      // Colunas also writes `pos`, which moves the search to the end of this table's list; its
      // contents are not searched for another CREATE.
      t.columns = Colunas(upper, p, pos);
      out.push_back(std::move(t));
    }
  }
  // A second pass over the texts, made once the tables of all the files are known. An ALTER TABLE
  // in a file that sorts before the one creating the table therefore still finds it.
  for (const std::string& upper : textos) {
    for (size_t pos = 0; (pos = upper.find("ALTER", pos)) != std::string::npos;) {
      size_t p = pos + 5;
      // The search restarts right after ALTER when one of the tests below gives up; an accepted
      // statement moves `pos` further, through Colunas.
      pos = p;
      if (Palavra(upper, p) != "TABLE") continue;
      std::string name = Palavra(upper, p);
      if (Palavra(upper, p) != "ADD") continue;
      // Takes the next parenthesised list, as in ADD (A NUMBER, B DATE). A name that ends up in
      // the table twice changes nothing for Seed, which just searches the list.
      std::vector<std::string> added = Colunas(upper, p, pos);
      for (auto& t : out)
        if (t.name == name) t.columns.insert(t.columns.end(), added.begin(), added.end());
    }
  }
  return out;
}

// One INSERT to be made: the table's full name and its column and value pairs. Several steps in
// SeedRows look pairs up by column name and rewrite them before the row is stored. Since `table`
// is a bare character pointer, comparisons wrap it in std::string; comparing two pointers would
// compare addresses.
struct SeedRow {
  const char* table;
  std::vector<std::pair<std::string, core::Variant>> values;
};

// The company's tax number and the access key of an NF-e of the demo (the
// company's state, March 2026, model 55, series 1) with its check digit.
constexpr const char* kCnpjDemonstracao = "12345678000199";

// Builds the 44 digits of a key from the invoice number alone, so the same number gives the same
// key wherever it is asked for. The seed, the reset in PreparaNotas and the local manager's events
// and outcomes rely on this to mean the same invoice. The number fills both the 9-digit and the
// 8-digit field, so it must be non-negative and have at most 8 digits; a longer one would shift
// the positions read below.
std::string ChaveDemonstracao(int numero) {
  char base[64];
  std::snprintf(base, sizeof base, "502603%s55001%09d1%08d", kCnpjDemonstracao, numero, numero);
  std::string chave = base;
  // The check digit is modulo 11 over the 43 digits, from right to left, with weights 2 to 9
  // repeating. For invoice 1001 the sum is 514; 514 % 11 is 8, and 11 - 8 gives the digit 3.
  int soma = 0, peso = 2;
  for (int i = 42; i >= 0; --i) {
    soma += (chave[i] - '0') * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  int dv = 11 - soma % 11;
  // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit; both become 0.
  return chave + static_cast<char>('0' + (dv >= 10 ? 0 : dv));
}

// A day of March 2026, with the time as a fraction of the day: Dia(2, 0.4) is 2 March at 09:36,
// because 0.4 x 24 is 9.6 hours.
core::Variant Dia(int dia, double hora = 0) { return core::Variant::FromDate(core::EncodeDate(2026, 3, dia) + hora); }

// One of the demo's NF-e: the data the host's generation leaves on the row.
SeedRow NotaFiscalDemonstracao(int id, const char* situacao) {
  // The number is 1000 + id, so ids 1 to 3 are invoices 1001 to 1003. The same id goes to
  // SEQUENCIAL_NOTA and, in NotaSaidaDemonstracao, to the outgoing invoice, so one id finds both
  // rows. The amounts agree with the item's: 12 % of 1500.50 is the 180.06 of ICMS.
  SeedRow row{"KORVA_NFE.NOTA_FISCAL",
          {{"ID_NOTA_FISCAL", id}, {"CODIGO_EMPRESA", 1}, {"NUMERO_NOTA", 1000 + id}, {"NUMERO_DOCUMENTO", 1000 + id},
           {"SERIE", "1"}, {"ESPECIE", "NFE"}, {"TIPO_DOCUMENTO", 1}, {"SITUACAO", situacao}, {"FORMA_EMISSAO", 1},
           {"ORIGEM", "F"}, {"EMITENTE", 0}, {"SEQUENCIAL_NOTA", id}, {"CHAVE_ACESSO", ChaveDemonstracao(1000 + id)},
           {"ID_MODELO_DOCUMENTO_EFD", 55},
           {"SENHA_CHAVE_ACESSO", "0000" + std::to_string(1000 + id)}, {"NATUREZA_OPERACAO", "VENDA DE PRODUCAO"},
           {"FINALIDADE_EMISSAO", 1}, {"DATA_EMISSAO", Dia(2, 0.4)}, {"DATA_SAIDA_ENTRADA", Dia(2, 0.41)},
           {"DATA_CRIACAO", Dia(2, 0.35)}, {"USUARIO_CRIACAO", kDemoUser}, {"ID_ENTIDADE_DEST", 300},
           {"CODIGO_CLIENTE", 3001}, {"ID_TRANSPORTADORA", 40}, {"MODALIDADE_FRETE", 0},
           {"VALOR_BASE_ICMS", 1500.5}, {"VALOR_ICMS", 180.06}, {"VALOR_PRODUTOS", 1500.5}, {"VALOR_TOTAL", 1500.5},
           {"QUANTIDADE_VOLUMES", 10}, {"ESPECIE_VOLUMES", "CAIXA"}, {"PESO_LIQUIDO", 250.5}, {"PESO_BRUTO", 262},
           {"FORMA_PGTO_SEFAZ", "15"}}};
  // An invoice the authority authorised (and one cancelled after it) carries
  // the authorisation's protocol, as the manager recorded it.
  if (std::string(situacao) != "D") {
    // Thirteen fixed digits and two from the id: id 2 gives 135260000000012. An invoice in state D
    // has no protocol, which is also what PreparaNotas restores when it puts one back in typing.
    row.values.push_back({"NUMERO_PROTOCOLO", "1352600000000" + std::to_string(10 + id)});
    row.values.push_back({"DATA_AUTORIZACAO", Dia(2, 0.42)});
  }
  // The same protocol as the cancellation event that the local manager is given for invoice 1003,
  // so database and manager tell one story.
  if (std::string(situacao) == "C") row.values.push_back({"NUMERO_PROTOCOLO_CANCELAMENTO", "135260000000301"});
  return row;
}

SeedRow ItemDemonstracao(int id) {
  // One item for an invoice, with the id times ten as its key, so the items of different invoices
  // do not collide. Its totals repeat the header's and have to be changed together with them.
  return {"KORVA_NFE.ITEM_NOTA",
          {{"ID_ITEM_NOTA", id * 10}, {"ID_NOTA_FISCAL", id}, {"NUMERO_ITEM", 1}, {"CST_ICMS", "000"},
           {"CPROD_I02", "PRD-101"}, {"CEAN_I03", "7891234567895"}, {"CEANTRIB_I12", "7891234567895"},
           {"XPROD_I04", "CARNE BOVINA DESOSSADA CONGELADA"}, {"NCM_I05", "02023000"}, {"CFOP_I08", "6101"},
           {"UCOM_I09", "KG"}, {"QCOM_I10", 100.5}, {"VUNCOM_I10A", 14.93}, {"VPROD_I11", 1500.5},
           {"UTRIB_I13", "KG"}, {"QTRIB_I14", 100.5}, {"VUNTRIB_I14A", 14.93}, {"ORIG_N11", "0"}, {"CST_N12", "00"},
           {"MODBC_N13", "3"}, {"VBC_N15", 1500.5}, {"PICMS_N16", 12}, {"VICMS_N17", 180.06}, {"CST_Q06", "01"},
           {"CST_S06", "01"}}};
}

SeedRow NotaSaidaDemonstracao(int id, const char* situacao) {
  // The commercial side of the invoice. SEQUENCIAL_NOTA_SAIDA and ID_NOTA_FISCAL both hold the id,
  // and the number and key are worked out as in NotaFiscalDemonstracao; the two rows must go on
  // agreeing.
  return {"KORVA_MAT.NOTA_SAIDA",
          {{"SEQUENCIAL_NOTA_SAIDA", id}, {"CODIGO_EMPRESA", 1}, {"NOTA_SAIDA", 1000 + id}, {"SERIE", "1"},
           {"ESPECIE", "NFE"}, {"DATA_EMISSAO", Dia(2)}, {"DATA_SAIDA", Dia(2)}, {"SITUACAO", situacao},
           {"ORIGEM", "F"}, {"CODIGO_CLIENTE", 3001}, {"CODIGO_INDICE", 1}, {"ID_NOTA_FISCAL", id},
           {"VALOR_TOTAL", 1500.5}, {"TOTAL_PRODUTOS", 1500.5}, {"PESO_LIQUIDO", 250.5}, {"PESO_BRUTO", 262},
           {"CHAVE_ACESSO_NFE", ChaveDemonstracao(1000 + id)}, {"SEQUENCIAL_CATEGORIA_PEDIDO", 1}}};
}

// What the host would have in a fresh installation, enough for the module's
// start-up reads: the site configuration, the installation name, one company,
// the session user as an employee, and the session rows the host leaves
// for DBSync; and the demo's road: the company's document-manager settings
// (pointed at the local manager when the road starts), a customer with its
// entity, a carrier, and the demo's invoices.
std::vector<SeedRow> SeedRows() {
  // These rows refer to one another by literal codes: customer 3001 is entity 300, carrier 40 is
  // entity 400, and the company is 1. The invoice helpers carry the same numbers, so a code
  // changed here has to be changed there as well.
  std::vector<SeedRow> rows = {
      {"KORVA.CONFIG_KORVA",
       {{"ATIVA_LOG_AUDITORIA", 1}, {"CALCULO_FATURAMENTO", "METODO_B"}, {"METODO_PIS_COFINS", 1},
        {"CODIGO_PAIS_EMPRESA", 1058}, {"IMPRIME_DUPLICATA", 0}}},
      {"KORVA.PARAMETERS", {{"NAME", "Tramonta Demonstração"}}},
      {"KORVA_FIS.EMPRESA",
       {{"CODIGO_EMPRESA", 1}, {"RAZAO_SOCIAL", "Frigorífico Demonstração Ltda"}, {"RAMO_ATIVIDADE", "FRIG"},
        {"CGC", "12.345.678/0001-99"}, {"UF", "MS"}, {"CIDADE", "CAMPO GRANDE"}, {"TIPO_PESSOA", "J"},
        {"NOME_FANTASIA", "Demonstração"}, {"LOGRADOURO", "Rodovia BR-163"}, {"NUMERO", "km 10"},
        {"BAIRRO", "Distrito Industrial"}, {"CODIGO_MUNICIPIO", "5002704"}, {"CEP", "79000-000"},
        {"TELEFONE", "(67) 3222-1000"}, {"INSCRICAO_ESTADUAL", "283123456"}, {"REGIME_TRIBUTARIO", 3}}},
      {"KORVA_RH.FUNCIONARIO", {{"USERNAME", kDemoUser}, {"CTE_PERMITIR_FATURAR", 1}}},
      {"KORVA.KORVA_SESSION", {{"NAME", "*BDE*LANGUAGE"}, {"C_VALUE", "1"}, {"N_VALUE", 1}}},
      {"KORVA.KORVA_SESSION", {{"NAME", "*BDE*DEFAULT COMPANY"}, {"C_VALUE", "1"}, {"N_VALUE", 2}}},
      {"KORVA.EMPRESAS_PERMITIDAS", {{"CODIGO_EMPRESA", 1}}},
      {"KORVA_NFE.PARAMETROS",
       {{"CODIGO_EMPRESA", 1}, {"EDOC_USUARIO", "demo"}, {"EDOC_GRUPO", "DEMONSTRACAO"},
        {"EDOC_DELIMITADOR", "|"}, {"EDOC_MOTIVOS_CONTINGENCIA", "Falha na SEFAZ;Queda de energia"},
        {"XML_USUARIO", "demo"}, {"XML_GRUPO", "DEMONSTRACAO"}, {"VERSAO_XML", "4.00"},
        {"IDENTIFICACAO_AMBIENTE_NFE", 2}}},
      {"KORVA_FIN.INDICE", {{"CODIGO_INDICE", 1}, {"DESCRICAO", "Real"}}},
      {"KORVA_FIS.MODELO_DOCUMENTO_EFD",
       {{"ID_MODELO_DOCUMENTO_EFD", 55}, {"CODIGO", "55"}, {"DESCRICAO", "Nota Fiscal Eletrônica"}, {"VALIDA_CFOP", 1}}},
      {"KORVA_VEN.ENTIDADE",
       {{"ID_ENTIDADE", 300}, {"CODIGO_ENTIDADE", 3001}, {"NOME", "Supermercado Bom Preço Ltda"},
        {"CPF_CNPJ", "11.222.333/0001-44"}, {"INDICADOR_IE", 1}, {"INSCRICAO_ESTADUAL", "110.042.490.114"},
        {"LOGRADOURO", "Av. Paulista"}, {"NUMERO", "1000"}, {"BAIRRO", "Bela Vista"},
        {"CODIGO_MUNICIPIO", "3550308"}, {"MUNICIPIO", "São Paulo"}, {"UF", "SP"}, {"CEP", "01310-100"},
        {"TIPO_ENTIDADE", "J"}, {"NAO_CONTRIBUINTE_ICMS", 1}}},
      {"KORVA_VEN.ENTIDADE",
       {{"ID_ENTIDADE", 400}, {"CODIGO_ENTIDADE", 4001}, {"NOME", "Transportes Rápidos SA"},
        {"CPF_CNPJ", "55.666.777/0001-88"}, {"INSCRICAO_ESTADUAL", "123.456.789.000"},
        {"LOGRADOURO", "Rua das Cargas"}, {"NUMERO", "50"}, {"MUNICIPIO", "Jundiaí"}, {"UF", "SP"}}},
      {"KORVA_VEN.TRANSPORTADORA", {{"ID_TRANSPORTADORA", 40}, {"ID_ENTIDADE", 400}}},
      {"KORVA_FIN.CLIENTE",
       {{"CODIGO_CLIENTE", 3001}, {"NOME", "Supermercado Bom Preço Ltda"}, {"UF", "SP"}, {"CIDADE", "São Paulo"},
        {"CONSUMIDOR_FINAL", 0}, {"ID_ENTIDADE", 300}}},
  };
  // Each pair holds the NF-e's state and the outgoing invoice's state for one id: 1 is D and G (in
  // typing), 2 is A and I (authorised), 3 is C and C (cancelled). The two tables use different
  // letters for the same situation.
  const std::pair<const char*, const char*> estados[] = {{"D", "G"}, {"A", "I"}, {"C", "C"}};
  for (int id = 1; id <= 3; ++id) {
    // id - 1 turns the ids, which start at 1, into positions in `estados`; the loop's limit must
    // follow the number of pairs there.
    rows.push_back(NotaFiscalDemonstracao(id, estados[id - 1].first));
    rows.push_back(ItemDemonstracao(id));
    rows.push_back(NotaSaidaDemonstracao(id, estados[id - 1].second));
  }
  // The billing item of the invoice in issue: an interstate sale to a
  // customer who is no ICMS contributor, whose product's ICMS group takes
  // the DIFAL on the ICMS base; the destination state's rate is 18 %.
  rows.push_back({"KORVA_MAT.ESTADO", {{"UF", "SP"}, {"NOME", "São Paulo"}, {"CODIGO_REGIAO_UF", 3}}});
  rows.push_back({"KORVA_MAT.ESTADO", {{"UF", "MS"}, {"NOME", "Mato Grosso do Sul"}, {"CODIGO_REGIAO_UF", 5}}});
  rows.push_back({"KORVA_MAT.NATUREZA_OPERACAO",
                  {{"CODIGO_NATUREZA_OPERACAO", "6101"}, {"NOME", "Venda de produção fora do estado"},
                   {"OPERACAO", "S"}, {"TIPO_NATUREZA", "FE"}}});
  // Situation 000 and, below, 01 for PIS and COFINS are the codes that the items carry; these rows
  // give the codes their meaning.
  rows.push_back({"KORVA_FIS.SITUACAO_TRIBUTARIA",
                  {{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"DESCRICAO", "Tributada integralmente"},
                   {"CODIGO_TIPO_TRIBUTACAO", 1}, {"CODIGO_TIPO_TRIBUTACAO_ICMS", 1}, {"DIFERIMENTO", 0},
                   {"CODIGO_TIPO_REDUCAO", 0}, {"SUBSTITUICAO_TRIBUTARIA", 0}, {"TRIBUTACAO_MONOFASICA", 0}}});
  rows.push_back({"KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
                  {{"CODIGO_SITUACAO_PIS_COFINS", "01"}, {"OPERACAO", "S"}, {"CODIGO_TIPO_TRIBUTACAO", 1},
                   {"DESCRICAO", "Operação tributável"}}});
  rows.push_back({"KORVA_FIS.CLASSIFICACAO_FISCAL", {{"ID_CLASSIFICACAO_FISCAL", 201}, {"CODIGO_NCM", "0202.30.00"}}});
  // Product 201 leads to ICMS group 1 and to classification 201. The billing item and the manual
  // item both point to it.
  rows.push_back({"KORVA_VEN.PRODUTO",
                  {{"SEQUENCIAL_PRODUTO", 201}, {"CODIGO_PRODUTO", 201}, {"DESCRICAO", "CARNE BOVINA DESOSSADA CONGELADA"},
                   {"ID_CLASSIFICACAO_FISCAL", 201}, {"SEQUENCIAL_GRUPO_ICMS", 1}}});
  // Reached from the product through group 1, from the outgoing invoice through category 1, and
  // with DESTINO 3, the number São Paulo has as its CODIGO_REGIAO_UF. It gives the two rates of
  // the sale: 12 % between the states and 18 % inside the destination.
  rows.push_back({"KORVA_VEN.ITEM_GRUPO_ICMS",
                  {{"SEQUENCIAL_ITEM_GRUPO_ICMS", 1}, {"SEQUENCIAL_GRUPO_ICMS", 1}, {"SEQUENCIAL_CATEGORIA_PEDIDO", 1},
                   {"DESTINO", 3}, {"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"CODIGO_NATUREZA_OPERACAO", "6101"},
                   {"ALIQUOTA", 12}, {"REDUCAO", 0}, {"ALIQUOTA_INTERNA_DEST_DIFAL", 18},
                   {"FORMA_DIFAL_CONSUMIDOR_FINAL", "U"}}});
  // Belongs to the invoice kNotaDemonstracao. Of the columns PrintDemoDifal reads, just the
  // destination rate is seeded here; the base, the sharing and the amounts are for the demo's
  // DIFAL step to fill in.
  rows.push_back({"KORVA_VEN.ITEM_SAIDA_PRODUTO",
                  {{"ID_ITEM_SAIDA_PRODUTO", kItemDemonstracao}, {"SEQUENCIAL_NOTA_SAIDA", kNotaDemonstracao},
                   {"SEQUENCIAL_PRODUTO", 201}, {"QUANTIDADE", 100.5}, {"PESO", 100.5}, {"VALOR_UNITARIO", 14.93},
                   {"VALOR_UNITARIO_PAUTA", 0}, {"TIPO_UNIDADE_MEDIDA", "P"}, {"CODIGO_NATUREZA_OPERACAO", "6101"},
                   {"CODIGO_NCM", "02023000"}, {"SITUACAO_TRIBUTARIA_ICMS", "000"},
                   {"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"MODALIDADE_ICMS", 3}, {"BASE_CALCULO_ICMS", 1500.5},
                   {"ALIQUOTA_ICMS", 12}, {"ALIQUOTA_ICMS_NFE", 12}, {"VALOR_ICMS_NFE", 180.06}, {"ICMS_DIFERIDO", 0},
                   {"ALIQUOTA_REDUCAO", 0}, {"BASE_CALCULO_ICMS_ST", 0}, {"ALIQUOTA_ICMS_ST", 0},
                   {"VALOR_ICMS_ST", 0}, {"VALOR_ICMS_ST_RETIDO", 0}, {"SITUACAO_TRIBUTARIA_PIS", "01"},
                   {"SITUACAO_TRIBUTARIA_COFINS", "01"}, {"ALIQ_ICMS_INTERNA_UF_DESTINO", 18}}});
  // The second invoice in typing (number 1000, listed last) and its
  // receivable, charged by boleto on the company's default account, which
  // registers its boletos at PlugBoleto (remittance "PM").
  SeedRow nf4 = NotaFiscalDemonstracao(kNotaBoletoDemonstracao, "D");
  // Both rows come from the helpers, which number an invoice 1000 + id, and are then renumbered.
  // The id itself stays, so the links between the two rows hold.
  SeedRow ns4 = NotaSaidaDemonstracao(kNotaBoletoDemonstracao, "G");
  // One loop serves both rows because the column names differ: a name that a row does not have is
  // simply not met.
  for (SeedRow* r : {&nf4, &ns4})
    for (auto& [coluna, valor] : r->values) {
      if (coluna == "NUMERO_NOTA" || coluna == "NUMERO_DOCUMENTO" || coluna == "NOTA_SAIDA") valor = 1000;
      // The key contains the number, so it has to be worked out again; the one from the helper
      // would belong to invoice 1000 + id.
      if (coluna == "CHAVE_ACESSO" || coluna == "CHAVE_ACESSO_NFE") valor = ChaveDemonstracao(1000);
      if (coluna == "SENHA_CHAVE_ACESSO") valor = "00001000";
    }
  // push_back copies the row, so the changes above must come before it; later ones would not reach
  // the stored copy.
  rows.push_back(nf4);
  rows.push_back(ItemDemonstracao(kNotaBoletoDemonstracao));
  rows.push_back(ns4);
  rows.push_back({"KORVA_FIN.BANCO", {{"CODIGO_BANCO", 341}, {"NOME", "Itaú"},
                                      {"LOCAL_PAGAMENTO", "PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO"},
                                      {"OBSERVACAO_BOLETO", "Referente à nota <numero nota>. Cliente <codigo cliente>."}}});
  rows.push_back({"KORVA_FIN.AGENCIA", {{"SEQUENCIAL_AGENCIA", 1}, {"CODIGO_BANCO", 341}, {"CODIGO_AGENCIA", "0123"},
                                        {"DIGITO_AGENCIA", "4"}, {"NOME", "Campo Grande"}}});
  rows.push_back({"KORVA_FIN.CONTA_CORRENTE",
                  {{"SEQUENCIAL_CONTA_CORRENTE", 1}, {"SEQUENCIAL_AGENCIA", 1}, {"NUMERO_CONTA", "45678"},
                   {"DIGITO_CONTA", "9"}, {"NOME", "Cobrança PlugBoleto"}, {"TIPO_REMESSA", "PM"},
                   {"ACEITE_COBRANCA", "N"}, {"TIPO_IMPRESSAO_PLUGBOLETO", 0}}});
  // Closes the chain the boleto follows: company 1 has account 1 by default, the account is at
  // agency 1, and the agency is of bank 341.
  rows.push_back({"KORVA_FIN.PARAMETROS", {{"CODIGO_EMPRESA", 1}, {"SEQ_CONTA_CORRENTE_DEFAULT", 1}}});
  rows.push_back({"KORVA_FIN.ESPECIE_COBRANCA",
                  {{"ID_ESPECIE_COBRANCA", 1}, {"DESCRICAO", "Boleto Bancário"}, {"TIPO", "CO"}, {"CARTEIRA", "109"}}});
  // Tied to the invoice twice, by NOTA_SAIDA here and by the relation row that follows. The value
  // is the invoice's total, and PrintDemoBoletos shows NUMERO_TITULO_BANCO.
  rows.push_back({"KORVA_FIN.TITULO_RECEBER",
                  {{"SEQUENCIAL_TITULO_RECEBER", kTituloBoletoDemonstracao}, {"CODIGO_EMPRESA", 1},
                   {"NOTA_SAIDA", kNotaBoletoDemonstracao}, {"VALOR", 1500.5}, {"DATA_VENCIMENTO", Dia(30)},
                   {"DATA_EMISSAO", Dia(2)}, {"ID_ESPECIE_COBRANCA", 1}, {"CODIGO_CLIENTE", 3001},
                   {"NUMERO_TITULO", "1000-1"}, {"NUMERO_TITULO_BANCO", "10000001"}}});
  rows.push_back({"KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER",
                  {{"SEQUENCIAL_TITULO_RECEBER", kTituloBoletoDemonstracao},
                   {"SEQUENCIAL_NOTA_SAIDA", kNotaBoletoDemonstracao}}});
  // Invoice 997 in typing, listed last: its receivable's slip is generated
  // by the boleto form on the send (rows of host/DemoBoletos.cpp).
  {
    // Same method as for invoice 1000: take the helpers' rows, then replace the number, the key
    // that contains it and the key's password. The three must agree.
    SeedRow nf5 = NotaFiscalDemonstracao(kNotaBoletoGeradoDemonstracao, "D");
    SeedRow ns5 = NotaSaidaDemonstracao(kNotaBoletoGeradoDemonstracao, "G");
    for (SeedRow* r : {&nf5, &ns5})
      for (auto& [coluna, valor] : r->values) {
        if (coluna == "NUMERO_NOTA" || coluna == "NUMERO_DOCUMENTO" || coluna == "NOTA_SAIDA") valor = 997;
        if (coluna == "CHAVE_ACESSO" || coluna == "CHAVE_ACESSO_NFE") valor = ChaveDemonstracao(997);
        if (coluna == "SENHA_CHAVE_ACESSO") valor = "00000997";
      }
    rows.push_back(nf5);
    rows.push_back(ItemDemonstracao(kNotaBoletoGeradoDemonstracao));
    rows.push_back(ns5);
  }
  rows.push_back({"KORVA_MAT.HISTORICO_ALTERACAO_NF_SAIDA",
                  {{"SEQUENCIAL_NOTA_SAIDA", 2}, {"DATA", Dia(2, 0.5)}, {"USUARIO", kDemoUser},
                   {"NOME_TABELA", "NOTA_SAIDA"}, {"NOME_CAMPO", "OBSERVACOES"},
                   {"VALOR_NOVO", "Entregar pela manhã"}}});
  // Letter 1 of invoice 1002, with the text and the protocol that the local manager is given as
  // that invoice's event. Its id 1 is the reason why PreparaNotas moves the letters' sequence
  // forward.
  rows.push_back({"KORVA_NFE.NOTA_FISCAL_CCE",
                  {{"ID_NOTA_FISCAL_CCE", 1}, {"ID_NOTA_FISCAL", 2}, {"SEQUENCIAL_EVENTO", 1},
                   {"TEXTO_CORRECAO", "Placa do veículo: ABC1D23"}, {"NUMERO_PROTOCOLO", "135260000000201"},
                   {"DATA_REGISTRO_EVENTO", Dia(2, 0.43)}}});
  // Correction letters: the invoices' state at the authority (MS, 50), and
  // the customer's billing address that receives the letters' XML.
  for (auto& r : rows)
    if (std::string(r.table) == "KORVA_NFE.NOTA_FISCAL") {
      // Reaches the rows added so far, so an NF-e row pushed after this loop would have no UF. The
      // loop adds to r.values and not to `rows`, which keeps its references valid.
      r.values.push_back({"UF", 50});
    } else if (std::string(r.table) == "KORVA_MAT.ESTADO") {
      // Reads the first pair of the row, so UF has to stay first in the KORVA_MAT.ESTADO rows
      // above; with another column there, both states would get 35 and -03:00.
      const bool ms = r.values[0].second.AsString() == "MS";
      r.values.push_back({"CODIGO_ORGAO_SEFAZ", ms ? 50 : 35});
      r.values.push_back({"FUSO_HORARIO", ms ? "-04:00" : "-03:00"});
    }
  rows.push_back({"KORVA_VEN.ENTIDADE_EMAIL",
                  {{"ID_ENTIDADE_EMAIL", 1}, {"ID_ENTIDADE", 300}, {"TIPO_MAIL", "FA"},
                   {"EMAIL", "compras@bompreco.example"}}});
  // The manual item step (host/DemoItemServico.h): invoice 998, typed by
  // hand and in issue, without an NF-e yet, and its item of the billing
  // item's product, whose ICMS and COFINS situation the save rewrites.
  SeedRow avulsa = NotaSaidaDemonstracao(kNotaAvulsaDemonstracao, "G");
  // The helper describes an invoice born from an NF-e. These changes turn it into one typed by
  // hand, under its own number.
  for (auto& [coluna, valor] : avulsa.values) {
    if (coluna == "NOTA_SAIDA") valor = 998;
    if (coluna == "ORIGEM") valor = "M";
    // Without an NF-e row for this id, the link and the key from the helper would point to
    // nothing.
    if (coluna == "ID_NOTA_FISCAL" || coluna == "CHAVE_ACESSO_NFE") valor = core::Variant::Null();
  }
  // Added here because NotaSaidaDemonstracao sets no UF on the outgoing invoice.
  avulsa.values.push_back({"UF", "SP"});
  rows.push_back(avulsa);
  // Takes quantity, price, base and tax from the billing item of product 201, so the two items can
  // be compared. Its COFINS situation starts as 99, where the billing item has 01.
  rows.push_back({"KORVA_MAT.ITEM_NOTA_SERVICO",
                  {{"ID_ITEM_NOTA_SERVICO", kItemAvulsoDemonstracao},
                   {"SEQUENCIAL_ITEM_NOTA_SERVICO", kItemAvulsoDemonstracao},
                   {"SEQUENCIAL_NOTA_SAIDA", kNotaAvulsaDemonstracao}, {"TIPO", "P"}, {"CODIGO_PRODUTO", 201},
                   {"SEQUENCIAL_PRODUTO", 201}, {"DESCRICAO", "CARNE BOVINA DESOSSADA CONGELADA"},
                   {"CODIGO_UNIDADE_MEDIDA", "KG"}, {"QUANTIDADE", 100.5}, {"PESO", 100.5},
                   {"VALOR_UNITARIO", 14.93}, {"VALOR_TOTAL", 1500.5}, {"CODIGO_NATUREZA_OPERACAO", "6101"},
                   {"CODIGO_NCM", "02023000"}, {"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"MODALIDADE_ICMS", 3},
                   {"BASE_CALCULO_ICMS", 1500.5}, {"ALIQUOTA_ICMS_NFE", 12}, {"VALOR_ICMS_NFE", 180.06},
                   {"REDUCAO_BASE_ICMS", 0}, {"ICMS_DIFERIDO", 0}, {"BASE_CALCULO_ICMS_ST", 0},
                   {"ALIQUOTA_ICMS_ST", 0}, {"REDUCAO_BASE_ICMS_ST", 0}, {"VALOR_ICMS_ST", 0},
                   {"SITUACAO_TRIBUTARIA_PIS", "01"}, {"SITUACAO_TRIBUTARIA_COFINS", "99"}}});
  return rows;
}

void Seed(db::Connection& session, const std::vector<TableDef>& tables, std::vector<std::string>& notes) {
  // Inserts the rows of SeedRows in their order, in one transaction. A table or column that the
  // schema files do not create becomes a note and is left out, so a partial schema can still be
  // seeded; a failed INSERT undoes everything and is thrown on.
  session.StartTransaction();
  // Rolls back when the function is left before dismiss, whether by an exception from an INSERT or
  // from the Commit itself.
  core::ScopeGuard desfaz([&session] { session.Rollback(); });
  for (const SeedRow& row : SeedRows()) {
    const TableDef* def = nullptr;
    for (const auto& t : tables)
      if (t.name == row.table) def = &t;
    if (!def) {
      notes.push_back(std::string(row.table) + ": not seeded (no schema file creates it yet)");
      continue;
    }
    std::string cols, vals;
    std::vector<db::Bind> binds;
    for (const auto& [name, value] : row.values) {
      if (std::find(def->columns.begin(), def->columns.end(), name) == def->columns.end()) {
        notes.push_back(std::string(row.table) + "." + name + ": not seeded (no such column)");
        // Leaves out just this column; the row is still inserted with the others.
        continue;
      }
      // Numbered by the binds made so far and not by the position in the row, so skipped columns
      // leave no gap: the second column kept is P2 even when it was the fourth listed.
      std::string p = "P" + std::to_string(binds.size() + 1);
      cols += (cols.empty() ? "" : ", ") + name;
      // Grows in step with `cols`: after NAME and C_VALUE the lists are "NAME, C_VALUE" and ":P1,
      // :P2".
      vals += (vals.empty() ? ":" : ", :") + p;
      db::Bind b;
      b.name = p;
      b.value = value;
      binds.push_back(std::move(b));
    }
    // With no known column left, the INSERT would have empty lists and would not be valid SQL.
    if (binds.empty()) continue;
    try {
      session.Execute("INSERT INTO " + std::string(row.table) + " (" + cols + ") VALUES (" + vals + ")", binds);
    } catch (const core::Exception& e) {
      // The engine's message may not name the table; the new exception puts it in front.
      throw core::Exception("Seeding " + std::string(row.table) + " failed: " + e.Message());
    }
  }
  session.Commit();
  // After the Commit and not before, so that a Commit that throws is still followed by the
  // rollback.
  desfaz.dismiss();
}

// Opens a connection of its own at each call, as the demo's user. The caller holds it through the
// shared pointer, and OpenDemoDatabase relies on letting it go before it renames the file.
std::shared_ptr<db::Connection> OpenFile(const fs::path& path) {
  db::sqlite::EmbeddedOptions o;
  o.path = path.string();
  o.userName = kDemoUser;
  return db::sqlite::OpenEmbedded(o);
}

}  // namespace

std::string ErroDeArquivo(const std::filesystem::filesystem_error& e) {
  std::string arquivo = e.path1().string();
  // The second path is filled for operations on two files, such as a rename, where either side may
  // be the cause.
  if (!e.path2().empty()) arquivo += " e " + e.path2().string();
  return "Não foi possível usar " + arquivo + " (" + e.code().message() +
         "): verifique se a pasta existe, se é uma pasta e se você pode gravar nela, ou indique outra com --data PASTA.";
}

std::string DefaultDataDirectory() {
  // XDG_DATA_HOME comes first, then HOME. A variable that is set but empty counts as not set;
  // otherwise the folder would become a path relative to the current directory.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return (fs::path(xdg) / "notasfiscais").string();
  const char* home = std::getenv("HOME");
  if (home && *home) return (fs::path(home) / ".local" / "share" / "notasfiscais").string();
  throw core::Exception("Nem XDG_DATA_HOME nem HOME estão definidos: indique a pasta de dados com --data PASTA.");
}

namespace {

std::string LeArquivo(const fs::path& arquivo) {
  // Reads the bytes as they are. A file that cannot be opened gives an empty string, which for the
  // schema marker means that it does not match the signature.
  std::ifstream in(arquivo, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The first of NAME, NAME.1, NAME.2... that names nothing in `dir`.
fs::path FreeName(const fs::path& dir, const std::string& name) {
  fs::path p = dir / name;
  // is_symlink is asked too because exists follows links and answers no for one whose target is
  // gone. With host.db.old and host.db.old.1 taken, the result is host.db.old.2.
  for (int i = 1; fs::exists(p) || fs::is_symlink(p); ++i) p = dir / (name + "." + std::to_string(i));
  return p;
}

// Why the database file cannot serve ("" when it can): empty, or not a
// database SQLite can read through.
std::string DatabaseDamage(const fs::path& path) {
  // Goes from the cheapest test to the dearest: size, header, then a real query. The text returned
  // is put as it is into the note that OpenDemoDatabase writes.
  std::error_code ec;
  // On failure file_size returns a huge value and sets `ec`, so an unreadable size is not taken
  // for an empty file; the later tests decide.
  if (fs::file_size(path, ec) == 0 && !ec) return "o arquivo está vazio";
  // SQLite's own header first: a file that is no database is told without
  // opening it.
  char cabecalho[16] = {};
  // A file shorter than 16 bytes fills part of the buffer, the rest stays zero, and the comparison
  // below fails as it should.
  std::ifstream(path, std::ios::binary).read(cabecalho, sizeof cabecalho);
  // The length 16 is given because the header ends in a zero byte, at which a plain string literal
  // would be cut to 15 characters.
  if (std::string(cabecalho, sizeof cabecalho) != std::string("SQLite format 3\0", 16))
    return "não é um banco de dados SQLite";
  try {
    auto session = OpenFile(path);
    // The header can be right in a file that is cut short. Reading a table that the seed fills
    // makes the engine go beyond it, and any exception becomes the reason.
    session->Execute("SELECT COUNT(*) FROM KORVA.CONFIG_KORVA");
    return "";
  } catch (const std::exception& e) {
    return std::string("não pode ser lida (") + e.what() + ")";
  }
}

// OpenDemoDatabase stores this value in the marker beside the database and compares it at the next
// run. Names and raw contents both count, so renaming a schema file, or changing just a comment in
// it, makes the old database be set aside.
std::string SchemaSignature() {
  // FNV-1a over the schema files' names and contents, in name order.
  std::vector<fs::path> files;
  fs::path dir = SchemaDirectory();
  if (fs::is_directory(dir))
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".sql") files.push_back(e.path());
  // The value depends on the order in which the files are mixed, so they are sorted; the
  // directory's own order could change it with no file changed.
  std::sort(files.begin(), files.end());
  // The start value and the multiplier below are part of what the markers on disk hold. Changing
  // either would make each existing marker differ and its database be built anew.
  uint64_t h = 1469598103934665603ULL;
  auto mistura = [&h](const std::string& texto) {
    // Unsigned, so that a byte of 0x80 or more is not extended with ones into the upper bits of
    // `h` on platforms where char is signed.
    for (unsigned char c : texto) {
      h ^= c;
      h *= 1099511628211ULL;
    }
  };
  for (const auto& f : files) {
    mistura(f.filename().string());
    mistura(LeArquivo(f));
  }
  // Sixteen hexadecimal digits, padded with zeros, and the terminating null.
  char texto[17];
  std::snprintf(texto, sizeof texto, "%016llx", static_cast<unsigned long long>(h));
  return texto;
}

}  // namespace

// Reads the schema files again at each call and keeps the names, in the order of creation: files
// by name, then statements as they stand in them.
std::vector<std::string> SchemaTables() {
  std::vector<std::string> out;
  for (const auto& t : ReadSchemaTables()) out.push_back(t.name);
  return out;
}

// Leaves a usable host.db in `dataDir`: the one found if its marker matches and it can be read,
// otherwise a new one built under another name and moved into place. What was set aside or not
// seeded is told in the report's notes. Without `countRows` the tables stay uncounted and the
// final connection is not opened.
DemoReport OpenDemoDatabase(const std::string& dataDir, bool countRows) {
  DemoReport report;
  fs::path dir(dataDir);
  std::error_code ec;
  if (fs::exists(dir, ec) && !fs::is_directory(dir, ec))
    throw core::Exception("A pasta de dados " + dir.string() +
                          " é um arquivo, não uma pasta: indique outra com --data PASTA ou remova o arquivo.");
  // Restricting the folder to its owner is done just when it is created here; a folder that was
  // already there keeps its permissions.
  if (!fs::exists(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec)
      throw core::Exception("Não foi possível criar a pasta de dados " + dir.string() + " (" + ec.message() +
                            "): indique outra com --data PASTA.");
    // A failure here stays in `ec` and does not stop the demo.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
  }
  fs::path path = dir / "host.db";
  fs::path marca = dir / "host.db.schema";
  report.path = path.string();
  report.sessionUser = kDemoUser;
  std::vector<TableDef> tables = ReadSchemaTables();
  RegisterHostObjects();
  const std::string assinatura = SchemaSignature();
  if (fs::exists(path)) {
    // Never deleted nor overwritten: a database that cannot serve is moved to
    // a name of its own and a new one is built.
    std::string motivo;
    // The checks go in order and stop at the first reason, so the database is opened by
    // DatabaseDamage just when the marker exists and matches.
    if (!fs::exists(marca))
      motivo = "falta o seu marcador de esquema " + marca.string() + " (não se sabe de que esquema foi criada)";
    else if (LeArquivo(marca) != assinatura)
      motivo = "os arquivos de esquema mudaram desde que foi criada";
    else
      motivo = DatabaseDamage(path);
    if (!motivo.empty()) {
      // A free name each time, so that an older database set aside by an earlier run is not
      // replaced by the rename.
      fs::path guardado = FreeName(dir, "host.db.old");
      fs::rename(path, guardado);
      report.notes.push_back(path.string() + ": " + motivo + "; guardada como " + guardado.string() +
                             " e criada de novo");
    }
  }
  // Asked again because the block above may just have moved the file away; a first run and a
  // rejected database both arrive here.
  if (!fs::exists(path)) {
    fs::path building = dir / "host.db.new";
    // Clears what an interrupted build may have left. When there is no such file, remove simply
    // returns false.
    fs::remove(building);
    {
      // Declared before `session`, so it is destroyed after it: on a failure the connection is
      // closed first and the half-built file is removed next. The error code keeps remove from
      // throwing while another exception is on its way.
      core::ScopeGuard removeOnFailure([&building] {
        std::error_code ec;
        fs::remove(building, ec);
      });
      auto session = OpenFile(building);
      LoadSchemas(*session, {});
      Seed(*session, tables, report.notes);
      // The block ends right after this, which closes the connection before the file is renamed
      // below.
      removeOnFailure.dismiss();
    }
    // The marker first, through a file of its own: a kill at any point leaves
    // either no host.db (built again) or a host.db with its marker.
    fs::path marcaNova = dir / "host.db.schema.new";
    {
      // The inner block closes the stream before the rename. The flush is checked because a full
      // disk may show just there, once the buffered text is really written.
      std::ofstream m(marcaNova, std::ios::trunc);
      m << assinatura;
      if (!m.flush())
        throw core::Exception("Não foi possível gravar " + marcaNova.string() +
                              ": verifique o espaço livre e as permissões da pasta " + dir.string() + ".");
    }
    fs::rename(marcaNova, marca);
    // The last step of the build: until this rename there is no host.db, so an unfinished one is
    // not mistaken for a usable database.
    fs::rename(building, path);
    report.created = true;
  }
  if (!countRows) return report;
  // A new connection to the finished file, whether it was built or reused, so the counts are those
  // of what is on disk.
  auto session = OpenFile(path);
  for (const auto& t : tables) {
    db::StatementResult r = session->Execute("SELECT COUNT(*) N FROM " + t.name);
    int64_t n = r.rows.empty() || r.rows[0].empty() ? 0 : r.rows[0][0].AsInt64();
    report.tables.emplace_back(t.name, n);
  }
  return report;
}

// Counts the tables that the schema files name, in the host's database, and sends it nothing but
// SELECT statements.
DemoReport ReadHostDatabase(db::Connection& session, const HostDatabase& database) {
  DemoReport report;
  report.path = database.Description();
  report.hostDatabase = true;
  report.sessionUser = session.UserName();
  for (const auto& t : ReadSchemaTables()) {
    // Tried one by one, since the host's database may lack a table or refuse this user: the
    // failure becomes a note and the count goes on. OpenDemoDatabase has no such step, because
    // there the tables come from the same schema files.
    try {
      db::StatementResult r = session.Execute("SELECT COUNT(*) N FROM " + t.name);
      int64_t n = r.rows.empty() || r.rows[0].empty() ? 0 : r.rows[0][0].AsInt64();
      report.tables.emplace_back(t.name, n);
    } catch (const core::Exception& e) {
      report.notes.push_back(t.name + ": not read (" + e.Message() + ")");
    }
  }
  return report;
}

void PrintDemoReport(const DemoReport& report, std::ostream& out) { PrintDemoReport(report, out, true); }

void PrintDemoReport(const DemoReport& report, std::ostream& out, bool verbose) {
  // The host's database is tested first, so for it neither "created" nor "reused" is printed.
  out << "Database: " << report.path
      << (report.hostDatabase ? " (the host's database: nothing created)"
          : report.created    ? " (created and seeded)"
                              : " (reused)")
      << "\n";
  out << "Session user: " << report.sessionUser << "\n";
  if (verbose) {
    // 5 is the length of the heading "Table", the least the column needs; longer table names widen
    // it.
    size_t width = 5;
    for (const auto& [name, rows] : report.tables) width = std::max(width, name.size());
    out << std::left << std::setw(static_cast<int>(width)) << "Table" << "  Rows\n";
    for (const auto& [name, rows] : report.tables)
      out << std::left << std::setw(static_cast<int>(width)) << name << "  " << rows << "\n";
  } else if (!report.tables.empty()) {
    // The short form adds up the counts. With no table counted, neither the total nor this line is
    // printed.
    int64_t linhas = 0;
    for (const auto& [name, rows] : report.tables) linhas += rows;
    out << "Tables: " << report.tables.size() << ", rows: " << linhas << " (--verbose lists them)\n";
  }
  for (const auto& n : report.notes) out << "Note: " << n << "\n";
}

namespace {

// Stands for the machine's printer and viewer during the demo: it says what
// would have been run and runs nothing.
class DemoCommandRunner : public office::ICommandRunner {
public:
  // Keeps a reference to the stream, so the runner must not be used after it is gone; DemoCommand
  // takes the runner out again when its block ends.
  explicit DemoCommandRunner(std::ostream& out) : out_(out) {}
  bool Start(const std::vector<std::string>& argv) override {
    // Answers as a launch that worked, here true and in Run exit code 0, so the code that asked
    // goes on as it would after a real print.
    Mostra(argv);
    return true;
  }
  int Run(const std::vector<std::string>& argv) override {
    Mostra(argv);
    return 0;
  }

private:
  // Joins the arguments with spaces and adds no quotes: the line is meant to be read, not to be
  // pasted into a shell.
  void Mostra(const std::vector<std::string>& argv) {
    out_ << "  (demonstração, não executado):";
    for (const auto& a : argv) out_ << ' ' << a;
    out_ << "\n";
  }
  std::ostream& out_;
};

}  // namespace

// Reads the options, picks the database, then stages the road. Returns 0 on success, 2 for an
// option it cannot read and 1 for a failure while running. On ODBC the database is counted and the
// module driven with no local service; on the embedded one the stages below are prepared first and
// reported after.
int DemoCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                const std::string& modulePath) {
  std::string dataDir, database;
  bool verbose = false;
  OutsideManager fora;
  // The settings are read before the arguments, so an option on the command line replaces the
  // value from the settings.
  fora.url = core::Setting("NF_EDOC_URL", "edoc_url");
  fora.grupo = core::Setting("NF_EDOC_GRUPO", "edoc_grupo");
  fora.usuario = core::Setting("NF_EDOC_USUARIO", "edoc_usuario");
  fora.senha = core::Setting("NF_EDOC_SENHA", "edoc_senha");
  const char* uso =
      "usage: nfhost demo [--data DIR] [--database embedded|odbc:CONNECTION] [--manager URL [--manager-group G]\n"
      "                   [--manager-user U] [--manager-password P]] [--verbose]\n";
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Accepts "--data DIR" and "--data=DIR". It captures `i` by reference because the first form
    // also uses up the next argument. Returning false means that this option is not the one named,
    // and the caller tries the next name.
    auto valor = [&](const char* nome, std::string& destino) {
      const std::string prefixo = std::string(nome) + "=";
      if (a == nome && i + 1 < args.size()) {
        destino = args[++i];
        return true;
      }
      // The prefix includes the equals sign, so "--manager-group=G" is not taken for --manager.
      // "--data=" is accepted and gives an empty value, which later means the default folder.
      if (a.rfind(prefixo, 0) == 0) {
        destino = a.substr(prefixo.size());
        return true;
      }
      return false;
    };
    if (a == "--verbose") {
      verbose = true;
    } else if (!valor("--data", dataDir) && !valor("--database", database) && !valor("--manager", fora.url) &&
               !valor("--manager-group", fora.grupo) && !valor("--manager-user", fora.usuario) &&
               !valor("--manager-password", fora.senha)) {
      // A known option standing last without its value ends here too, since no call of `valor`
      // accepts it.
      err << "nfhost demo: opção desconhecida ou sem valor: \"" << a << "\".\n" << uso;
      return 2;
    }
  }
  try {
    HostDatabase chosen = ChosenHostDatabase(database);
    if (chosen.backend == Backend::Odbc) {
      auto session = OpenHostOdbc(chosen);
      PrintDemoReport(ReadHostDatabase(*session, chosen), out, verbose);
      if (!modulePath.empty()) {
        out << "\n";
        ModuleRoadOptions road{"", modulePath};
        // Handing over the session makes the road use this connection and not open a file; the
        // path in the options stays empty.
        road.session = session;
        road.backend = Backend::Odbc;
        road.serverName = chosen.ServerName();
        road.afterBrowser = ImprimeDemonstracao;
        RunModuleRoad(road, out);
      }
      return 0;
    }
    if (dataDir.empty()) dataDir = DefaultDataDirectory();
    DemoReport report = OpenDemoDatabase(dataDir);
    PrintDemoReport(report, out, verbose);
    if (!modulePath.empty()) {
      // An empty address means the demo's own manager. The same test decides below which stages
      // run, since several of them need the local one.
      std::unique_ptr<DemoDocumentManager> manager =
          fora.url.empty() ? std::make_unique<DemoDocumentManager>(report.path)
                           : std::make_unique<DemoDocumentManager>(report.path, fora);
      out << "Document manager: " << manager->BaseUrl()
          << (fora.url.empty() ? " (local, for the demo's road)" : " (outside)") << "\n";
      // The demo's print and open requests reach no printer or viewer of this
      // machine: the command is shown instead.
      office::SetCommandRunner(std::make_shared<DemoCommandRunner>(out));
      // Declared after `manager`, so it runs before the manager is destroyed; the guard puts the
      // runner back even when the road throws.
      core::ScopeGuard restaura([] { office::SetCommandRunner(nullptr); });
      // On the local manager the road also resolves the invoice, and its
      // card sale is captured at a local checkout service.
      std::unique_ptr<DemoCheckout> checkout;
      if (fora.url.empty()) {
        // Has to come before the road's send, which is when the outcome is used.
        manager->SendLeavesInProcessing();
        // Declared outside the if so that the service lives until the road is over; the null
        // pointer doubles as the sign that there is no card sale.
        checkout = std::make_unique<DemoCheckout>(report.path);
        out << "Checkout service: " << checkout->BaseUrl() << " (local, for the invoice's card sale)\n";
      }
      DemoSafeTrace rastreabilidade(report.path, out, checkout != nullptr);  // the traceability send's stage
      DemoBoletos boletos(report.path);  // the slip the boleto form generates for invoice 997
      // Invoice 1002's certificate from its manager's "Certificados"; its
      // pages are written here, not to a printer.
      PreparaCertificadoDemonstracao(report.path);
      print::SetPrinterSink(std::make_shared<ImpressoraDemonstracao>(out));
      // The sink writes to `out`, so it is taken away when the block ends and cannot be used after
      // the command returns.
      core::ScopeGuard impressora([] { print::SetPrinterSink(nullptr); });
      DemoItemDevolucao devolucao(report.path);  // the return item's stage
      out << "\n";
      // The stages above and below prepare the database on construction and have to exist before
      // RunModuleRoad starts; as locals of this block they also last until it returns.
      ModuleRoadOptions road{report.path, modulePath};
      // The send's trip-monitoring stage, at a local Trafegus service.
      auto monitoramento = fora.url.empty() ? std::make_unique<DemoMonitoramento>(report.path, road) : nullptr;
      // The SOAP trip send's stage: company 4's invoice 996, at a local SOAP service.
      auto viagemSoap = fora.url.empty() ? std::make_unique<DemoMonitoramentoSoap>(report.path) : nullptr;
      // The documents button's stage: company 5's invoice 995, its duplicata and voucher.
      auto documentos = fora.url.empty() ? std::make_unique<DemoDocumentos>(report.path) : nullptr;
      const bool cartao = checkout != nullptr;
      const std::string formulario = (fs::path(dataDir) / "nota-formulario.pdf").string();
      // Runs inside the road, after the browser was closed and while the module is still loaded,
      // which is why the prints can use its session. The values are captured by copy, so the
      // function stored in `road` does not depend on these locals.
      road.afterBrowser = [cartao, formulario, verbose](ModuleSession& module, std::ostream& o) {
        PrintDemoDifal(module.Session(), o);
        PrintDemoItemDevolucao(module.Session(), o);
        PrintDemoInvoice(module.Session(), o);
        PrintDemoBoletos(module.Session(), o);
        PrintDemoBoletoGerado(module.Session(), o);
        // Without the local checkout service there is no card sale to report.
        if (cartao) PrintDemoCardSale(module.Session(), o);
        // A second company, which prints its invoices on a paper form.
        ImprimeFormularioDemonstracao(module, formulario, o, verbose);
        ImprimeDemonstracao(module, o);
      };
      RunModuleRoad(road, out);
      // The trip-monitoring stage's outcome: the load list's status and trip.
      if (monitoramento) monitoramento->Relata(out);
      if (viagemSoap) viagemSoap->Relata(out);
      if (documentos) documentos->Relata(out);
    }
    return 0;
  } catch (const std::filesystem::filesystem_error& e) {
    // filesystem_error derives from std::exception, so its handler has to come first; in the other
    // order the message naming the paths would not be used.
    err << "nfhost demo: " << ErroDeArquivo(e) << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << "nfhost demo: " << e.what() << "\n";
    return 1;
  }
}

// --- the module's road -------------------------------------------------------


namespace {

// Takes the binds by value so that callers can pass a braced list; Execute then gets a named
// vector.
void ExecRoad(db::Connection& s, const std::string& sql, std::vector<db::Bind> binds) { s.Execute(sql, binds); }

}  // namespace

// Plays the host around the module: opens or borrows a session, leaves the parameter rows, loads
// the module, opens its invoice browser and calls `afterBrowser`. The order matters, since the
// rows must be there when the module starts and reads them.
void RunModuleRoad(const ModuleRoadOptions& options, std::ostream& out) {
  RegisterHostObjects();
  emulation::RegisterRuntimeObjects();
  std::shared_ptr<db::Connection> session = options.session;
  if (!session) {
    db::sqlite::EmbeddedOptions eo;
    eo.path = options.databasePath;
    eo.userName = kDemoUser;
    session = db::sqlite::OpenEmbedded(eo);
  }

  // The host's own session: its company, and the parameter lines it leaves
  // for the module (read and deleted by DBSync).
  ExecRoad(*session, "BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:E); END;", {db::Bind{"E", options.company}});
  const std::pair<const char*, std::string> rows[] = {
      {"*BDE*SERVER NAME", options.serverName.empty() ? options.databasePath : options.serverName},
      {"*BDE*USER NAME", session->UserName()},
      {"*BDE*DEFAULT COMPANY", std::to_string(options.company)},
      {"*BDE*LANGUAGE", std::to_string(options.language)},
  };
  // N_VALUE numbers the rows from 1 to 4 in the order of the list, and the final value is also the
  // count printed.
  int order = 0;
  for (const auto& [name, value] : rows)
    ExecRoad(*session, "INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES (:N, :V, :O)",
         {db::Bind{"N", name}, db::Bind{"V", value}, db::Bind{"O", ++order}});
  out << "Session rows written: " << order << "\n";

  // The host's point-of-sale connection (Global_Library's DBXConnection): a
  // second connection on the same database, kept while the module runs.
  TGlobal_Library biblioteca;
  if (!options.session) {
    db::sqlite::EmbeddedOptions eo;
    eo.path = options.databasePath;
    eo.userName = kDemoUser;
    auto segunda = db::sqlite::OpenEmbedded(eo);
    // The hook holds the shared pointer by copy, so the connection stays open as long as the hook
    // exists, and each request gets that same one.
    biblioteca.DBXConnection.ConnectionFactoryHook = [segunda](db::TDatabase&) { return segunda; };
  }
  // On the host's ODBC database the process's own connections serve it; a
  // caller's embedded session (tests) has no file for a second one.
  if (!options.session || options.backend == Backend::Odbc) biblioteca.DBXConnection.Open();
  ModuleSession module(options.modulePath, session, &out, options.backend);
  // The module should have read and deleted the rows by now, so the number printed tells whether
  // it did; the seeded *BDE* rows count as well. In LIKE the asterisks are plain characters and
  // just the percent sign is a wildcard.
  db::StatementResult left = session->Execute("SELECT COUNT(*) FROM KORVA.KORVA_SESSION WHERE NAME LIKE '*BDE*%'");
  out << "   session rows left: " << left.rows[0][0].AsString() << "\n";
  // The function type is stated by hand and is not checked against the module, so it must match
  // what the module exports: a pointer and a flag, here null and true for modal.
  auto exNotas = module.Export<void (*)(void*, bool)>("Ex_F_NotasFiscais");
  module.Step("Ex_F_NotasFiscais (modal)", [&] { exNotas(nullptr, true); });
  if (options.afterBrowser) options.afterBrowser(module, out);
}

// --- the demo's document manager and answers -------------------------------------

struct DemoDocumentManager::Server {
  // Null when the manager is an outside one; BaseUrl, SendLeavesInProcessing and the destructor
  // tell the two modes apart by it.
  std::unique_ptr<peers::DocumentManagerServer> manager;
  std::unique_ptr<peers::PlugBoletoServer> plugBoleto;
  // Kept so that the destructor can open the database once more and clear the password.
  std::string databasePath;
  std::string baseUrl;  // the outside manager's
};

// Makes a password for one run: four random numbers of eight hexadecimal digits, 32 characters in
// all. The padding with zeros keeps that length when a number is small.
std::string SenhaDaExecucao() {
  std::random_device fonte;
  std::string senha;
  for (int i = 0; i < 4; ++i) {
    char parte[9];
    std::snprintf(parte, sizeof parte, "%08x", static_cast<unsigned>(fonte()));
    senha += parte;
  }
  return senha;
}

namespace {

// The demo's invoices dated today, the first one back in typing with its
// first key, and the company's manager settings pointed at host:porta with
// these credentials (the events query's too).
void PreparaNotas(const std::string& databasePath, const std::string& host, const std::string& porta,
                  const std::string& grupo, const std::string& usuario, const std::string& senha) {
  // Brings a database that an earlier run may have used back to the start of the road, so a second
  // run finds invoices to send and not ones already authorised. Both constructors call it, with
  // the credentials of their manager.
  RegisterHostObjects();
  db::sqlite::EmbeddedOptions eo;
  eo.path = databasePath;
  eo.userName = kDemoUser;
  auto session = db::sqlite::OpenEmbedded(eo);
  ExecRoad(*session,
           "UPDATE KORVA_NFE.PARAMETROS SET EDOC_HOST = :H, EDOC_PORTA = :P, EDOC_SENHA = :S, EDOC_GRUPO = :G, "
           "EDOC_USUARIO = :U, XML_HOST = :H, XML_PORTA = :P, XML_SENHA = :S, XML_GRUPO = :G, XML_USUARIO = :U "
           "WHERE CODIGO_EMPRESA = 1",
           {db::Bind{"H", host}, db::Bind{"P", porta}, db::Bind{"S", senha}, db::Bind{"G", grupo},
            db::Bind{"U", usuario}});
  // The row may be missing, and an UPDATE that touches nothing is no error; the count of rows
  // tells whether it has to be inserted.
  if (session->Execute("UPDATE KORVA_VEN.PARAMETROS SET UTILIZA_NFE = 1 WHERE CODIGO_EMPRESA = 1").rowsAffected == 0)
    session->Execute("INSERT INTO KORVA_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE) VALUES (1, 1)");
  // Today's invoices (made an hour ago), the first one back in typing with
  // its first key.
  session->Execute(
      "UPDATE KORVA_MAT.NOTA_SAIDA SET DATA_EMISSAO = TRUNC(SYSDATE), DATA_SAIDA = TRUNC(SYSDATE) "
      "WHERE SEQUENCIAL_NOTA_SAIDA IN (1, 2, 3, 4)");
  PreparaItemServico(*session);
  session->Execute(
      "UPDATE KORVA_NFE.NOTA_FISCAL SET DATA_CRIACAO = SYSDATE - 1 / 24, DATA_EMISSAO = SYSDATE, "
      "DATA_SAIDA_ENTRADA = SYSDATE "
      "WHERE ID_NOTA_FISCAL IN (1, 2, 3, 4)");
  // Clears what a send leaves behind (protocol, date, user and file) along with the state. The
  // outgoing invoice gets its G in a statement of its own, because the state is kept in both
  // tables and they must agree.
  ExecRoad(*session,
           "UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'D', FORMA_EMISSAO = 1, CHAVE_ACESSO = :C, "
           "NUMERO_PROTOCOLO = NULL, DATA_AUTORIZACAO = NULL, USUARIO_TRANSMISSAO = NULL, ARQUIVO_NFE = NULL "
           "WHERE ID_NOTA_FISCAL = :I",
           {db::Bind{"C", ChaveDemonstracao(1000 + kNotaDemonstracao)}, db::Bind{"I", kNotaDemonstracao}});
  ExecRoad(*session, "UPDATE KORVA_MAT.NOTA_SAIDA SET SITUACAO = 'G' WHERE SEQUENCIAL_NOTA_SAIDA = :I",
           {db::Bind{"I", kNotaDemonstracao}});
  // Invoices back in typing have no correction letters nor events.
  ExecRoad(*session, "DELETE FROM KORVA_NFE.NOTA_FISCAL_CCE WHERE ID_NOTA_FISCAL IN (:I, :B)",
           {db::Bind{"I", kNotaDemonstracao}, db::Bind{"B", kNotaBoletoDemonstracao}});
  ExecRoad(*session, "DELETE FROM KORVA_NFE.NOTA_FISCAL_EVENTOS WHERE ID_NOTA_FISCAL IN (:I, :B)",
           {db::Bind{"I", kNotaDemonstracao}, db::Bind{"B", kNotaBoletoDemonstracao}});
  // The letters' sequence past the seeded letter's id, as the host's would be.
  for (int i = 0; i < 1000; ++i) {
    db::StatementResult r = session->Execute(
        "SELECT KORVA_NFE.SQ_NOTA_FISCAL_CCE.NEXTVAL, (SELECT NVL(MAX(ID_NOTA_FISCAL_CCE), 0) "
        "FROM KORVA_NFE.NOTA_FISCAL_CCE) FROM DUAL");
    if (r.rows.empty() || r.rows[0][0].AsFloat() > r.rows[0][1].AsFloat()) break;
  }
  // The boleto invoice too, and its receivable not yet registered.
  ExecRoad(*session,
           "UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'D', FORMA_EMISSAO = 1, CHAVE_ACESSO = :C, "
           "NUMERO_PROTOCOLO = NULL, DATA_AUTORIZACAO = NULL, USUARIO_TRANSMISSAO = NULL, ARQUIVO_NFE = NULL "
           "WHERE ID_NOTA_FISCAL = :I",
           {db::Bind{"C", ChaveDemonstracao(1000)}, db::Bind{"I", kNotaBoletoDemonstracao}});
  ExecRoad(*session, "UPDATE KORVA_MAT.NOTA_SAIDA SET SITUACAO = 'G' WHERE SEQUENCIAL_NOTA_SAIDA = :I",
           {db::Bind{"I", kNotaBoletoDemonstracao}});
  // Without this the receivable would still carry the registration of the last run, whose service
  // is gone; its slip row goes in the next statement for the same reason.
  ExecRoad(*session,
           "UPDATE KORVA_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = NULL, TIPO_REMESSA = NULL "
           "WHERE SEQUENCIAL_TITULO_RECEBER = :T",
           {db::Bind{"T", kTituloBoletoDemonstracao}});
  ExecRoad(*session, "DELETE FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = :T",
           {db::Bind{"T", kTituloBoletoDemonstracao}});
  // Invoice 997, whose slip the boleto form generates, of today and back in
  // typing too.
  ExecRoad(*session,
           "UPDATE KORVA_MAT.NOTA_SAIDA SET DATA_EMISSAO = TRUNC(SYSDATE), DATA_SAIDA = TRUNC(SYSDATE) "
           "WHERE SEQUENCIAL_NOTA_SAIDA = :I",
           {db::Bind{"I", kNotaBoletoGeradoDemonstracao}});
  ExecRoad(*session,
           "UPDATE KORVA_NFE.NOTA_FISCAL SET DATA_CRIACAO = SYSDATE - 1 / 24, DATA_EMISSAO = SYSDATE, "
           "DATA_SAIDA_ENTRADA = SYSDATE WHERE ID_NOTA_FISCAL = :I",
           {db::Bind{"I", kNotaBoletoGeradoDemonstracao}});
  ExecRoad(*session,
           "UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'D', FORMA_EMISSAO = 1, CHAVE_ACESSO = :C, "
           "NUMERO_PROTOCOLO = NULL, DATA_AUTORIZACAO = NULL, USUARIO_TRANSMISSAO = NULL, ARQUIVO_NFE = NULL "
           "WHERE ID_NOTA_FISCAL = :I",
           {db::Bind{"C", ChaveDemonstracao(997)}, db::Bind{"I", kNotaBoletoGeradoDemonstracao}});
  ExecRoad(*session, "UPDATE KORVA_MAT.NOTA_SAIDA SET SITUACAO = 'G' WHERE SEQUENCIAL_NOTA_SAIDA = :I",
           {db::Bind{"I", kNotaBoletoGeradoDemonstracao}});
}

// The demo's registration service: a local PlugBoleto on 127.0.0.1 with a
// token made for the run, and the module's PlugBoleto settings pointed at it
// for this process (the service renders at once: no wait).
std::unique_ptr<peers::PlugBoletoServer> IniciaPlugBoleto() {
  // The token goes to the service and to the module's settings alike; both sides need the same
  // one.
  const std::string token = SenhaDaExecucao();
  auto servico = std::make_unique<peers::PlugBoletoServer>(
      peers::PlugBoletoCredentials{"12345678000199", token, "12345678000199"});
  // Started before BaseUrl is read, so that the settings name an address where the service is
  // already listening.
  servico->Start();
  const std::pair<const char*, std::string> valores[] = {
      {"NF_PLUGBOLETO_URL", servico->BaseUrl()},
      {"NF_PLUGBOLETO_URL_IMPRESSAO", servico->BaseUrl()},
      {"NF_PLUGBOLETO_CNPJ_SH", "12345678000199"},
      {"NF_PLUGBOLETO_TOKEN_SH", token},
      {"NF_PLUGBOLETO_CNPJ_CEDENTE", "12345678000199"},
      {"NF_PLUGBOLETO_ESPERA_BOLETO_MS", "0"},
      {"NF_PLUGBOLETO_ESPERA_LOTE_MS", "0"},
  };
  // The last argument replaces a value already in the environment. The module runs in this process
  // and so sees it. A name added here has to be added to ParaPlugBoleto too, or it would outlive
  // the service.
  for (const auto& [nome, valor] : valores) setenv(nome, valor.c_str(), 1);
  return servico;
}

void ParaPlugBoleto(std::unique_ptr<peers::PlugBoletoServer>& servico) {
  // Does nothing without a service, and the reset at the end makes a second call harmless. The
  // names are removed, not put back to earlier values.
  if (!servico) return;
  servico->Stop();
  for (const char* nome : {"NF_PLUGBOLETO_URL", "NF_PLUGBOLETO_URL_IMPRESSAO", "NF_PLUGBOLETO_CNPJ_SH",
                           "NF_PLUGBOLETO_TOKEN_SH", "NF_PLUGBOLETO_CNPJ_CEDENTE", "NF_PLUGBOLETO_ESPERA_BOLETO_MS",
                           "NF_PLUGBOLETO_ESPERA_LOTE_MS"})
    unsetenv(nome);
  servico.reset();
}

// "http://host:port[/...]": the host and the port (80 when none). The module
// speaks plain HTTP to its manager.
void PartesDaUrl(const std::string& url, std::string& host, std::string& porta) {
  std::string resto = url;
  const std::string minusculo = core::LowerCase(url);
  if (minusculo.rfind("https://", 0) == 0)
    throw core::Exception("--manager " + url + ": o módulo fala com o gerenciador de documentos por http://, não por "
                          "https://; indique o endereço http:// dele.");
  // 7 is the length of the scheme with its slashes. An address without a scheme is taken as it is.
  if (minusculo.rfind("http://", 0) == 0) resto = url.substr(7);
  // Drops the path: HOST:8080/docs becomes HOST:8080, then host HOST and port 8080. Without a
  // slash, find returns npos and the text stays whole.
  resto = resto.substr(0, resto.find('/'));
  size_t doisPontos = resto.rfind(':');
  host = doisPontos == std::string::npos ? resto : resto.substr(0, doisPontos);
  porta = doisPontos == std::string::npos ? "80" : resto.substr(doisPontos + 1);
  // One to five digits. "HOST:" has an empty port and is refused, unlike "HOST" without a colon,
  // which gets 80.
  bool numero = !porta.empty() && porta.size() <= 5;
  for (char c : porta) numero = numero && c >= '0' && c <= '9';
  if (host.empty() || !numero)
    throw core::Exception("--manager " + url + ": não é um endereço http://HOST:PORTA do gerenciador de documentos.");
}

}  // namespace

DemoDocumentManager::DemoDocumentManager(const std::string& databasePath, const OutsideManager& outside)
    : server_(std::make_unique<Server>()) {
  std::string host, porta;
  // The address and the credentials are checked before anything is written, so a refused option
  // leaves the company's settings as they were.
  PartesDaUrl(outside.url, host, porta);
  if (outside.grupo.empty() || outside.usuario.empty() || outside.senha.empty())
    throw core::Exception("O gerenciador de documentos " + outside.url +
                          " precisa de grupo, usuário e senha: dê --manager-group, --manager-user e "
                          "--manager-password, ou edoc_grupo, edoc_usuario e edoc_senha em " +
                          core::SettingsFile() + ".");
  server_->databasePath = databasePath;
  server_->baseUrl = "http://" + host + ":" + porta;
  PreparaNotas(databasePath, host, porta, outside.grupo, outside.usuario, outside.senha);
  // Boletos are registered at the local service even when the documents go to an outside manager.
  server_->plugBoleto = IniciaPlugBoleto();
}

DemoDocumentManager::DemoDocumentManager(const std::string& databasePath) : server_(std::make_unique<Server>()) {
  server_->databasePath = databasePath;
  const std::string senha = SenhaDaExecucao();
  // Group, user, password and the "|" separator must equal what the database holds: PreparaNotas
  // writes the first three below, and the seed has the separator in EDOC_DELIMITADOR.
  server_->manager = std::make_unique<peers::DocumentManagerServer>(
      peers::ManagerCredentials{kCnpjDemonstracao, "DEMONSTRACAO", "demo", senha}, "|");
  server_->manager->SetEnvironment("2 - Homologação");
  // 730 days from today at noon, the 0.5 being half a day, so the certificate is valid on whatever
  // day the demo runs.
  server_->manager->SetCertificateExpiry(core::FormatDateTime("dd/mm/yyyy hh:nn:ss", core::Date() + 730 + 0.5));
  // The events the authority registered for the demo's other invoices, for
  // the browser's "E&ventos": 1002's correction letter, 1003's cancellation.
  const std::string hoje = core::FormatDateTime("yyyy-mm-dd", core::Date());
  // Found by the key, which is worked out from the number just as the seed did; the protocol is
  // that of the seeded correction letter.
  server_->manager->AddEvent(ChaveDemonstracao(1002),
                             {hoje + "T10:15:00-03:00", "Carta de Correção", "135260000000201", "Registrado",
                              "Evento registrado e vinculado a NF-e",
                              "<procEventoNFe><evento><infEvento><xCorrecao>Placa do veículo: ABC1D23</xCorrecao>"
                              "</infEvento></evento></procEventoNFe>",
                              ""});
  server_->manager->AddEvent(ChaveDemonstracao(1003),
                             {hoje + "T11:30:00-03:00", "Cancelamento", "135260000000301", "Registrado",
                              "Evento registrado e vinculado a NF-e",
                              "<procEventoNFe><evento><infEvento><xJust>Pedido cancelado pelo cliente</xJust>"
                              "</infEvento></evento></procEventoNFe>",
                              ""});
  // The events are in place before the manager starts, and the host and port are asked for after
  // it, to be written into the company's settings.
  server_->manager->Start();
  PreparaNotas(databasePath, server_->manager->Host(), std::to_string(server_->manager->Port()), "DEMONSTRACAO",
               "demo", senha);
  server_->plugBoleto = IniciaPlugBoleto();
}

DemoDocumentManager::~DemoDocumentManager() {
  // The services stop before the database is touched. With an outside manager there is none to
  // stop here.
  if (server_ && server_->manager) server_->manager->Stop();
  if (server_) ParaPlugBoleto(server_->plugBoleto);
  // The password served this run only: the database keeps none.
  try {
    db::sqlite::EmbeddedOptions eo;
    eo.path = server_->databasePath;
    eo.userName = kDemoUser;
    auto session = db::sqlite::OpenEmbedded(eo);
    // Clears both copies, that of the manager and that of the events query, whichever manager was
    // used; an outside manager's password is not left in the file either.
    session->Execute("UPDATE KORVA_NFE.PARAMETROS SET EDOC_SENHA = NULL, XML_SENHA = NULL WHERE CODIGO_EMPRESA = 1");
  } catch (...) {
    // Nowhere to report it from a destructor; the next run writes its own.
  }
}

std::string DemoDocumentManager::BaseUrl() const {
  return server_->manager ? server_->manager->BaseUrl() : server_->baseUrl;
}

// Shows how the road left the invoice in the database, read through the module's own session after
// the browser closed.
void PrintDemoInvoice(db::Connection& session, std::ostream& out) {
  std::vector<db::Bind> binds{db::Bind{"I", kNotaDemonstracao}};
  db::StatementResult r = session.Execute(
      "SELECT NUMERO_DOCUMENTO, SITUACAO, KORVA_NFE.DESCRICAO_SITUACAO(SITUACAO), NUMERO_PROTOCOLO, "
      "TO_CHAR(DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS') FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :I",
      binds);
  if (r.rows.empty()) {
    out << "The demo's invoice is not in the database.\n";
    return;
  }
  const auto& l = r.rows[0];
  // A dash marks a null, so an invoice that was not authorised still prints a full line, with
  // dashes for protocol and date.
  auto texto = [](const core::Variant& v) { return v.IsNull() ? std::string("-") : v.AsString(); };
  out << "Invoice " << texto(l[0]) << ": NF-e " << texto(l[1]) << " (" << texto(l[2]) << "), protocol "
      << texto(l[3]) << ", authorised " << texto(l[4]) << "\n";
}

void PrintDemoDifal(db::Connection& session, std::ostream& out) {
  std::vector<db::Bind> binds{db::Bind{"I", kItemDemonstracao}};
  db::StatementResult r = session.Execute(
      "SELECT FORMA_CALCULO_DIFAL, BASE_CALCULO_ICMS_UF_DESTINO, ALIQ_ICMS_INTERNA_UF_DESTINO, "
      "PERCENTUAL_ICMS_INTER_PART, VALOR_ICMS_INTER_UF_DESTINO, VALOR_ICMS_INTER_UF_REM, VALOR_COMBATE_POBREZA "
      "FROM KORVA_VEN.ITEM_SAIDA_PRODUTO WHERE ID_ITEM_SAIDA_PRODUTO = :I",
      binds);
  if (r.rows.empty()) {
    out << "The demo's billing item is not in the database.\n";
    return;
  }
  const auto& l = r.rows[0];
  // Thousands separators and two decimals, with a dash for null, which keeps a value not yet
  // computed apart from a computed zero.
  auto valor = [](const core::Variant& v) { return v.IsNull() ? std::string("-") : core::FormatFloat(",0.00", v.AsFloat()); };
  out << "Billing item of invoice 1001, DIFAL saved: form " << (l[0].IsNull() ? std::string("-") : l[0].AsString())
      << ", destination base " << valor(l[1]) << " at " << valor(l[2]) << " %, sharing " << valor(l[3])
      << " %, destination state " << valor(l[4]) << ", origin state " << valor(l[5]) << ", poverty fund "
      << valor(l[6]) << "\n";
}

void PrintDemoBoletos(db::Connection& session, std::ostream& out) {
  std::vector<db::Bind> binds{db::Bind{"T", kTituloBoletoDemonstracao}};
  // The (+) makes it an outer join: a receivable without a slip row still gives a line, with
  // dashes for the file, the origin and the value. A plain join would print nothing for it.
  db::StatementResult r = session.Execute(
      "SELECT T.NUMERO_TITULO_BANCO, T.ID_INTEGRACAO_PLUGBOLETO, B.NOME_ARQUIVO, B.ORIGEM, B.VALOR_BOLETO "
      "FROM KORVA_FIN.TITULO_RECEBER T, KORVA_FIN.TITULO_RECEBER_BOLETO B "
      "WHERE T.SEQUENCIAL_TITULO_RECEBER = :T AND B.SEQUENCIAL_TITULO_RECEBER (+) = T.SEQUENCIAL_TITULO_RECEBER",
      binds);
  auto texto = [](const core::Variant& v) { return v.IsNull() ? std::string("-") : v.AsString(); };
  for (const auto& l : r.rows)
    out << "Boleto " << texto(l[0]) << " of invoice 1000: PlugBoleto id " << texto(l[1]) << ", slip row "
        << texto(l[2]) << " (origin " << texto(l[3]) << ", value " << texto(l[4]) << ")\n";
}

// Each answer is a form's or message's text, an equals sign and what to do there, in order,
// separated by semicolons. "#3" picks a row of the list described below, so #3 is 1001, #4 is
// 1000, #2 is 1002 and #7 is 997. A change in the seeded invoices moves these numbers. `resolve`
// stands for the local manager, where a send can stay in processing.
std::vector<std::string> DemoAnswers(bool resolve) {
  // The list holds 1003, 1002, 1001, 1000, the return 999, the manual 998
  // and 997 (newest first, then by number); 1001 is the one in issue, 1000
  // the one charged by a registered boleto, 997 the one whose slip the
  // boleto form generates.
  // 1001's billing item's DIFAL is computed and saved first (the header's
  // items page, the item's DIFAL page; a later run recomputes the values
  // saved before).
  std::vector<std::string> respostas = {
      "F_NotasFiscais=Em Emissão;Emitida;Cancelada;&Localiza;#3;&Altera;e&Doc;#4;e&Doc;#2;e&Doc;#7;e&Doc;&Sair",
      "F_NotasFiscaisDetalhe=&Itens;&Modifica;&Grava",
      "F_NotasFiscaisFaturamentoItensDetalhe=DIFAL;Calcular;&Grava",
      "Deseja recalcular o DIFAL? Os valores da aba DIFAL serão atualizados.=Sim", resolve ? "F_eDoc=Envia;Resolve;&Sair" : "F_eDoc=Envia;&Sair"};
  // Invoice 997 (row #7) is authorised on its send: the boleto form records
  // its account's configuration (in homologation) and generates its slip;
  // the road's resolve then finds nothing in processing.
  respostas.push_back("ATENÇÃO! Conta Corrente em Homologação!=OK");
  // Matches the case where Resolve is pressed and nothing is in processing; without `resolve` that
  // button is not pressed.
  if (resolve)
    respostas.push_back("Atenção! Somente é permitido resolver NFe em Processamento! Utilize o botão enviar caso "
                        "tenha NFe em Digitação.=OK");
  // On the local manager, 1001 once authorised gets a correction letter,
  // which its events then list.
  if (resolve) {
    // Replaces the browser's answer, which has to stay first in the list. After the send, row 3 is
    // picked again, then the letter and the events are opened on it, and the other invoices follow
    // as before.
    respostas[0] = "F_NotasFiscais=Em Emissão;Emitida;Cancelada;&Localiza;#3;&Altera;e&Doc;#3;&Carta Correção;"
                   "E&ventos;#4;e&Doc;#2;e&Doc;#7;e&Doc;&Sair";
    for (const char* r : {"F_CartaCorrecaoEletronica=&Novo",
                          "F_CartaCorrecaoEletronicaDetalhe=Texto da Correção=Peso bruto correto: 262,00 kg;&OK",
                          "Carta de Correção enviada com sucesso! =OK", "F_Consultar_Eventos_NFe=&Localizar"})
      respostas.push_back(r);
  }
  // 1002, authorised and manual, prints its sanitary certificate from its
  // manager (the third one the road opens).
  for (const char* r : {"F_eDoc#3=Certificados;&Sair",
                        "F_Rel_Nota_Avulsa_Certificado_Inspecao=Certificado Sanitário;&Imprime;&Sair"})
    respostas.push_back(r);
  AcrescentaRespostasItemDevolucao(respostas);  // the return item's stage
  AcrescentaItemServico(respostas);  // the manual item's stage
  if (resolve) AcrescentaRespostasMonitoramentoSoap(respostas);  // the SOAP trip send's stage (local manager)
  if (resolve) AcrescentaRespostasDocumentos(respostas);  // the documents button's stage (local manager)
  return respostas;
}

// Tells whether the demo would use its own manager: no --manager, the embedded database, and no
// manager address in the settings.
bool DemoUsesLocalManager(const std::vector<std::string>& options) {
  std::string database;
  for (size_t i = 0; i < options.size(); ++i) {
    if (options[i] == "--manager") return false;
    // Goes on through the list, so the last --database given counts, as it does in DemoCommand.
    if (options[i] == "--database" && i + 1 < options.size()) database = options[i + 1];
  }
  try {
    if (ChosenHostDatabase(database).backend != Backend::Embedded) return false;
  } catch (const std::exception&) {
    return false;  // the demo refuses the setting itself
  }
  return core::Setting("NF_EDOC_URL", "edoc_url").empty();
}

void DemoDocumentManager::SendLeavesInProcessing() {
  // With an outside manager there is no outcome to set, and the call does nothing.
  if (!server_->manager) return;
  // Invoices 1001 and 1000 stay in processing after the send, so the road's Resolve has something
  // to settle. 997 is left out and so is authorised on its send.
  for (int numero : {1000 + kNotaDemonstracao, 1000})
    server_->manager->SetOutcome(ChaveDemonstracao(numero), {"ENVIADA", "105", "Lote em processamento"});
}

}  // namespace host
