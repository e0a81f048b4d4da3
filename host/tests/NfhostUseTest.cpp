// nfhost as a person uses it: every print export prints an item of the demo
// database on the form its table names, a failed print loses nothing, the
// demo database is never lost, nfhost's own errors say what to do, and the
// host's emulation of the EPEC regeneration.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "host/ConsoleUi.h"
#include "host/Demo.h"
#include "host/ModuleSession.h"
#include "host/PrintCommand.h"
#include "host/SchemaLoader.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"
#include "platform/ui/Dialogs.h"
#include "testkit/DbFixture.h"
#include "testkit/Raised.h"

namespace {

namespace fs = std::filesystem;

std::string Le(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The demo database, built once for the program (building it is the slow
// part): each test starts from a copy of it.
const fs::path& Modelo() {
  static const fs::path pasta = [] {
    fs::path p = fs::temp_directory_path() / ("nfhost-use-modelo-" + std::to_string(::getpid()));
    fs::remove_all(p);
    host::OpenDemoDatabase(p.string(), false);
    return p;
  }();
  return pasta;
}

class NfhostUse : public ::testing::Test {
protected:
  static void TearDownTestSuite() { fs::remove_all(Modelo()); }
  void SetUp() override {
    pasta = fs::temp_directory_path() / ("nfhost-use-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(pasta);
    fs::create_directories(pasta);
    for (const char* f : {"host.db", "host.db.schema"}) fs::copy_file(Modelo() / f, pasta / f);
    // As nfhost runs without a terminal: boxes need given answers.
    ui::SetDialogService(std::make_shared<nfhost::ConsoleDialogService>(tela, respostas));
    ui::SetModalHost(std::make_shared<nfhost::ConsoleModalHost>(tela, respostas));
  }
  void TearDown() override {
    ui::SetDialogService(nullptr);
    ui::SetModalHost(nullptr);
    if (!caminhoOriginal.empty()) setenv("PATH", caminhoOriginal.c_str(), 1);
    fs::remove_all(pasta);
  }
  int Print(std::vector<std::string> args) {
    out.str("");
    err.str("");
    tela.str("");
    return host::PrintCommand(args, out, err, NF_MODULE_PATH);
  }
  std::shared_ptr<db::Connection> Banco() {
    host::RegisterHostObjects();
    db::sqlite::EmbeddedOptions o;
    o.path = (pasta / "host.db").string();
    return db::sqlite::OpenEmbedded(o);
  }
  int64_t Carimbados() {
    return Banco()
        ->Execute("SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA WHERE TIPO_DOCUMENTO IS NOT NULL")
        .rows[0][0]
        .AsInt64();
  }
  // A stand-in for lp first in PATH: it keeps what it is fed and ends with
  // `status`.
  void LpFalso(int status) {
    fs::path bin = pasta / "bin";
    fs::create_directories(bin);
    std::ofstream(bin / "lp") << "#!/bin/sh\ncat > \"" << (pasta / "lp-stdin").string() << "\"\nexit " << status
                              << "\n";
    fs::permissions(bin / "lp", fs::perms::owner_all);
    if (caminhoOriginal.empty()) caminhoOriginal = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + caminhoOriginal).c_str(), 1);
  }
  fs::path pasta;
  std::string caminhoOriginal;
  nfhost::ConsoleAnswers respostas;
  std::ostringstream out, err, tela;
};

// Each of the module's 38 print exports prints at least one of the demo's
// products from the demo database, the manual-document ones on the manual
// certificate form.
TEST_F(NfhostUse, EveryPrintExportPrintsAnItemOfTheDemo) {
  // One of them as the command runs it, the rest on one module session as
  // the command's own print step runs them (loading the module 38 times is
  // slow, not more telling).
  ASSERT_EQ(Print({"ex_impressao_guia_transito_avulso_almerind", "--data", pasta.string(), "--tipo", "0"}), 0)
      << err.str();
  EXPECT_NE(out.str().find("CARNE BOVINA DESOSSADA CONGELADA - CONTRAFILE"), std::string::npos) << out.str();
  host::RegisterHostObjects();
  auto sessao = Banco();
  host::PreparaBanco(*sessao);
  host::ModuleSession modulo(NF_MODULE_PATH, sessao);
  auto tabela = modulo.PrintExports();
  ASSERT_EQ(tabela.size(), 38u);
  int manuais = 0;
  for (const auto& e : tabela) {
    SCOPED_TRACE(e.name);
    manuais += e.manualForm;
    const bool guia = core::LowerCase(e.name).find("guia") != std::string::npos;
    host::ImpressaoHost job;
    job.exportacao = e.name;
    job.opcoes.tipoDocumento = guia ? 0 : 1;
    job.opcoes.numeroDocumento = 31;
    out.str("");
    int codigo = -1;
    try {
      codigo = host::ImprimeNoModulo(modulo, job, out);
    } catch (const std::exception& ex) {
      ADD_FAILURE() << ex.what() << "\n" << tela.str();
    }
    EXPECT_EQ(codigo, 0) << tela.str();
    const std::string texto = out.str();
    EXPECT_TRUE(texto.find("CONTRAFILE") != std::string::npos || texto.find("ALCATRA") != std::string::npos ||
                texto.find("FIGADO") != std::string::npos)
        << texto;
    EXPECT_NE(texto.find(" página(s) em RDprint", texto.find("\n" + e.name + ": ")), std::string::npos) << texto;
  }
  EXPECT_EQ(manuais, 2);
  modulo.Exit();
}

// The lots a layout stamps stay only when its pages went out: a CUPS queue
// that refuses the job leaves none and says so; one that takes it keeps them.
TEST_F(NfhostUse, AFailedPrintStampsNoLotAndAnAcceptedOneKeepsThem) {
  const std::vector<std::string> guia = {"ex_impressao_guia_transito_verrasco", "--data", pasta.string(), "--tipo",
                                         "0", "--cups", "NOQUEUE"};
  LpFalso(1);
  EXPECT_EQ(Print(guia), 1);
  EXPECT_NE(err.str().find("A fila NOQUEUE não aceitou a impressão"), std::string::npos) << err.str();
  EXPECT_NE(out.str().find("Nada foi gravado no banco: os carimbos dos lotes foram desfeitos.\n"), std::string::npos)
      << out.str();
  EXPECT_EQ(Carimbados(), 0);

  LpFalso(0);
  EXPECT_EQ(Print(guia), 0) << err.str();
  EXPECT_GT(Carimbados(), 0);
  EXPECT_NE(Le(pasta / "lp-stdin").find("CARNE BOVINA"), std::string::npos);
}

// An order that is not there is an error, not an empty form.
TEST_F(NfhostUse, AMissingOrderIsAnErrorAndPrintsNothing) {
  EXPECT_EQ(Print({"ex_impressao_guia_transito_nebrasco", "--data", pasta.string(), "--tipo", "0", "--pedido",
                   "9999"}),
            1);
  EXPECT_EQ(err.str().rfind("nfhost print: O pedido 9999 não existe (KORVA_VEN.PEDIDO): nada foi impresso.", 0), 0u)
      << err.str();
  EXPECT_EQ(out.str().find("página(s)"), std::string::npos);
  EXPECT_EQ(Carimbados(), 0);
}

// nfhost's own errors: what happened, to which file, what to do.
TEST_F(NfhostUse, ItsOwnErrorsSayWhatHappenedAndWhatToDo) {
  std::ofstream(pasta / "umarquivo") << "x";
  const std::string arquivo = (pasta / "umarquivo").string();
  EXPECT_EQ(Print({"ex_impressao_guia_transito_nebrasco", "--data", arquivo}), 1);
  EXPECT_EQ(err.str(), "nfhost print: A pasta de dados " + arquivo +
                           " é um arquivo, não uma pasta: indique outra com --data PASTA ou remova o arquivo.\n");

  EXPECT_EQ(Print({"ex_impressao_guia_transito_nebrsco", "--data", pasta.string()}), 1);
  EXPECT_EQ(err.str(),
            "nfhost print: O módulo não tem a exportação de impressão \"ex_impressao_guia_transito_nebrsco\". As mais "
            "próximas: ex_impressao_guia_transito_nebrasco, ex_impressao_guia_transito_verrasco, "
            "ex_impressao_guia_transito_tavesso. \"nfhost help print\" lista as 38.\n");

  EXPECT_EQ(Print({"ex_impressao_guia_transito_nebrasco", "--tipo", "7"}), 2);
  EXPECT_EQ(err.str().rfind("nfhost print: --tipo aceita 0 (guia de trânsito), 1 (certificado sanitário) ou 2 "
                            "(certificado adicional), não \"7\".\nusage: nfhost print EXPORT",
                            0),
            0u)
      << err.str();
  EXPECT_EQ(Print({"ex_impressao_guia_transito_nebrasco", "--empresa", "um"}), 2);
  EXPECT_EQ(err.str().rfind("nfhost print: --empresa aceita o código da empresa, um número, não \"um\".\n", 0), 0u)
      << err.str();
  EXPECT_EQ(Print({"ex_impressao_guia_transito_nebrasco", "--cor", "azul"}), 2);
  EXPECT_EQ(err.str().rfind("nfhost print: opção desconhecida \"--cor\".\n", 0), 0u) << err.str();
}

// --- the demo database ------------------------------------------------------------

class DemoDatabase : public NfhostUse {
protected:
  host::DemoReport Abre() { return host::OpenDemoDatabase(pasta.string(), false); }
  std::string Notas(const host::DemoReport& r) {
    std::string out;
    for (const auto& n : r.notes) out += n + "\n";
    return out;
  }
};

// A database built from other schema files is kept under a name of its own,
// never over an older one, and the note says where.
TEST_F(DemoDatabase, AnOutdatedDatabaseIsKeptUnderANewNameEveryTime) {
  const fs::path db = pasta / "host.db";
  EXPECT_FALSE(Abre().created);  // the copy's marker matches
  // An earlier run kept one already: it stays as it is.
  std::ofstream(pasta / "host.db.old") << "a base de uma execução anterior";
  const std::string antes = Le(db);
  std::ofstream(pasta / "host.db.schema", std::ios::trunc) << "outro esquema";
  host::DemoReport r = Abre();
  EXPECT_TRUE(r.created);
  EXPECT_EQ(Notas(r), db.string() + ": os arquivos de esquema mudaram desde que foi criada; guardada como " +
                          (pasta / "host.db.old.1").string() + " e criada de novo\n");
  EXPECT_EQ(Le(pasta / "host.db.old.1"), antes);
  EXPECT_EQ(Le(pasta / "host.db.old"), "a base de uma execução anterior");
  EXPECT_FALSE(Abre().created);  // the marker now matches
}

// Without its marker, a database of unknown build is set aside, and said so.
TEST_F(DemoDatabase, AMissingMarkerIsSaidSo) {
  fs::remove(pasta / "host.db.schema");
  host::DemoReport r = Abre();
  EXPECT_TRUE(r.created);
  EXPECT_EQ(Notas(r), (pasta / "host.db").string() + ": falta o seu marcador de esquema " +
                          (pasta / "host.db.schema").string() +
                          " (não se sabe de que esquema foi criada); guardada como " +
                          (pasta / "host.db.old").string() + " e criada de novo\n");
}

// An empty or unreadable database is kept as it is, aside, and a new one is
// built: the next run does not fail on it for ever.
class DamagedDatabase : public DemoDatabase, public ::testing::WithParamInterface<std::pair<std::string, std::string>> {};

TEST_P(DamagedDatabase, IsKeptAsideAndBuiltAgain) {
  const auto& [conteudo, motivo] = GetParam();
  std::ofstream(pasta / "host.db", std::ios::trunc | std::ios::binary) << conteudo;
  host::DemoReport r = Abre();
  EXPECT_TRUE(r.created);
  EXPECT_NE(Notas(r).find(motivo), std::string::npos) << Notas(r);
  EXPECT_NE(Notas(r).find("guardada como " + (pasta / "host.db.old").string()), std::string::npos) << Notas(r);
  EXPECT_EQ(Le(pasta / "host.db.old"), conteudo);
  EXPECT_EQ(Banco()->Execute("SELECT COUNT(*) FROM KORVA_FIS.EMPRESA").rows[0][0].AsInt64(), 1);
}

INSTANTIATE_TEST_SUITE_P(EmptyOrNoDatabase, DamagedDatabase,
                         ::testing::Values(std::make_pair(std::string(), std::string("o arquivo está vazio")),
                                           std::make_pair(std::string(4096, 'x'),
                                                          std::string("não é um banco de dados SQLite"))));

// The seed's authorised and cancelled invoices carry the authorisation's
// protocol; the run's document-manager password is gone once the run ends.
TEST_F(DemoDatabase, TheSeedIsConsistentAndKeepsNoPassword) {
  EXPECT_EQ(Banco()
                ->Execute("SELECT COUNT(*) FROM KORVA_NFE.NOTA_FISCAL WHERE SITUACAO IN ('A', 'C') "
                          "AND (NUMERO_PROTOCOLO IS NULL OR DATA_AUTORIZACAO IS NULL)")
                .rows[0][0]
                .AsInt64(),
            0);
  const char* senhas = "SELECT COUNT(*) FROM KORVA_NFE.PARAMETROS WHERE EDOC_SENHA IS NOT NULL OR XML_SENHA IS NOT NULL";
  {
    host::DemoDocumentManager manager((pasta / "host.db").string());
    EXPECT_EQ(Banco()->Execute(senhas).rows[0][0].AsInt64(), 1);
  }
  EXPECT_EQ(Banco()->Execute(senhas).rows[0][0].AsInt64(), 0);
}

// An outside manager: the company's settings point at it with the given
// credentials, no local one starts, and its password is not kept either.
TEST_F(DemoDatabase, AnOutsideManagerIsUsedWithItsCredentials) {
  {
    host::DemoDocumentManager manager((pasta / "host.db").string(),
                                      {"http://gerenciador.local:8081/ManagerAPIWeb/", "GRUPO", "fulano", "s3nha"});
    EXPECT_EQ(manager.BaseUrl(), "http://gerenciador.local:8081");
    auto r = Banco()->Execute(
        "SELECT EDOC_HOST, EDOC_PORTA, EDOC_GRUPO, EDOC_USUARIO, EDOC_SENHA, XML_HOST FROM KORVA_NFE.PARAMETROS "
        "WHERE CODIGO_EMPRESA = 1");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].AsString(), "gerenciador.local");
    EXPECT_EQ(r.rows[0][1].AsString(), "8081");
    EXPECT_EQ(r.rows[0][2].AsString(), "GRUPO");
    EXPECT_EQ(r.rows[0][3].AsString(), "fulano");
    EXPECT_EQ(r.rows[0][4].AsString(), "s3nha");
    EXPECT_EQ(r.rows[0][5].AsString(), "gerenciador.local");
  }
  EXPECT_TRUE(Banco()->Execute("SELECT EDOC_SENHA FROM KORVA_NFE.PARAMETROS").rows[0][0].IsNull());
  EXPECT_EQ(testkit::Raised([&] {
              host::DemoDocumentManager m((pasta / "host.db").string(), {"https://g:1", "G", "u", "s"});
            }),
            "--manager https://g:1: o módulo fala com o gerenciador de documentos por http://, não por https://; "
            "indique o endereço http:// dele.");
  EXPECT_NE(testkit::Raised([&] {
              host::DemoDocumentManager m((pasta / "host.db").string(), {"http://g:1", "G", "u", ""});
            }).find("precisa de grupo, usuário e senha"),
            std::string::npos);
}

// --- the EPEC window's regeneration on the host's emulation -----------------------

TEST(HostEmulation, TheEpecRegenerationRebuildsTheInvoicesNfeFromItsNote) {
  testkit::DbFixtureOptions o;
  o.loadAllSchemas = true;
  testkit::DbFixture fx(o);
  fx.Exec("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, VALOR_TOTAL, TOTAL_PRODUTOS, "
          "PESO_LIQUIDO, PESO_BRUTO) VALUES (70, 1, 900.5, 880, 120, 130)");
  fx.Exec("INSERT INTO KORVA_VEN.ITEM_SAIDA_PRODUTO (ID_ITEM_SAIDA_PRODUTO, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO) "
          "VALUES (71, 70, 101)");
  fx.Exec("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SEQUENCIAL_NOTA, ORIGEM, VALOR_TOTAL) "
          "VALUES (7, 1, 70, 'F', 1)");
  fx.Exec("BEGIN KORVA_NFE.PKG_NOTA_FISCAL.GERAR_NFE(70, 'F', 1); KORVA_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE(71, 'F', 1); "
          "END;");
  EXPECT_EQ(fx.Scalar("SELECT VALOR_TOTAL FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 7").AsFloat(), 900.5);
  EXPECT_EQ(fx.Scalar("SELECT PESO_BRUTO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 7").AsFloat(), 130);
  EXPECT_EQ(testkit::Raised([&] { fx.Exec("BEGIN KORVA_NFE.PKG_NOTA_FISCAL.GERAR_NFE(99, 'F', 1); END;"); }),
            "ORA-20001: NF-e da nota 99 (origem F) não encontrada!");
  EXPECT_EQ(testkit::Raised([&] { fx.Exec("BEGIN KORVA_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE(98, 'F', 1); END;"); }),
            "ORA-20010: Item 98 da nota não encontrado!");
}

// --- the program itself --------------------------------------------------------------

// nfhost beside the module in the build tree.
fs::path Nfhost() { return fs::path(NF_MODULE_PATH).parent_path() / "nfhost"; }

std::string Roda(const std::string& comando, int& status) {
  std::string saida;
  FILE* p = popen((comando + " 2>&1 </dev/null").c_str(), "r");
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) saida.append(buf, n);
  status = WEXITSTATUS(pclose(p));
  return saida;
}

// "help print" lists the exports; a box left without an answer stops the
// demo with the error and a non-zero exit, whatever the module does with it.
TEST_F(NfhostUse, TheProgramListsTheExportsAndStopsOnAWrongAnswer) {
  if (!fs::exists(Nfhost())) GTEST_SKIP() << "no nfhost at " << Nfhost();
  int status = -1;
  std::string ajuda = Roda(Nfhost().string() + " help print", status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(ajuda.find("Exports (38;"), std::string::npos) << ajuda;
  EXPECT_NE(ajuda.find("  ex_impressao_guia_transito_avulso_almerind  (manual)\n"), std::string::npos) << ajuda;

  const std::string demo = Nfhost().string() + " demo --data " + pasta.string();
  // The demo answers this box for its invoice that the send authorises
  // (997); given an answer that is none of its buttons, the box stops the
  // demo.
  const std::string caixa = "Atenção! Somente é permitido resolver NFe em Processamento! Utilize o botão enviar "
                            "caso tenha NFe em Digitação.";
  std::string errada = Roda(demo + " --answer \"F_eDoc=Resolve;&Sair\" --answer \"" + caixa + "=Talvez\"", status);
  EXPECT_EQ(status, 1) << errada;
  // The invoice is in typing: the module's box has no usable answer, and
  // that stops the demo even though the module shows the error in its window.
  EXPECT_NE(errada.find("nfhost: The answer \"Talvez\" to the message box \"" + caixa + "\" is none of its buttons"),
            std::string::npos)
      << errada;
  EXPECT_NE(errada.find("[Warning] Atenção! Somente é permitido resolver NFe em Processamento!\n  Utilize o botão "
                        "enviar caso tenha NFe em Digitação. (OK)\n"),
            std::string::npos)
      << errada;

}

// The demo's plain run is the road and its outcome; the table dump and the
// component trees are --verbose's.
TEST_F(NfhostUse, TheDemoPrintsTheRoadAndVerboseAddsTheDetail) {
  if (!fs::exists(Nfhost())) GTEST_SKIP() << "no nfhost at " << Nfhost();
  int status = -1;
  std::string certa = Roda(Nfhost().string() + " demo --data " + pasta.string(), status);
  EXPECT_EQ(status, 0) << certa;
  EXPECT_NE(certa.find("Invoice 1001: NF-e A (Autorizada)"), std::string::npos) << certa;
  // Sent into processing, resolved, and its card sale captured at the local
  // checkout service through the module's client.
  EXPECT_NE(certa.find("  RichProgresso: NFe: 1001 : Código 105  Lote em processamento\n"), std::string::npos) << certa;
  EXPECT_NE(certa.find("  RichProgresso: NFe: 1001 : Autorizado o uso da NF-e\n"
                       "  RichProgresso: \n"
                       "  RichProgresso: Integração Vendas Cartão - Atualizando valor da transação ...NFE 1001\n"
                       "  RichProgresso: Integração Vendas Cartão - Transação OK\n"),
            std::string::npos)
      << certa;
  EXPECT_NE(certa.find("Card order 900: CARTAO_SITUACAO A\n"), std::string::npos) << certa;
  // Invoice 996 of company 4: its trip at the local SOAP service.
  EXPECT_NE(certa.find("  RichProgresso: Iniciando o envio do XML da Viagem... Romaneio: 9201\n"
                       "  RichProgresso: Envio do XML Concluído!\n"
                       "  RichProgresso: 80001 - Viagem importada com sucesso\n"),
            std::string::npos)
      << certa;
  EXPECT_NE(certa.find("SOAP trip of load list 9201 (invoice 996): STATUS_MONITORAMENTO A, PROTOCOLO_ENVIO_MONI 80001\n"),
            std::string::npos);
  // Invoice 995 of company 5: sent, then its documents: the duplicata and
  // the return voucher previewed.
  EXPECT_NE(certa.find("  RichProgresso: NFe: 995 : Autorizado o uso da NF-e\n"), std::string::npos) << certa;
  EXPECT_NE(certa.find("  -> click \"Documentos\"\n[Form] F_Preview \"Visualização\"\n"), std::string::npos) << certa;
  EXPECT_NE(certa.find("Documents of invoice 995 (state A): duplicata 995/1 of 1500,5 due "), std::string::npos)
      << certa;
  EXPECT_NE(certa.find(", return voucher of 180,75\n"), std::string::npos) << certa;
  EXPECT_NE(certa.find("  history V  "), std::string::npos) << certa;
  EXPECT_NE(certa.find("  R$ 1.500,50  status 2  -\n"), std::string::npos) << certa;
  EXPECT_TRUE(Banco()->Execute("SELECT SENHA FROM KORVA_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 900").rows[0][0].IsNull());
  // Invoice 1002's sanitary certificate, from its manager's "Certificados".
  EXPECT_NE(certa.find("  -> pick \"Certificado Sanitário\"\n  -> click \"&Imprime\"\nPrinted 1 page(s)"),
            std::string::npos)
      << certa;
  EXPECT_NE(certa.find("     CARNE BOVINA DESOSSADA CONGELADA - CONTRAFILE                       1.000,500"),
            std::string::npos)
      << certa;
  // the billing item's DIFAL, computed in its editor and saved: 18 % of the
  // ICMS base of 1,500.50 less the item's ICMS of 180.06, all to the
  // destination state
  EXPECT_NE(certa.find("[Form] F_NotasFiscaisFaturamentoItensDetalhe \"Detalhes Item Saída - Faturamento\""),
            std::string::npos)
      << certa;
  EXPECT_NE(certa.find("Billing item of invoice 1001, DIFAL saved: form U, destination base 1.500,50 at 18,00 %, "
                       "sharing 100,00 %, destination state 90,03, origin state 0,00, poverty fund 0,00"),
            std::string::npos)
      << certa;
  // the returned item's entry DIFAL, opened from the return tab: the
  // supplier's form D on the ICMS base of 1,000.00 at 18 % against 12 %, with
  // a poverty fund of 2 %
  EXPECT_NE(certa.find("[Form] F_NotasFiscaisDevolucaoItensDetalhe \"Detalhes Itens Devolução - Faturamento\""),
            std::string::npos)
      << certa;
  EXPECT_NE(certa.find("Returned item of invoice 999, DIFAL saved: form D, destination base 1.100,00 at 18,00 %, "
                       "sharing 100,00 %, destination state 80,00, origin state 0,00, poverty fund 20,00"),
            std::string::npos)
      << certa;
  // invoice 998's manual item, saved in the manual item editor: the save
  // copied its NF-e rate into ICMS and its PIS situation into COFINS
  EXPECT_NE(certa.find("[Form] F_NotasFiscaisAvulsasItensDetalhe \"Detalhes Item Saída - Serviços\""),
            std::string::npos)
      << certa;
  EXPECT_EQ(Banco()->Execute("SELECT ICMS || '|' || SITUACAO_TRIBUTARIA_COFINS FROM KORVA_MAT.ITEM_NOTA_SERVICO "
                             "WHERE SEQUENCIAL_ITEM_NOTA_SERVICO = 909").rows[0][0].AsString(),
            "12|01");
  EXPECT_EQ(certa.find("KORVA.CONFIG_KORVA"), std::string::npos);
  EXPECT_EQ(certa.find("DBGrid1 (TDBGrid)"), std::string::npos);
  std::ostringstream verbosa;
  host::PrintDemoReport(host::OpenDemoDatabase(pasta.string()), verbosa, true);
  EXPECT_NE(verbosa.str().find("KORVA.CONFIG_KORVA"), std::string::npos);
}

}  // namespace
