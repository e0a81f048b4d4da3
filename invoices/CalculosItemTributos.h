// The item editors' tax computations that stand apart from any form: the
// ICMS relief by billing method, the DIFAL for final consumers, the
// monophasic fuel presets and amounts, the PIS/COFINS values. Each takes a
// record of what it reads and returns the item columns it writes, in the
// order it writes them (an empty list: the item stays as it is); a refusal
// carries the message the caller shows, and then nothing is written.
//
// The billing item editor reads the row, calls one of these and writes the
// result back; the manual and return item editors do the same. Nothing here
// touches the database or a control.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "invoices/CalculosItemFaturamento.h"

namespace nf::notas::calculo {

using Atribuicoes = std::vector<Atribuicao>;

// --- ICMS relief ---------------------------------------------------------------------------------

struct EntradaDesoneracao {
  std::string metodo;  // calculo_faturamento, trimmed
  // the item
  double aliquotaDesoneracao = 0;  // AD, percent
  double baseIcms = 0;             // B
  double precoNotaFiscal = 0;      // P
  double aliquotaReducao = 0;      // R, percent
  double valorDesoneracao = 0;     // VALOR_DESONERACAO_ICMS as it stands
  // the ICMS situation and the benefit (the form state)
  int tipoTributacao = 0, diferimento = 0, tipoReducao = 0;
  int possuiResolucao = 0;   // V_PossuiResolucaoSefaz_33
  std::string codigoAjuste;  // V_CodigoAjusteIcmsDesonerado; empty writes null
  // the invoice
  std::string suframa;  // empty when null
  double dataSaida = 0, dataValidadeSuframa = 0;  // days; null as 0
  std::string operacao;
  int orgaoPublico = 0, exigeBeneficio = 0;
  // the company has a benefit row for the situation (only asked when the
  // invoice requires benefits and AD is above 0)
  bool empresaPossuiBeneficio = false;
};

// VALOR_DESONERACAO_ICMS, MOTIVO_DESONERACAO_ICMS and
// COD_AJUSTE_ICMS_DESONERADO as the billing method's rule writes them;
// values unrounded. A relief rate of 100 or more leaves the two formulas
// that divide by 1 - AD / 100 without a value: they write nothing then.
Atribuicoes CalculaDesoneracao(const EntradaDesoneracao& e);

// The relief-rate exit's refusal ("A alíquota de desoneração deve ser menor
// que 100%!") for a rate of 100 or more; nullopt for a usable rate.
std::optional<std::string> RecusaAliquotaDesoneracao(double aliquota);

// --- DIFAL for final consumers -----------------------------------------------------------------

struct EntradaDifal {
  std::string forma;  // the group's FORMA_DIFAL_CONSUMIDOR_FINAL ("U", "D", "N")
  int naoContribuinte = 0, indicador = 0, consumidorFinal = 0;  // the customer's
  // the item's columns (nullopt where null)
  std::optional<double> aliquotaDestino;  // ALIQ_ICMS_INTERNA_UF_DESTINO
  std::optional<double> aliquotaIcms;     // ALIQUOTA_ICMS_NFE
  std::optional<double> partilha;         // PERCENTUAL_ICMS_INTER_PART
  std::optional<double> combatePobreza;   // PERCENTUAL_COMBATE_POBREZA
  std::optional<double> reducaoDestino;   // ALIQ_INT_REDUCAO_DEST_DIFAL
  double valorIcms = 0, baseIcms = 0, valorTotal = 0;
};

struct ResultadoDifal {
  Atribuicoes atribuicoes;
  // Step 9's information box: the group does not compute the DIFAL for a
  // contributor final consumer.
  bool informaSemDifal = false;
  std::optional<std::string> recusa;
};

// The computation behind "Calcular". Path "U" rounds with the general
// rounding routine, path "D" with `arredondaValores` (the header editor's
// ArredondaValores to 2 decimals). FORMA_CALCULO_DIFAL is always the last
// column written. In path "D" a destination rate of 100 or more leaves the
// base without a value: refused, nothing written.
ResultadoDifal CalculaDifal(const EntradaDifal& e, const std::function<double(double)>& arredondaValores);

// The refusal of a destination rate that leaves no base ("A alíquota interna
// da UF de destino deve ser menor que 100%!"); the returned item's entry
// DIFAL refuses with it too.
extern const char* const kRecusaAliquotaDestinoDifal;

// The question "Calcular" asks first, when any of the three values is above
// 0 (they would be replaced).
bool PerguntaRecalculoDifal(double valorRemetente, double valorDestino, double valorCombatePobreza);

// The DIFAL page exists for operation natures beginning with 6 or 7.
bool NaturezaComDifal(const std::string& codigoNatureza);

// --- monophasic fuel ICMS ----------------------------------------------------------------------

// The situation's last two characters, the routines' "suffix".
std::string SufixoSituacao(const std::string& situacao);

enum class Liga { mantem, liga, desliga };

// The ICMS page's edits the monophasic suffix enables.
struct HabilitacaoMonofasica {
  const char* nome;
  Liga aliquota, reducao, diferido, desoneracao, adRemRetencao, adRemRetido, outrosPainel;
};

// The row for a situation: `monofasica` as the situation test answers,
// `codigo` the suffix taken as a whole number (0 when it is none).
const HabilitacaoMonofasica& HabilitaCamposMonofasicos(bool monofasica, int codigo);

// The rates of the product's ICMS group (the form state of the load).
struct AliquotasMonofasicas {
  double adRemIcms = 0, reducaoAdRem = 0, adRemRetencao = 0, adRemRetidoAnteriormente = 0, icmsDiferido = 0,
         destino = 0, indiceMistura = 0;
  int motivoReducaoAdRem = 9;
};

// What the load presets on an item in edit state, by the situation.
Atribuicoes PresetsMonofasicos(bool monofasica, const std::string& sufixo, const AliquotasMonofasicas& a);

struct EntradaIcmsMonofasico {
  bool monofasica = false;
  std::string sufixo;
  double quantidade = 0;  // Q: the item's quantity in the product's taxable unit
  double aliquotaIcms = 0, indiceMistura = 0, adRemRetencao = 0, percentualDestino = 0, icmsDiferido = 0,
         adRemRetido = 0;
  std::string codigoProdutoAnp;
};

struct ResultadoMonofasico {
  Atribuicoes atribuicoes;
  std::optional<std::string> recusa;
};

// Quantities and amounts by suffix, rounded to cents (halves to even).
// "15" with a blend index of 100 or more has no retention quantity:
// refused, nothing written.
ResultadoMonofasico CalculaIcmsMonofasico(const EntradaIcmsMonofasico& e);

// A destination percentage (of the group or of the item): above 1 a
// percentage, up to 1 a fraction; the factor that applies.
double FatorDestino(double destino);

// r2(rate x quantity): an ad rem amount.
double ValorAdRem(double adRem, double quantidade);

// --- PIS/COFINS ---------------------------------------------------------------------------------

// The PIS or COFINS value on leaving its base (`saiDaBase`) or its rate;
// nullopt when it keeps what it had. Nothing is rounded.
std::optional<double> ValorPisCofins(double base, double aliquota, bool saiDaBase);

}  // namespace nf::notas::calculo
