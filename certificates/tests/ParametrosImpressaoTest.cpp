// The print-parameter window of a manual invoice's certificate or permit:
// the parameters it shows, the geometry it sets for the configured layout,
// the export it reaches (only the module's certificate-form print exports),
// its errors, and the lot stamps of a completed or failed print.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "certificates/ParametrosImpressaoCertificado.h"
#include "platform/db/Database.h"
#include "platform/host/GeometriaImpressao.h"
#include "platform/ui/Application.h"
#include "platform/ui/Owned.h"
#include "runtime/Globals.h"
#include "runtime/Lifecycle.h"
#include "testkit/DbFixture.h"
#include "testkit/ModuleExports.h"
#include "testkit/RecordingPrinter.h"
#include "testkit/ScriptedUi.h"

namespace nftest {
namespace {

using nf::certificados::TExportacaoCertificado;
using nf::certificados::TF_Rel_Nota_Avulsa_Certificado_Inspecao;
using Janela = ui::Owned<TF_Rel_Nota_Avulsa_Certificado_Inspecao>;

// Drives the parameter window as a user would: sets fields, chooses a document type, clicks a
// button, and looks at what reached the layout, the printer and the database. Between window and
// layout stands a lookup from name to function, which the tests can replace: GravaAsChamadas
// records the calls, other lookups read the items or fail on purpose, and the real one prints. The
// fixture must put the real lookup back, as it outlives a single test. The configured names come
// from the one CONFIG_KORVA row, which Configura changes before a print.
constexpr const char* kFalhaCertificado = "Não foi possível executar a impressão do(s) certificado(s) sanitário!";
constexpr const char* kFalhaGuia = "Não foi possível executar a impressão da(s) guia(s) de transito!";

// What a layout saw when the window called it.
struct Chamada {
  // Normally the name looked up; one test packs the item values it read into this field instead.
  std::string nome;
  int linhas = 0, colunas = 0;
  print::TLPP lpp = print::Seis;
  print::TFonteTamanho fonte = print::S10cpp;
  // The last two tell whether the layout got the window's own printer and item query, compared by
  // address, not equal copies.
  bool aberto = false, componenteDaJanela = false, itensDaJanela = false;
  int numeroDocumento = 0;
};
// A layout receives nothing but the form, so what Grava needs and what it records must lie outside
// the fixture. SetUp clears the list, and some tests clear it again for each case.
std::vector<Chamada> chamadas;
// Set by the replaced lookup just before it returns Grava, which has no other way to learn under
// which name it was called.
std::string nomeProcurado;
// Set by Abre and not owned. It is of use only while the window that Abre returned is alive.
TF_Rel_Nota_Avulsa_Certificado_Inspecao* janelaAtual = nullptr;

// Stands in for a layout. It copies the printer's settings at the moment of the call because the
// window closes the job afterwards, and prints nothing itself.
void Grava(host::TF_CertificadoInspecao** form) {
  host::TF_CertificadoInspecao& f = **form;
  print::TRDprint& p = *f.RDprint1;
  // Both printers of the form must be the window's RDprint1, so a layout that writes to either one
  // ends up in the same job.
  chamadas.push_back({nomeProcurado, p.TamanhoQteLinhas, p.TamanhoQteColunas, p.TamanhoQteLPP, p.FonteTamanhoPadrao,
                      p.Aberto(), janelaAtual && &p == janelaAtual->RDprint1 && f.RDprint2 == &p,
                      janelaAtual && f.Q_RelatorioFrig == &janelaAtual->Q_Relatorio, f.NumeroDocumento});
}

// A layout that stamps the invoice's lots and then fails.
void CarimbaEFalha(host::TF_CertificadoInspecao** form) {
  // Runs on Data_Base, the connection whose transaction the test later checks, so that the
  // window's undo can reach this update.
  db::TQuery q;
  q.SetDatabaseName("Data_Base");
  q.SQL.SetText("UPDATE KORVA_PCP.LOTE_ENTRADA SET TIPO_DOCUMENTO = 'C', NUMERO_DOCUMENTO = :N");
  q.ParamByName("N").SetAsInteger((*form)->NumeroDocumento);
  q.ExecSQL();
  // Thrown after the update has run, so there is a stamp to undo.
  throw core::Exception("Falha no layout");
}

class ParametrosImpressaoTest : public testkit::UiTest {
protected:
  // The order matters: a fresh module session first, then the database handed to it, then the
  // lookup saved, and last the rows. They describe one printable invoice: 900, number 4500, order
  // 700, one item.
  void SetUp() override {
    testkit::UiTest::SetUp();
    testkit::modulo::LibExit();
    nf::CriaObjetosGlobais();
    // An empty text means that the load reported no failure; going on without that would only blur
    // the cause of later errors.
    ASSERT_EQ(nf::FalhaCarga(), "");
    testkit::DbFixtureOptions o;
    // The manager's schemas (the window opens from it), the manual items and
    // the window's parameters.
    o.schemas = {"KORVA", "KORVA_FIS", "KORVA_FIN", "KORVA_FRO", "KORVA_MAT", "KORVA_NFE", "KORVA_NFE_SITUACAO",
                 "KORVA_PCP", "KORVA_PDV", "KORVA_PEC", "KORVA_RH", "KORVA_VEN", "KORVA_VEN_ENTIDADE",
                 "KORVA_VEN_PEDIDOS", "KORVA_VEN_ROMANEIO", "KORVA_VEN_SAIDAS", "KORVA_VEN_TRANSFERENCIA",
                 "KORVA_VEN_TRANSFERENCIA_CANCELAMENTO", "KORVA_VEN_VIAS", "KORVA_VEN_VENDA_POS_EMISSAO",
                 "KORVA_VEN_VENDA_BOLETOS", "KORVA_VEN_VALORES_NOTA", "KORVA_VEN_VALORES_NOTA_ITENS",
                 "KORVA_VEN_CERTIFICADOS_AVULSOS"};
    fx = std::make_unique<testkit::DbFixture>(o);
    // The fixture's own database object gives up its handle and takes another name, and DBSync
    // then passes the handle to the module. From here on the tests find the module's connection
    // under the name Data_Base.
    fx->Database().SetHandle(nullptr);
    fx->Database().SetDatabaseName("Fixture_Base");
    testkit::modulo::DBSync(nullptr, fx->Handle().get());
    // Saved before a test replaces it. TearDown restores it, and GravaAsChamadas asks it which
    // names exist.
    real = nf::certificados::ProcuraExportacao();
    ASSERT_TRUE(real) << "the module installs its lookup at load";
    chamadas.clear();

    // Configura only updates, so the row must already be there.
    fx->Exec("INSERT INTO KORVA.CONFIG_KORVA (IMPRIME_CERTIFICADO_INSPECAO) VALUES (NULL)");
    fx->Seed("KORVA_FIS.EMPRESA",
             {{{"CODIGO_EMPRESA", 1}, {"RAZAO_SOCIAL", "NEBRASCO ALIMENTOS S/A"}, {"CIDADE", "CAMPO GRANDE"},
               {"UF", "MS"}, {"SIF", 1234}},
              {{"CODIGO_EMPRESA", 2}, {"RAZAO_SOCIAL", "NEBRASCO PARA"}, {"CIDADE", "BELEM"}, {"UF", "PA"},
               {"SIF", 4321}}});
    // Company 1 has its parameters filled in and does not ask for the SIF. Company 2 asks for it
    // and leaves the rest empty, which brings out the window's defaults.
    fx->Seed("KORVA_VEN.PARAMETROS", {{{"CODIGO_EMPRESA", 1}, {"SERIE_CERTIFICADO", "2"}, {"GRAUS_CERTIFICADO", "-18"},
                                       {"VIAS_CERTIFICADO", 4}, {"INFORMAR_NUMERO_SIF", 0}},
                                      {{"CODIGO_EMPRESA", 2}, {"INFORMAR_NUMERO_SIF", 1}}});
    fx->Seed("KORVA_FIN.CLIENTE", {{{"CODIGO_CLIENTE", 10}, {"NOME", "MERCADO SUL"}, {"UF", "SP"}, {"CIDADE", "SANTOS"}}});
    fx->Seed("KORVA_VEN.PEDIDO", {{{"SEQUENCIAL_PEDIDO", 700}, {"CODIGO_EMPRESA", 1}, {"CODIGO_CLIENTE", 10},
                                   {"MARCA", "NEBRASCO"}}});
    // The product has two numbers: a manual invoice's item names it by its code, 1071, while the
    // order's and billing items use its sequence, 71.
    fx->Seed("KORVA_VEN.PRODUTO", {{{"SEQUENCIAL_PRODUTO", 71}, {"CODIGO_PRODUTO", 1071}, {"DESCRICAO", "CARNE"},
                                    {"DESCRICAO_CERTIFICADO", "CARNE BOVINA CONGELADA"}, {"ESPECIE_VOLUME", "CAIXAS"},
                                    {"COMESTIVEL", 1}}});
    Nota(900, 1, 4500, 700);
    Item(1, 900, 1071, "CARNE", 10, 250.5);
    // The layouts' own edible question reads the order's billing items.
    fx->Seed("KORVA_VEN.ITEM_SAIDA_PRODUTO", {{{"ID_ITEM_SAIDA_PRODUTO", 1}, {"SEQUENCIAL_NOTA_SAIDA", 900},
                                               {"SEQUENCIAL_PRODUTO", 71}, {"QUANTIDADE", 10}, {"PESO", 250.5}}});
    fx->Seed("KORVA_VEN.ITEM_PEDIDO", {{{"SEQUENCIAL_ITEM_PEDIDO", 7001}, {"SEQUENCIAL_PEDIDO", 700},
                                        {"SEQUENCIAL_PRODUTO", 71}}});
    fx->Seed("KORVA_VEN.ITEM_PEDIDO_LOTE", {{{"ID_ITEM_PEDIDO_LOTE", 1}, {"SEQUENCIAL_ITEM_PEDIDO", 7001}}});
    // The end of the chain that a stamp follows: order 700, its item 7001, the link row, this lot.
    // Its SIF is that of company 1, since lots with another SIF are not stamped.
    fx->Seed("KORVA_PCP.LOTE_ENTRADA", {{{"ID_LOTE_ENTRADA", 11}, {"ID_ITEM_PEDIDO_LOTE", 1}, {"CODIGO_SIF", "1234"}}});
  }

  // The lookup goes back first, because the one a test installed may hold a pointer to this
  // fixture. The module's session ends before the database it was given is destroyed.
  void TearDown() override {
    nf::certificados::SetProcuraExportacao(real);
    janelaAtual = nullptr;
    testkit::modulo::LibExit();
    fx.reset();
    testkit::UiTest::TearDown();
  }

  // The default status gives an invoice whose items can be printed; with G it counts as still in
  // issue and has none.
  void Nota(int64_t seq, int empresa, int64_t numero, int64_t pedido, const char* status = "I") {
    fx->Seed("KORVA_MAT.NOTA_SAIDA", {{{"SEQUENCIAL_NOTA_SAIDA", seq}, {"CODIGO_EMPRESA", empresa},
                                       {"SEQUENCIAL_PEDIDO", pedido}, {"NOTA_SAIDA", numero}, {"NUMERO_NOTA", numero},
                                       {"STATUS", status}, {"CODIGO_CLIENTE", 10}, {"ORIGEM", "A"}}});
  }
  // A produto of 0 stores a null product code, which makes a line without a product. The id also
  // serves as the item's sequence, so it must differ between calls.
  void Item(int id, int64_t nota, int produto, const char* descricao, double quantidade, double peso) {
    fx->Seed("KORVA_MAT.ITEM_NOTA_SERVICO",
             {{{"ID_ITEM_NOTA_SERVICO", id}, {"SEQUENCIAL_NOTA_SAIDA", nota}, {"SEQUENCIAL_ITEM_NOTA_SERVICO", id},
               {"CODIGO_PRODUTO", produto ? core::Variant(produto) : core::Variant::Null()},
               {"DESCRICAO", descricao}, {"CODIGO_UNIDADE_MEDIDA", "KG"}, {"QUANTIDADE", quantidade}, {"PESO", peso}}});
  }
  // The certificate's name comes first, the permit's second. Both columns are always written, so
  // nothing stays from an earlier case.
  void Configura(const std::string& certificado, const std::string& guia) {
    fx->Exec("UPDATE KORVA.CONFIG_KORVA SET IMPRIME_CERTIFICADO_INSPECAO = :C, IMPRIME_GUIA_TRANSITO = :G",
             {db::Bind{"C", certificado}, db::Bind{"G", guia}});
  }
  // Every name the module's table knows is called through Grava.
  void GravaAsChamadas() {
    // The lambda keeps a pointer to the fixture, so it must not stay installed after the test;
    // TearDown sees to that.
    nf::certificados::SetProcuraExportacao([this](const std::string& nome) -> TExportacaoCertificado {
      // An unknown name still finds nothing, so the window takes its own failure path and not the
      // recorder's.
      if (!real(nome)) return nullptr;
      nomeProcurado = nome;
      return &Grava;
    });
  }
  // The caller owns the window and must keep the result for as long as it clicks buttons. The
  // defaults open the invoice seeded in SetUp.
  Janela Abre(int empresa = 1, int64_t seq = 900, int64_t numero = 4500) {
    auto j = ui::CreateOwned<TF_Rel_Nota_Avulsa_Certificado_Inspecao>(ui::Application(), empresa, seq, numero);
    janelaAtual = j.get();
    j->Show();
    return j;
  }
  // Type 0 is the permit and 1 the certificate. The click handler is called directly, so an
  // exception from the print comes straight back to the test.
  static void Imprime(TF_Rel_Nota_Avulsa_Certificado_Inspecao& j, int tipo) {
    j.rgTipoDocumento->SetItemIndex(tipo);
    j.B_Imprime->OnClick(j.B_Imprime);
  }
  // Counts reads of one configuration column in the statement log. The match is case sensitive, so
  // the column must be written as the window writes it, in lower case. Call ClearLog first to
  // count a single print.
  int Leituras(const std::string& coluna) {
    int n = 0;
    for (const auto& s : fx->LoggedSql())
      if (s.find("SELECT " + coluna + " FROM KORVA.CONFIG_KORVA") != std::string::npos) ++n;
    return n;
  }
  // Gives type and number as in C/4500, or an empty text for an unstamped lot. It needs no
  // condition because SetUp seeds a single lot.
  std::string Carimbo() {
    core::Variant t = fx->Scalar("SELECT TIPO_DOCUMENTO FROM KORVA_PCP.LOTE_ENTRADA");
    if (t.IsNullOrEmpty()) return "";
    return t.AsString() + "/" + fx->Scalar("SELECT NUMERO_DOCUMENTO FROM KORVA_PCP.LOTE_ENTRADA").AsString();
  }

  std::unique_ptr<testkit::DbFixture> fx;
  // The module's own lookup, as it was when SetUp ran.
  nf::certificados::TProcuraExportacao real;
  testkit::RecordingPrinter::Installed impressora;
};

TEST_F(ParametrosImpressaoTest, ShowsTheCompanysParametersAndItsSifOnlyWhenAsked) {
  {
    auto j = Abre();
    EXPECT_EQ(j->Caption(), "Parâmetros de Impressão do Certificado / Guia");
    EXPECT_EQ(j->edSerie->Text(), "2");
    EXPECT_EQ(j->edGrau1->Text(), "-18");
    EXPECT_EQ(j->edVias->Text(), "4");
    EXPECT_FALSE(j->EdtSif->Visible());
    EXPECT_FALSE(j->LblSIF->Visible());
    // The window has copied the parameters into its fields and must not leave the query open.
    EXPECT_FALSE(j->Q_Parametro_Impressao.Active());
  }
  // The invoice's company asks for the SIF: its own, whatever the session's
  // company is; the parameters it leaves empty take their defaults.
  Nota(910, 2, 77, 0);
  // Company 2 fills in nothing but the SIF flag, so series 1, 0 degrees and 3 copies are the
  // defaults.
  auto j = Abre(2, 910, 77);
  EXPECT_TRUE(j->EdtSif->Visible());
  EXPECT_TRUE(j->LblSIF->Visible());
  EXPECT_EQ(j->EdtSif->Text(), "4321");
  EXPECT_EQ(j->edSerie->Text(), "1");
  EXPECT_EQ(j->edGrau1->Text(), "0");
  EXPECT_EQ(j->edVias->Text(), "3");
  bool tag = false;
  for (const auto& s : fx->LoggedSql()) tag = tag || s.find("/*PRG 6005*/") != std::string::npos;
  EXPECT_TRUE(tag);
}

TEST_F(ParametrosImpressaoTest, EveryConfiguredNameSetsItsGeometryAndReachesOnlyACertificateFormExport) {
  struct Caso {
    std::string nome;
    host::TDocumentoImpressao documento;
    int comestivel;  // the product's COMESTIVEL
    host::TGeometriaImpressao esperada;
  };
  const auto guia = host::TDocumentoImpressao::Guia, certificado = host::TDocumentoImpressao::Certificado;
  // Most expectations are built from the host's own table, so a new row there is covered without a
  // change here. The cases added below cover what the table does not have: padded, unknown,
  // upper-case and empty names.
  std::vector<Caso> casos;
  // Every name of every row, on the window's design page (142 columns, six
  // lines per inch, 17 cpi) and the type's start.
  for (const auto& linha : host::TabelaGeometria())
    for (const auto& nome : linha.nomes) {
      // A value missing in the row keeps what the window starts with: 142 columns for a
      // certificate or 136 for a permit, six lines per inch and 17 cpi.
      host::TGeometriaImpressao g{.linhas = linha.geometria.linhas,
                                  .colunas = linha.geometria.colunas.value_or(linha.documento == guia ? 136 : 142),
                                  .lpp = linha.geometria.lpp.value_or(print::Seis),
                                  .fonte = linha.geometria.fonte.value_or(print::S17cpp)};
      // A row may depend on the product being edible, so the product is set to 1 for the rows that
      // ask for a value other than zero and to 0 for the rest.
      casos.push_back({nome, linha.documento,
                       linha.comestivel == host::TCondicaoComestivel::DiferenteDeZero ? 1 : 0, g});
    }
  const host::TGeometriaImpressao nebrasco{.linhas = 57, .colunas = 155, .lpp = print::Oito, .fonte = print::S20cpp};
  // What a name without a row leaves in place: 44 lines and the type's starting columns.
  const host::TGeometriaImpressao semLinha{.linhas = 44, .colunas = 142, .lpp = print::Seis, .fonte = print::S17cpp};
  const host::TGeometriaImpressao semLinhaGuia{.linhas = 44, .colunas = 136, .lpp = print::Seis,
                                               .fonte = print::S17cpp};
  // Blanks and tabs around the name are dropped before the lookup, so this case must get the full
  // Nebrasco geometry.
  casos.push_back({"  ex_impressao_certificado_sanitario_nebrasco \t", certificado, 1, nebrasco});
  casos.push_back({" ex_impressao_guia_transito_nebrasco ", guia, 1, nebrasco});
  casos.push_back({"ex_impressao_certificado_sanitario_corvalho", certificado, 1, semLinha});
  casos.push_back({"ex_impressao_guia_transito_corvalho", guia, 1, semLinhaGuia});
  // Names are case sensitive: in capitals, the name finds no row in the table.
  casos.push_back({"EX_IMPRESSAO_CERTIFICADO_SANITARIO_NEBRASCO", certificado, 1, semLinha});
  casos.push_back({"ex_impressao_certificado_sanitario_avulso_almerind", certificado, 1, semLinha});
  casos.push_back({"ex_impressao_guia_transito_avulso_almerind", guia, 1, semLinhaGuia});
  // This and LibExit are functions of the module, used as such by the fixture, but they are not
  // layouts. Configured as a name, they get no geometry of their own.
  casos.push_back({"DBSync", certificado, 1, semLinha});
  casos.push_back({"LibExit", guia, 1, semLinhaGuia});
  casos.push_back({"", certificado, 1, semLinha});
  casos.push_back({"", guia, 1, semLinhaGuia});

  GravaAsChamadas();
  for (const Caso& c : casos) {
    SCOPED_TRACE("\"" + c.nome + "\"");
    // Set before the window opens and prints, as it decides which of a name's rows applies.
    fx->Exec("UPDATE KORVA_VEN.PRODUTO SET COMESTIVEL = :C", {db::Bind{"C", c.comestivel}});
    const bool ehGuia = c.documento == guia;
    // The column of the other document type gets a different name, so a window that read the wrong
    // column would show another name or geometry.
    Configura(ehGuia ? "ex_impressao_certificado_sanitario_ostrevo" : c.nome,
              ehGuia ? c.nome : "ex_impressao_guia_transito_ostrevo");
    const std::string aparado = core::Trim(c.nome);
    // The real lookup decides whether a call or the failure message is expected; it is asked for
    // the trimmed name, as the window must do.
    const bool chama = real(aparado) != nullptr;
    chamadas.clear();
    if (!chama) dialogs->Expect(ehGuia ? kFalhaGuia : kFalhaCertificado, ui::TMsgDlgType::mtError);
    // A new window for each case, so no geometry is carried over from the case before.
    auto j = Abre();
    Imprime(*j, ehGuia ? 0 : 1);
    print::TRDprint& p = *j->RDprint1;
    // Checked even when no layout is found: the geometry does not depend on the call succeeding.
    EXPECT_EQ(p.TamanhoQteLinhas, c.esperada.linhas);
    EXPECT_EQ(p.TamanhoQteColunas, *c.esperada.colunas);
    EXPECT_EQ(p.TamanhoQteLPP, *c.esperada.lpp);
    EXPECT_EQ(p.FonteTamanhoPadrao, *c.esperada.fonte);
    EXPECT_FALSE(p.Aberto());
    ASSERT_EQ(chamadas.size(), chama ? 1u : 0u);
    if (chama) {
      EXPECT_EQ(chamadas[0].nome, aparado);
      // The job is already open when the layout is called and, as checked above, closed again
      // afterwards.
      EXPECT_TRUE(chamadas[0].aberto);
      EXPECT_TRUE(chamadas[0].componenteDaJanela);
      EXPECT_TRUE(chamadas[0].itensDaJanela);
      EXPECT_EQ(chamadas[0].numeroDocumento, 4500);
    }
    // The window's answer is compared only for names whose geometry needs the question.
    if (host::PerguntaComestivel(c.documento, c.nome)) {
      EXPECT_EQ(j->layout_comestivel, c.comestivel);
    }
  }
}

// The lookup is left alone here, so the real Nebrasco layout prints.
TEST_F(ParametrosImpressaoTest, PrintsTheInvoicesItemsOnTheConfiguredLayoutAndKeepsItsStamps) {
  Configura("ex_impressao_certificado_sanitario_nebrasco", "");
  auto j = Abre();
  j->edPlaca->SetText("ABC1D23");
  j->edNumeroLacre->SetText("LAC-9");
  Imprime(*j, 1);
  ASSERT_EQ(impressora->Jobs.size(), 1u);
  EXPECT_FALSE(impressora->Jobs[0].Preview);
  // This is the product's certificate description, not the plain CARNE of the invoice's item.
  EXPECT_NE(impressora->Jobs[0].Text.find("CARNE BOVINA CONGELADA"), std::string::npos) << impressora->Jobs[0].Text;
  // The invoice's number serves as the document number, and type 1 stamps the letter C.
  EXPECT_EQ(Carimbo(), "C/4500");
  // The window has ended its transaction, so the stamp read above is not one still waiting for a
  // commit.
  EXPECT_FALSE(db::DatabaseByName("Data_Base").InTransaction());
  // The preview button previews the same job.
  j->B_Visualiza->OnClick(j->B_Visualiza);
  ASSERT_EQ(impressora->Jobs.size(), 2u);
  EXPECT_TRUE(impressora->Jobs[1].Preview);
}

TEST_F(ParametrosImpressaoTest, TheLayoutReadsTheShipmentTypedInTheWindow) {
  Configura("ex_impressao_certificado_sanitario_nebrasco", "");
  // Whatever the name, this lookup returns a layout that reads the current item row and prints
  // nothing.
  nf::certificados::SetProcuraExportacao([](const std::string&) -> TExportacaoCertificado {
    return [](host::TF_CertificadoInspecao** form) {
      db::TQuery& itens = *(*form)->Q_RelatorioFrig;
      // The values are joined with bars into the one text field of the record, so a single
      // comparison covers them in order.
      chamadas.push_back({itens.FieldByName("MEIO_TRANSPORTE").AsString() + "|" +
                          itens.FieldByName("PLACA_VEICULO").AsString() + "|" +
                          itens.FieldByName("NUMERO_LACRE").AsString() + "|" +
                          itens.FieldByName("HORA_LACRE").AsString() + "|" +
                          itens.FieldByName("SEQUENCIAL_PEDIDO").AsString() + "|" +
                          itens.FieldByName("SEQUENCIAL_PRODUTO").AsString() + "|" +
                          itens.FieldByName("ESTABELECIMENTO_ORIGEM").AsString() + "|" +
                          (*form)->edVias->Text() + "|" + (*form)->edSerie->Text()});
    };
  });
  auto j = Abre();
  j->edMeioTransporte->SetText("CARRETA");
  j->edPlaca->SetText("ABC1D23");
  j->edNumeroLacre->SetText("LAC-9");
  j->AdrockDateTimeEdit3->SetText("18:30");
  j->edtEstabelecimentoOrigem->SetText("FRIGORIFICO NEBRASCO");
  Imprime(*j, 1);
  ASSERT_EQ(chamadas.size(), 1u);
  // The transport text is joined from two fields: CARRETA and the plate. 700 and 71 are the
  // order's and the product's sequences, and 4 and 2 are the copies and series of company 1's
  // parameters.
  EXPECT_EQ(chamadas[0].nome, "CARRETA PLACA: ABC1D23|ABC1D23|LAC-9|18:30|700|71|FRIGORIFICO NEBRASCO|4|2");
  // The invoice's order is the printed selection.
  EXPECT_EQ(fx->Scalar("SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0").AsInteger(), 700);
}

TEST_F(ParametrosImpressaoTest, RefusesWithoutTypeOrItemsAndOpensNoJob) {
  Configura("ex_impressao_certificado_sanitario_nebrasco", "");
  GravaAsChamadas();
  {
    auto j = Abre();
    dialogs->Expect("Informe o tipo de Documento para imprimir!", ui::TMsgDlgType::mtInformation);
    // No type is chosen. The window answers with a message and returns without an exception,
    // unlike the case without items below.
    j->rgTipoDocumento->SetItemIndex(-1);
    j->B_Imprime->OnClick(j->B_Imprime);
    EXPECT_EQ(j->RDprint1->TamanhoQteColunas, 142);
  }
  // An invoice still in issue has no printable item.
  Nota(920, 1, 4600, 700, "G");
  Item(2, 920, 1071, "CARNE", 1, 1);
  auto j = Abre(1, 920, 4600);
  // The message comes first, then the silent abort, and both are expected.
  dialogs->Expect("Não há produtos para imprimir!", ui::TMsgDlgType::mtError);
  EXPECT_THROW(Imprime(*j, 1), core::EAbort);
  EXPECT_TRUE(chamadas.empty());
  EXPECT_TRUE(impressora->Jobs.empty());
  EXPECT_EQ(j->RDprint1->TamanhoQteLinhas, 44);
  EXPECT_EQ(j->RDprint1->TamanhoQteColunas, 142);  // the geometry comes after the check
}

TEST_F(ParametrosImpressaoTest, ALayoutThatRaisesClosesTheJobUndoesItsStampsAndReachesTheCaller) {
  Configura("ex_impressao_certificado_sanitario_nebrasco", "");
  nf::certificados::SetProcuraExportacao([](const std::string&) { return &CarimbaEFalha; });
  auto j = Abre();
  // Caught by hand and not with EXPECT_THROW, because the text must be the layout's own and not a
  // message of the window.
  try {
    Imprime(*j, 1);
    ADD_FAILURE() << "the layout's failure must reach the caller";
  } catch (const core::Exception& e) {
    EXPECT_EQ(e.Message(), "Falha no layout");
  }
  EXPECT_FALSE(j->RDprint1->Aberto());
  // A job that was broken off never reaches the printer.
  EXPECT_TRUE(impressora->Jobs.empty());
  // The layout did write a stamp before it failed; an empty one here means that the window rolled
  // it back.
  EXPECT_EQ(Carimbo(), "");
  EXPECT_FALSE(db::DatabaseByName("Data_Base").InTransaction());
  // The window prints again afterwards.
  nf::certificados::SetProcuraExportacao(real);
  // The same window is used on purpose: a job or transaction left open by the failure would get in
  // the way of this print.
  Imprime(*j, 1);
  EXPECT_EQ(Carimbo(), "C/4500");
}

TEST_F(ParametrosImpressaoTest, ThePalveraPermitNameSwapsTheItemQueryForACertificateToo) {
  GravaAsChamadas();
  // The permit's name has blanks around it, so the swap must also work on the trimmed name.
  Configura("ex_impressao_certificado_sanitario_dolvanebeef", "  ex_impressao_guia_transito_palvera ");
  auto j = Abre();
  const std::string antes = j->Q_Relatorio.SQL.Text();
  // If both queries had the same text, the comparison after the print would prove nothing.
  ASSERT_NE(antes, j->Q_RelatorioQuelmar.SQL.Text());
  // Empties the log so that the reads counted below belong to this print.
  fx->ClearLog();
  Imprime(*j, 1);
  EXPECT_EQ(j->Q_Relatorio.SQL.Text(), j->Q_RelatorioQuelmar.SQL.Text());
  // The permit's column only decides the swap: the certificate's geometry
  // and export are the certificate column's.
  ASSERT_EQ(chamadas.size(), 1u);
  EXPECT_EQ(chamadas[0].nome, "ex_impressao_certificado_sanitario_dolvanebeef");
  EXPECT_EQ(chamadas[0].colunas, 136);
  // One read of the permit's column although a certificate is printed: it is needed for the swap.
  EXPECT_EQ(Leituras("imprime_guia_transito"), 1);
  // A permit never reads the certificate's column.
  fx->ClearLog();
  Imprime(*j, 0);
  EXPECT_EQ(Leituras("imprime_certificado_inspecao"), 0);
  EXPECT_EQ(chamadas.back().nome, "ex_impressao_guia_transito_palvera");
  // The permit's own row of the geometry table gives this font; the window starts with 17 cpi.
  EXPECT_EQ(chamadas.back().fonte, print::S20cpp);
}

TEST_F(ParametrosImpressaoTest, TheEdibleQuestionIsAskedOfThisInvoiceOnly) {
  GravaAsChamadas();
  Configura("", "ex_impressao_guia_transito_dolvanebeef");
  // Another company's invoice of the same number, with an edible product;
  // this invoice's only item has no product.
  Nota(930, 2, 4700, 0);
  // The decoy: found by number alone, this edible product would answer for invoice 931 and the
  // print would go ahead.
  Item(3, 930, 1071, "CARNE", 1, 1);
  Nota(931, 1, 4700, 0);
  // With a product of 0 the line has no product code, so the edible question finds no row for this
  // invoice.
  Item(4, 931, 0, "SERVIÇO DE FRIO", 1, 1);
  auto j = Abre(1, 931, 4700);
  dialogs->Expect("Não há produtos para imprimir!", ui::TMsgDlgType::mtError);
  EXPECT_THROW(Imprime(*j, 0), core::EAbort);
  EXPECT_TRUE(chamadas.empty());
  bool tag = false;
  // The tag shows that the edible question itself was sent, so the refusal did not come from an
  // earlier check.
  for (const auto& s : fx->LoggedSql()) tag = tag || s.find("SELECT /*PRG#8939*/ DISTINCT") != std::string::npos;
  EXPECT_TRUE(tag);
}

}  // namespace
}  // namespace nftest
