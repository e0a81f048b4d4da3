// The demo's certificate from the manager: invoice 1002 (authorised) made a
// manual invoice with two manual items, so that its manager shows
// "Certificados"; the site's configured certificate layout; and a printer
// that writes the printed pages to the demo's output instead of a printer.
#pragma once
#include <memory>
#include <ostream>
#include <string>

#include "platform/print/RDprint.h"

namespace host {

// Idempotent; on the demo database file.
void PreparaCertificadoDemonstracao(const std::string& databasePath);

// Installs itself as the process's printer sink for its life.
class ImpressoraDemonstracao : public print::IPrinterSink {
public:
  explicit ImpressoraDemonstracao(std::ostream& out) : out_(out) {}
  void Send(const print::TRDprint& job, const std::string& bytes) override;

private:
  std::ostream& out_;
};

}  // namespace host
