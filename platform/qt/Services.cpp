// Message boxes, file, folder and printer dialogs through Qt, and the modal
// host that runs a form's modal run in a Qt event loop.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFormLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "platform/core/Text.h"
#include "platform/report/Printers.h"
#include "platform/ui/Dialogs.h"
#include "platform/qt/Internal.h"

namespace ui::qt {

namespace {

QWidget* DialogParent() { return QApplication::activeWindow(); }

struct ButtonMap {
  TMsgDlgBtn model;
  QMessageBox::StandardButton qt;
  int result;
};
// In the order the boxes show them.
constexpr ButtonMap kButtons[] = {
    {mbYes, QMessageBox::Yes, mrYes},          {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},             {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort},    {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore}, {mbYesToAll, QMessageBox::YesToAll, mrYesToAll},
    {mbNoToAll, QMessageBox::NoToAll, mrNoToAll}, {mbHelp, QMessageBox::Help, mrNone},
};

// "Texto (*.txt)|*.txt|Todos (*.*)|*.*" as Qt's "Texto (*.txt);;Todos (*)".
QString QtFilter(const std::string& filter) {
  if (filter.empty()) return {};
  auto parts = core::SplitString(filter, "|");
  QStringList out;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string desc = parts[i];
    if (size_t open = desc.rfind('('); open != std::string::npos && desc.back() == ')') desc = core::Trim(desc.substr(0, open));
    std::string patterns = core::StringReplace(parts[i + 1], ";", " ", true);
    patterns = core::StringReplace(patterns, "*.*", "*", true);
    out << QString::fromStdString(desc + " (" + patterns + ")");
  }
  return out.join(";;");
}

class QtDialogService : public IDialogService {
public:
  int MessageBox(const MessageRequest& r) override { return Mostra(r, nullptr); }

  int CheckMessageBox(CheckMessageRequest& r) override {
    QCheckBox* check = new QCheckBox(QString::fromStdString(r.CheckCaption));
    check->setObjectName("CheckBox");
    check->setChecked(r.Checked);
    int resposta = Mostra(r.Message, check);
    r.Checked = ultimaMarca_;
    return resposta;
  }

  // The box; `check` (taken over by the box) sits under its text, and its
  // state when the box closed is kept in ultimaMarca_.
  int Mostra(const MessageRequest& r, QCheckBox* check) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (r.Kind) {
      case TMsgDlgType::mtWarning: icon = QMessageBox::Warning; break;
      case TMsgDlgType::mtError: icon = QMessageBox::Critical; break;
      case TMsgDlgType::mtInformation: icon = QMessageBox::Information; break;
      case TMsgDlgType::mtConfirmation: icon = QMessageBox::Question; break;
      case TMsgDlgType::mtCustom: break;
    }
    std::string title = r.Caption;
    if (title.empty()) title = r.Kind == TMsgDlgType::mtCustom ? Application()->Title : MsgDlgTypeName(r.Kind);
    QMessageBox box(icon, QString::fromStdString(title), QString::fromStdString(r.Text), QMessageBox::NoButton,
                    DialogParent());
    box.setObjectName("MessageBox");
    TMsgDlgButtons buttons = r.Buttons ? r.Buttons : TMsgDlgButtons{mbOK};
    QPushButton* all = nullptr;
    for (const ButtonMap& b : kButtons)
      if (buttons & b.model) box.addButton(b.qt);
    if (buttons & mbAll) all = box.addButton("&All", QMessageBox::AcceptRole);
    // Escape answers as closing the box does: Cancel, else No, else OK.
    for (TMsgDlgBtn esc : {mbCancel, mbNo, mbOK})
      if (buttons & esc) {
        for (const ButtonMap& b : kButtons)
          if (b.model == esc) box.setEscapeButton(b.qt);
        break;
      }
    if (check) box.setCheckBox(check);
    box.exec();
    if (check) ultimaMarca_ = check->isChecked();
    QAbstractButton* clicked = box.clickedButton();
    if (all && clicked == all) return mrAll;
    QMessageBox::StandardButton sb = box.standardButton(clicked);
    for (const ButtonMap& b : kButtons)
      if (b.qt == sb) return b.result;
    return mrCancel;
  }

  bool FileDialog(const FileDialogRequest& r, std::string& path) override {
    QFileDialog d(DialogParent(), QString::fromStdString(r.Title), QString::fromStdString(r.InitialDir),
                  QtFilter(r.Filter));
    d.setObjectName("FileDialog");
    d.setOption(QFileDialog::DontUseNativeDialog);
    if (r.kind == FileDialogRequest::Save) {
      d.setAcceptMode(QFileDialog::AcceptSave);
      d.setFileMode(QFileDialog::AnyFile);
      if (!r.DefaultExt.empty()) d.setDefaultSuffix(QString::fromStdString(r.DefaultExt));
    } else {
      d.setFileMode(QFileDialog::ExistingFile);
    }
    if (!r.FileName.empty()) d.selectFile(QString::fromStdString(r.FileName));
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
    path = d.selectedFiles().front().toStdString();
    return true;
  }

  bool FolderDialog(const std::string& title, std::string& folder) override {
    QFileDialog d(DialogParent(), QString::fromStdString(title), QString::fromStdString(folder));
    d.setObjectName("FolderDialog");
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setFileMode(QFileDialog::Directory);
    d.setOption(QFileDialog::ShowDirsOnly);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
    folder = d.selectedFiles().front().toStdString();
    return true;
  }

  // The printers CUPS knows, the current one first chosen, and the copies.
  bool PrinterDialog(PrinterDialogRequest& r) override {
    QDialog d(DialogParent());
    d.setObjectName("PrinterDialog");
    d.setWindowTitle("Imprimir");
    auto* form = new QFormLayout(&d);
    auto* printers = new QComboBox(&d);
    printers->setObjectName("Printers");
    printers->setEditable(true);
    for (const auto& dest : report::PrinterDestinations()) printers->addItem(QString::fromStdString(dest.name));
    if (!r.PrinterName.empty()) {
      int i = printers->findText(QString::fromStdString(r.PrinterName));
      if (i < 0) printers->addItem(QString::fromStdString(r.PrinterName)), i = printers->count() - 1;
      printers->setCurrentIndex(i);
    }
    auto* copies = new QSpinBox(&d);
    copies->setObjectName("Copies");
    copies->setRange(1, 999);
    copies->setValue(std::max(1, r.Copies));
    form->addRow("Impressora:", printers);
    form->addRow("Cópias:", copies);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    if (d.exec() != QDialog::Accepted || printers->currentText().isEmpty()) return false;
    r.PrinterName = printers->currentText().toStdString();
    r.Copies = copies->value();
    return true;
  }

private:
  bool ultimaMarca_ = false;
};

// A modal run: the form's window modal over the others, and a Qt event loop
// until the form has a modal result (or is freed).
class QtModalHost : public IModalHost {
public:
  explicit QtModalHost(FrontEndState& s) : s_(s) {}

  void RunModal(TForm& form) override {
    FormView& v = s_.EnsureView(form);
    FormWindow* w = v.Window();
    if (w->isVisible() && !w->isModal()) w->hide();
    w->setWindowModality(Qt::ApplicationModal);
    ShowWindow(v);
    QEventLoop loop;
    ModalRun run{&form, &loop};
    s_.modalRuns.push_back(&run);
    if (s_.fe.OnModalShown) {
      TQtFrontEnd* fe = &s_.fe;
      TForm* f = &form;
      ModalRun* r = &run;
      QTimer::singleShot(0, &loop, [fe, f, r] {
        if (r->formGone || !fe->OnModalShown) return;
        auto act = fe->OnModalShown;
        fe->Deliver(f, [act, f] { act(*f); });
      });
    }
    if (form.ModalResult() == mrNone) loop.exec();
    s_.modalRuns.erase(std::remove(s_.modalRuns.begin(), s_.modalRuns.end(), &run), s_.modalRuns.end());
    if (run.formGone) return;
    if (FormView* still = s_.ViewOf(&form); still && still->Window()) {
      // Qt takes a change of modality only while the window is hidden: one
      // that kept it would go on blocking the mouse of every other window.
      // The form decides next: it may show again (a refused close) or hide.
      still->Window()->hide();
      still->Window()->setWindowModality(Qt::NonModal);
      still->dirty = true;
      s_.ScheduleSync();
    }
    // The keys go back to the window below, as the mouse does.
    if (!s_.modalRuns.empty())
      if (FormView* below = s_.ViewOf(s_.modalRuns.back()->form); below && below->Window())
        below->Window()->activateWindow();
  }

private:
  FrontEndState& s_;
};

}  // namespace

void InstallServices(FrontEndState& state) {
  SetDialogService(std::make_shared<QtDialogService>());
  SetModalHost(std::make_shared<QtModalHost>(state));
}

void RemoveServices() {
  SetDialogService(nullptr);
  SetModalHost(nullptr);
}

}  // namespace ui::qt
