// The start-up registration: order, counts, and what each service declares.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "runtime/Steps.h"
#include "testkit/Raised.h"
#include "tms/Registrations.h"
#include "tms/cargas/ICargas.h"
#include "tms/cte/ICTe.h"
#include "tms/mdfe/IMDFe.h"
#include "tms/misc/ATMWebSvrPortType.h"
#include "tms/misc/ISDM.h"
#include "tms/misc/ISDMCep.h"
#include "tms/misc/InvoiceCareServicesSoap.h"
#include "tms/misc/VisiLog_Rotas_PRO_WSSoap.h"
#include "tms/nfe/INFe.h"
#include "tms/pamcard/WSTransacional.h"
#include "tms/soap/SoapXml.h"
#include "tms/soap/TypeRegistry.h"

namespace nf::tms::test {

using namespace soap;

// Every step registers an interface of its own name, in this order.
const std::vector<std::string> kBuilt{"ISDMCep",        "ICargas",
                                      "INFe",           "ICTe",
                                      "IMDFe",          "InvoiceCareServicesSoap",
                                      "ISDM",           "VisiLog_Rotas_PRO_WSSoap",
                                      "WSTransacional", "ATMWebSvrPortType"};
// A reference, not a copy: the services built and the interfaces expected are one list under two
// names.
const std::vector<std::string>& kInterfaces = kBuilt;

// The load, invoice and CT-e services' types: data-contract namespaces, the
// WCF arrays and the WCF message namespace (the upload byte streams).
bool OfTheLoadService(const XSTypeEntry& e) {
  // rfind with position 0 tests for a prefix, so each data-contract namespace matches whatever
  // contract name follows the common part.
  return e.ns.rfind(DataContractNs(""), 0) == 0 || e.ns == kWcfArraysNs || e.ns == kWcfMessageNs;
}

TEST(Registration, RanAtLoadInTheServicesOrder) {
  // Ran already when the module was loaded, before any test.
  EXPECT_EQ(RegisteredSoapServices(), kBuilt);
  // The step table must list the services in the same order as the record of those that ran.
  std::vector<std::string> steps;
  for (const auto& s : SoapRegistrationSteps()) steps.push_back(s.service);
  EXPECT_EQ(steps, kBuilt);
  auto names = InvRegistry().InterfaceNames();
  // Must stop the test when too few names exist, as the next line advances an iterator by that
  // count. Further interfaces may follow; only the leading ones are compared.
  ASSERT_GE(names.size(), kInterfaces.size());
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + kInterfaces.size()), kInterfaces);
  // The sequence numbers tell the same order.
  uint64_t last = 0;
  for (const auto& r : InvRegistry().Log()) {
    // Skips other calls and interfaces that are not in kBuilt, so additional registrations in the
    // process do not disturb the check.
    if (r.call != "RegisterInterface" || std::find(kBuilt.begin(), kBuilt.end(), r.intf) == kBuilt.end()) continue;
    EXPECT_GT(r.seq, last) << r.intf;
    last = r.seq;
  }
}

TEST(Registration, TypesInterfaceFirstThenTypesInOrder) {
  // The load service's types come between the postal-code service's and the
  // others' (their own order is checked with the load service's classes).
  std::vector<XSTypeEntry> entries;
  // Splits the registry's entries in two: the load, invoice and CT-e types are only checked for
  // their position, the remaining ones are collected in order for the table below.
  const auto& all = RemClassRegistry().Entries();
  for (size_t i = 0; i < all.size(); ++i) {
    if (!OfTheLoadService(all[i])) {
      entries.push_back(all[i]);
      continue;
    }
    // Exactly CepStruct and CepStructArray may have been collected by then. A load-service type
    // registered after ObterDadosNFeResult, for example, would find three and fail.
    EXPECT_EQ(entries.size(), 2u) << all[i].name << " registered out of its service's turn";
  }
  // The loop below indexes nine entries; more may follow them unchecked.
  ASSERT_GE(entries.size(), 9u);
  struct Expected {
    const char* name;
    std::string ns;
    Kind kind;
  };
  const Expected expected[] = {
      {"CepStruct", "urn:ActionWebService", Kind::Class},
      {"CepStructArray", "urn:ActionWebService", Kind::Array},
      {"ObterDadosNFeResult", kWcfServiceNs, Kind::Text},
      {"ObterListagemNFeResult", kWcfServiceNs, Kind::Text},
      {"NFeStruct", "urn:U_SDM", Kind::Class},
      {"NFeStructArray", "urn:U_SDM", Kind::Array},
      {"responseTO", kPamcardNs, Kind::Array},
      {"requestTO", kPamcardNs, Kind::Class},
      {"fieldTO", kPamcardNs, Kind::Class},
  };
  for (size_t i = 0; i < 9; ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(entries[i].name, expected[i].name);
    // None of these types travels under an XML name different from its registered one.
    EXPECT_EQ(entries[i].XmlName(), expected[i].name);
    EXPECT_EQ(entries[i].ns, expected[i].ns);
    EXPECT_EQ(entries[i].kind, expected[i].kind);
  }
  const auto& props = RemClassRegistry().ExternalPropNames();
  // The class is found by the address of its ClassInfo, which works because StaticClassInfo hands
  // out the same object on each call.
  auto fields = std::find_if(props.begin(), props.end(),
                             [](const ExternalPropEntry& p) { return p.cls == &requestTO::StaticClassInfo(); });
  // Ends the test before the iterator is dereferenced if the class has no entry.
  ASSERT_NE(fields, props.end());
  EXPECT_EQ(fields->prop, "fields");
  EXPECT_EQ(fields->arrayItemName, "fields");
}

TEST(Registration, InterfacesCarryTheirNamespacesActionsAndStyles) {
  struct Expected {
    const char* intf;
    std::string ns;
    std::string encoding;
    std::string op;
    std::string action;
    bool document;
    size_t operations;
  };
  // The action's form differs by service: the document services with an interface name in the path
  // (ICargas), those without it (getRotasPer), the others with # before the operation, and
  // WSTransacional with an empty action. Its encoding is also stored empty. The last column is the
  // number of methods the entry holds.
  const Expected expected[] = {
      {"ISDMCep", "urn:U_SDM-ISDMCep", "utf-8", "ConsultaCep", "urn:U_SDM-ISDMCep#ConsultaCep", false, 9},
      {"ICargas", "http://tempuri.org/", "utf-8", "AdicionarCarga", "http://tempuri.org/ICargas/AdicionarCarga", true,
       101},
      {"INFe", "http://tempuri.org/", "utf-8", "BuscarCanhoto", "http://tempuri.org/INFe/BuscarCanhoto", true, 34},
      {"ICTe", "http://tempuri.org/", "utf-8", "EnviarCTe", "http://tempuri.org/ICTe/EnviarCTe", true, 42},
      {"IMDFe", "http://tempuri.org/", "utf-8", "SolicitarEmissaoMDFe", "http://tempuri.org/IMDFe/SolicitarEmissaoMDFe",
       true, 11},
      {"ISDM", "urn:U_SDM-ISDM", "utf-8", "AS_GetRecords", "urn:U_SDM-ISDM#AS_GetRecords", false, 9},
      {"InvoiceCareServicesSoap", "http://tempuri.org/", "utf-8", "ObterListagemNFe",
       "http://tempuri.org/ObterListagemNFe", true, 2},
      {"VisiLog_Rotas_PRO_WSSoap", "http://tempuri.org/", "utf-8", "getRotasPer", "http://tempuri.org/getRotasPer",
       true, 3},
      {"WSTransacional", kPamcardNs, "", "execute", "", true, 1},
      {"ATMWebSvrPortType", "urn:ATMWebSvr", "ISO-8859-1", "averbaCTe20", "urn:ATMWebSvr#averbaCTe20", false, 7},
  };
  for (const auto& x : expected) {
    SCOPED_TRACE(x.intf);
    // Get throws for an unknown name, so a missing interface ends the test here instead of giving
    // a null entry.
    const InterfaceEntry& e = InvRegistry().Get(x.intf);
    EXPECT_EQ(e.ns, x.ns);
    EXPECT_EQ(e.encoding, x.encoding);
    EXPECT_EQ(e.SOAPActionOf(x.op), x.action);
    EXPECT_EQ(e.IsDocument(), x.document);
    EXPECT_EQ(e.methods.size(), x.operations);
  }
  // The index is the operation's slot, its position in the interface, so inserting or moving a
  // method breaks this check even when the count stays right.
  EXPECT_EQ(InvRegistry().Get("ISDMCep").methods[7].decl->name, "ConsultaCep");
  EXPECT_EQ(InvRegistry().Get("ISDM").methods[0].decl->name, "AS_ApplyUpdates");
  {
    // With only seven operations the whole order is spelled out.
    std::vector<std::string> ops;
    for (const auto& m : InvRegistry().Get("ATMWebSvrPortType").methods) ops.push_back(m.decl->name);
    EXPECT_EQ(ops, (std::vector<std::string>{"averbaCTe", "averbaCTe20", "averbaNFe", "averbaNFe20", "averbaATM",
                                             "listaErros", "AddBackMail"}));
  }
  // Find returns null for an unknown name, so each lookup is asserted before its declaration is
  // read.
  ASSERT_NE(InvRegistry().Find("ICargas"), nullptr);
  EXPECT_EQ(InvRegistry().Find("ICargas")->decl->guid, "{84AE44A1-D31A-3469-0250-07F89224BC94}");
  ASSERT_NE(InvRegistry().Find("INFe"), nullptr);
  EXPECT_EQ(InvRegistry().Find("INFe")->decl->guid, "{962A44B6-80C1-3A54-84D7-09A893F36BCC}");
  ASSERT_NE(InvRegistry().Find("ICTe"), nullptr);
  EXPECT_EQ(InvRegistry().Find("ICTe")->decl->guid, "{34419398-8DEB-8BCA-3692-08ABF2F5E622}");
  ASSERT_NE(InvRegistry().Find("IMDFe"), nullptr);
  EXPECT_EQ(InvRegistry().Find("IMDFe")->decl->guid, "{5C66A51F-2581-396D-29FE-2EF0CA825275}");
  // The two lookups differ on a missing name: Find answers null, Get raises an error that names
  // the interface.
  for (const char* absent : {"IOutro"}) {
    EXPECT_EQ(InvRegistry().Find(absent), nullptr);
    EXPECT_EQ(testkit::Raised<ESOAPDomConvertError>([&] { InvRegistry().Get(absent); }),
              std::string("Interface ") + absent + " is not registered");
  }
}

TEST(Registration, FreightPaymentOperationInfo) {
  std::vector<std::string> calls;
  // The separators are added even when method and parameter are empty, which is why the expected
  // interface-level calls end in two spaces. The operation's result is logged as a parameter too,
  // under the name "return".
  for (const auto& r : InvRegistry().Log())
    if (r.intf == "WSTransacional") calls.push_back(r.call + " " + r.method + " " + r.param);
  EXPECT_EQ(calls, (std::vector<std::string>{"RegisterInterface  ", "RegisterDefaultSOAPAction  ",
                                             "RegisterInvokeOptions  ", "RegisterMethodInfo execute ",
                                             "RegisterParamInfo execute arg0", "RegisterParamInfo execute return"}));
  const MethodEntry& m = InvRegistry().Get("WSTransacional").Method("execute");
  EXPECT_EQ(m.info, "[ReturnName=\"return\"]");
  EXPECT_EQ(m.returnName, "return");
  // The flags sit on both the argument and the result, each registered by a call of its own.
  EXPECT_EQ(m.params[0].flags, efUnqualified);
  EXPECT_EQ(m.result.arrayItemName, "fields");
  EXPECT_EQ(m.result.flags, efUnqualified);
}

TEST(Registration, RunningAgainChangesNothing) {
  // Counts are taken first and compared later, so the test does not depend on how much the process
  // registered before it.
  const size_t types = RemClassRegistry().Entries().size();
  const size_t names = RemClassRegistry().ExternalPropNames().size();
  const size_t interfaces = InvRegistry().InterfaceNames().size();
  const size_t logged = InvRegistry().Log().size();
  RegisterSoapClients();  // into the process-wide registries: once per process
  std::ostringstream errors;
  // Naming the process-wide registries explicitly must be recognised too: no step runs, so the
  // list of services is empty. With other registries the same call runs the steps each time.
  EXPECT_EQ(RegisterSoapClients(InvRegistry(), RemClassRegistry(), errors), std::vector<std::string>{});
  EXPECT_EQ(InvRegistry().Log().size(), logged);
  RegisterWSTransacional();  // also each step on its own
  RegisterISDMCep();
  // Taken after the two small services, because their steps may log interface settings again. The
  // four large ones that follow must add no record at all.
  const size_t relogged = InvRegistry().Log().size();
  RegisterICargas();  // its interface is registered once
  RegisterINFe();
  RegisterICTe();
  RegisterIMDFe();
  EXPECT_EQ(InvRegistry().Log().size(), relogged);
  EXPECT_EQ(RemClassRegistry().Entries().size(), types);
  EXPECT_EQ(RemClassRegistry().ExternalPropNames().size(), names);
  EXPECT_EQ(RegisteredSoapServices(), kBuilt);
  EXPECT_EQ(InvRegistry().InterfaceNames().size(), interfaces);
  // The repeated step must also leave the operation's details as they were, not just the counts.
  EXPECT_EQ(InvRegistry().Get("WSTransacional").Method("execute").result.arrayItemName, "fields");
  EXPECT_EQ(errors.str(), "");
}

// What one registration put into a pair of registries.
struct Registered {
  size_t types = 0, itemNames = 0, operations = 0, parameters = 0, interfaceRecords = 0;
};

// Counts the records with from <= seq < to; the defaults take in a whole registry. One range is
// applied to both registries, which only makes sense because their sequence numbers are comparable
// with each other.
Registered Count(const TInvokableClassRegistry& inv, const TRemotableTypeRegistry& types, uint64_t from = 0,
                 uint64_t to = UINT64_MAX) {
  Registered r;
  // Each comparison adds 0 or 1, so this counts the entries in range.
  for (const auto& e : types.Entries()) r.types += e.seq >= from && e.seq < to;
  for (const auto& e : types.ExternalPropNames()) r.itemNames += e.seq >= from && e.seq < to;
  for (const auto& e : inv.Log()) {
    if (e.seq < from || e.seq >= to) continue;
    ++r.interfaceRecords;
    r.operations += e.call == "RegisterMethodInfo";
    r.parameters += e.call == "RegisterParamInfo";
  }
  return r;
}

// The four transport-management units, each into registries of its own: the
// totals of the services' tables (types: member and element classes,
// enumerations, arrays; the item names of array properties; one
// RegisterMethodInfo per operation; RegisterParamInfo per registered
// parameter and per result element), and every record of the interface
// stamped before the first of the types.
TEST(Registration, EachUnitRegistersItsInterfaceBeforeItsTypesWithItsTotals) {
  struct Unit {
    const char* name;
    SoapRegistration run;
    size_t types, itemNames, operations, parameters;
  };
  // The types are written as classes + enumerations + arrays, so a changed total can be traced to
  // its kind; ICargas, for instance, has 468 + 91 + 89 = 648.
  const Unit units[] = {
      {"ICargas", &RegisterICargas, 468 + 91 + 89, 117, 101, 187},
      {"INFe", &RegisterINFe, 174 + 50 + 30, 32, 34, 82},
      {"ICTe", &RegisterICTe, 238 + 62 + 49, 53, 42, 110},
      {"IMDFe", &RegisterIMDFe, 94 + 32 + 17, 21, 11, 28},
  };
  for (const Unit& u : units) {
    SCOPED_TRACE(u.name);
    // Fresh registries for each unit: counts and the single interface name then belong to this
    // unit alone.
    TInvokableClassRegistry inv;
    TRemotableTypeRegistry types;
    u.run(inv, types);
    const Registered r = Count(inv, types);
    EXPECT_EQ(r.types, u.types);
    EXPECT_EQ(r.itemNames, u.itemNames);
    EXPECT_EQ(r.operations, u.operations);
    EXPECT_EQ(r.parameters, u.parameters);
    ASSERT_EQ(inv.InterfaceNames(), std::vector<std::string>{u.name});
    // Without records the starting values below would satisfy the order check by themselves (0 <
    // UINT64_MAX), and front() on an empty log would be undefined.
    ASSERT_FALSE(inv.Log().empty());
    ASSERT_FALSE(types.Entries().empty());
    uint64_t lastOfInterface = 0, firstOfTypes = UINT64_MAX;
    for (const auto& e : inv.Log()) lastOfInterface = std::max(lastOfInterface, e.seq);
    for (const auto& e : types.Entries()) firstOfTypes = std::min(firstOfTypes, e.seq);
    // Item names of array properties are recorded separately from the types and must come after
    // the interface as well.
    for (const auto& e : types.ExternalPropNames()) firstOfTypes = std::min(firstOfTypes, e.seq);
    EXPECT_LT(lastOfInterface, firstOfTypes);
    EXPECT_EQ(inv.Log().front().call, "RegisterInterface");
  }
}

// The whole start-up registration into fresh registries: each service's
// records, interface first, lie between its RegisterInterface and the next
// service's, and are what that service registers on its own.
TEST(Registration, TheServicesRegisterOneAfterAnotherEachInterfaceFirst) {
  TInvokableClassRegistry inv;
  TRemotableTypeRegistry types;
  std::ostringstream errors;
  // The returned list holds the steps that succeeded, in order, so equality means that none failed
  // or was skipped.
  EXPECT_EQ(RegisterSoapClients(inv, types, errors), kBuilt);
  EXPECT_EQ(errors.str(), "");
  EXPECT_EQ(inv.InterfaceNames(), kInterfaces);
  // Each service's window runs from its own RegisterInterface up to the next one's.
  std::vector<uint64_t> starts;
  for (const auto& r : inv.Log())
    if (r.call == "RegisterInterface") starts.push_back(r.seq);
  // The loop reads starts[i + 1], so a missing or additional interface has to stop the test here.
  ASSERT_EQ(starts.size(), kBuilt.size());
  // Closes the last service's window: ten services need eleven bounds.
  starts.push_back(UINT64_MAX);
  const auto& steps = SoapRegistrationSteps();
  for (size_t i = 0; i < kBuilt.size(); ++i) {
    SCOPED_TRACE(kBuilt[i]);
    EXPECT_LT(starts[i], starts[i + 1]);
    for (const auto& r : inv.Log())
      if (r.intf == kBuilt[i]) {
        EXPECT_GE(r.seq, starts[i]);
        EXPECT_LT(r.seq, starts[i + 1]);
      }
    // The interface's records come before the service's first type.
    uint64_t lastOfInterface = 0;
    // Searches by interface name over the whole log, so a late record of this service is found
    // wherever it lies.
    for (const auto& r : inv.Log())
      if (r.intf == kBuilt[i]) lastOfInterface = std::max(lastOfInterface, r.seq);
    // A type entry does not say which service registered it; its sequence number falling in the
    // window is what assigns it.
    for (const auto& e : types.Entries())
      if (e.seq >= starts[i] && e.seq < starts[i + 1]) EXPECT_GT(e.seq, lastOfInterface) << e.name;
    // Runs the same step by itself. Equal counts then show that the service neither needs nor
    // loses anything because others registered before it.
    TInvokableClassRegistry aloneInv;
    TRemotableTypeRegistry aloneTypes;
    steps[i].run(aloneInv, aloneTypes);
    const Registered together = Count(inv, types, starts[i], starts[i + 1]);
    const Registered alone = Count(aloneInv, aloneTypes);
    EXPECT_EQ(together.types, alone.types);
    EXPECT_EQ(together.itemNames, alone.itemNames);
    // Covers operations and parameters too, since their records are included in this count.
    EXPECT_EQ(together.interfaceRecords, alone.interfaceRecords);
  }
  // Again into the same registries: nothing new but the small services'
  // repeated interface settings, and no error.
  const size_t entries = types.Entries().size(), names = types.ExternalPropNames().size();
  // Unlike the process-wide registries, these let every step run again, hence the full list; the
  // unchanged counts show that the repeated registrations were absorbed.
  EXPECT_EQ(RegisterSoapClients(inv, types, errors), kBuilt);
  EXPECT_EQ(types.Entries().size(), entries);
  EXPECT_EQ(types.ExternalPropNames().size(), names);
  EXPECT_EQ(inv.InterfaceNames(), kInterfaces);
  // The same stream served both runs, so this speaks for both.
  EXPECT_EQ(errors.str(), "");
}

// Each step on its own guard: one that throws is reported with its message
// and the steps after it still run.
TEST(Registration, TheStepRunnerReportsAThrowingStepAndRunsTheOthers) {
  // Records the steps that really executed, to be compared separately with the names the runner
  // returns.
  std::vector<std::string> ran;
  // Two kinds of failure: a standard exception, whose message can be reported, and a thrown int,
  // which has none. A runner catching only std::exception would let the second escape and never
  // reach Quarto.
  const NamedStep steps[] = {
      {"Primeiro", [&] { ran.push_back("Primeiro"); }},
      {"Segundo", [&]() { throw std::runtime_error("tabela ausente"); }},
      {"Terceiro", [&]() { throw 42; }},
      {"Quarto", [&] { ran.push_back("Quarto"); }},
  };
  std::ostringstream errors;
  EXPECT_EQ(RunSteps(steps, errors, "registration"), (std::vector<std::string>{"Primeiro", "Quarto"}));
  EXPECT_EQ(ran, (std::vector<std::string>{"Primeiro", "Quarto"}));
  // One line per failure in step order, opened by the label passed as the last argument.
  EXPECT_EQ(errors.str(),
            "registration Segundo failed: tabela ausente\n"
            "registration Terceiro failed: an exception of an unknown type\n");
}

// A SOAP step that throws (here the freight-payment service, whose name a
// declaration without operations took first) is reported, and the steps
// after it still register.
TEST(Registration, AThrowingServiceStepLeavesTheOthersRegistered) {
  // Static, so the declaration outlives the registry that receives it.
  static const InterfaceDecl taken{"WSTransacional", "", {}};
  TInvokableClassRegistry inv;
  TRemotableTypeRegistry types;
  // Takes the name before the service's own step runs. That step then finds an interface without
  // execute and throws when it comes to register the operation's details.
  inv.RegisterInterface(taken, "urn:outro");
  std::ostringstream errors;
  std::vector<std::string> expected = kBuilt;
  // Removes one name and keeps the order of the other nine.
  expected.erase(std::find(expected.begin(), expected.end(), "WSTransacional"));
  EXPECT_EQ(RegisterSoapClients(inv, types, errors), expected);
  EXPECT_EQ(errors.str(), "SOAP registration of WSTransacional failed: Interface WSTransacional has no operation "
                          "execute\n");
  // This service's step comes directly after the failing one, so its presence shows that the run
  // went on.
  EXPECT_NE(inv.Find("ATMWebSvrPortType"), nullptr);
  // The failure happens while the interface is being registered, before the step reaches its
  // types, so none of its request class is left behind.
  EXPECT_EQ(types.FindClass(requestTO::StaticClassInfo()), nullptr);
}

}  // namespace nf::tms::test
