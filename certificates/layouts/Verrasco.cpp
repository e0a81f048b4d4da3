// The Verrasco certificate's table.
#include "certificates/layouts/Verrasco.h"

#include "platform/core/Exceptions.h"

namespace nf::certificados {

// Holds the certificate's columns and line counts as data, built on the first call; later calls
// return the same const object, so the reference may be kept.
const LayoutVerrasco& LayoutCertificadoVerrasco() {
  // The shift of -10 takes the leftmost column, 15, to 5; a column of 10 or less would fall off
  // the line under METODO_C.
  static const LayoutVerrasco layout{
      .primeiraLinha = 12,
      .linhasItens = 10,
      .deslocamentoMetodoC = -10,
      .descricao = {.coluna = 20},
      .peso = {.coluna = 98, .largura = 15},
      .quantidade = {.coluna = 117, .largura = 12},
      .naturezaVolume = {.coluna = 137},
      .tagsCarimbo = {.select = "/*PRG# 6111*/"},
      .rodape = RodapeVerrasco::Certificado,
      .colunaContinua = 140,
      .colunaFinalizado = 140,
      .tamanhoRegra = 89,
      .regra = {.coluna = 15, .fontes = print::normal},
      .observacao = ObservacaoVerrasco::Pecas,
      .colunaObservacao = {.coluna = 15},
  };
  return layout;
}

void ImprimeCertificadoSanitarioVerrasco(host::TF_CertificadoInspecao& form) {
  ImprimeLayoutVerrasco(form, LayoutCertificadoVerrasco());
}

}  // namespace nf::certificados
