// The stored layout text (format and contract: StoredLayout.h). Every kind
// name lives in one table per enumeration, so the writer and the reader
// cannot disagree on a spelling.
#include "platform/report/StoredLayout.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

namespace report {

namespace {

using nlohmann::json;

// Turns a report tree into JSON text and rebuilds it, with value-to-name tables that serve both
// directions. SaveLayout hands the report to Writer, which walks report, bands and elements and
// recurses for sub-reports. LoadLayout checks format and version before Reader walks the same
// shape, creating objects as it goes and raising EReportError at the first value it rejects. Both
// sides use the caller's pipeline map: Writer finds a name by pointer, Reader a pointer by name. A
// property added on one side needs its counterpart on the other.
template <class E>
struct Named {
  E value;
  const char* name;
};

// These spellings are what stored layouts contain, so renaming one makes layouts already saved
// unreadable. The array size must equal the number of rows: a spare row would be zero-filled, and
// ValueOf would compare against its null name.
constexpr std::array<Named<TBandType>, 9> kBandTypes{{
    {TBandType::btTitle, "title"},
    {TBandType::btPageHeader, "pageHeader"},
    {TBandType::btColumnHeader, "columnHeader"},
    {TBandType::btGroupHeader, "groupHeader"},
    {TBandType::btDetail, "detail"},
    {TBandType::btSubDetail, "subDetail"},
    {TBandType::btGroupFooter, "groupFooter"},
    {TBandType::btSummary, "summary"},
    {TBandType::btPageFooter, "pageFooter"},
}};
constexpr std::array<Named<ui::TAlignment>, 3> kAlignments{{
    {ui::TAlignment::taLeftJustify, "left"},
    {ui::TAlignment::taRightJustify, "right"},
    {ui::TAlignment::taCenter, "center"},
}};
constexpr std::array<Named<TSysDataKind>, 7> kSysData{{
    {TSysDataKind::sdPageNumber, "pageNumber"},
    {TSysDataKind::sdPageCount, "pageCount"},
    {TSysDataKind::sdPageOfCount, "pageOfCount"},
    {TSysDataKind::sdDate, "date"},
    {TSysDataKind::sdTime, "time"},
    {TSysDataKind::sdDateTime, "dateTime"},
    {TSysDataKind::sdTitle, "title"},
}};
constexpr std::array<Named<TShapeType>, 5> kShapes{{
    {TShapeType::stRectangle, "rectangle"},
    {TShapeType::stHorLine, "horLine"},
    {TShapeType::stVertLine, "vertLine"},
    {TShapeType::stTopAndBottom, "topAndBottom"},
    {TShapeType::stRoundRect, "roundRect"},
}};
constexpr std::array<Named<TBarcodeType>, 3> kSymbologies{{
    {TBarcodeType::bcCode128, "code128"},
    {TBarcodeType::bcInterleaved2of5, "interleaved2of5"},
    {TBarcodeType::bcBars, "bars"},
}};
constexpr std::array<Named<TOrientation>, 2> kOrientations{{
    {TOrientation::poPortrait, "portrait"},
    {TOrientation::poLandscape, "landscape"},
}};

// Linear search by value. Raising on a miss stops the save, so no layout is written with a blank
// kind that ValueOf would later refuse.
template <class E, size_t N>
const char* NameOf(const std::array<Named<E>, N>& table, E value) {
  for (const auto& n : table)
    if (n.value == value) return n.name;
  throw EReportError("Valor sem nome no formato de layout");  // a table is missing a row: a bug
}

// Exact, case-sensitive match: "detail" is found, while "Detail" and an empty name raise. `what`
// is the Portuguese noun the message puts before "desconhecido".
template <class E, size_t N>
E ValueOf(const std::array<Named<E>, N>& table, const std::string& name, const std::string& what) {
  for (const auto& n : table)
    if (name == n.name) return n.value;
  throw EReportError("Layout inválido: " + what + " desconhecido: '" + name + "'.");
}

// --- base64 (pictures) ---------------------------------------------------------------

constexpr const char* kB64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Standard base64 with padding. Bytes go through uint8_t first because a plain char may be
// negative, and its sign bits would spill over the neighbouring bytes of v.
std::string EncodeBase64(const std::string& in) {
  std::string out;
  // Rounds up to whole groups of four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((in.size() + 2) / 3 * 4);
  size_t i = 0;
  // Written as i + 2 < size, not i < size - 2, because the unsigned size would wrap around for
  // inputs shorter than two bytes. "Man" becomes 0x4D616E, cut into 19, 22, 5, 46, which is
  // "TWFu".
  for (; i + 2 < in.size(); i += 3) {
    uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += kB64[(v >> s) & 63];
  }
  // One byte left: its 8 bits fill two characters, the second padded with zero bits. "M" gives 19
  // and 16, so "TQ==". An input whose length is a multiple of three, or empty, enters neither
  // branch.
  if (i + 1 == in.size()) {
    uint32_t v = uint8_t(in[i]) << 16;
    out += kB64[(v >> 18) & 63];
    out += kB64[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == in.size()) {
    // Two bytes left: 16 bits need three characters, so "Ma" gives 19, 22, 4 and then one pad,
    // "TWE=".
    uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8);
    out += kB64[(v >> 18) & 63];
    out += kB64[(v >> 12) & 63];
    out += kB64[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

// Collects six bits per character and emits a byte whenever eight are ready. `element` only serves
// the error message. An empty text gives an empty picture; spaces and line breaks are not in the
// alphabet and raise.
std::string DecodeBase64(const std::string& in, const std::string& element) {
  std::string out;
  uint32_t v = 0;
  int bits = 0;
  for (char c : in) {
    // Padding ends the data; whatever follows it is not looked at.
    if (c == '=') break;
    // strchr also matches the terminating zero of kB64, so without this test a NUL character would
    // decode as index 64 instead of raising.
    const char* p = c ? std::strchr(kB64, c) : nullptr;
    if (!p) throw EReportError("Layout inválido: a figura de '" + element + "' não está em base64.");
    // Old bits shifted out at the top of v do no harm: at most 12 low bits are still pending at
    // any time.
    v = (v << 6) | uint32_t(p - kB64);
    bits += 6;
    // For "TQ==", T leaves 6 bits; Q makes 12 with v = 19 * 64 + 16 = 1232, and 1232 >> 4 = 77 is
    // "M". The 4 bits left over are padding and are dropped.
    if (bits >= 8) {
      bits -= 8;
      out += char((v >> bits) & 0xFF);
    }
  }
  return out;
}

// --- writing ----------------------------------------------------------------------------

class Writer {
public:
  explicit Writer(const TPipelines& p) : pipelines_(p) {}

  // Finds the user name by comparing pointers, so `data` must be the very object in the map. If
  // several names hold it, the first in the map's sorted order is written. Null becomes "", which
  // Reader::Pipeline turns back into null.
  std::string PipelineName(const TReportData* data, const std::string& where) const {
    if (!data) return "";
    for (const auto& [name, d] : pipelines_)
      if (d == data) return name;
    throw EReportError("Os dados de '" + where + "' não estão entre as fontes de dados do layout.");
  }

  // Also called by Element for a sub-report, so a nested report has exactly the shape of the outer
  // one.
  json Report(const TReport& r) const {
    json j;
    j["name"] = r.Name;
    j["title"] = r.Title;
    j["pipeline"] = PipelineName(r.Data(), r.Name);
    j["page"] = {{"paperWidth", r.Page.PaperWidth},     {"paperHeight", r.Page.PaperHeight},
                 {"orientation", NameOf(kOrientations, r.Page.Orientation)},
                 {"leftMargin", r.Page.LeftMargin},     {"topMargin", r.Page.TopMargin},
                 {"rightMargin", r.Page.RightMargin},   {"bottomMargin", r.Page.BottomMargin}};
    // An explicit array, so that a report without bands writes [] and not null, which the reader
    // would refuse as not being a list.
    json bands = json::array();
    for (int i = 0; i < r.BandCount(); ++i) bands.push_back(Band(*r.Bands(i)));
    j["bands"] = std::move(bands);
    return j;
  }

private:
  json Band(const TBand& b) const {
    json j;
    j["name"] = b.Name;
    j["type"] = NameOf(kBandTypes, b.BandType);
    j["height"] = b.Height;
    j["visible"] = b.Visible;
    j["forceNewPage"] = b.ForceNewPage;
    // The next three keys are written only when set. Reading a missing key gives the same state:
    // no group field, no footer, and no data of the band's own.
    if (!b.GroupField.empty()) j["groupField"] = b.GroupField;
    // The footer is stored by name, so the reader can find it again only if that name identifies
    // one band of this report.
    if (b.GroupFooter) j["groupFooter"] = b.GroupFooter->Name;
    if (b.Data) j["pipeline"] = PipelineName(b.Data, b.Name);
    json elements = json::array();
    for (int i = 0; i < b.ElementCount(); ++i) elements.push_back(Element(*b.Elements(i)));
    j["elements"] = std::move(elements);
    return j;
  }

  json Element(const TRElement& e) const {
    json j;
    j["name"] = e.Name;
    j["left"] = e.Left;
    j["top"] = e.Top;
    j["width"] = e.Width;
    j["height"] = e.Height;
    j["visible"] = e.Visible;
    j["enabled"] = e.Enabled;
    j["transparent"] = e.Transparent;
    j["color"] = e.Color;
    j["alignment"] = NameOf(kAlignments, e.Alignment);
    j["font"] = {{"name", e.Font.Name}, {"size", e.Font.Size}, {"color", e.Font.Color}, {"style", e.Font.Style}};
    // Kept apart from the kind chain below because these settings belong to a base class that
    // several kinds can share; the reader applies them in the same separate way.
    if (auto* t = dynamic_cast<const TRTextElement*>(&e)) {
      j["autoSize"] = t->AutoSize;
      j["wordWrap"] = t->WordWrap;
      j["stretch"] = t->Stretch;
      j["alignToBand"] = t->AlignToBand;
    }
    // Most derived first: a memo of data is also a data text.
    if (auto* m = dynamic_cast<const TRDBMemo*>(&e)) {
      j["kind"] = "dbMemo";
      DataText(j, *m);
    } else if (auto* d = dynamic_cast<const TRDBText*>(&e)) {
      j["kind"] = "dbText";
      DataText(j, *d);
    } else if (auto* l = dynamic_cast<const TRLabel*>(&e)) {
      j["kind"] = "label";
      j["caption"] = l->Caption;
    } else if (auto* memo = dynamic_cast<const TRMemo*>(&e)) {
      j["kind"] = "memo";
      json lines = json::array();
      for (int i = 0; i < memo->Lines.Count(); ++i) lines.push_back(memo->Lines[i]);
      j["lines"] = std::move(lines);
      j["justify"] = memo->Justify;
    } else if (auto* s = dynamic_cast<const TRSysData*>(&e)) {
      j["kind"] = "sysData";
      j["data"] = NameOf(kSysData, s->Data);
      j["text"] = s->Text;
    } else if (auto* img = dynamic_cast<const TRImage*>(&e)) {
      j["kind"] = "image";
      j["picture"] = EncodeBase64(img->PictureData);
      j["stretch"] = img->Stretch;
      j["center"] = img->Center;
    } else if (auto* sh = dynamic_cast<const TRShape*>(&e)) {
      j["kind"] = "shape";
      j["shape"] = NameOf(kShapes, sh->Shape);
      j["penWidth"] = sh->PenWidth;
      j["penColor"] = sh->PenColor;
      j["filled"] = sh->Filled;
      j["dotted"] = sh->Dotted;
    } else if (auto* bc = dynamic_cast<const TRBarcode*>(&e)) {
      j["kind"] = "barcode";
      j["symbology"] = NameOf(kSymbologies, bc->Symbology);
      j["data"] = bc->Data;
      j["field"] = bc->DataField;
      j["bars"] = bc->Bars;
    } else if (auto* sub = dynamic_cast<const TRSubReport*>(&e)) {
      j["kind"] = "subReport";
      // Stops the save here, since the reader requires "report" in every sub-report.
      if (!sub->Report) throw EReportError("O sub-relatório '" + e.Name + "' não tem relatório.");
      j["report"] = Report(*sub->Report);
    } else {
      throw EReportError("Elemento de tipo desconhecido no relatório: " + e.className());
    }
    return j;
  }

  // Shared by dbText and dbMemo. A null Data is written as "", meaning that on loading the field
  // is checked against the band's data or the report's.
  void DataText(json& j, const TRDBText& d) const {
    j["pipeline"] = PipelineName(d.Data, d.Name);
    j["field"] = d.DataField;
    j["displayFormat"] = d.DisplayFormat;
  }

  // Held by reference: the map must outlive the Writer, which SaveLayout uses only as a temporary.
  const TPipelines& pipelines_;
};

// --- reading ----------------------------------------------------------------------------

class Reader {
public:
  explicit Reader(const TPipelines& p) : pipelines_(p) {}

  // Fills a report that already exists, keeping its current value wherever a key is missing. The
  // report's data are resolved before the bands, because bands and elements without data of their
  // own check their fields against them.
  void Report(TReport& r, const json& j) {
    Require(j.is_object(), "o relatório não é um objeto");
    r.Name = Text(j, "name", r.Name);
    r.Title = Text(j, "title", r.Title);
    TReportData* data = Pipeline(Text(j, "pipeline", ""));
    r.SetData(data);
    if (j.contains("page")) {
      const json& p = j.at("page");
      Require(p.is_object(), "\"page\" não é um objeto");
      r.Page.PaperWidth = Number(p, "paperWidth", r.Page.PaperWidth);
      r.Page.PaperHeight = Number(p, "paperHeight", r.Page.PaperHeight);
      // Tested for presence first because ValueOf has no default: a missing key would reach it as
      // "" and raise.
      if (p.contains("orientation"))
        r.Page.Orientation = ValueOf(kOrientations, Text(p, "orientation", ""), "orientação");
      r.Page.LeftMargin = Number(p, "leftMargin", r.Page.LeftMargin);
      r.Page.TopMargin = Number(p, "topMargin", r.Page.TopMargin);
      r.Page.RightMargin = Number(p, "rightMargin", r.Page.RightMargin);
      r.Page.BottomMargin = Number(p, "bottomMargin", r.Page.BottomMargin);
    }
    // One side of the conditional is a temporary, so the result is a copy of the list, which the
    // const reference keeps alive until the method ends.
    const json& bands = j.contains("bands") ? j.at("bands") : json::array();
    Require(bands.is_array(), "\"bands\" não é uma lista");
    // Footer names wait here until all bands exist, because a group header usually comes before
    // its footer in the list and could not find it yet.
    std::vector<std::pair<TBand*, std::string>> footers;
    for (const json& jb : bands) {
      Require(jb.is_object(), "uma banda não é um objeto");
      // Created with the report as owner, so that if a later check raises, the half-filled band
      // goes away with the report.
      auto* b = ui::Create<TBand>(&r);
      b->Name = Text(jb, "name", "");
      b->BandType = ValueOf(kBandTypes, Text(jb, "type", ""), "tipo de banda");
      b->Height = Number(jb, "height", b->Height);
      b->Visible = Flag(jb, "visible", b->Visible);
      b->ForceNewPage = Flag(jb, "forceNewPage", b->ForceNewPage);
      b->GroupField = Text(jb, "groupField", "");
      if (jb.contains("pipeline")) b->Data = Pipeline(Text(jb, "pipeline", ""));
      // A group field is looked for in the band's own data first, then in the report's. With
      // neither, Field raises.
      if (!b->GroupField.empty()) Field(b->Data ? b->Data : data, b->GroupField, b->Name);
      std::string footer = Text(jb, "groupFooter", "");
      if (!footer.empty()) footers.emplace_back(b, footer);
      r.InsertBand(b);
      const json& elements = jb.contains("elements") ? jb.at("elements") : json::array();
      Require(elements.is_array(), "\"elements\" da banda '" + b->Name + "' não é uma lista");
      for (const json& je : elements) Element(r, *b, je, b->Data ? b->Data : data);
    }
    // Second pass, over the complete band list. There is no early exit, so among bands with the
    // same name the last one is taken; a name that matches none raises.
    for (auto& [band, footer] : footers) {
      TBand* f = nullptr;
      for (int i = 0; i < r.BandCount(); ++i)
        if (r.Bands(i)->Name == footer) f = r.Bands(i);
      if (!f) throw EReportError("Layout inválido: a banda '" + footer + "' do grupo '" + band->Name + "' não existe.");
      band->GroupFooter = f;
    }
  }

private:
  // Works in two stages: the kind creates the element and reads its own keys, then the common keys
  // are applied to `e`. A new kind must therefore set `e` in its branch. `data` is what the
  // element falls back on for field checks; `r` only becomes the owner of a sub-report.
  void Element(TReport& r, TBand& b, const json& j, TReportData* data) {
    Require(j.is_object(), "um elemento da banda '" + b.Name + "' não é um objeto");
    std::string kind = Text(j, "kind", "");
    std::string name = Text(j, "name", "");
    TRElement* e = nullptr;
    if (kind == "label") {
      auto* l = b.Add<TRLabel>(name);
      l->Caption = Text(j, "caption", "");
      e = l;
    } else if (kind == "dbText" || kind == "dbMemo") {
      TRDBText* d = kind == "dbText" ? b.Add<TRDBText>(name) : b.Add<TRDBMemo>(name);
      // Left null when no pipeline is named. The fallback data serve the check below but are not
      // stored in the element.
      d->Data = j.contains("pipeline") ? Pipeline(Text(j, "pipeline", "")) : nullptr;
      d->DataField = Text(j, "field", "");
      d->DisplayFormat = Text(j, "displayFormat", "");
      Field(d->Data ? d->Data : data, d->DataField, name);
      e = d;
    } else if (kind == "memo") {
      auto* m = b.Add<TRMemo>(name);
      if (j.contains("lines")) {
        Require(j.at("lines").is_array(), "\"lines\" de '" + name + "' não é uma lista");
        for (const json& line : j.at("lines")) {
          Require(line.is_string(), "uma linha de '" + name + "' não é um texto");
          m->Lines.Add(line.get<std::string>());
        }
      }
      m->Justify = Flag(j, "justify", m->Justify);
      e = m;
    } else if (kind == "sysData") {
      auto* s = b.Add<TRSysData>(name);
      s->Data = ValueOf(kSysData, Text(j, "data", "pageNumber"), "dado do sistema");
      s->Text = Text(j, "text", "");
      e = s;
    } else if (kind == "image") {
      auto* img = b.Add<TRImage>(name);
      img->PictureData = DecodeBase64(Text(j, "picture", ""), name);
      img->Stretch = Flag(j, "stretch", img->Stretch);
      img->Center = Flag(j, "center", img->Center);
      e = img;
    } else if (kind == "shape") {
      auto* s = b.Add<TRShape>(name);
      s->Shape = ValueOf(kShapes, Text(j, "shape", "horLine"), "forma");
      s->PenWidth = Number(j, "penWidth", s->PenWidth);
      s->PenColor = Color(j, "penColor", s->PenColor);
      s->Filled = Flag(j, "filled", s->Filled);
      s->Dotted = Flag(j, "dotted", s->Dotted);
      e = s;
    } else if (kind == "barcode") {
      auto* bc = b.Add<TRBarcode>(name);
      bc->Symbology = ValueOf(kSymbologies, Text(j, "symbology", "code128"), "código de barras");
      bc->Data = Text(j, "data", "");
      bc->DataField = Text(j, "field", "");
      // A barcode has no pipeline key, so its field is checked against the band's data or the
      // report's.
      if (!bc->DataField.empty()) Field(data, bc->DataField, name);
      if (j.contains("bars")) {
        Require(j.at("bars").is_array(), "\"bars\" de '" + name + "' não é uma lista");
        for (const json& w : j.at("bars")) {
          Require(w.is_number(), "uma barra de '" + name + "' não é um número");
          bc->Bars.push_back(w.get<double>());
        }
      }
      e = bc;
    } else if (kind == "subReport") {
      auto* sub = b.Add<TRSubReport>(name);
      Require(j.contains("report"), "o sub-relatório '" + name + "' não tem \"report\"");
      // Owned by the main report: freed with it.
      auto* inner = ui::Create<TReport>(&r);
      // The inner report does not inherit `data`. If neither it, the band nor the element names a
      // pipeline, a field inside it raises even when the outer report has data.
      Reader(pipelines_).Report(*inner, j.at("report"));
      sub->Report = inner;
      e = sub;
    } else {
      throw EReportError("Layout inválido: tipo de elemento desconhecido: '" + kind + "' (elemento '" + name +
                         "' da banda '" + b.Name + "').");
    }
    // Each default is the element's current value, so whatever its constructor set for that kind
    // survives a missing key.
    e->Left = Number(j, "left", e->Left);
    e->Top = Number(j, "top", e->Top);
    e->Width = Number(j, "width", e->Width);
    e->Height = Number(j, "height", e->Height);
    e->Visible = Flag(j, "visible", e->Visible);
    e->Enabled = Flag(j, "enabled", e->Enabled);
    e->Transparent = Flag(j, "transparent", e->Transparent);
    e->Color = Color(j, "color", e->Color);
    if (j.contains("alignment")) e->Alignment = ValueOf(kAlignments, Text(j, "alignment", ""), "alinhamento");
    if (j.contains("font")) {
      const json& f = j.at("font");
      Require(f.is_object(), "\"font\" de '" + name + "' não é um objeto");
      e->Font.Name = Text(f, "name", e->Font.Name);
      e->Font.Size = Number(f, "size", e->Font.Size);
      e->Font.Color = Color(f, "color", e->Font.Color);
      e->Font.Style = static_cast<uint8_t>(Number(f, "style", e->Font.Style));
    }
    if (auto* t = dynamic_cast<TRTextElement*>(e)) {
      t->AutoSize = Flag(j, "autoSize", t->AutoSize);
      t->WordWrap = Flag(j, "wordWrap", t->WordWrap);
      t->Stretch = Flag(j, "stretch", t->Stretch);
      t->AlignToBand = Flag(j, "alignToBand", t->AlignToBand);
    }
  }

  // An empty name means no data and is valid. A name that the map holds with a null pointer is
  // refused just like an unknown one.
  TReportData* Pipeline(const std::string& name) const {
    if (name.empty()) return nullptr;
    auto it = pipelines_.find(name);
    if (it == pipelines_.end() || !it->second)
      throw EReportError("Layout inválido: a fonte de dados '" + name + "' não existe.");
    return it->second;
  }

  // The empty field is let through before the data are tested, so an element not yet bound to a
  // field loads even without a data source.
  static void Field(TReportData* data, const std::string& field, const std::string& element) {
    if (field.empty()) return;
    if (!data)
      throw EReportError("Layout inválido: '" + element + "' lê o campo '" + field + "' sem fonte de dados.");
    if (!data->HasField(field))
      throw EReportError("Layout inválido: o campo '" + field + "' de '" + element + "' não existe na fonte de dados.");
  }

  // `what` is a bare clause: the prefix and the final full stop are added here. It is built before
  // the check, so it must be valid to evaluate even when `ok` is true.
  static void Require(bool ok, const std::string& what) {
    if (!ok) throw EReportError("Layout inválido: " + what + ".");
  }
  // Model for the readers below: a missing key gives `def`, a value of the wrong type raises. An
  // explicit null counts as present and so raises too.
  static std::string Text(const json& j, const char* key, const std::string& def) {
    if (!j.contains(key)) return def;
    Require(j.at(key).is_string(), std::string("\"") + key + "\" não é um texto");
    return j.at(key).get<std::string>();
  }
  // Accepts whole and fractional numbers alike, so 12 and 12.5 both pass, but the text "12"
  // raises.
  static double Number(const json& j, const char* key, double def) {
    if (!j.contains(key)) return def;
    Require(j.at(key).is_number(), std::string("\"") + key + "\" não é um número");
    return j.at(key).get<double>();
  }
  // Whole numbers only: 255 passes, while 255.0 is parsed as floating point and raises.
  static ui::TColor Color(const json& j, const char* key, ui::TColor def) {
    if (!j.contains(key)) return def;
    Require(j.at(key).is_number_unsigned() || j.at(key).is_number_integer(),
            std::string("\"") + key + "\" não é uma cor");
    return j.at(key).get<ui::TColor>();
  }
  // Only true and false pass; 0 and 1 raise.
  static bool Flag(const json& j, const char* key, bool def) {
    if (!j.contains(key)) return def;
    Require(j.at(key).is_boolean(), std::string("\"") + key + "\" não é verdadeiro nem falso");
    return j.at(key).get<bool>();
  }

  const TPipelines& pipelines_;
};

}  // namespace

bool IsReportBuilderTemplate(const std::string& text) {
  size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return false;
  // The text form starts "object ppReport1: TppReport"; the binary one is a
  // Delphi stream ("TPF0").
  if (text.compare(b, 4, "TPF0") == 0) return true;
  // "inherit" is cut to seven characters like "object ", which covers "inherited". Either word
  // must be followed somewhere by a report class or name, so other object texts are not taken for
  // templates. JSON starting with a brace returns false here.
  if (text.compare(b, 7, "object ") != 0 && text.compare(b, 7, "inherit") != 0) return false;
  return text.find("TppReport", b) != std::string::npos || text.find("ppReport", b) != std::string::npos;
}

// Nothing is returned if any part raises. Strings in the report must be UTF-8, because dump raises
// nlohmann's own exception on other bytes.
std::string SaveLayout(const TReport& report, const TPipelines& pipelines) {
  json j;
  j["format"] = kStoredLayoutFormat;
  j["version"] = kStoredLayoutVersion;
  j["report"] = Writer(pipelines).Report(report);
  return j.dump(1) + "\n";
}

TReport* LoadLayout(ui::TComponent* owner, const std::string& text, const TPipelines& pipelines) {
  // Tested before parsing: a template is not JSON, and would otherwise get only the general
  // message below.
  if (IsReportBuilderTemplate(text))
    throw EReportError(
        "O layout está no formato do ReportBuilder, que este sistema não lê. Desenhe-o de novo no Gerador de "
        "Relatórios.");
  // With exceptions turned off, a syntax error comes back as a discarded value, which the next
  // test turns into EReportError.
  json j = json::parse(text, nullptr, false);
  // The order matters: each test makes the next one valid, and at("format") is reached only on an
  // object that has the key.
  if (j.is_discarded() || !j.is_object() || !j.contains("format") || j.at("format") != kStoredLayoutFormat)
    throw EReportError("O texto não é um layout de relatório deste sistema (formato \"" +
                       std::string(kStoredLayoutFormat) + "\").");
  if (!j.contains("version") || !j.at("version").is_number_integer())
    throw EReportError("Layout inválido: a versão do formato não foi informada.");
  int version = j.at("version").get<int>();
  // With kStoredLayoutVersion at 1, only version 1 passes; 0 and 2 both raise.
  if (version < 1 || version > kStoredLayoutVersion)
    throw EReportError("Layout na versão " + std::to_string(version) + " do formato, que esta versão do sistema " +
                       "não lê (lê até a versão " + std::to_string(kStoredLayoutVersion) + ").");
  if (!j.contains("report")) throw EReportError("Layout inválido: o layout não tem \"report\".");
  // Built apart and handed over only when complete.
  std::unique_ptr<TReport> r(ui::Create<TReport>(nullptr));
  Reader(pipelines).Report(*r, j.at("report"));
  // With a null owner the report is returned unowned, and freeing it falls to the caller.
  if (owner) r->SetOwner(owner);
  return r.release();
}

}  // namespace report
