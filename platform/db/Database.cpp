// TDatabase and the registry of named databases.
#include "platform/db/Database.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/core/Exceptions.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/db/DataSet.h"
#include "platform/db/Names.h"

namespace db {

namespace {

// Keeps the process-wide list of databases and manages each one's connection. Constructors and the
// destructor add and remove entries under the registry mutex, and each change raises a generation
// counter that tells callers to look a name up again. A connection comes either from a factory in
// Open or from a host handle in SetHandle, and both end in Close, which closes the datasets before
// letting the connection go. The mutex guards the registry only, not the state of a single
// TDatabase.
struct Registry {
  std::mutex mutex;
  std::vector<TDatabase*> items;  // registration order; the newest wins a name
  ConnectionFactory defaultFactory;
};

Registry& GetRegistry() {
  // Built on first use, so a database constructed during static initialisation in another source
  // file finds it ready.
  static Registry r;
  return r;
}

}  // namespace

void SetDefaultConnectionFactory(ConnectionFactory factory) {
  auto& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.defaultFactory = std::move(factory);
}

// The pointer stays owned by whoever created the database and must not be used after that database
// is destroyed.
TDatabase* FindDatabase(const std::string& databaseName) {
  auto& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (auto it = r.items.rbegin(); it != r.items.rend(); ++it)
    if (SameName((*it)->DatabaseName(), databaseName)) return *it;
  return nullptr;
}

TDatabase& DatabaseByName(const std::string& databaseName) {
  if (TDatabase* d = FindDatabase(databaseName)) return *d;
  throw core::EDatabaseError("Unknown database: " + databaseName);
}

namespace detail {
// Constant-initialised, so a query may read it before any database exists.
std::atomic<uint64_t> databaseRegistryGeneration{1};
}  // namespace detail

std::vector<TDatabase*> Databases() {
  auto& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.items;
}

TDatabase::TDatabase() {
  auto& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.items.push_back(this);
  ++detail::databaseRegistryGeneration;
}

// The delegated constructor registers the object with an empty name and releases the lock; the
// mutex is not recursive, so it can be taken again only after that.
TDatabase::TDatabase(const std::string& databaseName) : TDatabase() {
  auto& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  databaseName_ = databaseName;
  ++detail::databaseRegistryGeneration;
}

TDatabase::~TDatabase() {
  try {
    // Runs before the mutex is taken, because an AfterDisconnect handler may call FindDatabase,
    // which locks it too.
    Close();
  } catch (...) {
    // A destructor cannot report; the connection is dropped below anyway.
  }
  auto& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.items.erase(std::remove(r.items.begin(), r.items.end(), this), r.items.end());
  ++detail::databaseRegistryGeneration;
}

void TDatabase::SetDatabaseName(const std::string& name) {
  if (Connected()) throw core::EInternalError("Cannot perform this operation on an open database");
  auto& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  databaseName_ = name;
  ++detail::databaseRegistryGeneration;
}

void TDatabase::Open() {
  if (Connected()) return;
  // The database's own factory wins over the default. The default is copied under the lock and
  // called outside it, so a factory may use the registry.
  ConnectionFactory factory = ConnectionFactoryHook;
  if (!factory) {
    auto& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    factory = r.defaultFactory;
  }
  if (!factory)
    throw core::ENotAvailable("Database '" + databaseName_ +
                              "': opening a connection of its own is not available "
                              "(no connection factory is set)");
  std::shared_ptr<Connection> c = factory(*this);
  if (!c) throw core::EDatabaseError("Database '" + databaseName_ + "': the connection factory gave no connection");
  // Set before AfterConnect runs, so the handler can already work with the open connection.
  connection_ = std::move(c);
  if (AfterConnect) {
    // If AfterConnect raises, datasets it opened are closed while the connection still exists,
    // then the connection is dropped.
    core::ScopeGuard disconnectOnFailure([this] {
      CloseDataSets();
      connection_.reset();
    });
    AfterConnect(*this);
    disconnectOnFailure.dismiss();
  }
}

void TDatabase::CloseDataSets() {
  // Closing a dataset unregisters it, so walk a copy.
  std::vector<TDataSet*> open = dataSets_;
  for (TDataSet* ds : open) ds->Close();
  dataSets_.clear();
}

void TDatabase::CloseConnection() {
  // Noted before the reset, so AfterDisconnect runs only if there was a connection, and the
  // handler sees the database as closed.
  bool was = Connected();
  connection_.reset();
  handle_.reset();
  if (was && AfterDisconnect) AfterDisconnect(*this);
}

void TDatabase::Close() {
  CloseDataSets();
  CloseConnection();
}

void TDatabase::SetHandle(std::shared_ptr<host::SessionHandle> handle) {
  // Both checks come before Close, so a refused handle leaves the present connection and its
  // datasets untouched.
  if (handle && !core::SameText(handle->sessionName, SessionName))
    throw core::EDatabaseError("Database handle owned by a different session");
  if (handle && !handle->connection)
    throw core::EDatabaseError("Database handle has no open session");
  Close();
  if (!handle) return;
  handle_ = std::move(handle);
  connection_ = handle_->connection;
}

void TDatabase::NotConnected() {
  throw core::EDatabaseError("Cannot perform this operation on a closed database");
}

// Answers false when closed, whereas the three calls below raise through GetConnection.
bool TDatabase::InTransaction() const { return connection_ && connection_->InTransaction(); }
void TDatabase::StartTransaction() { GetConnection().StartTransaction(); }
void TDatabase::Commit() { GetConnection().Commit(); }
void TDatabase::Rollback() { GetConnection().Rollback(); }

void TDatabase::RemoveDataSet(TDataSet* ds) {
  dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), ds), dataSets_.end());
}

}  // namespace db
