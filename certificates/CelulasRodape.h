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
  DadoItem,              // the item dataset's column named by `texto`, cut to
                         // `largura` when given
  QuantidadePaginaLargura,  // page quantity, ",0.00" right-aligned to `largura`
  TemperaturaRotulo,     // "Temp.: ", edGrau1, a blank and edGrau2
  HoraLacreSempre,       // the seal time in the long time format, also when 0
  LacreSif,              // NUMERO_LACRE, " / S.I.F " and SIF
  LacreSifPreenchido,    // as LacreSif, only when NUMERO_LACRE is not empty
  ViasTextoSempre,       // edVias's text as typed, whatever its value
  CidadeEmpresa,         // CIDADE of Q_Empresa, right-aligned to 30
  TextoSifPlanta,        // the cell's `texto` and the plant's SIF (see ValoresRodape)
  MarcaSifPlanta,        // switch: edtMarca, else `texto` and the plant's SIF
  RemetenteSifEmpresa,   // switch: edtRemetente, else SIF_EMPRESA, " - " and the header's sender
  EmbarcadorSifEmpresa,  // switch: edtEmbarcador, else SIF_EMPRESA, " - " and the header's shipper
  ListaSif,              // Q_SIF closed and opened again, then each row's SIF after
                         // `texto`, the first at the cell, each next 5 columns on
  ObservacaoPeca1,       // OBSERVACAO_CERTIFICADO's first `largura` characters and
  ObservacaoPeca2,       // the next `largura`, each trimmed and through RemoveChar,
                         // when not blank
  AnoQuatroDigitos,      // the header's date's year, "YYYY"
};

// Which billing method a cell prints under (the site configuration's
// calculo_faturamento, read once per footer).
enum class MetodoRodape { Qualquer, MetodoC, OutroMetodo };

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
  MetodoRodape metodo = MetodoRodape::Qualquer;
  // The switch's edit replaces the value only when its text is not empty.
  bool trocaPreenchida = false;
};

// What the body resolved once and what its page holds.
struct ValoresRodape {
  std::string consignatario, destino, remetente, embarcador;
  core::TDateTime data = 0;
  std::string formatoAno = "yy";
  double pesoPagina = 0, quantidadePagina = 0;
  // The plant's SIF of layouts that print a fixed one; empty: SIF of the
  // current row.
  std::string sifPlanta{};
};

// Writes the cells that print on footers of kind `ocasiao` on `impressora`,
// in table order, columns as given.
void ImprimeCelulas(host::TF_CertificadoInspecao& form, print::TRDprint& impressora,
                    const std::vector<CelulaRodape>& celulas, const ValoresRodape& valores, Ocasiao ocasiao);

}  // namespace nf::certificados
