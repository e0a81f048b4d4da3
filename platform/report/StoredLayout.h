// Stored report layouts: a report (page setup, bands, elements, data
// bindings) written as a text of this layer's own and read back into a
// report. It is what the layout tables keep in their LAYOUT column, what the
// report generator window imports and exports, and what the printing roads
// load before they print.
//
// The text is JSON, format "nf-report-layout", version 1:
//   { "format": "nf-report-layout", "version": 1,
//     "report": REPORT }
//   REPORT  = { "name", "title", "pipeline" (user name of the data the detail
//               walks, "" none),
//               "page": { "paperWidth", "paperHeight", "orientation"
//                         ("portrait" | "landscape"), "leftMargin",
//                         "topMargin", "rightMargin", "bottomMargin" },
//               "bands": [ BAND... ] }
//   BAND    = { "name", "type" (title | pageHeader | columnHeader |
//               groupHeader | detail | subDetail | groupFooter | summary |
//               pageFooter), "height", "visible", "forceNewPage",
//               "groupField", "groupFooter" (a band's name), "pipeline"
//               (sub-detail data), "elements": [ ELEMENT... ] }
//   ELEMENT = { "kind" (label | dbText | memo | dbMemo | sysData | image |
//               shape | barcode | subReport), "name", "left", "top",
//               "width", "height", "visible", "enabled", "transparent",
//               "color", "alignment" (left | right | center),
//               "font": { "name", "size", "color", "style" (bits) },
//               text kinds: "autoSize", "wordWrap", "stretch", "alignToBand";
//               label "caption"; memo "lines" (array), "justify";
//               dbText/dbMemo "pipeline", "field", "displayFormat";
//               sysData "data" (pageNumber | pageCount | pageOfCount | date |
//               time | dateTime | title), "text"; image "picture" (base64),
//               "stretch", "center"; shape "shape" (rectangle | horLine |
//               vertLine | topAndBottom | roundRect), "penWidth",
//               "penColor", "filled", "dotted"; barcode "symbology"
//               (code128 | interleaved2of5 | bars), "data", "field",
//               "bars"; subReport "report": REPORT }
// Lengths are report units (1/96 inch, Report.h); colours are ui::TColor
// numbers. A property left out keeps the element's default.
//
// Data are named by their user name ("RBpp_NotaFiscal"): the caller hands
// the pipelines in and keeps them alive for as long as the report prints.
// Loading checks everything before the report is used: an unknown pipeline,
// a field the pipeline's open dataset does not have, an unknown element or
// band kind, another format (a ReportBuilder template) or a newer version
// raise EReportError with a message that names what is wrong, so a bad
// layout never prints a blank page.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <map>
#include <string>

#include "platform/report/Report.h"

namespace report {

inline constexpr const char* kStoredLayoutFormat = "nf-report-layout";
inline constexpr int kStoredLayoutVersion = 1;

// The data a layout may name, by user name (not owned).
using TPipelines = std::map<std::string, TReportData*>;

// The layout of `report` as text. Data are written by the user name under
// which `pipelines` holds them; data that are not there raise EReportError
// (a layout that names no data it can be given back is of no use).
std::string SaveLayout(const TReport& report, const TPipelines& pipelines);

// A new report owned by `owner` (its bands, elements and sub-reports owned
// by the report) built from `text`, bound to `pipelines`. Raises
// EReportError as the file comment says; nothing is left behind then.
TReport* LoadLayout(ui::TComponent* owner, const std::string& text, const TPipelines& pipelines);

// Whether `text` is a ReportBuilder template ("object ppReport..." or its
// binary form), which this system does not read.
bool IsReportBuilderTemplate(const std::string& text);

}  // namespace report
#pragma GCC visibility pop
