// The Serrito certificate's page table.
#include "certificates/layouts/Serrito.h"

#include "platform/core/Exceptions.h"

namespace nf::certificados {

namespace {

// Describes the Serrito form as two cell tables plus options and prints it through the shared
// large-layout printer. LayoutCertificadoSerrito copies the tables into a single object on its
// first call, and the print entry hands that object over with the form. Edible items take rows 20
// to 35, with the totals on row 37. Vehicle and seal time share row 44, at columns 36 and 49,
// which leaves the vehicle 13 columns.
constexpr Geometria kComestivel{
    .primeiraLinha = 20,
    .linhasItens = 16,
    .colunaDescricao = 8,
    .colunaPeso = 80,
    .colunaQuantidade = 103,
    .colunaNaturezaVolume = 122,
    .rodape = {.notas = {.linha = 37, .coluna = 30},
               .serie = {.linha = 37, .coluna = 60},
               .peso = {.linha = 37, .coluna = 80},
               .quantidade = {.linha = 37, .coluna = 103},
               .temperatura = {.linha = 37, .coluna = 122},
               .pontoEmbarque = {.linha = 40, .coluna = 37},
               .remetente = {.linha = 40, .coluna = 106},
               .marca = {.linha = 41, .coluna = 37},
               .consignatario = {.linha = 41, .coluna = 110},
               .origem = {.linha = 43, .coluna = 49},
               .embarcador = {.linha = 43, .coluna = 110},
               .veiculo = {.linha = 44, .coluna = 36},
               .destino = {.linha = 44, .coluna = 106},
               .horaLacre = {.linha = 44, .coluna = 49},
               .lacre = {.linha = 45, .coluna = 106},
               .vias = {.linha = 47, .coluna = 88},
               .cidade = {.linha = 53, .coluna = 64},
               .dia = {.linha = 53, .coluna = 101},
               .mes = {.linha = 53, .coluna = 115},
               .ano = {.linha = 53, .coluna = 150}},
};

// Items start four rows lower than on the edible page and take rows 24 to 34 (24 + 11 - 1), with
// the totals on row 36. Vehicle and seal time again share a row, 45, with the same 13 columns
// between their starts.
constexpr Geometria kNaoComestivel{
    .primeiraLinha = 24,
    .linhasItens = 11,
    .colunaDescricao = 8,
    .colunaPeso = 78,
    .colunaQuantidade = 100,
    .colunaNaturezaVolume = 119,
    .rodape = {.notas = {.linha = 36, .coluna = 30},
               .serie = {.linha = 36, .coluna = 60},
               .peso = {.linha = 36, .coluna = 78},
               .quantidade = {.linha = 36, .coluna = 100},
               .temperatura = {.linha = 39, .coluna = 120},
               .pontoEmbarque = {.linha = 39, .coluna = 37},
               .remetente = {.linha = 39, .coluna = 106},
               .marca = {.linha = 41, .coluna = 37},
               .consignatario = {.linha = 41, .coluna = 106},
               .origem = {.linha = 43, .coluna = 49},
               .embarcador = {.linha = 43, .coluna = 106},
               .veiculo = {.linha = 45, .coluna = 36},
               .destino = {.linha = 45, .coluna = 106},
               .horaLacre = {.linha = 45, .coluna = 49},
               .lacre = {.linha = 47, .coluna = 110},
               .vias = {.linha = 50, .coluna = 88},
               .cidade = {.linha = 53, .coluna = 52},
               .dia = {.linha = 53, .coluna = 86},
               .mes = {.linha = 53, .coluna = 105},
               .ano = {.linha = 53, .coluna = 140}},
};

}  // namespace

const LayoutGrande& LayoutCertificadoSerrito() {
  // Every cell has to fit the page set here: the lowest footer row is 53 of 57, and the edible
  // year at column 150 has six columns up to 155. The break flags are combined with a bitwise or,
  // so a page ended by the items or by the observation takes the day of printing, while other
  // edible pages and the inedible certificate are left to dataEmissaoPadrao. estiloComestivel is
  // not set and keeps its default.
  static const LayoutGrande layout{
      .comestivel = kComestivel,
      .naoComestivel = kNaoComestivel,
      .dataEmissaoPadrao = true,
      .carimboPorItem = true,
      .tagsCarimbo = {.select = "/*PRG# 8165*/"},
      .campoVeiculo = "PLACA_VEICULO",
      .pagina = PaginaRDprint{.linhas = 57, .colunas = 155, .lpp = print::Oito, .fonte = print::S20cpp},
      .paginaAposVerificacao = true,
      // Pages of the edible certificate that go on carry the day of printing
      // unless the company prints its certificate data.
      .ajustesData = {{.variantes = vrComestivel, .quebras = qbItens | qbObservacao, .dados = 0,
                       .fonte = FonteData::Hoje}},
      .origemComSifDigitado = false,
      .ambienteRemetente = "NF_SERRITO_REMETENTE",
      .chaveRemetente = "serrito_remetente",
  };
  return layout;
}

// The page settings travel inside the layout, so nothing has to be set on the printer here before
// the call.
void ImprimeCertificadoSanitarioSerrito(host::TF_CertificadoInspecao& form) {
  ImprimeLayoutGrande(form, LayoutCertificadoSerrito());
}

}  // namespace nf::certificados
