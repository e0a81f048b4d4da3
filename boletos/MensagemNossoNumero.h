// The range check of boleto numbers ("nosso número"): before boletos are
// drawn, warn the user when the range the bank gave the account (or the
// bank) is ending or has ended. The warning is the window
// TF_MensagemNossoNumero; drawing goes on after the user closes it.
#pragma once
#include <string>

#include "platform/core/Variant.h"
#include "runtime/BaseForms.h"

namespace nf::boletos {

class TF_MensagemNossoNumero : public TF_Single_Form5 {
public:
  explicit TF_MensagemNossoNumero(ui::TComponent* owner);
  std::string className() const override { return "TF_MensagemNossoNumero"; }

  ui::TLabel* lblMensagem;    // the warning, red and centred
  ui::TLabel* lblObservacao;  // how to switch the warning off
  ui::TButton* btnOk;
  // The account the window warns about.
  core::Variant SeqNumeroConta;

  void btnOkClick(ui::TObject* Sender);
};

// Reads the bank's numbering and the account's range (bank code and account
// sequence as the caller holds them) and shows the warning when the range
// has ended or, for an account that asks for it, is ending. True when the
// range is exhausted (the next number lies past its end). Any failure while
// reading or showing is swallowed: the answer is then what was known so far.
bool VerificarFaixaNossoNumero(const core::Variant& banco, const core::Variant& conta);

}  // namespace nf::boletos
