// The form model: ownership, creation order, the modal run, close actions,
// deferred release and the application's dispatch.
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "testkit/ScriptedUi.h"
#include "testkit/UiDriver.h"

using namespace ui;
using testkit::UiDriver;

namespace {

// Follows forms from creation to release, along with the dispatch, the queue of posted actions and
// the dialogs around them. Most tests use TLogForm, whose handlers write to one log and whose
// allowClose and action fields decide whether and how it closes. For a modal run the scripts are
// queued with host->Expect before ShowModal, and each one plays the user for one turn of the run.
// Expected dialogs are queued in the same way before the code that shows them. Releases and posted
// actions wait for ProcessMessages, so the state before and after that call can differ.
class UiModel : public testkit::UiTest {};

// A small form with two edits and an OK button, recording its events.
class TLogForm : public TForm {
public:
  explicit TLogForm(TComponent* owner) : TForm(owner) {
    Name = "F_Log";
    SetCaption("Log");
    Edit1 = new TEdit(this);
    Edit1->Name = "Edit1";
    Edit1->SetParent(this);
    Edit2 = new TEdit(this);
    Edit2->Name = "Edit2";
    Edit2->SetParent(this);
    OK = new TButton(this);
    OK->Name = "OK";
    // A click on this button sets the form's modal result, which is what ends a modal run without
    // an OnClick handler.
    OK->ModalResult = mrOk;
    OK->SetParent(this);
    // The handler is assigned in the constructor, so "create;" can reach the log only if OnCreate
    // runs after the constructor body has got this far.
    OnCreate = [this](TObject*) { log += "create;"; };
    OnShow = [this](TObject*) { log += "show;"; };
    OnActivate = [this](TObject*) { log += "activate;"; };
    OnHide = [this](TObject*) { log += "hide;"; };
    OnCloseQuery = [this](TObject*, bool& can) {
      log += "closequery;";
      // The answer goes back through the reference: false here stops the close before OnClose is
      // called.
      can = allowClose;
    };
    OnClose = [this](TObject*, TCloseAction& a) {
      log += "close;";
      a = action;
    };
  }
  std::string className() const override { return "TLogForm"; }
  TEdit* Edit1;
  TEdit* Edit2;
  TButton* OK;
  std::string log;
  // Tests and modal scripts change this field and action between close attempts; the defaults let
  // the form close by hiding.
  bool allowClose = true;
  TCloseAction action = TCloseAction::caHide;
};

class TProbe : public TForm {
public:
  explicit TProbe(TComponent* o);
  bool seenSelf = false;
};
// CreateForm receives this variable by reference. The probe compares it with itself in OnCreate,
// so seenSelf stays false if the variable is assigned only after the event.
TProbe* F_Probe = nullptr;
// Defined outside the class because the handler names F_Probe, which is declared after it.
TProbe::TProbe(TComponent* o) : TForm(o) {
  OnCreate = [this](TObject*) { seenSelf = (F_Probe == this); };
}

TEST_F(UiModel, CreateFormSetsTheVariableBeforeOnCreateRuns) {
  Application()->CreateForm(F_Probe);
  ASSERT_NE(nullptr, F_Probe);
  EXPECT_TRUE(F_Probe->seenSelf);
  EXPECT_EQ(Application(), F_Probe->Owner());
}

TEST_F(UiModel, OwnerKeepsComponentsInCreationOrderAndFreesThem) {
  auto* f = Create<TLogForm>(Application());
  ASSERT_EQ(3, f->ComponentCount());
  EXPECT_EQ("Edit1", f->Components(0)->Name);
  EXPECT_EQ("OK", f->Components(2)->Name);
  // The lookup ignores case, so "edit2" finds Edit2, and a name with no match gives null.
  EXPECT_EQ(f->Edit2, f->FindComponent("edit2"));
  EXPECT_EQ(nullptr, f->FindComponent("Nothing"));
  EXPECT_EQ("TEdit", f->Edit1->className());
  // Freeing a child must take it out of two lists, the owner's components and the parent's
  // controls, each going from 3 to 2. The form's Edit1 field still holds the old address and must
  // not be used from here on.
  f->Edit1->Free();
  EXPECT_EQ(2, f->ComponentCount());
  EXPECT_EQ(2, f->ControlCount());
  f->Free();
  EXPECT_EQ(nullptr, Application()->FindForm("F_Log"));
}

TEST_F(UiModel, ModalRunShowsActivatesFocusesAndReturnsTheButtonsResult) {
  auto* f = Create<TLogForm>(Application());
  host->Expect("F_Log", [](TForm& form) {
    auto& lf = static_cast<TLogForm&>(form);
    EXPECT_TRUE(lf.Visible());
    EXPECT_TRUE(lf.Modal());
    EXPECT_EQ(lf.Edit1, lf.ActiveControl());
    UiDriver::Click(*lf.OK);
    // Returning mrNone leaves in place the result the click has just set, so ShowModal returns
    // mrOk.
    return mrNone;
  });
  EXPECT_EQ(mrOk, f->ShowModal());
  // The close events come in a fixed order: the query first, then the choice of action, and the
  // hiding last, as a consequence of that action.
  EXPECT_EQ("create;show;activate;closequery;close;hide;", f->log);
  EXPECT_FALSE(f->Visible());
  EXPECT_FALSE(f->Modal());
}

TEST_F(UiModel, ModalRunGoesOnWhileCloseQueryRefusesOrCloseSaysNone) {
  auto* f = Create<TLogForm>(Application());
  f->allowClose = false;
  // Three turns of one run: the first close is refused by OnCloseQuery, the second passes the
  // query but gets caNone, and the third gets caHide and ends the run. The host is therefore
  // called three times for a single ShowModal.
  host->Expect("F_Log", [](TForm& form) { return mrOk; });
  host->Expect("F_Log", [](TForm& form) {
    auto& lf = static_cast<TLogForm&>(form);
    EXPECT_EQ(mrNone, lf.ModalResult());  // the refused close reset it
    lf.allowClose = true;
    lf.action = TCloseAction::caNone;
    return mrOk;
  });
  host->Expect("F_Log", [](TForm& form) {
    static_cast<TLogForm&>(form).action = TCloseAction::caHide;
    form.Close();  // modal: ends the run with Cancel
    return mrOk;
  });
  // The last script returns mrOk, but the Cancel set by its Close call is the result that stands.
  EXPECT_EQ(mrCancel, f->ShowModal());
  EXPECT_EQ(3u, host->Shown().size());
}

TEST_F(UiModel, ShowModalOfAVisibleFormIsRefused) {
  auto* f = Create<TLogForm>(Application());
  f->Show();
  try {
    f->ShowModal();
    FAIL() << "no error";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ("Erro interno do programa: Cannot make a visible window modal", e.Message());
  }
}

TEST_F(UiModel, CloseActionFreeReleasesAfterTheModalRunEnds) {
  TLogForm* f = Create<TLogForm>(Application());
  f->action = TCloseAction::caFree;
  host->Expect("F_Log", [](TForm& form) {
    form.SetModalResult(mrOk);
    return mrOk;
  });
  EXPECT_EQ(mrOk, f->ShowModal());
  // Callers read fields of a form after ShowModal returns, so caFree only marks the form for
  // release. It remains findable until messages run.
  EXPECT_TRUE(Application()->ReleasePending(f));
  EXPECT_NE(nullptr, Application()->FindForm("F_Log"));  // still readable after the run
  Application()->ProcessMessages();
  EXPECT_EQ(nullptr, Application()->FindForm("F_Log"));
}

TEST_F(UiModel, ReleaseInsideAHandlerFreesOnlyWhenMessagesRun) {
  TLogForm* f = Create<TLogForm>(Application());
  f->Show();
  // The button that owns this handler belongs to the form. Freeing the form at once would destroy
  // both while the handler is still running.
  f->OK->OnClick = [f](TObject*) {
    f->Release();
    EXPECT_EQ("F_Log", f->Name);  // the handler still runs on a live form
  };
  UiDriver::Click(*f->OK);  // the driver runs the message loop afterwards
  EXPECT_EQ(nullptr, Application()->FindForm("F_Log"));
}

TEST_F(UiModel, CloseOfAModelessFormRunsItsCloseAction) {
  struct Case {
    TCloseAction action;
    bool visibleAfter, freed;
  };
  for (Case c : {Case{TCloseAction::caHide, false, false}, Case{TCloseAction::caNone, true, false},
                 Case{TCloseAction::caFree, false, true}}) {
    auto* f = Create<TLogForm>(Application());
    f->action = c.action;
    f->Show();
    f->Close();
    // The caFree case needs this call, since the form is released only when messages run; the
    // other two cases are unaffected by it.
    Application()->ProcessMessages();
    if (c.freed) {
      EXPECT_EQ(nullptr, Application()->FindForm("F_Log"));
    } else {
      EXPECT_EQ(c.visibleAfter, f->Visible());
      // Every round uses the name F_Log, so a form left over from an earlier case would still be
      // found by FindForm when the caFree case expects null.
      f->Free();
    }
  }
}

TEST_F(UiModel, DispatchSwallowsTheSilentAbortAndReportsOtherFailures) {
  // One box is expected for the two dispatches that follow, because the abort must show nothing.
  dialogs->Expect("Falhou", TMsgDlgType::mtError, mrOk, "Notas Fiscais");
  Application()->Dispatch(nullptr, [] { core::Abort(); });
  Application()->Dispatch(nullptr, [] { throw core::Exception("Falhou"); });

  std::vector<std::string> seen;
  Application()->OnException = [&](TObject*, const core::Exception& e) {
    seen.push_back(e.ClassName() + ": " + e.Message());
  };
  Application()->Dispatch(nullptr, [] { throw core::EDatabaseError("ORA-00001"); });
  // A standard exception arrives at OnException as a core::Exception with the class name
  // "Exception" and its original text. The abort after it does not arrive, so three dispatches
  // leave two entries.
  Application()->Dispatch(nullptr, [] { throw std::runtime_error("plain"); });
  Application()->Dispatch(nullptr, [] { throw core::EAbort(); });
  EXPECT_EQ((std::vector<std::string>{"EDatabaseError: ORA-00001", "Exception: plain"}), seen);

  // A handler that fails itself falls back to the error box.
  Application()->OnException = [](TObject*, const core::Exception&) {
    throw core::Exception("no database");
  };
  // The box carries the handler's own failure, not the "first" that led to it.
  dialogs->Expect("no database", TMsgDlgType::mtError);
  Application()->Dispatch(nullptr, [] { throw core::Exception("first"); });
}

TEST_F(UiModel, PostedActionsRunInOrderIncludingThoseTheyPost) {
  std::string log;
  Application()->PostAction([&] {
    log += "a";
    // This action joins the end of the queue, behind "b", yet the same ProcessMessages call still
    // runs it: "a", "b", then "c".
    Application()->PostAction([&] { log += "c"; });
  });
  Application()->PostAction([&] { log += "b"; });
  EXPECT_EQ("", log);
  Application()->ProcessMessages();
  EXPECT_EQ("abc", log);
}

TEST_F(UiModel, ASecondClickPostedWhileTheFirstRunsReachesTheHandlerInsideIt) {
  // The shape of a print button: a guard flag, and a long job that lets
  // messages run.
  auto* f = Create<TLogForm>(Application());
  f->Show();
  bool busy = false;
  int runs = 0, refused = 0;
  // Without a modal result the click does nothing but run the handler under test.
  f->OK->ModalResult = mrNone;
  f->OK->OnClick = [&](TObject*) {
    if (busy) {
      ++refused;
      // The abort leaves the handler before the line that clears busy, so the flag stays set for
      // the outer run, and the dispatch drops the abort silently.
      core::Abort();
    }
    busy = true;
    ++runs;
    // The other click is delivered here, inside the running handler, and finds busy set. That
    // gives 1 run and 1 refusal; a later click finds the flag cleared and makes it 2 runs.
    Application()->ProcessMessages();
    busy = false;
  };
  UiDriver::PostClick(*f->OK);
  UiDriver::Click(*f->OK);
  EXPECT_EQ(1, runs);
  EXPECT_EQ(1, refused);
  UiDriver::Click(*f->OK);
  EXPECT_EQ(2, runs);
}

TEST_F(UiModel, WithoutServicesTheDialogAndModalHostSayTheyAreMissing) {
  SetDialogService(nullptr);
  SetModalHost(nullptr);
  try {
    MessageDlg("Oi", TMsgDlgType::mtInformation, mbOK);
    FAIL();
  } catch (const core::ENotAvailable& e) {
    EXPECT_EQ("No dialog service is installed to show the message \"Oi\"", e.Message());
  }
  auto* f = Create<TLogForm>(Application());
  try {
    f->ShowModal();
    FAIL();
  } catch (const core::ENotAvailable& e) {
    EXPECT_EQ("No modal host is installed to show the form F_Log", e.Message());
  }
  // The missing host is reported by an exception, and the failed call must not leave the form
  // showing.
  EXPECT_FALSE(f->Visible());
  // Puts back the fixture's scripted services that this test took out at its start.
  SetDialogService(dialogs);
  SetModalHost(host);
}

TEST_F(UiModel, MessageBoxFlagsMapToKindsButtonsAndResults) {
  dialogs->Expect("Data/hora do servidor é muito diferente do computador local.",
                  TMsgDlgType::mtWarning, mrOk, "Atenção");
  EXPECT_EQ(IDOK, Application()->MessageBox("Data/hora do servidor é muito diferente do computador local.",
                                            "Atenção", MB_ICONWARNING | MB_OK));
  dialogs->Expect("Deseja excluir registro?", TMsgDlgType::mtConfirmation, mrNo);
  EXPECT_EQ(mrNo, MessageDlg("Deseja excluir registro?", TMsgDlgType::mtConfirmation, mbYesNo));
  ASSERT_EQ(2u, dialogs->Shown().size());
  // Shown lists the dialogs in the order they appeared, so index 1 is the MessageDlg question and
  // index 0 the MessageBox warning. mbYesNo is the same set as mbYes | mbNo.
  EXPECT_EQ(mbYes | mbNo, dialogs->Shown()[1].Buttons);
  EXPECT_EQ(mbOK, dialogs->Shown()[0].Buttons);
}

TEST_F(UiModel, SaveDialogAddsTheDefaultExtension) {
  // The dialog lives on the stack, so it gets no owner that would try to free it as well.
  TSaveDialog d(nullptr);
  d.DefaultExt = "xlsx";
  // The queued answers are used up in order, one for each Execute. The first name has no extension
  // and gets ".xlsx", while "/tmp/x.csv" keeps its own. The third run returns false and leaves
  // FileName as the second run set it.
  dialogs->ExpectFile("/tmp/relatorio");
  dialogs->ExpectFile("/tmp/x.csv");
  dialogs->ExpectFile("");
  EXPECT_TRUE(d.Execute());
  EXPECT_EQ("/tmp/relatorio.xlsx", d.FileName);
  EXPECT_TRUE(d.Execute());
  EXPECT_EQ("/tmp/x.csv", d.FileName);
  EXPECT_FALSE(d.Execute());
  EXPECT_EQ("/tmp/x.csv", d.FileName);
}

}  // namespace
