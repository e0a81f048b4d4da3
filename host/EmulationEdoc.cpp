// KORVA.SO_NUMERO as the host database defines it: the digits of the text in
// their order; Null for Null and for a text without digits (Oracle's empty
// string).
#include "host/EmulationEdoc.h"

#include "platform/db/HostObjects.h"

namespace host::emulation {

void RegisterEdocObjects() {
  auto& h = db::HostObjects::Instance();
  h.RegisterFunction("KORVA.SO_NUMERO", [](db::HostCall& call) {
    if (call.args.empty() || call.args[0].IsNull()) return core::Variant::Null();
    std::string digits;
    for (char c : call.args[0].AsString())
      if (c >= '0' && c <= '9') digits += c;
    if (digits.empty()) return core::Variant::Null();
    return core::Variant(digits);
  });
}

}  // namespace host::emulation
