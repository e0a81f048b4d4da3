// The statements of the CT-e's cargo-insurance registration.
#pragma once

namespace nf::edoc::sqlaverbacao {

// The account and the XMLs of a CT-e of type 0 whose carrier's insurance
// row is not cancelled (:ID_CTE); the first row counts.
extern const char* const Q_DadosAverbacao;
// The cancelled CT-es whose registration's cancellation is pending and may
// still be retried.
extern const char* const Q_CtePendenteAverbacaoSeguro;
// The registration number the CT-e's insurance rows hold (:ID_CTE).
extern const char* const Q_NumeroAverbacaoAtual;
extern const char* const UPD_SeguroCancelado;
extern const char* const UPD_SeguroAverbado;
extern const char* const UPD_SeguroPendente;
extern const char* const UPD_ViagemPedidoSeguro;
// The MDF-e registration rows of the CT-e with :NUMERO or :NUMERO_ANTERIOR.
extern const char* const Q_MDFeAverbacaoCTe;
extern const char* const DEL_MDFeAverbacao;
// The MDF-e insurance rows of the MDF-es that list the CT-e and do not yet
// hold :NUMERO in any of their registration rows.
extern const char* const Q_MDFeSeguroSemAverbacao;
extern const char* const INS_MDFeAverbacao;

}  // namespace nf::edoc::sqlaverbacao
