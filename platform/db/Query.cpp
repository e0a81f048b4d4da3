// TQuery, TUpdateSQL and TStoredProc.
#include "platform/db/Query.h"

#include <cctype>

#include "platform/core/Exceptions.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"

namespace db {

namespace {

// Newlines go between lines and none after the last, so a single line comes out bare and an empty
// list gives "".
std::string JoinLines(const core::TStringList& lines) {
  std::string out;
  for (int i = 0; i < lines.Count(); ++i) {
    if (i) out += '\n';
    out += lines[i];
  }
  return out;
}

// The text after leading blanks and comments.
std::string SkipComments(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    if (std::isspace(static_cast<unsigned char>(s[i]))) { ++i; continue; }
    if (s.compare(i, 2, "/*") == 0) {
      size_t end = s.find("*/", i + 2);
      if (end == std::string::npos) return "";
      i = end + 2;
      continue;
    }
    if (s.compare(i, 2, "--") == 0) {
      size_t end = s.find('\n', i);
      if (end == std::string::npos) return "";
      i = end + 1;
      continue;
    }
    break;
  }
  return s.substr(i);
}

// Only the start of the text after its comments counts, so a block starting with BEGIN is not held
// to the one-row check in Apply.
bool IsSingleRowDML(const std::string& text) {
  std::string body = SkipComments(text);
  return core::StartsText("INSERT", body) || core::StartsText("UPDATE", body) ||
         core::StartsText("DELETE", body);
}

TDatabase& ConnectedDatabase(const std::string& name) {
  if (name.empty()) throw core::EInternalError("Database name missing");
  TDatabase& db = DatabaseByName(name);
  if (!db.Connected()) db.Open();
  return db;
}

// Writes back just the binds the database may have set; input binds and those of unknown direction
// are passed over.
void CopyOutputs(TParams& params, const std::vector<Bind>& binds) {
  for (const Bind& b : binds) {
    if (b.direction == TParamType::ptInput || b.direction == TParamType::ptUnknown) continue;
    if (TParam* p = params.FindParam(b.name)) {
      // The declared type is read before SetValue and put back after it, so a parameter keeps its
      // type from run to run. One still ftUnknown takes whatever SetValue leaves.
      TFieldType keep = p->DataType();
      p->SetValue(b.value);
      if (keep != TFieldType::ftUnknown) p->SetDataType(keep);
    }
  }
}

}  // namespace

// --- TUpdateSQL ------------------------------------------------------------------------

TUpdateSQL::TUpdateSQL() : ModifySQL(nullptr), InsertSQL(nullptr), DeleteSQL(nullptr) {}

// ukDelete breaks out of the switch to the last return, so the function returns a reference on
// every path.
TSQLStrings& TUpdateSQL::SQL(TUpdateKind kind) {
  switch (kind) {
    case TUpdateKind::ukModify: return ModifySQL;
    case TUpdateKind::ukInsert: return InsertSQL;
    case TUpdateKind::ukDelete: break;
  }
  return DeleteSQL;
}

// The binds are built in the order of parsed.names, one for each distinct name, and start as NULL.
// The row count is tested after the statement has run, and only for INSERT, UPDATE and DELETE.
void TUpdateSQL::Apply(TUpdateKind kind, const TQuery& query, const std::vector<core::Variant>& values,
                       const std::vector<core::Variant>& oldValues) {
  std::string raw = JoinLines(SQL(kind).Lines());
  if (SkipComments(raw).empty()) return;  // nothing to run
  ParsedSQL parsed = ParseSQLParams(raw);
  std::vector<Bind> binds;
  for (const std::string& name : parsed.names) {
    Bind b;
    b.name = name;
    b.value = core::Variant::Null();
    // "OLD_ID" looks up field ID and reads oldValues; "ID" looks up the same field and reads
    // values. The bind itself keeps the full name, as the statement text does.
    bool old = core::StartsText("OLD_", name);
    std::string fieldName = old ? name.substr(4) : name;
    if (TField* f = query.FindField(fieldName)) {
      const auto& src = old ? oldValues : values;
      size_t i = static_cast<size_t>(f->Index());
      // A value vector too short for the field, or an Empty value in it, leaves the bind NULL. The
      // type is still set from the field, so such a NULL is a typed one.
      if (i < src.size() && !src[i].IsEmpty()) b.value = src[i];
      b.type = f->DataType();
    }
    binds.push_back(std::move(b));
  }
  TDatabase* db = query.Database();
  // While the query is open its own database is used; a closed query has none, so the name is
  // looked up and the database opened if need be.
  Connection& c = db ? db->GetConnection() : ConnectedDatabase(query.DatabaseName()).GetConnection();
  StatementResult r = c.Execute(parsed.text, binds);
  if (IsSingleRowDML(parsed.text) && r.rowsAffected != 1) throw core::EDatabaseError("Update failed");
}

// --- TQuery ------------------------------------------------------------------------------

TQuery::TQuery() : SQL([this] { SQLChanged(); }), masterLink_(*this) {}

TQuery::~TQuery() {
  // Close has to run here: once this destructor is done, a virtual call from the base class no
  // longer reaches TQuery::InternalClose. If Close throws before InternalClose has run, database_
  // is still set and the dataset is unregistered below.
  try {
    Close();
  } catch (...) {
    // BeforeClose/AfterClose handlers cannot report from a destructor.
  }
  if (database_) database_->UnregisterDataSet(this);
  if (updateObject_) updateObject_->dataSet_ = nullptr;
}

void TQuery::SetDatabaseName(const std::string& name) {
  CheckInactive();
  databaseName_ = name;
  // ResolveDatabase compares the registry's generation and the connection, not the name, so
  // without this reset it would go on returning the old database.
  resolved_ = nullptr;
}

// Runs on every edit of SQL outside BeginUpdate/EndUpdate, so ten lines added singly parse ten
// times. With ParamCheck off, parsed_ and params_ stay as they were.
void TQuery::SQLChanged() {
  Close();
  prepared_ = false;
  if (!ParamCheck) return;
  parsed_ = ParseSQLParams(JoinLines(SQL.Lines()));
  TParams fresh;
  for (const auto& n : parsed_.names) fresh.Add(TParam(n));
  // If the old text had :A and :B and the new one has :B and :C, B keeps its value, C starts
  // unassigned and A is dropped. References to parameters taken before the change are no longer
  // valid.
  fresh.AssignValues(params_);
  fresh.OwnerName = params_.OwnerName;
  params_ = std::move(fresh);
}

std::string TQuery::SQLText() const {
  std::string joined;
  return SentText(joined);
}

// The result refers either to parsed_.text or to the caller's `joined`, so `joined` must live
// until the statement has been sent.
const std::string& TQuery::SentText(std::string& joined) const {
  if (ParamCheck) return parsed_.text;
  joined = JoinLines(SQL.Lines());
  return joined;
}

void TQuery::SetDataSource(TDataSource* ds) {
  if (ds && ds->DataSet() == this) InternalError("Circular datalinks are not allowed");
  masterLink_.SetDataSource(ds);
}

void TQuery::SetUpdateObject(TUpdateSQL* u) {
  // The back pointer is cleared only while it still names this query; another query may have taken
  // the same object since.
  if (updateObject_ && updateObject_->dataSet_ == this) updateObject_->dataSet_ = nullptr;
  updateObject_ = u;
  if (u) u->dataSet_ = this;
}

bool TQuery::CanModify() const {
  // With cached updates the rows are edited in memory; only ApplyUpdates
  // needs the update object, so a query whose changes never reach the
  // database (a selection column) can be edited without one.
  return RequestLive || CachedUpdates;
}

TDatabase& TQuery::ResolveAgain() {
  if (databaseName_.empty()) InternalError("Database name missing");
  // The generation is read before the look-up: should the registry change in between, the older
  // number is stored and the next call looks again.
  const uint64_t gen = DatabaseRegistryGeneration();
  if (!resolved_ || resolvedGen_ != gen) {
    resolved_ = &DatabaseByName(databaseName_);
    resolvedGen_ = gen;
  }
  if (!resolved_->Connected()) resolved_->Open();
  return *resolved_;
}

// Sends no statement; it checks that there is text and a connected database. Opening and ExecSQL
// do the same checks themselves, so calling this first is optional.
void TQuery::Prepare() {
  if (SQL.Count() == 0) InternalError("No SQL statement available");
  ResolveDatabase();
  prepared_ = true;
}

void TQuery::SetParamsFromMaster() {
  TDataSource* src = masterLink_.DataSource();
  if (!src || !src->DataSet()) return;
  TDataSet& master = *src->DataSet();
  for (TParam& p : params_) {
    if (p.Bound()) continue;
    p.AssignField(master.FieldByName(p.Name()));
    // The parameter stays unbound, so the next run takes the master's field again; left bound, it
    // would keep the first record's value.
    p.SetBound(false);
  }
}

StatementResult TQuery::Run(std::vector<Bind>& binds) {
  TDatabase& db = ResolveDatabase();
  std::string joined;
  StatementResult r = db.GetConnection().Execute(SentText(joined), binds);
  // Set after Execute returns, so a statement that throws leaves database_ unchanged.
  database_ = &db;
  return r;
}

// Call it after SetParamsFromMaster, or the binds miss the master's values. It also sets outputs_,
// which ExecSQL reads after the run.
std::vector<Bind>& TQuery::CurrentBinds() {
  outputs_ = params_.SyncBinds(binds_);
  return binds_;
}

StatementResult TQuery::InternalOpen() {
  params_.SetOwnerName(Name);
  if (SQL.Count() == 0) InternalError("No SQL statement available");
  SetParamsFromMaster();
  StatementResult r = Run(CurrentBinds());
  if (r.columns.empty()) {
    // Run has already set database_, but the dataset is not registered with it yet; clearing it
    // keeps InternalClose from unregistering it.
    database_ = nullptr;
    Error("Error creating cursor handle");
  }
  database_->RegisterDataSet(this);
  prepared_ = true;
  return r;
}

// As InternalOpen, with the rows kept typed.
void TQuery::InternalFetch(RowSet& rows, ResultColumns& columns) {
  params_.SetOwnerName(Name);
  if (SQL.Count() == 0) InternalError("No SQL statement available");
  SetParamsFromMaster();
  TDatabase& db = ResolveDatabase();
  std::vector<Bind>& binds = CurrentBinds();
  std::string joined;
  db.GetConnection().Fetch(SentText(joined), binds, rows, columns);
  database_ = &db;
  if (columns.empty()) {
    database_ = nullptr;
    Error("Error creating cursor handle");
  }
  database_->RegisterDataSet(this);
  prepared_ = true;
}

void TQuery::InternalClose() {
  if (database_) database_->UnregisterDataSet(this);
  database_ = nullptr;
}

void TQuery::ExecSQL() {
  CheckInactive();
  params_.SetOwnerName(Name);
  if (SQL.Count() == 0) InternalError("No SQL statement available");
  SetParamsFromMaster();
  std::vector<Bind>& binds = CurrentBinds();
  TDatabase& db = ResolveDatabase();
  std::string joined;
  const int64_t changed = db.GetConnection().ExecuteRowsAffected(SentText(joined), binds);
  database_ = nullptr;  // only an open cursor keeps the database
  // Reached only when the statement succeeded; after a failure RowsAffected still gives the
  // earlier count.
  rowsAffected_ = changed;
  prepared_ = true;
  if (outputs_) CopyOutputs(params_, binds);
}

void TQuery::RefreshParams() {
  TDataSource* src = masterLink_.DataSource();
  if (!src || !src->DataSet() || !src->DataSet()->Active()) return;
  DisableControls();
  // The guard enables the controls again even when Close or Open throws. Open then fetches the
  // master's values through SetParamsFromMaster.
  core::ScopeGuard enableAgain([this] { EnableControls(); });
  Close();
  Open();
}

void TQuery::ApplyRecord(TUpdateKind kind, const std::vector<core::Variant>& values,
                         const std::vector<core::Variant>& oldValues) {
  if (!updateObject_)
    throw core::ENotAvailable((Name.empty() ? std::string() : Name + ": ") +
                              "writing changes without an update object is not available");
  updateObject_->Apply(kind, *this, values, oldValues);
}

void TQuery::MasterLink::ActiveChanged() {
  if (query_.Active()) query_.RefreshParams();
}

void TQuery::MasterLink::RecordChanged(TField* field) {
  // A null field means the record as a whole changed, as on a scroll; an edit of one field of the
  // master does not reopen the detail.
  if (field == nullptr && query_.Active()) query_.RefreshParams();
}

// --- TStoredProc ------------------------------------------------------------------------------

std::string TStoredProc::StatementText() const {
  std::string args;
  std::string result;
  for (int i = 0; i < params_.Count(); ++i) {
    const TParam& p = params_[i];
    // The result parameter may stand anywhere in the list: it goes in front of the call and never
    // among the arguments.
    if (p.ParamType() == TParamType::ptResult) {
      result = ":" + p.Name() + " := ";
      continue;
    }
    if (!args.empty()) args += ", ";
    args += ":" + p.Name();
  }
  std::string call = StoredProcName;
  // Without arguments the parentheses are left out too: "BEGIN name; END;".
  if (!args.empty()) call += "(" + args + ")";
  return "BEGIN " + result + call + "; END;";
}

void TStoredProc::Prepare() {
  if (StoredProcName.empty()) throw core::EInternalError("Stored procedure name missing");
  ConnectedDatabase(DatabaseName);
  prepared_ = true;
}

void TStoredProc::ExecProc() {
  params_.SetOwnerName(Name);
  Prepare();
  TDatabase& db = ConnectedDatabase(DatabaseName);
  // Built afresh on each run, unlike a query's binds, and kept until CopyOutputs has read the
  // output values from them.
  std::vector<Bind> binds = params_.ToBinds();
  db.GetConnection().Execute(StatementText(), binds);
  CopyOutputs(params_, binds);
}

}  // namespace db
