// The host's shared module Global_Library and its point-of-sale connection
// DBXConnection: a second database connection the host keeps beside the
// session it gives DBSync, on the same database. The host creates the
// object, sets up and opens DBXConnection (its own connection factory); the
// module only finds it, by the name "DBXConnection", and runs its
// point-of-sale statements there. The module never creates, opens or assigns
// it.
//
// One instance at a time: the constructor makes it the current one and the
// destructor clears it (DBXConnection leaves the database registry with it).
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <string>

#include "platform/db/Database.h"

namespace host {

inline constexpr const char* kNomeConexaoPDV = "DBXConnection";

class TGlobal_Library {
public:
  TGlobal_Library();
  ~TGlobal_Library();
  TGlobal_Library(const TGlobal_Library&) = delete;
  TGlobal_Library& operator=(const TGlobal_Library&) = delete;

  db::TDatabase DBXConnection{kNomeConexaoPDV};
};

// The host's instance; nullptr while there is none.
TGlobal_Library* Global_Library();

// The point-of-sale connection as the module reaches it: the registered,
// connected database "DBXConnection". Raises core::EDatabaseError
// "A conexão DBXConnection do Global_Library não está disponível: o host não
// a criou ou não a abriu." otherwise.
db::TDatabase& ConexaoGlobalLibrary();

}  // namespace host
#pragma GCC visibility pop
