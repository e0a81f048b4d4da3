// The banded report model: a report (TReport) is a list of bands (title,
// page header, column header, group header and footer, detail, sub-detail,
// summary, page footer), each holding printable elements (labels, data texts,
// memos, images, shapes and lines, barcodes, system data, sub-reports).
//
// Units are screen pixels at 96 per inch, the unit of the band layouts the
// module was drawn in (Mm, Inch and Pt convert). Fonts are named as designed
// ("Arial"); the renderer maps them to metric-compatible Liberation fonts.
//
// Ownership: bands and elements are components; their owner (normally the
// form that holds the report) frees them. A band keeps pointers to its
// elements and a report to its bands; whichever is freed first unlinks
// itself. A report keeps a pointer to its data (a dataset or a TReportData);
// the data must outlive every Prepare and Print.
//
// Generation (Prepare, see Layout.cpp): the report's BeforePrint, then for
// every record of the data (once when there is no data): group footers and
// headers whose field changed, the detail band, the sub-detail bands and the
// sub-reports of every printed band; page headers, column headers and page
// footers on every page; the summary at the end. A band's BeforePrint may
// hide the band for this print (PrintBand := false) or change its elements.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/StringList.h"
#include "platform/core/Variant.h"
#include "platform/ui/Component.h"

namespace db {
class TDataSet;
}

namespace report {

using core::Exception;
NF_EXCEPTION_CLASS(EReportError, Exception)

constexpr double kPxPerInch = 96.0;
inline double Mm(double mm) { return mm * kPxPerInch / 25.4; }
inline double Inch(double in) { return in * kPxPerInch; }
inline double Pt(double pt) { return pt * kPxPerInch / 72.0; }

enum class TOrientation { poPortrait, poLandscape };

struct TPageSetup {
  double PaperWidth = Mm(210);  // as the paper is in portrait
  double PaperHeight = Mm(297);
  TOrientation Orientation = TOrientation::poPortrait;
  double LeftMargin = Mm(10), TopMargin = Mm(10), RightMargin = Mm(10), BottomMargin = Mm(10);
  double PageWidth() const {
    return Orientation == TOrientation::poPortrait ? PaperWidth : PaperHeight;
  }
  double PageHeight() const {
    return Orientation == TOrientation::poPortrait ? PaperHeight : PaperWidth;
  }
  double ContentWidth() const { return PageWidth() - LeftMargin - RightMargin; }
};

struct TReportFont {
  std::string Name = "Arial";
  double Size = 10;  // points
  ui::TColor Color = ui::clBlack;
  uint8_t Style = 0;  // ui::TFontStyle bits
};

// What the report walks: records from the first, values by field name.
class TReportData {
public:
  virtual ~TReportData() = default;
  virtual void First() = 0;
  virtual void Next() = 0;
  virtual bool Eof() const = 0;
  // Raises EReportError "Campo '<name>' não encontrado" for an unknown field.
  virtual core::Variant Value(const std::string& field) const = 0;
  // The text a data element prints (the field's display text).
  virtual std::string DisplayText(const std::string& field) const = 0;
  virtual bool IsNumeric(const std::string& field) const = 0;
  // Whether the data have the field; true when they cannot tell yet (a
  // stored layout's check at load, StoredLayout.h).
  virtual bool HasField(const std::string& field) const { (void)field; return true; }
};

// A dataset as report data (the dataset must outlive the adapter).
class TDataSetReportData : public TReportData {
public:
  explicit TDataSetReportData(db::TDataSet& ds) : ds_(ds) {}
  void First() override;
  void Next() override;
  bool Eof() const override;
  core::Variant Value(const std::string& field) const override;
  std::string DisplayText(const std::string& field) const override;
  bool IsNumeric(const std::string& field) const override;
  // A closed dataset cannot tell: true.
  bool HasField(const std::string& field) const override;
  db::TDataSet& DataSet() const { return ds_; }

private:
  db::TDataSet& ds_;
};

class TBand;
class TReport;

// --- elements ---------------------------------------------------------------------

class TRElement : public ui::TComponent {
public:
  explicit TRElement(ui::TComponent* owner) : ui::TComponent(owner) {}
  ~TRElement() override;
  std::string className() const override { return "TRElement"; }

  TBand* Band() const { return band_; }
  // Moves the element onto a band (nullptr takes it off).
  void SetBand(TBand* band);

  double Left = 0, Top = 0, Width = 0, Height = 0;
  bool Visible = true;
  bool Enabled = true;  // a disabled element is not printed
  TReportFont Font;
  ui::TAlignment Alignment = ui::TAlignment::taLeftJustify;
  bool Transparent = true;
  ui::TColor Color = ui::clWhite;  // the box's fill when not transparent
  double Right() const { return Left + Width; }

private:
  friend class TBand;
  TBand* band_ = nullptr;
};

// Elements that print text share the sizing rules: AutoSize makes the box
// as wide as the text (the right edge stays for right alignment, the centre
// for centred text); WordWrap breaks lines at the box's width; Stretch lets
// the box (and its band) grow to the wrapped text's height. Text that does
// not fit the box is clipped.
class TRTextElement : public TRElement {
public:
  using TRElement::TRElement;
  std::string className() const override { return "TRTextElement"; }
  bool AutoSize = false;
  bool WordWrap = false;
  bool Stretch = false;
  // The box is the band's whole width (alignment is then to the band).
  bool AlignToBand = false;
  // The text printed now (read at print time).
  virtual std::string PrintText(const TReport& report) const = 0;
};

class TRLabel : public TRTextElement {
public:
  explicit TRLabel(ui::TComponent* owner) : TRTextElement(owner) { AutoSize = true; }
  std::string className() const override { return "TRLabel"; }
  std::string Caption;
  std::string PrintText(const TReport&) const override { return Caption; }
  bool SetTextProperty(const std::string& prop, const std::string& value) override;
  bool GetTextProperty(const std::string& prop, std::string& value) const override;
};

// The value of a field of the report's data (or of its own).
class TRDBText : public TRTextElement {
public:
  explicit TRDBText(ui::TComponent* owner) : TRTextElement(owner) {}
  std::string className() const override { return "TRDBText"; }
  std::string DataField;
  // Own data (else the data of the band's report). Not owned.
  TReportData* Data = nullptr;
  // FormatFloat mask for numbers, FormatDateTime mask for dates; "" keeps
  // the field's display text.
  std::string DisplayFormat;
  std::string PrintText(const TReport& report) const override;
};

class TRMemo : public TRTextElement {
public:
  explicit TRMemo(ui::TComponent* owner) : TRTextElement(owner) { WordWrap = true; }
  std::string className() const override { return "TRMemo"; }
  core::TStringList Lines;
  // Both edges aligned (all lines but the last of a paragraph).
  bool Justify = false;
  std::string PrintText(const TReport&) const override;
};

class TRDBMemo : public TRDBText {
public:
  explicit TRDBMemo(ui::TComponent* owner) : TRDBText(owner) { WordWrap = true; Stretch = true; }
  std::string className() const override { return "TRDBMemo"; }
};

enum class TSysDataKind { sdPageNumber, sdPageCount, sdPageOfCount, sdDate, sdTime, sdDateTime, sdTitle };

// System data: the page number, the page count, "<n> de <count>", the print
// date and time (from the injected clock, when generation starts), the
// report's title; Text is printed before it.
class TRSysData : public TRTextElement {
public:
  explicit TRSysData(ui::TComponent* owner) : TRTextElement(owner) { AutoSize = true; }
  std::string className() const override { return "TRSysData"; }
  TSysDataKind Data = TSysDataKind::sdPageNumber;
  std::string Text;
  std::string PrintText(const TReport& report) const override;
};

// A picture: encoded PNG, BMP or JPEG bytes. Empty prints nothing. Stretch
// fills the box; otherwise the picture keeps its size at the top left (or
// centred with Center), clipped to the box.
class TRImage : public TRElement {
public:
  explicit TRImage(ui::TComponent* owner) : TRElement(owner) {}
  std::string className() const override { return "TRImage"; }
  std::string PictureData;
  bool Stretch = false;
  bool Center = false;
  void Clear() { PictureData.clear(); }
  bool Empty() const { return PictureData.empty(); }
};

enum class TShapeType { stRectangle, stHorLine, stVertLine, stTopAndBottom, stRoundRect };

class TRShape : public TRElement {
public:
  explicit TRShape(ui::TComponent* owner) : TRElement(owner) {}
  std::string className() const override { return "TRShape"; }
  TShapeType Shape = TShapeType::stHorLine;
  double PenWidth = 1;
  ui::TColor PenColor = ui::clBlack;
  bool Filled = false;  // rectangles filled with Color
  // Dotted pen (the cut lines of slips).
  bool Dotted = false;
};

enum class TBarcodeType { bcCode128, bcInterleaved2of5, bcBars };

// A barcode filling its box. Code 128 and Interleaved 2 of 5 are encoded by
// libzint from Data (a character the symbology cannot carry fails the print
// with EReportError naming it); bcBars draws the caller's own bars: Bars
// holds alternating bar and space widths, starting with a bar, scaled to the
// box's width.
class TRBarcode : public TRElement {
public:
  explicit TRBarcode(ui::TComponent* owner) : TRElement(owner) {}
  std::string className() const override { return "TRBarcode"; }
  TBarcodeType Symbology = TBarcodeType::bcCode128;
  std::string Data;
  std::string DataField;  // when set, Data is read from the report's data
  std::vector<double> Bars;
};

// A report printed inside the flow right after the band that holds this
// element: its title, column headers, detail (over its own data) and
// summary. Its page headers and footers are not used.
class TRSubReport : public TRElement {
public:
  explicit TRSubReport(ui::TComponent* owner) : TRElement(owner) {}
  std::string className() const override { return "TRSubReport"; }
  TReport* Report = nullptr;  // not owned
};

// --- bands ------------------------------------------------------------------------

enum class TBandType {
  btTitle, btPageHeader, btColumnHeader, btGroupHeader, btDetail, btSubDetail, btGroupFooter,
  btSummary, btPageFooter
};

class TBand : public ui::TComponent {
public:
  explicit TBand(ui::TComponent* owner) : ui::TComponent(owner) {}
  ~TBand() override;
  std::string className() const override { return "TBand"; }

  TReport* Report() const { return report_; }
  TBandType BandType = TBandType::btDetail;
  double Height = 40;
  bool Visible = true;
  // Starts a new page before the band (not on an empty page).
  bool ForceNewPage = false;
  // Group header: the field whose change starts a group; Footer its footer.
  std::string GroupField;
  TBand* GroupFooter = nullptr;
  // Sub-detail: its own data (nullptr: printed once per master record).
  TReportData* Data = nullptr;
  // The band's width: the report's content width.
  double Width() const;

  // Before the band prints: may set PrintBand to false (the band is skipped
  // this time) or change elements.
  std::function<void(TBand& Sender, bool& PrintBand)> BeforePrint;
  // After the band printed (or was skipped): BandPrinted tells which.
  std::function<void(TBand& Sender, bool BandPrinted)> AfterPrint;

  int ElementCount() const { return static_cast<int>(elements_.size()); }
  TRElement* Elements(int i) const { return elements_.at(i); }
  // A new element owned by the band's owner and placed on the band.
  template <class T>
  T* Add(const std::string& name) {
    T* e = ui::Create<T>(Owner() ? Owner() : this);
    e->Name = name;
    e->SetBand(this);
    return e;
  }

private:
  friend class TRElement;
  friend class TReport;
  friend class Engine;
  std::vector<TRElement*> elements_;
  TReport* report_ = nullptr;
};

// --- the report ---------------------------------------------------------------------

// One laid-out page: what to draw, in order, in report units from the
// paper's top-left corner.
struct TPageItem {
  enum Kind { Text, Line, Rect, Image, Bars } kind = Text;
  double x = 0, y = 0, w = 0, h = 0;
  std::string text;  // Text; Image: the picture bytes
  TReportFont font;
  ui::TAlignment align = ui::TAlignment::taLeftJustify;
  bool wordWrap = false;
  bool justify = false;
  bool clip = true;
  bool transparent = true;
  ui::TColor fill = ui::clWhite;
  ui::TColor stroke = ui::clBlack;
  double penWidth = 1;
  bool dotted = false;
  bool stretch = false;          // Image
  bool center = false;           // Image
  std::vector<double> bars;      // Bars: x, width pairs as fractions of w
  std::string element;           // the element's name
  int sysData = -1;              // TSysDataKind resolved after layout
  std::string sysPrefix;
};

struct TPreparedPage {
  double Width = 0, Height = 0;
  std::vector<TPageItem> Items;
  // The texts of the page in drawing order, one per line (for quick checks).
  std::string Text() const;
};

struct TPreparedReport {
  std::vector<TPreparedPage> Pages;
  int PageCount() const { return static_cast<int>(Pages.size()); }
};

class TReport : public ui::TComponent {
public:
  explicit TReport(ui::TComponent* owner) : ui::TComponent(owner) {}
  ~TReport() override;
  std::string className() const override { return "TReport"; }

  TPageSetup Page;
  std::string Title;  // the print job's title and sdTitle

  // The data walked by the detail band (nullptr: the detail prints once).
  TReportData* Data() const { return data_; }
  void SetData(TReportData* data);
  // A dataset as the data (an adapter the report owns); nullptr clears.
  void SetDataSet(db::TDataSet* ds);
  db::TDataSet* DataSet() const { return dataSet_; }

  int BandCount() const { return static_cast<int>(bands_.size()); }
  TBand* Bands(int i) const { return bands_.at(i); }
  // A new band owned by the report's owner (or the report).
  TBand* AddBand(TBandType type, const std::string& name, double height);
  void InsertBand(TBand* band);
  void RemoveBand(TBand* band);
  TBand* FindBand(TBandType type) const;

  std::function<void(TReport& Sender)> BeforePrint;
  std::function<void(TReport& Sender)> AfterPrint;

  // Lays out every page (runs the events). Raises what an event or a data
  // read raises.
  const TPreparedReport& Prepare();
  // The pages of the last Prepare (Prepare runs when there are none).
  const TPreparedReport& Prepared();
  bool IsPrepared() const { return prepared_ != nullptr; }
  int PageCount();
  // During generation: the page being filled (1-based).
  int CurrentPage() const { return currentPage_; }
  // During generation: the moment generation started.
  core::TDateTime PrintMoment() const { return moment_; }

  // --- output ---------------------------------------------------------------------
  // "Screen" previews through the preview handler, "Printer" prints (with
  // the printer dialog when ShowPrintDialog), "PDFFile" writes TextFileName.
  std::string DeviceType = "Screen";
  std::string TextFileName;
  bool ShowPrintDialog = true;
  std::string PrinterName;  // "" the default printer
  int Copies = 1;
  // Runs the output chosen by DeviceType. A cancelled print dialog prints
  // nothing. Raises EReportError for an unknown device type.
  void Print();
  void PrintToPrinter();
  void PreviewReport();
  // Writes every page as a PDF (replacing the file).
  void ExportPdf(const std::string& path);
  // Writes one page (1-based) as a PNG picture at `dpi`.
  void ExportPng(int page, const std::string& path, double dpi = 96);

private:
  friend class TBand;
  friend class Engine;
  std::vector<TBand*> bands_;
  TReportData* data_ = nullptr;
  db::TDataSet* dataSet_ = nullptr;
  std::unique_ptr<TDataSetReportData> ownData_;
  std::unique_ptr<TPreparedReport> prepared_;
  int currentPage_ = 0;
  core::TDateTime moment_ = 0;
};

// --- preview and printer hooks ----------------------------------------------------------

// Shows a report on the screen; the module installs its preview window. Until
// one is installed, previewing raises ENotAvailable.
using PreviewHandler = std::function<void(TReport& report)>;
void SetPreviewHandler(PreviewHandler handler);  // nullptr restores the placeholder
void RunPreview(TReport& report);

// A named paper form (the pre-printed invoice's "Custom" of 18 x 18 cm):
// what a print on it asks the printer for.
struct TPaperForm {
  std::string Name;
  double WidthMm = 0, HeightMm = 0;
  // The CUPS custom media size, "Custom.180x180mm".
  std::string Media() const;
};

// Sends a rendered PDF to a printer. The default runs `lp` with an argument
// vector and waits for it; tests install a recording one.
class IReportPrinter {
public:
  virtual ~IReportPrinter() = default;
  virtual void PrintPdf(const std::string& pdfPath, const std::string& printer, int copies,
                        const std::string& title) = 0;
  // The same on a paper form (nullptr: the printer's own paper). The
  // default ignores the form: a printer that takes no forms loses only that.
  virtual void PrintPdfOnForm(const std::string& pdfPath, const std::string& printer, int copies,
                              const std::string& title, const TPaperForm* form) {
    (void)form;
    PrintPdf(pdfPath, printer, copies, title);
  }
  // Whether a printer is installed (lp: CUPS knows a destination).
  virtual bool HasPrinter() { return true; }
};

// The paper forms the print layer keeps for the process, by name
// (case-sensitive, as the spooler's form names). Defining a name again
// replaces its size. The selected form goes with every report printed
// afterwards (TReport::PrintToPrinter), until another is selected or the
// selection is cleared.
void DefinePaperForm(const std::string& name, double widthMm, double heightMm);
// Raises EReportError "Formulário de papel não definido: <name>" for a name
// never defined.
void SelectPaperForm(const std::string& name);
void ClearPaperForms();  // forgets every form and the selection
// The selected form, or nullptr.
const TPaperForm* SelectedPaperForm();
// The form of that name, or nullptr.
const TPaperForm* FindPaperForm(const std::string& name);
void SetReportPrinter(std::shared_ptr<IReportPrinter> printer);  // nullptr: lp again
IReportPrinter& ReportPrinter();

}  // namespace report
#pragma GCC visibility pop
