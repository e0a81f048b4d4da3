// The manifest (MDF-e) tab against the local document manager: opening it
// as an outside caller does (key list 16, gerenciarMDFe), the send of a
// batch, the refusals that keep a manifest out of any request, the
// contingency line, the resolve, the stored XML, the status and the mode.
#include <algorithm>

#include <gtest/gtest.h>

#include "edoc/TiposDocumento.h"
#include "edoc/tests/MDFeFixture.h"
#include "testkit/Raised.h"

namespace edoctest {
namespace {

using nf::edoc::TF_eDoc;
using testkit::UiDriver;

// Adds nothing to MDFeTest; it only gives these tests a suite name of their own.
class MDFeEnvioTest : public MDFeTest {};

// Matches a whole log line, including the colour and weight after the text, as in
// "...|verde|negrito". A part of the message alone does not match.
bool Contem(const std::vector<std::string>& log, const std::string& linha) {
  return std::find(log.begin(), log.end(), linha) != log.end();
}

TEST_F(MDFeEnvioTest, OpeningWithoutManifestsWarnsAndShowsNothing) {
  dialogs->Expect("Nenhum documento eletrônico (Próprio) a ser gerenciado", ui::TMsgDlgType::mtWarning);
  // Called directly rather than through AbreMDFe, since no form is expected and there is nothing
  // for an action to run on.
  CriaGerenciador().gerenciarMDFe();
  Libera();
}

TEST_F(MDFeEnvioTest, OpeningShowsTheTabAloneWithItsButtonsAndModes) {
  SeedMDFe(1, "D");
  AbreMDFe([&](TF_eDoc& f) {
    EXPECT_TRUE(f.TabSheetMDFe->TabVisible);
    // The six other tabs must be hidden, because this way of opening is for manifests only.
    for (ui::TTabSheet* t : {f.TabSheetNFe, f.TabSheetCTe, f.TabSheetNFSe, f.TabSheetOrdemCompra,
                             f.TabSheetRomaneio, f.TabSheetViagem})
      EXPECT_FALSE(t->TabVisible);
    EXPECT_TRUE(f.btnEncerra->Visible());
    EXPECT_TRUE(f.btnPreview->Visible());
    EXPECT_TRUE(f.btnExporta->Visible());
    EXPECT_FALSE(f.btnInserirCondutor->Visible());
    EXPECT_FALSE(f.btnInutiliza->Visible());
    EXPECT_EQ(f.lblImpressao->Caption(), "DAMDFE");
    // The caption and the two buttons are placed for this tab, so the positions are checked as
    // exact numbers.
    EXPECT_EQ(f.lblImpressao->Left, 350);
    EXPECT_EQ(f.btnPreview->Left, 351);
    EXPECT_EQ(f.btnImprime->Left, 429);
    EXPECT_EQ(std::vector<std::string>(f.comboModo->Items.begin(), f.comboModo->Items.end()),
              (std::vector<std::string>{"Normal", "Contingência"}));
    // DisplayText gives the formatted value, with a dot for thousands and a comma for decimals,
    // and not the raw number.
    EXPECT_EQ(f.Q_MDFe.FieldByName("TOTAL_VALOR_MERCADORIA_TRANSP").DisplayText(), "15.000,50");
    // The row was seeded with the letter D; the grid shows the word for it.
    EXPECT_EQ(f.Q_MDFe.FieldByName("DESCRICAO_SITUACAO").AsString(), "Digitação");
    EXPECT_EQ(f.Q_MDFe.FieldByName("MODO").AsString(), "Normal");
  });
  // The certificate check asked for the MDF-e.
  auto modos = manager->Requests("mdfe/modo");
  // Other requests may go to the same address, so it is enough that one of them carries the
  // certificate field.
  EXPECT_TRUE(std::any_of(modos.begin(), modos.end(),
                          [](const auto& r) { return r.HasField("GETVENCIMENTOCERTIFICADO"); }));
}

TEST_F(MDFeEnvioTest, BatchAuthorisesOneManifestAndLeavesTheRejectedOneInProcessing) {
  SeedMDFe(1, "D");
  SeedMDFe(2, "D");
  manager->SetDefaultOutcome({"AUTORIZADA", "100", "Autorizado o uso do MDF-e"});
  // The outcome set for one key overrides the default, so 3002 is rejected while 3001 is
  // authorised in the same batch. Row ids 1 and 2 carry the numbers 3001 and 3002.
  manager->SetOutcome(ChaveMDFe(3002), {"REJEITADA", "611", "Rejeição: Chave de acesso inválida"});
  AbreMDFe([&](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnEnvia));
    // The whole log is compared, so order matters: both manifests are added before the batch is
    // sent, and the results follow in the same order. Each entry is the text, then its colour,
    // then "negrito" when bold. The last entry is an empty line.
    EXPECT_EQ(Log(f), (std::vector<std::string>{
                          "Montando lote de envio MDFe...|preto",
                          "MDFe 3001 adicionado ao lote.|preto",
                          "MDFe 3002 adicionado ao lote.|preto",
                          "Enviando Lote...aguardando retorno da SEFAZ|preto",
                          "MDFe: 3001 : Resultado: 100  Autorizado o uso do MDF-e|verde|negrito",
                          "MDFe: 3002 : Resultado: 611  Rejeição: Chave de acesso inválida|vermelho|negrito",
                          "|preto",
                      }));
    // The selection is ticked again.
    EXPECT_EQ(f.Q_MDFe.RecordCount(), 2);
  });
  auto linhas = LinhasEnviadasMDFe();
  // Guards the copy of the first four lines below, which would otherwise run past the end of a
  // short list.
  ASSERT_GE(linhas.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(linhas.begin(), linhas.begin() + 4),
            (std::vector<std::string>{"Formato=tx2", "incluirenviMDFe", "idLote=1", "versao=3.00"}));
  // Two of these commands in what was sent mean that both manifests travelled, one block each.
  EXPECT_EQ(std::count(linhas.begin(), linhas.end(), "incluirenviMDFe"), 2);
  // One consult per key of the reply, with the fields in their order.
  auto consultas = manager->Requests("mdfe/consulta");
  std::vector<std::string> filtros;
  // Other consults also reach this address. The ones wanted here ask for the protocol field first
  // and carry no "limite".
  for (const auto& r : consultas)
    if (r.Field("Campos").rfind("nprotenvio", 0) == 0 && !r.HasField("limite")) {
      filtros.push_back(r.Field("Filtro"));
      EXPECT_EQ(r.Field("Campos"),
                "nprotenvio,chave,cstat,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nmdf,serie,"
                "nprotcanc,dtEncerramento,nprotenc,nlote");
    }
  // Exactly one consult per key, in the order of the batch.
  EXPECT_EQ(filtros, (std::vector<std::string>{"chave=" + ChaveMDFe(3001), "chave=" + ChaveMDFe(3002)}));

  auto autorizado = manager->Document("mdfe", ChaveMDFe(3001));
  ASSERT_TRUE(autorizado);
  // The columns are joined with bars so that one comparison covers the state, protocol, date, user
  // and form of emission. An authorised manifest gives "A|protocol|date|KORVA|1".
  EXPECT_EQ(MDFe(1, "SITUACAO_MDFE || '|' || NUMERO_PROTOCOLO || '|' || "
                    "TO_CHAR(DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS') || '|' || USUARIO_TRANSMISSAO || '|' || "
                    "FORMA_EMISSAO"),
            "A|" + autorizado->Protocolo + "|02/03/2026 10:00:00|KORVA|1");
  EXPECT_EQ(MDFe(1, "ARQUIVO_MDFE"), autorizado->Xml);
  // A rejection in the reply to the send does not return the manifest to D. It stays in P, where
  // the resolve can take it, and nothing is discarded in the manager.
  EXPECT_EQ(MDFe(2, "SITUACAO_MDFE"), "P");
  EXPECT_TRUE(manager->Discarded().empty());
  // The command has 15 characters and the line break 2, hence the 17 read. The stored text starts
  // at the manifest's own block, without the "Formato=tx2" line that opens the request.
  EXPECT_EQ(MDFe(1, "SUBSTR(ARQUIVO_TX2, 1, 17)"), "incluirenviMDFe\r\n");
  // The audit rows: the send's reply under the last manifest, each consult
  // under the manifest of its own key.
  EXPECT_EQ(Auditado("Retorno MDFE - 3002 - "), 1);
  EXPECT_EQ(Auditado("Consulta MDFE - 3001 - "), 1);
  EXPECT_EQ(Auditado("Consulta MDFE - 3002 - "), 1);
}

TEST_F(MDFeEnvioTest, RefusalsSendNothingAndChangeNoState) {
  // One refusal. The first function changes the data or the manager before the form opens, the
  // second acts on the open form, and either may be null. The warnings are listed in the order
  // they must appear.
  struct Caso {
    const char* nome;
    std::function<void()> prepara;
    std::function<void(TF_eDoc&)> antes;  // on the form, before "Envia"
    std::vector<std::string> avisos;
    std::string log;  // a red line expected in the log ("" none)
  };
  const std::string estado =
      "Atenção! Somente é permitido enviar MDFe em Digitação!\rUtilize o botão resolver caso tenha MDFe em "
      "Processamento.";
  const std::string motivo = "Atenção! Informe o motivo da Contingência para prosseguir! ";
  // The functions capture this and read manager only when they run. That matters because the loop
  // rebuilds the fixture for each case, after this list is made.
  std::vector<Caso> casos = {
      {"nada marcado", nullptr,
       [](TF_eDoc& f) { UiDriver::Click(*f.b_DesmarcarTodos); },
       {"Atenção! Selecione um MDFe para prosseguir! "}, ""},
      {"um autorizado com um em digitação", [this] { SeedMDFe(2, "A"); }, nullptr, {estado}, ""},
      {"contingência sem motivo", nullptr, [](TF_eDoc& f) { f.comboModo->SetItemIndex(1); }, {motivo}, ""},
      {"todas as falhas de uma vez", [this] { SeedMDFe(2, "P"); },
       [](TF_eDoc& f) { f.comboModo->SetItemIndex(1); }, {estado, motivo}, ""},
      {"nota do romaneio em digitação",
       [this] {
         // The update has no filter because manifest 1 is the only row at that point. The number
         // 77 then ties it to invoice 60, which is in D with normal emission and so blocks the
         // send.
         fx->Exec("UPDATE KORVA_FIS.MDFE SET SEQUENCIAL_ROMANEIO = 77");
         SeedNota(60, "D", {{"FORMA_EMISSAO", 1}, {"NUMERO_DOCUMENTO", 555}});
         fx->Seed("KORVA_MAT.NOTA_SAIDA", {{{"SEQUENCIAL_NOTA_SAIDA", 1}, {"CODIGO_EMPRESA", 1},
                                             {"ID_NOTA_FISCAL", 60}, {"SEQUENCIAL_ROMANEIO", 77}}});
       },
       nullptr,
       {"Atenção! Não foi possível transmitir MDFe: Documento 3001\rPossui nota(s) em que a situação não está "
        "Autorizada, Cancelada ou Contingência."},
       ""},
      {"numeração automática", [this] { manager->SetConfig("mdfe", "NumeroAutomatico", "1"); },
       nullptr, {},
       "Atenção! Operação não permitida!\r    O ducumento MDF-e está com numeração\r      automática ativa no "
       "ManagerEdoc.|vermelho|negrito"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // Each case gets a fresh fixture. The framework has already called SetUp once and will call
    // TearDown at the end, so doing them in this order keeps the calls paired.
    TearDown();
    SetUp();
    // Seeded before the case's own preparation, since one case updates this row.
    SeedMDFe(1, "D");
    if (c.prepara) c.prepara();
    // With a state error and a missing motive together, both warnings are expected from one click,
    // so the checks do not stop at the first failure.
    for (const auto& a : c.avisos) dialogs->Expect(a, ui::TMsgDlgType::mtWarning);
    AbreMDFe([&](TF_eDoc& f) {
      if (c.antes) c.antes(f);
      ASSERT_TRUE(UiDriver::Click(*f.btnEnvia));
      if (!c.log.empty()) EXPECT_TRUE(Contem(Log(f), c.log)) << testing::PrintToString(Log(f));
    });
    EXPECT_TRUE(manager->Requests("mdfe/envia").empty());
    // State D followed by form of emission 1. A refused contingency must not leave a 2 behind.
    EXPECT_EQ(MDFe(1, "SITUACAO_MDFE || FORMA_EMISSAO"), "D1");
  }
}

TEST_F(MDFeEnvioTest, InvoicesThatDoNotBlockTheLoadList) {
  // The manifest is tied to load list 77, the one that all three invoices below belong to.
  SeedMDFe(1, "D", {{"SEQUENCIAL_ROMANEIO", 77}});
  SeedNota(60, "T");
  // Still in D, like the invoice that blocks the send in the refusals test, but with form of
  // emission 2, contingency, which lets it pass.
  SeedNota(61, "D", {{"FORMA_EMISSAO", 2}});
  SeedNota(62, "A");
  for (int n : {60, 61, 62})
    fx->Seed("KORVA_MAT.NOTA_SAIDA", {{{"SEQUENCIAL_NOTA_SAIDA", n}, {"CODIGO_EMPRESA", 1}, {"ID_NOTA_FISCAL", n},
                                       {"SEQUENCIAL_ROMANEIO", 77}}});
  // No warning is queued, because none of the three invoices may raise one.
  AbreMDFe([&](TF_eDoc& f) { ASSERT_TRUE(UiDriver::Click(*f.btnEnvia)); });
  EXPECT_EQ(manager->Requests("mdfe/envia").size(), 1u);
  EXPECT_EQ(MDFe(1, "SITUACAO_MDFE"), "A");
}

TEST_F(MDFeEnvioTest, ContingencyStoresItsMotiveAndTheLineKeepsItsFirstFieldAsTheKey) {
  SeedMDFe(1, "D");
  // The manager is switched directly. The form's combo is then set by index, without calling
  // comboModoCloseUp, so no question about changing the mode is expected.
  manager->SetMode("mdfe", "CONTINGENCIA");
  AbreMDFe([&](TF_eDoc& f) {
    f.comboModo->SetItemIndex(1);
    // Without this text the send is refused, as the refusals test shows.
    f.ComboBoxMotivoContingencia->SetText("Falha na SEFAZ");
    ASSERT_TRUE(UiDriver::Click(*f.btnEnvia));
    EXPECT_TRUE(Contem(Log(f), "MDFe: 3001 : Resultado: MDFe emitido em Contingência|verde|negrito"))
        << testing::PrintToString(Log(f));
  });
  auto envia = manager->Requests("mdfe/envia");
  ASSERT_EQ(envia.size(), 1u);
  // The reply line starts with the key; the consult asks for that key.
  auto consultas = manager->Requests("mdfe/consulta");
  // Taking the second field as the key, as for a normal reply line, would make this consult ask
  // for the wrong document.
  EXPECT_TRUE(std::any_of(consultas.begin(), consultas.end(),
                          [](const auto& r) { return r.Field("Filtro") == "chave=" + ChaveMDFe(3001); }));
  // The manifest stays in P and not A: it was issued in contingency and is not yet authorised. The
  // form of emission becomes 2, and the motive and its date are stored with it.
  EXPECT_EQ(MDFe(1, "SITUACAO_MDFE || '|' || FORMA_EMISSAO || '|' || CONTINGENCIA_JUSTIFICATIVA || '|' || "
                    "TO_CHAR(CONTINGENCIA_DATA, 'DD/MM/YYYY')"),
            "P|2|Falha na SEFAZ|02/03/2026");
}

TEST_F(MDFeEnvioTest, ResolveAppliesTheManagersAnswer) {
  // One answer of the manager, with the state the manifest must end in and whether the manager is
  // told to discard its copy. A null preparation means that the manager does not hold the
  // document.
  struct Caso {
    const char* nome;
    std::function<void(peers::DocumentManagerServer&)> prepara;
    std::string situacao;
    bool descartado;
    std::string linha;  // expected somewhere in the log
  };
  const std::string chave = ChaveMDFe(3001);
  // Puts the manifest in the manager as registered but without a result, the state a resolve has
  // to settle. The key is captured by value.
  auto pendente = [chave](peers::DocumentManagerServer& m) {
    peers::ManagedDocument d;
    d.Kind = "mdfe";
    d.Chave = chave;
    d.Numero = "3001";
    d.Serie = "1";
    d.Situacao = "REGISTRADA";
    m.PutDocument(d);
  };
  // Authorised gives A. A rejection or an error from the manager gives D with the copy discarded,
  // while an unknown document gives D with nothing to discard. No reply changes nothing, since the
  // result is still unknown.
  std::vector<Caso> casos = {
      {"autorizado", pendente, "A", false, "MDFe: 3001 : Resultado: 100  Autorizado o uso da NF-e|verde|negrito"},
      {"rejeitado: descartado",
       [&](peers::DocumentManagerServer& m) {
         pendente(m);
         m.SetResolveOutcome(chave, {"REJEITADA", "611", "Rejeição: Chave de acesso inválida"});
       },
       "D", true, "MDFe: 3001 : Resultado: 611  Rejeição: Chave de acesso inválida|vermelho|negrito"},
      {"desconhecido", nullptr, "D", false,
       "EspdManMDFeHandleNotFoundException Documento " + chave + " não foi encontrado|vermelho|negrito"},
      {"erro do manager: descartado",
       [&](peers::DocumentManagerServer& m) {
         pendente(m);
         m.ExceptionNext("EspdManMDFeResolveException", "Falha ao resolver", "mdfe/resolve");
       },
       "D", true, "EspdManMDFeResolveException Falha ao resolver|vermelho|negrito"},
      {"sem resposta",
       [&](peers::DocumentManagerServer& m) {
         pendente(m);
         // Two requests in a row are dropped, so a second attempt would get no answer either.
         m.DropNext("mdfe/resolve", 2);
       },
       "P", false, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TearDown();
    SetUp();
    SeedMDFe(1, "P");
    // The manager is passed in here, after SetUp has made a new one, so the preparation acts on
    // the one this case uses.
    if (c.prepara) c.prepara(*manager);
    AbreMDFe([&](TF_eDoc& f) {
      ASSERT_TRUE(UiDriver::Click(*f.btnResolve));
      auto log = Log(f);
      // The first entry is read by index below, so a log that is too short must stop the case
      // here.
      ASSERT_GE(log.size(), 2u);
      EXPECT_EQ(log[0], "Consultando MDFe ...|preto");
      if (!c.linha.empty()) EXPECT_TRUE(Contem(log, c.linha)) << testing::PrintToString(log);
      if (std::string(c.nome) == "sem resposta")
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
          return l.find("A MDFe permanece em Processamento. Utilize o Resolve novamente.") != std::string::npos;
        })) << testing::PrintToString(log);
    });
    EXPECT_EQ(MDFe(1, "SITUACAO_MDFE"), c.situacao);
    EXPECT_EQ(!manager->Discarded().empty(), c.descartado);
    // The audit row is checked only where the manager held the document and gave an answer.
    if (c.prepara && std::string(c.nome) != "sem resposta") EXPECT_EQ(Auditado("Resolve MDFE - 3001 - "), 1);
  }
}

// Needs no fixture, because the parsing function is called straight from the type's table.
TEST(MDFeLinhaEnvioTest, AReplyLineGivesItsKeyInItsSecondFieldUnlessItIsAContingencyLine) {
  struct Caso {
    const char* linha;
    const char* chave;
  };
  // A normal line such as "17|key|100|..." gives its second field. When the text speaks of
  // contingency, in the second or third field and in upper or lower case, the key is the first
  // field. A line without the delimiter, or an empty one, gives an empty key.
  const Caso casos[] = {
      {"17|3526...0018|100|Autorizado o uso do MDF-e", "3526...0018"},
      {"3526...0018|999|MDF-e registrado em contingência", "3526...0018"},
      {"3526...0018|Emitido em CONTINGÊNCIA|x", "3526...0018"},
      {"3526...0018|emitido em contingência", "3526...0018"},
      {"sem delimitador", ""},
      {"", ""},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(nf::edoc::kTipoMDFe.envio.chaveDoEnvio(c.linha, "|"), c.chave) << c.linha;
}

TEST_F(MDFeEnvioTest, EachResolveAuditRowNamesItsOwnManifestAndTheCTeNameAlsoMeansNotHeld) {
  SeedMDFe(1, "P");
  SeedMDFe(2, "P");
  // The manager holds both manifests, so any difference in the outcome comes from the exception
  // queued below.
  for (int n : {3001, 3002}) {
    peers::ManagedDocument d;
    d.Kind = "mdfe";
    d.Chave = ChaveMDFe(n);
    d.Numero = std::to_string(n);
    d.Serie = "1";
    d.Situacao = "REGISTRADA";
    manager->PutDocument(d);
  }
  // The first resolve is answered with the CT-e's name of "not held".
  manager->ExceptionNext("EspdManCTeHandleNotFoundException", "Documento não encontrado", "mdfe/resolve");
  AbreMDFe([&](TF_eDoc& f) { ASSERT_TRUE(UiDriver::Click(*f.btnResolve)); });
  // The exception served only the first request. Manifest 3001 goes back to D as a document the
  // manager does not hold, and 3002 is still resolved normally.
  EXPECT_EQ(MDFe(1, "SITUACAO_MDFE"), "D");
  // Not held means there is nothing to discard, unlike the other manager errors on a resolve.
  EXPECT_TRUE(manager->Discarded().empty());
  EXPECT_EQ(MDFe(2, "SITUACAO_MDFE"), "A");
  // Each audit row carries the number of the manifest it was asked for, so the failed first answer
  // must not be filed under 3002.
  EXPECT_EQ(Auditado("Resolve MDFE - 3001 - EXCEPTION"), 1);
  EXPECT_EQ(Auditado("Resolve MDFE - 3002 - "), 1);
}

TEST_F(MDFeEnvioTest, ResolveRunsOnlyInNormalModeAndOnlyForManifestsInProcessing) {
  SeedMDFe(1, "D");
  dialogs->Expect(
      "Atenção! Somente é permitido resolver MDFe em Processamento!\rUtilize o botão enviar caso tenha MDFe em "
      "Digitação.",
      ui::TMsgDlgType::mtWarning);
  dialogs->Expect("Atenção! Somente é possível utilizar o Resolve no modo Normal!", ui::TMsgDlgType::mtWarning);
  AbreMDFe([&](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnResolve));
    // The manifest is still in D, yet this second click raises only the warning about the mode, so
    // the state warning must not come again.
    f.comboModo->SetItemIndex(1);
    ASSERT_TRUE(UiDriver::Click(*f.btnResolve));
  });
  EXPECT_TRUE(manager->Requests("mdfe/resolve").empty());
}

TEST_F(MDFeEnvioTest, StoredXmlIsNeverReplacedByAnErrorReply) {
  // Row 1 already has an XML and row 2 has none, so the same error replies can be tried on both.
  SeedMDFe(1, "P", {{"ARQUIVO_MDFE", "<mdfeProc>guardado</mdfeProc>"}});
  SeedMDFe(2, "P");
  AbreMDFe([&](TF_eDoc& f) {
    for (int id : {1, 2}) {
      nf::edoc::TRetornoManager r;
      r.id_documento = id;
      r.chaveAcesso = ChaveMDFe(3000 + id);
      r.situacao = "X";
      // Queued inside the loop because one queued exception answers one request, and each pass
      // needs its own failing consult.
      manager->ExceptionNext("EspdManMDFeConsultaException", "Falha", "mdfe/consulta");
      f.aplicarRetornoMDFe(r, false);
    }
    nf::edoc::TRetornoManager ok;
    ok.id_documento = 2;
    // Here the reply already carries the XML, and for row 2, which had none stored, it must be
    // saved.
    ok.xmlDestinatario = "<mdfeProc>novo</mdfeProc>";
    f.aplicarRetornoMDFe(ok, false);
    ok.id_documento = 1;
    // This reply has an XML too, but its text contains the word "exception", which marks it as an
    // error. Row 1 must keep what it had.
    ok.xmlDestinatario = "<mdfeProc>com exception no texto</mdfeProc>";
    f.aplicarRetornoMDFe(ok, false);
  });
  EXPECT_EQ(MDFe(1, "ARQUIVO_MDFE"), "<mdfeProc>guardado</mdfeProc>");
  EXPECT_EQ(MDFe(2, "ARQUIVO_MDFE"), "<mdfeProc>novo</mdfeProc>");
}

TEST_F(MDFeEnvioTest, StatusAndModeFollowTheManager) {
  SeedMDFe(1, "D");
  manager->SetEnvironment("2 - Homologação");
  AbreMDFe([&](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnAtualizaStatus));
    // The label repeats the manager's text as it came, with the number in front.
    EXPECT_EQ(f.lblAmbiente->Caption(), "2 - Homologação");
    EXPECT_EQ(f.lblSefaz->Caption(), "Serviço em Operação");
    EXPECT_EQ(f.comboModo->ItemIndex(), 0);
    EXPECT_FALSE(f.GroupBoxMotivoContingencia->Visible());
  });
  // Changing the mode from the combo.
  dialogs->Expect("Deseja realmente mudar o Modo de Transmissão?", ui::TMsgDlgType::mtConfirmation, ui::mrYes);
  dialogs->Expect("Modo de Emissão alterado com sucesso para Contingência \rInforme o Motivo da Contingência.",
                  ui::TMsgDlgType::mtInformation);
  AbreMDFe([&](TF_eDoc& f) {
    f.comboModo->SetItemIndex(1);
    // The index is set first and the handler is then called by hand, as closing the drop-down
    // would do. The handler reads the new choice, asks the question and tells the manager.
    f.comboModoCloseUp(nullptr);
    EXPECT_TRUE(f.GroupBoxMotivoContingencia->Visible());
  });
  // Read from the manager itself, so the change has gone beyond the form.
  EXPECT_EQ(manager->Mode("mdfe"), "CONTINGENCIA");
  // And the status text of a manager in contingency.
  AbreMDFe([&](TF_eDoc& f) {
    // The text is handed straight to the parser, so its content is fully controlled. MODOATUAL
    // selects the contingency entry and shows the motive box. The service label takes what follows
    // the bar in the NORMAL line, "108|Serviço Paralisado Momentaneamente", and not the SCAN line.
    f.tratarStatusMDFe(
        "[Status]\r\nAMBIENTE=1 - Produção\r\nMODOATUAL=CONTINGENCIA\r\nSCAN=107|x\r\nNORMAL=108|Serviço "
        "Paralisado Momentaneamente\r\n[Estatística]\r\n");
    EXPECT_EQ(f.comboModo->ItemIndex(), 1);
    EXPECT_TRUE(f.GroupBoxMotivoContingencia->Visible());
    EXPECT_EQ(f.lblAmbiente->Caption(), "1 - Produção");
    EXPECT_EQ(f.lblSefaz->Caption(), "Serviço Paralisado Momentaneamente");
  });
}

TEST_F(MDFeEnvioTest, OutsideCallerSendsAndRefreshesTheStatusThroughTheManagersInterface) {
  SeedMDFe(1, "D");
  manager->SetDefaultOutcome({"AUTORIZADA", "100", "Autorizado o uso do MDF-e"});
  AbreMDFe([&](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnAtualizaStatus));
    // The environment is not set in this test, so the label shows the manager's default text,
    // which has no number in front.
    EXPECT_EQ(f.lblAmbiente->Caption(), "Homologação");
    f.btnAtualizaStatus->SetEnabled(true);
    ASSERT_TRUE(UiDriver::Click(*f.btnEnvia));
    EXPECT_TRUE(Contem(Log(f), "MDFe: 3001 : Resultado: 100  Autorizado o uso do MDF-e|verde|negrito"))
        << testing::PrintToString(Log(f));
  });
  // The log line shows what the user sees; this confirms that the same result was stored.
  EXPECT_EQ(MDFe(1, "SITUACAO_MDFE"), "A");
}

}  // namespace
}  // namespace edoctest
