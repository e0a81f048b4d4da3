// Band events of the conference DACTE reports (the conference copy and the
// manual CT-e): the company logo loaded once, the document and service
// datasets reopened for the CT-e being printed, the run counter of the page
// label, the document band's choice between a paper invoice and an NF-e
// key, and the money formats of the conference and stub-list queries. The
// manager's reports (edoc/eDocRelatorios.h) own the elements and queries
// and wire these to their events; the document and service queries take
// the CT-e as the parameter "id_cte".
#pragma once
#include "platform/core/Variant.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"

namespace nf::edoc {

// What the header band of one report works on.
struct DacteConferencia {
  report::TRImage& ImagemDacte;
  db::TQuery& Q_DacteConferencia;
  db::TQuery& Q_DocDacte;
  db::TQuery& Q_ServicoDacte;
  report::TRLabel& lblPagina;
  // Header prints since the preview last reset it.
  int Execucoes = 0;
  // The CT-e the document and service queries were opened for in this run.
  core::Variant cteAberto;
};

// The preview starts every run from zero.
void ReiniciaExecucoes(DacteConferencia& dacte);
// ppHeaderBand1 and ppHeaderBand7. The document and service queries are
// reopened only when the page's CT-e differs from the one they hold: a CT-e
// whose documents fill more than a page keeps its place in them on the
// next page.
void ppHeaderBandDacteBeforePrint(DacteConferencia& dacte);

// ppDetailBand6 and ppDetailBand16: a document without an NF-e key shows its
// number and the pick-up tax number; one with a key shows the key's text.
void ppDetailBandDocDacteBeforePrint(db::TQuery& Q_DocDacte, report::TRElement& DESC_NF,
                                     report::TRElement& RETIRADA_CNPJ, report::TRElement& DESC_DOC_NFE);

void Q_DacteConferenciaAfterOpen(db::TDataSet& DataSet);
void Q_CanhotosAfterOpen(db::TDataSet& DataSet);

}  // namespace nf::edoc
