// Code 128 and Interleaved 2 of 5 through libzint's vector output.
#include "platform/report/Barcode.h"

#include <zint.h>

#include <algorithm>
#include <memory>

namespace report {

// Both functions return one flat list, x then width for each bar, as fractions of a total, so
// Layout's Place can take either result as an item's bars. This one lets libzint build the symbol
// and reads its rectangles; BarsFromWidths adds up widths the caller gives. Unusable input raises
// EReportError here but yields an empty list there.
std::vector<double> EncodeBars(TBarcodeType type, const std::string& data) {
  if (type == TBarcodeType::bcBars) throw EReportError("Código de barras inválido: barras sem simbologia");
  if (data.empty()) throw EReportError("Código de barras inválido: dados vazios");
  std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> sym(ZBarcode_Create(), ZBarcode_Delete);
  if (!sym) throw EReportError("Código de barras inválido: sem memória");
  sym->symbology = type == TBarcodeType::bcCode128 ? BARCODE_CODE128 : BARCODE_C25INTER;
  sym->show_hrt = 0;
  sym->whitespace_width = 0;
  int rc = ZBarcode_Encode(sym.get(), reinterpret_cast<const unsigned char*>(data.data()),
                           static_cast<int>(data.size()));
  // Codes below ZINT_ERROR are warnings: the symbol is still usable.
  if (rc >= ZINT_ERROR) throw EReportError(std::string("Código de barras inválido: ") + sym->errtxt);
  rc = ZBarcode_Buffer_Vector(sym.get(), 0);
  if (rc >= ZINT_ERROR || !sym->vector || sym->vector->width <= 0)
    throw EReportError(std::string("Código de barras inválido: ") + sym->errtxt);
  std::vector<std::pair<double, double>> rects;
  for (zint_vector_rect* r = sym->vector->rectangles; r; r = r->next) rects.emplace_back(r->x, r->width);
  // Sorting gives the left-to-right order that the header promises, whatever the order of the
  // linked list.
  std::sort(rects.begin(), rects.end());
  std::vector<double> out;
  double total = sym->vector->width;
  for (auto& [x, w] : rects) {
    out.push_back(x / total);
    out.push_back(w / total);
  }
  return out;
}

std::vector<double> BarsFromWidths(const std::vector<double>& widths) {
  double total = 0;
  for (double w : widths) total += std::max(0.0, w);
  std::vector<double> out;
  if (total <= 0) return out;
  double x = 0;
  for (size_t i = 0; i < widths.size(); ++i) {
    double w = std::max(0.0, widths[i]);
    // Even indexes are bars, odd ones spaces: widths 2, 1, 1 give 0, 0.5, 0.75, 0.25.
    if (i % 2 == 0 && w > 0) {
      out.push_back(x / total);
      out.push_back(w / total);
    }
    x += w;
  }
  return out;
}

}  // namespace report
