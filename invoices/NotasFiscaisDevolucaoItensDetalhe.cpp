// The return item editor: form definition, show, the situations and their
// rules, the ICMS, ST and highlighted ICMS, the PIS/COFINS bases of a
// supplier with an injunction, the operation nature, the DIEF list and the
// entry DIFAL ("Calcular").
#include "invoices/NotasFiscaisDevolucaoItensDetalhe.h"
#include "invoices/SaidasCamposItem.h"

#include "forms/PesquisaGlobal.h"
#include "forms/PesquisaGlobal5.h"
#include "invoices/CalculosDifalEntrada.h"
#include "invoices/NotaEntradaUnificada.h"
#include "invoices/NotasFiscaisDetalhe.h"
#include "invoices/NotasFiscaisFaturamentoItensSql.h"
#include "invoices/NotasFiscaisItensSql.h"
#include "platform/core/Exceptions.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::notas {

namespace {

using F = TF_NotasFiscaisDevolucaoItensDetalhe;
using consulta::Inteiro;
using consulta::Numero;
using consulta::Prepara;
using consulta::Texto;
namespace sqlf = sql::faturamento;

// The statements of this editor; the situation reads and the PIS/COFINS
// search are the billing editor's.
const char* const kNatureza =
    "SELECT /*PRG #6752*/ OPERACAO, TIPO_NATUREZA, NOME\n"
    "  FROM KORVA_MAT.NATUREZA_OPERACAO\n"
    " WHERE CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_DEVOLUCAO\n"
    "   AND OPERACAO = 'S'";
// The second column carries the code itself. That code is what b_situacao_ICMSClick hands to
// Escolhe for the row, so the order of the two columns is part of the contract with the search
// window.
const char* const kPesquisaSituacaoIcms =
    "SELECT /*PRG #6752*/ Descricao \"Descrição\", Codigo_Situacao_Tributaria \"Situação Tributária\"\n"
    "  FROM KORVA_FIS.Situacao_Tributaria";
// NVL turns an unset flag into 0, so a supplier whose flag was left null counts as having no
// injunction. FornecedorComLiminar accepts just the value 1.
const char* const kLiminarFornecedor =
    "SELECT NVL(LIMINAR_EXCLUIR_ICMS_BASE_PIS,0) LIMINAR_EXCLUIR_ICMS_BASE_PIS\n"
    "  FROM KORVA_MAT.FORNECEDOR\n"
    " WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR";
// The aliases must match those of kDeducoesEmpresa. calcularBasePisCofinsLiminar reads the flags
// by name from whichever of the two statements ended up open, so DEDUZ_ICMS_BASE_PIS is renamed
// here to DEDUZ_ICMS_PIS, the name the company's column already has.
const char* const kDeducoesSituacao =
    "SELECT NVL(POSSUI_EXCECAO_BASE_PIS_COFINS, 0) POSSUI_EXCECAO_BASE_PIS_COFINS,\n"
    "       NVL(DEDUZ_ICMS_BASE_PIS, 0) DEDUZ_ICMS_PIS, NVL(DEDUZ_ICMS_BASE_COFINS, 0) DEDUZ_ICMS_COFINS,\n"
    "       NVL(DEDUZ_FECP_BASE_PIS, 0) DEDUZ_FECP_BASE_PIS, NVL(DEDUZ_FECP_BASE_COFINS, 0) DEDUZ_FECP_BASE_COFINS\n"
    "  FROM KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS\n"
    " WHERE CODIGO_SITUACAO_PIS_COFINS = :CODIGO_SITUACAO_PIS_COFINS";
// Fallback for kDeducoesSituacao, with the same four flag names in its result. It has no exception
// column, so that column may be read only while the situation's statement is the open one.
const char* const kDeducoesEmpresa =
    "SELECT NVL(DEDUZ_ICMS_PIS, 0) DEDUZ_ICMS_PIS, NVL(DEDUZ_ICMS_COFINS, 0) DEDUZ_ICMS_COFINS,\n"
    "       NVL(DEDUZ_FECP_BASE_PIS, 0) DEDUZ_FECP_BASE_PIS, NVL(DEDUZ_FECP_BASE_COFINS, 0) DEDUZ_FECP_BASE_COFINS\n"
    "  FROM KORVA_FIS.EMPRESA\n"
    " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";

// Where a control sits.
enum class Lugar { material, tributacao, icms, icmsSt, ipi, pisCofins, difal };

// Starting state of a data edit as DefineControles builds it.
enum class Estado {
  somenteExibe,  // disabled in the definition; nothing enables it
  // Starts enabled. The situation rules may still close it for a given row, as verifica_situacao
  // does with the rate, reduction, deferral and ST edits.
  editavel,
};

// One row of the edit table. The member pointer tells DefineControles which field of the form
// receives the control it creates, so an edit declared in the form but absent from the table would
// never be created there.
struct DefinicaoEdit {
  ui::TDBEdit* F::*edit;
  const char* nome;
  Lugar lugar;
  // Column of the return item dataset that the edit shows and writes. Escolhe also reads it back
  // from the control to know where a search result goes.
  const char* campo;
  const char* legenda;
  Estado estado;
};

// Every data edit of the window, in screen order.
const DefinicaoEdit kEdits[] = {
    {&F::DBEdit2, "DBEdit2", Lugar::material, "CODIGO_MATERIAL", "Material", Estado::somenteExibe},
    {&F::DBEdit3, "DBEdit3", Lugar::material, "CODIGO_UNIDADE_DIGITADA", "Unidade Medida Digitada",
     Estado::somenteExibe},
    {&F::DBEdit4, "DBEdit4", Lugar::material, "QUANTIDADE_DIGITADA", "Quantidade Digitada", Estado::somenteExibe},
    {&F::DBEdit5, "DBEdit5", Lugar::material, "VALOR_UNITARIO", "Valor Unitário", Estado::somenteExibe},
    {&F::DBEdit7, "DBEdit7", Lugar::material, "CODIGO_ALMOXARIFADO", "Almox.", Estado::somenteExibe},
    {&F::DBEdit8, "DBEdit8", Lugar::material, "QUANTIDADE", "Quantidade", Estado::somenteExibe},
    {&F::DBEdit9, "DBEdit9", Lugar::material, "NOTA_ENTRADA", "Nota Entrada", Estado::somenteExibe},
    {&F::DBEdit15, "DBEdit15", Lugar::tributacao, "CODIGO_NATUREZA_DEVOLUCAO", "CFOP", Estado::editavel},
    {&F::DBEdit1, "DBEdit1", Lugar::tributacao, "NCM", "NCM", Estado::editavel},
    {&F::DBEdit25, "DBEdit25", Lugar::icms, "SITUACAO_TRIBUTARIA_ICMS", "Situação Tributária", Estado::editavel},
    {&F::DBEdit19, "DBEdit19", Lugar::icms, "BASE_CALCULO_ICMS", "Base Cálculo", Estado::somenteExibe},
    {&F::DBEdit21, "DBEdit21", Lugar::icms, "ALIQUOTA_ICMS_NFE", "Aliq.", Estado::editavel},
    {&F::DBEdit30, "DBEdit30", Lugar::icms, "REDUCAO_BASE_ICMS", "Aliq. Redução", Estado::editavel},
    {&F::DBEdit20, "DBEdit20", Lugar::icms, "VALOR_ICMS_NFE", "Valor Imposto", Estado::somenteExibe},
    {&F::DBEditdiferido, "DBEditdiferido", Lugar::icms, "ICMS_DIFERIDO", "ICMS Diferido", Estado::editavel},
    {&F::Edt_ValorIcmsDestacadoNfe, "Edt_ValorIcmsDestacadoNfe", Lugar::icms, "VALOR_ICMS_DESTACADO_NFE",
     "ICMS Destacado Nota", Estado::editavel},
    {&F::DBEdit22, "DBEdit22", Lugar::icmsSt, "BASE_CALCULO_ICMS_ST", "Base Cálculo", Estado::editavel},
    {&F::DBEdit41, "DBEdit41", Lugar::icmsSt, "ALIQUOTA_ICMS_ST", "Alíquota", Estado::editavel},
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
    {&F::edtDifaBaseCalcUFTermino, "edtDifaBaseCalcUFTermino", Lugar::difal, "DIFAL_BASE_ICMS_DESTINO",
     "Base Calc. UF Término", Estado::editavel},
    {&F::edtDifaAliquotaUFTermino, "edtDifaAliquotaUFTermino", Lugar::difal, "DIFAL_ALIQUOTA_ICMS_DESTINO",
     "Alíquota UF Término", Estado::editavel},
    {&F::edtDifaAliquotaInterEstadual, "edtDifaAliquotaInterEstadual", Lugar::difal, "DIFAL_ALIQUOTA_INTERESTADUAL",
     "Alíquota InterEstadual", Estado::editavel},
    {&F::edtDifaAliquotaReducaoUFTermino, "edtDifaAliquotaReducaoUFTermino", Lugar::difal,
     "DIFAL_ALIQUOTA_REDUCAO_DESTINO", "Alíq. Redução UF Término", Estado::editavel},
    {&F::edtDifaPercentualPartilha, "edtDifaPercentualPartilha", Lugar::difal, "DIFAL_PERCENTUAL_PARTILHA",
     "Percentual Partilha", Estado::editavel},
    {&F::edtDifaPercentualCombatePobreza, "edtDifaPercentualCombatePobreza", Lugar::difal,
     "DIFAL_PERCENTUAL_POBREZA", "% Combate Pobreza", Estado::editavel},
    {&F::edtDifaValorIcmsInicio, "edtDifaValorIcmsInicio", Lugar::difal, "DIFAL_VALOR_ICMS_INICIO",
     "Valor ICMS Início", Estado::editavel},
    {&F::edtDifaValorIcmsTermino, "edtDifaValorIcmsTermino", Lugar::difal, "DIFAL_VALOR_ICMS_DESTINO",
     "Valor ICMS Término", Estado::editavel},
    {&F::edtDifaValorCombatePobreza, "edtDifaValorCombatePobreza", Lugar::difal, "DIFAL_VALOR_COMBATE_POBREZA",
     "Valor Combate Pobreza", Estado::editavel},
};

using Saida = void (F::*)(ui::TObject*);
using Tecla = void (F::*)(ui::TObject*, uint16_t&, ui::TShiftState);

// Handlers of one edit. A null entry leaves that event unassigned.
struct EventosEdit {
  ui::TDBEdit* F::*edit;
  Saida entra, sai;
  Tecla tecla;
};

// Several edits share a handler because they feed the same result: the ICMS rate and the deferral
// both lead to calculaICMS, and the ST base and rate both lead to DBEdit41Exit. An edit left out
// of this table recalculates nothing when the user leaves it.
const EventosEdit kEventos[] = {
    {&F::DBEdit15, nullptr, &F::DBEdit15Exit, &F::DBEdit15KeyDown},
    {&F::DBEdit25, &F::DBEdit25Enter, &F::DBEdit25Exit, &F::DBEdit25KeyDown},
    {&F::DBEdit21, nullptr, &F::DBEdit21Exit, nullptr},
    {&F::DBEditdiferido, nullptr, &F::DBEdit21Exit, nullptr},
    {&F::DBEdit30, nullptr, &F::DBEdit30Exit, nullptr},
    {&F::Edt_ValorIcmsDestacadoNfe, &F::Edt_ValorIcmsDestacadoNfeEnter, &F::Edt_ValorIcmsDestacadoNfeExit, nullptr},
    {&F::DBEdit22, nullptr, &F::DBEdit41Exit, nullptr},
    {&F::DBEdit41, nullptr, &F::DBEdit41Exit, nullptr},
    {&F::DBEdit29, &F::DBEdit29Enter, &F::DBEdit29Exit, &F::DBEdit29KeyDown},
    {&F::DBEdit31, nullptr, &F::DBEdit31Exit, nullptr},
    {&F::DBEdit32, nullptr, &F::DBEdit32Exit, nullptr},
    {&F::DBEdit6, nullptr, &F::DBEdit6Exit, nullptr},
    {&F::DBEdit35, nullptr, &F::DBEdit35Exit, nullptr},
    {&F::edtDifaValorCombatePobreza, nullptr, &F::edtDifaValorCombatePobrezaExit, nullptr},
};

// A search button, placed beside the edit it serves. F3 in that edit clicks the same button, so
// keyboard and mouse go through one path.
struct DefinicaoBotao {
  ui::TSpeedButton* F::*botao;
  const char* nome;
  Lugar lugar;
  Saida clique;
};

// Placed after the pages exist, since two of the three sit on a tab.
const DefinicaoBotao kBotoes[] = {
    {&F::b_natureza, "b_natureza", Lugar::tributacao, &F::b_naturezaClick},
    {&F::b_situacao_ICMS, "b_situacao_ICMS", Lugar::icms, &F::b_situacao_ICMSClick},
    {&F::b_situacao_pis, "b_situacao_pis", Lugar::pisCofins, &F::b_situacao_pisClick},
};

// A read-only text bound to a column of the row. An empty legend means that no label is created
// for it, which suits the descriptions that follow a code.
struct DefinicaoTexto {
  ui::TDBText* F::*texto;
  const char* nome;
  Lugar lugar;
  const char* campo;
  const char* legenda;
};

// The description columns shown here are filled by the exit handlers and by FormShow, so the text
// on screen changes as soon as a new code is accepted.
const DefinicaoTexto kTextos[] = {
    {&F::DBText2, "DBText2", Lugar::material, "NOME_MATERIAL", ""},
    {&F::DBText3, "DBText3", Lugar::material, "UNIDADE_MEDIDA", ""},
    {&F::DBText4, "DBText4", Lugar::material, "VALOR_TOTAL", "Valor Total"},
    {&F::DBText5, "DBText5", Lugar::material, "NOME_ALMOXARIFADO", ""},
    {&F::DBText1, "DBText1", Lugar::tributacao, "DESCRICAO_NATUREZA_OPERACAO", ""},
    {&F::DBText15, "DBText15", Lugar::icms, "DESCRICAO_SITUACAO_TRIBUTARIA", ""},
    {&F::DBText16, "DBText16", Lugar::ipi, "DESCRICAO_SITUACAO_IPI", ""},
    {&F::DBText17, "DBText17", Lugar::pisCofins, "DESCRICAO_SITUACAO_PIS", ""},
};

// Reports the message, puts the focus back on the offending control and aborts. It throws instead
// of returning, so the caller's remaining steps don't run and no value is derived from a refused
// code. A null control, or one that can't take the focus at that moment, just skips the focus
// step.
[[noreturn]] void Recusa(ui::TWinControl* foco, const std::string& mensagem) {
  ui::MessageDlg(mensagem, ui::TMsgDlgType::mtError, ui::mbOK);
  if (foco && foco->CanFocus()) foco->SetFocus();
  throw core::EAbort();
}

// Switches a control and its background together, so that a closed edit also looks closed. The
// colour for the closed state is a parameter because groups of edits use different ones.
void Pinta(ui::TControl* c, bool habilita, ui::TColor corDesabilitado) {
  c->SetEnabled(habilita);
  c->Color = habilita ? ui::clWindow : corDesabilitado;
}

// Keeps a null column apart from a stored zero: null gives nullopt, while 0 gives an optional
// holding 0. The DIFAL calculation needs this to tell a rate nobody filled in from a rate that
// really is zero.
std::optional<double> Opcional(const db::TDataSet& q, const char* campo) {
  const db::TField& f = q.FieldByName(campo);
  return f.IsNull() ? std::nullopt : std::optional<double>(f.AsFloat());
}

// The situation row's description, Null when the code has none.
core::Variant DescricaoSituacao(const char* tabela, const char* chave, const std::string& codigo) {
  // The code goes in as text, so leading zeros survive: "00" is looked up as "00" and not as 0.
  return RetornaValorCampo(tabela, "Descricao", chave, "", core::Variant(codigo));
}

}  // namespace

// Accepts nothing but the header editor as owner, because the new window works on that editor's
// invoice and item datasets. A null owner fails the cast as well and ends in the same error.
TF_EditorItensNota* CriaNotasFiscaisDevolucaoItensDetalhe(ui::TComponent* owner) {
  auto* cabecalho = dynamic_cast<TF_NotasFiscaisDetalhe*>(owner);
  if (!cabecalho) throw core::EInternalError("the return item editor belongs to the invoice header editor");
  return ui::Create<TF_NotasFiscaisDevolucaoItensDetalhe>(owner, *cabecalho);
}

// --- definition ------------------------------------------------------------------------------------

TF_NotasFiscaisDevolucaoItensDetalhe::TF_NotasFiscaisDevolucaoItensDetalhe(ui::TComponent* owner,
                                                                           TF_NotasFiscaisDetalhe& cabecalho)
    : TF_EditorItensNota(owner), cabecalho_(cabecalho), ds_(&cabecalho.DS_Item_Devolucao) {
  // `ds_` is the header editor's own item data source, so what is typed here lands in the same
  // dataset the header shows. It is set in the initializer list because DefineControles binds each
  // data control to it.
  Name = "F_NotasFiscaisDevolucaoItensDetalhe";
  SetCaption("Detalhes Itens Devolução - Faturamento");
  // rows are only altered here
  B_Novo->SetVisible(false);
  Novo1->Visible = false;
  Prepara(qryDief, "qryDief");
  // the list's first row reads "NULL", as in the billing editor
  qryDief.SQL.SetText(sqlf::qryDief);
  // The lookup combo reaches the query through this data source, so both must be ready before
  // DefineControles runs. The query isn't opened here: its parameters depend on the row, and
  // configurarDief supplies them.
  dsDief.Name = "dsDief";
  dsDief.SetDataSet(&qryDief);
  DefineControles();
  // DBEdit15 exists only once DefineControles has run, so this call has to stay after it.
  SetActiveControl(DBEdit15);
}

// Builds the window from the tables above. The order matters: panels first, then the edits outside
// the pages, then the pages, then whatever sits on them, and the event handlers last, when every
// edit pointer has been filled in.
void TF_NotasFiscaisDevolucaoItensDetalhe::DefineControles() {
  Panel_Material = ui::Place<ui::TPanel>(*this, this, "Panel_Material");
  gbTributacao = ui::Place<ui::TGroupBox>(*this, this, "gbTributacao");
  gbTributacao->SetCaption("Tributação");
  // the CFOP and NCM lines come before the pages
  std::vector<const DefinicaoEdit*> depois;
  // Creates the label and the edit, binds the edit to its column and stores it in the form's
  // field. The two loops over kEdits share it, so an edit gets the same treatment inside and
  // outside the pages.
  auto poeEdit = [this](const DefinicaoEdit& d, ui::TWinControl* pai) {
    auto* rotulo = ui::Place<ui::TLabel>(*this, pai, std::string("lbl_") + d.nome);
    rotulo->SetCaption(d.legenda);
    auto* e = ui::Place<ui::TDBEdit>(*this, pai, d.nome);
    e->SetDataSource(ds_);
    e->SetDataField(d.campo);
    // Ties the label to its edit, which is why the label is created first but linked only once the
    // edit exists.
    rotulo->FocusControl = e;
    if (d.estado == Estado::somenteExibe) {
      e->SetEnabled(false);
      e->Color = ui::clBtnFace;
    } else {
      e->Color = ui::clWindow;
    }
    this->*d.edit = e;
  };
  // First pass: just the edits whose parent already exists. Those that belong on a tab wait for
  // the second pass, after the pages are created.
  for (const DefinicaoEdit& d : kEdits) {
    if (d.lugar == Lugar::material) poeEdit(d, Panel_Material);
    if (d.lugar == Lugar::tributacao) poeEdit(d, gbTributacao);
  }
  // An NCM code has eight digits, so the edit takes no more than that.
  DBEdit1->MaxLength = 8;

  PageControl3 = ui::Place<ui::TPageControl>(*this, gbTributacao, "PageControl3");
  struct Pagina {
    ui::TTabSheet* F::*pagina;
    const char* nome;
    const char* legenda;
  };
  // The order of this list is the order of the tabs. FormShow opens page 0 and expects ICMS there,
  // so a page put in front of it would become the one shown at start.
  for (const Pagina& p : {Pagina{&F::TabICMS, "TabICMS", "ICMS"}, Pagina{&F::TabICMSST, "TabICMSST", "ICMS ST"},
                          Pagina{&F::TabIPI, "TabIPI", "IPI"}, Pagina{&F::TabPISCOFINS, "TabPISCOFINS", "PIS/COFINS"},
                          Pagina{&F::TabDIFAL, "TabDIFAL", "DIFAL"}}) {
    auto* t = ui::Place<ui::TTabSheet>(*this, nullptr, p.nome);
    t->SetCaption(p.legenda);
    t->SetPageControl(PageControl3);
    this->*p.pagina = t;
  }
  TabDIFAL->OnShow = [this](ui::TObject* s) { TabDIFALShow(s); };

  // Maps a place to its parent control. It reads the form's fields when called, so it may be used
  // only after the panels and pages above have been assigned.
  auto pai = [this](Lugar l) -> ui::TWinControl* {
    switch (l) {
      case Lugar::material: return Panel_Material;
      case Lugar::tributacao: return gbTributacao;
      case Lugar::icms: return TabICMS;
      case Lugar::icmsSt: return TabICMSST;
      case Lugar::ipi: return TabIPI;
      case Lugar::pisCofins: return TabPISCOFINS;
      case Lugar::difal: return TabDIFAL;
    }
    return this;
  };
  // Second pass: the edits on the tabs, whose parents exist by now. The condition is the exact
  // complement of the first pass, so no edit is created twice or left out.
  for (const DefinicaoEdit& d : kEdits)
    if (d.lugar != Lugar::material && d.lugar != Lugar::tributacao) poeEdit(d, pai(d.lugar));

  for (const DefinicaoBotao& b : kBotoes) {
    auto* botao = ui::Place<ui::TSpeedButton>(*this, pai(b.lugar), b.nome);
    Saida h = b.clique;
    // The table holds a pointer to a member function, which needs an object to run on; the lambda
    // supplies `this` and turns it into the event's plain callable.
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

  // The two modality groups differ in page, column and starting state. The ICMS one is for display
  // and stays disabled; the ST one starts enabled and is then opened or closed by
  // verifica_situacao according to the row's situation.
  struct Radio {
    TDBRadioGroup* F::*grupo;
    const char* nome;
    ui::TWinControl* pai;
    const char* campo;
    bool habilitado;
  };
  for (const Radio& r : {Radio{&F::cxDBRadioGroup2, "cxDBRadioGroup2", TabICMS, "MODALIDADE_ICMS", false},
                         Radio{&F::cxDBRadioGroup1, "cxDBRadioGroup1", TabICMSST, "MODALIDADE_ICMS_ST", true}}) {
    auto* g = ui::Place<TDBRadioGroup>(*this, r.pai, r.nome);
    g->SetCaption("Base ICMS calculada com Pauta");
    // The second argument is the value stored in the column: choosing "Sim" writes 1 and "Não"
    // writes 3. A row holding some other value matches neither option.
    g->AddItem("Sim", "1");
    g->AddItem("Não", "3");
    g->SetDataSource(ds_);
    g->SetDataField(r.campo);
    g->SetEnabled(r.habilitado);
    this->*r.grupo = g;
  }

  chkGeraEstornoDebitoIndevido = ui::Place<ui::TDBCheckBox>(*this, TabICMS, "chkGeraEstornoDebitoIndevido");
  chkGeraEstornoDebitoIndevido->SetCaption("Gera Estorno de Débito Indevido na Apuração");
  chkGeraEstornoDebitoIndevido->ValueChecked = "1";
  chkGeraEstornoDebitoIndevido->ValueUnchecked = "0";
  chkGeraEstornoDebitoIndevido->SetDataSource(ds_);
  chkGeraEstornoDebitoIndevido->SetDataField("GERA_ESTORNO_DEBITO_INDEVIDO");
  // Hidden until FormShow has read both the setting and the row and decided whether it applies.
  chkGeraEstornoDebitoIndevido->SetVisible(false);

  ui::Place<ui::TLabel>(*this, TabICMSST, "lbl_lkpcb_Dief")->SetCaption("Operação DIEF");
  lkpcb_Dief = ui::Place<ui::TDBLookupComboBox>(*this, TabICMSST, "lkpcb_Dief");
  // The list comes from dsDief and the value from the item row: CODIGO is what gets stored in
  // OPERACAO_ST_DIEF and DESCRITIVO is what the user reads.
  lkpcb_Dief->ListSource = &dsDief;
  lkpcb_Dief->KeyField = "CODIGO";
  lkpcb_Dief->ListField = "DESCRITIVO";
  lkpcb_Dief->SetDataSource(ds_);
  lkpcb_Dief->SetDataField("OPERACAO_ST_DIEF");
  lkpcb_Dief->Color = ui::clWindow;

  btnCalculoDifal = ui::Place<ui::TButton>(*this, TabDIFAL, "btnCalculoDifal");
  btnCalculoDifal->SetCaption("Calcular");
  btnCalculoDifal->OnClick = [this](ui::TObject* s) { btnCalculoDifalClick(s); };

  // Comes last because it follows each edit's pointer, which is still unset until the passes above
  // have created the control. Each handler pointer is captured by value, so the lambda keeps its
  // own copy after the loop ends.
  for (const EventosEdit& ev : kEventos) {
    ui::TDBEdit* e = this->*ev.edit;
    if (Saida h = ev.entra) e->OnEnter = [this, h](ui::TObject* s) { (this->*h)(s); };
    if (Saida h = ev.sai) e->OnExit = [this, h](ui::TObject* s) { (this->*h)(s); };
    if (Tecla h = ev.tecla)
      e->OnKeyDown = [this, h](ui::TObject* s, uint16_t& k, ui::TShiftState sh) { (this->*h)(s, k, sh); };
  }
}

// The header editor's invoice row. It is dereferenced without a check, so that editor's MainTable
// must be assigned before anything here asks for invoice data.
db::TQuery& TF_NotasFiscaisDevolucaoItensDetalhe::Nota() const { return *cabecalho_.MainTable; }

// Copies the column and value pairs of a calculation into the row, in the order given, so a column
// listed twice ends with its last value. Each name must be a field of the item dataset.
void TF_NotasFiscaisDevolucaoItensDetalhe::Escreve(const calculo::Atribuicoes& atribuicoes) {
  db::TQuery& i = Item();
  for (const calculo::Atribuicao& a : atribuicoes) i.FieldByName(a.coluna).SetValue(a.valor);
}

// Puts a search result into an edit's column and then runs the edit's exit handler by hand,
// because the focus is still in the edit and no exit event has happened. A Null result leaves the
// row, its edit state and the handler untouched.
void TF_NotasFiscaisDevolucaoItensDetalhe::Escolhe(ui::TDBEdit* edit, const core::Variant& valor) {
  if (valor.IsNull()) return;
  db::TQuery& i = Item();
  // Writing a field needs the dataset in edit or insert state. This puts a merely browsed row into
  // edit first; a row already being edited keeps its pending changes.
  if (!Editando(i)) i.Edit();
  i.FieldByName(edit->DataField()).SetValue(valor);
  if (edit->OnExit) edit->OnExit(edit);
}

// --- show ----------------------------------------------------------------------------------------

void TF_NotasFiscaisDevolucaoItensDetalhe::FormShow(ui::TObject* Sender) {
  TF_DetailGrid5::FormShow(Sender);
  db::TQuery& i = Item();
  // Runs first because it sets the row's ICMS tax type, which the last lines of this method read
  // back, and opens or closes the edits to match the stored situations.
  VerificaSituacaoDaLinha();
  if (!DBEdit25->Text().empty())
    i.FieldByName("DESCRICAO_SITUACAO_TRIBUTARIA")
        .SetValue(DescricaoSituacao("KORVA_FIS.Situacao_Tributaria", "Codigo_Situacao_Tributaria",
                                    Texto(i, "SITUACAO_TRIBUTARIA_ICMS")));
  PageControl3->SetActivePage(PageControl3->Pages(0));
  habilitarDIFAL();
  configurarDief(Texto(i, "OPERACAO"), Texto(i, "TIPO_NATUREZA"), Numero(i, "VALOR_ICMS_ST"));
  // Either reason is enough. With the setting at 0, a row already saved with the flag at 1 still
  // shows the box, so the user can see and clear it.
  chkGeraEstornoDebitoIndevido->SetVisible(Gera_Estorno_Debito_Indevido_Devolucao > 0 ||
                                           Numero(i, "GERA_ESTORNO_DEBITO_INDEVIDO") > 0);
  // Takes the type verifica_situacao has just written, so the highlighted ICMS edit is opened or
  // locked by the current situation and not by an older stored value.
  V_CodigoTipoTributacao = Inteiro(i, "CODIGO_TIPO_TRIBUTACAO_ICMS");
  habilitarIcmsDestacado(V_CodigoTipoTributacao);
}

// --- situation rules --------------------------------------------------------------------------------

void TF_NotasFiscaisDevolucaoItensDetalhe::VerificaSituacaoDaLinha() {
  db::TQuery& i = Item();
  std::string pis = Texto(i, "SITUACAO_TRIBUTARIA_PIS");
  verifica_situacao(Texto(i, "SITUACAO_TRIBUTARIA_ICMS"), Texto(i, "SITUACAO_TRIBUTARIA_IPI"),
                    Texto(i, "SITUACAO_TRIBUTARIA_COFINS"), pis);
}

// Reads the two situations' attributes and makes the row and the controls agree with them: edits
// that don't apply are closed and most of their values zeroed. It writes to the row as it goes and
// ends by recomputing the PIS/COFINS bases, so calling it is more than a check.
void TF_NotasFiscaisDevolucaoItensDetalhe::verifica_situacao(const std::string& icms, const std::string& ipi,
                                                             const std::string& cofins, const std::string& pis) {
  // Only the ICMS and PIS situations decide anything here.
  (void)ipi;
  (void)cofins;
  db::TQuery& i = Item();
  // An empty code, or one without a row, leaves this at its defaults, and the rules below then run
  // on those.
  calculo::SituacaoIcms s;
  if (!icms.empty()) {
    db::TQuery q;
    Prepara(q, "Q_SituacaoIcms", sqlf::SituacaoIcms);
    q.ParamByName("CODIGO_SITUACAO_TRIBUTARIA").SetAsString(icms);
    q.Open();
    if (!q.IsEmpty())
      s = {.tipoTributacao = Inteiro(q, "CODIGO_TIPO_TRIBUTACAO"),
           .diferimento = Inteiro(q, "DIFERIMENTO"),
           .tipoReducao = Inteiro(q, "CODIGO_TIPO_REDUCAO"),
           .substituicao = Inteiro(q, "SUBSTITUICAO_TRIBUTARIA")};
  }
  auto zera = [&](const char* c) { i.FieldByName(c).SetAsFloat(0); };

  // Deferral applies only when the attribute is exactly 1. In every other case the value is zeroed
  // as well as locked, or calculaICMS would go on applying a percentage the user can no longer
  // reach.
  if (s.diferimento != 1) zera("ICMS_DIFERIDO");
  Pinta(DBEditdiferido, s.diferimento == 1, kClMenu);
  // Kept in two places: the column goes to the header's CalculoIcms through DBEdit30Exit, while
  // the member drives the highlighted ICMS. Both must change together.
  i.FieldByName("CODIGO_TIPO_TRIBUTACAO_ICMS").SetAsInteger(s.tipoTributacao);
  V_CodigoTipoTributacao = s.tipoTributacao;

  int tipoPis = 0;
  if (!pis.empty()) {
    db::TQuery q;
    Prepara(q, "Q_SituacaoPisCofins", sqlf::SituacaoPisCofins);
    q.ParamByName("CODIGO_SITUACAO_PIS_COFINS").SetAsString(pis);
    q.Open();
    if (!q.IsEmpty()) tipoPis = Inteiro(q, "CODIGO_TIPO_TRIBUTACAO");
  }
  // Types 1 and 3 leave both rates open. For example, type 2 closes them and zeroes the rates and
  // values of PIS and of COFINS; the PIS situation alone decides for both contributions.
  bool pisTributado = tipoPis == 1 || tipoPis == 3;
  Pinta(DBEdit32, pisTributado, ui::clBtnFace);
  Pinta(DBEdit35, pisTributado, ui::clBtnFace);
  if (!pisTributado)
    for (const char* c : {"VALOR_PIS_NFE", "VALOR_COFINS_NFE", "ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS"})
      zera(c);

  // Type 1 opens the rate, and the reduction too if the situation has a reduction type. With type
  // 1 and reduction type 0 the rate stays and the reduction goes to 0; with any other type the
  // rate, reduction and value all become 0. The calculation base is left as it was.
  bool tributado = s.tipoTributacao == 1;
  Pinta(DBEdit21, tributado, kClInactiveBorder);
  Pinta(DBEdit30, tributado && s.tipoReducao != 0, kClInactiveBorder);
  if (!tributado) {
    for (const char* c : {"ALIQUOTA_ICMS_NFE", "REDUCAO_BASE_ICMS", "VALOR_ICMS_NFE"}) zera(c);
  } else if (s.tipoReducao == 0) {
    zera("REDUCAO_BASE_ICMS");
  }

  // ST: the controls follow the situation; its values are never cleared.
  bool st = s.substituicao == 1;
  // Supplies a starting modality for a row that has none, copied from the ICMS one. A choice
  // already stored isn't overwritten, so running the rules again doesn't undo it.
  if (st && i.FieldByName("MODALIDADE_ICMS_ST").IsNull())
    i.FieldByName("MODALIDADE_ICMS_ST").SetValue(i.FieldByName("MODALIDADE_ICMS").Value());
  // Substitution alone isn't enough: a situation with ST whose ICMS type isn't 1 still keeps the
  // four ST controls closed.
  bool abreSt = st && tributado;
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{cxDBRadioGroup1, DBEdit22, DBEdit23, DBEdit41})
    Pinta(c, abreSt, kClInactiveBorder);

  // Must stay last: it reads the rates that the steps above may have zeroed, and its results
  // replace the PIS and COFINS values set there.
  calcularBasePisCofinsLiminar();
}

// --- situation edits ------------------------------------------------------------------------------

void TF_NotasFiscaisDevolucaoItensDetalhe::DBEdit25Enter(ui::TObject*) {
  situacaoTributariaICMSAnterior = Texto(Item(), "SITUACAO_TRIBUTARIA_ICMS");
}

// Reacts to a changed ICMS situation: checks the code, applies its rules, recalculates and
// refreshes the highlighted value. Leaving the edit unchanged, or with the row not being edited,
// does nothing.
void TF_NotasFiscaisDevolucaoItensDetalhe::DBEdit25Exit(ui::TObject*) {
  db::TQuery& i = Item();
  std::string situacao = Texto(i, "SITUACAO_TRIBUTARIA_ICMS");
  if (situacao == situacaoTributariaICMSAnterior || !Editando(i)) return;
  core::Variant descricao =
      DescricaoSituacao("KORVA_FIS.Situacao_Tributaria", "Codigo_Situacao_Tributaria", situacao);
  i.FieldByName("DESCRICAO_SITUACAO_TRIBUTARIA").SetValue(descricao);
  // Thrown before the remembered code is updated, so a refused code still counts as a change and
  // is refused again on the next exit.
  if (Texto(descricao).empty()) Recusa(DBEdit25, "É necessário informar a situação tributária do ICMS!");
  // After a search, Escolhe calls this handler while the focus is still in the edit. Updating the
  // remembered code here makes the real exit that follows find no change and skip the work.
  situacaoTributariaICMSAnterior = situacao;
  VerificaSituacaoDaLinha();
  // Comes after the rules, since it calculates with the tax type, rate and reduction they have
  // just settled.
  DBEdit30Exit(DBEdit30);
  // Copied for every tax type here, because a new situation makes the previously highlighted value
  // stale. atualizarIcmsDestacado alone would refresh it for type 1 only. Its own run of the rules
  // then rebuilds the PIS/COFINS bases from this new value.
  i.FieldByName("VALOR_ICMS_DESTACADO_NFE").SetValue(i.FieldByName("VALOR_ICMS_NFE").Value());
  atualizarIcmsDestacado();
  habilitarIcmsDestacado(V_CodigoTipoTributacao);
}

void TF_NotasFiscaisDevolucaoItensDetalhe::DBEdit25KeyDown(ui::TObject*, uint16_t& Key, ui::TShiftState) {
  if (Key == kF3) b_situacao_ICMS->Click();
}

void TF_NotasFiscaisDevolucaoItensDetalhe::b_situacao_ICMSClick(ui::TObject*) {
  // Moving the focus first lets DBEdit25Enter store the current code before the search replaces
  // it; without that, the exit handler would compare against an older one.
  if (DBEdit25->CanFocus()) DBEdit25->SetFocus();
  Escolhe(DBEdit25, PesquisaGlobal5().Open(kPesquisaSituacaoIcms, 2, 2, 1, pgWordSearch, ""));
}

void TF_NotasFiscaisDevolucaoItensDetalhe::DBEdit29Enter(ui::TObject*) {
  situacaoTributariaPISCOFINSAnterior = Texto(Item(), "SITUACAO_TRIBUTARIA_PIS");
}

// Accepts a new PIS situation, which also stands for COFINS when the rules are applied. An
// unchanged code or an empty edit ends here without a lookup.
void TF_NotasFiscaisDevolucaoItensDetalhe::DBEdit29Exit(ui::TObject*) {
  db::TQuery& i = Item();
  std::string pis = Texto(i, "SITUACAO_TRIBUTARIA_PIS");
  if (pis == situacaoTributariaPISCOFINSAnterior || DBEdit29->Text().empty()) return;
  core::Variant descricao =
      DescricaoSituacao("KORVA_FIS.Situacao_Tributaria_pis_cofins", "Codigo_Situacao_pis_cofins", pis);
  if (descricao.IsNull()) {
    ui::MessageDlg("Situação Tributária Inválida.", ui::TMsgDlgType::mtError, ui::mbOK);
    // An unknown code is removed from the row before aborting, along with the COFINS one, so
    // neither column keeps a situation that failed the lookup.
    i.FieldByName("SITUACAO_TRIBUTARIA_PIS").Clear();
    i.FieldByName("SITUACAO_TRIBUTARIA_COFINS").Clear();
    if (DBEdit29->CanFocus()) DBEdit29->SetFocus();
    throw core::EAbort();
  }
  situacaoTributariaPISCOFINSAnterior = pis;
  i.FieldByName("DESCRICAO_SITUACAO_PIS").SetValue(descricao);
  // Written before the rules run because calcularBasePisCofinsLiminar looks up the deductions by
  // this column. In the other order the bases would follow the previous situation.
  i.FieldByName("ST_NOTA_ENTRADA_PIS_COFINS").SetAsString(pis);
  verifica_situacao(Texto(i, "SITUACAO_TRIBUTARIA_ICMS"), Texto(i, "SITUACAO_TRIBUTARIA_IPI"), pis, pis);
}

void TF_NotasFiscaisDevolucaoItensDetalhe::DBEdit29KeyDown(ui::TObject*, uint16_t& Key, ui::TShiftState) {
  if (Key == kF3) b_situacao_pis->Click();
}

void TF_NotasFiscaisDevolucaoItensDetalhe::b_situacao_pisClick(ui::TObject*) {
  TF_PesquisaGlobal& p = PesquisaGlobal();
  // The search text, result column and word search setting are all set before Open on each click.
  // The chosen value comes from the second column and is stored by Escolhe.
  p.Query.SQL.SetText(sqlf::PesquisaSituacaoPisCofins);
  p.ResultField = 2;
  p.WordSearch = false;
  Escolhe(DBEdit29, p.Open());
}

// --- ICMS and ST ---------------------------------------------------------------------------------------

void TF_NotasFiscaisDevolucaoItensDetalhe::calculaICMS() {
  db::TQuery& i = Item();
  if (i.State() != db::TDataSetState::dsEdit) return;
  i.FieldByName("VALOR_ICMS_NFE")
      .SetAsFloat(calculo::ValorIcms(Numero(i, "ALIQUOTA_ICMS_NFE"), Numero(i, "BASE_CALCULO_ICMS"),
                                     Numero(i, "ICMS_DIFERIDO")));
  // The new ICMS must be stored first: this call copies it to the highlighted value for type 1,
  // and the injunction's bases are computed from that.
  if (FornecedorComLiminar()) atualizarIcmsDestacado();
}

void TF_NotasFiscaisDevolucaoItensDetalhe::DBEdit21Exit(ui::TObject*) { calculaICMS(); }

// Recalculates base and ICMS through the header editor's shared routine, which gets invoice totals
// as well as item values. DBEdit25Exit also calls it directly after a change of situation.
void TF_NotasFiscaisDevolucaoItensDetalhe::DBEdit30Exit(ui::TObject*) {
  db::TQuery& i = Item();
  if (!Editando(i)) return;
  db::TQuery& n = Nota();
  double aliquota = Numero(i, "ALIQUOTA_ICMS_NFE"), reducao = Numero(i, "REDUCAO_BASE_ICMS");
  double base = Numero(i, "BASE_CALCULO_ICMS"), desconto = 0, despesasItem = Numero(i, "DESPESAS_ACESSORIAS");
  double valor = Numero(i, "VALOR_ICMS_NFE");
  // IPI joins the calculation only when the item is flagged for it. With an IPI of 50 and the flag
  // at 0, the routine receives 0.
  double ipi = Inteiro(i, "DESTACA_IPI_BASE_CALCULO_ICMS") == 1 ? Numero(i, "VALOR_IPI_NFE") : 0;
  // The last six arguments are local copies. Only `base` and `valor` are written back below, so
  // whatever the routine does to the rate, reduction, discount or expenses doesn't reach the row.
  cabecalho_.CalculoIcms(Numero(n, "DESCONTO"), Numero(i, "VALOR_TOTAL"), Numero(n, "TOTAL_PRODUTOS"),
                         Numero(n, "DESPESAS_ACESSORIAS"), Numero(i, "VALOR_FRETE"), ipi,
                         Numero(i, "CODIGO_TIPO_TRIBUTACAO_ICMS"), true, true, aliquota, reducao, base, desconto,
                         despesasItem, valor);
  i.FieldByName("BASE_CALCULO_ICMS").SetAsFloat(base);
  i.FieldByName("VALOR_ICMS_NFE").SetAsFloat(valor);
}

// ST is the tax on the ST base less the item's own ICMS. With a base of 1000, a rate of 18 and an
// own ICMS of 70 the result is 180 - 70 = 110. A rate of zero or less leaves the typed value
// alone.
void TF_NotasFiscaisDevolucaoItensDetalhe::DBEdit41Exit(ui::TObject*) {
  db::TQuery& i = Item();
  if (!Editando(i)) return;
  double aliquota = Numero(i, "ALIQUOTA_ICMS_ST");
  // the own ICMS as it stands comes off (the billing editor recomputes it)
  if (aliquota > 0)
    i.FieldByName("VALOR_ICMS_ST")
        .SetAsFloat(Numero(i, "BASE_CALCULO_ICMS_ST") * aliquota / 100 - Numero(i, "VALOR_ICMS_NFE"));
}

// --- highlighted ICMS ---------------------------------------------------------------------------------

void TF_NotasFiscaisDevolucaoItensDetalhe::habilitarIcmsDestacado(int tipo) {
  bool abre = tipo != 1;
  Edt_ValorIcmsDestacadoNfe->SetEnabled(abre);
  Edt_ValorIcmsDestacadoNfe->ReadOnly = !abre;
  Edt_ValorIcmsDestacadoNfe->Color = abre ? ui::clWindow : kClMenu;
  Edt_ValorIcmsDestacadoNfe->Font.Color = abre ? ui::clBlack : ui::clWindowText;
}

// Refreshes the highlighted value for type 1, keeps a typed one for the other types, and in both
// cases reruns the rules so that the PIS/COFINS bases follow.
void TF_NotasFiscaisDevolucaoItensDetalhe::atualizarIcmsDestacado() {
  db::TQuery& i = Item();
  if (V_CodigoTipoTributacao == 1)
    i.FieldByName("VALOR_ICMS_DESTACADO_NFE").SetValue(i.FieldByName("VALOR_ICMS_NFE").Value());
  VerificaSituacaoDaLinha();
}

void TF_NotasFiscaisDevolucaoItensDetalhe::Edt_ValorIcmsDestacadoNfeEnter(ui::TObject*) {
  Valor_Icms_Destacado_Nfe_Old = Numero(Item(), "VALOR_ICMS_DESTACADO_NFE");
}

void TF_NotasFiscaisDevolucaoItensDetalhe::Edt_ValorIcmsDestacadoNfeExit(ui::TObject*) {
  Valor_Icms_Destacado_Nfe_New = Numero(Item(), "VALOR_ICMS_DESTACADO_NFE");
  // Compares with the value saved on entry, so the rules and their queries run only after an
  // actual change. The typed amount matters to them because it enters the injunction's base
  // calculation.
  if (Valor_Icms_Destacado_Nfe_New != Valor_Icms_Destacado_Nfe_Old) VerificaSituacaoDaLinha();
}

// --- PIS/COFINS and the injunction ------------------------------------------------------------------------

int TF_NotasFiscaisDevolucaoItensDetalhe::possuiLiminarExcluirIcmsBasePis(double fornecedor) {
  db::TQuery q;
  Prepara(q, "Q_LiminarFornecedor", kLiminarFornecedor);
  q.ParamByName("CODIGO_FORNECEDOR").SetAsFloat(fornecedor);
  q.Open();
  return q.IsEmpty() ? 0 : Inteiro(q, "LIMINAR_EXCLUIR_ICMS_BASE_PIS");
}

// Looks up the invoice's supplier in the database on every call and keeps nothing, so the answer
// follows the invoice even if its supplier changes while this window is open.
bool TF_NotasFiscaisDevolucaoItensDetalhe::FornecedorComLiminar() {
  return possuiLiminarExcluirIcmsBasePis(Numero(Nota(), "CODIGO_FORNECEDOR")) == 1;
}

// Rebuilds the PIS and COFINS bases for a supplier with an injunction; for any other supplier the
// row isn't touched. It uses the ICMS base, the highlighted ICMS and the poverty fund amount, so
// those columns must be up to date before the call.
void TF_NotasFiscaisDevolucaoItensDetalhe::calcularBasePisCofinsLiminar() {
  if (!FornecedorComLiminar()) return;
  db::TQuery& i = Item();
  // The entry situation's own deductions when it has the exception, else
  // the company's.
  db::TQuery q;
  Prepara(q, "Q_DeducoesSituacao", kDeducoesSituacao);
  q.ParamByName("CODIGO_SITUACAO_PIS_COFINS").SetAsString(Texto(i, "ST_NOTA_ENTRADA_PIS_COFINS"));
  q.Open();
  // The empty test has to come first, as there is no column to read without a row. The same query
  // object is then closed and prepared again with the company's statement, so the code below
  // needn't know which one answered.
  if (q.IsEmpty() || Inteiro(q, "POSSUI_EXCECAO_BASE_PIS_COFINS") != 1) {
    q.Close();
    Prepara(q, "Q_DeducoesEmpresa", kDeducoesEmpresa);
    q.ParamByName("CODIGO_EMPRESA").SetAsFloat(Numero(Nota(), "CODIGO_EMPRESA"));
    q.Open();
  }
  // With no company row either, every flag reads 0, meaning no deduction is requested.
  auto flag = [&](const char* c) { return q.IsEmpty() ? 0 : Inteiro(q, c); };
  calculo::BasesLiminar r = calculo::CalculaBasesLiminar({
      .baseIcms = Numero(i, "BASE_CALCULO_ICMS"),
      .icmsDestacado = Numero(i, "VALOR_ICMS_DESTACADO_NFE"),
      .valorPobreza = Numero(i, "DIFAL_VALOR_COMBATE_POBREZA"),
      .deduzIcmsPis = flag("DEDUZ_ICMS_PIS"),
      .deduzIcmsCofins = flag("DEDUZ_ICMS_COFINS"),
      .deduzFecpPis = flag("DEDUZ_FECP_BASE_PIS"),
      .deduzFecpCofins = flag("DEDUZ_FECP_BASE_COFINS"),
      .aliquotaPis = Numero(i, "ALIQUOTA_PERCENTUAL_PIS"),
      .aliquotaCofins = Numero(i, "ALIQUOTA_PERCENTUAL_COFINS"),
  });
  i.FieldByName("BASE_CALCULO_PIS").SetAsFloat(r.basePis);
  i.FieldByName("BASE_CALCULO_COFINS").SetAsFloat(r.baseCofins);
  // The values are optional: when the calculation gives none, the amount already in the row stays,
  // while the bases above are written either way.
  if (r.valorPis) i.FieldByName("VALOR_PIS_NFE").SetAsFloat(*r.valorPis);
  if (r.valorCofins) i.FieldByName("VALOR_COFINS_NFE").SetAsFloat(*r.valorCofins);
}

// Shared exit path of the four PIS/COFINS edits. `saiDaBase` tells the calculation whether the
// user left the base or the rate. If it reports false, nothing further happens.
void TF_NotasFiscaisDevolucaoItensDetalhe::ValorPisCofins(const char* base, const char* aliquota, const char* valor,
                                                          bool saiDaBase) {
  db::TQuery& i = Item();
  if (!saidas::ValorPisCofins(i, base, aliquota, valor, saiDaBase)) return;
  // With a highlighted ICMS above zero, the injunction's calculation has the last word and
  // replaces a base typed by hand. Suppliers without an injunction keep what was typed, since that
  // method returns at once for them.
  if (Numero(i, "VALOR_ICMS_DESTACADO_NFE") > 0) calcularBasePisCofinsLiminar();
}

void TF_NotasFiscaisDevolucaoItensDetalhe::DBEdit31Exit(ui::TObject*) {
  ValorPisCofins("BASE_CALCULO_PIS", "ALIQUOTA_PERCENTUAL_PIS", "VALOR_PIS_NFE", true);
}
void TF_NotasFiscaisDevolucaoItensDetalhe::DBEdit32Exit(ui::TObject*) {
  ValorPisCofins("BASE_CALCULO_PIS", "ALIQUOTA_PERCENTUAL_PIS", "VALOR_PIS_NFE", false);
}
void TF_NotasFiscaisDevolucaoItensDetalhe::DBEdit6Exit(ui::TObject*) {
  ValorPisCofins("BASE_CALCULO_COFINS", "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_COFINS_NFE", true);
}
void TF_NotasFiscaisDevolucaoItensDetalhe::DBEdit35Exit(ui::TObject*) {
  ValorPisCofins("BASE_CALCULO_COFINS", "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_COFINS_NFE", false);
}

// The poverty fund amount can be deducted from the PIS/COFINS bases, so a new amount needs them
// rebuilt. The conditions skip that work when there is no injunction or no highlighted ICMS.
void TF_NotasFiscaisDevolucaoItensDetalhe::edtDifaValorCombatePobrezaExit(ui::TObject*) {
  if (FornecedorComLiminar() && Numero(Item(), "VALOR_ICMS_DESTACADO_NFE") > 0) VerificaSituacaoDaLinha();
}

// --- operation nature ------------------------------------------------------------------------------

std::string TF_NotasFiscaisDevolucaoItensDetalhe::UfClienteFornecedor() {
  db::TQuery& uf = cabecalho_.Q_UF;
  uf.Close();
  uf.ParamByName("sequencial_nota_saida").SetAsFloat(Numero(Item(), "SEQUENCIAL_NOTA_SAIDA"));
  uf.Open();
  return uf.IsEmpty() ? std::string() : Texto(uf, "UF_CLIENTE_FORNECEDOR");
}

void TF_NotasFiscaisDevolucaoItensDetalhe::DBEdit15KeyDown(ui::TObject*, uint16_t& Key, ui::TShiftState) {
  if (Key == kF3) b_natureza->Click();
}

// Narrows the search to natures that DBEdit15Exit would accept. For a company in SP, a partner in
// SP gives "DE", one in RJ gives "FE" and one in "EX" gives "EI". While valida_cfop isn't 1,
// `tipo` stays null and no such type is asked for.
void TF_NotasFiscaisDevolucaoItensDetalhe::b_naturezaClick(ui::TObject*) {
  if (DBEdit15->CanFocus()) DBEdit15->SetFocus();
  std::string cliente = UfClienteFornecedor();
  const char* tipo = nullptr;
  const char* titulo = "Descrição";
  if (cabecalho_.valida_cfop == 1) {
    if (Texto(Nota(), "UF_EMPRESA") == cliente) {
      tipo = "DE";
      titulo = "Nome";
    } else {
      tipo = cliente == "EX" ? "EI" : "FE";
    }
  }
  Escolhe(DBEdit15,
          PesquisaGlobal5().Open(sql::PesquisaNaturezaSaida("/*PRG #6752*/", tipo, titulo), 2, 2, 1, pgWordSearch, ""));
}

// Checks a newly typed nature and, once accepted, updates its description and the DIEF list. The
// guard below fires on every way out, including the early return and the aborts from Recusa, so
// the DIFAL page always matches the code in the row.
void TF_NotasFiscaisDevolucaoItensDetalhe::DBEdit15Exit(ui::TObject*) {
  db::TQuery& i = Item();
  // The DIFAL page follows the nature whatever the check decides.
  core::ScopeGuard difal([this] { habilitarDIFAL(); });
  const db::TField& codigo = i.FieldByName("CODIGO_NATUREZA_DEVOLUCAO");
  // Two Nulls count as equal and a Null never equals a value; otherwise the texts are compared.
  // Testing for Null first avoids reading text from an empty variant.
  auto mesmo = [](const core::Variant& a, const core::Variant& b) {
    return a.IsNull() ? b.IsNull() : !b.IsNull() && a.AsString() == b.AsString();
  };
  // OldValue is the code from before the pending edit, so returning to the original code counts as
  // no change and skips the lookup.
  if (!Editando(i) || DBEdit15->Text().empty() || mesmo(codigo.Value(), codigo.OldValue())) return;
  std::string cliente = UfClienteFornecedor();
  db::TQuery n;
  Prepara(n, "Q_Natureza", kNatureza);
  n.ParamByName("CODIGO_NATUREZA_DEVOLUCAO").SetAsString(Texto(i, "CODIGO_NATUREZA_DEVOLUCAO"));
  n.Open();
  if (n.IsEmpty()) Recusa(DBEdit15, "Natureza de Operação inexistente !");
  if (cabecalho_.valida_cfop == 1) {
    std::string empresa = Texto(Nota(), "UF_EMPRESA");
    std::string tipo = Texto(n, "TIPO_NATUREZA");
    if (empresa == cliente && tipo != "DE")
      Recusa(DBEdit15, "Não pode utilizar esta Natureza de Operação, pois não é de Dentro do Estado!");
    // A foreign partner is tested apart, and the next test leaves "EX" out. Otherwise a correct
    // "EI" nature would be refused there, since "EX" also differs from the company's state.
    if (cliente == "EX" && tipo != "EI")
      Recusa(DBEdit15, "Não pode utilizar esta Natureza de Operação, pois não é Exportação/Importação !");
    if (empresa != cliente && tipo != "FE" && cliente != "EX")
      Recusa(DBEdit15, "Não pode utilizar esta Natureza de Operação, pois não é Fora do Estado!");
  }
  i.FieldByName("DESCRICAO_NATUREZA_OPERACAO").SetValue(n.FieldByName("NOME").Value());
  // Uses the operation and type of the nature just read, as the row's own OPERACAO and
  // TIPO_NATUREZA aren't updated by this handler.
  configurarDief(Texto(n, "OPERACAO"), Texto(n, "TIPO_NATUREZA"), Numero(i, "VALOR_ICMS_ST"));
}

// --- DIEF ---------------------------------------------------------------------------------------------

void TF_NotasFiscaisDevolucaoItensDetalhe::configurarDief(const std::string& p_operacao,
                                                          const std::string& p_localOperacao,
                                                          double p_valorImposto) {
  // Only natures inside the state take a DIEF operation. Moving from a "DE" nature to an "FE" one
  // disables the combo and clears the stored operation, so the row doesn't keep a choice the user
  // can no longer see how to change.
  bool dentroDoEstado = p_localOperacao == "DE";
  lkpcb_Dief->SetEnabled(dentroDoEstado);
  if (!dentroDoEstado && MainTable && Editando(*MainTable) && !MainTable->FieldByName("OPERACAO_ST_DIEF").IsNull())
    MainTable->FieldByName("OPERACAO_ST_DIEF").Clear();
  // The list depends on all three parameters, so it is closed, given new ones and opened again at
  // each call, even when the combo is disabled.
  qryDief.Close();
  qryDief.ParamByName("p_operacao").SetAsString(p_operacao);
  qryDief.ParamByName("p_tipo").SetAsString(p_localOperacao);
  qryDief.ParamByName("p_valor").SetAsFloat(p_valorImposto);
  qryDief.Open();
}

// --- DIFAL --------------------------------------------------------------------------------------------

void TF_NotasFiscaisDevolucaoItensDetalhe::habilitarDIFAL() {
  bool difal = MainTable && MainTable->Active() &&
               calculo::NaturezaComDifal(Texto(*MainTable, "CODIGO_NATUREZA_DEVOLUCAO"));
  TabDIFAL->SetEnabled(difal);
  TabDIFAL->TabVisible = difal;
}

void TF_NotasFiscaisDevolucaoItensDetalhe::TabDIFALShow(ui::TObject*) {
  if (edtDifaBaseCalcUFTermino->CanFocus()) edtDifaBaseCalcUFTermino->SetFocus();
}

// Computes the entry DIFAL of the item: gathers the inputs, finds the calculation form if the row
// has none, prepares the rate difference when needed and writes the results. A refusal comes after
// the writing, so the assignments returned with it stay in the row.
void TF_NotasFiscaisDevolucaoItensDetalhe::CalcularDIFAL() {
  db::TQuery& i = Item();
  db::TQuery& n = Nota();
  calculo::EntradaDifalEntrada e{
      .forma = Texto(i, "FORMA_CALCULO_DIFAL"),
      .baseIcms = Numero(i, "BASE_CALCULO_ICMS"),
      .valorMercadoria = Numero(i, "VALOR_MERCADORIA"),
      .aliquotaDestino = Opcional(i, "DIFAL_ALIQUOTA_ICMS_DESTINO"),
      .aliquotaInterestadual = Opcional(i, "DIFAL_ALIQUOTA_INTERESTADUAL"),
      .reducaoDestino = Opcional(i, "DIFAL_ALIQUOTA_REDUCAO_DESTINO"),
      .partilha = Opcional(i, "DIFAL_PERCENTUAL_PARTILHA"),
      .pobreza = Opcional(i, "DIFAL_PERCENTUAL_POBREZA"),
  };
  // The form is written whatever happens next, a database error included.
  core::ScopeGuard forma([&] {
    // `e` is captured by reference, so what gets stored is the form as it stands on leaving,
    // including one looked up below. An exception must not escape here: thrown while another is
    // already unwinding, it would end the program.
    try {
      if (Editando(i)) i.FieldByName("FORMA_CALCULO_DIFAL").SetAsString(e.forma);
    } catch (...) {
      // the error that ends the computation is the one reported
    }
  });
  if (e.forma.empty())
    e.forma = parametrosNotaEntradaUnificada(
        Texto(i, "CODIGO_SITUACAO_TRIBUTARIA"), Texto(n, "UF_CLIENTE_FORNECEDOR"), Texto(n, "UF_EMPRESA"),
        Numero(n, "CODIGO_FORNECEDOR"), Numero(i, "CODIGO_MATERIAL"), Inteiro(n, "SEQUENCIAL_CATEGORIA_ENTRADA"),
        Inteiro(n, "NATUREZA_ESTABELECIMENTO"), Numero(n, "ENQUADRAMENTO"), Numero(i, "ID_CLASSIFICACAO_FISCAL"),
        Numero(i, "CODIGO_NATUREZA_OPERACAO"), Numero(n, "DATA_ENTRADA"));
  calculo::PacoteDifalEntrada pacote;
  if (calculo::PrecisaPacoteDifal(e)) {
    // Both rates are optionals, and dereferencing them relies on PrecisaPacoteDifal having said
    // yes only with both present. The three steps then build on each other: the difference feeds
    // the base, and the base feeds the value.
    double ad = *e.aliquotaDestino, ai = *e.aliquotaInterestadual, b = e.baseIcms;
    pacote.diferencial = calcularDiferencialAliquota(ad, ai);
    pacote.base = calcularBaseDifAliquota(e.forma, b, pacote.diferencial, ai, ad, 0, 0);
    pacote.valor = calcularValorDifAliquota(e.forma, b, pacote.base, pacote.diferencial, ad, ai);
  }
  calculo::ResultadoDifalEntrada r = calculo::CalculaDifalEntrada(e, pacote);
  Escreve(r.atribuicoes);
  // The abort also keeps btnCalculoDifalClick from going on to the PIS/COFINS step after a refused
  // calculation.
  if (r.recusa) {
    ui::MessageDlg(*r.recusa, ui::TMsgDlgType::mtError, ui::mbOK);
    throw core::EAbort();
  }
}

void TF_NotasFiscaisDevolucaoItensDetalhe::btnCalculoDifalClick(ui::TObject*) {
  db::TQuery& i = Item();
  if (!Editando(i)) return;
  // The question appears only when the check on the existing amounts asks for it, because `&&`
  // skips the message box otherwise. Any answer but Yes leaves the row as it is.
  if (calculo::PerguntaRecalculoDifal(Numero(i, "DIFAL_VALOR_ICMS_INICIO"), Numero(i, "DIFAL_VALOR_ICMS_DESTINO"),
                                      Numero(i, "DIFAL_VALOR_COMBATE_POBREZA")) &&
      ui::Application()->MessageBox("Deseja recalcular o DIFAL? Os valores da aba DIFAL serão atualizados.", "",
                                    ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
    return;
  CalcularDIFAL();
  // The calculation may have changed the poverty fund amount, which enters the injunction's bases,
  // so the rules run again afterwards under the same conditions as in
  // edtDifaValorCombatePobrezaExit.
  if (FornecedorComLiminar() && Numero(i, "VALOR_ICMS_DESTACADO_NFE") > 0) VerificaSituacaoDaLinha();
}

}  // namespace nf::notas
