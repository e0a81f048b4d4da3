// The billing item editor's ICMS relief, DIFAL for final consumers,
// monophasic fuel ICMS and PIS/COFINS routines: each reads the item and the
// invoice, asks the computation of invoices/CalculosItemTributos.h and
// writes the columns it returns; the database reads (group benefits,
// company benefits, the group's DIFAL form and ad rem rates, the revenue
// natures) are made here.
#include "forms/PesquisaGlobal.h"
#include "invoices/CalculosItemTributos.h"
#include "invoices/NotasFiscaisDetalhe.h"
#include "invoices/NotasFiscaisFaturamentoItensDetalhe.h"
#include "invoices/NotasFiscaisFaturamentoItensSql.h"
#include "invoices/SaidasCamposItem.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::notas {

namespace {

using F = TF_NotasFiscaisFaturamentoItensDetalhe;
using consulta::Inteiro;
using consulta::Numero;
using consulta::Prepara;
using consulta::Texto;
namespace sqlf = sql::faturamento;

// Trimmed because the method travels as text into EntradaDesoneracao, and padding around the
// stored setting would make it a different string.
std::string MetodoFaturamento() { return core::Trim(Texto(RetornaConfiguracao("calculo_faturamento"))); }

// Keeps a null column apart from a stored 0. CalcularDIFAL hands its rates over this way, so the
// computation can tell a rate that was not filled in from a rate of zero.
std::optional<double> Opcional(const db::TDataSet& q, const char* campo) {
  const db::TField& f = q.FieldByName(campo);
  return f.IsNull() ? std::nullopt : std::optional<double>(f.AsFloat());
}

// A null date becomes 0, so the computation gets a plain number and has to read 0 as "no date".
// CalculaDesoneracao uses it for the exit date and the SUFRAMA validity.
double Data(const db::TDataSet& q, const char* campo) {
  const db::TField& f = q.FieldByName(campo);
  return f.IsNull() ? 0.0 : f.AsDateTime();
}

// Binds a numeric key and carries null through as a cleared parameter instead of 0, which the
// query could take for a real code.
void Liga(db::TParam& p, const db::TField& f) {
  if (f.IsNull())
    p.Clear();
  else
    p.SetAsFloat(f.AsFloat());
}

// A region code as the group rows keep it (a number); none for an empty one.
void LigaRegiao(db::TParam& p, const std::string& regiao) {
  // The text is trimmed and then converted: " 03 " is bound as 3. Text that is not a number clears
  // the parameter just as an empty one does, so a bad region raises no conversion error here.
  std::string r = core::Trim(regiao);
  double v = 0;
  if (r.empty() || !core::TryStrToFloat(r, v))
    p.Clear();
  else
    p.SetAsFloat(v);
}

// Enabling and colour change together, so a disabled control also looks disabled. Both ways are
// set on each call, which lets the same control be switched back and forth.
void Pinta(ui::TControl* c, bool habilita) {
  c->SetEnabled(habilita);
  c->Color = habilita ? ui::clWindow : kClMenu;
}

// Never returns: the message comes first, then the focus goes back to the field, then EAbort
// unwinds the handler so that the steps after the call do not run. A null control, or one that
// cannot take the focus now, is skipped and the refusal still stands.
[[noreturn]] void Recusa(ui::TWinControl* foco, const std::string& mensagem) {
  ui::MessageDlg(mensagem, ui::TMsgDlgType::mtError, ui::mbOK);
  if (foco && foco->CanFocus()) foco->SetFocus();
  throw core::EAbort();
}

// Floors at zero: -3 gives 0 and 7.5 stays 7.5. The Enter handlers use it for the value they
// remember.
double Positivo(double v) { return v > 0 ? v : 0; }

}  // namespace

// The one place where this unit copies a computation's result to the item row. The columns are
// written in the order the computation returned them, and an empty list changes nothing. The row
// must already accept changes, so callers test its state before they get here.
void F::Escreve(const std::vector<calculo::Atribuicao>& atribuicoes) {
  db::TQuery& i = Item();
  for (const calculo::Atribuicao& a : atribuicoes) i.FieldByName(a.coluna).SetValue(a.valor);
}

// --- ICMS relief ---------------------------------------------------------------------------------

void F::CarregaBeneficioFiscal() {
  // Looks up the ICMS group's benefit by product, region of the customer's state and order
  // category. The results go to form fields, not to the row: CalculaDesoneracao later reads the
  // resolution flag and the adjustment code from them, so this has to run for the current item
  // first.
  db::TQuery& i = Item();
  db::TQuery& n = Nota();
  db::TQuery q;
  Prepara(q, "Q_BeneficioFiscal", sqlf::BeneficioFiscalGrupo);
  Liga(q.ParamByName("CODIGO_PRODUTO"), i.FieldByName("CODIGO_PRODUTO"));
  LigaRegiao(q.ParamByName("DESTINO"), RegiaoUfCliente(Numero(n, "CODIGO_CLIENTE")));
  Liga(q.ParamByName("SEQUENCIAL_CATEGORIA_PEDIDO"), n.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO"));
  q.Open();
  // With no matching row the method ends before any of the four fields is assigned.
  if (q.IsEmpty()) return;
  V_PossuiResolucaoSefaz_33 = Inteiro(q, "POSSUI_RESOLUCAO_SEFAZ_33");
  V_AliquotaBeneficioFiscal = Numero(q, "ALIQUOTA_BENEFICIO_FISCAL");
  V_ReducaoBeneficioFiscal = Numero(q, "REDUCAO_BENEFICIO_FISCAL");
  V_CodigoAjusteIcmsDesonerado = Texto(q, "CODIGO_AJUSTE");
}

// Tells whether the company has a benefit for this tax situation. Only the existence of a row
// counts; its contents are not read.
bool F::EmpresaPossuiBeneficio(const std::string& situacao, double empresa) {
  db::TQuery q;
  Prepara(q, "Q_EmpresaBeneficio", sqlf::EmpresaBeneficio);
  q.ParamByName("codigo_empresa").SetAsFloat(empresa);
  q.ParamByName("codigo_situacao_tributaria").SetAsString(situacao);
  return consulta::Existe(q);
}

// Gathers the input from three places: the item row, the invoice, and the V_ fields loaded
// beforehand for the item. Outside an edit or insert it does nothing, because the result is
// written straight back to the row.
void F::CalculaDesoneracao() {
  db::TQuery& i = Item();
  db::TQuery& n = Nota();
  if (!Editando(i)) return;
  calculo::EntradaDesoneracao e{
      .metodo = MetodoFaturamento(),
      .aliquotaDesoneracao = Numero(i, "ALIQUOTA_DESONERACAO"),
      .baseIcms = Numero(i, "BASE_CALCULO_ICMS"),
      .precoNotaFiscal = Numero(i, "PRECO_NOTA_FISCAL"),
      .aliquotaReducao = Numero(i, "ALIQUOTA_REDUCAO"),
      .valorDesoneracao = Numero(i, "VALOR_DESONERACAO_ICMS"),
      .tipoTributacao = V_CodigoTipoTributacao,
      .diferimento = V_Diferimento,
      .tipoReducao = V_CodigoTipoReducao,
      .possuiResolucao = V_PossuiResolucaoSefaz_33,
      .codigoAjuste = V_CodigoAjusteIcmsDesonerado,
      .suframa = Texto(n, "SUFRAMA"),
      .dataSaida = Data(n, "DATA_SAIDA"),
      .dataValidadeSuframa = Data(n, "DATA_VALIDADE_SUFRAMA"),
      .operacao = Texto(n, "OPERACAO"),
      .orgaoPublico = Inteiro(n, "ORGAO_PUBLICO"),
      .exigeBeneficio = Inteiro(n, "EXIGE_BENEFICIO_FISCAL_ICMS"),
  };
  // The company's benefits are read only when they can matter.
  e.empresaPossuiBeneficio = e.exigeBeneficio == 1 && e.aliquotaDesoneracao > 0 &&
                             EmpresaPossuiBeneficio(V_CodigoSituacaoTributaria, Numero(n, "CODIGO_EMPRESA"));
  // The relief rate typed by the user is an input here, so the row must already hold the new rate
  // when this runs.
  Escreve(calculo::CalculaDesoneracao(e));
}

// Remembers the rate on entry so that the exit handler can tell a real change from merely passing
// through the field.
void F::edtAliquotaDesoneracaoEnter(ui::TObject*) {
  old_aliquota_desoneracao = Positivo(Numero(Item(), "ALIQUOTA_DESONERACAO"));
}

// An unchanged rate returns at once, which keeps a relief value already on the row from being
// recomputed. For a changed one the order matters: a refused rate aborts before the calculation
// and before the remembered value moves, so leaving the field again repeats the check. If 5 was
// remembered and 7 is accepted, 7 becomes the value to compare with next time.
void F::edtAliquotaDesoneracaoExit(ui::TObject*) {
  double aliquota = Numero(Item(), "ALIQUOTA_DESONERACAO");
  if (aliquota == old_aliquota_desoneracao) return;
  if (auto recusa = calculo::RecusaAliquotaDesoneracao(aliquota)) Recusa(edtAliquotaDesoneracao, *recusa);
  CalculaDesoneracao();
  old_aliquota_desoneracao = Positivo(aliquota);
}

// --- DIFAL ---------------------------------------------------------------------------------------

void F::habilitarDIFAL() {
  // The page depends on the item's CFOP, so this has to run again whenever the CFOP or the row
  // changes. The tests are ordered: the column is read only once the dataset exists and is open;
  // otherwise the page is hidden.
  bool difal = MainTable && MainTable->Active() &&
               calculo::NaturezaComDifal(Texto(*MainTable, "CODIGO_NATUREZA_OPERACAO"));
  TabDIFAL->SetEnabled(difal);
  TabDIFAL->TabVisible = difal;
}

std::string F::FormaDifalConsumidorFinal() {
  // Follows a chain of lookups: customer to state, state to region, then product, region and order
  // category to the group's DIFAL form. A break anywhere in it ends in an empty form, which
  // becomes "N".
  db::TQuery& n = Nota();
  std::string uf = Texto(RetornaValorCampo("KORVA_FIN.CLIENTE", "UF", "CODIGO_CLIENTE", "",
                                           n.FieldByName("CODIGO_CLIENTE").Value()));
  db::TQuery estado;
  Prepara(estado, "Q_RegiaoEstado", sqlf::RegiaoEstado);
  estado.ParamByName("uf").SetAsString(uf);
  std::string regiao = Texto(consulta::Valor(estado, "CODIGO_REGIAO_UF"));
  db::TQuery grupo;
  Prepara(grupo, "Q_FormaDifal", sqlf::FormaDifalGrupo);
  Liga(grupo.ParamByName("CODIGO_PRODUTO"), Item().FieldByName("CODIGO_PRODUTO"));
  LigaRegiao(grupo.ParamByName("DESTINO"), regiao);
  Liga(grupo.ParamByName("SEQUENCIAL_CATEGORIA_PEDIDO"), n.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO"));
  std::string forma = Texto(consulta::Valor(grupo, "FORMA_DIFAL_CONSUMIDOR_FINAL"));
  return forma.empty() ? "N" : forma;
}

void F::CalcularDIFAL() {
  // Does not test the row's state itself; btnCalculoDifal1Click does that before calling. The
  // amounts already on the row, such as VALOR_ICMS_NFE and BASE_CALCULO_ICMS, are inputs, so they
  // must be up to date.
  db::TQuery& i = Item();
  calculo::EntradaDifal e;
  e.forma = FormaDifalConsumidorFinal();
  // Opened on first use and left open for later calculations. If it has no row, the three customer
  // flags keep the defaults of EntradaDifal.
  if (!Q_Entidade.Active()) Q_Entidade.Open();
  if (!Q_Entidade.IsEmpty()) {
    e.naoContribuinte = Inteiro(Q_Entidade, "NAO_CONTRIBUINTE_ICMS");
    e.indicador = Inteiro(Q_Entidade, "INDICADOR");
    e.consumidorFinal = Inteiro(Q_Entidade, "CONSUMIDOR_FINAL");
  }
  e.aliquotaDestino = Opcional(i, "ALIQ_ICMS_INTERNA_UF_DESTINO");
  e.aliquotaIcms = Opcional(i, "ALIQUOTA_ICMS_NFE");
  e.partilha = Opcional(i, "PERCENTUAL_ICMS_INTER_PART");
  e.combatePobreza = Opcional(i, "PERCENTUAL_COMBATE_POBREZA");
  e.reducaoDestino = Opcional(i, "ALIQ_INT_REDUCAO_DEST_DIFAL");
  e.valorIcms = Numero(i, "VALOR_ICMS_NFE");
  e.baseIcms = Numero(i, "BASE_CALCULO_ICMS");
  e.valorTotal = Numero(i, "VALOR_TOTAL");
  // Rounding is passed in as a function, so the DIFAL amounts follow the header editor's own rule,
  // at two decimals.
  calculo::ResultadoDifal r =
      calculo::CalculaDifal(e, [this](double v) { return cabecalho_.ArredondaValores(v, 2); });
  // A refusal leaves before Escreve, so the DIFAL columns keep their previous values.
  if (r.recusa) {
    ui::MessageDlg(*r.recusa, ui::TMsgDlgType::mtError, ui::mbOK);
    return;
  }
  // Written before the notice below: when the group calculates no DIFAL for this customer, the
  // returned columns still go to the row and the message only explains the result.
  Escreve(r.atribuicoes);
  if (r.informaSemDifal)
    ui::MessageDlg("Não é possível realizar esta operação porque o Grupo de ICMS está configurado para não calcular "
                   "DIFAL para cliente Consumidor Final Contribuinte de ICMS!",
                   ui::TMsgDlgType::mtInformation, ui::mbOK);
}

void F::btnCalculoDifal1Click(ui::TObject*) {
  db::TQuery& i = Item();
  if (!Editando(i)) return;
  // The question appears only when the three stored amounts call for it; any answer but Yes leaves
  // the row untouched.
  if (calculo::PerguntaRecalculoDifal(Numero(i, "VALOR_ICMS_INTER_UF_REM"), Numero(i, "VALOR_ICMS_INTER_UF_DESTINO"),
                                      Numero(i, "VALOR_COMBATE_POBREZA")) &&
      ui::Application()->MessageBox("Deseja recalcular o DIFAL? Os valores da aba DIFAL serão atualizados.", "",
                                    ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
    return;
  CalcularDIFAL();
}

// --- monophasic fuel ICMS ----------------------------------------------------------------------

void F::ExibeTributacaoMonofasica(bool Value) {
  // With the panel shown the form is 138 wider (781 against 643) and the situation's description
  // 210 narrower (189 against 399). Both sizes are absolute, so repeated calls do not add up.
  Width = Value ? 781 : 643;
  DBText15->Width = Value ? 189 : 399;
  Pn_TributacaoMonofasica->SetVisible(Value);
  LegendasIcms();
  if (Pn_TributacaoMonofasica->Visible())
    HabilitaCamposMonofasicos(calculo::SufixoSituacao(Texto(Item(), "SITUACAO_TRIBUTARIA_ICMS")));
}

void F::HabilitaCamposMonofasicos(const std::string& sufixo) {
  // The suffix is turned into a number, with 0 for text that is not one. Whether the situation is
  // monophasic is read from the row, so the suffix passed in should come from that same situation.
  int codigo = core::StrToIntDef(core::Trim(sufixo), 0);
  const calculo::HabilitacaoMonofasica& h = calculo::HabilitaCamposMonofasicos(
      SituacaoTributariaMonofasica(Texto(Item(), "SITUACAO_TRIBUTARIA_ICMS")), codigo);
  // Three outcomes, not two: "mantem" leaves the controls exactly as they are, while the others
  // enable or disable the whole group together.
  auto aplica = [](calculo::Liga l, std::initializer_list<ui::TControl*> controles) {
    if (l == calculo::Liga::mantem) return;
    for (ui::TControl* c : controles) Pinta(c, l == calculo::Liga::liga);
  };
  aplica(h.aliquota, {DBEdit21});
  aplica(h.reducao, {DBEdit30});
  aplica(h.diferido, {DBEditdiferido});
  aplica(h.desoneracao, {edtAliquotaDesoneracao, edtValorDesoneracao});
  aplica(h.adRemRetencao, {BEdt_adRemICMSReten});
  aplica(h.adRemRetido, {Edt_adRemICMSRet});
  aplica(h.outrosPainel, {BEdt_qBCMonoReten, Edt_vICMSMonoReten, Edt_qBCMonoRet, Edt_vICMSMonoRet});
}

void F::CarregaAliquotasMonofasicas() {
  db::TQuery& i = Item();
  // Cleared before the query so that, when the group has no row for this product, region and
  // situation, these rates do not carry over from the item handled before. The reduction reason
  // falls back to 9, not 0.
  V_AliquotaAdRemICMS = V_AliquotaReducaoAdRemICMS = V_AliquotaICMSDiferido = V_AliquotaDestino =
      V_AliquotaAdRemICMSRetidoAnteriormente = V_IndiceMistura = 0;
  V_MotivoReducaoAdRem = 9;
  std::string situacao = Texto(i, "SITUACAO_TRIBUTARIA_ICMS");
  db::TQuery q;
  Prepara(q, "Q_AliquotasMonofasicas", sqlf::AliquotasMonofasicasGrupo);
  Liga(q.ParamByName("CODIGO_PRODUTO"), i.FieldByName("CODIGO_PRODUTO"));
  LigaRegiao(q.ParamByName("DESTINO"), RegiaoUfCliente(Numero(Nota(), "CODIGO_CLIENTE")));
  q.ParamByName("CODIGO_SITUACAO_TRIBUTARIA").SetAsString(situacao);
  q.Open();
  if (!q.IsEmpty()) {
    V_AliquotaAdRemICMSRetencao = Numero(q, "ADREMICMSRETEN");
    V_AliquotaAdRemICMSRetidoAnteriormente = Numero(q, "ADREMICMSRET");
    V_AliquotaReducaoAdRemICMS = Numero(q, "REDUCAO");
    V_AliquotaAdRemICMS = Numero(q, "ALIQUOTA");
    V_MotivoReducaoAdRem = Inteiro(q, "MOTREDADREM");
    V_AliquotaICMSDiferido = Numero(q, "ICMS_DIFERIDO");
    V_AliquotaDestino = Numero(q, "ALIQUOTA_DESTINO");
    V_IndiceMistura = Numero(q, "INDICE_MISTURA");
  }
  // Runs before the state test below, so the panel follows the product on a new row too, and when
  // the row is only being browsed.
  ExibeTributacaoMonofasica(ProdutoTributacaoMonofasica("P", Numero(i, "SEQUENCIAL_PRODUTO")) == 1);
  // A new row gets its rates from the group when it is saved, not here.
  if (i.State() != db::TDataSetState::dsEdit) return;
  calculo::AliquotasMonofasicas a{.adRemIcms = V_AliquotaAdRemICMS,
                                  .reducaoAdRem = V_AliquotaReducaoAdRemICMS,
                                  .adRemRetencao = V_AliquotaAdRemICMSRetencao,
                                  .adRemRetidoAnteriormente = V_AliquotaAdRemICMSRetidoAnteriormente,
                                  .icmsDiferido = V_AliquotaICMSDiferido,
                                  .destino = V_AliquotaDestino,
                                  .indiceMistura = V_IndiceMistura,
                                  .motivoReducaoAdRem = V_MotivoReducaoAdRem};
  // Replaces the row's rates with the group's, according to the situation and its suffix; a rate
  // the user typed earlier in those columns can be overwritten.
  Escreve(calculo::PresetsMonofasicos(SituacaoTributariaMonofasica(situacao), calculo::SufixoSituacao(situacao), a));
}

void F::CalculaICMSMonofasico() {
  db::TQuery& i = Item();
  // Without a product nothing can be decided, so the panel is left as it stands.
  if (i.FieldByName("SEQUENCIAL_PRODUTO").IsNull()) return;
  double produto = Numero(i, "SEQUENCIAL_PRODUTO");
  ExibeTributacaoMonofasica(ProdutoTributacaoMonofasica("P", produto) == 1);
  std::string situacao = Texto(i, "SITUACAO_TRIBUTARIA_ICMS");
  calculo::EntradaIcmsMonofasico e{
      .monofasica = SituacaoTributariaMonofasica(situacao),
      .sufixo = calculo::SufixoSituacao(situacao),
      .aliquotaIcms = Numero(i, "ALIQUOTA_ICMS_NFE"),
      .indiceMistura = Numero(i, "PERCENTUAL_INDICE_MISTURA"),
      .adRemRetencao = Numero(i, "ADREMICMSRETEN"),
      .percentualDestino = Numero(i, "PERCENTUAL_DESTINO"),
      .icmsDiferido = Numero(i, "ICMS_DIFERIDO"),
      .adRemRetido = Numero(i, "ADREMICMSRET"),
      .codigoProdutoAnp = Texto(i, "CODIGO_PRODUTO_ANP"),
  };
  // The panel has already been adjusted by now; only the calculation stops here, for a situation
  // that is not monophasic or a row that is not being edited.
  if (!e.monofasica || !Editando(i)) return;
  // Filled in after the guard because the quantity in the taxable unit needs its own lookup by
  // product, useless when nothing will be calculated.
  e.quantidade = QuantidadeUnidadeTributavel(produto);
  calculo::ResultadoMonofasico r = calculo::CalculaIcmsMonofasico(e);
  if (r.recusa) {
    ui::MessageDlg(*r.recusa, ui::TMsgDlgType::mtError, ui::mbOK);
    return;
  }
  Escreve(r.atribuicoes);
}

void F::BEdt_adRemICMSRetenEnter(ui::TObject*) { old_adRemICMSReten = Positivo(Numero(Item(), "ADREMICMSRETEN")); }

void F::BEdt_adRemICMSRetenExit(ui::TObject*) {
  // Passes the rate remembered on entry along with the group's rate from
  // CarregaAliquotasMonofasicas, so the shared routine has both to set against what was typed.
  saidas::AdRem(Item(), "ADREMICMSRETEN", "QBCMONORETEN", "VICMSMONORETEN", old_adRemICMSReten,
                V_AliquotaAdRemICMSRetencao);
}

void F::Edt_adRemICMSRetEnter(ui::TObject*) { old_adRemICMSRet = Positivo(Numero(Item(), "ADREMICMSRET")); }

void F::Edt_adRemICMSRetExit(ui::TObject*) {
  saidas::AdRem(Item(), "ADREMICMSRET", "QBCMONORET", "VICMSMONORET", old_adRemICMSRet,
                V_AliquotaAdRemICMSRetidoAnteriormente);
}

// --- PIS/COFINS ---------------------------------------------------------------------------------

void F::ValorPisCofins(const char* base, const char* aliquota, const char* valor, bool saiDaBase) {
  saidas::ValorPisCofins(Item(), base, aliquota, valor, saiDaBase);
}

// The final flag says which field was left: true for the base, false for the rate. The columns are
// the same in both cases, and the COFINS pair below works alike.
void F::DBEdit31Exit(ui::TObject*) { ValorPisCofins("BASE_CALCULO_PIS", "ALIQUOTA_PERCENTUAL_PIS", "VALOR_PIS_NFE", true); }
void F::DBEdit32Exit(ui::TObject*) {
  ValorPisCofins("BASE_CALCULO_PIS", "ALIQUOTA_PERCENTUAL_PIS", "VALOR_PIS_NFE", false);
}
void F::DBEdit6Exit(ui::TObject*) {
  ValorPisCofins("BASE_CALCULO_COFINS", "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_COFINS_NFE", true);
}
void F::DBEdit35Exit(ui::TObject*) {
  ValorPisCofins("BASE_CALCULO_COFINS", "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_COFINS_NFE", false);
}

// --- revenue nature ------------------------------------------------------------------------------

void F::edtNaturezaReceitaKeyDown(ui::TObject* Sender, uint16_t& Key, ui::TShiftState) {
  if (Key == kF3) btnNaturezaReceitaClick(Sender);
}

void F::btnNaturezaReceitaClick(ui::TObject*) {
  // The focus goes to the field that will receive the choice, whether the search was started by
  // the button or by F3.
  if (edtNaturezaReceita->CanFocus()) edtNaturezaReceita->SetFocus();
  // The situation is a value of the key list, never part of the text.
  LimpaClausulaIn(sqlf::kChaveSituacaoNaturezaReceita);
  // The key's list was emptied just above, so the search is limited to the item's present PIS
  // situation and not to those of earlier searches as well.
  InsereClausulaIn(sqlf::kChaveSituacaoNaturezaReceita, core::Variant(Texto(Item(), "SITUACAO_TRIBUTARIA_PIS")));
  Escolhe(edtNaturezaReceita, PesquisaGlobal5().Open(sqlf::PesquisaNaturezaReceita, 1, 2, 1, pgWordSearch, ""));
}

void F::edtNaturezaReceitaExit(ui::TObject*) { saidas::NaturezaReceita(Item()); }

}  // namespace nf::notas
