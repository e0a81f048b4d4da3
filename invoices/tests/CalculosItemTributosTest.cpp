// The item editors' relief, DIFAL, monophasic and PIS/COFINS computations,
// apart from any form, by tables of cases.
#include <cmath>

#include <gtest/gtest.h>

#include "invoices/CalculosItemTributos.h"
#include "runtime/TextHelpers.h"

namespace {

using namespace nf::notas::calculo;

// The columns written, in order, as "COLUMN=value" with numbers rounded to
// 4 decimals ("null" for a null).
std::string Mostra(const Atribuicoes& a) {
  // An empty list gives an empty string, so comparing with "" proves that nothing is written.
  // Because the text keeps the order of the assignments, the tests fix the order as well as the
  // values.
  std::string s;
  for (const Atribuicao& x : a) {
    std::string v;
    if (x.valor.IsNull()) {
      v = "null";
    } else if (x.valor.IsNumeric()) {
      char b[64];
      // Rounding first hides binary noise and keeps the expected texts short: 68.181818... prints
      // as 68.1818, and %.10g drops trailing zeros, so 70 prints as 70.
      std::snprintf(b, sizeof b, "%.10g", std::round(x.valor.AsFloat() * 10000) / 10000);
      v = b;
    } else {
      // The quotes keep a text apart from a number with the same digits.
      v = "'" + x.valor.AsString() + "'";
    }
    s += (s.empty() ? "" : " ") + x.coluna + "=" + v;
  }
  return s;
}

// --- relief ---------------------------------------------------------------------------------------

EntradaDesoneracao Relief(std::initializer_list<void (*)(EntradaDesoneracao&)> ajustes) {
  // Builds a taxed sale without any relief, then applies the adjustments in order, so a case
  // states only what makes it different. The adjustments are plain function pointers, which means
  // a lambda passed here cannot capture anything.
  EntradaDesoneracao e;
  e.metodo = "METODO_M";
  e.baseIcms = 1000;
  e.precoNotaFiscal = 900;
  e.tipoTributacao = 1;
  e.codigoAjuste = "MS800001";
  e.operacao = "S";
  // The date is a day number; the cases move the SUFRAMA validity around it by whole days.
  e.dataSaida = 46000;
  for (auto a : ajustes) a(e);
  return e;
}

TEST(CalculaDesoneracao, MethodsByTaxationTypeAndBuyer) {
  // The expected text is the full list of assignments. Three outcomes must be told apart: a value
  // with its reason, a clearing that writes 0 and two nulls, and an empty text, which leaves the
  // stored relief as it is.
  struct Caso {
    const char* nome;
    EntradaDesoneracao e;
    const char* escreve;
  } casos[] = {
      {"M: SUFRAMA buyer on the validity date", Relief({[](EntradaDesoneracao& e) {
         e.aliquotaDesoneracao = 7;
         e.suframa = "200100300";
         // The validity date itself still counts. The relief is the plain rate on the ICMS base, 7
         // % of 1000 = 70, with reason 7.
         e.dataValidadeSuframa = e.dataSaida;
       }}),
       "VALOR_DESONERACAO_ICMS=70 MOTIVO_DESONERACAO_ICMS=7"},
      {"M: a day past the validity, not eligible: the type rules clear", Relief({[](EntradaDesoneracao& e) {
         e.aliquotaDesoneracao = 7;
         e.suframa = "200100300";
         // One day late and the SUFRAMA path is closed. The stored 70 is there so that the
         // clearing has something to replace.
         e.dataValidadeSuframa = e.dataSaida - 1;
         e.valorDesoneracao = 70;
       }}),
       "VALOR_DESONERACAO_ICMS=0 MOTIVO_DESONERACAO_ICMS=null COD_AJUSTE_ICMS_DESONERADO=null"},
      {"M: SUFRAMA buyer with operation B: the type rules", Relief({[](EntradaDesoneracao& e) {
         e.aliquotaDesoneracao = 7;
         e.suframa = "200100300";
         e.dataValidadeSuframa = e.dataSaida;
         // Operation B closes the SUFRAMA path even with a valid date. The type rules then find no
         // stored value to clear, so nothing is written.
         e.operacao = "B";
       }}),
       ""},
      {"M: public body without SUFRAMA", Relief({[](EntradaDesoneracao& e) {
         e.aliquotaDesoneracao = 7;
         // The public body takes the same 7 % of the base, but with reason 8 in place of 7.
         e.orgaoPublico = 1;
       }}),
       "VALOR_DESONERACAO_ICMS=70 MOTIVO_DESONERACAO_ICMS=8"},
      {"M: public body with a SUFRAMA text", Relief({[](EntradaDesoneracao& e) {
         e.aliquotaDesoneracao = 7;
         e.orgaoPublico = 1;
         e.suframa = "200100300";
         // Expired by ten days, yet the reason is 7 and not 8: for a public body the presence of
         // the SUFRAMA text picks the reason, and its date does not matter.
         e.dataValidadeSuframa = e.dataSaida - 10;
       }}),
       "VALOR_DESONERACAO_ICMS=70 MOTIVO_DESONERACAO_ICMS=7"},
      {"M: type 2, eligible without resolution: Base(9)", Relief({[](EntradaDesoneracao& e) {
         // Type 2 takes 10 % of the base of 1000 = 100 with reason 9. Without a resolution the
         // adjustment code is not written.
         e.tipoTributacao = 2;
         e.aliquotaDesoneracao = 10;
         e.exigeBeneficio = 1;
         e.empresaPossuiBeneficio = true;
       }}),
       "VALOR_DESONERACAO_ICMS=100 MOTIVO_DESONERACAO_ICMS=9"},
      {"M: any non-zero resolution flag counts", Relief({[](EntradaDesoneracao& e) {
         e.tipoTributacao = 2;
         e.aliquotaDesoneracao = 10;
         e.exigeBeneficio = 1;
         e.empresaPossuiBeneficio = true;
         // METODO_M accepts 2 as a resolution and adds the adjustment code. METODO_E, further
         // down, accepts only 1, so the two tests of this flag must not be merged.
         e.possuiResolucao = 2;
       }}),
       "VALOR_DESONERACAO_ICMS=100 MOTIVO_DESONERACAO_ICMS=9 COD_AJUSTE_ICMS_DESONERADO='MS800001'"},
      {"E: type 2, eligible with resolution: Gross", Relief({[](EntradaDesoneracao& e) {
         // Gross works from the invoice price and not from the base: 900 / (1 - 0.10) = 1000, and
         // 10 % of that is 100. The price of 900 in Relief was picked with a rate that gives a
         // round result here.
         e.metodo = "METODO_E";
         e.tipoTributacao = 2;
         e.aliquotaDesoneracao = 10;
         e.exigeBeneficio = 1;
         e.empresaPossuiBeneficio = true;
         e.possuiResolucao = 1;
       }}),
       "VALOR_DESONERACAO_ICMS=100 MOTIVO_DESONERACAO_ICMS=9 COD_AJUSTE_ICMS_DESONERADO='MS800001'"},
      {"E: flag 2 is no resolution: nothing", Relief({[](EntradaDesoneracao& e) {
         e.metodo = "METODO_E";
         e.tipoTributacao = 2;
         e.aliquotaDesoneracao = 10;
         e.exigeBeneficio = 1;
         e.empresaPossuiBeneficio = true;
         e.possuiResolucao = 2;
         // The stored 33 shows that an unmet resolution leaves the relief alone, where other paths
         // would clear it.
         e.valorDesoneracao = 33;
       }}),
       ""},
      {"E: type 1, reduction case with R 0: Clear", Relief({[](EntradaDesoneracao& e) {
         e.metodo = "METODO_E";
         e.aliquotaDesoneracao = 12;
         e.exigeBeneficio = 1;
         e.empresaPossuiBeneficio = true;
         e.possuiResolucao = 1;
         // The reduction case is entered, but the reduction rate is left at 0, so there is nothing
         // to relieve and the stored 5 is cleared.
         e.tipoReducao = 1;
         e.valorDesoneracao = 5;
       }}),
       "VALOR_DESONERACAO_ICMS=0 MOTIVO_DESONERACAO_ICMS=null COD_AJUSTE_ICMS_DESONERADO=null"},
      {"E: type 1, reduction case: Reduced", Relief({[](EntradaDesoneracao& e) {
         e.metodo = "METODO_E";
         e.aliquotaDesoneracao = 12;
         // The expected value equals 1000 / (1 - 0.12) x 0.12 x 0.50 = 68.1818: the price is
         // grossed up by the rate and only the reduced half of the tax counts as relief.
         e.aliquotaReducao = 50;
         e.precoNotaFiscal = 1000;
         e.exigeBeneficio = 1;
         e.empresaPossuiBeneficio = true;
         e.possuiResolucao = 1;
         e.tipoReducao = 1;
       }}),
       "VALOR_DESONERACAO_ICMS=68.1818 MOTIVO_DESONERACAO_ICMS=9 COD_AJUSTE_ICMS_DESONERADO='MS800001'"},
      {"E: type 1, deferral case: Gross", Relief({[](EntradaDesoneracao& e) {
         e.metodo = "METODO_E";
         e.aliquotaDesoneracao = 10;
         // Deferral sends type 1 to the same Gross sum as type 2: 900 / 0.90 x 10 % = 100.
         e.diferimento = 1;
         e.exigeBeneficio = 1;
         e.empresaPossuiBeneficio = true;
         e.possuiResolucao = 1;
       }}),
       "VALOR_DESONERACAO_ICMS=100 MOTIVO_DESONERACAO_ICMS=9 COD_AJUSTE_ICMS_DESONERADO='MS800001'"},
      {"E: clearing a value of 0 writes nothing", Relief({[](EntradaDesoneracao& e) { e.metodo = "METODO_E"; }}), ""},
      {"H: Gross without Clear: a stored value gets its reason", Relief({[](EntradaDesoneracao& e) {
         e.metodo = "METODO_H";
         e.exigeBeneficio = 1;
         e.aliquotaDesoneracao = 10;
         e.empresaPossuiBeneficio = true;
         e.possuiResolucao = 1;
         // Neither deferral nor a reduction applies, so no new value is computed. Instead of
         // clearing the 30, METODO_H keeps it and writes only the reason and the code that go with
         // it.
         e.valorDesoneracao = 30;
       }}),
       "MOTIVO_DESONERACAO_ICMS=9 COD_AJUSTE_ICMS_DESONERADO='MS800001'"},
      {"H: Gross without Clear, deferral", Relief({[](EntradaDesoneracao& e) {
         e.metodo = "METODO_H";
         e.exigeBeneficio = 1;
         e.aliquotaDesoneracao = 10;
         e.empresaPossuiBeneficio = true;
         e.possuiResolucao = 1;
         // With deferral the same method does compute, and Gross gives 100 as under METODO_E.
         e.diferimento = 1;
       }}),
       "VALOR_DESONERACAO_ICMS=100 MOTIVO_DESONERACAO_ICMS=9 COD_AJUSTE_ICMS_DESONERADO='MS800001'"},
      {"O with a SUFRAMA text: nothing, even to clear", Relief({[](EntradaDesoneracao& e) {
         e.metodo = "METODO_O";
         e.suframa = "200100300";
         // The SUFRAMA text alone stops METODO_O, before any clearing; the stored 40 stays.
         e.valorDesoneracao = 40;
       }}),
       ""},
      {"P without SUFRAMA, not eligible: Clear", Relief({[](EntradaDesoneracao& e) {
         e.metodo = "METODO_P";
         // Without the text, and with no benefit to claim, METODO_P does clear the stored 40.
         e.valorDesoneracao = 40;
       }}),
       "VALOR_DESONERACAO_ICMS=0 MOTIVO_DESONERACAO_ICMS=null COD_AJUSTE_ICMS_DESONERADO=null"},
      {"C: nothing", Relief({[](EntradaDesoneracao& e) {
         e.metodo = "METODO_C";
         // A stored value is set so that an unwanted clearing would show up in the text.
         e.valorDesoneracao = 40;
       }}),
       ""},
      {"no method: nothing", Relief({[](EntradaDesoneracao& e) {
         e.metodo = "";
         e.valorDesoneracao = 40;
       }}),
       ""},
      {"a stored rate of 100: Gross has no value, nothing is written", Relief({[](EntradaDesoneracao& e) {
         e.metodo = "METODO_E";
         e.tipoTributacao = 2;
         // A rate of 100 would make the Gross divisor 1 - 1 = 0. No value results, and the stored
         // 12 is neither replaced nor cleared.
         e.aliquotaDesoneracao = 100;
         e.exigeBeneficio = 1;
         e.empresaPossuiBeneficio = true;
         e.possuiResolucao = 1;
         e.valorDesoneracao = 12;
       }}),
       ""},
  };
  for (const Caso& c : casos) EXPECT_EQ(Mostra(CalculaDesoneracao(c.e)), c.escreve) << c.nome;
}

// The limit itself is refused: 99.99 passes and 100 does not. CalculaDesoneracao still has to cope
// with a rate of 100 that was already stored, as the last case above shows.
TEST(CalculaDesoneracao, RateExitRefusesAHundredPercentOrMore) {
  EXPECT_FALSE(RecusaAliquotaDesoneracao(99.99));
  EXPECT_FALSE(RecusaAliquotaDesoneracao(0));
  for (double ad : {100.0, 150.0}) EXPECT_EQ(RecusaAliquotaDesoneracao(ad), "A alíquota de desoneração deve ser menor que 100%!");
}

// --- DIFAL -------------------------------------------------------------------------------------------

double A2(double v) { return nf::Arredonda(2, v); }

// The starting point is a non-contributor with a full share for the destination: 18 % of 1000 =
// 180, less the ICMS of 120, gives a difference of 60. Adjustments are applied in order, as in
// Relief.
EntradaDifal Difal(std::initializer_list<void (*)(EntradaDifal&)> ajustes) {
  EntradaDifal e;
  e.forma = "U";
  e.naoContribuinte = 1;
  e.indicador = 9;
  e.aliquotaDestino = 18;
  e.aliquotaIcms = 12;
  e.partilha = 100;
  e.valorIcms = 120;
  e.baseIcms = 1000;
  e.valorTotal = 1000;
  for (auto a : ajustes) a(e);
  return e;
}

TEST(CalculaDifal, PathsByCustomerAndGroupForm) {
  struct Caso {
    const char* nome;
    EntradaDifal e;
    const char* escreve;
    // True when the user is to be told that no DIFAL applies. Among these cases that is only the
    // contributor final consumer under group form N; the other results stored as N stay silent.
    bool informa;
  } casos[] = {
      {"U, non-contributor", Difal({}),
       "PERCENTUAL_COMBATE_POBREZA=0 ALIQUOTA_ICMS_INTER=12 BASE_CALCULO_ICMS_UF_DESTINO=1000 "
       "VALOR_ICMS_INTER_UF_DESTINO=60 VALOR_ICMS_INTER_UF_REM=0 VALOR_COMBATE_POBREZA=0 FORMA_CALCULO_DIFAL='U'",
       false},
      {"U, sharing null becomes 100 first", Difal({[](EntradaDifal& e) { e.partilha.reset(); }}),
       "PERCENTUAL_ICMS_INTER_PART=100 PERCENTUAL_COMBATE_POBREZA=0 ALIQUOTA_ICMS_INTER=12 "
       "BASE_CALCULO_ICMS_UF_DESTINO=1000 VALOR_ICMS_INTER_UF_DESTINO=60 VALOR_ICMS_INTER_UF_REM=0 "
       "VALOR_COMBATE_POBREZA=0 FORMA_CALCULO_DIFAL='U'",
       false},
      {"U, group form N for a non-contributor still computes", Difal({[](EntradaDifal& e) {
         // A non-contributor goes down path U whatever the group's form says, so the form stored
         // is U.
         e.forma = "N";
         // The difference of 60 is split by the share: 40 % = 24 for the destination and the
         // remaining 36 for the sender.
         e.partilha = 40;
         // The fund is 2 % of 1000 = 20. As the percentage is given, it is not written back; the
         // cases that leave it unset get a 0 stored first.
         e.combatePobreza = 2;
       }}),
       "ALIQUOTA_ICMS_INTER=12 BASE_CALCULO_ICMS_UF_DESTINO=1000 VALOR_ICMS_INTER_UF_DESTINO=24 "
       "VALOR_ICMS_INTER_UF_REM=36 VALOR_COMBATE_POBREZA=20 FORMA_CALCULO_DIFAL='U'",
       false},
      {"U, reduced destination base; the fund on the unreduced base", Difal({[](EntradaDifal& e) {
         // The destination tax uses 90 % of the base: 900 x 18 % = 162, less 120, leaves 42. The
         // stored base stays 1000, and so does the base of the fund, which remains 20.
         e.reducaoDestino = 10;
         e.combatePobreza = 2;
       }}),
       "ALIQUOTA_ICMS_INTER=12 BASE_CALCULO_ICMS_UF_DESTINO=1000 VALOR_ICMS_INTER_UF_DESTINO=42 "
       "VALOR_ICMS_INTER_UF_REM=0 VALOR_COMBATE_POBREZA=20 FORMA_CALCULO_DIFAL='U'",
       false},
      {"destination rate 0: zeros and N, no box", Difal({[](EntradaDifal& e) { e.aliquotaDestino = 0; }}),
       "VALOR_ICMS_INTER_UF_REM=0 VALOR_ICMS_INTER_UF_DESTINO=0 VALOR_COMBATE_POBREZA=0 FORMA_CALCULO_DIFAL='N'",
       false},
      {"form N, contributor final consumer: the box", Difal({[](EntradaDifal& e) {
         e.forma = "N";
         e.naoContribuinte = 0;
         e.indicador = 1;
         // A contributor is eligible only as a final consumer, and the group form then chooses the
         // path. Form N has none, so zeros are stored and the box is asked for.
         e.consumidorFinal = 1;
       }}),
       "PERCENTUAL_COMBATE_POBREZA=0 ALIQUOTA_ICMS_INTER=12 BASE_CALCULO_ICMS_UF_DESTINO=0 "
       "VALOR_ICMS_INTER_UF_DESTINO=0 VALOR_ICMS_INTER_UF_REM=0 VALOR_COMBATE_POBREZA=0 FORMA_CALCULO_DIFAL='N'",
       true},
      {"form U, contributor final consumer: computes", Difal({[](EntradaDifal& e) {
         e.naoContribuinte = 0;
         e.indicador = 1;
         // The same customer under form U gets the same 60 as a non-contributor.
         e.consumidorFinal = 1;
       }}),
       "PERCENTUAL_COMBATE_POBREZA=0 ALIQUOTA_ICMS_INTER=12 BASE_CALCULO_ICMS_UF_DESTINO=1000 "
       "VALOR_ICMS_INTER_UF_DESTINO=60 VALOR_ICMS_INTER_UF_REM=0 VALOR_COMBATE_POBREZA=0 FORMA_CALCULO_DIFAL='U'",
       false},
      {"form D, contributor not a final consumer: no path, no box", Difal({[](EntradaDifal& e) {
         e.forma = "D";
         e.naoContribuinte = 0;
         // The final consumer flag stays at its default, so form D is never reached: zeros and N
         // are stored without a message.
         e.indicador = 1;
       }}),
       "PERCENTUAL_COMBATE_POBREZA=0 ALIQUOTA_ICMS_INTER=12 BASE_CALCULO_ICMS_UF_DESTINO=0 "
       "VALOR_ICMS_INTER_UF_DESTINO=0 VALOR_ICMS_INTER_UF_REM=0 VALOR_COMBATE_POBREZA=0 FORMA_CALCULO_DIFAL='N'",
       false},
      {"D: grossed-up base, the fund on the total", Difal({[](EntradaDifal& e) {
         e.forma = "D";
         e.naoContribuinte = 0;
         e.indicador = 1;
         e.consumidorFinal = 1;
         // The fund joins the divisor: (1000 - 120) / (1 - 0.18 - 0.02) = 1100. The 20 % on that
         // base is 220; less the ICMS of 120 and the fund of 20 it leaves 80. The fund itself is 2
         // % of 1000.
         e.combatePobreza = 2;
       }}),
       "ALIQUOTA_ICMS_INTER=12 BASE_CALCULO_ICMS_UF_DESTINO=1100 VALOR_COMBATE_POBREZA=20 "
       "VALOR_ICMS_INTER_UF_DESTINO=80 VALOR_ICMS_INTER_UF_REM=0 FORMA_CALCULO_DIFAL='D'",
       false},
      {"a destination value of 0 stores N", Difal({[](EntradaDifal& e) { e.aliquotaDestino = 12; }}),
       "PERCENTUAL_COMBATE_POBREZA=0 ALIQUOTA_ICMS_INTER=12 BASE_CALCULO_ICMS_UF_DESTINO=1000 "
       "VALOR_ICMS_INTER_UF_DESTINO=0 VALOR_ICMS_INTER_UF_REM=0 VALOR_COMBATE_POBREZA=0 FORMA_CALCULO_DIFAL='N'",
       false},
  };
  for (const Caso& c : casos) {
    // The rounding is handed in as a function, so CalculaDifal does not fix the number of decimals
    // itself; these cases use two.
    ResultadoDifal r = CalculaDifal(c.e, A2);
    EXPECT_EQ(Mostra(r.atribuicoes), c.escreve) << c.nome;
    EXPECT_EQ(r.informaSemDifal, c.informa) << c.nome;
    // A refusal is separate from a result of N: even the cases that store zeros must not refuse.
    EXPECT_FALSE(r.recusa) << c.nome;
  }
}

// Path D divides by one minus the destination rate, so 100 gives a zero divisor and 120 a negative
// one. Both are refused before the division.
TEST(CalculaDifal, PathDRefusesADestinationRateOfAHundredOrMore) {
  for (double destino : {100.0, 120.0}) {
    EntradaDifal e = Difal({[](EntradaDifal& e) {
      e.forma = "D";
      e.naoContribuinte = 0;
      e.indicador = 1;
      e.consumidorFinal = 1;
      // A null share would normally write 100 as the first assignment. Leaving it null proves that
      // the refusal comes before that, so a refused calculation changes nothing.
      e.partilha.reset();
    }});
    // Set outside the adjustment because Difal takes function pointers, and a lambda using the
    // loop variable would have to capture it.
    e.aliquotaDestino = destino;
    ResultadoDifal r = CalculaDifal(e, A2);
    EXPECT_EQ(r.recusa, "A alíquota interna da UF de destino deve ser menor que 100%!");
    EXPECT_TRUE(r.atribuicoes.empty());
  }
  // path U has no divisor: 100 computes
  EntradaDifal u = Difal({});
  u.aliquotaDestino = 100;
  EXPECT_FALSE(CalculaDifal(u, A2).recusa);
}

// One non-zero amount among the three is enough to ask, even a single cent; with all at 0 there is
// nothing to lose. For the page only the leading 6 or 7 of the operation code counts, and an empty
// code is answered with false.
TEST(CalculaDifal, AsksOnlyWhenAValueWouldBeReplacedAndShowsThePageFor6And7) {
  EXPECT_FALSE(PerguntaRecalculoDifal(0, 0, 0));
  EXPECT_TRUE(PerguntaRecalculoDifal(0, 0, 0.01));
  EXPECT_TRUE(PerguntaRecalculoDifal(5, 0, 0));
  for (const char* c : {"6102", "7101"}) EXPECT_TRUE(NaturezaComDifal(c)) << c;
  for (const char* c : {"5102", "", "1202"}) EXPECT_FALSE(NaturezaComDifal(c)) << c;
}

// --- monophasic fuel ---------------------------------------------------------------------------------

TEST(CalculaIcmsMonofasico, AmountsBySuffix) {
  // Rates here are amounts per unit of quantity, not percentages: 1000 x 1.2 = 1200 for suffix 02.
  // For 53, 100 x 1.1 = 110 is split by the 40 % deferral into 44 deferred and 66 due. For 61 the
  // own ICMS is 0 and the tax already retained is 200 x 1.05 = 210.
  struct Caso {
    const char* nome;
    // Suffix 15 splits the quantity by the mixture index: 12 % of 1000 = 120 is retained at 0.9 =
    // 108, and the other 880 is taxed at 1. For the ANP diesel codes the retention is cut to the
    // destination share, where 50 and 0.5 both mean half (54) but 2 means 2 % (2.16). Other
    // products keep the 108.
    EntradaIcmsMonofasico e;
    const char* escreve;
  } casos[] = {
      {"02", {.monofasica = true, .sufixo = "02", .quantidade = 1000, .aliquotaIcms = 1.2},
       "BASE_CALCULO_ICMS=1000 VALOR_ICMS_NFE=1200"},
      {"15", {.monofasica = true, .sufixo = "15", .quantidade = 1000, .aliquotaIcms = 1, .indiceMistura = 12,
              .adRemRetencao = 0.9},
       "BASE_CALCULO_ICMS=880 VALOR_ICMS_NFE=880 QBCMONORETEN=120 VICMSMONORETEN=108"},
      {"15, ANP diesel, destination 50 %",
       {.monofasica = true, .sufixo = "15", .quantidade = 1000, .aliquotaIcms = 1, .indiceMistura = 12,
        .adRemRetencao = 0.9, .percentualDestino = 50, .codigoProdutoAnp = "420102004"},
       "BASE_CALCULO_ICMS=880 VALOR_ICMS_NFE=880 QBCMONORETEN=120 VICMSMONORETEN=54"},
      {"15, ANP diesel, destination as the fraction 0.5",
       {.monofasica = true, .sufixo = "15", .quantidade = 1000, .aliquotaIcms = 1, .indiceMistura = 12,
        .adRemRetencao = 0.9, .percentualDestino = 0.5, .codigoProdutoAnp = "420105001"},
       "BASE_CALCULO_ICMS=880 VALOR_ICMS_NFE=880 QBCMONORETEN=120 VICMSMONORETEN=54"},
      {"15, ANP diesel, destination 2 is 2 %",
       {.monofasica = true, .sufixo = "15", .quantidade = 1000, .aliquotaIcms = 1, .indiceMistura = 12,
        .adRemRetencao = 0.9, .percentualDestino = 2, .codigoProdutoAnp = "420102005"},
       "BASE_CALCULO_ICMS=880 VALOR_ICMS_NFE=880 QBCMONORETEN=120 VICMSMONORETEN=2.16"},
      {"15, another product keeps the whole retention",
       {.monofasica = true, .sufixo = "15", .quantidade = 1000, .aliquotaIcms = 1, .indiceMistura = 12,
        .adRemRetencao = 0.9, .percentualDestino = 50, .codigoProdutoAnp = "820101001"},
       "BASE_CALCULO_ICMS=880 VALOR_ICMS_NFE=880 QBCMONORETEN=120 VICMSMONORETEN=108"},
      {"53", {.monofasica = true, .sufixo = "53", .quantidade = 100, .aliquotaIcms = 1.1, .icmsDiferido = 40},
       "BASE_CALCULO_ICMS=100 VICMSMONOOP=110 VICMSMONODIF=44 VALOR_ICMS_NFE=66"},
      {"61", {.monofasica = true, .sufixo = "61", .quantidade = 200, .adRemRetido = 1.05},
       "BASE_CALCULO_ICMS=0 VALOR_ICMS_NFE=0 QBCMONORET=200 VICMSMONORET=210"},
      {"not monophasic", {.monofasica = false, .sufixo = "02", .quantidade = 1000, .aliquotaIcms = 1.2}, ""},
      {"another monophasic suffix", {.monofasica = true, .sufixo = "90", .quantidade = 1000}, ""},
  };
  for (const Caso& c : casos) {
    // An input outside the handled suffixes, or one not flagged as monophasic, gives an empty list
    // and no refusal, so existing values are left alone.
    ResultadoMonofasico r = CalculaIcmsMonofasico(c.e);
    EXPECT_EQ(Mostra(r.atribuicoes), c.escreve) << c.nome;
    EXPECT_FALSE(r.recusa) << c.nome;
  }
  // From 100 % on, the share left after the mixture would be zero or negative. The whole
  // calculation is refused, with no partial assignments.
  for (double indice : {100.0, 130.0}) {
    ResultadoMonofasico r = CalculaIcmsMonofasico(
        {.monofasica = true, .sufixo = "15", .quantidade = 1000, .aliquotaIcms = 1, .indiceMistura = indice});
    EXPECT_EQ(r.recusa, "O índice de mistura do produto deve ser menor que 100%!");
    EXPECT_TRUE(r.atribuicoes.empty());
  }
}

TEST(PresetsMonofasicos, BySituationWithTheDestinationAsAPercentageAboveOne) {
  // For suffix 15 the rate is 1.5 less 10 % = 1.35, and the retention rate is 2 % of the unreduced
  // 1.5 = 0.03. The 0.9 in adRemRetencao does not enter into it.
  const AliquotasMonofasicas a{.adRemIcms = 1.5, .reducaoAdRem = 10, .adRemRetencao = 0.9,
                               .adRemRetidoAnteriormente = 1.05, .icmsDiferido = 40, .destino = 2,
                               .indiceMistura = 12, .motivoReducaoAdRem = 3};
  // The eight retention and deferral columns that 00, 02 and 53 reset in full. Suffixes 15 and 61
  // write a rate of their own, zero the columns of the other cases, and omit their own quantity
  // and value columns, which CalculaIcmsMonofasico fills.
  const char* oito = "QBCMONORETEN=0 ADREMICMSRETEN=0 VICMSMONORETEN=0 QBCMONORET=0 ADREMICMSRET=0 VICMSMONORET=0 "
                     "VICMSMONOOP=0 VICMSMONODIF=0";
  struct Caso {
    bool monofasica;
    const char* sufixo;
    std::string escreve;
  } casos[] = {
      {false, "00", std::string("ALIQUOTA_ICMS_NFE=0 MOTREDADREM=9 ") + oito},
      {true, "02", std::string("ALIQUOTA_ICMS_NFE=1.5 MOTREDADREM=9 ") + oito},
      {true, "15",
       "ALIQUOTA_ICMS_NFE=1.35 ADREMICMSRETEN=0.03 ALIQUOTA_REDUCAO=10 MOTREDADREM=3 PERCENTUAL_INDICE_MISTURA=12 "
       "QBCMONORET=0 ADREMICMSRET=0 VICMSMONORET=0 VICMSMONOOP=0 VICMSMONODIF=0"},
      {true, "53", std::string("ALIQUOTA_ICMS_NFE=1.5 ALIQUOTA_REDUCAO=10 ICMS_DIFERIDO=40 MOTREDADREM=9 ") + oito},
      {true, "61",
       "ALIQUOTA_ICMS_NFE=0 ADREMICMSRET=1.05 MOTREDADREM=9 QBCMONORETEN=0 ADREMICMSRETEN=0 VICMSMONORETEN=0 "
       "VICMSMONOOP=0 VICMSMONODIF=0"},
      {true, "90", ""},
  };
  // The flag and the suffix choose the preset together. Reason 3 comes through only for 15; the
  // other presets write 9, and the unhandled 90 writes nothing, not even zeros.
  for (const Caso& c : casos) EXPECT_EQ(Mostra(PresetsMonofasicos(c.monofasica, c.sufixo, a)), c.escreve) << c.sufixo;

  // the group's destination: above 1 a percentage, up to 1 a fraction
  for (auto [destino, retencao] : {std::pair{2.5, 0.0375}, std::pair{1.0, 1.5}, std::pair{0.5, 0.75}}) {
    // The shared rates are const, so the destination is varied on a copy.
    AliquotasMonofasicas b = a;
    b.destino = destino;
    Atribuicoes r = PresetsMonofasicos(true, "15", b);
    // Relies on the order fixed by the table above: the retention rate is the second assignment
    // for suffix 15. The limit belongs to the fraction side, so 1.0 keeps the whole 1.5, while 2.5
    // is read as 2.5 % and gives 0.0375.
    EXPECT_DOUBLE_EQ(r[1].valor.AsFloat(), retencao) << destino;
  }
}

TEST(HabilitaCamposMonofasicos, TheEnablingTable) {
  struct Caso {
    bool monofasica;
    int codigo;
    const char* linha;
    // Three states, not two: mantem leaves a field as it is, which is neither enabling nor
    // disabling it. A monophasic situation with an unlisted code must touch none of these fields.
    Liga aliquota, adRemRetencao, adRemRetido;
  } casos[] = {
      {true, 2, "02", Liga::mantem, Liga::desliga, Liga::desliga},
      {true, 15, "15", Liga::mantem, Liga::liga, Liga::desliga},
      {true, 53, "53", Liga::mantem, Liga::desliga, Liga::desliga},
      {true, 61, "61", Liga::desliga, Liga::desliga, Liga::liga},
      {true, 0, "monofásica, outro código", Liga::mantem, Liga::mantem, Liga::mantem},
      {false, 15, "não monofásica", Liga::liga, Liga::desliga, Liga::desliga},
  };
  for (const Caso& c : casos) {
    // The flag is looked at before the code: 15 without the flag gets the non-monophasic row, not
    // the row for 15.
    const HabilitacaoMonofasica& h = HabilitaCamposMonofasicos(c.monofasica, c.codigo);
    // The row's own name is compared first, which shows that the right row was picked even where
    // two rows share the same settings, as 02 and 53 do in these three fields.
    EXPECT_STREQ(h.nome, c.linha);
    EXPECT_EQ(h.aliquota, c.aliquota) << c.linha;
    EXPECT_EQ(h.adRemRetencao, c.adRemRetencao) << c.linha;
    EXPECT_EQ(h.adRemRetido, c.adRemRetido) << c.linha;
  }
  EXPECT_EQ(HabilitaCamposMonofasicos(true, 53).diferido, Liga::liga);
  EXPECT_EQ(HabilitaCamposMonofasicos(false, 0).desoneracao, Liga::liga);
  EXPECT_EQ(HabilitaCamposMonofasicos(false, 0).reducao, Liga::mantem);
  // Keeps the last two characters, and a shorter text comes back whole, so a one-digit code is
  // neither padded nor cut out of range.
  EXPECT_EQ(SufixoSituacao("015"), "15");
  EXPECT_EQ(SufixoSituacao("5"), "5");
}

// --- PIS/COFINS ---------------------------------------------------------------------------------------

TEST(ValorPisCofins, BaseAndRateExits) {
  struct Caso {
    const char* nome;
    double base, aliquota;
    // Tells which field the user is leaving, and matters only when the rate is 0: leaving the base
    // then gives no value, so a typed amount is kept, while leaving the rate gives 0. With a rate
    // the exits agree: 1000 x 1.65 % = 16.5.
    bool saiDaBase;
    std::optional<double> valor;
  } casos[] = {
      {"PIS rate", 1000, 1.65, false, 16.5},
      {"COFINS rate", 1000, 7.6, false, 76},
      {"base with a rate", 1000, 1.65, true, 16.5},
      {"base with a rate of 0 keeps the value", 1000, 0, true, std::nullopt},
      {"a rate of 0 is a value of 0", 1000, 0, false, 0.0},
      {"a base of 0 under a rate is a value of 0", 0, 1.65, true, 0.0},
  };
  for (const Caso& c : casos) {
    std::optional<double> v = ValorPisCofins(c.base, c.aliquota, c.saiDaBase);
    // An absent value and a value of 0 mean different things to the caller, so presence is checked
    // first; the test ends here on a mismatch, before either side is dereferenced.
    ASSERT_EQ(v.has_value(), c.valor.has_value()) << c.nome;
    if (v) EXPECT_DOUBLE_EQ(*v, *c.valor) << c.nome;
  }
}

}  // namespace
