// The boleto form's generation run over seeded receivables: the text by what
// the manager shows, the refusals as boxes and as exceptions, reuse and
// generation by operation and send mode, the final merged print read back,
// the notice of a stored slip, billing without print, and a divergent
// homologated account that stores nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "BoletosFixture.h"
#include "ImpressaoBoletoFixture.h"
#include "boletos/EdocImpressaoBoleto.h"
#include "forms/ImpressaoArquivos.h"
#include "platform/core/Text.h"
#include "platform/office/Files.h"
#include "platform/office/Shell.h"
#include "platform/report/Report.h"
#include "platform/report/tests/PdfProbe.h"
#include "runtime/Library.h"
#include "testkit/ProgramasGravados.h"
#include "testkit/Raised.h"

using namespace nf::boletos;
using namespace boletostest;
using testkit::Row;

namespace {

// Programs started for files (shell open and print).
using Programas = testkit::ProgramasGravados;

// Reports sent to the printer (the run prints none of its own).
struct Impressora : report::IReportPrinter {
  void PrintPdf(const std::string&, const std::string&, int, const std::string&) override { ++impressos; }
  int impressos = 0;
};

// Expected twice below: as an error box in a normal run and as the exception's text when the
// receivables screen starts it.
const char* const kChaveInvalida =
    "Chave inválida! Não é possível gerar o boleto porque a parametrização homologada foi alterada!";

// Replaces the clock, temporary folder, command runner, report printer and slip manager with test
// doubles, and keeps shared pointers to the doubles so that a test can read what a run did to
// them. Receivables 5000 and 5001 share invoice 900 but belong to accounts 2000 and 2001, which
// lets a test make one fail while the other goes on.
class Geracao : public ImpressaoBoleto {
protected:
  void SetUp() override {
    ImpressaoBoleto::SetUp();
    // Noon on the same day that Gera passes to the run: the half added is half a day.
    core::SetClock(std::make_shared<core::FixedClock>(Dia(2026, 3, 10) + 0.5));
    office::SetTempBase(temporaria.Dir());
    office::SetCommandRunner(programas);
    report::SetReportPrinter(impressora);
    RegistraGerenciadorEDocBoleto(gerenciador);
    // Two receivables of bank 237 on invoice 900.
    SemeiaBancos({{237}, {237}});
    // Makes 42 the next number drawn. The receivables start with number 123, so a test can tell a
    // newly drawn number from an untouched one.
    fx->Exec("UPDATE KORVA_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = 41");
    fx->Exec("UPDATE KORVA_FIN.PARAMETROS SET SEQ_CONTA_CORRENTE_DEFAULT = 2000");
    // The run reads its selection from these stored lists: key 9 holds the invoice, key 10 the
    // receivables. They are cleared before filling so that no earlier entry joins the selection.
    nf::LimpaClausulaIn(9);
    nf::InsereClausulaIn(9, 900);
    nf::LimpaClausulaIn(10);
    nf::InsereClausulaIn(10, 5000);
    nf::InsereClausulaIn(10, 5001);
    fx->ClearLog();
  }
  // The replacements are set through free functions and would outlive the fixture, so each is
  // undone here before the base fixture is torn down.
  void TearDown() override {
    RegistraGerenciadorEDocBoleto(nullptr);
    report::SetReportPrinter(nullptr);
    office::SetCommandRunner(nullptr);
    office::SetTempBase("");
    core::SetClock(nullptr);
    ImpressaoBoleto::TearDown();
  }

  // A stored slip of the receivable: a one-page PDF reading `texto`.
  void Guarda(int titulo, const std::string& texto) {
    // Exports a real PDF and stores its bytes, because the run merges stored slips and the tests
    // read their text back from the result. The text also serves as the file name, so it must be
    // valid as one.
    report::TReport r(nullptr);
    r.AddBand(report::TBandType::btDetail, "D", 40)->Add<report::TRLabel>("L")->Caption = texto;
    const std::string caminho = temporaria.Path(texto + ".pdf");
    r.ExportPdf(caminho);
    fx->Seed("KORVA_FIN.TITULO_RECEBER_BOLETO",
             {Row{{"ID_TITULO_RECEBER_BOLETO", 100 + titulo}, {"SEQUENCIAL_TITULO_RECEBER", titulo},
                  {"NOME_ARQUIVO", texto + ".pdf"}, {"BOLETO_IMPRESSO", core::Variant::FromBytes(probe::Slurp(caminho))},
                  {"DATA_CRIACAO", Dia(2026, 3, 1)}, {"ORIGEM", "A"}}});
  }
  // The slip rows of the receivable (stored ones included).
  int Linhas(int titulo) {
    return static_cast<int>(fx->Scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO "
                                       "WHERE SEQUENCIAL_TITULO_RECEBER = :T",
                                       {db::Bind{.name = "T", .value = titulo}})
                                .AsInteger());
  }
  std::string NossoNumero(int titulo) {
    return fx->Scalar("SELECT NUMERO_TITULO_BANCO FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T",
                      {db::Bind{.name = "T", .value = titulo}})
        .AsString();
  }
  std::string Mesclado() const { return office::PrivateTempFolder() + "Merge.pdf"; }
  // The merged file was printed, and the text of each of its pages.
  std::vector<std::string> PaginasImpressas() {
    // Looks only at the last program started. An empty result means that no program ran or that
    // the last one was not the print of the merged file, so tests compare the page count first.
    std::vector<std::string> paginas;
    if (programas->inicios.empty() || programas->inicios.back() != office::PrintCommand(Mesclado())) return paginas;
    for (int p = 1; p <= probe::PdfPages(Mesclado()); ++p) paginas.push_back(probe::PdfText(Mesclado(), p));
    return paginas;
  }
  // Calls the generation directly, without the manager's choice of text and key. In these tests
  // "N" is the send operation and "I" the print one. The defaults neither regenerate nor restrict
  // the run to digitable lines, but do allow sending.
  bool Gera(TF_eDocImpressaoBoleto& f, const std::string& origem, const std::string& operacao, bool regerar = false,
            bool enviar = true, bool somenteLinha = false) {
    return f.GerarBoleto(origem, operacao, 0, Dia(2026, 3, 10), "", regerar, enviar, somenteLinha);
  }
  static bool Contem(const std::string& texto, const std::string& parte) {
    return texto.find(parte) != std::string::npos;
  }
  // The slip's notice is due and can be queued.
  void NotificacaoConfigurada() {
    // Builds the whole chain a notice depends on: the parameter that turns it on, the text and its
    // process with the sender, the customer's entity with an address of type FI, and an authorised
    // invoice. A test can then break one link and see the notice fail.
    fx->Exec("UPDATE KORVA_FIN.PARAMETROS SET ENVIAR_EMAIL_BOLETO = 1, ID_AUTO_TEXTO = 3");
    fx->Seed("KORVA.PROCESSO_NOTIFICACAO",
             {Row{{"ID_PROCESSO_NOTIFICACAO", 1}, {"REMETENTE_DEFAULT", "cobranca@um.com.br"}}});
    fx->Seed("KORVA.AUTO_TEXTO", {Row{{"ID_AUTO_TEXTO", 3}, {"ID_PROCESSO_NOTIFICACAO", 1}, {"ASSUNTO", "Boleto"},
                                      {"MENSAGEM", "Segue o boleto."}}});
    fx->Exec("UPDATE KORVA_FIN.CLIENTE SET ID_ENTIDADE = 70");
    fx->Seed("KORVA_VEN.ENTIDADE", {Row{{"ID_ENTIDADE", 70}, {"NOME", "Boi Gordo Ltda"}}});
    fx->Seed("KORVA_VEN.ENTIDADE_EMAIL", {Row{{"ID_ENTIDADE_EMAIL", 1}, {"ID_ENTIDADE", 70}, {"TIPO_MAIL", "FI"},
                                              {"EMAIL", "a@cliente.com"}}});
    fx->Exec("UPDATE KORVA_MAT.NOTA_SAIDA SET SITUACAO = 'I', ID_NOTA_FISCAL = 77");
    fx->Seed("KORVA_NFE.NOTA_FISCAL", {Row{{"ID_NOTA_FISCAL", 77}, {"NUMERO_DOCUMENTO", 4711}, {"SERIE", "1"},
                                           {"SITUACAO", "A"}}});
  }
  int Notificacoes() { return static_cast<int>(fx->Scalar("SELECT COUNT(*) FROM KORVA.NOTIFICACAO").AsInteger()); }

  probe::Scratch temporaria;
  std::shared_ptr<Programas> programas = std::make_shared<Programas>();
  std::shared_ptr<Impressora> impressora = std::make_shared<Impressora>();
  std::shared_ptr<GerenciadorTeste> gerenciador = std::make_shared<GerenciadorTeste>();
  // The homologation key's cipher.
  Ambiente chave_{"NF_CHAVE_CODIFICACAO", "chave-de-teste"};
};

// --- the text and the keys ---------------------------------------------------------------------------

TEST_F(Geracao, TheTextFollowsWhatTheManagerShowsAndTheOriginPicksTheKey) {
  // Both slips are stored beforehand, so the run has nothing to draw and the cases differ only in
  // the query chosen.
  Guarda(5000, "Guardado 5000");
  Guarda(5001, "Guardado 5001");
  const struct {
    const char* nome;
    bool existe, visivel, nfe, nfse;
    TOperacaoBoleto operacao;
    // True only when a visible manager is on its NF-e or NFS-e tab. A hidden manager counts as
    // none even with its NF-e flag set, and the load-list tab uses the first text too.
    bool segundoTexto;
    const char* ordem;
  } casos[] = {
      {"no manager", false, false, false, false, TOperacaoBoleto::opVisualizar, false, "t.nota_saida"},
      {"NF-e tab", true, true, true, false, TOperacaoBoleto::opVisualizar, true, "t.nota_saida"},
      {"NFS-e tab: by receivables", true, true, false, true, TOperacaoBoleto::opVisualizar, true,
       "BY t.sequencial_titulo_receber"},
      {"load-list tab", true, true, false, false, TOperacaoBoleto::opEnviar, false, "t.nota_saida"},
      {"NF-e tab of a hidden manager", true, false, true, false, TOperacaoBoleto::opReenviar, false, "t.nota_saida"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    *gerenciador = GerenciadorTeste{};
    // The double was reset by assignment, not replaced, so the pointer registered in SetUp still
    // refers to the object changed here.
    gerenciador->existe = c.existe;
    gerenciador->visivel = c.visivel;
    gerenciador->nfe = c.nfe;
    gerenciador->nfse = c.nfse;
    auto f = NovoFormulario();
    f->Faturamento = 1;
    EXPECT_TRUE(f->GerenciarGeracaoBoleto(c.operacao, true, false));
    // The form's query is still open after the run, which allows its text, columns and row count
    // to be read.
    db::TQuery& q = f->Q_Impressao_Boleto_Laser;
    // Only the first text carries the registration service's print type.
    EXPECT_EQ(q.FindField("TIPO_IMPRESSAO_PLUGBOLETO") == nullptr, c.segundoTexto);
    EXPECT_TRUE(Contem(q.SQL.Text(), c.ordem)) << q.SQL.Text();
    EXPECT_EQ(q.RecordCount(), 2);
  }
  // Both receivables were stored already: nothing new.
  EXPECT_EQ(Linhas(5000) + Linhas(5001), 2);
  EXPECT_EQ(NossoNumero(5000), "123");
}

// --- refusals ---------------------------------------------------------------------------------------

TEST_F(Geracao, RefusalsAreBoxesWithTheirTextOnTheAbortOrExceptions) {
  const struct {
    // The cases share one database, so `desfaz` must restore what `preparo` changed before the
    // next case runs. The last case has nothing to undo it and has to stay last.
    std::vector<std::string> preparo, desfaz;
    const char* texto;
  } casos[] = {
      {{"DELETE FROM KORVA.CLAUSULA_IN WHERE CHAVE = 9"}, {"INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (9, 900)"},
       "Não há boletos a serem impressos!"},
      // The second receivable is checked too.
      {{"UPDATE KORVA_FIN.TITULO_RECEBER SET CODIGO_BANCO = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 5001"},
       {"UPDATE KORVA_FIN.TITULO_RECEBER SET CODIGO_BANCO = 237"},
       "O título referente a nota 4711 não esta relacionado a nenhum banco!"},
      {{"UPDATE KORVA_FIN.TITULO_RECEBER SET SEQUENCIAL_CONTA_CORRENTE = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 5001",
        "UPDATE KORVA_FIN.BANCO SET SEQUENCIAL_CONTA_CORRENTE = NULL"},
       {"UPDATE KORVA_FIN.TITULO_RECEBER SET SEQUENCIAL_CONTA_CORRENTE = 2001 WHERE SEQUENCIAL_TITULO_RECEBER = 5001",
        "UPDATE KORVA_FIN.BANCO SET SEQUENCIAL_CONTA_CORRENTE = 2000"},
       "Não existe Conta Corrente cadastrada no título e nenhuma conta default neste banco!"},
      {{"UPDATE KORVA_FIN.TITULO_RECEBER SET SITUACAO_APROVACAO = 'P' WHERE SEQUENCIAL_TITULO_RECEBER = 5000"}, {},
       "Atenção! Não é permitido gerar Boleto de Títulos a Receber originados de Notas de Saída não autorizada!"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    fx->ExecAll(c.preparo);
    auto f = NovoFormulario();
    // Only the first call is given a box to expect. It shows the text and then raises EAbort with
    // the same text.
    dialogs->Expect(c.texto, ui::TMsgDlgType::mtError);
    EXPECT_EQ(testkit::Raised<core::EAbort>([&] { Gera(*f, "A", "N"); }), c.texto);
    // With this flag on, the same refusal arrives only as an exception, without a box, so that the
    // calling screen can present it.
    f->ImpressaoBoletoPelaTelaTituloReceber = true;
    EXPECT_EQ(testkit::Raised([&] { Gera(*f, "A", "N"); }), c.texto);
    fx->ExecAll(c.desfaz);
  }
  // Nothing was drawn or stored by any of them.
  EXPECT_EQ(NossoNumero(5000), "123");
  EXPECT_EQ(Linhas(5000) + Linhas(5001), 0);
  EXPECT_TRUE(programas->inicios.empty());
}

TEST_F(Geracao, ASupplierCodeSkipsTheBankCheckAndOnlyDigitableLinesPassUnapproved) {
  // Stored slips: nothing needs a bank to be drawn.
  Guarda(5000, "Guardado 5000");
  Guarda(5001, "Guardado 5001");
  // Receivable 5001 now has no bank, which the refusals test above shows would stop the run; the
  // supplier code lifts that check.
  fx->Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET CODIGO_BANCO = NULL, SUPPLIER_CODIGO_AUTORIZACAO = 'AUT-1' "
           "WHERE SEQUENCIAL_TITULO_RECEBER = 5001");
  // Both receivables are unapproved, which also refuses a normal run. The last argument below,
  // asking only for digitable lines, is what lets them through.
  fx->Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET SITUACAO_APROVACAO = 'P'");
  auto f = NovoFormulario();
  f->Faturamento = 1;
  EXPECT_TRUE(Gera(*f, "A", "I", false, false, true));
}

// --- reuse, generation and the final print ------------------------------------------------------------

TEST_F(Geracao, StoredSlipsAreReusedForPrintAndMergedInOrder) {
  Guarda(5000, "Guardado 5000");
  Guarda(5001, "Guardado 5001");
  auto f = NovoFormulario();
  // With 0, slips that are already stored are included in the print. With 1, as in the next test,
  // only the missing ones are.
  f->SetEnviaBoletoApenasSeNaoExistir(0);
  EXPECT_TRUE(Gera(*f, "A", "I"));
  EXPECT_EQ(Linhas(5000) + Linhas(5001), 2);
  EXPECT_EQ(NossoNumero(5000), "123");
  const auto paginas = PaginasImpressas();
  // Stops the test here if nothing was printed, as the next lines index the pages. Their order
  // must follow the receivables.
  ASSERT_EQ(paginas.size(), 2u);
  EXPECT_TRUE(Contem(paginas[0], "Guardado 5000"));
  EXPECT_TRUE(Contem(paginas[1], "Guardado 5001"));
}

// The stored slip belongs to the last receivable on purpose: a result kept from the final step of
// the loop alone would wrongly cancel the print of the first one's new slip.
TEST_F(Geracao, ASendGeneratesTheMissingSlipAndPrintsItEvenWhenTheLastHadOne) {
  Guarda(5001, "Guardado 5001");
  auto f = NovoFormulario();
  f->SetEnviaBoletoApenasSeNaoExistir(1);
  EXPECT_TRUE(Gera(*f, "A", "N"));
  // The first receivable got its number, its row and its digitable line.
  EXPECT_EQ(NossoNumero(5000), "42");
  EXPECT_EQ(NossoNumero(5001), "123");
  EXPECT_EQ(Linhas(5000), 1);
  EXPECT_EQ(Linhas(5001), 1);
  // Joins the slip to its receivable because the digitable line is kept on the receivable, not on
  // the slip row.
  db::StatementResult r = fx->Session().Execute(
      "SELECT B.ORIGEM, B.VALOR_BOLETO, B.NOME_ARQUIVO, B.LINHA_INSTRUCAO_1, B.MENSAGEM_COMPLETA, "
      "T.LINHA_DIGITAVEL_BOLETO, B.USUARIO_CRIACAO FROM KORVA_FIN.TITULO_RECEBER_BOLETO B, KORVA_FIN.TITULO_RECEBER T "
      "WHERE T.SEQUENCIAL_TITULO_RECEBER = B.SEQUENCIAL_TITULO_RECEBER AND B.SEQUENCIAL_TITULO_RECEBER = 5000");
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0][0].AsString(), "A");
  EXPECT_EQ(r.rows[0][1].AsFloat(), 1000);
  const std::string linha = r.rows[0][5].AsString();
  // A digitable line starts with the three-digit bank code, here 237.
  EXPECT_EQ(linha.substr(0, 3), "237");
  EXPECT_EQ(r.rows[0][6].AsString(), "KORVA");
  // Only the new slip is printed; the last receivable's stored slip is not
  // listed, and does not cancel the print.
  const auto paginas = PaginasImpressas();
  ASSERT_EQ(paginas.size(), 1u);
  // Finding the stored line on the printed page ties the print to the slip just generated.
  EXPECT_TRUE(Contem(core::Trim(paginas[0]), linha)) << paginas[0];
}

TEST_F(Geracao, ASpeciesThatSkipsSlipsAtBillingStoresButNeitherMailsNorPrints) {
  // Notices are fully configured so that the count of zero below can only come from the species
  // flag, not from a missing address or text.
  NotificacaoConfigurada();
  fx->Exec("UPDATE KORVA_FIN.ESPECIE_COBRANCA SET NAO_EMITE_BOLETO_FATURAMENTO = 1");
  auto f = NovoFormulario();
  f->SetEnviaBoletoApenasSeNaoExistir(1);
  EXPECT_TRUE(Gera(*f, "A", "N"));
  // No slip was stored beforehand, so these rows prove that both were generated even though
  // neither was printed.
  EXPECT_EQ(Linhas(5000), 1);
  EXPECT_EQ(Linhas(5001), 1);
  EXPECT_EQ(Notificacoes(), 0);
  EXPECT_TRUE(programas->inicios.empty());
}

TEST_F(Geracao, ASendOfStoredSlipsOnlyNotifiesAndAFailedNoticeCancelsThePrint) {
  NotificacaoConfigurada();
  Guarda(5000, "Guardado 5000");
  Guarda(5001, "Guardado 5001");
  {
    // The first form is destroyed at the end of this block, so the second run starts from a fresh
    // one.
    auto f = NovoFormulario();
    f->SetEnviaBoletoApenasSeNaoExistir(0);
    EXPECT_TRUE(Gera(*f, "A", "N"));
    // One notice for each receivable; their slips are reused, with no new rows or numbers.
    EXPECT_EQ(Notificacoes(), 2);
    EXPECT_EQ(Linhas(5000) + Linhas(5001), 2);
    EXPECT_EQ(NossoNumero(5000), "123");
    EXPECT_EQ(PaginasImpressas().size(), 2u);
  }
  // No finance address: the notices fail, the run answers false and
  // prints nothing.
  fx->Exec("DELETE FROM KORVA_VEN.ENTIDADE_EMAIL");
  // Forgets the first run's print, so that the emptiness checked below speaks of the second run
  // only.
  programas->inicios.clear();
  // A manager must exist for the failure to be reported to it, which the red colour below
  // confirms.
  gerenciador->existe = true;
  auto f = NovoFormulario();
  f->SetEnviaBoletoApenasSeNaoExistir(0);
  EXPECT_FALSE(Gera(*f, "A", "N"));
  // Still the two notices of the first run: the failed ones add no row.
  EXPECT_EQ(Notificacoes(), 2);
  EXPECT_TRUE(programas->inicios.empty());
  EXPECT_EQ(gerenciador->cores, std::vector<ui::TColor>{ui::clRed});
}

TEST_F(Geracao, ASupplierCodeKeepsTheStoredSlipEvenWhenRegenerating) {
  Guarda(5000, "Guardado 5000");
  Guarda(5001, "Guardado 5001");
  // Only 5000 gets the code, yet it holds for the whole run: 5001 has none and keeps its stored
  // slip although regenerating was asked for.
  fx->Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET SUPPLIER_CODIGO_AUTORIZACAO = 'AUT-1' "
           "WHERE SEQUENCIAL_TITULO_RECEBER = 5000");
  auto f = NovoFormulario();
  f->Faturamento = 1;
  EXPECT_TRUE(Gera(*f, "A", "I", true));
  // The rest of the run keeps its stored slips too.
  EXPECT_EQ(Linhas(5000) + Linhas(5001), 2);
  EXPECT_EQ(NossoNumero(5001), "123");
  // Without the code, regerar draws and stores new slips.
  fx->Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET SUPPLIER_CODIGO_AUTORIZACAO = NULL");
  EXPECT_TRUE(Gera(*f, "A", "I", true));
  // Regenerating adds rows and leaves the old ones in place: two stored slips plus two new ones
  // make four.
  EXPECT_EQ(Linhas(5000) + Linhas(5001), 4);
  // The run draws two numbers after 41, and the second receivable gets 43.
  EXPECT_EQ(NossoNumero(5001), "43");
  // Slips were drawn and stored, but with Faturamento at 1 the run starts no print.
  EXPECT_TRUE(programas->inicios.empty());
}

TEST_F(Geracao, AByReceivablesRunStoresOriginMWithItsJustification) {
  auto f = NovoFormulario();
  f->Faturamento = 1;
  // Narrows key 10 to one receivable while key 9 still holds the invoice of both. That 5000 gets
  // no slip proves that origin "M" selects by receivables and ignores the invoice list.
  nf::LimpaClausulaIn(10);
  nf::InsereClausulaIn(10, 5001);
  EXPECT_TRUE(f->GerarBoleto("M", "I", 0, Dia(2026, 3, 10), "Segunda via", false, false, false));
  EXPECT_EQ(Linhas(5000), 0);
  // Can read the table without a filter because this run stores its only row.
  EXPECT_EQ(fx->Scalar("SELECT ORIGEM || '|' || JUSTIFICATIVA FROM KORVA_FIN.TITULO_RECEBER_BOLETO").AsString(),
            "M|Segunda via");
}

// --- homologation ------------------------------------------------------------------------------------------

TEST_F(Geracao, ADivergentHomologatedAccountStoresNothing) {
  // Receivable 5000's account was homologated with a key of two values.
  fx->Seed("KORVA_FIN.HOMOLOGACAO_BOLETO",
           {Row{{"ID_HOMOLOGACAO_BOLETO", 1}, {"ID_ESPECIE_COBRANCA", 7}, {"SEQUENCIAL_CONTA_CORRENTE", 2000},
                {"HOMOLOGADO", "1"}, {"CHAVE_BOLETO", nf::CodificaTexto("E", "a|b", "")}}});
  // The homologation row covers account 2000 only, so 5000 diverges and 5001 on account 2001 does
  // not. The key is encoded with the same cipher the run uses, whose installation part the fixture
  // sets in the environment. It decodes to two values, "a" and "b", a count that does not match
  // the current settings.
  int previas = 0;
  auto f = NovoFormulario();
  f->SetEnviaBoletoApenasSeNaoExistir(0);
  dialogs->Expect("Houve Alteração na quantidade de registro que compõem a chave de homologação!",
                  ui::TMsgDlgType::mtWarning, ui::mrOk, ".:: Erro ::.");
  dialogs->Expect(kChaveInvalida, ui::TMsgDlgType::mtError);
  // The preview opens once, for the divergent slip, and is answered with cancel.
  host->Expect("F_Preview", [&](ui::TForm&) {
    ++previas;
    return ui::mrCancel;
  });
  // A divergent slip does not fail the run, which goes on to the next receivable and still answers
  // true.
  EXPECT_TRUE(Gera(*f, "A", "I"));
  EXPECT_EQ(previas, 1);
  // Its slip is neither stored nor printed; the other account's is.
  EXPECT_EQ(Linhas(5000), 0);
  EXPECT_EQ(Linhas(5001), 1);
  // The flag does not survive the divergent receivable: by the end of the run it is off again, so
  // 5001 is stored and printed normally.
  EXPECT_FALSE(f->VDivergenciaHomologacao);
  EXPECT_EQ(PaginasImpressas().size(), 1u);

  // The receivables screen hears it as an exception.
  fx->Exec("DELETE FROM KORVA_FIN.TITULO_RECEBER_BOLETO");
  // One box fewer is expected from here on: the warning about the key still appears, but the
  // refusal comes as the exception.
  f->ImpressaoBoletoPelaTelaTituloReceber = true;
  dialogs->Expect("Houve Alteração na quantidade de registro que compõem a chave de homologação!",
                  ui::TMsgDlgType::mtWarning, ui::mrOk, ".:: Erro ::.");
  host->Expect("F_Preview", [&](ui::TForm&) {
    ++previas;
    return ui::mrCancel;
  });
  EXPECT_EQ(testkit::Raised([&] { Gera(*f, "A", "I"); }), kChaveInvalida);
  // Here the exception leaves the run before the flag is cleared, so it is still on.
  EXPECT_TRUE(f->VDivergenciaHomologacao);
  // The exception ends the run at 5000, so 5001 is not stored either, although its account has no
  // divergence.
  EXPECT_EQ(Linhas(5000) + Linhas(5001), 0);
}

}  // namespace
