// The routines of the host's certificate forms that the module holds: the
// "DIVERSOS" decision, the observation line clean-up and the five ready-made
// footer blocks of the Quelmar, Verrasco and Palvera layouts. Each works on the
// form it is given (the form the layout received) and on the general
// routines; none opens, closes or pages the print job. Footers write on the
// form's RDprint1, every column offset by the form's Col.
//
// Failures are the datasets' and the database's own (a missing column raises
// the dataset's field-not-found error; a configuration read that fails
// propagates).
#pragma once
#include <string>

#include "platform/host/CertificadoInspecao.h"

namespace nf::certificados {

// Refreshes the consignee and destination range strings from the item
// dataset's current row and, at the first call after the host cleared
// ChecouDiversos, decides ImprimeDiversos (both pairs differ and more than one
// item) and sets ChecouDiversos.
void VerificaDiversos(host::TF_CertificadoInspecao& form);

// Line with every CR and LF among its first n characters replaced by a blank,
// n being the length of the line trimmed of blanks and control characters;
// the result is not trimmed. The form is not used.
std::string RemoveChar(const host::TF_CertificadoInspecao& form, const std::string& linha);
std::string RemoveChar(const host::TF_CertificadoInspecaoAvulsa& form, const std::string& linha);

// True when the site configuration's billing method is "METODO_C".
bool MetodoC();

void ImprimeTotaisGuiaTransitoQuelmar(host::TF_CertificadoInspecao& form);
void ImprimeTotaisGuiaTransitoVerrasco(host::TF_CertificadoInspecao& form);
void ImprimeTotaisGuiaTransitoDadosCertificado(host::TF_CertificadoInspecao& form);
void ImprimeTotaisGuiaTransitoPalvera(host::TF_CertificadoInspecao& form);
void ImprimeTotaisCertificadoSanitarioVerrasco(host::TF_CertificadoInspecao& form);

}  // namespace nf::certificados
