// The module loaded as a host loads it: this program does not link the
// module, so dlopen runs the load routine here, under the test's eyes.
#include <dlfcn.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Application.h"

namespace {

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

}  // namespace
