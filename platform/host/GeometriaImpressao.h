// The page geometry of each certificate and permit layout: one table of
// named rows that the module's print-parameter window and the host's own
// print ("nfhost print") both read before they open the job, so a layout
// always writes on the page it was drawn for.
//
// A row gives the line count and, where it has them, the columns, the lines
// per inch and the default font size; what a row leaves out keeps the value
// already on the print component. A permit starts from 44 lines and 136
// columns, a certificate from 44 lines; then the row of the configured name
// (trimmed, compared exactly, letter case included) applies. A name without
// a row gets only that start. The Dolvane permit has two rows, chosen by the
// edible answer of the invoice's products; the Fenzaro permit asks the same
// question but prints on one geometry whatever the answer.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <optional>
#include <string>
#include <vector>

#include "platform/print/RDprint.h"

namespace host {

enum class TDocumentoImpressao { Guia, Certificado };

// Which edible answer a row is for (1 = edible, as the layouts' first
// query gives it).
enum class TCondicaoComestivel { Qualquer, Zero, DiferenteDeZero };

struct TGeometriaImpressao {
  int linhas = 44;
  std::optional<int> colunas{};
  std::optional<print::TLPP> lpp{};
  std::optional<print::TFonteTamanho> fonte{};
};

struct TLinhaGeometria {
  TDocumentoImpressao documento = TDocumentoImpressao::Certificado;
  // The configured names (export names) of the row.
  std::vector<std::string> nomes{};
  // The edible question is asked before the geometry is set.
  bool perguntaComestivel = false;
  TCondicaoComestivel comestivel = TCondicaoComestivel::Qualquer;
  TGeometriaImpressao geometria{};
};

// The page every name starts from: the print-parameter window's own print
// component (Epson, 44 lines, 142 columns, six lines per inch, 17 cpi). The
// window lends that one component to a layout for both of the certificate
// form's printers; a host that prints as the window does sets it on both.
inline constexpr TGeometriaImpressao kGeometriaJanela{
    .linhas = 44, .colunas = 142, .lpp = print::Seis, .fonte = print::S17cpp};

// Every row, permits first, in the order of the window's own table.
const std::vector<TLinhaGeometria>& TabelaGeometria();

// What every name of the type starts from: 44 x 136 for a permit, 44 lines
// for a certificate.
TGeometriaImpressao GeometriaInicial(TDocumentoImpressao documento);

// The row of the configured name (trimmed here), nullptr when none names
// it. `comestivel` is the edible answer; rows that ask for it are chosen by
// it, others ignore it.
const TLinhaGeometria* LinhaGeometria(TDocumentoImpressao documento, const std::string& nome, int comestivel = 0);

// Whether the configured name's row asks the edible question first.
bool PerguntaComestivel(TDocumentoImpressao documento, const std::string& nome);

// Sets the given values on the component; absent ones are left as they are.
void AplicaGeometria(print::TRDprint& componente, const TGeometriaImpressao& geometria);

// The start of the type, then the row of the name when there is one.
void AplicaGeometria(print::TRDprint& componente, TDocumentoImpressao documento, const std::string& nome,
                     int comestivel = 0);

// The type an export prints, by its name ("guia"/"GuiaTransito" in the name:
// a permit).
TDocumentoImpressao DocumentoDaExportacao(const std::string& exportacao);

}  // namespace host
#pragma GCC visibility pop
