// Emulation of the host database's objects that the pre-printed invoice
// and its layouts read: the amounts in words and the titles of a
// withholding-tax receipt. Registered by RegisterFormularioObjects
// (idempotent).
//   KORVA.EXTENSO_ESPANHOL (valor, codigo_indice)
//       the amount in Spanish words, upper case, then the currency (the
//       index's DESCRICAO, upper case) when there is one; cents as
//       "CON nn/100": 1234.5, "GUARANIES" -> "MIL DOSCIENTOS TREINTA Y
//       CUATRO CON 50/100 GUARANIES"
//   KORVA.EXTENSO_INGLES (valor, codigo_indice)
//       the same in English ("ONE THOUSAND TWO HUNDRED THIRTY-FOUR AND
//       50/100 GUARANIES")
//   KORVA_FIS.PKG_COMPROVANTE_RETENCAO_IVA.RETORNA_TITULOS_COMPROVANTE (id)
//       the receipt's title numbers in order, joined by ", "; NULL when none
// A NULL amount gives NULL.
#pragma once
#include <string>

namespace host::emulation {

std::string ExtensoEspanhol(double valor);
std::string ExtensoIngles(double valor);

void RegisterFormularioObjects();

}  // namespace host::emulation
