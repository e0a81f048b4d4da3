// The CUPS destinations through libcups opened with dlopen (see Printers.h).
// Its header gives the functions' types; nothing here links the library.
#include "platform/report/Printers.h"

#include <cups/cups.h>
#include <dlfcn.h>

#include <map>
#include <mutex>

#include "platform/report/Report.h"

namespace report {

namespace {

struct CupsFunctions {
  decltype(&cupsGetDests2) getDests = nullptr;
  decltype(&cupsFreeDests) freeDests = nullptr;
};

[[noreturn]] void Unavailable(const std::string& library, const std::string& reason) {
  throw EReportError("Impressoras indisponíveis: a biblioteca do CUPS (" + library + ") não pôde ser carregada: " +
                     reason);
}

// The library's functions, the library opened on the first call that
// names it. A failed load is not remembered: installing the library
// mends the next call.
const CupsFunctions& Cups(const std::string& library) {
  static std::mutex lock;
  static std::map<std::string, CupsFunctions> loaded;
  std::lock_guard<std::mutex> hold(lock);
  auto it = loaded.find(library);
  if (it != loaded.end()) return it->second;
  void* h = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* e = dlerror();
    Unavailable(library, e ? e : "?");
  }
  CupsFunctions f;
  f.getDests = reinterpret_cast<decltype(f.getDests)>(dlsym(h, "cupsGetDests2"));
  f.freeDests = reinterpret_cast<decltype(f.freeDests)>(dlsym(h, "cupsFreeDests"));
  if (!f.getDests || !f.freeDests) {
    dlclose(h);
    Unavailable(library, "cupsGetDests2 ou cupsFreeDests não encontrada");
  }
  return loaded.emplace(library, f).first->second;
}

}  // namespace

std::vector<PrinterDestination> PrinterDestinations(const std::string& library) {
  const CupsFunctions& cups = Cups(library);
  cups_dest_t* dests = nullptr;
  int n = cups.getDests(CUPS_HTTP_DEFAULT, &dests);
  std::vector<PrinterDestination> out;
  out.reserve(n > 0 ? static_cast<size_t>(n) : 0);
  for (int i = 0; i < n; ++i) out.push_back({dests[i].name, dests[i].instance ? dests[i].instance : ""});
  cups.freeDests(n, dests);
  return out;
}

}  // namespace report
