// TQuery, TUpdateSQL and TStoredProc: statements on a named database.
//
// TQuery runs its SQL on the database named by DatabaseName (looked up when it
// opens or executes; the database connects itself on first use when it is not
// connected). Changing SQL closes the query and parses its parameters again;
// parameters of the same name keep their values. With a DataSource, every
// parameter not assigned by the caller takes the master's current field of
// the same name, and an open detail reopens when the master scrolls.
//
// TUpdateSQL holds the statements that write a query's cached changes:
// ":OLD_X" takes field X's value as fetched and ":X" its new value; a
// parameter that names no field binds NULL. A statement that is
// empty or only comments is skipped; an INSERT, UPDATE or DELETE that does
// not touch exactly one row fails with "Update failed".
//
// TStoredProc runs "BEGIN name(:p1, :p2); END;" with its parameters in order
// (":Result := name(...)" for a function result); output values come back
// into the parameters.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/StringList.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Params.h"

namespace db {

// SQL lines that tell their owner when they change.
class TSQLStrings {
public:
  explicit TSQLStrings(std::function<void()> onChange) : onChange_(std::move(onChange)) {}

  int Count() const { return lines_.Count(); }
  const std::string& operator[](int i) const { return lines_[i]; }
  const std::string& Strings(int i) const { return lines_[i]; }
  void Put(int i, const std::string& s) { lines_.Put(i, s); Changed(); }
  int Add(const std::string& s) { int i = lines_.Add(s); Changed(); return i; }
  void Insert(int i, const std::string& s) { lines_.Insert(i, s); Changed(); }
  void Delete(int i) { lines_.Delete(i); Changed(); }
  void Clear() { lines_.Clear(); Changed(); }
  void AddStrings(const core::TStringList& other) { lines_.AddStrings(other); Changed(); }
  void Assign(const core::TStringList& other) { lines_.Assign(other); Changed(); }
  void Assign(const TSQLStrings& other) { Assign(other.lines_); }
  int IndexOf(const std::string& s) const { return lines_.IndexOf(s); }
  std::string Text() const { return lines_.Text(); }
  void SetText(const std::string& text) { lines_.SetText(text); Changed(); }
  const core::TStringList& Lines() const { return lines_; }
  operator const core::TStringList&() const { return lines_; }
  // Groups several edits into one change.
  void BeginUpdate() { ++updating_; }
  void EndUpdate() { if (updating_ > 0 && --updating_ == 0) Changed(); }

  std::vector<std::string>::const_iterator begin() const { return lines_.begin(); }
  std::vector<std::string>::const_iterator end() const { return lines_.end(); }

private:
  void Changed() { if (updating_ == 0 && onChange_) onChange_(); }
  core::TStringList lines_;
  std::function<void()> onChange_;
  int updating_ = 0;
};

class TQuery;

class TUpdateSQL {
public:
  TUpdateSQL();
  std::string Name;
  std::string ClassName() const { return "TUpdateSQL"; }
  TSQLStrings ModifySQL, InsertSQL, DeleteSQL;
  TSQLStrings& SQL(TUpdateKind kind);
  // The dataset that uses this object (set by TQuery::SetUpdateObject).
  TQuery* DataSet() const { return dataSet_; }

  // Runs the statement of `kind` for one record of the dataset.
  void Apply(TUpdateKind kind, const TQuery& query, const std::vector<core::Variant>& values,
             const std::vector<core::Variant>& oldValues);

private:
  friend class TQuery;
  TQuery* dataSet_ = nullptr;
};

class TQuery : public TDataSet {
public:
  TQuery();
  ~TQuery() override;
  std::string ClassName() const override { return "TQuery"; }

  const std::string& DatabaseName() const { return databaseName_; }
  void SetDatabaseName(const std::string& name);
  TDatabase* Database() const { return database_; }

  TSQLStrings SQL;
  bool ParamCheck = true;  // parse parameters from SQL
  bool RequestLive = false;
  bool UniDirectional = false;

  TParams& Params() { return params_; }
  const TParams& Params() const { return params_; }
  int ParamCount() const { return params_.Count(); }
  TParam& ParamByName(std::string_view name) {
    params_.SetOwnerName(Name);
    return params_.ParamByName(name);
  }

  void Prepare();
  void UnPrepare() { prepared_ = false; }
  bool Prepared() const { return prepared_; }
  // Runs a statement that returns no cursor (DML, DDL, PL/SQL blocks).
  void ExecSQL();
  int64_t RowsAffected() const { return rowsAffected_; }
  // The SQL text as sent: the lines joined with "\n", "::" collapsed to ":"
  // (unless ParamCheck is off).
  std::string SQLText() const;

  // The master of a detail query; the data source must outlive the link.
  TDataSource* DataSource() const { return masterLink_.DataSource(); }
  void SetDataSource(TDataSource* ds);

  TUpdateSQL* UpdateObject() const { return updateObject_; }
  void SetUpdateObject(TUpdateSQL* u);  // the object must outlive the query

  // Editable with CachedUpdates (the update object is needed only to apply)
  // or RequestLive; otherwise "Cannot modify a read-only dataset".
  bool CanModify() const override;
  // Reopens with the master's current values (used by the master link).
  void RefreshParams();

protected:
  StatementResult InternalOpen() override;
  void InternalFetch(RowSet& rows, ResultColumns& columns) override;
  void InternalClose() override;
  void ApplyRecord(TUpdateKind kind, const std::vector<core::Variant>& values,
                   const std::vector<core::Variant>& oldValues) override;

private:
  class MasterLink : public TDataLink {
  public:
    explicit MasterLink(TQuery& q) : query_(q) {}
  protected:
    void ActiveChanged() override;
    void RecordChanged(TField* field) override;
  private:
    TQuery& query_;
  };
  void SQLChanged();
  void SetParamsFromMaster();
  TDatabase& ResolveDatabase() {
    if (resolved_ && resolvedGen_ == DatabaseRegistryGeneration() && resolved_->Connected()) return *resolved_;
    return ResolveAgain();
  }
  TDatabase& ResolveAgain();
  StatementResult Run(std::vector<Bind>& binds);
  std::vector<Bind>& CurrentBinds();
  // SQLText without a copy of the parsed text: the lines are joined into
  // `joined` only when ParamCheck is off.
  const std::string& SentText(std::string& joined) const;

  std::string databaseName_;
  TDatabase* database_ = nullptr;  // while open
  // The database DatabaseName found last; valid while the registry's
  // generation is still resolvedGen_.
  TDatabase* resolved_ = nullptr;
  uint64_t resolvedGen_ = 0;
  TParams params_;
  ParsedSQL parsed_;
  std::vector<Bind> binds_;  // reused from run to run; only params_ fills it (SyncBinds)
  bool outputs_ = false;     // one of binds_ is written by the database
  bool prepared_ = false;
  int64_t rowsAffected_ = 0;
  TUpdateSQL* updateObject_ = nullptr;
  MasterLink masterLink_;
};

class TStoredProc {
public:
  TStoredProc() = default;
  std::string Name;
  std::string ClassName() const { return "TStoredProc"; }
  std::string DatabaseName;
  std::string StoredProcName;

  TParams& Params() { return params_; }
  TParam& ParamByName(std::string_view name) {
    params_.SetOwnerName(Name);
    return params_.ParamByName(name);
  }
  void Prepare();
  bool Prepared() const { return prepared_; }
  void UnPrepare() { prepared_ = false; }
  // Runs the procedure; output parameters take the values the database gave.
  void ExecProc();
  // The statement ExecProc sends.
  std::string StatementText() const;

private:
  TParams params_;
  bool prepared_ = false;
};

}  // namespace db
#pragma GCC visibility pop
