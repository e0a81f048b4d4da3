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
// closing its window does. File, folder and printer dialogs are cancelled.
//
// A modal form's answer is the caption of the button (or check box) to
// click, or several such actions separated by ";" run in order until the
// form's run ends; "#N" makes row N (from 1) of the form's grid the current
// one. A form still open after its actions is closed. At a terminal the
// person gives the same actions one a line until the form ends, or presses
// Enter to close it. The form's grids and table views (columns, up to 20
// rows, the current one marked), its memos' text and the new lines of its
// rich-edit logs are printed when it shows (the logs and grids also after
// each action that changed them).
#pragma once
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
  // The button for `text`, or nullptr.
  const std::string* Find(const std::string& text) const;

private:
  std::map<std::string, std::string> answers_;
};

class ConsoleDialogService : public ui::IDialogService {
public:
  // `out`, `answers` and `terminal` (the person's input; nullptr when there is
  // no terminal) must outlive the service.
  ConsoleDialogService(std::ostream& out, const ConsoleAnswers& answers, std::istream* terminal = nullptr)
      : out_(out), answers_(answers), terminal_(terminal) {}

  int MessageBox(const ui::MessageRequest& request) override;
  bool FileDialog(const ui::FileDialogRequest& request, std::string& path) override;
  bool FolderDialog(const std::string& title, std::string& folder) override;
  bool PrinterDialog(ui::PrinterDialogRequest& request) override;

private:
  std::ostream& out_;
  const ConsoleAnswers& answers_;
  std::istream* terminal_;
};

class ConsoleModalHost : public ui::IModalHost {
public:
  ConsoleModalHost(std::ostream& out, const ConsoleAnswers& answers, std::istream* terminal = nullptr)
      : out_(out), answers_(answers), terminal_(terminal) {}
  void RunModal(ui::TForm& form) override;

private:
  std::ostream& out_;
  const ConsoleAnswers& answers_;
  std::istream* terminal_;
};

// The message-box buttons in `buttons`, by their English names ("Yes",
// "No", "OK"...), in the order the box shows them.
std::vector<std::string> NomesBotoes(ui::TMsgDlgButtons buttons);

}  // namespace nfhost
