// TF_Rel_DivergenciaHomologacao: the report of the divergences the last
// homologation check found (boletos/ValidacaoHomologacaoBoleto.h), shown in
// the module's preview window. The caller creates the form, runs
// Pr_ImprimeDivergenciaHomologacao and releases it; the report and its query
// are the form's and live as long as it.
#pragma once
#include <string>

#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "runtime/BaseForms.h"

namespace nf::boletos {

class TF_Rel_DivergenciaHomologacao : public TFilter {
public:
  explicit TF_Rel_DivergenciaHomologacao(ui::TComponent* owner);
  ~TF_Rel_DivergenciaHomologacao() override;
  std::string className() const override { return "TF_Rel_DivergenciaHomologacao"; }

  // The divergence rows of the last check with their company, bank, agency,
  // account and species, ordered by the changed value's label.
  db::TQuery Q_DivergenciaHomologacaoBoleto;
  report::TReport* ppR_DivergenciaHomologacao;
  report::TRImage* ppImageLogo;
  report::TRLabel* ppLabelTitulo;
  report::TRLabel* ppLabelUsuario;

  // Opens the query, sets the user and the title, and shows the report in
  // the preview window. Raises what the query or the preview raises.
  void Pr_ImprimeDivergenciaHomologacao();

  // Loads the company logo once, when the logo is visible; a logo that
  // cannot be loaded leaves the area empty.
  void ppR_DivergenciaHomologacaoBeforePrint(report::TReport& Sender);

private:
  void CriaRelatorio();
  bool logoCarregado_ = false;
};

}  // namespace nf::boletos
