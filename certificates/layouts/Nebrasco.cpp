// The page tables of the Nebrasco certificate and of its three plants.
#include "certificates/layouts/Nebrasco.h"

#include "platform/core/Exceptions.h"

namespace nf::certificados {

namespace {

// The edible sheet is the one the Palvera plant prints on.
constexpr Geometria kComestivel = kPalvera;

// The inedible sheet of Nebrasco alone; the plants bring their own. Items take rows 19 to 32 (19 +
// 14 - 1) and the totals row 34, with page weight and quantity in the columns of the items' weight
// and quantity, 78 and 100, so that they line up under the figures they belong to.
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

// Estrelo: one geometry but for the city's column.
constexpr Geometria Estrelo(int colunaCidade) {
  // Items fill rows 17 to 28 (17 + 12 - 1) and the totals follow directly on row 29, so one more
  // item row would already land on the footer. The day starts at column 101, which leaves the city
  // 37 columns when it starts at 64 and 39 when it starts at 62.
  return {
      .primeiraLinha = 17,
      .linhasItens = 12,
      .colunaDescricao = 8,
      .colunaPeso = 85,
      .colunaQuantidade = 106,
      .colunaNaturezaVolume = 130,
      .rodape = {.notas = {.linha = 29, .coluna = 30},
                 .serie = {.linha = 29, .coluna = 60},
                 .peso = {.linha = 29, .coluna = 85},
                 .quantidade = {.linha = 29, .coluna = 106},
                 .temperatura = {.linha = 29, .coluna = 132},
                 .pontoEmbarque = {.linha = 33, .coluna = 37},
                 .remetente = {.linha = 33, .coluna = 106},
                 .marca = {.linha = 35, .coluna = 37},
                 .consignatario = {.linha = 35, .coluna = 106},
                 .origem = {.linha = 37, .coluna = 40},
                 .embarcador = {.linha = 37, .coluna = 106},
                 .veiculo = {.linha = 39, .coluna = 34},
                 .destino = {.linha = 39, .coluna = 106},
                 .horaLacre = {.linha = 41, .coluna = 49},
                 .lacre = {.linha = 41, .coluna = 106},
                 .vias = {.linha = 43, .coluna = 85},
                 .cidade = {.linha = 47, .coluna = colunaCidade},
                 .dia = {.linha = 47, .coluna = 101},
                 .mes = {.linha = 47, .coluna = 117},
                 .ano = {.linha = 47, .coluna = 150}},
  };
}

// Cumbari: one geometry but for the temperature's and the city's columns.
constexpr Geometria Cumbari(int colunaTemperatura, int colunaCidade) {
  // Items take rows 20 to 35 and the totals row 38. The rows of consignee, destination and seal
  // (42, 46 and 48) are written again in the adjustments of LayoutCertificadoNebrascoCumbari, so
  // moving one of them here means moving it there as well. Both parameters are plain ints,
  // temperature first: swapped arguments would still compile.
  return {
      .primeiraLinha = 20,
      .linhasItens = 16,
      .colunaDescricao = 8,
      .colunaPeso = 77,
      .colunaQuantidade = 100,
      .colunaNaturezaVolume = 130,
      .rodape = {.notas = {.linha = 38, .coluna = 30},
                 .serie = {.linha = 38, .coluna = 60},
                 .peso = {.linha = 38, .coluna = 77},
                 .quantidade = {.linha = 38, .coluna = 100},
                 .temperatura = {.linha = 38, .coluna = colunaTemperatura},
                 .pontoEmbarque = {.linha = 40, .coluna = 37},
                 .remetente = {.linha = 40, .coluna = 110},
                 .marca = {.linha = 42, .coluna = 37},
                 .consignatario = {.linha = 42, .coluna = 112},
                 .origem = {.linha = 44, .coluna = 40},
                 .embarcador = {.linha = 44, .coluna = 112},
                 .veiculo = {.linha = 46, .coluna = 34},
                 .destino = {.linha = 46, .coluna = 112},
                 .horaLacre = {.linha = 48, .coluna = 49},
                 .lacre = {.linha = 48, .coluna = 112},
                 .vias = {.linha = 50, .coluna = 90},
                 .cidade = {.linha = 53, .coluna = colunaCidade},
                 .dia = {.linha = 53, .coluna = 101},
                 .mes = {.linha = 53, .coluna = 117},
                 .ano = {.linha = 53, .coluna = 150}},
  };
}

// Cumbari prints a cell three columns further right in some footers.
AjusteRodape Cumbari115(int variantes, int quebras, Posicao PosicoesRodape::*item, int linha, bool semDigitacao) {
  // The pointer to member names the footer cell that the adjustment is for, so one function serves
  // destination, seal and consignee alike. The adjustment carries a whole position, not an offset,
  // which is why the caller has to give the row too: for the destination, row 46 with column 112
  // in the geometry becomes row 46 with column 115.
  return {.variantes = variantes,
          .quebras = quebras,
          .semDigitacao = semDigitacao,
          .item = item,
          .posicao = {.linha = linha, .coluna = 115}};
}

}  // namespace

const LayoutGrande& LayoutCertificadoNebrasco() {
  // The edible geometry is a copy of kPalvera, so an edit to kPalvera moves this certificate's
  // edible page along with both pages of the Palvera plant. Of the four layouts here, this one
  // alone sets dataEmissaoPadrao; the plants keep its default.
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

const LayoutGrande& LayoutCertificadoNebrascoEstrelo() {
  // Both pages come from the same function and differ by two columns in the city: 64 on the edible
  // one, 62 on the inedible one. Any other change made in Estrelo reaches both. This is the one
  // layout here that names its own vehicle field.
  static const LayoutGrande layout{
      .comestivel = Estrelo(64),
      .naoComestivel = Estrelo(62),
      .carimboPorItem = true,
      .tagsCarimbo = {.select = "/*PRG# 6111*/"},
      .estiloComestivel = EstiloComestivel::Simples,
      .campoVeiculo = "PLACA_VEICULO",
  };
  return layout;
}

const LayoutGrande& LayoutCertificadoNebrascoCumbari() {
  using R = PosicoesRodape;
  // The edible page has its temperature at column 132 and its city at 64, the inedible one at 130
  // and 62. The adjustments are tied to a variant and to page breaks: the seal moves to column 115
  // on edible pages under qbUltima but on inedible pages under qbItens, and elsewhere keeps column
  // 112 from the geometry. The year format "yy" gives two digits.
  static const LayoutGrande layout{
      .comestivel = Cumbari(132, 64),
      .naoComestivel = Cumbari(130, 62),
      .carimboPorItem = true,
      .tagsCarimbo = {.select = "/*PRG# 6111*/"},
      .estiloComestivel = EstiloComestivel::Simples,
      .ajustes = {Cumbari115(vrComestivel, qbUltima, &R::destino, 46, true),
                  Cumbari115(vrComestivel, qbUltima, &R::lacre, 48, false),
                  Cumbari115(vrNaoComestivel, qbItens, &R::lacre, 48, false),
                  Cumbari115(vrNaoComestivel, qbUltima, &R::consignatario, 42, true)},
      .formatoAno = "yy",
      .larguraConsignatario = 36,
      .horaLacreVazia = "XXXXXX",
  };
  return layout;
}

const LayoutGrande& LayoutCertificadoNebrascoPalvera() {
  // Edible and inedible certificates share one geometry, so a change for one variant needs a
  // second table first. This layout sets the update tag as well as the select tag, with the same
  // text in both; the other three set the select tag alone.
  static const LayoutGrande layout{
      .comestivel = kPalvera,
      .naoComestivel = kPalvera,
      .carimboPorItem = true,
      .tagsCarimbo = {.select = "/*PRG# 8274*/", .update = "/*PRG# 8274*/"},
      .estiloComestivel = EstiloComestivel::Simples,
  };
  return layout;
}

// The four entry points differ only in the table they pass on, so a change in how pages are
// printed belongs in ImprimeLayoutGrande and reaches all of them.
void ImprimeCertificadoSanitarioNebrasco(host::TF_CertificadoInspecao& form) {
  ImprimeLayoutGrande(form, LayoutCertificadoNebrasco());
}
void ImprimeCertificadoSanitarioNebrascoEstrelo(host::TF_CertificadoInspecao& form) {
  ImprimeLayoutGrande(form, LayoutCertificadoNebrascoEstrelo());
}
void ImprimeCertificadoSanitarioNebrascoCumbari(host::TF_CertificadoInspecao& form) {
  ImprimeLayoutGrande(form, LayoutCertificadoNebrascoCumbari());
}
void ImprimeCertificadoSanitarioNebrascoPalvera(host::TF_CertificadoInspecao& form) {
  ImprimeLayoutGrande(form, LayoutCertificadoNebrascoPalvera());
}

}  // namespace nf::certificados
