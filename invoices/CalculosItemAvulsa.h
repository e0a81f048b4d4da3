// The manual (and service) item editor's own computations, apart from the
// form: the ICMS relief and its base, the ST value, the situation rules,
// and how the shared monophasic presets land on the manual item's columns.
// Everything else the editor computes with the shared functions of
// invoices/CalculosItemFaturamento.h and invoices/CalculosItemTributos.h.
//
// Each takes a record of what it reads and returns what the editor writes;
// nothing here touches the database or a control.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "invoices/CalculosItemFaturamento.h"
#include "invoices/CalculosItemTributos.h"

namespace nf::notas::calculo::avulsa {

// --- ICMS relief -------------------------------------------------------------------------------

// What the relief base reads: the invoice's point of sale, coupon and
// category (its row may be missing), and the item.
struct EntradaBaseDesoneracao {
  bool notaEncontrada = false;
  int notaComplemento = 0;  // the category's nota_complemento
  std::string pontoVenda;   // nvl(sequencial_pdv, sequencial_ponto_venda); empty when null
  std::string idCupom;      // empty when null
  double valorTotal = 0, descontoValor = 0;
  double quantidade = 0, peso = 0, valorUnitario = 0;
  std::string unidade;  // CODIGO_UNIDADE_MEDIDA
};

// 0 without the invoice's row; the total for a complementary invoice, or
// for a point-of-sale invoice without coupon and without discount;
// otherwise the gross value (the weight for a "KG" item, else the
// quantity, times the unit value).
double BaseDesoneracao(const EntradaBaseDesoneracao& e);

struct EntradaDesoneracao {
  // the item
  double aliquotaDesoneracao = 0;  // AD, percent
  double reducao = 0;              // RED: REDUCAO_BASE_ICMS, percent
  double valorTotal = 0;
  double valorDesoneracao = 0;  // VALOR_DESONERACAO as it stands
  // the form state
  int possuiResolucao = 0;  // RES
  int tipoTributacao = 0, diferimento = 0, tipoReducao = 0;
  std::string codigoAjuste;  // empty writes null
  // the invoice
  std::string suframa;                            // empty when null
  double dataSaida = 0, dataValidadeSuframa = 0;  // days; null as 0
  std::string operacao;
  int orgaoPublico = 0, exigeBeneficio = 0;
  // the company has a benefit row for the situation (asked only when the
  // invoice requires benefits and AD is above 0)
  bool empresaPossuiBeneficio = false;
};

// VALOR_DESONERACAO, MOTIVO_DESONERACAO_ICMS and
// COD_AJUSTE_ICMS_DESONERADO of the manual item. `base` gives the relief
// base and is called only where the rule needs it; `arredondaValores` is
// the header editor's ArredondaValores to 2 decimals (the two rules by the
// total). A relief rate of 100 or more leaves the formulas that divide by
// 1 - AD / 100 without a value: they write nothing then.
Atribuicoes CalculaDesoneracao(const EntradaDesoneracao& e, const std::function<double()>& base,
                               const std::function<double(double)>& arredondaValores);

// --- ICMS ST -----------------------------------------------------------------------------------

// (base - reduction % of it) x ST rate / 100 - the own ICMS value, or
// nullopt when the ST rate is not above 0 (the value stays). Not rounded.
std::optional<double> ValorIcmsSt(double baseSt, double reducaoSt, double aliquotaSt, double valorIcms);

// --- the monophasic presets ----------------------------------------------------------------------

// The shared presets (PresetsMonofasicos) as the manual item takes them:
// the reduction is its REDUCAO_BASE_ICMS, and for suffix "15" the reduced
// ad rem rate (ALIQUOTA_ICMS_NFE) and the retention rate (ADREMICMSRETEN)
// are rounded to 4 decimals.
Atribuicoes PresetsDoItemAvulso(Atribuicoes presets, const std::string& sufixo);

// The quantity in the product's taxable unit: the shared conversion, but a
// KG quantity of 0 or less becomes 0 where it would be converted to TON or G.
double QuantidadeTributavel(const std::string& unidadeItem, const std::string& unidadeTributavel,
                            double quantidade);

// --- tax situations ----------------------------------------------------------------------------

struct EntradaSituacao {
  SituacaoIcms icms;  // all zeros for a code without a row
  std::string codigoIcms;
  int notaComplemento = 0;             // the invoice category's
  int tipoPis = 0;                     // taxation type of the PIS/COFINS situation
  bool obrigaNaturezaReceita = false;  // the revenue-nature rule did not answer "N"
  bool transferenciaIcms = false;      // the header editor's NFE_transferencia_icms is 1
  double icmsDiferido = 0;             // the item's
  double icmsDiferidoGrupo = 0;        // the product's group proposes it for an empty deferral
  double aliquotaIcms = 0;             // the item's ALIQUOTA_ICMS_NFE
};

enum class Controle {
  diferido,
  aliquotaPis,
  aliquotaCofins,
  naturezaReceita,  // the revenue-nature edit and its search button
  aliquotaIcms,
  reducao,
  modalidadeSt,  // "Base ICMS ST calculada com Pauta"
  baseSt,
  valorSt,
  aliquotaSt,
  reducaoSt,
  modalidadeIcms,  // "Base ICMS calculada com Pauta"
  baseIcms,
  valorIcms,
};

struct EstadoControle {
  Controle controle;
  bool habilitado;
  ui::TColor cor;
};

struct EfeitoSituacao {
  Atribuicoes atribuicoes;  // in the order the rules set them
  std::vector<EstadoControle> controles;
  // old_reducao_base_icms and old_aliquota_desoneracao go back to 0.
  bool zeraAnteriores = false;
  // MODALIDADE_ICMS_ST takes MODALIDADE_ICMS when it is null.
  bool modalidadeStDaIcms = false;
};

// Steps 1 and 3 to 7 of the manual item's situation rules: deferral,
// PIS/COFINS rates, revenue nature, ICMS rate and reduction (the ICMS
// transfer keeps a rate above 0), ST, and the ICMS base and value (the
// transfer's "090", the complementary invoice).
EfeitoSituacao RegrasSituacao(const EntradaSituacao& e);

// "090" or "90": the situation a transfer invoice types its ICMS under.
bool SituacaoTransferencia(const std::string& codigo);

}  // namespace nf::notas::calculo::avulsa
