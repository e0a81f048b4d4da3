// The statements of the manual (and service) item editor. The situation,
// benefit, DIFAL-form and monophasic-rate reads it shares with the billing
// item editor are those of invoices/NotasFiscaisFaturamentoItensSql.h.
#pragma once

namespace nf::notas::sql::avulsa {

extern const char* const NaturezaOperacao;
extern const char* const BaseDesoneracao;
extern const char* const NotaComplemento;
extern const char* const GrupoIcmsMaterial;
extern const char* const PesquisaSituacaoIcms;
extern const char* const PesquisaSituacaoPisCofins;
// The tag of the editor's nature search.
inline constexpr const char* kTag = "/*PRG #6752*/";

}  // namespace nf::notas::sql::avulsa
