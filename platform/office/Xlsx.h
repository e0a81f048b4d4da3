// Spreadsheets: an XLSX workbook written with libxlsxwriter.
//
// Cells are written by 0-based row and column. Texts stay texts whatever
// they hold (a code "0012" or a 44-digit key is never turned into a number);
// numbers, dates and date-times are written as such, dates with the display
// formats "dd/mm/yyyy" and "dd/mm/yyyy hh:mm:ss" (TDateTime is the
// spreadsheet's own day count). Nothing reaches the disk before Close.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <string>
#include <vector>

#include "platform/core/DateTime.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace office {

class TXlsxWorkbook {
public:
  // Raises EOfficeError "Não foi possível criar a planilha <path>".
  explicit TXlsxWorkbook(const std::string& path);
  // Closes the workbook when Close was not called (errors are then lost).
  ~TXlsxWorkbook();
  TXlsxWorkbook(const TXlsxWorkbook&) = delete;
  TXlsxWorkbook& operator=(const TXlsxWorkbook&) = delete;

  // Adds a sheet and makes it the current one; returns its index. Raises
  // EOfficeError for a name the format refuses (over 31 characters, or one
  // of []:*?/\).
  int AddSheet(const std::string& name);
  void SelectSheet(int index);

  void WriteText(int row, int col, const std::string& text);
  void WriteNumber(int row, int col, double value);
  void WriteDate(int row, int col, core::TDateTime value, bool withTime = false);
  void WriteBold(int row, int col, const std::string& text);
  // Width in characters.
  void SetColumnWidth(int col, double width);

  // Writes the file; raises EOfficeError "Não foi possível gravar a planilha
  // <path>: <reason>".
  void Close();

private:
  lxw_worksheet* Sheet();
  std::string path_;
  lxw_workbook* wb_ = nullptr;
  std::vector<lxw_worksheet*> sheets_;
  int current_ = -1;
  lxw_format* date_ = nullptr;
  lxw_format* dateTime_ = nullptr;
  lxw_format* bold_ = nullptr;
  bool closed_ = false;
};

}  // namespace office
#pragma GCC visibility pop
