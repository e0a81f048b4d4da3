// The three trip-monitoring services as test peers: PathfindPeer (JSON
// login, then bearer), TrafegusPeer (basic authentication and the
// "X-App-Trafegus" header) and RavexPeer (password grant as a multipart
// form, then bearer), each a peers::MonitoramentoServer of its kind with
// credentials made for the test. Trust() makes the platform's HTTP clients
// created afterwards trust the peer's test authority, until the peer is
// destroyed.
#pragma once
#include <string>

#include "peers/MonitoramentoServer.h"
#include "platform/net/Http.h"

namespace testkit {

class MonitoramentoPeer : public peers::MonitoramentoServer {
public:
  MonitoramentoPeer(peers::MonitoramentoKind kind, peers::MonitoramentoCredentials c)
      : peers::MonitoramentoServer(kind, c), credentials_(std::move(c)) {}
  ~MonitoramentoPeer() {
    if (trusted_) net::DefaultHttpSettings().CAFile = previousCaFile_;
  }
  void Trust() {
    if (!trusted_) previousCaFile_ = net::DefaultHttpSettings().CAFile;
    trusted_ = true;
    net::DefaultHttpSettings().CAFile = CaFile();
  }
  const peers::MonitoramentoCredentials& Credentials() const { return credentials_; }

private:
  peers::MonitoramentoCredentials credentials_;
  std::string previousCaFile_;
  bool trusted_ = false;
};

class PathfindPeer : public MonitoramentoPeer {
public:
  PathfindPeer()
      : MonitoramentoPeer(peers::MonitoramentoKind::Pathfind,
                          {.User = "pathfind-user", .Password = "Uuid#Secreto-31", .Operator = "OP77"}) {}
};

class TrafegusPeer : public MonitoramentoPeer {
public:
  TrafegusPeer()
      : MonitoramentoPeer(peers::MonitoramentoKind::Trafegus,
                          {.User = "trafegus-user", .Password = "Trafegus#Senha-52", .AppCode = "417"}) {}
};

class RavexPeer : public MonitoramentoPeer {
public:
  RavexPeer()
      : MonitoramentoPeer(peers::MonitoramentoKind::Ravex,
                          {.User = "ravex-user", .Password = "Ravex#Senha-64"}) {}
};

}  // namespace testkit
