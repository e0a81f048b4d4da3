// nfhost's console stand-ins for the dialog service and the modal host: each
// box and each modal form they are asked to show is printed to a stream and
// answered by a person at a terminal or by answers given beforehand.
//
// Answers are button captions, matched without the "&" accelerator mark and
// without regard to letter case; a message box also takes its buttons'
// Portuguese captions ("Sim", "Não", "Cancelar"...). An answer given for a
// box's text (Answer) wins; otherwise the person at the terminal is asked;
// with neither, a message box raises core::Exception naming the box, its
// buttons and how to answer it, and a modal form is closed (mrCancel), as
// closing its window does. File, folder and printer dialogs take the answer
// given for their title, else ask the person (Enter cancels), else are
// cancelled. A carriage return or line feed in a box's text is a line break.
//
// A modal form's answer is the caption of the button (or check box) to
// click (its component name also clicks it; captions shared by several
// controls are told apart as "Caption [N]"), or several such actions
// separated by ";" run in order until the form's run ends; "#N" makes row N
// (from 1) of the form's grid the current one; "Name=text" types the text
// into the edit or memo of that component name (or of the label captioned
// Name) or picks the combo's item with that text. A form still open after its actions is closed. At a terminal the
// person gives the same actions one a line until the form ends, or presses
// Enter to close it. The form's grids and table views (columns, up to 20
// rows, the current one marked), its memos' text and the new lines of its
// rich-edit logs are printed when it shows (the logs and grids also after
// each action that changed them).
#pragma once
#include <deque>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/Dialogs.h"

namespace nfhost {

// TEXT=BUTTON answers, from --answer options and --answers files.
class ConsoleAnswers {
public:
  // Takes "TEXT=BUTTON" (the last "=" separates them, so a text may hold
  // "="); raises core::Exception for text without "=".
  void Add(const std::string& textAndButton);
  // One answer a line; blank lines and lines starting with "#" are skipped.
  // Raises core::Exception when the file cannot be read.
  void AddFile(const std::string& path);
  // The button for `text`, or nullptr. A window's answer may fill fields
  // ("F_X=Edit1=text;OK"): for a text without an answer of its own, the
  // answer whose text is followed by "=" is taken, all of the rest being
  // its actions.
  const std::string* Find(const std::string& text) const;

  // The first box or window that went unanswered (or was answered with
  // none of its buttons, rows or fields) while the command ran: from then on
  // every box raises it again and every window is closed, and the command
  // ends with it and a non-zero exit. "" while none did.
  void Fail(const std::string& what) const;
  const std::string& Failure() const { return failure_; }

private:
  std::map<std::string, std::string> answers_;
  std::vector<std::string> raw_;
  mutable std::deque<std::string> tails_;
  mutable std::string failure_;
};

class ConsoleDialogService : public ui::IDialogService {
public:
  // `out`, `answers` and `terminal` (the person's input; nullptr when there is
  // no terminal) must outlive the service.
  // `portuguese`: the boxes' buttons are listed and echoed as a Portuguese
  // window shows them ("Sim", "Não", "Cancelar"); either language answers.
  ConsoleDialogService(std::ostream& out, const ConsoleAnswers& answers, std::istream* terminal = nullptr,
                       bool portuguese = true)
      : out_(out), answers_(answers), terminal_(terminal), portugues_(portuguese) {}

  int MessageBox(const ui::MessageRequest& request) override;
  bool FileDialog(const ui::FileDialogRequest& request, std::string& path) override;
  bool FolderDialog(const std::string& title, std::string& folder) override;
  bool PrinterDialog(ui::PrinterDialogRequest& request) override;
  // The box as MessageBox shows it, then its check box: the answer given
  // for the check box's caption ("1"/"0", "Sim"/"Não", "Yes"/"No"), else the
  // person types it (Enter keeps it), else it keeps its first state.
  int CheckMessageBox(ui::CheckMessageRequest& request) override;

private:
  // A file, folder or printer dialog: the answer given for its title, else
  // the person types it (Enter cancels); without either it is cancelled.
  bool Caminho(const std::string& kind, const std::string& title, std::string& value, const std::string& what);
  std::ostream& out_;
  const ConsoleAnswers& answers_;
  std::istream* terminal_;
  bool portugues_;
};

class ConsoleModalHost : public ui::IModalHost {
public:
  // `verbose`: each window's component tree is printed; otherwise only what
  // it says (its memos), its grids, logs and fields.
  ConsoleModalHost(std::ostream& out, const ConsoleAnswers& answers, std::istream* terminal = nullptr,
                   bool verbose = true)
      : out_(out), answers_(answers), terminal_(terminal), verbose_(verbose) {}
  void RunModal(ui::TForm& form) override;

private:
  // The answer of this run of the window: "NAME#K" for its K-th run (from
  // 1) when given, else "NAME".
  const std::string* AnswerForRun(const std::string& name);

  std::ostream& out_;
  const ConsoleAnswers& answers_;
  std::istream* terminal_;
  bool verbose_;
  std::map<std::string, int> runs_;
};

// The message-box buttons in `buttons`, by their English names ("Yes",
// "No", "OK"...) or their Portuguese captions, in the order the box shows
// them.
std::vector<std::string> NomesBotoes(ui::TMsgDlgButtons buttons, bool portuguese = false);

}  // namespace nfhost
