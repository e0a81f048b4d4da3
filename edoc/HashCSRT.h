// The responsible technician's hash of a document (hashCSRT of the NF-e,
// CT-e and MDF-e layouts): the Base64 of the SHA-1 of the CSRT followed by
// the document's 44-digit access key.
//
// The CSRT is a secret the tax authority gives the software house; it is an
// installation setting (NF_EDOC_CSRT, or "edoc_csrt" in notasfiscais.conf),
// never stored in the database, never logged.
#pragma once
#include <string>

namespace nf::edoc {

std::string hashCSRT(const std::string& csrt, const std::string& chaveAcesso);

// The installation's CSRT; raises "O CSRT do responsável técnico não está
// configurado (NF_EDOC_CSRT)." when it is not set.
std::string CSRTConfigurado();

}  // namespace nf::edoc
