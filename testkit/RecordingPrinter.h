// A printer and preview sink that keeps every closed text-printer job (its
// page text and ESC/P bytes) instead of printing, and golden-page checks.
//
// Golden files sit beside the test's source file, whatever the current folder
// is: the text of every page, as TRDprint::Text() gives it. With
// NF_UPDATE_GOLDEN=1 in the environment a missing or different golden file is
// written there instead of failing; nothing is ever written outside the
// source tree.
#pragma once
#include <memory>
#include <source_location>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/print/RDprint.h"

namespace testkit {

struct RecordedJob {
  std::string Printer, Title;
  bool Preview = false;
  int Pages = 0;
  std::string Text;   // TRDprint::Text()
  std::string Bytes;  // ESC/P (empty for a preview)
  std::vector<std::vector<std::string>> PageLines;
};

class RecordingPrinter : public print::IPrinterSink, public print::IPreviewSink {
public:
  void Send(const print::TRDprint& job, const std::string& bytes) override;
  void Preview(const print::TRDprint& job) override;
  std::vector<RecordedJob> Jobs;

  // Installs a new recorder as the process's printer and preview sink for the
  // life of the returned object.
  class Installed {
  public:
    Installed();
    ~Installed();
    RecordingPrinter& operator*() { return *rec_; }
    RecordingPrinter* operator->() { return rec_.get(); }
  private:
    std::shared_ptr<RecordingPrinter> rec_;
  };
};

// Compares `text` with the golden file named relative to the calling test's
// source folder; a failure shows the first differing line.
::testing::AssertionResult MatchesGolden(const std::string& text, const std::string& goldenFile,
                                         std::source_location caller = std::source_location::current());

}  // namespace testkit
