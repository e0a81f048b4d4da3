// The base listing report and the run-time column listing of browse grids.
#include "forms/Listagem.h"

#include "forms/EntryGrid5.h"
#include "platform/core/Text.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Owned.h"
#include "runtime/Library.h"

namespace nf {

namespace {

// Footer items that follow the right edge when the page turns to landscape.
constexpr double kDeslocamentoPaisagem = 328;
// Space between two printed columns.
constexpr double kEspacoColunas = 4;

// Rows of a grid that holds its data in memory, as report data.
class DadosGrade : public report::TReportData {
public:
  // Keeps a reference to the grid's rows and copies nothing, so the grid must outlive this object.
  explicit DadosGrade(ui::IGridData& g) : g_(g) {}
  void First() override { rec_ = 0; }
  // Stepping has no upper check of its own; Eof compares with the current row count, so an empty
  // grid is at its end at once (0 >= 0).
  void Next() override { ++rec_; }
  bool Eof() const override { return rec_ >= g_.RecordCount(); }
  core::Variant Value(const std::string& field) const override { return g_.Value(rec_, Check(field)); }
  std::string DisplayText(const std::string& field) const override {
    return g_.DisplayText(rec_, Check(field));
  }
  // The first filled value decides for the whole column: a text in row 0 makes it non-numeric even
  // if numbers follow.
  bool IsNumeric(const std::string& field) const override { return Tipo(field) == 'n'; }
  // 'n' number, 'd' date, 's' text, '?' only empty values: read from the
  // first value that is not empty, as memory rows carry no field types.
  char Tipo(const std::string& field) const {
    Check(field);
    // Scans with its own index and leaves rec_ alone, so asking for a type while the report is
    // running does not move the current row.
    for (int r = 0; r < g_.RecordCount(); ++r) {
      core::Variant v = g_.Value(r, field);
      if (v.IsNullOrEmpty()) continue;
      // Dates are tested before numbers, so a value that answers yes to both counts as a date.
      if (v.IsDate()) return 'd';
      if (v.IsNumeric()) return 'n';
      return 's';
    }
    return '?';
  }

private:
  // Raises for an unknown field, so a wrong name shows up as an error and not as a blank column.
  // The result is the caller's own string, not the grid's spelling of it, and lives only as long
  // as that argument.
  const std::string& Check(const std::string& field) const {
    for (const std::string& f : g_.FieldNames())
      if (core::SameText(f, field)) return field;
    throw report::EReportError("Campo '" + field + "' não encontrado");
  }
  ui::IGridData& g_;
  int rec_ = 0;
};

report::TRShape* Linha(report::TBand* band, const std::string& name, double top, double width) {
  auto* s = band->Add<report::TRShape>(name);
  s->Shape = report::TShapeType::stHorLine;
  s->Top = top;
  s->Width = width;
  s->Height = 2;
  return s;
}

}  // namespace

// The browse base's conference listing: built from the grid, titled,
// previewed and freed.
void InstalaListagem() {
  SetExibeListagem([](ui::TForm& dono, const FonteListagem& fonte, const std::string& titulo) {
    auto l = ui::CreateOwned<TF_Listagem5>(&dono);
    // The banded view is tried before the general one because the overloads differ: the general
    // one takes all columns, the banded one just the visible ones. With neither grid nor view the
    // listing has a title and no columns.
    if (fonte.Grid) {
      l->CriaRelatorio(*fonte.Grid);
    } else if (auto* banda = dynamic_cast<ui::TcxGridDBBandedTableView*>(fonte.View)) {
      l->CriaRelatorio(*banda);
    } else if (fonte.View) {
      l->CriaRelatorio(*fonte.View);
    }
    l->QRLabel1->Caption = titulo;
    l->Preview();
  });
}

// --- TF_Relatorio_Default5 -------------------------------------------------------

TF_Relatorio_Default5::TF_Relatorio_Default5(ui::TComponent* owner) : ui::TForm(owner) {
  Name = "F_Relatorio_Default5";
  SetCaption("Relatório");
  QuickRep = ui::Create<report::TReport>(this);
  QuickRep->Name = "QuickRep";
  QuickRep->Page = report::TPageSetup{};  // A4 portrait, 10 mm margins
  // The usable width in portrait; the lines and the page number are sized from it here, and
  // AdicionaColuna resizes the lines if the page turns.
  const double largura = QuickRep->Page.ContentWidth();

  QRBand2 = QuickRep->AddBand(report::TBandType::btPageHeader, "QRBand2", 52);
  QRImage1 = QRBand2->Add<report::TRImage>("QRImage1");
  QRImage1->Width = 160;
  QRImage1->Height = 44;
  QRImage1->Stretch = true;
  QRLabel1 = QRBand2->Add<report::TRLabel>("QRLabel1");
  QRLabel1->Caption = "Título do Relatório";
  QRLabel1->AutoSize = false;
  QRLabel1->AlignToBand = true;
  QRLabel1->Alignment = ui::TAlignment::taRightJustify;
  QRLabel1->Top = 12;
  QRLabel1->Height = 24;
  QRLabel1->Font.Size = 14;
  QRLabel1->Font.Style = ui::fsBold;
  QRShape2 = Linha(QRBand2, "QRShape2", 47, largura);

  QRBand4 = QuickRep->AddBand(report::TBandType::btPageFooter, "QRBand4", 24);
  ShapeRodape = Linha(QRBand4, "ShapeRodape", 0, largura);
  auto texto = [&](report::TRTextElement* t, double left) {
    t->Left = left;
    t->Top = 6;
    t->Height = 16;
    t->Font.Size = 8;
  };
  QRLabel4 = QRBand4->Add<report::TRLabel>("QRLabel4");
  QRLabel4->Caption = "Tramonta ERP";
  texto(QRLabel4, 0);
  QRLabel5 = QRBand4->Add<report::TRLabel>("QRLabel5");
  QRLabel5->Caption = "Emissão:";
  texto(QRLabel5, 420);
  QRSysData1 = QRBand4->Add<report::TRSysData>("QRSysData1");
  QRSysData1->Data = report::TSysDataKind::sdDateTime;
  texto(QRSysData1, 466);
  QRLabel6 = QRBand4->Add<report::TRLabel>("QRLabel6");
  QRLabel6->Caption = "Página:";
  texto(QRLabel6, 620);
  QRSysData2 = QRBand4->Add<report::TRSysData>("QRSysData2");
  QRSysData2->Data = report::TSysDataKind::sdPageNumber;
  QRSysData2->Alignment = ui::TAlignment::taRightJustify;
  texto(QRSysData2, 668);
  // The page number fills what is left from 668 to the right margin, so its right-justified text
  // ends at the margin.
  QRSysData2->Width = largura - 668;

  // Both handlers capture this form, which is why the destructor clears them before the report
  // goes away.
  QuickRep->BeforePrint = [this](report::TReport& r) { QuickRepBeforePrint(r); };
  QRBand2->BeforePrint = [this](report::TBand& b, bool& p) { QRBand2BeforePrint(b, p); };
}

TF_Relatorio_Default5::~TF_Relatorio_Default5() {
  QuickRep->BeforePrint = nullptr;
  QRBand2->BeforePrint = nullptr;
}

void TF_Relatorio_Default5::CarregaLogotipo() {
  if (!QRImage1->Enabled || QRImage1->Tag != 0) return;
  // Marked before loading, so a failed attempt is not repeated by the other handler or on each new
  // page header.
  QRImage1->Tag = 1;
  try {
    if (auto logo = RetornaLogotipoEmpresa()) QRImage1->PictureData = *logo;
  } catch (...) {
    // A missing or unreadable logo leaves its area empty.
    QRImage1->Clear();
  }
}

void TF_Relatorio_Default5::QuickRepBeforePrint(report::TReport&) { CarregaLogotipo(); }

void TF_Relatorio_Default5::QRBand2BeforePrint(report::TBand&, bool&) { CarregaLogotipo(); }

void TF_Relatorio_Default5::Preview() { QuickRep->PreviewReport(); }

// --- TF_Listagem5 ----------------------------------------------------------------

TF_Listagem5::TF_Listagem5(ui::TComponent* owner) : TF_Relatorio_Default5(owner) {
  Name = "F_Listagem5";
  ColumnHeaderBand1 = QuickRep->AddBand(report::TBandType::btColumnHeader, "ColumnHeaderBand1", 20);
  DetailBand1 = QuickRep->AddBand(report::TBandType::btDetail, "DetailBand1", 17);
  // The listing hides the base report's two lines but keeps the elements, whose widths are still
  // adjusted on a page turn.
  QRShape2->Enabled = false;
  ShapeRodape->Enabled = false;
}

// rows_ is destroyed before the base form and its report, so the report must let go of it first.
TF_Listagem5::~TF_Listagem5() { QuickRep->SetData(nullptr); }

// Chooses where the rows come from: a linked dataset wins over in-memory rows. False means there
// is neither, and the callers then add no columns.
bool TF_Listagem5::LigaDados(ui::IGridData* rows, db::TDataSource* source) {
  if (source && source->DataSet()) {
    QuickRep->SetDataSet(source->DataSet());
    return true;
  }
  if (rows) {
    rows_ = std::make_unique<DadosGrade>(*rows);
    QuickRep->SetData(rows_.get());
    return true;
  }
  return false;
}

// Decides which columns are right-justified. With devExpress set, text and dates count too, so a
// text column is right-justified in a cx view and left-justified in a TDBGrid. An unknown field or
// a column with only empty values gives false.
bool TF_Listagem5::Numerico(const std::string& field, bool devExpress) const {
  using db::TFieldType;
  if (db::TDataSet* ds = QuickRep->DataSet()) {
    db::TField* f = ds->FindField(field);
    if (!f) return false;
    switch (f->DataType()) {
      case TFieldType::ftSmallint: case TFieldType::ftInteger: case TFieldType::ftWord:
      case TFieldType::ftFloat: case TFieldType::ftCurrency: case TFieldType::ftBCD:
      case TFieldType::ftLargeint:
        return true;
      case TFieldType::ftString: case TFieldType::ftDateTime:
        return devExpress;
      default:
        return false;
    }
  }
  auto* rows = dynamic_cast<DadosGrade*>(rows_.get());
  if (!rows) return false;
  try {
    char t = rows->Tipo(field);
    return t == 'n' || (devExpress && (t == 's' || t == 'd'));
  } catch (const report::EReportError&) {
    return false;
  }
}

// Adds a heading and its data cell at the next free position. LigaDados must have run before, as
// the alignment depends on the field's type.
void TF_Listagem5::AdicionaColuna(const std::string& caption, const std::string& field, int width,
                                  bool devExpress) {
  // Names start at 100: the first column gets QRLabel_100 and QRDBText_100. A column that is
  // dropped below does not advance the counter, so the next one reuses its number.
  auto* titulo = ColumnHeaderBand1->Add<report::TRLabel>("QRLabel_" + std::to_string(colunas_ + 100));
  titulo->AutoSize = false;
  titulo->Caption = caption;
  titulo->Left = proximaEsquerda_;
  titulo->Top = 2;
  titulo->Width = width;
  titulo->Height = 16;
  titulo->Font.Style = ui::fsBold;
  titulo->Transparent = true;
  auto* dado = DetailBand1->Add<report::TRDBText>("QRDBText_" + std::to_string(colunas_ + 100));
  dado->AutoSize = false;
  dado->DataField = field;
  dado->Left = titulo->Left;
  dado->Top = 1;
  dado->Width = titulo->Width;
  dado->Height = 15;
  const auto alinhamento =
      Numerico(field, devExpress) ? ui::TAlignment::taRightJustify : ui::TAlignment::taLeftJustify;
  titulo->Alignment = alinhamento;
  dado->Alignment = alinhamento;

  report::TPageSetup& pagina = QuickRep->Page;
  // The first column past the right edge turns the page to landscape, once. The columns already
  // placed keep their positions; the right-hand footer items move by the fixed offset.
  if (dado->Right() > DetailBand1->Width() && pagina.Orientation == report::TOrientation::poPortrait) {
    pagina.Orientation = report::TOrientation::poLandscape;
    for (report::TRElement* e : std::initializer_list<report::TRElement*>{QRLabel5, QRSysData1, QRLabel6, QRSysData2})
      e->Left += kDeslocamentoPaisagem;
    // The lines follow the band's width.
    QRShape2->Width = pagina.ContentWidth();
    ShapeRodape->Width = pagina.ContentWidth();
  }
  // Tested again because the band may now be wider. A column that still does not fit is removed
  // and the position stays put, so a later, narrower column may still be printed.
  if (dado->Right() > DetailBand1->Width()) {
    titulo->Free();
    dado->Free();
    return;
  }
  // With widths 100 and 60 the columns start at 0 and 104, and the next one would start at 168.
  proximaEsquerda_ = dado->Right() + kEspacoColunas;
  ++colunas_;
}

void TF_Listagem5::CriaRelatorio(ui::TDBGrid& grid) {
  if (!LigaDados(grid.Data(), grid.DataSource())) return;
  for (int i = 0; i < grid.ColumnCount(); ++i) {
    ui::TColumn c = grid.Column(i);
    // A column without a title is headed by its field name.
    AdicionaColuna(c.Title.Caption.empty() ? c.FieldName : c.Title.Caption, c.FieldName, c.Width, false);
  }
}

void TF_Listagem5::CriaRelatorio(ui::TcxGridDBTableView& view) {
  if (!LigaDados(view.Data(), view.DataSource())) return;
  for (int i = 0; i < view.ColumnCount(); ++i) {
    ui::TcxGridColumn* c = view.Columns(i);
    AdicionaColuna(c->Caption, c->FieldName, c->Width, true);
  }
}

void TF_Listagem5::CriaRelatorio(ui::TcxGridDBBandedTableView& view) {
  if (!LigaDados(view.Data(), view.DataSource())) return;
  // Goes through the visible columns in the order the view returns them, which becomes the printed
  // order.
  for (ui::TcxGridColumn* c : view.VisibleColumns()) AdicionaColuna(c->Caption, c->FieldName, c->Width, true);
}

}  // namespace nf
