// TF_Consultar_Eventos_NFe ("Consultar Eventos NF-e"): the events the
// authority registered for one NF-e (cancellation, correction letters...).
// "&Localizar" fetches them from the document manager named by the company's
// xml_* parameters (which may be another manager than the one of the
// manager form), stores the ones not yet kept in KORVA_NFE.NOTA_FISCAL_EVENTOS
// and lists them; "&Baixar XML" saves the ticked events' XML into a folder.
//
// Lifetime: the caller creates the window into F_Consultar_Eventos_NFe and
// calls ConsultaEventosNFe, which shows it modally; closing the window frees
// it (close action caFree), and the variable is cleared when it goes. A
// caller that also releases it afterwards does no harm (release is once).
//
// Search: every fault ends it with its message and stores nothing more;
// events stored before a fault stay.
#pragma once
#include <string>

#include "edoc/ClienteEDoc.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataAware.h"
#include "platform/ui/Grid.h"
#include "runtime/BaseForms.h"

namespace nf::edoc {

class TF_Consultar_Eventos_NFe;
// The events window while one exists.
extern TF_Consultar_Eventos_NFe* F_Consultar_Eventos_NFe;

// One event line of the manager's reply (fields handle, date and time,
// type, protocol, state, reason, XML).
struct TEventoNFe {
  double handle = 0;
  std::string dataHora, tipo, protocolo, situacao, motivo, xml;
};
// Reads one event line: the fields at each delimiter, the XML taking the
// rest of the line. Raises core::Exception for a line of fewer than seven
// fields and core::EConvertError for a handle that is not a whole number.
TEventoNFe LerEventoNFe(const std::string& linha, const std::string& delimitador);
// The date of the manager's "yyyy-mm-dd..." text (characters 9-10 the day,
// 6-7 the month, 1-4 the year), without time; Null for an empty text.
core::Variant DataEventoNFe(const std::string& texto);
// The event's file name: access key + "_" + type + "_" + id + ".xml", with
// every character that could leave the folder or is not allowed in a file
// name replaced by "_".
std::string NomeArquivoEventoNFe(const std::string& chave, const std::string& tipo, double id);

class TF_Consultar_Eventos_NFe : public TF_Global_Form5 {
public:
  explicit TF_Consultar_Eventos_NFe(ui::TComponent* owner);
  ~TF_Consultar_Eventos_NFe() override;
  std::string className() const override { return "TF_Consultar_Eventos_NFe"; }

  // --- data (sources after their queries) -------------------------------------
  db::TQuery Q_NFe, Q_Eventos, Q_ParametrosEDoc;
  db::TDataSource DS_NFe, DS_Eventos;
  // The form's own manager client.
  TClienteEDoc IdHTTP;
  std::string ServerURL;
  std::string e_delimitador;

  // --- components ---------------------------------------------------------------
  ui::TSpeedButton *B_Imprime, *B_Exportar, *B_Visualiza;  // "&Localizar", "&Baixar XML", "&Sair"
  ui::TGroupBox* GroupNFe;
  ui::TDBText *DBTextId, *DBTextTipo, *DBTextDocumento, *DBTextChaveAcesso, *DBTextEntidade, *DBTextRazaoSocial,
      *DBTextEmissao, *DBTextValor, *DBTextSituacao, *DBTextModo, *DBTextProtocolo, *DBTextFeitoPor;
  ui::TGroupBox* GroupCancelamento;
  ui::TDBText *DBTextProtocoloCancelamento, *DBTextUsuarioCancelamento;
  ui::TGroupBox* GroupEventos;
  ui::TcxGrid* cxGridEventos;
  ui::TcxGridDBTableView* cxGridEventosDBTableView;
  ui::TPanel* PanelSelecao;
  ui::TSpeedButton *b_SelecionarTodos, *b_DesmarcarTodos, *b_InverterSelecao;

  // --- entry point ----------------------------------------------------------------
  void ConsultaEventosNFe(double id_nota_fiscal);

  // --- operations -------------------------------------------------------------------
  // Reopens Q_ParametrosEDoc for the session's company, checks it and sets up
  // the client; false (after the warning) when a setting is missing.
  bool ConfiguraConexao();
  void MarcaEventos(int valor);
  void InverteEventos();

  // --- handlers -------------------------------------------------------------------------
  void FormClose(ui::TObject* Sender, ui::TCloseAction& Action);
  void B_ImprimeClick(ui::TObject* Sender);
  void B_ExportarClick(ui::TObject* Sender);
  void B_VisualizaClick(ui::TObject* Sender);
  void b_SelecionarTodosClick(ui::TObject* Sender);
  void b_DesmarcarTodosClick(ui::TObject* Sender);
  void b_InverterSelecaoClick(ui::TObject* Sender);

private:
  void GravaEvento(const TEventoNFe& evento);
  template <class F>
  void PercorreEventos(F&& f);
};

}  // namespace nf::edoc
