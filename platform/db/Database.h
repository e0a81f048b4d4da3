// TDatabase and the process-wide registry of named databases.
//
// A query finds its database by DatabaseName ("Data_Base" matches in any
// letter case). A database is connected either through a host session handle
// (SetHandle: it then shares the host's session and transaction, and its
// AfterConnect does not run) or through a connection of its own, opened on
// first use by ConnectionFactory (or the process default) and prepared by
// AfterConnect.
//
//   CLOSED --SetHandle(h)--> ATTACHED --SetHandle(nullptr) / Close--> CLOSED
//   CLOSED --Open (factory, AfterConnect)--> OWN --Close--> CLOSED
// Close closes the datasets open on the database first; detaching never
// closes the host's session.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/StringList.h"
#include "platform/db/Backend.h"
#include "platform/db/SessionHandle.h"

namespace db {

class TDataSet;
class TDatabase;

using ConnectionFactory = std::function<std::shared_ptr<Connection>(TDatabase&)>;

// The factory for databases that have none of their own; an empty function
// (the start) makes own connections unavailable.
void SetDefaultConnectionFactory(ConnectionFactory factory);

class TDatabase {
public:
  TDatabase();
  explicit TDatabase(const std::string& databaseName);
  ~TDatabase();  // closes its datasets and leaves the registry
  TDatabase(const TDatabase&) = delete;
  TDatabase& operator=(const TDatabase&) = delete;

  std::string ClassName() const { return "TDatabase"; }
  std::string Name;  // component name
  const std::string& DatabaseName() const { return databaseName_; }
  void SetDatabaseName(const std::string& name);
  std::string DriverName;
  core::TStringList Params;  // name=value lines
  bool LoginPrompt = false;
  bool KeepConnection = true;
  std::string SessionName = "Default";

  bool Connected() const { return connection_ != nullptr; }
  void SetConnected(bool c) { c ? Open() : Close(); }
  // Opens a connection of its own (nothing when already connected). Raises
  // ENotAvailable when no factory is set; an AfterConnect failure drops the
  // new connection and reaches the caller.
  void Open();
  void Close();

  // The host's handle; nullptr detaches. A handle of another session is
  // refused with EDatabaseError "Database handle owned by a different session".
  void SetHandle(std::shared_ptr<host::SessionHandle> handle);
  std::shared_ptr<host::SessionHandle> Handle() const { return handle_; }

  std::function<void(TDatabase&)> AfterConnect;
  std::function<void(TDatabase&)> AfterDisconnect;
  ConnectionFactory ConnectionFactoryHook;  // own connections; the default when empty

  // The open connection; raises "Cannot perform this operation on a closed
  // database" when not connected.
  Connection& GetConnection() const {
    if (!connection_) NotConnected();
    return *connection_;
  }
  std::shared_ptr<Connection> SharedConnection() const { return connection_; }

  bool InTransaction() const;
  void StartTransaction();
  void Commit();
  void Rollback();

  // Datasets open on this database (closed by Close).
  void RegisterDataSet(TDataSet* ds) {
    if (dataSets_.empty()) return dataSets_.push_back(ds);  // a query reopened in a loop: nothing to search
    if (dataSets_.back() == ds) return;
    if (std::find(dataSets_.begin(), dataSets_.end(), ds) == dataSets_.end()) dataSets_.push_back(ds);
  }
  void UnregisterDataSet(TDataSet* ds) {
    if (!dataSets_.empty() && dataSets_.back() == ds) {  // the one opened last (a query reopened in a loop)
      dataSets_.pop_back();
      return;
    }
    RemoveDataSet(ds);
  }
  int DataSetCount() const { return static_cast<int>(dataSets_.size()); }
  void CloseDataSets();

private:
  [[noreturn]] static void NotConnected();
  void RemoveDataSet(TDataSet* ds);
  void CloseConnection();
  std::string databaseName_;
  std::shared_ptr<Connection> connection_;
  std::shared_ptr<host::SessionHandle> handle_;
  std::vector<TDataSet*> dataSets_;
};

// The registered database of that name (case-insensitive); nullptr when none.
TDatabase* FindDatabase(const std::string& databaseName);
// As FindDatabase; raises EDatabaseError "Unknown database: X" when none.
TDatabase& DatabaseByName(const std::string& databaseName);
std::vector<TDatabase*> Databases();
// Changes whenever a database joins or leaves the registry or is renamed, so
// a caller may keep what FindDatabase gave while this stays the same.
namespace detail {
extern std::atomic<uint64_t> databaseRegistryGeneration;
}
inline uint64_t DatabaseRegistryGeneration() {
  return detail::databaseRegistryGeneration.load(std::memory_order_acquire);
}

}  // namespace db
#pragma GCC visibility pop
