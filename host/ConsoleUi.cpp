// Console dialog service and modal host of nfhost.
#include "host/ConsoleUi.h"

#include <ostream>

#include "platform/ui/Form.h"

namespace nfhost {

namespace {
int DefaultAnswer(ui::TMsgDlgButtons b) {
  if (b & ui::mbOK) return ui::mrOk;
  if (b & ui::mbYes) return ui::mrYes;
  if (b & ui::mbNo) return ui::mrNo;
  if (b & ui::mbCancel) return ui::mrCancel;
  return ui::mrOk;
}

void PrintControls(std::ostream& out, const ui::TWinControl& parent, int depth) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    ui::TControl* c = parent.Controls(i);
    if (!c->Visible()) continue;
    out << std::string(2 * depth, ' ') << c->Name << " (" << c->className() << ")";
    if (!c->Caption().empty()) out << " \"" << c->Caption() << "\"";
    out << "\n";
    if (auto* w = dynamic_cast<ui::TWinControl*>(c)) PrintControls(out, *w, depth + 1);
  }
}
}  // namespace

int ConsoleDialogService::MessageBox(const ui::MessageRequest& r) {
  auto it = presets_.find(r.Text);
  int answer = it != presets_.end() ? it->second : DefaultAnswer(r.Buttons);
  out_ << "[" << ui::MsgDlgTypeName(r.Kind) << "]";
  if (!r.Caption.empty()) out_ << " " << r.Caption << ":";
  out_ << " " << r.Text << " (" << ui::MsgDlgButtonsText(r.Buttons) << ") -> " << answer << "\n";
  return answer;
}

bool ConsoleDialogService::FileDialog(const ui::FileDialogRequest& r, std::string&) {
  out_ << "[File dialog] " << r.Title << " -> cancelled\n";
  return false;
}

bool ConsoleDialogService::FolderDialog(const std::string& title, std::string&) {
  out_ << "[Folder dialog] " << title << " -> cancelled\n";
  return false;
}

bool ConsoleDialogService::PrinterDialog(ui::PrinterDialogRequest& r) {
  out_ << "[Printer dialog] " << r.PrinterName << " -> cancelled\n";
  return false;
}

void ConsoleModalHost::RunModal(ui::TForm& form) {
  auto it = presets_.find(form.Name);
  int result = it != presets_.end() ? it->second : ui::mrCancel;
  out_ << "[Form] " << form.Name << " \"" << form.Caption() << "\"\n";
  PrintControls(out_, form, 1);
  out_ << "  -> modal result " << result << "\n";
  form.SetModalResult(result);
}

}  // namespace nfhost
