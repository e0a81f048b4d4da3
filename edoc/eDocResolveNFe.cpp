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
#include "edoc/Aviso.h"
#include "edoc/TiposDocumento.h"
#include "edoc/eDoc.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Dialogs.h"

namespace nf::edoc {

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
  if (!verificaSelecao(kTipoNFe, selecao, "R")) return;
  try {
    for (selecao.First(); !selecao.Eof(); selecao.Next()) {
      double id = selecao.FieldByName("ID_NOTA_FISCAL").AsFloat();
      std::string chave = selecao.FieldByName("CHAVE_ACESSO").AsString();
      if (!chave.empty()) {
        TRetornoManager retorno;
        resolverDocumento(kTipoNFe, id, chave, retorno);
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

}  // namespace nf::edoc
