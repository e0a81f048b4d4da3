// The SQL of the CT-e road: the tag queries of the CT-e's TX2 text (the
// main one in three layout branches, and one per group), the selection,
// e-mail, cancellation and check queries.
#pragma once
#include <string>

namespace nf::edoc::sqlcte {

// :ID_CTE, :hashCSRT. Three branches by KORVA_FIS.CTE.VERSAO_MODAL ("3.00",
// "4.00", anything else the older layout), each the same 220 tag columns in
// the same order, then ID_CTE (the row key).
const std::string& Q_TagsCTe();

// Groups (:ID_CTE unless said otherwise; the last column is the row key).
extern const char* const Q_TagsCTeCompPrest;
extern const char* const Q_TagsCTeCarga;
extern const char* const Q_TagsCTeSeguro;
extern const char* const Q_CTeDocAnteeriorEmissor;
extern const char* const Q_CteDocAnterior;
extern const char* const Q_TagsCTeDocMultimodal;
extern const char* const Q_TagsCTeComplemento;
extern const char* const Q_TagsCTeComplementoCompPrest;  // :ID_CTE_COMPLEMENTO
extern const char* const Q_TagsCTeValePedagio;
extern const char* const Q_TagsCTeVeiculos;       // the vehicle tags; traction unit first
extern const char* const Q_TagsCTeVeiculosObs;    // one observation per vehicle ("PLACA")
extern const char* const Q_TagsCTeMotoristas;     // the driver tags
extern const char* const Q_TagsCTeMotoristasObs;  // one observation per driver ("MOTORISTA")
extern const char* const Q_EnvEmail;              // taker's party word, entity, name, 'FA' address
// The CT-e's type, service type and layout (:ID_CTE).
extern const char* const Q_CTeLayout;

// Selection and actions.
extern const char* const Q_CTeSelecionado;   // key list 1
extern const char* const Q_cancelamentoCTe;  // :ID_CTE
extern const char* const Q_MDFeDocumentosCTe;  // :ID_CTE

}  // namespace nf::edoc::sqlcte
