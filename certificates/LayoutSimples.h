// The simple certificate layouts (Tavesso, Tavesso Para, Ambrino): no
// products check and no lot stamp; an item area of fixed rows, a closing
// rule of "*" under the items, the observation in pieces of a fixed width,
// and a footer on every page ("CONTINUA..." beside or under the last item
// line of the pages that go on). Each layout is a table (LayoutSimples) run
// by one routine, ImprimeLayoutSimples.
//
// The run, on the layout's print component:
//   page properties -> header values from the first row -> items (a full
//   page is closed before an item) -> [closing rule] -> observation pieces
//   (a full page is closed before a piece) -> [temperature line] -> last
//   footer. No Novapagina after the last footer.
// Closing a page: footer, "CONTINUA...", Novapagina, the line back to the
// first item row, the page sums to 0.
//
// A piece is printed when the observation reaches into it: a text of one
// character prints one piece, and the first character of a piece is never
// dropped.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "certificates/CelulasRodape.h"
#include "platform/host/CertificadoInspecao.h"
#include "platform/print/RDprint.h"

namespace nf::certificados {

// When the closing rule prints (besides a page that is not full): the
// observation memo has a line, or the observation text is not empty.
enum class CondicaoRegra { LinhasMemo, Observacao };
// The date when edit_data_emissao holds none: DATA_EMISSAO of the first row,
// or the company's billing date from the database.
enum class DataSimples { Emissao, Faturamento };

struct LayoutSimples {
  int impressora = 1;  // RDprint1 or RDprint2
  // Page properties set at the start; they stay set.
  std::optional<int> linhasPagina{}, colunasPagina{};
  print::TFonteTamanho fontePadrao = print::S17cpp;

  int primeiraLinha = 0;
  int linhasItens = 0;
  ColunaItem descricao{}, peso{}, quantidade{}, naturezaVolume{};
  // "CONTINUA..." this many rows under the last item line.
  int linhasAbaixoContinua = 0;
  int colunaContinua = 0;
  print::TFontes fontesContinua = print::comp17;

  CondicaoRegra condicaoRegra = CondicaoRegra::Observacao;
  int tamanhoRegra = 73;
  ColunaItem regra{};  // column and font of the rule

  // Memo1, a blank and the current order's OBSERVACAO_CERTIFICADO, trimmed,
  // in pieces of `larguraPeca`, each trimmed and cleaned by RemoveChar.
  int larguraPeca = 126;
  int maximoPecas = 0;  // 0: every piece
  ColunaItem observacao{};
  // A line with edGrau1, a blank and edGrau2 after the third piece.
  bool temperaturaAposTerceiraPeca = false;
  // "Temp.: ", edGrau1, a blank and edGrau2 at the observation's column
  // after the pieces, without a page check.
  bool linhaTemperatura = false;

  // Header values: SIF_EMPRESA and " - " before the sender and the shipper;
  // the typed consignee trimmed, or as typed.
  bool sifNoRemetente = false;
  bool consignatarioAparado = false;
  DataSimples data = DataSimples::Emissao;
  std::string formatoAno = "yy";
  std::vector<CelulaRodape> rodape{};
};

// Prints one run of the layout; see the file comment. Raises core::Exception
// "Não foi possível obter a data de faturamento da empresa N: ..." when the
// billing-date lookup fails and "A empresa N não tem data de faturamento."
// when it finds none, before anything is printed; database and dataset
// errors propagate, leaving what was printed.
void ImprimeLayoutSimples(host::TF_CertificadoInspecao& form, const LayoutSimples& layout);

}  // namespace nf::certificados
