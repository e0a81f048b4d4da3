// The point of sale's CF-e SAT coupons: the client's parameter checks, the
// CF-e text, send, consult, resend, cancellation and print, against the
// embedded database (the host's second connection) and a local SAT manager
// started at the PDV's SAT_IP / SAT_PORTA.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "edoc/SAT.h"
#include "edoc/eDocNFCe.h"
#include "edoc/tests/NFCeFixture.h"
#include "peers/SatManagerServer.h"
#include "platform/core/Text.h"
#include "platform/office/Files.h"
#include "platform/office/Shell.h"
#include "platform/report/tests/PdfProbe.h"
#include "testkit/ProgramasGravados.h"
#include "testkit/Raised.h"

namespace edoctest {
namespace {

namespace e = nf::edoc;

using Programas = testkit::ProgramasGravados;

// Binary mode keeps line ends as stored, so the comparison with the generated text is byte for
// byte. A file that cannot be opened gives an empty string and no error, and then shows up as a
// text mismatch.
std::string LerArquivo(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The same credentials go to the local manager and to the client's settings. The password
// deliberately contains the characters that the cookie uses between and after its fields, so the
// send test also covers how they are carried.
const peers::ManagerCredentials kCredenciaisSAT{"11222333000181", "CAIXAS", "caixa", "s@t;1&2"};
const e::TFormaEmissao kNormal{1, "Normal", ""};

// Each test gets its own local SAT manager, and PDV 1 is pointed at it through the database. A
// test seeds a coupon, runs TSAT directly or through TF_eDoc, then checks the coupon's row, the
// requests the manager received and the lines on the tape. Replies can be scripted per request to
// force a failure.
class SATTest : public NFCeFixture {
protected:
  std::vector<std::string> Esquemas() const override {
    // The coupon tables come from the base list, so the SAT schemas are added to it and do not
    // replace it.
    auto s = NFCeFixture::Esquemas();
    s.push_back("KORVA_PDV_NFCE_POS_EMISSAO");  // the cash closings
    s.push_back("KORVA_PDV_SAT");
    return s;
  }

  void SetUp() override {
    NFCeFixture::SetUp();
    // The temporary folder and the command runner are process-wide settings. Pointing them at test
    // objects keeps files in a scratch folder and lets the PDF test count the programs started.
    office::SetTempBase(temporaria.Dir());
    office::SetCommandRunner(programas);
    // The manager separates reply fields with "|", which must agree with SAT_DELIMITADOR set
    // below. When the two differ the client rejects the reply, as the first case of the failing
    // sends shows.
    sat = std::make_unique<peers::SatManagerServer>(kCredenciaisSAT, "|");
    sat->Start();
    e::ConfiguracaoClienteSAT() = {kCredenciaisSAT.Cnpj, kCredenciaisSAT.Grupo, kCredenciaisSAT.Usuario,
                                   kCredenciaisSAT.Senha};
    // The port is taken from the running server, so this update has to come after Start. Without
    // an address and port the client refuses to be created.
    fx->Exec("UPDATE KORVA_PDV.PDV SET SAT_IP = '127.0.0.1', SAT_PORTA = '" + std::to_string(sat->Port()) +
             "', SAT_SERIE = '900012345', SAT_VERSAO = '0.07', FORMA_IMPRESSAO = 'E', NFCE_IMPRESSORA = 'Caixa 1'"
             " WHERE SEQUENCIAL_PDV = 1");
    fx->Exec("UPDATE KORVA_PDV.PARAMETROS SET SAT_DELIMITADOR = '|'");
    fx->Exec("UPDATE KORVA_PDV.EMPRESA SET INSCRICAO_ESTADUAL = '123.456.789.110' WHERE CODIGO_EMPRESA = 1");
    fx->Seed("KORVA_PDV.PARAMETRO_EMPRESA", {{{"CODIGO_EMPRESA", 1},
                                              {"CNPJ_SOFTWARE_HOUSE", "16716114000172"},
                                              {"SAT_ID_MODELO_DOCUMENTO", "59"},
                                              {"SAT_SIGN_AC", "SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT"}}});
    fx->Seed("KORVA_PDV.MUNICIPIO", {{{"CODIGO_MUNICIPIO", "3509502"}, {"NOME", "CAMPINAS"}, {"UF", "SP"}}});
    // The client's state is found through the CEP row and the town through its code. Without these
    // rows each identified coupon would stop at the client's address checks.
    fx->Seed("KORVA_PDV.CEP", {{{"CEP", "13010000"}, {"UF", "SP"}, {"CODIGO_MUNICIPIO", "3509502"}},
                               {{"CEP", "13020000"}, {"UF", "SP"}, {"CODIGO_MUNICIPIO", "3509502"}}});
    fx->Seed("KORVA_PDV.CLIENTE", {{{"CODIGO_CLIENTE", 1},
                                    {"NOME", "Açougue São João"},
                                    {"LOGRADOURO", "RUA DAS FLORES"},
                                    {"NUMERO", "12"},
                                    {"BAIRRO", "CENTRO"},
                                    {"CEP", "13010000"},
                                    {"CODIGO_MUNICIPIO", "3509502"}}});
    // Payment form 1 is already in the base data and is only updated, while 3 and 5 are new. The
    // SEFAZ code on each is what tells cash, card and store credit apart.
    fx->Exec("UPDATE KORVA_PDV.FORMA_PAGAMENTO SET CODIGO_FORMA_PGTO_SEFAZ = '01', ATIVO = 1 WHERE ID_FORMA_PAGAMENTO = 1");
    fx->Seed("KORVA_PDV.FORMA_PAGAMENTO", {{{"ID_FORMA_PAGAMENTO", 3}, {"CODIGO_FORMA_PGTO_SEFAZ", "03"}, {"ATIVO", 1}},
                                           {{"ID_FORMA_PAGAMENTO", 5}, {"CODIGO_FORMA_PGTO_SEFAZ", "05"}, {"ATIVO", 1}}});
  }
  void TearDown() override {
    // The client settings, the command runner and the temporary folder outlive the fixture object,
    // so they are put back here. Otherwise the next test would start with this one's values.
    e::ConfiguracaoClienteSAT() = {};
    sat.reset();
    office::SetCommandRunner(nullptr);
    office::SetTempBase("");
    NFCeFixture::TearDown();
  }

  // A coupon of PDV 1 with two items and a cash receipt of 40.00 (change
  // 2.50); `extra` replaces or adds columns.
  void Cupom(int id, testkit::Row extra = {}) {
    SeedCupom(id, extra);
    // The receipt id is the coupon id times ten plus one, so coupon 1 gets 11 and coupon 2 gets
    // 21, which leaves room for a test to add 12 to 15. The sent flag starts at 1 so that a
    // cancellation resetting it to 0 can be seen.
    fx->Seed("KORVA_PDV.CUPOM_RECEBIMENTO", {{{"ID_CUPOM_RECEBIMENTO", id * 10 + 1},
                                             {"ID_CUPOM", id},
                                             {"ID_FORMA_PAGAMENTO", 1},
                                             {"VALOR", 40.0},
                                             {"RECEBIMENTO_ENVIADO", 1}}});
  }
  // A coupon of the client with a document.
  void CupomIdentificado(int id, testkit::Row extra = {}) {
    // Both columns matter. A coupon that names a client but carries the anonymous consumer's
    // document is still written without a buyer's address.
    extra.emplace_back("CODIGO_CLIENTE", 1);
    extra.emplace_back("CPF_CNPJ_CLIENTE", "12345678909");
    Cupom(id, extra);
  }

  core::Variant Coluna(int id, const std::string& coluna) {
    // The column name goes straight into the SQL, so callers pass literal names. The Variant is
    // returned as it is because some tests must tell null from a value.
    return fx->Scalar("SELECT " + coluna + " FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = " + std::to_string(id));
  }
  std::string Situacao(int id) {
    // Null and empty both become an empty string, so a status can be compared as plain text.
    core::Variant v = Coluna(id, "SITUACAO");
    return v.IsNullOrEmpty() ? "" : v.AsString();
  }

  e::TF_eDoc& Pronto() {
    // Tests that send, resend, cancel or build the text take their manager from here, with its
    // NFC-e parameters set. Tests that use TSAT alone need only CriaGerenciador.
    e::TF_eDoc& f = CriaGerenciador();
    f.setarParametrosEDocNFCe(1, e::tcDBE, 1, e::oePDV);
    return f;
  }

  std::vector<std::string> Texto(int id, e::TF_eDoc& f) {
    e::TSAT cliente(id, e::tcDBE);
    e::TNFCe cfe;
    // This builds the text without sending anything. It reads the manager's parameter query, so f
    // should come from Pronto.
    cliente.GerarTX2Sat(0, cfe, f.Q_Parametros_NFCe_DBE, nullptr);
    return Linhas(cfe.NFCe);
  }

  probe::Scratch temporaria;
  // The runner is handed to the office layer, and the fixture keeps its own share so that a test
  // can read the recorded starts afterwards.
  std::shared_ptr<Programas> programas = std::make_shared<Programas>();
  std::unique_ptr<peers::SatManagerServer> sat;
};

// --- the client's checks ---------------------------------------------------------------

TEST_F(SATTest, TheClientsChecksComeInOrderAndSkipTheAddressOfAnAnonymousCoupon) {
  CupomIdentificado(1);
  Cupom(2);  // anonymous
  // Everything the client checks is broken at once. The message that surfaces therefore shows
  // which check runs first among those still failing, and the order of the table below is the
  // order of the client's checks.
  fx->Exec("UPDATE KORVA_PDV.PDV SET SAT_IP = NULL, SAT_VERSAO = NULL WHERE SEQUENCIAL_PDV = 1");
  fx->Exec("UPDATE KORVA_PDV.PARAMETROS SET SAT_DELIMITADOR = NULL");
  fx->Exec("UPDATE KORVA_PDV.PARAMETRO_EMPRESA SET CNPJ_SOFTWARE_HOUSE = NULL, SAT_ID_MODELO_DOCUMENTO = NULL, "
           "SAT_SIGN_AC = NULL");
  fx->Exec("UPDATE KORVA_PDV.CLIENTE SET CEP = '99999999', CODIGO_MUNICIPIO = NULL, BAIRRO = NULL, LOGRADOURO = NULL");
  // Each check fails in turn; the statement after it mends what it found.
  struct Passo {
    const char* mensagem;
    const char* conserto;
    bool anonimoPassa;
  };
  // The first six steps concern the PDV and the company, so both coupons fail on them. The last
  // four concern the buyer, and there the anonymous coupon must pass while coupon 1 still fails.
  const Passo passos[] = {
      {"Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT.",
       "UPDATE KORVA_PDV.PDV SET SAT_IP = '127.0.0.1' WHERE SEQUENCIAL_PDV = 1", false},
      {"O delimitador de campo utilizado na leitura do arquivo de retorno não está configurado na "
       "korva_pdv.parametros campo sat_delimitador.",
       "UPDATE KORVA_PDV.PARAMETROS SET SAT_DELIMITADOR = '|'", false},
      {"O CNPJ da Software House não está parametrizado.",
       "UPDATE KORVA_PDV.PARAMETRO_EMPRESA SET CNPJ_SOFTWARE_HOUSE = '16716114000172'", false},
      {"A versão do SAT utilizado não está parametrizada.",
       "UPDATE KORVA_PDV.PDV SET SAT_VERSAO = '0.07' WHERE SEQUENCIAL_PDV = 1", false},
      {"O modelo de documento utilizado para o SAT não está parametrizado.",
       "UPDATE KORVA_PDV.PARAMETRO_EMPRESA SET SAT_ID_MODELO_DOCUMENTO = '59'", false},
      {"A assinatura do SAT não está parametrizada.", "UPDATE KORVA_PDV.PARAMETRO_EMPRESA SET SAT_SIGN_AC = 'SIGN'",
       false},
      {"A UF do cliente não foi informada. Por favor verifique se o CEP do cliente está cadastrado.",
       "UPDATE KORVA_PDV.CLIENTE SET CEP = '13010000'", true},
      {"O município do cliente não foi informado. Por favor verifique se o município está informado no cadastro do "
       "cliente.",
       "UPDATE KORVA_PDV.CLIENTE SET CODIGO_MUNICIPIO = '3509502'", true},
      {"O bairro do cliente não foi informado. Por favor verifique se o bairro está informado no cadastro do "
       "cliente.",
       "UPDATE KORVA_PDV.CLIENTE SET BAIRRO = 'CENTRO'", true},
      {"O endereço do cliente não foi informado. Por favor verifique se o endereço está informado no cadastro do "
       "cliente.",
       "UPDATE KORVA_PDV.CLIENTE SET LOGRADOURO = 'RUA DAS FLORES'", true},
  };
  CriaGerenciador();
  for (const Passo& p : passos) {
    SCOPED_TRACE(p.mensagem);
    EXPECT_EQ(testkit::Raised([&] { e::TSAT c(1, e::tcDBE); }), p.mensagem);
    // Raised gives an empty string when nothing was raised, which is the expected result for the
    // anonymous coupon in the buyer steps.
    EXPECT_EQ(testkit::Raised([&] { e::TSAT c(2, e::tcDBE); }), p.anonimoPassa ? "" : p.mensagem);
    // A client that raised while being made leaves no form behind.
    EXPECT_EQ(e::TSAT::Clientes(), 0);
    EXPECT_EQ(e::F_SAT, nullptr);
    fx->Exec(p.conserto);
  }
  EXPECT_EQ(testkit::Raised([&] { e::TSAT c(1, e::tcDBE); }), "");
  // The same row through "Data_Base".
  EXPECT_EQ(testkit::Raised([&] { e::TSAT c(1, e::tcBDE); }), "");
  // A PDV's client checks only the SAT manager's address.
  EXPECT_EQ(testkit::Raised([&] { e::TSAT c(1.0); }), "");
  // The literal's type matters: a lone double such as 2.0 is a PDV number, while an integer with a
  // connection type is a coupon id. Writing 2 for 2.0 would risk choosing another constructor. PDV
  // 1 passes because its address was mended above, and PDV 2 has none.
  EXPECT_EQ(testkit::Raised([&] { e::TSAT c(2.0); }),
            "Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT.");
}

// --- the CF-e text -------------------------------------------------------------------

TEST_F(SATTest, TheTagWriterStopsAtFimSkipsNullsAndPlainsTheText) {
  CriaGerenciador();
  // GerarTags belongs to the shared form, which exists only while some client does. This client is
  // created just to bring the form up.
  e::TSAT cliente(1.0);
  db::TQuery q;
  e::PreparaPDV(q, "Q_Tags",
                "SELECT 'Açúcar Ëxtra nº 1' A, NULL B, 'linha 1' || CHR(13) || CHR(10) || '  linha 2  ' C,\n"
                "       '#FIM TAGS#' fim, 'depois' D\n"
                "  FROM DUAL");
  q.Open();
  core::TStringList linhas;
  e::F_SAT->GerarTags(linhas, q);
  // B is left out because it is null, and D because it comes after the marker column. In C the
  // line break and the spaces around it shrink to one space and the trailing spaces go, giving
  // "linha 1 linha 2".
  EXPECT_EQ(Linhas(linhas), (std::vector<std::string>{"A=Acucar extra n. 1", "C=linha 1 linha 2"}));
  EXPECT_EQ(e::F_SAT->Caption(), "SAT");
  // The first occurrence decides: "Ë" and "Ü" of the lower-case run.
  EXPECT_EQ(e::F_SAT->ReplaceCaracteres("ÁÉÍÓÚ àèìòù ÂÊÎÔÛ ãõ Ç ËÜ ºª"), "AEIOU aeiou AEIOU ao C eu ..");
}

TEST_F(SATTest, AnAnonymousCouponsTextHasNoBuyerAddress) {
  // The anonymous consumer's document, though the coupon names a client.
  Cupom(1, {{"CODIGO_CLIENTE", 1}, {"CPF_CNPJ_CLIENTE", "00000000000"}});
  e::TF_eDoc& f = Pronto();
  const auto l = Texto(1, f);
  // The first three lines are read by index below, so the test stops here if the text is too
  // short.
  ASSERT_GE(l.size(), 4u);
  EXPECT_EQ(l[0], "Formato=tx2");
  EXPECT_EQ(l[1], "IdIntegracao=1");
  // The integration id is the coupon's own id. Consults later look the coupon up at the SAT by
  // this value.
  EXPECT_EQ(l[2], "INCLUIR");
  EXPECT_TRUE(Tem(l, "CNPJ_E02="));
  // These buyer tags must be missing altogether, not just blank. That is why the loop compares
  // only the start of each line and would also catch a tag with no value.
  for (const char* campo : {"CPF_E03=", "XNOME_E04=", "XLGR_G02=", "NRO_G03=", "XBAIRRO_G05=", "XMUN_G06=", "UF_G07="})
    for (const auto& linha : l) EXPECT_NE(linha.rfind(campo, 0), 0u) << linha;
  EXPECT_EQ(l.back(), "SALVAR");
}

TEST_F(SATTest, ASeededCouponsTextIsTheStoredOne) {
  CupomIdentificado(1, {{"VALOR_TRIBUTOS_APROXIMADO", 0.0}, {"VALOR_TOTAL_TRIBUTOS", 6.35}});
  // The two items are made to take different tax paths. Item 11 has PIS and COFINS as a rate on a
  // base, with two kinds of discount and a seven-digit NCM.
  fx->Exec("UPDATE KORVA_PDV.CUPOM_ITEM SET NCM = '2013000', CEST = '170830', CFOP = '5102', UNIDADE = 'KG',"
           " ORIGEM = 9, VALOR_DESCONTO = 0.5, VALOR_DESCONTO_VENDA = 0.25, VALOR_TRIBUTOS = 4.2, PIS_CST = '01',"
           " PIS_BASE = 15, PIS_ALIQUOTA = 1.65, COFINS_CST = '01', COFINS_BASE = 15, COFINS_ALIQUOTA = 7.6"
           " WHERE ID_CUPOM_ITEM = 11");
  // Item 12 has PIS by quantity, two units at 0.12, instead of a rate. It also carries a
  // surcharge, a COFINS code without base or rate, and a two-digit NCM.
  fx->Exec("UPDATE KORVA_PDV.CUPOM_ITEM SET NCM = '99', CFOP = '5405', UNIDADE = 'UN', ORIGEM = 0,"
           " VALOR_ACRESCIMO_VENDA = 1, PIS_CST = '03', PIS_QUANTIDADE_BASE = 2, PIS_VALOR_ALIQUOTA = 0.12,"
           " COFINS_CST = '06' WHERE ID_CUPOM_ITEM = 12");
  // An approved card, a card the TEF undid, a typed store credit, more cash.
  fx->Seed("KORVA_PDV.CUPOM_RECEBIMENTO",
           {{{"ID_CUPOM_RECEBIMENTO", 12}, {"ID_CUPOM", 1}, {"ID_FORMA_PAGAMENTO", 3}, {"VALOR", 5.0}, {"ORIGEM", "T"}},
            {{"ID_CUPOM_RECEBIMENTO", 13}, {"ID_CUPOM", 1}, {"ID_FORMA_PAGAMENTO", 3}, {"VALOR", 7.0}, {"ORIGEM", "T"}},
            {{"ID_CUPOM_RECEBIMENTO", 14}, {"ID_CUPOM", 1}, {"ID_FORMA_PAGAMENTO", 5}, {"VALOR", 3.0}, {"ORIGEM", "M"}},
            {{"ID_CUPOM_RECEBIMENTO", 15}, {"ID_CUPOM", 1}, {"ID_FORMA_PAGAMENTO", 1}, {"VALOR", 2.0}}});
  // Receipt 13 has a CNC operation beside its CRT, and that marks the card as undone, while
  // receipt 12 has the CRT alone. Receipt 15 adds 2.00 to the 40.00 in cash that Cupom seeded, so
  // the same payment form occurs twice.
  fx->Seed("KORVA_PDV.TEF_OPERACAO", {{{"ID_TEF_OPERACAO", 1}, {"ID_CUPOM_RECEBIMENTO", 12}, {"TIPO_OPERACAO", "CRT"}},
                                      {{"ID_TEF_OPERACAO", 2}, {"ID_CUPOM_RECEBIMENTO", 13}, {"TIPO_OPERACAO", "CRT"}},
                                      {{"ID_TEF_OPERACAO", 3}, {"ID_CUPOM_RECEBIMENTO", 13}, {"TIPO_OPERACAO", "CNC"}}});
  fx->Exec("UPDATE KORVA_PDV.PARAMETROS SET FORMA_IMPRESSAO = 'E', NFCE_IMPRESSORA = 'Caixa 1'");
  e::TF_eDoc& f = Pronto();
  const std::string texto = NFCeFixture::Texto(Texto(1, f));
  // The stored text is found next to this source through __FILE__, so the source tree must be
  // present where the test runs. It is compared whole, so a change in tag order or number format
  // means updating that file as well.
  const auto arquivo = std::filesystem::path(__FILE__).parent_path() / "cfe_identificado.tx2";
  EXPECT_EQ(texto, LerArquivo(arquivo));
  // Homologation: the test issuer and software house.
  fx->Exec("UPDATE KORVA_PDV.PARAMETROS SET IDENTIFICACAO_AMBIENTE_NFCE = 2");
  // The environment was changed after the manager had been set up, yet the new text follows it
  // without a second call to Pronto.
  const auto h = Texto(1, f);
  EXPECT_TRUE(Tem(h, "CNPJ_B11=22222222222222"));
  EXPECT_TRUE(Tem(h, "CNPJ_C02=11111111111111"));
  EXPECT_TRUE(Tem(h, "IE_C12=111111111111"));
}

// --- send -------------------------------------------------------------------------------

TEST_F(SATTest, ASentCouponIsConsultedAuthorisedAndPrinted) {
  CupomIdentificado(1);
  e::TF_eDoc& f = Pronto();
  ui::TRichEdit fita(nullptr);
  e::TFormaEmissao forma = kNormal;
  // One call covers the whole path: the text is built and sent, the coupon is consulted, its row
  // is updated and the print is requested. The checks below follow each of these effects.
  const e::TRetornoManager r = f.EnviarCFeSAT(1, &fita, forma, e::TeCFE);
  const auto cupom = sat->Coupon("1");
  // The optional is dereferenced from here on, so the test must stop if the manager never stored
  // the coupon.
  ASSERT_TRUE(cupom.has_value());
  EXPECT_EQ(r.situacao, "A");
  EXPECT_EQ(r.codigoRetorno, "100");
  EXPECT_EQ(r.descricaoRetorno, "Autorizado o uso da CFe pelo SAT.");
  EXPECT_EQ(r.chaveAcesso, cupom->Chave);
  EXPECT_EQ(Situacao(1), "A");
  EXPECT_EQ(Coluna(1, "CHAVE_ACESSO").AsString(), cupom->Chave);
  EXPECT_EQ(Coluna(1, "NUMERO_DOCUMENTO").AsInteger(), std::stoi(cupom->Numero));
  // The series stored on the coupon is the SAT serial seeded on the PDV in SetUp.
  EXPECT_EQ(Coluna(1, "SERIE_NFE").AsString(), "900012345");
  EXPECT_EQ(core::FormatDateTime("dd/mm/yyyy hh:nn:ss", Coluna(1, "DATA_AUTORIZACAO").AsDateTime()),
            "02/03/2026 10:15:30");
  // The text the SAT manager decoded is the one stored; the cookie is the
  // SAT client's settings.
  EXPECT_EQ(Coluna(1, "TXT2").AsString(), cupom->Texto);
  EXPECT_NE(cupom->Texto.find("\r\nIdIntegracao=1\r\n"), std::string::npos);
  const auto envia = sat->Requests("envia");
  ASSERT_EQ(envia.size(), 1u);
  // (The HTTP library hands the header over with its values decoded.)
  EXPECT_EQ(envia[0].Cookie, "ManagerAPIWeb=cnpj=11222333000181&grupo=CAIXAS&usuario=caixa&senha=s@t;1&2;");
  // Print form "E": the PDV's printer.
  const auto imprime = sat->Requests("imprime");
  ASSERT_EQ(imprime.size(), 1u);
  // The printer's name is encoded for the query, so "Caixa 1" travels as "Caixa%201". Url=0 goes
  // with printing on a named printer, whereas the PDF form in the last test asks with Url=1.
  EXPECT_EQ(imprime[0].Query, "ChaveNota=" + cupom->Chave + "&Url=0&ModoImpressao=impressora&Impressora=Caixa%201&quantidade=1");
  // Each tape entry is the text followed by its colour and, where it applies, bold. The outcome is
  // the one bold line: green here, red when a send fails.
  EXPECT_EQ(Fita(fita), (std::vector<std::string>{"   |preto",
                                                  "   ----------------------------------------|preto",
                                                  "   Início do Envio da CFe ao SAT|preto",
                                                  "    |preto",
                                                  "      Enviando arquivo...|preto",
                                                  "      Aguardando retorno do SAT...|preto",
                                                  "      Processando retorno do SAT...|preto",
                                                  "      Autorizado o uso da CFe|verde|negrito",
                                                  "    |preto",
                                                  "   Término do Envio da CFe ao SAT|preto",
                                                  "   ----------------------------------------|preto"}));
  // The client made inside the send is gone by the time the call returns, and the shared form went
  // with it.
  EXPECT_EQ(e::F_SAT, nullptr);
}

TEST_F(SATTest, ASendThatFailsIsLoggedAndLeavesTheCouponInProcessing) {
  const std::string erro = "Ocorreu um erro ao enviar o CF-e ao SAT. Segue abaixo o erro retornado.\r";
  struct Caso {
    const char* nome;
    std::string resposta;
    std::string mensagem;
  };
  // Each reply fails at a different point. A reply without "|" cannot be split, an EXCEPTION reply
  // passes on only its third field, an empty one gets its own message, and a third field other
  // than 06000 puts the whole reply into the message.
  const Caso casos[] = {
      {"reply without the delimiter", "SAT1001;3526;06000;Emitido",
       erro + "O Delimitador de arquivo, para documentos do tipo CFE, configurado no sitema está diferente do "
              "Delimitador configurado no NeverStop, por favor verifique."},
      {"manager error", "EXCEPTION|EspdManSATException|SAT bloqueado", erro + " SAT bloqueado"},
      {"empty reply", "", erro + "Problema ao Enviar CFe ao SAT: O retorno não foi preenchido pelo SAT"},
      {"status other than 06000", "SAT1|3526|06010|Código de ativação inválido",
       erro + "Problema ao Enviar CFe ao SAT: SAT1|3526|06010|Código de ativação inválido"},
  };
  // The client's checks reach the caller before anything is logged or written.
  Cupom(99);
  fx->Exec("UPDATE KORVA_PDV.PDV SET SAT_PORTA = NULL WHERE SEQUENCIAL_PDV = 1");
  {
    e::TF_eDoc& f = Pronto();
    ui::TRichEdit fita(nullptr);
    e::TFormaEmissao forma = kNormal;
    // A failed check in the client's constructor is raised to the caller. Failures during the send
    // itself come back in descricaoRetorno instead, as the loop below expects, so callers have to
    // handle both.
    EXPECT_EQ(testkit::Raised([&] { f.EnviarCFeSAT(99, &fita, forma, e::TeCFE); }),
              "Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT.");
    EXPECT_TRUE(fita.Lines().empty());
    EXPECT_EQ(Situacao(99), "D");
  }
  // The port is put back before the loop, since without it each case would stop at the address
  // check and never reach its scripted reply.
  fx->Exec("UPDATE KORVA_PDV.PDV SET SAT_PORTA = '" + std::to_string(sat->Port()) + "' WHERE SEQUENCIAL_PDV = 1");
  int id = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Each case gets a new coupon because a failed send leaves the previous one in "P".
    Cupom(++id);
    e::TF_eDoc& f = Pronto();
    sat->ReplyNext("envia", c.resposta);
    ui::TRichEdit fita(nullptr);
    e::TFormaEmissao forma = kNormal;
    const e::TRetornoManager r = f.EnviarCFeSAT(id, &fita, forma, e::TeCFE);
    EXPECT_EQ(r.descricaoRetorno, c.mensagem);
    EXPECT_EQ(r.situacao, "");
    // The returned status is empty, but the row stays at "P". That is the state from which
    // ReenviarCFe later finds out whether the SAT holds the coupon.
    EXPECT_EQ(Situacao(id), "P");
    const auto linhas = Fita(fita);
    ASSERT_GE(linhas.size(), 4u);
    // The message is fourth from the end, followed by the blank line, the closing heading and the
    // rule. The size check above keeps the unsigned subtraction from wrapping round on a short
    // tape.
    EXPECT_EQ(linhas[linhas.size() - 4], "      " + c.mensagem + "|vermelho|negrito");
    EXPECT_EQ(linhas.back(), "   ----------------------------------------|preto");
  }
  // None of the failed sends goes on to consult the SAT.
  EXPECT_TRUE(sat->Requests("consultaoffline").empty());
}

// --- consult, resend ------------------------------------------------------------------------

TEST_F(SATTest, ConsultReadsTheSatsFieldsAndAnUnknownCouponIsNotFound) {
  Cupom(1);
  Cupom(2, {{"SITUACAO", "A"}, {"DATA_AUTORIZACAO", core::EncodeDate(2026, 3, 1)}});
  CriaGerenciador();
  {
    e::TSAT cliente(1, e::tcDBE);
    EXPECT_EQ(testkit::Raised<e::TRegistroNaoEncontrado>([&] { cliente.ConsultarCFeSAT(); }),
              "O Cupom Consultado não foi encontrado no SAT.");
  }
  // The lookup goes by the coupon's integration id and not by its access key, because a coupon
  // whose send never finished may have no key yet.
  EXPECT_EQ(sat->Requests("consultaoffline")[0].Query, "consulta=sat&filtro=idintegracao=1");
  peers::SatCoupon c;
  c.IdIntegracao = "1";
  c.Chave = std::string(44, '3');
  c.Numero = "4321";
  c.Data = "2026-02-28";
  c.Hora = "23:59:58";
  // Status 07000 maps to "C" with code 101, just as 06000 maps to "A" with code 100 in the send
  // test.
  c.Stat = "07000";
  sat->PutCoupon(c);
  e::TSAT cliente(1, e::tcDBE);
  e::TRetornoManager r = cliente.ConsultarCFeSAT();
  EXPECT_EQ(r.situacao, "C");
  EXPECT_EQ(r.codigoRetorno, "101");
  EXPECT_EQ(r.descricaoRetorno, "Cancelamento Homologado pelo SAT.");
  EXPECT_EQ(r.numero_documento, "4321");
  EXPECT_EQ(Situacao(1), "C");
  // The manager returned a date and time, but for a cancelled coupon they are not stored as an
  // authorisation date.
  EXPECT_TRUE(Coluna(1, "DATA_AUTORIZACAO").IsNull());
  // An authorised coupon keeps the date it already has.
  c.IdIntegracao = "2";
  c.Stat = "06000";
  sat->PutCoupon(c);
  // Only the status goes back to "P"; the date of 1 March stays. The manager still reports 28
  // February for this coupon, so reading 01/03/2026 afterwards proves that the stored date was
  // kept.
  fx->Exec("UPDATE KORVA_PDV.CUPOM SET SITUACAO = 'P' WHERE ID_CUPOM = 2");
  e::TSAT segundo(2, e::tcDBE);
  EXPECT_EQ(segundo.ConsultarCFeSAT().situacao, "A");
  EXPECT_EQ(Situacao(2), "A");
  EXPECT_EQ(core::FormatDateTime("dd/mm/yyyy", Coluna(2, "DATA_AUTORIZACAO").AsDateTime()), "01/03/2026");
  // A status the SAT does not map changes nothing.
  c.Stat = "06098";
  sat->PutCoupon(c);
  // The returned status is empty, and the row keeps the "A" from the consult just before.
  EXPECT_EQ(segundo.ConsultarCFeSAT().situacao, "");
  EXPECT_EQ(Situacao(2), "A");
}

TEST_F(SATTest, ResendAdoptsWhatTheSatHoldsAndSendsAnUnknownCouponAgain) {
  // Both coupons start in "P", as a failed send leaves them. The manager is given only coupon 2,
  // so the two calls take different branches.
  Cupom(1, {{"SITUACAO", "P"}});
  Cupom(2, {{"SITUACAO", "P"}});
  peers::SatCoupon c;
  c.IdIntegracao = "2";
  c.Chave = std::string(44, '2');
  c.Numero = "77";
  c.Data = "2026-03-02";
  c.Hora = "08:00:00";
  sat->PutCoupon(c);
  e::TF_eDoc& f = Pronto();
  e::TFormaEmissao forma = kNormal;
  ui::TRichEdit fita(nullptr);
  // Unknown to the SAT: back to typing and sent.
  EXPECT_TRUE(f.ReenviarCFe(1, &fita, forma, "joao", e::TeCFE));
  // Coupon 1 was missing at the SAT, so the resend ran a full send and ended authorised.
  EXPECT_EQ(Situacao(1), "A");
  EXPECT_EQ(sat->Requests("envia").size(), 1u);
  // Authorised at the SAT: adopted, nothing sent.
  ui::TRichEdit outra(nullptr);
  EXPECT_TRUE(f.ReenviarCFe(2, &outra, forma, "joao", e::TeCFE));
  EXPECT_EQ(Situacao(2), "A");
  // The count is still 1 from the first coupon, so adopting coupon 2 sent nothing. Sending it
  // again would have risked a second document for the same sale.
  EXPECT_EQ(sat->Requests("envia").size(), 1u);
  EXPECT_EQ(Fita(outra), (std::vector<std::string>{"   Atualização realizada!|preto",
                                                   "   Autorizado o uso da CFe pelo SAT.|preto"}));
  // The manager's own query already shows the new status without the test having to reopen it.
  EXPECT_EQ(f.Q_NFCe.FieldByName("SITUACAO").AsString(), "A");
}

// --- cancellation -------------------------------------------------------------------------

TEST_F(SATTest, CancellationCommitsOnlyWhatTheSatCancelled) {
  const std::string chave(44, '5');
  // The four coupons cover four outcomes: 1 is accepted, 2 is refused by the SAT, 3 is still in
  // "D", and 4 meets a closed cash. Each key is 43 fives plus the coupon id, which keeps it at 44
  // digits. The creation date matters only for coupon 4.
  for (int id : {1, 2, 3, 4}) {
    Cupom(id, {{"SITUACAO", id == 3 ? "D" : "A"},
               {"CHAVE_ACESSO", chave.substr(0, 43) + std::to_string(id)},
               {"CRIACAO_DATA", core::EncodeDate(2026, 3, 2)}});
    peers::SatCoupon c;
    c.IdIntegracao = std::to_string(id);
    c.Chave = chave.substr(0, 43) + std::to_string(id);
    c.Numero = std::to_string(100 + id);
    sat->PutCoupon(c);
  }
  e::TF_eDoc& f = Pronto();
  // "07000": the coupon's "C" and its receipts' reset are committed.
  ui::TRichEdit fita(nullptr);
  f.CancelarCFe(1, chave.substr(0, 43) + "1", "Cliente desistiu", &fita, "joao", e::TeCFE);
  EXPECT_EQ(Situacao(1), "C");
  EXPECT_EQ(Coluna(1, "CANCELAMENTO_MOTIVO").AsString(), "Cliente desistiu");
  EXPECT_EQ(Coluna(1, "CANCELAMENTO_USER").AsString(), "joao");
  // The flag was seeded as 1, so 0 here shows that the receipts were reset together with the
  // coupon.
  EXPECT_EQ(fx->Scalar("SELECT RECEBIMENTO_ENVIADO FROM KORVA_PDV.CUPOM_RECEBIMENTO WHERE ID_CUPOM = 1").AsInteger(), 0);
  // The equals sign in the body is percent-encoded too, as "%3D". The request format is checked
  // exactly as it is sent.
  EXPECT_EQ(sat->Requests("cancela")[0].Body, "chavenota%3D" + chave.substr(0, 43) + "1");
  EXPECT_EQ(Fita(fita), (std::vector<std::string>{"   ----------------------------------------|preto",
                                                  "   Cancelando CFe...|preto",
                                                  "      Evento Registrado e Vinculado a CFe!|verde|negrito",
                                                  "   ----------------------------------------|preto"}));
  // Any other status: the reply in red, rolled back.
  sat->CancelNext("07007", "Cupom fora do prazo de cancelamento");
  ui::TRichEdit recusado(nullptr);
  f.CancelarCFe(2, chave.substr(0, 43) + "2", "Erro", &recusado, "joao", e::TeCFE);
  EXPECT_EQ(Situacao(2), "A");
  // The reason is null and the receipt flag is still 1, so the refusal undid the receipts and the
  // coupon's columns together, not the status alone.
  EXPECT_TRUE(Coluna(2, "CANCELAMENTO_MOTIVO").IsNull());
  EXPECT_EQ(fx->Scalar("SELECT RECEBIMENTO_ENVIADO FROM KORVA_PDV.CUPOM_RECEBIMENTO WHERE ID_CUPOM = 2").AsInteger(), 1);
  // Index 2 is the outcome, after the rule and the heading. The SAT's status and its text are
  // joined into one red line.
  EXPECT_EQ(Fita(recusado)[2],
            "      \r Problema ao Cancelar CFe pelo SAT. \r07007: |Cupom fora do prazo de cancelamento|vermelho|negrito");
  // A coupon not authorised: the warning, and only the heading is logged.
  dialogs->Expect("Atenção! Somente é permitido cancelar um CFe-SAT na situação \"Autorizada\"!",
                  ui::TMsgDlgType::mtWarning);
  ui::TRichEdit digitacao(nullptr);
  // The bare key of 44 fives belongs to none of the coupons, but that makes no difference here
  // because the status check stops the call first.
  f.CancelarCFe(3, chave, "x", &digitacao, "joao", e::TeCFE);
  EXPECT_EQ(Fita(digitacao), (std::vector<std::string>{"   ----------------------------------------|preto",
                                                       "   Cancelando CFe...|preto",
                                                       "   ----------------------------------------|preto"}));
  // The PDV's cash closed after the coupon: the error box, rolled back.
  fx->Seed("KORVA_PDV.FECHAMENTO", {{{"ID_FECHAMENTO", 1}, {"SEQUENCIAL_PDV", 1}, {"DATA_FECHAMENTO", core::EncodeDate(2026, 3, 3)}}});
  dialogs->Expect("Ocorreu um erro durante o cancelamento do Cupom! Fechamento de caixa já realizado.",
                  ui::TMsgDlgType::mtError);
  // After the error box the call ends with EAbort, so the caller learns that it stopped without a
  // second message being needed. The closing is dated 3 March, a day after the coupon's creation.
  // The tape is null here, so the method must cope without one.
  EXPECT_EQ(testkit::Raised<core::EAbort>([&] { f.CancelarCFe(4, chave.substr(0, 43) + "4", "x", nullptr, "joao", e::TeCFE); }),
            "Operation aborted");
  EXPECT_EQ(Situacao(4), "A");
  // The two requests are those for coupons 1 and 2. Coupons 3 and 4 were turned away before the
  // manager was contacted.
  EXPECT_EQ(sat->Requests("cancela").size(), 2u);
  // The abort must not leave a transaction open on the PDV's shared connection, or later work
  // there would run inside it.
  EXPECT_FALSE(e::ConexaoPDV().InTransaction());
}

// --- the shared form, the printed files -----------------------------------------------------------

TEST_F(SATTest, TheSharedFormLivesUntilTheLastClientIsDestroyed) {
  Cupom(1);
  CriaGerenciador();
  // The clients are held by pointer so that the test decides when each one dies. The first is made
  // for a PDV and the second for a coupon, and both must share one form.
  auto primeiro = std::make_unique<e::TSAT>(1.0);
  e::TF_SAT* form = e::F_SAT;
  ASSERT_NE(form, nullptr);
  auto segundo = std::make_unique<e::TSAT>(1, e::tcDBE);
  EXPECT_EQ(e::F_SAT, form);
  primeiro.reset();
  // The second client still works with the form.
  ASSERT_EQ(e::F_SAT, form);
  // The manager holds no coupons in this test, so "not found" is the proper answer, and it shows
  // that the request went through after the first client was gone.
  EXPECT_EQ(testkit::Raised<e::TRegistroNaoEncontrado>([&] { segundo->ConsultarCFeSAT(); }),
            "O Cupom Consultado não foi encontrado no SAT.");
  segundo.reset();
  EXPECT_EQ(e::F_SAT, nullptr);
  EXPECT_EQ(e::TSAT::Clientes(), 0);
}

TEST_F(SATTest, PdfsComeOnlyFromThePdvsSatManagerAndStayInThePrivateFolder) {
  Cupom(1);
  // Form "L" asks the manager for a PDF, which is then downloaded and opened, instead of naming a
  // printer.
  fx->Exec("UPDATE KORVA_PDV.PDV SET FORMA_IMPRESSAO = 'L' WHERE SEQUENCIAL_PDV = 1");
  CriaGerenciador();
  peers::SatCoupon c;
  c.IdIntegracao = "1";
  // The key contains "../" so that using it unchanged as a file name would lead out of the private
  // folder.
  c.Chave = "../../fora";
  sat->PutCoupon(c);
  e::TSAT cliente(1, e::tcDBE);
  // Another host's address is refused before any download.
  const std::string outro = "http://192.0.2.1:" + std::to_string(sat->Port()) + "/arquivos/x.pdf";
  // This address keeps the manager's port and a normal PDF path, so the host is what makes it
  // differ from the PDV's manager.
  sat->ReplyNext("imprime", outro);
  EXPECT_EQ(testkit::Raised([&] { cliente.ImprimirCFE(c.Chave); }),
            "Endereço de arquivo inválido retornado pelo SAT: " + outro);
  // Nothing was opened for the refused address. The single start counted further down therefore
  // belongs to the accepted file.
  EXPECT_TRUE(programas->inicios.empty());
  // The SAT manager's own file, under a name that stays in the private folder.
  EXPECT_EQ(cliente.ImprimirCFE(c.Chave), sat->BaseUrl() + "/arquivos/..%2F..%2Ffora.pdf");
  ASSERT_EQ(programas->inicios.size(), 1u);
  // The slashes in the key become underscores in the local name, so "../../fora" is saved as
  // ".._.._fora.pdf" directly in the folder. In the request and the download address the same
  // slashes travel as "%2F".
  EXPECT_TRUE(std::filesystem::exists(office::PrivateTempFolder() + ".._.._fora.pdf"));
  EXPECT_EQ(sat->Requests("imprime").back().Query, "ChaveNota=..%2F..%2Ffora&Url=1&ModoImpressao=PDF");
}

}  // namespace
}  // namespace edoctest
