// The billing item editor's computations, apart from the form: item total,
// taxable quantity, the ICMS group row offered to a buyer, ICMS and ST
// values, and what the tax situations imply.
#include <algorithm>

#include <gtest/gtest.h>

#include "invoices/CalculosItemFaturamento.h"
#include "invoices/EdicaoCampos.h"

namespace {

using namespace nf::notas::calculo;
using nf::notas::kClInactiveBorder;
using nf::notas::kClMenu;

// The discount is a percentage and weight replaces quantity only when the unit is "P" and the
// company flag is set. So 250 x 20 less 5 % gives 4750, while either condition missing gives 10 x
// 20 less 5 % = 190. The last two prices end in exact eighths, which a double holds exactly, so
// they are true ties: 10.125 goes down to the even cent 10.12 and 10.375 up to 10.38.
TEST(ValorTotalItem, PricesWeightOnlyForMeatCompaniesAndRoundsHalvesToEven) {
  struct Caso {
    const char* nome;
    EntradaValorTotal e;
    double total;
  } casos[] = {
      {"meat company, by weight", {.quantidade = 10, .peso = 250, .valorUnitario = 20, .desconto = 5,
                                    .tipoUnidade = "P", .frigorifico = true}, 4750.00},
      {"other company, by weight", {.quantidade = 10, .peso = 250, .valorUnitario = 20, .desconto = 5,
                                     .tipoUnidade = "P", .frigorifico = false}, 190.00},
      {"meat company, by unit", {.quantidade = 10, .peso = 250, .valorUnitario = 20, .desconto = 5,
                                  .tipoUnidade = "U", .frigorifico = true}, 190.00},
      {"half a cent down to even", {.quantidade = 1, .valorUnitario = 10.125, .tipoUnidade = "U"}, 10.12},
      {"half a cent up to even", {.quantidade = 1, .valorUnitario = 10.375, .tipoUnidade = "U"}, 10.38},
  };
  for (const Caso& c : casos) EXPECT_DOUBLE_EQ(ValorTotalItem(c.e), c.total) << c.nome;
}

// KG to TON divides by 1000 (2500 becomes 2.5) and KG to G multiplies by 1000 (2.5 becomes 2500).
// MC to KG gives 0 whatever the quantity, and a pair with no conversion, such as LT to M3, returns
// the quantity as it came. A negative quantity is not converted either: -5 KG stays -5 instead of
// becoming -0.005.
TEST(QuantidadeTributavel, ConvertsKilogramsToTheTaxableUnit) {
  struct Caso {
    const char* item;
    const char* tributavel;
    double quantidade, resultado;
  } casos[] = {
      {"KG", "TON", 2500, 2.5}, {"KG", "G", 2.5, 2500}, {"MC", "KG", 12, 0}, {"kg", "KG", 7, 7},
      {"KG", "KG", 3, 3},       {"LT", "M3", 40, 40},   {"KG", "TON", 0, 0}, {"KG", "G", 0, 0},
      {"MC", "KG", 0, 0},       {"KG", "TON", -5, -5},
  };
  for (const Caso& c : casos)
    EXPECT_DOUBLE_EQ(QuantidadeTributavel(c.item, c.tributavel, c.quantidade), c.resultado)
        << c.item << " -> " << c.tributavel << " " << c.quantidade;
}

TEST(EscolheGrupoIcms, FollowsTheBuyersSimplesAndFinalConsumerFlags) {
  // The nine figures all differ, so a value read from the wrong column cannot pass by coincidence.
  // The exception flag starts null, which the cases below treat as no exception.
  LinhaGrupoIcms linha{.aliquota = 12, .aliquotaSimplesNacional = 7, .aliquotaConsumidorFinal = 18,
                       .reducao = 10, .reducaoSimplesNacional = 5, .reducaoConsumidorFinal = 20,
                       .icmsDiferido = 33.33, .icmsDiferidoSimplesNacional = 11, .icmsDiferidoConsumidorFinal = 22,
                       .possuiExcecaoSimplesNacional = std::nullopt};
  // The variants are copies that differ from the base row in one respect, so a changed result can
  // be traced to that respect.
  LinhaGrupoIcms comExcecao = linha;
  comExcecao.possuiExcecaoSimplesNacional = 1;
  // With the three final consumer columns null, the choice falls back to the ordinary columns (12,
  // 10, 33.33) and not to 0.
  LinhaGrupoIcms semColunasConsumidor = linha;
  semColunasConsumidor.aliquotaConsumidorFinal.reset();
  semColunasConsumidor.reducaoConsumidorFinal.reset();
  semColunasConsumidor.icmsDiferidoConsumidorFinal.reset();
  // A flag of 2 still gives the ordinary rate and reduction, 12 and 10, but a deferral of 0: the
  // deferral tells a null or 0 flag apart from other values, which the rate and reduction do not.
  LinhaGrupoIcms excecaoDois = linha;
  excecaoDois.possuiExcecaoSimplesNacional = 2;
  // Only the flag is set here. The Simples columns are chosen and found null, and they read as 0
  // without falling back to another set.
  LinhaGrupoIcms nula;
  nula.possuiExcecaoSimplesNacional = 1;
  struct Caso {
    const char* nome;
    // Held by reference, so the rows above must stay alive, and unchanged, for as long as the
    // table is used.
    const LinhaGrupoIcms& linha;
    // The buyer's Simples and final consumer flags, in the order EscolheGrupoIcms takes them. The
    // exception beats the final consumer columns when both flags are 1; without it the final
    // consumer flag decides.
    int s, c;
    double aliquota, reducao, diferido;
  } casos[] = {
      {"ordinary buyer", linha, 0, 0, 12, 10, 33.33},
      {"Simples with the group's exception", comExcecao, 1, 0, 7, 5, 11},
      {"Simples and final consumer with the exception", comExcecao, 1, 1, 7, 5, 11},
      {"Simples without the exception", linha, 1, 0, 12, 10, 33.33},
      {"final consumer", linha, 0, 1, 18, 20, 22},
      {"Simples final consumer without the exception", linha, 1, 1, 18, 20, 22},
      {"final consumer without its own columns", semColunasConsumidor, 0, 1, 12, 10, 33.33},
      {"exception on an ordinary buyer", comExcecao, 0, 0, 12, 10, 33.33},
      {"Simples with an exception that is neither 0 nor 1", excecaoDois, 1, 0, 12, 10, 0},
      {"null Simples columns read as 0", nula, 1, 0, 0, 0, 0},
  };
  for (const Caso& c : casos) {
    EscolhaGrupoIcms e = EscolheGrupoIcms(c.linha, c.s, c.c);
    EXPECT_DOUBLE_EQ(e.aliquota, c.aliquota) << c.nome;
    EXPECT_DOUBLE_EQ(e.reducao, c.reducao) << c.nome;
    EXPECT_DOUBLE_EQ(e.icmsDiferido, c.diferido) << c.nome;
  }
}

// 12 % of 1000 is 120, and deferring 33.33 % leaves 120 x 0.6667 = 80.004. The third decimal must
// survive, so rounding inside ValorIcms would break this; a caller that needs cents has to round.
TEST(ValorIcms, IsRateTimesBaseLessTheDeferredShareUnrounded) {
  EXPECT_DOUBLE_EQ(ValorIcms(12, 1000, 0), 120);
  EXPECT_DOUBLE_EQ(ValorIcms(12, 1000, 33.33), 80.004);
  EXPECT_DOUBLE_EQ(ValorIcms(12, 1000, 100), 0);
}

// ST is the ST rate on its base less the own ICMS: 18 % of 1500 = 270, minus 12 % of 1000 = 120,
// leaves 150. Annulling 50 % halves the deduction to 60 and gives 210. With an ST base of 500 the
// result is 90 - 120 = -30, not clamped to 0. A rate of 0 or below yields no value at all, which
// is different from a value of 0.
TEST(ValorIcmsSt, DeductsTheOwnIcmsNotAnnulled) {
  struct Caso {
    EntradaIcmsSt e;
    std::optional<double> valor;
  } casos[] = {
      {{.aliquotaSt = 18, .baseSt = 1500, .aliquotaIcms = 12, .baseIcms = 1000}, 150},
      {{.aliquotaSt = 18, .baseSt = 1500, .aliquotaIcms = 12, .baseIcms = 1000, .anulacaoProporcional = 50}, 210},
      {{.aliquotaSt = 18, .baseSt = 500, .aliquotaIcms = 12, .baseIcms = 1000}, -30},  // stored as computed
      {{.aliquotaSt = 0, .baseSt = 1500, .aliquotaIcms = 12, .baseIcms = 1000}, std::nullopt},
      {{.aliquotaSt = -1, .baseSt = 1500}, std::nullopt},
  };
  for (const Caso& c : casos) {
    std::optional<double> v = ValorIcmsSt(c.e);
    // Stops the test on a mismatch, so that the optionals are not dereferenced when only one of
    // them holds a value.
    ASSERT_EQ(v.has_value(), c.valor.has_value()) << c.e.aliquotaSt;
    if (v) {
      EXPECT_DOUBLE_EQ(*v, *c.valor);
    }
  }
}

// Unit "P" multiplies the weight, 250 x 20 = 5000, and "U" the quantity, 10 x 20 = 200. The last
// argument replaces the price only when it is higher: 25 gives 10 x 25 = 250, while 20 and 0 leave
// 200.
TEST(ValorMercadoria, TakesWeightOrQuantityAndTheGuidelinePriceWhenHigher) {
  EXPECT_DOUBLE_EQ(ValorMercadoria("P", 250, 10, 20, 0), 5000);
  EXPECT_DOUBLE_EQ(ValorMercadoria("U", 250, 10, 20, 0), 200);
  EXPECT_DOUBLE_EQ(ValorMercadoria("U", 250, 10, 20, 25), 250);
  EXPECT_DOUBLE_EQ(ValorMercadoria("U", 250, 10, 20, 20), 200);
}

// --- tax situations ------------------------------------------------------------------------------

const EstadoControle* Estado(const EfeitoSituacao& e, Controle c) {
  // The search runs to the end, so when a control is listed twice the last entry wins. It returns
  // null for a control the rules do not mention. The pointer leads into e, so the effect must
  // outlive it.
  const EstadoControle* achado = nullptr;
  for (const EstadoControle& x : e.controles)
    if (x.controle == c) achado = &x;
  return achado;
}

// A null pointer means the rules leave the column alone; a pointer to a null Variant means they
// write null to it. As with Estado, the last entry wins and the pointer is good only while the
// effect lives.
const core::Variant* Valor(const EfeitoSituacao& e, const std::string& coluna) {
  const core::Variant* achado = nullptr;
  for (const Atribuicao& a : e.atribuicoes)
    if (a.coluna == coluna) achado = &a.valor;
  return achado;
}

// The same input is run through three states: an empty deferral takes the group's 33.33, a typed
// 10 is kept because nothing is written, and a situation without deferral writes 0 over that 10
// and disables the field.
TEST(RegrasSituacao, DeferralProposesTheGroupsShareOnlyForAnEmptyDeferral) {
  EntradaSituacao e{.icms = {.tipoTributacao = 1, .diferimento = 1}, .tipoPis = 1, .icmsDiferido = 0,
                    .icmsDiferidoGrupo = 33.33};
  EfeitoSituacao r = RegrasSituacao(e);
  ASSERT_TRUE(Valor(r, "ICMS_DIFERIDO"));
  EXPECT_DOUBLE_EQ(Valor(r, "ICMS_DIFERIDO")->AsFloat(), 33.33);
  EXPECT_TRUE(Estado(r, Controle::diferido)->habilitado);

  e.icmsDiferido = 10;
  // The effect is a temporary here, which works because the pointer is only tested for null within
  // the same expression.
  EXPECT_FALSE(Valor(RegrasSituacao(e), "ICMS_DIFERIDO"));

  e.icms.diferimento = 0;
  r = RegrasSituacao(e);
  EXPECT_DOUBLE_EQ(Valor(r, "ICMS_DIFERIDO")->AsFloat(), 0);
  EXPECT_FALSE(Estado(r, Controle::diferido)->habilitado);
  EXPECT_EQ(Estado(r, Controle::diferido)->cor, kClMenu);
}

// Type 2 overrides the reduction type: tipoReducao is 1, yet the reduction is zeroed and locked
// along with the rate.
TEST(RegrasSituacao, AnUntaxedSituationZeroesAndLocksRateReductionAndValue) {
  EfeitoSituacao r = RegrasSituacao({.icms = {.tipoTributacao = 2, .tipoReducao = 1}, .tipoPis = 1});
  for (const char* c : {"ALIQUOTA_ICMS_NFE", "ALIQUOTA_REDUCAO", "VALOR_ICMS_NFE"}) {
    ASSERT_TRUE(Valor(r, c)) << c;
    EXPECT_DOUBLE_EQ(Valor(r, c)->AsFloat(), 0) << c;
  }
  EXPECT_EQ(Valor(r, "CODIGO_TIPO_TRIBUTACAO_ICMS")->AsInteger(), 2);
  for (Controle c : {Controle::aliquotaIcms, Controle::reducao}) {
    EXPECT_FALSE(Estado(r, c)->habilitado);
    EXPECT_EQ(Estado(r, c)->cor, kClInactiveBorder);
  }
  EXPECT_TRUE(r.zeraAnteriores);

  // taxed: the reduction follows the situation's reduction type
  r = RegrasSituacao({.icms = {.tipoTributacao = 1, .tipoReducao = 1}, .tipoPis = 1});
  EXPECT_TRUE(Estado(r, Controle::reducao)->habilitado);
  EXPECT_TRUE(Estado(r, Controle::aliquotaIcms)->habilitado);
  // No assignment is expected, so a reduction already typed survives when the situation allows
  // one.
  EXPECT_FALSE(Valor(r, "ALIQUOTA_REDUCAO"));
  EXPECT_FALSE(r.zeraAnteriores);
  r = RegrasSituacao({.icms = {.tipoTributacao = 1, .tipoReducao = 0}, .tipoPis = 1});
  EXPECT_FALSE(Estado(r, Controle::reducao)->habilitado);
  EXPECT_DOUBLE_EQ(Valor(r, "ALIQUOTA_REDUCAO")->AsFloat(), 0);
  // The flag is raised in the two cases that zero the reduction and stays down in the one that
  // keeps it.
  EXPECT_TRUE(r.zeraAnteriores);
}

TEST(RegrasSituacao, StCases) {
  struct Caso {
    const char* nome;
    SituacaoIcms s;
    bool habilitados, reducaoSt, modalidadeDaIcms;
    // Names exactly the columns the rules must write. A column left out of the list must stay
    // untouched, as with the ST base in the untaxed case.
    std::vector<const char*> zerados;
  } casos[] = {
      {"no ST", {.tipoTributacao = 1, .tipoReducao = 1, .substituicao = 0}, false, false, false,
       {"BASE_CALCULO_ICMS_ST", "VALOR_ICMS_ST", "ALIQUOTA_ICMS_ST", "ALIQUOTA_REDUCAO_ICMS_ST",
        "ANULACAO_PROPORCIONAL"}},
      {"ST taxed without reduction", {.tipoTributacao = 1, .tipoReducao = 0, .substituicao = 1}, true, false, true,
       {"ALIQUOTA_REDUCAO_ICMS_ST"}},
      {"ST taxed with reduction", {.tipoTributacao = 1, .tipoReducao = 1, .substituicao = 1}, true, true, true, {}},
      {"ST untaxed", {.tipoTributacao = 2, .tipoReducao = 1, .substituicao = 1}, false, false, true,
       {"ALIQUOTA_ICMS_ST", "ALIQUOTA_REDUCAO_ICMS_ST", "VALOR_ICMS_ST", "ANULACAO_PROPORCIONAL"}},
  };
  const std::vector<std::string> colunasSt = {"BASE_CALCULO_ICMS_ST", "VALOR_ICMS_ST", "ALIQUOTA_ICMS_ST",
                                              "ALIQUOTA_REDUCAO_ICMS_ST", "ANULACAO_PROPORCIONAL"};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    EfeitoSituacao r = RegrasSituacao({.icms = c.s, .tipoPis = 1});
    for (Controle k : {Controle::modalidadeSt, Controle::baseSt, Controle::valorSt, Controle::aliquotaSt,
                       Controle::anulacao}) {
      EXPECT_EQ(Estado(r, k)->habilitado, c.habilitados);
      if (!c.habilitados) {
        EXPECT_EQ(Estado(r, k)->cor, kClInactiveBorder);
      }
    }
    EXPECT_EQ(Estado(r, Controle::reducaoSt)->habilitado, c.reducaoSt);
    EXPECT_EQ(r.modalidadeStDaIcms, c.modalidadeDaIcms);
    for (const std::string& coluna : colunasSt) {
      // The comparison goes through std::string, so it is by content and not by the address of the
      // literals.
      bool zera = std::find_if(c.zerados.begin(), c.zerados.end(),
                               [&](const char* z) { return coluna == z; }) != c.zerados.end();
      // Checks in both directions whether the column is written; the value written is not
      // compared.
      EXPECT_EQ(Valor(r, coluna) != nullptr, zera) << coluna;
    }
  }
}

// Types 1 and 3 open both rates and leave the values alone, while type 2 writes 0 to values and
// rates and locks the field. The revenue nature follows its own flag: when required it is open and
// its code is not touched.
TEST(RegrasSituacao, PisCofinsTypesAndRevenueNature) {
  for (int tipo : {1, 3}) {
    EfeitoSituacao r = RegrasSituacao({.icms = {}, .tipoPis = tipo, .obrigaNaturezaReceita = false});
    EXPECT_TRUE(Estado(r, Controle::aliquotaPis)->habilitado) << tipo;
    EXPECT_TRUE(Estado(r, Controle::aliquotaCofins)->habilitado) << tipo;
    EXPECT_FALSE(Valor(r, "VALOR_PIS_NFE")) << tipo;
  }
  EfeitoSituacao r = RegrasSituacao({.icms = {}, .tipoPis = 2, .obrigaNaturezaReceita = true});
  for (const char* c : {"VALOR_PIS_NFE", "VALOR_COFINS_NFE", "ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS"})
    EXPECT_DOUBLE_EQ(Valor(r, c)->AsFloat(), 0) << c;
  EXPECT_FALSE(Estado(r, Controle::aliquotaPis)->habilitado);
  EXPECT_EQ(Estado(r, Controle::aliquotaPis)->cor, ui::clBtnFace);
  EXPECT_TRUE(Estado(r, Controle::naturezaReceita)->habilitado);
  EXPECT_FALSE(Valor(r, "CODIGO_NATUREZA_RECEITA"));

  r = RegrasSituacao({.icms = {}, .tipoPis = 1, .obrigaNaturezaReceita = false});
  EXPECT_FALSE(Estado(r, Controle::naturezaReceita)->habilitado);
  EXPECT_EQ(Estado(r, Controle::naturezaReceita)->cor, kClMenu);
  // All three columns must be present and null, so a nature chosen under an earlier situation does
  // not linger.
  for (const char* c : {"ID_NATUREZA_RECEITA_PIS_COFINS", "CODIGO_NATUREZA_RECEITA", "DESCRICAO_NATUREZA_RECEITA_PC"})
    EXPECT_TRUE(Valor(r, c)->IsNull()) << c;
}

// The match is on the whole three-character text: neither a missing zero, an extra one nor a
// trailing space is tolerated.
TEST(SituacaoMonofasica, OnlyTheFourFuelCodes) {
  for (const char* s : {"002", "015", "053", "061"}) EXPECT_TRUE(SituacaoMonofasica(s)) << s;
  for (const char* s : {"000", "15", "0015", "", "061 "}) EXPECT_FALSE(SituacaoMonofasica(s)) << s;
}

}  // namespace
