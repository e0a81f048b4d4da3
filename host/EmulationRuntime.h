// Emulation of the database objects the module runtime calls besides the
// KORVA packages: the accounting-inconsistency package of KORVA_FIS, the
// fuel-origin and billing-date functions of KORVA_VEN and the equipment
// description of KORVA_FRO. Registered by RegisterRuntimeObjects
// (idempotent); package state is per session (db::HostObjects variables).
#pragma once

namespace host::emulation {

// How many times grava_inconsistencia and zera_inconsistencia ran in the
// session.
inline constexpr const char* kGravaInconsistencia = "KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA";
inline constexpr const char* kZeraInconsistencia = "KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA";

void RegisterRuntimeObjects();

}  // namespace host::emulation
