// The small steps every form takes with its own queries: naming one
// on the module's connection, reopening it, telling whether it found a row,
// reading one value, and reading a field with NULL read as an empty text or
// zero.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/db/Query.h"
#include "runtime/Library.h"

namespace nf::consulta {

// On the module's connection, unnamed (errors then name no query).
inline void Prepara(db::TQuery& q) { q.SetDatabaseName(kDataBase); }

inline void Prepara(db::TQuery& q, const char* nome) {
  q.Name = nome;
  Prepara(q);
}

inline void Prepara(db::TQuery& q, const char* nome, const std::string& sql) {
  Prepara(q, nome);
  q.SQL.SetText(sql);
}

// The statement added line by line, as the forms write it.
inline void Prepara(db::TQuery& q, const char* nome, std::initializer_list<std::string> linhas) {
  Prepara(q, nome);
  for (const auto& l : linhas) q.SQL.Add(l);
}

inline void Reabre(db::TQuery& q) {
  q.Close();
  q.Open();
}

// Opens the query: whether it found a row.
inline bool Existe(db::TQuery& q) {
  q.Open();
  return !q.IsEmpty();
}

// Opens the query: the field `campo` of its first row, Null when it found
// none.
inline core::Variant Valor(db::TQuery& q, const std::string& campo) {
  q.Open();
  return q.IsEmpty() ? core::Variant::Null() : q.FieldByName(campo).Value();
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
