// The SOAP trip-send stage of the demo's road: company 4 (layout "R", its
// service at a local SOAP peer the stage starts on 127.0.0.1, over HTTPS
// with an authority made for the run) and its invoice 996 in typing, on
// load list 9201 of a monitored carrier. The road switches the invoice
// browser to company 4 after company 1's rows and sends 996 from its
// manager; after the send the manager's log shows the trip's lines, and
// Relata prints the load list's monitoring status and protocol.
//
// While the object lives the process's HTTP clients (the SOAP ones among
// them) trust the peer's authority besides what they trusted before; when it goes, that is undone and the database keeps no
// password (the service's nor the copied document-manager ones).
#pragma once
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace host {

inline constexpr int kEmpresaMonitoramentoSoap = 4;
inline constexpr int kNotaMonitoramentoSoap = 996;        // the invoice's number
inline constexpr int kRomaneioMonitoramentoSoap = 9201;   // its load list

class DemoMonitoramentoSoap {
public:
  // Prepares the database (after the document manager's settings are in).
  explicit DemoMonitoramentoSoap(const std::string& databasePath);
  ~DemoMonitoramentoSoap();
  DemoMonitoramentoSoap(const DemoMonitoramentoSoap&) = delete;
  DemoMonitoramentoSoap& operator=(const DemoMonitoramentoSoap&) = delete;
  std::string Url() const;
  void Relata(std::ostream& out) const;

private:
  struct Estado;
  std::unique_ptr<Estado> estado_;
};

// The browser's last steps: company 4, its first row, its manager.
void AcrescentaRespostasMonitoramentoSoap(std::vector<std::string>& respostas);

}  // namespace host
