// Scripted modal host, scripted dialogs and the UI fixture.
#include "testkit/ScriptedUi.h"

#include "platform/ui/Application.h"
#include "platform/ui/Translation.h"

namespace testkit {

// Plays the user's part by working through queues of scripted answers that the test fills
// beforehand. Each form, box or dialog the application opens takes the front entry of its queue,
// is compared with it and gets its answer. A mismatch or an empty queue records a test failure but
// still returns an answer, so the application code can carry on and unwind. The fixture installs
// the scripted objects, clock and language before a test, and afterwards reports unused entries
// and undoes the set-up.
void ScriptedModalHost::Expect(const std::string& formName, Step step) {
  steps_.push_back({formName, std::move(step)});
}

void ScriptedModalHost::ExpectResult(const std::string& formName, int modalResult) {
  Expect(formName, [modalResult](ui::TForm&) { return modalResult; });
}

void ScriptedModalHost::RunModal(ui::TForm& form) {
  shown_.push_back(form.Name);
  if (steps_.empty()) {
    ADD_FAILURE() << "Unexpected modal form " << form.Name << " (\"" << form.Caption() << "\")";
    form.SetModalResult(ui::mrCancel);
    return;
  }
  // The entry leaves the queue before its step runs, because a step may open another modal form,
  // which re-enters this method and must find its own entry at the front. A form with the wrong
  // name uses up its entry too.
  Entry e = std::move(steps_.front());
  steps_.pop_front();
  if (e.form != form.Name) {
    ADD_FAILURE() << "Expected modal form " << e.form << ", but " << form.Name << " was shown";
    form.SetModalResult(ui::mrCancel);
    return;
  }
  // An entry without a step counts as answering mrOk.
  int r = e.step ? e.step(form) : ui::mrOk;
  // The message loop runs between the user's actions.
  ui::Application()->ProcessMessages();
  // Read only after the message loop, so a result set by the step's own clicks or by a posted
  // action wins over r. A step may thus return mrNone if it pressed a button that closes the form.
  if (form.ModalResult() == ui::mrNone) {
    if (r == ui::mrNone) {
      ADD_FAILURE() << "Script step for " << form.Name << " ended without a modal result";
      r = ui::mrCancel;
    }
    form.SetModalResult(r);
  }
}

void ScriptedModalHost::VerifyDone() {
  for (const Entry& e : steps_) ADD_FAILURE() << "Modal form " << e.form << " was expected but never shown";
  // Emptying the queue means a second call does not report the same leftovers again.
  steps_.clear();
}

void ScriptedDialogs::Expect(const std::string& text, int answer) {
  Box b;
  b.text = text;
  b.answer = answer;
  boxes_.push_back(b);
}

void ScriptedDialogs::Expect(const std::string& text, ui::TMsgDlgType kind, int answer,
                             const std::string& caption) {
  Box b;
  b.text = text;
  b.checkKind = true;
  b.kind = kind;
  b.answer = answer;
  b.caption = caption;
  boxes_.push_back(b);
}

void ScriptedDialogs::ExpectCheck(const std::string& text, int answer, bool checkedAfter) {
  Box b;
  b.text = text;
  b.answer = answer;
  b.check = true;
  b.checkedAfter = checkedAfter;
  boxes_.push_back(b);
}

int ScriptedDialogs::CheckMessageBox(ui::CheckMessageRequest& r) {
  shown_.push_back(r.Message);
  // The copy is taken before r.Checked is overwritten below, so it keeps the state the application
  // asked for.
  CheckBoxesShown.push_back(r);
  if (boxes_.empty()) {
    ADD_FAILURE() << "Unexpected message box with a check box \"" << r.Message.Text << "\"";
    return ui::mrCancel;
  }
  Box b = boxes_.front();
  boxes_.pop_front();
  EXPECT_EQ(b.text, r.Message.Text) << "message box text";
  EXPECT_TRUE(b.check) << "\"" << r.Message.Text << "\" has a check box the script did not expect";
  // The EXPECT checks do not stop the function, so the scripted state and answer are applied even
  // when the text differs.
  r.Checked = b.checkedAfter;
  return b.answer;
}

void ScriptedDialogs::ExpectFile(const std::string& path) { files_.push_back(path); }
void ScriptedDialogs::ExpectFolder(const std::string& folder) { folders_.push_back(folder); }
void ScriptedDialogs::ExpectPrinter(const std::string& printer) { printers_.push_back(printer); }

int ScriptedDialogs::MessageBox(const ui::MessageRequest& r) {
  shown_.push_back(r);
  if (boxes_.empty()) {
    ADD_FAILURE() << "Unexpected message box [" << ui::MsgDlgTypeName(r.Kind) << "] \"" << r.Text << "\"";
    // An unexpected box gets OK if it offers that button, otherwise Cancel.
    return (r.Buttons & ui::mbOK) ? ui::mrOk : ui::mrCancel;
  }
  Box b = boxes_.front();
  boxes_.pop_front();
  EXPECT_EQ(b.text, r.Text) << "message box text";
  EXPECT_FALSE(b.check) << "\"" << r.Text << "\" was expected with a check box";
  // Kind and caption are compared only for entries made by the overload that takes a kind. The
  // default caption is a marker rather than an empty string, so a test can still require an empty
  // caption.
  if (b.checkKind) {
    EXPECT_EQ(ui::MsgDlgTypeName(b.kind), ui::MsgDlgTypeName(r.Kind)) << "kind of \"" << r.Text << "\"";
    if (b.caption != "\x01") {
      EXPECT_EQ(b.caption, r.Caption) << "caption of \"" << r.Text << "\"";
    }
  }
  return b.answer;
}

bool ScriptedDialogs::FileDialog(const ui::FileDialogRequest& request, std::string& path) {
  FileRequests.push_back(request);
  if (files_.empty()) {
    ADD_FAILURE() << "Unexpected file dialog \"" << request.Title << "\"";
    return false;
  }
  std::string p = files_.front();
  files_.pop_front();
  // An empty answer cancels: the entry is used up and path keeps the caller's value. The folder
  // and printer dialogs work the same way.
  if (p.empty()) return false;
  path = p;
  return true;
}

bool ScriptedDialogs::FolderDialog(const std::string& title, std::string& folder) {
  if (folders_.empty()) {
    ADD_FAILURE() << "Unexpected folder dialog \"" << title << "\"";
    return false;
  }
  std::string f = folders_.front();
  folders_.pop_front();
  if (f.empty()) return false;
  folder = f;
  return true;
}

bool ScriptedDialogs::PrinterDialog(ui::PrinterDialogRequest& request) {
  if (printers_.empty()) {
    ADD_FAILURE() << "Unexpected printer dialog";
    return false;
  }
  std::string p = printers_.front();
  printers_.pop_front();
  if (p.empty()) return false;
  request.PrinterName = p;
  return true;
}

void ScriptedDialogs::VerifyDone() {
  // Four separate queues mean that order is checked among message boxes or among file dialogs, but
  // not between a box and a file dialog.
  for (const Box& b : boxes_) ADD_FAILURE() << "Message box \"" << b.text << "\" was expected but never shown";
  for (const std::string& f : files_) ADD_FAILURE() << "File dialog answer \"" << f << "\" never used";
  for (const std::string& f : folders_) ADD_FAILURE() << "Folder dialog answer \"" << f << "\" never used";
  for (const std::string& p : printers_) ADD_FAILURE() << "Printer dialog answer \"" << p << "\" never used";
  boxes_.clear();
  files_.clear();
  folders_.clear();
  printers_.clear();
}

void UiTest::SetUp() {
  ui::SetModalHost(host);
  ui::SetDialogService(dialogs);
  clock = std::make_shared<core::FixedClock>(core::EncodeDate(2026, 3, 2) + core::EncodeTime(10, 0, 0, 0));
  core::SetClock(clock);
  ui::ModuleLangDispatcher().SetActiveLanguage(1);
}

void UiTest::TearDown() {
  // Pending messages run while the scripts are still installed, so a box opened by a posted action
  // is matched with its entry before the leftovers are counted.
  ui::Application()->ProcessMessages();
  host->VerifyDone();
  dialogs->VerifyDone();
  ui::Application()->Reset();
  ui::ModuleLangDispatcher().SetActiveLanguage(1);
  // The global hooks are cleared last, after Reset, so that the application is reset with the
  // scripted objects still in place.
  ui::SetModalHost(nullptr);
  ui::SetDialogService(nullptr);
  core::SetClock(nullptr);
}

}  // namespace testkit
