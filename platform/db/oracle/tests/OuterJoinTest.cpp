// Oracle's "(+)" outer joins in comma-joined queries.
#include "OracleTestSupport.h"

using namespace oratest;

namespace {

class OuterJoinTest : public OracleTest {
protected:
  void SetUp() override {
    OracleTest::SetUp();
    Run("CREATE TABLE KORVA.ITEM_T (ID NUMBER(9), NOTA NUMBER(9), PRODUTO NUMBER(9), TIPO CHAR(1))");
    Run("CREATE TABLE KORVA.PRODUTO_T (ID NUMBER(9), NOME VARCHAR2(20))");
    for (int id = 1; id <= 3; ++id)
      Run("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, NUMERO) VALUES (:ID, :N)",
          {db::Bind{"ID", id}, db::Bind{"N", 100 + id}});
    // Note 1: two items (one of product 7, which exists), note 2: one item
    // of type B with an unknown product, note 3: none.
    Run("INSERT INTO KORVA.ITEM_T VALUES (10, 1, 7, 'A')");
    Run("INSERT INTO KORVA.ITEM_T VALUES (11, 1, 8, 'B')");
    Run("INSERT INTO KORVA.ITEM_T VALUES (12, 2, 9, 'B')");
    Run("INSERT INTO KORVA.PRODUTO_T VALUES (7, 'Picanha')");
    Run("INSERT INTO KORVA.PRODUTO_T VALUES (8, 'Cupim')");
  }

  // The rows as "a|b|c" lines (Null as "-").
  std::vector<std::string> Rows(const std::string& sql) {
    std::vector<std::string> out;
    for (const auto& row : Run(sql).rows) {
      std::string line;
      for (size_t i = 0; i < row.size(); ++i) line += (i ? "|" : "") + (row[i].IsNull() ? "-" : row[i].AsString());
      out.push_back(line);
    }
    return out;
  }
};

using Lines = std::vector<std::string>;

TEST_F(OuterJoinTest, MarkedTablesBecomeLeftJoinsWithTheirConditions) {
  struct Case { const char* sql; Lines rows; };
  const Case cases[] = {
      {"SELECT N.ID_NOTA_FISCAL, I.ID FROM KORVA_NFE.NOTA_FISCAL N, KORVA.ITEM_T I "
       "WHERE N.ID_NOTA_FISCAL = I.NOTA(+) ORDER BY 1, 2",
       {"1|10", "1|11", "2|12", "3|-"}},
      // The marked table listed first, the mark on the left.
      {"SELECT N.ID_NOTA_FISCAL, I.ID FROM KORVA.ITEM_T I, KORVA_NFE.NOTA_FISCAL N "
       "WHERE I.NOTA(+) = N.ID_NOTA_FISCAL ORDER BY 1, 2",
       {"1|10", "1|11", "2|12", "3|-"}},
      // A constant on the marked side belongs to the join ...
      {"SELECT N.ID_NOTA_FISCAL, I.ID FROM KORVA_NFE.NOTA_FISCAL N, KORVA.ITEM_T I "
       "WHERE N.ID_NOTA_FISCAL = I.NOTA(+) AND I.TIPO(+) = 'B' ORDER BY 1",
       {"1|11", "2|12", "3|-"}},
      // ... without the mark it filters the joined rows.
      {"SELECT N.ID_NOTA_FISCAL, I.ID FROM KORVA_NFE.NOTA_FISCAL N, KORVA.ITEM_T I "
       "WHERE N.ID_NOTA_FISCAL = I.NOTA(+) AND I.TIPO = 'B' ORDER BY 1",
       {"1|11", "2|12"}},
      // Chained: note -> item -> product, and rows without a match elsewhere.
      {"SELECT N.NUMERO, I.ID, P.NOME FROM KORVA_NFE.NOTA_FISCAL N, KORVA.PRODUTO_T P, KORVA.ITEM_T I "
       "WHERE P.ID(+) = I.PRODUTO AND I.NOTA(+) = N.ID_NOTA_FISCAL ORDER BY 1, 2",
       {"101|10|Picanha", "101|11|Cupim", "102|12|-", "103|-|-"}},
      // Anti-join: the rows the outer table has no partner for.
      {"SELECT N.ID_NOTA_FISCAL FROM KORVA_NFE.NOTA_FISCAL N, KORVA.ITEM_T I "
       "WHERE N.ID_NOTA_FISCAL = I.NOTA(+) AND I.ID IS NULL",
       {"3"}},
      // An order's product lookup: without a matching item every product
      // is still found (the NVL on the outer side runs after the join).
      {"SELECT PR.NOME FROM KORVA.PRODUTO_T PR, KORVA.ITEM_T I, KORVA_NFE.NOTA_FISCAL N "
       "WHERE I.NOTA(+) = N.ID_NOTA_FISCAL AND PR.ID = NVL(I.PRODUTO, PR.ID) AND N.ID_NOTA_FISCAL = 3 ORDER BY 1",
       {"Cupim", "Picanha"}},
      // The permit item query's shape: a grouped select over the join, the
      // outer side's columns decoded and grouped, window totals over groups.
      {"SELECT TMP.*, DECODE(NOTA_INI, NOTA_FIM, TO_CHAR(NOTA_INI), NOTA_INI || ' a ' || NOTA_FIM) NOTAS FROM ("
       "SELECT DECODE(C.NOME, NULL, 'Sem nome', C.NOME) DESCRICAO, COUNT(*) QTD, "
       "MIN(MIN(N.NUMERO)) OVER() NOTA_INI, MAX(MAX(N.NUMERO)) OVER() NOTA_FIM "
       "FROM KORVA_NFE.NOTA_FISCAL N, KORVA.ITEM_T ITEM, KORVA.PRODUTO_T C "
       "WHERE ITEM.NOTA = N.ID_NOTA_FISCAL AND ITEM.PRODUTO = C.ID(+) GROUP BY C.NOME) TMP ORDER BY 1",
       {"Cupim|1|101|102|101 a 102", "Picanha|1|101|102|101 a 102", "Sem nome|1|101|102|101 a 102"}},
      // Unqualified marked columns, and a join inside a subquery.
      {"SELECT COUNT(*) FROM KORVA_NFE.NOTA_FISCAL N WHERE EXISTS (SELECT 1 FROM KORVA.ITEM_T I, KORVA.PRODUTO_T P "
       "WHERE I.NOTA = N.ID_NOTA_FISCAL AND I.PRODUTO = P.ID(+) AND NOME(+) = 'Cupim' AND P.ID IS NULL)",
       {"2"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Rows(c.sql), c.rows) << c.sql;
}

TEST_F(OuterJoinTest, JoinsOracleRefusesAreRefusedWithItsErrors) {
  struct Case { const char* sql; const char* error; };
  const Case cases[] = {
      {"SELECT 1 FROM KORVA_NFE.NOTA_FISCAL N, KORVA.ITEM_T I, KORVA.PRODUTO_T P "
       "WHERE I.PRODUTO(+) = P.ID(+)",
       "ORA-01468: a predicate may reference only one outer-joined table"},
      {"SELECT 1 FROM KORVA_NFE.NOTA_FISCAL N, KORVA.ITEM_T I WHERE N.ID_NOTA_FISCAL = I.NOTA(+) OR I.ID = 1",
       "ORA-01719: outer join operator (+) not allowed in operand of OR or IN"},
      {"SELECT 1 FROM KORVA_NFE.NOTA_FISCAL N JOIN KORVA.ITEM_T I ON I.NOTA = N.ID_NOTA_FISCAL, KORVA.PRODUTO_T P "
       "WHERE P.ID(+) = I.PRODUTO",
       "ORA-25156: old style outer join (+) cannot be used with ANSI joins"},
      {"SELECT 1 FROM KORVA.ITEM_T I, KORVA.PRODUTO_T P WHERE I.PRODUTO(+) = P.ID AND P.ID(+) = I.PRODUTO",
       "ORA-01416: two tables cannot be outer-joined to each other"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.sql), c.error) << c.sql;
}

}  // namespace
