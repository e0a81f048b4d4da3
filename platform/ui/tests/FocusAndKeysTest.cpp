// Focus order, Tab, key preview, menu shortcuts, timers and translation.
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Translation.h"
#include "testkit/ScriptedUi.h"
#include "testkit/UiDriver.h"

using namespace ui;
using testkit::UiDriver;

namespace {

// Drives forms from the outside to check how focus and keys reach controls and menu items, how
// timers follow the clock, and how a translator rewrites captions. A test builds a form, often
// filled by Layout, shows it, sends keys through UiDriver and compares a log string or a list of
// names with the expected one. Handlers append to that log, so one comparison covers both what ran
// and in which order. The active language sits in a dispatcher outside the forms, which is how a
// change reaches a form that already exists.
class UiKeys : public testkit::UiTest {};

template <class T>
T* Add(TForm* f, TWinControl* parent, const std::string& name) {
  return Place<T>(*f, parent, name);
}

// Panel (A, B) then C; B hidden in some cases; a disabled D; a label.
struct Layout {
  TForm* form;
  TPanel* panel;
  TEdit *a, *b, *c, *d;
  explicit Layout(TForm* f) : form(f) {
    panel = Add<TPanel>(f, f, "Panel1");
    // B is created before A but gets the later tab position, so a focus order taken from creation
    // order would come out as B, A and fail the tests.
    b = Add<TEdit>(f, panel, "B");
    a = Add<TEdit>(f, panel, "A");
    a->SetTabOrder(0);
    b->SetTabOrder(1);
    Add<TLabel>(f, f, "Label1");
    c = Add<TEdit>(f, f, "C");
    d = Add<TEdit>(f, f, "D");
    // D is last and disabled, so the focus order has to end at C and Tab from C has to wrap to A.
    d->SetEnabled(false);
  }
};

std::vector<std::string> Names(const std::vector<TWinControl*>& v) {
  std::vector<std::string> out;
  for (auto* w : v) out.push_back(w->Name);
  return out;
}

TEST_F(UiKeys, FocusOrderFollowsTabOrderDepthFirstAndSkipsWhatCannotTakeFocus) {
  auto* f = Create<TForm>(Application());
  Layout l(f);
  f->Show();
  EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), Names(f->FocusOrder()));
  EXPECT_EQ(l.a, f->ActiveControl());
  // B stays visible and enabled here; clearing TabStop alone is enough to take it out of the
  // order.
  l.b->TabStop = false;
  EXPECT_EQ((std::vector<std::string>{"A", "C"}), Names(f->FocusOrder()));
  l.b->TabStop = true;
  // Only the panel is hidden. A and B keep their own settings, yet both must leave the order
  // because a parent they sit in is not shown.
  l.panel->SetVisible(false);
  EXPECT_EQ((std::vector<std::string>{"C"}), Names(f->FocusOrder()));
}

TEST_F(UiKeys, TabAndShiftTabWrapAndRunExitAndEnter) {
  auto* f = Create<TForm>(Application());
  Layout l(f);
  std::string log;
  // The handlers outlive the loop, so each captures its own copy of the pointer e and only a
  // reference to log.
  for (TEdit* e : {l.a, l.b, l.c}) {
    e->OnEnter = [&log, e](TObject*) { log += "+" + e->Name; };
    e->OnExit = [&log, e](TObject*) { log += "-" + e->Name; };
  }
  // The handlers are set before Show so that the first focus is logged too. Show gives "+A", the
  // three Tabs give "-A+B", "-B+C" and "-C+A", which is the wrap forward, and Shift+Tab gives
  // "-A+C", the wrap back.
  f->Show();
  UiDriver::Key(*f, VK_TAB);
  UiDriver::Key(*f, VK_TAB);
  UiDriver::Key(*f, VK_TAB);
  UiDriver::Key(*f, VK_TAB, ssShift);
  EXPECT_EQ("+A-A+B-B+C-C+A-A+C", log);
}

// An exit handler that clears the focus itself (a button it clicks does
// that) leaves the control once: its handler is not run again.
TEST_F(UiKeys, AnExitHandlerThatClearsTheFocusRunsOnce) {
  auto* f = Create<TForm>(Application());
  Layout l(f);
  f->Show();
  int saidas = 0;
  l.a->OnExit = [&](TObject*) {
    ++saidas;
    EXPECT_TRUE(f->SetActiveControl(nullptr));
  };
  // The handler has already cleared the focus when this outer call carries on. It still returns
  // true, because the focus ended where the call asked.
  EXPECT_TRUE(f->SetActiveControl(nullptr));
  EXPECT_EQ(saidas, 1);
  EXPECT_EQ(f->ActiveControl(), nullptr);
  // Moving elsewhere from inside the handler wins over the first move.
  ASSERT_TRUE(f->SetActiveControl(l.a));
  l.a->OnExit = [&](TObject*) {
    ++saidas;
    f->SetActiveControl(l.b);
  };
  // The outer move asks for C, but the handler has put the focus on B by then, so the call returns
  // false. The counter goes from 1 to 2: two moves away from A, one run of its exit handler.
  EXPECT_FALSE(f->SetActiveControl(l.c));
  EXPECT_EQ(saidas, 2);
  EXPECT_EQ(f->ActiveControl(), l.b);
}

TEST_F(UiKeys, FocusOnAHiddenOrDisabledControlIsRefused) {
  auto* f = Create<TForm>(Application());
  Layout l(f);
  f->Show();
  try {
    // SetFocus reports a refusal by throwing, unlike SetActiveControl, which returns false. The
    // focus must not have moved by the time the exception leaves.
    l.d->SetFocus();
    FAIL();
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ("Erro interno do programa: Cannot focus a disabled or invisible window", e.Message());
  }
  EXPECT_EQ(l.a, f->ActiveControl());
}

TEST_F(UiKeys, ShortcutsFireEnabledMenuItemsBeforeTheKeyPreview) {
  auto* f = Create<TForm>(Application());
  Layout l(f);
  auto* menu = new TPopupMenu(f);
  f->PopupMenu = menu;
  std::string log;
  TMenuItem* grava = menu->AddItem("Grava1", "&Grava", "Ctrl+S");
  TMenuItem* sair = menu->AddItem("Sair1", "&Sair", "Escape");
  grava->OnClick = [&](TObject*) { log += "grava;"; };
  sair->OnClick = [&](TObject*) { log += "sair;"; };
  f->KeyPreview = true;
  f->OnKeyDown = [&](TObject*, uint16_t& k, TShiftState) { log += "keydown " + std::to_string(k) + ";"; };
  f->OnKeyPress = [&](TObject*, char32_t& k) { log += "keypress " + std::to_string(int(k)) + ";"; };
  f->Show();
  UiDriver::ShortCut(*f, "Ctrl+S");
  UiDriver::ShortCut(*f, "Escape");
  // An enabled item consumes its shortcut, so the first two keys log no keydown. Once the item is
  // disabled the same Ctrl+S goes on to the form's OnKeyDown as 83, the code of 'S', and no
  // keypress follows.
  grava->Enabled = false;
  UiDriver::ShortCut(*f, "Ctrl+S");
  EXPECT_EQ("grava;sair;keydown 83;", log);
}

TEST_F(UiKeys, ShortcutTextsRoundTrip) {
  struct Case {
    const char* text;
    TShortCut sc;
    const char* back;
  };
  // The text read and the text written back are separate columns because writing uses short key
  // names: "Escape" is understood but comes back as "Esc", and "Ctrl+Delete" as "Ctrl+Del". A name
  // that matches no key gives 0.
  for (Case c : {Case{"Ctrl+S", ShortCut('S', ssCtrl), "Ctrl+S"}, Case{"Escape", VK_ESCAPE, "Esc"},
                 Case{"Alt+Enter", ShortCut(VK_RETURN, ssAlt), "Alt+Enter"},
                 Case{"Ctrl+Delete", ShortCut(VK_DELETE, ssCtrl), "Ctrl+Del"},
                 Case{"Insert", VK_INSERT, "Ins"}, Case{"Alt+F4", ShortCut(VK_F4, ssAlt), "Alt+F4"},
                 Case{"Nada", 0, ""}}) {
    EXPECT_EQ(c.sc, TextToShortCut(c.text)) << c.text;
    EXPECT_EQ(c.back, ShortCutToText(c.sc)) << c.text;
  }
}

TEST_F(UiKeys, TimersFireWhenTheInjectedClockPassesTheirInterval) {
  auto* f = Create<TForm>(Application());
  auto* t = new TTimer(f);
  t->SetInterval(500);
  int fired = 0;
  t->OnTimer = [&](TObject*) { ++fired; };
  // The clock counts in days, so milliseconds are divided by the 86400000 in a day. This is 499
  // ms, one short of the interval.
  clock->Advance(499.0 / 86400000.0);
  Application()->FireDueTimers();
  EXPECT_EQ(0, fired);
  // 499 + 1 reaches the 500 ms interval, and reaching it is enough to fire. ProcessMessages is
  // used this time to show that it runs due timers as well.
  clock->Advance(1.0 / 86400000.0);
  Application()->ProcessMessages();
  EXPECT_EQ(1, fired);
  clock->Advance(400.0 / 86400000.0);
  Application()->FireDueTimers();
  EXPECT_EQ(1, fired);  // the interval restarts when it fires
  t->SetEnabled(false);
  // A whole day passes, far beyond the interval, so only the disabled state can keep the count at
  // 1.
  clock->Advance(1.0);
  Application()->FireDueTimers();
  EXPECT_EQ(1, fired);
}

TEST_F(UiKeys, TimerHandlerFailuresGoThroughTheDispatch) {
  auto* t = new TTimer(Application());
  t->SetInterval(10);
  t->OnTimer = [](TObject*) { throw core::Exception("Falha no envio"); };
  // The expected box is registered first because it is asked for while FireDueTimers runs. The
  // exception must end in that box and not escape from FireDueTimers, or the test would fail.
  dialogs->Expect("Falha no envio", TMsgDlgType::mtError);
  clock->Advance(10.0 / 86400000.0);
  Application()->FireDueTimers();
}

// A form with a translator, as the translated bases are built.
class TTranslated : public TForm {
public:
  explicit TTranslated(TComponent* owner) : TForm(owner) {
    Name = "F_Translated";
    SetCaption("Relatorio");
    B_Sair = Add<TButton>(this, this, "B_Sair");
    B_Grava = Add<TButton>(this, this, "B_Grava");
    Menu1 = new TMainMenu(this);
    Sair1 = Menu1->AddItem("Sair1", "&Sair");
    siLang = new TsiLang(this);
    siLang->Name = "siLang_F_Translated";
    // The three texts stand in language order, 1 Portuguese, 2 Spanish and 3 English. This entry
    // supplies the form's own caption.
    siLang->Add("", "Caption", "Relatorio", "Reporte", "Report");
    siLang->Add("B_Sair", "Caption", "&Sair", "&Salir", "E&xit");
    siLang->Add("B_Sair", "Hint", "Fechar a janela", "Cierre la ventana", "Close the window");
    siLang->Add("Sair1", "Caption", "&Sair", "&Salir", "E&xit");
    siLang->Add("B_Grava", "Caption", "&Grava", "", "");
    // No component of this name is created, so applying a language has to pass over an entry
    // without a target.
    siLang->Add("B_Removido", "Caption", "x", "y", "z");
    // This text belongs to no component and is read through GetText. The trailing space is part of
    // the Portuguese text and must survive.
    siLang->AddString("IDS_0", "Listagem ", "Listado", "Report");
  }
  TButton* B_Sair;
  TButton* B_Grava;
  TMainMenu* Menu1;
  TMenuItem* Sair1;
  TsiLang* siLang;
};

TEST_F(UiKeys, TranslatedPartsFollowTheDispatchersLanguage) {
  // The language is chosen before the form exists, and no switch happens before the first check,
  // so the form has to pick up Spanish while it is being built.
  ModuleLangDispatcher().SetActiveLanguage(2);
  auto* f = Create<TTranslated>(Application());  // created under Spanish
  struct Case {
    int language;
    const char* caption;
    const char* sair;
    const char* hint;
    const char* grava;
    const char* ids0;
  };
  auto check = [&](const Case& c) {
    EXPECT_EQ(c.caption, f->Caption()) << c.language;
    EXPECT_EQ(c.sair, f->B_Sair->Caption()) << c.language;
    EXPECT_EQ(c.sair, f->Sair1->Caption) << c.language;
    EXPECT_EQ(c.hint, f->B_Sair->Hint) << c.language;
    EXPECT_EQ(c.grava, f->B_Grava->Caption()) << c.language;  // no text of its own: Portuguese
    EXPECT_EQ(c.ids0, f->siLang->GetText("IDS_0")) << c.language;
  };
  check({2, "Reporte", "&Salir", "Cierre la ventana", "&Grava", "Listado"});
  for (Case c : {Case{3, "Report", "E&xit", "Close the window", "&Grava", "Report"},
                 Case{1, "Relatorio", "&Sair", "Fechar a janela", "&Grava", "Listagem "}}) {
    ModuleLangDispatcher().SetActiveLanguage(c.language);
    check(c);
  }
  EXPECT_EQ("", f->siLang->GetText("IDS_9"));
  try {
    ModuleLangDispatcher().SetActiveLanguage(4);
    FAIL();
  } catch (const EComponentError& e) {
    EXPECT_EQ("Invalid language: 4", e.Message());
  }
  f->Free();  // the translator leaves the dispatcher
  // With the form gone, this switch would write to freed controls if its translator were still
  // registered.
  ModuleLangDispatcher().SetActiveLanguage(2);
}

}  // namespace
