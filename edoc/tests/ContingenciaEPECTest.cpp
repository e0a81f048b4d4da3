// EPEC contingency: the manager's alert at the timer's interval on the
// injectable clock, and the window that lists the company's EPEC invoices
// still waiting and resolves the ticked ones (only those) through the
// manager, with its counters, and rebuilds each invoice's NF-e data first
// in the database's replication mode, which it always leaves.
#include <memory>

#include <gtest/gtest.h>

#include "edoc/eDocContingenciaEPEC.h"
#include "edoc/tests/NFeFixture.h"
#include "host/Emulation.h"
#include "platform/db/HostObjects.h"
#include "platform/office/tests/XlsxProbe.h"
#include "platform/report/tests/PdfProbe.h"

namespace edoctest {
namespace {

using nf::edoc::TF_eDoc;
using nf::edoc::TF_eDocContingenciaEPEC;
using testkit::UiDriver;

// The text for a count of one. The alert test spells out the text for zero, which differs in the
// number alone.
const char* const kAlerta1 = "Documentos em Contingência não Autorizados: 1 (Transmitir)";

class ContingenciaEPECTest : public NFeTest {
protected:
  void SetUp() override {
    NFeTest::SetUp();
    // An interval of 5 falls due after 300 of the units Avanca counts, 5 x 60, which is why the
    // alert test stops at 299 first.
    SeedParametros({{"ATIVA_CONTROLE_EPEC", 1}, {"CONTROLE_EPEC_INTERVALO", 5}});
    // Invoice 10 is there to open the manager on. It is authorised, so it adds nothing to the
    // alert or the list.
    SeedNota(10, "A");
  }
  void TearDown() override {
    // The host's generation is only this test's.
    auto& h = db::HostObjects::Instance();
    // The registry is shared by the whole process, so the recording and failing procedures of the
    // resolve test would otherwise answer later calls. Empty ones replace them, which keeps both
    // names callable.
    for (const char* p : {"KORVA_NFE.PKG_NOTA_FISCAL.GERAR_NFE", "KORVA_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE"})
      h.RegisterProcedure(p, [](db::HostCall&) {});
    NFeTest::TearDown();
  }

  // An EPEC invoice of `empresa` (number 1000 + id) in `situacao`, and the
  // manager's document for it, received and waiting.
  void Epec(int id, const std::string& situacao = "P", int empresa = 1, const testkit::Row& extra = {}) {
    // FORMA_EMISSAO 4 marks the invoice as EPEC. `extra` is added behind these columns, for tests
    // that need the source note's number and origin.
    testkit::Row row = {{"FORMA_EMISSAO", 4}, {"CHAVE_ACESSO", ChaveNFe(1000 + id, 4)}, {"CODIGO_EMPRESA", empresa}};
    for (const auto& c : extra) row.push_back(c);
    SeedNFe(id, row);
    // The situation is written once SeedNFe has created the row, since the UPDATE needs a row to
    // change.
    fx->Exec("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = '" + situacao + "' WHERE ID_NOTA_FISCAL = " +
             std::to_string(id));
    peers::ManagedDocument d;
    d.Kind = "nfe";
    // The same key as on the invoice, so that a resolve request finds this document. Id 11 gives
    // number 1011 on both sides.
    d.Chave = ChaveNFe(1000 + id, 4);
    d.Numero = std::to_string(1000 + id);
    d.Serie = "1";
    d.Situacao = "RECEBIDA";
    manager->PutDocument(d);
  }
  std::string Situacao(int id) {
    return fx->Scalar("SELECT SITUACAO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + std::to_string(id))
        .AsString();
  }
  // Opens the manager on invoice 10, clicks the alert and runs `acao` on the window.
  void Janela(std::function<void(TF_eDocContingenciaEPEC&)> acao) {
    // Two windows are nested: the inner handler is registered while the manager window is open and
    // before the click, because the click shows the second window and `acao` must run inside it.
    // mrCancel closes that window and returns control to the manager.
    AbreNFe(10, [this, acao](TF_eDoc& f) {
      host->Expect("F_eDocContingenciaEPEC", [acao](ui::TForm& j) {
        acao(static_cast<TF_eDocContingenciaEPEC&>(j));
        return ui::mrCancel;
      });
      EXPECT_TRUE(UiDriver::Click(*f.btnContingencia));
    });
  }
  // Gives "number:tick:situation" for each row the grid shows, such as "1011:1:Processamento". It
  // reads the view, so rows hidden by a filter are left out.
  static std::vector<std::string> Documentos(TF_eDocContingenciaEPEC& j) {
    std::vector<std::string> out;
    auto& v = *j.cxGrid1DBTableView1;
    for (int i = 0; i < v.ViewRowCount(); ++i)
      out.push_back(v.DisplayText(i, *v.GetColumnByFieldName("NUMERO_DOCUMENTO")) + ":" +
                    v.DisplayText(i, *v.GetColumnByFieldName("SEL")) + ":" +
                    v.DisplayText(i, *v.GetColumnByFieldName("SITUACAO_NOTA")));
    return out;
  }
  // The labels read sent / total, authorised, and not authorised. Before a run the last one
  // already counts each waiting invoice, so two of them give "0 / 2 | 0 | 2".
  static std::string Contadores(TF_eDocContingenciaEPEC& j) {
    return j.lblTransmQTD->Caption() + " | " + j.lblAutorizadosQTD->Caption() + " | " + j.lblErrosQTD->Caption();
  }
  std::vector<std::string> Resolvidas() {
    std::vector<std::string> out;
    // Cuts the invoice number out of the access key: 25 digits stand before it (2 + 4 + 14 + 2 +
    // 3) and it is 9 long, so invoice 1011 reads "000001011". The list keeps the order of the
    // requests.
    for (const auto& r : manager->Requests("nfe/resolve")) out.push_back(r.Field("chaveNota").substr(25, 9));
    return out;
  }
};

TEST_F(ContingenciaEPECTest, AlertFollowsTheCountInNormalModeAndKeepsItsStateInAnother) {
  AbreNFe(10, [this](TF_eDoc& f) {
    EXPECT_FALSE(f.pnlAlerta->Visible());
    // Added with the window already open, so only a timer tick can bring up the alert.
    Epec(11);
    Avanca(299);
    EXPECT_FALSE(f.pnlAlerta->Visible());
    Avanca(1);
    EXPECT_TRUE(f.pnlAlerta->Visible());
    EXPECT_TRUE(f.pnlAlerta->Enabled());
    EXPECT_EQ(f.lblTextoDocumentosPendentes->Caption(), kAlerta1);
    // In another mode the ticks leave the alert as it was.
    f.comboModo->SetItemIndex(3);
    fx->Exec("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 11");
    // Nothing is waiting any more, so a recount at this tick would hide the panel. That it stays
    // visible shows that the tick did not act in this mode.
    Avanca(300);
    EXPECT_TRUE(f.pnlAlerta->Visible());
    f.comboModo->SetItemIndex(0);
    Avanca(300);
    EXPECT_FALSE(f.pnlAlerta->Visible());
    // The text is brought up to date even when the count is zero and the panel is hidden.
    EXPECT_EQ(f.lblTextoDocumentosPendentes->Caption(), "Documentos em Contingência não Autorizados: 0 (Transmitir)");
  });
}

TEST_F(ContingenciaEPECTest, TransmitResolvesTheTickedInvoicesAndCountsUpToTheTotal) {
  Epec(11);
  Epec(12);
  // Waiting like 11 and 12, but it must be neither listed nor resolved: its situation is still P
  // at the end.
  Epec(13, "P", 2);  // another company's
  SeedNFe(14, {{"FORMA_EMISSAO", 1}});
  fx->Exec("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'P' WHERE ID_NOTA_FISCAL = 14");  // not EPEC
  Janela([this](TF_eDocContingenciaEPEC& j) {
    EXPECT_EQ(j.Caption(), "Documentos em Contingência EPEC não Autorizados");
    EXPECT_EQ(Documentos(j), (std::vector<std::string>{"1011:1:Processamento", "1012:1:Processamento"}));
    EXPECT_EQ(Contadores(j), "0 / 2 | 0 | 2");
    // What the window looks like while the run goes on (first pending messages).
    std::string durante;
    // The click returns only when the run is over, so the state in between is read by a queued
    // action that runs as soon as the run processes messages. "1000" means sending is on, while
    // both buttons and the editing of the tick column are off. Capturing by reference works
    // because the action runs before this scope ends.
    ui::Application()->PostAction([&j, &durante] {
      durante = std::to_string(j.vEnviandoSefaz) + std::to_string(j.B_Grava->Enabled()) +
                std::to_string(j.b_Resolver->Enabled()) + std::to_string(j.cxGrid1DBTableView1->Columns(0)->Editing);
    });
    EXPECT_TRUE(UiDriver::Click(*j.B_Grava));
    EXPECT_EQ(durante, "1000");
    EXPECT_EQ(j.lblTransmQTD->Caption(), "2 / 2");
    EXPECT_FALSE(j.vEnviandoSefaz);
    EXPECT_TRUE(j.B_Grava->Enabled());
    EXPECT_TRUE(j.b_Resolver->Enabled());
    EXPECT_TRUE(j.cxGrid1DBTableView1->Columns(0)->Editing);
    ASSERT_EQ(j.RichProgresso->LineCount(), 2);
    // The first line repeats the whole progress text of the manager window, so both windows must
    // report the same run.
    EXPECT_EQ(j.RichProgresso->Lines()[0].Text, nf::edoc::F_eDoc->RichProgresso->Text());
    EXPECT_EQ(j.RichProgresso->Lines()[1].Text, "Processo Concluído");
    EXPECT_EQ(j.RichProgresso->Lines()[1].Color, ui::clBlack);
    // Key list 2 keeps them listed once authorised.
    EXPECT_TRUE(UiDriver::Click(*j.b_localiza));
    // The search reads the rows again: the situation is now authorised, and the ticks start at 0
    // where waiting invoices start at 1.
    EXPECT_EQ(Documentos(j), (std::vector<std::string>{"1011:0:Autorizada", "1012:0:Autorizada"}));
    // The first label still shows the finished run, while the other two are counted again from the
    // rows.
    EXPECT_EQ(Contadores(j), "2 / 2 | 2 | 0");
  });
  EXPECT_EQ(Resolvidas(), (std::vector<std::string>{"000001011", "000001012"}));
  EXPECT_EQ(Situacao(11) + Situacao(12) + Situacao(13), "AAP");
}

TEST_F(ContingenciaEPECTest, UntickedInvoicesAreLeftAlone) {
  // A refused one (R) is listed and ticked too; unticked, it is not resolved.
  Epec(11);
  Epec(12, "R");
  Epec(13);
  // Expected once, for the click with nothing ticked. The space at the end is part of the text.
  dialogs->Expect("Atenção! Selecione uma nota para prosseguir! ", ui::TMsgDlgType::mtWarning);
  Janela([](TF_eDocContingenciaEPEC& j) {
    // Situation R has no display text, so the entry for 1012 ends at the colon.
    EXPECT_EQ(Documentos(j), (std::vector<std::string>{"1011:1:Processamento", "1012:1:", "1013:1:Processamento"}));
    EXPECT_EQ(Contadores(j), "0 / 3 | 0 | 3");
    EXPECT_TRUE(UiDriver::Click(*j.b_DesmarcarTodos));
    EXPECT_TRUE(UiDriver::Click(*j.B_Grava));  // nothing ticked
    // Row 1 is invoice 1012. The ticks are 0,1,0 after this and 1,0,1 after the inversion, which
    // leaves 1012 as the one not to be sent.
    j.cxGrid1DBTableView1->ToggleCheck(1, *j.cxGrid1DBTableView1->Columns(0));
    EXPECT_TRUE(UiDriver::Click(*j.b_InverterSelecao));
    EXPECT_EQ(Documentos(j), (std::vector<std::string>{"1011:1:Processamento", "1012:0:", "1013:1:Processamento"}));
    EXPECT_TRUE(UiDriver::Click(*j.B_Grava));
    // The filter of the run is gone: every row is listed again.
    EXPECT_EQ(j.cxGrid1DBTableView1->ViewRowCount(), 3);
  });
  EXPECT_EQ(Resolvidas(), (std::vector<std::string>{"000001011", "000001013"}));
  // In the order 11, 12, 13: the refused invoice keeps its R between two authorised ones.
  EXPECT_EQ(Situacao(11) + Situacao(12) + Situacao(13), "ARA");
}

TEST_F(ContingenciaEPECTest, ResolveRebuildsEachTickedInvoiceInReplicationModeAndAlwaysLeavesIt) {
  Epec(11, "P", 1, {{"SEQUENCIAL_NOTA", 511}, {"ORIGEM", "F"}});
  Epec(12, "P", 1, {{"SEQUENCIAL_NOTA", 512}, {"ORIGEM", "FE"}});
  // The origin decides where the items come from: F takes them from this table by the outgoing
  // note's number 511, FE from the two tables below by the incoming note's number 512.
  fx->Seed("KORVA_VEN.ITEM_SAIDA_PRODUTO", {{{"ID_ITEM_SAIDA_PRODUTO", 71}, {"SEQUENCIAL_NOTA_SAIDA", 511}, {"SEQUENCIAL_PRODUTO", 5}},
                                            {{"ID_ITEM_SAIDA_PRODUTO", 72}, {"SEQUENCIAL_NOTA_SAIDA", 511}, {"SEQUENCIAL_PRODUTO", 6}}});
  fx->Seed("KORVA_PEC.ITEM_ESPECIE_NOTA", {{{"ID_ITEM_ESPECIE_NOTA", 81}, {"SEQUENCIAL_NOTA_ENTRADA", 512}}});
  fx->Seed("KORVA_PEC.ITEM_DESCRICAO_NOTA", {{{"ID_ITEM_DESCRICAO_NOTA", 91}, {"SEQUENCIAL_NOTA_ENTRADA", 512}}});
  // Held by shared pointers because the procedures stay registered until TearDown, when the locals
  // of this test are already gone.
  auto chamadas = std::make_shared<std::vector<std::string>>();
  auto falhaItem = std::make_shared<int>(0);  // the item that fails; 0 none
  auto registra = [chamadas, falhaItem](const std::string& nome) {
    return [chamadas, falhaItem, nome](db::HostCall& call) {
      // The mode is read at the moment of the call and from the calling session, so each entry
      // proves that it was on during that very step, as in "item(71,F) rpl=1".
      core::Variant modo = db::HostObjects::Instance().SessionVariable(call.session, host::emulation::kReplicationMode);
      chamadas->push_back(nome + "(" + call.args[0].AsString() + "," + call.args[1].AsString() + ") rpl=" +
                          core::VarToStr(modo));
      // The call is recorded before it fails, so the failing item is in the list as well.
      if (nome == "item" && call.args[0].AsInteger() == *falhaItem)
        throw db::EOracleError(20010, "ORA-20010: Item sem classificação fiscal");
    };
  };
  auto& h = db::HostObjects::Instance();
  h.RegisterProcedure("KORVA_NFE.PKG_NOTA_FISCAL.GERAR_NFE", registra("nfe"));
  h.RegisterProcedure("KORVA_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE", registra("item"));
  auto modo = [this] {
    core::Variant v = db::HostObjects::Instance().SessionVariable(fx->Session(), host::emulation::kReplicationMode);
    // A variable without a value counts as off, like 0.
    return v.IsNull() ? 0 : v.AsInteger();
  };

  // A failing item: the error reaches the user, the run stops before any
  // resolve, and the mode is off.
  *falhaItem = 91;
  // Item 91 is the last one of the last invoice, so everything else has been rebuilt by then. That
  // 1011 is not resolved either shows that all rebuilding comes before the first resolve.
  dialogs->Expect("ORA-20010: Item sem classificação fiscal", ui::TMsgDlgType::mtError);
  Janela([](TF_eDocContingenciaEPEC& j) {
    UiDriver::Click(*j.b_Resolver);
    // After the error the window must be usable again, so the sending state is undone on the
    // failing path too.
    EXPECT_TRUE(j.B_Grava->Enabled());
    EXPECT_FALSE(j.vEnviandoSefaz);
  });
  EXPECT_EQ(modo(), 0);
  EXPECT_TRUE(Resolvidas().empty());

  // Drops the calls of the failed run, so that the comparison below sees the second run alone.
  chamadas->clear();
  *falhaItem = 0;
  Janela([](TF_eDocContingenciaEPEC& j) { UiDriver::Click(*j.b_Resolver); });
  // Each invoice is rebuilt before its own items, and the next invoice starts after the last of
  // them. Every call must see the mode on.
  EXPECT_EQ(*chamadas, (std::vector<std::string>{"nfe(511,F) rpl=1", "item(71,F) rpl=1", "item(72,F) rpl=1",
                                                 "nfe(512,FE) rpl=1", "item(81,FE) rpl=1", "item(91,FE) rpl=1"}));
  EXPECT_EQ(modo(), 0);
  EXPECT_EQ(Resolvidas(), (std::vector<std::string>{"000001011", "000001012"}));
  EXPECT_EQ(Situacao(11) + Situacao(12), "AA");
}

// The hidden "Exportar para Excel" writes the window's grid.
TEST_F(ContingenciaEPECTest, HiddenExportWritesTheWaitingInvoicesToASpreadsheet) {
  Epec(11);
  // Declared outside the window's handler because the spreadsheet is read after the window has
  // closed.
  probe::Scratch pasta;
  const std::string planilha = pasta.Path("epec.xlsx");
  dialogs->ExpectFile(planilha);
  dialogs->Expect("Exportação do grid concluída.", ui::TMsgDlgType::mtInformation);
  Janela([](TF_eDocContingenciaEPEC& j) {
    EXPECT_FALSE(j.btnExportaRomaneioExcel->Visible());
    // The button is not visible, so its handler is called directly; it gets no sender and must
    // work without one.
    j.btnExportaRomaneioExcelClick(nullptr);
  });
  auto celulas = probe::ReadXlsx(planilha);
  bool achou = false;
  // Looks for the number 1000 + 11 in any cell, so the test does not depend on the order of the
  // grid's columns.
  for (const auto& [celula, conteudo] : celulas) achou = achou || conteudo.value == "1011";
  EXPECT_TRUE(achou);
}

}  // namespace
}  // namespace edoctest
