// The manual item editor's relief, ST, presets and situation rules.
#include "invoices/CalculosItemAvulsa.h"

#include "invoices/EdicaoCampos.h"
#include "platform/core/Text.h"
#include "runtime/TextHelpers.h"

namespace nf::notas::calculo::avulsa {

namespace {

// Turns records of item, invoice and tax-situation data into the values the manual item editor
// writes back, without keeping any state between calls. The relief calculation runs in a
// short-lived object that picks one rule and gathers column assignments in a list; an empty list
// means the item keeps what it has. The situation rules build two ordered lists, column
// assignments and control states, where a later entry can override an earlier one for the same
// control, so the caller must apply them in order. Unit conversion defers to the shared function
// after one check of its own.
core::Variant TextoOuNulo(const std::string& t) { return t.empty() ? core::Variant::Null() : core::Variant(t); }

}  // namespace

// --- ICMS relief ---------------------------------------------------------------------------------

double BaseDesoneracao(const EntradaBaseDesoneracao& e) {
  if (!e.notaEncontrada) return 0;
  if (e.notaComplemento == 1) return e.valorTotal;
  // A discount or a coupon sends a point-of-sale invoice on to the gross value below.
  if (!e.pontoVenda.empty() && e.idCupom.empty() && e.descontoValor == 0) return e.valorTotal;
  // Trimmed and upper-cased, so " kg " also goes by weight: 12.5 weighed at 4.00 gives 50,
  // whatever the quantity. The discount is not taken off here.
  double medida = core::UpperCase(core::Trim(e.unidade)) == "KG" ? e.peso : e.quantidade;
  return medida * e.valorUnitario;
}

namespace {

// Keeps references to the caller's record and callbacks, so it must not outlive the call that
// builds it. Calcula appends to r_ without clearing it, so one object serves one calculation.
class Desoneracao {
public:
  Desoneracao(const EntradaDesoneracao& e, const std::function<double()>& base,
              const std::function<double(double)>& arredonda)
      : e_(e), base_(base), arredonda_(arredonda) {}

  Atribuicoes Calcula() {
    const EntradaDesoneracao& e = e_;
    // The validity day itself still counts. A missing validity reads as 0, so an ordinary exit
    // date falls after it and the SUFRAMA condition fails.
    bool especial = (!e.suframa.empty() && e.dataSaida <= e.dataValidadeSuframa && e.operacao != "B") ||
                    e.orgaoPublico == 1;
    if (especial || e.possuiResolucao == 0) {
      // Without a resolution the value comes from the total; a special buyer with one gets no
      // assignment. Both leave before the base callback is run.
      if (e.possuiResolucao == 0) PeloTotal();
      return r_;
    }
    double b = base_();
    // A total of 0 or less leaves an existing relief as it stands, while an ineligible item below
    // has it cleared.
    if (!(e.valorTotal > 0)) return r_;
    bool elegivel = e.exigeBeneficio == 1 && e.aliquotaDesoneracao > 0 && e.empresaPossuiBeneficio;
    if (!elegivel) {
      Limpa();
      return r_;
    }
    if (e.tipoTributacao != 1) {
      if (e.possuiResolucao == 1) Divide(b);
      return r_;
    }
    if (e.possuiResolucao != 1) return r_;
    // From here the item is taxed and has a resolution: a reduction without deferral takes the
    // reduced formula, deferral 1 the plain division, and what remains is zeroed.
    if (e.diferimento == 0 && e.tipoReducao > 0) {
      if (!(e.aliquotaDesoneracao > 0 && e.reducao > 0)) {
        Limpa();
        return r_;
      }
      if (!Divisivel()) return r_;
      double ad = e.aliquotaDesoneracao / 100;
      // With b 1000, AD 20 and a reduction of 50 this is 1000 x 0.9 / 0.8 - 1000 = 125. A
      // reduction of 100 gives 250, the same as Divide. The division needs the Divisivel test
      // above.
      double v = b * (1 - ad * (1 - e.reducao / 100)) / (1 - ad) - b;
      if (v > 0)
        ComMotivo(v);
      else
        Zera();
    } else if (e.diferimento != 1) {
      Zera();
    } else {
      Divide(b);
    }
    return r_;
  }

private:
  void Escreve(const char* coluna, const core::Variant& v) { r_.push_back({coluna, v}); }

  // Steps 1 and 2: AD % of the total, to cents; the motive stays.
  void PeloTotal() {
    if (e_.exigeBeneficio == 1 && e_.valorTotal > 0)
      Escreve("VALOR_DESONERACAO", core::Variant(arredonda_(e_.aliquotaDesoneracao * e_.valorTotal / 100)));
  }
  // A relief rate of 100 or more has no value by division.
  bool Divisivel() const { return e_.aliquotaDesoneracao < 100; }
  // Takes b as what is left once the relief is out: b / (1 - ad) restores the gross and ad is its
  // share. With b 800 and AD 20 the gross is 1000 and the relief 200, stored unrounded. A result
  // of 0 is written too, but leaves the motive and the adjustment code alone.
  void Divide(double b) {
    if (!Divisivel()) return;
    double ad = e_.aliquotaDesoneracao / 100;
    double v = b / (1 - ad) * ad;
    Escreve("VALOR_DESONERACAO", core::Variant(v));
    if (v > 0) Motivo();
  }
  void ComMotivo(double v) {
    Escreve("VALOR_DESONERACAO", core::Variant(v));
    Motivo();
  }
  void Motivo() {
    Escreve("MOTIVO_DESONERACAO_ICMS", core::Variant(9));
    Escreve("COD_AJUSTE_ICMS_DESONERADO", TextoOuNulo(e_.codigoAjuste));
  }
  // Writes its three columns whatever the item holds, so that no motive or code stays behind
  // without a value.
  void Zera() {
    Escreve("VALOR_DESONERACAO", core::Variant(0.0));
    Escreve("MOTIVO_DESONERACAO_ICMS", core::Variant::Null());
    Escreve("COD_AJUSTE_ICMS_DESONERADO", core::Variant::Null());
  }
  // Clearing touches only a relief above 0.
  void Limpa() {
    if (e_.valorDesoneracao > 0) Zera();
  }

  const EntradaDesoneracao& e_;
  const std::function<double()>& base_;
  const std::function<double(double)>& arredonda_;
  Atribuicoes r_;
};

}  // namespace

Atribuicoes CalculaDesoneracao(const EntradaDesoneracao& e, const std::function<double()>& base,
                               const std::function<double(double)>& arredondaValores) {
  return Desoneracao(e, base, arredondaValores).Calcula();
}

// --- ICMS ST -----------------------------------------------------------------------------------

std::optional<double> ValorIcmsSt(double baseSt, double reducaoSt, double aliquotaSt, double valorIcms) {
  // No value is different from 0 here: the caller keeps the ST value the item has.
  if (!(aliquotaSt > 0)) return std::nullopt;
  // Base 1000 reduced by 10 % is 900, at 18 % gives 162, less an own ICMS of 120 leaves 42. An own
  // ICMS above the ST makes it negative.
  return (baseSt - reducaoSt * baseSt / 100) * aliquotaSt / 100 - valorIcms;
}

// --- the monophasic presets ----------------------------------------------------------------------

Atribuicoes PresetsDoItemAvulso(Atribuicoes presets, const std::string& sufixo) {
  for (Atribuicao& a : presets) {
    if (a.coluna == "ALIQUOTA_REDUCAO") a.coluna = "REDUCAO_BASE_ICMS";
    // Nulls are skipped so that an empty preset stays null and does not become a number.
    if (sufixo == "15" && (a.coluna == "ALIQUOTA_ICMS_NFE" || a.coluna == "ADREMICMSRETEN") && !a.valor.IsNull())
      a.valor = core::Variant(Arredonda(4, a.valor.AsFloat()));
  }
  return presets;
}

double QuantidadeTributavel(const std::string& unidadeItem, const std::string& unidadeTributavel,
                            double quantidade) {
  std::string u = core::UpperCase(unidadeItem);
  // The shared conversion returns such a quantity unchanged, so -5 KG against TON would stay -5;
  // here it gives 0.
  if (quantidade <= 0 && u == "KG" && (unidadeTributavel == "TON" || unidadeTributavel == "G")) return 0;
  // The qualifier is needed: an unqualified call would find this same function and recurse without
  // end.
  return calculo::QuantidadeTributavel(unidadeItem, unidadeTributavel, quantidade);
}

// --- tax situations ----------------------------------------------------------------------------

bool SituacaoTransferencia(const std::string& codigo) { return codigo == "090" || codigo == "90"; }

EfeitoSituacao RegrasSituacao(const EntradaSituacao& e) {
  EfeitoSituacao r;
  const SituacaoIcms& s = e.icms;
  // The colour passed in shows only while the control is disabled; an enabled one takes the window
  // colour.
  auto controle = [&](Controle c, bool habilitado, ui::TColor cor) {
    r.controles.push_back({c, habilitado, habilitado ? ui::clWindow : cor});
  };
  auto zera = [&](const char* coluna) { r.atribuicoes.push_back({coluna, core::Variant(0.0)}); };

  // 1. deferral
  if (s.diferimento != 1) {
    zera("ICMS_DIFERIDO");
    controle(Controle::diferido, false, kClMenu);
  } else {
    controle(Controle::diferido, true, kClMenu);
    // A deferral already on the item wins over the group's; only 0 counts as empty.
    if (e.icmsDiferido == 0) r.atribuicoes.push_back({"ICMS_DIFERIDO", core::Variant(e.icmsDiferidoGrupo)});
  }

  // 3. PIS/COFINS rates
  bool aliquotasPis = e.tipoPis == 1 || e.tipoPis == 3;
  controle(Controle::aliquotaPis, aliquotasPis, ui::clBtnFace);
  controle(Controle::aliquotaCofins, aliquotasPis, ui::clBtnFace);
  if (!aliquotasPis)
    for (const char* c : {"VALOR_PIS_NFE", "VALOR_COFINS_NFE", "ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS"})
      zera(c);

  // 4. revenue nature
  controle(Controle::naturezaReceita, e.obrigaNaturezaReceita, kClMenu);
  if (!e.obrigaNaturezaReceita)
    for (const char* c : {"ID_NATUREZA_RECEITA_PIS_COFINS", "CODIGO_NATUREZA_RECEITA", "DESCRICAO_NATUREZA_RECEITA_PC"})
      r.atribuicoes.push_back({c, core::Variant::Null()});

  // 5. ICMS rate and reduction; a transfer invoice keeps a rate it has
  if (s.tipoTributacao == 1) {
    controle(Controle::aliquotaIcms, true, kClInactiveBorder);
    controle(Controle::reducao, s.tipoReducao != 0, kClInactiveBorder);
  } else {
    controle(Controle::aliquotaIcms, false, kClInactiveBorder);
    controle(Controle::reducao, false, kClInactiveBorder);
    // A transfer with a rate above 0 keeps its rate, value and reduction, and the earlier values
    // are not reset either.
    if (!(e.transferenciaIcms && e.aliquotaIcms > 0)) {
      for (const char* c : {"ALIQUOTA_ICMS_NFE", "VALOR_ICMS_NFE", "REDUCAO_BASE_ICMS"}) zera(c);
      r.zeraAnteriores = true;
    }
  }

  // 6. ST
  if (s.substituicao == 1 && s.tipoTributacao == 1) {
    controle(Controle::reducaoSt, s.tipoReducao != 0, kClInactiveBorder);
    if (s.tipoReducao == 0) zera("REDUCAO_BASE_ICMS_ST");
    r.modalidadeStDaIcms = true;
    for (Controle c : {Controle::aliquotaSt, Controle::modalidadeSt, Controle::baseSt, Controle::valorSt})
      controle(c, true, kClInactiveBorder);
  } else if (s.substituicao == 1) {
    // ST on an untaxed situation leaves BASE_CALCULO_ICMS_ST alone; the branch without ST zeroes
    // it as well.
    r.modalidadeStDaIcms = true;
    for (Controle c :
         {Controle::aliquotaSt, Controle::reducaoSt, Controle::modalidadeSt, Controle::baseSt, Controle::valorSt})
      controle(c, false, kClInactiveBorder);
    for (const char* c : {"ALIQUOTA_ICMS_ST", "REDUCAO_BASE_ICMS_ST", "VALOR_ICMS_ST"}) zera(c);
  } else {
    for (Controle c :
         {Controle::modalidadeSt, Controle::baseSt, Controle::valorSt, Controle::aliquotaSt, Controle::reducaoSt})
      controle(c, false, kClInactiveBorder);
    for (const char* c : {"BASE_CALCULO_ICMS_ST", "ALIQUOTA_ICMS_ST", "REDUCAO_BASE_ICMS_ST", "VALOR_ICMS_ST"})
      zera(c);
  }

  // 7. ICMS base and value
  if (e.transferenciaIcms && SituacaoTransferencia(e.codigoIcms)) {
    for (Controle c : {Controle::baseIcms, Controle::aliquotaIcms, Controle::valorIcms})
      controle(c, true, ui::clBtnFace);
  } else if (e.notaComplemento == 1) {
    controle(Controle::modalidadeIcms, true, ui::clBtnFace);
    controle(Controle::baseIcms, true, ui::clBtnFace);
    // A complementary invoice can always edit the base, but the value only when the situation is
    // taxed.
    controle(Controle::valorIcms, s.tipoTributacao == 1, ui::clBtnFace);
  } else {
    for (Controle c : {Controle::modalidadeIcms, Controle::baseIcms, Controle::valorIcms})
      controle(c, false, ui::clBtnFace);
  }
  return r;
}

}  // namespace nf::notas::calculo::avulsa
