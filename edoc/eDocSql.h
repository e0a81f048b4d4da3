// The SQL of the manager form's page and parameter queries (form
// definition data, shared by the form and its tests).
#pragma once

namespace nf::edoc::sql {

// Pages.
extern const char* const Q_NFe;              // :id_nota_fiscal
extern const char* const Q_NotasDestinadas;  // :id_nota_fiscal
extern const char* const Q_Romaneio;         // key list 14
extern const char* const Q_OrdemCompra;      // :id_ordem_compra_gado
extern const char* const Q_Cte;              // key list 15
extern const char* const Q_Viagem;           // key list 14 (trips)
extern const char* const Q_ViagemCteNfe;     // :sequencial_romaneio
extern const char* const Q_NFSe;             // key list :id_nota_fiscal
extern const char* const Q_MDFeRomaneioViagem;  // :sequencial_romaneio, :id_cte_viagem

// Company, selection and helpers.
extern const char* const Q_ParametrosVendas;     // :CODIGO_EMPRESA
extern const char* const Q_VerificaFat_NFe_CTe;  // :sequencial_romaneio
extern const char* const Q_NFeSelecionada;       // key list 1
extern const char* const Q_UsuarioPreferencias;  // :id_entidade
extern const char* const Q_VerificaControle;     // :P_NOTA_SAIDA

// Resolve, cancellation and e-mail.
extern const char* const Q_cancelamento;    // :ID_NOTA_FISCAL
extern const char* const Q_MDFeDocumentos;  // :ID_NOTA_FISCAL
extern const char* const Q_email;           // :ID_ENTIDADE

}  // namespace nf::edoc::sql
