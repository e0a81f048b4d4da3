// The page tables of the memo-line transit permits.
#include "permits/LayoutsMemo.h"

#include "certificates/RotinasFormulario.h"
#include "platform/core/Exceptions.h"

namespace nf::guias {

using namespace certificados;

namespace {

using enum CampoRodape;
// The using enum line above brings in the CampoRodape names alone, so a MetodoRodape value needs
// its full name or one of these two short ones. An entry marked with kMetodoC belongs to the
// footer of that method; of the tables here, just Quelmar Morenal's marks its entries this way.
constexpr MetodoRodape kMetodoC = MetodoRodape::MetodoC;
// The counterpart of kMetodoC: entries that appear in both footers in different places are listed
// twice, once under each name. An entry with no method at all keeps the default of its struct and
// belongs to neither variant in particular.
constexpr MetodoRodape kOutroMetodo = MetodoRodape::OutroMetodo;

// The memo's lines justified to 74 after a blank, as the two layouts that
// break the memo to that width print them.
constexpr int kLarguraJustificada = 74;
// The second printer's memo lines: 72 characters after a blank.
constexpr int kLarguraSegundaImpressora = 72;

}  // namespace

// The table is a function-local static, so it is built on the first call, not at module load, and
// its initialisation runs once even if two threads arrive together. Later calls hand out the same
// object. It is const and describes the page alone, so nothing of one print run can be left in it
// for the next.
const LayoutMemo& LayoutGuiaCorvalhoNorte() {
  // Items take rows 11 to 22 (11 + 12 - 1), one row short of touching the footer at 24; two more
  // item rows would reach row 24. The weight spans columns 76 to 90, the quantity 97 to 105.
  // ESTABELECIMENTO_ORIGEM is listed twice with complementary masks, ocItens and ocTodas &
  // ~ocItens, so exactly one entry applies on each occasion. Change one mask and the other must
  // follow, or the origin prints twice or not at all. Designated initialisers must keep the order
  // in which the struct declares its members, so a moved line does not compile.
  static const LayoutMemo layout{
      .impressora = 2,
      .primeiraLinha = 11,
      .linhasItens = 12,
      .descricao = {.coluna = 9},
      .peso = {.coluna = 76, .largura = 15},
      .quantidade = {.coluna = 97, .largura = 9},
      .naturezaVolume = {.coluna = 110},
      .memoAntes = MemoAntes::Preenchido,
      .larguraMemo = kLarguraJustificada,
      .tamanhoRegra = 74,
      .regra = {.coluna = 9, .fontes = print::normal},
      // Four columns left of the line's blank, so that the line does not
      // cover it.
      .colunaRotulo = {.coluna = 5, .fontes = print::normal},
      .colunaLinha = {.coluna = 9, .fontes = print::normal},
      .linha = LinhaMemo::Justificada,
      .larguraLinha = kLarguraJustificada,
      .rodape = {{.campo = NotasItem, .posicao = {.linha = 24, .coluna = 22}},
                 {.campo = Serie, .posicao = {.linha = 24, .coluna = 52}},
                 {.campo = PesoPagina, .posicao = {.linha = 24, .coluna = 76}},
                 {.campo = QuantidadePagina2, .posicao = {.linha = 24, .coluna = 96}},
                 {.campo = Temperatura, .posicao = {.linha = 24, .coluna = 116}},
                 {.campo = DadoItem, .posicao = {.linha = 26, .coluna = 86}, .texto = "REMETENTE"},
                 {.campo = ConsignatarioDiversos, .posicao = {.linha = 27, .coluna = 86}},
                 // The origin six columns further left on the pages the items close.
                 {.campo = DadoItem,
                  .posicao = {.linha = 28, .coluna = 24},
                  .ocasioes = ocItens,
                  .texto = "ESTABELECIMENTO_ORIGEM"},
                 {.campo = DadoItem,
                  .posicao = {.linha = 28, .coluna = 30},
                  .ocasioes = ocTodas & ~ocItens,
                  .texto = "ESTABELECIMENTO_ORIGEM"},
                 {.campo = DadoItem, .posicao = {.linha = 28, .coluna = 86}, .texto = "EMBARCADOR"},
                 {.campo = MeioTransporte, .posicao = {.linha = 29, .coluna = 28}},
                 {.campo = DestinoDiversos, .posicao = {.linha = 29, .coluna = 86}},
                 {.campo = HoraLacreSempre, .posicao = {.linha = 30, .coluna = 30}},
                 {.campo = LacreSif, .posicao = {.linha = 30, .coluna = 86}},
                 {.campo = ViasSempre, .posicao = {.linha = 31, .coluna = 61}},
                 {.campo = Dia, .posicao = {.linha = 34, .coluna = 78}, .fontes = print::normal},
                 {.campo = Mes, .posicao = {.linha = 34, .coluna = 88}, .fontes = print::normal},
                 {.campo = Ano, .posicao = {.linha = 34, .coluna = 128}, .fontes = print::normal}},
  };
  // The reference stays valid until the module's static objects are destroyed, so callers may keep
  // it for a whole print run. The same holds for the other tables below, and no caller owns or
  // frees what it gets.
  return layout;
}

// This is the one memo table that sets its own page length. 68 lines at eight per inch make a page
// of 8.5 inches, and the footer's last row, 54, is counted at that pitch too. Changing the line
// pitch alone would therefore shift every row of the table on the paper, although the row numbers
// stay the same.
const LayoutMemo& LayoutGuiaSoderal() {
  // Items take rows 19 to 37 (19 + 19 - 1), with row 38 free before the footer starts at 39.
  // Quantity and volume kind come from NUMERO_VOLUMES and EMBALAGEM instead of the struct's
  // default field names, so the item rows must carry both fields. The footer entries on rows 42 to
  // 50 ask for comp20, while those on rows 39, 51 and 54 name no font. CIDADE is held to 20
  // columns, 66 to 85, which keeps a long city name clear of the day at column 97.
  static const LayoutMemo layout{
      .impressora = 2,
      .linhasPagina = 68,
      .linhasPorPolegada = print::Oito,
      .fontePadrao = print::S17cpp,
      .primeiraLinha = 19,
      .linhasItens = 19,
      .descricao = {.coluna = 4},
      .peso = {.coluna = 73, .largura = 15},
      .quantidade = {.coluna = 95, .largura = 9},
      .naturezaVolume = {.coluna = 115},
      .campoQuantidade = "NUMERO_VOLUMES",
      .campoNaturezaVolume = "EMBALAGEM",
      .consignatario = ConsignatarioMemo::Digitado,
      .remetenteEmbarcador = true,
      .data = DataMemo::DigitadaOuFaturamento,
      .formatoAno = "yyyy",
      .ambienteSif = "NF_SODERAL_SIF",
      .chaveSif = "soderal_sif",
      .memoAntes = MemoAntes::ComObservacaoSemAparar,
      .memoDepois = MemoDepois::DevolvidoAparado,
      .larguraMemo = kLarguraJustificada,
      .tamanhoRegra = 78,
      .regra = {.coluna = 2, .fontes = print::normal},
      .colunaRotulo = {.coluna = 4},
      .colunaLinha = {.coluna = 8},
      .linha = LinhaMemo::Justificada,
      .larguraLinha = kLarguraJustificada,
      .rodape = {{.campo = NotasItem, .posicao = {.linha = 39, .coluna = 19}},
                 {.campo = Serie, .posicao = {.linha = 39, .coluna = 56}},
                 {.campo = PesoPagina, .posicao = {.linha = 39, .coluna = 73}},
                 {.campo = QuantidadePagina2, .posicao = {.linha = 39, .coluna = 95}},
                 {.campo = DadoItem,
                  .posicao = {.linha = 42, .coluna = 23},
                  .fontes = print::comp20,
                  .texto = "PONTO_EMBARQUE"},
                 {.campo = RemetenteTexto, .posicao = {.linha = 42, .coluna = 84}, .fontes = print::comp20},
                 {.campo = Texto, .posicao = {.linha = 44, .coluna = 23}, .fontes = print::comp20, .texto = "SODERAL"},
                 {.campo = ConsignatarioDiversos, .posicao = {.linha = 44, .coluna = 88}, .fontes = print::comp20},
                 {.campo = TextoSifPlanta,
                  .posicao = {.linha = 46, .coluna = 33},
                  .fontes = print::comp20,
                  .texto = "S.I.F.: "},
                 {.campo = EmbarcadorTexto, .posicao = {.linha = 46, .coluna = 88}, .fontes = print::comp20},
                 {.campo = MeioTransporte, .posicao = {.linha = 48, .coluna = 26}, .fontes = print::comp20},
                 {.campo = DestinoDiversos, .posicao = {.linha = 48, .coluna = 84}, .fontes = print::comp20},
                 {.campo = HoraLacre, .posicao = {.linha = 50, .coluna = 23}, .fontes = print::comp20},
                 {.campo = LacreSifPreenchido, .posicao = {.linha = 50, .coluna = 84}, .fontes = print::comp20},
                 {.campo = ViasSempre, .posicao = {.linha = 51, .coluna = 71}},
                 {.campo = DadoItem, .posicao = {.linha = 54, .coluna = 66}, .largura = 20, .texto = "CIDADE"},
                 {.campo = Dia, .posicao = {.linha = 54, .coluna = 97}},
                 {.campo = Mes, .posicao = {.linha = 54, .coluna = 107}},
                 {.campo = Ano, .posicao = {.linha = 54, .coluna = 127}}},
      .limpaDiversos = true,
  };
  return layout;
}

// Items take rows 14 to 23 (14 + 10 - 1) and the footer begins on row 24, with no free row between
// them: a single extra item row would land on the invoice numbers and page totals. The page
// quantity uses the same column 90 and width 9 as the item quantity, so both span columns 90 to
// 98. Five footer entries carry trocaPreenchida. Tavesso lists PontoEmbarque21Troca and OrigemItem
// without it, so an entry copied from one table to the other changes how it treats an empty
// transfer edit.
const LayoutMemo& LayoutGuiaRuvinel() {
  // A transfer edit counts only when it holds a text.
  static const LayoutMemo layout{
      .impressora = 2,
      .fontePadrao = print::S17cpp,
      .primeiraLinha = 14,
      .linhasItens = 10,
      .descricao = {.coluna = 6},
      .peso = {.coluna = 70, .largura = 15},
      .quantidade = {.coluna = 90, .largura = 9},
      .naturezaVolume = {.coluna = 110},
      .data = DataMemo::EmissaoAposFaturamento,
      .ambienteSif = "NF_RUVINEL_SIF",
      .chaveSif = "ruvinel_sif",
      .memoAntes = MemoAntes::ComObservacao,
      .memoDepois = MemoDepois::Devolvido,
      .larguraMemo = kLarguraSegundaImpressora,
      .tamanhoRegra = 74,
      .regra = {.coluna = 6, .fontes = print::normal},
      .colunaRotulo = {.coluna = 6},
      .colunaLinha = {.coluna = 12},
      .linha = LinhaMemo::Cortada,
      .larguraLinha = kLarguraSegundaImpressora,
      .rodape = {{.campo = NotasItem, .posicao = {.linha = 24, .coluna = 25}},
                 {.campo = Serie, .posicao = {.linha = 24, .coluna = 52}},
                 {.campo = PesoPagina, .posicao = {.linha = 24, .coluna = 70}},
                 {.campo = QuantidadePaginaLargura, .posicao = {.linha = 24, .coluna = 90}, .largura = 9},
                 {.campo = TemperaturaRotulo, .posicao = {.linha = 24, .coluna = 110}},
                 {.campo = PontoEmbarque21Troca, .posicao = {.linha = 27, .coluna = 31}, .trocaPreenchida = true},
                 {.campo = Remetente, .posicao = {.linha = 27, .coluna = 90}, .trocaPreenchida = true},
                 {.campo = MarcaSifPlanta,
                  .posicao = {.linha = 28, .coluna = 25},
                  .texto = "RUVINEL - S.I.F.: ",
                  .trocaPreenchida = true},
                 {.campo = ConsignatarioDiversos, .posicao = {.linha = 28, .coluna = 90}},
                 {.campo = OrigemItem, .posicao = {.linha = 29, .coluna = 35}, .trocaPreenchida = true},
                 {.campo = Embarcador, .posicao = {.linha = 29, .coluna = 90}, .trocaPreenchida = true},
                 {.campo = PlacaVeiculo, .posicao = {.linha = 30, .coluna = 50}},
                 {.campo = DestinoDiversos, .posicao = {.linha = 30, .coluna = 90}},
                 {.campo = HoraLacre, .posicao = {.linha = 31, .coluna = 39}},
                 {.campo = LacreSif, .posicao = {.linha = 31, .coluna = 90}},
                 {.campo = ViasTextoSempre, .posicao = {.linha = 32, .coluna = 80}},
                 {.campo = CidadeEmpresa, .posicao = {.linha = 35, .coluna = 33}, .fontes = print::normal},
                 {.campo = Dia, .posicao = {.linha = 35, .coluna = 88}, .fontes = print::normal},
                 {.campo = Mes, .posicao = {.linha = 35, .coluna = 99}, .fontes = print::normal},
                 {.campo = Ano, .posicao = {.linha = 35, .coluna = 126}, .fontes = print::normal}},
  };
  return layout;
}

// Items take rows 15 to 24 (15 + 10 - 1) and the footer follows directly on row 25, so linhasItens
// cannot grow unless the footer moves down. The item columns are those of Ruvinel, but the memo
// lines are justified here rather than cut, and sender and shipper use the entries
// RemetenteSifEmpresa and EmbarcadorSifEmpresa, so no plant SIF setting is named.
const LayoutMemo& LayoutGuiaTavesso() {
  // One width constant feeds both larguraMemo and larguraLinha. The first governs how the memo is
  // broken, the second how each broken line is printed, so the two have to change together: a memo
  // broken at 74 and printed at 72 would no longer fit line for line.
  static const LayoutMemo layout{
      .impressora = 2,
      .fontePadrao = print::S17cpp,
      .primeiraLinha = 15,
      .linhasItens = 10,
      .descricao = {.coluna = 6},
      .peso = {.coluna = 70, .largura = 15},
      .quantidade = {.coluna = 90, .largura = 9},
      .naturezaVolume = {.coluna = 110},
      .consignatario = ConsignatarioMemo::Digitado,
      .remetenteEmbarcador = true,
      .data = DataMemo::DigitadaOuEmissao,
      .memoAntes = MemoAntes::ComObservacao,
      .memoDepois = MemoDepois::Devolvido,
      .larguraMemo = kLarguraSegundaImpressora,
      .tamanhoRegra = 74,
      .regra = {.coluna = 6, .fontes = print::normal},
      .colunaRotulo = {.coluna = 6},
      .colunaLinha = {.coluna = 12},
      .linha = LinhaMemo::Justificada,
      .larguraLinha = kLarguraSegundaImpressora,
      .rodape = {{.campo = NotasItem, .posicao = {.linha = 25, .coluna = 22}},
                 {.campo = Serie, .posicao = {.linha = 25, .coluna = 52}},
                 {.campo = PesoPagina, .posicao = {.linha = 25, .coluna = 70}},
                 {.campo = QuantidadePaginaLargura, .posicao = {.linha = 25, .coluna = 90}, .largura = 9},
                 {.campo = TemperaturaRotulo, .posicao = {.linha = 25, .coluna = 110}},
                 {.campo = RemetenteSifEmpresa, .posicao = {.linha = 27, .coluna = 90}},
                 {.campo = MarcaFantasia, .posicao = {.linha = 28, .coluna = 25}},
                 {.campo = ConsignatarioDiversos, .posicao = {.linha = 28, .coluna = 90}},
                 {.campo = OrigemItem, .posicao = {.linha = 29, .coluna = 35}},
                 {.campo = EmbarcadorSifEmpresa, .posicao = {.linha = 29, .coluna = 90}},
                 {.campo = PlacaVeiculo, .posicao = {.linha = 30, .coluna = 50}},
                 {.campo = DestinoDiversos, .posicao = {.linha = 30, .coluna = 90}},
                 {.campo = HoraLacre, .posicao = {.linha = 31, .coluna = 35}},
                 {.campo = LacreSif, .posicao = {.linha = 31, .coluna = 90}},
                 {.campo = PontoEmbarque21Troca, .posicao = {.linha = 35, .coluna = 54}, .fontes = print::normal},
                 {.campo = Dia, .posicao = {.linha = 35, .coluna = 91}, .fontes = print::normal},
                 {.campo = Mes, .posicao = {.linha = 35, .coluna = 103}, .fontes = print::normal},
                 {.campo = Ano, .posicao = {.linha = 35, .coluna = 132}, .fontes = print::normal}},
  };
  return layout;
}

// The footer entries this table shares with Tavesso's sit exactly five rows lower: the totals on
// 30 instead of 25, the sender on 32 instead of 27, the date on 40 instead of 35. The item area
// starts on the same row 15 but is four rows longer, ending at 28 (15 + 14 - 1), so row 29 stays
// free. A change to the common part of one form usually has to be weighed against the other.
const LayoutMemo& LayoutGuiaTavessoPara() {
  // The brand, the origin and the boarding point of Tavesso's footer have no entry here, and the
  // year is asked for as yyyy, so 2026 prints in full. The page quantity is QuantidadePagina2,
  // which is given no width, unlike the QuantidadePaginaLargura entry in Tavesso's table.
  static const LayoutMemo layout{
      .impressora = 2,
      .fontePadrao = print::S17cpp,
      .primeiraLinha = 15,
      .linhasItens = 14,
      .descricao = {.coluna = 4},
      .peso = {.coluna = 66, .largura = 15},
      .quantidade = {.coluna = 85, .largura = 9},
      .naturezaVolume = {.coluna = 108},
      .consignatario = ConsignatarioMemo::Digitado,
      .remetenteEmbarcador = true,
      .data = DataMemo::DigitadaOuEmissao,
      .formatoAno = "yyyy",
      .memoAntes = MemoAntes::ComObservacao,
      .memoDepois = MemoDepois::DevolvidoAparado,
      .larguraMemo = kLarguraSegundaImpressora,
      .tamanhoRegra = 74,
      .regra = {.coluna = 4, .fontes = print::normal},
      .colunaRotulo = {.coluna = 4, .fontes = print::normal},
      .colunaLinha = {.coluna = 10, .fontes = print::normal},
      .linha = LinhaMemo::Justificada,
      .larguraLinha = kLarguraSegundaImpressora,
      .rodape = {{.campo = NotasItem, .posicao = {.linha = 30, .coluna = 23}},
                 {.campo = Serie, .posicao = {.linha = 30, .coluna = 53}},
                 {.campo = PesoPagina, .posicao = {.linha = 30, .coluna = 66}},
                 {.campo = QuantidadePagina2, .posicao = {.linha = 30, .coluna = 85}},
                 {.campo = TemperaturaRotulo, .posicao = {.linha = 30, .coluna = 108}},
                 {.campo = RemetenteSifEmpresa, .posicao = {.linha = 32, .coluna = 88}},
                 {.campo = ConsignatarioDiversos, .posicao = {.linha = 33, .coluna = 88}},
                 {.campo = EmbarcadorSifEmpresa, .posicao = {.linha = 34, .coluna = 90}},
                 {.campo = PlacaVeiculo, .posicao = {.linha = 35, .coluna = 50}},
                 {.campo = DestinoDiversos, .posicao = {.linha = 35, .coluna = 88}},
                 {.campo = HoraLacre, .posicao = {.linha = 36, .coluna = 35}},
                 {.campo = LacreSif, .posicao = {.linha = 36, .coluna = 88}},
                 {.campo = Dia, .posicao = {.linha = 40, .coluna = 75}, .fontes = print::normal},
                 {.campo = Mes, .posicao = {.linha = 40, .coluna = 98}, .fontes = print::normal},
                 {.campo = Ano, .posicao = {.linha = 40, .coluna = 125}, .fontes = print::normal}},
  };
  return layout;
}

// The Quelmar family's memo lines: the label "OBS : " and the line's text six
// columns on, where the original's six blanks before the line would put it
// (blanks written over the label would erase it on the page).
const LayoutMemo& LayoutGuiaQuelmar() {
  // Items take rows 11 to 22 (11 + 12 - 1). The label is six characters long and starts at column
  // 6, so it fills columns 6 to 11 and the memo text can begin at 12; a longer label needs
  // colunaLinha moved by the same amount. The footer is a function instead of a table, and that
  // function receives nothing but the form. The page sums therefore have to reach it through the
  // form, which is why entregaSomas goes with rodapeFormulario.
  static const LayoutMemo layout{
      .primeiraLinha = 11,
      .linhasItens = 12,
      .descricao = {.coluna = 10},
      .peso = {.coluna = 68, .largura = 15},
      .quantidade = {.coluna = 92, .largura = 9},
      .naturezaVolume = {.coluna = 108},
      .carimba = true,
      .entregaSomas = true,
      .tamanhoRegra = 73,
      .regra = {.coluna = 8, .fontes = print::normal},
      .rotulo = "OBS : ",
      .colunaRotulo = {.coluna = 6, .fontes = print::normal},
      .colunaLinha = {.coluna = 12, .fontes = print::normal},
      .antesDaLinha = "",
      .rodapeFormulario = &RodapeGuiaQuelmar,
  };
  return layout;
}

// Unlike Quelmar, whose footer is picked by a function, this permit keeps both footer variants in
// one table and tells them apart by metodo. Entries without a metodo, such as the invoice numbers,
// page totals and consignee, are written once. A field that differs between the variants needs an
// entry in each, so a new position must be given for both methods or the field is missing from one
// of them.
const LayoutMemo& LayoutGuiaQuelmarMorenal() {
  // The copies show the pairing: column 55 of row 31 under kMetodoC, column 59 under kOutroMetodo.
  // The SIF list is joined with a comma in the first case and with a blank in the second. The two
  // observation pieces exist under kMetodoC alone, each 82 wide from column 10, so they span
  // columns 10 to 91 on rows 32 and 33. Items take rows 11 to 22 and the footer starts at 24.
  static const LayoutMemo layout{
      .primeiraLinha = 11,
      .linhasItens = 12,
      .descricao = {.coluna = 2},
      .peso = {.coluna = 68, .largura = 15},
      .quantidade = {.coluna = 92, .largura = 9},
      .naturezaVolume = {.coluna = 108},
      .consignatario = ConsignatarioMemo::Digitado,
      .remetenteEmbarcador = true,
      .data = DataMemo::DigitadaOuHoje,
      .carimba = true,
      .entregaSomas = true,
      .tamanhoRegra = 76,
      .regra = {.coluna = 2, .fontes = print::normal},
      .rotulo = "OBS : ",
      .colunaRotulo = {.coluna = 6, .fontes = print::normal},
      .colunaLinha = {.coluna = 12, .fontes = print::normal},
      .antesDaLinha = "",
      .rodape = {{.campo = Notas, .posicao = {.linha = 24, .coluna = 20}},
                 {.campo = Serie, .posicao = {.linha = 24, .coluna = 50}},
                 {.campo = PesoPagina, .posicao = {.linha = 24, .coluna = 68}},
                 {.campo = QuantidadePaginaLargura, .posicao = {.linha = 24, .coluna = 91}, .largura = 9},
                 {.campo = Temperatura, .posicao = {.linha = 24, .coluna = 107}},
                 {.campo = PontoEmbarque, .posicao = {.linha = 26, .coluna = 21}},
                 {.campo = RemetenteCabecalho, .posicao = {.linha = 26, .coluna = 84}},
                 {.campo = Marca, .posicao = {.linha = 27, .coluna = 20}},
                 {.campo = Consignatario, .posicao = {.linha = 27, .coluna = 85}},
                 {.campo = OrigemMetodoC, .posicao = {.linha = 28, .coluna = 22}},
                 {.campo = ListaSif, .posicao = {.linha = 28, .coluna = 47}, .texto = ",", .metodo = kMetodoC},
                 {.campo = Texto, .posicao = {.linha = 28, .coluna = 28}, .texto = "S.I.F.", .metodo = kOutroMetodo},
                 {.campo = ListaSif, .posicao = {.linha = 28, .coluna = 33}, .texto = " ", .metodo = kOutroMetodo},
                 {.campo = EmbarcadorCabecalho, .posicao = {.linha = 28, .coluna = 84}},
                 {.campo = MeioTransporte, .posicao = {.linha = 29, .coluna = 20}},
                 {.campo = Destino, .posicao = {.linha = 29, .coluna = 79}},
                 {.campo = HoraLacre, .posicao = {.linha = 30, .coluna = 31}},
                 {.campo = Lacre, .posicao = {.linha = 30, .coluna = 83}},
                 {.campo = Vias, .posicao = {.linha = 31, .coluna = 55}, .metodo = kMetodoC},
                 {.campo = Vias, .posicao = {.linha = 31, .coluna = 59}, .metodo = kOutroMetodo},
                 {.campo = ObservacaoPeca1, .posicao = {.linha = 32, .coluna = 10}, .largura = 82, .metodo = kMetodoC},
                 {.campo = ObservacaoPeca2, .posicao = {.linha = 33, .coluna = 10}, .largura = 82, .metodo = kMetodoC},
                 {.campo = CidadeItem, .posicao = {.linha = 34, .coluna = 20}, .fontes = print::normal, .metodo = kMetodoC},
                 {.campo = Dia, .posicao = {.linha = 34, .coluna = 70}, .fontes = print::normal, .metodo = kMetodoC},
                 {.campo = Mes, .posicao = {.linha = 34, .coluna = 90}, .fontes = print::normal, .metodo = kMetodoC},
                 {.campo = Ano, .posicao = {.linha = 34, .coluna = 115}, .fontes = print::normal, .metodo = kMetodoC},
                 {.campo = CidadeItem,
                  .posicao = {.linha = 35, .coluna = 40},
                  .fontes = print::normal,
                  .metodo = kOutroMetodo},
                 {.campo = Dia, .posicao = {.linha = 35, .coluna = 81}, .fontes = print::normal, .metodo = kOutroMetodo},
                 {.campo = Mes, .posicao = {.linha = 35, .coluna = 91}, .fontes = print::normal, .metodo = kOutroMetodo},
                 {.campo = AnoQuatroDigitos,
                  .posicao = {.linha = 36, .coluna = 120},
                  .fontes = print::normal,
                  .metodo = kOutroMetodo}},
      .somasDoFormularioEmMetodoC = true,
  };
  return layout;
}

// The footer function is fixed here, with no choice by company settings as in Quelmar, and like
// that one it takes only the form, so entregaSomas must stay on for it to have the page sums. The
// typed consignee is asked for in its trimmed variant, which no other table here uses.
const LayoutMemo& LayoutGuiaPalvera() {
  // The weight spans columns 80 to 94 and the quantity 101 to 109, leaving the volume kind to
  // start at 117. The six-character label at column 6 again ends just before the memo text at 12.
  // No larguraMemo or larguraLinha is given, so both stay at the struct's defaults, unlike the
  // tables for the second printer.
  static const LayoutMemo layout{
      .primeiraLinha = 15,
      .linhasItens = 9,
      .descricao = {.coluna = 7},
      .peso = {.coluna = 80, .largura = 15},
      .quantidade = {.coluna = 101, .largura = 9},
      .naturezaVolume = {.coluna = 117},
      .consignatario = ConsignatarioMemo::DigitadoAparado,
      .carimba = true,
      .entregaSomas = true,
      .memoAntes = MemoAntes::ComObservacao,
      .memoDepois = MemoDepois::DevolvidoEmUmaLinha,
      .tamanhoRegra = 73,
      .regra = {.coluna = 6, .fontes = print::normal},
      .rotulo = "OBS : ",
      .colunaRotulo = {.coluna = 6, .fontes = print::normal},
      .colunaLinha = {.coluna = 12, .fontes = print::normal},
      .antesDaLinha = "",
      .rodapeFormulario = &ImprimeTotaisGuiaTransitoPalvera,
  };
  return layout;
}

// LayoutGuiaQuelmar stores this function's address, so the signature has to match the type of
// rodapeFormulario. Because the choice is made inside the call and not when the static table is
// built, a changed company setting takes effect without rebuilding the table.
void RodapeGuiaQuelmar(host::TF_CertificadoInspecao& form) {
  // A reference to the form's own query, not a copy. Nothing here opens, moves or refreshes it, so
  // it must exist and stand on the company's row before the first footer is printed.
  db::TQuery& p = *form.Q_Verifica_Imprime_Dados;
  // Both conditions must hold. Flags 1 and 0 give the certificate-data footer; 1 and 1, 0 and 0,
  // or 2 and 0 all give the Quelmar one. The freight flag is read only when the first test passes.
  // Comparing floating-point values for equality works because small whole numbers are represented
  // exactly.
  if (p.FieldByName("IMPRIME_DADOS_CERTIFICADO").AsFloat() == 1 && p.FieldByName("SOMA_FRETE_NOTA").AsFloat() == 0)
    ImprimeTotaisGuiaTransitoDadosCertificado(form);
  else
    ImprimeTotaisGuiaTransitoQuelmar(form);
}

// The printer is not chosen here: ImprimeLayoutMemo gets the form and the table, and the table's
// impressora value 2 stands for RDprint2.
void ImprimeGuiaTransitoCorvalhoNorte(host::TF_CertificadoInspecao& form) {
  ImprimeLayoutMemo(form, LayoutGuiaCorvalhoNorte());
}
// The page length, line pitch and font travel inside the table, so the caller has nothing to set
// for them.
void ImprimeGuiaTransitoSoderal(host::TF_CertificadoInspecao& form) { ImprimeLayoutMemo(form, LayoutGuiaSoderal()); }
void ImprimeGuiaTransitoRuvinel(host::TF_CertificadoInspecao& form) { ImprimeLayoutMemo(form, LayoutGuiaRuvinel()); }
void ImprimeGuiaTransitoTavesso(host::TF_CertificadoInspecao& form) { ImprimeLayoutMemo(form, LayoutGuiaTavesso()); }
void ImprimeGuiaTransitoTavessoPara(host::TF_CertificadoInspecao& form) {
  ImprimeLayoutMemo(form, LayoutGuiaTavessoPara());
}
// This table names no impressora, so the struct's default applies, which is RDprint1.
void ImprimeGuiaTransitoQuelmar(host::TF_CertificadoInspecao& form) { ImprimeLayoutMemo(form, LayoutGuiaQuelmar()); }
void ImprimeGuiaTransitoQuelmarMorenal(host::TF_CertificadoInspecao& form) {
  ImprimeLayoutMemo(form, LayoutGuiaQuelmarMorenal());
}
// The same plain form-taking signature as the others lets RegistraLayouts store the address under
// a routine name.
void ImprimeGuiaTransitoPalvera(host::TF_CertificadoInspecao& form) { ImprimeLayoutMemo(form, LayoutGuiaPalvera()); }

}  // namespace nf::guias
