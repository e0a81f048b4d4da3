// The billing item editor's computations.
#include "invoices/CalculosItemFaturamento.h"

#include <cmath>

#include "invoices/EdicaoCampos.h"
#include "platform/core/Text.h"

namespace nf::notas::calculo {

namespace {

// Computes what the billing item editor writes back: the item total, the taxable quantity, the
// ICMS and ST values and the effects of the tax situations. The functions keep no state and do not
// call one another, so the caller carries results between them, such as the rate and deferral
// chosen from the group row into the ICMS value. Null columns read as 0 only once a choice between
// columns is made, because some choices fall back on null. The situation rules return ordered
// assignments and control states for the caller to apply.
double Nulo0(const std::optional<double>& v) { return v.value_or(0); }

}  // namespace

double ValorTotalItem(const EntradaValorTotal& e) {
  // Both conditions are needed: a "P" item of a company that is not a meat company still goes by
  // quantity. For a meat company, 12.5 at 8.00 is 100, and a 10 % discount leaves 90.
  double bruto = e.frigorifico && e.tipoUnidade == "P" ? e.valorUnitario * e.peso : e.quantidade * e.valorUnitario;
  double total = bruto - bruto * e.desconto / 100;
  // nearbyint in the default rounding mode takes halves to the even neighbour.
  return std::nearbyint(total * 100) / 100;
}

double QuantidadeTributavel(const std::string& unidadeItem, const std::string& unidadeTributavel,
                            double quantidade) {
  std::string u = core::UpperCase(unidadeItem);
  const std::string& t = unidadeTributavel;
  // Only the item's unit is upper-cased, so a taxable unit in lower case matches no conversion.
  // Returning here keeps a quantity of 0 or less out of the table, even for the pair that gives 0.
  if (u == t || quantidade <= 0) return quantidade;
  struct Conversao {
    const char* item;
    const char* tributavel;
    double (*converte)(double);
  };
  // The direction matters: an item in MC with taxable unit KG gives 0, while one in KG with
  // taxable unit MC finds no row and keeps its quantity. 1500 KG become 1.5 TON.
  static const Conversao kConversoes[] = {
      {"KG", "TON", [](double q) { return q / 1000; }},
      {"KG", "G", [](double q) { return q * 1000; }},
      {"MC", "KG", [](double) { return 0.0; }},
  };
  for (const Conversao& c : kConversoes)
    if (u == c.item && t == c.tributavel) return c.converte(quantidade);
  return quantidade;
}

EscolhaGrupoIcms EscolheGrupoIcms(const LinhaGrupoIcms& l, int s, int c) {
  int x = static_cast<int>(Nulo0(l.possuiExcecaoSimplesNacional));
  // Tested ahead of the consumer flag, so a Simples buyer with the exception gets the Simples
  // columns even as a final consumer.
  bool simplesComExcecao = s == 1 && x == 1;
  auto escolhe = [&](const std::optional<double>& comum, const std::optional<double>& simples,
                     const std::optional<double>& consumidor) {
    // A null Simples column gives 0 and does not fall back to the ordinary one. The consumer
    // column below does: with an ordinary 18, a null consumer rate gives 18, but a stored 0 gives
    // 0.
    if (simplesComExcecao) return Nulo0(simples);
    if (c == 1) return Nulo0(consumidor ? consumidor : comum);
    return Nulo0(comum);
  };
  EscolhaGrupoIcms r;
  r.aliquota = escolhe(l.aliquota, l.aliquotaSimplesNacional, l.aliquotaConsumidorFinal);
  r.reducao = escolhe(l.reducao, l.reducaoSimplesNacional, l.reducaoConsumidorFinal);
  // This chain is stricter than the one for the rate: with S = 1, C = 0 and an exception flag of
  // 2, the rate comes from the ordinary column but the deferral ends at 0.
  if (simplesComExcecao)
    r.icmsDiferido = Nulo0(l.icmsDiferidoSimplesNacional);
  else if (s == 1 && c == 0 && x == 0)
    r.icmsDiferido = Nulo0(l.icmsDiferido);
  else if (c == 1)
    r.icmsDiferido = Nulo0(l.icmsDiferidoConsumidorFinal ? l.icmsDiferidoConsumidorFinal : l.icmsDiferido);
  else if (s == 0 && c == 0)
    r.icmsDiferido = Nulo0(l.icmsDiferido);
  else
    r.icmsDiferido = 0;
  return r;
}

double ValorIcms(double aliquota, double base, double icmsDiferido) {
  double valor = aliquota * base / 100;
  // A deferral of 100 brings the value to 0; one above 100 would turn its sign.
  return (1 - icmsDiferido / 100) * valor;
}

std::optional<double> ValorIcmsSt(const EntradaIcmsSt& e) {
  if (e.aliquotaSt <= 0) return std::nullopt;
  double proprio = e.aliquotaIcms / 100 * e.baseIcms;
  // The annulled share is not deducted, so it raises the ST. At 18 % of 1400 the ST is 252; an own
  // ICMS of 12 % on 1000 is 120, and annulling 25 % leaves 90 to deduct, giving 162.
  return e.aliquotaSt / 100 * e.baseSt - (proprio - proprio * e.anulacaoProporcional / 100);
}

double ValorMercadoria(const std::string& tipoUnidade, double peso, double quantidade, double valorUnitario,
                       double valorUnitarioPauta) {
  // The unit type alone decides here, without the meat-company condition of ValorTotalItem, and no
  // discount is taken.
  double q = tipoUnidade == "P" ? peso : quantidade;
  // The guideline price acts as a floor: 10 units at 4.50 with a guideline of 5.00 give 50, and a
  // guideline of 0 leaves a positive price alone.
  double preco = valorUnitario < valorUnitarioPauta ? valorUnitarioPauta : valorUnitario;
  return q * preco;
}

EfeitoSituacao RegrasSituacao(const EntradaSituacao& e) {
  EfeitoSituacao r;
  auto zera = [&](const char* coluna) { r.atribuicoes.push_back({coluna, core::Variant(0.0)}); };
  auto controle = [&](Controle c, bool habilitado, ui::TColor corDesabilitado) {
    r.controles.push_back({c, habilitado, habilitado ? ui::clWindow : corDesabilitado});
  };
  const SituacaoIcms& s = e.icms;

  // deferral
  if (s.diferimento != 1) {
    zera("ICMS_DIFERIDO");
    controle(Controle::diferido, false, kClMenu);
  } else {
    controle(Controle::diferido, true, kClMenu);
    // The group's deferral fills in only for 0, so one already entered is kept.
    if (e.icmsDiferido == 0) r.atribuicoes.push_back({"ICMS_DIFERIDO", core::Variant(e.icmsDiferidoGrupo)});
  }
  // Written for every situation, so an untaxed one, or one without a row, replaces the type the
  // item had.
  r.atribuicoes.push_back({"CODIGO_TIPO_TRIBUTACAO_ICMS", core::Variant(s.tipoTributacao)});

  // PIS/COFINS rates
  bool aliquotasPis = e.tipoPis == 1 || e.tipoPis == 3;
  controle(Controle::aliquotaPis, aliquotasPis, ui::clBtnFace);
  controle(Controle::aliquotaCofins, aliquotasPis, ui::clBtnFace);
  if (!aliquotasPis)
    for (const char* c : {"VALOR_PIS_NFE", "VALOR_COFINS_NFE", "ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS"})
      zera(c);

  // revenue nature
  controle(Controle::naturezaReceita, e.obrigaNaturezaReceita, kClMenu);
  if (!e.obrigaNaturezaReceita)
    for (const char* c : {"ID_NATUREZA_RECEITA_PIS_COFINS", "CODIGO_NATUREZA_RECEITA", "DESCRICAO_NATUREZA_RECEITA_PC"})
      r.atribuicoes.push_back({c, core::Variant::Null()});

  // ICMS rate and reduction
  if (s.tipoTributacao == 1) {
    controle(Controle::reducao, s.tipoReducao != 0, kClInactiveBorder);
    // A taxed situation without reduction must also drop the reduction entered before, hence the
    // reset flag along with the column.
    if (s.tipoReducao == 0) {
      zera("ALIQUOTA_REDUCAO");
      r.zeraAnteriores = true;
    }
    controle(Controle::aliquotaIcms, true, kClInactiveBorder);
  } else {
    controle(Controle::aliquotaIcms, false, kClInactiveBorder);
    controle(Controle::reducao, false, kClInactiveBorder);
    for (const char* c : {"ALIQUOTA_ICMS_NFE", "ALIQUOTA_REDUCAO", "VALOR_ICMS_NFE"}) zera(c);
    r.zeraAnteriores = true;
  }

  // ST with credit
  if (s.substituicao != 1) {
    for (Controle c : {Controle::modalidadeSt, Controle::baseSt, Controle::valorSt, Controle::aliquotaSt,
                       Controle::reducaoSt, Controle::anulacao})
      controle(c, false, kClInactiveBorder);
    for (const char* c : {"BASE_CALCULO_ICMS_ST", "VALOR_ICMS_ST", "ALIQUOTA_ICMS_ST", "ALIQUOTA_REDUCAO_ICMS_ST",
                          "ANULACAO_PROPORCIONAL"})
      zera(c);
  } else if (s.tipoTributacao == 1) {
    controle(Controle::reducaoSt, s.tipoReducao != 0, kClInactiveBorder);
    if (s.tipoReducao == 0) zera("ALIQUOTA_REDUCAO_ICMS_ST");
    r.modalidadeStDaIcms = true;
    for (Controle c : {Controle::aliquotaSt, Controle::modalidadeSt, Controle::baseSt, Controle::valorSt,
                       Controle::anulacao})
      controle(c, true, kClInactiveBorder);
  } else {
    // The ST base is not among the columns zeroed here, unlike in the case without ST, so the item
    // keeps it although its edit is disabled.
    r.modalidadeStDaIcms = true;
    for (Controle c : {Controle::aliquotaSt, Controle::reducaoSt, Controle::modalidadeSt, Controle::baseSt,
                       Controle::valorSt, Controle::anulacao})
      controle(c, false, kClInactiveBorder);
    for (const char* c : {"ALIQUOTA_ICMS_ST", "ALIQUOTA_REDUCAO_ICMS_ST", "VALOR_ICMS_ST", "ANULACAO_PROPORCIONAL"})
      zera(c);
  }
  return r;
}

bool SituacaoMonofasica(const std::string& situacao) {
  // The codes are compared as exact text with their leading zeros, so "02" or "2" does not match.
  return situacao == "002" || situacao == "015" || situacao == "053" || situacao == "061";
}

}  // namespace nf::notas::calculo
