// Drawing laid-out pages with cairo and pango: text metrics for the layout
// engine, PDF documents and PNG pictures. Fonts named as designed map to the
// metric-compatible Liberation families ("Arial" to "Liberation Sans",
// "Times New Roman" to "Liberation Serif", "Courier New" to "Liberation
// Mono"); other names go to fontconfig as they are.
#pragma once
#include <string>
#include <vector>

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

// The page drawn at `scale` pixels per report unit, for screens: 32-bit
// pixels 0x00RRGGBB in native byte order, rows top down, Stride bytes apart.
struct TPageImage {
  int Width = 0, Height = 0, Stride = 0;
  std::vector<unsigned char> Data;
};
TPageImage RenderImage(const TPreparedPage& page, double scale);
// Writes a picture made by RenderImage (or of its layout) as a PNG file.
void WritePng(const TPageImage& image, const std::string& path);

// Width and height in pixels of an encoded picture (PNG, BMP or JPEG);
// false when the bytes are none of these.
bool PictureSize(const std::string& bytes, int& width, int& height);

}  // namespace report
