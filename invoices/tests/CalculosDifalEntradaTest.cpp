// The entry DIFAL of a returned item apart from the form: the ranking of the
// form's candidates, the arithmetic of "Calcular" on given package answers
// and the PIS/COFINS bases under an injunction, by tables of cases.
#include <cmath>

#include <gtest/gtest.h>

#include "invoices/CalculosDifalEntrada.h"

namespace {

using namespace nf::notas::calculo;

// Checks the DIFAL functions by tables of cases, with no form or database. The columns a
// calculation writes are turned into one line of text, so a single comparison covers which columns
// were written, their order and their values. Candidates and entries come from small builders that
// fill a usual case, and each table row states just what differs. The package's answers are passed
// in as plain numbers, which lets the tests tell where they are used and where they are replaced
// by the unit's own arithmetic. SCOPED_TRACE names the case in a failure.
std::string Mostra(const Atribuicoes& a) {
  std::string s;
  for (const Atribuicao& x : a) {
    std::string v;
    if (x.valor.IsNumeric()) {
      char b[64];
      // Rounding to 4 decimals and %.10g hide binary noise and drop trailing zeros, so 1100.0 is
      // shown as 1100 and 43.90 as 43.9.
      std::snprintf(b, sizeof b, "%.10g", std::round(x.valor.AsFloat() * 10000) / 10000);
      v = b;
    } else {
      v = "'" + x.valor.AsString() + "'";
    }
    s += (s.empty() ? "" : " ") + x.coluna + "=" + v;
  }
  return s;
}

// Builds a candidate that comes from a parameter row; a 0 in nature, framing or classification
// stands for a column not set. The last argument is the row's key, used to break ties.
CandidatoFormaDifal Parametro(const char* forma, double natureza, double enquadramento, double classificacao,
                              double chave) {
  return {OrigemFormaDifal::parametro, forma, natureza, enquadramento, classificacao, chave};
}

// --- the calculation form ----------------------------------------------------------------------------

TEST(PrioridadeFormaDifal, ByTheParameterColumnsSetThenTheExceptionAndTheSupplier) {
  // A lower number wins. All three columns set give 0, pairs give 1 to 3, single columns 4 to 6
  // and a row with none 7, with the exception at 9 and the supplier at 10. Among single columns
  // the classification (5) comes before the framing (6), so the order is not simply that of the
  // arguments.
  struct Caso {
    CandidatoFormaDifal c;
    int prioridade;
  } casos[] = {
      {Parametro("D", 1, 2, 3, 1), 0}, {Parametro("D", 1, 2, 0, 1), 1}, {Parametro("D", 1, 0, 3, 1), 2},
      {Parametro("D", 0, 2, 3, 1), 3}, {Parametro("D", 1, 0, 0, 1), 4}, {Parametro("D", 0, 0, 3, 1), 5},
      {Parametro("D", 0, 2, 0, 1), 6}, {Parametro("D", 0, 0, 0, 1), 7},
      {{OrigemFormaDifal::excecaoClassificacao, "D"}, 9}, {{OrigemFormaDifal::fornecedor, "D"}, 10},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(std::to_string(k.prioridade));
    EXPECT_EQ(PrioridadeFormaDifal(k.c), k.prioridade);
  }
}

TEST(EscolheFormaDifal, TheBestCandidateWinsAndEqualsGoByTheParameterKey) {
  const CandidatoFormaDifal excecao{OrigemFormaDifal::excecaoClassificacao, "N"};
  const CandidatoFormaDifal fornecedor{OrigemFormaDifal::fornecedor, "D"};
  // A supplier whose form is empty is still a candidate: the choice is then the empty text, not
  // the "U" returned for an empty list.
  const CandidatoFormaDifal fornecedorSemForma{OrigemFormaDifal::fornecedor, ""};
  // The specificity case ranks 7, 2 and 1, so the row with nature and framing wins. In the tie all
  // three rows rank 4, as what counts is that the nature is set and not its value; keys 8, 3 and 5
  // then give the row with key 3, though it is neither first nor last.
  struct Caso {
    const char* nome;
    std::vector<CandidatoFormaDifal> candidatos;
    const char* forma;
  } casos[] = {
      {"no candidate at all", {}, "U"},
      {"only the supplier", {fornecedor}, "D"},
      {"a supplier without a form gives the other form", {fornecedorSemForma}, ""},
      {"the exception before the supplier", {fornecedor, excecao}, "N"},
      {"any parameter row before the exception", {excecao, fornecedor, Parametro("U", 0, 0, 0, 5)}, "U"},
      {"the more specific row first",
       {Parametro("D", 0, 0, 0, 1), Parametro("N", 1, 0, 3, 9), Parametro("U", 1, 2, 0, 2)}, "U"},
      {"equal priorities: the lower key, whatever the order",
       {Parametro("N", 1, 0, 0, 8), Parametro("D", 2, 0, 0, 3), Parametro("U", 3, 0, 0, 5)}, "D"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    EXPECT_EQ(EscolheFormaDifal(k.candidatos), k.forma);
  }
}

// --- "Calcular" ------------------------------------------------------------------------------------

// B 1000, goods 1000, Ad 18, Ai 12, R 0, P 100, Fp 2, form D.
EntradaDifalEntrada Difal(std::initializer_list<void (*)(EntradaDifalEntrada&)> ajustes) {
  // The usual entry that each case alters. The adjustments run in order after the defaults are in
  // place; being plain function pointers, they accept lambdas without captures only.
  EntradaDifalEntrada e{.forma = "D",
                        .baseIcms = 1000,
                        .valorMercadoria = 1000,
                        .aliquotaDestino = 18,
                        .aliquotaInterestadual = 12,
                        .reducaoDestino = 0,
                        .partilha = 100,
                        .pobreza = 2};
  for (auto a : ajustes) a(e);
  return e;
}

// Follows the calculation from the usual rates to the refusals. In the first case 1000 less 120 of
// interstate ICMS leaves 880, and 880 / (1 - 0.20) is a base of 1100. At 20% that is 220, less 120
// gives 100, and the fund, 2% of the stored 1000, takes 20 and leaves 80 for the destination. The
// package's 1073.17 does not appear there, although the case still asks for the package.
TEST(CalculaDifalEntrada, FromTheWorkedValuesByFormRatesAndDefaults) {
  // the package's answers as the host emulation gives them for these rates
  const PacoteDifalEntrada pacoteD{6, 1073.17, 73.17}, pacoteU{6, 1000, 60};
  // With Ad 99 the sum 1.01 is held at 0.99, so the divisor is 0.01 and the base 88000. 88000 x
  // 0.99 - 120 is 87000, and less the fund of 20 it is 86980.
  struct Caso {
    const char* nome;
    EntradaDifalEntrada e;
    PacoteDifalEntrada pacote;
    bool precisaPacote;
    const char* escreve;
    bool recusa = false;
  } casos[] = {
      {"other form: Io 120, r 880, k 0.20, bd 1100, V 100, C 20", Difal({}), pacoteD, true,
       "DIFAL_BASE_ICMS_DESTINO=1100 DIFAL_VALOR_COMBATE_POBREZA=20 DIFAL_VALOR_ICMS_DESTINO=80 "
       "DIFAL_VALOR_ICMS_INICIO=0 FORMA_CALCULO_DIFAL='D'"},
      {"Ad 99 with Fp 2: k 1.01 becomes 0.99", Difal({[](EntradaDifalEntrada& e) { e.aliquotaDestino = 99; }}),
       pacoteD, true,
       "DIFAL_BASE_ICMS_DESTINO=88000 DIFAL_VALOR_COMBATE_POBREZA=20 DIFAL_VALOR_ICMS_DESTINO=86980 "
       "DIFAL_VALOR_ICMS_INICIO=0 FORMA_CALCULO_DIFAL='D'"},
      {"other form, no reduction nor fund: the package's base and value, split by the share",
       Difal({[](EntradaDifalEntrada& e) {
         // Without a fund or a reduction the package's value is shared out: 60% of 73.17 is
         // 43.902, kept as 43.90, and the start gets the other 29.27.
         e.pobreza = 0;
         e.partilha = 60;
       }}),
       pacoteD, true,
       "DIFAL_PERCENTUAL_POBREZA=0 DIFAL_BASE_ICMS_DESTINO=1073.17 DIFAL_VALOR_COMBATE_POBREZA=0 "
       "DIFAL_VALOR_ICMS_DESTINO=43.9 DIFAL_VALOR_ICMS_INICIO=29.27 FORMA_CALCULO_DIFAL='D'"},
      {"the empty form is the other form", Difal({[](EntradaDifalEntrada& e) { e.forma = ""; }}), pacoteD, true,
       "DIFAL_BASE_ICMS_DESTINO=1100 DIFAL_VALOR_COMBATE_POBREZA=20 DIFAL_VALOR_ICMS_DESTINO=80 "
       "DIFAL_VALOR_ICMS_INICIO=0 FORMA_CALCULO_DIFAL=''"},
      {"U with P 100, Fp 0, R 0: destination A2(V), start 0", Difal({[](EntradaDifalEntrada& e) {
         // Form U takes the package's 60 whole for the destination, as the share is 100.
         e.forma = "U";
         e.pobreza = 0;
       }}),
       pacoteU, true,
       "DIFAL_PERCENTUAL_POBREZA=0 DIFAL_BASE_ICMS_DESTINO=1000 DIFAL_VALOR_ICMS_DESTINO=60 "
       "DIFAL_VALOR_ICMS_INICIO=0 DIFAL_VALOR_COMBATE_POBREZA=0 FORMA_CALCULO_DIFAL='U'"},
      {"U reduced by R: V from the reduced base, the fund on the stored base", Difal({[](EntradaDifalEntrada& e) {
         // The reduced base is 900, so 162 less 120 gives 42, split 60/40 into 25.2 and 16.8. The
         // fund of 20 is 2% of the unreduced 1000 and, unlike in the other form, is not taken off
         // the destination's part.
         e.forma = "U";
         e.reducaoDestino = 10;
         e.partilha = 60;
       }}),
       pacoteU, true,
       "DIFAL_BASE_ICMS_DESTINO=1000 DIFAL_VALOR_ICMS_DESTINO=25.2 DIFAL_VALOR_ICMS_INICIO=16.8 "
       "DIFAL_VALOR_COMBATE_POBREZA=20 FORMA_CALCULO_DIFAL='U'"},
      {"empty share and fund with Ad 0: defaults, zeros, base kept", Difal({[](EntradaDifalEntrada& e) {
         // Empty optionals are replaced by a share of 100 and a fund of 0, and the replacements
         // are written to the item. With a destination rate of 0 the values become zeros and no
         // base is written.
         e.aliquotaDestino = 0;
         e.partilha.reset();
         e.pobreza.reset();
       }}),
       pacoteD, false,
       "DIFAL_PERCENTUAL_PARTILHA=100 DIFAL_PERCENTUAL_POBREZA=0 DIFAL_VALOR_ICMS_INICIO=0 "
       "DIFAL_VALOR_ICMS_DESTINO=0 DIFAL_VALOR_COMBATE_POBREZA=0 FORMA_CALCULO_DIFAL='D'"},
      {"Ai null: zeros, base kept", Difal({[](EntradaDifalEntrada& e) { e.aliquotaInterestadual.reset(); }}),
       pacoteD, false,
       "DIFAL_VALOR_ICMS_INICIO=0 DIFAL_VALOR_ICMS_DESTINO=0 DIFAL_VALOR_COMBATE_POBREZA=0 FORMA_CALCULO_DIFAL='D'"},
      {"goods value 0: only the defaults and the form", Difal({[](EntradaDifalEntrada& e) {
         // The share of -5 shows that a negative percentage is replaced by 100 just like an empty
         // one. No value column is written, not even with a zero.
         e.valorMercadoria = 0;
         e.partilha = -5;
       }}),
       pacoteD, false, "DIFAL_PERCENTUAL_PARTILHA=100 FORMA_CALCULO_DIFAL='D'"},
      {"Ad 100 with a fund: refused, only the defaults and the form", Difal({[](EntradaDifalEntrada& e) {
         // The fund stays at 2, so just the missing share is filled in. The defaults and the form
         // are written even though the calculation is refused.
         e.aliquotaDestino = 100;
         e.partilha.reset();
       }}),
       pacoteD, false, "DIFAL_PERCENTUAL_PARTILHA=100 FORMA_CALCULO_DIFAL='D'", true},
      {"Ad 120 with a reduction: refused", Difal({[](EntradaDifalEntrada& e) {
         // The fund is 0 here, so the refusal comes with the reduction alone.
         e.aliquotaDestino = 120;
         e.pobreza = 0;
         e.reducaoDestino = 5;
       }}),
       pacoteD, false, "DIFAL_PERCENTUAL_POBREZA=0 FORMA_CALCULO_DIFAL='D'", true},
      {"Ad 100 on form U divides by nothing: computed", Difal({[](EntradaDifalEntrada& e) {
         // The same rate that form D refuses is accepted here, since no base is divided by 1 less
         // the rate.
         e.forma = "U";
         e.aliquotaDestino = 100;
       }}),
       PacoteDifalEntrada{88, 1000, 880}, true,
       "DIFAL_BASE_ICMS_DESTINO=1000 DIFAL_VALOR_ICMS_DESTINO=880 DIFAL_VALOR_ICMS_INICIO=0 "
       "DIFAL_VALOR_COMBATE_POBREZA=20 FORMA_CALCULO_DIFAL='U'"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    // The package is handed over in every case; where it is not needed, the expected text shows
    // that none of its numbers reach the item.
    EXPECT_EQ(PrecisaPacoteDifal(k.e), k.precisaPacote);
    ResultadoDifalEntrada r = CalculaDifalEntrada(k.e, k.pacote);
    EXPECT_EQ(Mostra(r.atribuicoes), k.escreve);
    EXPECT_EQ(r.recusa.has_value(), k.recusa);
    if (k.recusa) EXPECT_EQ(*r.recusa, "A alíquota interna da UF de destino deve ser menor que 100%!");
  }
}

// --- the injunction ----------------------------------------------------------------------------------

TEST(CalculaBasesLiminar, TheHighlightedIcmsAndTheFundComeOffWhereTheirFlagsSay) {
  // Each tax has its own pair of flags. In the second case COFINS loses both the ICMS and the
  // fund, 100 - 10 - 2 = 88, while PIS has no flag and stays at 100. A deduction of 150 from 100
  // stops at 0 instead of going negative, and the value is then a present 0. An absent rate gives
  // no value at all, which differs from 0: the caller keeps what it had.
  struct Caso {
    const char* nome;
    EntradaBasesLiminar e;
    double basePis, baseCofins;
    std::optional<double> valorPis, valorCofins;
  } casos[] = {
      {"100 less 10 highlighted from PIS only",
       {.baseIcms = 100, .icmsDestacado = 10, .valorPobreza = 2, .deduzIcmsPis = 1, .aliquotaPis = 1.65,
        .aliquotaCofins = 7.6},
       90, 100, 90 * 1.65 / 100, 7.6},
      {"the fund from COFINS",
       {.baseIcms = 100, .icmsDestacado = 10, .valorPobreza = 2, .deduzIcmsCofins = 1, .deduzFecpCofins = 1,
        .aliquotaPis = 1.65, .aliquotaCofins = 7.6},
       100, 88, 1.65, 88 * 7.6 / 100},
      {"a highlighted ICMS larger than the base: bases and values 0",
       {.baseIcms = 100, .icmsDestacado = 150, .deduzIcmsPis = 1, .deduzIcmsCofins = 1, .aliquotaPis = 1.65,
        .aliquotaCofins = 7.6},
       0, 0, 0.0, 0.0},
      {"without a rate the values stay",
       {.baseIcms = 100, .icmsDestacado = 10, .deduzIcmsPis = 1, .deduzIcmsCofins = 1}, 90, 90, std::nullopt,
       std::nullopt},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    BasesLiminar r = CalculaBasesLiminar(k.e);
    EXPECT_DOUBLE_EQ(r.basePis, k.basePis);
    EXPECT_DOUBLE_EQ(r.baseCofins, k.baseCofins);
    // These are assertions because the comparisons below dereference the result: a missing value
    // must end the test here.
    ASSERT_EQ(r.valorPis.has_value(), k.valorPis.has_value());
    ASSERT_EQ(r.valorCofins.has_value(), k.valorCofins.has_value());
    if (k.valorPis) EXPECT_DOUBLE_EQ(*r.valorPis, *k.valorPis);
    if (k.valorCofins) EXPECT_DOUBLE_EQ(*r.valorCofins, *k.valorCofins);
  }
}

}  // namespace
