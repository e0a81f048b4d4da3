// The traceability send against the embedded database (every schema file, a
// file-backed database so the send's own connection is a second session on
// it) and the stand-in library built by the tests, which records its calls
// and answers scripted replies.
#include <dlfcn.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/SchemaLoader.h"
#include "integrations/IntegracaoSafeTrace.h"
#include "platform/core/DateTime.h"
#include "platform/core/Text.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"
#include "testkit/DbFixture.h"
#include "testkit/Raised.h"
#include "testkit/ScriptedUi.h"
#include "tms/soap/InvokeRegistry.h"

namespace {

using nf::integracoes::CriaRomaneioSafeTrace;
using nf::integracoes::EnviarSafeTrace;
using nf::integracoes::GeraXMLSafeTrace;
using testkit::Row;

// Seeded with a space on each side and expected trimmed at the library. The tests also search
// stored texts for this value, so it must not occur in other seeded data.
constexpr const char* kSenha = "S3nh@Secreta";

// The stand-in library, kept loaded by the test so that its script and
// recorded calls live across the send's own loads.
struct Biblioteca {
  // A failed dlopen leaves the three function pointers null instead of throwing, and SetUp turns
  // that into a test failure. The folder macro must be a string literal, since it is joined to the
  // file name at compile time.
  Biblioteca() {
    handle = dlopen(NF_SAFETRACE_TESTE_PASTA "/DLLSafeTrace.dll", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return;
    roteiro = reinterpret_cast<void (*)(const char*)>(dlsym(handle, "DLLSafeTraceTeste_Roteiro"));
    chamadas = reinterpret_cast<int (*)()>(dlsym(handle, "DLLSafeTraceTeste_Chamadas"));
    argumento = reinterpret_cast<const char* (*)(int, int)>(dlsym(handle, "DLLSafeTraceTeste_Argumento"));
  }
  ~Biblioteca() {
    // Gives back only the reference taken in the constructor. The loader counts references per
    // library, so an open made elsewhere in the process keeps its own.
    if (handle) dlclose(handle);
  }
  void* handle = nullptr;
  // Sets the replies as lines of one text, one line per call: "OK\nfalha na estrutura do
  // pedido\nOK" accepts the first call and fails the second.
  void (*roteiro)(const char*) = nullptr;
  int (*chamadas)() = nullptr;
  // Takes the call and then the argument, both counted from 0. Argument 0 is the address, 1 the
  // document in Latin-1, 2 the user and 3 the password.
  const char* (*argumento)(int, int) = nullptr;
};

class SafeTraceTest : public ::testing::Test {
protected:
  // The connection factory is installed only after the fixture exists, because the lambda opens
  // its sessions from `fx`. Seeding comes last, so each test starts from the same company,
  // customers, products and carcass and adds only its orders and boxes.
  void SetUp() override {
    setenv("NF_KORVA_ROLE_PASSWORD", "PapelSecreto42", 1);
    // The send finds its library through this folder. A test can set the variable again to make
    // the library missing, as the one with the empty folder does.
    setenv("NF_SAFETRACE_PASTA", NF_SAFETRACE_TESTE_PASTA, 1);
    core::SetClock(clock);
    testkit::DbFixtureOptions o;
    o.loadAllSchemas = true;
    o.useFile = true;
    fx = std::make_unique<testkit::DbFixture>(o);
    // The golden test looks for SERVER NAME=KORVA in the parameters of the send's own connection,
    // which shows that they were taken over from this database.
    fx->Database().Params.SetText(
        "SERVER NAME=KORVA\r\nUSER NAME=NFUSER\r\nPASSWORD=SenhaDoBanco7\r\nDEFAULT COMPANY=1\r\n");
    // Runs when a TDatabase needs a connection of its own. It notes that database's parameters,
    // overwriting the earlier note, and answers with a second session on the fixture's file, so
    // both sides see the same tables.
    db::SetDefaultConnectionFactory([this](db::TDatabase& d) {
      parametrosProprios = d.Params.Text();
      auto s = fx->OpenSecondSession();
      proprias.push_back(s);
      return s;
    });
    // A null pointer means that the library did not load or lacks the symbol. The fatal assertion
    // leaves SetUp before the pointer is called, and GoogleTest then skips the test body but still
    // runs TearDown.
    ASSERT_NE(dll.roteiro, nullptr) << dlerror();
    dll.roteiro("");
    SemeiaEmpresa();
  }
  // Order matters. The factory goes first because its lambda holds `this` and uses `fx`, then the
  // extra sessions are released, and only then is the fixture they were opened from destroyed. The
  // clock and the environment are process-wide, so they are put back for the next test.
  void TearDown() override {
    db::SetDefaultConnectionFactory(nullptr);
    proprias.clear();
    fx.reset();
    core::SetClock(nullptr);
    unsetenv("NF_SAFETRACE_PASTA");
    unsetenv("NF_KORVA_ROLE_PASSWORD");
  }

  // Company 1 and the chain behind one carcass. The tax number 01.234.567/0001-89 comes out in the
  // document as 1234567000189: digits only, without the leading zero.
  void SemeiaEmpresa() {
    fx->Seed("KORVA_FIS.EMPRESA", {{{"CODIGO_EMPRESA", 1},
                                    {"RAZAO_SOCIAL", "Frigorífico Tramonta"},
                                    {"CGC", "01.234.567/0001-89"},
                                    {"UF", "MT"},
                                    {"CIDADE", "Cuiabá"},
                                    {"SIF", 1234}}});
    // User and password carry blanks around them, and the library must receive them trimmed.
    // INTEGRA_SAFE_TRACE = 1 switches the send on; with 0 it stops after reading the parameters.
    fx->Seed("KORVA_VEN.PARAMETROS", {{{"CODIGO_EMPRESA", 1},
                                       {"INTEGRA_SAFE_TRACE", 1},
                                       {"URL_SAFE_TRACE", "https://safetrace.example/ws"},
                                       {"USUARIO_SAFE_TRACE", " rastreio "},
                                       {"SENHA_SAFE_TRACE", std::string(" ") + kSenha + " "},
                                       {"DESTINATARIO_SAFE_TRACE", "qualidade@frigorifico.com.br"}}});
    // Customer 10 is active; 11 shares its head office and is not.
    fx->Seed("KORVA_FIN.CLIENTE", {{{"CODIGO_CLIENTE", 10}, {"CGC", "00.111.222/0001-33"}, {"ATIVO_SAFE_TRACE", 1}},
                                   {{"CODIGO_CLIENTE", 11},
                                    {"CGC", "00.111.222/0002-14"},
                                    {"CGC_MATRIZ", "00.111.222/0001-33"},
                                    {"ATIVO_SAFE_TRACE", 0}}});
    // Product 300 exercises the cuts. Its name comes out as the first 25 characters, "Contrafilé
    // bovino resfria", with é counted as one, and its bar code 0789123456789012 as 789123456789,
    // which is the first 13 digits without the leading zero.
    fx->Seed("KORVA_VEN.PRODUTO",
             {{{"SEQUENCIAL_PRODUTO", 300}, {"DESCRICAO", "Contrafilé bovino resfriado a vácuo"}, {"CODIGO_BARRAS", "0789123456789012"}},
              {{"SEQUENCIAL_PRODUTO", 301}, {"DESCRICAO", "Picanha"}, {"CODIGO_BARRAS", "999"}}});
    // This row takes precedence over the product's own bar code: the golden document shows
    // 7891234500017 for product 301, not 999.
    fx->Seed("KORVA_VEN.PRODUTO_EAN", {{{"ID_PRODUTO_EAN", 1},
                                        {"SEQUENCIAL_PRODUTO", 301},
                                        {"CODIGO_EMPRESA", 1},
                                        {"PADRAO", "13"},
                                        {"CODIGO_EAN", "7891234500017"}}});
    // The carcass: quarter lot 80 of slaughter record 100, deboned by table 20.
    fx->Seed("KORVA_PCP.TABELA_PCP", {{{"ID_TABELA_PCP", 20}, {"CODIGO_EMPRESA", 1}, {"DATA_CRIACAO", Data(10, 5, 0)}}});
    // Slaughter date and SIF differ here from those of the box lots (7 against 8 December, 5555
    // against 1234), so an expected value tells which of the two sources was read.
    fx->Seed("KORVA_PCP.ORDEM_PRODUCAO", {{{"ID_ORDEM_PRODUCAO", 40},
                                           {"ID_TABELA_PCP", 20},
                                           {"DATA_ABATE", Data(7, 0, 0)},
                                           {"CODIGO_SIF", "5555"}}});
    // The weighing joins production and raw material. A box lot names order 40, weighing 60 links
    // that order to lot 80, and lot 80 leads through quarter 90 to slaughter record 100. The
    // weighing's id is also the entry's loteDesossa, and table 20 is its numeroPedido.
    fx->Seed("KORVA_PEC.PESAGEM_DESOSSA", {{{"ID_PESAGEM_DESOSSA", 60}, {"ID_ORDEM_PRODUCAO", 40}, {"ID_LOTE_ENTRADA", 80}}});
    fx->Seed("KORVA_PCP.LOTE_ENTRADA", {{{"ID_LOTE_ENTRADA", 80}, {"ID_QUARTEIO", 90}, {"CODIGO_SIF", "1234"}}});
    // LADO picks the half of the carcass: with "1" the entry has idBanda 1 and the weight 130.250
    // from PESO_BANDA1, not the 128.5 of the other half.
    fx->Seed("KORVA_PCP.QUARTEIO", {{{"ID_QUARTEIO", 90}, {"ID_REGISTRO_ABATE", 100}, {"ID_FAMILIA", 5}, {"LADO", "1"}}});
    fx->Seed("KORVA_PCP.FAMILIA", {{{"ID_FAMILIA", 5}, {"DESCRICAO", "Traseiro"}}});
    SemeiaAbate(*fx, "");
  }

  // The slaughter side of record 100 (local, or behind a link).
  static void SemeiaAbate(testkit::DbFixture& f, const std::string& link, const std::string& fazenda = "Fazenda Boa Vista") {
    // Gives the table name as it stands, or with the link appended: KORVA_PEC.LOTE_ABATE and link
    // PLANTA2 give KORVA_PEC.LOTE_ABATE@PLANTA2. One set of rows thus serves the local and the
    // remote database.
    auto t = [&](const char* tabela) { return link.empty() ? std::string(tabela) : std::string(tabela) + "@" + link; };
    f.Seed(t("KORVA_PEC.REGISTRO_ABATE"), {{{"ID_REGISTRO_ABATE", 100},
                                            {"ID_LOTE_ABATE", 110},
                                            {"CODIGO_EMPRESA", 1},
                                            {"SEQUENCIAL_ABATE", 37},
                                            {"SEXO", "M"},
                                            {"QTDE_DENTES", 4},
                                            {"ID_QUALIDADE_CARCACA", 3}}});
    f.Seed(t("KORVA_PEC.QUALIDADE_CARCACA"), {{{"ID_QUALIDADE_CARCACA", 3}, {"DESCRICAO", "Mediana"}}});
    f.Seed(t("KORVA_PEC.CARCACA_PESAGEM"),
           {{{"ID_CARCACA_PESAGEM", 1}, {"ID_REGISTRO_ABATE", 100}, {"PESO_BANDA1", 130.25}, {"PESO_BANDA2", 128.5}}});
    f.Seed(t("KORVA_PEC.LOTE_ABATE"), {{{"ID_LOTE_ABATE", 110},
                                        {"DATA_ABATE", Data(8, 7, 15)},
                                        {"NUMERO_LOTE", 12},
                                        {"ID_ORDEM_COMPRA_GADO", 120}}});
    f.Seed(t("KORVA_PEC.ORDEM_COMPRA_GADO"), {{{"ID_ORDEM_COMPRA_GADO", 120}, {"ID_PROPRIEDADE_RURAL", 130}}});
    f.Seed(t("KORVA_VEN.PROPRIEDADE_RURAL"), {{{"ID_PROPRIEDADE_RURAL", 130},
                                               {"DESCRICAO", fazenda},
                                               {"CEP", "78000-000"},
                                               {"ID_ENTIDADE", 140},
                                               {"NIRF", "1234567-8"},
                                               {"CAR", "MT-5100102-A1"}}});
    // The tax number 012.345.678-90 appears as 1234567890, by the same rule as the company's.
    f.Seed(t("KORVA_VEN.ENTIDADE"), {{{"ID_ENTIDADE", 140}, {"NOME", "João da Silva"}, {"CPF_CNPJ", "012.345.678-90"}}});
    f.Seed(t("KORVA_FIN.CEP"), {{{"CEP", "78000-000"}, {"CODIGO_CIDADE", 150}}});
    f.Seed(t("KORVA_FIN.CIDADE"),
           {{{"CODIGO_CIDADE", 150}, {"NOME", "Cuiabá"}, {"UF", "MT"}, {"LATITUDE", "-15.60"}, {"LONGITUDE", "-56.09"}}});
    // Only the remote database needs the company here, since SemeiaEmpresa has already seeded the
    // local row and a second one would double it.
    if (!link.empty())
      f.Seed(t("KORVA_FIS.EMPRESA"), {{{"CODIGO_EMPRESA", 1},
                                       {"RAZAO_SOCIAL", "Frigorífico Tramonta"},
                                       {"CGC", "01.234.567/0001-89"},
                                       {"UF", "MT"},
                                       {"CIDADE", "Cuiabá"},
                                       {"SIF", 1234}}});
    // Two producer invoices hang on the same purchase order, yet the carcass must give a single
    // entry. The golden document carries 5570, the higher number.
    f.Seed(t("KORVA_PEC.NOTA_PRODUTOR"), {{{"ID_NOTA_PRODUTOR", 1}, {"ID_ORDEM_COMPRA_GADO", 120}, {"NUMERO_NOTA", "5561"}},
                                          {{"ID_NOTA_PRODUTOR", 2}, {"ID_ORDEM_COMPRA_GADO", 120}, {"NUMERO_NOTA", "5570"}}});
    f.Seed(t("KORVA_PEC.RECEPCAO_GADO"), {{{"ID_RECEPCAO_GADO", 1}, {"ID_ORDEM_COMPRA_GADO", 120}, {"NUMERO_GTA", "881"}}});
    f.Seed(t("KORVA_PEC.ITEM_RECEPCAO_GADO"), {{{"ID_ITEM_RECEPCAO_GADO", 1}, {"ID_RECEPCAO_GADO", 1}, {"ID_GRUPO_ESPECIE", 2}}});
    // This description becomes the order's tipoProteina, reached from the purchase order through
    // its reception and the reception's item. An order without boxes has no such path, and its
    // element stays empty.
    f.Seed(t("KORVA_PEC.GRUPO_ESPECIE"), {{{"ID_GRUPO_ESPECIE", 2}, {"DESCRICAO", "Bovinos"}}});
  }

  // Day of December 2026 with a time. The days in use lie before the fixed clock's 18 December.
  static core::TDateTime Data(int dia, int hora, int minuto) {
    return core::EncodeDate(2026, 12, dia) + core::EncodeTime(hora, minuto, 0, 0);
  }

  // An order of load list `romaneio` for `cliente`, with its issued invoice.
  void Pedido(int pedido, int romaneio, int cliente = 10) {
    // The order number also serves as the invoice's key, so it may be used only once in a test.
    fx->Seed("KORVA_VEN.PEDIDO", {{{"SEQUENCIAL_PEDIDO", pedido},
                                   {"CODIGO_EMPRESA", 1},
                                   {"CODIGO_CLIENTE", cliente},
                                   {"SEQUENCIAL_ROMANEIO", romaneio}}});
    // The invoice number is derived so that it can be recognised in the document: order 7001 gets
    // invoice 1001.
    fx->Seed("KORVA_MAT.NOTA_SAIDA", {{{"SEQUENCIAL_NOTA_SAIDA", pedido},
                                       {"CODIGO_EMPRESA", 1},
                                       {"SEQUENCIAL_PEDIDO", pedido},
                                       {"NUMERO_NOTA", pedido - 6000},
                                       {"SITUACAO", "I"}}});
  }

  // A box of `pedido`: item lot `id`, its lot `id` made by production order `ordem`.
  void Caixa(int pedido, int id, int produto = 300, int ordem = 40, double peso = 1234.5) {
    // One `id` is the key of the order item, the item lot and the entry lot. It must therefore be
    // unique across all orders of a test and must avoid the raw material lots 80 and 81, which
    // share LOTE_ENTRADA with the boxes.
    fx->Seed("KORVA_VEN.ITEM_PEDIDO",
             {{{"SEQUENCIAL_ITEM_PEDIDO", id}, {"SEQUENCIAL_PEDIDO", pedido}, {"SEQUENCIAL_PRODUTO", produto}}});
    // Box 1 is numbered 900001. The default weight 1234.5 is written as 1,234.500 and 0.75 as
    // 0.750, which covers the thousands separator and the padding to three decimals.
    fx->Seed("KORVA_VEN.ITEM_PEDIDO_LOTE",
             {{{"ID_ITEM_PEDIDO_LOTE", id}, {"SEQUENCIAL_ITEM_PEDIDO", id}, {"NUMERO_CAIXA", 900000 + id}, {"PESO", peso}}});
    // DATA_PRODUCAO gives the box its dataDesossa and DATA_ABATE the date inside loteDesossa. The
    // SIF of this row is used for boxes slaughtered here, and the production order's SIF replaces
    // it for raw material from another plant.
    fx->Seed("KORVA_PCP.LOTE_ENTRADA", {{{"ID_LOTE_ENTRADA", id},
                                         {"ID_ITEM_PEDIDO_LOTE", id},
                                         {"CODIGO_SIF", "1234"},
                                         {"ID_ORDEM_PRODUCAO", ordem},
                                         {"DATA_PRODUCAO", Data(10, 6, 30)},
                                         {"DATA_ABATE", Data(8, 0, 0)},
                                         {"PALETE_EXPEDICAO", "P-17"}}});
  }

  // Sends a load list of company 1. The check on `xml` is reached only when the send does not
  // raise, so a test that calls this directly also proves that the send ended without an error.
  void Envia(int romaneio) {
    std::string xml;
    EnviarSafeTrace(xml, true, 1, romaneio);
    EXPECT_EQ(xml, "");
  }
  // Text of the error raised by the send, for comparison with the whole expected message.
  std::string Falha(int romaneio) {
    return testkit::Raised([&] { Envia(romaneio); });
  }
  // First value of a statement as text. A null is shown as "<null>", so it cannot be taken for an
  // empty text in a comparison.
  std::string Texto(const std::string& sql) {
    core::Variant v = fx->Scalar(sql);
    return v.IsNull() ? "<null>" : v.AsString();
  }
  // First column of each row, in the statement's own order, so a statement whose rows are compared
  // with a list needs an ORDER BY. Fields are numbered from 1.
  std::vector<std::string> Linhas(const std::string& sql) {
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL.SetText(sql);
    q.Open();
    std::vector<std::string> out;
    for (; !q.Eof(); q.Next()) out.push_back(q.FieldByNumber(1).AsString());
    return out;
  }

  // The fixed time behind the expected stamps: the send date keeps it in full as 18/12/2026 08:30,
  // while the notice's creation date has only the day.
  std::shared_ptr<core::FixedClock> clock =
      std::make_shared<core::FixedClock>(core::EncodeDate(2026, 12, 18) + core::EncodeTime(8, 30, 0, 0));
  std::unique_ptr<testkit::DbFixture> fx;
  // Sessions handed to the send's own connections. They are kept until TearDown and must be
  // released before `fx`.
  std::vector<std::shared_ptr<db::Connection>> proprias;
  // Parameters of the last database that asked the factory for a connection, so it stays empty
  // until a send has opened one.
  std::string parametrosProprios;
  // Opened with the test object and closed with it, so the library stays loaded through SetUp, the
  // test body and TearDown.
  Biblioteca dll;
};

// The order's document, as stored for it and as the library received it.
const char* const kDocumentoPedido7001 =
    "<?xml version=\"1.0\"?><pedido><tipoProteina>Bovinos</tipoProteina><numeroPedido>7001</numeroPedido>"
    "<emailRetorno>qualidade@frigorifico.com.br</emailRetorno><sifFrigorifico>1234</sifFrigorifico>"
    "<siglaWebService>SAFETRACE</siglaWebService><entradas><entrada><codigoArquivo>1</codigoArquivo>"
    "<numeroPedido>20</numeroPedido><dataAbate>2026-12-08 07:15:00 UTC</dataAbate><loteAbate>12</loteAbate>"
    "<sequencialAbateLote>37</sequencialAbateLote><sexo>M</sexo><idBanda>1</idBanda><qtdeDentes>4</qtdeDentes>"
    "<acabamento>Mediana</acabamento><pesoCarcacaQuente>130.250</pesoCarcacaQuente>"
    "<dataDesossa>2026-12-10 05:00:00 UTC</dataDesossa><loteDesossa>60</loteDesossa><nomeQuarto>Traseiro</nomeQuarto>"
    "<sifFrigorifico>1234</sifFrigorifico><razaosocialFrigorifico>Frigorífico Tramonta</razaosocialFrigorifico>"
    "<cnpjFrigorifico>1234567000189</cnpjFrigorifico><ufFrigorifico>MT</ufFrigorifico>"
    "<municipioFrigorifico>Cuiabá</municipioFrigorifico><nomePropriedade>Fazenda Boa Vista</nomePropriedade>"
    "<razaoSocialPropriedade>João da Silva</razaoSocialPropriedade><cnpjPropriedade>1234567890</cnpjPropriedade>"
    "<ufPropriedade>MT</ufPropriedade><nirfPropriedade>1234567-8</nirfPropriedade>"
    "<municipioPropriedade>Cuiabá</municipioPropriedade><latitudePropriedade>-15.60</latitudePropriedade>"
    "<longitudePropriedade>-56.09</longitudePropriedade><CAR>MT-5100102-A1</CAR><codPropriedade>130</codPropriedade>"
    "<nfPropriedade>5570</nfPropriedade><GTA>881</GTA><sifDesossa>1234</sifDesossa></entrada></entradas>"
    "<caixas><caixa><codigoArquivo>2</codigoArquivo><numeroPedido>7001</numeroPedido>"
    "<codigoProduto>789123456789</codigoProduto><nomeProduto>Contrafilé bovino resfria</nomeProduto>"
    "<pesoLiquidoProduto>1,234.500</pesoLiquidoProduto><idCaixa>900001</idCaixa>"
    "<dataDesossa>2026-12-10 06:30:00 UTC</dataDesossa><loteDesossa><inter>2026-12-08 UTC</inter></loteDesossa>"
    "<sifFrigorifico>1234</sifFrigorifico><numeroNota>1001</numeroNota><palete>P-17</palete>"
    "<cnpjDestino>111222000133</cnpjDestino></caixa><caixa><codigoArquivo>2</codigoArquivo>"
    "<numeroPedido>7001</numeroPedido><codigoProduto>7891234500017</codigoProduto><nomeProduto>Picanha</nomeProduto>"
    "<pesoLiquidoProduto>0.750</pesoLiquidoProduto><idCaixa>900002</idCaixa>"
    "<dataDesossa>2026-12-10 06:30:00 UTC</dataDesossa><loteDesossa><inter>2026-12-08 UTC</inter></loteDesossa>"
    "<sifFrigorifico>1234</sifFrigorifico><numeroNota>1001</numeroNota><palete>P-17</palete>"
    "<cnpjDestino>111222000133</cnpjDestino></caixa></caixas></pedido>";

// Both boxes come from production order 40 and so from the same carcass lot: the expected document
// has two box elements but only one entry. The second box covers the other product, with its code
// from the EAN table and a weight below one.
TEST_F(SafeTraceTest, StoresAndSendsTheGoldenDocumentOfEachOrder) {
  Pedido(7001, 500);
  Caixa(7001, 1);
  Caixa(7001, 2, 301, 40, 0.75);
  Envia(500);
  EXPECT_EQ(Texto("SELECT XML_REMESSA FROM KORVA_VEN.SAFETRACE_PEDIDO WHERE SEQUENCIAL_PEDIDO = 7001"),
            kDocumentoPedido7001);
  // The load list's document: the orders' elements under "pedidos".
  std::string romaneio = Texto("SELECT XML_REMESSA FROM KORVA_VEN.SAFETRACE WHERE SEQUENCIAL_ROMANEIO = 500");
  // Removes the XML declaration, which is 21 characters long, because the load list's document has
  // a single declaration in front of all its orders.
  std::string pedido = std::string(kDocumentoPedido7001).substr(21);
  EXPECT_EQ(romaneio, "<?xml version=\"1.0\"?><pedidos>" + pedido + "</pedidos>");
  ASSERT_EQ(dll.chamadas(), 1);
  EXPECT_EQ(dll.argumento(0, 0), std::string("https://safetrace.example/ws"));
  // The library gets Latin-1 while the expected text is UTF-8, so the received bytes are converted
  // back first. Without that, accented names such as Cuiabá would never match.
  EXPECT_EQ(core::FromLatin1(dll.argumento(0, 1)), kDocumentoPedido7001);
  EXPECT_EQ(dll.argumento(0, 2), std::string("rastreio"));
  EXPECT_EQ(dll.argumento(0, 3), std::string(kSenha));
  // "E" is the state after a send in which no order failed; a failure leaves "P". User and date
  // are filled in together with it.
  EXPECT_EQ(Texto("SELECT SITUACAO || '|' || ENVIADO_MANUAL || '|' || USUARIO_ENVIO || '|' || "
                  "TO_CHAR(DATA_ENVIO, 'DD/MM/YYYY HH24:MI') FROM KORVA_VEN.SAFETRACE"),
            "E|0|KORVA|18/12/2026 08:30");
  EXPECT_EQ(Texto("SELECT SITUACAO || '|' || ENVIADO_MANUAL FROM KORVA_VEN.SAFETRACE_PEDIDO"), "E|0");
  // The send's own connection: the shared parameters and the blob sizes.
  EXPECT_NE(parametrosProprios.find("BLOB SIZE=32768"), std::string::npos);
  EXPECT_NE(parametrosProprios.find("BLOBS TO CACHE=32768"), std::string::npos);
  EXPECT_NE(parametrosProprios.find("SERVER NAME=KORVA"), std::string::npos);
  // A second send updates the stored rows instead of adding others.
  Envia(500);
  EXPECT_EQ(fx->Count("KORVA_VEN.SAFETRACE"), 1);
  EXPECT_EQ(fx->Count("KORVA_VEN.SAFETRACE_PEDIDO"), 1);
  // The order is already marked "E", and sending the load list again still calls the library for
  // it.
  EXPECT_EQ(dll.chamadas(), 2);
}

// Orders are sent one after another and the first refusal ends the run. What was stored up to then
// stays, the refused order included.
TEST_F(SafeTraceTest, TheFirstFailingOrderMarksTheLoadListPendingAndQueuesOneNotice) {
  for (int p : {7001, 7002, 7003}) {
    Pedido(p, 500);
    Caixa(p, p - 7000);
  }
  // One reply per order: 7001 is accepted and 7002 refused. The third line is not consumed, as the
  // call count of 2 shows.
  dll.roteiro("OK\nfalha na estrutura do pedido\nOK");
  EXPECT_EQ(Falha(500), "Falha no envio do XML. Erro: falha na estrutura do pedido Pedido: 7002");
  EXPECT_EQ(dll.chamadas(), 2);
  EXPECT_EQ(Texto("SELECT SITUACAO FROM KORVA_VEN.SAFETRACE"), "P");
  // The third order was not built.
  EXPECT_EQ(Linhas("SELECT SEQUENCIAL_PEDIDO FROM KORVA_VEN.SAFETRACE_PEDIDO ORDER BY 1"),
            (std::vector<std::string>{"7001", "7002"}));
  // One notice per failed send, not one per order of the load list.
  ASSERT_EQ(fx->Count("KORVA.NOTIFICACAO"), 1);
  // Joining the columns checks the whole row in one comparison. With no automatic text configured,
  // subject and message are the built-in ones, and the library's reply follows the message
  // directly. The recipient is DESTINATARIO_SAFE_TRACE, and the creation date has no time although
  // the clock stands at 08:30.
  EXPECT_EQ(Texto("SELECT ASSUNTO || '|' || MENSAGEM || '|' || DESTINATARIO || '|' || TIPO || '|' || ENVIADO || '|' || "
                  "TABELA || '|' || CHAVE || '|' || CODIGO_EMPRESA || '|' || USUARIO_CRIACAO || '|' || "
                  "TO_CHAR(DATA_CRIACAO, 'DD/MM/YYYY HH24:MI') FROM KORVA.NOTIFICACAO"),
            "Falha envio/estrutura Integração Safe Trace|Falha ao enviar o XML de Integração Safe Trace para o "
            "romanenio 500.falha na estrutura do pedido|qualidade@frigorifico.com.br|E|0|KORVA_VEN.SAFETRACE|1|1|"
            "KORVA|18/12/2026 00:00");
  // The password reached the library only.
  for (const char* sql : {"SELECT MENSAGEM FROM KORVA.NOTIFICACAO", "SELECT XML_REMESSA FROM KORVA_VEN.SAFETRACE",
                          "SELECT MAX(XML_REMESSA) FROM KORVA_VEN.SAFETRACE_PEDIDO"})
    EXPECT_EQ(Texto(sql).find(kSenha), std::string::npos) << sql;
}

// The library's reply repeats the password, and both the raised error and the stored notice must
// show asterisks in its place. The 12 characters become 8 asterisks, so the mask does not give
// away the length either.
TEST_F(SafeTraceTest, ANoticeUsesTheAutomaticTextAndTheReplyNeverCarriesThePassword) {
  fx->Seed("KORVA.PROCESSO_NOTIFICACAO",
           {{{"ID_PROCESSO_NOTIFICACAO", 4}, {"REMETENTE_DEFAULT", "erp@frigorifico.com.br"}}});
  // The tag in the message is replaced by the load list's number and the reply is appended, which
  // makes "Romaneio 500: FALHA: ...". The sender comes from the process the text belongs to.
  fx->Seed("KORVA.AUTO_TEXTO", {{{"ID_AUTO_TEXTO", 9},
                                 {"ID_PROCESSO_NOTIFICACAO", 4},
                                 {"ASSUNTO", "Rastreio falhou"},
                                 {"MENSAGEM", "Romaneio <sequencial_romaneio>: "}}});
  fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET ID_AUTO_TEXTO_SAFE_TRACE = 9");
  Pedido(7001, 500);
  Caixa(7001, 1);
  dll.roteiro((std::string("FALHA: senha ") + kSenha + " recusada").c_str());
  EXPECT_EQ(Falha(500), "Falha no envio do XML. Erro: FALHA: senha ******** recusada Pedido: 7001");
  EXPECT_EQ(Texto("SELECT ASSUNTO || '|' || MENSAGEM || '|' || REMETENTE || '|' || ID_PROCESSO_NOTIFICACAO "
                  "FROM KORVA.NOTIFICACAO"),
            "Rastreio falhou|Romaneio 500: FALHA: senha ******** recusada|erp@frigorifico.com.br|4");
}

TEST_F(SafeTraceTest, WithoutTheLibraryTheLoadListStaysPending) {
  // mkdtemp writes the final name into this buffer, so it must be a writable array that ends in
  // six X characters.
  char modelo[] = "/tmp/sem-biblioteca-XXXXXX";
  ASSERT_NE(mkdtemp(modelo), nullptr);
  const std::filesystem::path vazia = modelo;
  // The destructor clears the folder on each way out of the test, including an assertion that
  // returns early. It is declared after the check on mkdtemp, so it has a real folder to remove.
  struct Remove {
    std::filesystem::path p;
    ~Remove() { std::filesystem::remove_all(p); }
  } remove{vazia};
  setenv("NF_SAFETRACE_PASTA", vazia.c_str(), 1);
  Pedido(7001, 500);
  Caixa(7001, 1);
  EXPECT_EQ(Falha(500),
            "Falha no envio do XML. Erro: DLLSafeTrace não localizada na raiz da aplicação! Por favor verifique.");
  // NVL makes the missing user visible as "-". Without it, Oracle's joining of a null would leave
  // nothing after the bar.
  EXPECT_EQ(Texto("SELECT SITUACAO || '|' || NVL(USUARIO_ENVIO, '-') FROM KORVA_VEN.SAFETRACE"), "P|-");
  EXPECT_EQ(fx->Count("KORVA.NOTIFICACAO"), 1);
  // A file that is no library: the system's own load error.
  std::filesystem::path falsa = vazia / "DLLSafeTrace.dll";
  { std::ofstream(falsa) << "não é uma biblioteca"; }
  std::string erro = Falha(500);
  // rfind with position 0 tests only the beginning of the text. What follows the path is the
  // system loader's own wording, which differs between systems and is not compared.
  EXPECT_EQ(erro.rfind("Falha no envio do XML. Erro: " + falsa.string() + ": ", 0), 0u) << erro;
}

TEST_F(SafeTraceTest, MissingParametersAreRefusedInOrderBeforeAnythingIsBuilt) {
  Pedido(7001, 500);
  Caixa(7001, 1);
  struct Caso {
    const char* coluna;
    const char* mensagem;
  };
  // The rows stand in the order in which the send checks the parameters, and both loops below rely
  // on that order.
  const Caso casos[] = {
      {"URL_SAFE_TRACE", "URL do webservice não está parametrizado!"},
      {"USUARIO_SAFE_TRACE", "O Usuário do webservice não está parametrizado!"},
      {"SENHA_SAFE_TRACE", "A Senha do webservice não está parametrizado!"},
      {"DESTINATARIO_SAFE_TRACE",
       "O email do destinatário de Notificação em caso de falha de envio/estrutura não está parametrizado!"},
  };
  // All four blank, then filled one by one: the first blank one in the
  // order is the one reported.
  for (const Caso& c : casos) {
    // A single blank is stored, not null, so the check must treat a text of blanks as missing.
    fx->Exec(std::string("UPDATE KORVA_VEN.PARAMETROS SET ") + c.coluna + " = ' '");
  }
  for (const Caso& c : casos) {
    // Each round reports the first column still blank and then fills it. After URL_SAFE_TRACE
    // becomes 'x', for example, the next send complains about the user.
    EXPECT_EQ(Falha(500), c.mensagem);
    fx->Exec(std::string("UPDATE KORVA_VEN.PARAMETROS SET ") + c.coluna + " = 'x'");
  }
  // A refusal for missing parameters comes before the load list is stored, so unlike a failed send
  // it leaves no row, no notice and no call.
  EXPECT_EQ(fx->Count("KORVA.NOTIFICACAO"), 0);
  EXPECT_EQ(fx->Count("KORVA_VEN.SAFETRACE"), 0);
  EXPECT_EQ(dll.chamadas(), 0);
  // Not integrated: nothing at all, even with the parameters empty.
  fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET INTEGRA_SAFE_TRACE = 0, URL_SAFE_TRACE = NULL");
  // Empties the statement log so that the count below covers this send alone.
  fx->ClearLog();
  Envia(500);
  // A single statement is enough to learn that the integration is off, and nothing may be read or
  // stored after it.
  EXPECT_EQ(fx->LoggedSql().size(), 1u);
  EXPECT_EQ(fx->Count("KORVA_VEN.SAFETRACE"), 0);
}

// Empty lists still produce their elements, `<entradas/>` and `<caixas/>`, and the order is sent
// all the same. The SIF 1234 in the header cannot come from a box here.
TEST_F(SafeTraceTest, AnOrderWithoutBoxesSendsEmptyEntriesAndBoxes) {
  Pedido(7001, 500);
  Envia(500);
  EXPECT_EQ(Texto("SELECT XML_REMESSA FROM KORVA_VEN.SAFETRACE_PEDIDO"),
            "<?xml version=\"1.0\"?><pedido><tipoProteina/><numeroPedido>7001</numeroPedido>"
            "<emailRetorno>qualidade@frigorifico.com.br</emailRetorno><sifFrigorifico>1234</sifFrigorifico>"
            "<siglaWebService>SAFETRACE</siglaWebService><entradas/><caixas/></pedido>");
  EXPECT_EQ(dll.chamadas(), 1);
}

// An order whose customer is not active, while its head office is: built
// and stored, not sent, and the load list gets no send date.
TEST_F(SafeTraceTest, AnInactiveCustomersOrderIsStoredButNotSent) {
  // Customer 11 has its own flag at 0, and its CGC_MATRIZ names customer 10, whose flag is 1. The
  // customer's own flag decides.
  Pedido(7001, 500, 11);
  Caixa(7001, 1);
  // Leaving an order unsent for this reason is no failure: the send ends without raising.
  Envia(500);
  EXPECT_EQ(fx->Count("KORVA_VEN.SAFETRACE_PEDIDO"), 1);
  EXPECT_EQ(dll.chamadas(), 0);
  // Both columns are null, and each turns into one dash.
  EXPECT_EQ(Texto("SELECT NVL(TO_CHAR(DATA_ENVIO, 'DD/MM/YYYY'), '-') || NVL(USUARIO_ENVIO, '-') "
                  "FROM KORVA_VEN.SAFETRACE"),
            "--");
}

// Mode "N" (no slaughter here): the box's slaughter date and SIF come from
// the production order; the carcass comes from the supplying plant's
// database through its link. A later load list of local carcasses reads the
// local tables.
TEST_F(SafeTraceTest, RawMaterialFromAnotherPlantIsReadThroughItsLink) {
  // Only the slaughter record goes; the local farm, lot and company rows stay. A table read
  // without its link would therefore find "Fazenda Boa Vista" instead of the other plant's farm.
  fx->Exec("DELETE KORVA_PEC.REGISTRO_ABATE");
  db::Connection& planta = db::sqlite::RemoteSession(fx->Session(), "PLANTA2");
  // The remote database needs its tables before SemeiaAbate can fill them through the link.
  host::LoadSchemas(planta, {});
  SemeiaAbate(*fx, "PLANTA2", "Fazenda da Planta 2");
  // Lot 80 now leads to its supplier: reception item 700 names company 2 as the origin, and that
  // company's KORVA.UNIDADE row holds the link PLANTA2.
  fx->Exec("UPDATE KORVA_PCP.LOTE_ENTRADA SET ID_ITEM_RECEPCAO_PRODUTO = 700 WHERE ID_LOTE_ENTRADA = 80");
  fx->Seed("KORVA_VEN.CONSISTENCIA_ITEM_RECEPCAO",
           {{{"ID_CONSISTENCIA_ITEM_RECEPCAO", 1}, {"ID_ITEM_RECEPCAO_PRODUTO", 700}, {"CODIGO_EMPRESA_ORIGEM", 2}}});
  fx->Seed("KORVA.UNIDADE", {{{"CODIGO_EMPRESA", 2}, {"DESCRICAO", "Planta 2"}, {"DBLINK", "PLANTA2"}}});
  Pedido(7001, 500);
  Caixa(7001, 1);
  fx->ClearLog();
  // Builds the load list directly, without the library or a send, so that its objects can be
  // examined field by field.
  auto r = CriaRomaneioSafeTrace(0, 500);
  // A reference into the load list, so `r` must stay alive as long as `pedido` is used.
  const auto& pedido = *r->pedidos().at(0);
  ASSERT_EQ(pedido.entradas().size(), 1u);
  EXPECT_EQ(pedido.entradas()[0]->nomePropriedade, "Fazenda da Planta 2");
  EXPECT_EQ(pedido.caixas()[0]->loteDesossa->inter, "2026-12-08 UTC");  // the lot's own date first
  EXPECT_EQ(pedido.caixas()[0]->sifFrigorifico, "5555");                // the production order's SIF
  std::string entradas;
  // Picks the statement that reads the entries by its opening words; if several match, the last
  // one is kept.
  for (const std::string& s : fx->LoggedSql())
    if (s.find("SELECT DISTINCT X.*") != std::string::npos) entradas = s;
  // The blank after the link is part of the search, so the name must end right there.
  for (const char* tabela : {"KORVA_PEC.REGISTRO_ABATE", "KORVA_PEC.CARCACA_PESAGEM", "KORVA_PEC.QUALIDADE_CARCACA",
                             "KORVA_PEC.LOTE_ABATE", "KORVA_PEC.ORDEM_COMPRA_GADO", "KORVA_VEN.PROPRIEDADE_RURAL",
                             "KORVA_VEN.ENTIDADE", "KORVA_FIN.CEP", "KORVA_FIN.CIDADE", "KORVA_FIS.EMPRESA",
                             "KORVA_PEC.NOTA_PRODUTOR", "KORVA_PEC.RECEPCAO_GADO", "KORVA_PEC.ITEM_RECEPCAO_GADO",
                             "KORVA_PEC.GRUPO_ESPECIE"})
    EXPECT_NE(entradas.find(std::string(tabela) + "@PLANTA2 "), std::string::npos) << tabela;
  // The quarter belongs to the plant that did the deboning, so its table is read locally even when
  // the slaughter data is remote.
  EXPECT_EQ(entradas.find("KORVA_PCP.QUARTEIO@"), std::string::npos);

  // The next load list's carcass is local: no link in its statement.
  fx->Seed("KORVA_PEC.REGISTRO_ABATE", {{{"ID_REGISTRO_ABATE", 100},
                                         {"ID_LOTE_ABATE", 110},
                                         {"CODIGO_EMPRESA", 1},
                                         {"SEQUENCIAL_ABATE", 37},
                                         {"SEXO", "M"},
                                         {"QTDE_DENTES", 4},
                                         {"ID_QUALIDADE_CARCACA", 3}}});
  // A second chain of its own, with table 21, order 41, weighing 61 and lot 81. Lot 81 names no
  // reception item, while lot 80 still leads to the other plant.
  fx->Seed("KORVA_PCP.TABELA_PCP", {{{"ID_TABELA_PCP", 21}, {"DATA_CRIACAO", Data(11, 5, 0)}}});
  fx->Seed("KORVA_PCP.ORDEM_PRODUCAO", {{{"ID_ORDEM_PRODUCAO", 41}, {"ID_TABELA_PCP", 21}}});
  fx->Seed("KORVA_PEC.PESAGEM_DESOSSA", {{{"ID_PESAGEM_DESOSSA", 61}, {"ID_ORDEM_PRODUCAO", 41}, {"ID_LOTE_ENTRADA", 81}}});
  fx->Seed("KORVA_PCP.LOTE_ENTRADA", {{{"ID_LOTE_ENTRADA", 81}, {"ID_QUARTEIO", 90}, {"CODIGO_SIF", "1234"}}});
  Pedido(7002, 501);
  Caixa(7002, 2, 300, 41);
  fx->ClearLog();
  auto local = CriaRomaneioSafeTrace(0, 501);
  ASSERT_EQ(local->pedidos().at(0)->entradas().size(), 1u);
  EXPECT_EQ(local->pedidos()[0]->entradas()[0]->nomePropriedade, "Fazenda Boa Vista");
  // Looks at each statement of the second build, since a link kept from the first one could turn
  // up anywhere.
  for (const std::string& s : fx->LoggedSql()) EXPECT_EQ(s.find('@'), std::string::npos) << s;
}

// The link's name becomes part of the statement's text, as in "@PLANTA2". This value has a blank
// and a comma, which would add another table to the FROM list, so it must be refused before the
// statement is run.
TEST_F(SafeTraceTest, ALinkThatIsNoPlainNameFailsTheGeneration) {
  fx->Exec("UPDATE KORVA_PCP.LOTE_ENTRADA SET ID_ITEM_RECEPCAO_PRODUTO = 700 WHERE ID_LOTE_ENTRADA = 80");
  fx->Seed("KORVA_VEN.CONSISTENCIA_ITEM_RECEPCAO",
           {{{"ID_CONSISTENCIA_ITEM_RECEPCAO", 1}, {"ID_ITEM_RECEPCAO_PRODUTO", 700}, {"CODIGO_EMPRESA_ORIGEM", 2}}});
  fx->Seed("KORVA.UNIDADE", {{{"CODIGO_EMPRESA", 2}, {"DBLINK", "PLANTA2 P, KORVA.KORVA_SESSION"}}});
  Pedido(7001, 500);
  Caixa(7001, 1);
  // The failure arises while the data is generated, so the message has the generation's prefix
  // inside the send's prefix and names no order.
  EXPECT_EQ(Falha(500),
            "Falha no envio do XML. Erro: Erro na geração dos dados de Integração Safe Trace: Link de banco de dados "
            "inválido: \"PLANTA2 P, KORVA.KORVA_SESSION\"");
  EXPECT_EQ(dll.chamadas(), 0);
  EXPECT_EQ(fx->Count("KORVA.NOTIFICACAO"), 1);
}

// Cuts of a second deboning carry the first deboning's carcass, table and
// weighing.
TEST_F(SafeTraceTest, ASecondDeboningCarriesTheFirstDeboningsData) {
  // The second deboning has its own table 21, dated 12 December at 09:00. The values expected
  // below, 20 and 10 December, can therefore come only from the first.
  fx->Seed("KORVA_PCP.TABELA_PCP", {{{"ID_TABELA_PCP", 21}, {"DATA_CRIACAO", Data(12, 9, 0)}}});
  fx->Seed("KORVA_PCP.ORDEM_PRODUCAO", {{{"ID_ORDEM_PRODUCAO", 41}, {"ID_TABELA_PCP", 21}}});
  fx->Seed("KORVA_PEC.PESAGEM_DESOSSA", {{{"ID_PESAGEM_DESOSSA", 61}, {"ID_ORDEM_PRODUCAO", 41}, {"ID_LOTE_ENTRADA", 81}}});
  // Lot 81: a cut weighed by the first deboning (weighing 60).
  fx->Seed("KORVA_PCP.LOTE_ENTRADA", {{{"ID_LOTE_ENTRADA", 81}, {"ID_PESAGEM_DESOSSA", 60}, {"CODIGO_SIF", "1234"}}});
  Pedido(7001, 500);
  // The box leads to order 41, weighing 61 and lot 81. That lot was itself produced by weighing
  // 60, so the search goes one level further back, to order 40 with table 20 and to lot 80 with
  // its quarter.
  Caixa(7001, 1, 300, 41);
  auto r = CriaRomaneioSafeTrace(0, 500);
  const auto& entradas = r->pedidos().at(0)->entradas();
  ASSERT_EQ(entradas.size(), 1u);
  EXPECT_EQ(entradas[0]->numeroPedido, "20");
  EXPECT_EQ(entradas[0]->loteDesossa, "60");
  EXPECT_EQ(entradas[0]->dataDesossa, "2026-12-10 05:00:00 UTC");
  EXPECT_EQ(entradas[0]->nomeQuarto, "Traseiro");
}

// 1,200 boxes from 1,200 deboning tables: the id lists stay within what the
// host's database takes in one IN list, and every box and entry is there.
TEST_F(SafeTraceTest, MoreThanAThousandDeboningTablesSplitTheirIdList) {
  Pedido(7001, 500);
  std::vector<std::string> ddl;
  // The key ranges stay apart: raw material lots use 20001 to 21200 and box lots 30001 to 31200 in
  // the same table. All raw lots share quarter 90, so the 1,200 entries differ by deboning and not
  // by carcass.
  for (int i = 1; i <= 1200; ++i) {
    const std::string n = std::to_string(i), t = std::to_string(1000 + i), w = std::to_string(5000 + i),
                      q = std::to_string(20000 + i);
    ddl.push_back("INSERT INTO KORVA_PCP.TABELA_PCP (ID_TABELA_PCP, DATA_CRIACAO) VALUES (" + t + ", SYSDATE)");
    ddl.push_back("INSERT INTO KORVA_PCP.ORDEM_PRODUCAO (ID_ORDEM_PRODUCAO, ID_TABELA_PCP) VALUES (" + t + ", " + t + ")");
    ddl.push_back("INSERT INTO KORVA_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, ID_ORDEM_PRODUCAO, ID_LOTE_ENTRADA) "
                  "VALUES (" + w + ", " + t + ", " + q + ")");
    ddl.push_back("INSERT INTO KORVA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_QUARTEIO) VALUES (" + q + ", 90)");
    ddl.push_back("INSERT INTO KORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO) "
                  "VALUES (" + n + ", 7001, 301)");
    ddl.push_back("INSERT INTO KORVA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, NUMERO_CAIXA, "
                  "PESO) VALUES (" + n + ", " + n + ", " + n + ", 10)");
    ddl.push_back("INSERT INTO KORVA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_PEDIDO_LOTE, ID_ORDEM_PRODUCAO) "
                  "VALUES (" + std::to_string(30000 + i) + ", " + n + ", " + t + ")");
  }
  // Runs the 8,400 inserts as one list, seven for each of the 1,200 boxes.
  fx->ExecAll(ddl);
  fx->ClearLog();
  auto r = CriaRomaneioSafeTrace(0, 500);
  const auto& p = *r->pedidos().at(0);
  EXPECT_EQ(p.caixas().size(), 1200u);
  EXPECT_EQ(p.entradas().size(), 1200u);
  for (const std::string& s : fx->LoggedSql()) {
    // Goes through each IN list of a statement, from its opening to the next closing parenthesis.
    // A list with n commas holds n + 1 ids, so 999 commas is the most allowed, and 1,200 ids need
    // at least two lists.
    for (size_t at = s.find(" IN ("); at != std::string::npos; at = s.find(" IN (", at + 1)) {
      size_t fim = s.find(')', at);
      size_t virgulas = std::count(s.begin() + static_cast<long>(at), s.begin() + static_cast<long>(fim), ',');
      EXPECT_LE(virgulas + 1, 1000u);
    }
  }
  std::string documento = GeraXMLSafeTrace(p);
  size_t caixas = 0;
  // The closing bracket in the search text keeps the surrounding `<caixas>` element out of the
  // count.
  for (size_t at = documento.find("<caixa>"); at != std::string::npos; at = documento.find("<caixa>", at + 1)) ++caixas;
  EXPECT_EQ(caixas, 1200u);
}

// A notice that cannot be queued is shown in an error box, and the send
// still raises its own failure.
TEST_F(SafeTraceTest, ANoticeThatCannotBeQueuedIsShownAndTheSendStillFails) {
  Pedido(7001, 500);
  Caixa(7001, 1);
  // Without its table the notice's insert fails with ORA-00942, the error the dialog is expected
  // to show.
  fx->Exec("DROP TABLE KORVA.NOTIFICACAO");
  auto dialogos = std::make_shared<testkit::ScriptedDialogs>();
  // The dialog service is global, so it is replaced before the send and reset to null afterwards.
  // The scripted one would otherwise stay in place for later tests.
  ui::SetDialogService(dialogos);
  dialogos->Expect("Erro ao gerar Notificação. Erro: ORA-00942: table or view does not exist", ui::TMsgDlgType::mtError);
  dll.roteiro("FALHA");
  // The error raised is the library's refusal, not the notice's database error, which appears only
  // in the dialog.
  EXPECT_EQ(Falha(500), "Falha no envio do XML. Erro: FALHA Pedido: 7001");
  dialogos->VerifyDone();
  ui::SetDialogService(nullptr);
  // The load list is still marked pending although its notice was lost.
  EXPECT_EQ(Texto("SELECT SITUACAO FROM KORVA_VEN.SAFETRACE"), "P");
}

TEST_F(SafeTraceTest, TheServiceInterfaceIsRegisteredAsADocumentStyleService) {
  // Registering twice must do no harm: the entry read afterwards still describes one service,
  // whose method "xml" has three parameters.
  nf::integracoes::safetrace::RegistraLeitorCarnesWS();
  nf::integracoes::safetrace::RegistraLeitorCarnesWS();
  const nf::soap::InterfaceEntry& e = nf::soap::InvRegistry().Get("LeitorCarnesWS");
  EXPECT_TRUE(e.IsDocument());
  EXPECT_EQ(e.Encoding(), "UTF-8");
  EXPECT_EQ(e.ns, nf::integracoes::safetrace::NamespaceLeitorCarnesWS());
  EXPECT_EQ(e.Method("xml").params.size(), 3u);
}

}  // namespace
