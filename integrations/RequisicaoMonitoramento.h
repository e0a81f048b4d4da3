// The trip-monitoring form's request cycle as data: what one operation
// sends to its service (address, method, body rows), how its reply is
// judged, what it writes, which lines and log row it leaves and how it ends
// on a failure. The form (IntegracaoMonitoramentoViagens.h) runs a row of
// this description through one routine; every operation is a row.
//
// Also the pieces of that cycle that need no form: the member search of a
// reply (getCamposJsonString), the status check (VerificaStatusHttp), the
// log row's situation by status, and the masking of secrets in what is
// logged.
#pragma once
#include <string>
#include <vector>

namespace nf::integracoes::monitoramento {

// How a body row's column goes into the JSON.
enum class TipoValor {
  Texto,     // the column's display text
  Ponto,     // the display text, its first comma made a point
  Iso,       // a date as "yyyy-mm-ddThh:nn:ss.zzzZ"
  Numero,    // a JSON number
  Booleano,  // true when the column is 1 (or "true")
  Nulo,      // always null
};

struct CampoCorpo {
  const char* membro;  // the JSON member
  const char* coluna;  // the column of the operation's dataset (or a fixed value, see fixo)
  TipoValor tipo = TipoValor::Texto;
  bool fixo = false;   // `coluna` is the value itself
};

// A ":name" of the address and where its value comes from.
struct Marcador {
  const char* nome;    // ":sigla"
  const char* coluna;  // the column of the operation's dataset, or the value when fixo
  bool fixo = false;
};

// How the reply is judged.
enum class Regra {
  Ravex,     // HTTP 200 and "success" "true"
  Trafegus,  // a non-empty member named `membroSucesso`
  Pathfind,  // the HTTP status `statusSucesso`
};

// How an operation ends on a failure of its call.
enum class Estilo {
  Aborta,   // the silent abort: the button writes the log row
  Retorna,  // false; nothing raised
  Relanca,  // the exception's own message reaches the button
};

// Where the returned id goes.
enum class Destino {
  Nenhum,
  LocalEntregaOuCliente,  // the order's delivery place when it has a state there, else its customer
  Tabela,                 // tabelaDestino.colunaDestino where colunaChaveTabela = the key column's value
};

// One operation of the form.
struct DescricaoOperacao {
  const char* nome;                  // vRecurso on a console failure
  const char* linhaInicio = nullptr; // black, before the console lookup
  const char* linhaInicioAposConsole = nullptr;  // black, once the console checks passed
  const char* dataset = nullptr;     // the form's query the columns come from ("Q_Pedido")
  const char* metodo = "GET";
  std::vector<Marcador> marcadores;  // replaced in the address (every occurrence)
  const char* chaveAnexada = nullptr;  // a column appended to the address instead
  const char* envelope = nullptr;    // Trafegus: {"<envelope>":[ body ]}
  std::vector<CampoCorpo> corpo;
  Regra regra = Regra::Ravex;
  const char* membroSucesso = "success";
  int statusSucesso = 200;
  const char* membroId = "data";     // the returned id
  Destino destino = Destino::Nenhum;
  const char* colunaDestino = nullptr;  // the id's column there
  const char* tabelaDestino = nullptr;       // Destino::Tabela: the table,
  const char* colunaChaveTabela = nullptr;   // its key column,
  const char* datasetChave = nullptr;        // the query (the operation's when null)
  const char* colunaChaveDataset = nullptr;  // and its column that holds the key
  bool descricaoLogDoId = false;     // the log row's description is the returned id
  const char* datasetChaveLog = nullptr;  // the log key's query (the operation's when null)
  const char* recursoFalha = nullptr;  // vRecurso of a failed call (nome when null)
  bool marcaTransportadora = false;  // sets vExisteTransportadora (found or not)
  const char* descricaoLog;          // the log row's description
  int operacaoLog = 0;               // 0 I ... 4 P
  const char* colunaChaveLog = nullptr;  // the log row's key column (the load list when null)
  const char* linhaSucesso;          // green
  const char* linhaNaoEncontrado = nullptr;  // highlight ("" no line); the call then still succeeds
  const char* identificadorFalha;    // vIdentificador of a failed call
  const char* falhaAntes;            // red: falhaAntes + reply + falhaDepois
  const char* falhaDepois = "";
  Estilo estilo = Estilo::Aborta;
  // The console checks end nothing by themselves and a set vErro stops the
  // operation before its call (true for the lookups that never raise).
  bool nuncaLanca = false;
};

// The value, as text, of the first member named `value` (trimmed, any
// letter case) of the JSON object `json`, searched depth-first; empty when
// none, when the text is no JSON object or when anything fails.
std::string getCamposJsonString(const std::string& json, const std::string& value);

// Raises core::Exception with the communication-failure text of a status
// from 400 to 499; returns quietly otherwise.
void VerificaStatusHttp(int status);

// The log row's situation and resolve flag by HTTP status (999 a failure
// before any call).
struct Situacao {
  const char* texto;
  int resolve;
};
Situacao SituacaoMonitoramento(int status);

// The operation word of a log row (0 "INCLUSÃO" ... 4 "PATCH").
const char* PalavraOperacao(int operacao);

// `texto` with the values of the members "token", "access_token", "uuid" and
// "password" (any JSON text; a non-JSON text comes back as it is) replaced
// by "********" (unchanged when it has none): what a log row may keep.
std::string MascaraSegredos(const std::string& texto);

// `texto` without its non-ASCII characters: an accented Latin letter becomes
// its plain letter, any other character a "?".
std::string DobraAscii(const std::string& texto);

}  // namespace nf::integracoes::monitoramento
