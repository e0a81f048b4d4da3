// TTramontaCheckoutConn: the REST connection of the card-payment checkout
// client. Like the webhook connection (Conexao.h) it reads an API's address
// and credentials from the integration console and logs every call in
// KORVA_MAT.INTEGRACAO_LOG, but it finds the API by its key, sends all five
// operation letters, authenticates by basic or bearer token, hands the reply
// back apart from the result and never raises out of RequestJson.
//
// One instance serves one checkout operation. Its database connection is
// its own, opened on first use (Banco()) with the server, user and password
// of the shared database (Database1); the checkout client runs all its
// queries on it, and every write through it takes effect at once, whatever
// the shared session's transaction does.
//
// Safety: the peer's certificate is always verified; the API's password and
// token go only into the request's Authorization header, never into a log
// row, a message or the statement log; the role password of the own
// connection is masked wherever a database error could quote it.
#pragma once
#include <string>

#include "integrations/Conexao.h"
#include "platform/db/Database.h"

namespace nf::integracoes {

enum class TAutenticacao { BASIC = 0, OAUTH2 = 1 };

class TTramontaCheckoutConn {
public:
  TTramontaCheckoutConn();  // does not connect yet
  ~TTramontaCheckoutConn();
  TTramontaCheckoutConn(const TTramontaCheckoutConn&) = delete;
  TTramontaCheckoutConn& operator=(const TTramontaCheckoutConn&) = delete;

  // The own connection's database name, connected: on first use it takes
  // Database1's SERVER NAME, USER NAME and PASSWORD, connects, enables the
  // application role and runs KORVA.SET_NLS_PARAMETERS. Raises
  // core::EDatabaseError "Não foi possível conectar ao banco de dados." when
  // Database1 names no server or no user; otherwise what connecting raises.
  const std::string& Banco();

  // True when the API with key `idApi` has an address and a resource named
  // `nomeRecurso` (any letter case). A key that is not a whole number has
  // no resource.
  bool RecursoHabilitado(const std::string& idApi, const std::string& nomeRecurso);
  // That resource's service path; `nomeRecurso` when there is none. Raises
  // core::EConvertError when `idApi` is not a whole number.
  std::string RetornaNomeServico(const std::string& idApi, const std::string& nomeRecurso);
  static std::string RetornaOperacao(const std::string& operacao) { return TConexao::RetornaOperacao(operacao); }
  static TJson RetornaHeadJson(const std::string& documento, const std::string& operacao,
                               const std::string& idIntegracao) {
    return TConexao::RetornaHeadJson(documento, operacao, idIntegracao);
  }

  // Calls the API `idApi` at its address + "/" + `servico` (+ "/" +
  // `parametro` when not empty) with the method of `operacao`'s letter
  // (I POST, U PUT, G GET, D DELETE, any other PATCH); POST, PUT and PATCH
  // carry `json` as an application/json body. `recurso` names the log's
  // resource (none: the call is not logged), `idIntegracao` the log's key,
  // `metodoLog` the log's operation word.
  // Result: "OK" after a 2xx reply, otherwise the error document (ErroJson)
  // of the failure: "URL API não informado." (status 500) for an API without
  // an address, "Erro ao executar " + the reply's body for a status above 299
  // or a failed exchange. `jsonRetorno` receives the reply's body (the error
  // document when there is no address). With `verificaVigencia` set, a 404
  // with an empty body while `dataVigente` is false counts as success and
  // `jsonRetorno` is RespostaExpirada(). `statusCode` receives the HTTP
  // status; it keeps its value when no reply came. Never raises.
  std::string RequestJson(const std::string& idApi, const std::string& operacao, const std::string& servico,
                          const std::string& recurso, const std::string& idIntegracao, const TJson& json,
                          const std::string& parametro, int& statusCode, std::string& jsonRetorno,
                          const std::string& metodoLog, TAutenticacao autenticacao, bool verificaVigencia,
                          bool dataVigente);

  // The reply of a link's payments that says the payment expired: every
  // value a string, dates of the local clock written with "Z".
  static std::string RespostaExpirada();

  db::TDatabase FDConnection;

private:
  struct Chamada;
  void GravaLogIntegracao(const Chamada& chamada, int codigo, const std::string& retorno);
  void FDConnectionBeforeConnect();
  void FDConnectionAfterConnect();
  bool preparada_ = false;
};

}  // namespace nf::integracoes
