// The trip-monitoring form's trip status (Pathfind's loading confirmation,
// release and its query; Trafegus's effective trip; Ravex's billed trip)
// as rows of one table run by one routine, and the Ravex fleet as rows of
// the request cycle.
#include <exception>

#include <nlohmann/json.hpp>

#include "integrations/ApoioConexao.h"
#include "integrations/IntegracaoMonitoramentoViagens.h"
#include "integrations/MonitoramentoInterno.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/net/Http.h"
#include "runtime/Library.h"

namespace nf::integracoes {

namespace {

using Json = nlohmann::ordered_json;
using monitoramento::CampoCorpo;
using monitoramento::DescricaoOperacao;
using monitoramento::Destino;
using monitoramento::Estilo;
using monitoramento::kDestaque;
using monitoramento::Nulo;
using monitoramento::Numero;
using monitoramento::Regra;
using monitoramento::Texto;
using monitoramento::TipoValor;

// The body a status step sends.
enum class Corpo {
  Nenhum,          // GET
  ObjetoVazio,     // {}
  TextoFixo,       // the row's fixed text
  Carregamento,    // [{"idRoute", "pois"}] from the POI query
  ViagemFaturada,  // the billed trip
};
// The sent JSON a log row or a failure record keeps.
enum class Enviado { Corpo, Endereco, ApenasUrl, Vazio };
// What makes the reply a success.
enum class Sucesso {
  Status,        // the HTTP status `statusSucesso`
  StatusDone,    // the reply's own member "status" is "DONE" (missing: a failure of the call)
  Ravex,         // HTTP 200 and "success" "true"
};
// What a reply that is no success does.
enum class Outra {
  Falha,           // a failure of the call
  Destaque,        // a highlight line; true
  VermelhoComLog,  // the reply in red, vMsgRetorno "Falha", a log row with its status; true
  VermelhoErro,    // the reply in red, vErro; true
};

}  // namespace

// One step as data: Passo reads the row from top to bottom, and a null pointer or -1 switches a
// part off. The texts are not copied, so they must outlive the row, as string literals do.
struct TF_IntegracaoMonitoramentoViagens::PassoViagem {
  const char* nome;          // vRecurso of the console checks
  // Shown before the console is checked, so it appears even for a step that then aborts.
  const char* linhaInicio;
  const char* metodo;
  const char* marcador;      // replaced in the address by ...
  // Goes together with marcador: Passo reopens Q_Romaneio only when this is set, and reads the
  // column only when marcador is.
  const char* colunaMarcador;  // ... this Q_Romaneio column
  const char* chaveAnexada;  // Q_ViagemFaturada's column appended to the address
  Corpo corpo;
  // Read for Corpo::TextoFixo alone; the other rows leave it null.
  const char* textoFixo;
  Sucesso sucesso;
  // Compared only under Sucesso::Status. Under the other two rules the value has no effect.
  int statusSucesso;
  int novoStatus;            // STATUS_MONITORAMENTO on success (-1: unchanged)
  // Independent of novoStatus: a step may store the trip's id and leave the status as it was.
  bool gravaIdViagem;        // ID_VIAGEM_MONITORAMENTO := the reply's "data"
  const char* linhaSucesso;
  ui::TColor corSucesso;
  const char* descricaoLog;
  // Used for the success row and also for the row that Outra::VermelhoComLog writes.
  Enviado enviadoLog;
  const char* chaveLog;      // Q_ViagemFaturada's column; "" an empty key; nullptr the load-list number
  Outra outra;
  // Read for Outra::Destaque alone.
  const char* linhaOutra;
  const char* recursoFalha;
  Enviado enviadoFalha;
  const char* identificadorFalha;
  const char* falhaAntes;    // + the reply + falhaDepois
  const char* falhaDepois;
  // Decides how a failed call leaves Passo: by Abort, or by returning false with vErro set.
  Estilo estilo;             // Aborta or Retorna (vErro)
  bool trafegus;             // vMsgRetorno "Sucesso" / "Falha"
  bool consoleSegue;         // a console failure gives false, sets vErro and goes on with the call
};

namespace {

// The billed trip's members, in order, from Q_ViagemFaturada.
enum class Fatura { Texto, Ponto, Servidor, ServidorMaisUm, Vazio, Falso, Verdadeiro };
// The column stays null for the kinds that take their value from the server's clock or from a
// constant.
struct MembroFatura {
  const char* membro;
  Fatura tipo;
  const char* coluna = nullptr;
};
// The members are sent in this order because the JSON type used here keeps insertion order. A new
// member needs just a row, unless its value is of a new kind.
constexpr MembroFatura kViagemFaturada[] = {
    {"identificador", Fatura::Texto, "IDENTIFICADOR"},
    {"estimativaInicio", Fatura::Servidor},
    {"estimativaFim", Fatura::ServidorMaisUm},
    {"temperaturaMinima", Fatura::Texto, "TEMPERATURAMINIMA"},
    {"temperaturaMaxima", Fatura::Texto, "TEMPERATURAMAXIMA"},
    {"produto", Fatura::Vazio},
    {"observacoes", Fatura::Vazio},
    {"tipo", Fatura::Texto, "TIPO"},
    {"pesoBrutoTotal", Fatura::Ponto, "PESOBRUTOTOTAL"},
    {"pesoLiquidoTotal", Fatura::Ponto, "PESOLIQUIDOTOTAL"},
    {"valor", Fatura::Ponto, "VALOR"},
    {"numeroOrdemCarregamento", Fatura::Vazio},
    {"kmEstimado", Fatura::Texto, "KMESTIMADO"},
    {"quantidadeCaixas", Fatura::Texto, "QUANTIDADECAIXAS"},
    {"possuiOrdemEspecial", Fatura::Falso},
    {"divisaoEmpresarial", Fatura::Texto, "DIVISAOEMPRESARIAL"},
    {"computarIndicador", Fatura::Verdadeiro},
    {"origemId", Fatura::Texto, "ORIGEMID"},
    {"destinoId", Fatura::Texto, "DESTINOID"},
    {"tabelaFreteId", Fatura::Texto, "TABELAFRETEID"},
    {"motoristaId", Fatura::Texto, "MOTORISTAID"},
    {"embarcadorId", Fatura::Texto, "ID_EMBARCADOR_RAVEX"},
    {"unidadeId", Fatura::Texto, "UNIDADEID"},
    {"cooperativaId", Fatura::Texto, "COOPERATIVAID"},
    {"transportadoraId", Fatura::Texto, "TRANSPORTADORAID"},
    {"veiculoId", Fatura::Texto, "VEICULOID"},
    {"viagemPlanejadaId", Fatura::Texto, "VIAGEMPLANEJADAID"},
    {"projetoId", Fatura::Texto, "PROJETOID"},
};

// Replaces the first comma only, "1500,75" becoming "1500.75", so it expects a value without
// thousands separators. A text with no comma passes unchanged.
std::string ComPonto(std::string v) {
  if (auto k = v.find(','); k != std::string::npos) v[k] = '.';
  return v;
}

}  // namespace

// Runs one step: console check, address, body, call, judgement of the reply, then the load list's
// columns and the log row. A true result does not always mean success, since some replies that are
// no success are shown and still return true. Callers that need to know also have vErro and
// vMsgRetorno.
bool TF_IntegracaoMonitoramentoViagens::Passo(const PassoViagem& p, double AIdAPI, const std::string& ARecurso) {
  exibirLog(p.linhaInicio, ui::clBlack);
  AbreConsole(AIdAPI, ARecurso);
  bool resultado = true;
  if (!ConsoleValido(AIdAPI, ARecurso, p.nome)) {
    if (!p.consoleSegue) core::Abort();
    // The call still goes out and its effects are recorded, but this false is kept and returned
    // even when the reply is a success.
    resultado = false;
  }
  // Closed and reopened so that the marker's value is read for the current load list and not for
  // one opened earlier.
  if (p.colunaMarcador) {
    Q_Romaneio.Close();
    Q_Romaneio.ParamByName("CODIGO_EMPRESA").SetAsInteger(vCodigoEmpresa);
    Q_Romaneio.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(vSequencialRomaneio);
    Q_Romaneio.Open();
  }
  std::string url = Texto(Q_ParametrosIntegracao, "RECURSO");
  // The column's value is encoded because it becomes part of the address.
  if (p.marcador) url = core::StringReplace(url, p.marcador, net::UrlEncode(Texto(Q_Romaneio, p.colunaMarcador)));
  if (p.chaveAnexada) url += net::UrlEncode(Texto(Q_ViagemFaturada, p.chaveAnexada));

  // Stays empty for a GET; the log helper below turns that into "{}".
  std::string corpo;
  switch (p.corpo) {
    case Corpo::Nenhum: break;
    case Corpo::ObjetoVazio: corpo = "{}"; break;
    case Corpo::TextoFixo: corpo = p.textoFixo; break;
    case Corpo::Carregamento: {
      db::TQuery& poi = Q_ValidaRotaMonitoramentoPOI;
      Json objeto = Json::object();
      // Read before the loop below, which leaves the cursor past the last row.
      objeto["idRoute"] = Texto(poi, "ROTA_MONITORAMENTO_ID");
      Json pois = Json::array();
      // A query that is not open gives an empty "pois" list instead of a failure.
      if (poi.Active())
        for (; !poi.Eof(); poi.Next()) pois.push_back(Texto(poi, "ROTA_MONITORAMENTO_POI"));
      objeto["pois"] = pois;
      // The service gets a list even for a single route, for example
      // [{"idRoute":"7","pois":["1","2"]}].
      corpo = Json::array({objeto}).dump();
      break;
    }
    case Corpo::ViagemFaturada: {
      // Read once for both estimates, so that the end falls exactly one day after the start.
      const core::TDateTime servidor = RetornaDataServidor();
      Json o = Json::object();
      for (const MembroFatura& m : kViagemFaturada) {
        switch (m.tipo) {
          case Fatura::Texto: o[m.membro] = Texto(Q_ViagemFaturada, m.coluna); break;
          // Sent as a JSON string, not as a number; only the decimal mark changes.
          case Fatura::Ponto: o[m.membro] = ComPonto(Texto(Q_ViagemFaturada, m.coluna)); break;
          case Fatura::Servidor: o[m.membro] = core::IsoDateTimeZ(servidor); break;
          case Fatura::ServidorMaisUm: o[m.membro] = core::IsoDateTimeZ(servidor + 1.0); break;
          case Fatura::Vazio: o[m.membro] = ""; break;
          case Fatura::Falso: o[m.membro] = false; break;
          case Fatura::Verdadeiro: o[m.membro] = true; break;
        }
      }
      corpo = o.dump();
      break;
    }
  }
  // Captures by reference, so the log and failure records see the final address and body. It must
  // not be called before both are complete.
  auto enviado = [&](Enviado e) -> std::string {
    switch (e) {
      case Enviado::Corpo: return corpo.empty() ? "{}" : corpo;
      case Enviado::Endereco: return url;
      case Enviado::ApenasUrl: return "Apenas url: " + url;
      case Enviado::Vazio: return "{}";
    }
    return "";
  };
  std::string chave = Numero(vSequencialRomaneio);
  // Null keeps the load-list number, an empty text gives an empty key, and anything else names the
  // column to read. The test on the first character tells the last two apart.
  if (p.chaveLog) chave = *p.chaveLog ? Texto(Q_ViagemFaturada, p.chaveLog) : std::string();

  // Lives outside the try because the handler reads its text and status to choose the message.
  Resposta resposta;
  try {
    // A null body means none is sent. An empty object is a real body, so Corpo::ObjetoVazio does
    // pass one.
    resposta = Troca(p.metodo, url, p.corpo == Corpo::Nenhum ? nullptr : &corpo);
    Json j;
    // A reply that is not JSON is not yet a failure: under Sucesso::Status an empty body with the
    // expected status is a success. Parsing therefore has its own handler.
    bool json = true;
    try {
      j = Json::parse(resposta.texto);
    } catch (const nlohmann::json::exception&) {
      json = false;
    }
    // A list or a bare value is a failure even when the HTTP status is the expected one.
    if (json && !j.is_object()) throw core::Exception(resposta.texto);
    bool ok = false;
    switch (p.sucesso) {
      case Sucesso::Status: ok = resposta.status == p.statusSucesso; break;
      case Sucesso::StatusDone:
        // A reply without the member says nothing about the release and counts as a failed call.
        // One with another value means the release is still pending, and p.outra decides what
        // happens.
        if (!json || !j.contains("status")) throw core::Exception(resposta.texto);
        // The type is tested first because get would throw on a member that is not a string.
        ok = j["status"].is_string() && j["status"].get<std::string>() == "DONE";
        break;
      case Sucesso::Ravex:
        ok = resposta.status == 200 && getCamposJsonString(resposta.texto, "success") == "true";
        break;
    }
    // From here on, none of the branches changes the load list: its status and trip id stay as
    // they were, and vStatusCode is not updated.
    if (!ok) {
      switch (p.outra) {
        // Caught by this method's own handler below, which records the failure and applies
        // p.estilo.
        case Outra::Falha: throw core::Exception(resposta.texto);
        case Outra::Destaque: exibirLog(p.linhaOutra, kDestaque); return resultado;
        case Outra::VermelhoComLog:
          exibirLog(resposta.texto, ui::clRed);
          vMsgRetorno = "Falha";
          // Carries the same description as the success row, so the reply and its status are what
          // tell them apart.
          GravaLogIntegracao(ARecurso, AIdAPI, 0, p.descricaoLog, chave, enviado(p.enviadoLog), resposta.texto,
                             resposta.status);
          return resultado;
        case Outra::VermelhoErro:
          exibirLog(resposta.texto, ui::clRed);
          vErro = true;
          return resultado;
      }
    }
    vStatusCode = resposta.status;
    // Any value from 0 up is written; a row with -1 skips the update.
    if (p.novoStatus >= 0) {
      apoio::Consulta u(kDataBase);
      u.Linha("UPDATE KORVA_VEN.ROMANEIO SET STATUS_MONITORAMENTO = :STATUS WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO");
      u.q.ParamByName("STATUS").SetAsString(std::to_string(p.novoStatus));
      u.q.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(vSequencialRomaneio);
      u.q.ExecSQL();
    }
    if (p.gravaIdViagem) {
      apoio::Consulta u(kDataBase);
      u.Linha("UPDATE KORVA_VEN.ROMANEIO SET ID_VIAGEM_MONITORAMENTO = :ID WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO");
      // The reply's "data" is stored as text, in the form getCamposJsonString returns it.
      u.q.ParamByName("ID").SetAsString(getCamposJsonString(resposta.texto, "data"));
      u.q.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(vSequencialRomaneio);
      u.q.ExecSQL();
    }
    exibirLog(p.linhaSucesso, p.corSucesso);
    if (p.trafegus) vMsgRetorno = "Sucesso";
    // Written after the updates, so this success row implies that the load list's columns were
    // changed without error.
    GravaLogIntegracao(ARecurso, AIdAPI, 0, p.descricaoLog, chave, enviado(p.enviadoLog), resposta.texto,
                       resposta.status);
    return resultado;
  } catch (const core::EDatabaseError&) {
    // By this point the service has usually answered, so an error of our own database is not
    // recorded as a failed call. It goes on to the caller, and this handler must stay ahead of the
    // general one, which would otherwise take it if the type derives from std::exception.
    throw;
  } catch (const std::exception& e) {
    PreencheFalha(resposta.status, p.recursoFalha, enviado(p.enviadoFalha), p.identificadorFalha);
    if (p.trafegus) vMsgRetorno = "Falha";
    // With no text and no status there was no reply to show, so the exception's own message is
    // used. In the other cases the reply is more useful.
    const std::string motivo = resposta.texto.empty() && resposta.status == 0 ? std::string(e.what()) : resposta.texto;
    exibirLog(std::string(p.falhaAntes) + monitoramento::MascaraSegredos(motivo) + p.falhaDepois, ui::clRed);
    if (p.estilo == Estilo::Aborta) core::Abort();
    // Reached only for the style that returns; the caller learns of the failure from vErro and the
    // false result.
    vErro = true;
    return false;
  }
}

// Success is HTTP 200 and sets the status to 1. Any other reply is a failure and aborts, leaving
// the status untouched. The row is static, so it is built on the first call and shared by later
// ones.
bool TF_IntegracaoMonitoramentoViagens::ConfirmarCarregamento(double AIdAPI, const std::string& ARecurso) {
  static const PassoViagem p{
      .nome = "confirmarCarregamento", .linhaInicio = "Enviando Carregamento dos Pedidos", .metodo = "POST",
      .marcador = nullptr, .colunaMarcador = nullptr, .chaveAnexada = nullptr, .corpo = Corpo::Carregamento,
      .textoFixo = nullptr, .sucesso = Sucesso::Status, .statusSucesso = 200, .novoStatus = 1,
      .gravaIdViagem = false, .linhaSucesso = "Carregamento de Pedidos confirmado", .corSucesso = ui::clGreen,
      .descricaoLog = "Confirmação de Careregamento Concluído", .enviadoLog = Enviado::Corpo, .chaveLog = nullptr,
      .outra = Outra::Falha, .linhaOutra = nullptr, .recursoFalha = "confirmarCarregamento",
      .enviadoFalha = Enviado::Corpo, .identificadorFalha = "Confirmação de Careregamento Pendente",
      .falhaAntes = "Atenção! Falha na Confirmação do Carregamento de Pedidos - ",
      .falhaDepois = ", verique no console de integração", .estilo = Estilo::Aborta, .trafegus = false,
      .consoleSegue = false};
  return Passo(p, AIdAPI, ARecurso);
}

// HTTP 202 says that the request was taken, not that the trip is released. The status therefore
// goes to 2, and ConsultarLiberacaoViagem moves it to 3 once the service reports the release as
// done.
bool TF_IntegracaoMonitoramentoViagens::LiberarViagem(double AIdAPI, const std::string& ARecurso) {
  static const PassoViagem p{
      .nome = "liberarViagem", .linhaInicio = "Enviando Liberação de Viagem", .metodo = "POST",
      .marcador = ":idRoute", .colunaMarcador = "ROTA_MONITORAMENTO_ID", .chaveAnexada = nullptr,
      .corpo = Corpo::ObjetoVazio, .textoFixo = nullptr, .sucesso = Sucesso::Status, .statusSucesso = 202,
      .novoStatus = 2, .gravaIdViagem = false,
      .linhaSucesso = "Liberação de Viagem enviada, utilize o botão Resolve para verificar se a Viagem foi Liberada "
                      "pelo sistema de monitoramento",
      .corSucesso = kDestaque, .descricaoLog = "Liberação de Viagem Concluído", .enviadoLog = Enviado::Endereco,
      .chaveLog = nullptr, .outra = Outra::Falha, .linhaOutra = nullptr, .recursoFalha = "confirmarCarregamento",
      .enviadoFalha = Enviado::ApenasUrl, .identificadorFalha = "Liberação de Viagem Pendente",
      .falhaAntes = "Atenção! Falha na Liberação da Viagem - ", .falhaDepois = "", .estilo = Estilo::Aborta,
      .trafegus = false, .consoleSegue = false};
  return Passo(p, AIdAPI, ARecurso);
}

// Can be repeated until the release is done: while "status" is something other than "DONE" it
// shows a highlight line, changes nothing and returns true. Only "DONE" writes status 3.
bool TF_IntegracaoMonitoramentoViagens::ConsultarLiberacaoViagem(double AIdAPI, const std::string& ARecurso) {
  static const PassoViagem p{
      .nome = "ConsultarLiberacaoViagem", .linhaInicio = "Consultando Liberação de Viagem", .metodo = "GET",
      .marcador = ":idRoute", .colunaMarcador = "ROTA_MONITORAMENTO_ID", .chaveAnexada = nullptr,
      .corpo = Corpo::Nenhum, .textoFixo = nullptr, .sucesso = Sucesso::StatusDone, .statusSucesso = 0,
      .novoStatus = 3, .gravaIdViagem = false, .linhaSucesso = "Processo de Liberação de Viagem Concluído",
      .corSucesso = ui::clGreen, .descricaoLog = "Processo de Liberação de Viagem Concluído",
      .enviadoLog = Enviado::Endereco, .chaveLog = nullptr, .outra = Outra::Destaque,
      .linhaOutra = "Processo de Liberação Viagem pendente no Pathfind", .recursoFalha = "confirmarCarregamento",
      .enviadoFalha = Enviado::ApenasUrl, .identificadorFalha = "Processo de Liberação de Viagem Pendente",
      .falhaAntes = "Atenção! Falha na Liberação da Viagem - ", .falhaDepois = "", .estilo = Estilo::Aborta,
      .trafegus = false, .consoleSegue = false};
  return Passo(p, AIdAPI, ARecurso);
}

// Success is HTTP 201. Another status is shown in red and logged, sets vMsgRetorno to "Falha" and
// still returns true, so the caller must read vMsgRetorno and not just the result.
bool TF_IntegracaoMonitoramentoViagens::AtualizarViagem(double AIdAPI, const std::string& ARecurso) {
  static const PassoViagem p{
      .nome = "AtualizarViagem", .linhaInicio = "Efetivando Viagem", .metodo = "PUT", .marcador = ":id_viagem",
      .colunaMarcador = "ID_VIAGEM_TRAFEGUS", .chaveAnexada = nullptr, .corpo = Corpo::TextoFixo,
      .textoFixo = R"( {"status_viagem": {"id_novo_status": 1}})", .sucesso = Sucesso::Status,
      .statusSucesso = 201, .novoStatus = 2, .gravaIdViagem = false, .linhaSucesso = "Viagem Efetivada com sucesso!",
      .corSucesso = ui::clGreen, .descricaoLog = "Efetivando viagem", .enviadoLog = Enviado::Vazio,
      .chaveLog = nullptr, .outra = Outra::VermelhoComLog, .linhaOutra = nullptr, .recursoFalha = "efetivarviagem",
      .enviadoFalha = Enviado::Vazio, .identificadorFalha = "Efetivando viagem Pendente",
      .falhaAntes = "Atenção! Falha na efetivação da viagem - ", .falhaDepois = "", .estilo = Estilo::Aborta,
      .trafegus = true, .consoleSegue = false};
  return Passo(p, AIdAPI, ARecurso);
}

bool TF_IntegracaoMonitoramentoViagens::localizarViagemFaturadaIdentificador(double AIdAPI,
                                                                              const std::string& ARecurso) {
  // A transshipment, a load list with a returned invoice or a cancelled one
  // has no billed trip: nothing is looked up nor sent for it.
  if (!Q_ViagemFaturada.Active() || Q_ViagemFaturada.IsEmpty()) {
    // Leaves before Passo, because the row below takes both the end of the address and the log key
    // from this dataset's IDENTIFICADOR.
    PreencheFalha(999, "localizarViagemFaturadaIdentificador", "", "Localiza Viagem Faturada Pendente");
    exibirLog("Atenção! Romaneio " + Numero(vSequencialRomaneio) +
                  " sem viagem faturada para o Ravex (transbordo, nota devolvida ou romaneio cancelado).",
              ui::clRed);
    vErro = true;
    return false;
  }
  // Not finding the trip is an ordinary outcome here: a highlight line, with vErro untouched.
  // Found and not found give the same result, and neither changes the load list.
  static const PassoViagem p{
      .nome = "localizarViagemFaturadaIdentificador", .linhaInicio = "Localizando Viagem Faturada", .metodo = "GET",
      .marcador = nullptr, .colunaMarcador = nullptr, .chaveAnexada = "IDENTIFICADOR", .corpo = Corpo::Nenhum,
      .textoFixo = nullptr, .sucesso = Sucesso::Ravex, .statusSucesso = 200, .novoStatus = -1,
      .gravaIdViagem = false, .linhaSucesso = "Viagem Faturada encontrada", .corSucesso = ui::clGreen,
      .descricaoLog = "Localiza Viagem Faturada", .enviadoLog = Enviado::Vazio, .chaveLog = "IDENTIFICADOR",
      .outra = Outra::Destaque, .linhaOutra = "Viagem Faturada não encontrada",
      .recursoFalha = "localizarViagemFaturadaIdentificador", .enviadoFalha = Enviado::Vazio,
      .identificadorFalha = "Localiza Viagem Faturada Pendente",
      .falhaAntes = "Atenção! Falha no Localiza Viagem Faturada - ",
      .falhaDepois = ", verifique no console de integração", .estilo = Estilo::Retorna, .trafegus = false,
      .consoleSegue = true};
  return Passo(p, AIdAPI, ARecurso);
}

// On success the id in the reply's "data" is stored in the load list and STATUS_MONITORAMENTO is
// left alone. A refusal by the service sets vErro but does not make the result false, so the
// caller has to check vErro. The log key is empty, unlike the load-list number that the status
// steps use.
bool TF_IntegracaoMonitoramentoViagens::enviarViagemFaturada(double AIdAPI, const std::string& ARecurso) {
  static const PassoViagem p{
      .nome = "enviarViagemFaturada", .linhaInicio = "Enviando Viagem Faturada", .metodo = "POST",
      .marcador = nullptr, .colunaMarcador = nullptr, .chaveAnexada = nullptr, .corpo = Corpo::ViagemFaturada,
      .textoFixo = nullptr, .sucesso = Sucesso::Ravex, .statusSucesso = 200, .novoStatus = -1,
      .gravaIdViagem = true, .linhaSucesso = "Viagem Faturada enviada com sucesso", .corSucesso = ui::clGreen,
      .descricaoLog = "Confirmação de Envio de Viagem Faturada Concluído", .enviadoLog = Enviado::Corpo,
      .chaveLog = "", .outra = Outra::VermelhoErro, .linhaOutra = nullptr, .recursoFalha = "enviarViagemFaturada",
      .enviadoFalha = Enviado::Corpo, .identificadorFalha = "Envio de Viagem Faturada Pendente",
      .falhaAntes = "Atenção! Falha no Envio de Viagem Faturada - ",
      .falhaDepois = ", verique no console de integração", .estilo = Estilo::Retorna, .trafegus = false,
      .consoleSegue = true};
  return Passo(p, AIdAPI, ARecurso);
}

// --- Ravex fleet ---------------------------------------------------------------------------------

namespace {

// The common ending of the failure lines of the four operations below.
constexpr const char* kVerifique = ", verifique no console de integração";

// The description is built on the first call and lives until the program ends, so returning a
// reference is sound. It names ID_INTEGRACAO_RAVEX of the vehicle type's own row as the place for
// the id found in the reply's "data".
const DescricaoOperacao& OperacaoEnviarTipoVeiculo() {
  static const DescricaoOperacao d{
      .nome = "enviarTipoVeiculo",
      .linhaInicio = "Enviando Tipo Veículo...",
      .dataset = "Q_TipoVeiculo",
      .metodo = "POST",
      .corpo = {CampoCorpo{"nome", "NOME"}, CampoCorpo{"peso", "PESO"}, CampoCorpo{"cubagem", "CUBAGEM"},
                CampoCorpo{"tara", "TARA"}, CampoCorpo{"descricao", "", TipoValor::Texto, true},
                CampoCorpo{"ehCavalo", "0", TipoValor::Booleano, true}},
      .regra = Regra::Ravex,
      .membroId = "data",
      .destino = Destino::Tabela,
      .colunaDestino = "ID_INTEGRACAO_RAVEX",
      .tabelaDestino = "KORVA_FRO.TIPO_FROTA",
      .colunaChaveTabela = "CODIGO_TIPO",
      .colunaChaveDataset = "CODIGO_TIPO",
      .descricaoLog = "Envio de Tipo Veículo Concluído",
      .colunaChaveLog = "CODIGO_TIPO",
      .linhaSucesso = "Tipo Veículo enviado com sucesso...",
      .identificadorFalha = "Envio de Tipo Veículo Pendente",
      .falhaAntes = "Atenção! Falha no Envio do Tipo Veículo - ",
      .falhaDepois = kVerifique,
      .estilo = Estilo::Aborta,
  };
  return d;
}

// A lookup with GET, so it has no body; the CNPJ_CPF value goes in the address. The id comes from
// the reply's "id" member, where the other three operations read "data". The key of the owner's
// row and the log key both come from Q_Veiculo, although the operation's dataset is Q_TipoVeiculo.
const DescricaoOperacao& OperacaoLocalizarTransportadora() {
  static const DescricaoOperacao d{
      .nome = "localizarTransportadora",
      .linhaInicio = "Localizando Transportadora...",
      .dataset = "Q_TipoVeiculo",
      .metodo = "GET",
      .chaveAnexada = "CNPJ_CPF",
      .regra = Regra::Ravex,
      .membroId = "id",
      .destino = Destino::Tabela,
      .colunaDestino = "ID_INTEGRACAO_RAVEX",
      .tabelaDestino = "KORVA_FRO.PROPRIETARIO",
      .colunaChaveTabela = "CODIGO_PROPRIETARIO",
      .datasetChave = "Q_Veiculo",
      .colunaChaveDataset = "CODIGO_PROPRIETARIO",
      .descricaoLogDoId = true,
      .datasetChaveLog = "Q_Veiculo",
      .marcaTransportadora = true,
      .descricaoLog = "",
      .colunaChaveLog = "CODIGO_PROPRIETARIO",
      .linhaSucesso = "Atualização Transportadora enviado com sucesso...",
      .linhaNaoEncontrado = "",
      .identificadorFalha = "Consulta de Transportadora Pendente",
      .falhaAntes = "Atenção! Falha na Consulta da Transportadora - ",
      .falhaDepois = kVerifique,
      .estilo = Estilo::Aborta,
  };
  return d;
}

// The vehicle's body: the owner's id as "transportadoraId" and the type's as
// "tipoVeiculoId", for the registration and the update alike.
const DescricaoOperacao& OperacaoEnviarVeiculo() {
  // Registers the vehicle by POST and names its EQUIPAMENTO row as the place for the new id.
  // OperacaoAlterarVeiculo later appends that column's value to its address.
  static const DescricaoOperacao d{
      .nome = "enviarVeiculo",
      .linhaInicio = "Enviando Veículo",
      .dataset = "Q_Veiculo",
      .metodo = "POST",
      .corpo = {CampoCorpo{"transportadoraId", "TRANSPORTADORID"}, CampoCorpo{"tipoVeiculoId", "TIPOVEICULOID"},
                CampoCorpo{"frota", "FROTA"}, CampoCorpo{"placa", "PLACA"},
                CampoCorpo{"peso", "PESO", TipoValor::Ponto}, CampoCorpo{"cubagem", "CUBAGEM"},
                CampoCorpo{"tara", "TARA", TipoValor::Ponto}, CampoCorpo{"eixos", "TIPO_RODADO"},
                CampoCorpo{"spot", "0", TipoValor::Booleano, true},
                CampoCorpo{"estrangeiro", "0", TipoValor::Booleano, true}},
      .regra = Regra::Ravex,
      .membroId = "data",
      .destino = Destino::Tabela,
      .colunaDestino = "ID_INTEGRACAO_RAVEX",
      .tabelaDestino = "KORVA_FRO.EQUIPAMENTO",
      .colunaChaveTabela = "CODIGO_EQUIPAMENTO",
      .colunaChaveDataset = "CODIGO_EQUIPAMENTO",
      .descricaoLogDoId = true,
      .descricaoLog = "",
      .colunaChaveLog = "CODIGO_EQUIPAMENTO",
      .linhaSucesso = "Veículo enviado com sucesso...",
      .identificadorFalha = "Envio de Veículo Pendente",
      .falhaAntes = "Atenção! Falha no Envio do Veículo - ",
      .falhaDepois = kVerifique,
      .estilo = Estilo::Aborta,
  };
  return d;
}

// Updates by PUT a vehicle that is already registered: its address ends in ID_INTEGRACAO_RAVEX, so
// the id has to be in Q_Veiculo beforehand. The body is shorter than at registration, without
// "placa", "eixos" and "estrangeiro".
const DescricaoOperacao& OperacaoAlterarVeiculo() {
  static const DescricaoOperacao d{
      .nome = "alterarVeiculo",
      .linhaInicio = "Enviando Atualização Veículo...",
      .dataset = "Q_Veiculo",
      .metodo = "PUT",
      .chaveAnexada = "ID_INTEGRACAO_RAVEX",
      .corpo = {CampoCorpo{"transportadoraId", "TRANSPORTADORID"}, CampoCorpo{"tipoVeiculoId", "TIPOVEICULOID"},
                CampoCorpo{"frota", "FROTA"}, CampoCorpo{"peso", "PESO"}, CampoCorpo{"cubagem", "CUBAGEM"},
                CampoCorpo{"tara", "TARA"}, CampoCorpo{"spot", "0", TipoValor::Booleano, true}},
      .regra = Regra::Ravex,
      .membroId = "data",
      .destino = Destino::Tabela,
      .colunaDestino = "ID_INTEGRACAO_RAVEX",
      .tabelaDestino = "KORVA_FRO.EQUIPAMENTO",
      .colunaChaveTabela = "CODIGO_EQUIPAMENTO",
      .colunaChaveDataset = "CODIGO_EQUIPAMENTO",
      .descricaoLogDoId = true,
      .recursoFalha = "enviarPontoReferencia",
      .descricaoLog = "",
      .colunaChaveLog = "CODIGO_EQUIPAMENTO",
      .linhaSucesso = "Veículo enviado com sucesso...",
      .identificadorFalha = "Atualização de Veículo Pendente",
      .falhaAntes = "Atenção! Falha na Atualização do Veículo - ",
      .falhaDepois = kVerifique,
      .estilo = Estilo::Aborta,
  };
  return d;
}

}  // namespace

// This and the three methods below only choose a description; ExecutaOperacao runs the request
// cycle for all of them. A change to one operation belongs in its description, while a change
// there reaches every operation that uses it.
bool TF_IntegracaoMonitoramentoViagens::enviarTipoVeiculo(double AIdAPI, const std::string& ARecurso) {
  return ExecutaOperacao(OperacaoEnviarTipoVeiculo(), AIdAPI, ARecurso);
}
bool TF_IntegracaoMonitoramentoViagens::localizarTransportadora(double AIdAPI, const std::string& ARecurso) {
  return ExecutaOperacao(OperacaoLocalizarTransportadora(), AIdAPI, ARecurso);
}
bool TF_IntegracaoMonitoramentoViagens::enviarVeiculoRavex(double AIdAPI, const std::string& ARecurso) {
  return ExecutaOperacao(OperacaoEnviarVeiculo(), AIdAPI, ARecurso);
}
bool TF_IntegracaoMonitoramentoViagens::alterarVeiculoRavex(double AIdAPI, const std::string& ARecurso) {
  return ExecutaOperacao(OperacaoAlterarVeiculo(), AIdAPI, ARecurso);
}

}  // namespace nf::integracoes
