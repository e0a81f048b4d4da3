// Delivery receipts and stub lists from the manager's "Comprovantes": pages
// of 13 lines with the totals on an invoice's last page, the invoices that
// may have a receipt, the payment receipt at the foot, the dialog's choices,
// and the stub list whose barcode reads back as the access key.
#include <filesystem>

#include <gtest/gtest.h>

#include "edoc/eDocComprovantes.h"
#include "edoc/eDocRelatorios.h"
#include "edoc/tests/NFeFixture.h"
#include "platform/report/tests/PdfProbe.h"
#include "runtime/Library.h"

namespace edoctest {
namespace {

using nf::edoc::TF_eDoc;
using nf::edoc::TF_eDoc_Impressao_Comprovantes;
using testkit::UiDriver;

// A report printer that keeps what it is given. Job n is copied to "n.pdf" in `pasta`, and its
// title and path share the index n - 1 in the two lists.
struct Impressora : report::IReportPrinter {
  explicit Impressora(std::string pasta) : pasta(std::move(pasta)) {}
  void PrintPdf(const std::string& pdf, const std::string&, int, const std::string& title) override {
    // Added before the file name is built, so that the size is already 1 for the first job.
    titulos.push_back(title);
    std::string copia = pasta + "/" + std::to_string(titulos.size()) + ".pdf";
    std::filesystem::copy_file(pdf, copia, std::filesystem::copy_options::overwrite_existing);
    pdfs.push_back(copia);
  }
  std::string pasta;
  std::vector<std::string> titulos, pdfs;
};

// Runs the receipts through the real windows and catches the output on both ways out: previews
// arrive as page texts in `paginas`, printed reports as PDF copies in `impressora`. Nota seeds an
// invoice with all it hangs on, and Comprovantes clicks through the manager window to the dialog.
class ComprovantesTest : public NFeTest {
protected:
  void SetUp() override {
    NFeTest::SetUp();
    impressora = std::make_shared<Impressora>(scratch.Dir());
    report::SetReportPrinter(impressora);
    // `paginas` holds just the latest report, while `vistos` grows with each one; tests that
    // preview in a loop clear `vistos` themselves.
    report::SetPreviewHandler([this](report::TReport& r) {
      vistos.push_back(r.Name);
      paginas.clear();
      for (const auto& p : r.Prepare().Pages) paginas.push_back(p.Text());
    });
    fx->Seed("KORVA.EMPRESAS_PERMITIDAS", {{{"CODIGO_EMPRESA", 1}}});
    // Category 2 is marked as making documents without fiscal value, which decides whether an
    // invoice still in typing may have a receipt.
    fx->Seed("KORVA_VEN.CATEGORIA_PEDIDO", {{{"ID_CATEGORIA_PEDIDO", 1}, {"DESCRICAO", "Venda"}},
                                           {{"ID_CATEGORIA_PEDIDO", 2}, {"DESCRICAO", "Bonificação"},
                                            {"GERA_DOC_SEM_VALIDADE_FISCAL", 1}}});
    fx->Seed("KORVA_FIN.ESPECIE_COBRANCA", {{{"ID_ESPECIE_COBRANCA", 3}, {"DESCRICAO", "Boleto"}, {"TIPO", "CO"}}});
    fx->Seed("KORVA_VEN.CONDICAO_PAGAMENTO", {{{"SEQUENCIAL_CONDICAO_PAGAMENTO", 4}, {"DESCRICAO", "28 DIAS"}}});
  }
  void TearDown() override {
    // Both hooks outlive the test, and the preview handler captures `this`, so they are removed
    // before the fixture goes away.
    report::SetPreviewHandler(nullptr);
    report::SetReportPrinter(nullptr);
    NFeTest::TearDown();
  }

  // An invoice of load list 77 with its order (category `categoria`) and
  // `itens` items of 10 kg at 2.50 each.
  void Nota(int id, const std::string& situacao, int itens, int categoria = 1) {
    // Ids derive from the invoice's: Nota(2, "A", 14) makes output note 502, order 902 and items
    // 201 to 214. Tests rely on these sums when they change a row directly.
    SeedNFe(id, {{"SEQUENCIAL_NOTA", 500 + id}});
    fx->Exec("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = '" + situacao + "' WHERE ID_NOTA_FISCAL = " +
             std::to_string(id));
    fx->Seed("KORVA_VEN.PEDIDO", {{{"SEQUENCIAL_PEDIDO", 900 + id}, {"CODIGO_EMPRESA", 1},
                                   {"ID_CATEGORIA_PEDIDO", categoria}, {"ID_ESPECIE_COBRANCA", 3},
                                   {"SEQUENCIAL_CONDICAO_PAGAMENTO", 4}}});
    // Load list 77 is what brings the invoice into the window that Comprovantes opens. Origin "A"
    // marks the note as automatic; tests set "M" for a typed one.
    fx->Seed("KORVA_MAT.NOTA_SAIDA", {{{"SEQUENCIAL_NOTA_SAIDA", 500 + id}, {"CODIGO_EMPRESA", 1},
                                       {"SEQUENCIAL_ROMANEIO", 77}, {"SEQUENCIAL_PEDIDO", 900 + id},
                                       {"PLACA_VEICULO", "ABC1D23"}, {"ORIGEM", "A"},
                                       {"SEQUENCIAL_CONDICAO_PAGAMENTO", 4}}});
    // Each item is worth 25.00, so an invoice totals 25 times its number of items, the figure the
    // tests look for.
    for (int i = 1; i <= itens; ++i)
      SeedItem(id * 100 + i, id, i, {{"XPROD_I04", "PRODUTO " + std::to_string(id) + "-" + std::to_string(i)},
                                     {"QCOM_I10", 10}, {"VUNCOM_I10A", 2.5}, {"QUANTIDADE_VOLUMES", 1}});
  }
  // Ticks every invoice of the load list and clicks "Comprovantes"; the
  // dialog runs `dialogo` (nullptr: the dialog is not expected).
  void Comprovantes(std::function<int(TF_eDoc_Impressao_Comprovantes&)> dialogo,
                    std::function<void(TF_eDoc&)> depois = nullptr) {
    // Key 14 tells the manager window which load list to show, so it is filled before
    // gerenciarRomaneio.
    nf::InsereClausulaIn(14, core::Variant(77));
    // Expect only registers what to do; the body runs when gerenciarRomaneio opens the window. The
    // dialog's own expectation is registered inside, before the click that opens it.
    host->Expect("F_eDoc", [&](ui::TForm& f) {
      auto& e = static_cast<TF_eDoc&>(f);
      EXPECT_TRUE(UiDriver::Click(*e.b_SelecionarTodos));
      if (dialogo)
        host->Expect("F_eDoc_Impressao_Comprovantes",
                     [dialogo](ui::TForm& d) { return dialogo(static_cast<TF_eDoc_Impressao_Comprovantes&>(d)); });
      EXPECT_TRUE(UiDriver::Click(*e.btnComprovante));
      // Runs with the window still open, after the dialog has closed.
      if (depois) depois(e);
      return ui::mrCancel;
    });
    CriaGerenciador().gerenciarRomaneio();
    Libera();
  }
  // Unticks the stub list, which leaves the receipt alone, and previews it, so the pages end up in
  // `paginas` and not at the printer.
  static int SoComprovanteNaTela(TF_eDoc_Impressao_Comprovantes& d) {
    d.cbxRelacaoCanhotos->SetChecked(false);
    EXPECT_TRUE(UiDriver::Click(*d.B_Visualiza));
    return ui::mrOk;
  }
  static int Contagem(const std::string& texto, const std::string& parte) {
    int n = 0;
    // Moves on one character after each hit, so overlapping matches would be counted as well.
    for (size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
    return n;
  }
  std::string Tudo() const {
    std::string t;
    // The form feed after each page keeps a search for several lines from matching across two
    // pages.
    for (const auto& p : paginas) t += p + "\f";
    return t;
  }

  probe::Scratch scratch;
  std::shared_ptr<Impressora> impressora;
  std::vector<std::string> vistos, paginas;
};

// Thirteen lines fill a page exactly, so the two invoices stand on either side of the limit.
TEST_F(ComprovantesTest, ThirteenItemsMakeOneReceiptPageAndFourteenTwoWithTheTotalsOnTheLast) {
  Nota(1, "A", 13);
  Nota(2, "A", 14);
  Comprovantes(SoComprovanteNaTela);
  // Both invoices come out in a single report, not one preview each.
  ASSERT_EQ(vistos, std::vector<std::string>{"ppComprovante"});
  std::string t = Tudo();
  // Three copies: 1 of 1 for the first invoice, 1 of 2 and 2 of 2 for the second.
  EXPECT_EQ(Contagem(t, "COMPROVANTE DE ENTREGA"), 3);
  // The page marks serve as cutting points: from a to b is the first invoice, from b to c the
  // first page of the second, and the rest its last page. The order checks below must hold for the
  // substr calls to make sense.
  size_t a = t.find("Pag.\n1/1"), b = t.find("Pag.\n1/2"), c = t.find("Pag.\n2/2");
  ASSERT_NE(a, std::string::npos) << t;
  ASSERT_NE(b, std::string::npos);
  ASSERT_NE(c, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  // Lines 1 to 13 on the first page of the second invoice, line 14 alone on its last.
  std::string primeira = t.substr(b, c - b), ultima = t.substr(c);
  EXPECT_EQ(Contagem(primeira, "PRODUTO 2-"), 13);
  EXPECT_EQ(Contagem(ultima, "PRODUTO 2-"), 1);
  EXPECT_NE(ultima.find("PRODUTO 2-14"), std::string::npos);
  // The filler on the page that continues, the totals (14 × 25,00) on the last.
  EXPECT_NE(primeira.find("continua"), std::string::npos);
  // "Itens" belongs to the totals, so its absence here shows they are not printed on a page that
  // continues.
  EXPECT_EQ(primeira.find("Itens"), std::string::npos);
  EXPECT_EQ(ultima.find("continua"), std::string::npos);
  EXPECT_NE(ultima.find("Itens\n14"), std::string::npos) << ultima;
  EXPECT_NE(ultima.find("350,00"), std::string::npos);
  // 13 × 25,00 for the first invoice.
  EXPECT_NE(t.substr(a, b - a).find("325,00"), std::string::npos);
  // The order's category and charge kind, and the note's payment condition.
  EXPECT_NE(t.substr(a, b - a).find("Venda\nBoleto\n28 DIAS"), std::string::npos) << t.substr(a, b - a);
  // The orders of the printed receipts were collected under key 13.
  EXPECT_EQ(fx->Scalar("SELECT COUNT(DISTINCT NUMERO) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 13").AsInteger(), 2);
}

// Opens the query and prepares the report directly, without windows, because the positions of the
// printed items are needed and not just their text. The three invoices have 2, 9 and 5 lines, so a
// height that followed the content would show up as uneven gaps.
TEST_F(ComprovantesTest, EveryCopyOfAReceiptKeepsTheSameHeight) {
  Nota(1, "A", 2);
  Nota(2, "A", 9);
  Nota(3, "A", 5);
  // The ids go in under key 1, and `linhas` is set with the query closed, so that Open runs with
  // both in place.
  for (int id : {1, 2, 3}) nf::InsereClausulaIn(1, core::Variant(id));
  auto& rel = CriaGerenciador().Relatorios();
  rel.Q_ComprovanteQuebra.Close();
  rel.Q_ComprovanteQuebra.ParamByName("linhas").SetAsInteger(13);
  rel.Q_ComprovanteQuebra.Open();
  // at() fails the test with an exception if no page was made, where [] would read past the end.
  const auto& pagina = rel.ppComprovante->Prepare().Pages.at(0);
  std::vector<double> topos;
  std::vector<std::string> vias;
  for (const auto& it : pagina.Items)
    if (it.element == "lblVia") {
      topos.push_back(it.y);
      vias.push_back(it.text);
    }
  ASSERT_EQ(topos.size(), 3u);
  // From one copy's heading to the next: the same whatever the lines.
  EXPECT_NEAR(topos[1] - topos[0], topos[2] - topos[1], 0.01);
  // The first copy on the paper page is the first via, the others the second.
  EXPECT_EQ(vias, (std::vector<std::string>{"1a. Via", "2a. Via", "2a. Via"}));
}

TEST_F(ComprovantesTest, TheReceiptShowsTheMainAndCommercialPhonesElseTheClientsOwn) {
  struct Caso {
    const char* nome;
    std::vector<std::pair<std::string, std::string>> telefones;  // kind, number
    std::string esperado;
  };
  Nota(1, "A", 1);
  // "CO" is seeded before "PR" in the first case, yet the main number is expected first, so the
  // order comes from the kind and not from the rows. "FX" is left out even when it is the sole
  // number; then the client's own telephone and mobile are used.
  for (const Caso& c : {Caso{"ambos", {{"CO", "(11) 3333-2222"}, {"FX", "(11) 0000-0000"}, {"PR", "(11) 3333-1111"}},
                             "(11) 3333-1111 / (11) 3333-2222"},
                        Caso{"só comercial", {{"CO", "(11) 3333-2222"}}, "(11) 3333-2222"},
                        Caso{"nenhum dos dois", {{"FX", "(11) 0000-0000"}}, "(11) 5555-0000 / (11) 99999-0000"}}) {
    SCOPED_TRACE(c.nome);
    fx->Exec("DELETE FROM KORVA_VEN.ENTIDADE_TELEFONE");
    int n = 0;
    for (const auto& [tipo, numero] : c.telefones)
      fx->Seed("KORVA_VEN.ENTIDADE_TELEFONE", {{{"ID_ENTIDADE_TELEFONE", ++n}, {"ID_ENTIDADE", 300},
                                                {"TIPO_TELEFONE", tipo}, {"TELEFONE", numero}}});
    // Both numbers are present in all three cases, so the first two also show that they stay
    // unused once a main or commercial number exists.
    fx->Exec("UPDATE KORVA_VEN.ENTIDADE SET TELEFONE = '(11) 5555-0000', CELULAR = '(11) 99999-0000' "
             "WHERE ID_ENTIDADE = 300");
    auto& rel = CriaGerenciador().Relatorios();
    rel.Q_Comprovante.Close();
    rel.Q_Comprovante.ParamByName("id_nota_fiscal").SetAsInteger(1);
    // `inicio` and `fim` pick the invoice's lines for one page, here the first thirteen.
    rel.Q_Comprovante.ParamByName("inicio").SetAsInteger(1);
    rel.Q_Comprovante.ParamByName("fim").SetAsInteger(13);
    rel.Q_Comprovante.Open();
    EXPECT_EQ(rel.Q_Comprovante.FieldByName("TELEFONES").AsString(), c.esperado);
    // The form is released at the end of each pass, as the next one calls CriaGerenciador again.
    nf::edoc::F_eDoc->Free();
  }
}

// Each fact is seeded twice with different values, one reachable from the order and one from the
// note or its receivable, so the printed text tells which path was taken. Representative 7 and
// load list 76 belong to the order, representative 8 to the receivable and list 77 to the note.
TEST_F(ComprovantesTest, TheSalesDataComeFromTheOrderOrForATypedInvoiceWithoutOneFromTheNoteAndItsReceivable) {
  Nota(1, "A", 1);
  fx->Exec("UPDATE KORVA_VEN.ENTIDADE SET NOME_FANTASIA = 'Bom Preço Centro' WHERE ID_ENTIDADE = 300");
  fx->Seed("KORVA_FIN.REPRESENTANTE", {{{"CODIGO_REPRESENTANTE", 7}, {"NOME", "Ana Souza"}},
                                      {{"CODIGO_REPRESENTANTE", 8}, {"NOME", "Bruno Lima"}}});
  fx->Seed("KORVA_FIN.REGIAO_VENDA", {{{"CODIGO_REGIAO_VENDA", 9}, {"DESCRICAO", "Grande São Paulo"}},
                                     {{"CODIGO_REGIAO_VENDA", 10}, {"DESCRICAO", "Interior"}}});
  fx->Seed("KORVA_RH.FUNCIONARIO", {{{"USERNAME", "CPEREIRA"}, {"CODIGO_FUNCIONARIO", 55}, {"NOME", "Carlos Pereira"}},
                                    {{"USERNAME", "DALVES"}, {"CODIGO_FUNCIONARIO", 56}, {"NOME", "Diego Alves"}}});
  // The order travels on load list 76; the note names 77.
  fx->Seed("KORVA_VEN.ROMANEIO", {{{"SEQUENCIAL_ROMANEIO", 76}, {"CODIGO_EMPRESA", 1}, {"CODIGO_MOTORISTA", 55},
                                   {"CODIGO_REGIAO_VENDA", 9}, {"PLACA_VEICULO", "ORD1A11"}},
                                  {{"SEQUENCIAL_ROMANEIO", 77}, {"CODIGO_EMPRESA", 1}, {"CODIGO_MOTORISTA", 56},
                                   {"CODIGO_REGIAO_VENDA", 10}, {"PLACA_VEICULO", "ROM7B77"}}});
  fx->Exec("UPDATE KORVA_VEN.PEDIDO SET CODIGO_REPRESENTANTE = 7, ORDEM_CARREGAMENTO = 3, SEQUENCIAL_ROMANEIO = 76");
  fx->Seed("KORVA_FIN.ESPECIE_COBRANCA", {{{"ID_ESPECIE_COBRANCA", 5}, {"DESCRICAO", "Depósito"}, {"TIPO", "CA"}}});
  fx->Seed("KORVA_VEN.CONDICAO_PAGAMENTO", {{{"SEQUENCIAL_CONDICAO_PAGAMENTO", 6}, {"DESCRICAO", "À VISTA"}}});
  // Moves the note to condition 6 while the order keeps 4, so the two can be told apart.
  fx->Exec("UPDATE KORVA_MAT.NOTA_SAIDA SET SEQUENCIAL_CONDICAO_PAGAMENTO = 6");
  // NOTA_SAIDA 501 is the output note that Nota(1, ...) made, which ties the receivable to this
  // invoice.
  fx->Seed("KORVA_FIN.TITULO_RECEBER", {{{"SEQUENCIAL_TITULO_RECEBER", 71}, {"CODIGO_EMPRESA", 1}, {"NOTA_SAIDA", 501},
                                        {"VALOR", 25}, {"CODIGO_REPRESENTANTE", 8}, {"ID_ESPECIE_COBRANCA", 5},
                                        {"DATA_VENCIMENTO", core::Variant::FromDate(core::EncodeDate(2026, 4, 1))}}});
  const std::string doPedido =
      "Boleto\n28 DIAS\nSupermercado Bom Preço Ltda (11.222.333/0001-44)\nBom Preço Centro\n";
  // The driver, region and plate are those of list 76, although the note itself names list 77.
  const std::string dadosPedido =
      "Agente:\n7 - Ana Souza\nRegião:\nGrande São Paulo\nOrdem Carreg.:\n3\nMotorista:\nCarlos Pereira\n"
      "Placa:\nORD1A11\n";
  // `semPedido` removes the order from the note; `cobranca` and `dados` are the two blocks of text
  // then expected on the page.
  struct Caso {
    const char* nome;
    const char* origem;
    bool semPedido;
    std::string cobranca, dados;
  };
  // The second case shows that origin "M" alone changes nothing: as long as there is an order, its
  // data win. In the third the loading order stays blank, the driver and region come from list 77,
  // but the plate is the note's own ABC1D23 and not the list's.
  for (const Caso& c :
       {Caso{"automática", "A", false, doPedido, dadosPedido}, Caso{"digitada com pedido", "M", false, doPedido, dadosPedido},
        Caso{"digitada sem pedido", "M", true,
             "Depósito\nÀ VISTA\nSupermercado Bom Preço Ltda (11.222.333/0001-44)\nBom Preço Centro\n",
             "Agente:\n8 - Bruno Lima\nRegião:\nInterior\nOrdem Carreg.:\nMotorista:\nDiego Alves\nPlaca:\nABC1D23\n"}}) {
    SCOPED_TRACE(c.nome);
    fx->Exec(std::string("UPDATE KORVA_MAT.NOTA_SAIDA SET ORIGEM = '") + c.origem + "', SEQUENCIAL_PEDIDO = " +
             (c.semPedido ? "NULL" : "901"));
    vistos.clear();
    Comprovantes(SoComprovanteNaTela);
    ASSERT_EQ(paginas.size(), 1u);
    EXPECT_NE(paginas[0].find(c.cobranca), std::string::npos) << paginas[0];
    EXPECT_NE(paginas[0].find(c.dados), std::string::npos) << paginas[0];
  }
}

TEST_F(ComprovantesTest, AComposedProductIsShownAsItsComposingProductsOnlyWhenTheCompanyAsksForIt) {
  // Thirteen items; the first (10 kg in 2 volumes) is a product composed of two.
  Nota(1, "A", 13);
  fx->Seed("KORVA_VEN.PRODUTO", {{{"SEQUENCIAL_PRODUTO", 20}, {"DESCRICAO", "KIT CHURRASCO"}},
                                 {{"SEQUENCIAL_PRODUTO", 21}, {"DESCRICAO", "COSTELA"}, {"CODIGO_PRODUTO", 2100}},
                                 {{"SEQUENCIAL_PRODUTO", 22}, {"DESCRICAO", "FRALDINHA"}, {"CODIGO_PRODUTO", 2200}}});
  fx->Seed("KORVA_VEN.COMPOSICAO", {{{"ID_COMPOSICAO", 1}, {"SEQUENCIAL_PRODUTO", 20}, {"SEQUENCIAL_PRODUTO_ITEM", 21}},
                                    {{"ID_COMPOSICAO", 2}, {"SEQUENCIAL_PRODUTO", 20}, {"SEQUENCIAL_PRODUTO_ITEM", 22}}});
  // Item 101 is the first line of invoice 1 (1 × 100 + 1).
  fx->Exec("UPDATE KORVA_NFE.ITEM_NOTA SET SEQUENCIAL_PRODUTO = 20, QUANTIDADE_VOLUMES = 2 WHERE ID_ITEM_NOTA = 101");
  for (int exibe : {0, 1}) {
    SCOPED_TRACE(exibe);
    fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET EXIBE_PROD_PAI_COMPOSICAO = " + std::to_string(exibe));
    vistos.clear();
    Comprovantes(SoComprovanteNaTela);
    std::string t = Tudo();
    // The item's 2 volumes and 10 kg are shared by the two products: 1 volume and 5 kg each, at
    // 2,50 a kilo 12,50 each, which adds up to the item's 25,00.
    const std::string composicao = "2100\nCOSTELA\n1\n5\nKG\n2,50\n0,00\n12,50\n2200\nFRALDINHA\n1\n5\nKG\n2,50\n0,00\n12,50\n";
    if (exibe == 1) {
      // Half the volumes, weight and value each, and the fourteen lines take two pages.
      EXPECT_NE(t.find(composicao), std::string::npos) << t;
      // The line break at the end matters: without it the text would also be found in PRODUTO 1-10
      // to 1-13.
      EXPECT_EQ(t.find("PRODUTO 1-1\n"), std::string::npos);
      EXPECT_NE(t.find("Pag.\n1/2"), std::string::npos);
      EXPECT_NE(t.substr(t.find("Pag.\n2/2")).find("PRODUTO 1-13"), std::string::npos);
    } else {
      EXPECT_EQ(t.find("COSTELA"), std::string::npos);
      EXPECT_NE(t.find("PRD-1\nPRODUTO 1-1\n2\n10\nKG\n2,50\n0,00\n25,00\n"), std::string::npos) << t;
      EXPECT_NE(t.find("Pag.\n1/1"), std::string::npos);
    }
    // The composed item's own name gives way to its two products, which leaves 12 of the 13.
    EXPECT_EQ(Contagem(t, "PRODUTO 1-"), exibe == 1 ? 12 : 13);
    // The totals go by the invoice and not by the printed lines: 13 items and 325,00 with either
    // setting, even where fourteen lines are shown.
    EXPECT_NE(t.find("Itens\n13"), std::string::npos);
    EXPECT_NE(t.find("325,00"), std::string::npos);
  }
}

TEST_F(ComprovantesTest, AnInvoiceInTypingHasAReceiptOnlyWhenItsCategoryMakesDocumentsWithoutFiscalValue) {
  Nota(1, "A", 1);
  Nota(2, "D", 1, 2);  // a bonus: no fiscal value
  // Same status as invoice 2 and a different category, so the category alone decides that this one
  // is refused.
  Nota(3, "D", 1, 1);
  // Printed for 1 and 2, and then 3 is named.
  dialogs->Expect(
      "Os Documentos 1003 não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!\r"
      "OS outros Documentos Selecionados foram impressos!",
      ui::TMsgDlgType::mtWarning);
  Comprovantes(SoComprovanteNaTela);
  std::string t = Tudo();
  EXPECT_NE(t.find("PRODUTO 1-1"), std::string::npos);
  EXPECT_NE(t.find("PRODUTO 2-1"), std::string::npos);
  EXPECT_EQ(t.find("PRODUTO 3-1"), std::string::npos);
}

// Three ways to end without output share one test: nothing allowed, nothing ticked, and nothing
// chosen in the dialog. The empty lists at the end cover all of them.
TEST_F(ComprovantesTest, RefusalsAndEmptySelections) {
  // Only invoices in typing: the warning, and no dialog.
  Nota(3, "D", 1, 1);
  dialogs->Expect("Os Documentos 1003 não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!",
                  ui::TMsgDlgType::mtWarning);
  // No dialog is registered here, as the warning must come in its place.
  Comprovantes(nullptr);
  // Nothing ticked.
  dialogs->Expect("Nenhum Documento Selecionado para Impressão do Comprovante!", ui::TMsgDlgType::mtWarning);
  nf::InsereClausulaIn(14, core::Variant(77));
  // Driven by hand because Comprovantes ticks all the invoices, and this case needs them unticked.
  host->Expect("F_eDoc", [](ui::TForm& f) {
    auto& e = static_cast<TF_eDoc&>(f);
    EXPECT_TRUE(UiDriver::Click(*e.b_DesmarcarTodos));
    EXPECT_TRUE(UiDriver::Click(*e.btnComprovante));
    return ui::mrCancel;
  });
  CriaGerenciador().gerenciarRomaneio();
  Libera();
  // No box ticked: the dialog stays until one is, and Sair prints nothing.
  fx->Exec("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A'");
  dialogs->Expect("Não foi selecionado uma opção para impressão!", ui::TMsgDlgType::mtWarning);
  Comprovantes([](TF_eDoc_Impressao_Comprovantes& d) {
    d.cbxComprovanteEntrega->SetChecked(false);
    d.cbxRelacaoCanhotos->SetChecked(false);
    EXPECT_TRUE(UiDriver::Click(*d.B_Imprime));
    // A result of 0 means that the refused click did not close the dialog, so Sair can still be
    // clicked.
    EXPECT_EQ(d.ModalResult(), 0);
    EXPECT_TRUE(UiDriver::Click(*d.B_Sair));
    return ui::mrCancel;
  });
  EXPECT_TRUE(vistos.empty());
  EXPECT_TRUE(impressora->titulos.empty());
}

TEST_F(ComprovantesTest, ThePaymentReceiptPrintsOnTheLastPageOnlyWhenTheCompanyAsksForIt) {
  Nota(1, "A", 2);
  for (int imprime : {1, 0}) {
    SCOPED_TRACE(imprime);
    fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET IMPRIME_RECIBO_PGTO_ENTREGA = " + std::to_string(imprime));
    vistos.clear();
    Comprovantes(SoComprovanteNaTela);
    ASSERT_EQ(paginas.size(), 1u);
    // Two items at 25,00 make the 50,00. The setting is tried switched on first and then off, with
    // a single page in both passes.
    bool recibo = paginas.back().find("Recebemos de Supermercado Bom Preço Ltda (11.222.333/0001-44) a importância "
                                      "de R$ 50,00") != std::string::npos;
    EXPECT_EQ(recibo, imprime == 1) << paginas.back();
  }
}

TEST_F(ComprovantesTest, TheTraceabilityPageListsTheSlaughterLotsOfThePrintedOrdersOnAPageOfItsOwn) {
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "logo";
  fx->Exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;");
  fx->Exec("UPDATE KORVA_FIS.EMPRESA SET LOGOTIPO = :LOGO", {{"LOGO", core::Variant::FromBytes(png)}});
  // The payment receipt is switched on as well; otherwise its absence from the traceability page
  // would show nothing.
  fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET IMP_RASTREAB_COMPROV_ENTREGA = 1, IMPRIME_RECIBO_PGTO_ENTREGA = 1");
  Nota(1, "A", 1);
  fx->Exec("UPDATE KORVA_VEN.PEDIDO SET CODIGO_CLIENTE = 3001");
  fx->Seed("KORVA_VEN.PRODUTO", {{{"SEQUENCIAL_PRODUTO", 5}, {"DESCRICAO", "PICANHA"}}});
  fx->Seed("KORVA_VEN.ITEM_PEDIDO", {{{"SEQUENCIAL_ITEM_PEDIDO", 61}, {"SEQUENCIAL_PEDIDO", 901},
                                     {"SEQUENCIAL_PRODUTO", 5}, {"PRECO_UNITARIO", 3.333}}});
  // Lot 71 has sequence 12 and lot 72 sequence 3. Id, species name and date would each put lot 71
  // first, so only ordering by the sequence number gives the printed order.
  fx->Seed("KORVA_PEC.LOTE_ABATE", {{{"ID_LOTE_ABATE", 71}, {"ESPECIE", "BOVINO"}, {"SEQUENCIA_ABATE", 12},
                                     {"DATA_ABATE", core::Variant::FromDate(core::EncodeDate(2026, 2, 27))}},
                                    {{"ID_LOTE_ABATE", 72}, {"ESPECIE", "BUBALINO"}, {"SEQUENCIA_ABATE", 3},
                                     {"DATA_ABATE", core::Variant::FromDate(core::EncodeDate(2026, 2, 28))}}});
  fx->Seed("KORVA_VEN.ITEM_PEDIDO_LOTE",
           {{{"ID_ITEM_PEDIDO_LOTE", 81}, {"SEQUENCIAL_ITEM_PEDIDO", 61}, {"ID_LOTE_ABATE", 71}, {"PESO", 10}},
            {{"ID_ITEM_PEDIDO_LOTE", 82}, {"SEQUENCIAL_ITEM_PEDIDO", 61}, {"ID_LOTE_ABATE", 72}, {"PESO", 1.5}}});
  Comprovantes(SoComprovanteNaTela);
  ASSERT_EQ(paginas.size(), 2u);
  EXPECT_EQ(paginas[0].find("RASTREABILIDADE"), std::string::npos);
  // The receipt's page keeps its payment receipt; the traceability page has none.
  EXPECT_NE(paginas[0].find("Recebemos de"), std::string::npos);
  const std::string& r = paginas[1];
  EXPECT_EQ(r.find("Recebemos de"), std::string::npos);
  // Lots in slaughter order; totals are weight × price rounded to cents.
  size_t bubalino = r.find("BUBALINO\n3\n28/02/2026\nPICANHA\n1,5\n3,33\n5,00");
  // The full price goes into the total: 10 × 3.333 is 33,33, where the displayed 3,33 would give
  // 33,30. For the other lot 1.5 × 3.333 is 4.9995, rounded to 5,00.
  size_t bovino = r.find("BOVINO\n12\n27/02/2026\nPICANHA\n10\n3,33\n33,33");
  ASSERT_NE(bubalino, std::string::npos) << r;
  ASSERT_NE(bovino, std::string::npos) << r;
  EXPECT_LT(bubalino, bovino);
  EXPECT_NE(r.find("Supermercado Bom Preço Ltda\n28 DIAS"), std::string::npos) << r;
}

TEST_F(ComprovantesTest, TheStubListPrintsEachInvoiceWithItsKeyAsABarcode) {
  Nota(1, "A", 1);
  Nota(2, "A", 1);
  // The automatic invoice's representative is its order's; the typed one
  // without an order takes its receivable's.
  fx->Seed("KORVA_FIN.REPRESENTANTE", {{{"CODIGO_REPRESENTANTE", 7}, {"NOME", "Ana Souza"}},
                                      {{"CODIGO_REPRESENTANTE", 8}, {"NOME", "Bruno Lima"}}});
  fx->Exec("UPDATE KORVA_VEN.PEDIDO SET CODIGO_REPRESENTANTE = 7");
  // Output note 502 is invoice 2's; it becomes a typed note without an order, so its
  // representative can come only from the receivable below.
  fx->Exec("UPDATE KORVA_MAT.NOTA_SAIDA SET ORIGEM = 'M', SEQUENCIAL_PEDIDO = NULL WHERE SEQUENCIAL_NOTA_SAIDA = 502");
  fx->Seed("KORVA_FIN.TITULO_RECEBER", {{{"SEQUENCIAL_TITULO_RECEBER", 72}, {"NOTA_SAIDA", 502}, {"VALOR", 25},
                                        {"CODIGO_REPRESENTANTE", 8}}});
  Comprovantes([](TF_eDoc_Impressao_Comprovantes& d) {
    // Leaves just the stub list ticked. B_Imprime then sends it to the printer and not to the
    // preview, so the result is looked for in `impressora`.
    d.cbxComprovanteEntrega->SetChecked(false);
    EXPECT_TRUE(UiDriver::Click(*d.B_Imprime));
    return ui::mrOk;
  });
  ASSERT_EQ(impressora->titulos, std::vector<std::string>{"Relação de Canhotos"});
  std::string pdf = impressora->pdfs[0];
  std::string texto = probe::PdfText(pdf);
  EXPECT_NE(texto.find("SÉRIE : 1"), std::string::npos);
  EXPECT_NE(texto.find("No. 1001"), std::string::npos);
  EXPECT_NE(texto.find("No. 1002"), std::string::npos);
  // The two representatives also stand in the order of their invoices, which the comparison below
  // checks.
  size_t ana = texto.find("Ana Souza"), bruno = texto.find("Bruno Lima");
  ASSERT_NE(ana, std::string::npos) << texto;
  ASSERT_NE(bruno, std::string::npos) << texto;
  EXPECT_LT(ana, bruno);
  // The invoice ids are the stub list's key list now.
  EXPECT_EQ(fx->Scalar("SELECT SUM(NUMERO) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 13").AsInteger(), 3);
  // zbar reads both barcodes of the page back as the access keys.
  std::string png = scratch.Path("canhotos");
  // Draws page 1 at 300 dpi, fine enough for the bars to be read. With -singlefile the tool adds
  // just ".png" to the name, without a page number, and the next call relies on that.
  probe::Capture({"pdftoppm", "-r", "300", "-f", "1", "-l", "1", "-png", "-singlefile", pdf, png});
  // Switches off all barcode types and then enables Code 128 alone, so a key found here was
  // printed in that type. With --raw the output is the content without a type prefix.
  std::string lido = probe::Capture({"zbarimg", "--quiet", "--raw", "-Sdisable", "-Scode128.enable", png + ".png"});
  EXPECT_NE(lido.find(ChaveNFe(1001)), std::string::npos) << lido;
  EXPECT_NE(lido.find(ChaveNFe(1002)), std::string::npos) << lido;
}

}  // namespace
}  // namespace edoctest
