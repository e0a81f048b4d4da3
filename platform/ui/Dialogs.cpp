// The installed dialog service and modal host, their placeholders, and the
// message routines on top of them.
#include "platform/ui/Dialogs.h"

#include "platform/ui/Form.h"

namespace ui {

namespace {

// Routes message boxes and file, folder and printer dialogs through one replaceable service, and
// modal forms through one replaceable host. Each sits in a static shared pointer that starts as a
// placeholder whose methods throw ENotAvailable, and the setters put a placeholder back when given
// nullptr, so a slot is never empty. The message routines and dialog components build a request,
// pass it to the installed service and hand the answer back; the components change their own
// properties only when the user confirmed.
class MissingDialogService : public IDialogService {
public:
  int MessageBox(const MessageRequest& r) override {
    throw core::ENotAvailable("No dialog service is installed to show the message \"" + r.Text + "\"");
  }
  bool FileDialog(const FileDialogRequest&, std::string&) override {
    throw core::ENotAvailable("No dialog service is installed to show a file dialog");
  }
  bool FolderDialog(const std::string&, std::string&) override {
    throw core::ENotAvailable("No dialog service is installed to show a folder dialog");
  }
  bool PrinterDialog(PrinterDialogRequest&) override {
    throw core::ENotAvailable("No dialog service is installed to show a printer dialog");
  }
  int CheckMessageBox(CheckMessageRequest& r) override {
    throw core::ENotAvailable("No dialog service is installed to show the message \"" + r.Message.Text + "\"");
  }
};

class MissingModalHost : public IModalHost {
public:
  void RunModal(TForm& form) override {
    throw core::ENotAvailable("No modal host is installed to show the form " + form.Name);
  }
};

std::shared_ptr<IDialogService>& DialogSlot() {
  // A function-local static is built at the first call, so code running during static
  // initialisation can already reach the slot.
  static std::shared_ptr<IDialogService> s = std::make_shared<MissingDialogService>();
  return s;
}
std::shared_ptr<IModalHost>& HostSlot() {
  static std::shared_ptr<IModalHost> s = std::make_shared<MissingModalHost>();
  return s;
}

}  // namespace

// Not pure, so a service may leave this box out; MissingDialogService overrides it to report that
// no service is installed at all.
int IDialogService::CheckMessageBox(CheckMessageRequest& r) {
  throw core::ENotAvailable("This dialog service shows no check box in a message box (\"" + r.Message.Text + "\")");
}

int MessageDlgCheck(const std::string& text, const std::string& caption, TMsgDlgType kind, TMsgDlgButtons buttons,
                    const std::string& checkCaption, bool& checked) {
  CheckMessageRequest r;
  r.Message.Text = text;
  r.Message.Caption = caption;
  r.Message.Kind = kind;
  r.Message.Buttons = buttons;
  r.CheckCaption = checkCaption;
  r.Checked = checked;
  int resposta = DialogService().CheckMessageBox(r);
  // Copied back only after the service returns; if it throws, the caller's flag keeps its value.
  checked = r.Checked;
  return resposta;
}

// The slot may hold the only owner of the service, so a caller that must keep it across
// SetDialogService takes CurrentDialogService() instead, which shares ownership.
IDialogService& DialogService() { return *DialogSlot(); }
void SetDialogService(std::shared_ptr<IDialogService> service) {
  DialogSlot() = service ? std::move(service) : std::make_shared<MissingDialogService>();
}
std::shared_ptr<IDialogService> CurrentDialogService() { return DialogSlot(); }
IModalHost& ModalHost() { return *HostSlot(); }
std::shared_ptr<IModalHost> CurrentModalHost() { return HostSlot(); }
void SetModalHost(std::shared_ptr<IModalHost> host) {
  HostSlot() = host ? std::move(host) : std::make_shared<MissingModalHost>();
}

int MessageDlg(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons, int) {
  MessageRequest r;
  r.Text = text;
  r.Kind = kind;
  r.Buttons = buttons;
  return DialogService().MessageBox(r);
}

void ShowMessage(const std::string& text) {
  MessageRequest r;
  r.Text = text;
  r.Kind = TMsgDlgType::mtCustom;
  r.Buttons = mbOK;
  DialogService().MessageBox(r);
}

int MessageBoxFlags(const std::string& text, const std::string& caption, unsigned flags) {
  MessageRequest r;
  r.Text = text;
  r.Caption = caption;
  // The icon sits in bits 4 to 7 and the button set in bits 0 to 3. Flags 0x24 give 0x20 here,
  // mtConfirmation, and 0x04 below, mbYesNo; MB_DEFBUTTON2 (0x100) lies outside both masks.
  switch (flags & 0xF0) {
    case MB_ICONERROR: r.Kind = TMsgDlgType::mtError; break;
    case MB_ICONQUESTION: r.Kind = TMsgDlgType::mtConfirmation; break;
    case MB_ICONWARNING: r.Kind = TMsgDlgType::mtWarning; break;
    case MB_ICONINFORMATION: r.Kind = TMsgDlgType::mtInformation; break;
    default: r.Kind = TMsgDlgType::mtCustom; break;
  }
  switch (flags & 0x0F) {
    case MB_OKCANCEL: r.Buttons = mbOK | mbCancel; break;
    case MB_ABORTRETRYIGNORE: r.Buttons = mbAbort | mbRetry | mbIgnore; break;
    case MB_YESNOCANCEL: r.Buttons = mbYesNoCancel; break;
    case MB_YESNO: r.Buttons = mbYesNo; break;
    case MB_RETRYCANCEL: r.Buttons = mbRetry | mbCancel; break;
    default: r.Buttons = mbOK; break;
  }
  return DialogService().MessageBox(r);
}

std::string MsgDlgTypeName(TMsgDlgType t) {
  switch (t) {
    case TMsgDlgType::mtWarning: return "Warning";
    case TMsgDlgType::mtError: return "Error";
    case TMsgDlgType::mtInformation: return "Information";
    case TMsgDlgType::mtConfirmation: return "Confirmation";
    case TMsgDlgType::mtCustom: return "Custom";
  }
  // Reached only by a value outside the enumeration.
  return "Custom";
}

std::string MsgDlgButtonsText(TMsgDlgButtons b) {
  static const std::pair<TMsgDlgBtn, const char*> names[] = {
      {mbYes, "Yes"},     {mbNo, "No"},         {mbOK, "OK"},           {mbCancel, "Cancel"},
      {mbAbort, "Abort"}, {mbRetry, "Retry"},   {mbIgnore, "Ignore"},   {mbAll, "All"},
      {mbNoToAll, "NoToAll"}, {mbYesToAll, "YesToAll"}, {mbHelp, "Help"}};
  std::string out;
  // Names come out in table order, however the bits were combined: 11 is 1 + 2 + 8 and gives
  // "Yes,No,Cancel"; 0 gives an empty string.
  for (auto& [bit, name] : names)
    if (b & bit) out += (out.empty() ? "" : ",") + std::string(name);
  return out;
}

bool TOpenDialog::Execute() {
  FileDialogRequest r;
  r.kind = FileDialogRequest::Open;
  r.Title = Title; r.Filter = Filter; r.DefaultExt = DefaultExt; r.InitialDir = InitialDir;
  r.FileName = FileName;
  // The service works on a copy, so FileName stays as it was when the user cancels.
  std::string path = FileName;
  if (!DialogService().FileDialog(r, path)) return false;
  FileName = path;
  return true;
}

bool TSaveDialog::Execute() {
  FileDialogRequest r;
  r.kind = FileDialogRequest::Save;
  r.Title = Title; r.Filter = Filter; r.DefaultExt = DefaultExt; r.InitialDir = InitialDir;
  r.FileName = FileName;
  std::string path = FileName;
  if (!DialogService().FileDialog(r, path)) return false;
  // The original appends the default extension to a name without one.
  size_t slash = path.find_last_of('/');
  // Looking for the dot only after the last slash keeps a dotted folder from passing for an
  // extension: with DefaultExt "txt", "/a.b/report" has its last slash at 4, the search starts at
  // 5, and the result is "/a.b/report.txt".
  size_t name = slash == std::string::npos ? 0 : slash + 1;
  if (!DefaultExt.empty() && path.find('.', name) == std::string::npos) path += "." + DefaultExt;
  FileName = path;
  return true;
}

bool TPrintDialog::Execute() {
  PrinterDialogRequest r;
  r.PrinterName = PrinterName;
  r.Copies = Copies;
  // Printer and copies are taken over together, and only on confirmation.
  if (!DialogService().PrinterDialog(r)) return false;
  PrinterName = r.PrinterName;
  Copies = r.Copies;
  return true;
}

bool SelectDirectory(const std::string& caption, std::string& folder) {
  return DialogService().FolderDialog(caption, folder);
}

}  // namespace ui
