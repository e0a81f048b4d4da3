// Fuzz target: one statement, as the module would send it, through the
// Oracle dialect translator (blocks through the block parser as well).
#include "FuzzCatalog.h"
#include "FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::FuzzCatalog catalog;
  const std::string sql = fuzz::Text(data, size);
  fuzz::Tolerating([&] { db::oracle::Translate(sql, catalog); });
  return 0;
}
