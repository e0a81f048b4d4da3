// Helpers of the load-service data-contract tests: writing an object as its
// registered type, reading back element names and flags, and objects that
// note when they are freed.
#pragma once
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tms/cargas/ICargasTypes.h"
#include "tms/soap/SoapXml.h"
#include "tms/soap/TypeRegistry.h"

namespace nf::tms::cargas::test {

inline const char kXsi[] = "http://www.w3.org/2001/XMLSchema-instance";

inline std::string Ns(const char* contract) { return soap::DataContractNs(contract); }

// obj written as the element of its registered XML type.
inline std::string Xml(const soap::TRemotable& obj) {
  const soap::XSTypeEntry* e = soap::RemClassRegistry().FindClass(obj.ClassType());
  if (!e) throw std::runtime_error(std::string(obj.ClassType().name) + " is not registered");
  return soap::ObjectToXml(obj, e->XmlName(), e->ns);
}

// The local names of the child elements of a document's root, in order.
inline std::vector<std::string> ChildNames(const std::string& xml) {
  pugi::xml_document doc;
  soap::LoadSoapDocument(doc, xml);
  std::vector<std::string> out;
  for (auto c : doc.document_element().children()) out.push_back(soap::LocalName(c));
  return out;
}

// The optional members of obj whose flag is set.
inline std::set<std::string> Specified(const soap::TRemotable& obj) {
  std::set<std::string> out;
  for (const auto& p : obj.ClassType().props)
    if (p.specified && p.IsStored(obj)) out.insert(p.name);
  return out;
}

// Names of the traced objects, in the order they were freed.
inline std::vector<std::string> freed;

// A data object that notes when it is freed: its own name first, then, from
// its class's destructor, whatever it owns.
template <class C>
class Traced : public C {
public:
  explicit Traced(std::string name) : name_(std::move(name)) {}
  ~Traced() override { freed.push_back(name_); }

private:
  std::string name_;
};

template <class C>
std::unique_ptr<C> T(std::string name) {
  return std::make_unique<Traced<C>>(std::move(name));
}

}  // namespace nf::tms::cargas::test
