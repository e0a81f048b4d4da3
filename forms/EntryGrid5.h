// TF_EntryGrid5: the base of the module's browse lists. One query
// (MainTable) shown in the descendant's grid, a toolbar and menu for new,
// change, delete, find, filter, print and exit, the user's rights, the
// filter dialog, the printed listing of the visible grid and the title-click
// sort. Creating any browse form switches the audit log on
// (GridEntradaCriado).
//
// Descendants write MainTable's SQL so that a WHERE and an ORDER BY clause
// can follow it (an outer select over the parenthesised statement), set
// Grid, cxGridTV or cxGridBandTV, and bind their editors to B_Novo,
// B_Altera and B_Exclui.
//
// Buttons after every open, post and delete of MainTable:
//   B_Novo              enabled exactly when the user may insert
//   B_Altera, B_Print   enabled when the list has rows
//   B_Exclui            enabled when it has rows and the user may delete
//   the menu items follow their buttons; buttons a descendant hid are left
//   alone.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "forms/FiltroGlobal2.h"
#include "forms/MemoryDataSet.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Translation.h"

namespace nf {

// What the conference listing prints: one of them is set.
struct FonteListagem {
  ui::TDBGrid* Grid = nullptr;
  ui::TcxGridDBTableView* View = nullptr;
};
// Builds, previews and frees the listing of the grid with that title. The
// listing unit installs it; until then the placeholder raises
// core::ENotAvailable "A listagem de conferência não está disponível nesta
// versão do módulo.". nullptr restores the placeholder. Returns the one
// installed before.
using ExibeListagem = std::function<void(ui::TForm& dono, const FonteListagem& fonte,
                                         const std::string& titulo)>;
ExibeListagem SetExibeListagem(ExibeListagem exibe);

class TF_EntryGrid5 : public ui::TForm {
public:
  explicit TF_EntryGrid5(ui::TComponent* owner);
  ~TF_EntryGrid5() override;
  std::string className() const override { return "TF_EntryGrid5"; }

  // --- data (the update object outlives the query, the query its source) ----
  db::TUpdateSQL UPD_MainTable;
  db::TQuery MainTable;
  db::TDataSource DS_MainTable;
  TDataSetMemoria Q_Criterio_Filtro2;
  TF_FiltroGlobal2* F_FiltroGlobal2 = nullptr;

  bool NO_Insert = false, NO_Update = false, NO_Delete = false;
  ui::TDBGrid* Grid = nullptr;
  ui::TcxGridDBTableView* cxGridTV = nullptr;
  ui::TcxGridDBBandedTableView* cxGridBandTV = nullptr;

  // --- components -------------------------------------------------------------
  ui::TPanel* Template_Panel1;
  ui::TPanel* Panel_ToolBar;
  ui::TToolBar* ToolBar1;
  ui::TSpeedButton* B_Novo;
  ui::TSpeedButton* B_Altera;
  ui::TSpeedButton* B_Exclui;
  ui::TToolButton* ToolButton1;
  ui::TSpeedButton* B_Localiza;
  ui::TSpeedButton* B_Pesquisa_Principal;
  ui::TSpeedButton* B_Filtro;
  ui::TSpeedButton* B_Print;
  ui::TToolButton* ToolButton2;
  ui::TSpeedButton* B_Sair;
  ui::TPopupMenu* PopupMenu1;
  ui::TMenuItem *Novo1, *Altera1, *Exclui1, *N1, *Filtro1, *Imprime1, *N2, *Sair1;
  ui::TsiLang* siLang_F_EntryGrid5;

  // --- operations ----------------------------------------------------------------
  void Ativa_Desativa_Botoes();
  // Sorts MainTable-like queries behind a data grid by the column (ascending).
  void CliqueTitulo(ui::TDBGrid& grid, const ui::TColumn& column);
  // Sorts the query behind the form's view named like `view` by the view's
  // focused column: descending when it shows an ascending sort, else
  // ascending. Nothing without a focused column.
  void CliqueTituloCxGrid(ui::TcxGridDBTableView& view, ui::TcxGridColumn& column);

  // --- handlers ----------------------------------------------------------------------
  virtual void FormCreate(ui::TObject* Sender);
  virtual void FormShow(ui::TObject* Sender);
  virtual void FormClose(ui::TObject* Sender, ui::TCloseAction& Action);
  virtual void FormDestroy(ui::TObject* Sender);
  virtual void FormKeyPress(ui::TObject* Sender, char32_t& Key);
  virtual void MainTableAfterOpen(db::TDataSet& DataSet);
  virtual void MainTableAfterPost(db::TDataSet& DataSet);
  virtual void MainTableAfterDelete(db::TDataSet& DataSet);
  virtual void B_SairClick(ui::TObject* Sender);
  virtual void B_LocalizaClick(ui::TObject* Sender);
  virtual void B_FiltroClick(ui::TObject* Sender);
  virtual void B_PrintClick(ui::TObject* Sender);
  virtual void B_AlteraClick(ui::TObject* Sender) {}
  virtual void B_ExcluiClick(ui::TObject* Sender) {}
  virtual void Novo1Click(ui::TObject* Sender);
  virtual void Altera1Click(ui::TObject* Sender);
  virtual void Exclui1Click(ui::TObject* Sender);
  virtual void Filtro1Click(ui::TObject* Sender);
  virtual void Imprime1Click(ui::TObject* Sender);
  virtual void Sair1Click(ui::TObject* Sender);
};

}  // namespace nf
