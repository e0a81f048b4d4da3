// A session on a fresh in-memory embedded database with the KORVA schema,
// the host's emulated objects and a fixed clock (2026-03-15 10:30:00), for
// the dialect tests.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/SchemaLoader.h"
#include "platform/core/DateTime.h"
#include "platform/db/Backend.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"

namespace oratest {

class OracleTest : public ::testing::Test {
protected:
  void SetUp() override {
    clock = std::make_shared<core::FixedClock>(core::EncodeDate(2026, 3, 15) + core::EncodeTime(10, 30, 0, 0));
    core::SetClock(clock);
    host::RegisterHostObjects();
    session = db::sqlite::OpenEmbedded({":memory:", "KORVA", {.enabled = true}});
    host::LoadSchemas(*session, {"KORVA"});
    Run("CREATE TABLE KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL NUMBER(9) NOT NULL PRIMARY KEY, "
        "NUMERO NUMBER(9), SERIE VARCHAR2(3), DATA_EMISSAO DATE, VALOR NUMBER(15,2), "
        "SITUACAO CHAR(1) DEFAULT 'D', XML CLOB, PDF BLOB, PESO FLOAT)");
    session->ClearStatementLog();
  }
  void TearDown() override {
    session.reset();
    core::SetClock(nullptr);
  }

  db::StatementResult Run(const std::string& sql, std::vector<db::Bind> binds = {}) {
    return session->Execute(sql, binds);
  }
  core::Variant Scalar(const std::string& sql, std::vector<db::Bind> binds = {}) {
    auto r = Run(sql, std::move(binds));
    if (r.rows.empty()) return core::Variant::Null();
    return r.rows[0][0];
  }
  int64_t Count(const std::string& table) { return Scalar("SELECT COUNT(*) FROM " + table).AsInt64(); }
  // The message of the error the statement raises ("" when it runs).
  std::string ErrorOf(const std::string& sql, std::vector<db::Bind> binds = {}) {
    try {
      session->Execute(sql, binds);
    } catch (const db::EOracleError& e) {
      return e.Message();
    }
    return "";
  }

  std::shared_ptr<core::FixedClock> clock;
  std::shared_ptr<db::Connection> session;
};

}  // namespace oratest
#pragma GCC visibility pop
