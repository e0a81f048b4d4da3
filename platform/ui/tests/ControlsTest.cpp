// Standard and data-aware controls, grids and views read back as displayed.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataAware.h"
#include "platform/ui/Grid.h"
#include "testkit/GridReader.h"
#include "testkit/Raised.h"
#include "testkit/ScriptedUi.h"
#include "testkit/UiDriver.h"

using namespace ui;
using testkit::UiDriver;

namespace {

// Drives the controls through simulated typing, clicks and focus changes and checks what a user
// would then see. Controls supplies a named form and the Add helper; DataAware builds on it with a
// small open dataset and a data source that the controls bind to. Tests usually place controls,
// show the form, act through UiDriver and read back text, state and event counts. The sequence
// inside a test matters, since later expectations build on the text, focus or record left by
// earlier steps.
class Controls : public testkit::UiTest {
protected:
  void SetUp() override {
    // The base set-up runs first, because the form is created with the application as its owner.
    UiTest::SetUp();
    form = Create<TForm>(Application());
    form->Name = "F_Teste";
  }
  // Places a control on the form, directly or inside the given parent such as a tab sheet. The
  // form is passed as well in both cases.
  template <class T>
  T* Add(const std::string& name, TWinControl* parent = nullptr) {
    return Place<T>(*form, parent ? parent : form, name);
  }
  TForm* form = nullptr;
};

TEST_F(Controls, EditTypingSelectionBackspaceAndClipboardCountCharacters) {
  auto* e = Add<TEdit>("Edit1");
  int changes = 0;
  e->OnChange = [&](TObject*) { ++changes; };
  form->Show();
  UiDriver::Type(*e, "Açúcar");
  EXPECT_EQ("Açúcar", e->Text());
  // The caret counts characters, not bytes: "Açúcar" has 6 characters but takes 8 bytes in UTF-8.
  EXPECT_EQ(6, e->SelStart());
  UiDriver::Key(*form, VK_BACK);
  EXPECT_EQ("Açúca", e->Text());
  e->SetSelStart(1);
  e->SetSelLength(2);
  EXPECT_EQ("çú", e->SelText());
  UiDriver::Type(*form, std::string(1, '\x18'));  // Ctrl+X
  EXPECT_EQ("Aca", e->Text());
  EXPECT_EQ("çú", Application()->ClipboardText);
  // The caret goes to the end of "Aca", so the paste appends.
  e->SetSelStart(3);
  UiDriver::Type(*form, std::string(1, '\x16'));  // Ctrl+V
  EXPECT_EQ("Acaçú", e->Text());
  // The text has 5 characters, so of "xyz" just the "x" still fits.
  e->MaxLength = 6;
  UiDriver::Type(*form, "xyz");
  EXPECT_EQ("Acaçúx", e->Text());
  e->ReadOnly = true;
  UiDriver::Type(*form, "q");
  EXPECT_EQ("Acaçúx", e->Text());
  // Six typed letters, the backspace, the cut, the paste and the "x" make 10. The refused "y", "z"
  // and "q" do not count as changes.
  EXPECT_EQ(10, changes);
}

TEST_F(Controls, DateAndMaskEditsReadTheirTextInTheModuleFormats) {
  auto* d = Add<TDateEdit>("cxDateEdit1");
  auto* m = Add<TMaskEdit>("MaskEdit1");
  auto* other = Add<TEdit>("Edit1");
  form->Show();
  d->SetDate(core::EncodeDate(2026, 3, 2));
  EXPECT_EQ("02/03/2026", d->Text());
  UiDriver::Focus(*d);
  // Setting the text does not check it; the impossible day is noticed when the focus is about to
  // leave.
  d->SetText("31/02/2026");
  // Must be announced before the focus moves, since the message appears during that move.
  dialogs->Expect("'31/02/2026' is not a valid date", TMsgDlgType::mtError);
  UiDriver::Focus(*other);
  // The failed check keeps the focus in the date box, and its date reads as 0.
  EXPECT_EQ(d, form->ActiveControl());
  EXPECT_EQ(0, d->Date());
  // An empty date is accepted, so the focus can leave.
  d->SetText("");
  UiDriver::Focus(*other);
  EXPECT_EQ(other, form->ActiveControl());
  // The mask has 14 digit places, filled in order by the 14 digits of the text; the points, slash
  // and dash come from the mask.
  m->EditMask = "00.000.000/0000-00;0;_";
  m->SetText("12345678000195");
  EXPECT_EQ("12.345.678/0001-95", m->EditText());
}

TEST_F(Controls, LookupComboChoosesByKey) {
  auto* l = Add<TLookupComboBox>("DBLookupComboBox1");
  l->AddItem(10, "Matriz");
  l->AddItem(20, "Filial");
  int changes = 0;
  l->OnChange = [&](TObject*) { ++changes; };
  l->SetKeyValue(20);
  EXPECT_EQ("Filial", l->Text());
  // No item has the key 30, so the combo ends up with a null key and an empty text rather than
  // keeping 30. That counts as the second change.
  l->SetKeyValue(30);
  EXPECT_TRUE(l->KeyValue().IsNull());
  EXPECT_EQ("", l->Text());
  EXPECT_EQ(2, changes);
}

TEST_F(Controls, MemoWrapsAtBlanksToItsWidthAndCutsLongWords) {
  auto* m = Add<TMemo>("Memo1");
  m->Lines.Add("PRODUTO EMBALADO EM CAIXAS DE PAPELAO");
  m->Lines.Add("");
  m->Lines.Add("ABCDEFGHIJKLMNOP");
  // At 10 columns "EMBALADO EM" would need 11, so "EM" moves down, while "DE PAPELAO" fits
  // exactly. The 16 letters without a blank are cut into 10 and 6.
  m->WrapColumns = 10;
  EXPECT_EQ((std::vector<std::string>{"PRODUTO", "EMBALADO", "EM CAIXAS", "DE PAPELAO", "", "ABCDEFGHIJ",
                                      "KLMNOP"}),
            m->DisplayLines());
  m->WordWrap = false;
  // Without wrapping, the three lines added, the empty one included, are the display lines.
  EXPECT_EQ(3u, m->DisplayLines().size());
}

// Deleting display lines cuts the text where the first deleted one starts:
// a soft break stays a blank, never a line break.
TEST_F(Controls, MemoKeepsItsFirstDisplayLinesCutInsideAWrappedLine) {
  // manter is the number of display lines to keep and texto the whole text expected afterwards.
  // The sample wraps to seven display lines, so keeping 3 ends behind "EM CAIXAS" and keeping 6
  // ends inside the long word.
  struct Caso {
    int manter;
    std::string texto;
  } casos[] = {
      {3, "PRODUTO EMBALADO EM CAIXAS \r\n"},
      {5, "PRODUTO EMBALADO EM CAIXAS DE PAPELAO\r\n\r\n"},
      {6, "PRODUTO EMBALADO EM CAIXAS DE PAPELAO\r\n\r\nABCDEFGHIJ\r\n"},      // a cut word
      {7, "PRODUTO EMBALADO EM CAIXAS DE PAPELAO\r\n\r\nABCDEFGHIJKLMNOP\r\n"},  // nothing to delete
      {0, ""},
  };
  for (const auto& c : casos) {
    // Names the failing case by its line count.
    SCOPED_TRACE(c.manter);
    auto* m = Add<TMemo>("Memo" + std::to_string(c.manter));
    m->WrapColumns = 10;
    m->SetText("PRODUTO EMBALADO EM CAIXAS DE PAPELAO\r\n\r\nABCDEFGHIJKLMNOP");
    m->KeepDisplayLines(c.manter);
    EXPECT_EQ(c.texto, m->Text());
    // The closing line break must not count as a further display line.
    EXPECT_EQ(static_cast<size_t>(c.manter), m->DisplayLines().size());
  }
}

TEST_F(Controls, RichEditKeepsColourAndBoldPerLine) {
  auto* r = Add<TRichEdit>("memoRetorno");
  // Without a colour and a bold flag the line is not bold.
  r->AddLine("Envio do XML Concluído!");
  r->AddLine("Erro: 0", clRed, true);
  ASSERT_EQ(2, r->LineCount());
  EXPECT_EQ(clRed, r->Lines()[1].Color);
  EXPECT_TRUE(r->Lines()[1].Bold);
  EXPECT_FALSE(r->Lines()[0].Bold);
  // Each line ends with a line break in the text, the last one too.
  EXPECT_EQ("Envio do XML Concluído!\r\nErro: 0\r\n", r->Text());
}

TEST_F(Controls, ChoiceControlsReportChangesAndRefuseBadIndexes) {
  auto* cb = Add<TCheckBox>("CheckBox1");
  auto* rg = Add<TRadioGroup>("AdrockRadioGroup1");
  auto* combo = Add<TComboBox>("cxComboFormaExportar");
  // One log for the three controls shows the order of the events as well as their number.
  std::string log;
  cb->OnClick = [&](TObject*) { log += "check;"; };
  rg->OnClick = [&](TObject*) { log += "radio;"; };
  combo->OnChange = [&](TObject*) { log += "combo;"; };
  rg->Items.Add("Guia de Trânsito");
  rg->Items.Add("Certificado Sanitário");
  combo->Items.Add("Excel");
  combo->Items.Add("PDF");
  // A drop-down list takes no free text: "PDF" selects its item, while "Word", which is not in the
  // list, clears the selection and the text.
  combo->Style = TComboBoxStyle::csDropDownList;
  form->Show();
  UiDriver::Click(*cb);
  cb->SetChecked(true);  // no change, no click
  rg->SetItemIndex(1);
  combo->SetText("PDF");
  EXPECT_EQ(1, combo->ItemIndex());
  combo->SetText("Word");
  EXPECT_EQ(-1, combo->ItemIndex());
  EXPECT_EQ("", combo->Text());
  combo->Select(0);
  EXPECT_EQ("Excel", combo->Text());
  // The two SetText calls and the Select log "combo;" just once between them.
  EXPECT_EQ("check;radio;combo;", log);
  EXPECT_TRUE(cb->Checked());
  try {
    // Two items allow the indexes 0 and 1, so 2 is the first one refused.
    rg->SetItemIndex(2);
    FAIL();
  } catch (const core::EListError& e) {
    EXPECT_EQ("List index out of bounds (2)", e.Message());
  }
}

TEST_F(Controls, PageControlShowsOnePageAndMovesTheFocusOffAHiddenPage) {
  auto* pc = Add<TPageControl>("PageControl1");
  auto* nfe = Add<TTabSheet>("TabSheetNFe", pc);
  nfe->SetPageControl(pc);
  auto* cte = Add<TTabSheet>("TabSheetCTe", pc);
  cte->SetPageControl(pc);
  auto* e = Add<TEdit>("Edit1", nfe);
  auto* e2 = Add<TEdit>("Edit2", cte);
  form->Show();
  // The first sheet added is the active one without being chosen.
  EXPECT_EQ(nfe, pc->ActivePage());
  EXPECT_FALSE(cte->Showing());
  // A control on a hidden page cannot take the focus, although it is itself visible and enabled.
  EXPECT_FALSE(e2->CanFocus());
  UiDriver::Focus(*e);
  bool allow = false;
  // The handler reads allow at each call, so the same page change is first vetoed and later let
  // through.
  pc->OnChanging = [&](TObject*, bool& a) { a = allow; };
  pc->SetActivePageIndex(1);
  EXPECT_EQ(nfe, pc->ActivePage());
  allow = true;
  pc->SetActivePageIndex(1);
  EXPECT_EQ(cte, pc->ActivePage());
  // Edit1 had the focus and its page is now hidden, so the page control takes it over.
  EXPECT_EQ(pc, form->ActiveControl());
  EXPECT_TRUE(e2->CanFocus());
}

TEST_F(Controls, TableViewOrdersFiltersChecksAndSelectsByRecord) {
  // Records 0, 1 and 2 hold the documents 30, 10 and 20. Sorted upwards, the view shows records 1,
  // 2, 0.
  TMemoryGridData data({"SEL", "NUMERO_DOCUMENTO", "SITUACAO"});
  data.AddRow({0, 30, "A"});
  data.AddRow({1, 10, "C"});
  data.AddRow({0, 20, "A"});
  auto* view = new TcxGridDBTableView(form);
  view->Name = "cxGridDBTVMDFe";
  view->SetData(&data);
  auto* sel = view->CreateColumn("cxGridDBTVMDFeSEL", "SEL", "");
  sel->IsCheck = true;
  auto* doc = view->CreateColumn("cxGridDBTVMDFeDoc", "NUMERO_DOCUMENTO", "Documento");
  view->CreateColumn("cxGridDBTVMDFeSit", "SITUACAO", "Situação");
  doc->SetSortOrder(TcxSortOrder::soAscending);
  testkit::GridReader r(*view);
  EXPECT_EQ((std::vector<std::string>{"", "Documento", "Situação"}), r.Captions());
  EXPECT_EQ((std::vector<std::string>{"10", "20", "30"}), r.Column("Documento"));
  // The check column follows the sort: its single 1 belongs to document 10, now in the first row.
  EXPECT_EQ((std::vector<std::string>{"1", "0", "0"}), r.Column(""));
  view->ToggleCheck(2, *sel);  // row 2 in view order is record 0
  EXPECT_EQ(1, data.Value(0, "SEL").AsInteger());
  // A column that takes no edits ignores the click.
  sel->Editing = false;
  view->ToggleCheck(2, *sel);
  EXPECT_EQ(1, data.Value(0, "SEL").AsInteger());
  sel->Editing = true;
  // Keeps records 0 and 2; sorted downwards, document 30 comes before 20, which gives the order 0,
  // 2.
  view->Filter = [&](int rec) { return data.Value(rec, "SITUACAO").AsString() == "A"; };
  doc->SetSortOrder(TcxSortOrder::soDescending);
  EXPECT_EQ((std::vector<int>{0, 2}), view->ViewOrder());
  view->MultiSelect = true;
  view->SelectAll();
  // The selection holds record numbers; as view rows it would be 0 and 1.
  EXPECT_EQ((std::set<int>{0, 2}), view->SelectedRecords());
  view->SetFocusedRowIndex(1);
  // View row 1 is record 2, and focusing the row moves the data's current record there.
  EXPECT_EQ(2, data.CurrentRecord());
  try {
    view->ToggleCheck(0, *doc);
    FAIL();
  } catch (const EComponentError& e) {
    EXPECT_EQ("Column cxGridDBTVMDFeDoc is not a check column", e.Message());
  }
}

// A dataset held in memory, for the data-aware controls.
class TMemDataSet : public db::TDataSet {
public:
  // What the next Open delivers. A test may change it while the dataset is open, but has to close
  // and open again to see the effect.
  db::StatementResult rows;
  std::vector<std::vector<core::Variant>> applied;

protected:
  db::StatementResult InternalOpen() override { return rows; }
  void ApplyRecord(db::TUpdateKind, const std::vector<core::Variant>& values,
                   const std::vector<core::Variant>&) override {
    applied.push_back(values);
  }
};

class DataAware : public Controls {
protected:
  void SetUp() override {
    // Creates the form that Add needs.
    Controls::SetUp();
    ds.Name = "Q_Teste";
    ds.rows.columns = {{"ID", db::TFieldType::ftInteger}, {"NOME", db::TFieldType::ftString, 40},
                       {"ATIVO", db::TFieldType::ftString, 1}};
    ds.rows.rows = {{1, "Ana", "S"}, {2, "Bruno", "N"}};
    // The source is connected before the dataset opens.
    source.SetDataSet(&ds);
    ds.Open();
  }
  TMemDataSet ds;
  // Declared after ds and so destroyed before it, while the dataset it points to still exists.
  db::TDataSource source;
};

TEST_F(DataAware, EditShowsTheFieldAndPostsTypedTextWhenLeft) {
  auto* e = Add<TDBEdit>("DBEdit1");
  e->SetDataSource(&source);
  e->SetDataField("NOME");
  auto* other = Add<TEdit>("Edit1");
  form->Show();
  EXPECT_EQ("Ana", e->Text());
  // The first typed character already puts the dataset into edit mode, though the field gets the
  // text later.
  UiDriver::Type(*e, "s");
  EXPECT_EQ(db::TDataSetState::dsEdit, ds.State());
  EXPECT_EQ("Ana", ds.FieldByName("NOME").AsString());  // not yet: still typing
  // Leaving the box writes the typed text into the field; Post then ends the edit.
  UiDriver::Focus(*other);
  EXPECT_EQ("Anas", ds.FieldByName("NOME").AsString());
  ds.Post();
  ds.Next();
  EXPECT_EQ("Bruno", e->Text());
  // A pending edit reaches the field when the dataset posts.
  UiDriver::Type(*e, "!");
  // The focus is still in the box, so Post itself has to fetch the typed text first.
  ds.Post();
  EXPECT_EQ("Bruno!", ds.FieldByName("NOME").AsString());
}

TEST_F(DataAware, EditShowsTheDisplayFormatOnlyWhileNotFocused) {
  // The new column needs a reopened dataset, and the row gets a fourth value to match it.
  ds.Close();
  ds.rows.columns.push_back({"VALOR", db::TFieldType::ftFloat});
  ds.rows.rows = {{1, "Ana", "S", 1234.5}};
  ds.Open();
  // The format's comma asks for thousands separators and its point marks the decimals. Both come
  // out as the module's own characters, so 1234.5 shows as "1.234,50".
  ds.FieldByName("VALOR").DisplayFormat = ",0.00";
  auto* e = Add<TDBEdit>("DBEdit1");
  e->SetDataSource(&source);
  e->SetDataField("VALOR");
  auto* other = Add<TEdit>("Edit1");
  form->Show();
  // The focus goes elsewhere first, because the formatted text shows just while the box lacks it.
  UiDriver::Focus(*other);
  EXPECT_EQ("1.234,50", e->Text());
  UiDriver::Focus(*e);
  // For typing, the plain value appears without thousands separators or padded decimals.
  EXPECT_EQ("1234,5", e->Text());
  UiDriver::Focus(*other);
  EXPECT_EQ("1.234,50", e->Text());
}

TEST_F(DataAware, ReadOnlyFieldRefusesTypingAndKeepsTheText) {
  auto* e = Add<TDBEdit>("DBEdit1");
  e->SetDataSource(&source);
  e->SetDataField("NOME");
  ds.FieldByName("NOME").ReadOnly = true;
  form->Show();
  // The beeps are compared as a difference, so earlier ones do not matter.
  int before = Application()->BeepCount();
  UiDriver::Type(*e, "x");
  EXPECT_EQ("Ana", e->Text());
  // The refusal comes before the dataset would enter edit mode.
  EXPECT_EQ(db::TDataSetState::dsBrowse, ds.State());
  EXPECT_EQ(1, Application()->BeepCount() - before);
}

TEST_F(DataAware, CheckBoxAndLabelFollowTheRecord) {
  auto* cb = Add<TDBCheckBox>("DBCheckBox1");
  // The two field values that stand for checked and unchecked; the field itself keeps the letters.
  cb->ValueChecked = "S";
  cb->ValueUnchecked = "N";
  cb->SetDataSource(&source);
  cb->SetDataField("ATIVO");
  auto* label = Add<TDBText>("DBText1");
  label->SetDataSource(&source);
  label->SetDataField("NOME");
  form->Show();
  EXPECT_TRUE(cb->Checked());
  EXPECT_EQ("Ana", label->Caption());
  ds.Next();
  EXPECT_FALSE(cb->Checked());
  EXPECT_EQ("Bruno", label->Caption());
  // The second record holds "N", so the click writes "S" into its field.
  UiDriver::Click(*cb);
  EXPECT_EQ("S", ds.FieldByName("ATIVO").AsString());
  EXPECT_TRUE(cb->Checked());
}

TEST_F(DataAware, LookupComboWritesTheChosenKeyAndShowsTheListText) {
  TMemDataSet list;
  list.rows.columns = {{"CODIGO", db::TFieldType::ftInteger}, {"DESCRICAO", db::TFieldType::ftString, 20}};
  list.rows.rows = {{1, "Ativo"}, {2, "Inativo"}};
  db::TDataSource listSource(&list);
  list.Open();
  ds.rows.rows = {{1, "Ana", "S"}};
  ds.Close();
  // The first column of the main dataset becomes the key field. Its value 1 then finds "Ativo" in
  // the list.
  ds.rows.columns[0].name = "SITUACAO";
  ds.Open();
  auto* l = Add<TDBLookupComboBox>("DBLookupComboBox1");
  l->ListSource = &listSource;
  l->KeyField = "CODIGO";
  l->ListField = "DESCRICAO";
  l->SetDataSource(&source);
  l->SetDataField("SITUACAO");
  EXPECT_EQ("Ativo", l->Text());
  // Choosing a key starts the edit and writes the field at once, without waiting for the focus to
  // leave.
  l->SetKeyValue(2);
  EXPECT_EQ(db::TDataSetState::dsEdit, ds.State());
  EXPECT_EQ(2, ds.FieldByName("SITUACAO").AsInteger());
  EXPECT_EQ("Inativo", l->Text());
  // Cancel brings back the key 1, and the shown text follows it.
  ds.Cancel();
  EXPECT_EQ("Ativo", l->Text());
}

// Unbound, the lookup moves its list to the chosen row; a key no row has
// leaves the list where it was and shows nothing.
TEST_F(DataAware, LookupMovesItsListToTheChosenRow) {
  TMemDataSet list;
  list.rows.columns = {{"CODIGO", db::TFieldType::ftInteger}, {"DESCRICAO", db::TFieldType::ftString, 20}};
  list.rows.rows = {{1, "Ativo"}, {2, "Inativo"}};
  db::TDataSource listSource(&list);
  list.Open();
  auto* l = Add<TDBLookupComboBox>("DBLookupComboBox1");
  l->ListSource = &listSource;
  l->KeyField = "CODIGO";
  l->ListField = "DESCRICAO";
  l->SetKeyValue(2);
  // RecNo counts from 1, so the row with key 2 is record 2.
  EXPECT_EQ(2, list.RecNo());
  l->SetKeyValue(9);
  EXPECT_EQ(2, list.RecNo());
  EXPECT_EQ("", l->Text());
}

TEST_F(DataAware, GridCellsAreDrawnWithWhatTheDrawHandlerSetsOnTheirRecord) {
  auto* grid = Add<TDBGrid>("DBGrid1");
  grid->SetDataSource(&source);
  grid->AddColumn("ID", "Código");
  grid->AddColumn("NOME", "Nome").Color = 13434363;
  grid->Font.Color = clNavy;
  std::vector<std::string> vistos;
  // Notes the record, field, column index and state of each drawing, which shows that the dataset
  // stands on the drawn record while the handler runs.
  grid->OnDrawColumnCell = [&](TObject*, int coluna, TColumn& c, TGridDrawState estado) {
    vistos.push_back(ds.FieldByName("NOME").AsString() + "/" + c.FieldName + "/" + std::to_string(coluna) + "/" +
                     std::to_string(estado));
    if (ds.FieldByName("NOME").AsString() == "Bruno") grid->Canvas.Font.Color = clRed;
  };
  EXPECT_EQ(clNavy, grid->CellCanvas(0, 1).Font.Color);
  // The brush comes from the column's own colour; the ID column has none and falls back to
  // clWindow.
  EXPECT_EQ(TColor{13434363}, grid->CellCanvas(0, 1).Brush);
  EXPECT_EQ(clRed, grid->CellCanvas(1, 0).Font.Color);
  EXPECT_EQ(TColor{clWindow}, grid->CellCanvas(1, 0).Brush);
  EXPECT_EQ(1, ds.RecNo());  // drawing moves nothing
  // Four CellCanvas calls give four entries, so each call draws the cell afresh.
  EXPECT_EQ((std::vector<std::string>{"Ana/NOME/1/0", "Ana/NOME/1/0", "Bruno/ID/0/0", "Bruno/ID/0/0"}), vistos);
  vistos.clear();
  // The dataset stands on the first record, so this cell gets state 1 where the others had 0.
  grid->CellCanvas(0, 0);  // the current cell
  EXPECT_EQ((std::vector<std::string>{"Ana/ID/0/1"}), vistos);
}

// Colour names match without regard to case; numbers may be decimal or, after "$", hexadecimal.
// 8388736 is 0x800080, the same as clPurple. Other text fails as an integer conversion.
TEST(Colours, NamesAndNumbersAsTheOriginalReadsThem) {
  struct Caso {
    const char* texto;
    TColor cor;
  } casos[] = {{"clRed", clRed},        {"CLNAVY", clNavy},       {"clBtnFace", clBtnFace},
               {"clPurple", 0x800080},  {"8388736", 0x800080},    {"$00FF00", 0x00FF00},
               {"clMoneyGreen", 0xC0DCC0}, {"clWindow", clWindow}};
  for (const Caso& c : casos) EXPECT_EQ(c.cor, StringToColor(c.texto)) << c.texto;
  EXPECT_EQ(testkit::Raised<core::EConvertError>([] { StringToColor("vermelho"); }),
            "'vermelho' is not a valid integer value");
}

TEST_F(DataAware, GridReadsTheDatasetAsDisplayedWithoutMovingIt) {
  auto* grid = Add<TDBGrid>("DBGrid1");
  grid->SetDataSource(&source);
  EXPECT_EQ(&source, grid->DataSource());
  grid->AddColumn("ID", "Código");
  grid->AddColumn("NOME", "Nome");
  // Starts away from the first record, so a grid that failed to restore the position would be
  // noticed.
  ds.Last();
  testkit::GridReader r(*grid);
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"1", "Ana"}, {"2", "Bruno"}}), r.Rows());
  EXPECT_EQ(2, ds.RecNo());
  ds.Edit();
  try {
    // Row 0 is the first record while the edit is on the second. Reading it would mean leaving the
    // record being edited, so the grid raises instead.
    grid->CellText(0, 1);
    FAIL();
  } catch (const EComponentError& e) {
    EXPECT_EQ("Cannot read another record while the dataset is being edited", e.Message());
  }
  EXPECT_EQ("Bruno", grid->CellText(1, 1));  // the current record is read from the edit
  ds.Cancel();
}

}  // namespace
