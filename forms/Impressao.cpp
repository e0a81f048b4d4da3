// Print parameter bases, consult base, export dialog and the exports.
#include "forms/Impressao.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "forms/ImpressaoArquivos.h"
#include "forms/Preview.h"
#include "forms/SqlMarcadores.h"
#include "platform/core/Format.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/office/Files.h"
#include "platform/office/Xlsx.h"
#include "platform/ui/Application.h"
#include "platform/ui/Owned.h"
#include "runtime/Library.h"

namespace nf {

namespace {

// Builds the print forms, the consult form and the export dialog, and writes query rows or a
// report to XLSX or PDF files. Both print bases route preview and print clicks through one guard,
// which relies on FormCreate running after a descendant has bound its handlers. The export dialog
// only gathers a path and a format, then hands the work to the export methods of a TF_Print_Form5
// it creates for itself. The helpers in the unnamed namespace pick a cell type from the field's
// type, ask before overwriting and restore the cursor, so the export methods hold little beyond
// their loops and messages.
const std::string kQuebra = "\r\n";

// Creates the panel before the toolbar because the toolbar is placed on it. Both pointers come
// back through the reference parameters, so a constructor must call this before it dereferences
// ToolBar1 to add buttons.
void BarraFerramentas(ui::TForm& f, ui::TPanel*& panel, ui::TToolBar*& bar) {
  panel = ui::Place<ui::TPanel>(f, &f, "Panel_ToolBar");
  panel->Align = ui::TAlign::alTop;
  bar = ui::Place<ui::TToolBar>(f, panel, "ToolBar1");
  bar->Font.Color = ui::clNavy;
  bar->Font.Style = ui::fsBold;
}

bool Sim(int resposta) { return resposta == ui::mrYes; }

// Gives true at once for a path with no file yet. Otherwise only an explicit Yes allows the write;
// closing the question in another way counts as a refusal, and the callers then return without a
// message.
bool PodeGravar(const std::string& caminho) {
  if (!office::FileExists(caminho)) return true;
  return Sim(ui::MessageDlg("O Arquivo informado já existe. " + kQuebra + "Deseja sobrescrever o arquivo existente?",
                            ui::TMsgDlgType::mtWarning, ui::mbYesNo));
}

enum class TipoCelula { Texto, Numero, Inteiro, Data };

// The choice rests on the declared field type alone and never looks at the value. A type not
// listed falls to Texto, so a new numeric or date type must be added here or its cells are written
// as text. A string field holding "00123" therefore keeps its zeros.
TipoCelula TipoDoCampo(const db::TField& f) {
  using db::TFieldType;
  switch (f.DataType()) {
    case TFieldType::ftFloat: case TFieldType::ftCurrency: case TFieldType::ftBCD: case TFieldType::ftFMTBcd:
      return TipoCelula::Numero;
    case TFieldType::ftSmallint: case TFieldType::ftInteger: case TFieldType::ftWord:
    case TFieldType::ftLargeint: case TFieldType::ftAutoInc:
      return TipoCelula::Inteiro;
    case TFieldType::ftDate: case TFieldType::ftDateTime: case TFieldType::ftTimeStamp:
      return TipoCelula::Data;
    default:
      return TipoCelula::Texto;
  }
}

// One cell after its field's type: text fields stay text whatever they hold.
void EscreveCelula(office::TXlsxWorkbook& wb, int row, int col, const db::TField& f) {
  // A null leaves the cell unwritten, so it can't be mistaken for a zero, a base date or an empty
  // text.
  if (f.IsNull()) return;
  switch (TipoDoCampo(f)) {
    case TipoCelula::Numero:
      wb.WriteNumber(row, col, f.AsFloat());
      break;
    case TipoCelula::Inteiro:
      // The writer takes a double, so whole numbers are exact only up to 2^53 (about 9.0e15);
      // longer digit codes belong in text fields.
      wb.WriteNumber(row, col, static_cast<double>(f.AsInteger()));
      break;
    case TipoCelula::Data: {
      core::TDateTime d = f.AsDateTime();
      // The last argument is true only for a field that can hold a time and whose value has a
      // fraction of a day. 45000.5 (noon) in a date-time field gives true, 45000.0 gives false,
      // and an ftDate field gives false whatever it holds.
      wb.WriteDate(row, col, d, f.DataType() != db::TFieldType::ftDate && d != std::floor(d));
      break;
    }
    case TipoCelula::Texto:
      // Text cells take the display text, so a field's display format reaches the sheet, unlike
      // the numeric and date cells, which take the raw value.
      wb.WriteText(row, col, f.DisplayText());
      break;
  }
}

// Restores the cursor however the export ends.
struct CursorEspera {
  // Holds the cursor found at construction rather than a fixed default, so nested uses each put
  // back what they met.
  int anterior;
  CursorEspera() : anterior(ui::Screen()->Cursor) { ui::Screen()->Cursor = ui::crHourGlass; }
  ~CursorEspera() { ui::Screen()->Cursor = anterior; }
};

// A second click while the first one's handler runs is dropped silently;
// the guard is released however the handler ends.
void ExecutaUmaVez(bool& clicado, const ui::TNotifyEvent& evento, ui::TObject* Sender) {
  // The test comes before the guard object exists. A refused click thus leaves the flag set, and
  // only the click that set it can clear it again.
  if (clicado) throw core::EAbort();
  clicado = true;
  // Declared before the handler runs, so the flag is also cleared when the handler throws; without
  // it one failed print would block both buttons for the life of the form.
  core::ScopeGuard solta([&] { clicado = false; });
  if (evento) evento(Sender);
}

}  // namespace

std::string NomePlanilha(const std::string& caminho) {
  auto termina = [&](const std::string& ext) {
    // The length test must come first: the subtraction is unsigned, so a path shorter than the
    // extension would wrap to a huge offset and make substr throw.
    return caminho.size() >= ext.size() &&
           core::SameText(std::string_view(caminho).substr(caminho.size() - ext.size()), ext);
  };
  if (termina(".xlsx")) return caminho;
  // Drops the four characters of ".xls" before adding the new extension: "notas.XLS" becomes
  // "notas.xlsx", while "notas.csv" falls through to "notas.csv.xlsx".
  if (termina(".xls")) return caminho.substr(0, caminho.size() - 4) + ".xlsx";
  return caminho + ".xlsx";
}

// --- TF_Print_Form5 ----------------------------------------------------------------

TF_Print_Form5::TF_Print_Form5(ui::TComponent* owner) : ui::TForm(owner) {
  Name = "F_Print_Form5";
  SetCaption("Relatorio");
  BorderStyle = ui::TFormBorderStyle::bsSingle;
  KeyPreview = true;
  BarraFerramentas(*this, Panel_ToolBar, ToolBar1);
  B_Visualiza = NewToolButton(*this, *ToolBar1, "B_Visualiza", "&Visualiza", "Exibir o relatório em vídeo");
  B_Imprime = NewToolButton(*this, *ToolBar1, "B_Imprime", "&Imprime", "Imprimir o relatório");
  B_Exportar = NewToolButton(*this, *ToolBar1, "B_Exportar", "E&xportar", "");
  // Hidden and given no handler in this class, like B_Envia below; a descendant that wants either
  // button has to show it and bind its OnClick.
  B_Exportar->SetVisible(false);
  B_Envia = NewToolButton(*this, *ToolBar1, "B_Envia", "&Envia", "Enviar E-mail");
  B_Envia->SetVisible(false);
  ToolButton6 = ui::Place<ui::TToolButton>(*this, ToolBar1, "ToolButton6");
  B_Sair = NewToolButton(*this, *ToolBar1, "B_Sair", "&Sair", "Fechar a janela");
  PrintDialog1 = ui::Place<ui::TPrintDialog>(*this, nullptr, "PrintDialog1");

  siLang_F_Print_Form5 = new ui::TsiLang(this);
  siLang_F_Print_Form5->Name = "siLang_F_Print_Form5";
  auto& t = *siLang_F_Print_Form5;
  // Each entry names a component, a property and its Portuguese, Spanish and English texts; an
  // empty component name stands for the form itself. The Portuguese text repeats the one set
  // above, so a changed caption or hint has to be changed in both places.
  t.Add("", "Caption", "Relatorio", "Reporte", "Report");
  t.Add("B_Visualiza", "Caption", "&Visualiza", "&Ver", "&View");
  t.Add("B_Visualiza", "Hint", "Exibir o relatório em vídeo", "Vea el informe en video", "View the report on video");
  t.Add("B_Imprime", "Caption", "&Imprime", "&Imprime", "&Print");
  t.Add("B_Imprime", "Hint", "Imprimir o relatório", "Imprimir el informe", "Print the report");
  t.Add("B_Envia", "Caption", "&Envia", "&Envia", "&Send");
  t.Add("B_Envia", "Hint", "Enviar E-mail", "Enviar correo", "Send E-mail");
  t.Add("B_Sair", "Caption", "&Sair", "&Salir", "E&xit");
  t.Add("B_Sair", "Hint", "Fechar a janela", "Cierre la ventana", "Close the window");
  // Captions of the message-box buttons and titles (Spanish only).
  struct Botao { const char* id; const char* es; };
  for (const Botao& b : {Botao{"SMsgDlgYes", "&Sí"}, Botao{"SMsgDlgCancel", "Cancelar"},
                         Botao{"SMsgDlgAbort", "&Abortar"}, Botao{"SMsgDlgRetry", "&Reintente"},
                         Botao{"SMsgDlgIgnore", "&Pasar por alto"}, Botao{"SMsgDlgAll", "&Todo"},
                         Botao{"SMsgDlgNoToAll", "N&o a todo"}, Botao{"SMsgDlgYesToAll", "Sí &a todo"},
                         Botao{"SMsgDlgHelp", "&Ayudar"}, Botao{"SMsgDlgWarning", "Advertencia"},
                         Botao{"SMsgDlgInformation", "Información"}, Botao{"SMsgDlgConfirm", "Confirmar"}})
    t.AddString(b.id, "", b.es, "");

  // The lambda calls a virtual method, so a descendant's override runs although the binding is
  // made in the base constructor. A descendant may instead replace OnClick in its own constructor,
  // which runs later.
  B_Visualiza->OnClick = [this](ui::TObject* s) { B_VisualizaClick(s); };
  B_Imprime->OnClick = [this](ui::TObject* s) { B_ImprimeClick(s); };
  B_Sair->OnClick = [this](ui::TObject* s) { B_SairClick(s); };
  ToolButton6->OnClick = [this](ui::TObject* s) { ToolButton6Click(s); };
  OnCreate = [this](ui::TObject* s) { FormCreate(s); };
  OnShow = [this](ui::TObject* s) { FormShow(s); };
  OnKeyPress = [this](ui::TObject* s, char32_t& k) { FormKeyPress(s, k); };
}

void TF_Print_Form5::FormCreate(ui::TObject*) {
  ui::Application()->ProcessMessages();
  // The handlers must be saved before the guards replace them. In the other order the saved event
  // would be the guard itself, and a click would enter it twice and end in the silent abort.
  // Running this method a second time would have the same effect, and a handler bound to OnClick
  // after it bypasses the guard.
  EventoVisualizaFilho = B_Visualiza->OnClick;
  EventoImprimeFilho = B_Imprime->OnClick;
  B_Visualiza->OnClick = [this](ui::TObject* s) { ExecutaVisualiza(s); };
  B_Imprime->OnClick = [this](ui::TObject* s) { ExecutaImprime(s); };
  BotaoClicado = false;
}

// Both buttons share BotaoClicado, so a print click is also refused while a preview is running,
// and the reverse. The active control is cleared before the flag is tested, hence for a refused
// click too.
void TF_Print_Form5::Executa(const ui::TNotifyEvent& evento, ui::TObject* Sender) {
  SetActiveControl(nullptr);
  ExecutaUmaVez(BotaoClicado, evento, Sender);
}

void TF_Print_Form5::ExecutaVisualiza(ui::TObject* Sender) { Executa(EventoVisualizaFilho, Sender); }
void TF_Print_Form5::ExecutaImprime(ui::TObject* Sender) { Executa(EventoImprimeFilho, Sender); }

void TF_Print_Form5::FormKeyPress(ui::TObject*, char32_t& Key) { EnterAsTab(*this, Key, true); }
void TF_Print_Form5::B_ConfiguraClick(ui::TObject*) { PrintDialog1->Execute(); }
void TF_Print_Form5::B_SairClick(ui::TObject*) { Close(); }
void TF_Print_Form5::ToolButton6Click(ui::TObject*) { Close(); }

void TF_Print_Form5::Preview(ui::TObject*, report::TReport& Report) {
  auto f = ui::CreateOwned<TF_Preview>(this);
  f->Execute(Report);
}

// A refused overwrite returns before the report is touched. The device, the target file and the
// suppressed print dialog must all be set before Print, which reads them; an exception from Print
// skips the success message and goes to the caller.
void TF_Print_Form5::exportar_pdf(report::TReport& Report, const std::string& Caminho) {
  if (!PodeGravar(Caminho)) return;
  Report.DeviceType = "PDFFile";
  Report.TextFileName = Caminho;
  Report.ShowPrintDialog = false;
  Report.Print();
  ui::MessageDlg("Relatório exportado com sucesso", ui::TMsgDlgType::mtInformation, ui::mbOK);
}

void TF_Print_Form5::exportar_excel(db::TDataSet& Query, const std::string& Caminho, int NumeroColunas) {
  // The final name is settled before the overwrite question, so the user is asked about the file
  // that will really be written: "notas.xls" leads to a check for "notas.xlsx".
  const std::string arquivo = NomePlanilha(Caminho);
  if (!PodeGravar(arquivo)) return;
  if (!Query.Active()) Query.Open();
  // Zero or a negative count takes every field, and a count above the field total is cut to it: 12
  // requested of 8 fields gives 8, which keeps the Fields() index in range.
  const int colunas = NumeroColunas <= 0 ? Query.FieldCount() : std::min(NumeroColunas, Query.FieldCount());
  {
    // Lives in the inner block so that the old cursor is back before the success message appears,
    // and also when a row fails.
    CursorEspera espera;
    office::TXlsxWorkbook wb(arquivo);
    wb.AddSheet("Plan1");
    // The sheet's default column width, in characters.
    std::vector<double> larguras(static_cast<size_t>(colunas), 8.43);
    // Sheet rows count from zero and row 0 belongs to the titles, so the first record goes to row
    // 1.
    int linha = 1;
    for (Query.First(); !Query.Eof(); Query.Next(), ++linha) {
      for (int c = 0; c < colunas; ++c) {
        db::TField& f = Query.Fields()[c];
        if (linha == 1) {
          std::string titulo = f.DisplayLabel();
          wb.WriteText(0, c, titulo);
          // A column only ever grows. A six-letter title asks for 6 + 3 = 9 and replaces the
          // default 8.43, while a four-letter one asks for 7 and changes nothing.
          larguras[c] = std::max(larguras[c], static_cast<double>(core::Length(titulo) + 3));
        }
        // Stands after the title step on purpose: a null in the first record skips its cell but
        // not the column's title.
        if (f.IsNull()) continue;
        // The width follows the display text even for numbers and dates, plus a margin of 10: a
        // 12-character text asks for 22.
        larguras[c] = std::max(larguras[c], static_cast<double>(core::Length(f.DisplayText()) + 10));
        EscreveCelula(wb, linha, c, f);
      }
    }
    // Widths can be set only now, since the last record may still have widened a column.
    for (int c = 0; c < colunas; ++c) wb.SetColumnWidth(c, larguras[c]);
    // Closed explicitly before the message, so an error raised while finishing the file reaches
    // the caller instead of following a reported success.
    wb.Close();
  }
  ui::MessageDlg("Relatório exportado com sucesso", ui::TMsgDlgType::mtInformation, ui::mbOK);
}

// Unlike exportar_excel, it takes every field, leaves the column widths alone and handles ordinary
// failures itself, so a normal return does not tell the caller that a file was written.
void TF_Print_Form5::exportar_excel2(db::TDataSet& Query, const std::string& Caminho) {
  const std::string arquivo = NomePlanilha(Caminho);
  try {
    {
      office::TXlsxWorkbook wb(arquivo);
      wb.AddSheet("Relatório");
      if (!Query.Active()) Query.Open();
      for (int c = 0; c < Query.FieldCount(); ++c) wb.WriteText(0, c, Query.Fields()[c].DisplayLabel());
      int linha = 1;
      for (Query.First(); !Query.Eof(); Query.Next(), ++linha)
        for (int c = 0; c < Query.FieldCount(); ++c) EscreveCelula(wb, linha, c, Query.Fields()[c]);
      // The workbook is closed, and then destroyed with the inner block, before the user is
      // offered to open the file; otherwise another program could read it half written.
      wb.Close();
    }
    if (ui::MessageBoxFlags("Exportação concluída! " + kQuebra + "Deseja visualizar a planilha?",
                            ".:: Processo Concluído ::.", ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES)
      AbrePlanilha(arquivo);
  } catch (const core::EAbort&) {
    // The silent abort has to be caught ahead of the general handler and passed on, or it would be
    // reported as a failed export.
    throw;
  } catch (const std::exception&) {
    ui::MessageDlg("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.",
                   ui::TMsgDlgType::mtInformation, ui::mbOK);
  }
}

// AbreArquivo turns a standard exception into false, so a failed launch ends in this warning and
// does not reach the error message of exportar_excel2, whose file is already complete.
void TF_Print_Form5::AbrePlanilha(const std::string& Caminho) {
  if (AbreArquivo(Caminho)) return;
  ui::MessageBoxFlags("Não foi possível iniciar o Microsoft Excel ou o OpenOffice." + kQuebra +
                          "Verifique se algum destes softwares estão instalado!",
                      ".:: Advertência ::.", ui::MB_OK | ui::MB_ICONWARNING);
}

void TF_Print_Form5::exportar_relatorio(db::TDataSet& Query, report::TReport& Report, int NumeroColunas) {
  auto f = ui::CreateOwned<TF_RelatorioExportar>(this);
  // The dialog only borrows these pointers and reads them when the user saves, so they must be set
  // before ShowModal. The modal call keeps the caller's query and report alive for as long as the
  // dialog needs them.
  f->Q_Registro = &Query;
  f->ppRelatorio = &Report;
  f->NumeroTotalColunas = NumeroColunas;
  f->ShowModal();
}

// --- TF_Print_Form -------------------------------------------------------------------

TF_Print_Form::TF_Print_Form(ui::TComponent* owner) : ui::TForm(owner) {
  // FormShow passes this Name to the permission check, so a descendant that sets its own Name is
  // checked under that one.
  Name = "F_Print_Form";
  SetCaption("Relatorio");
  BorderStyle = ui::TFormBorderStyle::bsSingle;
  KeyPreview = true;
  BarraFerramentas(*this, Panel_ToolBar, ToolBar1);
  B_Visualiza = NewToolButton(*this, *ToolBar1, "B_Visualiza", "&Visualiza", "Exibe o relatório no vídeo");
  B_Imprime = NewToolButton(*this, *ToolBar1, "B_Imprime", "&Imprime", "Imprime o relatório");
  B_Sair = NewToolButton(*this, *ToolBar1, "B_Sair", "&Sair", "Fecha a tela");
  PrintDialog1 = ui::Place<ui::TPrintDialog>(*this, nullptr, "PrintDialog1");
  PopupMenu1 = ui::Place<ui::TPopupMenu>(*this, nullptr, "PopupMenu1");
  Visualiza1 = PopupMenu1->AddItem("Visualiza1", "&Visualiza", "Ctrl+L");
  Imprime1 = PopupMenu1->AddItem("Imprime1", "&Imprime", "Ctrl+P");
  Sair1 = PopupMenu1->AddItem("Sair1", "&Sair", "Escape");
  PopupMenu = PopupMenu1;

  B_Visualiza->OnClick = [this](ui::TObject* s) { B_VisualizaClick(s); };
  B_Imprime->OnClick = [this](ui::TObject* s) { B_ImprimeClick(s); };
  B_Sair->OnClick = [this](ui::TObject* s) { B_SairClick(s); };
  OnCreate = [this](ui::TObject* s) { FormCreate(s); };
  OnShow = [this](ui::TObject* s) { FormShow(s); };
  OnKeyPress = [this](ui::TObject* s, char32_t& k) { FormKeyPress(s, k); };
}

void TF_Print_Form::FormCreate(ui::TObject*) {
  ui::Application()->ProcessMessages();
  // Saved before the guards go in, as in TF_Print_Form5; here the guards are lambdas that read the
  // saved event at click time, so the saved members must keep the descendant's handlers.
  EventoVisualizaFilho = B_Visualiza->OnClick;
  EventoImprimeFilho = B_Imprime->OnClick;
  B_Visualiza->OnClick = [this](ui::TObject* s) { Executa(EventoVisualizaFilho, s); };
  B_Imprime->OnClick = [this](ui::TObject* s) { Executa(EventoImprimeFilho, s); };
  BotaoClicado = false;
}

void TF_Print_Form::Executa(const ui::TNotifyEvent& evento, ui::TObject* Sender) {
  SetActiveControl(nullptr);
  ExecutaUmaVez(BotaoClicado, evento, Sender);
}

void TF_Print_Form::FormShow(ui::TObject*) {
  // Preview and print hang on the same "print" permission of this form, so they are enabled or
  // disabled together, afresh at each show.
  B_Imprime->SetEnabled(VerificaPermissao("print", Name));
  B_Visualiza->SetEnabled(VerificaPermissao("print", Name));
}

void TF_Print_Form::FormKeyPress(ui::TObject*, char32_t& Key) { EnterAsTab(*this, Key, false); }
void TF_Print_Form::B_ConfiguraClick(ui::TObject*) { PrintDialog1->Execute(); }
void TF_Print_Form::B_SairClick(ui::TObject*) { Close(); }

// --- TF_Consult_Form5 ------------------------------------------------------------------

TF_Consult_Form5::TF_Consult_Form5(ui::TComponent* owner) : TF_Single_Form5(owner) {
  Name = "F_Consult_Form5";
  SetCaption("F_Consult_Form5");
  B_Localiza = NewToolButton(*this, *ToolBar1, "B_Localiza", "&Localizar", "Localiza um registro");
  b_detalhe = NewToolButton(*this, *ToolBar1, "b_detalhe", "&Detalhes", "Exibir detalhes do item selecionado");
  b_imprime = NewToolButton(*this, *ToolBar1, "b_imprime", "&Imprime", "Imprimir os dados da consulta");
  b_grafico = NewToolButton(*this, *ToolBar1, "b_grafico", "&Gráfico", "Exibir o gráfico da consulta");
  b_grafico->SetVisible(false);
  // Bound to the virtual method, so TF_RelatorioExportar can turn this same button into its save
  // button by overriding B_LocalizaClick.
  B_Localiza->OnClick = [this](ui::TObject* s) { B_LocalizaClick(s); };
}

void TF_Consult_Form5::B_LocalizaClick(ui::TObject*) { SetActiveControl(nullptr); }

void TF_Consult_Form5::CliqueTitulo(ui::TDBGrid& Grid, const ui::TColumn& Column) {
  db::TDataSource* fonte = Grid.DataSource();
  // A missing data source, an empty one and a data set that is not a TQuery all end as a null
  // pointer here, so the one test below covers them. A column with no field name has nothing to
  // sort by and is ignored as well.
  auto* query = fonte ? dynamic_cast<db::TQuery*>(fonte->DataSet()) : nullptr;
  if (!query || Column.FieldName.empty()) return;
  OrdenaPorCampo(*query, Column.FieldName, MarcadorWhere::SeFaltarOrderBy);
}

// --- TF_RelatorioExportar ------------------------------------------------------------

TF_RelatorioExportar::TF_RelatorioExportar(ui::TComponent* owner) : TF_Consult_Form5(owner) {
  Name = "F_RelatorioExportar";
  SetCaption("Exportar");
  B_Localiza->SetCaption("&Salvar");
  B_Localiza->Hint = "Salvar";
  b_detalhe->SetVisible(false);
  b_imprime->SetVisible(false);
  Label1 = ui::Place<ui::TLabel>(*this, this, "Label1");
  Label1->SetCaption("Caminho");
  caminho = ui::Place<ui::TEdit>(*this, this, "caminho");
  Label1->FocusControl = caminho;
  b_arquivo = ui::Place<ui::TSpeedButton>(*this, this, "b_arquivo");
  Label2 = ui::Place<ui::TLabel>(*this, this, "Label2");
  Label2->SetCaption("Formato");
  cxComboFormaExportar = ui::Place<ui::TComboBox>(*this, this, "cxComboFormaExportar");
  // The list style allows no typed text, so the format is one of the two items or empty.
  // B_LocalizaClick compares these very strings; renaming an item here without changing it there
  // makes saving do nothing.
  cxComboFormaExportar->Style = ui::TComboBoxStyle::csDropDownList;
  cxComboFormaExportar->Items.Add("Excel");
  cxComboFormaExportar->Items.Add("PDF");
  Label2->FocusControl = cxComboFormaExportar;
  SaveDialog1 = ui::Place<ui::TSaveDialog>(*this, nullptr, "SaveDialog1");
  SaveDialog1->DefaultExt = "xlsx";
  b_arquivo->OnClick = [this](ui::TObject* s) { b_arquivoClick(s); };
}

void TF_RelatorioExportar::FormCreate(ui::TObject* Sender) {
  TF_Consult_Form5::FormCreate(Sender);
  // This form serves only as the holder of the export methods and is not shown by the dialog. It
  // must exist before the first save, which uses the pointer without a test.
  F_Print_Form5 = ui::Create<TF_Print_Form5>(this);
}

void TF_RelatorioExportar::FormShow(ui::TObject* Sender) {
  TF_Consult_Form5::FormShow(Sender);
  // Looks the item up by its text, so the default survives a reordering of the list; each show
  // resets the choice to Excel.
  cxComboFormaExportar->SetItemIndex(cxComboFormaExportar->Items.IndexOf("Excel"));
}

void TF_RelatorioExportar::FormDestroy(ui::TObject* Sender) {
  TF_Consult_Form5::FormDestroy(Sender);
  if (F_Print_Form5) F_Print_Form5->Free();
  // Cleared after the release so that a repeated call can't free the form twice.
  F_Print_Form5 = nullptr;
}

void TF_RelatorioExportar::b_arquivoClick(ui::TObject*) {
  // Cancelling the file dialog keeps whatever path was typed before.
  if (SaveDialog1->Execute()) caminho->SetText(SaveDialog1->FileName);
}

void TF_RelatorioExportar::B_LocalizaClick(ui::TObject* Sender) {
  TF_Consult_Form5::B_LocalizaClick(Sender);
  const std::string arquivo = caminho->Text();
  // Trim serves only this test, to refuse a path made of blanks; the path is passed on as typed.
  if (core::Trim(arquivo).empty()) {
    ui::ShowMessage("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!");
    SetActiveControl(caminho);
    return;
  }
  const std::string formato = cxComboFormaExportar->Text();
  if (formato == "PDF") {
    if (!ppRelatorio) throw core::Exception("Não há relatório para exportar.");
    // A name that already ends in ".pdf" is not given a second one.
    const bool temPdf = arquivo.size() >= 4 && core::SameText(arquivo.substr(arquivo.size() - 4), ".pdf");
    // Errors of the PDF export leave this method, while exportar_excel2 below reports its own.
    // Neither branch closes the dialog, so the user can go on to save in the other format.
    F_Print_Form5->exportar_pdf(*ppRelatorio, temPdf ? arquivo : arquivo + ".pdf");
  } else if (formato == "Excel") {
    if (!Q_Registro) throw core::Exception("Não há dados para exportar.");
    F_Print_Form5->exportar_excel2(*Q_Registro, arquivo);
  }
}

}  // namespace nf
