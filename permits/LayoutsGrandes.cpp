// The page tables of the four large transit permits.
#include "permits/LayoutsGrandes.h"

#include "platform/core/Exceptions.h"

namespace nf::guias {

using namespace certificados;

namespace {

// Describes the pages of the large transit permits and hands them to the shared routine
// ImprimeLayoutGrande. Each print function takes its layout from a LayoutGuia function, which
// builds it on the first call and returns the same object afterwards. A layout joins a position
// table for each variant with a list of adjustments, which move single footer cells on certain
// pages, chosen by variant and by what ended the page. The row in an adjustment is absolute, so it
// has to be kept in step with the table when the footer moves.
constexpr Geometria kNebrascoComestivel{
    .primeiraLinha = 17,
    .linhasItens = 18,
    .colunaDescricao = 8,
    .colunaPeso = 80,
    .colunaQuantidade = 103,
    .colunaNaturezaVolume = 122,
    .rodape = {.notas = {.linha = 36, .coluna = 30},
               .serie = {.linha = 36, .coluna = 60},
               .peso = {.linha = 36, .coluna = 80},
               .quantidade = {.linha = 36, .coluna = 103},
               .temperatura = {.linha = 36, .coluna = 122},
               .pontoEmbarque = {.linha = 38, .coluna = 37},
               .remetente = {.linha = 38, .coluna = 107},
               .marca = {.linha = 40, .coluna = 37},
               .consignatario = {.linha = 40, .coluna = 107},
               .origem = {.linha = 42, .coluna = 49},
               .embarcador = {.linha = 42, .coluna = 107},
               .veiculo = {.linha = 44, .coluna = 37},
               .destino = {.linha = 44, .coluna = 107},
               .horaLacre = {.linha = 47, .coluna = 49},
               .lacre = {.linha = 47, .coluna = 107},
               .vias = {.linha = 49, .coluna = 104},
               .cidade = {.linha = 51, .coluna = 64},
               .dia = {.linha = 51, .coluna = 101},
               .mes = {.linha = 51, .coluna = 115},
               .ano = {.linha = 51, .coluna = 150}},
};

// One item row fewer than the edible table: rows 17 to 33 instead of 17 to 34. The footer is not
// simply that one moved up by a row. Totals, loading point and brand rise by one (36 to 35, 38 to
// 37, 40 to 39), origin and vehicle stay on rows 42 and 44, and the rows from the seal down rise
// by one again. The vehicle also starts at column 36 instead of 37. Each cell therefore has to be
// edited on its own.
constexpr Geometria kNebrascoNaoComestivel{
    .primeiraLinha = 17,
    .linhasItens = 17,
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
               .remetente = {.linha = 37, .coluna = 107},
               .marca = {.linha = 39, .coluna = 37},
               .consignatario = {.linha = 39, .coluna = 107},
               .origem = {.linha = 42, .coluna = 49},
               .embarcador = {.linha = 42, .coluna = 107},
               .veiculo = {.linha = 44, .coluna = 36},
               .destino = {.linha = 44, .coluna = 107},
               .horaLacre = {.linha = 46, .coluna = 49},
               .lacre = {.linha = 46, .coluna = 107},
               .vias = {.linha = 48, .coluna = 104},
               .cidade = {.linha = 50, .coluna = 64},
               .dia = {.linha = 50, .coluna = 101},
               .mes = {.linha = 50, .coluna = 115},
               .ano = {.linha = 50, .coluna = 150}},
};

// Both variants.
constexpr Geometria kEstrelo{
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
               .remetente = {.linha = 33, .coluna = 107},
               .marca = {.linha = 35, .coluna = 37},
               .consignatario = {.linha = 35, .coluna = 107},
               .origem = {.linha = 37, .coluna = 40},
               .embarcador = {.linha = 37, .coluna = 107},
               .veiculo = {.linha = 39, .coluna = 34},
               .destino = {.linha = 39, .coluna = 107},
               .horaLacre = {.linha = 41, .coluna = 49},
               .lacre = {.linha = 41, .coluna = 107},
               .vias = {.linha = 43, .coluna = 85},
               .cidade = {.linha = 47, .coluna = 64},
               .dia = {.linha = 47, .coluna = 101},
               .mes = {.linha = 47, .coluna = 117},
               .ano = {.linha = 47, .coluna = 150}},
};

// Both variants; every column moves by the layout's base column.
constexpr Geometria kLumbrava{
    .primeiraLinha = 17,
    .linhasItens = 14,
    .colunaDescricao = 8,
    .colunaPeso = 75,
    .colunaQuantidade = 93,
    .colunaNaturezaVolume = 115,
    .rodape = {.notas = {.linha = 33, .coluna = 25},
               .serie = {.linha = 33, .coluna = 48},
               .peso = {.linha = 33, .coluna = 75},
               .quantidade = {.linha = 33, .coluna = 93},
               .temperatura = {.linha = 33, .coluna = 122},
               .pontoEmbarque = {.linha = 36, .coluna = 29},
               .remetente = {.linha = 36, .coluna = 90},
               .marca = {.linha = 38, .coluna = 29},
               .consignatario = {.linha = 38, .coluna = 90},
               .origem = {.linha = 40, .coluna = 39},
               .embarcador = {.linha = 40, .coluna = 90},
               .veiculo = {.linha = 42, .coluna = 32},
               .destino = {.linha = 42, .coluna = 90},
               .horaLacre = {.linha = 44, .coluna = 49},
               .lacre = {.linha = 44, .coluna = 90},
               .vias = {.linha = 46, .coluna = 88},
               .cidade = {.linha = 49, .coluna = 40},
               .dia = {.linha = 49, .coluna = 80},
               .mes = {.linha = 49, .coluna = 90},
               .ano = {.linha = 49, .coluna = 130}},
};

// The last page of the edible variant moves its year two columns left when
// the company prints its certificate data.
AjusteRodape AnoDados(int linha) {
  // The position replaces the cell's row as well as its column, so the caller must pass the row
  // the year already has in its table. With 47 for kEstrelo, the year goes from row 47, column
  // 150, to row 47, column 148. The member pointer names the one footer cell affected; the day and
  // month stay where they are. Pages that end for another reason than being the last keep column
  // 150.
  return {.variantes = vrComestivel,
          .quebras = qbUltima,
          .dados = 1,
          .item = &PosicoesRodape::ano,
          .posicao = {.linha = linha, .coluna = 148}};
}

}  // namespace

// The only layout here whose two variants use different tables.
const LayoutGrande& LayoutGuiaNebrasco() {
  // The 51 is the year's row in the edible table. The inedible table has its year on row 50, but
  // the adjustment is limited to the edible variant and so never applies to it.
  static const LayoutGrande layout{
      .comestivel = kNebrascoComestivel,
      .naoComestivel = kNebrascoNaoComestivel,
      .ajustes = {AnoDados(51)},
  };
  return layout;
}

const LayoutGrande& LayoutGuiaNebrascoEstrelo() {
  // The two adjustments cannot meet, as one is for the edible and the other for the inedible
  // variant. The second moves the vehicle from column 34 to 37 and repeats its row, 39. Its page
  // kinds are flags joined with |, and qbObservacao is not among them, so an inedible page broken
  // by the observation keeps the vehicle at column 34.
  static const LayoutGrande layout{
      .comestivel = kEstrelo,
      .naoComestivel = kEstrelo,
      .campoVeiculo = "PLACA_VEICULO",
      .ajustes = {AnoDados(47),
                  // Inedible: the vehicle moves right on pages broken by items and on the last page.
                  {.variantes = vrNaoComestivel,
                   .quebras = qbItens | qbUltima,
                   .item = &PosicoesRodape::veiculo,
                   .posicao = {.linha = 39, .coluna = 37}}},
  };
  return layout;
}

const LayoutGrande& LayoutGuiaNebrascoPalvera() {
  // An adjustment names a single cell, so lowering the line of city and date takes four entries,
  // which must share row 51 or the line would print uneven. The year appears twice in the list
  // without conflict: AnoDados acts on the last page (row 50, column 148), the final entry on
  // pages broken by the observation (row 51, column 150). The same tag text is given three times,
  // for the stamp's select and update and for the edible variant; a change to it has to be made in
  // all three places.
  static const LayoutGrande layout{
      .comestivel = kPalvera,
      .naoComestivel = kPalvera,
      .tagsCarimbo = {.select = "/*PRG# 8273*/", .update = "/*PRG# 8273*/"},
      .tagComestivel = "/*PRG# 8273*/",
      .ajustes = {AnoDados(50),
                  // Edible: a page broken by the observation has its city and date a line lower.
                  {.variantes = vrComestivel,
                   .quebras = qbObservacao,
                   .item = &PosicoesRodape::cidade,
                   .posicao = {.linha = 51, .coluna = 64}},
                  {.variantes = vrComestivel,
                   .quebras = qbObservacao,
                   .item = &PosicoesRodape::dia,
                   .posicao = {.linha = 51, .coluna = 101}},
                  {.variantes = vrComestivel,
                   .quebras = qbObservacao,
                   .item = &PosicoesRodape::mes,
                   .posicao = {.linha = 51, .coluna = 115}},
                  {.variantes = vrComestivel,
                   .quebras = qbObservacao,
                   .item = &PosicoesRodape::ano,
                   .posicao = {.linha = 51, .coluna = 150}}},
  };
  return layout;
}

// Differs from its neighbours in carrying page settings and a base column, and in having no
// adjustments: its footer cells stay put whatever ends the page.
const LayoutGrande& LayoutGuiaLumbrava() {
  // The base column is added to the columns of kLumbrava: the description goes from 8 to 1, the
  // weight from 75 to 68 and the year from 130 to 123. The description is the leftmost cell, so a
  // base below -7 would push it off the left edge. To move a single cell, change the table; to
  // shift the whole print sideways, change colunaBase.
  static const LayoutGrande layout{
      .comestivel = kLumbrava,
      .naoComestivel = kLumbrava,
      .colunaBase = -7,
      .larguraObservacao = 131,
      .dataEmissaoPadrao = true,
      .pagina = PaginaRDprint{.linhas = 48, .colunas = 136, .lpp = print::Oito, .fonte = print::S17cpp},
  };
  return layout;
}

void ImprimeGuiaTransitoNebrasco(host::TF_CertificadoInspecao& form) { ImprimeLayoutGrande(form, LayoutGuiaNebrasco()); }
// The vehicle field and the adjustments travel inside the layout, so this function needs nothing
// specific to the permit beyond choosing it.
void ImprimeGuiaTransitoNebrascoEstrelo(host::TF_CertificadoInspecao& form) {
  ImprimeLayoutGrande(form, LayoutGuiaNebrascoEstrelo());
}
void ImprimeGuiaTransitoNebrascoPalvera(host::TF_CertificadoInspecao& form) {
  ImprimeLayoutGrande(form, LayoutGuiaNebrascoPalvera());
}
// The page size and font come with the layout in its pagina field, so a caller has no need to pass
// them here.
void ImprimeGuiaTransitoLumbrava(host::TF_CertificadoInspecao& form) { ImprimeLayoutGrande(form, LayoutGuiaLumbrava()); }

}  // namespace nf::guias
