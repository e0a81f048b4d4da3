// The manifest (MDF-e) page's actions after the issue, against the local
// document manager: cancellation, closing, adding a driver, the e-mail
// resend, the XML export, the DAMDFE preview and the observations.
#include <filesystem>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "edoc/TiposDocumento.h"
#include "edoc/eDocCancelamento.h"
#include "edoc/eDocObservacao.h"
#include "edoc/tests/MDFeFixture.h"
#include "forms/PesquisaGlobal5.h"
#include "host/SchemaLoader.h"
#include "platform/office/Files.h"
#include "platform/office/Shell.h"
#include "platform/report/tests/PdfProbe.h"
#include "runtime/Globals.h"
#include "testkit/ProgramasGravados.h"

namespace edoctest {
namespace {

using nf::edoc::TF_eDoc;
using nf::edoc::TF_eDocCancelamento;
using nf::edoc::TF_eDocObservacao;
using testkit::UiDriver;

// Drives the buttons of the manifest page and checks what each action leaves behind in the
// database rows, the local document manager, the page's log and the desktop starts. A test seeds
// manifests with Manifesto, scripts the answers to the coming dialogs, then lets AbreMDFe open the
// page with each row ticked and run a lambda that clicks. Dialog answers have to be queued before
// the click that raises them. Database, manager and dialog scripts live in the fixture, so a test
// that needs a clean start in mid-body calls TearDown and SetUp itself.
const char* const kConfirmaCancelamento = "Deseja realmente Cancelar esta(s) MDFe(s)?";
const char* const kConfirmaEncerramento = "Deseja realmente Encerrar esta(s) MDFe(s)?";
// The "&" and "=" are there on purpose: in an unescaped form body they would cut the text into two
// fields.
const char* const kJustificativa = "Frete A&B=C cancelado";
// Written both on the manifest row and in the manager's document, so a request can be checked for
// carrying the number that both sides hold.
const char* const kProtocolo = "135260000000050";

// The desktop's programs: every start recorded.
using Programas = testkit::ProgramasGravados;

// Adds to the manifest fixture a driver search form, a scratch folder for temporary files and a
// recorder in place of real program starts. All three are reached through globals or setters, so
// TearDown has to unhook what SetUp installed.
class MDFeEventosTest : public MDFeTest {
protected:
  void SetUp() override {
    // The base goes first because it provides fx, which the next line already uses.
    MDFeTest::SetUp();
    host::LoadSchemas(fx->Session(), {"KORVA_RH_CONDUTORES_MDFE_VISOES"});
    // The module's driver search, as the start block would create it.
    pesquisa = std::make_unique<nf::TF_PesquisaGlobal5>(nullptr);
    pesquisa->AfterConstruction();
    // The global's earlier value is kept so that TearDown can put it back; other tests in the same
    // process share that pointer.
    anterior = nf::F_PesquisaGlobal5;
    nf::F_PesquisaGlobal5 = pesquisa.get();
    office::SetTempBase(temporaria.Dir());
    // The recorder is a member that outlives a TearDown and SetUp pair called within one test, so
    // starts of the previous round have to be dropped here.
    programas->inicios.clear();
    office::SetCommandRunner(programas);
  }
  void TearDown() override {
    // Undone before the base's teardown, so that neither the command runner nor the temporary
    // folder of this test stays installed for the next one.
    office::SetCommandRunner(nullptr);
    office::SetTempBase("");
    // The global must stop pointing at the form before the form is destroyed on the next line, or
    // it would dangle.
    nf::F_PesquisaGlobal5 = anterior;
    pesquisa.reset();
    MDFeTest::TearDown();
  }

  // Manifest `id` in `situacao` in the database; `palavra` is the manager's
  // state for it ("" : the manager does not hold it).
  void Manifesto(int id, const std::string& situacao, const std::string& palavra, const testkit::Row& extra = {}) {
    // Defaults that the closing tests later expect in the request: state code 35, town 3509502 and
    // the protocol.
    testkit::Row row = {{"NUMERO_PROTOCOLO", kProtocolo},
                        {"EMITENTE_UF_CODIGO_IBGE", "35"},
                        {"EMITENTE_MUNICIPIO_CODIGO", "3509502"}};
    // These columns reach only the manifest row. The issue view's row keeps SeedMDFe's defaults,
    // since no fourth argument is passed.
    for (const auto& c : extra) row.push_back(c);
    SeedMDFe(id, situacao, row);
    // The database row and the entry in the key list exist by now; only the manager's side is left
    // out.
    if (palavra.empty()) return;
    peers::ManagedDocument d;
    d.Kind = "mdfe";
    // Must be built from the same 3000 + id as in SeedMDFe, because the key is what ties the
    // manager's document to the row.
    d.Chave = ChaveMDFe(3000 + id);
    d.Numero = std::to_string(3000 + id);
    d.Serie = "1";
    d.Situacao = palavra;
    d.Cstat = "100";
    d.Motivo = "Autorizado o uso do MDF-e";
    d.Protocolo = kProtocolo;
    d.DtAutorizacao = "02/03/2026 09:50:00";
    // A minimal document holding just the key, which lets the export test compare a whole file and
    // tell one manifest's XML from another's.
    d.Xml = "<mdfeProc><chave>" + d.Chave + "</chave></mdfeProc>";
    manager->PutDocument(d);
  }

  // Answers Yes to the cancel question and confirms the dialog with `justificativa`.
  void ConfirmaCancelamento(const std::string& justificativa = kJustificativa) {
    // Queues one question and one dialog, however many manifests are ticked; the batch test relies
    // on this single pair for two manifests.
    dialogs->Expect(kConfirmaCancelamento, ui::TMsgDlgType::mtConfirmation, ui::mrYes);
    // The text is captured by value because the lambda runs later, at the click, when the
    // reference parameter may no longer be valid.
    host->Expect("F_eDocCancelamento", [justificativa](ui::TForm& f) {
      auto& d = static_cast<TF_eDocCancelamento&>(f);
      d.MemoJustificativaCancelamento->SetText(justificativa);
      // The dialog is left through B_Sair and reports mrCancel, yet the cancellation goes on: the
      // accepted case finds the typed text in the request.
      UiDriver::Click(*d.B_Sair);
      return ui::mrCancel;
    });
  }

  // Takes the last argument of the latest recorded start, which the preview test uses as the path
  // of the opened PDF. Without a start it gives an empty string rather than reading from an empty
  // list.
  std::string Aberto() const { return programas->inicios.empty() ? "" : programas->inicios.back().back(); }

  probe::Scratch temporaria;
  std::shared_ptr<Programas> programas = std::make_shared<Programas>();
  std::unique_ptr<nf::TF_PesquisaGlobal5> pesquisa;
  ui::TForm* anterior = nullptr;
};

// Compares whole lines, so the colour and bold marks after the text have to match too:
// "Processando retorno...|preto" is not found by its text alone.
bool Contem(const std::vector<std::string>& log, const std::string& linha) {
  return std::find(log.begin(), log.end(), linha) != log.end();
}

// --- cancellation -------------------------------------------------------------------------------

TEST_F(MDFeEventosTest, AcceptedCancellationStoresProtocolJustificationAndUserAndSendsOneFieldPerValue) {
  Manifesto(1, "A", "AUTORIZADA");
  AbreMDFe([this](TF_eDoc& f) {
    ConfirmaCancelamento();
    // A failed ASSERT inside the lambda leaves only the lambda. The test body still runs its later
    // checks, so one missed click can show up as several failures.
    ASSERT_TRUE(UiDriver::Click(*f.btnCancela));
    auto log = Log(f);
    EXPECT_TRUE(Contem(log, "Configurando Cancelamento...|preto"));
    EXPECT_TRUE(Contem(log, "Evento registrado e vinculado a MDFe|verde|negrito"));
    // The button has to be usable again once the action has finished.
    EXPECT_TRUE(f.btnCancela->Enabled());
  });
  // The cancellation protocol comes from the manager at run time, so the expected row text below
  // is built from this document and not from a constant.
  auto doc = manager->Document("mdfe", ChaveMDFe(3001));
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->Situacao, "CANCELADA");
  // Joining the columns with "|" checks the state, protocol, justification and user in one query
  // and shows all four when they differ.
  EXPECT_EQ(MDFe(1, "SITUACAO_MDFE || '|' || NUMERO_PROTOCOLO_CANCELAMENTO || '|' || JUSTIFICATIVA_CANCELAMENTO || "
                    "'|' || USUARIO_CANCELAMENTO"),
            "C|" + doc->ProtocoloCancelamento + "|" + kJustificativa + "|KORVA");
  auto pedidos = manager->Requests("mdfe/cancela");
  ASSERT_EQ(pedidos.size(), 1u);
  // The justification holding "&" and "=" arrives whole, as one field.
  EXPECT_EQ(pedidos[0].Field("Justificativa"), kJustificativa);
  // Unescaped, "Frete A&B=C cancelado" would arrive as "Frete A" plus a field B holding "C
  // cancelado", so the absence of B proves the escaping.
  EXPECT_FALSE(pedidos[0].HasField("B"));
  EXPECT_EQ(pedidos[0].Field("ChaveNota"), ChaveMDFe(3001));
  // Only the shape is checked, a date and time with an offset such as -03:00, because the actual
  // moment and zone are not constants of the test.
  EXPECT_TRUE(std::regex_match(pedidos[0].Field("DHEvento"),
                               std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}[+-]\d{2}:\d{2})")))
      << pedidos[0].Field("DHEvento");
}

TEST_F(MDFeEventosTest, RefusedCancellationRaisesTheMessageLeavesTheManifestInProcessingAndStopsTheBatch) {
  Manifesto(1, "A", "AUTORIZADA");
  Manifesto(2, "A", "AUTORIZADA");
  // The refusal is queued for one reply only, so the second manifest would have been accepted had
  // the batch gone on.
  manager->RejectNext("220", "Rejeição: Prazo de cancelamento superior ao previsto", "cancela");
  AbreMDFe([this](TF_eDoc& f) {
    ConfirmaCancelamento();
    ASSERT_TRUE(UiDriver::Click(*f.btnCancela));
    // The refusal is the last line, so nothing was logged for the second manifest after it.
    EXPECT_EQ(Log(f).back(), "Rejeição: Prazo de cancelamento superior ao previsto|vermelho|negrito");
  });
  // NVL turns a missing protocol into "-". The refused manifest stays in P and does not return to
  // A, unlike a failed close, which is rolled back.
  EXPECT_EQ(MDFe(1, "SITUACAO_MDFE || '|' || NVL(NUMERO_PROTOCOLO_CANCELAMENTO, '-')"), "P|-");
  // Still A, and with only one request sent in total, the second manifest was not even tried.
  EXPECT_EQ(MDFe(2, "SITUACAO_MDFE"), "A");
  EXPECT_EQ(manager->Requests("mdfe/cancela").size(), 1u);
}

TEST_F(MDFeEventosTest, CancellationChecksRefuseBeforeAnyQuestion) {
  // One refusal to provoke: the state of the single manifest, whether its tick stays on, and the
  // warning expected.
  struct Caso {
    const char* situacao;
    bool marca;
    std::string aviso;
  };
  // State D is refused by a warning that lists the manifest's number, 3001. The second case uses
  // the permitted state A, so that the missing tick is the only reason for refusal.
  const Caso casos[] = {
      {"D", true,
       "Não é permitido o cancelamento da(s) MDFe(s) 3001 pois somente é permitido o cancelamento de MDFe "
       "Autorizadas! "},
      {"A", false, "Atenção! Selecione uma MDFe para prosseguir! "},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.situacao);
    // Closes the round that gtest or the previous pass opened and starts on fresh data. The last
    // SetUp is matched by gtest's own TearDown, so the calls stay in pairs.
    TearDown();
    SetUp();
    Manifesto(1, c.situacao, "");
    // Only the warning is queued, with no answer for the confirmation question, since the refusal
    // must come before it.
    dialogs->Expect(c.aviso, ui::TMsgDlgType::mtWarning);
    AbreMDFe([&](TF_eDoc& f) {
      // AbreMDFe has already ticked each row, so the case without a selection has to untick them
      // first.
      if (!c.marca) UiDriver::Click(*f.b_DesmarcarTodos);
      UiDriver::Click(*f.btnCancela);
    });
    EXPECT_TRUE(manager->Requests("mdfe/cancela").empty());
    EXPECT_EQ(MDFe(1, "SITUACAO_MDFE"), c.situacao);
  }
}

// A closed manifest passes the selection check, and its own check then warns.
TEST_F(MDFeEventosTest, AClosedManifestIsNotCancelled) {
  Manifesto(1, "E", "ENCERRADA");
  AbreMDFe([this](TF_eDoc& f) {
    // Question and justification come before the warning here, whereas a manifest in D is turned
    // away before either. The three answers are therefore queued in this order.
    ConfirmaCancelamento();
    dialogs->Expect("Atenção! Somente é permitido cancelar uma MDFe na situação \"Autorizada\"!",
                    ui::TMsgDlgType::mtWarning);
    ASSERT_TRUE(UiDriver::Click(*f.btnCancela));
  });
  // The check happens on the page's side: nothing is sent, although the manager holds the
  // document.
  EXPECT_TRUE(manager->Requests("mdfe/cancela").empty());
  EXPECT_EQ(MDFe(1, "SITUACAO_MDFE"), "E");
}

// --- closing --------------------------------------------------------------------------------------

TEST_F(MDFeEventosTest, CloseBringsTheManifestToEAndASecondCloseWarns) {
  Manifesto(1, "A", "AUTORIZADA");
  // Unlike cancellation, closing asks only this question and opens no further dialog, so
  // ConfirmaCancelamento has no counterpart here.
  dialogs->Expect(kConfirmaEncerramento, ui::TMsgDlgType::mtConfirmation, ui::mrYes);
  AbreMDFe([](TF_eDoc& f) {
    ASSERT_TRUE(f.btnEncerra->Visible());
    ASSERT_TRUE(UiDriver::Click(*f.btnEncerra));
    auto log = Log(f);
    EXPECT_TRUE(Contem(log, "Configurando Encerramento...|preto"));
    EXPECT_TRUE(Contem(log, "Processando retorno...|preto"));
    // The line joins the manifest's number, the manager's result code and its message, so it also
    // shows which manifest the reply belongs to.
    EXPECT_TRUE(Contem(log, "MDFe: 3001 : Resultado: 135  Evento registrado e vinculado a MDF-e|verde|negrito"))
        << testing::PrintToString(log);
    EXPECT_TRUE(f.btnEncerra->Enabled());
  });
  auto doc = manager->Document("mdfe", ChaveMDFe(3001));
  ASSERT_TRUE(doc);
  // The stored date and the request's DataEncerramento below are the same day in two formats,
  // 02/03/2026 and 2026-03-02.
  EXPECT_EQ(MDFe(1, "SITUACAO_MDFE || '|' || TO_CHAR(DATA_ENCERRAMENTO, 'DD/MM/YYYY') || '|' || "
                    "NUMERO_PROTOCOLO_ENCERRAMENTO || '|' || USUARIO_ENCERRAMENTO"),
            "E|02/03/2026|" + doc->ProtocoloEncerramento + "|KORVA");
  // at(0) throws when no request was recorded, which fails the test cleanly where an index into an
  // empty list would not.
  auto pedido = manager->Requests("mdfe/encerra").at(0);
  EXPECT_EQ(pedido.Field("NumProtocolo"), kProtocolo);
  EXPECT_EQ(pedido.Field("SequenciaEvento"), "1");
  EXPECT_EQ(pedido.Field("DataEncerramento"), "2026-03-02");
  // State and town are the issuer's, as Manifesto seeded them.
  EXPECT_EQ(pedido.Field("CodUfEncerramento"), "35");
  EXPECT_EQ(pedido.Field("CodMunicipioEncerramento"), "3509502");

  // The data is kept for this second round: the manifest is now in E, so the question still comes,
  // followed by the warning.
  dialogs->Expect(kConfirmaEncerramento, ui::TMsgDlgType::mtConfirmation, ui::mrYes);
  dialogs->Expect("Atenção! Somente é permitido encerrar uma MDFe na situação \"Autorizada\"!",
                  ui::TMsgDlgType::mtWarning);
  AbreMDFe([](TF_eDoc& f) { ASSERT_TRUE(UiDriver::Click(*f.btnEncerra)); });
  // Still the single request of the first close.
  EXPECT_EQ(manager->Requests("mdfe/encerra").size(), 1u);
}

TEST_F(MDFeEventosTest, AFailedCloseShowsItsBoxRollsBackAndLeavesTheRest) {
  Manifesto(1, "A", "AUTORIZADA");
  Manifesto(2, "A", "AUTORIZADA");
  // Fails one call to this route with an exception, as opposed to RejectNext, which answers with a
  // refusal code and text.
  manager->ExceptionNext("EspdManMDFeEncerramentoException", "Serviço de eventos indisponível", "mdfe/encerra");
  dialogs->Expect(kConfirmaEncerramento, ui::TMsgDlgType::mtConfirmation, ui::mrYes);
  dialogs->Expect("Ocorreu um erro durante o Encerramento da MDFe.\rVerifique a mensagem destacada em vermelho no "
                  "campo \"Progresso\" !",
                  ui::TMsgDlgType::mtError);
  AbreMDFe([](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnEncerra));
    // The log shows the exception's class name, a blank and then its message.
    EXPECT_EQ(Log(f).back(), "EspdManMDFeEncerramentoException Serviço de eventos indisponível|vermelho|negrito");
  });
  // The first manifest is back in A after the rollback. The second is in A because it was never
  // reached, as the request count shows.
  EXPECT_EQ(MDFe(1, "SITUACAO_MDFE"), "A");
  EXPECT_EQ(MDFe(2, "SITUACAO_MDFE"), "A");
  EXPECT_EQ(manager->Requests("mdfe/encerra").size(), 1u);
}

// --- drivers ----------------------------------------------------------------------------------------

TEST_F(MDFeEventosTest, DriverIsAddedUntilTheFirstManifestThatIsNotAuthorised) {
  // The configured functions are a comma-separated list with a blank in it. The driver below has
  // function 9, the second entry, so he is found only if the list is split properly.
  fx->Exec("UPDATE KORVA.CONFIG_KORVA SET CODIGO_FUNCAO_MOTORISTA = '4, 9'");
  // Entity id 700, entity code 7001 and employee code 7 all differ, so storing the wrong one would
  // be noticed. The name carries "&" and "=" for the same reason as the justification.
  fx->Seed("KORVA_VEN.ENTIDADE", {{{"ID_ENTIDADE", 700}, {"CODIGO_ENTIDADE", 7001}, {"NOME", "José A&B=C Silva"},
                                   {"CPF_CNPJ", "12345678909"}},
                                  {{"ID_ENTIDADE", 701}, {"CODIGO_ENTIDADE", 7011}, {"NOME", "Ana Conferente"},
                                   {"CPF_CNPJ", "98765432100"}}});
  // José has function 9 and is listed; Ana has function 2, which is not in "4, 9", and must be
  // missing from the search.
  fx->Seed("KORVA_RH.FUNCIONARIO", {{{"USERNAME", "JOSE"}, {"CODIGO_FUNCIONARIO", 7}, {"ID_ENTIDADE", 700},
                                     {"CODIGO_FUNCAO", 9}},
                                    {{"USERNAME", "ANA"}, {"CODIGO_FUNCIONARIO", 8}, {"ID_ENTIDADE", 701},
                                     {"CODIGO_FUNCAO", 2}}});
  // The order A, D, A matters: the first gets the driver, the second stops the loop with a
  // warning, and the third, though authorised, must stay untouched.
  Manifesto(1, "A", "AUTORIZADA");
  Manifesto(2, "D", "");
  Manifesto(3, "A", "AUTORIZADA");
  dialogs->Expect("Atenção! Somente é permitido inserir um novo condutor para uma MDFe na situação \"Autorizada\"!",
                  ui::TMsgDlgType::mtWarning);
  AbreMDFe([this](TF_eDoc& f) {
    // Offered: the page lists an authorised manifest.
    ASSERT_TRUE(f.btnInserirCondutor->Visible());
    // Stands in for the user in the driver search: it moves the query to employee code 7 and
    // confirms, and the located record is the driver that gets added.
    host->Expect("F_PesquisaGlobal5", [](ui::TForm& d) {
      auto& p = static_cast<nf::TF_PesquisaGlobal5&>(d);
      // Only the drivers' functions are listed.
      EXPECT_EQ(p.Query.RecordCount(), 1);
      EXPECT_TRUE(p.Query.Locate("Código", core::Variant(7)));
      EXPECT_EQ(p.ComboBox1->ItemIndex(), 1);
      return ui::mrOk;
    });
    ASSERT_TRUE(UiDriver::Click(*f.btnInserirCondutor));
    // Success leaves no line behind, so the result has to be checked in the table and at the
    // manager.
    EXPECT_TRUE(Log(f).empty());
  });
  // One row in all, which rules out a driver for manifest 3 as well as a second one for manifest
  // 1.
  EXPECT_EQ(fx->Scalar("SELECT COUNT(*) FROM KORVA_FIS.MDFE_MOTORISTA").AsInteger(), 1);
  EXPECT_EQ(fx->Scalar("SELECT ID_MDFE || '|' || ID_ENTIDADE || '|' || NOME || '|' || CPF "
                       "FROM KORVA_FIS.MDFE_MOTORISTA")
                .AsString(),
            "1|700|José A&B=C Silva|12345678909");
  auto pedidos = manager->Requests("mdfe/inccond");
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].Field("Documento"), "ICO");
  EXPECT_EQ(pedidos[0].Field("NomeCondutor"), "José A&B=C Silva");
  EXPECT_EQ(pedidos[0].Field("NumProtocolo"), kProtocolo);
  // The manager lists a driver as the name followed by the CPF in brackets.
  EXPECT_EQ(manager->Document("mdfe", ChaveMDFe(3001))->Condutores,
            std::vector<std::string>{"José A&B=C Silva (12345678909)"});
  EXPECT_TRUE(manager->Document("mdfe", ChaveMDFe(3003))->Condutores.empty());
}

TEST_F(MDFeEventosTest, DriverButtonIsHiddenWithoutAnAuthorisedManifestAndAnUnknownCodeStops) {
  Manifesto(1, "D", "");
  AbreMDFe([](TF_eDoc& f) {
    EXPECT_FALSE(f.btnInserirCondutor->Visible());
    // Called directly because the button that normally leads here is hidden. Employee code 42 was
    // not seeded, so the search by code finds nobody.
    f.inserirCondutorMDFe(core::Variant(42));
    EXPECT_EQ(Log(f), (std::vector<std::string>{"Configurando a Inserção do Condutor...|preto",
                                                "Condutor 42não localizado...|vermelho|negrito"}));
  });
  // An unknown driver ends the action before anything is sent.
  EXPECT_TRUE(manager->Requests("mdfe/inccond").empty());
}

// --- e-mail and XML -------------------------------------------------------------------------------

TEST_F(MDFeEventosTest, MailReachesEachAddressOfTheDocumentsAndIssuerAndAFailureSkipsThatManifest) {
  // Adds an address for issuer 500 and one for recipient 310. Recipient 300 gets none here; its
  // two bompreco addresses belong to the data the test starts with.
  fx->Seed("KORVA_VEN.ENTIDADE_EMAIL", {{{"ID_ENTIDADE_EMAIL", 10}, {"ID_ENTIDADE", 500}, {"TIPO_MAIL", "FA"},
                                         {"EMAIL", "fiscal@modelo.com.br"}},
                                        {{"ID_ENTIDADE_EMAIL", 11}, {"ID_ENTIDADE", 310}, {"TIPO_MAIL", "FA"},
                                         {"EMAIL", "nfe@central.com.br"}}});
  Manifesto(1, "A", "AUTORIZADA", {{"EMITENTE_ID_ENTIDADE", 500}});
  Manifesto(2, "C", "CANCELADA", {{"EMITENTE_ID_ENTIDADE", 500}});
  SeedCTe(1, "A", {{"DESTINATARIO_ID_ENTIDADE", 300}});
  SeedNota(60, "A", {{"ID_ENTIDADE_DEST", 310}});
  // A recipient is reached in three ways: through the CT-e, through the note, or directly on the
  // row. Rows 1 and 3 both lead to entity 300, so its addresses must be merged and not mailed
  // twice.
  fx->Seed("KORVA_FIS.MDFE_DOCUMENTO", {{{"ID_MDFE_DOCUMENTO", 1}, {"ID_MDFE", 1}, {"ID_CTE", 1}},
                                        {{"ID_MDFE_DOCUMENTO", 2}, {"ID_MDFE", 1}, {"ID_NOTA_FISCAL", 60}},
                                        {{"ID_MDFE_DOCUMENTO", 3}, {"ID_MDFE", 1}, {"DESTINATARIO_ID_ENTIDADE", 300}},
                                        {{"ID_MDFE_DOCUMENTO", 4}, {"ID_MDFE", 2}, {"ID_CTE", 1}}});
  // One question covers both manifests.
  dialogs->Expect("Deseja reenviar o email da MDFe?", ui::TMsgDlgType::mtConfirmation, ui::mrYes);
  AbreMDFe([](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnReenvia));
    auto log = Log(f);
    EXPECT_TRUE(Contem(log, "OK,E-mail enviado para fiscal@bompreco.com.br! MDFe: 3001 ! Destinatário :fiscal@bompreco.com.br"
                            "|verde|negrito"))
        << testing::PrintToString(log);
  });
  auto emails = manager->Emails();
  std::vector<std::string> enderecos;
  // The manifest's number starts at position 25 of the key, after 6 + 14 + 5 digits, and is nine
  // digits long: 000003001 for manifest 1.
  for (const auto& e : emails) enderecos.push_back(e.Chave.substr(25, 9) + " " + e.Destinatario);
  // Each address once per manifest, the CO address of entity 310 never.
  EXPECT_EQ(enderecos, (std::vector<std::string>{
                           "000003001 fiscal@bompreco.com.br", "000003001 fiscal@modelo.com.br",
                           "000003001 frete@bompreco.com.br", "000003001 nfe@central.com.br",
                           "000003002 fiscal@bompreco.com.br", "000003002 fiscal@modelo.com.br",
                           "000003002 frete@bompreco.com.br"}));
  ASSERT_FALSE(emails.empty());
  EXPECT_EQ(emails[0].Assunto, "Envio de Manifesto Eletrônico de Documentos Fiscais");
  EXPECT_EQ(emails[0].Texto, "Segue em anexo o XML e o PDF do Manifesto Eletrônico de Documentos Fiscais");
  EXPECT_EQ(emails[0].AnexaPDF, "1");

  // A failure ends that manifest's addresses; the next manifest is mailed.
  TearDown();
  SetUp();
  fx->Seed("KORVA_VEN.ENTIDADE_EMAIL", {{{"ID_ENTIDADE_EMAIL", 10}, {"ID_ENTIDADE", 500}, {"TIPO_MAIL", "FA"},
                                         {"EMAIL", "fiscal@modelo.com.br"}}});
  // Issuer 300 has more than one address, so after the first one fails there is something left to
  // skip. Manifest 2 has a single address and manifest 3 none.
  Manifesto(1, "A", "AUTORIZADA", {{"EMITENTE_ID_ENTIDADE", 300}});
  Manifesto(2, "A", "AUTORIZADA", {{"EMITENTE_ID_ENTIDADE", 500}});
  Manifesto(3, "A", "AUTORIZADA");
  // Only the first mail request fails.
  manager->ExceptionNext("EspdManEmailException", "Servidor SMTP recusou a conexão", "mdfe/email");
  dialogs->Expect("Deseja reenviar o email da MDFe?", ui::TMsgDlgType::mtConfirmation, ui::mrYes);
  AbreMDFe([](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnReenvia));
    auto log = Log(f);
    EXPECT_TRUE(Contem(log, "EspdManEmailException Servidor SMTP recusou a conexão|vermelho|negrito"));
    // A manifest without an address writes no line of its own.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.find("vermelho") != std::string::npos; }),
              1);
  });
  emails = manager->Emails();
  ASSERT_EQ(emails.size(), 1u);
  EXPECT_EQ(emails[0].Chave, ChaveMDFe(3002));
  // Two requests: the failed one for manifest 1 and the accepted one for manifest 2. A third would
  // mean that manifest 1's remaining addresses were still tried.
  EXPECT_EQ(manager->Requests("mdfe/email").size(), 2u);
}

TEST_F(MDFeEventosTest, MailAndExportRefuseManifestsNeitherAuthorisedNorCancelled) {
  Manifesto(1, "E", "ENCERRADA");
  // The three warnings are queued in the order of the clicks below: mail, export, then export with
  // nothing ticked.
  dialogs->Expect("Para a(s) mdfe(s) 3001 selecionada(s) não é permitido envio de email! Somente é permitido enviar "
                  "e-mail de MDFes Autorizadas ou Canceladas! ",
                  ui::TMsgDlgType::mtWarning);
  dialogs->Expect("O(s) MDFe(s) 3001 selecionado(s) não podem ser exportados! Somente é permitido exportar XML de "
                  "MDFes Autorizados ou Cancelados! ",
                  ui::TMsgDlgType::mtWarning);
  dialogs->Expect("Atenção! Selecione uma MDFe para prosseguir! ", ui::TMsgDlgType::mtWarning);
  AbreMDFe([](TF_eDoc& f) {
    UiDriver::Click(*f.btnReenvia);
    UiDriver::Click(*f.btnExporta);
    UiDriver::Click(*f.b_DesmarcarTodos);
    UiDriver::Click(*f.btnExporta);
  });
  EXPECT_TRUE(manager->Requests("mdfe/email").empty());
  EXPECT_TRUE(manager->Requests("mdfe/xml").empty());
}

TEST_F(MDFeEventosTest, ExportWritesOneXmlPerManifestInsideTheChosenFolder) {
  Manifesto(1, "A", "AUTORIZADA");
  Manifesto(2, "C", "CANCELADA");
  const std::string pasta = temporaria.Dir() + "/xml";
  // The folder must exist before the page gets it as the answer to the folder dialog.
  std::filesystem::create_directories(pasta);
  dialogs->Expect("Deseja realmente Exportar o XML?", ui::TMsgDlgType::mtConfirmation, ui::mrYes);
  dialogs->ExpectFolder(pasta);
  AbreMDFe([&](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnExporta));
    EXPECT_EQ(Log(f).back(), "Xml gerado com Sucesso no caminho: " + pasta + "|verde|negrito");
  });
  for (int numero : {3001, 3002}) {
    // A missing file reads as an empty string here and so fails the comparison below.
    std::ifstream in(pasta + "/" + ChaveMDFe(numero) + ".xml");
    std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(xml, "<mdfeProc><chave>" + ChaveMDFe(numero) + "</chave></mdfeProc>");
  }
  // Counts the folder's entries, so a stray file beside the two expected ones is noticed as well.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta), std::filesystem::directory_iterator()), 2);
  auto pedido = manager->Requests("mdfe/xml").at(0);
  EXPECT_EQ(pedido.Field("ChaveNota"), ChaveMDFe(3001));
  // A request for a single manifest's XML must not carry this field.
  EXPECT_FALSE(pedido.HasField("Grupo"));
}

// --- preview ------------------------------------------------------------------------------------------

TEST_F(MDFeEventosTest, PreviewMergesThePrintableManifestsOrTellsWhichWereSkipped) {
  struct Caso {
    const char* nome;
    std::vector<std::pair<std::string, int>> manifestos;  // state, emission form
    std::string aviso;                                    // "" : opened
    int paginas;
  };
  // The skipped manifest is the second one in both mixed cases, hence 3002.
  const std::string pulada = "Os Documentos 3002 não serão impressos pois não se encontram Autorizados, Cancelados ou "
                             "Denegados!";
  // State D alone does not decide: with emission form 2 the manifest is printed without a warning,
  // with form 1 it is skipped and named. The page count is compared only in the cases without a
  // warning.
  const Caso casos[] = {
      {"dois autorizados", {{"A", 1}, {"A", 1}}, "", 2},
      {"autorizado e em digitação", {{"A", 1}, {"D", 1}}, pulada + "\rOS outros Documentos Selecionados foram impressos!",
       0},
      {"em digitação em contingência", {{"D", 2}}, "", 1},
      {"encerrado e em digitação", {{"E", 1}, {"D", 1}}, pulada + "\rOS outros Documentos Selecionados foram impressos!", 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    TearDown();
    SetUp();
    int id = 0;
    for (const auto& [situacao, forma] : c.manifestos) {
      ++id;
      // Each manifest is known to the manager here, including those in D, so what gets skipped
      // depends on state and emission form and not on a missing document.
      Manifesto(id, situacao, situacao == "A" ? "AUTORIZADA" : situacao == "E" ? "ENCERRADA" : "REGISTRADA",
                {{"FORMA_EMISSAO", forma}});
    }
    if (!c.aviso.empty()) dialogs->Expect(c.aviso, ui::TMsgDlgType::mtWarning);
    AbreMDFe([](TF_eDoc& f) {
      ASSERT_TRUE(UiDriver::Click(*f.btnPreview));
      EXPECT_TRUE(f.btnPreview->Enabled());
    });
    if (c.aviso.empty()) {
      // Two manifests still give one start: they are merged into a single PDF, whose pages are
      // counted below.
      ASSERT_EQ(programas->inicios.size(), 1u);
      EXPECT_EQ(std::filesystem::path(Aberto()).filename().string(), "MDFe02032026100000.pdf");
      EXPECT_EQ(probe::PdfPages(Aberto()), c.paginas);
      // The first page must belong to the first manifest, which checks the order of merging.
      EXPECT_NE(probe::PdfText(Aberto(), 1).find(ChaveMDFe(3001)), std::string::npos);
    } else {
      EXPECT_TRUE(programas->inicios.empty());
    }
    // Checks whatever print requests were made; with none the loop simply passes.
    for (const auto& r : manager->Requests("mdfe/imprime")) EXPECT_EQ(r.Field("Url"), "1");
  }
}

TEST_F(MDFeEventosTest, PreviewOfOnlyTypedManifestsPrintsNothing) {
  Manifesto(1, "D", "");
  // With nothing printable the warning ends after its first sentence, without the part about the
  // other documents that the mixed cases expect.
  dialogs->Expect("Os Documentos 3001 não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!",
                  ui::TMsgDlgType::mtWarning);
  AbreMDFe([](TF_eDoc& f) { ASSERT_TRUE(UiDriver::Click(*f.btnPreview)); });
  EXPECT_TRUE(manager->Requests("mdfe/imprime").empty());
  EXPECT_TRUE(programas->inicios.empty());
}

// --- observations ---------------------------------------------------------------------------------

TEST_F(MDFeEventosTest, ObservationsOnlyForManifestsInTyping) {
  // Only the first manifest has a text, so the test can tell whose text the dialog loads and that
  // the second receives it on saving.
  Manifesto(1, "D", "", {{"INFORMACAO_COMPLEMENTAR", "Carga refrigerada"}});
  Manifesto(2, "D", "");
  AbreMDFe([this](TF_eDoc& f) {
    ASSERT_TRUE(f.btnObservacaoMDFe->Visible());
    EXPECT_EQ(f.btnObservacaoMDFe->Caption(), "Observações");
    host->Expect("F_eDocObservacao", [this](ui::TForm& d) {
      auto& o = static_cast<TF_eDocObservacao&>(d);
      EXPECT_EQ(o.TextoObservacao(), "Carga refrigerada");
      EXPECT_FALSE(o.DBMemo1->ReadOnly);
      // Typing continues the loaded text, which gives "Carga refrigerada a -18 C".
      UiDriver::Type(*o.DBMemo1, " a -18 C");
      // Queued inside the dialog's script because the question is raised by the save button, just
      // before the click. It comes only because two manifests are ticked.
      dialogs->Expect("Atenção! Existe mais de uma MDFe selecionada. Esta observação será aplicada em todas MDFe´s "
                      "selecionadas.\rCofirma a operação?",
                      ui::mrYes);
      EXPECT_TRUE(UiDriver::Click(*o.B_Grava));
      return ui::mrCancel;
    });
    ASSERT_TRUE(UiDriver::Click(*f.btnObservacaoMDFe));
  });
  EXPECT_EQ(MDFe(1, "INFORMACAO_COMPLEMENTAR"), "Carga refrigerada a -18 C");
  EXPECT_EQ(MDFe(2, "INFORMACAO_COMPLEMENTAR"), "Carga refrigerada a -18 C");

  TearDown();
  SetUp();
  Manifesto(1, "D", "");
  // One authorised manifest among the ticked ones is enough to refuse the whole selection,
  // including the one still in D.
  Manifesto(2, "A", "AUTORIZADA");
  dialogs->Expect("Somente é permitido alterar observações de MDFe em digitaçao!", ui::TMsgDlgType::mtWarning);
  dialogs->Expect("Selecione um mdfe para prosseguir!", ui::TMsgDlgType::mtWarning);
  AbreMDFe([](TF_eDoc& f) {
    UiDriver::Click(*f.btnObservacaoMDFe);
    UiDriver::Click(*f.b_DesmarcarTodos);
    UiDriver::Click(*f.btnObservacaoMDFe);
  });
  // The manifest in D kept its empty observation, which NVL shows as "-".
  EXPECT_EQ(MDFe(1, "NVL(INFORMACAO_COMPLEMENTAR, '-')"), "-");
}

}  // namespace
}  // namespace edoctest
