// The CT-e's cargo-insurance registration against the local AT&M insurer
// (started beside the local document manager): the replies and what each
// writes, for a registration and for its cancellation, the request's shape,
// the CT-es that are never sent, the retry window of pending cancellations,
// transport failures, and the "Averbar Seguro" buttons of both pages.
#include <cstdlib>

#include <gtest/gtest.h>

#include "edoc/tests/CTeFixture.h"
#include "peers/AverbacaoServer.h"
#include "testkit/Raised.h"
#include "tms/misc/ATMWebSvrPortType.h"

namespace edoctest {
namespace {

using nf::edoc::TF_eDoc;
using nf::edoc::TTipoRetorno;
using nf::edoc::TXMLAverbacao;
using testkit::UiDriver;

// The request check compares the password the insurer received with this one.
// PasswordIsMaskedInWhatTheServiceEchoes also splices it into an SQL literal, so a new value must
// not contain an apostrophe.
const char* kSenha = "s3gur@d0ra";

// Takes the document number (2001 for CT-e row 1), not the row id. The accented "í" in xObs is
// there to be found: the Latin-1 test looks for its single byte in the request body, so replacing
// it with plain ASCII would leave that test nothing to check.
std::string CteXml(int numero) {
  return "<cteProc versao=\"3.00\"><CTe><infCte Id=\"CTe" + ChaveCTe(numero) +
         "\"><compl><xObs>Frigorífico Modelo</xObs></compl></infCte></CTe><protCTe><infProt><chCTe>" +
         ChaveCTe(numero) + "</chCTe></infProt></protCTe></cteProc>";
}

// Carries the same key as CteXml for a given number but in another document, so comparing a
// request's Xml with one of the two tells a cancellation from a registration.
std::string CancelamentoXml(int numero) {
  return "<procEventoCTe versao=\"3.00\"><eventoCTe><infEvento><chCTe>" + ChaveCTe(numero) +
         "</chCTe><tpEvento>110111</tpEvento></infEvento></eventoCTe></procEventoCTe>";
}

class AverbacaoTest : public CTeTest {
protected:
  // The base SetUp comes first because Seguradora seeds through fx. Insurer 7 gets the same
  // account the server is built with, so a test that changes neither side sends credentials the
  // server knows.
  void SetUp() override {
    CTeTest::SetUp();
    insurer = std::make_unique<peers::AverbacaoServer>(peers::AverbacaoConta{"frigomodelo", kSenha, "ATM0042"});
    insurer->Start();
    Host(insurer->BaseUrl());
    Seguradora(7, {});
  }
  // The variable belongs to the whole process, so it is cleared here; otherwise a later test would
  // inherit the address of a stopped server. The server object itself is released only after the
  // base fixture has been torn down.
  void TearDown() override {
    unsetenv("NF_AVERBACAO_HOST");
    insurer->Stop();
    CTeTest::TearDown();
    insurer.reset();
  }
  // The last argument makes setenv overwrite, so a test can point the step elsewhere after SetUp
  // has already set the address.
  static void Host(const std::string& url) { setenv("NF_AVERBACAO_HOST", url.c_str(), 1); }

  // The defaults have the web service on and the sending of pending registrations off. `extra`
  // replaces columns by name, as insurer 8 does to switch the service off and insurer 9 to switch
  // the retry on.
  void Seguradora(int id, const testkit::Row& extra) {
    fx->Seed("KORVA_FIS.SEGURADORA", {Com({{"ID_SEGURADORA", id},
                                            {"NOME", "Seguradora Rodoviária"},
                                            {"UTILIZA_WEB_SERVICE", 1},
                                            {"CODIGO_ATM", "ATM0042"},
                                            {"USUARIO_WEB_SERVICE", "frigomodelo"},
                                            {"SENHA_WEB_SERVICE", kSenha},
                                            {"BO_ENVIAR_AVERBACAO_PENDENTE", 0},
                                            {"NUMERO_DIA_ENVIO", 5}},
                                           extra)});
  }

  // CT-e `id` in `situacao` with its XMLs, one carrier's insurance row of
  // insurer 7 (`seguro` adds columns), a trip order with an insurance row of
  // that insurer and one of another, and an MDF-e that lists it with one
  // insurance row.
  void SeedSegurado(int id, const std::string& situacao, const testkit::Row& seguro = {},
                    const testkit::Row& cte = {}) {
    // CT-e `id` has number 2000 + id, so row 1 is CT-e 2001. XML_CANCELAMENTO stays NULL unless
    // the state is "C". `cte` is laid over last and may replace the XML or the issue date, but it
    // reaches only the CTE row: the V_CTE row keeps its own defaults, so a TIPO_CTE passed here
    // does not change the view.
    SeedCTe(id, situacao,
            Com({{"ARQUIVO_CTE", CteXml(2000 + id)},
                 {"XML_CANCELAMENTO", situacao == "C" ? core::Variant(CancelamentoXml(2000 + id)) : core::Variant()},
                 {"DATA_EMISSAO", core::Variant::FromDate(core::EncodeDate(2026, 3, 1))}},
                cte));
    // Ids are spaced by ten so that rows of different CT-es cannot collide: CT-e 1 gets insurance
    // row 10, CT-e 2 gets 20.
    fx->Seed("KORVA_FIS.CTE_SEGURO", {Com({{"ID_CTE_SEGURO", id * 10}, {"ID_CTE", id}, {"RESPONSAVEL_SEGURO", 4},
                                           {"ID_SEGURADORA", 7}},
                                          seguro)});
    // Each order hangs on trip 4, the id that the trip page test later gives its CTE_VIAGEM row.
    fx->Seed("KORVA_FIS.CTE_VIAGEM_PEDIDO", {{{"ID_CTE_VIAGEM_PEDIDO", id * 10}, {"ID_CTE_VIAGEM", 4}, {"ID_CTE", id}}});
    // For CT-e 1 these are rows 11 (insurer 7) and 12 (insurer 8). The insurers are fixed here:
    // changing ID_SEGURADORA through `seguro` does not move them. Row 12 exists to show that a
    // registration leaves another insurer's row alone.
    fx->Seed("KORVA_FIS.CTE_VIAGEM_PEDIDO_SEGURO",
             {{{"ID_CTE_VIAGEM_PEDIDO_SEGURO", id * 10 + 1}, {"ID_CTE_VIAGEM_PEDIDO", id * 10}, {"ID_SEGURADORA", 7}},
              {{"ID_CTE_VIAGEM_PEDIDO_SEGURO", id * 10 + 2}, {"ID_CTE_VIAGEM_PEDIDO", id * 10}, {"ID_SEGURADORA", 8}}});
    // The MDF-e, its document row and its insurance row share one id, 10 for CT-e 1, which is why
    // ListaMDFe can work from the CT-e's id.
    fx->Seed("KORVA_FIS.MDFE_DOCUMENTO", {{{"ID_MDFE_DOCUMENTO", id * 10}, {"ID_MDFE", id * 10}, {"ID_CTE", id}}});
    fx->Seed("KORVA_FIS.MDFE_SEGURO", {{{"ID_MDFE_SEGURO", id * 10}, {"ID_MDFE", id * 10}, {"RESPONSAVEL_SEGURO", 4}}});
  }

  // `colunas` goes into the SELECT as it is, so callers may pass an expression such as TO_CHAR or
  // NVL. The query filters by CT-e alone and reads one value, so it expects a single insurance row
  // per CT-e. NULL comes back as "<null>", the mark the table of cases uses.
  std::string Seguro(int id, const std::string& colunas) {
    core::Variant v = fx->Scalar("SELECT " + colunas + " FROM KORVA_FIS.CTE_SEGURO WHERE ID_CTE = " +
                                 std::to_string(id));
    return v.IsNull() ? "<null>" : v.AsString();
  }
  // Takes the id of the insurance row itself, not the CT-e's: 11 and 12 for CT-e 1.
  std::string Viagem(int idSeguro) {
    core::Variant v = fx->Scalar("SELECT NUMERO_AVERBACAO FROM KORVA_FIS.CTE_VIAGEM_PEDIDO_SEGURO "
                                 "WHERE ID_CTE_VIAGEM_PEDIDO_SEGURO = " + std::to_string(idSeguro));
    return v.IsNull() ? "<null>" : v.AsString();
  }
  // The MDF-e's registration list, in order.
  std::vector<std::string> ListaMDFe(int id) {
    // `id` is the CT-e's; its MDF-e insurance row is id * 10. Numbers stored under any other
    // insurance row of the same MDF-e are not returned, so a check for duplicates across rows
    // needs a count of the table.
    db::TQuery q;
    q.SetDatabaseName(nf::kDataBase);
    q.SQL.SetText("SELECT NUMERO_AVERBACAO FROM KORVA_FIS.MDFE_SEGURO_AVERBACAO WHERE ID_MDFE_SEGURO = " +
                  std::to_string(id * 10) + " ORDER BY ID_MDFE_SEGURO_AVERBACAO");
    q.Open();
    std::vector<std::string> out;
    for (; !q.Eof(); q.Next()) out.push_back(q.FieldByName("NUMERO_AVERBACAO").AsString());
    return out;
  }
  // The session's database user, which the step is expected to store as the author of a
  // registration or cancellation.
  std::string Usuario() { return fx->Scalar("SELECT USER FROM DUAL").AsString(); }

  // Clicks the CT-e page's "Averbar Seguro" with every row ticked; the log.
  std::vector<std::string> Averba() {
    // The log is copied inside the action, while the form is still open; AbreCTe releases the
    // manager before it returns.
    std::vector<std::string> log;
    AbreCTe([&](TF_eDoc& f) {
      EXPECT_TRUE(UiDriver::Click(*f.btnAverbarSeguroManual));
      log = Log(f);
    });
    return log;
  }
  // A log shorter than `n` is returned whole, so the comparison fails and shows the lines there
  // are, instead of stepping back before the first one.
  static std::vector<std::string> Fim(const std::vector<std::string>& log, size_t n) {
    return log.size() < n ? log : std::vector<std::string>(log.end() - static_cast<long>(n), log.end());
  }

  std::unique_ptr<peers::AverbacaoServer> insurer;
};

// --- the replies ----------------------------------------------------------------------

enum class Resposta { Averbado, Teste, Erro, Erro001, Invalido, Falha };

// One row of the table: the reply to provoke, whether the CT-e is being cancelled, and everything
// expected afterwards. The text "<null>" stands for a NULL column, as Seguro and Viagem return it.
struct Caso {
  const char* nome;
  Resposta resposta;
  bool cancelamento;
  // Expected after: state, origin, number ("" the service's new one), the
  // last log line ("%N" the number), the trip row, the MDF-e list.
  const char* situacao;
  const char* origem;
  const char* numero;
  // A null pointer means the full line is not fixed; the test then looks only for the
  // invalid-reply message and the error style.
  const char* linha;
  const char* viagem;
  std::vector<std::string> mdfe;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in failures
// instead of the raw bytes of the struct.
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

const char kNovo[] = "";  // the protocol the service gives

// Code 001 counts as success and brings back the protocol the insurer already holds, hence
// "0657PRIMEIRO", which is not in the database beforehand. Any other error code leaves the row at
// "P", while an unreadable reply or a SOAP fault changes nothing. A successful cancellation
// empties the MDF-e list but leaves the old number on the trip row.
std::vector<Caso> Casos() {
  return {
      {"AverbadoRegistra", Resposta::Averbado, false, "A", "A", kNovo,
       "Averbação Seguro. CTe 2001 Averbado com Sucesso! Protocolo Averbação: %N|verde|negrito", "%N", {"%N"}},
      {"TesteRegistra", Resposta::Teste, false, "A", "A", kNovo,
       "Averbação Seguro. CTe 2001 Averbado com Sucesso! Protocolo Averbação: %N|verde|negrito", "%N", {"%N"}},
      {"ErroDeixaPendente", Resposta::Erro, false, "P", "<null>", "<null>",
       "Averbação Seguro. CTe 2001. Erro: 105 | Valor da carga acima do limite da apólice|vermelho|negrito",
       "<null>", {}},
      {"Erro001ContaComoAverbado", Resposta::Erro001, false, "A", "A", "0657PRIMEIRO",
       "Averbação Seguro. CTe 2001 Averbado com Sucesso! Protocolo Averbação: 0657PRIMEIRO|verde|negrito",
       "0657PRIMEIRO", {"0657PRIMEIRO"}},
      {"XmlInvalidoNaoGrava", Resposta::Invalido, false, "<null>", "<null>", "<null>", nullptr, "<null>", {}},
      {"FalhaSoapNaoGrava", Resposta::Falha, false, "<null>", "<null>", "<null>",
       "Serviço em manutenção|vermelho|negrito", "<null>", {}},
      // Cancellation of the registration "0657ORIGINAL" (the trip row and the
      // MDF-e list hold it).
      {"AverbadoCancela", Resposta::Averbado, true, "C", "A", kNovo,
       "Averbação Seguro. CTe 2001 Cancelamento Averbação com Sucesso! Protocolo Averbação: %N|verde|negrito",
       "0657ORIGINAL", {}},
      {"TesteCancela", Resposta::Teste, true, "C", "A", kNovo,
       "Averbação Seguro. CTe 2001 Averbado com Sucesso! Protocolo Averbação: %N|verde|negrito", "0657ORIGINAL", {}},
      {"ErroCancelamentoFicaPendente", Resposta::Erro, true, "P", "A", "0657ORIGINAL",
       "Averbação Seguro. CTe 2001. Erro: 105 | Valor da carga acima do limite da apólice|vermelho|negrito",
       "0657ORIGINAL", {"0657ORIGINAL"}},
      {"Erro001Cancela", Resposta::Erro001, true, "C", "A", "0657ORIGINAL",
       "Averbação Seguro. CTe 2001 Cancelamento Averbação com Sucesso! Protocolo Averbação: 0657ORIGINAL|verde|negrito",
       "0657ORIGINAL", {}},
      {"XmlInvalidoNaoCancela", Resposta::Invalido, true, "A", "A", "0657ORIGINAL", nullptr, "0657ORIGINAL",
       {"0657ORIGINAL"}},
      {"FalhaSoapNaoCancela", Resposta::Falha, true, "A", "A", "0657ORIGINAL", "Serviço em manutenção|vermelho|negrito",
       "0657ORIGINAL", {"0657ORIGINAL"}},
  };
}

// Joins the database and insurer fixture with the table's parameter, so each case runs on a
// freshly seeded fixture.
class Respostas : public AverbacaoTest, public ::testing::WithParamInterface<Caso> {};

// Text without "%N" passes through unchanged. `numero` must not itself contain "%N", or the loop
// would keep finding a new one and never end.
std::string Troca(std::string s, const std::string& numero) {
  for (size_t p; (p = s.find("%N")) != std::string::npos;) s.replace(p, 2, numero);
  return s;
}

// Seeds one CT-e, prepares the insurer's answer, clicks the button once and compares the insurance
// row, the trip rows, the MDF-e list and the log with the case.
TEST_P(Respostas, EachReplyRecordsAndLogs) {
  const Caso& c = GetParam();
  const std::string chave = ChaveCTe(2001);
  if (c.cancelamento) {
    // The CT-e is already cancelled while its insurance row still says registered, the combination
    // that makes the step send the cancellation XML instead of the CT-e.
    SeedSegurado(1, "C",
                 {{"SITUACAO_AVERBACAO", "A"}, {"ORIGEM_AVERBACAO", "A"}, {"NUMERO_AVERBACAO", "0657ORIGINAL"},
                  {"XML_RETORNO_AVERBACAO", "<Response><AVERBADO/></Response>"}});
    // SeedSegurado leaves the trip rows without a number, so the earlier registration has to be
    // written into row 11 by hand.
    fx->Exec("UPDATE KORVA_FIS.CTE_VIAGEM_PEDIDO_SEGURO SET NUMERO_AVERBACAO = '0657ORIGINAL' "
             "WHERE ID_CTE_VIAGEM_PEDIDO_SEGURO = 11");
    fx->Seed("KORVA_FIS.MDFE_SEGURO_AVERBACAO",
             {{{"ID_MDFE_SEGURO_AVERBACAO", 900}, {"ID_MDFE_SEGURO", 10}, {"NUMERO_AVERBACAO", "0657ORIGINAL"}}});
    // The insurer must know the key as well, so that both sides agree on the registration being
    // cancelled.
    insurer->PutAverbado(chave, "0657ORIGINAL");
  } else {
    SeedSegurado(1, "A");
    // Only the server is told of this protocol. Finding it in the database afterwards therefore
    // proves it was read from the reply.
    if (c.resposta == Resposta::Erro001) insurer->PutAverbado(chave, "0657PRIMEIRO");
  }
  // A moment different from the fixture's database clock (02/03/2026 10:00:00), so the date checks
  // below can tell the reply's date from the server's. The odd time also shows that hours, minutes
  // and seconds are kept.
  insurer->SetDataHora("01/03/2026", "23:15:30");
  // The answer has to be prepared before the click, since Averba runs the whole step. With nothing
  // prepared the insurer registers normally, so Averbado needs no call.
  switch (c.resposta) {
    case Resposta::Averbado: break;
    case Resposta::Teste: insurer->SetModoTeste(true); break;
    case Resposta::Erro: insurer->ErroProximo("105", "Valor da carga acima do limite da apólice"); break;
    case Resposta::Erro001: insurer->ErroProximo("001", "Documento já averbado"); break;
    case Resposta::Invalido: insurer->XmlInvalidoProximo(); break;
    case Resposta::Falha: insurer->FalhaSoapProxima("Serviço em manutenção"); break;
  }

  std::vector<std::string> log = Averba();

  auto pedidos = insurer->Requests();
  // Fatal, because the checks below read pedidos[0].
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].Xml, c.cancelamento ? CancelamentoXml(2001) : CteXml(2001));
  // The comparison is by content, not by pointer. The insurer numbers its protocols from 1 and
  // entries planted with PutAverbado do not use one up, so the cancellation cases also expect
  // ...001.
  std::string numero = c.numero == std::string(kNovo) ? "0657000000000000001" : c.numero;
  EXPECT_EQ(Seguro(1, "SITUACAO_AVERBACAO"), c.situacao);
  EXPECT_EQ(Seguro(1, "ORIGEM_AVERBACAO"), c.origem);
  EXPECT_EQ(Seguro(1, "NUMERO_AVERBACAO"), numero);
  ASSERT_FALSE(log.empty());
  if (c.linha) {
    EXPECT_EQ(log.back(), Troca(c.linha, numero));
  } else {
    // The message may carry a parser detail that varies, so only its fixed part is compared.
    EXPECT_NE(log.back().find("Retorno da Averbação inválido"), std::string::npos) << log.back();
    EXPECT_NE(log.back().find("|vermelho|negrito"), std::string::npos);
  }
  const bool gravou = std::string(c.situacao) == "A" || std::string(c.situacao) == "C";
  // An "A" on a cancellation is the seeded state, not something the step wrote. For
  // XmlInvalidoNaoCancela, gravou is true but mudou is false, so the author and date are not
  // checked; AverbadoCancela ends in "C" and gives true for both; ErroDeixaPendente ends in "P"
  // and gives false for both.
  const bool mudou = gravou && !(c.cancelamento && std::string(c.situacao) == "A");
  if (mudou && !c.cancelamento) {
    EXPECT_EQ(Seguro(1, "USUARIO_AVERBACAO"), Usuario());
    EXPECT_EQ(Seguro(1, "TO_CHAR(DATA_AVERBACAO, 'DD/MM/YYYY HH24:MI:SS')"), "01/03/2026 23:15:30");
    // The reply is stored exactly as received, not rebuilt from the fields read from it.
    EXPECT_EQ(Seguro(1, "XML_RETORNO_AVERBACAO"), pedidos[0].Resposta);
  }
  if (mudou && c.cancelamento) {
    EXPECT_EQ(Seguro(1, "USUARIO_CANCELAMENTO"), Usuario());
    EXPECT_EQ(Seguro(1, "TO_CHAR(DATA_CANCELAMENTO, 'DD/MM/YYYY HH24:MI:SS')"), "01/03/2026 23:15:30");
    // The cancellation's reply has its own column; the registration's seeded reply must survive
    // next to it.
    EXPECT_EQ(Seguro(1, "XML_RETORNO_CANCELAMENTO"), pedidos[0].Resposta);
    EXPECT_EQ(Seguro(1, "XML_RETORNO_AVERBACAO"), "<Response><AVERBADO/></Response>");
  }
  EXPECT_EQ(Viagem(11), Troca(c.viagem, numero));
  EXPECT_EQ(Viagem(12), "<null>");  // another insurer's row of the order
  std::vector<std::string> mdfe;
  for (const auto& m : c.mdfe) mdfe.push_back(Troca(m, numero));
  EXPECT_EQ(ListaMDFe(1), mdfe);
  // The password went into the call alone.
  EXPECT_EQ(pedidos[0].Senha, kSenha);
  for (const auto& l : log) EXPECT_EQ(l.find(kSenha), std::string::npos) << l;
}

// The case name becomes part of the test name, so `nome` must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Averbacao, Respostas, ::testing::ValuesIn(Casos()),
                         [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

// --- other cases ------------------------------------------------------------------------

TEST_F(AverbacaoTest, RequestIsAnRpcCallInLatin1WithTheFourArgumentsInOrder) {
  // No login is passed here: the user and ATM code checked below can only have come from insurer
  // 7's row.
  SeedSegurado(1, "A");
  Averba();
  auto pedidos = insurer->Requests();
  ASSERT_EQ(pedidos.size(), 1u);
  const auto& p = pedidos[0];
  EXPECT_EQ(p.Path, "/index.soap");
  // The quotes are part of the SOAPAction header's value, as SOAP 1.1 writes it.
  EXPECT_EQ(p.SoapAction, "\"urn:ATMWebSvr#averbaCTe20\"");
  EXPECT_NE(p.ContentType.find("charset=ISO-8859-1"), std::string::npos) << p.ContentType;
  EXPECT_EQ(p.Operacao, "averbaCTe20");
  EXPECT_EQ(p.Namespace, "urn:ATMWebSvr");
  // Comparing whole vectors fixes the number and order of the arguments as well as their names.
  EXPECT_EQ(p.Argumentos, (std::vector<std::string>{"usuario", "senha", "codatm", "xmlCTe"}));
  EXPECT_EQ(p.Usuario, "frigomodelo");
  EXPECT_EQ(p.CodigoAtm, "ATM0042");
  // "í" travels as one Latin-1 byte and arrives as it was.
  EXPECT_NE(p.Body.find("Frigor\xED" "fico"), std::string::npos);
  // The byte literal above is split in two because "f" is a hexadecimal digit: written together,
  // \xED would swallow it. Here the XML, decoded again by the insurer, must equal the original
  // text.
  EXPECT_EQ(p.Xml, CteXml(2001));
}

TEST_F(AverbacaoTest, OtherCTeTypesAndInsurersWithoutTheServiceAreSkippedSilently) {
  Seguradora(8, {{"UTILIZA_WEB_SERVICE", 0}});
  SeedSegurado(1, "A", {}, {{"TIPO_CTE", 1}});  // a complement
  SeedSegurado(2, "A", {{"ID_SEGURADORA", 8}});
  SeedCTe(3, "A");  // no insurance row
  fx->Seed("KORVA_FIS.CTE_SEGURO", {{{"ID_CTE_SEGURO", 31}, {"ID_CTE", 3}, {"RESPONSAVEL_SEGURO", 0},
                                     {"ID_SEGURADORA", 7}}});  // the sender insures it
  // All three CT-es are ticked, so their absence from the requests comes from the step's own
  // filter and not from the selection.
  std::vector<std::string> log = Averba();
  EXPECT_TRUE(insurer->Requests().empty());
  for (const auto& l : log) EXPECT_EQ(l.find("Averbação Seguro"), std::string::npos) << l;
  // NVL turns a NULL state into "-", so this passes only if the step wrote no state, not even the
  // pending one.
  EXPECT_EQ(Seguro(1, "NVL(SITUACAO_AVERBACAO, '-')"), "-");
  EXPECT_EQ(Seguro(2, "NVL(SITUACAO_AVERBACAO, '-')"), "-");
}

TEST_F(AverbacaoTest, ReplyWithoutDateStoresTheServerDate) {
  // The reply is a success without a date. The expected moment is the fixture's database clock,
  // which also fixes "today" for the retry window.
  SeedSegurado(1, "A");
  insurer->SetSemData(true);
  Averba();
  EXPECT_EQ(Seguro(1, "SITUACAO_AVERBACAO"), "A");
  EXPECT_EQ(Seguro(1, "TO_CHAR(DATA_AVERBACAO, 'DD/MM/YYYY HH24:MI:SS')"), "02/03/2026 10:00:00");
}

TEST_F(AverbacaoTest, RegisteringAgainAddsTheNumberToTheMDFeOnce) {
  SeedSegurado(1, "A");
  // A second insurance row of the same MDF-e: the number is still listed once.
  fx->Seed("KORVA_FIS.MDFE_SEGURO", {{{"ID_MDFE_SEGURO", 11}, {"ID_MDFE", 10}, {"RESPONSAVEL_SEGURO", 4}}});
  Averba();
  Averba();  // answered "001" with the same protocol
  auto pedidos = insurer->Requests();
  ASSERT_EQ(pedidos.size(), 2u);
  // Confirms that the second round really took the 001 path; without it the duplicate check could
  // pass for another reason.
  EXPECT_NE(pedidos[1].Resposta.find("<CODIGO>001</CODIGO>"), std::string::npos);
  EXPECT_EQ(ListaMDFe(1), (std::vector<std::string>{"0657000000000000001"}));
  // ListaMDFe reads insurance row 10 only. Counting the whole table also catches a second entry
  // stored under row 11.
  EXPECT_EQ(fx->Scalar("SELECT COUNT(*) FROM KORVA_FIS.MDFE_SEGURO_AVERBACAO").AsInteger(), 1);
}

TEST_F(AverbacaoTest, PendingCancellationsAreRetriedWithinTheInsurersDays) {
  // Today is 02/03/2026 in the fixture. CT-e 1, issued on 20/02, is 10 days old and out of the
  // window; CT-e 2, issued on 25/02, is exactly 5 days old and still goes, so the limit is
  // inclusive.
  Seguradora(9, {{"BO_ENVIAR_AVERBACAO_PENDENTE", 1}, {"NUMERO_DIA_ENVIO", 5}});
  const testkit::Row pendente = {{"ID_SEGURADORA", 9},
                                 {"SITUACAO_AVERBACAO", "P"},
                                 {"NUMERO_AVERBACAO", "0657ANTIGO"},
                                 {"XML_RETORNO_AVERBACAO", "<Response><AVERBADO/></Response>"}};
  SeedSegurado(1, "C", pendente, {{"DATA_EMISSAO", core::Variant::FromDate(core::EncodeDate(2026, 2, 20))}});
  SeedSegurado(2, "C", pendente, {{"DATA_EMISSAO", core::Variant::FromDate(core::EncodeDate(2026, 2, 25))}});
  // Cancelled and pending, but never registered: nothing to cancel.
  SeedSegurado(3, "C", {{"ID_SEGURADORA", 9}, {"SITUACAO_AVERBACAO", "P"}});
  // The insurer knows both keys, so sending CT-e 1 by mistake would be accepted and show up as a
  // second request. CT-e 3 keeps the default issue date of 01/03, inside the window, so only its
  // lack of a registration holds it back.
  insurer->PutAverbado(ChaveCTe(2001), "0657ANTIGO");
  insurer->PutAverbado(ChaveCTe(2002), "0657ANTIGO2");
  // Nothing ticked: only the pending cancellations are sent.
  std::vector<std::string> log;
  AbreCTe([&](TF_eDoc& f) {
    // AbreCTe has ticked every row before the action runs, so they must be unticked here.
    UiDriver::Click(*f.b_DesmarcarTodos);
    EXPECT_TRUE(UiDriver::Click(*f.btnAverbarSeguroManual));
    log = Log(f);
  });
  auto pedidos = insurer->Requests();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].Xml, CancelamentoXml(2002));
  EXPECT_EQ(Seguro(2, "SITUACAO_AVERBACAO"), "C");
  EXPECT_EQ(Seguro(1, "SITUACAO_AVERBACAO"), "P");
  EXPECT_EQ(Seguro(3, "SITUACAO_AVERBACAO"), "P");
  // The log and the row refer to the cancellation's new protocol, not to the number the
  // registration had.
  EXPECT_EQ(log.back(),
            "Averbação Seguro. CTe 2002 Cancelamento Averbação com Sucesso! Protocolo Averbação: "
            "0657000000000000001|verde|negrito");
}

TEST_F(AverbacaoTest, TransportFailureStopsTheStepAndReMarksTheSelection) {
  SeedSegurado(1, "A");
  SeedSegurado(2, "A");
  // Nothing listens on this port, so the connection itself fails and there is no reply to
  // interpret.
  Host("http://127.0.0.1:" + std::to_string(peers::UnusedLocalPort()));
  std::vector<std::string> log;
  AbreCTe([&](TF_eDoc& f) {
    EXPECT_TRUE(UiDriver::Click(*f.btnAverbarSeguroManual));
    log = Log(f);
    // Both rows ticked again in the reopened page.
    int marcados = 0;
    // SEL is 1 on a ticked row, so the sum over the page's query is the number of ticked rows.
    for (f.Q_Cte.First(); !f.Q_Cte.Eof(); f.Q_Cte.Next()) marcados += f.Q_Cte.FieldByName("SEL").AsInteger();
    EXPECT_EQ(marcados, 2);
  });
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.back().find("|vermelho|negrito"), std::string::npos) << log.back();
  // The last line must be the transport error itself, not a result reported for one CT-e; the
  // states below stay NULL, so a failed connection does not mark a CT-e as pending either.
  EXPECT_EQ(log.back().find("Averbação Seguro. CTe"), std::string::npos);
  EXPECT_EQ(Seguro(1, "NVL(SITUACAO_AVERBACAO, '-')"), "-");
  EXPECT_EQ(Seguro(2, "NVL(SITUACAO_AVERBACAO, '-')"), "-");
}

TEST_F(AverbacaoTest, UntrustedHttpsInsurerIsRefused) {
  SeedSegurado(1, "A");
  const std::string dir = ::testing::TempDir();
  peers::TestCertificate cert = peers::MakeSelfSignedCertificate(dir, "IP:127.0.0.1");
  peers::HttpTestServer tls(cert.CertFile, cert.KeyFile);
  // Set only if a POST reaches the handler. The password travels in the request body, so the
  // refusal has to come before anything is posted, not after an error status.
  bool atendido = false;
  tls.Server().Post("/index.soap", [&](const httplib::Request&, httplib::Response& res) {
    atendido = true;
    res.status = 500;
  });
  tls.Start();
  Host(tls.BaseUrl());
  std::vector<std::string> log = Averba();
  // `atendido` is declared after `tls` and so is destroyed first; stopping here ends the handler's
  // use of it before that and before the flag is read.
  tls.Stop();
  EXPECT_FALSE(atendido);
  EXPECT_NE(log.back().find("|vermelho|negrito"), std::string::npos) << log.back();
  EXPECT_EQ(Seguro(1, "NVL(SITUACAO_AVERBACAO, '-')"), "-");
}

TEST_F(AverbacaoTest, PasswordIsMaskedInWhatTheServiceEchoes) {
  SeedSegurado(1, "A");
  // Covers the two ways the insurer's text reaches the log: first a SOAP fault, then an error
  // reply. The fault leaves the CT-e unregistered, so the same row can be sent again. The mask has
  // eight asterisks whatever the password's length, which here is ten.
  insurer->FalhaSoapProxima(std::string("Senha ") + kSenha + " expirada");
  std::vector<std::string> log = Averba();
  EXPECT_EQ(log.back(), "Senha ******** expirada|vermelho|negrito");
  insurer->ErroProximo("107", std::string("Conta frigomodelo/") + kSenha + " bloqueada");
  log = Averba();
  EXPECT_EQ(log.back(), "Averbação Seguro. CTe 2001. Erro: 107 | Conta frigomodelo/******** bloqueada|vermelho|negrito");
  // INSTR gives 0 when the text is absent. NVL supplies a blank because INSTR of NULL would be
  // NULL, and the helper would then return "<null>" instead of "0".
  EXPECT_EQ(Seguro(1, "INSTR(NVL(XML_RETORNO_AVERBACAO, ' '), '" + std::string(kSenha) + "')"), "0");
}

// --- where the step runs ---------------------------------------------------------------

TEST_F(AverbacaoTest, ButtonWithoutProcessControlOnlyWarns) {
  SeedSegurado(1, "A");
  // The warning is announced before the page opens, because the click raises it while AbreCTe is
  // still running.
  dialogs->Expect("Atenção! \"Não poder ser efetuada a Averbação do Documento Fiscal\"! Processo sem Controle.",
                  ui::TMsgDlgType::mtWarning);
  AbreCTe([&](TF_eDoc& f) {
    // Set after the page has opened and before the click, so it is the button's own check that is
    // exercised.
    f.FSemControle = true;
    EXPECT_TRUE(UiDriver::Click(*f.btnAverbarSeguroManual));
  });
  EXPECT_TRUE(insurer->Requests().empty());
}

TEST_F(AverbacaoTest, ButtonsAreOnTheCTeAndTripPages) {
  host::LoadSchemas(fx->Session(), {"KORVA_VEN_VIAGEM"});  // what the trip page's query reads
  // Trip 4 is the one SeedSegurado attaches its orders to, and key list 14 selects it for the
  // page, as list 15 does for CT-es.
  fx->Seed("KORVA_FIS.CTE_VIAGEM", {{{"ID_CTE_VIAGEM", 4}, {"CODIGO_EMPRESA", 1}, {"ID_EMITENTE", 500}}});
  SeedSegurado(1, "A", {}, {{"ID_CTE_VIAGEM", 4}});
  nf::InsereClausulaIn(14, core::Variant(4));
  std::vector<std::string> log;
  // AbreCTe opens the CT-e page, so the trip page repeats its sequence here: announce the form,
  // open it through gerenciarViagem, then release.
  host->Expect("F_eDoc", [&](ui::TForm& form) {
    auto& f = static_cast<TF_eDoc&>(form);
    EXPECT_EQ(f.btnAverbarSeguro->Parent(), f.pnlBotoesViagem);
    EXPECT_EQ(f.pnlBotoesViagem->Parent(), f.TabSheetViagem);
    EXPECT_EQ(f.btnAverbarSeguroManual->Parent(), f.TabSheetCTe);
    EXPECT_EQ(f.btnAverbarSeguro->Caption(), "Averbar Seguro");
    EXPECT_EQ(f.btnAverbarSeguroManual->Caption(), "Averbar Seguro");
    UiDriver::Click(*f.b_SelecionarTodos);
    EXPECT_TRUE(UiDriver::Click(*f.btnAverbarSeguro));
    log = Log(f);
    return ui::mrCancel;
  });
  CriaGerenciador().gerenciarViagem();
  Libera();
  ASSERT_GE(log.size(), 2u);
  // The first of the two lines has no text, only its colour and style: a blank line precedes the
  // step's result.
  EXPECT_EQ(Fim(log, 2), (std::vector<std::string>{
                             "|verde|negrito",
                             "Averbação Seguro. CTe 2001 Averbado com Sucesso! Protocolo Averbação: "
                             "0657000000000000001|verde|negrito"}));
}

TEST_F(AverbacaoTest, SendRegistersTheAuthorisedCTe) {
  // ARQUIVO_CTE starts empty, so the XML the insurer receives can only be the one stored when this
  // send authorises the CT-e.
  SeedSegurado(1, "D", {}, {{"ARQUIVO_CTE", core::Variant()}});
  std::vector<std::string> log;
  AbreCTe([&](TF_eDoc& f) {
    // A failed ASSERT inside the action leaves only the action; the checks after AbreCTe still
    // run.
    ASSERT_TRUE(UiDriver::Click(*f.btnEnvia));
    log = Log(f);
  });
  EXPECT_EQ(CTe(1, "SITUACAO"), "A");
  auto pedidos = insurer->Requests();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].Xml, CTe(1, "ARQUIVO_CTE"));  // the manager's XML of the authorised CT-e
  EXPECT_EQ(Fim(log, 2), (std::vector<std::string>{
                             "|verde|negrito",
                             "Averbação Seguro. CTe 2001 Averbado com Sucesso! Protocolo Averbação: "
                             "0657000000000000001|verde|negrito"}));
  EXPECT_EQ(Seguro(1, "SITUACAO_AVERBACAO"), "A");
}

// --- the reply's reader ----------------------------------------------------------------------

TEST(AverbacaoRetorno, ReadsEachKindAndRefusesWhatIsNotAReply) {
  // The reader is a static method that needs no form, database or server, so these tests do
  // without the fixture.
  const std::string averbado =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Response><AVERBADO><NUMDOC>2001</NUMDOC><SERIEDOC>1</SERIEDOC>"
      "<FILIALDOC>1</FILIALDOC><CNPJEMISSOR>12345678000199</CNPJEMISSOR><PROTOCOLO><DATA>01/03/2026</DATA>"
      "<HORA>08:00:00</HORA><PROTOCOLONUMERO>0657X</PROTOCOLONUMERO></PROTOCOLO></AVERBADO></Response>";
  TXMLAverbacao r = TF_eDoc::interpretarRetornoAverbacao(averbado);
  EXPECT_EQ(r.tipoRetorno, TTipoRetorno::trAverbado);
  EXPECT_EQ(r.XML, averbado);
  // Joining the fields compares them in one go, and a failure shows at once which two were
  // swapped.
  EXPECT_EQ(r.NumDoc + "|" + r.SerieDoc + "|" + r.FilialDoc + "|" + r.CNPJEmissor + "|" + r.DataAverbacao + "|" +
                r.HoraAverbacao + "|" + r.ProtocoloAverbacao,
            "2001|1|1|12345678000199|01/03/2026|08:00:00|0657X");
  // An accented error text kept as it is (the declaration does not decode it twice).
  r = TF_eDoc::interpretarRetornoAverbacao(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Response><ERRO><NUMDOC>2001</NUMDOC><SERIEDOC>1</SERIEDOC>"
      "<FILIALDOC>1</FILIALDOC><CNPJEMISSOR>1</CNPJEMISSOR><ERRODETALHE><CODIGO>105</CODIGO>"
      "<VALORENVIADO>9</VALORENVIADO><VALORESPERADO>8</VALORESPERADO><LIMITE>7</LIMITE>"
      "<DESCCOMPLETA>Valor acima do limite da apólice</DESCCOMPLETA></ERRODETALHE></ERRO></Response>");
  EXPECT_EQ(r.tipoRetorno, TTipoRetorno::trErroAverbacao);
  EXPECT_EQ(r.CodigoErro + "|" + r.ValorEnviado + "|" + r.ValorEsperado + "|" + r.Limite + "|" + r.DescCompletaErro,
            "105|9|8|7|Valor acima do limite da apólice");
  // Each text fails for a different reason, yet all must raise the same message. The DOCTYPE case
  // must be refused rather than have its external entity resolved.
  const char* invalidos[] = {
      "<Response><AVERBADO><NUMDOC>1</NUMDOC>",  // not well-formed
      "<Response><AVERBADO><NUMDOC>1</NUMDOC></AVERBADO></Response>",  // no SERIEDOC
      "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><Response><TESTE>&x;</TESTE></Response>",
      "texto qualquer",
  };
  for (const char* t : invalidos) {
    SCOPED_TRACE(t);
    EXPECT_NE(testkit::Raised<core::Exception>([&] { TF_eDoc::interpretarRetornoAverbacao(t); })
                  .find("Retorno da Averbação inválido"),
              std::string::npos);
  }
  // The tags are balanced, so the text is well-formed and is refused for its 200 nested levels;
  // looking for "deeper" separates this from the other refusals.
  std::string fundo = "<Response><ERRO>";
  for (int i = 0; i < 200; ++i) fundo += "<a>";
  for (int i = 0; i < 200; ++i) fundo += "</a>";
  fundo += "</ERRO></Response>";
  EXPECT_NE(testkit::Raised<core::Exception>([&] { TF_eDoc::interpretarRetornoAverbacao(fundo); }).find("deeper"),
            std::string::npos);
}

TEST(AverbacaoPorta, DefaultAddressesAreOnTheHostSetting) {
  // No fixture resets the variable for this test, so it clears it at the start, to see the
  // default, and again at the end.
  unsetenv("NF_AVERBACAO_HOST");
  auto padrao = nf::tms::GetATMWebSvrPortType(false, "");
  EXPECT_EQ(padrao->URL(), std::string(nf::tms::kATMWebSvrHostPadrao) + "/index.soap");
  // The address ends in a slash on purpose: the expected URLs have a single slash before
  // index.soap, so the port must not simply join the two.
  setenv("NF_AVERBACAO_HOST", "https://averba.exemplo/", 1);
  auto wsdl = nf::tms::GetATMWebSvrPortType(true, "");
  EXPECT_EQ(wsdl->WSDLLocation(), "https://averba.exemplo/index.soap?wsdl/averbaCTeRequest");
  EXPECT_EQ(wsdl->Service() + "|" + wsdl->Port(), "ATMWebSvr|ATMWebSvrPort");
  // The earlier call gave the default address and this one gives the new host, so the variable is
  // read again for each port.
  EXPECT_EQ(nf::tms::GetATMWebSvrPortType(false, "")->URL(), "https://averba.exemplo/index.soap");
  // A port made for the WSDL reports its addresses, but calling it raises an error instead of
  // sending.
  EXPECT_NE(testkit::Raised<core::ENotAvailable>([&] { wsdl->averbaCTe20("u", "s", "c", "x"); }).find("WSDL"),
            std::string::npos);
  unsetenv("NF_AVERBACAO_HOST");
}

}  // namespace
}  // namespace edoctest
