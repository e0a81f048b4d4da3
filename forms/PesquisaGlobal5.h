// The shared search dialogs that take a SELECT text: TF_PesquisaGlobal5 (the
// one most screens use), TF_PesquisaGlobal2 and TF_PesquisaGlobalXE. Each
// exists once for the module (see forms/PesquisaGlobal.h for the instances).
//
// Open(SQL, ...) wraps the caller's text so that the dialog can filter and
// sort it without parsing it:
//   SELECT * FROM (
//   <the caller's text>
//   )
//   /* Clausula WHERE */        <- the word search's WHERE line goes here
//   /* Clausula ORDER BY */     <- the title click's ORDER BY line goes here
//   [ORDER BY "<OrderField>"]
// and returns one column of the chosen row, or Null on cancel. The query is
// closed again when Open returns.
//
// Word search: the column comes only from the query's own field names (the
// field box), always quoted; the typed text is a bound parameter, never SQL
// text.
//
// Differences:
//   TF_PesquisaGlobal5 / XE  modes Iniciado, Finalizado, Contendo, =, <, <=,
//                            >, >=, <>; ROWID left out of the field box; a
//                            search that finds exactly one row chooses it
//   TF_PesquisaGlobal2       modes Contendo, Iniciado, Finalizado, =, ...;
//                            ROWID kept; no automatic choice; "&Pesquisar"
//   TF_PesquisaGlobalXE      runs on the host's point-of-sale connection
//                            ("DBXConnection"); nothing in the module opens it
// A grid column named ROWID (any case) is never shown.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Variant.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataAware.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menus.h"
#include "platform/ui/RadioButton.h"

namespace nf {

enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

using TRadioButton = ui::TRadioButton;

// What the three dialogs share: form definition, Open, search, title click.
class TPesquisaPorPalavra : public ui::TForm {
public:
  ~TPesquisaPorPalavra() override;

  // --- public fields ------------------------------------------------------------
  int ResultField = 1;
  bool WordSearch = false;
  ui::TForm* TableForm = nullptr;

  // --- components -----------------------------------------------------------------
  db::TQuery Query;
  db::TDataSource DataSource1;
  ui::TPanel* Panel_ToolBar;
  ui::TToolBar* ToolBar1;
  ui::TSpeedButton* B_OK;
  ui::TSpeedButton* B_Cancela;
  ui::TSpeedButton* B_Localizar;  // "&Localizar" or "&Pesquisar"
  ui::TPanel* Panel1;
  ui::TEdit* Word_Search;
  ui::TComboBox* ComboBox1;  // fields
  ui::TComboBox* ComboBox2;  // match modes
  TRadioButton* RB_Maiusculas;
  TRadioButton* RB_Minusculas;
  TRadioButton* RB_Identico;
  ui::TDBGrid* DBGrid1;
  ui::TPopupMenu* PopupMenu1;  // the grid's
  ui::TMenuItem* Localizar1;   // F3
  ui::TMenuItem* OK1;          // Enter
  ui::TMenuItem* Cancela1;     // Esc
  ui::TPopupMenu* PopupMenu2;  // the edit's
  ui::TMenuItem* Localizar2;   // Enter

  // Runs the search of the edit's text (see the file comment); the query's
  // database errors reach the caller.
  void Localizar();
  // Sorts by the column's field (ascending) and reopens.
  void CliqueTitulo(const ui::TColumn& column);

protected:
  struct Perfil {
    std::vector<const char*> modos;
    bool escolheLinhaUnica;  // one row found closes with OK
    bool tiraRowidDosCampos;
    const char* botao;       // caption of the search button and menu item
    const char* dicaBotao;
    const char* menuLocalizar;
  };
  TPesquisaPorPalavra(ui::TComponent* owner, const Perfil& perfil, const std::string& banco);

  core::Variant Executa(const std::string& SQL, int resultField, int defaultField, int defaultOperator,
                        pgStyle style, const std::string& orderField,
                        const std::vector<std::pair<std::string, core::Variant>>* parametros = nullptr);
  virtual void FormShow(ui::TObject* Sender);

private:
  class GradeSemRowid;
  void QueryAfterOpen();
  std::string NomeParametro(const core::TStringList& linhas) const;
  Perfil perfil_;
  std::unique_ptr<GradeSemRowid> grade_;
};

class TF_PesquisaGlobal5 : public TPesquisaPorPalavra {
public:
  explicit TF_PesquisaGlobal5(ui::TComponent* owner);
  std::string className() const override { return "TF_PesquisaGlobal5"; }
  // `resultField`, `defaultField` and `defaultOperator` count from 1;
  // `orderField` may be empty.
  core::Variant Open(const std::string& SQL, int resultField, int defaultField, int defaultOperator,
                     pgStyle style, const std::string& orderField);
  // The same over a text that names parameters of its own: each value is
  // bound to the parameter of its name (case-insensitive) before the query
  // opens, and stays bound through the searches; a name the text does not
  // use is ignored.
  core::Variant Open(const std::string& SQL, int resultField, int defaultField, int defaultOperator,
                     pgStyle style, const std::string& orderField,
                     const std::vector<std::pair<std::string, core::Variant>>& parametros);

protected:
  TF_PesquisaGlobal5(ui::TComponent* owner, const std::string& banco);
};

class TF_PesquisaGlobalXE : public TF_PesquisaGlobal5 {
public:
  explicit TF_PesquisaGlobalXE(ui::TComponent* owner);
  std::string className() const override { return "TF_PesquisaGlobalXE"; }
};

class TF_PesquisaGlobal2 : public TPesquisaPorPalavra {
public:
  explicit TF_PesquisaGlobal2(ui::TComponent* owner);
  std::string className() const override { return "TF_PesquisaGlobal2"; }
  core::Variant Open(const std::string& SQL, int resultField, int defaultField, int defaultOperator,
                     pgStyle style);

protected:
  void FormShow(ui::TObject* Sender) override;
};

}  // namespace nf
