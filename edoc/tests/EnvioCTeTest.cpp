// The CT-e send and resolve against the local document manager: the batch
// of the older layouts and the one-by-one send of layout "4.00", the
// replies and their states, the pre-send check that keeps a CT-e out of any
// request, the selection checks and the resolve.
#include <algorithm>

#include <gtest/gtest.h>

#include "edoc/TX2.h"
#include "edoc/tests/CTeFixture.h"
#include "testkit/Raised.h"

namespace edoctest {
namespace {

using nf::edoc::TF_eDoc;
using testkit::UiDriver;

// Adds nothing to the fixture; it only gives these tests their own suite name. Seeding, opening
// the form, reading its log and splitting the sent text come from the base fixture. The seeded
// numbers follow the row id: id 1 is CT-e 2001 and id 2 is CT-e 2002.
class EnvioCTeTest : public CTeTest {};

// Both CT-e go out in one batch and get different replies. A rejection on the send leaves the row
// in "P" with its document still in the manager, although the log shows the refusal in red.
TEST_F(EnvioCTeTest, BatchAuthorisesOneCTeAndLeavesTheRejectedOneInProcessing) {
  SeedCTe(1, "D");
  SeedCTe(2, "D");
  // Outcomes are keyed by access key, so this one touches CT-e 2002 alone. 2001 has none set and
  // gets the manager's plain authorisation, code 100.
  manager->SetOutcome(ChaveCTe(2002), {"REJEITADA", "202", "Rejeição: Falha no reconhecimento da autoria"});
  AbreCTe([&](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnEnvia));
    EXPECT_EQ(Log(f), (std::vector<std::string>{
                          "Montando lote de envio CTe...|preto",
                          "CTe 2001 adicionado ao lote.|preto",
                          "CTe 2002 adicionado ao lote.|preto",
                          "Enviando Lote...aguardando retorno da SEFAZ|preto",
                          "CTe: 2001 : Resultado: 100  Autorizado o uso da NF-e|verde|negrito",
                          "CTe: 2002 : Resultado: 202  Rejeição: Falha no reconhecimento da autoria|vermelho|negrito",
                          "|preto",
                      }));
  });
  auto linhas = LinhasEnviadas();
  // The range below takes six elements from the front; a shorter list would send the iterator past
  // the end, so the test has to stop here.
  ASSERT_GE(linhas.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(linhas.begin(), linhas.begin() + 6),
            (std::vector<std::string>{"incluirenviCTe", "idLote=1", "versao=3.00", "salvarenviCTe", "Formato=tx2",
                                      "incluirCTe"}));
  // The batch header appears once at the front, and the text of each CT-e then opens with its own
  // "incluirCTe", so two CT-e give two such lines.
  EXPECT_EQ(std::count(linhas.begin(), linhas.end(), "incluirCTe"), 2);
  // The reply is fetched by the lot number that was written as "idLote=1" in the sent text. The
  // two must match or the query would return another batch.
  EXPECT_EQ(manager->Requests("cte/consulta").front().Field("Filtro"), "lote=1");

  auto autorizado = manager->Document("cte", ChaveCTe(2001));
  // The pointer is dereferenced below for its protocol and XML, so a missing document must end the
  // test here.
  ASSERT_TRUE(autorizado);
  // Joining the columns in SQL lets one comparison cover state, protocol, authorisation time, user
  // and emission mode. The protocol is taken from the manager's document because the manager
  // generates it.
  EXPECT_EQ(CTe(1, "SITUACAO || '|' || NUMERO_PROTOCOLO || '|' || TO_CHAR(DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS') "
                   "|| '|' || USUARIO_TRANSMISSAO || '|' || FORMA_EMISSAO"),
            "A|" + autorizado->Protocolo + "|02/03/2026 10:00:00|KORVA|1");
  EXPECT_EQ(CTe(1, "ARQUIVO_CTE"), autorizado->Xml);
  EXPECT_EQ(CTe(2, "SITUACAO"), "P");
  EXPECT_TRUE(manager->Discarded().empty());
  // The text sent is kept on the row.
  EXPECT_EQ(CTe(1, "SUBSTR(ARQUIVO_TX2, 1, 12)"), "incluirCTe\r\n");
}

}  // namespace
}  // namespace edoctest

namespace edoctest {
namespace {

// With layout "4.00" a failed check drops only its own CT-e: the loop goes on to the next, so one
// bad document does not hold back the others.
TEST_F(EnvioCTeTest, Layout400SendsEachCTeAloneAndNeverPostsOneThatFailedItsCheck) {
  // The layout is set both in the parameters and on the two CT-e rows, so that the configuration
  // and the documents agree.
  fx->Exec("UPDATE KORVA_NFE.PARAMETROS SET VERSAO_CTE_MODAL = '4.00'");
  SeedCTe(1, "D", {{"VERSAO_MODAL", "4.00"}});
  SeedCTe(2, "D", {{"VERSAO_MODAL", "4.00"}});
  // Runs after the seeding because it changes the vehicle row of CT-e 1. "XX" is no Brazilian
  // state, so the pre-send check refuses it and names the plate ABC1D23.
  fx->Exec("UPDATE KORVA_FIS.CTE_VEICULO SET UF = 'XX' WHERE ID_CTE = 1");
  AbreCTe([&](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnEnvia));
    // CT-e 2001 yields a blank red line and its error and has no "enviado" line; the sending lines
    // that follow belong to 2002 alone.
    EXPECT_EQ(Log(f), (std::vector<std::string>{
                          "|vermelho|negrito",
                          "ERRO TAG CTe " + ChaveCTe(2001) + ".O campo UF Placa do Veículo ABC1D23 está incorreto.|vermelho|negrito",
                          "CTe 2002 enviado a SEFAZ.|preto",
                          "CTe 2002 aguardando retorno da SEFAZ|preto",
                          "CTe: 2002 : Resultado: 100  Autorizado o uso da NF-e|verde|negrito",
                          "|preto",
                          "|preto",
                      }));
  });
  // Two CT-e were ticked but one request left: 2001 was stopped before any text of it reached the
  // manager.
  ASSERT_EQ(manager->Requests("cte/envia").size(), 1u);
  auto linhas = LinhasEnviadas();
  ASSERT_GE(linhas.size(), 3u);
  EXPECT_EQ(linhas[0], "Formato=tx2");
  EXPECT_EQ(linhas[1], "incluirCTe");
  EXPECT_EQ(linhas[3], "ID_3=CTe" + ChaveCTe(2002));
  // The refused CT-e keeps "D", not "P", so it can be corrected and sent again without a resolve.
  EXPECT_EQ(CTe(1, "SITUACAO"), "D");
  EXPECT_EQ(CTe(2, "SITUACAO"), "A");
  EXPECT_FALSE(manager->Document("cte", ChaveCTe(2001)));
}

// Two refusals on one open form: the send, because CT-e 1 is already in processing, and the
// resolve, because the mode is no longer normal. One wrong row refuses the whole selection, CT-e 2
// included.
TEST_F(EnvioCTeTest, SelectionChecksRefuseBeforeAnythingIsSent) {
  SeedCTe(1, "P");
  SeedCTe(2, "D");
  // Expected boxes are registered before the form opens, since the clicks raise them while it is
  // showing. They stand in the order of the clicks below: send first, resolve second.
  dialogs->Expect(
      "Atenção! Somente é permitido enviar CTe fechado e em Digitação!\rUtilize o botão resolver caso tenha CTe em "
      "Processamento.",
      ui::TMsgDlgType::mtWarning);
  dialogs->Expect("Atenção! Somente é possível utilizar o Resolve no modo Normal!", ui::TMsgDlgType::mtWarning);
  AbreCTe([&](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnEnvia));
    // Index 1 is a contingency mode. The resolve works in normal mode only, so this alone makes
    // the next click fail, whatever the state of the rows.
    f.comboModo->SetItemIndex(1);
    ASSERT_TRUE(UiDriver::Click(*f.btnResolve));
  });
  EXPECT_TRUE(manager->Requests("cte/envia").empty());
  EXPECT_TRUE(manager->Requests("cte/resolve").empty());
  // The two states are joined in id order: "PD" means CT-e 1 is still in processing and CT-e 2
  // still in typing.
  EXPECT_EQ(CTe(1, "SITUACAO") + CTe(2, "SITUACAO"), "PD");
}

// If the manager numbered documents itself, the numbers held in the rows would no longer count, so
// the send stops before any text is posted and the row keeps "D". The message is a single log
// entry with its \r breaks inside it.
TEST_F(EnvioCTeTest, AutomaticNumberingInTheManagerRefusesTheSend) {
  SeedCTe(1, "D");
  manager->SetConfig("cte", "NumeroAutomatico", "1");
  AbreCTe([&](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnEnvia));
    EXPECT_EQ(Log(f), (std::vector<std::string>{"Atenção! Operação não permitida!\r    O ducumento CT-e está com "
                                                "numeração\r      automática ativa no ManagerEdoc.|vermelho|negrito"}));
  });
  EXPECT_TRUE(manager->Requests("cte/envia").empty());
  EXPECT_EQ(CTe(1, "SITUACAO"), "D");
}

// The resolve of a CT-e left in processing, by what the manager answers.
TEST_F(EnvioCTeTest, ResolveAppliesTheManagersAnswerAndResetsOnlyWhatTheManagerLost) {
  // One answer of the manager and what it must leave behind. An empty prepara means the manager
  // knows nothing of the CT-e; an empty ultimaLinha means there is no fixed line to look for.
  struct Caso {
    const char* nome;
    std::function<void(peers::DocumentManagerServer&)> prepara;
    std::string situacao;  // the CT-e's state afterwards
    bool descartado;
    std::string ultimaLinha;
  };
  const std::string chave = ChaveCTe(2001);
  // Puts the CT-e in the manager as registered but without a final result, the position after a
  // send whose reply was never applied. The key is captured by value, so the lambda depends on
  // nothing else in the test.
  auto pendente = [chave](peers::DocumentManagerServer& m) {
    peers::ManagedDocument d;
    d.Kind = "cte";
    d.Chave = chave;
    d.Numero = "2001";
    d.Serie = "1";
    d.Situacao = "REGISTRADA";
    m.PutDocument(d);
  };
  // A final rejection on resolve returns the row to "D" and discards the manager's copy. A
  // document not found also returns to "D", but there is nothing to discard. No reply proves
  // nothing either way, so the row must stay "P".
  std::vector<Caso> casos = {
      {"autorizado", pendente, "A", false, "CTe: 2001 : Resultado: 100  Autorizado o uso da NF-e|verde|negrito"},
      {"rejeitado",
       [&](peers::DocumentManagerServer& m) {
         pendente(m);
         m.SetResolveOutcome(chave, {"REJEITADA", "202", "Rejeição: Falha no reconhecimento da autoria"});
       },
       "D", true, "CTe: 2001 : Resultado: 202  Rejeição: Falha no reconhecimento da autoria|vermelho|negrito"},
      {"não encontrado", nullptr, "D", false,
       "EspdManCTeHandleNotFoundException Documento " + chave + " não foi encontrado|vermelho|negrito"},
      {"sem resposta",
       [&](peers::DocumentManagerServer& m) {
         pendente(m);
         m.DropNext("cte/resolve", 2);
       },
       "P", false, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // The framework runs SetUp once before the body and TearDown once after it. Calling them here
    // in reverse order gives each case a clean database and manager and keeps the pairs balanced
    // at the end.
    TearDown();
    SetUp();
    SeedCTe(1, "P");
    // The server is passed in here, after SetUp, so the case prepares the instance that this round
    // really uses.
    if (c.prepara) c.prepara(*manager);
    AbreCTe([&](TF_eDoc& f) {
      ASSERT_TRUE(UiDriver::Click(*f.btnResolve));
      auto log = Log(f);
      ASSERT_GE(log.size(), 3u);
      EXPECT_EQ(log[0], "Consultando CTe ...|preto");
      // The line is searched for anywhere in the log, because the number of lines around it
      // differs from case to case.
      if (!c.ultimaLinha.empty()) {
        EXPECT_NE(std::find(log.begin(), log.end(), c.ultimaLinha), log.end()) << testing::PrintToString(log);
      }
      // nome is a char pointer; wrapping it in a string compares the text and not the addresses.
      if (std::string(c.nome) == "sem resposta") {
        EXPECT_NE(log[3].find("A CTe permanece em Processamento. Utilize o Resolve novamente."), std::string::npos)
            << log[3];
      }
    });
    EXPECT_EQ(CTe(1, "SITUACAO"), c.situacao);
    EXPECT_EQ(!manager->Discarded().empty(), c.descartado);
  }
}

// Builds the text without sending it and compares the layouts on the same data: one insurance
// policy, five vehicles and two drivers.
TEST_F(EnvioCTeTest, TextOfOneCTeFollowsItsLayout) {
  struct Caso {
    std::string versao;
    std::string nomeEmitente;  // XNOME_97 outside production
    std::vector<std::string> grupos;
    bool crt;
  };
  const std::string homologacao = "CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
  std::vector<std::string> obs(6, "ObsCont");
  // In "2.00" the vehicles and drivers have groups of their own, four "veic" and two "moto". Later
  // layouts carry the same data as "ObsCont", 4 + 2 = 6 groups, and have no "seg". Only "4.00"
  // keeps the real issuer name here and adds the CRT line.
  std::vector<Caso> casos = {
      {"2.00", homologacao, {"CTe", "seg", "veic", "veic", "veic", "veic", "moto", "moto"}, false},
      {"3.00", homologacao, {"CTe", "ObsCont", "ObsCont", "ObsCont", "ObsCont", "ObsCont", "ObsCont"}, false},
      {"4.00", "Remetente Teste Ltda", {"CTe", "ObsCont", "ObsCont", "ObsCont", "ObsCont", "ObsCont", "ObsCont"}, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.versao);
    TearDown();
    SetUp();
    SeedCTe(1, "D", {{"VERSAO_MODAL", c.versao}},
            {{"REMETENTE_RAZAO_SOCIAL", "Remetente Teste Ltda"}, {"REGIME_TRIBUTARIO", 3}});
    fx->Seed("KORVA_FIS.CTE_SEGURO", {{{"ID_CTE_SEGURO", 1}, {"ID_CTE", 1}, {"RESPONSAVEL_SEGURO", 4},
                                       {"SEGURADORA", "Seguros SA"}, {"NUMERO_APOLICE", "77"}, {"VALOR_CARGA", 0}}});
    // These four join the traction unit from SeedCTe, giving five vehicles against a limit of
    // four. The last one, v = 5, is the one that must be missing from the text.
    for (int v = 2; v <= 5; ++v)
      fx->Seed("KORVA_FIS.CTE_VEICULO", {{{"ID_CTE_VEICULO", v}, {"ID_CTE", 1}, {"TRACAO", 0},
                                          {"PLACA", "REB-000" + std::to_string(v)}, {"UF", "SP"},
                                          {"PROPRIETARIO_UF", "SP"}}});
    fx->Seed("KORVA_FIS.CTE_MOTORISTA", {{{"ID_CTE_MOTORISTA", 1}, {"ID_CTE", 1}, {"NOME", "João da Silva"},
                                          {"CPF", "123.456.789-01"}},
                                         {{"ID_CTE_MOTORISTA", 2}, {"ID_CTE", 1}, {"NOME", "Pedro Souza"},
                                          {"CPF", "987.654.321-00"}}});
    // Declared outside the lambda so that the built text outlives the form. Only the id is set by
    // the test; the key and the lines are filled in by montarTX2CTe.
    nf::edoc::TCTe cte;
    AbreCTe([&](TF_eDoc& f) {
      cte.id_cte = 1;
      f.montarTX2CTe(cte);
    });
    std::vector<std::string> grupos;
    bool crt = false;
    std::string nome97, seguroValor, primeiraPlaca;
    for (const auto& l : cte.CTe) {
      // rfind with position 0 matches only at the start of the line. Cutting seven characters
      // leaves the group name: "incluirveic" becomes "veic".
      if (l.rfind("incluir", 0) == 0) grupos.push_back(l.substr(7));
      if (l.rfind("CRT_1573=", 0) == 0) crt = true;
      if (l.rfind("XNOME_97=", 0) == 0) nome97 = l.substr(9);
      // Matched without the "=" and kept whole, so a line with any value, zero included, would
      // make the check below fail.
      if (l.rfind("VCARGA_675", 0) == 0) seguroValor = l;
    }
    EXPECT_EQ(cte.chave_acesso, ChaveCTe(2001));
    EXPECT_EQ(grupos, c.grupos);
    EXPECT_EQ(nome97, c.nomeEmitente);
    EXPECT_EQ(crt, c.crt);
    EXPECT_EQ(seguroValor, "");  // an insured value of 0 is left out
    // The figures belong together: 12% of 1000.00 is 120.00.
    for (const char* linha : {"CST_609=00", "VBC_610=1000.00", "PICMS_611=12.00", "VICMS_612=120.00"})
      EXPECT_NE(std::find(cte.CTe.begin(), cte.CTe.end(), linha), cte.CTe.end()) << linha;
    if (c.versao != "2.00") {
      // The traction unit first, four vehicles at most, then the drivers.
      auto it = std::find(cte.CTe.begin(), cte.CTe.end(), "XTEXTO_90=ABC1D23");
      ASSERT_NE(it, cte.CTe.end());
      EXPECT_EQ(*(it - 1), "XCAMPO_89=PLACA");
      EXPECT_EQ(std::find(cte.CTe.begin(), cte.CTe.end(), "XTEXTO_90=REB0005"), cte.CTe.end());
      EXPECT_EQ(std::count(cte.CTe.begin(), cte.CTe.end(), "XCAMPO_89=MOTORISTA"), 2);
    }
    // The recipients close the text, several addresses separated by commas.
    EXPECT_EQ(cte.CTe[cte.CTe.Count() - 1], "emaildestinatario=fiscal@bompreco.com.br,frete@bompreco.com.br");
    // Building the text also stores it: the row must hold exactly these lines joined, even though
    // no send took place.
    EXPECT_EQ(CTe(1, "ARQUIVO_TX2"), nf::edoc::TextoTX2(cte.CTe));
  }
}

// A missing address is a warning, not a refusal: three red lines name the taker, yet the text is
// still completed and its last line keeps the tag with nothing after it.
TEST_F(EnvioCTeTest, TakerWithoutInvoicingAddressIsReportedAndTheLineGoesEmpty) {
  SeedCTe(1, "D", {{"TOMADOR_PAPEL", 4}, {"TOMADOR_ID_ENTIDADE", 310}}, {{"TOMADOR_PAPEL", 4}});
  nf::edoc::TCTe cte;
  AbreCTe([&](TF_eDoc& f) {
    cte.id_cte = 1;
    f.montarTX2CTe(cte);
    EXPECT_EQ(Log(f), (std::vector<std::string>{
                          "Email não enviado ao Tomador|vermelho|negrito",
                          "Informe o email do tipo Faturamento no cadastro de Entidade - Aba \"Email\"|vermelho|negrito",
                          "Tomador: 310 - Atacado Central SA|vermelho|negrito"}));
  });
  EXPECT_EQ(cte.CTe[cte.CTe.Count() - 1], "emaildestinatario=");
  EXPECT_NE(std::find(cte.CTe.begin(), cte.CTe.end(), "TOMA_38=4"), cte.CTe.end());
}

// CST 20 needs a reduction rate and is given 0; CST 60 needs a base and is given null. Both count
// as not filled in.
TEST_F(EnvioCTeTest, IcmsChecksKeepACTeOutOfTheBatch) {
  SeedCTe(1, "D", {}, {{"ICMS_CST", "20"}, {"ICMS_ALIQUOTA_REDUCAO", 0}});
  SeedCTe(2, "D", {}, {{"ICMS_CST", "60"}, {"ICMS_BASE_CALCULO", core::Variant::Null()}});
  AbreCTe([&](TF_eDoc& f) {
    // The checks are first called directly, where the first argument is just the name shown in the
    // message and the second is the row id.
    EXPECT_FALSE(f.validarTagsCTe("2001", 1));
    EXPECT_FALSE(f.validarTagsCTe("2002", 2));
    EXPECT_EQ(Log(f), (std::vector<std::string>{
                          "|vermelho|negrito",
                          "ERRO TAG CTe 2001.O campo Alíquota Redução ICMS deverá ser preenchido.|vermelho|negrito",
                          "|vermelho|negrito",
                          "ERRO TAG CTe 2002.O campo Base de Cálculo ICMS deverá ser preenchido.|vermelho|negrito"}));
    // Empties the log of the direct calls before the same checks run again through the button.
    f.RichProgresso->Clear();
    ASSERT_TRUE(UiDriver::Click(*f.btnEnvia));
  });
  // With both CT-e refused no request is made at all, not even one with an empty batch.
  EXPECT_TRUE(manager->Requests("cte/envia").empty());
  EXPECT_EQ(CTe(1, "SITUACAO") + CTe(2, "SITUACAO"), "DD");
}

}  // namespace
}  // namespace edoctest

namespace edoctest {
namespace {

// What a send's reply makes of the CT-e row.
TEST_F(EnvioCTeTest, SendRepliesMapToStates) {
  struct Caso {
    peers::ManagerOutcome resposta;
    std::string situacao;
  };
  // Both rejections leave "P", whatever the reason. The same 202 that the resolve turns into "D"
  // is therefore not final here.
  std::vector<Caso> casos = {
      {{"AUTORIZADA", "100", "Autorizado o uso do CT-e"}, "A"},
      {{"DENEGADA", "301", "Uso Denegado: Irregularidade fiscal do emitente"}, "G"},
      {{"CANCELADA", "101", "Cancelamento de CT-e homologado"}, "C"},
      {{"REJEITADA", "202", "Rejeição: Falha no reconhecimento da autoria"}, "P"},
      {{"REJEITADA", "204", "Rejeição: Duplicidade de CT-e"}, "P"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.resposta.Situacao + " " + c.resposta.Cstat);
    TearDown();
    SetUp();
    SeedCTe(1, "D");
    // Must follow SetUp, since the reply belongs to the manager of this round.
    manager->SetOutcome(ChaveCTe(2001), c.resposta);
    AbreCTe([](TF_eDoc& f) { ASSERT_TRUE(UiDriver::Click(*f.btnEnvia)); });
    EXPECT_EQ(CTe(1, "SITUACAO"), c.situacao);
    // A send never discards: only a resolve decides that.
    EXPECT_TRUE(manager->Discarded().empty());
  }
}

// The first click is refused for want of a reason, and the second sends from the same open form.
// Just one warning is expected, so a second refusal would fail the test.
TEST_F(EnvioCTeTest, ContingencyFsdaNeedsItsReasonAndRecordsIt) {
  SeedCTe(1, "D");
  manager->SetMode("cte", "FSDA");
  dialogs->Expect("Atenção! Informe o motivo da Contingência para prosseguir! ", ui::TMsgDlgType::mtWarning);
  AbreCTe([](TF_eDoc& f) {
    f.comboModo->SetItemIndex(1);
    f.ComboBoxMotivoContingencia->SetText("");
    ASSERT_TRUE(UiDriver::Click(*f.btnEnvia));
    f.ComboBoxMotivoContingencia->SetText("Falha na SEFAZ de origem");
    ASSERT_TRUE(UiDriver::Click(*f.btnEnvia));
  });
  ASSERT_EQ(manager->Requests("cte/envia").size(), 1u);
  // Under FS-DA the CT-e stays in "P" after the send. Emission mode 5, the typed reason and the
  // day are stored on the row.
  EXPECT_EQ(CTe(1, "SITUACAO || '|' || FORMA_EMISSAO || '|' || CONTINGENCIA_JUSTIFICATIVA || '|' || "
                   "TO_CHAR(CONTINGENCIA_DATA, 'DD/MM/YYYY')"),
            "P|5|Falha na SEFAZ de origem|02/03/2026");
  auto linhas = LinhasEnviadas();
  // The text must carry the same mode and reason as the row.
  EXPECT_NE(std::find(linhas.begin(), linhas.end(), "TPEMIS_15=5"), linhas.end());
  EXPECT_NE(std::find(linhas.begin(), linhas.end(), "XJUST_603=Falha na SEFAZ de origem"), linhas.end());
}

}  // namespace
}  // namespace edoctest
