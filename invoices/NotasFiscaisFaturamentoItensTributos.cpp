// The billing item editor's tax situations (their checks, exits, searches
// and the ST-group enabling) and its ICMS, ST and reduction computations.
#include "invoices/CalculosItemFaturamento.h"
#include "invoices/NotasFiscaisDetalhe.h"
#include "invoices/NotasFiscaisFaturamentoItensDetalhe.h"
#include "invoices/NotasFiscaisFaturamentoItensSql.h"
#include "forms/PesquisaGlobal.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::notas {

namespace {

using consulta::Inteiro;
using consulta::Numero;
using consulta::Prepara;
using consulta::Texto;
namespace sqlf = sql::faturamento;
using calculo::Controle;

// The situation's row; nullopt when the code has none (an empty code is
// never looked up).
struct LinhaSituacao {
  // Stays at its defaults unless the query returned a DIFERIMENTO column. Read it only from a row
  // that SituacaoIcms produced.
  calculo::SituacaoIcms icms;
  int tipoTributacao = 0;
  core::Variant descricao = core::Variant::Null();
};

// One reader serves the three situation tables, which differ in statement, query name and
// parameter. An empty code and an unknown code both give nullopt, so a caller that must tell them
// apart has to test the code itself, as DBEdit47Exit does.
std::optional<LinhaSituacao> LeSituacao(const char* sql, const char* nome, const char* parametro,
                                        const std::string& codigo) {
  if (codigo.empty()) return std::nullopt;
  db::TQuery q;
  Prepara(q, nome, sql);
  q.ParamByName(parametro).SetAsString(codigo);
  q.Open();
  if (q.IsEmpty()) return std::nullopt;
  LinhaSituacao l;
  l.tipoTributacao = Inteiro(q, "CODIGO_TIPO_TRIBUTACAO");
  l.descricao = q.FieldByName("DESCRICAO").Value();
  // FindField probes for the column first, so a query that lacks the ICMS columns still yields its
  // kind and description, with l.icms left at its defaults.
  if (q.FindField("DIFERIMENTO")) {
    l.icms = {.tipoTributacao = l.tipoTributacao,
              .diferimento = Inteiro(q, "DIFERIMENTO"),
              .tipoReducao = Inteiro(q, "CODIGO_TIPO_REDUCAO"),
              .substituicao = Inteiro(q, "SUBSTITUICAO_TRIBUTARIA")};
  }
  return l;
}

std::optional<LinhaSituacao> SituacaoIcms(const std::string& c) {
  return LeSituacao(sqlf::SituacaoIcms, "Q_SituacaoIcms", "CODIGO_SITUACAO_TRIBUTARIA", c);
}
std::optional<LinhaSituacao> SituacaoIpi(const std::string& c) {
  return LeSituacao(sqlf::SituacaoIpi, "Q_SituacaoIpi", "CODIGO_SITUACAO_IPI", c);
}
std::optional<LinhaSituacao> SituacaoPisCofins(const std::string& c) {
  return LeSituacao(sqlf::SituacaoPisCofins, "Q_SituacaoPisCofins", "CODIGO_SITUACAO_PIS_COFINS", c);
}

// With no row the result is Null, so storing it clears the description of the previous code
// instead of leaving it beside the new one.
core::Variant Descricao(const std::optional<LinhaSituacao>& l) { return l ? l->descricao : core::Variant::Null(); }

// Enabled state and colour change together here. The caller passes the disabled colour because the
// ST groups use clBtnFace and the monophasic and exoneration edits use kClMenu.
void Pinta(ui::TControl* c, bool habilita, ui::TColor corDesabilitado) {
  c->SetEnabled(habilita);
  c->Color = habilita ? ui::clWindow : corDesabilitado;
}

// The monophasic columns an ordinary situation clears.
const char* const kColunasMonofasicas[] = {"QBCMONORETEN", "ADREMICMSRETEN", "VICMSMONORETEN", "QBCMONORET",
                                           "ADREMICMSRET", "VICMSMONORET",   "VICMSMONOOP",    "VICMSMONODIF"};

}  // namespace

// --- situation rules ----------------------------------------------------------------------------------

void TF_NotasFiscaisFaturamentoItensDetalhe::verifica_situacao(const std::string& situacao_icms,
                                                               const std::string& situacao_ipi,
                                                               const std::string& situacao_cofins,
                                                               const std::string& situacao_pis) {
  // Works in three steps: gather the situation rows and the item's values into a plain input, let
  // calculo::RegrasSituacao decide, then apply its answer to the row, the remembered rates and the
  // controls. The rules themselves belong in calculo; this method only carries them out.
  db::TQuery& i = Item();
  std::optional<LinhaSituacao> icms = SituacaoIcms(situacao_icms);
  // The IPI and COFINS situations' kinds change nothing here, so they are
  // not read; the PIS situation's kind decides both rates.
  (void)situacao_ipi;
  (void)situacao_cofins;
  std::optional<LinhaSituacao> pis = SituacaoPisCofins(situacao_pis);
  // A code without a row enters the rules as a default SituacaoIcms, or as kind 0 for PIS. The
  // revenue-nature answer counts as an obligation unless it is exactly "N", so an empty answer
  // obliges too.
  calculo::EntradaSituacao e{
      .icms = icms ? icms->icms : calculo::SituacaoIcms{},
      .tipoPis = pis ? pis->tipoTributacao : 0,
      .obrigaNaturezaReceita = cabecalho_.obrigaNaturezaReceitaNTributada(situacao_pis) != "N",
      .icmsDiferido = Numero(i, "ICMS_DIFERIDO"),
      .icmsDiferidoGrupo = vicmsDiferidoGrupoICMS,
  };
  calculo::EfeitoSituacao efeito = calculo::RegrasSituacao(e);

  // These members keep the traits of the last situation checked. They are overwritten on each
  // call, also when the code had no row, so they never describe an earlier code.
  V_CodigoTipoTributacao = e.icms.tipoTributacao;
  V_Diferimento = e.icms.diferimento;
  V_CodigoTipoReducao = e.icms.tipoReducao;
  V_CodigoSituacaoTributaria = situacao_icms;
  // The assignments run before the modality test below, which must see the row as the rules leave
  // it. The ST modality is then copied from the ICMS one only where it is null, so a modality
  // already in the row is kept.
  for (const calculo::Atribuicao& a : efeito.atribuicoes) i.FieldByName(a.coluna).SetValue(a.valor);
  if (efeito.modalidadeStDaIcms && i.FieldByName("MODALIDADE_ICMS_ST").IsNull())
    i.FieldByName("MODALIDADE_ICMS_ST").SetValue(i.FieldByName("MODALIDADE_ICMS").Value());
  // Both remembered rates restart at zero, and the next change test compares against that. If the
  // row still holds a reduction of 10, DBEdit30Exit sees 10 against 0 and recomputes the
  // exoneration; if the row holds 0, it sees no change.
  if (efeito.zeraAnteriores) old_aliquota_desoneracao = old_aliquota_reducao = 0;

  // Only the controls listed in the effect are touched; the others keep their state. A value added
  // to Controle needs its own case in the switch, because the pointer is used right after it.
  for (const calculo::EstadoControle& c : efeito.controles) {
    ui::TWinControl* controle = nullptr;
    switch (c.controle) {
      case Controle::diferido: controle = DBEditdiferido; break;
      case Controle::aliquotaPis: controle = DBEdit32; break;
      case Controle::aliquotaCofins: controle = DBEdit35; break;
      case Controle::naturezaReceita:
        controle = edtNaturezaReceita;
        // The search button has to follow its edit, otherwise a disabled field could still be
        // filled through the search.
        btnNaturezaReceita->SetEnabled(c.habilitado);
        break;
      case Controle::aliquotaIcms: controle = DBEdit21; break;
      case Controle::reducao: controle = DBEdit30; break;
      case Controle::modalidadeSt: controle = cxDBRadioGroup1; break;
      case Controle::baseSt: controle = DBEdit22; break;
      case Controle::valorSt: controle = DBEdit23; break;
      case Controle::aliquotaSt: controle = DBEdit41; break;
      case Controle::reducaoSt: controle = DBEdit42; break;
      case Controle::anulacao: controle = EdtAnulacao; break;
    }
    controle->SetEnabled(c.habilitado);
    controle->Color = c.cor;
  }
}

void TF_NotasFiscaisFaturamentoItensDetalhe::HabilitaGruposST(const std::string& situacao) {
  // The flag is looked up by the trimmed code, independently of the members set by
  // verifica_situacao, so this can be called without running the rules first. Only the value 1
  // enables the ST edits and the format lookup.
  bool st = Numero(RetornaValorCampo("KORVA_FIS.SITUACAO_TRIBUTARIA", "SUBSTITUICAO_TRIBUTARIA",
                                     "CODIGO_SITUACAO_TRIBUTARIA", "", core::Variant(core::Trim(situacao)))) == 1;
  HabilitaEdicoesGrupo(gbComCredito, st);
  HabilitaEdicoesGrupo(gbSemCredito, st);
  Pinta(DBLKFormato, st, ui::clBtnFace);
}

void TF_NotasFiscaisFaturamentoItensDetalhe::HabilitaEdicoesGrupo(ui::TGroupBox* grupo, bool habilita) {
  // Visits the controls the group lists directly and changes only those that are TDBEdit; labels
  // and other kinds of control in the group keep their state.
  for (int k = 0; k < grupo->ControlCount(); ++k)
    if (auto* e = dynamic_cast<ui::TDBEdit*>(grupo->Controls(k))) Pinta(e, habilita, ui::clBtnFace);
}

// --- the monophasic lock ---------------------------------------------------------------------------------

void TF_NotasFiscaisFaturamentoItensDetalhe::ValidaSituacaoMonofasica() {
  // The item may move between situations of its own kind but not across the monophasic border, in
  // either direction. The kind it started with comes from
  // V_SituacaoTributariaIcmsOrigemMonofasica, the current one from the row. When both agree,
  // nothing happens.
  bool monofasica = calculo::SituacaoMonofasica(Texto(Item(), "SITUACAO_TRIBUTARIA_ICMS"));
  bool origem = V_SituacaoTributariaIcmsOrigemMonofasica;
  const char* recusa = nullptr;
  if (origem && !monofasica)
    recusa = "Não é possível gravar! A Situação Tributária de ICMS deste item é de Tributação Monofásica e não pode "
             "ser modificada para outra que não seja do mesmo tipo!";
  else if (monofasica && !origem)
    recusa = "Não é possível gravar! A Situação Tributária de ICMS deste item NÃO é de Tributação Monofásica e não "
             "pode ser modificada para uma que seja do tipo Monofásico. A alteração deve ser feita para uma situação "
             "tributária do mesmo tipo.";
  if (!recusa) return;
  // The message comes first, then the focus returns to the code, and EAbort ends the calling
  // handler. Whatever the caller does after this check is therefore skipped on a refusal.
  ui::MessageDlg(recusa, ui::TMsgDlgType::mtInformation, ui::mbOK);
  if (DBEdit47->CanFocus()) DBEdit47->SetFocus();
  throw core::EAbort();
}

bool TF_NotasFiscaisFaturamentoItensDetalhe::RoteiaMonofasico() const {
  // Both conditions are needed: while the panel is hidden, even a monophasic situation goes
  // through the ordinary ICMS computation.
  return Pn_TributacaoMonofasica->Visible() && calculo::SituacaoMonofasica(Texto(Item(), "SITUACAO_TRIBUTARIA_ICMS"));
}

void TF_NotasFiscaisFaturamentoItensDetalhe::LegendasIcms() {
  // Can run with no table or a closed one, in which case the ordinary captions are shown.
  bool monofasica = MainTable && MainTable->Active() &&
                    calculo::SituacaoMonofasica(Texto(*MainTable, "SITUACAO_TRIBUTARIA_ICMS"));
  struct Legenda {
    ui::TLabel* rotulo;
    const char* monofasica;
    const char* outras;
  };
  // Label34 loses its percent sign for monophasic items because an ad rem rate is an amount per
  // unit of measure, not a percentage.
  for (const Legenda& l : {Legenda{Label30, "Valor ad rem", "Aliq."}, Legenda{Label34, "", "%"},
                           Legenda{Label27, "Base ICMS Monofásico", "Base Cálculo"},
                           Legenda{Label28, "Valor ICMS", "Valor Imposto"}})
    l.rotulo->SetCaption(monofasica ? l.monofasica : l.outras);
}

// --- situation edits ------------------------------------------------------------------------------------

void TF_NotasFiscaisFaturamentoItensDetalhe::DBEdit47Enter(ui::TObject*) {
  // Baseline for DBEdit47Exit, which does its costly work only when the code differs from this
  // one.
  situacaoTributariaICMSAnterior = Texto(Item(), "SITUACAO_TRIBUTARIA_ICMS");
}

void TF_NotasFiscaisFaturamentoItensDetalhe::DBEdit47Exit(ui::TObject*) {
  db::TQuery& i = Item();
  // Must stay first: it throws on a move across the monophasic border, before the description, the
  // rates or the controls have been altered. It runs even when the code did not change.
  ValidaSituacaoMonofasica();
  std::string situacao = Texto(i, "SITUACAO_TRIBUTARIA_ICMS");
  bool mudou = situacao != situacaoTributariaICMSAnterior;
  if (mudou) {
    std::optional<LinhaSituacao> linha = SituacaoIcms(situacao);
    // A code the table does not know would read as all zeros and clear the
    // item's rates and values: it is refused before anything changes.
    if (!situacao.empty() && !linha) {
      ui::MessageDlg("É necessário informar a situação tributária do ICMS!", ui::TMsgDlgType::mtError, ui::mbOK);
      if (DBEdit47->CanFocus()) DBEdit47->SetFocus();
      throw core::EAbort();
    }
    // An empty code passes the refusal above and reaches this point, where it clears the
    // description.
    i.FieldByName("DESCRICAO_SITUACAO_TRIBUTARIA").SetValue(Descricao(linha));
    std::string pis = Texto(i, "SITUACAO_TRIBUTARIA_PIS");
    // The item's PIS code is passed for COFINS as well. The rules may change the reduction rate
    // and the remembered rates, so the ICMS recomputation in DBEdit30Exit has to come after them.
    verifica_situacao(situacao, Texto(i, "SITUACAO_TRIBUTARIA_IPI"), pis, pis);
    DBEdit30Exit(DBEdit30);
  }
  // The ST groups are set on each exit that gets this far, changed or not. An empty code disables
  // both groups without a lookup.
  if (situacao.empty()) {
    HabilitaEdicoesGrupo(gbComCredito, false);
    HabilitaEdicoesGrupo(gbSemCredito, false);
  } else {
    HabilitaGruposST(situacao);
  }
  existeProduto(false);
  // From here on the steps rewrite values, so passing through the field without a change must stop
  // before them.
  if (!mudou) return;
  CalculaDesoneracao();
  // The new code becomes the baseline at once, so a second exit without a new entry does not
  // repeat the recomputation.
  situacaoTributariaICMSAnterior = situacao;
  if (RoteiaMonofasico()) {
    CarregaAliquotasMonofasicas();
    CalculaICMSMonofasico();
  } else {
    // Overwrites the base that DBEdit30Exit may have stored earlier in this same exit, so this
    // branch has to stay behind that call. The monophasic columns are zeroed to leave no amounts
    // from a previous computation.
    i.FieldByName("BASE_CALCULO_ICMS").SetAsFloat(Old_BaseCalculoICMS);
    for (const char* c : kColunasMonofasicas) i.FieldByName(c).SetAsFloat(0);
    i.FieldByName("MOTREDADREM").SetAsInteger(9);
    // The two sets of edits are switched in opposite directions: the exoneration edits open while
    // the monophasic ones close.
    for (ui::TDBEdit* e : {edtAliquotaDesoneracao, edtValorDesoneracao}) Pinta(e, true, kClMenu);
    for (ui::TDBEdit* e : {BEdt_qBCMonoReten, BEdt_adRemICMSReten, Edt_vICMSMonoReten, Edt_qBCMonoRet,
                           Edt_adRemICMSRet, Edt_vICMSMonoRet})
      Pinta(e, false, kClMenu);
  }
  // Runs last, after the row holds the accepted situation, since the captions are chosen from the
  // row.
  LegendasIcms();
}

void TF_NotasFiscaisFaturamentoItensDetalhe::DBEdit47KeyDown(ui::TObject*, uint16_t& Key, ui::TShiftState) {
  // F3 goes through the button's click, so keyboard and mouse share one search path.
  if (Key == kF3) b_situacao->Click();
}

void TF_NotasFiscaisFaturamentoItensDetalhe::b_situacaoClick(ui::TObject*) {
  // Coming from another control, this focus change lets DBEdit47Enter record the current code
  // before the search replaces it; the exit can then see the chosen code as a change.
  if (DBEdit47->CanFocus()) DBEdit47->SetFocus();
  TF_PesquisaGlobal& p = PesquisaGlobal();
  p.Query.SQL.SetText(sqlf::PesquisaSituacaoIcms);
  p.ResultField = 1;
  p.WordSearch = false;
  Escolhe(DBEdit47, p.Open());
}

void TF_NotasFiscaisFaturamentoItensDetalhe::DBEdit48Enter(ui::TObject*) {
  situacaoTributariaIPIAnterior = Texto(Item(), "SITUACAO_TRIBUTARIA_IPI");
}

void TF_NotasFiscaisFaturamentoItensDetalhe::DBEdit48Exit(ui::TObject*) {
  db::TQuery& i = Item();
  std::string ipi = Texto(i, "SITUACAO_TRIBUTARIA_IPI");
  // Leaving the field unchanged must not rerun the rules, which could overwrite values typed in
  // the meantime.
  if (ipi == situacaoTributariaIPIAnterior) return;
  // An unknown IPI code is not refused as an ICMS one is; its description simply becomes Null.
  i.FieldByName("DESCRICAO_SITUACAO_IPI").SetValue(Descricao(SituacaoIpi(ipi)));
  std::string pis = Texto(i, "SITUACAO_TRIBUTARIA_PIS");
  verifica_situacao(Texto(i, "SITUACAO_TRIBUTARIA_ICMS"), ipi, pis, pis);
}

void TF_NotasFiscaisFaturamentoItensDetalhe::DBEdit48KeyDown(ui::TObject*, uint16_t& Key, ui::TShiftState) {
  if (Key == kF3) SpeedButton4->Click();
}

void TF_NotasFiscaisFaturamentoItensDetalhe::SpeedButton4Click(ui::TObject*) {
  TF_PesquisaGlobal& p = PesquisaGlobal();
  p.Query.SQL.SetText(sqlf::PesquisaSituacaoIpi);
  p.ResultField = 1;
  p.WordSearch = false;
  Escolhe(DBEdit48, p.Open());
}

void TF_NotasFiscaisFaturamentoItensDetalhe::DBEdit29Enter(ui::TObject*) {
  situacaoTributariaPISCOFINSAnterior = Texto(Item(), "SITUACAO_TRIBUTARIA_PIS");
}

void TF_NotasFiscaisFaturamentoItensDetalhe::DBEdit29Exit(ui::TObject*) {
  db::TQuery& i = Item();
  std::string pis = Texto(i, "SITUACAO_TRIBUTARIA_PIS");
  if (pis == situacaoTributariaPISCOFINSAnterior) return;
  i.FieldByName("DESCRICAO_SITUACAO_PIS").SetValue(Descricao(SituacaoPisCofins(pis)));
  // One code drives both contributions: the value of the PIS field is passed for COFINS too.
  verifica_situacao(Texto(i, "SITUACAO_TRIBUTARIA_ICMS"), Texto(i, "SITUACAO_TRIBUTARIA_IPI"), pis, pis);
  if (DBEdit31->CanFocus()) DBEdit31->SetFocus();
}

void TF_NotasFiscaisFaturamentoItensDetalhe::DBEdit29KeyDown(ui::TObject*, uint16_t& Key, ui::TShiftState) {
  if (Key == kF3) b_situacao_pis->Click();
}

void TF_NotasFiscaisFaturamentoItensDetalhe::b_situacao_pisClick(ui::TObject*) {
  TF_PesquisaGlobal& p = PesquisaGlobal();
  p.Query.SQL.SetText(sqlf::PesquisaSituacaoPisCofins);
  // The code is taken from result column 2 here, while the ICMS and IPI searches use 1. The number
  // must follow the column order of its own statement.
  p.ResultField = 2;
  p.WordSearch = false;
  Escolhe(DBEdit29, p.Open());
}

// --- ICMS ---------------------------------------------------------------------------------------------------

void TF_NotasFiscaisFaturamentoItensDetalhe::calculaICMS() {
  db::TQuery& i = Item();
  // Accepts only dsEdit, so a row in any other state, an insertion included, keeps its ICMS value.
  if (i.State() != db::TDataSetState::dsEdit) return;
  i.FieldByName("VALOR_ICMS_NFE")
      .SetAsFloat(calculo::ValorIcms(Numero(i, "ALIQUOTA_ICMS_NFE"), Numero(i, "BASE_CALCULO_ICMS"),
                                     Numero(i, "ICMS_DIFERIDO")));
}

void TF_NotasFiscaisFaturamentoItensDetalhe::DBEdit19Exit(ui::TObject*) {
  // Tests only the panel, not the situation as RoteiaMonofasico does. The monophasic rates are
  // loaded before the computation that uses them.
  if (Pn_TributacaoMonofasica->Visible()) {
    CarregaAliquotasMonofasicas();
    CalculaICMSMonofasico();
  } else {
    calculaICMS();
  }
}

void TF_NotasFiscaisFaturamentoItensDetalhe::DBEdit21Exit(ui::TObject*) {
  if (RoteiaMonofasico())
    CalculaICMSMonofasico();
  else
    calculaICMS();
}

void TF_NotasFiscaisFaturamentoItensDetalhe::DBEditdiferidoExit(ui::TObject*) {
  if (RoteiaMonofasico())
    CalculaICMSMonofasico();
  else
    calculaICMS();
}

void TF_NotasFiscaisFaturamentoItensDetalhe::DBEdit30Enter(ui::TObject*) {
  // Zero and negative rates are both remembered as 0, the same normalisation that DBEdit30Exit
  // applies.
  double r = Numero(Item(), "ALIQUOTA_REDUCAO");
  old_aliquota_reducao = r > 0 ? r : 0;
}

void TF_NotasFiscaisFaturamentoItensDetalhe::DBEdit30Exit(ui::TObject*) {
  db::TQuery& i = Item();
  if (!Editando(i)) return;
  double reducao = Numero(i, "ALIQUOTA_REDUCAO");
  // Moves the baseline to the rate just processed. Entered with 10 and left with 12, the field
  // triggers one recomputation and remembers 12; a further exit with 12 finds no difference.
  auto acompanha = [&] { old_aliquota_reducao = reducao > 0 ? reducao : 0; };
  if (RoteiaMonofasico()) {
    if (reducao != old_aliquota_reducao) {
      CalculaICMSMonofasico();
      acompanha();
    }
    return;
  }
  db::TQuery& n = Nota();
  // These locals are the working values of CalculoIcms; afterwards only base and valor go back to
  // the row. reducaoIcms is a separate copy, so reducao still holds the rate read from the row
  // when it is compared below.
  double aliquota = Numero(i, "ALIQUOTA_ICMS_NFE"), reducaoIcms = reducao, base = Numero(i, "BASE_CALCULO_ICMS");
  double desconto = Numero(i, "DESCONTO"), despesasItem = 0, valor = Numero(i, "VALOR_ICMS_NFE");
  double mercadoria = calculo::ValorMercadoria(Texto(i, "TIPO_UNIDADE_MEDIDA"), Numero(i, "PESO"),
                                               Numero(i, "QUANTIDADE"), Numero(i, "VALOR_UNITARIO"),
                                               Numero(i, "VALOR_UNITARIO_PAUTA"));
  // IPI joins the ICMS computation only when AGREGAR_IPI_ICMS is 1; otherwise 0 is passed and the
  // item's IPI value has no influence.
  double ipi = Inteiro(i, "AGREGAR_IPI_ICMS") == 1 ? Numero(i, "VALOR_IPI_NFE") : 0;
  cabecalho_.CalculoIcms(Numero(n, "DESCONTO"), mercadoria, Numero(n, "TOTAL_PRODUTOS"),
                         Numero(n, "DESPESAS_ACESSORIAS"), Numero(i, "VALOR_FRETE"), ipi,
                         Numero(i, "CODIGO_TIPO_TRIBUTACAO_ICMS"), true, true, aliquota, reducaoIcms, base, desconto,
                         despesasItem, valor);
  i.FieldByName("BASE_CALCULO_ICMS").SetAsFloat(base);
  i.FieldByName("VALOR_ICMS_NFE").SetAsFloat(valor);
  // Base and value are refreshed on each ordinary exit, but the exoneration only when the rate
  // moved. DBEdit47Exit relies on the first part when it calls this handler after a situation
  // change.
  if (reducao != old_aliquota_reducao) {
    CalculaDesoneracao();
    acompanha();
  }
}

// --- ST ----------------------------------------------------------------------------------------------------

void TF_NotasFiscaisFaturamentoItensDetalhe::DBEdit41Exit(ui::TObject*) {
  db::TQuery& i = Item();
  if (!Editando(i)) return;
  std::optional<double> st = calculo::ValorIcmsSt({.aliquotaSt = Numero(i, "ALIQUOTA_ICMS_ST"),
                                                   .baseSt = Numero(i, "BASE_CALCULO_ICMS_ST"),
                                                   .aliquotaIcms = Numero(i, "ALIQUOTA_ICMS"),
                                                   .baseIcms = Numero(i, "BASE_CALCULO_ICMS"),
                                                   .anulacaoProporcional = Numero(i, "ANULACAO_PROPORCIONAL")});
  // An empty result means there is no value to store, and the ST value already in the row stays as
  // it is.
  if (st) i.FieldByName("VALOR_ICMS_ST").SetAsFloat(*st);
}

}  // namespace nf::notas
