// The manager's CT-e emission mode (list, switch, configured mode) and the
// service status.
#include "edoc/ArquivosExportados.h"
#include "edoc/Aviso.h"
#include "edoc/TiposDocumento.h"
#include "edoc/eDoc.h"
#include "platform/core/Text.h"
#include "platform/ui/Dialogs.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

// The status answer's text between `inicio` (skipping `pula` more
// characters) and `fim`, "|" and ";" as blanks, trimmed.
std::string TrechoStatus(const std::string& texto, const std::string& inicio, size_t pula, const std::string& fim) {
  // A missing `inicio` or a skip past the end gives an empty text. A missing `fim` is no failure:
  // everything up to the end of the answer is taken.
  size_t p = texto.find(inicio);
  if (p == std::string::npos) return "";
  size_t de = p + inicio.size() + pula;
  // substr throws when its start lies beyond the size; a start equal to the size is valid and
  // gives "".
  if (de > texto.size()) return "";
  size_t ate = texto.find(fim, de);
  std::string t = texto.substr(de, ate == std::string::npos ? std::string::npos : ate - de);
  for (auto& c : t)
    if (c == '|' || c == ';') c = ' ';
  return core::Trim(t);
}

}  // namespace

// --- modes ---------------------------------------------------------------------------------------

void TF_eDoc::carregarModosCTe() {
  comboModo->Items.Clear();
  comboModo->SetItemIndex(-1);
  // The order is a contract: validarStatusCTe and obterFormaEmissaoCTe work by position, so index
  // 0 to 3 must stay Normal, FS-DA, SVC-RS, SVC-SP (emission codes 1, 5, 7, 8).
  for (const char* item : {"Normal", "FS-DA", "SVC-RS", "SVC-SP"}) comboModo->Items.Add(item);
  if (!vPermiteContigenciaFSDA) desabilitarItemModo(1);
}

void TF_eDoc::alterarModoCTe(const std::string& modo) {
  try {
    RichProgresso->Clear();
    exibirLog("Solicitando alteração de modo ...", ui::clBlack);
    // The manager gets the mode without hyphens, "SVC-RS" as "SVCRS"; `modo` itself keeps them for
    // the FS-DA test and the messages below.
    std::string enviado = core::Trim(core::StringReplace(modo, "-", ""));
    std::string retorno = Cliente.Get("cte", "modo", {{"Modo", enviado}});
    exibirLog("recuperando retorno ...", ui::clBlack);
    Cliente.validaException(retorno);
    validarModo(retorno);
    // With FS-DA selected (index 1) the service status is not queried. An error from the query
    // ends in the handler below, like one from the mode change itself.
    if (comboModo->ItemIndex() != 1) atualizarStatusCTe();
    if (modo != "FS-DA") {
      GroupBoxMotivoContingencia->SetVisible(false);
      ui::MessageDlg("Modo de Emissão alterado com sucesso para " + modo, ui::TMsgDlgType::mtInformation,
                     ui::mbOK);
    } else {
      GroupBoxMotivoContingencia->SetVisible(true);
      ui::MessageDlg("Modo de Emissão alterado com sucesso para Contingência " + modo + "\r" +
                         "Informe o Motivo da Contingência.",
                     ui::TMsgDlgType::mtInformation, ui::mbOK);
    }
  } catch (const core::EAbort&) {
    // Caught ahead of std::exception so that an abort goes on to the caller without the error
    // dialog.
    throw;
  } catch (const std::exception& e) {
    ui::MessageDlg("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r" +
                       std::string(e.what()),
                   ui::TMsgDlgType::mtError, ui::mbOK);
  }
}

// Tells FS-DA apart from everything else: SVC-RS and SVC-SP also come back as "NORMAL", and the
// screen is changed only when FS-DA is configured.
std::string TF_eDoc::retornaModoCTe() {
  std::string retorno = Cliente.GetComSinal("cte", "modo", "getconfig");
  Cliente.validaException(retorno);
  if (core::UpperCase(retorno).find("MODOOPERACAO=FSDA") == std::string::npos) return "NORMAL";
  std::string limpo = core::StringReplace(core::StringReplace(retorno, "|", " "), "#$", " ");
  size_t p = limpo.find("AMBIENTE=");
  // Takes the one character after the 9 of "AMBIENTE="; the size test leaves it empty when the
  // answer ends there.
  std::string ambiente = p == std::string::npos || p + 9 >= limpo.size() ? std::string() : limpo.substr(p + 9, 1);
  lblAmbiente->SetCaption(ambiente == "2" ? "Homologação" : "Produção");
  comboModo->SetItemIndex(1);
  GroupBoxMotivoContingencia->SetVisible(true);
  return "CONTINGENCIA";
}

// --- service status --------------------------------------------------------------------------------

void TF_eDoc::atualizarStatusCTe() {
  // The disabled button doubles as a lock: while it is off, further calls return without querying
  // the manager.
  if (!btnAtualizaStatus->Enabled()) return;
  try {
    btnAtualizaStatus->SetEnabled(false);
    exibirLog("Consultando Status do Serviço...", ui::clBlack);
    std::string retorno = Cliente.Get("cte", "status");
    if (verificarCertificadoVencido(retorno)) return;
    Cliente.validaException(retorno);
    validarStatusCTe(retorno);
    RichProgresso->Clear();
    TimerAtualizaStatus->SetEnabled(true);
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // Passed on as core::Exception with the same text, which alterarModoCTe shows in its dialog.
    throw core::Exception(e.what());
  }
}

void TF_eDoc::validarStatusCTe(const std::string& retorno) {
  lblAmbiente->SetCaption(TrechoStatus(retorno, "AMBIENTE=", 0, "MODOATUAL"));
  size_t p = retorno.find("MODOATUAL=");
  if (p != std::string::npos) {
    // Skips the 10 characters of "MODOATUAL=" and looks only at the next 10, which keeps the
    // search off later fields. "FSDA|SCAN=" finds FSDA at 0 and selects index 1.
    const std::string modo = retorno.substr(p + 10, 10);
    const std::string maiusculo = core::UpperCase(modo);
    struct Item {
      const char* palavra;  // searched in capitals
      const char* texto;    // then compared as it stands
      int indice;
    };
    static const Item itens[] = {{.palavra = "NORMAL", .texto = "Normal", .indice = 0},
                                 {.palavra = "FSDA", .texto = "FSDA", .indice = 1},
                                 {.palavra = "SVCRS", .texto = "SVCRS", .indice = 2},
                                 {.palavra = "SVCSP", .texto = "SVCSP", .indice = 3}};
    for (const Item& item : itens) {
      size_t q = maiusculo.find(item.palavra);
      if (q == std::string::npos) continue;
      // The word is found in any case but must match in its own spelling: "Normal" selects index
      // 0, "NORMAL" leaves the combo as it was. The count test covers a list not yet loaded.
      if (modo.substr(q, std::string(item.palavra).size()) == item.texto &&
          item.indice < comboModo->Items.Count())
        comboModo->SetItemIndex(item.indice);
      break;
    }
  }
  // Read from the combo, so an answer without a recognised mode keeps the panel in line with the
  // earlier selection.
  GroupBoxMotivoContingencia->SetVisible(comboModo->ItemIndex() == 1);
  lblScan->SetCaption(TrechoStatus(retorno, "SCAN=", 4, "NORMAL="));
  // The search is case-sensitive, so a current mode of "Normal" is not mistaken for this field.
  lblSefaz->SetCaption(TrechoStatus(retorno, "NORMAL=", 4, "[Estatística]"));
}

}  // namespace nf::edoc

namespace nf::edoc {

void TF_eDoc::marcacaoCTeAlterada(ui::TObject*) {
  db::TQuery& selecao = selecionarCTe();
  std::string especie;
  bool foraDoSistema = false;
  if (!selecao.IsEmpty()) {
    // With several CT-e marked, the last row alone decides the buttons; with none, `especie` stays
    // empty and the final branch applies.
    selecao.Last();
    especie = selecao.FieldByName("ESPECIE").AsString();
    foraDoSistema = selecao.FieldByName("DOCUMENTO_EMITIDO_FORA_SISTEMA").AsInteger() == 1;
  }
  if (especie == "CTe") {
    habilitarBotoes(true, true);
  } else if (especie == "CT") {
    btnImprime->SetEnabled(true);
    btnPreview->SetEnabled(true);
    for (ui::TControl* b : {btnEnvia, btnResolve, btnCancela, btnEncerra, btnReenvia, btnExporta, btnInutiliza,
                            btnDocumentos, BtnCertificados})
      b->SetEnabled(false);
    btnTermoCompromisso->SetVisible(false);
  } else {
    habilitarBotoes(false, false);
  }
  // Must follow the branches, since they set this button too and would undo it.
  if (foraDoSistema) btnCancela->SetEnabled(true);
}

}  // namespace nf::edoc
