// The bank slip the boleto form generates on the demo's road: invoice 997
// (in typing, listed last) with one receivable of another company of the
// group, whose default charge account has no remittance type, so the
// manager's send hands it to the boleto form. The account is still in
// homologation (the form records its configuration and says so), and the
// demo user's emission mode is 'V', so the merged slips are opened, never
// printed.
//
// While the object lives the homologation key's cipher has a key (the
// setting's, or one made for the run); when it goes, that is undone.
#pragma once
#include <memory>
#include <ostream>
#include <string>

#include "platform/db/Backend.h"

namespace host {

inline constexpr int kNotaBoletoGeradoDemonstracao = 6;     // SEQUENCIAL_NOTA_SAIDA and ID_NOTA_FISCAL of 997
inline constexpr int kTituloBoletoGeradoDemonstracao = 6001;  // its receivable

class DemoBoletos {
public:
  // Puts invoice 997 back in typing and its receivable without slip, and
  // writes the company, account and homologation rows it needs.
  explicit DemoBoletos(const std::string& databasePath);
  ~DemoBoletos();
  DemoBoletos(const DemoBoletos&) = delete;
  DemoBoletos& operator=(const DemoBoletos&) = delete;

private:
  bool chaveDaExecucao_ = false;
};

// The stored slip of invoice 997 (file, origin, value, digitable line) and
// the merged file of the run, a line each.
void PrintDemoBoletoGerado(db::Connection& session, std::ostream& out);

}  // namespace host
