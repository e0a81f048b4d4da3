// The load service's fleet, cancellation, freight, invoice and CT-e
// contracts: the order in which their trees are freed, members that share a
// name but not a kind, required booking parts written whole, the toll
// providers' names, and invoices and envelopes read back.
#include <gtest/gtest.h>

#include <functional>

#include "CargasTestSupport.h"
#include "testkit/Raised.h"

namespace nf::tms::cargas::test {

using namespace soap;

// Checks in what order contract trees are freed, what XML particular contracts are written as and
// what comes back when that XML is read. The tree tests build their objects through T, which ties
// a name to an object, then destroy the root and compare the shared list freed with the expected
// order. The other tests set members, write with Xml, compare the text or the child names, and
// read the text into a fresh object with ObjectFromXml. Setters take objects and arrays over by
// move, so a child must be complete, or reached through its new owner, once it has been handed on.
class CargasTrees : public ::testing::Test {
protected:
  // The list of names is no member of this fixture and outlives a single test. Without the
  // clearing, names left by an earlier tree would stand before this test's names and the
  // whole-list comparison would fail.
  void SetUp() override { freed.clear(); }
};

// The tree mixes single objects, four arrays and a trailer that has a trailer of its own. Because
// the setters run in an order unlike the expected one, the result cannot come out right merely by
// following the order of assignment.
TEST_F(CargasTrees, AVehicleFreesItsArraysThenItsObjectsAndTrailersOfTrailers) {
  auto veiculo = T<Veiculo4>("veiculo");
  // Assigned against the wire order: the destructor follows the members'.
  veiculo->SetTransportador(T<Empresa3>("transportador"));
  veiculo->SetTipoComunicacaoRastreador(T<TipoComunicacaoRastreador2>("comunicacao"));
  veiculo->SetTecnologiaRastreador(T<TecnologiaRastreador2>("tecnologia"));
  veiculo->SetSegmentoVeiculo(T<SegmentoVeiculo2>("segmento"));
  veiculo->SetProprietario(T<Proprietario2>("proprietario"));
  veiculo->SetModeloVeicular(T<ModeloVeicular2>("modelo veicular"));
  veiculo->SetModelo(T<Modelo2>("modelo"));
  veiculo->SetGrupoPessoaSegmento(T<GrupoPessoa2>("grupo"));
  veiculo->SetCentroResultado(T<CentroResultado3>("centro"));
  // The two decimals are made without a name, so they cannot show up in the list. They are here so
  // that the vehicle also owns something other than contracts and arrays when it is destroyed.
  veiculo->SetCapacidadeMaximaTanque(std::make_unique<TXSDecimal>("600.5"));
  veiculo->SetValorContainerAverbacao(std::make_unique<TXSDecimal>("1"));
  // The dolly has to be attached before this trailer is moved into the outer array, since the
  // local pointer is empty after that move.
  auto reboque = T<Veiculo4>("reboque 1");
  ArrayOfVeiculo2 doReboque;
  doReboque.push_back(T<Veiculo4>("dolly"));
  reboque->SetReboques(std::move(doReboque));
  ArrayOfVeiculo2 reboques;
  reboques.push_back(std::move(reboque));
  reboques.push_back(T<Veiculo4>("reboque 2"));
  veiculo->SetReboques(std::move(reboques));
  ArrayOfMotorista2 motoristas;
  motoristas.push_back(T<Motorista6>("motorista"));
  veiculo->SetMotoristas(std::move(motoristas));
  ArrayOfEquipamento equipamentos;
  equipamentos.push_back(T<Equipamento2>("equipamento"));
  veiculo->SetEquipamentos(std::move(equipamentos));
  ArrayOfAnexo anexos;
  anexos.push_back(T<Anexo2>("anexo 1"));
  anexos.push_back(T<Anexo2>("anexo 2"));
  veiculo->SetAnexos(std::move(anexos));

  // Destroying the root here, not at the end of the scope, completes the list before it is
  // compared.
  veiculo.reset();
  // Seventeen names: the vehicle, seven from its arrays and nine single objects. The walk goes
  // depth first: "dolly" belongs to "reboque 1" and so comes before "reboque 2". The transporter
  // was assigned first and is expected last.
  EXPECT_EQ(freed, (std::vector<std::string>{"veiculo", "anexo 1", "anexo 2", "equipamento", "motorista",
                                             "reboque 1", "dolly", "reboque 2", "centro", "grupo", "modelo",
                                             "modelo veicular", "proprietario", "segmento", "tecnologia",
                                             "comunicacao", "transportador"}));
}

TEST_F(CargasTrees, ArraysGoFirstInMemberOrderThenObjects) {
  // One row is a tree and its expected list. The tree comes from a function, so that it is built
  // inside the loop, after the list is cleared, and its lifetime ends there too.
  struct Case {
    const char* name;
    // The result is held as the common base class, so deleting it goes through the base pointer;
    // the names recorded for the derived objects depend on that destructor being virtual.
    std::function<std::unique_ptr<TRemotable>()> make;
    std::vector<std::string> freed;
  };
  const Case cases[] = {
      {"cancellation of a load",
       [] {
         auto e = T<EnvioCancelamentoCarga2>("envio");
         // The two reasons are assigned in the reverse of the expected order, and the same is done
         // with the arrays below: CTes is set before AverbacaoCTes but expected after it.
         e->SetJustificativaCancelamento(T<JustificativaCancelamento2>("justificativa de cancelamento"));
         e->SetJustificativa(T<Justificativa2>("justificativa"));
         e->SetDataCancelamento(std::make_unique<TXSDateTime>("2024-01-02T03:04:05"));
         ArrayOfEnvioCancelamentoCTe ctes;
         ctes.push_back(T<EnvioCancelamentoCTe2>("cte"));
         e->SetCTes(std::move(ctes));
         ArrayOfEnvioCancelamentoAverbacaoCTe averbacoes;
         averbacoes.push_back(T<EnvioCancelamentoAverbacaoCTe2>("averbacao 1"));
         averbacoes.push_back(T<EnvioCancelamentoAverbacaoCTe2>("averbacao 2"));
         e->SetAverbacaoCTes(std::move(averbacoes));
         return e;
       },
       {"envio", "averbacao 1", "averbacao 2", "cte", "justificativa", "justificativa de cancelamento"}},
      {"order summary with two arrays of one class",
       [] {
         auto p = T<Pedido6>("pedido");
         // Both members have the type ArrayOfDocumento, so the type cannot tell them apart. NFSe
         // is filled first, yet the documents of CTe are expected first, which shows that the
         // member's place decides.
         ArrayOfDocumento nfse;
         nfse.push_back(T<Documento2>("nfse"));
         p->SetNFSe(std::move(nfse));
         ArrayOfDocumento cte;
         cte.push_back(T<Documento2>("cte 1"));
         cte.push_back(T<Documento2>("cte 2"));
         p->SetCTe(std::move(cte));
         return p;
       },
       {"pedido", "cte 1", "cte 2", "nfse"}},
      {"transport data with its vehicle and both trailers",
       [] {
         auto d = T<DadosTransporte2>("dados");
         d->SetVeiculo(T<Veiculo4>("veiculo"));
         // The second trailer is set before the first and the vehicle before both. The expected
         // list still has "reboque 1", "reboque 2", "transportador", "veiculo", after the driver,
         // who sits in an array.
         d->SetReboque2(T<Veiculo4>("reboque 2"));
         d->SetReboque1(T<Veiculo4>("reboque 1"));
         d->SetTransportador(T<Empresa3>("transportador"));
         ArrayOfMotorista2 motoristas;
         motoristas.push_back(T<Motorista6>("motorista"));
         d->SetMotoristas(std::move(motoristas));
         return d;
       },
       {"dados", "motorista", "reboque 1", "reboque 2", "transportador", "veiculo"}},
      {"CT-e with a container's documents",
       [] {
         auto c = T<CTe3>("cte");
         c->SetValorFrete(T<FreteValor2>("frete"));
         c->SetEmitente(T<Empresa3>("emitente"));
         ArrayOfSeguro seguros;
         seguros.push_back(T<Seguro2>("seguro"));
         c->SetSeguros(std::move(seguros));
         ArrayOfObservacao fisco;
         fisco.push_back(T<Observacao3>("fisco"));
         c->SetObservacoesFisco(std::move(fisco));
         // The container gets its document before it goes into the array. Its document is then
         // expected straight after it, ahead of the later arrays with "fisco" and "seguro" and of
         // the single objects.
         auto container = T<ModalAquaviarioContainer2>("container");
         ArrayOfModalAquaviarioContainerDocumento documentos;
         documentos.push_back(T<ModalAquaviarioContainerDocumento2>("documento"));
         container->SetDocumentos(std::move(documentos));
         ArrayOfModalAquaviarioContainer containers;
         containers.push_back(std::move(container));
         c->SetContainers(std::move(containers));
         c->SetPesoTotal(std::make_unique<TXSDecimal>("10.5"));
         return c;
       },
       {"cte", "container", "documento", "fisco", "seguro", "emitente", "frete"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freed.clear();
    // The temporary pointer owns the whole tree, and resetting it at once frees the tree between
    // the clearing and the comparison.
    c.make().reset();
    EXPECT_EQ(freed, c.freed);
  }
}

// The name TipoPercurso is used twice in one document: in Stage2 it holds a value of Vazio, in
// Pedido5 an owned TipoPercurso2. Writing and reading must pick the kind by the class that holds
// the member, not by the element's name.
TEST(CargasKinds, TipoPercursoIsAnEnumerationInAStageAndAnObjectInAnOrder) {
  Pedido5 pedido;
  pedido.SetProtocoloPedido("P-1");
  ArrayOfStage stages;
  stages.push_back(std::make_unique<Stage2>());
  stages[0]->SetTipoPercurso(Vazio::Volta);
  pedido.SetStage(std::move(stages));
  auto percurso = std::make_unique<TipoPercurso2>();
  percurso->SetCodigo(2);
  percurso->SetDescricao("Ida e volta");
  pedido.SetTipoPercurso(std::move(percurso));

  // Two namespaces are needed because the order and its stage are written in the first, while
  // Codigo and Descricao, the members of the route object, are written in the second.
  const std::string castrela = Ns("Durudoz.ObjetosDeValor.WebService.Rest.Castrela");
  const std::string ws = Ns("Durudoz.ObjetosDeValor.WebService");
  const std::string xml = Xml(pedido);
  // The whole text is compared, so an unset member that got written would fail too. The outer
  // Stage is the array and the inner one its item. The prefix ns2 is declared twice because Codigo
  // and Descricao are siblings, and neither is in scope of the other's declaration.
  EXPECT_EQ(xml, "<ns1:Pedido xmlns:ns1=\"" + castrela +
                     "\"><ns1:ProtocoloPedido>P-1</ns1:ProtocoloPedido><ns1:Stage><ns1:Stage>"
                     "<ns1:TipoPercurso>Volta</ns1:TipoPercurso></ns1:Stage></ns1:Stage><ns1:TipoPercurso>"
                     "<ns2:Codigo xmlns:ns2=\"" + ws + "\">2</ns2:Codigo><ns2:Descricao xmlns:ns2=\"" + ws +
                     "\">Ida e volta</ns2:Descricao></ns1:TipoPercurso></ns1:Pedido>");
  Pedido5 back;
  ObjectFromXml(xml, back);
  // A failed assertion ends the test here, before the next line indexes an array that might be
  // empty.
  ASSERT_EQ(back.Stage().size(), 1u);
  EXPECT_EQ(back.Stage()[0]->TipoPercurso(), Vazio::Volta);
  ASSERT_NE(back.TipoPercurso(), nullptr);
  EXPECT_EQ(back.TipoPercurso()->Descricao(), "Ida e volta");
  // A stage's route kind is a value of its enumeration, nothing else.
  Stage2 stage;
  // The message is compared in full, so it must name the refused text, the enumeration and the
  // element. The document declares no namespace, and the reader is still expected to reach the
  // member.
  EXPECT_EQ(testkit::Raised<ESOAPDomConvertError>([&] {
              ObjectFromXml("<Stage><TipoPercurso>Circular</TipoPercurso></Stage>", stage);
            }),
            "'Circular' is not a value of enumeration Vazio (element TipoPercurso)");
}

TEST(CargasKinds, ANewBookingFreightWritesAllEighteenMembersAndATollVoucherNone) {
  // Nothing is assigned to this object, so whatever appears in its XML is written because the
  // member is required and not because it was set.
  BookingPortageFreight2 freight;
  const std::string xml = Xml(freight);
  EXPECT_EQ(ChildNames(xml),
            (std::vector<std::string>{"BookingDate", "BookingNumber", "Despachante", "PortOfLoading", "PortOfLoadingETS",
                                      "PortOfDischargeETA", "RevisionOfDeparture", "Departure", "RevisionArrival",
                                      "FinalArrival", "GateOutDestination", "ShippingLineSCACCode", "OceanBLNo",
                                      "VoyageNo", "VesselName", "ShipmentMovement", "CargoDeadline",
                                      "DraftDeadline"}));
  // Shows the form an unset required member takes: a date with no value is an empty element, a
  // number is written as 0 and a text is empty.
  EXPECT_NE(xml.find("<ns1:BookingDate/><ns1:BookingNumber>0</ns1:BookingNumber><ns1:Despachante/>"),
            std::string::npos)
      << xml;
  // Read back, the dates that held nothing hold nothing again.
  BookingPortageFreight2 back;
  // An empty date element must come back as a null pointer and not as some default date. Writing
  // the copy again must then give the same text.
  ObjectFromXml(xml, back);
  EXPECT_EQ(back.BookingDate(), nullptr);
  EXPECT_EQ(Xml(back), xml);

  // Two of the seven members are set, and the other five must appear beside them in their places.
  // The spellings PortOfoadingLocation and PortOfDischargLocation are the wire's names and must
  // stay as they are.
  BookingPortageRoutingInformation2 routing;
  routing.SetPortOfoadingLocation("Santos");
  routing.SetPortOfDischargLocation("Roterdã");
  EXPECT_EQ(ChildNames(Xml(routing)),
            (std::vector<std::string>{"RoutingCode", "VoyageNo", "VesselName", "PortOfoadingLocation", "PortOfLoading",
                                      "PortOfDischargLocation", "PortOfDischarge"}));
  EXPECT_NE(Xml(routing).find("<ns1:PortOfDischargLocation>Roterdã</ns1:PortOfDischargLocation>"),
            std::string::npos);

  // The contrast: with nothing set, this contract is a single empty element, because its members
  // are left out until they are assigned.
  EXPECT_EQ(Xml(ValePedagio2()), "<ns1:ValePedagio xmlns:ns1=\"" + Ns("Durudoz.ObjetosDeValor.WebService.Carga") +
                                     "\"/>");
}

TEST(CargasKinds, TheTollProvidersTheListLeavesUnnamedTravelByTheirOwnNames) {
  const EnumInfo& info = *TypeOf<TipoIntegracao>().enumInfo;
  // The count is asserted first because the table below indexes the names up to 116, the last
  // valid index for 117 values.
  ASSERT_EQ(info.values.size(), 117u);
  struct Case {
    TipoIntegracao value;
    size_t ordinal;
    const char* wire;
  };
  // The rows pin both ends and two runs in between, 39 to 41 and 111 to 113. An extra name slipped
  // in at 50, say, would leave the first run right and push Protheus from 111 to 112, so the later
  // rows would fail.
  const Case cases[] = {
      {TipoIntegracao::NaoInformada, 0, "NaoInformada"},
      {TipoIntegracao::Autotrac, 39, "Autotrac"},
      {TipoIntegracao::CastrelaFourKites, 40, "CastrelaFourKites"},
      {TipoIntegracao::Digibee, 41, "Digibee"},
      {TipoIntegracao::Protheus, 111, "Protheus"},
      {TipoIntegracao::Castrela, 112, "Castrela"},
      {TipoIntegracao::NSTech, 113, "NSTech"},
      {TipoIntegracao::Deca, 116, "Deca"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wire);
    // Three things have to agree for a provider: the number behind the enumerator, the position of
    // its name in the table and the text written and read back. A shift between enumerators and
    // names would otherwise send a different provider's name.
    EXPECT_EQ(static_cast<size_t>(c.value), c.ordinal);
    EXPECT_EQ(info.values[c.ordinal], c.wire);
    ValePedagio2 vale;
    vale.SetTipoIntegradora(c.value);
    const std::string xml = Xml(vale);
    EXPECT_NE(xml.find(std::string("<ns1:TipoIntegradora>") + c.wire + "</ns1:TipoIntegradora>"), std::string::npos);
    ValePedagio2 back;
    ObjectFromXml(xml, back);
    EXPECT_EQ(back.TipoIntegradora(), c.value);
  }
}

// ---- replies ---------------------------------------------------------------------

TEST(CargasInvoice, AnInvoiceTreeRoundTripsWithEveryKindOfMember) {
  // A new object is made at every call, so parties with the same number are equal in content but
  // are separate objects, each owned by one property.
  auto pessoa = [](const char* cnpj) {
    auto p = std::make_unique<Pessoa2>();
    p->SetCPFCNPJ(cnpj);
    return p;
  };
  NotaFiscal5 nota;
  nota.SetChave("35240112345678000199550010000012341000012345");
  nota.SetNumero(1234);
  nota.SetDataHoraCriacaoEmbrcador("2024-01-02 10:11:12");
  nota.SetClassificacaoNFe(ClassificacaoNFe::NaoRevenda);
  nota.SetModalidadeFrete(ModalidadePagamentoFrete::A_Pagar);
  nota.SetSituacaoNFeSefaz(SituacaoNFeSefaz::Denegada);
  // This amount has twenty digits, more than a double can hold exactly, so it survives only if the
  // decimal is carried as text or in exact form.
  nota.SetValor(std::make_unique<TXSDecimal>("123456789012345678.90"));
  nota.SetPesoBruto(std::make_unique<TXSDecimal>("0"));
  nota.SetEmitente(pessoa("11111111000111"));
  nota.SetDestinatario(pessoa("22222222000122"));
  nota.SetExpedidor(pessoa("11111111000111"));  // the same firm, another object
  nota.SetRecebedor(pessoa("33333333000133"));
  nota.SetTomador(pessoa("22222222000122"));
  auto transportador = std::make_unique<Empresa3>();
  transportador->SetRazaoSocial("Transportes Ribeirão Ltda.");
  nota.SetTransportador(std::move(transportador));
  auto canhoto = std::make_unique<Canhoto2>();
  canhoto->SetSituacaoDigitalizacaoCanhoto(SituacaoDigitalizacaoCanhoto::AgAprovocao);
  canhoto->SetProtocolo(-1);
  nota.SetCanhoto(std::move(canhoto));
  ArrayOfVolume volumes;
  volumes.push_back(std::make_unique<Volume2>());
  volumes.push_back(std::make_unique<Volume2>());
  volumes[1]->SetPesoBruto(std::make_unique<TXSDecimal>("12.340"));
  nota.SetVolumes(std::move(volumes));
  // An empty array that has been set differs from one never touched: it is written as the empty
  // element Produtos, which the pieces below look for.
  nota.SetProdutos({});
  // Assigning null still marks the member as specified. The flag has to survive the round trip
  // although there is no object, as the checks on Veiculo further down require.
  nota.SetVeiculo(nullptr);

  const std::string xml = Xml(nota);
  // The pieces include names in the wire's own spelling, such as DataHoraCriacaoEmbrcador and
  // AgAprovocao; a corrected spelling would no longer match.
  for (const char* piece : {"<ns1:DataHoraCriacaoEmbrcador>2024-01-02 10:11:12</ns1:DataHoraCriacaoEmbrcador>",
                            "<ns1:ClassificacaoNFe>NaoRevenda</ns1:ClassificacaoNFe>",
                            "<ns1:ModalidadeFrete>A_Pagar</ns1:ModalidadeFrete>",
                            "<ns1:Valor>123456789012345678.90</ns1:Valor>", "<ns1:Produtos/>",
                            ">AgAprovocao</"})
    EXPECT_NE(xml.find(piece), std::string::npos) << piece;

  NotaFiscal5 back;
  ObjectFromXml(xml, back);
  // Comparing a second writing with the first covers members that have no check of their own, and
  // the set of specified names also catches a flag lost or gained on the way.
  EXPECT_EQ(Xml(back), xml);
  EXPECT_EQ(Specified(back), Specified(nota));
  EXPECT_EQ(back.Volumes().size(), 2u);
  // The trailing zero must be kept: "12.340" may not come back as "12.34".
  EXPECT_EQ(back.Volumes()[1]->PesoBruto()->NativeToXS(), "12.340");
  EXPECT_EQ(back.Canhoto()->Protocolo(), -1);
  EXPECT_EQ(back.Veiculo(), nullptr);
  EXPECT_TRUE(back.Veiculo_Specified());
  // The two members carry the same number, but reading must give each property its own object
  // rather than share one between them.
  EXPECT_NE(back.Emitente(), back.Expedidor());
  EXPECT_EQ(back.Expedidor()->CPFCNPJ(), "11111111000111");
}

TEST(CargasInvoice, EnvelopesAndDocumentsWithoutAMemberKeepItsFirstValueAndNoFlag) {
  const std::string vud = Ns("VUD.WebService");
  RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2 with;
  ObjectFromXml("<RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX xmlns=\"" + vud +
                    "\"><Objeto>AguardandoAprovacao</Objeto><Status>true</Status>"
                    "</RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX>",
                with);
  EXPECT_EQ(with.Objeto(), RetornoSolicitacaoCancelamento::AguardandoAprovacao);
  EXPECT_TRUE(with.Objeto_Specified());

  // With no Objeto in the reply the getter still returns Cancelada, the same value a real answer
  // could carry. A caller must therefore ask Objeto_Specified first, or this refusal, with Status
  // false, would look like a cancelled load.
  RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2 without;
  ObjectFromXml("<RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX xmlns=\"" + vud +
                    "\"><Mensagem>Carga já cancelada</Mensagem><Status>false</Status>"
                    "</RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX>",
                without);
  EXPECT_EQ(without.Objeto(), RetornoSolicitacaoCancelamento::Cancelada);
  EXPECT_FALSE(without.Objeto_Specified());
  EXPECT_EQ(Specified(without), (std::set<std::string>{"Mensagem", "Status"}));

  CTe3 cte;
  // Three enumerations are missing from this document. Their getters give the starting values, and
  // the set of specified names holds just the two elements that were present.
  ObjectFromXml("<CTe><Numero>77</Numero><TipoServico>Redespacho</TipoServico></CTe>", cte);
  EXPECT_EQ(cte.TipoCTE(), TipoCTE::Todos);
  EXPECT_EQ(cte.TipoModal(), TipoModal::Todos);
  EXPECT_EQ(cte.TipoAmbiente(), TipoAmbiente::Nenhum);
  EXPECT_EQ(Specified(cte), (std::set<std::string>{"Numero", "TipoServico"}));
}

}  // namespace nf::tms::cargas::test
