// The Verrasco permit's table (printed columns).
#include "permits/Verrasco.h"

#include "platform/core/Exceptions.h"

namespace nf::guias {

using namespace certificados;

const LayoutVerrasco& LayoutGuiaVerrasco() {
  // Items take rows 13 to 21 (13 + 9 - 1), the weight columns 71 to 85 and the quantity 92 to 100.
  // The footer is chosen by an enum value, not listed as entries, so its positions cannot be
  // changed from this table.
  static const LayoutVerrasco layout{
      .primeiraLinha = 13,
      .linhasItens = 9,
      .descricao = {.coluna = 10},
      .peso = {.coluna = 71, .largura = 15},
      .quantidade = {.coluna = 92, .largura = 9},
      .naturezaVolume = {.coluna = 108},
      .consignatarioDigitado = true,
      .rodape = RodapeVerrasco::Guia,
      .tamanhoRegra = 73,
      .regra = {.coluna = 8, .fontes = print::normal},
      .observacao = ObservacaoVerrasco::LinhasMemo,
      .colunaObservacao = {.coluna = 6, .fontes = print::normal},
  };
  return layout;
}

void ImprimeGuiaTransitoVerrasco(host::TF_CertificadoInspecao& form) {
  ImprimeLayoutVerrasco(form, LayoutGuiaVerrasco());
}

}  // namespace nf::guias
