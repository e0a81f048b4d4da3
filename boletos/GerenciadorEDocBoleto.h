// What the boleto form reads of the electronic fiscal documents manager
// (the module-wide F_eDoc): whether it exists and is showing, which of its
// two tabs the selection depends on are visible, and its progress log.
//
// The manager lives in edoc/, which this folder may not see: module/
// supplies the real view at load (RegistraGerenciadorEDocBoleto). Until
// then the placeholder answers that no manager exists, and a line written to
// its log raises core::ENotAvailable "O passo exibirLog do gerenciador eDoc
// não está disponível nesta versão do módulo.".
#pragma once
#include <memory>
#include <string>

#include "platform/ui/Component.h"

namespace nf::boletos {

class IGerenciadorEDocBoleto {
public:
  virtual ~IGerenciadorEDocBoleto() = default;
  // F_eDoc holds a manager form.
  virtual bool Existe() const = 0;
  // It exists and is showing.
  virtual bool Visivel() const = 0;
  // It exists and the tab (TabSheetNFe, TabSheetNFSe) is visible.
  virtual bool AbaNFeVisivel() const = 0;
  virtual bool AbaNFSeVisivel() const = 0;
  // One line of its progress log (TF_eDoc.exibirLog): bold unless black.
  virtual void exibirLog(const std::string& texto, ui::TColor cor) = 0;
};

// The view in use (the placeholder when none is registered); valid until
// the next registration.
IGerenciadorEDocBoleto& GerenciadorEDocBoleto();
// Takes shared ownership; nullptr restores the placeholder.
void RegistraGerenciadorEDocBoleto(std::shared_ptr<IGerenciadorEDocBoleto> gerenciador);

}  // namespace nf::boletos
