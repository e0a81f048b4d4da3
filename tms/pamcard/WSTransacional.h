// Client of the PamCard freight-payment card service: one generic
// transaction, execute, that takes a context text and key/value fields and
// answers key/value fields.
//
// The service's schema has no global elements: no element classes, every
// element unqualified, and the request's field list is an unbounded inline
// array. A requestTO owns its fields; a returned responseTO owns its fieldTO
// objects, so the caller frees the answer by letting it go.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tms/soap/HttpTransport.h"
#include "tms/soap/InvokeRegistry.h"
#include "tms/soap/Remotable.h"
#include "tms/soap/TypeRegistry.h"

namespace nf::tms {

// The namespace the service publishes.
extern const char kPamcardNs[];

class fieldTO : public soap::TRemotable {
  NF_REMOTABLE(fieldTO)
public:
  const std::string& key() const { return Fkey; }
  void Setkey(std::string v) { Fkey = std::move(v); Fkey_Specified = true; }
  bool key_Specified() const { return Fkey_Specified; }
  const std::string& value() const { return Fvalue; }
  void Setvalue(std::string v) { Fvalue = std::move(v); Fvalue_Specified = true; }
  bool value_Specified() const { return Fvalue_Specified; }

private:
  std::string Fkey;
  bool Fkey_Specified = false;
  std::string Fvalue;
  bool Fvalue_Specified = false;
};

// Array of fieldTO: the type of requestTO.fields and the result of execute.
using responseTO = std::vector<std::unique_ptr<fieldTO>>;

class requestTO : public soap::TRemotable {
  NF_REMOTABLE(requestTO)
public:
  const std::string& context() const { return Fcontext; }
  void Setcontext(std::string v) { Fcontext = std::move(v); Fcontext_Specified = true; }
  bool context_Specified() const { return Fcontext_Specified; }
  const responseTO& fields() const { return Ffields; }
  // Takes the fields over; the fields held before are freed.
  void Setfields(responseTO v) { Ffields = std::move(v); Ffields_Specified = true; }
  bool fields_Specified() const { return Ffields_Specified; }

private:
  std::string Fcontext;
  bool Fcontext_Specified = false;
  responseTO Ffields;
  bool Ffields_Specified = false;
};

class WSTransacional {
public:
  virtual ~WSTransacional() = default;
  // arg0 stays the caller's; the answer is the caller's.
  virtual responseTO execute(const requestTO* arg0) = 0;
};

const soap::InterfaceDecl& WSTransacionalDecl();

// A client bound to address (required: the system holds none). transport
// nullptr: libcurl with the SOAP transport settings.
std::unique_ptr<WSTransacional> GetWSTransacional(const std::string& address,
                                                  std::shared_ptr<soap::HttpTransport> transport = nullptr);

// The start-up registration of this service (interface, then types).
void RegisterWSTransacional(soap::TInvokableClassRegistry& invokables = soap::InvRegistry(),
                            soap::TRemotableTypeRegistry& types = soap::RemClassRegistry());

}  // namespace nf::tms
