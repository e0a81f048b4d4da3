// TConexao: lookups of the integration console, the HTTPS call and the log
// writer.
#include "integrations/Conexao.h"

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

// Both ends count as inside the range, so a single code is written with de equal to ate, as the
// row for the refused connection does.
struct FaixaSituacao {
  int de, ate;
  SituacaoIntegracao situacao;
};
// The first matching row wins and the ranges do not overlap; keep it so when adding one. Codes in
// the gaps, such as 100, 415 or 499, match no row and get kSituacaoDesconhecida. The 404 that
// RequestJson logs for its own failures falls in the 300 to 414 row, so it counts as pending.
constexpr FaixaSituacao kFaixas[] = {
    {.de = 200, .ate = 299, .situacao = {"Integração Concluida", "Integração OK", 0}},
    {.de = 300, .ate = 414, .situacao = {"Integração Pendente (Cliente)", "Integração com pendências", 1}},
    {.de = 500, .ate = 511, .situacao = {"Integração Pendente (Servidor)", "Integração com pendências", 1}},
    {.de = kConexaoRecusada,
     .ate = kConexaoRecusada,
     .situacao = {"Conexão Recusada (Servidor não está online)", "Não Houve Integração", 1}},
};
// A code outside the table stays pending (resolve 1) instead of passing for a finished call.
constexpr SituacaoIntegracao kSituacaoDesconhecida = {"ERRO DESCONHECIDO", "Integração com pendências", 1};

constexpr const char* kSequenciaLog = "korva_mat.sq_integracao_log";

// A string comes back without its JSON quotes; any other kind comes back as its JSON text, so the
// number 5 gives "5" and null gives "null".
std::string TextoJson(const net::Json& valor) { return valor.is_string() ? valor.get<std::string>() : valor.dump(); }

// The result of a reply that names its status ("N" mode): "OK", the reply
// itself when it has no status member, or the raised message.
std::string Desfecho(const std::string& resposta) {
  // A reply that cannot be parsed raises here; RequestJson holds the exception until the call's
  // row is written.
  net::Json lida = net::ParseJson(resposta);
  if (!lida.is_object()) throw net::EJsonError("Invalid JSON: not an object");
  auto status = lida.find("status");
  // RequestJson only searches the reply for the words, so "status" may sit in a nested object or
  // inside a value. Such a reply has no status of its own to judge and goes back unchanged.
  if (status == lida.end()) return resposta;
  // The comparison is exact: "ok" or "Success" counts as a failure and raises below.
  if (TextoJson(*status) == "OK") return "OK";
  auto mensagem = lida.find("message");
  throw core::Exception(mensagem != lida.end() ? TextoJson(*mensagem) : resposta);
}


}  // namespace

// Members appear in the order they are assigned, because TJson is the ordered kind. The text goes
// through ValidUtf8 first, since dump() throws on bytes that are not valid UTF-8, and this
// function often runs while another failure is being handled.
std::string ErroJson(const std::string& texto) {
  TJson erro = TJson::object();
  erro["errorCode"] = "404";
  erro["status"] = "Erro";
  erro["message"] = net::ValidUtf8(texto);
  return erro.dump();
}

// The reference points into a constant table with static storage, so callers may keep it. 200
// gives resolve 0, 503 gives resolve 1, and 10061 gives the refused-connection row.
const SituacaoIntegracao& SituacaoPorCodigo(int codigo) {
  for (const FaixaSituacao& f : kFaixas)
    if (codigo >= f.de && codigo <= f.ate) return f.situacao;
  return kSituacaoDesconhecida;
}

// What one RequestJson call logs with every row.
struct TConexao::Chamada {
  // Together with servico this leads RetornaRecurso to the resource name when the row is written.
  std::string nomeApi;
  std::string servico;
  // Points at the entry OperacaoDaLetra returned; it is not owned here and must outlive the call's
  // last log row.
  const Operacao* operacaoLog;
  // Half of the identity under which older pending rows are closed; the other half is the
  // operation word.
  std::string chave;
  // The document is serialised once, so the request and the log row come from the same text.
  std::string corpo;
};

// The values are copied from the shared database's parameters, so that database must be configured
// before a TConexao is created. AfterConnect has to be assigned before Open, because it is during
// the opening that the role is enabled; assigned later, the first log statements would run without
// it.
TConexao::TConexao() : Conexao(apoio::NomeBancoProprio("Webhooks_Conexao_")) {
  Conexao.Name = "Conexao";
  Conexao.DriverName = "ORACLE";
  Conexao.LoginPrompt = false;
  const core::TStringList& compartilhado = db::DatabaseByName(kDataBase).Params;
  for (const char* nome : {"SERVER NAME", "USER NAME", "PASSWORD", "DEFAULT COMPANY"})
    Conexao.Params.Add(std::string(nome) + "=" + compartilhado.Values(nome));
  Conexao.AfterConnect = [this](db::TDatabase& d) { ConexaoAfterConnect(d); };
  Conexao.Open();
}

TConexao::~TConexao() { Conexao.Close(); }

// Runs inside the constructor's Open, so a failure to enable the role leaves the constructor as an
// exception and no TConexao exists.
void TConexao::ConexaoAfterConnect(db::TDatabase&) {
  apoio::HabilitaPapelKorvaUser(Conexao.DatabaseName());
}

bool TConexao::RecursoHabilitado(const std::string& nomeApi, const std::string& nomeRecurso) {
  return ExisteRecursoIntegracao(nomeApi, nomeRecurso);
}

// The API name matches by containment, so "frete" finds an API called "API FRETE SUL". Several
// resources may match; the lowest id wins through the ORDER BY, which keeps the answer stable.
// RequestJson is stricter and wants the whole API name.
std::string TConexao::RetornaNomeServico(const std::string& nomeApi, const std::string& nomeRecurso) {
  Consulta c(kDataBase);
  c.Linha("SELECT IR.STORED_PROCEDURE");
  c.Linha("  FROM KORVA_MAT.INTEGRACAO_API IA, KORVA_MAT.INTEGRACAO_RECURSO IR");
  c.Linha(" WHERE UPPER(IR.NOME_RECURSO) = UPPER(:NOME_RECURSO)");
  c.Linha("   AND IR.ID_INTEGRACAO_API = IA.ID_INTEGRACAO_API");
  c.Linha("   AND INSTR(UPPER(IA.NOME), UPPER(:NOME_API)) > 0");
  c.Linha("   AND IA.URL IS NOT NULL");
  c.Linha(" ORDER BY IR.ID_INTEGRACAO_RECURSO");
  c.q.ParamByName("NOME_RECURSO").SetAsString(nomeRecurso);
  c.q.ParamByName("NOME_API").SetAsString(nomeApi);
  c.q.Open();
  return c.q.IsEmpty() ? nomeRecurso : c.q.FieldByName("STORED_PROCEDURE").AsString();
}

// The reverse lookup of RetornaNomeServico, on the same joins and ordering. Falling back to the
// path itself lets GravaLogIntegracao go on and search for a resource named like its path.
std::string TConexao::RetornaRecurso(const std::string& nomeApi, const std::string& servico) {
  Consulta c(kDataBase);
  c.Linha("SELECT IR.NOME_RECURSO");
  c.Linha("  FROM KORVA_MAT.INTEGRACAO_API IA, KORVA_MAT.INTEGRACAO_RECURSO IR");
  c.Linha(" WHERE UPPER(IR.STORED_PROCEDURE) = UPPER(:SERVICO)");
  c.Linha("   AND IR.ID_INTEGRACAO_API = IA.ID_INTEGRACAO_API");
  c.Linha("   AND INSTR(UPPER(IA.NOME), UPPER(:NOME_API)) > 0");
  c.Linha("   AND IA.URL IS NOT NULL");
  c.Linha(" ORDER BY IR.ID_INTEGRACAO_RECURSO");
  c.q.ParamByName("SERVICO").SetAsString(servico);
  c.q.ParamByName("NOME_API").SetAsString(nomeApi);
  c.q.Open();
  return c.q.IsEmpty() ? servico : c.q.FieldByName("NOME_RECURSO").AsString();
}

// Only the first character counts and it must be a capital: "Delete" gives "delete", while
// "delete" or an empty text gives "update".
std::string TConexao::RetornaOperacao(const std::string& operacao) {
  if (!operacao.empty() && operacao[0] == 'D') return "delete";
  if (!operacao.empty() && operacao[0] == 'I') return "insert";
  return "update";
}

TJson TConexao::RetornaHeadJson(const std::string& documento, const std::string& operacao,
                                const std::string& idIntegracao) {
  // The id's text goes out as the number's digits: it must be one number,
  // or it would change the document around it.
  net::Json numero;
  // A parse failure leaves numero null, so empty text, words and broken JSON all reach the single
  // check below. Valid JSON that is no number, such as "12" in quotes, fails there too.
  try {
    numero = net::ParseJson(core::Trim(idIntegracao));
  } catch (const net::EJsonError&) {
  }
  if (!numero.is_number())
    throw core::EConvertError("'" + idIntegracao + "' não é um número válido para id_integracao.");
  TJson head = TJson::object();
  head["documento"] = documento;
  head["operacao"] = operacao;
  // Built from the parsed number's own text and not from the argument: " 12 " enters the document
  // as 12, without quotes.
  head["id_integracao"] = TJson::parse(numero.dump());
  return head;
}

// On the own connection, like the rows it numbers: an id taken in the
// shared session's transaction could be taken again after that transaction
// is rolled back, while the row that used it stays.
double TConexao::ProximoSequencial(const std::string& sequencia) {
  // A sequence name cannot be a bind parameter, so it is joined into the statement; pass constants
  // such as kSequenciaLog, not outside text.
  std::string nome = core::Trim(sequencia);
  try {
    Consulta c(Conexao.DatabaseName());
    c.Linha("SELECT " + nome + ".NEXTVAL SEQUENCIAL FROM DUAL");
    c.q.Open();
    return c.q.FieldByName("SEQUENCIAL").AsFloat();
  } catch (const core::Exception&) {
    throw core::Exception("Sequence " + nome + " não existe!");
  }
}

void TConexao::GravaLogIntegracao(const Chamada& chamada, int codigo, const std::string& retorno,
                                  const std::string& mensagem) {
  const std::string identificador = chamada.operacaoLog->palavraLog;  // no caller gives a prefix
  // Looked up once, so the row's SITUACAO and RESOLVE_INTEGRACAO and the resource's summary all
  // come from the same table entry.
  const SituacaoIntegracao& situacao = SituacaoPorCodigo(codigo);

  // The resource row (any API: the service path decides).
  std::string nomeRecurso = RetornaRecurso(chamada.nomeApi, chamada.servico);
  double idRecurso = 0;
  {
    // Here the service has only to be contained in STORED_PROCEDURE, while RetornaRecurso compared
    // it whole. With no matching resource the call gets no log row, and the method leaves before a
    // sequence number is taken.
    Consulta c(Conexao.DatabaseName());
    c.Linha("SELECT ID_INTEGRACAO_RECURSO FROM KORVA_MAT.INTEGRACAO_RECURSO");
    c.Linha(" WHERE UPPER(NOME_RECURSO) = UPPER(:NOME_RECURSO)");
    c.Linha("   AND INSTR(UPPER(STORED_PROCEDURE), UPPER(:SERVICO)) > 0");
    c.Linha(" ORDER BY ID_INTEGRACAO_RECURSO");
    c.q.ParamByName("NOME_RECURSO").SetAsString(nomeRecurso);
    c.q.ParamByName("SERVICO").SetAsString(chamada.servico);
    c.q.Open();
    if (c.q.IsEmpty()) return;
    idRecurso = c.q.FieldByName("ID_INTEGRACAO_RECURSO").AsFloat();
  }

  double novo = ProximoSequencial(kSequenciaLog);

  // The newest call carries the pending state of its document and operation.
  int64_t resolvidas = 0;
  {
    // Suppose row 41 is pending (1) and this call is 42. Row 41 gets ID_RESOLVE_INTEGRACAO 42 and
    // RESOLVE_INTEGRACAO 0 whether or not call 42 succeeded; if it failed too, row 42 is inserted
    // with 1 and carries the pending state alone.
    Consulta c(Conexao.DatabaseName());
    c.Linha("UPDATE KORVA_MAT.INTEGRACAO_LOG");
    c.Linha("   SET ID_RESOLVE_INTEGRACAO = :ID_NOVO, RESOLVE_INTEGRACAO = 0");
    c.Linha(" WHERE ID_INTEGRACAO_RECURSO = :ID_RECURSO");
    c.Linha("   AND ID_INTEGRACAO_LOG < :ID_NOVO");
    c.Linha("   AND IDENTIFICADOR = :IDENTIFICADOR");
    c.Linha("   AND CHAVE = :CHAVE");
    c.Linha("   AND RESOLVE_INTEGRACAO = 1");
    c.q.ParamByName("ID_NOVO").SetAsFloat(novo);
    c.q.ParamByName("ID_RECURSO").SetAsFloat(idRecurso);
    c.q.ParamByName("IDENTIFICADOR").SetAsString(identificador);
    c.q.ParamByName("CHAVE").SetAsString(chamada.chave);
    c.q.ExecSQL();
    // Read straight after ExecSQL; the count decides below whether the resource's summary is
    // touched.
    resolvidas = c.q.RowsAffected();
  }

  {
    Consulta c(Conexao.DatabaseName());
    c.Linha("INSERT INTO KORVA_MAT.INTEGRACAO_LOG");
    c.Linha("  (ID_INTEGRACAO_LOG, ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG, IDENTIFICADOR, CHAVE, SITUACAO,");
    c.Linha("   JSON_ENVIO, JSON_RETORNO, MENSAGEM_RETORNO, RESOLVE_INTEGRACAO)");
    c.Linha("VALUES");
    c.Linha("  (:ID_INTEGRACAO_LOG, :ID_INTEGRACAO_RECURSO, :TIMESTAMP_LOG, :IDENTIFICADOR, :CHAVE, :SITUACAO,");
    c.Linha("   :JSON_ENVIO, :JSON_RETORNO, :MENSAGEM_RETORNO, :RESOLVE_INTEGRACAO)");
    c.q.ParamByName("ID_INTEGRACAO_LOG").SetAsFloat(novo);
    c.q.ParamByName("ID_INTEGRACAO_RECURSO").SetAsFloat(idRecurso);
    c.q.ParamByName("TIMESTAMP_LOG").SetAsDateTime(core::Now());
    c.q.ParamByName("IDENTIFICADOR").SetAsString(identificador);
    c.q.ParamByName("CHAVE").SetAsString(chamada.chave);
    c.q.ParamByName("SITUACAO").SetAsString(situacao.situacao);
    // Both memos pass through ValidUtf8, because a reply may hold bytes that are not UTF-8.
    c.q.ParamByName("JSON_ENVIO").SetAsMemo(net::ValidUtf8(chamada.corpo));
    c.q.ParamByName("JSON_RETORNO").SetAsMemo(net::ValidUtf8(retorno));
    // Without a separate message the reply itself is stored, cut to the column's size. The cut
    // comes after the UTF-8 clean-up, so the length is measured on the text that is stored.
    c.q.ParamByName("MENSAGEM_RETORNO")
        .SetAsString(CortaUtf8(net::ValidUtf8(mensagem.empty() ? retorno : mensagem), kTamanhoMensagem));
    c.q.ParamByName("RESOLVE_INTEGRACAO").SetAsInteger(situacao.resolve);
    c.q.ExecSQL();
  }

  // The summary moves only when this call closed no older pending row; a retry that closes one
  // leaves PONTEIRO_INTEGRACAO and ULTIMA_MENSAGEM as they were.
  if (resolvidas == 0) {
    Consulta c(Conexao.DatabaseName());
    c.Linha("UPDATE KORVA_MAT.INTEGRACAO_RECURSO");
    c.Linha("   SET PONTEIRO_INTEGRACAO = :PONTEIRO_INTEGRACAO, ULTIMA_MENSAGEM = :ULTIMA_MENSAGEM");
    c.Linha(" WHERE ID_INTEGRACAO_RECURSO = :ID_INTEGRACAO_RECURSO");
    c.q.ParamByName("PONTEIRO_INTEGRACAO").SetAsDateTime(core::Now());
    c.q.ParamByName("ULTIMA_MENSAGEM").SetAsString(situacao.resumo);
    c.q.ParamByName("ID_INTEGRACAO_RECURSO").SetAsFloat(idRecurso);
    c.q.ExecSQL();
  }
}

std::string TConexao::RequestJson(const std::string& nomeApi, const std::string& operacao,
                                  const std::string& servico, const std::string& idIntegracao, const TJson& json,
                                  int& statusCode, const std::string& metodoLog, const std::string& jsonRetorno) {
  // Two letters are read on purpose: metodoLog picks the word written to the log, operacao picks
  // the HTTP method through indice.
  Chamada chamada{.nomeApi = nomeApi,
                  .servico = servico,
                  .operacaoLog = &OperacaoDaLetra(metodoLog),
                  .chave = idIntegracao,
                  .corpo = json.dump()};
  const int indice = OperacaoDaLetra(operacao).indice;

  std::string url, usuario, senha;
  {
    // The whole name must match here, in any letter case. Both early exits happen before the try
    // block, so they write no log row and leave statusCode untouched.
    Consulta c(kDataBase);
    c.Linha("SELECT URL, USUARIO, SENHA FROM KORVA_MAT.INTEGRACAO_API");
    c.Linha(" WHERE UPPER(NOME) = UPPER(:NOME)");
    c.q.ParamByName("NOME").SetAsString(nomeApi);
    c.q.Open();
    if (c.q.IsEmpty() || c.q.FieldByName("URL").IsNull()) return ErroJson("URL API não informado.");
    url = c.q.FieldByName("URL").AsString();
    // One trailing slash is dropped because endereco adds its own: "base/" and "pedido" give
    // "base/pedido".
    if (!url.empty() && url.back() == '/') url.pop_back();
    usuario = core::Trim(c.q.FieldByName("USUARIO").AsString());
    senha = core::Trim(c.q.FieldByName("SENHA").AsString());
  }

  net::THttpClient http;
  http.Request.ContentType = "application/json";
  http.Request.CustomHeaders.Add("Content-Encoding: UTF-8");
  http.Request.Accept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
  http.Request.UserAgent = "Mozilla/3.0 (compatible; Indy Library)";
  http.Request.BasicAuthentication = true;
  http.Request.Username = usuario;
  http.Request.Password = senha;
  const std::string endereco = url + "/" + servico;

  // These two live outside the try so the handler at the end can tell a reply in the wrong form,
  // which is logged as received, from a failure without any reply.
  std::string retornoForaDoPadrao;
  bool temRetornoSalvo = false;
  try {
    std::string resposta;
    bool enviou = true;
    try {
      // The cases are the indice values of OperacaoDaLetra. With any other value resposta stays
      // empty, so the form check below fails and the call ends logged as 404 and raised.
      switch (indice) {
        case 0: resposta = http.Post(endereco, chamada.corpo, "application/json"); break;
        case 1: resposta = http.Put(endereco, chamada.corpo, "application/json"); break;
        case 3: resposta = http.Delete(endereco, chamada.corpo, "application/json"); break;
        default: enviou = false; break;  // no caller queries or patches through this client
      }
    } catch (const net::EHttpProtocolError& e) {
      // An HTTP error status is an answer, not a failure of the client: it is logged under its own
      // code and its body is returned instead of raised.
      statusCode = e.StatusCode();
      std::string resultado =
          statusCode == 403 && core::Trim(e.Body()).empty() ? ErroJson("403 : Permissão negada") : e.Body();
      GravaLogIntegracao(chamada, statusCode, "", "");
      return resultado;
    }
    // When nothing was sent the caller's statusCode keeps its old value.
    if (enviou) statusCode = http.ResponseCode();
    // Accepts replies that name the member in Portuguese: {"status":"OK","mensagem":"x"} passes
    // the check below as {"status":"OK","message":"x"}.
    resposta = core::StringReplace(resposta, "\"mensagem\"", "\"message\"");

    // A plain search in the text, before any parsing; only "N" mode reads the reply as JSON.
    if (resposta.find("status") != std::string::npos && resposta.find("message") != std::string::npos) {
      // The call's row is written once its outcome is known, so that a
      // failure read from the reply always gets its own row after it.
      std::string resultado = resposta;
      std::exception_ptr falha;
      if (jsonRetorno == "N") {
        try {
          resultado = Desfecho(resposta);
        } catch (const std::exception&) {
          falha = std::current_exception();
        }
      }
      GravaLogIntegracao(chamada, statusCode, resposta, "");
      // The outer handler catches this again and writes a second row. A reply with HTTP 200 and
      // status "Erro" thus leaves one row for 200 and then a pending one for 404 with the message.
      if (falha) std::rethrow_exception(falha);
      return resultado;
    }
    retornoForaDoPadrao = resposta;
    temRetornoSalvo = !resposta.empty();
    throw core::Exception(
        "Atenção Json fora do padrão esperado pelo Tramonta ERP! Campos esperados: status e message, por favor "
        "verifique!");
  } catch (const std::exception& e) {
    const std::string mensagem = net::ValidUtf8(e.what());
    const std::string resultado = temRetornoSalvo ? retornoForaDoPadrao : ErroJson(mensagem);
    // A refused connection is told from other failures by its exception type, so the log shows the
    // server as offline rather than as a client error.
    const int codigo = dynamic_cast<const net::EConnectionRefused*>(&e) ? kConexaoRecusada : 404;
    // With a saved reply the row keeps that reply and the message apart; otherwise the error
    // document fills both columns.
    GravaLogIntegracao(chamada, codigo, resultado, temRetornoSalvo ? mensagem : "");
    throw core::Exception(mensagem);
  }
}

}  // namespace nf::integracoes
