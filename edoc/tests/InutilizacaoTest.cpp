// The number-voiding window against the local document manager: the request
// it sends, the register row of an accepted range, the entry checks in
// their order after the confirmation, the replies it refuses (whatever the
// letter case of "EXCEPTION" and of the rejection word), and the register's
// rows on the NF-e and NFS-e pages.
#include <gtest/gtest.h>

#include "edoc/eDocInutilizacao.h"
#include "edoc/tests/GerenciadorFixture.h"
#include "platform/core/Text.h"

namespace edoctest {
namespace {

using nf::edoc::TF_eDoc;
using nf::edoc::TF_Inutilizacao_eDoc;
using testkit::UiDriver;

// Asked on every click of the button, before the entry is checked, so each attempt in these tests
// announces it first.
const char* const kConfirma = "Deseja realmente Inutilizar essa faixa de numeração?";
const char* const kMotivo15 = "Erro de sistema";  // exactly 15 characters

// What the user types into the window; a field left empty here is not typed at all.
struct Entrada {
  std::string serie, inicial, final_, motivo;
};

// Every test starts with company 1 set in the session and invoice 10 seeded, because the voiding
// window is reached from a manager that is open on an invoice.
class InutilizacaoTest : public GerenciadorTest {
protected:
  void SetUp() override {
    GerenciadorTest::SetUp();
    // The register rows and the request depend on the session's company, so it is set before any
    // window opens.
    fx->Exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;");
    SeedNota(10, "A");
  }

  // Opens the manager on invoice 10 and its voiding window, where `acao` acts.
  void Janela(std::function<void(TF_Inutilizacao_eDoc&)> acao) {
    AbreNFe(10, [this, acao](TF_eDoc& f) {
      host->Expect("F_Inutilizacao_eDoc", [acao](ui::TForm& j) {
        acao(static_cast<TF_Inutilizacao_eDoc&>(j));
        return ui::mrCancel;
      });
      EXPECT_TRUE(UiDriver::Click(*f.btnInutiliza));
    });
  }

  // Types the values into the bound edits in the order series, first number, last number, reason.
  // Empty values are skipped, so the field remains untouched, which is how a missing entry is
  // simulated.
  static void Digita(TF_Inutilizacao_eDoc& j, const Entrada& e) {
    if (!e.serie.empty()) UiDriver::Type(*j.DBEdit1, e.serie);
    if (!e.inicial.empty()) UiDriver::Type(*j.DBEdit2, e.inicial);
    if (!e.final_.empty()) UiDriver::Type(*j.DBEdit3, e.final_);
    if (!e.motivo.empty()) UiDriver::Type(*j.DBEdit4, e.motivo);
  }

  // Returns the register as text, one line per row with the columns joined by bars, or an empty
  // text when there are no rows. ORDER BY 1 sorts the joined text, not the numeric id, which
  // matters once ids differ in length.
  std::string Registro() {
    auto r = fx->Session().Execute(
        "SELECT ID_INUTILIZACAO_NFE || '|' || SERIE || '|' || NUMERO_INICIAL || '|' || NUMERO_FINAL || '|' || "
        "MOTIVO || '|' || CODIGO_EMPRESA || '|' || NUMERO_PROTOCOLO || '|' || INDICADOR_OPERACAO || '|' || "
        "USUARIO_CRIACAO || '|' || TO_CHAR(DATA_CRIACAO, 'DD/MM/YYYY HH24:MI') FROM KORVA_MAT.INUTILIZACAO_NFE "
        "ORDER BY 1");
    std::string out;
    for (const auto& row : r.rows) out += (out.empty() ? "" : "\n") + row[0].AsString();
    return out;
  }

  // Reads one column as the grid displays it, row by row in view order, so it checks the filter
  // and the sorting as well as the data.
  static std::vector<std::string> Grade(TF_Inutilizacao_eDoc& j, const char* campo) {
    std::vector<std::string> out;
    auto& v = *j.cxGrid1DBTableView1;
    for (int i = 0; i < v.ViewRowCount(); ++i) out.push_back(v.DisplayText(i, *v.GetColumnByFieldName(campo)));
    return out;
  }
};

TEST_F(InutilizacaoTest, AcceptedRangeIsSentAndStoredWithItsProtocol) {
  dialogs->Expect(kConfirma, ui::TMsgDlgType::mtConfirmation, ui::mrYes);
  dialogs->Expect("102 Inutilizacao de numero homologado", ui::TMsgDlgType::mtInformation);
  Janela([](TF_Inutilizacao_eDoc& j) {
    EXPECT_EQ(j.Caption(), "Inutilização");
    EXPECT_FALSE(j.B_Novo->Visible());
    EXPECT_EQ(j.B_Grava->Caption(), "&Inutilizar");
    EXPECT_EQ(j.ActiveControl(), j.DBEdit1);
    EXPECT_EQ(j.cmbOperacao->Text(), "1 - Saída");
    // The list changes by mouse only.
    UiDriver::Focus(*j.cmbOperacao);
    UiDriver::Key(j, ui::VK_UP);
    EXPECT_EQ(j.cmbOperacao->ItemIndex(), 1);
    // Index 0 is the value later found in the register as INDICADOR_OPERACAO, the 0 after the
    // protocol.
    j.cmbOperacao->Select(0);
    // One number alone is a range; the justification has exactly 15 characters.
    Digita(j, {"1", "10", "10", kMotivo15});
    EXPECT_TRUE(UiDriver::Click(*j.B_Grava));
    // The accepted range must show in the grid at once, while the entry row has been closed and
    // its dataset is empty.
    EXPECT_EQ(Grade(j, "NUMERO_PROTOCOLO"), std::vector<std::string>{"135260000000001"});
    EXPECT_TRUE(j.Q_inutilizacaoEdoc.IsEmpty());
  });
  auto pedido = manager->Requests("nfe/inutiliza").at(0);
  EXPECT_EQ(pedido.Method, "POST");
  EXPECT_EQ(pedido.Header("Cookie"), "ManagerAPIWeb=cnpj=12345678000199&grupo=GRUPO1&usuario=admin&senha=s3nh@;");
  // The year goes with two digits, 26 for the clock's 2026, and the form encoding turns the blanks
  // of the reason into plus signs.
  EXPECT_EQ(pedido.Body, "Grupo=GRUPO1&CNPJ=12345678000199&Ano=26&Serie=1&NFIni=10&NFFin=10&Justificativa=Erro+de+sistema");
  EXPECT_EQ(Registro(), "1|1|10|10|Erro de sistema|1|135260000000001|0|KORVA|02/03/2026 10:00");
  // Protocol and reply are static, so the caller can still read them after the window has been
  // closed.
  EXPECT_EQ(TF_Inutilizacao_eDoc::protocolo(), "135260000000001");
  EXPECT_EQ(TF_Inutilizacao_eDoc::retorno(), "102 Inutilizacao de numero homologado");
}

// The window's request goes through the manager's client with its own
// headers: it accepts "text/html, */*" and names no content language.
TEST_F(InutilizacaoTest, RequestCarriesTheWindowsHeadersAndTheClientsTimeOuts) {
  dialogs->Expect(kConfirma, ui::mrYes);
  dialogs->Expect("102 Inutilizacao de numero homologado");
  Janela([](TF_Inutilizacao_eDoc& j) {
    // Both time-outs come from the configuration, and they are checked as soon as the window is
    // open, before any request.
    EXPECT_EQ(j.Cliente.IdHTTP1.ConnectTimeout, nf::edoc::ConfiguracaoTemposEDoc().ConexaoMs);
    EXPECT_EQ(j.Cliente.IdHTTP1.ReadTimeout, nf::edoc::ConfiguracaoTemposEDoc().LeituraMs);
    Digita(j, {"1", "10", "10", kMotivo15});
    UiDriver::Click(*j.B_Grava);
  });
  auto pedido = manager->Requests("nfe/inutiliza").at(0);
  EXPECT_EQ(pedido.Path, "/ManagerAPIWeb/nfe/inutiliza");
  EXPECT_EQ(pedido.Header("Accept"), "text/html, */*");
  // An absent header reads as an empty text here.
  EXPECT_EQ(pedido.Header("Content-Language"), "");
  EXPECT_EQ(pedido.Header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
  EXPECT_EQ(pedido.Header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(InutilizacaoTest, YearGoesWithoutItsLeadingZero) {
  // The year is taken from the clock, which must therefore be set before the window sends its
  // request.
  clock->Set(core::EncodeDate(2005, 6, 1));
  dialogs->Expect(kConfirma, ui::mrYes);
  dialogs->Expect("102 Inutilizacao de numero homologado");
  Janela([](TF_Inutilizacao_eDoc& j) {
    Digita(j, {"2", "5", "9", "Faixa pulada na emissão"});
    UiDriver::Click(*j.B_Grava);
  });
  // 2005 becomes "5", not "05", because the last two digits are sent as a number.
  EXPECT_EQ(manager->Requests("nfe/inutiliza").at(0).Field("Ano"), "5");
}

TEST_F(InutilizacaoTest, EntryIsCheckedAfterTheConfirmationAndNothingIsSent) {
  struct Caso {
    Entrada entrada;
    std::string mensagem;  // "" for the confirmation answered No
    ui::TMsgDlgType tipo;
  };
  // The cases also fix the order of the checks: with everything empty, the first number is the one
  // complained about. In the 9 to 10 case the range passes as numbers, though "9" sorts after "10"
  // as text, so the check of the 14-character reason is reached.
  const Caso casos[] = {
      {{"1", "10", "12", kMotivo15}, "", ui::TMsgDlgType::mtError},
      {{"1", "", "12", kMotivo15}, "O Campo faixa inicial deve ser preenchido!", ui::TMsgDlgType::mtError},
      {{"1", "10", "", kMotivo15}, "O Campo faixa final deve ser preenchido!", ui::TMsgDlgType::mtError},
      {{"", "10", "12", kMotivo15}, "O Campo Série deve ser preenchido!", ui::TMsgDlgType::mtError},
      {{"1", "12", "10", kMotivo15}, "O campo faixa inicial não pode ser maior que o campo faixa final!",
       ui::TMsgDlgType::mtWarning},
      // Compared as numbers, not as texts.
      {{"1", "9", "10", "Erro de sistem"}, "O Campo motivo deve ser preenchido e ter mais de 15 caracteres!",
       ui::TMsgDlgType::mtError},
      {{"", "", "", ""}, "O Campo faixa inicial deve ser preenchido!", ui::TMsgDlgType::mtError},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.entrada.serie + "/" + c.entrada.inicial + "/" + c.entrada.final_ + "/" + c.entrada.motivo);
    // An empty message stands for the case where the user answers No; then no second box is
    // announced and the entry is not even checked.
    dialogs->Expect(kConfirma, ui::TMsgDlgType::mtConfirmation, c.mensagem.empty() ? ui::mrNo : ui::mrYes);
    if (!c.mensagem.empty()) dialogs->Expect(c.mensagem, c.tipo);
    // Opens a fresh window for each case, so nothing typed in the previous one carries over.
    Janela([&c](TF_Inutilizacao_eDoc& j) {
      Digita(j, c.entrada);
      UiDriver::Click(*j.B_Grava);
    });
  }
  EXPECT_TRUE(manager->Requests("nfe/inutiliza").empty());
  EXPECT_EQ(Registro(), "");
}

TEST_F(InutilizacaoTest, RepliesThatAreNotAnAcceptanceAreRefusedAndTheRowStaysForAnotherAttempt) {
  struct Caso {
    std::string resposta;
    std::string motivo;  // what the error box shows after its first line
  };
  // Acceptance takes more than a 102 between bars: an exception or a rejection word in any of
  // these spellings overrides it. For an exception the box shows the text after the second comma;
  // otherwise it shows what follows the first comma, or the whole reply when it has none.
  const Caso casos[] = {
      {"EXCEPTION,EspdManInutilizacaoException,Serviço indisponível", "Serviço indisponível"},
      {"Exception,EspdManInutilizacaoException,Falha |102|", "Falha |102|"},
      {"135260000000077|102|REJEICAO: duplicidade", "135260000000077|102|REJEICAO: duplicidade"},
      {"135260000000077|102|rejeicao: duplicidade", "135260000000077|102|rejeicao: duplicidade"},
      {"135260000000077|102|Rejeição: duplicidade", "135260000000077|102|Rejeição: duplicidade"},
      {"135260000000077|102|REJEIÇÃO: duplicidade", "135260000000077|102|REJEIÇÃO: duplicidade"},
      {"135260000000077|241|Um número da faixa já foi utilizado", "135260000000077|241|Um número da faixa já foi utilizado"},
      {"cStat 102 sem barras, texto", " texto"},
  };
  // First the connection drops without a reply.
  manager->DropNext("nfe/inutiliza");
  dialogs->Expect(kConfirma, ui::mrYes);
  dialogs->Expect("Problemas ao inutilizar faixa de numeração!\rConnection closed by peer: 127.0.0.1:" +
                      std::to_string(manager->Port()),
                  ui::TMsgDlgType::mtError);
  // Queues one reply per case in the order of the clicks. Once they are used up, the manager
  // answers with its usual acceptance.
  for (const Caso& c : casos) manager->ReplyNext(c.resposta, 200, "nfe/inutiliza");
  for (const Caso& c : casos) {
    dialogs->Expect(kConfirma, ui::mrYes);
    dialogs->Expect("Problemas ao inutilizar faixa de numeração!\r" + c.motivo, ui::TMsgDlgType::mtError);
  }
  dialogs->Expect(kConfirma, ui::mrYes);
  dialogs->Expect("102 Inutilizacao de numero homologado");
  Janela([&casos](TF_Inutilizacao_eDoc& j) {
    Digita(j, {"1", "20", "25", "Numeração saltada"});
    // The `<=` is deliberate: the first click meets the dropped connection and the other eight
    // meet the queued replies, nine in all.
    for (size_t i = 0; i <= std::size(casos); ++i) {
      UiDriver::Click(*j.B_Grava);
      // After a refusal the entry keeps its values, so the user can try again without typing them
      // once more.
      EXPECT_EQ(j.Q_inutilizacaoEdoc.FieldByName("NUMERO_INICIAL").AsInteger(), 20);
    }
    EXPECT_TRUE(j.Q_Inutilizacoes.IsEmpty());
    j.cmbOperacao->Select(0);  // a started row follows the list
    UiDriver::Click(*j.B_Grava);  // the manager accepts the same row now
  });
  // Eight replies, the dropped connection and the final acceptance make ten requests; a request
  // whose connection drops is counted too.
  EXPECT_EQ(manager->Requests("nfe/inutiliza").size(), std::size(casos) + 2);
  // One row with id 1: the nine failed attempts stored nothing, and the list's later change to
  // index 0 was carried into the row.
  EXPECT_EQ(Registro(), "1|1|20|25|Numeração saltada|1|135260000000001|0|KORVA|02/03/2026 10:00");
}

TEST_F(InutilizacaoTest, AcceptedReplyWithCommasKeepsTheTextAfterTheFirstOne) {
  // The protocol is the part before the first bar, without the outer blanks. The message is the
  // part after the first comma, with its leading blank kept and the semicolon turned into a blank.
  manager->ReplyNext("  135260000000099|102|Inutilização homologada, faixa 30 a 31;ok  ", 200, "nfe/inutiliza");
  dialogs->Expect(kConfirma, ui::mrYes);
  dialogs->Expect(" faixa 30 a 31 ok");
  Janela([](TF_Inutilizacao_eDoc& j) {
    Digita(j, {"1", "30", "31", "Numeração saltada"});
    UiDriver::Click(*j.B_Grava);
  });
  EXPECT_EQ(TF_Inutilizacao_eDoc::protocolo(), "135260000000099");
  EXPECT_EQ(fx->Scalar("SELECT NUMERO_PROTOCOLO FROM KORVA_MAT.INUTILIZACAO_NFE").AsString(), "135260000000099");
}

TEST_F(InutilizacaoTest, RegisterShowsTheCompanysRangesAndOnTheNfsePageOnlyItsServiceSeries) {
  fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET SERIE_NFSE = '900' WHERE CODIGO_EMPRESA = 1");
  auto dia = [](int d) { return core::Variant::FromDate(core::EncodeDate(2026, 2, d)); };
  // Row 103 has no protocol and row 104 belongs to company 2, so neither may appear. Rows 102 and
  // 101 are at the two ends of the dates, with 105 between them.
  fx->Seed("KORVA_MAT.INUTILIZACAO_NFE",
           {{{"ID_INUTILIZACAO_NFE", 101}, {"SERIE", "1"}, {"CODIGO_EMPRESA", 1}, {"NUMERO_PROTOCOLO", "P1"},
             {"DATA_CRIACAO", dia(1)}, {"MOTIVO", std::string(300, 'm')}},
            {{"ID_INUTILIZACAO_NFE", 102}, {"SERIE", "900"}, {"CODIGO_EMPRESA", 1}, {"NUMERO_PROTOCOLO", "P2"},
             {"DATA_CRIACAO", dia(3)}},
            {{"ID_INUTILIZACAO_NFE", 103}, {"SERIE", "1"}, {"CODIGO_EMPRESA", 1}, {"DATA_CRIACAO", dia(4)}},
            {{"ID_INUTILIZACAO_NFE", 104}, {"SERIE", "900"}, {"CODIGO_EMPRESA", 2}, {"NUMERO_PROTOCOLO", "P4"},
             {"DATA_CRIACAO", dia(5)}},
            {{"ID_INUTILIZACAO_NFE", 105}, {"SERIE", "2"}, {"CODIGO_EMPRESA", 1}, {"NUMERO_PROTOCOLO", "P5"},
             {"DATA_CRIACAO", dia(2)}}});
  Janela([](TF_Inutilizacao_eDoc& j) {
    // Newest first by creation date: 3, 2 and 1 February.
    EXPECT_EQ(Grade(j, "NUMERO_PROTOCOLO"), (std::vector<std::string>{"P2", "P5", "P1"}));
    // The formatted reason is cut to 250 characters, from the 300 that were stored.
    EXPECT_EQ(core::Length(j.Q_Inutilizacoes.Lookup("ID_INUTILIZACAO_NFE", 101, "MOTIVO_FORMATADO").AsString()), 250u);
  });
  SeedNota(11, "D", {{"ESPECIE", "NFSE"}});
  // Key 555 carries the invoice selection and must be the same number that is passed to
  // gerenciarNFSe below.
  fx->Exec("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (555, 11)");
  dialogs->Expect(kConfirma, ui::mrYes);
  dialogs->Expect("102 Inutilizacao de numero homologado");
  // Janela cannot be used here, as it opens the NF-e page; the same nesting of form callbacks is
  // written out for the NFS-e page.
  host->Expect("F_eDoc", [this](ui::TForm& form) {
    host->Expect("F_Inutilizacao_eDoc", [](ui::TForm& f) {
      auto& j = static_cast<TF_Inutilizacao_eDoc&>(f);
      // Of the rows shown before, only the one with the service series 900 remains; the other 900
      // row still belongs to company 2.
      EXPECT_EQ(Grade(j, "NUMERO_PROTOCOLO"), std::vector<std::string>{"P2"});
      Digita(j, {"900", "40", "41", "Numeração saltada"});
      UiDriver::Click(*j.B_Grava);
      return ui::mrCancel;
    });
    EXPECT_TRUE(UiDriver::Click(*static_cast<TF_eDoc&>(form).btnInutiliza));
    return ui::mrCancel;
  });
  CriaGerenciador().gerenciarNFSe(555);
  Libera();
  // The page the window was opened from sets this type, and with it the address: the request goes
  // to nfse/inutiliza and none to nfe/inutiliza.
  EXPECT_EQ(TF_Inutilizacao_eDoc::tipoInutilizacao(), 1);
  EXPECT_EQ(manager->Requests("nfse/inutiliza").at(0).Field("Serie"), "900");
  EXPECT_TRUE(manager->Requests("nfe/inutiliza").empty());
}

}  // namespace
}  // namespace edoctest
