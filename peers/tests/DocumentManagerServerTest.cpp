// The test document manager driven over real HTTP by the platform client, set
// up as the module sets up its own (cookie line, Accept, Content-Language).
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "platform/core/DateTime.h"
#include "platform/net/Http.h"
#include "peers/DocumentManagerServer.h"
#include "testkit/Raised.h"

namespace fs = std::filesystem;
using peers::DocumentManagerServer;
using peers::ManagerOutcome;

namespace {

// A whole header line, as CustomHeaders takes it. The credentials are those the fixture gives the
// manager, and the first 8 characters, "Cookie: ", are cut off where a test compares the header's
// value.
const char kCookie[] = "Cookie: ManagerAPIWeb=cnpj=12345678000199&grupo=GRUPO1&usuario=admin&senha=s3nh@;";
// A printf format: NotFound fills its one %s with the key.
const char kNotFound[] = "EXCEPTION|EspdManNFeHandleNotFoundException|Documento %s não foi encontrado";

// A 44-digit key: 26 fixed digits, n in nine, a "1" and n in eight. Key(1) ends in
// "000000001100000001". Digits 7 to 20 are the tax number the fixture uses. Keep n between 0 and
// 99999999, or the key grows past 44.
std::string Key(int n) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "35261212345678000199550010%09d1%08d", n, n);
  return buf;
}

// Eight lines from INCLUIR to SALVAR, a number a test below checks. The number in NNF_B08 and the
// one inside the key both come from n, so they agree.
std::string Document(int n) {
  return "INCLUIR\r\nID_A03=NFe" + Key(n) + "\r\nNNF_B08=" + std::to_string(n) +
         "\r\nSERIE_B07=1\r\nINCLUIRITEM\r\nCPROD_I02=10\r\nSALVARITEM\r\nSALVAR\r\n";
}

// Puts the lot header first, then the documents in the order given. The ignorarmodo line follows
// the last SALVAR, so it belongs to the batch and not to a document.
std::string Batch(int lote, std::initializer_list<int> docs, bool ignoreMode = false) {
  std::string text = "NumLote=" + std::to_string(lote) + "\r\nFormato=tx2\r\n";
  for (int n : docs) text += Document(n);
  if (ignoreMode) text += "ignorarmodo=true\r\n";
  return text;
}

// The buffer must hold the format and the key together, as snprintf cuts what goes beyond 255
// bytes. One test passes a key with a justification attached, which still fits.
std::string NotFound(const std::string& key) {
  char buf[256];
  std::snprintf(buf, sizeof buf, kNotFound, key.c_str());
  return buf;
}

// Ends at "lote=" so that a test appends the lot number. The reply's columns are expected in the
// order of Campos, thirteen here with the XML last.
const std::string kBatchFields =
    "Campos=nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,"
    "nnf,serie,nprotcanc,xmldestinatario&Visao=TspdNFe&Filtro=lote=";
// The same columns without the XML, twelve in all, under the names motivo and numero in place of
// xmotivo and nnf. A test appends the key.
const std::string kKeyFields =
    "limite=1&Campos=nprotenvio,chave,cstat,motivo,situacao,envemail,email,dtCancelamento,"
    "dtAutorizacao,numero,serie,nprotcanc&Filtro=chave=";

// Gives each test a manager of its own, a client that carries the right cookie and a clock that
// stands still. Handles and protocols therefore start from 1 in every test, and the expected
// replies can spell them out.
class DocumentManagerServerTest : public ::testing::Test {
protected:
  // The clock stands at 17/12/2026 10:30:05, the time the tests expect in authorization and
  // cancellation dates.
  DocumentManagerServerTest()
      : manager({"12345678000199", "GRUPO1", "admin", "s3nh@"}),
        clock(std::make_shared<core::FixedClock>(core::EncodeDate(2026, 12, 17) +
                                                 core::EncodeTime(10, 30, 5, 0))) {}
  void SetUp() override {
    // The clock is in place before the server starts, so no request is stamped with the real time.
    core::SetClock(clock);
    manager.Start();
    client = NewClient();
  }
  void TearDown() override {
    // Client first, then the server it talks to; the clock goes last, once the server has been
    // stopped.
    client.reset();
    manager.Stop();
    core::SetClock(nullptr);
  }
  // Builds a separate client, so a test can use another cookie or keep the default timeout. An
  // empty cookie adds no header at all.
  std::unique_ptr<net::THttpClient> NewClient(const std::string& cookie = kCookie) {
    auto c = std::make_unique<net::THttpClient>();
    c->Request.Accept = "*/*";
    c->Request.ContentLanguage = "pt-br";
    if (!cookie.empty()) c->Request.CustomHeaders.Add(cookie);
    return c;
  }
  // The base address is read at each call because the port belongs to the running server; call it
  // after SetUp has started the manager.
  std::string Api(const std::string& pathAndQuery) const {
    return manager.BaseUrl() + "/ManagerAPIWeb/" + pathAndQuery;
  }
  std::string Get(const std::string& pathAndQuery) { return client->Get(Api(pathAndQuery)); }
  std::string Post(const std::string& path, const std::vector<std::pair<std::string, std::string>>& f) {
    return client->Post(Api(path), f);
  }
  // The batch travels as the form field "arquivo", and kind picks the path: "cte" posts to
  // "cte/envia".
  std::string Send(const std::string& batch, const std::string& kind = "nfe") {
    return Post(kind + "/envia", {{"arquivo", batch}});
  }
  // The key is appended to the open "Filtro=chave=" at the end of kKeyFields.
  std::string ByKey(int n) { return Get("nfe/consulta?" + kKeyFields + Key(n)); }

  DocumentManagerServer manager;
  std::shared_ptr<core::FixedClock> clock;
  std::unique_ptr<net::THttpClient> client;
};

// Sends the same status request with cookies that differ from the right one in a single part, then
// checks that a refused envia stores nothing.
TEST_F(DocumentManagerServerTest, EveryOperationChecksTheCookie) {
  const std::string refused =
      "EXCEPTION|EspdManLoginException|Acesso negado: cookie ManagerAPIWeb ausente ou credenciais inválidas";
  struct Case {
    const char* name;
    std::string cookie;
    bool accepted;
  };
  // The order matters: the end of the test takes the other tax number's cookie by its index, 3.
  const std::vector<Case> cases = {
      {"no cookie", "", false},
      {"wrong password", "Cookie: ManagerAPIWeb=cnpj=12345678000199&grupo=GRUPO1&usuario=admin&senha=x;", false},
      {"wrong group", "Cookie: ManagerAPIWeb=cnpj=12345678000199&grupo=G2&usuario=admin&senha=s3nh@;", false},
      {"other tax number", "Cookie: ManagerAPIWeb=cnpj=99999999000191&grupo=GRUPO1&usuario=admin&senha=s3nh@;", false},
      {"other cookie name", "Cookie: Manager=cnpj=12345678000199&grupo=GRUPO1&usuario=admin&senha=s3nh@;", false},
      {"the company's", kCookie, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto cl = NewClient(c.cookie);
    std::string reply = cl->Get(Api("nfe/status"));
    // The status text has a test of its own, so here its first marker is enough to show the
    // request got through.
    if (c.accepted)
      EXPECT_EQ(reply.rfind("[Status]", 0), 0u) << reply;
    else
      EXPECT_EQ(reply, refused);
  }
  EXPECT_EQ(NewClient("")->Post(Api("nfe/envia"), {{"arquivo", Batch(1, {1})}}), refused);
  EXPECT_TRUE(manager.Documents().empty());
  // Six cases and the refused envia make seven requests.
  EXPECT_EQ(manager.Requests().size(), cases.size() + 1) << "refused requests are recorded too";

  // The same cookie that was refused above passes once its tax number is accepted, here for
  // another kind of document.
  manager.AcceptCnpj("99999999000191");  // a CT-e emitter of the same group
  EXPECT_NE(NewClient(cases[3].cookie)->Get(Api("cte/status")), refused);
}

// Follows one batch from envia through both forms of consulta, then compares what the manager
// stored and recorded. The number at the start of each envia line is the document's handle.
TEST_F(DocumentManagerServerTest, SentBatchIsKeptAndConsultedByLote) {
  const std::string batch = Batch(7, {1, 2});
  EXPECT_EQ(Send(batch), "1|" + Key(1) + "|100|Autorizado o uso da NF-e\r\n2|" + Key(2) +
                             "|100|Autorizado o uso da NF-e");

  // Consults by the lot, the NumLote=7 written at the head of the batch.
  std::string reply = Get("nfe/consulta?" + kBatchFields + "7");
  // The XML expected for document 1. It has no line break, which lets the check below cut the
  // first record at the first "\r\n".
  std::string xml1 = "<nfeProc versao=\"4.00\"><NFe><chave>" + Key(1) +
                     "</chave><numero>1</numero><serie>1</serie></NFe><prot><nProt>135260000000001</nProt>"
                     "<cStat>100</cStat><dhRecbto>17/12/2026 10:30:05</dhRecbto></prot></nfeProc>";
  // After the situation come envemail 0, then an empty email and cancellation date, then the
  // authorization date. The empty column before the XML is the cancellation protocol.
  EXPECT_EQ(reply.substr(0, reply.find("\r\n")),
            "135260000000001|" + Key(1) + "|100|Autorizado o uso da NF-e|AUTORIZADA|0|||17/12/2026 10:30:05|1|1||<![CDATA[" +
                xml1 + "]]>");
  EXPECT_NE(reply.find("\r\n135260000000002|" + Key(2) + "|100|"), std::string::npos);

  auto doc = manager.Document("nfe", Key(2));
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->Lote, "7");
  EXPECT_EQ(doc->Numero, "2");
  // The batch has no tax number line; the expected value is the one inside the key, which is also
  // the cookie's.
  EXPECT_EQ(doc->Cnpj, "12345678000199");
  EXPECT_EQ(doc->Tx2.front(), "INCLUIR");
  EXPECT_EQ(doc->Tx2.back(), "SALVAR");
  // The eight lines that Document writes, without the batch's header lines.
  EXPECT_EQ(doc->Tx2.size(), 8u);

  auto posted = manager.Requests("nfe/envia");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].Field("arquivo"), batch) << "the text arrives exactly as sent";
  EXPECT_EQ(posted[0].Header("Content-Language"), "pt-br");

  EXPECT_EQ(ByKey(2), "135260000000002|" + Key(2) +
                          "|100|Autorizado o uso da NF-e|AUTORIZADA|0|||17/12/2026 10:30:05|2|1|");
  // An unknown lot and, below it, the right key under another kind both give the plain text, not
  // an EXCEPTION.
  EXPECT_EQ(Get("nfe/consulta?" + kBatchFields + "8"), "Nenhum registro encontrado");
  EXPECT_EQ(Get("cte/consulta?" + kKeyFields + Key(2)), "Nenhum registro encontrado");
}

// Each case arranges one influence on the next envia and expects the reply and the stored document
// to agree. The malformed batches at the end are refused whatever the mode.
TEST_F(DocumentManagerServerTest, OutcomesFollowScriptsModesAndKeys) {
  struct Case {
    const char* name;
    // Gets the case's document number, so that an outcome can be tied to that key.
    std::function<void(int)> arrange;
    bool ignoreMode;
    std::string situacao, cstat, motivo;
  };
  // The two EPEC cases differ only in the ignorarmodo line of the batch: without it the document
  // stays RECEBIDA, with it the normal authorization is expected.
  const std::vector<Case> cases = {
      {"default", [](int) {}, false, "AUTORIZADA", "100", "Autorizado o uso da NF-e"},
      {"per key", [&](int n) { manager.SetOutcome(Key(n), {"DENEGADA", "302", "Uso Denegado"}); }, false,
       "DENEGADA", "302", "Uso Denegado"},
      {"rejection", [&](int) { manager.RejectNext("539", "Rejeição: Duplicidade de NF-e"); }, false,
       "REJEITADA", "539", "Rejeição: Duplicidade de NF-e"},
      {"contingency", [&](int) { manager.ContingencyNext(); }, false, "REGISTRADA", "999",
       "Documento registrado em contingência FS-DA"},
      {"FS-DA mode", [&](int) { manager.SetMode("nfe", "FSDA"); }, false, "REGISTRADA", "999",
       "Documento registrado em contingência FS-DA"},
      {"EPEC mode", [&](int) { manager.SetMode("nfe", "EPEC"); }, false, "RECEBIDA", "124",
       "Recebido pelo Sistema de Registro de Eventos - EPEC autorizado"},
      {"EPEC mode ignored", [&](int) { manager.SetMode("nfe", "EPEC"); }, true, "AUTORIZADA", "100",
       "Autorizado o uso da NF-e"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    // A number of its own for each case gives a new key; a key already authorized would be refused
    // as existing.
    int n = static_cast<int>(i) + 1;
    // A mode lasts until it is changed, so the one set by the case before is put back before
    // arrange runs.
    manager.SetMode("nfe", "NORMAL");
    c.arrange(n);
    std::string reply = Send(Batch(n, {n}, c.ignoreMode));
    auto d = manager.Document("nfe", Key(n));
    ASSERT_TRUE(d);
    EXPECT_EQ(reply, d->Handle + "|" + Key(n) + "|" + c.cstat + "|" + c.motivo);
    EXPECT_EQ(d->Situacao, c.situacao);
    // XML is expected for authorized documents and for no other situation.
    EXPECT_EQ(d->Xml.empty(), c.situacao != "AUTORIZADA");
  }
  // A document the manager has finished can not be sent again.
  EXPECT_EQ(Send(Batch(99, {1})),
            "EXCEPTION|EspdManNFeJaExisteException|Documento " + Key(1) + " já existe no Manager");
  // The "NFe" before the key is dropped, so the message quotes "123", which is too short to be a
  // key.
  EXPECT_EQ(Send("NumLote=5\r\nFormato=tx2\r\nINCLUIR\r\nID_A03=NFe123\r\nSALVAR\r\n"),
            "EXCEPTION|EspdManNFeTx2Exception|Chave de acesso inválida: \"123\"");
  // A header without an INCLUIR block holds no document.
  EXPECT_EQ(Send("NumLote=5\r\nFormato=tx2\r\n"),
            "EXCEPTION|EspdManNFeTx2Exception|Nenhum documento encontrado no arquivo");
  EXPECT_EQ(Post("nfe/envia", {{"arquivoErrado", "x"}}),
            "EXCEPTION|EspdManArquivoException|Campo arquivo não informado");
}

// Pending documents reach a final situation through resolve, by the default outcome, by one set
// for the key or by a scripted rejection.
TEST_F(DocumentManagerServerTest, ResolveBringsPendingDocumentsToTheirOutcome) {
  // One call covers the whole batch: documents 1 and 2 both stay pending and are resolved
  // separately.
  manager.ContingencyNext();
  Send(Batch(1, {1, 2}));
  // Set after the send and tied to key 2, so document 1 still gets the default authorization.
  manager.SetResolveOutcome(Key(2), {"REJEITADA", "225", "Rejeição: Falha no Schema XML"});

  EXPECT_EQ(Post("nfe/resolve", {{"chaveNota", Key(1)}}),
            "1|" + Key(1) + "|100|Autorizado o uso da NF-e|AUTORIZADA");
  EXPECT_EQ(Post("nfe/resolve", {{"chaveNota", Key(2)}}),
            "2|" + Key(2) + "|225|Rejeição: Falha no Schema XML|REJEITADA");
  // A document no longer pending stays as it is.
  EXPECT_EQ(Post("nfe/resolve", {{"chaveNota", Key(1)}}),
            "1|" + Key(1) + "|100|Autorizado o uso da NF-e|AUTORIZADA");
  // The contingency left the document without XML; the authorization on resolve supplies it.
  EXPECT_FALSE(manager.Document("nfe", Key(1))->Xml.empty());
  EXPECT_EQ(Post("nfe/resolve", {{"chaveNota", Key(9)}}), NotFound(Key(9)));

  manager.ContingencyNext();
  Send(Batch(2, {3}));
  // The third argument aims the rejection at resolve, so it does not wait for the next envia.
  manager.RejectNext("204", "Rejeição: Duplicidade de NF-e", "resolve");
  EXPECT_EQ(Post("nfe/resolve", {{"chaveNota", Key(3)}}),
            "3|" + Key(3) + "|204|Rejeição: Duplicidade de NF-e|REJEITADA");
}

// A rejected document can be discarded and an authorized one can not. The resend at the end gets
// handle 3, since 1 and 2 were used by the first two sends and are not given out again.
TEST_F(DocumentManagerServerTest, DiscardRemovesOnlyUnfinishedDocuments) {
  // Scripted for one envia: document 1 is rejected and document 2, sent after it, is authorized.
  manager.RejectNext("225", "Rejeição: Falha no Schema XML");
  Send(Batch(1, {1}));
  Send(Batch(2, {2}));

  EXPECT_EQ(Post("nfe/descarta", {{"chaveNota", Key(1)}}), "OK");
  EXPECT_FALSE(manager.Document("nfe", Key(1)));
  EXPECT_EQ(manager.Discarded(), std::vector<std::string>{Key(1)});
  EXPECT_EQ(ByKey(1), "Nenhum registro encontrado");
  // Nothing is left of the key after the first discard, so a second one answers as for a key never
  // sent.
  EXPECT_EQ(Post("nfe/descarta", {{"chaveNota", Key(1)}}), NotFound(Key(1)));
  EXPECT_EQ(Post("nfe/descarta", {{"chaveNota", Key(2)}}),
            "EXCEPTION|EspdManNFeDescartaException|Documento " + Key(2) +
                " na situação AUTORIZADA não pode ser descartado");
  // A discarded document may be sent again.
  EXPECT_EQ(Send(Batch(3, {1})), "3|" + Key(1) + "|100|Autorizado o uso da NF-e");
}

TEST_F(DocumentManagerServerTest, CancelKeepsTheJustificationWholeAndRecordsTheEvent) {
  Send(Batch(1, {1}));
  // The "=" and "&" would split a form that is not encoded; the test expects this text back whole
  // in the request and in the cancellation XML.
  const std::string just = "Erro de digitação: valor=10 & frete";
  // The reply is status, protocol and text. The protocol ends in 2 because the authorization took
  // the first number.
  EXPECT_EQ(Post("nfe/cancela", {{"ChaveNota", Key(1)}, {"Justificativa", just},
                                 {"CNPJ", "12345678000199"}, {"Grupo", "GRUPO1"}}),
            "135|135260000000002|Evento registrado e vinculado a NFe");
  auto d = manager.Document("nfe", Key(1));
  EXPECT_EQ(d->Situacao, "CANCELADA");
  EXPECT_EQ(d->DtCancelamento, "17/12/2026 10:30:05");
  // The operation's name alone is enough here; other tests put the kind before it, as in
  // "nfe/envia".
  EXPECT_EQ(manager.Requests("cancela")[0].Field("Justificativa"), just);

  // The cancellation replaces status and reason, while the authorization's protocol and date stay.
  // The cancellation has its own date column, and its protocol comes last.
  EXPECT_EQ(ByKey(1), "135260000000001|" + Key(1) +
                          "|135|Evento registrado e vinculado a NFe|CANCELADA|0||17/12/2026 10:30:05|"
                          "17/12/2026 10:30:05|1|1|135260000000002");
  EXPECT_EQ(Get("nfe/consulta?limite=1&Campos=xmlcancdestinatario&Visao=TspdNFe&Filtro=chave=" + Key(1)),
            "<![CDATA[<procCancNFe><chave>" + Key(1) +
                "</chave><nProt>135260000000002</nProt><xJust>" + just + "</xJust></procCancNFe>]]>");

  EXPECT_EQ(Post("nfe/cancela", {{"ChaveNota", Key(1)}, {"Justificativa", just}}),
            "EXCEPTION|EspdManNFeCancelaException|Documento " + Key(1) +
                " na situação CANCELADA não pode ser cancelado");
  Send(Batch(2, {2}));
  // "curta" has 5 characters, below the 15 required. A rejection leaves the protocol column empty:
  // "215||".
  EXPECT_EQ(Post("nfe/cancela", {{"ChaveNota", Key(2)}, {"Justificativa", "curta"}}),
            "215||Rejeição: Falha no schema XML - justificativa com menos de 15 caracteres");
  manager.RejectNext("218", "Rejeição: NF-e já está cancelada na base de dados da SEFAZ", "cancela");
  EXPECT_EQ(Post("nfe/cancela", {{"ChaveNota", Key(2)}, {"Justificativa", just}}),
            "218||Rejeição: NF-e já está cancelada na base de dados da SEFAZ");
  // Neither rejection may change the document, which can still be cancelled.
  EXPECT_EQ(manager.Document("nfe", Key(2))->Situacao, "AUTORIZADA");
  // The key and the justification sent as one form line reach the manager as one value.
  EXPECT_EQ(client->Post(Api("nfe/cancela"), core::TStringList("ChaveNota=" + Key(2) + "&Justificativa=" + just)),
            NotFound(Key(2) + "&Justificativa=" + just));
}

// A range is refused when it overlaps a voided one or contains a document's number. The replies
// put the protocol first, so a rejection starts with "|".
TEST_F(DocumentManagerServerTest, VoidingAcceptsFreeRangesOnly) {
  // Fixes group, tax number, year and series; the calls vary the range and the justification.
  auto voiding = [&](const std::string& ini, const std::string& fim, const std::string& just) {
    return Post("nfe/inutiliza", {{"Grupo", "GRUPO1"}, {"CNPJ", "12345678000199"}, {"Ano", "26"},
                                  {"Serie", "1"}, {"NFIni", ini}, {"NFFin", fim}, {"Justificativa", just}});
  };
  const std::string just = "Numeração pulada pelo sistema";
  EXPECT_EQ(voiding("10", "10", just), "135260000000001|102|Inutilizacao de numero homologado");
  // 8 to 12 contains 10, voided just above, so the whole range is refused.
  EXPECT_EQ(voiding("8", "12", just),
            "|256|Rejeição: Uma NF-e da faixa já está inutilizada na Base de dados da SEFAZ");
  // Number 20 now belongs to a sent document and lies inside the 15 to 25 tried next.
  Send(Batch(1, {20}));
  EXPECT_EQ(voiding("15", "25", just), "|241|Rejeição: Um número da faixa já foi utilizado");
  EXPECT_EQ(voiding("30", "31", "motivo curto"),
            "|215|Rejeição: Falha no schema XML - justificativa com menos de 15 caracteres");
  // The second character is the letter O, not a zero, so the range is not numeric. That is an
  // EXCEPTION, unlike the rejections above, which carry a status.
  EXPECT_EQ(voiding("3O", "31", just),
            "EXCEPTION|EspdManInutilizacaoException|Campos Ano, Serie e faixa de numeração devem ser numéricos");
  // Of the five attempts so far the first alone was accepted and stored.
  ASSERT_EQ(manager.Voided().size(), 1u);
  EXPECT_EQ(manager.Voided()[0].Justificativa, just);

  // The separator applies to EXCEPTION replies and is set before the scripted one is answered.
  manager.SetExceptionSeparator(",");
  manager.ExceptionNext("EspdManInutilizacaoException", "Serviço indisponível", "inutiliza");
  EXPECT_EQ(voiding("40", "41", just), "EXCEPTION,EspdManInutilizacaoException,Serviço indisponível");
}

// One address reads and changes settings, depending on the parameters it is given. Mode and
// settings are kept per kind, so the change to nfe leaves cte in NORMAL.
TEST_F(DocumentManagerServerTest, ModeSettingsAndCertificate) {
  EXPECT_EQ(Get("nfe/modo?getconfig"), "ModoOperacao=NORMAL\r\nNumeroAutomatico=0\r\n");
  EXPECT_EQ(Get("nfe/modo?Modo=FSDA"), "OK|Modo de operação alterado para FSDA");
  EXPECT_EQ(manager.Mode("nfe"), "FSDA");
  EXPECT_EQ(manager.Mode("cte"), "NORMAL");
  manager.SetConfig("nfe", "NumeroAutomatico", "1");
  // The parameter works with a value or without one and in either case; above it is a bare
  // "getconfig".
  EXPECT_EQ(Get("nfe/modo?GetConfig=1"), "ModoOperacao=FSDA\r\nNumeroAutomatico=1\r\n");
  // An empty Modo is refused and must not be taken for a mode without a name.
  EXPECT_EQ(Get("nfe/modo?Modo="), "EXCEPTION|EspdManModoException|Modo de operação não informado");
  // A parameter with a setting's name stores its value, which the next check reads back through
  // Config.
  EXPECT_EQ(Get("nfe/modo?ImprimirUnidadeTributada=1"), "OK|Configuração alterada");
  EXPECT_EQ(manager.Config("nfe", "ImprimirUnidadeTributada"), "1");

  // The expiry is looked up by tax number: the company's gives the date and "1" an exception.
  EXPECT_EQ(Get("nfe/modo?GETVENCIMENTOCERTIFICADO&Grupo=GRUPO1&CNPJ=12345678000199"), "31/12/2027 23:59:59");
  EXPECT_EQ(Get("nfe/modo?GETVENCIMENTOCERTIFICADO&Grupo=GRUPO1&CNPJ=1"),
            "EXCEPTION|EspdManCertificadoException|Certificado não encontrado para o CNPJ 1");
}

// The text is compared whole once, since its reader depends on the exact markers. An expired
// certificate replaces all of it with a single sentence.
TEST_F(DocumentManagerServerTest, StatusCarriesTheMarkersTheManagerFormReads) {
  manager.SetMode("nfe", "NORMAL");
  // The mode set as "NORMAL" is shown as "Normal" here, while EPEC below keeps its capitals.
  EXPECT_EQ(Get("nfe/status"),
            "[Status]\r\nAMBIENTE=2 - Homologação\r\nMODOATUAL=Normal\r\nSCAN=107|Serviço SCAN em Operação\r\n"
            "NORMAL=107|Serviço em Operação\r\n[Estatística]\r\nDocumentos=0\r\n");
  manager.SetMode("nfe", "EPEC");
  EXPECT_NE(Get("nfe/status").find("MODOATUAL=EPEC\r\n"), std::string::npos);
  // The date supplies the text and the flag below makes the certificate count as expired; the test
  // sets both.
  manager.SetCertificateExpiry("10/12/2026 23:59:59");
  manager.SetCertificateExpired(true);
  EXPECT_EQ(Get("nfe/status"), "Certificado vencido em 10/12/2026 23:59:59");
}

// Uses one authorized and one rejected document to show what each operation allows. The PDF is
// checked by reading its text with an outside program, so pdftotext must be installed where this
// runs.
TEST_F(DocumentManagerServerTest, XmlEmailAndPrint) {
  Send(Batch(1, {1}));
  manager.RejectNext("225", "Rejeição: Falha no Schema XML");
  Send(Batch(2, {2}));

  EXPECT_EQ(Get("nfe/xml?ChaveNota=" + Key(1)), manager.Document("nfe", Key(1))->Xml);
  // A known document without XML and an unknown key give different exceptions, so a client can
  // tell them apart.
  EXPECT_EQ(Get("nfe/xml?ChaveNota=" + Key(2)),
            "EXCEPTION|EspdManNFeXmlException|Documento " + Key(2) + " não possui XML autorizado");
  EXPECT_EQ(Get("nfe/xml?ChaveNota=" + Key(3)), NotFound(Key(3)));

  // The reply has a comma after "OK", not the "|" of the other replies. The empty copy fields are
  // sent as they are and do not stop the mail.
  EXPECT_EQ(Post("nfe/email", {{"EmailDestinatario", "compras@cliente.com.br"}, {"ChaveNota", Key(1)},
                               {"EmailCCo", ""}, {"EmailCC", ""}, {"Assunto", "NOTA FISCAL ELETRÔNICA : 1"},
                               {"Texto", "Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica"},
                               {"AnexaPDF", "1"}}),
            "OK,E-mail enviado para compras@cliente.com.br");
  ASSERT_EQ(manager.Emails().size(), 1u);
  EXPECT_EQ(manager.Emails()[0].Assunto, "NOTA FISCAL ELETRÔNICA : 1");
  // Sending the mail marks the document: envemail goes from 0 to 1 and the address follows it.
  EXPECT_EQ(ByKey(1).find("|AUTORIZADA|1|compras@cliente.com.br|") != std::string::npos, true);
  // The module's e-mail resend encodes its whole list of lines as one piece.
  EXPECT_EQ(client->Post(Api("nfe/email"),
                         net::FormEncode("EmailDestinatario=fiscal@cliente.com.br\r\nChaveNota=" + Key(1) +
                                         "\r\nAnexaPDF=1\r\n"),
                         "application/x-www-form-urlencoded"),
            "OK,E-mail enviado para fiscal@cliente.com.br");
  EXPECT_EQ(Post("nfe/email", {{"EmailDestinatario", "x@y.com"}, {"ChaveNota", Key(2)}}),
            "EXCEPTION|EspdManEmailException|Documento " + Key(2) +
                " na situação REJEITADA não pode ser enviado");

  // "Url=0" asks for a print job. "%20" in the printer's name must arrive as a space, as the
  // recorded job shows.
  EXPECT_EQ(Get("nfe/imprime?ChaveNota=" + Key(1) + "&Impressora=HP%20Fiscal&ModoImpressao=Impressora"
                "&quantidade=1&Url=0"),
            "OK");
  ASSERT_EQ(manager.PrintJobs().size(), 1u);
  EXPECT_EQ(manager.PrintJobs()[0].Impressora, "HP Fiscal");

  // With "url=1" the reply is an address on this server and not the PDF itself; the name is
  // written in small letters this time.
  std::string address = Get("nfe/imprime?ChaveNota=" + Key(1) + "&url=1&ModoImpressao=PDF");
  EXPECT_EQ(address, manager.BaseUrl() + "/arquivos/" + Key(1) + ".pdf");
  // The process id in the name keeps test processes that run at the same time from writing the
  // same file.
  fs::path pdf = fs::temp_directory_path() / ("nf_danfe_" + std::to_string(::getpid()) + ".pdf");
  net::THttpClient plain;  // a plain download, without the manager's cookie
  plain.Download(address, pdf.string());
  // The "-" at the end sends the text to standard output, where popen reads it.
  std::string cmd = "pdftotext -layout '" + pdf.string() + "' -";
  FILE* p = ::popen(cmd.c_str(), "r");
  std::string text;
  char buf[256];
  while (p && std::fgets(buf, sizeof buf, p)) text += buf;
  // When popen fails, p is null, the text stays empty and the comparison below fails; pclose must
  // not be given the null.
  if (p) ::pclose(p);
  // Removed before the comparison, so a failed check leaves no file behind.
  fs::remove(pdf);
  // pdftotext ends a page with a form feed, the "\f" here.
  EXPECT_EQ(text, "DANFE " + Key(1) + " AUTORIZADA\n\f");
  EXPECT_EQ(testkit::Raised<net::EHttpProtocolError>([&] { plain.Get(manager.BaseUrl() + "/arquivos/outro.pdf"); }),
            "HTTP/1.1 404 Not Found");
}

// Covers a slow reply, a dropped connection, an HTTP error and scripted exceptions, and checks
// after them that normal service returns.
TEST_F(DocumentManagerServerTest, ScriptedFaultsReachTheClientAsTransportErrors) {
  // Short enough to keep the test quick. It applies to this client alone; those from NewClient
  // keep their own timeout.
  client->ReadTimeout = 150;
  manager.SlowNext("status");
  const std::string peer = "127.0.0.1:" + std::to_string(manager.Port());
  EXPECT_EQ(testkit::Raised<net::EReadTimeout>([&] { Get("nfe/status"); }), "Read timed out after 150 ms: " + peer);
  // Lets the held request go, although its client has already given up, before the next one is
  // held.
  manager.ReleaseHeld();

  manager.SlowNext("status");
  std::string late;
  std::thread slow([&] { late = NewClient()->Get(Api("nfe/status")); });
  // Waits until the request is really held. Releasing earlier could come before it arrived, and it
  // would then stay held with nobody to release it.
  ASSERT_TRUE(manager.WaitForHeld(1));
  manager.ReleaseHeld();
  // late is written by the thread, so it may be read only after the join.
  slow.join();
  EXPECT_EQ(late.rfind("[Status]", 0), 0u);

  manager.DropNext("envia");
  EXPECT_EQ(testkit::Raised<net::EConnectionClosed>([&] { Send(Batch(1, {1})); }),
            "Connection closed by peer: " + peer);
  EXPECT_TRUE(manager.Documents().empty()) << "a dropped send does nothing";
  // The handle is 1, so the dropped send did not use one up.
  EXPECT_EQ(Send(Batch(1, {1})), "1|" + Key(1) + "|100|Autorizado o uso da NF-e");

  // With status 500 the client raises an error instead of returning the text, and the body must
  // still be available from the exception.
  manager.ReplyNext("erro interno", 500, "consulta");
  try {
    ByKey(1);
    FAIL() << "no error raised";
  } catch (const net::EHttpProtocolError& e) {
    EXPECT_EQ(e.StatusCode(), 500);
    EXPECT_EQ(e.Body(), "erro interno");
  }

  // The last argument is a count: two consultas of nfe get the exception and the third is answered
  // normally. The status request in between does not use one up.
  manager.ExceptionNext("EspdManNFeException", "Banco de dados indisponível", "nfe/consulta", 2);
  EXPECT_EQ(Get("nfe/status").rfind("[Status]", 0), 0u) << "another operation is not touched";
  EXPECT_EQ(ByKey(1), "EXCEPTION|EspdManNFeException|Banco de dados indisponível");
  EXPECT_EQ(ByKey(1), "EXCEPTION|EspdManNFeException|Banco de dados indisponível");
  EXPECT_EQ(ByKey(1).rfind("135260000000001|", 0), 0u);
}

// The raw query is kept untouched beside the decoded fields, so a test can check what the client
// really sent. The leading "&", the "+" and the "%20" in this address are there for that.
TEST_F(DocumentManagerServerTest, RequestsAreRecordedAsSent) {
  Get("nfe/consulta?&Campos=xmldestinatario&Visao=TspdNFe&Filtro=chave=" + Key(1) +
      "+and+situacao=AUTORIZADA&Limite=100&Inicio=0&Ordem=handle%20desc");
  auto r = manager.Requests().back();
  EXPECT_EQ(r.Method, "GET");
  EXPECT_EQ(r.Path, "/ManagerAPIWeb/nfe/consulta");
  EXPECT_EQ(r.Kind, "nfe");
  EXPECT_EQ(r.Operation, "consulta");
  EXPECT_EQ(r.Query, "&Campos=xmldestinatario&Visao=TspdNFe&Filtro=chave=" + Key(1) +
                         "+and+situacao=AUTORIZADA&Limite=100&Inicio=0&Ordem=handle%20desc");
  // The value runs past its own "=" signs, "+" becomes a space, and the field is found although it
  // was sent as "Filtro".
  EXPECT_EQ(r.Field("filtro"), "chave=" + Key(1) + " and situacao=AUTORIZADA");
  EXPECT_EQ(r.Field("Ordem"), "handle desc");
  // substr(8) drops "Cookie: " and leaves the value alone.
  EXPECT_EQ(r.Header("Cookie"), std::string(kCookie).substr(8));
  EXPECT_EQ(r.Header("Accept"), "*/*");
  // The fixture sets no User-Agent, so this is the client's default.
  EXPECT_EQ(r.Header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
  try {
    client->Get(manager.BaseUrl() + "/ManagerAPIWeb/nfe/desconhecida");
    FAIL() << "no error raised";
  } catch (const net::EHttpProtocolError& e) {
    // An unknown operation is an HTTP error, while a manager error comes as an EXCEPTION text with
    // a normal status.
    EXPECT_EQ(e.StatusCode(), 404);
    EXPECT_EQ(e.Body(), "Operação desconhecida: /ManagerAPIWeb/nfe/desconhecida");
  }
}

// Filters, order and limits on three documents whose handles and numbers are both 1, 2 and 3.
TEST_F(DocumentManagerServerTest, FilteredConsultPagesAndOrders) {
  Send(Batch(1, {1, 2, 3}));
  // Filtro stands last so that a test can append another condition or parameter. The small letters
  // of "autorizada" must still match AUTORIZADA.
  const std::string fields = "nfe/consulta?&Campos=handle,nnf&Visao=TspdNFe&Filtro=situacao=autorizada";
  EXPECT_EQ(Get(fields), "1|1\r\n2|2\r\n3|3");
  // The order is applied before the limit: 3, 2, 1 cut to two gives 3 and 2, where cutting first
  // would give 2 and 1.
  EXPECT_EQ(Get(fields + "&Ordem=handle%20desc&Limite=2&Inicio=0"), "3|3\r\n2|2");
  EXPECT_EQ(Get(fields + "+and+nnf=2"), "2|2");
  // A condition needs an "=", so a bare name is refused and not read as a filter that finds
  // nothing.
  EXPECT_EQ(Get("nfe/consulta?Campos=chave&Filtro=chave"),
            "EXCEPTION|EspdManConsultaException|Filtro inválido: chave");
  EXPECT_EQ(Get("nfe/consulta?Filtro=chave=1"), "EXCEPTION|EspdManConsultaException|Campos não informados");
}

}  // namespace

namespace {

// A CT-e and a service invoice use other line names for lot, key and number. Handles are shared
// among the kinds: the CT-e takes 1 and the invoice 2.
TEST_F(DocumentManagerServerTest, OtherKindsAreReadFromTheirOwnGroups) {
  std::string cteKey = "35261212345678000199570010000000121000000121";
  // The lot comes from idLote and the key from id_3. The NF-e key in chave_156 must not be taken
  // for the document's own.
  std::string cte = "incluirenviCTe\r\nidLote=5\r\nversao=4.00\r\nsalvarenviCTe\r\nFormato=tx2\r\n"
                    "incluirCTe\r\nid_3=CTe" + cteKey + "\r\nnCT_8=12\r\nserie_7=1\r\nsalvarCTe\r\n"
                    "incluirInfNFe\r\nchave_156=" + Key(1) + "\r\nsalvarInfNFe\r\nemaildestinatario=a@b.c\r\n";
  // The default outcome holds for the other kinds too, which is why the invoice below is
  // authorized with a CT-e's text.
  manager.SetDefaultOutcome({"AUTORIZADA", "100", "Autorizado o uso do CT-e"});
  EXPECT_EQ(Send(cte, "cte"), "1|" + cteKey + "|100|Autorizado o uso do CT-e");
  auto d = manager.Document("cte", cteKey);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Lote, "5");
  EXPECT_EQ(d->Numero, "12");
  // The nine lines start at incluirCTe and include the group and the e-mail line after salvarCTe.
  EXPECT_EQ(d->Tx2.size(), 9u) << "the document runs to the end of the text";
  // Finding "|12|" at position 44, the key's length, shows that the key fills the first column and
  // the number the second.
  EXPECT_EQ(Get("cte/consulta?Campos=chave,nct,xmlcteautorizado&Visao=TspdCTe&Filtro=lote=5")
                .find("|12|<![CDATA[<cteProc versao=\"4.00\">"),
            cteKey.size());
  EXPECT_FALSE(manager.Document("nfe", cteKey)) << "kinds are kept apart";

  // This kind has no 44-digit key; its IdIntegracao, 77, stands in the key's place in replies and
  // filters.
  std::string rps = "formato=tx2\r\npadrao=TecnoNFSe\r\nnomecidade=CURITIBA\r\nIdIntegracao=77\r\n"
                    "INCLUIRRPS\r\nNumeroRps=10\r\nSerieRps=A1\r\nSALVARRPS\r\n";
  // Naming the kind with the operation limits the contingency to the invoice's envia.
  manager.ContingencyNext("nfse/envia");
  EXPECT_EQ(Send(rps, "nfse"), "2|77|999|Documento registrado em contingência FS-DA");
  EXPECT_EQ(Post("nfse/resolve", {{"NomeCidade", "VessaroSP"}, {"Handle", "2"}}),
            "2||100|Autorizado o uso do CT-e|AUTORIZADA");
  // The protocol ends in 2, the second authorization after the CT-e's. The number and series come
  // from NumeroRps and SerieRps.
  EXPECT_EQ(Get("nfse/consulta?Campos=nprotocolo,idintegracao,motivo,situacao,envemail,email,"
                "dtCancelamento,dtAutorizacao,nrps,serie,nprotcanc&visao=TspdNFSe&Filtro=handle=2"),
            "135260000000002|77|Autorizado o uso do CT-e|AUTORIZADA|0|||17/12/2026 10:30:05|10|A1|");
  EXPECT_EQ(Get("nfse/consulta?limite=1&Campos=handle&Visao=TspdNFSe&Filtro=cnpj=12345678000199+and+idintegracao=77"),
            "2");
  EXPECT_EQ(Get("nfse/consulta?limite=1&Campos=handle&Visao=TspdNFSe&Filtro=cnpj=12345678000199+and+idintegracao=78"),
            "Nenhum registro encontrado");
}

}  // namespace

namespace {

// Takes a manifest through its driver event and its closing. Protocols are numbered as they are
// granted: 1 for the authorization, 2 for the driver and 3 for the closing.
TEST_F(DocumentManagerServerTest, ManifestsAreClosedAndTakeDrivers) {
  std::string key = "35261212345678000199580010000000051000000051";
  Send("incluirenviMDFe\r\nidLote=9\r\nversao=3.00\r\nid_3=MDFe" + key + "\r\nnMDF_8=5\r\nserie_7=1\r\n"
       "salvarenviMDFe\r\nincluirinfMunCarrega\r\ncMunCarrega_41=4106902\r\nsalvarinfMunCarrega\r\n",
       "mdfe");
  // Read from the stored document, because the events below must quote the authorization's
  // protocol.
  std::string prot = manager.Document("mdfe", key)->Protocolo;
  EXPECT_EQ(Post("mdfe/inccond", {{"ChaveNota", key}, {"DHEvento", "2026-12-17T10:30:05-03:00"},
                                  {"NumProtocolo", prot}, {"SequenciaEvento", "1"}, {"Documento", "ICO"},
                                  {"NomeCondutor", "José da Silva"}, {"CPFCondutor", "12345678909"}}),
            "135|135260000000002|Evento registrado e vinculado a MDF-e");
  // Name and CPF are joined into one text, "name (CPF)".
  EXPECT_EQ(manager.Document("mdfe", key)->Condutores, std::vector<std::string>{"José da Silva (12345678909)"});
  // A wrong protocol is rejected and changes nothing: the closing after it still succeeds and gets
  // number 3, so none was used up.
  EXPECT_EQ(Post("mdfe/encerra", {{"ChaveNota", key}, {"NumProtocolo", "1"}}),
            "217||Rejeição: Protocolo de autorização difere do cadastrado");
  EXPECT_EQ(Post("mdfe/encerra", {{"ChaveNota", key}, {"DHEvento", "2026-12-17T10:30:05-03:00"},
                                  {"NumProtocolo", prot}, {"SequenciaEvento", "1"},
                                  {"DataEncerramento", "2026-12-17"}, {"CodUfEncerramento", "41"},
                                  {"CodMunicipioEncerramento", "4106902"}}),
            "135|135260000000003|Evento registrado e vinculado a MDF-e");
  // The closing date comes from DataEncerramento, a day without a time, hence 00:00:00 and not the
  // event's 10:30:05.
  EXPECT_EQ(Get("mdfe/consulta?limite=1&Campos=situacao,dtencerramento,nprotenc&Filtro=chave=" + key),
            "ENCERRADA|17/12/2026 00:00:00|135260000000003");
  // Closing is final: the right protocol does not help a second time, and the refusal is an
  // EXCEPTION because of the situation.
  EXPECT_EQ(Post("mdfe/encerra", {{"ChaveNota", key}, {"NumProtocolo", prot}}),
            "EXCEPTION|EspdManMDFeEncerramentoException|Documento " + key +
                " na situação ENCERRADA não pode ser encerrado");
}

// The columns differ from an NF-e cancellation: protocol, status, text. A rejection therefore
// starts with an empty column, "|215|", where the NF-e gives "215||".
TEST_F(DocumentManagerServerTest, AManifestsCancellationAnswersProtocolFirst) {
  std::string key = "35261212345678000199580010000000061000000061";
  Send("incluirenviMDFe\r\nidLote=9\r\nversao=3.00\r\nid_3=MDFe" + key + "\r\nnMDF_8=6\r\nserie_7=1\r\n"
       "salvarenviMDFe\r\n",
       "mdfe");
  EXPECT_EQ(Post("mdfe/cancela", {{"ChaveNota", key}, {"Justificativa", "curta"}}),
            "|215|Rejeição: Falha no schema XML - justificativa com menos de 15 caracteres");
  std::string reply = Post("mdfe/cancela", {{"ChaveNota", key}, {"Justificativa", "Frete lançado em duplicidade"},
                                            {"DHEvento", "2026-12-17T10:30:05-03:00"}});
  // The document is read after the cancellation, so the reply can be compared with the protocol
  // that was stored.
  auto doc = manager.Document("mdfe", key);
  ASSERT_TRUE(doc);
  EXPECT_EQ(reply, doc->ProtocoloCancelamento + "|135|Evento registrado e vinculado a MDFe");
  EXPECT_EQ(doc->Situacao, "CANCELADA");
}

// An NFC-e cancellation has the protocol first too, both when it is rejected and when it is
// accepted.
TEST_F(DocumentManagerServerTest, ACouponsCancellationAnswersProtocolFirst) {
  std::string key = "35260312345678000199650010000005011000000017";
  peers::ManagedDocument d;
  d.Kind = "nfce";
  d.Chave = key;
  d.Handle = "7";
  d.Situacao = "AUTORIZADA";
  // The document is put straight into the manager, already authorized, so no envia text is needed
  // for this kind.
  manager.PutDocument(d);
  // Used up by the first cancela; the same request sent again is accepted, which shows the
  // rejection left the document AUTORIZADA.
  manager.RejectNext("218", "Rejeição: NFC-e já está cancelada", "cancela");
  EXPECT_EQ(Post("nfce/cancela", {{"ChaveNota", key}, {"Justificativa", "Cliente desistiu da compra"}}),
            "|218|Rejeição: NFC-e já está cancelada");
  std::string reply = Post("nfce/cancela", {{"ChaveNota", key}, {"Justificativa", "Cliente desistiu da compra"}});
  auto doc = manager.Document("nfce", key);
  ASSERT_TRUE(doc);
  EXPECT_EQ(reply, doc->ProtocoloCancelamento + "|135|Evento registrado e vinculado a NFCe");
  EXPECT_EQ(doc->Situacao, "CANCELADA");
}

}  // namespace
