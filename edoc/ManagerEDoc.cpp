// The placeholder of the manager form and the installed-form slot.
#include "edoc/ManagerEDoc.h"

#include "platform/core/Exceptions.h"

namespace nf::edoc {

namespace {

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
  std::vector<double> CTesMarcados() const override { Indisponivel("registrarSelecaoCTe"); }
  std::vector<double> ViagensMarcadas() const override { Indisponivel("registrarSelecaoViagem"); }
};

std::shared_ptr<IManagerEDoc>& Slot() {
  static std::shared_ptr<IManagerEDoc> slot;
  return slot;
}

}  // namespace

IManagerEDoc& ManagerEDoc() {
  static ManagerIndisponivel placeholder;
  return Slot() ? *Slot() : placeholder;
}

void SetManagerEDoc(std::shared_ptr<IManagerEDoc> manager) { Slot() = std::move(manager); }

}  // namespace nf::edoc
