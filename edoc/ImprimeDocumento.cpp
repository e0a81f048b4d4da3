// The document-template dialog and its filling and printing engine (see
// ImprimeDocumento.h).
#include "edoc/ImprimeDocumento.h"

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "edoc/Aviso.h"
#include "forms/PesquisaGlobal5.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/office/Files.h"
#include "platform/office/Shell.h"
#include "platform/office/Templates.h"
#include "platform/report/Printers.h"
#include "platform/report/StoredLayout.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Globals.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

constexpr const char* kProblemasModelo = "Problemas ao buscar o modelo. Verifique o cadastro de modelos!";
constexpr const char* kSemSoftware =
    "Não existe nenhum Software necessário para visualizar o documento!\r"
    "Verifique a instalação do Microsoft Office ou OpenOffice";
constexpr const char* kConcluido = "Processo Concluído!";
constexpr const char* kHintLista = "Pressione Ctrl+ENTER para adicionar itens";

// Whether a stored SQL text is one SELECT (or WITH) statement: it starts
// with that word (after blanks and comments) and holds no ";" outside
// quotes and comments. Template queries come from a table users edit;
// anything else (a DML, a PL/SQL block, two statements) is refused.
bool UmaConsulta(const std::string& sql) {
  std::string primeira;
  bool achouPalavra = false;
  for (size_t i = 0; i < sql.size();) {
    char c = sql[i];
    if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      // A line comment that reaches the end of the text has no newline to find, so the scan jumps
      // to the end instead.
      size_t fim = sql.find('\n', i);
      i = fim == std::string::npos ? sql.size() : fim + 1;
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      size_t fim = sql.find("*/", i + 2);
      // An unclosed block comment, like an unclosed quote below, refuses the text, because what
      // follows can't be told apart from its content.
      if (fim == std::string::npos) return false;
      i = fim + 2;
    } else if (c == '\'' || c == '"') {
      // A doubled quote needs no case of its own: 'a'';b' is read as the two adjacent literals 'a'
      // and ';b', so the ";" inside stays skipped.
      size_t fim = sql.find(c, i + 1);
      if (fim == std::string::npos) return false;
      i = fim + 1;
      achouPalavra = true;
    } else if (c == ';') {
      return false;
    } else {
      // Collects the first word once. The inner loop has already moved i past it, so the continue
      // must skip the ++i below or a character would be lost, possibly a ";" right after the word.
      if (!achouPalavra && (std::isalpha(static_cast<unsigned char>(c)) || c == '_')) {
        while (i < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_'))
          primeira += sql[i++];
        achouPalavra = true;
        continue;
      }
      // An opening bracket may come before the word, so "(SELECT 1 FROM DUAL)" passes. Another
      // symbol or a digit ends the search with primeira empty, so "1 SELECT" is refused.
      if (!achouPalavra && !std::isspace(static_cast<unsigned char>(c)) && c != '(') achouPalavra = true;
      ++i;
    }
  }
  std::string p = core::UpperCase(primeira);
  return p == "SELECT" || p == "WITH";
}

// NOME_ARQUIVO as a plain file name of the private folder: only its last
// component (a stored Windows or Unix path keeps its name); "" when it
// names no file.
std::string NomeArquivoSimples(const std::string& nome) {
  // Both separators count on any platform: "C:\modelos\carta.odt" and "modelos/carta.odt" both
  // give "carta.odt", while "modelos/" gives "".
  size_t corte = nome.find_last_of("/\\");
  std::string simples = core::Trim(corte == std::string::npos ? nome : nome.substr(corte + 1));
  if (simples == "." || simples == "..") return "";
  return simples;
}

std::string Maiusculas(const std::string& s) { return core::UpperCase(core::Trim(s)); }

// The default print queue, used until SetFilaImpressao installs another. It asks the report
// platform for the jobs and sleeps for real, the two things esperarImpressao needs from a queue.
class FilaCups : public IFilaImpressao {
public:
  int TrabalhosPendentes(const std::string& impressora, const std::string& titulo) override {
    return report::ActivePrintJobs(impressora, titulo);
  }
  void Esperar(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

// Guards filaAtual in both functions that touch it. It covers the choice of the queue, not the
// calls made on it afterwards.
std::mutex filaLock;
std::shared_ptr<IFilaImpressao> filaAtual;

}  // namespace

// The original compared the user with LIKE, so a "_" in a user name matched
// other users' groups.
std::string ModelosDoUsuario(const std::string& colunaPasta) {
  // Builds an SQL condition that keeps the folders granted to the connected database user. The
  // column name is pasted in as text, with or without an alias, so callers pass fixed names and
  // never typed input. Nothing has to be bound, because USER is evaluated by the database.
  return colunaPasta +
         " IN (SELECT PASTA.ID_GRUPO_DOCUMENTO_PASTA\n"
         "       FROM KORVA.GRUPO_DOCUMENTO_PASTA PASTA, KORVA.GRUPO_DOCUMENTO_USUARIO GRUPO\n"
         "      WHERE PASTA.ID_GRUPO_DOCUMENTO = GRUPO.ID_GRUPO_DOCUMENTO\n"
         "        AND GRUPO.USUARIO = TRIM(USER))";
}

// Passing null drops the current queue, and the next FilaImpressao call then creates the default
// one again.
void SetFilaImpressao(std::shared_ptr<IFilaImpressao> fila) {
  std::lock_guard<std::mutex> hold(filaLock);
  filaAtual = std::move(fila);
}

// Creates the default queue at first use. The reference lasts as long as filaAtual holds that
// object, so a queue should be exchanged between print runs and not during a wait.
IFilaImpressao& FilaImpressao() {
  std::lock_guard<std::mutex> hold(filaLock);
  if (!filaAtual) filaAtual = std::make_shared<FilaCups>();
  return *filaAtual;
}

// One run-time data query of the template and what is built around it.
struct TF_ImprimeDocumento::ConsultaRuntime {
  std::string nome;  // the query's NOME
  bool principal = false;  // top-level: no master query
  double id = 0, mestre = 0;  // ID_MODELO_DOCUMENTO_QUERY and its master's
  db::TQuery query;
  db::TDataSource fonte;
  // Reads from query, so it is declared after it: members are destroyed in reverse order and the
  // pipeline goes before its data. It stays null when the queries are created for a word-processor
  // document.
  std::unique_ptr<report::TDataSetReportData> pipeline;
};

// --- the form ------------------------------------------------------------------------------

TF_ImprimeDocumento::TF_ImprimeDocumento(ui::TComponent* owner, const TVarianteMotor& variante)
    : TF_Print_Form5(owner), variante_(variante) {
  Name = "F_ImprimeDocumento";
  SetCaption("Impressão de Documentos");
  Width = 500;
  Height = 145;
  edtDocumento = ui::Place<ui::TEdit>(*this, this, "edtDocumento");
  edtDocumento->Left = 8;
  edtDocumento->Top = 40;
  edtDocumento->Width = 80;
  btnDocumento = ui::Place<ui::TSpeedButton>(*this, this, "btnDocumento");
  btnDocumento->Left = 90;
  btnDocumento->Top = 40;
  btnDocumento->Width = 23;
  btnDocumento->Flat = true;
  lblDocumento = ui::Place<ui::TLabel>(*this, this, "lblDocumento");
  lblDocumento->SetCaption("<Nenhum>");
  lblDocumento->Left = 118;
  lblDocumento->Top = 44;
  gbParametros = ui::Place<ui::TGroupBox>(*this, this, "gbParametros");
  gbParametros->SetCaption("Parâmetros");
  gbParametros->Align = ui::TAlign::alBottom;
  gbParametros->Height = 25;

  // The folder condition is part of the lookup itself, so a template outside the user's groups
  // returns no row, exactly like an id that does not exist.
  consulta::Prepara(Q_Reports, "Q_Reports",
                    "SELECT MODELO.ID_MODELO_DOCUMENTO, MODELO.DESCRICAO, MODELO.TIPO, MODELO.NOME_ARQUIVO,\n"
                    "       MODELO.MODELO\n"
                    "  FROM KORVA.MODELO_DOCUMENTO MODELO\n"
                    " WHERE MODELO.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO\n"
                    "   AND " + ModelosDoUsuario("MODELO.ID_GRUPO_DOCUMENTO_PASTA"));
  // Internal parameters are left out here and so get no editor, but aplicarParametros reads them
  // again to give them a type. A null PARAMETRO_INTERNO counts as a visible parameter.
  consulta::Prepara(qryParametros, "qryParametros",
                    "SELECT P.NOME, P.LABEL, P.TIPO, P.VALOR_DEFAULT, P.TAMANHO, P.ORDEM, P.PESQUISA_DESCRICAO,\n"
                    "       P.ID_MODELO_DOCUMENTO_QUERY, M.TIPO TIPO_MODELO\n"
                    "  FROM KORVA.MODELO_DOCUMENTO_PARAMETRO P, KORVA.MODELO_DOCUMENTO M\n"
                    " WHERE P.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO\n"
                    "   AND M.ID_MODELO_DOCUMENTO = P.ID_MODELO_DOCUMENTO\n"
                    "   AND NVL(P.PARAMETRO_INTERNO, 0) = 0\n"
                    " ORDER BY P.ORDEM");

  edtDocumento->OnEnter = [this](ui::TObject* s) { edtDocumentoEnter(s); };
  edtDocumento->OnChange = [this](ui::TObject* s) { edtDocumentoChange(s); };
  edtDocumento->OnKeyDown = [this](ui::TObject* s, uint16_t& k, ui::TShiftState sh) { edtDocumentoKeyDown(s, k, sh); };
  edtDocumento->OnExit = [this](ui::TObject* s) { edtDocumentoExit(s); };
  btnDocumento->OnClick = [this](ui::TObject* s) { btnDocumentoClick(s); };
  gbParametros->OnEnter = [this](ui::TObject* s) { gbParametrosEnter(s); };
  OnClose = [this](ui::TObject* s, ui::TCloseAction&) { FormClose(s); };
}

TF_ImprimeDocumento::~TF_ImprimeDocumento() {
  // The report reads the pipelines: it goes first.
  criarRelatorioModelo();
  // This call would free the report too. CurrentReport is already null by now, so that repeated
  // step does nothing.
  destruirConsultasModelo();
}

void TF_ImprimeDocumento::FormCreate(ui::TObject* Sender) {
  TF_Print_Form5::FormCreate(Sender);
  DiretorioTemp = office::PrivateTempFolder();
}

void TF_ImprimeDocumento::FormClose(ui::TObject*) {
  destruirConsultasModelo();
  fecharEditores();
}

double TF_ImprimeDocumento::IdModeloAtual() {
  // Text that is not a number gives 0 instead of an exception, so the template queries can bind
  // the result directly.
  return core::StrToFloatDef(core::Trim(edtDocumento->Text()), 0);
}

// Matches the full component name, which is the variant's prefixoConsulta plus NOME, while the two
// lookups below use "RBds_" and "RBpp_" before NOME. Case is ignored. The pointers returned by all
// three die when destruirConsultasModelo empties consultas_.
db::TQuery* TF_ImprimeDocumento::ConsultaModelo(const std::string& nome) const {
  for (const auto& c : consultas_)
    if (core::SameText(c->query.Name, nome)) return &c->query;
  return nullptr;
}

db::TDataSource* TF_ImprimeDocumento::FonteDadosModelo(const std::string& nome) const {
  for (const auto& c : consultas_)
    if (core::SameText(c->fonte.Name, nome)) return &c->fonte;
  return nullptr;
}

report::TReportData* TF_ImprimeDocumento::PipelineModelo(const std::string& nome) const {
  for (const auto& c : consultas_)
    if (c->pipeline && core::SameText("RBpp_" + c->nome, nome)) return c->pipeline.get();
  return nullptr;
}

// --- choosing the template ---------------------------------------------------------------------

void TF_ImprimeDocumento::btnDocumentoClick(ui::TObject*) {
  // Focus moves before the search opens, because entering the edit clears NovoDocumento. Done
  // after the choice, it would wipe the new id that edtDocumentoExit compares.
  if (edtDocumento->CanFocus()) edtDocumento->SetFocus();
  auto* pesquisa = dynamic_cast<TF_PesquisaGlobal5*>(&PesquisaGlobal(2));
  if (!pesquisa) throw core::ENotAvailable("A pesquisa F_PesquisaGlobal5 não está disponível nesta versão do módulo.");
  core::Variant id = pesquisa->Open(
      "SELECT MODELO.ID_MODELO_DOCUMENTO \"Código\", MODELO.DESCRICAO \"Descrição\"\n"
      "  FROM KORVA.MODELO_DOCUMENTO MODELO\n"
      " WHERE " + ModelosDoUsuario("MODELO.ID_GRUPO_DOCUMENTO_PASTA"),
      1, 1, 2, pgWordSearch, "");
  // A cancelled search leaves the current template and its parameter values as they are.
  if (id.IsNullOrEmpty()) return;
  edtDocumento->SetText(core::VarToStr(id));
  // The exit handler is called by hand so that the chosen template's parameters appear at once,
  // without the user having to leave the field.
  edtDocumentoExit(edtDocumento);
}

void TF_ImprimeDocumento::edtDocumentoEnter(ui::TObject*) { NovoDocumento.clear(); }

void TF_ImprimeDocumento::edtDocumentoChange(ui::TObject*) { NovoDocumento = edtDocumento->Text(); }

void TF_ImprimeDocumento::edtDocumentoKeyDown(ui::TObject* Sender, uint16_t& Key, ui::TShiftState) {
  // Loads the template before the focus moves on, so the parameter editors already exist when the
  // next control is looked for. The real exit that follows finds NovoDocumento equal to
  // AntigoDocumento and returns.
  if (Key == ui::VK_TAB || Key == ui::VK_RETURN) edtDocumentoExit(Sender);
}

void TF_ImprimeDocumento::edtDocumentoExit(ui::TObject*) {
  // Rebuilding would discard what the user typed in the parameter editors, so an id that is
  // already loaded stops here.
  if (NovoDocumento == AntigoDocumento) return;
  destruirConsultasModelo();
  fecharEditores();
  // Remembered before the lookup, so an unknown id is reported once and not again on the next exit
  // with the same text.
  AntigoDocumento = NovoDocumento;
  limparParametros();
  const std::string id = core::Trim(edtDocumento->Text());
  if (id.empty()) {
    lblDocumento->SetCaption("<Nenhum>");
    return;
  }
  core::Variant descricao;
  double numero = 0;
  // Text that is not a number skips the database lookup and ends in the same "not found" answer as
  // an unknown id.
  if (core::TryStrToFloat(id, numero))
    descricao = RetornaValorCampo("KORVA.MODELO_DOCUMENTO", "DESCRICAO", "ID_MODELO_DOCUMENTO",
                                  ModelosDoUsuario("ID_GRUPO_DOCUMENTO_PASTA"), core::Variant(numero));
  if (descricao.IsNull()) {
    lblDocumento->SetCaption("<Nenhum>");
    Aviso("Atenção! Documento não localizado. Por favor verifique.");
    return;
  }
  lblDocumento->SetCaption(core::VarToStr(descricao));
  montarParametros();
}

void TF_ImprimeDocumento::gbParametrosEnter(ui::TObject*) {
  // Focus that lands on the group box itself is passed to its first editor. The test leaves the
  // focus alone when it is already on a control inside the box.
  if (ActiveControl() == gbParametros) SelectNext(gbParametros, true, true);
}

// --- the parameter panel -----------------------------------------------------------------------

void TF_ImprimeDocumento::limparParametros() {
  // The controls are gathered first and freed afterwards, because freeing one removes it from the
  // list that ControlCount and Controls walk, and the loop would skip its neighbour.
  std::vector<ui::TControl*> editores;
  for (int i = 0; i < gbParametros->ControlCount(); ++i) editores.push_back(gbParametros->Controls(i));
  for (ui::TControl* c : editores) c->Free();
  // Both heights go back to the constructor's values, which undoes all the growth added by
  // montarParametros. A change to 25 or 145 has to be made in both places.
  gbParametros->Height = 25;
  Height = 145;
}

// Builds one row of controls for each visible parameter, named after its NOME: CLIENTE gives the
// label lblCLIENTE, the editor CLIENTE, the button psqCLIENTE and the description lblPsqCLIENTE.
// The search handlers and aplicarParametros find the controls again by these names, so the
// prefixes can't be changed here alone. It expects an empty panel and a numeric id, both ensured
// by edtDocumentoExit.
void TF_ImprimeDocumento::montarParametros() {
  qryParametros.Close();
  qryParametros.ParamByName("ID_MODELO_DOCUMENTO").SetAsFloat(core::StrToFloat(core::Trim(edtDocumento->Text())));
  qryParametros.Open();
  // The group box grows without limit, but the form stops 70 pixels short of the screen height.
  // With AlturaTela 768 the limit is 698, so a form of 690 stays there when a row asks for 25
  // more.
  auto cresce = [this](int pixels) {
    gbParametros->Height += pixels;
    if (Height + pixels <= AlturaTela - 70) Height += pixels;
  };
  // Top of the next row. A text, a list and another text land at 25, 50 and 100, since a list row
  // takes 50 pixels and the others 25.
  int topo = 25;
  for (qryParametros.First(); !qryParametros.Eof(); qryParametros.Next()) {
    const std::string nome = qryParametros.FieldByName("NOME").AsString();
    const std::string tipo = Maiusculas(qryParametros.FieldByName("TIPO").AsString());
    const int tamanho = static_cast<int>(qryParametros.FieldByName("TAMANHO").AsInteger());
    const int ordem = static_cast<int>(qryParametros.FieldByName("ORDEM").AsInteger());
    const bool comPesquisa = !qryParametros.FieldByName("PESQUISA_DESCRICAO").IsNull() &&
                             qryParametros.FieldByName("PESQUISA_DESCRICAO").AsInteger() == 1;
    cresce(25);
    auto* rotulo = ui::Place<ui::TLabel>(*this, gbParametros, "lbl" + nome);
    rotulo->SetCaption(qryParametros.FieldByName("LABEL").AsString());
    rotulo->Alignment = ui::TAlignment::taRightJustify;
    rotulo->AutoSize = false;
    rotulo->Width = 100;
    rotulo->Left = 2;
    rotulo->Top = topo + 3;

    ui::TWinControl* editor = nullptr;
    ui::TEdit* texto = nullptr;
    ui::TMemo* lista = nullptr;
    int altura = 25;
    if (tipo == "CARACTER" || tipo == "NUMÉRICO") {
      texto = ui::Place<ui::TEdit>(*this, gbParametros, nome);
      texto->SetText(qryParametros.FieldByName("VALOR_DEFAULT").AsString());
      editor = texto;
    } else if (tipo == "DATA") {
      auto* data = ui::Place<ui::TDateEdit>(*this, gbParametros, nome);
      // A date starts with today's date and does not look at VALOR_DEFAULT, unlike the text and
      // number editors.
      data->SetDate(core::Date());
      editor = data;
    } else if (tipo == "LISTA DE VALORES") {
      lista = ui::Place<ui::TMemo>(*this, gbParametros, nome);
      lista->Height = 50;
      lista->ScrollBars = ui::TScrollStyle::ssVertical;
      lista->Hint = kHintLista;
      lista->ShowHint = true;
      editor = lista;
      altura = 50;
      // Added to the 25 already given to the row, so a list enlarges the box by 53 pixels: the
      // memo's 50 and a small margin.
      cresce(28);
    }
    // A TIPO outside the four handled above leaves editor null, and the row then shows its label
    // without an editor or a button.
    if (editor) {
      editor->Left = 104;
      editor->Top = topo;
      editor->Width = tamanho;
      // ORDEM is also the number under which a list's values enter the key list:
      // pesquisarParametroLista uses this Tag and aplicarParametros uses ORDEM directly. The two
      // must stay equal, and two lists of one template must not share an ORDEM.
      editor->Tag = ordem;
    }
    if (editor && comPesquisa) {
      auto* botao = ui::Place<ui::TSpeedButton>(*this, gbParametros, "psq" + nome);
      botao->Flat = true;
      botao->Left = 104 + tamanho + 2;
      botao->Top = topo;
      botao->Width = 23;
      botao->Tag = ordem;
      // A list's search also receives the values of the other parameters and appends the choice to
      // the memo, while the plain search below replaces the editor's text.
      if (lista) {
        botao->OnClick = [this](ui::TObject* s) { pesquisarParametroLista(s); };
        lista->OnKeyDown = [this](ui::TObject* s, uint16_t& k, ui::TShiftState sh) { memoParametroKeyDown(s, k, sh); };
      } else {
        botao->OnClick = [this](ui::TObject* s) { pesquisarParametro(s); };
        // Text and number editors get a description beside the button, refreshed on exit. A date
        // with a search gets the button alone.
        if (texto) {
          auto* descricao = ui::Place<ui::TLabel>(*this, gbParametros, "lblPsq" + nome);
          descricao->SetCaption("");
          descricao->Font.Style = ui::fsBold;
          descricao->Font.Color = ui::clNavy;
          descricao->ParentFont = false;
          descricao->Left = botao->Left + 27;
          descricao->Top = topo + 3;
          texto->OnExit = [this](ui::TObject* s) { descreverParametro(s); };
          texto->OnKeyDown = [this](ui::TObject* s, uint16_t& k, ui::TShiftState sh) { editParametroKeyDown(s, k, sh); };
        }
      }
    }
    topo += altura;
  }
}

// Follows the parameter's link to its search query and returns the SQL text, or "" when the
// parameter has none. The text is returned unchecked, so callers go through PesquisaDoParametro
// before running it.
std::string TF_ImprimeDocumento::comandoPesquisaParametro(const std::string& idModelo, const std::string& nome) {
  db::TQuery q;
  consulta::Prepara(q, "Q_PesquisaParametro",
                    "SELECT Q.COMANDO_SQL\n"
                    "  FROM KORVA.MODELO_DOCUMENTO_PARAMETRO P, KORVA.MODELO_DOCUMENTO_QUERY Q\n"
                    " WHERE P.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO\n"
                    "   AND UPPER(P.NOME) = UPPER(:NOME)\n"
                    "   AND Q.ID_MODELO_DOCUMENTO_QUERY = P.ID_MODELO_DOCUMENTO_QUERY");
  q.ParamByName("ID_MODELO_DOCUMENTO").SetAsFloat(core::StrToFloatDef(core::Trim(idModelo), 0));
  q.ParamByName("NOME").SetAsString(nome);
  q.Open();
  return q.IsEmpty() ? std::string() : q.Fields()[0].AsString();
}

namespace {

// The search text of the parameter whose button or editor is `c`, checked
// like the data queries; "" (after the box) when there is none to run.
std::string PesquisaDoParametro(TF_ImprimeDocumento& f, const std::string& nome) {
  std::string sql = f.comandoPesquisaParametro(f.edtDocumento->Text(), nome);
  // A parameter without a search is normal and ends quietly. The warning is kept for a stored text
  // that UmaConsulta refuses.
  if (sql.empty()) return "";
  if (!UmaConsulta(sql)) {
    Aviso(kProblemasModelo);
    return "";
  }
  return sql;
}

// Gets the parameter's name back from its button: "psqCLIENTE" gives "CLIENTE". A name without the
// prefix comes back whole, and a Sender that is not a component gives "".
std::string NomeDoBotao(ui::TObject* Sender, const char* prefixo) {
  auto* c = dynamic_cast<ui::TComponent*>(Sender);
  std::string nome = c ? c->Name : "";
  const size_t n = std::char_traits<char>::length(prefixo);
  return nome.compare(0, n, prefixo) == 0 ? nome.substr(n) : nome;
}

TF_PesquisaGlobal5& Pesquisa() {
  auto* pesquisa = dynamic_cast<TF_PesquisaGlobal5*>(&PesquisaGlobal(2));
  if (!pesquisa) throw core::ENotAvailable("A pesquisa F_PesquisaGlobal5 não está disponível nesta versão do módulo.");
  return *pesquisa;
}

}  // namespace

void TF_ImprimeDocumento::pesquisarParametro(ui::TObject* Sender) {
  const std::string nome = NomeDoBotao(Sender, "psq");
  const std::string sql = PesquisaDoParametro(*this, nome);
  if (sql.empty()) return;
  core::Variant valor = Pesquisa().Open(sql, 1, 1, 2, pgWordSearch, "");
  // Cancelling the search keeps the value the editor already had.
  if (valor.IsNullOrEmpty()) return;
  ui::TComponent* editor = FindComponent(nome);
  if (auto* memo = dynamic_cast<ui::TMemo*>(editor)) {
    memo->Lines.Add(core::VarToStr(valor));
  } else if (auto* edit = dynamic_cast<ui::TCustomEdit*>(editor)) {
    edit->SetText(core::VarToStr(valor));
    // Setting the text from code does not leave the field, so the exit handler is run by hand. For
    // a text editor with a search this is descreverParametro, which refreshes the description
    // beside it.
    if (edit->OnExit) edit->OnExit(edit);
    if (edit->CanFocus()) edit->SetFocus();
  }
}

// Opens the search of a list parameter with the other parameters as context, so that its query can
// depend on them. Dates and texts travel as named values, while list contents go into the key list
// under their Tag. The chosen value becomes a new line of the memo.
void TF_ImprimeDocumento::pesquisarParametroLista(ui::TObject* Sender) {
  const std::string nome = NomeDoBotao(Sender, "psq");
  const std::string sql = PesquisaDoParametro(*this, nome);
  if (sql.empty()) return;
  std::vector<std::pair<std::string, core::Variant>> valores;
  for (int i = 0; i < gbParametros->ControlCount(); ++i) {
    ui::TControl* c = gbParametros->Controls(i);
    const bool outro = !core::SameText(c->Name, nome);
    if (!outro) {
      if (auto* memo = dynamic_cast<ui::TMemo*>(c)) {
        // The list's own lines are put in the key list but not among the named values. Clearing
        // first removes entries from an earlier search, and blank lines are skipped: "10", "" and
        // "20" insert 10 and 20.
        LimpaClausulaIn(memo->Tag);
        for (int l = 0; l < memo->Lines.Count(); ++l)
          if (!core::Trim(memo->Lines[l]).empty()) InsereClausulaIn(memo->Tag, core::Variant(memo->Lines[l]));
      }
      continue;
    }
    if (auto* data = dynamic_cast<ui::TDateEdit*>(c)) {
      // A date of 0 means that the editor is empty, so the search receives a null and not the
      // calendar's day zero.
      valores.emplace_back(c->Name, data->Date() == 0 ? core::Variant::Null() : core::Variant::FromDate(data->Date()));
    } else if (auto* edit = dynamic_cast<ui::TEdit*>(c)) {
      valores.emplace_back(c->Name, core::Variant(edit->Text()));
    } else if (auto* memo = dynamic_cast<ui::TMemo*>(c)) {
      // Another list is given in two forms: its first line as a plain named value and all its
      // non-blank lines in the key list. Labels and buttons match none of these casts and add
      // nothing.
      valores.emplace_back(c->Name, memo->Lines.Count() > 0 ? core::Variant(memo->Lines[0]) : core::Variant::Null());
      LimpaClausulaIn(memo->Tag);
      for (int i = 0; i < memo->Lines.Count(); ++i)
        if (!core::Trim(memo->Lines[i]).empty()) InsereClausulaIn(memo->Tag, core::Variant(memo->Lines[i]));
    }
  }
  core::Variant valor = Pesquisa().Open(sql, 1, 2, 3, pgWordSearch, "", valores);
  if (valor.IsNullOrEmpty()) return;
  if (auto* memo = dynamic_cast<ui::TMemo*>(FindComponent(nome))) memo->Lines.Add(core::VarToStr(valor));
}

// Shows the name that belongs to a typed code, using the parameter's own search query. By
// convention its first column is the code and its second the description. The query runs twice:
// once without rows to learn the first column's name, then filtered by it.
void TF_ImprimeDocumento::descreverParametro(ui::TObject* Sender) {
  auto* edit = dynamic_cast<ui::TEdit*>(Sender);
  if (!edit) return;
  auto* descricao = dynamic_cast<ui::TLabel*>(FindComponent("lblPsq" + edit->Name));
  if (!descricao) return;
  const std::string typed = edit->Text();
  if (typed.empty()) {
    descricao->SetCaption("");
    return;
  }
  const std::string sql = PesquisaDoParametro(*this, edit->Name);
  if (sql.empty()) return;
  db::TQuery q;
  // WHERE 1 = 0 brings the column names without any rows. The line break before the closing
  // bracket matters: a stored text ending in a "--" comment would otherwise swallow the bracket.
  consulta::Prepara(q, "Q_DescreveParametro", "SELECT * FROM (\n" + sql + "\n) WHERE 1 = 0");
  q.Open();
  // With a single column there is nothing to describe the code with, so the caption stays as it
  // is.
  if (q.FieldCount() < 2) return;
  std::string coluna = q.Fields()[0].FieldName();
  q.Close();
  std::string aspas;
  // The column name goes between double quotes in the next statement, so a quote inside it has to
  // be doubled: A"B becomes A""B.
  for (char c : coluna) aspas += c == '"' ? std::string("\"\"") : std::string(1, c);
  q.SQL.Clear();
  // For a first column COD and a typed 7 this ends in WHERE TO_CHAR("COD") = :VALOR_PARAMETRO. The
  // comparison is between texts, so a typed "07" does not find the number 7, and letters find
  // nothing instead of raising a conversion error.
  q.SQL.Add("SELECT * FROM (\n" + sql + "\n) WHERE TO_CHAR(\"" + aspas + "\") = :VALOR_PARAMETRO");
  q.ParamByName("VALOR_PARAMETRO").SetAsString(typed);
  q.Open();
  descricao->SetCaption(q.IsEmpty() ? std::string() : q.Fields()[1].AsString());
}

// F3 does the same as clicking the parameter's search button. Without such a button the key does
// nothing.
void TF_ImprimeDocumento::editParametroKeyDown(ui::TObject* Sender, uint16_t& Key, ui::TShiftState) {
  if (Key != ui::VK_F3) return;
  if (auto* c = dynamic_cast<ui::TComponent*>(Sender))
    if (auto* botao = dynamic_cast<ui::TSpeedButton*>(FindComponent("psq" + c->Name))) botao->Click();
}

void TF_ImprimeDocumento::memoParametroKeyDown(ui::TObject* Sender, uint16_t& Key, ui::TShiftState Shift) {
  if (Key == ui::VK_RETURN && (Shift & ui::ssCtrl)) {
    // Enter moves on as Tab; Ctrl+Enter starts the next item.
    if (auto* memo = dynamic_cast<ui::TMemo*>(Sender)) memo->Lines.Add("");
    // The key is consumed, otherwise the memo would also handle the Enter and could add a second
    // line.
    Key = 0;
    return;
  }
  editParametroKeyDown(Sender, Key, Shift);
}

// --- run-time queries and their parameters -----------------------------------------------------

void TF_ImprimeDocumento::destruirConsultasModelo() {
  // The report reads the pipelines, which read the queries: in that order.
  criarRelatorioModelo();
  // First every link between entries is cut, and the entries are destroyed only afterwards.
  // Without its AfterScroll a master can no longer reopen details during the teardown, and without
  // its data source a detail no longer points into a neighbour that may go first.
  for (auto& c : consultas_) {
    c->pipeline.reset();
    c->query.AfterScroll = nullptr;
    c->query.SetDataSource(nullptr);
  }
  // A separate pass, because a detail anywhere in the list may still use this source until the
  // loop above has finished.
  for (auto& c : consultas_) c->fonte.SetDataSet(nullptr);
  consultas_.clear();
}

// Creates the template's data queries without opening them, so that aplicarParametros can fill
// them first. Search queries are left out. New entries are appended, so the caller empties
// consultas_ beforehand, and executarModelo has already checked the SQL texts with
// consultasValidas.
void TF_ImprimeDocumento::criarConsultasModelo(bool relatorio) {
  db::TQuery q;
  // Queries without a master sort as 0 and come first, so code that opens consultas_ in order
  // opens the top-level ones before their details.
  consulta::Prepara(q, "Q_ConsultasModelo",
                    "SELECT Q.ID_MODELO_DOCUMENTO_QUERY, Q.NOME, Q.COMANDO_SQL, Q.ID_QUERY_MASTER\n"
                    "  FROM KORVA.MODELO_DOCUMENTO_QUERY Q\n"
                    " WHERE Q.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO\n"
                    "   AND NVL(Q.PESQUISA, 0) = 0\n"
                    " ORDER BY NVL(Q.ID_QUERY_MASTER, 0), Q.ID_MODELO_DOCUMENTO_QUERY");
  q.ParamByName("ID_MODELO_DOCUMENTO").SetAsFloat(IdModeloAtual());
  q.Open();
  for (; !q.Eof(); q.Next()) {
    // Each entry is allocated on its own because others keep its address: the data source and the
    // pipeline point to its query, and details point to its source. The vector can grow without
    // moving any of them.
    auto c = std::make_unique<ConsultaRuntime>();
    c->nome = q.FieldByName("NOME").AsString();
    c->principal = q.FieldByName("ID_QUERY_MASTER").IsNull();
    c->id = q.FieldByName("ID_MODELO_DOCUMENTO_QUERY").AsFloat();
    c->mestre = c->principal ? 0 : q.FieldByName("ID_QUERY_MASTER").AsFloat();
    consulta::Prepara(c->query);
    c->query.Name = variante_.prefixoConsulta + c->nome;
    c->query.SQL.SetText(q.FieldByName("COMANDO_SQL").AsString());
    c->fonte.Name = "RBds_" + c->nome;
    c->fonte.SetDataSet(&c->query);
    // Pipelines feed a report layout. A word-processor document reads the query fields directly
    // and needs none.
    if (relatorio) c->pipeline = std::make_unique<report::TDataSetReportData>(c->query);
    consultas_.push_back(std::move(c));
  }
  // Variants without this option leave the queries unlinked: no detail gets a data source, and
  // moving in a master reopens nothing.
  if (!variante_.detalhesPeloMestre) return;
  for (auto& c : consultas_) {
    if (c->principal) {
      const std::string nome = c->nome;
      // Each move in a top-level query reopens its details. The handler keeps a copy of the name,
      // since the loop's reference is gone by the time it runs.
      c->query.AfterScroll = [this, nome](db::TDataSet&) { atualizarConsultasDetalhe(nome); };
      continue;
    }
    // Linked in a second pass, when all sources exist, by comparing the stored master id. A query
    // that names itself as its master is not linked to itself.
    for (auto& m : consultas_)
      if (m.get() != c.get() && m->id == c->mestre) c->query.SetDataSource(&m->fonte);
  }
}

// Closes and reopens the queries whose data source belongs to this master, so they run again for
// its current row. Details that are not open yet are opened too.
void TF_ImprimeDocumento::atualizarConsultasDetalhe(const std::string& mestre) {
  for (auto& c : consultas_) {
    db::TDataSource* fonte = c->query.DataSource();
    if (!fonte || !core::SameText(fonte->Name, "RBds_" + mestre)) continue;
    if (c->query.Active()) c->query.Close();
    c->query.Open();
  }
}

// Checks the stored SQL of all data queries before one of them is created, so a single refused
// text stops the whole template. Search queries are not looked at here, since PesquisaDoParametro
// checks them when used. A template without data queries passes.
bool TF_ImprimeDocumento::consultasValidas() {
  db::TQuery q;
  consulta::Prepara(q, "Q_ConsultasModelo",
                    "SELECT Q.COMANDO_SQL\n"
                    "  FROM KORVA.MODELO_DOCUMENTO_QUERY Q\n"
                    " WHERE Q.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO\n"
                    "   AND NVL(Q.PESQUISA, 0) = 0");
  q.ParamByName("ID_MODELO_DOCUMENTO").SetAsFloat(IdModeloAtual());
  q.Open();
  for (; !q.Eof(); q.Next())
    if (!UmaConsulta(q.Fields()[0].AsString())) return false;
  return true;
}

// Fills the parameters of the queries in consultas_, so it has to run after criarConsultasModelo
// and before the first Open. A value typed in an editor wins over the stored default.
void TF_ImprimeDocumento::aplicarParametros() {
  if (!variante_.parametrosTipados) return;
  db::TQuery p;
  consulta::Prepara(p, "Q_ParametrosModelo",
                    "SELECT P.NOME, P.TIPO, P.VALOR_DEFAULT, P.ORDEM, NVL(P.PARAMETRO_INTERNO, 0) PARAMETRO_INTERNO\n"
                    "  FROM KORVA.MODELO_DOCUMENTO_PARAMETRO P\n"
                    " WHERE P.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO");
  p.ParamByName("ID_MODELO_DOCUMENTO").SetAsFloat(IdModeloAtual());
  p.Open();
  struct Definicao {
    std::string tipo, padrao;
    int ordem = 0;
    bool interno = false;
  };
  // Keyed by the trimmed upper-case name, because a query may write :cliente where the parameter
  // is stored as CLIENTE. Internal parameters are included here.
  std::map<std::string, Definicao> definicoes;
  for (; !p.Eof(); p.Next())
    definicoes[Maiusculas(p.FieldByName("NOME").AsString())] = {
        Maiusculas(p.FieldByName("TIPO").AsString()), p.FieldByName("VALOR_DEFAULT").AsString(),
        static_cast<int>(p.FieldByName("ORDEM").AsInteger()), p.FieldByName("PARAMETRO_INTERNO").AsInteger() == 1};

  // A list reaches the queries through the key list, never as a parameter.
  for (const auto& [nome, d] : definicoes) {
    if (d.tipo != "LISTA DE VALORES") continue;
    // Cleared even when no memo is found or the memo is empty, so that keys left by an earlier run
    // do not filter this one.
    LimpaClausulaIn(d.ordem);
    if (auto* memo = dynamic_cast<ui::TMemo*>(FindComponent(nome)))
      for (int i = 0; i < memo->Lines.Count(); ++i)
        if (!core::Trim(memo->Lines[i]).empty()) InsereClausulaIn(d.ordem, core::Variant(memo->Lines[i]));
  }

  // Converts the text by the parameter's TIPO. A number or date that can't be read becomes null,
  // not an error: "abc" for NUMÉRICO gives a null of type float. The type is set again after Clear
  // so that the null is still bound with one. Other types receive the text as it is.
  auto atribui = [](db::TParam& param, const std::string& tipo, const std::string& texto) {
    if (tipo == "NUMÉRICO") {
      double v = 0;
      if (core::TryStrToFloat(core::Trim(texto), v)) param.SetAsFloat(v);
      else { param.Clear(); param.SetDataType(db::TFieldType::ftFloat); }
    } else if (tipo == "DATA") {
      core::TDateTime v = 0;
      if (core::TryStrToDateTime(core::Trim(texto), v)) param.SetAsDateTime(v);
      else { param.Clear(); param.SetDataType(db::TFieldType::ftDateTime); }
    } else {
      param.SetAsString(texto);
    }
  };
  for (auto& c : consultas_) {
    db::TParams& params = c->query.Params();
    for (int i = 0; i < params.Count(); ++i) {
      db::TParam& param = params[i];
      auto def = definicoes.find(core::UpperCase(param.Name()));
      // A query parameter with no definition in the template is left untouched, and so is a list,
      // whose values went to the key list above.
      if (def == definicoes.end() || def->second.tipo == "LISTA DE VALORES") continue;
      const Definicao& d = def->second;
      // A visible parameter first takes its default, an internal one just its data type and no
      // value. The editor below may then replace it: with default "1" and a typed "25", the query
      // gets 1 and then 25.
      if (!d.interno) atribui(param, d.tipo, d.padrao);
      else if (d.tipo == "NUMÉRICO") param.SetDataType(db::TFieldType::ftFloat);
      else if (d.tipo == "DATA") param.SetDataType(db::TFieldType::ftDateTime);
      else if (d.tipo == "CARACTER") param.SetDataType(db::TFieldType::ftString);
      ui::TComponent* editor = FindComponent(param.Name());
      if (auto* data = dynamic_cast<ui::TDateEdit*>(editor)) {
        // An emptied date editor sends null, which also overrides a default set just above.
        if (data->Date() == 0) param.Clear();
        else param.SetAsDateTime(data->Date());
      } else if (auto* edit = dynamic_cast<ui::TEdit*>(editor)) {
        atribui(param, d.tipo, edit->Text());
      }
    }
  }
}

// --- the run -----------------------------------------------------------------------------------

void TF_ImprimeDocumento::B_VisualizaClick(ui::TObject* Sender) { executarModelo(Sender == B_Imprime, Sender); }

// Runs the template chosen in edtDocumento: finds its row, checks its queries, then previews or
// prints it. TIPO "R" goes to the report engine and other types to the word-processor path. The
// button click and the calls without a screen both end here.
void TF_ImprimeDocumento::executarModelo(bool imprime, ui::TObject* Sender) {
  const std::string id = core::Trim(edtDocumento->Text());
  if (id.empty()) {
    ui::MessageBoxFlags("Informe um modelo antes !!!", ".:: Advertência ::.", ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  // Frees the queries and the report on each way out, exceptions included. Previewing or printing
  // must therefore be finished when the methods called below return.
  core::ScopeGuard destroi([this] { destruirConsultasModelo(); });
  std::string tipo;
  bool achou = false;
  try {
    Q_Reports.Close();
    Q_Reports.ParamByName("ID_MODELO_DOCUMENTO").SetAsFloat(core::StrToFloat(id));
    Q_Reports.Open();
    achou = !Q_Reports.IsEmpty();
    if (achou) tipo = Q_Reports.FieldByName("TIPO").AsString();
  } catch (const core::EAbort&) {
    // An abort is a silent stop and must keep travelling. Other errors are turned into "template
    // not found" just below.
    throw;
  } catch (const std::exception&) {
    achou = false;
  }
  if (!achou) {
    Aviso(kProblemasModelo);
  } else if (!consultasValidas()) {
    Aviso(kProblemasModelo);
    return;
  }
  if (!imprime) {
    if (tipo == "R") visualizarRelatorioModelo(Sender);
    else visualizarDocumento(Sender);
  } else {
    if (tipo == "R") imprimirRelatorioModelo(Sender);
    else imprimirDocumento(Sender);
  }
}

void TF_ImprimeDocumento::executarSemTela(const TParametrosDocumento& parametros, bool imprime,
                                          ui::TObject* Sender, double idModelo) {
  // Plays the part of a user typing the id: the text is set first, then the exit handler loads the
  // template and builds its editors. The "0" format writes 12 as "12", without decimals.
  edtDocumento->SetText(core::FormatFloat("0", idModelo));
  edtDocumentoExit(edtDocumento);
  // Values go into the editors, not straight into the queries, so aplicarParametros treats both
  // ways of running alike. A name without an editor, such as an internal parameter, is ignored.
  for (const auto& [nome, valor] : parametros) {
    ui::TComponent* editor = FindComponent(nome);
    // A null or empty value empties the date editor, which aplicarParametros later sends as null.
    // Without this, today's date from montarParametros would remain.
    if (auto* data = dynamic_cast<ui::TDateEdit*>(editor)) data->SetDate(valor.IsNullOrEmpty() ? 0 : valor.AsDateTime());
    else if (auto* edit = dynamic_cast<ui::TEdit*>(editor)) edit->SetText(core::VarToStr(valor));
    else if (auto* memo = dynamic_cast<ui::TMemo*>(editor)) memo->SetText(core::VarToStr(valor));
  }
  core::ScopeGuard destroi([this] { destruirConsultasModelo(); });
  executarModelo(imprime, Sender);
}

void TF_ImprimeDocumento::VisualizaDocumentoSemTela(const TParametrosDocumento& parametros, ui::TObject* Sender,
                                                    double idModelo) {
  executarSemTela(parametros, false, Sender, idModelo);
}

void TF_ImprimeDocumento::ImprimeDocumentoSemTela(const TParametrosDocumento& parametros, ui::TObject* Sender,
                                                  double idModelo) {
  executarSemTela(parametros, true, Sender, idModelo);
}

// --- word-processor documents ------------------------------------------------------------------

std::string TF_ImprimeDocumento::detectarEditorTexto() {
  return office::OfficeSuiteProgram().empty() ? "NENHUM" : "OPENOFFICE";
}

// No process is started here. The method forgets the documents of the previous run and reports
// whether the suite's program can be found, with a warning when it can't.
bool TF_ImprimeDocumento::iniciarOpenOffice() {
  fecharEditores();
  if (!office::OfficeSuiteProgram().empty()) return true;
  ui::MessageDlg("Não foi possível iniciar o OpenOffice.\r\nVerifique se este software está instalado!",
                 ui::TMsgDlgType::mtWarning, ui::mbOK);
  return false;
}

void TF_ImprimeDocumento::fecharEditores() {
  // The copies the desktop's program shows stay for the user; the engine
  // only forgets them.
  DocOpenOffice.clear();
}

// Creates and fills the queries, writes the stored template to a temporary file and has
// preencherModelo make the copies from it. Failures end in one warning instead of an exception, so
// callers look at DocOpenOffice to learn whether copies were made.
void TF_ImprimeDocumento::abrirModeloOpenOffice(ui::TObject* Sender) {
  // A run that started the suite itself only opens this template's slot.
  if (!variante_.suitePorExecucao && !iniciarOpenOffice()) return;
  // Index of this template's first copy. If the run already holds 3 documents, its copies start at
  // 3. It must be read after iniciarOpenOffice, which empties the list.
  PrimeiraCopiaModelo = DocOpenOffice.size();
  try {
    destruirConsultasModelo();
    criarConsultasModelo(false);
    aplicarParametros();
    db::TDataSet& modelo = ModeloAtual();
    // The exceptions thrown here serve to reach the common warning below. Their texts are not
    // shown to the user.
    if (!modelo.Active() || modelo.IsEmpty()) throw core::Exception("modelo não encontrado");
    const std::string nome = NomeArquivoSimples(modelo.FieldByName("NOME_ARQUIVO").AsString());
    if (nome.empty()) throw core::Exception("modelo sem nome de arquivo");
    const std::string arquivo = office::CreateTempFile(nome);
    office::WriteFile(arquivo, modelo.FieldByName("MODELO").AsString());
    preencherModelo(arquivo, "OPENOFFICE", Sender);
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception&) {
    ui::MessageDlg("Não foi possível acessar o modelo do OpenOffice.\r\n"
                   "Verifique se existe layout do modelo cadastrado ou se o mesmo não está sendo visualizado!",
                   ui::TMsgDlgType::mtWarning, ui::mbOK);
  }
}

void TF_ImprimeDocumento::abrirDocumentoOpenOffice(const std::string& arquivo, int n, ui::TObject* Sender) {
  // A copy printed is converted, not shown.
  if (Sender != B_Imprime) office::ShellOpen(arquivo);
  (void)n;
}

// Makes one document for each row of each top-level query, replacing the template's fields with
// that row's values. Rows of detail queries produce no documents of their own. A top-level query
// without rows gives no copy at all.
void TF_ImprimeDocumento::preencherModelo(const std::string& arquivo, const std::string&, ui::TObject* Sender) {
  const std::filesystem::path modelo(arquivo);
  auto copia = [&](int n) {
    // The number goes between the name and the extension: carta.odt gives carta0.odt, carta1.odt
    // and so on. It keeps counting across top-level queries, so a second one does not overwrite
    // the copies of the first.
    return (modelo.parent_path() / (modelo.stem().string() + std::to_string(n) + modelo.extension().string()))
        .string();
  };
  int n = 0;
  bool algumaPrincipal = false;
  for (auto& c : consultas_) {
    if (!c->principal) continue;
    algumaPrincipal = true;
    if (!c->query.Active()) c->query.Open();
    for (c->query.First(); !c->query.Eof(); c->query.Next(), ++n) {
      std::map<std::string, std::string> valores;
      for (int i = 0; i < c->query.FieldCount(); ++i) {
        const db::TField& f = c->query.Fields()[i];
        // Field names are stored in upper case, the form in which FillTemplate receives its keys.
        valores[core::UpperCase(f.FieldName())] = f.AsString();
      }
      const std::string destino = copia(n);
      office::FillTemplate(arquivo, destino, valores);
      DocOpenOffice.push_back(destino);
      abrirDocumentoOpenOffice(destino, n, Sender);
    }
  }
  // Without a top-level query there is nothing to fill in, and the template itself becomes the
  // document.
  if (!algumaPrincipal) {
    DocOpenOffice.push_back(arquivo);
    abrirDocumentoOpenOffice(arquivo, 0, Sender);
  }
}

std::string TF_ImprimeDocumento::editorDaExecucao() {
  // When one suite serves the whole run, the editor noted in Software is used. Otherwise the
  // installation is checked again for each document.
  return variante_.suitePorExecucao ? Software : detectarEditorTexto();
}

void TF_ImprimeDocumento::visualizarDocumento(ui::TObject* Sender) {
  if (editorDaExecucao() != "OPENOFFICE") {
    ui::MessageDlg(kSemSoftware, ui::TMsgDlgType::mtError, ui::mbOK);
    return;
  }
  abrirModeloOpenOffice(Sender);
  ui::MessageBoxFlags(kConcluido, ".:: Aviso ::.", ui::MB_OK | ui::MB_ICONINFORMATION);
}

void TF_ImprimeDocumento::imprimirDocumento(ui::TObject* Sender) {
  if (editorDaExecucao() != "OPENOFFICE") {
    ui::MessageDlg(kSemSoftware, ui::TMsgDlgType::mtError, ui::mbOK);
    return;
  }
  // A run that started the suite closes it at its end.
  core::ScopeGuard fecha([this] {
    if (!variante_.suitePorExecucao) fecharEditores();
  });
  imprimirOpenOffice(Sender);
}

// Prints this template's copies one by one: each is converted to PDF, sent to the printer and
// waited for before the next. The first failure ends the method with a warning, so copies already
// sent stay printed and the remaining ones are not sent.
void TF_ImprimeDocumento::imprimirOpenOffice(ui::TObject* Sender) {
  abrirModeloOpenOffice(Sender);
  // No copy was added, because the template failed or its queries had no rows, so there is no
  // point in asking for a printer.
  if (DocOpenOffice.size() <= PrimeiraCopiaModelo) return;
  // Asked once, so all copies of this template share the chosen printer and number of copies.
  if (!variante_.imprimeSemDialogo && !PrintDialog1->Execute()) return;
  const std::string programa = office::OfficeSuiteProgram();
  const std::string impressora = PrintDialog1->PrinterName;
  const int copias = variante_.imprimeSemDialogo ? 1 : std::max(1, PrintDialog1->Copies);
  // Only this template's copies: the original printed every document the
  // suite held open, so a run printed its earlier templates again.
  const std::vector<std::string> copiasModelo(DocOpenOffice.begin() + static_cast<long>(PrimeiraCopiaModelo),
                                              DocOpenOffice.end());
  for (const std::string& documento : copiasModelo) {
    const std::filesystem::path origem(documento);
    const std::string pdf = (origem.parent_path() / (origem.stem().string() + ".pdf")).string();
    std::error_code ec;
    // A PDF of the same name left from before would make a failed conversion look successful in
    // the FileExists test below.
    std::filesystem::remove(pdf, ec);
    // Both signs of success are required: exit code 0 and the file in place, since a converter may
    // return 0 without writing its output.
    if (office::CommandRunner().Run(office::ConvertToPdfCommand(programa, documento, origem.parent_path().string())) !=
            0 ||
        !office::FileExists(pdf)) {
      ui::MessageDlg("Não foi possível converter o documento " + origem.filename().string() + " para PDF.",
                     ui::TMsgDlgType::mtWarning, ui::mbOK);
      return;
    }
    // A title of this run's own, so the wait is for this job alone.
    const std::string titulo =
        std::filesystem::path(pdf).filename().string() + " (" + std::to_string(::getpid()) + "-" + std::to_string(++trabalhos_) + ")";
    if (office::CommandRunner().Run(office::PrintCommand(pdf, impressora, copias, titulo)) != 0) {
      ui::MessageDlg("Não foi possível imprimir o documento " + origem.filename().string() + ".",
                     ui::TMsgDlgType::mtWarning, ui::mbOK);
      return;
    }
    esperarImpressao(impressora, titulo);
  }
  ui::MessageBoxFlags(kConcluido, ".:: Aviso ::.", ui::MB_OK | ui::MB_ICONINFORMATION);
}

// A queue that can't be read counts as empty, so a problem with the print service ends the wait
// instead of failing a job that was already sent.
int TF_ImprimeDocumento::contarTrabalhosImpressao(const std::string& impressora, const std::string& titulo) {
  try {
    return FilaImpressao().TrabalhosPendentes(impressora, titulo);
  } catch (const std::exception&) {
    return 0;
  }
}

void TF_ImprimeDocumento::esperarImpressao(const std::string& impressora, const std::string& titulo) {
  constexpr int kPasso = 500;
  // The limit in seconds becomes steps of half a second. A limit of 2 would give 4 steps: the
  // first wait below and up to 3 in the loop.
  const int maximoPassos = static_cast<int>(kEsperaMaximaImpressao * 1000 / kPasso);
  const core::TDateTime inicio = core::Now();
  IFilaImpressao& fila = FilaImpressao();
  // Waits once before the first count, because a job just sent may not be listed yet and would
  // look finished.
  fila.Esperar(kPasso);
  for (int passo = 1; passo < maximoPassos && contarTrabalhosImpressao(impressora, titulo) >= 1; ++passo) {
    // Dates count in days, so the difference times 86400 gives seconds. The clock covers slow
    // queue queries, which the step count does not see, while the step count still ends the loop
    // if the clock is set back.
    if ((core::Now() - inicio) * 86400.0 >= kEsperaMaximaImpressao) break;
    fila.Esperar(kPasso);
  }
}

// --- report templates --------------------------------------------------------------------------

void TF_ImprimeDocumento::criarRelatorioModelo() {
  // The report is made by loading its layout (prepararRelatorioModelo);
  // here the old one goes.
  if (CurrentReport) CurrentReport->Free();
  // Cleared so that a second call, which happens in prepararRelatorioModelo and in the destructor,
  // does not free the same report twice.
  CurrentReport = nullptr;
}

std::string TF_ImprimeDocumento::layoutDoModelo() {
  db::TDataSet& modelo = ModeloAtual();
  if (!modelo.Active() || modelo.IsEmpty()) return "";
  // Without layoutPorDescricao the layout comes from the current template's own row. No row gives
  // an empty layout text.
  if (!variante_.layoutPorDescricao) return modelo.FieldByName("MODELO").AsString();
  // By description, among the templates the user may use (the lowest id
  // when two share it).
  db::TQuery q;
  consulta::Prepara(q, "Q_LayoutModelo",
                    "SELECT MODELO.MODELO\n"
                    "  FROM KORVA.MODELO_DOCUMENTO MODELO\n"
                    " WHERE MODELO.DESCRICAO = :DESCRICAO\n"
                    "   AND " + ModelosDoUsuario("MODELO.ID_GRUPO_DOCUMENTO_PASTA") + "\n"
                    " ORDER BY MODELO.ID_MODELO_DOCUMENTO");
  q.ParamByName("DESCRICAO").SetAsString(modelo.FieldByName("DESCRICAO").AsString());
  q.Open();
  return q.IsEmpty() ? std::string() : q.Fields()[0].AsString();
}

// Rebuilds the report from nothing in a fixed order: free the old report and queries, create
// queries with pipelines, fill the parameters, open, then load the layout over the pipelines.
// Opening before aplicarParametros would run the queries without their values.
void TF_ImprimeDocumento::prepararRelatorioModelo() {
  criarRelatorioModelo();
  destruirConsultasModelo();
  criarConsultasModelo(true);
  aplicarParametros();
  report::TPipelines pipelines;
  for (auto& c : consultas_) {
    // A detail may already be open here, since its master's AfterScroll opens it when the master
    // moves.
    if (!c->query.Active()) c->query.Open();
    // The layout finds its data by the query's NOME. The map holds plain pointers that consultas_
    // owns, so the report has to be freed before the queries are.
    pipelines[c->nome] = c->pipeline.get();
  }
  db::TDataSet& modelo = ModeloAtual();
  const bool semLinha = !modelo.Active() || modelo.IsEmpty();
  CurrentReport = report::LoadLayout(this, layoutDoModelo(), pipelines);
  CurrentReport->Name = "CurrentReport";
  CurrentReport->Title = semLinha ? std::string() : modelo.FieldByName("DESCRICAO").AsString();
}

void TF_ImprimeDocumento::visualizarRelatorioModelo(ui::TObject* Sender) {
  prepararRelatorioModelo();
  Preview(Sender, *CurrentReport);
}

void TF_ImprimeDocumento::imprimirRelatorioModelo(ui::TObject*) {
  prepararRelatorioModelo();
  CurrentReport->DeviceType = "Printer";
  if (variante_.imprimeSemDialogo) {
    // With the dialog switched off, the report takes the printer already set in PrintDialog1, the
    // same one imprimirOpenOffice uses for documents.
    CurrentReport->ShowPrintDialog = false;
    CurrentReport->PrinterName = PrintDialog1->PrinterName;
  }
  CurrentReport->Print();
}

}  // namespace nf::edoc
