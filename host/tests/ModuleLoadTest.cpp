// The module loaded as a host loads it: this program does not link the
// module, so dlopen runs the load routine here, under the test's eyes.
#include <dirent.h>
#include <dlfcn.h>
#include <malloc.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/ModuleSession.h"
#include "platform/ui/Application.h"
#include "testkit/DbFixture.h"

#if defined(__SANITIZE_ADDRESS__)
#define NF_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NF_ASAN 1
#endif
#endif
#ifdef NF_ASAN
extern "C" size_t __sanitizer_get_current_allocated_bytes();  // the sanitizer's allocator interface
#endif

namespace {

// Bytes the program holds on the heap now (freed blocks in the sanitizer's
// quarantine not counted).
size_t LiveHeapBytes() {
#ifdef NF_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// What one load may leave on the heap: the sanitizer keeps about 2 KB of
// its own per load of an instrumented library; without it nothing stays.
#ifdef NF_ASAN
constexpr size_t kBytesPerLoad = 4096;
#else
constexpr size_t kBytesPerLoad = 256;
#endif

int OpenDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

// The start block creates the four search dialogs first, then the error
// window and the data module, as the application's components show.
TEST(ModuleLoad, TheStartBlockCreatesTheSearchDialogsBeforeTheErrorWindowAndTheDataModule) {
  const int antes = ui::Application()->ComponentCount();
  void* modulo = dlopen(NF_MODULE_PATH, RTLD_NOW);
  ASSERT_NE(modulo, nullptr) << dlerror();
  std::vector<std::string> nomes;
  for (int i = antes; i < ui::Application()->ComponentCount(); ++i)
    nomes.push_back(ui::Application()->Components(i)->Name);
  EXPECT_EQ(nomes, (std::vector<std::string>{"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5",
                                             "F_PesquisaGlobalXE", "F_Erro", "DataModule_Library"}));
  using LibExitFn = void (*)();
  auto libExit = reinterpret_cast<LibExitFn>(dlsym(modulo, "LibExit"));
  ASSERT_NE(libExit, nullptr);
  libExit();
  EXPECT_EQ(ui::Application()->ComponentCount(), antes);
  dlclose(modulo);
}

// A host that loads the module, hands it its session, ends it and unloads
// it, a hundred times in one process: each load runs the start block
// afresh, the library really leaves the process, and live memory, open
// descriptors and the session rows stay flat.
TEST(ModuleLoad, EachOfAHundredLoadsStartsAfreshAndLeavesNothingBehind) {
  testkit::DbFixtureOptions o;
  o.schemas = {"KORVA"};
  testkit::DbFixture fx(o);
  fx.Database().SetHandle(nullptr);
  fx.Database().SetDatabaseName("Fixture_Base");  // the module's Database1 is the only "Data_Base"
  const int antes = ui::Application()->ComponentCount();

  size_t memoriaBase = 0;
  int descritoresBase = 0;
  for (int ciclo = 1; ciclo <= 100; ++ciclo) {
    SCOPED_TRACE("cycle " + std::to_string(ciclo));
    fx.Exec("INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*LANGUAGE', '2', 1)");
    {
      host::ModuleSession modulo(NF_MODULE_PATH, fx.SharedSession());
      ASSERT_EQ(ui::Application()->ComponentCount(), antes + 6);
      EXPECT_EQ(ui::Application()->Components(antes)->Name, "F_PesquisaGlobal");
      EXPECT_EQ(fx.Count("KORVA.KORVA_SESSION"), 0);  // read and deleted by DBSync
      // A modeless invoice browser lives until the module unloads.
      auto exNotas = modulo.Export<void (*)(void*, bool)>("Ex_F_NotasFiscais");
      exNotas(nullptr, false);
      modulo.Exit();
    }
    ASSERT_EQ(dlopen(NF_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the module stayed mapped";
    EXPECT_EQ(ui::Application()->ComponentCount(), antes);
    if (ciclo == 10) {
      memoriaBase = LiveHeapBytes();
      descritoresBase = OpenDescriptors();
    }
  }
  EXPECT_EQ(OpenDescriptors(), descritoresBase);
  EXPECT_LT(LiveHeapBytes(), memoriaBase + 90 * kBytesPerLoad) << "live heap grew from " << memoriaBase;
}

}  // namespace
