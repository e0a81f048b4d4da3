// The module's general database routines: site configuration and single-value
// lookups, the key-list side table, optional SQL blocks, the audit log and
// the changed-record test.
//
// Every routine runs on the shared database "Data_Base" through a temporary
// query of its own, freed before it returns (also when it fails). Database
// failures reach the caller with the database's message unless a routine
// says otherwise.
//
// Names that reach SQL text (a column, a table, a key column, a sequence) must
// be plain identifiers: letters, digits, "_", "$", "#", with at most one "."
// (schema or alias). Anything else is refused with EDatabaseError
// "Nome inválido para o comando SQL: 'x'" before any statement runs; values
// are always bound.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/core/Variant.h"

namespace db {
class TQuery;
}

namespace nf {

// The database every module statement names.
inline constexpr const char* kDataBase = "Data_Base";

// True when `name` is a plain identifier, optionally schema-qualified.
bool IdentificadorValido(const std::string& name);
// Raises the refusal described above when `name` is not one.
void ValidaIdentificador(const std::string& name);

// --- Site configuration and lookups ---------------------------------------

// The column of the one configuration row; Null when the table has no row.
// A column that does not exist fails with the database's message.
core::Variant RetornaConfiguracao(const std::string& coluna);
// The column of the first row whose key column equals the key (bound as
// text), with an optional extra condition (SQL text of the caller's own,
// never user input); Null when no row matches.
core::Variant RetornaValorCampo(const std::string& tabela, const std::string& coluna,
                                const std::string& colunaChave, const std::string& condicao,
                                const core::Variant& valorChave);
// The sequence's next value. Every failure (also a refused name) becomes
// "Sequence <trimmed name> não existe!".
double ProximoValorSequencia(const std::string& sequencia);
core::TDateTime RetornaDataServidor();
// The session's current company (an integer; Null when none is set).
core::Variant RetornaEmpresa();
std::string RetornaUsuario();
// "<Todas>" for 0 or less (no query); "" for an unknown company.
std::string RetornaNomeEmpresa(double empresa);
// The company's logo (encoded picture bytes: BMP, PNG or JPEG) for the
// caller to keep; nullopt when there is none or anything fails.
std::optional<std::string> RetornaLogotipoEmpresa();
std::string RetornaRamoAtividade(double empresa);  // "" when unknown
std::string RetornaNomeInstalacao();
// The database's wording of a package message, or the message itself.
std::string TraduzMensagemPacote(const std::string& mensagem);
// No rights check exists at this level: always true.
bool VerificaPermissao(const std::string& acao, const std::string& form);
// Returns when the user may issue CT-e; otherwise shows the refusal and
// aborts silently (core::EAbort).
void VerificaPermissaoFaturarCTe();
bool VerificaHomologacaoBoleto(const std::string& conta, bool avisa, double sequencialContaCorrente,
                               double idEspecieCobranca);
bool ExisteRecursoIntegracao(const std::string& nomeApi, const std::string& nomeRecurso);
std::string RegiaoUfCliente(double codigoCliente);
bool SituacaoTributariaMonofasica(const std::string& codigoSituacaoTributaria);
int ProdutoTributacaoMonofasica(const std::string& tipo, double sequencialProduto);
std::string UnidadeTributavelProduto(double sequencialProduto);

// --- Key lists, optional blocks, audit log ---------------------------------

void LimpaClausulaIn(int chave);
// Numbers (small integer, integer, single, double, currency, byte) go to
// NUMERO, dates to DATA, 8-bit and UTF-16 texts to CARACTER; any other type
// raises "Tipo de dado inválido!" and writes nothing.
void InsereClausulaIn(int chave, const core::Variant& valor);

// Switches the named blocks of the query's SQL on or off (see the module's
// block markers); a block already in the requested state, or one whose
// markers are missing, is left alone. Assigns the SQL text once at the end.
void HabilitaBlocosSQL(db::TQuery& query, const std::vector<std::string>& blocos, bool habilita);
// The same rewrite on a text.
std::string HabilitaBlocosTexto(const std::string& texto, const std::vector<std::string>& blocos,
                                bool habilita);

// Set once any browse form has been created; never cleared.
extern bool GridEntradaCriado;

// Writes one audit row when the configuration's ativa_log_auditoria is 0, the
// user is not "KORVA" and a browse form exists; the row's block commits the
// shared session and swallows its own failures.
void GravaLogAuditoria(const std::string& log, const std::string& acao, const std::string& form);

// Whether the current record of the query holds changes (nullptr, closed or
// empty: false).
bool RegistroAlterado(db::TQuery* query);

}  // namespace nf
