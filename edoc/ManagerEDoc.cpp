// The placeholder of the manager form, the registered provider and the
// override slot.
#include "edoc/ManagerEDoc.h"

#include "platform/core/Exceptions.h"

namespace nf::edoc {

namespace {

// Being noreturn, it lets the placeholder's overrides below have no return statement although they
// promise a value.
[[noreturn]] void Indisponivel(const std::string& passo) {
  throw core::ENotAvailable("O passo " + passo +
                            " do gerenciador eDoc não está disponível nesta versão do módulo.");
}

class ManagerIndisponivel : public IManagerEDoc {
public:
  std::string Caption() const override { Indisponivel("Caption"); }
  core::Variant EmpresaDocumentoCorrente() const override { Indisponivel("documentoCorrente"); }
  TRetornoManager converterSituacaoManager(const std::string&, double) override {
    Indisponivel("converterSituacaoManager");
  }
  // The step named in the message is the selection routine, not this method.
  std::vector<double> CTesMarcados() const override { Indisponivel("registrarSelecaoCTe"); }
  std::vector<double> ViagensMarcadas() const override { Indisponivel("registrarSelecaoViagem"); }
  void exibirLog(const std::string&, ui::TColor) override { Indisponivel("exibirLog"); }
};

// A function-local static is built on first use, so the slot is ready even when a provider
// registers itself during the static initialisation of another source file.
std::shared_ptr<IManagerEDoc>& Override() {
  static std::shared_ptr<IManagerEDoc> slot;
  return slot;
}

std::shared_ptr<IManagerEDoc>& Registered() {
  static std::shared_ptr<IManagerEDoc> slot;
  return slot;
}

}  // namespace

IManagerEDoc& ManagerEDocIndisponivel() {
  static ManagerIndisponivel placeholder;
  return placeholder;
}

// Resolved anew on each call, so clearing the override uncovers the registered provider at once,
// without registering it again.
IManagerEDoc& ManagerEDoc() {
  if (Override()) return *Override();
  if (Registered()) return *Registered();
  return ManagerEDocIndisponivel();
}

// Replacing the slot drops its share in the previous manager, which is destroyed if nobody else
// holds it.
void SetManagerEDoc(std::shared_ptr<IManagerEDoc> manager) { Override() = std::move(manager); }

void RegistraManagerEDoc(std::shared_ptr<IManagerEDoc> manager) { Registered() = std::move(manager); }

}  // namespace nf::edoc
