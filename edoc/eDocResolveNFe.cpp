// The NF-e resolve: invoices left in processing are consulted in the
// document manager, resolved there while they are still pending, and brought
// to the state the manager then reports.
//
// An invoice on this road:
//   P without key                  --> D
//   P, manager pending (P, "", REGISTRADA, ENVIADA, RECEBIDA)
//        --resolve ok-->  the state of the new consult (A, G, C, D, P...)
//        --manager: "not held" (EspdManNFeHandleNotFoundException)--> D
//        --any other failure (manager error, no answer, time-out)--> P
//          (the authority may have authorised it: the document is neither
//          discarded nor put back in typing)
//   P, manager settled             --> the consulted state
#include "edoc/eDoc.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/net/Http.h"
#include "platform/ui/Dialogs.h"

namespace nf::edoc {

namespace {

void Aviso(const std::string& texto) { ui::MessageDlg(texto, ui::TMsgDlgType::mtWarning, ui::mbOK); }

const char* const kNaoEncontrada = "EspdManNFeHandleNotFoundException";
const char* const kPermaneceEmProcessamento = "A NFe permanece em Processamento. Utilize o Resolve novamente.";

bool Pendente(const std::string& s) {
  return s == "P" || s.empty() || s == "REGISTRADA" || s == "ENVIADA" || s == "RECEBIDA";
}

}  // namespace

void TF_eDoc::btnResolveClick(ui::TObject*) {
  if (vParametroDataFaturamento == 1) validarDatasFaturamento();
  if (FSemControle) {
    Aviso("Atenção! \"Não poder ser efetuado o Evento de Resolver\"! Processo sem Controle.");
    return;
  }
  core::ScopeGuard fim([this] { habilitarBotoes(true, false); });
  habilitarBotoes(false, false);
  resolverFacade();
}

void TF_eDoc::resolverNFeFacade(db::TQuery& selecao) {
  RichProgresso->Clear();
  TFormaEmissao forma;
  obterFormaEmissaoNFe(forma);
  if (forma.codigo != 1 && forma.codigo != 3) {
    Aviso("Atenção! Somente é possível utilizar o Resolve no modo Normal!");
    return;
  }
  if (!verificaSelecaoNFe(selecao, "R")) return;
  try {
    for (selecao.First(); !selecao.Eof(); selecao.Next()) {
      double id = selecao.FieldByName("ID_NOTA_FISCAL").AsFloat();
      std::string chave = selecao.FieldByName("CHAVE_ACESSO").AsString();
      if (!chave.empty()) {
        TRetornoManager retorno;
        resolverNFe(id, chave, retorno);
      } else {
        exibirLog("Resolvendo NFe...", ui::clBlack);
        marcarNFeEmDigitacao(id);
        exibirLog("NFe Resolvida!!", ui::clBlack);
      }
      exibirLog("", ui::clBlack);
    }
    atualizarSelecaoNFe(selecao);
    enviarFaturamentoSupplierPay();
    solicitarBoletosSupplierPay();
    capturarVendasCartao();
    for (selecao.First(); !selecao.Eof(); selecao.Next())
      cancelarFaturamentoSupplierPay(selecao.FieldByName("ID_NOTA_FISCAL").AsFloat());
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    atualizarSelecaoNFe(selecao);
    exibirErroLog(e.what());
  }
}

void TF_eDoc::resolverNFe(double id_nota, const std::string& chave, TRetornoManager& retorno) {
  try {
    exibirLog("Consultando NFe ...", ui::clBlack);
    TRetornoManager r;
    consultarNFe(chave, id_nota, r);
    if (Pendente(r.situacao)) {
      exibirLog("Setando parâmetros ...", ui::clBlack);
      exibirLog("Resolvendo NFe...", ui::clBlack);
      std::string resposta;
      try {
        resposta = Cliente.Post("nfe", "resolve", {{"chaveNota", chave}});
        Cliente.validaException(resposta);
      } catch (const core::EAbort&) {
        throw;
      } catch (const EErroManager& e) {
        std::string mensagem = e.what();
        if (mensagem.find(kNaoEncontrada) != std::string::npos) {
          // Nothing to discard: the manager does not hold it.
          marcarNFeEmDigitacao(id_nota);
          throw core::Exception(mensagem);
        }
        throw core::Exception(mensagem + "\r" + kPermaneceEmProcessamento);
      } catch (const net::ENetError& e) {
        throw core::Exception("Sem resposta do Manager eDoc: " + std::string(e.what()) + "\r" +
                              kPermaneceEmProcessamento);
      }
      interpretarRetornoManager(id_nota, chave, resposta, "", true, r);
    }
    exibirLog("Processando retorno...", ui::clBlack);
    aplicarRetornoNFe(r, true);
    exibirRetornoDocumento(r, "NFe");
    retorno = r;
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    exibirLog(e.what(), ui::clRed);
  }
}

}  // namespace nf::edoc
