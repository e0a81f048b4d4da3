/*
 * Keeps the one registered view of the manager and answers with a placeholder while none is
 * registered, so callers get a reference and need no null test.
 */
#include "boletos/GerenciadorEDocBoleto.h"

#include "platform/core/Exceptions.h"

namespace nf::boletos {

namespace {

class SemGerenciador : public IGerenciadorEDocBoleto {
public:
  bool Existe() const override { return false; }
  bool Visivel() const override { return false; }
  bool AbaNFeVisivel() const override { return false; }
  bool AbaNFSeVisivel() const override { return false; }
  void exibirLog(const std::string&, ui::TColor) override {
    throw core::ENotAvailable("O passo exibirLog do gerenciador eDoc não está disponível nesta versão do módulo.");
  }
};

std::shared_ptr<IGerenciadorEDocBoleto>& Registrado() {
  // Built on first use, so a registration made during static initialisation already finds it.
  static std::shared_ptr<IGerenciadorEDocBoleto> g;
  return g;
}

}  // namespace

IGerenciadorEDocBoleto& GerenciadorEDocBoleto() {
  static SemGerenciador placeholder;
  return Registrado() ? *Registrado() : placeholder;
}

void RegistraGerenciadorEDocBoleto(std::shared_ptr<IGerenciadorEDocBoleto> gerenciador) {
  Registrado() = std::move(gerenciador);
}

}  // namespace nf::boletos
