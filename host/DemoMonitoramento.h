// The trip-monitoring stage of the demo's road: a local Trafegus service
// (the peers' HTTPS monitoring service on 127.0.0.1, with a password and an
// application code made for the run), and in the demo database the
// company's Trafegus letter, a load list of the demo company and the
// console API that points at the service. The host leaves the load list
// for the manager under key 14 on the road's session, so the manager's send
// hands it to the trip-monitoring form, whose lines reach the manager's log.
//
// While the object lives: the process's HTTP clients trust the service's
// test authority besides what they trusted before, and the Trafegus
// application code is set (unless the setting already is). When it goes,
// both are undone and the database keeps no password.
#pragma once
#include <memory>
#include <ostream>
#include <string>

#include "host/Demo.h"

namespace host {

inline constexpr int kRomaneioMonitoramentoDemonstracao = 9101;  // the load list the send hands to Trafegus

class DemoMonitoramento {
public:
  // Prepares the database and gives `road` the session that carries key 14.
  DemoMonitoramento(const std::string& databasePath, ModuleRoadOptions& road);
  ~DemoMonitoramento();
  DemoMonitoramento(const DemoMonitoramento&) = delete;
  DemoMonitoramento& operator=(const DemoMonitoramento&) = delete;
  std::string BaseUrl() const;
  // The load list's monitoring status and Trafegus trip after the road.
  void Relata(std::ostream& out) const;

private:
  struct Estado;
  std::unique_ptr<Estado> estado_;
};

}  // namespace host
