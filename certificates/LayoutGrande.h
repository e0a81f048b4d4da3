// The large layouts of certificates and permits: an item area of fixed rows
// on every page, the observation text at its foot, rows left empty struck
// through with "x" filler lines, and under it a footer with the page totals,
// the shipment data and the city and date. Each layout is a table of numbers
// (LayoutGrande) run by one routine, ImprimeLayoutGrande.
//
// The run, on the form's RDprint1 (every line in comp17):
//   edible check -> values resolved from the first row -> observation lines b
//   -> [stamp once] -> items (page break when the area is full and the
//   remaining items and b lines no longer fit; observation after item N-b on
//   the first page) -> observation read again from the last row -> fill
//   (filler lines down to the observation area, observation lines, new pages
//   while text is left) -> last footer. No Novapagina after the last footer.
//
// An observation never loops: at most eight lines are reserved per page (a
// longer text continues on further pages, eight lines at the foot of each),
// and a text that appears only on the second reading gets its lines reserved
// at the foot of the last page.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "certificates/MolduraImpressao.h"
#include "platform/host/CertificadoInspecao.h"
#include "platform/print/RDprint.h"

namespace nf::certificados {

// Where each footer item prints, in the footer's printing order.
struct PosicoesRodape {
  Posicao notas{}, serie{}, peso{}, quantidade{}, temperatura{};
  Posicao pontoEmbarque{}, remetente{}, marca{}, consignatario{};
  Posicao origem{}, embarcador{}, veiculo{}, destino{};
  Posicao horaLacre{}, lacre{}, vias{};
  Posicao cidade{}, dia{}, mes{}, ano{};
};

// Which page break a footer closes.
enum Quebra : int { qbItens = 1, qbObservacao = 2, qbUltima = 4, qbTodas = 7 };
enum Variante : int { vrComestivel = 1, vrNaoComestivel = 2, vrAmbas = 3 };

// A footer position that differs from the table in some footers.
struct AjusteRodape {
  int variantes = vrAmbas;
  int quebras = qbTodas;
  int dados = -1;  // IMPRIME_DADOS_CERTIFICADO: -1 any, 0 not 1, 1
  // Only when the cell prints no typed override (the consignee and the
  // destination cells: "DIVERSOS" or the resolved value).
  bool semDigitacao = false;
  Posicao PosicoesRodape::*item = &PosicoesRodape::notas;
  Posicao posicao{};
};

// The date a footer prints: the resolved issue date or the computer's.
enum class FonteData { Emissao, Hoje };
// Footers that print another date than the resolved issue date.
struct AjusteData {
  int variantes = vrAmbas;
  int quebras = qbTodas;
  int dados = -1;
  FonteData fonte = FonteData::Hoje;
};

// A shipper text that replaces the resolved shipper for one company
// (CODIGO_EMPRESA of the first row): the value of an installation setting,
// left as resolved while the setting is empty. The transfer switch still
// prints its edit.
struct EmbarcadorFixo {
  int variantes = vrAmbas;
  int64_t empresa = 0;
  const char* ambiente = "";  // environment variable
  const char* chave = "";     // key of the settings file
};

struct Geometria {
  int primeiraLinha = 0;
  int linhasItens = 0;  // N
  // Columns of the item line; the description's is also the observation's
  // and the filler's.
  int colunaDescricao = 0, colunaPeso = 0, colunaQuantidade = 0, colunaNaturezaVolume = 0;
  PosicoesRodape rodape{};
};

// The Palvera plant's sheet, one for its certificate and its permit and for
// both variants of each.
inline constexpr Geometria kPalvera{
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

struct PaginaRDprint {
  int linhas = 0, colunas = 0;
  print::TLPP lpp = print::Seis;
  print::TFonteTamanho fonte = print::S17cpp;
};

struct LayoutGrande {
  Geometria comestivel{}, naoComestivel{};
  int colunaBase = 0;  // added to every column
  int larguraObservacao = 120;  // W: characters per observation and filler line
  // The date when edit_data_emissao holds none: DATA_EMISSAO of the first
  // row, else today's date.
  bool dataEmissaoPadrao = false;
  // Stamp the lots of every item row before it prints, else once, for the
  // first row's order and product, before the first item.
  bool carimboPorItem = false;
  TagsCarimbo tagsCarimbo{};
  EstiloComestivel estiloComestivel = EstiloComestivel::Alinhado;
  std::string tagComestivel{};
  std::string campoVeiculo = "PLACAS";  // item dataset column after "ROD: "
  std::vector<AjusteRodape> ajustes{};
  // Page properties set on RDprint1 before the edible check (after it with
  // paginaAposVerificacao); they stay set.
  std::optional<PaginaRDprint> pagina{};
  bool paginaAposVerificacao = false;
  std::vector<AjusteData> ajustesData{};
  std::string formatoAno = "yyyy";
  // The consignee cell cut to this many characters (0: whole); "DIVERSOS"
  // is never cut.
  int larguraConsignatario = 0;
  // Printed in the seal-time cell when no time is set ("": nothing).
  std::string horaLacreVazia{};
  // The origin falls back to "SIF - " and the typed EdtSIF before SIF.
  bool origemComSifDigitado = true;
  // A fixed sender text from an installation setting (environment variable
  // and file key, both given) in place of the resolved sender (the resolved
  // sender while the setting is empty).
  const char* ambienteRemetente = nullptr;
  const char* chaveRemetente = nullptr;
  std::vector<EmbarcadorFixo> embarcadoresFixos{};
};

// Prints one run of the layout on form.RDprint1; see the file comment.
// Raises core::EAbort after the "Não há produtos para imprimir!" box when the
// edible check finds no row (nothing printed, nothing stamped); database and
// dataset errors propagate, leaving what was printed and stamped.
void ImprimeLayoutGrande(host::TF_CertificadoInspecao& form, const LayoutGrande& layout);

// The number of W-character lines a text of `comprimento` characters needs,
// at most eight.
int LinhasObservacao(int comprimento, int largura);

}  // namespace nf::certificados
