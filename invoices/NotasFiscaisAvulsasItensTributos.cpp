// The manual item editor's taxes: the situation rules and their edits, the
// group reload, the ICMS, ST and reduction exits, the relief, the
// monophasic fuel amounts, PIS/COFINS, the revenue nature and the DIFAL.
// Each routine reads the row, asks a computation (this editor's own of
// invoices/CalculosItemAvulsa.h, or the shared ones) and writes it back.
#include <cmath>

#include "forms/PesquisaGlobal.h"
#include "invoices/CalculosItemAvulsa.h"
#include "invoices/NotasFiscaisAvulsasItensDetalhe.h"
#include "invoices/NotasFiscaisAvulsasItensSql.h"
#include "invoices/NotasFiscaisDetalhe.h"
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

using F = TF_NotasFiscaisAvulsasItensDetalhe;
using consulta::Inteiro;
using consulta::Numero;
using consulta::Prepara;
using consulta::Texto;
namespace sqlf = sql::faturamento;
namespace sqla = sql::avulsa;
using calculo::avulsa::Controle;

// Keeps a null column apart from a stored zero: null gives an empty optional, 0 gives 0.0. The
// group choice and the DIFAL take their rates this way, so a caller that needs the difference must
// not use Numero instead.
std::optional<double> Opcional(const db::TDataSet& q, const char* campo) {
  const db::TField& f = q.FieldByName(campo);
  return f.IsNull() ? std::nullopt : std::optional<double>(f.AsFloat());
}

// A missing date becomes 0.0, so the relief computation gets a plain number for both the exit date
// and the SUFRAMA validity and has to read 0 as no date.
double Data(const db::TDataSet& q, const char* campo) {
  const db::TField& f = q.FieldByName(campo);
  return f.IsNull() ? 0.0 : f.AsDateTime();
}

// A null field clears the parameter instead of binding 0, so the statement sees null and not a
// code zero. The value goes through as a float, which makes this fit for numeric fields only.
void Liga(db::TParam& p, const db::TField& f) {
  if (f.IsNull())
    p.Clear();
  else
    p.SetAsFloat(f.AsFloat());
}

// A region code as the group rows keep it (a number); none for an empty one.
void LigaRegiao(db::TParam& p, const std::string& regiao) {
  // Text that is not a number is treated like an empty code: " 3 " binds 3, while "" and "SUL"
  // both clear the parameter.
  std::string r = core::Trim(regiao);
  double v = 0;
  if (r.empty() || !core::TryStrToFloat(r, v))
    p.Clear();
  else
    p.SetAsFloat(v);
}

// The colour argument counts only when the control is disabled; an enabled one gets the window
// colour whatever is passed.
void Pinta(ui::TControl* c, bool habilita, ui::TColor corDesabilitado) {
  c->SetEnabled(habilita);
  c->Color = habilita ? ui::clWindow : corDesabilitado;
}

// Does not return: after the message and the focus move it throws EAbort, so the calling exit
// stops there and its later steps do not run. A null control is accepted and just skips the focus
// move.
[[noreturn]] void Recusa(ui::TWinControl* foco, const std::string& mensagem) {
  ui::MessageDlg(mensagem, ui::TMsgDlgType::mtError, ui::mbOK);
  if (foco && foco->CanFocus()) foco->SetFocus();
  throw core::EAbort();
}

// Used for the values remembered on entering a field. A stored -5 is remembered as 0, so leaving
// that field untouched still compares -5 with 0, counts as a change and recalculates.
double Positivo(double v) { return v > 0 ? v : 0; }

// The ICMS situation's kinds; all zeros for a code without a row.
calculo::SituacaoIcms LeSituacaoIcms(const std::string& codigo) {
  calculo::SituacaoIcms s;
  if (codigo.empty()) return s;
  db::TQuery q;
  Prepara(q, "Q_SituacaoIcms", sqlf::SituacaoIcms);
  q.ParamByName("CODIGO_SITUACAO_TRIBUTARIA").SetAsString(codigo);
  q.Open();
  if (q.IsEmpty()) return s;
  return {.tipoTributacao = Inteiro(q, "CODIGO_TIPO_TRIBUTACAO"),
          .diferimento = Inteiro(q, "DIFERIMENTO"),
          .tipoReducao = Inteiro(q, "CODIGO_TIPO_REDUCAO"),
          .substituicao = Inteiro(q, "SUBSTITUICAO_TRIBUTARIA")};
}

// Returns 0 both for an empty code and for a code without a row; callers cannot tell the two
// apart.
int TipoPisCofins(const std::string& codigo) {
  if (codigo.empty()) return 0;
  db::TQuery q;
  Prepara(q, "Q_SituacaoPisCofins", sqlf::SituacaoPisCofins);
  q.ParamByName("CODIGO_SITUACAO_PIS_COFINS").SetAsString(codigo);
  q.Open();
  return q.IsEmpty() ? 0 : Inteiro(q, "CODIGO_TIPO_TRIBUTACAO");
}

// The monophasic columns an ordinary situation clears.
const char* const kColunasMonofasicas[] = {"QBCMONORETEN", "ADREMICMSRETEN", "VICMSMONORETEN", "QBCMONORET",
                                           "ADREMICMSRET", "VICMSMONORET",   "VICMSMONOOP",    "VICMSMONODIF"};

}  // namespace

// --- situation rules ----------------------------------------------------------------------------------

void F::verifica_situacao(const std::string& situacao_icms, const std::string& situacao_ipi,
                          const std::string& situacao_pis) {
  (void)situacao_ipi;  // the IPI is shown only
  // Gathers the row, the note and the header form's settings into one entry, lets RegrasSituacao
  // decide, then applies its answer in order: remembered kinds, field values, control states and
  // last the monophasic locks.
  db::TQuery& i = Item();
  db::TQuery& n = Nota();
  calculo::avulsa::EntradaSituacao e;
  e.icms = LeSituacaoIcms(situacao_icms);  // 1
  e.codigoIcms = situacao_icms;
  // Whether this is a complement note comes from the note's order category, not from the item.
  db::TQuery categoria;  // 2
  Prepara(categoria, "Q_NotaComplemento", sqla::NotaComplemento);
  Liga(categoria.ParamByName("SEQUENCIAL_CATEGORIA_PEDIDO"), n.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO"));
  e.notaComplemento = static_cast<int>(Numero(consulta::Valor(categoria, "NOTA_COMPLEMENTO")));
  e.tipoPis = TipoPisCofins(situacao_pis);
  // Only the exact answer "N" lifts the requirement; any other text, an empty one included, counts
  // as required.
  e.obrigaNaturezaReceita = cabecalho_.obrigaNaturezaReceitaNTributada(situacao_pis) != "N";
  e.transferenciaIcms = cabecalho_.NFE_transferencia_icms == 1;
  e.icmsDiferido = Numero(i, "ICMS_DIFERIDO");
  // This is the deferral left by the last exitProduto that found a group row. A caller that needs
  // the present group's value has to run that reload first, as DBEdit47Exit does.
  e.icmsDiferidoGrupo = vicmsDiferidoGrupoICMS;
  e.aliquotaIcms = Numero(i, "ALIQUOTA_ICMS_NFE");
  calculo::avulsa::EfeitoSituacao efeito = calculo::avulsa::RegrasSituacao(e);

  // The kinds are kept even when the row is not being edited, because CalculaDesoneracao reads
  // these members later instead of querying the situation again.
  V_CodigoTipoTributacao = e.icms.tipoTributacao;
  V_Diferimento = e.icms.diferimento;
  V_CodigoTipoReducao = e.icms.tipoReducao;
  V_CodigoSituacaoTributaria = situacao_icms;
  // Only the field writes depend on the edit state; the control states further down are applied in
  // either case.
  if (Editando(i)) {
    Escreve(efeito.atribuicoes);
    // Tested after the rules' own assignments, so an ST modality that is already on the row by
    // then is kept. Only a null one is filled from the ICMS modality.
    if (efeito.modalidadeStDaIcms && i.FieldByName("MODALIDADE_ICMS_ST").IsNull())
      i.FieldByName("MODALIDADE_ICMS_ST").SetValue(i.FieldByName("MODALIDADE_ICMS").Value());
  }
  // Both remembered values drop to zero with the fields' rules. Until the field is entered again,
  // its exit compares with 0, so a nonzero reduction or relief rate counts as changed.
  if (efeito.zeraAnteriores) old_reducao_base_icms = old_aliquota_desoneracao = 0;

  for (const calculo::avulsa::EstadoControle& c : efeito.controles) {
    // Each case must set the pointer, since it is dereferenced right after the switch: a new
    // Controle value needs its own case here.
    ui::TWinControl* controle = nullptr;
    switch (c.controle) {
      case Controle::diferido: controle = DBEditdiferido; break;
      case Controle::aliquotaPis: controle = DBEdit32; break;
      case Controle::aliquotaCofins: controle = DBEdit35; break;
      case Controle::naturezaReceita:
        controle = edtNaturezaReceita;
        // The search button follows its field, otherwise the user could still pick a nature for a
        // locked edit. The colour applies to the field alone.
        btnNaturezaReceita->SetEnabled(c.habilitado);
        break;
      case Controle::aliquotaIcms: controle = DBEdit21; break;
      case Controle::reducao: controle = DBEdit30; break;
      case Controle::modalidadeSt: controle = cxDBRadioGroup1; break;
      case Controle::baseSt: controle = DBEdit22; break;
      case Controle::valorSt: controle = DBEdit23; break;
      case Controle::aliquotaSt: controle = DBEdit41; break;
      case Controle::reducaoSt: controle = DBEdit42; break;
      case Controle::modalidadeIcms: controle = cxDBRadioGroup2; break;
      case Controle::baseIcms: controle = DBEdit19; break;
      case Controle::valorIcms: controle = DBEdit20; break;
    }
    controle->SetEnabled(c.habilitado);
    controle->Color = c.cor;
  }
  // Has to stay after the loop: it switches some of the same controls, such as DBEdit21, DBEdit30
  // and DBEditdiferido, and for a monophasic code its state must be the final one.
  if (Pn_TributacaoMonofasica->Visible() && calculo::SituacaoMonofasica(situacao_icms))  // 8
    HabilitaCamposMonofasicos(calculo::SufixoSituacao(situacao_icms));
}

// The group reload; every call here passes false.
void F::exitProduto(bool exit) {
  (void)exit;
  db::TQuery& i = Item();
  db::TQuery& n = Nota();
  // Outside an edit nothing is read, and vicmsDiferidoGrupoICMS keeps the value of the previous
  // reload.
  if (!Editando(i)) return;
  // The group row is found in steps: the customer's state gives the region, and the region with
  // the product and the note's order category selects the group.
  std::string uf = Texto(RetornaValorCampo("KORVA_FIN.CLIENTE", "UF", "CODIGO_CLIENTE", "",
                                           n.FieldByName("CODIGO_CLIENTE").Value()));
  db::TQuery estado;
  Prepara(estado, "Q_RegiaoEstado", sqlf::RegiaoEstado);
  estado.ParamByName("uf").SetAsString(uf);
  std::string regiao = Texto(consulta::Valor(estado, "CODIGO_REGIAO_UF"));
  db::TQuery cliente;
  Prepara(cliente, "Q_ClienteSimples", sqlf::ClienteSimplesConsumidor);
  Liga(cliente.ParamByName("CODIGO_CLIENTE"), n.FieldByName("CODIGO_CLIENTE"));
  cliente.Open();
  // A customer without a row counts as neither a Simples Nacional company nor a final consumer,
  // which leaves the choice without either flag.
  int simples = cliente.IsEmpty() ? 0 : Inteiro(cliente, "SIMPLES_NACIONAL");
  int consumidor = cliente.IsEmpty() ? 0 : Inteiro(cliente, "CONSUMIDOR_FINAL");

  db::TQuery grupo;
  Prepara(grupo, "Q_GrupoIcmsMaterial", sqla::GrupoIcmsMaterial);
  Liga(grupo.ParamByName("CODIGO_PRODUTO"), i.FieldByName("CODIGO_PRODUTO"));
  LigaRegiao(grupo.ParamByName("DESTINO"), regiao);
  Liga(grupo.ParamByName("SEQUENCIAL_CATEGORIA_PEDIDO"), n.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO"));
  grupo.Open();
  // Without a group row the earlier deferral stays in vicmsDiferidoGrupoICMS and the item's
  // reduction is not touched.
  if (grupo.IsEmpty()) return;
  // The three rates are left empty because only the reduction and the deferral of the choice are
  // used below; this reload does not write the item's ICMS rate.
  calculo::LinhaGrupoIcms linha{
      .aliquota = std::nullopt,
      .aliquotaSimplesNacional = std::nullopt,
      .aliquotaConsumidorFinal = std::nullopt,
      .reducao = Opcional(grupo, "REDUCAO"),
      .reducaoSimplesNacional = Opcional(grupo, "REDUCAO_SIMPLES_NACIONAL"),
      .reducaoConsumidorFinal = Opcional(grupo, "REDUCAO_CONSUMIDOR_FINAL"),
      .icmsDiferido = Opcional(grupo, "ICMS_DIFERIDO"),
      .icmsDiferidoSimplesNacional = Opcional(grupo, "ICMS_DIFERIDO_SIMPLES_NACIONAL"),
      .icmsDiferidoConsumidorFinal = Opcional(grupo, "ICMS_DIFERIDO_CONSUMIDOR_FINAL"),
      .possuiExcecaoSimplesNacional = Opcional(grupo, "POSSUI_EXCEC_SIMPLES_NACIONAL"),
  };
  calculo::EscolhaGrupoIcms escolha = calculo::EscolheGrupoIcms(linha, simples, consumidor);
  // Stored in a member, not on the item: verifica_situacao hands it to the situation rules as the
  // group's deferral.
  vicmsDiferidoGrupoICMS = escolha.icmsDiferido;
  // A SEFAZ resolution brings the group's reduction to an item without one.
  if (V_PossuiResolucaoSefaz_33 == 1 && Numero(i, "REDUCAO_BASE_ICMS") == 0 && escolha.reducao > 0 &&
      DBEdit30->Enabled())
    i.FieldByName("REDUCAO_BASE_ICMS").SetAsFloat(escolha.reducao);
}

// --- the monophasic lock and captions ------------------------------------------------------------------

void F::ValidaSituacaoMonofasica() {
  // The code may change only within its own kind. The row's present code is compared with the
  // origin flag, and a mismatch in either direction shows its own message and aborts.
  bool monofasica = calculo::SituacaoMonofasica(Texto(Item(), "CODIGO_SITUACAO_TRIBUTARIA"));
  bool origem = V_SituacaoTributariaIcmsOrigemMonofasica;
  const char* recusa = nullptr;
  if (origem && !monofasica)
    recusa = "Não é possível gravar! A Situação Tributária de ICMS deste item é de Tributação Monofásica e não pode "
             "ser modificada para outra que não seja do mesmo tipo!";
  else if (monofasica && !origem)
    recusa = "Não é possível gravar! A Situação Tributária de ICMS deste item NÃO é de Tributação Monofásica e não "
             "pode ser modificada para uma que seja do tipo Monofásico. A alteração deve ser feita para uma situação "
             "tributária do mesmo tipo.";
  // Both monophasic or both ordinary: the caller goes on.
  if (!recusa) return;
  ui::MessageDlg(recusa, ui::TMsgDlgType::mtInformation, ui::mbOK);
  if (DBEdit47->CanFocus()) DBEdit47->SetFocus();
  // The abort is what keeps DBEdit47Exit from reloading the group and rewriting taxes for a code
  // that was turned down.
  throw core::EAbort();
}

// Both conditions are needed: a monophasic code with the panel hidden still takes the ordinary
// calculation in the exits that ask here.
bool F::RoteiaMonofasico() const {
  return Pn_TributacaoMonofasica->Visible() &&
         calculo::SituacaoMonofasica(Texto(Item(), "CODIGO_SITUACAO_TRIBUTARIA"));
}

void F::LegendasIcms() {
  // A missing or closed table gives the ordinary captions, so this can be called before the item
  // is open.
  bool monofasica = MainTable && MainTable->Active() &&
                    calculo::SituacaoMonofasica(Texto(*MainTable, "CODIGO_SITUACAO_TRIBUTARIA"));
  struct Legenda {
    ui::TLabel* rotulo;
    const char* monofasica;
    const char* outras;
  };
  for (const Legenda& l : {Legenda{Label30, "Valor ad rem", "Aliq."}, Legenda{Label34, "", "%"},
                           Legenda{Label27, "Base ICMS Monofásico", "Base Cálculo"},
                           Legenda{Label28, "Valor ICMS", "Valor Imposto"}})
    l.rotulo->SetCaption(monofasica ? l.monofasica : l.outras);
}

// --- ICMS situation ---------------------------------------------------------------------------------------

void F::DBEdit47Enter(ui::TObject*) { situacaoTributariaICMSAnterior = Texto(Item(), "CODIGO_SITUACAO_TRIBUTARIA"); }

// The order of the numbered steps matters, as each reads what an earlier one left: the reload
// feeds the rules, the rules feed the relief, and the monophasic part comes after both so that its
// values stand.
void F::DBEdit47Exit(ui::TObject*) {
  db::TQuery& i = Item();
  // Runs before the unchanged test, so even leaving the field without a change is refused when the
  // code's kind does not match the origin.
  ValidaSituacaoMonofasica();
  std::string situacao = Texto(i, "CODIGO_SITUACAO_TRIBUTARIA");
  if (situacao == situacaoTributariaICMSAnterior) return;
  // 1. A code without a description would go on as all zeros and clear the
  // item's rates and values: it is refused before anything changes.
  core::Variant descricao = RetornaValorCampo("KORVA_FIS.Situacao_Tributaria", "Descricao",
                                              "Codigo_Situacao_Tributaria", "", core::Variant(situacao));
  if (Texto(descricao).empty()) Recusa(DBEdit47, "É necessário informar a situação tributária do ICMS!");
  // The reload, the rules' field writes and the relief all do nothing on a row that is not being
  // edited, so the edit state is opened before them.
  if (!Editando(i)) i.Edit();
  i.FieldByName("DESCRICAO_SITUACAO_TRIBUTARIA").SetValue(descricao);
  // Comes before the rules because verifica_situacao reads the group deferral that this call
  // stores.
  exitProduto(false);  // 2
  // On an ICMS transfer the rate is zeroed before the rules run, so they receive 0 as the item's
  // rate and not the previous one.
  if (cabecalho_.NFE_transferencia_icms == 1) {  // 3
    i.FieldByName("ALIQUOTA_ICMS_NFE").SetAsFloat(0);
    i.FieldByName("VALOR_ICMS_NFE").SetAsFloat(0);
  }
  verifica_situacao(situacao, Texto(i, "SITUACAO_TRIBUTARIA_IPI"), Texto(i, "SITUACAO_TRIBUTARIA_PIS"));  // 4
  // The second reload is not a repeat: the first one saw DBEdit30 as the old situation left it.
  // Only now do the rules for the new code say whether the group's reduction may enter the item.
  if (V_PossuiResolucaoSefaz_33 == 1) exitProduto(false);  // 5
  // Needs the kinds remembered by verifica_situacao and the reduction the reload may just have
  // written.
  CalculaDesoneracao();                                     // 6
  // Set only once the steps above have passed, so a refusal keeps the old code remembered. Leaving
  // the field again with the same code then ends at the unchanged test.
  situacaoTributariaICMSAnterior = situacao;                // 7
  // An item that is not a product takes this branch even with a monophasic code. A monophasic
  // product whose panel is hidden takes neither branch, so its monophasic columns stay as they
  // are.
  if (!Produto() || !calculo::SituacaoMonofasica(situacao)) {  // 8
    // Written after the rules and the relief, so the remembered base replaces whatever they may
    // have put in this field.
    i.FieldByName("BASE_CALCULO_ICMS").SetAsFloat(Old_BaseCalculoICMS);
    for (const char* c : kColunasMonofasicas) i.FieldByName(c).SetAsFloat(0);
    // The same 9 that CarregaAliquotasMonofasicas starts from when the group brings no motive.
    i.FieldByName("MOTREDADREM").SetAsInteger(9);
    // HabilitaCamposMonofasicos may have locked the two relief fields for the earlier code; here
    // they open again, while the panel's own fields are locked.
    for (ui::TDBEdit* e : {edtAliquotaDesoneracao, edtValorDesoneracao}) Pinta(e, true, kClMenu);
    for (ui::TDBEdit* e : {BEdt_qBCMonoReten, BEdt_adRemICMSReten, Edt_vICMSMonoReten, Edt_qBCMonoRet,
                           Edt_adRemICMSRet, Edt_vICMSMonoRet})
      Pinta(e, false, kClMenu);
  } else if (Pn_TributacaoMonofasica->Visible()) {
    // The rates must come first: the calculation reads them from the item's fields, which this
    // load fills with the group's presets.
    CarregaAliquotasMonofasicas();
    CalculaICMSMonofasico();
  }
  LegendasIcms();  // 9
}

void F::DBEdit47KeyDown(ui::TObject*, uint16_t& Key, ui::TShiftState) {
  if (Key == kF3) b_situacao->Click();
}

void F::b_situacaoClick(ui::TObject*) {
  // The focus goes to the field before the search opens, so its enter event can remember the old
  // code before a choice replaces it, and the exit can then see the change.
  if (DBEdit47->CanFocus()) DBEdit47->SetFocus();
  Escolhe(DBEdit47, PesquisaGlobal5().Open(sqla::PesquisaSituacaoIcms, 2, 1, 1, pgWordSearch, ""));
}

// --- PIS situation ----------------------------------------------------------------------------------------

void F::DBEdit29Enter(ui::TObject*) { situacaoTributariaPISCOFINSAnterior = Texto(Item(), "SITUACAO_TRIBUTARIA_PIS"); }

// The remembered code stays as it was entered, and the focus where the user
// moved it.
void F::DBEdit29Exit(ui::TObject*) {
  db::TQuery& i = Item();
  std::string pis = Texto(i, "SITUACAO_TRIBUTARIA_PIS");
  // As the remembered code is not updated below, a second exit without a new enter runs these
  // steps again for a changed code.
  if (pis == situacaoTributariaPISCOFINSAnterior) return;
  if (!Editando(i)) i.Edit();
  i.FieldByName("DESCRICAO_SITUACAO_PIS")
      .SetValue(RetornaValorCampo("KORVA_FIS.Situacao_Tributaria_pis_cofins", "Descricao",
                                  "Codigo_Situacao_pis_cofins", "", core::Variant(pis)));
  // COFINS has no code of its own here: it copies the PIS one, and a null PIS code is copied as
  // null.
  i.FieldByName("SITUACAO_TRIBUTARIA_COFINS").SetValue(i.FieldByName("SITUACAO_TRIBUTARIA_PIS").Value());
  // The ICMS code goes along because the rules cover both taxes in one pass. There is no group
  // reload on this path, so they use the deferral of the last one.
  verifica_situacao(Texto(i, "CODIGO_SITUACAO_TRIBUTARIA"), Texto(i, "SITUACAO_TRIBUTARIA_IPI"), pis);
}

void F::DBEdit29KeyDown(ui::TObject*, uint16_t& Key, ui::TShiftState) {
  if (Key == kF3) b_situacao_pis->Click();
}

void F::b_situacao_pisClick(ui::TObject*) {
  if (DBEdit29->CanFocus()) DBEdit29->SetFocus();
  TF_PesquisaGlobal& p = PesquisaGlobal();
  // Text, result column and word search are set on the search form before it opens, so this search
  // does not depend on what an earlier one left there.
  p.Query.SQL.SetText(sqla::PesquisaSituacaoPisCofins);
  p.ResultField = 2;
  p.WordSearch = false;
  Escolhe(DBEdit29, p.Open());
}

// --- ICMS ---------------------------------------------------------------------------------------------------

void F::calculaICMS() {
  db::TQuery& i = Item();
  // Stricter than the other routines: only a row in dsEdit is recalculated, so a row still being
  // inserted keeps its ICMS value.
  if (i.State() != db::TDataSetState::dsEdit) return;
  i.FieldByName("VALOR_ICMS_NFE")
      .SetAsFloat(calculo::ValorIcms(Numero(i, "ALIQUOTA_ICMS_NFE"), Numero(i, "BASE_CALCULO_ICMS"),
                                     Numero(i, "ICMS_DIFERIDO")));
}

// The base always leads to the ordinary calculation, even while the monophasic panel is in use.
void F::DBEdit19Exit(ui::TObject*) { calculaICMS(); }

// Only a product goes monophasic from its rate.
void F::DBEdit21Exit(ui::TObject*) {
  if (Produto() && RoteiaMonofasico())
    CalculaICMSMonofasico();
  else
    calculaICMS();
}

void F::DBEditdiferidoExit(ui::TObject*) {
  // Unlike the rate's exit, this one does not ask for a product. A row without SEQUENCIAL_PRODUTO
  // that comes this way is stopped inside CalculaICMSMonofasico.
  if (RoteiaMonofasico())
    CalculaICMSMonofasico();
  else
    calculaICMS();
}

void F::DBEdit30Enter(ui::TObject*) { old_reducao_base_icms = Positivo(Numero(Item(), "REDUCAO_BASE_ICMS")); }

// The reduction changes the relief (or the monophasic amounts), never the
// ICMS base or value.
void F::DBEdit30Exit(ui::TObject*) {
  double reducao = Numero(Item(), "REDUCAO_BASE_ICMS");
  // Entered at 10 and left at 10, nothing is recalculated. Changed to 20, the relief or the
  // monophasic amounts are redone and 20 is remembered, so a second exit does no work.
  if (reducao == old_reducao_base_icms) return;
  if (RoteiaMonofasico())
    CalculaICMSMonofasico();
  else
    CalculaDesoneracao();
  old_reducao_base_icms = Positivo(reducao);
}

void F::DBEdit41Exit(ui::TObject*) {
  db::TQuery& i = Item();
  if (!Editando(i)) return;
  // The result is optional: when the computation gives none, the ST value on the row stays as it
  // was. The item's own ICMS value is one of the inputs, read as it stands at this moment.
  if (std::optional<double> st =
          calculo::avulsa::ValorIcmsSt(Numero(i, "BASE_CALCULO_ICMS_ST"), Numero(i, "REDUCAO_BASE_ICMS_ST"),
                                       Numero(i, "ALIQUOTA_ICMS_ST"), Numero(i, "VALOR_ICMS_NFE")))
    i.FieldByName("VALOR_ICMS_ST").SetAsFloat(*st);
}

// --- ICMS relief ---------------------------------------------------------------------------------

void F::CarregaBeneficioFiscal() {
  db::TQuery& i = Item();
  db::TQuery& n = Nota();
  db::TQuery q;
  Prepara(q, "Q_BeneficioFiscal", sqlf::BeneficioFiscalGrupo);
  Liga(q.ParamByName("CODIGO_PRODUTO"), i.FieldByName("CODIGO_PRODUTO"));
  LigaRegiao(q.ParamByName("DESTINO"), RegiaoUfCliente(Numero(n, "CODIGO_CLIENTE")));
  Liga(q.ParamByName("SEQUENCIAL_CATEGORIA_PEDIDO"), n.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO"));
  q.Open();
  // Without a row the four members keep their earlier values; they are not cleared.
  if (q.IsEmpty()) return;
  // This flag steers two routines: exitProduto brings the group's reduction only when it is 1, and
  // CalculaDesoneracao receives it as an input.
  V_PossuiResolucaoSefaz_33 = Inteiro(q, "POSSUI_RESOLUCAO_SEFAZ_33");
  V_AliquotaBeneficioFiscal = Numero(q, "ALIQUOTA_BENEFICIO_FISCAL");
  V_ReducaoBeneficioFiscal = Numero(q, "REDUCAO_BENEFICIO_FISCAL");
  V_CodigoAjusteIcmsDesonerado = Texto(q, "CODIGO_AJUSTE");
}

bool F::EmpresaPossuiBeneficio(const std::string& situacao, double empresa) {
  db::TQuery q;
  Prepara(q, "Q_EmpresaBeneficio", sqlf::EmpresaBeneficio);
  q.ParamByName("codigo_empresa").SetAsFloat(empresa);
  q.ParamByName("codigo_situacao_tributaria").SetAsString(situacao);
  // Only the existence of a row for this company and situation matters; no rate or other value is
  // taken from it.
  return consulta::Existe(q);
}

double F::BaseDesoneracao() {
  db::TQuery& i = Item();
  db::TQuery q;
  Prepara(q, "Q_BaseDesoneracao", sqla::BaseDesoneracao);
  Liga(q.ParamByName("sequencial_nota_saida"), i.FieldByName("SEQUENCIAL_NOTA_SAIDA"));
  q.Open();
  calculo::avulsa::EntradaBaseDesoneracao e;
  // The amounts come from the item and only the complement, point-of-sale and coupon data from the
  // note. When the note is not found those three keep their initial values, and this flag tells
  // the computation so.
  e.notaEncontrada = !q.IsEmpty();
  e.valorTotal = Numero(i, "VALOR_TOTAL");
  e.descontoValor = Numero(i, "DESCONTO_VALOR");
  e.quantidade = Numero(i, "QUANTIDADE");
  e.peso = Numero(i, "PESO");
  e.valorUnitario = Numero(i, "VALOR_UNITARIO");
  e.unidade = Texto(i, "CODIGO_UNIDADE_MEDIDA");
  if (e.notaEncontrada) {
    e.notaComplemento = Inteiro(q, "NOTA_COMPLEMENTO");
    e.pontoVenda = Texto(q, "PONTO_VENDA");
    e.idCupom = Texto(q, "ID_CUPOM");
  }
  return calculo::avulsa::BaseDesoneracao(e);
}

void F::CalculaDesoneracao() {
  db::TQuery& i = Item();
  db::TQuery& n = Nota();
  if (!Editando(i)) return;
  // Much of this entry comes from members and not from the row. The kinds are those of the last
  // verifica_situacao and the resolution and adjustment code those of the last
  // CarregaBeneficioFiscal, so both must have run for the present item.
  calculo::avulsa::EntradaDesoneracao e{
      .aliquotaDesoneracao = Numero(i, "ALIQUOTA_DESONERACAO"),
      .reducao = Numero(i, "REDUCAO_BASE_ICMS"),
      .valorTotal = Numero(i, "VALOR_TOTAL"),
      .valorDesoneracao = Numero(i, "VALOR_DESONERACAO"),
      .possuiResolucao = V_PossuiResolucaoSefaz_33,
      .tipoTributacao = V_CodigoTipoTributacao,
      .diferimento = V_Diferimento,
      .tipoReducao = V_CodigoTipoReducao,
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
  // The base is passed as a function, so its query runs only if the computation asks for it.
  // Rounding goes through the header form with two places, and the assignments it returns are
  // written to the item.
  Escreve(calculo::avulsa::CalculaDesoneracao(
      e, [this] { return BaseDesoneracao(); }, [this](double v) { return cabecalho_.ArredondaValores(v, 2); }));
}

void F::edtAliquotaDesoneracaoEnter(ui::TObject*) {
  old_aliquota_desoneracao = Positivo(Numero(Item(), "ALIQUOTA_DESONERACAO"));
}

void F::edtAliquotaDesoneracaoExit(ui::TObject*) {
  double aliquota = Numero(Item(), "ALIQUOTA_DESONERACAO");
  // An unchanged rate is not checked again and leaves a relief value already on the row alone.
  if (aliquota == old_aliquota_desoneracao) return;
  // A refusal aborts before the remembered rate changes, so the rejected rate still counts as a
  // change at the next exit and is checked again.
  if (auto recusa = calculo::RecusaAliquotaDesoneracao(aliquota)) Recusa(edtAliquotaDesoneracao, *recusa);
  CalculaDesoneracao();
  old_aliquota_desoneracao = Positivo(aliquota);
}

// --- monophasic fuel ICMS ----------------------------------------------------------------------

void F::ExibeTributacaoMonofasica(bool Value) {
  // The form and the text control change width together with the panel: 785 and 193 when it shows,
  // 666 and 439 when it is hidden.
  Width = Value ? 785 : 666;
  DBText15->Width = Value ? 193 : 439;
  Pn_TributacaoMonofasica->SetVisible(Value);
  LegendasIcms();
  // Locks are applied only when the panel is shown. Hiding it does not reopen the fields; the
  // situation's own exit does that for an ordinary code.
  if (Pn_TributacaoMonofasica->Visible())
    HabilitaCamposMonofasicos(calculo::SufixoSituacao(Texto(Item(), "CODIGO_SITUACAO_TRIBUTARIA")));
}

void F::HabilitaCamposMonofasicos(const std::string& sufixo) {
  // A suffix that is not a whole number counts as 0: " 15 " gives 15, "" and "AB" give 0.
  int codigo = core::StrToIntDef(core::Trim(sufixo), 0);
  // The monophasic kind is read from the row while the suffix comes from the caller, so a caller
  // must pass the suffix of the code the row holds at that moment.
  const calculo::HabilitacaoMonofasica& h = calculo::HabilitaCamposMonofasicos(
      SituacaoTributariaMonofasica(Texto(Item(), "CODIGO_SITUACAO_TRIBUTARIA")), codigo);
  // Three outcomes, not two: mantem leaves the control exactly as the situation rules set it, liga
  // opens it, and the remaining one locks it in the menu colour.
  auto aplica = [](calculo::Liga l, std::initializer_list<ui::TControl*> controles) {
    if (l == calculo::Liga::mantem) return;
    for (ui::TControl* c : controles) Pinta(c, l == calculo::Liga::liga, kClMenu);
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
  // The rates listed here start at zero and the motive at 9, so a group without a row does not
  // leave them with what another item loaded.
  V_AliquotaAdRemICMS = V_AliquotaReducaoAdRemICMS = V_AliquotaICMSDiferido = V_AliquotaDestino =
      V_AliquotaAdRemICMSRetidoAnteriormente = V_IndiceMistura = 0;
  V_MotivoReducaoAdRem = 9;
  std::string situacao = Texto(i, "CODIGO_SITUACAO_TRIBUTARIA");
  db::TQuery q;
  Prepara(q, "Q_AliquotasMonofasicas", sqlf::AliquotasMonofasicasGrupo);
  Liga(q.ParamByName("CODIGO_PRODUTO"), i.FieldByName("CODIGO_PRODUTO"));
  // The region is that of the note's customer, found again on each load, so a changed customer is
  // followed.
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
  // The members are loaded even when the row is not in dsEdit, since the ad rem exits use two of
  // them. Only the writing of the presets stops here.
  if (i.State() != db::TDataSetState::dsEdit) return;
  calculo::AliquotasMonofasicas a{.adRemIcms = V_AliquotaAdRemICMS,
                                  .reducaoAdRem = V_AliquotaReducaoAdRemICMS,
                                  .adRemRetencao = V_AliquotaAdRemICMSRetencao,
                                  .adRemRetidoAnteriormente = V_AliquotaAdRemICMSRetidoAnteriormente,
                                  .icmsDiferido = V_AliquotaICMSDiferido,
                                  .destino = V_AliquotaDestino,
                                  .indiceMistura = V_IndiceMistura,
                                  .motivoReducaoAdRem = V_MotivoReducaoAdRem};
  std::string sufixo = calculo::SufixoSituacao(situacao);
  // The presets are built from the shared rules, then adapted to this editor, and written to the
  // item. CalculaICMSMonofasico later reads the item's fields and not these members.
  Escreve(calculo::avulsa::PresetsDoItemAvulso(
      calculo::PresetsMonofasicos(SituacaoTributariaMonofasica(situacao), sufixo, a), sufixo));
}

double F::QuantidadeUnidadeTributavel(double sequencialProduto) {
  // Unit and quantity come from the current row and only the tax unit from the product passed in,
  // so the argument must be the row's own product.
  db::TQuery& i = Item();
  return calculo::avulsa::QuantidadeTributavel(Texto(i, "CODIGO_UNIDADE_MEDIDA"),
                                               UnidadeTributavelProduto(sequencialProduto), Numero(i, "QUANTIDADE"));
}

void F::CalculaICMSMonofasico() {
  db::TQuery& i = Item();
  // The product is required because the taxable quantity depends on its tax unit; without one the
  // amounts on the row stay as they are.
  if (i.FieldByName("SEQUENCIAL_PRODUTO").IsNull() || !Editando(i)) return;
  std::string situacao = Texto(i, "CODIGO_SITUACAO_TRIBUTARIA");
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
  // An ordinary situation leaves here, before the product's tax unit is looked up, which is why
  // the quantity is filled in only afterwards.
  if (!e.monofasica) return;
  e.quantidade = QuantidadeUnidadeTributavel(Numero(i, "SEQUENCIAL_PRODUTO"));
  calculo::ResultadoMonofasico r = calculo::CalculaIcmsMonofasico(e);
  // A refusal shows its message and writes nothing, but it does not abort: the calling exit goes
  // on, and DBEdit47Exit, for one, still refreshes the captions.
  if (r.recusa) {
    ui::MessageDlg(*r.recusa, ui::TMsgDlgType::mtError, ui::mbOK);
    return;
  }
  Escreve(r.atribuicoes);
}

void F::BEdt_adRemICMSRetenEnter(ui::TObject*) { old_adRemICMSReten = Positivo(Numero(Item(), "ADREMICMSRETEN")); }

void F::BEdt_adRemICMSRetenExit(ui::TObject*) {
  // Gets the rate remembered on entry and the one last loaded by CarregaAliquotasMonofasicas,
  // along with the rate, base and value columns of the retention. The exit for the amount retained
  // earlier does the same with its own set.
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
  // PIS and COFINS share this path and differ only in the columns passed. The flag tells whether
  // the user left the base (true) or the rate (false).
  saidas::ValorPisCofins(Item(), base, aliquota, valor, saiDaBase);
}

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
  if (edtNaturezaReceita->CanFocus()) edtNaturezaReceita->SetFocus();
  // The situation is a value of the key list, never part of the text.
  LimpaClausulaIn(sqlf::kChaveSituacaoNaturezaReceita);
  // The clearing just before has to stay paired with this insertion, or a situation from an
  // earlier search could remain in the list beside the item's present one.
  InsereClausulaIn(sqlf::kChaveSituacaoNaturezaReceita, core::Variant(Texto(Item(), "SITUACAO_TRIBUTARIA_PIS")));
  Escolhe(edtNaturezaReceita, PesquisaGlobal5().Open(sqlf::PesquisaNaturezaReceita, 1, 2, 1, pgWordSearch, ""));
}

void F::edtNaturezaReceitaExit(ui::TObject*) { saidas::NaturezaReceita(Item()); }

// --- DIFAL ---------------------------------------------------------------------------------------

void F::habilitarDIFAL() {
  // A closed or missing table hides the tab, as does a nature without DIFAL; enabling and
  // visibility change together.
  bool difal = MainTable && MainTable->Active() &&
               calculo::NaturezaComDifal(Texto(*MainTable, "CODIGO_NATUREZA_OPERACAO"));
  TabDIFAL->SetEnabled(difal);
  TabDIFAL->TabVisible = difal;
}

void F::TabDIFALShow(ui::TObject*) {
  if (DB_BaseCalcUFTermino->CanFocus()) DB_BaseCalcUFTermino->SetFocus();
}

std::string F::FormaDifalConsumidorFinal() {
  // Follows the same path as exitProduto, from the customer's state to the region and then to the
  // group row, but works without an edit because it only reads.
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
  // No group row or an empty setting becomes "N", so the calculation receives a form in every
  // case.
  return forma.empty() ? "N" : forma;
}

void F::CalcularDIFAL() {
  // Does not test the edit state itself although it writes to the item; btnCalculoDifal1Click
  // makes that test before calling.
  db::TQuery& i = Item();
  calculo::EntradaDifal e;
  e.forma = FormaDifalConsumidorFinal();
  // Opened on first need and left open, so a later calculation uses the rows already read.
  if (!Q_Entidade.Active()) Q_Entidade.Open();
  // Without an entity row the three customer marks keep the entry's initial values and the
  // calculation still goes on.
  if (!Q_Entidade.IsEmpty()) {
    e.naoContribuinte = Inteiro(Q_Entidade, "NAO_CONTRIBUINTE_ICMS");
    e.indicador = Inteiro(Q_Entidade, "INDICADOR");
    e.consumidorFinal = Inteiro(Q_Entidade, "CONSUMIDOR_FINAL");
  }
  // The rates are passed as optionals so that the calculation can tell one not filled in from a
  // true 0%; the amounts below go in as plain numbers.
  e.aliquotaDestino = Opcional(i, "ALIQ_ICMS_INTERNA_UF_DESTINO");
  e.aliquotaIcms = Opcional(i, "ALIQUOTA_ICMS_NFE");
  e.partilha = Opcional(i, "PERCENTUAL_ICMS_INTER_PART");
  e.combatePobreza = Opcional(i, "PERCENTUAL_COMBATE_POBREZA");
  e.reducaoDestino = Opcional(i, "ALIQ_INT_REDUCAO_DEST_DIFAL");
  e.valorIcms = Numero(i, "VALOR_ICMS_NFE");
  e.baseIcms = Numero(i, "BASE_CALCULO_ICMS");
  e.valorTotal = Numero(i, "VALOR_TOTAL");
  calculo::ResultadoDifal r =
      calculo::CalculaDifal(e, [this](double v) { return cabecalho_.ArredondaValores(v, 2); });
  // The refusal returns before the write, so the DIFAL fields keep their earlier amounts.
  if (r.recusa) {
    ui::MessageDlg(*r.recusa, ui::TMsgDlgType::mtError, ui::mbOK);
    return;
  }
  Escreve(r.atribuicoes);
  // The notice follows the write: the assignments are already on the item when the user reads that
  // the group is set not to calculate DIFAL.
  if (r.informaSemDifal)
    ui::MessageDlg("Não é possível realizar esta operação porque o Grupo de ICMS está configurado para não calcular "
                   "DIFAL para cliente Consumidor Final Contribuinte de ICMS!",
                   ui::TMsgDlgType::mtInformation, ui::mbOK);
}

void F::btnCalculoDifal1Click(ui::TObject*) {
  db::TQuery& i = Item();
  if (!Editando(i)) return;
  // The question appears only when the three stored amounts call for it; otherwise the calculation
  // starts at once. Any answer but yes leaves the amounts as they are.
  if (calculo::PerguntaRecalculoDifal(Numero(i, "VALOR_ICMS_INTER_UF_REM"), Numero(i, "VALOR_ICMS_INTER_UF_DESTINO"),
                                      Numero(i, "VALOR_COMBATE_POBREZA")) &&
      ui::Application()->MessageBox("Deseja recalcular o DIFAL? Os valores da aba DIFAL serão atualizados.", "",
                                    ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
    return;
  CalcularDIFAL();
}

}  // namespace nf::notas
