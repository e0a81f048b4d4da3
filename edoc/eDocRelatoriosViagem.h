// The trip page's reports: the freight letter (ppCartaFrete, an A4 page
// that holds the letter three times, one copy a third of the page) and the
// fuelling order (ppRViagemAbastecimento, half an A4 page per order).
//
// Both are built when the manager first prints them and live with the form.
// Their band events run the letter's rules (title and copy boxes by the
// CIOT, the carrier's header parameter, the letter's invoices) and the
// fuelling order's (the logo once per run, the dividing line on odd rows).
#pragma once
#include <string>
#include <vector>

#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Component.h"

namespace nf::edoc {

struct TRelatoriosViagem {
  TRelatoriosViagem();
  TRelatoriosViagem(const TRelatoriosViagem&) = delete;
  TRelatoriosViagem& operator=(const TRelatoriosViagem&) = delete;

  ui::TComponent Dono{nullptr};

  // --- freight letter -----------------------------------------------------------
  report::TReport* ppCartaFrete;
  report::TBand* ppDetalheCartaFrete;
  // Per copy: the title ("CARTA FRETE" / "CONTRATO DE TRANSPORTES") and the
  // goods label.
  report::TRLabel* lblTitulo[3];
  report::TRLabel* lblRodoviarioBens[3];
  // Per copy: the box of warnings, the "Sem Valor" mark and the invoices.
  report::TRMemo* mmAtencao[3];
  report::TRLabel* lblSemValor[3];
  report::TRLabel* lblNotasFiscais[3];
  // What the carrier's header parameter hides: the logos, the emitter's data
  // with their captions and the captions named in the rule.
  std::vector<report::TRElement*> Cabecalho;
  report::TRImage* imgLogo[3];
  // The letter's CT-e documents.
  db::TQuery Q_CartaFreteNotas;
  // The marks shown for this run (a draft reprint).
  void exibirSemValor(bool exibir);
  // The rules before each letter prints (`dados`: the letter's row).
  void regrasCartaFrete(db::TDataSet& dados);

  // --- fuelling order -----------------------------------------------------------
  report::TReport* ppRViagemAbastecimento;
  report::TBand* ppDetalheAbastecimento;
  report::TRImage* imgLogoAbastecimento;
  report::TRShape* linhaDivisoria;

private:
  void CriaCartaFrete();
  void CriaAbastecimento();
};

}  // namespace nf::edoc
