// The boleto form's selection: the open receivables to charge by slip, one
// row each, with everything the slip and the checks read. Two texts exist:
// the first (sql_boleto_laser) and the second (sql_boleto_avulso), which the
// form picks by what the manager shows. Both are one outer query over one
// inner select of distinct rows; they differ only at the points of
// DiferencasSelecaoBoleto, so both are built from the same tables:
//
//   ColunasSelecaoBoleto   the inner select's columns and their sources
//   DiferencasSelecaoBoleto   the text each point takes in either text,
//                          written into the sources at its "{MARCA}"
//
// Parameters: OPCAO_VALOR (0 the receivable's value, 1 its open value, any
// other its updated value at DATA_BASE; 2 also makes DATA_BASE the due
// date) and DATA_BASE. Two optional blocks choose the receivables:
// "CRITERIO-00" those under key 10 of KORVA.CLAUSULA_IN, "CRITERIO-01" those
// of the outgoing invoices under key 9; both stand switched on in the texts
// (the run switches them, runtime/Library.h HabilitaBlocosSQL).
#pragma once
#include <string>
#include <vector>

namespace nf::boletos {

enum class TTextoSelecaoBoleto { Laser, Avulso };

struct TColunaSelecaoBoleto {
  const char* coluna;
  // SQL of the value; "{MARCA}" stands for a point of difference. A column
  // whose source comes out empty is left out of that text.
  std::string fonte;
  // Where the value comes from, in words.
  const char* origem;
};

struct TDiferencaSelecaoBoleto {
  const char* ponto;  // the point of difference, in words
  const char* marca;  // its mark in the sources
  std::string laser, avulso;
};

const std::vector<TColunaSelecaoBoleto>& ColunasSelecaoBoleto();
const std::vector<TDiferencaSelecaoBoleto>& DiferencasSelecaoBoleto();

// The whole text.
std::string TextoSelecaoBoleto(TTextoSelecaoBoleto texto);

}  // namespace nf::boletos
