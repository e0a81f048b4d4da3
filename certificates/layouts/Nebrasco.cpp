// The Nebrasco certificate's page table.
#include "certificates/layouts/Nebrasco.h"

#include "platform/core/Exceptions.h"

namespace nf::certificados {

namespace {

constexpr Geometria kComestivel{
    .primeiraLinha = 16,
    .linhasItens = 18,
    .colunaDescricao = 8,
    .colunaPeso = 80,
    .colunaQuantidade = 103,
    .colunaNaturezaVolume = 122,
    .rodape = {.notas = {.linha = 35, .coluna = 30},
               .serie = {.linha = 35, .coluna = 60},
               .peso = {.linha = 35, .coluna = 80},
               .quantidade = {.linha = 35, .coluna = 103},
               .temperatura = {.linha = 35, .coluna = 122},
               .pontoEmbarque = {.linha = 37, .coluna = 37},
               .remetente = {.linha = 37, .coluna = 106},
               .marca = {.linha = 39, .coluna = 37},
               .consignatario = {.linha = 39, .coluna = 106},
               .origem = {.linha = 41, .coluna = 49},
               .embarcador = {.linha = 41, .coluna = 106},
               .veiculo = {.linha = 43, .coluna = 36},
               .destino = {.linha = 43, .coluna = 106},
               .horaLacre = {.linha = 45, .coluna = 49},
               .lacre = {.linha = 45, .coluna = 106},
               .vias = {.linha = 47, .coluna = 99},
               .cidade = {.linha = 50, .coluna = 64},
               .dia = {.linha = 50, .coluna = 101},
               .mes = {.linha = 50, .coluna = 115},
               .ano = {.linha = 50, .coluna = 150}},
};

constexpr Geometria kNaoComestivel{
    .primeiraLinha = 19,
    .linhasItens = 14,
    .colunaDescricao = 8,
    .colunaPeso = 78,
    .colunaQuantidade = 100,
    .colunaNaturezaVolume = 119,
    .rodape = {.notas = {.linha = 34, .coluna = 30},
               .serie = {.linha = 34, .coluna = 60},
               .peso = {.linha = 34, .coluna = 78},
               .quantidade = {.linha = 34, .coluna = 100},
               .temperatura = {.linha = 34, .coluna = 120},
               .pontoEmbarque = {.linha = 36, .coluna = 37},
               .remetente = {.linha = 36, .coluna = 106},
               .marca = {.linha = 38, .coluna = 37},
               .consignatario = {.linha = 38, .coluna = 106},
               .origem = {.linha = 40, .coluna = 49},
               .embarcador = {.linha = 40, .coluna = 106},
               .veiculo = {.linha = 42, .coluna = 36},
               .destino = {.linha = 42, .coluna = 106},
               .horaLacre = {.linha = 45, .coluna = 49},
               .lacre = {.linha = 45, .coluna = 106},
               .vias = {.linha = 47, .coluna = 95},
               .cidade = {.linha = 49, .coluna = 62},
               .dia = {.linha = 49, .coluna = 101},
               .mes = {.linha = 49, .coluna = 115},
               .ano = {.linha = 49, .coluna = 150}},
};

}  // namespace

const LayoutGrande& LayoutCertificadoNebrasco() {
  static const LayoutGrande layout{
      .comestivel = kComestivel,
      .naoComestivel = kNaoComestivel,
      .dataEmissaoPadrao = true,
      .carimboPorItem = true,
      .tagsCarimbo = {.select = "/*PRG# 6111*/"},
      .estiloComestivel = EstiloComestivel::Simples,
  };
  return layout;
}

void ImprimeCertificadoSanitarioNebrasco(host::TF_CertificadoInspecao*& form) {
  if (!form) throw core::Exception("O formulário do certificado não foi informado.");
  ImprimeLayoutGrande(*form, LayoutCertificadoNebrasco());
}


}  // namespace nf::certificados
