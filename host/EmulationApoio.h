// Small helpers shared by the emulated host procedures: an argument by
// position, a named bind, and the first value a query returns.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Variant.h"
#include "platform/db/Backend.h"
#include "platform/db/HostObjects.h"

namespace host::emulation {

// A call's argument i, NULL where the caller passed fewer.
inline core::Variant Arg(db::HostCall& call, size_t i) {
  return i < call.args.size() ? call.args[i] : core::Variant::Null();
}

// The first column of the first row, NULL when the query returns none.
inline core::Variant Um(db::Connection& sessao, const std::string& sql, std::vector<db::Bind> binds) {
  db::StatementResult r = sessao.Execute(sql, binds);
  if (r.rows.empty() || r.rows[0].empty()) return core::Variant::Null();
  return r.rows[0][0];
}

}  // namespace host::emulation
