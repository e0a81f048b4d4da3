// The pre-printed invoice of the demo: a second company that issues no
// NF-e (UTILIZA_NFE 0) and prints its invoices on a paper form, one invoice
// of it in typing on an order category whose stored layout prints it, and a
// road of its own through the browser and the manager's print panel.
//
// The road walks on its own answers (the company's browser and manager are
// the same windows as the first road's, which answer them for that road),
// and its printer writes the PDF the printer would get into the data folder.
// Each run puts the invoice back in typing, so the road can be walked again.
#pragma once
#include <ostream>
#include <string>

#include "host/Demo.h"

namespace host {

inline constexpr int kEmpresaFormularioDemonstracao = 2;
inline constexpr int kNotaFormularioDemonstracao = 90;  // ID_NOTA_FISCAL and SEQUENCIAL_NOTA_SAIDA
inline constexpr int kNumeroFormularioDemonstracao = 2001;

// Seeds (again) the company, its layout and its invoice in typing.
void PreparaFormularioDemonstracao(db::Connection& session);

// The road, on the running module: the browser on the company, "e&Doc" on
// its invoice, "Imprime", the number confirmation; the page goes to `pdf`.
// Prints what it shows and what became of the invoice; a window left
// unanswered raises.
void ImprimeFormularioDemonstracao(ModuleSession& module, const std::string& pdf, std::ostream& out, bool verbose);

}  // namespace host
