// The transit permits whose observation is the lines of the memo Memo1
// (Corvalho North, Soderal, Ruvinel, Tavesso, Tavesso Para, Quelmar, Quelmar
// Morenal, Palvera): item lines in a fixed area, a closing rule of "*", the
// memo's lines under a label, and a footer on every page, either a table of
// cells or one of the host form's footer routines. Each layout is a table
// (LayoutMemo) run by one routine, ImprimeLayoutMemo.
//
// The run, on the layout's print component:
//   [page properties] -> header values from the first row -> [the memo
//   extended] -> [date] -> [lot stamp over the whole selection, when there
//   are items] -> items (a full page is closed before an item) -> [closing
//   rule] -> [the memo rewritten] -> memo lines (a full page is closed before
//   a line; the label beside the first line and beside a page's first row)
//   -> last footer -> [the memo given back]. No Novapagina after the last
//   footer.
// Closing a page: the footer, Novapagina, the row back to the first item
// row, the page sums to 0.
//
// A run that changes Memo1 gives it back as the layout says, also when the
// run fails; a failed run of a layout that keeps its rewritten memo gives
// back the memo's text as it found it. So a print that failed leaves nothing
// of its own in the memo, and printing again does not repeat it.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "certificates/CelulasRodape.h"
#include "platform/host/CertificadoInspecao.h"
#include "platform/print/RDprint.h"

namespace nf::guias {

// The header's consignee: CONSIGNATARIO of the first row; edit_consignatario
// as typed when its trimmed text is not empty; or that text trimmed.
enum class ConsignatarioMemo { Item, Digitado, DigitadoAparado };

// The date of the footer's date line.
enum class DataMemo {
  Hoje,
  DigitadaOuHoje,         // edit_data_emissao when above 0, else today
  DigitadaOuFaturamento,  // edit_data_emissao when above 0, else the company's billing date
  DigitadaOuEmissao,      // edit_data_emissao when above 0, else DATA_EMISSAO of the first row
  // DATA_EMISSAO of the first row once the company's billing-date lookup
  // answers with a row; today when it answers with none.
  EmissaoAposFaturamento,
};

// What the run makes of Memo1 before the memo lines.
enum class MemoAntes {
  Intacto,
  // When the first row's OBSERVACAO_CERTIFICADO is not blank:
  // Trim(Trim(memo) + " " + the observation), at the start.
  ComObservacao,
  // The same without trimming the memo's text first, at the start.
  ComObservacaoSemAparar,
  // After the closing rule: the trimmed text followed by " X" 584 times,
  // then only its first 8 lines kept.
  Preenchido,
};

// What Memo1 holds after the run: what the run made of it, or the text it
// had before, as it was, trimmed, or with its lines joined into one
// (JuntaLinhas).
enum class MemoDepois { Mantido, Devolvido, DevolvidoAparado, DevolvidoEmUmaLinha };

// How a memo line prints: whole, cut to `larguraLinha` characters, or
// justified to them (JustificaTexto).
enum class LinhaMemo { Inteira, Cortada, Justificada };

struct LayoutMemo {
  int impressora = 1;  // RDprint1 or RDprint2
  // Page properties set at the start; they stay set.
  std::optional<int> linhasPagina{};
  std::optional<print::TLPP> linhasPorPolegada{};
  std::optional<print::TFonteTamanho> fontePadrao{};

  int primeiraLinha = 0;
  int linhasItens = 0;
  // DESCRICAO; PESO ",0.000" and the quantity ",0.00", right-aligned to
  // their `largura`; the packing.
  certificados::ColunaItem descricao{}, peso{}, quantidade{}, naturezaVolume{};
  const char* campoQuantidade = "QUANTIDADE";
  const char* campoNaturezaVolume = "NATUREZA_VOLUME";

  ConsignatarioMemo consignatario = ConsignatarioMemo::Item;
  // The header's sender and shipper: edit_remetente / edit_embarcador as
  // typed when not blank, else REMETENTE / EMBARCADOR of the first row.
  bool remetenteEmbarcador = false;
  DataMemo data = DataMemo::Hoje;
  std::string formatoAno = "yy";
  // The setting that holds the plant's SIF of a layout that prints a fixed
  // one (environment variable, key of the settings file); unset: SIF of the
  // current row.
  const char* ambienteSif = nullptr;
  const char* chaveSif = nullptr;

  // The lot stamp over the whole selection, without a tag, before the first
  // item; not run when there is no item.
  bool carimba = false;
  // After every item the form gets Primeiro_Consignatario, Primeiro_Destino
  // (the header's consignee and the first row's DESTINO) and the page sums in
  // Soma_Quantidade and Soma_Peso. A page closed after the last item hands
  // the form its sums of 0 too, so that a footer that reads them never shows
  // the items of an earlier page on a page without items.
  bool entregaSomas = false;

  MemoAntes memoAntes = MemoAntes::Intacto;
  MemoDepois memoDepois = MemoDepois::Mantido;
  // The width the memo's lines are broken to when the memo control has no
  // width of its own (WrapColumns 0); 0: its lines as they are.
  int larguraMemo = 0;

  // Printed when Memo1 has a line or the page is not full, unless the page
  // has nothing on it.
  int tamanhoRegra = 0;
  certificados::ColunaItem regra{};
  const char* rotulo = "OBS:";
  certificados::ColunaItem colunaRotulo{};
  // A memo line: `antesDaLinha` and the line at the column.
  certificados::ColunaItem colunaLinha{};
  const char* antesDaLinha = " ";
  LinhaMemo linha = LinhaMemo::Inteira;
  int larguraLinha = 0;

  // The footer: the host form's routine when given, else the cells.
  void (*rodapeFormulario)(host::TF_CertificadoInspecao& form) = nullptr;
  std::vector<certificados::CelulaRodape> rodape{};
  // Under METODO_C the footer's page sums are the form's Soma_Quantidade
  // and Soma_Peso.
  bool somasDoFormularioEmMetodoC = false;
  // At the end ImprimeDiversos and ChecouDiversos are cleared, so that the
  // next print decides "DIVERSOS" afresh.
  bool limpaDiversos = false;
};

// Prints one run of the layout; see the file comment. The billing-date
// lookups raise the errors of certificados::ConsultaDataFaturamento and
// certificados::DataFaturamento before anything is printed; database and
// dataset errors propagate, leaving what was printed and stamped.
void ImprimeLayoutMemo(host::TF_CertificadoInspecao& form, const LayoutMemo& layout);

}  // namespace nf::guias
