// TRDprint: the job's writes, page rendering, ESC/P output and the lp sink.
#include "platform/print/RDprint.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/core/Text.h"
#include "platform/ui/Dialogs.h"

// Records positioned text writes as a job and turns them into pages. PageCells replays the writes
// in order onto a character grid, and both the plain text and the ESC/P bytes are built from that
// grid on demand, with the geometry members as they stand at that moment. Closing a job hands it
// to the preview sink, or encodes it and hands it to a printer sink, whose default pipes the bytes
// into a spawned lp process. The process-wide sinks sit in two function-local slots that have no
// lock of their own.
extern char** environ;

namespace print {

// --- sinks --------------------------------------------------------------------

namespace {

class MissingPreview : public IPreviewSink {
public:
  void Preview(const TRDprint& job) override {
    throw core::ENotAvailable("No preview is available for the print job \"" + job.Titulo + "\"");
  }
};

// Built on first use, so a sink can be set during static initialization whatever the order. The
// reference lets the setter replace the slot in place.
std::shared_ptr<IPrinterSink>& PrinterSlot() {
  static std::shared_ptr<IPrinterSink> s = std::make_shared<CupsLpSink>();
  return s;
}
std::shared_ptr<IPreviewSink>& PreviewSlot() {
  static std::shared_ptr<IPreviewSink> s = std::make_shared<MissingPreview>();
  return s;
}

}  // namespace

void SetPrinterSink(std::shared_ptr<IPrinterSink> sink) {
  PrinterSlot() = sink ? std::move(sink) : std::make_shared<CupsLpSink>();
}
// The reference does not share ownership: replacing the slot destroys the old sink unless someone
// else holds it, so do not swap sinks while one is running.
IPrinterSink& PrinterSink() { return *PrinterSlot(); }
void SetPreviewSink(std::shared_ptr<IPreviewSink> sink) {
  PreviewSlot() = sink ? std::move(sink) : std::make_shared<MissingPreview>();
}
IPreviewSink& PreviewSink() { return *PreviewSlot(); }

std::vector<std::string> CupsLpSink::Arguments(const std::string& printer,
                                               const std::string& title) const {
  std::vector<std::string> args{program_};
  // "-d" and the name are separate arguments: a name is never read as an
  // option, whatever it starts with.
  if (!printer.empty()) { args.push_back("-d"); args.push_back(printer); }
  args.push_back("-o");
  args.push_back("raw");
  if (!title.empty()) { args.push_back("-t"); args.push_back(title); }
  return args;
}

void CupsLpSink::Send(const TRDprint& job, const std::string& bytes) {
  std::vector<std::string> args = Arguments(job.Impressora, job.Titulo);
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must stay alive and unchanged until the
  // spawn call returns.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int fds[2];
  // Close-on-exec keeps the write end out of the child; if it inherited that end, it would never
  // see the end of its input. The dup2 copy on standard input does not carry the flag.
  if (pipe2(fds, O_CLOEXEC) != 0) throw EPrintError(std::string("lp failed: ") + std::strerror(errno));
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[0], STDIN_FILENO);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program_.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // If the parent kept this read end, a write into a full pipe could wait forever after the child
  // has gone.
  close(fds[0]);
  if (rc != 0) {
    close(fds[1]);
    throw EPrintError("lp failed: cannot start " + program_ + ": " + std::strerror(rc));
  }
  // One write may take only part of the bytes, so off tracks the progress. An error other than
  // EINTR leaves the loop early, and is reported only after the child has been reaped.
  size_t off = 0;
  while (off < bytes.size()) {
    ssize_t n = write(fds[1], bytes.data() + off, bytes.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    off += static_cast<size_t>(n);
  }
  // This is the child's end of input. It must come before waitpid, or each process would wait for
  // the other.
  close(fds[1]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  // The exit status is checked before the byte count, so a failing child is reported by its status
  // even if it also stopped reading. A child ended by a signal shows as -1.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw EPrintError("lp failed: exit status " +
                      std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
  if (off < bytes.size()) throw EPrintError("lp failed: the job was not written completely");
}

// --- the job --------------------------------------------------------------------

void TRDprint::RequireOpen() const {
  if (!open_) throw core::EInternalError("No print job is open");
}

void TRDprint::Abrir() {
  if (open_) throw core::EInternalError("Print job already open");
  writes_.clear();
  open_ = true;
  // Page 1 exists from the start, so a job without writes still renders one blank page.
  page_ = 1;
  pages_ = 1;
}

void TRDprint::Fechar() {
  RequireOpen();
  // Cleared before the sink runs, so a throwing sink still leaves the job closed. The writes are
  // kept because both paths below read them.
  open_ = false;
  if (OpcoesPreview.Preview) {
    PreviewSink().Preview(*this);
  } else {
    IPrinterSink& sink = Sink ? *Sink : PrinterSink();
    sink.Send(*this, EscP());
  }
}

// Accepts a job that is not open, so it can serve as unconditional cleanup.
void TRDprint::Abortar() {
  open_ = false;
  writes_.clear();
}

bool TRDprint::Setup() {
  ui::PrinterDialogRequest r;
  r.PrinterName = Impressora;
  if (!ui::DialogService().PrinterDialog(r)) return false;
  Impressora = r.PrinterName;
  return true;
}

void TRDprint::ImpF(int row, int col, const std::string& text, TFontes fonts, ui::TColor) {
  RequireOpen();
  // PageCells subtracts 1 from both to index its grid, so zero would fall before the start. There
  // is no upper limit, because the grid grows.
  if (row < 1 || col < 1)
    throw EPrintError("Invalid print position: row " + std::to_string(row) + ", column " +
                      std::to_string(col));
  writes_.push_back({page_, row, col, text, fonts});
}

void TRDprint::Imp(int row, int col, const std::string& text) { ImpF(row, col, text, 0); }

void TRDprint::ImpC(int row, int col, const std::string& text, TFontes fonts) {
  int len = static_cast<int>(core::Length(text));
  // Four characters centred on column 10 start at 8 and cover 8 to 11. A text too long for the
  // space on its left starts at column 1.
  ImpF(row, std::max(1, col - len / 2), text, fonts);
}

void TRDprint::ImpD(int row, int col, const std::string& text, TFontes fonts) {
  int len = static_cast<int>(core::Length(text));
  // Four characters ending at column 10 start at 7. A longer text that would start before column 1
  // is moved right and ends past col.
  ImpF(row, std::max(1, col - len + 1), text, fonts);
}

void TRDprint::Novapagina() {
  RequireOpen();
  ++page_;
  pages_ = page_;
  // Called after the counters have moved, so whatever the handler writes lands on the new page.
  if (OnNewPage) OnNewPage(this, page_);
}

std::vector<std::vector<TCell>> TRDprint::PageCells(int page) const {
  std::vector<std::vector<TCell>> grid(std::max(0, TamanhoQteLinhas),
                                       std::vector<TCell>(std::max(0, TamanhoQteColunas)));
  for (const TWrite& w : writes_) {
    if (w.Page != page) continue;
    std::u32string u = core::ToU32(w.Text);
    // The grid must grow before the reference to the row is taken, since a resize can move the
    // rows.
    if (static_cast<int>(grid.size()) < w.Row) grid.resize(w.Row, std::vector<TCell>(TamanhoQteColunas));
    auto& line = grid[w.Row - 1];
    // Eleven characters at column 8 need 7 + 11 = 18 cells. Only this row is widened; the others
    // keep their length.
    size_t need = static_cast<size_t>(w.Col - 1) + u.size();
    if (line.size() < need) line.resize(need);
    // Blanks in the text count as written too, so they erase what an earlier write left in those
    // cells.
    for (size_t i = 0; i < u.size(); ++i) line[w.Col - 1 + i] = {u[i], w.Fonts, true};
  }
  return grid;
}

std::vector<std::string> TRDprint::PageLines(int page) const {
  std::vector<std::string> out;
  for (const auto& row : PageCells(page)) {
    std::u32string s;
    for (const TCell& c : row) s += c.Ch;
    while (!s.empty() && s.back() == U' ') s.pop_back();
    out.push_back(core::FromU32(s));
  }
  return out;
}

std::string TRDprint::Text() const {
  std::string out;
  for (int p = 1; p <= pages_; ++p) {
    if (p > 1) out += "\f\n";
    for (const std::string& l : PageLines(p)) out += l + "\n";
  }
  return out;
}

// --- ESC/P ------------------------------------------------------------------------

namespace {

const char ESC = 0x1B;

double Cpi(TFonteTamanho t) {
  switch (t) {
    case S05cpp: return 5;
    case S10cpp: return 10;
    case S12cpp: return 12;
    case S15cpp: return 15;
    case S17cpp: return 17.14;
    case S20cpp: return 20;
  }
  return 10;
}

// Pitch commands: 10, 12 or 15 cpi, with condensed (SI) for 17 and 20.
std::string PitchCodes(TFontes f, TFonteTamanho def) {
  TFonteTamanho t = def;
  if (f & normal) t = S10cpp;
  if (f & comp12) t = S12cpp;
  if (f & comp15) t = S15cpp;
  if (f & comp17) t = S17cpp;
  if (f & comp20) t = S20cpp;
  std::string s;
  switch (t) {
    // Five cpi is 10 cpi in double width. It returns here because the shared ending would switch
    // double width off again when expandido is not set.
    case S05cpp: s = {ESC, 'P', 0x12, ESC, 'W', 1}; return s;
    case S10cpp: s = {ESC, 'P', 0x12}; break;
    case S12cpp: s = {ESC, 'M', 0x12}; break;
    case S15cpp: s = {ESC, 'g', 0x12}; break;
    case S17cpp: s = {ESC, 'P', 0x0F}; break;
    case S20cpp: s = {ESC, 'M', 0x0F}; break;
  }
  s += {ESC, 'W', static_cast<char>((f & expandido) ? 1 : 0)};
  return s;
}

// Each style is sent as on or off, so a run inherits nothing from the one before it.
std::string StyleCodes(TFontes f) {
  std::string s;
  s += {ESC, static_cast<char>((f & negrito) ? 'E' : 'F')};
  s += {ESC, static_cast<char>((f & italico) ? '4' : '5')};
  s += {ESC, '-', static_cast<char>((f & sublinhado) ? 1 : 0)};
  return s;
}

// The upper half of code page 850, the character table the job selects: it
// holds every accented letter of Portuguese (and all of Latin-1).
const char16_t kPc850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// The plain letter of each letter of Latin Extended-A (U+0100 to U+017F),
// which code page 850 lacks.
const char kLatinExtendedA[] =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";

// One character in code page 850: its byte, else its nearest plain letter or
// sign, else "?"; never a byte that the table would print as something else.
void Pc850(char32_t c, std::string& out) {
  if (c >= 0x20 && c < 0x7F) {
    out += static_cast<char>(c);
    return;
  }
  // The position in the table gives the byte: index 7 becomes 0x87. This search goes first, so a
  // letter the table does hold is not reduced to a plain one below.
  for (int i = 0; i < 128; ++i)
    if (kPc850[i] == c) {
      out += static_cast<char>(0x80 + i);
      return;
    }
  if (c >= 0x100 && c < 0x180) {
    out += kLatinExtendedA[c - 0x100];
    return;
  }
  switch (c) {
    case U'\u2018': case U'\u2019': case U'\u201A': case U'\u2032': out += '\''; return;
    case U'\u201C': case U'\u201D': case U'\u201E': case U'\u2033': out += '"'; return;
    case U'\u2010': case U'\u2011': case U'\u2012': case U'\u2013': case U'\u2014': case U'\u2212': out += '-'; return;
    // Some replacements take more than one byte, so the printed run can be wider than its cells;
    // the next run is still placed by its own absolute position.
    case U'\u2026': out += "..."; return;
    case U'\u2022': out += '*'; return;
    case U'\u20AC': out += "EUR"; return;
    default: out += '?';
  }
}

}  // namespace

std::string EncodePc850(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) Pc850(c, out);
  return out;
}

std::string TRDprint::EscP() const {
  std::string out;
  out += {ESC, '@'};
  out += TamanhoQteLPP == Oito ? std::string{ESC, '0'} : std::string{ESC, '2'};
  // The page length in lines of that spacing, so that the form feed moves to
  // the layout's next form whatever the printer's own setting.
  out += {ESC, 'C', static_cast<char>(std::clamp(TamanhoQteLinhas, 1, 127))};
  // Code page 850 as character table 1, selected.
  out += {ESC, '(', 't', 3, 0, 1, 3, 0, ESC, 't', 1};
  // Columns are cells of the default pitch; absolute positions in 1/60 inch.
  const double unitsPerCol = 60.0 / Cpi(FonteTamanhoPadrao);
  for (int p = 1; p <= pages_; ++p) {
    auto grid = PageCells(p);
    // Iterates by reference because the last-row test below compares addresses, which a copied row
    // would never match.
    for (const auto& row : grid) {
      size_t i = 0;
      while (i < row.size()) {
        // Unwritten cells send nothing; the next run's absolute position bridges the gap. Written
        // blanks are sent.
        if (!row[i].Written) { ++i; continue; }
        size_t j = i;
        std::u32string run;
        while (j < row.size() && row[j].Written && row[j].Fonts == row[i].Fonts) run += row[j++].Ch;
        // Computed from the column each time, so rounding does not add up along a line. At 10 cpi,
        // index 50 gives 300, sent low byte first as 0x2C, 0x01.
        int pos = static_cast<int>(std::lround(i * unitsPerCol));
        out += {ESC, '$', static_cast<char>(pos & 0xFF), static_cast<char>((pos >> 8) & 0xFF)};
        out += PitchCodes(row[i].Fonts, FonteTamanhoPadrao);
        out += StyleCodes(row[i].Fonts);
        out += EncodePc850(run);
        i = j;
      }
      // The last line ends with the form feed: a line feed there would
      // reach the next form's top already and the form feed skip a form.
      if (&row != &grid.back()) out += "\r\n";
    }
    out += "\r\f";
  }
  // Resets again, so the page length and fonts of this job do not carry over to the next one.
  out += {ESC, '@'};
  return out;
}

}  // namespace print
