// TConexao: the webhook client of the integration console. It finds an API
// of KORVA_MAT.INTEGRACAO_API by name, posts a JSON document to one of its
// resources over HTTPS with basic authentication, checks that the reply has
// the console's form ("status" and "message") and logs every call in
// KORVA_MAT.INTEGRACAO_LOG.
//
// A TConexao lives for one call of its user. Creating it opens a database
// connection of its own with the parameters of the shared database
// (Database1); the log rows and the resource's summary are written through
// that connection and so take effect at once, whatever the shared session's
// transaction does later; so is the log's sequence read. The API and
// resource lookups run on the shared session.
//
// Safety: the peer's certificate is always verified (the platform's HTTP
// client cannot switch it off); the API's password goes only into the
// request's Authorization header, never into a log row, a message or the
// statement log; the role password of the own connection is masked wherever
// a database error could quote it.
#pragma once
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/db/Database.h"

namespace nf::integracoes {

// JSON documents of the console keep their members in the order written.
using TJson = nlohmann::ordered_json;

// The error document a failure inside the client becomes:
// {"errorCode":"404","status":"Erro","message":<texto>}.
std::string ErroJson(const std::string& texto);

// One outcome of a call, by status code (HTTP status, 10061 for a refused
// connection, 404 for any other failure inside the client).
struct SituacaoIntegracao {
  const char* situacao;  // INTEGRACAO_LOG.SITUACAO
  const char* resumo;    // INTEGRACAO_RECURSO.ULTIMA_MENSAGEM
  int resolve;           // INTEGRACAO_LOG.RESOLVE_INTEGRACAO: 0 done, 1 pending
};
const SituacaoIntegracao& SituacaoPorCodigo(int codigo);

// The code logged for a connection the peer refused.
inline constexpr int kConexaoRecusada = 10061;

class TConexao {
public:
  // Opens the own connection (DataModuleCreate). Raises what the connection
  // or its role statement raises.
  TConexao();
  ~TConexao();
  TConexao(const TConexao&) = delete;
  TConexao& operator=(const TConexao&) = delete;

  // True when a resource of that name (any letter case) belongs to an API
  // whose name contains `nomeApi` (any letter case) and that has an address.
  bool RecursoHabilitado(const std::string& nomeApi, const std::string& nomeRecurso);
  // The service path of the first such resource; `nomeRecurso` when none.
  std::string RetornaNomeServico(const std::string& nomeApi, const std::string& nomeRecurso);
  // The name of the first resource whose service path equals `servico` (any
  // letter case), for an API matched as above; `servico` when none.
  std::string RetornaRecurso(const std::string& nomeApi, const std::string& servico);
  // "delete" for "D...", "insert" for "I...", "update" for anything else.
  static std::string RetornaOperacao(const std::string& operacao);
  // {"documento":..,"operacao":..,"id_integracao":<number>}; raises
  // core::EConvertError when `idIntegracao` is not a number.
  static TJson RetornaHeadJson(const std::string& documento, const std::string& operacao,
                               const std::string& idIntegracao);

  // Sends `json` to the resource `servico` of the API `nomeApi`: the first
  // letter of `operacao` chooses the method ("I" POST, "U" PUT, "D" DELETE;
  // any other sends nothing), that of `metodoLog` the log row's operation
  // word; `idIntegracao` is the log row's key. `statusCode` receives the
  // HTTP status. With `jsonRetorno` = "N" the result is "OK" when the reply's
  // status is "OK"; otherwise the result is the reply text.
  // An HTTP error status comes back as its body ("403 : Permissão negada" in
  // the error document for an empty 403); any other failure is logged and
  // then raised as core::Exception with its message. An API that is not
  // found or has no address gives the error document "URL API não
  // informado." without any request or log row.
  std::string RequestJson(const std::string& nomeApi, const std::string& operacao, const std::string& servico,
                          const std::string& idIntegracao, const TJson& json, int& statusCode,
                          const std::string& metodoLog, const std::string& jsonRetorno);

  // The own connection; its DatabaseName is unique to this object.
  db::TDatabase Conexao;

private:
  struct Chamada;
  void GravaLogIntegracao(const Chamada& chamada, int codigo, const std::string& retorno,
                          const std::string& mensagem);
  double ProximoSequencial(const std::string& sequencia);
  void ConexaoAfterConnect(db::TDatabase& sender);
};

}  // namespace nf::integracoes
