// The point of sale after the issue: a coupon's cancellation (its
// transaction seen from the host's other session), the voiding of a range,
// reprint and preview by the PDV's print form, the e-mail and the authorised
// XML, against the embedded database and the local document manager.
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "edoc/eDocNFCe.h"
#include "edoc/tests/NFCeFixture.h"
#include "platform/core/Exceptions.h"
#include "platform/net/Http.h"
#include "platform/office/Files.h"
#include "platform/office/Shell.h"
#include "platform/report/tests/PdfProbe.h"
#include "testkit/ProgramasGravados.h"
#include "testkit/Raised.h"

namespace edoctest {
namespace {

namespace e = nf::edoc;

using Programas = testkit::ProgramasGravados;

// Makes a 44-digit access key in which only the nine-digit number varies: 1 becomes 000000001
// after the fixed 25-digit prefix. The last digit is a constant, not computed from the others. The
// number must be non-negative and have at most nine digits, or the padding length would wrap
// around.
std::string Chave(int n) {
  std::string numero = std::to_string(n);
  numero.insert(0, 9 - numero.size(), '0');
  return "3526031234567800019965001" + numero + "1" + "00000001" + "7";
}

// Reads in binary, so comparisons are byte for byte. A file that is missing yields an empty
// string, so comparing with non-empty text also proves that the file was written.
std::string Conteudo(const std::string& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Written in the form that Fita produces, text and colour together, so it can be compared directly
// with a line of the control.
const std::string kSeparador = "   ----------------------------------------|preto";
const std::string kJustificativa = "Cliente desistiu da compra";

// Exercises what happens to a coupon after its issue by checking several sides of one operation:
// the lines on the control, the requests the manager received, the committed columns and the
// programs started. Autorizado places the same document in the database and in the manager, Pronto
// supplies the configured form, and Coluna and Recebimento read the result back. Tests that look
// at requests or programs clear those records between rounds, because they accumulate.
class NFCePosEmissaoTest : public NFCeFixture {
protected:
  std::vector<std::string> Esquemas() const override {
    auto s = NFCeFixture::Esquemas();
    s.push_back("KORVA_PDV_NFCE_POS_EMISSAO");
    return s;
  }
  void SetUp() override {
    NFCeFixture::SetUp();
    // The temporary folder and the command runner are settings of the office module, not of this
    // object, so TearDown has to undo both. The runner's list of started commands is what the
    // tests compare.
    office::SetTempBase(temporaria.Dir());
    office::SetCommandRunner(programas);
    // A store-credit payment form is active: a cancelled coupon's receipts
    // go back to be sent.
    fx->Exec("UPDATE KORVA_PDV.FORMA_PAGAMENTO SET ATIVO = 1, CODIGO_FORMA_PGTO_SEFAZ = '05' "
             "WHERE ID_FORMA_PAGAMENTO = 17");
  }
  void TearDown() override {
    // Undone while the scratch folder and the recorder are still alive, since members are
    // destroyed after TearDown.
    office::SetCommandRunner(nullptr);
    office::SetTempBase("");
    NFCeFixture::TearDown();
  }

  // An authorised coupon the manager holds in `kind`, created at 08:00 with
  // one receipt already sent.
  void Autorizado(int id, const std::string& kind = "nfce", const std::string& situacao = "A") {
    // The creation time of 08:00 is what the cash closings in the cancellation test are measured
    // against. `situacao` sets only the coupon's own column; the manager's document below is
    // AUTORIZADA whatever is passed.
    SeedCupom(id, {{"SITUACAO", situacao},
                   {"CHAVE_ACESSO", Chave(id)},
                   {"CRIACAO_DATA", core::EncodeDate(2026, 3, 2) + core::EncodeTime(8, 0, 0, 0)}});
    // The receipt starts as sent (1), so that a cancellation setting it back to 0 can be seen.
    fx->Seed("KORVA_PDV.CUPOM_RECEBIMENTO",
             {{{"ID_CUPOM_RECEBIMENTO", id}, {"ID_CUPOM", id}, {"ID_FORMA_PAGAMENTO", 1}, {"RECEBIMENTO_ENVIADO", 1}}});
    // `kind` decides which of the manager's services holds the document, while the coupon's row
    // stays the same. The handle is 70 plus the id, so coupon 1 has handle 71.
    peers::ManagedDocument d;
    d.Kind = kind;
    d.Chave = Chave(id);
    d.Handle = std::to_string(70 + id);
    d.Situacao = "AUTORIZADA";
    d.Cstat = "100";
    d.Motivo = "Autorizado o uso da NF-e";
    d.Protocolo = "135260000000777";
    d.Xml = "<nfeProc><NFe><infNFe Id=\"NFe" + Chave(id) + "\"/></NFe></nfeProc>";
    manager->PutDocument(d);
  }

  // NULL and empty text both come back as "", so expecting "" means that nothing was stored in the
  // column. The name is pasted into the SQL and must be a plain column of CUPOM.
  std::string Coluna(int id, const std::string& coluna) {
    core::Variant v = fx->Scalar("SELECT " + coluna + " FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = " + std::to_string(id));
    return v.IsNullOrEmpty() ? "" : v.AsString();
  }
  // Expects the receipt row that Autorizado seeds; a coupon made by SeedCupom alone has none.
  std::string Recebimento(int id) {
    return fx->Scalar("SELECT RECEBIMENTO_ENVIADO FROM KORVA_PDV.CUPOM_RECEBIMENTO WHERE ID_CUPOM = " +
                      std::to_string(id))
        .AsString();
  }

  // Configures the form for the PDV with the DBE connection. Tests that change PARAMETROS do so
  // before this call, and those that need a new form in each round finish the previous one with
  // Libera.
  e::TF_eDoc& Pronto() {
    e::TF_eDoc& f = CriaGerenciador();
    f.setarParametrosEDocNFCe(1, e::tcDBE, 1, e::oePDV);
    return f;
  }

  probe::Scratch temporaria;
  // Shared with the office module, which receives the same object in SetUp; the tests read
  // `inicios` through this pointer.
  std::shared_ptr<Programas> programas = std::make_shared<Programas>();
};

// --- cancellation ---------------------------------------------------------------------------

TEST_F(NFCePosEmissaoTest, OnlyAnAuthorisedCouponIsCancelled) {
  // The manager holds no document for this coupon, as the refusal has to come from the coupon's
  // own state "D" before anything is sent.
  SeedCupom(1, {{"SITUACAO", "D"}, {"CHAVE_ACESSO", Chave(1)}});
  e::TF_eDoc& f = Pronto();
  ui::TRichEdit fita(nullptr);
  dialogs->Expect("Atenção! Somente é permitido cancelar uma nota fiscal de consumidor eletrônica na situação "
                  "\"Autorizada\"!",
                  ui::TMsgDlgType::mtWarning);
  f.CancelarNFCe(1, Chave(1), kJustificativa, &fita, "caixa1", e::teNFCE);
  // The heading is written before the state is checked, so a refused coupon still leaves it on the
  // control, closed by the separator and without a result line.
  EXPECT_EQ(Fita(fita), (std::vector<std::string>{kSeparador, "   Cancelando NFCe...|preto", kSeparador}));
  // The refusal is a warning and a normal return, not an exception: no request goes out, the row
  // is unchanged and no transaction stays open.
  EXPECT_TRUE(manager->Requests("cancela").empty());
  EXPECT_EQ(Coluna(1, "SITUACAO"), "D");
  EXPECT_FALSE(e::ConexaoPDV().InTransaction());
}

TEST_F(NFCePosEmissaoTest, CancellationCommitsOnlyWhatTheManagerCancelled) {
  // One row of the table: what is prepared before the call, and what must be visible afterwards on
  // the control, in the database and at the manager.
  struct Caso {
    const char* nome;
    e::TTipoEnvioNFCe tipo;
    std::function<void(int id)> antes;
    const char* situacao;   // the coupon's, seen from the other session
    const char* linha;      // the result line
    const char* erro;       // the error box's message; "" none
    bool pedeCancelamento;  // the manager was asked
  };
  // The failures fall into two groups. A rejection by the manager is an ordinary result: a red
  // line, no error box and no exception. A closed cash register and an exception from the manager
  // show the box and end in EAbort. In both groups the coupon stays "A".
  const std::vector<Caso> casos = {
      {"cancelled", e::teNFCE, nullptr, "C", "      Evento Registrado e Vinculado a NFCe!|verde|negrito", "", true},
      {"the PDV's NF-e", e::TeNFE, nullptr, "C", "      Evento Registrado e Vinculado a NFe!|verde|negrito", "", true},
      {"manager still authorised",
       e::teNFCE,
       [this](int) { manager->RejectNext("218", "Rejeição: Prazo de cancelamento superior", "cancela"); },
       "A", "      Rejeição: Prazo de cancelamento superior|vermelho|negrito", "", true},
      {"cash already closed",
       e::teNFCE,
       [this](int id) {
         // PDV 1 closes at 09:00, one hour after the coupon was created at 08:00, which is what
         // blocks the cancellation.
         fx->Seed("KORVA_PDV.FECHAMENTO", {{{"ID_FECHAMENTO", id},
                                              {"SEQUENCIAL_PDV", 1},
                                              {"DATA_FECHAMENTO", core::EncodeDate(2026, 3, 2) + core::EncodeTime(9, 0, 0, 0)}}});
       },
       "A", "      Fechamento de caixa já realizado.|vermelho|negrito", "Fechamento de caixa já realizado.", false},
      {"manager's exception",
       e::teNFCE,
       [this](int) {
         manager->ExceptionNext("EspdManNFCeCancelaException", "Certificado inválido", "nfce/cancela");
       },
       "A", "      EspdManNFCeCancelaException Certificado inválido|vermelho|negrito",
       "EspdManNFCeCancelaException Certificado inválido", true},
  };
  int id = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Rows from earlier rounds stay in the tables, so each case works on a coupon of its own.
    ++id;
    Autorizado(id, c.tipo == e::teNFCE ? "nfce" : "nfe");
    // A closing of another PDV, or one before the coupon, does not count.
    fx->Exec("DELETE FROM KORVA_PDV.FECHAMENTO");
    // Neither row may block: one is later than the coupon but belongs to PDV 2, the other belongs
    // to PDV 1 but dates from 22:00 the day before. Ids from 100 and 200 upwards keep clear of the
    // closing that a case adds under its own id.
    fx->Seed("KORVA_PDV.FECHAMENTO", {{{"ID_FECHAMENTO", 100 + id},
                                       {"SEQUENCIAL_PDV", 2},
                                       {"DATA_FECHAMENTO", core::EncodeDate(2026, 3, 2) + core::EncodeTime(9, 0, 0, 0)}},
                                      {{"ID_FECHAMENTO", 200 + id},
                                       {"SEQUENCIAL_PDV", 1},
                                       {"DATA_FECHAMENTO", core::EncodeDate(2026, 3, 1) + core::EncodeTime(22, 0, 0, 0)}}});
    // Runs after the closings are reset, or the blocking closing it adds would be deleted again.
    if (c.antes) c.antes(id);
    // Drops requests recorded so far, so the count further down belongs to this case alone.
    manager->ClearRequests();
    e::TF_eDoc& f = Pronto();
    ui::TRichEdit fita(nullptr);
    if (*c.erro)
      dialogs->Expect(std::string("Ocorreu um erro durante o cancelamento do Cupom! ") + c.erro,
                      ui::TMsgDlgType::mtError);
    // The key passed here is wrong on purpose. The check on ChaveNota below then shows that the
    // request uses the key stored with the coupon, not the argument.
    auto cancela = [&] { f.CancelarNFCe(id, "outra chave", kJustificativa, &fita, "caixa1", c.tipo); };
    if (*c.erro)
      EXPECT_THROW(cancela(), core::EAbort);
    else
      EXPECT_NO_THROW(cancela());
    const auto linhas = Fita(fita);
    // Guards the indexing from the end that follows; a shorter control would make it read out of
    // range.
    ASSERT_GE(linhas.size(), 4u);
    EXPECT_EQ(linhas[1], std::string("   Cancelando ") + (c.tipo == e::teNFCE ? "NFCe" : "NFe") + "...|preto");
    // The result is looked up as the last line but one, so lines written between the heading and
    // the result are not pinned down.
    EXPECT_EQ(linhas[linhas.size() - 2], c.linha);
    EXPECT_EQ(linhas.back(), kSeparador);
    // Holds on success, on rejection and after an exception alike: the cancellation ends its
    // transaction on all these paths.
    EXPECT_FALSE(e::ConexaoPDV().InTransaction());
    // The other session sees only what was committed.
    EXPECT_EQ(Coluna(id, "SITUACAO"), c.situacao);
    const bool cancelado = std::string(c.situacao) == "C";
    // The columns are checked as a group. They are filled together with state "C" or remain empty
    // together, so a half-written cancellation would show up here.
    EXPECT_EQ(Coluna(id, "CANCELAMENTO_MOTIVO"), cancelado ? kJustificativa : "");
    EXPECT_EQ(Coluna(id, "CANCELAMENTO_USER"), cancelado ? "caixa1" : "");
    EXPECT_EQ(Coluna(id, "SITUACAO_WS_OFFLINE"), cancelado ? "P" : "");
    // The receipt goes back to unsent only with a committed cancellation, and SetUp activated the
    // store-credit form that this depends on.
    EXPECT_EQ(Recebimento(id), cancelado ? "0" : "1");
    const std::string kind = c.tipo == e::teNFCE ? "nfce" : "nfe";
    if (cancelado) {
      // Compared with the protocol the manager itself recorded, which ties the stored value to the
      // reply and not to a constant.
      EXPECT_EQ(Coluna(id, "CANCELAMENTO_PROTOCOLO"), manager->Document(kind, Chave(id))->ProtocoloCancelamento);
      // In this format `nn` stands for minutes, because `mm` is already the month.
      EXPECT_EQ(core::FormatDateTime("dd/mm/yyyy hh:nn:ss",
                                     fx->Scalar("SELECT CANCELAMENTO_DATA FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = " +
                                                std::to_string(id))
                                         .AsDateTime()),
                "02/03/2026 10:00:00");
    } else {
      EXPECT_EQ(Coluna(id, "CANCELAMENTO_PROTOCOLO"), "");
      EXPECT_EQ(Coluna(id, "CANCELAMENTO_DATA"), "");
    }
    const auto pedidos = manager->Requests(kind + "/cancela");
    // With the cash closed the count is zero: that check comes before the manager is contacted, so
    // nothing can be cancelled there and then refused here.
    ASSERT_EQ(pedidos.size(), c.pedeCancelamento ? 1u : 0u);
    if (c.pedeCancelamento) {
      // The coupon's own key, then the consult of that key.
      EXPECT_EQ(pedidos[0].Field("ChaveNota"), Chave(id));
      EXPECT_EQ(pedidos[0].Field("CNPJ"), kCnpjEmpresa);
      EXPECT_EQ(pedidos[0].Field("Grupo"), "GRUPO1");
    }
    // Ends this round's form, so the next round gets one that is configured anew.
    Libera();
  }
}

TEST_F(NFCePosEmissaoTest, TheJustificationTravelsAsItsOwnField) {
  Autorizado(1);
  e::TF_eDoc& f = Pronto();
  // The typed text contains the characters that separate fields and lines. Joined to the request
  // without encoding, it would split into a second ChaveNota with the key of document 9, a second
  // CNPJ and a Grupo line.
  const std::string typed = "Desistência do cliente&ChaveNota=" + Chave(9) + "&CNPJ=1\r\nGrupo=X";
  // A null control is accepted; the cancellation then runs without writing lines.
  f.CancelarNFCe(1, Chave(1), typed, nullptr, "caixa1", e::teNFCE);
  const auto pedido = manager->Requests("nfce/cancela").at(0);
  // Exactly four fields must arrive. A fifth would mean that part of the justification had been
  // read as a field of its own.
  ASSERT_EQ(pedido.Fields.size(), 4u);
  EXPECT_EQ(pedido.Field("ChaveNota"), Chave(1));
  EXPECT_EQ(pedido.Field("Justificativa"), typed);
  EXPECT_EQ(pedido.Field("CNPJ"), kCnpjEmpresa);
  EXPECT_EQ(pedido.Field("Grupo"), "GRUPO1");
  EXPECT_EQ(Coluna(1, "SITUACAO"), "C");
  // Confirms that the key inside the text did not create or touch a document at the manager.
  EXPECT_FALSE(manager->Document("nfce", Chave(9)).has_value());
}

TEST_F(NFCePosEmissaoTest, AHostsOpenTransactionIsJoinedAndEndedWithTheCancellation) {
  Autorizado(1);
  Autorizado(2);
  e::TF_eDoc& f = Pronto();
  // This is the connection the form works on, so a transaction opened here is the one the
  // cancellation finds already active.
  db::TDatabase& conexao = e::ConexaoPDV();
  // Refused at the manager: the host's pending work goes back with the coupon's "C".
  conexao.StartTransaction();
  {
    // The pending change touches coupon 2 while coupon 1 is being cancelled, so its fate shows
    // what happened to the host's work and not to the coupon's. The block ends the query before
    // the cancellation starts.
    db::TQuery q;
    e::PreparaPDV(q, "Q_Pendente", "UPDATE KORVA_PDV.CUPOM SET NUMERO_DOCUMENTO = 77 WHERE ID_CUPOM = 2");
    q.ExecSQL();
  }
  manager->RejectNext("218", "Rejeição: Prazo de cancelamento superior", "cancela");
  // The rejection returns normally, yet it ends the transaction the host had opened. A host must
  // therefore not expect its transaction to be still active after this call.
  f.CancelarNFCe(1, Chave(1), kJustificativa, nullptr, "caixa1", e::teNFCE);
  EXPECT_FALSE(conexao.InTransaction());
  EXPECT_EQ(Coluna(1, "SITUACAO"), "A");
  // 902 is the seeded number, 900 + 2; the pending 77 was rolled back together with the
  // cancellation of coupon 1.
  EXPECT_EQ(Coluna(2, "NUMERO_DOCUMENTO"), "902");
  // Cancelled: committed with it.
  conexao.StartTransaction();
  // The same join with the manager accepting: the host's transaction is committed by the call, so
  // the other session can read the "C".
  f.CancelarNFCe(2, Chave(2), kJustificativa, nullptr, "caixa1", e::teNFCE);
  EXPECT_FALSE(conexao.InTransaction());
  EXPECT_EQ(Coluna(2, "SITUACAO"), "C");
}

TEST_F(NFCePosEmissaoTest, ACancelReplyIsReadAsProtocolCodeAndText) {
  e::TF_eDoc& f = Pronto();
  // Just the first two delimiters split the reply. The third one belongs to the text, so the
  // description keeps "Evento registrado|e vinculado" whole.
  const e::TRetornoManager r =
      f.interpretarCancelamentoNFCe("135260000000009|135|Evento registrado|e vinculado", 4);
  EXPECT_EQ(r.protocoloCancelamento, "135260000000009");
  EXPECT_EQ(r.codigoRetorno, "135");
  EXPECT_EQ(r.descricaoRetorno, "Evento registrado|e vinculado");
  // The id is not part of the reply; it is the second argument carried over into the record.
  EXPECT_EQ(r.id_documento, 4);
  // Without a delimiter the whole text lands in the protocol, and code and description stay empty.
  // A caller must look at the code before using the protocol.
  const e::TRetornoManager curto = f.interpretarCancelamentoNFCe("Sem delimitador", 4);
  EXPECT_EQ(curto.protocoloCancelamento, "Sem delimitador");
  EXPECT_EQ(curto.codigoRetorno, "");
  EXPECT_EQ(curto.descricaoRetorno, "");
}

// --- voiding --------------------------------------------------------------------------------------

TEST_F(NFCePosEmissaoTest, VoidingReturnsTheAcceptedRangeAndRaisesOnlyWhenAsked) {
  // `mostrar` chooses how a failure is reported: false returns it in the record, true raises its
  // text. `codigo` and `descricao` are compared only in cases that raise nothing.
  struct Caso {
    const char* nome;
    std::function<void(peers::DocumentManagerServer&)> manager;
    bool mostrar;
    const char* codigo;     // of the record returned
    const char* descricao;
    const char* erro;       // raised; "" none
  };
  // With `mostrar` set, two things raise: a code other than 102, and a text that speaks of a
  // rejection. The reply "|102|rejeicao: faixa invalida" raises although its code is 102, and
  // without accent or capital, whereas "|999|Serviço paralisado" raises by its code alone. For an
  // exception, the record takes the class name as the code, but the raised text holds just the
  // message.
  const std::vector<Caso> casos = {
      {"102", nullptr, false, "102", "Inutilizacao de numero homologado", ""},
      {"102 shown", nullptr, true, "102", "Inutilizacao de numero homologado", ""},
      {"rejection", [](peers::DocumentManagerServer& s) { s.RejectNext("241", "Rejeição: Um número da faixa já foi utilizado", "inutiliza"); },
       false, "241", "Rejeição: Um número da faixa já foi utilizado", ""},
      {"rejection shown", [](peers::DocumentManagerServer& s) { s.RejectNext("241", "Rejeição: Um número da faixa já foi utilizado", "inutiliza"); },
       true, "", "", "Rejeição: Um número da faixa já foi utilizado"},
      {"rejection in other letters shown",
       [](peers::DocumentManagerServer& s) { s.ReplyNext("|102|rejeicao: faixa invalida", 200, "inutiliza"); }, true, "",
       "", "rejeicao: faixa invalida"},
      {"exception", [](peers::DocumentManagerServer& s) { s.ExceptionNext("EspdManInutilizacaoException", "Série inválida", "inutiliza"); },
       false, "EspdManInutilizacaoException", "Série inválida", ""},
      {"exception shown", [](peers::DocumentManagerServer& s) { s.ExceptionNext("EspdManInutilizacaoException", "Série inválida", "inutiliza"); },
       true, "", "", "Série inválida"},
      {"no code 102 shown", [](peers::DocumentManagerServer& s) { s.ReplyNext("|999|Serviço paralisado", 200, "inutiliza"); },
       true, "", "", "Serviço paralisado"},
  };
  e::TF_eDoc& f = Pronto();
  int n = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Steps of ten with ranges of three numbers, 10 to 12, then 20 to 22, keep the ranges apart,
    // so a range accepted earlier cannot disturb a later case.
    n += 10;
    if (c.manager) c.manager(*manager);
    manager->ClearRequests();
    const std::string ini = std::to_string(n), fim = std::to_string(n + 2);
    e::TRetornoManager r;
    // When the call raises, `r` is never assigned, which is why the record is examined only in the
    // cases without an error.
    EXPECT_EQ(testkit::Raised([&] {
                r = f.InutilizarNFCe("2", ini, fim, "Numeração pulada pelo PDV", c.mostrar, e::teNFCE);
              }),
              c.erro);
    if (!*c.erro) {
      EXPECT_EQ(r.codigoRetorno, c.codigo);
      EXPECT_EQ(r.descricaoRetorno, c.descricao);
      // The complete reply must be the three parts put back together with the delimiter, including
      // when they come from an exception.
      EXPECT_EQ(r.retorno_completo, r.protocolo + "|" + r.codigoRetorno + "|" + r.descricaoRetorno);
      // Only an accepted range is in the manager's list, so the protocol can be compared with it
      // just for code 102.
      if (std::string(c.codigo) == "102") {
        EXPECT_EQ(r.protocolo, manager->Voided().back().Protocolo);
      }
    }
    const auto pedido = manager->Requests("nfce/inutiliza").at(0);
    // The request is the same whatever the manager answers. The body pins the order of the fields,
    // the two-digit year and the form encoding: a space becomes "+", and "ç" and "ã" become the
    // UTF-8 bytes %C3%A7 and %C3%A3.
    EXPECT_EQ(pedido.Body, "Ano=26&Serie=2&NFIni=" + ini + "&NFFin=" + fim + "&CNPJ=" + kCnpjEmpresa +
                               "&Justificativa=Numera%C3%A7%C3%A3o+pulada+pelo+PDV");
  }
  // The PDV's NF-e voids at the NF-e service.
  f.InutilizarNFCe("2", "500", "501", "Numeração pulada pelo PDV", true, e::TeNFE);
  // The loop sent its requests to the NFC-e service, so this one is the sole entry under the NF-e
  // path.
  EXPECT_EQ(manager->Requests("nfe/inutiliza").size(), 1u);
  EXPECT_EQ(manager->Voided().back().Kind, "nfe");
}

// --- reprint and preview ---------------------------------------------------------------------------

TEST_F(NFCePosEmissaoTest, PrintByKindPrintFormAndPrintKind) {
  const std::string chave = Chave(1);
  Autorizado(1);
  // The document is stored a second time under the NF-e kind with the same key, so both services
  // can answer for it.
  peers::ManagedDocument nfe = *manager->Document("nfce", chave);
  nfe.Kind = "nfe";
  manager->PutDocument(nfe);
  // The name is appended directly, so PrivateTempFolder has to end with a separator.
  const std::string pdf = office::PrivateTempFolder() + chave + ".pdf";
  // One combination of document type, print form, printer and print kind, with the first request
  // expected, the value returned and the program started.
  struct Caso {
    e::TTipoEnvioNFCe tipo;
    const char* forma;
    const char* impressora;  // nullptr: none
    const char* impressao;
    const char* pedido;      // "kind/operation?query", "printmanager", or "" for none
    const char* resultado;
    const char* programa;    // "abre", "imprime" or ""
  };
  const std::string k = chave;
  // For the NFC-e, forms "E" and "P" do nothing on issue ("I") and go to the manager on reprint
  // ("R"), returning its "OK". Form "L" fetches the PDF and prints it locally both times,
  // returning an empty text. For the NF-e the form makes no difference: the PDF is fetched and
  // opened.
  const std::vector<Caso> casos = {
      {e::teNFCE, "E", "Caixa 1", "I", "", "", ""},
      {e::teNFCE, "E", "Caixa 1", "R", "nfce/imprime", "OK", ""},
      {e::teNFCE, "E", nullptr, "R", "nfce/imprime", "OK", ""},
      {e::teNFCE, "P", nullptr, "I", "", "", ""},
      {e::teNFCE, "P", nullptr, "R", "printmanager", "OK", ""},
      {e::teNFCE, "L", nullptr, "I", "nfce/imprime", "", "imprime"},
      {e::teNFCE, "L", nullptr, "R", "nfce/imprime", "", "imprime"},
      {e::TeNFE, "E", "Caixa 1", "I", "nfe/imprime", "", "abre"},
      {e::TeNFE, "P", nullptr, "R", "nfe/imprime", "", "abre"},
      {e::TeNFE, "L", nullptr, "R", "nfe/imprime", "", "abre"},
  };
  // Keyed by form, printer and print kind, with one entry for the NF-e. Without a printer the
  // Impressora parameter is left out instead of being sent empty, and "SEGUNDA VIA" appears on
  // reprints only. Spaces are %20 here, unlike the "+" of a form body.
  const std::map<std::string, std::string> consultas = {
      {"E Caixa 1 R", "ChaveNota=" + k + "&Url=0&ModoImpressao=impressora&Impressora=Caixa%201&quantidade=1&TextoLivre=SEGUNDA%20VIA"},
      {"E R", "ChaveNota=" + k + "&Url=0&ModoImpressao=impressora&quantidade=1&TextoLivre=SEGUNDA%20VIA"},
      {"L I", "chavenota=" + k + "&url=1"},
      {"L R", "chavenota=" + k + "&url=1&TextoLivre=SEGUNDA%20VIA"},
      {"nfe", "chavenota=" + k + "&url=1&ModoImpressao=PDF"},
  };
  for (const Caso& c : casos) {
    const std::string nome = std::string(c.tipo == e::teNFCE ? "nfce " : "nfe ") + c.forma + " " +
                             (c.impressora ? std::string(c.impressora) + " " : "") + c.impressao;
    SCOPED_TRACE(nome);
    // Changes the parameters before the form is configured. A missing printer is written as NULL,
    // not as a quoted text.
    fx->Exec(std::string("UPDATE KORVA_PDV.PARAMETROS SET FORMA_IMPRESSAO = '") + c.forma + "', NFCE_IMPRESSORA = " +
             (c.impressora ? std::string("'") + c.impressora + "'" : "NULL"));
    e::TF_eDoc& f = Pronto();
    manager->ClearRequests();
    programas->inicios.clear();
    // The rounds share one path for the PDF, so the file of an earlier round is removed.
    std::filesystem::remove(pdf);
    EXPECT_EQ(f.ImprimirNFe_NFCeManagerEdoc("7", chave, c.tipo, c.impressao), c.resultado);
    const auto pedidos = manager->Requests();
    const std::string esperado = c.pedido;
    if (esperado.empty()) {
      // Covers issue with forms "E" and "P", where the manager must not be contacted at all.
      EXPECT_TRUE(pedidos.empty());
    } else {
      ASSERT_FALSE(pedidos.empty());
      // Looks at the first request only; further ones may follow it, such as the download of a PDF
      // whose address was asked for with url=1.
      const auto& p = pedidos.front();
      EXPECT_EQ(p.Path, "/ManagerAPIWeb/" + esperado);
      std::string chaveConsulta = c.tipo != e::teNFCE ? "nfe" : std::string(c.forma) + " " +
                                  (c.impressora ? std::string(c.impressora) + " " : "") + c.impressao;
      // This operation carries the key as a field of the request, so there is no query to look up
      // in the table.
      if (esperado == "printmanager") {
        EXPECT_EQ(p.Field("chave"), chave);
      } else {
        EXPECT_EQ(p.Query, consultas.at(chaveConsulta));
      }
    }
    const std::string programa = c.programa;
    if (programa.empty()) {
      EXPECT_TRUE(programas->inicios.empty());
    } else {
      // Exactly one program starts, so a PDF is not both opened and printed. The two commands
      // differ, which separates "abre" from "imprime".
      ASSERT_EQ(programas->inicios.size(), 1u);
      EXPECT_EQ(programas->inicios[0], programa == "abre" ? office::OpenCommand(pdf) : office::PrintCommand(pdf));
    }
    Libera();
  }
}

TEST_F(NFCePosEmissaoTest, ReprintAndPreview) {
  const std::string chave = Chave(1);
  Autorizado(1);
  peers::ManagedDocument nfe = *manager->Document("nfce", chave);
  // The preview below asks the NF-e service even for a coupon's key, so the document must exist
  // under that kind as well.
  nfe.Kind = "nfe";
  manager->PutDocument(nfe);
  fx->Exec("UPDATE KORVA_PDV.PARAMETROS SET FORMA_IMPRESSAO = 'E', NFCE_IMPRESSORA = 'Caixa 1'");
  e::TF_eDoc& f = Pronto();
  // The reprint is the second copy on the PDV's printer.
  f.ImprimirNFCe(chave, nullptr);
  ASSERT_EQ(manager->PrintJobs().size(), 1u);
  EXPECT_EQ(manager->PrintJobs()[0].Impressora, "Caixa 1");
  EXPECT_EQ(manager->PrintJobs()[0].TextoLivre, "SEGUNDA VIA");
  // The preview fetches the PDF and opens it once.
  ui::TRichEdit fita(nullptr);
  // Removes the reprint's request, so the first one recorded is the preview's.
  manager->ClearRequests();
  f.PreviewNFCe(chave, &fita);
  EXPECT_EQ(Fita(fita), (std::vector<std::string>{kSeparador, "     Gerando PDF...|preto", kSeparador}));
  EXPECT_EQ(manager->Requests().at(0).Path, "/ManagerAPIWeb/nfe/imprime");
  const std::string pdf = office::PrivateTempFolder() + chave + ".pdf";
  ASSERT_TRUE(std::filesystem::exists(pdf));
  // Searching backwards from position 0 can match at the start alone, so this tests that the file
  // begins with the PDF signature.
  EXPECT_EQ(Conteudo(pdf).rfind("%PDF", 0), 0u);
  ASSERT_EQ(programas->inicios.size(), 1u);
  EXPECT_EQ(programas->inicios[0], office::OpenCommand(pdf));
  // A failure reaches the caller.
  EXPECT_EQ(testkit::Raised([&] { f.PreviewNFCe(Chave(9), nullptr); }),
            "EspdManNFeHandleNotFoundException Documento " + Chave(9) + " não foi encontrado");
}

// --- e-mail ---------------------------------------------------------------------------------------

TEST_F(NFCePosEmissaoTest, TheEmailIsOneEncodedLineWithTheAddressesOnOneLine) {
  Autorizado(1);
  e::TF_eDoc& f = Pronto();
  ui::TRichEdit fita(nullptr);
  f.EnviarEmailNFCe(1, "cliente@exemplo.com.br", Chave(1), &fita, e::teNFCE);
  auto pedido = manager->Requests("nfce/email").at(0);
  EXPECT_EQ(pedido.Method, "POST");
  // The two lines are encoded as one block, with their "=" signs and the line break included. The
  // next check confirms that none of those characters is left bare in the body.
  EXPECT_EQ(pedido.Body, net::UrlEncode("EmailDestinatario=cliente@exemplo.com.br\r\nChaveNota=" + Chave(1)));
  EXPECT_EQ(pedido.Body.find_first_of("=&\r\n"), std::string::npos);
  ASSERT_EQ(manager->Emails().size(), 1u);
  EXPECT_EQ(manager->Emails()[0].Destinatario, "cliente@exemplo.com.br");
  EXPECT_EQ(Fita(fita), (std::vector<std::string>{kSeparador, "   Enviando e-mail...|preto",
                                                   "      OK,E-mail enviado para cliente@exemplo.com.br|preto",
                                                   "      E-mail enviado para: cliente@exemplo.com.br|preto",
                                                   kSeparador}));

  // Typed line breaks cannot add a line (another key) to the request.
  manager->ClearRequests();
  // The line break between address and key becomes a single space and the trailing one disappears,
  // so the typed ChaveNota ends up inside the address field and the document's own key stays in
  // force.
  f.EnviarEmailNFCe(1, "a@b.com\r\nChaveNota=" + Chave(9) + "\n", Chave(1), nullptr, e::teNFCE);
  pedido = manager->Requests("nfce/email").at(0);
  ASSERT_EQ(pedido.Fields.size(), 2u);
  EXPECT_EQ(pedido.Field("EmailDestinatario"), "a@b.com ChaveNota=" + Chave(9));
  EXPECT_EQ(pedido.Field("ChaveNota"), Chave(1));

  // No addresses: nothing.
  manager->ClearRequests();
  ui::TRichEdit vazia(nullptr);
  // Spaces and line breaks alone count as no address. The call returns before the heading is
  // written, so the control stays empty too.
  f.EnviarEmailNFCe(1, " \r\n", Chave(1), &vazia, e::teNFCE);
  EXPECT_TRUE(manager->Requests().empty());
  EXPECT_TRUE(vazia.Lines().empty());

  // The manager's error is logged, never as sent, and reaches the caller.
  ui::TRichEdit erro(nullptr);
  // The control shows the manager's raw reply with its delimiters, while the caller gets the class
  // name and message joined by a space. The line saying that the e-mail was sent must be missing.
  EXPECT_EQ(testkit::Raised([&] { f.EnviarEmailNFCe(1, "a@b.com", Chave(9), &erro, e::teNFCE); }),
            "EspdManNFCeHandleNotFoundException Documento " + Chave(9) + " não foi encontrado");
  EXPECT_EQ(Fita(erro), (std::vector<std::string>{kSeparador, "   Enviando e-mail...|preto",
                                                  "      EXCEPTION|EspdManNFCeHandleNotFoundException|Documento " +
                                                      Chave(9) + " não foi encontrado|preto",
                                                  kSeparador}));
}

// --- authorised XML ---------------------------------------------------------------------------------

TEST_F(NFCePosEmissaoTest, TheAuthorisedXmlIsCleanedAndSavedInThePrivateFolder) {
  Autorizado(1);
  e::TF_eDoc& f = Pronto();
  const std::string xml = manager->Document("nfce", Chave(1))->Xml;
  const std::string arquivo = office::PrivateTempFolder() + Chave(1) + ".xml";
  ui::TRichEdit fita(nullptr);
  // The answer decides whether the saved file is opened; the file is written in either case.
  dialogs->Expect("Deseja visualizar o arquivo XML referente ao cupom nº 1?", ui::TMsgDlgType::mtConfirmation,
                  ui::mrYes);
  f.RecuperarXMLNFCe(Chave(1), &fita, 1, e::teNFCE);
  const auto pedido = manager->Requests("nfce/consulta").at(0);
  EXPECT_EQ(pedido.Field("Campos"), "xmldestinatario");
  EXPECT_EQ(pedido.Field("Visao"), "TspdNFCe");
  // The filter asks for the authorised state as well as the key, so a document that has left that
  // state is not found even though the manager still holds it.
  EXPECT_EQ(pedido.Field("Filtro"), "chave=" + Chave(1) + " and situacao=AUTORIZADA");
  EXPECT_EQ(pedido.Field("Limite"), "100");
  EXPECT_EQ(pedido.Field("Inicio"), "0");
  EXPECT_EQ(pedido.Field("Ordem"), "handle desc");
  // The saved file equals the manager's XML byte for byte, so the cleaning leaves an already plain
  // document untouched.
  EXPECT_EQ(Conteudo(arquivo), xml);
  EXPECT_EQ(Fita(fita), (std::vector<std::string>{kSeparador, "   Recuperando o xml...|preto",
                                                   "      Arquivo xml gerado em: " + arquivo + "|preto", kSeparador}));
  ASSERT_EQ(programas->inicios.size(), 1u);
  EXPECT_EQ(programas->inicios[0], office::OpenCommand(arquivo));

  // No: saved, not opened.
  programas->inicios.clear();
  dialogs->Expect("Deseja visualizar o arquivo XML referente ao cupom nº 1?", ui::TMsgDlgType::mtConfirmation,
                  ui::mrNo);
  f.RecuperarXMLNFCe(Chave(1), nullptr, 1, e::teNFCE);
  EXPECT_TRUE(programas->inicios.empty());

  // A key the manager holds no authorised XML for: no file, no question.
  std::filesystem::remove(arquivo);
  // Same key, but now cancelled at the manager, so the filter matches nothing. The earlier file
  // was deleted just before; otherwise its presence would hide whether this call wrote one.
  peers::ManagedDocument cancelado = *manager->Document("nfce", Chave(1));
  cancelado.Situacao = "CANCELADA";
  manager->PutDocument(cancelado);
  ui::TRichEdit nenhum(nullptr);
  f.RecuperarXMLNFCe(Chave(1), &nenhum, 1, e::teNFCE);
  EXPECT_FALSE(std::filesystem::exists(arquivo));
  EXPECT_EQ(Fita(nenhum), (std::vector<std::string>{kSeparador, "   Recuperando o xml...|preto",
                                                    "     Não foi possível recuperar o xml.|preto", kSeparador}));

  // The PDV's NF-e: the NF-e service's view.
  Autorizado(2, "nfe");
  dialogs->Expect("Deseja visualizar o arquivo XML referente ao cupom nº 2?", ui::TMsgDlgType::mtConfirmation,
                  ui::mrNo);
  f.RecuperarXMLNFCe(Chave(2), nullptr, 2, e::TeNFE);
  // The sending type selects both the service path and the view named in the request.
  EXPECT_EQ(manager->Requests("nfe/consulta").at(0).Field("Visao"), "TspdNFe");
  EXPECT_EQ(Conteudo(office::PrivateTempFolder() + Chave(2) + ".xml"), manager->Document("nfe", Chave(2))->Xml);

  // An empty key asks nothing; a key that names a path stays in the folder.
  manager->ClearRequests();
  // A key of blanks counts as empty.
  f.RecuperarXMLNFCe("  ", nullptr, 1, e::teNFCE);
  EXPECT_TRUE(manager->Requests().empty());
  // The reply is prepared because the manager has no document for the key used next. It is wrapped
  // in CDATA to show the cleaning: the file must hold just the inner XML.
  manager->ReplyNext("<![CDATA[<nfeProc/>]]>", 200, "nfce/consulta");
  dialogs->Expect("Deseja visualizar o arquivo XML referente ao cupom nº 1?", ui::TMsgDlgType::mtConfirmation,
                  ui::mrNo);
  f.RecuperarXMLNFCe("../../fora", nullptr, 1, e::teNFCE);
  // The slashes of the key become underscores, so "../../fora" turns into the plain file name
  // ".._.._fora.xml" inside the private folder and cannot climb out of it.
  EXPECT_EQ(Conteudo(office::PrivateTempFolder() + ".._.._fora.xml"), "<nfeProc/>");
}

}  // namespace
}  // namespace edoctest
