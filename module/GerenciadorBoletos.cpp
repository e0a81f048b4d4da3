#include "module/GerenciadorBoletos.h"

#include <memory>

#include "boletos/GerenciadorEDocBoleto.h"
#include "edoc/eDoc.h"
#include "platform/core/Exceptions.h"

namespace nf::modulo {

namespace {

// The tabs count as visible as the manager's own page predicates see them
// (TabVisible): the manager hides the tabs of the other document kinds.
class GerenciadorBoletos : public boletos::IGerenciadorEDocBoleto {
public:
  bool Existe() const override { return edoc::F_eDoc != nullptr; }
  bool Visivel() const override { return edoc::F_eDoc && edoc::F_eDoc->Visible(); }
  bool AbaNFeVisivel() const override { return edoc::F_eDoc && edoc::F_eDoc->TabSheetNFe->TabVisible; }
  bool AbaNFSeVisivel() const override { return edoc::F_eDoc && edoc::F_eDoc->TabSheetNFSe->TabVisible; }
  void exibirLog(const std::string& texto, ui::TColor cor) override {
    if (!edoc::F_eDoc)
      throw core::ENotAvailable("O passo exibirLog do gerenciador eDoc não está disponível nesta versão do módulo.");
    edoc::F_eDoc->exibirLog(texto, cor);
  }
};

}  // namespace

void RegistraGerenciadorBoletos() {
  boletos::RegistraGerenciadorEDocBoleto(std::make_shared<GerenciadorBoletos>());
}

}  // namespace nf::modulo
