// The small steps every form takes with its own queries: naming one
// on the module's connection, reopening it, telling whether it found a row,
// reading one value, and reading a field with NULL read as an empty text or
// zero.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "platform/db/Query.h"
#include "runtime/Library.h"

namespace nf::consulta {

// On the module's connection, unnamed (errors then name no query).
inline void Prepara(db::TQuery& q) { q.SetDatabaseName(kDataBase); }

inline db::TQuery& Prepara(db::TQuery& q, const char* nome) {
  q.Name = nome;
  Prepara(q);
  return q;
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

// --- open, one value, existence ----------------------------------------------------------------
// `liga` binds the parameters (by name, with the setter the statement needs)
// between set-up and open.

namespace nf::consulta {

// Set-up on a database other than the module's (a routine handed a session).
inline void PreparaEm(db::TQuery& q, const std::string& banco, const char* nome) {
  q.Name = nome;
  q.SetDatabaseName(banco);
}
inline void PreparaEm(db::TQuery& q, const std::string& banco, const char* nome, const std::string& sql) {
  PreparaEm(q, banco, nome);
  q.SQL.SetText(sql);
}

template <class Liga>
void Abre(db::TQuery& q, const char* nome, const std::string& sql, Liga&& liga) {
  Prepara(q, nome, sql);
  liga(q);
  q.Open();
}

// The first column of the open query's first row; Null without a row or for
// a NULL.
inline core::Variant PrimeiroValor(db::TDataSet& q) {
  if (q.Eof()) return core::Variant::Null();
  const db::TField& f = q.Fields()[0];
  return f.IsNull() ? core::Variant::Null() : f.Value();
}

// One value of a statement, on `banco` or on the module's connection.
template <class Liga>
core::Variant ValorEm(const std::string& banco, const char* nome, const std::string& sql, Liga&& liga) {
  db::TQuery q;
  PreparaEm(q, banco, nome, sql);
  liga(q);
  q.Open();
  return PrimeiroValor(q);
}
template <class Liga>
core::Variant Valor(const char* nome, const std::string& sql, Liga&& liga) {
  return ValorEm(kDataBase, nome, sql, liga);
}

// A parameter the query declares takes the value; others are left alone (a
// statement built from parts may leave some out).
inline void LigaSeDeclarado(db::TQuery& q, const char* nome, const core::Variant& valor) {
  if (db::TParam* p = q.Params().FindParam(nome)) p->SetValue(valor);
}

// Closed, given the values of the parameters it declares, and opened.
inline void Reabre(db::TQuery& q, std::initializer_list<std::pair<const char*, core::Variant>> valores) {
  q.Close();
  for (const auto& [nome, valor] : valores) LigaSeDeclarado(q, nome, valor);
  q.Open();
}

// Whether the statement gives a row.
template <class Liga>
bool Existe(const char* nome, const std::string& sql, Liga&& liga) {
  db::TQuery q;
  Abre(q, nome, sql, liga);
  return !q.Eof();
}

}  // namespace nf::consulta
