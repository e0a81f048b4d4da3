// TF_eDocImpressaoDocumentos ("Impressão de Documentos"): the documents that
// go with the CT-es of key 16 besides the DACTE, one check box per kind of
// the kinds' table below:
//   "CO" the service contract   template of the commercial parameters, for a
//                               subcontracted trip's CT-e (the carrier not one
//                               of the group's companies)
//   "DE" the declarations       templates the CT-e's payer registered for the
//                               company, for a CT-e no other replaces
//   "CA" the freight letter     the trip page's letter (eDocCartaFrete.cpp),
//                               same subcontracting condition
//   "AB" the fuelling record    the trip's fuelling orders
// "CO" and "DE" are document templates of the user's folders, run by the
// template engine of TF_ImprimeDocumento in its CT-e variant
// (kMotorDocumentosCTe): each row (template × CT-e) is filled with its CT-e
// alone under key 17, its queries named "RBspd_" + NOME. "CA" and "AB" are
// the manager's own reports.
//
// A run (either button) refuses, before anything prints, when no box is
// ticked or when a listed CT-e in normal emission is not authorised.
#pragma once
#include <string>

#include "edoc/ImprimeDocumento.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"

namespace nf::edoc {

class TF_eDoc;

// One kind of CT-e document: its code in ppQ_Reports' TIPO, its check box
// and caption, and whether it is a template the engine fills.
struct TTipoDocumentoCTe {
  const char* tipo;
  const char* caixa;
  const char* legenda;
  bool modelo;
};
inline constexpr TTipoDocumentoCTe kTiposDocumentoCTe[] = {
    {.tipo = "CO", .caixa = "chkContrato", .legenda = "Contrato Prestação Serviço", .modelo = true},
    {.tipo = "DE", .caixa = "chkDeclaracao", .legenda = "Declaração", .modelo = true},
    {.tipo = "CA", .caixa = "chkCartaFrete", .legenda = "Carta Frete", .modelo = false},
    {.tipo = "AB", .caixa = "chkAbastecimento", .legenda = "Abastecimento Viagem", .modelo = false},
};

// The documents of the CT-es of key 16, one row per document (CT-e id and
// kind order): ID_MODELO_DOCUMENTO, TIPO, NOME_ARQUIVO (the template's file
// + "-" + CT-e id), MODELO, TIPO_DOCUMENTO ("R" a report), DESCRICAO,
// ID_CTE, SITUACAO, FORMA_EMISSAO, NUMERO_DOCUMENTO.
std::string SqlDocumentosCTe();

class TF_eDocImpressaoDocumentos : public TF_ImprimeDocumento {
public:
  explicit TF_eDocImpressaoDocumentos(ui::TComponent* owner);
  std::string className() const override { return "TF_eDocImpressaoDocumentos"; }

  ui::TCheckBox *chkContrato, *chkDeclaracao, *chkCartaFrete, *chkAbastecimento;
  db::TQuery ppQ_Reports;
  // The templates filled in the current run.
  int cont = 0;
  // The manager whose letters and fuelling orders are printed (F_eDoc
  // unless the caller says otherwise).
  TF_eDoc* Gerenciador = nullptr;

  ui::TCheckBox* Caixa(const std::string& tipo) const;
  void FormShow(ui::TObject* Sender) override;
  void B_VisualizaClick(ui::TObject* Sender) override;
  void B_ImprimeClick(ui::TObject* Sender) override { B_VisualizaClick(Sender); }

protected:
  db::TDataSet& ModeloAtual() override { return ppQ_Reports; }
  double IdModeloAtual() override;

private:
  void executarModelos(bool imprime, ui::TObject* Sender);
};

}  // namespace nf::edoc
