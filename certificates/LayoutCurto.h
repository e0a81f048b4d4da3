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
//   first row -> [stamp, when the item dataset has a row] -> items -> the
//   observation, one piece per line -> rules down to the end of the item
//   area -> last footer. No Novapagina after the last footer.
// A page is full when its item area is; a full page is closed before an
// item or an observation piece is printed on it: footer, "CONTINUA...",
// Novapagina, the line back to the first item row, the page sums to 0.
// Every piece takes a fixed number of characters off the observation, so a
// text of any length ends.
//
// After every item the form gets ConsignatarioImpresso and DestinoImpresso
// (the header values), Total_Formulario_Qtde and Total_Formulario_Peso (the
// page sums as they stand), and VerificaDiversos runs on it.
#pragma once
#include <string>
#include <vector>

#include "certificates/MolduraImpressao.h"
#include "platform/host/CertificadoInspecao.h"
#include "platform/print/RDprint.h"

namespace nf::certificados {

// What a footer cell prints. Dataset columns are read from the row the item
// dataset stands on when the footer prints: the next item's at a page break,
// the last row's at the end. "Switch" is the transfer override CheckBox2.
enum class CampoCurto {
  Notas,              // edit_notas when not empty as typed, else NOTAS
  Serie,              // edSerie
  PesoPagina,         // page weight, ",0.000" right-aligned to 15
  QuantidadePagina,   // page quantity, ",0.000" right-aligned to 9
  Temperatura,        // edGrau1, a blank, edGrau2, whatever they hold
  PontoEmbarque,      // switch: edtPontoEmbarque, else PONTO_EMBARQUE
  Remetente,          // switch: edtRemetente, else REMETENTE
  Marca,              // switch: edtMarca, else MARCA
  Consignatario,      // edit_consignatario when not empty as typed, else
                      // "DIVERSOS" under ImprimeDiversos, else the header's consignee
  Origem,             // switch: edtEstabelecimentoOrigem; else ESTABELECIMENTO_ORIGEM
                      // when not empty; else MARCA, " - S.I.F " and SIF
  Embarcador,         // switch: edtEmbarcador, else EMBARCADOR
  VeiculoRodoviario,  // "RODOVIARIO - " and PLACA_VEICULO
  Destino,            // edit_destino when not empty as typed, else "DIVERSOS"
                      // under ImprimeDiversos, else DESTINO
  HoraLacre,          // the seal time in the long time format, when not 0
  Lacre,              // NUMERO_LACRE
  Vias,               // edVias as "00", whatever its value
  CidadeVirgula,      // CIDADE of Q_Empresa and ",", right-aligned to 30
  Dia,                // the date, "DD"
  Mes,                // the date's month name
  Ano,                // the date in the layout's year format
  ReabreSif,          // prints nothing: Q_SIF closed and opened again
};

struct CelulaRodape {
  CampoCurto campo = CampoCurto::Notas;
  Posicao posicao{};
  print::TFontes fontes = print::comp17;
};

// Where the observation's text comes from, in order.
enum class FonteObservacao { ObsGeral, Memo, DBMemo };

struct GeometriaCurta {
  int primeiraLinha = 0;
  int linhasItens = 0;  // rows of the item area
  // Columns of the item line; the description's is also the observation's
  // and the rules'.
  int colunaDescricao = 0, colunaPeso = 0, colunaQuantidade = 0, colunaNaturezaVolume = 0;
  int larguraQuantidade = 9;  // ",0.00" right-aligned to this width
  Posicao continua{};         // "CONTINUA..."
  // In printing order.
  std::vector<CelulaRodape> rodape{};
};

struct LayoutCurto {
  GeometriaCurta comestivel{}, naoComestivel{};
  // The products check over the selection, its first row choosing the
  // geometry: the style of its lines and the tag after SELECT.
  EstiloComestivel estiloComestivel = EstiloComestivel::Simples;
  std::string tagComestivel{};
  TagsCarimbo tagsCarimbo{};
  // The sources, each trimmed, joined with `separadorObservacao`, then their
  // lines joined; "OBS: " goes before a text that is not empty.
  std::vector<FonteObservacao> observacao{};
  std::string separadorObservacao{};
  int larguraObservacao = 132;  // characters per piece and per rule
  std::string caractereRegra = "*";
  std::string formatoAno = "yy";  // the date is the day of printing
};

// Prints one run of the layout on form.RDprint1; see the file comment.
// Raises core::EAbort after the "Não há produtos para imprimir!" box when the
// products check finds no row (nothing printed, nothing stamped); database
// and dataset errors propagate, leaving what was printed and stamped.
void ImprimeLayoutCurto(host::TF_CertificadoInspecao& form, const LayoutCurto& layout);

}  // namespace nf::certificados
