// The trip-monitoring form's Trafegus road: the registrations of drivers,
// delivery assistants, vehicles and carriers, the searches that fall back to
// them, the unused updates, and the trip document with its insert. The
// registrations and searches are rows of two tables, each run by one
// routine; the trip document is a table of named members.
#include <ctime>
#include <exception>
#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "integrations/ApoioConexao.h"
#include "integrations/IntegracaoMonitoramentoViagens.h"
#include "integrations/MonitoramentoInterno.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"
#include "platform/net/Http.h"
#include "runtime/Library.h"

namespace nf::integracoes {

namespace {

using Json = nlohmann::ordered_json;
using monitoramento::kDestaque;
using monitoramento::kSemLogin;
using monitoramento::kTipoConteudoPadrao;
using monitoramento::Nulo;
using monitoramento::Numero;
using monitoramento::SemRecurso;
using monitoramento::Texto;
using monitoramento::Valor;

// --- the trip document's queries (a company of 0 matches any company) -------------

constexpr const char* kInserirViagemTrafegus =
    "SELECT R.SEQUENCIAL_ROMANEIO VIAG_CODIGO_EXTERNO,\n"
    "       CASE WHEN SUM(CASE WHEN NS.UF_DEST <> NS.UF THEN 1 ELSE 0 END) > 0 THEN '2' ELSE '1' END VIAG_TTRA_CODIGO,\n"
    "       PA.CODIGO_PGR_PADRAO VIAG_PGPG_CODIGO, T.CGC DOCUMENTO_TRANSPORTADOR, T.RAZAO_SOCIAL, T.ID_ENTIDADE,\n"
    "       ROUND(SUM(NVL(NS.VALOR_TOTAL, 0)), 2) VIAG_VALOR_CARGA\n"
    "  FROM KORVA_VEN.ROMANEIO R\n"
    "  JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO\n"
    "  JOIN KORVA_VEN.TRANSPORTADORA T ON T.ID_TRANSPORTADORA = R.ID_TRANSPORTADORA\n"
    "  LEFT JOIN KORVA_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
    " WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
    "   AND (:CODIGO_EMPRESA = 0 OR R.CODIGO_EMPRESA = :CODIGO_EMPRESA)\n"
    "   AND NVL(R.SITUACAO, ' ') <> 'C'\n"
    " GROUP BY R.SEQUENCIAL_ROMANEIO, PA.CODIGO_PGR_PADRAO, T.ID_ENTIDADE, T.CGC, T.RAZAO_SOCIAL";

// The inner join leaves out a load list whose vehicle code has no equipment row, and "veiculos"
// then goes out as an empty array.
constexpr const char* kVeiculoTrafegus =
    "SELECT E.PLACA, E.UF UF_PLACA\n"
    "  FROM KORVA_VEN.ROMANEIO R\n"
    "  JOIN KORVA_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO\n"
    " WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
    "   AND (:CODIGO_EMPRESA = 0 OR R.CODIGO_EMPRESA = :CODIGO_EMPRESA)";

// The employee is required and its entity is not: a driver without an entity row still gives a
// row, with a null CPF_MOTO.
constexpr const char* kMotoristaTrafegus =
    "SELECT F.NOME MOTORISTA_NOME, EN.CPF_CNPJ CPF_MOTO\n"
    "  FROM KORVA_VEN.ROMANEIO R\n"
    "  JOIN KORVA_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA\n"
    "  LEFT JOIN KORVA_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = F.ID_ENTIDADE\n"
    " WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
    "   AND (:CODIGO_EMPRESA = 0 OR R.CODIGO_EMPRESA = :CODIGO_EMPRESA)";

// The company's coordinates come from the customer registered under the company's own CGC. The
// left join keeps the company's row when there is no such customer, with null latitude and
// longitude. The column names here are the ones kLocalOrigem reads.
constexpr const char* kOrigemEmpresaTrafegus =
    "SELECT E.NOME_FANTASIA, E.ENDERECO, E.CEP, E.NUMERO, E.BAIRRO, E.CIDADE, E.UF,\n"
    "       C.REFE_LATITUDE, C.REFE_LONGITUDE, C.CODIGO_CLIENTE\n"
    "  FROM KORVA_VEN.ROMANEIO R\n"
    "  JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORVA_FIN.CLIENTE C ON C.CGC = E.CGC\n"
    " WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
    "   AND (:CODIGO_EMPRESA = 0 OR R.CODIGO_EMPRESA = :CODIGO_EMPRESA)";

// Each order's stop: its delivery customer (the shipment's customer, else the
// order's) at the order's delivery place when it has one, else at the
// customer's own address.
constexpr const char* kParadas =
    "SELECT C.CODIGO_CLIENTE, C.NOME_FANTASIA, C.CGC, P.ORDEM_CARREGAMENTO,\n"
    "       CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.ENDERECO ELSE C.ENDERECO END ENDERECO,\n"
    "       CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.NUMERO ELSE C.NUMERO END NUMERO,\n"
    "       CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.CIDADE ELSE C.CIDADE END CIDADE,\n"
    "       CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.BAIRRO ELSE C.BAIRRO END BAIRRO,\n"
    "       CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.UF ELSE C.UF END UF,\n"
    "       CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.CEP ELSE C.CEP END CEP,\n"
    "       CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.LATITUDE ELSE C.REFE_LATITUDE END LATITUDE,\n"
    "       CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.LONGITUDE ELSE C.REFE_LONGITUDE END LONGITUDE,\n"
    "       CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN LE.CODIGO_CIDADE ELSE C.CODIGO_CIDADE END CODIGO_CIDADE\n"
    "  FROM KORVA_VEN.PEDIDO P\n"
    "  JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = NVL(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE)\n"
    "  LEFT JOIN KORVA_FIN.LOCAL_ENTREGA LE ON LE.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA\n"
    " WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
    "   AND (:CODIGO_EMPRESA = 0 OR P.CODIGO_EMPRESA = :CODIGO_EMPRESA)";

// The stop's columns; `endereco` is how the address is written.
std::string ColunasParada(const std::string& endereco) {
  // DISTINCT folds the orders of one customer with the same place and loading order into one stop,
  // while a different loading order keeps them apart. TRANSLATE drops the listed punctuation, so
  // '01.310-100' becomes '01310100'. The NVL keeps stops whose state is null; a bare S.UF <> 'EX'
  // would lose them. The text ends inside the WHERE, so callers may add an ORDER BY, whose columns
  // must be in the DISTINCT list.
  return "SELECT DISTINCT S.CODIGO_CLIENTE,\n"
         "       SUBSTR(REPLACE(REPLACE(REPLACE(S.NOME_FANTASIA, 'Ç', 'C'), 'Ã', 'A'), 'Õ', 'O'), 1, 30) NOME_FANTASIA,\n"
         "       " + endereco + " ENDERECO,\n"
         "       S.NUMERO, SUBSTR(S.CIDADE, 1, 30) MUNICIPIO, SUBSTR(S.BAIRRO, 1, 30) BAIRRO, S.UF ESTADO,\n"
         "       TRANSLATE(S.CEP, '0123456789-. /', '0123456789') CEP,\n"
         "       SUBSTR(S.LATITUDE, 1, 10) LATITUDE, SUBSTR(S.LONGITUDE, 1, 10) LONGITUDE,\n"
         "       SUBSTR(REPLACE(REPLACE(REPLACE(S.CGC, '.', ''), '/', ''), '-', ''), 1, 14) CNPJ,\n"
         "       CI.CODIGO_MUNICIPIO_IBGE, S.ORDEM_CARREGAMENTO\n"
         "  FROM (" + std::string(kParadas) + ") S\n"
         "  LEFT JOIN KORVA_FIN.CIDADE CI ON CI.CODIGO_CIDADE = S.CODIGO_CIDADE\n"
         " WHERE NVL(S.UF, ' ') <> 'EX'\n";
}

// The place's replacements of Ç, Ã and Õ.
constexpr const char* kEnderecoSemAcento =
    "REPLACE(REPLACE(REPLACE(S.ENDERECO, 'Ç', 'C'), 'Ã', 'A'), 'Õ', 'O')";

// The address, "," and the number within 50 characters: the address is cut.
std::string EnderecoComNumero() {
  // Trimmed before the cut, so that leading blanks do not use up the 50 characters.
  const std::string endereco = std::string("TRIM(") + kEnderecoSemAcento + ")";
  // In Oracle a null joined to text leaves the text, so a missing number still gives "," with a
  // length of 1, and the LENGTH below is not null.
  const std::string numero = "',' || TRIM(S.NUMERO)";
  // For the number 1250 the tail is ",1250", five characters, so the address is cut to 45 and the
  // whole fits in 50. The number is kept whole and the address gives way.
  return "SUBSTR(" + endereco + ", 1, 50 - LENGTH(" + numero + ")) || " + numero;
}

// The sort makes the "locais" array follow the loading order; the customer code settles ties, so
// the order of the customers is the same on every run.
std::string LocalEntregaTrafegus() {
  return ColunasParada(EnderecoComNumero()) + " ORDER BY S.ORDEM_CARREGAMENTO, S.CODIGO_CLIENTE";
}

// ROWNUM is given out before an ORDER BY of the same query level, so the sort sits in the inner
// query and the cut outside it. The row kept is the stop with the lowest loading order. The
// address goes without the number and without the cut to 50 characters that LocalEntregaTrafegus
// applies.
std::string ClienteUltimaEntregaTrafegus() {
  return "SELECT * FROM (" + ColunasParada(kEnderecoSemAcento) +
         " ORDER BY S.ORDEM_CARREGAMENTO, S.CODIGO_CLIENTE) WHERE ROWNUM = 1";
}

// The authorised CT-e that carry the load list's invoices of a delivery customer.
constexpr const char* kConhecimentosTrafegus =
    "SELECT DISTINCT CT.NUMERO_DOCUMENTO, CT.VALOR_PRESTACAO_SERVICO_TOTAL, CT.ID_CTE\n"
    "  FROM KORVA_FIS.CTE CT\n"
    "  JOIN KORVA_FIS.CTE_VIAGEM_PEDIDO VP ON VP.ID_CTE = CT.ID_CTE\n"
    "  JOIN KORVA_FIS.CTE_VIAGEM V ON V.ID_CTE_VIAGEM = VP.ID_CTE_VIAGEM\n"
    "  JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = VP.SEQUENCIAL_NOTA_SAIDA\n"
    "  JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO\n"
    " WHERE CT.SITUACAO = 'A'\n"
    "   AND NS.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
    "   AND (:CODIGO_EMPRESA = 0 OR NS.CODIGO_EMPRESA = :CODIGO_EMPRESA)\n"
    "   AND NVL(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE) = :CODIGO_CLIENTE\n"
    " ORDER BY CT.NUMERO_DOCUMENTO";

// The load list is a condition beside the CT-e, so invoices that the same CT-e carries for another
// load list stay out. The aliases are the document's member names in capitals; DocumentoViagem
// relies on that to find the columns.
constexpr const char* kNFeConhecimentosTrafegus =
    "SELECT NF.NUMERO_DOCUMENTO VNFI_NUMERO, NS.SEQUENCIAL_PEDIDO VNFI_PEDIDO, NF.VALOR_TOTAL VNFI_VALOR\n"
    "  FROM KORVA_FIS.CTE_VIAGEM_PEDIDO VP\n"
    "  JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = VP.SEQUENCIAL_NOTA_SAIDA\n"
    "  JOIN KORVA_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL\n"
    " WHERE VP.ID_CTE = :ID_CTE\n"
    "   AND NS.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
    "   AND (:CODIGO_EMPRESA = 0 OR NS.CODIGO_EMPRESA = :CODIGO_EMPRESA)\n"
    " ORDER BY NF.NUMERO_DOCUMENTO";

// The CT-e of the load list's order with the lowest loading order.
constexpr const char* kConhecimentoUltimaEntregaTrafegus =
    "SELECT * FROM (\n"
    "SELECT CT.NUMERO_DOCUMENTO, CT.VALOR_PRESTACAO_SERVICO_TOTAL, CT.ID_CTE\n"
    "  FROM KORVA_FIS.CTE CT\n"
    "  JOIN KORVA_FIS.CTE_VIAGEM_PEDIDO VP ON VP.ID_CTE = CT.ID_CTE\n"
    "  JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = VP.SEQUENCIAL_NOTA_SAIDA\n"
    "  JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO\n"
    " WHERE CT.SITUACAO = 'A'\n"
    "   AND NS.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
    "   AND (:CODIGO_EMPRESA = 0 OR NS.CODIGO_EMPRESA = :CODIGO_EMPRESA)\n"
    " ORDER BY P.ORDEM_CARREGAMENTO, CT.NUMERO_DOCUMENTO\n"
    ") WHERE ROWNUM = 1";

// Sets name, database and text without running anything. The parameters stay in the text, so a
// query prepared once can be closed, bound to other values and opened again.
void Prepara(db::TQuery& q, const char* nome, const std::string& sql) {
  q.Name = nome;
  q.SetDatabaseName(kDataBase);
  q.SQL.SetText(sql);
}

// The first comma a point (the locale writes a decimal comma).
std::string ComPonto(std::string v) {
  // "1234,56" becomes "1234.56"; a text without a comma comes back unchanged.
  if (auto k = v.find(','); k != std::string::npos) v[k] = '.';
  return v;
}

// The local date and time `t` in ISO 8601 with milliseconds and the local
// offset, as the JSON writer dates the trip's forecasts.
std::string IsoLocal(core::TDateTime t) {
  // The digits of `t` are kept as they are; just the closing mark of the text is exchanged below
  // for the offset.
  std::string z = core::IsoDateTimeZ(t);
  std::time_t agora = std::time(nullptr);
  std::tm local{};
  localtime_r(&agora, &local);
  // tm_gmtoff is in seconds east of UTC, so three hours west is -10800, which gives -180 minutes
  // here.
  long desvio = local.tm_gmtoff / 60;
  // A text such as "-03:00" takes six characters and the terminator; snprintf cuts a longer one
  // instead of writing past the buffer.
  char sufixo[8];
  // The sign is written apart from the digits: -180 gives '-', then 180 / 60 = 03 and 180 % 60 =
  // 00. Printing the signed hours directly would lose the sign of an offset under one hour, as -30
  // / 60 is 0.
  std::snprintf(sufixo, sizeof sufixo, "%c%02ld:%02ld", desvio < 0 ? '-' : '+', std::labs(desvio) / 60,
                std::labs(desvio) % 60);
  // The final Z would declare the time to be UTC, so it goes before the offset is put in its
  // place: "14:30:00.000Z" ends as "14:30:00.000-03:00".
  z.pop_back();
  return z + sufixo;
}

// A place object's members, in order, and the column each takes ("" always empty).
struct MembroLocal {
  const char* membro;
  // Must point to a text, even an empty one: Local looks at its first character without testing
  // for null.
  const char* coluna;
};
// The columns are those of kOrigemEmpresaTrafegus. Here "cida_descricao_ibge" takes the city's
// name, while kLocalEntrega fills the same member with the municipality code.
constexpr MembroLocal kLocalOrigem[] = {
    {"vloc_descricao", "NOME_FANTASIA"}, {"logradouro", "ENDERECO"}, {"complemento", ""},
    {"cep", "CEP"},                      {"numero", "NUMERO"},       {"bairro", "BAIRRO"},
    {"cida_descricao_ibge", "CIDADE"},   {"sigla_estado", "UF"},     {"pais", ""},
    {"refe_latitude", "REFE_LATITUDE"},  {"refe_longitude", "REFE_LONGITUDE"},
};
// Serves both the stops and the destination, since both queries are built by ColunasParada and so
// share its column aliases. Renaming an alias there means changing it here too.
constexpr MembroLocal kLocalEntrega[] = {
    {"vloc_descricao", "NOME_FANTASIA"},               {"logradouro", "ENDERECO"}, {"complemento", ""},
    {"cep", "CEP"},                                    {"numero", "NUMERO"},       {"bairro", "BAIRRO"},
    {"cida_descricao_ibge", "CODIGO_MUNICIPIO_IBGE"}, {"sigla_estado", "ESTADO"}, {"pais", ""},
    {"refe_latitude", "LATITUDE"},                     {"refe_longitude", "LONGITUDE"},
};

// The array is taken by reference so that its length is deduced, and a table can gain a row
// without a count to keep up. Reads the row the query stands on and does not move it.
template <size_t N>
Json Local(db::TDataSet& q, const MembroLocal (&membros)[N]) {
  // Json is the ordered variant, so the members are written in the order of the table's rows.
  Json o = Json::object();
  // A member without a column is still written, as an empty text, so the object has the same
  // members for each place.
  for (const MembroLocal& m : membros) o[m.membro] = *m.coluna ? Texto(q, m.coluna) : std::string();
  return o;
}

// How a trip member is filled.
enum class Conteudo {
  Coluna,         // Q_InserirViagemTrafegus's column, as text
  ColunaPonto,    // the same, its first comma a point
  Veiculos,       // {"placa"} per vehicle row
  Motoristas,     // {"cpf_moto"} per driver row
  PrevisaoInicio, // now + 600 s
  PrevisaoFim,    // now + 24 h
  Coordenadas,    // Q_Romaneio's route line
  Origem,
  Locais,
  Destino,
};
struct MembroViagem {
  // The member's name in the trip object. As the JSON type keeps insertion order, the order of the
  // rows in kViagem is the order in the document.
  const char* membro;
  Conteudo conteudo;
  // Needed by Coluna and ColunaPonto, which pass it straight to Texto; the other kinds name their
  // own columns and leave it null.
  const char* coluna = nullptr;
};
// A new member of a known kind needs just a row here, provided its column is in
// kInserirViagemTrafegus. A new kind also needs its case in DocumentoViagem's switch, or the
// member is left out of the document.
constexpr MembroViagem kViagem[] = {
    {"viag_codigo_externo", Conteudo::Coluna, "VIAG_CODIGO_EXTERNO"},
    {"viag_ttra_codigo", Conteudo::Coluna, "VIAG_TTRA_CODIGO"},
    {"viag_pgpg_codigo", Conteudo::Coluna, "VIAG_PGPG_CODIGO"},
    {"documento_transportador", Conteudo::Coluna, "DOCUMENTO_TRANSPORTADOR"},
    {"viag_valor_carga", Conteudo::ColunaPonto, "VIAG_VALOR_CARGA"},
    {"veiculos", Conteudo::Veiculos},
    {"motoristas", Conteudo::Motoristas},
    {"viag_previsao_inicio", Conteudo::PrevisaoInicio},
    {"viag_previsao_fim", Conteudo::PrevisaoFim},
    {"coordenadas", Conteudo::Coordenadas},
    {"origem", Conteudo::Origem},
    {"locais", Conteudo::Locais},
    {"destino", Conteudo::Destino},
};

// "error" read directly from the reply object: absent gives no text; a
// member of another kind, or a reply that is no JSON, fails the call.
std::string ErroDireto(const std::string& resposta) {
  Json j = Json::parse(resposta);  // raises for no JSON
  // The reply itself is the exception's message, so whoever shows the message shows what the
  // service answered.
  if (!j.is_object()) throw core::Exception(resposta);
  if (!j.contains("error")) return "";
  if (!j["error"].is_array()) throw core::Exception(resposta);
  // The array is given back as JSON text, brackets and quotes included, ready to be shown after
  // "Falha! ".
  return j["error"].dump();
}

// JSON that is no object fails the call; no JSON leaves every member empty.
void ExigeObjetoSeJson(const std::string& resposta) {
  // A reply such as [1] or "abc" raises here, while a plain HTML page returns quietly.
  Json j;
  try {
    j = Json::parse(resposta);
  } catch (const nlohmann::json::exception&) {
    // Quiet for this step alone: a registration with erroDireto or codigoDireto parses the same
    // text again later and fails there. With both off, the call goes on to the branch for a reply
    // without a code.
    return;
  }
  if (!j.is_object()) throw core::Exception(resposta);
}

}  // namespace

// --- shared pieces ---------------------------------------------------------------------------

void TF_IntegracaoMonitoramentoViagens::PreparaConsultasOperacoes() {
  // Has to run before the first open of these queries, in BuscarTransportador or DocumentoViagem.
  // It just sets their texts; the load list and company are bound at each open, so one preparation
  // serves many load lists.
  Prepara(Q_InserirViagemTrafegus, "Q_InserirViagemTrafegus", kInserirViagemTrafegus);
  Prepara(Q_VeiculoTrafegus, "Q_VeiculoTrafegus", kVeiculoTrafegus);
  Prepara(Q_MotoristaTrafegus, "Q_MotoristaTrafegus", kMotoristaTrafegus);
  Prepara(Q_OrigemEmpresaTrafegus, "Q_OrigemEmpresaTrafegus", kOrigemEmpresaTrafegus);
  Prepara(Q_LocalEntregaTrafegus, "Q_LocalEntregaTrafegus", LocalEntregaTrafegus());
  Prepara(Q_ConhecimentosTrafegus, "Q_ConhecimentosTrafegus", kConhecimentosTrafegus);
  Prepara(Q_NFeConhecimentosTrafegus, "Q_NFeConhecimentosTrafegus", kNFeConhecimentosTrafegus);
  Prepara(Q_ClienteUltimaEntregaTrafegus, "Q_ClienteUltimaEntregaTrafegus", ClienteUltimaEntregaTrafegus());
  Prepara(Q_ConhecimentoUltimaEntregaTrafegus, "Q_ConhecimentoUltimaEntregaTrafegus",
          kConhecimentoUltimaEntregaTrafegus);
}

// Fits the queries whose parameters are exactly these two. The CT-e of a stop and the invoices of
// a CT-e take a third one, so DocumentoViagem binds and opens those itself.
void TF_IntegracaoMonitoramentoViagens::AbreConsultaRomaneio(db::TQuery& q) {
  // Closed first so that the Open below runs the query with the new values; a query left open
  // would keep the rows of the previous load list.
  q.Close();
  q.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(vSequencialRomaneio);
  q.ParamByName("CODIGO_EMPRESA").SetAsInteger(vCodigoEmpresa);
  q.Open();
}

// Lets the tables of registrations and searches name their query by text. An unlisted name makes
// at() raise std::out_of_range, so each query named in a Registro or Busca must have an entry
// here.
db::TQuery& TF_IntegracaoMonitoramentoViagens::Consulta(const std::string& nome) {
  // Built once and shared by all instances, which works because it holds pointers to members and
  // not queries; the instance comes in with this->* below.
  static const std::map<std::string, db::TQuery TF_IntegracaoMonitoramentoViagens::*> kConsultas = {
      {"Q_Romaneio", &TF_IntegracaoMonitoramentoViagens::Q_Romaneio},
      {"Q_BuscaAjudanteRomaneio", &TF_IntegracaoMonitoramentoViagens::Q_BuscaAjudanteRomaneio},
      {"Q_InserirViagemTrafegus", &TF_IntegracaoMonitoramentoViagens::Q_InserirViagemTrafegus},
      {"Q_TipoVeiculo", &TF_IntegracaoMonitoramentoViagens::Q_TipoVeiculo},
      {"Q_Veiculo", &TF_IntegracaoMonitoramentoViagens::Q_Veiculo},
      {"Q_ViagemFaturada", &TF_IntegracaoMonitoramentoViagens::Q_ViagemFaturada},
      {"Q_ValidaRotaMonitoramentoPOI", &TF_IntegracaoMonitoramentoViagens::Q_ValidaRotaMonitoramentoPOI},
  };
  return this->*kConsultas.at(nome);
}

// --- Trafegus registrations ----------------------------------------------------------------

// One registration: a row of the master-data table.
struct TF_IntegracaoMonitoramentoViagens::Registro {
  const char* nome;            // vRecurso of the console checks
  const char* linhaInicio;
  const char* metodo;          // POST (registration) or PUT (update)
  const char* dataset;         // where the body's columns come from
  const char* envelope;        // {"<envelope>":[ body ]}; nullptr: the body alone
  // Pairs of member and column, written in this order. For an entry marked fixo the second text is
  // the value itself, such as "pjur" for "tipo_pessoa".
  std::vector<monitoramento::CampoCorpo> corpo;
  const char* chaveEndereco;   // appended to the address (the updates)
  const char* membroCodigo;    // the registration code in the reply
  bool codigoDireto;           // the code is the reply's own member (missing: a failure of the call)
  bool erroDireto;             // "error" read directly from the reply (else through the member search)
  bool logAntesDoJulgamento;   // a row with the call's status right after the call
  bool logQuandoSemCodigo;     // a row with 999 when the reply has no code
  bool status200;              // the updates: success only for HTTP 200
  // Where the code goes: table.column where key = dataset column (none when tabela is null).
  const char* tabela;
  const char* coluna;
  const char* colunaChave;
  const char* datasetChave;
  // The column of datasetChave whose current value picks the table row to update.
  const char* valorChave;
  const char* descricao;       // the log row's description: prefix ...
  const char* descricaoColuna; // ... + this Q_Romaneio column (nullptr: the load-list number)
  // The registrations here use 0 and the updates 1; Busca_ writes its own rows with 2.
  int operacaoLog;
  const char* chaveLog;        // the log row's key column (nullptr: the load-list number)
  // nullptr means that the key is read from `dataset`, the query that also feeds the body.
  const char* chaveLogDataset;
  const char* linhaSucesso;
  // The name a failed call is recorded under; it need not equal `nome`, as the vehicle's
  // registration shows.
  const char* recursoFalha;
  const char* linhaFalha;
};

// Runs one row: checks the console, builds and sends the body, stores the returned code and writes
// the log. The result is true in each normal ending, even when the reply holds no code, so callers
// learn of that case from vErro and vMsgRetorno. A failed call leaves through the abort at the
// end, and a database error leaves as it is.
bool TF_IntegracaoMonitoramentoViagens::Registra(const Registro& r, double AIdAPI, const std::string& ARecurso) {
  // Neither opened nor moved here: the caller must have it open and standing on the person or
  // vehicle to send.
  db::TQuery& origem = Consulta(r.dataset);
  exibirLog(r.linhaInicio, ui::clBlack);
  AbreConsole(AIdAPI, ARecurso);
  // Checked before the address is read and before anything is sent, and outside the try, so a
  // refused console does not pass through the failure branch below.
  if (!ConsoleValido(AIdAPI, ARecurso, r.nome)) core::Abort();

  Json objeto = Json::object();
  // The values go as JSON texts, whatever the type of the column.
  for (const monitoramento::CampoCorpo& c : r.corpo) objeto[c.membro] = c.fixo ? std::string(c.coluna) : Texto(origem, c.coluna);
  // With an envelope the result is, for example,
  // {"motorista":[{"cpf_motorista":"...","nome":"..."}]}. The double braces make an object of one
  // key; the array holds the single body.
  const Json corpo = r.envelope ? Json{{r.envelope, Json::array({objeto})}} : objeto;
  // Kept as one text because the log rows and the failure record must hold exactly what was sent.
  const std::string enviado = corpo.dump();
  std::string url = Texto(Q_ParametrosIntegracao, "RECURSO");
  // The key is joined without a separator, so the configured address must already end where the
  // key begins: "veiculo/" and ABC1D23 give "veiculo/ABC1D23". The encoding keeps a character such
  // as "/" in the key from splitting the path.
  if (r.chaveEndereco) url += net::UrlEncode(Texto(origem, r.chaveEndereco));
  const std::string descricao =
      std::string(r.descricao) + (r.descricaoColuna ? Texto(Q_Romaneio, r.descricaoColuna) : Numero(vSequencialRomaneio));
  const std::string chave =
      r.chaveLog ? Texto(Consulta(r.chaveLogDataset ? r.chaveLogDataset : r.dataset), r.chaveLog) : Numero(vSequencialRomaneio);
  // Emptied before the exchange, so that the word of an earlier call is not taken for this one's.
  vMsgRetorno.clear();

  // Declared outside the try because the failure branch reads the status, the reply and the error
  // text gathered so far.
  Resposta resposta;
  std::string erro;
  try {
    resposta = Troca(r.metodo, url, &enviado);
    // Comes before any member is looked up, so that a JSON array or a bare value ends as a failed
    // call and not as a reply without a code.
    ExigeObjetoSeJson(resposta.texto);
    if (r.erroDireto) erro = ErroDireto(resposta.texto);
    else erro = getCamposJsonString(resposta.texto, "error");
    // An update answered with another status ends here: the result is true, vMsgRetorno stays
    // empty, and neither a line nor a log row is written.
    if (r.status200 && resposta.status != 200) return true;
    std::string codigo;
    if (r.codigoDireto) {
      Json j = Json::parse(resposta.texto);
      if (!j.contains(r.membroCodigo)) throw core::Exception(resposta.texto);
      // A text is taken without its quotes and a number through dump, so "4711" and 4711 both give
      // 4711.
      codigo = j[r.membroCodigo].is_string() ? j[r.membroCodigo].get<std::string>() : j[r.membroCodigo].dump();
    } else {
      codigo = getCamposJsonString(resposta.texto, r.membroCodigo);
    }
    vMsgRetorno = codigo.empty() ? "Falha" : "Sucesso";
    // For the assistant's registration this row and the one with 999 can both be written: a reply
    // without a code first leaves a row with the HTTP status, then a second one.
    if (r.logAntesDoJulgamento)
      GravaLogIntegracao(ARecurso, AIdAPI, r.operacaoLog, descricao, chave, enviado, resposta.texto, resposta.status);
    if (codigo.empty()) {
      // The exchange itself worked, so this is no exception: the line, vErro and vMsgRetorno carry
      // the refusal, and the caller goes on.
      exibirLog("Falha! " + erro, ui::clRed);
      vErro = true;
      if (r.logQuandoSemCodigo)
        GravaLogIntegracao(ARecurso, AIdAPI, r.operacaoLog, descricao, chave, enviado, resposta.texto, 999);
      return true;
    }
    // Table and column names cannot be bound as parameters, so they are joined from the constant
    // rows of this file; the code and the key, which come from outside, are bound.
    if (r.tabela) {
      apoio::Consulta u(kDataBase);
      u.Linha(std::string("UPDATE ") + r.tabela + " SET " + r.coluna + " = :CODIGO WHERE " + r.colunaChave + " = :CHAVE");
      u.q.ParamByName("CODIGO").SetAsString(codigo);
      // Read from the query's current row, so the query must not have moved since the body was
      // built, or the code would land on another person or vehicle.
      u.q.ParamByName("CHAVE").SetAsString(Texto(Consulta(r.datasetChave), r.valorChave));
      u.q.ExecSQL();
    }
    exibirLog(r.linhaSucesso, ui::clGreen);
    // Skipped when the row was already written right after the call, so a success leaves one log
    // row either way.
    if (!r.logAntesDoJulgamento)
      GravaLogIntegracao(ARecurso, AIdAPI, r.operacaoLog, descricao, chave, enviado, resposta.texto, resposta.status);
    return true;
  } catch (const core::EDatabaseError&) {
    // Goes on unchanged, without the failure record or the red line: a failed UPDATE or log insert
    // is not a failure of the service, which may already have registered the data.
    throw;
  } catch (const std::exception& e) {
    PreencheFalha(resposta.status, r.recursoFalha, enviado, descricao);
    vMsgRetorno = "Falha";
    // An update shows the reply, or the exception's message when no reply came. A registration
    // shows the text of "error", which is still empty if the call failed before it was read.
    const std::string motivo = r.status200 ? (resposta.texto.empty() ? std::string(e.what()) : resposta.texto) : erro;
    exibirLog(r.linhaFalha + motivo, ui::clRed);
    // Takes the place of the caught exception, whose cause has just been recorded and shown.
    // Busca_ and InserirViagem rethrow theirs instead.
    core::Abort();
  }
}

namespace {

using CC = monitoramento::CampoCorpo;

}  // namespace

// Sends the driver of Q_Romaneio's current row and keeps the returned code on the employee with
// the same ID_ENTIDADE. BuscarMotorista calls it when the service does not know the CPF.
bool TF_IntegracaoMonitoramentoViagens::EnviarMotorista(double AIdAPI, const std::string& ARecurso) {
  // Static, so the row is built at the first call and reused; it holds names of queries and
  // columns, not values, and so stays valid for any load list.
  static const Registro r{
      .nome = "EnviarMotorista", .linhaInicio = "Enviando Motorista", .metodo = "POST", .dataset = "Q_Romaneio",
      .envelope = "motorista", .corpo = {CC{"cpf_motorista", "CPF_CNPJ_MOTORISTA"}, CC{"nome", "NOME"}},
      .chaveEndereco = nullptr, .membroCodigo = "codigo_motorista", .codigoDireto = false, .erroDireto = true,
      .logAntesDoJulgamento = false, .logQuandoSemCodigo = true, .status200 = false,
      .tabela = "KORVA_RH.FUNCIONARIO", .coluna = "ID_MOTORISTA_TRAFEGUS", .colunaChave = "ID_ENTIDADE",
      .datasetChave = "Q_Romaneio", .valorChave = "ID_ENTIDADE_MOTORISTA",
      .descricao = "EnviarMotorista Romaneio: ", .descricaoColuna = nullptr, .operacaoLog = 0,
      .chaveLog = "ID_ENTIDADE_MOTORISTA", .chaveLogDataset = nullptr,
      .linhaSucesso = "Motorista enviado com sucesso!", .recursoFalha = "EnviarMotorista",
      .linhaFalha = "Atenção! Falha no Envio do Motorista - "};
  return Registra(r, AIdAPI, ARecurso);
}

// Works on the current row of Q_BuscaAjudanteRomaneio, one assistant per call. The reply's
// "codigo_embarcador" is stored in the same employee column as a driver's code.
bool TF_IntegracaoMonitoramentoViagens::EnviarAjudante(double AIdAPI, const std::string& ARecurso) {
  static const Registro r{
      .nome = "EnviarAjudante", .linhaInicio = "Enviando ajudante", .metodo = "POST",
      .dataset = "Q_BuscaAjudanteRomaneio", .envelope = "ajudante",
      .corpo = {CC{"cpf_ajudante", "CPF_CNPJ_ENTREGADOR"}, CC{"nome", "ENTREGADOR_NOME"}},
      .chaveEndereco = nullptr, .membroCodigo = "codigo_embarcador", .codigoDireto = false, .erroDireto = false,
      .logAntesDoJulgamento = true, .logQuandoSemCodigo = true, .status200 = false,
      .tabela = "KORVA_RH.FUNCIONARIO", .coluna = "ID_MOTORISTA_TRAFEGUS", .colunaChave = "ID_ENTIDADE",
      .datasetChave = "Q_BuscaAjudanteRomaneio", .valorChave = "ID_ENTIDADE_ENTREGADOR",
      .descricao = "EnviarAjudante Romaneio: ", .descricaoColuna = nullptr, .operacaoLog = 0,
      .chaveLog = "ID_ENTIDADE_ENTREGADOR", .chaveLogDataset = nullptr,
      .linhaSucesso = "Ajudante enviado com sucesso!", .recursoFalha = "EnviarAjudante",
      .linhaFalha = "Atenção! Falha no Envio do Ajudante - "};
  return Registra(r, AIdAPI, ARecurso);
}

// A reply without a code shows the red line and sets vErro but leaves no log row. A failed call is
// recorded under "BuscarVeiculo", the name of the search that leads here.
bool TF_IntegracaoMonitoramentoViagens::EnviarVeiculoTrafegus(double AIdAPI, const std::string& ARecurso) {
  static const Registro r{
      .nome = "EnviarVeiculo", .linhaInicio = "Enviando veículo", .metodo = "POST", .dataset = "Q_Romaneio",
      .envelope = "veiculo", .corpo = {CC{"placa", "PLACA_VEICULO"}, CC{"tipo_veiculo", "TIPO_RODADO"}},
      .chaveEndereco = nullptr, .membroCodigo = "codigo_veiculo", .codigoDireto = false, .erroDireto = true,
      .logAntesDoJulgamento = false, .logQuandoSemCodigo = false, .status200 = false,
      .tabela = "KORVA_FRO.EQUIPAMENTO", .coluna = "ID_INTEGRACAO_TRAFEGUS", .colunaChave = "CODIGO_EQUIPAMENTO",
      .datasetChave = "Q_Romaneio", .valorChave = "CODIGO_VEICULO",
      .descricao = "EnviarVeiculo Placa: ", .descricaoColuna = "PLACA_VEICULO", .operacaoLog = 0,
      .chaveLog = nullptr, .chaveLogDataset = nullptr,
      .linhaSucesso = "Veículo enviado com sucesso!", .recursoFalha = "BuscarVeiculo",
      .linhaFalha = "Atenção! Falha no Envio de Veículo - "};
  return Registra(r, AIdAPI, ARecurso);
}

// Stores no code: with no table in the row, Registra skips its UPDATE and goes straight to the
// success line and the log. Q_InserirViagemTrafegus must be open, which BuscarTransportador sees
// to before calling.
bool TF_IntegracaoMonitoramentoViagens::EnviarTransportador(double AIdAPI, const std::string& ARecurso) {
  static const Registro r{
      .nome = "EnviarTransportador", .linhaInicio = "Enviando Transportador", .metodo = "POST",
      .dataset = "Q_InserirViagemTrafegus", .envelope = "transportador",
      .corpo = {CC{"documento_transportador", "DOCUMENTO_TRANSPORTADOR"}, CC{"tipo_pessoa", "pjur", {}, true},
                CC{"nome", "RAZAO_SOCIAL"}, CC{"razao_social", "RAZAO_SOCIAL"}},
      .chaveEndereco = nullptr, .membroCodigo = "codigo_transportador", .codigoDireto = false, .erroDireto = false,
      .logAntesDoJulgamento = false, .logQuandoSemCodigo = true, .status200 = false,
      .tabela = nullptr, .coluna = nullptr, .colunaChave = nullptr, .datasetChave = nullptr, .valorChave = nullptr,
      .descricao = "EnviarTransportador Romaneio: ", .descricaoColuna = nullptr, .operacaoLog = 0,
      .chaveLog = "DOCUMENTO_TRANSPORTADOR", .chaveLogDataset = nullptr,
      .linhaSucesso = "Transportador enviado com sucesso!", .recursoFalha = "EnviarTransportador",
      .linhaFalha = "Atenção! Falha no Envio do Transportador - "};
  return Registra(r, AIdAPI, ARecurso);
}

// The updates: no caller in the module; PUT, the body alone, HTTP 200 only.
bool TF_IntegracaoMonitoramentoViagens::AtualizarMotorista(double AIdAPI, const std::string& ARecurso) {
  // The address ends in the code stored by an earlier search or registration. The new code is read
  // directly, so a reply with status 200 but no "codigo" member counts as a failed call and
  // aborts.
  static const Registro r{
      .nome = "AtualizarMotorista", .linhaInicio = "Atualizando motorista", .metodo = "PUT", .dataset = "Q_Romaneio",
      .envelope = nullptr, .corpo = {CC{"cpf_motorista", "CPF_CNPJ_MOTORISTA"}, CC{"nome", "NOME"}},
      .chaveEndereco = "ID_MOTORISTA_TRAFEGUS", .membroCodigo = "codigo", .codigoDireto = true, .erroDireto = false,
      .logAntesDoJulgamento = false, .logQuandoSemCodigo = true, .status200 = true,
      .tabela = "KORVA_RH.FUNCIONARIO", .coluna = "ID_MOTORISTA_TRAFEGUS", .colunaChave = "ID_ENTIDADE",
      .datasetChave = "Q_Romaneio", .valorChave = "ID_ENTIDADE_MOTORISTA", .descricao = "",
      .descricaoColuna = nullptr, .operacaoLog = 1, .chaveLog = "ID_ENTIDADE_MOTORISTA", .chaveLogDataset = nullptr,
      .linhaSucesso = "Atualizando motorista", .recursoFalha = "AtualizarMotorista",
      .linhaFalha = "Atenção! Falha na Atualização do Motorista - "};
  return Registra(r, AIdAPI, ARecurso);
}

bool TF_IntegracaoMonitoramentoViagens::AtualizarAjudante(double AIdAPI, const std::string& ARecurso) {
  // Here the address ends in the assistant's CPF, not in the stored code as for the driver.
  static const Registro r{
      .nome = "AtualizarAjudante", .linhaInicio = "Atualizando judante", .metodo = "PUT",
      .dataset = "Q_BuscaAjudanteRomaneio", .envelope = nullptr,
      .corpo = {CC{"cpf_ajudante", "CPF_CNPJ_ENTREGADOR"}, CC{"nome", "ENTREGADOR_NOME"}},
      .chaveEndereco = "CPF_CNPJ_ENTREGADOR", .membroCodigo = "codigo_embarcador", .codigoDireto = true,
      .erroDireto = false, .logAntesDoJulgamento = false, .logQuandoSemCodigo = true, .status200 = true,
      .tabela = "KORVA_RH.FUNCIONARIO", .coluna = "ID_MOTORISTA_TRAFEGUS", .colunaChave = "ID_ENTIDADE",
      .datasetChave = "Q_BuscaAjudanteRomaneio", .valorChave = "ID_ENTIDADE_ENTREGADOR", .descricao = "",
      .descricaoColuna = nullptr, .operacaoLog = 1, .chaveLog = "ID_ENTIDADE_ENTREGADOR", .chaveLogDataset = nullptr,
      .linhaSucesso = "Atualizando motorista", .recursoFalha = "AtualizarAjudante",
      .linhaFalha = "Atenção! Falha na Atualização do Ajudante - "};
  return Registra(r, AIdAPI, ARecurso);
}

bool TF_IntegracaoMonitoramentoViagens::AtualizarVeiculo(double AIdAPI, const std::string& ARecurso) {
  // The code goes through the member search, so a reply with status 200 and no "codigo" gives the
  // red line and a 999 log row, where the other two updates abort. With an empty prefix, the log
  // description is the plate alone.
  static const Registro r{
      .nome = "AtualizarVeiculo", .linhaInicio = "Atualizando veículo", .metodo = "PUT", .dataset = "Q_Romaneio",
      .envelope = nullptr, .corpo = {CC{"placa", "PLACA_VEICULO"}, CC{"tipo_veiculo", "TIPO_RODADO"}},
      .chaveEndereco = "PLACA_VEICULO", .membroCodigo = "codigo", .codigoDireto = false, .erroDireto = false,
      .logAntesDoJulgamento = false, .logQuandoSemCodigo = true, .status200 = true,
      .tabela = "KORVA_FRO.EQUIPAMENTO", .coluna = "ID_INTEGRACAO_TRAFEGUS", .colunaChave = "CODIGO_EQUIPAMENTO",
      .datasetChave = "Q_Romaneio", .valorChave = "CODIGO_VEICULO", .descricao = "",
      .descricaoColuna = "PLACA_VEICULO", .operacaoLog = 1, .chaveLog = nullptr, .chaveLogDataset = nullptr,
      .linhaSucesso = "Atualizando veículo", .recursoFalha = "AtualizarVeiculo",
      .linhaFalha = "Atenção! Falha na Busca de Veículo - "};
  return Registra(r, AIdAPI, ARecurso);
}

// --- Trafegus searches --------------------------------------------------------------------------

struct TF_IntegracaoMonitoramentoViagens::Busca {
  const char* nome;             // vRecurso of the console checks and of a failure
  const char* linhaInicio;
  const char* consultaAntes;    // opened for the load list before the console (nullptr: none)
  const char* dataset;          // the search key's query
  // A column of `dataset`, read from its current row and encoded before it joins the address.
  const char* chave;            // the search key appended to the address
  bool recursoLanca;            // a resource mismatch raises its message (else red line and abort)
  bool defineMsgRetorno;
  const char* linhaEncontrado;
  ui::TColor corEncontrado;
  const char* descricao;        // prefix ...
  const char* descricaoColuna;  // ... + this Q_Romaneio column (nullptr: the load-list number)
  // Must be set whenever chaveLog is: unlike in Registro, there is no fallback to `dataset`.
  const char* chaveLogDataset;
  const char* chaveLog;         // nullptr: the load-list number
  const char* tabela;           // the found code's table (nullptr: stored nowhere)
  const char* coluna;
  const char* colunaChave;
  const char* datasetChave;
  const char* valorChave;
  const char* linhaNaoEncontrado;
  ui::TColor corNaoEncontrado;
  // Run when the service does not know the key. It receives the same AIdAPI and recursoRegistro as
  // its resource, so it opens and checks the console anew for that resource.
  bool (TF_IntegracaoMonitoramentoViagens::*registro)(double, const std::string&);
  const char* recursoRegistro;
  bool resultadoDoRegistro;     // the result is the registration's (else true)
  const char* jsonFalha;        // vJsonEnvio of a failure
  const char* linhaFalha;       // + the reply
};

// Asks the service for one key. A non-empty "codigo" is logged and stored; an empty one leads to
// the registration, which runs inside the same try. A std::exception raised by the registration is
// therefore also recorded here, under the search's name, before it goes on.
bool TF_IntegracaoMonitoramentoViagens::Busca_(const Busca& b, double AIdAPI, const std::string& ARecurso) {
  exibirLog(b.linhaInicio, ui::clBlack);
  // Comes before the key is read below. The carrier's search needs it, as its document comes from
  // this query; the other searches use queries the caller has already opened.
  if (b.consultaAntes) AbreConsultaRomaneio(Consulta(b.consultaAntes));
  AbreConsole(AIdAPI, ARecurso);
  // This branch makes the checks itself so that a wrong resource reaches the caller as a message,
  // where ConsoleValido's refusal ends in a silent-result abort.
  if (b.recursoLanca) {
    if (Nulo(Q_ParametrosIntegracao, "USUARIO") || Nulo(Q_ParametrosIntegracao, "SENHA")) {
      Recusa(b.nome, "Autenticação Pendente", kSemLogin);
      core::Abort();
    }
    // Just the argument is put in capitals, so NOME_RECURSO must be stored in capitals to match.
    if (Texto(Q_ParametrosIntegracao, "NOME_RECURSO") != core::UpperCase(ARecurso)) {
      PreencheFalha(999, b.nome, "", "Recurso Pendente");
      throw core::Exception(SemRecurso(ARecurso, AIdAPI));
    }
  } else if (!ConsoleValido(AIdAPI, ARecurso, b.nome)) {
    core::Abort();
  }
  db::TQuery& origem = Consulta(b.dataset);
  // A GET has no body, so the whole question is in the address, which is also what the log row
  // keeps as the sent text.
  const std::string url = Texto(Q_ParametrosIntegracao, "RECURSO") + net::UrlEncode(Texto(origem, b.chave));
  const std::string descricao =
      std::string(b.descricao) + (b.descricaoColuna ? Texto(Q_Romaneio, b.descricaoColuna) : Numero(vSequencialRomaneio));
  // The assistant's search leaves vMsgRetorno alone, so the word set by an earlier step outlives
  // it, unless the registration it falls back to sets its own.
  if (b.defineMsgRetorno) vMsgRetorno.clear();
  Resposta resposta;
  // Tells a failure without a reply, recorded with status 0, from one where the service answered.
  bool respondeu = false;
  try {
    resposta = Troca("GET", url, nullptr);
    respondeu = true;
    // Judged before the body is parsed, so a refused status is the failure reported, even when its
    // body is no JSON.
    VerificaStatusHttp(resposta.status);
    // Stricter than ExigeObjetoSeJson: a text that is no JSON also fails the search. Otherwise an
    // error page would look like an unknown key and start a registration.
    if (!Json::parse(resposta.texto).is_object()) throw core::Exception(resposta.texto);
    const std::string codigo = getCamposJsonString(resposta.texto, "codigo");
    if (!codigo.empty()) {
      exibirLog(b.linhaEncontrado, b.corEncontrado);
      if (b.defineMsgRetorno) vMsgRetorno = "Sucesso";
      const std::string chave = b.chaveLog ? Texto(Consulta(b.chaveLogDataset), b.chaveLog) : Numero(vSequencialRomaneio);
      // Written before the UPDATE, so the row with the service's answer is attempted even if
      // storing the code fails afterwards. Registra usually does the reverse.
      GravaLogIntegracao(ARecurso, AIdAPI, 2, descricao, chave, url, resposta.texto, resposta.status);
      if (b.tabela) {
        apoio::Consulta u(kDataBase);
        u.Linha(std::string("UPDATE ") + b.tabela + " SET " + b.coluna + " = :CODIGO WHERE " + b.colunaChave + " = :CHAVE");
        u.q.ParamByName("CODIGO").SetAsString(codigo);
        u.q.ParamByName("CHAVE").SetAsString(Texto(Consulta(b.datasetChave), b.valorChave));
        u.q.ExecSQL();
      }
      return true;
    }
    exibirLog(b.linhaNaoEncontrado, b.corNaoEncontrado);
    // The search writes no log row of its own in this case; the registration keeps the record.
    const bool registrado = (this->*b.registro)(AIdAPI, b.recursoRegistro);
    return b.resultadoDoRegistro ? registrado : true;
  } catch (const core::EDatabaseError&) {
    throw;
  } catch (const std::exception&) {
    // The reply's status can be a good one here, for instance when a 200 came with a body that is
    // no JSON object.
    PreencheFalha(respondeu ? resposta.status : 0, b.nome, b.jsonFalha, descricao);
    if (b.defineMsgRetorno) vMsgRetorno = "Falha";
    exibirLog(b.linhaFalha + resposta.texto, ui::clRed);
    // The original exception goes on, so the caller still sees its type and message.
    throw;
  }
}

// Looks the vehicle up by its plate and keeps the found code on the equipment of the load list; an
// unknown plate leads to EnviarVeiculoTrafegus, whose result is handed back.
bool TF_IntegracaoMonitoramentoViagens::BuscarVeiculoTrafegus(double AIdAPI, const std::string& ARecurso) {
  static const Busca b{
      .nome = "BuscarVeiculo", .linhaInicio = "Buscando veículo", .consultaAntes = nullptr, .dataset = "Q_Romaneio",
      .chave = "PLACA_VEICULO", .recursoLanca = false, .defineMsgRetorno = true,
      .linhaEncontrado = "Veículo encontrado, iniciando atualização do veículo", .corEncontrado = ui::clGreen,
      .descricao = "BuscarVeiculo Placa: ", .descricaoColuna = "PLACA_VEICULO", .chaveLogDataset = nullptr,
      .chaveLog = nullptr, .tabela = "KORVA_FRO.EQUIPAMENTO", .coluna = "ID_INTEGRACAO_TRAFEGUS",
      .colunaChave = "CODIGO_EQUIPAMENTO", .datasetChave = "Q_Romaneio", .valorChave = "CODIGO_VEICULO",
      .linhaNaoEncontrado = "Veículo não encontrado, iniciando inclusão do veículo", .corNaoEncontrado = ui::clBlack,
      .registro = &TF_IntegracaoMonitoramentoViagens::EnviarVeiculoTrafegus, .recursoRegistro = "EnviarVeiculo",
      .resultadoDoRegistro = true, .jsonFalha = "", .linhaFalha = "Atenção! Falha na Busca de Veículo - "};
  return Busca_(b, AIdAPI, ARecurso);
}

// Looks the driver up by CPF. Missing credentials abort, while a resource mismatch raises a
// message; the registration's result is not passed on.
bool TF_IntegracaoMonitoramentoViagens::BuscarMotorista(double AIdAPI, const std::string& ARecurso) {
  static const Busca b{
      .nome = "BuscarMotorista", .linhaInicio = "Buscando motorista", .consultaAntes = nullptr,
      .dataset = "Q_Romaneio", .chave = "CPF_CNPJ_MOTORISTA", .recursoLanca = true, .defineMsgRetorno = true,
      .linhaEncontrado = "Motorista encontrado, iniciando atualização do motorista", .corEncontrado = ui::clGreen,
      .descricao = "BuscarMotorista Romaneio: ", .descricaoColuna = nullptr, .chaveLogDataset = "Q_Romaneio",
      .chaveLog = "ID_ENTIDADE_MOTORISTA", .tabela = "KORVA_RH.FUNCIONARIO", .coluna = "ID_MOTORISTA_TRAFEGUS",
      .colunaChave = "ID_ENTIDADE", .datasetChave = "Q_Romaneio", .valorChave = "ID_ENTIDADE_MOTORISTA",
      .linhaNaoEncontrado = "Motorista não encontrado, iniciando inclusão do motorista",
      .corNaoEncontrado = ui::clBlack, .registro = &TF_IntegracaoMonitoramentoViagens::EnviarMotorista,
      .recursoRegistro = "EnviarMotorista", .resultadoDoRegistro = false, .jsonFalha = "",
      .linhaFalha = "Atenção! Falha na Busca de Motorista - "};
  return Busca_(b, AIdAPI, ARecurso);
}

// Looks up the assistant on the current row of Q_BuscaAjudanteRomaneio; the query is not advanced
// here, so the caller must move it from one assistant to the next.
bool TF_IntegracaoMonitoramentoViagens::BuscarAjudante(double AIdAPI, const std::string& ARecurso) {
  static const Busca b{
      .nome = "BuscarAjudante", .linhaInicio = "Buscando Ajudante", .consultaAntes = nullptr,
      .dataset = "Q_BuscaAjudanteRomaneio", .chave = "CPF_CNPJ_ENTREGADOR", .recursoLanca = false,
      .defineMsgRetorno = false, .linhaEncontrado = "Ajudante encontrado, iniciando atualização do ajudante",
      .corEncontrado = ui::clBlack, .descricao = "BuscarAjudante Romaneio:", .descricaoColuna = nullptr,
      .chaveLogDataset = "Q_BuscaAjudanteRomaneio", .chaveLog = "ID_ENTIDADE_ENTREGADOR",
      .tabela = "KORVA_RH.FUNCIONARIO", .coluna = "ID_MOTORISTA_TRAFEGUS", .colunaChave = "ID_ENTIDADE",
      .datasetChave = "Q_BuscaAjudanteRomaneio", .valorChave = "ID_ENTIDADE_ENTREGADOR",
      .linhaNaoEncontrado = "Ajudante não encontrado, iniciando inclusão do ajudante", .corNaoEncontrado = ui::clGreen,
      .registro = &TF_IntegracaoMonitoramentoViagens::EnviarAjudante, .recursoRegistro = "EnviarAjudante",
      .resultadoDoRegistro = false, .jsonFalha = "{}", .linhaFalha = "Atenção! Falha na Busca do Ajudante - "};
  return Busca_(b, AIdAPI, ARecurso);
}

// Looks the carrier up by its document. Neither a found code nor a new registration is stored, as
// the trip names the carrier by document and needs no code.
bool TF_IntegracaoMonitoramentoViagens::BuscarTransportador(double AIdAPI, const std::string& ARecurso) {
  static const Busca b{
      .nome = "BuscarTransportador", .linhaInicio = "Buscando Transportador",
      .consultaAntes = "Q_InserirViagemTrafegus", .dataset = "Q_InserirViagemTrafegus",
      .chave = "DOCUMENTO_TRANSPORTADOR", .recursoLanca = false, .defineMsgRetorno = true,
      .linhaEncontrado = "Transportador encontrado", .corEncontrado = ui::clGreen,
      .descricao = "BuscarTransportador Romaneio: ", .descricaoColuna = nullptr,
      .chaveLogDataset = "Q_InserirViagemTrafegus", .chaveLog = "DOCUMENTO_TRANSPORTADOR", .tabela = nullptr,
      .coluna = nullptr, .colunaChave = nullptr, .datasetChave = nullptr, .valorChave = nullptr,
      .linhaNaoEncontrado = "Transportador não encontrado, iniciando inclusão do transportador",
      .corNaoEncontrado = ui::clGreen, .registro = &TF_IntegracaoMonitoramentoViagens::EnviarTransportador,
      .recursoRegistro = "EnviarTransportador", .resultadoDoRegistro = false, .jsonFalha = "{}",
      .linhaFalha = "Atenção! Falha na Busca do Transportador - "};
  return Busca_(b, AIdAPI, ARecurso);
}

// --- the trip ------------------------------------------------------------------------------------

std::string TF_IntegracaoMonitoramentoViagens::DocumentoViagem() {
  // These five take just the load list and the company, and are opened anew so that the document
  // reflects the present data. Q_Romaneio is not among them: it must already be open, as the route
  // line is read from it.
  for (db::TQuery* q : {&Q_InserirViagemTrafegus, &Q_VeiculoTrafegus, &Q_MotoristaTrafegus, &Q_OrigemEmpresaTrafegus,
                        &Q_ClienteUltimaEntregaTrafegus})
    AbreConsultaRomaneio(*q);
  // Taken once so that both forecasts start from the same instant and lie exactly 23 h 50 min
  // apart.
  const core::TDateTime agora = core::Now();

  // A stop's CT-e, each with the invoices it carries.
  auto conhecimentos = [this](db::TQuery& ctes) {
    Json lista = Json::array();
    // Starts at the row where the query stands, so the query must be freshly opened, and leaves it
    // at its end.
    for (; !ctes.Eof(); ctes.Next()) {
      Json cte = Json::object();
      cte["vlco_numero"] = Texto(ctes, "NUMERO_DOCUMENTO");
      cte["vlco_valor"] = Texto(ctes, "VALOR_PRESTACAO_SERVICO_TOTAL");
      // One shared query reopened for each CT-e; its rows are copied into `notas` before the next
      // CT-e closes it.
      Q_NFeConhecimentosTrafegus.Close();
      Q_NFeConhecimentosTrafegus.ParamByName("CODIGO_EMPRESA").SetAsInteger(vCodigoEmpresa);
      Q_NFeConhecimentosTrafegus.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(vSequencialRomaneio);
      Q_NFeConhecimentosTrafegus.ParamByName("ID_CTE").SetAsFloat(Valor(ctes, "ID_CTE"));
      Q_NFeConhecimentosTrafegus.Open();
      Json notas = Json::array();
      for (; !Q_NFeConhecimentosTrafegus.Eof(); Q_NFeConhecimentosTrafegus.Next()) {
        Json nf = Json::object();
        // The column is the member's name in capitals: "vnfi_numero" reads VNFI_NUMERO.
        for (const char* m : {"vnfi_numero", "vnfi_pedido", "vnfi_valor"})
          nf[m] = Texto(Q_NFeConhecimentosTrafegus, core::UpperCase(m).c_str());
        notas.push_back(nf);
      }
      // Written even when no invoice was found, then as an empty array.
      cte["notas_fiscais"] = notas;
      lista.push_back(cte);
    }
    return lista;
  };

  Json viagem = Json::object();
  // One object takes the values of each row, so a later row would overwrite an earlier one.
  // Without a row, for instance for a load list with status 'C', the object stays empty and the
  // document is {"viagem":[{}]}.
  for (Q_InserirViagemTrafegus.First(); !Q_InserirViagemTrafegus.Eof(); Q_InserirViagemTrafegus.Next()) {
    for (const MembroViagem& m : kViagem) {
      switch (m.conteudo) {
        case Conteudo::Coluna: viagem[m.membro] = Texto(Q_InserirViagemTrafegus, m.coluna); break;
        case Conteudo::ColunaPonto: viagem[m.membro] = ComPonto(Texto(Q_InserirViagemTrafegus, m.coluna)); break;
        case Conteudo::Veiculos: {
          Json v = Json::array();
          // First puts the query back at its start, as an earlier turn of the outer loop would
          // have left it at its end.
          for (Q_VeiculoTrafegus.First(); !Q_VeiculoTrafegus.Eof(); Q_VeiculoTrafegus.Next())
            v.push_back(Json{{"placa", Texto(Q_VeiculoTrafegus, "PLACA")}});
          viagem[m.membro] = v;
          break;
        }
        case Conteudo::Motoristas: {
          // As with the vehicles, no row gives an empty array, not a missing member.
          Json v = Json::array();
          for (Q_MotoristaTrafegus.First(); !Q_MotoristaTrafegus.Eof(); Q_MotoristaTrafegus.Next())
            v.push_back(Json{{"cpf_moto", Texto(Q_MotoristaTrafegus, "CPF_MOTO")}});
          viagem[m.membro] = v;
          break;
        }
        // A TDateTime counts days, so 600 / 86400 is ten minutes and the 1.0 below a whole day: at
        // 14:30 the trip is forecast from 14:40 until 14:30 of the next day.
        case Conteudo::PrevisaoInicio: viagem[m.membro] = IsoLocal(agora + 600.0 / 86400.0); break;
        case Conteudo::PrevisaoFim: viagem[m.membro] = IsoLocal(agora + 1.0); break;
        case Conteudo::Coordenadas: viagem[m.membro] = Texto(Q_Romaneio, "POLYLINE_ROTEIRIZADOR"); break;
        case Conteudo::Origem: viagem[m.membro] = Local(Q_OrigemEmpresaTrafegus, kLocalOrigem); break;
        case Conteudo::Locais: {
          // Opened here, not with the five above, so that each pass starts from the first stop
          // without a First.
          AbreConsultaRomaneio(Q_LocalEntregaTrafegus);
          Json locais = Json::array();
          for (; !Q_LocalEntregaTrafegus.Eof(); Q_LocalEntregaTrafegus.Next()) {
            Json local = Local(Q_LocalEntregaTrafegus, kLocalEntrega);
            // Reopened for each stop with that stop's customer. Its query picks the customer by
            // the same NVL as kParadas, so the codes meet. The address plays no part: two stops of
            // one customer list the same CT-e.
            Q_ConhecimentosTrafegus.Close();
            Q_ConhecimentosTrafegus.ParamByName("CODIGO_EMPRESA").SetAsInteger(vCodigoEmpresa);
            Q_ConhecimentosTrafegus.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(vSequencialRomaneio);
            Q_ConhecimentosTrafegus.ParamByName("CODIGO_CLIENTE").SetAsFloat(Valor(Q_LocalEntregaTrafegus, "CODIGO_CLIENTE"));
            Q_ConhecimentosTrafegus.Open();
            // A stop without an authorised CT-e goes without the member, not with an empty array.
            if (!Q_ConhecimentosTrafegus.IsEmpty()) local["conhecimentos"] = conhecimentos(Q_ConhecimentosTrafegus);
            locais.push_back(local);
          }
          viagem[m.membro] = locais;
          break;
        }
        case Conteudo::Destino: {
          AbreConsultaRomaneio(Q_ConhecimentoUltimaEntregaTrafegus);
          // Stays an empty object when no customer row exists; the CT-e below is added
          // independently of that.
          Json destino = Json::object();
          if (!Q_ClienteUltimaEntregaTrafegus.IsEmpty()) destino = Local(Q_ClienteUltimaEntregaTrafegus, kLocalEntrega);
          // The query keeps a single row, so the destination has at most one CT-e, although the
          // member is an array as in the stops.
          if (!Q_ConhecimentoUltimaEntregaTrafegus.IsEmpty())
            destino["conhecimentos"] = conhecimentos(Q_ConhecimentoUltimaEntregaTrafegus);
          viagem[m.membro] = destino;
          break;
        }
      }
    }
  }
  Json documento = Json::object();
  documento["viagem"] = Json::array({viagem});
  // Indented by two spaces; this same text is sent, logged and kept in a failure record.
  return documento.dump(2);
}

// Sends the load list as a trip and marks it as monitored. As in Registra, a reply without a trip
// code still returns true, with vErro set and a 999 log row; a failed call is recorded and its
// exception rethrown.
bool TF_IntegracaoMonitoramentoViagens::InserirViagem(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Enviando Viagem", ui::clBlack);
  AbreConsole(AIdAPI, ARecurso);
  if (!ConsoleValido(AIdAPI, ARecurso, "InserirViagem")) core::Abort();
  const std::string url = Texto(Q_ParametrosIntegracao, "RECURSO");
  // Built before the try, so an error in a query or in the JSON goes straight to the caller and is
  // not recorded as a failed sending.
  const std::string documento = DocumentoViagem();
  const std::string descricao = "InserirViagem Romaneio: " + Numero(vSequencialRomaneio);
  const std::string chave = Numero(vSequencialRomaneio);
  vMsgRetorno.clear();
  Resposta resposta;
  // Stays empty unless the reply was an object with "mensagem", so a lost connection ends the
  // failure line after the dash.
  std::string mensagem;
  try {
    resposta = Troca("POST", url, &documento);
    Json j = Json::parse(resposta.texto);
    if (!j.is_object()) throw core::Exception(resposta.texto);
    // The service's message is read before the status check, so that a
    // refused status still shows it in the failure line.
    if (j.contains("mensagem")) {
      if (!j["mensagem"].is_array()) throw core::Exception(resposta.texto);
      mensagem = j["mensagem"].dump();
    }
    VerificaStatusHttp(resposta.status);
    const std::string codigo = getCamposJsonString(resposta.texto, "cod_viagem");
    if (codigo.empty()) {
      // Here the service accepted the request but gave no code, so its message alone is shown, and
      // the load list stays as it was.
      exibirLog(mensagem, ui::clRed);
      vErro = true;
      vMsgRetorno = "Falha";
      GravaLogIntegracao(ARecurso, AIdAPI, 0, descricao, chave, documento, resposta.texto, 999);
      return true;
    }
    vStatusCode = resposta.status;
    apoio::Consulta u(kDataBase);
    // The status and the trip code change in one statement, so the load list is not marked as
    // monitored without its code.
    u.Linha("UPDATE KORVA_VEN.ROMANEIO SET STATUS_MONITORAMENTO = 1, ID_VIAGEM_TRAFEGUS = :ID_VIAGEM_TRAFEGUS");
    u.Linha(" WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO");
    u.q.ParamByName("ID_VIAGEM_TRAFEGUS").SetAsString(codigo);
    u.q.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(vSequencialRomaneio);
    u.q.ExecSQL();
    exibirLog("Viagem enviado com sucesso!", ui::clGreen);
    vMsgRetorno = "Sucesso";
    // Set after the UPDATE has run; a database error there skips it and leaves the flag as it was.
    vViagemFaturada = true;
    GravaLogIntegracao(ARecurso, AIdAPI, 0, descricao, chave, documento, resposta.texto, resposta.status);
    return true;
  } catch (const core::EDatabaseError&) {
    // The trip may already exist at the service when the UPDATE fails, so this is not recorded as
    // a failed sending.
    throw;
  } catch (const std::exception&) {
    PreencheFalha(resposta.status, "InserirViagem", documento, descricao);
    vMsgRetorno = "Falha";
    exibirLog("Atenção! Falha no Envio de Viagem - " + mensagem, ui::clRed);
    throw;
  }
}

// --- one exchange ----------------------------------------------------------------------------

TF_IntegracaoMonitoramentoViagens::Resposta TF_IntegracaoMonitoramentoViagens::Troca(const std::string& metodo,
                                                                                   const std::string& url,
                                                                                   const std::string* corpo) {
  net::HttpRequest pedido;
  pedido.Method = metodo;
  pedido.Url = url;
  // The application header belongs to this service's branch alone; other values of Letra() send
  // the request without it.
  if (Letra() == "T") {
    const std::string app = core::Setting("NF_TRAFEGUS_APP", "trafegus_app");
    if (!app.empty()) pedido.Headers.Add("X-App-Trafegus", app);
  }
  // A null pointer means no body, as in the searches; an empty text would still count as one.
  if (corpo) {
    pedido.HasBody = true;
    pedido.Body = *corpo;
    pedido.ContentType = "application/json";
  }
  net::THttpClient http;
  http.Request.ContentType = kTipoConteudoPadrao;
  // Uses the credentials in force at the moment of the call, so they must be set before it. With
  // neither kind selected the request goes without any.
  if (estado_->autenticador == Estado::Autenticador::Basico) {
    http.Request.BasicAuthentication = true;
    http.Request.Username = estado_->usuario;
    http.Request.Password = estado_->senha;
  } else if (estado_->autenticador == Estado::Autenticador::Portador) {
    http.Request.BearerToken = accessToken;
  }
  net::HttpResponse r;
  try {
    r = http.Execute(pedido);
  } catch (const net::EHttpProtocolError& e) {
    // A refusal by status becomes an ordinary reply, so callers can read its text and judge the
    // status themselves. Other exceptions, such as a lost connection, are not caught here and go
    // up to the caller.
    r = e.Response();
  }
  // Reached when a reply came, good or refused; after an exchange without a reply it still holds
  // the status of the one before.
  ultimoStatus_ = r.StatusCode;
  return {r.StatusCode, r.Body};
}

}  // namespace nf::integracoes
