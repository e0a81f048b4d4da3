// The local manager's NFS-e table "TspdNFSe" in an SQLite file: the rows a
// test's second connection (the key dialog's) reads and changes.
#include <sqlite3.h>

#include <memory>
#include <stdexcept>

#include "peers/DocumentManagerServer.h"

namespace peers {

namespace {

using Banco = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

// sqlite3_open can hand back a handle even when it fails, so the error text is copied from it
// before it is closed; a null handle means there was no memory for one. On success the returned
// Banco closes the connection when it leaves scope.
Banco Abre(const std::string& caminho) {
  sqlite3* db = nullptr;
  if (sqlite3_open(caminho.c_str(), &db) != SQLITE_OK) {
    std::string erro = db ? sqlite3_errmsg(db) : "sem memória";
    sqlite3_close(db);
    throw std::runtime_error("TspdNFSe: " + caminho + ": " + erro);
  }
  // A second connection may hold the file's lock: SQLite then retries for up to 5000 ms before it
  // reports busy, instead of failing at once.
  sqlite3_busy_timeout(db, 5000);
  return Banco(db, &sqlite3_close);
}

// The message belongs to SQLite, so it is copied before sqlite3_free and the throw uses the copy.
void Executa(sqlite3* db, const char* sql) {
  char* erro = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &erro) != SQLITE_OK) {
    std::string texto = erro ? erro : "";
    sqlite3_free(erro);
    throw std::runtime_error(std::string("TspdNFSe: ") + texto);
  }
}

// A NULL column reads as "". The text is copied because SQLite's pointer ends with the next step
// or the finalize.
std::string Coluna(sqlite3_stmt* st, int i) {
  const unsigned char* t = sqlite3_column_text(st, i);
  return t ? reinterpret_cast<const char*>(t) : "";
}

}  // namespace

// The path is kept once the table exists, which turns on the read and write that Handle does
// around each nfse request. Rows already in the file are replaced at once by the kept documents.
void DocumentManagerServer::KeepNFSeTable(const std::string& sqlitePath) {
  std::lock_guard<std::mutex> lock(mutex_);
  Banco db = Abre(sqlitePath);
  Executa(db.get(),
          "CREATE TABLE IF NOT EXISTS \"TspdNFSe\" (handle TEXT PRIMARY KEY, cnpj TEXT, nrps TEXT, serie TEXT, "
          "idintegracao TEXT, situacao TEXT, motivo TEXT, nprotocolo TEXT, dtautorizacao TEXT, nnota TEXT, "
          "codverificacao TEXT)");
  nfseTable_ = sqlitePath;
  WriteNFSeTable();
}

// Copies five columns back into the documents with the same handle. A row without a document is
// ignored, and a deleted row leaves its document as it was. The caller holds mutex_.
void DocumentManagerServer::ReadNFSeTable() {
  Banco db = Abre(nfseTable_);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db.get(),
                         "SELECT handle, situacao, nprotocolo, dtautorizacao, nnota, codverificacao FROM \"TspdNFSe\"",
                         -1, &st, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("TspdNFSe: ") + sqlite3_errmsg(db.get()));
  while (sqlite3_step(st) == SQLITE_ROW) {
    const std::string handle = Coluna(st, 0);
    for (auto& d : documents_) {
      if (d.Kind != "nfse" || d.Handle != handle) continue;
      d.Situacao = Coluna(st, 1);
      d.Protocolo = Coluna(st, 2);
      d.DtAutorizacao = Coluna(st, 3);
      d.NNota = Coluna(st, 4);
      d.CodVerificacao = Coluna(st, 5);
    }
  }
  // The statement must be finalized before `db` leaves scope: sqlite3_close refuses to close a
  // connection that still has one.
  sqlite3_finalize(st);
}

// Delete and inserts share one transaction, so another connection sees the old rows or the new
// ones, not an empty table between them.
void DocumentManagerServer::WriteNFSeTable() {
  Banco db = Abre(nfseTable_);
  Executa(db.get(), "BEGIN");
  Executa(db.get(), "DELETE FROM \"TspdNFSe\"");
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db.get(), "INSERT INTO \"TspdNFSe\" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &st,
                         nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("TspdNFSe: ") + sqlite3_errmsg(db.get()));
  for (const auto& d : documents_) {
    if (d.Kind != "nfse") continue;
    // The order must follow the columns of CREATE TABLE, because the INSERT names none. Parameters
    // count from 1, hence i + 1 below.
    const std::string* valores[] = {&d.Handle, &d.Cnpj, &d.Numero, &d.Serie, &d.IdIntegracao, &d.Situacao,
                                    &d.Motivo, &d.Protocolo, &d.DtAutorizacao, &d.NNota, &d.CodVerificacao};
    for (int i = 0; i < 11; ++i) sqlite3_bind_text(st, i + 1, valores[i]->c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  Executa(db.get(), "COMMIT");
}

}  // namespace peers
