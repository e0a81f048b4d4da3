// XLSX workbook on libxlsxwriter.
#include "platform/office/Xlsx.h"

#include <xlsxwriter.h>

#include "platform/office/Files.h"

namespace office {

// Builds a workbook in memory through libxlsxwriter and saves it on Close. The constructor makes
// the workbook and the three formats shared by its cells. Each write goes through Sheet(), which
// refuses a closed workbook and adds "Sheet1" when there is no sheet yet, then passes the
// library's result to Check, which raises on an error. The sheets and formats belong to the
// workbook, so their pointers end with it.
TXlsxWorkbook::TXlsxWorkbook(const std::string& path) : path_(path) {
  lxw_workbook_options options{};
  // With constant memory off, cells may be written in any row order.
  options.constant_memory = LXW_FALSE;
  wb_ = workbook_new_opt(path.c_str(), &options);
  if (!wb_) throw EOfficeError("Não foi possível criar a planilha " + path);
  date_ = workbook_add_format(wb_);
  format_set_num_format(date_, "dd/mm/yyyy");
  dateTime_ = workbook_add_format(wb_);
  format_set_num_format(dateTime_, "dd/mm/yyyy hh:mm:ss");
  bold_ = workbook_add_format(wb_);
  format_set_bold(bold_);
}

TXlsxWorkbook::~TXlsxWorkbook() {
  if (!closed_ && wb_) workbook_close(wb_);
}

int TXlsxWorkbook::AddSheet(const std::string& name) {
  if (workbook_validate_sheet_name(wb_, name.c_str()) != LXW_NO_ERROR)
    throw EOfficeError("Nome de planilha inválido: '" + name + "'");
  lxw_worksheet* ws = workbook_add_worksheet(wb_, name.c_str());
  if (!ws) throw EOfficeError("Nome de planilha inválido: '" + name + "'");
  sheets_.push_back(ws);
  current_ = static_cast<int>(sheets_.size()) - 1;
  return current_;
}

void TXlsxWorkbook::SelectSheet(int index) {
  if (index < 0 || index >= static_cast<int>(sheets_.size()))
    throw EOfficeError("Planilha inexistente: " + std::to_string(index));
  current_ = index;
}

lxw_worksheet* TXlsxWorkbook::Sheet() {
  if (closed_) throw EOfficeError("A planilha " + path_ + " já foi gravada");
  if (current_ < 0) AddSheet("Sheet1");
  return sheets_[current_];
}

namespace {
void Check(lxw_error e, int row, int col) {
  if (e != LXW_NO_ERROR)
    throw EOfficeError("Não foi possível escrever a célula (" + std::to_string(row) + ", " +
                       std::to_string(col) + "): " + lxw_strerror(e));
}
}  // namespace

void TXlsxWorkbook::WriteText(int row, int col, const std::string& text) {
  // Asked for before the empty test, so that even an empty text raises after Close and creates the
  // default sheet.
  lxw_worksheet* ws = Sheet();
  // An empty text leaves the cell empty, as the sheet shows it anyway.
  if (text.empty()) return;
  Check(worksheet_write_string(ws, row, col, text.c_str(), nullptr), row, col);
}

void TXlsxWorkbook::WriteBold(int row, int col, const std::string& text) {
  Check(worksheet_write_string(Sheet(), row, col, text.c_str(), bold_), row, col);
}

void TXlsxWorkbook::WriteNumber(int row, int col, double value) {
  Check(worksheet_write_number(Sheet(), row, col, value, nullptr), row, col);
}

void TXlsxWorkbook::WriteDate(int row, int col, core::TDateTime value, bool withTime) {
  // The value goes in as a plain number and only the format makes it a date: 46083.5 shows as
  // 02/03/2026 12:00:00.
  Check(worksheet_write_number(Sheet(), row, col, value, withTime ? dateTime_ : date_), row, col);
}

void TXlsxWorkbook::SetColumnWidth(int col, double width) {
  Check(worksheet_set_column(Sheet(), col, col, width, nullptr), 0, col);
}

void TXlsxWorkbook::Close() {
  if (closed_) return;
  // Set before saving because workbook_close frees the workbook even when it fails; the destructor
  // must not close it a second time.
  closed_ = true;
  lxw_error e = workbook_close(wb_);
  wb_ = nullptr;
  if (e != LXW_NO_ERROR)
    throw EOfficeError("Não foi possível gravar a planilha " + path_ + ": " + lxw_strerror(e));
}

}  // namespace office
