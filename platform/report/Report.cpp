// The band model's bookkeeping, report data adapters, element texts, and the
// report's output devices (preview hook, printer through lp, PDF, PNG).
#include "platform/report/Report.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>

#include "platform/core/Format.h"
#include "platform/db/DataSet.h"
#include "platform/office/Files.h"
#include "platform/office/Shell.h"
#include "platform/report/Printers.h"
#include "platform/report/Render.h"
#include "platform/ui/Dialogs.h"

namespace report {

// --- data adapters ---------------------------------------------------------------------

void TDataSetReportData::First() {
  // Opening on demand lets a report start from a closed dataset; one that is already open keeps
  // its records and is only rewound.
  if (!ds_.Active()) ds_.Open();
  ds_.First();
}
void TDataSetReportData::Next() { ds_.Next(); }
// A closed dataset counts as ended, so reading code sees no record instead of touching a dataset
// that is not open.
bool TDataSetReportData::Eof() const { return !ds_.Active() || ds_.IsEmpty() || ds_.Eof(); }

namespace {
// Shared lookup for the adapter's readers: it turns a missing field into EReportError, so they can
// use the returned reference without a null check.
db::TField& FieldOf(db::TDataSet& ds, const std::string& field) {
  db::TField* f = ds.FindField(field);
  if (!f) throw EReportError("Campo '" + field + "' não encontrado");
  return *f;
}
}  // namespace

core::Variant TDataSetReportData::Value(const std::string& field) const { return FieldOf(ds_, field).Value(); }
std::string TDataSetReportData::DisplayText(const std::string& field) const {
  return FieldOf(ds_, field).DisplayText();
}
bool TDataSetReportData::HasField(const std::string& field) const {
  return !ds_.Active() || ds_.FindField(field) != nullptr;
}
bool TDataSetReportData::IsNumeric(const std::string& field) const {
  using db::TFieldType;
  // Decides by the declared field type, not by the current value, so a null in a float field still
  // counts as numeric while a text field holding digits does not.
  switch (FieldOf(ds_, field).DataType()) {
    case TFieldType::ftSmallint: case TFieldType::ftInteger: case TFieldType::ftWord:
    case TFieldType::ftFloat: case TFieldType::ftCurrency: case TFieldType::ftBCD:
    case TFieldType::ftLargeint: case TFieldType::ftAutoInc: case TFieldType::ftFMTBcd:
      return true;
    default:
      return false;
  }
}

// --- elements --------------------------------------------------------------------------

TRElement::~TRElement() { SetBand(nullptr); }

// Keeps both sides of the link in step: the element leaves the old band's list before it joins the
// new one. It is appended at the end, so moving an element away and back changes its place in the
// order. The destructor calls this with nullptr, which is how a band never keeps a freed element.
void TRElement::SetBand(TBand* band) {
  // Without this return, setting the same band again would move the element to the end of the
  // list.
  if (band_ == band) return;
  if (band_) {
    auto& v = band_->elements_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
  band_ = band;
  if (band_) band_->elements_.push_back(this);
}

bool TRLabel::SetTextProperty(const std::string& prop, const std::string& value) {
  if (prop == "Caption") { Caption = value; return true; }
  return TRTextElement::SetTextProperty(prop, value);
}
bool TRLabel::GetTextProperty(const std::string& prop, std::string& value) const {
  if (prop == "Caption") { value = Caption; return true; }
  return TRTextElement::GetTextProperty(prop, value);
}

// Looks for data in the element first, then in its band, then in the report, so a text on a
// sub-detail band follows that band's records without being told. With no data, no field name or
// no current record the text is blank.
std::string TRDBText::PrintText(const TReport& report) const {
  TReportData* data = Data;
  if (!data && Band() && Band()->Data) data = Band()->Data;
  if (!data) data = report.Data();
  if (!data || DataField.empty() || data->Eof()) return "";
  if (DisplayFormat.empty()) return data->DisplayText(DataField);
  core::Variant v = data->Value(DataField);
  // A null under a mask prints blank rather than as a formatted zero.
  if (v.IsNullOrEmpty()) return "";
  // Dates are tested before numbers, so a value that answers to both takes the date mask. A value
  // that is neither ignores the mask and prints its display text.
  if (v.IsDate()) return core::FormatDateTime(DisplayFormat, v.AsDateTime());
  if (v.IsNumeric()) return core::FormatFloat(DisplayFormat, v.AsFloat());
  return data->DisplayText(DataField);
}

std::string TRMemo::PrintText(const TReport&) const {
  std::string s;
  for (int i = 0; i < Lines.Count(); ++i) {
    if (i) s += "\n";
    s += Lines[i];
  }
  return s;
}

std::string TRSysData::PrintText(const TReport& report) const {
  // The moment is fixed for the whole generation, so date and time agree on every page however
  // long the layout takes.
  core::TDateTime m = report.PrintMoment();
  switch (Data) {
    case TSysDataKind::sdPageNumber: return Text + std::to_string(report.CurrentPage());
    case TSysDataKind::sdDate: return Text + core::DateToStr(m);
    case TSysDataKind::sdTime: return Text + core::FormatDateTime("hh:nn:ss", m);
    case TSysDataKind::sdDateTime: return Text + core::DateToStr(m) + " " + core::FormatDateTime("hh:nn:ss", m);
    case TSysDataKind::sdTitle: return Text + report.Title;
    // The total is unknown while pages are still being laid out, so only the prefix is returned
    // here.
    case TSysDataKind::sdPageCount:
    case TSysDataKind::sdPageOfCount:
      return Text;  // completed once every page is known
  }
  return Text;
}

// --- bands -------------------------------------------------------------------------------

TBand::~TBand() {
  // Clearing the back pointers first means an element destroyed later finds no band in its own
  // destructor and does not reach into this freed one.
  for (TRElement* e : elements_) e->band_ = nullptr;
  elements_.clear();
  if (report_) report_->RemoveBand(this);
}

double TBand::Width() const { return report_ ? report_->Page.ContentWidth() : 0; }

// --- the report ------------------------------------------------------------------------

TReport::~TReport() {
  // Bands can outlive the report, since their owner frees them; with report_ cleared, their
  // destructors skip RemoveBand.
  for (TBand* b : bands_) b->report_ = nullptr;
  bands_.clear();
}

void TReport::SetData(TReportData* data) {
  data_ = data;
  dataSet_ = nullptr;
  ownData_.reset();
}

// Wraps the dataset in an adapter owned by the report and points data_ at it. A null dataset
// leaves no adapter, so data_ becomes null too and the detail band prints once.
void TReport::SetDataSet(db::TDataSet* ds) {
  ownData_.reset();
  dataSet_ = ds;
  if (ds) ownData_ = std::make_unique<TDataSetReportData>(*ds);
  data_ = ownData_.get();
}

TBand* TReport::AddBand(TBandType type, const std::string& name, double height) {
  TBand* b = ui::Create<TBand>(Owner() ? Owner() : this);
  b->Name = name;
  b->BandType = type;
  b->Height = height;
  InsertBand(b);
  return b;
}

// Moves a band from whatever report holds it, so it is listed in one report at a time. The early
// return keeps a repeated insert from listing it twice.
void TReport::InsertBand(TBand* band) {
  if (band->report_ == this) return;
  if (band->report_) band->report_->RemoveBand(band);
  band->report_ = this;
  bands_.push_back(band);
}

// Unlinks without freeing the band, and does no harm when the band is not in the list.
void TReport::RemoveBand(TBand* band) {
  bands_.erase(std::remove(bands_.begin(), bands_.end(), band), bands_.end());
  if (band->report_ == this) band->report_ = nullptr;
}

// With several bands of one type, the one inserted first wins.
TBand* TReport::FindBand(TBandType type) const {
  for (TBand* b : bands_)
    if (b->BandType == type) return b;
  return nullptr;
}

// Reuses the last layout; changes made to bands or data since then do not show until Prepare runs
// again.
const TPreparedReport& TReport::Prepared() {
  if (!prepared_) Prepare();
  return *prepared_;
}

int TReport::PageCount() { return Prepared().PageCount(); }

std::string TPreparedPage::Text() const {
  std::string s;
  for (const TPageItem& it : Items) {
    if (it.kind != TPageItem::Text || it.text.empty()) continue;
    s += it.text;
    s += "\n";
  }
  return s;
}

// --- output ------------------------------------------------------------------------------

namespace {

// Removes a temporary file when the print is over, whatever happens.
struct TempFile {
  std::string path;
  ~TempFile() {
    if (!path.empty()) unlink(path.c_str());
  }
};

class LpPrinter : public IReportPrinter {
public:
  void PrintPdf(const std::string& pdf, const std::string& printer, int copies,
                const std::string& title) override {
    // Both print methods are overridden here. The base PrintPdfOnForm calls PrintPdf, so dropping
    // the override below would make the two call each other without end.
    PrintPdfOnForm(pdf, printer, copies, title, nullptr);
  }
  void PrintPdfOnForm(const std::string& pdf, const std::string& printer, int copies, const std::string& title,
                      const TPaperForm* form) override {
    std::vector<std::string> argv = office::PrintCommand(pdf, printer, copies, title);
    // An option before the "--" that ends them (the file follows it).
    if (form) {
      // If there is no "--", find gives the end and the option is appended. A 180 by 180 mm form
      // adds "-o" and "media=Custom.180x180mm".
      auto fim = std::find(argv.begin(), argv.end(), std::string("--"));
      argv.insert(fim, {"-o", "media=" + form->Media()});
    }
    int rc = office::CommandRunner().Run(argv);
    if (rc < 0) throw EReportError("lp failed: cannot start lp");
    if (rc != 0) throw EReportError("lp failed: exit status " + std::to_string(rc));
  }
  // Without the CUPS library there is no CUPS printer either.
  bool HasPrinter() override {
    try {
      return !PrinterDestinations().empty();
    } catch (const EReportError&) {
      return false;
    }
  }
};

struct PaperForms {
  std::map<std::string, TPaperForm> forms;
  std::string selected;
};
PaperForms& Forms() {
  static PaperForms f;
  return f;
}

// One mutex guards the forms, the preview handler and the printer. It is not recursive, so code
// holding it must not call another function here that locks it.
std::mutex& HookMutex() {
  static std::mutex m;
  return m;
}
PreviewHandler& Preview() {
  static PreviewHandler h;
  return h;
}
std::shared_ptr<IReportPrinter>& Printer() {
  static std::shared_ptr<IReportPrinter> p = std::make_shared<LpPrinter>();
  return p;
}

}  // namespace

std::string TPaperForm::Media() const {
  auto fmt = [](double v) {
    // Hundredths as integers: CUPS reads a point, whatever the locale.
    long long c = std::llround(v * 100);
    // 215.9 becomes 21590, split into 215 and 90, and the trailing zero goes: "215.9". For 215.05
    // the two-digit padding keeps "05"; 180 has no remainder and stays "180".
    std::string s = std::to_string(c / 100);
    if (c % 100) {
      char frac[4];
      std::snprintf(frac, sizeof frac, "%02lld", c % 100);
      s += '.';
      s += frac;
      if (s.back() == '0') s.pop_back();
    }
    return s;
  };
  return "Custom." + fmt(WidthMm) + "x" + fmt(HeightMm) + "mm";
}

void DefinePaperForm(const std::string& name, double widthMm, double heightMm) {
  // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
  if (name.empty() || !(widthMm > 0) || !(heightMm > 0))
    throw EReportError("Formulário de papel inválido: " + name);
  std::lock_guard<std::mutex> lock(HookMutex());
  Forms().forms[name] = TPaperForm{name, widthMm, heightMm};
}

void SelectPaperForm(const std::string& name) {
  std::lock_guard<std::mutex> lock(HookMutex());
  if (!Forms().forms.count(name)) throw EReportError("Formulário de papel não definido: " + name);
  // The selection is kept by name, so redefining the selected form changes the size used by later
  // prints.
  Forms().selected = name;
}

void ClearPaperForms() {
  std::lock_guard<std::mutex> lock(HookMutex());
  Forms() = PaperForms{};
}

const TPaperForm* SelectedPaperForm() {
  std::lock_guard<std::mutex> lock(HookMutex());
  auto it = Forms().forms.find(Forms().selected);
  // Points into the map, whose entries stay in place when others are added; ClearPaperForms ends
  // its life.
  return it == Forms().forms.end() ? nullptr : &it->second;
}

const TPaperForm* FindPaperForm(const std::string& name) {
  std::lock_guard<std::mutex> lock(HookMutex());
  auto it = Forms().forms.find(name);
  return it == Forms().forms.end() ? nullptr : &it->second;
}

void SetPreviewHandler(PreviewHandler handler) {
  std::lock_guard<std::mutex> lock(HookMutex());
  Preview() = std::move(handler);
}

void RunPreview(TReport& report) {
  PreviewHandler h;
  {
    std::lock_guard<std::mutex> lock(HookMutex());
    // Copied so that the handler runs with the mutex released; a handler that calls
    // SetPreviewHandler would otherwise deadlock.
    h = Preview();
  }
  if (!h) throw core::ENotAvailable("A visualização de relatórios não está disponível.");
  h(report);
}

void SetReportPrinter(std::shared_ptr<IReportPrinter> printer) {
  std::lock_guard<std::mutex> lock(HookMutex());
  Printer() = printer ? std::move(printer) : std::make_shared<LpPrinter>();
}

IReportPrinter& ReportPrinter() {
  std::lock_guard<std::mutex> lock(HookMutex());
  return *Printer();
}

void TReport::Print() {
  if (DeviceType == "Screen") {
    PreviewReport();
  } else if (DeviceType == "Printer") {
    PrintToPrinter();
  } else if (DeviceType == "PDFFile") {
    if (TextFileName.empty()) throw EReportError("O nome do arquivo PDF não foi informado.");
    ExportPdf(TextFileName);
  } else {
    throw EReportError("Dispositivo de impressão desconhecido: " + DeviceType);
  }
}

void TReport::PrintToPrinter() {
  if (ShowPrintDialog) {
    ui::PrinterDialogRequest req;
    req.PrinterName = PrinterName;
    req.Copies = Copies;
    // Asked before Prepare, so cancelling runs no report events. Accepted choices stay in the
    // report for the next print.
    if (!ui::DialogService().PrinterDialog(req)) return;
    PrinterName = req.PrinterName;
    Copies = std::max(1, req.Copies);
  }
  const TPreparedReport& pages = Prepare();
  // The file is deleted when this method ends, also by an exception, so a printer must be done
  // with it when PrintPdfOnForm returns.
  TempFile tmp{office::CreateUniqueTempFile("relatorio-", ".pdf")};
  RenderPdf(pages, tmp.path);
  ReportPrinter().PrintPdfOnForm(tmp.path, PrinterName, Copies, Title.empty() ? Name : Title, SelectedPaperForm());
}

void TReport::PreviewReport() { RunPreview(*this); }

// Lays the report out afresh, events included, whereas ExportPng reuses the last layout so that
// pages exported in turn belong together.
void TReport::ExportPdf(const std::string& path) { RenderPdf(Prepare(), path); }

void TReport::ExportPng(int page, const std::string& path, double dpi) {
  const TPreparedReport& p = Prepared();
  // Pages count from 1 for callers: page 3 is Pages[2], and 0 is refused.
  if (page < 1 || page > p.PageCount())
    throw EReportError("Página inexistente: " + std::to_string(page));
  RenderPng(p.Pages[page - 1], path, dpi);
}

}  // namespace report
