/*
 * Keeps the detail datasets of a printed DACTE in step with the CT-e of the header row. The header
 * event compares that row's ID_CTE with the one remembered in the shared DacteConferencia and
 * reopens both detail queries when they differ or one is closed. ReiniciaExecucoes has to run
 * before each run, as it clears both the counter and the remembered CT-e.
 */
#include "edoc/DacteConferencia.h"

#include <string>

#include "edoc/DanfeConferencia.h"
#include "runtime/ConsultasLocais.h"

namespace nf::edoc {

namespace {

constexpr const char* kMoeda = "#,0.00";

void ReabrePorCTe(const core::Variant& idCte, db::TQuery& q) { consulta::Reabre(q, {{"id_cte", idCte}}); }

}  // namespace

void ReiniciaExecucoes(DacteConferencia& dacte) {
  dacte.Execucoes = 0;
  // An empty variant forces the next header print to reopen the queries, even for the same CT-e.
  dacte.cteAberto = core::Variant();
}

void ppHeaderBandDacteBeforePrint(DacteConferencia& dacte) {
  RelatorioBeforePrint(dacte.ImagemDacte);
  core::Variant idCte = dacte.Q_DacteConferencia.FieldByName("ID_CTE").Value();
  // Reopening in the middle of a CT-e would start its documents over on
  // every page they overflow.
  if (dacte.cteAberto.IsEmpty() || dacte.cteAberto != idCte || !dacte.Q_DocDacte.Active() ||
      !dacte.Q_ServicoDacte.Active()) {
    ReabrePorCTe(idCte, dacte.Q_DocDacte);
    ReabrePorCTe(idCte, dacte.Q_ServicoDacte);
    dacte.cteAberto = idCte;
  }
  // Counts header prints, so the third one shows "1/3".
  ++dacte.Execucoes;
  dacte.lblPagina.Caption = "1/" + std::to_string(dacte.Execucoes);
}

void ppDetailBandDocDacteBeforePrint(db::TQuery& Q_DocDacte, report::TRElement& DESC_NF,
                                     report::TRElement& RETIRADA_CNPJ, report::TRElement& DESC_DOC_NFE) {
  // One flag drives all three elements, so the number pair and the key text cannot appear
  // together.
  const bool semChave = Q_DocDacte.FieldByName("NFE_CHAVE_ACESSO").IsNull();
  DESC_NF.Visible = semChave;
  RETIRADA_CNPJ.Visible = semChave;
  DESC_DOC_NFE.Visible = !semChave;
}

void Q_DacteConferenciaAfterOpen(db::TDataSet& DataSet) {
  for (const char* campo : {"ICMS_BASE_CALCULO", "ICMS_ALIQUOTA", "ICMS_ALIQUOTA_REDUCAO", "ICMS_VALOR",
                            "VALOR_TOTAL_CARGA", "CTESUB_VALOR_DOCUMENTO", "VALOR_PRESTACAO_SERV_RECEBER",
                            "VALOR_PREST_SERVICO_TOTAL"})
    DataSet.FieldByName(campo).DisplayFormat = kMoeda;
}

void Q_CanhotosAfterOpen(db::TDataSet& DataSet) { DataSet.FieldByName("VALOR_TOTAL").DisplayFormat = kMoeda; }

}  // namespace nf::edoc
