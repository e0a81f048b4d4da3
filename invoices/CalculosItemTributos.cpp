// The item editors' relief, DIFAL, monophasic and PIS/COFINS computations.
#include "invoices/CalculosItemTributos.h"

#include <cstdlib>

#include "platform/core/Text.h"
#include "runtime/TextHelpers.h"

namespace nf::notas::calculo {

namespace {

core::Variant Valor(double v) { return core::Variant(v); }
core::Variant TextoOuNulo(const std::string& t) { return t.empty() ? core::Variant::Null() : core::Variant(t); }

double R2(double v) { return Arredonda(2, v); }

}  // namespace

// --- ICMS relief ---------------------------------------------------------------------------------

namespace {

// What a cell of the method table does.
enum class Acao {
  nada,       // the three relief columns keep their values
  limpa,      // Clear
  base9,      // Base(9)
  bruto,      // Gross
  divide,     // Split
  divideH,    // METODO_H's split: Gross without Clear
};

// The three cases of one taxation type: not eligible, eligible with a
// resolution, eligible without one.
struct Casos {
  Acao naoElegivel, comResolucao, semResolucao;
};

// What a method checks before it looks at the taxation type. Executa acts on it first, so a public
// buyer never reaches the case table.
enum class Antes {
  nada,
  publico,          // the public step (SUFRAMA buyer or public body), then the end
  paraComSuframa,   // nothing at all for an invoice with a SUFRAMA text
};

// One row per billing method. The cases under outros serve any taxation type other than 1 and 2,
// and in each row they equal those of type 2.
struct RegraMetodo {
  const char* metodo;
  Antes antes;
  bool resolucaoNaoZero;  // the resolution flag counts when non-zero, not only when 1
  Casos tipo2, tipo1, outros;
};

// The M cases fall back to Base(9) for an eligible item without a resolution, where the E and H
// cases leave the columns as they stand.
constexpr Casos kTipo2M{Acao::limpa, Acao::bruto, Acao::base9};
constexpr Casos kTipo1M{Acao::limpa, Acao::divide, Acao::base9};
constexpr Casos kTipo2E{Acao::limpa, Acao::bruto, Acao::nada};
constexpr Casos kTipo1E{Acao::limpa, Acao::divide, Acao::nada};
constexpr Casos kTipo1H{Acao::limpa, Acao::divideH, Acao::nada};

// The billing methods' relief rules by the situation's taxation type; a
// method not listed leaves the relief alone.
constexpr RegraMetodo kRegrasDesoneracao[] = {
    {"METODO_M", Antes::publico, true, kTipo2M, kTipo1M, kTipo2M},
    {"METODO_E", Antes::nada, false, kTipo2E, kTipo1E, kTipo2E},
    {"METODO_H", Antes::publico, false, kTipo2E, kTipo1H, kTipo2E},
    {"METODO_O", Antes::paraComSuframa, false, kTipo2E, kTipo1E, kTipo2E},
    {"METODO_P", Antes::paraComSuframa, false, kTipo2E, kTipo1E, kTipo2E},
};

// Works once for one item: Executa moves the collected columns out, so a second call on the same
// object would not start clean. The input is held by reference and must live until Executa
// returns.
class Desoneracao {
public:
  explicit Desoneracao(const EntradaDesoneracao& e) : e_(e), valor_(e.valorDesoneracao) {}

  Atribuicoes Executa() {
    const RegraMetodo* regra = nullptr;
    for (const RegraMetodo& r : kRegrasDesoneracao)
      if (e_.metodo == r.metodo) regra = &r;
    if (!regra) return {};
    // An empty list tells the caller to leave the item alone, so here even an old relief value
    // survives.
    if (regra->antes == Antes::paraComSuframa && !e_.suframa.empty()) return {};
    if (regra->antes == Antes::publico && Publico()) return std::move(r_);
    // All three conditions are needed. A relief rate of 0 makes the item not eligible, which leads
    // to Clear for each listed method.
    bool elegivel = e_.exigeBeneficio == 1 && Ad() > 0 && e_.empresaPossuiBeneficio;
    // A flag of 2 counts as a resolution for METODO_M but not for the other methods.
    bool resolucao = regra->resolucaoNaoZero ? e_.possuiResolucao != 0 : e_.possuiResolucao == 1;
    const Casos& casos = e_.tipoTributacao == 2 ? regra->tipo2 : e_.tipoTributacao == 1 ? regra->tipo1 : regra->outros;
    Aplica(!elegivel ? casos.naoElegivel : resolucao ? casos.comResolucao : casos.semResolucao);
    return std::move(r_);
  }

private:
  const EntradaDesoneracao& e_;
  Atribuicoes r_;
  // The relief value as the item would now hold it: it starts from the stored value and
  // EscreveValor keeps it current, so the tests on it after a write see the new amount.
  double valor_;

  double Ad() const { return e_.aliquotaDesoneracao; }
  // At a rate of 100 the divisor 1 - AD / 100 is zero, and above 100 it turns negative, so the
  // gross formulas must not run.
  bool SemDivisor() const { return Ad() >= 100; }

  void Escreve(const char* coluna, core::Variant v) { r_.push_back({coluna, std::move(v)}); }
  void EscreveValor(double v) {
    valor_ = v;
    Escreve("VALOR_DESONERACAO_ICMS", Valor(v));
  }
  void Motivo9EAjuste() {
    Escreve("MOTIVO_DESONERACAO_ICMS", core::Variant(9));
    Escreve("COD_AJUSTE_ICMS_DESONERADO", TextoOuNulo(e_.codigoAjuste));
  }

  // Acts only when a positive value stands. With nothing to clear, the reason and the adjustment
  // code are not written either.
  void Limpa() {
    if (valor_ <= 0) return;
    EscreveValor(0);
    Escreve("MOTIVO_DESONERACAO_ICMS", core::Variant::Null());
    Escreve("COD_AJUSTE_ICMS_DESONERADO", core::Variant::Null());
  }
  // Takes the relief straight from the ICMS base: 12% of 1000 gives 120. The reason is written
  // only for a positive result, and the adjustment code is not touched.
  void Base(int motivo) {
    EscreveValor(Ad() / 100 * e_.baseIcms);
    if (valor_ > 0) Escreve("MOTIVO_DESONERACAO_ICMS", core::Variant(motivo));
  }
  // Treats the invoice price as already net of the relief and grosses it up first. With P = 880
  // and AD = 12, 880 / 0.88 = 1000, and 12% of that is 120. Callers must rule out SemDivisor
  // first.
  double ValorBruto() const { return e_.precoNotaFiscal / (1 - Ad() / 100) * (Ad() / 100); }
  void Bruto() {
    if (SemDivisor()) return;
    EscreveValor(ValorBruto());
    if (valor_ > 0) Motivo9EAjuste();
  }
  void Reduzido() {
    if (SemDivisor()) return;
    double p = e_.precoNotaFiscal;
    // Equals the gross relief scaled by the reduction rate. With P = 880, AD = 12 and R = 50: (1 -
    // 0.12 * 0.5) * 880 / 0.88 = 940, less 880 leaves 60, half of the 120 that ValorBruto gives.
    EscreveValor((1 - Ad() / 100 * (1 - e_.aliquotaReducao / 100)) * p / (1 - Ad() / 100) - p);
    if (valor_ > 0) Motivo9EAjuste();
  }
  bool CasoReducao() const { return e_.diferimento == 0 && e_.tipoReducao > 0; }
  // A reduction without deferral uses the reduced formula, a deferral of 1 the gross one. Any
  // other combination, or a missing rate, clears the old relief.
  void Divide() {
    if (CasoReducao()) {
      if (Ad() <= 0 || e_.aliquotaReducao <= 0) Limpa();
      else Reduzido();
    } else if (Ad() <= 0 || e_.diferimento != 1) {
      Limpa();
    } else {
      Bruto();
    }
  }
  void DivideH() {
    if (CasoReducao()) {
      if (Ad() <= 0 || e_.aliquotaReducao <= 0) Limpa();
      else Reduzido();
      return;
    }
    // Unlike Divide, nothing is cleared when the conditions fail. The test after it then sees the
    // item's stored value, and if that is positive it still receives reason 9 and the adjustment
    // code.
    if (Ad() > 0 && e_.diferimento == 1 && !SemDivisor()) EscreveValor(ValorBruto());
    if (valor_ > 0) Motivo9EAjuste();
  }

  bool Publico() {
    // The SUFRAMA text counts only while the exit date is within its validity, the last day
    // included. A null validity is 0 and so fails for any real exit date. Operation B never
    // qualifies.
    bool suframaValida = !e_.suframa.empty() && e_.dataSaida <= e_.dataValidadeSuframa && e_.operacao != "B";
    if (!suframaValida && e_.orgaoPublico != 1) return false;
    // Reason 8 is for a public body on an invoice with no SUFRAMA text at all; the rest get 7.
    // Returning true ends the computation even when the base gave a value of 0.
    Base(e_.orgaoPublico == 1 && e_.suframa.empty() ? 8 : 7);
    return true;
  }

  void Aplica(Acao a) {
    switch (a) {
      case Acao::nada: break;
      case Acao::limpa: Limpa(); break;
      case Acao::base9: Base(9); break;
      case Acao::bruto: Bruto(); break;
      case Acao::divide: Divide(); break;
      case Acao::divideH: DivideH(); break;
    }
  }
};

}  // namespace

Atribuicoes CalculaDesoneracao(const EntradaDesoneracao& e) { return Desoneracao(e).Executa(); }

std::optional<std::string> RecusaAliquotaDesoneracao(double aliquota) {
  if (aliquota < 100) return std::nullopt;
  return "A alíquota de desoneração deve ser menor que 100%!";
}

// --- DIFAL --------------------------------------------------------------------------------------

const char* const kRecusaAliquotaDestinoDifal = "A alíquota interna da UF de destino deve ser menor que 100%!";

// Settles the form first, then computes by path U or D or writes zeros. The local f starts as the
// group's form and ends as the one really applied, which is what the last column records.
ResultadoDifal CalculaDifal(const EntradaDifal& e, const std::function<double(double)>& a2) {
  ResultadoDifal r;
  auto escreve = [&](const char* coluna, double v) { r.atribuicoes.push_back({coluna, Valor(v)}); };
  std::string f = e.forma;
  // Each accepted path leaves through here so that the form comes last in the list. The refusal
  // returns without it.
  auto termina = [&] {
    r.atribuicoes.push_back({"FORMA_CALCULO_DIFAL", core::Variant(f)});
    return r;
  };

  // A null share counts as 100 and is written back to the item, while a share of 0 is kept and
  // ends in the zero branch below.
  double partilha = e.partilha.value_or(100);
  if (!e.partilha) escreve("PERCENTUAL_ICMS_INTER_PART", 100);
  double destino = e.aliquotaDestino.value_or(0), aliquotaIcms = e.aliquotaIcms.value_or(0);
  // Without both rates and a share there is nothing to compute: the three values go to 0 and the
  // form to N, while the base column keeps what it had.
  if (destino <= 0 || aliquotaIcms <= 0 || partilha <= 0) {
    for (const char* c : {"VALOR_ICMS_INTER_UF_REM", "VALOR_ICMS_INTER_UF_DESTINO", "VALOR_COMBATE_POBREZA"})
      escreve(c, 0);
    f = "N";
    return termina();
  }
  double fundo = e.combatePobreza.value_or(0);
  // A null or negative fund rate is made 0 here, so the later formulas can add it without testing
  // it again.
  if (fundo <= 0) {
    fundo = 0;
    escreve("PERCENTUAL_COMBATE_POBREZA", 0);
  }
  escreve("ALIQUOTA_ICMS_INTER", aliquotaIcms);
  double reducao = e.reducaoDestino.value_or(0);

  bool contribuinteFinal = e.indicador == 1 && e.consumidorFinal == 1;
  double valorDestino = 0;
  // A customer who is not a contributor takes path U whatever the group's form says. A contributor
  // needs to be a final consumer and the group to use U.
  if (e.naoContribuinte == 1 || (f == "U" && contribuinteFinal)) {
    f = "U";
    double base = e.baseIcms;
    escreve("BASE_CALCULO_ICMS_UF_DESTINO", base);
    double efetiva = reducao > 0 ? R2(base - base * reducao / 100) : base;
    // The difference between the destination's tax and the invoice's own ICMS. With a base of
    // 1000, 18% and an ICMS of 120 it is 60; a 10% reduction lowers the base to 900 and the
    // difference to 162 - 120 = 42.
    double d = R2(destino / 100 * efetiva) - e.valorIcms;
    valorDestino = R2(partilha / 100 * d);
    escreve("VALOR_ICMS_INTER_UF_DESTINO", valorDestino);
    escreve("VALOR_ICMS_INTER_UF_REM", R2(d * (100 - partilha) / 100));
    // the fund on the unreduced base
    escreve("VALOR_COMBATE_POBREZA", fundo > 0 ? R2(fundo / 100 * base) : 0);
  } else if (f == "D" && contribuinteFinal) {
    if (destino >= 100) {
      // Percentages and rates were already queued above, so they are dropped to keep a refusal
      // free of writes.
      r.atribuicoes.clear();
      r.recusa = kRecusaAliquotaDestinoDifal;
      return r;
    }
    // (a sharing of null or 0 is 100 here: null was made 100 above, and 0
    // or less ended the computation)
    double v = a2(e.valorTotal - e.valorIcms);
    if (reducao > 0) v = a2(v - reducao * v / 100);
    double l = (destino + fundo) / 100;
    // Rate and fund together can reach 100%, as with 99 and 2. The fund then stays out of the
    // divisor, which keeps 1 - l above zero.
    if (l >= 1 && destino < 100) l = destino / 100;
    double base = a2(v / (1 - l));
    escreve("BASE_CALCULO_ICMS_UF_DESTINO", base);
    double t = a2(l * base);
    double i = a2(aliquotaIcms * e.valorTotal / 100);
    // the fund on the item's total
    double valorFundo = fundo > 0 ? a2(fundo / 100 * e.valorTotal) : 0;
    escreve("VALOR_COMBATE_POBREZA", valorFundo);
    double d = t - i;
    valorDestino = a2((d - valorFundo) * partilha / 100);
    escreve("VALOR_ICMS_INTER_UF_DESTINO", valorDestino);
    // The sender's part is what remains after the rounded destination part, not a second
    // percentage, so the two parts do not drift from the total through separate rounding.
    escreve("VALOR_ICMS_INTER_UF_REM", a2(d - valorFundo - valorDestino));
  } else {
    for (const char* c : {"BASE_CALCULO_ICMS_UF_DESTINO", "VALOR_ICMS_INTER_UF_DESTINO", "VALOR_ICMS_INTER_UF_REM",
                          "VALOR_COMBATE_POBREZA"})
      escreve(c, 0);
    // Must be read before f is overwritten: the notice depends on the group's own form, not on the
    // N recorded for the item.
    r.informaSemDifal = f == "N" || f.empty();
    f = "N";
    return termina();
  }
  // A destination value that comes out as 0 records the item as N, though the columns computed
  // above stay in the list.
  if (valorDestino == 0) f = "N";
  return termina();
}

bool PerguntaRecalculoDifal(double remetente, double destino, double combatePobreza) {
  return remetente > 0 || destino > 0 || combatePobreza > 0;
}

bool NaturezaComDifal(const std::string& codigo) {
  return !codigo.empty() && std::string("6,7").find(codigo[0]) != std::string::npos;
}

// --- monophasic fuel ICMS ----------------------------------------------------------------------

std::string SufixoSituacao(const std::string& situacao) {
  // A code such as "060" gives "60". The length test also keeps the unsigned subtraction from
  // wrapping on shorter texts.
  return situacao.size() <= 2 ? situacao : situacao.substr(situacao.size() - 2);
}

namespace {

using L = Liga;

// By the situation's suffix; the last two rows are the other monophasic
// codes and the ordinary situations.
const HabilitacaoMonofasica kHabilitacoes[] = {
    {"02", L::mantem, L::desliga, L::desliga, L::desliga, L::desliga, L::desliga, L::desliga},
    {"15", L::mantem, L::desliga, L::desliga, L::desliga, L::liga, L::desliga, L::desliga},
    {"53", L::mantem, L::desliga, L::liga, L::desliga, L::desliga, L::desliga, L::desliga},
    {"61", L::desliga, L::desliga, L::desliga, L::desliga, L::desliga, L::liga, L::desliga},
    {"monofásica, outro código", L::mantem, L::mantem, L::mantem, L::mantem, L::mantem, L::mantem, L::mantem},
    {"não monofásica", L::liga, L::mantem, L::mantem, L::liga, L::desliga, L::desliga, L::desliga},
};

const char* const kTodasMonofasicas[] = {"QBCMONORETEN", "ADREMICMSRETEN", "VICMSMONORETEN", "QBCMONORET",
                                         "ADREMICMSRET", "VICMSMONORET",   "VICMSMONOOP",    "VICMSMONODIF"};

// The presets of one situation kind: what it sets from the group's rates,
// the monophasic columns it zeroes and whether the ad rem reduction reason
// goes back to 9.
struct PresetMonofasico {
  const char* sufixo;  // nullptr: an ordinary situation
  void (*preset)(const AliquotasMonofasicas&, Atribuicoes&);
  std::vector<const char*> zera;
  bool motivo9;
};

void Poe(Atribuicoes& r, const char* coluna, double v) { r.push_back({coluna, core::Variant(v)}); }

// Defined ahead of kPresets because that table copies it while being initialised, and objects of
// one source file are initialised in order of definition.
const std::vector<const char*> kOitoMonofasicas(std::begin(kTodasMonofasicas), std::end(kTodasMonofasicas));

// A column that a preset sets must not be in the same row's zero list: PresetsMonofasicos appends
// the zeros after the preset, so the zero would come later. That is why "15" omits ADREMICMSRETEN
// and "61" omits ADREMICMSRET.
const PresetMonofasico kPresets[] = {
    {nullptr, [](const AliquotasMonofasicas&, Atribuicoes& r) { Poe(r, "ALIQUOTA_ICMS_NFE", 0); }, kOitoMonofasicas,
     true},
    {"02", [](const AliquotasMonofasicas& a, Atribuicoes& r) { Poe(r, "ALIQUOTA_ICMS_NFE", a.adRemIcms); },
     kOitoMonofasicas, true},
    {"15",
     [](const AliquotasMonofasicas& a, Atribuicoes& r) {
       // The ad rem rate net of its reduction: 1.20 with a reduction of 10% gives 1.08.
       Poe(r, "ALIQUOTA_ICMS_NFE", a.adRemIcms - a.adRemIcms * a.reducaoAdRem / 100);
       Poe(r, "ADREMICMSRETEN", FatorDestino(a.destino) * a.adRemIcms);
       Poe(r, "ALIQUOTA_REDUCAO", a.reducaoAdRem);
       // The product group's own reason is kept here, which is why this row's motivo9 is false.
       r.push_back({"MOTREDADREM", core::Variant(a.motivoReducaoAdRem)});
       Poe(r, "PERCENTUAL_INDICE_MISTURA", a.indiceMistura);
     },
     {"QBCMONORET", "ADREMICMSRET", "VICMSMONORET", "VICMSMONOOP", "VICMSMONODIF"}, false},
    {"53",
     [](const AliquotasMonofasicas& a, Atribuicoes& r) {
       Poe(r, "ALIQUOTA_ICMS_NFE", a.adRemIcms);
       Poe(r, "ALIQUOTA_REDUCAO", a.reducaoAdRem);
       Poe(r, "ICMS_DIFERIDO", a.icmsDiferido);
     },
     kOitoMonofasicas, true},
    {"61",
     [](const AliquotasMonofasicas& a, Atribuicoes& r) {
       Poe(r, "ALIQUOTA_ICMS_NFE", 0);
       Poe(r, "ADREMICMSRET", a.adRemRetidoAnteriormente);
     },
     {"QBCMONORETEN", "ADREMICMSRETEN", "VICMSMONORETEN", "VICMSMONOOP", "VICMSMONODIF"}, true},
};

// The diesel products whose retention amount takes the destination share.
const char* const kAnpDestino[] = {"420102004", "420102005", "420105001"};

// Reads the whole text as a number: "02" gives 2, while an empty text or one with anything after
// the digits gives 0.
int CodigoInteiro(const std::string& sufixo) {
  std::string t = core::Trim(sufixo);
  if (t.empty()) return 0;
  char* fim = nullptr;
  long v = std::strtol(t.c_str(), &fim, 10);
  return fim && *fim == '\0' ? static_cast<int>(v) : 0;
}

}  // namespace

// Rows are found by position: the first four are matched by number, row 4 is for other monophasic
// codes and row 5 for ordinary situations. Reordering the table means changing these indexes.
const HabilitacaoMonofasica& HabilitaCamposMonofasicos(bool monofasica, int codigo) {
  if (!monofasica) return kHabilitacoes[5];
  for (int i = 0; i < 4; ++i)
    if (CodigoInteiro(kHabilitacoes[i].nome) == codigo) return kHabilitacoes[i];
  return kHabilitacoes[4];
}

Atribuicoes PresetsMonofasicos(bool monofasica, const std::string& sufixo, const AliquotasMonofasicas& a) {
  const PresetMonofasico* p = nullptr;
  // The null suffix marks the ordinary row and is tested before the comparison, since a
  // std::string must not be compared with a null pointer.
  for (const PresetMonofasico& c : kPresets)
    if (monofasica ? c.sufixo && sufixo == c.sufixo : !c.sufixo) p = &c;
  Atribuicoes r;
  if (!p) return r;  // another monophasic suffix: nothing
  p->preset(a, r);
  if (p->motivo9) r.push_back({"MOTREDADREM", core::Variant(9)});
  for (const char* c : p->zera) Poe(r, c, 0);
  return r;
}

// 60 and 0.6 both give 0.6. Exactly 1 is taken as the whole, not as 1%.
double FatorDestino(double destino) { return destino > 1 ? destino / 100 : destino; }

double ValorAdRem(double adRem, double quantidade) { return R2(adRem * quantidade); }

// An ordinary situation, or a monophasic suffix without a branch here, returns an empty list and
// leaves the item unchanged.
ResultadoMonofasico CalculaIcmsMonofasico(const EntradaIcmsMonofasico& e) {
  ResultadoMonofasico r;
  if (!e.monofasica) return r;
  Atribuicoes& a = r.atribuicoes;
  const double q = e.quantidade;
  if (e.sufixo == "02") {
    Poe(a, "BASE_CALCULO_ICMS", q);
    Poe(a, "VALOR_ICMS_NFE", R2(e.aliquotaIcms * q));
  } else if (e.sufixo == "15") {
    // Checked before anything is queued, because the retention quantity divides by 1 - index /
    // 100.
    if (e.indiceMistura >= 100) {
      r.recusa = "O índice de mistura do produto deve ser menor que 100%!";
      return r;
    }
    double base = R2(q - q * e.indiceMistura / 100);
    Poe(a, "BASE_CALCULO_ICMS", base);
    Poe(a, "VALOR_ICMS_NFE", R2(e.aliquotaIcms * base));
    // Grosses the rounded base back up and takes the blended part. With 1000 units and an index of
    // 20, the base is 800, 800 / 0.8 is 1000 again, and 20% of it gives 200.
    double quantidadeRetencao = R2(base / (1 - e.indiceMistura / 100) * e.indiceMistura / 100);
    Poe(a, "QBCMONORETEN", quantidadeRetencao);
    double retencao = ValorAdRem(e.adRemRetencao, quantidadeRetencao);
    std::string anp = core::Trim(e.codigoProdutoAnp);
    for (const char* c : kAnpDestino)
      if (anp == c) retencao *= FatorDestino(e.percentualDestino);  // not rounded again
    Poe(a, "VICMSMONORETEN", retencao);
  } else if (e.sufixo == "53") {
    Poe(a, "BASE_CALCULO_ICMS", q);
    double operacao = R2(e.aliquotaIcms * q);
    Poe(a, "VICMSMONOOP", operacao);
    // The deferred part is taken from the rounded operation value, so the final ICMS is the
    // difference of two amounts already in cents: 1200 deferred by 50% leaves 600.
    double diferido = e.icmsDiferido > 0 ? R2(e.icmsDiferido / 100 * operacao) : 0;
    Poe(a, "VICMSMONODIF", diferido);
    Poe(a, "VALOR_ICMS_NFE", R2(operacao - diferido));
  } else if (e.sufixo == "61") {
    // The tax was retained earlier, so the item's own base and ICMS are zero and the quantity goes
    // to the retained columns instead.
    Poe(a, "BASE_CALCULO_ICMS", 0);
    Poe(a, "VALOR_ICMS_NFE", 0);
    Poe(a, "QBCMONORET", q);
    Poe(a, "VICMSMONORET", ValorAdRem(e.adRemRetido, q));
  }
  return r;
}

// --- PIS/COFINS ---------------------------------------------------------------------------------

std::optional<double> ValorPisCofins(double base, double aliquota, bool saiDaBase) {
  // Leaving the rate gives a value in every case, so a rate set to 0 brings the amount to 0.
  // Leaving the base does so only under a positive rate.
  if (!saiDaBase) return aliquota * base / 100;
  if (aliquota > 0 && base > 0) return aliquota * base / 100;
  // a base taken to 0 under a rate leaves no value, not the old one
  if (aliquota > 0 && base == 0) return 0.0;
  // Reached with no positive rate or with a negative base: the caller keeps the value the item
  // had.
  return std::nullopt;
}

}  // namespace nf::notas::calculo
