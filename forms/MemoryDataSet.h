// A dataset that lives only in memory: fixed columns, no rows when it opens,
// cached updates always on and never applied anywhere. The browse base keeps
// its filter criteria in one, the notification dialog its recipients.
//
// Closing it drops every row (reopening gives an empty set again), as the
// original's "select ... from dual" criteria query does.
#pragma once
#include <string>
#include <vector>

#include "platform/db/DataSet.h"

namespace nf {

class TDataSetMemoria : public db::TDataSet {
public:
  struct Coluna {
    std::string nome;
    db::TFieldType tipo = db::TFieldType::ftString;
    int tamanho = 0;
  };
  explicit TDataSetMemoria(std::vector<Coluna> colunas);
  std::string ClassName() const override { return "TQuery"; }

protected:
  db::StatementResult InternalOpen() override;
  // Rows never leave memory: applying is a no-op.
  void ApplyRecord(db::TUpdateKind, const std::vector<core::Variant>&,
                   const std::vector<core::Variant>&) override {}

private:
  std::vector<Coluna> colunas_;
};

// Empties `destino` (close and reopen) and appends one row per row of
// `origem`, copying the fields by position. `origem` is left on its first
// row.
void CopiaRegistros(db::TDataSet& destino, db::TDataSet& origem);

}  // namespace nf
