// The billing item editor: form definition, show, the product and its ICMS
// group, the operation nature, the DIEF list, the batches of weighed items,
// the item total, and the "Novo" and close steps. The tax-situation checks
// and the ICMS and ST computations are in
// NotasFiscaisFaturamentoItensTributos.cpp; the relief, DIFAL, monophasic
// fuel and PIS/COFINS routines in NotasFiscaisFaturamentoItensCalculos.cpp.
#include "invoices/NotasFiscaisFaturamentoItensDetalhe.h"

#include <cmath>

#include "forms/PesquisaGlobal.h"
#include "invoices/CalculosItemFaturamento.h"
#include "invoices/NotasFiscaisDetalhe.h"
#include "invoices/NotasFiscaisFaturamentoItensSql.h"
#include "invoices/NotasFiscaisItensSql.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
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

// Where a control sits.
enum class Lugar { produto, tributacao, icms, monofasico, icmsSt, comCredito, semCredito, ipi, pisCofins, difal };

// DefineControles turns each value into control settings: somenteExibe disables the edit and
// paints it in the button colour, exibe leaves it enabled but read-only and out of the Tab order,
// editavel gives it the window colour, oculto disables and hides it. These are starting states,
// set once at creation.
enum class Estado {
  somenteExibe,  // disabled in the definition; nothing enables it
  exibe,         // shown, not typed into
  editavel,      // typed into (some enabled by the situation)
  oculto,        // hidden and disabled
};

// One row describes one edit. The pointer to member tells DefineControles which form field
// receives the control it creates, so adding an edit means declaring that field and adding a row
// here. The campo column is a field of the item dataset behind ds_.
struct DefinicaoEdit {
  ui::TDBEdit* F::*edit;
  const char* nome;
  Lugar lugar;
  const char* campo;
  // May be empty but must not be null, since DefineControles reads its first character to decide
  // whether to create a label.
  const char* legenda;  // "" when the editor keeps a named label of its own
  Estado estado;
};

// Every data edit of the window, in screen order.
const DefinicaoEdit kEdits[] = {
    {&F::DBEdit1, "DBEdit1", Lugar::produto, "CODIGO_PRODUTO", "Produto", Estado::somenteExibe},
    {&F::DBEdit3, "DBEdit3", Lugar::produto, "QUANTIDADE", "Quantidade", Estado::somenteExibe},
    {&F::DBEdit4, "DBEdit4", Lugar::produto, "VALOR_UNITARIO", "Valor Unitário", Estado::somenteExibe},
    {&F::DBEdit2, "DBEdit2", Lugar::produto, "PESO", "Peso", Estado::somenteExibe},
    {&F::DBEdit7, "DBEdit7", Lugar::produto, "CODIGO_NCM", "NCM", Estado::exibe},
    {&F::DBEdit5, "DBEdit5", Lugar::tributacao, "CODIGO_NATUREZA_OPERACAO", "Natureza Operação", Estado::editavel},
    {&F::DBEdit47, "DBEdit47", Lugar::icms, "SITUACAO_TRIBUTARIA_ICMS", "Situação Tributária", Estado::editavel},
    {&F::DBEdit19, "DBEdit19", Lugar::icms, "BASE_CALCULO_ICMS", "", Estado::somenteExibe},
    {&F::DBEdit21, "DBEdit21", Lugar::icms, "ALIQUOTA_ICMS_NFE", "", Estado::editavel},
    {&F::DBEdit30, "DBEdit30", Lugar::icms, "ALIQUOTA_REDUCAO", "Redução", Estado::editavel},
    {&F::DBEdit20, "DBEdit20", Lugar::icms, "VALOR_ICMS_NFE", "", Estado::somenteExibe},
    {&F::DBEditdiferido, "DBEditdiferido", Lugar::icms, "ICMS_DIFERIDO", "ICMS Diferido (%)", Estado::editavel},
    {&F::edtAliquotaDesoneracao, "edtAliquotaDesoneracao", Lugar::icms, "ALIQUOTA_DESONERACAO",
     "Alíquota Desoneração", Estado::editavel},
    {&F::edtValorDesoneracao, "edtValorDesoneracao", Lugar::icms, "VALOR_DESONERACAO_ICMS", "Valor Desoneração",
     Estado::editavel},
    {&F::BEdt_qBCMonoReten, "BEdt_qBCMonoReten", Lugar::monofasico, "QBCMONORETEN", "Quantidade Retenção",
     Estado::editavel},
    {&F::BEdt_adRemICMSReten, "BEdt_adRemICMSReten", Lugar::monofasico, "ADREMICMSRETEN", "Ad rem Retenção",
     Estado::editavel},
    {&F::Edt_vICMSMonoReten, "Edt_vICMSMonoReten", Lugar::monofasico, "VICMSMONORETEN", "Valor Retenção",
     Estado::editavel},
    {&F::Edt_qBCMonoRet, "Edt_qBCMonoRet", Lugar::monofasico, "QBCMONORET", "Quantidade Retida", Estado::editavel},
    {&F::Edt_adRemICMSRet, "Edt_adRemICMSRet", Lugar::monofasico, "ADREMICMSRET", "Ad rem Retido",
     Estado::editavel},
    {&F::Edt_vICMSMonoRet, "Edt_vICMSMonoRet", Lugar::monofasico, "VICMSMONORET", "Valor Retido", Estado::editavel},
    {&F::DBEdit22, "DBEdit22", Lugar::comCredito, "BASE_CALCULO_ICMS_ST", "Base Cálculo", Estado::editavel},
    {&F::DBEdit41, "DBEdit41", Lugar::comCredito, "ALIQUOTA_ICMS_ST", "Alíquota", Estado::editavel},
    {&F::DBEdit42, "DBEdit42", Lugar::comCredito, "ALIQUOTA_REDUCAO_ICMS_ST", "Redução", Estado::editavel},
    {&F::DBEdit23, "DBEdit23", Lugar::comCredito, "VALOR_ICMS_ST", "Valor Imposto", Estado::editavel},
    {&F::EdtAnulacao, "EdtAnulacao", Lugar::comCredito, "ANULACAO_PROPORCIONAL", "Anulação Proporcional (%)",
     Estado::editavel},
    {&F::DBEBaseCalculo, "DBEBaseCalculo", Lugar::semCredito, "BASE_CALCULO_ICMS_ST_RETIDO", "Base Cálculo",
     Estado::editavel},
    {&F::DBEAliquota, "DBEAliquota", Lugar::semCredito, "ALIQUOTA_ICMS_ST_RETIDO", "Alíquota", Estado::editavel},
    {&F::DBEAliqReducao, "DBEAliqReducao", Lugar::semCredito, "ALIQUOTA_RED_ICMS_ST_RETIDO", "Redução",
     Estado::editavel},
    {&F::DBEValor, "DBEValor", Lugar::semCredito, "VALOR_ICMS_ST_RETIDO", "Valor Imposto", Estado::editavel},
    {&F::DBEdit48, "DBEdit48", Lugar::ipi, "SITUACAO_TRIBUTARIA_IPI", "Situação Tributária", Estado::somenteExibe},
    {&F::DBEdit37, "DBEdit37", Lugar::ipi, "BASE_CALCULO_IPI", "Base Cálculo", Estado::somenteExibe},
    {&F::DBEdit38, "DBEdit38", Lugar::ipi, "ALIQUOTA_IPI_NFE", "Alíquota", Estado::somenteExibe},
    {&F::DBEdit39, "DBEdit39", Lugar::ipi, "VALOR_IPI_NFE", "Valor Imposto", Estado::somenteExibe},
    {&F::DBEdit29, "DBEdit29", Lugar::pisCofins, "SITUACAO_TRIBUTARIA_PIS", "Situação Tributária", Estado::editavel},
    {&F::DBEdit31, "DBEdit31", Lugar::pisCofins, "BASE_CALCULO_PIS", "Base Cálculo PIS", Estado::editavel},
    {&F::DBEdit32, "DBEdit32", Lugar::pisCofins, "ALIQUOTA_PERCENTUAL_PIS", "Alíquota PIS", Estado::editavel},
    {&F::DBEdit33, "DBEdit33", Lugar::pisCofins, "VALOR_PIS_NFE", "Valor PIS", Estado::somenteExibe},
    {&F::DBEdit6, "DBEdit6", Lugar::pisCofins, "BASE_CALCULO_COFINS", "Base Cálculo COFINS", Estado::editavel},
    {&F::DBEdit35, "DBEdit35", Lugar::pisCofins, "ALIQUOTA_PERCENTUAL_COFINS", "Alíquota COFINS",
     Estado::editavel},
    {&F::DBEdit36, "DBEdit36", Lugar::pisCofins, "VALOR_COFINS_NFE", "Valor COFINS", Estado::somenteExibe},
    {&F::edtNaturezaReceita, "edtNaturezaReceita", Lugar::pisCofins, "CODIGO_NATUREZA_RECEITA",
     "Natureza da Receita", Estado::editavel},
    {&F::DB_BaseCalcUFTermino, "DB_BaseCalcUFTermino", Lugar::difal, "BASE_CALCULO_ICMS_UF_DESTINO",
     "Base Calc. UF Término", Estado::editavel},
    {&F::Db_AliquotaUFTermino, "Db_AliquotaUFTermino", Lugar::difal, "ALIQ_ICMS_INTERNA_UF_DESTINO",
     "Aliquota UF Término", Estado::editavel},
    {&F::DB_ValorICMSInicio, "DB_ValorICMSInicio", Lugar::difal, "VALOR_ICMS_INTER_UF_REM", "Valor ICMS Início",
     Estado::editavel},
    {&F::DB_AliquotaReducaoUFTermino, "DB_AliquotaReducaoUFTermino", Lugar::difal, "ALIQ_INT_REDUCAO_DEST_DIFAL",
     "Aliquota Redução UF Término", Estado::editavel},
    {&F::DB_ValorICMSTermino, "DB_ValorICMSTermino", Lugar::difal, "VALOR_ICMS_INTER_UF_DESTINO",
     "Valor ICMS Término", Estado::editavel},
    {&F::DB_PercentualCombatePobreza, "DB_PercentualCombatePobreza", Lugar::difal, "PERCENTUAL_COMBATE_POBREZA",
     "Percentual Combate Pobreza", Estado::editavel},
    {&F::DB_ValorCombatePobreza, "DB_ValorCombatePobreza", Lugar::difal, "VALOR_COMBATE_POBREZA",
     "Valor Combate Pobreza", Estado::editavel},
    {&F::DB_PercentualPartilha, "DB_PercentualPartilha", Lugar::difal, "PERCENTUAL_ICMS_INTER_PART",
     "Percentual Partilha", Estado::editavel},
    {&F::DB_AliquotaInterEstadual, "DB_AliquotaInterEstadual", Lugar::difal, "ALIQUOTA_ICMS_INTER", "",
     Estado::oculto},
};

using Saida = void (F::*)(ui::TObject*);
using Tecla = void (F::*)(ui::TObject*, uint16_t&, ui::TShiftState);

// Ties handlers to an edit by pointer to member. A null entry leaves that event unassigned. The
// rows are applied at the end of DefineControles, when the edits they point to exist.
struct EventosEdit {
  ui::TDBEdit* F::*edit;
  Saida entra, sai;
  Tecla tecla;
};

// The handlers of the edits (the four ST edits share one exit; the DIFAL
// sharing and rate refresh the product's description).
const EventosEdit kEventos[] = {
    {&F::DBEdit1, nullptr, &F::DBEdit1Exit, &F::DBEdit1KeyDown},
    {&F::DBEdit3, nullptr, &F::DBEdit3Exit, nullptr},
    {&F::DBEdit4, nullptr, &F::DBEdit4Exit, nullptr},
    {&F::DBEdit2, nullptr, &F::DBEdit2Exit, nullptr},
    {&F::DBEdit5, nullptr, &F::DBEdit5Exit, &F::DBEdit5KeyDown},
    {&F::DBEdit47, &F::DBEdit47Enter, &F::DBEdit47Exit, &F::DBEdit47KeyDown},
    {&F::DBEdit19, nullptr, &F::DBEdit19Exit, nullptr},
    {&F::DBEdit21, nullptr, &F::DBEdit21Exit, nullptr},
    {&F::DBEdit30, &F::DBEdit30Enter, &F::DBEdit30Exit, nullptr},
    {&F::DBEditdiferido, nullptr, &F::DBEditdiferidoExit, nullptr},
    {&F::edtAliquotaDesoneracao, &F::edtAliquotaDesoneracaoEnter, &F::edtAliquotaDesoneracaoExit, nullptr},
    {&F::BEdt_adRemICMSReten, &F::BEdt_adRemICMSRetenEnter, &F::BEdt_adRemICMSRetenExit, nullptr},
    {&F::Edt_adRemICMSRet, &F::Edt_adRemICMSRetEnter, &F::Edt_adRemICMSRetExit, nullptr},
    {&F::DBEdit22, nullptr, &F::DBEdit41Exit, nullptr},
    {&F::DBEdit41, nullptr, &F::DBEdit41Exit, nullptr},
    {&F::DBEdit42, nullptr, &F::DBEdit41Exit, nullptr},
    {&F::EdtAnulacao, nullptr, &F::DBEdit41Exit, nullptr},
    {&F::DBEdit48, &F::DBEdit48Enter, &F::DBEdit48Exit, &F::DBEdit48KeyDown},
    {&F::DBEdit29, &F::DBEdit29Enter, &F::DBEdit29Exit, &F::DBEdit29KeyDown},
    {&F::DBEdit31, nullptr, &F::DBEdit31Exit, nullptr},
    {&F::DBEdit32, nullptr, &F::DBEdit32Exit, nullptr},
    {&F::DBEdit6, nullptr, &F::DBEdit6Exit, nullptr},
    {&F::DBEdit35, nullptr, &F::DBEdit35Exit, nullptr},
    {&F::edtNaturezaReceita, nullptr, &F::edtNaturezaReceitaExit, &F::edtNaturezaReceitaKeyDown},
    {&F::DB_PercentualPartilha, nullptr, &F::DBEdit1Exit, nullptr},
    {&F::DB_AliquotaInterEstadual, nullptr, &F::DBEdit1Exit, nullptr},
};

// One speed button with its container, click handler and starting state. The handler is a member
// of the form, called through a lambda that DefineControles assigns to OnClick.
struct DefinicaoBotao {
  ui::TSpeedButton* F::*botao;
  const char* nome;
  Lugar lugar;
  Saida clique;
  // Also governs the keyboard where the key handler asks for it: DBEdit1KeyDown tests b_produto's
  // enabled state before it simulates the click, so a button created with false here ignores F3
  // until something enables it.
  bool habilitado;
};

const DefinicaoBotao kBotoes[] = {
    {&F::b_produto, "b_produto", Lugar::produto, &F::b_produtoClick, false},
    {&F::SpeedButton1, "SpeedButton1", Lugar::tributacao, &F::SpeedButton1Click, true},
    {&F::b_situacao, "b_situacao", Lugar::icms, &F::b_situacaoClick, true},
    {&F::SpeedButton4, "SpeedButton4", Lugar::ipi, &F::SpeedButton4Click, false},
    {&F::b_situacao_pis, "b_situacao_pis", Lugar::pisCofins, &F::b_situacao_pisClick, true},
    {&F::btnNaturezaReceita, "btnNaturezaReceita", Lugar::pisCofins, &F::btnNaturezaReceitaClick, true},
};

// A read-only text bound to a field of the item. An empty legenda creates no label, which suits
// descriptions shown beside the code they explain; as in the edit table, it must not be null.
struct DefinicaoTexto {
  ui::TDBText* F::*texto;
  const char* nome;
  Lugar lugar;
  const char* campo;
  const char* legenda;
};

const DefinicaoTexto kTextos[] = {
    {&F::DBText2, "DBText2", Lugar::produto, "DESCRICAO_PRODUTO", ""},
    {&F::DBText5, "DBText5", Lugar::produto, "VALOR_UNITARIO_PAUTA", "Valor Unit. Pauta"},
    {&F::DBText1, "DBText1", Lugar::produto, "VALOR_TOTAL", "Valor Total"},
    {&F::DBText3, "DBText3", Lugar::tributacao, "NATUREZA_OPERACAO", ""},
    {&F::DBText15, "DBText15", Lugar::icms, "DESCRICAO_SITUACAO_TRIBUTARIA", ""},
    {&F::DBText16, "DBText16", Lugar::ipi, "DESCRICAO_SITUACAO_IPI", ""},
    {&F::DBText17, "DBText17", Lugar::pisCofins, "DESCRICAO_SITUACAO_PIS", ""},
    {&F::DBText18, "DBText18", Lugar::pisCofins, "DESCRICAO_NATUREZA_RECEITA_PC", ""},
};

// Shows the message, moves the focus once the dialog is closed, and leaves by throwing EAbort, so
// a caller needs no return after it and its remaining steps do not run. The focus move is skipped
// for a null control or one that cannot take focus.
[[noreturn]] void Recusa(ui::TWinControl* foco, const std::string& mensagem) {
  ui::MessageDlg(mensagem, ui::TMsgDlgType::mtError, ui::mbOK);
  if (foco && foco->CanFocus()) foco->SetFocus();
  throw core::EAbort();
}

// The billing method of the site configuration, read each time it is needed.
std::string MetodoFaturamento() { return core::Trim(Texto(RetornaConfiguracao("calculo_faturamento"))); }

// Keeps a null field null in the parameter instead of letting it become 0. For example, a note
// with a supplier and no customer sends NULL for CODIGO_CLIENTE, not a search for customer 0.
// Other values travel as double, so the field must be numeric.
void Liga(db::TParam& p, const db::TField& f) {
  if (f.IsNull())
    p.Clear();
  else
    p.SetAsFloat(f.AsFloat());
}

}  // namespace

// The owner must be the invoice header editor because the item editor keeps a reference to it and
// reads its tables throughout. The cast gives null for another kind of owner and also for a null
// owner, and both end in the exception before a window is created.
TF_EditorItensNota* CriaNotasFiscaisFaturamentoItensDetalhe(ui::TComponent* owner) {
  auto* cabecalho = dynamic_cast<TF_NotasFiscaisDetalhe*>(owner);
  if (!cabecalho) throw core::EInternalError("the billing item editor belongs to the invoice header editor");
  return ui::Create<TF_NotasFiscaisFaturamentoItensDetalhe>(owner, *cabecalho);
}

// --- definition ------------------------------------------------------------------------------------

TF_NotasFiscaisFaturamentoItensDetalhe::TF_NotasFiscaisFaturamentoItensDetalhe(ui::TComponent* owner,
                                                                               TF_NotasFiscaisDetalhe& cabecalho)
    : TF_EditorItensNota(owner), cabecalho_(cabecalho), ds_(&cabecalho.DS_Item_Saida) {
  Name = "F_NotasFiscaisFaturamentoItensDetalhe";
  SetCaption("Detalhes Item Saída - Faturamento");
  B_Novo->SetVisible(false);
  Novo1->Visible = false;

  Prepara(Q_Item_Lote, "Q_Item_Lote", sqlf::Q_Item_Lote);
  // With cached updates a Post stays in memory until ApplyUpdates, which writes it with the three
  // statements given to UPD_Item_Lote below. Q_Item_LoteAfterPost makes that call, so without that
  // handler a batch would never reach the database.
  Q_Item_Lote.CachedUpdates = true;
  UPD_Item_Lote.Name = "UPD_Item_Lote";
  UPD_Item_Lote.InsertSQL.SetText(sqlf::InsereLote);
  UPD_Item_Lote.ModifySQL.SetText(sqlf::ModificaLote);
  UPD_Item_Lote.DeleteSQL.SetText(sqlf::ExcluiLote);
  Q_Item_Lote.SetUpdateObject(&UPD_Item_Lote);
  // The format is set after opening because the field objects may not exist earlier. FindField
  // returns null when there is no PESO column, and the format is then skipped.
  Q_Item_Lote.AfterOpen = [this](db::TDataSet&) {
    if (db::TField* peso = Q_Item_Lote.FindField("PESO")) peso->DisplayFormat = ",0.000";
  };
  // The three handlers below carry a batch from creation to storage: the first gives it its key
  // and its item, the second adds its weight to the note's header, the third writes it to the
  // database.
  Q_Item_Lote.OnNewRecord = [this](db::TDataSet& d) { Q_Item_LoteNewRecord(d); };
  Q_Item_Lote.BeforePost = [this](db::TDataSet& d) { Q_Item_LoteBeforePost(d); };
  Q_Item_Lote.AfterPost = [this](db::TDataSet& d) { Q_Item_LoteAfterPost(d); };
  DS_Item_Lote.Name = "DS_Item_Lote";
  DS_Item_Lote.SetDataSet(&Q_Item_Lote);
  Prepara(Q_UF, "Q_UF", sql::Q_UF);
  Prepara(Q_Formato, "Q_Formato", sqlf::Q_Formato);
  DS_Formato.Name = "DS_Formato";
  DS_Formato.SetDataSet(&Q_Formato);
  Prepara(qryDief, "qryDief");
  // The list is the editor's own text, set when the window is created.
  qryDief.SQL.SetText(sqlf::qryDief);
  dsDief.Name = "dsDief";
  dsDief.SetDataSet(&qryDief);
  Prepara(Q_Entidade, "Q_Entidade", sqlf::Q_Entidade);

  // Has to come before SetActiveControl, since it is what creates DBEdit5. The list sources it
  // hands to the two combo boxes, DS_Formato and dsDief, have been bound to their queries above.
  DefineControles();
  SetActiveControl(DBEdit5);
}

// Builds the window from the tables above. The order matters: containers come first because the
// controls are placed inside them, then labels, edits, buttons, texts, radio groups and lists, and
// the edit events last because they are attached through the form fields the edit loop fills.
void TF_NotasFiscaisFaturamentoItensDetalhe::DefineControles() {
  Panel_Produto = ui::Place<ui::TPanel>(*this, this, "Panel_Produto");
  gbTributacao = ui::Place<ui::TGroupBox>(*this, this, "gbTributacao");
  gbTributacao->SetCaption("Tributação");
  // the nature line comes before the pages
  auto* lblNatureza = ui::Place<ui::TLabel>(*this, gbTributacao, "lbl_DBEdit5");
  DBEdit5 = ui::Place<ui::TDBEdit>(*this, gbTributacao, "DBEdit5");
  lblNatureza->SetCaption("Natureza Operação");
  lblNatureza->FocusControl = DBEdit5;
  PageControl3 = ui::Place<ui::TPageControl>(*this, gbTributacao, "PageControl3");
  struct Pagina {
    ui::TTabSheet* F::*pagina;
    const char* nome;
    const char* legenda;
  };
  // The order of this list is the order of the tabs. FormShow activates Pages(0), so the first
  // entry, ICMS, is the page the user sees whenever the window is shown.
  for (const Pagina& p : {Pagina{&F::TabICMS, "TabICMS", "ICMS"}, Pagina{&F::TabICMSST, "TabICMSST", "ICMS ST"},
                          Pagina{&F::TabIPI, "TabIPI", "IPI"}, Pagina{&F::TabPISCOFINS, "TabPISCOFINS", "PIS/COFINS"},
                          Pagina{&F::TabDIFAL, "TabDIFAL", "DIFAL"}}) {
    // The sheet is created without a parent and joins the page control through SetPageControl
    // below, which also places it after the sheets already added.
    auto* t = ui::Place<ui::TTabSheet>(*this, nullptr, p.nome);
    t->SetCaption(p.legenda);
    t->SetPageControl(PageControl3);
    this->*p.pagina = t;
  }
  Pn_TributacaoMonofasica = ui::Place<ui::TPanel>(*this, TabICMS, "Pn_TributacaoMonofasica");
  Pn_TributacaoMonofasica->SetCaption("Tributação Monofásica");
  // Starts hidden. FormShow decides for the current item, passing the result of
  // ProdutoTributacaoMonofasica to ExibeTributacaoMonofasica.
  Pn_TributacaoMonofasica->SetVisible(false);
  gbComCredito = ui::Place<ui::TGroupBox>(*this, TabICMSST, "gbComCredito");
  gbComCredito->SetCaption("Aproveitamento de Crédito");
  gbSemCredito = ui::Place<ui::TGroupBox>(*this, TabICMSST, "gbSemCredito");
  gbSemCredito->SetCaption("Sem Aproveitamento de Crédito");

  // Translates a table's Lugar into the real container. It reads the form fields when called, so
  // it may be used only after the panels, group boxes and pages above have been created. Each
  // Lugar value has its own case; a new one needs a case here, otherwise its controls land
  // directly on the form.
  auto pai = [this](Lugar l) -> ui::TWinControl* {
    switch (l) {
      case Lugar::produto: return Panel_Produto;
      case Lugar::tributacao: return gbTributacao;
      case Lugar::icms: return TabICMS;
      case Lugar::monofasico: return Pn_TributacaoMonofasica;
      case Lugar::icmsSt: return TabICMSST;
      case Lugar::comCredito: return gbComCredito;
      case Lugar::semCredito: return gbSemCredito;
      case Lugar::ipi: return TabIPI;
      case Lugar::pisCofins: return TabPISCOFINS;
      case Lugar::difal: return TabDIFAL;
    }
    return this;
  };

  // The labels the ICMS page renames by situation.
  Label30 = ui::Place<ui::TLabel>(*this, TabICMS, "Label30");
  Label34 = ui::Place<ui::TLabel>(*this, TabICMS, "Label34");
  Label27 = ui::Place<ui::TLabel>(*this, TabICMS, "Label27");
  Label28 = ui::Place<ui::TLabel>(*this, TabICMS, "Label28");
  LegendasIcms();

  for (const DefinicaoEdit& d : kEdits) {
    // DBEdit5 exists already, so the loop takes only its data binding from the table and moves on.
    // Without this branch a second control with the same name would be created and would replace
    // the first in the form field. Its legenda and estado columns are therefore not applied.
    if (d.edit == &F::DBEdit5) {  // placed with the nature line
      DBEdit5->SetDataSource(ds_);
      DBEdit5->SetDataField(d.campo);
      continue;
    }
    // Stays null for rows with an empty legenda, and the FocusControl link below is then skipped.
    // DB_AliquotaInterEstadual is one such row: it is hidden, so a label would stand there alone.
    ui::TLabel* rotulo = nullptr;
    if (*d.legenda) {
      rotulo = ui::Place<ui::TLabel>(*this, pai(d.lugar), std::string("lbl_") + d.nome);
      rotulo->SetCaption(d.legenda);
    }
    auto* e = ui::Place<ui::TDBEdit>(*this, pai(d.lugar), d.nome);
    e->SetDataSource(ds_);
    e->SetDataField(d.campo);
    if (rotulo) rotulo->FocusControl = e;
    switch (d.estado) {
      case Estado::somenteExibe:
        e->SetEnabled(false);
        e->Color = ui::clBtnFace;
        break;
      case Estado::exibe:
        e->ReadOnly = true;
        e->TabStop = false;
        break;
      case Estado::editavel:
        e->Color = ui::clWindow;
        break;
      case Estado::oculto:
        e->SetEnabled(false);
        e->SetVisible(false);
        break;
    }
    // Fills the form field named by the row. The label links and the event loop further down read
    // these fields, so they depend on this assignment.
    this->*d.edit = e;
  }
  // These three labels were created before the edits, whose rows have an empty legenda, so they
  // can be linked to them only now that the edit loop has run.
  Label30->FocusControl = DBEdit21;
  Label27->FocusControl = DBEdit19;
  Label28->FocusControl = DBEdit20;

  for (const DefinicaoBotao& b : kBotoes) {
    auto* botao = ui::Place<ui::TSpeedButton>(*this, pai(b.lugar), b.nome);
    botao->SetEnabled(b.habilitado);
    // The handler is copied into a local so that the lambda holds its own copy instead of a
    // reference to the loop variable, which is gone when the user clicks. The edit events below
    // follow the same pattern.
    Saida h = b.clique;
    botao->OnClick = [this, h](ui::TObject* s) { (this->*h)(s); };
    this->*b.botao = botao;
  }
  for (const DefinicaoTexto& t : kTextos) {
    if (*t.legenda) ui::Place<ui::TLabel>(*this, pai(t.lugar), std::string("lbl_") + t.nome)->SetCaption(t.legenda);
    auto* texto = ui::Place<ui::TDBText>(*this, pai(t.lugar), t.nome);
    texto->SetDataSource(ds_);
    texto->SetDataField(t.campo);
    this->*t.texto = texto;
  }

  // Describes a radio group bound to an item field. The rows are built inside this method, not in
  // a table at the top, because pai holds the container itself, and those exist only from this
  // point on.
  struct Radio {
    TDBRadioGroup* F::*grupo;
    const char* nome;
    ui::TWinControl* pai;
    const char* campo;
    const char* legenda;
    bool habilitado;
    // Pairs of the text shown and the value stored in the field. Their order fixes ItemIndex: in
    // AdrockDBRadioGroup1 "Peso" is 0 and "Unidade" is 1, and Verifica_Pesagens tests for that 1,
    // so swapping the two would invert its check.
    std::pair<const char*, const char*> itens[2];
  };
  const Radio radios[] = {
      {&F::AdrockDBRadioGroup1, "AdrockDBRadioGroup1", Panel_Produto, "TIPO_UNIDADE_MEDIDA", "Tipo Unidade", false,
       {{"Peso", "P"}, {"Unidade", "U"}}},
      {&F::cxDBRadioGroup2, "cxDBRadioGroup2", TabICMS, "MODALIDADE_ICMS", "Base ICMS calculada com Pauta", false,
       {{"Sim", "1"}, {"Não", "3"}}},
      {&F::cxDBRadioGroup1, "cxDBRadioGroup1", gbComCredito, "MODALIDADE_ICMS_ST",
       "Base ICMS ST calculada com Pauta", true, {{"Sim", "1"}, {"Não", "3"}}},
  };
  for (const Radio& r : radios) {
    auto* g = ui::Place<TDBRadioGroup>(*this, r.pai, r.nome);
    g->SetCaption(r.legenda);
    for (const auto& [legenda, valor] : r.itens) g->AddItem(legenda, valor);
    g->SetDataSource(ds_);
    g->SetDataField(r.campo);
    g->SetEnabled(r.habilitado);
    this->*r.grupo = g;
  }

  // A lookup list with two sides: fonte, chave and texto say where the choices come from, which
  // column is the value and which is displayed; campo is the item field that receives the chosen
  // value.
  struct Lista {
    ui::TDBLookupComboBox* F::*lista;
    const char* nome;
    ui::TWinControl* pai;
    const char* campo;
    db::TDataSource* fonte;
    const char* chave;
    const char* texto;
    const char* legenda;
  };
  for (const Lista& l :
       {Lista{&F::DBLKFormato, "DBLKFormato", gbSemCredito, "FORMATO_ICMS_ST_RETIDO", &DS_Formato, "CODIGO",
              "DESCRICAO", "Formato"},
        Lista{&F::lkpcb_Dief, "lkpcb_Dief", TabICMSST, "OPERACAO_ST_DIEF", &dsDief, "CODIGO", "DESCRITIVO",
              "Operação ST DIEF"}}) {
    ui::Place<ui::TLabel>(*this, l.pai, std::string("lbl_") + l.nome)->SetCaption(l.legenda);
    auto* c = ui::Place<ui::TDBLookupComboBox>(*this, l.pai, l.nome);
    c->ListSource = l.fonte;
    c->KeyField = l.chave;
    c->ListField = l.texto;
    c->SetDataSource(ds_);
    c->SetDataField(l.campo);
    c->Color = ui::clWindow;
    this->*l.lista = c;
  }

  btnCalculoDifal1 = ui::Place<ui::TButton>(*this, TabDIFAL, "btnCalculoDifal1");
  btnCalculoDifal1->SetCaption("Calcular");
  btnCalculoDifal1->OnClick = [this](ui::TObject* s) { btnCalculoDifal1Click(s); };

  for (const EventosEdit& ev : kEventos) {
    ui::TDBEdit* e = this->*ev.edit;
    // A null member pointer makes the condition false and leaves the event empty. This matters for
    // Escolhe, which tests OnExit before calling it.
    if (Saida h = ev.entra) e->OnEnter = [this, h](ui::TObject* s) { (this->*h)(s); };
    if (Saida h = ev.sai) e->OnExit = [this, h](ui::TObject* s) { (this->*h)(s); };
    if (Tecla h = ev.tecla)
      e->OnKeyDown = [this, h](ui::TObject* s, uint16_t& k, ui::TShiftState sh) { (this->*h)(s, k, sh); };
  }
}

// Returns the header editor's own table, not a copy, so a write through it changes the note being
// edited there; Q_Item_LoteBeforePost uses it that way. The pointer is not tested, so the header
// must have its MainTable set before this is called.
db::TQuery& TF_NotasFiscaisFaturamentoItensDetalhe::Nota() const { return *cabecalho_.MainTable; }

// --- show -----------------------------------------------------------------------------------------

void TF_NotasFiscaisFaturamentoItensDetalhe::ReiniciaEstado() {
  // The form state every show starts from; V_AliquotaDestino and
  // V_IndiceMistura keep their values.
  static const std::pair<const char*, int F::*> kInteiros[] = {
      {"V_PossuiResolucaoSefaz_33", &F::V_PossuiResolucaoSefaz_33},
      {"V_CodigoTipoTributacao", &F::V_CodigoTipoTributacao},
      {"V_Diferimento", &F::V_Diferimento},
      {"V_CodigoTipoReducao", &F::V_CodigoTipoReducao},
      {"V_MotivoReducaoAdRem", &F::V_MotivoReducaoAdRem},
  };
  static const std::pair<const char*, double F::*> kReais[] = {
      {"V_AliquotaBeneficioFiscal", &F::V_AliquotaBeneficioFiscal},
      {"V_ReducaoBeneficioFiscal", &F::V_ReducaoBeneficioFiscal},
      {"V_AliquotaAdRemICMS", &F::V_AliquotaAdRemICMS},
      {"V_AliquotaReducaoAdRemICMS", &F::V_AliquotaReducaoAdRemICMS},
      {"V_AliquotaAdRemICMSRetencao", &F::V_AliquotaAdRemICMSRetencao},
      {"V_AliquotaICMSDiferido", &F::V_AliquotaICMSDiferido},
      {"V_AliquotaAdRemICMSRetidoAnteriormente", &F::V_AliquotaAdRemICMSRetidoAnteriormente},
  };
  static const std::pair<const char*, std::string F::*> kTextosEstado[] = {
      {"V_CodigoSituacaoTributaria", &F::V_CodigoSituacaoTributaria},
      {"V_CodigoAjusteIcmsDesonerado", &F::V_CodigoAjusteIcmsDesonerado},
  };
  // The group's deferral percentage, vicmsDiferidoGrupoICMS, is not in these lists; FormShow sets
  // it to zero itself after the inherited show.
  for (const auto& [nome, campo] : kInteiros) this->*campo = 0;
  for (const auto& [nome, campo] : kReais) this->*campo = 0;
  for (const auto& [nome, campo] : kTextosEstado) (this->*campo).clear();
  V_SituacaoTributariaIcmsOrigemMonofasica = false;
}

// Prepares the window for the item now current. State left by the previous item is cleared first,
// then the inherited show runs, then the queries that depend on the item or the note are reopened,
// the controls are enabled to suit the tax situation, and finally the reference values are taken.
void TF_NotasFiscaisFaturamentoItensDetalhe::FormShow(ui::TObject* Sender) {
  ReiniciaEstado();
  TF_DetailGrid5::FormShow(Sender);
  vicmsDiferidoGrupoICMS = 0;
  db::TQuery& i = Item();
  db::TQuery& n = Nota();

  // The query is closed before its parameter changes and then opened again, so the batches listed
  // belong to this item and not to the one shown before.
  Q_Item_Lote.Close();
  Liga(Q_Item_Lote.ParamByName("id_item_saida_produto"), i.FieldByName("ID_ITEM_SAIDA_PRODUTO"));
  Q_Item_Lote.Open();
  Q_Entidade.Close();
  // The customer and the supplier codes are both sent; the one the note lacks goes as NULL.
  Liga(Q_Entidade.ParamByName("CODIGO_CLIENTE"), n.FieldByName("CODIGO_CLIENTE"));
  Liga(Q_Entidade.ParamByName("CODIGO_FORNECEDOR"), n.FieldByName("CODIGO_FORNECEDOR"));
  Q_Entidade.Open();

  // The list depends on the total ST of the item, whichever of the two fields holds it: 120.00 in
  // VALOR_ICMS_ST and nothing in VALOR_ICMS_ST_RETIDO gives 120.00. DBEdit5Exit passes the same
  // sum when the nature changes.
  configurarDief(Texto(i, "OPERACAO"), Texto(i, "TIPO_NATUREZA"),
                 Numero(i, "VALOR_ICMS_ST") + Numero(i, "VALOR_ICMS_ST_RETIDO"));
  std::string icms = Texto(i, "SITUACAO_TRIBUTARIA_ICMS");
  std::string pis = Texto(i, "SITUACAO_TRIBUTARIA_PIS");
  verifica_situacao(icms, Texto(i, "SITUACAO_TRIBUTARIA_IPI"), pis, pis);

  PageControl3->SetActivePage(PageControl3->Pages(0));
  habilitarDIFAL();
  consulta::Reabre(Q_Formato);

  // An item with no ICMS situation yet gives nothing to choose between the two ST groups, so both
  // are disabled. Once there is a code, HabilitaGruposST receives it and decides.
  if (i.FieldByName("SITUACAO_TRIBUTARIA_ICMS").IsNull()) {
    HabilitaEdicoesGrupo(gbComCredito, false);
    HabilitaEdicoesGrupo(gbSemCredito, false);
  } else {
    HabilitaGruposST(icms);
  }

  // The old_ values, here and below, are the item's figures as they stand during the show, before
  // the user types. They are taken again on each show, so they refer to the current item.
  old_aliquota_desoneracao = Numero(i, "ALIQUOTA_DESONERACAO");
  old_aliquota_reducao = Numero(i, "ALIQUOTA_REDUCAO");

  // Must stay before the assignment below, which overwrites V_PossuiResolucaoSefaz_33.
  // existeProduto later reads that flag to decide whether the group's reduction may be copied to
  // the item.
  CarregaBeneficioFiscal();
  // the item's own flag wins over the group's
  V_PossuiResolucaoSefaz_33 = Inteiro(i, "POSSUI_RESOLUCAO_ICMS_SEFAZ");

  V_SituacaoTributariaIcmsOrigemMonofasica = calculo::SituacaoMonofasica(icms);
  Old_BaseCalculoICMS = Numero(i, "BASE_CALCULO_ICMS");
  old_adRemICMSReten = Numero(i, "ADREMICMSRETEN");
  old_adRemICMSRet = Numero(i, "ADREMICMSRET");

  ExibeTributacaoMonofasica(ProdutoTributacaoMonofasica("P", Numero(i, "SEQUENCIAL_PRODUTO")) == 1);
}

// --- the product -------------------------------------------------------------------------------------

void TF_NotasFiscaisFaturamentoItensDetalhe::DBEdit1Exit(ui::TObject*) { existeProduto(true); }

void TF_NotasFiscaisFaturamentoItensDetalhe::DBEdit1KeyDown(ui::TObject*, uint16_t& Key, ui::TShiftState) {
  if (Key == kF3 && b_produto->Enabled()) b_produto->Click();
}

// Puts a search result into the item as if the user had typed it. A null value changes nothing.
// Otherwise the item goes into edit state, the field bound to the edit receives the value, and the
// edit's exit handler is called by hand, since writing the field does not raise it. A nature
// picked in SpeedButton1Click thus goes through the checks of DBEdit5Exit, which may refuse it
// with EAbort.
void TF_NotasFiscaisFaturamentoItensDetalhe::Escolhe(ui::TDBEdit* edit, const core::Variant& valor) {
  if (valor.IsNull()) return;
  db::TQuery& i = Item();
  if (!Editando(i)) i.Edit();
  i.FieldByName(edit->DataField()).SetValue(valor);
  if (edit->OnExit) edit->OnExit(edit);
}

void TF_NotasFiscaisFaturamentoItensDetalhe::b_produtoClick(ui::TObject*) {
  if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
  // Only the order's products, unless the billing method lets every product in.
  const db::TField& pedido = Nota().FieldByName("SEQUENCIAL_PEDIDO");
  double sequencialPedido = pedido.IsNull() ? 0 : pedido.AsFloat();
  // Two conditions are needed for the restriction: a method other than METODO_C and a note with an
  // order. With order 1500 under another method the address of that number is passed; with
  // METODO_C or no order a null pointer is passed. The value sits in a local variable because the
  // search builder takes a pointer to it.
  bool restringe = MetodoFaturamento() != "METODO_C" && !pedido.IsNull();
  std::string texto = sqlf::PesquisaProduto(restringe ? &sequencialPedido : nullptr);
  Escolhe(DBEdit1, PesquisaGlobal5().Open(texto, 2, 2, 1, pgWordSearch, ""));
}

// Works in two modes. With true, as from DBEdit1Exit, it refreshes the product description and
// returns before the ICMS group is read. With false it leaves the description alone, looks up the
// product's ICMS group for the customer's state and takes the deferral and perhaps the reduction
// from it. Nothing happens in either mode unless the item is being edited.
void TF_NotasFiscaisFaturamentoItensDetalhe::existeProduto(bool produto) {
  db::TQuery& i = Item();
  db::TQuery& n = Nota();
  if (!Editando(i)) return;
  if (produto)
    i.FieldByName("DESCRICAO_PRODUTO")
        .SetValue(RetornaValorCampo("KORVA_VEN.PRODUTO", "DESCRICAO", "CODIGO_PRODUTO", "",
                                    i.FieldByName("CODIGO_PRODUTO").Value()));

  db::TQuery cliente;
  Prepara(cliente, "Q_ClienteSimples", sqlf::ClienteSimplesConsumidor);
  Liga(cliente.ParamByName("CODIGO_CLIENTE"), n.FieldByName("CODIGO_CLIENTE"));
  cliente.Open();
  // A note whose customer is not found, for instance one made out to a supplier, counts as neither
  // Simples Nacional nor final consumer, so both flags are 0.
  int simples = cliente.IsEmpty() ? 0 : Inteiro(cliente, "SIMPLES_NACIONAL");
  int consumidor = cliente.IsEmpty() ? 0 : Inteiro(cliente, "CONSUMIDOR_FINAL");

  // The group step needs a nature, a rate and a reduction already in the item. A null reduction
  // stops here, while a reduction of 0 goes on and may be replaced further down.
  if (produto || i.FieldByName("CODIGO_NATUREZA_OPERACAO").IsNull() || i.FieldByName("ALIQUOTA_ICMS").IsNull() ||
      i.FieldByName("ALIQUOTA_REDUCAO").IsNull())
    return;
  db::TQuery grupo;
  Prepara(grupo, "Q_GrupoIcms", sqlf::GrupoIcmsProduto);
  Liga(grupo.ParamByName("SEQUENCIAL_PRODUTO"), i.FieldByName("SEQUENCIAL_PRODUTO"));
  Liga(grupo.ParamByName("SEQUENCIAL_NOTA_SAIDA"), i.FieldByName("SEQUENCIAL_NOTA_SAIDA"));
  grupo.ParamByName("ESTADO_CLIENTE").SetAsString(Texto(n, "ESTADO_CLIENTE"));
  grupo.Open();
  // Without a group row the method leaves everything as it was, including a deferral percentage
  // found by an earlier call.
  if (grupo.IsEmpty()) return;
  // Keeps a null column distinct from a zero one, so EscolheGrupoIcms can tell a rate that was not
  // given from a rate of 0.
  auto opcional = [&](const char* c) -> std::optional<double> {
    const db::TField& f = grupo.FieldByName(c);
    return f.IsNull() ? std::nullopt : std::optional<double>(f.AsFloat());
  };
  calculo::LinhaGrupoIcms linha{
      .aliquota = opcional("ALIQUOTA"),
      .aliquotaSimplesNacional = opcional("ALIQUOTA_SIMPLES_NACIONAL"),
      .aliquotaConsumidorFinal = opcional("ALIQUOTA_CONSUMIDOR_FINAL"),
      .reducao = opcional("REDUCAO"),
      .reducaoSimplesNacional = opcional("REDUCAO_SIMPLES_NACIONAL"),
      .reducaoConsumidorFinal = opcional("REDUCAO_CONSUMIDOR_FINAL"),
      .icmsDiferido = opcional("ICMS_DIFERIDO"),
      .icmsDiferidoSimplesNacional = opcional("ICMS_DIFERIDO_SIMPLES_NACIONAL"),
      .icmsDiferidoConsumidorFinal = opcional("ICMS_DIFERIDO_CONSUMIDOR_FINAL"),
      .possuiExcecaoSimplesNacional = opcional("POSSUI_EXCEC_SIMPLES_NACIONAL"),
  };
  // Picks one set of values from the general, Simples Nacional and final consumer columns. The
  // deferral is kept whatever follows; the reduction is copied only under the condition below.
  // With the resolution flag at 1, DBEdit30 enabled, an item reduction of 0 and a chosen reduction
  // of 30, the item gets 30; an item that already has 10 keeps 10.
  calculo::EscolhaGrupoIcms escolha = calculo::EscolheGrupoIcms(linha, simples, consumidor);
  vicmsDiferidoGrupoICMS = escolha.icmsDiferido;
  // A SEFAZ resolution brings the group's reduction to an item without one.
  if (V_PossuiResolucaoSefaz_33 == 1 && Numero(i, "ALIQUOTA_REDUCAO") == 0 && escolha.reducao > 0 &&
      DBEdit30->Enabled())
    i.FieldByName("ALIQUOTA_REDUCAO").SetAsFloat(escolha.reducao);
}

// --- item total ----------------------------------------------------------------------------------------

void TF_NotasFiscaisFaturamentoItensDetalhe::Valor_Total() {
  db::TQuery& i = Item();
  // The total is recomputed only for an existing item in edit state and a user allowed to change
  // notes. An item being inserted or merely viewed keeps its stored total.
  if (i.State() != db::TDataSetState::dsEdit || !cabecalho_.Usuario_Autorizado_Alterar_Notas()) return;
  // Gathers what the total depends on. Quantity, weight and unit type all go in, together with
  // whether the company's line of business is "FRIG", and ValorTotalItem decides which of them
  // count.
  calculo::EntradaValorTotal e{
      .quantidade = Numero(i, "QUANTIDADE"),
      .peso = Numero(i, "PESO"),
      .valorUnitario = Numero(i, "VALOR_UNITARIO"),
      .desconto = Numero(i, "DESCONTO"),
      .tipoUnidade = Texto(i, "TIPO_UNIDADE_MEDIDA"),
      .frigorifico = RetornaRamoAtividade(Numero(Nota(), "CODIGO_EMPRESA")) == "FRIG",
  };
  i.FieldByName("VALOR_TOTAL").SetAsFloat(calculo::ValorTotalItem(e));
}

// Quantity, unit price and weight share one recalculation because each is an input of the total.
// The discount is an input too, but it has no edit in this window and is read from the item as it
// stands.
void TF_NotasFiscaisFaturamentoItensDetalhe::DBEdit3Exit(ui::TObject*) { Valor_Total(); }
void TF_NotasFiscaisFaturamentoItensDetalhe::DBEdit4Exit(ui::TObject*) { Valor_Total(); }
void TF_NotasFiscaisFaturamentoItensDetalhe::DBEdit2Exit(ui::TObject*) { Valor_Total(); }

// Gives the item's quantity in the product's taxable unit, from the item's own unit, that taxable
// unit and the quantity. It reads the item and changes nothing in it.
double TF_NotasFiscaisFaturamentoItensDetalhe::QuantidadeUnidadeTributavel(double sequencialProduto) {
  db::TQuery& i = Item();
  return calculo::QuantidadeTributavel(Texto(i, "CODIGO_UNIDADE_MEDIDA"), UnidadeTributavelProduto(sequencialProduto),
                                       Numero(i, "QUANTIDADE"));
}

// --- operation nature ------------------------------------------------------------------------------------

std::string TF_NotasFiscaisFaturamentoItensDetalhe::UfClienteFornecedor() {
  // Reopened on each call so that the answer follows the current note. When no row comes back the
  // result is an empty string, which the nature checks treat as a state different from a filled-in
  // company state.
  Q_UF.Close();
  Liga(Q_UF.ParamByName("sequencial_nota_saida"), Item().FieldByName("SEQUENCIAL_NOTA_SAIDA"));
  Q_UF.Open();
  return Q_UF.IsEmpty() ? std::string() : Texto(Q_UF, "UF_CLIENTE_FORNECEDOR");
}

void TF_NotasFiscaisFaturamentoItensDetalhe::DBEdit5KeyDown(ui::TObject*, uint16_t& Key, ui::TShiftState) {
  if (Key == kF3) SpeedButton1->Click();
}

void TF_NotasFiscaisFaturamentoItensDetalhe::SpeedButton1Click(ui::TObject*) {
  if (DBEdit5->CanFocus()) DBEdit5->SetFocus();
  std::string cliente = UfClienteFornecedor();
  const char* tipo = nullptr;
  const char* titulo = "Descrição";
  // The filter applies only when the header has CFOP validation on; otherwise tipo stays null.
  // With a company in SP, a customer in SP gives "DE", one in RJ gives "FE" and one marked "EX"
  // gives "EI". DBEdit5Exit checks a typed code by the same mapping.
  if (cabecalho_.valida_cfop == 1) {
    if (Texto(Nota(), "UF_EMPRESA") == cliente) {
      tipo = "DE";
      titulo = "Nome";
    } else {
      tipo = cliente == "EX" ? "EI" : "FE";
    }
  }
  Escolhe(DBEdit5,
          PesquisaGlobal5().Open(sql::PesquisaNaturezaSaida("/*PRG #6754*/", tipo, titulo), 2, 1, 1, pgWordSearch, ""));
}

void TF_NotasFiscaisFaturamentoItensDetalhe::DBEdit5Exit(ui::TObject*) {
  db::TQuery& i = Item();
  // The DIFAL page follows the nature whatever the check decides.
  core::ScopeGuard difal([this] { habilitarDIFAL(); });
  const db::TField& codigo = i.FieldByName("CODIGO_NATUREZA_OPERACAO");
  // Two nulls count as equal and a null differs from a filled value; otherwise the codes are
  // compared as text.
  auto mesmo = [](const core::Variant& a, const core::Variant& b) {
    return a.IsNull() ? b.IsNull() : !b.IsNull() && a.AsString() == b.AsString();
  };
  // Leaves early when the item is not being edited, the edit is empty or the code matches its old
  // value, so tabbing through the field neither queries nor refuses anything. The guard above
  // still refreshes the DIFAL page on this path.
  if (!Editando(i) || DBEdit5->Text().empty() || mesmo(codigo.Value(), codigo.OldValue())) return;
  std::string cliente = UfClienteFornecedor();
  db::TQuery n;
  Prepara(n, "Q_Natureza", sqlf::NaturezaOperacao);
  n.ParamByName("CODIGO_NATUREZA_OPERACAO").SetAsString(codigo.AsString());
  n.Open();
  if (n.IsEmpty()) Recusa(DBEdit5, "Natureza de Operação inexistente !");
  // Three cases that do not overlap, so the user sees the message that fits. With a company in SP:
  // customer SP requires "DE", customer "EX" requires "EI", and customer RJ requires "FE". The
  // last test excludes "EX" because a foreign customer also differs from the company's state and
  // would otherwise be refused despite a correct "EI".
  if (cabecalho_.valida_cfop == 1) {
    std::string empresa = Texto(Nota(), "UF_EMPRESA");
    std::string tipo = Texto(n, "TIPO_NATUREZA");
    if (empresa == cliente && tipo != "DE")
      Recusa(DBEdit5, "Não pode utilizar esta Natureza de Operação, pois não é de Dentro do Estado!");
    if (cliente == "EX" && tipo != "EI")
      Recusa(DBEdit5, "Não pode utilizar esta Natureza de Operação, pois não é Exportação/Importação !");
    if (empresa != cliente && tipo != "FE" && cliente != "EX")
      Recusa(DBEdit5, "Não pode utilizar esta Natureza de Operação, pois não é Fora do Estado!");
  }
  // Reached only when the nature was found and passed the checks, since Recusa throws. A refused
  // code therefore changes neither the description nor the DIEF list.
  i.FieldByName("NATUREZA_OPERACAO").SetValue(n.FieldByName("NOME").Value());
  // Takes the operation and place from the nature just read, not from the item's columns as
  // FormShow does, so the list reflects the new code at once.
  configurarDief(Texto(n, "OPERACAO"), Texto(n, "TIPO_NATUREZA"),
                 Numero(i, "VALOR_ICMS_ST") + Numero(i, "VALOR_ICMS_ST_RETIDO"));
}

// --- DIEF -----------------------------------------------------------------------------------------------

void TF_NotasFiscaisFaturamentoItensDetalhe::configurarDief(const std::string& p_operacao,
                                                            const std::string& p_localOperacao,
                                                            double p_valorImposto) {
  // The DIEF operation applies to in-state natures alone. For others the list is disabled and a
  // value left from an earlier nature is cleared, but only if the item is already being edited;
  // merely showing an item does not put it into edit state.
  bool dentroDoEstado = p_localOperacao == "DE";
  lkpcb_Dief->SetEnabled(dentroDoEstado);
  if (!dentroDoEstado && MainTable && Editando(*MainTable) && !MainTable->FieldByName("OPERACAO_ST_DIEF").IsNull())
    MainTable->FieldByName("OPERACAO_ST_DIEF").Clear();
  // The list is reloaded even when it is disabled, so its rows match the operation, place and tax
  // amount last passed in.
  qryDief.Close();
  qryDief.ParamByName("p_operacao").SetAsString(p_operacao);
  qryDief.ParamByName("p_tipo").SetAsString(p_localOperacao);
  qryDief.ParamByName("p_valor").SetAsFloat(p_valorImposto);
  qryDief.Open();
}

// --- batches -----------------------------------------------------------------------------------------

void TF_NotasFiscaisFaturamentoItensDetalhe::Q_Item_LoteNewRecord(db::TDataSet&) {
  // The key is drawn from the sequence as soon as the row is created, so it is complete before it
  // is posted. A row the user cancels leaves its number unused.
  Q_Item_Lote.FieldByName("ID_ITEM_SAIDA_PRODUTO_LOTE")
      .SetAsFloat(ProximoValorSequencia("korva_ven.sq_item_saida_produto_lote"));
  // Opening the query with the item's id filters the rows shown but does not fill that column in a
  // new one, so the link to the item is written here.
  Q_Item_Lote.FieldByName("ID_ITEM_SAIDA_PRODUTO").SetValue(Item().FieldByName("ID_ITEM_SAIDA_PRODUTO").Value());
}

void TF_NotasFiscaisFaturamentoItensDetalhe::Q_Item_LoteBeforePost(db::TDataSet&) {
  db::TQuery& n = Nota();
  // A field can be written only while its dataset is in edit or insert state. The header is not
  // posted here and stays in edit state.
  if (!Editando(n)) n.Edit();
  n.FieldByName("PESO_LIQUIDO").SetAsFloat(Numero(n, "PESO_LIQUIDO") + Numero(Q_Item_Lote, "PESO"));
}

void TF_NotasFiscaisFaturamentoItensDetalhe::Q_Item_LoteAfterPost(db::TDataSet&) {
  // The order is essential: ApplyUpdates sends the cached change to the database and CommitUpdates
  // then clears the cache. Cleared first, the change would be lost.
  Q_Item_Lote.ApplyUpdates();
  Q_Item_Lote.CommitUpdates();
}

// Compares the item with the sum of its batches, as stored in the database. It returns quietly
// when they agree; otherwise it reports both figures and throws EAbort, which B_NovoClick lets
// through and FormClose turns into a refusal to close.
void TF_NotasFiscaisFaturamentoItensDetalhe::Verifica_Pesagens() {
  db::TQuery& i = Item();
  db::TQuery total;
  Prepara(total, "Q_TotalPesagens", sqlf::TotalPesagens);
  Liga(total.ParamByName("ID_ITEM_SAIDA_PRODUTO"), i.FieldByName("ID_ITEM_SAIDA_PRODUTO"));
  total.Open();
  double lotes = Numero(total, "QUANTIDADE");
  // An item with no batches is not weighed, so there is nothing to compare.
  if (lotes <= 0) return;
  double quantidade = Numero(i, "QUANTIDADE");
  std::string pesagens, item;
  bool confere;
  if (AdrockDBRadioGroup1->ItemIndex() == 1) {  // "Unidade": whole units are counted
    // The item's quantity is rounded to a whole number before the comparison: 12 units weighed
    // match a quantity of 12 or 12.4, but not 13. The message shows the quantity unrounded.
    confere = core::FormatFloat(",0", lotes) == core::FormatFloat(",0", std::nearbyint(quantidade));
    pesagens = core::FloatToStr(lotes);
    item = Texto(i, "QUANTIDADE");
  } else {  // "Peso": weights are compared as shown, to the gram
    // In this mode the item's QUANTIDADE holds the weight, so the summed PESO is compared with it
    // and not with the item's own PESO. Comparing the formatted texts ignores differences below
    // three decimals: 10.2501 and 10.25 both become 10.250.
    pesagens = core::FormatFloat(",0.000", Numero(total, "PESO"));
    item = core::FormatFloat(",0.000", quantidade);
    confere = pesagens == item;
  }
  if (confere) return;
  ui::MessageDlg("O total de pesagens ( " + pesagens + " ), não confere com a quantidade do item ( " + item + " ) !",
                 ui::TMsgDlgType::mtError, ui::mbOK);
  // The item is put back into edit state so the user can correct the quantity straight away. The
  // exception then stops the step that asked for the check.
  if (!Editando(i)) i.Edit();
  throw core::EAbort();
}

// --- "Novo" and closing -------------------------------------------------------------------------------

void TF_NotasFiscaisFaturamentoItensDetalhe::B_NovoClick(ui::TObject* Sender) {
  // The batch being typed must be posted first: its AfterPost writes it to the database, where
  // Verifica_Pesagens reads the total. Without this the last weighing would be missing from the
  // sum.
  if (Editando(Q_Item_Lote)) Q_Item_Lote.Post();
  // Throws when the totals differ, so the inherited step below is not reached and the user stays
  // on the current item.
  Verifica_Pesagens();
  TF_DetailGrid5::B_NovoClick(Sender);
}

void TF_NotasFiscaisFaturamentoItensDetalhe::FormClose(ui::TObject* Sender, ui::TCloseAction& Action) {
  // The inherited close goes first and may itself refuse. When it does, the batch is not posted
  // here and the weighings are not checked.
  TF_DetailGrid5::FormClose(Sender, Action);
  if (Action == ui::TCloseAction::caNone) return;
  if (Editando(Q_Item_Lote)) Q_Item_Lote.Post();
  // Under METODO_C the window closes without comparing the weighings, although an open batch has
  // been posted above. B_NovoClick makes no such exception.
  if (MetodoFaturamento() == "METODO_C") return;
  // Only the EAbort of a failed comparison is turned into a refusal to close; other errors, such
  // as a failing query, pass on to the caller. The Post above lies outside this block, so its
  // errors pass on too.
  try {
    Verifica_Pesagens();
  } catch (const core::EAbort&) {
    Action = ui::TCloseAction::caNone;  // the window stays open for the correction
  }
}

}  // namespace nf::notas
