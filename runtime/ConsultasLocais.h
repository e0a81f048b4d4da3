// The small steps every form takes with its own queries: naming one
// on the module's connection, reopening it, and reading a field with NULL
// read as an empty text or zero.
#pragma once

#include <string>

#include "platform/db/Query.h"
#include "runtime/Library.h"

namespace nf::consulta {

inline void Prepara(db::TQuery& q, const char* nome) {
  q.Name = nome;
  q.SetDatabaseName(kDataBase);
}

inline void Prepara(db::TQuery& q, const char* nome, const std::string& sql) {
  Prepara(q, nome);
  q.SQL.SetText(sql);
}

inline void Reabre(db::TQuery& q) {
  q.Close();
  q.Open();
}

inline std::string Texto(const db::TField& f) { return f.IsNull() ? std::string() : f.AsString(); }
inline std::string Texto(const db::TDataSet& q, const char* campo) { return Texto(q.FieldByName(campo)); }
inline std::string Texto(const core::Variant& v) { return v.IsNullOrEmpty() ? std::string() : v.AsString(); }

inline double Numero(const db::TDataSet& q, const char* campo) {
  const db::TField& f = q.FieldByName(campo);
  return f.IsNull() ? 0.0 : f.AsFloat();
}
inline double Numero(const core::Variant& v) { return v.IsNullOrEmpty() ? 0.0 : v.AsFloat(); }

inline int Inteiro(const db::TDataSet& q, const char* campo) {
  const db::TField& f = q.FieldByName(campo);
  return f.IsNull() ? 0 : static_cast<int>(f.AsInteger());
}

}  // namespace nf::consulta
