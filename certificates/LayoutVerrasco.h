// The Verrasco layouts (certificate and transit permit): the body prints the
// item lines, a closing rule and the observation, and leaves the totals and
// the whole footer to the host form's footer routines (RotinasFormulario.h),
// called at the end of every page. One lot stamp over the whole selection
// before the first item, when the item dataset has a row.
//
// The run, on the form's RDprint1:
//   [METODO_C read once: the columns' shift] -> header values from the first
//   row -> [stamp] -> items (a full page is closed before an item) ->
//   ["FINALIZADO   " beside the last item] -> [closing rule] -> observation
//   -> last footer. No Novapagina after the last footer.
// Closing a page: the footer routine, ["CONTINUA..." beside the last item
// line], Novapagina, the line back to the first item row, the page sums to
// 0.
//
// After every item the form gets Primeiro_Consignatario, Primeiro_Destino,
// and the page sums in Soma_Quantidade and Soma_Peso, and VerificaDiversos
// runs on it. A page closed after the last item hands the form sums of 0
// too, so that a footer under METODO_C never repeats an earlier page's
// totals on a page without items.
#pragma once
#include <optional>

#include "certificates/CelulasRodape.h"
#include "certificates/MolduraImpressao.h"
#include "platform/host/CertificadoInspecao.h"

namespace nf::certificados {

// The footer: the Verrasco certificate's routine, or the permit's (the
// certificate-data routine when IMPRIME_DADOS_CERTIFICADO is 1 and
// SOMA_FRETE_NOTA is 0, read at each footer; else the Verrasco permit's).
enum class RodapeVerrasco { Certificado, Guia };

// The observation: up to three pieces of Memo1's text, or every line of
// Memo1 after the label "OBS : ".
enum class ObservacaoVerrasco { Pecas, LinhasMemo };

struct LayoutVerrasco {
  int primeiraLinha = 0;
  int linhasItens = 0;
  // Printed columns outside METODO_C; under METODO_C every column of the
  // body moves by `deslocamentoMetodoC`.
  int deslocamentoMetodoC = 0;
  ColunaItem descricao{}, peso{}, quantidade{}, naturezaVolume{};
  // The header's consignee: edit_consignatario when not blank, or always
  // the first row's CONSIGNATARIO.
  bool consignatarioDigitado = false;
  TagsCarimbo tagsCarimbo{};
  RodapeVerrasco rodape = RodapeVerrasco::Certificado;
  // "CONTINUA..." and, after ten items or more, "FINALIZADO   " beside the
  // last item line.
  std::optional<int> colunaContinua{}, colunaFinalizado{};
  // Printed when Memo1 has a line or the page is not full, unless the page
  // has nothing on it.
  int tamanhoRegra = 73;
  ColunaItem regra{};
  ObservacaoVerrasco observacao = ObservacaoVerrasco::Pecas;
  ColunaItem colunaObservacao{};
};

// Prints one run of the layout; see the file comment. Database and dataset
// errors propagate, leaving what was printed and stamped.
void ImprimeLayoutVerrasco(host::TF_CertificadoInspecao& form, const LayoutVerrasco& layout);

}  // namespace nf::certificados
