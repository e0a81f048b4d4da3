// The header editor's item lists: the billing, manual, return and cattle
// datasets with their update objects, the item grids and their "&Modifica",
// and the work done before and after an item is posted (checks, audit line,
// weight recalculation, tax summary, the cattle item's service-item mirror).
//
// An item editor saves through the base editor's Grava on one of these
// datasets: one transaction holds the post (before-post checks, then the
// after-post work below), the apply of the cached updates, OnCommit(0) and
// the commit; a refusal or failure anywhere rolls all of it back and
// leaves the item in edit state.
#include <algorithm>
#include <cmath>
#include <vector>

#include "invoices/NotasFiscaisDetalhe.h"
#include "invoices/NotasFiscaisDevolucaoItensDetalhe.h"
#include "invoices/NotasFiscaisGadoItensDetalhe.h"
#include "invoices/NotasFiscaisItensSql.h"
#include "invoices/Vizinhos.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Owned.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::notas {

namespace {

using consulta::Prepara;

// Pairs a dataset field with its heading. Grade walks such an array from first to last, so the
// order of the entries is the order of the columns on screen.
struct Coluna {
  const char* campo;
  const char* titulo;
};

// The grids' columns, in order.
const Coluna kColunasFaturamento[] = {
    {"CODIGO_PRODUTO", "Produto"},          {"DESCRICAO_PRODUTO", "Descrição"},
    {"QUANTIDADE", "Qtde"},                 {"PESO", "Peso"},
    {"DESCRICAO_TIPO_UNIDADE", "Unidade"},  {"VALOR_UNITARIO", "Valor Unitário"},
    {"VALOR_UNITARIO_PAUTA", "Valor Unit. Pauta"}, {"DESCONTO", "Desc. (%)"},
    {"VALOR_TOTAL", "Valor Total"},         {"CODIGO_NATUREZA_OPERACAO", "CFOP"},
    {"ALIQUOTA_ICMS", "Alíquota ICMS"},     {"ALIQUOTA_IPI", "Alíquota IPI"},
    {"ALIQUOTA_REDUCAO", "Alíquota Redução"}, {"BASE_CALCULO", "Base Cálculo"},
};
// ICMS and IPI are not independent values here. Q_Item_ServicoBeforePost overwrites them on each
// post with ALIQUOTA_ICMS_NFE and ALIQUOTA_IPI_NFE, so these two columns show the item's NF-e
// rates.
const Coluna kColunasAvulsa[] = {
    {"DESCRICAO", "Descrição"},  {"QUANTIDADE", "Quantidade"},
    {"PESO", "Peso"},            {"VALOR_UNITARIO", "Valor Unitário"},
    {"VALOR_UNITARIO_PAUTA", "Valor Unit. Pauta"}, {"VALOR_TOTAL", "Valor Total"},
    {"CODIGO_NATUREZA_OPERACAO", "CFOP"}, {"INSS", "INSS"}, {"IRRF", "IRRF"}, {"ISS", "ISS"},
    {"IPI", "IPI"}, {"ICMS", "ICMS"}, {"REDUCAO_BASE_ICMS", "Redução"},
};
// The heading "Und." occurs twice: the first is the unit of QUANTIDADE_DIGITADA, the second the
// unit of QUANTIDADE. A column of this grid can therefore be told apart by its field name but not
// by its title.
const Coluna kColunasDevolucao[] = {
    {"NOTA_ENTRADA", "Nota Entrada"},   {"CODIGO_MATERIAL", "Material"},
    {"NOME_MATERIAL", "Nome"},          {"CODIGO_ALMOXARIFADO", "Almox."},
    {"QUANTIDADE_DIGITADA", "Quantidade"}, {"CODIGO_UNIDADE_DIGITADA", "Und."},
    {"QUANTIDADE", "Qtd. Principal"},   {"CODIGO_UNIDADE_MEDIDA", "Und."},
    {"VALOR_UNITARIO", "Valor Unitário"}, {"VALOR_TOTAL", "Valor Total"},
};
const Coluna kColunasGado[] = {
    {"NOTA_ENTRADA", "Nota Entrada"}, {"DESCRICAO", "Descrição"},
    {"QUANTIDADE", "Quantidade"},     {"CODIGO_UNIDADE_MEDIDA", "Und."},
    {"VALOR_UNITARIO", "Valor Unitário"}, {"VALOR_TOTAL", "Valor Total"},
};

// Pairs a dataset field with its display mask. The mask changes only how a number is shown; the
// field keeps its full value, so a price of 1.23456 under ",0.00" appears with two decimals and is
// still posted as 1.23456.
struct Formato {
  const char* campo;
  const char* formato;
};

// Holds many more fields than the billing grid shows, because the item editor works on the same
// dataset and its controls take their masks from here too. The three fixed decimals of
// CODIGO_NATUREZA_OPERACAO keep trailing zeros, so a code of 5.1 shows with the decimals 100.
const Formato kFormatosFaturamento[] = {
    {"VALOR_UNITARIO", ",0.00000000"},
    {"QUANTIDADE", ",0.000"}, {"CODIGO_NATUREZA_OPERACAO", ",0.000"},
    {"ALIQUOTA_REDUCAO", ",0.0000"}, {"ALIQUOTA_REDUCAO_ICMS_ST", ",0.0000"}, {"ANULACAO_PROPORCIONAL", ",0.0000"},
    {"ALIQUOTA_ICMS_NFE", ",0.0000"}, {"ALIQUOTA_PERCENTUAL_PIS", ",0.0000"},
    {"ALIQUOTA_PERCENTUAL_COFINS", ",0.0000"}, {"ALIQUOTA_RED_ICMS_ST_RETIDO", ",0.0000"},
    {"ADREMICMSRETEN", ",0.0000"}, {"ADREMICMSRET", ",0.0000"},
    {"VALOR_UNITARIO_PAUTA", ",0.00"}, {"VALOR_TOTAL", ",0.00"}, {"DESCONTO", ",0.00"},
    {"ALIQUOTA_ICMS", ",0.00"}, {"ALIQUOTA_IPI", ",0.00"}, {"BASE_CALCULO", ",0.00"},
    {"BASE_CALCULO_ICMS", ",0.00"}, {"VALOR_ICMS_NFE", ",0.00"},
    {"BASE_CALCULO_ICMS_ST", ",0.00"}, {"ALIQUOTA_ICMS_ST", ",0.00"}, {"VALOR_ICMS_ST", ",0.00"},
    {"BASE_CALCULO_IPI", ",0.00"}, {"ALIQUOTA_IPI_NFE", ",0.00"}, {"VALOR_IPI_NFE", ",0.00"},
    {"BASE_CALCULO_PIS", ",0.00"}, {"VALOR_PIS_NFE", ",0.00"},
    {"BASE_CALCULO_COFINS", ",0.00"}, {"VALOR_COFINS_NFE", ",0.00"},
    {"BASE_CALCULO_ICMS_UF_DESTINO", ",0.00"}, {"ALIQUOTA_ICMS_INTER", ",0.00"},
    {"ALIQ_ICMS_INTERNA_UF_DESTINO", ",0.00"}, {"PERCENTUAL_COMBATE_POBREZA", ",0.00"},
    {"PERCENTUAL_ICMS_INTER_PART", ",0.00"}, {"VALOR_COMBATE_POBREZA", ",0.00"},
    {"VALOR_ICMS_INTER_UF_DESTINO", ",0.00"}, {"VALOR_ICMS_INTER_UF_REM", ",0.00"},
    {"ALIQ_INT_REDUCAO_DEST_DIFAL", ",0.00"},
    {"BASE_CALCULO_ICMS_ST_RETIDO", ",0.00"}, {"ALIQUOTA_ICMS_ST_RETIDO", ",0.00"},
    {"VALOR_ICMS_ST_RETIDO", ",0.00"}, {"ICMS_DIFERIDO", ",0.00"},
    {"ALIQUOTA_DESONERACAO", ",0.00"}, {"VALOR_DESONERACAO_ICMS", ",0.00"},
    {"QBCMONORETEN", ",0.00"}, {"VICMSMONORETEN", ",0.00"}, {"QBCMONORET", ",0.00"}, {"VICMSMONORET", ",0.00"},
};

// ICMS has four decimals and IPI two, like ALIQUOTA_ICMS_NFE and ALIQUOTA_IPI_NFE, from which
// Q_Item_ServicoBeforePost copies them. Change the mask of a pair together, or the same rate will
// show with different rounding in the two places.
const Formato kFormatosAvulsa[] = {
    {"QUANTIDADE", "##,###,##0.00"}, {"VALOR_UNITARIO_PAUTA", "##,###,##0.00"}, {"VALOR_TOTAL", "##,###,##0.00"},
    {"PESO", "##,###,##0.00"}, {"VALOR_UNITARIO", "##,###,##0.00000000"},
    {"INSS", "##0.00"}, {"ISS", "##0.00"}, {"IRRF", "##0.00"}, {"IPI", "##0.00"},
    {"ICMS", "##0.0000"}, {"REDUCAO_BASE_ICMS", "##0.0000"},
    {"ALIQUOTA_ICMS_NFE", ",0.0000"}, {"ALIQUOTA_PERCENTUAL_PIS", ",0.0000"}, {"ALIQUOTA_PERCENTUAL_COFINS", ",0.0000"},
    {"ADREMICMSRETEN", ",0.0000"}, {"ADREMICMSRET", ",0.0000"},
    {"DESCONTO_PERCENTUAL", ",0.00"}, {"DESPESAS_ACESSORIAS", ",0.00"}, {"DESCONTO_VALOR", ",0.00"},
    {"IPI_VALOR", ",0.00"}, {"BASE_CALCULO_ICMS", ",0.00"}, {"VALOR_ICMS_NFE", ",0.00"},
    {"BASE_CALCULO_ICMS_ST", ",0.00"}, {"ALIQUOTA_ICMS_ST", ",0.00"}, {"REDUCAO_BASE_ICMS_ST", ",0.00"},
    {"VALOR_ICMS_ST", ",0.00"}, {"BASE_CALCULO_IPI", ",0.00"}, {"ALIQUOTA_IPI_NFE", ",0.00"},
    {"VALOR_IPI_NFE", ",0.00"}, {"BASE_CALCULO_PIS", ",0.00"}, {"VALOR_PIS_NFE", ",0.00"},
    {"BASE_CALCULO_COFINS", ",0.00"}, {"VALOR_COFINS_NFE", ",0.00"},
    {"BASE_CALCULO_ICMS_UF_DESTINO", ",0.00"}, {"ALIQUOTA_ICMS_INTER", ",0.00"},
    {"ALIQ_ICMS_INTERNA_UF_DESTINO", ",0.00"}, {"PERCENTUAL_COMBATE_POBREZA", ",0.00"},
    {"PERCENTUAL_ICMS_INTER_PART", ",0.00"}, {"VALOR_COMBATE_POBREZA", ",0.00"},
    {"VALOR_ICMS_INTER_UF_DESTINO", ",0.00"}, {"VALOR_ICMS_INTER_UF_REM", ",0.00"},
    {"ALIQ_INT_REDUCAO_DEST_DIFAL", ",0.00"}, {"ICMS_DIFERIDO", ",0.00"}, {"ALIQUOTA_DESONERACAO", ",0.00"},
    {"VALOR_DESONERACAO", ",0.00"}, {"QBCMONORETEN", ",0.00"}, {"VICMSMONORETEN", ",0.00"},
    {"QBCMONORET", ",0.00"}, {"VICMSMONORET", ",0.00"},
};

// The masks differ between the lists and cannot simply be shared: ALIQUOTA_ICMS_NFE shows two
// decimals here but four in the billing and manual lists, so a rate of 7.1234 ends in 12 here and
// in 1234 there.
const Formato kFormatosDevolucao[] = {
    {"QUANTIDADE", "##,###,##0.00"}, {"QUANTIDADE_DIGITADA", "##,###,##0.00"}, {"VALOR_TOTAL", "##,###,##0.00"},
    {"VALOR_UNITARIO", "##,###,##0.00000000"}, {"IPI", "##0.00"}, {"ICMS", "##0.00"},
    {"REDUCAO_BASE_ICMS", "##0.0000"},
    {"ALIQUOTA_PERCENTUAL_PIS", ",0.0000"}, {"ALIQUOTA_PERCENTUAL_COFINS", ",0.0000"},
    {"DIFAL_BASE_ICMS_DESTINO", "###,###,##0.00"}, {"DIFAL_VALOR_ICMS_INICIO", "###,###,##0.00"},
    {"DIFAL_VALOR_ICMS_DESTINO", "###,###,##0.00"}, {"DIFAL_VALOR_COMBATE_POBREZA", "###,###,##0.00"},
    {"DIFAL_ALIQUOTA_ICMS_DESTINO", "#0.00"}, {"DIFAL_PERCENTUAL_PARTILHA", "#0.00"},
    {"DIFAL_ALIQUOTA_REDUCAO_DESTINO", "#0.00"}, {"DIFAL_ALIQUOTA_INTERESTADUAL", "#0.00"},
    {"DIFAL_PERCENTUAL_POBREZA", "#0.00"},
    {"BASE_CALCULO_ICMS", ",0.00"}, {"ALIQUOTA_ICMS_NFE", ",0.00"}, {"VALOR_ICMS_NFE", ",0.00"},
    {"BASE_CALCULO_ICMS_ST", ",0.00"}, {"ALIQUOTA_ICMS_ST", ",0.00"}, {"VALOR_ICMS_ST", ",0.00"},
    {"BASE_CALCULO_IPI", ",0.00"}, {"ALIQUOTA_IPI_NFE", ",0.00"}, {"VALOR_IPI_NFE", ",0.00"},
    {"BASE_CALCULO_PIS", ",0.00"}, {"VALOR_PIS_NFE", ",0.00"}, {"BASE_CALCULO_COFINS", ",0.00"},
    {"VALOR_COFINS_NFE", ",0.00"}, {"ICMS_DIFERIDO", ",0.00"},
};

// As in the other three lists, the unit price shows eight decimals and the total two. A price of
// 12.34567891 for 1000 units gives a total of 12345.68, which a price shown as 12.35 would not
// explain.
const Formato kFormatosGado[] = {
    {"QUANTIDADE", "##,###,##0.00"}, {"VALOR_TOTAL", "##,###,##0.00"}, {"VALOR_UNITARIO", "##,###,##0.00000000"},
};

// Runs from the AfterOpen handlers, so the masks are set anew each time a list opens, also after
// MostraItens has given the billing dataset another statement. The template parameter takes the
// length from the array, so a new entry needs no count to be kept.
template <size_t N>
void Formata(db::TQuery& q, const Formato (&formatos)[N]) {
  // FindField gives null for a column the open statement lacks, and that entry is skipped. One
  // table can so serve both billing statements; the price is that a misspelt field name raises no
  // error and just leaves its field without a mask.
  for (const Formato& f : formatos)
    if (db::TField* campo = q.FindField(f.campo)) campo->DisplayFormat = f.formato;
}

// Builds one item grid on its tab, bound to its data source and with a column for each entry of
// the array. The caller keeps the returned pointer in the form's member, which CriaItens needs
// afterwards to wire the menu and the clicks.
template <size_t N>
ui::TDBGrid* Grade(ui::TForm& form, ui::TTabSheet* aba, const char* nome, db::TDataSource* ds,
                   const Coluna (&colunas)[N]) {
  auto* g = ui::Place<ui::TDBGrid>(form, aba, nome);
  // Rows are changed through the item editors alone. Typing in the grid would post the row outside
  // Grava, and so outside the transaction that ties the item to its tax summary and weights.
  g->ReadOnly = true;
  g->SetDataSource(ds);
  for (const Coluna& c : colunas) g->AddColumn(c.campo, c.titulo);
  return g;
}

// The box and silent stop of a refused value.
[[noreturn]] void Recusa(const std::string& mensagem) {
  ui::MessageDlg(mensagem, ui::TMsgDlgType::mtError, ui::mbOK);
  // The exception is what refuses the value: thrown inside a before-post handler, it stops the
  // post and makes the save roll back. Without it the box would appear and the item would be
  // stored anyway.
  throw core::EAbort();
}

// The deferred-ICMS share must lie within 0 to 100 %.
void ConfereIcmsDiferido(const db::TDataSet& q) {
  // Both limits are inclusive: 0 and 100 pass, while 100.01 and -0.01 are refused. A null share
  // means no deferral was given and passes untouched.
  const db::TField& f = q.FieldByName("ICMS_DIFERIDO");
  if (f.IsNull()) return;
  if (f.AsFloat() > 100)
    Recusa("Atenção! Porcentagem de ICMS Diferido não pode ser maior 100%. Por favor verifique!");
  if (f.AsFloat() < 0)
    Recusa("Atenção! Porcentagem de ICMS Diferido não pode ser Menor que 0(zero)%. Por favor verifique!");
}

// Refuses any negative ST value, even -0.01, while zero passes and there is no upper limit. The
// billing, manual and return handlers call it; unlike ZeraDifalNegativo it never corrects the
// value, so the user has to.
void ConfereIcmsSt(const db::TDataSet& q) {
  if (consulta::Numero(q, "VALOR_ICMS_ST") < 0)
    Recusa("O Valor do imposto ICMS-ST não pode ser negativo! Por favor verifique!");
}

// The product's guideline price: the first positive price of the
// configuration's guideline price table, else 0.
double PrecoPauta(const core::Variant& sequencialProduto) {
  // A query local to the call, so a lookup leaves no open cursor behind and does not disturb the
  // datasets of the form, one of which is in the middle of a post when this runs.
  db::TQuery p;
  Prepara(p, "Q_PrecoPauta", sql::PrecoPauta);
  // A null product is bound as null, not as a number: 0 would be a real key value in the
  // statement's comparison.
  if (sequencialProduto.IsNull())
    p.ParamByName("SEQUENCIAL_PRODUTO").Clear();
  else
    p.ParamByName("SEQUENCIAL_PRODUTO").SetAsFloat(sequencialProduto.AsFloat());
  p.Open();
  // With no row the answer is 0, not null. The callers look the price up only while
  // VALOR_UNITARIO_PAUTA is null, so a 0 stored this way counts as a given price and the next post
  // of the same row does not search again.
  return p.IsEmpty() ? 0 : p.FieldByName("PRECO").AsFloat();
}

// Corrects without telling the user: a negative value in one of the three interstate-share fields
// becomes 0, so -3.20 is posted as 0 and 3.20 stays. It writes to the row, so it must run while
// the row can still be edited, before the post.
void ZeraDifalNegativo(db::TDataSet& q) {
  for (const char* c : {"VALOR_ICMS_INTER_UF_REM", "VALOR_ICMS_INTER_UF_DESTINO", "VALOR_COMBATE_POBREZA"}) {
    db::TField& f = q.FieldByName(c);
    // Null stays null, so a value that was never filled in remains distinct from a calculated
    // zero.
    if (!f.IsNull() && f.AsFloat() < 0) f.SetAsFloat(0);
  }
}

}  // namespace

// --- definition ------------------------------------------------------------------------------------

void TF_NotasFiscaisDetalhe::CriaItens() {
  // This method only sets up: statements, update objects, controls and handlers. Opening a list is
  // left to MostraItens, once the invoice and its tab are known.
  Prepara(Q_Item_Saida_MetodoC, "Q_Item_Saida_MetodoC", sql::Q_Item_Saida_MetodoC);
  // The entries hold references to the form's own members, so the loop below configures the real
  // datasets and not copies. One entry per list keeps the names, the statement and its update
  // statement together.
  struct Lista {
    db::TQuery& q;
    db::TUpdateSQL& upd;
    db::TDataSource& ds;
    const char* nome;  // after "Q_", "Upd_" and "DS_"
    const char* sql;
    const char* modifica;
  };
  for (const Lista& l : {Lista{Q_Item_Saida, Upd_Item_Saida, DS_Item_Saida, "Item_Saida", sql::Q_Item_Saida,
                               sql::ModifyItemSaida},
                         Lista{Q_Item_Servico, Upd_Item_Servico, DS_Item_Servico, "Item_Servico", sql::Q_Item_Servico,
                               sql::ModifyItemServico},
                         Lista{Q_Item_Devolucao, Upd_Item_Devolucao, DS_Item_Devolucao, "Item_Devolucao",
                               sql::Q_Item_Devolucao, sql::ModifyItemDevolucao},
                         Lista{Q_Item_Gado, Upd_Item_Gado, DS_Item_Gado, "Item_Gado", sql::Q_Item_Gado,
                               sql::ModifyItemGado}}) {
    Prepara(l.q, ("Q_" + std::string(l.nome)).c_str(), l.sql);
    // With cached updates a post changes only the row in memory. The billing, manual and return
    // after-post handlers send it to the database with ApplyUpdates, because their next step
    // depends on the stored item; the cattle handler leaves the apply to the save.
    l.q.CachedUpdates = true;
    l.upd.Name = "Upd_" + std::string(l.nome);
    // Only the modify statement is set here: these lists change items that already exist, and this
    // setup gives them no statement to insert or delete one. A field added to a select is not
    // stored until it also appears in its modify statement.
    l.upd.ModifySQL.SetText(l.modifica);
    l.q.SetUpdateObject(&l.upd);
    l.ds.Name = "DS_" + std::string(l.nome);
  }
  Prepara(Q_UF, "Q_UF", sql::Q_UF);

  // The grids and buttons must exist before the wiring further down, because the table there
  // copies their pointers; built later, the table and the handlers would hold null.
  grdItensFaturamento = Grade(*this, tbItensFaturamento, "grdItensFaturamento", &DS_Item_Saida, kColunasFaturamento);
  grdItensAvulsa = Grade(*this, tbItensAvulsa, "grdItensAvulsa", &DS_Item_Servico, kColunasAvulsa);
  grdItensDevolucao = Grade(*this, tbItensDevolucao, "grdItensDevolucao", &DS_Item_Devolucao, kColunasDevolucao);
  grdItensGado = Grade(*this, tbItensGado, "grdItensGado", &DS_Item_Gado, kColunasGado);
  B_Modifica = ui::Place<ui::TButton>(*this, tbItensFaturamento, "B_Modifica");
  b_modifica_item = ui::Place<ui::TButton>(*this, tbItensAvulsa, "b_modifica_item");
  b_modifica_item_devolucao = ui::Place<ui::TButton>(*this, tbItensDevolucao, "b_modifica_item_devolucao");
  b_modifica_item_gado = ui::Place<ui::TButton>(*this, tbItensGado, "b_modifica_item_gado");

  // One row of the wiring table. The menu is given by the address of the form's member, since the
  // menu does not exist yet and the loop has to store it there; the handler is a member pointer,
  // so button, menu and double click all run the same method.
  struct Aba {
    ui::TDBGrid* grade;
    ui::TButton* botao;
    ui::TPopupMenu** popup;
    const char* nomePopup;
    void (TF_NotasFiscaisDetalhe::*modifica)(ui::TObject*);
    bool popupSoComBotao;  // the popup acts only while "&Modifica" is enabled
  };
  const Aba abas[] = {
      {grdItensFaturamento, B_Modifica, &PopupItensFaturamento, "PopupItensFaturamento",
       &TF_NotasFiscaisDetalhe::B_ModificaClick, true},
      {grdItensAvulsa, b_modifica_item, &PopupItensAvulsa, "PopupItensAvulsa",
       &TF_NotasFiscaisDetalhe::b_modifica_itemClick, false},
      {grdItensDevolucao, b_modifica_item_devolucao, &PopupItensDevolucao, "PopupItensDevolucao",
       &TF_NotasFiscaisDetalhe::b_modifica_item_devolucaoClick, false},
      {grdItensGado, b_modifica_item_gado, &PopupItensGado, "PopupItensGado",
       &TF_NotasFiscaisDetalhe::b_modifica_item_gadoClick, false},
  };
  for (const Aba& a : abas) {
    // These copies are needed: the handlers outlive this method, while the table and the loop
    // variable do not. A handler that captured the loop variable by reference would read a dead
    // object at the first click.
    auto h = a.modifica;
    ui::TButton* botao = a.botao;
    ui::TDBGrid* grade = a.grade;
    botao->SetCaption("&Modifica");
    botao->OnClick = [this, h](ui::TObject* s) { (this->*h)(s); };
    // The form is passed as owner and frees the menu with itself, so the pointer stored in the
    // member must not be deleted separately.
    auto* popup = new ui::TPopupMenu(this);
    popup->Name = a.nomePopup;
    ui::TMenuItem* modifica = popup->AddItem(std::string(a.nomePopup) + "Modifica", "Modifica");
    bool soComBotao = a.popupSoComBotao;
    // For the billing list the menu entry obeys the button, which MostraItens disables when the
    // list is empty. For the other three lists the flag is false and the entry calls the handler
    // whatever the button's state.
    modifica->OnClick = [this, h, botao, soComBotao](ui::TObject* s) {
      if (!soComBotao || botao->Enabled()) (this->*h)(s);
    };
    *a.popup = popup;
    grade->PopupMenu = popup;
    // A double click also reaches the grid when there is no row under it, so the handler checks
    // for a missing data source, a missing or closed dataset and an empty list before it opens the
    // editor. It asks the dataset, not the button.
    grade->OnDblClick = [this, h, grade](ui::TObject* s) {
      auto* ds = grade->DataSource() ? grade->DataSource()->DataSet() : nullptr;
      if (ds && ds->Active() && !ds->IsEmpty()) (this->*h)(s);
    };
    grade->OnTitleClick = [this, grade](ui::TColumn& c) { CliqueTitulo(*grade, c); };
  }

  // A changed ST value of the current item reaches its editor, which
  // offers the DIEF operations for it.
  struct AvisoSt {
    db::TDataSource& ds;
    // Names the editor member, not the editor itself. The handler reads the member each time it
    // fires, so an editor created after this setup is found, and an absent one is seen as null.
    TF_EditorItensNota* TF_NotasFiscaisDetalhe::*editor;
    std::vector<std::string> campos;
  };
  // Billing items watch two ST fields, manual and return items one, and cattle items have no
  // entry. The names must be in upper case, since the handler compares them with an upper-case
  // field name.
  for (const AvisoSt& a : {AvisoSt{DS_Item_Saida, &TF_NotasFiscaisDetalhe::F_NotasFiscaisFaturamentoItensDetalhe,
                             {"VALOR_ICMS_ST", "VALOR_ICMS_ST_RETIDO"}},
                     AvisoSt{DS_Item_Servico, &TF_NotasFiscaisDetalhe::F_NotasFiscaisAvulsasItensDetalhe,
                             {"VALOR_ICMS_ST"}},
                     AvisoSt{DS_Item_Devolucao, &TF_NotasFiscaisDetalhe::F_NotasFiscaisDevolucaoItensDetalhe,
                             {"VALOR_ICMS_ST"}}}) {
    // Copied for the same reason as in the wiring loop above: the handler runs long after this
    // list is gone.
    auto editor = a.editor;
    std::vector<std::string> campos = a.campos;
    a.ds.OnDataChange = [this, editor, campos](db::TDataSource& ds, db::TField* campo) {
      TF_EditorItensNota* e = this->*editor;
      // The event passes a null field when the whole record changes, as on opening or scrolling.
      // Only a change to a single field goes on, so moving between items does not trigger the
      // offer.
      if (!campo || !e || !ds.DataSet()) return;
      std::string nome = core::UpperCase(campo->FieldName());
      if (std::find(campos.begin(), campos.end(), nome) == campos.end()) return;
      const db::TDataSet& item = *ds.DataSet();
      // An absent or null column becomes empty text, so the editor is notified even when the
      // operation or the kind of nature is not known yet.
      auto texto = [&](const char* c) {
        const db::TField* f = item.FindField(c);
        return f && !f->IsNull() ? f->AsString() : std::string();
      };
      // Passes on the value of the field that changed, with null as 0. If VALOR_ICMS_ST becomes
      // 12.50, the editor gets 12.5; if VALOR_ICMS_ST_RETIDO then becomes 4, it gets 4, not the
      // sum of the two.
      e->configurarDief(texto("OPERACAO"), texto("TIPO_NATUREZA"), campo->IsNull() ? 0 : campo->AsFloat());
    };
  }

  // The before-post handler may still change the row or stop the post by throwing. The after-post
  // handler runs with the row already posted to the cache, and a failure there still undoes the
  // item through the save's rollback.
  Q_Item_Saida.BeforePost = [this](db::TDataSet& d) { Q_Item_SaidaBeforePost(d); };
  Q_Item_Saida.AfterPost = [this](db::TDataSet& d) { Q_Item_SaidaAfterPost(d); };
  Q_Item_Saida.AfterOpen = [this](db::TDataSet&) {
    Formata(Q_Item_Saida, kFormatosFaturamento);
    // Puts the list on its first item after the masks are set, so the grid and an editor opened
    // right away start from a known row.
    if (!Q_Item_Saida.IsEmpty()) Q_Item_Saida.First();
  };
  Q_Item_Servico.BeforePost = [this](db::TDataSet& d) { Q_Item_ServicoBeforePost(d); };
  Q_Item_Servico.AfterPost = [this](db::TDataSet& d) { Q_Item_ServicoAfterPost(d); };
  Q_Item_Servico.AfterOpen = [this](db::TDataSet&) {
    Formata(Q_Item_Servico, kFormatosAvulsa);
    if (!Q_Item_Servico.IsEmpty()) Q_Item_Servico.First();
  };
  Q_Item_Devolucao.BeforePost = [this](db::TDataSet& d) { Q_Item_DevolucaoBeforePost(d); };
  Q_Item_Devolucao.AfterPost = [this](db::TDataSet& d) { Q_Item_DevolucaoAfterPost(d); };
  Q_Item_Devolucao.AfterOpen = [this](db::TDataSet&) {
    Formata(Q_Item_Devolucao, kFormatosDevolucao);
    if (!Q_Item_Devolucao.IsEmpty()) Q_Item_Devolucao.First();
  };
  // Cattle items have no before-post handler here, so the deferred-ICMS, ST and NCM checks of the
  // other lists do not apply to them.
  Q_Item_Gado.AfterPost = [this](db::TDataSet& d) { Q_Item_GadoAfterPost(d); };
  Q_Item_Gado.AfterOpen = [this](db::TDataSet&) {
    Formata(Q_Item_Gado, kFormatosGado);
    if (!Q_Item_Gado.IsEmpty()) Q_Item_Gado.First();
  };
}

// --- show ---------------------------------------------------------------------------------------------

void TF_NotasFiscaisDetalhe::MostraItens(ui::TTabSheet* aba, const std::string& ramo) {
  // Shows the one item list that suits the invoice. Passing null as the tab hides all four tabs
  // and opens nothing. The lists of hidden tabs are neither closed nor reloaded, so only the
  // visible tab's dataset can be taken to belong to the current invoice.
  db::TQuery& m = *MainTable;
  for (ui::TTabSheet* t : {tbItensFaturamento, tbItensAvulsa, tbItensDevolucao, tbItensGado})
    t->TabVisible = t == aba;
  // Loads one list for the current invoice and sets its button. The query is closed before its key
  // changes because an open one would keep showing the previous invoice's items, and the button is
  // set last because only the opened query knows whether there is an item to modify.
  auto abre = [&](db::TQuery& q, const char* parametro, const char* coluna, ui::TButton* botao) {
    q.Close();
    q.ParamByName(parametro).SetAsFloat(m.FieldByName(coluna).AsFloat());
    q.Open();
    botao->SetEnabled(!q.IsEmpty());
  };
  if (aba == tbItensFaturamento) {
    // The meat and soap companies list their items without batches and by
    // their billing descriptions; the choice is made anew for each invoice.
    Q_Item_Saida.Close();
    // The text must be in place before the key is bound, since the parameter belongs to the new
    // statement. Both statements therefore need the parameter sequencial_nota_saida and the fields
    // that the one modify statement and the posting handlers use.
    Q_Item_Saida.SQL.SetText(ramo == "FRIG" || ramo == "SOAP" ? sql::Q_Item_Saida_MetodoC : sql::Q_Item_Saida);
    abre(Q_Item_Saida, "sequencial_nota_saida", "SEQUENCIAL_NOTA_SAIDA", B_Modifica);
  } else if (aba == tbItensAvulsa) {
    abre(Q_Item_Servico, "sequencial_nota_saida", "SEQUENCIAL_NOTA_SAIDA", b_modifica_item);
  } else if (aba == tbItensDevolucao) {
    // Return and cattle lists are keyed by the return record, not by the invoice's own number. The
    // invoice browser's statement gives ID_NOTA_DEVOLUCAO as 0 for an invoice that is not a
    // return.
    abre(Q_Item_Devolucao, "ID_NOTA_DEVOLUCAO", "ID_NOTA_DEVOLUCAO", b_modifica_item_devolucao);
  } else if (aba == tbItensGado) {
    abre(Q_Item_Gado, "ID_NOTA_DEVOLUCAO", "ID_NOTA_DEVOLUCAO", b_modifica_item_gado);
  }
}

// --- opening an item editor ------------------------------------------------------------------------

void TF_NotasFiscaisDetalhe::B_ModificaClick(ui::TObject*) {
  // EditorItensIndisponivel has to leave by an exception, because the next line uses the pointer.
  // Unlike the three handlers below, this one does not call GravaCabecalhoAntes: pending header
  // changes stay in the row and only the weights are merged afterwards.
  if (!F_NotasFiscaisFaturamentoItensDetalhe) EditorItensIndisponivel(EditorItens::faturamento);
  F_NotasFiscaisFaturamentoItensDetalhe->AlteraRegistro(Q_Item_Saida);
  // Must follow the editor's call, when the item's transaction has ended; earlier it would read
  // the weights from before the recalculation. If the user cancelled, the stored weights are
  // unchanged and it does nothing.
  MostraPesosRecalculados();
}

void TF_NotasFiscaisDetalhe::b_modifica_itemClick(ui::TObject*) {
  GravaCabecalhoAntes(false);
  if (!F_NotasFiscaisAvulsasItensDetalhe) EditorItensIndisponivel(EditorItens::avulsa);
  F_NotasFiscaisAvulsasItensDetalhe->AlteraRegistro(Q_Item_Servico);
}

void TF_NotasFiscaisDetalhe::b_modifica_item_devolucaoClick(ui::TObject*) {
  GravaCabecalhoAntes(false);
  if (!F_NotasFiscaisDevolucaoItensDetalhe) EditorItensIndisponivel(EditorItens::devolucao);
  // The return editor shows the debit reversal box by the invoice's flag.
  if (auto* d = dynamic_cast<TF_NotasFiscaisDevolucaoItensDetalhe*>(F_NotasFiscaisDevolucaoItensDetalhe))
    d->Gera_Estorno_Debito_Indevido_Devolucao = MainTable->FieldByName("GERA_ESTORNO_DEB_IND_DEVOLUCAO").AsFloat();
  // The flag is assigned before this call on every opening, so that the editor does not start with
  // the value left by the previous invoice. If the member holds another kind of editor, the cast
  // gives null and the flag is skipped.
  F_NotasFiscaisDevolucaoItensDetalhe->AlteraRegistro(Q_Item_Devolucao);
}

void TF_NotasFiscaisDetalhe::b_modifica_item_gadoClick(ui::TObject*) {
  GravaCabecalhoAntes(false);
  F_NotasFiscaisGadoItensDetalhe->AlteraRegistro(Q_Item_Gado);
}

// --- billing items -------------------------------------------------------------------------------------

void TF_NotasFiscaisDetalhe::Q_Item_SaidaBeforePost(db::TDataSet&) {
  db::TQuery& q = Q_Item_Saida;
  // The sequence is derived from the product code on every post, so changing the code cannot leave
  // the old product's key in the row. It has to come before the guideline price, which is looked
  // up by this sequence.
  q.FieldByName("SEQUENCIAL_PRODUTO")
      .SetValue(RetornaValorCampo("KORVA_VEN.Produto", "Sequencial_Produto", "Codigo_Produto", "",
                                  q.FieldByName("CODIGO_PRODUTO").Value()));
  // Only an exact "U" gives "Unidade". Anything else, an empty type included, is described as
  // "Peso".
  q.FieldByName("DESCRICAO_TIPO_UNIDADE")
      .SetAsString(q.FieldByName("TIPO_UNIDADE_MEDIDA").AsString() == "U" ? "Unidade" : "Peso");
  // Fills the guideline price only when it is missing. A price already in the row is kept, even 0
  // or one that belongs to a product code entered before.
  if (q.FieldByName("VALOR_UNITARIO_PAUTA").IsNull())
    q.FieldByName("VALOR_UNITARIO_PAUTA").SetAsFloat(PrecoPauta(q.FieldByName("SEQUENCIAL_PRODUTO").Value()));
  // The checks come after the derived fields, so a refusal leaves those values in the row still
  // being edited. That does no harm: the next attempt derives the product sequence and the unit
  // text again.
  ConfereIcmsDiferido(q);
  ConfereIcmsSt(q);
  validaNCM(q.FieldByName("CODIGO_NCM").AsString());
  ZeraDifalNegativo(q);
}

void TF_NotasFiscaisDetalhe::Q_Item_SaidaAfterPost(db::TDataSet&) {
  db::TQuery& q = Q_Item_Saida;
  double nota = MainTable->FieldByName("SEQUENCIAL_NOTA_SAIDA").AsFloat();
  // Built from the row just posted, so the line records the new quantity, weight and total, not
  // the ones they replace. Of the four lists only billing items write such a line here.
  GravaLogAuditoria("(Alteração - Itens NF [Gravação]) - ID Item Saida Produto: " +
                        q.FieldByName("ID_ITEM_SAIDA_PRODUTO").AsString() +
                        " - Quantidade: " + q.FieldByName("QUANTIDADE").AsString() +
                        " - Peso: " + q.FieldByName("PESO").AsString() +
                        " - Total: " + q.FieldByName("VALOR_TOTAL").AsString() + " - Usuário: " + RetornaUsuario() +
                        " - Data: " + core::FormatDateTime("dd/mm/yyyy", RetornaDataServidor()),
                    "update", "F_Faturamento_Nota_Saida");
  // The item's own update first, so that the weight recalculation reads
  // it; both stay in the save's transaction.
  q.ApplyUpdates();
  // Other calculation methods leave the invoice's weights alone. MostraPesosRecalculados tests the
  // same value, so the two conditions must be changed together.
  if (v_calculo_faturamento == "METODO_B") RecalculaPesos();
  // The letter tells which list the taxes are summed for: "F" for billing, "S" for manual and "D"
  // for return items. The last two arguments are 0 except for returns, which pass the invoice and
  // the company.
  GerarTributacao(nota, "F", 0, 0);
}

// The invoice's weights recalculated from its items, inside the item's save
// (committed or rolled back with it).
void TF_NotasFiscaisDetalhe::RecalculaPesos() {
  // Run with ExecSQL because it returns no rows: the result stays in the database, and the header
  // row on screen still holds the old weights until MostraPesosRecalculados copies them.
  db::TQuery bloco;
  Prepara(bloco, "Q_CalculaPeso", sql::CalculaPesoB);
  bloco.ParamByName("SEQUENCIAL").SetAsFloat(MainTable->FieldByName("SEQUENCIAL_NOTA_SAIDA").AsFloat());
  bloco.ExecSQL();
}

// After the billing editor closes, the header shows the weights a committed
// recalculation stored: a stored weight that differs from the one the row
// was read with is copied into the row. Nothing else of the row changes, so
// the user's unsaved header changes stay (and are not saved), and a later
// header save writes the recalculated weights, not the ones read before.
void TF_NotasFiscaisDetalhe::MostraPesosRecalculados() {
  if (v_calculo_faturamento != "METODO_B") return;
  db::TQuery& m = *MainTable;
  db::TQuery pesos;
  Prepara(pesos, "Q_PesosNota", sql::PesosNota);
  pesos.ParamByName("SEQUENCIAL_NOTA_SAIDA").SetAsFloat(m.FieldByName("SEQUENCIAL_NOTA_SAIDA").AsFloat());
  pesos.Open();
  // Without a stored row there is nothing to compare, and the header keeps what it shows.
  if (pesos.IsEmpty()) return;
  // Null equals only null, so null and 0 count as different and a first calculated weight of 0 is
  // still taken over. Numbers are compared exactly, which suits values read from the same column
  // without arithmetic in between.
  auto iguais = [](const core::Variant& a, const core::Variant& b) {
    return a.IsNull() ? b.IsNull() : !b.IsNull() && a.AsFloat() == b.AsFloat();
  };
  for (const char* c : {"PESO_BRUTO", "PESO_LIQUIDO"}) {
    db::TField& f = m.FieldByName(c);
    const core::Variant& guardado = pesos.FieldByName(c).Value();
    // Say the row was read with 100. Stored 100: nothing was recalculated, so even an unsaved 110
    // typed by the user stays. Stored 120: the row takes 120, in place of a typed 110 too. The
    // second test matters on the next item: the old value is still 100 while the row already shows
    // 120, and a stored 120 must not count as a new change.
    if (iguais(guardado, f.OldValue()) || iguais(guardado, f.Value())) continue;
    // A field can be set only in edit or insert state. Edit is called this late so that a header
    // whose weights did not change is not put into edit state for nothing.
    if (m.State() != db::TDataSetState::dsEdit && m.State() != db::TDataSetState::dsInsert) m.Edit();
    f.SetValue(guardado);
  }
}

// --- manual and service items ---------------------------------------------------------------------------

void TF_NotasFiscaisDetalhe::Q_Item_ServicoBeforePost(db::TDataSet&) {
  db::TQuery& q = Q_Item_Servico;
  const db::TField& cfop = q.FieldByName("CODIGO_NATUREZA_OPERACAO");
  // A refused nature puts the focus back on the manual item editor's CFOP.
  auto Recusa = [this](const std::string& mensagem) {
    // Within this method the lambda hides the function of the same name. ConfereIcmsDiferido and
    // ConfereIcmsSt still use the outer one, so their refusals do not move the focus.
    ui::MessageDlg(mensagem, ui::TMsgDlgType::mtError, ui::mbOK);
    // Moving the focus is a convenience: if the editor, its control or the ability to take focus
    // is missing, the value is refused all the same.
    if (F_NotasFiscaisAvulsasItensDetalhe)
      if (auto* c = dynamic_cast<ui::TWinControl*>(F_NotasFiscaisAvulsasItensDetalhe->FindComponent("DBEdit5")))
        if (c->CanFocus()) c->SetFocus();
    throw core::EAbort();
  };
  if (!cfop.AsString().empty()) {
    // Reopened on every post, since the customer or supplier state must be that of the invoice
    // being edited now and not of one shown earlier.
    Q_UF.Close();
    Q_UF.ParamByName("sequencial_nota_saida").SetAsFloat(MainTable->FieldByName("SEQUENCIAL_NOTA_SAIDA").AsFloat());
    Q_UF.Open();
    db::TQuery n;
    Prepara(n, "Q_Natureza", sql::NaturezaSaidaAvulsa);
    n.ParamByName("CODIGO_NATUREZA_OPERACAO").SetAsString(cfop.AsString());
    n.Open();
    // The refusal throws, so the lines below can count on a row: both the kind and the name are
    // read from this query.
    if (n.IsEmpty()) Recusa("Natureza de Operação inexistente !");
    // The geography test applies only when valida_cfop is 1. The code must exist and its name is
    // copied in either case.
    if (valida_cfop == 1) {
      std::string e = MainTable->FieldByName("UF_EMPRESA").AsString();
      std::string c = Q_UF.IsEmpty() ? std::string() : Q_UF.FieldByName("UF_CLIENTE_FORNECEDOR").AsString();
      std::string tipo = n.FieldByName("TIPO_NATUREZA").AsString();
      // Compares the company's state with the other party's. With both in CE the nature must be
      // "DE"; CE against SP needs "FE"; a party in "EX" needs "EI".
      if (e == c && tipo != "DE")
        Recusa("Não pode utilizar esta Natureza de Operação, pois não é de Dentro do Estado!");
      if (c == "EX" && tipo != "EI")
        Recusa("Não pode utilizar esta Natureza de Operação, pois não é Exportação/Importação !");
      // "EX" is exempted because the test above has already demanded "EI" of it; without the
      // exemption each foreign invoice would be refused here. When the party's state is not found
      // it is empty text, which differs from the company's, so "FE" is required.
      if (e != c && tipo != "FE" && c != "EX")
        Recusa("Não pode utilizar esta Natureza de Operação, pois não é Fora do Estado!");
    }
    // Copied only after the tests, so a refused nature never leaves its name in the row. The text
    // follows the code on each post and replaces whatever was there.
    q.FieldByName("DESCRICAO_NATUREZA_OPERACAO").SetValue(n.FieldByName("NOME").Value());
  }
  // Other methods accept an item without a nature, since an empty code skips the whole block
  // above. This one stops it, with its own box and throw, so the focus is not moved.
  if (v_calculo_faturamento == "METODO_C" && cfop.IsNull()) {
    ui::MessageDlg("O campo natureza operação não pode ser nulo!", ui::TMsgDlgType::mtInformation, ui::mbOK);
    throw core::EAbort();
  }
  // A manual line without a product code, such as a plain service, keeps a null guideline price.
  // The row is not given the product's sequence; it is looked up just for this call.
  if (!q.FieldByName("CODIGO_PRODUTO").IsNull() && q.FieldByName("VALOR_UNITARIO_PAUTA").IsNull())
    q.FieldByName("VALOR_UNITARIO_PAUTA")
        .SetAsFloat(PrecoPauta(RetornaValorCampo("KORVA_VEN.Produto", "Sequencial_Produto", "Codigo_Produto", "",
                                                 q.FieldByName("CODIGO_PRODUTO").Value())));
  ConfereIcmsDiferido(q);
  // The NF-e fields are the ones that count: on every post their rates overwrite ICMS and IPI, and
  // the PIS situation overwrites the COFINS one. With ALIQUOTA_ICMS_NFE at 18, ICMS becomes 18
  // even if it held 12, and a null is copied as null.
  q.FieldByName("ICMS").SetValue(q.FieldByName("ALIQUOTA_ICMS_NFE").Value());
  q.FieldByName("IPI").SetValue(q.FieldByName("ALIQUOTA_IPI_NFE").Value());
  q.FieldByName("SITUACAO_TRIBUTARIA_COFINS").SetValue(q.FieldByName("SITUACAO_TRIBUTARIA_PIS").Value());
  ConfereIcmsSt(q);
  validaNCM(q.FieldByName("CODIGO_NCM").AsString());
  ZeraDifalNegativo(q);
}

void TF_NotasFiscaisDetalhe::Q_Item_ServicoAfterPost(db::TDataSet&) {
  Q_Item_Servico.ApplyUpdates();
  // Comes after ApplyUpdates because it is given only the invoice number and not the row: the
  // item's new values have to be in the database by then.
  GerarTributacao(MainTable->FieldByName("SEQUENCIAL_NOTA_SAIDA").AsFloat(), "S", 0, 0);
}

// --- return items -------------------------------------------------------------------------------------------

void TF_NotasFiscaisDetalhe::Q_Item_DevolucaoBeforePost(db::TDataSet&) {
  db::TQuery& q = Q_Item_Devolucao;
  ConfereIcmsDiferido(q);
  ConfereIcmsSt(q);
  // The product's NCM replaces the row's code before the check, so the code that is checked is the
  // one that is stored. In the reverse order the old code would pass and an unchecked one be
  // saved.
  q.FieldByName("CODIGO_NCM").SetValue(q.FieldByName("NCM").Value());
  validaNCM(q.FieldByName("CODIGO_NCM").AsString());
}

void TF_NotasFiscaisDetalhe::Q_Item_DevolucaoAfterPost(db::TDataSet&) {
  Q_Item_Devolucao.ApplyUpdates();
  // Here the invoice number comes from the item's own row, while the billing and manual handlers
  // take it from the header. The return statement must therefore keep selecting
  // SEQUENCIAL_NOTA_SAIDA.
  double nota = Q_Item_Devolucao.FieldByName("SEQUENCIAL_NOTA_SAIDA").AsFloat();
  GerarTributacao(nota, "D", nota, MainTable->FieldByName("CODIGO_EMPRESA").AsFloat());
}

// --- cattle items ------------------------------------------------------------------------------------------

void TF_NotasFiscaisDetalhe::Q_Item_GadoAfterPost(db::TDataSet&) {
  // Copies a saved cattle item into its matching service item, so that both tell the same
  // description, amounts and tax situations. The values come from the posted row in memory, so it
  // does not matter that the cattle item's own update has not been applied yet. No tax summary is
  // made here.
  db::TQuery& g = Q_Item_Gado;
  double nota = MainTable->FieldByName("SEQUENCIAL_NOTA_SAIDA").AsFloat();
  db::TQuery existe;
  Prepara(existe, "Q_ItemServicoGado", sql::ItemServicoDoGado);
  existe.ParamByName("SEQUENCIAL_ITEM_NOTA_SERVICO").SetAsFloat(g.FieldByName("SEQUENCIAL_ITEM_NOTA_SERVICO").AsFloat());
  existe.ParamByName("SEQUENCIAL_NOTA_SAIDA").SetAsFloat(nota);
  existe.Open();
  // No matching service item is a normal case: the cattle item is saved on its own and none is
  // created for it.
  if (existe.IsEmpty()) return;
  db::TQuery u;
  Prepara(u, "Q_AtualizaItemServicoGado", sql::AtualizaItemServicoDoGado);
  // Each name serves both as parameter and as field, so the update statement and the cattle select
  // must use the same names. To mirror one more column, add it to both statements and to this
  // list. AssignField takes the value over from the field, a null included.
  for (const char* c : {"DESCRICAO", "CODIGO_UNIDADE_MEDIDA", "QUANTIDADE", "VALOR_UNITARIO", "VALOR_TOTAL",
                        "SITUACAO_TRIBUTARIA_ICMS", "SITUACAO_TRIBUTARIA_IPI", "CODIGO_NATUREZA_OPERACAO"}) {
    u.ParamByName(c).AssignField(g.FieldByName(c));
  }
  // The same pair of keys as in the search above, so the row updated is the one just found, and an
  // item with that number on another invoice is left alone.
  u.ParamByName("SEQUENCIAL_ITEM_NOTA_SERVICO").SetAsFloat(g.FieldByName("SEQUENCIAL_ITEM_NOTA_SERVICO").AsFloat());
  u.ParamByName("SEQUENCIAL_NOTA_SAIDA").SetAsFloat(nota);
  u.ExecSQL();
}

}  // namespace nf::notas
