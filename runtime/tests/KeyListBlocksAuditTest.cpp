// Key-list rows, optional SQL blocks, the audit row's three conditions and
// the changed-record test.
#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/db/Query.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"
#include "runtime/tests/ModuleFixture.h"
#include "testkit/Raised.h"

using namespace nf;
using testkit::Row;

namespace {

// Checks the key-list rows in CLAUSULA_IN, the marker blocks that switch parts of a SQL text on
// and off, the audit row in LOG_KORVA and the changed-record test. The database cases build on
// ModuleTest, whose SetUp recreates the module's global objects, hands it the session and clears
// the statement log, so a test can compare the statements it caused. The fixture class a test
// names also fixes the session user, and that user decides whether an audit row may be written.
// The block tests work on plain text or on a closed query and need no session.
class KeyListTest : public nftest::ModuleTest {};

// The value is bound as text whatever its type, so the separators matter: 1234.5 travels as
// "1234,5" and the date as "02/03/2026". The statement is compared character by character,
// including the blank that follows the bracket for NUMERO and CARACTER but not for DATA.
TEST_F(KeyListTest, EachTypeGoesToItsColumnAsText) {
  struct Case {
    core::Variant value;
    const char* columnLine;
    const char* column;
    const char* stored;
  } cases[] = {
      {core::Variant(42), "NUMERO ) ", "NUMERO", "42"},
      {core::Variant::FromSmallint(7), "NUMERO ) ", "NUMERO", "7"},
      {core::Variant(1234.5), "NUMERO ) ", "NUMERO", "1234,5"},
      {core::Variant::FromCurrency(10.25), "NUMERO ) ", "NUMERO", "10,25"},
      {core::Variant("G"), "CARACTER ) ", "CARACTER", "G"},
      {core::Variant::FromDate(core::EncodeDate(2026, 3, 2)), "DATA )", "DATA", "02/03/2026"},
  };
  for (const auto& c : cases) {
    // Emptying the key first leaves one row per case, which the count and the single-value read
    // below rely on. The log is cleared after it so that the DELETE is not counted as a second
    // statement.
    LimpaClausulaIn(5);
    fx->ClearLog();
    InsereClausulaIn(5, c.value);
    auto log = fx->StatementLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].sql, std::string("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \n") + c.columnLine +
                              "\nVALUES ( :CHAVE , :DADOS )");
    ASSERT_EQ(log[0].binds.size(), 2u);
    EXPECT_EQ(log[0].binds[1].value.AsString(), c.stored);
    EXPECT_EQ(fx->Count("KORVA.CLAUSULA_IN"), 1) << c.column;
    // Reading the expected column back shows that the text was converted and landed there, which
    // the statement log alone cannot prove.
    core::Variant back = fx->Scalar(std::string("SELECT ") + c.column + " FROM KORVA.CLAUSULA_IN WHERE CHAVE = 5");
    EXPECT_FALSE(back.IsNull()) << c.column;
  }
  // The date is the last case of the loop, so its row is the one still in the table. Adding a case
  // after it would break this read.
  EXPECT_DOUBLE_EQ(fx->Scalar("SELECT DATA FROM KORVA.CLAUSULA_IN").AsDateTime(), core::EncodeDate(2026, 3, 2));
  LimpaClausulaIn(5);
  InsereClausulaIn(5, core::Variant(1234.5));
  EXPECT_DOUBLE_EQ(fx->Scalar("SELECT NUMERO FROM KORVA.CLAUSULA_IN").AsFloat(), 1234.5);
}

// An int64 is refused even when it holds a small value such as 5, while the plain integer and the
// smallint are accepted. The error comes before any statement is sent, as the empty log shows.
TEST_F(KeyListTest, UnsupportedTypesWriteNothing) {
  for (const core::Variant& v : {core::Variant(true), core::Variant::Null(), core::Variant(),
                                 core::Variant(int64_t{5})}) {
    EXPECT_EQ(testkit::Raised([&] { InsereClausulaIn(0, v); }), "Tipo de dado inválido!") << v.DebugString();
  }
  EXPECT_EQ(fx->Count("KORVA.CLAUSULA_IN"), 0);
  EXPECT_TRUE(fx->LoggedSql().empty());
}

// The row under key 0 is the control: it must survive when the two rows under key 1 go.
TEST_F(KeyListTest, ClearingTouchesOnlyItsKey) {
  InsereClausulaIn(0, core::Variant("A"));
  InsereClausulaIn(1, core::Variant(10));
  InsereClausulaIn(1, core::Variant(11));
  fx->ClearLog();
  LimpaClausulaIn(1);
  EXPECT_EQ(fx->LoggedSql(), std::vector<std::string>{"DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave"});
  EXPECT_EQ(fx->Count("KORVA.CLAUSULA_IN"), 1);
  EXPECT_EQ(fx->Scalar("SELECT CARACTER FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0").AsString(), "A");
}

// --- optional blocks ---------------------------------------------------------

const char* kQuery =
    "SELECT * FROM KORVA_NFE.NOTA_FISCAL N\r\n"
    "WHERE N.CODIGO_EMPRESA = :EMPRESA\r\n"
    "/*DATA(I)*/ AND N.DATA BETWEEN :DATA_INICIAL AND :DATA_FINAL /*DATA(F)*/\r\n"
    "/*SIT(I)*/ AND N.SITUACAO = :SIT AND N.X = 'a::b' /*SIT(F)*/\r\n"
    "/*DATA(I)*/ OR N.DATA_SAIDA >= :DATA_INICIAL /*DATA(F)*/\r\n";

// Switching off rewrites the two markers so that the whole block becomes one SQL comment: the
// start loses its closing sign and the end its opening one. Each colon inside is doubled, so
// :DATA_INICIAL becomes ::DATA_INICIAL and no longer counts as a parameter. Both DATA blocks
// change, while the SIT block and :EMPRESA stay as they were.
TEST(OptionalBlocks, DisablingCommentsEveryBlockOfTheNameAndDoublesColons) {
  std::string off = HabilitaBlocosTexto(kQuery, {"DATA"}, false);
  EXPECT_EQ(off,
            "SELECT * FROM KORVA_NFE.NOTA_FISCAL N\r\n"
            "WHERE N.CODIGO_EMPRESA = :EMPRESA\r\n"
            "/*DATA(R) AND N.DATA BETWEEN ::DATA_INICIAL AND ::DATA_FINAL DATA(R)*/\r\n"
            "/*SIT(I)*/ AND N.SITUACAO = :SIT AND N.X = 'a::b' /*SIT(F)*/\r\n"
            "/*DATA(R) OR N.DATA_SAIDA >= ::DATA_INICIAL DATA(R)*/\r\n");
  EXPECT_EQ(HabilitaBlocosTexto(off, {"DATA"}, false), off);  // already off
  EXPECT_EQ(HabilitaBlocosTexto(off, {"DATA"}, true), kQuery);
  EXPECT_EQ(HabilitaBlocosTexto(kQuery, {"DATA"}, true), kQuery);  // already on
  // Literal colons survive a round trip.
  std::string both = HabilitaBlocosTexto(kQuery, {"SIT", "DATA"}, false);
  // The two colons in 'a::b' become four, and switching on halves them to two again, so text that
  // already held a double colon is not damaged.
  EXPECT_NE(both.find("/*SIT(R) AND N.SITUACAO = ::SIT AND N.X = 'a::::b' SIT(R)*/"), std::string::npos);
  // The names are given in the opposite order here: the blocks are independent of each other and
  // of the order of the list.
  EXPECT_EQ(HabilitaBlocosTexto(both, {"DATA", "SIT"}, true), kQuery);
  EXPECT_EQ(HabilitaBlocosTexto(kQuery, {"NENHUM"}, false), kQuery);
}

// A block holding an inner marker of its own name: the cut block runs from
// the first start to the first end after it, and every marker inside it is
// switched with it, so the colons are doubled once and nothing is left live.
TEST(OptionalBlocks, InnerMarkersOfTheSameNameSwitchWithTheBlock) {
  const std::string on =
      "SELECT 1 FROM DUAL WHERE 1 = 1\r\n"
      "/*D(I)*/ AND A = :A /*D(I)*/ AND B = :B /*D(F)*/\r\n"
      "AND C = :C /*D(F)*/\r\n";
  // The first D(F) closes the block, so the last line, with its own D(F), lies outside it and
  // keeps its single colon in :C.
  const std::string off = HabilitaBlocosTexto(on, {"D"}, false);
  EXPECT_EQ(off,
            "SELECT 1 FROM DUAL WHERE 1 = 1\r\n"
            "/*D(R) AND A = ::A /*D(R) AND B = ::B D(R)*/\r\n"
            "AND C = :C /*D(F)*/\r\n");
  EXPECT_EQ(HabilitaBlocosTexto(off, {"D"}, true),
            "SELECT 1 FROM DUAL WHERE 1 = 1\r\n"
            "/*D(I)*/ AND A = :A /*D(I)*/ AND B = :B /*D(F)*/\r\n"
            "AND C = :C /*D(F)*/\r\n");
}

TEST(OptionalBlocks, QueryLosesAndRegainsTheBlockParameters) {
  db::TQuery q;
  q.SQL.SetText(kQuery);
  // The text is taken from the query rather than from kQuery, so the comparison at the end does
  // not depend on how SQL stores line ends.
  const std::string before = q.SQL.Text();
  ASSERT_NE(q.Params().FindParam("DATA_INICIAL"), nullptr);
  HabilitaBlocosSQL(q, {"DATA"}, false);
  // The parameter list follows the text: both DATA parameters vanish with their blocks, while SIT,
  // used in a block that is still on, remains.
  EXPECT_EQ(q.Params().FindParam("DATA_INICIAL"), nullptr);
  EXPECT_EQ(q.Params().FindParam("DATA_FINAL"), nullptr);
  EXPECT_NE(q.Params().FindParam("SIT"), nullptr);
  HabilitaBlocosSQL(q, {"DATA"}, true);
  EXPECT_NE(q.Params().FindParam("DATA_INICIAL"), nullptr);
  EXPECT_EQ(q.SQL.Text(), before);
}

// --- audit log -------------------------------------------------------------------

class AuditTest : public nftest::ModuleTest {
protected:
  // Any user other than the schema owner will do; this name must also appear in USUARIO, which the
  // block fills from USER.
  std::string User() const override { return "JOAO"; }
};

// Keeps the fixture's default user, KORVA, which is the schema owner.
class KorvaAuditTest : public nftest::ModuleTest {};

// Breaks one condition at a time: no configuration row, then the value 1, then the flag
// GridEntradaCriado off. The column blocks the log at 1 and allows it at 0, as the tests below
// show.
TEST_F(AuditTest, NothingIsWrittenUnlessAllThreeConditionsHold) {
  GridEntradaCriado = true;
  GravaLogAuditoria("texto", "ALTERAR", "F_Item");  // no configuration row
  fx->Seed("KORVA.CONFIG_KORVA", {Row{{"ATIVA_LOG_AUDITORIA", 1}}});
  GravaLogAuditoria("texto", "ALTERAR", "F_Item");
  fx->Exec("UPDATE KORVA.CONFIG_KORVA SET ATIVA_LOG_AUDITORIA = 0");
  GridEntradaCriado = false;
  GravaLogAuditoria("texto", "ALTERAR", "F_Item");
  EXPECT_EQ(fx->Count("KORVA.LOG_KORVA"), 0);
  // The block swallows its own errors, so an empty table could also mean a failed insert.
  // Searching the log proves that no insert was tried.
  for (const auto& sql : fx->LoggedSql()) EXPECT_EQ(sql.find("LOG_KORVA"), std::string::npos) << sql;
}

TEST_F(AuditTest, TheRowIsWrittenAndCommittedByItsBlock) {
  fx->Seed("KORVA.CONFIG_KORVA", {Row{{"ATIVA_LOG_AUDITORIA", 0}}});
  GridEntradaCriado = true;
  // The pending row is there to reveal the COMMIT inside the block: without one, the rollback
  // below would remove it.
  Database1().StartTransaction();
  fx->Exec("INSERT INTO KORVA.PARAMETERS (NAME) VALUES ('pendente')");
  fx->ClearLog();
  GravaLogAuditoria("Item 3 alterado", "ALTERAR", "F_NotaFiscalItem");
  auto log = fx->StatementLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().sql,
            "begin\n begin\n  insert into KORVA.LOG_KORVA (USUARIO, DATA, FORM, ACTION, OBSERVACAO)\n"
            "    values (USER, sysdate, :form, :action, :log ); \n  commit;\n EXCEPTION WHEN others THEN\n"
            "   null;\n end;\nend;");
  // The block committed the pending work too: a rollback no longer undoes it.
  Database1().Rollback();
  EXPECT_EQ(fx->Count("KORVA.PARAMETERS"), 1);
  EXPECT_EQ(fx->Count("KORVA.LOG_KORVA"), 1);
  EXPECT_EQ(fx->Scalar("SELECT USUARIO || '|' || FORM || '|' || ACTION || '|' || OBSERVACAO FROM KORVA.LOG_KORVA")
                .AsString(),
            "JOAO|F_NotaFiscalItem|ALTERAR|Item 3 alterado");
  // The comparison leaves no room for elapsed time, so the database's sysdate and core::Now() must
  // give the same instant.
  EXPECT_DOUBLE_EQ(fx->Scalar("SELECT DATA FROM KORVA.LOG_KORVA").AsDateTime(), core::Now());
}

TEST_F(AuditTest, AFailureInsideTheBlockIsSwallowed) {
  fx->Seed("KORVA.CONFIG_KORVA", {Row{{"ATIVA_LOG_AUDITORIA", 0}}});
  GridEntradaCriado = true;
  // Too long for OBSERVACAO: the insert fails when the block runs.
  EXPECT_NO_THROW(GravaLogAuditoria(std::string(4001, 'x'), "ALTERAR", "F_Item"));
  EXPECT_EQ(fx->Count("KORVA.LOG_KORVA"), 0);
}

// Configuration and flag are set exactly as in the test that writes a row, so only the user can
// explain the empty table.
TEST_F(KorvaAuditTest, TheSchemaOwnerIsNeverLogged) {
  fx->Seed("KORVA.CONFIG_KORVA", {Row{{"ATIVA_LOG_AUDITORIA", 0}}});
  GridEntradaCriado = true;
  GravaLogAuditoria("texto", "ALTERAR", "F_Item");
  EXPECT_EQ(fx->Count("KORVA.LOG_KORVA"), 0);
}

// --- changed record ---------------------------------------------------------------

TEST_F(KeyListTest, ChangedRecordFollowsStateAndValues) {
  fx->Seed("KORVA_FIS.EMPRESA", {Row{{"CODIGO_EMPRESA", 1}, {"RAZAO_SOCIAL", "Um"}, {"LOGOTIPO", core::Variant::Null()}}});
  db::TQuery q;
  consulta::Prepara(q);
  // Edits stay in the dataset and are dropped by Cancel; nothing is sent to the table, so each
  // step starts from the same stored row.
  q.CachedUpdates = true;
  q.SQL.Add("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO FROM KORVA_FIS.EMPRESA");
  EXPECT_FALSE(RegistroAlterado(nullptr));
  EXPECT_FALSE(RegistroAlterado(&q));  // closed
  q.Open();
  EXPECT_FALSE(RegistroAlterado(&q));  // browse
  q.Edit();
  // Assigning a field is not enough: the new value is compared with the old one.
  q.FieldByName("RAZAO_SOCIAL").SetAsString("Um");  // its old value again
  EXPECT_FALSE(RegistroAlterado(&q));
  q.FieldByName("RAZAO_SOCIAL").SetAsString("Outro");
  EXPECT_TRUE(RegistroAlterado(&q));
  q.Cancel();
  q.Edit();
  q.FieldByName("LOGOTIPO").SetValue(core::Variant::FromBytes("BMxx"));
  EXPECT_TRUE(RegistroAlterado(&q));  // a blob reports itself
  q.Cancel();
  q.Insert();
  // A new record counts as changed only once a field has received a value.
  EXPECT_FALSE(RegistroAlterado(&q));
  q.FieldByName("CODIGO_EMPRESA").SetAsInteger(2);
  EXPECT_TRUE(RegistroAlterado(&q));
  q.Cancel();

  // An open query without rows has no record to compare, so the answer is false rather than an
  // error.
  db::TQuery empty;
  consulta::Prepara(empty);
  empty.SQL.Add("SELECT CODIGO_EMPRESA FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 99");
  empty.Open();
  EXPECT_FALSE(RegistroAlterado(&empty));
}

}  // namespace
