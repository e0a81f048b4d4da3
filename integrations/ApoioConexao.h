// What the integration console's two connections (the webhooks' and the
// card checkout's) share: the operation letters, the log's text cut and the
// KORVA_USER role on a connection of their own.
#pragma once
#include <cstddef>
#include <string>

#include "platform/db/Query.h"

namespace nf::integracoes::apoio {

// What an operation letter stands for; only the first character counts.
struct Operacao {
  char letra;
  int indice;              // the webhooks' switch
  const char* metodo;      // the HTTP method
  const char* palavraLog;  // INTEGRACAO_LOG.IDENTIFICADOR
  bool levaCorpo;
};
const Operacao& OperacaoDaLetra(const std::string& texto);

// MENSAGEM_RETORNO is a VARCHAR2(4000): a longer reply text would make the
// log's write fail and the call go unlogged.
constexpr std::size_t kTamanhoMensagem = 4000;

// The first `limite` bytes of `s`, not cutting a UTF-8 character.
std::string CortaUtf8(const std::string& s, std::size_t limite);

// A connection's own database name: `prefixo` and a number of the process.
std::string NomeBancoProprio(const char* prefixo);

// A query on the shared session or on a connection's own database.
struct Consulta {
  explicit Consulta(const std::string& banco) { q.SetDatabaseName(banco); }
  void Linha(const std::string& s) { q.SQL.Add(s); }
  db::TQuery q;
};

// Enables the KORVA_USER role on the connection `banco`; a failure's text
// never carries the role's password.
void HabilitaPapelKorvaUser(const std::string& banco);

}  // namespace nf::integracoes::apoio
