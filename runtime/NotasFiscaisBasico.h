// The outgoing-invoice browser window used until the invoice unit installs
// its own creator (SetCriadorNotasFiscais): the window "Notas Fiscais" with
// its exit button, which can be shown modally and modeless (closing it then
// only hides it).
#pragma once
#include <string>

#include "runtime/BaseForms.h"

namespace nf::runtime {

class TF_NotasFiscais : public TF_Single_Form5 {
public:
  explicit TF_NotasFiscais(ui::TComponent* owner);
  std::string className() const override { return "TF_NotasFiscais"; }
};

}  // namespace nf::runtime
