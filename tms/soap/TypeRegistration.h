// The rows of a service's registration table, apart from the registry that
// reads them (TypeRegistry.h), so that the generated sources that hold the
// tables read no more than the data side of the SOAP layer.
#pragma once
#include <cstdint>

#include "tms/soap/Remotable.h"

namespace nf::soap {

// The namespace of a row that takes the one its table is registered under
// (a service whose namespace is a setting).
inline constexpr const char kServiceNamespace[] = "@service";
// The namespace of a row or parameter in the WCF message namespace (StreamBody).
inline constexpr const char kMessageNamespace[] = "@message";

// One row of a service's registration table (the generated data contracts
// register through these, a table per unit, read by RegisterTable).
struct TypeRegistration {
  enum What : uint8_t {
    Class,       // RegisterXSClass(*cls, ns, name, externalName)
    Type,        // RegisterXSInfo(*type, ns, name, externalName)
    ArrayItems,  // RegisterExternalPropName(*cls, name, info): name is the property
  };
  What what;
  const ClassInfo* cls;
  const TypeDesc* type;
  const char* ns;            // a data-contract namespace name; nullptr: the WCF arrays namespace;
                             // kServiceNamespace: the table's own (RegisterTable)
  const char* name;
  const char* externalName;  // "" when the XML name is the name
  const char* info;          // ArrayItems: the information text
};

}  // namespace nf::soap
