// The spooler's printer list and job count: the CUPS library opened on
// first use, and a clear error when it cannot be.
#include <gtest/gtest.h>

#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/report/Printers.h"
#include "platform/report/Report.h"

namespace {

// The libraries the loaded object whose file name ends in `suffix` needs
// (its DT_NEEDED entries); empty when no such object is loaded.
std::vector<std::string> NeededBy(const std::string& suffix) {
  struct Search {
    std::string suffix;
    std::vector<std::string> needed;
  } search{suffix, {}};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto& s = *static_cast<Search*>(data);
        std::string name = info->dlpi_name ? info->dlpi_name : "";
        if (name.size() < s.suffix.size() || name.compare(name.size() - s.suffix.size(), s.suffix.size(), s.suffix))
          return 0;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          if (info->dlpi_phdr[i].p_type != PT_DYNAMIC) continue;
          auto* dyn = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
          const char* strtab = nullptr;
          for (auto* d = dyn; d->d_tag != DT_NULL; ++d)
            if (d->d_tag == DT_STRTAB) strtab = reinterpret_cast<const char*>(d->d_un.d_ptr);
          for (auto* d = dyn; strtab && d->d_tag != DT_NULL; ++d)
            if (d->d_tag == DT_NEEDED) s.needed.emplace_back(strtab + d->d_un.d_val);
        }
        return 1;
      },
      &search);
  return search.needed;
}

TEST(Printers, ThePlatformLibraryDoesNotLinkTheCupsLibrary) {
  std::vector<std::string> needed = NeededBy("/libnfplatform.so");
  ASSERT_FALSE(needed.empty()) << "libnfplatform.so is not loaded";
  for (const auto& n : needed) EXPECT_EQ(n.find("libcups"), std::string::npos) << n;
}

TEST(Printers, TheCupsLibraryGivesTheListOnFirstUse) {
  std::vector<report::PrinterDestination> list;
  ASSERT_NO_THROW(list = report::PrinterDestinations());
  for (const auto& d : list) EXPECT_FALSE(d.name.empty());
  // The second call finds the library loaded and gives the same list.
  EXPECT_EQ(report::PrinterDestinations().size(), list.size());
}

TEST(Printers, AMissingLibraryIsAClearErrorAndNotRemembered) {
  try {
    report::PrinterDestinations("libcups-nao-instalada.so.2");
    FAIL() << "no error";
  } catch (const report::EReportError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Impressoras indisponíveis: a biblioteca do CUPS "
                                          "(libcups-nao-instalada.so.2) não pôde ser carregada: ", 0),
              0u)
        << e.what();
  }
  // A library without the spooler's functions is refused the same way.
  EXPECT_THROW(report::PrinterDestinations("libc.so.6"), report::EReportError);
  EXPECT_NO_THROW(report::PrinterDestinations());
}

TEST(Printers, TheJobCountIsOfOneTitleAndAMissingLibraryIsTheSameError) {
  // No job anywhere carries this title (and without a scheduler there are
  // no jobs at all).
  EXPECT_EQ(report::ActivePrintJobs("", "nf-teste-sem-trabalho-" + std::to_string(::getpid())), 0);
  EXPECT_THROW(report::ActivePrintJobs("", "x", "libcups-nao-instalada.so.2"), report::EReportError);
}

}  // namespace
