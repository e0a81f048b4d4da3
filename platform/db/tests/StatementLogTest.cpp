// The statement log of an embedded session: off unless a test or the
// setting asks for it, and bounded by entries and by bytes when on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/db/sqlite/EmbeddedDatabase.h"

namespace {

class EnvVar {
public:
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvVar() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

private:
  const char* name_;
  std::optional<std::string> old_;
};

void RunMany(db::Connection& s, int n, const std::string& value) {
  for (int i = 0; i < n; ++i) {
    std::vector<db::Bind> binds{db::Bind{"V", value + std::to_string(i)}};
    s.Execute("SELECT :V FROM DUAL", binds);
  }
}

TEST(StatementLog, ProductionSessionsKeepNoneUnlessTheSettingAsks) {
  // The configuration file asks for it, unless the environment says otherwise.
  const auto config = std::filesystem::temp_directory_path() / ("nf-log-config-" + std::to_string(::getpid()));
  std::filesystem::create_directories(config / "notasfiscais");
  std::ofstream(config / "notasfiscais" / "notasfiscais.conf") << "statement_log = on\n";
  struct Case {
    const char* setting;  // nullptr: not set
    bool withFile;
    bool kept;
  } cases[] = {{nullptr, false, false}, {"0", false, false}, {"1", false, true},      {"on", false, true},
               {"TRUE", false, true},   {"talvez", false, false}, {nullptr, true, true}, {"0", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.setting ? c.setting : "(unset)") + (c.withFile ? " with the file" : ""));
    EnvVar home("XDG_CONFIG_HOME", c.withFile ? config.c_str() : "/nonexistent");
    EnvVar env("NF_STATEMENT_LOG", c.setting);
    db::sqlite::EmbeddedOptions o;  // as nfhost opens its session
    o.path = ":memory:";
    auto s = db::sqlite::OpenEmbedded(o);
    RunMany(*s, 3, "x");
    EXPECT_EQ(s->StatementLog().size(), c.kept ? 3u : 0u);
  }
  std::filesystem::remove_all(config);
}

TEST(StatementLog, KeepsTheLatestWithinTheBoundOfEntriesAndOfBytes) {
  const std::string big(4000, 'b');
  struct Case {
    const char* name;
    db::StatementLogOptions log;
    std::string value;
    size_t atLeast, atMost;  // entries kept after 1000 statements
  } cases[] = {
      {"entries", {.enabled = true, .maxEntries = 100, .maxBytes = 1 << 30}, "v", 75, 100},
      // Each entry holds over 4000 bytes of bind value: 64 KB keep at most 16.
      {"bytes", {.enabled = true, .maxEntries = 10000, .maxBytes = 64 * 1024}, big, 8, 16},
      // A statement larger than the whole bound is still the latest one kept.
      {"one entry over the bound", {.enabled = true, .maxEntries = 10000, .maxBytes = 1000}, big, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = db::sqlite::OpenEmbedded({":memory:", "KORVA", c.log});
    RunMany(*s, 1000, c.value);
    const auto& log = s->StatementLog();
    EXPECT_GE(log.size(), c.atLeast);
    EXPECT_LE(log.size(), c.atMost);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().binds[0].value.AsString(), c.value + "999");
    if (log.size() > 1) {
      EXPECT_EQ(log[log.size() - 2].binds[0].value.AsString(), c.value + "998");
    }
  }
}

// Past its bound the log writes the next runs over the entries it dropped:
// each entry must read its own run's text and binds (however many the
// dropped entry held), a role password stays masked, and the runs of one
// statement share one copy of its text.
TEST(StatementLog, EntriesReusedPastTheBoundReadTheirOwnRun) {
  auto s = db::sqlite::OpenEmbedded({":memory:", "KORVA", {.enabled = true, .maxEntries = 8, .maxBytes = 1 << 20}});
  const std::string three = "SELECT :A || :B || :C FROM DUAL";
  const std::string one = "SELECT :V FROM DUAL";
  for (int i = 0; i < 40; ++i) {
    std::vector<db::Bind> binds;
    switch (i % 3) {
      case 0:
        binds = {db::Bind{"V", "a" + std::to_string(i)}, db::Bind{"V", "b"}, db::Bind{"V", "c"}};
        binds[0].name = "A";
        binds[1].name = "B";
        binds[2].name = "C";
        s->Execute(three, binds);
        break;
      case 1:
        binds = {db::Bind{"V", "v" + std::to_string(i)}};
        s->Execute(one, binds);
        break;
      default:
        s->Execute("SET ROLE KORVA_USER IDENTIFIED BY SEGREDO" + std::to_string(i));
        break;
    }
  }
  const auto& log = s->StatementLog();
  ASSERT_GE(log.size(), 6u);
  ASSERT_LE(log.size(), 8u);
  // The last six runs: 34 (one bind), 35 (none), 36 (three), 37, 38, 39.
  const struct {
    std::string sql;
    std::vector<std::string> binds;
  } expected[] = {
      {one, {"v34"}},
      {"SET ROLE KORVA_USER IDENTIFIED BY ********", {}},
      {three, {"a36", "b", "c"}},
      {one, {"v37"}},
      {"SET ROLE KORVA_USER IDENTIFIED BY ********", {}},
      {three, {"a39", "b", "c"}},
  };
  const size_t first = log.size() - std::size(expected);
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const db::LogEntry& e = log[first + i];
    EXPECT_EQ(e.sql, expected[i].sql);
    std::vector<std::string> values;
    for (const auto& b : e.binds) values.push_back(b.value.AsString());
    EXPECT_EQ(values, expected[i].binds);
  }
  EXPECT_EQ(&log[first + 2].sql.str(), &log[first + 5].sql.str());
  EXPECT_EQ(&log[first].sql.str(), &log[first + 3].sql.str());
}

}  // namespace

namespace {

// A token bound under a "SECRET_" name is kept as "********"; the other
// binds of the run, and a NULL secret, as they were.
TEST(StatementLog, ASecretBindIsKeptMasked) {
  db::StatementLogBuffer log({.enabled = true});
  db::Bind segredo;
  segredo.name = "secret_token";
  segredo.value = core::Variant(std::string("tok-123"));
  db::Bind nulo;
  nulo.name = "SECRET_OUTRO";
  db::Bind comum;
  comum.name = "ID";
  comum.value = core::Variant(std::string("7"));
  log.Append(std::string("UPDATE T SET TOKEN = :secret_token, X = :SECRET_OUTRO WHERE ID = :ID"),
             std::vector<db::Bind>{segredo, nulo, comum});
  ASSERT_EQ(log.Entries().size(), 1u);
  const auto& binds = log.Entries()[0].binds;
  ASSERT_EQ(binds.size(), 3u);
  EXPECT_EQ(binds[0].value.AsString(), "********");
  EXPECT_TRUE(binds[1].value.IsNullOrEmpty());
  EXPECT_EQ(binds[2].value.AsString(), "7");
}

}  // namespace
