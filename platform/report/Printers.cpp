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

// Lists print destinations and counts unfinished jobs through four CUPS functions found at run
// time. Both public functions first get this table from Cups, which loads a library once per name
// and shares the result between threads under a mutex. They then copy or count what CUPS returned
// and give the array back through the matching free function of the same library.
struct CupsFunctions {
  decltype(&cupsGetDests2) getDests = nullptr;
  decltype(&cupsFreeDests) freeDests = nullptr;
  decltype(&cupsGetJobs) getJobs = nullptr;
  decltype(&cupsFreeJobs) freeJobs = nullptr;
};

[[noreturn]] void Unavailable(const std::string& library, const std::string& reason) {
  throw EReportError("Impressoras indisponíveis: a biblioteca do CUPS (" + library + ") não pôde ser carregada: " +
                     reason);
}

// The library's functions, the library opened on the first call that
// names it. A failed load is not remembered: installing the library
// mends the next call.
const CupsFunctions& Cups(const std::string& library) {
  // Held through dlopen as well, so two threads asking for the same name cannot both load it.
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
  f.getJobs = reinterpret_cast<decltype(f.getJobs)>(dlsym(h, "cupsGetJobs"));
  f.freeJobs = reinterpret_cast<decltype(f.freeJobs)>(dlsym(h, "cupsFreeJobs"));
  // All four or nothing: a partial table is never stored, so callers use the pointers unchecked.
  if (!f.getDests || !f.freeDests || !f.getJobs || !f.freeJobs) {
    dlclose(h);
    Unavailable(library, "cupsGetDests2, cupsFreeDests, cupsGetJobs ou cupsFreeJobs não encontrada");
  }
  // The handle is not closed, which keeps the pointers valid. Map nodes do not move on later
  // inserts, so the reference outlives the lock.
  return loaded.emplace(library, f).first->second;
}

}  // namespace

std::vector<PrinterDestination> PrinterDestinations(const std::string& library) {
  const CupsFunctions& cups = Cups(library);
  cups_dest_t* dests = nullptr;
  int n = cups.getDests(CUPS_HTTP_DEFAULT, &dests);
  std::vector<PrinterDestination> out;
  // A negative n cast to size_t would ask for a huge reserve.
  out.reserve(n > 0 ? static_cast<size_t>(n) : 0);
  // A plain queue has a null instance, which std::string cannot be built from.
  for (int i = 0; i < n; ++i) out.push_back({dests[i].name, dests[i].instance ? dests[i].instance : ""});
  cups.freeDests(n, dests);
  return out;
}

int ActivePrintJobs(const std::string& printer, const std::string& title, const std::string& library) {
  const CupsFunctions& cups = Cups(library);
  cups_job_t* jobs = nullptr;
  // The 0 asks for every user's jobs, not just the caller's.
  int n = cups.getJobs(&jobs, printer.empty() ? nullptr : printer.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
  int count = 0;
  // With jobs titled "A", "B" and one untitled, "A" counts 1 and "" counts 3.
  for (int i = 0; i < n; ++i)
    if (title.empty() || (jobs[i].title && title == jobs[i].title)) ++count;
  if (n > 0) cups.freeJobs(n, jobs);
  return count;
}

}  // namespace report
