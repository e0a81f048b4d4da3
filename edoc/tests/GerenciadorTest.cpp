// The manager form against the local document manager: the pages each entry
// point shows, the progress log and its colours, the status query and its
// three-minute timer, mode changes, the certificate warning, the selection
// buttons and checks, the EPEC indicator, the printer preference and the
// neighbour services that are not available yet.
#include <gtest/gtest.h>

#include "edoc/ManagerEDoc.h"
#include "edoc/ServicosBoletos.h"
#include "edoc/ServicosCertificados.h"
#include "edoc/ServicosIntegracoes.h"
#include "edoc/tests/GerenciadorFixture.h"
#include "host/SchemaLoader.h"
#include "platform/core/Format.h"
#include "runtime/Library.h"
#include "testkit/Raised.h"

namespace edoctest {
namespace {

using nf::edoc::F_eDoc;
using nf::edoc::TF_eDoc;
using testkit::UiDriver;

// Copies the string list into a vector, so that one comparison checks the content, the number and
// the order of the items.
std::vector<std::string> Itens(const core::TStringList& l) { return {l.begin(), l.end()}; }

// Counts the rows whose SEL is 1 by walking the dataset itself. The walk moves the cursor and
// leaves it at the end, so a caller that reads a particular row afterwards must position the
// dataset first, as the fifty-invoice test does with Locate.
int Selecionados(db::TDataSet& q) {
  int n = 0;
  for (q.First(); !q.Eof(); q.Next())
    if (q.FieldByName("SEL").AsInteger() == 1) ++n;
  return n;
}

// Raises an event for the tests that don't go through UiDriver::Click: choosing or closing the
// mode list, and calling the handler of a button that is disabled or hidden. The sender passed is
// the control the event belongs to.
void Despacha(ui::TObject* sender, const std::function<void()>& fn) { ui::Application()->Dispatch(sender, fn); }

// Tail shared by the "not available" messages. It starts with a blank because the tests put "O
// passo " and the step's name directly before it.
const std::string kNaoDisponivel = " não está disponível nesta versão do módulo.";

// --- entry points and pages ---------------------------------------------------------------

TEST_F(GerenciadorTest, InvoiceOpensAloneOnItsPageWithTheManagersModeAndReasons) {
  // SeedNota derives the document number from the id, 1000 + 10 = 1010, and that number is what
  // the messages in the later tests quote.
  SeedNota(10, "A");
  // The checks in the lambda run while the form is showing. The returned record is checked
  // afterwards, when the form has already been released.
  nf::edoc::TNFe nfe = AbreNFe(10, [](TF_eDoc& f) {
    for (ui::TTabSheet* t : {f.TabSheetCTe, f.TabSheetNFSe, f.TabSheetRomaneio, f.TabSheetOrdemCompra,
                             f.TabSheetViagem, f.TabSheetMDFe, f.TabSheetDFe})
      EXPECT_FALSE(t->TabVisible) << t->Name;
    EXPECT_TRUE(f.TabSheetNFe->TabVisible);
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheetNFe);
    EXPECT_FALSE(f.Panel4->Visible());
    EXPECT_TRUE(f.btnComprovante->Visible());
    EXPECT_FALSE(f.btnExportaRomaneioExcel->Visible());
    // Observations belong to the load-list and purchase-order pages.
    EXPECT_FALSE(f.btnObservacoes->Showing());
    EXPECT_FALSE(f.btnObservacoesCompraGado->Showing());
    EXPECT_TRUE(f.Panel1->Visible());
    EXPECT_FALSE(f.Pnl_Impressao->Visible());
    // The expected height depends on the entry point: 605 for a single invoice here, 600 for the
    // load list, and 607 less the height of Panel1 for a company that does not use electronic
    // invoices.
    EXPECT_EQ(f.Height, 605);
    EXPECT_EQ(f.DBTextSituacao->Caption(), "Autorizada");
    EXPECT_EQ(f.DBTextTipo->Caption(), "Saída");
    // The seeded 1500.5 must come out with a thousands point, a decimal comma and two decimals,
    // both in the field's display text and in the label bound to it.
    EXPECT_EQ(f.Q_NFe.FieldByName("VALOR_TOTAL").DisplayText(), "1.500,50");
    EXPECT_EQ(f.DBTextValor->Caption(), "1.500,50");
    // The order is part of the contract, because the other tests choose modes by position: 0 is
    // Normal, 1 FS-DA, 2 SVC-AN and 3 EPEC.
    EXPECT_EQ(Itens(f.comboModo->Items), (std::vector<std::string>{"Normal", "FS-DA", "SVC-AN", "EPEC"}));
    EXPECT_EQ(f.comboModo->ItemIndex(), 0);
    EXPECT_FALSE(f.GroupBoxMotivoContingencia->Visible());
    // The two reasons come from the semicolon-separated EDOC_MOTIVOS_CONTINGENCIA that
    // SeedParametros writes.
    EXPECT_EQ(Itens(f.ComboBoxMotivoContingencia->Items),
              (std::vector<std::string>{"Falha na SEFAZ", "Queda de energia"}));
    EXPECT_FALSE(f.pnlStatusComunicacaoManager->Visible());
    EXPECT_FALSE(f.FSemControle);
    EXPECT_EQ(f.lblInfoCertificado->Caption(), "");
    // Counted from the fixed day, 2026-03-02, this expiry is 669 days away, far beyond the 49 days
    // at which a warning starts, so the text checked just above stays empty.
    EXPECT_EQ(f.lblInfoDataCertificado->Caption(), "31/12/2027 23:59:59");
  });
  // The record passed to gerenciarNFe is filled from the invoice's row. The seeded row has no
  // access key, which gives an empty string.
  EXPECT_EQ(nfe.id_nota, 10);
  EXPECT_EQ(nfe.situacao, "A");
  EXPECT_EQ(nfe.descricao_situacao, "Autorizada");
  EXPECT_EQ(nfe.chave_acesso, "");
  // Libera releases the form and processes the pending messages. The global pointer must be null
  // after that, since both Libera and TearDown use it to decide whether there is still a form to
  // release.
  EXPECT_EQ(F_eDoc, nullptr);

  // Showing the form sends two requests to the same path, the certificate's expiry first and the
  // configuration second. The tests that queue a reply or an exception for nfe/modo before opening
  // the form rely on this order to hit the certificate query.
  auto modo = manager->Requests("nfe/modo");
  ASSERT_EQ(modo.size(), 2u);
  // The company's CNPJ is stored with punctuation, 12.345.678/0001-99, and has to reach the
  // manager as its fourteen digits.
  EXPECT_EQ(modo[0].Query, "GETVENCIMENTOCERTIFICADO&Grupo=GRUPO1&CNPJ=12345678000199");
  EXPECT_EQ(modo[1].Query, "getconfig");
  // The cookie is put together from the company's CNPJ and the group, user and password columns of
  // KORVA_NFE.PARAMETROS, so a change in SeedParametros shows up here.
  EXPECT_EQ(modo[1].Header("Cookie"), "ManagerAPIWeb=cnpj=12345678000199&grupo=GRUPO1&usuario=admin&senha=s3nh@;");
}

TEST_F(GerenciadorTest, CancellationGroupShowsOnlyForACancelledInvoice) {
  struct Caso {
    const char* situacao;
    bool grupo;
  };
  // One state with the group and two without it. The invoice table is emptied for each case
  // because the same id 10 is inserted again.
  for (const Caso& c : {Caso{"C", true}, Caso{"A", false}, Caso{"D", false}}) {
    SCOPED_TRACE(c.situacao);
    fx->Exec("DELETE FROM KORVA_NFE.NOTA_FISCAL");
    SeedNota(10, c.situacao);
    AbreNFe(10, [&](TF_eDoc& f) { EXPECT_EQ(f.GroupCancelamento->Visible(), c.grupo); });
  }
}

TEST_F(GerenciadorTest, UnknownInvoiceWarnsAndReturnsAnEmptyRecord) {
  // The warning has to be announced before the entry point is called, since the dialog opens and
  // is answered inside that call.
  dialogs->Expect("Nenhum documento eletrônico (Próprio) a ser gerenciado", ui::TMsgDlgType::mtWarning);
  nf::edoc::TNFe nfe;
  // Stale values are put in on purpose: the call must clear the caller's record when it finds no
  // document, not merely leave it as it was.
  nfe.id_nota = 99;
  nfe.situacao = "X";
  // The entry point is called directly because AbreNFe would also announce a modal run of F_eDoc,
  // and here the form must not be shown.
  CriaGerenciador().gerenciarNFe(404, nfe);
  Libera();
  EXPECT_EQ(nfe.id_nota, 0);
  EXPECT_EQ(nfe.situacao, "");
  // The search for the document comes before the form is shown and before the manager is
  // contacted, so an unknown id leaves no trace in either.
  EXPECT_TRUE(host->Shown().empty());
  EXPECT_TRUE(manager->Requests().empty());
}

TEST_F(GerenciadorTest, CompanyWithoutElectronicInvoicesGetsThePrePrintedPanel) {
  // This switch replaces the panel of electronic actions with the one for pre-printed forms.
  fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET UTILIZA_NFE = 0");
  SeedNota(10, "D");
  AbreNFe(10, [](TF_eDoc& f) {
    EXPECT_FALSE(f.Panel1->Visible());
    EXPECT_FALSE(f.pnlVerificaCertificado->Visible());
    EXPECT_TRUE(f.Pnl_Impressao->Visible());
    EXPECT_FALSE(f.BtnCancelaFormulario->Enabled());
    // The form shrinks by the height of the panel that was hidden, so the expected value is
    // computed from the panel and not fixed.
    EXPECT_EQ(f.Height, 607 - f.Panel1->Height);
  });
  // Without electronic invoices the form asks for neither the certificate nor the mode, even
  // though the manager is running.
  EXPECT_TRUE(manager->Requests().empty());
}

TEST_F(GerenciadorTest, HiddenInvoiceShowsOnlyInCountry5860) {
  struct Caso {
    int pais;
    bool mostra;
  };
  // The same hidden row, VISUALIZAR = 0, is opened under two country codes. With 1058 it counts as
  // not found and gives the usual warning; with 5860 it opens like an ordinary invoice.
  for (const Caso& c : {Caso{1058, false}, Caso{5860, true}}) {
    SCOPED_TRACE(c.pais);
    fx->Exec("UPDATE KORVA.CONFIG_KORVA SET CODIGO_PAIS_EMPRESA = " + std::to_string(c.pais));
    fx->Exec("DELETE FROM KORVA_NFE.NOTA_FISCAL");
    // The extra column is not among SeedNota's defaults, so it is appended to the row and does not
    // replace a value.
    SeedNota(10, "A", {{"VISUALIZAR", 0}});
    if (c.mostra) {
      nf::edoc::TNFe nfe = AbreNFe(10);
      EXPECT_EQ(nfe.id_nota, 10);
    } else {
      dialogs->Expect("Nenhum documento eletrônico (Próprio) a ser gerenciado");
      nf::edoc::TNFe nfe;
      // Called directly for the same reason as with an unknown id: no modal run may be announced
      // for a form that doesn't show.
      CriaGerenciador().gerenciarNFe(10, nfe);
      Libera();
      EXPECT_EQ(nfe.id_nota, 0);
    }
  }
}

TEST_F(GerenciadorTest, LoadListWithACteTripShowsTheTripPageAndClearsItsKeyList) {
  struct Caso {
    bool comCTe;
  };
  // The trip page lists the CT-e with its category and emitter.
  host::LoadSchemas(fx->Session(), {"KORVA_FIS_CTE", "KORVA_VEN_VIAGEM"});
  // These rows are the same for both cases and stay in place; the loop empties just the four
  // tables whose content changes from case to case.
  fx->Seed("KORVA_FIS.CATEGORIA_CTE", {{{"ID_CATEGORIA_CTE", 1}, {"DESCRICAO", "Frete"}}});
  fx->Seed("KORVA_VEN.ENTIDADE", {{{"ID_ENTIDADE", 500}, {"NOME", "Transportes"}, {"CPF_CNPJ", kCnpjEmpresa}}});
  fx->Seed("KORVA_FIS.CTE_VIAGEM", {{{"ID_CTE_VIAGEM", 3}, {"CODIGO_EMPRESA", 1}, {"ID_EMITENTE", 500}}});
  // The case with the CT-e runs first, so the second one also depends on the deletions below: a
  // CT-e left behind would keep the trip page visible.
  for (const Caso& c : {Caso{true}, Caso{false}}) {
    SCOPED_TRACE(c.comCTe);
    fx->Exec("DELETE FROM KORVA_NFE.NOTA_FISCAL");
    fx->Exec("DELETE FROM KORVA_MAT.NOTA_SAIDA");
    fx->Exec("DELETE FROM KORVA_FIS.CTE_VIAGEM_PEDIDO");
    fx->Exec("DELETE FROM KORVA_FIS.CTE");
    // The value 501 ties the rows together: the invoice points to outgoing note 501, the note
    // belongs to load list 77, and the trip's order row joins the same note to CT-e 9 and trip 3.
    SeedNota(1, "D", {{"SEQUENCIAL_NOTA", 501}});
    fx->Seed("KORVA_MAT.NOTA_SAIDA",
             {{{"SEQUENCIAL_NOTA_SAIDA", 501}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_ROMANEIO", 77}}});
    if (c.comCTe) {
      fx->Seed("KORVA_FIS.CTE", {{{"ID_CTE", 9}, {"CODIGO_EMPRESA", 1}, {"ID_CTE_VIAGEM_PEDIDO", 1},
                                  {"NUMERO_DOCUMENTO", 44}, {"SITUACAO", "A"}, {"FECHADO", 1},
                                  {"ID_CATEGORIA_CTE", 1}, {"EMITENTE_ID_ENTIDADE", 500}}});
      fx->Seed("KORVA_FIS.CTE_VIAGEM_PEDIDO", {{{"ID_CTE_VIAGEM_PEDIDO", 1}, {"ID_CTE_VIAGEM", 3}, {"ID_CTE", 9},
                                               {"SEQUENCIAL_NOTA_SAIDA", 501}}});
    }
    // gerenciarRomaneio takes no argument. The load list's number travels in key list 14 of
    // KORVA.CLAUSULA_IN, which therefore has to be filled before the call.
    nf::InsereClausulaIn(14, core::Variant(77));
    host->Expect("F_eDoc", [&](ui::TForm& form) {
      auto& f = static_cast<TF_eDoc&>(form);
      EXPECT_TRUE(f.TabSheetRomaneio->TabVisible);
      EXPECT_EQ(f.TabSheetViagem->TabVisible, c.comCTe);
      // The trip is found through the invoices of the load list: list 77, note 501, trip 3.
      // Without the CT-e rows the value stays 0.
      EXPECT_EQ(f.v_id_viagem_romaneio, c.comCTe ? 3 : 0);
      EXPECT_TRUE(f.Panel4->Visible());
      EXPECT_EQ(f.Height, 600);
      // One "Observações" on the bar: the load list's; the trip page brings its own.
      EXPECT_TRUE(f.btnObservacoes->Showing());
      EXPECT_FALSE(f.btnObservacoesCompraGado->Showing());
      if (c.comCTe) {
        f.PageControl1->SetActivePage(f.TabSheetViagem);
        EXPECT_FALSE(f.btnObservacoes->Showing());
        EXPECT_TRUE(f.btnObservacoesViagem->Showing());
        f.PageControl1->SetActivePage(f.TabSheetRomaneio);
        EXPECT_TRUE(f.btnObservacoes->Showing());
      }
      return ui::mrCancel;
    });
    CriaGerenciador().gerenciarRomaneio();
    Libera();
    // The key list has to be empty once the entry point is done. Otherwise load list 77 would
    // still be there when the list is filled for the next opening.
    EXPECT_EQ(fx->Scalar("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 14").AsInteger(), 0);
  }
}

TEST_F(GerenciadorTest, EntryPointsWithoutDocumentsWarnAndShowNothing) {
  // The CT-e and trip pages read the CT-e's category, insurance and issue data.
  host::LoadSchemas(fx->Session(), {"KORVA_FIS_CTE", "KORVA_VEN_VIAGEM"});
  struct Caso {
    const char* nome;
    std::function<void(TF_eDoc&)> abre;
    const char* aviso;
  };
  // The table below keeps pointers into this string, so it has to be declared before the table and
  // live as long as it does.
  const std::string proprio = "Nenhum documento eletrônico (Próprio) a ser gerenciado";
  // The trip's warning is the one without "(Próprio)"; the other five entry points share the same
  // text. The numbers 8 and 10 match nothing in the database.
  const Caso casos[] = {
      {"romaneio", [](TF_eDoc& f) { f.gerenciarRomaneio(); }, proprio.c_str()},
      {"ordem de compra", [](TF_eDoc& f) { f.gerenciarOrdemCompra(8); }, proprio.c_str()},
      {"CT-e", [](TF_eDoc& f) { f.gerenciarCTe(); }, proprio.c_str()},
      {"viagem", [](TF_eDoc& f) { f.gerenciarViagem(); }, "Nenhum documento eletrônico a ser gerenciado"},
      {"MDF-e", [](TF_eDoc& f) { f.gerenciarMDFe(); }, proprio.c_str()},
      {"NFS-e", [](TF_eDoc& f) { f.gerenciarNFSe(10); }, proprio.c_str()},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    dialogs->Expect(c.aviso, ui::TMsgDlgType::mtWarning);
    // A new form is created for each case and released right after it, so no state passes from one
    // entry point to the next.
    c.abre(CriaGerenciador());
    Libera();
  }
  // No modal run was announced and none may have happened: with nothing to manage, the entry
  // points return before showing the form or contacting the manager.
  EXPECT_TRUE(host->Shown().empty());
  EXPECT_TRUE(manager->Requests().empty());
}

TEST_F(GerenciadorTest, PurchaseOrderShowsItsClosedEntryNotesAndKnowsItsIcmsGuide) {
  SeedNota(20, "D", {{"TIPO_DOCUMENTO", 0}});
  SeedNota(21, "D", {{"TIPO_DOCUMENTO", 0}});
  // Two entry notes that differ in their state: note 1 is closed (SITUACAO F) and leads to invoice
  // 20, note 2 is open (A) and leads to invoice 21.
  fx->Seed("KORVA_MAT.NOTA_ENTRADA", {{{"SEQUENCIAL_NOTA_ENTRADA", 1}, {"ID_NOTA_FISCAL", 20}, {"TIPO", "F"},
                                       {"SITUACAO", "F"}, {"CODIGO_EMPRESA", 1}},
                                      {{"SEQUENCIAL_NOTA_ENTRADA", 2}, {"ID_NOTA_FISCAL", 21}, {"TIPO", "F"},
                                       {"SITUACAO", "A"}, {"CODIGO_EMPRESA", 1}}});
  // Purchase order 8 reaches its notes through settlement 3, and both notes are attached to it.
  // The note's state is thus what keeps invoice 21 off the page.
  fx->Seed("KORVA_PEC.ACERTO", {{{"ID_ACERTO", 3}, {"ID_ORDEM_COMPRA_GADO", 8}}});
  fx->Seed("KORVA_PEC.ACERTO_NOTA_FISCAL", {{{"ID_ACERTO_NOTA_FISCAL", 1}, {"ID_ACERTO", 3}, {"SEQUENCIAL_NOTA_ENTRADA", 1}},
                                            {{"ID_ACERTO_NOTA_FISCAL", 2}, {"ID_ACERTO", 3}, {"SEQUENCIAL_NOTA_ENTRADA", 2}}});
  // The parameter that asks for the collection guide is switched on, and order 8 has a guide on
  // record; the form must report it while it is showing.
  fx->Seed("KORVA_PEC.PARAMETRO_ORDEM_COMPRA_GADO", {{{"CODIGO_EMPRESA", 1}, {"INFORMAR_GUIA_RECOLHIMENTO", 1}}});
  fx->Seed("KORVA_PEC.ORDEM_COMPRA_GUIA_REC_ICMS", {{{"ID_ORDEM_COMPRA_GUIA_REC_ICMS", 1}, {"ID_ORDEM_COMPRA_GADO", 8}}});
  host->Expect("F_eDoc", [](ui::TForm& form) {
    auto& f = static_cast<TF_eDoc&>(form);
    EXPECT_TRUE(f.TabSheetOrdemCompra->TabVisible);
    EXPECT_FALSE(f.TabSheetNFe->TabVisible);
    EXPECT_FALSE(f.DBTVOrdemCompraIdNotaFiscal->Visible);
    EXPECT_TRUE(f.btnObservacoesCompraGado->Showing());
    EXPECT_FALSE(f.btnObservacoes->Showing());
    // One row is left of the two notes attached to the settlement, the closed one with invoice 20.
    EXPECT_EQ(f.Q_OrdemCompra.RecordCount(), 1);
    EXPECT_EQ(f.Q_OrdemCompra.FieldByName("ID_NOTA_FISCAL").AsInteger(), 20);
    EXPECT_TRUE(f.V_ExistGuiaRecolhimento);
    EXPECT_FALSE(f.V_ValidaSigSifApuracaoFechamentoAbate);
    return ui::mrCancel;
  });
  TF_eDoc& f = CriaGerenciador();
  f.gerenciarOrdemCompra(8);
  // The flag describes the order being shown and must be down again when the entry point returns.
  // It is read before Libera because the form is gone after that.
  EXPECT_FALSE(f.V_ExistGuiaRecolhimento);
  Libera();
}

TEST_F(GerenciadorTest, ManagerUnreachableAtShowLeavesTheFormWithoutControl) {
  SeedNota(10, "A");
  // The manager's address is part of the expected messages, so it is put together while the
  // manager is still running.
  std::string peer = "127.0.0.1:" + std::to_string(manager->Port());
  manager->Stop();
  // Two dialogs in this order: the certificate query fails while the form is being shown, and the
  // cancellation called at the end of the lambda refuses to run.
  dialogs->Expect(
      "Não foi possível localizar o certificado digital. Favor verifique o cadastro no Manager eDoc!\r"
      "Connection refused: " + peer,
      ui::TMsgDlgType::mtError);
  dialogs->Expect(
      "Atenção! \"Não poder ser efetuado o Cancelamento do Documento Fiscal\"! Processo sem Controle.",
      ui::TMsgDlgType::mtWarning);
  AbreNFe(10, [&](TF_eDoc& f) {
    // This flag records that the manager could not be reached. The cancellation handler refuses
    // because of this state, not just because its button is disabled.
    EXPECT_TRUE(f.FSemControle);
    EXPECT_TRUE(f.pnlStatusComunicacaoManager->Visible());
    // With the error in brackets this text has more than 100 characters, so it gets the small font
    // and no blank lines in front, as the panel's own test shows with shorter and longer texts.
    EXPECT_EQ(f.MemoMensagemFalhaComunicacao->Text(),
              "Atenção! Falha de comunicação com o Manager eDoc! Verifique se ele está ativo. [Connection "
              "refused: " + peer + "]\r\n");
    EXPECT_EQ(f.MemoMensagemFalhaComunicacao->Font.Size, 8);
    EXPECT_FALSE(f.GroupBoxProgresso->Visible());
    EXPECT_FALSE(f.GroupBoxEdoc->Visible());
    // Sending and cancelling need the manager and are blocked, while the documents and the receipt
    // stay within reach.
    EXPECT_FALSE(f.btnEnvia->Enabled());
    EXPECT_FALSE(f.btnCancela->Enabled());
    EXPECT_TRUE(f.btnDocumentos->Enabled());
    EXPECT_TRUE(f.btnComprovante->Enabled());
    // Even reached some other way, the cancellation refuses.
    Despacha(f.btnCancela, [&] { f.btnCancelaClick(f.btnCancela); });
  });
}

// --- progress log -------------------------------------------------------------------------------

TEST_F(GerenciadorTest, LogLinesCarryTheirColourAndBlackIsNotBold) {
  // The log can be written as soon as the form exists; it doesn't have to be showing.
  TF_eDoc& f = CriaGerenciador();
  f.exibirLog("Montando lote de envio NFe...", ui::clBlack);
  f.exibirLog("", ui::clBlack);
  f.exibirLog("Geração dos Boletos Concluída...", ui::clGreen);
  // An error takes two lines in the log, an empty red one and then the text. That is why four
  // calls give five entries below.
  f.exibirErroLog("Falha no Envio dos Boletos!");
  EXPECT_EQ(Log(f), (std::vector<std::string>{"Montando lote de envio NFe...|preto", "|preto",
                                              "Geração dos Boletos Concluída...|verde|negrito", "|vermelho|negrito",
                                              "Falha no Envio dos Boletos!|vermelho|negrito"}));
}

TEST_F(GerenciadorTest, InCountry5860EveryNonEmptyLineAlsoShowsTheWarningBox) {
  fx->Exec("UPDATE KORVA.CONFIG_KORVA SET CODIGO_PAIS_EMPRESA = 5860");
  // One box is announced for two calls: the empty line must go to the log without opening a
  // dialog.
  dialogs->Expect(
      "Ocorreu um erro ao tentar executar o processo solicitado. Segue abaixo o erro retornado.\r"
      "Rejeição: Duplicidade de NF-e",
      ui::TMsgDlgType::mtWarning);
  TF_eDoc& f = CriaGerenciador();
  f.exibirLog("", ui::clRed);
  f.exibirLog("Rejeição: Duplicidade de NF-e", ui::clRed);
  // The box comes in addition to the log, so both lines are there, the empty one included.
  EXPECT_EQ(f.RichProgresso->LineCount(), 2);
}

TEST_F(GerenciadorTest, DocumentResultLineByStateAndContingency) {
  struct Caso {
    const char* situacao;
    const char* forma;
    const char* linha;
  };
  // The state decides the colour, and the form of emission decides for P. A and C are green, and
  // so is P under FS-DA or EPEC; P without contingency, D and G are red and show the return code;
  // a state outside these stays black but also shows the code.
  const Caso casos[] = {
      {"A", "", "NFe: 1010 : Autorizado o uso da NF-e|verde|negrito"},
      {"C", "", "NFe: 1010 : Autorizado o uso da NF-e|verde|negrito"},
      {"P", "FS-DA", "NFe: 1010 : Autorizado o uso da NF-e|verde|negrito"},
      {"P", "EPEC", "NFe: 1010 : Autorizado o uso da NF-e|verde|negrito"},
      {"P", "", "NFe: 1010 : Código 204  Autorizado o uso da NF-e|vermelho|negrito"},
      {"D", "", "NFe: 1010 : Código 204  Autorizado o uso da NF-e|vermelho|negrito"},
      {"G", "", "NFe: 1010 : Código 204  Autorizado o uso da NF-e|vermelho|negrito"},
      {"EM PROCESSAMENTO", "", "NFe: 1010 : Código 204  Autorizado o uso da NF-e|preto"},
  };
  TF_eDoc& f = CriaGerenciador();
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.situacao) + "/" + c.forma);
    // The same form serves all the cases, so the log is emptied before each one; otherwise the
    // comparison would see the earlier lines too.
    f.RichProgresso->Clear();
    nf::edoc::TRetornoManager r;
    r.situacao = c.situacao;
    r.descricaoFormaEmissao = c.forma;
    r.numero_documento = "1010";
    // The code arrives with blanks around it. The expected line has one blank before 204 and two
    // after it, so the spacing is part of what is compared.
    r.codigoRetorno = " 204 ";
    r.descricaoRetorno = "Autorizado o uso da NF-e";
    f.exibirRetornoDocumento(r, "NFe");
    EXPECT_EQ(Log(f), std::vector<std::string>{c.linha});
  }
}

TEST_F(GerenciadorTest, CommunicationPanelStyleFollowsTheLengthOfItsText) {
  TF_eDoc& f = CriaGerenciador();
  // The two lengths sit on either side of the limit. With 99 characters the text gets two blank
  // lines in front and a bold font of size 12; from 100 on it gets size 8, not bold, and no blank
  // lines.
  std::string curto(99, 'x'), longo(100, 'x');
  f.exibirFalhaComunicacao(true, curto);
  EXPECT_EQ(f.MemoMensagemFalhaComunicacao->Text(), "\r\n\r\n" + curto + "\r\n");
  EXPECT_EQ(f.MemoMensagemFalhaComunicacao->Font.Size, 12);
  EXPECT_TRUE(f.MemoMensagemFalhaComunicacao->Font.Bold());
  f.exibirFalhaComunicacao(true, longo);
  EXPECT_EQ(f.MemoMensagemFalhaComunicacao->Text(), longo + "\r\n");
  EXPECT_EQ(f.MemoMensagemFalhaComunicacao->Font.Size, 8);
  EXPECT_FALSE(f.MemoMensagemFalhaComunicacao->Font.Bold());
  // Hiding the panel also has to bring back what showing it took away, the progress group and the
  // send button.
  f.exibirFalhaComunicacao(false, "");
  EXPECT_FALSE(f.pnlStatusComunicacaoManager->Visible());
  EXPECT_TRUE(f.GroupBoxProgresso->Visible());
  EXPECT_TRUE(f.btnEnvia->Enabled());
}

// --- status and modes --------------------------------------------------------------------------

TEST_F(GerenciadorTest, StatusQueryFillsTheLabelsAndReenablesTheButtonAfterThreeMinutes) {
  SeedNota(10, "A");
  AbreNFe(10, [&](TF_eDoc& f) {
    // A successful query fills the labels, writes nothing to the log, disables its own button and
    // starts the timer that will enable it again.
    ASSERT_TRUE(UiDriver::Click(*f.btnAtualizaStatus));
    EXPECT_EQ(f.lblAmbiente->Caption(), "Homologação");
    EXPECT_EQ(f.lblScan->Caption(), "Serviço SCAN em Operação");
    EXPECT_EQ(f.lblSefaz->Caption(), "Serviço em Operação");
    EXPECT_EQ(f.comboModo->ItemIndex(), 0);
    EXPECT_TRUE(Log(f).empty());
    EXPECT_FALSE(f.btnAtualizaStatus->Enabled());
    // The clock is moved by hand, so nothing waits. 179 seconds are one short of three minutes and
    // the button must still be off; the next second completes 180 and the timer fires.
    Avanca(179);
    EXPECT_FALSE(f.btnAtualizaStatus->Enabled());
    // A click on the disabled button is refused, which keeps the number of status requests at one.
    EXPECT_FALSE(UiDriver::Click(*f.btnAtualizaStatus));
    Avanca(1);
    EXPECT_TRUE(f.btnAtualizaStatus->Enabled());
    EXPECT_FALSE(f.TimerAtualizaStatus->Enabled());
  });
  // One request came from the first click. Opening the form does not query the status.
  EXPECT_EQ(manager->Requests("nfe/status").size(), 1u);
}

TEST_F(GerenciadorTest, StatusReplyInEpecStopsTheTimerAndTheListOnEpecAsksNothing) {
  SeedNota(10, "A");
  AbreNFe(10, [&](TF_eDoc& f) {
    // The mode is changed after the form has opened on Normal, so it is the status reply that
    // moves the list to EPEC.
    manager->SetMode("nfe", "EPEC");
    ASSERT_TRUE(UiDriver::Click(*f.btnAtualizaStatus));
    EXPECT_EQ(f.comboModo->ItemIndex(), 3);
    EXPECT_FALSE(f.TimerAtualizaStatus->Enabled());
    // Ten minutes are well past the usual three. With the timer stopped nothing enables the button
    // again.
    Avanca(600);
    EXPECT_FALSE(f.btnAtualizaStatus->Enabled());
    // With the list on EPEC a status query does nothing at all.
    f.btnAtualizaStatus->SetEnabled(true);
    ASSERT_TRUE(UiDriver::Click(*f.btnAtualizaStatus));
    EXPECT_TRUE(f.btnAtualizaStatus->Enabled());
  });
  // The second click went through but found the list on EPEC, so the count is still that of the
  // first one.
  EXPECT_EQ(manager->Requests("nfe/status").size(), 1u);
}

TEST_F(GerenciadorTest, ExpiredCertificateInTheStatusReplyShowsThePanelAndKeepsTheLabels) {
  SeedNota(10, "A");
  AbreNFe(10, [&](TF_eDoc& f) {
    // Set while the form is showing, so the certificate query made at show still succeeded and the
    // expiry is learnt from the status reply.
    manager->SetCertificateExpired(true);
    ASSERT_TRUE(UiDriver::Click(*f.btnAtualizaStatus));
    EXPECT_TRUE(f.pnlStatusComunicacaoManager->Visible());
    // The message is well under 100 characters, so the panel puts two blank lines in front of it.
    EXPECT_EQ(f.MemoMensagemFalhaComunicacao->Text(), "\r\n\r\nAtenção! Certificado vencido em 31/12/2027 23:59:59\r\n");
    EXPECT_EQ(f.lblAmbiente->Caption(), "");
    EXPECT_EQ(f.lblSefaz->Caption(), "");
    // The query ends early here: the button is already off and no timer is running to turn it on
    // again.
    EXPECT_FALSE(f.btnAtualizaStatus->Enabled());
    EXPECT_FALSE(f.TimerAtualizaStatus->Enabled());
    EXPECT_FALSE(f.GroupBoxEdoc->Visible());
  });
}

TEST_F(GerenciadorTest, StatusDoesNothingInCountry5860) {
  fx->Exec("UPDATE KORVA.CONFIG_KORVA SET CODIGO_PAIS_EMPRESA = 5860");
  SeedNota(10, "A");
  AbreNFe(10, [&](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnAtualizaStatus));
    // The button stays enabled because the handler leaves before it disables it, and no request
    // goes out.
    EXPECT_TRUE(f.btnAtualizaStatus->Enabled());
  });
  EXPECT_TRUE(manager->Requests("nfe/status").empty());
}

TEST_F(GerenciadorTest, SwitchingToFsdaAsksTellsAndShowsTheReasonGroup) {
  SeedNota(10, "A");
  dialogs->Expect("Deseja realmente mudar o Modo de Transmissão?", ui::TMsgDlgType::mtConfirmation, ui::mrYes);
  dialogs->Expect("Modo de Emissão alterado com sucesso para Contingência FS-DA\rInforme o Motivo da Contingência.",
                  ui::TMsgDlgType::mtInformation);
  AbreNFe(10, [&](TF_eDoc& f) {
    // Select acts like the user's choice and starts the whole change: the question, the request to
    // the manager, the three lines in the log and the final message.
    Despacha(f.comboModo, [&] { f.comboModo->Select(1); });
    EXPECT_EQ(Log(f), (std::vector<std::string>{"Solicitando alteração de modo ...|preto",
                                                "recuperando retorno ...|preto",
                                                "Modo de operação alterado para FSDA|preto"}));
    EXPECT_TRUE(f.GroupBoxMotivoContingencia->Visible());
    nf::edoc::TFormaEmissao forma;
    f.ComboBoxMotivoContingencia->SetItemIndex(1);
    // Code and description come from the mode in the list and the reason from the reason list,
    // where position 1 is "Queda de energia".
    f.obterFormaEmissaoNFe(forma);
    EXPECT_EQ(forma.codigo, 5);
    EXPECT_EQ(forma.descricao, "FS-DA");
    EXPECT_EQ(forma.MotivoContingencia, "Queda de energia");
  });
  // The manager's name for the mode has no hyphen, FSDA, while the list and the description use
  // FS-DA.
  EXPECT_EQ(manager->Mode("nfe"), "FSDA");
  EXPECT_EQ(manager->Requests("nfe/modo").back().Query, "Modo=FSDA");
}

TEST_F(GerenciadorTest, RefusedModeChangeShowsTheErrorAndQueriesTheStatusAgain) {
  SeedNota(10, "A");
  dialogs->Expect("Deseja realmente mudar o Modo de Transmissão?", ui::mrYes);
  dialogs->Expect(
      "Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r"
      "EspdManModoException SVC-AN não habilitado para a UF",
      ui::TMsgDlgType::mtError);
  AbreNFe(10, [&](TF_eDoc& f) {
    // Queued once the form is showing. Queued earlier, it would be used up by one of the two
    // nfe/modo requests that are made at show.
    manager->ExceptionNext("EspdManModoException", "SVC-AN não habilitado para a UF", "nfe/modo");
    Despacha(f.comboModo, [&] { f.comboModo->Select(2); });
    // The status reply put the list back on the manager's mode.
    EXPECT_EQ(f.comboModo->ItemIndex(), 0);
    // The failed change led to a status query, and that query disables its button as it does after
    // a click.
    EXPECT_FALSE(f.btnAtualizaStatus->Enabled());
  });
  EXPECT_EQ(manager->Mode("nfe"), "NORMAL");
  EXPECT_EQ(manager->Requests("nfe/status").size(), 1u);
}

TEST_F(GerenciadorTest, FsdaNotAllowedIsMarkedAndCannotBeChosen) {
  fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET PERMITE_CONTIGENCIA_FSDA = 0");
  SeedNota(10, "A");
  AbreNFe(10, [&](TF_eDoc& f) {
    // The disallowed mode stays in the list with a mark, so the positions of the modes after it
    // don't shift.
    EXPECT_EQ(f.comboModo->Items[1], "FS-DA (Desabilitado)");
    EXPECT_EQ(f.comboModo->Style, ui::TComboBoxStyle::csOwnerDrawFixed);
    // Loading the modes again must recognise the marked item and not add the mark a second time.
    f.carregarModosNFe();
    EXPECT_EQ(f.comboModo->Items[1], "FS-DA (Desabilitado)");  // marked once
    f.comboModo->SetItemIndex(0);
    Despacha(f.comboModo, [&] { f.comboModo->Select(1); });
    // The choice is undone at once and no question is announced, so the user is not asked. The
    // last request being getconfig, checked below, shows that no change was sent.
    EXPECT_EQ(f.comboModo->ItemIndex(), 0);
  });
  EXPECT_TRUE(manager->Requests("nfe/modo").back().Query == "getconfig");
}

TEST_F(GerenciadorTest, ClosingTheListOnADisallowedFsdaWarnsAndGoesBackToNormal) {
  fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET PERMITE_CONTIGENCIA_FSDA = 0");
  // Set before the form opens: the list follows the manager's mode at show, even to a mode the
  // parameters don't allow.
  manager->SetMode("nfe", "FSDA");
  SeedNota(10, "A");
  dialogs->Expect("O Modo \"FS-DA\" está desabilitado nos Parâmetros Comerciais.", ui::TMsgDlgType::mtWarning);
  AbreNFe(10, [&](TF_eDoc& f) {
    EXPECT_EQ(f.comboModo->ItemIndex(), 1);
    EXPECT_TRUE(f.GroupBoxMotivoContingencia->Visible());
    // The list opened and closed on the item the manager's mode put it on.
    Despacha(f.comboModo, [&] { f.comboModoCloseUp(f.comboModo); });
    EXPECT_EQ(f.comboModo->ItemIndex(), 0);
  });
  // Going back to Normal moves just the list on the form; the manager keeps the mode it had.
  EXPECT_EQ(manager->Mode("nfe"), "FSDA");
}

TEST_F(GerenciadorTest, ContingencyReasonsDropBlankParts) {
  TF_eDoc& f = CriaGerenciador();
  // The part holding a single blank and the empty one after the last semicolon are both dropped,
  // and no reason is chosen in advance.
  f.carregarMotivosContingencia("A; ;B;");
  EXPECT_EQ(Itens(f.ComboBoxMotivoContingencia->Items), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(f.ComboBoxMotivoContingencia->ItemIndex(), -1);
}

// --- certificate expiry -----------------------------------------------------------------------------

TEST_F(GerenciadorTest, CertificateWarningStartsOneDayBeforeTheNotificationPeriod) {
  struct Caso {
    const char* nome;
    // Added to the fixed day to get the date the manager returns: 50 gives 21/04/2026, 49 gives
    // 20/04/2026 and -1 gives 01/03/2026.
    double dias;  // from today (2026-03-02); NaN-free: 1000 means an empty reply
    const char* aviso;
    bool vermelho;
  };
  // The limit is strict: with 50 days left nothing is said, with 49 the warning starts. An empty
  // reply has its own text and does not turn the date red.
  const Caso casos[] = {
      {"period", 50, "", false},
      {"one day less", 49, "Faltam 49 Dia(s) para vencer o Certificado Digital!", true},
      {"today", 0, "O Certificado Digital Vence Hoje!", true},
      {"yesterday", -1, "O Certificado Digital expirou!", true},
      {"no date", 1000, "Data de Validade do Certificado não encontrada!", false},
  };
  SeedNota(10, "A");
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    std::string data = core::FormatDateTime("dd/mm/yyyy", core::EncodeDate(2026, 3, 2) + c.dias) + " 23:59:59";
    // The queued reply goes to the next nfe/modo request, which at show is the certificate query;
    // the configuration request after it is answered normally.
    if (c.dias == 1000)
      manager->ReplyNext("", 200, "nfe/modo");
    else
      manager->SetCertificateExpiry(data);
    AbreNFe(10, [&](TF_eDoc& f) {
      EXPECT_EQ(f.lblInfoCertificado->Caption(), c.aviso);
      EXPECT_EQ(f.lblInfoDataCertificado->Font.Color == ui::clRed, c.vermelho);
      if (c.dias != 1000) {
        EXPECT_EQ(f.lblInfoDataCertificado->Caption(), data);
      }
    });
  }
}

TEST_F(GerenciadorTest, CertificateQueryErrorIsShownAndTheFormStaysUsable) {
  SeedNota(10, "A");
  // The exception is taken by the certificate query, the first request at show. The manager did
  // answer, so unlike a refused connection this does not leave the form without control.
  manager->ExceptionNext("EspdManCertificadoException", "Certificado não encontrado", "nfe/modo");
  dialogs->Expect(
      "Não foi possível localizar o certificado digital. Favor verifique o cadastro no Manager eDoc!\r"
      "EspdManCertificadoException Certificado não encontrado",
      ui::TMsgDlgType::mtError);
  AbreNFe(10, [](TF_eDoc& f) { EXPECT_FALSE(f.FSemControle); });
}

// --- selection ------------------------------------------------------------------------------------------

class SelecaoRomaneioTest : public GerenciadorTest {
protected:
  // Creates invoices with ids 1 to `notas`, each tied to load list 77 through outgoing note 500 +
  // i, so invoice 50 uses note 550. The ids follow the position, which lets a test find the last
  // row by its count. It also fills key list 14, which the entry point empties, so it is called
  // again for each opening.
  void SeedRomaneio(int notas) {
    for (int i = 1; i <= notas; ++i) {
      SeedNota(i, "A", {{"SEQUENCIAL_NOTA", 500 + i}});
      fx->Seed("KORVA_MAT.NOTA_SAIDA",
               {{{"SEQUENCIAL_NOTA_SAIDA", 500 + i}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_ROMANEIO", 77}}});
    }
    nf::InsereClausulaIn(14, core::Variant(77));
  }
  // Announces the modal run, opens the load list and releases the form. `acao` runs while the form
  // is showing, and its checks have to be made there because the datasets belong to the form.
  void Romaneio(std::function<void(TF_eDoc&)> acao) {
    host->Expect("F_eDoc", [acao](ui::TForm& f) {
      acao(static_cast<TF_eDoc&>(f));
      return ui::mrCancel;
    });
    CriaGerenciador().gerenciarRomaneio();
    Libera();
  }
};

TEST_F(SelecaoRomaneioTest, SelectAllOnMoreThanFiftyInvoicesMayTakeOnlyTheFirstFifty) {
  struct Caso {
    int notas;
    int resposta;  // 0: no question
    int selecionadas;
  };
  // The question appears from 51 invoices on. Yes takes the first 50, No takes the 51, and with
  // exactly 50 nothing is asked.
  for (const Caso& c : {Caso{51, ui::mrYes, 50}, Caso{51, ui::mrNo, 51}, Caso{50, 0, 50}}) {
    SCOPED_TRACE(std::to_string(c.notas) + " " + std::to_string(c.resposta));
    fx->Exec("DELETE FROM KORVA_NFE.NOTA_FISCAL");
    fx->Exec("DELETE FROM KORVA_MAT.NOTA_SAIDA");
    SeedRomaneio(c.notas);
    if (c.resposta)
      dialogs->Expect("Deseja selecionar apenas as 50 primeiras NFe´s ?", ui::TMsgDlgType::mtConfirmation,
                      c.resposta, "Atenção");
    Romaneio([&](TF_eDoc& f) {
      // The rows start unselected, so the count after the click comes from the click alone.
      EXPECT_EQ(Selecionados(f.Q_Romaneio), 0);
      ASSERT_TRUE(UiDriver::Click(*f.b_SelecionarTodos));
      EXPECT_EQ(Selecionados(f.Q_Romaneio), c.selecionadas);
      // The last invoice's id equals the number of invoices. With 51 and the answer Yes it must be
      // the one left out. Locate is also needed because counting left the cursor at the end.
      ASSERT_TRUE(f.Q_Romaneio.Locate("ID_NOTA_FISCAL", core::Variant(c.notas)));
      EXPECT_EQ(f.Q_Romaneio.FieldByName("SEL").AsInteger(), c.selecionadas == c.notas ? 1 : 0);
    });
  }
}

TEST_F(SelecaoRomaneioTest, InvertFlipsEveryRowAndClearClearsThem) {
  SeedRomaneio(3);
  Romaneio([&](TF_eDoc& f) {
    // Only the middle row is marked, so the inversion has to turn rows both on and off: 0, 1, 0
    // becomes 1, 0, 1.
    ASSERT_TRUE(f.Q_Romaneio.Locate("ID_NOTA_FISCAL", core::Variant(2)));
    f.Q_Romaneio.Edit();
    f.Q_Romaneio.FieldByName("SEL").SetAsInteger(1);
    f.Q_Romaneio.Post();
    ASSERT_TRUE(UiDriver::Click(*f.b_InverterSelecao));
    std::vector<int> sel;
    for (f.Q_Romaneio.First(); !f.Q_Romaneio.Eof(); f.Q_Romaneio.Next())
      sel.push_back(static_cast<int>(f.Q_Romaneio.FieldByName("SEL").AsInteger()));
    EXPECT_EQ(sel, (std::vector<int>{1, 0, 1}));
    // The selection of the load list goes to key list 1.
    db::TQuery& q = f.selecionarNFe();
    std::vector<int> ids;
    for (q.First(); !q.Eof(); q.Next()) ids.push_back(static_cast<int>(q.FieldByName("ID_NOTA_FISCAL").AsInteger()));
    // The selected invoices come back as a query of their own, holding the ids of the rows marked
    // at that moment.
    EXPECT_EQ(ids, (std::vector<int>{1, 3}));
    ASSERT_TRUE(UiDriver::Click(*f.b_DesmarcarTodos));
    EXPECT_EQ(Selecionados(f.Q_Romaneio), 0);
  });
}

TEST_F(GerenciadorTest, SelectAllOnTheNfsePageDoesNothing) {
  SeedNota(10, "D", {{"ESPECIE", "NFSE"}});
  // gerenciarNFSe receives the number of a key list, not of an invoice: list 555 holds the id 10.
  fx->Exec("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (555, 10)");
  host->Expect("F_eDoc", [](ui::TForm& form) {
    auto& f = static_cast<TF_eDoc&>(form);
    // SEL is set to 0 explicitly, so the count after the click shows what the button did and not
    // the value the row was loaded with.
    f.Q_NFSe.Edit();
    f.Q_NFSe.FieldByName("SEL").SetAsInteger(0);
    f.Q_NFSe.Post();
    EXPECT_TRUE(UiDriver::Click(*f.b_SelecionarTodos));
    EXPECT_EQ(Selecionados(f.Q_NFSe), 0);
    return ui::mrCancel;
  });
  CriaGerenciador().gerenciarNFSe(555);
  Libera();
}

TEST_F(GerenciadorTest, XmlExportRefusesInvoicesThatAreNotAuthorisedOrCancelled) {
  SeedNota(10, "P");
  dialogs->Expect(
      "A(s) nota(s) 1010 selecionada(s) não podem ser exportadas! Somente é permitido exportar XML de notas "
      "fiscais Autorizadas ou Canceladas! ",
      ui::TMsgDlgType::mtWarning);
  AbreNFe(10, [](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnExporta));
    // A refused export must leave the form usable, with the send button enabled.
    EXPECT_TRUE(f.btnEnvia->Enabled());
  });
}

TEST_F(GerenciadorTest, CertificatesAcceptAuthorisedOrContingencyInvoicesOnly) {
  host::LoadSchemas(fx->Session(), {"KORVA_VEN_CERTIFICADOS_AVULSOS"});  // the window's parameters
  struct Caso {
    const char* situacao;
    int forma;
    bool aceita;
  };
  // Authorised invoices are accepted, and so are those issued in contingency, here with forms 5
  // and 4, whatever their state D or P. A cancelled or a typed invoice with normal emission is
  // refused.
  for (const Caso& c : {Caso{"D", 1, false}, Caso{"D", 5, true}, Caso{"P", 4, true}, Caso{"A", 1, true},
                        Caso{"C", 1, false}}) {
    SCOPED_TRACE(std::string(c.situacao) + std::to_string(c.forma));
    fx->Exec("DELETE FROM KORVA_NFE.NOTA_FISCAL");
    SeedNota(10, c.situacao, {{"FORMA_EMISSAO", c.forma}});
    if (!c.aceita)
      dialogs->Expect(
          "Não é permitido a impressão dos Documentos da(s) nota(s) 1010 pois somente é permitido a impressão de "
          "Documentos de notas fiscais Autorizadas ou Emitidas em Contingência! ",
          ui::TMsgDlgType::mtWarning);
    AbreNFe(10, [&](TF_eDoc& f) {
      // The module installs the real window: an accepted invoice opens it.
      if (c.aceita) host->ExpectResult("F_Rel_Nota_Avulsa_Certificado_Inspecao", ui::mrCancel);
      // The handler is called directly because SeedNota gives the invoice origin F, and for that
      // origin the button is hidden.
      Despacha(f.BtnCertificados, [&] { f.BtnCertificadosClick(f.BtnCertificados); });
      // Neither the refusal nor the opened window leaves a line in the progress log.
      EXPECT_EQ(Log(f), std::vector<std::string>{});
    });
  }
}

TEST_F(GerenciadorTest, CertificatesButtonShowsOnlyForAnAuthorisedInvoiceOfOriginA) {
  struct Caso {
    const char* origem;
    const char* situacao;
    bool visivel;
  };
  // Both conditions have to hold. Each of the two negative cases breaks just one of them, the
  // origin in the first and the state in the second.
  for (const Caso& c : {Caso{"A", "A", true}, Caso{"F", "A", false}, Caso{"A", "P", false}}) {
    SCOPED_TRACE(std::string(c.origem) + c.situacao);
    fx->Exec("DELETE FROM KORVA_NFE.NOTA_FISCAL");
    SeedNota(10, c.situacao, {{"ORIGEM", c.origem}});
    AbreNFe(10, [&](TF_eDoc& f) { EXPECT_EQ(f.BtnCertificados->Visible(), c.visivel); });
  }
}

TEST_F(GerenciadorTest, VoidingOnTheManifestPageIsStillToBeDeveloped) {
  // The manifest's emitter has a CNPJ other than the company's, and the local manager has to be
  // told to accept it.
  manager->AcceptCnpj("55444333000122");
  fx->Seed("KORVA_FIS.MDFE", {{{"ID_MDFE", 4}, {"CODIGO_EMPRESA", 1}, {"NUMERO_MDFE", 12}, {"SITUACAO_MDFE", "D"},
                               {"SITUACAO_FECHAMENTO", "F"}, {"EMITENTE_CNPJ", "55444333000122"}}});
  // gerenciarMDFe takes no argument and reads the manifests to show from key list 16, here the id
  // 4.
  fx->Exec("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (16, 4)");
  dialogs->Expect("Falta Desenvolver!", ui::TMsgDlgType::mtWarning);
  host->Expect("F_eDoc", [](ui::TForm& form) {
    auto& f = static_cast<TF_eDoc&>(form);
    EXPECT_TRUE(f.abaMDFeVisivel());
    EXPECT_EQ(f.lblImpressao->Caption(), "DAMDFE");
    // The tab hides the button; its handler still answers.
    EXPECT_FALSE(f.btnInutiliza->Visible());
    f.btnInutilizaClick(nullptr);
    return ui::mrCancel;
  });
  CriaGerenciador().gerenciarMDFe();
  Libera();
  // The requests of the manifest page identify themselves with the emitter's CNPJ from the
  // manifest, not with that of company 1.
  EXPECT_EQ(manager->Requests("mdfe/modo").back().Header("Cookie"),
            "ManagerAPIWeb=cnpj=55444333000122&grupo=GRUPO1&usuario=admin&senha=s3nh@;");
}

// --- EPEC indicator -------------------------------------------------------------------------------------------

TEST_F(GerenciadorTest, EpecIndicatorCountsPendingModel55InvoicesAtItsInterval) {
  // The interval is given in minutes; 5 becomes 300000 milliseconds in the timer.
  SeedParametros({{"ATIVA_CONTROLE_EPEC", 1}, {"CONTROLE_EPEC_INTERVALO", 5}});
  SeedNota(10, "A");
  // In an access key the document's model is in digits 21 and 22, after the state, the year and
  // month and the CNPJ. The two keys carry 55 and 65 there, so of the two pending invoices just
  // the first is counted.
  const std::string chave55 = "35260312345678000199550010000010011000000014";
  const std::string chave65 = "35260312345678000199650010000010021000000024";
  SeedNota(11, "P", {{"FORMA_EMISSAO", 4}, {"CHAVE_ACESSO", chave55}});
  SeedNota(12, "P", {{"FORMA_EMISSAO", 4}, {"CHAVE_ACESSO", chave65}});
  dialogs->Expect("A forma de emissão deve estar no Modo Normal para realizar as transmissões. Por Favor Verifique",
                  ui::TMsgDlgType::mtWarning);
  AbreNFe(10, [&](TF_eDoc& f) {
    EXPECT_TRUE(f.pnlAlerta->Visible());
    EXPECT_EQ(f.lblTextoDocumentosPendentes->Caption(), "Documentos em Contingência não Autorizados: 1 (Transmitir)");
    EXPECT_TRUE(f.TimerStandBy->Enabled());
    EXPECT_EQ(f.TimerStandBy->Interval(), 300000u);
    // Added while the form is open, so the count can change only when the timer runs: still 1
    // after 299 seconds, 2 after 300.
    SeedNota(13, "P", {{"FORMA_EMISSAO", 4}, {"CHAVE_ACESSO", "35260312345678000199550010000010031000000034"}});
    Avanca(299);
    EXPECT_EQ(f.lblTextoDocumentosPendentes->Caption(), "Documentos em Contingência não Autorizados: 1 (Transmitir)");
    Avanca(1);
    EXPECT_EQ(f.lblTextoDocumentosPendentes->Caption(), "Documentos em Contingência não Autorizados: 2 (Transmitir)");
    // SetItemIndex moves the list without the question that Select brings. With the list off
    // Normal, the click must give the warning announced above and transmit nothing.
    f.comboModo->SetItemIndex(3);
    EXPECT_TRUE(UiDriver::Click(*f.btnContingencia));
  });
}

TEST_F(GerenciadorTest, EpecControlWithoutIntervalWarnsAtShow) {
  // An interval of 0 counts as not configured: despite the control being switched on, the form
  // warns and starts neither the timer nor the alert panel.
  SeedParametros({{"ATIVA_CONTROLE_EPEC", 1}, {"CONTROLE_EPEC_INTERVALO", 0}});
  SeedNota(10, "A");
  dialogs->Expect(
      "Intervalo para o Controle de Contingência EPEC não configurado nos Parametros da NFe. Por favor Verique!",
      ui::TMsgDlgType::mtWarning);
  AbreNFe(10, [](TF_eDoc& f) {
    EXPECT_FALSE(f.TimerStandBy->Enabled());
    EXPECT_FALSE(f.pnlAlerta->Visible());
  });
}

// --- printer preference ---------------------------------------------------------------------------------------------

TEST_F(GerenciadorTest, PrinterPreferenceIsReadAtShowAndSavedAtClose) {
  // The preference is found through the employee's entity: user name, entity 500, preference 7.
  // The name is in lower case here and in upper case in the next test, and both must be found.
  fx->Seed("KORVA_RH.FUNCIONARIO", {{{"USERNAME", "korva"}, {"ID_ENTIDADE", 500}}});
  // The list of printers is split at the semicolons, trimmed, and cleared of empty parts, which
  // leaves three items with the stored HP2 at position 2.
  SeedParametros({{"IMPRESSORAS_EDOC", "Padrão eDoc; HP1 ;;HP2"}});
  fx->Seed("KORVA.USUARIO_PREFERENCIAS",
           {{{"ID_USUARIO_PREFERENCIAS", 7}, {"ID_ENTIDADE", 500}, {"UTILIZA_IMPRESSAO_EDOC", 1}, {"IMPRESSORA", "HP2"}}});
  SeedNota(10, "A");
  AbreNFe(10, [](TF_eDoc& f) {
    EXPECT_TRUE(f.CheckUtilizaImpressaoEdoc->Checked());
    EXPECT_TRUE(f.ComboBoxImpressoras->Visible());
    EXPECT_EQ(Itens(f.ComboBoxImpressoras->Items), (std::vector<std::string>{"Padrão eDoc", "HP1", "HP2"}));
    EXPECT_EQ(f.ComboBoxImpressoras->ItemIndex(), 2);
    // Nothing is saved at this point; the new choice is written when the form closes.
    f.ComboBoxImpressoras->SetItemIndex(1);
  });
  EXPECT_EQ(fx->Scalar("SELECT IMPRESSORA FROM KORVA.USUARIO_PREFERENCIAS WHERE ID_USUARIO_PREFERENCIAS = 7")
                .AsString(),
            "HP1");
  // The existing row is updated; a second one for the same user would make the next reading
  // ambiguous.
  EXPECT_EQ(fx->Count("KORVA.USUARIO_PREFERENCIAS"), 1);
}

TEST_F(GerenciadorTest, PrinterPreferenceOfANewUserIsInsertedUnticked) {
  // This employee has no preference row, so the form opens with the defaults and creates the row
  // when it closes.
  fx->Seed("KORVA_RH.FUNCIONARIO", {{{"USERNAME", "KORVA"}, {"ID_ENTIDADE", 501}}});
  SeedNota(10, "A");
  AbreNFe(10, [](TF_eDoc& f) {
    EXPECT_FALSE(f.CheckUtilizaImpressaoEdoc->Checked());
    EXPECT_FALSE(f.ComboBoxImpressoras->Visible());
  });
  // The three values are joined into one text for a single comparison. NVL turns the empty printer
  // into a dash, so that it shows in the result.
  EXPECT_EQ(fx->Scalar("SELECT ID_ENTIDADE || '/' || UTILIZA_IMPRESSAO_EDOC || '/' || NVL(IMPRESSORA, '-') "
                       "FROM KORVA.USUARIO_PREFERENCIAS WHERE ID_ENTIDADE = 501")
                .AsString(),
            "501/0/-");
}

// --- the shared routines' view and the neighbour services ----------------------------------------------------------------

TEST_F(GerenciadorTest, SharedRoutinesReachTheLiveManagerForm) {
  // With no form alive, the shared view raises an error that names the step asked for, here
  // Caption.
  EXPECT_EQ(testkit::Raised([] { nf::edoc::ManagerEDoc().Caption(); }),
            "O passo Caption do gerenciador eDoc" + kNaoDisponivel);
  CriaGerenciador();
  EXPECT_EQ(nf::edoc::ManagerEDoc().Caption(), "Gerenciador e-Doc");
  nf::edoc::ManagerEDoc().exibirLog("Linha", ui::clGreen);
  EXPECT_EQ(Log(*F_eDoc), std::vector<std::string>{"Linha|verde|negrito"});
  // Freeing the form clears the global pointer, so the view goes back to raising its error and
  // does not reach a form that is gone.
  F_eDoc->Free();
  EXPECT_EQ(F_eDoc, nullptr);
  EXPECT_EQ(testkit::Raised([] { nf::edoc::ManagerEDoc().exibirLog("x", ui::clRed); }),
            "O passo exibirLog do gerenciador eDoc" + kNaoDisponivel);
}

TEST_F(GerenciadorTest, NeighbourServicesSayTheyAreNotAvailableAndNeverReportSuccess) {
  TF_eDoc& f = CriaGerenciador();
  // Builds the log entry expected from a refused step: its name in the shared message, in red and
  // bold.
  auto linha = [](const std::string& passo) {
    return "O passo " + passo + kNaoDisponivel + "|vermelho|negrito";
  };
  // The module installs the real slip form; its placeholder stays for a manager without it.
  auto boleto = nf::edoc::ServicosBoletosIndisponiveis().CriarImpressaoBoleto();
  boleto->SetEmpresa(1);
  boleto->SetEnviaBoletoApenasSeNaoExistir(true);
  // The refusal has to be a plain false as well as a line in the log, so that a caller doesn't go
  // on as if the slips had been sent.
  EXPECT_FALSE(boleto->GerenciarGeracaoBoleto(nf::edoc::TOperacaoBoleto::opEnviar, true, false));

  // The module installs the real checkout client; its placeholder stays for a manager without it.
  auto checkout = nf::edoc::ServicosIntegracoesIndisponiveis().CriarCieloCheckout();
  std::string json = "{}";
  // The message is returned to the caller and also logged, and the caller's JSON is emptied so
  // that its old content can't pass for a reply.
  EXPECT_EQ(checkout->CapturarTransacao("123", json), "O passo CapturarTransacao" + kNaoDisponivel);
  EXPECT_EQ(json, "");

  // The module installs the real trip-monitoring form; its placeholder stays for a manager without it.
  auto viagem = nf::edoc::ServicosIntegracoesIndisponiveis().CriarMonitoramentoViagens(&f);
  viagem->SetCodigoEmpresa(1);
  viagem->SetSequencialRomaneio(77);
  // The calls on this form, from the setters to ViagemFaturada, add a single line to the log
  // between them.
  viagem->FormShow();
  viagem->btn_EnviaClick();
  EXPECT_FALSE(viagem->ViagemFaturada());

  // The module installs the real SOAP trip send; its placeholder stays for a manager without it.
  nf::edoc::TResultadoViagem soap =
      nf::edoc::ServicosIntegracoesIndisponiveis().EnviarViagemMonitoramento(true, 77, 1);
  // Here the refusal is reported as a result code of -1, while the traceability send below raises
  // an exception; both leave their line in the log.
  EXPECT_EQ(soap.codigo, -1);
  // The module installs the real traceability send; its placeholder stays for a manager without it.
  EXPECT_EQ(testkit::Raised([] { nf::edoc::ServicosIntegracoesIndisponiveis().EnviarSafeTrace(true, 77, 1); }),
            "O passo EnviarSafeTrace" + kNaoDisponivel);
  // The module installs the real reclassification; its placeholder stays for a manager without it.
  EXPECT_NE(nf::edoc::ServicosIntegracoesIndisponiveis().Post_Reclassificacao("77", "D", "FAT", "N"), "OK");
  // This call goes to the installed services, not to the placeholders, and writes its text to the
  // log it is given, which is why the last entry is black.
  nf::edoc::ServicosIntegracoes().ExibirLogMonitoramento(*f.RichProgresso, "Viagem enviada", ui::clBlack);

  // The entries follow the order of the calls above, one for each refused step, so adding or
  // moving a call there changes this list.
  EXPECT_EQ(Log(f), (std::vector<std::string>{linha("GerenciarGeracaoBoleto"), linha("CapturarTransacao"),
                                              linha("Monitoramento de Viagens (REST)"),
                                              linha("EnviarViagemMonitoramento"), linha("EnviarSafeTrace"),
                                              linha("Post_Reclassificacao"), "Viagem enviada|preto"}));
}

}  // namespace
}  // namespace edoctest
