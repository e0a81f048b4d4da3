// TppViewer: the screen viewer of a laid-out report. It shows one page at a
// time at a zoom, scrolled vertically within the page; the control's Width
// and Height are the visible area in screen pixels.
//
// It keeps a pointer to its report (which must outlive it or be detached
// with SetReport(nullptr)) and lays the report out when it is given one.
// Pages count from 1; a page number outside 1..PageCount goes to the nearest
// existing page.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <functional>
#include <string>

#include "platform/report/Report.h"
#include "platform/ui/Component.h"

namespace report {

enum class TZoomSetting { zsPageWidth, zsWholePage, zs100Percent, zsPercentage };

class TppViewer : public ui::TControl {
public:
  explicit TppViewer(ui::TComponent* owner) : ui::TControl(owner) { Width = 800; Height = 600; }
  std::string className() const override { return "TppViewer"; }

  TReport* Report() const { return report_; }
  // Lays the report out and shows its first page (nullptr shows nothing).
  void SetReport(TReport* report);
  int PageCount() const;
  int AbsolutePageNo() const { return page_; }

  void FirstPage() { GotoPage(1); }
  void PriorPage() { GotoPage(page_ - 1); }
  void NextPage() { GotoPage(page_ + 1); }
  void LastPage() { GotoPage(PageCount()); }
  // The page is shown from its top.
  void GotoPage(int page);

  TZoomSetting ZoomSetting() const { return zoom_; }
  int ZoomPercentage() const { return percent_; }
  void SetZoomSetting(TZoomSetting z);
  void SetZoomPercentage(int percent);  // zsPercentage
  // Screen pixels per report unit at the current zoom.
  double Scale() const;

  // Vertical scrolling within the page, in steps of ScrollStep screen pixels.
  int ScrollStep = 20;
  double ScrollTop() const { return scroll_; }
  double MaxScroll() const;
  bool AtTop() const { return scroll_ <= 0; }
  bool AtBottom() const { return scroll_ >= MaxScroll(); }
  void ScrollBy(int steps);
  void ScrollToTop() { SetScroll(0); }
  void ScrollToBottom() { SetScroll(MaxScroll()); }

  // "Página n de m".
  std::string Status() const { return status_; }

  std::function<void(ui::TObject* Sender)> OnPageChange;
  std::function<void(ui::TObject* Sender)> OnStatusChange;

  // Prints the report as it was laid out (the report's printer settings).
  void Print();

private:
  void SetScroll(double s);
  void UpdateStatus();
  TReport* report_ = nullptr;
  int page_ = 0;
  TZoomSetting zoom_ = TZoomSetting::zsPageWidth;
  int percent_ = 100;
  double scroll_ = 0;
  std::string status_;
};

}  // namespace report
#pragma GCC visibility pop
