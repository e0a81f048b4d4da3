// The NFS-e page of the manager against the local document manager: the RPS
// texts, the send with its key dialog, the resolve, the e-mails, and the key
// dialog's update of the manager's own table through its ODBC connection.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "edoc/tests/GerenciadorFixture.h"
#include "edoc/TiposDocumento.h"
#include "edoc/eDocSetaChaveNFSe.h"
#include "host/EmulationBoletos.h"
#include "platform/core/StringList.h"
#include "platform/ui/Owned.h"
#include "runtime/Library.h"
#include "testkit/OdbcFixture.h"

namespace edoctest {
namespace {

// The seeded receivables name no charge species nor account: after an RPS is
// authorised the send's slip step warns that their slips are not
// homologated, and generates none.
const char* const kReceberSemHomologacao =
    "ATENÇÃO: Não está homologada a impressão de boleto para a conta -, espécie de cobrança 00000  e não será "
    "possível a emissão do boleto, por favor, contacte o administrador do sistema!";

using nf::edoc::TF_eDoc;
using nf::edoc::TF_eDocSetaChaveNFSe;
using testkit::UiDriver;

// The manager's database file: its "TspdNFSe" table, read by sqlite directly.
struct TabelaManager {
  // The process id is part of the name, so two test processes running side by side with the same
  // `nome` do not share a file.
  std::string caminho;
  explicit TabelaManager(const std::string& nome)
      : caminho((std::filesystem::temp_directory_path() /
                 ("nfse_" + nome + "_" + std::to_string(::getpid()) + ".db"))
                    .string()) {
    // A file left by a killed run whose process id has come round again would bring old rows into
    // the test. Removing a file that does not exist is no error here.
    std::filesystem::remove(caminho);
  }
  // The file lasts as long as this object, so a test declares it before opening the page and keeps
  // it until its last read.
  ~TabelaManager() { std::filesystem::remove(caminho); }
  // The rows as "nrps|serie|cnpj|situacao|nprotocolo|nnota", in handle order.
  std::vector<std::string> Linhas() const {
    // An empty result has two possible causes: the table has no rows, or there is no such table.
    // In the second case the prepare fails and leaves `st` null, the loop is skipped, and
    // finalizing a null statement does nothing.
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    // Opening creates the database when the file is missing, so a read before anything has been
    // written is possible too.
    sqlite3_open(caminho.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT nrps, serie, cnpj, situacao, nprotocolo, nnota FROM \"TspdNFSe\" "
                       "ORDER BY CAST(handle AS INTEGER)",
                       -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
      std::string l;
      for (int i = 0; i < 6; ++i) {
        // A NULL column comes back as a null pointer and is written as empty text. A rejected row
        // without protocol and invoice number therefore reads "1010|1|12345678000199|REJEITADA||".
        const unsigned char* t = sqlite3_column_text(st, i);
        l += (i ? "|" : "") + std::string(t ? reinterpret_cast<const char*>(t) : "");
      }
      out.push_back(l);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
  }
  // Runs SQL directly on the file through a connection of its own, closed again before returning,
  // so the rows are there for whoever opens the database next.
  void Executa(const std::string& sql) const {
    sqlite3* db = nullptr;
    sqlite3_open(caminho.c_str(), &db);
    char* erro = nullptr;
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &erro);
    // `erro` stays null on success. The check is an EXPECT and not an ASSERT, so after a failed
    // statement the message is still freed and the connection closed.
    EXPECT_EQ(erro, nullptr) << (erro ? erro : "");
    sqlite3_free(erro);
    sqlite3_close(db);
  }
};

// Fixture for the NFS-e page. Tests seed invoices with SeedServico, which also puts them on the
// selection list under key 555, and then open the page on that list with Abre. Expected dialogs
// and manager outcomes are registered before the click that causes them.
class NFSeTest : public GerenciadorTest {
protected:
  // The service items' values.
  std::vector<std::string> Esquemas() const override {
    // The two schemas go in just before the last one of the base list, which keeps that one last.
    // The base list must not be empty, as `end() - 1` needs an element.
    std::vector<std::string> e = SchemasGerenciador();
    e.insert(e.end() - 1, {"KORVA_VEN_VALORES_NOTA", "KORVA_VEN_VALORES_NOTA_ITENS"});
    return e;
  }
  void SetUp() override {
    // The base set-up has to come first: the UPDATE below changes the row of company 1 and would
    // touch nothing if that row were not there yet.
    GerenciadorTest::SetUp();
    ::host::emulation::RegisterBoletosObjects();  // KORVA.EXTENSO
    // These values come back in the expected texts: 778899 as InscricaoMunicipalPrestador in the
    // standard RPS, and the financial address as EmailTomador in the VESSARO one.
    fx->Exec("UPDATE KORVA_FIS.EMPRESA SET CEP = '13010000', INSCRICAO_MUNICIPAL = '778899', "
             "EMAIL_FINANCEIRO = 'financeiro@modelo.com.br' WHERE CODIGO_EMPRESA = 1");
    fx->Seed("KORVA_FIN.CIDADE", {{{"CODIGO_CIDADE", 3509502}, {"NOME", "Campinas"}, {"UF", "SP"}}});
    fx->Seed("KORVA_FIN.CEP", {{{"CEP", "13010000"}, {"CODIGO_CIDADE", 3509502}}});
    // Entity 70 and client 700 describe the same recipient. The entity carries the municipal
    // registration 445566 expected in the RPS, and the client row the billing address "Caixa
    // Postal 5" expected as EndCobranca.
    fx->Seed("KORVA_VEN.ENTIDADE", {{{"ID_ENTIDADE", 70}, {"CODIGO_ENTIDADE", 700}, {"NOME", "Bom Preço Ltda"},
                                     {"INSCRICAO_MUNICIPAL", "445566"}}});
    fx->Seed("KORVA_FIN.CLIENTE", {{{"CODIGO_CLIENTE", 700}, {"NOME", "Bom Preço Ltda"},
                                    {"ENDERECO", "Rua A, 10"}, {"ENDERECO_COBRANCA", "Caixa Postal 5"}}});
  }

  void TearDown() override {
    // The variable belongs to the process and not to the fixture. Left set, it would point the
    // next test's dialog at a database file that has been deleted.
    unsetenv("NF_EDOC_NFSE_ODBC");
    GerenciadorTest::TearDown();
  }

  void Cidade(const std::string& cidade) {
    // The name is stored exactly as given, which matters because the RPS text depends on its case.
    // It is pasted into the SQL, so it must not contain a single quote.
    fx->Exec("UPDATE KORVA_FIS.EMPRESA SET CIDADE = '" + cidade + "' WHERE CODIGO_EMPRESA = 1");
  }

  // A service invoice in typing: number 1000 + id, series 1, recipient
  // entity 70, one service item, `titulos` receivables of 250.00 each.
  void SeedServico(int id, int titulos = 1, const std::string& situacao = "D") {
    // All keys derive from `id`, so different ids can live in one test. Id 10 gives number 1010,
    // note sequence 510, service item 910 and, with two receivables, the titles 101 and 102.
    SeedNota(id, situacao,
             {{"ESPECIE", "NFSE"}, {"SEQUENCIAL_NOTA", 500 + id}, {"ID_ENTIDADE_DEST", 70},
              {"NOME_DEST", "Bom Preço Ltda"}, {"ENDERECO_DEST", "Rua A"}, {"NUMERO_DEST", "10"},
              {"BAIRRO_DEST", "Centro"}, {"CIDADE_DEST", "Campinas"}, {"CODIGO_CIDADE_DEST", "3509502"},
              {"UF_DEST", "SP"}, {"PAIS_DEST", "Brasil"}, {"TELEFONE_DEST", "1932320000"},
              {"CEP_DEST", "13010000"}, {"CPF_CNPJ_DEST", "11222333000181"}, {"TIPO_DEST", "J"},
              {"DATA_EMISSAO", core::Variant::FromDate(core::EncodeDate(2026, 3, 2))}});
    fx->Seed("KORVA_MAT.NOTA_SAIDA", {{{"SEQUENCIAL_NOTA_SAIDA", 500 + id}, {"CODIGO_EMPRESA", 1},
                                       {"CODIGO_ATIVIDADE_SERVICO", "1401"},
                                       {"OBSERVACOES_CORPO", "Serviço de desossa"}}});
    // Two units at 250 make the total of 500 on which the expected taxes rest: PIS 0.65% is 3.25,
    // COFINS 3% is 15, CSLL 1% is 5 and IRRF 1.5% is 7.5.
    fx->Seed("KORVA_MAT.ITEM_NOTA_SERVICO", {{{"ID_ITEM_NOTA_SERVICO", 900 + id},
                                              {"SEQUENCIAL_NOTA_SAIDA", 500 + id},
                                              {"SEQUENCIAL_ITEM_NOTA_SERVICO", 1},
                                              {"DESCRICAO", "Desossa de dianteiro"},
                                              {"QUANTIDADE", 2},
                                              {"VALOR_UNITARIO", 250},
                                              {"VALOR_TOTAL", 500},
                                              {"ALIQUOTA_ISSQN_NFE", 5},
                                              {"BASE_CALCULO_PIS", 500},
                                              {"ALIQUOTA_PERCENTUAL_PIS", 0.65},
                                              {"BASE_CALCULO_COFINS", 500},
                                              {"ALIQUOTA_PERCENTUAL_COFINS", 3},
                                              {"CSLL", 1},
                                              {"IRRF", 1.5},
                                              {"INSS", 0},
                                              {"CODIGO_NATUREZA_OPERACAO", "5933"}}});
    // `t` is also the day of the due date in April 2026, and the title key is `id * 10 + t`. Above
    // ten receivables the keys run into those of the next id: id 10 with t = 11 gives 111, as does
    // id 11 with t = 1.
    for (int t = 1; t <= titulos; ++t) {
      const int seq = id * 10 + t;
      fx->Seed("KORVA_FIN.TITULO_RECEBER",
               {{{"SEQUENCIAL_TITULO_RECEBER", seq}, {"CODIGO_EMPRESA", 1}, {"VALOR", 250},
                 {"NUMERO_TITULO", std::to_string(1000 + id) + "/" + std::to_string(t)}, {"CODIGO_CLIENTE", 700},
                 {"DATA_VENCIMENTO", core::Variant::FromDate(core::EncodeDate(2026, 4, t))}}});
      // The receivable row does not name its invoice. This relation row ties title 101 to note
      // 510.
      fx->Seed("KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER",
               {{{"SEQUENCIAL_TITULO_RECEBER", seq}, {"SEQUENCIAL_NOTA_SAIDA", 500 + id}}});
    }
    // Adds the id to list 555 without clearing it, so two calls make a batch of two. A test that
    // wants one invoice per round calls LimpaClausulaIn(555) first.
    nf::InsereClausulaIn(555, core::Variant(id));
  }

  // Opens the NFS-e page for key 555 and runs `acao` on the showing form.
  void Abre(std::function<void(TF_eDoc&)> acao) {
    // The handler must be registered before the page opens, because the form is shown inside
    // gerenciarNFSe. `acao` runs while the form is up, and the mrCancel returned afterwards ends
    // the showing.
    host->Expect("F_eDoc", [acao](ui::TForm& f) {
      acao(static_cast<TF_eDoc&>(f));
      return ui::mrCancel;
    });
    CriaGerenciador().gerenciarNFSe(555);
    Libera();
  }

  // Generates the RPS text without sending it: gerarNFSe is called directly with just the invoice
  // id filled in. The text is copied out inside the action, since `rps` ends with it.
  std::string Rps(int id) {
    std::string texto;
    Abre([&](TF_eDoc& f) {
      nf::edoc::TNFe rps;
      rps.id_nota = id;
      f.gerarNFSe(rps);
      texto = rps.NFe.Text();
    });
    return texto;
  }

  // Reads the stored status letter, not the form's view of it. The tests expect "A" once the
  // manager has authorised the invoice and "D" while it is back in typing.
  std::string Situacao(int id) {
    return fx->Scalar("SELECT SITUACAO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + std::to_string(id))
        .AsString();
  }

  // The manager keeps its NFS-e rows in a database the dialog reaches as "EdocNFSe".
  void TabelaNoManager(const TabelaManager& t) {
    // Both sides must get the same file: the manager keeps its rows there and the dialog updates
    // them through ODBC. Call it before the page sends anything, and keep `t` alive until the test
    // ends.
    manager->KeepNFSeTable(t.caminho);
    setenv("NF_EDOC_NFSE_ODBC", testkit::SqliteOdbcConnectionString(t.caminho).c_str(), 1);
  }
};

// --- the RPS texts ---------------------------------------------------------------------------------

const char* const kRpsPadrao =
    "INCLUIRRPS\r\n"
    "NumeroRps=1010\r\n"
    "SerieRps=1\r\n"
    "DataEmissao=02/03/2026\r\n"
    "TipoTributacao=6\r\n"
    "CodigoCidadePrestacao=3509502\r\n"
    "RazaoSocialTomador=Bom Preço Ltda\r\n"
    "EnderecoTomador=Rua A\r\n"
    "NumeroTomador=10\r\n"
    "DescricaoCidadeTomador=Campinas\r\n"
    "CodigoCidadeTomador=3509502\r\n"
    "UfTomador=SP\r\n"
    "PaisTomador=Brasil\r\n"
    "TelefoneTomador=1932320000\r\n"
    "CepTomador=13010000\r\n"
    "BairroTomador=Centro\r\n"
    "CpfCnpjTomador=11222333000181\r\n"
    "InscricaoMunicipalPrestador=778899\r\n"
    "razaoSocialPrestador=Frigorífico Modelo\r\n"
    "CodigoTributacaoMunicipio=1401\r\n"
    "InscricaoMunicipalTomador=445566\r\n"
    "ValorPis=3,25\r\n"
    "ValorCofins=15\r\n"
    "ValorCsll=5\r\n"
    "ValorIr=7,5\r\n"
    "ValorInss=0\r\n"
    "QuantidadeServicos=2\r\n"
    "DiscriminacaoServico=Desossa de dianteiro\r\n"
    "ValorUnitarioServico=250\r\n"
    "AliquotaISS=5\r\n"
    "IssRetido=2\r\n"
    "idIntegracao=10\r\n";

TEST_F(NFSeTest, StandardRpsWithOneReceivableCarriesItsDueDateInThePrintData) {
  SeedServico(10);
  const std::string rps = Rps(10);
  // Just the fixed beginning is compared in full. The dadosimpressao line after it is checked in
  // pieces, leaving out the amount in words that stands between them.
  EXPECT_EQ(rps.substr(0, std::string(kRpsPadrao).size()), kRpsPadrao) << rps;
  // The total of 250 agrees with the receivable, while the service item totals 500. With a single
  // receivable the due date is the title's own, 01/04/2026.
  EXPECT_NE(rps.find("dadosimpressao=NumeroFatura=1010/1|ValorTotalLiquido=250|DataVencimentoFatura=01/04/2026|"
                     "PrestacaoServ=xxxxx|ValorExtenso="),
            std::string::npos)
      << rps;
  EXPECT_NE(rps.find("|EndCobranca=Caixa Postal 5|Observacao=Serviço de desossa\r\n"), std::string::npos) << rps;
  EXPECT_EQ(rps.find("INCLUIRFATURA"), std::string::npos);
  // "SALVARRPS" and its line break are 9 + 2 = 11 characters, so this proves that nothing follows
  // the save command. Without VESSARO there are no invoice or service groups after it.
  EXPECT_EQ(rps.substr(rps.size() - 11), "SALVARRPS\r\n");
  // Stored in the invoice's row.
  EXPECT_EQ(fx->Scalar("SELECT ARQUIVO_TX2 FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 10").AsString(), rps);
}

TEST_F(NFSeTest, InHomologationTheIssuersMunicipalRegistrationIs555555) {
  // The environment parameter has to be stored before Rps opens the page and builds the text.
  SeedParametros({{"IDENTIFICACAO_AMBIENTE_NFE", 2}});
  SeedServico(10);
  const std::string rps = Rps(10);
  EXPECT_NE(rps.find("InscricaoMunicipalPrestador=555555\r\n"), std::string::npos) << rps;
  // The company still has 778899 in its row. Searching the whole text shows that the real
  // registration does not slip in through another field either.
  EXPECT_EQ(rps.find("778899"), std::string::npos) << rps;
}

TEST_F(NFSeTest, VessaroRpsWithTwoReceivablesHasInvoiceAndServiceGroupsAfterTheSave) {
  Cidade("VESSARO");
  SeedServico(10, 2);
  const std::string rps = Rps(10);
  core::TStringList l;
  l.SetText(rps);
  std::vector<std::string> linhas;
  for (int i = 0; i < l.Count(); ++i) linhas.push_back(l[i]);
  // Matches whole lines and gives -1 when there is none, so `>= 0` below means that exactly this
  // line is present.
  auto pos = [&](const std::string& s) {
    auto it = std::find(linhas.begin(), linhas.end(), s);
    return it == linhas.end() ? -1 : static_cast<int>(it - linhas.begin());
  };
  EXPECT_EQ(linhas.front(), "INCLUIRRPS");
  // This layout names the number field "Numerort", where the standard text has "NumeroRps".
  EXPECT_EQ(linhas[1], "Numerort=1010");
  EXPECT_GE(pos("EmailTomador=financeiro@modelo.com.br"), 0);
  EXPECT_GE(pos("TributadoNoMunicipio=True"), 0);
  // Empty texts are Null: no line.
  for (const char* campo : {"RazaoTransportadora", "CpfCnpjTransportadora", "EnderecoTransportadora",
                            "DescDeducoesConstrucao"})
    EXPECT_EQ(rps.find(campo), std::string::npos) << campo;
  const int salvar = pos("SALVARRPS");
  // An ASSERT, because the next line builds iterators from `salvar`: with -1 they would start
  // before the first line.
  ASSERT_GT(salvar, 0);
  // The 19 lines are the save command, two invoice groups of 5 lines each and one service group of
  // 8.
  const std::vector<std::string> grupos(linhas.begin() + salvar, linhas.begin() + salvar + 19);
  EXPECT_EQ(grupos, (std::vector<std::string>{"SALVARRPS", "INCLUIRFATURA", "NumFatura=1010/1",
                                              "VencimentoFatura=01/04/2026", "ValorFatura=250", "SALVARFATURA",
                                              "INCLUIRFATURA", "NumFatura=1010/2", "VencimentoFatura=02/04/2026",
                                              "ValorFatura=250", "SALVARFATURA", "INCLUIRSERVICO", "Quantidade=2",
                                              "Descricao=Desossa de dianteiro", "Codatividade=1401",
                                              "ValorUnitario=250", "Aliquota=5", "ImpostoRetido=False",
                                              "SALVARSERVICO"}));
  // With two receivables there is no single due date to print, so the word "Parcelado" takes the
  // place of the date seen in the test with one receivable.
  EXPECT_NE(rps.find("DataVencimentoFatura=Parcelado"), std::string::npos) << rps;
}

TEST_F(NFSeTest, ACityStoredAsVessaroInLowerCaseTakesTheStandardBranchWithCommandsOnly) {
  Cidade("Vessaro");
  SeedServico(10);
  // The whole text is compared: the two commands with no field line between them, although the
  // invoice is seeded as for the standard RPS. The upper-case "VESSARO" of the test above gives
  // the full text with its groups.
  EXPECT_EQ(Rps(10), "INCLUIRRPS\r\nSALVARRPS\r\n");
}

// --- the send against the local manager -------------------------------------------------------

TEST_F(NFSeTest, BatchOfTwoOneAuthorisedOneRejectedEachLineOpensItsOwnKeyDialog) {
  SeedServico(10);
  SeedServico(11);
  // The outcome is keyed by the idIntegracao of the RPS, which is the invoice id and not its
  // number 1011.
  manager->SetOutcome("11", {"REJEITADA", "E10", "RPS rejeitado pela prefeitura"});
  // One warning is expected for a batch of two, because just the authorised invoice reaches the
  // slip step.
  dialogs->Expect(kReceberSemHomologacao, ui::TMsgDlgType::mtWarning);
  std::vector<std::string> rpsDosDialogos;
  std::vector<std::string> log;
  Abre([&](TF_eDoc& f) {
    // Two expectations for two dialogs: the line of the authorised RPS opens one as well. Each
    // handler notes the number its dialog shows, which proves the order and that no dialog is
    // reused for the wrong line.
    for (int i = 0; i < 2; ++i)
      host->Expect("F_eDocSetaChaveNFSe", [&](ui::TForm& d) {
        rpsDosDialogos.push_back(static_cast<TF_eDocSetaChaveNFSe&>(d).edNFSe->Text());
        return ui::mrCancel;
      });
    EXPECT_TRUE(UiDriver::Click(*f.btnEnvia));
    // The log is copied while the form still exists, because the checks run after Abre has
    // returned.
    log = Log(f);
  });
  EXPECT_EQ(rpsDosDialogos, (std::vector<std::string>{"1010", "1011"}));
  EXPECT_EQ(Situacao(10), "A");
  EXPECT_EQ(Situacao(11), "D");
  auto envio = manager->Requests("nfse/envia");
  // Both RPS travel in a single request, while the resolves below are made one for each handle.
  ASSERT_EQ(envio.size(), 1u);
  // The 52 characters are the three header lines with their breaks: 13 + 18 + 21.
  EXPECT_EQ(envio[0].Field("arquivo").substr(0, 52), "formato=tx2\r\npadrao=TecnoNFSe\r\nnomecidade=Campinas\r\n");
  auto resolves = manager->Requests("nfse/resolve");
  ASSERT_EQ(resolves.size(), 2u);
  // The city text differs by request: the batch header says Campinas, the resolve VessaroSP and
  // the discard Vessaro. Handle 1 is the authorised RPS, and handle 2, the rejected one, is the
  // one discarded.
  EXPECT_EQ(resolves[0].Body, "NomeCidade=VessaroSP&Handle=1");
  EXPECT_EQ(manager->Discarded(), (std::vector<std::string>{"2"}));
  EXPECT_EQ(manager->Requests("nfse/descarta").at(0).Field("NomeCidade"), "Vessaro");
  EXPECT_NE(std::find(log.begin(), log.end(), "NFSe 1010 adicionada ao lote.|preto"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "Enviando Lote...aguardando retorno...|preto"), log.end());
}

TEST_F(NFSeTest, TheKeyTypedInTheDialogLetsTheResolveAuthoriseTheRps) {
  TabelaManager tabela("chave");
  TabelaNoManager(tabela);
  SeedServico(10);
  // The manager first rejects the RPS. Applying the key in the dialog changes its row in the
  // shared table, and the resolve that follows then finds it authorised.
  manager->SetOutcome("10", {"REJEITADA", "E10", "Aguardando chave"});
  dialogs->Expect("Ok, chave aplicada!");
  dialogs->Expect(kReceberSemHomologacao, ui::TMsgDlgType::mtWarning);
  std::vector<std::string> log;
  Abre([&](TF_eDoc& f) {
    // The dialog opens during the click on btnEnvia, so its handler is registered first and does
    // the typing itself.
    host->Expect("F_eDocSetaChaveNFSe", [](ui::TForm& j) {
      auto& d = static_cast<TF_eDocSetaChaveNFSe&>(j);
      EXPECT_EQ(d.edNFSe->Text(), "1010");
      UiDriver::Type(*d.edChave, "abcd-xyzw");
      // The key is typed in lower case and read back in upper case: the conversion happens in the
      // edit box, before OK is clicked.
      EXPECT_EQ(d.edChave->Text(), "ABCD-XYZW");
      UiDriver::Click(*d.B_OK);
      return ui::mrOk;
    });
    EXPECT_TRUE(UiDriver::Click(*f.btnEnvia));
    log = Log(f);
  });
  // Log entries are the text, the colour and, where used, "negrito", joined by bars. A green line
  // of whatever wording is enough here.
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) { return l.find("|verde") != l.npos; }))
      << testing::PrintToString(log);
  EXPECT_EQ(Situacao(10), "A");
  auto linhas = tabela.Linhas();
  ASSERT_EQ(linhas.size(), 1u);
  // `rfind` from position 0 is a prefix test. The protocol and invoice number at the end of the
  // row are left open.
  EXPECT_EQ(linhas[0].rfind("1010|1|" + std::string(kCnpjEmpresa) + "|", 0), 0u) << linhas[0];
  EXPECT_NE(linhas[0].find("|AUTORIZADA|"), std::string::npos) << linhas[0];
  EXPECT_TRUE(manager->Discarded().empty());
}

TEST_F(NFSeTest, ACancelledDialogWritesNothingAndTheResolveStillRuns) {
  TabelaManager tabela("cancela");
  TabelaNoManager(tabela);
  SeedServico(10);
  manager->SetOutcome("10", {"REJEITADA", "E10", "Aguardando chave"});
  Abre([&](TF_eDoc& f) {
    // The dialog is answered with a bare result and no handler, so OK is never clicked and the
    // table gets no key. No slip warning is expected either, as nothing is authorised.
    host->ExpectResult("F_eDocSetaChaveNFSe", ui::mrCancel);
    EXPECT_TRUE(UiDriver::Click(*f.btnEnvia));
  });
  EXPECT_EQ(manager->Requests("nfse/resolve").size(), 1u);
  EXPECT_EQ(Situacao(10), "D");
  EXPECT_TRUE(tabela.Linhas().empty());  // discarded: the manager holds it no more
}

TEST_F(NFSeTest, ARepeatedRpsIsConsultedByNumberAndSeriesWithoutADialog) {
  SeedServico(10);
  // The manager already holds number 1010, series 1, for this company. The send is therefore
  // answered as a repeat, and the page looks the document up instead of resolving a new handle.
  peers::ManagedDocument d;
  d.Kind = "nfse";
  d.Handle = "77";
  d.Numero = "1010";
  d.Serie = "1";
  d.Cnpj = kCnpjEmpresa;
  d.IdIntegracao = "10";
  d.Situacao = "AUTORIZADA";
  d.Protocolo = "NFSE-PROT-1";
  d.DtAutorizacao = "01/03/2026 09:00:00";
  manager->PutDocument(d);
  dialogs->Expect(kReceberSemHomologacao, ui::TMsgDlgType::mtWarning);
  Abre([&](TF_eDoc& f) { EXPECT_TRUE(UiDriver::Click(*f.btnEnvia)); });
  EXPECT_EQ(Situacao(10), "A");
  EXPECT_TRUE(manager->Requests("nfse/resolve").empty());
  auto consultas = manager->Requests("nfse/consulta");
  ASSERT_FALSE(consultas.empty());
  // The filter is put together from the company's CNPJ and the number and series. With these
  // values it selects the document stored above.
  EXPECT_EQ(consultas[0].Field("Filtro"), "cnpj=" + std::string(kCnpjEmpresa) + " and nrps=1010 and serie=1");
}

TEST_F(NFSeTest, ReplyValuesEnterARequestOnlyAsDigitsOrHandleCharacters) {
  // Each reply carries extra text that would widen the consult filter or add a second Handle field
  // if it were copied into the next request. The page must stop with an error that quotes the
  // refused value.
  struct Caso {
    const char* nome;
    std::string resposta;
    std::string erro;
  } casos[] = {
      {"rps com filtro", "EXCEPTION|EspdManNFSeJaExisteException|A NFSe rps(1010 and cnpj=1) série(1) já existe",
       "Retorno do Manager e-Doc inválido: rps \"1010 and cnpj=1\""},
      {"série com filtro", "EXCEPTION|EspdManNFSeJaExisteException|A NFSe rps(1010) série(1 and nrps=2) já existe",
       "Retorno do Manager e-Doc inválido: série \"1 and nrps=2\""},
      {"handle com campo", "7&Handle=9|10|100|Autorizado", "Retorno do Manager e-Doc inválido: handle \"7&Handle=9\""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    fx->Exec("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'D'");
    // SeedServico adds to list 555, so without clearing it the second round would open the page
    // with the first round's invoice as well.
    nf::LimpaClausulaIn(555);
    // The distance from the start of the array is the case's index, giving ids 10, 11 and 12, so
    // no seeded key repeats.
    SeedServico(10 + static_cast<int>(&c - casos));
    manager->ClearRequests();
    manager->ReplyNext(c.resposta, 200, "nfse/envia");
    std::vector<std::string> log;
    Abre([&](TF_eDoc& f) {
      EXPECT_TRUE(UiDriver::Click(*f.btnEnvia));
      log = Log(f);
    });
    EXPECT_NE(std::find(log.begin(), log.end(), c.erro + "|vermelho|negrito"), log.end())
        << testing::PrintToString(log);
    // The error line alone would not prove the refusal: neither follow-up request may have left.
    EXPECT_TRUE(manager->Requests("nfse/consulta").empty());
    EXPECT_TRUE(manager->Requests("nfse/resolve").empty());
  }
}

// --- resolve -------------------------------------------------------------------------------------

TEST_F(NFSeTest, ResolveFindsTheRpsByIdOrByNumberOrPutsItBackInTyping) {
  // The first document has number 9999, so just its id can match and one consult is enough. The
  // second has no id and is found by number 1011 on the second consult. In the last case both
  // consults miss.
  struct Caso {
    const char* nome;
    int id;
    std::string idIntegracao, numero;  // of the manager's document; none when the number is empty
    std::string situacao;
    size_t consultas;
  } casos[] = {{"pelo id", 10, "10", "9999", "A", 1},
               {"pelo número", 11, "", "1011", "A", 2},
               {"nenhum", 12, "", "", "D", 2}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    nf::LimpaClausulaIn(555);
    // The invoices start in "P", so the expected "A" and "D" are both real changes made by the
    // resolve.
    SeedServico(c.id, 1, "P");
    manager->ClearRequests();
    // Without a number no document is added. Documents of earlier rounds cannot match by accident,
    // since neither belongs to id 12 or number 1012.
    if (!c.numero.empty()) {
      peers::ManagedDocument d;
      d.Kind = "nfse";
      d.Handle = "H" + c.numero;
      d.Numero = c.numero;
      d.Serie = "1";
      d.Cnpj = kCnpjEmpresa;
      d.IdIntegracao = c.idIntegracao;
      d.Situacao = "AUTORIZADA";
      d.Protocolo = "PROT-" + c.numero;
      d.DtAutorizacao = "02/03/2026 09:00:00";
      manager->PutDocument(d);
    }
    std::vector<std::string> log;
    Abre([&](TF_eDoc& f) {
      EXPECT_TRUE(UiDriver::Click(*f.btnResolve));
      log = Log(f);
    });
    EXPECT_EQ(Situacao(c.id), c.situacao);
    EXPECT_EQ(manager->Requests("nfse/consulta").size(), c.consultas);
    EXPECT_TRUE(manager->Requests("nfse/resolve").empty());
    const bool naoLocalizada =
        std::find(log.begin(), log.end(), "  NFSe não localizada, envie-a novamente...|preto") != log.end();
    // The not-found line must appear exactly when the invoice goes back to typing, and not in the
    // two cases where it is found.
    EXPECT_EQ(naoLocalizada, c.situacao == "D");
  }
}

// --- the key dialog ----------------------------------------------------------------------------

TEST_F(NFSeTest, KeyDialogRefusesAShortKeyAndChangesOnlyARejectedRowOfItsCompanyAndSeries) {
  TabelaManager tabela("dialogo");
  TabelaNoManager(tabela);
  // Row 1 is the target. Row 2 differs in company, row 3 in series, and row 4 has another number
  // and is already authorised. The insert comes after TabelaNoManager because it needs the table
  // to exist.
  tabela.Executa(
      "INSERT INTO \"TspdNFSe\" (handle, cnpj, nrps, serie, situacao) VALUES "
      "('1', '12345678000199', '1010', '1', 'REJEITADA'), ('2', '99999999000100', '1010', '1', 'REJEITADA'), "
      "('3', '12345678000199', '1010', '2', 'REJEITADA'), ('4', '12345678000199', '1011', '1', 'AUTORIZADA')");
  // The dialog is used without the page, so the test fills in the company, series and number that
  // select the row.
  auto dialogo = ui::CreateOwned<TF_eDocSetaChaveNFSe>(nullptr);
  dialogo->cnpj = kCnpjEmpresa;
  dialogo->serie = "1";
  dialogo->edNFSe->SetText("1010");
  dialogo->Show();
  dialogs->Expect("Informe a chave!");
  // Seven characters without the hyphen are refused, and the row must stay as it was. The nine of
  // "ABCD-XYZW" are accepted below.
  dialogo->edChave->SetText("ABCDXYZ");
  UiDriver::Click(*dialogo->B_OK);
  EXPECT_EQ(tabela.Linhas()[0], "1010|1|12345678000199|REJEITADA||");
  dialogs->Expect("Ok, chave aplicada!");
  dialogo->edChave->SetText("ABCD-XYZW");
  UiDriver::Click(*dialogo->B_OK);
  // In the matching row the status becomes ENVIADA, the protocol starts with the typed key and the
  // invoice number takes the RPS number. The other three rows come out unchanged.
  EXPECT_EQ(tabela.Linhas(),
            (std::vector<std::string>{"1010|1|12345678000199|ENVIADA|ABCD-XYZW_02/03/2026 00:00:00_1_2705101|1010",
                                      "1010|1|99999999000100|REJEITADA||", "1010|2|12345678000199|REJEITADA||",
                                      "1011|1|12345678000199|AUTORIZADA||"}));
  // The row is no longer rejected: nothing changes, and the dialog says so.
  dialogs->Expect("Nenhuma NFSe rejeitada com o número 1010 foi encontrada no Manager e-Doc!");
  // Number and key are not set again. The expected message comes from the search for a rejected
  // row, which means the key check has been passed with what the fields still hold.
  dialogo->Show();
  UiDriver::Click(*dialogo->B_OK);
}

// --- e-mail ---------------------------------------------------------------------------------------

TEST_F(NFSeTest, EachInvoicingAddressIsMailedWithTheHandleAndWithoutOneTheRedLineAndNoRequest) {
  // The invoice is seeded as authorised already, and the manager gets the matching document with
  // handle 55, so no send is needed before the e-mail.
  SeedServico(10, 1, "A");
  peers::ManagedDocument d;
  d.Kind = "nfse";
  d.Handle = "55";
  d.Numero = "1010";
  d.Serie = "1";
  d.Cnpj = kCnpjEmpresa;
  d.IdIntegracao = "10";
  d.Situacao = "AUTORIZADA";
  manager->PutDocument(d);
  // Runs one resend from a clean request list and returns the log, so the requests counted
  // afterwards belong to that run alone.
  auto envia = [&](bool comEndereco) {
    manager->ClearRequests();
    dialogs->Expect("Deseja reenviar o email da NFS-e?", ui::mrYes);
    std::vector<std::string> log;
    Abre([&](TF_eDoc& f) {
      // Marks the invoice as selected through the dataset instead of the grid. The row must be in
      // edit state before SEL is set, and Post completes the change before the click.
      f.Q_NFSe.Edit();
      f.Q_NFSe.FieldByName("SEL").SetAsInteger(1);
      f.Q_NFSe.Post();
      EXPECT_TRUE(UiDriver::Click(*f.btnReenvia));
      log = Log(f);
    });
    return log;
  };
  auto semEndereco = envia(false);
  EXPECT_TRUE(manager->Requests("nfse/email").empty());
  EXPECT_NE(std::find(semEndereco.begin(), semEndereco.end(),
                      "Não existe email cadastrado para destinatário: Bom Preço Ltda, nota :1010|vermelho|negrito"),
            semEndereco.end())
      << testing::PrintToString(semEndereco);
  // The addresses are added after the first run, so the same invoice is tried first without any
  // and then with two.
  fx->Seed("KORVA_VEN.ENTIDADE_EMAIL", {{{"ID_ENTIDADE_EMAIL", 1}, {"ID_ENTIDADE", 70}, {"TIPO_MAIL", "FA"},
                                         {"EMAIL", "fiscal@bompreco.com.br"}},
                                        {{"ID_ENTIDADE_EMAIL", 2}, {"ID_ENTIDADE", 70}, {"TIPO_MAIL", "FA"},
                                         {"EMAIL", "contas@bompreco.com.br"}}});
  envia(true);
  auto emails = manager->Requests("nfse/email");
  // Two addresses give two requests, not one with both recipients. It is an ASSERT because the
  // checks below index both.
  ASSERT_EQ(emails.size(), 2u);
  EXPECT_EQ(emails[0].Field("EmailTomador"), "fiscal@bompreco.com.br");
  EXPECT_EQ(emails[0].Field("Handle"), "55");
  EXPECT_EQ(emails[0].Field("CNPJ"), kCnpjEmpresa);
  EXPECT_EQ(emails[0].Field("NomeCidade"), "Campinas");
  EXPECT_EQ(emails[0].Field("Assunto"), "Envio de Nota de Serviço Eletronica - 1010");
  EXPECT_EQ(emails[0].Field("Texto"),
            "Segue em anexo o XML e o PDF da Nota de Servico Eletronica, numero documento: 1010");
  // These fields must be absent altogether, which is more than being empty.
  EXPECT_FALSE(emails[0].HasField("ChaveNota"));
  EXPECT_FALSE(emails[0].HasField("AnexaPDF"));
  EXPECT_EQ(emails[1].Field("EmailTomador"), "contas@bompreco.com.br");
}

// --- opening ----------------------------------------------------------------------------------------

TEST_F(NFSeTest, OpeningShowsTheManagerPanelOrWithoutNFeUseThePrePrintedFormsPanel) {
  SeedServico(10);
  // The invoice is seeded once and stays on list 555, so both rounds open the same one and differ
  // just in the parameter.
  for (int utiliza : {1, 0}) {
    SCOPED_TRACE(utiliza);
    fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET UTILIZA_NFE = " + std::to_string(utiliza));
    Abre([&](TF_eDoc& f) {
      EXPECT_EQ(f.Panel1->Visible(), utiliza == 1);
      EXPECT_EQ(f.Pnl_Impressao->Visible(), utiliza == 0);
      // With the manager panel the form is 600 high. Without it the height is 607 less that of the
      // hidden panel.
      EXPECT_EQ(f.Height, utiliza == 1 ? 600 : 607 - f.Panel1->Height);
      EXPECT_TRUE(f.abaNFSeVisivel());
      // The fixed status: no request.
      f.validarStatusNFSe();
      EXPECT_EQ(f.lblAmbiente->Caption(), "Produção");
      EXPECT_FALSE(f.comboModo->Enabled());
      EXPECT_EQ(f.lblSefaz->Caption(), "-");
      EXPECT_TRUE(manager->Requests("nfse/status").empty());
    });
  }
}

// The grid shows the model code of the invoice's own document model, else
// of its order category's, and the category.
TEST_F(NFSeTest, TheGridShowsTheModelOfTheInvoiceOrElseOfItsCategoryAndTheCategory) {
  fx->Seed("KORVA_FIS.MODELO_DOCUMENTO_EFD", {{{"ID_MODELO_DOCUMENTO_EFD", 98}, {"CODIGO", "98"}},
                                              {{"ID_MODELO_DOCUMENTO_EFD", 99}, {"CODIGO", "99"}}});
  fx->Seed("KORVA_VEN.CATEGORIA_PEDIDO",
           {{{"ID_CATEGORIA_PEDIDO", 7}, {"DESCRICAO", "SERVIÇOS"}, {"ID_MODELO_DOCUMENTO_EFD", 99}}});
  SeedServico(10);
  SeedServico(11);
  // There is no WHERE, so both notes get category 7 with its model 99. Invoice 11 then gets model
  // 98 of its own, which must win over the category's.
  fx->Exec("UPDATE KORVA_MAT.NOTA_SAIDA SET SEQUENCIAL_CATEGORIA_PEDIDO = 7");
  fx->Exec("UPDATE KORVA_NFE.NOTA_FISCAL SET ID_MODELO_DOCUMENTO_EFD = 98 WHERE ID_NOTA_FISCAL = 11");
  Abre([&](TF_eDoc& f) {
    auto& v = *f.cxGridNFSeDBTb;
    std::vector<std::string> legendas, linhas;
    // Captions are collected in display order, so the check covers which columns are visible and
    // their sequence. "Situação" occurs twice, and the first column has no caption.
    for (auto* c : v.VisibleColumns()) legendas.push_back(c->Caption);
    EXPECT_EQ(legendas, (std::vector<std::string>{"", "Documento", "Série", "Situação", "Mod", "Esp", "Situação",
                                                  "Modo", "Destinatário", "Razão Social", "Emissão", "Valor Total",
                                                  "Usuário Criação", "ID", "Chave Acesso"}));
    // The category is not among the visible columns, so it is looked up in the dataset by invoice
    // id. RecordOfRow turns the view's row into the data record first, since the two need not have
    // the same index.
    for (int i = 0; i < v.ViewRowCount(); ++i)
      linhas.push_back(v.DisplayText(i, *v.GetColumnByFieldName("NUMERO_DOCUMENTO")) + ":" +
                       v.DisplayText(i, *v.GetColumnByFieldName("MODELO")) + ":" +
                       f.Q_NFSe.Lookup("ID_NOTA_FISCAL", v.Data()->Value(v.RecordOfRow(i), "ID_NOTA_FISCAL"),
                                       "CATEGORIA").AsString());
    EXPECT_EQ(linhas, (std::vector<std::string>{"1010:99:SERVIÇOS", "1011:98:SERVIÇOS"}));
  });
}

}  // namespace
}  // namespace edoctest
