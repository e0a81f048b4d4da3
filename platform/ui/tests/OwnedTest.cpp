// Components made for one use: the owning handle frees (or releases) them
// however the scope ends and hands them over on request; Place builds a
// form's components; an internal error is reported as a bug.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Owned.h"
#include "testkit/ScriptedUi.h"

using namespace ui;

namespace {

// Follows forms held by an owning handle through scope end, exception, release, move and
// assignment. A form can be gone when a test checks it, so the evidence lies outside it: a counter
// that its OnDestroy raises, and the application's list of forms. The last two tests use the same
// handle to check how Place wires components and how Dispatch reports an exception.
class OwnedHandle : public testkit::UiTest {};

// Counts its OnDestroy, which Free runs and a plain delete would not.
class TDisposableForm : public TForm {
public:
  explicit TDisposableForm(TComponent* owner) : TForm(owner) {
    Name = "F_Disposable";
    // Reads the pointer when the form is destroyed, not when it is built, so a test can set the
    // counter after construction; left null, nothing is counted.
    OnDestroy = [this](TObject*) {
      if (destroyed) ++*destroyed;
    };
  }
  int* destroyed = nullptr;
};

// Compares addresses without dereferencing f, so it can be asked about a form already freed.
bool Alive(const TForm* f) {
  auto forms = Application()->Forms();
  return std::find(forms.begin(), forms.end(), f) != forms.end();
}

TEST_F(OwnedHandle, FreesTheFormWhenTheScopeEndsNormallyOrByAnException) {
  for (bool raise : {false, true}) {
    int destroyed = 0;
    TDisposableForm* seen = nullptr;
    try {
      auto f = CreateOwned<TDisposableForm>(Application());
      f->destroyed = &destroyed;
      seen = f.get();
      if (raise) throw core::Exception("falhou");
    } catch (const core::Exception&) {
    }
    // 0 would mean the form was not freed through Free, 2 that it was freed twice.
    EXPECT_EQ(1, destroyed) << (raise ? "exception" : "normal exit");
    EXPECT_FALSE(Alive(seen));
  }
}

TEST_F(OwnedHandle, ReleaseHandsTheFormOverAndAMoveLeavesNothingBehind) {
  int destroyed = 0;
  TDisposableForm* kept = nullptr;
  {
    auto f = CreateOwned<TDisposableForm>(Application());
    f->destroyed = &destroyed;
    Owned<TDisposableForm> moved(std::move(f));
    EXPECT_FALSE(f);
    EXPECT_TRUE(moved);
    kept = moved.release();
    EXPECT_FALSE(moved);
  }
  // Both handles are out of scope here and both were empty, so the form is now the caller's to
  // free.
  EXPECT_EQ(0, destroyed);
  ASSERT_TRUE(Alive(kept));
  kept->Free();
  EXPECT_EQ(1, destroyed);
}

TEST_F(OwnedHandle, ReleaseLaterLeavesTheFormToTheNextProcessMessages) {
  int destroyed = 0;
  TDisposableForm* f = nullptr;
  try {
    Owned<TDisposableForm> owned(Create<TDisposableForm>(Application()), ReleaseLater);
    owned->destroyed = &destroyed;
    f = owned.get();
    throw core::Exception("falhou");
  } catch (const core::Exception&) {
  }
  EXPECT_TRUE(Alive(f));
  EXPECT_TRUE(Application()->ReleasePending(f));
  Application()->ProcessMessages();
  EXPECT_FALSE(Alive(f));
  EXPECT_EQ(1, destroyed);
}

TEST_F(OwnedHandle, AssigningDisposesOfWhatTheHandleHeld) {
  int first = 0, second = 0;
  auto f = CreateOwned<TDisposableForm>(Application());
  f->destroyed = &first;
  auto g = CreateOwned<TDisposableForm>(Application());
  g->destroyed = &second;
  // The first form is freed by the assignment itself; the second only changes handles, so its
  // counter stays 0 until reset.
  f = std::move(g);
  EXPECT_EQ(1, first);
  EXPECT_EQ(0, second);
  f.reset();
  EXPECT_EQ(1, second);
}

TEST_F(OwnedHandle, PlaceNamesOwnsAndParentsAFormsComponents) {
  auto f = CreateOwned<TDisposableForm>(Application());
  auto* panel = Place<TPanel>(*f, f.get(), "Panel1");
  auto* edit = Place<TEdit>(*f, panel, "Edit1");
  auto* menu = Place<TPopupMenu>(*f, nullptr, "PopupMenu1");
  EXPECT_EQ("Edit1", edit->Name);
  EXPECT_EQ(panel, edit->Parent());
  EXPECT_EQ(f.get(), panel->Parent());
  EXPECT_EQ(menu, f->FindComponent("PopupMenu1"));
  // The edit sits on the panel, yet the form finds it: the lookup follows the owner, not the
  // parent.
  EXPECT_EQ(edit, f->FindComponent("Edit1"));
}

TEST_F(OwnedHandle, TheDefaultReportShowsAnInternalErrorAsABug) {
  Application()->OnException = nullptr;
  // The answer has to be queued before Dispatch, which shows the box while it runs.
  dialogs->Expect(
      "Ocorreu um erro interno do programa. Ele não foi causado pelo que foi digitado ou escolhido; "
      "informe o suporte, com as informações técnicas abaixo.\r\nCannot make a visible window modal",
      TMsgDlgType::mtError, mrOk, "Notas Fiscais");
  Application()->Dispatch(nullptr, [] {
    auto f = CreateOwned<TDisposableForm>(Application());
    f->Show();
    f->ShowModal();  // a visible form made modal: the program's own fault
  });
}

}  // namespace
