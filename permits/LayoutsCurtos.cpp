// The page tables of the short transit permits.
#include "permits/LayoutsCurtos.h"

#include "certificates/layouts/Curtos.h"
#include "platform/core/Exceptions.h"

namespace nf::guias {

using namespace certificados;

namespace {

using enum CampoRodape;
using enum FonteObservacao;

// Describes the pages of the short transit permits as tables of rows and columns and hands them to
// the shared routine ImprimeLayoutCurto. A print function asks the matching LayoutGuia function
// for its layout, which is built on the first call, kept in a local static and returned by
// reference from then on. The position tables are copied into the layouts, the same one for the
// edible and the inedible variant, so an edit to a table reaches both. Ostrevo has no table of its
// own and adapts a copy of its certificate's layout. Dolvane alone picks between two tables, by a
// setting of the form.
const GeometriaCurta kPelicor{
    .primeiraLinha = 15,
    .linhasItens = 10,
    .colunaDescricao = 5,
    .colunaPeso = 77,
    .colunaQuantidade = 97,
    .colunaNaturezaVolume = 114,
    .continua = {.linha = 26, .coluna = 125},
    .rodape = {{.campo = Notas, .posicao = {.linha = 26, .coluna = 20}},
               {.campo = Serie, .posicao = {.linha = 26, .coluna = 53}},
               {.campo = PesoPagina, .posicao = {.linha = 26, .coluna = 77}},
               {.campo = QuantidadePagina, .posicao = {.linha = 26, .coluna = 97}},
               {.campo = Temperatura, .posicao = {.linha = 26, .coluna = 114}},
               {.campo = PontoEmbarque, .posicao = {.linha = 28, .coluna = 34}},
               {.campo = Remetente, .posicao = {.linha = 28, .coluna = 90}},
               {.campo = Marca, .posicao = {.linha = 29, .coluna = 34}},
               {.campo = Consignatario, .posicao = {.linha = 29, .coluna = 90}},
               {.campo = Origem, .posicao = {.linha = 30, .coluna = 34}},
               {.campo = Embarcador, .posicao = {.linha = 30, .coluna = 90}},
               {.campo = VeiculoRodoviario, .posicao = {.linha = 31, .coluna = 34}},
               {.campo = Destino, .posicao = {.linha = 31, .coluna = 90}},
               {.campo = HoraLacre, .posicao = {.linha = 32, .coluna = 34}},
               {.campo = Lacre, .posicao = {.linha = 32, .coluna = 90}},
               {.campo = ViasSempre, .posicao = {.linha = 34, .coluna = 70}},
               {.campo = Dia, .posicao = {.linha = 36, .coluna = 95}, .fontes = print::normal},
               {.campo = Mes, .posicao = {.linha = 36, .coluna = 108}, .fontes = print::normal},
               {.campo = Ano, .posicao = {.linha = 36, .coluna = 131}, .fontes = print::normal}},
};

// Opcao_Layout 0: the vehicle cell is the word "RODOVIARIO" and the shipper
// as resolved; the footer starts on row 25.
const GeometriaCurta kDolvane0{
    .primeiraLinha = 15,
    .linhasItens = 9,
    .colunaDescricao = 8,
    .colunaPeso = 70,
    .colunaQuantidade = 90,
    .colunaNaturezaVolume = 110,
    .continua = {.linha = 26, .coluna = 125},
    .rodape = {{.campo = Notas, .posicao = {.linha = 25, .coluna = 25}},
               {.campo = Serie, .posicao = {.linha = 25, .coluna = 57}},
               {.campo = PesoPagina, .posicao = {.linha = 25, .coluna = 70}},
               {.campo = QuantidadePagina, .posicao = {.linha = 25, .coluna = 90}},
               {.campo = Temperatura, .posicao = {.linha = 25, .coluna = 110}},
               {.campo = PontoEmbarque, .posicao = {.linha = 27, .coluna = 32}},
               {.campo = RemetenteCabecalho, .posicao = {.linha = 27, .coluna = 92}},
               {.campo = Marca, .posicao = {.linha = 28, .coluna = 30}},
               {.campo = Consignatario, .posicao = {.linha = 28, .coluna = 97}},
               {.campo = Origem, .posicao = {.linha = 29, .coluna = 37}},
               {.campo = Embarcador, .posicao = {.linha = 29, .coluna = 95}},
               {.campo = Texto, .posicao = {.linha = 30, .coluna = 30}, .texto = "RODOVIARIO"},
               {.campo = EmbarcadorTexto, .posicao = {.linha = 30, .coluna = 55}},
               {.campo = Destino, .posicao = {.linha = 30, .coluna = 90}},
               {.campo = HoraLacre, .posicao = {.linha = 31, .coluna = 39}},
               {.campo = Lacre, .posicao = {.linha = 31, .coluna = 92}},
               {.campo = Vias, .posicao = {.linha = 33, .coluna = 78}},
               {.campo = CidadeItemVirgula, .posicao = {.linha = 35, .coluna = 50}, .fontes = print::normal},
               {.campo = Dia, .posicao = {.linha = 35, .coluna = 95}, .fontes = print::normal},
               {.campo = Mes, .posicao = {.linha = 35, .coluna = 108}, .fontes = print::normal},
               {.campo = Ano, .posicao = {.linha = 35, .coluna = 134}, .fontes = print::normal}},
};

// The model for an Opcao_Layout other than 0. Twelve item rows from row 16 end on row 27 (16 + 12
// - 1), so row 28 stays free above the totals on row 29. "CONTINUA..." has row 30 to itself,
// between the totals and the loading point on row 31. When the item area grows or moves, its last
// row must stay above 29, or items and totals print over each other. Unlike kDolvane0, the vehicle
// is a single cell and the shipper is the header's.
const GeometriaCurta kDolvane{
    .primeiraLinha = 16,
    .linhasItens = 12,
    .colunaDescricao = 8,
    .colunaPeso = 70,
    .colunaQuantidade = 90,
    .colunaNaturezaVolume = 114,
    .continua = {.linha = 30, .coluna = 125},
    .rodape = {{.campo = Notas, .posicao = {.linha = 29, .coluna = 32}},
               {.campo = Serie, .posicao = {.linha = 29, .coluna = 63}},
               {.campo = PesoPagina, .posicao = {.linha = 29, .coluna = 70}},
               {.campo = QuantidadePagina, .posicao = {.linha = 29, .coluna = 90}},
               {.campo = Temperatura, .posicao = {.linha = 29, .coluna = 114}},
               {.campo = PontoEmbarque, .posicao = {.linha = 31, .coluna = 27}},
               {.campo = RemetenteCabecalho, .posicao = {.linha = 31, .coluna = 98}},
               {.campo = Marca, .posicao = {.linha = 33, .coluna = 26}},
               {.campo = Consignatario, .posicao = {.linha = 33, .coluna = 103}},
               {.campo = Origem, .posicao = {.linha = 35, .coluna = 35}},
               {.campo = EmbarcadorCabecalho, .posicao = {.linha = 35, .coluna = 102}},
               {.campo = VeiculoRodoviario, .posicao = {.linha = 37, .coluna = 28}},
               {.campo = Destino, .posicao = {.linha = 37, .coluna = 97}},
               {.campo = HoraLacre, .posicao = {.linha = 39, .coluna = 36}},
               {.campo = Lacre, .posicao = {.linha = 39, .coluna = 100}},
               {.campo = Vias, .posicao = {.linha = 41, .coluna = 75}},
               {.campo = CidadeItemVirgula, .posicao = {.linha = 49, .coluna = 50}, .fontes = print::normal},
               {.campo = Dia, .posicao = {.linha = 49, .coluna = 92}, .fontes = print::normal},
               {.campo = Mes, .posicao = {.linha = 49, .coluna = 103}, .fontes = print::normal},
               {.campo = Ano, .posicao = {.linha = 49, .coluna = 134}, .fontes = print::normal}},
};

// "CONTINUA..." lands on the totals row, over the temperature's end.
const GeometriaCurta kFenzaro{
    .primeiraLinha = 12,
    .linhasItens = 12,
    .colunaDescricao = 13,
    .colunaPeso = 75,
    .colunaQuantidade = 95,
    .colunaNaturezaVolume = 119,
    .continua = {.linha = 24, .coluna = 125},
    .rodape = {{.campo = Notas, .posicao = {.linha = 24, .coluna = 33}},
               {.campo = Serie, .posicao = {.linha = 24, .coluna = 64}},
               {.campo = PesoPagina, .posicao = {.linha = 24, .coluna = 75}},
               {.campo = QuantidadePagina, .posicao = {.linha = 24, .coluna = 95}},
               {.campo = Temperatura, .posicao = {.linha = 24, .coluna = 119}},
               {.campo = PontoEmbarque, .posicao = {.linha = 25, .coluna = 36}},
               {.campo = RemetenteCabecalho, .posicao = {.linha = 25, .coluna = 100}},
               {.campo = Marca, .posicao = {.linha = 26, .coluna = 34}},
               {.campo = Consignatario, .posicao = {.linha = 26, .coluna = 104}, .largura = 34},
               {.campo = Origem, .posicao = {.linha = 27, .coluna = 44}},
               {.campo = EmbarcadorCabecalho, .posicao = {.linha = 27, .coluna = 102}},
               {.campo = VeiculoRodoviario, .posicao = {.linha = 28, .coluna = 36}},
               {.campo = Destino, .posicao = {.linha = 28, .coluna = 97}},
               {.campo = HoraLacre, .posicao = {.linha = 29, .coluna = 45}},
               {.campo = Lacre, .posicao = {.linha = 29, .coluna = 101}},
               {.campo = Vias, .posicao = {.linha = 30, .coluna = 87}},
               {.campo = CidadeItemVirgula, .posicao = {.linha = 33, .coluna = 38}, .fontes = print::normal},
               {.campo = Dia, .posicao = {.linha = 33, .coluna = 84}, .fontes = print::normal},
               {.campo = Mes, .posicao = {.linha = 33, .coluna = 95}, .fontes = print::normal},
               {.campo = Ano, .posicao = {.linha = 33, .coluna = 132}, .fontes = print::normal}},
};

// No products check, no tag on the stamp; the observation's sources with
// nothing between them.
LayoutCurto DolvaneFenzaro(const GeometriaCurta& g, int largura) {
  // One table fills both variants, so these permits look the same whichever variant is printed.
  // Fields not named here keep the defaults of LayoutCurto, and designated initializers must stay
  // in the order in which the struct declares its fields. The width is a parameter because it is
  // the one setting besides the table that differs: 128 for Dolvane, 125 for Fenzaro.
  return {
      .comestivel = g,
      .naoComestivel = g,
      .verificaProdutos = false,
      .observacao = {ObsGeral, Memo, DBMemo},
      .larguraObservacao = largura,
  };
}

}  // namespace

// The reference stays valid until the program ends, and each call yields the same object, so
// callers may hold it without copying.
const LayoutCurto& LayoutGuiaPelicor() {
  // Initialised once, on the first call, even when threads race for it. Ten item rows from row 15
  // end on row 24, which leaves row 25 free above the totals on row 26. Unlike DolvaneFenzaro,
  // this layout sets neither verificaProdutos nor larguraObservacao, so the defaults of
  // LayoutCurto decide both. The tag has the form of an SQL comment, so it would not change what a
  // statement carrying it does.
  static const LayoutCurto layout{
      .comestivel = kPelicor,
      .naoComestivel = kPelicor,
      .estiloComestivel = EstiloComestivel::Colunado,
      .tagComestivel = "/*PRG#8637*/",
      .cabecalhoDigitado = false,
      .observacao = {ObsGeral, Memo, DBMemo},
  };
  return layout;
}

// Follows the certificate: a later change to LayoutCertificadoOstrevo shows up in this permit too,
// except in the stamp tags and the row of "CONTINUA...", which are overridden here.
const LayoutCurto& LayoutGuiaOstrevo() {
  // The lambda lets a const static be prepared in several steps. It is called on the spot and runs
  // only for the first initialisation, so later calls neither copy nor adjust anything.
  static const LayoutCurto layout = [] {
    // Must be a copy, not a reference: the edits below would otherwise have to be made on the
    // certificate's own layout and would change how the certificate prints.
    LayoutCurto l = LayoutCertificadoOstrevo();
    // Assigning {} puts the whole set of tags back to its default, which drops the tags that came
    // with the certificate.
    l.tagsCarimbo = {};
    // The loop goes over pointers so that it edits the two tables inside l; a loop over values
    // would change temporary copies and have no effect. Both need the setting, or "CONTINUA..."
    // would follow a different rule in each variant.
    for (GeometriaCurta* g : {&l.comestivel, &l.naoComestivel}) g->linhaContinua = LinhaContinua::Atual;
    return l;
  }();
  return layout;
}

// Any value is accepted, since everything but 0 falls to the second model. For example, 0 gives
// the table whose items start on row 15, while 1, 7 or -1 give the one that starts on row 16.
const LayoutCurto& LayoutGuiaDolvane(int opcaoLayout) {
  // Both models are built on the first call, whichever one is asked for, so the choice below only
  // selects between two finished objects.
  static const LayoutCurto modelo0 = DolvaneFenzaro(kDolvane0, 128);
  static const LayoutCurto modelo = DolvaneFenzaro(kDolvane, 128);
  return opcaoLayout == 0 ? modelo0 : modelo;
}

// Fenzaro shares Dolvane's settings through DolvaneFenzaro; a change made there affects both
// permits, and one meant for Fenzaro alone belongs in kFenzaro or in the width passed here.
const LayoutCurto& LayoutGuiaFenzaro() {
  static const LayoutCurto layout = DolvaneFenzaro(kFenzaro, 125);
  return layout;
}

void ImprimeGuiaTransitoPelicor(host::TF_CertificadoInspecao& form) { ImprimeLayoutCurto(form, LayoutGuiaPelicor()); }
void ImprimeGuiaTransitoOstrevo(host::TF_CertificadoInspecao& form) { ImprimeLayoutCurto(form, LayoutGuiaOstrevo()); }
// The option is read at each print, not stored with the layout, so changing Opcao_Layout between
// two prints switches the model for the second.
void ImprimeGuiaTransitoDolvane(host::TF_CertificadoInspecao& form) {
  ImprimeLayoutCurto(form, LayoutGuiaDolvane(form.Opcao_Layout));
}
void ImprimeGuiaTransitoFenzaro(host::TF_CertificadoInspecao& form) { ImprimeLayoutCurto(form, LayoutGuiaFenzaro()); }

}  // namespace nf::guias
