// Fuzz target: a SOAP peer's answer, read by the module's clients. The first
// byte picks the status (bit 0: 500 instead of 200), the charset (bit 1:
// ISO-8859-1) and the call (bits 2-3): an encoded (RPC) array of structures,
// an encoded variant, or a document-style array; the rest is the body.
#include <memory>

#include "FuzzTarget.h"
#include "tms/Registrations.h"
#include "tms/misc/ISDM.h"
#include "tms/pamcard/WSTransacional.h"

namespace {

class Peer : public nf::soap::HttpTransport {
public:
  nf::soap::HttpResponse reply;
  nf::soap::HttpResponse Post(const std::string&, const nf::soap::HttpHeaders&, const std::string&) override {
    return reply;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = (nf::tms::RegisterSoapClients(), true);
  (void)registered;
  if (size == 0) return 0;
  auto peer = std::make_shared<Peer>();
  peer->reply.status = (data[0] & 1) ? 500 : 200;
  peer->reply.contentType = (data[0] & 2) ? "text/xml; charset=ISO-8859-1" : "text/xml; charset=utf-8";
  peer->reply.body = fuzz::Text(data + 1, size - 1);
  const std::string address = "http://127.0.0.1:1/soap";
  fuzz::Tolerating([&] {
    switch ((data[0] >> 2) & 3) {
      case 0:
        nf::tms::GetISDM(address, peer)->ConsultaNotasDestinadas("G", "00000000000191", "01/01/2026", "31/01/2026", 10, "");
        break;
      case 1:
        nf::tms::GetISDM(address, peer)->AS_GetProviderNames();
        break;
      default: {
        nf::tms::requestTO request;
        nf::tms::GetWSTransacional(address, peer)->execute(&request);
      }
    }
  });
  return 0;
}
