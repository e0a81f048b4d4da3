// The manager's registration road ("PM"/"PA") through the module's own
// bank-slip services and a local registration service: the slip query's
// receivables become boleto documents, their ids and PDFs are stored, and
// the batch is printed.
#include <gtest/gtest.h>

#include <filesystem>

#include "boletos/DeDadosParaJSON.h"
#include "boletos/PlugBoleto.h"
#include "boletos/tests/BoletosFixture.h"
#include "edoc/tests/NFeFixture.h"
#include "peers/PlugBoletoServer.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/office/Files.h"
#include "platform/office/Shell.h"
#include "runtime/Library.h"

namespace {

using boletostest::Ambiente;
using nf::edoc::TF_eDoc;

// Given both to the server and to the environment. The two must be the same, or the module's
// requests would not carry the token the server was built with.
const char* const kToken = "fedcba9876543210fedcba9876543210";

// Takes the place of the system's command runner: it notes each command line and reports success,
// so nothing is launched or printed while the tests run.
class RecordingRunner : public office::ICommandRunner {
public:
  bool Start(const std::vector<std::string>& argv) override {
    started.push_back(argv);
    return true;
  }
  int Run(const std::vector<std::string>& argv) override {
    started.push_back(argv);
    return 0;
  }
  std::vector<std::vector<std::string>> started;
};

// Sets up one issued invoice with two receivables, plus the bank, account, charge type and
// customer data that feed their documents. The service, the waits, the temporary folder and the
// command runner are all redirected to the fixture.
class PlugBoletoRoad : public edoctest::NFeTest {
protected:
  void SetUp() override {
    NFeTest::SetUp();
    // The server has to run before its address is read for the two variables below.
    servico.Start();
    url_ = std::make_unique<Ambiente>("NF_PLUGBOLETO_URL", servico.BaseUrl());
    urlImpressao_ = std::make_unique<Ambiente>("NF_PLUGBOLETO_URL_IMPRESSAO", servico.BaseUrl());
    // The waits are noted in milliseconds instead of being slept, which keeps the test fast and
    // lets it check them. The function holds this fixture, so TearDown must remove it.
    nf::boletos::SetEsperaPlugBoleto([this](int ms) { esperas.push_back(ms); });
    std::string t = (std::filesystem::temp_directory_path() / "nf-plugroad-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs the string's own writable
    // buffer.
    pasta_ = mkdtemp(t.data());
    office::SetTempBase(pasta_);
    office::SetCommandRunner(runner);

    // The note has two sentences with one placeholder each. They come out as two separate
    // messages, and the order number is left blank because the invoice has no order: "Pedido ."
    // and "Cliente 3001.".
    fx->Seed("KORVA_FIN.BANCO", {{{"CODIGO_BANCO", 341}, {"NOME", "Itaú"}, {"LOCAL_PAGAMENTO", "ATÉ O VENCIMENTO"},
                                  {"OBSERVACAO_BOLETO", "Pedido <numero pedido>. Cliente <codigo cliente>."}}});
    fx->Seed("KORVA_FIN.AGENCIA", {{{"SEQUENCIAL_AGENCIA", 3}, {"CODIGO_BANCO", 341}, {"CODIGO_AGENCIA", "0123"}}});
    // TIPO_REMESSA "PM" puts the account on the registration road. The number 20 ties this row to
    // the company's default account below.
    fx->Seed("KORVA_FIN.CONTA_CORRENTE",
             {{{"SEQUENCIAL_CONTA_CORRENTE", 20}, {"SEQUENCIAL_AGENCIA", 3}, {"NUMERO_CONTA", "12345"},
               {"DIGITO_CONTA", "6"}, {"TIPO_REMESSA", "PM"}, {"ACEITE_COBRANCA", "N"},
               {"TIPO_IMPRESSAO_PLUGBOLETO", 1}}});
    fx->Seed("KORVA_FIN.PARAMETROS", {{{"CODIGO_EMPRESA", 1}, {"SEQ_CONTA_CORRENTE_DEFAULT", 20}}});
    fx->Seed("KORVA_FIN.ESPECIE_COBRANCA",
             {{{"ID_ESPECIE_COBRANCA", 3}, {"DESCRICAO", "Boleto"}, {"TIPO", "CO"}, {"CARTEIRA", "109"}}});
    // Found by bank and portfolio together, so 341 and "109" must match the bank above and the
    // charge type's CARTEIRA. It supplies the document kind DM and the five days before protest.
    fx->Seed("KORVA_FIN.CARTEIRA", {{{"CODIGO_BANCO", 341}, {"CARTEIRA", "109"}, {"ESPECIE_BOLETO", "DM"},
                                     {"DIAS_PROTESTO", 5}}});
    // ID_ENTIDADE 300 links the customer to the row that holds the telephone number, which is
    // updated next.
    fx->Exec("UPDATE KORVA_FIN.CLIENTE SET CGC = '11222333000144', ENDERECO = 'Av. Paulista', NUMERO = '1000', "
             "BAIRRO = 'Bela Vista', CEP = '01310100', CIDADE = 'São Paulo', ID_ENTIDADE = 300");
    fx->Exec("UPDATE KORVA_VEN.ENTIDADE SET TELEFONE = '(11) 3333-4444' WHERE ID_ENTIDADE = 300");
    SeedNFe(10, {{"SEQUENCIAL_NOTA", 510}, {"SITUACAO", "A"}});
    fx->Seed("KORVA_MAT.NOTA_SAIDA", {{{"SEQUENCIAL_NOTA_SAIDA", 510}, {"CODIGO_EMPRESA", 1}, {"NOTA_SAIDA", 4711},
                                       {"CODIGO_CLIENTE", 3001}, {"SITUACAO", "I"}}});
    // All values derive from the key. 7001 gives 750.25, document number 4711-1 and due day 7001 -
    // 6990 = 11 April; 7002 gives 1250, 4711-2 and 12 April.
    for (int t : {7001, 7002})
      fx->Seed("KORVA_FIN.TITULO_RECEBER",
               {{{"SEQUENCIAL_TITULO_RECEBER", t}, {"CODIGO_EMPRESA", 1}, {"NOTA_SAIDA", 510},
                 {"VALOR", t == 7001 ? 750.25 : 1250.0}, {"ID_ESPECIE_COBRANCA", 3}, {"CODIGO_CLIENTE", 3001},
                 {"NUMERO_TITULO_BANCO", "N" + std::to_string(t)}, {"NUMERO_TITULO", "4711-" + std::to_string(t - 7000)},
                 {"MULTA", 2.0},
                 {"DATA_VENCIMENTO", core::Variant::FromDate(core::EncodeDate(2026, 4, t - 6990))}}});
    // Ties both receivables to invoice 510, in addition to the NOTA_SAIDA column they already
    // carry.
    for (int t : {7001, 7002})
      fx->Seed("KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER",
               {{{"SEQUENCIAL_TITULO_RECEBER", t}, {"SEQUENCIAL_NOTA_SAIDA", 510}}});
  }
  // The hooks are shared by the process and refer to this fixture, so they are withdrawn before it
  // goes away.
  void TearDown() override {
    nf::boletos::SetEsperaPlugBoleto(nullptr);
    office::SetCommandRunner(nullptr);
    office::SetTempBase("");
    servico.Stop();
    std::error_code ec;
    // The variant with an error code is used so that a folder that cannot be removed does not
    // throw out of TearDown.
    std::filesystem::remove_all(pasta_, ec);
    NFeTest::TearDown();
  }
  TF_eDoc& Gerenciador() {
    TF_eDoc& f = CriaGerenciador();
    f.Q_NFe.Close();
    f.Q_NFe.ParamByName("id_nota_fiscal").SetAsInteger(10);
    f.Q_NFe.Open();
    // Of the eight document tabs only the NFe one stays visible, so the manager works on invoices.
    for (ui::TTabSheet* t : {f.TabSheetNFe, f.TabSheetCTe, f.TabSheetNFSe, f.TabSheetRomaneio, f.TabSheetOrdemCompra,
                             f.TabSheetViagem, f.TabSheetMDFe, f.TabSheetDFe})
      t->TabVisible = t == f.TabSheetNFe;
    return f;
  }

  // Built with the same three values that the variables below hold: software house, token and
  // issuer. Changing one means changing both places.
  peers::PlugBoletoServer servico{{"12345678000190", kToken, "98765432000110"}};
  Ambiente cnpjSh_{"NF_PLUGBOLETO_CNPJ_SH", "12345678000190"};
  Ambiente token_{"NF_PLUGBOLETO_TOKEN_SH", kToken};
  Ambiente cnpjCedente_{"NF_PLUGBOLETO_CNPJ_CEDENTE", "98765432000110"};
  // Created only in SetUp, because the server has no address before it is started.
  std::unique_ptr<Ambiente> url_, urlImpressao_;
  std::vector<int> esperas;
  std::string pasta_;
  // Shared between the office layer, which calls it, and the test, which reads the recorded
  // commands afterwards.
  std::shared_ptr<RecordingRunner> runner = std::make_shared<RecordingRunner>();
};

// Compares the mapping with the query, so that a column renamed on one side is caught here by name
// instead of as a missing value in a document.
TEST_F(PlugBoletoRoad, TheSlipQueryHoldsEveryColumnTheDocumentMaps) {
  TF_eDoc& f = Gerenciador();
  f.reabrirNotasPlugBoleto();
  f.restaurarSQLPlugBoleto();
  ASSERT_FALSE(f.Q_ParametrosPlugBoleto.IsEmpty());
  const nf::boletos::TListaMapeamento& lista = nf::boletos::MapeamentoBoleto();
  for (int i = 0; i < lista.Count(); ++i) {
    const std::string& coluna = lista.Item(i).NomeColunaDataSet;
    // An entry may have no column name, and such entries have nothing to look up in the query.
    if (!coluna.empty()) EXPECT_NE(f.Q_ParametrosPlugBoleto.FindField(coluna), nullptr) << coluna;
  }
  // These columns are checked by name as well, so they must be in the query whatever the mapping
  // lists.
  for (const char* c : {"SEQUENCIAL_TITULO_RECEBER", "NUMERO_TITULO_BANCO", "SEQ_CONTA_CORRENTE_DEFAULT", "VALOR",
                        "DESCONTO_ABATIMENTO", "VALOR_MULTA", "DIAS_PROTESTO", "TIPO_IMPRESSAO_PLUGBOLETO",
                        "ID_INTEGRACAO_PLUGBOLETO"})
    EXPECT_NE(f.Q_ParametrosPlugBoleto.FindField(c), nullptr) << c;
  EXPECT_EQ(f.Q_ParametrosPlugBoleto.FieldByName("SacadoEnderecoPais").AsString(), "Brasil");
  Libera();
}

// Follows both receivables all the way: one document each, the ids written back, the two PDFs
// stored, then a single print of the batch.
TEST_F(PlugBoletoRoad, AnIssuedInvoicesReceivablesAreRegisteredStoredAndPrinted) {
  TF_eDoc& f = Gerenciador();
  f.gerenciarBoletosNFe(f.selecionarNFe());
  // Both titles are reported in one log entry, joined by a line break, not in one entry each.
  EXPECT_EQ(Log(f), (std::vector<std::string>{
                        "Incluindo Boletos no PlugBoleto. Por Favor, Aguarde...|preto",
                        "Boleto com título nosso número N7001 foi incluído.\r\nBoleto com título nosso número N7002 "
                        "foi incluído.|verde|negrito"}));
  Libera();

  // The documents carry the receivable's, account's and customer's data.
  std::vector<peers::PlugBoletoRequest> incluir = servico.Requests("incluir");
  ASSERT_EQ(incluir.size(), 2u);
  // The body is a JSON array even for a single document, so the first element is taken.
  nlohmann::json doc = nlohmann::json::parse(incluir[0].BodyUtf8())[0];
  // The values expected for receivable 7001, in the form the service gets them: 750.25 with a
  // decimal comma, dates with the day first, and the fine dated one day after the due date, 12
  // April for 11 April.
  const std::pair<const char*, const char*> esperados[] = {
      {"TituloLocalPagamento", "ATÉ O VENCIMENTO"},  // only the capital A with acute accent is changed
      {"CedenteContaNumero", "12345"},
      {"CedenteContaNumeroDV", "6"},
      {"CedenteConvenioNumero", "3"},
      {"CedenteContaCodigoBanco", "341"},
      {"SacadoCPFCNPJ", "11222333000144"},
      {"SacadoEnderecoNumero", "1000"},
      {"SacadoEnderecoLogradouro", "Av. Paulista"},
      {"SacadoEnderecoCidade", "São Paulo"},
      {"SacadoEnderecoPais", "Brasil"},
      {"SacadoNome", "Supermercado Bom Preço Ltda"},
      {"SacadoTelefone", "(11) 3333-4444"},
      {"TituloDataVencimento", "11/04/2026"},
      {"TituloNossoNumero", "N7001"},
      {"TituloNumeroDocumento", "4711-1"},
      {"TituloValor", "750,25"},
      {"TituloAceite", "N"},
      {"TituloDocEspecie", "DM"},
      {"TituloCodigoMulta", "2"},
      {"TituloDataMulta", "12/04/2026"},
      {"TituloCodProtesto", "1"},
      {"TituloPrazoProtesto", "5"},
      {"TituloMensagem01", "Pedido ."},
      {"TituloMensagem02", "Cliente 3001."},
  };
  // The default makes an absent member fail the comparison under its own name, instead of passing
  // unnoticed.
  for (const auto& [membro, valor] : esperados) EXPECT_EQ(doc.value(membro, "<ausente>"), valor) << membro;

  // Ids, remittance types and the two stored slips.
  EXPECT_EQ(fx->Scalar("SELECT ID_INTEGRACAO_PLUGBOLETO || '/' || TIPO_REMESSA FROM KORVA_FIN.TITULO_RECEBER "
                       "WHERE SEQUENCIAL_TITULO_RECEBER = 7002")
                .AsString(),
            "PB-000002/PM");
  // The stored file names hold the current date, then the service's id. The smallest and the
  // largest name together cover both rows.
  const std::string hoje = core::FormatDateTime("dd-mm-yyyy", core::Date());
  EXPECT_EQ(fx->Scalar("SELECT MIN(NOME_ARQUIVO) || '|' || MAX(NOME_ARQUIVO) || '|' || MIN(ORIGEM) "
                       "FROM KORVA_FIN.TITULO_RECEBER_BOLETO")
                .AsString(),
            "pb_" + hoje + "_PB-000001.pdf|pb_" + hoje + "_PB-000002.pdf|A");
  // The three waits in the order they were asked for. Slept for real they would add sixteen
  // seconds.
  EXPECT_EQ(esperas, (std::vector<int>{5000, 5000, 6000}));
  // The last print request holds both ids, so the slips are printed as one batch rather than one
  // by one.
  EXPECT_EQ(servico.PrintRequests().back(), (std::vector<std::string>{"PB-000001", "PB-000002"}));
  // One command for the whole batch: the print of the single file in the private temporary folder.
  ASSERT_EQ(runner->started.size(), 1u);
  EXPECT_EQ(runner->started[0], office::PrintCommand(office::PrivateTempFolder() + "TRAMONTAPlugBoleto.pdf"));
}

// The road must check its settings first and raise, so that no receivable is sent with incomplete
// credentials.
TEST_F(PlugBoletoRoad, AMissingSettingStopsTheRoadBeforeAnyRequest) {
  // Covers the fixture's token for the length of this test only.
  Ambiente vazio("NF_PLUGBOLETO_TOKEN_SH", "");
  // Points the user's configuration folder at the fixture's temporary one, so that a settings file
  // on the machine running the test cannot supply the token.
  Ambiente semArquivo("XDG_CONFIG_HOME", pasta_);
  TF_eDoc& f = Gerenciador();
  EXPECT_THROW(f.registrarBoletosPlugBoleto(), core::Exception);
  Libera();
  EXPECT_TRUE(servico.Requests().empty());
}

}  // namespace
