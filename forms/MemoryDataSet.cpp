// The in-memory dataset and the row copy between two datasets.
#include "forms/MemoryDataSet.h"

namespace nf {

// Cached updates keep posted rows inside the dataset.
TDataSetMemoria::TDataSetMemoria(std::vector<Coluna> colunas) : colunas_(std::move(colunas)) {
  CachedUpdates = true;
}

// Describes the fixed columns and returns no rows, so each opening starts empty.
db::StatementResult TDataSetMemoria::InternalOpen() {
  db::StatementResult r;
  for (const auto& c : colunas_) {
    db::ColumnInfo info;
    info.name = c.nome;
    info.type = c.tipo;
    info.size = c.tamanho;
    r.columns.push_back(info);
  }
  return r;
}

void CopiaRegistros(db::TDataSet& destino, db::TDataSet& origem) {
  destino.Close();
  destino.Open();
  // The target was reopened first, so an inactive source leaves it open and empty.
  if (!origem.Active()) return;
  origem.CheckBrowseMode();
  origem.First();
  while (!origem.Eof()) {
    destino.Append();
    // The shorter field list sets the limit; surplus target fields are not assigned.
    int n = std::min(destino.FieldCount(), origem.FieldCount());
    for (int i = 0; i < n; ++i) destino.Fields()[i].SetValue(origem.Fields()[i].Value());
    destino.Post();
    origem.Next();
  }
  origem.First();
  destino.First();
}

}  // namespace nf
