// The statements of the billing item editor.
#pragma once
#include <string>

namespace nf::notas::sql::faturamento {

extern const char* const Q_Item_Lote;
extern const char* const InsereLote;
extern const char* const ModificaLote;
extern const char* const ExcluiLote;
extern const char* const Q_Formato;
extern const char* const qryDief;
extern const char* const Q_Entidade;
extern const char* const NaturezaOperacao;
extern const char* const ClienteSimplesConsumidor;
extern const char* const GrupoIcmsProduto;
extern const char* const TotalPesagens;
extern const char* const SituacaoIcms;
extern const char* const SituacaoIpi;
extern const char* const SituacaoPisCofins;
extern const char* const PesquisaSituacaoIcms;
extern const char* const PesquisaSituacaoIpi;
extern const char* const PesquisaSituacaoPisCofins;
extern const char* const BeneficioFiscalGrupo;
extern const char* const EmpresaBeneficio;
extern const char* const RegiaoEstado;
extern const char* const FormaDifalGrupo;
extern const char* const AliquotasMonofasicasGrupo;
extern const char* const PesquisaNaturezaReceita;
extern const char* const NaturezaReceita;
// The key of KORVA.CLAUSULA_IN under which the revenue-nature search finds
// the item's PIS/COFINS situation.
inline constexpr int kChaveSituacaoNaturezaReceita = 0;

// The product search: every product, or, with an order (its sequence
// number, written into the text as a number), the products of that order.
std::string PesquisaProduto(const double* sequencialPedido);

}  // namespace nf::notas::sql::faturamento
