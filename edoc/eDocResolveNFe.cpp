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

// An invoice without a key never reached the manager: back to typing.
void TF_eDoc::resolverNFeSemChave(double id_nota) {
  exibirLog("Resolvendo NFe...", ui::clBlack);
  marcarNFeEmDigitacao(id_nota);
  exibirLog("NFe Resolvida!!", ui::clBlack);
}

void TF_eDoc::concluirResolveNFe(db::TQuery& selecao) {
  remarcarSelecao(kTipoNFe, selecao);
  faturarSupplierPay();
  for (selecao.First(); !selecao.Eof(); selecao.Next())
    cancelarFaturamentoSupplierPay(selecao.FieldByName("ID_NOTA_FISCAL").AsFloat());
}

}  // namespace nf::edoc
