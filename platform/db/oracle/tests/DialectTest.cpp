// Statements as the module writes them for Oracle, run on the embedded
// database: names, binds, NULL rules, column headings and types.
#include "OracleTestSupport.h"

#include "platform/core/Exceptions.h"

using namespace oratest;
using db::TFieldType;

// Bind names match regardless of case: the list passes "id" and later "ID", while the statements
// write :ID and :Id.
TEST_F(OracleTest, NamedBindsRepeatedNameIsOneBindAndUnsetBindIsNull) {
  // One Bind supplies both places where :ID stands, so ID_NOTA_FISCAL and NUMERO both become 7.
  Run("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, NUMERO, SERIE) VALUES (:ID, :ID, :SERIE)",
      {db::Bind{"id", 7}, db::Bind{"SERIE", "1"}});
  auto r =
      Run("SELECT NUMERO, SERIE, VALOR FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :Id", {db::Bind{"ID", 7}});
  // ASSERT rather than EXPECT: with no row, the test must stop here before rows[0] is indexed.
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0][0].AsInteger(), 7);
  EXPECT_EQ(r.rows[0][1].AsString(), "1");
  // :VALOR is never set: it binds NULL.
  Run("UPDATE KORVA_NFE.NOTA_FISCAL SET VALOR = :VALOR WHERE ID_NOTA_FISCAL = 7");
  // No WHERE is needed, because the table holds just the row inserted above.
  EXPECT_TRUE(Scalar("SELECT VALOR FROM KORVA_NFE.NOTA_FISCAL").IsNull());
}

TEST_F(OracleTest, EmptyStringLiteralAndEmptyBindAreNull) {
  Run("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SERIE) VALUES (1, '')");
  // The empty text takes a second route here, as a bind instead of a literal. Both rows must be
  // counted by the IS NULL query below.
  Run("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SERIE) VALUES (2, :S)", {db::Bind{"S", ""}});
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KORVA_NFE.NOTA_FISCAL WHERE SERIE IS NULL").AsInteger(), 2);
  // Comparing with '' finds nothing, as in Oracle.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KORVA_NFE.NOTA_FISCAL WHERE SERIE = ''").AsInteger(), 0);
  // An empty bind must reach the NOT NULL check already turned into NULL. The message names owner,
  // table and column, each in its own quotes.
  EXPECT_EQ(ErrorOf("INSERT INTO KORVA.KORVA_SESSION (NAME) VALUES (:N)", {db::Bind{"N", ""}}),
            "ORA-01400: cannot insert NULL into (\"KORVA\".\"KORVA_SESSION\".\"NAME\")");
}

TEST_F(OracleTest, ConcatenationSkipsNullAndConvertsNumbers) {
  // NN has nothing but NULL operands, the one case here where skipping NULLs leaves no text at
  // all.
  auto r = Run("SELECT 'A' || NULL || 'B' AB, NULL || NULL NN, 'N' || 1.5 || '/' || 10 NUM FROM DUAL");
  EXPECT_EQ(r.rows[0][0].AsString(), "AB");
  EXPECT_TRUE(r.rows[0][1].IsNull());
  // The implicit conversion writes 1.5 with a decimal comma and 10 with no decimals, so 'N' || 1.5
  // || '/' || 10 becomes N1,5/10.
  EXPECT_EQ(r.rows[0][2].AsString(), "N1,5/10");
}

TEST_F(OracleTest, HeadingsAreUpperCaseUnlessQuoted) {
  Run("INSERT INTO KORVA.PARAMETERS (NAME) VALUES ('Planta')");
  // One select list covers the ways a column gets its heading: bare name, unquoted alias, quoted
  // alias and expressions without an alias.
  auto r = Run("select name, name apelido, name \"Mixed\", upper(min(name)) , count(*) from korva.parameters p group by name");
  ASSERT_EQ(r.columns.size(), 5u);
  EXPECT_EQ(r.columns[0].name, "NAME");
  EXPECT_EQ(r.columns[1].name, "APELIDO");
  // Quoting is what keeps the mixed case; the unquoted apelido just before it is folded to
  // APELIDO.
  EXPECT_EQ(r.columns[2].name, "Mixed");
  // An expression without an alias is headed by its own text in upper case.
  EXPECT_EQ(r.columns[3].name, "UPPER(MIN(NAME))");
  EXPECT_EQ(r.columns[4].name, "COUNT(*)");
  // For a star the heading comes from the table's column, so the lower-case statement still yields
  // NAME.
  auto star = Run("select * from korva.parameters");
  ASSERT_EQ(star.columns.size(), 1u);
  EXPECT_EQ(star.columns[0].name, "NAME");
}

TEST_F(OracleTest, ModuleLookupStatementsRunUnchanged) {
  Run("INSERT INTO KORVA.PARAMETERS (NAME) VALUES ('planta sul')");
  // The alias NAME equals the column name. min(name) must still read the column, and UPPER then
  // turns 'planta sul' into 'PLANTA SUL'.
  EXPECT_EQ(Scalar("select UPPER(min(name)) NAME from KORVA.parameters").AsString(), "PLANTA SUL");
  // The first user is the built-in value, the second only a quoted heading. The value is the
  // session's user, KORVA.
  auto user = Run("select user \"USER\" from dual");
  EXPECT_EQ(user.columns[0].name, "USER");
  EXPECT_EQ(user.rows[0][0].AsString(), "KORVA");
  auto now = Run("SELECT SYSDATE \"Data\" FROM DUAL");
  EXPECT_EQ(now.columns[0].name, "Data");
  EXPECT_EQ(now.columns[0].type, TFieldType::ftDateTime);
  EXPECT_EQ(now.rows[0][0].VarType(), core::varDate);
  // SYSDATE is taken from the fixture's clock, not from the machine, which is why an exact
  // comparison can hold.
  EXPECT_DOUBLE_EQ(now.rows[0][0].AsDateTime(), clock->Now());
  // Positional-looking bind names are names too (":1").
  Run("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SERIE) VALUES (3, 'U')");
  // The bind named "1" carries the text "3", which must match the numeric key 3 of the row just
  // inserted.
  EXPECT_EQ(
      Scalar("SELECT SERIE FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :1", {db::Bind{"1", "3"}}).AsString(),
      "U");
  // DUAL is also found when a schema is written in front of it.
  EXPECT_EQ(Scalar("select 1 from korva.dual").AsInteger(), 1);
}

TEST_F(OracleTest, SessionRowsAreReadInOrderAndDeletedWithoutFrom) {
  // The row with n_value 2 goes in before the one with 1, so the order checked below can only come
  // from ORDER BY, not from insertion order.
  Run("insert into korva.korva_session (name, c_value, n_value) values ('*BDE*DEFAULT COMPANY', '3', 2)");
  Run("insert into korva.korva_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '1', 1)");
  Run("insert into korva.korva_session (name, c_value, n_value) values ('OUTRO', 'x', 0)");
  // In LIKE the asterisks are ordinary characters; only % is a wildcard here. OUTRO therefore
  // stays out of the result.
  auto r = Run("select * from korva.korva_session where name like '*BDE*%' order by n_value");
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.rows[0][0].AsString(), "*BDE*LANGUAGE");
  EXPECT_EQ(r.rows[1][0].AsString(), "*BDE*DEFAULT COMPANY");
  // Oracle allows DELETE without FROM. The count of 2 covers the two *BDE* rows, and the next line
  // checks that OUTRO survives.
  EXPECT_EQ(Run("delete korva.korva_session where name like '*BDE*%'").rowsAffected, 2);
  EXPECT_EQ(Count("korva.korva_session"), 1);
}

TEST_F(OracleTest, LikeIsCaseSensitiveAndUnqualifiedNamesFindTheirSchema) {
  Run("INSERT INTO KORVA.PARAMETERS (NAME) VALUES ('Abc')");
  // The stored value is 'Abc': 'a%' must miss it and 'A%' must find it. PARAMETERS is written
  // without its schema in both queries.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PARAMETERS WHERE NAME LIKE 'a%'").AsInteger(), 0);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PARAMETERS WHERE NAME LIKE 'A%'").AsInteger(), 1);
  // NOTA_FISCAL lives only in KORVA_NFE: found without the schema.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NOTA_FISCAL").AsInteger(), 0);
  // This checks that a column written as schema.table.column resolves. The condition is true for
  // any row, so the 0 comes from the empty table.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KORVA_NFE.NOTA_FISCAL WHERE KORVA_NFE.NOTA_FISCAL.NUMERO IS NULL OR 1 = 1").AsInteger(), 0);
}

TEST_F(OracleTest, ColumnTypesComeFromTheSchema) {
  // SITUACAO is left out on purpose so that its default is applied. The PDF bytes contain a zero
  // byte, hence the explicit length 6; without it the string would end at that byte.
  Run("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, NUMERO, SERIE, DATA_EMISSAO, VALOR, XML, PDF, PESO) "
      "VALUES (1, 55, '1', SYSDATE, 10.5, 'x', :PDF, 2)",
      {db::Bind{"PDF", core::Variant::FromBytes(std::string("\x25PDF\0x", 6))}});
  // The star returns the columns in table order, and the cases below are matched to them by
  // position.
  auto r = Run("SELECT * FROM KORVA_NFE.NOTA_FISCAL");
  struct Case { const char* name; TFieldType type; int size; int precision; int scale; bool required; };
  // A NUMBER with scale 0 and precision 9 is reported as an integer, while VALOR with scale 2 is a
  // float. PESO reports 0 for precision and scale. Only text columns carry a size, and only the
  // key is required.
  const Case cases[] = {
      {"ID_NOTA_FISCAL", TFieldType::ftInteger, 0, 9, 0, true},
      {"NUMERO", TFieldType::ftInteger, 0, 9, 0, false},
      {"SERIE", TFieldType::ftString, 3, 0, 0, false},
      {"DATA_EMISSAO", TFieldType::ftDateTime, 0, 0, 0, false},
      {"VALOR", TFieldType::ftFloat, 0, 15, 2, false},
      {"SITUACAO", TFieldType::ftString, 1, 0, 0, false},
      {"XML", TFieldType::ftMemo, 0, 0, 0, false},
      {"PDF", TFieldType::ftBlob, 0, 0, 0, false},
      {"PESO", TFieldType::ftFloat, 0, 0, 0, false},
  };
  // A differing column count must stop the test, since the loop indexes r.columns by the length of
  // cases.
  ASSERT_EQ(r.columns.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(r.columns[i].name, cases[i].name);
    EXPECT_EQ(r.columns[i].type, cases[i].type);
    EXPECT_EQ(r.columns[i].size, cases[i].size);
    EXPECT_EQ(r.columns[i].precision, cases[i].precision);
    EXPECT_EQ(r.columns[i].scale, cases[i].scale);
    EXPECT_EQ(r.columns[i].required, cases[i].required);
  }
  // The values themselves must agree with the reported types: an integer, a date and a double, not
  // text.
  EXPECT_EQ(r.rows[0][0].VarType(), core::varInteger);
  EXPECT_EQ(r.rows[0][3].VarType(), core::varDate);
  EXPECT_EQ(r.rows[0][4].VarType(), core::varDouble);
  EXPECT_EQ(r.rows[0][5].AsString(), "D");  // the column default
  // Comparing all six bytes shows that the zero byte and the one after it came back too.
  EXPECT_EQ(r.rows[0][7].RawText(), std::string("\x25PDF\0x", 6));
}

TEST_F(OracleTest, ExpressionsAreTypedByInference) {
  Run("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, DATA_EMISSAO, VALOR) VALUES (1, SYSDATE, 2)");
  // These select items are computed, so no column declaration gives their type directly. Date plus
  // a number stays a date, but date minus date is a number of days, which is why DIAS is expected
  // as a float.
  auto r = Run("SELECT DATA_EMISSAO + 1 AMANHA, TRUNC(SYSDATE) HOJE, NVL(DATA_EMISSAO, SYSDATE) D, "
               "ADD_MONTHS(DATA_EMISSAO, 1) M, SYSDATE - DATA_EMISSAO DIAS, VALOR * 2 DOBRO, "
               "TO_CHAR(VALOR) TXT, MAX(DATA_EMISSAO) OVER () ULTIMA FROM KORVA_NFE.NOTA_FISCAL");
  const TFieldType expected[] = {TFieldType::ftDateTime, TFieldType::ftDateTime, TFieldType::ftDateTime,
                                 TFieldType::ftDateTime, TFieldType::ftFloat,    TFieldType::ftFloat,
                                 TFieldType::ftString,   TFieldType::ftDateTime};
  ASSERT_EQ(r.columns.size(), std::size(expected));
  // The heading is added to the failure text because the expected types are matched by position
  // only.
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(r.columns[i].type, expected[i]) << r.columns[i].name;
  EXPECT_EQ(r.rows[0][0].VarType(), core::varDate);
  // TRUNC removes the time of day, 10:30 on the fixture's clock, and leaves midnight of 15 March
  // 2026.
  EXPECT_DOUBLE_EQ(r.rows[0][1].AsDateTime(), core::EncodeDate(2026, 3, 15));
  EXPECT_EQ(r.rows[0][6].AsString(), "2");
  // TO_CHAR(VALOR) has no declared width; the size reported is 1, matching its single value "2".
  EXPECT_EQ(r.columns[6].size, 1);
}

TEST_F(OracleTest, TextBindsAreConvertedIntoTypedColumns) {
  // The key-list insert binds every value as text in the module's format.
  Run("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )",
      {db::Bind{"CHAVE", 1}, db::Bind{"DADOS", "1234,5"}});
  // The same :DADOS text bind now fills a DATE column, with the day first: 17/12/2026 is 17
  // December.
  Run("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , DATA )VALUES ( :CHAVE , :DADOS )",
      {db::Bind{"CHAVE", 2}, db::Bind{"DADOS", "17/12/2026"}});
  // This goes the other way, a number into a text column. 12.0 must be stored as "12", without a
  // decimal part.
  Run("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , CARACTER ) VALUES ( :CHAVE , :DADOS )",
      {db::Bind{"CHAVE", 3}, db::Bind{"DADOS", 12.0}});
  // The comma in "1234,5" is read as the decimal separator, giving 1234.5.
  EXPECT_DOUBLE_EQ(Scalar("select numero from korva.clausula_in where chave = 1").AsFloat(), 1234.5);
  auto d = Scalar("select data from korva.clausula_in where chave = 2");
  // The type is checked before the value, so that a date kept as text would not pass.
  EXPECT_EQ(d.VarType(), core::varDate);
  EXPECT_DOUBLE_EQ(d.AsDateTime(), core::EncodeDate(2026, 12, 17));
  EXPECT_EQ(Scalar("select caracter from korva.clausula_in where chave = 3").AsString(), "12");
  // A date column compared with a text bind converts the text.
  EXPECT_EQ(Scalar("select chave from korva.clausula_in where data = :d", {db::Bind{"d", "17/12/2026"}}).AsInteger(),
            2);
  // Text that is no number is refused with Oracle's own error instead of being stored as it is.
  EXPECT_EQ(ErrorOf("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (4, :X)", {db::Bind{"X", "abc"}}),
            "ORA-01722: invalid number");
  // Three rows, not four: the refused insert with CHAVE 4 left nothing behind.
  EXPECT_EQ(Count("korva.clausula_in"), 3);
}

TEST_F(OracleTest, NumberColumnsRoundToTheirScale) {
  // NUMERO has scale 0, so 2.6 becomes 3. VALOR has scale 2, and 1.005 must become 1.01 although
  // the nearest double lies slightly below 1.005; rounding the binary value directly would give
  // 1.00.
  Run("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, NUMERO, VALOR) VALUES (1, 2.6, 1.005)");
  auto r = Run("SELECT NUMERO, VALOR FROM KORVA_NFE.NOTA_FISCAL");
  EXPECT_EQ(r.rows[0][0].AsInteger(), 3);
  EXPECT_DOUBLE_EQ(r.rows[0][1].AsFloat(), 1.01);
  // NUMERO has precision 9 and the value has ten digits. Rounding cannot make it fit, so the
  // update is refused.
  EXPECT_EQ(ErrorOf("UPDATE KORVA_NFE.NOTA_FISCAL SET NUMERO = 1234567890"),
            "ORA-01438: value larger than specified precision allowed for this column");
}

TEST_F(OracleTest, NumberColumnsTakeStarPrecisionAndNegativeScales) {
  // NUMBER(*,2) means full precision with two decimals. A scale of -2 rounds to hundreds and lets
  // the five digits count from there, so C holds up to 9999900. NUMBER(*) sets no scale.
  Run("CREATE TABLE KORVA.ESCALAS (E NUMBER(*,2), C NUMBER(5,-2), L NUMBER(*))");
  Run("INSERT INTO KORVA.ESCALAS VALUES (1.239, 12345, 1.239)");
  // Halves round away from zero, so -7.005 becomes -7.01. 1234567 rounds to 1234600, which is
  // 12346 hundreds and just fits five digits.
  Run("INSERT INTO KORVA.ESCALAS VALUES (-7.005, 1234567, NULL)");
  // Sorting by E descending fixes the row order: 1.24 first, then -7.01.
  auto r = Run("SELECT E, C, L FROM KORVA.ESCALAS ORDER BY E DESC");
  EXPECT_DOUBLE_EQ(r.rows[0][0].AsFloat(), 1.24);
  EXPECT_DOUBLE_EQ(r.rows[0][1].AsFloat(), 12300);
  EXPECT_DOUBLE_EQ(r.rows[0][2].AsFloat(), 1.239);
  EXPECT_DOUBLE_EQ(r.rows[1][0].AsFloat(), -7.01);
  EXPECT_DOUBLE_EQ(r.rows[1][1].AsFloat(), 1234600);
  // The star is reported as 38, the largest precision a NUMBER can declare.
  EXPECT_EQ(r.columns[0].precision, 38);
  EXPECT_EQ(r.columns[0].scale, 2);
  // 99999999 rounds to 100000000, or 1000000 hundreds. That is seven digits where five are
  // allowed.
  EXPECT_EQ(ErrorOf("INSERT INTO KORVA.ESCALAS (C) VALUES (99999999)"),
            "ORA-01438: value larger than specified precision allowed for this column");
  // 39 is one past the upper limit for precision, and the -85 below is one past the lower limit
  // for scale.
  EXPECT_EQ(ErrorOf("CREATE TABLE KORVA.X (N NUMBER(39))"),
            "ORA-01727: numeric precision specifier is out of range (1 to 38)");
  EXPECT_EQ(ErrorOf("CREATE TABLE KORVA.X (N NUMBER(5,-85))"),
            "ORA-01728: numeric scale specifier is out of range (-84 to 127)");
}

TEST_F(OracleTest, RownumLimitsRows) {
  for (int i = 1; i <= 5; ++i) Run("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, :N)", {db::Bind{"N", i}});
  // None of these queries has an ORDER BY, so only the number of rows is checked, not which ones
  // come back.
  EXPECT_EQ(Run("SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE ROWNUM = 1").rows.size(), 1u);
  EXPECT_EQ(Run("SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0 AND ROWNUM <= 3").rows.size(), 3u);
  // The limit may come from a bind and stand before another condition. With :N = 3 the strict <
  // leaves two rows.
  EXPECT_EQ(Run("SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE ROWNUM < :N AND CHAVE = 0", {db::Bind{"N", 3}}).rows.size(),
            2u);
  auto numbered = Run("SELECT ROWNUM R, NUMERO FROM KORVA.CLAUSULA_IN");
  // Numbering starts at 1, so the fifth row, at index 4, carries 5.
  EXPECT_EQ(numbered.rows[4][0].AsInteger(), 5);
}

TEST_F(OracleTest, NullsSortLastAscendingAndFirstDescending) {
  // With one NULL and one value, the first row of each sort is enough to tell where the NULL went.
  Run("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, NULL)");
  Run("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (2, 5)");
  auto asc = Run("SELECT CHAVE FROM KORVA.CLAUSULA_IN ORDER BY NUMERO");
  EXPECT_EQ(asc.rows[0][0].AsInteger(), 2);
  auto desc = Run("SELECT CHAVE FROM KORVA.CLAUSULA_IN ORDER BY NUMERO DESC");
  EXPECT_EQ(desc.rows[0][0].AsInteger(), 1);
}

TEST_F(OracleTest, JoinsSubqueriesAndSetOperators) {
  Run("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, NUMERO) VALUES (1, 10)");
  Run("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, NUMERO) VALUES (2, 20)");
  // NUMERO 2 points at the invoice with key 2, leaving invoice 1 without a partner. The joins and
  // subqueries below depend on that.
  Run("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (7, 2)");
  EXPECT_EQ(Scalar("select nf.numero from korva_nfe.nota_fiscal nf "
                   "where nf.id_nota_fiscal in (select numero from korva.clausula_in where chave = 7)").AsInteger(), 20);
  // Because c.chave = 7 is in the ON clause, invoice 1 is kept with NULLs for c, and IS NULL then
  // counts it alone.
  EXPECT_EQ(Scalar("select count(*) from korva_nfe.nota_fiscal nf left outer join korva.clausula_in c "
                   "on (c.numero = nf.id_nota_fiscal and c.chave = 7) where c.chave is null").AsInteger(), 1);
  // The keys 1 and 2 minus the list's 2 leave one row.
  EXPECT_EQ(Scalar("select count(*) from (select id_nota_fiscal from korva_nfe.nota_fiscal minus "
                   "select numero from korva.clausula_in)").AsInteger(), 1);
  EXPECT_EQ(Scalar("select count(*) from korva_nfe.nota_fiscal nf where exists "
                   "(select 1 from korva.clausula_in c where c.numero = nf.id_nota_fiscal)").AsInteger(), 1);
  // UNION ALL keeps all the rows, 10, 20 and 2. ORDER BY 1 refers to the first column, not to a
  // constant.
  EXPECT_EQ(Run("select numero from korva_nfe.nota_fiscal union all select numero from korva.clausula_in "
                "order by 1").rows.size(), 3u);
  // DECODE yields 'dez' and 'vinte', and MAX compares them as text.
  EXPECT_EQ(Scalar("select max(decode(numero, 10, 'dez', 20, 'vinte', 'outro')) from korva_nfe.nota_fiscal").AsString(),
            "vinte");
  // The locking clause must be accepted and must not change which rows are returned.
  EXPECT_EQ(Run("select * from korva_nfe.nota_fiscal where id_nota_fiscal = 1 for update nowait").rows.size(), 1u);
}

TEST_F(OracleTest, DecodeMatchesNullWithNull) {
  // With = a NULL never matches a NULL, but DECODE treats two NULLs as equal.
  EXPECT_EQ(Scalar("SELECT DECODE(NULL, NULL, 'nulo', 'outro') FROM DUAL").AsString(), "nulo");
  // Without a match and without a default, DECODE gives NULL.
  EXPECT_EQ(Scalar("SELECT DECODE(1, 2, 'dois') FROM DUAL").IsNull(), true);
}

TEST_F(OracleTest, RowidAliasesAndSubqueriesInDml) {
  Run("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, NUMERO) VALUES (1, 10)");
  Run("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, NUMERO) VALUES (2, 20)");
  auto r = Run("SELECT ROWID, NUMERO FROM KORVA_NFE.NOTA_FISCAL WHERE NUMERO = 20");
  EXPECT_EQ(r.columns[0].name, "ROWID");
  EXPECT_EQ(r.columns[0].type, db::TFieldType::ftString);
  // The row id is kept as plain text and bound back in the next statement, so it must identify the
  // same row there.
  std::string rowid = r.rows[0][0].AsString();
  Run("UPDATE KORVA_NFE.NOTA_FISCAL nf SET nf.SERIE = 'X' WHERE nf.ROWID = :RID", {db::Bind{"RID", rowid}});
  EXPECT_EQ(Scalar("SELECT SERIE FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 2").AsString(), "X");
  // The subquery refers to the row being updated through nf. Row 1 takes the largest NUMERO among
  // the others, 20, and row 2 takes 10.
  Run("UPDATE KORVA_NFE.NOTA_FISCAL nf SET VALOR = (SELECT MAX(n2.NUMERO) FROM KORVA_NFE.NOTA_FISCAL n2 "
      "WHERE n2.ID_NOTA_FISCAL <> nf.ID_NOTA_FISCAL)");
  EXPECT_DOUBLE_EQ(Scalar("SELECT VALOR FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 1").AsFloat(), 20);
  // The rows come from a query: CHAVE is the constant 9 and NUMERO takes the keys 1 and 2, which
  // the DELETE below then looks up.
  Run("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) SELECT 9, ID_NOTA_FISCAL FROM KORVA_NFE.NOTA_FISCAL");
  EXPECT_EQ(Run("DELETE FROM KORVA_NFE.NOTA_FISCAL nf WHERE nf.ID_NOTA_FISCAL IN "
                "(SELECT c.NUMERO FROM KORVA.CLAUSULA_IN c WHERE c.CHAVE = 9)").rowsAffected, 2);
  // A date bound where TO_DATE expects a text is taken as the date.
  auto d = Scalar("SELECT TO_DATE(:D, 'DD/MM/YYYY HH24:MI:SS') FROM DUAL",
                  {db::Bind{"D", core::Variant::FromDate(core::EncodeDate(2026, 1, 2))}});
  EXPECT_DOUBLE_EQ(d.AsDateTime(), core::EncodeDate(2026, 1, 2));
}
