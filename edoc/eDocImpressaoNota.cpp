// The manager's pre-printed invoices (see eDocImpressaoNota.h): the panel,
// the print run over the selection, marking printed invoices and cancelling
// them, and the invoice and item queries shared with the layout designer.
#include "edoc/eDocImpressaoNota.h"

#include <cmath>
#include <cstdlib>

#include "edoc/Aviso.h"
#include "edoc/LayoutNotaFiscal.h"
#include "edoc/TiposDocumento.h"
#include "edoc/eDoc.h"
#include "edoc/eDocCancelamento.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/db/Database.h"
#include "platform/report/StoredLayout.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Owned.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

using consulta::Numero;
using consulta::Texto;

// The invoice query's own columns (besides every column of
// KORVA_NFE.NOTA_FISCAL), each as the outgoing part (an order's invoice)
// and the incoming part (an entry's) compute it.
struct ColunaNota {
  // Written as the alias after both expressions, so the two halves of the union share their column
  // names.
  const char* nome;
  // May use only the aliases of the outgoing FROM: NF, E, NS, PE, CA, CP, TR and ET.
  const char* saida;
  // May use only the aliases of the incoming FROM: NF, E, NE, CE, TR and ET. What exists only for
  // orders is replaced by a constant here, such as 'CONTADO' or a term of 0 days.
  const char* entrada;
};

// Each entry adds one column at the same position in both halves, so its two expressions need
// compatible types. The recipient's document gets a dash before its last character: 800123456
// becomes 80012345-6. PRAZO is the longest instalment, so 30, 60 and 90 days give 90, and no
// instalments give 0. DECODE turns type 0 into CONTADO and anything else, a missing condition
// included, into CREDITO. The G and D of the number masks take the session's separators.
constexpr ColunaNota kColunasNota[] = {
    {"DOCUMENTO_DESTINATARIO",
     "SUBSTR(E.CPF_CNPJ, 1, LENGTH(E.CPF_CNPJ) - 1) || '-' || SUBSTR(E.CPF_CNPJ, LENGTH(E.CPF_CNPJ), 1)",
     "SUBSTR(E.CPF_CNPJ, 1, LENGTH(E.CPF_CNPJ) - 1) || '-' || SUBSTR(E.CPF_CNPJ, LENGTH(E.CPF_CNPJ), 1)"},
    {"NOME_DESTINATARIO", "E.NOME", "E.NOME"},
    {"ENDERECO_DESTINATARIO", "E.LOGRADOURO || ', ' || E.NUMERO", "E.LOGRADOURO || ', ' || E.NUMERO"},
    {"CIDADE_DESTINATARIO", "E.MUNICIPIO", "E.MUNICIPIO"},
    {"VALOR_PRODUTOS_FORMATADO", "TO_CHAR(NF.VALOR_PRODUTOS, 'FM999G999G999G990D00')",
     "TO_CHAR(NF.VALOR_PRODUTOS, 'FM999G999G999G990D00')"},
    {"VALOR_TOTAL_FORMATADO", "TO_CHAR(NF.VALOR_TOTAL, 'FM999G999G999G990D00')",
     "TO_CHAR(NF.VALOR_TOTAL, 'FM999G999G999G990D00')"},
    {"ID_LAYOUT_NOTA_FISCAL", "CA.ID_LAYOUT_NOTA_FISCAL", "CE.ID_LAYOUT_NOTA_FISCAL"},
    {"DESC_CATEGORIA", "CA.DESCRICAO", "CE.DESCRICAO"},
    {"CONDICAO_VENDA", "DECODE(CP.TIPO, 0, 'CONTADO', 'CREDITO')", "'CONTADO'"},
    {"PRAZO",
     "(SELECT NVL(MAX(PC.NUMERO_DIAS), 0) FROM KORVA_VEN.PARCELA_CONDICAO_PAGAMENTO PC "
     "WHERE PC.SEQUENCIAL_CONDICAO_PAGAMENTO = NS.SEQUENCIAL_CONDICAO_PAGAMENTO)",
     "0"},
    {"VALOR_TOTAL_EXTENSO", "KORVA.EXTENSO_ESPANHOL(NF.VALOR_TOTAL, NS.CODIGO_INDICE)",
     "KORVA.EXTENSO_ESPANHOL(NF.VALOR_TOTAL, NULL)"},
    {"VALOR_TOTAL_EXTENSO_INGLES", "KORVA.EXTENSO_INGLES(NF.VALOR_TOTAL, NS.CODIGO_INDICE)",
     "KORVA.EXTENSO_INGLES(NF.VALOR_TOTAL, NULL)"},
    {"VALOR_IVA_5",
     "(SELECT NVL(SUM(I.VALOR_IVA), 0) FROM KORVA_NFE.ITEM_NOTA I WHERE I.ID_NOTA_FISCAL = NF.ID_NOTA_FISCAL "
     "AND I.ALIQUOTA_IVA = 5)",
     "(SELECT NVL(SUM(I.VALOR_IVA), 0) FROM KORVA_NFE.ITEM_NOTA I WHERE I.ID_NOTA_FISCAL = NF.ID_NOTA_FISCAL "
     "AND I.ALIQUOTA_IVA = 5)"},
    {"VALOR_IVA_10",
     "(SELECT NVL(SUM(I.VALOR_IVA), 0) FROM KORVA_NFE.ITEM_NOTA I WHERE I.ID_NOTA_FISCAL = NF.ID_NOTA_FISCAL "
     "AND I.ALIQUOTA_IVA = 10)",
     "(SELECT NVL(SUM(I.VALOR_IVA), 0) FROM KORVA_NFE.ITEM_NOTA I WHERE I.ID_NOTA_FISCAL = NF.ID_NOTA_FISCAL "
     "AND I.ALIQUOTA_IVA = 10)"},
    {"VALOR_IVA",
     "(SELECT NVL(SUM(I.VALOR_IVA), 0) FROM KORVA_NFE.ITEM_NOTA I WHERE I.ID_NOTA_FISCAL = NF.ID_NOTA_FISCAL)",
     "(SELECT NVL(SUM(I.VALOR_IVA), 0) FROM KORVA_NFE.ITEM_NOTA I WHERE I.ID_NOTA_FISCAL = NF.ID_NOTA_FISCAL)"},
    {"NOME_TRANSPORTADORA", "ET.NOME", "ET.NOME"},
    {"DOCUMENTO_TRANSPORTADORA", "ET.CPF_CNPJ", "ET.CPF_CNPJ"},
    {"ENDERECO_TRANSPORTADORA", "ET.LOGRADOURO || ', ' || ET.NUMERO", "ET.LOGRADOURO || ', ' || ET.NUMERO"},
    {"ENTRADA", "NULL", "'X'"},
    {"SAIDA", "'X'", "NULL"},
};

// Builds both halves from the same column table and joins them. The halves filter TIPO_DOCUMENTO
// by 1 and by 0, so a given invoice can come from only one of them, and UNION ALL needs no removal
// of duplicates.
std::string MontaSqlNotaFiscal() {
  auto parte = [](bool saida) {
    // NF.* opens both halves, followed by the table's columns in table order. UNION ALL matches
    // columns by position, so this order must stay the same on both sides.
    std::string s = "SELECT /*9038*/ NF.*";
    for (const auto& c : kColunasNota) s += ",\n       " + std::string(saida ? c.saida : c.entrada) + " " + c.nome;
    // The (+) joins keep the invoice's row when the recipient, order, category or carrier is
    // missing, leaving those columns null. With plain joins the invoice itself would vanish from
    // the result. PE and TR are there to lead on to the category and to the carrier's entity.
    if (saida)
      s +=
          "\n  FROM KORVA_NFE.NOTA_FISCAL NF, KORVA_VEN.ENTIDADE E, KORVA_MAT.NOTA_SAIDA NS, KORVA_VEN.PEDIDO PE,\n"
          "       KORVA_VEN.CATEGORIA_PEDIDO CA, KORVA_VEN.CONDICAO_PAGAMENTO CP, KORVA_VEN.TRANSPORTADORA TR,\n"
          "       KORVA_VEN.ENTIDADE ET\n"
          " WHERE NF.ID_NOTA_FISCAL = :id_nota_fiscal\n"
          "   AND NF.TIPO_DOCUMENTO = 1\n"
          "   AND E.ID_ENTIDADE(+) = NF.ID_ENTIDADE_DEST\n"
          "   AND NS.SEQUENCIAL_NOTA_SAIDA(+) = NF.SEQUENCIAL_NOTA\n"
          "   AND PE.SEQUENCIAL_PEDIDO(+) = NF.SEQUENCIAL_PEDIDO\n"
          "   AND CA.ID_CATEGORIA_PEDIDO(+) = PE.ID_CATEGORIA_PEDIDO\n"
          "   AND CP.SEQUENCIAL_CONDICAO_PAGAMENTO(+) = NS.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
          "   AND TR.ID_TRANSPORTADORA(+) = NF.ID_TRANSPORTADORA\n"
          "   AND ET.ID_ENTIDADE(+) = TR.ID_ENTIDADE";
    else
      s +=
          "\n  FROM KORVA_NFE.NOTA_FISCAL NF, KORVA_VEN.ENTIDADE E, KORVA_MAT.NOTA_ENTRADA NE,\n"
          "       KORVA_MAT.CATEGORIA_NOTA_ENTRADA CE, KORVA_VEN.TRANSPORTADORA TR, KORVA_VEN.ENTIDADE ET\n"
          " WHERE NF.ID_NOTA_FISCAL = :id_nota_fiscal\n"
          "   AND NF.TIPO_DOCUMENTO = 0\n"
          "   AND E.ID_ENTIDADE(+) = NF.ID_ENTIDADE_DEST\n"
          "   AND NE.ID_NOTA_FISCAL(+) = NF.ID_NOTA_FISCAL\n"
          "   AND CE.SEQUENCIAL_CATEGORIA_ENTRADA(+) = NE.SEQUENCIAL_CATEGORIA_ENTRADA\n"
          "   AND TR.ID_TRANSPORTADORA(+) = NF.ID_TRANSPORTADORA\n"
          "   AND ET.ID_ENTIDADE(+) = TR.ID_ENTIDADE";
    return s;
  };
  return parte(true) + "\nUNION ALL\n" + parte(false);
}

// The invoice's identifier, as the layouts' parameter carries it.
constexpr const char* kParametroNota = "id_nota_fiscal";

// A missing or empty setting counts as false and is ruled out before the conversion to integer.
// cancelarNotaImpressa uses the answer to leave out its error dialog.
bool Pais5860() {
  core::Variant pais = RetornaConfiguracao("CODIGO_PAIS_EMPRESA");
  return !pais.IsNullOrEmpty() && pais.AsInteger() == 5860;
}

}  // namespace

// The text is assembled on the first call and kept in a function-local static, so the returned
// reference stays valid for later callers.
const std::string& SqlNotaFiscal() {
  static const std::string sql = MontaSqlNotaFiscal();
  return sql;
}

// NUMERO_ITEM fixes the order in which the items reach the report; without the ORDER BY the
// database could return them in any order.
const std::string& SqlItemNota() {
  static const std::string sql =
      "SELECT /*9038*/ I.*\n"
      "  FROM KORVA_NFE.ITEM_NOTA I\n"
      " WHERE I.ID_NOTA_FISCAL = :id_nota_fiscal\n"
      " ORDER BY I.NUMERO_ITEM";
  return sql;
}

// The type is set after Prepara because the parameter comes from the SQL text given there. No
// value is set, so whoever opens the query must supply the invoice id first.
void PreparaQ_NotaFiscal(db::TQuery& q) {
  consulta::Prepara(q, "Q_NotaFiscal", SqlNotaFiscal());
  q.ParamByName(kParametroNota).SetDataType(db::TFieldType::ftInteger);
}

// Uses the same parameter name as the invoice query; Q_NotaFiscalAfterScroll relies on it to pass
// the current invoice on to the items.
void PreparaQ_ItemNota(db::TQuery& q) {
  consulta::Prepara(q, "Q_ItemNota", SqlItemNota());
  q.ParamByName(kParametroNota).SetDataType(db::TFieldType::ftInteger);
}

// --- the confirmation dialog -----------------------------------------------------------------

TF_eDocValidaNumeroNota::TF_eDocValidaNumeroNota(ui::TComponent* owner) : TFilter5(owner) {
  // The expected number is not set here: the caller must fill v_numero_nota before ShowModal, as
  // imprimirNotaFormulario does.
  Name = "F_eDocValidaNumeroNota";
  SetCaption("Formulário de Confirmação");
  Position = ui::TPosition::poScreenCenter;
  GroupBox1 = ui::Place<ui::TGroupBox>(*this, this, "GroupBox1");
  GroupBox1->SetCaption("Informe o Número da Nota");
  Label1 = ui::Place<ui::TLabel>(*this, GroupBox1, "Label1");
  Label1->SetCaption("Número");
  Edit1 = ui::Place<ui::TEdit>(*this, GroupBox1, "Edit1");
}

// Hands over to the TFilter5 handler only when the typed number matches v_numero_nota. An empty or
// different entry shows a message and returns, so the user can correct it or give up.
void TF_eDocValidaNumeroNota::SpeedButton2Click(ui::TObject* Sender) {
  std::string digitado = Edit1->Text();
  if (core::Trim(digitado).empty()) {
    ui::MessageDlg("É necessário informar o número da Nota!", ui::TMsgDlgType::mtError, ui::mbOK);
    Edit1->SetFocus();
    return;
  }
  // The original converted with StrToFloat and crashed on a text that is no
  // number; such a text simply is not the expected number.
  std::string t = core::Trim(digitado);
  char* fim = nullptr;
  double numero = std::strtod(t.c_str(), &fim);
  // The digits-only test is needed because strtod alone also accepts "1e3", "0x10" or "-5". For an
  // expected 123, both " 123 " and "00123" pass, while "123.0" is refused although its value is
  // equal.
  bool ehNumero = fim && *fim == '\0' && !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
  if (!ehNumero || numero != v_numero_nota) {
    ui::MessageDlg("O Número de Documento informado (" + digitado +
                       ") não corresponde com a Sequencia correta de Numeração das Notas (" +
                       core::FormatFloat("0", v_numero_nota) + "). Por favor, verifique!",
                   ui::TMsgDlgType::mtError, ui::mbOK);
    return;
  }
  TFilter5::SpeedButton2Click(Sender);
}

// --- the manager's panel ---------------------------------------------------------------------

void TF_eDoc::CriaPainelImpressao() {
  // This helper and the next put their control on Pnl_Impressao under the given component name and
  // return it, so that the form's members can be assigned in one line each.
  auto rotulo = [this](const std::string& name, const std::string& caption) {
    auto* l = ui::Place<ui::TLabel>(*this, Pnl_Impressao, name);
    l->SetCaption(caption);
    return l;
  };
  auto botao = [this](const std::string& name, const std::string& caption) {
    auto* b = ui::Place<ui::TSpeedButton>(*this, Pnl_Impressao, name);
    b->SetCaption(caption);
    return b;
  };
  lblOperacoesPy = rotulo("lblOperacoesPy", "Operações");
  lblCancelamentoPy = rotulo("lblCancelamentoPy", "Cancelamento");
  lblExtrasPy = rotulo("lblExtrasPy", "Extras");
  btnImprimeNota = botao("btnImprimeNota", "Imprime");
  BtnCancelaIntegral = botao("BtnCancelaIntegral", "Integral");
  BtnCancelaFormulario = botao("BtnCancelaFormulario", "Formulário");
  btnDocumentosPy = botao("btnDocumentosPy", "Documentos");
  btnComprovantePy = botao("btnComprovantePy", "Comprovante");
  btnImprimeNota->OnClick = [this](ui::TObject* s) { btnImprimeNotaClick(s); };
  BtnCancelaIntegral->OnClick = [this](ui::TObject* s) { BtnCancelaIntegralClick(s); };
  BtnCancelaFormulario->OnClick = [this](ui::TObject* s) { BtnCancelaFormularioClick(s); };
  btnComprovantePy->OnClick = [this](ui::TObject* s) { btnComprovanteClick(s); };
  btnDocumentosPy->OnClick = [this](ui::TObject* s) { btnDocumentosClick(s); };

  // The queries are only prepared here; criarFontesDadosNota supplies the invoice id and opens
  // them.
  PreparaQ_NotaFiscal(Q_NotaFiscal);
  PreparaQ_ItemNota(Q_ItemNota);
  // Ties the items to the invoice: whenever the invoice query moves to a row, the handler reopens
  // the items for that row.
  Q_NotaFiscal.AfterScroll = [this](db::TDataSet& d) { Q_NotaFiscalAfterScroll(d); };
  DS_NotaFiscal.SetDataSet(&Q_NotaFiscal);
  DS_ItemNota.SetDataSet(&Q_ItemNota);
  // Fetches a single stored layout by its id. imprimirNotaFormulario closes it, sets the id and
  // reopens it for each invoice.
  consulta::Prepara(ppQ_Reports, "ppQ_Reports",
                    "SELECT ID_LAYOUT_NOTA_FISCAL, DESCRICAO, LAYOUT\n"
                    "  FROM KORVA_FIS.LAYOUT_NOTA_FISCAL\n"
                    " WHERE ID_LAYOUT_NOTA_FISCAL = :ID_LAYOUT_NOTA_FISCAL");
}

void TF_eDoc::btnImprimeNotaClick(ui::TObject*) { imprimirNotaFormulario(selecionarNFe()); }
// The argument ends up in the cancellation dialog's imprime field: 0 from this button, 1 from the
// form button below.
void TF_eDoc::BtnCancelaIntegralClick(ui::TObject*) { cancelarImpressao(0); }
void TF_eDoc::BtnCancelaFormularioClick(ui::TObject*) { cancelarImpressao(1); }

// Closes the items before changing the parameter, then reopens them with the current invoice's id.
// With no invoice it uses id 0 and still opens the query, so that the item data set is active
// either way.
void TF_eDoc::Q_NotaFiscalAfterScroll(db::TDataSet&) {
  Q_ItemNota.Close();
  Q_ItemNota.ParamByName(kParametroNota).SetAsInteger(
      Q_NotaFiscal.IsEmpty() ? 0 : static_cast<int>(Numero(Q_NotaFiscal, "ID_NOTA_FISCAL")));
  Q_ItemNota.Open();
}

// The second argument matters only when the first is false: (false, 0) turns all four buttons off,
// while (false, 1) keeps documents and receipt available. The form cancellation also needs the
// TabSheetRomaneio page to be the active one. The print button is not touched here.
void TF_eDoc::habilitaControlesImpressao(bool habilitar, int habilitarCasoException) {
  BtnCancelaIntegral->SetEnabled(habilitar);
  BtnCancelaFormulario->SetEnabled(habilitar && PageControl1->ActivePage() == TabSheetRomaneio);
  const bool extras = habilitar || habilitarCasoException == 1;
  btnDocumentosPy->SetEnabled(extras);
  btnComprovantePy->SetEnabled(extras);
}

// --- printing -----------------------------------------------------------------------------

bool TF_eDoc::validarSelecaoImpressao(db::TDataSet& selecao) {
  bool ok = true;
  int linhas = 0;
  // Counts by walking the rows, which moves the selection's cursor. It ends past the last row, so
  // each later use has to start again with First.
  for (selecao.First(); !selecao.Eof(); selecao.Next()) ++linhas;
  if (linhas == 0) {
    Aviso("Atenção! Selecione uma nota para prosseguir! ");
    ok = false;
  }
  // 50 invoices pass and 51 are refused.
  if (linhas >= 51) {
    Aviso("Atenção! Envio não permitido, selecione no máximo 50 Notas");
    return false;
  }
  // One row outside "D" refuses the whole selection before anything is printed. Since
  // marcarNotaImpressa changes "D" to "A", an invoice already printed and marked is turned away
  // here on a second attempt.
  for (selecao.First(); !selecao.Eof(); selecao.Next())
    if (Texto(selecao, "SITUACAO") != "D") {
      Aviso("Atenção! Somente é permitido imprimir Notas em Digitação!");
      return false;
    }
  return ok;
}

// Called once per run, before the loop over the invoices; the loop then asks
// report::SelectedPaperForm() for the size of each page.
void TF_eDoc::AtribuiPropriedadesImpressora() {
  // The list form's routine uses none of the list's state: it is called as
  // such, without creating a list (whose creation would switch on the audit
  // log's browse flag).
  TF_LayoutNotaFiscal::SetCustomForm(kFormularioNota, kLarguraFormularioCm, kAlturaFormularioCm);
}

// Only frees the previous report; the new one is made later by report::LoadLayout. The pointer is
// nulled, so calling this with no report, or twice in a row, does nothing.
void TF_eDoc::CriaNovoReport() {
  if (CurrentReport) ui::FreeAndNil(CurrentReport);
}

// Takes things down in the reverse order of their use: first the report that reads the pipelines,
// then the pipelines that read the queries, and last the queries. It may run before anything was
// created, because the report is tested and resetting an empty pointer has no effect.
void TF_eDoc::removerFontesDadosNota() {
  if (CurrentReport) ui::FreeAndNil(CurrentReport);  // it reads the pipelines
  RBpp_NotaFiscal.reset();
  RBpp_ItemNota.reset();
  Q_ItemNota.Close();
  Q_NotaFiscal.Close();
}

// Expects removerFontesDadosNota to have run first: assigning the new pipelines destroys the old
// ones, which a live report would still be reading.
void TF_eDoc::criarFontesDadosNota(double id_nota) {
  Q_NotaFiscal.Close();
  Q_NotaFiscal.ParamByName(kParametroNota).SetAsInteger(static_cast<int>(id_nota));
  Q_NotaFiscal.Open();  // its after-scroll handler opens the items
  // Covers the case where opening the invoice query did not trigger the handler, so that the item
  // pipeline below is built on an open query.
  if (!Q_ItemNota.Active()) Q_NotaFiscalAfterScroll(Q_NotaFiscal);
  RBpp_NotaFiscal = std::make_unique<report::TDataSetReportData>(Q_NotaFiscal);
  RBpp_ItemNota = std::make_unique<report::TDataSetReportData>(Q_ItemNota);
}

// The block commits by itself, so the mark is final at once, and a failure at a later invoice of
// the run does not undo it. The commit also covers any other work pending in the same session.
void TF_eDoc::marcarNotaImpressa(double id_nota) {
  db::TQuery q;
  consulta::Prepara(q, "Q_MarcarNotaImpressa",
                    "BEGIN\n"
                    "  UPDATE KORVA_NFE.NOTA_FISCAL\n"
                    "     SET SITUACAO = 'A'\n"
                    "   WHERE ID_NOTA_FISCAL = :id_nota;\n"
                    "  COMMIT;\n"
                    "END;");
  q.ParamByName("id_nota").SetAsFloat(id_nota);
  try {
    q.ExecSQL();
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // Puts the context before the database's own text; imprimirNotaFormulario shows the combined
    // message and stops.
    throw core::Exception(std::string("Problemas ao setar a situação da Nota para Impressa! ") + "\r" + e.what());
  }
}

// Validates the selection, has the user confirm the first number, then loads, prints and marks the
// invoices one at a time, stopping at the first failure. With three invoices and no layout for the
// second, the first is printed and marked "A", while the other two remain "D".
void TF_eDoc::imprimirNotaFormulario(db::TQuery& selecao) {
  // Its destructor marks the selection again on every way out, whether a refusal, a cancelled
  // dialog, an error or the normal end.
  struct Remarca {
    TF_eDoc& f;
    db::TQuery& s;
    ~Remarca() { f.remarcarSelecao(kTipoNFe, s); }
  } remarca{*this, selecao};
  if (!validarSelecaoImpressao(selecao)) return;
  AtribuiPropriedadesImpressora();
  // Validation left the cursor past the last row. The number to confirm is that of the first
  // invoice to be printed, so the cursor has to go back.
  selecao.First();
  {
    // Only the first number of the selection is asked for, once per run. The enclosing block
    // destroys the dialog before printing starts.
    auto dialogo = ui::CreateOwned<TF_eDocValidaNumeroNota>(this);
    dialogo->v_numero_nota = Numero(selecao, "NUMERO_DOCUMENTO");
    if (dialogo->ShowModal() != ui::mrOk) return;
  }
  // Stays empty when there is no preference, and then the report keeps the printer it was loaded
  // with.
  std::string impressora;
  if (Q_UsuarioPreferencias.Active() && !Q_UsuarioPreferencias.IsEmpty())
    impressora = core::Trim(Texto(Q_UsuarioPreferencias, "IMPRESSORA"));
  for (selecao.First(); !selecao.Eof(); selecao.Next()) {
    const double id = Numero(selecao, "ID_NOTA_FISCAL");
    // The old report and its sources must be gone before the queries are reopened for this
    // invoice.
    CriaNovoReport();
    removerFontesDadosNota();
    criarFontesDadosNota(id);
    // Becomes 0 when the invoice query returned no row; the test below then ends the run with the
    // message about the missing layout.
    const double layout = Q_NotaFiscal.IsEmpty() ? 0 : Numero(Q_NotaFiscal, "ID_LAYOUT_NOTA_FISCAL");
    ppQ_Reports.Close();
    ppQ_Reports.ParamByName("ID_LAYOUT_NOTA_FISCAL").SetAsFloat(layout);
    ppQ_Reports.Open();
    if (!(layout > 0)) {
      ui::MessageDlg("Layout não cadastrado na Categoria " +
                         (Q_NotaFiscal.IsEmpty() ? std::string() : Texto(Q_NotaFiscal, "DESC_CATEGORIA")) +
                         "! Por favor, verifique!",
                     ui::TMsgDlgType::mtError, ui::mbOK);
      return;
    }
    // A missing or unreadable layout fails here with its message, before
    // anything is printed.
    CurrentReport = report::LoadLayout(
        this, ppQ_Reports.IsEmpty() ? std::string() : Texto(ppQ_Reports, "LAYOUT"),
        {{kPipelineNotaFiscal, RBpp_NotaFiscal.get()}, {kPipelineItemNota, RBpp_ItemNota.get()}});
    CurrentReport->Name = "CurrentReport";
    CurrentReport->Title = Texto(ppQ_Reports, "DESCRICAO");
    // With no form selected the pointer is null and the page size of the stored layout stands.
    if (const report::TPaperForm* forma = report::SelectedPaperForm()) {
      CurrentReport->Page.PaperWidth = report::Mm(forma->WidthMm);
      CurrentReport->Page.PaperHeight = report::Mm(forma->HeightMm);
    }
    if (!impressora.empty()) CurrentReport->PrinterName = impressora;
    CurrentReport->DeviceType = "Printer";
    // The run was confirmed once in advance; a print dialog here would stop it at every invoice.
    CurrentReport->ShowPrintDialog = false;
    CurrentReport->Print();
    // Marked only after Print has returned: if printing raises an exception, the invoice stays "D"
    // and can be selected again.
    try {
      marcarNotaImpressa(id);
    } catch (const core::EAbort&) {
      throw;
    } catch (const std::exception& e) {
      // The original ended the run here without a word: the form was
      // printed and the invoice stayed "D". Say so, then stop.
      ui::MessageDlg(e.what(), ui::TMsgDlgType::mtError, ui::mbOK);
      return;
    }
  }
}

// --- cancelling ----------------------------------------------------------------------------

void TF_eDoc::cancelarImpressao(int pImprime) {
  // Declared outside the try so that the handler can mark the selection again, and only if
  // selecionarNFe got as far as returning one.
  db::TQuery* selecao = nullptr;
  try {
    selecao = &selecionarNFe();
    verificaSelecaoCancelamento(*selecao);
    if (ui::MessageDlg("Deseja realmente Cancelar esta(s) Nota(s)?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) ==
        ui::mrYes) {
      abrirParametrosVendas();
      auto dialogo = ui::CreateOwned<TF_eDocCancelamento>(this);
      // The shared pointer refers to a dialog owned by this block, so it must be nulled on every
      // path; otherwise it would outlive the dialog.
      F_eDocCancelamento = dialogo.get();
      dialogo->imprime = pImprime;
      TDadosCancelamento& dados = DadosCancelamento();
      // Clears the previous cancellation's reason and confirmation so that they cannot apply to
      // this selection.
      dados.justificativa.clear();
      dados.cancelamento_nota = false;
      // The buttons stay disabled while the cancellation runs. The abort handler and the last line
      // of the method turn them back on.
      habilitaControlesImpressao(false, 0);
      gerenciaCancelamento(*selecao);
      F_eDocCancelamento = nullptr;
    }
    if (DadosCancelamento().cancelamento_nota && abaNFeVisivel()) exibirGrupoCancelamento();
  } catch (const core::EAbort&) {
    // An abort restores the pointer and the buttons here because it is passed on and never reaches
    // the end of the method. Other errors are written to the log in red and go no further.
    F_eDocCancelamento = nullptr;
    habilitaControlesImpressao(true, 0);
    throw;
  } catch (const std::exception& e) {
    F_eDocCancelamento = nullptr;
    if (selecao) remarcarSelecao(kTipoNFe, *selecao);
    exibirLog("", ui::clRed);
    exibirLog(e.what(), ui::clRed);
  }
  habilitaControlesImpressao(true, 0);
}

// Cancels one invoice in a single transaction. It returns quietly, without an exception, when the
// cancellation was not confirmed, and after a notice when the invoice is not in "A"; a failure
// during the cancellation itself is rolled back and thrown on.
void TF_eDoc::cancelarNotaImpressa(double id_nota) {
  abreCancelamento(id_nota);
  if (Q_cancelamento.IsEmpty() || Texto(Q_cancelamento, "SITUACAO") != "A") {
    Aviso("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"Impressa\"!");
    return;
  }
  if (!DadosCancelamento().cancelamento_nota) return;
  db::TDatabase& banco = db::DatabaseByName(kDataBase);
  try {
    // Joins a transaction that is already open instead of starting another. The Commit or Rollback
    // below then ends that one, including whatever its opener had done in it.
    if (!banco.InTransaction()) banco.StartTransaction();
    // Set only around executarCancelamentoNFe and cleared by hand on success, abort and error, so
    // a new way out of this block must clear it too.
    cancelamentoEmCurso_ = true;
    executarCancelamentoNFe(id_nota, Q_cancelamento.FieldByName("DATA_CANCELAMENTO_NFE").Value());
    cancelamentoEmCurso_ = false;
    banco.Commit();
  } catch (const core::EAbort&) {
    cancelamentoEmCurso_ = false;
    if (banco.InTransaction()) banco.Rollback();
    throw;
  } catch (const std::exception& e) {
    cancelamentoEmCurso_ = false;
    // For country 5860 only the dialog is left out; the rollback and the exception below happen
    // either way.
    if (!Pais5860())
      ui::MessageDlg(std::string("Ocorreu um erro durante o cancelamento da Nota.") + "\r" +
                         "Verifique a mensagem destacada em vermelho no campo \"\"Progresso\"\" !",
                     ui::TMsgDlgType::mtError, ui::mbOK);
    if (banco.InTransaction()) banco.Rollback();
    // Thrown after the rollback, so the caller finds no half-done cancellation. It carries only
    // the message, whatever the type of the original exception.
    throw core::Exception(e.what());
  }
}

}  // namespace nf::edoc
