// The card sale of the demo's road: a local checkout service (the peers'
// HTTPS checkout on 127.0.0.1, with a client secret made for the run) and,
// in the demo database, the console API that points at it, a card charge
// species, and an order of the demo's invoice paid by card with a
// pre-authorisation above the invoiced amount. After the manager's resolve,
// the card capture goes through the module's real checkout client to that
// service.
//
// While the object lives: the process's HTTP clients trust the service's
// test authority, the module's own connections open sessions on the demo
// database, and the application role has a password (the setting's, or one
// made for the run). When it goes, all three are undone and the database
// keeps neither the secret nor a token.
#pragma once
#include <memory>
#include <ostream>
#include <string>

#include "platform/db/Backend.h"

namespace host {

inline constexpr int kPedidoCartaoDemonstracao = 900;  // the card order of the demo's invoice

class DemoCheckout {
public:
  explicit DemoCheckout(const std::string& databasePath);
  ~DemoCheckout();
  DemoCheckout(const DemoCheckout&) = delete;
  DemoCheckout& operator=(const DemoCheckout&) = delete;
  std::string BaseUrl() const;

private:
  struct Estado;
  std::unique_ptr<Estado> estado_;
};

// The card order's situation and its card history, a line each.
void PrintDemoCardSale(db::Connection& session, std::ostream& out);

}  // namespace host
