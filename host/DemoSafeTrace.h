// The traceability send of the demo's road: the demo database's company
// integrates with SafeTrace, and the invoice charged by a registered boleto
// (1000) belongs to load list 9101, whose order ships one box of a traceable
// carcass to a customer active in SafeTrace; its outgoing note is marked
// issued, as the host's database does once an invoice is authorised, so the
// manager's send hands the load list to the traceability send.
//
// The outside library is looked for where the module looks (the setting
// safetrace_pasta, NF_SAFETRACE_PASTA, else nfhost's folder): without it the
// load list is left pending ("P") and a notice is queued; with the stand-in
// library the tests build (testlibs/safetrace of the build tree) the manager
// logs "Envio do XML Concluído!". When the object goes it prints the load
// list's situation and the notice, and takes the service's password (one
// made for the run) out of the database.
#pragma once
#include <ostream>
#include <string>

namespace host {

inline constexpr int kRomaneioSafeTraceDemonstracao = 9101;

class DemoSafeTrace {
public:
  // `ativo` false: the road has no own connections for the module (an
  // outside manager): nothing is prepared and nothing printed.
  DemoSafeTrace(const std::string& databasePath, std::ostream& out, bool ativo = true);
  ~DemoSafeTrace();
  DemoSafeTrace(const DemoSafeTrace&) = delete;
  DemoSafeTrace& operator=(const DemoSafeTrace&) = delete;

private:
  std::string databasePath_;
  std::ostream& out_;
  bool ativo_;
};

}  // namespace host
