// The correction letters (CC-e) of one authorised NF-e: the list window
// TF_CartaCorrecaoEletronica, its text dialog TF_CartaCorrecaoEletronicaDetalhe
// and its print dialog TF_CartaCorrecaoEletronicaImpressao.
//
// The list shows the letters stored in KORVA_NFE.NOTA_FISCAL_CCE for the
// invoice; "&Novo" opens the text dialog, whose "&OK" sends a letter through
// the document manager, stores it when the manager registered it and mails
// the event's XML to the recipient.
//
// Lifetime: the caller creates the list window, calls gerenciarCCE (which
// shows it modally and may end in the silent abort when the invoice is not
// authorised) and releases it. The list window creates the text dialog when
// it is created and frees it with itself; each print creates and releases
// its own print dialog.
//
// A letter's states (one stored state):
//   (typed) --enviarCCE: consult AUTORIZADA, manager AUTORIZADA-->  REGISTERED
//           (inserted, given its protocol and committed in one transaction)
//   (typed) --any refusal or fault-->  nothing stored; the dialog stays open
//   REGISTERED --mailing-->  REGISTERED with its last-mail stamp
// The send never raises: it reports every fault in the dialog's log and in
// a box.
#pragma once
#include <cstdint>
#include <string>

#include "edoc/ClienteEDoc.h"
#include "forms/DetailGrid5.h"
#include "forms/EntryGrid5.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataAware.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menus.h"
#include "runtime/BaseForms.h"

namespace nf::edoc {

class TF_CartaCorrecaoEletronica;
class TF_CartaCorrecaoEletronicaDetalhe;

// The list window while one exists, and its text dialog.
extern TF_CartaCorrecaoEletronica* F_CartaCorrecaoEletronica;
extern TF_CartaCorrecaoEletronicaDetalhe* F_CartaCorrecaoEletronicaDetalhe;

// State of the last exchange with the manager, shared by every list window
// of the module (see the window's operations for who sets and resets what).
extern std::string situacaoRetorno;
extern std::string motivoRetorno;
extern std::string protocoloRetorno;
extern std::string mensagemRetorno;
extern uint8_t statusEmail;  // 1 when the last mailing reached every address
extern std::string cStat;    // "135" once the current send's letter is registered

// The event text of a letter: "ç"/"Ç" become "c"/"C"; letters (accented
// ones included) and digits, blanks and the characters
// < > ! @ # $ % ¨ & * ( ) _ - + = { } [ ] ? ; : , . | / " ~ ^ ´ ` stay; a
// carriage return becomes two blanks; everything else (line feeds, tabs,
// apostrophes, backslashes...) is dropped. Characters are the code points of
// the UTF-8 text.
std::string LimpaTextoCorrecao(const std::string& texto);

class TF_CartaCorrecaoEletronica : public TF_EntryGrid5 {
public:
  explicit TF_CartaCorrecaoEletronica(ui::TComponent* owner);
  ~TF_CartaCorrecaoEletronica() override;
  std::string className() const override { return "TF_CartaCorrecaoEletronica"; }

  // --- data (sources after their queries) -------------------------------------
  db::TQuery Q_NFe, Q_buscaEvento, Q_DadosEmail, Q_Parametros, Q_UsuarioPreferencias;
  db::TDataSource DS_NFe;
  // The window's own manager client, set up by setarParametrosCookie.
  TClienteEDoc IdHTTP1;
  int16_t idEvento = 0;
  std::string ServerURL;
  std::string Delimitador;

  // --- components ---------------------------------------------------------------
  ui::TPanel* PanelNota;
  ui::TLabel *lblCodigo, *lblEspecie, *lblSerie, *lblNumero, *lblChaveAcesso, *lblDataEmissao,
      *lblDataEntradaSaida, *lblCodigoClienteFornecedor, *lblCnpjCpf, *lblRazaoSocial, *lblValorTotal;
  ui::TDBText *DBTextCodigo, *DBTextEspecie, *DBTextSerie, *DBTextNumero, *DBTextChaveAcesso, *DBTextDataEmissao,
      *DBTextDataEntradaSaida, *DBTextCodigoEntidade, *DBTextCnpjCpf, *DBTextRazaoSocial, *DBTextValorTotal;
  ui::TcxGrid* cxGrid1;
  ui::TcxGridDBTableView* cxGrid1DBTableView1;
  ui::TMenuItem* Preview1;

  // --- entry point ------------------------------------------------------------------
  // Loads the invoice and its letters and shows the window; `qtdeCCe` gets
  // the number of letters stored for the invoice when it closes. An invoice
  // not authorised gets the warning and the silent abort (core::EAbort).
  void gerenciarCCE(int32_t id_nota_fiscal, int16_t& qtdeCCe);

  // --- operations ---------------------------------------------------------------------
  void enviarCCE(ui::TObject* Sender);
  void EnviarXMLCCeDestinatario(bool reenviandoEmail);
  // Consults the invoice at the manager; the motive it read.
  std::string consultarNFeManagerEdoc();
  // Sets up IdHTTP1 for the invoice's company; a missing parameter raises
  // its own message ("Atenção! Host não configurado!"...).
  void setarParametrosCookie();
  // Raises the manager's message when the reply holds "EXCEPTION" (upper
  // case exactly): the text after its first two delimiters.
  void validaException(const std::string& retorno) const;
  // Reads situation, motive and protocol of a reply; kind "C" (consult) or
  // "T" (send). Returns the motive a consult read ("" for a send).
  std::string validaRetorno(const std::string& retorno, const std::string& tipo);
  std::string removeCaracteresEnter(const std::string& texto) const { return LimpaTextoCorrecao(texto); }
  void exibirLog(const std::string& texto, ui::TColor cor);
  void Atualiza_Tela();
  void setaLabelsNotaEntradaSaida(int16_t tipoDocumento);
  std::string getcStat() const { return cStat; }
  uint8_t getcStatusEmail() const { return statusEmail; }
  // The user's private temporary folder (ends with "/").
  std::string retornaPastaTemporaria() const;

  // --- handlers ------------------------------------------------------------------------
  void FormCreate(ui::TObject* Sender) override;
  void FormShow(ui::TObject* Sender) override;
  void FormDestroy(ui::TObject* Sender) override;
  void B_NovoClick(ui::TObject* Sender);
  void B_Pesquisa_PrincipalClick(ui::TObject* Sender);
  void B_FiltroClick(ui::TObject* Sender) override;
  void B_PrintClick(ui::TObject* Sender) override;
  void Filtro1Click(ui::TObject* Sender) override;
  void Preview1Click(ui::TObject* Sender);
  void Imprime1Click(ui::TObject* Sender) override;
  void MainTableAfterPost(db::TDataSet& DataSet) override;
  void Q_NFeAfterOpen(db::TDataSet& DataSet);
  void cxGrid1DBTableView1CustomDrawCell(ui::TcxGridDBTableView& Sender, ui::TGridCanvas& ACanvas, int record,
                                         ui::TcxGridColumn& AColumn, bool selected, bool& ADone);

private:
  std::string Chave() const;
  void ReabreLista(const core::Variant& id);
};

class TF_CartaCorrecaoEletronicaDetalhe : public TF_DetailGrid5 {
public:
  explicit TF_CartaCorrecaoEletronicaDetalhe(ui::TComponent* owner);
  std::string className() const override { return "TF_CartaCorrecaoEletronicaDetalhe"; }

  // The list window whose enviarCCE "&OK" runs; it owns this dialog.
  TF_CartaCorrecaoEletronica* Lista = nullptr;

  ui::TLabel *lblTextoCorrecao, *lblProgresso;
  ui::TMemo* cxMemoTextoCorrecao;
  ui::TRichEdit* logProgresso;

  void habilitarControles(bool habilita);
  void limparFormulario();
  void B_GravaClick(ui::TObject* Sender) override;
  void B_SairClick(ui::TObject* Sender) override;
};

class TF_CartaCorrecaoEletronicaImpressao : public TF_Single_Form5 {
public:
  // `lista` is the window whose client, parameters and preferences the print
  // uses; it must outlive the dialog.
  TF_CartaCorrecaoEletronicaImpressao(ui::TComponent* owner, TF_CartaCorrecaoEletronica& lista);
  std::string className() const override { return "TF_CartaCorrecaoEletronicaImpressao"; }

  TF_CartaCorrecaoEletronica& Lista;
  ui::TSpeedButton* B_Print;
  ui::TGroupBox* GroupBoxEdoc;
  ui::TLabel* lblImpressao;
  ui::TCheckBox* CheckUtilizaImpressaoEdoc;
  ui::TComboBox* ComboBoxImpressoras;

  // The printers of `impressoras` (";"-separated, trimmed, empty ones left
  // out); the one named `salva` is selected, else the first.
  void carregarImpressorasEdoc(const std::string& impressoras, const std::string& salva);
  // The selected printer when the box is ticked and it is not the first
  // (the manager's default); "" otherwise.
  std::string impressoraEdocSelecionada() const;

  void FormShow(ui::TObject* Sender) override;
  void CheckUtilizaImpressaoEdocClick(ui::TObject* Sender);
  void B_PrintClick(ui::TObject* Sender);
};

}  // namespace nf::edoc
