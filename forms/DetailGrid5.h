// TF_DetailGrid5: the base of the module's modal record editors.
//
// An editor never owns its data: the caller hands it a query (cached
// updates with an update object) whose current row is created, changed,
// viewed or deleted in place; the query must outlive every entry operation
// and the editor never closes or frees it. The editor keeps the pointer in
// MainTable until the next entry operation.
//
// Entry operations and what they leave behind:
//   NovoRegistro    rights read; read-only mode undone; row inserted; modal run;
//                   a row still in edit or insert state afterwards is cancelled
//   AlteraRegistro  rights read; read-only mode armed when NO_Update; edit;
//                   modal run; pending edit cancelled afterwards
//   ConsultaRegistro  modal run with saving and adding disabled; states restored
//   ExcluiRegistro  no modal run: question (or the caller's answer), then the
//                   delete transaction
// Save (Grava) and delete each run in one transaction of the query's
// database: post / delete, apply the cached updates, OnCommit(0 / 1),
// commit; a failure rolls back, puts the row back in edit (save) or cancels
// the cached updates (delete), and re-raises.
//
// Read-only mode: armed by AlteraRegistro when the user may not change data,
// applied on the next activation (every TSpeedButton but B_Sair and every
// TMenuItem but Sair1 disabled, every TDBGrid read-only, the form's show
// handler removed), undone by NovoRegistro. SavedObjects keeps what it
// changed; it starts with 513 entries and grows when a form has more.
//
// Rights: a user without the insert right cannot start a new row (neither
// NovoRegistro nor "&Novo"), nor one without the delete right delete one:
// the editor shows a warning and ends the action with the silent abort.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Translation.h"

namespace nf {

struct TSavedObject {
  ui::TComponent* SavedObject = nullptr;
  std::string SavedClass;
  bool Enabled = false;
  bool ReadOnly = false;
  ui::TNotifyEvent OnShow, OnEnter, OnExit;
  ui::TKeyEvent OnKeyDown;
};

// The rights of the running program for the session: true where denied.
struct DireitosUsuario {
  bool NO_Insert = false, NO_Update = false, NO_Delete = false;
};
// Reads them on "Data_Base" ("SELECT NVL(korva.pkg_korva.get_NO_INSERT,0) ...");
// each is denied exactly when its column is 1. Database failures reach the
// caller.
DireitosUsuario LeDireitosUsuario();

// The refusals of actions the rights deny.
inline constexpr const char* kSemDireitoIncluir =
    "O seu Usuário não tem Permissão para Incluir Registros. Por Favor Verifique!";
inline constexpr const char* kSemDireitoExcluir =
    "O seu Usuário não tem Permissão para Excluir Registros. Por Favor Verifique!";

class TF_DetailGrid5 : public ui::TForm {
public:
  explicit TF_DetailGrid5(ui::TComponent* owner);
  std::string className() const override { return "TF_DetailGrid5"; }

  // --- public fields -----------------------------------------------------------
  db::TQuery* MainTable = nullptr;
  ui::TWinControl* FirstTabField = nullptr;
  std::function<void(int)> OnCommit;
  std::function<void()> OnCancel;
  bool NO_Insert = false, NO_Update = false, NO_Delete = false;
  bool SaveObjectsNow = false;
  std::vector<TSavedObject> SavedObjects;
  int SavedObjectsCount = 0;

  // --- components -------------------------------------------------------------------
  ui::TPanel* Panel_ToolBar;
  ui::TToolBar* ToolBar1;
  ui::TSpeedButton* B_Novo;
  ui::TSpeedButton* B_Grava;
  ui::TToolButton* ToolButton1;
  ui::TSpeedButton* B_Sair;
  ui::TPopupMenu* PopupMenu1;
  ui::TMenuItem* Novo1;
  ui::TMenuItem* Grava1;
  ui::TMenuItem* N1;
  ui::TMenuItem* Sair1;
  ui::TPopupMenu* PopupMenu2;
  ui::TMenuItem* Adiciona1;
  ui::TMenuItem* Modifica1;
  ui::TMenuItem* Exclui1;
  ui::TsiLang* siLang_F_DetailGrid5;

  // --- entry operations ----------------------------------------------------------------
  void NovoRegistro(db::TQuery& query);
  void AlteraRegistro(db::TQuery& query);
  void ConsultaRegistro(db::TQuery& query);
  // `pergunta` true asks IDS_0; otherwise `retorno` stands for the answer.
  // Only Yes (6) deletes.
  void ExcluiRegistro(db::TQuery& query, bool pergunta, int retorno);

  // --- other operations --------------------------------------------------------------------
  void Novo();
  void Altera();
  void Grava();
  void Cancela();
  void ExecutaOnExit();
  // Sorts the query behind the grid by the column's field (ascending).
  void CliqueTitulo(ui::TDBGrid& grid, const ui::TColumn& column);

  // --- handlers (descendants override and call these first) ---------------------------------
  virtual void FormCreate(ui::TObject* Sender);
  virtual void FormShow(ui::TObject* Sender);
  virtual void FormActivate(ui::TObject* Sender);
  virtual void FormClose(ui::TObject* Sender, ui::TCloseAction& Action);
  virtual void FormKeyPress(ui::TObject* Sender, char32_t& Key);
  virtual void B_NovoClick(ui::TObject* Sender);
  virtual void B_GravaClick(ui::TObject* Sender);
  virtual void B_SairClick(ui::TObject* Sender);
  virtual void Novo1Click(ui::TObject* Sender);
  virtual void Grava1Click(ui::TObject* Sender);
  virtual void Sair1Click(ui::TObject* Sender);

private:
  void LeDireitos();
  void DesfazSomenteLeitura();
  void CancelaPendente();
  void SalvaObjeto(const TSavedObject& o);
};

}  // namespace nf
