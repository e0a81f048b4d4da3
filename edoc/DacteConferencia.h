// Band events of the conference DACTE report: the company logo loaded once,
// the document and service datasets reopened for the CT-e being printed,
// the run counter of the page label, the document band's choice between a
// paper invoice and an NF-e key, and the money formats of the conference
// and stub-list queries. The report form owns the elements and queries and
// wires these to its events; the document and service queries take the CT-e
// as the parameter "id_cte".
#pragma once
#include "platform/db/Query.h"
#include "platform/report/Report.h"

namespace nf::edoc {

// What the header bands work on.
struct DacteConferencia {
  report::TRImage& ImagemDacte;
  db::TQuery& Q_DacteConferencia;
  db::TQuery& Q_DocDacte;
  db::TQuery& Q_ServicoDacte;
  report::TRLabel& lblPagina;
  // Header prints since the preview last reset it.
  int Execucoes = 0;
};

// The preview starts every run from zero.
void ReiniciaExecucoes(DacteConferencia& dacte);
// ppHeaderBand1 and ppHeaderBand7.
void ppHeaderBandDacteBeforePrint(DacteConferencia& dacte);

// ppDetailBand6 and ppDetailBand16: a document without an NF-e key shows its
// number and the pick-up tax number; one with a key shows the key's text.
void ppDetailBandDocDacteBeforePrint(db::TQuery& Q_DocDacte, report::TRElement& DESC_NF,
                                     report::TRElement& RETIRADA_CNPJ, report::TRElement& DESC_DOC_NFE);

void Q_DacteConferenciaAfterOpen(db::TDataSet& DataSet);
void Q_CanhotosAfterOpen(db::TDataSet& DataSet);

}  // namespace nf::edoc
