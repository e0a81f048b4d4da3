// The return item stage of the demo's road: in the demo database a return
// invoice (number 999, listed last) of a supplier of another state, with one
// returned item of an interstate CFOP whose DIFAL is still to be worked out,
// and the supplier's DIFAL form. The road opens it from the browser, the
// header's return tab and its "&Modifica", and runs "Calcular" on the
// item's DIFAL page before saving it.
//
// The rows are put back as they were at every run, so that each run starts
// from the same return.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "platform/db/Backend.h"

namespace host {

inline constexpr int kNotaDevolucaoDemonstracao = 5;        // SEQUENCIAL_NOTA_SAIDA of the return (number 999)
inline constexpr int kItemDevolucaoDemonstracao = 905;      // its returned item

class DemoItemDevolucao {
public:
  explicit DemoItemDevolucao(const std::string& databasePath);
};

// The road's answers with the return's stage: the browser picks the return
// (row #5) after its other steps, and the item editor computes the DIFAL.
void AcrescentaRespostasItemDevolucao(std::vector<std::string>& respostas);

// The returned item's saved DIFAL, a line.
void PrintDemoItemDevolucao(db::Connection& session, std::ostream& out);

}  // namespace host
