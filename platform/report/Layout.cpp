// The layout engine: walks a report's bands over its data and places every
// element on pages, measuring text with the renderer's font metrics.
//
// Page flow:
//   StartPage: new page, page headers at the top margin, then (after the
//              first page's title) the column headers
//   body band: BeforePrint decides; a band that does not fit above the page
//              footers ends the page (EndPage, StartPage) unless the page is
//              still empty of body bands, so a band taller than the page is
//              printed (clipped) instead of looping
//   EndPage:   page footers at the bottom margin
// Page counts are filled in once the last page is known.
#include <algorithm>
#include <cmath>

#include "platform/core/DateTime.h"
#include "platform/report/Barcode.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"

namespace report {

// Turns one report into prepared pages in a single pass, then patches the texts that needed the
// page count. Run starts RunBody, which sends bands to Body or Fixed; these measure a band, place
// its elements at y_ and move y_ down. Sub-reports go through RunBody again on the same pages,
// with the main report's margins and footers, so y_, limit_ and the page flags are shared by all
// nesting levels. An Engine serves one Run: the pages are moved out at its end and titleDone_
// stays set.
class Engine {
public:
  explicit Engine(TReport& r) : r_(r) {}

  TPreparedReport Run() {
    for (TBand* b : r_.bands_) {
      if (!b->Visible && b->BandType != TBandType::btPageFooter) continue;
      // Hidden footers count too: BeforePrint may still turn one on in EndPage, which keeps their
      // room.
      if (b->BandType == TBandType::btPageFooter) footerHeight_ += b->Height;
    }
    RunBody(r_, false);
    // "n de m" and the page count.
    int count = static_cast<int>(out_.Pages.size());
    // The page index is zero-based: page 0 of 3 becomes "1 de 3".
    for (const Pending& p : pending_) {
      TPageItem& it = out_.Pages[p.page].Items[p.item];
      std::string v = p.kind == TSysDataKind::sdPageCount
                          ? std::to_string(count)
                          : std::to_string(p.page + 1) + " de " + std::to_string(count);
      it.text = it.sysPrefix + v;
      // The final text has another width than the one measured at placing, so the box is fitted
      // again from its designed edges.
      if (p.autoSize) FitWidth(it, p.right, p.centre);
    }
    return std::move(out_);
  }

private:
  struct Pending {
    int page, item;
    TSysDataKind kind;
    bool autoSize;
    double right, centre;
  };

  // Shrinks the box to its text while keeping the anchor of its alignment. A box at 100, 200 wide,
  // with a 50 wide text moves to 250 when right-justified and to 175 when centred; otherwise x
  // stays at 100.
  static void FitWidth(TPageItem& it, double right, double centre) {
    double w = MeasureText(it.font, it.text).Width;
    if (it.align == ui::TAlignment::taRightJustify) it.x = right - w;
    else if (it.align == ui::TAlignment::taCenter) it.x = centre - w / 2;
    it.w = w;
  }

  TPreparedPage& Page() { return out_.Pages.back(); }

  void StartPage() {
    TPreparedPage p;
    p.Width = r_.Page.PageWidth();
    p.Height = r_.Page.PageHeight();
    out_.Pages.push_back(std::move(p));
    // Set before any header is placed, so header events and texts already see the new page number.
    r_.currentPage_ = static_cast<int>(out_.Pages.size());
    y_ = r_.Page.TopMargin;
    // Lowest y a body band may reach: height 2970, bottom margin 100 and footers of 150 give 2720.
    limit_ = r_.Page.PageHeight() - r_.Page.BottomMargin - footerHeight_;
    pageOpen_ = true;
    pageEmpty_ = true;
    for (TBand* b : r_.bands_)
      if (b->BandType == TBandType::btPageHeader) Fixed(*b, r_);
    // Until the titles are done the column headers wait; RunBody prints them itself below the
    // titles.
    if (titleDone_)
      for (TBand* b : r_.bands_)
        if (b->BandType == TBandType::btColumnHeader) Fixed(*b, r_);
  }

  void EndPage() {
    if (!pageOpen_) return;
    double y = r_.Page.PageHeight() - r_.Page.BottomMargin - footerHeight_;
    for (TBand* b : r_.bands_) {
      if (b->BandType != TBandType::btPageFooter) continue;
      bool print = b->Visible;
      if (b->BeforePrint) b->BeforePrint(*b, print);
      if (print) Place(*b, r_, y, b->Height);
      // A footer that is not printed still takes its height, so those after it keep their
      // position.
      y += b->Height;
      if (b->AfterPrint) b->AfterPrint(*b, print);
    }
    pageOpen_ = false;
  }

  // A band at the current position without a page-break check (headers).
  void Fixed(TBand& b, TReport& owner) {
    bool print = b.Visible;
    if (b.BeforePrint) b.BeforePrint(b, print);
    if (print) {
      // Measured after BeforePrint, so that changes the handler makes to the texts count in the
      // height.
      double h = BandHeight(b, owner);
      Place(b, owner, y_, h);
      y_ += h;
    }
    if (b.AfterPrint) b.AfterPrint(b, print);
  }

  // Prints one band in the flow, breaking the page first if needed, and then runs its sub-reports.
  // A band that is not printed takes no room, skips its sub-reports and returns false.
  bool Body(TBand& b, TReport& owner) {
    bool print = b.Visible;
    if (b.BeforePrint) b.BeforePrint(b, print);
    if (!print) {
      if (b.AfterPrint) b.AfterPrint(b, false);
      return false;
    }
    if (!pageOpen_) StartPage();
    double h = BandHeight(b, owner);
    // The 0.01 absorbs rounding: with a limit of 2720, a band of 120 at 2600 still fits.
    // ForceNewPage does nothing on a page without body bands, which avoids a blank page.
    if (!pageEmpty_ && (b.ForceNewPage || y_ + h > limit_ + 0.01)) {
      EndPage();
      StartPage();
    }
    Place(b, owner, y_, h);
    y_ += h;
    pageEmpty_ = false;
    if (b.AfterPrint) b.AfterPrint(b, true);
    // Sub-reports start below the whole band, whatever their Top. The loop runs over a copy
    // because their events may change the element list.
    for (TRElement* e : std::vector<TRElement*>(b.elements_)) {
      auto* sub = dynamic_cast<TRSubReport*>(e);
      if (sub && sub->Visible && sub->Enabled && sub->Report) {
        // Sixteen nested levels are allowed; the limit stops a report that contains itself.
        if (++depth_ > 16) throw EReportError("Sub-relatórios encadeados demais em " + b.Name);
        RunBody(*sub->Report, true);
        --depth_;
      }
    }
    return true;
  }

  static bool Stretches(const TRElement* e) {
    auto* t = dynamic_cast<const TRTextElement*>(e);
    return t && t->Stretch && t->Visible && t->Enabled;
  }

  double StretchedHeight(const TRTextElement& t, const TReport& owner) const {
    std::string text = t.PrintText(owner);
    double h = MeasureText(t.Font, text, t.WordWrap ? t.Width : 0).Height;
    return std::max(t.Height, h);
  }

  // The designed height is a minimum: a band of 50 whose memo at Top 10 stretches to 80 becomes 90
  // high.
  double BandHeight(TBand& b, const TReport& owner) const {
    double h = b.Height;
    for (TRElement* e : b.elements_)
      if (Stretches(e)) h = std::max(h, e->Top + StretchedHeight(*static_cast<TRTextElement*>(e), owner));
    return h;
  }

  // Copies each visible element into page items, offset by the main report's left margin; owner,
  // possibly a sub-report, supplies data and content width. The page must already be open.
  void Place(TBand& b, TReport& owner, double top, double bandHeight) {
    const double left = r_.Page.LeftMargin;
    for (TRElement* e : b.elements_) {
      if (!e->Visible || !e->Enabled) continue;
      TPageItem it;
      it.element = e->Name;
      it.x = left + e->Left;
      it.y = top + e->Top;
      it.w = e->Width;
      it.h = e->Height;
      it.font = e->Font;
      it.align = e->Alignment;
      it.transparent = e->Transparent;
      it.fill = e->Color;
      if (auto* t = dynamic_cast<TRTextElement*>(e)) {
        if (t->AlignToBand) {
          it.x = left;
          it.w = owner.Page.ContentWidth();
        }
        PlaceText(*t, owner, it);
      } else if (auto* img = dynamic_cast<TRImage*>(e)) {
        if (img->Empty()) continue;
        it.kind = TPageItem::Image;
        it.text = img->PictureData;
        it.stretch = img->Stretch;
        it.center = img->Center;
        Page().Items.push_back(std::move(it));
      } else if (auto* s = dynamic_cast<TRShape*>(e)) {
        PlaceShape(*s, it);
      } else if (auto* bc = dynamic_cast<TRBarcode*>(e)) {
        std::string data = bc->Data;
        if (!bc->DataField.empty()) {
          // The band's own data takes precedence over the report's. At the end of the data the
          // code is empty and the element is skipped below, since EncodeBars would raise.
          TReportData* d = b.Data ? b.Data : owner.Data();
          data = d && !d->Eof() ? d->DisplayText(bc->DataField) : "";
        }
        if (bc->Symbology == TBarcodeType::bcBars) {
          it.bars = BarsFromWidths(bc->Bars);
        } else {
          if (data.empty()) continue;
          it.bars = EncodeBars(bc->Symbology, data);
        }
        if (it.bars.empty()) continue;
        it.kind = TPageItem::Bars;
        Page().Items.push_back(std::move(it));
      }
    }
    (void)bandHeight;
  }

  void PlaceText(TRTextElement& t, TReport& owner, TPageItem& it) {
    it.kind = TPageItem::Text;
    it.text = t.PrintText(owner);
    it.wordWrap = t.WordWrap && !t.AutoSize;
    if (auto* m = dynamic_cast<TRMemo*>(&t)) it.justify = m->Justify;
    // Taken before FitWidth changes the box; a pending count needs the same edges again in Run.
    const double right = it.x + it.w, centre = it.x + it.w / 2;
    auto* sys = dynamic_cast<TRSysData*>(&t);
    bool pendingCount = sys && (sys->Data == TSysDataKind::sdPageCount || sys->Data == TSysDataKind::sdPageOfCount);
    if (t.AutoSize) {
      TTextExtent ext = MeasureText(t.Font, it.text);
      it.h = std::max(it.h, ext.Height);
      FitWidth(it, right, centre);
      // An autosized text is never cut: its box is the text.
      it.clip = false;
    } else if (t.Stretch) {
      it.h = StretchedHeight(t, owner);
    }
    if (pendingCount) {
      // Run replaces the whole text, so the fixed part is kept apart.
      it.sysPrefix = sys->Text;
      // Must come before the push below: the current item count is the index this item will get.
      // Indexes stay valid when the vectors grow, pointers would not.
      pending_.push_back(Pending{static_cast<int>(out_.Pages.size()) - 1,
                                 static_cast<int>(Page().Items.size()), sys->Data, t.AutoSize, right, centre});
    }
    Page().Items.push_back(std::move(it));
  }

  void PlaceShape(TRShape& s, TPageItem& it) {
    it.stroke = s.PenColor;
    it.penWidth = s.PenWidth;
    it.dotted = s.Dotted;
    // Works on a copy, so one shape can yield two lines. w and h hold the offset to the end point,
    // so a horizontal line has h 0.
    auto line = [&](double x1, double y1, double x2, double y2) {
      TPageItem l = it;
      l.kind = TPageItem::Line;
      l.x = x1;
      l.y = y1;
      l.w = x2 - x1;
      l.h = y2 - y1;
      Page().Items.push_back(std::move(l));
    };
    switch (s.Shape) {
      case TShapeType::stHorLine:
        line(it.x, it.y + it.h / 2, it.x + it.w, it.y + it.h / 2);
        break;
      case TShapeType::stVertLine:
        line(it.x + it.w / 2, it.y, it.x + it.w / 2, it.y + it.h);
        break;
      case TShapeType::stTopAndBottom:
        line(it.x, it.y, it.x + it.w, it.y);
        line(it.x, it.y + it.h, it.x + it.w, it.y + it.h);
        break;
      case TShapeType::stRectangle:
      case TShapeType::stRoundRect:
        it.kind = TPageItem::Rect;
        // For rectangles Filled decides, overriding the element's Transparent.
        it.transparent = !s.Filled;
        Page().Items.push_back(std::move(it));
        break;
    }
  }

  // Returns a snapshot in report order, so loops over it survive events that change the band list.
  std::vector<TBand*> OfType(TReport& rep, TBandType t) {
    std::vector<TBand*> v;
    for (TBand* b : rep.bands_)
      if (b->BandType == t) v.push_back(b);
    return v;
  }

  // A band with data rewinds it for each detail row of the report; one without data prints once
  // per row.
  void SubDetails(TReport& rep) {
    for (TBand* s : OfType(rep, TBandType::btSubDetail)) {
      if (!s->Data) {
        Body(*s, rep);
        continue;
      }
      for (s->Data->First(); !s->Data->Eof(); s->Data->Next()) Body(*s, rep);
    }
  }

  // Prints titles, column headers, the grouped rows and the summary. A child neither opens the
  // first page nor closes the last: it continues at y_ and leaves the page open for its parent.
  void RunBody(TReport& rep, bool child) {
    if (!child) StartPage();
    for (TBand* b : OfType(rep, TBandType::btTitle)) Body(*b, rep);
    if (!child) {
      // Set only now, so a page break inside the titles does not print column headers above the
      // rest of them.
      titleDone_ = true;
      if (!pageOpen_) StartPage();
      else
        for (TBand* b : OfType(rep, TBandType::btColumnHeader)) Fixed(*b, rep);
    } else {
      // A child's column headers go through Body and may break the page; StartPage repeats only
      // the main report's.
      for (TBand* b : OfType(rep, TBandType::btColumnHeader)) Body(*b, rep);
    }

    std::vector<TBand*> headers = OfType(rep, TBandType::btGroupHeader);
    std::vector<TBand*> footers = OfType(rep, TBandType::btGroupFooter);
    auto footerOf = [&](size_t g) -> TBand* {
      if (headers[g]->GroupFooter) return headers[g]->GroupFooter;
      // Unlinked footers pair in mirror order, innermost first: with two headers, header 0 gets
      // footer 1.
      if (footers.size() == headers.size()) return footers[footers.size() - 1 - g];
      return nullptr;
    };
    auto detail = [&] {
      for (TBand* d : OfType(rep, TBandType::btDetail)) Body(*d, rep);
      SubDetails(rep);
    };

    TReportData* data = rep.Data();
    if (!data) {
      detail();
    } else {
      std::vector<core::Variant> last(headers.size());
      bool first = true;
      for (data->First(); !data->Eof(); data->Next()) {
        // Outermost group that changed; the header count means none did.
        size_t brk = headers.size();
        if (first) {
          brk = 0;
        } else {
          for (size_t g = 0; g < headers.size(); ++g) {
            core::Variant v = headers[g]->GroupField.empty() ? core::Variant() : data->Value(headers[g]->GroupField);
            // The null test makes a change between null and a value a break even if Compare finds
            // them equal.
            if (core::Variant::Compare(v, last[g]) != 0 || v.IsNull() != last[g].IsNull()) {
              brk = g;
              break;
            }
          }
          // A break closes the inner groups too: if group 1 of 0 to 2 changes, footers 2 and 1
          // print, then headers 1 and 2. The data already stands on the new row while these
          // footers print.
          for (size_t g = headers.size(); g-- > brk;)
            if (TBand* f = footerOf(g)) Body(*f, rep);
        }
        for (size_t g = brk; g < headers.size(); ++g) {
          last[g] = headers[g]->GroupField.empty() ? core::Variant() : data->Value(headers[g]->GroupField);
          Body(*headers[g], rep);
        }
        detail();
        first = false;
      }
      // Without rows no header was printed, so no footer is due.
      if (!first)
        for (size_t g = headers.size(); g-- > 0;)
          if (TBand* f = footerOf(g)) Body(*f, rep);
    }
    for (TBand* b : OfType(rep, TBandType::btSummary)) Body(*b, rep);
    if (!child) EndPage();
  }

  TReport& r_;
  TPreparedReport out_;
  std::vector<Pending> pending_;
  double y_ = 0, limit_ = 0, footerHeight_ = 0;
  // pageEmpty_ ignores page and main column headers: only Body clears it.
  bool pageOpen_ = false, pageEmpty_ = true, titleDone_ = false;
  int depth_ = 0;
};

// Clears the old result first, so a run that raises leaves none behind. The report's BeforePrint
// runs ahead of the engine and can still change the bands. The returned reference is valid at most
// until the next Prepare.
const TPreparedReport& TReport::Prepare() {
  moment_ = core::Now();
  currentPage_ = 0;
  prepared_.reset();
  if (BeforePrint) BeforePrint(*this);
  Engine e(*this);
  auto pages = std::make_unique<TPreparedReport>(e.Run());
  prepared_ = std::move(pages);
  currentPage_ = 0;
  if (AfterPrint) AfterPrint(*this);
  return *prepared_;
}

}  // namespace report
