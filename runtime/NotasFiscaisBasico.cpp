// The built-in outgoing-invoice browser window.
#include "runtime/NotasFiscaisBasico.h"

namespace nf::runtime {

TF_NotasFiscais::TF_NotasFiscais(ui::TComponent* owner) : TF_Single_Form5(owner) {
  Name = "F_NotasFiscais";
  SetCaption("Notas Fiscais");
}

}  // namespace nf::runtime
