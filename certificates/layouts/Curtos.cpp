// The page tables of the Ostrevo, Dolvane and Fenzaro certificates.
#include "certificates/layouts/Curtos.h"

#include "platform/core/Exceptions.h"

namespace nf::certificados {

namespace {

using enum CampoRodape;
using enum FonteObservacao;

// Fixed footer rows; "CONTINUA..." beside the last item line when the items
// close the page, on row 37 when the observation does.
const GeometriaCurta kOstrevo{
    .primeiraLinha = 15,
    .linhasItens = 22,
    .colunaDescricao = 7,
    .colunaPeso = 93,
    .colunaQuantidade = 113,
    .colunaNaturezaVolume = 130,
    .larguraQuantidade = 12,
    .continua = {.linha = 37, .coluna = 135},
    .linhaContinua = LinhaContinua::UltimoItem,
    .rodape = {{.campo = Notas, .posicao = {.linha = 38, .coluna = 20}},
               {.campo = Serie, .posicao = {.linha = 38, .coluna = 78}},
               {.campo = PesoPagina, .posicao = {.linha = 38, .coluna = 93}},
               {.campo = Temperatura, .posicao = {.linha = 38, .coluna = 130}},
               {.campo = PontoEmbarque, .posicao = {.linha = 41, .coluna = 29}},
               {.campo = RemetenteCabecalho, .posicao = {.linha = 41, .coluna = 96}},
               {.campo = Marca, .posicao = {.linha = 42, .coluna = 28}},
               {.campo = Consignatario, .posicao = {.linha = 42, .coluna = 98}},
               {.campo = OrigemMetodoC, .posicao = {.linha = 43, .coluna = 35}},
               {.campo = EmbarcadorCabecalho, .posicao = {.linha = 43, .coluna = 95}},
               {.campo = MeioTransporte, .posicao = {.linha = 44, .coluna = 28}},
               {.campo = Destino, .posicao = {.linha = 44, .coluna = 93}},
               {.campo = HoraLacre, .posicao = {.linha = 45, .coluna = 43}},
               {.campo = Lacre, .posicao = {.linha = 46, .coluna = 25}},
               {.campo = Vias, .posicao = {.linha = 47, .coluna = 94}},
               {.campo = CidadeItem, .posicao = {.linha = 51, .coluna = 67}, .fontes = print::normal},
               {.campo = Dia, .posicao = {.linha = 51, .coluna = 115}, .fontes = print::normal},
               {.campo = Mes, .posicao = {.linha = 51, .coluna = 124}, .fontes = print::normal},
               {.campo = Ano, .posicao = {.linha = 51, .coluna = 152}, .fontes = print::normal}},
};

// The totals row is row 24 in both; the rest follow it.
const GeometriaCurta kDolvane{
    .primeiraLinha = 14,
    .linhasItens = 10,
    .colunaDescricao = 5,
    .colunaPeso = 78,
    .colunaQuantidade = 95,
    .colunaNaturezaVolume = 111,
    .continua = {.linha = 25, .coluna = 125},
    .rodape = {{.campo = Notas, .posicao = {.linha = 24, .coluna = 20}},
               {.campo = Serie, .posicao = {.linha = 24, .coluna = 54}},
               {.campo = PesoPagina, .posicao = {.linha = 24, .coluna = 78}},
               {.campo = QuantidadePagina, .posicao = {.linha = 24, .coluna = 95}},
               {.campo = Temperatura, .posicao = {.linha = 24, .coluna = 111}},
               {.campo = PontoEmbarque, .posicao = {.linha = 26, .coluna = 25}},
               {.campo = RemetenteCabecalho, .posicao = {.linha = 26, .coluna = 93}},
               {.campo = Marca, .posicao = {.linha = 27, .coluna = 24}},
               {.campo = Consignatario, .posicao = {.linha = 27, .coluna = 94}},
               {.campo = Origem, .posicao = {.linha = 28, .coluna = 28}},
               {.campo = EmbarcadorCabecalho, .posicao = {.linha = 28, .coluna = 93}},
               {.campo = VeiculoRodoviario, .posicao = {.linha = 29, .coluna = 25}},
               {.campo = Destino, .posicao = {.linha = 29, .coluna = 92}},
               {.campo = HoraLacre, .posicao = {.linha = 30, .coluna = 29}},
               {.campo = Lacre, .posicao = {.linha = 30, .coluna = 93}},
               {.campo = Vias, .posicao = {.linha = 31, .coluna = 61}},
               {.campo = Dia, .posicao = {.linha = 33, .coluna = 95}, .fontes = print::normal},
               {.campo = Mes, .posicao = {.linha = 33, .coluna = 105}, .fontes = print::normal},
               {.campo = Ano, .posicao = {.linha = 33, .coluna = 134}, .fontes = print::normal}},
};

// Items take rows 12 to 22 (12 + 11 - 1), which leaves row 23 free above the totals on row 24;
// more item lines than 12 would run into them. The weight, quantity and temperature fields of row
// 24 use the item columns 75, 95 and 120, so an item column and its footer field have to move
// together. "CONTINUA..." has row 25 to itself, between the totals and the row 26 fields.
const GeometriaCurta kFenzaro{
    .primeiraLinha = 12,
    .linhasItens = 11,
    .colunaDescricao = 7,
    .colunaPeso = 75,
    .colunaQuantidade = 95,
    .colunaNaturezaVolume = 120,
    .continua = {.linha = 25, .coluna = 125},
    .rodape = {{.campo = Notas, .posicao = {.linha = 24, .coluna = 25}},
               {.campo = Serie, .posicao = {.linha = 24, .coluna = 55}},
               {.campo = PesoPagina, .posicao = {.linha = 24, .coluna = 75}},
               {.campo = QuantidadePagina, .posicao = {.linha = 24, .coluna = 95}},
               {.campo = Temperatura, .posicao = {.linha = 24, .coluna = 120}},
               {.campo = PontoEmbarque, .posicao = {.linha = 26, .coluna = 25}},
               {.campo = RemetenteCabecalho, .posicao = {.linha = 26, .coluna = 87}},
               {.campo = Marca, .posicao = {.linha = 27, .coluna = 23}},
               {.campo = Consignatario, .posicao = {.linha = 27, .coluna = 89}, .largura = 34},
               {.campo = Origem, .posicao = {.linha = 28, .coluna = 32}},
               {.campo = EmbarcadorCabecalho, .posicao = {.linha = 28, .coluna = 88}},
               {.campo = VeiculoRodoviario, .posicao = {.linha = 29, .coluna = 25}},
               {.campo = Destino, .posicao = {.linha = 29, .coluna = 84}},
               {.campo = HoraLacre, .posicao = {.linha = 30, .coluna = 32}},
               {.campo = Lacre, .posicao = {.linha = 30, .coluna = 87}},
               {.campo = Vias, .posicao = {.linha = 31, .coluna = 64}},
               {.campo = Dia, .posicao = {.linha = 34, .coluna = 87}, .fontes = print::normal},
               {.campo = Mes, .posicao = {.linha = 34, .coluna = 95}, .fontes = print::normal},
               {.campo = Ano, .posicao = {.linha = 34, .coluna = 132}, .fontes = print::normal}},
};

}  // namespace

// Gives the one Ostrevo table, the same object at each call, so callers may keep the reference but
// cannot change it. It reads kOstrevo at the first call, so that call belongs after the start-up
// initialisation of this unit's constants.
const LayoutCurto& LayoutCertificadoOstrevo() {
  // Both product kinds get the same geometry, so a change to kOstrevo moves the two alike; to part
  // them, give one its own table. Its 22 item lines fill rows 15 to 36, leaving row 37 for
  // "CONTINUA..." and row 38 for the first footer fields. Members not named here keep the defaults
  // of LayoutCurto, and the named ones must stay in the order the type declares them, or the
  // initialiser does not compile.
  static const LayoutCurto layout{
      .comestivel = kOstrevo,
      .naoComestivel = kOstrevo,
      .verificaProdutos = false,
      .tagsCarimbo = {.select = "/*PRG# 6111*/"},
      .linhaValidade = true,
      .observacao = {Memo},
      .larguraObservacao = 150,
      .formatoAno = "yyyy",
  };
  return layout;
}

// Built once at the first call and shared by the later ones, so nothing that belongs to a single
// form or print run may be put in it.
const LayoutCurto& LayoutCertificadoDolvane() {
  // The item area ends on row 23 (14 + 10 - 1), directly above the totals on row 24, so
  // linhasItens cannot grow unless the footer moves down. The observation has three sources here,
  // which is why a blank is set as separator; the Ostrevo table has one source and sets none.
  // verificaProdutos is not named, so it keeps the type's default.
  static const LayoutCurto layout{
      .comestivel = kDolvane,
      .naoComestivel = kDolvane,
      .estiloComestivel = EstiloComestivel::Colunado,
      .tagComestivel = "/*PRG#8936*/",
      .observacao = {ObsGeral, Memo, DBMemo},
      .separadorObservacao = " ",
      .larguraObservacao = 132,
  };
  return layout;
}

// Differs from the Dolvane table in its geometry, its tag, the consignee width and an observation
// width of 130 instead of 132; a change meant for both certificates has to be made in both
// functions.
const LayoutCurto& LayoutCertificadoFenzaro() {
  // The consignee width of 34 is also written in kFenzaro as the largura of its footer field,
  // which from column 89 reaches column 122 (89 + 34 - 1). Keep the two numbers equal when either
  // changes.
  static const LayoutCurto layout{
      .comestivel = kFenzaro,
      .naoComestivel = kFenzaro,
      .estiloComestivel = EstiloComestivel::Colunado,
      .tagComestivel = "/*PRG#8992*/",
      .larguraConsignatario = 34,
      .observacao = {ObsGeral, Memo, DBMemo},
      .separadorObservacao = " ",
      .larguraObservacao = 130,
  };
  return layout;
}

// The three entry points differ only in the table they hand over; ImprimeLayoutCurto does the
// printing for them all. A difference between these certificates therefore goes into a table,
// while a change in that routine reaches all three.
void ImprimeCertificadoSanitarioOstrevo(host::TF_CertificadoInspecao& form) {
  ImprimeLayoutCurto(form, LayoutCertificadoOstrevo());
}
// The form is passed on as received, with nothing set on it here, so any state the run needs must
// be on it before the call.
void ImprimeCertificadoSanitarioDolvane(host::TF_CertificadoInspecao& form) {
  ImprimeLayoutCurto(form, LayoutCertificadoDolvane());
}
// The layout is fetched before ImprimeLayoutCurto starts, so on the first call the table is
// complete before printing begins.
void ImprimeCertificadoSanitarioFenzaro(host::TF_CertificadoInspecao& form) {
  ImprimeLayoutCurto(form, LayoutCertificadoFenzaro());
}

}  // namespace nf::certificados
