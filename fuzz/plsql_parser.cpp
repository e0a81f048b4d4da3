// Fuzz target: one anonymous block through the PL/SQL block parser, and
// every statement and expression inside it through the translator.
#include "FuzzCatalog.h"
#include "FuzzTarget.h"
#include "platform/db/oracle/Plsql.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::FuzzCatalog catalog;
  const std::string block = fuzz::Text(data, size);
  fuzz::Tolerating([&] { db::oracle::plsql::Parse(block, catalog); });
  return 0;
}
