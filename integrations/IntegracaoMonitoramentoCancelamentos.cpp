// The trip-monitoring form's cancellations: Pathfind's release reversal,
// Trafegus's trip cancellation, Ravex's billed-trip cancellation, and the
// cancellation of a Ravex routing (its route, then its orders).
//
// The first three write a service's normal refusal in red and go on (true,
// no console row) and return false on any other failure; the routing pair
// ends with the silent abort.
#include <exception>

#include <nlohmann/json.hpp>

#include "integrations/ApoioConexao.h"
#include "integrations/IntegracaoMonitoramentoViagens.h"
#include "integrations/MonitoramentoInterno.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/net/Http.h"
#include "runtime/Library.h"

namespace nf::integracoes {

namespace {

using Json = nlohmann::ordered_json;
using monitoramento::MascaraSegredos;
using monitoramento::Nulo;
using monitoramento::Numero;
using monitoramento::Texto;
using monitoramento::Valor;

// Parses a reply and insists on a JSON object. Malformed text makes parse throw, and valid JSON of
// another kind, such as [] or "ok", is rejected with the reply itself as the message. It is called
// inside the callers' try blocks, so an unreadable reply takes the failure path and not the
// refusal path.
Json Objeto(const std::string& texto) {
  Json j = Json::parse(texto);
  if (!j.is_object()) throw core::Exception(texto);
  return j;
}

// Both conditions are needed: a 200 whose body has success false is still a refusal. The field is
// compared as text, since getCamposJsonString returns the value as a string.
bool SucessoRavex(int status, const std::string& texto) {
  return status == 200 && TF_IntegracaoMonitoramentoViagens::getCamposJsonString(texto, "success") == "true";
}

// The member "data" of a reply as text (a description of a console row).
std::string DataComoTexto(const Json& j) {
  // A missing or null member gives an empty description. A string is taken without its quotes and
  // anything else is dumped as JSON, so {"data":"ok"} gives ok and {"data":{"a":1}} gives {"a":1}.
  if (!j.contains("data") || j["data"].is_null()) return "";
  return j["data"].is_string() ? j["data"].get<std::string>() : j["data"].dump();
}

// The assignment is pasted into the SQL, so pass only literals written in the code, never a value
// from a reply or a screen. Only the key is bound as a parameter.
void AtualizaRomaneio(const char* atribuicao, double romaneio) {
  apoio::Consulta u(kDataBase);
  u.Linha(std::string("UPDATE KORVA_VEN.ROMANEIO SET ") + atribuicao);
  u.Linha(" WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO");
  u.q.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(romaneio);
  u.q.ExecSQL();
}

// Table and column names cannot be bound as parameters, so they are concatenated and must stay
// literals. The key value is bound. Clearing an id that is already NULL does no harm, so a repeat
// is harmless.
void LimpaId(const char* tabela, const char* coluna, const char* chave, double valor) {
  apoio::Consulta u(kDataBase);
  u.Linha(std::string("UPDATE ") + tabela + " SET " + coluna + " = NULL WHERE " + chave + " = :CHAVE");
  u.q.ParamByName("CHAVE").SetAsFloat(valor);
  u.q.ExecSQL();
}

}  // namespace

// Q_Romaneio is not reopened here, unlike in CancelarViagem: it must already stand on the load
// list in vSequencialRomaneio, because the URL takes its route id from the query while the update
// uses the member. A true result covers both acceptance and refusal, so it does not prove that the
// release was reversed.
bool TF_IntegracaoMonitoramentoViagens::ReverterLiberacaoViagem(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Cancelando Liberação de Viagem", ui::clBlack);
  AbreConsole(AIdAPI, ARecurso);
  // Stands outside the try, so the abort leaves the method directly instead of being turned into a
  // false result by the handler below.
  if (!ConsoleValido(AIdAPI, ARecurso, "ReverterLiberacaoViagem")) core::Abort();
  const std::string url = core::StringReplace(Texto(Q_ParametrosIntegracao, "RECURSO"), ":idRoute",
                                              net::UrlEncode(Texto(Q_Romaneio, "ROTA_MONITORAMENTO_ID")));
  const std::string corpo = "{}";
  // Declared before the try so that the handlers can read the status and text. If Troca throws,
  // the assignment never happens and they see the object as constructed here.
  Resposta r;
  try {
    r = Troca("POST", url, &corpo);
    const Json j = Objeto(r.texto);
    // A reply without status is a failure, while a status with any value other than REVERTED is a
    // refusal: the first returns false, the second true.
    if (!j.contains("status")) throw core::Exception(r.texto);
    // The type is tested first because get<std::string> throws on a non-string, which would turn a
    // refusal into a failure.
    if (j["status"].is_string() && j["status"].get<std::string>() == "REVERTED") {
      vStatusCode = r.status;
      AtualizaRomaneio("STATUS_MONITORAMENTO = 0", vSequencialRomaneio);
      exibirLog("Liberação de Viagem Cancelada", ui::clGreen);
      GravaLogIntegracao(ARecurso, AIdAPI, 0, "Processo de Cancelamento da Liberação de Viagem Concluído",
                         Numero(vSequencialRomaneio), url, r.texto, vStatusCode);
      return true;
    }
    exibirLog("statuscode: " + std::to_string(r.status) + " error: " + MascaraSegredos(r.texto), ui::clRed);
    return true;
  } catch (const core::EDatabaseError&) {
    // Database errors go on to the caller instead of being reported as a failed call to the
    // service, which may already have accepted the request. This handler has to precede the
    // general one, since handlers are tried in order.
    throw;
  } catch (const std::exception&) {
    // No console row is written on this path; the status, the request and the description are left
    // in members before returning false.
    vStatusCode = r.status;
    vJsonEnvio = "Apenas url: " + url;
    vIdentificador = "Processo de Cancelamento da Liberação de Viagem Pendente";
    exibirLog("Atenção! Falha no Cancelamento da Liberação da Viagem - " + MascaraSegredos(r.texto), ui::clRed);
    return false;
  }
}

bool TF_IntegracaoMonitoramentoViagens::CancelarViagem(double AIdAPI, const std::string& ARecurso) {
  // Reopened with the current company and load list so that the trip id put in the URL belongs to
  // the row updated later.
  Q_Romaneio.Close();
  Q_Romaneio.ParamByName("CODIGO_EMPRESA").SetAsInteger(vCodigoEmpresa);
  Q_Romaneio.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(vSequencialRomaneio);
  Q_Romaneio.Open();
  exibirLog("CancelarViagem", ui::clBlack);
  AbreConsole(AIdAPI, ARecurso);
  if (!ConsoleValido(AIdAPI, ARecurso, "CancelarViagem")) core::Abort();
  const std::string url = core::StringReplace(Texto(Q_ParametrosIntegracao, "RECURSO"), ":id_viagem",
                                              net::UrlEncode(Texto(Q_Romaneio, "ID_VIAGEM_TRAFEGUS")));
  const std::string corpo = R"( {"status_viagem": {"id_novo_status": 2}})";
  Resposta r;
  try {
    r = Troca("PUT", url, &corpo);
    // The result is dropped on purpose: the call only checks the reply, so even a 201 goes to the
    // failure handler when its body is not a JSON object.
    Objeto(r.texto);
    // Only 201 counts as accepted. A 200 with a valid object is shown in red, leaves the row
    // untouched and still returns true.
    if (r.status == 201) {
      vStatusCode = 201;
      AtualizaRomaneio("STATUS_MONITORAMENTO = 3", vSequencialRomaneio);
      exibirLog("Viagem Cancelada com sucesso!", ui::clGreen);
      vMsgRetorno = "Sucesso";
      GravaLogIntegracao(ARecurso, AIdAPI, 0, "Cancelamento viagem", Numero(vSequencialRomaneio), "{}", r.texto,
                         vStatusCode);
      return true;
    }
    exibirLog(MascaraSegredos(r.texto), ui::clRed);
    return true;
  } catch (const core::EDatabaseError&) {
    throw;
  } catch (const std::exception&) {
    PreencheFalha(r.status, "CancelarViagem", "{}", "Cancelamento viagem Pendente");
    exibirLog("Atenção! Falha no cancelamento da viagem - " + MascaraSegredos(r.texto) +
                  ", verique no console de integração",
              ui::clRed);
    return false;
  }
}

// Once the service accepts, the stored ids are cleared on the load list, its deliveries' orders,
// its invoices and their items. With two deliveries and one invoice of three items that is 1 + 2 +
// 1 + 3 = 7 updates. A refusal or failure clears none of them.
bool TF_IntegracaoMonitoramentoViagens::cancelarViagemFaturada(double AIdAPI, const std::string& ARecurso) {
  Q_ViagemFaturada.Close();
  Q_ViagemFaturada.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(vSequencialRomaneio);
  Q_ViagemFaturada.ParamByName("CODIGO_EMPRESA").SetAsInteger(vCodigoEmpresa);
  Q_ViagemFaturada.Open();
  exibirLog("Cancelando Viagem Faturada", ui::clBlack);
  AbreConsole(AIdAPI, ARecurso);
  if (!ConsoleValido(AIdAPI, ARecurso, "cancelarViagemFaturada")) core::Abort();
  const std::string url = core::StringReplace(Texto(Q_ParametrosIntegracao, "RECURSO"), ":id_viagem_monitoramento",
                                              net::UrlEncode(Texto(Q_ViagemFaturada, "ID_MONITORAMENTO")));
  const std::string corpo = R"({"motivoId":20020})";
  Resposta r;
  try {
    r = Troca("PUT", url, &corpo);
    Objeto(r.texto);
    if (SucessoRavex(r.status, r.texto)) {
      vStatusCode = 200;
      // Each id cleared by a statement of its own.
      AtualizaRomaneio("ID_VIAGEM_MONITORAMENTO = NULL", vSequencialRomaneio);
      // Opens the lists only after acceptance; the loops below walk them to find which rows to
      // clear.
      openQuerys("MonitoramentoRavex");
      for (Q_Entregas.First(); !Q_Entregas.Eof(); Q_Entregas.Next()) {
        vSequencialPedido = Valor(Q_Entregas, "SEQUENCIAL_PEDIDO");
        LimpaId("KORVA_VEN.PEDIDO", "ID_ENTREGA_MONITORAMENTO", "SEQUENCIAL_PEDIDO", vSequencialPedido);
      }
      for (Q_NotasFiscais.First(); !Q_NotasFiscais.Eof(); Q_NotasFiscais.Next()) {
        vSequencialNota = Valor(Q_NotasFiscais, "ID_NOTA_FISCAL");
        LimpaId("KORVA_NFE.NOTA_FISCAL", "ID_INTEGRACAO_MONITORAMENTO", "ID_NOTA_FISCAL", vSequencialNota);
        // Takes no argument, so the invoice it works for comes from member state. Keep it after
        // vSequencialNota is set and inside the loop, so that it runs again for each invoice.
        AbreItensNotasFiscais();
        // There is no First() here, unlike in the outer loops: the walk relies on the cursor
        // standing on the first item after the opening.
        for (; !Q_ItensNotasFiscais.Eof(); Q_ItensNotasFiscais.Next()) {
          vSequencialItemNota = Valor(Q_ItensNotasFiscais, "ID_ITEM_NOTA");
          LimpaId("KORVA_NFE.ITEM_NOTA", "ID_INTEGRACAO_MONITORAMENTO", "ID_ITEM_NOTA", vSequencialItemNota);
        }
      }
      exibirLog("Viagem Faturada cancelada com sucesso", ui::clGreen);
      GravaLogIntegracao(ARecurso, AIdAPI, 0, "Cancelamento Viagem Faturada Concluído", "", corpo, r.texto,
                         vStatusCode);
      return true;
    }
    if (getCamposJsonString(r.texto, "success") == "false") exibirLog(MascaraSegredos(r.texto), ui::clRed);
    return true;
  } catch (const core::EDatabaseError&) {
    throw;
  } catch (const std::exception&) {
    vStatusCode = r.status;
    vJsonEnvio = corpo;
    vIdentificador = "Envio de Viagem Faturada Pendente";
    exibirLog("Atenção! Falha no Cancelamento da Viagem Faturada - " + MascaraSegredos(r.texto) +
                  ", verique no console de integração",
              ui::clRed);
    return false;
  }
}

namespace {

// The key of a routing cancellation's console row: the vehicle of the
// vehicle send when that ran, else the routing return itself.
std::string ChaveRoteirizacao(TF_IntegracaoMonitoramentoViagens& t) {
  if (!Nulo(t.Q_Veiculo, "CODIGO_EQUIPAMENTO")) return Texto(t.Q_Veiculo, "CODIGO_EQUIPAMENTO");
  return Numero(t.vidRetornoRoteirizador);
}

}  // namespace

// Runs in two steps on the same routing id: the route first, then its orders through
// cancelarPedido. The route's own console row is written last, only after both were accepted.
// Unlike the three methods above, a refusal here is thrown as a failure and ends in the abort, and
// database errors take that same path.
bool TF_IntegracaoMonitoramentoViagens::cancelarRota(double AIdAPI, const std::string& ARecurso) {
  // Nothing in the module names the routing return: without one there is
  // nothing to cancel, and route "0" is never sent.
  if (vidRetornoRoteirizador == 0) {
    exibirLog("Atenção! Nenhuma roteirização informada para o cancelamento.", ui::clRed);
    return false;
  }
  exibirLog("Cancelando Rota...", ui::clBlack);
  AbreConsole(AIdAPI, ARecurso);
  if (!ConsoleValido(AIdAPI, ARecurso, "cancelarRota")) core::Abort();
  const std::string url = core::StringReplace(Texto(Q_ParametrosIntegracao, "RECURSO"), ":roteiro_integracao_ravex",
                                              net::UrlEncode(Numero(vidRetornoRoteirizador)));
  const std::string corpo = "{}";
  Resposta r;
  try {
    r = Troca("PUT", url, &corpo);
    const Json j = Objeto(r.texto);
    if (!SucessoRavex(r.status, r.texto)) throw core::Exception(r.texto);
    vStatusCode = r.status;
    // Kept in a local because cancelarPedido writes vStatusCode too, and the route's console row
    // has to carry the status of the route's own reply.
    const int status = r.status;
    if (cancelarPedido(AIdAPI, "cancelarPedido"))
      GravaLogIntegracao(ARecurso, AIdAPI, 0, DataComoTexto(j), ChaveRoteirizacao(*this), "{}", r.texto, status);
    return true;
  } catch (const std::exception&) {
    PreencheFalha(r.status, "cancelarRota", "{}", "Cancelamento da Roteirização Pendente");
    exibirLog("Atenção! Falha no Cancelamento da Roteirização - " + MascaraSegredos(r.texto) +
                  ", verifique no console de integração",
              ui::clRed);
    // The method has no return value past this point, so it relies on Abort never returning.
    core::Abort();
  }
}

// Uses the same placeholder and id as cancelarRota, but with the address configured for its own
// resource. It returns true or aborts, never false. When it aborts after cancelarRota's call, the
// service has already accepted the route's cancellation and nothing here restores it.
bool TF_IntegracaoMonitoramentoViagens::cancelarPedido(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Cancelando Pedidos...", ui::clBlack);
  AbreConsole(AIdAPI, ARecurso);
  if (!ConsoleValido(AIdAPI, ARecurso, "cancelarPedido")) core::Abort();
  const std::string url = core::StringReplace(Texto(Q_ParametrosIntegracao, "RECURSO"), ":roteiro_integracao_ravex",
                                              net::UrlEncode(Numero(vidRetornoRoteirizador)));
  const std::string corpo = "{}";
  Resposta r;
  try {
    r = Troca("PUT", url, &corpo);
    const Json j = Objeto(r.texto);
    if (!SucessoRavex(r.status, r.texto)) throw core::Exception(r.texto);
    vStatusCode = 200;
    // Shown here and not in cancelarRota, because the routing counts as cancelled only once the
    // orders are accepted as well.
    exibirLog("Roteirização Cancelada com sucesso...", ui::clGreen);
    GravaLogIntegracao(ARecurso, AIdAPI, 0, DataComoTexto(j), ChaveRoteirizacao(*this), "{}", r.texto, vStatusCode);
    return true;
  } catch (const std::exception&) {
    PreencheFalha(r.status, "cancelarPedido", "{}", "Cancelamento da Roteirização Pendente");
    exibirLog("Atenção! Falha na Atualização do Veículo - " + MascaraSegredos(r.texto) +
                  ", verifique no console de integração",
              ui::clRed);
    core::Abort();
  }
}

}  // namespace nf::integracoes
