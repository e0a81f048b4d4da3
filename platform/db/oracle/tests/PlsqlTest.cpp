// Anonymous PL/SQL blocks: declarations, control flow, SQL inside blocks,
// exceptions, COMMIT inside a block against the client's transaction, and
// statement-level atomicity of a failing block.
#include "OracleTestSupport.h"

#include "platform/core/Text.h"
#include "platform/db/HostObjects.h"

using namespace oratest;

namespace {

// Runs anonymous PL/SQL blocks on the embedded database and checks what they compute, which errors
// they raise and what they leave in the tables. Most value checks go through Out, which passes a
// block an output bind named R and turns the result or the error into one string, so both kinds of
// outcome fit in one table. The transaction tests drive the session directly and count rows
// afterwards. SetUp gives each test three notes with ids 1 to 3, and many expected values are
// computed from them.
class PlsqlTest : public OracleTest {
protected:
  void SetUp() override {
    // The base SetUp must come first, since it opens the session and creates the table filled
    // here.
    OracleTest::SetUp();
    // Gives numbers 101 to 103 and values 10.5, 21 and 31.5. Tests also rely on id 1 being taken,
    // 4 being free and 9 being absent, so adding notes here changes their results.
    for (int id = 1; id <= 3; ++id)
      Run("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, NUMERO, SERIE, VALOR, DATA_EMISSAO) VALUES (:ID, :N, "
          "'1', "
          ":V, TO_DATE('10/03/2026','DD/MM/YYYY'))",
          {db::Bind{"ID", id}, db::Bind{"N", 100 + id}, db::Bind{"V", id * 10.5}});
    // The base class cleared the log before these inserts ran, so it is cleared again; the log
    // test expects to find a single entry.
    session->ClearStatementLog();
  }

  // Runs a block with an OUT bind :R and returns what the block left in it,
  // or "ERR " + the error's message.
  std::string Out(const std::string& block, std::vector<db::Bind> binds = {}) {
    db::Bind r = db::Bind{"R", core::Variant::Null()};
    r.direction = db::TParamType::ptOutput;
    // R goes in last, after the caller's binds, so binds.back() finds it however many were passed.
    binds.push_back(r);
    try {
      session->Execute(block, binds);
    } catch (const db::EOracleError& e) {
      // An error hides whatever the block had already put in R: the caller sees the message alone.
      return "ERR " + e.Message();
    }
    return core::VarToStr(binds.back().value);
  }
};

// Where the result is not obvious, it comes from the three notes: 306063 is (101 + 102 + 103) *
// 1000 plus 10.5 + 21 + 31.5. In the explicit cursor loop EXIT stands before the append, so the
// failed fourth fetch adds no text, and %ROWCOUNT stays at 3. For NUMERO = numero the count is 3
// because the column is compared with itself; the variable's 999 would have matched no note.
TEST_F(PlsqlTest, ControlFlowVariablesAndQueriesComputeTheExpectedValue) {
  struct Case { const char* block; const char* result; };
  const Case cases[] = {
      {"DECLARE v NUMBER := 2; w VARCHAR2(10) DEFAULT 'x'; BEGIN v := v * 21; :R := w || v; END;", "x42"},
      {"DECLARE n NUMBER := 5; BEGIN IF n > 10 THEN :R := 'a'; ELSIF n > 3 THEN :R := 'b'; ELSE :R := 'c'; END IF; END;",
       "b"},
      {"DECLARE n NUMBER; BEGIN IF n > 1 THEN :R := 'sim'; ELSE :R := 'nulo é falso'; END IF; END;", "nulo é falso"},
      {"DECLARE i NUMBER := 0; s NUMBER := 0; BEGIN WHILE i < 4 LOOP i := i + 1; s := s + i; END LOOP; :R := s; END;",
       "10"},
      {"DECLARE i NUMBER := 0; BEGIN LOOP i := i + 1; EXIT WHEN i >= 7; END LOOP; :R := i; END;", "7"},
      {"DECLARE s VARCHAR2(20); BEGIN FOR i IN REVERSE 1..3 LOOP s := s || i; END LOOP; :R := s; END;", "321"},
      {"DECLARE s NUMBER := 0; BEGIN FOR r IN (SELECT NUMERO, VALOR FROM KORVA_NFE.NOTA_FISCAL ORDER BY 1) LOOP "
       "s := s + r.NUMERO * 1000 + r.valor; END LOOP; :R := s; END;",
       "306063"},
      {"DECLARE CURSOR c IS SELECT ID_NOTA_FISCAL ID FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL > 1; "
       "t NUMBER := 0; BEGIN FOR x IN c LOOP t := t + x.ID; END LOOP; :R := t; END;",
       "5"},
      {"DECLARE CURSOR c IS SELECT NUMERO FROM KORVA_NFE.NOTA_FISCAL ORDER BY 1 DESC; n NUMBER; s VARCHAR2(40); "
       "BEGIN IF NOT c%ISOPEN THEN OPEN c; END IF; LOOP FETCH c INTO n; EXIT WHEN c%NOTFOUND; s := s || n || ','; "
       "END LOOP; :R := s || c%ROWCOUNT; CLOSE c; IF c%ISOPEN THEN :R := 'aberto'; END IF; END;",
       "103,102,101,3"},
      {"DECLARE CURSOR c IS SELECT DUMMY FROM DUAL; BEGIN CLOSE c; END;", "ERR ORA-01001: invalid cursor"},
      {"DECLARE v KORVA_NFE.NOTA_FISCAL.SERIE%TYPE; d DATE; BEGIN SELECT SERIE, DATA_EMISSAO INTO v, d FROM "
       "KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 2; :R := v || '-' || TO_CHAR(d + 1, 'DD/MM/YYYY'); END;",
       "1-11/03/2026"},
      // A variable named like a column of the statement's table is the column.
      {"DECLARE numero NUMBER := 999; BEGIN SELECT COUNT(*) INTO :R FROM KORVA_NFE.NOTA_FISCAL WHERE NUMERO = numero; END;",
       "3"},
      // ... but in an INSERT's VALUES list it is the variable.
      {"DECLARE serie VARCHAR2(3) := '9'; BEGIN INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SERIE) "
       "VALUES (4, serie); SELECT SERIE INTO :R FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 4; END;",
       "9"},
      {"DECLARE ok BOOLEAN := FALSE; BEGIN ok := 1 = 1; IF ok AND NOT FALSE THEN :R := 'verdade'; END IF; END;",
       "verdade"},
      {"DECLARE a NUMBER := 1; BEGIN DECLARE a NUMBER := 2; BEGIN :R := a; END; :R := :R || a; END;", "21"},
      {"BEGIN UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'P' WHERE ID_NOTA_FISCAL < 3; :R := SQL%ROWCOUNT; "
       "IF SQL%FOUND THEN :R := :R || '+'; END IF; END;",
       "2+"},
      {"DECLARE i NUMBER := 0; BEGIN LOOP i := i + 1; BEGIN IF i = 3 THEN EXIT; END IF; END; END LOOP; :R := i; END;",
       "3"},
      {"BEGIN :R := 'antes'; RETURN; :R := 'depois'; END;", "antes"},
      {"BEGIN SELECT KORVA.PKG_KORVA.GET_USUARIO INTO :R FROM DUAL; END;", "KORVA"},
      {"DECLARE v VARCHAR2(3); BEGIN v := 'abcd'; END;",
       "ERR ORA-06502: PL/SQL: numeric or value error: character string buffer too small"},
      {"DECLARE v NUMBER; BEGIN v := 'abc'; END;",
       "ERR ORA-06502: PL/SQL: numeric or value error: character to number conversion error"},
  };
  // The cases share one session and run in order. One of them inserts note 4, so a new case that
  // reads the whole table gives a different result before and after it, and another case cannot
  // insert id 4 again.
  for (const auto& c : cases) EXPECT_EQ(Out(c.block), c.result) << c.block;
}

TEST_F(PlsqlTest, ExceptionsAreHandledByNameOrReachTheCallerAsTheDatabaseReportsThem) {
  // A code of 0 marks a block that handles its own exception, so there is no error number to
  // check.
  struct Case { const char* block; int code; const char* result; };
  // SQLCODE inside a block and Code() outside it differ: NO_DATA_FOUND is 100 inside and 1403 to
  // the caller, and -20001 inside is 20001 to the caller. A bare RAISE in a handler passes on the
  // same error, so the outer block still sees ORA-20002 with its message, and R keeps the text the
  // inner handler wrote.
  const Case cases[] = {
      {"DECLARE v NUMBER; BEGIN SELECT NUMERO INTO v FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9; END;", 1403,
       "ERR ORA-01403: no data found"},
      {"DECLARE v NUMBER; BEGIN SELECT NUMERO INTO v FROM KORVA_NFE.NOTA_FISCAL; END;", 1422,
       "ERR ORA-01422: exact fetch returns more than requested number of rows"},
      {"DECLARE v NUMBER; BEGIN SELECT NUMERO INTO v FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9; "
       "EXCEPTION WHEN TOO_MANY_ROWS THEN :R := 'muitas'; WHEN NO_DATA_FOUND THEN :R := 'nenhuma'; END;",
       0, "nenhuma"},
      {"BEGIN INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL) VALUES (1); "
       "EXCEPTION WHEN DUP_VAL_ON_INDEX THEN :R := 'duplicada'; END;",
       0, "duplicada"},
      {"BEGIN RAISE_APPLICATION_ERROR(-20001, 'Nota ' || 5 || ' já autorizada'); END;", 20001,
       "ERR ORA-20001: Nota 5 já autorizada"},
      {"BEGIN RAISE_APPLICATION_ERROR(-20001, 'x'); EXCEPTION WHEN OTHERS THEN :R := SQLCODE || ' ' || SQLERRM; END;",
       0, "-20001 ORA-20001: x"},
      {"BEGIN RAISE NO_DATA_FOUND; EXCEPTION WHEN OTHERS THEN :R := SQLCODE; END;", 0, "100"},
      {"BEGIN BEGIN RAISE_APPLICATION_ERROR(-20002, 'interna'); EXCEPTION WHEN OTHERS THEN :R := 'visto'; RAISE; END; "
       "EXCEPTION WHEN OTHERS THEN :R := :R || ' e ' || SQLERRM; END;",
       0, "visto e ORA-20002: interna"},
      {"DECLARE falha EXCEPTION; BEGIN RAISE falha; EXCEPTION WHEN falha THEN :R := SQLERRM; END;", 0,
       "User-Defined Exception"},
      {"DECLARE falha EXCEPTION; BEGIN RAISE falha; END;", 6510, "ERR ORA-06510: PL/SQL: unhandled user-defined exception"},
      {"BEGIN RAISE_APPLICATION_ERROR(-1, 'x'); END;", 21000,
       "ERR ORA-21000: error number argument to raise_application_error of -1 is out of range"},
      // An error in a handler goes out of its block.
      {"BEGIN BEGIN RAISE NO_DATA_FOUND; EXCEPTION WHEN NO_DATA_FOUND THEN RAISE TOO_MANY_ROWS; END; "
       "EXCEPTION WHEN TOO_MANY_ROWS THEN :R := 'fora'; END;",
       0, "fora"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Out(c.block), c.result) << c.block;
    if (c.code) {
      try {
        // Out returns only the message, so the block runs a second time to get at the error's
        // number. Run passes no binds here, which works because none of the blocks with a code
        // uses R. They also write no rows, so repeating them changes nothing.
        Run(c.block);
      } catch (const db::EOracleError& e) {
        EXPECT_EQ(e.Code(), c.code) << c.block;
      }
    }
  }
}

// Each block starts by deleting the notes and has its flaw further on, so a DELETE that took
// effect would show in the count at the end. The flaws range from syntax, such as END without IF,
// where the semicolon is the unexpected symbol, to names checked against the schema. Identifiers
// are reported in upper case, as V for v.
TEST_F(PlsqlTest, MalformedBlocksFailBeforeAnythingRuns) {
  struct Case { const char* block; const char* error; };
  const Case cases[] = {
      {"BEGIN DELETE KORVA_NFE.NOTA_FISCAL; v := 1; END;", "ORA-06550: PLS-00201: identifier 'V' must be declared"},
      {"BEGIN DELETE KORVA_NFE.NOTA_FISCAL; IF 1 = 1 THEN NULL; END; END;",
       "ORA-06550: PLS-00103: Encountered the symbol \";\""},
      {"BEGIN DELETE KORVA_NFE.NOTA_FISCAL; SELECT 1 FROM DUAL; END;",
       "ORA-06550: PLS-00428: an INTO clause is expected in this SELECT statement"},
      {"BEGIN DELETE KORVA_NFE.NOTA_FISCAL; UPDATE KORVA_NFE.NADA SET X = 1; END;",
       "ORA-00942: table or view does not exist"},
      {"BEGIN DELETE KORVA_NFE.NOTA_FISCAL; UPDATE KORVA_NFE.NOTA_FISCAL SET SERIE = '1' WHERE NADA = 1; END;",
       "ORA-00904: \"NADA\": invalid identifier"},
      {"BEGIN DELETE KORVA_NFE.NOTA_FISCAL; FOR r IN (SELECT NUMERO FROM KORVA_NFE.NOTA_FISCAL) LOOP "
       ":R := r.SERIE; END LOOP; END;",
       "ORA-06550: PLS-00302: component 'SERIE' must be declared"},
      {"BEGIN DELETE KORVA_NFE.NOTA_FISCAL; RAISE; END;",
       "ORA-06550: PLS-00367: a RAISE statement with no exception name must be inside an exception handler"},
      {"DECLARE c CONSTANT NUMBER := 1; BEGIN DELETE KORVA_NFE.NOTA_FISCAL; c := 2; END;",
       "ORA-06550: PLS-00363: expression 'C' cannot be used as an assignment target"},
      {"BEGIN DELETE KORVA_NFE.NOTA_FISCAL; EXIT; END;",
       "ORA-06550: PLS-00376: illegal EXIT/CONTINUE statement; it must appear inside a loop"},
      {"BEGIN DELETE KORVA_NFE.NOTA_FISCAL;", "ORA-06550: PLS-00103: Encountered the symbol \"end-of-file\""},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.block), c.error) << c.block;
  // One count after the loop is enough: a block that lost the notes would leave fewer than the
  // three from SetUp, and no case puts any back.
  EXPECT_EQ(Count("KORVA_NFE.NOTA_FISCAL"), 3);
}

TEST_F(PlsqlTest, AFailingBlockLeavesNothingOfItselfUnlessItCommitted) {
  // Unhandled: everything the block did is undone, earlier work stays.
  session->StartTransaction();
  // The client's own uncommitted row. It has to survive the failure of the next block, which tells
  // undoing a block apart from rolling back the transaction.
  Run("INSERT INTO KORVA.PARAMETERS (NAME) VALUES ('cliente')");
  EXPECT_EQ(ErrorOf("BEGIN INSERT INTO KORVA.PARAMETERS (NAME) VALUES ('bloco'); "
                    "UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'C'; "
                    "RAISE_APPLICATION_ERROR(-20005, 'parou'); END;"),
            "ORA-20005: parou");
  // Only 'cliente' is left; 'bloco' went with the failed block, and so did its UPDATE of the
  // notes, checked next.
  EXPECT_EQ(Count("KORVA.PARAMETERS"), 1);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KORVA_NFE.NOTA_FISCAL WHERE SITUACAO = 'C'").AsInteger(), 0);
  EXPECT_TRUE(session->InTransaction());
  // Handled: the work before the exception stays.
  Run("BEGIN INSERT INTO KORVA.PARAMETERS (NAME) VALUES ('tratado'); RAISE NO_DATA_FOUND; "
      "EXCEPTION WHEN OTHERS THEN NULL; END;");
  // These are 'cliente' and 'tratado'. The handled block did not commit, so its row still belongs
  // to the client's transaction and the Rollback below removes both.
  EXPECT_EQ(Count("KORVA.PARAMETERS"), 2);
  session->Rollback();
  EXPECT_EQ(Count("KORVA.PARAMETERS"), 0);
  // Committed before the failure: that part stays, the rest is undone.
  EXPECT_EQ(ErrorOf("BEGIN INSERT INTO KORVA.PARAMETERS (NAME) VALUES ('confirmado'); COMMIT; "
                    "INSERT INTO KORVA.PARAMETERS (NAME) VALUES ('perdido'); "
                    "INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL) VALUES (1); END;"),
            "ORA-00001: unique constraint (KORVA_NFE.NOTA_FISCAL.ID_NOTA_FISCAL) violated");
  auto r = Run("SELECT NAME FROM KORVA.PARAMETERS");
  // Asserted, not merely expected, because the next line indexes the first row. The duplicate id 1
  // fails after the COMMIT, so 'perdido' is undone while 'confirmado' is already permanent.
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0][0].AsString(), "confirmado");
}

// PARAMETERS starts empty, so the counts can be followed by hand: 'antes' and 'bloco' are made
// permanent by the block's COMMIT, and 'depois' falls to the client's Rollback.
TEST_F(PlsqlTest, CommitInsideABlockCommitsTheSessionAndTheClientTransactionGoesOn) {
  session->StartTransaction();
  Run("INSERT INTO KORVA.PARAMETERS (NAME) VALUES ('antes')");
  Run("BEGIN INSERT INTO KORVA.PARAMETERS (NAME) VALUES ('bloco'); COMMIT; END;");
  // The client opened this transaction and still expects to end it, so the session must report one
  // after the block has committed.
  EXPECT_TRUE(session->InTransaction());
  Run("INSERT INTO KORVA.PARAMETERS (NAME) VALUES ('depois')");
  session->Rollback();  // undoes only what followed the block's COMMIT
  EXPECT_FALSE(session->InTransaction());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KORVA.PARAMETERS WHERE NAME IN ('antes', 'bloco')").AsInteger(), 2);
  // The count by name shows that the two committed rows are there; the total shows that 'depois'
  // is not.
  EXPECT_EQ(Count("KORVA.PARAMETERS"), 2);
  // A ROLLBACK inside a block drops the client's pending work too.
  session->StartTransaction();
  Run("INSERT INTO KORVA.PARAMETERS (NAME) VALUES ('pendente')");
  // The ROLLBACK takes back the block's DELETE and the client's 'pendente' together, which brings
  // the two committed rows back.
  Run("BEGIN DELETE KORVA.PARAMETERS; ROLLBACK; END;");
  EXPECT_TRUE(session->InTransaction());
  // Nothing is pending any more, so the Commit only closes the transaction and the count stays at
  // 2.
  session->Commit();
  EXPECT_EQ(Count("KORVA.PARAMETERS"), 2);
  // Outside a transaction the COMMIT inside a cursor loop keeps every row.
  Run("BEGIN FOR r IN (SELECT ID_NOTA_FISCAL FROM KORVA_NFE.NOTA_FISCAL) LOOP "
      "UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = r.ID_NOTA_FISCAL; COMMIT; END LOOP; END;");
  // The loop commits after each note while its cursor is still open. A count of 3 shows that the
  // cursor went on to the last row after those commits.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KORVA_NFE.NOTA_FISCAL WHERE SITUACAO = 'A'").AsInteger(), 3);
  EXPECT_FALSE(session->InTransaction());
}

TEST_F(PlsqlTest, HostProceduresGetArgumentsAndGiveBackOutValues) {
  std::vector<std::string> seen;
  // The lambda keeps a reference to the local vector, so this procedure may be called only while
  // the test is running.
  db::HostObjects::Instance().RegisterProcedure("KORVA_TESTE.PKG.DOBRA", [&seen](db::HostCall& call) {
    seen.push_back(core::VarToStr(call.args[0]));
    // Writing into args is how an output argument goes back: the block's variable d takes the
    // value after the call. For the first note, 101 + 1 arrives as 102 and 204 returns.
    call.args[1] = call.args[0].AsInteger() * 2;
  });
  EXPECT_EQ(Out("DECLARE d NUMBER; BEGIN FOR r IN (SELECT NUMERO FROM KORVA_NFE.NOTA_FISCAL ORDER BY 1) LOOP "
                "KORVA_TESTE.PKG.DOBRA(r.NUMERO + 1, d); :R := :R || d || ';'; END LOOP; END;"),
            "204;206;208;");
  // The argument is an expression on the loop's row, so these values show that it is evaluated
  // anew for each row and in the cursor's order.
  EXPECT_EQ(seen, (std::vector<std::string>{"102", "103", "104"}));
  // A stored function's call as the dataset layer writes it: the result bind.
  std::vector<db::Bind> binds{db::Bind{"Result", core::Variant::Null()}, db::Bind{"E", 12}};
  // Both blocks get the same two binds although each names only one of them, so values are matched
  // by name. The first block stores 12 through E, the second reads it back into Result, and E must
  // come out unchanged.
  binds[0].direction = db::TParamType::ptResult;
  session->Execute("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:E); END;", binds);
  session->Execute("BEGIN :Result := KORVA.PKG_KORVA.GET_EMPRESA; END;", binds);
  EXPECT_EQ(binds[0].value.AsInteger(), 12);
  EXPECT_EQ(binds[1].value.AsInteger(), 12);
}

TEST_F(PlsqlTest, TheLogShowsTheBlockAsSentWithItsBinds) {
  // The procedure runs an INSERT of its own on the calling session. That statement must not appear
  // in the log, which holds just the block that led to it.
  db::HostObjects::Instance().RegisterProcedure("KORVA_TESTE.PKG.GRAVA", [](db::HostCall& call) {
    std::vector<db::Bind> binds{db::Bind{"N", call.args[0]}};
    call.session.Execute("INSERT INTO KORVA.PARAMETERS (NAME) VALUES (:N)", binds);
  });
  // Lower case, line breaks and uneven blanks are deliberate: text rewritten on its way to the log
  // would no longer equal this string.
  const std::string block =
      "begin\n update KORVA_NFE.NOTA_FISCAL set SITUACAO = :situacao where ID_NOTA_FISCAL = :id;\n"
      " KORVA_TESTE.PKG.GRAVA('x');\n commit;\nend;";
  Run(block, {db::Bind{"situacao", "P"}, db::Bind{"id", 2}});
  // The log is examined before the queries at the end, because they run on the same session.
  const auto& log = session->StatementLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].sql, block);
  ASSERT_EQ(log[0].binds.size(), 2u);
  EXPECT_EQ(log[0].binds[0].value.AsString(), "P");
  EXPECT_EQ(Scalar("SELECT SITUACAO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 2").AsString(), "P");
  EXPECT_EQ(Count("KORVA.PARAMETERS"), 1);
}

}  // namespace

// Halves round away from zero, so 1.235 gives 1,24 and -1.235 gives -1,24. A negative scale rounds
// to the left of the decimal mark: 12345 at -2 becomes 12300. Precision is checked after rounding,
// so 99.96 in a NUMBER(3,1) becomes 100.0, which needs four digits, and fails. The results show a
// comma because the session keeps its default settings.
TEST_F(PlsqlTest, NumberVariablesRoundToTheirScaleAndKeepTheirPrecision) {
  struct Case {
    const char* declaration;
    const char* value;
    const char* result;
  };
  const Case cases[] = {
      {"NUMBER(9,2)", "1.239", "1,24"},
      {"NUMBER(9,2)", "1.235", "1,24"},
      {"NUMBER(9,2)", "-1.235", "-1,24"},
      {"NUMBER(9,2)", "'1,239'", "1,24"},
      {"NUMBER(3)", "2.5", "3"},
      {"NUMBER", "1.239", "1,239"},
      {"NUMBER(*,1)", "2.25", "2,3"},
      {"NUMBER(5,-2)", "12345", "12300"},
      {"KORVA_NFE.NOTA_FISCAL.VALOR%TYPE", "10.005", "10,01"},
      {"NUMBER(3,1)", "99.96", "ERR ORA-06502: PL/SQL: numeric or value error: number precision too large"},
      {"NUMBER(3,1)", "123.4", "ERR ORA-06502: PL/SQL: numeric or value error: number precision too large"},
      {"NUMBER", "'12a'", "ERR ORA-06502: PL/SQL: numeric or value error: character to number conversion error"},
      {"NUMBER", "'12a' + 0", "ERR ORA-06502: PL/SQL: numeric or value error: character to number conversion error"},
  };
  for (const auto& c : cases) {
    // The value is pasted in as source text, so a bare 1.239 is a PL/SQL literal with a dot, while
    // '1,239' in quotes is a string converted by the session's decimal mark.
    std::string block = std::string("DECLARE v ") + c.declaration + "; BEGIN v := " + c.value + "; :R := v; END;";
    EXPECT_EQ(Out(block), c.result) << block;
  }
  // A declaration's default and a SELECT INTO round the same way.
  EXPECT_EQ(Out("DECLARE v NUMBER(9,1) := 0.25; BEGIN :R := v; END;"), "0,3");
  // The query's 7.77 has two decimals and the variable one, so the rounding takes place when INTO
  // stores the value.
  EXPECT_EQ(Out("DECLARE v NUMBER(9,1); BEGIN SELECT 7.77 INTO v FROM DUAL; :R := v; END;"), "7,8");
}
