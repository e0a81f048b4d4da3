// The module-wide objects: created by the start block when the module is
// loaded, owned by the application object, freed by LibExit in creation
// order. Each variable is cleared when its object is freed, whoever frees it,
// so a variable is either nullptr or a live object.
//
// The four shared search dialogs belong to the search-dialog unit, which
// installs their creators (InstalaPesquisasGlobais); a slot without a
// creator stays nullptr and PesquisaGlobal() raises that the dialog is not
// available.
#pragma once
#include <functional>
#include <string>

#include "platform/ui/Form.h"

namespace nf {

class TF_Erro;
class TDataModule_Library;

extern ui::TForm* F_PesquisaGlobal;
extern ui::TForm* F_PesquisaGlobal2;
extern ui::TForm* F_PesquisaGlobal5;
extern ui::TForm* F_PesquisaGlobalXE;
extern TF_Erro* F_Erro;
extern TDataModule_Library* DataModule_Library;
// The newest outgoing-invoice browser while one exists.
extern ui::TForm* F_NotasFiscais;

// Creators of the search dialogs, in the order F_PesquisaGlobal,
// F_PesquisaGlobal2, F_PesquisaGlobal5, F_PesquisaGlobalXE. Each creates its
// form owned by `owner`, stores it in `ref` before the form's OnCreate runs
// (TApplication::CreateForm does both); the variable is cleared when that
// form is destroyed. When the start block has already run, installing
// creates the missing dialogs at once.
using PesquisaGlobalCreator = std::function<void(ui::TComponent* owner, ui::TForm*& ref)>;
void InstalaPesquisasGlobais(PesquisaGlobalCreator pesquisa, PesquisaGlobalCreator pesquisa2,
                             PesquisaGlobalCreator pesquisa5, PesquisaGlobalCreator pesquisaXE);

// The variable of search dialog 0..3; raises core::ENotAvailable
// "A pesquisa <name> não está disponível nesta versão do módulo." when the
// slot has no dialog.
ui::TForm& PesquisaGlobal(int slot);

// Has `ref` cleared when `form` is destroyed (while `ref` still points at it).
void ClearOnDestroy(ui::TForm& form, ui::TForm*& ref);

// The start block (CriaObjetosGlobais): creates the six module-wide objects
// in their order and sets the module's short date format. Run by the load
// routine; tests call it again after LibExit.
void CriaObjetosGlobais();
// What a failed start block left: "" when it succeeded. Every export raises
// it while it is set.
const std::string& FalhaCarga();
// Frees the module-wide objects in creation order (LibExit's work).
void LiberaObjetosGlobais();

}  // namespace nf
