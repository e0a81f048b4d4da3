// The NF-e and CT-e tables, and the routines their roads share: the state
// blocks, the cancellation facade around the dialog, and the e-mail resend.
#include "edoc/TiposDocumento.h"

#include "edoc/eDoc.h"
#include "edoc/eDocCancelamento.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Owned.h"
#include "runtime/Library.h"

namespace nf::edoc {

const TTipoDocumento kTipoNFe = {
    .servico = "nfe",
    .consultaSituacao = "Q_SituacaoNFe",
    .selecionar = &TF_eDoc::selecionarNFe,
    .remarcarSelecao = &TF_eDoc::atualizarSelecaoNFe,
    .cancelamento = {.pergunta = "Deseja realmente Cancelar esta(s) NFe(s)?",
                     .verificaSelecao = &TF_eDoc::verificaSelecaoCancelamento,
                     .gerencia = &TF_eDoc::gerenciaCancelamentoComViagem,
                     .reabreParametrosVendas = false},
    .email = {.assunto = "NOTA FISCAL ELETRÔNICA : ",
              .texto = "Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica",
              .semCadastro = "Não  existe email cadastrado para destinatário: ",
              .rotuloSemCadastro = ", nota :",
              .rotuloEnviado = "! Nota: ",
              .retiraOK = true},
};

const TTipoDocumento kTipoCTe = {
    .servico = "cte",
    .consultaSituacao = "Q_SituacaoCTe",
    .selecionar = &TF_eDoc::selecionarCTe,
    .remarcarSelecao = &TF_eDoc::remarcarSelecaoCTe,
    .cancelamento = {.pergunta = "Deseja realmente Cancelar esta(s) CTe(s)?",
                     .verificaSelecao = &TF_eDoc::verificaSelecaoCancelamentoCTe,
                     .gerencia = &TF_eDoc::gerenciarCancelamentoCTe,
                     .reabreParametrosVendas = true},
    .email = {.assunto = "Envio de Conhecimento Transporte Eletrônico CT-e: ",
              .texto = "Segue em anexo o XML e o PDF do Conhecimento Transporte Eletrônico",
              .semCadastro = "Não existe email cadastrado para destinatário: ",
              .rotuloSemCadastro = ", cte :",
              .rotuloEnviado = "! CTe: ",
              .retiraOK = false},
};

void BlocoSituacao(const TTipoDocumento& tipo, const std::string& sql,
                   const std::function<void(db::TQuery&)>& liga, const std::string& prefixo) {
  try {
    db::TQuery q;
    q.Name = tipo.consultaSituacao;
    q.SetDatabaseName(kDataBase);
    q.SQL.SetText(sql);
    if (liga) liga(q);
    q.ExecSQL();
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    throw core::Exception(prefixo + std::string(e.what()));
  }
}

// --- cancellation -------------------------------------------------------------------------------

bool TF_eDoc::cancelarDocumentos(const TTipoDocumento& tipo) {
  db::TQuery& selecao = (this->*tipo.selecionar)();
  (this->*tipo.cancelamento.verificaSelecao)(selecao);
  if (ui::MessageDlg(tipo.cancelamento.pergunta, ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) != ui::mrYes)
    return false;
  if (tipo.cancelamento.reabreParametrosVendas) abrirParametrosVendas();
  auto dialogo = ui::CreateOwned<TF_eDocCancelamento>(this);
  F_eDocCancelamento = dialogo.get();
  RichProgresso->Clear();
  TDadosCancelamento& dados = DadosCancelamento();
  dados.justificativa.clear();
  dados.cancelamento_nota = false;
  habilitarBotoes(false, false);
  try {
    (this->*tipo.cancelamento.gerencia)(selecao);
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    (this->*tipo.remarcarSelecao)(selecao);
    exibirErroLog(e.what());
  }
  return true;
}

// --- e-mail ---------------------------------------------------------------------------------------

void TF_eDoc::enviarEmailDocumento(const TTipoDocumento& tipo, const std::string& chave, const std::string& nome,
                                   const std::string& numero, double id_entidade) {
  try {
    exibirLog("Configurando envio de email...", ui::clBlack);
    exibirLog("Carregando parâmetros...", ui::clBlack);
    Q_email.Close();
    Q_email.ParamByName("ID_ENTIDADE").SetAsFloat(id_entidade);
    Q_email.Open();
    core::ScopeGuard fecha([this] { Q_email.Close(); });
    if (Q_email.IsEmpty())
      exibirLog(tipo.email.semCadastro + nome + tipo.email.rotuloSemCadastro + numero, ui::clRed);
    for (; !Q_email.Eof(); Q_email.Next()) {
      // Named fields: an address or text cannot add a field of its own.
      CamposManager campos = {{"EmailDestinatario", Q_email.FieldByName("EMAIL").AsString()},
                              {"ChaveNota", chave},
                              {"EmailCCo", ""},
                              {"EmailCC", ""},
                              {"Assunto", tipo.email.assunto + numero},
                              {"Texto", tipo.email.texto},
                              {"AnexaPDF", "1"}};
      exibirLog("Enviando email...", ui::clBlack);
      std::string resposta = Cliente.Post(tipo.servico, "email", campos);
      exibirLog("Recuperando retorno...", ui::clBlack);
      Cliente.validaException(resposta);
      if (tipo.email.retiraOK) {
        size_t ok = resposta.find("OK,");
        if (ok != std::string::npos) resposta.erase(ok, 3);
      }
      exibirLog(resposta + tipo.email.rotuloEnviado + numero + " ! Destinatário :" + nome, ui::clGreen);
    }
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    habilitarBotoes(true, true);
    exibirLog(e.what(), ui::clRed);
  }
}

}  // namespace nf::edoc
