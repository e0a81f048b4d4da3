// Small routines of the manager that the document operations share:
// transaction brackets and lookups on the point-of-sale connection, the
// server's date, the temporary folder, document-model codes, the state-code
// check, the selection of CT-es and trips into key list 1, the manager's
// audit lines and the contingency permission.
//
// "The point-of-sale connection" is a database of its own (not "Data_Base")
// that the caller passes; the other routines run on "Data_Base". Database
// failures reach the caller unless a routine says otherwise.
#pragma once
#include <cstdint>
#include <string>

#include "platform/core/DateTime.h"
#include "platform/core/Variant.h"
#include "platform/db/Database.h"

namespace nf::edoc {

// Transaction descriptor of the point-of-sale routines (callers pass id 1,
// level 0). The embedded backend has one isolation level; the level is kept
// for the production backend.
struct TTransactionDesc {
  int32_t TransactionID = 1;
  int32_t GlobalID = 0;
  int32_t IsolationLevel = 0;
};
void IniciaTransacao(db::TDatabase& conexao, const TTransactionDesc& descritor);
void ConfirmaTransacao(db::TDatabase& conexao, const TTransactionDesc& descritor);
void DesfazTransacao(db::TDatabase& conexao, const TTransactionDesc& descritor);

// The database server's date on the point-of-sale connection; any failure
// becomes "Erro ao buscar a Data Servidor".
core::TDateTime fDataServidor(db::TDatabase& conexao);
// The same; failures pass on.
core::TDateTime ServerDate(db::TDatabase& conexao);

// The system's temporary folder with its trailing separator; "" when it
// cannot be found or is longer than 260 characters.
std::string GetNomeDiretorioTemp();

// The model code of the coupon (point-of-sale connection); "" when none.
std::string obterModeloCupom(db::TDatabase& conexao, double idCupom);
// The model code of the invoice; "55" when it has none.
std::string obterModeloNotaFiscal(double idNota);
// TIPO_DOCUMENTO of the invoice; 0 when there is no row or it is Null.
double obterTipoDocumentoNota(double idNota);

// True for an empty text and for the 28 state codes (any letter case);
// false otherwise.
bool validarUF(const std::string& uf);

// The ticked CT-es (or trips) of the manager form added to key list 1.
void registrarSelecaoCTe();
void registrarSelecaoViagem();

// One audit row in KORVA.LOG_KORVA (user and server time of the session),
// committed by its own block; a database error inside the block is ignored.
void Registra_Log_Retorno(const std::string& form, const std::string& action, const std::string& obs);

// The coupon back to 'B' (not transmitted) on the point-of-sale connection,
// committed; a failure becomes "Problemas ao setar a situação da NFCe para
// Não Transmitido" CR message.
void setarCupomNaoTransmitido(db::TDatabase& conexao, double idCupom);

// Whether the company's sales parameters allow the FS-DA contingency
// (a Null setting allows it; a company without a row does not).
bool permiteContingenciaFSDA(const core::Variant& codigoEmpresa);

// Whether a slaughter lot settled for the cattle purchase order was counted
// by a closed SIGSIF tally of its slaughter day (the order's invoices can no
// longer change the tally).
bool existeApuracaoSigSifFechada(const core::Variant& idOrdemCompraGado);

// Pieces of the document manager's reply texts: the text with its field
// marks ("|", ";") as blanks, trimmed; the text after `marca` and `extra`
// more bytes (all of it when the mark is missing); the text before `marca`
// (all of it when the mark is missing).
std::string SemMarcas(std::string texto);
std::string Depois(const std::string& texto, const std::string& marca, size_t extra = 0);
std::string Antes(const std::string& texto, const std::string& marca);

}  // namespace nf::edoc
