// The trip-monitoring form's Ravex documents: the billed trip's deliveries,
// invoices and invoice items, and an order's reference group, reference
// point, products, the order itself and its items. Each is a row of one
// table (DocumentoRavex) run by one routine (Documento); the send's steps
// after the billed trip walk the deliveries and invoices of the load list.
#include <cstdio>
#include <exception>

#include <nlohmann/json.hpp>

#include "integrations/ApoioConexao.h"
#include "integrations/IntegracaoMonitoramentoViagens.h"
#include "integrations/MonitoramentoInterno.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/net/Http.h"
#include "runtime/Library.h"

namespace nf::integracoes {

namespace {

using Json = nlohmann::ordered_json;
using monitoramento::Estilo;
using monitoramento::kDestaque;
using monitoramento::Nulo;
using monitoramento::Numero;
using monitoramento::Texto;
using monitoramento::Valor;
using TF = TF_IntegracaoMonitoramentoViagens;

// How a member's value is made.
enum class Vr {
  Coluna,       // the column's display text
  Ponto,        // the display text, its first comma made a point
  Iso,          // a date in ISO (null when the column is)
  Zero,         // the number 0
  Nulo,         // null
  Falso,        // false
  Vazio,        // ""
  TipoPessoa,   // "J" for a 14-digit tax number in the column, else "F"
  TipoCliente,  // the customer type's description (the routing screen's when it gave one)
  DuasCasas,    // the number with a point and two decimals
};

// The order of a document's list is the order of its body's members, since the body is an
// ordered_json. The column stays null for the kinds that write a fixed value: Zero, Nulo, Falso
// and Vazio.
struct MembroRavex {
  const char* nome;
  Vr tipo;
  const char* coluna = nullptr;
  // Without a CT-e the member is left out of the body altogether, not sent as null.
  bool soComCte = false;  // only when NUMEROCTE is not null
};

// A ":name" of the address and the query column that replaces it.
struct MarcadorRavex {
  // The name is kept with its colon, as it stands in the address. The dataset is a name that Dados
  // knows, and the value comes from that query's current row, which may belong to another query
  // than the body's.
  const char* nome;
  const char* dataset;
  const char* coluna;
};

// What a reply that is no success does.
enum class Outra {
  // Documento consults this when the status is not 200 or the reply's "success" is not "true".
  // "The result stands" means that the caller gets true, unless the console check had already
  // failed.
  Falha,         // a failure of the call
  Destaque,      // the highlight line; the result stands
  VermelhoErro,  // the reply in red, vErro; the result stands
  Vermelho,      // the reply in red; the result stands
  Pendente,      // the failure's red line and a pending log row; false
};

// The log row's key.
enum class ChaveLog {
  // A field or a column is read before the call, the new id only after an accepted reply. Until
  // then the key is empty for NovoId.
  Campo,   // a form field, as a whole number
  Coluna,  // a query column as read before the send
  NovoId,  // the id the reply gave
};

}  // namespace

// One constant row describes one kind of document, and Documento reads nothing else to tell them
// apart. The texts are pointers to literals, and a null pointer means that the step is skipped or
// a default is used. The two pointers to members name fields of the form, so their values are
// those at the time of the call.
struct TF_IntegracaoMonitoramentoViagens::DocumentoRavex {
  const char* nome;  // vRecurso of the console checks and of a failure
  const char* linhaInicio;
  // "GET" sends no body and is logged with "{}"; with any other method the body built from corpo
  // goes out.
  const char* metodo;
  // Must be a name listed in Dados, even where there is no body, because Documento looks it up
  // before anything else.
  const char* dataset;  // the body's query
  std::vector<MarcadorRavex> marcadores;
  // Put straight after the address with no separator, so the configured address must already end
  // where the id begins. Null when nothing is appended.
  const char* chaveAnexada;  // a column of `dataset` appended to the address
  std::vector<MembroRavex> corpo;
  // The reply's member that holds the id: "data" in most rows, "id" in the reference point's
  // update.
  const char* membroId;
  // The returned id goes to tabela.colunaId where colunaChave = the field campoChave.
  const char* tabela;
  // Left null together with tabela when the reply's id is not stored, as in localizarEntrega.
  const char* colunaId;
  const char* colunaChave;
  // The caller must set this field before the call. It picks the row that receives the id, and
  // nothing here compares it with the query's current row.
  double TF::*campoChave;
  const char* linhaSucesso;  // green (nullptr: none)
  const char* descricaoLog;
  ChaveLog chaveLog;
  // Needed when chaveLog is Campo and null otherwise; datasetLog and colunaLog play the same part
  // for Coluna.
  double TF::*campoLog;
  const char* datasetLog;
  const char* colunaLog;
  Outra outra;
  const char* linhaOutra;
  // Identifies the failure record, and the log row of a refused Pendente document. When null, the
  // load list's number takes its place.
  const char* identificadorFalha;
  const char* falhaAntes;  // + the reply + falhaDepois
  const char* falhaDepois;
  // Aborta ends a failed call with core::Abort, so the caller's following steps do not run;
  // Retorna gives false and leaves the decision to the caller.
  Estilo estilo;       // Aborta or Retorna
  // Has an effect only with Retorna, because Aborta leaves the routine before the flag is looked
  // at.
  bool erroNaFalha;    // a failure also sets vErro
  bool consoleSegue;   // a console failure gives false, sets vErro and goes on with the call
};

namespace {

// Turns a query's name from the document table into the query of this form. The list holds
// pointers to members, so a single static list serves whichever form is passed in. A query used by
// a new document must be added here too.
db::TQuery& Dados(TF& t, const std::string& nome) {
  static const std::pair<const char*, db::TQuery TF::*> kConsultas[] = {
      {"Q_Entregas", &TF::Q_Entregas},
      {"Q_NotasFiscais", &TF::Q_NotasFiscais},
      {"Q_ItensNotasFiscais", &TF::Q_ItensNotasFiscais},
      {"Q_ViagemFaturada", &TF::Q_ViagemFaturada},
      {"Q_Pedido", &TF::Q_Pedido},
      {"Q_ItemPedido", &TF::Q_ItemPedido},
      {"Q_ValidaClienteRavex", &TF::Q_ValidaClienteRavex},
  };
  for (const auto& [n, q] : kConsultas)
    if (nome == n) return t.*q;
  // A name missing from the list surfaces as an exception before the request goes out, since
  // Documento resolves its queries ahead of the call.
  throw core::Exception("Consulta " + nome + " desconhecida");
}

// "1250,75" becomes "1250.75"; a text without a comma, the empty one included, comes back
// unchanged. Only the first comma is touched, and points already in the text stay.
std::string ComPonto(std::string v) {
  if (auto k = v.find(','); k != std::string::npos) v[k] = '.';
  return v;
}

// Drops the punctuation of a tax number so that its digits can be counted: the pattern
// 00.000.000/0000-00 leaves 14 digits, 000.000.000-00 leaves 11.
std::string Digitos(const std::string& s) {
  std::string d;
  for (char c : s)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

// Closes the red failure line, which is made of falhaAntes, the reply and this text.
constexpr const char* kVerifique = ", verifique no console de integração";
constexpr const char* kVerique = ", verique no console de integração";

// --- the queries ---------------------------------------------------------------------------------

// The deliveries: one per order of the load list that is not cancelled, by
// loading order descending; the place's coordinates, city and district when
// the order has a delivery place, else the customer's.
constexpr const char* kEntregas =
    "SELECT ROW_NUMBER() OVER (ORDER BY NVL(P.ORDEM_CARREGAMENTO, 0) DESC, P.SEQUENCIAL_PEDIDO) SEQUENCIA,\n"
    "       1 QUANTIDADEESTIMADANOTASFISCAIS,\n"
    "       CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.LATITUDE ELSE C.REFE_LATITUDE END LATITUDE,\n"
    "       CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.LONGITUDE ELSE C.REFE_LONGITUDE END LONGITUDE,\n"
    "       (SELECT SUM(NS.PESO_BRUTO) FROM KORVA_MAT.NOTA_SAIDA NS WHERE NS.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) PESO_BRUTO,\n"
    "       (SELECT SUM(NS.PESO_LIQUIDO) FROM KORVA_MAT.NOTA_SAIDA NS WHERE NS.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) PESO_LIQUIDO,\n"
    "       TC.DESCRICAO TIPOCLIENTE,\n"
    "       CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.CIDADE || '/' || LE.UF\n"
    "            ELSE C.CIDADE || '/' || C.UF END CIDADE,\n"
    "       CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.BAIRRO ELSE C.BAIRRO END BAIRRO,\n"
    "       C.ID_INTEGRACAO_RAVEX PONTOREFERENCIAID, P.SEQUENCIAL_PEDIDO, P.ID_ENTREGA_MONITORAMENTO\n"
    "  FROM KORVA_VEN.PEDIDO P\n"
    "  JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
    "  LEFT JOIN KORVA_FIN.LOCAL_ENTREGA LE ON LE.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA\n"
    "  LEFT JOIN KORVA_FIN.TIPO_CLIENTE TC ON TC.SEQUENCIAL_TIPO_CLIENTE = C.SEQUENCIAL_TIPO_CLIENTE\n"
    " WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
    "   AND (:CODIGO_EMPRESA = 0 OR P.CODIGO_EMPRESA = :CODIGO_EMPRESA)\n"
    "   AND NVL(P.SITUACAO, ' ') <> 'C'\n"
    " ORDER BY NVL(P.ORDEM_CARREGAMENTO, 0) DESC, P.SEQUENCIAL_PEDIDO";

// An authorised CT-e of the outgoing invoice (the latest when several).
#define NF_CTE_DA_NOTA                                                                              \
  "(SELECT MAX(CT.ID_CTE) FROM KORVA_FIS.CTE_VIAGEM_PEDIDO CVP, KORVA_FIS.CTE CT\n"                \
  "                 WHERE CVP.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA AND CT.ID_CTE = CVP.ID_CTE\n" \
  "                   AND CT.SITUACAO = 'A')"

// The load list's authorised invoices; company 0 stands for all companies. NUMEROCTE is null
// without an authorised CT-e while VALORCTE falls back to 0, so only the former can tell whether
// there is one. NUMEROPEDIDO carries the order's delivery id, which the address needs, and a null
// ID_MONITORAMENTO_NOTA marks an invoice still to be sent.
constexpr const char* kNotasFiscais =
    "SELECT 1 SEQUENCIA, 'E' TIPOOCORRENCIA, NF.NUMERO_NOTA NUMERO, NF.SERIE,\n"
    "       NF.PESO_BRUTO PESOBRUTO, NF.PESO_LIQUIDO PESOLIQUIDO, NF.VALOR_TOTAL VALOR,\n"
    "       NF.QUANTIDADE_VOLUMES QUANTIDADECAIXAS, NF.QUANTIDADE_VOLUMES QUANTIDADEESTIMADAITENS,\n"
    "       (SELECT C.NUMERO_DOCUMENTO FROM KORVA_FIS.CTE C WHERE C.ID_CTE = " NF_CTE_DA_NOTA ") NUMEROCTE,\n"
    "       (SELECT C.DATA_EMISSAO FROM KORVA_FIS.CTE C WHERE C.ID_CTE = " NF_CTE_DA_NOTA ") DATAEMISSAOCTE,\n"
    "       NVL((SELECT C.VALOR_PRESTACAO_SERVICO_TOTAL FROM KORVA_FIS.CTE C WHERE C.ID_CTE = " NF_CTE_DA_NOTA
    "), 0) VALORCTE,\n"
    "       PA.ID_EMBARCADOR_RAVEX REMETENDEID, R.ID_VIAGEM_MONITORAMENTO, NS.SEQUENCIAL_NOTA_SAIDA,\n"
    "       P.ID_ENTREGA_MONITORAMENTO NUMEROPEDIDO, NF.ID_INTEGRACAO_MONITORAMENTO ID_MONITORAMENTO_NOTA,\n"
    "       NF.ID_NOTA_FISCAL\n"
    "  FROM KORVA_MAT.NOTA_SAIDA NS\n"
    "  JOIN KORVA_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL\n"
    "  JOIN KORVA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = NS.SEQUENCIAL_ROMANEIO\n"
    "  LEFT JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO\n"
    "  LEFT JOIN KORVA_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
    " WHERE NS.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
    "   AND (:CODIGO_EMPRESA = 0 OR NS.CODIGO_EMPRESA = :CODIGO_EMPRESA)\n"
    "   AND NF.SITUACAO = 'A'\n"
    " ORDER BY NS.SEQUENCIAL_NOTA_SAIDA";

#undef NF_CTE_DA_NOTA

// An NF-e's items; a weight in kilograms is the quantity itself, any other
// unit the quantity times the product's gross weight.
constexpr const char* kItensNotasFiscais =
    "SELECT ROW_NUMBER() OVER (ORDER BY NS.SEQUENCIAL_NOTA_SAIDA, I.ID_ITEM_NOTA) SEQUENCIA,\n"
    "       ROW_NUMBER() OVER (ORDER BY NS.SEQUENCIAL_NOTA_SAIDA, I.ID_ITEM_NOTA) PRIORIDADE,\n"
    "       I.CPROD_I02 REFERENCIAITEM, I.XPROD_I04 DESCRICAOITEM, I.UCOM_I09 UNIDADE, I.VUNCOM_I10A VALORUNITARIO,\n"
    "       I.QUANTIDADE_VOLUMES QUANTIDADE,\n"
    "       CASE WHEN UPPER(I.UCOM_I09) = 'KG' THEN I.QCOM_I10 ELSE I.QCOM_I10 * NVL(PR.PESO_BRUTO, 0) END PESOBRUTO,\n"
    "       CASE WHEN UPPER(I.UCOM_I09) = 'KG' THEN I.QCOM_I10 ELSE I.QCOM_I10 * NVL(PR.PESO_BRUTO, 0) END PESOLIQUIDO,\n"
    "       I.ID_ITEM_NOTA, I.ID_INTEGRACAO_MONITORAMENTO, I.ID_NOTA_FISCAL, PR.ID_INTEGRACAO_RAVEX PRODUTOID\n"
    "  FROM KORVA_NFE.ITEM_NOTA I\n"
    "  JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL\n"
    "  LEFT JOIN KORVA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
    " WHERE I.ID_NOTA_FISCAL = :ID_NOTA_FISCAL\n"
    "   AND NS.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
    "   AND (:CODIGO_EMPRESA = 0 OR NS.CODIGO_EMPRESA = :CODIGO_EMPRESA)\n"
    " ORDER BY NS.SEQUENCIAL_NOTA_SAIDA, I.ID_ITEM_NOTA";

// --- the documents -------------------------------------------------------------------------------

const TF::DocumentoRavex& DocLocalizarEntrega() {
  // A lookup with nothing to store, hence no table and no key field. The address takes the trip's
  // id and the customer's reference point. A delivery that is not found only shows the highlight
  // line and the result stays true, so the caller goes on to send it.
  static const TF::DocumentoRavex d{
      .nome = "localizarEntrega", .linhaInicio = nullptr, .metodo = "GET", .dataset = "Q_Entregas",
      .marcadores = {{":id_viagem_monitoramento", "Q_ViagemFaturada", "ID_MONITORAMENTO"},
                     {":id_integracao_ravex_pedido", "Q_Entregas", "PONTOREFERENCIAID"}},
      .chaveAnexada = nullptr, .corpo = {}, .membroId = "data", .tabela = nullptr, .colunaId = nullptr,
      .colunaChave = nullptr, .campoChave = nullptr, .linhaSucesso = "Entrega encontrada",
      .descricaoLog = "Localiza Entrega", .chaveLog = ChaveLog::Coluna, .campoLog = nullptr,
      .datasetLog = "Q_ViagemFaturada", .colunaLog = "IDENTIFICADOR", .outra = Outra::Destaque,
      .linhaOutra = "Entrega não encontrada", .identificadorFalha = "Localiza Entrega Pendente",
      .falhaAntes = "Atenção! Falha no Localiza Entrega - ", .falhaDepois = kVerifique, .estilo = Estilo::Retorna,
      .erroNaFalha = true, .consoleSegue = true};
  return d;
}

// The id returned is kept in the order's ID_ENTREGA_MONITORAMENTO, the column that later marks the
// delivery as sent and that the invoices' query hands on as NUMEROPEDIDO. A refusal returns the
// standing result but raises vErro, which keeps later deliveries and the invoices from being sent.
const TF::DocumentoRavex& DocEnviarEntrega() {
  static const TF::DocumentoRavex d{
      .nome = "enviarEntrega", .linhaInicio = nullptr, .metodo = "POST", .dataset = "Q_Entregas",
      .marcadores = {{":id_viagem_monitoramento", "Q_ViagemFaturada", "ID_MONITORAMENTO"}},
      .chaveAnexada = nullptr,
      .corpo = {{"sequencia", Vr::Coluna, "SEQUENCIA"},
                {"quantidadeEstimadaNotasFiscais", Vr::Coluna, "QUANTIDADEESTIMADANOTASFISCAIS"},
                {"latitude", Vr::Coluna, "LATITUDE"},
                {"longitude", Vr::Coluna, "LONGITUDE"},
                {"dataEstimadaInicioEntrega", Vr::Nulo},
                {"dataEstimadaFimEntrega", Vr::Nulo},
                {"pesoBruto", Vr::Ponto, "PESO_BRUTO"},
                {"pesoLiquido", Vr::Ponto, "PESO_LIQUIDO"},
                {"cubagem", Vr::Zero},
                {"tipoCliente", Vr::Coluna, "TIPOCLIENTE"},
                {"cidade", Vr::Coluna, "CIDADE"},
                {"bairro", Vr::Coluna, "BAIRRO"},
                {"pontoReferenciaId", Vr::Coluna, "PONTOREFERENCIAID"},
                {"agendamentoDataHora", Vr::Nulo}},
      .membroId = "data", .tabela = "KORVA_VEN.PEDIDO", .colunaId = "ID_ENTREGA_MONITORAMENTO",
      .colunaChave = "SEQUENCIAL_PEDIDO", .campoChave = &TF::vSequencialPedido,
      .linhaSucesso = "Entrega enviada com sucesso", .descricaoLog = "Confirmação de Envio de Entrega Concluído",
      .chaveLog = ChaveLog::Campo, .campoLog = &TF::vSequencialPedido, .datasetLog = nullptr, .colunaLog = nullptr,
      .outra = Outra::VermelhoErro, .linhaOutra = nullptr, .identificadorFalha = "Envio de Entrega Pendente",
      .falhaAntes = "Atenção! Falha no Envio de Entrega - ", .falhaDepois = kVerique, .estilo = Estilo::Retorna,
      .erroNaFalha = true, .consoleSegue = true};
  return d;
}

// Both ids of the address come from the invoice's own row, so the delivery's id must have been
// stored, and the query opened after that. A refusal is treated like a failed call: red line,
// failure record and false, with vErro left as it was.
const TF::DocumentoRavex& DocEnviarNotasFiscais() {
  static const TF::DocumentoRavex d{
      .nome = "enviarNotasFiscais", .linhaInicio = nullptr, .metodo = "POST", .dataset = "Q_NotasFiscais",
      .marcadores = {{":id_viagem_monitoramento", "Q_NotasFiscais", "ID_VIAGEM_MONITORAMENTO"},
                     {":id_entrega_monitoramento", "Q_NotasFiscais", "NUMEROPEDIDO"}},
      .chaveAnexada = nullptr,
      .corpo = {{"sequencia", Vr::Coluna, "SEQUENCIA"},
                {"numero", Vr::Coluna, "NUMERO"},
                {"serie", Vr::Coluna, "SERIE"},
                {"tipoOperacao", Vr::Coluna, "TIPOOCORRENCIA"},
                {"estimativaInicio", Vr::Nulo},
                {"estimativaFim", Vr::Nulo},
                {"pesoBruto", Vr::Ponto, "PESOBRUTO"},
                {"pesoLiquido", Vr::Ponto, "PESOLIQUIDO"},
                {"cubagem", Vr::Zero},
                {"valor", Vr::Ponto, "VALOR"},
                {"quantidadeCaixas", Vr::Ponto, "QUANTIDADECAIXAS"},
                {"observacoes", Vr::Nulo},
                {"numeroOrdem", Vr::Nulo},
                {"ordemEspecial", Vr::Falso},
                {"numeroCte", Vr::Coluna, "NUMEROCTE", true},
                {"dataEmissaoCte", Vr::Iso, "DATAEMISSAOCTE", true},
                {"valorCte", Vr::Ponto, "VALORCTE", true},
                {"remetenteId", Vr::Coluna, "REMETENDEID"},
                {"quantidadeEstimadaItens", Vr::Ponto, "QUANTIDADEESTIMADAITENS"},
                {"gerenteId", Vr::Zero},
                {"supervisorId", Vr::Zero},
                {"vendedorId", Vr::Zero},
                {"numeroPedido", Vr::Coluna, "NUMEROPEDIDO"}},
      .membroId = "data", .tabela = "KORVA_NFE.NOTA_FISCAL", .colunaId = "ID_INTEGRACAO_MONITORAMENTO",
      .colunaChave = "ID_NOTA_FISCAL", .campoChave = &TF::vSequencialNota,
      .linhaSucesso = "Nota Fiscal enviada com sucesso",
      .descricaoLog = "Confirmação de Envio de Nota Fiscal Concluído", .chaveLog = ChaveLog::Campo,
      .campoLog = &TF::vSequencialNota, .datasetLog = nullptr, .colunaLog = nullptr, .outra = Outra::Falha,
      .linhaOutra = nullptr, .identificadorFalha = "Envio de Notas Fiscais Pendente",
      .falhaAntes = "Atenção! Falha no Envio de Notas Fiscais - ", .falhaDepois = kVerique,
      .estilo = Estilo::Retorna, .erroNaFalha = false, .consoleSegue = false};
  return d;
}

// The address comes from the invoice's row and the body from the item's, so Q_NotasFiscais must
// stand on the invoice that owns the items and already show its Ravex id. A refused item is shown
// in red but keeps the result true, so the walk over the items continues.
const TF::DocumentoRavex& DocEnviarItensNotasFiscais() {
  static const TF::DocumentoRavex d{
      .nome = "enviarItensNotasFiscais", .linhaInicio = nullptr, .metodo = "POST", .dataset = "Q_ItensNotasFiscais",
      .marcadores = {{":id_viagem_monitoramento", "Q_NotasFiscais", "ID_VIAGEM_MONITORAMENTO"},
                     {":id_entrega_monitoramento", "Q_NotasFiscais", "NUMEROPEDIDO"},
                     {":id_integracao_monitoramento_nota", "Q_NotasFiscais", "ID_MONITORAMENTO_NOTA"}},
      .chaveAnexada = nullptr,
      .corpo = {{"sequencia", Vr::Coluna, "SEQUENCIA"},
                {"referenciaItem", Vr::Coluna, "REFERENCIAITEM"},
                {"descricaoItem", Vr::Coluna, "DESCRICAOITEM"},
                {"unidade", Vr::Coluna, "UNIDADE"},
                {"valorUnitario", Vr::Ponto, "VALORUNITARIO"},
                {"quantidade", Vr::Ponto, "QUANTIDADE"},
                {"pesoBruto", Vr::Ponto, "PESOBRUTO"},
                {"pesoLiquido", Vr::Ponto, "PESOLIQUIDO"},
                {"prioridade", Vr::Coluna, "PRIORIDADE"},
                {"validoAte", Vr::Nulo},
                {"dataFabricacao", Vr::Nulo},
                {"produtoId", Vr::Coluna, "PRODUTOID"}},
      .membroId = "data", .tabela = "KORVA_NFE.ITEM_NOTA", .colunaId = "ID_INTEGRACAO_MONITORAMENTO",
      .colunaChave = "ID_ITEM_NOTA", .campoChave = &TF::vSequencialItemNota,
      .linhaSucesso = "Itens da Nota Fiscal enviado com sucesso...",
      .descricaoLog = "Envio Itens da Nota Fiscal Concluído", .chaveLog = ChaveLog::Campo,
      .campoLog = &TF::vSequencialItemNota, .datasetLog = nullptr, .colunaLog = nullptr, .outra = Outra::Vermelho,
      .linhaOutra = nullptr, .identificadorFalha = "Envio de Itens da Nota Fiscal Pendente",
      .falhaAntes = "Atenção! Falha no Envio de Itens da Nota Fiscal - ", .falhaDepois = kVerique,
      .estilo = Estilo::Retorna, .erroNaFalha = false, .consoleSegue = false};
  return d;
}

// The log key is TIPO_CLIENTE_INTEGRACAO_RAVEX as it stood before the send, not the id that the
// reply brings. A refusal or a failure aborts, so steps that would use the group's id are not
// reached.
const TF::DocumentoRavex& DocEnviarGrupoReferencia() {
  static const TF::DocumentoRavex d{
      .nome = "enviarGrupoReferencia", .linhaInicio = "Enviando Tipo de Cliente...", .metodo = "POST",
      .dataset = "Q_ValidaClienteRavex", .marcadores = {}, .chaveAnexada = nullptr,
      .corpo = {{"nome", Vr::TipoCliente, "DESCRICAO_TIPO_CLIENTE"}}, .membroId = "data",
      .tabela = "KORVA_FIN.TIPO_CLIENTE", .colunaId = "ID_INTEGRACAO_RAVEX", .colunaChave = "SEQUENCIAL_TIPO_CLIENTE",
      .campoChave = &TF::vSequencialTipoCliente, .linhaSucesso = "Tipo de Cliente enviado com sucesso...",
      .descricaoLog = "Confirmação de Envio do Grupo de Referência Concluído", .chaveLog = ChaveLog::Coluna,
      .campoLog = nullptr, .datasetLog = "Q_ValidaClienteRavex", .colunaLog = "TIPO_CLIENTE_INTEGRACAO_RAVEX",
      .outra = Outra::Falha, .linhaOutra = nullptr, .identificadorFalha = "Envio de Grupo de Referência Pendente",
      .falhaAntes = "Atenção! Falha no Envio do Grupo de Referência - ", .falhaDepois = kVerifique,
      .estilo = Estilo::Aborta, .erroNaFalha = false, .consoleSegue = false};
  return d;
}

// The reference point's members; the update has no "cidadeId".
std::vector<MembroRavex> PontoReferencia(bool comCidade) {
  // Two columns feed two members each: CGC gives both the kind of person and the number, and
  // E_MAIL gives both the e-mail and the contact.
  std::vector<MembroRavex> m = {{"codigo", Vr::Coluna, "CODIGO_CLIENTE"},
                                {"tipoPessoa", Vr::TipoPessoa, "CGC"},
                                {"cnPjCpf", Vr::Coluna, "CGC"},
                                {"numeroIdentificacao", Vr::Coluna, "INSCRICAO_ESTADUAL"},
                                {"nome", Vr::Coluna, "RAZAO_SOCIAL"},
                                {"telefone", Vr::Coluna, "TELEFONE"},
                                {"email", Vr::Coluna, "E_MAIL"},
                                {"contato", Vr::Coluna, "E_MAIL"},
                                {"endereco", Vr::Coluna, "ENDERECO"},
                                {"complemento", Vr::Vazio},
                                {"bairro", Vr::Coluna, "BAIRRO"},
                                {"cep", Vr::Coluna, "CEP"},
                                {"latitude", Vr::Coluna, "LATITUDE"},
                                {"longitude", Vr::Coluna, "LONGITUDE"},
                                {"grupoReferenciaId", Vr::Coluna, "GRUPOREFERENCIAID"}};
  // Added at the end, so the other members keep the same order in the creation and in the update.
  if (comCidade) m.push_back({"cidadeId", Vr::Coluna, "ID_CIDADE_RAVEX"});
  return m;
}

// Creates the customer's point and stores its id in the customer's ID_INTEGRACAO_RAVEX. The
// deliveries' query reads that column as PONTOREFERENCIAID, which both the lookup and the sending
// of a delivery use.
const TF::DocumentoRavex& DocEnviarPontoReferencia() {
  static const TF::DocumentoRavex d{
      .nome = "enviarPontoReferencia", .linhaInicio = "Enviando Ponto de Referencia...", .metodo = "POST",
      .dataset = "Q_Pedido", .marcadores = {}, .chaveAnexada = nullptr, .corpo = PontoReferencia(true),
      .membroId = "data", .tabela = "KORVA_FIN.CLIENTE", .colunaId = "ID_INTEGRACAO_RAVEX",
      .colunaChave = "CODIGO_CLIENTE", .campoChave = &TF::vCodigoCliente,
      .linhaSucesso = "Ponto de Referência enviado com sucesso...",
      .descricaoLog = "Envio de Ponto de Referência Concluído", .chaveLog = ChaveLog::NovoId, .campoLog = nullptr,
      .datasetLog = nullptr, .colunaLog = nullptr, .outra = Outra::Falha, .linhaOutra = nullptr,
      .identificadorFalha = "Envio de Ponto de Referência Pendente",
      .falhaAntes = "Atenção! Falha no Envio do Ponto de Referência - ", .falhaDepois = kVerifique,
      .estilo = Estilo::Aborta, .erroNaFalha = false, .consoleSegue = false};
  return d;
}

// The point's current id goes at the end of the address. The reply's "id" is then written over the
// customer's stored id, so that column is updated here as well as on creation. With no identifier
// of its own, a failure is recorded under the load list's number.
const TF::DocumentoRavex& DocAlterarPontoReferencia() {
  static const TF::DocumentoRavex d{
      .nome = "AlterarPontoReferencia", .linhaInicio = "Alterando Ponto de Referência...", .metodo = "PUT",
      .dataset = "Q_Pedido", .marcadores = {}, .chaveAnexada = "PONTOREFERENCIAID", .corpo = PontoReferencia(false),
      .membroId = "id", .tabela = "KORVA_FIN.CLIENTE", .colunaId = "ID_INTEGRACAO_RAVEX",
      .colunaChave = "CODIGO_CLIENTE", .campoChave = &TF::vCodigoCliente,
      .linhaSucesso = "Ponto de Referência alterado com sucesso...",
      .descricaoLog = "Update de Ponto de Referência Concluído", .chaveLog = ChaveLog::NovoId, .campoLog = nullptr,
      .datasetLog = nullptr, .colunaLog = nullptr, .outra = Outra::Falha, .linhaOutra = nullptr,
      .identificadorFalha = nullptr, .falhaAntes = "Atenção! Falha na Alteração do Ponto de Referência - ",
      .falhaDepois = "", .estilo = Estilo::Aborta, .erroNaFalha = false, .consoleSegue = false};
  return d;
}

// Has no success line because enviarProdutos writes one that carries the product's number. The id
// goes to the product's ID_INTEGRACAO_RAVEX, which the invoice items' query reads as PRODUTOID.
const TF::DocumentoRavex& DocEnviarProdutos() {
  static const TF::DocumentoRavex d{
      .nome = "enviarProdutos", .linhaInicio = nullptr, .metodo = "POST", .dataset = "Q_ItemPedido",
      .marcadores = {}, .chaveAnexada = nullptr,
      .corpo = {{"codigo", Vr::Coluna, "CODIGO_PRODUTO"},
                {"descricao", Vr::Coluna, "DESCRICAO"},
                {"unidade", Vr::Coluna, "UNIDADE_MEDIDA_INDEA"},
                {"pesoLiquido", Vr::Coluna, "PESO_LIQUIDO"},
                {"pesoBruto", Vr::Coluna, "PESO_BRUTO"}},
      .membroId = "data", .tabela = "KORVA_VEN.PRODUTO", .colunaId = "ID_INTEGRACAO_RAVEX",
      .colunaChave = "SEQUENCIAL_PRODUTO", .campoChave = &TF::vSequencialProduto, .linhaSucesso = nullptr,
      .descricaoLog = "Envio de Produto Concluído", .chaveLog = ChaveLog::Campo, .campoLog = &TF::vSequencialProduto,
      .datasetLog = nullptr, .colunaLog = nullptr, .outra = Outra::Falha, .linhaOutra = nullptr,
      .identificadorFalha = "Envio de Produto Pendente", .falhaAntes = "Atenção! Falha no Envio do Produto - ",
      .falhaDepois = kVerifique, .estilo = Estilo::Retorna, .erroNaFalha = false, .consoleSegue = false};
  return d;
}

// The order's weights are the totals of its items, gross and net (Q_Pedido's
// PESO_BRUTO_SOMA and PESO_LIQUIDO_SOMA), written with a point and two decimals.
const TF::DocumentoRavex& DocEnviarPedido() {
  // The id goes to the order's ID_INTEGRACAO_RAVEX. The delivery's id is kept in another column of
  // the same table, ID_ENTREGA_MONITORAMENTO, and the two must not be mixed up.
  static const TF::DocumentoRavex d{
      .nome = "enviarPedido", .linhaInicio = "Enviando Pedido", .metodo = "POST", .dataset = "Q_Pedido",
      .marcadores = {}, .chaveAnexada = nullptr,
      .corpo = {{"numero", Vr::Coluna, "SEQUENCIAL_PEDIDO"},
                {"estimativaEntrega", Vr::Iso, "DATA_ENTREGA"},
                {"dataPedido", Vr::Iso, "DATA_EMISSAO"},
                {"pesoBruto", Vr::DuasCasas, "PESO_BRUTO_SOMA"},
                {"pesoLiquido", Vr::DuasCasas, "PESO_LIQUIDO_SOMA"},
                {"valorPedido", Vr::Ponto, "VALOR"},
                {"observacoes", Vr::Coluna, "OBSERVACAO"},
                {"unidadeId", Vr::Coluna, "ID_EMPRESA_RAVEX"},
                {"pontoReferenciaId", Vr::Coluna, "PONTOREFERENCIAID"}},
      .membroId = "data", .tabela = "KORVA_VEN.PEDIDO", .colunaId = "ID_INTEGRACAO_RAVEX",
      .colunaChave = "SEQUENCIAL_PEDIDO", .campoChave = &TF::vSequencialPedido, .linhaSucesso = nullptr,
      .descricaoLog = "Confirmação de Envio do Pedido Concluído", .chaveLog = ChaveLog::NovoId, .campoLog = nullptr,
      .datasetLog = nullptr, .colunaLog = nullptr, .outra = Outra::Falha, .linhaOutra = nullptr,
      .identificadorFalha = "Envio de Pedido Pendente", .falhaAntes = "Atenção! Falha no Envio do Pedido - ",
      .falhaDepois = kVerique, .estilo = Estilo::Retorna, .erroNaFalha = false, .consoleSegue = false};
  return d;
}

// The order's id in the address and the product's id in the body are both read from the item's
// row, so that row must already show them when this is called. This is the one document whose
// refusal also leaves a row in the integration log.
const TF::DocumentoRavex& DocEnviarItensPedido() {
  static const TF::DocumentoRavex d{
      .nome = "enviarItensPedido", .linhaInicio = nullptr, .metodo = "POST", .dataset = "Q_ItemPedido",
      .marcadores = {{":id_pedido", "Q_ItemPedido", "PED_INTEGRACAO_RAVEX"}}, .chaveAnexada = nullptr,
      .corpo = {{"quantidade", Vr::Coluna, "QUANTIDADE"},
                {"valorUnitario", Vr::Ponto, "VALOR_UNITARIO"},
                {"produtoId", Vr::Coluna, "PROD_INTEGRACAO_RAVEX"}},
      .membroId = "data", .tabela = "KORVA_VEN.ITEM_PEDIDO", .colunaId = "ID_INTEGRACAO_RAVEX",
      .colunaChave = "SEQUENCIAL_ITEM_PEDIDO", .campoChave = &TF::vSequencialItemPedido, .linhaSucesso = nullptr,
      .descricaoLog = "Confirmação de Envio de Itens do Pedido Concluído", .chaveLog = ChaveLog::Campo,
      .campoLog = &TF::vSequencialItemPedido, .datasetLog = nullptr, .colunaLog = nullptr, .outra = Outra::Pendente,
      .linhaOutra = nullptr, .identificadorFalha = "Envio de Itens do Pedido Pendente",
      .falhaAntes = "Atenção! Falha no Envio de Itens do Pedido - ", .falhaDepois = kVerifique,
      .estilo = Estilo::Retorna, .erroNaFalha = false, .consoleSegue = false};
  return d;
}

}  // namespace

// Gives the three queries their name, database and text, and does not open them; it must run
// before their first opening. The tuples all deduce to one type, with the literals as plain
// character pointers, which the braced list requires.
void TF_IntegracaoMonitoramentoViagens::PreparaConsultasRavex() {
  for (auto [q, nome, sql] : {std::tuple{&Q_Entregas, "Q_Entregas", kEntregas},
                              std::tuple{&Q_NotasFiscais, "Q_NotasFiscais", kNotasFiscais},
                              std::tuple{&Q_ItensNotasFiscais, "Q_ItensNotasFiscais", kItensNotasFiscais}}) {
    q->Name = nome;
    q->SetDatabaseName(kDataBase);
    q->SQL.SetText(sql);
  }
}

// Opens the items of the invoice in vSequencialNota, which the caller must set first. Opening
// leaves the cursor on the first item, and the loops that follow rely on this, as they do not call
// First.
void TF_IntegracaoMonitoramentoViagens::AbreItensNotasFiscais() {
  // Closed first, so that the new parameters take effect in a fresh opening instead of leaving the
  // previous invoice's rows in place.
  Q_ItensNotasFiscais.Close();
  Q_ItensNotasFiscais.ParamByName("ID_NOTA_FISCAL").SetAsFloat(vSequencialNota);
  Q_ItensNotasFiscais.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(vSequencialRomaneio);
  Q_ItensNotasFiscais.ParamByName("CODIGO_EMPRESA").SetAsInteger(vCodigoEmpresa);
  Q_ItensNotasFiscais.Open();
}

// Runs one document from start to end: console check, address, body, call, judgement of the reply,
// storing of the id and log row. The body comes from the current row of the document's query,
// which the caller must have positioned. True means that the caller may go on, which for some
// documents includes a refused reply; false or an abort means that it should not.
bool TF_IntegracaoMonitoramentoViagens::Documento(const DocumentoRavex& d, double AIdAPI,
                                                  const std::string& ARecurso) {
  db::TQuery& origem = Dados(*this, d.dataset);
  if (d.linhaInicio) exibirLog(d.linhaInicio, ui::clBlack);
  AbreConsole(AIdAPI, ARecurso);
  bool resultado = true;
  // With consoleSegue the call is still made, but its result can no longer be true: the later
  // returns hand back this variable or false.
  if (!ConsoleValido(AIdAPI, ARecurso, d.nome)) {
    if (!d.consoleSegue) core::Abort();
    resultado = false;
  }

  // Every ":name" replaced by its value, percent-encoded, so that a value
  // cannot change the path.
  std::string url = Texto(Q_ParametrosIntegracao, "RECURSO");
  for (const MarcadorRavex& m : d.marcadores)
    url = core::StringReplace(url, m.nome, net::UrlEncode(Texto(Dados(*this, m.dataset), m.coluna)));
  // Encoded like the placeholders' values, so a slash inside the id would go out as %2F and not
  // open a new path segment.
  if (d.chaveAnexada) url += net::UrlEncode(Texto(origem, d.chaveAnexada));

  // The CT-e members go only with an invoice that has one.
  const bool comCte = std::string(d.dataset) == "Q_NotasFiscais" && !Nulo(origem, "NUMEROCTE");
  // Starts as an object and not as null, so a document without members, such as the lookup, still
  // has a valid body.
  Json corpo = Json::object();
  for (const MembroRavex& m : d.corpo) {
    // The members marked this way are the CT-e's number, issue date and value.
    if (m.soComCte && !comCte) continue;
    switch (m.tipo) {
      // The value goes as text, so a numeric column reaches the body in quotes: a sequence of 3 is
      // written as "3".
      case Vr::Coluna: corpo[m.nome] = Texto(origem, m.coluna); break;
      case Vr::Ponto: corpo[m.nome] = ComPonto(Texto(origem, m.coluna)); break;
      case Vr::Iso:
        // The null is tested before the date is read, so a missing date is sent as null and not as
        // some converted date.
        if (Nulo(origem, m.coluna))
          corpo[m.nome] = nullptr;
        else
          corpo[m.nome] = core::IsoDateTimeZ(origem.FieldByName(m.coluna).AsDateTime());
        break;
      case Vr::Zero: corpo[m.nome] = 0; break;
      case Vr::Nulo: corpo[m.nome] = nullptr; break;
      case Vr::Falso: corpo[m.nome] = false; break;
      case Vr::Vazio: corpo[m.nome] = ""; break;
      // Counts the digits alone, so punctuation does not matter: 14 give "J", while 11, or an
      // empty column, give "F".
      case Vr::TipoPessoa: corpo[m.nome] = Digitos(Texto(origem, m.coluna)).size() == 14 ? "J" : "F"; break;
      case Vr::DuasCasas: {
        char b[48];
        // 1234.5 becomes "1234.50" and 0 becomes "0.00". The separator follows the C library's
        // numeric locale and is a point in the default one. A text too long for the buffer would
        // be cut, not written past its end.
        std::snprintf(b, sizeof b, "%.2f", Valor(origem, m.coluna));
        corpo[m.nome] = b;
        break;
      }
      case Vr::TipoCliente:
        // The description already held by the form wins over the column; the column is read only
        // when the form has none.
        corpo[m.nome] = vDescricaoTipoCliente ? *vDescricaoTipoCliente : Texto(origem, m.coluna);
        break;
    }
  }
  const bool get = std::string(d.metodo) == "GET";
  // This same text is sent, put in the failure record and stored in the log row, so all three
  // agree.
  const std::string enviado = get ? "{}" : corpo.dump();
  std::string chave;
  // Read now because the key must be the value from before the send, whatever the rest of the
  // routine stores afterwards.
  if (d.chaveLog == ChaveLog::Coluna) chave = Texto(Dados(*this, d.datasetLog), d.colunaLog);
  if (d.chaveLog == ChaveLog::Campo) chave = Numero(this->*d.campoLog);
  const std::string identificador =
      d.identificadorFalha ? std::string(d.identificadorFalha) : Numero(vSequencialRomaneio);

  // Declared outside the try so that the handler below can still read the status and the text. If
  // Troca throws, it keeps its initial state, which is how the handler knows that no reply came.
  Resposta r;
  // The common end of a failed send, used by the handler and by a refused Pendente document. It
  // takes the status at the moment it is called, records the failure and writes the red line, with
  // the reply masked before it is shown.
  auto falha = [&](const std::string& motivo) {
    PreencheFalha(r.status, d.nome, enviado, identificador);
    exibirLog(std::string(d.falhaAntes) + monitoramento::MascaraSegredos(motivo) + d.falhaDepois, ui::clRed);
  };
  try {
    r = Troca(d.metodo, url, get ? nullptr : &enviado);
    try {
      // Valid JSON that is not an object, such as [] or a bare string, throws an exception that
      // the inner catch does not take. It therefore ends as a failure of the call, whatever the
      // document's own rule for refusals says.
      if (!Json::parse(r.texto).is_object()) throw core::Exception(r.texto);
    } catch (const nlohmann::json::exception&) {
      // No JSON: the members read below are empty, so the reply is no success.
    }
    // Both conditions are needed: a status of 200 whose "success" is false or absent counts as a
    // refusal too.
    const bool ok = r.status == 200 && getCamposJsonString(r.texto, "success") == "true";
    if (!ok) {
      switch (d.outra) {
        // Caught by this routine's own handler, so a refusal follows the same path as a failed
        // call.
        case Outra::Falha: throw core::Exception(r.texto);
        // Like the two red cases below, this returns before the id is stored and the log row is
        // written.
        case Outra::Destaque: exibirLog(d.linhaOutra, kDestaque); return resultado;
        case Outra::VermelhoErro:
          exibirLog(monitoramento::MascaraSegredos(r.texto), ui::clRed);
          // The caller still gets the standing result; it is this flag that stops the later steps.
          vErro = true;
          return resultado;
        case Outra::Vermelho: exibirLog(monitoramento::MascaraSegredos(r.texto), ui::clRed); return resultado;
        case Outra::Pendente:
          // A refused item leaves its line and a pending row, as a failed one does.
          falha(r.texto);
          GravaLogIntegracao(ARecurso, AIdAPI, 0, identificador, chave, enviado, r.texto, r.status);
          // Returns false even though nothing was thrown, so the caller does not report the item
          // as sent.
          return false;
      }
    }
    vStatusCode = r.status;
    const std::string id = getCamposJsonString(r.texto, d.membroId);
    // Skipped for the lookup, whose reply is only logged.
    if (d.tabela) {
      apoio::Consulta u(kDataBase);
      // The table and column names come from the constant document rows, as names cannot be bound;
      // the id and the key go as parameters.
      u.Linha(std::string("UPDATE ") + d.tabela + " SET " + d.colunaId + " = :ID");
      u.Linha(std::string(" WHERE ") + d.colunaChave + " = :CHAVE");
      u.q.ParamByName("ID").SetAsString(id);
      u.q.ParamByName("CHAVE").SetAsFloat(this->*d.campoChave);
      u.q.ExecSQL();
    }
    if (d.linhaSucesso) exibirLog(d.linhaSucesso, ui::clGreen);
    // Has to come before the log row, which would otherwise carry an empty key.
    if (d.chaveLog == ChaveLog::NovoId) chave = id;
    // Written after the update, so a database error while storing the id leaves no row saying that
    // the send was concluded.
    GravaLogIntegracao(ARecurso, AIdAPI, 0, d.descricaoLog, chave, enviado, r.texto, r.status);
    return resultado;
  } catch (const core::EDatabaseError&) {
    // Must stand before the general handler, which would otherwise take a database error for a
    // failed send. It goes to the caller as it is, with no red line and no failure record.
    throw;
  } catch (const std::exception& e) {
    // The exception's own message is used only when nothing came back, as when the connection
    // fails: no text and status 0. Once there is a reply its text is shown, even when empty, as
    // with a 500 without a body.
    falha(r.texto.empty() && r.status == 0 ? std::string(e.what()) : r.texto);
    // Leaves by an exception, so the two lines below run only for Retorna.
    if (d.estilo == Estilo::Aborta) core::Abort();
    if (d.erroNaFalha) vErro = true;
    return false;
  }
}

// True also when the delivery does not exist yet; false means that the console check or the call
// itself failed.
bool TF_IntegracaoMonitoramentoViagens::localizarEntrega(double AIdAPI, const std::string& ARecurso) {
  return Documento(DocLocalizarEntrega(), AIdAPI, ARecurso);
}

// Q_Entregas must stand on the delivery and vSequencialPedido must hold its order: the first gives
// the body, the second the row that receives the id.
bool TF_IntegracaoMonitoramentoViagens::enviarEntrega(double AIdAPI, const std::string& ARecurso) {
  return Documento(DocEnviarEntrega(), AIdAPI, ARecurso);
}

// Sends the invoice of the current row, with its number already in vSequencialNota, and then its
// items. The result speaks for the invoice alone: once it is accepted, the answer is true even if
// an item stops the loop.
bool TF_IntegracaoMonitoramentoViagens::enviarNotasFiscais(double AIdAPI, const std::string& ARecurso) {
  if (!Documento(DocEnviarNotasFiscais(), AIdAPI, ARecurso)) return false;
  // The trip queries again, so that the id just stored is seen; the
  // invoices' cursor comes back to the invoice sent, so the caller's walk
  // goes on from there.
  openQuerys("MonitoramentoRavex");
  // Also needed by the items, whose address is read from this row, now with the invoice's new id.
  Q_NotasFiscais.Locate("ID_NOTA_FISCAL", core::Variant(vSequencialNota));
  AbreItensNotasFiscais();
  exibirLog("Enviando Itens da Nota Fiscal", ui::clBlack);
  for (; !Q_ItensNotasFiscais.Eof(); Q_ItensNotasFiscais.Next()) {
    const std::string item = Texto(Q_ItensNotasFiscais, "ID_ITEM_NOTA");
    // A null id means that the item was never accepted, so repeating the send does not post the
    // others twice.
    if (Nulo(Q_ItensNotasFiscais, "ID_INTEGRACAO_MONITORAMENTO")) {
      vSequencialItemNota = Valor(Q_ItensNotasFiscais, "ID_ITEM_NOTA");
      exibirLog("Item Nota Fiscal: " + item, ui::clBlack);
      // Stops the items but not the caller. Those left keep a null id, and a later run finds them
      // through the check of already integrated invoices in EnviaDocumentosRavex.
      if (!enviarItensNotasFiscais(AIdAPI, "enviarItensNotasFiscais")) break;
    } else {
      exibirLog("Item Nota Fiscal: " + item + " já está integrado com Ravex", kDestaque);
    }
  }
  return true;
}

// Sends only the current item of Q_ItensNotasFiscais; the loops in enviarNotasFiscais and
// EnviaDocumentosRavex move the cursor and set vSequencialItemNota before each call.
bool TF_IntegracaoMonitoramentoViagens::enviarItensNotasFiscais(double AIdAPI, const std::string& ARecurso) {
  return Documento(DocEnviarItensNotasFiscais(), AIdAPI, ARecurso);
}

// Needs vSequencialTipoCliente set, as it picks the customer type that receives the id. A failure
// leaves by an abort and not by false.
bool TF_IntegracaoMonitoramentoViagens::enviarGrupoReferencia(double AIdAPI, const std::string& ARecurso) {
  return Documento(DocEnviarGrupoReferencia(), AIdAPI, ARecurso);
}

// Needs vCodigoCliente to be the customer shown in Q_Pedido: the query fills the body and the
// field picks the row to update.
bool TF_IntegracaoMonitoramentoViagens::enviarPontoReferencia(double AIdAPI, const std::string& ARecurso) {
  return Documento(DocEnviarPontoReferencia(), AIdAPI, ARecurso);
}

// For a customer whose point already exists, since the id in Q_Pedido's PONTOREFERENCIAID
// completes the address. An empty one would leave the address without its last part.
bool TF_IntegracaoMonitoramentoViagens::alterarPontoReferencia(double AIdAPI, const std::string& ARecurso) {
  return Documento(DocAlterarPontoReferencia(), AIdAPI, ARecurso);
}

// Needs Q_ItemPedido on the product's item and vSequencialProduto set. The number is turned into
// text once, so the opening and closing lines show the same product.
bool TF_IntegracaoMonitoramentoViagens::enviarProdutos(double AIdAPI, const std::string& ARecurso) {
  const std::string produto = Numero(vSequencialProduto);
  exibirLog("Enviando Produto: " + produto, ui::clBlack);
  if (!Documento(DocEnviarProdutos(), AIdAPI, ARecurso)) return false;
  exibirLog("Produto: " + produto + " enviado com sucesso!", ui::clGreen);
  return true;
}

// The order's items take its id for their address, so this must have succeeded before
// enviarItensPedido.
bool TF_IntegracaoMonitoramentoViagens::enviarPedido(double AIdAPI, const std::string& ARecurso) {
  return Documento(DocEnviarPedido(), AIdAPI, ARecurso);
}

// Sends one item per call, the current one of Q_ItemPedido. A refusal gives false here, so the
// green line appears only for an accepted item.
bool TF_IntegracaoMonitoramentoViagens::enviarItensPedido(double AIdAPI, const std::string& ARecurso) {
  if (!Documento(DocEnviarItensPedido(), AIdAPI, ARecurso)) return false;
  exibirLog("Itens do Pedido: " + Numero(vSequencialItemPedido) + " enviado com sucesso...", ui::clGreen);
  return true;
}

// The send's steps after the billed trip: the deliveries, then the NF-e
// with their items.
void TF_IntegracaoMonitoramentoViagens::EnviaDocumentosRavex(double AIdAPI) {
  // An error raised by an earlier step stops the documents before any query is opened, as they
  // depend on the trip's id.
  if (vErro) return;
  openQuerys("MonitoramentoRavex");
  for (Q_Entregas.First(); !Q_Entregas.Eof(); Q_Entregas.Next()) {
    // Set on each turn before the calls, because enviarEntrega's update and log row take the order
    // from this field and not from the query.
    vSequencialPedido = Valor(Q_Entregas, "SEQUENCIAL_PEDIDO");
    const std::string pedido = Numero(vSequencialPedido);
    exibirLog("Localizando Entrega: " + pedido, ui::clBlack);
    // Ends the whole send, invoices included. A delivery that is merely not found does not come
    // through here.
    if (!localizarEntrega(AIdAPI, "localizarEntrega")) return;
    exibirLog("Enviando Entrega", ui::clBlack);
    // The delivery is posted only if it has no id yet and no error has been raised so far, so
    // after one refusal no further delivery is sent.
    if (Nulo(Q_Entregas, "ID_ENTREGA_MONITORAMENTO") && !vErro) {
      exibirLog("Entrega do pedido: " + pedido, ui::clBlack);
      if (!enviarEntrega(AIdAPI, "enviarEntregas")) return;
    } else {
      exibirLog(vSequencialPedido == 0 ? std::string("Entrega já está integrado com Ravex")
                                       : "Entrega do pedido: " + pedido + " já está integrado com Ravex",
                kDestaque);
    }
  }
  // Catches a refused delivery, which raises vErro without returning false; its invoices would
  // have no delivery id for their address.
  if (vErro) return;
  // Opened again so that the invoices' rows show the delivery ids stored by the loop above; the
  // rows read earlier would still have them null.
  openQuerys("MonitoramentoRavex");
  exibirLog("Enviando Notas Fiscais", ui::clBlack);
  for (Q_NotasFiscais.First(); !Q_NotasFiscais.Eof(); Q_NotasFiscais.Next()) {
    const std::string nota = "Nota Fiscal Documento: " + Texto(Q_NotasFiscais, "NUMERO") +
                             " Série: " + Texto(Q_NotasFiscais, "SERIE");
    // Must be set before either branch: it is the key of the invoice's update and the parameter
    // that selects its items.
    vSequencialNota = Valor(Q_NotasFiscais, "ID_NOTA_FISCAL");
    if (Nulo(Q_NotasFiscais, "ID_MONITORAMENTO_NOTA")) {
      exibirLog(nota, ui::clBlack);
      // The call reopens the queries and puts the cursor back on this invoice, so the Next of this
      // loop moves on to the following one.
      if (!enviarNotasFiscais(AIdAPI, "enviarNotasFiscais")) return;
      // The items of a newly sent invoice were handled inside the call, so the check below is only
      // for invoices sent before.
      continue;
    }
    exibirLog(nota + " já está integrado com Ravex", kDestaque);
    // An invoice may have been accepted while some of its items were not; this pass sends the ones
    // still without an id.
    AbreItensNotasFiscais();
    exibirLog("Verificando Itens Pendentes de Nota Fiscal Integrada", ui::clBlack);
    for (; !Q_ItensNotasFiscais.Eof(); Q_ItensNotasFiscais.Next()) {
      const std::string item = Texto(Q_ItensNotasFiscais, "ID_ITEM_NOTA");
      if (Nulo(Q_ItensNotasFiscais, "ID_INTEGRACAO_MONITORAMENTO")) {
        vSequencialItemNota = Valor(Q_ItensNotasFiscais, "ID_ITEM_NOTA");
        exibirLog("Item Nota Fiscal: " + item, ui::clBlack);
        // Unlike the loop in enviarNotasFiscais, a failed item here ends the whole send, and the
        // remaining invoices are not visited.
        if (!enviarItensNotasFiscais(AIdAPI, "enviarItensNotasFiscais")) return;
      } else {
        exibirLog("Item Nota Fiscal: " + item + " já está integrado com Ravex", kDestaque);
      }
    }
  }
  // Reached when the walk gets to its end, which includes a load list with no authorised invoice.
  exibirLog("Notas Fiscal Concluída", ui::clGreen);
}

}  // namespace nf::integracoes
