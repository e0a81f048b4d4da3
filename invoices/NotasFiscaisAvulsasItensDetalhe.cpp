// The manual item editor: form definition, show, the operation nature and
// the DIEF list. The situations, ICMS, ST, relief, monophasic fuel,
// PIS/COFINS and DIFAL routines are in NotasFiscaisAvulsasItensTributos.cpp.
#include "invoices/NotasFiscaisAvulsasItensDetalhe.h"

#include "forms/PesquisaGlobal.h"
#include "invoices/CalculosItemFaturamento.h"
#include "invoices/NotasFiscaisAvulsasItensSql.h"
#include "invoices/NotasFiscaisDetalhe.h"
#include "invoices/NotasFiscaisFaturamentoItensSql.h"
#include "invoices/NotasFiscaisItensSql.h"
#include "platform/core/Exceptions.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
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

// Where a control sits.
enum class Lugar { produto, natureza, icms, monofasico, icmsSt, ipi, pisCofins, outros, difal };

// DefineControles applies these states once. The first and the last disable the edit there, while
// editavel only sets the window colour and leaves the edit enabled as created.
enum class Estado {
  somenteExibe,  // disabled in the definition; nothing enables it
  editavel,      // typed into (some enabled or disabled by the situations)
  oculto,        // hidden and disabled
};

// Member pointers let one loop create the edits and store each in its own named member. An edit
// without a row in kEdits would leave its member unset, and the handlers and focus links that use
// it would fail.
struct DefinicaoEdit {
  ui::TDBEdit* F::*edit;
  const char* nome;
  Lugar lugar;
  const char* campo;
  const char* legenda;  // "" when the editor keeps a named label of its own
  Estado estado;
};

// Every data edit of the window, in screen order.
const DefinicaoEdit kEdits[] = {
    {&F::DBEdit1, "DBEdit1", Lugar::produto, "CODIGO_PRODUTO", "", Estado::somenteExibe},
    {&F::DBEdit2, "DBEdit2", Lugar::produto, "CODIGO_UNIDADE_MEDIDA", "Unidade", Estado::somenteExibe},
    {&F::DBEdit3, "DBEdit3", Lugar::produto, "QUANTIDADE", "Quantidade", Estado::somenteExibe},
    {&F::DBEdit4, "DBEdit4", Lugar::produto, "PESO", "Peso", Estado::somenteExibe},
    {&F::DBEdit10, "DBEdit10", Lugar::produto, "VALOR_UNITARIO", "Valor Unitário", Estado::somenteExibe},
    {&F::DBEdit11, "DBEdit11", Lugar::produto, "DESCONTO_PERCENTUAL", "Desconto (%)", Estado::somenteExibe},
    {&F::DBEdit12, "DBEdit12", Lugar::produto, "DESCONTO_VALOR", "Desconto (Valor)", Estado::somenteExibe},
    {&F::DBEdit5, "DBEdit5", Lugar::natureza, "CODIGO_NATUREZA_OPERACAO", "CFOP", Estado::editavel},
    {&F::DBEdit7, "DBEdit7", Lugar::natureza, "CODIGO_NCM", "NCM", Estado::editavel},
    {&F::DBEdit47, "DBEdit47", Lugar::icms, "CODIGO_SITUACAO_TRIBUTARIA", "Situação Tributária ICMS",
     Estado::editavel},
    {&F::DBEdit19, "DBEdit19", Lugar::icms, "BASE_CALCULO_ICMS", "", Estado::somenteExibe},
    {&F::DBEdit21, "DBEdit21", Lugar::icms, "ALIQUOTA_ICMS_NFE", "", Estado::editavel},
    {&F::DBEdit30, "DBEdit30", Lugar::icms, "REDUCAO_BASE_ICMS", "Aliq. Redução", Estado::editavel},
    {&F::DBEdit20, "DBEdit20", Lugar::icms, "VALOR_ICMS_NFE", "", Estado::somenteExibe},
    {&F::DBEditdiferido, "DBEditdiferido", Lugar::icms, "ICMS_DIFERIDO", "ICMS Diferido", Estado::editavel},
    {&F::edtAliquotaDesoneracao, "edtAliquotaDesoneracao", Lugar::icms, "ALIQUOTA_DESONERACAO",
     "Alíquota Desoneração", Estado::editavel},
    {&F::edtValorDesoneracao, "edtValorDesoneracao", Lugar::icms, "VALOR_DESONERACAO", "Valor Desoneração",
     Estado::editavel},
    {&F::BEdt_qBCMonoReten, "BEdt_qBCMonoReten", Lugar::monofasico, "QBCMONORETEN", "Quantidade Retenção",
     Estado::editavel},
    {&F::BEdt_adRemICMSReten, "BEdt_adRemICMSReten", Lugar::monofasico, "ADREMICMSRETEN",
     "ICMS sujeito a Retenção", Estado::editavel},
    {&F::Edt_vICMSMonoReten, "Edt_vICMSMonoReten", Lugar::monofasico, "VICMSMONORETEN", "Valor Retenção",
     Estado::somenteExibe},
    {&F::Edt_qBCMonoRet, "Edt_qBCMonoRet", Lugar::monofasico, "QBCMONORET", "Quantidade Retida", Estado::editavel},
    {&F::Edt_adRemICMSRet, "Edt_adRemICMSRet", Lugar::monofasico, "ADREMICMSRET", "ICMS Retido Anteriormente",
     Estado::editavel},
    {&F::Edt_vICMSMonoRet, "Edt_vICMSMonoRet", Lugar::monofasico, "VICMSMONORET", "Valor Retido",
     Estado::somenteExibe},
    {&F::DBEdit22, "DBEdit22", Lugar::icmsSt, "BASE_CALCULO_ICMS_ST", "Base Cálculo", Estado::editavel},
    {&F::DBEdit41, "DBEdit41", Lugar::icmsSt, "ALIQUOTA_ICMS_ST", "Alíquota", Estado::editavel},
    {&F::DBEdit42, "DBEdit42", Lugar::icmsSt, "REDUCAO_BASE_ICMS_ST", "Redução", Estado::editavel},
    {&F::DBEdit23, "DBEdit23", Lugar::icmsSt, "VALOR_ICMS_ST", "Valor Imposto", Estado::editavel},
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
    {&F::edtNaturezaReceita, "edtNaturezaReceita", Lugar::pisCofins, "CODIGO_NATUREZA_RECEITA", "Natureza Receita",
     Estado::editavel},
    {&F::DBEditINSS, "DBEditINSS", Lugar::outros, "INSS", "INSS", Estado::editavel},
    {&F::DBEditIRRF, "DBEditIRRF", Lugar::outros, "IRRF", "IRRF", Estado::editavel},
    {&F::DBEditISS, "DBEditISS", Lugar::outros, "ISS", "ISS", Estado::editavel},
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

// A nullptr means that the event stays unassigned. The exit handler has a second caller: Escolhe
// runs it after a value was picked in a search, so it must not assume that the user has just left
// the edit.
struct EventosEdit {
  ui::TDBEdit* F::*edit;
  Saida entra, sai;
  Tecla tecla;
};

// The handlers of the edits (the three ST edits share one exit; the DIFAL
// fields have none).
const EventosEdit kEventos[] = {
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
    {&F::DBEdit29, &F::DBEdit29Enter, &F::DBEdit29Exit, &F::DBEdit29KeyDown},
    {&F::DBEdit31, nullptr, &F::DBEdit31Exit, nullptr},
    {&F::DBEdit32, nullptr, &F::DBEdit32Exit, nullptr},
    {&F::DBEdit6, nullptr, &F::DBEdit6Exit, nullptr},
    {&F::DBEdit35, nullptr, &F::DBEdit35Exit, nullptr},
    {&F::edtNaturezaReceita, nullptr, &F::edtNaturezaReceitaExit, &F::edtNaturezaReceitaKeyDown},
};

// DefineControles wraps the member function in a lambda for OnClick, and stores the button through
// the member pointer.
struct DefinicaoBotao {
  ui::TSpeedButton* F::*botao;
  const char* nome;
  Lugar lugar;
  Saida clique;  // nullptr: the button never acts here
  bool habilitado;
};

// The three buttons without a click handler are also the disabled ones. A button that is to act
// needs both its handler and true in the last column.
const DefinicaoBotao kBotoes[] = {
    {&F::b_produto, "b_produto", Lugar::produto, nullptr, false},
    {&F::b_unidade, "b_unidade", Lugar::produto, nullptr, false},
    {&F::SpeedButton1, "SpeedButton1", Lugar::natureza, &F::SpeedButton1Click, true},
    {&F::b_situacao, "b_situacao", Lugar::icms, &F::b_situacaoClick, true},
    {&F::SpeedButton4, "SpeedButton4", Lugar::ipi, nullptr, false},
    {&F::b_situacao_pis, "b_situacao_pis", Lugar::pisCofins, &F::b_situacao_pisClick, true},
    {&F::btnNaturezaReceita, "btnNaturezaReceita", Lugar::pisCofins, &F::btnNaturezaReceitaClick, true},
};

// These texts show a column of the item and take no input. An empty legenda means that no label is
// created.
struct DefinicaoTexto {
  ui::TDBText* F::*texto;
  const char* nome;
  Lugar lugar;
  const char* campo;
  const char* legenda;
};

const DefinicaoTexto kTextos[] = {
    {&F::DBText2, "DBText2", Lugar::produto, "UNIDADE_MEDIDA", ""},
    {&F::DBText5, "DBText5", Lugar::produto, "VALOR_UNITARIO_PAUTA", "Valor Unit. Pauta"},
    {&F::DBText1, "DBText1", Lugar::produto, "VALOR_TOTAL", "Valor Total"},
    {&F::DBText6, "DBText6", Lugar::produto, "DESPESAS_ACESSORIAS", "Despesas Acessórias"},
    {&F::DBText3, "DBText3", Lugar::natureza, "DESCRICAO_NATUREZA_OPERACAO", ""},
    {&F::DBText15, "DBText15", Lugar::icms, "DESCRICAO_SITUACAO_TRIBUTARIA", ""},
    {&F::DBText16, "DBText16", Lugar::ipi, "DESCRICAO_SITUACAO_IPI", ""},
    {&F::DBText17, "DBText17", Lugar::pisCofins, "DESCRICAO_SITUACAO_PIS", ""},
    {&F::DBText18, "DBText18", Lugar::pisCofins, "DESCRICAO_NATUREZA_RECEITA_PC", ""},
};

// The item kinds: the radio item, the column the code edit shows.
struct Tipo {
  // valor serves twice: it is what the radio item stands for in the TIPO column, and what
  // MostraTipo compares the item's TIPO with.
  const char* valor;
  const char* legenda;
  const char* campoCodigo;
};
// A new kind needs one row here: DefineControles adds the radio item from it and MostraTipo finds
// caption and code column. Produto() tests for "P" by itself and does not use this table.
const Tipo kTipos[] = {
    {"P", "Produto", "CODIGO_PRODUTO"},
    {"S", "Serviço", "CODIGO_MATERIAL"},
    {"M", "Matéria - Prima", "ID_ESPECIE_GADO"},
};

// Does not return, so callers go on after it as if the check had passed. foco may be nullptr, and
// a control that is disabled or hidden is left alone, because setting the focus on it would raise
// an error in place of the abort. EAbort is silent by VCL convention, so the user sees one
// message.
[[noreturn]] void Recusa(ui::TWinControl* foco, const std::string& mensagem) {
  ui::MessageDlg(mensagem, ui::TMsgDlgType::mtError, ui::mbOK);
  if (foco && foco->CanFocus()) foco->SetFocus();
  throw core::EAbort();
}

// Keeps null apart from 0. AsFloat reads a null field as 0, which would make the query look for
// code 0 instead of receiving no code.
void Liga(db::TParam& p, const db::TField& f) {
  if (f.IsNull())
    p.Clear();
  else
    p.SetAsFloat(f.AsFloat());
}

}  // namespace

// The editor works on the header editor's own queries and data source, so no other owner will do.
// The cast gives nullptr for a null owner as well as for another class, and both end in the
// exception. The header is passed twice, as owner and as the typed reference the editor keeps, and
// has to live as long as the editor.
TF_EditorItensNota* CriaNotasFiscaisAvulsasItensDetalhe(ui::TComponent* owner) {
  auto* cabecalho = dynamic_cast<TF_NotasFiscaisDetalhe*>(owner);
  if (!cabecalho) throw core::EInternalError("the manual item editor belongs to the invoice header editor");
  return ui::Create<TF_NotasFiscaisAvulsasItensDetalhe>(owner, *cabecalho);
}

// --- definition ------------------------------------------------------------------------------------

TF_NotasFiscaisAvulsasItensDetalhe::TF_NotasFiscaisAvulsasItensDetalhe(ui::TComponent* owner,
                                                                       TF_NotasFiscaisDetalhe& cabecalho)
    : TF_EditorItensNota(owner), cabecalho_(cabecalho), ds_(&cabecalho.DS_Item_Servico) {
  Name = "F_NotasFiscaisAvulsasItensDetalhe";
  SetCaption("Detalhes Item Saída - Serviços");
  // Button and menu entry go together: neither offers a new item from this window.
  B_Novo->SetVisible(false);
  Novo1->Visible = false;
  Prepara(Q_Entidade, "Q_Entidade", sql::faturamento::Q_Entidade);
  Prepara(qryDief, "qryDief");
  // The list is the editor's own text, set when the window is created.
  qryDief.SQL.SetText(sql::faturamento::qryDief);
  // The data source is linked before DefineControles, which gives it to the lookup combo. The
  // query itself stays closed until configurarDief supplies its parameters.
  dsDief.Name = "dsDief";
  dsDief.SetDataSet(&qryDief);
  DefineControles();
  // DBEdit5 exists only after DefineControles. It is the first edit of kEdits that the user can
  // type into.
  SetActiveControl(DBEdit5);
}

// The order inside is fixed: first the panels and pages, then the named labels, then the edits,
// buttons and texts that sit on them, and last the events, which need the edits to exist. Moving a
// block up would use a pointer that is not yet set.
void TF_NotasFiscaisAvulsasItensDetalhe::DefineControles() {
  Panel_Produto = ui::Place<ui::TPanel>(*this, this, "Panel_Produto");
  auto* gbNatureza = ui::Place<ui::TGroupBox>(*this, this, "gbNatureza");
  gbOutros = ui::Place<ui::TGroupBox>(*this, this, "gbOutros");
  gbOutros->SetCaption("Outros Impostos");
  PageControl3 = ui::Place<ui::TPageControl>(*this, this, "PageControl3");
  struct Pagina {
    ui::TTabSheet* F::*pagina;
    const char* nome;
    const char* legenda;
  };
  for (const Pagina& p : {Pagina{&F::TabICMS, "TabICMS", "ICMS"}, Pagina{&F::TabICMSST, "TabICMSST", "ICMS ST"},
                          Pagina{&F::TabIPI, "TabIPI", "IPI"}, Pagina{&F::TabPISCOFINS, "TabPISCOFINS", "PIS/COFINS"},
                          Pagina{&F::TabDIFAL, "TabDIFAL", "DIFAL"}}) {
    // A page is created without a parent and joins the page control through SetPageControl. The
    // loop order is the order in which the pages are attached.
    auto* t = ui::Place<ui::TTabSheet>(*this, nullptr, p.nome);
    t->SetCaption(p.legenda);
    t->SetPageControl(PageControl3);
    // Sets TabICMS and the other page members, which the monophasic panel and pai read further
    // down.
    this->*p.pagina = t;
  }
  TabDIFAL->OnShow = [this](ui::TObject* s) { TabDIFALShow(s); };
  Pn_TributacaoMonofasica = ui::Place<ui::TPanel>(*this, TabICMS, "Pn_TributacaoMonofasica");
  Pn_TributacaoMonofasica->SetCaption("Tributação Monofásica");
  Pn_TributacaoMonofasica->SetVisible(false);

  // Translates the place named in the tables into the control that holds it. It may be called only
  // once the panels and pages above exist. The switch has no default, so a compiler can warn when
  // a new Lugar lacks a case; the return below it serves values outside the enumeration.
  auto pai = [&](Lugar l) -> ui::TWinControl* {
    switch (l) {
      case Lugar::produto: return Panel_Produto;
      case Lugar::natureza: return gbNatureza;
      case Lugar::icms: return TabICMS;
      case Lugar::monofasico: return Pn_TributacaoMonofasica;
      case Lugar::icmsSt: return TabICMSST;
      case Lugar::ipi: return TabIPI;
      case Lugar::pisCofins: return TabPISCOFINS;
      case Lugar::outros: return gbOutros;
      case Lugar::difal: return TabDIFAL;
    }
    return this;
  };

  // the kind: its radio group and the caption over the code
  rgTipo = ui::Place<TDBRadioGroup>(*this, Panel_Produto, "rgTipo");
  // The caption is what the user reads and the value what TIPO holds: an item with "S" selects
  // "Serviço". The group is disabled below, so it shows the kind without letting the user change
  // it.
  for (const Tipo& t : kTipos) rgTipo->AddItem(t.legenda, t.valor);
  rgTipo->SetDataSource(ds_);
  rgTipo->SetDataField("TIPO");
  rgTipo->SetEnabled(false);
  lblCodigo = ui::Place<ui::TLabel>(*this, Panel_Produto, "lblCodigo");
  ui::Place<ui::TLabel>(*this, Panel_Produto, "lbl_DBMemo1")->SetCaption("Descrição");
  DBMemo1 = ui::Place<ui::TDBMemo>(*this, Panel_Produto, "DBMemo1");
  DBMemo1->MaxLength = 1400;
  DBMemo1->SetDataSource(ds_);
  DBMemo1->SetDataField("DESCRICAO");
  DBMemo1->SetEnabled(false);
  DBMemo1->Color = ui::clBtnFace;

  // The labels the ICMS page renames by situation.
  Label30 = ui::Place<ui::TLabel>(*this, TabICMS, "Label30");
  Label34 = ui::Place<ui::TLabel>(*this, TabICMS, "Label34");
  Label27 = ui::Place<ui::TLabel>(*this, TabICMS, "Label27");
  Label28 = ui::Place<ui::TLabel>(*this, TabICMS, "Label28");
  LegendasIcms();

  for (const DefinicaoEdit& d : kEdits) {
    ui::TLabel* rotulo = nullptr;
    // An empty legenda creates no label. DBEdit1, DBEdit19, DBEdit20 and DBEdit21 use the named
    // labels linked below, and the hidden DB_AliquotaInterEstadual has none.
    if (*d.legenda) {
      rotulo = ui::Place<ui::TLabel>(*this, pai(d.lugar), std::string("lbl_") + d.nome);
      rotulo->SetCaption(d.legenda);
    }
    auto* e = ui::Place<ui::TDBEdit>(*this, pai(d.lugar), d.nome);
    e->SetDataSource(ds_);
    e->SetDataField(d.campo);
    if (rotulo) rotulo->FocusControl = e;
    // The grey button-face colour marks an edit that only shows its value; an editable one gets
    // the window colour.
    switch (d.estado) {
      case Estado::somenteExibe:
        e->SetEnabled(false);
        e->Color = ui::clBtnFace;
        break;
      case Estado::editavel:
        e->Color = ui::clWindow;
        break;
      case Estado::oculto:
        e->SetEnabled(false);
        e->SetVisible(false);
        break;
    }
    // From here on the named member is valid. The focus links, the events and the handlers depend
    // on it.
    this->*d.edit = e;
  }
  DBEdit7->MaxLength = 8;
  // The named labels were placed before the edits, so their focus links can be set only now.
  lblCodigo->FocusControl = DBEdit1;
  Label30->FocusControl = DBEdit21;
  Label27->FocusControl = DBEdit19;
  Label28->FocusControl = DBEdit20;

  for (const DefinicaoBotao& b : kBotoes) {
    auto* botao = ui::Place<ui::TSpeedButton>(*this, pai(b.lugar), b.nome);
    botao->SetEnabled(b.habilitado);
    // The handler variable lives only as long as this if statement, so the lambda has to copy it;
    // a reference would dangle by the time of the click.
    if (Saida h = b.clique) botao->OnClick = [this, h](ui::TObject* s) { (this->*h)(s); };
    this->*b.botao = botao;
  }
  for (const DefinicaoTexto& t : kTextos) {
    if (*t.legenda) ui::Place<ui::TLabel>(*this, pai(t.lugar), std::string("lbl_") + t.nome)->SetCaption(t.legenda);
    auto* texto = ui::Place<ui::TDBText>(*this, pai(t.lugar), t.nome);
    texto->SetDataSource(ds_);
    texto->SetDataField(t.campo);
    this->*t.texto = texto;
  }

  // The two groups differ in name, page and column only; items, caption and state are shared. Both
  // are disabled, so they follow the column without writing to it by a click.
  struct Radio {
    TDBRadioGroup* F::*grupo;
    const char* nome;
    ui::TWinControl* pai;
    const char* campo;
  };
  for (const Radio& r : {Radio{&F::cxDBRadioGroup2, "cxDBRadioGroup2", TabICMS, "MODALIDADE_ICMS"},
                         Radio{&F::cxDBRadioGroup1, "cxDBRadioGroup1", TabICMSST, "MODALIDADE_ICMS_ST"}}) {
    auto* g = ui::Place<TDBRadioGroup>(*this, r.pai, r.nome);
    g->SetCaption("Base ICMS calculada com Pauta");
    // Selecting by value: a stored "1" shows "Sim" and "3" shows "Não". Another value matches
    // neither item.
    g->AddItem("Sim", "1");
    g->AddItem("Não", "3");
    g->SetDataSource(ds_);
    g->SetDataField(r.campo);
    g->SetEnabled(false);
    this->*r.grupo = g;
  }

  ui::Place<ui::TLabel>(*this, TabICMSST, "lbl_lkpcb_Dief")->SetCaption("Operação DIEF");
  // Two sources meet here: the choices come from qryDief, and the CODIGO of the chosen one goes
  // into the item's OPERACAO_ST_DIEF. configurarDief refills the choices and enables or disables
  // the combo.
  lkpcb_Dief = ui::Place<ui::TDBLookupComboBox>(*this, TabICMSST, "lkpcb_Dief");
  lkpcb_Dief->ListSource = &dsDief;
  lkpcb_Dief->KeyField = "CODIGO";
  lkpcb_Dief->ListField = "DESCRITIVO";
  lkpcb_Dief->SetDataSource(ds_);
  lkpcb_Dief->SetDataField("OPERACAO_ST_DIEF");
  lkpcb_Dief->Color = ui::clWindow;

  btnCalculoDifal1 = ui::Place<ui::TButton>(*this, TabDIFAL, "btnCalculoDifal1");
  btnCalculoDifal1->SetCaption("Calcular");
  btnCalculoDifal1->OnClick = [this](ui::TObject* s) { btnCalculoDifal1Click(s); };

  // Comes after the loop over kEdits because it reads the edits through their members. Entries
  // that are nullptr leave the event unassigned, which is why Escolhe tests OnExit before calling
  // it.
  for (const EventosEdit& ev : kEventos) {
    ui::TDBEdit* e = this->*ev.edit;
    if (Saida h = ev.entra) e->OnEnter = [this, h](ui::TObject* s) { (this->*h)(s); };
    if (Saida h = ev.sai) e->OnExit = [this, h](ui::TObject* s) { (this->*h)(s); };
    if (Tecla h = ev.tecla)
      e->OnKeyDown = [this, h](ui::TObject* s, uint16_t& k, ui::TShiftState sh) { (this->*h)(s, k, sh); };
  }
}

// Gives the header editor's current invoice through its MainTable pointer, which has to be set by
// then. The pointer is followed at each call, so no copy of it can go stale.
db::TQuery& TF_NotasFiscaisAvulsasItensDetalhe::Nota() const { return *cabecalho_.MainTable; }

// Answers false, without touching a field, while the editor has no item query or the query is
// closed.
bool TF_NotasFiscaisAvulsasItensDetalhe::Produto() const {
  return MainTable && MainTable->Active() && Texto(*MainTable, "TIPO") == "P";
}

// Writes the assignments in the order given, so a later one for the same column wins. Unlike
// Escolhe it does not start an edit: the item has to be in edit state already. A column unknown to
// the item raises an error, and the assignments before it stay written.
void TF_NotasFiscaisAvulsasItensDetalhe::Escreve(const std::vector<calculo::Atribuicao>& atribuicoes) {
  db::TQuery& i = Item();
  for (const calculo::Atribuicao& a : atribuicoes) i.FieldByName(a.coluna).SetValue(a.valor);
}

// Carries a search result into the item. Null means that nothing was picked, and item and edit
// state stay as they were. Otherwise the value goes to the column the edit shows, and the edit's
// exit handler runs, so that a picked code passes the same checks as a typed one. For DBEdit5 that
// is DBEdit5Exit, whose refusal reaches the caller as EAbort.
void TF_NotasFiscaisAvulsasItensDetalhe::Escolhe(ui::TDBEdit* edit, const core::Variant& valor) {
  if (valor.IsNull()) return;
  db::TQuery& i = Item();
  if (!Editando(i)) i.Edit();
  i.FieldByName(edit->DataField()).SetValue(valor);
  if (edit->OnExit) edit->OnExit(edit);
}

// --- show -----------------------------------------------------------------------------------------

void TF_NotasFiscaisAvulsasItensDetalhe::ReiniciaEstado() {
  // The relief and monophasic state every show starts from.
  static const std::pair<const char*, int F::*> kInteiros[] = {
      {"V_PossuiResolucaoSefaz_33", &F::V_PossuiResolucaoSefaz_33},
      {"V_CodigoTipoTributacao", &F::V_CodigoTipoTributacao},
      {"V_Diferimento", &F::V_Diferimento},
      {"V_CodigoTipoReducao", &F::V_CodigoTipoReducao},
      {"V_MotivoReducaoAdRem", &F::V_MotivoReducaoAdRem},
  };
  // A new member of this state needs a row in the table of its type. Without one it would keep the
  // value of the item shown before.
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
  // The three loops use the member pointers only; the names in the pairs just label the rows.
  for (const auto& [nome, campo] : kInteiros) this->*campo = 0;
  for (const auto& [nome, campo] : kReais) this->*campo = 0;
  for (const auto& [nome, campo] : kTextosEstado) (this->*campo).clear();
  // Reset by hand, being the one flag that fits none of the three tables. FormShow sets it again
  // from the item's ICMS situation.
  V_SituacaoTributariaIcmsOrigemMonofasica = false;
}

// Sets caption and code column together, since the three kinds keep their code in different
// columns. For TIPO "S" the label reads "Serviço" and DBEdit1 shows CODIGO_MATERIAL.
void TF_NotasFiscaisAvulsasItensDetalhe::MostraTipo() {
  std::string tipo = Texto(Item(), "TIPO");
  for (const Tipo& t : kTipos)
    if (tipo == t.valor) {
      lblCodigo->SetCaption(t.legenda);
      DBEdit1->SetDataField(t.campoCodigo);
      return;
    }
  // A missing or unknown kind gets no caption and falls back to the product's code, so that
  // nothing remains of the item shown before.
  lblCodigo->SetCaption("");
  DBEdit1->SetDataField("CODIGO_PRODUTO");
}

void TF_NotasFiscaisAvulsasItensDetalhe::FormShow(ui::TObject* Sender) {
  // The reset has to come before the steps that fill this state again, such as
  // CarregaBeneficioFiscal and the two assignments of V_ members below; placed later it would wipe
  // their values.
  ReiniciaEstado();                  // 1
  TF_DetailGrid5::FormShow(Sender);  // 2
  db::TQuery& i = Item();
  db::TQuery& n = Nota();
  // A query takes new parameters at its next opening, so it is closed first. Each code is passed
  // as null when the invoice has none, through Liga.
  Q_Entidade.Close();  // 3
  Liga(Q_Entidade.ParamByName("CODIGO_CLIENTE"), n.FieldByName("CODIGO_CLIENTE"));
  Liga(Q_Entidade.ParamByName("CODIGO_FORNECEDOR"), n.FieldByName("CODIGO_FORNECEDOR"));
  Q_Entidade.Open();
  // Belongs to the state that starts anew at each show, but is not covered by ReiniciaEstado.
  vicmsDiferidoGrupoICMS = 0;
  MostraTipo();  // 4
  // Read once and used twice: for the situation check here and for the monophasic flag further
  // down.
  std::string icms = Texto(i, "CODIGO_SITUACAO_TRIBUTARIA");
  verifica_situacao(icms, Texto(i, "SITUACAO_TRIBUTARIA_IPI"), Texto(i, "SITUACAO_TRIBUTARIA_PIS"));  // 5
  // The page control would otherwise still show the page that was open for the previous item.
  PageControl3->SetActivePage(TabICMS);                                                               // 6
  // On show the nature comes from the item's own columns. DBEdit5Exit passes the values of the
  // nature it has just looked up instead.
  configurarDief(Texto(i, "OPERACAO"), Texto(i, "TIPO_NATUREZA"), Numero(i, "VALOR_ICMS_ST"));        // 7
  habilitarDIFAL();                                                                                   // 8
  // The old_ members hold the values at show. They are taken after verifica_situacao, so a change
  // it made to the item would already be in them.
  old_aliquota_desoneracao = Numero(i, "ALIQUOTA_DESONERACAO");                                       // 9
  old_reducao_base_icms = Numero(i, "REDUCAO_BASE_ICMS");
  CarregaBeneficioFiscal();  // 10
  // Replaces the 0 from ReiniciaEstado with the item's own value, so it has to follow the reset.
  V_PossuiResolucaoSefaz_33 = Inteiro(i, "POSSUI_RESOLUCAO_ICMS_SEFAZ");
  Old_BaseCalculoICMS = Numero(i, "BASE_CALCULO_ICMS");  // 11
  V_SituacaoTributariaIcmsOrigemMonofasica = calculo::SituacaoMonofasica(icms);
  old_adRemICMSReten = Numero(i, "ADREMICMSRETEN");
  old_adRemICMSRet = Numero(i, "ADREMICMSRET");
  // 12: only a product can carry the monophasic fuel taxation
  ExibeTributacaoMonofasica(Produto() && !i.FieldByName("SEQUENCIAL_PRODUTO").IsNull() &&
                            ProdutoTributacaoMonofasica("P", Numero(i, "SEQUENCIAL_PRODUTO")) == 1);
}

// --- operation nature ------------------------------------------------------------------------------------

std::string TF_NotasFiscaisAvulsasItensDetalhe::UfClienteFornecedor() {
  // This query belongs to the header editor and is shared, so it is closed and opened again for
  // this item's invoice at each call. A result left from elsewhere is not relied on.
  db::TQuery& uf = cabecalho_.Q_UF;
  uf.Close();
  Liga(uf.ParamByName("sequencial_nota_saida"), Item().FieldByName("SEQUENCIAL_NOTA_SAIDA"));
  uf.Open();
  // Without a row the state is empty text. With company state "PA" the nature check then takes the
  // customer as out of state and asks for "FE".
  return uf.IsEmpty() ? std::string() : Texto(uf, "UF_CLIENTE_FORNECEDOR");
}

void TF_NotasFiscaisAvulsasItensDetalhe::DBEdit5KeyDown(ui::TObject*, uint16_t& Key, ui::TShiftState) {
  // The key takes the path of the button, so both open the same search.
  if (Key == kF3) SpeedButton1->Click();
}

void TF_NotasFiscaisAvulsasItensDetalhe::SpeedButton1Click(ui::TObject*) {
  // Moving the focus first makes the edit the user was in run its exit handler before the search
  // opens. The CFOP edit may be disabled, hence the test.
  if (DBEdit5->CanFocus()) DBEdit5->SetFocus();
  std::string cliente = UfClienteFornecedor();
  // Stays nullptr unless valida_cfop is 1, and then no kind of nature is passed to the search.
  const char* tipo = nullptr;
  const char* titulo = "Descrição";
  if (cabecalho_.valida_cfop == 1) {
    // Offers the kinds that DBEdit5Exit will accept, so the two have to change together. For a
    // company in "PA", a customer in "PA" gives "DE", one in "EX" gives "EI" and one in "SP" gives
    // "FE".
    if (Texto(Nota(), "UF_EMPRESA") == cliente) {
      tipo = "DE";
      titulo = "Nome";
    } else {
      tipo = cliente == "EX" ? "EI" : "FE";
    }
  }
  // A Null result leaves the item unchanged. A picked code is written and then goes through
  // DBEdit5Exit, so the search does not bypass the check.
  Escolhe(DBEdit5,
          PesquisaGlobal5().Open(sql::PesquisaNaturezaSaida(sql::avulsa::kTag, tipo, titulo), 2, 1, 1, pgWordSearch, ""));
}

// Every exit checks the nature, changed or not.
void TF_NotasFiscaisAvulsasItensDetalhe::DBEdit5Exit(ui::TObject*) {
  db::TQuery& i = Item();
  // The DIFAL page follows the nature whatever the check decides.
  core::ScopeGuard difal([this] { habilitarDIFAL(); });
  // An empty code is accepted without a lookup; the guard above still updates the DIFAL page.
  if (DBEdit5->Text().empty()) return;
  std::string cliente = UfClienteFornecedor();
  db::TQuery n;
  Prepara(n, "Q_Natureza", sql::avulsa::NaturezaOperacao);
  // The code comes from the item's column and not from the edit's text. That way a code that
  // Escolhe has just written is checked like a typed one.
  n.ParamByName("CODIGO_NATUREZA_OPERACAO").SetAsString(Texto(i, "CODIGO_NATUREZA_OPERACAO"));
  n.Open();
  if (n.IsEmpty()) Recusa(DBEdit5, "Natureza de Operação inexistente !");
  // With any other setting the nature only has to exist; its kind is not compared with the two
  // states.
  if (cabecalho_.valida_cfop == 1) {
    std::string empresa = Texto(Nota(), "UF_EMPRESA");
    std::string tipo = Texto(n, "TIPO_NATUREZA");
    // The three tests split the cases: same state needs "DE", "EX" needs "EI", and another state
    // needs "FE". With company "PA", customer "SP" and kind "DE", the first two do not apply and
    // the third refuses. The third leaves "EX" out because the second has already decided it.
    if (empresa == cliente && tipo != "DE")
      Recusa(DBEdit5, "Não pode utilizar esta Natureza de Operação, pois não é de Dentro do Estado!");
    if (cliente == "EX" && tipo != "EI")
      Recusa(DBEdit5, "Não pode utilizar esta Natureza de Operação, pois não é Exportação/Importação !");
    if (empresa != cliente && tipo != "FE" && cliente != "EX")
      Recusa(DBEdit5, "Não pode utilizar esta Natureza de Operação, pois não é Fora do Estado!");
  }
  // Reached only when the nature has passed, so a refused code does not change the description.
  // The item may still be in browse state here, for example when the user merely tabbed through,
  // and a field can be written only in edit state.
  if (!Editando(i)) i.Edit();
  i.FieldByName("DESCRICAO_NATUREZA_OPERACAO").SetValue(n.FieldByName("NOME").Value());
  // Operation and kind are taken from the nature just read, because the item's own OPERACAO and
  // TIPO_NATUREZA columns are not updated here and may still describe the previous one.
  configurarDief(Texto(n, "OPERACAO"), Texto(n, "TIPO_NATUREZA"), Numero(i, "VALOR_ICMS_ST"));
}

// --- DIEF -----------------------------------------------------------------------------------------------

void TF_NotasFiscaisAvulsasItensDetalhe::configurarDief(const std::string& p_operacao,
                                                        const std::string& p_localOperacao, double p_valorImposto) {
  // The DIEF operation applies to natures within the state. "FE", "EI" or an empty kind disables
  // the combo.
  bool dentroDoEstado = p_localOperacao == "DE";
  lkpcb_Dief->SetEnabled(dentroDoEstado);
  // Clears a choice that no longer fits, but only in an item already being edited. FormShow also
  // calls this method, and merely opening an item must not change it. The null test avoids a write
  // that would change nothing.
  if (!dentroDoEstado && MainTable && Editando(*MainTable) && !MainTable->FieldByName("OPERACAO_ST_DIEF").IsNull())
    MainTable->FieldByName("OPERACAO_ST_DIEF").Clear();
  // The query runs again in both cases, even when the combo is disabled, so the choices match the
  // last nature. Closing comes first because the new parameters count only from the next opening.
  qryDief.Close();
  qryDief.ParamByName("p_operacao").SetAsString(p_operacao);
  qryDief.ParamByName("p_tipo").SetAsString(p_localOperacao);
  // Both callers pass the item's VALOR_ICMS_ST, so the choices reflect the ST value at the time of
  // the call. A later change of that value needs another call to be taken into account.
  qryDief.ParamByName("p_valor").SetAsFloat(p_valorImposto);
  qryDief.Open();
}

}  // namespace nf::notas
