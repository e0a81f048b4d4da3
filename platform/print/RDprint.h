// TRDprint: the dot-matrix text printer of the layouts. A job is opened with
// Abrir and closed with Fechar, always by the caller; the component never
// opens or closes one on its own. Between them, ImpF/Imp/ImpC/ImpD write
// text at 1-based (row, column) character cells of the current page and
// Novapagina starts the next page.
//
// Every write is kept in order. Pages render as text grids (PageLines), one
// cell per character whatever the font; a later write over the same cells
// replaces them (layouts overprint), and a text running past the column count
// or a row past the line count widens or lengthens that page's grid rather
// than losing characters. Fechar sends the pages, as ESC/P bytes, to the
// printer sink, or with OpcoesPreview.Preview to the preview sink.
//
// Sinks are process-wide (SetPrinterSink / SetPreviewSink); the default
// printer sink is CUPS `lp` in raw mode, the default preview sink raises
// ENotAvailable. A component may carry its own sink (Sink member).
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/ui/Component.h"

namespace print {

using core::Exception;
NF_EXCEPTION_CLASS(EPrintError, Exception)

// Font set members (a bit set, as the original's set of styles).
enum TFonte : uint16_t {
  normal = 1, comp12 = 2, comp15 = 4, comp17 = 8, comp20 = 16,
  expandido = 32, negrito = 64, italico = 128, sublinhado = 256
};
using TFontes = uint16_t;

enum TFonteTamanho { S05cpp, S10cpp, S12cpp, S15cpp, S17cpp, S20cpp };
enum TLPP { Seis, Oito };

struct TWrite {
  int Page = 1;  // 1-based
  int Row = 0;
  int Col = 0;
  std::string Text;
  TFontes Fonts = 0;
};

// One cell of a rendered page.
struct TCell {
  char32_t Ch = U' ';
  TFontes Fonts = 0;
  bool Written = false;
};

class TRDprint;

// Text in code page 850: a character the table lacks is written as its
// nearest plain letter or sign ("ł" as "l", "–" as "-"), else as "?".
std::string EncodePc850(const std::u32string& text);

class IPrinterSink {
public:
  virtual ~IPrinterSink() = default;
  // Sends one closed job's bytes to the job's printer (Impressora; "" for
  // the default destination). The job stays valid during the call.
  virtual void Send(const TRDprint& job, const std::string& bytes) = 0;
};

class IPreviewSink {
public:
  virtual ~IPreviewSink() = default;
  // Shows the job's pages; the component stays valid during the call.
  virtual void Preview(const TRDprint& job) = 0;
};

// `lp -d <printer> -o raw -t <title>` fed on standard input, started with an
// argument vector. Raises EPrintError "lp failed: ..." when lp cannot start
// or ends with a non-zero status.
class CupsLpSink : public IPrinterSink {
public:
  explicit CupsLpSink(std::string program = "lp") : program_(std::move(program)) {}
  void Send(const TRDprint& job, const std::string& bytes) override;
  // The argument vector Send uses (for inspection).
  std::vector<std::string> Arguments(const std::string& printer, const std::string& title) const;

private:
  std::string program_;
};

void SetPrinterSink(std::shared_ptr<IPrinterSink> sink);  // nullptr: lp again
IPrinterSink& PrinterSink();
void SetPreviewSink(std::shared_ptr<IPreviewSink> sink);  // nullptr: placeholder
IPreviewSink& PreviewSink();

class TRDprint : public ui::TComponent {
public:
  explicit TRDprint(ui::TComponent* owner) : ui::TComponent(owner) {}
  std::string className() const override { return "TRDprint"; }

  // Page geometry.
  int TamanhoQteLinhas = 66;
  int TamanhoQteColunas = 80;
  TLPP TamanhoQteLPP = Seis;
  TFonteTamanho FonteTamanhoPadrao = S10cpp;
  std::string Impressora;          // CUPS destination; "" the default
  std::string Titulo = "Relatório";  // job title
  struct {
    bool Preview = false;
  } OpcoesPreview;
  // A sink of this component only (else the process's).
  std::shared_ptr<IPrinterSink> Sink;
  // Runs after Novapagina has started page `Pagina`.
  std::function<void(ui::TObject* Sender, int Pagina)> OnNewPage;

  // Raises the internal error "Print job already open" when one is.
  void Abrir();
  // Sends (or previews) the pages and ends the job. Raises the internal
  // error "No print job is open" when none is (so do ImpF and Novapagina:
  // the caller opens and closes the job). The job ends also when the sink
  // fails; the pages stay readable until the next Abrir.
  void Fechar();
  // Ends the job without output.
  void Abortar();
  // The printer dialog (through the dialog service): on OK the chosen
  // printer becomes Impressora; false when cancelled.
  bool Setup();
  bool Aberto() const { return open_; }

  void ImpF(int row, int col, const std::string& text, TFontes fonts, ui::TColor color = ui::clBlack);
  // In the default font.
  void Imp(int row, int col, const std::string& text);
  // Centred on the column / ending at the column.
  void ImpC(int row, int col, const std::string& text, TFontes fonts);
  void ImpD(int row, int col, const std::string& text, TFontes fonts);
  void Novapagina();

  int PaginaAtual() const { return page_; }
  int PageCount() const { return pages_; }
  // Every write of the job, in order.
  const std::vector<TWrite>& Writes() const { return writes_; }
  // The page as a grid of cells (rows 1.. in index 0..).
  std::vector<std::vector<TCell>> PageCells(int page) const;
  // The page's lines, blanks at the right trimmed; TamanhoQteLinhas lines at
  // least.
  std::vector<std::string> PageLines(int page) const;
  // All pages as text, each line ending in "\n" and each page after the
  // first preceded by a form-feed line ("\f\n").
  std::string Text() const;
  // The job as ESC/P bytes: reset, line spacing, page length (ESC C, the
  // layout's lines), code page 850 selected as the character table, then
  // each page's lines, the last one ended by a form feed; text in code page
  // 850 (EncodePc850).
  std::string EscP() const;

private:
  void RequireOpen() const;
  std::vector<TWrite> writes_;
  int page_ = 0;
  int pages_ = 0;
  bool open_ = false;
};

}  // namespace print
#pragma GCC visibility pop
