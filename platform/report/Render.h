// Drawing laid-out pages with cairo and pango: text metrics for the layout
// engine, PDF documents and PNG pictures. Fonts named as designed map to the
// metric-compatible Liberation families ("Arial" to "Liberation Sans",
// "Times New Roman" to "Liberation Serif", "Courier New" to "Liberation
// Mono"); other names go to fontconfig as they are.
#pragma once
#include <string>

#include "platform/report/Report.h"

namespace report {

struct TTextExtent {
  double Width = 0, Height = 0;  // report units
};

// The size of `text` in `font`; wrapWidth > 0 breaks lines at that width.
TTextExtent MeasureText(const TReportFont& font, const std::string& text, double wrapWidth = 0);

// Raises EReportError "Não foi possível gravar o arquivo <path>" when the
// file cannot be written.
void RenderPdf(const TPreparedReport& pages, const std::string& path);
void RenderPng(const TPreparedPage& page, const std::string& path, double dpi = 96);

// Width and height in pixels of an encoded picture (PNG, BMP or JPEG);
// false when the bytes are none of these.
bool PictureSize(const std::string& bytes, int& width, int& height);

}  // namespace report
