// TF_HistoricoAlteracaoNFSaida ("Histórico de alterações Efetuadas..."): the
// changes recorded for one outgoing invoice, read only (the host writes
// them). A click on a column title sorts by that column.
#pragma once
#include <string>

#include "platform/db/Query.h"
#include "platform/ui/Grid.h"
#include "runtime/BaseForms.h"

namespace nf::notas {

class TF_HistoricoAlteracaoNFSaida : public TF_Single_Form5 {
public:
  explicit TF_HistoricoAlteracaoNFSaida(ui::TComponent* owner);
  ~TF_HistoricoAlteracaoNFSaida() override;
  std::string className() const override { return "TF_HistoricoAlteracaoNFSaida"; }

  // The invoice whose changes are shown (SEQUENCIAL_NOTA_SAIDA); set before
  // showing.
  double SequencialNota() const { return FSequencialNota; }
  void SetSequencialNota(double v) { FSequencialNota = v; }

  db::TQuery Q_Historico;
  db::TDataSource dsHistorico;
  ui::TDBGrid* DBGrid1;

  void FormShow(ui::TObject* Sender) override;
  void Q_HistoricoBeforeOpen(db::TDataSet& DataSet);
  void DBGrid1TitleClick(ui::TColumn& Column);

private:
  double FSequencialNota = 0;
};

}  // namespace nf::notas
