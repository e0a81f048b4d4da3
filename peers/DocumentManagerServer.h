// A local eDoc document manager for the tests and the demo: a real HTTP server on 127.0.0.1
// that speaks the manager's text API under "/ManagerAPIWeb/<kind>/<operation>"
// (kinds nfe, cte, mdfe, nfse, nfce).
//
// What it does:
// - Every API request must carry the cookie "ManagerAPIWeb=cnpj=..&grupo=..
//   &usuario=..&senha=..;" of the configured credentials (or of a tax number
//   added with AcceptCnpj); otherwise it answers an "EXCEPTION" reply. The
//   HTTP library percent-decodes header values before the server (and the
//   request record) sees them; the password, the last field, runs to the
//   end of the cookie, so one holding ";", "&" or "=" is read back whole.
// - An nfe envia with the field DOCUMENTO=CCE is a correction letter of the
//   NF-e "chavenota" (the manager must hold it, authorised): the letter whose
//   "SeqEvento" is the key's next number (its letters registered so far + 1)
//   answers "AUTORIZADA" + delimiter + protocol + delimiter + message +
//   delimiter + "135"; any other number is refused: "REJEITADA" + delimiter +
//   delimiter + "573" + delimiter + the reason (RejectNext gives its own code
//   and reason). A registered letter becomes an event of the key ("Carta de
//   Correção", listed by the events view). email and imprime take
//   DOCUMENTO=CCE too (imprime refuses a key without letters).
// - envia parses the TX2 batch of the field "arquivo" (batch number from
//   "NumLote=" or "idLote="; documents from "INCLUIR", "incluirCTe",
//   "incluirenviMDFe" or "INCLUIRRPS"; the key from ID_A03 / id_3) and keeps
//   each document with the outcome its mode, its scripted outcome or the
//   default (authorised) gives it; consulta answers one line per document, the
//   requested Campos joined by the delimiter; resolve, descarta, cancela,
//   inutiliza, modo, status, xml, email, imprime (and, for MDF-e, encerra and
//   inccond) act on the kept documents. A CT-e, MDF-e or NFC-e cancela
//   answers protocol, code, message (a refusal: "", code, message); the
//   other kinds code, protocol, message.
//   An MDF-e registered in contingency (mode CONTINGENCIA, or scripted) is
//   answered key + delimiter + "999" + delimiter + message, without the
//   manager's id first.
//   A document the manager does not hold gives "EXCEPTION" + delimiter +
//   "EspdMan<Kind>HandleNotFoundException" + delimiter + "Documento <key> não
//   foi encontrado".
// - Scripted replies (RejectNext, ContingencyNext, ExceptionNext, SlowNext,
//   DropNext, ReplyNext) apply to the next matching request(s), in the order
//   they were scripted; "" matches any operation, "envia" any kind's envia,
//   "nfe/envia" only that one.
// - Every request is recorded (method, path, raw query, headers, body, and the
//   decoded query and form fields) before it is answered, dropped ones too.
// - Files the manager renders are served at "/arquivos/<name>" without a
//   cookie: the PDFs of imprime, and the XML of exportaxml (its reply is the
//   file's address: the documents of the NFS-e number range NInicial..NFinal,
//   "<xmls>" holding each one's XML).
// - Form bodies of any length are read (a batch of 50 invoices is some
//   megabytes).
// Dates come from the injectable clock (core::Now), "dd/mm/yyyy hh:nn:ss".
//
// Threads: requests are served on the server's workers; every method may be
// called from the test thread while the server runs. Stop() (also run by the
// destructor) releases held replies first.
#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "peers/HttpTestServer.h"

namespace peers {

struct ManagerCredentials {
  std::string Cnpj;     // digits only
  std::string Grupo;
  std::string Usuario;
  std::string Senha;
};

struct RecordedRequest {
  std::string Method;
  std::string Path;   // "/ManagerAPIWeb/nfe/consulta"
  std::string Query;  // raw, as sent
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Body;   // raw, as sent
  std::string Kind;       // "nfe"; "" outside the API
  std::string Operation;  // "consulta"
  std::vector<std::pair<std::string, std::string>> Fields;  // query then form, decoded

  // Case-insensitive lookups; "" when absent.
  std::string Header(const std::string& name) const;
  std::string Field(const std::string& name) const;
  bool HasField(const std::string& name) const;
};

// A state the manager gives a document: its word (AUTORIZADA, REJEITADA,
// DENEGADA, RECEBIDA, REGISTRADA, ENVIADA...), the authority's code and reason.
struct ManagerOutcome {
  std::string Situacao;
  std::string Cstat;
  std::string Motivo;
};

// One document the manager holds, in the manager's own words.
struct ManagedDocument {
  std::string Kind;    // nfe, cte, mdfe, nfse, nfce
  std::string Chave;   // access key (empty for an NFS-e)
  std::string Handle;  // the manager's id, a number as text
  std::string Lote;
  std::string Numero;
  std::string Serie;
  std::string Cnpj;    // tax number of the cookie that sent it
  std::string IdIntegracao;
  std::string Situacao;
  std::string Cstat;
  std::string Motivo;
  std::string Protocolo;
  std::string DtAutorizacao;
  std::string DtCancelamento;
  std::string ProtocoloCancelamento;
  std::string DtEncerramento;
  std::string ProtocoloEncerramento;
  std::string EnvEmail = "0";
  std::string Email;
  std::string Xml;               // the authorised document, empty before
  std::string XmlCancelamento;
  std::vector<std::string> Tx2;  // the document's lines as sent
  std::vector<std::string> Condutores;  // MDF-e drivers added: "name (cpf)"
  std::string NNota, CodVerificacao;    // NFS-e: the municipality's number and key
};

struct VoidedRange {
  std::string Kind, Ano, Serie, Inicio, Fim, Justificativa, Protocolo;
};

struct SentEmail {
  std::string Kind, Chave, Destinatario, CC, CCo, Assunto, Texto, AnexaPDF;
  std::string Documento;  // "CCE" for a correction letter's XML; "" for the document's
};

struct PrintJob {
  std::string Kind, Chave, Impressora, Quantidade, Documento;
  std::string TextoLivre;  // the free text printed on it ("SEGUNDA VIA")
};

// An event the authority registered for an NF-e (cancellation, correction
// letter...), in the manager's words; the events view (TspdVWEventos) lists
// them by the document's key.
struct ManagerEvent {
  std::string DataHora;   // as the manager writes it: "2026-03-02T10:15:00-03:00"
  std::string Tipo;       // "Cancelamento", "Carta de Correção"...
  std::string Protocolo;
  std::string Situacao;
  std::string Motivo;
  std::string Xml;        // the event's document; sent inside CDATA
  std::string Handle;     // the manager's id of the event (given when empty)
};

class DocumentManagerServer {
public:
  explicit DocumentManagerServer(ManagerCredentials credentials, std::string delimiter = "|");
  ~DocumentManagerServer();
  DocumentManagerServer(const DocumentManagerServer&) = delete;
  DocumentManagerServer& operator=(const DocumentManagerServer&) = delete;

  void Start();
  void Stop();
  int Port() const { return http_.Port(); }
  std::string Host() const { return "127.0.0.1"; }
  std::string BaseUrl() const { return http_.BaseUrl(); }  // the module's ServerURL
  const std::string& Delimiter() const { return delimiter_; }
  // The separator of "EXCEPTION" replies (the delimiter unless set).
  void SetExceptionSeparator(const std::string& separator);

  // Another tax number (a CT-e emitter's) accepted in the cookie.
  void AcceptCnpj(const std::string& cnpj);

  // --- documents -------------------------------------------------------------
  // The outcome of documents received without a scripted one (default
  // AUTORIZADA, "100", "Autorizado o uso da NF-e").
  void SetDefaultOutcome(const ManagerOutcome& outcome);
  // The outcome of the document with this key when it arrives (normal mode).
  void SetOutcome(const std::string& chave, const ManagerOutcome& outcome);
  // The outcome that a resolve gives this pending document (default the
  // default outcome).
  void SetResolveOutcome(const std::string& chave, const ManagerOutcome& outcome);
  void PutDocument(const ManagedDocument& document);  // replaces one with the same kind and key
  // The document of that kind with that key (or NFS-e handle); nullopt when none.
  std::optional<ManagedDocument> Document(const std::string& kind, const std::string& chave) const;
  std::vector<ManagedDocument> Documents() const;
  std::vector<std::string> Discarded() const;  // keys (or handles) discarded, in order
  std::vector<VoidedRange> Voided() const;
  std::vector<SentEmail> Emails() const;
  std::vector<PrintJob> PrintJobs() const;

  // --- NFS-e table ---------------------------------------------------------------
  // Keeps the NFS-e documents also as rows of the table "TspdNFSe" of this
  // SQLite database file (created when missing; columns handle, cnpj, nrps,
  // serie, idintegracao, situacao, motivo, nprotocolo, dtautorizacao, nnota,
  // codverificacao, all text): the rows are written after every NFS-e
  // request, and read back before the next, so that what another connection
  // wrote into them (a key dialog forcing a row to 'ENVIADA') is what the
  // manager holds. Raises std::runtime_error when the file cannot be opened.
  void KeepNFSeTable(const std::string& sqlitePath);

  // --- events ------------------------------------------------------------------
  // Registers an event of the NF-e with that key; returns its handle. A
  // consult of the events view answers one line per event of the key (the
  // requested Campos joined by the delimiter), each event line followed by
  // an empty line but the last; "Nenhum registro encontrado" when the key has
  // none.
  std::string AddEvent(const std::string& chave, ManagerEvent event);
  std::vector<ManagerEvent> Events(const std::string& chave) const;

  // --- settings ----------------------------------------------------------------
  void SetMode(const std::string& kind, const std::string& mode);  // NORMAL, FSDA, EPEC...
  std::string Mode(const std::string& kind) const;
  void SetConfig(const std::string& kind, const std::string& name, const std::string& value);
  std::string Config(const std::string& kind, const std::string& name) const;
  void SetEnvironment(const std::string& text);                // "2 - Homologação"
  void SetCertificateExpiry(const std::string& dateTime);      // "31/12/2027 23:59:59"
  void SetCertificateExpired(bool expired);                     // status reports it

  // --- scripted replies for the next matching request(s) -----------------------
  // envia: the batch's documents end REJEITADA with this code and reason;
  // resolve: the document does; cancela and inutiliza: a refusal reply.
  void RejectNext(const std::string& cstat, const std::string& motivo,
                  const std::string& operation = "envia", int count = 1);
  // envia: the batch's documents are registered in FS-DA contingency
  // (REGISTRADA, "999").
  void ContingencyNext(const std::string& operation = "envia", int count = 1);
  // "EXCEPTION" + sep + name + sep + message, and nothing is done.
  void ExceptionNext(const std::string& name, const std::string& message,
                     const std::string& operation = "", int count = 1);
  // The reply is held until ReleaseHeld() or HoldLimit passes, then given.
  void SlowNext(const std::string& operation = "", int count = 1);
  // The connection is closed without a reply, and nothing is done.
  void DropNext(const std::string& operation = "", int count = 1);
  // This body and status, and nothing is done.
  void ReplyNext(const std::string& body, int status = 200, const std::string& operation = "",
                 int count = 1);
  void ReleaseHeld();
  // Waits (on a condition, not a clock tick) until `count` replies are held
  // at once or `timeout` passes; true when they are.
  bool WaitForHeld(int count, std::chrono::milliseconds timeout = std::chrono::seconds(2));
  void SetHoldLimit(std::chrono::milliseconds limit);

  // --- the point of sale (nfce) ------------------------------------------------
  // A coupon's envia in the manager's mode DPEC is received (RECEBIDA, "124",
  // "DPEC recebido..."), in OFFLINE registered (REGISTRADA, "999"); FSDA as
  // for the other kinds. While stand-by is on for a kind, its envia and
  // resolve answer "EXCEPTION" + sep + "EspdMan<Kind>StandByException" + sep
  // + message, and nothing is done. "/ManagerAPIWeb/printmanager" (POST:
  // chave, Visao, sincronizadopm, cnpj, grupo) queues a print job of the key
  // for the print manager and answers "OK".
  void SetStandBy(const std::string& kind, bool on);

  // --- records -----------------------------------------------------------------
  std::vector<RecordedRequest> Requests() const;
  std::vector<RecordedRequest> Requests(const std::string& operation) const;  // same matching
  void ClearRequests();

private:
  struct Script;
  struct Reply {
    int status = 200;
    std::string body;
  };
  void Handle(const httplib::Request& req, httplib::Response& res);
  Reply Dispatch(const RecordedRequest& r);
  std::optional<Script> TakeScript(const RecordedRequest& r, bool transport);
  bool Authorized(const RecordedRequest& r, std::string& cnpj) const;
  std::string ExceptionReply(const std::string& name, const std::string& message) const;
  std::string NotFound(const std::string& kind, const std::string& key) const;
  ManagedDocument* Find(const std::string& kind, const std::string& key);
  std::string Line(const ManagedDocument& d, const std::vector<std::string>& campos) const;
  std::string NextProtocol();
  std::string Now() const;

  Reply Envia(const RecordedRequest& r, const std::string& cnpj, const std::optional<Script>& s);
  Reply EnviaCCe(const RecordedRequest& r, const std::optional<Script>& s);
  void ReadNFSeTable();
  void WriteNFSeTable();
  int CartasCorrecao(const std::string& chave) const;
  Reply Consulta(const RecordedRequest& r);
  Reply Resolve(const RecordedRequest& r, const std::optional<Script>& s);
  Reply Descarta(const RecordedRequest& r);
  Reply Cancela(const RecordedRequest& r, const std::optional<Script>& s);
  Reply Inutiliza(const RecordedRequest& r, const std::optional<Script>& s);
  Reply Modo(const RecordedRequest& r);
  Reply Status(const RecordedRequest& r);
  Reply Xml(const RecordedRequest& r);
  Reply Email(const RecordedRequest& r);
  Reply Imprime(const RecordedRequest& r);
  Reply ExportaXml(const RecordedRequest& r);
  Reply Encerra(const RecordedRequest& r);
  Reply IncluiCondutor(const RecordedRequest& r);
  Reply Eventos(const RecordedRequest& r);
  Reply PrintManager(const RecordedRequest& r);
  void DropConnection(const httplib::Request& req) const;

  HttpTestServer http_;
  ManagerCredentials credentials_;
  std::string delimiter_;
  std::string exceptionSeparator_;

  mutable std::mutex mutex_;
  std::set<std::string> cnpjs_;
  ManagerOutcome defaultOutcome_;
  std::map<std::string, ManagerOutcome> outcomes_, resolveOutcomes_;
  std::vector<ManagedDocument> documents_;
  std::map<std::string, std::vector<ManagerEvent>> events_;  // by key
  std::vector<std::string> discarded_;
  std::vector<VoidedRange> voided_;
  std::vector<SentEmail> emails_;
  std::vector<PrintJob> printJobs_;
  std::map<std::string, std::map<std::string, std::string>> config_;  // kind -> name -> value
  std::string environment_ = "2 - Homologação";
  std::string certificateExpiry_ = "31/12/2027 23:59:59";
  bool certificateExpired_ = false;
  std::deque<std::shared_ptr<Script>> scripts_;
  std::vector<RecordedRequest> requests_;
  std::map<std::string, std::string> files_;  // served file name -> content
  std::string nfseTable_;  // the SQLite file of "TspdNFSe"; "" when none
  std::set<std::string> standBy_;  // kinds in stand-by
  long long nextHandle_ = 1;
  long long nextProtocol_ = 135260000000001LL;

  std::condition_variable holdCv_;
  int held_ = 0;
  long long releaseGeneration_ = 0;
  std::chrono::milliseconds holdLimit_{2000};
};

}  // namespace peers
