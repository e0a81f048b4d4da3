// The CT-e cancellation, number voiding, e-mail, XML export, modes and
// status against the local document manager.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "edoc/eDocCancelamento.h"
#include "edoc/eDocInutilizacaoCTe.h"
#include "edoc/tests/CTeFixture.h"

namespace edoctest {
namespace {

using nf::edoc::TF_eDoc;
using nf::edoc::TF_eDocCancelamento;
using nf::edoc::TF_Inutilizacao_CTe;
using testkit::UiDriver;

// Shared by Cancela and by the sales parameters test, which scripts its own windows. Both answer
// this box with mrYes.
const char* kConfirmaCancelamento = "Deseja realmente Cancelar esta(s) CTe(s)?";
// 28 characters, so it passes the length check that the NF-e tests show this dialog making (14
// refused, 15 accepted). The ç also has to come back unchanged from both the request and the
// database column.
const char* kJustificativa = "Frete lançado em duplicidade";

// The fixture puts each CT-e in two places, a database row and a document of the manager, and the
// tests compare both after the run. Cancela scripts the whole conversation first and opens the
// manager window last, because the handlers run while the windows are open. The cancellation
// dialog's handler therefore runs inside the click made by the F_eDoc handler.
class CancelamentoCTeTest : public CTeTest {
protected:
  // CT-e `id` authorised, in the database and in the manager.
  void Autorizado(int id, const testkit::Row& extra = {}) {
    // The row and the document must describe the same CT-e: id 1 has number 2001 and key
    // ChaveCTe(2001) on both sides. `extra` changes the database row only.
    SeedCTe(id, "A", extra);
    peers::ManagedDocument d;
    d.Kind = "cte";
    d.Chave = ChaveCTe(2000 + id);
    d.Numero = std::to_string(2000 + id);
    d.Serie = "1";
    d.Situacao = "AUTORIZADA";
    d.Cstat = "100";
    d.Motivo = "Autorizado o uso do CT-e";
    d.Protocolo = "135260000000050";
    // Ten minutes before the 10:00:00 that the tests expect as cancellation date, so the two dates
    // can't be mistaken for each other.
    d.DtAutorizacao = "02/03/2026 09:50:00";
    manager->PutDocument(d);
  }
  // Clicks "Cancela", answers Yes and confirms the dialog with
  // `justificativa`; `caixas` are the boxes expected after.
  using Caixas = std::vector<std::pair<std::string, ui::TMsgDlgType>>;
  // `depois` looks at the window after the click has returned. By then the nested dialog has
  // closed and the log is complete. An empty `caixas` means that the confirmation is the one box
  // expected.
  void Cancela(std::function<void(TF_eDoc&)> depois, const std::string& justificativa = kJustificativa,
               const Caixas& caixas = {}) {
    dialogs->Expect(kConfirmaCancelamento, ui::TMsgDlgType::mtConfirmation, ui::mrYes);
    for (const auto& [texto, tipo] : caixas) dialogs->Expect(texto, tipo);
    // `depois` is captured by value, so the stored handler doesn't depend on this function's
    // parameters.
    host->Expect("F_eDoc", [depois](ui::TForm& f) {
      auto& e = static_cast<TF_eDoc&>(f);
      UiDriver::Click(*e.b_SelecionarTodos);
      EXPECT_TRUE(UiDriver::Click(*e.btnCancela));
      if (depois) depois(e);
      return ui::mrCancel;
    });
    // B_Sair is the button that confirms, whatever its name suggests. The mrCancel returned here
    // only ends the handler and doesn't undo the cancellation, as the tests that expect state C
    // show.
    host->Expect("F_eDocCancelamento", [justificativa](ui::TForm& f) {
      auto& d = static_cast<TF_eDocCancelamento&>(f);
      d.MemoJustificativaCancelamento->SetText(justificativa);
      UiDriver::Click(*d.B_Sair);
      return ui::mrCancel;
    });
    CriaGerenciador().gerenciarCTe();
    Libera();
  }
};

// Follows one cancellation from end to end: log, manager's document, request and database row. Log
// entries read "text|colour" with "|negrito" added for bold, so "|verde|negrito" is a bold green
// line without text.
TEST_F(CancelamentoCTeTest, AuthorisedCTeIsCancelledWithProtocolEventXmlAndDate) {
  Autorizado(1);
  Cancela([](TF_eDoc& f) {
    EXPECT_EQ(Log(f), (std::vector<std::string>{"Configurando Cancelamento...|preto",
                                                "Carregando dados Cancelamento...|preto", "Recebendo Retorno...|preto",
                                                "|verde|negrito", "Evento registrado e vinculado a CTe|verde|negrito"}));
  });
  auto doc = manager->Document("cte", ChaveCTe(2001));
  // Must be an ASSERT, since `doc` is dereferenced in the checks that follow.
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->Situacao, "CANCELADA");
  // at(0) throws when no request was recorded, so a cancellation that skipped the manager fails
  // here.
  auto pedido = manager->Requests("cte/cancela").at(0);
  EXPECT_EQ(pedido.Field("Justificativa"), kJustificativa);
  EXPECT_EQ(pedido.Field("CNPJ"), kCnpjEmpresa);
  EXPECT_EQ(pedido.Field("Grupo"), "GRUPO1");
  // Five columns are joined into one string, so a column left empty shows as a gap between two
  // bars. The protocol is taken from the manager's document, which proves that the row stores the
  // one the manager issued.
  EXPECT_EQ(CTe(1, "SITUACAO || '|' || NUMERO_PROTOCOLO_CANCELAMENTO || '|' || JUSTIFICATIVA_CANCELAMENTO || '|' || "
                   "USUARIO_CANCELAMENTO || '|' || TO_CHAR(DATA_CANCELAMENTO, 'DD/MM/YYYY HH24:MI:SS')"),
            "C|" + doc->ProtocoloCancelamento + "|" + kJustificativa + "|KORVA|02/03/2026 10:00:00");
  EXPECT_EQ(CTe(1, "XML_CANCELAMENTO"), doc->XmlCancelamento);
}

// An answer reads "protocol|code|message". Code 101 cancels just as the manager's own 135 does,
// while 573, which comes without a protocol, leaves the CT-e in P and shows the error box.
TEST_F(CancelamentoCTeTest, AnswerCodesDecideBetweenCancelledAndProcessing) {
  struct Caso {
    const char* resposta;  // "" = the manager's own answer (135)
    std::string situacao;
    bool erro;
  };
  std::vector<Caso> casos = {
      {"", "C", false},
      {"135260000000099|101|Cancelamento de CT-e homologado", "C", false},
      {"|573|Rejeição: Duplicidade de evento", "P", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.resposta);
    // Each case seeds CT-e 1 again, so it needs a fresh environment. The calls stay balanced with
    // the framework's own: its SetUp is closed by the first TearDown here, and its final TearDown
    // closes the last SetUp.
    TearDown();
    SetUp();
    Autorizado(1);
    // Must come after SetUp, which starts the case afresh. With an empty `resposta` nothing is
    // scripted and the manager answers by itself.
    if (*c.resposta) manager->ReplyNext(c.resposta, 200, "cte/cancela");
    Cancela(
        [&](TF_eDoc& f) {
          if (!c.erro) return;
          auto log = Log(f);
          // Guards log.back(). An ASSERT inside a lambda leaves the lambda only, so the database
          // checks after Cancela still run.
          ASSERT_GE(log.size(), 2u);
          EXPECT_EQ(log.back(), "Rejeição: Duplicidade de evento|vermelho|negrito");
        },
        kJustificativa,
        c.erro ? Caixas{{"Ocorreu um erro durante o cancelamento da CTe.\rVerifique a mensagem destacada em vermelho "
                         "no campo \"Progresso\" !",
                         ui::TMsgDlgType::mtError}}
               : Caixas{});
    EXPECT_EQ(CTe(1, "SITUACAO"), c.situacao);
    // A refused cancellation leaves no trace of the database cancellation.
    if (c.erro) {
      // CTe gives "<null>" for a column without a value. The state does change to P, but no
      // protocol is kept.
      EXPECT_EQ(CTe(1, "NUMERO_PROTOCOLO_CANCELAMENTO"), "<null>");
    }
  }
}

// A single CT-e in state D is enough to refuse the whole selection, including the authorised 2001.
// The warning names 2002 alone. No confirmation and no dialog are scripted because the refusal
// comes before both.
TEST_F(CancelamentoCTeTest, RefusalsLeaveTheCTeAsItWas) {
  Autorizado(1);
  SeedCTe(2, "D");
  dialogs->Expect("Não é permitido o cancelamento da(s) CTe(s) 2002 pois somente é permitido o cancelamento de CTe "
                  "Autorizadas! ",
                  ui::TMsgDlgType::mtWarning);
  AbreCTe([](TF_eDoc& f) { ASSERT_TRUE(UiDriver::Click(*f.btnCancela)); });
  EXPECT_TRUE(manager->Requests("cte/cancela").empty());
  EXPECT_EQ(CTe(1, "SITUACAO"), "A");
}

// A manifest in state A blocks the cancellation and one in state D lets it through. All other data
// is the same in both rounds, so the manifest's state alone makes the difference.
TEST_F(CancelamentoCTeTest, ActiveManifestBlocksTheCancellationButATypedOneDoesNot) {
  for (const char* situacaoMDFe : {"A", "D"}) {
    SCOPED_TRACE(situacaoMDFe);
    TearDown();
    SetUp();
    Autorizado(1);
    fx->Seed("KORVA_FIS.MDFE", {{{"ID_MDFE", 9}, {"CODIGO_EMPRESA", 1}, {"SITUACAO_MDFE", situacaoMDFe}}});
    // This row links the CT-e to the manifest: ID_CTE 1 on manifest 9.
    fx->Seed("KORVA_FIS.MDFE_DOCUMENTO", {{{"ID_MDFE_DOCUMENTO", 1}, {"ID_MDFE", 9}, {"ID_CTE", 1}}});
    const bool bloqueia = std::string(situacaoMDFe) == "A";
    Caixas caixas;
    if (bloqueia)
      caixas.push_back({"Atenção! O CTe não poderá ser cancelado pois está ligado a um MDFe que está com a situação "
                        "\"Autorizada\"!",
                        ui::TMsgDlgType::mtWarning});
    // The confirmation and the justification dialog are scripted in the blocked round too. The
    // manifest is thus checked after the user has confirmed, but before anything is sent.
    Cancela(nullptr, kJustificativa, caixas);
    EXPECT_EQ(CTe(1, "SITUACAO"), bloqueia ? "A" : "C");
    EXPECT_EQ(manager->Requests("cte/cancela").size(), bloqueia ? 0u : 1u);
  }
}

TEST_F(CancelamentoCTeTest, CTeIssuedOutsideTheSystemIsCancelledInTheDatabaseOnly) {
  // Category 2 marks the CT-e as issued outside. Autorizado still gives the manager an authorised
  // document, so the missing request can't be explained by a missing document.
  Autorizado(1, {{"ID_CATEGORIA_CTE", 2}});
  Cancela(nullptr);
  EXPECT_TRUE(manager->Requests("cte/cancela").empty());
  EXPECT_EQ(CTe(1, "SITUACAO"), "C");
}

// --- voiding --------------------------------------------------------------------------------

class InutilizacaoCTeTest : public CTeTest {
protected:
  // The base SetUp has to run first, as `fx` and SeedCTe depend on it. The permitted company 1 is
  // the one Inutiliza picks in the window's combo.
  void SetUp() override {
    CTeTest::SetUp();
    fx->Seed("KORVA.EMPRESAS_PERMITIDAS", {{{"CODIGO_EMPRESA", 1}}});
    SeedCTe(1, "A");
  }
  // Opens the voiding window from the CT-e page; `acao` fills and sends.
  void Inutiliza(std::function<void(TF_Inutilizacao_CTe&)> acao) {
    // This click opens the voiding window, so the second handler runs nested inside the first.
    // Both must be scripted before gerenciarCTe.
    host->Expect("F_eDoc", [](ui::TForm& f) {
      EXPECT_TRUE(UiDriver::Click(*static_cast<TF_eDoc&>(f).btnInutiliza));
      return ui::mrCancel;
    });
    host->Expect("F_Inutilizacao_CTe", [acao](ui::TForm& f) {
      auto& w = static_cast<TF_Inutilizacao_CTe&>(f);
      // Setting the key is followed by an explicit call of the close-up handler, as a user's
      // choice in the list would cause. The company must be chosen before `acao` runs: the first
      // test then finds emitter 5001 already filled in.
      w.DBLookupComboBox1->SetKeyValue(core::Variant(1));
      w.DBLookupComboBox1CloseUp(w.DBLookupComboBox1);
      acao(w);
      return ui::mrCancel;
    });
    CriaGerenciador().gerenciarCTe();
    Libera();
  }
  // Writes straight into the entry record behind the window, always with series 1. It opens no
  // record for editing itself, so it relies on the window having one ready.
  static void Preenche(TF_Inutilizacao_CTe& w, const char* inicio, const char* fim, const std::string& motivo) {
    db::TDataSet& r = w.Q_inutilizacaoCTe;
    r.FieldByName("SERIE").SetAsString("1");
    r.FieldByName("NUMERO_INICIAL").SetAsString(inicio);
    r.FieldByName("NUMERO_FINAL").SetAsString(fim);
    r.FieldByName("MOTIVO").SetAsString(motivo);
  }
  // Every test here expects this question, even with an invalid reason or range, because the
  // window asks it before it checks the entries.
  const char* kPergunta = "Deseja realmente Inutilizar essa faixa de numeração?";
};

// A range of one number, 2010 to 2010, is valid, since start and end may be equal. The test
// follows it through the request, the manager's list and the stored row.
TEST_F(InutilizacaoCTeTest, AcceptedRangeIsStoredWithItsProtocolAndListed) {
  dialogs->Expect(kPergunta, ui::TMsgDlgType::mtConfirmation, ui::mrYes);
  dialogs->Expect("Inutilizacao de numero homologado", ui::TMsgDlgType::mtInformation);
  Inutiliza([](TF_Inutilizacao_CTe& w) {
    EXPECT_EQ(w.edtEmitente->Value(), 5001);
    Preenche(w, "2010", "2010", "Numero saltado!");  // 15 characters pass
    UiDriver::Click(*w.B_Grava);
    // Checked while the window is still open: the saved range is already listed, and the entry
    // record is blank again for the next one.
    EXPECT_EQ(w.Q_Inutilizacoes.RecordCount(), 1);
    EXPECT_TRUE(w.Q_inutilizacaoCTe.FieldByName("SERIE").IsNull());
  });
  auto voided = manager->Voided();
  // Must stop the test on failure, because voided[0] is read below.
  ASSERT_EQ(voided.size(), 1u);
  auto pedido = manager->Requests("cte/inutiliza").at(0);
  // The request carries the year in two digits: 2026 is sent as "26".
  EXPECT_EQ(pedido.Field("Ano"), "26");
  EXPECT_EQ(pedido.Field("cnpj"), kCnpjEmpresa);
  EXPECT_EQ(pedido.Field("CTIni"), "2010");
  // ID_ENTIDADE_EMIT holds the entity's internal id, 500, and not the code 5001 that the window
  // shows. The protocol has to be the one the manager gave.
  EXPECT_EQ(fx->Scalar("SELECT SERIE || '|' || NUMERO_INICIAL || '|' || NUMERO_FINAL || '|' || MOTIVO || '|' || "
                       "CODIGO_EMPRESA || '|' || ID_ENTIDADE_EMIT || '|' || NUMERO_PROTOCOLO FROM "
                       "KORVA_FIS.CTE_INUTILIZACAO")
                .AsString(),
            "1|2010|2010|Numero saltado!|1|500|" + voided[0].Protocolo);
  // The last protocol can still be read after the window has closed.
  EXPECT_EQ(nf::edoc::UltimoProtocoloInutilizacaoCTe(), voided[0].Protocolo);
}

// The first two cases fail on the entries and send nothing. The other two reach the manager and
// are refused, and they must not leave a row either. "Numero saltado" has 14 characters, one fewer
// than the reason accepted in the test above.
TEST_F(InutilizacaoCTeTest, EntryChecksAndManagerRefusalsSendOrStoreNothing) {
  struct Caso {
    const char* nome;
    const char* inicio;
    const char* fim;
    std::string motivo;
    // An answer split by commas shows its third part only: "ERRO,Lote 12,Série não autorizada"
    // becomes "Série não autorizada". The answer with bars is shown whole, and its code 102
    // doesn't make it an acceptance because the text says REJEICAO.
    const char* resposta;  // the manager's scripted answer ("" none)
    std::string mensagem;
    ui::TMsgDlgType tipo;
    bool enviado;
  };
  std::vector<Caso> casos = {
      {"motivo curto", "5", "6", "Numero saltado", "", "O Campo motivo deve ser preenchido e ter mais de 15 caracteres!",
       ui::TMsgDlgType::mtError, false},
      {"faixa invertida", "9", "8", "Numeração pulada no faturamento", "",
       "O campo faixa inicial não pode ser maior que o campo faixa final!", ui::TMsgDlgType::mtWarning, false},
      {"três partes", "5", "6", "Numeração pulada no faturamento", "ERRO,Lote 12,Série não autorizada",
       "Problemas ao inutilizar faixa de numeração!\rSérie não autorizada", ui::TMsgDlgType::mtError, true},
      {"rejeição com 102", "5", "6", "Numeração pulada no faturamento", "9|102|REJEICAO: faixa já inutilizada",
       "Problemas ao inutilizar faixa de numeração!\r9|102|REJEICAO: faixa já inutilizada", ui::TMsgDlgType::mtError,
       true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TearDown();
    SetUp();
    if (*c.resposta) manager->ReplyNext(c.resposta, 200, "cte/inutiliza");
    dialogs->Expect(kPergunta, ui::TMsgDlgType::mtConfirmation, ui::mrYes);
    dialogs->Expect(c.mensagem, c.tipo);
    Inutiliza([&](TF_Inutilizacao_CTe& w) {
      Preenche(w, c.inicio, c.fim, c.motivo);
      UiDriver::Click(*w.B_Grava);
    });
    EXPECT_EQ(manager->Requests("cte/inutiliza").size(), c.enviado ? 1u : 0u);
    // Checked for the sent cases as well: a request that went out is no reason to store the range.
    EXPECT_EQ(fx->Count("KORVA_FIS.CTE_INUTILIZACAO"), 0);
  }
}

TEST_F(InutilizacaoCTeTest, EmitterOfAnotherTaxpayerIsRefusedBeforeTheRequest) {
  fx->Seed("KORVA_VEN.ENTIDADE", {{{"ID_ENTIDADE", 510}, {"CODIGO_ENTIDADE", 5101}, {"NOME", "Transportadora Alheia"},
                                   {"CPF_CNPJ", "99.888.777/0001-66"}}});
  fx->Seed("KORVA_VEN.TRANSPORTADORA", {{{"ID_TRANSPORTADORA", 51}, {"ID_ENTIDADE", 510},
                                         {"GERAR_CONHECIMENTO_TRANSPORTE", 1}}});
  // The manager would accept this taxpayer, so the refusal can come only from the program's own
  // comparison of emitter and company.
  manager->AcceptCnpj("99888777000166");
  dialogs->Expect(kPergunta, ui::TMsgDlgType::mtConfirmation, ui::mrYes);
  dialogs->Expect("Problemas ao inutilizar faixa de numeração!\rO Emitente Transportadora Alheia não pertence à "
                  "empresa 1.",
                  ui::TMsgDlgType::mtError);
  Inutiliza([](TF_Inutilizacao_CTe& w) {
    // The typed code replaces the 5001 filled in with the company. The exit handler is called by
    // hand so that the window takes in the new emitter before saving.
    w.edtEmitente->SetValue(5101);
    w.edtEmitenteExit(w.edtEmitente);
    Preenche(w, "5", "6", "Numeração pulada no faturamento");
    UiDriver::Click(*w.B_Grava);
  });
  EXPECT_TRUE(manager->Requests("cte/inutiliza").empty());
  EXPECT_EQ(fx->Count("KORVA_FIS.CTE_INUTILIZACAO"), 0);
}

// --- e-mail, export, modes and status -------------------------------------------------------------

class AcoesCTeTest : public CTeTest {};

// One click handles both CT-es. 2001 goes out to two addresses, while 2002 has a taker without an
// address and ends in a red log line, which doesn't stop the e-mails of the other.
TEST_F(AcoesCTeTest, EmailGoesToEachInvoicingAddressOfTheTaker) {
  SeedCTe(1, "A");
  // This CT-e names its taker by an entity of its own, 310, which the log reports as the recipient
  // without an e-mail.
  SeedCTe(2, "C", {{"TOMADOR_PAPEL", 4}, {"TOMADOR_ID_ENTIDADE", 310}});
  for (int id : {1, 2}) {
    peers::ManagedDocument d;
    d.Kind = "cte";
    d.Chave = ChaveCTe(2000 + id);
    d.Situacao = id == 1 ? "AUTORIZADA" : "CANCELADA";
    manager->PutDocument(d);
  }
  dialogs->Expect("Deseja reenviar o email da CTe?", ui::TMsgDlgType::mtConfirmation, ui::mrYes);
  AbreCTe([](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnReenvia));
    auto log = Log(f);
    // Searched for anywhere in the log, since only the last line's position is fixed by this test.
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "OK,E-mail enviado para frete@bompreco.com.br! CTe: 2001 ! Destinatário :Supermercado Bom "
                        "Preço Ltda|verde|negrito"),
              log.end());
    EXPECT_EQ(log.back(), "Não existe email cadastrado para destinatário: Atacado Central SA, cte :2002|vermelho|negrito");
  });
  auto emails = manager->Emails();
  ASSERT_EQ(emails.size(), 2u);
  EXPECT_EQ(emails[0].Destinatario, "fiscal@bompreco.com.br");
  EXPECT_EQ(emails[0].Assunto, "Envio de Conhecimento Transporte Eletrônico CT-e: 2001");
  EXPECT_EQ(emails[0].Texto, "Segue em anexo o XML e o PDF do Conhecimento Transporte Eletrônico");
  EXPECT_EQ(emails[0].AnexaPDF, "1");
}

// The first half refuses a CT-e in state G before any question is asked. The second half shows
// that a cancelled one can be exported and that the file equals the manager's XML.
TEST_F(AcoesCTeTest, ExportRefusesADeniedCTeAndSavesTheXmlOfACancelledOne) {
  SeedCTe(1, "G");
  dialogs->Expect("A(s) CTe(s) 2001 selecionada(s) não podem ser exportadas! Somente é permitido exportar XML de CTes "
                  "Autorizadas ou Canceladas! ",
                  ui::TMsgDlgType::mtWarning);
  AbreCTe([](TF_eDoc& f) { ASSERT_TRUE(UiDriver::Click(*f.btnExporta)); });
  EXPECT_TRUE(manager->Requests("cte/xml").empty());

  // CT-e 1 is seeded again with another state, so the first half's data has to go.
  TearDown();
  SetUp();
  SeedCTe(1, "C");
  peers::ManagedDocument d;
  d.Kind = "cte";
  d.Chave = ChaveCTe(2001);
  d.Situacao = "CANCELADA";
  d.Xml = "<cteProc><chave>" + d.Chave + "</chave></cteProc>";
  manager->PutDocument(d);
  // The process id in the folder name keeps test runs that happen at the same time apart.
  const std::string pasta = std::filesystem::temp_directory_path() / ("cte-xml-" + std::to_string(::getpid()));
  std::filesystem::create_directories(pasta);
  dialogs->Expect("Deseja realmente Exportar o XML?", ui::TMsgDlgType::mtConfirmation, ui::mrYes);
  dialogs->ExpectFolder(pasta);
  AbreCTe([](TF_eDoc& f) { ASSERT_TRUE(UiDriver::Click(*f.btnExporta)); });
  // The file is named after the access key. If it is missing, the stream yields an empty string
  // and the comparison below fails.
  std::ifstream in(pasta + "/" + d.Chave + ".xml");
  std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(xml, d.Xml);
  auto pedido = manager->Requests("cte/xml").at(0);
  EXPECT_EQ(pedido.Field("Grupo"), "GRUPO1");
  EXPECT_EQ(pedido.Field("CNPJ"), kCnpjEmpresa);
  std::filesystem::remove_all(pasta);
}

TEST_F(AcoesCTeTest, ModesAndStatusOfTheManagersCTeService) {
  SeedCTe(1, "D");
  dialogs->Expect("Modo de Emissão alterado com sucesso para Contingência FS-DA\rInforme o Motivo da Contingência.",
                  ui::TMsgDlgType::mtInformation);
  AbreCTe([&](TF_eDoc& f) {
    // Must stop on failure, because Items[3] is read next.
    ASSERT_EQ(f.comboModo->Items.Count(), 4);
    EXPECT_EQ(f.comboModo->Items[3], "SVC-SP");
    f.comboModo->SetItemIndex(1);
    // The label "FS-DA" reaches the manager as "FSDA", without the hyphen. The change also opens
    // the box for the contingency's reason.
    f.alterarModoCTe("FS-DA");
    EXPECT_EQ(manager->Mode("cte"), "FSDA");
    EXPECT_TRUE(f.GroupBoxMotivoContingencia->Visible());
    // The configured mode in any letter case is the contingency.
    manager->SetConfig("cte", "ModoOperacao", "fsda");
    manager->SetConfig("cte", "AMBIENTE", "2");
    // The combo is moved away on purpose, so that finding index 1 afterwards proves that
    // retornaModoCTe set it from the configuration.
    f.comboModo->SetItemIndex(0);
    EXPECT_EQ(f.retornaModoCTe(), "CONTINGENCIA");
    EXPECT_EQ(f.comboModo->ItemIndex(), 1);
    EXPECT_EQ(f.lblAmbiente->Caption(), "Homologação");

    struct Caso {
      const char* modo;
      int indice;
    };
    // The order of the cases matters. "NORMAL" isn't recognised here and leaves the combo where
    // SVCSP put it, at 3, while "Normal" selects 0. Placed first, the same case would need another
    // index.
    for (const Caso& c : {Caso{"Normal", 0}, Caso{"SVCSP", 3}, Caso{"NORMAL", 3}, Caso{"FSDA", 1}}) {
      SCOPED_TRACE(c.modo);
      // Builds a status answer of "name=value" lines. The labels show the value without its "107|"
      // prefix, and AMBIENTE loses its closing bar: "2 - Homologação|" is shown as "2 -
      // Homologação".
      f.validarStatusCTe(std::string("[Status]\r\nAMBIENTE=2 - Homologação|\r\nMODOATUAL=") + c.modo +
                         "\r\nSCAN=107|Serviço SCAN em Operação\r\nNORMAL=107|Serviço em Operação\r\n[Estatística]");
      EXPECT_EQ(f.comboModo->ItemIndex(), c.indice);
      EXPECT_EQ(f.GroupBoxMotivoContingencia->Visible(), c.indice == 1);
    }
    EXPECT_EQ(f.lblAmbiente->Caption(), "2 - Homologação");
    EXPECT_EQ(f.lblScan->Caption(), "Serviço SCAN em Operação");
    EXPECT_EQ(f.lblSefaz->Caption(), "Serviço em Operação");
  });
}

}  // namespace
}  // namespace edoctest

namespace edoctest {
namespace {

TEST_F(AcoesCTeTest, TickingARowEnablesTheActionsOfItsSpecies) {
  SeedCTe(1, "A", {{"ESPECIE", "CT"}});
  // Number 1000 puts this CT-e ahead of 2001 in the grid although it is seeded second, so row 0 is
  // this one and row 1 is the CT.
  SeedCTe(2, "A", {{"NUMERO_DOCUMENTO", 1000}, {"ID_CATEGORIA_CTE", 2}});
  AbreCTe([](TF_eDoc& f) {
    // Rows by number: 1000 (CTe issued outside), 2001 (CT).
    UiDriver::Click(*f.b_DesmarcarTodos);
    auto& sel = *f.cxGridDBTCTeAvulso->GetColumnByFieldName("SEL");
    // On the CT row, printing and preview are enabled but sending and cancelling are not. Row 0,
    // ticked later, allows both.
    f.cxGridDBTCTeAvulso->ToggleCheck(1, sel);
    EXPECT_TRUE(f.btnImprime->Enabled());
    EXPECT_TRUE(f.btnPreview->Enabled());
    EXPECT_FALSE(f.btnEnvia->Enabled());
    EXPECT_FALSE(f.btnCancela->Enabled());
    EXPECT_FALSE(f.btnTermoCompromisso->Visible());
    f.cxGridDBTCTeAvulso->ToggleCheck(1, sel);
    EXPECT_FALSE(f.btnImprime->Enabled());  // nothing selected
    f.cxGridDBTCTeAvulso->ToggleCheck(0, sel);
    EXPECT_TRUE(f.btnEnvia->Enabled());
    EXPECT_TRUE(f.btnCancela->Enabled());
  });
}

}  // namespace
}  // namespace edoctest

namespace edoctest {
namespace {

TEST_F(CancelamentoCTeTest, BlankJustificationSendsTheDefaultText) {
  Autorizado(1);
  AbreCTe([](TF_eDoc& f) {
    // The justification lives in data shared through TF_eDoc and not in a window. It is cleared
    // because cancelarCTe is called directly, without the button, the confirmation or the dialog
    // that would fill it.
    TF_eDoc::DadosCancelamento().justificativa.clear();
    f.cancelarCTe(1);
  });
  // The default text must be the same in the request and in the row.
  EXPECT_EQ(manager->Requests("cte/cancela").at(0).Field("Justificativa"), "Erro na Digitação da Nota Fiscal");
  EXPECT_EQ(CTe(1, "SITUACAO || '|' || JUSTIFICATIVA_CANCELAMENTO"), "C|Erro na Digitação da Nota Fiscal");
}

// Parameters changed while the manager is open are those the cancellation
// dialog sees.
TEST_F(CancelamentoCTeTest, SalesParametersAreReadAgainBeforeTheDialog) {
  Autorizado(1);
  // Set by the first handler and used by the second. That works because the dialog opens inside
  // the first handler's click, while the manager window is still alive.
  TF_eDoc* gerenciador = nullptr;
  std::string visto;
  dialogs->Expect(kConfirmaCancelamento, ui::TMsgDlgType::mtConfirmation, ui::mrYes);
  host->Expect("F_eDoc", [&](ui::TForm& f) {
    gerenciador = &static_cast<TF_eDoc&>(f);
    UiDriver::Click(*gerenciador->b_SelecionarTodos);
    // Runs after the window has opened and before the click, so a value of 7 can be seen only if
    // the parameters are read again.
    fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET IMPRIME_RECIBO_PGTO_ENTREGA = 7 WHERE CODIGO_EMPRESA = 1");
    UiDriver::Click(*gerenciador->btnCancela);
    return ui::mrCancel;
  });
  host->Expect("F_eDocCancelamento", [&](ui::TForm& f) {
    // Copied into a string at once, because the window is gone when the last line compares it.
    visto = gerenciador->Q_ParametrosVendas.FieldByName("IMPRIME_RECIBO_PGTO_ENTREGA").AsString();
    auto& d = static_cast<TF_eDocCancelamento&>(f);
    d.MemoJustificativaCancelamento->SetText(kJustificativa);
    UiDriver::Click(*d.B_Sair);
    return ui::mrCancel;
  });
  CriaGerenciador().gerenciarCTe();
  Libera();
  EXPECT_EQ(visto, "7");
}

}  // namespace
}  // namespace edoctest
