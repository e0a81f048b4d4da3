// A document/literal call shaped like the transport-management services: a
// test interface with a result name, a parameter in a namespace of its own,
// an array parameter with its item name, and an answer envelope read back.
#include <gtest/gtest.h>

#include "testkit/WcfSoapPeer.h"
#include "tms/soap/SoapClient.h"
#include "tms/soap/TypeRegistry.h"

namespace nf::tms::test {

using namespace soap;

namespace {

// Both sides use this one constant: the result class is registered under it, and the peer's answer
// binds it to the prefix a. The names the reader looks for and the names the answer carries
// therefore agree.
const std::string kContractNs = DataContractNs("Durudoz.Teste");

class RetornoOfboolean2 : public TRemotable {
  NF_REMOTABLE(RetornoOfboolean2)
public:
  // Each value is paired with a flag, handed to Prop along with it, that tells a member that was
  // present from one left at its default. Without it a code of 0 and a missing code would look
  // alike.
  int32_t FCodigoMensagem = 0; bool FCodigoMensagem_Specified = false;
  std::unique_ptr<TXSDateTime> FDataRetorno; bool FDataRetorno_Specified = false;
  std::string FMensagem; bool FMensagem_Specified = false;
  bool FObjeto = false; bool FObjeto_Specified = false;
  bool FStatus = false; bool FStatus_Specified = false;
};
const ClassInfo& RetornoOfboolean2::StaticClassInfo() {
  using R = RetornoOfboolean2;
  // Built on the first call and shared from then on, so the address of the returned reference can
  // identify the class. Mensagem alone is marked nillable, which the nil Mensagem in the answer
  // below relies on.
  static const ClassInfo info = ClassBuilder<R>("RetornoOfboolean2")
      .Prop("CodigoMensagem", &R::FCodigoMensagem, efOptional, &R::FCodigoMensagem_Specified)
      .Prop("DataRetorno", &R::FDataRetorno, efOptional, &R::FDataRetorno_Specified)
      .Prop("Mensagem", &R::FMensagem, efOptional | efNillable, &R::FMensagem_Specified)
      .Prop("Objeto", &R::FObjeto, efOptional, &R::FObjeto_Specified)
      .Prop("Status", &R::FStatus, efOptional, &R::FStatus_Specified)
      .Build();
  return info;
}

using ArrayOfint = std::vector<int32_t>;

const InterfaceDecl& ITesteCargas() {
  // The position in the parameter list is what arguments are matched against: protocolo first as
  // an int, codigos second as an int array. The refusal messages in the last test take their
  // parameter count and names from here.
  static const InterfaceDecl decl{
      "ITesteCargas",
      "{00000000-0000-0000-0000-000000000002}",
      {{"ConfirmarIntegracao",
        {{"protocolo", &TypeOf<int32_t>()}, {"codigos", &TypeOf<ArrayOfint>()}},
        &TypeOf<std::unique_ptr<RetornoOfboolean2>>()}}};
  return decl;
}

// The test's interface and types live in registries of their own: its
// RetornoOfboolean2 and ArrayOfint are namesakes of the load service's, and
// the shared registries stay as the start-up registration made them for the
// tests that check them in the same process.
struct TestRegistries {
  TInvokableClassRegistry invokables;
  TRemotableTypeRegistry types;
  TestRegistries();
};

TestRegistries::TestRegistries() {
  auto& inv = invokables;
  const auto& intf = ITesteCargas();
  inv.RegisterInterface(intf, kWcfServiceNs, "utf-8");
  inv.RegisterDefaultSOAPAction(intf, std::string(kWcfServiceNs) + "ITesteCargas/%operationName%");
  inv.RegisterInvokeOptions(intf, ioDocument);
  // ReturnName is the element the result is read from. The same name serves as a parameter name
  // two calls further on, where the result gets its namespace, so the two strings must stay equal.
  inv.RegisterMethodInfo(intf, "ConfirmarIntegracao", "", "[ReturnName=\"ConfirmarIntegracaoResult\"]",
                         efOptional | efNillable);
  // Puts codigos and its items in the arrays namespace and names the items int; protocolo has no
  // such entry and stays in the service namespace.
  inv.RegisterParamInfo(intf, "ConfirmarIntegracao", "codigos", "",
                        std::string("[Namespace=\"") + kWcfArraysNs + "\", ArrayItemName=\"int\"]", efNillable);
  inv.RegisterParamInfo(intf, "ConfirmarIntegracao", "ConfirmarIntegracaoResult", "",
                        "[Namespace=\"" + kContractNs + "\"]", efNillable);
  // The class keeps its number in the registry but goes by RetornoOfboolean in XML.
  types.RegisterXSClass(RetornoOfboolean2::StaticClassInfo(), kContractNs, "RetornoOfboolean2", "RetornoOfboolean");
  types.RegisterXSInfo(TypeOf<ArrayOfint>(), kWcfArraysNs, "ArrayOfint");
}

}  // namespace

TEST(DocumentCall, WcfShapedRequestAndAnswer) {
  TestRegistries reg;
  testkit::WcfSoapPeer peer;
  peer.Serve("http://tempuri.org/ITesteCargas/ConfirmarIntegracao", "ConfirmarIntegracao");
  // The result element stands in the service namespace and its members in the contract's, as the
  // registrations above describe. Mensagem is sent as nil, not left out, and the date has seven
  // fraction digits and an offset.
  peer.ReplyRaw("ConfirmarIntegracao", 200, "text/xml; charset=utf-8",
                testkit::SoapEnvelope("<ConfirmarIntegracaoResponse xmlns=\"http://tempuri.org/\">"
                                      "<ConfirmarIntegracaoResult xmlns:a=\"" + kContractNs +
                                      "\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">"
                                      "<a:CodigoMensagem>200</a:CodigoMensagem>"
                                      "<a:DataRetorno>2024-05-02T08:30:00.1234567-03:00</a:DataRetorno>"
                                      "<a:Mensagem i:nil=\"true\"/><a:Objeto>true</a:Objeto><a:Status>true</a:Status>"
                                      "</ConfirmarIntegracaoResult></ConfirmarIntegracaoResponse>"));
  // reg is declared before rio and is therefore destroyed after it; keep that order, since rio is
  // given its two registries.
  THTTPRIO rio(ITesteCargas(), peer.Url(), nullptr, reg.invokables, reg.types);
  int32_t protocolo = 77;
  ArrayOfint codigos{1, 2};
  std::unique_ptr<RetornoOfboolean2> r;
  rio.Invoke("ConfirmarIntegracao", {In(protocolo), In(codigos)}, &r);

  EXPECT_EQ(peer.Last().SoapAction, "\"http://tempuri.org/ITesteCargas/ConfirmarIntegracao\"");
  // The whole text is compared, so prefixes, declarations and the absence of white space count as
  // well. ns2 is declared on codigos itself and its items reuse it.
  EXPECT_EQ(peer.Last().Body,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><SOAP-ENV:Envelope "
            "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
            "<SOAP-ENV:Body><ns1:ConfirmarIntegracao xmlns:ns1=\"http://tempuri.org/\">"
            "<ns1:protocolo>77</ns1:protocolo>"
            "<ns2:codigos xmlns:ns2=\"http://schemas.microsoft.com/2003/10/Serialization/Arrays\">"
            "<ns2:int>1</ns2:int><ns2:int>2</ns2:int></ns2:codigos>"
            "</ns1:ConfirmarIntegracao></SOAP-ENV:Body></SOAP-ENV:Envelope>");
  // A fatal check, because the lines after it dereference r.
  ASSERT_TRUE(r);
  EXPECT_EQ(r->FCodigoMensagem, 200);
  ASSERT_TRUE(r->FDataRetorno);
  // All seven fraction digits and the original offset come back, with no rounding and no shift to
  // another zone.
  EXPECT_EQ(r->FDataRetorno->NativeToXS(), "2024-05-02T08:30:00.1234567-03:00");
  // A nil element still counts as received, although it brings no text.
  EXPECT_TRUE(r->FMensagem_Specified);
  EXPECT_TRUE(r->FObjeto);
  EXPECT_TRUE(r->FStatus_Specified);

  // A nil result leaves the caller without an object.
  peer.ReplyNil("ConfirmarIntegracao");
  // r still holds the object of the first call, so the check shows that a nil result clears the
  // pointer and does not merely leave it alone.
  rio.Invoke("ConfirmarIntegracao", {In(protocolo), In(codigos)}, &r);
  EXPECT_FALSE(r);
}

TEST(DocumentCall, WrongArgumentsAreRefusedBeforeSending) {
  TestRegistries reg;
  // The address is never contacted: the test stops at BuildRequest and needs no peer.
  THTTPRIO rio(ITesteCargas(), "http://127.0.0.1:1/none", nullptr, reg.invokables, reg.types);
  int32_t protocolo = 1;
  std::string texto;
  try {
    rio.BuildRequest("ConfirmarIntegracao", {In(protocolo)});
    // Reached when no exception came. ADD_FAILURE is not fatal, so the remaining cases still run.
    ADD_FAILURE() << "accepted";
  } catch (const ESOAPDomConvertError& e) {
    EXPECT_EQ(e.Message(), "Operation ITesteCargas.ConfirmarIntegracao takes 2 parameters, 1 given");
  }
  try {
    // The count is right here, so the check gets as far as the types and names the second
    // parameter.
    rio.BuildRequest("ConfirmarIntegracao", {In(protocolo), In(texto)});
    ADD_FAILURE() << "accepted";
  } catch (const ESOAPDomConvertError& e) {
    EXPECT_EQ(e.Message(), "Argument codigos of ITesteCargas.ConfirmarIntegracao has the wrong type");
  }
  try {
    rio.BuildRequest("Inexistente", {});
    ADD_FAILURE() << "accepted";
  } catch (const ESOAPDomConvertError& e) {
    EXPECT_EQ(e.Message(), "Interface ITesteCargas has no operation Inexistente");
  }
}

}  // namespace nf::tms::test
