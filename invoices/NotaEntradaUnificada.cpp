/*
 * Finds how the ICMS rate difference of an entry item is calculated and obtains its figures from
 * the database. One function gathers candidate calculation forms in a single query and leaves the
 * choice to calculo::EscolheFormaDifal. The other three each run a one-row SELECT: the rate
 * difference is plain SQL, while base and value come from a database package. The difference is an
 * input of the base, and both are inputs of the value, so callers work in that order. Each call
 * uses its own local query, and nothing is kept between calls.
 */
#include "invoices/NotaEntradaUnificada.h"

#include "invoices/CalculosDifalEntrada.h"
#include "platform/core/Text.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::notas {

namespace {

using consulta::Numero;
using consulta::Prepara;
using consulta::Texto;

// The candidates of the form, in one statement: the parameter rows that
// match the entry (ORIGEM 0), the classification's exception (1) and the
// supplier (2); the ranking is calculo::PrioridadeFormaDifal's.
const char* const kCandidatosForma =
    "SELECT /*PRG #6752*/ P.DIFAL_FORMA_CALCULO FORMA, 0 ORIGEM,\n"
    "       NVL(P.NATUREZA_ESTABELECIMENTO, 0) NATUREZA_ESTABELECIMENTO,\n"
    "       NVL(P.ENQUADRAMENTO_ESTABELECIMENTO, 0) ENQUADRAMENTO_ESTABELECIMENTO,\n"
    "       NVL(P.ID_CLASSIFICACAO_FISCAL, 0) ID_CLASSIFICACAO_FISCAL, P.ID_PARAMETRO_IMP_ENT_ICMS CHAVE\n"
    "  FROM KORVA_FIS.PARAMETRO_IMP_ENT_ICMS P\n"
    " WHERE :ATIVA = 'S'\n"
    "   AND P.UF_ORIGEM = :UF_ORIGEM\n"
    "   AND P.UF_DESTINO = :UF_DESTINO\n"
    "   AND P.SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA\n"
    "   AND (P.DATA_INICIAL IS NULL OR TRUNC(:DATA_ENTRADA) >= TRUNC(P.DATA_INICIAL))\n"
    "   AND (P.DATA_FINAL IS NULL OR TRUNC(:DATA_ENTRADA) <= TRUNC(P.DATA_FINAL))\n"
    "   AND (NVL(P.NATUREZA_ESTABELECIMENTO, 0) = 0 OR NVL(:NATUREZA_ESTABELECIMENTO, 0) = 0\n"
    "        OR P.NATUREZA_ESTABELECIMENTO = :NATUREZA_ESTABELECIMENTO)\n"
    "   AND (NVL(P.ENQUADRAMENTO_ESTABELECIMENTO, 0) = 0 OR NVL(:ENQUADRAMENTO, 0) = 0\n"
    "        OR P.ENQUADRAMENTO_ESTABELECIMENTO = :ENQUADRAMENTO)\n"
    "   AND (NVL(P.ID_CLASSIFICACAO_FISCAL, 0) = 0 OR NVL(:ID_CLASSIFICACAO_FISCAL, 0) = 0\n"
    "        OR P.ID_CLASSIFICACAO_FISCAL = :ID_CLASSIFICACAO_FISCAL)\n"
    "   AND (NVL(P.CODIGO_NATUREZA_OPERACAO, 0) = 0 OR NVL(:CODIGO_NATUREZA_OPERACAO, 0) = 0\n"
    "        OR P.CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO)\n"
    "   AND (NVL(P.CODIGO_SITUACAO_TRIBUTARIA, '0') = '0' OR NVL(:CODIGO_SITUACAO_TRIBUTARIA, '0') = '0'\n"
    "        OR P.CODIGO_SITUACAO_TRIBUTARIA = :CODIGO_SITUACAO_TRIBUTARIA)\n"
    "UNION ALL\n"
    "SELECT C.FORMA_CALCULO_DIFAL, 1, 0, 0, 0, 0\n"
    "  FROM KORVA_FIS.CLASSIFICACAO_FISCAL C, KORVA_MAT.MATERIAL M\n"
    " WHERE M.ID_CLASSIFICACAO_FISCAL = C.ID_CLASSIFICACAO_FISCAL\n"
    "   AND M.CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
    "   AND NVL(C.POSSUI_EXCECAO_REGRA_DIFAL, 0) = 1\n"
    "UNION ALL\n"
    "SELECT F.FORMA_CALCULO_DIFAL, 2, 0, 0, 0, 0\n"
    "  FROM KORVA_MAT.FORNECEDOR F\n"
    " WHERE F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR";

// The absolute difference makes the order of the rates irrelevant: 18 and 12 give 6 either way,
// and a null rate counts as 0.
const char* const kDiferencial =
    "SELECT ABS(NVL(:ALIQUOTA_ICMS,0) - NVL(:ALIQUOTA_ICMS_ORIGEM,0)) DIFERENCIAL_ALIQUOTA FROM KORVA.DUAL";

// The formula lives in the database package, so the parameter order here must follow that
// function's signature.
const char* const kBase =
    "SELECT korva_mat.pkg_item_entrada.calcula_base_dif_aliquota(:p_forma_calculo_difal, :p_valor_mercadoria,\n"
    "         :p_diferencial_aliquota, :p_aliquota_estado_origem, :p_aliquota_icms_interno,\n"
    "         :p_libera_base_dif_aliquota, :p_base_diferencial_aliquota) BASE_DIFERENCIAL_ALIQUOTA\n"
    "  FROM KORVA.DUAL";

// The arguments come in a different order from those of the base function: here the base precedes
// the rate difference and the internal rate precedes the origin rate.
const char* const kValor =
    "SELECT korva_mat.pkg_item_entrada.calcula_valor_dif_aliquota(:p_forma_calculo_difal, :p_valor_mercadoria,\n"
    "         :p_base_diferencial_aliquota, :p_diferencial_aliquota, :p_aliquota_icms_interno,\n"
    "         :p_aliquota_estado_origem) Valor_Diferencial_Aliquota\n"
    "  FROM KORVA.DUAL";

// An empty text is bound as null. For the tax situation the NVL in the statement then accepts any
// row, but an empty state matches no parameter row, because an equality with null is not true.
void Texto(db::TQuery& q, const char* parametro, const std::string& valor) {
  if (valor.empty())
    q.ParamByName(parametro).Clear();
  else
    q.ParamByName(parametro).SetAsString(valor);
}

// All parameters must be bound before this call, since it opens the query. No row at all reads as
// 0.
double Primeiro(db::TQuery& q, const char* coluna) {
  q.Open();
  return q.IsEmpty() ? 0 : Numero(q, coluna);
}

// Numbers are bound as they are, so 0 is sent as 0 and not as null. In the optional filters of
// kCandidatosForma a 0 means that the criterion is not applied.
void Liga(db::TQuery& q, std::initializer_list<std::pair<const char*, double>> valores) {
  for (const auto& [nome, valor] : valores) q.ParamByName(nome).SetAsFloat(valor);
}

}  // namespace

// Returns the calculation form for one entry item. The parameter rows depend on the entry's data
// and the settings, while the exception of the material's classification and the supplier's form
// are looked up in every case.
std::string parametrosNotaEntradaUnificada(const std::string& codigo_situacao_tributaria,
                                           const std::string& uf_origem, const std::string& uf_destino,
                                           double codigo_fornecedor, double codigo_material,
                                           double sequencial_categoria_entrada, double natureza_estabelecimento,
                                           double enquadramento, double id_classificacao_fiscal,
                                           double codigo_natureza_operacao, double data_entrada) {
  // The parameter rows count only while the automatic entry taxes are on.
  bool ativa = !core::Trim(consulta::Texto(RetornaConfiguracao("inicio_imposto_entrada_auto"))).empty() &&
               [] {
                 // Read only when the start setting is not blank, because && stops at the first
                 // false. The setting must be a number above 0.
                 core::Variant v = RetornaConfiguracao("ativa_nota_entrada_unificada");
                 return !v.IsNullOrEmpty() && v.AsFloat() > 0;
               }();
  db::TQuery q;
  Prepara(q, "Q_FormaDifal", kCandidatosForma);
  // With N only the first SELECT of the union is emptied; the classification and supplier
  // candidates still take part.
  q.ParamByName("ATIVA").SetAsString(ativa ? "S" : "N");
  Texto(q, "UF_ORIGEM", uf_origem);
  Texto(q, "UF_DESTINO", uf_destino);
  Texto(q, "CODIGO_SITUACAO_TRIBUTARIA", codigo_situacao_tributaria);
  Liga(q, {{"SEQUENCIAL_CATEGORIA_ENTRADA", sequencial_categoria_entrada},
           {"NATUREZA_ESTABELECIMENTO", natureza_estabelecimento},
           {"ENQUADRAMENTO", enquadramento},
           {"ID_CLASSIFICACAO_FISCAL", id_classificacao_fiscal},
           {"CODIGO_NATUREZA_OPERACAO", codigo_natureza_operacao},
           {"CODIGO_MATERIAL", codigo_material},
           {"CODIGO_FORNECEDOR", codigo_fornecedor}});
  // The statement truncates this date and the limits to whole days, so the time of the entry does
  // not matter and both limit days are included.
  q.ParamByName("DATA_ENTRADA").SetAsDateTime(data_entrada);
  q.Open();
  std::vector<calculo::CandidatoFormaDifal> candidatos;
  // Indexed by the ORIGEM number of each row, so its order must stay that of the literals 0, 1 and
  // 2 in kCandidatosForma. A new branch in the statement needs an entry here too, or the index
  // runs past the end.
  static const calculo::OrigemFormaDifal kOrigens[] = {calculo::OrigemFormaDifal::parametro,
                                                        calculo::OrigemFormaDifal::excecaoClassificacao,
                                                        calculo::OrigemFormaDifal::fornecedor};
  // The union has no ORDER BY, so the row order means nothing. Every row is collected, with the
  // zeros that mark unspecific criteria, and the ranking sees them together.
  for (q.First(); !q.Eof(); q.Next())
    candidatos.push_back({.origem = kOrigens[static_cast<int>(Numero(q, "ORIGEM"))],
                          .forma = consulta::Texto(q, "FORMA"),
                          .naturezaEstabelecimento = Numero(q, "NATUREZA_ESTABELECIMENTO"),
                          .enquadramentoEstabelecimento = Numero(q, "ENQUADRAMENTO_ESTABELECIMENTO"),
                          .classificacaoFiscal = Numero(q, "ID_CLASSIFICACAO_FISCAL"),
                          .chave = Numero(q, "CHAVE")});
  return calculo::EscolheFormaDifal(candidatos);
}

// Rates are percentages, and the result is in percentage points, never negative.
double calcularDiferencialAliquota(double aliquota_icms, double aliquota_icms_origem) {
  db::TQuery q;
  Prepara(q, "Q_DiferencialAliquota", kDiferencial);
  Liga(q, {{"ALIQUOTA_ICMS", aliquota_icms}, {"ALIQUOTA_ICMS_ORIGEM", aliquota_icms_origem}});
  return Primeiro(q, "DIFERENCIAL_ALIQUOTA");
}

double calcularBaseDifAliquota(const std::string& forma, double p_valor_mercadoria, double p_diferencial_aliquota,
                               double p_aliquota_estado_origem, double p_aliquota_icms_interno,
                               double p_libera_base_dif_aliquota, double p_base_diferencial_aliquota) {
  db::TQuery q;
  Prepara(q, "Q_BaseDifAliquota", kBase);
  // An empty form reaches the package as null, not as an empty text.
  Texto(q, "p_forma_calculo_difal", forma);
  Liga(q, {{"p_valor_mercadoria", p_valor_mercadoria},
           {"p_diferencial_aliquota", p_diferencial_aliquota},
           {"p_aliquota_estado_origem", p_aliquota_estado_origem},
           {"p_aliquota_icms_interno", p_aliquota_icms_interno},
           {"p_libera_base_dif_aliquota", p_libera_base_dif_aliquota},
           {"p_base_diferencial_aliquota", p_base_diferencial_aliquota}});
  return Primeiro(q, "BASE_DIFERENCIAL_ALIQUOTA");
}

double calcularValorDifAliquota(const std::string& forma, double p_valor_mercadoria,
                                double p_base_diferencial_aliquota, double p_diferencial_aliquota,
                                double p_aliquota_icms_interno, double p_aliquota_estado_origem) {
  db::TQuery q;
  Prepara(q, "Q_ValorDifAliquota", kValor);
  Texto(q, "p_forma_calculo_difal", forma);
  Liga(q, {{"p_valor_mercadoria", p_valor_mercadoria},
           {"p_base_diferencial_aliquota", p_base_diferencial_aliquota},
           {"p_diferencial_aliquota", p_diferencial_aliquota},
           {"p_aliquota_icms_interno", p_aliquota_icms_interno},
           {"p_aliquota_estado_origem", p_aliquota_estado_origem}});
  // The alias in kValor is written in mixed case, but Oracle folds unquoted names to upper case,
  // so the column is asked for by this name.
  return Primeiro(q, "VALOR_DIFERENCIAL_ALIQUOTA");
}

}  // namespace nf::notas
