// The entry DIFAL of a returned item, apart from the form and the database:
// which calculation form the candidates of the entry-tax parameters give,
// the arithmetic of "Calcular" once the item-entry package has answered,
// and the PIS/COFINS bases of a supplier with an injunction. The return
// item editor reads the row and the database, calls these and writes the
// columns back (invoices/NotaEntradaUnificada.h runs the queries).
//
// Nothing here touches the database or a control.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "invoices/CalculosItemTributos.h"

namespace nf::notas::calculo {

// --- the calculation form ------------------------------------------------------------------------

enum class OrigemFormaDifal { parametro, excecaoClassificacao, fornecedor };

// One candidate of the form query: a parameter row of
// KORVA_FIS.PARAMETRO_IMP_ENT_ICMS that matched (with its three ranking
// columns, null read as 0, and its key), the classification's exception or
// the supplier's form. A null form reads as "".
struct CandidatoFormaDifal {
  OrigemFormaDifal origem = OrigemFormaDifal::parametro;
  std::string forma;
  double naturezaEstabelecimento = 0, enquadramentoEstabelecimento = 0, classificacaoFiscal = 0;
  double chave = 0;
};

// A parameter row ranks by which of its three columns are set (not 0):
// all three 0, the nature and the framing 1, ... none 7; the
// classification's exception is 9, the supplier 10.
int PrioridadeFormaDifal(const CandidatoFormaDifal& c);

// The form of the best candidate: the lowest priority, and among equals the
// lowest parameter key (so that the same data always give the same form);
// "U" when there is no candidate at all.
std::string EscolheFormaDifal(const std::vector<CandidatoFormaDifal>& candidatos);

// --- "Calcular" -------------------------------------------------------------------------------------

// The item's columns the computation reads (nullopt where null) and the
// form it resolved (the row's, else the parameters').
struct EntradaDifalEntrada {
  std::string forma;
  double baseIcms = 0;         // BASE_CALCULO_ICMS
  double valorMercadoria = 0;  // VALOR_MERCADORIA
  std::optional<double> aliquotaDestino;        // DIFAL_ALIQUOTA_ICMS_DESTINO (Ad)
  std::optional<double> aliquotaInterestadual;  // DIFAL_ALIQUOTA_INTERESTADUAL (Ai)
  std::optional<double> reducaoDestino;         // DIFAL_ALIQUOTA_REDUCAO_DESTINO (R)
  std::optional<double> partilha;               // DIFAL_PERCENTUAL_PARTILHA (P)
  std::optional<double> pobreza;                // DIFAL_PERCENTUAL_POBREZA (Fp)
};

// What the item-entry package answered for the item: the rate differential
// |Ad − Ai|, the base and the value, each 0 when a call returned no row.
struct PacoteDifalEntrada {
  double diferencial = 0, base = 0, valor = 0;
};

struct ResultadoDifalEntrada {
  Atribuicoes atribuicoes;  // FORMA_CALCULO_DIFAL always last
  std::optional<std::string> recusa;
};

// Whether the computation gets as far as the package calls: the rates and
// the share are above 0, the goods value is above 0 and the rates leave a
// base (see CalculaDifalEntrada); the editor asks the package only then.
bool PrecisaPacoteDifal(const EntradaDifalEntrada& e);

// The columns "Calcular" writes: an empty share becomes 100 and an empty
// poverty rate 0; a rate or share of 0 zeroes the three values and keeps the
// base; a goods value of 0 changes nothing more. Form "U" takes the
// package's base (reduced by R for the value) and splits the value by the
// share; any other form grosses the base up by the destination and poverty
// rates, where a destination rate of 100 or more, with a reduction or a
// poverty rate, would divide by zero or less: refused with
// kRecusaAliquotaDestinoDifal, and only the defaults and the form are
// written. Products are carried in extended precision; values to 2 decimals.
// `pacote` is read only when PrecisaPacoteDifal.
ResultadoDifalEntrada CalculaDifalEntrada(const EntradaDifalEntrada& e, const PacoteDifalEntrada& pacote);

// --- the PIS/COFINS bases under the supplier's injunction --------------------------------------------

struct EntradaBasesLiminar {
  double baseIcms = 0, icmsDestacado = 0, valorPobreza = 0;
  // the deduction flags (null as 0): the ICMS and the poverty fund from
  // the PIS base, and from the COFINS base
  int deduzIcmsPis = 0, deduzIcmsCofins = 0, deduzFecpPis = 0, deduzFecpCofins = 0;
  double aliquotaPis = 0, aliquotaCofins = 0;
};

struct BasesLiminar {
  double basePis = 0, baseCofins = 0;  // never below 0
  // the values; nullopt keeps what the item has
  std::optional<double> valorPis, valorCofins;
};

// The ICMS base less the highlighted ICMS and the poverty fund where their
// flags say, never below 0; each value as its base exit computes it
// (ValorPisCofins), so that a base that falls to 0 under a rate leaves a
// value of 0, not the old one.
BasesLiminar CalculaBasesLiminar(const EntradaBasesLiminar& e);

}  // namespace nf::notas::calculo
