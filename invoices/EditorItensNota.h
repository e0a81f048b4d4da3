// What the header editor asks of its billing, manual and return item
// editors besides the modal run of the base editor: the DIEF operations
// offered for the item, rebuilt whenever the item's ST value changes (the
// header's item lists call it from their value-change notices).
//
// The header editor creates each one (through invoices/Vizinhos.h), owns it
// and must outlive it.
#pragma once
#include <string>

#include "forms/DetailGrid5.h"

namespace nf::notas {

class TF_EditorItensNota : public TF_DetailGrid5 {
public:
  using TF_DetailGrid5::TF_DetailGrid5;

  // p_operacao: the operation letter of the item's CFOP ("S" outgoing);
  // p_localOperacao: its nature type ("DE" in state, "FE" other state, "EI"
  // export/import); p_valorImposto: the ST value concerned.
  virtual void configurarDief(const std::string& p_operacao, const std::string& p_localOperacao,
                              double p_valorImposto) = 0;
};

}  // namespace nf::notas
