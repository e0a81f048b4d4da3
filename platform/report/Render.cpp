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
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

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

// Pango font descriptions and style attributes of report fonts, built once
// per font and kept by their owner.
class FontBook {
public:
  FontBook() = default;
  FontBook(const FontBook&) = delete;
  FontBook& operator=(const FontBook&) = delete;
  ~FontBook() {
    for (Font& f : fonts_) pango_font_description_free(f.desc);
    for (PangoAttrList* a : attrs_)
      if (a) pango_attr_list_unref(a);
  }

  const PangoFontDescription* Describe(const TReportFont& f) {
    const bool bold = f.Style & ui::fsBold, italic = f.Style & ui::fsItalic;
    for (const Font& k : fonts_)
      if (k.size == f.Size && k.bold == bold && k.italic == italic && k.name == f.Name) return k.desc;
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, FamilyOf(f.Name).c_str());
    pango_font_description_set_weight(d, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(d, Pt(f.Size) * PANGO_SCALE);
    fonts_.push_back(Font{f.Name, f.Size, bold, italic, d});
    return d;
  }

  // Underline and strike-out; nullptr for neither.
  PangoAttrList* Attributes(uint8_t style) {
    const int k = ((style & ui::fsUnderline) ? 1 : 0) | ((style & ui::fsStrikeOut) ? 2 : 0);
    if (k == 0) return nullptr;
    if (!attrs_[k]) {
      attrs_[k] = pango_attr_list_new();
      if (k & 1) pango_attr_list_insert(attrs_[k], pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
      if (k & 2) pango_attr_list_insert(attrs_[k], pango_attr_strikethrough_new(TRUE));
    }
    return attrs_[k];
  }

private:
  struct Font {
    std::string name;
    double size;
    bool bold, italic;
    PangoFontDescription* desc;
  };
  std::vector<Font> fonts_;
  PangoAttrList* attrs_[4] = {};
};

// Sets every property a text depends on, so that a layout used before for
// another text keeps nothing of it.
void Setup(PangoLayout* layout, FontBook& fonts, const TReportFont& font, const std::string& text,
           double wrapWidth, ui::TAlignment align, bool justify) {
  pango_layout_set_font_description(layout, fonts.Describe(font));
  std::string t = ValidUtf8(Normalize(text));
  pango_layout_set_text(layout, t.c_str(), static_cast<int>(t.size()));
  pango_layout_set_attributes(layout, fonts.Attributes(font.Style));
  if (wrapWidth > 0) {
    pango_layout_set_width(layout, static_cast<int>(wrapWidth * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, align == ui::TAlignment::taRightJustify ? PANGO_ALIGN_RIGHT
                                       : align == ui::TAlignment::taCenter     ? PANGO_ALIGN_CENTER
                                                                               : PANGO_ALIGN_LEFT);
    pango_layout_set_justify(layout, justify);
  } else {
    // A new layout's settings: the lines of an unwrapped text start on the left.
    pango_layout_set_width(layout, -1);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
    pango_layout_set_justify(layout, FALSE);
  }
}

// What identifies a laid-out text. The whole style is in it: underline and
// strike-out change no extent, but they are drawn.
struct TextKey {
  std::string name;
  double size;
  uint8_t style;
  double wrap;
  ui::TAlignment align;
  bool justify;
  std::string text;
  bool operator==(const TextKey&) const = default;
};
struct TextKeyHash {
  size_t operator()(const TextKey& k) const {
    size_t h = std::hash<std::string>()(k.text);
    h = h * 31 + std::hash<std::string>()(k.name);
    h = h * 31 + std::hash<double>()(k.size);
    h = h * 31 + std::hash<double>()(k.wrap);
    return h * 31 + (static_cast<size_t>(k.style) << 3 | static_cast<size_t>(k.align) << 1 | k.justify);
  }
};

std::mutex& MeasureMutex() {
  static std::mutex m;
  return m;
}

// What the layout engine measures, on a one-pixel surface of its own. The
// engine asks for the same text more than once (an autosized text, a
// stretching one) and reports repeat their captions, so extents are kept
// per font, text and wrap width. Used under MeasureMutex.
class Measurer {
public:
  TTextExtent Extent(const TReportFont& font, const std::string& text, double wrapWidth) {
    TextKey key{font.Name, font.Size, font.Style, wrapWidth, ui::TAlignment::taLeftJustify, false, text};
    auto found = known_.find(key);
    if (found != known_.end()) return found->second;
    if (!layout_) {
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
      cairo_t* cr = cairo_create(surface);
      layout_ = pango_cairo_create_layout(cr);
      pango_cairo_context_set_font_options(pango_layout_get_context(layout_), FontOptions());
      pango_context_set_round_glyph_positions(pango_layout_get_context(layout_), FALSE);
      pango_layout_context_changed(layout_);
      cairo_destroy(cr);
      cairo_surface_destroy(surface);
    }
    Setup(layout_, fonts_, font, text.empty() ? std::string(" ") : text, wrapWidth,
          ui::TAlignment::taLeftJustify, false);
    PangoRectangle logical;
    pango_layout_get_extents(layout_, nullptr, &logical);
    TTextExtent e;
    e.Width = text.empty() ? 0 : static_cast<double>(logical.width) / PANGO_SCALE;
    e.Height = static_cast<double>(logical.height) / PANGO_SCALE;
    if (known_.size() >= kMaxKnown) known_.clear();  // field values seldom repeat: start over
    known_.emplace(std::move(key), e);
    return e;
  }

private:
  static constexpr size_t kMaxKnown = 8192;
  PangoLayout* layout_ = nullptr;
  FontBook fonts_;
  std::unordered_map<TextKey, TTextExtent, TextKeyHash> known_;
};

Measurer& Measure() {
  static Measurer* m = new Measurer;  // kept for the process, like pango's font map
  return *m;
}

// Texts laid out for drawing, kept per thread and per kind of output (pango
// objects are not shared between threads): laying a text out (itemizing,
// shaping, breaking) costs far more than drawing it, and slips and lists
// repeat their captions page after page and file after file. The least
// recently drawn are dropped past kCapacity.
//
// One pango context serves the cache; Follow gives it the drawing context's
// transformation and surface. When those change (a raster at another
// scale), pango lays every kept text out again on its next use, and the
// extents kept here are measured again.
class TextCache {
public:
  struct Laid {
    PangoLayout* layout;
    PangoRectangle ink, logical;  // pango units, from the layout's origin
    guint serial;                 // the context's serial when measured
  };

  TextCache() = default;
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;
  ~TextCache() {
    for (auto& e : order_) g_object_unref(e.second.layout);
    if (context_) g_object_unref(context_);
    if (options_) cairo_font_options_destroy(options_);
  }

  // Pango takes every update for a change and lays every text out again, so
  // the context is updated only when the transformation (less its
  // translation, which pango ignores) or the surface's font options differ.
  void Follow(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_surface_get_font_options(cairo_get_target(cr), options);
    if (context_ && m.xx == matrix_.xx && m.yx == matrix_.yx && m.xy == matrix_.xy && m.yy == matrix_.yy &&
        cairo_font_options_equal(options, options_)) {
      cairo_font_options_destroy(options);
      return;
    }
    if (!context_) {
      context_ = pango_cairo_create_context(cr);
      pango_cairo_context_set_font_options(context_, FontOptions());
      // Glyphs at the font's own advances: rounded positions would measure
      // differently at each scale and make the PDF place every glyph apart.
      pango_context_set_round_glyph_positions(context_, FALSE);
    } else {
      pango_cairo_update_context(cr, context_);
    }
    matrix_ = m;
    if (options_) cairo_font_options_destroy(options_);
    options_ = options;
  }

  // The text laid out; valid until the next Get. Follow must have been called.
  const Laid& Get(const TReportFont& font, const std::string& text, double wrapWidth, ui::TAlignment align,
                  bool justify) {
    TextKey key{font.Name, font.Size, font.Style, wrapWidth, wrapWidth > 0 ? align : ui::TAlignment::taLeftJustify,
                wrapWidth > 0 && justify, text};
    const guint serial = pango_context_get_serial(context_);
    auto found = index_.find(key);
    if (found != index_.end()) {
      order_.splice(order_.begin(), order_, found->second);
      Laid& l = found->second->second;
      if (l.serial != serial) Measure(l, serial);
      return l;
    }
    PangoLayout* layout = pango_layout_new(context_);
    Setup(layout, fonts_, font, text, wrapWidth, align, justify);
    order_.emplace_front(key, Laid{layout, {}, {}, 0});
    index_.emplace(std::move(key), order_.begin());
    Measure(order_.front().second, serial);
    if (order_.size() > kCapacity) {
      g_object_unref(order_.back().second.layout);
      index_.erase(order_.back().first);
      order_.pop_back();
    }
    return order_.front().second;
  }

private:
  static constexpr size_t kCapacity = 2048;
  static void Measure(Laid& l, guint serial) {
    pango_layout_get_extents(l.layout, &l.ink, &l.logical);
    l.serial = serial;
  }

  PangoContext* context_ = nullptr;
  cairo_matrix_t matrix_{};
  cairo_font_options_t* options_ = nullptr;  // the surface's, when the context was last updated
  FontBook fonts_;
  std::list<std::pair<TextKey, Laid>> order_;  // most recently drawn first
  std::unordered_map<TextKey, std::list<std::pair<TextKey, Laid>>::iterator, TextKeyHash> index_;
};

TextCache& PdfTexts() {
  thread_local TextCache c;
  return c;
}
TextCache& RasterTexts() {
  thread_local TextCache c;
  return c;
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

// Whether the text may show outside its box, the one case that needs the
// clip (in a PDF each clip restores and repeats the graphics state around
// its text). In a PDF the clip cuts nothing when the ink lies within the
// box; a raster may place a glyph up to a pixel off and shade the pixel
// beyond, so there the ink must keep two device pixels inside.
bool Overflows(cairo_t* cr, const PangoRectangle& ink, double x, const TPageItem& it) {
  if (ink.width <= 0 || ink.height <= 0) return false;  // nothing is drawn
  double mx = 0, my = 0;
  if (cairo_surface_get_type(cairo_get_target(cr)) != CAIRO_SURFACE_TYPE_PDF) {
    mx = my = 2;
    cairo_device_to_user_distance(cr, &mx, &my);
    mx = std::abs(mx);
    my = std::abs(my);
  }
  const double left = x + static_cast<double>(ink.x) / PANGO_SCALE;
  const double top = it.y + static_cast<double>(ink.y) / PANGO_SCALE;
  const double right = left + static_cast<double>(ink.width) / PANGO_SCALE;
  const double bottom = top + static_cast<double>(ink.height) / PANGO_SCALE;
  return left < it.x + mx || top < it.y + my || right > it.x + it.w - mx || bottom > it.y + it.h - my;
}

void DrawText(cairo_t* cr, TextCache& texts, const TPageItem& it) {
  if (it.text.empty() && it.transparent) return;
  cairo_save(cr);
  if (!it.transparent && it.w > 0 && it.h > 0) {
    SetColor(cr, it.fill);
    cairo_rectangle(cr, it.x, it.y, it.w, it.h);
    cairo_fill(cr);
  }
  const TextCache::Laid& laid = texts.Get(it.font, it.text, it.wordWrap ? it.w : 0, it.align, it.justify);
  double x = it.x;
  if (!it.wordWrap) {
    double tw = static_cast<double>(laid.logical.width) / PANGO_SCALE;
    if (it.align == ui::TAlignment::taRightJustify) x = it.x + it.w - tw;
    else if (it.align == ui::TAlignment::taCenter) x = it.x + (it.w - tw) / 2;
  }
  if (it.clip && it.w > 0 && it.h > 0 && Overflows(cr, laid.ink, x, it)) {
    cairo_rectangle(cr, it.x, it.y, it.w, it.h);
    cairo_clip(cr);
  }
  SetColor(cr, it.font.Color);
  cairo_move_to(cr, x, it.y);
  pango_cairo_show_layout(cr, laid.layout);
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

void DrawPage(cairo_t* cr, TextCache& texts, const TPreparedPage& page) {
  texts.Follow(cr);
  for (const TPageItem& it : page.Items) {
    switch (it.kind) {
      case TPageItem::Text:
        DrawText(cr, texts, it);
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
  return Measure().Extent(font, text, wrapWidth);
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
    DrawPage(cr, PdfTexts(), p);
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
  DrawPage(cr, RasterTexts(), page);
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
  DrawPage(cr, RasterTexts(), page);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  out.Stride = cairo_image_surface_get_stride(surface);
  const unsigned char* bytes = cairo_image_surface_get_data(surface);
  out.Data.assign(bytes, bytes + static_cast<size_t>(out.Stride) * static_cast<size_t>(out.Height));
  cairo_surface_destroy(surface);
  return out;
}

void WritePng(const TPageImage& image, const std::string& path) {
  if (image.Width <= 0 || image.Height <= 0 || image.Stride < image.Width * 4 ||
      image.Data.size() < static_cast<size_t>(image.Stride) * static_cast<size_t>(image.Height))
    throw EReportError("Imagem inválida para o arquivo " + path);
  std::vector<unsigned char> bytes = image.Data;
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(bytes.data(), CAIRO_FORMAT_RGB24, image.Width, image.Height, image.Stride);
  cairo_status_t st = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  if (st != CAIRO_STATUS_SUCCESS)
    throw EReportError("Não foi possível gravar o arquivo " + path + ": " + cairo_status_to_string(st));
}

}  // namespace report
