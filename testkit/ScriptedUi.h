// Scripted stand-ins for the user: a modal host that runs one script step
// each time a modal form asks for the user (in the order forms open, nested
// modals included), and a dialog service that expects each message box in
// turn and answers it. Anything unexpected fails the running test.
//
// UiTest is the fixture that installs both (plus a fixed clock at
// 2026-03-02 10:00) and, when the test ends, checks every script was used
// and resets the application object.
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/DateTime.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

namespace testkit {

class ScriptedModalHost : public ui::IModalHost {
public:
  // A step: acts on the form and returns a modal result. The result is
  // applied only when the actions left ModalResult at 0 (a button that set
  // it, or Close, wins); 0 with nothing set fails the test.
  using Step = std::function<int(ui::TForm& form)>;
  void Expect(const std::string& formName, Step step = nullptr);
  // Just answer with a result.
  void ExpectResult(const std::string& formName, int modalResult);

  void RunModal(ui::TForm& form) override;

  // Names of the forms run, in order (one per step).
  const std::vector<std::string>& Shown() const { return shown_; }
  int Pending() const { return static_cast<int>(steps_.size()); }
  void VerifyDone();

private:
  struct Entry {
    std::string form;
    Step step;
  };
  std::deque<Entry> steps_;
  std::vector<std::string> shown_;
};

class ScriptedDialogs : public ui::IDialogService {
public:
  // The next box must show exactly `text`; it is answered with `answer`.
  void Expect(const std::string& text, int answer = ui::mrOk);
  // Also checks its kind and caption.
  void Expect(const std::string& text, ui::TMsgDlgType kind, int answer = ui::mrOk,
              const std::string& caption = "\x01");
  // The next box is a box with a check box showing `text`: it is answered
  // with `answer` and the check box left in `checkedAfter`.
  void ExpectCheck(const std::string& text, int answer, bool checkedAfter);
  // File and folder dialogs: the next one returns `path` ("" cancels).
  void ExpectFile(const std::string& path);
  void ExpectFolder(const std::string& folder);
  void ExpectPrinter(const std::string& printer);  // "" cancels

  int MessageBox(const ui::MessageRequest& request) override;
  bool FileDialog(const ui::FileDialogRequest& request, std::string& path) override;
  bool FolderDialog(const std::string& title, std::string& folder) override;
  bool PrinterDialog(ui::PrinterDialogRequest& request) override;
  int CheckMessageBox(ui::CheckMessageRequest& request) override;
  // Every box with a check box, as it was asked for (its first state).
  std::vector<ui::CheckMessageRequest> CheckBoxesShown;

  // Every box shown, in order.
  const std::vector<ui::MessageRequest>& Shown() const { return shown_; }
  std::vector<ui::FileDialogRequest> FileRequests;
  int Pending() const { return static_cast<int>(boxes_.size() + files_.size()); }
  void VerifyDone();

private:
  struct Box {
    std::string text;
    bool checkKind = false;
    ui::TMsgDlgType kind = ui::TMsgDlgType::mtInformation;
    std::string caption = "\x01";  // "\x01": not checked
    int answer = ui::mrOk;
    bool check = false;  // a box with a check box
    bool checkedAfter = false;
  };
  std::deque<Box> boxes_;
  std::deque<std::string> files_, folders_, printers_;
  std::vector<ui::MessageRequest> shown_;
};

class UiTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  std::shared_ptr<ScriptedModalHost> host = std::make_shared<ScriptedModalHost>();
  std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
  std::shared_ptr<core::FixedClock> clock;
};

}  // namespace testkit
