// The NF-e cancellation against the local document manager and the
// cancellation dialog: the state C with its protocol, date and XML after a
// single database cancellation, the justification as one named field, the
// rollback when the manager refuses or fails, the selection's refusals, and
// on load lists the motive, the reception and destination checks and the
// shipped-products transfer that survives only a confirmed dialog.
#include <gtest/gtest.h>

#include "edoc/ExportacaoProdutosExpedidos.h"
#include "edoc/eDocCancelamento.h"
#include "edoc/tests/PedidosFixture.h"
#include "runtime/Library.h"
#include "testkit/Raised.h"

namespace edoctest {
namespace {

using nf::edoc::TF_eDoc;
using nf::edoc::TF_eDocCancelamento;
using testkit::UiDriver;

// The text expected when btnCancela is clicked. The tests whose selection is refused earlier don't
// script it.
const char* const kConfirma = "Deseja realmente Cancelar esta(s) NFe(s)?";
// If the text were sent unescaped, "&Grupo=OUT1" would start a second Grupo field. The first test
// therefore expects Grupo to remain GRUPO1.
const char* const kJustificativa = "Erro&Grupo=OUT1";  // 15 characters, "&" and "=" among them

// The fixture sets up an invoice in the invoice table, in the stock table and in the manager, then
// drives the real windows through scripted handlers. Executa opens the manager, `acao` clicks in
// it, and `dialogo` runs inside that click when the cancellation dialog opens. The tests then
// check the row, the manager's requests, the database cancellations and, on load lists, where the
// shipped boxes ended up.
class CancelamentoTest : public PedidosTest {
protected:
  // Invoice `id` (number 1000 + id) of order `pedido` on load list 77, in
  // `situacao`, and the manager's authorised document.
  void Nota(int id, int pedido, const std::string& situacao = "A") {
    // SEQUENCIAL_NOTA joins the two tables. Id 10 gives number 1010 and sequence 510, which the
    // tests use to find the NOTA_SAIDA row.
    SeedNFe(id, {{"SEQUENCIAL_NOTA", 500 + id}, {"SITUACAO", situacao}});
    fx->Seed("KORVA_MAT.NOTA_SAIDA", {{{"SEQUENCIAL_NOTA_SAIDA", 500 + id},
                                       {"CODIGO_EMPRESA", 1},
                                       {"SEQUENCIAL_PEDIDO", pedido},
                                       {"SEQUENCIAL_ROMANEIO", 77},
                                       {"STATUS", "I"}}});
    peers::ManagedDocument d;
    d.Kind = "nfe";
    d.Chave = ChaveNFe(1000 + id);
    d.Numero = std::to_string(1000 + id);
    d.Serie = "1";
    // Authorised in the manager even when `situacao` is something else, so a refusal for the state
    // rests on the database row.
    d.Situacao = "AUTORIZADA";
    d.Cstat = "100";
    d.Motivo = "Autorizado o uso da NF-e";
    d.Protocolo = "135260000000050";
    d.DtAutorizacao = "02/03/2026 09:50:00";
    manager->PutDocument(d);
  }
  // `colunas` is pasted into the query as it is, so an expression joining several columns can be
  // checked in one comparison.
  std::string Linha(int id, const std::string& colunas) {
    return fx->Scalar("SELECT " + colunas + " FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + std::to_string(id))
        .AsString();
  }
  // Opens the manager as its callers do, on invoice `nfe` (0: on load list
  // 77, every invoice ticked), and runs `acao` on it; `dialogo` acts on the
  // cancellation dialog when it opens, and each of `transferencias` transfer
  // screens it opens is closed.
  void Executa(std::function<void(TF_eDoc&)> acao, std::function<void(TF_eDocCancelamento&)> dialogo = nullptr,
               int transferencias = 0, int nfe = 0) {
    // Scripted before the manager is opened, since the handler runs during that call. `acao` is
    // copied into it, and mrCancel closes the window once `acao` returns.
    host->Expect("F_eDoc", [acao, nfe](ui::TForm& f) {
      auto& e = static_cast<TF_eDoc&>(f);
      if (nfe == 0) UiDriver::Click(*e.b_SelecionarTodos);
      acao(e);
      return ui::mrCancel;
    });
    // Without `dialogo` no handler is set for the dialog, which is how a test states that the
    // selection is refused before the dialog opens.
    if (dialogo)
      host->Expect("F_eDocCancelamento", [dialogo](ui::TForm& f) {
        dialogo(static_cast<TF_eDocCancelamento&>(f));
        return ui::mrCancel;
      });
    // `transferencias` must match the number of times the test clicks the transfer button
    // successfully, as each click opens one such screen.
    for (int i = 0; i < transferencias; ++i) host->ExpectResult("F_ExportacaoProdutosExpedidos", ui::mrOk);
    if (nfe == 0) {
      // gerenciarRomaneio takes no argument, so load list 77 has to be handed over beforehand.
      nf::InsereClausulaIn(14, core::Variant(77));
      CriaGerenciador().gerenciarRomaneio();
    } else {
      nf::edoc::TNFe registro;
      CriaGerenciador().gerenciarNFe(nfe, registro);
    }
    Libera();
  }
  // Static, so that a test with nothing to check inside the window can pass it directly as `acao`.
  static void Cancela(TF_eDoc& f) { EXPECT_TRUE(UiDriver::Click(*f.btnCancela)); }
  // The checks on the destination run when the field is left, so the exit handler is called by
  // hand. It may raise EAbort, which the caller must expect.
  static void Destino(TF_eDocCancelamento& d, const std::string& pedido) {
    d.edtPedidoDestino->SetText(pedido);
    d.edtPedidoDestinoExit(d.edtPedidoDestino);
  }
  // The default text has 27 characters and passes the length check. If the dialog refuses, it
  // stays open and the test can try again in the same handler.
  static void Confirma(TF_eDocCancelamento& d, const std::string& justificativa = "Pedido trocado pelo cliente") {
    d.MemoJustificativaCancelamento->SetText(justificativa);
    UiDriver::Click(*d.B_Sair);
  }
  // The binds of the database cancellations the test ran, "name=value" each.
  std::vector<std::string> Cancelamentos() {
    // Returns one string for each cancellation, in the order of the log. An empty list proves that
    // the database side was not started, and a single entry that it ran once.
    std::vector<std::string> out;
    for (const auto& e : fx->StatementLog()) {
      if (e.sql.find("CANCELAR_NFE") == std::string::npos) continue;
      std::string s;
      // DATA_CANCELAMENTO is left out, and a null value is written as "null". One entry begins
      // "ID_NOTA_FISCAL=10 REIMPRIME_NOTA=0".
      for (const auto& b : e.binds)
        if (b.name != "DATA_CANCELAMENTO")
          s += (s.empty() ? "" : " ") + b.name + "=" + (b.value.IsNull() ? "null" : core::VarToStr(b.value));
      out.push_back(s);
    }
    return out;
  }
};

// --- the NF-e cancellation ---------------------------------------------------------------------------

TEST_F(CancelamentoTest, AuthorisedInvoiceIsCancelledWithOneDatabaseCancellationAndItsXml) {
  // Opened by id 10 and not through a load list, so the dialog hides the motive, reception and
  // destination panels.
  Nota(10, 100);
  dialogs->Expect(kConfirma, ui::TMsgDlgType::mtConfirmation, ui::mrYes);
  dialogs->Expect("A justificativa deve conter mais de 15 caracteres!", ui::TMsgDlgType::mtError);
  auto dialogo = [](TF_eDocCancelamento& d) {
    // Not on load lists: only the justification is asked.
    for (ui::TControl* p : {d.pnlMotivoCancelamento, d.pnlRecepcaoFisica, d.pnlPedidoDestino,
                            d.pnlDocumentosItensLeitor})
      EXPECT_FALSE(p->Visible()) << p->Name;
    // The refused text is one character shorter than the accepted one, which fixes the limit
    // between 14 and 15 although the message speaks of more than 15.
    Confirma(d, "Erro&Grupo=OUT");  // 14: refused, the dialog stays
    EXPECT_TRUE(d.Visible());
    Confirma(d, kJustificativa);
  };
  // The log is read inside the window, after the click has returned and the dialog has been
  // confirmed. The fourth line has no text, only its colour and bold mark.
  Executa([](TF_eDoc& f) {
    Cancela(f);
    EXPECT_EQ(Log(f), (std::vector<std::string>{"Configurando Cancelamento...|preto",
                                                "Carregando dados Cancelamento...|preto", "Recebendo Retorno...|preto", "|verde|negrito",
                                                "Evento registrado e vinculado a NFe|verde|negrito"}));
    EXPECT_TRUE(f.GroupCancelamento->Visible());
    EXPECT_TRUE(f.btnCancela->Enabled());
  }, dialogo, 0, 10);
  // The document is looked up by key ChaveNFe(1010). It supplies the protocol and XML that the row
  // has to match, so neither value is written into the test.
  auto doc = manager->Document("nfe", ChaveNFe(1010));
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->Situacao, "CANCELADA");
  EXPECT_EQ(Linha(10, "SITUACAO || '|' || NUMERO_PROTOCOLO_CANCELAMENTO || '|' || "
                      "TO_CHAR(DATA_CANCELAMENTO, 'DD/MM/YYYY HH24:MI:SS') || '|' || JUSTIFICATIVA_CANCELAMENTO || '|' "
                      "|| USUARIO_CANCELAMENTO"),
            "C|" + doc->ProtocoloCancelamento + "|02/03/2026 10:00:00|" + kJustificativa + "|KORVA");
  EXPECT_EQ(Linha(10, "XML_CANCELAMENTO"), doc->XmlCancelamento);
  EXPECT_EQ(fx->Scalar("SELECT STATUS FROM KORVA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 510").AsString(), "C");
  // The database side ran once, with the dialog's answers.
  EXPECT_EQ(Cancelamentos(), std::vector<std::string>{"ID_NOTA_FISCAL=10 REIMPRIME_NOTA=0 JUSTIFICATIVA=" +
                                                      std::string(kJustificativa) +
                                                      " MOTIVO_CANCELAMENTO=N ID_RECEPCAO_FISICA=null "
                                                      "SEQUENCIA_PEDIDO_DESTINO=null"});
  // The justification is one field: its "&" and "=" open no field of their own.
  auto pedido = manager->Requests("nfe/cancela").at(0);
  // Read from the recorded request after it was split into fields. Grupo shows whether the
  // justification's "&" and "=" stayed inside their own field.
  EXPECT_EQ(pedido.Field("ChaveNota"), ChaveNFe(1010));
  EXPECT_EQ(pedido.Field("Justificativa"), kJustificativa);
  EXPECT_EQ(pedido.Field("Grupo"), "GRUPO1");
  EXPECT_EQ(pedido.Field("CNPJ"), kCnpjEmpresa);
  // The session's user must still be KORVA after the cancellation has run.
  EXPECT_EQ(fx->Scalar("SELECT KORVA.PKG_KORVA.GET_USUARIO FROM DUAL").AsString(), "KORVA");
}

// Both cases end with the invoice in P and no cancellation data, but the window reacts
// differently: a refusal is written in green without a box, and a manager error in red with one.
TEST_F(CancelamentoTest, WhenTheManagerDoesNotCancelTheDatabaseCancellationIsRolledBack) {
  struct Caso {
    const char* nome;
    // Scripts the manager's next answer to nfe/cancela and nothing else, so both cases start from
    // the same invoice.
    std::function<void()> prepara;
    std::vector<std::string> caixas;  // boxes besides the confirmation
    std::vector<std::string> fim;      // the last log lines
    // After an error: the invoice page's row read again, "state|ticked";
    // the refresh writes nothing between the progress and the error.
    std::string pagina = "";
  };
  const Caso casos[] = {
      {"refused", [this] { manager->RejectNext("501", "Rejeição: Prazo de Cancelamento Superior", "nfe/cancela"); },
       {},
       {"|verde|negrito", "Rejeição: Prazo de Cancelamento Superior|verde|negrito"}},
      {"manager error",
       [this] { manager->ExceptionNext("EspdManNFeCancelaException", "Evento em duplicidade", "nfe/cancela"); },
       {"Ocorreu um erro durante o cancelamento da NFe.\rVerifique a mensagem destacada em vermelho no campo "
        "\"Progresso\" !"},
       {"|vermelho|negrito", "EspdManNFeCancelaException Evento em duplicidade|vermelho|negrito"},
       "P|1"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Invoice 10 is created again for each case, so the rows of the previous one have to go first.
    fx->Exec("DELETE FROM KORVA_NFE.NOTA_FISCAL");
    fx->Exec("DELETE FROM KORVA_MAT.NOTA_SAIDA");
    Nota(10, 100);
    c.prepara();
    dialogs->Expect(kConfirma, ui::mrYes);
    for (const auto& b : c.caixas) dialogs->Expect(b, ui::TMsgDlgType::mtError);
    Executa([&](TF_eDoc& f) {
      Cancela(f);
      auto log = Log(f);
      ASSERT_GE(log.size(), 2u);
      // Only the end of the log is compared here. The ASSERT before it keeps log.end() - 2 within
      // the vector.
      EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()), c.fim);
      if (!c.pagina.empty()) {
        // After the error the page shows the new state P and keeps the row ticked, hence "P|1".
        EXPECT_EQ(f.Q_NFe.FieldByName("SITUACAO").AsString() + "|" + f.Q_NFe.FieldByName("SEL").AsString(), c.pagina);
        ASSERT_GE(log.size(), 3u);
        // The third line from the end must still be the progress line, which proves that reading
        // the page again wrote nothing to the log.
        EXPECT_EQ(log[log.size() - 3], "Recebendo Retorno...|preto");
      }
    }, [](TF_eDocCancelamento& d) { Confirma(d); }, 0, 10);
    // Processing until a resolve; nothing of the database cancellation stays.
    EXPECT_EQ(Linha(10, "SITUACAO || '|' || NVL(JUSTIFICATIVA_CANCELAMENTO, '-') || '|' || NVL(USUARIO_CANCELAMENTO, '-')"),
              "P|-|-");
    // Undone together with the invoice's cancellation data, although the invoice itself stays in
    // P.
    EXPECT_EQ(fx->Scalar("SELECT STATUS FROM KORVA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 510").AsString(), "I");
    // An open transaction would mean that the rollback was not completed.
    EXPECT_FALSE(fx->Database().InTransaction());
  }
}

// Four reasons to refuse, each stopping at a different point. The first three come before the
// confirmation, and the manifest is checked after the dialog is confirmed. In none of them may a
// request or a database cancellation appear.
TEST_F(CancelamentoTest, SelectionsThatMayNotBeCancelledChangeNothing) {
  struct Caso {
    const char* nome;
    std::function<void()> prepara;
    std::vector<std::pair<std::string, ui::TMsgDlgType>> caixas;
    bool dialogo;
    // The state expected at the end. Only the first case differs, because it puts the invoice in P
    // itself.
    const char* situacao = "A";
  };
  const Caso casos[] = {
      {"not authorised", [this] { fx->Exec("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'P'"); },
       {{"Não é permitido o cancelamento da(s) nota(s) 1010 pois somente é permitido o cancelamento de notas fiscais "
         "Autorizadas! ",
         ui::TMsgDlgType::mtWarning}},
       false, "P"},
      {"return occurrence",
       [this] {
         // The occurrence is tied to order 100 and so to the invoice. After the notice a second
         // box asks for a selection, since the one invoice may not be used.
         fx->Seed("KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM",
                  {{{"ID_BOLETIM_OCORRENCIA_DEV_ITEM", 1}, {"SEQUENCIAL_PEDIDO", 100}}});
       },
       {{"Nota fiscal [00001010] \rcontem Ocorrencia de Devolução não podendo ser cancelada!",
         ui::TMsgDlgType::mtInformation},
        {"Atenção! Selecione uma nota para prosseguir! ", ui::TMsgDlgType::mtWarning}},
       false},
      {"slaughter tally closed", [] {},
       {{"Atenção! Operação não permitida, Data de Abate está fechada na Apuração do Mapa de Abate SIGSIF. Caso seja "
         "necessário reabra a apuração.!",
         ui::TMsgDlgType::mtWarning}},
       false},
      {"listed on an authorised manifest",
       [this] {
         // Manifest 1 is authorised and lists invoice 10. The two rows are needed together, as the
         // second one makes the link.
         fx->Seed("KORVA_FIS.MDFE", {{{"ID_MDFE", 1}, {"CODIGO_EMPRESA", 1}, {"SITUACAO_MDFE", "A"}}});
         fx->Seed("KORVA_FIS.MDFE_DOCUMENTO", {{{"ID_MDFE_DOCUMENTO", 1}, {"ID_MDFE", 1}, {"ID_NOTA_FISCAL", 10}}});
       },
       {{kConfirma, ui::TMsgDlgType::mtConfirmation},
        {"Atenção! A Nota Fiscal não poderá ser cancelada pois está ligada a um MDFe que está com a situação "
         "\"Autorizada\"!",
         ui::TMsgDlgType::mtWarning}},
       true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Every table that a case may fill is emptied, so that the occurrence of one case can't block
    // the next.
    for (const char* tabela : {"KORVA_NFE.NOTA_FISCAL", "KORVA_MAT.NOTA_SAIDA", "KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM",
                               "KORVA_FIS.MDFE", "KORVA_FIS.MDFE_DOCUMENTO"})
      fx->Exec(std::string("DELETE FROM ") + tabela);
    Nota(10, 100);
    // Has to follow Nota, because the first case updates the row Nota inserts.
    c.prepara();
    // mrYes is passed for every box but matters only for the confirmation in the manifest case.
    for (const auto& [texto, tipo] : c.caixas) dialogs->Expect(texto, tipo, ui::mrYes);
    std::function<void(TF_eDocCancelamento&)> dialogo;
    if (c.dialogo) dialogo = [](TF_eDocCancelamento& d) { Confirma(d); };
    Executa([&](TF_eDoc& f) {
      // This case is set up on the window itself, which exists only while the handler runs. That
      // is why its `prepara` is empty and the case is recognised by name.
      f.V_ValidaSigSifApuracaoFechamentoAbate = std::string(c.nome) == "slaughter tally closed";
      Cancela(f);
      EXPECT_TRUE(f.btnCancela->Enabled());
    }, dialogo, 0, 10);
    EXPECT_EQ(Linha(10, "SITUACAO"), c.situacao);
    EXPECT_TRUE(manager->Requests("nfe/cancela").empty());
    // The statement log isn't cleared between the cases, so a cancellation made by any earlier one
    // would show up here too.
    EXPECT_TRUE(Cancelamentos().empty());
  }
}

// Both invoices are ticked, but the warning names 1011 alone. Invoice 1010, which could be
// cancelled, is not processed either, and neither the confirmation nor the dialog is scripted.
TEST_F(CancelamentoTest, OneUnauthorisedInvoiceOfTheLoadListRefusesTheWholeSelection) {
  Nota(10, 100);
  Nota(11, 200, "P");
  dialogs->Expect("Não é permitido o cancelamento da(s) nota(s) 1011 pois somente é permitido o cancelamento de "
                  "notas fiscais Autorizadas! ",
                  ui::TMsgDlgType::mtWarning);
  Executa(Cancela);
  EXPECT_EQ(Linha(10, "SITUACAO"), "A");
  EXPECT_TRUE(manager->Requests("nfe/cancela").empty());
}

// --- the dialog on load lists --------------------------------------------------------------------------

TEST_F(CancelamentoTest, NewBillingTransfersTheShippedBoxesAndAConfirmedDialogKeepsThem) {
  // Order 100 is the origin and 200 the destination. The three boxes move before the cancellation
  // is confirmed, and confirming makes the move final.
  Nota(10, 100);
  dialogs->Expect(kConfirma, ui::mrYes);
  dialogs->Expect("Transferência Concluída", ui::TMsgDlgType::mtInformation);
  auto dialogo = [](TF_eDocCancelamento& d) {
    EXPECT_TRUE(d.pnlMotivoCancelamento->Visible());
    EXPECT_TRUE(d.pnlPedidoDestino->Visible());
    EXPECT_FALSE(d.pnlRecepcaoFisica->Visible());
    EXPECT_FALSE(d.pnlDocumentosItensLeitor->Visible());
    EXPECT_FALSE(d.edtPedidoDestino->Enabled());
    // Choosing this motive is what enables the destination field, and it also shows the transfer
    // button.
    ASSERT_TRUE(UiDriver::Click(*d.rdbNovoFaturamento));
    EXPECT_TRUE(d.edtPedidoDestino->Enabled());
    EXPECT_TRUE(d.btnTranferenciaExpedicao->Visible());
    Destino(d, "200");
    // Opens the transfer screen that the last argument of Executa closes. The checkbox is ticked
    // afterwards, which marks the transfer as done.
    ASSERT_TRUE(UiDriver::Click(*d.btnTranferenciaExpedicao));
    EXPECT_TRUE(d.ckbRealizaTransferencia->Checked());
    Confirma(d);
  };
  Executa([](TF_eDoc& f) {
    Cancela(f);
    // The filter the dialog puts on the selection must be gone when it closes, because the manager
    // goes on using the same query.
    EXPECT_FALSE(f.Q_NFeSelecionada.Filtered());
  }, dialogo, 1);
  // Each pair is "box:order item". Box 700001 was on item 1001 of order 100 and is now on 2001 of
  // order 200.
  EXPECT_EQ(Caixas(), "700001:2001 700002:2001 700003:2002");
  // The control entries read "box:from>to:user" and remain after a confirmed dialog.
  EXPECT_EQ(Controles(), "700001:100>200:KORVA 700002:100>200:KORVA 700003:100>200:KORVA");
  EXPECT_EQ(Linha(10, "SITUACAO"), "C");
  // The new billing is recorded as motive N together with destination 200.
  EXPECT_EQ(Cancelamentos(), std::vector<std::string>{"ID_NOTA_FISCAL=10 REIMPRIME_NOTA=0 JUSTIFICATIVA=Pedido "
                                                      "trocado pelo cliente MOTIVO_CANCELAMENTO=N "
                                                      "ID_RECEPCAO_FISICA=null SEQUENCIA_PEDIDO_DESTINO=200"});
}

// Two transfers are made and both are undone, the first by typing another destination and the
// second by leaving the dialog. The invoice stays authorised throughout.
TEST_F(CancelamentoTest, ANewDestinationOrLeavingUndoesTheTransfer) {
  Nota(10, 100);
  // Order 280 is a second valid destination on the same load list, with items for products 10 and
  // 11 to receive the boxes.
  Pedido(280, 77);
  Item(2801, 280, 10);
  Item(2802, 280, 11);
  dialogs->Expect(kConfirma, ui::mrYes);
  dialogs->Expect("Transferência Concluída", ui::TMsgDlgType::mtInformation);
  dialogs->Expect("Transferência Concluída", ui::TMsgDlgType::mtInformation);
  auto dialogo = [this](TF_eDocCancelamento& d) {
    UiDriver::Click(*d.rdbNovoFaturamento);
    Destino(d, "200");
    UiDriver::Click(*d.btnTranferenciaExpedicao);
    EXPECT_EQ(Caixas(), "700001:2001 700002:2001 700003:2002");
    // Another destination takes the boxes back first.
    Destino(d, "280");
    // The boxes are back on order 100's items before the second transfer starts. The tick and the
    // control entries are gone as well, so the new transfer starts from the original state.
    EXPECT_EQ(Caixas(), "700001:1001 700002:1001 700003:1002");
    EXPECT_FALSE(d.ckbRealizaTransferencia->Checked());
    EXPECT_EQ(Controles(), "");
    UiDriver::Click(*d.btnTranferenciaExpedicao);
    EXPECT_EQ(Caixas(), "700001:2801 700002:2801 700003:2802");
    // Leaves without confirming. The checks after Executa show that this returns the boxes and
    // deletes the entries.
    UiDriver::Click(*d.SpeedButton3);  // "&Sair"
  };
  Executa(Cancela, dialogo, 2);
  EXPECT_EQ(Caixas(), "700001:1001 700002:1001 700003:1002");
  EXPECT_EQ(Controles(), "");
  EXPECT_EQ(Linha(10, "SITUACAO"), "A");
  EXPECT_TRUE(manager->Requests("nfe/cancela").empty());
  // This flag is shared data that outlives the window, so it must not stay set after a dialog that
  // was left.
  EXPECT_FALSE(nf::edoc::TF_eDoc::DadosCancelamento().cancelamento_nota);
}

TEST_F(CancelamentoTest, ConfirmationRefusesWhatTheMotiveLacks) {
  Nota(10, 100);
  // With this parameter on, giving up the sale requires a reception, and the dialog shows its
  // panel.
  fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET EXIGE_RECEPCAO_CANCELAMENTO = 1");
  dialogs->Expect(kConfirma, ui::mrYes);
  // Listed in the order in which the dialog handler below provokes them: no motive, no
  // destination, boxes not transferred, no reception.
  for (const char* aviso :
       {"ATENÇÃO! Informe o Motivo do Cancelamento. Por favor verifique!",
        "ATENÇÃO! Para o motivo \"Novo Faturamento\" é obrigatório informar uma Pedido de Destino e o mesmo se "
        "encontra sem preenchimento! Por favor, verifique!",
        "ATENÇÃO!\rNão é possível prosseguir com o Cancelamento porque restaram itens da expedição pra serem "
        "transferidos para o Pedido de Destino! Por favor, clique novamente em \"Transferência Expedição.",
        "ATENÇÃO! Para o motivo \"Desistência da Venda\" é obrigatório informar uma Recepção Física encerrada e a "
        "mesma se encontra sem preenchimento! Por favor, verifique!"})
    dialogs->Expect(aviso, ui::TMsgDlgType::mtWarning);
  auto dialogo = [](TF_eDocCancelamento& d) {
    EXPECT_TRUE(d.pnlRecepcaoFisica->Visible());
    Confirma(d);  // no motive
    UiDriver::Click(*d.rdbNovoFaturamento);
    Confirma(d);  // no destination
    // The destination is valid now, so the next refusal can concern only the boxes that have not
    // been moved.
    Destino(d, "200");
    Confirma(d);  // not transferred
    // Changing the motive clears the destination and enables the reception field, so an answer
    // given for the old motive can't remain.
    UiDriver::Click(*d.rdbDesistenciaVenda);
    EXPECT_EQ(d.edtPedidoDestino->Text(), "");
    EXPECT_TRUE(d.edtRecepcaoFisica->Enabled());
    Confirma(d);  // no reception
    EXPECT_TRUE(d.Visible());
    UiDriver::Click(*d.SpeedButton3);
  };
  Executa(Cancela, dialogo);
  EXPECT_EQ(Linha(10, "SITUACAO"), "A");
  EXPECT_TRUE(Cancelamentos().empty());
}

// All five destinations are refused with a warning, but in different ways: some also raise EAbort,
// and one clears the field. No box may have moved at the end.
TEST_F(CancelamentoTest, DestinationOrdersAreCheckedWhenTyped) {
  Nota(10, 100);
  // Load list 78 is already shipped, which rules out order 250.
  fx->Seed("KORVA_VEN.ROMANEIO", {{{"SEQUENCIAL_ROMANEIO", 78}, {"CODIGO_EMPRESA", 1}, {"EXPEDIDO", 1}}});
  Pedido(250, 78);
  Item(2501, 250, 10);
  Pedido(251, 78);
  Item(2511, 251, 10);
  // Order 251 isn't typed in any case. Its box 720001 is in the final comparison and must still be
  // on item 2511.
  Caixa(5101, 2511, 720001, 10, 18);
  Pedido(260, 77);
  Item(2601, 260, 12);
  // Product 12 belongs to a product group, which makes order 260 one with composition or similar
  // items.
  fx->Seed("KORVA_VEN.GRUPO_PRODUTO", {{{"ID_GRUPO_PRODUTO", 1}, {"SEQUENCIAL_PRODUTO", 12}}});
  Pedido(270, 77);
  Item(2701, 270, 10);
  // Box 730001 already sits on order 270's item, and that makes the order count as shipped.
  Caixa(5201, 2701, 730001, 10, 18);
  struct Caso {
    const char* pedido;
    std::string aviso;
    bool aborta;
    const char* texto;  // the edit afterwards
  };
  const Caso casos[] = {
      {"100", "O Pedido de Destino informado não pode ser o mesmo que o Pedido Origem! ", false, "100"},
      {"999",
       "Não é possível cancelar a Nota porque o Pedido informado não é valido, não possui Romaneio ou não está na "
       "situação de Aprovado! Por favor, verifique!",
       true, "999"},
      {"250", "Não é possível cancelar a Nota porque o Pedido informado possui Romaneio Expedido! Por favor, verifique!",
       true, ""},
      {"260",
       "O Pedido de Destino informado possui itens de Composição ou Similares e será obrigado a fazer a transferência "
       "de produtos Expedidos manualmente! ",
       true, "260"},
      {"270", "Não é possível cancelar a Nota porque o Pedido informado já esta expedido! Por favor, verifique!", false,
       "270"},
  };
  dialogs->Expect(kConfirma, ui::mrYes);
  for (const Caso& c : casos) dialogs->Expect(c.aviso, ui::TMsgDlgType::mtWarning);
  auto dialogo = [&](TF_eDocCancelamento& d) {
    UiDriver::Click(*d.rdbNovoFaturamento);
    for (const Caso& c : casos) {
      SCOPED_TRACE(c.pedido);
      // Raised gives the message of the EAbort, or an empty string when the exit handler ends
      // normally. Order 250 expects an abort, while orders 100 and 270 only warn.
      EXPECT_EQ(testkit::Raised<core::EAbort>([&] { Destino(d, c.pedido); }), c.aborta ? "Operation aborted" : "");
      EXPECT_EQ(d.edtPedidoDestino->Text(), c.texto);
      // Stays 0 after each refusal, so no refused order is remembered as the destination.
      EXPECT_EQ(d.oldPedido, 0);
    }
    UiDriver::Click(*d.SpeedButton3);
  };
  Executa(Cancela, dialogo);
  EXPECT_EQ(Caixas(), "700001:1001 700002:1001 700003:1002 720001:2511 730001:2701");
}

TEST_F(CancelamentoTest, GivingUpTheSaleNeedsAClosedReception) {
  Nota(10, 100);
  fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET EXIGE_RECEPCAO_CANCELAMENTO = 1");
  const core::Variant dia = core::Variant::FromDate(core::EncodeDate(2026, 3, 1));
  // Both receptions belong to stock note 510, the one of invoice 10. Reception 31 has a closing
  // date and 32 has none, and that is the difference the dialog must notice.
  fx->Seed("KORVA_VEN.RECEPCAO_PRODUTO",
           {{{"ID_RECEPCAO_PRODUTO", 31}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_NOTA_SAIDA", 510}, {"TIPO_RECEPCAO", "N"},
             {"DATA_RECEPCAO", dia}, {"DATA_ENCERRAMENTO", dia}},
            {{"ID_RECEPCAO_PRODUTO", 32}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_NOTA_SAIDA", 510}, {"TIPO_RECEPCAO", "N"},
             {"DATA_RECEPCAO", dia}}});
  fx->Seed("KORVA_VEN.ITEM_RECEPCAO_PRODUTO", {{{"ID_ITEM_RECEPCAO_PRODUTO", 1}, {"ID_RECEPCAO_PRODUTO", 31}},
                                               {{"ID_ITEM_RECEPCAO_PRODUTO", 2}, {"ID_RECEPCAO_PRODUTO", 32}}});
  dialogs->Expect(kConfirma, ui::mrYes);
  dialogs->Expect("Não é possível cancelar a Nota porque a Recepção Física informada não foi Encerrado! Por favor, "
                  "verifique!",
                  ui::TMsgDlgType::mtWarning);
  auto dialogo = [](TF_eDocCancelamento& d) {
    UiDriver::Click(*d.rdbDesistenciaVenda);
    // The open reception is tried first. It aborts the exit handler but not the dialog, so 31 can
    // be typed afterwards.
    d.edtRecepcaoFisica->SetText("32");
    EXPECT_EQ(testkit::Raised<core::EAbort>([&] { d.edtRecepcaoFisicaExit(d.edtRecepcaoFisica); }),
              "Operation aborted");
    d.edtRecepcaoFisica->SetText("31");
    d.edtRecepcaoFisicaExit(d.edtRecepcaoFisica);
    Confirma(d);
  };
  Executa(Cancela, dialogo);
  EXPECT_EQ(Linha(10, "SITUACAO"), "C");
  // Motive D is stored with reception 31 and without a destination, the reverse of a new billing.
  EXPECT_EQ(Cancelamentos(), std::vector<std::string>{"ID_NOTA_FISCAL=10 REIMPRIME_NOTA=0 JUSTIFICATIVA=Pedido "
                                                      "trocado pelo cliente MOTIVO_CANCELAMENTO=D "
                                                      "ID_RECEPCAO_FISICA=31 SEQUENCIA_PEDIDO_DESTINO=null"});
  // Giving up the sale moves no boxes, so they are still on order 100's items.
  EXPECT_EQ(Caixas(), "700001:1001 700002:1001 700003:1002");
}

// With several invoices, one destination or reception for all is not enough. The dialog shows a
// grid instead of the single field and checks each invoice, stopping at the first one without an
// answer.
TEST_F(CancelamentoTest, SeveralInvoicesWithReaderItemsEachNeedTheirOwnAnswer) {
  fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET EXIGE_RECEPCAO_CANCELAMENTO = 1");
  Pedido(400, 77);
  // The "M" item has no boxes from the reader, so invoice 12 needs no answer and is left out of
  // the dialog's list.
  Item(4001, 400, 10, "", "M");  // loaded by hand: no reader items
  // Serves as the destination that is entered later for the first invoice.
  Pedido(280, 77);
  Item(2801, 280, 10);
  Nota(10, 100);
  Nota(11, 200);
  Nota(12, 400);
  dialogs->Expect(kConfirma, ui::mrYes);
  dialogs->Expect("ATENÇÃO!\rPara o motivo \"Desistência da Venda\" é obrigatório informar uma Recepção Física "
                  "encerrada para Documento Nº 1010,\r e a mesma se encontra sem preenchimento! Por favor, verifique!",
                  ui::TMsgDlgType::mtWarning);
  dialogs->Expect("ATENÇÃO!\rPara o motivo \"Novo Faturamento\" é obrigatório informar um Pedido de Destino para "
                  "Documento Nº 1011,\r e o mesmo se encontra sem preenchimento! Por favor, verifique!",
                  ui::TMsgDlgType::mtWarning);
  auto dialogo = [](TF_eDocCancelamento& d) {
    EXPECT_TRUE(d.vVariosDocumentosComLeitor);
    EXPECT_FALSE(d.pnlDocumentosItensLeitor->Visible());  // until a motive is chosen
    EXPECT_FALSE(d.pnlPedidoDestino->Visible());
    // The dialog works on the manager's own query, reached here through the global window. Its
    // filter leaves 2 of the 3 selected invoices.
    db::TQuery& sel = nf::edoc::F_eDoc->Q_NFeSelecionada;
    EXPECT_EQ(sel.RecordCount(), 2);  // only the invoices with reader items
    // The chosen motive decides which grid column appears: the reception here, then the
    // destination and the transfer for a new billing.
    UiDriver::Click(*d.rdbDesistenciaVenda);
    EXPECT_TRUE(d.pnlDocumentosItensLeitor->Visible());
    EXPECT_TRUE(d.cxGrid2Level1NotasFatRecepcaoFisica->Visible);
    EXPECT_FALSE(d.cxGrid2Level1NotasFatPedidoDestino->Visible);
    Confirma(d);
    UiDriver::Click(*d.rdbNovoFaturamento);
    EXPECT_TRUE(d.cxGrid2Level1NotasFatPedidoDestino->Visible);
    EXPECT_TRUE(d.cxGrid2Level1NotasFatTransferenciaExpedicao->Visible);
    // Only the first invoice, 1010, gets a destination. The next confirmation passes it and stops
    // at 1011, which is why the second warning names that number.
    sel.First();
    sel.Edit();
    sel.FieldByName("SEQUENCIAL_PEDIDO_DESTINO").SetAsInteger(280);
    sel.Post();
    Confirma(d);
    UiDriver::Click(*d.SpeedButton3);
  };
  Executa([](TF_eDoc& f) {
    Cancela(f);
    // After leaving the dialog the filter is off and all 3 invoices are visible again, including
    // the one without reader items.
    EXPECT_FALSE(f.Q_NFeSelecionada.Filtered());
    EXPECT_EQ(f.Q_NFeSelecionada.RecordCount(), 3);
  }, dialogo);
  EXPECT_TRUE(Cancelamentos().empty());
}

}  // namespace
}  // namespace edoctest
