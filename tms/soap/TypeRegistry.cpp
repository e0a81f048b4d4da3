// The remotable-type registry and the reader of bracketed information texts.
#include "tms/soap/TypeRegistry.h"

#include <atomic>
#include <cctype>
#include <cstring>

#include "tms/soap/SoapXml.h"

namespace nf::soap {

// The counter is incremented before it is returned, so the first number handed out is 1 and 0
// stays the value of a record nobody stamped. Being atomic, it gives concurrent callers distinct
// numbers.
uint64_t NextRegistrationSequence() {
  static std::atomic<uint64_t> next{0};
  return ++next;
}

// Walks the text once with a single index. Blank text and an empty pair of brackets both give an
// empty map, and a name given twice keeps its last value.
std::map<std::string, std::string> ParseInfoText(std::string_view info) {
  std::map<std::string, std::string> out;
  auto bad = [&] { throw ESOAPDomConvertError("Malformed information text: " + std::string(info)); };
  size_t i = 0;
  // Spaces and commas are skipped alike, so a comma between pairs is optional: [A="1" B="2"] reads
  // as two pairs.
  auto skip = [&] { while (i < info.size() && (info[i] == ' ' || info[i] == ',')) ++i; };
  skip();
  if (i == info.size()) return out;
  if (info[i] != '[') bad();
  ++i;
  for (;;) {
    skip();
    if (i >= info.size()) bad();
    if (info[i] == ']') { ++i; break; }
    size_t start = i;
    while (i < info.size() && (std::isalnum(static_cast<unsigned char>(info[i])) || info[i] == '_')) ++i;
    if (i == start || i >= info.size() || info[i] != '=') bad();
    std::string key(info.substr(start, i - start));
    ++i;
    if (i >= info.size() || info[i] != '"') bad();
    // A value runs to the next quote and knows no escapes, so it may hold commas and brackets but
    // no quote. In [A="xy"] the quotes stand at 3 and 6, and substr(4, 2) gives xy.
    size_t close = info.find('"', i + 1);
    if (close == std::string_view::npos) bad();
    out[key] = std::string(info.substr(i + 1, close - i - 1));
    i = close + 1;
  }
  skip();
  if (i != info.size()) bad();
  return out;
}

void TRemotableTypeRegistry::RegisterTable(std::span<const TypeRegistration> rows,
                                           const std::string& serviceNamespace) {
  // Neighbouring rows mostly share a namespace: made once for them.
  std::string ns;
  const char* from = nullptr;
  // Needed because from starts as null: without it a first row with a null namespace would count
  // as unchanged and register under the empty string instead of kWcfArraysNs.
  bool made = false;
  for (const auto& r : rows) {
    const bool same = made && (from == r.ns || (from && r.ns && std::strcmp(from, r.ns) == 0));
    if (!same) {
      ns = !r.ns                        ? std::string(kWcfArraysNs)
           : r.ns == kServiceNamespace ? serviceNamespace
           : r.ns == kMessageNamespace ? std::string(kWcfMessageNs)
                                       : DataContractNs(r.ns);
      from = r.ns;
      made = true;
    }
    switch (r.what) {
      case TypeRegistration::Class: RegisterXSClass(*r.cls, ns, r.name, r.externalName); break;
      case TypeRegistration::Type: RegisterXSInfo(*r.type, ns, r.name, r.externalName); break;
      case TypeRegistration::ArrayItems: RegisterExternalPropName(*r.cls, r.name, r.info); break;
    }
  }
}

void TRemotableTypeRegistry::RegisterXSClass(const ClassInfo& cls, const std::string& ns, const std::string& name,
                                             const std::string& externalName, bool scalar, MultiRefOption multiRef) {
  // The flags are not part of the comparison: a repeat that differs only in scalar or multiRef is
  // dropped and the first registration's flags stay.
  if (Registered(&cls, ns, name, externalName)) return;
  XSTypeEntry e;
  e.cls = &cls;
  e.kind = Kind::Class;
  e.ns = ns;
  e.name = name;
  e.externalName = externalName;
  e.scalar = scalar;
  e.multiRef = multiRef;
  e.seq = NextRegistrationSequence();
  // The position must be taken before push_back, while size() is still the index the new entry
  // will get. Entries are only appended, so stored positions stay right.
  byTarget_.emplace(&cls, entries_.size());
  entries_.push_back(std::move(e));
}

void TRemotableTypeRegistry::RegisterXSInfo(const TypeDesc& type, const std::string& ns, const std::string& name,
                                            const std::string& externalName) {
  if (Registered(&type, ns, name, externalName)) return;
  XSTypeEntry e;
  e.type = &type;
  e.kind = type.kind;
  e.ns = ns;
  e.name = name;
  e.externalName = externalName;
  e.seq = NextRegistrationSequence();
  byTarget_.emplace(&type, entries_.size());
  entries_.push_back(std::move(e));
}

bool TRemotableTypeRegistry::Registered(const void* target, const std::string& ns, const std::string& name,
                                        const std::string& externalName) const {
  auto [it, end] = byTarget_.equal_range(target);
  for (; it != end; ++it) {
    const XSTypeEntry& e = entries_[it->second];
    if (e.ns == ns && e.name == name && e.externalName == externalName) return true;
  }
  return false;
}

void TRemotableTypeRegistry::RegisterExternalPropName(const ClassInfo& cls, const std::string& prop,
                                                      const std::string& info) {
  if (!cls.Find(prop)) throw ESOAPDomConvertError("Class " + std::string(cls.name) + " has no property " + prop);
  auto parsed = ParseInfoText(info);
  // Only an identical text counts as a repeat. Another text for the same property adds a second
  // record, which ArrayItemName then prefers.
  for (const auto& e : propNames_)
    if (e.cls == &cls && e.prop == prop && e.info == info) return;
  ExternalPropEntry e{&cls, prop, info, parsed.count("ArrayItemName") ? parsed["ArrayItemName"] : "",
                      NextRegistrationSequence()};
  propNames_.push_back(std::move(e));
}

// The outer loop climbs the parents, so any registration of cls itself beats one of its parent,
// however early the parent was registered.
const XSTypeEntry* TRemotableTypeRegistry::FindClass(const ClassInfo& cls) const {
  for (const ClassInfo* c = &cls; c; c = c->parent)
    for (const auto& e : entries_)
      if (e.cls == c) return &e;
  return nullptr;
}

const XSTypeEntry* TRemotableTypeRegistry::FindType(const TypeDesc& type) const {
  for (const auto& e : entries_)
    if (e.type == &type) return &e;
  return nullptr;
}

// The pointers stay valid while more types are registered, since appending to a deque does not
// move its elements.
std::vector<const XSTypeEntry*> TRemotableTypeRegistry::Find(const std::string& ns, const std::string& xmlName,
                                                             Kind kind) const {
  std::vector<const XSTypeEntry*> out;
  for (const auto& e : entries_)
    if (e.ns == ns && e.XmlName() == xmlName && e.kind == kind) out.push_back(&e);
  return out;
}

// Records are read backwards so that the latest one wins, and those without an item name are
// passed over. A class's own record beats its parent's.
std::string TRemotableTypeRegistry::ArrayItemName(const ClassInfo& cls, const std::string& prop) const {
  for (const ClassInfo* c = &cls; c; c = c->parent)
    for (auto it = propNames_.rbegin(); it != propNames_.rend(); ++it)
      if (it->cls == c && it->prop == prop && !it->arrayItemName.empty()) return it->arrayItemName;
  return "";
}

TRemotableTypeRegistry& RemClassRegistry() {
  static TRemotableTypeRegistry registry;
  return registry;
}

}  // namespace nf::soap
