// Text metrics and page drawing on cairo and pango; PDF and PNG output;
// picture decoding (PNG through cairo, BMP here, JPEG passed through to PDF).
#include "platform/report/Render.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace report {

namespace {

constexpr double kPtPerPx = 72.0 / kPxPerInch;

std::string FamilyOf(const std::string& name) {
  std::string n;
  for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (n == "arial" || n == "helvetica" || n == "ms sans serif" || n == "tahoma" || n == "verdana")
    return "Liberation Sans";
  if (n == "arial narrow") return "Liberation Sans Narrow";
  if (n == "times new roman" || n == "times") return "Liberation Serif";
  if (n == "courier new" || n == "courier") return "Liberation Mono";
  return name;
}

PangoFontDescription* Describe(const TReportFont& f) {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, FamilyOf(f.Name).c_str());
  pango_font_description_set_weight(d, (f.Style & ui::fsBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(d, (f.Style & ui::fsItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_font_description_set_absolute_size(d, Pt(f.Size) * PANGO_SCALE);
  return d;
}

cairo_font_options_t* FontOptions() {
  // Unhinted metrics: a text measures the same at every scale, so what the
  // layout engine measured is what the PDF and the PNG draw.
  static cairo_font_options_t* o = [] {
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    return fo;
  }();
  return o;
}

std::string Normalize(const std::string& text) {
  std::string s;
  s.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') continue;
      s += '\n';
    } else {
      s += text[i];
    }
  }
  return s;
}

// Text as pango wants it: valid UTF-8 (old Latin-1 bytes are converted).
std::string ValidUtf8(const std::string& s) {
  if (g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) return s;
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

void Setup(PangoLayout* layout, const TReportFont& font, const std::string& text, double wrapWidth,
           ui::TAlignment align, bool justify) {
  PangoFontDescription* d = Describe(font);
  pango_layout_set_font_description(layout, d);
  pango_font_description_free(d);
  std::string t = ValidUtf8(Normalize(text));
  pango_layout_set_text(layout, t.c_str(), static_cast<int>(t.size()));
  PangoAttrList* attrs = pango_attr_list_new();
  if (font.Style & ui::fsUnderline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (font.Style & ui::fsStrikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
  if (wrapWidth > 0) {
    pango_layout_set_width(layout, static_cast<int>(wrapWidth * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, align == ui::TAlignment::taRightJustify ? PANGO_ALIGN_RIGHT
                                       : align == ui::TAlignment::taCenter     ? PANGO_ALIGN_CENTER
                                                                               : PANGO_ALIGN_LEFT);
    pango_layout_set_justify(layout, justify);
  } else {
    pango_layout_set_width(layout, -1);
  }
}

std::mutex& MeasureMutex() {
  static std::mutex m;
  return m;
}

struct MeasureState {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  PangoLayout* layout = nullptr;
};
MeasureState& Measure() {
  static MeasureState m;
  return m;
}

PangoLayout* MeasureLayout() {
  MeasureState& m = Measure();
  if (!m.layout) {
    m.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    m.cr = cairo_create(m.surface);
    m.layout = pango_cairo_create_layout(m.cr);
    pango_cairo_context_set_font_options(pango_layout_get_context(m.layout), FontOptions());
    pango_layout_context_changed(m.layout);
  }
  return m.layout;
}

void SetColor(cairo_t* cr, ui::TColor c) {
  if (c & 0x80000000u) c = ui::clBlack;  // system colours print black
  cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
}

// --- pictures --------------------------------------------------------------------------

uint32_t Le32(const std::string& b, size_t o) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[o])) |
         (static_cast<uint32_t>(static_cast<unsigned char>(b[o + 1])) << 8) |
         (static_cast<uint32_t>(static_cast<unsigned char>(b[o + 2])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(b[o + 3])) << 24);
}
uint16_t Le16(const std::string& b, size_t o) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[o]) | (static_cast<unsigned char>(b[o + 1]) << 8));
}

bool IsPng(const std::string& b) { return b.size() > 8 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0; }
bool IsBmp(const std::string& b) { return b.size() > 54 && b[0] == 'B' && b[1] == 'M'; }
bool IsJpeg(const std::string& b) {
  return b.size() > 4 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8;
}

bool JpegSize(const std::string& b, int& w, int& h) {
  size_t i = 2;
  while (i + 9 < b.size()) {
    if (static_cast<unsigned char>(b[i]) != 0xFF) return false;
    unsigned char m = static_cast<unsigned char>(b[i + 1]);
    size_t len = (static_cast<unsigned char>(b[i + 2]) << 8) | static_cast<unsigned char>(b[i + 3]);
    if ((m >= 0xC0 && m <= 0xC3) || (m >= 0xC5 && m <= 0xC7) || (m >= 0xC9 && m <= 0xCB) ||
        (m >= 0xCD && m <= 0xCF)) {
      h = (static_cast<unsigned char>(b[i + 5]) << 8) | static_cast<unsigned char>(b[i + 6]);
      w = (static_cast<unsigned char>(b[i + 7]) << 8) | static_cast<unsigned char>(b[i + 8]);
      return w > 0 && h > 0;
    }
    i += 2 + len;
  }
  return false;
}

struct PngReader {
  const std::string* data;
  size_t pos = 0;
};
cairo_status_t ReadPng(void* closure, unsigned char* out, unsigned int length) {
  auto* r = static_cast<PngReader*>(closure);
  if (r->pos + length > r->data->size()) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, r->data->data() + r->pos, length);
  r->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_surface_t* DecodeBmp(const std::string& b) {
  uint32_t offset = Le32(b, 10), dib = Le32(b, 14);
  if (dib < 40 || b.size() < 14 + dib) return nullptr;
  int32_t w = static_cast<int32_t>(Le32(b, 18)), hRaw = static_cast<int32_t>(Le32(b, 22));
  uint16_t bpp = Le16(b, 28);
  uint32_t compression = Le32(b, 30);
  if (w <= 0 || hRaw == 0 || w > 20000 || std::abs(hRaw) > 20000) return nullptr;
  if (compression != 0 && !(compression == 3 && (bpp == 32 || bpp == 16))) return nullptr;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return nullptr;
  int h = std::abs(hRaw);
  bool bottomUp = hRaw > 0;
  size_t stride = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
  if (offset + stride * h > b.size()) return nullptr;
  uint32_t colors = bpp <= 8 ? Le32(b, 46) : 0;
  if (bpp <= 8 && colors == 0) colors = 1u << bpp;
  size_t palette = 14 + dib;
  if (bpp <= 8 && palette + colors * 4 > b.size()) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_surface_flush(s);
  unsigned char* px = cairo_image_surface_get_data(s);
  int sstride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    const unsigned char* row =
        reinterpret_cast<const unsigned char*>(b.data()) + offset + stride * (bottomUp ? h - 1 - y : y);
    auto* out = reinterpret_cast<uint32_t*>(px + static_cast<size_t>(sstride) * y);
    for (int x = 0; x < w; ++x) {
      uint32_t rgb = 0;
      if (bpp == 24 || bpp == 32) {
        const unsigned char* p = row + x * (bpp / 8);
        rgb = (p[2] << 16) | (p[1] << 8) | p[0];
      } else {
        unsigned idx;
        if (bpp == 8) idx = row[x];
        else if (bpp == 4) idx = (row[x / 2] >> ((x % 2) ? 0 : 4)) & 0xF;
        else idx = (row[x / 8] >> (7 - x % 8)) & 1;
        if (idx >= colors) idx = 0;
        const unsigned char* p = reinterpret_cast<const unsigned char*>(b.data()) + palette + idx * 4;
        rgb = (p[2] << 16) | (p[1] << 8) | p[0];
      }
      out[x] = rgb;
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

void FreeString(void* p) { delete static_cast<std::string*>(p); }

// A surface for the picture, or nullptr when it cannot be decoded (the
// picture is then left out, as a broken logo is).
cairo_surface_t* Decode(const std::string& b) {
  if (IsPng(b)) {
    PngReader r{&b};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadPng, &r);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(s);
      return nullptr;
    }
    return s;
  }
  if (IsBmp(b)) return DecodeBmp(b);
  int w = 0, h = 0;
  if (IsJpeg(b) && JpegSize(b, w, h)) {
    // The PDF embeds the JPEG stream itself; raster output shows a grey box.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    cairo_paint(cr);
    cairo_destroy(cr);
    auto* copy = new std::string(b);
    cairo_surface_set_mime_data(s, CAIRO_MIME_TYPE_JPEG, reinterpret_cast<const unsigned char*>(copy->data()),
                                copy->size(), FreeString, copy);
    return s;
  }
  return nullptr;
}

// --- drawing ---------------------------------------------------------------------------

void DrawText(cairo_t* cr, const TPageItem& it) {
  if (it.text.empty() && it.transparent) return;
  cairo_save(cr);
  if (!it.transparent && it.w > 0 && it.h > 0) {
    SetColor(cr, it.fill);
    cairo_rectangle(cr, it.x, it.y, it.w, it.h);
    cairo_fill(cr);
  }
  if (it.clip && it.w > 0 && it.h > 0) {
    cairo_rectangle(cr, it.x, it.y, it.w, it.h);
    cairo_clip(cr);
  }
  PangoLayout* layout = pango_cairo_create_layout(cr);
  pango_cairo_context_set_font_options(pango_layout_get_context(layout), FontOptions());
  pango_layout_context_changed(layout);
  Setup(layout, it.font, it.text, it.wordWrap ? it.w : 0, it.align, it.justify);
  double x = it.x;
  if (!it.wordWrap) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    double tw = static_cast<double>(logical.width) / PANGO_SCALE;
    if (it.align == ui::TAlignment::taRightJustify) x = it.x + it.w - tw;
    else if (it.align == ui::TAlignment::taCenter) x = it.x + (it.w - tw) / 2;
  }
  SetColor(cr, it.font.Color);
  cairo_move_to(cr, x, it.y);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  cairo_restore(cr);
}

void DrawImage(cairo_t* cr, const TPageItem& it) {
  cairo_surface_t* s = Decode(it.text);
  if (!s) return;
  double iw = cairo_image_surface_get_width(s), ih = cairo_image_surface_get_height(s);
  cairo_save(cr);
  cairo_rectangle(cr, it.x, it.y, it.w, it.h);
  cairo_clip(cr);
  if (it.stretch && iw > 0 && ih > 0) {
    cairo_translate(cr, it.x, it.y);
    cairo_scale(cr, it.w / iw, it.h / ih);
    cairo_set_source_surface(cr, s, 0, 0);
  } else {
    double x = it.center ? it.x + (it.w - iw) / 2 : it.x;
    double y = it.center ? it.y + (it.h - ih) / 2 : it.y;
    cairo_set_source_surface(cr, s, x, y);
  }
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(s);
}

void DrawPage(cairo_t* cr, const TPreparedPage& page) {
  for (const TPageItem& it : page.Items) {
    switch (it.kind) {
      case TPageItem::Text:
        DrawText(cr, it);
        break;
      case TPageItem::Line:
        cairo_save(cr);
        SetColor(cr, it.stroke);
        cairo_set_line_width(cr, it.penWidth);
        if (it.dotted) {
          double d[] = {it.penWidth * 2, it.penWidth * 2};
          cairo_set_dash(cr, d, 2, 0);
        }
        cairo_move_to(cr, it.x, it.y);
        cairo_line_to(cr, it.x + it.w, it.y + it.h);
        cairo_stroke(cr);
        cairo_restore(cr);
        break;
      case TPageItem::Rect:
        cairo_save(cr);
        cairo_rectangle(cr, it.x, it.y, it.w, it.h);
        if (!it.transparent) {
          SetColor(cr, it.fill);
          cairo_fill_preserve(cr);
        }
        SetColor(cr, it.stroke);
        cairo_set_line_width(cr, it.penWidth);
        if (it.dotted) {
          double d[] = {it.penWidth * 2, it.penWidth * 2};
          cairo_set_dash(cr, d, 2, 0);
        }
        cairo_stroke(cr);
        cairo_restore(cr);
        break;
      case TPageItem::Image:
        DrawImage(cr, it);
        break;
      case TPageItem::Bars:
        cairo_save(cr);
        SetColor(cr, ui::clBlack);
        for (size_t i = 0; i + 1 < it.bars.size(); i += 2)
          cairo_rectangle(cr, it.x + it.bars[i] * it.w, it.y, it.bars[i + 1] * it.w, it.h);
        cairo_fill(cr);
        cairo_restore(cr);
        break;
    }
  }
}

}  // namespace

TTextExtent MeasureText(const TReportFont& font, const std::string& text, double wrapWidth) {
  std::lock_guard<std::mutex> lock(MeasureMutex());
  PangoLayout* layout = MeasureLayout();
  Setup(layout, font, text.empty() ? std::string(" ") : text, wrapWidth, ui::TAlignment::taLeftJustify, false);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  TTextExtent e;
  e.Width = text.empty() ? 0 : static_cast<double>(logical.width) / PANGO_SCALE;
  e.Height = static_cast<double>(logical.height) / PANGO_SCALE;
  return e;
}

bool PictureSize(const std::string& bytes, int& width, int& height) {
  if (IsJpeg(bytes)) return JpegSize(bytes, width, height);
  cairo_surface_t* s = Decode(bytes);
  if (!s) return false;
  width = cairo_image_surface_get_width(s);
  height = cairo_image_surface_get_height(s);
  cairo_surface_destroy(s);
  return true;
}

void RenderPdf(const TPreparedReport& pages, const std::string& path) {
  {
    std::lock_guard<std::mutex> lock(MeasureMutex());
  }
  double w0 = pages.Pages.empty() ? Mm(210) : pages.Pages[0].Width;
  double h0 = pages.Pages.empty() ? Mm(297) : pages.Pages[0].Height;
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), w0 * kPtPerPx, h0 * kPtPerPx);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    throw EReportError("Não foi possível gravar o arquivo " + path);
  }
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Notas Fiscais");
  cairo_t* cr = cairo_create(surface);
  if (pages.Pages.empty()) {
    cairo_show_page(cr);  // a PDF needs a page; an empty report gives a blank one
  }
  for (const TPreparedPage& p : pages.Pages) {
    cairo_pdf_surface_set_size(surface, p.Width * kPtPerPx, p.Height * kPtPerPx);
    cairo_save(cr);
    cairo_scale(cr, kPtPerPx, kPtPerPx);
    DrawPage(cr, p);
    cairo_restore(cr);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_status_t st = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (st != CAIRO_STATUS_SUCCESS)
    throw EReportError("Não foi possível gravar o arquivo " + path + ": " + cairo_status_to_string(st));
}

void RenderPng(const TPreparedPage& page, const std::string& path, double dpi) {
  {
    std::lock_guard<std::mutex> lock(MeasureMutex());
  }
  double scale = dpi / kPxPerInch;
  int w = std::max(1, static_cast<int>(std::lround(page.Width * scale)));
  int h = std::max(1, static_cast<int>(std::lround(page.Height * scale)));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, scale, scale);
  DrawPage(cr, page);
  cairo_destroy(cr);
  cairo_status_t st = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  if (st != CAIRO_STATUS_SUCCESS)
    throw EReportError("Não foi possível gravar o arquivo " + path + ": " + cairo_status_to_string(st));
}

TPageImage RenderImage(const TPreparedPage& page, double scale) {
  {
    std::lock_guard<std::mutex> lock(MeasureMutex());
  }
  TPageImage out;
  out.Width = std::max(1, static_cast<int>(std::lround(page.Width * scale)));
  out.Height = std::max(1, static_cast<int>(std::lround(page.Height * scale)));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, out.Width, out.Height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, scale, scale);
  DrawPage(cr, page);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  out.Stride = cairo_image_surface_get_stride(surface);
  const unsigned char* bytes = cairo_image_surface_get_data(surface);
  out.Data.assign(bytes, bytes + static_cast<size_t>(out.Stride) * static_cast<size_t>(out.Height));
  cairo_surface_destroy(surface);
  return out;
}

}  // namespace report
