// The report viewer's page moves, zoom and scrolling.
#include "platform/report/Viewer.h"

#include <algorithm>

namespace report {

// Keeps the current page, zoom and scroll offset over a laid-out report. SetReport lays it out and
// starts at page 1, or 0 when there is no page, a value the other methods take as nothing to show.
// Zoom changes and ScrollBy go through SetScroll, which clamps to the limit that MaxScroll derives
// from the page height and Scale. Callbacks run after the state has changed.
void TppViewer::SetReport(TReport* report) {
  report_ = report;
  page_ = 0;
  scroll_ = 0;
  if (report_) {
    report_->Prepared();
    if (PageCount() > 0) page_ = 1;
  }
  UpdateStatus();
  if (OnPageChange) OnPageChange(this);
}

int TppViewer::PageCount() const {
  return report_ && report_->IsPrepared() ? report_->Prepared().PageCount() : 0;
}

void TppViewer::GotoPage(int page) {
  int n = PageCount();
  if (n == 0) return;
  page = std::clamp(page, 1, n);
  scroll_ = 0;
  // The scroll is already reset, so asking for the page being shown returns to its top without
  // firing any event.
  if (page == page_) return;
  page_ = page;
  UpdateStatus();
  if (OnPageChange) OnPageChange(this);
}

void TppViewer::SetZoomSetting(TZoomSetting z) {
  zoom_ = z;
  SetScroll(scroll_);
}

void TppViewer::SetZoomPercentage(int percent) {
  zoom_ = TZoomSetting::zsPercentage;
  percent_ = std::max(1, percent);
  SetScroll(scroll_);
}

double TppViewer::Scale() const {
  if (!report_ || page_ == 0) return 1;
  const TPreparedPage& p = report_->Prepared().Pages[page_ - 1];
  switch (zoom_) {
    case TZoomSetting::zsPageWidth: return Width / p.Width;
    case TZoomSetting::zsWholePage: return std::min(Width / p.Width, Height / p.Height);
    case TZoomSetting::zs100Percent: return 1;
    case TZoomSetting::zsPercentage: return percent_ / 100.0;
  }
  return 1;
}

double TppViewer::MaxScroll() const {
  if (!report_ || page_ == 0) return 0;
  const TPreparedPage& p = report_->Prepared().Pages[page_ - 1];
  // A page 1000 units high at scale 0.5 takes 500 pixels: a 400 pixel view scrolls up to 100, a
  // 600 pixel one not at all.
  return std::max(0.0, p.Height * Scale() - Height);
}

void TppViewer::SetScroll(double s) { scroll_ = std::clamp(s, 0.0, MaxScroll()); }

void TppViewer::ScrollBy(int steps) { SetScroll(scroll_ + static_cast<double>(steps) * ScrollStep); }

void TppViewer::UpdateStatus() {
  std::string s = page_ > 0 ? "Página " + std::to_string(page_) + " de " + std::to_string(PageCount()) : "";
  if (s == status_) return;
  status_ = s;
  if (OnStatusChange) OnStatusChange(this);
}

void TppViewer::Print() {
  if (!report_) return;
  report_->PrintToPrinter();
}

}  // namespace report
