// The remotable-type registry: binds data-contract classes, enumerations,
// arrays and named simple types to an XML namespace and name, and array
// properties to the element name of their items.
//
// One process-wide instance, created on first use (RemClassRegistry()); it
// keeps pointers to ClassInfo and TypeDesc objects, which are static and live
// as long as the process. Several classes may share one namespace and name
// (a member class and its element class, namesakes of different services):
// lookups by class or by type answer for that class or type; lookups by
// namespace and name answer every entry, in registration order.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "tms/soap/Remotable.h"
#include "tms/soap/TypeRegistration.h"

namespace nf::soap {

// The registries stamp every record with the next number of one sequence,
// shared by both and by every instance of them, so that the order of
// registrations across the two registries can be read back.
uint64_t NextRegistrationSequence();

// A bracketed information text: [Name="value", Other="value"].
// Throws ESOAPDomConvertError when the text is not such a list.
std::map<std::string, std::string> ParseInfoText(std::string_view info);

enum class MultiRefOption { Default, Allowed, Never };

struct XSTypeEntry {
  const ClassInfo* cls = nullptr;  // set for classes
  const TypeDesc* type = nullptr;  // set for enumerations, arrays and named simple types
  Kind kind = Kind::Class;
  std::string ns;
  std::string name;          // the class's or type's own name
  std::string externalName;  // the XML name where it differs
  bool scalar = false;
  MultiRefOption multiRef = MultiRefOption::Default;
  uint64_t seq = 0;  // NextRegistrationSequence() when it was registered
  const std::string& XmlName() const { return externalName.empty() ? name : externalName; }
};

struct ExternalPropEntry {
  const ClassInfo* cls = nullptr;
  std::string prop;
  std::string info;
  std::string arrayItemName;  // from [ArrayItemName="..."]
  uint64_t seq = 0;
};

class TRemotableTypeRegistry {
public:
  // Registers every row, in order; the rows under kServiceNamespace take
  // serviceNamespace as it stands.
  void RegisterTable(std::span<const TypeRegistration> rows, const std::string& serviceNamespace = "");
  // Registering the same class (or type) again under the same namespace and
  // name changes nothing.
  void RegisterXSClass(const ClassInfo& cls, const std::string& ns, const std::string& name,
                       const std::string& externalName = "", bool scalar = false,
                       MultiRefOption multiRef = MultiRefOption::Default);
  void RegisterXSInfo(const TypeDesc& type, const std::string& ns, const std::string& name,
                      const std::string& externalName = "");
  // Throws when prop is not a property of cls or info is malformed.
  void RegisterExternalPropName(const ClassInfo& cls, const std::string& prop, const std::string& info);

  // The registration of cls, else of the member class it was derived from;
  // nullptr when neither is registered.
  const XSTypeEntry* FindClass(const ClassInfo& cls) const;
  // The first registration of an enumeration, array or named simple type.
  const XSTypeEntry* FindType(const TypeDesc& type) const;
  // Every registration under this namespace, XML name and kind.
  std::vector<const XSTypeEntry*> Find(const std::string& ns, const std::string& xmlName, Kind kind) const;
  // The item element name registered for an array property ("" when none).
  std::string ArrayItemName(const ClassInfo& cls, const std::string& prop) const;

  // Registration order, for inspection.
  const std::deque<XSTypeEntry>& Entries() const { return entries_; }
  const std::deque<ExternalPropEntry>& ExternalPropNames() const { return propNames_; }

private:
  bool Registered(const void* target, const std::string& ns, const std::string& name,
                  const std::string& externalName) const;

  std::deque<XSTypeEntry> entries_;
  // Positions in entries_ by class or type: the module's start registers
  // hundreds, each checked against those before it.
  std::unordered_multimap<const void*, size_t> byTarget_;
  std::deque<ExternalPropEntry> propNames_;
};

TRemotableTypeRegistry& RemClassRegistry();

}  // namespace nf::soap
