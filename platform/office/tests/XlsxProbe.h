// Test helper: reads the cells of an XLSX sheet back (libzip for the
// package, pugixml for the sheet and shared-string XML).
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <zip.h>

#include <map>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace probe {

struct XlsxCell {
  std::string type;   // "s" shared string, "str"/"inlineStr" text, "n" number
  std::string value;  // the text, or the number as written
  std::string style;  // the cell's style index ("" none)
};

inline std::string ZipEntry(zip_t* z, const std::string& name) {
  zip_file_t* f = zip_fopen(z, name.c_str(), 0);
  if (!f) return "";
  std::string out;
  char buf[8192];
  zip_int64_t n;
  while ((n = zip_fread(f, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  zip_fclose(f);
  return out;
}

// Cells of sheet `n` (1-based) by reference ("A1"); empty when unreadable.
inline std::map<std::string, XlsxCell> ReadXlsx(const std::string& path, int n = 1,
                                                std::string* sheetName = nullptr) {
  std::map<std::string, XlsxCell> cells;
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
  if (!z) return cells;
  std::vector<std::string> shared;
  pugi::xml_document ss;
  std::string sst = ZipEntry(z, "xl/sharedStrings.xml");
  if (!sst.empty() && ss.load_buffer(sst.data(), sst.size())) {
    for (auto si : ss.child("sst").children("si")) {
      std::string t;
      for (auto node : si.select_nodes(".//t")) t += node.node().text().get();
      shared.push_back(t);
    }
  }
  if (sheetName) {
    pugi::xml_document wb;
    std::string w = ZipEntry(z, "xl/workbook.xml");
    if (wb.load_buffer(w.data(), w.size())) {
      int i = 0;
      for (auto s : wb.child("workbook").child("sheets").children("sheet"))
        if (++i == n) *sheetName = s.attribute("name").value();
    }
  }
  std::string xml = ZipEntry(z, "xl/worksheets/sheet" + std::to_string(n) + ".xml");
  zip_close(z);
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size())) return cells;
  for (auto row : doc.child("worksheet").child("sheetData").children("row"))
    for (auto c : row.children("c")) {
      XlsxCell cell;
      cell.type = c.attribute("t") ? c.attribute("t").value() : "n";
      cell.style = c.attribute("s").value();
      if (cell.type == "s") {
        size_t i = static_cast<size_t>(std::stoul(c.child("v").text().get()));
        cell.value = i < shared.size() ? shared[i] : "";
      } else if (cell.type == "inlineStr") {
        cell.value = c.child("is").child("t").text().get();
      } else {
        cell.value = c.child("v").text().get();
      }
      cells[c.attribute("r").value()] = cell;
    }
  return cells;
}

}  // namespace probe
#pragma GCC visibility pop
