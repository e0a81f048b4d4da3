// TF_PesquisaGlobal, the older search dialog that its caller prepares, and
// the module-wide instances of all four search dialogs.
//
// TF_PesquisaGlobal: the caller writes Query's SQL (with a ":WordSearch"
// parameter when it searches), sets ResultField (from 1) and WordSearch,
// then calls Open. The typed text reaches the statement only through that
// parameter, upper-cased and with the "%" of the chosen mode.
//
// Instances: this unit installs the dialogs' creators in the runtime's
// slots when the module loads (InstalaPesquisasGlobais), so the start block
// creates F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5 and
// F_PesquisaGlobalXE; the accessors below raise the runtime's "not
// available" error when a dialog has been freed.
#pragma once
#include <string>
#include <vector>

#include "forms/PesquisaGlobal5.h"

namespace nf {

class TF_PesquisaGlobal : public ui::TForm {
public:
  explicit TF_PesquisaGlobal(ui::TComponent* owner);
  ~TF_PesquisaGlobal() override;
  std::string className() const override { return "TF_PesquisaGlobal"; }

  int ResultField = 1;
  bool WordSearch = false;
  // Every column of the chosen row (after an OK).
  std::vector<core::Variant> Results;

  db::TQuery Query;
  db::TDataSource DataSource1;
  ui::TPanel* Panel_ToolBar;
  ui::TToolBar* ToolBar1;
  ui::TSpeedButton* B_OK;
  ui::TSpeedButton* B_Cancela;
  ui::TSpeedButton* B_Pesquisar;
  ui::TPanel* Panel1;
  ui::TLabel* Label1;  // "Modo de Pesquisa:"
  TRadioButton* RB_Conteudo;
  TRadioButton* RB_Iniciado;
  TRadioButton* RB_Finalizado;
  ui::TEdit* Word_Search;
  ui::TDBGrid* DBGrid1;
  ui::TPopupMenu* PopupMenu1;  // the grid's
  ui::TMenuItem* Pesquisar1;   // F3
  ui::TMenuItem* OK1;          // Enter
  ui::TMenuItem* Cancela1;     // Esc
  ui::TPopupMenu* PopupMenu2;  // the edit's
  ui::TMenuItem* Localizar1;   // Enter

  // Shows the dialog: the chosen row's column ResultField, or Null when
  // cancelled. The query is closed when it returns.
  core::Variant Open();
  void Open(core::Variant& resultado) { resultado = Open(); }
  // The kept value of column `index` (from 1) of the chosen row.
  core::Variant GetResults(int index) const;

  // "&Pesquisar": the parameter from the edit, then the query reopened.
  void Pesquisar();
  // Ascending, then descending on the same column. A statement the database
  // refuses shows "Erro no filtro!", gets the old text back and aborts.
  void CliqueTitulo(const ui::TColumn& column);

  void FormShow(ui::TObject* Sender);

private:
  void AtribuiPalavra();
};

// The module-wide dialogs; each raises core::ENotAvailable "A pesquisa
// <name> não está disponível nesta versão do módulo." when it does not exist.
TF_PesquisaGlobal& PesquisaGlobal();
TF_PesquisaGlobal2& PesquisaGlobal2();
TF_PesquisaGlobal5& PesquisaGlobal5();
TF_PesquisaGlobalXE& PesquisaGlobalXE();

// Installs this unit's creators in the runtime's slots (done once when the
// module loads); when the start block has run, the missing dialogs are
// created at once.
void InstalaPesquisas();

}  // namespace nf
