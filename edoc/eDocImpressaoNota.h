// Invoices printed on pre-printed paper forms, for companies that issue no
// NF-e (sales parameter UTILIZA_NFE not 1): the manager's panel
// Pnl_Impressao, the invoice and item queries every paper layout is drawn
// and printed against, and the dialog that confirms the number of the first
// paper form.
//
// An invoice on this road (KORVA_NFE.NOTA_FISCAL.SITUACAO):
//   D --imprimirNotaFormulario: printed on its category's layout,
//        marcarNotaImpressa (own commit)--> A
//   A --cancelarImpressao / cancelarNotaImpressa: the database
//        cancellation in one transaction--> cancelled by the host's package
// A run stops at the first invoice that cannot be printed or marked; the
// invoices before it stay printed and "A".
#pragma once
#include <string>

#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "runtime/BaseForms.h"

namespace nf::edoc {

// The pipelines' user names, as layouts name them.
inline constexpr const char* kPipelineNotaFiscal = "RBpp_NotaFiscal";
inline constexpr const char* kPipelineItemNota = "RBpp_ItemNota";
inline constexpr const char* kPipelineComprovanteRetencao = "RBpp_Imprime_Comprovante_Retencao";

// The paper form of the pre-printed invoice: "Custom", 18 x 18 cm.
inline constexpr const char* kFormularioNota = "Custom";
inline constexpr double kLarguraFormularioCm = 18, kAlturaFormularioCm = 18;

// The invoice query (one row: the outgoing or the incoming invoice
// `id_nota_fiscal`, with its category's layout, its amounts in words and its
// value-added taxes) and the item query, with their parameter's name and
// type set. The manager's print and the layout designer both prepare their
// queries here, so a layout is drawn against exactly the data it prints.
void PreparaQ_NotaFiscal(db::TQuery& q);
void PreparaQ_ItemNota(db::TQuery& q);
// The statement of each (built once from the table of named columns).
const std::string& SqlNotaFiscal();
const std::string& SqlItemNota();

// "Formulário de Confirmação": the operator types the number of the paper
// form in the printer; OK is accepted only for the expected number.
class TF_eDocValidaNumeroNota : public TFilter5 {
public:
  explicit TF_eDocValidaNumeroNota(ui::TComponent* owner);
  std::string className() const override { return "TF_eDocValidaNumeroNota"; }

  ui::TGroupBox* GroupBox1;  // "Informe o Número da Nota"
  ui::TLabel* Label1;        // "Número"
  ui::TEdit* Edit1;
  double v_numero_nota = 0;

  // Empty: "É necessário informar o número da Nota!" and the focus back on
  // the edit; a text that is not the expected number (a text that is no
  // number at all included): the mismatch error; the number: OK.
  void SpeedButton2Click(ui::TObject* Sender) override;
};

}  // namespace nf::edoc
