// The trip-monitoring form's routing results: the Ravex routes planned since
// the last fetch, each turned into a routing return, a new load list for the
// route's vehicle and the route's orders linked to it.
//
// Transactions: one unit per route. The route's header, load list and
// accepted orders commit together; a refused order writes nothing and the
// route's other orders are still linked. The pending console rows of a run
// are written once its transaction has ended, so a rollback never takes
// them along. A route whose id already made a load list of the company is
// not imported again, so a window fetched twice (an overlap, or a run that
// stopped at a refused order) creates nothing twice.
#include <charconv>
#include <cmath>
#include <exception>

#include <nlohmann/json.hpp>

#include "integrations/ApoioConexao.h"
#include "integrations/IntegracaoMonitoramentoViagens.h"
#include "integrations/MonitoramentoInterno.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/db/Database.h"
#include "platform/net/Http.h"
#include "runtime/Library.h"

namespace nf::integracoes {

// One route of the reply, reduced to what the import needs. The id is kept as text, so a numeric
// and a quoted id end up the same in the lookup and in the load list.
struct TF_IntegracaoMonitoramentoViagens::Rota {
  std::string id;
  std::string placa;
  double distancia;  // metres
};

namespace {

using Json = nlohmann::ordered_json;
using monitoramento::kDestaque;
using monitoramento::Numero;
using monitoramento::Texto;
using monitoramento::Valor;

// What a column of the new load list holds.
enum class Rom { Zero, Um, Fixo, IdRota, Cabecalho, Sequencial, Empresa, Frete, DataServidor, KmFinal, Usuario, Veiculo };
// The column name also serves as the name of its bind parameter. The fixo text is read for
// Rom::Fixo alone, so a row of that kind must supply it.
struct ColunaRomaneio {
  const char* coluna;
  Rom valor;
  const char* fixo = nullptr;
};

// ProcessaRota builds the INSERT and binds its parameters from this one table, so a column is
// added here once. A new kind of value also needs a Rom member and a case in the switch there.
constexpr ColunaRomaneio kRomaneioDaRota[] = {
    {"ID_INTEGRACAO_RAVEX", Rom::IdRota},
    {"ID_RETORNO_ROTEIRIZADOR", Rom::Cabecalho},
    {"SEQUENCIAL_ROMANEIO", Rom::Sequencial},
    {"CODIGO_EMPRESA", Rom::Empresa},
    {"EXPORTACAO", Rom::Zero},
    {"EXPEDIDO", Rom::Zero},
    {"VALOR_FRETE", Rom::Zero},
    {"POSSUI_ROMANEIO_TRANSBORDO", Rom::Zero},
    {"KM_INICIAL", Rom::Zero},
    {"VALE", Rom::Zero},
    {"SOBRA", Rom::Zero},
    {"EM_EXPEDICAO", Rom::Zero},
    {"IMPRESSO_FATURAMENTO", Rom::Zero},
    {"IMPRESSO_ESTOQUE", Rom::Zero},
    {"NAO_POSSUI_BO", Rom::Zero},
    {"NAO_POSSUI_CHEQUE", Rom::Zero},
    {"PAGAR_DESCARGA", Rom::Zero},
    {"PAGAR_ENTREGA", Rom::Zero},
    {"DESPESA_ADICIONAL_FRETE", Rom::Zero},
    {"EXPEDICAO_PALM", Rom::Zero},
    {"VALOR_PEDAGIO", Rom::Zero},
    {"LIBERADO", Rom::Um},
    {"TIPO_TRANSPORTE", Rom::Fixo, "PR"},
    {"LOCAL_EXPEDICAO", Rom::Fixo, "L"},
    {"FRETE", Rom::Fixo, "E"},
    {"CODIGO_MODALIDADE_FRETE", Rom::Frete},
    {"DATA", Rom::DataServidor},
    {"DATA_SAIDA", Rom::DataServidor},
    {"KM_FINAL", Rom::KmFinal},
    {"USUARIO_VISTO", Rom::Usuario},
    {"CODIGO_VEICULO", Rom::Veiculo},
};

// A number of a reply: a JSON number, or a text written with a point (never
// with the locale's settings).
double NumeroDaResposta(const Json& v, const char* membro) {
  // A null or a missing member passed as Json() is neither a number nor a string and falls through
  // to the throw.
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) {
    const std::string s = core::Trim(v.get<std::string>());
    double d = 0;
    auto [fim, erro] = std::from_chars(s.data(), s.data() + s.size(), d);
    // The whole text has to be consumed: "12.5" gives 12.5, while "12,5" stops at the comma and is
    // refused rather than read as 12. The empty check covers a blank text.
    if (erro == std::errc() && fim == s.data() + s.size() && !s.empty()) return d;
  }
  throw core::Exception(std::string("Valor inválido em \"") + membro + "\": " + v.dump());
}

// A string comes back without its quotes, which dump() would keep; null becomes an empty text, and
// the number 123 becomes "123".
std::string TextoDoValor(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return "";
  return v.dump();
}

// A plate as the lookup compares it: hyphens as blanks, trimmed, no blanks.
std::string PlacaNormalizada(const std::string& placa) {
  // "ABC-1D23" becomes "ABC 1D23" here and "ABC1D23" after the loop. The SQL in ObterCodigoVeiculo
  // applies the same steps to the stored plate, so the two must change together. Letter case is
  // left as it is.
  std::string s = core::Trim(core::StringReplace(placa, "-", " "));
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

db::TDatabase& Banco() { return db::DatabaseByName(kDataBase); }

// The check lets a failure handler call this when no transaction was started, as when the request
// for the routes itself fails.
void Desfaz() {
  if (Banco().InTransaction()) Banco().Rollback();
}

}  // namespace

// Swapping the list out before writing leaves the shared one empty, so a second call, or one after
// a write that threw, does not write a row again.
void TF_IntegracaoMonitoramentoViagens::GravaPendentes() {
  std::vector<Estado::LogPendente> pendentes;
  pendentes.swap(estado_->pendentes);
  for (const Estado::LogPendente& p : pendentes)
    GravaLogIntegracao(p.recurso, p.idApi, 0, p.descricao, p.chave, "{}", p.retorno, p.status);
}

// Fetches the window, passes each new route to ProcessaRota and moves the pointer only when no
// route had a refused order. It also returns true when a refused order stopped the run, so the
// result alone does not tell the caller that everything was imported.
bool TF_IntegracaoMonitoramentoViagens::obterRotas(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Localizando Rotas", ui::clBlack);
  AbreConsole(AIdAPI, ARecurso);
  if (!ConsoleValido(AIdAPI, ARecurso, "obterRotas")) core::Abort();
  // Taken now because obterItensRota calls AbreConsole for its own resource and then reads
  // Q_ParametrosIntegracao. The pointer update at the end must still address the routes' resource.
  const double idRecurso = Valor(Q_ParametrosIntegracao, "ID_INTEGRACAO_RECURSO");
  // Drops rows an earlier run may have left queued, so they are not written under this one.
  estado_->pendentes.clear();

  // The window: from the pointer, a day long, but never ending before now,
  // so that a pointer days old leaves no gap (a day back when none is set).
  const core::TDateTime agora = core::Now();
  // A TDateTime counts days, so 1.0 is one day.
  core::TDateTime inicio = agora - 1.0;
  {
    apoio::Consulta c(kDataBase);
    c.Linha("SELECT PONTEIRO_INTEGRACAO FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = :ID");
    c.q.ParamByName("ID").SetAsFloat(idRecurso);
    c.q.Open();
    if (!c.q.IsEmpty() && !c.q.FieldByName("PONTEIRO_INTEGRACAO").IsNull())
      inicio = c.q.FieldByName("PONTEIRO_INTEGRACAO").AsDateTime();
  }
  // With a pointer three days old, a day later is still two days ago, so the window runs to now
  // and spans three days. With a pointer six hours old, it ends eighteen hours ahead.
  const core::TDateTime fim = std::max(inicio + 1.0, agora);
  // The parameters are appended as they are, so the configured address must already end in the
  // character that introduces them.
  const std::string url = Texto(Q_ParametrosIntegracao, "RECURSO") + "pDataInicial=" + core::IsoDateTimeZ(inicio) +
                          "&pDataFinal=" + core::IsoDateTimeZ(fim);

  // Declared outside the try so that the handler can still pass its status on, whatever step
  // failed.
  Resposta r;
  try {
    r = Troca("GET", url, nullptr);
    const Json j = Json::parse(r.texto);
    // Valid JSON that is not an object, such as a bare list, is treated as a failed call.
    if (!j.is_object()) throw core::Exception(r.texto);
    const std::string chave = getCamposJsonString(r.texto, "id");
    // Both conditions are needed: an HTTP 200 whose "success" is not true is still a refusal, and
    // it is logged with the reply's own status.
    if (r.status != 200 || getCamposJsonString(r.texto, "success") != "true") {
      GravaLogIntegracao(ARecurso, AIdAPI, 0, "Rotas Pendente", chave, "{}", r.texto, r.status);
      core::Abort();
    }
    vStatusCode = r.status;
    // Both arms of the choice below are const lvalues, so the reference binds without copying the
    // list, and this empty one has to outlive it. A "data" that is missing, null or not a list
    // counts as no routes.
    const Json vazio = Json::array();
    const Json& rotas = j.contains("data") && j["data"].is_array() ? j["data"] : vazio;
    if (rotas.empty()) exibirLog("Nenhuma Roteirização Disponível...", kDestaque);
    else exibirLog("Rotas Localizadas", ui::clBlack);
    for (const Json& e : rotas) {
      Rota rota;
      rota.id = TextoDoValor(e.value("id", Json()));
      // The default applies only when the member is missing. A "veiculo" that is present but null
      // arrives as null, hence the is_object test before the plate is read.
      const Json veiculo = e.value("veiculo", Json::object());
      rota.placa = veiculo.is_object() ? TextoDoValor(veiculo.value("Placa", Json())) : "";
      // A missing distance counts as 0, but one that is null or unreadable throws and ends the
      // run. This is read before the duplicate check, so it applies to routes already imported
      // too.
      rota.distancia = NumeroDaResposta(e.value("distanciaAjustadaemMetros", Json(0)), "distanciaAjustadaemMetros");
      {
        // The load list itself is the record of an import: no separate mark is kept, and the same
        // route id under another company does not count.
        apoio::Consulta c(kDataBase);
        c.Linha("SELECT COUNT(*) QTDE FROM KORVA_VEN.ROMANEIO");
        c.Linha(" WHERE ID_INTEGRACAO_RAVEX = :ID_ROTA AND CODIGO_EMPRESA = :CODIGO_EMPRESA");
        c.q.ParamByName("ID_ROTA").SetAsString(rota.id);
        c.q.ParamByName("CODIGO_EMPRESA").SetAsInteger(vCodigoEmpresa);
        c.q.Open();
        if (c.q.FieldByName("QTDE").AsInteger() > 0) {
          exibirLog("Roteirização id: " + rota.id + " já importada", kDestaque);
          continue;
        }
      }
      // A refused order ends the run after its route: no further routes, no
      // console row, the pointer stays.
      if (!ProcessaRota(rota, AIdAPI)) return true;
    }
    GravaLogIntegracao(ARecurso, AIdAPI, 0, "Roteirização id: " + vIdRota + " concluída...", chave, "{}", r.texto,
                       vStatusCode);
    // Reached when each route was either accepted whole or already imported, and also when the
    // reply held no routes.
    apoio::Consulta u(kDataBase);
    u.Linha("UPDATE KORVA_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = :PONTEIRO_INTEGRACAO");
    u.Linha(" WHERE ID_INTEGRACAO_RECURSO = :ID_INTEGRACAO_RECURSO");
    u.q.ParamByName("PONTEIRO_INTEGRACAO").SetAsDateTime(core::Now());
    u.q.ParamByName("ID_INTEGRACAO_RECURSO").SetAsFloat(idRecurso);
    u.q.ExecSQL();
    return true;
  } catch (const std::exception&) {
    // Covers a failure in the inserts of ProcessaRota, which has no handler of its own. It has to
    // come before GravaPendentes, which would otherwise write inside the transaction being undone.
    Desfaz();
    GravaPendentes();
    PreencheFalha(r.status, "obterRotas", "{}", "Atualização de Rotas Pendente");
    exibirLog("Atenção! Falha na Atualização de Rotas", ui::clRed);
    core::Abort();
  }
}

// Writes the header and the load list, then has obterItensRota link the orders in the same
// transaction. False means that at least one order was refused; what was accepted is committed all
// the same.
bool TF_IntegracaoMonitoramentoViagens::ProcessaRota(const Rota& rota, double AIdAPI) {
  exibirLog("Iniciando Roteirização", ui::clBlack);
  // An unset or blank default freight type becomes "0".
  const std::string frete = vFretePadrao && !core::Trim(*vFretePadrao).empty() ? core::Trim(*vFretePadrao) : "0";
  // Drawn before the vehicle lookup because the inconsistency row written for an unknown plate
  // carries this number.
  vSequencialRomaneio = Sequence("KORVA_VEN.SQ_ROMANEIO");
  // Keep this ahead of StartTransaction: for an unknown plate it inserts a row that has to survive
  // the abort that follows.
  const int veiculo = ObterCodigoVeiculo(rota.placa, vCodigoEmpresa, vSequencialRomaneio);
  // obterItensRota builds its address from this member and does not receive the id as a parameter,
  // so it must be set before that call.
  vIdRota = rota.id;
  const double cabecalho = Sequence("KORVA_VEN.SQ_RETORNO_ROTEIRIZADOR");

  db::TDatabase& banco = Banco();
  if (!banco.InTransaction()) banco.StartTransaction();
  {
    // The key drawn above ties the three together: this header, the load list's
    // ID_RETORNO_ROTEIRIZADOR and the row of each linked order.
    apoio::Consulta c(kDataBase);
    c.Linha("INSERT INTO KORVA_VEN.RETORNO_ROTEIRIZADOR");
    c.Linha("  (ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, DATA_IMPORTACAO, NOME_ARQUIVO, SITUACAO)");
    c.Linha("VALUES (:ID_RETORNO_ROTEIRIZADOR, :CODIGO_EMPRESA, :DATA_IMPORTACAO, 'Retorno Integração RAVEX', 'F')");
    c.q.ParamByName("ID_RETORNO_ROTEIRIZADOR").SetAsFloat(cabecalho);
    c.q.ParamByName("CODIGO_EMPRESA").SetAsInteger(vCodigoEmpresa);
    c.q.ParamByName("DATA_IMPORTACAO").SetAsDateTime(RetornaDataServidor());
    c.q.ExecSQL();
  }
  {
    // The two lists grow in step, giving "ID_INTEGRACAO_RAVEX, ID_RETORNO_ROTEIRIZADOR, ..." and
    // ":ID_INTEGRACAO_RAVEX, :ID_RETORNO_ROTEIRIZADOR, ...".
    std::string colunas, valores;
    for (const ColunaRomaneio& col : kRomaneioDaRota) {
      colunas += std::string(colunas.empty() ? "" : ", ") + col.coluna;
      valores += std::string(valores.empty() ? ":" : ", :") + col.coluna;
    }
    apoio::Consulta c(kDataBase);
    c.Linha("INSERT INTO KORVA_VEN.ROMANEIO (" + colunas + ")");
    c.Linha("VALUES (" + valores + ")");
    for (const ColunaRomaneio& col : kRomaneioDaRota) {
      db::TParam& p = c.q.ParamByName(col.coluna);
      switch (col.valor) {
        case Rom::Zero: p.SetAsInteger(0); break;
        case Rom::Um: p.SetAsInteger(1); break;
        case Rom::Fixo: p.SetAsString(col.fixo); break;
        case Rom::IdRota: p.SetAsString(rota.id); break;
        case Rom::Cabecalho: p.SetAsFloat(cabecalho); break;
        case Rom::Sequencial: p.SetAsFloat(vSequencialRomaneio); break;
        case Rom::Empresa: p.SetAsInteger(vCodigoEmpresa); break;
        case Rom::Frete: p.SetAsString(frete); break;
        case Rom::DataServidor: p.SetAsDateTime(RetornaDataServidor()); break;
        // Metres to kilometres: 12500 becomes 12.5. KM_INICIAL is written as 0, so the final
        // reading equals the planned distance.
        case Rom::KmFinal: p.SetAsFloat(rota.distancia / 1000.0); break;
        case Rom::Usuario: p.SetAsString(RetornaUsuario()); break;
        case Rom::Veiculo: p.SetAsInteger(veiculo); break;
      }
    }
    c.q.ExecSQL();
  }
  // Runs inside the open transaction and reads vIdRota and vSequencialRomaneio. If it fails, it
  // rolls back the header and the load list as well and aborts, so the commit below is not
  // reached.
  const bool aceito = obterItensRota(AIdAPI, "obterItensRota", rota.placa, cabecalho);
  if (banco.InTransaction()) banco.Commit();
  GravaPendentes();
  // The load list now exists, so the next fetch of this window skips the route as already
  // imported. Its refused orders are not tried again by this import.
  if (!aceito) return false;
  exibirLog("Roteirização id: " + vIdRota + " concluída...", ui::clGreen);
  return true;
}

// Links the current route's orders to its load list and returns false when at least one was
// refused. The commit is left to ProcessaRota.
bool TF_IntegracaoMonitoramentoViagens::obterItensRota(double AIdAPI, const std::string& ARecurso,
                                                       const std::string& APlaca, double idRetornoRoterizador) {
  exibirLog("Localizando Ítens Rotas...", ui::clBlack);
  AbreConsole(AIdAPI, ARecurso);
  if (!ConsoleValido(AIdAPI, ARecurso, "obterItensRotas")) core::Abort();
  const std::string url =
      core::StringReplace(Texto(Q_ParametrosIntegracao, "RECURSO"), ":id_rota", net::UrlEncode(vIdRota));
  db::TDatabase& banco = Banco();
  Resposta r;
  try {
    // In a call from ProcessaRota the transaction is already open and is simply joined.
    if (!banco.InTransaction()) banco.StartTransaction();
    r = Troca("GET", url, nullptr);
    const Json j = Json::parse(r.texto);
    if (!j.is_object()) throw core::Exception(r.texto);
    if (r.status != 200 || getCamposJsonString(r.texto, "success") != "true") throw core::Exception(r.texto);
    vStatusCode = 200;
    const std::string chave = getCamposJsonString(r.texto, "id");
    bool resultado = true;
    // Carried from one order to the next: orders sent with 3, null and 5 are stored with 3, 3 and
    // 5, and a null on the first one gives 0.
    double ordem = 0;
    const Json vazio = Json::array();
    const Json& itens = j.contains("data") && j["data"].is_array() ? j["data"] : vazio;
    for (const Json& e : itens) {
      const Json pedido = e.value("pedido", Json::object());
      // The order number is mandatory. When it is missing, the null reaches NumeroDaResposta,
      // which throws, and the whole route is undone rather than this one order.
      const double numero = NumeroDaResposta(pedido.value("numero", Json()), "numero");
      // A null loading order keeps the one before it.
      if (pedido.contains("ordemCarregamento") && !pedido["ordemCarregamento"].is_null())
        ordem = NumeroDaResposta(pedido["ordemCarregamento"], "ordemCarregamento");
      // Each check returns true to refuse, and the first that does ends the chain, so one reason
      // is shown per order. An order listed twice in the same route is refused the second time,
      // because the first pass has already linked it to the new load list.
      if (VerificaPedidoEmpresa(APlaca, vCodigoEmpresa, numero, vSequencialRomaneio) ||
          VerificaPedidoRomaneio(APlaca, vCodigoEmpresa, numero, vSequencialRomaneio) ||
          VerificaPedidoCancelado(APlaca, vCodigoEmpresa, numero, vSequencialRomaneio)) {
        resultado = false;
        // Queued because the route's transaction is still open here. Each refused order adds its
        // own row, with the full reply.
        estado_->pendentes.push_back(
            {ARecurso, AIdAPI, "Atualização de Ítens Rotas Pendente", chave, r.texto, vStatusCode});
        continue;
      }
      {
        apoio::Consulta c(kDataBase);
        c.Linha("INSERT INTO KORVA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO");
        c.Linha("  (ID_RETORNO_ROTEIRIZADOR_PEDIDO, ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, PLACA, ORDEM_CARREGAMENTO,");
        c.Linha("   SEQUENCIAL_PEDIDO)");
        c.Linha("VALUES (:ID, :ID_RETORNO_ROTEIRIZADOR, :CODIGO_EMPRESA, :PLACA, :ORDEM_CARREGAMENTO, :SEQUENCIAL_PEDIDO)");
        c.q.ParamByName("ID").SetAsFloat(Sequence("KORVA_VEN.SQ_RETORNO_ROTEIRIZADOR_PEDIDO"));
        c.q.ParamByName("ID_RETORNO_ROTEIRIZADOR").SetAsFloat(idRetornoRoterizador);
        c.q.ParamByName("CODIGO_EMPRESA").SetAsInteger(vCodigoEmpresa);
        c.q.ParamByName("PLACA").SetAsString(APlaca);
        c.q.ParamByName("ORDEM_CARREGAMENTO").SetAsFloat(ordem);
        c.q.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(numero);
        c.q.ExecSQL();
      }
      {
        // This column is what VerificaPedidoRomaneio joins on, so from here on the order counts as
        // taken.
        apoio::Consulta c(kDataBase);
        c.Linha("UPDATE KORVA_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO,");
        c.Linha("       USUARIO_INCLUSAO_ROMANEIO = :USUARIO, DATA_INCLUSAO_ROMANEIO = :DATA");
        c.Linha(" WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO");
        c.q.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(vSequencialRomaneio);
        c.q.ParamByName("USUARIO").SetAsString(RetornaUsuario());
        c.q.ParamByName("DATA").SetAsDateTime(RetornaDataServidor());
        c.q.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(numero);
        c.q.ExecSQL();
      }
      // Unlike the refusals, this row is written at once, within the route's transaction.
      GravaLogIntegracao(ARecurso, AIdAPI, 0, "Atualização de Ítens Rotas Concluído", chave, "{}", r.texto,
                         vStatusCode);
    }
    return resultado;
  } catch (const std::exception&) {
    PreencheFalha(r.status, "obterRotas", "{}", "Atualização de Ítens Rotas Pendente");
    exibirLog("Atenção! Falha na Atualização de Ítens Rotas - " + monitoramento::MascaraSegredos(r.texto) +
                  ", verifique no console de integração",
              ui::clRed);
    // Undoes the whole route, including the rows ProcessaRota wrote and the orders linked so far.
    Desfaz();
    core::Abort();
  }
}

// Returns the code of the active vehicle with this plate. When there is none it records the
// inconsistency and aborts, so the caller never receives a placeholder code.
int TF_IntegracaoMonitoramentoViagens::ObterCodigoVeiculo(const std::string& APlaca, int ACodigoEmpresa,
                                                          double ASequencialRomaneio) {
  {
    apoio::Consulta c(kDataBase);
    c.Linha("SELECT E.CODIGO_EQUIPAMENTO FROM KORVA_FRO.EQUIPAMENTO E");
    c.Linha(" WHERE E.ATIVO_INATIVO = 'A'");
    c.Linha("   AND REPLACE(TRIM(REPLACE(E.PLACA, '-', ' ')), ' ', '') = :PLACA");
    // If several active vehicles share a plate, the lowest code is taken, which keeps the choice
    // the same from run to run.
    c.Linha(" ORDER BY E.CODIGO_EQUIPAMENTO");
    c.q.ParamByName("PLACA").SetAsString(PlacaNormalizada(APlaca));
    c.q.Open();
    if (!c.q.IsEmpty()) return c.q.FieldByName("CODIGO_EQUIPAMENTO").AsInteger();
  }
  // The inconsistency row alone: the routes run their own transactions, so
  // none is open here and the row stands whatever the run does next.
  apoio::Consulta c(kDataBase);
  c.Linha("INSERT INTO KORVA_VEN.RETORNO_ROTEIRIZADOR_INCONSIS");
  c.Linha("  (ID_INCONSISTENCIA, SEQUENCIAL_ROMANEIO, DESCRICAO_INCONSISTENCIA, CODIGO_EMPRESA, DATA_IMPORTACAO,");
  c.Linha("   SEQUENCIAL_PEDIDO, PLACA)");
  // The order number is 0 because the problem belongs to the route's vehicle and not to one of its
  // orders.
  c.Linha("VALUES (:ID, :SEQUENCIAL_ROMANEIO, 'Veículo não cadastrado.', :CODIGO_EMPRESA, :DATA_IMPORTACAO, 0, :PLACA)");
  c.q.ParamByName("ID").SetAsFloat(Sequence("KORVA_VEN.SQ_RETORNO_ROTEIRIZADOR_INCON"));
  c.q.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(ASequencialRomaneio);
  c.q.ParamByName("CODIGO_EMPRESA").SetAsInteger(ACodigoEmpresa);
  c.q.ParamByName("DATA_IMPORTACAO").SetAsDateTime(RetornaDataServidor());
  // Stored as the reply gave it, with any hyphen, not in the normalized form used for the lookup.
  c.q.ParamByName("PLACA").SetAsString(APlaca);
  c.q.ExecSQL();
  exibirLog("Atenção! Veículo não cadastrado, verifique no console de integração", ui::clRed);
  core::Abort();
}

namespace {

// One order check: its query on KORVA_VEN.PEDIDO; refused when it finds a
// row (`recusaComLinha`) or when it finds none.
bool VerificaPedido(const char* condicao, bool recusaComLinha, int empresa, double pedido) {
  apoio::Consulta c(kDataBase);
  c.Linha("SELECT COUNT(*) QTDE FROM KORVA_VEN.PEDIDO P");
  // Placed between FROM and WHERE, so a caller can pass a JOIN on the alias P or nothing, but not
  // a further filter.
  c.Linha(std::string(condicao));
  c.Linha(" WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA");
  c.q.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(pedido);
  c.q.ParamByName("CODIGO_EMPRESA").SetAsInteger(empresa);
  c.q.Open();
  const bool achou = c.q.FieldByName("QTDE").AsInteger() > 0;
  // With one row found, recusaComLinha true refuses and false accepts; with none found it is the
  // other way round.
  return recusaComLinha ? achou : !achou;
}

}  // namespace

// True means refused, as in the two checks below. An order number that does not exist at all is
// refused here too, since no row of the company matches.
bool TF_IntegracaoMonitoramentoViagens::VerificaPedidoEmpresa(const std::string&, int ACodigoEmpresa, double APedido,
                                                              double) {
  if (!VerificaPedido("", false, ACodigoEmpresa, APedido)) return false;
  exibirLog("Pedido não é da empresa corrente", ui::clRed);
  return true;
}

// The inner join counts the order only if its load list really exists: an empty link, or one to a
// deleted load list, leaves the order free.
bool TF_IntegracaoMonitoramentoViagens::VerificaPedidoRomaneio(const std::string&, int ACodigoEmpresa, double APedido,
                                                               double) {
  if (!VerificaPedido(" JOIN KORVA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO", true,
                      ACodigoEmpresa, APedido))
    return false;
  exibirLog("Pedido já está vinculado a um romaneio", ui::clRed);
  return true;
}

// Has its own query because its condition on SITUACAO belongs after the WHERE, where
// VerificaPedido has no place for it.
bool TF_IntegracaoMonitoramentoViagens::VerificaPedidoCancelado(const std::string&, int ACodigoEmpresa,
                                                                double APedido, double) {
  apoio::Consulta c(kDataBase);
  c.Linha("SELECT COUNT(*) QTDE FROM KORVA_VEN.PEDIDO P");
  c.Linha(" WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA");
  c.Linha("   AND P.SITUACAO IN ('C', 'R')");
  c.q.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(APedido);
  c.q.ParamByName("CODIGO_EMPRESA").SetAsInteger(ACodigoEmpresa);
  c.q.Open();
  if (c.q.FieldByName("QTDE").AsInteger() == 0) return false;
  exibirLog("Pedido cancelado", ui::clRed);
  return true;
}

}  // namespace nf::integracoes
