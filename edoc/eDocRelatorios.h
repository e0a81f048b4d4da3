// The manager form's own reports and their queries: the conference copies
// of documents the authority has not authorised yet (DANFE, NFS-e, DACTE,
// manual CT-e), the delivery receipt and the list of invoice stubs.
//
// Key lists read: 5 (documents of a conference report), 25 (manual CT-e),
// 1 (the invoices of a receipt run), 13 (the stub list's invoices; while a
// receipt prints, the orders of its pages).
//
// The reports are built once, when the manager first prints, and live with
// the form. Their band events run the rules of the receipt (page labels,
// copy labels, the totals only on an invoice's last page, the same height
// for every copy).
#pragma once
#include <memory>
#include <string>

#include "edoc/DacteConferencia.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Component.h"

namespace nf::edoc {

struct TRelatoriosImpressao {
  TRelatoriosImpressao();
  ~TRelatoriosImpressao();
  TRelatoriosImpressao(const TRelatoriosImpressao&) = delete;
  TRelatoriosImpressao& operator=(const TRelatoriosImpressao&) = delete;

  // Owns every band and element of the reports below.
  ui::TComponent Dono{nullptr};

  // --- conference copies ----------------------------------------------------------
  db::TQuery Q_DanfeConferencia, Q_DanfeConferenciaNFSe, Q_DanfeConferenciaItem, Q_DanfeConferenciaFatura,
      Q_DacteConferencia, Q_DacteTransportador;
  report::TReport *Relatorio, *RelatorioNFSe, *DacteConferencia, *ppRCT;
  // The three title labels of Relatorio.
  report::TRLabel *lblTitulo1, *lblTitulo2, *lblTitulo3;
  report::TRImage *imgLogoNFSe, *imgLogoDacte, *imgLogoRCT;
  // The DACTE reports: the documents and services of the page's CT-e, the
  // page label, and the document band's fields of each report.
  db::TQuery Q_DocDacte, Q_ServicoDacte;
  report::TBand *ppHeaderBand1, *ppHeaderBand7, *ppDetailBand6, *ppDetailBand16;
  report::TRLabel *lblPaginaDacte, *lblPaginaRCT;
  struct CamposDocumento {
    report::TRDBText *DESC_NF, *RETIRADA_CNPJ, *DESC_DOC_NFE;
  };
  CamposDocumento docDacte{}, docRCT{};
  // The header events' state, one per report.
  std::unique_ptr<edoc::DacteConferencia> eventosDacte, eventosRCT;
  // "Documento para Conferência", or "Documento Cancelado".
  void tituloRelatorio(bool cancelado);

  // --- delivery receipts -------------------------------------------------------------
  db::TQuery Q_ComprovanteQuebra, Q_Comprovante, Q_ComprovanteTotal, Q_ComprovanteTitulos,
      Q_ComprovanteRastreabilidade, Q_ParametrosComprovante;
  report::TReport *ppComprovante, *ppComprovanteLinhas, *ppComprovanteTitulos;
  report::TBand *ppDetailComprovante, *ppTituloLinhas, *ppLinhaComprovante, *ppGroupFooterComprovante,
      *ppSummaryRastreabilidade, *ppFooterComprovante;
  report::TRLabel *lblVia, *lblPagina, *lblPreenchimento, *lblValorTotal, *lblVolumes, *lblPeso, *lblItens,
      *lblQtdItens, *lblDadosRecibo, *lblRastreabilidade;
  report::TRImage* imgLogoRastreabilidade;
  report::TReport* ppRastreabilidadeLinhas;
  // The height every copy's footer starts from: 1.8954 inches.
  static constexpr double kAlturaRodape = 1.8954 * 96.0;
  // The paper page of the last copy printed, to tell the first copy on a
  // paper page from the second.
  int paginaUltimaVia = 0;

  // --- stub list ------------------------------------------------------------------------
  db::TQuery Q_Canhotos;
  report::TReport* ppCanhotos;
  report::TRBarcode* codBarra;

private:
  void CriaConferencias();
  void CriaComprovante();
  void CriaCanhotos();
};

// A label of the manager's printed pages at (x, y) of its band, as high as
// its font needs.
report::TRLabel* RotuloRelatorio(report::TBand* b, const std::string& nome, const std::string& texto, double x,
                                 double y, double tamanho, bool negrito);

}  // namespace nf::edoc
