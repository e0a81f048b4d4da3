// TF_ImprimeDocumento ("Impressão de Documentos"): the document templates
// users keep in KORVA.MODELO_DOCUMENTO (contracts, declarations, terms),
// picked by id, with a panel of the template's own typed parameters, and
// previewed or printed; or printed without showing the dialog
// (ImprimeDocumentoSemTela), as the manager's commitment term does.
//
// A template carries its SQL queries (KORVA.MODELO_DOCUMENTO_QUERY) and its
// parameters (KORVA.MODELO_DOCUMENTO_PARAMETRO). Its data queries are built
// at each preview or print as "RBqry_" + NOME with the data source
// "RBds_" + NOME (and, for a report template, the pipeline "RBpp_" + NOME
// whose user name is NOME), and destroyed by those names after it:
//   none --preview/print--> built, parameters applied --run ends--> none
// A data query is opened as stored, but only when it is one SELECT (or
// WITH) statement.
//
// Two kinds of template:
//   TIPO "R"   MODELO holds a stored report layout (StoredLayout.h),
//              previewed in TF_Preview or printed;
//   any other  MODELO holds a word-processor file (.docx or .odt) whose
//              "<<COLUMN>>" placeholders are filled with the rows of the
//              top-level queries, one copy per row (office/Templates.h).
//              Previewing opens the copies with the desktop's program;
//              printing converts each to PDF with the headless office suite
//              and prints it, waiting for its job to leave the queue. Both
//              need the suite ("OPENOFFICE"); without it ("NENHUM") they
//              say so and stop.
// Who may use a template: its folder belongs to a document group that
// lists the session user (compared for equality).
//
// The CT-e documents dialog (eDocImpressaoDocumentos.h) runs the same engine
// over its own template rows, with the differences of its row of
// TVarianteMotor (run-time query names, master-detail queries, untyped
// parameters, the suite started once per run, printing without a dialog,
// report layouts read by description).
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "forms/Impressao.h"
#include "platform/core/Variant.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Controls.h"

namespace nf::edoc {

// The print queue the engine waits on after each document it prints.
class IFilaImpressao {
public:
  virtual ~IFilaImpressao() = default;
  // Jobs of `impressora` ("" the default) titled `titulo` still queued.
  virtual int TrabalhosPendentes(const std::string& impressora, const std::string& titulo) = 0;
  // Waits `ms` milliseconds.
  virtual void Esperar(int ms) = 0;
};
// nullptr restores the system's queue (CUPS) and a real wait.
void SetFilaImpressao(std::shared_ptr<IFilaImpressao> fila);
IFilaImpressao& FilaImpressao();
// The longest the engine waits for one job (seconds of the process clock,
// and at most this many 500 ms steps): a job that never leaves the queue
// does not hold the screen for ever.
inline constexpr double kEsperaMaximaImpressao = 120;

// How one dialog runs the engine: each field a difference from the
// template dialog's own way (the defaults).
struct TVarianteMotor {
  // Run-time data queries are named this + NOME.
  const char* prefixoConsulta = "RBqry_";
  // The template's parameters type and default the queries' parameters and
  // its editors give their values; false: parameters stay untyped and
  // unset (the templates read their document from the key list).
  bool parametrosTipados = true;
  // A detail query reads its master's current row (data source "RBds_" +
  // master) and a top-level query refreshes its details when it scrolls.
  bool detalhesPeloMestre = false;
  // The caller starts the office suite once per run (into Software) and
  // closes it at the end; each template only uses it.
  bool suitePorExecucao = false;
  // Printing goes to the form's current printer, one copy, without the
  // print dialog.
  bool imprimeSemDialogo = false;
  // A report template's layout is read by the template's DESCRICAO (among
  // the user's templates), not from the template row itself.
  bool layoutPorDescricao = false;
};

// The template dialog's own engine, and the CT-e documents dialog's.
inline constexpr TVarianteMotor kMotorModelo{};
inline constexpr TVarianteMotor kMotorDocumentosCTe{.prefixoConsulta = "RBspd_",
                                                    .parametrosTipados = false,
                                                    .detalhesPeloMestre = true,
                                                    .suitePorExecucao = true,
                                                    .imprimeSemDialogo = true,
                                                    .layoutPorDescricao = true};

// The condition on a template's folder column that keeps the session user's
// templates (his document groups' folders).
std::string ModelosDoUsuario(const std::string& colunaPasta);

// The parameters given to a template printed without the dialog: editor
// name and value (a list's value is its whole text, lines joined by CR LF).
using TParametrosDocumento = std::vector<std::pair<std::string, core::Variant>>;

class TF_ImprimeDocumento : public TF_Print_Form5 {
public:
  explicit TF_ImprimeDocumento(ui::TComponent* owner) : TF_ImprimeDocumento(owner, kMotorModelo) {}
  ~TF_ImprimeDocumento() override;
  std::string className() const override { return "TF_ImprimeDocumento"; }

  ui::TEdit* edtDocumento;
  ui::TSpeedButton* btnDocumento;
  ui::TLabel* lblDocumento;
  ui::TGroupBox* gbParametros;
  db::TQuery Q_Reports;      // the template row (:ID_MODELO_DOCUMENTO)
  db::TQuery qryParametros;  // its parameters that are not internal, by ORDEM

  std::string NovoDocumento, AntigoDocumento;
  // The private temporary folder, with its closing "/".
  std::string DiretorioTemp;
  report::TReport* CurrentReport = nullptr;
  // The filled copies of the templates of this run, in order; the current
  // template's start at PrimeiraCopiaModelo (its slot).
  std::vector<std::string> DocOpenOffice;
  size_t PrimeiraCopiaModelo = 0;
  // The suite found when the run started ("OPENOFFICE" or "NENHUM"), for a
  // variant that checks it once per run.
  std::string Software;
  // The screen's height: the dialog grows with its parameters while it
  // stays at least 70 pixels shorter.
  int AlturaTela = 768;

  // The run-time query prefix + NOME ("RBqry_", see TVarianteMotor), data
  // source "RBds_" + NOME or pipeline "RBpp_" + NOME of the current
  // template; nullptr when none.
  db::TQuery* ConsultaModelo(const std::string& nome) const;
  db::TDataSource* FonteDadosModelo(const std::string& nome) const;
  report::TReportData* PipelineModelo(const std::string& nome) const;

  void FormCreate(ui::TObject* Sender) override;
  void FormClose(ui::TObject* Sender);
  void btnDocumentoClick(ui::TObject* Sender);
  void edtDocumentoEnter(ui::TObject* Sender);
  void edtDocumentoChange(ui::TObject* Sender);
  void edtDocumentoKeyDown(ui::TObject* Sender, uint16_t& Key, ui::TShiftState Shift);
  void edtDocumentoExit(ui::TObject* Sender);
  void gbParametrosEnter(ui::TObject* Sender);
  // Both toolbar buttons: the sender says which.
  void B_VisualizaClick(ui::TObject* Sender) override;
  void B_ImprimeClick(ui::TObject* Sender) override { B_VisualizaClick(Sender); }

  void VisualizaDocumentoSemTela(const TParametrosDocumento& parametros, ui::TObject* Sender, double idModelo);
  void ImprimeDocumentoSemTela(const TParametrosDocumento& parametros, ui::TObject* Sender, double idModelo);

  // The parameter panel of the template in edtDocumento.
  void montarParametros();
  void limparParametros();
  void aplicarParametros();
  void criarConsultasModelo(bool relatorio);
  void destruirConsultasModelo();
  // After a top-level query scrolled: every detail query of that master
  // opened (when closed) and refreshed.
  void atualizarConsultasDetalhe(const std::string& mestre);
  // COMANDO_SQL of the search query of the template's parameter `nome`
  // (upper-case comparison); "" when it has none.
  std::string comandoPesquisaParametro(const std::string& idModelo, const std::string& nome);
  void pesquisarParametro(ui::TObject* Sender);
  void pesquisarParametroLista(ui::TObject* Sender);
  void descreverParametro(ui::TObject* Sender);
  void editParametroKeyDown(ui::TObject* Sender, uint16_t& Key, ui::TShiftState Shift);
  void memoParametroKeyDown(ui::TObject* Sender, uint16_t& Key, ui::TShiftState Shift);

  // "OPENOFFICE" when the headless office suite is installed, else "NENHUM".
  std::string detectarEditorTexto();
  bool iniciarOpenOffice();
  void fecharEditores();
  void abrirModeloOpenOffice(ui::TObject* Sender);
  void abrirDocumentoOpenOffice(const std::string& arquivo, int n, ui::TObject* Sender);
  void preencherModelo(const std::string& arquivo, const std::string& tipo, ui::TObject* Sender);
  void visualizarDocumento(ui::TObject* Sender);
  void imprimirDocumento(ui::TObject* Sender);
  void imprimirOpenOffice(ui::TObject* Sender);
  // Jobs of the printer titled so still in its queue (failures count 0).
  int contarTrabalhosImpressao(const std::string& impressora, const std::string& titulo);
  void criarRelatorioModelo();
  void visualizarRelatorioModelo(ui::TObject* Sender);
  void imprimirRelatorioModelo(ui::TObject* Sender);

protected:
  TF_ImprimeDocumento(ui::TComponent* owner, const TVarianteMotor& variante);
  // The template being run: its row (ID_MODELO_DOCUMENTO, DESCRICAO, TIPO,
  // NOME_ARQUIVO, MODELO) and id. The dialog's own: Q_Reports and the id
  // typed in edtDocumento.
  virtual db::TDataSet& ModeloAtual() { return Q_Reports; }
  virtual double IdModeloAtual();
  // Whether every data query of the current template is one SELECT.
  bool consultasValidas();
  const TVarianteMotor& variante_;

private:
  struct ConsultaRuntime;
  void executarModelo(bool imprime, ui::TObject* Sender);
  void executarSemTela(const TParametrosDocumento& parametros, bool imprime, ui::TObject* Sender, double idModelo);
  std::string editorDaExecucao();
  std::string layoutDoModelo();
  void esperarImpressao(const std::string& impressora, const std::string& titulo);
  void prepararRelatorioModelo();
  std::vector<std::unique_ptr<ConsultaRuntime>> consultas_;
  int trabalhos_ = 0;
};

}  // namespace nf::edoc
