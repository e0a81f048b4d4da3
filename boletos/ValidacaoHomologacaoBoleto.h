// The homologation check of a bank configuration. A bank approves the
// boletos of one account and charge species ("homologation"); from then on
// that configuration must not change silently. KORVA_FIN.HOMOLOGACAO_BOLETO
// keeps, per account and species, a snapshot ("key") of 58 configuration
// values, stored enciphered.
//
//   no homologation row -----------------> nothing is compared
//   HOMOLOGADO "0" or empty (in homologation)
//       each check stores the current key [GravarChaveHomologacao],
//       writes a history row "B" and warns that the account is in homologation
//   HOMOLOGADO anything else (homologated)
//       each check compares the current key with the stored one
//       [CompararChaveHomologacao] and writes one divergence row per value
//       that changed (or one row when the number of values changed)
//
// The divergence rows of a check are those of its account and species in
// KORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO: a check first deletes the rows of
// its own account and species (never other accounts' rows), and
// ExistemDivergenciasHomologacao and the divergence report read the rows of
// the last check only.
//
// Everything runs on the shared session without a commit of its own: the
// boleto form's transaction decides when the rows are committed. Database
// failures reach the caller.
#pragma once
#include <string>
#include <vector>

#include "platform/core/Variant.h"

namespace db {
class TDataSet;
}

namespace nf::boletos {

// What the check reads of the boleto form: its printing query (the check
// runs for the current row), its two parameter queries, and the texts it
// keeps while drawing the slip. The form implements it; the references must
// stay valid during the call.
class IFormularioBoletoHomologacao {
public:
  virtual ~IFormularioBoletoHomologacao() = default;
  virtual db::TDataSet& Q_Impressao_Boleto_Laser() = 0;
  // The company's financial parameters (IMPRIME_COMPROVANTE_ENTREGA).
  virtual db::TDataSet& Q_ParametrosFinanceiro() = 0;
  // The company's sales parameters (DESCONTO_ABATIMENTO_BOLETO).
  virtual db::TDataSet& Q_Parametros() = 0;
  virtual std::string V_ObservacaoBoleto() const = 0;
  virtual std::string V_PostoAgencia() const = 0;
  // Agency code and digit, correspondent agency code and digit,
  // correspondent account number and digit, already joined with "|".
  virtual std::string V_DadosAgenciaBoleto() const = 0;
};

// The state of one check; cleared before and after each check.
struct THomologacaoBoleto {
  double Id_homologacao_boleto = 0;
  core::Variant Homologado;  // the column's text
  std::string Chave_boleto;  // as stored (enciphered)
  std::string Data_chave_boleto;
  std::string Usuario_chave_boleto;
  std::string Versao_chave_boleto;
  std::string Descricao_conta;
  double Sequencial_titulo_receber = 0;
  double Id_especie_cobranca = 0;
  double sequencial_conta_corrente = 0;

  void Limpa() { *this = THomologacaoBoleto{}; }
};

// The module-wide state.
extern THomologacaoBoleto HomologacaoBoleto;

// Where a value of the key comes from.
enum class TOrigemValorChave {
  Impressao,             // a column of the printing query's current row
  ParametrosFinanceiro,  // a column of Q_ParametrosFinanceiro
  ParametrosVendas,      // a column of Q_Parametros
  ObservacaoBoleto,      // V_ObservacaoBoleto
  PostoAgencia,          // V_PostoAgencia
  DadosAgencia,          // one of the six values of V_DadosAgenciaBoleto
};

struct TValorChaveHomologacao {
  int posicao;
  const char* coluna;  // the column for the query origins; "" otherwise
  const char* rotulo;  // written into CAMPO_ALTERADO
  TOrigemValorChave origem;
};

// The key layout of version 1, by position.
const std::vector<TValorChaveHomologacao>& LayoutChaveHomologacao();

// The current key: the values of the layout as their columns' texts, joined
// with "|" (V_DadosAgenciaBoleto goes in as it is, filling positions 46 to
// 51). A missing column raises the dataset's "Field 'X' not found".
std::string MontarChaveHomologacao(IFormularioBoletoHomologacao& form);

// Runs the check for the current row of the form's printing query (see the
// states above). Shows "ATENÇÃO! Conta Corrente em Homologação!" for an
// account in homologation, and the count error box when the stored and the
// current key hold different numbers of values.
void ValidarHomologacaoBoleto(IFormularioBoletoHomologacao& form);

// True when the last check left at least one divergence row.
bool ExistemDivergenciasHomologacao();

// The account and species of the last check, whose divergence rows
// ExistemDivergenciasHomologacao and the report read; Null before any check
// and after a check that had no current row.
core::Variant ContaUltimaVerificacao();
core::Variant EspecieUltimaVerificacao();

// The steps of the check, on the state loaded by ValidarHomologacaoBoleto.
void CompararChaveHomologacao(const std::string& chaveAtual);
void GravarChaveHomologacao(const std::string& chaveCifrada);

}  // namespace nf::boletos
