// The host database's own packages and procedures, as the embedded
// database emulates them (registered in db::HostObjects by
// RegisterHostObjects, host/SchemaLoader.h). Package state is per session
// (db::HostObjects session variables); the names below are those variables.
#pragma once

namespace host::emulation {

// KORVA.PKG_KORVA: the session's company and user, and the rights of the
// running program (1 = denied).
inline constexpr const char* kEmpresa = "KORVA.PKG_KORVA.EMPRESA";
inline constexpr const char* kUsuario = "KORVA.PKG_KORVA.USUARIO";
inline constexpr const char* kNoInsert = "KORVA.PKG_KORVA.NO_INSERT";
inline constexpr const char* kNoUpdate = "KORVA.PKG_KORVA.NO_UPDATE";
inline constexpr const char* kNoDelete = "KORVA.PKG_KORVA.NO_DELETE";
// How many times KORVA.SET_NLS_PARAMETERS ran in the session.
inline constexpr const char* kNlsCalls = "KORVA.SET_NLS_PARAMETERS";
// What KORVA.SET_NLS_PARAMETERS does to the session.
inline constexpr const char* kNlsSettings =
    "ALTER SESSION SET NLS_NUMERIC_CHARACTERS = ',.' NLS_DATE_FORMAT = 'DD/MM/YYYY' "
    "NLS_DATE_LANGUAGE = 'BRAZILIAN PORTUGUESE' NLS_CURRENCY = 'R$'";
// KORVA.PKG_RPL: 1 while the replication mode is on.
inline constexpr const char* kReplicationMode = "KORVA.PKG_RPL.REPLICATION_MODE";

void RegisterKorva();

}  // namespace host::emulation
