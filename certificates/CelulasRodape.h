// The cells of the short and simple certificate and permit layouts: a
// footer is a table of cells, each naming what it prints, where and in which
// font, and on which kinds of footer. The bodies resolve their header values
// once (ValoresRodape) and print the table on every footer with
// ImprimeCelulas.
#pragma once
#include <string>
#include <vector>

#include "certificates/MolduraImpressao.h"
#include "platform/core/DateTime.h"
#include "platform/host/CertificadoInspecao.h"
#include "platform/print/RDprint.h"

namespace nf::certificados {

// The kinds of footer a body prints: closing a page in the item loop,
// closing a page before the closing rule or an observation piece (the third
// piece apart, which one layout tells from the others), and the last footer.
enum Ocasiao : int {
  ocItens = 1,
  ocObservacao = 2,
  ocTerceiraPeca = 4,
  ocFinal = 8,
  ocQuebras = ocItens | ocObservacao | ocTerceiraPeca,
  ocTodas = ocQuebras | ocFinal,
};

// What a cell prints. Dataset columns are read from the row the item dataset
// stands on when the footer prints: the next item's at a page break in the
// item loop, else the last row's. "Switch" is the transfer override
// CheckBox2; "header" the value the body resolved from the first row.
enum class CampoRodape {
  Notas,                 // edit_notas when not empty as typed, else NOTAS
  NotasItem,             // NOTAS
  Serie,                 // edSerie
  PesoPagina,            // page weight, ",0.000" right-aligned to 15
  QuantidadePagina,      // page quantity, ",0.000" right-aligned to 9
  QuantidadePagina2,     // page quantity, ",0.00" right-aligned to 10
  Temperatura,           // edGrau1, a blank, edGrau2, whatever they hold
  PontoEmbarque,         // switch: edtPontoEmbarque, else PONTO_EMBARQUE
  PontoEmbarque21,       // the first 21 characters of PONTO_EMBARQUE
  PontoEmbarque21Troca,  // switch: the first 21 of edtPontoEmbarque, else of PONTO_EMBARQUE
  Remetente,             // switch: edtRemetente, else REMETENTE
  RemetenteCabecalho,    // switch: edtRemetente, else the header's sender
  RemetenteTexto,        // the header's sender
  Marca,                 // switch: edtMarca, else MARCA
  MarcaFantasia,         // switch: edtMarca, else NOME_FANTASIA, " - S.I.F.: ", SIF_EMPRESA
  Consignatario,         // edit_consignatario when not empty as typed (cut to
                         // `largura` when given), else "DIVERSOS" under
                         // ImprimeDiversos, else the header's consignee
  ConsignatarioDiversos, // "DIVERSOS" under ImprimeDiversos, else the header's consignee
  Origem,                // switch: edtEstabelecimentoOrigem; else ESTABELECIMENTO_ORIGEM
                         // when not empty; else MARCA, " - S.I.F " and SIF
  OrigemMetodoC,         // as Origem, but outside METODO_C only the switch's edit
  OrigemItem,            // switch: edtEstabelecimentoOrigem, else ESTABELECIMENTO_ORIGEM
  Embarcador,            // switch: edtEmbarcador, else EMBARCADOR
  EmbarcadorCabecalho,   // switch: edtEmbarcador, else the header's shipper
  EmbarcadorTexto,       // the header's shipper
  EmbarcadorEmpresa,     // switch: edtEmbarcador, else SIF_EMPRESA, " - ", NOME_EMPRESA of Q_Empresa
  VeiculoRodoviario,     // "RODOVIARIO - " and PLACA_VEICULO
  PlacaVeiculo,          // PLACA_VEICULO
  MeioTransporte,        // MEIO_TRANSPORTE
  Destino,               // edit_destino when not empty as typed, else "DIVERSOS"
                         // under ImprimeDiversos, else DESTINO
  DestinoDiversos,       // "DIVERSOS" under ImprimeDiversos, else DESTINO
  HoraLacre,             // the seal time in the long time format, when not 0
  Lacre,                 // NUMERO_LACRE
  Vias,                  // edVias as "00", when above 0
  ViasSempre,            // edVias as "00", whatever its value
  ViasTexto,             // edVias's text as typed, when its value is above 0
  CidadeEmpresaVirgula,  // CIDADE of Q_Empresa and ",", right-aligned to 30
  CidadeItem,            // CIDADE of the item dataset, right-aligned to 24
  CidadeItemVirgula,     // CIDADE of the item dataset and ",", right-aligned to 24
  NomeEmpresa,           // NOME_EMPRESA of Q_Empresa
  Texto,                 // the cell's `texto`
  TextoSif,              // the cell's `texto` and SIF
  Dia,                   // the header's date, "DD"
  Mes,                   // its month's name
  Ano,                   // its year in the layout's year format
  ReabreSif,             // prints nothing: Q_SIF closed and opened again
};

// Imp: the component's default font, in place of a font set.
inline constexpr print::TFontes kFontePadrao = 0;

// One cell of an item line. Text: cut to `largura` characters (0: whole);
// numbers: right-aligned to it.
struct ColunaItem {
  int coluna = 0;
  int largura = 0;
  print::TFontes fontes = print::comp17;  // kFontePadrao: Imp
};

struct CelulaRodape {
  CampoRodape campo = CampoRodape::Notas;
  Posicao posicao{};
  print::TFontes fontes = print::comp17;
  int ocasioes = ocTodas;
  int largura = 0;                // Consignatario: the typed text cut to it
  const char* texto = nullptr;    // Texto, TextoSif
};

// What the body resolved once and what its page holds.
struct ValoresRodape {
  std::string consignatario, destino, remetente, embarcador;
  core::TDateTime data = 0;
  std::string formatoAno = "yy";
  double pesoPagina = 0, quantidadePagina = 0;
};

// Writes the cells that print on footers of kind `ocasiao` on `impressora`,
// in table order, columns as given.
void ImprimeCelulas(host::TF_CertificadoInspecao& form, print::TRDprint& impressora,
                    const std::vector<CelulaRodape>& celulas, const ValoresRodape& valores, Ocasiao ocasiao);

}  // namespace nf::certificados
