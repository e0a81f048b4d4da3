// Band events of the conference DANFE report: the company logo loaded once,
// and the item and instalment datasets reopened for the invoice being
// printed. The report form owns the image and the queries and wires these
// to its events; the item and instalment queries take the invoice as the
// parameter "id_nota_fiscal".
#pragma once
#include "platform/db/Query.h"
#include "platform/report/Report.h"

namespace nf::edoc {

// A visible logo whose Tag is still 0 gets the company's logo and Tag 1;
// a logo that cannot be read leaves the image as it was, without a message.
void RelatorioBeforePrint(report::TRImage& logo);
// Reopen the items (or instalments) for the "id_nota_fiscal" of the
// conference row being printed.
void ppDetailBand2BeforePrint(db::TQuery& Q_DanfeConferencia, db::TQuery& Q_DanfeConferenciaItem);
void ppGroupHeaderBand2BeforePrint(db::TQuery& Q_DanfeConferencia, db::TQuery& Q_DanfeConferenciaFatura);

}  // namespace nf::edoc
