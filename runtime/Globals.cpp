// The module-wide objects and the start block.
#include "runtime/Globals.h"

#include <array>

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/ui/Application.h"
#include "runtime/DataModule.h"
#include "runtime/Erro.h"

namespace nf {

// Creates, holds and releases the module's shared forms and its data module. CriaObjetosGlobais is
// the start block: it keeps the text of a failure for FalhaCarga instead of letting the exception
// out, and LiberaObjetosGlobais undoes its work. The search forms come from creators that may be
// installed before or after the start block, and the StartBlockRan flag tells which case applies.
// Slots 0 to 3 tie each creator to its variable and name.
ui::TForm* F_PesquisaGlobal = nullptr;
ui::TForm* F_PesquisaGlobal2 = nullptr;
ui::TForm* F_PesquisaGlobal5 = nullptr;
ui::TForm* F_PesquisaGlobalXE = nullptr;
TF_Erro* F_Erro = nullptr;
TDataModule_Library* DataModule_Library = nullptr;
ui::TForm* F_NotasFiscais = nullptr;

namespace {

// Function-local: the load routine may run before this unit's initializers.
std::array<PesquisaGlobalCreator, 4>& Creators() {
  static std::array<PesquisaGlobalCreator, 4> c;
  return c;
}
bool& StartBlockRan() {
  static bool ran = false;
  return ran;
}
std::string& LoadFailure() {
  static std::string s;
  return s;
}

ui::TForm** Slot(int i) {
  switch (i) {
    case 0: return &F_PesquisaGlobal;
    case 1: return &F_PesquisaGlobal2;
    case 2: return &F_PesquisaGlobal5;
    case 3: return &F_PesquisaGlobalXE;
  }
  return nullptr;
}
const char* SlotName(int i) {
  static const char* names[] = {"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5",
                                "F_PesquisaGlobalXE"};
  return i >= 0 && i < 4 ? names[i] : "?";
}

void ClearOnDestroyImpl(ui::TForm& form, ui::TForm*& ref);

void CreateSearch(int i) {
  auto& creator = Creators()[i];
  ui::TForm** ref = Slot(i);
  // An empty creator or a filled variable is skipped, so running this again makes no second form.
  if (!creator || *ref) return;
  creator(ui::Application(), *ref);
  if (*ref) ClearOnDestroyImpl(**ref, *ref);
}

// Clears a module variable when the form that owns it goes.
class VariableClearer : public ui::TComponent {
public:
  // The form owns this component and destroys it along with itself, which is why the new below has
  // no matching delete. The variable behind ref has to outlive the form.
  VariableClearer(ui::TForm& form, ui::TForm*& ref) : ui::TComponent(&form), form_(&form), ref_(ref) {}
  ~VariableClearer() override {
    // If the variable already points to another form, it is left alone.
    if (ref_ == form_) ref_ = nullptr;
  }
  std::string className() const override { return "TComponent"; }

private:
  ui::TForm* form_;
  ui::TForm*& ref_;
};

void ClearOnDestroyImpl(ui::TForm& form, ui::TForm*& ref) { new VariableClearer(form, ref); }

}  // namespace

void ClearOnDestroy(ui::TForm& form, ui::TForm*& ref) { ClearOnDestroyImpl(form, ref); }

void InstalaPesquisasGlobais(PesquisaGlobalCreator pesquisa, PesquisaGlobalCreator pesquisa2,
                             PesquisaGlobalCreator pesquisa5, PesquisaGlobalCreator pesquisaXE) {
  auto& c = Creators();
  c = {std::move(pesquisa), std::move(pesquisa2), std::move(pesquisa5), std::move(pesquisaXE)};
  // Before the start block the creators are just stored; afterwards nobody else would run them, so
  // the forms are made here.
  if (StartBlockRan())
    for (int i = 0; i < 4; ++i) CreateSearch(i);
}

ui::TForm& PesquisaGlobal(int slot) {
  ui::TForm** ref = Slot(slot);
  if (!ref || !*ref)
    throw core::ENotAvailable(std::string("A pesquisa ") + SlotName(slot) +
                              " não está disponível nesta versão do módulo.");
  return **ref;
}

void CriaObjetosGlobais() {
  // The grid library needs no start-up call in this build (nor a shut-down).
  LoadFailure().clear();
  try {
    for (int i = 0; i < 4; ++i) CreateSearch(i);
    if (!F_Erro) ui::Application()->CreateForm(F_Erro);
    if (!DataModule_Library) DataModule_Library = ui::Create<TDataModule_Library>(ui::Application());
    core::ModuleFormatSettings().ShortDateFormat = "dd/mm/yyyy";
  } catch (const std::exception& e) {
    LoadFailure() = std::string("Falha ao iniciar o módulo Notas Fiscais: ") + e.what();
  }
  // Set even after a failure, so creators installed later still get their forms.
  StartBlockRan() = true;
}

const std::string& FalhaCarga() { return LoadFailure(); }

void LiberaObjetosGlobais() {
  for (int i = 0; i < 4; ++i) {
    ui::TForm** ref = Slot(i);
    ui::TForm* f = *ref;
    *ref = nullptr;
    if (f) f->Free();
  }
  TF_Erro* erro = F_Erro;
  F_Erro = nullptr;
  if (erro) erro->Free();
  TDataModule_Library* dm = DataModule_Library;
  DataModule_Library = nullptr;
  if (dm) dm->Free();
}

}  // namespace nf
