// TTramontaCheckoutConn: the own connection, the console lookups by API
// key, the REST call and this connection's log writer.
#include "integrations/TramontaCheckoutConn.h"

#include <cstdio>
#include <exception>

#include "integrations/ApoioConexao.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/db/Query.h"
#include "platform/net/Http.h"
#include "platform/net/Json.h"
#include "runtime/DataModule.h"
#include "runtime/Library.h"

namespace nf::integracoes {

namespace {

using apoio::Consulta;
using apoio::CortaUtf8;
using apoio::kTamanhoMensagem;
using apoio::Operacao;
using apoio::OperacaoDaLetra;

// What the REST client sends when a body has no type of its own.
constexpr const char* kTipoConteudoPadrao = "application/x-www-form-urlencoded";
constexpr const char* kSemEndereco = "URL API não informado.";
constexpr const char* kSemBanco = "Não foi possível conectar ao banco de dados.";

// A key written as a whole number.
bool ChaveInteira(const std::string& texto, long long& chave) {
  // Blanks around the number are ignored and one leading minus is allowed: " -42 " gives -42,
  // while "", "-", "+5" and "4a" are refused with `chave` untouched. The limit of 18 characters
  // keeps std::stoll inside the range of long long, so it cannot throw.
  std::string t = core::Trim(texto);
  if (t.empty() || t.size() > 18) return false;
  size_t i = t[0] == '-' ? 1 : 0;
  if (i == t.size()) return false;
  for (size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return false;
  chave = std::stoll(t);
  return true;
}


}  // namespace

// What one RequestJson call logs.
struct TTramontaCheckoutConn::Chamada {
  std::string idApi;
  std::string recurso;
  // Points at the entry OperacaoDaLetra returned, which has to outlive the log write.
  const Operacao* operacaoLog;
  std::string chave;
  std::string corpo;
};

TTramontaCheckoutConn::TTramontaCheckoutConn() : FDConnection(apoio::NomeBancoProprio("TramontaCheckout_Conn_")) {
  FDConnection.Name = "FDConnection";
  FDConnection.DriverName = "ORACLE";
  FDConnection.LoginPrompt = false;
  // The hook captures `this`, so the object must stay at its address while the connection can
  // open. FDConnectionBeforeConnect has no such hook: Banco() calls it itself.
  FDConnection.AfterConnect = [this](db::TDatabase&) { FDConnectionAfterConnect(); };
}

TTramontaCheckoutConn::~TTramontaCheckoutConn() { FDConnection.Close(); }

// This module runs in no application-server session, so the shared
// database's parameters are the one source.
void TTramontaCheckoutConn::FDConnectionBeforeConnect() {
  const db::TDatabase* compartilhado = db::FindDatabase(kDataBase);
  if (!compartilhado) throw core::EDatabaseError(kSemBanco);
  const core::TStringList& p = compartilhado->Params;
  // Checked before the own parameters are touched, so a shared connection not yet configured
  // leaves them as they were. Server and user must not be blank; the password may be empty.
  if (core::Trim(p.Values("SERVER NAME")).empty() || core::Trim(p.Values("USER NAME")).empty())
    throw core::EDatabaseError(kSemBanco);
  FDConnection.Params.Clear();
  for (const char* nome : {"SERVER NAME", "USER NAME", "PASSWORD"})
    FDConnection.Params.Add(std::string(nome) + "=" + p.Values(nome));
}

// Fires as part of opening, before Banco() has returned, so both steps take the name straight from
// FDConnection. Going through Banco() here could re-enter the opening.
void TTramontaCheckoutConn::FDConnectionAfterConnect() {
  apoio::HabilitaPapelKorvaUser(FDConnection.DatabaseName());
  Consulta c(FDConnection.DatabaseName());
  c.Linha("BEGIN KORVA.SET_NLS_PARAMETERS; END;");
  c.q.ExecSQL();
}

// The queries below get their database through here: it opens the connection on first use, or
// again after it was closed, and returns the name Consulta takes. The parameters have to be copied
// before Open(). A failure raises, and the next call tries again.
const std::string& TTramontaCheckoutConn::Banco() {
  if (!FDConnection.Connected()) {
    FDConnectionBeforeConnect();
    FDConnection.Open();
  }
  return FDConnection.DatabaseName();
}

bool TTramontaCheckoutConn::RecursoHabilitado(const std::string& idApi, const std::string& nomeRecurso) {
  long long chave = 0;
  // A key that is no whole number answers false before a connection is opened, whereas
  // RetornaNomeServico raises for the same key.
  if (!ChaveInteira(idApi, chave)) return false;
  Consulta c(Banco());
  c.Linha("SELECT COUNT(*) QUANTIDADE");
  c.Linha("  FROM KORVA_MAT.INTEGRACAO_API IA, KORVA_MAT.INTEGRACAO_RECURSO IR");
  c.Linha(" WHERE IA.ID_INTEGRACAO_API = :ID_INTEGRACAO_API");
  c.Linha("   AND IA.URL IS NOT NULL");
  c.Linha("   AND IR.ID_INTEGRACAO_API = IA.ID_INTEGRACAO_API");
  c.Linha("   AND UPPER(IR.NOME_RECURSO) = UPPER(:NOME_RECURSO)");
  c.q.ParamByName("ID_INTEGRACAO_API").SetAsInteger(chave);
  c.q.ParamByName("NOME_RECURSO").SetAsString(nomeRecurso);
  c.q.Open();
  // COUNT(*) yields one row even when nothing matches, so no empty check is needed. An API without
  // an address counts as zero even when the resource exists.
  return c.q.FieldByName("QUANTIDADE").AsInteger() > 0;
}

std::string TTramontaCheckoutConn::RetornaNomeServico(const std::string& idApi, const std::string& nomeRecurso) {
  long long chave = 0;
  if (!ChaveInteira(idApi, chave)) throw core::EConvertError("'" + idApi + "' não é um valor inteiro válido.");
  Consulta c(Banco());
  c.Linha("SELECT STORED_PROCEDURE");
  c.Linha("  FROM KORVA_MAT.INTEGRACAO_RECURSO");
  c.Linha(" WHERE ID_INTEGRACAO_API = :ID_INTEGRACAO_API");
  c.Linha("   AND UPPER(NOME_RECURSO) = UPPER(:NOME_RECURSO)");
  // Names are compared without regard to case, so several rows can match; the order makes the
  // lowest id win, the same row GravaLogIntegracao picks.
  c.Linha(" ORDER BY ID_INTEGRACAO_RECURSO");
  c.q.ParamByName("ID_INTEGRACAO_API").SetAsInteger(chave);
  c.q.ParamByName("NOME_RECURSO").SetAsString(nomeRecurso);
  c.q.Open();
  return c.q.IsEmpty() ? nomeRecurso : c.q.FieldByName("STORED_PROCEDURE").AsString();
}

std::string TTramontaCheckoutConn::RespostaExpirada() {
  // One clock reading is shared, so the three creation dates agree. The tree is filled from the
  // innermost object outwards because each one goes into its parent as it stands at that moment.
  const std::string agora = core::IsoDateTimeZ(core::Now());
  TJson pagamento = TJson::object();
  pagamento["$id"] = "3";
  pagamento["price"] = "0";
  pagamento["numberOfPayments"] = "1";
  pagamento["createdDate"] = agora;
  pagamento["status"] = "EXPIRED";
  TJson pedido = TJson::object();
  pedido["$id"] = "2";
  pedido["orderNumber"] = "";
  pedido["createdDate"] = agora;
  pedido["payment"] = pagamento;
  TJson raiz = TJson::object();
  raiz["$id"] = "1";
  raiz["productId"] = "";
  raiz["createdDate"] = agora;
  raiz["orders"] = TJson::array({pedido});
  return raiz.dump();
}

// Logging never makes a call fail: every failure in here is swallowed.
void TTramontaCheckoutConn::GravaLogIntegracao(const Chamada& chamada, int codigo, const std::string& retorno) {
  try {
    long long chaveApi = 0;
    // Nothing is logged for a call without a resource name, with a key that is no whole number or,
    // further down, for a resource not registered under the API.
    if (chamada.recurso.empty() || !ChaveInteira(chamada.idApi, chaveApi)) return;
    const std::string identificador = chamada.operacaoLog->palavraLog;  // no caller gives a prefix
    const SituacaoIntegracao& situacao = SituacaoPorCodigo(codigo);
    const std::string& banco = Banco();

    double idRecurso = 0;
    {
      Consulta c(banco);
      c.Linha("SELECT ID_INTEGRACAO_RECURSO FROM KORVA_MAT.INTEGRACAO_RECURSO");
      c.Linha(" WHERE ID_INTEGRACAO_API = :ID_INTEGRACAO_API");
      c.Linha("   AND UPPER(NOME_RECURSO) = UPPER(:NOME_RECURSO)");
      c.Linha(" ORDER BY ID_INTEGRACAO_RECURSO");
      c.q.ParamByName("ID_INTEGRACAO_API").SetAsInteger(chaveApi);
      c.q.ParamByName("NOME_RECURSO").SetAsString(chamada.recurso);
      c.q.Open();
      if (c.q.IsEmpty()) return;
      idRecurso = c.q.FieldByName("ID_INTEGRACAO_RECURSO").AsFloat();
    }

    double novo = 0;
    {
      Consulta c(banco);
      c.Linha("SELECT KORVA_MAT.SQ_INTEGRACAO_LOG.NEXTVAL SEQUENCIAL FROM DUAL");
      c.q.Open();
      // Drawn before the insert because the UPDATE that follows must address the same row.
      novo = c.q.FieldByName("SEQUENCIAL").AsFloat();
    }

    // Earlier pending rows of the same key stay pending: this writer never
    // resolves them.
    {
      Consulta c(banco);
      c.Linha("INSERT INTO KORVA_MAT.INTEGRACAO_LOG");
      c.Linha("  (ID_INTEGRACAO_LOG, ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG, IDENTIFICADOR, CHAVE, SITUACAO,");
      c.Linha("   RESOLVE_INTEGRACAO)");
      c.Linha("VALUES");
      c.Linha("  (:ID_INTEGRACAO_LOG, :ID_INTEGRACAO_RECURSO, :TIMESTAMP_LOG, :IDENTIFICADOR, :CHAVE, :SITUACAO,");
      c.Linha("   :RESOLVE_INTEGRACAO)");
      c.q.ParamByName("ID_INTEGRACAO_LOG").SetAsFloat(novo);
      c.q.ParamByName("ID_INTEGRACAO_RECURSO").SetAsFloat(idRecurso);
      c.q.ParamByName("TIMESTAMP_LOG").SetAsDateTime(core::Now());
      c.q.ParamByName("IDENTIFICADOR").SetAsString(identificador);
      c.q.ParamByName("CHAVE").SetAsString(chamada.chave);
      c.q.ParamByName("SITUACAO").SetAsString(situacao.situacao);
      c.q.ParamByName("RESOLVE_INTEGRACAO").SetAsInteger(situacao.resolve);
      c.q.ExecSQL();
    }
    {
      Consulta c(banco);
      c.Linha("UPDATE KORVA_MAT.INTEGRACAO_LOG");
      c.Linha("   SET JSON_ENVIO = :JSON_ENVIO, JSON_RETORNO = :JSON_RETORNO, MENSAGEM_RETORNO = :MENSAGEM_RETORNO");
      c.Linha(" WHERE ID_INTEGRACAO_LOG = :ID_INTEGRACAO_LOG");
      // The reply may hold bytes that are not UTF-8, so it goes through ValidUtf8 before the cut
      // to kTamanhoMensagem. The full text goes to JSON_RETORNO, the shortened one to
      // MENSAGEM_RETORNO.
      const std::string texto = net::ValidUtf8(retorno);
      c.q.ParamByName("JSON_ENVIO").SetAsMemo(net::ValidUtf8(chamada.corpo));
      c.q.ParamByName("JSON_RETORNO").SetAsMemo(texto);
      c.q.ParamByName("MENSAGEM_RETORNO").SetAsString(CortaUtf8(texto, kTamanhoMensagem));
      c.q.ParamByName("ID_INTEGRACAO_LOG").SetAsFloat(novo);
      c.q.ExecSQL();
    }
    {
      Consulta c(banco);
      c.Linha("UPDATE KORVA_MAT.INTEGRACAO_RECURSO");
      c.Linha("   SET PONTEIRO_INTEGRACAO = :PONTEIRO_INTEGRACAO, ULTIMA_MENSAGEM = :ULTIMA_MENSAGEM");
      c.Linha(" WHERE ID_INTEGRACAO_RECURSO = :ID_INTEGRACAO_RECURSO");
      c.q.ParamByName("PONTEIRO_INTEGRACAO").SetAsDateTime(core::Now());
      c.q.ParamByName("ULTIMA_MENSAGEM").SetAsString(situacao.resumo);
      c.q.ParamByName("ID_INTEGRACAO_RECURSO").SetAsFloat(idRecurso);
      c.q.ExecSQL();
    }
  } catch (...) {
  }
}

// Runs in three stages: read the API's address and credentials, send the request, log the outcome.
// A failure in the first two becomes an exception, and the outer handler turns it into the error
// JSON that is logged and returned, so callers compare the result with "OK". `operacao` picks the
// HTTP method while `metodoLog` picks the word in the log; `servico` goes into the address while
// `recurso` names the logged resource.
std::string TTramontaCheckoutConn::RequestJson(const std::string& idApi, const std::string& operacao,
                                               const std::string& servico, const std::string& recurso,
                                               const std::string& idIntegracao, const TJson& json,
                                               const std::string& parametro, int& statusCode,
                                               std::string& jsonRetorno, const std::string& metodoLog,
                                               TAutenticacao autenticacao, bool verificaVigencia,
                                               bool dataVigente) {
  jsonRetorno.clear();
  const Operacao& metodo = OperacaoDaLetra(operacao);
  Chamada chamada{.idApi = idApi,
                  .recurso = recurso,
                  .operacaoLog = &OperacaoDaLetra(metodoLog),
                  .chave = idIntegracao,
                  .corpo = json.dump()};
  std::string conteudo;  // the reply's body, as far as one was read
  // Remembered apart because the rethrow as core::Exception loses the original exception's type.
  bool recusada = false;
  try {
    std::string url, usuario, senha, token;
    try {
      long long chave = 0;
      bool achou = false;
      if (ChaveInteira(idApi, chave)) {
        Consulta c(Banco());
        c.Linha("SELECT URL, USUARIO, SENHA, TOKEN FROM KORVA_MAT.INTEGRACAO_API");
        c.Linha(" WHERE ID_INTEGRACAO_API = :ID_INTEGRACAO_API");
        c.q.ParamByName("ID_INTEGRACAO_API").SetAsInteger(chave);
        c.q.Open();
        achou = !c.q.IsEmpty() && !c.q.FieldByName("URL").IsNull();
        if (achou) {
          url = core::Trim(c.q.FieldByName("URL").AsString());
          // One trailing slash is dropped because one is added below: "base/" with service
          // "pedidos" and parameter "15" gives "base/pedidos/15"; without a parameter it ends at
          // "base/pedidos".
          if (!url.empty() && url.back() == '/') url.pop_back();
          usuario = core::Trim(c.q.FieldByName("USUARIO").AsString());
          senha = core::Trim(c.q.FieldByName("SENHA").AsString());
          token = core::Trim(c.q.FieldByName("TOKEN").AsString());
        }
      }
      if (!achou) {
        // Without a usable row no request goes out, so the status is set to 500 here to give the
        // log and the caller a code.
        statusCode = 500;
        jsonRetorno = ErroJson(kSemEndereco);
        throw core::Exception(kSemEndereco);
      }
    } catch (const core::EDatabaseError& e) {
      throw core::Exception(e.Message());
    }

    try {
      net::THttpClient http;
      if (autenticacao == TAutenticacao::OAUTH2) {
        http.Request.BearerToken = token;
      } else {
        http.Request.BasicAuthentication = true;
        http.Request.Username = usuario;
        http.Request.Password = senha;
      }
      http.Request.ContentType = kTipoConteudoPadrao;
      http.Request.Accept = "application/json, text/plain; q=0.9, text/html;q=0.8,";
      http.Request.UserAgent = "Embarcadero RESTClient/1.0";
      net::HttpRequest pedido;
      pedido.Method = metodo.metodo;
      pedido.Url = url + "/" + servico + (parametro.empty() ? "" : "/" + parametro);
      if (metodo.levaCorpo) {
        pedido.HasBody = true;
        pedido.Body = chamada.corpo;
        pedido.ContentType = "application/json";
      }
      net::HttpResponse resposta;
      try {
        resposta = http.Execute(pedido);
      } catch (const net::EHttpProtocolError& e) {
        // A status reported as an exception still carries a reply, which goes through the same
        // checks below as a normal one.
        resposta = e.Response();
      }
      conteudo = resposta.Body;
      jsonRetorno = conteudo;
      statusCode = resposta.StatusCode;
      if (statusCode > 299) {
        // A 404 with no body, when the caller asked for the validity check and passed
        // `dataVigente` as false, counts as an answer: the caller gets the expired order built
        // above and "OK", while statusCode stays 404 and the log records the empty reply. Any
        // other status above 299 fails, redirects included.
        if (verificaVigencia && conteudo.empty() && statusCode == 404 && !dataVigente) {
          jsonRetorno = RespostaExpirada();
        } else {
          throw core::Exception(conteudo);
        }
      }
    } catch (const std::exception& e) {
      // The type has to be read before the new exception replaces this one. The message quotes the
      // reply's body and not the text of `e`, so a failure without a reply leaves the prefix
      // alone.
      recusada = dynamic_cast<const net::EConnectionRefused*>(&e) != nullptr;
      throw core::Exception("Erro ao executar " + conteudo);
    }
    // That the log writer swallows its own failures matters here: an escaping exception would
    // reach the handler below, log again and turn an accepted call into an error.
    GravaLogIntegracao(chamada, statusCode, conteudo);
    return "OK";
  } catch (const std::exception& e) {
    const std::string resultado = ErroJson(net::ValidUtf8(e.what()));
    // A refused connection is logged under its own code; statusCode, which the caller sees, is
    // left as it was.
    GravaLogIntegracao(chamada, recusada ? kConexaoRecusada : statusCode, resultado);
    return resultado;
  }
}

}  // namespace nf::integracoes
