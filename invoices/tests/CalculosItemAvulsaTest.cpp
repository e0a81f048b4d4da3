// The manual item editor's relief and its base, ST value, presets and
// situation rules, apart from the form, by tables of cases.
#include <cmath>

#include <gtest/gtest.h>

#include "invoices/CalculosItemAvulsa.h"
#include "invoices/EdicaoCampos.h"
#include "runtime/TextHelpers.h"

namespace {

using namespace nf::notas::calculo;
namespace av = nf::notas::calculo::avulsa;

// The columns written, in order, as "COLUMN=value" with numbers to 4
// decimals ("null" for a null).
std::string Mostra(const Atribuicoes& a) {
  std::string s;
  for (const Atribuicao& x : a) {
    std::string v;
    // Null is tested first, so a cleared column shows as "null" and is not confused with a 0 or an
    // empty text.
    if (x.valor.IsNull()) {
      v = "null";
    } else if (x.valor.IsNumeric()) {
      char b[64];
      std::snprintf(b, sizeof b, "%.10g", std::round(x.valor.AsFloat() * 10000) / 10000);
      v = b;
    } else {
      v = "'" + x.valor.AsString() + "'";
    }
    s += (s.empty() ? "" : " ") + x.coluna + "=" + v;
  }
  return s;
}

// --- relief ---------------------------------------------------------------------------------------

// An ordinary invoice that requires benefits, a company with the benefit,
// an item of 1000,00 with a resolution, taxed; the base is 800.
av::EntradaDesoneracao Relief(std::initializer_list<void (*)(av::EntradaDesoneracao&)> ajustes) {
  av::EntradaDesoneracao e;
  e.aliquotaDesoneracao = 20;
  e.valorTotal = 1000;
  e.possuiResolucao = 1;
  e.tipoTributacao = 2;
  e.codigoAjuste = "MS800001";
  e.operacao = "S";
  e.dataSaida = 46000;
  e.exigeBeneficio = 1;
  e.empresaPossuiBeneficio = true;
  // The adjustments come last, so a case can override any of the defaults above. They are function
  // pointers, hence lambdas without captures.
  for (auto a : ajustes) a(e);
  return e;
}

// Each case states the columns written and whether the base was asked for. The base comes through
// a callback because finding it has a cost that some paths avoid: a special invoice, or an item
// without a resolution, is settled without it. An empty expected text means that nothing is
// written, which differs from writing a 0 and nulls. In the first case 800 / 0.8 x 0.2 is 200.
TEST(CalculaDesoneracaoAvulsa, InvoiceKindResolutionAndTaxationType) {
  struct Caso {
    const char* nome;
    av::EntradaDesoneracao e;
    const char* escreve;
    bool leBase;  // the base is asked for
  } casos[] = {
      {"resolution, type 2, eligible: base / 0,8 x 0,2", Relief({}),
       "VALOR_DESONERACAO=200 MOTIVO_DESONERACAO_ICMS=9 COD_AJUSTE_ICMS_DESONERADO='MS800001'", true},
      {"SUFRAMA buyer on the validity date: special, nothing with a resolution",
       Relief({[](av::EntradaDesoneracao& e) {
         // A validity that ends on the day of exit still counts, so the invoice is special.
         e.suframa = "200100300";
         e.dataValidadeSuframa = e.dataSaida;
       }}),
       "", false},
      {"late SUFRAMA: ordinary", Relief({[](av::EntradaDesoneracao& e) {
         // One day less and the registration has lapsed: the relief is calculated as for any other
         // buyer.
         e.suframa = "200100300";
         e.dataValidadeSuframa = e.dataSaida - 1;
       }}),
       "VALOR_DESONERACAO=200 MOTIVO_DESONERACAO_ICMS=9 COD_AJUSTE_ICMS_DESONERADO='MS800001'", true},
      {"SUFRAMA with operation B: ordinary", Relief({[](av::EntradaDesoneracao& e) {
         // Operation B takes the SUFRAMA buyer out of the special treatment even with a valid
         // date.
         e.suframa = "200100300";
         e.dataValidadeSuframa = e.dataSaida;
         e.operacao = "B";
       }}),
       "VALOR_DESONERACAO=200 MOTIVO_DESONERACAO_ICMS=9 COD_AJUSTE_ICMS_DESONERADO='MS800001'", true},
      {"SUFRAMA with operation B to a public body: special", Relief({[](av::EntradaDesoneracao& e) {
         // The public body makes the invoice special by itself, so operation B no longer matters.
         e.suframa = "200100300";
         e.dataValidadeSuframa = e.dataSaida;
         e.operacao = "B";
         e.orgaoPublico = 1;
       }}),
       "", false},
      {"special without resolution: AD % of the total, motive untouched", Relief({[](av::EntradaDesoneracao& e) {
         // 7% of the total of 1000 is 70. The motive and the adjustment code are not written,
         // unlike with a resolution.
         e.orgaoPublico = 1;
         e.possuiResolucao = 0;
         e.aliquotaDesoneracao = 7;
       }}),
       "VALOR_DESONERACAO=70", false},
      {"ordinary without resolution: the same", Relief({[](av::EntradaDesoneracao& e) {
         e.possuiResolucao = 0;
         e.aliquotaDesoneracao = 7;
       }}),
       "VALOR_DESONERACAO=70", false},
      {"without resolution the total's share is rounded to cents", Relief({[](av::EntradaDesoneracao& e) {
         // 7.5% of 333.33 is 24.99975, which the rounding callback brings to 25.
         e.possuiResolucao = 0;
         e.aliquotaDesoneracao = 7.5;
         e.valorTotal = 333.33;
       }}),
       "VALOR_DESONERACAO=25", false},
      {"without resolution, benefits not required: nothing", Relief({[](av::EntradaDesoneracao& e) {
         e.possuiResolucao = 0;
         e.exigeBeneficio = 0;
       }}),
       "", false},
      {"without resolution, total 0: nothing", Relief({[](av::EntradaDesoneracao& e) {
         e.possuiResolucao = 0;
         e.valorTotal = 0;
       }}),
       "", false},
      {"resolution 2, type 2: nothing", Relief({[](av::EntradaDesoneracao& e) { e.possuiResolucao = 2; }}), "",
       true},
      {"type 2 not eligible (no company benefit): cleared", Relief({[](av::EntradaDesoneracao& e) {
         // The 50 already stored shows that clearing replaces an old relief and also removes its
         // motive and code.
         e.empresaPossuiBeneficio = false;
         e.valorDesoneracao = 50;
       }}),
       "VALOR_DESONERACAO=0 MOTIVO_DESONERACAO_ICMS=null COD_AJUSTE_ICMS_DESONERADO=null", true},
      {"type 1 not eligible, relief already 0: untouched", Relief({[](av::EntradaDesoneracao& e) {
         // With a rate of 0 and a relief of 0 there is nothing to clear, so the columns are left
         // as they are.
         e.tipoTributacao = 1;
         e.aliquotaDesoneracao = 0;
       }}),
       "", true},
      {"type 1, reduced base: 800 x (1 - 0,18 x 0,5) / 0,82 - 800", Relief({[](av::EntradaDesoneracao& e) {
         // Half of the 18% is taken off the numerator: 800 x 0.91 / 0.82 is 887.8049, and less the
         // base 87.8049 remains.
         e.tipoTributacao = 1;
         e.tipoReducao = 1;
         e.aliquotaDesoneracao = 18;
         e.reducao = 50;
       }}),
       "VALOR_DESONERACAO=87.8049 MOTIVO_DESONERACAO_ICMS=9 COD_AJUSTE_ICMS_DESONERADO='MS800001'", true},
      {"type 1, reduced base without a reduction: cleared", Relief({[](av::EntradaDesoneracao& e) {
         // The reduction stays unset, so the reduced-base formula does not apply and the stored 10
         // is cleared.
         e.tipoTributacao = 1;
         e.tipoReducao = 1;
         e.valorDesoneracao = 10;
       }}),
       "VALOR_DESONERACAO=0 MOTIVO_DESONERACAO_ICMS=null COD_AJUSTE_ICMS_DESONERADO=null", true},
      {"type 1, reduction type 0: 0 and nulls, even from 0", Relief({[](av::EntradaDesoneracao& e) {
         // Contrast with the case of rate 0 above: here the rate is 20, and the 0 and the nulls
         // are written although the relief was already 0.
         e.tipoTributacao = 1;
       }}),
       "VALOR_DESONERACAO=0 MOTIVO_DESONERACAO_ICMS=null COD_AJUSTE_ICMS_DESONERADO=null", true},
      {"type 1, deferral: base / 0,8 x 0,2", Relief({[](av::EntradaDesoneracao& e) {
         // The deferral goes before the reduction type: with the same reduction type and no
         // reduction the relief was cleared, yet here it is 200.
         e.tipoTributacao = 1;
         e.diferimento = 1;
         e.tipoReducao = 1;
       }}),
       "VALOR_DESONERACAO=200 MOTIVO_DESONERACAO_ICMS=9 COD_AJUSTE_ICMS_DESONERADO='MS800001'", true},
      {"type 1, resolution 2: nothing", Relief({[](av::EntradaDesoneracao& e) {
         e.tipoTributacao = 1;
         e.possuiResolucao = 2;
       }}),
       "", true},
      {"total of 0 with a resolution: untouched", Relief({[](av::EntradaDesoneracao& e) {
         // Without the company's benefit the stored 10 would be cleared; the total of 0 stops the
         // calculation before that, after the base was read.
         e.valorTotal = 0;
         e.valorDesoneracao = 10;
         e.empresaPossuiBeneficio = false;
       }}),
       "", true},
      {"negative total, type 1: untouched", Relief({[](av::EntradaDesoneracao& e) {
         e.valorTotal = -5;
         e.tipoTributacao = 1;
       }}),
       "", true},
      {"stored rate of 100, type 2: no division by 0", Relief({[](av::EntradaDesoneracao& e) {
         // The divisor 1 - 100/100 would be 0, so no column is written and a stored relief stays.
         e.aliquotaDesoneracao = 100;
       }}),
       "", true},
      {"stored rate of 100, reduced base: no division by 0", Relief({[](av::EntradaDesoneracao& e) {
         // The reduced-base formula has the same divisor and needs the same guard.
         e.tipoTributacao = 1;
         e.tipoReducao = 1;
         e.aliquotaDesoneracao = 100;
         e.reducao = 50;
       }}),
       "", true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Set by the callback itself, so the test sees whether the base was read and not merely
    // whether the result used it.
    bool leuBase = false;
    Atribuicoes r = av::CalculaDesoneracao(
        c.e,
        [&] {
          leuBase = true;
          return 800.0;
        },
        [](double v) { return nf::Arredonda(2, v); });
    EXPECT_EQ(Mostra(r), c.escreve);
    EXPECT_EQ(leuBase, c.leBase);
  }
  // the worked value on a base of 1000 (about 109,76), not rounded
  av::EntradaDesoneracao e = Relief({[](av::EntradaDesoneracao& e) {
    e.tipoTributacao = 1;
    e.tipoReducao = 1;
    e.aliquotaDesoneracao = 18;
    e.reducao = 50;
  }});
  // The rounding callback is passed here too, but the relief with a resolution does not go through
  // it: the comparison would fail on 109.76. The value is the first column written, hence at(0).
  Atribuicoes r = av::CalculaDesoneracao(e, [] { return 1000.0; }, [](double v) { return nf::Arredonda(2, v); });
  EXPECT_DOUBLE_EQ(r.at(0).valor.AsFloat(), 1000 * (1 - 0.18 * 0.5) / 0.82 - 1000);
  // the rate exit refuses a hundred per cent (the shared refusal)
  EXPECT_TRUE(RecusaAliquotaDesoneracao(100).has_value());
  // The limit is 100 itself, where the formulas would divide by 0; just below it the rate is
  // accepted.
  EXPECT_FALSE(RecusaAliquotaDesoneracao(99.99).has_value());
}

TEST(BaseDesoneracao, InvoiceKindPointOfSaleAndUnit) {
  // The figures are chosen so that each route to the base gives its own number: 950 is the total,
  // 10 x 100 = 1000 the gross by quantity and 12.5 x 100 = 1250 the gross by weight. A wrong route
  // therefore shows in the result.
  auto item = [](std::initializer_list<void (*)(av::EntradaBaseDesoneracao&)> ajustes) {
    av::EntradaBaseDesoneracao e;
    e.notaEncontrada = true;
    e.valorTotal = 950;
    e.quantidade = 10;
    e.peso = 12.5;
    e.valorUnitario = 100;
    e.unidade = "UN";
    for (auto a : ajustes) a(e);
    return e;
  };
  struct Caso {
    const char* nome;
    av::EntradaBaseDesoneracao e;
    double base;
  } casos[] = {
      {"no invoice row", item({[](av::EntradaBaseDesoneracao& e) { e.notaEncontrada = false; }}), 0},
      {"ordinary invoice: gross by quantity", item({}), 1000},
      {"complementary: total", item({[](av::EntradaBaseDesoneracao& e) {
         // The discount shows that a complementary invoice takes the total in any event, where at
         // a point of sale the same discount leads to the gross.
         e.notaComplemento = 1;
         e.descontoValor = 50;
       }}),
       950},
      {"point of sale, no coupon, no discount: total",
       item({[](av::EntradaBaseDesoneracao& e) { e.pontoVenda = "3"; }}), 950},
      {"point of sale with a discount: gross", item({[](av::EntradaBaseDesoneracao& e) {
         // The total stands at a point of sale while there is neither discount nor coupon; either
         // of them, here the discount, brings back the gross.
         e.pontoVenda = "3";
         e.descontoValor = 50;
       }}),
       1000},
      {"point of sale with a coupon: gross", item({[](av::EntradaBaseDesoneracao& e) {
         // The coupon alone has the same effect, with no discount given.
         e.pontoVenda = "3";
         e.idCupom = "77";
       }}),
       1000},
      {"KG: gross by weight", item({[](av::EntradaBaseDesoneracao& e) { e.unidade = "kg"; }}), 1250},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_DOUBLE_EQ(av::BaseDesoneracao(c.e), c.base);
  }
}

// --- ST, ad rem, presets, taxable quantity ---------------------------------------------------------

TEST(ValorIcmsStAvulsa, ReducedBaseLessTheOwnIcms) {
  EXPECT_FALSE(av::ValorIcmsSt(1000, 10, 0, 120).has_value());  // rate 0: unchanged
  EXPECT_DOUBLE_EQ(*av::ValorIcmsSt(1000, 10, 18, 120), 900 * 0.18 - 120);
  EXPECT_DOUBLE_EQ(*av::ValorIcmsSt(1000, 100, 18, 120), -120);  // reduction 100: minus the ICMS
  EXPECT_DOUBLE_EQ(*av::ValorIcmsSt(333.33, 0, 7, 0), 333.33 * 7 / 100);  // unrounded
}

// For suffix "15" the presets are rounded to 4 decimals: 1.23456 less 10% is 1.111104, kept as
// 1.1111, and half of 1.23456 is 0.61728, kept as 0.6173. Suffix "02" passes 1.23456 through
// unrounded.
TEST(PresetsDoItemAvulso, AdRemAndThe15RatesAtFourDecimals) {
  EXPECT_DOUBLE_EQ(ValorAdRem(1.5, 1000), 1500.00);  // no division by 100
  AliquotasMonofasicas a{.adRemIcms = 1.23456, .reducaoAdRem = 10, .destino = 0.5, .indiceMistura = 0};
  Atribuicoes p = av::PresetsDoItemAvulso(PresetsMonofasicos(true, "15", a), "15");
  auto valor = [&](const char* c) {
    for (const Atribuicao& x : p)
      if (x.coluna == c) return x.valor.AsFloat();
    // A column that was not written is reported by name, and the -1 lets the remaining checks run.
    ADD_FAILURE() << c;
    return -1.0;
  };
  EXPECT_DOUBLE_EQ(valor("ALIQUOTA_ICMS_NFE"), 1.1111);   // 1,111104
  EXPECT_DOUBLE_EQ(valor("ADREMICMSRETEN"), 0.6173);      // 0,61728
  EXPECT_DOUBLE_EQ(valor("REDUCAO_BASE_ICMS"), 10);
  // other suffixes keep the shared values as they are
  Atribuicoes p02 = av::PresetsDoItemAvulso(PresetsMonofasicos(true, "02", a), "02");
  EXPECT_DOUBLE_EQ(p02.at(0).valor.AsFloat(), 1.23456);

  // Equal units keep the quantity. Kilograms become tonnes by dividing by 1000 and grams by
  // multiplying, and the unit's case does not matter. A negative quantity, or a pair of units
  // without a conversion such as MC to KG, gives 0.
  EXPECT_DOUBLE_EQ(av::QuantidadeTributavel("UN", "UN", 7), 7);
  EXPECT_DOUBLE_EQ(av::QuantidadeTributavel("kg", "TON", 2500), 2.5);
  EXPECT_DOUBLE_EQ(av::QuantidadeTributavel("KG", "G", 2), 2000);
  EXPECT_DOUBLE_EQ(av::QuantidadeTributavel("KG", "TON", -3), 0);
  EXPECT_DOUBLE_EQ(av::QuantidadeTributavel("MC", "KG", 4), 0);
}

// --- situation rules ---------------------------------------------------------------------------

TEST(RegrasSituacaoAvulsa, TransferComplementaryAndSt) {
  using C = av::Controle;
  // Gives the final state of a control after the rules ran in order. An empty result means that no
  // rule touched it, which is different from disabled: the form leaves such a control alone.
  auto habilitado = [](const av::EfeitoSituacao& r, C c) {
    std::optional<bool> h;
    for (const av::EstadoControle& e : r.controles)
      if (e.controle == c) h = e.habilitado;  // the last rule wins
    return h;
  };
  // The common start of the blocks below. The rate of 12 matters: it is what a transfer keeps and
  // an untaxed situation sets to 0.
  av::EntradaSituacao base;
  base.tipoPis = 1;
  base.obrigaNaturezaReceita = true;
  base.aliquotaIcms = 12;

  {  // not taxed: rate, value and reduction zeroed
    av::EntradaSituacao e = base;
    e.icms = {.tipoTributacao = 2};
    e.codigoIcms = "040";
    av::EfeitoSituacao r = av::RegrasSituacao(e);
    // The text fixes the order as well as the values: deferral, own ICMS, then the ST columns,
    // which are zeroed because the situation has no ST.
    EXPECT_EQ(Mostra(r.atribuicoes),
              "ICMS_DIFERIDO=0 ALIQUOTA_ICMS_NFE=0 VALOR_ICMS_NFE=0 REDUCAO_BASE_ICMS=0 BASE_CALCULO_ICMS_ST=0 "
              "ALIQUOTA_ICMS_ST=0 REDUCAO_BASE_ICMS_ST=0 VALOR_ICMS_ST=0");
    // Goes with the zeroing of the rate; in the transfer below, where the rate is kept, it is
    // false.
    EXPECT_TRUE(r.zeraAnteriores);
    EXPECT_EQ(habilitado(r, C::aliquotaIcms), false);
    EXPECT_EQ(habilitado(r, C::baseIcms), false);
  }
  {  // a transfer keeps a rate above 0; "090" opens base, rate and value
    av::EntradaSituacao e = base;
    e.icms = {.tipoTributacao = 2};
    e.codigoIcms = "090";
    // The one difference in kind from the block above besides the code: rate, value and reduction
    // drop out of the written columns, while the ST ones are still zeroed.
    e.transferenciaIcms = true;
    av::EfeitoSituacao r = av::RegrasSituacao(e);
    EXPECT_EQ(Mostra(r.atribuicoes),
              "ICMS_DIFERIDO=0 BASE_CALCULO_ICMS_ST=0 ALIQUOTA_ICMS_ST=0 REDUCAO_BASE_ICMS_ST=0 VALOR_ICMS_ST=0");
    EXPECT_FALSE(r.zeraAnteriores);
    for (C c : {C::baseIcms, C::aliquotaIcms, C::valorIcms}) EXPECT_EQ(habilitado(r, c), true);
    // Not mentioned by any rule, so neither opened nor closed.
    EXPECT_EQ(habilitado(r, C::modalidadeIcms), std::nullopt);
  }
  {  // a complementary invoice: the base editable, the value only when taxed
    av::EntradaSituacao e = base;
    e.icms = {.tipoTributacao = 2};
    e.notaComplemento = 1;
    av::EfeitoSituacao r = av::RegrasSituacao(e);
    EXPECT_EQ(habilitado(r, C::baseIcms), true);
    EXPECT_EQ(habilitado(r, C::modalidadeIcms), true);
    EXPECT_EQ(habilitado(r, C::valorIcms), false);
    // Just the ICMS situation changes, and the invoice is still complementary, so the value opens
    // because of the taxation type.
    e.icms = {.tipoTributacao = 1};
    EXPECT_EQ(habilitado(av::RegrasSituacao(e), C::valorIcms), true);
  }
  {  // ST with a type other than 1 keeps the ST base
    av::EntradaSituacao e = base;
    e.icms = {.tipoTributacao = 2, .substituicao = 1};
    av::EfeitoSituacao r = av::RegrasSituacao(e);
    // The base column is looked for by name because other ST columns may still be written.
    EXPECT_EQ(Mostra(r.atribuicoes).find("BASE_CALCULO_ICMS_ST"), std::string::npos);
    EXPECT_TRUE(r.modalidadeStDaIcms);
    // Keeping the value does not open the control: the ST base is preserved but cannot be edited.
    EXPECT_EQ(habilitado(r, C::baseSt), false);
    // taxed with ST and a reduced base: all open, nothing zeroed
    e.icms = {.tipoTributacao = 1, .tipoReducao = 1, .substituicao = 1};
    r = av::RegrasSituacao(e);
    // The deferral is written even when nothing else is, as 0 when the situation has none.
    EXPECT_EQ(Mostra(r.atribuicoes), "ICMS_DIFERIDO=0");
    for (C c : {C::baseSt, C::aliquotaSt, C::reducaoSt, C::valorSt, C::modalidadeSt, C::reducao})
      EXPECT_EQ(habilitado(r, c), true);
  }
  {  // PIS type 2 zeroes both rates and values; the deferral proposes the group's
    av::EntradaSituacao e = base;
    e.icms = {.tipoTributacao = 1, .diferimento = 1};
    // The group's percentage reaches ICMS_DIFERIDO because the situation has a deferral; in the
    // blocks without one the column gets 0.
    e.icmsDiferidoGrupo = 33.33;
    e.tipoPis = 2;
    // With no revenue nature required, its id, code and description are cleared together.
    e.obrigaNaturezaReceita = false;
    av::EfeitoSituacao r = av::RegrasSituacao(e);
    EXPECT_EQ(Mostra(r.atribuicoes),
              "ICMS_DIFERIDO=33.33 VALOR_PIS_NFE=0 VALOR_COFINS_NFE=0 ALIQUOTA_PERCENTUAL_PIS=0 "
              "ALIQUOTA_PERCENTUAL_COFINS=0 ID_NATUREZA_RECEITA_PIS_COFINS=null CODIGO_NATUREZA_RECEITA=null "
              "DESCRICAO_NATUREZA_RECEITA_PC=null BASE_CALCULO_ICMS_ST=0 ALIQUOTA_ICMS_ST=0 REDUCAO_BASE_ICMS_ST=0 "
              "VALOR_ICMS_ST=0");
    // The PIS rate is closed as well as zeroed, while the deferral opens so that the proposed
    // 33.33 can be changed.
    EXPECT_EQ(habilitado(r, C::aliquotaPis), false);
    EXPECT_EQ(habilitado(r, C::diferido), true);
  }
}

}  // namespace
