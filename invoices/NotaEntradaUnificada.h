// The entry-tax routines that the returned item's DIFAL shares with the
// entry invoices: the calculation form from the unified entry invoice's
// parameters, and the item-entry package's rate differential, base and
// value. Each statement runs on a query of its own on "Data_Base"; a
// database failure propagates.
#pragma once
#include <string>

namespace nf::notas {

// The DIFAL calculation form of an entry: the best of the entry-tax
// parameter rows (only while the site configuration switches the automatic
// entry taxes on), the tax classification's exception and the supplier's
// form (calculo::EscolheFormaDifal); "U" without any candidate. A value of 0
// (or a situation of "0") matches every row.
std::string parametrosNotaEntradaUnificada(const std::string& codigo_situacao_tributaria,
                                           const std::string& uf_origem, const std::string& uf_destino,
                                           double codigo_fornecedor, double codigo_material,
                                           double sequencial_categoria_entrada, double natureza_estabelecimento,
                                           double enquadramento, double id_classificacao_fiscal,
                                           double codigo_natureza_operacao, double data_entrada);

// |aliquota_icms − aliquota_icms_origem|, as the database computes it.
double calcularDiferencialAliquota(double aliquota_icms, double aliquota_icms_origem);

// The package's DIFAL base; 0 when the call returns no row.
double calcularBaseDifAliquota(const std::string& forma, double p_valor_mercadoria, double p_diferencial_aliquota,
                               double p_aliquota_estado_origem, double p_aliquota_icms_interno,
                               double p_libera_base_dif_aliquota, double p_base_diferencial_aliquota);

// The package's DIFAL value; 0 when the call returns no row.
double calcularValorDifAliquota(const std::string& forma, double p_valor_mercadoria,
                                double p_base_diferencial_aliquota, double p_diferencial_aliquota,
                                double p_aliquota_icms_interno, double p_aliquota_estado_origem);

}  // namespace nf::notas
