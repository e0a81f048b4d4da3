// The scripted user of the testkit: nested modal runs in opening order, and
// failures for whatever the script did not expect.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "testkit/ScriptedUi.h"
#include "testkit/UiDriver.h"

using namespace ui;
using testkit::UiDriver;

namespace {

// Tests the scripted user itself: steps queued on host answer modal forms and those on dialogs
// answer message boxes. One test opens a form from another's button; the other provokes mismatches
// and expects the failures they report.
class ScriptedUi : public testkit::UiTest {};

TForm* NewForm(const std::string& name) {
  auto* f = Create<TForm>(Application());
  f->Name = name;
  return f;
}

TEST_F(ScriptedUi, NestedModalFormsConsumeStepsInTheOrderTheyOpen) {
  TForm* outer = NewForm("F_Outer");
  TForm* inner = NewForm("F_Inner");
  auto* b = new TButton(outer);
  b->Name = "B_Abre";
  b->SetParent(outer);
  int innerResult = 0;
  // Runs inside the outer step's click, so F_Inner takes its step before F_Outer's has returned
  // mrOk.
  b->OnClick = [&](TObject*) { innerResult = inner->ShowModal(); };
  host->Expect("F_Outer", [](TForm& f) {
    UiDriver::Click(f, "B_Abre");
    return mrOk;
  });
  host->ExpectResult("F_Inner", mrYes);
  EXPECT_EQ(mrOk, outer->ShowModal());
  EXPECT_EQ(mrYes, innerResult);
  EXPECT_EQ((std::vector<std::string>{"F_Outer", "F_Inner"}), host->Shown());
}

TEST_F(ScriptedUi, AnUnexpectedFormOrBoxFailsTheTest) {
  TForm* f = NewForm("F_Surpresa");
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(mrCancel, f->ShowModal()), "Unexpected modal form F_Surpresa");
  // With a step queued for another form, the same f now fails as a mismatch instead of as
  // unexpected.
  host->ExpectResult("F_Outra", mrOk);
  EXPECT_NONFATAL_FAILURE(f->ShowModal(), "Expected modal form F_Outra, but F_Surpresa was shown");
  EXPECT_NONFATAL_FAILURE(ShowMessage("Oi"), "Unexpected message box [Custom] \"Oi\"");
  dialogs->Expect("Tchau");
  EXPECT_NONFATAL_FAILURE(ShowMessage("Oi"), "message box text");
  dialogs->Expect("Nunca");
  EXPECT_NONFATAL_FAILURE(dialogs->VerifyDone(), "Message box \"Nunca\" was expected but never shown");
}

}  // namespace
