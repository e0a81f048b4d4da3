// The base windows and parameter dialogs driven as a user drives them.
#include <gtest/gtest.h>

#include "runtime/BaseForms.h"
#include "platform/ui/Application.h"
#include "testkit/ScriptedUi.h"
#include "testkit/UiDriver.h"

using namespace ui;
using testkit::UiDriver;

namespace {

// Drives the four base forms, two single windows and two filter dialogs, with scripted keys and
// clicks, and checks their captions, focus moves and modal results. A modal test queues its
// handler with host->Expect before calling ShowModal; the handler acts on the open form and
// returns mrNone when the result has to come from the form itself. Tests that need fields to move
// between create a TDescendant, which puts the same edit, memo, grid and second edit on whichever
// base is given.
class BaseForms : public testkit::UiTest {};

template <class T>
T* Add(TForm* f, const std::string& name) {
  return ui::Place<T>(*f, f, name);
}

// A descendant as the module writes them: fields of its own on the base.
template <class Base>
class TDescendant : public Base {
public:
  // Keep the order of the Add calls: the Enter tests expect focus to go from Edit1 to Memo1 and
  // then to DBGrid1.
  explicit TDescendant(TComponent* owner) : Base(owner) {
    // The Filter5 test queues its handlers under this name, not under the base's own.
    this->Name = "F_Teste";
    Edit1 = Add<TEdit>(this, "Edit1");
    Memo1 = Add<TMemo>(this, "Memo1");
    Grid1 = Add<TDBGrid>(this, "DBGrid1");
    // The address can be taken here because data, a member with an initializer, is built before
    // the constructor body runs.
    Grid1->SetData(&data);
    Grid1->AddColumn("A");
    Grid1->AddColumn("B");
    Grid1->AddColumn("C");
    Edit2 = Add<TEdit>(this, "Edit2");
    data.AddRow({1, 2, 3});
  }
  TMemoryGridData data{{"A", "B", "C"}};
  TEdit* Edit1;
  TMemo* Memo1;
  TDBGrid* Grid1;
  TEdit* Edit2;
};

// The two single windows differ in language, Portuguese in TF_Single_Form5 and Spanish in
// TF_Single_Form, so their texts are checked separately.
TEST_F(BaseForms, DefinitionsCarryTheirCaptionsHintsAndShortcuts) {
  auto* g5 = Create<nf::TF_Single_Form5>(Application());
  EXPECT_EQ("<Inserir um Título>", g5->Caption());
  EXPECT_EQ("&Sair", g5->B_Sair->Caption());
  EXPECT_EQ("Fechar a tela", g5->B_Sair->Hint);
  EXPECT_EQ("&Sair", g5->Sair1->Caption);
  EXPECT_EQ(TShortCut(VK_ESCAPE), g5->Sair1->ShortCut);
  EXPECT_TRUE(g5->KeyPreview);
  EXPECT_EQ(g5->PopupMenu3, g5->PopupMenu);
  EXPECT_EQ(clNavy, g5->B_Sair->Font.Color);
  EXPECT_TRUE(g5->B_Sair->Font.Bold());
  EXPECT_TRUE(g5->B_Sair->Flat);
  EXPECT_EQ("TSpeedButton", g5->B_Sair->className());
  auto* g = Create<nf::TF_Single_Form>(Application());
  EXPECT_EQ("Cerra la pantalla", g->B_Sair->Hint);
  EXPECT_EQ("&Salir", g->Sair1->Caption);
  auto* f = Create<nf::TFilter>(Application());
  EXPECT_EQ("Filter", f->Caption());
  EXPECT_EQ("&OK", f->B_OK->Caption());
  EXPECT_EQ("&Cancela", f->B_Cancela->Caption());
  auto* f5 = Create<nf::TFilter5>(Application());
  EXPECT_EQ("Filter5", f5->Caption());
  // The numbering runs against the reading order: SpeedButton2 is OK and SpeedButton1 is Cancel.
  // The Filter5 result test relies on the same pairing.
  EXPECT_EQ("&OK", f5->SpeedButton2->Caption());
  EXPECT_EQ("&Cancela", f5->SpeedButton1->Caption());
}

// The button's click handler is wrapped in a counter, so the test shows that Escape goes through
// B_Sair exactly once and does not merely close the form.
TEST_F(BaseForms, EscapeClosesASingleWindowThroughSair) {
  for (int generation : {5, 0}) {
    // Both branches are cast to TForm* because the conditional operator needs one common type for
    // the two unrelated pointers.
    TForm* f = generation == 5 ? static_cast<TForm*>(Create<nf::TF_Single_Form5>(Application()))
                               : static_cast<TForm*>(Create<nf::TF_Single_Form>(Application()));
    int sair = 0;
    auto& b = UiDriver::Find<TSpeedButton>(*f, "B_Sair");
    // The handler is copied before it is replaced; a wrapper that called b.OnClick instead would
    // call itself without end.
    auto base = b.OnClick;
    b.OnClick = [&, base](TObject* s) { ++sair; base(s); };
    host->Expect(f->Name, [](TForm& form) {
      UiDriver::ShortCut(form, "Escape");
      return mrNone;
    });
    EXPECT_EQ(mrCancel, f->ShowModal()) << generation;
    EXPECT_EQ(1, sair) << generation;
  }
}

// Each base gets the same keys: Enter in Edit1 must move to the memo, and Enter in the memo either
// moves on to the grid or adds a line, as memoMovesOn says.
TEST_F(BaseForms, EnterMovesToTheNextFieldButNotOutOfAMemoWhereMemosAreExcepted) {
  struct Case {
    const char* base;
    TForm* form;
    bool memoMovesOn;
  };
  auto* f5 = Create<TDescendant<nf::TF_Single_Form5>>(Application());
  auto* f = Create<TDescendant<nf::TF_Single_Form>>(Application());
  auto* filter = Create<TDescendant<nf::TFilter>>(Application());
  auto* filter5 = Create<TDescendant<nf::TFilter5>>(Application());
  for (Case c : {Case{"TF_Single_Form5", f5, false}, Case{"TF_Single_Form", f, true},
                 Case{"TFilter", filter, false}, Case{"TFilter5", filter5, true}}) {
    c.form->Show();
    auto& edit1 = UiDriver::Find<TEdit>(*c.form, "Edit1");
    auto& memo = UiDriver::Find<TMemo>(*c.form, "Memo1");
    UiDriver::Type(edit1, "abc");
    UiDriver::Enter(*c.form);
    EXPECT_EQ(&memo, c.form->ActiveControl()) << c.base;
    EXPECT_EQ("abc", edit1.Text()) << c.base;  // Enter was swallowed
    // Typing at the form reaches its active control, by now the memo, which then holds the one
    // line "x".
    UiDriver::Type(*c.form, "x");
    UiDriver::Enter(*c.form);
    if (c.memoMovesOn) {
      EXPECT_EQ("DBGrid1", c.form->ActiveControl()->Name) << c.base;
      // Still one line: the Enter that moved the focus left no line break behind.
      EXPECT_EQ(1, memo.Lines.Count()) << c.base;
    } else {
      EXPECT_EQ(&memo, c.form->ActiveControl()) << c.base;
      EXPECT_EQ(2, memo.Lines.Count()) << c.base;  // a new line
    }
    c.form->Hide();
  }
}

// With three columns and a start at index 0, four Enters give 1, 2, 0 and 1. Focus stays in the
// grid even at the wrap, so Enter does not lead on to Edit2.
TEST_F(BaseForms, EnterInADataGridWalksItsColumnsAndWrapsToTheFirst) {
  auto* f = Create<TDescendant<nf::TF_Single_Form5>>(Application());
  f->Show();
  UiDriver::Focus(*f->Grid1);
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    UiDriver::Enter(*f);
    seen.push_back(f->Grid1->SelectedIndex());
  }
  EXPECT_EQ((std::vector<int>{1, 2, 0, 1}), seen);
  EXPECT_EQ(f->Grid1, f->ActiveControl());
  // The key reaches the grid itself (it is not swallowed).
  int gridKeys = 0;
  // Attached after the walk, so only the next Enter is counted; the comparison adds 1 for code 13
  // and 0 for other keys.
  f->Grid1->OnKeyPress = [&](TObject*, char32_t& k) { gridKeys += k == 13; };
  UiDriver::Enter(*f);
  EXPECT_EQ(1, gridKeys);
}

// OK and Cancel both give mrCancel here, so a caller cannot tell them apart by the ShowModal
// result. The two queued handlers serve the two ShowModal calls in turn.
TEST_F(BaseForms, FilterEndsWithCancelWhicheverButtonWasPressed) {
  auto* f = Create<nf::TFilter>(Application());
  host->Expect("Filter", [](TForm& form) {
    UiDriver::Click(form, "B_OK");
    return mrNone;
  });
  host->Expect("Filter", [](TForm& form) {
    UiDriver::Click(form, "B_Cancela");
    return mrNone;
  });
  EXPECT_EQ(mrCancel, f->ShowModal());
  EXPECT_EQ(mrCancel, f->ShowModal());
}

// Either button drops the active control before the dialog ends, which makes Edit1 lose focus and
// run its OnExit. One exit per pass gives the 2 checked at the end.
TEST_F(BaseForms, Filter5EndsWithOkOrCancelAfterPostingThePendingEdit) {
  auto* f = Create<TDescendant<nf::TFilter5>>(Application());
  int exits = 0;
  f->Edit1->OnExit = [&](TObject*) { ++exits; };
  for (auto [button, result] : {std::pair{"SpeedButton2", mrOk}, std::pair{"SpeedButton1", mrCancel}}) {
    // A copy is needed because C++17 does not let a lambda capture a structured binding.
    std::string b = button;
    host->Expect("F_Teste", [b](TForm& form) {
      EXPECT_EQ("Edit1", form.ActiveControl()->Name);
      UiDriver::Click(form, b);
      EXPECT_EQ(nullptr, form.ActiveControl());
      return mrNone;
    });
    EXPECT_EQ(result, f->ShowModal()) << button;
    // Puts the focus back for the second pass; without it no control would be active and Edit1
    // would have nothing to exit.
    f->SetActiveControl(f->Edit1);
  }
  EXPECT_EQ(2, exits);
}

TEST_F(BaseForms, Filter5IgnoresAFailedFocusMove) {
  auto* f = Create<TDescendant<nf::TFilter5>>(Application());
  f->Show();
  f->Edit1->OnExit = [](TObject*) { throw core::Exception("Valor inválido"); };
  UiDriver::Focus(*f->Edit1);
  UiDriver::Enter(*f);  // no error box: the failure of the move is ignored
  EXPECT_EQ(f->Edit1, f->ActiveControl());
  // Without an active control Enter does nothing at all.
  f->Edit1->OnExit = nullptr;
  // Edit1 is still active here, so its throwing OnExit had to be removed first or this call would
  // run it.
  f->SetActiveControl(nullptr);
  char32_t key = 13;
  // The handler is called directly so that the key can be read afterwards: it stays 13, which
  // means that Enter was not swallowed.
  f->FormKeyPress(f, key);
  EXPECT_EQ(13u, key);
  EXPECT_EQ(nullptr, f->ActiveControl());
  // The same failure on a base that does not ignore it reaches the error box.
  auto* g = Create<TDescendant<nf::TF_Single_Form5>>(Application());
  g->Show();
  g->Edit1->OnExit = [](TObject*) { throw core::Exception("Valor inválido"); };
  dialogs->Expect("Valor inválido", TMsgDlgType::mtError);
  UiDriver::Enter(*g);
}

// The menu item must have the effect of the button, and a form opened with Show is hidden, not
// destroyed, so Visible can still be read.
TEST_F(BaseForms, SairMenuItemClicksTheButtonAndModelessFormsHide) {
  auto* f = Create<nf::TF_Single_Form5>(Application());
  f->Show();
  EXPECT_TRUE(UiDriver::ClickMenu(*f, "Sair1"));
  EXPECT_FALSE(f->Visible());
}

}  // namespace
