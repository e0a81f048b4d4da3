// The embedded session's statement cache and bind shapes: a statement text's
// translations by the types of its binds, found again at once when the same
// shapes come back; binding the caller's values (checked against the
// columns they go into) and reading the values of the rows.
#include "platform/db/sqlite/EmbeddedConnection.h"

namespace db::sqlite::embedded {

int64_t ScanBook::Total() {
  for (Statement* s = first; s; s = s->NextTracked()) taken += s->TakeScans();
  return taken;
}

// Statements still stepping would hold back a ROLLBACK.
void EmbeddedConnection::Reset(Cached* c) {
  if (!c || c->busy) return;
  for (auto& s : c->stmts)
    if (s) s->Reset();
  if (c->checked) c->checked->Reset();
}

void EmbeddedConnection::ResetAll() {
  for (auto& [k, e] : cache_) {
    Reset(e->untyped.get());
    for (auto& [sig, c] : e->typed) Reset(c.get());
  }
}

bool EmbeddedConnection::Busy(const Entry& e) {
  if (e.untyped && e.untyped->busy) return true;
  for (const auto& [k, c] : e.typed)
    if (c->busy) return true;
  return false;
}

void EmbeddedConnection::InvalidateCaches() {
  lastEntry_ = nullptr;
  // Entries in use further up the stack stay alive until they finish.
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (Busy(*it->second)) ++it;
    else it = cache_.erase(it);
  }
  catalogLoaded_ = false;
}

// The translation to run for the types the statement's binds hold now:
// a query or DML is translated once per combination of its binds' types
// (a number bound against a VARCHAR2 column converts the column, as on
// Oracle); other statements once. The first run translates with the
// types of all the caller's binds, before the statement's own are known.
Cached* EmbeddedConnection::TypedFor(Entry& e, const std::string& text, const std::vector<Bind>& binds,
                 std::vector<const Bind*>& found) {
  if (!e.known) {
    oracle::BindTypes all;
    for (const auto& b : binds) all.push_back({BindKey(b.name), KindOf(b), Whole(b)});
    auto c = std::make_unique<Cached>();
    c->tr = oracle::Translate(text, *this, &all);
    ++counters.translations;
    c->stmts.resize(c->tr.steps.size());
    e.known = true;
    e.kind = c->tr.kind;
    e.bindNames = c->tr.bindNames;
    BindsOf(e.bindNames, binds, found);
    Plan(*c);
    Cached* raw = c.get();
    e.lastSignature = Signature(e, found);
    e.last = raw;
    e.typed[e.lastSignature] = std::move(c);
    RememberShapes(e, binds, found);
    return raw;
  }
  if (e.last && SameAsLast(e, binds, found)) return e.last;
  BindsOf(e.bindNames, binds, found);
  if (e.last && SignatureIs(e, found, e.lastSignature)) {
    RememberShapes(e, binds, found);
    return e.last;
  }
  Signature(e, found, signature_);
  std::string signature = signature_;
  auto it = e.typed.find(signature);
  if (it != e.typed.end()) {
    e.last = it->second.get();
    e.lastSignature = signature;
    RememberShapes(e, binds, found);
    return e.last;
  }
  oracle::BindTypes types;
  for (size_t i = 0; i < found.size(); ++i)
    types.push_back({e.bindNames[i], found[i] ? KindOf(*found[i]) : SqlKind::Unknown, found[i] && Whole(*found[i])});
  auto c = std::make_unique<Cached>();
  c->tr = oracle::Translate(text, *this, &types);
  ++counters.translations;
  c->stmts.resize(c->tr.steps.size());
  Plan(*c);
  Cached* raw = c.get();
  e.typed[signature] = std::move(c);
  e.last = raw;
  e.lastSignature = signature;
  RememberShapes(e, binds, found);
  return raw;
}

void EmbeddedConnection::RememberShapes(Entry& e, const std::vector<Bind>& binds, const BoundValues& found) {
  e.haveLast = false;
  e.lastShapes.clear();
  e.lastAt.clear();
  e.lastNames.clear();
  bool inOrder = found.size() <= binds.size();
  for (size_t i = 0; inOrder && i < found.size(); ++i) inOrder = found[i] == &binds[i];
  if (inOrder) {
    for (size_t i = 0; i < found.size(); ++i) e.lastShapes.push_back(BindShape::Of(binds[i]));
  } else {
    // A block's statements get all the block's binds: a few dozen at most.
    if (binds.size() > 256) return;
    for (const auto& b : binds) e.lastNames.push_back(b.name);
    for (const Bind* b : found) {
      e.lastAt.push_back(b ? static_cast<uint32_t>(b - binds.data()) : Entry::kNowhere);
      e.lastShapes.push_back(b ? BindShape::Of(*b) : BindShape());
    }
  }
  e.lastInOrder = inOrder;
  e.haveLast = true;
}

// The types of the binds as one text (a character per bind), into `out`.
char EmbeddedConnection::TypeChar(const Bind* b) {
  if (!b) return '0';
  return Whole(*b) ? 'w' : static_cast<char>('0' + static_cast<int>(KindOf(*b)));
}

// The statement run again with binds named as in its last run and of the
// same shapes (the common case: a loop): `found` filled as BindsOf would,
// in one pass.
bool EmbeddedConnection::SameAsLast(const Entry& e, const std::vector<Bind>& binds, BoundValues& found) {
  const size_t n = e.bindNames.size();
  if (!e.haveLast || e.lastShapes.size() != n) return false;
  if (e.lastInOrder) {
    if (n > binds.size()) return false;
    found.resize(n);
    for (size_t i = 0; i < n; ++i) {
      if (!e.lastShapes[i].Is(binds[i])) return false;
      found[i] = &binds[i];
    }
    return true;
  }
  if (binds.size() != e.lastNames.size()) return false;
  for (size_t j = 0; j < binds.size(); ++j)
    if (!BindShape::Spelled(binds[j].name, e.lastNames[j])) return false;
  for (size_t i = 0; i < n; ++i)
    if (e.lastAt[i] != Entry::kNowhere && !e.lastShapes[i].Is(binds[e.lastAt[i]])) return false;
  found.resize(n);
  for (size_t i = 0; i < n; ++i) found[i] = e.lastAt[i] == Entry::kNowhere ? nullptr : &binds[e.lastAt[i]];
  return true;
}

bool EmbeddedConnection::Typed(const Entry& e) {
  return e.kind == oracle::StatementKind::Query || e.kind == oracle::StatementKind::Dml;
}

void EmbeddedConnection::Signature(const Entry& e, const std::vector<const Bind*>& found, std::string& out) {
  out.clear();
  if (!Typed(e)) return;
  out.resize(found.size());
  for (size_t i = 0; i < found.size(); ++i) out[i] = TypeChar(found[i]);
}

// Signature(e, found) == `signature`, without writing it.
bool EmbeddedConnection::SignatureIs(const Entry& e, const std::vector<const Bind*>& found, const std::string& signature) {
  if (!Typed(e)) return signature.empty();
  if (signature.size() != found.size()) return false;
  for (size_t i = 0; i < found.size(); ++i)
    if (signature[i] != TypeChar(found[i])) return false;
  return true;
}

std::string EmbeddedConnection::Signature(const Entry& e, const std::vector<const Bind*>& found) {
  std::string out;
  Signature(e, found, out);
  return out;
}

std::string EmbeddedConnection::BindKey(const std::string& name) {
  return Upper(!name.empty() && name[0] == ':' ? name.substr(1) : name);
}

// The type a bound value gives its bind (Unknown: it binds NULL); a
// number bound as a date parameter is a date.
SqlKind EmbeddedConnection::KindOf(const Bind& b) {
  const core::Variant* p = &b.value;
  bool date = b.type == TFieldType::ftDate || b.type == TFieldType::ftDateTime ||
              b.type == TFieldType::ftTime || b.type == TFieldType::ftTimeStamp;
  switch (p->VarType()) {
    case core::varEmpty:
    case core::varNull: return SqlKind::Unknown;
    case core::varDate: return SqlKind::Date;
    case core::varBytes: return p->RawText().empty() ? SqlKind::Unknown : SqlKind::Blob;
    default:
      if (p->IsNumeric()) return date ? SqlKind::Date : SqlKind::Number;
      return p->RawText().empty() ? SqlKind::Unknown : SqlKind::Text;
  }
}

// An integer value bound as a number (see oracle::BindType::whole).
bool EmbeddedConnection::Whole(const Bind& b) {
  switch (b.value.VarType()) {
    case core::varSmallint: case core::varInteger: case core::varShortInt: case core::varByte:
    case core::varWord: case core::varLongWord: case core::varInt64:
      return KindOf(b) == SqlKind::Number;
    default:
      return false;
  }
}

// The translations of one statement text of the session.
Entry& EmbeddedConnection::EntryFor(const std::string& text) {
  if (scope_.empty()) {
    // The statement run last, run again (a loop), is found without hashing.
    if (lastEntry_ && lastKey_->size() == text.size() && std::memcmp(lastKey_->data(), text.data(), text.size()) == 0)
      return *lastEntry_;
    auto it = cache_.find(text);
    if (it != cache_.end()) {
      lastKey_ = &it->first;
      lastEntry_ = it->second.get();
      return *lastEntry_;
    }
  }
  // The far end of a link reads the same text with other tables.
  std::string key = scope_.empty() ? text : "@" + scope_ + "\n" + text;
  auto it = cache_.find(key);
  if (it != cache_.end()) return *it->second;
  if (cache_.size() > 2000) InvalidateCaches();
  return *(cache_[key] = std::make_unique<Entry>());
}

// The caller's bind of each of the statement's binds, by position;
// nullptr for a parameter never set (it binds NULL). Points into `binds`.
// The statement's names are distinct, so while the caller's binds come in
// the statement's order each is the one at its own position.
void EmbeddedConnection::BindsOf(const std::vector<std::string>& names, const std::vector<Bind>& binds, BoundValues& out) {
  out.assign(names.size(), nullptr);
  bool inOrder = true;
  for (size_t i = 0; i < names.size(); ++i) {
    if (inOrder && i < binds.size() && SameBind(binds[i].name, names[i])) {
      out[i] = &binds[i];
      continue;
    }
    inOrder = false;
    for (const auto& b : binds) {
      if (SameBind(b.name, names[i])) {
        out[i] = &b;
        break;
      }
    }
  }
}

// A caller's bind name (":" before it or not) against a statement's.
bool EmbeddedConnection::SameBind(const std::string& bind, const std::string& name) {
  const char* bn = bind.data();
  size_t n = bind.size();
  if (n && *bn == ':') ++bn, --n;
  if (n != name.size()) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char a = static_cast<unsigned char>(bn[i]), b = static_cast<unsigned char>(name[i]);
    if (a == b) continue;
    if (a >= 'a' && a <= 'z') a = static_cast<unsigned char>(a - 32);
    if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 32);
    if (a != b) return false;
  }
  return true;
}

// What binding a translation needs beyond the translation itself.
void EmbeddedConnection::Plan(Cached& c) {
  c.seek = SeekOf(c.tr);
  c.numberPlans.clear();
  c.checkedBinds.assign(c.tr.bindNames.size(), 0);
  for (const auto& check : c.tr.bindChecks) {
    c.numberPlans.push_back(NumberPlan::Of(check));
    if (check.bind >= 1 && static_cast<size_t>(check.bind) <= c.checkedBinds.size())
      c.checkedBinds[static_cast<size_t>(check.bind) - 1] = 1;
  }
  c.uncheckedBinds = static_cast<size_t>(std::count(c.checkedBinds.begin(), c.checkedBinds.end(), 0));
}

std::vector<uint8_t> EmbeddedConnection::SeekOf(const oracle::Translation& tr) {
  std::vector<uint8_t> seek(tr.bindNames.size(), 0);
  for (int k : tr.seekBinds)
    if (k >= 1 && static_cast<size_t>(k) <= seek.size()) seek[static_cast<size_t>(k) - 1] = 1;
  return seek;
}

// Text and blob values are bound without a copy: they live in the
// caller's binds for the whole run of the statement.
void EmbeddedConnection::BindOne(sqlite3_stmt* s, int i, const core::Variant* p) {
  if (!p) {
    sqlite3_bind_null(s, i);
    return;
  }
  const core::Variant& v = *p;
  switch (v.VarType()) {
    case core::varEmpty:
    case core::varNull:
      sqlite3_bind_null(s, i);
      return;
    case core::varBoolean:
      sqlite3_bind_int(s, i, v.AsBoolean() ? 1 : 0);
      return;
    case core::varSmallint: case core::varInteger: case core::varShortInt: case core::varByte:
    case core::varWord: case core::varLongWord: case core::varInt64:
      sqlite3_bind_int64(s, i, v.AsInt64());
      return;
    case core::varDouble: case core::varSingle: case core::varCurrency: case core::varDate:
      sqlite3_bind_double(s, i, v.AsFloat());
      return;
    case core::varBytes:
      if (v.RawText().empty()) sqlite3_bind_null(s, i);
      else sqlite3_bind_blob(s, i, v.RawText().data(), static_cast<int>(v.RawText().size()), SQLITE_STATIC);
      return;
    default: {
      const std::string& text = v.RawText();
      if (text.empty()) sqlite3_bind_null(s, i);  // Oracle: '' is NULL
      else sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
      return;
    }
  }
}

// SQLite numbers "?N" parameters by N, so parameter k is bind k.
void EmbeddedConnection::BindAll(Statement& st, const BoundValues& values, const std::vector<uint8_t>& seek) {
  BindRest(st.Use(), st.Params(), values, seek, nullptr);
}

// Binds the parameters `done` does not mark (all when it is null).
void EmbeddedConnection::BindRest(sqlite3_stmt* s, int n, const BoundValues& values, const std::vector<uint8_t>& seek,
                     const std::vector<uint8_t>* done) {
  for (int k = 1; k <= n; ++k) {
    const size_t i = static_cast<size_t>(k) - 1;
    if (done && i < done->size() && (*done)[i]) continue;
    const Bind* b = i < values.size() ? values[i] : nullptr;
    // A whole number held as a floating one, compared with a NUMBER
    // column: its integer form, so an index or the rowid is sought by
    // integer (the comparison means the same either way).
    if (b && i < seek.size() && seek[i]) {
      core::VarTypeTag t = b->value.VarType();
      if (t == core::varDouble || t == core::varSingle || t == core::varCurrency) {
        double d = b->value.AsFloat();
        if (d == std::floor(d) && std::fabs(d) < 9.0e15) {
          sqlite3_bind_int64(s, k, static_cast<sqlite3_int64>(d));
          continue;
        }
      }
    }
    BindOne(s, k, b ? &b->value : nullptr);
  }
}

// A statement of a translation, prepared: counted in the counters and
// its full-scan steps in scans_.
std::unique_ptr<Statement> EmbeddedConnection::Counted(const std::string& sql) {
  auto st = std::make_unique<Statement>();
  st->Prepare(db_, sql);
  st->Track(scans_);
  ++counters.prepares;
  return st;
}

// Step i of `c`, prepared on first use.
Statement& EmbeddedConnection::Prepared(Cached& c, size_t i) {
  if (!c.stmts[i]) {
    c.stmts[i] = Counted(c.tr.steps[i].sql);
  }
  return *c.stmts[i];
}

// Step i of `c` with the binds bound.
Statement& EmbeddedConnection::Bound(Cached& c, size_t i, const BoundValues& values) {
  Statement& st = Prepared(c, i);
  BindAll(st, values, c.seek);
  return st;
}

// Steps a bound statement to its end; the rows it changed.
int64_t EmbeddedConnection::Complete(Statement& st) {
  sqlite3_stmt* s = st.get();
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {}
  if (rc != SQLITE_DONE) {
    st.Reset();
    RaiseSqlite(db_, rc);
  }
  int64_t changes = sqlite3_changes64(db_);
  st.Reset();
  return changes;
}

// DML whose binds go into columns as they stand (oracle::BindCheck): each
// such value is converted, checked and bound here as the column keeps it.
// When one does not fit, the text that checks every value in SQL runs
// instead, and raises Oracle's error at the row that takes it.
int64_t EmbeddedConnection::RunDml(Cached& c, const BoundValues& values) {
  if (c.tr.bindChecks.empty()) return RunStep(c, 0, values);
  Statement& st = Prepared(c, 0);
  sqlite3_stmt* s = st.Use();
  for (size_t k = 0; k < c.tr.bindChecks.size(); ++k) {
    const oracle::BindCheck& check = c.tr.bindChecks[k];
    const size_t i = static_cast<size_t>(check.bind) - 1;
    static constexpr NumberPlan kNone{};
    const NumberPlan& plan = k < c.numberPlans.size() ? c.numberPlans[k] : kNone;
    if (i >= values.size() || !values[i] || !BindFitted(s, *values[i], check, plan)) return RunChecked(c, values);
  }
  // Every value went in through its check (an INSERT of plain values): nothing is left to bind.
  if (c.uncheckedBinds > 0 || static_cast<size_t>(st.Params()) > c.checkedBinds.size())
    BindRest(s, st.Params(), values, c.seek, &c.checkedBinds);
  return Complete(st);
}

int64_t EmbeddedConnection::RunChecked(Cached& c, const BoundValues& values) {
  if (!c.checked) {
    c.checked = Counted(c.tr.steps[0].checkedSql);
  }
  BindAll(*c.checked, values, c.seek);
  return Complete(*c.checked);
}

// Whether a bound value fits its column; when it does it is bound, a
// number in the form the column stores.
bool EmbeddedConnection::BindFitted(sqlite3_stmt* s, const Bind& b, const oracle::BindCheck& check, const NumberPlan& plan) {
  const core::Variant& v = b.value;
  oracle::BoundNumber n;
  switch (v.VarType()) {
    case core::varBoolean:
      n = {true, v.AsBoolean() ? 1 : 0, 0};
      break;
    case core::varSmallint: case core::varInteger: case core::varShortInt: case core::varByte:
    case core::varWord: case core::varLongWord: case core::varInt64:
      n = {true, v.AsInt64(), 0};
      // Stored as it is when below the column's bound (IntoNumber's answer).
      if (plan.wholeLimit != 0 && check.column.kind != SqlKind::Text) {
        if (oracle::Magnitude(n.i) >= plan.wholeLimit) return false;
        sqlite3_bind_int64(s, check.bind, n.i);
        return true;
      }
      break;
    case core::varDouble: case core::varSingle: case core::varCurrency: case core::varDate:
      n = {false, 0, v.AsFloat()};
      if (plan.decimals && check.column.kind != SqlKind::Text) {
        const double y = n.d * plan.factor;
        if (std::fabs(y) < 1e15) {
          const auto whole = static_cast<int64_t>(y);
          if (static_cast<double>(whole) == y && static_cast<double>(whole) / plan.factor == n.d) {
            if (!(std::fabs(n.d) < plan.bound)) return false;
            // Whole (below 1e15, so exactly converted): stored as an integer.
            const auto integral = static_cast<int64_t>(n.d);
            if (static_cast<double>(integral) == n.d) sqlite3_bind_int64(s, check.bind, integral);
            else sqlite3_bind_double(s, check.bind, n.d);
            return true;
          }
        }
      }
      break;
    case core::varEmpty: case core::varNull: case core::varBytes:
      return false;
    default: {
      if (check.column.kind != SqlKind::Text) return false;
      const std::string& text = v.RawText();
      if (text.size() > static_cast<size_t>(check.column.size) && !oracle::TextFits(text, check.column.size))
        return false;
      BindOne(s, check.bind, &v);
      return true;
    }
  }
  if (check.column.kind == SqlKind::Text) return false;
  if (!oracle::IntoNumber(n, check.column.precision, check.key ? 0 : check.column.scale, check.key)) return false;
  if (n.integer) sqlite3_bind_int64(s, check.bind, n.i);
  else sqlite3_bind_double(s, check.bind, n.d);
  return true;
}

void EmbeddedConnection::Describe(Cached& c, sqlite3_stmt* s) {
  int n = sqlite3_column_count(s);
  std::vector<ColumnInfo> columns;
  c.types.clear();
  c.measured.clear();
  c.anyMeasured = false;
  for (int i = 0; i < n; ++i) {
    ColumnInfo info;
    info.name = sqlite3_column_name(s, i);
    SqlType t;
    if (!c.tr.hasStar && c.tr.columns.size() == static_cast<size_t>(n)) t = c.tr.columns[static_cast<size_t>(i)].type;
    const char* table = sqlite3_column_table_name(s, i);
    const char* origin = sqlite3_column_origin_name(s, i);
    if (table && origin) {
      if (const oracle::TableDef* def = Lookup(table)) {
        if (const oracle::ColumnDef* col = def->Find(origin)) {
          if (t.kind == SqlKind::Unknown) t = col->type;
          info.required = col->notNull;
        }
      }
    }
    if (t.kind == SqlKind::Unknown) {
      const char* decl = sqlite3_column_decltype(s, i);
      if (decl) t = oracle::ParseDeclaredType(decl);
    }
    info.type = oracle::FieldTypeOf(t);
    info.size = t.kind == SqlKind::Text ? t.size : 0;
    info.precision = t.precision;
    info.scale = t.scale < 0 ? 0 : t.scale;
    columns.push_back(info);
    c.types.push_back(t);
    bool measure = t.kind == SqlKind::Unknown || (t.kind == SqlKind::Text && t.size == 0);
    c.measured.push_back(measure);
    c.anyMeasured = c.anyMeasured || measure;
  }
  c.columns = std::move(columns);
  c.haveColumns = true;
}

// A cell read through its value (sqlite3_column_value, `type` its
// type): the connection is opened without mutexes (one thread at a time),
// so this reads as the sqlite3_column_* calls would, without their checks
// on every call.
core::Variant EmbeddedConnection::Value(sqlite3_value* cell, int type, SqlKind kind) {
  if (type == SQLITE_NULL) return core::Variant::Null();
  switch (kind) {
    case SqlKind::Date:
      if (type == SQLITE_TEXT) {
        double d = 0;
        const unsigned char* p = sqlite3_value_text(cell);
        std::string text(p ? reinterpret_cast<const char*>(p) : "");
        if (oracle::ImplicitDate(text, ctx_.nls, d)) return core::Variant::FromDate(d);
        return core::Variant(std::move(text));
      }
      return core::Variant::FromDate(sqlite3_value_double(cell));
    case SqlKind::Integer:
      if (type == SQLITE_TEXT) break;
      return IntegerOf(cell);
    case SqlKind::Number:
      if (type == SQLITE_TEXT) break;
      return core::Variant(NumberOf(cell));
    default:
      break;
  }
  switch (type) {
    case SQLITE_INTEGER: return IntegerOf(cell);
    case SQLITE_FLOAT: return core::Variant(NumberOf(cell));
    case SQLITE_BLOB: {
      const char* p = static_cast<const char*>(sqlite3_value_blob(cell));
      return core::Variant::FromBytes(std::string(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(cell))));
    }
    default:
      return core::Variant(TextOf(cell));
  }
}

// Value(s, i, kind) as a cell of `rows`; a text made in place.
void EmbeddedConnection::AddValue(ResultRows& rows, sqlite3_stmt* s, int i, SqlKind kind) {
  sqlite3_value* cell = sqlite3_column_value(s, i);
  const int type = sqlite3_value_type(cell);
  if (type == SQLITE_TEXT && kind != SqlKind::Date) return rows.Emplace(TextOf(cell));
  rows.Add(Value(cell, type, kind));
}

void EmbeddedConnection::RunQuery(Cached& c, const BoundValues& values, StatementResult& r) {
  sqlite3_stmt* s = StepStatement(c, 0, values);
  if (!c.haveColumns) Describe(c, s);
  r.columns = c.columns;
  int n = static_cast<int>(c.columns.size());
  r.rows.Reset(static_cast<size_t>(n), 1);
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    for (int i = 0; i < n; ++i) AddValue(r.rows, s, i, c.types[static_cast<size_t>(i)].kind);
    r.rows.EndRow();
  }
  if (rc != SQLITE_DONE) {
    sqlite3_reset(s);
    RaiseSqlite(db_, rc);
  }
  Ended(c);
  // Expressions we could not type take the type of what they hold.
  for (size_t i = 0; c.anyMeasured && i < c.columns.size(); ++i)
    if (c.measured[i]) MeasureColumn(r.columns[i], r.rows, i);
}

// One value as Value gives it, into its typed form (read through its
// value once, as Value reads it).
void EmbeddedConnection::Put(RowSet& rows, sqlite3_stmt* s, int i, SqlKind kind) {
  const size_t col = static_cast<size_t>(i);
  sqlite3_value* cell = sqlite3_column_value(s, i);
  int type = sqlite3_value_type(cell);
  if (type == SQLITE_NULL) return rows.PutNull(col);
  switch (kind) {
    case SqlKind::Date:
      if (type == SQLITE_TEXT) {
        double d = 0;
        std::string text(TextOf(cell));
        if (oracle::ImplicitDate(text, ctx_.nls, d)) return rows.PutDate(col, d);
        return rows.PutText(col, text);
      }
      return rows.PutDate(col, sqlite3_value_double(cell));
    case SqlKind::Integer:
      if (type == SQLITE_TEXT) break;
      return rows.PutInt(col, sqlite3_value_int64(cell));
    case SqlKind::Number:
      if (type == SQLITE_TEXT) break;
      return rows.PutFloat(col, NumberOf(cell));
    default:
      break;
  }
  switch (type) {
    case SQLITE_INTEGER: return rows.PutInt(col, sqlite3_value_int64(cell));
    case SQLITE_FLOAT: return rows.PutFloat(col, NumberOf(cell));
    case SQLITE_BLOB: {
      const char* p = static_cast<const char*>(sqlite3_value_blob(cell));
      return rows.PutBytes(col, std::string_view(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(cell))));
    }
    default:
      return rows.PutText(col, TextOf(cell));
  }
}

// RunQuery with the rows kept typed (see Connection::Fetch).
void EmbeddedConnection::RunQueryInto(Cached& c, const BoundValues& values, RowSet& rows, ResultColumns& columns) {
  sqlite3_stmt* s = StepStatement(c, 0, values);
  if (!c.haveColumns) Describe(c, s);
  if (!columns.SameList(c.columns)) columns = c.columns;
  const int n = static_cast<int>(c.columns.size());
  rows.Reset(static_cast<size_t>(n));
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    for (int i = 0; i < n; ++i) Put(rows, s, i, c.types[static_cast<size_t>(i)].kind);
    rows.EndRow();
  }
  if (rc != SQLITE_DONE) {
    sqlite3_reset(s);
    RaiseSqlite(db_, rc);
  }
  Ended(c);
  // Expressions we could not type take the type of what they hold.
  for (size_t i = 0; c.anyMeasured && i < c.columns.size(); ++i)
    if (c.measured[i]) MeasureColumn(columns[i], rows, i);
}

}  // namespace db::sqlite::embedded
