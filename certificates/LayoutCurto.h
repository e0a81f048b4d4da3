// The short layouts of certificates and permits: an item area of fixed rows,
// one lot stamp over the whole selection before the first item, the
// observation printed after the last item in pieces filled up with a rule
// character, the rest of the last page's item area struck through with rules
// of that character, and a footer on every page, with "CONTINUA..." on the
// pages that go on. Each layout is a table of numbers and footer cells
// (LayoutCurto) run by one routine, ImprimeLayoutCurto.
//
// The run, on the form's RDprint1:
//   [products check over the selection -> variant] -> header values from the
//   first row -> [stamp, when the item dataset has a row] -> items [each
//   with its validity line] -> the observation, one piece per line -> rules
//   down to the end of the item area -> last footer. No Novapagina after the
//   last footer.
// A page is full when its item area is; a full page is closed before an
// item or an observation piece is printed on it: footer, "CONTINUA...",
// Novapagina, the line back to the first item row, the page sums to 0.
// Every piece takes a fixed number of characters off the observation, so a
// text of any length ends.
//
// After every item the form gets ConsignatarioImpresso and DestinoImpresso
// (the header's consignee and the first row's DESTINO),
// Total_Formulario_Qtde and Total_Formulario_Peso (the page sums as they
// stand), and VerificaDiversos runs on it.
#pragma once
#include <string>
#include <vector>

#include "certificates/CelulasRodape.h"
#include "certificates/MolduraImpressao.h"
#include "platform/host/CertificadoInspecao.h"
#include "platform/print/RDprint.h"

namespace nf::certificados {

// Where the observation's text comes from, in order.
enum class FonteObservacao { ObsGeral, Memo, DBMemo };

// Where "CONTINUA..." goes: its fixed row; the row the line stands on after
// the footer (at least the row under the item area); or the row of the last
// line printed for an item when the item loop closes the page, the fixed
// row when the observation does.
enum class LinhaContinua { Fixa, Atual, UltimoItem };

struct GeometriaCurta {
  int primeiraLinha = 0;
  int linhasItens = 0;  // rows of the item area
  // Columns of the item line; the description's is also the observation's
  // and the rules'.
  int colunaDescricao = 0, colunaPeso = 0, colunaQuantidade = 0, colunaNaturezaVolume = 0;
  int larguraQuantidade = 9;  // ",0.00" right-aligned to this width
  Posicao continua{};         // "CONTINUA..."
  LinhaContinua linhaContinua = LinhaContinua::Fixa;
  // In printing order.
  std::vector<CelulaRodape> rodape{};
};

struct LayoutCurto {
  GeometriaCurta comestivel{}, naoComestivel{};
  // The products check over the selection: the style of its lines and the
  // tag after SELECT. With two geometries its first row chooses one.
  bool verificaProdutos = true;
  EstiloComestivel estiloComestivel = EstiloComestivel::Simples;
  std::string tagComestivel{};
  TagsCarimbo tagsCarimbo{};
  // Header values: the overrides edit_consignatario, edit_remetente and
  // edit_embarcador when not blank, and the typed issue date; else the first
  // row's CONSIGNATARIO, REMETENTE, EMBARCADOR and the day of printing.
  bool cabecalhoDigitado = true;
  int larguraConsignatario = 0;  // the header's consignee cut to it (0: whole)
  // Under an item, with CheckBox1 checked, its trimmed
  // producao_validade_produto filled up with the rule character to the
  // observation's width, on a line of its own.
  bool linhaValidade = false;
  // The sources, each trimmed, joined with `separadorObservacao`, then their
  // lines joined; "OBS: " goes before a text that is not empty.
  std::vector<FonteObservacao> observacao{};
  std::string separadorObservacao{};
  int larguraObservacao = 132;  // characters per piece and per rule
  std::string caractereRegra = "*";
  std::string formatoAno = "yy";
};

// Prints one run of the layout on form.RDprint1; see the file comment.
// Raises core::EAbort after the "Não há produtos para imprimir!" box when the
// products check finds no row (nothing printed, nothing stamped); database
// and dataset errors propagate, leaving what was printed and stamped.
void ImprimeLayoutCurto(host::TF_CertificadoInspecao& form, const LayoutCurto& layout);

}  // namespace nf::certificados
