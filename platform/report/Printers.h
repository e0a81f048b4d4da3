// The printers the system's spooler (CUPS) knows, as the print dialogs and
// the bank slips' printer list show them.
//
// The CUPS client library is opened on first use, not linked: only these
// lists need it, and loading it with the ten libraries it pulls in (avahi,
// dbus, systemd, gcrypt...) was about a tenth of loading the platform.
// Printing itself runs `lp` (IReportPrinter, print::CupsLpSink).
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <string>
#include <vector>

namespace report {

// One destination: a queue, or an instance of one (a queue with its own
// saved options: same name, `instance` set).
struct PrinterDestination {
  std::string name;
  std::string instance;
};

inline constexpr const char* kCupsLibrary = "libcups.so.2";

// The destinations, default options as CUPS gives them. Raises EReportError
// "Impressoras indisponíveis: a biblioteca do CUPS (<library>) não pôde ser
// carregada: <reason>" when the library (kCupsLibrary unless a test names
// another) cannot be loaded or lacks what it needs; a loaded library stays
// loaded for the process.
std::vector<PrinterDestination> PrinterDestinations(const std::string& library = kCupsLibrary);

// The jobs of `printer` ("" every destination) still waiting or printing
// whose title is `title` ("" any title), so a caller can wait for its own
// job and not for everybody else's. Raises EReportError as above when the
// library cannot be loaded.
int ActivePrintJobs(const std::string& printer, const std::string& title,
                    const std::string& library = kCupsLibrary);

}  // namespace report
#pragma GCC visibility pop
