// The module loaded as a host loads it: this program does not link the
// module, so dlopen runs the load routine here, under the test's eyes.
#include <dirent.h>
#include <dlfcn.h>
#include <malloc.h>

#include <atomic>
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
extern "C" {  // the sanitizer's allocator interface
size_t __sanitizer_get_allocated_size(const volatile void* p);
int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                              void (*onFree)(const volatile void*));
}
#endif

namespace {

#ifdef NF_ASAN
// The sanitizer adds an exit handler of its own, tied to no library, for
// every static the module registers for destruction, so glibc's list of exit
// handlers grows by one block (struct exit_function_list, 1040 bytes, never
// freed) per 32 such statics at each load. Those blocks are not the
// program's: the count leaves them out.
constexpr size_t kExitListBlock = 1040;
std::atomic<long long> liveBytes{0};
void OnMalloc(const volatile void*, size_t size) {
  if (size != kExitListBlock) liveBytes += static_cast<long long>(size);
}
void OnFree(const volatile void* p) {
  const size_t size = __sanitizer_get_allocated_size(p);
  if (size != kExitListBlock) liveBytes -= static_cast<long long>(size);
}
#endif

// What a load may leave on the heap: nothing of the program's own (a module
// object left behind would be kilobytes); under the sanitizer, a few hundred
// bytes of its bookkeeping besides the exit-list blocks.
#ifdef NF_ASAN
constexpr long long kBytesPerLoad = 1024;
#else
constexpr long long kBytesPerLoad = 256;
#endif

// Bytes the program holds on the heap now, from a first call on.
long long LiveHeapBytes() {
#ifdef NF_ASAN
  static const bool hooked = (__sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree), true);
  (void)hooked;
  return liveBytes;
#else
  return static_cast<long long>(mallinfo2().uordblks);
#endif
}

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
  o.loadAllSchemas = true;  // the invoice browser reads many schemas
  testkit::DbFixture fx(o);
  fx.Database().SetHandle(nullptr);
  fx.Database().SetDatabaseName("Fixture_Base");  // the module's Database1 is the only "Data_Base"
  const int antes = ui::Application()->ComponentCount();

  LiveHeapBytes();
  long long memoriaBase = 0;
  int descritoresBase = 0;
  for (int ciclo = 1; ciclo <= 100; ++ciclo) {
    SCOPED_TRACE("cycle " + std::to_string(ciclo));
    fx.ClearLog();  // the fixture's statement log is the test's, not the module's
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
    // The fixture keeps what the module sent for the test to read; that
    // copy is the test's, not the program's.
    fx.ClearLog();
    if (ciclo == 10) {
      memoriaBase = LiveHeapBytes();
      descritoresBase = OpenDescriptors();
    }
  }
  EXPECT_EQ(OpenDescriptors(), descritoresBase);
  EXPECT_LT(LiveHeapBytes(), memoriaBase + 90 * kBytesPerLoad) << "live heap grew from " << memoriaBase;
}

}  // namespace
