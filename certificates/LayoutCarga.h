// What the second-printer family (the Corvalho and Almerind certificates and
// permits, and the Almerind manual documents) shares: two page shapes, their
// footers as tables of named positions printed by one routine, the load-list
// item query that some of them put into the host's item dataset, the orders
// taken from the rows selected in the host's orders grid, and the fixed
// sender of one customer plant.
//
// The short page: item lines 11 to 22 and a footer on lines 24 to 34. The
// long page: item rows 12 to 26 and a footer on rows 27 to 39. The layouts'
// bodies (certificates/layouts/Corvalho.h, certificates/layouts/Almerind.h,
// permits/Corvalho.h, permits/Almerind.h) run their own paging over these.
//
// Every statement runs on "Data_Base", the host's session; nothing here
// commits.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "certificates/CelulasRodape.h"
#include "certificates/MolduraImpressao.h"
#include "platform/core/DateTime.h"
#include "platform/db/Query.h"
#include "platform/host/CertificadoInspecao.h"
#include "platform/print/RDprint.h"

namespace nf::certificados {

// --- pages -----------------------------------------------------------------------

struct PaginaCarga {
  int primeiraLinha = 0;  // also the line a new page starts on
  int linhasItens = 0;
  ColunaItem descricao{}, peso{}, quantidade{}, naturezaVolume{};
};

// Where each footer item prints (a position on line 0 is not on that
// footer), in printing order. Every item prints in comp17 but the date's
// three pieces, in normal.
struct RodapeCarga {
  Posicao notas{}, serie{}, peso{}, quantidade{}, temperatura{};
  int larguraQuantidade = 10;  // ",0.00" right-aligned to it
  Posicao pontoEmbarque{}, remetente{};
  Posicao carimbo{};  // "CARIMBO OFICIAL"
  Posicao consignatario{}, origem{}, embarcador{};
  Posicao empresaOrigem{};  // a company name beside the origin, on one footer only
  Posicao meioTransporte{};
  // The destination, and "DIVERSOS" in its place (where the two differ).
  Posicao destino{}, destinoDiversos{};
  Posicao horaLacre{}, lacre{}, vias{}, cidade{};
  Posicao destinoData{};  // the destination again beside the date, on one footer only
  Posicao dia{}, mes{}, ano{};
  const char* formatoAno = "yy";
};

// What one footer prints; an item without a value prints nothing.
struct TextosRodape {
  std::optional<std::string> notas{}, serie{}, temperatura{}, pontoEmbarque{}, remetente{};
  std::optional<std::string> consignatario{}, origem{}, embarcador{}, empresaOrigem{}, meioTransporte{};
  // The destination; `diversos` puts "DIVERSOS" at destinoDiversos instead.
  std::optional<std::string> destino{};
  bool diversos = false;
  std::optional<std::string> horaLacre{}, lacre{}, vias{}, cidade{}, destinoData{};
  double peso = 0, quantidade = 0;
  core::TDateTime data = 0;
};

void ImprimeRodapeCarga(print::TRDprint& impressora, const RodapeCarga& rodape, const TextosRodape& textos);

// The short page and its footer (the Corvalho certificate's).
inline constexpr PaginaCarga kPaginaCurta{
    .primeiraLinha = 11,
    .linhasItens = 12,
    .descricao = {.coluna = 9},
    .peso = {.coluna = 76, .largura = 15},
    .quantidade = {.coluna = 97, .largura = 10},
    .naturezaVolume = {.coluna = 110},
};
inline constexpr RodapeCarga kRodapeCurto{
    .notas = {.linha = 24, .coluna = 22},
    .serie = {.linha = 24, .coluna = 52},
    .peso = {.linha = 24, .coluna = 76},
    .quantidade = {.linha = 24, .coluna = 97},
    .temperatura = {.linha = 24, .coluna = 116},
    .remetente = {.linha = 26, .coluna = 86},
    .consignatario = {.linha = 27, .coluna = 86},
    .embarcador = {.linha = 28, .coluna = 86},
    .meioTransporte = {.linha = 29, .coluna = 29},
    .destino = {.linha = 29, .coluna = 86},
    .horaLacre = {.linha = 30, .coluna = 30},
    .lacre = {.linha = 30, .coluna = 86},
    .vias = {.linha = 31, .coluna = 61},
    .dia = {.linha = 34, .coluna = 76},
    .mes = {.linha = 34, .coluna = 86},
    .ano = {.linha = 34, .coluna = 126},
};
// "CONTINUA..." of the short page: beside an item line.
inline constexpr int kColunaContinua = 124;

// The long page and its footer (the Corvalho permit's).
inline constexpr PaginaCarga kPaginaLonga{
    .primeiraLinha = 12,
    .linhasItens = 15,
    .descricao = {.coluna = 5},
    .peso = {.coluna = 76, .largura = 15},
    .quantidade = {.coluna = 96, .largura = 9},
    .naturezaVolume = {.coluna = 115},
};
inline constexpr RodapeCarga kRodapeLongo{
    .notas = {.linha = 27, .coluna = 18},
    .serie = {.linha = 27, .coluna = 58},
    .peso = {.linha = 27, .coluna = 76},
    .quantidade = {.linha = 27, .coluna = 96},
    .temperatura = {.linha = 27, .coluna = 122},
    .larguraQuantidade = 9,
    .pontoEmbarque = {.linha = 29, .coluna = 28},
    .remetente = {.linha = 29, .coluna = 84},
    .carimbo = {.linha = 31, .coluna = 28},
    .consignatario = {.linha = 31, .coluna = 84},
    .origem = {.linha = 32, .coluna = 35},
    .embarcador = {.linha = 32, .coluna = 86},
    .meioTransporte = {.linha = 34, .coluna = 33},
    .destino = {.linha = 34, .coluna = 84},
    .destinoDiversos = {.linha = 34, .coluna = 86},
    .horaLacre = {.linha = 35, .coluna = 35},
    .lacre = {.linha = 35, .coluna = 84},
    .vias = {.linha = 37, .coluna = 74},
    .cidade = {.linha = 39, .coluna = 72},
    .dia = {.linha = 39, .coluna = 98},
    .mes = {.linha = 39, .coluna = 110},
    .ano = {.linha = 39, .coluna = 128},
    .formatoAno = "yyyy",
};

// The page state of one run on one print component: the current line and
// the page totals.
class FolhaCarga {
public:
  // Keeps both references for its own life.
  FolhaCarga(print::TRDprint& impressora, const PaginaCarga& pagina)
      : impressora_(impressora), pagina_(pagina) {
    linha = pagina.primeiraLinha;
  }

  print::TRDprint& Impressora() { return impressora_; }
  const PaginaCarga& Pagina() const { return pagina_; }
  // Lines of the item area used on this page.
  int Usadas() const { return linha - pagina_.primeiraLinha; }
  bool Cheia() const { return Usadas() >= pagina_.linhasItens; }
  bool Vazia() const { return linha == pagina_.primeiraLinha; }

  // The item line on the current line; its weight and quantity go to the
  // page totals; the line moves down.
  void Item(const std::string& descricao, double peso, double quantidade, const std::string& naturezaVolume);
  // A text on the current line; the line moves down.
  void Texto(int coluna, const std::string& texto, print::TFontes fontes);
  // Novapagina; the line back to the first item line, the totals to 0.
  void NovaPagina();

  int linha = 0;
  double peso = 0, quantidade = 0;

private:
  print::TRDprint& impressora_;
  const PaginaCarga& pagina_;
};

// A text shorter than `largura` filled up with "X" to it.
std::string CompletaComX(const std::string& texto, int largura);

// The text of the seal-time edit in the long time format ("00:00:00" when
// none is set).
std::string HoraLacre(const host::TF_CertificadoInspecao& form);
// Temperature edit, a blank, its unit edit.
std::string Temperatura(const host::TF_CertificadoInspecao& form);

// --- the load-list item query -------------------------------------------------------

// The query's forms: one line per product, order and issue date over every
// selected invoice, the invoices' lowest and highest numbers in NOTAS; one
// line per product of each invoice, the invoice's number in NOTAS, in
// invoice order; the latter with the order's certificate observation and
// QTDE_ITEM_NOTA, the invoice's number of lines.
enum class ConsultaCarga { Guia, PorNota, PorNotaObservacao };

std::vector<std::string> LinhasConsultaCarga(ConsultaCarga consulta);

// Closes the item dataset, writes the query in place of its SQL text, opens
// it and goes to its first row. The dataset keeps the query.
void TrocaConsultaItens(db::TQuery& itens, ConsultaCarga consulta);

// Clears key 0 of the key list and inserts, for each row selected in the
// orders grid, in the order selected, that row's SEQUENCIAL_PEDIDO as a
// number. No selected row leaves key 0 empty. The orders dataset is left on
// the last selected row.
void SelecionaPedidosGrade(host::TF_CertificadoInspecao& form);

// The values of the named columns on the item dataset's current row, as
// text (a missing column raises the dataset's field-not-found error).
using LinhaCarga = std::map<std::string, std::string>;
LinhaCarga CapturaLinha(db::TQuery& itens, const std::vector<const char*>& colunas);

// --- sender and shipper ---------------------------------------------------------

// One customer's plant ships under another company's name: when a row's
// REMETENTE is `remetente`, the sender is the legal name of company
// `empresa` and the shipper the fixed text.
struct RemetenteFixo {
  const char* remetente = "PONTALVA";
  int64_t empresa = 3;
  const char* embarcador = "FRIGORIFICO CORVALHO LTDA";
};
inline constexpr RemetenteFixo kRemetenteFixo{};

struct RemetenteEmbarcador {
  std::string remetente, embarcador;
};

// The sender and shipper of a run from the first row's REMETENTE and
// EMBARCADOR. A typed text (not blank after trimming; printed as typed)
// comes first, also for the fixed sender's plant, which fills only what the
// user left empty. The company's name is read only when it is printed;
// empty when the company has no row.
RemetenteEmbarcador ResolveRemetente(const std::string& remetente, const std::string& embarcador,
                                     const std::string& remetenteDigitado = "",
                                     const std::string& embarcadorDigitado = "");

// The typed text when it is not blank after trimming (as typed), else the
// value.
std::string Digitado(const std::string& digitado, const std::string& valor);

}  // namespace nf::certificados
