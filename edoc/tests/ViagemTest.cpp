// The trip page, played as its outside caller plays it (key list 14 filled,
// gerenciarViagem called): its CT-es and manifests, undoing the billing and
// the CT-e observations; and the freight letters and fuelling orders it
// prints, read back from the PDF the printer received.
#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "edoc/eDocObservacao.h"
#include "edoc/eDocRelatoriosViagem.h"
#include "edoc/tests/CTeFixture.h"
#include "host/EmulationViagem.h"
#include "platform/db/HostObjects.h"
#include "platform/office/tests/XlsxProbe.h"
#include "platform/report/tests/PdfProbe.h"

namespace edoctest {
namespace {

using nf::edoc::TF_eDoc;
using testkit::UiDriver;

// Keeps every PDF it is sent; fails while `falha` is set.
struct Impressora : report::IReportPrinter {
  explicit Impressora(std::string pasta) : pasta(std::move(pasta)) {}
  // Copies are named by how many jobs have succeeded: 1.pdf, 2.pdf and so on. The file is copied
  // so that the tests don't depend on how long the sender keeps its own. A refused job throws
  // before anything is recorded, so the size of pdfs counts successful jobs only.
  void PrintPdf(const std::string& pdf, const std::string&, int, const std::string&) override {
    if (falha) throw core::Exception("A impressora recusou o trabalho");
    std::string copia = pasta + "/" + std::to_string(pdfs.size() + 1) + ".pdf";
    std::filesystem::copy_file(pdf, copia, std::filesystem::copy_options::overwrite_existing);
    pdfs.push_back(copia);
  }
  std::string pasta;
  std::vector<std::string> pdfs;
  bool falha = false;
};

// Fixture around trip 7, its emitter 500, its driver 600 and vehicle 71. A test adds CT-es with
// CTeDaViagem, queues the dialogs it expects, and passes AbreViagem an action that runs while the
// trip page is shown. Results are then read from the tables, the statement log, the copied PDFs or
// the captured preview. The numbers are tied together: CT-e 21 prints as document 2021 and has
// freight letter 101.
class ViagemTest : public CTeTest {
protected:
  void SetUp() override {
    CTeTest::SetUp();
    // The base SetUp has to come first, as it provides the session these schemas are loaded into.
    host::LoadSchemas(fx->Session(), {"KORVA_VEN_VIAGEM"});
    host::emulation::RegisterViagemObjects();
    impressora = std::make_shared<Impressora>(scratch.Dir());
    report::SetReportPrinter(impressora);
    // The handler takes the place of the preview window. previstos gathers the names of all
    // reports of the test, while paginas and elementos are cleared each time and describe the last
    // report only.
    report::SetPreviewHandler([this](report::TReport& r) {
      previstos.push_back(r.Name);
      paginas.clear();
      elementos.clear();
      for (const auto& p : r.Prepare().Pages) {
        paginas.push_back(p.Text());
        elementos.emplace_back();
        for (const auto& it : p.Items) elementos.back().push_back(it.element);
      }
    });
    fx->Seed("KORVA_VEN.ENTIDADE",
             {{{"ID_ENTIDADE", 600}, {"NOME", "João Motorista"}, {"CPF_CNPJ", "123.456.789-09"}},
              {{"ID_ENTIDADE", 700}, {"NOME", "Transportes Terceiro Ltda"}, {"CPF_CNPJ", "33.444.555/0001-66"}},
              {{"ID_ENTIDADE", 800}, {"NOME", "Posto Estrada"}, {"MUNICIPIO", "Jundiaí"}, {"UF", "SP"}}});
    fx->Seed("KORVA_FRO.MOTORISTA", {{{"ID_ENTIDADE", 600}, {"CNH", "04512345678"}}});
    fx->Seed("KORVA_FRO.EQUIPAMENTO", {{{"CODIGO_EQUIPAMENTO", 71}, {"DESCRICAO", "Cavalo Scania R450"},
                                        {"PLACA", "ABC1D23"}, {"UF", "SP"}}});
    fx->Seed("KORVA_FIS.CTE_VIAGEM", {{{"ID_CTE_VIAGEM", 7}, {"CODIGO_EMPRESA", 1}, {"ID_EMITENTE", 500},
                                       {"CODIGO_VEICULO", 71}}});
    fx->Seed("KORVA_FIS.CTE_VIAGEM_MOTORISTA", {{{"ID_CTE_VIAGEM_MOTORISTA", 1}, {"ID_CTE_VIAGEM", 7},
                                                 {"ID_MOTORISTA", 600}}});
    // Key list 14 tells the page which trips to show. A test that wants another trip adds its id
    // beside this 7.
    nf::InsereClausulaIn(14, core::Variant(7));
  }
  void TearDown() override {
    // The printer and the preview handler are set outside the fixture object, and the handler
    // captures this. They are removed before the fixture goes away, so that no later report calls
    // into a destroyed test.
    report::SetPreviewHandler(nullptr);
    report::SetReportPrinter(nullptr);
    CTeTest::TearDown();
  }

  // CT-e `id` of trip 7 in its own order (CIOT `ciot`), carried for the
  // subcontractor 700, with its freight letter 80 + id.
  void CTeDaViagem(int id, const std::string& situacao, const std::string& ciot = "",
                   const testkit::Row& extra = {}) {
    // The order takes the CT-e's own id, which keeps one order per CT-e. Columns in extra win over
    // the defaults; that is how a test replaces subcontractor 700 with 500, or the emitter with
    // 501.
    SeedCTe(id, situacao,
            Com({{"ID_CTE_VIAGEM_PEDIDO", id}, {"SUBCONTRATADO_ID_ENTIDADE", 700},
                 {"VALOR_TOTAL_CARGA", 12500.5}, {"VALOR_PRESTACAO_SERVICO_TOTAL", 1800}},
                extra));
    // An empty CIOT is stored as null, the state of an order with no registration. The INSS of 10
    // and the toll of 40 are what the letter later takes off the 1000 of its total.
    fx->Seed("KORVA_FIS.CTE_VIAGEM_PEDIDO",
             {{{"ID_CTE_VIAGEM_PEDIDO", id}, {"ID_CTE_VIAGEM", 7}, {"ID_CTE", id},
               {"REGISTRO_CIOT", ciot.empty() ? core::Variant::Null() : core::Variant(ciot)},
               {"VALOR_INSS_SUBCONTRATADO", 10}, {"CARTA_FRETE_PEDAGIO_VALOR", 40}}});
    fx->Seed("KORVA_FIS.CTE_CARTA_FRETE", {{{"SEQUENCIAL_CARTA_FRETE", 80 + id}, {"ID_CTE", id},
                                            {"TOTAL_SUBCONTRATACAO", 1000}, {"VALOR_SUBCONTRATACAO", 980}}});
  }

  // Opens the trip page, ticks every row and runs `acao` on the form.
  void AbreViagem(std::function<void(TF_eDoc&)> acao, bool marcaTodos = true) {
    // The callback is only queued here and runs once gerenciarViagem shows the form. Ticking comes
    // before the action, because the actions work on the ticked rows. The page closes with
    // mrCancel whatever the action did, and Libera releases it before the test goes on.
    host->Expect("F_eDoc", [acao, marcaTodos](ui::TForm& f) {
      auto& e = static_cast<TF_eDoc&>(f);
      if (marcaTodos) UiDriver::Click(*e.b_SelecionarTodos);
      acao(e);
      return ui::mrCancel;
    });
    CriaGerenciador().gerenciarViagem();
    Libera();
  }

  // The number of register rows of a letter. None means it has not been printed, and every valid
  // print adds one; drafts add nothing.
  int Registros(int carta) {
    return static_cast<int>(fx->Scalar("SELECT COUNT(*) FROM KORVA_FIS.CTE_CARTA_FRETE_EMISSAO WHERE "
                                       "ID_CTE_CARTA_FRETE = " + std::to_string(carta))
                                .AsInteger());
  }
  // Marks a letter as already printed, by another user. The row id is derived from the letter (101
  // gives 1001), so several letters can be marked in one test.
  void JaImpressa(int carta) {
    fx->Seed("KORVA_FIS.CTE_CARTA_FRETE_EMISSAO", {{{"ID_CTE_CARTA_FRETE_EMISSAO", 900 + carta},
                                                   {"ID_CTE_CARTA_FRETE", carta}, {"USUARIO", "OUTRO"}}});
  }
  // The last PDF's text, laid out as printed (letter-spaced words read
  // back without their spaces).
  std::string UltimoPdf() {
    // Only the newest PDF is read. When a job should not have printed, check the size of pdfs as
    // well, or the text of an earlier job is what gets compared.
    return impressora->pdfs.empty() ? "" : probe::PdfText(impressora->pdfs.back(), 0, true);
  }
  // Counts occurrences that don't overlap, moving on by the length of parte each time, so parte
  // must not be empty.
  static int Conta(const std::string& texto, const std::string& parte) {
    int n = 0;
    for (size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + parte.size())) ++n;
    return n;
  }
  // Searches the statement log of the whole test, not just the last action. The match is
  // case-sensitive and looks at the SQL text alone; the binds are appended afterwards as "
  // name=value", so a test can look for "p_id_cte=21" in what it gets back.
  std::vector<std::string> Executados(const std::string& trecho) {
    std::vector<std::string> out;
    for (const auto& e : fx->StatementLog()) {
      const std::string& sql = e.sql;
      if (sql.find(trecho) == std::string::npos) continue;
      std::string s = sql;
      for (const auto& b : e.binds) s += " " + b.name + "=" + core::VarToStr(b.value);
      out.push_back(s);
    }
    return out;
  }

  probe::Scratch scratch;
  std::shared_ptr<Impressora> impressora;
  std::vector<std::string> previstos, paginas;
  // The elements drawn on each previewed page, by name.
  std::vector<std::vector<std::string>> elementos;
};

TEST_F(ViagemTest, PageListsTheTripsClosedCTesOfTheTripEmitterAndShowsTheTripsManifests) {
  CTeDaViagem(21, "D");
  CTeDaViagem(22, "A");
  // Another emitter's CT-e named by an order of the trip, and an open one.
  fx->Seed("KORVA_VEN.ENTIDADE", {{{"ID_ENTIDADE", 501}, {"NOME", "Outra"}, {"CPF_CNPJ", "99888777000166"}}});
  CTeDaViagem(23, "D", "", {{"EMITENTE_ID_ENTIDADE", 501}});
  CTeDaViagem(24, "D", "", {{"FECHADO", 0}});
  // A CT-e of no order that one order names; the order names it twice.
  SeedCTe(25, "D");
  // Two orders of the trip name CT-e 25, and a plain join would list it twice. Its own order
  // column is empty, so the page has to find it through the orders.
  fx->Seed("KORVA_FIS.CTE_VIAGEM_PEDIDO", {{{"ID_CTE_VIAGEM_PEDIDO", 90}, {"ID_CTE_VIAGEM", 7}, {"ID_CTE", 25}},
                                           {{"ID_CTE_VIAGEM_PEDIDO", 91}, {"ID_CTE_VIAGEM", 7}, {"ID_CTE", 25}}});
  fx->Seed("KORVA_FIS.MDFE", {{{"ID_MDFE", 5}, {"CODIGO_EMPRESA", 1}, {"ID_CTE_VIAGEM", 7}, {"NUMERO_MDFE", 31},
                               {"SITUACAO_FECHAMENTO", "F"}}});
  AbreViagem(
      [](TF_eDoc& f) {
        // On the trip page the manifests have a tab as well, since trip 7 has one, and the
        // ordinary CT-e tab is hidden.
        EXPECT_TRUE(f.TabSheetViagem->TabVisible);
        EXPECT_TRUE(f.TabSheetMDFe->TabVisible);
        EXPECT_FALSE(f.TabSheetCTe->TabVisible);
        EXPECT_EQ(f.lblImpressao->Caption(), "DACTE");
        EXPECT_FALSE(f.btnExportaRomaneioExcel->Visible());
        EXPECT_TRUE(f.btnDocumentos->Visible());
        EXPECT_TRUE(f.btnDesfazerFaturamentoCTe->Visible());
        EXPECT_EQ(f.btnDesfazerFaturamentoCTe->Caption(), "Desfazer Manifestação");
        EXPECT_EQ(f.btnObservacoesViagem->Caption(), "Observações");
        std::vector<std::string> linhas;
        for (f.Q_Viagem.First(); !f.Q_Viagem.Eof(); f.Q_Viagem.Next())
          linhas.push_back(f.Q_Viagem.FieldByName("NUMERO_DOCUMENTO").AsString() + " " +
                           f.Q_Viagem.FieldByName("SITUACAO").AsString() + " " +
                           f.Q_Viagem.FieldByName("ID_CTE_VIAGEM").AsString());
        // 2023 is missing for its emitter and 2024 for being open, while 2025 appears once despite
        // its two orders. Each row carries the trip's number, 2025 included.
        EXPECT_EQ(linhas, (std::vector<std::string>{"2021 Digitação 7", "2022 Autorizada 7", "2025 Digitação 7"}));
        EXPECT_EQ(f.Q_Viagem.FieldByName("VALOR_TOTAL_CARGA").DisplayFormat, "#,0.00");
        EXPECT_EQ(f.Q_Viagem.FieldByName("VALOR_PRESTACAO_SERVICO_TOTAL").DisplayFormat, "#,0.00");
        EXPECT_EQ(f.Q_MDFe.FieldByName("NUMERO_MDFE").AsInteger(), 31);
      },
      false);
}

TEST_F(ViagemTest, ScrollingToAnotherTripShowsThatTripsManifests) {
  CTeDaViagem(21, "D");
  fx->Seed("KORVA_FIS.CTE_VIAGEM", {{{"ID_CTE_VIAGEM", 8}, {"CODIGO_EMPRESA", 1}, {"ID_EMITENTE", 500}}});
  // Seeded by hand because CTeDaViagem ties every CT-e to trip 7.
  SeedCTe(26, "D", {{"ID_CTE_VIAGEM_PEDIDO", 26}});
  fx->Seed("KORVA_FIS.CTE_VIAGEM_PEDIDO", {{{"ID_CTE_VIAGEM_PEDIDO", 26}, {"ID_CTE_VIAGEM", 8}, {"ID_CTE", 26}}});
  fx->Seed("KORVA_FIS.MDFE", {{{"ID_MDFE", 6}, {"CODIGO_EMPRESA", 1}, {"ID_CTE_VIAGEM", 8}, {"NUMERO_MDFE", 32},
                               {"SITUACAO_FECHAMENTO", "F"}}});
  // The list now holds 7 and 8, so the page shows both trips together.
  nf::InsereClausulaIn(14, core::Variant(8));
  AbreViagem(
      [](TF_eDoc& f) {
        // The page opens on a row of trip 7, which has no manifest, so the tab is hidden until the
        // cursor reaches trip 8.
        EXPECT_FALSE(f.TabSheetMDFe->TabVisible);
        // Moving the cursor is enough to change the current trip, reload the manifests and show
        // their tab again.
        f.Q_Viagem.Last();
        EXPECT_EQ(f.v_id_cte_viagem_atual, 8);
        EXPECT_TRUE(f.TabSheetMDFe->TabVisible);
        EXPECT_EQ(f.Q_MDFe.FieldByName("NUMERO_MDFE").AsInteger(), 32);
      },
      false);
}

TEST_F(ViagemTest, UndoBillingAsksThenUndoesEachTickedCTeOfTheTrip) {
  // The user's permission to bill; the tests that undo billing seed it first.
  fx->Seed("KORVA_RH.FUNCIONARIO", {{{"USERNAME", "KORVA"}, {"CTE_PERMITIR_FATURAR", 1}}});
  CTeDaViagem(21, "D");
  CTeDaViagem(22, "D");
  // No: nothing.
  dialogs->Expect("Deseja desfazer o faturamento do(s) CTe(s) selecionado(s)?", ui::mrNo);
  AbreViagem([](TF_eDoc& f) { UiDriver::Click(*f.btnDesfazerFaturamentoCTe); });
  // The short search text covers both undo procedures, the trip's and the load list's.
  EXPECT_TRUE(Executados("DESFATURAR").empty());

  dialogs->Expect("Deseja desfazer o faturamento do(s) CTe(s) selecionado(s)?", ui::mrYes);
  dialogs->Expect("Processamento Concluído!", ui::TMsgDlgType::mtInformation);
  AbreViagem([](TF_eDoc& f) {
    UiDriver::Click(*f.btnDesfazerFaturamentoCTe);
    EXPECT_TRUE(f.Q_Viagem.IsEmpty());  // both left the trip
  });
  // The opening parenthesis matters: without it the text would also match DESFATURAR_CTE_ROMANEIO,
  // the procedure of the load list.
  auto chamadas = Executados("pkg_cte.DESFATURAR_CTE(");
  ASSERT_EQ(chamadas.size(), 2u);
  EXPECT_NE(chamadas[0].find("p_id_viagem=7 p_id_cte=21"), std::string::npos) << chamadas[0];
  EXPECT_NE(chamadas[1].find("p_id_cte=22"), std::string::npos);
  // The undo opens the CT-e again, and the page lists closed ones only, which is why the query was
  // empty above.
  EXPECT_EQ(CTe(21, "FECHADO"), "0");
}

TEST_F(ViagemTest, UndoBillingFromALoadListCallsTheLoadListProcedureAndStopsAtTheFirstFailure) {
  fx->Seed("KORVA_RH.FUNCIONARIO", {{{"USERNAME", "KORVA"}, {"CTE_PERMITIR_FATURAR", 1}}});
  // Three CT-es of the load list's trip; the second cannot be undone.
  for (int id : {21, 22, 23}) {
    CTeDaViagem(id, "D");
    // The text "5" followed by the id gives 521 for CT-e 21, the same number as 500 + id in the
    // outbound note seeded next. This link through the note is how the CT-e belongs to load list
    // 77.
    fx->Exec("UPDATE KORVA_FIS.CTE_VIAGEM_PEDIDO SET SEQUENCIAL_NOTA_SAIDA = 5" + std::to_string(id) +
             " WHERE ID_CTE_VIAGEM_PEDIDO = " + std::to_string(id));
    fx->Seed("KORVA_MAT.NOTA_SAIDA", {{{"SEQUENCIAL_NOTA_SAIDA", 500 + id}, {"CODIGO_EMPRESA", 1},
                                       {"SEQUENCIAL_ROMANEIO", 77}}});
  }
  // Argument 0 is the constant 0 of the call and argument 1 the CT-e, so only CT-e 22 fails.
  db::HostObjects::Instance().RegisterProcedure("KORVA_FIS.PKG_CTE.DESFATURAR_CTE_ROMANEIO", [](db::HostCall& c) {
    if (c.args.at(1).AsInteger() == 22) throw db::EOracleError(20002, "ORA-20002: CTe 22 com MDFe ativo");
  });
  // The form is used without being shown, so there is no queued callback here and the test picks
  // the page itself before ticking.
  nf::edoc::TF_eDoc& f = CriaGerenciador();
  f.verificarViagemRomaneio(77);
  EXPECT_EQ(f.Q_Viagem.RecordCount(), 3);
  f.PageControl1->SetActivePage(f.TabSheetViagem);
  UiDriver::Click(*f.b_SelecionarTodos);
  dialogs->Expect("Deseja desfazer o faturamento do(s) CTe(s) selecionado(s)?", ui::mrYes);
  // The handler is called directly so that the database error reaches the test.
  EXPECT_THROW(f.btnDesfazerFaturamentoCTeClick(nullptr), core::Exception);
  Libera();
  auto chamadas = Executados("DESFATURAR_CTE_ROMANEIO");
  // The log has 21 and the failing 22. CT-e 23 was ticked too but is never tried, as the loop ends
  // at the first error.
  ASSERT_EQ(chamadas.size(), 2u);
  EXPECT_NE(chamadas[0].find("korva_fis.pkg_cte.DESFATURAR_CTE_ROMANEIO(0, :p_id_cte);"), std::string::npos);
  EXPECT_NE(chamadas[0].find("p_id_cte=21"), std::string::npos);
  // The load list's call names no trip; the CT-e is its only bind.
  EXPECT_EQ(chamadas[0].find("p_id_viagem"), std::string::npos);
  EXPECT_NE(chamadas[1].find("p_id_cte=22"), std::string::npos);
  // The registry is one shared instance, so the failing procedure is replaced by the usual one
  // before the next test.
  host::emulation::RegisterViagemObjects();
}

TEST_F(ViagemTest, ObservationsOfTheFirstTickedCTeAreSavedToEveryTickedCTe) {
  CTeDaViagem(21, "D");
  CTeDaViagem(22, "D");
  // Only CT-e 21 has a text. The editor showing it proves that the first ticked row is the source.
  fx->Exec("UPDATE KORVA_FIS.CTE SET OBSERVACOES_GERAIS = 'Entrega agendada' WHERE ID_CTE = 21");
  // The question appears because two CT-es are ticked, and it comes before the editor opens.
  dialogs->Expect("Atenção! Existe mais de uma CTe selecionada. Esta observação será aplicada em todas CTe´s "
                  "selecionadas.\rCofirma a operação?",
                  ui::mrYes);
  AbreViagem([this](TF_eDoc& f) {
    // The editor opens from inside the trip page, so its callback is queued there, just before the
    // click that shows it.
    host->Expect("F_eDocObservacao", [](ui::TForm& form) {
      auto& d = static_cast<nf::edoc::TF_eDocObservacao&>(form);
      EXPECT_EQ(d.DBMemo1->Lines.Text(), "Entrega agendada\r\n");
      UiDriver::Type(*d.DBMemo1, " às 8h");
      UiDriver::Click(*d.B_Grava);
      return ui::mrOk;
    });
    UiDriver::Click(*f.btnObservacoesViagem);
  });
  // The memo adds a line break to its text (see the check above), but the saved column has none.
  EXPECT_EQ(CTe(21, "OBSERVACOES_GERAIS"), "Entrega agendada às 8h");
  EXPECT_EQ(CTe(22, "OBSERVACOES_GERAIS"), "Entrega agendada às 8h");

  // An authorised CT-e keeps its text.
  fx->Exec("UPDATE KORVA_FIS.CTE SET SITUACAO = 'A' WHERE ID_CTE = 22");
  // One authorised CT-e among the ticked ones stops the whole action, though 21 is still in
  // typing. The check comes before the question about several CT-es, which is not asked here.
  dialogs->Expect("Somente é permitido alterar observações de conhecimento de transporte em digitaçao!",
                  ui::TMsgDlgType::mtWarning);
  AbreViagem([](TF_eDoc& f) { UiDriver::Click(*f.btnObservacoesViagem); });
  dialogs->Expect("Selecione um conhecimento para prosseguir!", ui::TMsgDlgType::mtWarning);
  AbreViagem([](TF_eDoc& f) { UiDriver::Click(*f.btnObservacoesViagem); }, false);
}

TEST_F(ViagemTest, FirstPrintOfALetterFollowsItsCIOTAndTheCarriersHeaderParameter) {
  struct Caso {
    // A null titulo means that neither title may be printed; cabecalho tells whether the carrier's
    // heading is expected.
    const char* nome;
    const char* ciot;
    int retiraCabecalho;
    const char* titulo;
    bool cabecalho;
  };
  // The parameter takes the title away in both kinds of letter, but the heading only from the
  // plain one: a contract with a CIOT keeps it.
  const Caso casos[] = {
      {"carta frete", "", 0, "CARTA FRETE", true},
      {"contrato", "123456789012", 0, "CONTRATO DE TRANSPORTES", true},
      {"carta sem cabeçalho", "", 1, nullptr, false},
      {"contrato com cabeçalho", "123456789012", 1, nullptr, true},
  };
  // Ids 31 to 34 give each case a letter of its own, so all of them are first prints.
  int id = 30;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    ++id;
    nf::LimpaClausulaIn(15);
    // Only rows tied to a carrier are deleted; the company's general parameters stay.
    fx->Exec("DELETE FROM KORVA_VEN.PARAMETROS WHERE SEQUENCIAL_TRANSPORTADORA IS NOT NULL");
    if (c.retiraCabecalho)
      fx->Seed("KORVA_VEN.PARAMETROS", {{{"CODIGO_EMPRESA", 2}, {"SEQUENCIAL_TRANSPORTADORA", 500},
                                         {"RETIRAR_CABECALHO_CARTA_FRETE", 1}}});
    fx->Exec("DELETE FROM KORVA.CLAUSULA_IN WHERE CHAVE = 14");
    // Orders of the earlier cases are moved off trip 7, which leaves one CT-e on the page and
    // therefore a single letter in the PDF.
    fx->Exec("UPDATE KORVA_FIS.CTE_VIAGEM_PEDIDO SET ID_CTE_VIAGEM = 0");
    CTeDaViagem(id, "A", c.ciot);
    nf::InsereClausulaIn(14, core::Variant(7));
    // True sends the letter to the printer; false would open the preview.
    AbreViagem([](TF_eDoc& f) { f.imprimeCartaFrete(true); });
    ASSERT_FALSE(impressora->pdfs.empty());
    const std::string texto = UltimoPdf();
    // The three copies of a letter share one page, which is why most texts below are expected
    // three times.
    EXPECT_EQ(probe::PdfPages(impressora->pdfs.back()), 1);
    if (c.titulo) {
      EXPECT_EQ(Conta(texto, c.titulo), 3) << texto;
    } else {
      EXPECT_EQ(Conta(texto, "CARTA FRETE"), 0);
      EXPECT_EQ(Conta(texto, "CONTRATO DE TRANSPORTES"), 0);
    }
    EXPECT_EQ(Conta(texto, "ADIANTAMENTO DE FRETE"), c.cabecalho ? 3 : 0);
    EXPECT_EQ(Conta(texto, "Frigorífico Modelo Transportes"), c.cabecalho ? 3 : 0);
    // "Sem Valor" is the mark of a draft, and a first print must not carry it.
    EXPECT_EQ(Conta(texto, "Sem Valor"), 0);
    EXPECT_EQ(Conta(texto, "ATENÇÃO"), 3) << texto;
    for (const char* via : {"1ª VIA", "2ª VIA", "3ª VIA"}) EXPECT_EQ(Conta(texto, via), 1) << via;
    if (*c.ciot) {
      EXPECT_EQ(Conta(texto, "REGISTRO NO CIOT: 123456789012"), 3);
      EXPECT_EQ(Conta(texto, "RODOVIÁRIO DE BENS"), 3);
      EXPECT_EQ(Conta(texto, "NÃO NEGOGIAVEL EM POSTOS DE COMBUSTÍVEIS"), 3);
    } else {
      EXPECT_EQ(Conta(texto, "REGISTRO NO CIOT"), 0);
      // Without a CIOT each of the three copies has its own notice, so each text appears once.
      // With a CIOT all three carry the same one.
      EXPECT_EQ(Conta(texto, "VALIDO PARA TROCA EM POSTOS DE COMBUSTÍVEIS"), 1);
      EXPECT_EQ(Conta(texto, "PLACA E DADOS DO MOTORISTA"), 1);
      EXPECT_EQ(Conta(texto, "NÃO VALE PARA RECEBIMENTO DE FRETE"), 1);
    }
    // The letter number, the driver, the agreed value and the balance (1000
    // - 10 INSS - 40 toll).
    EXPECT_EQ(Conta(texto, "Nº 000000001" + std::to_string(2000 + id)), 3);
    EXPECT_EQ(Conta(texto, "João Motorista"), 3);
    EXPECT_EQ(Conta(texto, "980,00"), 3);
    EXPECT_EQ(Conta(texto, "950,00"), 3);
    // The print itself writes the register row, for letter 111 when the CT-e is 31.
    EXPECT_EQ(Registros(80 + id), 1);
  }
}

TEST_F(ViagemTest, LettersOfTheOwnFleetAndUnauthorisedNormalCTesAreNotPrinted) {
  // 21 authorised; 22 normal in typing (warned, skipped); 23 in contingency
  // and not authorised (printed); 24 carried by the company's own fleet.
  CTeDaViagem(21, "A");
  CTeDaViagem(22, "D");
  // Emission form 5 is the contingency case: its letter is printed although the CT-e is not
  // authorised.
  CTeDaViagem(23, "P", "", {{"FORMA_EMISSAO", 5}});
  // Entity 500 is also the trip's emitter. When carrier and emitter are the same there is no one
  // to hand a freight letter to.
  CTeDaViagem(24, "A", "", {{"SUBCONTRATADO_ID_ENTIDADE", 500}});
  dialogs->Expect("O CT-e 2022 Não esta com situação Autorizada! Por favor Verifique.", ui::TMsgDlgType::mtWarning);
  AbreViagem([](TF_eDoc& f) { f.imprimeCartaFrete(true); });
  ASSERT_EQ(impressora->pdfs.size(), 1u);
  const std::string texto = UltimoPdf();
  // One page per letter: 2021 and 2023. The warning about 2022 does not stop the others.
  EXPECT_EQ(probe::PdfPages(impressora->pdfs.back()), 2);
  EXPECT_EQ(Conta(texto, "0000000012021"), 3);
  EXPECT_EQ(Conta(texto, "0000000012023"), 3);
  EXPECT_EQ(Conta(texto, "0000000012022"), 0);
  EXPECT_EQ(Conta(texto, "0000000012024"), 0);
  // The register follows what was printed, so the two letters left out have no row and will still
  // count as new.
  EXPECT_EQ(Registros(101), 1);
  EXPECT_EQ(Registros(102), 0);
  EXPECT_EQ(Registros(103), 1);
  EXPECT_EQ(Registros(104), 0);

  // Nothing ticked.
  dialogs->Expect("Nenhum Documento Selecionado para ser Impresso!", ui::TMsgDlgType::mtWarning);
  AbreViagem([](TF_eDoc& f) { f.imprimeCartaFrete(true); }, false);
}

TEST_F(ViagemTest, ReprintsAreDraftsUnlessASecondCopyUserClearsTheDraftBox) {
  CTeDaViagem(21, "A");
  CTeDaViagem(22, "A");
  // Both letters already have a register row, so every print from here on is a reprint.
  JaImpressa(101);
  JaImpressa(102);
  const std::string pergunta = "Carta Frete  Nº [12021, 12022] já impressa.\rDeseja reimprimir?";
  // No second-copy permission: a draft, no register row, no question.
  AbreViagem([](TF_eDoc& f) { f.imprimeCartaFrete(true); });
  ASSERT_EQ(impressora->pdfs.size(), 1u);
  // Two letters of three copies each make six draft marks.
  EXPECT_EQ(Conta(UltimoPdf(), "Sem Valor"), 6);
  EXPECT_EQ(Registros(101), 1);

  // With this row the user may issue second copies, and from now on each reprint asks first.
  fx->Seed("KORVA_FIS.PARAMETROS_USUARIO_2VIA", {{{"USUARIO", "KORVA"}}});
  // "No": nothing.
  dialogs->ExpectCheck(pergunta, ui::mrNo, true);
  AbreViagem([](TF_eDoc& f) { f.imprimeCartaFrete(true); });
  // Still the one PDF of the earlier draft.
  EXPECT_EQ(impressora->pdfs.size(), 1u);
  ASSERT_EQ(dialogs->CheckBoxesShown.size(), 1u);
  const ui::CheckMessageRequest& caixa = dialogs->CheckBoxesShown[0];
  EXPECT_EQ(caixa.Message.Caption, "Reimpressão de Carta frete");
  EXPECT_EQ(caixa.CheckCaption, "Modo Rascunho.");
  // The box starts ticked, so a valid second copy takes a deliberate step by the user.
  EXPECT_TRUE(caixa.Checked);
  EXPECT_EQ(caixa.Height, 150);
  EXPECT_EQ(caixa.CheckWidth, 300);

  // Yes with the draft box kept: a draft again.
  dialogs->ExpectCheck(pergunta, ui::mrYes, true);
  AbreViagem([](TF_eDoc& f) { f.imprimeCartaFrete(true); });
  EXPECT_EQ(Conta(UltimoPdf(), "Sem Valor"), 6);
  EXPECT_EQ(Registros(101), 1);

  // Yes with the box cleared: a second copy, one register row per letter.
  dialogs->ExpectCheck(pergunta, ui::mrYes, false);
  AbreViagem([](TF_eDoc& f) { f.imprimeCartaFrete(true); });
  // Two drafts and this second copy; the refused question added no job.
  ASSERT_EQ(impressora->pdfs.size(), 3u);
  EXPECT_EQ(Conta(UltimoPdf(), "Sem Valor"), 0);
  // The row seeded at the start plus the one of this print.
  EXPECT_EQ(Registros(101), 2);
  EXPECT_EQ(Registros(102), 2);
}

TEST_F(ViagemTest, AFailedPrinterJobLeavesTheLettersNewAndWithoutInboundNote) {
  CTeDaViagem(21, "A");
  impressora->falha = true;
  AbreViagem([](TF_eDoc& f) {
    // The register row must be written only after the printer has taken the job. Written before,
    // it would turn the next attempt into a reprint, marked as a draft.
    EXPECT_THROW(f.imprimeCartaFrete(true), core::Exception);
    // Called after the failure on purpose: a letter that did not come out must not lead to an
    // inbound note.
    f.geraNotaEntradaCartaFrete();
  });
  EXPECT_EQ(Registros(101), 0);
  EXPECT_EQ(fx->Scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA").AsInteger(), 0);
  // The next print is a first print again.
  impressora->falha = false;
  // No question is queued, and neither a draft mark nor a second row appears, so nothing of the
  // failed attempt was kept.
  AbreViagem([](TF_eDoc& f) { f.imprimeCartaFrete(true); });
  EXPECT_EQ(Registros(101), 1);
  EXPECT_EQ(Conta(UltimoPdf(), "Sem Valor"), 0);
}

TEST_F(ViagemTest, InboundNotesRunOncePerNewLetterAndNeverTwiceForAReprintedOne) {
  CTeDaViagem(21, "A");  // new
  CTeDaViagem(22, "A");  // printed, no inbound note yet
  CTeDaViagem(23, "A");  // printed, with its inbound note
  JaImpressa(102);
  JaImpressa(103);
  // The inbound note is found through the letter number, 103.
  fx->Seed("KORVA_MAT.NOTA_ENTRADA", {{{"SEQUENCIAL_NOTA_ENTRADA", 1}, {"SEQUENCIAL_CARTA_FRETE", 103}}});
  AbreViagem([](TF_eDoc& f) {
    // False means preview. New and already printed letters go out as two separate reports, as only
    // the second is a draft.
    f.imprimeCartaFrete(false);
    f.geraNotaEntradaCartaFrete();
  });
  EXPECT_EQ(previstos.size(), 2u);  // the new letter, then the draft reprint
  auto chamadas = Executados("gerar_nota_entrada_carta_frete");
  // The calls follow the list: 21 for the new letter and 22 for the printed one that had no note.
  // For 23 the existing note is enough to skip the call.
  ASSERT_EQ(chamadas.size(), 2u);
  EXPECT_NE(chamadas[0].find("id_cte=21"), std::string::npos);
  EXPECT_NE(chamadas[1].find("id_cte=22"), std::string::npos);
  // One note each: created by this run for letter 101, and still the seeded one for letter 103.
  EXPECT_EQ(fx->Scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_CARTA_FRETE = 101").AsInteger(), 1);
  EXPECT_EQ(fx->Scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_CARTA_FRETE = 103").AsInteger(), 1);
}

TEST_F(ViagemTest, FuellingOrdersLeaveOutCancelledAndInvoicedOrders) {
  CTeDaViagem(21, "A");
  // Order 1 has a fixed quantity and order 2 asks for a full tank. Order 3 is left out for its
  // cancellation date and order 4 for its inbound note.
  fx->Seed("KORVA_FIS.CTE_VIAGEM_ABASTECIMENTO",
           {{{"ID_CTE_VIAGEM_ABASTECIMENTO", 1}, {"ID_CTE_VIAGEM", 7}, {"CODIGO_ORDEM_ABASTECIMENTO", 501},
             {"ID_FORNECEDOR", 800}, {"QUANTIDADE", 300}},
            {{"ID_CTE_VIAGEM_ABASTECIMENTO", 2}, {"ID_CTE_VIAGEM", 7}, {"CODIGO_ORDEM_ABASTECIMENTO", 502},
             {"ID_FORNECEDOR", 800}, {"COMPLETAR_TANQUE", 1}},
            {{"ID_CTE_VIAGEM_ABASTECIMENTO", 3}, {"ID_CTE_VIAGEM", 7}, {"CODIGO_ORDEM_ABASTECIMENTO", 503},
             {"DATA_CANCELAMENTO", core::Variant::FromDate(core::EncodeDate(2026, 3, 1))}},
            {{"ID_CTE_VIAGEM_ABASTECIMENTO", 4}, {"ID_CTE_VIAGEM", 7}, {"CODIGO_ORDEM_ABASTECIMENTO", 504},
             {"SEQUENCIAL_NOTA_ENTRADA", 9}}});
  AbreViagem([](TF_eDoc& f) {
    f.previewAbastecimentoViagem(true);
    std::vector<std::string> ordens;
    for (f.Q_CTE_Viagem_Abastecimento.First(); !f.Q_CTE_Viagem_Abastecimento.Eof(); f.Q_CTE_Viagem_Abastecimento.Next())
      ordens.push_back(f.Q_CTE_Viagem_Abastecimento.FieldByName("CODIGO_ORDEM_ABASTECIMENTO").AsString() + " " +
                       f.Q_CTE_Viagem_Abastecimento.FieldByName("QUANTIDADE").AsString() + " " +
                       f.Q_CTE_Viagem_Abastecimento.FieldByName("PAG_PAR_IMPAR").AsString());
    // The query already delivers the quantity as text, either "300 LITROS" or the full tank
    // phrase. The last column alternates 1 and 0 by row and decides on the dividing line.
    EXPECT_EQ(ordens, (std::vector<std::string>{"501 300 LITROS 1", "502 COMPLETAR O TANQUE 0"}));
  });
  ASSERT_EQ(impressora->pdfs.size(), 1u);
  // A5 lying on its side, wider than it is high.
  EXPECT_EQ(probe::PdfPageSize(impressora->pdfs.back()), "595.276 x 420.945 pts (A5)");
  const std::string texto = UltimoPdf();
  EXPECT_EQ(Conta(texto, "ORDEM DE ABASTECIMENTO"), 2);
  EXPECT_EQ(Conta(texto, "COMPLETAR O TANQUE"), 1);
  EXPECT_EQ(Conta(texto, "Motorista: João Motorista"), 2);

  // The preview: one order a page, the dividing line on odd rows only.
  AbreViagem([](TF_eDoc& f) { f.previewAbastecimentoViagem(false); });
  // elementos has one entry per page of the last preview, so the size is also the page count.
  ASSERT_EQ(elementos.size(), 2u);
  auto temLinha = [](const std::vector<std::string>& e) {
    return std::find(e.begin(), e.end(), "linhaDivisoria") != e.end();
  };
  // Page 0 is row 1, odd, with the line; page 1 is row 2, without it.
  EXPECT_TRUE(temLinha(elementos[0]));
  EXPECT_FALSE(temLinha(elementos[1]));

  // No open order: the warning, nothing printed.
  fx->Exec("UPDATE KORVA_FIS.CTE_VIAGEM_ABASTECIMENTO SET USUARIO_CANCELAMENTO = 'KORVA'");
  // Only the cancelling user is filled in, with no date, and that alone is enough to count an
  // order as cancelled.
  dialogs->Expect("Não foi Encontrado Dados para a Impressão!", ui::TMsgDlgType::mtWarning);
  AbreViagem([](TF_eDoc& f) { f.previewAbastecimentoViagem(true); });
  // The count stays at the one job from the beginning of the test.
  EXPECT_EQ(impressora->pdfs.size(), 1u);
}

// The load-list page (a neighbour of the trip page): its values' formats and
// its export of the grid to a spreadsheet.
TEST_F(ViagemTest, LoadListPageFormatsItsValuesAndExportsItsGrid) {
  // The note points to outbound note 501, which is what places it on load list 77.
  SeedNota(1, "D", {{"SEQUENCIAL_NOTA", 501}, {"VALOR_TOTAL", 1234.5}});
  fx->Seed("KORVA_MAT.NOTA_SAIDA", {{{"SEQUENCIAL_NOTA_SAIDA", 501}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_ROMANEIO", 77}}});
  nf::InsereClausulaIn(14, core::Variant(77));
  const std::string planilha = scratch.Path("romaneio.xlsx");
  // The answers to the file dialog and to the closing message are queued before the page opens,
  // because the click inside the callback uses both.
  dialogs->ExpectFile(planilha);
  dialogs->Expect("Exportação do grid concluída.", ui::TMsgDlgType::mtInformation);
  host->Expect("F_eDoc", [](ui::TForm& form) {
    auto& f = static_cast<TF_eDoc&>(form);
    EXPECT_EQ(f.Q_Romaneio.FieldByName("VALOR_TOTAL").DisplayFormat, "#,0.00");
    EXPECT_EQ(f.v_sequencial_romaneio_selecionado, 77);
    // This button is hidden on the trip page, so a click that takes effect also shows that the
    // load-list page offers it.
    EXPECT_TRUE(UiDriver::Click(*f.btnExportaRomaneioExcel));
    return ui::mrCancel;
  });
  CriaGerenciador().gerenciarRomaneio();
  Libera();
  auto celulas = probe::ReadXlsx(planilha);
  // Row 1 of the sheet holds the column captions and row 2 the first document.
  EXPECT_EQ(celulas["B1"].value, "Documento");
  EXPECT_EQ(celulas["B2"].value, "1001");
}

}  // namespace
}  // namespace edoctest
