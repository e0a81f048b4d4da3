// What the trip-monitoring form's source files share: reading a query's
// current row, the texts of the console checks and the notice colour.
#pragma once
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "integrations/IntegracaoMonitoramentoViagens.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"

namespace nf::integracoes::monitoramento {

// The system highlight colour (a notice), in the platform's system-colour form.
inline constexpr ui::TColor kDestaque = 0x8000000D;
inline constexpr const char* kTipoConteudoPadrao = "application/x-www-form-urlencoded";
inline constexpr const char* kSemLogin = "Atenção, recurso login não parametrizado no Console de Integração";

inline std::string SemRecurso(const std::string& recurso, double idApi) {
  return "Atenção, recurso " + recurso + " não parametrizado na API " + core::FloatToStr(idApi) +
         ", verifique no console de Integração.";
}

// A number as the form writes it in texts: whole numbers without decimals.
inline std::string Numero(double v) {
  if (std::floor(v) == v && std::fabs(v) < 1e15) {
    char b[32];
    std::snprintf(b, sizeof b, "%.0f", v);
    return b;
  }
  return core::FloatToStr(v);
}

inline bool Nulo(db::TDataSet& q, const char* campo) {
  if (!q.Active() || q.IsEmpty()) return true;
  const db::TField& f = q.FieldByName(campo);
  return f.IsNull() || core::Trim(f.AsString()).empty();
}

inline std::string Texto(db::TDataSet& q, const char* campo) {
  if (!q.Active() || q.IsEmpty()) return "";
  return q.FieldByName(campo).AsString();
}

inline double Valor(db::TDataSet& q, const char* campo) {
  if (Nulo(q, campo)) return 0;
  return q.FieldByName(campo).AsFloat();
}

}  // namespace nf::integracoes::monitoramento

namespace nf::integracoes {

// What the REST components keep between the requests of one action.
struct TF_IntegracaoMonitoramentoViagens::Estado {
  enum class Autenticador { Nenhum, Basico, Portador } autenticador = Autenticador::Nenhum;
  std::string usuario, senha;
  std::string ultimoRecurso;  // nome_recurso of the last console lookup
  bool tokenGravado = false;  // the token call just stored a token
  // A routing run's pending rows, written once its transaction has ended
  // so that a rollback does not take them along.
  struct LogPendente {
    std::string recurso;
    double idApi;
    std::string descricao, chave, retorno;
    int status;
  };
  std::vector<LogPendente> pendentes;
};

}  // namespace nf::integracoes
