// Helpers of the services' data-contract tests: a service's registrations
// alone, writing an object as its registered type, reading back element
// names and flags, objects that note when they are freed and a page of them
// freed whole, and a type copied from another service compared with its
// source.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "tms/Registrations.h"
#include "tms/cargas/ICargasTypes.h"
#include "tms/soap/SoapXml.h"
#include "tms/soap/TypeRegistry.h"

namespace nf::tms::cargas::test {

inline const char kXsi[] = "http://www.w3.org/2001/XMLSchema-instance";

inline std::string Ns(const char* contract) { return soap::DataContractNs(contract); }

// One service's registrations alone, in a registry of their own, so that
// the totals are that service's.
template <void (*Register)(soap::TRemotableTypeRegistry&, const std::string&)>
const soap::TRemotableTypeRegistry& Alone() {
  static const soap::TRemotableTypeRegistry* types = [] {
    auto* t = new soap::TRemotableTypeRegistry;
    Register(*t, "");
    return t;
  }();
  return *types;
}

// A class's name without its number: its XML name.
inline std::string WithoutNumber(std::string name) {
  while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back()))) name.pop_back();
  return name;
}

// An enumeration's values in order.
inline std::vector<std::string> Values(const soap::TypeDesc& e) {
  return std::vector<std::string>(e.enumInfo->values.begin(), e.enumInfo->values.end());
}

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

// The tests of traced trees: the clients registered, nothing freed yet.
class TracedTrees : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterSoapClients();
    freed.clear();
  }
};

// An envelope holding a page of two items (item(name) makes one, named
// itemName and " 1" or " 2"): written and read back as written, each item
// read into its own class, check(back) on what was read; then freed whole,
// the envelope, the page, and each item followed by what it holds (parts:
// what follows the item's name in each, in the order they are freed; "" for
// the item itself).
template <class Retorno, class Pagina, class MakeItem>
void CheckPageOfTwoIsFreedWhole(const std::string& itemName, MakeItem item, const std::vector<std::string>& parts,
                                const std::function<void(const Retorno&)>& check) {
  using Items = std::remove_cvref_t<decltype(std::declval<const Pagina&>().Itens())>;
  using Item = typename Items::value_type::element_type;
  auto retorno = T<Retorno>("retorno");
  retorno->SetStatus(true);
  auto pagina = T<Pagina>("pagina");
  Items itens;
  std::vector<std::string> expected{"retorno", "pagina"};
  for (const char* n : {" 1", " 2"}) {
    itens.push_back(item(itemName + n));
    for (const std::string& part : parts) expected.push_back(itemName + n + part);
  }
  pagina->SetItens(std::move(itens));
  pagina->SetNumeroTotalDeRegistro(2);
  retorno->SetObjeto(std::move(pagina));

  const std::string xml = Xml(*retorno);
  Retorno back;
  soap::ObjectFromXml(xml, back);
  EXPECT_EQ(Xml(back), xml);
  ASSERT_NE(back.Objeto(), nullptr);
  ASSERT_EQ(back.Objeto()->Itens().size(), 2u);
  for (const auto& it : back.Objeto()->Itens()) EXPECT_EQ(&it->ClassType(), &Item::StaticClassInfo());
  check(back);

  retorno.reset();
  EXPECT_EQ(freed, expected);
}

// The XML identity of a type: kind, namespace, XML name; items for arrays.
inline std::string Identity(const soap::TRemotableTypeRegistry& r, const soap::TypeDesc& t) {
  using soap::Kind;
  switch (t.kind) {
    case Kind::Class: {
      const soap::XSTypeEntry* e = r.FindClass(t.declaredClass());
      return e ? "class " + e->ns + " " + e->XmlName() : std::string("unregistered class");
    }
    case Kind::Enum:
    case Kind::Array:
    case Kind::Bytes: {
      const soap::XSTypeEntry* e = r.FindType(t);
      std::string s = e ? e->ns + " " + e->XmlName() : "unregistered simple " + std::string(t.schemaName);
      if (t.kind == Kind::Array) s += " of " + Identity(r, t.item());
      return s;
    }
    default: return std::string("simple ") + t.schemaName;
  }
}

// A class copied from another service (registered in theirTypes) against
// its source: XML name and namespace, and each member with its flags, item
// name and type by XML identity.
inline void SameClass(const soap::TRemotableTypeRegistry& ourTypes, const soap::ClassInfo& ours,
                      const soap::TRemotableTypeRegistry& theirTypes, const soap::ClassInfo& theirs) {
  SCOPED_TRACE(std::string(ours.name) + " / " + theirs.name);
  const soap::XSTypeEntry* a = ourTypes.FindClass(ours);
  const soap::XSTypeEntry* b = theirTypes.FindClass(theirs);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->ns, b->ns);
  EXPECT_EQ(a->XmlName(), b->XmlName());
  ASSERT_EQ(ours.props.size(), theirs.props.size());
  for (size_t i = 0; i < ours.props.size(); ++i) {
    const soap::PropInfo& p = ours.props[i];
    const soap::PropInfo& q = theirs.props[i];
    SCOPED_TRACE(p.name);
    EXPECT_STREQ(p.name, q.name);
    EXPECT_EQ(p.flags, q.flags);
    EXPECT_EQ(p.type->kind, q.type->kind);
    EXPECT_EQ(Identity(ourTypes, *p.type), Identity(theirTypes, *q.type));
    EXPECT_EQ(ourTypes.ArrayItemName(ours, p.name), theirTypes.ArrayItemName(theirs, q.name));
  }
}

// An enumeration or array copied from another service against its source:
// XML identity, kind, and an enumeration's values in order.
inline void SameType(const soap::TRemotableTypeRegistry& ourTypes, const soap::TypeDesc& ours,
                     const soap::TRemotableTypeRegistry& theirTypes, const soap::TypeDesc& theirs) {
  const soap::XSTypeEntry* a = ourTypes.FindType(ours);
  const soap::XSTypeEntry* b = theirTypes.FindType(theirs);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  SCOPED_TRACE(a->name + " / " + b->name);
  EXPECT_EQ(Identity(ourTypes, ours), Identity(theirTypes, theirs));
  ASSERT_EQ(ours.kind, theirs.kind);
  if (ours.kind == soap::Kind::Enum) {
    ASSERT_EQ(ours.enumInfo->values.size(), theirs.enumInfo->values.size());
    for (size_t i = 0; i < ours.enumInfo->values.size(); ++i)
      EXPECT_EQ(ours.enumInfo->values[i], theirs.enumInfo->values[i]);
  }
}

}  // namespace nf::tms::cargas::test
