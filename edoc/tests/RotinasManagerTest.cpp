// The shared manager routines on the embedded database and on a second
// ("point-of-sale") connection to it.
#include "edoc/RotinasManager.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "edoc/tests/EdocFixture.h"
#include "platform/core/Format.h"
#include "platform/db/Query.h"
#include "testkit/Raised.h"

namespace edoctest {
namespace {

namespace e = nf::edoc;

// The fixture opens a second session on the embedded database and wraps it in a TDatabase named
// "DBXConnection". A test can then change rows through one connection and read them through the
// other, which is how committed work is told apart from work still pending. Tests that need no
// database use plain TEST instead.
class RotinasManagerTest : public EdocTest {
protected:
  void SetUp() override {
    EdocTest::SetUp();
    segunda = fx->OpenSecondSession();
    pdv = std::make_unique<db::TDatabase>("DBXConnection");
    // The lambda captures a local copy of the shared_ptr rather than this, so the hook keeps the
    // session alive by itself and each call hands back that same session instead of a new one.
    auto s = segunda;
    pdv->ConnectionFactoryHook = [s](db::TDatabase&) { return s; };
    pdv->Open();
  }
  void TearDown() override {
    // The TDatabase goes first because its hook holds a share of the session. Once both are
    // released the base fixture can take down what its own SetUp made.
    pdv.reset();
    segunda.reset();
    EdocTest::TearDown();
  }
  std::shared_ptr<db::Connection> segunda;
  std::unique_ptr<db::TDatabase> pdv;
};

TEST(ValidarUF, AcceptsTheStateCodesOnly) {
  struct Case {
    const char* uf;
    bool ok;
  };
  // The empty code counts as valid and letter case is ignored, as "sp" and "Ac" show. "PM" and
  // "GR" have the right length but are refused, and "SPX" shows that a valid beginning is not
  // enough.
  const std::vector<Case> cases = {{"", true},    {"SP", true},  {"sp", true}, {"FN", true}, {"RO", true},
                                   {"Ac", true},  {"PM", false}, {"XX", false}, {"GR", false},
                                   {"SPX", false}};
  for (const auto& c : cases) EXPECT_EQ(e::validarUF(c.uf), c.ok) << c.uf;
}

TEST_F(RotinasManagerTest, InvoiceModelDefaultsTo55) {
  fx->Seed("KORVA_FIS.MODELO_DOCUMENTO_EFD", {{{"ID_MODELO_DOCUMENTO_EFD", 3}, {"CODIGO", "65"}},
                                              {{"ID_MODELO_DOCUMENTO_EFD", 4}, {"CODIGO", " "}}});
  // Three different gaps end in the same default: invoice 2 has no model, invoice 3 points at
  // model 4 whose code is a single blank, and invoice 9 is never seeded. Only invoice 1 reaches a
  // real code, through model 3.
  fx->Seed("KORVA_NFE.NOTA_FISCAL", {{{"ID_NOTA_FISCAL", 1}, {"ID_MODELO_DOCUMENTO_EFD", 3}, {"TIPO_DOCUMENTO", 1}},
                                     {{"ID_NOTA_FISCAL", 2}},
                                     {{"ID_NOTA_FISCAL", 3}, {"ID_MODELO_DOCUMENTO_EFD", 4}}});
  EXPECT_EQ(e::obterModeloNotaFiscal(1), "65");
  EXPECT_EQ(e::obterModeloNotaFiscal(2), "55") << "no model";
  EXPECT_EQ(e::obterModeloNotaFiscal(3), "55") << "empty code";
  EXPECT_EQ(e::obterModeloNotaFiscal(9), "55") << "no invoice";
  EXPECT_EQ(e::obterTipoDocumentoNota(1), 1);
  // Invoice 2 was seeded without TIPO_DOCUMENTO, so a null type reads as 0 and raises nothing.
  EXPECT_EQ(e::obterTipoDocumentoNota(2), 0);
}

TEST_F(RotinasManagerTest, CouponModelAndNotTransmittedRunOnThePointOfSaleConnection) {
  fx->Seed("KORVA_PDV.MODELO_DOCUMENTO_EFD", {{{"ID_MODELO_DOCUMENTO_EFD", 1}, {"CODIGO", "65"}}});
  fx->Seed("KORVA_PDV.CUPOM", {{{"ID_CUPOM", 10}, {"ID_MODELO_DOCUMENTO_EFD", 1}, {"SITUACAO", "A"}},
                               {{"ID_CUPOM", 11}, {"SITUACAO", "A"}}});
  EXPECT_EQ(e::obterModeloCupom(*pdv, 10), "65");
  // Unlike the invoice lookup, a coupon without a model gives an empty string and not "55", so
  // callers must be ready for an empty result.
  EXPECT_EQ(e::obterModeloCupom(*pdv, 11), "");
  e::setarCupomNaoTransmitido(*pdv, 10);
  EXPECT_EQ(fx->Scalar("SELECT SITUACAO FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = 10").AsString(), "B")
      << "committed: the main session sees it";
  // Coupon 11 started with the same status as coupon 10, so its unchanged "A" shows that the
  // update is limited to the id passed in.
  EXPECT_EQ(fx->Scalar("SELECT SITUACAO FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = 11").AsString(), "A");

  db::TDatabase semConexao("PDV_Desligado");
  std::string erro = testkit::Raised([&] { e::setarCupomNaoTransmitido(semConexao, 10); });
  // Searching backwards from position 0 can match only at the start, so this compares the prefix
  // alone. Whatever error text follows the carriage return may vary.
  EXPECT_EQ(erro.rfind("Problemas ao setar a situação da NFCe para Não Transmitido\r", 0), 0u) << erro;
}

TEST_F(RotinasManagerTest, ServerDateAndItsError) {
  // The expected moment is a constant, so the test depends on the embedded database answering with
  // a fixed clock. The exact comparison of the two functions on the next line benefits from that
  // too.
  EXPECT_EQ(core::FormatDateTime("dd/mm/yyyy hh:nn", e::fDataServidor(*pdv)), "02/03/2026 10:00");
  EXPECT_EQ(e::ServerDate(*pdv), e::fDataServidor(*pdv));
  db::TDatabase semConexao("PDV_Desligado");
  EXPECT_EQ(testkit::Raised([&] { e::fDataServidor(semConexao); }), "Erro ao buscar a Data Servidor");
  // Both functions return the same date but fail differently: fDataServidor replaces the cause
  // with its own fixed message, while ServerDate raises some other text. The two checks together
  // say that it does raise, and that the message is not the fixed one.
  EXPECT_NE(testkit::Raised([&] { e::ServerDate(semConexao); }), "Erro ao buscar a Data Servidor");
  EXPECT_NE(testkit::Raised([&] { e::ServerDate(semConexao); }), "");
}

TEST_F(RotinasManagerTest, TransactionBracketsCommitAndRollBack) {
  fx->Seed("KORVA_PDV.CUPOM", {{{"ID_CUPOM", 20}, {"SITUACAO", "A"}}});
  e::TTransactionDesc td;
  // The query finds its connection by the name given to pdv in SetUp, so the update runs inside
  // the transaction opened on pdv. On another connection the rollback below would not undo it.
  auto muda = [&](const char* s) {
    db::TQuery q;
    q.SetDatabaseName("DBXConnection");
    q.SQL.SetText("UPDATE KORVA_PDV.CUPOM SET SITUACAO = :S WHERE ID_CUPOM = 20");
    q.ParamByName("S").SetAsString(s);
    q.ExecSQL();
  };
  e::IniciaTransacao(*pdv, td);
  EXPECT_TRUE(pdv->InTransaction());
  muda("C");
  e::DesfazTransacao(*pdv, td);
  // The "C" was written and then undone, so the main session still reads "A". The second round
  // uses the same descriptor again, which shows that it can be reused after a rollback.
  EXPECT_EQ(fx->Scalar("SELECT SITUACAO FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = 20").AsString(), "A");
  e::IniciaTransacao(*pdv, td);
  muda("X");
  e::ConfirmaTransacao(*pdv, td);
  EXPECT_FALSE(pdv->InTransaction());
  EXPECT_EQ(fx->Scalar("SELECT SITUACAO FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = 20").AsString(), "X");
}

TEST_F(RotinasManagerTest, ReturnLogWritesOneCommittedRowAndNeverRaises) {
  // The text holds a colon, an ampersand and an equals sign, characters that SQL tools may treat
  // specially. The row read back must contain them unchanged.
  e::Registra_Log_Retorno("TF_eDoc", "Envio MDFe", "MDFe 12 autorizado: Lote & protocolo=1");
  ASSERT_EQ(fx->Count("KORVA.LOG_KORVA"), 1);
  // Joining the four columns with "|" checks them in one comparison. The user is "KORVA" although
  // the call passes no user.
  EXPECT_EQ(fx->Scalar("SELECT USUARIO || '|' || FORM || '|' || ACTION || '|' || OBSERVACAO FROM KORVA.LOG_KORVA")
                .AsString(),
            "KORVA|TF_eDoc|Envio MDFe|MDFe 12 autorizado: Lote & protocolo=1");
  EXPECT_EQ(core::FormatDateTime("dd/mm/yyyy hh:nn",
                                 fx->Scalar("SELECT DATA FROM KORVA.LOG_KORVA").AsDateTime()),
            "02/03/2026 10:00");
  // Seen from another session: the block committed.
  db::TQuery q;
  q.SetDatabaseName("DBXConnection");
  q.SQL.SetText("SELECT COUNT(*) N FROM KORVA.LOG_KORVA");
  q.Open();
  EXPECT_EQ(q.FieldByName("N").AsInteger(), 1);
  q.Close();

  // A row the table refuses when the block runs: the block's handler takes it.
  fx->Exec("CREATE UNIQUE INDEX KORVA.UX_LOG_KORVA_TESTE ON KORVA.LOG_KORVA (FORM)");
  // The first row already uses the form "TF_eDoc", so the unique index on FORM refuses this one.
  // The caller sees no error, and the count staying at 1 shows that the row was dropped.
  EXPECT_EQ(testkit::Raised([] { e::Registra_Log_Retorno("TF_eDoc", "Resolve MDFe", "texto"); }), "");
  EXPECT_EQ(fx->Count("KORVA.LOG_KORVA"), 1);
}

TEST_F(RotinasManagerTest, FsdaContingencyPermission) {
  fx->Seed("KORVA_VEN.PARAMETROS", {{{"CODIGO_EMPRESA", 1}},
                                    {{"CODIGO_EMPRESA", 2}, {"PERMITE_CONTIGENCIA_FSDA", 0}},
                                    {{"CODIGO_EMPRESA", 3}, {"PERMITE_CONTIGENCIA_FSDA", 1}}});
  // A null flag and a missing row give opposite answers: company 1 has a row without the flag and
  // is allowed, while company 4 has no row and is refused. One shared default for both would break
  // one of them.
  EXPECT_TRUE(e::permiteContingenciaFSDA(1)) << "unset allows";
  EXPECT_FALSE(e::permiteContingenciaFSDA(2));
  EXPECT_TRUE(e::permiteContingenciaFSDA(3));
  EXPECT_FALSE(e::permiteContingenciaFSDA(4)) << "no row";
}

TEST_F(RotinasManagerTest, ClosedSigSifTallyOfASettledLotBlocksTheOrder) {
  const core::TDateTime dia = core::EncodeDate(2026, 3, 2);
  // Order 500 leads through settlement 1 and lot 10 to tally 7, while order 600 leads through
  // settlement 2 to lot 20, which has no tally row. Both lots share the slaughter date, so
  // matching by date alone would wrongly block order 600.
  fx->Seed("KORVA_PEC.ACERTO", {{{"ID_ACERTO", 1}, {"ID_ORDEM_COMPRA_GADO", 500}},
                                {{"ID_ACERTO", 2}, {"ID_ORDEM_COMPRA_GADO", 600}}});
  fx->Seed("KORVA_PEC.ACERTO_LOTE", {{{"ID_ACERTO_LOTE", 1}, {"ID_ACERTO", 1}, {"ID_LOTE_ABATE", 10}},
                                     {{"ID_ACERTO_LOTE", 2}, {"ID_ACERTO", 2}, {"ID_LOTE_ABATE", 20}}});
  fx->Seed("KORVA_PEC.LOTE_ABATE", {{{"ID_LOTE_ABATE", 10}, {"DATA_ABATE", dia}},
                                    {{"ID_LOTE_ABATE", 20}, {"DATA_ABATE", dia}}});
  // One tally of the day; only lot 10 was counted in it.
  fx->Seed("KORVA_PCP.SIGSIF_APURACAO_ABATE_LOTE",
           {{{"ID_SIGSIF_APURACAO_ABATE_LOTE", 1}, {"ID_SIGSIF_APURACAO_ABATE", 7}, {"ID_LOTE_ABATE", 10}}});
  // A tally counts as closed only with both a closing date and status "F". Each of the first two
  // cases lacks one of them, so dropping either condition would make a case fail.
  struct Caso {
    core::Variant fechamento;
    const char* situacao;
    bool fechada;
  } casos[] = {
      {core::Variant(), "F", false},  // not closed yet
      {dia, "A", false},              // reopened
      {dia, "F", true},
  };
  for (const auto& caso : casos) {
    // Each case seeds the tally again under id 7, the id the lot row refers to, so the one from
    // the previous case has to go first.
    fx->Exec("DELETE KORVA_PCP.SIGSIF_APURACAO_ABATE");
    fx->Seed("KORVA_PCP.SIGSIF_APURACAO_ABATE", {{{"ID_SIGSIF_APURACAO_ABATE", 7},
                                                  {"DATA_ABATE", dia},
                                                  {"FECHAMENTO_DATA", caso.fechamento},
                                                  {"SITUACAO", caso.situacao}}});
    EXPECT_EQ(e::existeApuracaoSigSifFechada(500), caso.fechada) << caso.situacao;
    EXPECT_FALSE(e::existeApuracaoSigSifFechada(600)) << "lot 20 was not in the tally";
    // A null order must give false even in the last case, where a closed tally does exist.
    EXPECT_FALSE(e::existeApuracaoSigSifFechada(core::Variant())) << "no order";
  }
}

TEST_F(RotinasManagerTest, TickedCTesAndTripsGoToKeyList1) {
  // Without a form installed the step raises this message, so this check has to come before
  // InstallForm.
  EXPECT_EQ(testkit::Raised([] { e::registrarSelecaoCTe(); }),
            "O passo registrarSelecaoCTe do gerenciador eDoc não está disponível nesta versão do módulo.");
  auto form = InstallForm();
  form->ctes = {31, 33};
  form->viagens = {7};
  e::registrarSelecaoCTe();
  e::registrarSelecaoViagem();
  db::TQuery q;
  q.SetDatabaseName("Data_Base");
  // Sorting by number puts trip 7 ahead of the CTes although it was registered after them. All
  // three rows being present also shows that the second call does not clear what the first one
  // stored.
  q.SQL.SetText("SELECT CHAVE, NUMERO FROM KORVA.CLAUSULA_IN ORDER BY NUMERO");
  q.Open();
  std::vector<std::string> rows;
  for (; !q.Eof(); q.Next())
    rows.push_back(q.FieldByName("CHAVE").AsString() + ":" + q.FieldByName("NUMERO").AsString());
  EXPECT_EQ(rows, (std::vector<std::string>{"1:7", "1:31", "1:33"}));
}

TEST(GetNomeDiretorioTemp, TheSystemsFolderWithItsSeparator) {
  // A later setenv may invalidate the pointer from getenv, so the value is copied at once. After
  // that the pointer serves only to tell whether the variable was set.
  const char* antes = std::getenv("TMPDIR");
  std::string salvo = antes ? antes : "";
  setenv("TMPDIR", "/tmp", 1);
  EXPECT_EQ(nf::edoc::GetNomeDiretorioTemp(), "/tmp/");
  // A folder that already ends in the separator must not get a second one.
  setenv("TMPDIR", "/tmp/", 1);
  EXPECT_EQ(nf::edoc::GetNomeDiretorioTemp(), "/tmp/");
  // A variable that was unset before is removed again and not left empty, since code that reads
  // the environment can tell the two apart.
  if (antes) setenv("TMPDIR", salvo.c_str(), 1); else unsetenv("TMPDIR");
}

}  // namespace
}  // namespace edoctest
