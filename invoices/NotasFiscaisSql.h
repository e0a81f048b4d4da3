// The SQL of the invoice browser and its history window (form definition
// data, shared by the forms and their tests).
#pragma once

namespace nf::notas::sql {

// The list (MainTable): ordinary invoices and return invoices (one row per
// entry record of the return) of :EMPRESA issued between :DATA_INICIAL and
// :DATA_FINAL, in the statuses under key 0 of the key list, newest first;
// the WHERE and ORDER BY markers follow the outer select.
extern const char* const MainTable;
// UPD_MainTable's modify statement (57 columns of KORVA_MAT.NOTA_SAIDA).
extern const char* const ModifyMainTable;
// The companies the user may work for.
extern const char* const Q_Empresa;
// The history rows of one invoice (:sequencial).
extern const char* const ContaHistorico;
// The history window's rows (:sequencial_nota_saida), sortable behind it.
extern const char* const Q_Historico;

}  // namespace nf::notas::sql
