// The statements of the header editor's item lists and of the tax-line and
// cattle item editors.
#pragma once

namespace nf::notas::sql {

extern const char* const Q_Item_Saida;
extern const char* const Q_Item_Saida_MetodoC;
extern const char* const ModifyItemSaida;
extern const char* const Q_Item_Servico;
extern const char* const ModifyItemServico;
extern const char* const NaturezaSaidaAvulsa;
extern const char* const Q_Item_Devolucao;
extern const char* const ModifyItemDevolucao;
extern const char* const Q_Item_Gado;
extern const char* const ModifyItemGado;
extern const char* const Q_UF;
extern const char* const PrecoPauta;
extern const char* const CalculaPesoB;
extern const char* const PesosNota;
extern const char* const ItemServicoDoGado;
extern const char* const AtualizaItemServicoDoGado;
extern const char* const NaturezaSaida;
extern const char* const PesquisaTipoImposto;  // ends with the company's code, appended
extern const char* const PesquisaUnidadeMedida;
extern const char* const PesquisaSituacaoIcms;
extern const char* const PesquisaSituacaoIpi;

}  // namespace nf::notas::sql

#include <string>

namespace nf::notas::sql {

// The outgoing CFOPs ordered by name, of kind `tipoNatureza` ("DE", "FE",
// "EI"; nullptr: every kind), the name titled `tituloNome` and the code
// "Código"; `tag` is the comment that opens the statement ("" for none).
std::string PesquisaNaturezaSaida(const char* tag, const char* tipoNatureza, const char* tituloNome);

}  // namespace nf::notas::sql
