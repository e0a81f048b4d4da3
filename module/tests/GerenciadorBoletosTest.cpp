// The boleto form's view of the manager, as the module supplies it: the
// live manager form's existence, showing state, tabs and progress log.
#include <gtest/gtest.h>

#include "boletos/GerenciadorEDocBoleto.h"
#include "edoc/tests/NFeFixture.h"
#include "testkit/Raised.h"

namespace {

using nf::boletos::GerenciadorEDocBoleto;

class GerenciadorBoletosTest : public edoctest::NFeTest {};

TEST_F(GerenciadorBoletosTest, TheFormSeesTheLiveManagerAndWritesToItsLog) {
  auto& g = GerenciadorEDocBoleto();
  EXPECT_FALSE(g.Existe());
  EXPECT_FALSE(g.Visivel());
  EXPECT_EQ(testkit::Raised([&] { g.exibirLog("linha", ui::clRed); }),
            "O passo exibirLog do gerenciador eDoc não está disponível nesta versão do módulo.");
  SeedNFe(1);
  std::vector<std::string> log;
  AbreNFe(1, [&](nf::edoc::TF_eDoc& f) {
    EXPECT_TRUE(g.Existe());
    EXPECT_TRUE(g.Visivel());
    EXPECT_TRUE(g.AbaNFeVisivel());
    EXPECT_FALSE(g.AbaNFSeVisivel());
    g.exibirLog("Geração dos Boletos Concluída...", ui::clGreen);
    log = Log(f);
  });
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "Geração dos Boletos Concluída...|verde|negrito");
  EXPECT_FALSE(g.Existe());
  // Created but not shown: it exists, and is not showing.
  CriaGerenciador();
  EXPECT_TRUE(g.Existe());
  EXPECT_FALSE(g.Visivel());
  Libera();
}

}  // namespace
