// The anonymous blocks the module sends, as it writes them (lines joined
// with CR LF), run on the host schemas with seeded rows: the audit row, the
// lot stamp, the NF-e and CT-e status blocks, the NF-e regeneration and the
// box transfers through the MASTER link.
#include <gtest/gtest.h>

#include "host/Emulation.h"
#include "host/SchemaLoader.h"
#include "platform/core/DateTime.h"
#include "platform/core/Text.h"
#include "platform/db/HostObjects.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"
#include "testkit/DbFixture.h"

namespace {

using testkit::Row;

// Every line gets a CR LF, the last one included: Lines({"a", "b"}) gives "a\r\nb\r\n".
std::string Lines(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* l : lines) out += std::string(l) + "\r\n";
  return out;
}

// The same list is loaded into the local database and into the one behind MASTER, so a table name
// resolves with or without the link suffix.
const std::vector<std::string> kSchemas = {"KORVA",     "KORVA_FIS",         "KORVA_FIN",         "KORVA_MAT",
                                           "KORVA_VEN", "KORVA_PCP",         "KORVA_NFE",         "KORVA_NFE_SITUACAO",
                                           "KORVA_VEN_PEDIDOS", "KORVA_VEN_TRANSFERENCIA"};

// Gives each test a local session, a second database reached through the MASTER link and a clock
// stopped at 15/03/2026 10:30. The derived fixtures call this SetUp first and then seed their own
// rows.
class ModuleBlocksTest : public testkit::DbTest {
protected:
  testkit::DbFixtureOptions Options() const override {
    testkit::DbFixtureOptions o;
    o.schemas = kSchemas;
    return o;
  }
  void SetUp() override {
    // The clock is fixed before the base SetUp, so anything that reads the time while the schemas
    // load already sees the fixed date.
    core::SetClock(std::make_shared<core::FixedClock>(core::EncodeDate(2026, 3, 15) + core::EncodeTime(10, 30, 0, 0)));
    testkit::DbTest::SetUp();
    // The link is looked up through the local session, so this has to follow the base SetUp. The
    // pointer refers to a session that this fixture does not own.
    remote = &db::sqlite::RemoteSession(fx->Session(), "MASTER");
    host::LoadSchemas(*remote, kSchemas);
  }
  void TearDown() override {
    testkit::DbTest::TearDown();
    // The fixed clock is removed last, so it still applies while the base class tears down, and
    // later tests do not inherit it.
    core::SetClock(nullptr);
  }
  void Run(const std::string& sql, std::vector<db::Bind> binds = {}) { fx->Session().Execute(sql, binds); }
  // Returns the Oracle message, or an empty string when the statement succeeds. Exceptions of
  // other types are not caught and fail the test.
  std::string ErrorOf(const std::string& sql, std::vector<db::Bind> binds = {}) {
    try {
      fx->Session().Execute(sql, binds);
    } catch (const db::EOracleError& e) {
      return e.Message();
    }
    return "";
  }
  // The mode is kept per session, so the local and the remote side have to be asked separately. It
  // reads 1 while replication mode is on and 0 when it is off.
  core::Variant Mode(db::Connection& s) {
    return db::HostObjects::Instance().SessionVariable(s, host::emulation::kReplicationMode);
  }
  db::Connection* remote = nullptr;
};

TEST_F(ModuleBlocksTest, AuditBlockCommitsTheSessionAndSwallowsItsOwnFailure) {
  // The insert and the commit sit in an inner block with its own handler. When the insert fails,
  // control jumps past the commit to the handler, which does nothing, and the outer block ends
  // normally.
  const std::string block = Lines({"begin", " begin", "  insert into KORVA.LOG_KORVA (USUARIO, DATA, FORM, ACTION, OBSERVACAO)",
                                   "    values (USER, sysdate, :form, :action, :log ); ", "  commit;",
                                   " EXCEPTION WHEN others THEN", "   null;", " end;", "end;"});
  fx->Session().StartTransaction();
  // This row is unrelated to the audit and is still uncommitted when the block runs, so it shows
  // how far the block's commit reaches.
  Run("INSERT INTO KORVA.PARAMETERS (NAME) VALUES ('pendente')");
  Run(block, {db::Bind{"form", "TF_Nota"}, db::Bind{"action", "Gravar"}, db::Bind{"log", "Nota 5 alterada"}});
  // The commit inside the block ends the pending work, yet the session must still report a
  // transaction so that the caller's own Rollback or Commit stays valid.
  EXPECT_TRUE(fx->Session().InTransaction());
  fx->Session().Rollback();  // the block already committed the pending row
  EXPECT_EQ(fx->Count("KORVA.PARAMETERS"), 1);
  // USER gives KORVA and sysdate gives the fixed clock, so the whole row can be compared as one
  // string.
  EXPECT_EQ(fx->Scalar("SELECT USUARIO || '|' || TO_CHAR(DATA, 'DD/MM/YYYY HH24:MI') || '|' || FORM || '|' || ACTION "
                       "|| '|' || OBSERVACAO FROM KORVA.LOG_KORVA")
                .AsString(),
            "KORVA|15/03/2026 10:30|TF_Nota|Gravar|Nota 5 alterada");
  // A text the column cannot hold fails the insert, silently.
  Run(block, {db::Bind{"form", "TF_Nota"}, db::Bind{"action", "Gravar"}, db::Bind{"log", std::string(4001, 'x')}});
  // Run does not catch errors, so reaching this line shows that the second call raised nothing.
  // The count is still the one row from the first call.
  EXPECT_EQ(fx->Count("KORVA.LOG_KORVA"), 1);
  // The log must hold the statement exactly as sent, with its CR LF line ends and with bind names
  // in place of values.
  EXPECT_EQ(fx->LoggedSql().back(), block);
}

// Seeds a chain from company to order, order line, line lot and entry lot. Entry lots 1, 2 and 3
// lead back to order 10, lot 4 to order 11 and lot 5 to order 12.
class LotStampTest : public ModuleBlocksTest {
protected:
  void SetUp() override {
    ModuleBlocksTest::SetUp();
    // SIF is a number here but text in LOTE_ENTRADA, which is why the block joins them through
    // TO_CHAR.
    fx->Seed("KORVA_FIS.EMPRESA", {{{"CODIGO_EMPRESA", 1}, {"SIF", 1234}}, {{"CODIGO_EMPRESA", 2}, {"SIF", 999}}});
    fx->Seed("KORVA_VEN.PEDIDO", {{{"SEQUENCIAL_PEDIDO", 10}, {"CODIGO_EMPRESA", 1}},
                                  {{"SEQUENCIAL_PEDIDO", 11}, {"CODIGO_EMPRESA", 1}},
                                  {{"SEQUENCIAL_PEDIDO", 12}, {"CODIGO_EMPRESA", 2}}});
    // Product 5 appears in all three orders and order 10 has two products, so neither the order
    // nor the product alone picks out a single line.
    fx->Seed("KORVA_VEN.ITEM_PEDIDO",
             {{{"SEQUENCIAL_ITEM_PEDIDO", 100}, {"SEQUENCIAL_PEDIDO", 10}, {"SEQUENCIAL_PRODUTO", 5}},
              {{"SEQUENCIAL_ITEM_PEDIDO", 101}, {"SEQUENCIAL_PEDIDO", 10}, {"SEQUENCIAL_PRODUTO", 6}},
              {{"SEQUENCIAL_ITEM_PEDIDO", 110}, {"SEQUENCIAL_PEDIDO", 11}, {"SEQUENCIAL_PRODUTO", 5}},
              {{"SEQUENCIAL_ITEM_PEDIDO", 120}, {"SEQUENCIAL_PEDIDO", 12}, {"SEQUENCIAL_PRODUTO", 5}}});
    fx->Seed("KORVA_VEN.ITEM_PEDIDO_LOTE", {{{"ID_ITEM_PEDIDO_LOTE", 1000}, {"SEQUENCIAL_ITEM_PEDIDO", 100}},
                                            {{"ID_ITEM_PEDIDO_LOTE", 1001}, {"SEQUENCIAL_ITEM_PEDIDO", 101}},
                                            {{"ID_ITEM_PEDIDO_LOTE", 1100}, {"SEQUENCIAL_ITEM_PEDIDO", 110}},
                                            {{"ID_ITEM_PEDIDO_LOTE", 1200}, {"SEQUENCIAL_ITEM_PEDIDO", 120}}});
    // Lot 3 comes from another plant's SIF; lot 5 belongs to an order
    // outside the selection.
    fx->Seed("KORVA_PCP.LOTE_ENTRADA", {{{"ID_LOTE_ENTRADA", 1}, {"ID_ITEM_PEDIDO_LOTE", 1000}, {"CODIGO_SIF", "1234"}},
                                        {{"ID_LOTE_ENTRADA", 2}, {"ID_ITEM_PEDIDO_LOTE", 1001}, {"CODIGO_SIF", "1234"}},
                                        {{"ID_LOTE_ENTRADA", 3}, {"ID_ITEM_PEDIDO_LOTE", 1000}, {"CODIGO_SIF", "777"}},
                                        {{"ID_LOTE_ENTRADA", 4}, {"ID_ITEM_PEDIDO_LOTE", 1100}, {"CODIGO_SIF", "1234"}},
                                        {{"ID_LOTE_ENTRADA", 5}, {"ID_ITEM_PEDIDO_LOTE", 1200}, {"CODIGO_SIF", "999"}}});
    // The list that the whole-selection block reads: key 0 selects orders 10 and 11 and leaves out
    // 12.
    fx->Seed("KORVA.CLAUSULA_IN", {{{"CHAVE", 0}, {"NUMERO", 10}}, {{"CHAVE", 0}, {"NUMERO", 11}}});
  }
  // The select text opens the cursor's parenthesis and the scope has to close it, so the last
  // scope line must end with ")". The loop reads REG.ID_LOTE_ENTRADA, so a replacement select must
  // still return that column.
  static std::string Block(std::initializer_list<const char*> scope, const char* select = "FOR REG IN (SELECT LE.ID_LOTE_ENTRADA") {
    std::string out = Lines({"BEGIN", select, "FROM KORVA_FIS.EMPRESA E,", "KORVA_VEN.PEDIDO P,", "KORVA_VEN.ITEM_PEDIDO IP,",
                             "KORVA_VEN.ITEM_PEDIDO_LOTE IPL,", "KORVA_PCP.LOTE_ENTRADA LE",
                             "WHERE E.CODIGO_EMPRESA = P.CODIGO_EMPRESA", "AND P.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO",
                             "AND IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO",
                             "AND IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE", "AND TO_CHAR(E.SIF) = LE.CODIGO_SIF"});
    out += Lines(scope);
    out += Lines({"LOOP", "UPDATE KORVA_PCP.LOTE_ENTRADA", "SET TIPO_DOCUMENTO = :TIPO_DOCUMENTO,",
                  "NUMERO_DOCUMENTO = :NUMERO_DOCUMENTO", "WHERE ID_LOTE_ENTRADA = REG.ID_LOTE_ENTRADA;", "END LOOP;",
                  "END;"});
    return out;
  }
  // Writes each lot as its id, document type and number. Lot 1 stamped with G and 555 gives "1G555
  // "; an unstamped lot 3 gives "3- ", since a NULL number adds nothing to the concatenation.
  std::string Stamps() {
    std::string out;
    db::StatementResult r = fx->Session().Execute(
        "SELECT ID_LOTE_ENTRADA, NVL(TIPO_DOCUMENTO, '-') || NUMERO_DOCUMENTO FROM KORVA_PCP.LOTE_ENTRADA ORDER BY 1",
        *std::make_unique<std::vector<db::Bind>>());
    for (const auto& row : r.rows) out += row[0].AsString() + row[1].AsString() + " ";
    return out;
  }
};

TEST_F(LotStampTest, WholeSelectionStampsTheLotsOfTheCompanysSifOnly) {
  Run(Block({"AND IP.SEQUENCIAL_PEDIDO IN (select numero from korva.clausula_in where chave = 0))"}),
      {db::Bind{"TIPO_DOCUMENTO", "G"}, db::Bind{"NUMERO_DOCUMENTO", 555}});
  // Lot 3 is skipped because its SIF 777 differs from the company's 1234. Lot 5 matches its own
  // company's 999, but order 12 is not in the list.
  EXPECT_EQ(Stamps(), "1G555 2G555 3- 4G555 5- ");
}

TEST_F(LotStampTest, PerItemStampsOneOrderLineAndCommitsNothing) {
  fx->Session().StartTransaction();
  // This variant carries a comment inside the SELECT, which must not disturb the parsing of the
  // cursor.
  Run(Block({"AND IP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO", "AND IP.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO)"},
            "FOR REG IN (SELECT /*PRG# 6111*/ LE.ID_LOTE_ENTRADA"),
      {db::Bind{"SEQUENCIAL_PEDIDO", 10}, db::Bind{"SEQUENCIAL_PRODUTO", 5}, db::Bind{"TIPO_DOCUMENTO", "C"},
       db::Bind{"NUMERO_DOCUMENTO", 77}});
  EXPECT_EQ(Stamps(), "1C77 2- 3- 4- 5- ");
  // The block has no commit, so the caller's rollback must remove the stamp again.
  fx->Session().Rollback();
  EXPECT_EQ(Stamps(), "1- 2- 3- 4- 5- ");
}

class NfeStatusTest : public ModuleBlocksTest {
protected:
  void SetUp() override {
    ModuleBlocksTest::SetUp();
    // SEQUENCIAL_NOTA 70 ties the invoice to the items seeded in the regeneration test, and ORIGEM
    // 'F' makes that block enter its item loop.
    fx->Seed("KORVA_NFE.NOTA_FISCAL", {{{"ID_NOTA_FISCAL", 7}, {"SITUACAO", "D"}, {"SEQUENCIAL_NOTA", 70}, {"ORIGEM", "F"}}});
  }
  // The text goes straight into the SELECT list, so a caller can pass an expression that joins
  // several columns into one string.
  std::string Nota(const std::string& columns) {
    return fx->Scalar("SELECT " + columns + " FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 7").AsString();
  }
};

TEST_F(NfeStatusTest, StateBlocksWriteTheRowAndCommit) {
  fx->Session().StartTransaction();
  Run(Lines({"begin", "  update korva_nfe.nota_fiscal", "     set situacao = 'P',",
             "         usuario_transmissao = trim(user)", "   where id_nota_fiscal = :id_nota_fiscal;", "  commit;",
             "end;"}),
      {db::Bind{"id_nota_fiscal", 7}});
  // The block has already committed, so this rollback must not bring back status 'D'.
  fx->Session().Rollback();
  EXPECT_EQ(Nota("SITUACAO || USUARIO_TRANSMISSAO"), "PKORVA");
  Run(Lines({"begin", "  update korva_nfe.nota_fiscal", "     set situacao = 'A',",
             "         data_autorizacao = TO_DATE(:data_autorizacao,'dd/MM/YYYY HH24:MI:ss'),",
             "         numero_protocolo = :protocolo", "   where id_nota_fiscal = :id_nota_fiscal;", "  commit;",
             "end;"}),
      {db::Bind{"data_autorizacao", "14/03/2026 09:15:30"}, db::Bind{"protocolo", "135260000012345"},
       db::Bind{"id_nota_fiscal", 7}});
  // Reading the date back with its seconds shows that the mixed-case mask in the block was
  // understood in full.
  EXPECT_EQ(Nota("SITUACAO || TO_CHAR(DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS') || NUMERO_PROTOCOLO"),
            "A14/03/2026 09:15:30135260000012345");
}

TEST_F(NfeStatusTest, CancellationRunsInReplicationModeAndLeavesItOnAnyError) {
  // The mode is a session variable, not row data, so undoing the update would not reset it. That
  // is why the block switches it off on the normal path and again in the handler before raising
  // the error on.
  const std::string block = Lines(
      {"begin", "  korva.pkg_rpl.enable_replication_mode;", "  update korva_nfe.nota_fiscal",
       "     set xml_cancelamento = :xml_cancelamento,", "         numero_protocolo_cancelamento = :protocolo,",
       "         situacao = 'C',", "         data_cancelamento = TO_DATE(:data_cancelamento,'dd/MM/YYYY HH24:MI:ss')",
       "   where id_nota_fiscal = :id_nota_fiscal;", "  korva.pkg_rpl.disable_replication_mode;", "  commit;",
       "exception", "  when others then", "    korva.pkg_rpl.disable_replication_mode;", "    raise;", "end;"});
  std::vector<int> modes;
  auto& objects = db::HostObjects::Instance();
  // A protocol of 31 characters does not fit the column's 30, so the UPDATE fails after the mode
  // was switched on and the handler has to run.
  EXPECT_EQ(ErrorOf(block, {db::Bind{"xml_cancelamento", "<procCancNFe/>"}, db::Bind{"protocolo", std::string(31, '1')},
                            db::Bind{"data_cancelamento", "15/03/2026 10:00:00"}, db::Bind{"id_nota_fiscal", 7}}),
            "ORA-12899: value too large for column \"KORVA_NFE\".\"NOTA_FISCAL\".\"NUMERO_PROTOCOLO_CANCELAMENTO\" "
            "(actual: 31, maximum: 30)");
  EXPECT_EQ(Mode(fx->Session()).AsInteger(), 0);
  // The failed UPDATE also set the status to 'C'; none of its columns may be changed.
  EXPECT_EQ(Nota("SITUACAO"), "D");
  // The same block with a protocol that fits takes the normal path, on a session that has just
  // been through the handler.
  Run(block, {db::Bind{"xml_cancelamento", "<procCancNFe/>"}, db::Bind{"protocolo", "135260000099999"},
              db::Bind{"data_cancelamento", "15/03/2026 10:00:00"}, db::Bind{"id_nota_fiscal", 7}});
  EXPECT_EQ(Nota("SITUACAO || NUMERO_PROTOCOLO_CANCELAMENTO || XML_CANCELAMENTO || TO_CHAR(DATA_CANCELAMENTO, 'HH24')"),
            "C135260000099999<procCancNFe/>10");
  EXPECT_EQ(objects.SessionVariable(fx->Session(), host::emulation::kReplicationMode).AsInteger(), 0);
}

TEST_F(NfeStatusTest, CteCancellationSetsTheUserAndCallsThePackage) {
  std::vector<std::string> calls;
  // A recorder stands in for the package procedure. It captures the local list by reference, so it
  // may be called only while this test is running.
  db::HostObjects::Instance().RegisterProcedure("KORVA_FIS.PKG_CTE.CANCELAR_CTE", [&calls](db::HostCall& call) {
    // The user is asked for through the call's own session, so the answer shows whether
    // SET_USUARIO on the line before took effect there.
    std::string user = core::VarToStr(call.session.Execute("SELECT KORVA.PKG_KORVA.GET_USUARIO FROM DUAL").rows[0][0]);
    calls.push_back(call.args[0].AsString() + "|" + core::VarToStr(call.args[1]) + "|" + call.args[2].AsString() + "|" + user);
  });
  Run(Lines({"begin", "  KORVA.PKG_KORVA.SET_USUARIO(USER);",
             "  korva_fis.pkg_cte.cancelar_cte(:id_cte, :data_cancelamento, 'C');", "end;"}),
      {db::Bind{"id_cte", 31}, db::Bind{"data_cancelamento", "15/03/2026 10:00:00"}});
  // The date reaches the procedure as the bound text, unchanged, and the literal 'C' arrives as
  // the third argument.
  EXPECT_EQ(calls, (std::vector<std::string>{"31|15/03/2026 10:00:00|C|KORVA"}));
}

TEST_F(NfeStatusTest, RegenerationRebuildsTheInvoiceAndItsItemsInReplicationMode) {
  // Items 701 and 702 belong to note 70. Item 801 belongs to note 80 and must not be visited.
  fx->Seed("KORVA_VEN.ITEM_SAIDA_PRODUTO",
           {{{"ID_ITEM_SAIDA_PRODUTO", 701}, {"SEQUENCIAL_NOTA_SAIDA", 70}, {"SEQUENCIAL_PRODUTO", 5}},
            {{"ID_ITEM_SAIDA_PRODUTO", 702}, {"SEQUENCIAL_NOTA_SAIDA", 70}, {"SEQUENCIAL_PRODUTO", 6}},
            {{"ID_ITEM_SAIDA_PRODUTO", 801}, {"SEQUENCIAL_NOTA_SAIDA", 80}, {"SEQUENCIAL_PRODUTO", 6}}});
  std::vector<std::string> calls;
  bool failItem = false;
  auto& objects = db::HostObjects::Instance();
  // Builds one handler per procedure. The name is captured by value because the parameter is gone
  // once record returns; the list and the flag are captured by reference, so setting failItem
  // later changes handlers that are already registered.
  auto record = [&](const char* what) {
    return [&calls, &failItem, what, this](db::HostCall& call) {
      calls.push_back(std::string(what) + "(" + call.args[0].AsString() + "," + call.args[1].AsString() + "," +
                      call.args[2].AsString() + ") rpl=" + core::VarToStr(Mode(call.session)));
      // Each call adds one to the protocol number through the block's own session. The column thus
      // counts the calls whose work was kept, and a rollback of the block takes the count back.
      call.session.Execute("UPDATE KORVA_NFE.NOTA_FISCAL SET NUMERO_PROTOCOLO = NVL(NUMERO_PROTOCOLO, 0) + 1");
      // The failure comes after the update, so the failing call has also written something that
      // must be undone.
      if (failItem && std::string(what) == "item")
        throw db::EOracleError(20010, "ORA-20010: Item sem classificação fiscal");
    };
  };
  objects.RegisterProcedure("KORVA_NFE.PKG_NOTA_FISCAL.GERAR_NFE", record("nfe"));
  objects.RegisterProcedure("KORVA_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE", record("item"));
  // The variables take their types from the table's columns. The commit stands before the mode is
  // switched off, so the rows are committed while replication mode is still on.
  const std::string block = Lines(
      {"declare", "  v_sequencial_nota korva_nfe.nota_fiscal.sequencial_nota%type;",
       "  v_origem korva_nfe.nota_fiscal.origem%type;", "begin", "  korva.pkg_rpl.enable_replication_mode;",
       "  select sequencial_nota, origem", "    into v_sequencial_nota, v_origem", "    from korva_nfe.nota_fiscal",
       "   where id_nota_fiscal = :p_id_nota_fiscal;", "  korva_nfe.pkg_nota_fiscal.gerar_nfe(v_sequencial_nota, v_origem, 1);",
       "  if v_origem = 'F' then",
       "    for r in (select i.id_item_saida_produto from korva_ven.item_saida_produto i",
       "               where i.sequencial_nota_saida = v_sequencial_nota order by 1) loop",
       "      korva_nfe.pkg_item_nota.gerar_item_nfe(r.id_item_saida_produto, v_origem, 1);", "    end loop;",
       "  end if;", "  commit;", "  korva.pkg_rpl.disable_replication_mode;", "exception", "  when others then",
       "    korva.pkg_rpl.disable_replication_mode;", "    raise;", "end;"});
  Run(block, {db::Bind{"p_id_nota_fiscal", 7}});
  // The invoice comes first and then its items in id order, each call seeing the mode switched on.
  EXPECT_EQ(calls, (std::vector<std::string>{"nfe(70,F,1) rpl=1", "item(701,F,1) rpl=1", "item(702,F,1) rpl=1"}));
  // One invoice call and two item calls take the empty column to 3.
  EXPECT_EQ(Nota("NUMERO_PROTOCOLO"), "3");
  EXPECT_EQ(Mode(fx->Session()).AsInteger(), 0);
  // A failing item: the mode is left, the error goes on, nothing of the run stays.
  calls.clear();
  failItem = true;
  EXPECT_EQ(ErrorOf(block, {db::Bind{"p_id_nota_fiscal", 7}}), "ORA-20010: Item sem classificação fiscal");
  // The invoice and item 701 were called; the error ends the loop before item 702.
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(Mode(fx->Session()).AsInteger(), 0);
  // The two calls had raised the number from 3 to 5. The error leaves the block, so both updates
  // are undone although the test opened no transaction.
  EXPECT_EQ(Nota("NUMERO_PROTOCOLO"), "3");
  // No invoice has id 99, so the SELECT INTO fails before any procedure is called, and the handler
  // passes that error on as well.
  EXPECT_EQ(ErrorOf(block, {db::Bind{"p_id_nota_fiscal", 99}}), "ORA-01403: no data found");
}

// Both databases start with the same box 50, so each test can tell which side a statement really
// touched.
class BoxTransferTest : public ModuleBlocksTest {
protected:
  void SetUp() override {
    ModuleBlocksTest::SetUp();
    // Starting the remote sequence at 9000 makes an id drawn there easy to tell from a local one,
    // which starts at 1.
    remote->Execute("DROP SEQUENCE KORVA_VEN.SQ_ITEM_PEDIDO_LOTE");
    remote->Execute("CREATE SEQUENCE KORVA_VEN.SQ_ITEM_PEDIDO_LOTE START WITH 9000");
    // Columns 8 and 9 at the end of the row are not in the block's copy list, so they show up
    // empty in a copied box and filled in an original.
    Row box{{"ID_ITEM_PEDIDO_LOTE", 50}, {"SEQUENCIAL_ITEM_PEDIDO", 100}, {"ID_LOTE", 3},
            {"PESO", 24.5},           {"NUMERO_CAIXA", 123456},        {"SEQUENCIAL_PRODUTO", 5},
            {"QUANTIDADE", 1},        {"LIBERADO", 0},                 {"USUARIO_CRIACAO", "EXPEDICAO"},
            {"SEQUENCIAL_CONTA_CORRENTE", 8}, {"ID_ITEM_SAIDA_PRODUTO", 9}};
    fx->Seed("KORVA_VEN.ITEM_PEDIDO_LOTE", {box});
    fx->Seed("KORVA_VEN.ITEM_PEDIDO_LOTE@MASTER", {box});
  }
  // The block that moves a box from one database to the other.
  static std::string CopyAndDelete(const char* to, const char* from, const char* sequence) {
    // The insert and the select below are matched by position, sixteen columns each, so a change
    // to one list needs the same change in the other.
    std::string copy = std::string("  insert into korva_ven.item_pedido_lote") + to +
                       " (id_item_pedido_lote, sequencial_item_pedido, id_lote, peso, numero_caixa, data_producao,"
                       " sequencial_produto, quantidade, data_movimentacao, peso_embalagem, distribuido, id_lote_validade,"
                       " id_item_prateleira, codigo_almoxarifado, liberado, usuario_criacao)";
    // Four values are not taken from the source: the id comes from the sequence, the order line
    // from the bind, the released flag becomes 1 and the creator becomes the current user.
    std::string select = std::string("  select ") + sequence +
                         ", :seq_item_pedido_destino, id_lote, peso, numero_caixa, data_producao, sequencial_produto,"
                         " quantidade, data_movimentacao, peso_embalagem, distribuido, id_lote_validade,"
                         " id_item_prateleira, codigo_almoxarifado, 1, user";
    std::string source = std::string("    from korva_ven.item_pedido_lote") + from +
                         " where id_item_pedido_lote = :id_item_pedido_lote;";
    // The source is deleted only after the copy, so a failed insert leaves the box where it was.
    // The block does not commit; that is left to the caller.
    std::string del = std::string("  delete korva_ven.item_pedido_lote") + from +
                      " where id_item_pedido_lote = :id_item_pedido_lote;";
    // Both databases are written, so the mode is switched on at both ends and off again at both on
    // either path. The c_str pointers stay valid because the strings outlive the call to Lines.
    return Lines({"begin", "  korva.pkg_rpl.enable_replication_mode;", "  korva.pkg_rpl.enable_replication_mode@master;",
                  copy.c_str(), select.c_str(), source.c_str(), del.c_str(), "  korva.pkg_rpl.disable_replication_mode;",
                  "  korva.pkg_rpl.disable_replication_mode@master;", "exception", "  when others then",
                  "    korva.pkg_rpl.disable_replication_mode;", "    korva.pkg_rpl.disable_replication_mode@master;",
                  "    raise;", "end;"});
  }
  // Lists the boxes in id order, with fields split by colons and a decimal comma in the weight.
  // NULL fields are empty, so a copied box ends in "KORVA::".
  std::string Boxes(const std::string& table) {
    std::string out;
    auto r = fx->Session().Execute(
        "SELECT ID_ITEM_PEDIDO_LOTE || ':' || SEQUENCIAL_ITEM_PEDIDO || ':' || NUMERO_CAIXA || ':' || PESO || ':' || "
        "LIBERADO || ':' || USUARIO_CRIACAO || ':' || SEQUENCIAL_CONTA_CORRENTE || ':' || ID_ITEM_SAIDA_PRODUTO FROM " +
            table + " ORDER BY 1");
    for (const auto& row : r.rows) out += row[0].AsString() + " ";
    return out;
  }
};

TEST_F(BoxTransferTest, LocalBoxIsCopiedToTheRemoteOrderWithANewIdAndDeleted) {
  fx->Session().StartTransaction();
  // The id has to come from the sequence of the database that receives the row, here the remote
  // one.
  Run(CopyAndDelete("@master", "", "korva_ven.sq_item_pedido_lote.nextval@master"),
      {db::Bind{"id_item_pedido_lote", 50}, db::Bind{"seq_item_pedido_destino", 200}});
  fx->Session().Commit();
  EXPECT_EQ(Boxes("KORVA_VEN.ITEM_PEDIDO_LOTE"), "");
  EXPECT_EQ(Boxes("KORVA_VEN.ITEM_PEDIDO_LOTE@MASTER"), "50:100:123456:24,5:0:EXPEDICAO:8:9 9000:200:123456:24,5:1:KORVA:: ");
  EXPECT_EQ(Mode(fx->Session()).AsInteger(), 0);
  EXPECT_EQ(Mode(*remote).AsInteger(), 0);
}

TEST_F(BoxTransferTest, RemoteBoxComesBackWithALocalIdAndAFailureUndoesBothSides) {
  Run(CopyAndDelete("", "@master", "korva_ven.sq_item_pedido_lote.nextval"),
      {db::Bind{"id_item_pedido_lote", 50}, db::Bind{"seq_item_pedido_destino", 300}});
  EXPECT_EQ(Boxes("KORVA_VEN.ITEM_PEDIDO_LOTE@MASTER"), "");
  // The local sequence gives 1, so the returned box is listed ahead of the local box 50 that was
  // there from the start.
  EXPECT_EQ(Boxes("KORVA_VEN.ITEM_PEDIDO_LOTE"), "1:300:123456:24,5:1:KORVA:: 50:100:123456:24,5:0:EXPEDICAO:8:9 ");
  // No target item: the copy fails, both modes are switched off, and the
  // transfer's transaction rolls back what it did.
  fx->Session().StartTransaction();
  // This delete gives the transaction a change of its own, so the rollback below has something to
  // restore even though the copy itself fails.
  Run("DELETE KORVA_VEN.ITEM_PEDIDO_LOTE WHERE ID_ITEM_PEDIDO_LOTE = 1");
  // The NULL order line is refused by the insert, so the delete in the block is never reached. The
  // message names the remote table with its link suffix.
  EXPECT_EQ(
      ErrorOf(CopyAndDelete("@master", "", "korva_ven.sq_item_pedido_lote.nextval@master"),
              {db::Bind{"id_item_pedido_lote", 50}, db::Bind{"seq_item_pedido_destino", core::Variant::Null()}}),
      "ORA-01400: cannot insert NULL into (\"KORVA_VEN\".\"ITEM_PEDIDO_LOTE@MASTER\".\"SEQUENCIAL_ITEM_PEDIDO\")");
  EXPECT_EQ(Mode(fx->Session()).AsInteger(), 0);
  EXPECT_EQ(Mode(*remote).AsInteger(), 0);
  fx->Session().Rollback();
  // Box 1 is back and box 50 was never removed.
  EXPECT_EQ(Boxes("KORVA_VEN.ITEM_PEDIDO_LOTE"), "1:300:123456:24,5:1:KORVA:: 50:100:123456:24,5:0:EXPEDICAO:8:9 ");
  EXPECT_EQ(Boxes("KORVA_VEN.ITEM_PEDIDO_LOTE@MASTER"), "");
}

TEST_F(BoxTransferTest, RemoteToRemoteUpdatesTheBoxAtTheLink) {
  std::vector<std::string> calls;
  db::HostObjects::Instance().RegisterProcedure("KORVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_CONSIST_ITEM_RECEPCAO",
                                                [&calls, this](db::HostCall& call) {
                                                  // Comparing session addresses shows where the call
                                                  // ran: a procedure called with @master must receive
                                                  // the remote session, not the local one.
                                                  calls.push_back(call.args[0].AsString() + (&call.session == remote ? "@MASTER" : ""));
                                                });
  // Only the remote side is written, so only its replication mode is switched. The box stays in
  // its database and keeps its id; just the order line changes.
  Run(Lines({"begin", "  korva.pkg_rpl.enable_replication_mode@master;", "  update korva_ven.item_pedido_lote@master",
             "     set sequencial_item_pedido = :seq_item_pedido_destino",
             "   where id_item_pedido_lote = :id_item_pedido_lote;",
             "  korva_ven.pkg_item_pedido_lote.atualiza_consist_item_recepcao@master(:id_item_pedido_lote);",
             "  korva.pkg_rpl.disable_replication_mode@master;", "exception", "  when others then",
             "    korva.pkg_rpl.disable_replication_mode@master;", "    raise;", "end;"}),
      {db::Bind{"id_item_pedido_lote", 50}, db::Bind{"seq_item_pedido_destino", 400}});
  EXPECT_EQ(Boxes("KORVA_VEN.ITEM_PEDIDO_LOTE@MASTER"), "50:400:123456:24,5:0:EXPEDICAO:8:9 ");
  // The local box has the same id 50, so an update that ignored the link would show here.
  EXPECT_EQ(Boxes("KORVA_VEN.ITEM_PEDIDO_LOTE"), "50:100:123456:24,5:0:EXPEDICAO:8:9 ");
  EXPECT_EQ(calls, (std::vector<std::string>{"50@MASTER"}));
}

}  // namespace
