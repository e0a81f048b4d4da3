// This file holds the entry point of the Oracle dialect translator
// (Translate), the reading of declared column types, and the parts of the
// parser that every statement shares: the dispatch on the statement's first
// word and the helpers for tokens, names, database links and binds. The
// parser and the files that hold the rest of it: TranslatorParser.h.
#include "platform/db/oracle/Translator.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/db/Backend.h"
#include "platform/db/oracle/Functions.h"
#include "platform/db/oracle/Lexer.h"
#include "platform/db/oracle/Plsql.h"
#include "platform/db/oracle/TranslatorParser.h"

namespace db::oracle {

// Doubles each embedded quote so the result stays one SQL identifier: a"b becomes "a""b". A dot
// gets no special handling, so SALES.ORDERS comes out as the single name "SALES.ORDERS", not as a
// schema and a table.
std::string QuoteIdent(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// The comparison is exact, so the caller passes the column name in the case it is stored in. The
// pointer refers into columns and is valid only while that vector is left unchanged.
const ColumnDef* TableDef::Find(const std::string& column) const {
  for (const auto& c : columns)
    if (c.name == column) return &c;  // unquoted names arrive upper-cased; quoted ones as written
  return nullptr;
}

// Tries the exact key first, and scans the whole map only when an unqualified name is not a key
// itself. The result points into the map's own entry.
const TableDef* LookupTable(const TableMap& tables, const std::string& name) {
  std::string key = name;
  // The cast to unsigned char matters because std::toupper is undefined for negative values, which
  // a plain char outside ASCII may have.
  for (auto& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto it = tables.find(key);
  if (it != tables.end()) return &it->second;
  // A name that already gives its schema must match exactly; it never falls back to a table of
  // another schema.
  if (key.find('.') != std::string::npos) return nullptr;
  const TableDef* found = nullptr;
  for (const auto& [k, t] : tables) {
    size_t dot = k.find('.');
    // Compares everything after the first dot: for SALES.ORDERS the dot is at 5, and the text from
    // 6 on must equal ORDERS. A key stored with a link suffix, such as SALES.ORDERS@L, therefore
    // does not match plain ORDERS.
    if (dot != std::string::npos && k.compare(dot + 1, std::string::npos, key) == 0) {
      // A second match makes the name ambiguous, and giving up keeps the answer independent of the
      // map's unspecified iteration order.
      if (found) return nullptr;
      found = &t;
    }
  }
  return found;
}

// Takes the type from the first word and the numbers from the first parenthesis, and ignores the
// rest, so DOUBLE PRECISION is read as DOUBLE and TIMESTAMP(6) as TIMESTAMP. An unrecognised word
// leaves the kind Unknown.
SqlType ParseDeclaredType(const std::string& declared) {
  SqlType t;
  std::string u;
  for (char c : declared) u += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  size_t k = 0;
  while (k < u.size() && (std::isalnum(static_cast<unsigned char>(u[k])) || u[k] == '_')) ++k;
  std::string word = u.substr(0, k);
  std::vector<int> nums;
  bool star = false;  // NUMBER(*,s): Oracle's greatest precision
  size_t open = u.find('(');
  if (open != std::string::npos) {
    const char* s = u.c_str() + open + 1;
    while (*s) {
      while (*s == ' ' || *s == ',') ++s;
      // Only a star in first place sets the flag. It also pushes 38 so that a scale after it still
      // lands in nums[1]: NUMBER(*,2) gives precision 38 and scale 2.
      if (*s == '*') { star = nums.empty(); nums.push_back(38); ++s; continue; }
      // Stops at the first thing that is not a number, such as the closing parenthesis or the word
      // in VARCHAR2(60 CHAR), which leaves just 60.
      if (!std::isdigit(static_cast<unsigned char>(*s)) && *s != '-') break;
      char* end = nullptr;
      nums.push_back(static_cast<int>(std::strtol(s, &end, 10)));
      s = end;
    }
  }
  if (word == "NUMBER" || word == "NUMERIC" || word == "DECIMAL") {
    t.kind = SqlKind::Number;
    // Leaves precision 0 and scale kNoScale, the same result as NUMBER with no parenthesis.
    if (star && nums.size() == 1) {
      // NUMBER(*) is NUMBER.
    } else if (!nums.empty()) {
      t.precision = nums[0];
      // A precision without a scale means scale 0 in Oracle, so NUMBER(5) is a whole-number type,
      // unlike bare NUMBER, which keeps kNoScale.
      t.scale = nums.size() > 1 ? nums[1] : 0;
      // Nine digits reach at most 999,999,999, which fits a signed 32-bit integer, while ten may
      // not. So NUMBER(9) becomes Integer, but NUMBER(10) and NUMBER(9,2) stay Number.
      if (t.scale == 0 && t.precision > 0 && t.precision <= 9) t.kind = SqlKind::Integer;
    }
  } else if (word == "INTEGER" || word == "INT" || word == "SMALLINT") {
    t.kind = SqlKind::Number;
    // Oracle's INTEGER is NUMBER(38,0), too wide for the Integer kind, so FieldTypeOf reports such
    // a column as ftFloat.
    t.precision = 38;
    t.scale = 0;
  } else if (word == "FLOAT" || word == "REAL" || word == "DOUBLE" || word == "BINARY_DOUBLE" ||
             word == "BINARY_FLOAT") {
    t.kind = SqlKind::Number;
  } else if (word == "VARCHAR2" || word == "VARCHAR" || word == "NVARCHAR2" || word == "CHAR" ||
             word == "NCHAR" || word == "CHARACTER") {
    t.kind = SqlKind::Text;
    // A character type declared without a length counts as one character, Oracle's default for
    // CHAR.
    t.size = nums.empty() ? 1 : nums[0];
    t.fixed = word == "CHAR" || word == "NCHAR" || word == "CHARACTER";
  } else if (word == "DATE" || word == "TIMESTAMP") {
    t.kind = SqlKind::Date;
  } else if (word == "CLOB" || word == "NCLOB" || word == "LONG") {
    t.kind = SqlKind::Clob;
  } else if (word == "BLOB" || word == "RAW") {
    t.kind = SqlKind::Blob;
  }
  return t;
}

// Depends on the kind alone: the choice between ftInteger and ftFloat was already made from
// precision and scale in ParseDeclaredType.
TFieldType FieldTypeOf(const SqlType& t) {
  switch (t.kind) {
    case SqlKind::Integer: return TFieldType::ftInteger;
    case SqlKind::Number: return TFieldType::ftFloat;
    case SqlKind::Text: return TFieldType::ftString;
    case SqlKind::Date: return TFieldType::ftDateTime;
    case SqlKind::Clob: return TFieldType::ftMemo;
    case SqlKind::Blob: return TFieldType::ftBlob;
    default: return TFieldType::ftUnknown;
  }
}

namespace translator {

// Consumes the operator or raises the error Oracle gives for the missing one. An operator without
// a message of its own, such as the = in ALTER SESSION, is reported as ORA-00933.
void Parser::ExpectOp(const char* o) {
  if (AcceptOp(o)) return;
  if (std::strcmp(o, ")") == 0) Fail(907, "ORA-00907: missing right parenthesis");
  if (std::strcmp(o, "(") == 0) Fail(906, "ORA-00906: missing left parenthesis");
  if (std::strcmp(o, ",") == 0) Fail(917, "ORA-00917: missing comma");
  Fail(933, "ORA-00933: SQL command not properly ended");
}

// Keyword counterpart of ExpectOp; a word without a message of its own gives the general
// ORA-00905.
void Parser::ExpectWord(const char* w) {
  if (AcceptWord(w)) return;
  if (std::strcmp(w, "FROM") == 0) Fail(923, "ORA-00923: FROM keyword not found where expected");
  if (std::strcmp(w, "INTO") == 0) Fail(925, "ORA-00925: missing INTO keyword");
  if (std::strcmp(w, "SET") == 0) Fail(971, "ORA-00971: missing SET keyword");
  if (std::strcmp(w, "BY") == 0) Fail(924, "ORA-00924: missing BY keyword");
  if (std::strcmp(w, "THEN") == 0) Fail(905, "ORA-00905: missing keyword");
  Fail(905, "ORA-00905: missing keyword");
}

// Takes a quoted or unquoted identifier and moves past it. The error is ORA-00903 whatever kind of
// name was expected, so a missing link name or session parameter reports it too.
std::string Parser::Name() {
  if (!AtName()) Fail(903, "ORA-00903: invalid table name");
  return t_[p_++].text;
}

// Gives a leftover (+) or @ a precise error before the caller raises a general one; ExpectEnd
// calls it for that reason. It consumes nothing and returns quietly at other tokens.
void Parser::CheckNotSpecial() {
  if (AtOp("(+)")) Unsupported("outer join operator (+) outside the WHERE clause of a comma-joined query");
  if (AtOp("@")) Fail(2019, "ORA-02019: connection description for remote database not found");
}

// "@LINK" after a name: the link, upper case ("" when none).
std::string Parser::OptionalLink() {
  if (!AcceptOp("@")) return "";
  // A link name may have several parts, so @SALES.WORLD is returned as SALES.WORLD.
  std::string link = Name();
  while (AcceptOp(".")) link += "." + Name();
  return link;
}

// The name suffix of the objects behind a link (or of the session's own
// side when it works at the far end of one).
std::string Parser::LinkSuffix(const std::string& link) const {
  // A link written in the statement takes precedence over the session's own scope. With neither,
  // the suffix is empty and the name is a local one.
  std::string l = link.empty() ? catalog_.LinkScope() : link;
  return l.empty() ? "" : "@" + l;
}

// Returns the numbered placeholder for a bind, reusing the position of a name seen before,
// whatever its case: :id, :name, :ID give ?1, ?2, ?1. Each call also counts one use, which
// FinishBindChecks relies on, so call it once per appearance in the statement.
std::string Parser::BindRef(const std::string& name) {
  std::string u;
  for (char c : name) u += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (size_t i = 0; i < binds_.size(); ++i)
    if (binds_[i] == u) {
      ++bindUses_[i];
      return "?" + std::to_string(i + 1);
    }
  binds_.push_back(u);
  // bindUses_ runs parallel to binds_ and both grow only here. The caller's list must therefore be
  // empty when parsing starts, or a name already in it would index past the end of the counts.
  bindUses_.resize(binds_.size());
  ++bindUses_.back();
  return "?" + std::to_string(binds_.size());
}

// Finds the definition of a table named by one or two parts, or raises; it never returns nullptr.
// A name of three or more parts is not looked up and ends as ORA-00942.
const TableDef* Parser::ResolveTable(const std::vector<std::string>& parts, const std::string& link) {
  std::string name;
  for (const auto& p : parts) name += (name.empty() ? "" : ".") + p;
  std::string suffix = LinkSuffix(link);
  const TableDef* t = nullptr;
  if (parts.size() == 1) {
    // The default schema is tried first so that the user's own table wins over one of the same
    // name that the catalog may find for the unqualified name.
    t = catalog_.FindTable(catalog_.DefaultSchema() + "." + name + suffix);
    if (!t) t = catalog_.FindTable(name + suffix);
  } else if (parts.size() == 2) {
    t = catalog_.FindTable(name + suffix);
  }
  // The link is checked only after the lookup fails, to choose the better error. A link that comes
  // from LinkScope rather than from the statement is not checked, so the failure there is
  // ORA-00942.
  if (!t && !link.empty() && !catalog_.LinkExists(link))
    Fail(2019, "ORA-02019: connection description for remote database not found");
  if (!t) Fail(942, "ORA-00942: table or view does not exist");
  return t;
}

// Each sequence reference becomes ora_nextval/ora_currval, or, for a
// sequence the statement names more than once with NEXTVAL among them,
// ora_seq_row: NEXTVAL taken once per row, CURRVAL of that row the same
// value, as Oracle does.
void Parser::FinishSequences(Translation& tr) const {
  if (sequences_.empty()) return;
  // Shared by every translation in the process and atomic, so statements translated on different
  // threads never get the same row state id.
  static std::atomic<int64_t> nextId{1};
  // The references are counted in a pass of their own because the form of the first one depends on
  // those after it: a lone NEXTVAL is written differently from one followed by CURRVAL.
  std::map<std::string, std::pair<int, bool>> use;  // references, any NEXTVAL
  for (const auto& r : sequences_) {
    use[r.name].first += 1;
    use[r.name].second = use[r.name].second || r.next;
  }
  std::map<std::string, std::pair<int64_t, int>> rows;  // state id, references so far
  std::vector<std::string> calls;
  for (const auto& r : sequences_) {
    const auto& u = use[r.name];
    // For S.NEXTVAL and S.CURRVAL in one statement the count is 2 with a NEXTVAL, so with state id
    // 7 the calls are ora_seq_row(7, 0, 'S') and ora_seq_row(7, 1, 'S'). Two CURRVALs alone stay
    // two ora_currval calls.
    if (u.first > 1 && u.second) {
      auto it = rows.find(r.name);
      if (it == rows.end()) {
        it = rows.emplace(r.name, std::make_pair(nextId++, 0)).first;
        tr.stateIds.push_back(it->second.first);
      }
      // Numbers the references to one sequence from 0 in the order they were read; 0 to 63 are
      // accepted and the 65th reference is refused.
      int bit = it->second.second++;
      if (bit >= 64) Unsupported("more than 64 references to one sequence in a statement");
      calls.push_back("ora_seq_row(" + std::to_string(it->second.first) + ", " + std::to_string(bit) + ", " +
                      SqlString(r.name) + ")");
    } else {
      calls.push_back((r.next ? "ora_nextval(" : "ora_currval(") + SqlString(r.name) + ")");
    }
  }
  auto replace = [&](std::string& sql) {
    std::string out;
    for (size_t i = 0; i < sql.size(); ++i) {
      size_t end;
      // A marker is the byte 1, SEQ, an index into sequences_ and a closing byte 1. The index
      // starts four characters in, and atoi stops by itself at the closing byte. calls has one
      // entry per reference in the same order, so the index fits both lists.
      if (sql[i] == '\x01' && sql.compare(i + 1, 3, "SEQ") == 0 && (end = sql.find('\x01', i + 4)) != std::string::npos) {
        out += calls[static_cast<size_t>(std::atoi(sql.c_str() + i + 4))];
        i = end;
      } else {
        out += sql[i];
      }
    }
    sql = std::move(out);
  };
  for (auto& step : tr.steps) {
    replace(step.sql);
    // The checked text was built from the same marked SQL, so its sequence markers need replacing
    // as well.
    if (!step.checkedSql.empty()) replace(step.checkedSql);
  }
}

// Can run only after the whole statement is read, because a later use of a bind changes its count.
// A bind used once goes bare into the fast text and is listed in bindChecks; one used more often
// keeps its checked form in both texts.
void Parser::FinishBindChecks(Translation& tr) const {
  if (candidates_.empty()) return;
  std::vector<bool> bare(candidates_.size());
  bool anyBare = false;
  for (size_t i = 0; i < candidates_.size(); ++i) {
    const BindCandidate& c = candidates_[i];
    // Bind positions count from 1 and the vector from 0, hence the subtraction.
    bare[i] = bindUses_[static_cast<size_t>(c.bind) - 1] == 1;
    if (bare[i]) tr.bindChecks.push_back({c.bind, c.column, c.key});
    anyBare = anyBare || bare[i];
  }
  for (auto& step : tr.steps) {
    std::string fast, checked;
    for (size_t i = 0; i < step.sql.size(); ++i) {
      size_t end;
      if (step.sql[i] == '\x02' && (end = step.sql.find('\x02', i + 1)) != std::string::npos) {
        size_t k = static_cast<size_t>(std::atoi(step.sql.c_str() + i + 1));
        // With candidate 0 on bind 1 used once and candidate 1 on bind 2 used twice, the fast text
        // gets ?1 for the first and the checked expression for the second, while the checked text
        // gets the expression for both.
        fast += bare[k] ? "?" + std::to_string(candidates_[k].bind) : candidates_[k].checked;
        checked += candidates_[k].checked;
        i = end;
      } else {
        fast += step.sql[i];
        checked += step.sql[i];
      }
    }
    step.sql = std::move(fast);
    // Without a bare bind the two texts are identical, so checkedSql stays empty and there is no
    // second form to run.
    if (anyBare) step.checkedSql = std::move(checked);
  }
}

// Accepts one optional semicolon and then requires the end of the tokens.
void Parser::ExpectEnd() {
  AcceptOp(";");
  if (Cur().kind != Tok::End) {
    CheckNotSpecial();
    Fail(933, "ORA-00933: SQL command not properly ended");
  }
}

// Chooses the branch from the first word, and every branch either returns a complete Translation
// or raises. Markers left in the SQL by the parsing methods are replaced only after ExpectEnd,
// when the bind and sequence counts are final.
Translation Parser::Run() {
  Translation tr;
  if (Cur().kind == Tok::End) Fail(900, "ORA-00900: invalid SQL statement");
  if (AtWord("SELECT") || AtWord("WITH") || AtOp("(")) {
    bool paren = AcceptOp("(");
    // Must be set before Query, since it tells the next SelectBlock that it is a top-level one,
    // where NEXTVAL and CURRVAL may stand.
    topSelect_ = true;
    auto q = Query(nullptr);
    if (paren) ExpectOp(")");
    ExpectEnd();
    tr.kind = StatementKind::Query;
    Step s;
    s.sql = q.sql;
    tr.steps.push_back(std::move(s));
    tr.columns = q.columns;
    tr.hasStar = q.hasStar;
    if (q.hasStar) tr.columns.clear();
    tr.lock = lock_;
    tr.lockSeconds = lockSeconds_;
    FinishSequences(tr);
    return tr;
  }
  if (AtWord("INSERT") || AtWord("UPDATE") || AtWord("DELETE") || AtWord("MERGE")) {
    tr.kind = StatementKind::Dml;
    Step s;
    s.sql = Dml();
    ExpectEnd();
    tr.steps.push_back(std::move(s));
    FinishBindChecks(tr);
    FinishSequences(tr);
    return tr;
  }
  if (AtWord("CREATE") || AtWord("DROP") || AtWord("TRUNCATE") || AtWord("ALTER")) {
    // ALTER SESSION yields settings instead of SQL steps, so it is separated here before Ddl sees
    // the ALTER. AlterSession checks the end of the statement itself.
    if (AtWord("ALTER") && Peek().IsWord("SESSION")) return AlterSession();
    Translation d = Ddl();
    ExpectEnd();
    return d;
  }
  if (AcceptWord("COMMIT")) {
    AcceptWord("WORK");
    ExpectEnd();
    tr.kind = StatementKind::Commit;
    return tr;
  }
  if (AcceptWord("ROLLBACK")) {
    AcceptWord("WORK");
    if (AtWord("TO")) Unsupported("ROLLBACK TO SAVEPOINT");
    ExpectEnd();
    tr.kind = StatementKind::Rollback;
    return tr;
  }
  if (AtWord("SET") && Peek().IsWord("ROLE")) {
    // The embedded database has one user and no roles: enabling the
    // application role has nothing to do.
    while (Cur().kind != Tok::End) ++p_;
    tr.kind = StatementKind::NoOp;
    return tr;
  }
  if (AtWord("SAVEPOINT") || AtWord("LOCK") || AtWord("GRANT") || AtWord("REVOKE") || AtWord("COMMENT") ||
      AtWord("EXPLAIN") || AtWord("CALL") || AtWord("EXEC") || AtWord("EXECUTE"))
    Unsupported(Cur().text);
  Fail(900, "ORA-00900: invalid SQL statement");
}

}  // namespace translator

Translation Catalog::CheckStatement(const std::string& sql) { return Translate(sql, *this); }

namespace translator {

// ALTER SESSION SET parameter = value ...: the values are checked here and
// take effect when the statement runs.
Translation Parser::AlterSession() {
  // Skips ALTER and SESSION, both already recognised by Run.
  p_ += 2;
  if (!AcceptWord("SET")) Unsupported("ALTER SESSION " + Cur().text);
  Translation tr;
  tr.kind = StatementKind::Session;
  // A scratch copy that receives the values during checking and is then dropped; the real settings
  // travel in tr.settings.
  Nls check;
  do {
    std::string name = Name();
    if (!IsSessionParameter(name)) Fail(2248, "ORA-02248: invalid option for ALTER SESSION");
    ExpectOp("=");
    const Token& v = Cur();
    if (v.kind != Tok::String && v.kind != Tok::Ident && v.kind != Tok::QuotedIdent && v.kind != Tok::Number)
      Fail(922, "ORA-00922: missing or invalid option");
    // The reference v stays valid after the advance because only the position moves, not the token
    // vector.
    ++p_;
    SetSessionParameter(check, name, v.text);
    tr.settings.emplace_back(name, v.text);
  } while (AtName());
  ExpectEnd();
  return tr;
}

}  // namespace translator

// A block is recognised by its first token alone and handed over as the original text, since
// plsql::Parse does its own reading; neither bindTypes nor bindNames plays a part on that path.
// Any other statement goes through a Parser used once.
Translation Translate(const std::string& oracleSql, Catalog& catalog, const BindTypes* bindTypes) {
  std::vector<Token> tokens = Tokenize(oracleSql);
  if (tokens[0].IsWord("BEGIN") || tokens[0].IsWord("DECLARE")) {
    Translation tr;
    tr.kind = StatementKind::Block;
    tr.program = plsql::Parse(oracleSql, catalog);
    return tr;
  }
  std::vector<std::string> binds;
  translator::Parser parser(std::move(tokens), catalog, binds, bindTypes);
  Translation tr = parser.Run();
  // Taken only after Run, when the parser, which holds a reference to this list, has finished
  // adding names to it.
  tr.bindNames = std::move(binds);
  tr.seekBinds = parser.SeekBinds();
  return tr;
}

}  // namespace db::oracle
