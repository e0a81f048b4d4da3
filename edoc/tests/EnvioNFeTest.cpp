// The NF-e send road against the local document manager: a batch with an
// authorised and a rejected invoice, the selection checks, the reply words
// and their states, contingency (FS-DA, EPEC with its single re-send),
// denial, manager errors and the billing-date control.
#include <gtest/gtest.h>

#include "edoc/tests/NFeFixture.h"
#include "runtime/Library.h"
#include "testkit/Raised.h"

namespace edoctest {
namespace {

// The invoices of these sends have no receivable: the module's slip form
// refuses the slip step with this box (and the manager logs it).
const char* const kSemBoletos = "Não há boletos a serem impressos!";

using nf::edoc::TF_eDoc;
using testkit::UiDriver;

// Adds to the NF-e fixture what a send from a load list needs: invoices tied to list 77, the form
// opened on that list, and the sent text cut into lines. Tests of a single invoice use AbreNFe
// instead and need no list.
class EnvioNFeTest : public NFeTest {
protected:
  // Invoice `id` of load list 77 with one item.
  void SeedNotaRomaneio(int id, const testkit::Row& extra = {}) {
    // Numbers derive from the id so that they never meet: invoice 10 gets exit note 510 and item
    // 100, invoice 11 gets 511 and 110. The extra columns are passed on to the invoice row only.
    testkit::Row row = {{"SEQUENCIAL_NOTA", 500 + id}};
    for (const auto& c : extra) row.push_back(c);
    SeedNFe(id, row);
    SeedItem(id * 10, id, 1);
    // This row is what puts the invoice on the list: it shares the number 500 + id with the
    // invoice and carries the list number 77.
    fx->Seed("KORVA_MAT.NOTA_SAIDA",
             {{{"SEQUENCIAL_NOTA_SAIDA", 500 + id}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_ROMANEIO", 77}}});
  }
  // Opens the manager form on list 77, runs the given action while it is showing and closes it
  // with Cancel. The handler has to be registered before gerenciarRomaneio, which opens the form
  // and returns only when it closes.
  void Romaneio(std::function<void(TF_eDoc&)> acao) {
    nf::InsereClausulaIn(14, core::Variant(77));
    host->Expect("F_eDoc", [acao](ui::TForm& f) {
      // The host hands over the base form type. The cast holds because the handler is registered
      // for the form named "F_eDoc".
      acao(static_cast<TF_eDoc&>(f));
      return ui::mrCancel;
    });
    CriaGerenciador().gerenciarRomaneio();
    Libera();
  }
  std::string Situacao(int id) {
    return fx->Scalar("SELECT SITUACAO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + std::to_string(id))
        .AsString();
  }
  // Gives the lines of one send request, counted from 0; a request that does not exist gives an
  // empty list. Only \r\n ends a line, and text after the last \r\n is not returned: "a\r\nb"
  // yields just "a".
  std::vector<std::string> LinhasEnviadas(size_t envio = 0) {
    auto envios = manager->Requests("nfe/envia");
    if (envio >= envios.size()) return {};
    std::vector<std::string> linhas;
    std::string texto = envios[envio].Field("arquivo"), atual;
    for (size_t i = 0; i < texto.size(); ++i) {
      if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') {
        linhas.push_back(atual);
        atual.clear();
        // Steps over the \n so that it does not open the next line.
        ++i;
      } else {
        atual += texto[i];
      }
    }
    return linhas;
  }
};

// Unlike a CT-e, an invoice rejected for its content goes straight back to "D" on the send, and
// the manager's copy is discarded. The authorised one in the same batch is not affected.
TEST_F(EnvioNFeTest, BatchOfTwoAuthorisesOneAndReturnsTheRejectedOneToTyping) {
  SeedNotaRomaneio(10);
  SeedNotaRomaneio(11);
  manager->SetOutcome(ChaveNFe(1011), {"REJEITADA", "225", "Rejeição: Falha no Schema XML da NFe"});
  // An authorised invoice of a load list leads on to the slip step, and that step raises this box,
  // so it has to be expected even though the send succeeds.
  dialogs->Expect(kSemBoletos, ui::TMsgDlgType::mtError);
  Romaneio([&](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnEnvia));
    EXPECT_EQ(Log(f), (std::vector<std::string>{
                          "Montando lote de envio NFe...|preto",
                          "NFe 1010 adicionado ao lote.|preto",
                          "NFe 1011 adicionado ao lote.|preto",
                          "Enviando Lote...aguardando retorno da SEFAZ|preto",
                          "Processando retorno...|preto",
                          "NFe: 1010 : Autorizado o uso da NF-e|verde|negrito",
                          "NFe: 1011 : Código 225  Rejeição: Falha no Schema XML da NFe|vermelho|negrito",
                          "|preto",
                          "|preto",
                          "Iniciando geração e envio dos Boletos...|preto",
                          std::string(kSemBoletos) + "|vermelho|negrito",
                      }));
    EXPECT_TRUE(f.btnEnvia->Enabled());
    // The list shows the new states, the sent rows ticked.
    ASSERT_TRUE(f.Q_Romaneio.Locate("ID_NOTA_FISCAL", core::Variant(10)));
    // Read from the form's own dataset, not from the table, so it shows that the list was
    // refreshed after the reply.
    EXPECT_EQ(f.Q_Romaneio.FieldByName("SITUACAO").AsString(), "A");
    EXPECT_EQ(f.Q_Romaneio.FieldByName("SEL").AsInteger(), 1);
  });

  auto linhas = LinhasEnviadas();
  ASSERT_GE(linhas.size(), 4u);
  EXPECT_EQ(linhas[0], "NumLote=1");
  EXPECT_EQ(linhas[1], "Formato=tx2");
  EXPECT_EQ(linhas[2], "INCLUIR");
  EXPECT_EQ(std::count(linhas.begin(), linhas.end(), "INCLUIR"), 2);
  // LinhasEnviadas returns only terminated lines, so this also shows that the closing command ends
  // with \r\n.
  EXPECT_EQ(linhas.back(), "SALVAR");
  EXPECT_EQ(manager->Requests("nfe/consulta").back().Field("Filtro"), "lote=1");

  auto autorizada = manager->Document("nfe", ChaveNFe(1010));
  ASSERT_TRUE(autorizada);
  // Protocol and XML are compared with the manager's document because the manager generates them;
  // the time and the user are fixed by the fixture.
  EXPECT_EQ(fx->Scalar("SELECT SITUACAO || '|' || NUMERO_PROTOCOLO || '|' || "
                       "TO_CHAR(DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS') || '|' || USUARIO_TRANSMISSAO "
                       "FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 10")
                .AsString(),
            "A|" + autorizada->Protocolo + "|02/03/2026 10:00:00|KORVA");
  EXPECT_EQ(fx->Scalar("SELECT ARQUIVO_NFE FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 10").AsString(),
            autorizada->Xml);
  EXPECT_EQ(fx->Scalar("SELECT SITUACAO || '|' || FORMA_EMISSAO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 11")
                .AsString(),
            "D|1");
  // Only an authorised invoice stores its XML; the rejected one must not keep any.
  EXPECT_TRUE(fx->Scalar("SELECT ARQUIVO_NFE FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 11").IsNull());
  // Comparing the whole list shows that the authorised invoice was not discarded along with the
  // rejected one.
  EXPECT_EQ(manager->Discarded(), std::vector<std::string>{ChaveNFe(1011)});
  EXPECT_FALSE(manager->Document("nfe", ChaveNFe(1011)));
}

// Without a load list there is no slip step: the log ends after the result and no box is expected.
// The state must reach three places: the page, the returned record and the row.
TEST_F(EnvioNFeTest, SingleInvoiceIsAuthorisedFromItsOwnPage) {
  SeedNFe(10);
  SeedItem(101, 10, 1);
  nf::edoc::TNFe nfe = AbreNFe(10, [](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnEnvia));
    EXPECT_EQ(Log(f), (std::vector<std::string>{"Montando lote de envio NFe...|preto",
                                                "NFe 1010 adicionado ao lote.|preto",
                                                "Enviando Lote...aguardando retorno da SEFAZ|preto",
                                                "Processando retorno...|preto",
                                                "NFe: 1010 : Autorizado o uso da NF-e|verde|negrito", "|preto"}));
    EXPECT_EQ(f.DBTextSituacao->Caption(), "Autorizada");
  });
  EXPECT_EQ(nfe.situacao, "A");
  EXPECT_EQ(Situacao(10), "A");
}

TEST_F(EnvioNFeTest, EachSelectionCheckRefusesAndNothingIsSent) {
  // One refused selection: prepara fills the tables, antes acts on the open form before the click,
  // and avisos are the boxes to expect. An empty antes leaves the form as it opened.
  struct Caso {
    const char* nome;
    std::function<void()> prepara;
    std::function<void(TF_eDoc&)> antes;
    std::vector<std::string> avisos;
  };
  const Caso casos[] = {
      {"nothing ticked", [this] { SeedNotaRomaneio(10); },
       [](TF_eDoc& f) { UiDriver::Click(*f.b_DesmarcarTodos); },
       {"Atenção! Selecione uma nota para prosseguir! "}},
      {"51 invoices",
       [this] {
         // One more than the limit of 50 that the next test sends successfully.
         for (int i = 1; i <= 51; ++i) SeedNotaRomaneio(i);
       },
       nullptr, {"Atenção! Envio não permitido, selecione no máximo 50 NFe´s"}},
      {"one in processing",
       [this] {
         SeedNotaRomaneio(10);
         SeedNotaRomaneio(11, {{"SITUACAO", "P"}});
       },
       nullptr,
       {"Atenção! Somente é permitido enviar NFe em Digitação!\rUtilize o botão resolver caso tenha NFe em "
        "Processamento."}},
      {"contingency without reason", [this] { SeedNotaRomaneio(10); },
       [](TF_eDoc& f) { f.comboModo->SetItemIndex(1); },
       {"Atenção! Informe o motivo da Contingência para prosseguir! "}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // The cases reuse the same ids and the same list, so the rows of the case before must go
    // first. Otherwise its 51 invoices would still be on the list.
    fx->Exec("DELETE FROM KORVA_NFE.NOTA_FISCAL");
    fx->Exec("DELETE FROM KORVA_NFE.ITEM_NOTA");
    fx->Exec("DELETE FROM KORVA_MAT.NOTA_SAIDA");
    c.prepara();
    for (const auto& a : c.avisos) dialogs->Expect(a, ui::TMsgDlgType::mtWarning);
    Romaneio([&](TF_eDoc& f) {
      // A nullptr in the table becomes an empty function, and calling one throws, so it is tested
      // first.
      if (c.antes) c.antes(f);
      ASSERT_TRUE(UiDriver::Click(*f.btnEnvia));
      // The button must come back after a refusal too, or the user could not correct the selection
      // and try again.
      EXPECT_TRUE(f.btnEnvia->Enabled());
    });
    EXPECT_TRUE(manager->Requests("nfe/envia").empty());
    // No refusal may move an invoice to "P". The single one counted in the third case was seeded
    // that way.
    EXPECT_EQ(fx->Scalar("SELECT COUNT(*) FROM KORVA_NFE.NOTA_FISCAL WHERE SITUACAO = 'P'").AsInteger(),
              std::string(c.nome) == "one in processing" ? 1 : 0);
  }
}

// Exactly 50 is still allowed, and the invoices travel in one request rather than in several
// smaller ones.
TEST_F(EnvioNFeTest, FiftyInvoicesGoInOneBatch) {
  for (int i = 1; i <= 50; ++i) SeedNotaRomaneio(i);
  dialogs->Expect(kSemBoletos, ui::TMsgDlgType::mtError);
  Romaneio([](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnEnvia));
  });
  EXPECT_EQ(manager->Requests("nfe/envia").size(), 1u);
  EXPECT_EQ(fx->Scalar("SELECT COUNT(*) FROM KORVA_NFE.NOTA_FISCAL WHERE SITUACAO = 'A'").AsInteger(), 50);
}

TEST_F(EnvioNFeTest, ReplyWordsAndReasonsMapToStates) {
  // One reply word with its reason. forma is the emission mode written into the access key, which
  // can change the result by itself.
  struct Caso {
    const char* palavra;
    const char* motivo;
    int forma;  // the key's emission mode
    const char* estado;
    const char* descricao;
    bool epec;  // the key's mode is 4, or the line names " EPEC "
  };
  // The reason can overrule the word: "AUTORIZADA" with a reason about processing gives "P", as do
  // rejections for a duplicate or an invoice already authorised. Other rejections give "D", unless
  // the key has mode 4. The word's letter case does not matter, and an unknown word comes back
  // unchanged with no description.
  const Caso casos[] = {
      {"AUTORIZADA", "Autorizado o uso da NF-e", 1, "A", "Autorizada", false},
      {"autorizada", "Autorizado o uso da NF-e", 1, "A", "Autorizada", false},
      {"CANCELADA", "Cancelamento homologado", 1, "C", "Cancelada", false},
      {"DENEGADA", "Uso Denegado", 1, "G", "Denegada", false},
      {"ENCERRADA", "Encerramento homologado", 1, "E", "Encerrada", false},
      {"REJEITADA", "Rejeição: Falha no Schema XML", 1, "D", "Digitação", false},
      {"INUTILIZADA", "Inutilização de número homologado", 1, "D", "Digitação", false},
      {"REJEITADA", "Rejeição: Duplicidade de NF-e", 1, "P", "Processamento", false},
      {"REJEITADA", "Já existe NF-e autorizado com esta numeração", 1, "P", "Processamento", false},
      {"REJEITADA", "Rejeição: Falha no Schema XML", 4, "P", "Processamento", true},
      {"RECEBIDA", "Recebido pelo Sistema de Registro de Eventos - EPEC autorizado", 1, "P", "Processamento", true},
      {"RECEBIDA", "Lote recebido com sucesso", 1, "RECEBIDA", "", false},
      {"EM PROCESSAMENTO", "Aguardando", 1, "EM PROCESSAMENTO", "", false},
      {"AUTORIZADA", "Lote em processamento", 1, "P", "Processamento", false},
      {"REJEITADA", "Rejeição: Uso Indevido do certificado", 1, "P", "Processamento", false},
  };
  TF_eDoc& f = CriaGerenciador();
  // The converter splits the line at the client's delimiter. It is called directly here, so the
  // test sets it itself.
  f.Cliente.delimitador = "|";
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.palavra) + " / " + c.motivo);
    std::string chave = ChaveNFe(1010, c.forma);
    // The return code is 204 in every case, even with an authorisation, so only the word, the
    // reason and the key's mode can explain the different results.
    nf::edoc::TRetornoManager r = f.converterSituacaoManager(
        std::string("135260000000009|") + chave + "|204|" + c.motivo + "|" + c.palavra +
            "|1|a@b.c|||1010|1|",
        10);
    EXPECT_EQ(r.situacao, c.estado);
    EXPECT_EQ(r.descricaoSituacao, c.descricao);
    EXPECT_EQ(r.EPEC, c.epec);
  }
}

// Takes one reply line apart by position. Some results are not fields of the line: the check
// digit, the emission mode and the model come out of the access key.
TEST_F(EnvioNFeTest, ReplyLineFieldsAndTheXmlCutAfterItsClosingTag) {
  TF_eDoc& f = CriaGerenciador();
  f.Cliente.delimitador = "|";
  const std::string chave = ChaveNFe(1010);
  // An empty field still holds its place: the nothing after the e-mail address is the cancellation
  // date, and the authorisation date follows it. Dropping a separator would shift the rest.
  nf::edoc::TRetornoManager r = f.converterSituacaoManager(
      "135260000000009|" + chave + "|100|Autorizado o uso da NF-e|AUTORIZADA|1|nfe@x.com|" +
          "|02/03/2026 10:00:00|1010|1|135260000000777|<![CDATA[<nfeProc versao=\"4.00\"><NFe/></nfeProc>]]>resto",
      10);
  EXPECT_EQ(r.protocolo, "135260000000009");
  EXPECT_EQ(r.chaveAcesso, chave);
  // The key has 44 characters, so index 43 is the last one, its check digit.
  EXPECT_EQ(r.digitoChaveAcesso, chave.substr(43));
  EXPECT_EQ(r.formaEmissao, "1");
  EXPECT_EQ(r.modeloDocumento, "55");
  EXPECT_EQ(r.codigoRetorno, "100");
  EXPECT_EQ(r.eMailEnviado, "1");
  EXPECT_EQ(r.destinatariosEmail, "nfe@x.com");
  EXPECT_EQ(r.dataCancelamento, "");
  EXPECT_EQ(r.dataAutorizacao, "02/03/2026 10:00:00");
  EXPECT_EQ(r.numero_documento, "1010");
  EXPECT_EQ(r.serie_documento, "1");
  EXPECT_EQ(r.protocoloCancelamento, "135260000000777");
  // The CDATA wrapper is removed, and so is whatever follows the closing nfeProc tag, here
  // "]]>resto".
  EXPECT_EQ(r.xmlDestinatario, "<nfeProc versao=\"4.00\"><NFe/></nfeProc>");
  // Without a separator after it, the last field runs to the end of the line.
  r = f.converterSituacaoManager("1|" + chave + "|100|x|AUTORIZADA|0||||1010|1|999", 10);
  EXPECT_EQ(r.protocoloCancelamento, "999");
  EXPECT_EQ(r.xmlDestinatario, "");
  // An EPEC document rejected with 468 is told to wait for the event.
  nf::edoc::TRetornoManager e;
  // The mode passed in is "Normal", yet the key was built with mode 4, and it is the key that
  // keeps the rejected invoice in "P".
  f.interpretarRetornoManager(10, ChaveNFe(1010, 4), "1|" + ChaveNFe(1010, 4) + "|468|Rejeição: EPEC|REJEITADA|||||1010|1|",
                              "Normal", false, e);
  EXPECT_EQ(e.situacao, "P");
  // The manager's reason stays in front; the advice is added after a \r.
  EXPECT_EQ(e.descricaoRetorno,
            "Rejeição: EPEC\rPor Favor Aguarde o Compartilhamento do Evento EPEC pela Sefaz Nacional e Realize a "
            "Trasmissão da NFe Novamente.");
}

// An FS-DA send is a success without an authorisation: the log line is green, but the row stays in
// "P".
TEST_F(EnvioNFeTest, FsdaContingencyLeavesTheInvoiceInProcessingAsRegistered) {
  manager->SetMode("nfe", "FSDA");
  SeedNFe(10);
  SeedItem(101, 10, 1);
  AbreNFe(10, [](TF_eDoc& f) {
    // The form takes its mode from the manager, so SetMode has to come before the page is opened.
    ASSERT_EQ(f.comboModo->ItemIndex(), 1);
    f.ComboBoxMotivoContingencia->SetItemIndex(0);
    ASSERT_TRUE(UiDriver::Click(*f.btnEnvia));
    EXPECT_EQ(Log(f)[4], "NFe: 1010 : NFe emitida em Contingência FS-DA|verde|negrito");
  });
  // Character 35 of the access key is the emission mode. It must be 5 like the column, which means
  // the key stored on the row was built for the contingency mode.
  EXPECT_EQ(fx->Scalar("SELECT SITUACAO || '|' || FORMA_EMISSAO || '|' || JUSTIFICATIVA_CONTINGENCIA || '|' || "
                       "SUBSTR(CHAVE_ACESSO, 35, 1) FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 10")
                .AsString(),
            "P|5|Falha na SEFAZ|5");
  auto linhas = LinhasEnviadas();
  // The mode and the reason in the sent text must match those stored on the row.
  EXPECT_NE(std::find(linhas.begin(), linhas.end(), "TPEMIS_B22=5"), linhas.end());
  EXPECT_NE(std::find(linhas.begin(), linhas.end(), "XJUST_B29=Falha na SEFAZ"), linhas.end());
}

// The first send leaves the EPEC document in processing. The form then discards it and sends the
// invoice once more by itself, all within one click.
TEST_F(EnvioNFeTest, EpecDocumentBackInProcessingIsDiscardedAndSentAgainAloneOnce) {
  manager->SetMode("nfe", "EPEC");
  SeedNFe(10);
  SeedItem(101, 10, 1);
  // The key differs from the normal one because the emission mode, 4, is part of it.
  const std::string chaveEpec = ChaveNFe(1010, 4);
  AbreNFe(10, [&](TF_eDoc& f) {
    ASSERT_EQ(f.comboModo->ItemIndex(), 3);
    f.ComboBoxMotivoContingencia->SetItemIndex(1);
    ASSERT_TRUE(UiDriver::Click(*f.btnEnvia));
    // The second "Processando retorno..." belongs to the repeated send. The result is logged
    // twice: once as an authorisation and once as an EPEC emission.
    EXPECT_EQ(Log(f), (std::vector<std::string>{"Montando lote de envio NFe...|preto",
                                                "NFe 1010 adicionado ao lote.|preto",
                                                "Enviando Lote...aguardando retorno da SEFAZ|preto",
                                                "Processando retorno...|preto", "Envio NFe...|preto",
                                                "Enviando NFe...aguardando retorno da SEFAZ|preto",
                                                "Processando retorno...|preto",
                                                "NFe: 1010 : Autorizado o uso da NF-e|verde|negrito",
                                                "NFe: 1010 : NFe emitida em Contingência EPEC|verde|negrito", "|preto"}));
  });
  EXPECT_EQ(manager->Discarded(), std::vector<std::string>{chaveEpec});
  // Two requests and no more: the repeat must not start another repeat.
  ASSERT_EQ(manager->Requests("nfe/envia").size(), 2u);
  auto segundo = LinhasEnviadas(1);
  // Closes the text of the second request; the manager is still set to EPEC at that point.
  EXPECT_EQ(segundo.back(), "ignorarmodo=true");
  // The invoice ends up authorised but keeps emission mode 4, since it went out again under its
  // EPEC key.
  EXPECT_EQ(fx->Scalar("SELECT SITUACAO || '|' || FORMA_EMISSAO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 10")
                .AsString(),
            "A|4");
  EXPECT_EQ(manager->Document("nfe", chaveEpec)->Situacao, "AUTORIZADA");
}

// A denial is final: the invoice goes to "G", and the exit note linked to it through number 610
// changes from "I" to "R" in the same step.
TEST_F(EnvioNFeTest, DeniedInvoiceGoesThroughTheDatabaseFacade) {
  SeedNFe(10, {{"SEQUENCIAL_NOTA", 610}});
  SeedItem(101, 10, 1);
  fx->Seed("KORVA_MAT.NOTA_SAIDA", {{{"SEQUENCIAL_NOTA_SAIDA", 610}, {"CODIGO_EMPRESA", 1}, {"STATUS", "I"}}});
  manager->SetOutcome(ChaveNFe(1010), {"DENEGADA", "302", "Uso Denegado: Irregularidade fiscal do destinatário"});
  AbreNFe(10, [](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnEnvia));
    EXPECT_EQ(Log(f)[4],
              "NFe: 1010 : Código 302  Uso Denegado: Irregularidade fiscal do destinatário|vermelho|negrito");
  });
  EXPECT_EQ(Situacao(10), "G");
  EXPECT_EQ(fx->Scalar("SELECT STATUS FROM KORVA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 610").AsString(), "R");
}

// A failure ends the log with a blank red line and the message. The state tells how far the send
// had come: "P" once the invoice was taken up for sending, "D" if it was refused before that.
TEST_F(EnvioNFeTest, FailuresOfTheRoadAreWrittenInRedAndLeaveTheInvoiceInProcessing) {
  struct Caso {
    const char* nome;
    std::function<void()> prepara;
    std::string mensagem;
    const char* situacao;
  };
  // Automatic numbering is checked before the state changes, so that case alone stays in "D". The
  // carrier rule comes from the database, and its ORA text is shown under a heading of the form.
  const Caso casos[] = {
      {"manager error on the batch",
       [this] { manager->ExceptionNext("EspdManNFeTx2Exception", "Campo obrigatório", "nfe/envia"); },
       "EspdManNFeTx2Exception Campo obrigatório", "P"},
      {"automatic numbering", [this] { manager->SetConfig("nfe", "NumeroAutomatico", "1"); },
       "Atenção! Operação não permitida!\r    O ducumento NF-e está com numeração\r      automática ativa no "
       "ManagerEdoc.",
       "D"},
      {"carrier rule",
       [this] { fx->Exec("UPDATE KORVA_NFE.NOTA_FISCAL SET ID_TRANSPORTADORA = NULL"); },
       "Problemas na Validação\rORA-20001: Transportadora não informada para a modalidade de frete da nota", "P"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    fx->Exec("DELETE FROM KORVA_NFE.NOTA_FISCAL");
    fx->Exec("DELETE FROM KORVA_NFE.ITEM_NOTA");
    // The second case switches automatic numbering on. Without this reset the third would be
    // refused for that reason and never reach the carrier rule.
    manager->SetConfig("nfe", "NumeroAutomatico", "0");
    SeedNFe(10);
    SeedItem(101, 10, 1);
    // Runs after the seeding because the carrier case updates the invoice just created.
    c.prepara();
    AbreNFe(10, [&](TF_eDoc& f) {
      ASSERT_TRUE(UiDriver::Click(*f.btnEnvia));
      auto log = Log(f);
      ASSERT_GE(log.size(), 2u);
      // The message is the last entry, so the blank line that sets it apart is the last but one.
      EXPECT_EQ(log[log.size() - 2], "|vermelho|negrito");
      EXPECT_EQ(log.back(), c.mensagem + "|vermelho|negrito");
    });
    EXPECT_EQ(Situacao(10), c.situacao);
  }
}

// A send under billing-date control needs a date that is open and an exit date on that same day.
// Both an earlier and a later exit date are refused, each with its own message.
TEST_F(EnvioNFeTest, BillingDateMustBeOpenAndEqualToTheExitDate) {
  struct Caso {
    const char* nome;
    const char* controle;  // SITUACAO of the billing date; nullptr: no row
    int diaSaida;          // March 2026
    std::string erro;      // "" sends
  };
  // The billing date is 2 March 2026 throughout. "P" and a missing row give the same message,
  // while "F" has its own. With "A" the exit day decides: 1 and 3 are refused, 2 is sent.
  const Caso casos[] = {
      {"not opened", nullptr, 2, "Operação não permitida! A Data de Faturamento escolhida não foi aberta! "},
      {"planned", "P", 2, "Operação não permitida! A Data de Faturamento escolhida não foi aberta! "},
      {"closed", "F", 2, "Operação não permitida! A Data de Faturamento escolhida está Fechada! "},
      {"exit before", "A", 1,
       "Operação não permitida! A nota selecionada não pertence a mesma data de faturamento escolhida na tela "
       "principal! (Data Saída Nota: 01/03/2026 Data de Faturamento: 02/03/2026)"},
      {"exit after", "A", 3, "A Data Movimento 03/03/2026 maior que a Data do Faturamento 02/03/2026"},
      {"open and equal", "A", 2, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    fx->Exec("DELETE FROM KORVA_NFE.NOTA_FISCAL");
    fx->Exec("DELETE FROM KORVA_NFE.ITEM_NOTA");
    fx->Exec("DELETE FROM KORVA_MAT.NOTA_SAIDA");
    fx->Exec("DELETE FROM KORVA_FIS.CONTROLE_DATA_FATURAMENTO");
    // The count at the end of the loop must cover this case alone.
    manager->ClearRequests();
    // The exit date carries a time, 08:00, while the billing date has none. The last case still
    // sends, so only the days are compared.
    SeedNotaRomaneio(10, {{"DATA_SAIDA_ENTRADA", core::Variant::FromDate(core::EncodeDate(2026, 3, c.diaSaida) +
                                                                          core::EncodeTime(8, 0, 0, 0))}});
    // A null controle leaves the table empty, which is the "not opened" case.
    if (c.controle)
      fx->Seed("KORVA_FIS.CONTROLE_DATA_FATURAMENTO",
               {{{"CODIGO_EMPRESA", 1}, {"DATA_FATURAMENTO", core::Variant::FromDate(core::EncodeDate(2026, 3, 2))},
                 {"SITUACAO", c.controle}}});
    // One error box is due in every case: the refusal itself or, when the send goes through, the
    // slip step finding no slips.
    dialogs->Expect(c.erro.empty() ? kSemBoletos : c.erro, ui::TMsgDlgType::mtError);
    Romaneio([&](TF_eDoc& f) {
      // Switches the control on and gives the form the chosen date and company, so that the check
      // has something to compare with. It must be done before the click.
      f.vParametroDataFaturamento = 1;
      f.vDataFaturamento = "02/03/2026";
      f.vCodigoEmpresa = 1;
      ASSERT_TRUE(UiDriver::Click(*f.btnEnvia));
    });
    EXPECT_EQ(manager->Requests("nfe/envia").size(), c.erro.empty() ? 1u : 0u);
  }
}

}  // namespace
}  // namespace edoctest
