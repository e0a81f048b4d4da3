// The Pelicor certificate's page tables.
#include "certificates/layouts/Pelicor.h"

#include "platform/core/Exceptions.h"

namespace nf::certificados {

namespace {

using enum CampoRodape;

// Items take rows 15 to 24 (15 + 10 - 1), and the continuation mark shares row 25 with the totals,
// far to the right at column 124. The footer is a list of cells, not a fixed set: a field missing
// from the list has no place on the page. Entries are not sorted by row, as the seal on row 31
// comes before the sender on row 27. ReabreSif has no position of its own and stands between
// consignee and shipper; keep it there when rearranging the list.
const GeometriaCurta kComestivel{
    .primeiraLinha = 15,
    .linhasItens = 10,
    .colunaDescricao = 4,
    .colunaPeso = 72,
    .colunaQuantidade = 92,
    .colunaNaturezaVolume = 109,
    .continua = {.linha = 25, .coluna = 124},
    .rodape = {{.campo = Notas, .posicao = {.linha = 25, .coluna = 22}},
               {.campo = Serie, .posicao = {.linha = 25, .coluna = 55}},
               {.campo = PesoPagina, .posicao = {.linha = 25, .coluna = 72}},
               {.campo = QuantidadePagina, .posicao = {.linha = 25, .coluna = 92}},
               {.campo = Temperatura, .posicao = {.linha = 25, .coluna = 109}},
               {.campo = PontoEmbarque, .posicao = {.linha = 27, .coluna = 33}},
               {.campo = Marca, .posicao = {.linha = 28, .coluna = 33}},
               {.campo = Origem, .posicao = {.linha = 29, .coluna = 33}},
               {.campo = VeiculoRodoviario, .posicao = {.linha = 30, .coluna = 33}},
               {.campo = HoraLacre, .posicao = {.linha = 31, .coluna = 33}},
               {.campo = Lacre, .posicao = {.linha = 31, .coluna = 89}},
               {.campo = Remetente, .posicao = {.linha = 27, .coluna = 89}},
               {.campo = Consignatario, .posicao = {.linha = 28, .coluna = 89}},
               {.campo = ReabreSif},
               {.campo = Embarcador, .posicao = {.linha = 29, .coluna = 89}},
               {.campo = Destino, .posicao = {.linha = 30, .coluna = 89}},
               {.campo = ViasSempre, .posicao = {.linha = 33, .coluna = 71}},
               {.campo = CidadeEmpresaVirgula, .posicao = {.linha = 35, .coluna = 62}},
               {.campo = Dia, .posicao = {.linha = 35, .coluna = 94}, .fontes = print::normal},
               {.campo = Mes, .posicao = {.linha = 35, .coluna = 107}, .fontes = print::normal},
               {.campo = Ano, .posicao = {.linha = 35, .coluna = 130}, .fontes = print::normal}},
};

// No shipment data on the left, no copies and no city.
const GeometriaCurta kNaoComestivel{
    .primeiraLinha = 12,
    .linhasItens = 12,
    .colunaDescricao = 4,
    .colunaPeso = 76,
    .colunaQuantidade = 96,
    .colunaNaturezaVolume = 113,
    .continua = {.linha = 25, .coluna = 124},
    .rodape = {{.campo = Notas, .posicao = {.linha = 25, .coluna = 22}},
               {.campo = Serie, .posicao = {.linha = 25, .coluna = 55}},
               {.campo = PesoPagina, .posicao = {.linha = 25, .coluna = 76}},
               {.campo = QuantidadePagina, .posicao = {.linha = 25, .coluna = 96}},
               {.campo = Temperatura, .posicao = {.linha = 25, .coluna = 113}},
               {.campo = HoraLacre, .posicao = {.linha = 31, .coluna = 33}},
               {.campo = Lacre, .posicao = {.linha = 31, .coluna = 89}},
               {.campo = Remetente, .posicao = {.linha = 27, .coluna = 89}},
               {.campo = Consignatario, .posicao = {.linha = 28, .coluna = 89}},
               {.campo = ReabreSif},
               {.campo = Embarcador, .posicao = {.linha = 29, .coluna = 89}},
               {.campo = Destino, .posicao = {.linha = 30, .coluna = 89}},
               {.campo = Dia, .posicao = {.linha = 35, .coluna = 75}, .fontes = print::normal},
               {.campo = Mes, .posicao = {.linha = 35, .coluna = 103}, .fontes = print::normal},
               {.campo = Ano, .posicao = {.linha = 35, .coluna = 121}, .fontes = print::normal}},
};

}  // namespace

// Joins the two geometries to the options of the short layout. ImprimeCertificadoSanitarioPelicor
// passes the result straight to ImprimeLayoutCurto, so the tables above have no other user in this
// unit.
const LayoutCurto& LayoutCertificadoPelicor() {
  // Filled on the first call by copying both tables, which are const and not constexpr and so may
  // themselves be filled at program start; do not call this from the static initialiser of another
  // unit, which could run earlier. A tag is given for the edible variant only. The observation
  // names three sources, and their order is part of the setting.
  static const LayoutCurto layout{
      .comestivel = kComestivel,
      .naoComestivel = kNaoComestivel,
      .tagComestivel = "/*PRG#8641*/",
      .cabecalhoDigitado = false,
      .observacao = {FonteObservacao::ObsGeral, FonteObservacao::Memo, FonteObservacao::DBMemo},
  };
  return layout;
}

// Chooses nothing itself: the variant is not an argument, and both pages travel in the one layout.
void ImprimeCertificadoSanitarioPelicor(host::TF_CertificadoInspecao& form) {
  ImprimeLayoutCurto(form, LayoutCertificadoPelicor());
}

}  // namespace nf::certificados
