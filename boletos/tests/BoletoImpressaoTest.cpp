// The boleto form's slips on paper or screen: stored slips written back to
// the private temporary folder, opened, printed and merged; the laser print
// over two receivables read back as page text; the outside engine through
// the recording test library and through the module's own component.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ImpressaoBoletoFixture.h"
#include "BoletosFixture.h"
#include "boletos/CobreBemX.h"
#include "boletos/EdocImpressaoBoleto.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/office/Files.h"
#include "platform/office/PdfMerge.h"
#include "platform/office/Shell.h"
#include "platform/report/Report.h"
#include "platform/report/tests/PdfProbe.h"
#include "testkit/ProgramasGravados.h"
#include "testkit/Raised.h"

using namespace nf::boletos;
using namespace boletostest;
using testkit::Row;

namespace {

namespace fs = std::filesystem;

// Programs started for files (shell open and print).
using Programas = testkit::ProgramasGravados;

// The text of each report sent to the printer.
struct Impressora : report::IReportPrinter {
  // The text is extracted during the call, so a test can read it later without the PDF file still
  // having to exist. Entries follow print order, which lets textos[0] stand for the first
  // receivable's slip.
  void PrintPdf(const std::string& pdf, const std::string&, int, const std::string&) override {
    textos.push_back(probe::PdfText(pdf));
  }
  std::vector<std::string> textos;
};

// A PDF of one page reading `texto`.
std::string PdfCom(probe::Scratch& pasta, const std::string& texto) {
  report::TReport r(nullptr);
  auto* b = r.AddBand(report::TBandType::btDetail, "D", 40);
  b->Add<report::TRLabel>("L")->Caption = texto;
  // The text doubles as the file name, so two PDFs made in one folder need different texts or the
  // second takes the first one's path.
  std::string caminho = pasta.Path(texto + ".pdf");
  r.ExportPdf(caminho);
  return caminho;
}

// Fixture for the tests that touch files, programs, printer or preview. It puts recorders behind
// the process-wide hooks, so nothing is really started or printed and a test can check what the
// form asked for. Each test gets a new fixture object, so the recorders start empty.
class Impressao : public ImpressaoBoleto {
protected:
  void SetUp() override {
    ImpressaoBoleto::SetUp();
    // The date counts days, so the time of day is added as seconds over 86400: 14*3600 + 5*60 + 9
    // = 50709 seconds, or 14:05:09. Made-up file names carry this moment, which is why the tests
    // can expect "10032026140509" in them.
    core::SetClock(std::make_shared<core::FixedClock>(Dia(2026, 3, 10) + (14 * 3600 + 5 * 60 + 9) / 86400.0));
    // The base has to be set before a test asks for Pasta() or loads a slip, so that the private
    // folder belongs to this test's own scratch folder.
    office::SetTempBase(temporaria.Dir());
    office::SetCommandRunner(programas);
    report::SetReportPrinter(impressora);
    // The handler captures this fixture, so TearDown has to remove it before the object goes away.
    // One previewed report gives one entry in vistos, with a form feed after each page's text.
    report::SetPreviewHandler([this](report::TReport& r) {
      std::string t;
      for (const auto& p : r.Prepare().Pages) t += p.Text() + "\f";
      vistos.push_back(t);
    });
    RegistraGerenciadorEDocBoleto(gerenciador);
  }
  // The hooks are global and outlive the test, so they are cleared in the reverse order of SetUp,
  // and the base fixture is taken down last.
  void TearDown() override {
    RegistraGerenciadorEDocBoleto(nullptr);
    report::SetPreviewHandler(nullptr);
    report::SetReportPrinter(nullptr);
    office::SetCommandRunner(nullptr);
    office::SetTempBase("");
    core::SetClock(nullptr);
    ImpressaoBoleto::TearDown();
  }

  // Stores one slip for a receivable. The ID grows with each call whatever date is passed, so a
  // test can make insertion order and creation date disagree.
  void Guarda(int titulo, const core::Variant& nome, const std::string& pdf, core::TDateTime quando) {
    fx->Seed("KORVA_FIN.TITULO_RECEBER_BOLETO",
             {Row{{"ID_TITULO_RECEBER_BOLETO", ++guardados}, {"SEQUENCIAL_TITULO_RECEBER", titulo},
                  {"NOME_ARQUIVO", nome}, {"BOLETO_IMPRESSO", core::Variant::FromBytes(pdf)},
                  {"DATA_CRIACAO", quando}}});
  }
  // The result ends with a separator, and callers append the bare file name to it.
  std::string Pasta() const { return office::PrivateTempFolder(); }

  probe::Scratch temporaria;
  // The recorders are shared pointers because the global hooks hold them as well as the fixture.
  std::shared_ptr<Programas> programas = std::make_shared<Programas>();
  std::shared_ptr<Impressora> impressora = std::make_shared<Impressora>();
  std::shared_ptr<GerenciadorTeste> gerenciador = std::make_shared<GerenciadorTeste>();
  std::vector<std::string> vistos;
  int guardados = 0;
};

// --- stored slips ----------------------------------------------------------------------------------

TEST_F(Impressao, TheNewestStoredSlipIsWrittenUnderItsName) {
  SemeiaBancos({{1}});
  Guarda(5000, "antigo.pdf", "PDF antigo", Dia(2026, 3, 1));
  // The blanks around the name must be gone from the path: " novo.pdf " becomes "novo.pdf".
  Guarda(5000, " novo.pdf ", "PDF novo", Dia(2026, 3, 2));
  // The oldest slip goes in last. The IDs run 1, 2, 3 while the dates are 1 March, 2 March and 1
  // February, so picking the first or the last inserted row would give the wrong file;
  // DATA_CRIACAO has to decide.
  Guarda(5000, "anterior.pdf", "PDF anterior", Dia(2026, 2, 1));
  auto f = NovoFormulario();
  const std::string caminho = f->carregarBoleto(5000);
  EXPECT_EQ(caminho, Pasta() + "novo.pdf");
  EXPECT_EQ(probe::Slurp(caminho), "PDF novo");
  const auto sql = fx->LoggedSql();
  // Calling rfind with position 0 tests for a prefix: some logged statement has to begin with
  // exactly this text, whatever follows it.
  EXPECT_NE(std::find_if(sql.begin(), sql.end(),
                         [](const std::string& s) {
                           return s.rfind("SELECT /*PRG# 0000*/ T.BOLETO_IMPRESSO, T.NOME_ARQUIVO", 0) == 0;
                         }),
            sql.end());
  // Nothing stored: no path, and nothing to open.
  EXPECT_EQ(f->carregarBoleto(5999), "");
  EXPECT_FALSE(f->ImprimeBoletoGerado(5999, true));
  EXPECT_TRUE(programas->inicios.empty());
}

// Covers both kinds of blank name, first Null and then a text of three spaces. The made-up name
// joins "Tit", the receivable 5000, the date 10032026 and the time 140509 of the fixed clock.
TEST_F(Impressao, ABlankStoredNameGetsAMadeUpOne) {
  SemeiaBancos({{1}});
  Guarda(5000, core::Variant::Null(), "sem nome", Dia(2026, 3, 1));
  auto f = NovoFormulario();
  EXPECT_EQ(TF_eDocImpressaoBoleto::NomeArquivoBoletoTemporario(5000), "Tit500010032026140509.pdf");
  EXPECT_EQ(f->carregarBoleto(5000), Pasta() + "Tit500010032026140509.pdf");
  fx->Exec("UPDATE KORVA_FIN.TITULO_RECEBER_BOLETO SET NOME_ARQUIVO = '   '");
  // The clock stands still, so this load builds the same name again and writes to the path of the
  // load before it.
  EXPECT_EQ(probe::Slurp(f->carregarBoleto(5000)), "sem nome");
}

// The stored name comes from the database: only its last part, cleaned,
// names a file, always inside the private folder, and a link there is
// replaced, never written through.
TEST_F(Impressao, AHostileStoredNameStaysInThePrivateFolder) {
  SemeiaBancos({{1}});
  auto f = NovoFormulario();
  const std::string fora = temporaria.Path("fora.pdf");
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before
  // the link to it is made.
  std::ofstream(fora) << "de fora";
  fs::create_symlink(fora, Pasta() + "ligado.pdf");
  // Both slash and backslash separate parts: "C:\Temp\Tit:1?.pdf" leaves "Tit:1?.pdf", and the
  // colon and question mark each become a hyphen, giving "Tit-1-.pdf". A last part of ".." names
  // no file, so those two cases get the made-up name.
  const struct {
    const char* guardado;
    std::string esperado;
  } casos[] = {
      {"../../fora.pdf", "fora.pdf"},
      {"C:\\Temp\\Tit:1?.pdf", "Tit-1-.pdf"},
      {"..", "Tit500010032026140509.pdf"},
      {"a/..", "Tit500010032026140509.pdf"},
      {"ligado.pdf", "ligado.pdf"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.guardado);
    // The cases share one creation date, so the previous row has to go or it would compete with
    // the new one for being the newest.
    fx->Exec("DELETE FROM KORVA_FIN.TITULO_RECEBER_BOLETO");
    Guarda(5000, c.guardado, "PDF guardado", Dia(2026, 3, 1));
    const std::string caminho = f->carregarBoleto(5000);
    EXPECT_EQ(caminho, Pasta() + c.esperado);
    // The path must now be a plain file. Comparing the contents alone would also pass if the slip
    // had been written through the link.
    EXPECT_FALSE(fs::is_symlink(caminho));
    EXPECT_EQ(probe::Slurp(caminho), "PDF guardado");
  }
  // Checked after the loop, so one comparison covers both the "../../fora.pdf" name and the link
  // that pointed at this file.
  EXPECT_EQ(probe::Slurp(fora), "de fora");
  // A folder that cannot be used gives no path and raises nothing.
  office::SetTempBase("/proc/nf-sem-pasta");
  // The row of the last case is still stored, so the empty path here comes from the unusable
  // folder and not from a missing slip.
  EXPECT_EQ(f->carregarBoleto(5000), "");
  EXPECT_FALSE(f->ImprimeBoletoGerado(5000, false));
}

// The second argument picks the command: true opens the file, false prints it. The recorder keeps
// the commands in call order.
TEST_F(Impressao, AStoredSlipIsOpenedOrPrinted) {
  SemeiaBancos({{1}});
  Guarda(5000, "Tit5000.pdf", "PDF", Dia(2026, 3, 1));
  auto f = NovoFormulario();
  EXPECT_TRUE(f->ImprimeBoletoGerado(5000, true));
  EXPECT_TRUE(f->ImprimeBoletoGerado(5000, false));
  ASSERT_EQ(programas->inicios.size(), 2u);
  EXPECT_EQ(programas->inicios[0], office::OpenCommand(Pasta() + "Tit5000.pdf"));
  EXPECT_EQ(programas->inicios[1], office::PrintCommand(Pasta() + "Tit5000.pdf"));
}

// --- the run's merged print ------------------------------------------------------------------------------

TEST_F(Impressao, TheRunsFilesAreMergedInListOrderAndPrintedOrOpened) {
  // The source files live in a scratch folder of their own, apart from the private folder that
  // receives Merge.pdf.
  probe::Scratch pasta;
  const std::string a = PdfCom(pasta, "Primeiro"), b = PdfCom(pasta, "Segundo");
  const std::string mesclado = Pasta() + "Merge.pdf";
  auto f = NovoFormulario();
  // The list is the reverse of both creation order and alphabetical order, so the page order
  // checked below can come only from the list.
  EXPECT_TRUE(f->ImprimeBoletosGerados({b, a}));
  ASSERT_EQ(probe::PdfPages(mesclado), 2);
  EXPECT_NE(probe::PdfText(mesclado, 1).find("Segundo"), std::string::npos);
  EXPECT_NE(probe::PdfText(mesclado, 2).find("Primeiro"), std::string::npos);
  // Imprimir 0 opens it; so does the user's emission mode 'V', whatever
  // Imprimir holds.
  f->Imprimir = 0;
  EXPECT_TRUE(f->ImprimeBoletosGerados({a}));
  f->Imprimir = 1;
  // The user name is stored with a trailing blank and must still match. Imprimir is 1 at this
  // point, so the next call opens the file only if this row and its 'V' are found.
  fx->Seed("KORVA_RH.FUNCIONARIO", {Row{{"USERNAME", "KORVA "}, {"MODO_EMISSAO_DOCUMENTO_EDOC", "V"}}});
  EXPECT_TRUE(f->ImprimeBoletosGerados({a, b}));
  fx->Exec("UPDATE KORVA_RH.FUNCIONARIO SET MODO_EMISSAO_DOCUMENTO_EDOC = 'I'");
  // With mode 'I' and Imprimir still 1 the file is printed again, which shows that it was the 'V'
  // that turned the previous call into an open.
  EXPECT_TRUE(f->ImprimeBoletosGerados({a}));
  // One command per call: print with Imprimir untouched, open for Imprimir 0, open for mode 'V',
  // print for mode 'I'. The path is the same in all four, as each run writes Merge.pdf anew.
  EXPECT_EQ(programas->inicios,
            (std::vector<std::vector<std::string>>{office::PrintCommand(mesclado), office::OpenCommand(mesclado),
                                                   office::OpenCommand(mesclado), office::PrintCommand(mesclado)}));
  // A file that cannot be merged: false, nothing raised, nothing started.
  EXPECT_FALSE(f->ImprimeBoletosGerados({a, pasta.Path("falta.pdf")}));
  EXPECT_EQ(programas->inicios.size(), 4u);
}

// The two ways of answering an empty list: the form on its own shows the message and returns true,
// while a call from the receivables screen gets false and no dialog, leaving the message to that
// screen.
TEST_F(Impressao, NothingToMergeIsSaidOrAnsweredFalse) {
  auto f = NovoFormulario();
  dialogs->Expect("Nenhum Boleto a Ser Impresso!", ui::TMsgDlgType::mtInformation);
  EXPECT_TRUE(f->ImprimeBoletosGerados({}));
  f->ImpressaoBoletoPelaTelaTituloReceber = true;
  EXPECT_FALSE(f->ImprimeBoletosGerados({}));
  EXPECT_TRUE(programas->inicios.empty());
}

// --- the laser print -------------------------------------------------------------------------------------

class Laser : public Impressao {
protected:
  // Prepares a print of two receivables, 5000 on bank 707 and 5001 on bank 237. Tests that derive
  // from it or use it rely on the number counter and on the selection list set here.
  void SetUp() override {
    Impressao::SetUp();
    // Bank 707 and bank 237, both on invoice 900.
    SemeiaBancos({{707}, {237}});
    fx->Exec("UPDATE KORVA_FIN.PARAMETROS SET SEQ_CONTA_CORRENTE_DEFAULT = 2000");
    // The counter holds the last number used, so the first receivable printed draws 42 and the
    // next one 43.
    fx->Exec("UPDATE KORVA_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = 41");
    // The second text's bank 707 columns: what the generation would print.
    fx->Seed("KORVA_FIN.PARAMETROS_COBRANCA", {Row{{"SEQUENCIAL_CONTA_CORRENTE", 2000}, {"OPERACAO", "1112223"},
                                                   {"CODIGO_CEDENTE", "7777777"}, {"DIGITO_CEDENTE", "3"}}});
    // List 9 is what the print selects its invoices by. It is emptied first, so that invoice 900
    // is its sole entry; without entries the print is refused with "Não há boletos a serem
    // impressos!".
    nf::LimpaClausulaIn(9);
    nf::InsereClausulaIn(9, 900);
    // Clears the statements of the preparation, so that the SQL a test finds in the log comes from
    // the print itself.
    fx->ClearLog();
  }
  // Reads the number back from the table and not from the form, so it shows what the print
  // actually stored.
  std::string NossoNumero(int titulo) {
    return fx->Scalar("SELECT NUMERO_TITULO_BANCO FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T",
                      {db::Bind{.name = "T", .value = titulo}})
        .AsString();
  }
};

// Follows the counter through two prints: from 41 the first gives 42 and 43, the second 44 and 45.
// A reprint therefore replaces the number stored on the receivable instead of reusing it.
TEST_F(Laser, EachPrintDrawsANewNumberPerReceivableAndPrintsItsSlip) {
  fx->Exec("UPDATE KORVA.CONFIG_KORVA SET CALCULO_FATURAMENTO = 'METODO_E'");
  // The manager shows its NF-e tab: the second text.
  gerenciador->existe = gerenciador->nfe = true;
  auto f = NovoFormulario();
  f->B_ImpressaoLaser->Click();
  EXPECT_EQ(NossoNumero(5000), "42");
  EXPECT_EQ(NossoNumero(5001), "43");
  ASSERT_EQ(impressora->textos.size(), 2u);
  for (const std::string& t : impressora->textos) {
    // 13.5 as the laser print lays it out: the fine line, then the protest
    // line before the payment-order line.
    const size_t multa = t.find("Apos o vencimento cobrar 2%"), protesto = t.find("Sujeito a protesto apos 03 dias"),
                 ordem = t.find("***Ordem de pagamento nao quita o boleto***");
    // These have to be assertions that stop the test: npos is the largest size_t, so with the
    // payment-order line missing the order comparison below would pass by accident.
    ASSERT_NE(multa, std::string::npos) << t;
    ASSERT_NE(protesto, std::string::npos) << t;
    ASSERT_NE(ordem, std::string::npos) << t;
    EXPECT_LT(protesto, ordem);
    EXPECT_NE(t.find("AÇOUGUE BOI GORDO"), std::string::npos) << t;
  }
  // Bank 707 without its own beneficiary code.
  EXPECT_NE(impressora->textos[0].find("1234567-9"), std::string::npos) << impressora->textos[0];
  // 7777777 is the code seeded in PARAMETROS_COBRANCA. The second query text reads that table, yet
  // the slip must show 1234567-9 and not this code.
  EXPECT_EQ(impressora->textos[0].find("7777777"), std::string::npos) << impressora->textos[0];
  const auto sql = fx->LoggedSql();
  // The selection is recognised by its ORDER BY clause, whose beginning does not depend on which
  // of the query texts was chosen.
  const auto selecao = std::find_if(sql.begin(), sql.end(), [](const std::string& s) {
    return s.find("ORDER BY t.nota_saida ") != std::string::npos;
  });
  ASSERT_NE(selecao, sql.end());
  EXPECT_NE(selecao->find("PARAMETROS_COBRANCA"), std::string::npos);  // the second text

  // Printing again draws again; nothing is stored, mailed or merged.
  f->B_ImpressaoLaserClick(nullptr);
  EXPECT_EQ(NossoNumero(5000), "44");
  EXPECT_EQ(NossoNumero(5001), "45");
  // The recorder is not emptied between the prints, so two slips from each of them add up to four.
  EXPECT_EQ(impressora->textos.size(), 4u);
  EXPECT_EQ(fx->Scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO").AsInteger(), 0);
  EXPECT_EQ(fx->Scalar("SELECT COUNT(*) FROM KORVA.NOTIFICACAO").AsInteger(), 0);
  EXPECT_FALSE(fs::exists(Pasta() + "Merge.pdf"));
  EXPECT_TRUE(programas->inicios.empty());
}

// Imprimir 0 sends the slips to the preview handler, so their texts arrive in vistos and the
// printer recorder must stay empty.
TEST_F(Laser, ImprimirZeroPreviewsTheSlipsWithTheirOwnFixedLines) {
  fx->Exec("UPDATE KORVA.CONFIG_KORVA SET CALCULO_FATURAMENTO = 'METODO_B'");
  fx->Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET VALOR = 301");
  auto f = NovoFormulario();
  f->Imprimir = 0;
  f->B_ImpressaoLaserClick(nullptr);
  EXPECT_TRUE(impressora->textos.empty());
  ASSERT_EQ(vistos.size(), 2u);
  for (const std::string& t : vistos) {
    EXPECT_NE(t.find("C.N.P.J./CEDENTE - 12.345.678/0001-90"), std::string::npos) << t;
    EXPECT_NE(t.find("(100/55) (NF: 4711)"), std::string::npos) << t;
    // The laser print has no protest line for METODO_B.
    EXPECT_EQ(t.find("PROTESTAR APOS"), std::string::npos) << t;
  }
}

// The cases run in order on one database and one form, and what a case changed stays in place for
// the next. Each is tried twice: from the form itself, with an error box and an EAbort, and from
// the receivables screen, with an exception alone.
TEST_F(Laser, TheFirstReceivableIsRefusedWithoutBankOrAccount) {
  auto f = NovoFormulario();
  const struct {
    const char* preparo;
    const char* texto;
  } casos[] = {
      {"UPDATE KORVA_FIN.TITULO_RECEBER SET CODIGO_BANCO = NULL, SUPPLIER_CODIGO_AUTORIZACAO = 'AUT-1'",
       "O título referente a nota 4711 não esta relacionado a nenhum banco!"},
      {"UPDATE KORVA_FIN.BANCO SET SEQUENCIAL_CONTA_CORRENTE = NULL",
       "Não existe Conta Corrente cadastrada no título e nenhuma conta default neste banco!"},
      {"DELETE FROM KORVA.CLAUSULA_IN", "Não há boletos a serem impressos!"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    // Only the second case contains "BANCO SET". The first case left the receivables without a
    // bank, which would be refused first, so the bank is put back and the account removed to reach
    // the check for a missing account.
    if (std::string(c.preparo).find("BANCO SET") != std::string::npos)
      fx->Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET CODIGO_BANCO = 707, SEQUENCIAL_CONTA_CORRENTE = NULL");
    fx->Exec(c.preparo);
    // One dialog is expected for two prints: the first print uses it up, and the second must raise
    // its text without showing a box.
    dialogs->Expect(c.texto, ui::TMsgDlgType::mtError);
    f->ImpressaoBoletoPelaTelaTituloReceber = false;
    EXPECT_EQ(testkit::Raised<core::EAbort>([&] { f->B_ImpressaoLaserClick(nullptr); }), c.texto);
    f->ImpressaoBoletoPelaTelaTituloReceber = true;
    EXPECT_EQ(testkit::Raised([&] { f->B_ImpressaoLaserClick(nullptr); }), c.texto);
  }
  EXPECT_TRUE(impressora->textos.empty());
  // The receivable still has its seeded number, so a refusal comes before a new number is stored.
  EXPECT_EQ(NossoNumero(5000), "123");
}

// --- the outside engine ------------------------------------------------------------------------------------

// The recording library of the tests, installed as the installation's engine.
class Engine : public Laser {
protected:
  // Loads the recording library and fetches its control functions. The assertions leave only SetUp
  // when they fail; TearDown still runs and has to cope with a library that was not loaded.
  void SetUp() override {
    Laser::SetUp();
    // The module loads libcobrebemx.so from the same folder, and the loader gives one shared
    // instance for one file. The calls made by the form are therefore visible through the pointers
    // fetched here, and this handle keeps the library and its record loaded after the form has
    // released its own.
    biblioteca_ = dlopen(NF_COBREBEMX_TESTE_PASTA "libcobrebemx.so", RTLD_NOW);
    ASSERT_NE(biblioteca_, nullptr) << dlerror();
    chamadas_ = reinterpret_cast<const char* (*)()>(dlsym(biblioteca_, "CobreBemXTeste_Chamadas"));
    limpar_ = reinterpret_cast<void (*)()>(dlsym(biblioteca_, "CobreBemXTeste_Limpar"));
    lido_ = reinterpret_cast<void (*)(const char*)>(dlsym(biblioteca_, "CobreBemXTeste_NossoNumeroLido"));
    falhaEm_ = reinterpret_cast<void (*)(const char*)>(dlsym(biblioteca_, "CobreBemXTeste_FalhaEm"));
    ASSERT_TRUE(chamadas_ && limpar_ && lido_ && falhaEm_);
    limpar_();
    fx->Exec("UPDATE KORVA_FIN.CONTA_CORRENTE SET UTILIZA_COBREBEMX = 1");
    fx->Exec("UPDATE KORVA_FIN.PARAMETROS SET CAMINHO_IMAGENS_COBREBEMX = '/srv/cobrebemx/imagens'");
    fx->Exec("UPDATE KORVA_FIS.EMPRESA SET EMAIL_FINANCEIRO = 'financeiro@um.com.br'");
    fx->ClearLog();
  }
  void TearDown() override {
    // The function pointers are invalid from here on, so nothing in the remaining teardown may use
    // them.
    if (biblioteca_) dlclose(biblioteca_);
    Laser::TearDown();
  }
  // Splits the library's text into one entry per call. For "A\nB\n" it takes "A" from 0 to 1 and
  // "B" from 2 to 3, then finds no further line end and stops; a tail without a line end would be
  // left out.
  std::vector<std::string> Chamadas() const {
    std::vector<std::string> linhas;
    std::string t = chamadas_();
    for (size_t p = 0, q; (q = t.find('\n', p)) != std::string::npos; p = q + 1) linhas.push_back(t.substr(p, q - p));
    return linhas;
  }
  // Prints the first receivable through the engine, which ends the print.
  void ImprimeNoEngine(TF_eDocImpressaoBoleto& f) {
    // The EAbort is the normal end here. Its text is checked because a refusal also raises EAbort,
    // but with its own message.
    EXPECT_EQ(testkit::Raised<core::EAbort>([&] { f.B_ImpressaoLaserClick(nullptr); }), "Operation aborted");
  }

  // Members are built before SetUp runs, so the settings are in place when the form first needs
  // the engine. A test changes one by declaring another Ambiente with the same name in an inner
  // scope.
  Ambiente pastaEngine_{"NF_COBREBEMX_PASTA", NF_COBREBEMX_TESTE_PASTA};
  Ambiente servidor_{"NF_COBREBEMX_SMTP_SERVIDOR", "smtp.exemplo"};
  Ambiente porta_{"NF_COBREBEMX_SMTP_PORTA", "2525"};
  Ambiente usuario_{"NF_COBREBEMX_SMTP_USUARIO", "cobranca"};
  Ambiente senha_{"NF_COBREBEMX_SMTP_SENHA", "senha-de-teste"};
  Ambiente imagens_{"NF_COBREBEMX_URL_IMAGENS", "http://imagens.exemplo/"};
  Ambiente logotipo_{"NF_COBREBEMX_URL_LOGOTIPO", "http://imagens.exemplo/banner.gif"};
  void* biblioteca_ = nullptr;
  const char* (*chamadas_)() = nullptr;
  void (*limpar_)() = nullptr;
  void (*lido_)(const char*) = nullptr;
  void (*falhaEm_)(const char*) = nullptr;
};

TEST_F(Engine, OneReceivableGoesToTheEngineInTableOrderAndEndsThePrint) {
  // A method with no rule of its own behaves like an empty one: the interest goes as a daily
  // value, followed by a percentage of zero.
  fx->Exec("UPDATE KORVA.CONFIG_KORVA SET CALCULO_MORA = 'METODO_X'");
  {
    // The form lives in an inner block so that it is destroyed before the calls are read.
    auto f = NovoFormulario();
    ImprimeNoEngine(*f);
    // The folder is stored without a final slash and gets one here, because the image file names
    // are appended to it directly.
    EXPECT_EQ(f->CaminhoExe.AsString(), "/srv/cobrebemx/imagens/");
  }
  // Only the first receivable drew a number; nothing was printed here.
  EXPECT_EQ(NossoNumero(5000), "42");
  // The second receivable keeps its seeded number, since the engine's abort ends the run before
  // its turn.
  EXPECT_EQ(NossoNumero(5001), "123");
  EXPECT_TRUE(impressora->textos.empty());
  const std::vector<std::string> esperadas = {
      "Criar CobreBemX.ContaCorrente",
      "CodigoAgencia = \"1234-5\"",
      "NumeroContaCorrente = \"67890-1\"",
      "CodigoCedente = \"1234567-9\"",
      "InicioNossoNumero = \"1\"",
      "FimNossoNumero = \"4\"",
      "ProximoNossoNumero = \"2\"",
      "PadroesBoleto.PadroesBoletoEmail.SMTP.Servidor = \"smtp.exemplo\"",
      "PadroesBoleto.PadroesBoletoEmail.SMTP.Porta = i:2525",
      "PadroesBoleto.PadroesBoletoEmail.SMTP.Usuario = \"cobranca\"",
      "PadroesBoleto.PadroesBoletoEmail.SMTP.Senha = \"senha-de-teste\"",
      "PadroesBoleto.PadroesBoletoEmail.URLImagensCodigoBarras = \"http://imagens.exemplo/\"",
      "PadroesBoleto.PadroesBoletoEmail.URLLogotipo = \"http://imagens.exemplo/banner.gif\"",
      "PadroesBoleto.PadroesBoletoEmail.PadroesEmail.Assunto = \"Boleto de Cobrança\"",
      "PadroesBoleto.PadroesBoletoEmail.PadroesEmail.EmailFrom.Endereco = \"financeiro@um.com.br\"",
      "PadroesBoleto.PadroesBoletoEmail.PadroesEmail.EmailFrom.Nome = \"Frigorífico Um\"",
      "PadroesBoleto.PadroesBoletoEmail.PadroesEmail.FormaEnvio = i:0",
      "PadroesBoleto.PadroesBoletoImpresso.CaminhoImagensCodigoBarras = \"/srv/cobrebemx/imagens/\"",
      "PadroesBoleto.PadroesBoletoImpresso.ArquivoLogotipo = \"/srv/cobrebemx/imagens/BannerCBX.gif\"",
      "PadroesBoleto.PadroesBoletoImpresso.MargemSuperior = i:3",
      "PadroesBoleto.PadroesBoletoImpresso.LayoutBoleto = \"CarnetReciboTopo\"",
      "DocumentosCobranca.Clear",
      "DocumentosCobranca.Add -> 0",
      "Documento[0].NumeroDocumento = \"4711-1\"",
      "Documento[0].NomeSacado = \"Açougue Boi Gordo\"",
      "Documento[0].CNPJSacado = \"11222333000181\"",
      "Documento[0].EnderecoSacado = \"Av. Brasil, 500\"",
      "Documento[0].BairroSacado = \"Setor Sul\"",
      "Documento[0].CidadeSacado = \"Goiânia\"",
      "Documento[0].EstadoSacado = \"GO\"",
      "Documento[0].CepSacado = \"74100000\"",
      "Documento[0].DataDocumento = \"10/03/2026\"",
      "Documento[0].DataProcessamento = \"10/03/2026\"",
      "Documento[0].DataVencimento = \"01/04/2026\"",
      "Documento[0].ValorDocumento = r:1000",
      "Documento[0].ValorJurosDiaAtraso = r:1",
      "Documento[0].valorMultaAtraso = r:2",
      "Documento[0].ValorDesconto = r:0",
      "Documento[0].PercentualJurosDiaAtraso = i:0",
      "Documento[0].ValorOutrosAcrescimos = i:0",
      "Documento[0].PadroesBoleto.Demonstrativo = \"\"",
      "Documento[0].EnderecosEmailSacado.Add(Açougue Boi Gordo, )",
      "Documento[0].ControleProcessamentoDocumento.Imprime = i:0",
      "Documento[0].ControleProcessamentoDocumento.EnviaEmail = i:0",
      "Documento[0].ControleProcessamentoDocumento.GravaRemessa = i:0",
      "Documento[0].NossoNumero = \"42\"",
      "MascaraNossoNumero",
      "Documento[0].CalculaDacNossoNumero = b:1",
      "Documento[0].NossoNumero?",
      "ImprimeBoletosSemPreview",
      "Liberar",
  };
  // The whole list is compared, so an added, missing or moved call fails the test. The type marks
  // count as well: a discount of r:0 and a percentage of i:0 are different entries.
  EXPECT_EQ(Chamadas(), esperadas);
}

// The interest and the fine go as values or percentages by the site
// configuration; a daily percentage stays on the document.
TEST_F(Engine, InterestAndFineFollowTheirCalculationMethods) {
  // Interest goes as a percentage for METODO_C and as a value otherwise; the fine goes as a
  // percentage for METODO_A and as a value otherwise. The closing "PercentualJurosDiaAtraso = i:0"
  // is expected only when interest went as a value, because it would wipe the percentage in the
  // METODO_C cases.
  const struct {
    const char* mora;
    const char* multa;
    std::vector<std::string> linhas;
  } casos[] = {
      {"METODO_C", "METODO_A",
       {"Documento[0].PercentualJurosDiaAtraso = r:1", "Documento[0].PercentualMultaAtraso = r:2"}},
      {"METODO_C", "PADRAO", {"Documento[0].PercentualJurosDiaAtraso = r:1", "Documento[0].valorMultaAtraso = r:2"}},
      {"METODO_B", "METODO_A",
       {"Documento[0].ValorJurosDiaAtraso = r:1", "Documento[0].PercentualMultaAtraso = r:2",
        "Documento[0].PercentualJurosDiaAtraso = i:0"}},
      {"", "", {"Documento[0].ValorJurosDiaAtraso = r:1", "Documento[0].valorMultaAtraso = r:2",
                "Documento[0].PercentualJurosDiaAtraso = i:0"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.mora) + "/" + c.multa);
    fx->Exec("UPDATE KORVA.CONFIG_KORVA SET CALCULO_MORA = :M, CALCULO_MULTA = :U",
             {db::Bind{.name = "M", .value = c.mora}, db::Bind{.name = "U", .value = c.multa}});
    // The library keeps recording across the loop, so without this the lines of earlier cases
    // would be compared too.
    limpar_();
    {
      auto f = NovoFormulario();
      ImprimeNoEngine(*f);
    }
    std::vector<std::string> linhas;
    for (const std::string& l : Chamadas())
      if (l.find("Juros") != std::string::npos || l.find("Multa") != std::string::npos) linhas.push_back(l);
    EXPECT_EQ(linhas, c.linhas);
  }
}

// An observation that states the abatement keeps it off the document's
// discount: this receivable's observation decides, not the last one's.
TEST_F(Engine, TheDiscountFollowsThisReceivablesObservation) {
  fx->Exec("UPDATE KORVA_FIN.CONTA_CORRENTE SET UTILIZA_OBSERVACAO_BOLETO = 1, GERAR_OBS_PADRAO_VARIAVEIS = 1");
  fx->Seed("KORVA_FIN.INSTRUCAO_COBRANCA",
           {Row{{"ID_INSTRUCAO_COBRANCA", 1}, {"CAMPO_MODIFICACAO", "A"}, {"TIPO_COMPLEMENTO", "N"}}});
  // This complement is the abatement of receivable 5000. It turns up either in the observation as
  // "R$15,00" or as the document's discount r:15, but not in both.
  fx->Seed("KORVA_FIN.INSTRUCAO_TITULO",
           {Row{{"SEQUENCIAL_TITULO_RECEBER", 5000}, {"ID_INSTRUCAO_COBRANCA", 1}, {"COMPLEMENTO", "15"}}});
  // The earlier mark is set against the expected result. With 0 the observation's placeholder has
  // to raise it, which brings the discount to 0; with 1 it has to be dropped, or the discount of
  // 15 would be lost.
  const struct {
    const char* observacao;
    int marcaAnterior;
    std::vector<std::string> linhas;
  } casos[] = {
      {"Pague em dia.<valor abatimento>", 0,
       {"Documento[0].ValorDesconto = r:0",
        "Documento[0].PadroesBoleto.InstrucoesCaixa = \"Pague em dia. Conceder Abatimento de R$15,00 sobre o Valor do "
        "Título\""}},
      {"Pague em dia.", 1,
       {"Documento[0].ValorDesconto = r:15", "Documento[0].PadroesBoleto.InstrucoesCaixa = \"Pague em dia.\""}},
      // No observation at all: the mark the last receivable left counts not.
      {nullptr, 1, {"Documento[0].ValorDesconto = r:15"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.observacao ? c.observacao : "(none)");
    fx->Exec("UPDATE KORVA_FIN.CONTA_CORRENTE SET OBSERVACAO_BOLETO = :O",
             {db::Bind{.name = "O", .value = c.observacao ? core::Variant(c.observacao) : core::Variant::Null()}});
    limpar_();
    {
      auto f = NovoFormulario();
      // Stands for what a previous receivable would have left behind; it has to be set before the
      // print starts.
      f->ObservacaoValorAbatimento = c.marcaAnterior;
      ImprimeNoEngine(*f);
    }
    std::vector<std::string> linhas;
    // Both lines are filtered together, so the case without an observation also shows that
    // InstrucoesCaixa is not sent at all.
    for (const std::string& l : Chamadas())
      if (l.find("ValorDesconto") != std::string::npos || l.find("InstrucoesCaixa") != std::string::npos)
        linhas.push_back(l);
    EXPECT_EQ(linhas, c.linhas);
  }
}

TEST_F(Engine, TheBanksHtmlLayoutAndBank104sNumber) {
  // Only bank 707 gets a layout. Bank 237 has none and must answer with an empty text, while for
  // 707 the personalised layout replaces the usual "CarnetReciboTopo".
  fx->Exec("UPDATE KORVA_FIN.BANCO SET HTML_BOLETO_COBREBEMX = '<html>recibo</html>' WHERE CODIGO_BANCO = 707");
  {
    auto f = NovoFormulario();
    ImprimeNoEngine(*f);
    EXPECT_EQ(f->CarregarLayoutHtmlBanco(237), "");
  }
  std::vector<std::string> c = Chamadas();
  EXPECT_NE(std::find(c.begin(), c.end(), "PadroesBoleto.PadroesBoletoImpresso.LayoutBoleto = \"PadraoReciboPersonalizado\""),
            c.end());
  EXPECT_NE(std::find(c.begin(), c.end(),
                      "PadroesBoleto.PadroesBoletoImpresso.HTMLReciboPersonalizado = \"<html>recibo</html>\""),
            c.end());
  // Bank 104 leaves out the number's first character.
  fx->Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET CODIGO_BANCO = 104");
  // The bank row is recoded along with the receivables, so that they still find their bank and its
  // account under the code 104.
  fx->Exec("UPDATE KORVA_FIN.BANCO SET CODIGO_BANCO = 104 WHERE CODIGO_BANCO = 707");
  // The next number drawn is 1234, and without its first character the engine receives "234".
  fx->Exec("UPDATE KORVA_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = 1233");
  limpar_();
  {
    auto f = NovoFormulario();
    ImprimeNoEngine(*f);
  }
  c = Chamadas();
  EXPECT_NE(std::find(c.begin(), c.end(), "Documento[0].NossoNumero = \"234\""), c.end());
}

TEST_F(Engine, AMissingImageFolderOrABlankNumberIsRefusedBeforeThePrint) {
  auto f = NovoFormulario();
  // The number the engine reads back decides.
  for (const char* lido : {"", "000", "0,00"}) {
    SCOPED_TRACE(lido);
    limpar_();
    lido_(lido);
    const std::string texto = std::string("Nosso Número em branco ou Inválido (") + lido + ")";
    dialogs->Expect(texto, ui::TMsgDlgType::mtError);
    f->ImpressaoBoletoPelaTelaTituloReceber = false;
    EXPECT_EQ(testkit::Raised<core::EAbort>([&] { f->B_ImpressaoLaserClick(nullptr); }), texto);
    f->ImpressaoBoletoPelaTelaTituloReceber = true;
    EXPECT_EQ(testkit::Raised([&] { f->B_ImpressaoLaserClick(nullptr); }), texto);
    const std::vector<std::string> c = Chamadas();
    // The refusal comes after the document was handed over but before the print call, so that call
    // must be absent from the record.
    EXPECT_EQ(std::find(c.begin(), c.end(), "ImprimeBoletosSemPreview"), c.end());
  }
  limpar_();
  fx->Exec("UPDATE KORVA_FIN.PARAMETROS SET CAMINHO_IMAGENS_COBREBEMX = ' '");
  dialogs->Expect("É necessário informar o caminho das imagens nos Parâmetros Financeiro! ", ui::TMsgDlgType::mtError);
  f->ImpressaoBoletoPelaTelaTituloReceber = false;
  EXPECT_EQ(testkit::Raised<core::EAbort>([&] { f->B_ImpressaoLaserClick(nullptr); }),
            "É necessário informar o caminho das imagens nos Parâmetros Financeiro! ");
  f->ImpressaoBoletoPelaTelaTituloReceber = true;
  // The texts are compared exactly: the message raised for the receivables screen has no final
  // blank, unlike the one shown in the dialog.
  EXPECT_EQ(testkit::Raised([&] { f->B_ImpressaoLaserClick(nullptr); }),
            "É necessário informar o caminho das imagens nos Parâmetros Financeiro!");
  const std::vector<std::string> c = Chamadas();
  // No agency was recorded, so the missing image folder is noticed before the account's data goes
  // to the engine.
  EXPECT_EQ(std::find(c.begin(), c.end(), "CodigoAgencia = \"1234-5\""), c.end());
}

TEST_F(Engine, EngineFailuresAndABadEngineFolderAreErrors) {
  auto f = NovoFormulario();
  // A property the engine does not know: its own text, and no print.
  falhaEm_("MargemSuperior");
  // The engine's failure arrives as EOleError and not as EAbort, so a caller can tell it from a
  // refusal or from the normal end of the print.
  EXPECT_EQ(testkit::Raised<EOleError>([&] { f->B_ImpressaoLaserClick(nullptr); }), "Nome desconhecido: MargemSuperior");
  const std::vector<std::string> c = Chamadas();
  EXPECT_EQ(std::find(c.begin(), c.end(), "ImprimeBoletosSemPreview"), c.end());
  EXPECT_TRUE(impressora->textos.empty());
  {
    // The inner scope limits the changed folder to this block, and the fixture's setting applies
    // again afterwards. The scratch folder holds no engine library, so loading has to fail.
    Ambiente pasta("NF_COBREBEMX_PASTA", temporaria.Dir());
    const std::string erro = testkit::Raised<EOleError>([&] { f->B_ImpressaoLaserClick(nullptr); });
    // Only the beginning is compared, because what follows the path is the loader's own
    // explanation and varies with the system.
    EXPECT_EQ(erro.rfind("O componente CobreBemX.ContaCorrente não está disponível (" + temporaria.Dir() +
                             "/libcobrebemx.so)",
                         0),
              0u)
        << erro;
  }
  {
    // A relative folder is refused by its form alone, with a message of its own instead of a
    // failed load.
    Ambiente pasta("NF_COBREBEMX_PASTA", "cobrebemx");
    EXPECT_EQ(testkit::Raised<EOleError>([&] { f->B_ImpressaoLaserClick(nullptr); }),
              "A pasta do componente CobreBemX.ContaCorrente deve ser um caminho absoluto: cobrebemx");
  }
  {
    // The port is handed over before MargemSuperior in the engine's order of calls, so this
    // conversion error comes first even if the failure set above is still active.
    Ambiente porta("NF_COBREBEMX_SMTP_PORTA", "vinte e cinco");
    EXPECT_EQ(testkit::Raised<core::EConvertError>([&] { f->B_ImpressaoLaserClick(nullptr); }),
              "A configuração cobrebemx_smtp_porta não é uma porta válida: 'vinte e cinco'");
  }
}

// Without an installation's engine the module's own component prints the
// document as the engine's calls describe it.
TEST_F(Engine, WithoutAnEngineFolderTheModulesComponentPrintsTheDocument) {
  // An empty folder setting selects the module's own component. This local value overrides the
  // fixture's, while the recording library stays loaded so that the test can show it received
  // nothing.
  Ambiente semPasta("NF_COBREBEMX_PASTA", "");
  fx->Exec("UPDATE KORVA.CONFIG_KORVA SET CALCULO_MULTA = 'METODO_A'");
  fx->Exec("UPDATE KORVA_FIN.CONTA_CORRENTE SET UTILIZA_OBSERVACAO_BOLETO = 1, OBSERVACAO_BOLETO = 'Pague em dia.'");
  auto f = NovoFormulario();
  ImprimeNoEngine(*f);
  EXPECT_TRUE(Chamadas().empty());
  // A single slip, because this component also ends the print after the first receivable.
  ASSERT_EQ(impressora->textos.size(), 1u);
  const std::string& t = impressora->textos[0];
  // The expected texts follow from the calls: METODO_A makes the fine a percentage, printed as
  // 2,00%, and the drawn number 42 appears padded to ten digits as 0000000042.
  for (const char* esperado : {"AÇOUGUE BOI GORDO", "Pague em dia.", "Após o vencimento cobrar multa de 2,00%",
                               "01/04/2026", "1.000,00", "707-2", "1234-5/1234567-9", "/0000000042-"})
    EXPECT_NE(t.find(esperado), std::string::npos) << esperado << "\n" << t;
}

}  // namespace
