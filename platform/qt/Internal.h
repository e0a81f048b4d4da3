// The front end's private pieces: a form's view (its window and one node per
// control), the widget kinds, the layout, and the state the front end keeps.
// Nothing here is for the module or the hosts; they use FrontEnd.h.
#pragma once
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Component.h"
#include "platform/ui/Form.h"
#include "platform/qt/FrontEnd.h"

class QEventLoop;
class QMenuBar;
class QMenu;
class QTimer;

namespace ui {
class TMenuItem;
}

namespace ui::qt {

class GridModel;
class FormView;

enum class Kind {
  Generic, Container, Label, Button, SpeedButton, ToolButton, Edit, Memo, RichEdit, CheckBox,
  RadioButton, RadioGroup, ComboBox, LookupCombo, DBLookupCombo, Grid, CxGrid, ListView,
  PageControl, TabSheet, ToolBar, Panel, GroupBox, ScrollBox, Bevel, Image, Viewer
};

// One control of the model and the widget that renders it.
struct Node {
  TControl* control = nullptr;
  QPointer<QWidget> widget;
  // Where the widgets of the control's children go; nullptr when the
  // control holds none.
  QPointer<QWidget> client;
  Kind kind = Kind::Generic;
  GridModel* grid = nullptr;  // owned by the widget
  // What the widget was last built from, where rebuilding is dearer than
  // comparing (radio group items, list rows, combo items).
  std::string shape;
  std::vector<int> fit;  // a grid's column widths as its titles and first rows need
};

// The top-level window of a form.
class FormWindow : public QWidget {
public:
  explicit FormWindow(FormView* view);
  FormView* View() const { return view_; }
  void Detach() { view_ = nullptr; }

protected:
  void closeEvent(class QCloseEvent* e) override;
  void resizeEvent(class QResizeEvent* e) override;

private:
  FormView* view_;
};

class FrontEndState;

// A row of a vertical flow: a caption and its control, a run of buttons
// (wrapped at the width), or one control.
struct FlowRow {
  std::vector<TControl*> items;
  bool labelled = false;
  QSize size;
};

class FormView {
public:
  FormView(FrontEndState& state, TForm& form);
  ~FormView();

  TForm& Form() const { return form_; }
  FormWindow* Window() const { return window_; }
  QWidget* Client() const { return client_; }
  FrontEndState& State() const { return state_; }

  // Structure, properties and layout from the model.
  void Sync();
  void Relayout();
  bool dirty = true;
  bool placed = false;  // the window got its first size and position

  Node* NodeOf(const TComponent* c);
  const Node* NodeOf(const TComponent* c) const;
  // The control rendered by `w` or by the nearest widget above it.
  TControl* ControlAt(const QObject* w) const;
  // A control of the form was destroyed: its widget goes.
  void Forget(const TComponent* c);

  QSize NaturalSize(TControl& c);
  // What a windowed control's children need (n: its node; none for the form).
  QSize ContentSize(TWinControl& w, const Node* n);
  QSize WindowSize();

private:
  std::vector<FlowRow> FlowRows(const std::vector<TControl*>& flow, int width, int& labelW);
  int FlowWidth(const Node* n) const;
  void SyncChildren(TWinControl& parent, QWidget* client);
  void SyncMenuBar();
  void LayoutTree(TWinControl& parent, QWidget* client);

  FrontEndState& state_;
  TForm& form_;
  QPointer<FormWindow> window_;
  QPointer<class QScrollArea> scroll_;
  QPointer<QWidget> client_;
  QPointer<QMenuBar> menuBar_;
  std::string menuShape_;
  std::unordered_map<const TComponent*, Node> nodes_;
  std::unordered_map<const QObject*, TControl*> byWidget_;
};

struct ModalRun {
  TForm* form;
  QEventLoop* loop;
  bool formGone = false;
};

class FrontEndState {
public:
  explicit FrontEndState(TQtFrontEnd& fe) : fe(fe) {}
  TQtFrontEnd& fe;
  std::map<const TForm*, std::unique_ptr<FormView>> views;
  std::vector<ModalRun*> modalRuns;
  std::unique_ptr<QObject> filter;
  QPointer<QTimer> ticker;
  bool syncPending = false;
  bool formsChanged = true;
  std::string clipboard;  // what the model and the system clipboard last agreed on

  FormView* ViewOf(const TForm* f) const {
    auto it = views.find(f);
    return it == views.end() ? nullptr : it->second.get();
  }
  FormView& EnsureView(TForm& f);
  FormView* ViewOfWidget(const QObject* w) const;
  // Marks for a sync from the event loop.
  void ScheduleSync();
  void SyncDirty();
  void EndFinishedModalRuns();
  void PullClipboard();
  void PushClipboard();
};

// --- widgets (Widgets.cpp) ---------------------------------------------------------

// Builds the widget of a node's control under `parent` and wires its
// signals to the model.
void CreateWidget(FormView& view, Node& node, QWidget* parent);
// Copies the control's properties to its widget (only what differs).
void ApplyProperties(FormView& view, Node& node);
// The size of a control whose model size is 0: its widget's own.
QSize WidgetNaturalSize(FormView& view, Node& node);
// Whether the node's children flow left to right (tool bars).
bool FlowsHorizontally(const Node& node);

// Text of a caption for Qt: "&" marks the accelerator in both.
QString Caption(const std::string& text);
// The caption without its accelerator mark ("&Sair" -> "Sair", "&&" -> "&").
QString PlainCaption(const std::string& text);
// The accelerator letter of a caption (upper case), or 0.
char32_t Accelerator(const std::string& text);

// Shows a popup menu of the model at a screen position; what the user
// picks is delivered.
void PopupMenu(FrontEndState& state, class TPopupMenu& menu, TComponent* popupComponent, const QPoint& at);
// Fills a Qt menu with a model item's items (built when shown).
void FillMenu(FrontEndState& state, QMenu& menu, TMenuItem& item);
// A menu item or menu was freed: a menu open on screen no longer offers it.
void ForgetMenuItem(const TComponent* c);

// Shows a form's window (sized and placed the first time) and syncs it.
void ShowWindow(FormView& view);

// --- input (Input.cpp) ---------------------------------------------------------------

// The application-wide filter that turns a form's input events into the
// model's keys and clicks.
std::unique_ptr<QObject> NewInputFilter(FrontEndState& state);

// --- keys (Keys.cpp) -----------------------------------------------------------------

// The model's key code of a Qt key (0 when it has none) and the shift
// state of Qt modifiers.
uint16_t VirtualKey(int qtKey);
TShiftState Shift(Qt::KeyboardModifiers m);

// --- services (Services.cpp) ----------------------------------------------------------

void InstallServices(FrontEndState& state);
void RemoveServices();

}  // namespace ui::qt
