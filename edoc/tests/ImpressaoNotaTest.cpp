// The manager's pre-printed invoices (a company with UTILIZA_NFE 0): the
// selection's checks, the number confirmation, each invoice printed on its
// category's stored layout (page text read back from the PDFs sent to the
// printer) on the "Custom" paper form and marked "A", the stops of a run,
// the panel's buttons, and cancelling a printed invoice.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "edoc/eDocCancelamento.h"
#include "edoc/eDocImpressaoNota.h"
#include "edoc/tests/NFeFixture.h"
#include "host/EmulationFormulario.h"
#include "host/SchemaLoader.h"
#include "platform/report/tests/PdfProbe.h"
#include "platform/ui/Owned.h"
#include "runtime/Library.h"
#include "testkit/Raised.h"

namespace edoctest {
namespace {

using nf::edoc::TF_eDoc;
using testkit::UiDriver;

// What reached the printer: the text of each PDF and the paper form.
struct Impressora : report::IReportPrinter {
  // Both printing routes end in PrintPdfOnForm. A job sent without a paper form passes null and is
  // recorded with an empty medium.
  void PrintPdf(const std::string& pdf, const std::string& printer, int copies, const std::string& title) override {
    PrintPdfOnForm(pdf, printer, copies, title, nullptr);
  }
  // Each job adds exactly one entry to titulos, midias and textos, so the same index in the three
  // vectors is the same printed invoice.
  void PrintPdfOnForm(const std::string& pdf, const std::string&, int, const std::string& title,
                      const report::TPaperForm* form) override {
    titulos.push_back(title);
    // The medium is copied as text during the call, so the form itself is never kept. An empty
    // string means no form came with the job.
    midias.push_back(form ? form->Media() : "");
    // With leTexto off an empty text is still pushed, which keeps the three vectors aligned.
    textos.push_back(leTexto ? probe::PdfText(pdf) : "");
    if (aoImprimir) aoImprimir();
  }
  bool HasPrinter() override { return instalada; }
  bool instalada = true, leTexto = true;
  std::function<void()> aoImprimir;
  std::vector<std::string> titulos, midias, textos;
};

// A layout of the system's own format: a title, the invoice's fields and its
// items in a sub-report.
std::string Layout(const std::string& titulo) {
  // The raw string is cut once to splice `titulo` in as the caption. It goes in unescaped, so a
  // quote or backslash in it would break the JSON. The caption is what lets a test tell from the
  // page text which layout was used.
  return R"({"format": "nf-report-layout", "version": 1, "report": {
    "name": "Nota", "pipeline": "RBpp_NotaFiscal",
    "bands": [
      {"name": "Detalhe", "type": "detail", "height": 120, "elements": [
        {"kind": "label", "name": "LTitulo", "caption": ")" + titulo + R"("},
        {"kind": "dbText", "name": "Numero", "field": "NUMERO_DOCUMENTO", "top": 20, "width": 100, "height": 16},
        {"kind": "dbText", "name": "Cliente", "field": "NOME_DESTINATARIO", "top": 40, "width": 400, "height": 16},
        {"kind": "dbText", "name": "Condicao", "field": "CONDICAO_VENDA", "left": 420, "top": 40, "width": 100,
         "height": 16},
        {"kind": "dbMemo", "name": "Extenso", "field": "VALOR_TOTAL_EXTENSO", "top": 60, "width": 600, "height": 16},
        {"kind": "dbText", "name": "Iva10", "field": "VALOR_IVA_10", "top": 80, "width": 100, "height": 16},
        {"kind": "subReport", "name": "Itens", "top": 100, "width": 600, "height": 20, "report": {
          "name": "Itens", "pipeline": "RBpp_ItemNota", "bands": [
            {"name": "Item", "type": "detail", "height": 16, "elements": [
              {"kind": "dbText", "name": "Produto", "field": "XPROD_I04", "width": 400, "height": 16}]}]}}
      ]}]}})";
}

// SetUp seeds what the invoices share: layouts, categories, payment condition and currency. A test
// then adds its invoices with Nota and drives the manager through Romaneio. What was printed is
// read from `impressora`, what was stored through Situacao.
class ImpressaoNotaTest : public NFeTest {
protected:
  // A file: one test adds a trigger to it beside the session.
  bool BancoEmArquivo() const override { return true; }
  // The base SetUp must run first, since everything after it works through `fx`.
  void SetUp() override {
    NFeTest::SetUp();
    host::LoadSchemas(fx->Session(), {"KORVA_VEN_VENDA_FORMULARIO"});
    host::emulation::RegisterFormularioObjects();
    fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET UTILIZA_NFE = 0");
    // The report module is handed the same object the fixture holds, so the tests can read the
    // recorded jobs after the run.
    report::SetReportPrinter(impressora);
    fx->Seed("KORVA_FIS.LAYOUT_NOTA_FISCAL",
             {{{"ID_LAYOUT_NOTA_FISCAL", 1}, {"DESCRICAO", "FACTURA VENTA"}, {"LAYOUT", Layout("FACTURA VENTA")}},
              {{"ID_LAYOUT_NOTA_FISCAL", 2}, {"DESCRICAO", "FACTURA EXPORTACION"},
               {"LAYOUT", Layout("FACTURA EXPORTACION")}}});
    // Categories 10 and 20 point to different layouts, so a mix-up between them shows in the
    // output. Category 30 deliberately has none, for the test of a run that stops at it.
    fx->Seed("KORVA_VEN.CATEGORIA_PEDIDO",
             {{{"ID_CATEGORIA_PEDIDO", 10}, {"DESCRICAO", "VENDA"}, {"ID_LAYOUT_NOTA_FISCAL", 1}},
              {{"ID_CATEGORIA_PEDIDO", 20}, {"DESCRICAO", "EXPORTACAO"}, {"ID_LAYOUT_NOTA_FISCAL", 2}},
              {{"ID_CATEGORIA_PEDIDO", 30}, {"DESCRICAO", "BONIFICACAO"}}});
    // The description is "30 DIAS", yet the printed page is expected to say "CREDITO": the sale
    // condition on the page is not this description.
    fx->Seed("KORVA_VEN.CONDICAO_PAGAMENTO",
             {{{"SEQUENCIAL_CONDICAO_PAGAMENTO", 1}, {"DESCRICAO", "30 DIAS"}, {"TIPO", 1}}});
    fx->Seed("KORVA_VEN.PARCELA_CONDICAO_PAGAMENTO",
             {{{"SEQUENCIAL_CONDICAO_PAGAMENTO", 1}, {"NUMERO_PARCELA", 1}, {"NUMERO_DIAS", 30}}});
    // The index name supplies the currency in the amount in words: "Guaranies" comes out as
    // "GUARANIES".
    fx->Seed("KORVA_FIN.INDICE", {{{"CODIGO_INDICE", 7}, {"DESCRICAO", "Guaranies"}, {"CIFRA", "Gs."}}});
  }
  // The paper forms and the printer are set outside the fixture, so both are reset here, or they
  // would carry over into the next test.
  void TearDown() override {
    report::ClearPaperForms();
    report::SetReportPrinter(nullptr);
    NFeTest::TearDown();
  }

  // An outgoing invoice of load list 77 in `situacao`, of an order of
  // `categoria`, with one item at 10 % of value-added tax.
  void Nota(int id, const std::string& situacao, int categoria, int numero = 0) {
    // All keys derive from `id`, so invoices never collide: id 1 gives outgoing note 501, order
    // 701, document number 1001 and item 9001. A `numero` of 0 means the default number.
    SeedNFe(id, {{"SEQUENCIAL_NOTA", 500 + id}, {"SEQUENCIAL_PEDIDO", 700 + id},
                 {"NUMERO_DOCUMENTO", numero ? numero : 1000 + id}, {"VALOR_TOTAL", 1234.5}});
    // The situation is written by an UPDATE after the insert, so a trigger on SITUACAO must be
    // created only once the invoices exist.
    fx->Exec("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = '" + situacao + "' WHERE ID_NOTA_FISCAL = " +
             std::to_string(id));
    // The note key repeats the 500 + id above, and load list 77 is the one Romaneio opens.
    // Changing either number on one side only would leave the manager without these invoices.
    fx->Seed("KORVA_MAT.NOTA_SAIDA", {{{"SEQUENCIAL_NOTA_SAIDA", 500 + id}, {"CODIGO_EMPRESA", 1},
                                       {"SEQUENCIAL_ROMANEIO", 77}, {"SEQUENCIAL_CONDICAO_PAGAMENTO", 1},
                                       {"CODIGO_INDICE", 7}}});
    fx->Seed("KORVA_VEN.PEDIDO",
             {{{"SEQUENCIAL_PEDIDO", 700 + id}, {"CODIGO_EMPRESA", 1}, {"ID_CATEGORIA_PEDIDO", categoria}}});
    // The id in the product name ties a printed page to its invoice. A text search for "CARNE 1"
    // would also match "CARNE 10", so it only tells invoices apart while the ids have one digit.
    SeedItem(9000 + id, id, 1, {{"ALIQUOTA_IVA", 10}, {"VALOR_IVA", 112.23}, {"XPROD_I04", "CARNE " + std::to_string(id)}});
  }
  std::string Situacao(int id) {
    return fx->Scalar("SELECT SITUACAO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + std::to_string(id))
        .AsString();
  }
  // The manager on the load list's page, every invoice ticked; `digitado`
  // answers the number confirmation when one is expected.
  void Romaneio(std::function<void(TF_eDoc&)> acao, const std::string& digitado = "", bool cinquenta = false) {
    // The load list has to be set before the manager opens; 77 matches the SEQUENCIAL_ROMANEIO
    // written by Nota.
    nf::InsereClausulaIn(14, core::Variant(77));
    // The handler is only registered here and runs once the manager is shown, so `acao` works on
    // the live form. Returning mrCancel then closes it.
    host->Expect("F_eDoc", [this, acao, cinquenta](ui::TForm& f) {
      auto& e = static_cast<TF_eDoc&>(f);
      // The question comes up during the click on select all, so its answer is queued first.
      // Answering No keeps every invoice ticked, which is how a selection above fifty is reached.
      if (cinquenta) dialogs->Expect("Deseja selecionar apenas as 50 primeiras NFe´s ?", ui::mrNo);
      EXPECT_TRUE(UiDriver::Click(*e.b_SelecionarTodos));
      acao(e);
      return ui::mrCancel;
    });
    // An empty `digitado` registers no handler, so a test that leaves it out also states that the
    // confirmation must not appear.
    if (!digitado.empty())
      host->Expect("F_eDocValidaNumeroNota", [digitado](ui::TForm& f) {
        auto& d = static_cast<nf::edoc::TF_eDocValidaNumeroNota&>(f);
        EXPECT_EQ(d.Caption(), "Formulário de Confirmação");
        d.Edit1->SetText(digitado);
        // The click sets the dialog's own result; returning 0 leaves that result in place.
        UiDriver::Click(*d.SpeedButton2);
        return 0;
      });
    // This shows the forms, so every expectation has to be registered before it.
    CriaGerenciador().gerenciarRomaneio();
    Libera();
  }
  static void Imprime(TF_eDoc& f) {
    EXPECT_TRUE(f.Pnl_Impressao->Visible());
    EXPECT_TRUE(UiDriver::Click(*f.btnImprimeNota));
  }

  std::shared_ptr<Impressora> impressora = std::make_shared<Impressora>();
};

TEST_F(ImpressaoNotaTest, TwoCategoriesPrintOnTheirOwnLayoutsOnTheCustomFormAndAreMarkedPrinted) {
  // Invoice 1 gets the short number 12 while invoice 2 keeps 1002. Only one confirmation is
  // registered, and it is answered with the first invoice's number for the whole run.
  Nota(1, "D", 10, 12);
  Nota(2, "D", 20);
  Romaneio(Imprime, "0012");  // a number: "0012" is 12
  // An assertion that ends the test, because the lines below index both entries.
  ASSERT_EQ(impressora->textos.size(), 2u);
  EXPECT_EQ(impressora->titulos, (std::vector<std::string>{"FACTURA VENTA", "FACTURA EXPORTACION"}));
  EXPECT_EQ(impressora->midias, (std::vector<std::string>{"Custom.180x180mm", "Custom.180x180mm"}));
  const std::string& primeira = impressora->textos[0];
  // The seeded values appear converted: 1234.5 in Spanish words with its currency, and 112.23 with
  // a decimal comma.
  for (const char* t : {"FACTURA VENTA", "12", "Supermercado Bom Preço Ltda", "CREDITO",
                        "MIL DOSCIENTOS TREINTA Y CUATRO CON 50/100 GUARANIES", "112,23", "CARNE 1"})
    EXPECT_NE(primeira.find(t), std::string::npos) << t << "\n" << primeira;
  EXPECT_NE(impressora->textos[1].find("FACTURA EXPORTACION"), std::string::npos);
  EXPECT_NE(impressora->textos[1].find("CARNE 2"), std::string::npos);
  EXPECT_EQ(impressora->textos[1].find("CARNE 1"), std::string::npos) << "each invoice its own items";
  EXPECT_EQ(Situacao(1), "A");
  EXPECT_EQ(Situacao(2), "A");
  host->VerifyDone();
}

TEST_F(ImpressaoNotaTest, FiftyInvoicesPrintAndFiftyOneOnlyWarn) {
  // Only the number of jobs matters here, so the text of fifty PDFs is not extracted.
  impressora->leTexto = false;
  // Fifty is the highest number allowed, so this run must go through whole. The confirmation
  // expects 1001, the number of the first invoice.
  for (int i = 1; i <= 50; ++i) Nota(i, "D", 10);
  Romaneio(Imprime, "1001");
  EXPECT_EQ(impressora->titulos.size(), 50u);
  EXPECT_EQ(Situacao(50), "A");

  // The first run left the invoices in "A". Putting them back to "D" makes the count of 51 the
  // only reason left for a refusal.
  fx->Exec("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'D'");
  Nota(51, "D", 10);
  impressora->titulos.clear();
  Romaneio([this](TF_eDoc& f) {
    // Queued inside the action, after the fifty-invoice question has already been answered by the
    // click on select all.
    dialogs->Expect("Atenção! Envio não permitido, selecione no máximo 50 Notas", ui::TMsgDlgType::mtWarning);
    Imprime(f);
  }, "", true);
  EXPECT_TRUE(impressora->titulos.empty());
  EXPECT_EQ(Situacao(1), "D");
}

TEST_F(ImpressaoNotaTest, APrintedInvoiceInTheSelectionStopsTheRunBeforeTheConfirmation) {
  Nota(1, "D", 10);
  // The printed invoice sits between two that could be printed. Invoice 1 staying unprinted shows
  // that the whole selection is checked before the first page goes out.
  Nota(2, "A", 10);
  Nota(3, "D", 10);
  dialogs->Expect("Atenção! Somente é permitido imprimir Notas em Digitação!", ui::TMsgDlgType::mtWarning);
  Romaneio(Imprime);  // no confirmation is expected: showing it fails the test
  EXPECT_TRUE(impressora->titulos.empty());
  EXPECT_EQ(Situacao(1), "D");
}

TEST_F(ImpressaoNotaTest, ACategoryWithoutLayoutStopsTheRunAfterTheInvoicesBeforeIt) {
  Nota(1, "D", 10);
  Nota(2, "D", 30);
  Nota(3, "D", 10);
  dialogs->Expect("Layout não cadastrado na Categoria BONIFICACAO! Por favor, verifique!", ui::TMsgDlgType::mtError);
  Romaneio(Imprime, "1001");
  // Invoices are printed and marked one by one: 1 is finished before 2 stops the run. Invoice 3
  // has a valid layout and stays in "D" only because the run never reaches it.
  EXPECT_EQ(impressora->titulos, std::vector<std::string>{"FACTURA VENTA"});
  EXPECT_EQ(Situacao(1), "A");
  EXPECT_EQ(Situacao(2), "D");
  EXPECT_EQ(Situacao(3), "D");
}

TEST_F(ImpressaoNotaTest, ALayoutThatCannotLoadFailsWithItsMessageAndPrintsNothing) {
  fx->Exec("UPDATE KORVA_FIS.LAYOUT_NOTA_FISCAL SET LAYOUT = 'object ppReport1: TppReport' WHERE "
           "ID_LAYOUT_NOTA_FISCAL = 1");
  Nota(1, "D", 10);
  // The print method is called directly instead of through the button, so the exception reaches
  // Raised. The number is still confirmed first, so the layout fails only after that.
  Romaneio([](TF_eDoc& f) {
    EXPECT_EQ(testkit::Raised<report::EReportError>([&] { f.imprimirNotaFormulario(f.selecionarNFe()); }),
              "O layout está no formato do ReportBuilder, que este sistema não lê. Desenhe-o de novo no Gerador de "
              "Relatórios.");
  }, "1001");
  EXPECT_TRUE(impressora->titulos.empty());
  EXPECT_EQ(Situacao(1), "D");
}

TEST_F(ImpressaoNotaTest, AFailedMarkIsToldAndStopsTheRun) {
  Nota(1, "D", 10);
  // Both invoices must exist before the trigger does, since Nota itself updates SITUACAO and would
  // be refused for invoice 1.
  Nota(2, "D", 10);
  // The database refuses to mark invoice 1 (a trigger of the file's own,
  // made beside the module's session).
  sqlite3* banco = nullptr;
  // A second connection can reach the same data only because BancoEmArquivo puts the database in a
  // file.
  ASSERT_EQ(sqlite3_open(fx->Path().c_str(), &banco), SQLITE_OK);
  std::string tabela;
  // The physical table name is looked up instead of assumed. The callback overwrites `tabela` on
  // each match and returns 0 so that the query goes on.
  sqlite3_exec(
      banco, "SELECT name FROM sqlite_master WHERE type = 'table' AND upper(name) LIKE '%NFE%NOTA_FISCAL'",
      [](void* t, int, char** v, char**) {
        *static_cast<std::string*>(t) = v[0];
        return 0;
      },
      &tabela, nullptr);
  ASSERT_FALSE(tabela.empty());
  // The condition blocks invoice 1 alone. Invoice 2 could still be marked, so its staying in "D"
  // proves the run stopped. The text given to RAISE comes back as the last line of the expected
  // message.
  std::string gatilho = "CREATE TRIGGER bloqueia BEFORE UPDATE OF SITUACAO ON \"" + tabela +
                        "\" WHEN NEW.ID_NOTA_FISCAL = 1 BEGIN SELECT RAISE(ABORT, 'nota bloqueada'); END";
  ASSERT_EQ(sqlite3_exec(banco, gatilho.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(banco);
  sqlite3_close(banco);
  dialogs->Expect("Problemas ao setar a situação da Nota para Impressa! \rnota bloqueada", ui::TMsgDlgType::mtError);
  Romaneio(Imprime, "1001");
  // Printing comes before marking, so invoice 1 has gone to the printer although it remains in
  // "D".
  EXPECT_EQ(impressora->titulos.size(), 1u) << "the run stopped";
  EXPECT_EQ(Situacao(1), "D");
  EXPECT_EQ(Situacao(2), "D");
}

TEST_F(ImpressaoNotaTest, NoPrinterLeavesThePaperFormUndefined) {
  impressora->instalada = false;
  Nota(1, "D", 10);
  Romaneio(Imprime, "1001");
  // The job still arrives, but without a paper medium, and the invoice is marked as usual: a
  // missing printer does not stop the run.
  EXPECT_EQ(impressora->midias, std::vector<std::string>{""});
  EXPECT_EQ(Situacao(1), "A");
}

TEST_F(ImpressaoNotaTest, TheConfirmationAcceptsOnlyTheExpectedNumber) {
  // An empty `erro` means the number is accepted. A `resultado` of 0 stands for a refusal.
  struct Caso {
    std::string digitado, erro;
    int resultado;
  };
  // Starts with the closing parenthesis because each case puts the typed text, exactly as entered,
  // in front of it.
  const std::string diverge = ") não corresponde com a Sequencia correta de Numeração das Notas (12). Por favor, verifique!";
  const Caso casos[] = {
      {"", "É necessário informar o número da Nota!", 0},
      {"13", "O Número de Documento informado (13" + diverge, 0},
      {"12a", "O Número de Documento informado (12a" + diverge, 0},
      {"-12", "O Número de Documento informado (-12" + diverge, 0},
      {"0012", "", ui::mrOk},
      {"12", "", ui::mrOk},
  };
  for (const Caso& c : casos) {
    // A fresh dialog for each case, so no text or result carries over. The expected number is set
    // before the dialog is shown.
    auto d = ui::CreateOwned<nf::edoc::TF_eDocValidaNumeroNota>(ui::Application());
    d->v_numero_nota = 12;
    if (!c.erro.empty()) dialogs->Expect(c.erro, ui::TMsgDlgType::mtError);
    host->Expect("F_eDocValidaNumeroNota", [&c](ui::TForm& f) {
      auto& v = static_cast<nf::edoc::TF_eDocValidaNumeroNota&>(f);
      v.Edit1->SetText(c.digitado);
      UiDriver::Click(*v.SpeedButton2);
      // A refused number leaves the dialog open: the test closes it.
      return v.ModalResult() == 0 ? ui::mrCancel : 0;
    });
    // A refused case ends in mrCancel, the value its handler used to close the dialog; an accepted
    // one must return the mrOk set by the button.
    EXPECT_EQ(d->ShowModal(), c.resultado ? c.resultado : ui::mrCancel) << c.digitado;
    // Checked within the loop, so a message that failed to appear is caught at its own case.
    dialogs->VerifyDone();
  }
}

TEST_F(ImpressaoNotaTest, FormularioIsEnabledOnlyOnTheLoadListPage) {
  Nota(1, "A", 10);
  Romaneio([](TF_eDoc& f) {
    // On the load list page the first argument switches both cancel buttons. The second decides
    // the receipt button: with 1 it is enabled, with 0 it is not.
    f.habilitaControlesImpressao(true, 0);
    EXPECT_TRUE(f.BtnCancelaFormulario->Enabled());
    EXPECT_TRUE(f.BtnCancelaIntegral->Enabled());
    f.habilitaControlesImpressao(false, 1);
    EXPECT_FALSE(f.BtnCancelaFormulario->Enabled());
    EXPECT_FALSE(f.BtnCancelaIntegral->Enabled());
    EXPECT_TRUE(f.btnDocumentosPy->Enabled());
    EXPECT_TRUE(f.btnComprovantePy->Enabled());
    f.habilitaControlesImpressao(false, 0);
    EXPECT_FALSE(f.btnComprovantePy->Enabled());
  });
  // The same invoice opened outside the load list: the same call with (true, 0) now enables only
  // the full cancellation and leaves "Formulário" disabled.
  AbreNFe(1, [](TF_eDoc& f) {
    EXPECT_TRUE(f.Pnl_Impressao->Visible());
    // The casts give the list one element type, which the loop needs to deduce it from different
    // control classes.
    for (auto* c : {static_cast<ui::TControl*>(f.lblOperacoesPy), static_cast<ui::TControl*>(f.lblCancelamentoPy),
                    static_cast<ui::TControl*>(f.lblExtrasPy), static_cast<ui::TControl*>(f.btnImprimeNota),
                    static_cast<ui::TControl*>(f.BtnCancelaIntegral), static_cast<ui::TControl*>(f.BtnCancelaFormulario),
                    static_cast<ui::TControl*>(f.btnComprovantePy)})
      EXPECT_EQ(c->Parent(), f.Pnl_Impressao) << c->Name;
    EXPECT_EQ(f.btnImprimeNota->Caption(), "Imprime");
    EXPECT_EQ(f.BtnCancelaFormulario->Caption(), "Formulário");
    f.habilitaControlesImpressao(true, 0);
    EXPECT_FALSE(f.BtnCancelaFormulario->Enabled());
    EXPECT_TRUE(f.BtnCancelaIntegral->Enabled());
  });
}

TEST_F(ImpressaoNotaTest, APrintedInvoiceIsCancelledInTheDatabase) {
  Nota(1, "A", 10);
  dialogs->Expect("Deseja realmente Cancelar esta(s) Nota(s)?", ui::TMsgDlgType::mtConfirmation, ui::mrYes);
  AbreNFe(1, [this](TF_eDoc& f) {
    // Registered before the click, because the justification form opens while the button's handler
    // is still running.
    host->Expect("F_eDocCancelamento", [](ui::TForm& c) {
      auto& d = static_cast<nf::edoc::TF_eDocCancelamento&>(c);
      d.MemoJustificativaCancelamento->SetText("Formulário impresso com erro");
      UiDriver::Click(*d.B_Sair);
      return ui::mrCancel;
    });
    EXPECT_TRUE(UiDriver::Click(*f.BtnCancelaIntegral));
    EXPECT_TRUE(f.BtnCancelaIntegral->Enabled()) << "enabled again";
  });
  EXPECT_EQ(fx->Scalar("SELECT JUSTIFICATIVA_CANCELAMENTO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 1")
                .AsString(),
            "Formulário impresso com erro");
  // Cancelling reaches two tables: the justification goes to the invoice and "C" to its outgoing
  // note, key 501 for id 1.
  EXPECT_EQ(fx->Scalar("SELECT STATUS FROM KORVA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 501").AsString(), "C");
  // The cancellation must have closed its transaction by the time the manager returns.
  EXPECT_FALSE(fx->Database().InTransaction());
  host->VerifyDone();
}

TEST_F(ImpressaoNotaTest, AmountsInWordsComeFromTheHostDatabase) {
  struct Caso {
    double valor;
    const char *espanhol, *ingles;
  };
  // The cases sit where the wording changes: CIEN against CIENTO, and VEINTIUNO shortened to
  // VEINTIUN before MIL. Whole amounts carry no cents. Otherwise the cents take two digits: 101.05
  // gives 05/100 and 2531999.9 gives 90/100.
  const Caso casos[] = {
      {1, "UNO", "ONE"},
      {21, "VEINTIUNO", "TWENTY-ONE"},
      {100, "CIEN", "ONE HUNDRED"},
      {101.05, "CIENTO UNO CON 05/100", "ONE HUNDRED ONE AND 05/100"},
      {21000, "VEINTIUN MIL", "TWENTY-ONE THOUSAND"},
      {1000000, "UN MILLON", "ONE MILLION"},
      {2531999.9, "DOS MILLONES QUINIENTOS TREINTA Y UN MIL NOVECIENTOS NOVENTA Y NUEVE CON 90/100",
       "TWO MILLION FIVE HUNDRED THIRTY-ONE THOUSAND NINE HUNDRED NINETY-NINE AND 90/100"},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(host::emulation::ExtensoEspanhol(c.valor), c.espanhol);
    EXPECT_EQ(host::emulation::ExtensoIngles(c.valor), c.ingles);
  }
  // Through SQL the second argument picks the index seeded in SetUp, and its name in capitals is
  // added at the end; the direct calls above give the words without a currency.
  EXPECT_EQ(fx->Scalar("SELECT KORVA.EXTENSO_ESPANHOL(1234.5, 7) FROM DUAL").AsString(),
            "MIL DOSCIENTOS TREINTA Y CUATRO CON 50/100 GUARANIES");
  EXPECT_EQ(fx->Scalar("SELECT KORVA.EXTENSO_INGLES(1234.5, 7) FROM DUAL").AsString(),
            "ONE THOUSAND TWO HUNDRED THIRTY-FOUR AND 50/100 GUARANIES");
  // Seeded in descending order, so the expected "001, 002" shows that the titles are sorted and
  // not listed as inserted.
  fx->Seed("KORVA_FIS.TITULO_COMPROVANTE_RETENCAO",
           {{{"ID_COMPROVANTE_RETENCAO_IVA", 5}, {"NUMERO_TITULO", "002"}},
            {{"ID_COMPROVANTE_RETENCAO_IVA", 5}, {"NUMERO_TITULO", "001"}}});
  EXPECT_EQ(fx->Scalar("SELECT KORVA_FIS.PKG_COMPROVANTE_RETENCAO_IVA.RETORNA_TITULOS_COMPROVANTE(5) FROM DUAL")
                .AsString(),
            "001, 002");
}

}  // namespace
}  // namespace edoctest
