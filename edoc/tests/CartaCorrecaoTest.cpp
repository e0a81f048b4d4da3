// The correction-letter windows against the local document manager: the
// opening and its refusal, the send (sequence numbers, the consult, the
// manager's refusal, the registered letter, the protocol's failure), the
// text cleaning, the mailing, the print dialog and the preview.
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "edoc/CartaCorrecaoEletronica.h"
#include "edoc/tests/GerenciadorFixture.h"
#include "host/SchemaLoader.h"
#include "platform/office/Files.h"
#include "platform/office/Shell.h"
#include "platform/ui/Owned.h"
#include "testkit/ProgramasGravados.h"
#include "testkit/Raised.h"

namespace edoctest {
namespace {

using nf::edoc::TF_CartaCorrecaoEletronica;
using nf::edoc::TF_CartaCorrecaoEletronicaDetalhe;
using nf::edoc::TF_CartaCorrecaoEletronicaImpressao;
using testkit::UiDriver;
using Textos = std::vector<std::string>;

// The same key is put on the database invoice and on the manager's document in SetUp, so a consult
// by key finds the invoice; the previewed PDF is also named after it.
const std::string kChave = "35260312345678000199550010000010101000010104";
const char* const kFalhaTransmissao =
    "Ocorreu um erro durante a transmissão da CCe.\rVerifique a mensagem destacada em vermelho no campo "
    "\"Progresso da Operação\" !";
// The trailing blank belongs to the text: the protocol-failure test appends "\rATENÇÃO..."
// straight after it.
const char* const kEnviada = "Carta de Correção enviada com sucesso! ";

using Gravador = testkit::ProgramasGravados;

// Gives each test one invoice, number 10, that is authorised on both sides: in the database and at
// the local manager. Tests then break one side only, or queue a special reply, and check the
// dialogs, the progress log, the stored rows and the requests the manager received.
class CartaCorrecaoTest : public GerenciadorTest {
protected:
  // The base set-up has to run first, because the seeding below already uses its session and its
  // manager.
  void SetUp() override {
    GerenciadorTest::SetUp();
    host::LoadSchemas(fx->Session(), {"KORVA_NFE_EVENTOS"});
    // The send is expected to carry these two values: CODIGO_ORGAO_SEFAZ as "orgao" (35) and
    // FUSO_HORARIO as "fuso" (-03:00).
    fx->Seed("KORVA_MAT.ESTADO", {{{"UF", "SP"}, {"NOME", "São Paulo"}, {"CODIGO_ORGAO_SEFAZ", 35},
                                   {"FUSO_HORARIO", "-03:00"}}});
    // The recipient starts without any e-mail address, so a test that does not call SeedEmail
    // takes the branch where the mailing fails.
    fx->Seed("KORVA_VEN.ENTIDADE", {{{"ID_ENTIDADE", 300}, {"CODIGO_ENTIDADE", 3001},
                                     {"NOME", "Supermercado Bom Preço Ltda"}, {"CPF_CNPJ", "11.222.333/0001-44"}}});
    SeedNota(10, "A", {{"CHAVE_ACESSO", kChave}, {"UF", 35}, {"ID_ENTIDADE_DEST", 300}});
    // The manager's own view of the invoice. A consult hands back its Motivo and Situacao, which
    // the consult test compares word for word.
    peers::ManagedDocument nfe;
    nfe.Kind = "nfe";
    nfe.Chave = kChave;
    nfe.Handle = "77";
    nfe.Situacao = "AUTORIZADA";
    nfe.Cstat = "100";
    nfe.Motivo = "Autorizado o uso da NF-e";
    nfe.Protocolo = "135260000000010";
    manager->PutDocument(nfe);
    // With the recorder as command runner, opening a file only adds an entry to its "inicios"
    // list, which the preview tests read.
    office::SetCommandRunner(gravador);
    // The process id keeps test processes running side by side out of each other's folder; the
    // remove_all below clears what an earlier process with the same id may have left.
    pasta = std::filesystem::temp_directory_path() / ("nf-cce-" + std::to_string(::getpid()));
    std::filesystem::remove_all(pasta);
    std::filesystem::create_directories(pasta);
    office::SetTempBase(pasta.string());
  }
  // The temp base and the command runner are set through free functions and outlive the fixture
  // object, so both are reset here or they would carry over into the next test of the process. The
  // folder goes only after nothing points at it.
  void TearDown() override {
    office::SetTempBase("");
    office::SetCommandRunner(nullptr);
    std::filesystem::remove_all(pasta);
    GerenciadorTest::TearDown();
  }

  // Each call adds one more address to recipient 300, with ids 1, 2 and so on, so calling it twice
  // gives a recipient with two addresses.
  void SeedEmail(const std::string& email) {
    fx->Seed("KORVA_VEN.ENTIDADE_EMAIL",
             {{{"ID_ENTIDADE_EMAIL", ++emails}, {"ID_ENTIDADE", 300}, {"TIPO_MAIL", "FA"}, {"EMAIL", email}}});
  }
  // Letters already registered, in the database and at the manager.
  void SeedCartas(int n) {
    // For n = 2 this stores letters 101 and 102 with sequence numbers 1 and 2 and protocols ending
    // in 101 and 102. With n = 0 no letter is stored and only the sequence below is reset.
    for (int i = 1; i <= n; ++i) {
      fx->Seed("KORVA_NFE.NOTA_FISCAL_CCE", {{{"ID_NOTA_FISCAL_CCE", 100 + i}, {"ID_NOTA_FISCAL", 10},
                                              {"SEQUENCIAL_EVENTO", i}, {"TEXTO_CORRECAO", "Carta " + std::to_string(i)},
                                              {"NUMERO_PROTOCOLO", "13526000000010" + std::to_string(i)}}});
      // The manager gets the same events as the database. If only one side had them, the next
      // number taken from the stored letters would already be used at the manager and be refused
      // as a duplicate, which the 573 test does on purpose.
      manager->AddEvent(kChave, {"2026-03-01T10:00:00-03:00", "Carta de Correção", "13526000000010" + std::to_string(i),
                                 "Registrado", "Evento registrado e vinculado a NF-e", "<x/>", ""});
    }
    // Restarting at 200 keeps the ids of newly sent letters clear of the seeded 101 onwards. Tests
    // that skip SeedCartas keep the original sequence, where the first letter gets id 1.
    fx->Exec("DROP SEQUENCE KORVA_NFE.SQ_NOTA_FISCAL_CCE");
    fx->Exec("CREATE SEQUENCE KORVA_NFE.SQ_NOTA_FISCAL_CCE START WITH 200 INCREMENT BY 1");
  }

  // Opens the list for invoice `id` as the browser does, runs `acao` while
  // it shows and returns the count gerenciarCCE gave.
  // `acao` nullptr: the window must not show.
  int16_t Abre(std::function<void(TF_CartaCorrecaoEletronica&)> acao, int32_t id = 10) {
    // The expectation must be queued before gerenciarCCE runs, since the window shows modally
    // inside that call. The checks in `acao` therefore run while the list is open, and mrCancel
    // then closes it.
    if (acao)
      host->Expect("F_CartaCorrecaoEletronica", [acao](ui::TForm& f) {
        acao(static_cast<TF_CartaCorrecaoEletronica&>(f));
        return ui::mrCancel;
      });
    // Starting at -1 tells a count of 0 that was really written from a parameter left untouched.
    int16_t qtde = -1;
    ui::Application()->CreateForm(nf::edoc::F_CartaCorrecaoEletronica);
    // The owner releases the window on every way out, also when gerenciarCCE raises EAbort. The
    // release is deferred, so the global pointer is cleared only once messages are processed.
    ui::Owned<TF_CartaCorrecaoEletronica> janela(nf::edoc::F_CartaCorrecaoEletronica, ui::ReleaseLater);
    janela->gerenciarCCE(id, qtde);
    return qtde;
  }

  // "&Novo", the text and "&OK" in the text dialog; the dialog is left as
  // the send leaves it (closed after a registered letter).
  static void NovaCarta(TF_CartaCorrecaoEletronica& f, testkit::ScriptedModalHost& h, const std::string& texto,
                        std::vector<std::string>* log = nullptr) {
    // Queued before the click on B_Novo below, because that click opens the dialog and returns
    // only after it has closed. The log is copied inside the handler, while the dialog is still at
    // hand.
    h.Expect("F_CartaCorrecaoEletronicaDetalhe", [texto, log](ui::TForm& d) {
      auto& dialogo = static_cast<TF_CartaCorrecaoEletronicaDetalhe&>(d);
      dialogo.cxMemoTextoCorrecao->SetText(texto);
      UiDriver::Click(*dialogo.B_Grava);
      if (log) *log = Log(dialogo);
      return ui::mrCancel;
    });
    EXPECT_TRUE(UiDriver::Click(*f.B_Novo));
  }

  // Flattens each progress line into one string so that text and style compare together: a red
  // bold line "X" becomes "X|vermelho|negrito", colour before weight.
  static std::vector<std::string> Log(TF_CartaCorrecaoEletronicaDetalhe& d) {
    std::vector<std::string> out;
    for (const auto& l : d.logProgresso->Lines())
      out.push_back(l.Text + (l.Color == ui::clRed ? "|vermelho" : "") + (l.Bold ? "|negrito" : ""));
    return out;
  }

  // The stored letters by sequence number, each column as text ("" for
  // Null): ID_NOTA_FISCAL_CCE, SEQUENCIAL_EVENTO, TEXTO_CORRECAO,
  // NUMERO_PROTOCOLO, DATA_ULTIMO_EMAIL, USUARIO_ULTIMO_EMAIL.
  std::vector<Textos> Cartas() {
    // The ordering makes the last row the letter with the highest sequence number, which the
    // sequence test relies on when it reads back().
    db::StatementResult r = fx->Session().Execute(
        "SELECT ID_NOTA_FISCAL_CCE, SEQUENCIAL_EVENTO, TEXTO_CORRECAO, NUMERO_PROTOCOLO, "
        "TO_CHAR(DATA_ULTIMO_EMAIL, 'DD/MM/YYYY'), USUARIO_ULTIMO_EMAIL FROM KORVA_NFE.NOTA_FISCAL_CCE "
        "ORDER BY SEQUENCIAL_EVENTO");
    std::vector<Textos> out;
    for (const auto& l : r.rows) {
      Textos t;
      // Null and an empty string both come out as "", so a check against "" only says that the
      // column holds no text.
      for (const auto& v : l) t.push_back(v.IsNull() ? "" : v.AsString());
      out.push_back(t);
    }
    return out;
  }
  // Positions in a row of Cartas(); they must follow the column order of its SELECT.
  enum { kId, kSeq, kTexto, kProtocolo, kDataEmail, kUsuarioEmail };

  // Kept as a member as well as being handed to the office layer, so a test can still read the
  // recorded starts after the window has closed.
  std::shared_ptr<Gravador> gravador = std::make_shared<Gravador>();
  std::filesystem::path pasta;
  int emails = 0;
};

// --- opening -------------------------------------------------------------------------------

TEST_F(CartaCorrecaoTest, AnInvoiceNotAuthorisedNeverShowsTheWindowWhichIsStillReleased) {
  // This invoice reuses the key that the manager holds as authorised and differs in its stored
  // situation "C", so the refusal has to come from the database row.
  SeedNota(11, "C", {{"CHAVE_ACESSO", kChave}, {"UF", 35}});
  dialogs->Expect("Somente é possível gerar carta de correção eletrônica para NFe Autorizada!",
                  ui::TMsgDlgType::mtWarning, ui::mrOk, "Atenção");
  // The refusal leaves gerenciarCCE as EAbort after the warning. Abre gets no action, so no window
  // is expected.
  EXPECT_EQ(testkit::Raised<core::EAbort>([&] { Abre(nullptr, 11); }), "Operation aborted");
  // The deferred release needs this pass through the message queue; before it, the pointer checks
  // below could still see the window.
  ui::Application()->ProcessMessages();
  EXPECT_EQ(nf::edoc::F_CartaCorrecaoEletronica, nullptr);
  EXPECT_EQ(nf::edoc::F_CartaCorrecaoEletronicaDetalhe, nullptr);
  EXPECT_TRUE(host->Shown().empty());
}

TEST_F(CartaCorrecaoTest, WithoutLettersTheListHasOneEmptyRowTheActionsAreOffAndTheCountIsZero) {
  // Drops the statements of the set-up, so that the loop at the end judges only what ran from here
  // on.
  fx->ClearLog();
  int16_t qtde = Abre([](TF_CartaCorrecaoEletronica& f) {
    EXPECT_EQ(f.Caption(), "Carta de Correção Eletrônica ");
    // With no letters the table still holds one record whose id is Null, so a record count of 1
    // does not mean that a letter exists; the returned count is 0.
    EXPECT_EQ(f.MainTable.RecordCount(), 1);
    EXPECT_TRUE(f.MainTable.FieldByName("ID_NOTA_FISCAL_CCE").IsNull());
    for (ui::TSpeedButton* b : {f.B_Print, f.B_Pesquisa_Principal, f.B_Filtro}) EXPECT_FALSE(b->Enabled()) << b->Name;
    for (ui::TMenuItem* m : {f.Filtro1, f.Preview1, f.Imprime1}) EXPECT_FALSE(m->Enabled) << m->Name;
    EXPECT_TRUE(f.B_Novo->Enabled());
    EXPECT_EQ(f.B_Pesquisa_Principal->Caption(), "&Reenviar Email");
    EXPECT_EQ(f.B_Filtro->Caption(), "Pre&view");
    EXPECT_EQ(f.B_Print->Caption(), "Im&prime");
    EXPECT_EQ(f.Filtro1->ShortCut, ui::TextToShortCut("Ctrl+R"));
    EXPECT_EQ(f.Preview1->ShortCut, ui::TextToShortCut("Ctrl+V"));
    EXPECT_EQ(f.lblCodigoClienteFornecedor->Caption(), "Código Cliente");
    EXPECT_EQ(f.lblDataEntradaSaida->Caption(), "Data Saída");
    EXPECT_EQ(f.DBTextValorTotal->Caption(), "1.500,50");
    // A letter never mailed is drawn red; the selected row white on blue.
    ui::TGridCanvas c = f.cxGrid1DBTableView1->CellCanvas(0, 0);
    EXPECT_EQ(c.Font.Color, ui::clWhite);
    // The colour has red in the lowest byte: red 10, green 36, blue 106. Row 0 is the selected
    // one, and its white on blue wins over the red of an unmailed letter.
    EXPECT_EQ(c.Brush, ui::TColor(10 | (36 << 8) | (106 << 16)));
  });
  EXPECT_EQ(qtde, 0);
  // The window's own statements carry its tag.
  int marcados = 0;
  // Every statement must either carry the tag or leave the letter table alone, so a new untagged
  // query on that table fails here and prints its SQL.
  for (const auto& s : fx->StatementLog()) {
    const std::string sql = s.sql;
    if (sql.find("/*PRG# 8994*/") != std::string::npos) ++marcados;
    else EXPECT_EQ(sql.find("NOTA_FISCAL_CCE"), std::string::npos) << sql;
  }
  // Guards the loop above against passing on an empty log.
  EXPECT_GE(marcados, 5);
}

// --- the send ----------------------------------------------------------------------------------

struct CasoSequencia {
  // Becomes the suffix of the test name, so it has to be unique and made of letters, digits and
  // underscores only, as GoogleTest requires.
  const char* nome;
  int cartas;           // letters already registered
  bool recusaAntes;     // the manager refuses a first try of the same number
  // One more than `cartas`, whether or not a refusal came first: with 2 stored letters it is "3".
  const char* enviado;  // the SeqEvento of the send that is registered
};

class SequenciaTest : public CartaCorrecaoTest, public ::testing::WithParamInterface<CasoSequencia> {};

TEST_P(SequenciaTest, TheLetterGoesWithTheNextNumberOfTheStoredOnes) {
  const CasoSequencia& c = GetParam();
  SeedCartas(c.cartas);
  SeedEmail("compras@bompreco.com.br");
  int16_t qtde = Abre([&](TF_CartaCorrecaoEletronica& f) {
    // The retry happens inside one dialog, with two clicks on the same button, which is why this
    // branch does not use NovaCarta: that helper clicks once and ends.
    if (c.recusaAntes) {
      manager->RejectNext("594", "Rejeição: O número de sequencia do evento informado é maior que o permitido",
                          "nfe/envia");
      dialogs->Expect(kFalhaTransmissao, ui::TMsgDlgType::mtError);
      host->Expect("F_CartaCorrecaoEletronicaDetalhe", [this](ui::TForm& d) {
        auto& dialogo = static_cast<TF_CartaCorrecaoEletronicaDetalhe&>(d);
        dialogo.cxMemoTextoCorrecao->SetText("Peso bruto 262 kg");
        UiDriver::Click(*dialogo.B_Grava);
        EXPECT_TRUE(dialogo.B_Grava->Enabled());  // the dialog stays, for another try
        // Queued only after the first click, so the success message cannot be expected for the
        // refused try.
        dialogs->Expect(kEnviada, ui::TMsgDlgType::mtInformation);
        UiDriver::Click(*dialogo.B_Grava);
        return ui::mrCancel;
      });
      EXPECT_TRUE(UiDriver::Click(*f.B_Novo));
    } else {
      dialogs->Expect(kEnviada, ui::TMsgDlgType::mtInformation);
      NovaCarta(f, *host, "Peso bruto 262 kg");
    }
    // This button is off while the list is empty, so finding it enabled shows that the list was
    // refreshed after the send.
    EXPECT_TRUE(f.B_Filtro->Enabled());
  });
  Textos enviados;
  for (const auto& r : manager->Requests("nfe/envia")) enviados.push_back(r.Field("SeqEvento"));
  // A refused try does not use up its number. After two stored letters with one refusal the
  // manager sees "3" twice, not "3" and then "4".
  Textos esperados(c.recusaAntes ? 2 : 1, c.enviado);
  EXPECT_EQ(enviados, esperados);
  auto cartas = Cartas();
  // Exactly one row more than seeded: the refused try must leave none behind.
  ASSERT_EQ(static_cast<int>(cartas.size()), c.cartas + 1);
  EXPECT_EQ(cartas.back()[kSeq], c.enviado);
  EXPECT_EQ(qtde, c.cartas + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, SequenciaTest,
    ::testing::Values(CasoSequencia{"PrimeiraCarta", 0, false, "1"}, CasoSequencia{"DepoisDeDuas", 2, false, "3"},
                      CasoSequencia{"DepoisDeUmaRecusa", 2, true, "3"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(CartaCorrecaoTest, ARegisteredLetterIsStoredAsTypedWithItsProtocolAndTheGridStaysOnIt) {
  SeedEmail("compras@bompreco.com.br");
  // Chosen to stress both paths: "&" and "=" would split a badly encoded form field, while the
  // line break, apostrophe, tab and "ç" are changed by the cleaning.
  const std::string digitado = "Placa: ABC-1D23 & peso=262 kg\r\nTransportadora d'Oeste\tç Ação";
  std::vector<std::string> log;
  Abre([&](TF_CartaCorrecaoEletronica& f) {
    dialogs->Expect(kEnviada, ui::TMsgDlgType::mtInformation);
    NovaCarta(f, *host, digitado, &log);
    EXPECT_EQ(nf::edoc::cStat, "135");
    // Id 1 because SeedCartas was not called and the sequence was not moved to 200.
    EXPECT_EQ(f.MainTable.FieldByName("ID_NOTA_FISCAL_CCE").AsInteger(), 1);
    EXPECT_EQ(f.MainTable.FieldByName("NUMERO_PROTOCOLO").AsString(), nf::edoc::protocoloRetorno);
    // Mailed: black again.
    EXPECT_EQ(f.cxGrid1DBTableView1->CellCanvas(0, 0).Font.Color, ui::clWhite);
    f.MainTable.Locate("ID_NOTA_FISCAL_CCE", core::Variant(1));
  });
  auto cartas = Cartas();
  ASSERT_EQ(cartas.size(), 1u);
  // The database keeps the text exactly as typed; only the copy sent to the manager is cleaned.
  EXPECT_EQ(cartas[0][kTexto], digitado);
  EXPECT_FALSE(cartas[0][kProtocolo].empty());
  EXPECT_EQ(cartas[0][kUsuarioEmail], "KORVA");
  EXPECT_FALSE(cartas[0][kDataEmail].empty());

  // Every value a field of its own, encoded once: the typed "&" and "=" stay
  // in the text, the lines come again inside "arquivo".
  auto envios = manager->Requests("nfe/envia");
  ASSERT_EQ(envios.size(), 1u);
  const auto& e = envios[0];
  // Carriage return and line feed each become a blank, hence two blanks after "kg". The apostrophe
  // and the tab vanish, and "ç" turns into "c" while "ã" stays, so "d'Oeste\tç Ação" becomes
  // "dOestec Acão".
  const std::string limpo = "Placa: ABC-1D23 & peso=262 kg  Transportadora dOestec Acão";
  Textos nomes;
  for (const auto& [n, v] : e.Fields) nomes.push_back(n);
  EXPECT_EQ(nomes, (Textos{"DOCUMENTO", "chavenota", "dhEvento", "orgao", "SeqEvento", "correcao", "lote", "fuso",
                           "arquivo"}));
  EXPECT_EQ(e.Field("correcao"), limpo);
  // The time goes without an offset; the offset travels separately in "fuso".
  EXPECT_EQ(e.Field("dhEvento"), "2026-03-02T10:00:00");
  EXPECT_EQ(e.Field("orgao"), "35");
  EXPECT_EQ(e.Field("fuso"), "-03:00");
  // The eight preceding fields again, in the same order, one "name=value" per line, the last line
  // ended too. The cleaned text contains no line breaks, so "correcao" stays on a single line.
  EXPECT_EQ(e.Field("arquivo"), "DOCUMENTO=CCE\r\nchavenota=" + kChave +
                                    "\r\ndhEvento=2026-03-02T10:00:00\r\norgao=35\r\nSeqEvento=1\r\ncorrecao=" + limpo +
                                    "\r\nlote=0\r\nfuso=-03:00\r\n");
  // The manager registered it as an event of the key.
  auto eventos = manager->Events(kChave);
  ASSERT_EQ(eventos.size(), 1u);
  EXPECT_EQ(eventos[0].Tipo, "Carta de Correção");
  // The mail: its fields encoded once.
  auto mails = manager->Emails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].Documento, "CCE");
  EXPECT_EQ(mails[0].Destinatario, "compras@bompreco.com.br");
  EXPECT_EQ(mails[0].Assunto, "Envio de Nota Fiscal Eletrônica");
  // The mailing is logged after the registration, so the success line checked next sits somewhere
  // before the last one.
  EXPECT_EQ(log.back(), "    > XML enviado para compras@bompreco.com.br");
  EXPECT_NE(std::find(log.begin(), log.end(), "CCe enviada com sucesso!"), log.end());
}

TEST_F(CartaCorrecaoTest, AConsultWithNoRecordStopsTheSendWithItsMotive) {
  Abre([&](TF_CartaCorrecaoEletronica& f) {
    // A first consult finds the invoice authorised...
    EXPECT_EQ(f.consultarNFeManagerEdoc(), "Autorizado o uso da NF-e");
    EXPECT_EQ(nf::edoc::situacaoRetorno, "AUTORIZADA");
    // ...then the manager no longer knows it.
    manager->ReplyNext("Nenhum registro encontrado", 200, "nfe/consulta");
    dialogs->Expect(kFalhaTransmissao, ui::TMsgDlgType::mtError);
    std::vector<std::string> log;
    NovaCarta(f, *host, "Texto", &log);
    // The window adds the full stop; the manager's reply has none.
    EXPECT_EQ(log.back(), "Nenhum registro encontrado.|vermelho|negrito");
  });
  // The send consults first and stops there, so no letter request goes out and no row is stored.
  EXPECT_TRUE(manager->Requests("nfe/envia").empty());
  EXPECT_TRUE(Cartas().empty());
}

TEST_F(CartaCorrecaoTest, A573RefusalStoresNothingAndShowsItsFailureText) {
  // The event exists only at the manager. The database has no letters, so the window picks number
  // 1 and runs into the duplicate.
  manager->AddEvent(kChave, {"2026-03-01T10:00:00-03:00", "Carta de Correção", "1", "Registrado", "", "", ""});
  std::vector<std::string> log;
  Abre([&](TF_CartaCorrecaoEletronica& f) {
    dialogs->Expect(kFalhaTransmissao, ui::TMsgDlgType::mtError);
    NovaCarta(f, *host, "Texto", &log);
    EXPECT_EQ(nf::edoc::situacaoRetorno, "573");
    // The number now stands one past the single event held by the manager, although no letter was
    // stored.
    EXPECT_EQ(f.idEvento, 2);
  });
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "Rejeição: Duplicidade de Evento|vermelho|negrito");
  // One log entry with line breaks inside it: the code and the reason, followed by the closing
  // failure text.
  EXPECT_EQ(log.back(),
            "    > 573\r\n    > Rejeição: Duplicidade de Evento\r\rFalha no envio, CCe não registrada.|vermelho|negrito");
  EXPECT_TRUE(Cartas().empty());
}

TEST_F(CartaCorrecaoTest, AProtocolUpdateFailureGivesTheRedLineAndKeepsTheLetter) {
  // A protocol longer than its column.
  manager->ReplyNext("AUTORIZADA|" + std::string(40, '9') + "|Evento registrado|135", 200, "nfe/envia");
  std::vector<std::string> log;
  Abre([&](TF_CartaCorrecaoEletronica& f) {
    // A warning and not an error, because the letter itself was registered. The second part
    // appears because this test seeds no address for the recipient.
    dialogs->Expect(std::string(kEnviada) +
                        "\rATENÇÃO: Ocorreu um erro de envio de e-mail do xml ao destinatário. Por favor execute o "
                        "reenvio de e-mail manualmente na tela anterior.",
                    ui::TMsgDlgType::mtWarning);
    NovaCarta(f, *host, "Texto", &log);
  });
  bool vermelha = false;
  // Only the beginning is compared, since the text after "Erro " comes from the failure itself.
  for (const auto& l : log)
    vermelha = vermelha || l.rfind("Evento registrado porém houve erro ao recuperar número do protocolo! Erro ", 0) == 0;
  EXPECT_TRUE(vermelha);
  // No address for the recipient: the red line, the dialog still closes.
  EXPECT_EQ(log.back(), "Não Existe Emails Cadastrados para o Destinatário.|vermelho|negrito");
  // The row survives the failed protocol update with an empty protocol, so a letter registered at
  // the manager is not lost on this side.
  auto cartas = Cartas();
  ASSERT_EQ(cartas.size(), 1u);
  EXPECT_EQ(cartas[0][kProtocolo], "");
  EXPECT_EQ(cartas[0][kDataEmail], "");
}

// The window's own error test: "EXCEPTION" in upper case exactly, and the
// message is what follows its first two fields.
TEST_F(CartaCorrecaoTest, AnErrorReplyIsTheUpperCaseWordAndItsMessageFollowsTwoFields) {
  Abre([&](TF_CartaCorrecaoEletronica& f) {
    f.setarParametrosCookie();
    // The first two fields are cut off and the rest is kept whole, including further separators:
    // "EXCEPTION|EspdManLoginException|Acesso negado|x" gives "Acesso negado|x".
    EXPECT_EQ(testkit::Raised([&] { f.validaException("EXCEPTION|EspdManLoginException|Acesso negado|x"); }),
              "Acesso negado|x");
    // Raised gives "" here because the lower-case word is not taken as an error and nothing is
    // thrown.
    EXPECT_EQ(testkit::Raised([&] { f.validaException("exception|EspdManLoginException|Acesso negado"); }), "");
    manager->ExceptionNext("EspdManNFeException", "Falha interna do Manager", "nfe/consulta");
    dialogs->Expect(kFalhaTransmissao, ui::TMsgDlgType::mtError);
    std::vector<std::string> log;
    NovaCarta(f, *host, "Texto", &log);
    // The same rule seen through a real send: the log shows the message without the exception's
    // class name.
    EXPECT_EQ(log.back(), "Falha interna do Manager|vermelho|negrito");
  });
}

TEST_F(CartaCorrecaoTest, AMissingParameterFailsTheSendWithItsOwnMessage) {
  SeedParametros({{"EDOC_GRUPO", core::Variant::Null()}});
  std::vector<std::string> log;
  Abre([&](TF_CartaCorrecaoEletronica& f) {
    dialogs->Expect(kFalhaTransmissao, ui::TMsgDlgType::mtError);
    NovaCarta(f, *host, "Texto", &log);
  });
  EXPECT_EQ(log.back(), "Atenção! Grupo não configurado!|vermelho|negrito");
  // Requests() is read without a path here, so it covers the consult as well: the missing group
  // stops the send before the manager is contacted.
  EXPECT_TRUE(manager->Requests().empty());
}

// --- cleaning ------------------------------------------------------------------------------------

TEST(LimpaTextoCorrecao, KeepsLettersDigitsBlanksAndTheListedSigns) {
  // Line breaks become blanks one for one, "ç" loses its cedilla, and tab, apostrophe and
  // backslash are dropped. In the last case the dash and the euro sign go, leaving two blanks
  // between "10" and "5", while "º" and the Greek letters stay.
  struct Caso {
    const char* entrada;
    const char* saida;
  } casos[] = {
      {"Linha um\r\nLinha dois", "Linha um  Linha dois"},
      {"Açúcar ÇÃO", "Acúcar CÃO"},
      {"d'Oeste\tA\\B", "dOesteAB"},
      {"<>!@#$%¨&*()_-+={}[]?;:,.|/\"~^´`", "<>!@#$%¨&*()_-+={}[]?;:,.|/\"~^´`"},
      {"Nº 10 – 5€ Ωμ", "Nº 10  5 Ωμ"},
  };
  for (const Caso& c : casos) EXPECT_EQ(nf::edoc::LimpaTextoCorrecao(c.entrada), c.saida) << c.entrada;
}

// --- mailing -----------------------------------------------------------------------------------------

TEST_F(CartaCorrecaoTest, TheResendStampsTheLetterAndWithoutAddressesShowsItsFailure) {
  SeedCartas(1);
  Abre([&](TF_CartaCorrecaoEletronica& f) {
    // The first attempt runs with no address on file, so the confirmation is followed by the
    // failure text.
    dialogs->Expect("Deseja reenviar XML da Carta de Correção Eletrônica ?", ui::TMsgDlgType::mtConfirmation,
                    ui::mrYes, "Atenção");
    dialogs->Expect("Problemas ao reenviar e-mail!\rNão Existe Emails Cadastrados para o Destinatário.",
                    ui::TMsgDlgType::mtError);
    EXPECT_TRUE(UiDriver::ClickMenu(f, "Filtro1"));
    // Added while the window is already open: the second attempt must read the addresses afresh to
    // find them.
    SeedEmail("a@bompreco.com.br");
    SeedEmail("b@bompreco.com.br");
    dialogs->Expect("Deseja reenviar XML da Carta de Correção Eletrônica ?", ui::mrYes);
    // Both addresses get a mail, as the count at the end shows, but the message names only the
    // last one.
    dialogs->Expect("XML da Carta de Correção Eletrônica enviado com sucesso para o Destinatário da NFe!\rEnviada "
                    "para: b@bompreco.com.br",
                    ui::TMsgDlgType::mtInformation);
    EXPECT_TRUE(UiDriver::Click(*f.B_Pesquisa_Principal));
    EXPECT_EQ(nf::edoc::statusEmail, 1);
    // The list still stands on the resent letter, seeded as 101.
    EXPECT_EQ(f.MainTable.FieldByName("ID_NOTA_FISCAL_CCE").AsInteger(), 101);
  });
  auto cartas = Cartas();
  EXPECT_EQ(cartas[0][kUsuarioEmail], "KORVA");
  EXPECT_EQ(manager->Emails().size(), 2u);
}

// --- preview and print ---------------------------------------------------------------------------------

TEST_F(CartaCorrecaoTest, PreviewDownloadsIntoThePrivateFolderAndOpensIt) {
  SeedCartas(1);
  Abre([&](TF_CartaCorrecaoEletronica& f) { EXPECT_TRUE(UiDriver::ClickMenu(f, "Preview1")); });
  // The folder name is joined directly to the key, so PrivateTempFolder has to end with its
  // separator.
  const std::string arquivo = office::PrivateTempFolder() + kChave + ".pdf";
  EXPECT_TRUE(office::FileExists(arquivo));
  ASSERT_EQ(gravador->inicios.size(), 1u);
  EXPECT_EQ(gravador->inicios[0], office::OpenCommand(arquivo));
  auto r = manager->Requests("nfe/imprime");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].Field("DOCUMENTO"), "CCE");
}

TEST_F(CartaCorrecaoTest, PreviewRefusesAFileAddressOutsideTheManager) {
  SeedCartas(1);
  // The reply is well formed but points to a host other than the manager's.
  manager->ReplyNext("http://192.0.2.1/arquivos/x.pdf", 200, "nfe/imprime");
  Abre([&](TF_CartaCorrecaoEletronica& f) {
    dialogs->Expect("Endereço de arquivo inválido retornado pelo eDoc: http://192.0.2.1/arquivos/x.pdf",
                    ui::TMsgDlgType::mtError);
    EXPECT_TRUE(UiDriver::Click(*f.B_Filtro));
  });
  // The refusal comes before anything is opened, so the recorder stays empty.
  EXPECT_TRUE(gravador->inicios.empty());
}

TEST_F(CartaCorrecaoTest, ThePrintDialogSendsTheChosenPrinterAndAnEmptyOneForTheFirst) {
  SeedCartas(1);
  // Four entries between semicolons, of which the blank second one is skipped, so the dialog is
  // expected to offer three printers.
  fx->Exec("UPDATE KORVA_NFE.PARAMETROS SET IMPRESSORAS_EDOC = ' Padrão ; ;Expedição 2;Fiscal' WHERE CODIGO_EMPRESA = 1");
  // The preselection goes from the user name to entity 900 and from there to the preference row,
  // whose printer is "Expedição 2".
  fx->Seed("KORVA_RH.FUNCIONARIO", {{{"USERNAME", "KORVA"}, {"ID_ENTIDADE", 900}}});
  fx->Seed("KORVA.USUARIO_PREFERENCIAS", {{{"ID_USUARIO_PREFERENCIAS", 1}, {"ID_ENTIDADE", 900},
                                           {"UTILIZA_IMPRESSAO_EDOC", 1}, {"IMPRESSORA", "Expedição 2"}}});
  Abre([&](TF_CartaCorrecaoEletronica& f) {
    for (int vez = 0; vez < 2; ++vez) {
      host->Expect("F_CartaCorrecaoEletronicaImpressao", [this, vez](ui::TForm& d) {
        auto& p = static_cast<TF_CartaCorrecaoEletronicaImpressao&>(d);
        EXPECT_TRUE(p.CheckUtilizaImpressaoEdoc->Checked());
        EXPECT_TRUE(p.ComboBoxImpressoras->Visible());
        EXPECT_EQ(p.ComboBoxImpressoras->Items.Count(), 3);
        EXPECT_EQ(p.ComboBoxImpressoras->Text(), "Expedição 2");
        // The first round keeps the preselected printer; the second switches to the first entry of
        // the list.
        if (vez == 1) p.ComboBoxImpressoras->Select(0);
        dialogs->Expect("Documento impresso na impressora padrão!", ui::TMsgDlgType::mtInformation);
        UiDriver::Click(*p.B_Print);
        return ui::mrCancel;
      });
      EXPECT_TRUE(UiDriver::Click(*f.B_Print));
    }
  });
  auto jobs = manager->PrintJobs();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].Impressora, "Expedição 2");
  EXPECT_EQ(jobs[0].Documento, "CCE");
  // Choosing the first entry sends an empty printer name instead of its caption.
  EXPECT_EQ(jobs[1].Impressora, "");
  // The field must still be present in the second request: empty is not the same as left out.
  EXPECT_TRUE(manager->Requests("nfe/imprime")[1].HasField("Impressora"));
}

}  // namespace
}  // namespace edoctest
