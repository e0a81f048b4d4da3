// User input to the model: keys, clicks, double clicks, context menus and
// the wheel on a form's widgets, caught before Qt hands them to the widgets.
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTabBar>
#include <QTimer>
#include <QWheelEvent>

#include "platform/qt/Internal.h"
#include "platform/report/Viewer.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/RadioButton.h"

namespace ui::qt {

// --- user input -------------------------------------------------------------------------------

namespace {

// Alt+letter: the control whose caption marks that letter acts as if clicked
// (a label focuses its focus control, a page tab shows its page).
bool Accelerate(TForm& form, TWinControl& parent, char32_t letter) {
  // Searches depth first in control order and stops at the first control that acts. The letter
  // must be upper case, as Key passes it. A match that cannot act, such as a label without a focus
  // control, does not end the search.
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* c = parent.Controls(i);
    auto* sheet = dynamic_cast<TTabSheet*>(c);
    // A page's tab takes its accelerator while the page is hidden.
    const bool shown = sheet ? sheet->TabVisible : c->Visible();
    // Skips the control's whole subtree too, so nothing inside a disabled panel answers.
    if (!shown || !c->Enabled()) continue;
    if (Accelerator(c->Caption()) == letter) {
      if (auto* l = dynamic_cast<TLabel*>(c)) {
        if (l->FocusControl && l->FocusControl->CanFocus()) {
          form.SetActiveControl(l->FocusControl);
          return true;
        }
      } else if (auto* t = dynamic_cast<TTabSheet*>(c)) {
        if (t->PageControl()) {
          t->PageControl()->SetActivePage(t);
          return true;
        }
      } else if (dynamic_cast<TButton*>(c) || dynamic_cast<TSpeedButton*>(c) || dynamic_cast<TToolButton*>(c) ||
                 dynamic_cast<TCheckBox*>(c) || dynamic_cast<TRadioButton*>(c)) {
        auto* w = dynamic_cast<TWinControl*>(c);
        // Focus moves before the click, so the control being left has its say first. If it keeps
        // the focus, the key counts as used but nothing is clicked.
        if (w && w->CanFocus() && !w->Focused() && !form.SetActiveControl(w)) return true;
        c->Click();
        return true;
      }
    }
    // Tests Visible() rather than shown: a hidden page can be reached by its tab, but the controls
    // on it cannot.
    if (auto* w = dynamic_cast<TWinControl*>(c); w && c->Visible())
      if (Accelerate(form, *w, letter)) return true;
  }
  return false;
}

// Returning true from eventFilter keeps the event from the widget, false lets Qt carry on. Widgets
// that belong to no form view are left alone throughout.
class InputFilter : public QObject {
public:
  explicit InputFilter(FrontEndState& s) : s_(s) {}

  bool eventFilter(QObject* obj, QEvent* ev) override {
    switch (ev->type()) {
      case QEvent::ShortcutOverride:
        // Keys of a form's window are the model's, never Qt short-cuts.
        if (s_.ViewOfWidget(obj)) {
          ev->accept();
          return true;
        }
        return false;
      case QEvent::KeyPress:
        if (FormView* v = s_.ViewOfWidget(obj)) {
          Key(*v, static_cast<QKeyEvent*>(ev));
          return true;
        }
        return false;
      // Swallowed because composed text would otherwise go straight into the widget, past the
      // model.
      case QEvent::KeyRelease:
      case QEvent::InputMethod:
        return s_.ViewOfWidget(obj) != nullptr;
      case QEvent::MouseButtonPress:
        if (FormView* v = s_.ViewOfWidget(obj)) return Press(*v, obj, static_cast<QMouseEvent*>(ev));
        return false;
      case QEvent::MouseButtonRelease:
        if (FormView* v = s_.ViewOfWidget(obj)) Release(*v, obj, static_cast<QMouseEvent*>(ev));
        return false;
      case QEvent::MouseButtonDblClick:
        if (FormView* v = s_.ViewOfWidget(obj)) return DoubleClick(*v, obj);
        return false;
      case QEvent::ContextMenu:
        if (FormView* v = s_.ViewOfWidget(obj)) {
          ContextMenu(*v, obj, static_cast<QContextMenuEvent*>(ev));
          return true;
        }
        return false;
      case QEvent::Wheel:
        if (FormView* v = s_.ViewOfWidget(obj)) return Wheel(*v, obj, static_cast<QWheelEvent*>(ev));
        return false;
      default: return false;
    }
  }

private:
  // Works out the virtual key and the character first, then delivers both as one action: KeyDown,
  // then either the Alt accelerator or KeyPress.
  void Key(FormView& v, QKeyEvent* e) {
    TForm* f = &v.Form();
    const int qk = e->key();
    const uint16_t vk = VirtualKey(qk);
    const TShiftState shift = Shift(e->modifiers());
    const bool ctrl = shift & ssCtrl, alt = shift & ssAlt;
    // A modifier pressed alone is not delivered; it reaches the model as the shift state of the
    // next key.
    if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) return;
    char32_t ch = 0;
    // Ctrl+letter becomes its control character: Ctrl+C gives 67 - 65 + 1 = 3.
    if (ctrl && !alt && qk >= Qt::Key_A && qk <= Qt::Key_Z) {
      ch = static_cast<char32_t>(qk - Qt::Key_A + 1);
    } else if (!ctrl && !alt) {
      if (qk == Qt::Key_Return || qk == Qt::Key_Enter) ch = 13;
      else if (qk == Qt::Key_Escape) ch = 27;
      else if (qk == Qt::Key_Backspace) ch = 8;
      else if (qk != Qt::Key_Tab && qk != Qt::Key_Backtab && qk != Qt::Key_Delete) {
        std::u32string t = e->text().toStdU32String();
        if (!t.empty() && t[0] >= 32 && t[0] != 127) ch = t[0];
      }
    }
    s_.PullClipboard();
    s_.fe.Deliver(f, [f, vk, shift, ch, alt, ctrl] {
      // KeyDown may set its key to 0 to consume it, which also stops the accelerator and KeyPress.
      // A key without a virtual code skips KeyDown but can still type its character.
      uint16_t k = vk;
      if (k) {
        f->KeyDown(k, shift);
        if (k == 0) return;
      }
      if (alt && !ctrl) {
        if (vk >= 'A' && vk <= 'Z') Accelerate(*f, *f, static_cast<char32_t>(vk));
        return;
      }
      if (ch) {
        char32_t c = ch;
        f->KeyPress(c);
      }
    });
  }

  bool Press(FormView& v, QObject* obj, QMouseEvent* e) {
    TControl* c = v.ControlAt(obj);
    pressFocused_ = nullptr;
    if (!c || c == &v.Form()) return false;
    // A page tab: the model changes the page (or refuses); the bar never
    // switches on its own.
    if (auto* bar = qobject_cast<QTabBar*>(obj); bar && dynamic_cast<TPageControl*>(c)) {
      auto* pc = static_cast<TPageControl*>(c);
      const int i = bar->tabAt(e->position().toPoint());
      if (e->button() == Qt::LeftButton && i >= 0)
        s_.fe.Deliver(pc, [pc, i] {
          if (pc->CanFocus() && !pc->Focused())
            if (TForm* f = pc->ParentForm(); f && !f->SetActiveControl(pc)) return;
          // Moving the focus may have run code that removed pages, so the index is checked again.
          if (i < pc->PageCount()) pc->SetActivePageIndex(i);
        });
      return true;
    }
    if (e->button() == Qt::MiddleButton) return true;  // no pasting of the selection
    if (e->button() != Qt::LeftButton) return false;
    auto* w = dynamic_cast<TWinControl*>(c);
    TForm* f = &v.Form();
    if (w && w->IsInputControl() && w->CanFocus() && f->ActiveControl() != w) {
      // The delivered action may close or free the form, so the view is looked up by address
      // before f is read again.
      s_.fe.Deliver(w, [f, w] { f->SetActiveControl(w); });
      // The control that had the focus kept it: the click does nothing.
      if (s_.ViewOf(f) != &v || f->ActiveControl() != w) return true;
    } else if (w && f->ActiveControl() == w) {
      // Tells Release that this click only moves the caret within a box that already had the
      // focus.
      pressFocused_ = w;
    }
    return false;
  }

  void Release(FormView& v, QObject* obj, QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    TControl* c = v.ControlAt(obj);
    auto* edit = dynamic_cast<TCustomEdit*>(c);
    if (!edit) return;
    // After the line edit has placed its own caret: the caret of a box that
    // already had the focus goes to the model, then the click.
    QPointer<QLineEdit> line = qobject_cast<QLineEdit*>(v.NodeOf(edit) ? v.NodeOf(edit)->widget.data() : nullptr);
    const bool caret = pressFocused_ == edit;
    TForm* f = &v.Form();
    FrontEndState* s = &s_;
    // A zero timer runs after the line edit has handled the release. By then the form or the
    // control may be gone, so both are looked up again, and the QPointer turns null if the widget
    // was deleted.
    QTimer::singleShot(0, qApp, [s, f, edit, line, caret] {
      FormView* view = s->ViewOf(f);
      if (!view || !line || !view->NodeOf(edit)) return;
      // With a selection the caret may stand at either end, so its start is used: dragging over
      // "cde" in "abcdef" gives start 2, length 3.
      int start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
      int length = line->hasSelectedText() ? static_cast<int>(line->selectedText().toStdU32String().size()) : 0;
      s->fe.Deliver(edit, [edit, start, length, caret] {
        // Set before Click, so that a click handler reads the new caret.
        if (caret) {
          edit->SetSelStart(start);
          edit->SetSelLength(length);
        }
        edit->Click();
      });
    });
  }

  bool DoubleClick(FormView& v, QObject* obj) {
    TControl* c = v.ControlAt(obj);
    if (!c || c == &v.Form()) return false;
    Node* n = v.NodeOf(c);
    if (n && (n->kind == Kind::Grid || n->kind == Kind::CxGrid)) return false;  // the view's own signal
    // Without a handler the widget keeps the event and does its usual double-click work.
    if (!c->OnDblClick) return false;
    s_.fe.Deliver(c, [c] { c->OnDblClick(c); });
    return true;
  }

  void ContextMenu(FormView& v, QObject* obj, QContextMenuEvent* e) {
    TControl* c = v.ControlAt(obj);
    TPopupMenu* menu = nullptr;
    // The nearest menu going up the parents wins, yet the clicked control is what PopupMenu
    // receives. With none found the event is still swallowed, so Qt's own edit menu does not
    // appear.
    for (TControl* k = c; k && !menu; k = k->Parent()) menu = k->PopupMenu;
    if (!menu) return;
    PopupMenu(s_, *menu, c, e->globalPos());
  }

  bool Wheel(FormView& v, QObject* obj, QWheelEvent* e) {
    auto* viewer = dynamic_cast<report::TppViewer*>(v.ControlAt(obj));
    if (!viewer) return false;
    // A usual wheel notch is 120, so one notch up scrolls by -3; a movement below 40 gives 0 and
    // is dropped.
    const int steps = -e->angleDelta().y() / 40;
    if (steps) s_.fe.Deliver(viewer, [viewer, steps] { viewer->ScrollBy(steps); });
    return true;
  }

  FrontEndState& s_;
  // Set by Press and read by the following Release; compared by address only, never dereferenced.
  TWinControl* pressFocused_ = nullptr;
};

}  // namespace

// The caller owns the filter, which keeps a reference to state, so state must outlive it.
std::unique_ptr<QObject> NewInputFilter(FrontEndState& state) { return std::make_unique<InputFilter>(state); }

}  // namespace ui::qt
