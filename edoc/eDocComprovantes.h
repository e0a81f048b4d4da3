// TF_eDoc_Impressao_Comprovantes ("Impressão Comprovantes"): which of the
// delivery receipt and the stub list the manager prints for the selected
// invoices, and whether on the screen or on the printer.
//
//   shown (vVisualiza false) --Visualiza/Imprime with a box ticked--> OK
//   --Sair--> Cancel;  no box ticked: the warning, and the dialog stays.
#pragma once
#include <string>

#include "forms/Impressao.h"
#include "platform/ui/Controls.h"

namespace nf::edoc {

class TF_eDoc_Impressao_Comprovantes : public TF_Print_Form5 {
public:
  explicit TF_eDoc_Impressao_Comprovantes(ui::TComponent* owner);
  std::string className() const override { return "TF_eDoc_Impressao_Comprovantes"; }

  ui::TCheckBox* cbxComprovanteEntrega;
  ui::TCheckBox* cbxRelacaoCanhotos;
  // True: on the screen; false: on the printer.
  bool vVisualiza = false;

  void FormShow(ui::TObject* Sender) override;
  void B_VisualizaClick(ui::TObject* Sender) override;
  void B_ImprimeClick(ui::TObject* Sender) override;
};

// GERA_DOC_SEM_VALIDADE_FISCAL of the order category of the invoice's
// output note (0 when there is none).
int verificarDocumentoSemValidadeFiscal(double id_nota_fiscal);

}  // namespace nf::edoc
