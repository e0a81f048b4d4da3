// The point of sale's NFC-e interface of the manager: the host's second
// connection, the client set-up, batch numbers, the numbering check, the
// coupon's TX2 body, and the emission modes and status, against the
// embedded database (two sessions on one file) and the local manager.
#include <gtest/gtest.h>

#include "edoc/TiposDocumento.h"
#include "edoc/eDocNFCe.h"
#include "edoc/tests/NFCeFixture.h"
#include "host/EmulationPDV.h"
#include "platform/core/Format.h"
#include "platform/host/GlobalLibrary.h"
#include "testkit/Raised.h"
#include "testkit/RecordingPrinter.h"

namespace edoctest {
namespace {

namespace e = nf::edoc;

// Google Test builds a new fixture object for each TEST_F, while biblioteca, fx, manager and
// dialogs come from NFCeFixture. Inside one test the rows, manager settings and client carry over
// from statement to statement, so moving a line can change what later checks see.
class NFCeTest : public NFCeFixture {};

// Compares addresses, not contents: the module has to hand back the very connection object the
// host owns. The second half takes the host away and expects set-up to stop with a message.
TEST_F(NFCeTest, TheModuleFindsTheHostsConnectionAndNeverMakesOne) {
  EXPECT_EQ(&e::ConexaoPDV(), &biblioteca->DBXConnection);
  EXPECT_EQ(host::Global_Library(), biblioteca.get());
  // Destroying the library object is enough to make Global_Library() answer null, so the module
  // cannot be left with a pointer to a dead host.
  biblioteca.reset();
  EXPECT_EQ(host::Global_Library(), nullptr);
  // The set-up call has to come from the test itself here, wrapped in Raised, because its failure
  // is the result being checked.
  e::TF_eDoc& f = CriaGerenciador();
  EXPECT_EQ(testkit::Raised([&] { f.setarParametrosEDocNFCe(1, e::tcDBE, 1, e::oePDV); }),
            "A conexão DBXConnection do Global_Library não está disponível: o host não a criou ou não a abriu.");
  EXPECT_EQ(db::FindDatabase("DBXConnection"), nullptr) << "nothing was created in its place";
}

// Walks one manager object through several set-ups in a row: a good PDV, another PDV, one without
// a row, blank columns, then the BDE road. Each call replaces what the one before it left in the
// client.
TEST_F(NFCeTest, SetUpFromThePointOfSaleRowAndItsChecks) {
  e::TF_eDoc& f = Gerenciador();
  EXPECT_EQ(f.Cliente.ServerURL, "http://" + manager->Host() + ":" + std::to_string(manager->Port()));
  EXPECT_EQ(f.Cliente.delimitador, "|");
  f.ConsultaFormaEmissaoNFCE();
  auto pedidos = manager->Requests("modo");
  ASSERT_EQ(pedidos.size(), 1u);
  // The cookie carries company, group and user in one header, so a wrong column read at set-up
  // shows here, on the first request, and not at set-up itself.
  EXPECT_EQ(pedidos[0].Header("Cookie"), "ManagerAPIWeb=cnpj=12345678000199&grupo=GRUPO1&usuario=admin&senha=s3nh@;");
  // The row stays open: PDV 2's own contingency values, the defaults for PDV 1.
  EXPECT_EQ(f.Q_Parametros_NFCe_DBE.FieldByName("TIPO_EMISSAO_CONTINGENCIA").AsInteger(), 9);
  EXPECT_EQ(f.Q_Parametros_NFCe_DBE.FieldByName("CONTINGENCIA_MOTIVO").AsString(),
            "Contingência OFFLINE configurada automaticamente pelo sistema");
  EXPECT_EQ(f.Q_Parametros_NFCe_DBE.FieldByName("SERIE_NFE").AsString(), "2");
  // Only the third and fourth arguments differ from the PDV 1 set-up. The open row must move to
  // PDV 2, giving type 5 where PDV 1 gave the default 9, and the origin must be remembered.
  f.setarParametrosEDocNFCe(1, e::tcDBE, 2, e::oeThreadEnvio);
  EXPECT_EQ(f.Q_Parametros_NFCe_DBE.FieldByName("TIPO_EMISSAO_CONTINGENCIA").AsInteger(), 5);
  EXPECT_EQ(f.Q_Parametros_NFCe_DBE.FieldByName("CONTINGENCIA_MOTIVO").AsString(), "Queda");
  EXPECT_EQ(f.fOrigemEnvioNota, e::oeThreadEnvio);

  // A company or PDV without a row empties the client.
  f.setarParametrosEDocNFCe(1, e::tcDBE, 99, e::oePDV);
  // A missing row raises nothing during set-up. The error appears at the first call that needs the
  // manager, so callers cannot take a quiet return as proof of a configured client.
  EXPECT_FALSE(f.Cliente.Configurado());
  EXPECT_EQ(testkit::Raised([&] { f.ConsultaFormaEmissaoNFCE(); }), "Os parâmetros do eDoc não foram configurados.");

  struct Caso {
    const char* coluna;
    const char* mensagem;
  };
  // Each pass blanks one column and expects that column's own message. The other columns must be
  // filled again by the seeding, or an earlier blank could answer in place of the one under test.
  for (const Caso& c : std::vector<Caso>{{"EDOC_HOST", "Atenção! Host não configurado!"},
                                         {"EDOC_PORTA", "Atenção! Porta não configurada!"},
                                         {"EDOC_GRUPO", "Atenção! Grupo não configurado!"},
                                         {"EDOC_USUARIO", "Atenção! Usuario não configurado!"},
                                         {"EDOC_SENHA", "Atenção! Senha não configurada!"},
                                         {"EDOC_DELIMITADOR", "Atenção! Delimitador não configurado!"}}) {
    // Two spaces, not an empty value: a column holding only blanks has to count as not configured.
    SeedParametrosPDV({{c.coluna, "  "}});
    EXPECT_EQ(testkit::Raised([&] { f.setarParametrosEDocNFCe(1, e::tcDBE, 0, e::oePDV); }), c.mensagem);
    EXPECT_FALSE(f.Cliente.Configurado()) << c.coluna;
  }
  // The BDE road reads the manager's NF-e parameters.
  f.setarParametrosEDocNFCe(1, e::tcBDE, 0, e::oePDV);
  // This succeeds although the last pass left EDOC_DELIMITADOR blank in the PDV parameters, which
  // shows that this road does not depend on that row.
  EXPECT_TRUE(f.Cliente.Configurado());
  EXPECT_EQ(f.FtipoConexao, e::tcBDE);
}

// Batch numbers first, then the check that refuses to go on while the manager numbers documents by
// itself. Both work per document type, so NFC-e and NF-e are tried separately.
TEST_F(NFCeTest, BatchNumbersAndTheNumberingCheck) {
  e::TF_eDoc& f = Gerenciador();
  fx->ClearLog();
  EXPECT_EQ(f.GerarNFCeNumeroLote(e::teNFCE), 1);
  EXPECT_EQ(f.GerarNFCeNumeroLote(e::teNFCE), 2);
  // The NF-e has its own counter: after NFC-e batches 1 and 2 it still starts at 1.
  EXPECT_EQ(f.GerarNFCeNumeroLote(e::TeNFE), 1);
  // Compares addresses, so the type tables must stay single shared objects. A TeCFE request gets
  // the NF-e table, not one of its own.
  EXPECT_EQ(&e::tipoEnvioPDV(e::TeCFE), &e::kTipoNFePDV);
  EXPECT_STREQ(e::kTipoNFCe.visao, "TspdNFCe");
  EXPECT_STREQ(e::kTipoNFePDV.visao, "TspdNFe");

  EXPECT_NO_THROW(f.verificarNumeracaoAutomaticaNFCe(e::teNFCE));
  manager->SetConfig("nfce", "NumeroAutomatico", "1");
  EXPECT_EQ(testkit::Raised([&] { f.verificarNumeracaoAutomaticaNFCe(e::teNFCE); }),
            "Atenção! Operação não permitida!\r    O ducumento NFC-e está com numeração\r      automática ativa no "
            "ManagerEdoc.");
  // Only the nfce section has automatic numbering at this point, so the NF-e must still pass.
  // Setting the nfe section afterwards makes the same call fail with the NF-e wording.
  EXPECT_NO_THROW(f.verificarNumeracaoAutomaticaNFCe(e::TeNFE));
  manager->SetConfig("nfe", "NumeroAutomatico", "1");
  EXPECT_EQ(testkit::Raised([&] { f.verificarNumeracaoAutomaticaNFCe(e::TeNFE); }),
            "Atenção! Operação não permitida!\r    O ducumento NF-e está com numeração\r      automática ativa no "
            "ManagerEdoc.");
}

// Both type tables write their state to the same CUPOM row, as one letter: P for processing, then
// G for denied, which replaces it.
TEST_F(NFCeTest, StateBlocksRunOnThePointOfSaleConnection) {
  SeedCupom(1);
  Gerenciador();
  e::GravaSituacao(e::kTipoNFCe, e::kTipoNFCe.situacoes.processamento, 1);
  EXPECT_EQ(fx->Scalar("SELECT SITUACAO FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = 1").AsString(), "P");
  e::GravaSituacao(e::kTipoNFePDV, e::kTipoNFePDV.situacoes.denegada, 1);
  EXPECT_EQ(fx->Scalar("SELECT SITUACAO FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = 1").AsString(), "G");
  // Nothing clears the log after the two writes, so it would show them had they used the module's
  // session. The Scalar reads above must not count in it either.
  EXPECT_TRUE(fx->LoggedSql().empty()) << "nothing ran on the module's session";
}

// Builds the same coupon as NFC-e and NF-e, in layouts 4.00 and 3.10, changing one parameter group
// at a time. Golden files fix the whole text; the single-line checks name the rules that matter
// when a golden file is regenerated.
TEST_F(NFCeTest, CouponBodies) {
  SeedCupom(1, {{"CPF_CNPJ_CLIENTE", "12345678909"},
                {"NOME_CLIENTE", "Ana"},
                {"EMAIL", "ana@example.com\r\nbcc@example.com"},
                {"SEQUENCIAL_CATEGORIA_PEDIDO", 7}});
  SeedCupom(2, {{"CPF_CNPJ_CLIENTE", "00000000000"}, {"NOME_CLIENTE", "Ninguém"}});
  e::TF_eDoc& f = Gerenciador();
  f.lblAmbiente->SetCaption("Produção");
  std::string chave;
  auto c1 = Corpo(f, 1, e::teNFCE, &chave);
  EXPECT_TRUE(testkit::MatchesGolden(Texto(c1), "nfce_identificado.tx2"));
  // The key reads in pieces: 35 state, 2603 year and month, the 14-digit CNPJ, 65 model, 001
  // series, 000000501 number, 1 emission type, 00000001 code and 7 check digit. Modulo 11 over the
  // first 43 digits sums to 543, remainder 4, and 11 - 4 = 7.
  EXPECT_EQ(chave, "35260312345678000199650010000005011000000017");
  const std::vector<std::string> inicio = {"INCLUIR",
                                           "ID_A03=NFCE35260312345678000199650010000005011000000017",
                                           "VERSAO_A02=4.00",
                                           "CUF_B02=35",
                                           "CNF_B03=1",
                                           "NATOP_B04=5405 Venda ST",
                                           "MOD_B06=65",
                                           "SERIE_B07=1",
                                           "NNF_B08=501",
                                           "DHEMI_B09=2026-03-02T00:00:00-03:00"};
  ASSERT_GE(c1.size(), inicio.size());
  // The opening lines are compared in order, not just for presence: INCLUIR must come first and
  // the header fields follow it.
  EXPECT_EQ(std::vector<std::string>(c1.begin(), c1.begin() + inicio.size()), inicio);
  // The amounts belong together: 42.50 paid less 2.50 change is the 40.00 of products. A change to
  // the seeded coupon has to keep that balance.
  for (const char* l : {"TPIMP_B21=4", "TPEMIS_B22=1", "CDV_B23=7", "TPAMB_B24=1", "CPF_E03=12345678909",
                        "XNOME_E04=Ana", "NRO_E07=S/N", "CPAIS_E14=1058", "VBC_W03=15.00", "VPROD_W07=40.00",
                        "VFCP_W04H=0.00", "MODFRETE_X02=9", "NITEM_H02=2", "XPROD_I04=Linguiça", "QCOM_I10=2.0000",
                        "CST_N12=40", "INCLUIRPARTE=YA", "TPAG_YA02=01", "VPAG_YA03=42.50", "VTROCO_YA09=2.50",
                        "EmailDestinatario=ana@example.com bcc@example.com",
                        "Assunto= Você recebeu uma NFC-e!", "Texto=Segue em anexo o XML e o PDF da NFC-e",
                        "AnexaPDF=1"})
    EXPECT_TRUE(Tem(c1, l)) << l;
  EXPECT_FALSE(Tem(c1, "bcc@example.com")) << "an address's line break adds no TX2 line";
  EXPECT_EQ(c1.back(), "SALVAR");
  EXPECT_EQ(std::count(c1.begin(), c1.end(), "INCLUIRITEM"), 2);
  // The totals are written before the first item, so the generator must know the sums before it
  // starts on the item lines.
  EXPECT_LT(Indice(c1, "VNF_W16=40.00"), Indice(c1, "INCLUIRITEM"));
  for (const auto& l : c1) EXPECT_NE(l.rfind("ID_CUPOM", 0), 0u) << "the key column is never written: " << l;

  // The anonymous buyer writes no buyer lines and no e-mail.
  auto c2 = Corpo(f, 2, e::teNFCE);
  EXPECT_TRUE(testkit::MatchesGolden(Texto(c2), "nfce_anonimo.tx2"));
  for (const auto& l : c2) {
    // Buyer fields carry tags beginning with E, such as CPF_E03, XNOME_E04 and CPAIS_E14, so the
    // fragments _E0 and _E1 catch the whole group without listing the fields.
    EXPECT_EQ(l.find("_E0"), std::string::npos) << l;
    EXPECT_EQ(l.find("_E1"), std::string::npos) << l;
    EXPECT_EQ(l.find("Email"), std::string::npos) << l;
  }

  // Homologation names the identified buyer as the authority requires.
  fx->Exec("UPDATE KORVA_PDV.PARAMETROS SET IDENTIFICACAO_AMBIENTE_NFCE = 2");
  // The test does not call setarParametrosEDocNFCe again after this UPDATE, so the new environment
  // has to reach the body without it. The version change further down does repeat the set-up.
  EXPECT_TRUE(Tem(Corpo(f, 1, e::teNFCE), "XNOME_E04=NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"));

  // The PDV's NF-e: its series and number, model 1 printing; payments with 4.00 only.
  auto n1 = Corpo(f, 1, e::TeNFE, &chave);
  EXPECT_TRUE(testkit::MatchesGolden(Texto(n1), "nfe_pdv.tx2"));
  // The NF-e identifier starts with NFE, three letters, where the NFC-e one has four. Cutting a
  // fixed four would lose the key's leading 3, so all 44 digits are compared.
  EXPECT_EQ(chave, "35260312345678000199650010000005011000000017") << "the key after the three-letter word";
  for (const char* l : {"ID_A03=NFE35260312345678000199650010000005011000000017", "SERIE_B07=2", "NNF_B08=901",
                        "TPIMP_B21=1", "INCLUIRPARTE=YA", "Assunto= Você recebeu uma NF-e!"})
    EXPECT_TRUE(Tem(n1, l)) << l;
  // Both version columns change together because the NF-e and the NFC-e bodies that follow are
  // each expected in the 3.10 layout.
  fx->Exec("UPDATE KORVA_PDV.PARAMETROS SET VERSAO_XML = '3.10', VERSAO_XML_NFCE = '3.10'");
  f.setarParametrosEDocNFCe(1, e::tcDBE, 1, e::oePDV);
  auto n310 = Corpo(f, 1, e::TeNFE);
  EXPECT_FALSE(Tem(n310, "INCLUIRPARTE=YA"));
  // "3.10": the change after SALVAR, no FCP, no change inside the payment.
  auto c310 = Corpo(f, 1, e::teNFCE);
  EXPECT_TRUE(testkit::MatchesGolden(Texto(c310), "nfce_310.tx2"));
  ASSERT_GE(c310.size(), 2u);
  // In 3.10 SALVAR is no longer the last line: VALORTROCO comes after it. Code that looks for the
  // end of the body must not rely on SALVAR being last.
  EXPECT_EQ(c310[c310.size() - 2], "SALVAR");
  EXPECT_EQ(c310.back(), "VALORTROCO=2.50");
  EXPECT_FALSE(Tem(c310, "VFCP_W04H=0.00"));
  EXPECT_FALSE(Tem(c310, "VTROCO_YA09=2.50"));

  // The printer line: printing by the manager, NFC-e only.
  fx->Exec("UPDATE KORVA_PDV.PARAMETROS SET FORMA_IMPRESSAO = 'E', NFCE_IMPRESSORA = 'Caixa 1'");
  f.setarParametrosEDocNFCe(1, e::tcDBE, 1, e::oePDV);
  EXPECT_TRUE(Tem(Corpo(f, 1, e::teNFCE), "Impressora=Caixa 1"));
  EXPECT_FALSE(Tem(Corpo(f, 1, e::TeNFE), "Impressora=Caixa 1"));
}

// With REGIME_TRIBUTARIO 1 the ICMS base stays out of the totals until an item has CST 900.
// Changing item 11 alone moves VBC_W03 from 0.00 to 15.00, and the code is then written under
// CSOSN_N12A.
TEST_F(NFCeTest, CstNineHundredReachesTheTotals) {
  SeedCupom(1);
  fx->Exec("UPDATE KORVA_PDV.EMPRESA SET REGIME_TRIBUTARIO = 1");
  e::TF_eDoc& f = Gerenciador();
  f.lblAmbiente->SetCaption("Produção");
  EXPECT_TRUE(Tem(Corpo(f, 1, e::teNFCE), "VBC_W03=0.00")) << "simples nacional without CST 900";
  fx->Exec("UPDATE KORVA_PDV.CUPOM_ITEM SET ICMS_CST = '900' WHERE ID_CUPOM_ITEM = 11");
  auto c = Corpo(f, 1, e::teNFCE);
  EXPECT_TRUE(Tem(c, "VBC_W03=15.00"));
  EXPECT_TRUE(Tem(c, "CSOSN_N12A=900"));
}

// The expected results turn on whether the seeded start date lies before or after the test day, 2
// March 2026. With 01/02/2026 the rules apply; with 01/04/2026 they do not yet, and payment code
// 17 then stops the emission.
TEST_F(NFCeTest, TechnicalNote2020006DecidesTheIntermediaryAndTheNewPaymentCodes) {
  struct Caso {
    const char* nome;
    const char* vigencia;  // dd/mm/yyyy of version 1.10 (and 1.00); "" none
    int formaPagamento;
    // When para is true the body is never built, so indicador and yb are not looked at for that
    // case.
    bool indicador, yb, para;
  };
  const std::vector<Caso> casos = {
      {"in force: indicator and YB", "01/02/2026", 1, true, true, false},
      {"not yet: dropped, no YB", "01/04/2026", 1, false, false, false},
      {"no date: dropped", "", 1, false, false, false},
      {"code 17 before the date stops", "01/04/2026", 17, false, false, true},
      {"code 17 in force goes", "01/02/2026", 17, true, true, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // The loop shares one database and seeds coupon 1 on every pass, so the earlier coupon, items,
    // payments and note dates have to go first. A leftover date would turn the "no date" case into
    // one in force.
    fx->Exec("DELETE FROM KORVA_PDV.CUPOM");
    fx->Exec("DELETE FROM KORVA_PDV.CUPOM_ITEM");
    fx->Exec("DELETE FROM KORVA_PDV.CUPOM_PAGAMENTO");
    fx->Exec("DELETE FROM KORVA_PDV.NOTA_TECNICA");
    SeedCupom(1, {{"SEQUENCIAL_CATEGORIA_PEDIDO", 7}, {"INDICADOR_PRESENCA", 2}}, c.formaPagamento);
    if (*c.vigencia)
      for (const char* versao : {"1.00", "1.10"})
        fx->Seed("KORVA_PDV.NOTA_TECNICA", {{{"CODIGO_NOTA", "2020.006"},
                                             {"VERSAO", versao},
                                             {"MODELO", "65"},
                                             {"AMBIENTE", "P"},
                                             {"DATA_VIGENCIA", core::StrToDate(c.vigencia)}}});
    e::TF_eDoc& f = Gerenciador();
    f.lblAmbiente->SetCaption("Produção");
    // Cleared after Gerenciador and before the body is built, so that the "nothing reached the
    // manager" check and the single progress line refer to this case alone.
    manager->ClearRequests();
    f.RichProgresso->Clear();
    std::vector<std::string> corpo;
    std::string erro = testkit::Raised([&] { corpo = Corpo(f, 1, e::teNFCE); });
    if (c.para) {
      // The stop is an abort, whose text tells the user nothing. The reason goes to the progress
      // box in red, which is why the line and its colour are checked too.
      EXPECT_EQ(erro, "Operation aborted");
      ASSERT_EQ(f.RichProgresso->LineCount(), 1);
      EXPECT_EQ(f.RichProgresso->Lines()[0].Text,
                "Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão válidos a partir do dia "
                "01/04/2026 para o ambiente de P.");
      EXPECT_EQ(f.RichProgresso->Lines()[0].Color, ui::clRed);
      EXPECT_TRUE(manager->Requests().empty()) << "nothing reached the manager";
    } else {
      EXPECT_EQ(erro, "");
      EXPECT_EQ(Tem(corpo, "INDINTERMED_B25C=1"), c.indicador);
      EXPECT_EQ(Tem(corpo, "INCLUIRPARTE=YB"), c.yb);
      if (c.yb) EXPECT_TRUE(Tem(corpo, "CNPJ_YB02=99888777000166"));
    }
    // Ends the pass begun by Gerenciador() above, so the next case sets up again from its own
    // rows. A failing ASSERT returns from the test before reaching this.
    Libera();
  }
}

// Feeds each parser its own text, then the other's, to fix where each one cuts. The crossed cases
// matter because the parsers take fixed numbers of characters and do not report a missing key.
TEST_F(NFCeTest, BothStatusParsersCutAsTheManagerWrites) {
  e::TF_eDoc& f = Gerenciador();
  struct Caso {
    const char* nome;
    std::string texto;
    bool nfe;
    e::TStatusNFCe esperado;
  };
  // The NF-e's SCAN and NORMAL lines carry a time before the text (the
  // 13 characters its parser skips after each key); the NFC-e's do not.
  const std::string nfe = "[Status]\r\nAMBIENTE=2 - Homologação|\r\nMODOATUAL=SVCAN\r\nSCAN=107|10:00:00|Serviço "
                          "SCAN em Operação\r\nNORMAL=107|10:00:00|Serviço em Operação\r\n[Estatística]\r\n"
                          "Documentos=3";
  const std::string nfce = "[Status]\r\nAMBIENTE=1 - Produção\r\nMODOATUAL=FSDA\r\nNORMAL=107|Serviço em "
                           "Operação\r\n[Estatística]";
  // Expected values are positional: environment, SCAN text, SEFAZ text, mode. SVCAN gives mode 4
  // and FSDA gives 1, while a mode that is not recognised or not found gives 0.
  const std::vector<Caso> casos = {
      {"NF-e", nfe, true, {"2 - Homologação", "Serviço SCAN em Operação", "Serviço em Operação", 4}},
      // Without "SCAN=" the removal takes its 8 characters from the start.
      {"NFC-e without SCAN", nfce, false, {"1 - Produção", "", "rviço em Operação", 1}},
      {"NFC-e parser on an NF-e text: the mode runs to NORMAL=", nfe, false,
       {"2 - Homologação", "10:00:00 Serviço SCAN em Operação", "10:00:00 Serviço em Operação", 0}},
      {"NF-e parser without SCAN=: no mode", nfce, true, {"1 - Produção", "", "", 0}},
      {"no keys at all", "sem chaves", false, {"", "", "", 0}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    e::TStatusNFCe s = c.nfe ? f.ValidarStatusNFeParametros(c.texto) : f.ValidarStatusNFCe(c.texto);
    EXPECT_EQ(s.Ambiente, c.esperado.Ambiente);
    EXPECT_EQ(s.SitScan, c.esperado.SitScan);
    EXPECT_EQ(s.SitSefaz, c.esperado.SitSefaz);
    EXPECT_EQ(s.Modo, c.esperado.Modo);
  }
}

// Covers the queries that reach the manager over HTTP, with and without a text box to report to,
// and then with an expired certificate.
TEST_F(NFCeTest, StatusRequestsGoToTheClientsServer) {
  manager->SetEnvironment("1 - Produção");
  e::TF_eDoc& f = Gerenciador();
  ui::TRichEdit fita(nullptr);
  e::TStatusNFCe s = f.ConsultarStatusNFCe(&fita);
  EXPECT_EQ(s.Ambiente, "1 - Produção");
  ASSERT_EQ(fita.LineCount(), 2);
  EXPECT_EQ(fita.Lines()[0].Text, "   Consultando Status do Serviço...");
  // The reply is long and may vary after its heading, so only the start is compared; rfind with
  // position 0 is a prefix test.
  EXPECT_EQ(fita.Lines()[1].Text.rfind("   [Status]", 0), 0u);
  // A null text box is accepted: the status is still fetched and parsed, with no progress lines
  // written.
  e::TStatusNFCe n = f.ConsultarStatusNFe(nullptr);
  EXPECT_EQ(n.Ambiente, "1 - Produção");
  EXPECT_FALSE(f.ConsultarStatusNFeParametros().empty());
  EXPECT_TRUE(f.verificarManagerAtivoNFCe());
  manager->SetCertificateExpired(true);
  // With the certificate expired the call gives back an empty string and raises nothing, so
  // callers must test for empty text.
  EXPECT_EQ(f.ConsultarStatusNFeParametros(), "");
  // The Host header may end with a port, so only its beginning is compared with the manager's
  // address.
  for (const auto& r : manager->Requests("status")) EXPECT_EQ(r.Header("Host").rfind(manager->Host(), 0), 0u);
}

// Each expected dialog is registered before the call that shows it. The NFC-e calls take a code,
// the NF-e calls a caption, and both are translated to the manager's own mode value.
TEST_F(NFCeTest, ModesAndTheirFailures) {
  e::TF_eDoc& f = Gerenciador();
  f.SetarModoManagerNFCe("9");
  // The code passed in is not what gets stored: 9 becomes 10 in the manager's settings.
  EXPECT_EQ(manager->Config("nfce", "ModoOperacao"), "10");
  dialogs->Expect("Problemas ao alterar Modo!\rEspdManModoException Modo de operação não informado",
                  ui::TMsgDlgType::mtError);
  f.SetarModoManagerNFCe("2");
  auto pedidos = manager->Requests("modo");
  ASSERT_EQ(pedidos.size(), 2u);
  // Code 2 still sends a request, but with an empty mode, and the error dialog comes from the
  // manager's answer to it. It is the second request because the call with 9 made the first.
  EXPECT_EQ(pedidos[1].Query, "modo=");

  dialogs->Expect("Modo de Emissão alterado com sucesso para Contingência FS-DA\r", ui::TMsgDlgType::mtInformation);
  f.AlterarModoNFeParametros("FS-DA");
  EXPECT_EQ(manager->Config("nfe", "ModoOperacao"), "FSDA");
  dialogs->Expect("Modo de Emissão alterado com sucesso para Normal", ui::TMsgDlgType::mtInformation);
  f.AlterarModoNFeParametros("Normal");
  // The refusal is a reply with HTTP status 200 whose text starts with EXCEPTION, so success has
  // to be judged by the body and not by the status code.
  manager->ReplyNext("EXCEPTION|EspdManModoException|Modo recusado", 200, "modo");
  dialogs->Expect("Problemas ao alterar Modo!\rEspdManModoException Modo recusado", ui::TMsgDlgType::mtError);
  f.AlterarModoNFeParametros("EPEC");
  size_t antes = manager->Requests().size();
  f.AlterarModoNFeParametros("");
  // An empty caption sends nothing and shows no dialog, so the request count stays the same.
  EXPECT_EQ(manager->Requests().size(), antes);
  // The refused EPEC left no trace: the mode in force is still the Normal accepted before it.
  EXPECT_NE(f.ConsultaFormaEmissaoNFE().find("ModoOperacao=NORMAL"), std::string::npos);
}

// Follows a contingency from the list of motives, through the PDV rows, to the log. The order
// counts, since the log takes its date from what AtualizarTipoEmissaoPDVs stored just before.
TEST_F(NFCeTest, MotivesPdvTypeAndItsLog) {
  e::TF_eDoc& f = Gerenciador();
  ui::TComboBox combo(nullptr);
  combo.Items.Add("antigo");
  combo.SetItemIndex(0);
  // Closed on purpose, so the loader cannot depend on the row that set-up leaves open.
  f.Q_Parametros_NFCe_DBE.Close();
  f.CarregarMotivosContingenciaNFCe(&combo);
  // Motives are appended to what the box already holds, and the selection drops from 0 to -1, so a
  // motive has to be picked again.
  EXPECT_EQ(std::vector<std::string>(combo.Items.begin(), combo.Items.end()),
            (std::vector<std::string>{"antigo", "a", "b"}));
  EXPECT_EQ(combo.ItemIndex(), -1);

  // The fraction of a date-time is the part of the day, so + 0.5 means noon, seen below as 12:00.
  f.AtualizarTipoEmissaoPDVs("9", e::tcDBE, 1, "Sem internet", core::EncodeDate(2026, 3, 2) + 0.5);
  EXPECT_EQ(fx->Count("KORVA_PDV.PDV"), 3);
  EXPECT_EQ(core::FormatDateTime("dd/mm/yyyy hh:nn", fx->Scalar("SELECT CONTINGENCIA_DATA FROM KORVA_PDV.PDV "
                                                                 "WHERE SEQUENCIAL_PDV = 2").AsDateTime()),
            "02/03/2026 12:00");
  EXPECT_TRUE(fx->Scalar("SELECT CONTINGENCIA_DATA FROM KORVA_PDV.PDV WHERE SEQUENCIAL_PDV = 3").IsNull())
      << "inactive PDVs stay";
  std::string motivo(214, 'x');  // typed: 230 characters; prefixed: 273
  f.InserirLogTipoEmissao(1, 9, 42, 1, "Sem internet ção" + motivo, "ana", "OFFLINE", e::tcDBE);
  // Two rows for three PDVs: the inactive one gets no log entry. PDV 1, which made the change,
  // keeps the typed motive; PDV 2 gets it behind a prefix naming PDV 1.
  EXPECT_EQ(fx->Count("KORVA_PDV.PDV_LOG_TIPO_EMISSAO"), 2);
  EXPECT_EQ(fx->Scalar("SELECT MOTIVO FROM KORVA_PDV.PDV_LOG_TIPO_EMISSAO WHERE SEQUENCIAL_PDV = 1").AsString(),
            "Sem internet ção" + motivo);
  std::string outro =
      fx->Scalar("SELECT MOTIVO FROM KORVA_PDV.PDV_LOG_TIPO_EMISSAO WHERE SEQUENCIAL_PDV = 2").AsString();
  EXPECT_EQ(outro.rfind("Tipo Emissão Alterado pelo PDV:  1 Motivo: Sem internet ção", 0), 0u);
  size_t caracteres = 0;
  // Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10. The prefix
  // takes 43 characters and the motive 230, so 273 are cut to 256; the accented letters make the
  // byte length larger, and a cut by bytes would fall short.
  for (unsigned char c : outro) caracteres += (c & 0xC0) != 0x80;
  EXPECT_EQ(caracteres, 256u);
  EXPECT_EQ(core::FormatDateTime("dd/mm/yyyy hh:nn", fx->Scalar("SELECT DATA FROM KORVA_PDV.PDV_LOG_TIPO_EMISSAO "
                                                                 "WHERE SEQUENCIAL_PDV = 2").AsDateTime()),
            "02/03/2026 12:00");

  // A zero date clears it; the log then takes the current time.
  f.AtualizarTipoEmissaoPDVs("1", e::tcBDE, 1, "", 0);
  EXPECT_TRUE(fx->Scalar("SELECT CONTINGENCIA_DATA FROM KORVA_PDV.PDV WHERE SEQUENCIAL_PDV = 1").IsNull());
  f.InserirLogTipoEmissao(2, 1, 42, 1, "volta", "ana", "", e::tcBDE);
  // 10:00 is the fixture's current time, not the earlier noon, so the log did not keep the
  // contingency date that was just cleared.
  EXPECT_EQ(core::FormatDateTime("dd/mm/yyyy hh:nn",
                                 fx->Scalar("SELECT MAX(DATA) FROM KORVA_PDV.PDV_LOG_TIPO_EMISSAO WHERE MOTIVO = 'volta'")
                                     .AsDateTime()),
            "02/03/2026 10:00");
}

}  // namespace
}  // namespace edoctest
