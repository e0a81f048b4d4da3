// Barcode encoding on libzint: the bars of a symbol as fractions of its
// width, ready to be scaled into any box.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <string>
#include <vector>

#include "platform/report/Report.h"

namespace report {

// x, width pairs (fractions of the symbol's width, left to right) of the
// dark bars of `data` in Code 128 or Interleaved 2 of 5 (no quiet zone, no
// human-readable text). Raises EReportError "Código de barras inválido:
// <reason>" for data the symbology cannot carry.
std::vector<double> EncodeBars(TBarcodeType type, const std::string& data);
// The same pairs for caller-drawn bars: alternating bar and space widths,
// starting with a bar.
std::vector<double> BarsFromWidths(const std::vector<double>& widths);

}  // namespace report
#pragma GCC visibility pop
