// The computations of the billing item editor, apart from the form: each
// takes a record of the values it reads and returns what the editor writes
// back (TF_NotasFiscaisFaturamentoItensDetalhe reads the row, calls one of
// these, and writes the result into the row and its controls).
//
// Nothing here touches the database or a control; nothing is rounded unless
// it says so.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Variant.h"
#include "platform/ui/Component.h"

namespace nf::notas::calculo {

// --- item total ------------------------------------------------------------------------------

struct EntradaValorTotal {
  double quantidade = 0, peso = 0, valorUnitario = 0;
  double desconto = 0;  // percent
  std::string tipoUnidade;  // "P" priced by weight, "U" by unit
  bool frigorifico = false;  // the company's activity is "FRIG"
};

// A meat company prices a weight item by its weight, everything else by
// its quantity; the discount comes off and the total is taken to cents
// with halves to the even cent (10.125 -> 10.12, 10.375 -> 10.38).
double ValorTotalItem(const EntradaValorTotal& e);

// --- taxable quantity -------------------------------------------------------------------------

// The quantity in the product's taxable unit: `unidadeItem` is compared in
// upper case with `unidadeTributavel`; KG becomes TON (/1000) or G
// (x1000), KG against MC gives 0, any other pair keeps the quantity; a
// quantity of 0 or less always stays as it is.
double QuantidadeTributavel(const std::string& unidadeItem, const std::string& unidadeTributavel,
                            double quantidade);

// --- the product's ICMS group row -------------------------------------------------------------

// The columns of a group row that depend on the buyer; nullopt where the
// column is null.
struct LinhaGrupoIcms {
  std::optional<double> aliquota, aliquotaSimplesNacional, aliquotaConsumidorFinal;
  std::optional<double> reducao, reducaoSimplesNacional, reducaoConsumidorFinal;
  std::optional<double> icmsDiferido, icmsDiferidoSimplesNacional, icmsDiferidoConsumidorFinal;
  std::optional<double> possuiExcecaoSimplesNacional;
};

struct EscolhaGrupoIcms {
  double aliquota = 0, reducao = 0, icmsDiferido = 0;
};

// The rate, reduction and deferral the row offers a buyer with the Simples
// Nacional flag `simples` and the final-consumer flag `consumidorFinal`
// (S and C): the Simples Nacional columns when S = 1 and the row has the
// Simples exception (X = 1); otherwise the final-consumer ones when C = 1
// (the ordinary one when null); otherwise the ordinary ones. The deferral
// follows its own five cases (0 when none applies). Nulls read as 0.
EscolhaGrupoIcms EscolheGrupoIcms(const LinhaGrupoIcms& linha, int simples, int consumidorFinal);

// --- ICMS and ST -------------------------------------------------------------------------------

// rate x base / 100, less the deferred share (percent); not rounded
// (12 % of 1000 deferred 33.33 % is 80.004).
double ValorIcms(double aliquota, double base, double icmsDiferido);

struct EntradaIcmsSt {
  double aliquotaSt = 0, baseSt = 0;
  double aliquotaIcms = 0, baseIcms = 0;  // the own ICMS the ST deducts
  double anulacaoProporcional = 0;        // percent of the own ICMS annulled
};

// The ST value, or nullopt when the ST rate is not above 0 (the value then
// stays as it is). Not rounded; it may come out negative.
std::optional<double> ValorIcmsSt(const EntradaIcmsSt& e);

// The merchandise value the ICMS calculation takes: the weight ("P") or
// the quantity times the unit price, or the guideline price when the unit
// price is below it.
double ValorMercadoria(const std::string& tipoUnidade, double peso, double quantidade, double valorUnitario,
                       double valorUnitarioPauta);

// --- tax situations ----------------------------------------------------------------------------

// The ICMS situation as its table describes it; a situation without a row
// reads as all zeros.
struct SituacaoIcms {
  int tipoTributacao = 0;  // 1 taxed
  int diferimento = 0;     // 1 deferral allowed
  int tipoReducao = 0;     // non-zero: base reduction allowed
  int substituicao = 0;    // 1 ST
};

struct EntradaSituacao {
  SituacaoIcms icms;
  int tipoPis = 0;                     // taxation type of the PIS/COFINS situation
  bool obrigaNaturezaReceita = false;  // the revenue-nature rule did not answer "N"
  double icmsDiferido = 0;             // the item's
  double icmsDiferidoGrupo = 0;        // the product's group proposes it for an empty deferral
};

// The edits the situations enable or disable.
enum class Controle {
  diferido,
  aliquotaPis,
  aliquotaCofins,
  naturezaReceita,  // the revenue-nature edit and its search button
  aliquotaIcms,
  reducao,
  modalidadeSt,  // the radio group "Base ICMS ST calculada com Pauta"
  baseSt,
  valorSt,
  aliquotaSt,
  reducaoSt,
  anulacao,
};

struct EstadoControle {
  Controle controle;
  bool habilitado;
  ui::TColor cor;
};

struct Atribuicao {
  std::string coluna;
  core::Variant valor;
};

struct EfeitoSituacao {
  // Column := value, in the order the rules set them.
  std::vector<Atribuicao> atribuicoes;
  std::vector<EstadoControle> controles;
  // The relief rate and the ICMS reduction as entered go back to 0.
  bool zeraAnteriores = false;
  // MODALIDADE_ICMS_ST takes MODALIDADE_ICMS when it is null.
  bool modalidadeStDaIcms = false;
};

// What the three situations of an item imply: deferral, PIS/COFINS rates,
// revenue nature, ICMS rate and reduction, and the ST with credit.
EfeitoSituacao RegrasSituacao(const EntradaSituacao& e);

// The situations of the monophasic fuel taxation.
bool SituacaoMonofasica(const std::string& situacao);

}  // namespace nf::notas::calculo
