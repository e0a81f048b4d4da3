// The Qt front end of the form model: every form of platform/ui appears as
// a window of Qt widgets, one widget per control, without code of its own.
//
// The model stays the one source of truth. What the user does on a widget
// (a click, a key, a pick in a list, a page tab) goes to the model as the
// headless drivers deliver it: through TApplication::Dispatch, then the
// message loop (ProcessMessages). Keys go to the form's KeyDown/KeyPress,
// so edits, the numeric edit, menus and short-cuts keep deciding in the
// model; the widgets never change their own text. What changes in the model
// reaches the widgets through its notices (platform/ui/Component.h): a
// notice marks the form, and the form is synced from the model when control
// comes back to the event loop (or at once after a delivered action).
//
// Windows: a form gets its window when it first shows (Show, or a modal run
// through ShowModal, which this front end hosts with a Qt event loop); the
// window hides when the form hides and goes when the form is freed.
// Closing a window asks the form to close (TForm::Close).
//
// Layout: aligned controls (Align top, bottom, left, right, client) dock in
// their parent as the original platform docks them; a control with a
// designed position (Left or Top set) sits there with its designed size;
// the others flow in creation order: a tool bar's buttons left to right,
// elsewhere one row each, a label and the control after it sharing a row.
// A size the model leaves at 0 is the widget's natural size.
//
// One front end per process, while a QApplication exists. Creating it
// installs the Qt dialog service and modal host (message boxes, file,
// folder and printer dialogs through Qt); destroying it closes its windows
// and restores the services that were installed before.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Component.h"
#include "platform/ui/Form.h"

class QWidget;
class QImage;

namespace ui::qt {

class FormView;
class FrontEndState;

class TQtFrontEnd : public IModelObserver {
public:
  TQtFrontEnd();
  ~TQtFrontEnd() override;
  TQtFrontEnd(const TQtFrontEnd&) = delete;
  TQtFrontEnd& operator=(const TQtFrontEnd&) = delete;

  // The live front end, or nullptr.
  static TQtFrontEnd* Instance();

  // The form's window, built on first use and kept in step with the form;
  // shown only while the form is.
  QWidget* Window(TForm& form);
  // The widget that renders a control (nullptr when none does yet), and the
  // control a widget renders (nullptr for widgets of no control).
  QWidget* Widget(const TComponent& c) const;
  TComponent* Control(const QWidget* w) const;

  // Brings every window in step with the model now.
  void Sync();
  // The form's window as a picture (built and laid out first when needed).
  QImage Grab(TForm& form);
  // Raises core::Exception "Não foi possível gravar o arquivo <path>" when
  // the picture cannot be written.
  void SavePng(TForm& form, const std::string& path);

  // A user action on `sender`: dispatched (failures reach OnException or the
  // error box, the silent abort is swallowed), then the message loop, then
  // the windows are synced and finished modal runs end.
  void Deliver(TObject* sender, const std::function<void()>& action);

  // Runs when a modal run has shown its window and before the user acts:
  // tests and the screenshot script drive the form from here. Whatever it
  // does is delivered like a user's action.
  std::function<void(TForm& form)> OnModalShown;

  // How many modal runs are going on now.
  int ModalDepth() const;

  void ModelChanged(TComponent& c, TModelChange what) override;

  // For the front end's own pieces.
  FrontEndState& State() { return *state_; }

private:
  std::unique_ptr<FrontEndState> state_;
};

}  // namespace ui::qt
