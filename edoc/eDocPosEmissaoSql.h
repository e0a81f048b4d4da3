// The SQL of the manager form's queries for the work after an issue: the
// Supplier Pay and card-sale selections, the trip-monitoring and
// traceability load lists, and the bank-slip and slip-registration queries
// (form definition data, shared by the form and its tests). "Key N" is the
// list under key N of KORVA.CLAUSULA_IN.
#pragma once

namespace nf::edoc::sql {

// Supplier Pay and card sales (key 1: the selected NF-e).
extern const char* const Q_SupplierPayClientes;        // key 1, :filtrarAutorizada (0 or 1)
extern const char* const Q_SupplierPayPreAutorizacao;  // :p_id_nota_fiscal
extern const char* const Q_SupplierPayFaturamento;     // :p_id_nota_fiscal
extern const char* const Q_SupplierPayBoletos;         // :p_id_nota_fiscal
extern const char* const Q_SupplierPayCancelamento;    // :p_id_nota_fiscal
extern const char* const Q_SupplierNotaCancelamento;   // :ID_NOTA_FISCAL
extern const char* const Q_VendasCartao;               // key 1
extern const char* const Q_HistoricoTransacaoCartao;   // :SEQUENCIAL_PEDIDO

// Trip monitoring and traceability.
extern const char* const Q_RomaneioEnvioXMLMonitoramento;     // key 1
extern const char* const Q_RomaneioEnvioMonitoramentoViagem;  // key 14
extern const char* const Q_RomaneioXMLSafeTrace;              // key 1

// Bank slips and slip registration.
extern const char* const Q_Documentos_Financeiros;   // key 7
extern const char* const Q_ParametrosPlugBoleto;     // keys 10 / 9 by block, :OPCAO_VALOR, :DATA_BASE
extern const char* const Q_NotasPlugBoleto;          // key 13
extern const char* const Q_NotaSaidaPlugBoleto;      // :ID_NOTA_FISCAL
extern const char* const Q_SolicitaPlugBoleto;       // key 12
extern const char* const Q_Obs_Bancos;               // :BANCO, :SEQUENCIAL_CONTA_CORRENTE
extern const char* const Q_HomologacaoBoletos;       // key 7
extern const char* const Q_TipoRemessa;              // :SEQ_CC

// Undoing a load list's billing.
extern const char* const Q_RomaneioPossuiItens;      // :SEQUENCIAL_ROMANEIO
extern const char* const Q_ControleICMSSTRetido;     // :SEQUENCIAL_NOTA_SAIDA

}  // namespace nf::edoc::sql
