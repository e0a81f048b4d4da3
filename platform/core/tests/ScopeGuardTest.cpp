// The scope guard: runs however the scope ends, not once dismissed, in
// reverse order, and never lets its own failure hide the one that left the
// scope.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/core/ScopeGuard.h"

namespace {

// Checks when a guard runs its action and where a failure of that action goes. The action runs as
// the guard's scope ends, and counters, flags and logs captured by reference record it for the
// checks that follow. On a normal exit the failure reaches the caller; while an exception is
// leaving the scope it is dropped, since a second exception escaping a destructor during unwinding
// ends the program. ScopeGuard and UndoGuard are both held to this, and a final test covers the
// texts of EInternalError.
TEST(ScopeGuard, RunsOnNormalExitAndOnExceptionUnlessDismissed) {
  struct Case {
    const char* name;
    bool raise;
    bool dismiss;
    int runs;
  };
  const Case cases[] = {
      {"normal exit", false, false, 1},
      {"exception", true, false, 1},
      {"dismissed, normal exit", false, true, 0},
      {"dismissed, exception", true, true, 0},
  };
  for (const Case& c : cases) {
    int runs = 0;
    try {
      // Made inside the try block, so its scope has ended before the handler runs and before the
      // count is checked.
      core::ScopeGuard g([&] { ++runs; });
      if (c.dismiss) g.dismiss();
      if (c.raise) throw core::Exception("falhou");
    } catch (const core::Exception&) {
    }
    EXPECT_EQ(c.runs, runs) << c.name;
  }
}

// C++ destroys locals in reverse order of declaration, so later cleanup may rely on what earlier
// guards still hold.
TEST(ScopeGuard, GuardsOfOneScopeRunLastDeclaredFirst) {
  std::string log;
  {
    core::ScopeGuard a([&] { log += "a"; });
    core::ScopeGuard b([&] { log += "b"; });
  }
  EXPECT_EQ("ba", log);
}

TEST(ScopeGuard, AFailingActionDoesNotHideTheExceptionThatLeftTheScope) {
  bool nextRan = false;
  try {
    // Declared first and therefore destroyed last, after the failing guard, which shows that the
    // failure did not stop the unwinding.
    core::ScopeGuard next([&] { nextRan = true; });
    core::ScopeGuard failing([] { throw core::Exception("cleanup failed"); });
    throw core::EDatabaseError("ORA-00001");
  } catch (const core::Exception& e) {
    EXPECT_EQ("ORA-00001", e.Message());
  }
  EXPECT_TRUE(nextRan);  // the other guards still run
}

TEST(ScopeGuard, AFailingActionOnNormalExitReachesTheCaller) {
  try {
    core::ScopeGuard failing([] { throw core::Exception("cleanup failed"); });
  } catch (const core::Exception& e) {
    EXPECT_EQ("cleanup failed", e.Message());
    // The only way to pass: falling out of the try without an exception reaches the ADD_FAILURE
    // below.
    return;
  }
  ADD_FAILURE() << "the failure of the action was lost";
}

TEST(ScopeGuard, AGuardMadeDuringUnwindingStillTellsItsOwnScopesEnd) {
  // A destructor that runs because an exception is leaving: a guard it makes
  // ends its own scope normally, so the action's failure reaches the
  // destructor's handler instead of being dropped.
  std::string seen;
  struct Cleanup {
    std::string& seen;
    // A destructor is noexcept by default, so the failure has to be caught inside it. The guard
    // cannot simply ask whether an exception is in flight, because "outer" already is when the
    // guard is made; it must tell whether a new one is leaving its own scope.
    ~Cleanup() {
      try {
        core::ScopeGuard failing([] { throw core::Exception("inner cleanup"); });
      } catch (const core::Exception& e) {
        seen = e.Message();
      }
    }
  };
  try {
    Cleanup c{seen};
    throw std::runtime_error("outer");
  } catch (const std::exception& e) {
    EXPECT_STREQ("outer", e.what());
  }
  EXPECT_EQ("inner cleanup", seen);
}

// The two failing rows differ only in raise: with an exception under way the caller sees
// "ORA-00001", and without one it sees "undo failed".
TEST(UndoGuard, RunsWhenLeftUndismissedAndDropsItsFailureOnlyWhileAnExceptionTravels) {
  struct Case {
    const char* name;
    bool raise;
    bool dismiss;
    bool actionFails;
    int runs;
    const char* reported;  // the message that reaches the caller; "" for none
  };
  const Case cases[] = {
      {"undismissed, normal exit", false, false, false, 1, ""},
      {"undismissed, exception", true, false, false, 1, "ORA-00001"},
      {"dismissed, normal exit", false, true, false, 0, ""},
      {"dismissed, exception", true, true, false, 0, "ORA-00001"},
      {"failing action, exception", true, false, true, 1, "ORA-00001"},
      {"failing action, normal exit", false, false, true, 1, "undo failed"},
  };
  for (const Case& c : cases) {
    int runs = 0;
    std::string reported;
    try {
      core::UndoGuard g([&] {
        // Counted before the throw, so an action that fails still counts as run.
        ++runs;
        if (c.actionFails) throw core::Exception("undo failed");
      });
      if (c.dismiss) g.dismiss();
      if (c.raise) throw core::EDatabaseError("ORA-00001");
    } catch (const core::Exception& e) {
      reported = e.Message();
    }
    EXPECT_EQ(c.runs, runs) << c.name;
    EXPECT_EQ(c.reported, reported) << c.name;
  }
}

// Message carries the prefix shown to the user, while Detail keeps the bare text, which the report
// puts on a line of its own after its fixed wording.
TEST(InternalError, SaysItIsAFaultOfTheProgramAndKeepsTheDetail) {
  core::EInternalError e("No print job is open");
  EXPECT_EQ("Erro interno do programa: No print job is open", e.Message());
  EXPECT_EQ("No print job is open", e.Detail());
  EXPECT_EQ("EInternalError", e.ClassName());
  EXPECT_EQ("Ocorreu um erro interno do programa. Ele não foi causado pelo que foi digitado ou escolhido; "
            "informe o suporte, com as informações técnicas abaixo.\r\nNo print job is open",
            core::InternalErrorReport(e));
}

}  // namespace
