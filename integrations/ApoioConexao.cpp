/*
 * Holds the helpers that the integration connections share: it turns an operation letter into its
 * HTTP method and log word, cuts a text to a byte limit, hands out numbered database names and
 * enables a role on a given connection. The helpers do not call each other, and the one state kept
 * between calls is the counter behind the names. The role is enabled on the database name passed
 * in, so the caller settles that name first.
 */
#include "integrations/ApoioConexao.h"

#include <atomic>

#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/db/Query.h"
#include "runtime/DataModule.h"

namespace nf::integracoes::apoio {

namespace {

constexpr Operacao kOperacoes[] = {
    {.letra = 'I', .indice = 0, .metodo = "POST", .palavraLog = "INCLUSÃO", .levaCorpo = true},
    {.letra = 'U', .indice = 1, .metodo = "PUT", .palavraLog = "ALTERAÇÃO", .levaCorpo = true},
    {.letra = 'G', .indice = 2, .metodo = "GET", .palavraLog = "CONSULTA", .levaCorpo = false},
    {.letra = 'D', .indice = 3, .metodo = "DELETE", .palavraLog = "EXCLUSÃO", .levaCorpo = false},
};
// Taken for an empty text and for a letter not in the table; the match is case-sensitive, so "u"
// lands here too.
constexpr Operacao kOutraOperacao = {
    .letra = 'P', .indice = 4, .metodo = "PATCH", .palavraLog = "PATCH", .levaCorpo = true};

}  // namespace

const Operacao& OperacaoDaLetra(const std::string& texto) {
  for (const Operacao& o : kOperacoes)
    if (!texto.empty() && texto[0] == o.letra) return o;
  return kOutraOperacao;
}

std::string CortaUtf8(const std::string& s, std::size_t limite) {
  if (s.size() <= limite) return s;
  // s[n] is the first byte left out. While it is a continuation byte the cut would split a
  // character, so it moves back: "é" (two bytes) with a limit of 1 gives an empty text.
  std::size_t n = limite;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

std::string NomeBancoProprio(const char* prefixo) {
  static std::atomic<int> contador{0};
  // The atomic increment gives two threads different numbers; the first name ends in 1.
  return prefixo + std::to_string(++contador);
}

void HabilitaPapelKorvaUser(const std::string& banco) {
  std::string senha = SenhaPapelKorvaUser();
  db::TQuery q;
  q.SetDatabaseName(banco);
  // Without this, a colon in the password would be read as the start of a parameter.
  q.ParamCheck = false;
  q.SQL.Add("SET ROLE KORVA_USER IDENTIFIED BY " + senha);
  try {
    q.ExecSQL();
  } catch (const db::EOracleError& e) {
    // The database may quote the statement; the password never leaves here.
    throw db::EOracleError(e.Code(), core::StringReplace(e.Message(), senha, "********"));
  } catch (const core::Exception& e) {
    throw core::EDatabaseError(core::StringReplace(e.Message(), senha, "********"));
  }
}

}  // namespace nf::integracoes::apoio
