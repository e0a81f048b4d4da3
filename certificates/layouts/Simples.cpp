// The page tables of the Tavesso, Tavesso Para and Ambrino certificates.
#include "certificates/layouts/Simples.h"

#include "platform/core/Exceptions.h"

namespace nf::certificados {

namespace {

using enum CampoRodape;

}  // namespace

// Each certificate of this unit is one LayoutSimples with a single page geometry, without the
// edible and inedible pair of the larger layouts. The item columns come first, then the options,
// then the footer as a list of cells; the entry points at the end pass the table to
// ImprimeLayoutSimples.
const LayoutSimples& LayoutCertificadoTavesso() {
  // Items take rows 15 to 24 and the footer starts on row 25. A cell's ocasioes mask says on which
  // page endings it prints: the page weight and quantity carry ocFinal alone. The two
  // loading-point cells share row 35, column 54, so their masks must never overlap: ocItens on one
  // and ocTodas & ~ocItens on the other give exactly one of them for each ending. Change one mask
  // and the other has to follow, or the texts overprint or the place stays empty.
  static const LayoutSimples layout{
      .primeiraLinha = 15,
      .linhasItens = 10,
      .descricao = {.coluna = 6},
      .peso = {.coluna = 68, .largura = 15},
      .quantidade = {.coluna = 92, .largura = 10},
      .naturezaVolume = {.coluna = 110},
      .colunaContinua = 124,
      .condicaoRegra = CondicaoRegra::LinhasMemo,
      .regra = {.coluna = 6, .fontes = print::normal},
      .observacao = {.coluna = 6},
      .linhaTemperatura = true,
      .sifNoRemetente = true,
      .consignatarioAparado = true,
      .rodape = {{.campo = NotasItem, .posicao = {.linha = 25, .coluna = 22}},
                 {.campo = Serie, .posicao = {.linha = 25, .coluna = 52}},
                 {.campo = PesoPagina, .posicao = {.linha = 25, .coluna = 68}, .ocasioes = ocFinal},
                 {.campo = QuantidadePagina2, .posicao = {.linha = 25, .coluna = 92}, .ocasioes = ocFinal},
                 {.campo = RemetenteCabecalho, .posicao = {.linha = 27, .coluna = 90}},
                 {.campo = MarcaFantasia, .posicao = {.linha = 28, .coluna = 28}},
                 {.campo = ConsignatarioDiversos, .posicao = {.linha = 28, .coluna = 90}},
                 {.campo = OrigemItem, .posicao = {.linha = 29, .coluna = 35}},
                 {.campo = EmbarcadorCabecalho, .posicao = {.linha = 29, .coluna = 90}},
                 {.campo = PlacaVeiculo, .posicao = {.linha = 30, .coluna = 52}},
                 {.campo = DestinoDiversos, .posicao = {.linha = 30, .coluna = 90}},
                 {.campo = HoraLacre, .posicao = {.linha = 31, .coluna = 35}},
                 {.campo = Lacre, .posicao = {.linha = 31, .coluna = 90}},
                 {.campo = Vias, .posicao = {.linha = 33, .coluna = 71}, .fontes = kFontePadrao},
                 // The transfer's loading point only on pages the items close.
                 {.campo = PontoEmbarque21Troca,
                  .posicao = {.linha = 35, .coluna = 54},
                  .fontes = print::normal,
                  .ocasioes = ocItens},
                 {.campo = PontoEmbarque21,
                  .posicao = {.linha = 35, .coluna = 54},
                  .fontes = print::normal,
                  .ocasioes = ocTodas & ~ocItens},
                 {.campo = Dia, .posicao = {.linha = 35, .coluna = 92}, .fontes = print::normal},
                 {.campo = Mes, .posicao = {.linha = 35, .coluna = 102}, .fontes = print::normal},
                 {.campo = Ano, .posicao = {.linha = 35, .coluna = 132}, .fontes = print::normal}},
  };
  return layout;
}

const LayoutSimples& LayoutCertificadoTavessoPara() {
  // Fourteen item rows, 15 to 28, with the footer from row 30. Weight and quantity have no mask
  // here, unlike in the Tavesso table, and so follow the default of ocasioes. The shipper is a
  // pair at row 34, column 88: under ocTerceiraPeca EmbarcadorEmpresa prints, under the other
  // endings EmbarcadorCabecalho. These masks must stay complementary as well. The footer list has
  // no brand, copies or loading point, and the year is set to four digits.
  static const LayoutSimples layout{
      .impressora = 2,
      .primeiraLinha = 15,
      .linhasItens = 14,
      .descricao = {.coluna = 4},
      .peso = {.coluna = 66, .largura = 15},
      .quantidade = {.coluna = 85, .largura = 10},
      .naturezaVolume = {.coluna = 108},
      .colunaContinua = 122,
      .regra = {.coluna = 4, .fontes = print::normal},
      .maximoPecas = 3,
      .observacao = {.coluna = 4},
      .temperaturaAposTerceiraPeca = true,
      .linhaTemperatura = true,
      .sifNoRemetente = true,
      .consignatarioAparado = true,
      .formatoAno = "yyyy",
      .rodape = {{.campo = NotasItem, .posicao = {.linha = 30, .coluna = 23}},
                 {.campo = Serie, .posicao = {.linha = 30, .coluna = 53}},
                 {.campo = PesoPagina, .posicao = {.linha = 30, .coluna = 66}},
                 {.campo = QuantidadePagina2, .posicao = {.linha = 30, .coluna = 85}},
                 {.campo = RemetenteCabecalho, .posicao = {.linha = 32, .coluna = 88}},
                 {.campo = ConsignatarioDiversos, .posicao = {.linha = 33, .coluna = 88}},
                 {.campo = OrigemItem, .posicao = {.linha = 34, .coluna = 36}},
                 // The page closed before the third piece names the company.
                 {.campo = EmbarcadorCabecalho,
                  .posicao = {.linha = 34, .coluna = 88},
                  .ocasioes = ocTodas & ~ocTerceiraPeca},
                 {.campo = EmbarcadorEmpresa, .posicao = {.linha = 34, .coluna = 88}, .ocasioes = ocTerceiraPeca},
                 {.campo = PlacaVeiculo, .posicao = {.linha = 35, .coluna = 50}},
                 {.campo = DestinoDiversos, .posicao = {.linha = 35, .coluna = 88}},
                 {.campo = HoraLacre, .posicao = {.linha = 36, .coluna = 35}},
                 {.campo = Lacre, .posicao = {.linha = 36, .coluna = 88}},
                 {.campo = Dia, .posicao = {.linha = 40, .coluna = 75}, .fontes = print::normal},
                 {.campo = Mes, .posicao = {.linha = 40, .coluna = 98}, .fontes = print::normal},
                 {.campo = Ano, .posicao = {.linha = 40, .coluna = 125}, .fontes = print::normal}},
  };
  return layout;
}

const LayoutSimples& LayoutCertificadoAmbrino() {
  // This layout sets its own page of 44 lines by 94 columns, and the widths are cut to it: the
  // description covers columns 4 to 53 (4 + 50 - 1), the weight 55 to 64 and the quantity 66 to
  // 72, so widening one means moving the next. A rule of 90 characters from column 3 ends at 92.
  // The temperature is a footer cell here, where the two Tavesso tables set linhaTemperatura
  // instead. Keep the space that ends "AMBRINO - SIF ", or text joined to it would run on without
  // a gap.
  static const LayoutSimples layout{
      .linhasPagina = 44,
      .colunasPagina = 94,
      .fontePadrao = print::S10cpp,
      .primeiraLinha = 12,
      .linhasItens = 10,
      .descricao = {.coluna = 4, .largura = 50},
      .peso = {.coluna = 55, .largura = 10, .fontes = kFontePadrao},
      .quantidade = {.coluna = 66, .largura = 7, .fontes = kFontePadrao},
      .naturezaVolume = {.coluna = 78, .fontes = kFontePadrao},
      .linhasAbaixoContinua = 1,
      .colunaContinua = 4,
      .fontesContinua = kFontePadrao,
      .tamanhoRegra = 90,
      .regra = {.coluna = 3, .fontes = kFontePadrao},
      .larguraPeca = 86,
      .maximoPecas = 3,
      .observacao = {.coluna = 4, .fontes = kFontePadrao},
      .data = DataSimples::Faturamento,
      .rodape = {{.campo = NotasItem, .posicao = {.linha = 24, .coluna = 12}, .fontes = kFontePadrao},
                 {.campo = Serie, .posicao = {.linha = 24, .coluna = 45}, .fontes = kFontePadrao},
                 {.campo = Temperatura, .posicao = {.linha = 24, .coluna = 75}, .fontes = kFontePadrao},
                 {.campo = RemetenteTexto, .posicao = {.linha = 26, .coluna = 18}, .fontes = kFontePadrao},
                 {.campo = ConsignatarioDiversos, .posicao = {.linha = 26, .coluna = 56}, .fontes = kFontePadrao},
                 {.campo = TextoSif,
                  .posicao = {.linha = 27, .coluna = 17},
                  .fontes = kFontePadrao,
                  .texto = "AMBRINO - SIF "},
                 {.campo = Texto, .posicao = {.linha = 28, .coluna = 23}, .fontes = kFontePadrao, .texto = "AMBRINO"},
                 {.campo = NomeEmpresa, .posicao = {.linha = 28, .coluna = 56}, .fontes = kFontePadrao},
                 {.campo = PlacaVeiculo, .posicao = {.linha = 29, .coluna = 18}, .fontes = kFontePadrao},
                 {.campo = DestinoDiversos, .posicao = {.linha = 29, .coluna = 53}, .fontes = kFontePadrao},
                 {.campo = HoraLacre, .posicao = {.linha = 30, .coluna = 24}, .fontes = kFontePadrao},
                 {.campo = Lacre, .posicao = {.linha = 31, .coluna = 13}, .fontes = kFontePadrao},
                 {.campo = ViasTexto, .posicao = {.linha = 32, .coluna = 55}, .fontes = kFontePadrao},
                 {.campo = PontoEmbarque21, .posicao = {.linha = 34, .coluna = 47}},
                 {.campo = Dia, .posicao = {.linha = 34, .coluna = 66}, .fontes = kFontePadrao},
                 {.campo = Mes, .posicao = {.linha = 34, .coluna = 71}, .fontes = kFontePadrao},
                 {.campo = Ano, .posicao = {.linha = 34, .coluna = 89}, .fontes = kFontePadrao}},
  };
  // The reference stays valid for the rest of the program, since the object is a function-local
  // static; it is const because later certificates print from the same one.
  return layout;
}

// The three entry points take the same path and differ only in their table. A new certificate of
// this kind needs a table and an entry like these, with no printing code of its own.
void ImprimeCertificadoSanitarioTavesso(host::TF_CertificadoInspecao& form) {
  ImprimeLayoutSimples(form, LayoutCertificadoTavesso());
}
void ImprimeCertificadoSanitarioTavessoPara(host::TF_CertificadoInspecao& form) {
  ImprimeLayoutSimples(form, LayoutCertificadoTavessoPara());
}
void ImprimeCertificadoSanitarioAmbrino(host::TF_CertificadoInspecao& form) {
  ImprimeLayoutSimples(form, LayoutCertificadoAmbrino());
}

}  // namespace nf::certificados
