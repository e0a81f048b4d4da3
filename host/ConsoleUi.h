// nfhost's console stand-ins for the dialog service and the modal host: each
// box and each modal form they are asked to show is printed to a stream, and
// answered from a preset (by message text or form name) or by a default.
//
// Defaults: a message box answers its first button in the order OK, Yes, No,
// Cancel (so an information box is acknowledged and a question is answered
// Yes); a file, folder or printer dialog is cancelled; a modal form ends with
// mrCancel, which is what closing the window does.
#pragma once
#include <iosfwd>
#include <map>
#include <string>

#include "platform/ui/Dialogs.h"

namespace nfhost {

class ConsoleDialogService : public ui::IDialogService {
public:
  // `out` must outlive the service.
  explicit ConsoleDialogService(std::ostream& out) : out_(out) {}
  // Answer for a box whose text is exactly `text`.
  void Preset(const std::string& text, int result) { presets_[text] = result; }

  int MessageBox(const ui::MessageRequest& request) override;
  bool FileDialog(const ui::FileDialogRequest& request, std::string& path) override;
  bool FolderDialog(const std::string& title, std::string& folder) override;
  bool PrinterDialog(ui::PrinterDialogRequest& request) override;

private:
  std::ostream& out_;
  std::map<std::string, int> presets_;
};

class ConsoleModalHost : public ui::IModalHost {
public:
  explicit ConsoleModalHost(std::ostream& out) : out_(out) {}
  // Modal result for a form of that name.
  void Preset(const std::string& formName, int modalResult) { presets_[formName] = modalResult; }
  void RunModal(ui::TForm& form) override;

private:
  std::ostream& out_;
  std::map<std::string, int> presets_;
};

}  // namespace nfhost
