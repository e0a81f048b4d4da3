/*
 * Loads the logo once per image, using its Tag as the mark, and reopens a detail query with the
 * invoice number taken from the current conference row, which must therefore be open and
 * positioned.
 */
#include "edoc/DanfeConferencia.h"

#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

void ReabrePorNota(db::TQuery& conferencia, db::TQuery& detalhe) {
  consulta::Reabre(detalhe, {{"id_nota_fiscal", conferencia.FieldByName("id_nota_fiscal").Value()}});
}

}  // namespace

void RelatorioBeforePrint(report::TRImage& logo) {
  if (!logo.Visible || logo.Tag != 0) return;
  // Marked before the load, so a logo that failed to load is not tried again on the next print.
  logo.Tag = 1;
  if (auto figura = RetornaLogotipoEmpresa()) logo.PictureData = *figura;
}

void ppDetailBand2BeforePrint(db::TQuery& Q_DanfeConferencia, db::TQuery& Q_DanfeConferenciaItem) {
  ReabrePorNota(Q_DanfeConferencia, Q_DanfeConferenciaItem);
}

void ppGroupHeaderBand2BeforePrint(db::TQuery& Q_DanfeConferencia, db::TQuery& Q_DanfeConferenciaFatura) {
  ReabrePorNota(Q_DanfeConferencia, Q_DanfeConferenciaFatura);
}

}  // namespace nf::edoc
