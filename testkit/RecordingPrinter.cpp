// Recording sink and golden-page comparison.
#include "testkit/RecordingPrinter.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testkit {

namespace {
// Turns print and preview jobs into plain data that tests can inspect, and compares text with
// golden files in the source tree. Both sink entry points snapshot the job through one helper and
// append it to a shared list, so printed and previewed jobs stay in order of arrival. A scope
// object registers one recorder in both sink roles and clears both when it ends. The golden check
// uses none of this and takes any string.
RecordedJob Record(const print::TRDprint& job) {
  RecordedJob r;
  r.Printer = job.Impressora;
  r.Title = job.Titulo;
  r.Pages = job.PageCount();
  r.Text = job.Text();
  // Pages are numbered from 1 here but the vector from 0, so page 1 ends up in PageLines[0].
  for (int p = 1; p <= job.PageCount(); ++p) r.PageLines.push_back(job.PageLines(p));
  return r;
}

std::vector<std::string> SplitLines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string l;
  while (std::getline(in, l)) out.push_back(l);
  return out;
}
}  // namespace

void RecordingPrinter::Send(const print::TRDprint& job, const std::string& bytes) {
  RecordedJob r = Record(job);
  r.Bytes = bytes;
  Jobs.push_back(std::move(r));
}

void RecordingPrinter::Preview(const print::TRDprint& job) {
  RecordedJob r = Record(job);
  r.Preview = true;
  Jobs.push_back(std::move(r));
}

RecordingPrinter::Installed::Installed() : rec_(std::make_shared<RecordingPrinter>()) {
  print::SetPrinterSink(rec_);
  print::SetPreviewSink(rec_);
}

RecordingPrinter::Installed::~Installed() {
  // Sets both sinks to null, not to whatever was installed before, so two of these objects must
  // not overlap.
  print::SetPrinterSink(nullptr);
  print::SetPreviewSink(nullptr);
}

::testing::AssertionResult MatchesGolden(const std::string& text, const std::string& nome,
                                         std::source_location caller) {
  namespace fs = std::filesystem;
  // A source path may be relative, and it stays relative when nothing of it exists on disk; the
  // is_absolute test below catches that.
  const fs::path fonte = fs::weakly_canonical(fs::path(caller.file_name()).parent_path());
  const fs::path arvore = fs::weakly_canonical(fs::path(NF_SOURCE_DIR));
  if (!fonte.is_absolute() || fonte.lexically_relative(arvore).string().starts_with(".."))
    return ::testing::AssertionFailure() << "the test " << caller.file_name() << " is not in the source tree "
                                         << arvore.string();
  // Normalizing folds any ".." in the name, so the next check judges the file's real place.
  const std::string goldenFile = (fonte / nome).lexically_normal().string();
  if (fs::path(goldenFile).lexically_relative(arvore).string().starts_with(".."))
    return ::testing::AssertionFailure() << "golden file " << goldenFile << " is outside the source tree";
  // Binary mode, here and when writing, keeps line ends as they are, so the comparison is byte for
  // byte.
  std::ifstream in(goldenFile, std::ios::binary);
  std::string golden;
  bool have = static_cast<bool>(in);
  if (have) {
    std::ostringstream s;
    s << in.rdbuf();
    golden = s.str();
  }
  if (have && golden == text) return ::testing::AssertionSuccess();
  const char* update = std::getenv("NF_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::ofstream out(goldenFile, std::ios::binary);
    out << text;
    return ::testing::AssertionSuccess() << "golden file " << goldenFile << " written";
  }
  if (!have) return ::testing::AssertionFailure() << "golden file " << goldenFile << " is missing";
  auto a = SplitLines(golden), b = SplitLines(text);
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return ::testing::AssertionFailure()
         << goldenFile << " differs at line " << (i + 1) << ":\n  golden: \""
         << (i < a.size() ? a[i] : "<end>") << "\"\n  actual: \"" << (i < b.size() ? b[i] : "<end>")
         << "\"";
}

}  // namespace testkit
