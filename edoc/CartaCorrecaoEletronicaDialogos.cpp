// The correction letters' text dialog (the letter's text and the send's
// progress) and print dialog (the manager's printer or the desktop's).
#include "edoc/CartaCorrecaoEletronica.h"

#include "forms/ImpressaoArquivos.h"
#include "platform/core/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"

namespace nf::edoc {

namespace {

using consulta::Texto;

// Opens both messages of B_GravaClick, alone when the e-mail went out and followed by a warning
// when it did not, so the wording stays the same in both.
const char* const kEnviada = "Carta de Correção enviada com sucesso! ";

}  // namespace

// --- text dialog ------------------------------------------------------------------------

TF_CartaCorrecaoEletronicaDetalhe::TF_CartaCorrecaoEletronicaDetalhe(ui::TComponent* owner)
    : TF_DetailGrid5(owner) {
  Name = "F_CartaCorrecaoEletronicaDetalhe";
  SetCaption("Carta de Correcao Eletrônica Detalhe");
  Width = 640;
  Height = 480;
  // Novo1 has to be hidden along with B_Novo, since each is a control of its own and one left
  // visible would still offer "new" in this dialog.
  B_Novo->SetVisible(false);
  Novo1->Visible = false;
  B_Grava->SetCaption("&OK");
  // The window's own caption in every language, after the base's entry.
  siLang_F_DetailGrid5->Add("B_Grava", "Caption", "&OK", "&OK", "&OK");

  lblTextoCorrecao = ui::Place<ui::TLabel>(*this, this, "lblTextoCorrecao");
  lblTextoCorrecao->SetCaption("Texto da Correção");
  lblTextoCorrecao->Left = 8;
  lblTextoCorrecao->Top = 44;
  cxMemoTextoCorrecao = ui::Place<ui::TMemo>(*this, this, "cxMemoTextoCorrecao");
  cxMemoTextoCorrecao->Left = 8;
  cxMemoTextoCorrecao->Top = 62;
  cxMemoTextoCorrecao->Width = 616;
  cxMemoTextoCorrecao->Height = 180;
  cxMemoTextoCorrecao->ScrollBars = ui::TScrollStyle::ssVertical;
  // Zero means no length limit in the VCL convention, so the memo itself does not cut a long text.
  cxMemoTextoCorrecao->MaxLength = 0;
  lblTextoCorrecao->FocusControl = cxMemoTextoCorrecao;
  lblProgresso = ui::Place<ui::TLabel>(*this, this, "lblProgresso");
  lblProgresso->SetCaption("Progresso da Operação");
  lblProgresso->Left = 8;
  lblProgresso->Top = 250;
  logProgresso = ui::Place<ui::TRichEdit>(*this, this, "logProgresso");
  logProgresso->Left = 8;
  logProgresso->Top = 268;
  logProgresso->Width = 616;
  logProgresso->Height = 170;
  lblProgresso->FocusControl = logProgresso;
  FirstTabField = cxMemoTextoCorrecao;
}

// Switches the two buttons and the memo together. logProgresso is left out on purpose of its use:
// its lines stay readable while the rest is disabled.
void TF_CartaCorrecaoEletronicaDetalhe::habilitarControles(bool habilita) {
  B_Grava->SetEnabled(habilita);
  B_Sair->SetEnabled(habilita);
  cxMemoTextoCorrecao->SetEnabled(habilita);
}

// The log is cleared with the text, so the next letter does not start under the progress lines of
// the previous one.
void TF_CartaCorrecaoEletronicaDetalhe::limparFormulario() {
  cxMemoTextoCorrecao->Clear();
  logProgresso->Clear();
}

// The send itself runs in the list window. This handler then reads the outcome back from Lista, so
// enviarCCE must have returned before getcStat and getcStatusEmail are asked.
void TF_CartaCorrecaoEletronicaDetalhe::B_GravaClick(ui::TObject* Sender) {
  // Without a list window there is nothing to send through, so the click does nothing and the
  // dialog stays open.
  if (!Lista) return;
  Lista->enviarCCE(Sender);
  if (Lista->getcStat() != "135") return;  // the dialog stays, with its log
  // The letter is already registered at this point, status 135 being the tax authority's code for
  // an event registered and linked to its invoice. A status other than 1 therefore turns the
  // message into a warning about the e-mail, not into a failed send.
  if (Lista->getcStatusEmail() == 1)
    ui::MessageDlg(kEnviada, ui::TMsgDlgType::mtInformation, ui::mbOK);
  else
    ui::MessageDlg(std::string(kEnviada) +
                       "\rATENÇÃO: Ocorreu um erro de envio de e-mail do xml ao destinatário. Por favor execute o "
                       "reenvio de e-mail manualmente na tela anterior.",
                   ui::TMsgDlgType::mtWarning, ui::mbOK);
  // Reached with or without the e-mail, because leaving the dialog open after a registered letter
  // would invite sending the same text again.
  Close();
}

void TF_CartaCorrecaoEletronicaDetalhe::B_SairClick(ui::TObject*) { Close(); }

// --- print dialog ------------------------------------------------------------------------

TF_CartaCorrecaoEletronicaImpressao::TF_CartaCorrecaoEletronicaImpressao(ui::TComponent* owner,
                                                                         TF_CartaCorrecaoEletronica& lista)
    : TF_Single_Form5(owner), Lista(lista) {
  Name = "F_CartaCorrecaoEletronicaImpressao";
  SetCaption("Carta de Correção Eletrônica - Impressão");
  Width = 420;
  Height = 200;
  B_Print = NewToolButton(*this, *ToolBar1, "B_Print", "&Imprime", "Imprimir CCe");
  GroupBoxEdoc = ui::Place<ui::TGroupBox>(*this, this, "GroupBoxEdoc");
  GroupBoxEdoc->SetCaption("Gerenciador e-Doc");
  GroupBoxEdoc->Left = 8;
  GroupBoxEdoc->Top = 48;
  GroupBoxEdoc->Width = 396;
  GroupBoxEdoc->Height = 100;
  lblImpressao = ui::Place<ui::TLabel>(*this, GroupBoxEdoc, "lblImpressao");
  lblImpressao->SetCaption("Impressão");
  lblImpressao->Left = 8;
  lblImpressao->Top = 20;
  CheckUtilizaImpressaoEdoc = ui::Place<ui::TCheckBox>(*this, GroupBoxEdoc, "CheckUtilizaImpressaoEdoc");
  CheckUtilizaImpressaoEdoc->SetCaption("Utilizar Gerenciador eDoc");
  CheckUtilizaImpressaoEdoc->Left = 8;
  CheckUtilizaImpressaoEdoc->Top = 38;
  ComboBoxImpressoras = ui::Place<ui::TComboBox>(*this, GroupBoxEdoc, "ComboBoxImpressoras");
  // A drop-down list takes no typed text, so the printer's name can come only from the entries
  // that carregarImpressorasEdoc adds.
  ComboBoxImpressoras->Style = ui::TComboBoxStyle::csDropDownList;
  ComboBoxImpressoras->Left = 8;
  ComboBoxImpressoras->Top = 62;
  ComboBoxImpressoras->Width = 380;
  lblImpressao->FocusControl = ComboBoxImpressoras;

  // Connected here, before the form is shown, because FormShow ticks the box and relies on this
  // handler to fill the printer list.
  CheckUtilizaImpressaoEdoc->OnClick = [this](ui::TObject* s) { CheckUtilizaImpressaoEdocClick(s); };
  B_Print->OnClick = [this](ui::TObject* s) { B_PrintClick(s); };
}

void TF_CartaCorrecaoEletronicaImpressao::FormShow(ui::TObject* Sender) {
  TF_Single_Form5::FormShow(Sender);
  db::TQuery& pref = Lista.Q_UsuarioPreferencias;
  // The query must be open and hold a row before its field is read. A closed query, no row, a Null
  // or 0 all count as not using the manager's printing.
  bool utiliza = pref.Active() && !pref.IsEmpty() && !pref.FieldByName("UTILIZA_IMPRESSAO_EDOC").IsNull() &&
                 pref.FieldByName("UTILIZA_IMPRESSAO_EDOC").AsInteger() != 0;
  // The combo is hidden explicitly, since clearing a box that is already clear is no change and
  // cannot be relied on to run the click handler.
  if (!utiliza) {
    CheckUtilizaImpressaoEdoc->SetChecked(false);
    ComboBoxImpressoras->SetVisible(false);
  } else if (CheckUtilizaImpressaoEdoc->Checked()) {
    // The box is still ticked, so setting it again would be no change. Calling the handler
    // directly reloads the printers and the saved choice.
    CheckUtilizaImpressaoEdocClick(CheckUtilizaImpressaoEdoc);
  } else {
    CheckUtilizaImpressaoEdoc->SetChecked(true);  // runs the click handler
  }
}

// Empties the list before looking at the box, so entries of an earlier tick never remain, whether
// the combo is then hidden or filled again.
void TF_CartaCorrecaoEletronicaImpressao::CheckUtilizaImpressaoEdocClick(ui::TObject*) {
  ComboBoxImpressoras->Items.Clear();
  ComboBoxImpressoras->SetItemIndex(-1);
  if (!CheckUtilizaImpressaoEdoc->Checked()) {
    ComboBoxImpressoras->SetVisible(false);
    return;
  }
  ComboBoxImpressoras->SetVisible(true);
  db::TQuery& pref = Lista.Q_UsuarioPreferencias;
  // With no preference row the saved name is empty. It then matches no entry, because blank names
  // are not added to the list.
  std::string salva = pref.Active() && !pref.IsEmpty() ? Texto(pref, "IMPRESSORA") : std::string();
  std::string impressoras =
      Lista.Q_Parametros.Active() && !Lista.Q_Parametros.IsEmpty() ? Texto(Lista.Q_Parametros, "IMPRESSORAS_EDOC")
                                                                   : std::string();
  carregarImpressorasEdoc(impressoras, salva);
}

// Splits the ";" list, trims each name and drops blank ones. With "Balcao; ; Sala 2" and "Sala 2"
// saved, the entries are "Balcao" and "Sala 2" and index 1 is selected. The saved name is compared
// as it is, so a difference in letter case is no match.
void TF_CartaCorrecaoEletronicaImpressao::carregarImpressorasEdoc(const std::string& impressoras,
                                                                  const std::string& salva) {
  ComboBoxImpressoras->Items.Clear();
  int escolhida = -1;
  for (const std::string& parte : core::SplitString(impressoras, ";")) {
    std::string nome = core::Trim(parte);
    if (nome.empty()) continue;
    ComboBoxImpressoras->Items.Add(nome);
    // The index is taken from the combo's own count, so skipped blanks do not shift it. The test
    // on escolhida keeps the first match when a name is repeated.
    if (escolhida < 0 && nome == salva) escolhida = ComboBoxImpressoras->Items.Count() - 1;
  }
  // With no entries, index 0 would point at nothing, so the selection is set to none.
  if (ComboBoxImpressoras->Items.Count() == 0) {
    ComboBoxImpressoras->SetItemIndex(-1);
    return;
  }
  ComboBoxImpressoras->SetItemIndex(escolhida < 0 ? 0 : escolhida);
}

std::string TF_CartaCorrecaoEletronicaImpressao::impressoraEdocSelecionada() const {
  if (!CheckUtilizaImpressaoEdoc->Checked() || ComboBoxImpressoras->ItemIndex() <= 0) return "";
  return ComboBoxImpressoras->Text();
}

void TF_CartaCorrecaoEletronicaImpressao::B_PrintClick(ui::TObject*) {
  // Must come before both branches, since the client's requests raise while it has no address.
  Lista.setarParametrosCookie();
  const std::string chave = Texto(Lista.Q_NFe, "CHAVE_ACESSO");
  if (CheckUtilizaImpressaoEdoc->Checked()) {
    // The printer's name is one value, encoded as the manager reads an address.
    Lista.IdHTTP1.GetEndereco("nfe", "imprime",
                              {{"DOCUMENTO", "CCE"},
                               {"ChaveNota", chave},
                               {"Impressora", impressoraEdocSelecionada()},
                               {"ModoImpressao", "Impressora"},
                               {"quantidade", "1"},
                               {"Url", "0"}});
  } else {
    // The file name comes from the invoice's own key and not from the manager's reply, so the
    // reply has no say in where the file is written.
    std::string arquivo = Lista.retornaPastaTemporaria() + AjustaNomeArquivo(chave) + ".pdf";
    std::string r = Lista.IdHTTP1.Get(
        "nfe", "imprime", {{"DOCUMENTO", "CCE"}, {"ChaveNota", chave}, {"url", "1"}, {"ModoImpressao", "PDF"}});
    // The reply should be the address of the PDF. An error text has to be caught first, or
    // BaixarArquivoManager would report it as an invalid address and hide the manager's message.
    Lista.validaException(r);
    Lista.IdHTTP1.BaixarArquivoManager(r, arquivo);
    // Raising here also keeps the success message below from being shown for a file that was not
    // printed.
    if (!ImprimeArquivo(arquivo)) throw core::Exception("Não foi possível imprimir o arquivo " + arquivo);
  }
  ui::MessageDlg("Documento impresso na impressora padrão!", ui::TMsgDlgType::mtInformation, ui::mbOK);
}

}  // namespace nf::edoc
