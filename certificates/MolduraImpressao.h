// The print frame that every certificate and permit layout shares: number and
// date formats, the document-type letter, the edible/inedible first query and
// the lot stamp in its two scopes and tag variants.
//
// The statements run on "Data_Base", the host's session, through a query of
// their own that is freed before the call returns (also when it fails). They
// commit nothing: a stamp stays in the host's connection under the host's
// transaction handling, and nothing is rolled back on failure.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/core/Variant.h"
#include "platform/host/CertificadoInspecao.h"

namespace nf::certificados {

// A character cell of a page (1-based).
struct Posicao {
  int linha = 0;
  int coluna = 0;
};

inline constexpr const char* kSemProdutos = "Não há produtos para imprimir!";

// ",0.000" right-aligned to 15; a longer text is printed whole.
std::string FormataPeso(double peso);
// ",0.00" right-aligned to `largura`.
std::string FormataQuantidade(double quantidade, int largura);
// "00".
std::string FormataVias(double vias);
std::string DiaData(core::TDateTime data);   // "DD"
std::string AnoData(core::TDateTime data);   // "YYYY"
std::string MesData(core::TDateTime data);   // "Janeiro".."Dezembro"

// "G" for the transit permit (item 0 of the document-type group), "C" for
// any other item.
std::string LetraDocumento(const host::TF_CertificadoInspecao& form);

// --- edible/inedible first query ------------------------------------------

// Which orders the query looks at: the item dataset's current order
// (parameter SEQUENCIAL_PEDIDO) or every order under key 0 of the key list.
enum class EscopoComestivel { Pedido, Selecao };
// How the statement is laid out: the permits' indented lines, the plain
// lines of the certificate frame, or the short layouts' lines with the
// table names in a column (and a blank after the NVL's comma).
enum class EstiloComestivel { Alinhado, Simples, Colunado };

// The statement's lines; `tag` (such as "/*PRG# 8273*/") goes after SELECT.
std::vector<std::string> LinhasVerificacaoComestivel(EstiloComestivel estilo, EscopoComestivel escopo,
                                                     const std::string& tag = "");

// Runs the query; true when COMESTIVEL of the first row returned is 1. With
// no row: the error box "Não há produtos para imprimir!" and the silent abort
// (core::EAbort). The order variant binds the current row's SEQUENCIAL_PEDIDO
// of the item dataset as an integer (0 for an empty dataset).
bool VerificaComestivel(host::TF_CertificadoInspecao& form, const std::vector<std::string>& linhas);

// --- lot stamp -------------------------------------------------------------

// Per order line (SEQUENCIAL_PEDIDO and SEQUENCIAL_PRODUTO bound) or every
// order under key 0 of the key list.
enum class EscopoCarimbo { PedidoProduto, Selecao };
struct TagsCarimbo {
  std::string select{};  // after the loop query's SELECT
  std::string update{};  // after UPDATE
};

std::vector<std::string> LinhasCarimbo(EscopoCarimbo escopo, const TagsCarimbo& tags = {});

// Writes TIPO_DOCUMENTO = letra and NUMERO_DOCUMENTO = numero onto the lots of
// the scope whose SIF is the SIF of the order's company.
void CarimbaLotes(EscopoCarimbo escopo, const TagsCarimbo& tags, const std::string& letra, int64_t numero,
                  int64_t pedido = 0, int64_t produto = 0);

// --- billing date ------------------------------------------------------------

// The company's billing date as KORVA_VEN.PKG_NOTA_SAIDA.DATA_FATURAMENTO gives
// it, the company code bound: nullopt when the query returns no row, else its
// value (Null when the company has none). A failing query raises
// core::Exception "Não foi possível obter a data de faturamento da empresa N:
// <the database's message>"; it is never taken for another date.
std::optional<core::Variant> ConsultaDataFaturamento(int64_t empresa);
// The billing date itself; no row or Null raises core::Exception "A empresa N
// não tem data de faturamento.".
core::TDateTime DataFaturamento(int64_t empresa);

}  // namespace nf::certificados
