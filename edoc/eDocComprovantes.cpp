// Delivery receipts and stub lists: the manager's "Comprovantes" button, its
// dialog and the two reports' runs.
#include "edoc/eDocComprovantes.h"

#include "edoc/Aviso.h"
#include "edoc/eDoc.h"
#include "edoc/eDocRelatorios.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Owned.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

}  // namespace

// --- the dialog ---------------------------------------------------------------------------

TF_eDoc_Impressao_Comprovantes::TF_eDoc_Impressao_Comprovantes(ui::TComponent* owner) : TF_Print_Form5(owner) {
  Name = "F_eDoc_Impressao_Comprovantes";
  SetCaption("Impressão Comprovantes");
  cbxComprovanteEntrega = ui::Place<ui::TCheckBox>(*this, this, "cbxComprovanteEntrega");
  cbxComprovanteEntrega->SetCaption("Comprovante de Entrega");
  // Both boxes start ticked, so confirming the dialog untouched prints the receipt and then the
  // stub list.
  cbxComprovanteEntrega->SetChecked(true);
  cbxRelacaoCanhotos = ui::Place<ui::TCheckBox>(*this, this, "cbxRelacaoCanhotos");
  cbxRelacaoCanhotos->SetCaption("Relação de Canhotos");
  cbxRelacaoCanhotos->SetChecked(true);
}

void TF_eDoc_Impressao_Comprovantes::FormShow(ui::TObject* Sender) {
  // The dialog answers Cancel unless a button confirms it (a result set
  // while showing would close it at once).
  TF_Print_Form5::FormShow(Sender);
  // Cleared on each show, so a preview chosen the last time the form was open does not carry over.
  vVisualiza = false;
}

// Borrows B_ImprimeClick for the tick check and the OK result, then turns the run into a preview.
// The flag has to be set after that call, because B_ImprimeClick clears it, and only on mrOk, so a
// click with no box ticked leaves it alone.
void TF_eDoc_Impressao_Comprovantes::B_VisualizaClick(ui::TObject* Sender) {
  TF_Print_Form5::B_VisualizaClick(Sender);
  B_ImprimeClick(Sender);
  if (ModalResult() == ui::mrOk) vVisualiza = true;
}

void TF_eDoc_Impressao_Comprovantes::B_ImprimeClick(ui::TObject*) {
  if (!cbxComprovanteEntrega->Checked() && !cbxRelacaoCanhotos->Checked()) {
    Aviso("Não foi selecionado uma opção para impressão!");
    return;
  }
  vVisualiza = false;
  SetModalResult(ui::mrOk);
}

// Goes from the invoice to its output note, the note's order and the order's category. The joins
// are inner, so an invoice lacking any link gives no row and the answer is 0, the same as for a
// category whose flag is null.
int verificarDocumentoSemValidadeFiscal(double id_nota_fiscal) {
  db::TQuery q;
  consulta::Prepara(q, "Q_DocumentoSemValidadeFiscal",
      "SELECT NVL(CP.GERA_DOC_SEM_VALIDADE_FISCAL, 0) GERA_DOC_SEM_VALIDADE_FISCAL\n"
      "  FROM KORVA_NFE.NOTA_FISCAL NF, KORVA_MAT.NOTA_SAIDA NS, KORVA_VEN.PEDIDO P, KORVA_VEN.CATEGORIA_PEDIDO CP\n"
      " WHERE NF.ID_NOTA_FISCAL = :ID_NOTA_FISCAL\n"
      "   AND NS.SEQUENCIAL_NOTA_SAIDA = NF.SEQUENCIAL_NOTA\n"
      "   AND P.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO\n"
      "   AND CP.ID_CATEGORIA_PEDIDO = P.ID_CATEGORIA_PEDIDO");
  q.ParamByName("ID_NOTA_FISCAL").SetAsFloat(id_nota_fiscal);
  q.Open();
  return q.IsEmpty() ? 0 : static_cast<int>(q.FieldByName("GERA_DOC_SEM_VALIDADE_FISCAL").AsInteger());
}

// --- the manager's side -----------------------------------------------------------------------

void TF_eDoc::btnComprovanteClick(ui::TObject*) {
  try {
    db::TQuery& sel = selecionarNFe();
    if (sel.IsEmpty()) {
      Aviso("Nenhum Documento Selecionado para Impressão do Comprovante!");
      return;
    }
    // Invoices the authority has not accepted print no receipt, unless
    // their order's category makes documents without fiscal value; the
    // others are printed and the refused ones named afterwards.
    std::string recusadas;
    std::vector<core::Variant> aceitas;
    for (sel.First(); !sel.Eof(); sel.Next()) {
      std::string s = sel.FieldByName("SITUACAO").AsString();
      const db::TField& forma = sel.FieldByName("FORMA_EMISSAO");
      double id = sel.FieldByName("ID_NOTA_FISCAL").AsFloat();
      // Refused only when all the tests hold. Situation "P" with FORMA_EMISSAO 1 and category flag
      // 0 is refused; the same invoice with FORMA_EMISSAO 4 or null, or with flag 1, is accepted.
      // The category test stands last because it costs a query per invoice.
      bool recusada = s != "A" && s != "C" && !forma.IsNull() && forma.AsInteger() == 1 &&
                      verificarDocumentoSemValidadeFiscal(id) == 0;
      if (recusada) {
        if (!recusadas.empty()) recusadas += ", ";
        recusadas += sel.FieldByName("NUMERO_DOCUMENTO").AsString();
      } else {
        aceitas.push_back(sel.FieldByName("ID_NOTA_FISCAL").Value());
      }
    }
    const std::string mensagem = "Os Documentos " + recusadas +
                                 " não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!";
    // Nothing accepted means that each selected invoice was refused, since the selection was not
    // empty and each row went to one of the two lists; the message therefore has numbers to name.
    if (aceitas.empty()) {
      Aviso(mensagem);
      return;
    }
    // With 10, 11 and 12 selected and 11 refused, key list 1 becomes 10 and 12. The ids were
    // gathered in `aceitas` first, so rewriting the list cannot disturb the loop above. The
    // reopening matters because imprimeRelacaoCanhotos walks Q_NFeSelecionada.
    if (!recusadas.empty()) {
      LimpaClausulaIn(1);
      for (const core::Variant& id : aceitas) InsereClausulaIn(1, id);
      Q_NFeSelecionada.Close();
      Q_NFeSelecionada.Open();
    }
    LimpaClausulaIn(13);
    auto dialogo = ui::CreateOwned<TF_eDoc_Impressao_Comprovantes>(this);
    // Leaving by Cancel prints nothing and also skips the closing notice about the refused
    // invoices.
    if (dialogo->ShowModal() != ui::mrOk) return;
    if (dialogo->cbxComprovanteEntrega->Checked()) imprimeComprovante(13, dialogo->vVisualiza);
    if (dialogo->cbxRelacaoCanhotos->Checked()) imprimeRelacaoCanhotos(dialogo->vVisualiza);
    if (!recusadas.empty()) Aviso(mensagem + "\rOS outros Documentos Selecionados foram impressos!");
  } catch (const core::EAbort&) {
    // Aborts go on to the caller unlogged; this handler has to stand before the broader one below.
    throw;
  } catch (const std::exception& e) {
    // The button ends here; the log tells why.
    exibirLog(e.what(), ui::clRed);
  }
}

void TF_eDoc::imprimeComprovante(int linhas, bool Visualiza) {
  TRelatoriosImpressao& rel = Relatorios();
  // Closed before the parameter changes, so that Open fetches rows for the new value instead of
  // keeping those of an earlier print.
  rel.Q_ComprovanteQuebra.Close();
  rel.Q_ComprovanteQuebra.ParamByName("linhas").SetAsInteger(linhas);
  rel.Q_ComprovanteQuebra.Open();
  rel.ppComprovante->DeviceType = Visualiza ? "Screen" : "Printer";
  // The screen or printer choice was already made in the dialog, so the report does not ask again.
  rel.ppComprovante->ShowPrintDialog = false;
  rel.ppComprovante->Print();
}

void TF_eDoc::imprimeRelacaoCanhotos(bool Visualiza) {
  TRelatoriosImpressao& rel = Relatorios();
  // Key list 13 is rebuilt from the rows now in Q_NFeSelecionada, which after a refusal are the
  // accepted invoices only.
  LimpaClausulaIn(13);
  for (Q_NFeSelecionada.First(); !Q_NFeSelecionada.Eof(); Q_NFeSelecionada.Next())
    InsereClausulaIn(13, Q_NFeSelecionada.FieldByName("ID_NOTA_FISCAL").Value());
  rel.Q_Canhotos.Close();
  rel.Q_Canhotos.Open();
  // Without stubs the method ends quietly instead of printing an empty report.
  if (rel.Q_Canhotos.IsEmpty()) return;
  rel.ppCanhotos->DeviceType = Visualiza ? "Screen" : "Printer";
  rel.ppCanhotos->ShowPrintDialog = false;
  rel.ppCanhotos->Print();
}

}  // namespace nf::edoc
