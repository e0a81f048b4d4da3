// The start-up registration: order, counts, and what each service declares.
#include <gtest/gtest.h>

#include <algorithm>

#include "testkit/Raised.h"
#include "tms/Registrations.h"
#include "tms/cargas/ICargas.h"
#include "tms/cte/ICTe.h"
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

const std::vector<std::string> kBuilt{"ISDMCep", "ICargas", "INFe", "ICTe", "InvoiceCareServicesSoap", "ISDM",
                                      "VisiLog_Rotas_PRO_WSSoap", "WSTransacional", "ATMWebSvrPortType"};
// The services that register an interface, in their order.
const std::vector<std::string> kInterfaces{"ISDMCep", "ICargas", "INFe", "ICTe", "InvoiceCareServicesSoap", "ISDM",
                                           "VisiLog_Rotas_PRO_WSSoap", "WSTransacional", "ATMWebSvrPortType"};

// The load, invoice and CT-e services' types: data-contract namespaces, the
// WCF arrays and the WCF message namespace (the upload byte streams).
bool OfTheLoadService(const XSTypeEntry& e) {
  return e.ns.rfind(DataContractNs(""), 0) == 0 || e.ns == kWcfArraysNs || e.ns == kWcfMessageNs;
}

TEST(Registration, RanAtLoadInTheServicesOrder) {
  // Ran already when the module was loaded, before any test.
  EXPECT_EQ(RegisteredSoapServices(), kBuilt);
  std::vector<std::string> steps;
  for (const auto& s : SoapRegistrationSteps()) steps.push_back(s.service);
  EXPECT_EQ(steps, (std::vector<std::string>{"ISDMCep", "ICargas", "INFe", "ICTe", "IMDFe", "InvoiceCareServicesSoap",
                                             "ISDM", "VisiLog_Rotas_PRO_WSSoap", "WSTransacional",
                                             "ATMWebSvrPortType"}));
  auto names = InvRegistry().InterfaceNames();
  ASSERT_GE(names.size(), kInterfaces.size());
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + kInterfaces.size()), kInterfaces);
}

TEST(Registration, TypesInterfaceFirstThenTypesInOrder) {
  // The load service's types come between the postal-code service's and the
  // others' (their own order is checked with the load service's classes).
  std::vector<XSTypeEntry> entries;
  const auto& all = RemClassRegistry().Entries();
  for (size_t i = 0; i < all.size(); ++i) {
    if (!OfTheLoadService(all[i])) {
      entries.push_back(all[i]);
      continue;
    }
    EXPECT_EQ(entries.size(), 2u) << all[i].name << " registered out of its service's turn";
  }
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
    EXPECT_EQ(entries[i].XmlName(), expected[i].name);
    EXPECT_EQ(entries[i].ns, expected[i].ns);
    EXPECT_EQ(entries[i].kind, expected[i].kind);
  }
  const auto& props = RemClassRegistry().ExternalPropNames();
  auto fields = std::find_if(props.begin(), props.end(),
                             [](const ExternalPropEntry& p) { return p.cls == &requestTO::StaticClassInfo(); });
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
  const Expected expected[] = {
      {"ISDMCep", "urn:U_SDM-ISDMCep", "utf-8", "ConsultaCep", "urn:U_SDM-ISDMCep#ConsultaCep", false, 9},
      {"ICargas", "http://tempuri.org/", "utf-8", "AdicionarCarga", "http://tempuri.org/ICargas/AdicionarCarga", true,
       101},
      {"INFe", "http://tempuri.org/", "utf-8", "BuscarCanhoto", "http://tempuri.org/INFe/BuscarCanhoto", true, 34},
      {"ICTe", "http://tempuri.org/", "utf-8", "EnviarCTe", "http://tempuri.org/ICTe/EnviarCTe", true, 42},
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
    const InterfaceEntry& e = InvRegistry().Get(x.intf);
    EXPECT_EQ(e.ns, x.ns);
    EXPECT_EQ(e.encoding, x.encoding);
    EXPECT_EQ(e.SOAPActionOf(x.op), x.action);
    EXPECT_EQ(e.IsDocument(), x.document);
    EXPECT_EQ(e.methods.size(), x.operations);
  }
  EXPECT_EQ(InvRegistry().Get("ISDMCep").methods[7].decl->name, "ConsultaCep");
  EXPECT_EQ(InvRegistry().Get("ISDM").methods[0].decl->name, "AS_ApplyUpdates");
  {
    std::vector<std::string> ops;
    for (const auto& m : InvRegistry().Get("ATMWebSvrPortType").methods) ops.push_back(m.decl->name);
    EXPECT_EQ(ops, (std::vector<std::string>{"averbaCTe", "averbaCTe20", "averbaNFe", "averbaNFe20", "averbaATM",
                                             "listaErros", "AddBackMail"}));
  }
  ASSERT_NE(InvRegistry().Find("ICargas"), nullptr);
  EXPECT_EQ(InvRegistry().Find("ICargas")->decl->guid, "{84AE44A1-D31A-3469-0250-07F89224BC94}");
  ASSERT_NE(InvRegistry().Find("INFe"), nullptr);
  EXPECT_EQ(InvRegistry().Find("INFe")->decl->guid, "{962A44B6-80C1-3A54-84D7-09A893F36BCC}");
  ASSERT_NE(InvRegistry().Find("ICTe"), nullptr);
  EXPECT_EQ(InvRegistry().Find("ICTe")->decl->guid, "{34419398-8DEB-8BCA-3692-08ABF2F5E622}");
  // The MDF-e service is not part of this build yet.
  for (const char* absent : {"IMDFe"}) {
    EXPECT_EQ(InvRegistry().Find(absent), nullptr);
    EXPECT_EQ(testkit::Raised<ESOAPDomConvertError>([&] { InvRegistry().Get(absent); }),
              std::string("Interface ") + absent + " is not registered");
  }
}

TEST(Registration, FreightPaymentOperationInfo) {
  std::vector<std::string> calls;
  for (const auto& r : InvRegistry().Log())
    if (r.intf == "WSTransacional") calls.push_back(r.call + " " + r.method + " " + r.param);
  EXPECT_EQ(calls, (std::vector<std::string>{"RegisterInterface  ", "RegisterDefaultSOAPAction  ",
                                             "RegisterInvokeOptions  ", "RegisterMethodInfo execute ",
                                             "RegisterParamInfo execute arg0", "RegisterParamInfo execute return"}));
  const MethodEntry& m = InvRegistry().Get("WSTransacional").Method("execute");
  EXPECT_EQ(m.info, "[ReturnName=\"return\"]");
  EXPECT_EQ(m.returnName, "return");
  EXPECT_EQ(m.params[0].flags, efUnqualified);
  EXPECT_EQ(m.result.arrayItemName, "fields");
  EXPECT_EQ(m.result.flags, efUnqualified);
}

TEST(Registration, RunningAgainChangesNothing) {
  const size_t types = RemClassRegistry().Entries().size();
  const size_t interfaces = InvRegistry().InterfaceNames().size();
  RegisterSoapClients();
  RegisterWSTransacional();  // also each step on its own
  RegisterISDMCep();
  const size_t logged = InvRegistry().Log().size();
  RegisterICargas();  // its interface is registered once
  RegisterINFe();
  RegisterICTe();
  EXPECT_EQ(InvRegistry().Log().size(), logged);
  EXPECT_EQ(RemClassRegistry().Entries().size(), types);
  EXPECT_EQ(RegisteredSoapServices(), kBuilt);
  EXPECT_EQ(InvRegistry().InterfaceNames().size(), interfaces);
  EXPECT_EQ(InvRegistry().Get("WSTransacional").Method("execute").result.arrayItemName, "fields");
}

}  // namespace nf::tms::test
