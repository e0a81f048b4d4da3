// The dialog service (message boxes, file, folder and printer dialogs) and the
// modal host that ShowModal hands a form to. A process has one of each; tests
// install scripted ones (testkit/ScriptedUi.h), nfhost a console one. Until
// one is installed, the placeholders raise ENotAvailable naming the box or
// form they were asked to show.
//
// Message results are the original's: OK 1, Cancel 2, Abort 3, Retry 4,
// Ignore 5, Yes 6, No 7.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Component.h"

namespace ui {

class TForm;

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : uint16_t {
  mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8, mbAbort = 16, mbRetry = 32, mbIgnore = 64,
  mbAll = 128, mbNoToAll = 256, mbYesToAll = 512, mbHelp = 1024
};
using TMsgDlgButtons = uint16_t;
constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;

// Windows message-box flags the module passes to MessageBox.
enum : unsigned {
  MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5, MB_ICONERROR = 0x10, MB_ICONSTOP = 0x10,
  MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONEXCLAMATION = 0x30,
  MB_ICONINFORMATION = 0x40, MB_ICONASTERISK = 0x40, MB_DEFBUTTON2 = 0x100
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

struct MessageRequest {
  std::string Text;
  std::string Caption;  // "" for the platform's default title
  TMsgDlgType Kind = TMsgDlgType::mtInformation;
  TMsgDlgButtons Buttons = mbOK;
};

struct FileDialogRequest {
  enum Kind { Open, Save } kind = Open;
  std::string Title, Filter, DefaultExt, InitialDir, FileName;
};
struct PrinterDialogRequest {
  std::string PrinterName;  // in: the current printer; out: the chosen one
  int Copies = 1;
};

// A box with one check box under its text: the caller's box caption, text
// and buttons, the check box's caption and first state, and the geometry it
// was designed with (0: the host's own). The answer is the pressed button;
// the check box's state when the box closed goes back into Checked.
struct CheckMessageRequest {
  MessageRequest Message;
  std::string CheckCaption;
  bool Checked = false;
  int Height = 0, CheckWidth = 0, CheckTop = 0, CheckLeft = 0;
};

class IDialogService {
public:
  virtual ~IDialogService() = default;
  // Returns the pressed button's result (mrOk...).
  virtual int MessageBox(const MessageRequest& request) = 0;
  // True when confirmed; the chosen path goes into `path`.
  virtual bool FileDialog(const FileDialogRequest& request, std::string& path) = 0;
  virtual bool FolderDialog(const std::string& title, std::string& folder) = 0;
  virtual bool PrinterDialog(PrinterDialogRequest& request) = 0;
  // Returns the pressed button's result; request.Checked holds the check
  // box's final state. A service that has no such box raises ENotAvailable.
  virtual int CheckMessageBox(CheckMessageRequest& request);
};

class IModalHost {
public:
  virtual ~IModalHost() = default;
  // Lets the user act on a showing modal form; returns once the form's
  // ModalResult is not 0 (or raises).
  virtual void RunModal(TForm& form) = 0;
};

// The installed services (placeholders when none). Install takes shared
// ownership; nullptr restores the placeholder.
IDialogService& DialogService();
void SetDialogService(std::shared_ptr<IDialogService> service);
IModalHost& ModalHost();
void SetModalHost(std::shared_ptr<IModalHost> host);
// The installed ones themselves, to put back after a stretch that installs
// its own.
std::shared_ptr<IDialogService> CurrentDialogService();
std::shared_ptr<IModalHost> CurrentModalHost();

// The original's message routines.
int MessageDlg(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons, int helpCtx = 0);
void ShowMessage(const std::string& text);
// Windows-style box: flags are MB_* bits; returns IDOK...IDNO.
int MessageBoxFlags(const std::string& text, const std::string& caption, unsigned flags);
// A confirmation box with a check box (see CheckMessageRequest): the
// pressed button's result; `checked` goes in as the first state and comes
// back as the final one.
int MessageDlgCheck(const std::string& text, const std::string& caption, TMsgDlgType kind,
                    TMsgDlgButtons buttons, const std::string& checkCaption, bool& checked);
std::string MsgDlgTypeName(TMsgDlgType t);  // "Warning", "Error", "Information"...
std::string MsgDlgButtonsText(TMsgDlgButtons b);  // "Yes,No,Cancel"

// Dialog components of the forms.
class TOpenDialog : public TComponent {
public:
  explicit TOpenDialog(TComponent* owner) : TComponent(owner) {}
  std::string className() const override { return "TOpenDialog"; }
  std::string FileName, Filter, DefaultExt, InitialDir, Title;
  virtual bool Execute();
};
class TSaveDialog : public TOpenDialog {
public:
  explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}
  std::string className() const override { return "TSaveDialog"; }
  bool Execute() override;
};
class TPrintDialog : public TComponent {
public:
  explicit TPrintDialog(TComponent* owner) : TComponent(owner) {}
  std::string className() const override { return "TPrintDialog"; }
  std::string PrinterName;
  int Copies = 1;
  bool Execute();
};
// The folder picker (SelectDirectory).
bool SelectDirectory(const std::string& caption, std::string& folder);

}  // namespace ui
#pragma GCC visibility pop
