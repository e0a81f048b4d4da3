// The load service's data contracts as they travel: member order and flags,
// nil and omitted members, exact values, the wire's own spellings, whole
// trees freed once, and replies that set exactly the members they carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>

#include "CargasTestSupport.h"
#include "testkit/Raised.h"

namespace nf::tms::cargas::test {

using namespace soap;

// Namespaces shared by several tests. Having internal linkage as const objects, they stay private
// to this test program's source file; namespaces used within a single test are spelt in place
// through DataContractNs.
const std::string kFrota = Ns("Durudoz.ObjetosDeValor.Embarcador.Frota");
const std::string kPessoas = Ns("Durudoz.ObjetosDeValor.Embarcador.Pessoas");
const std::string kWsCarga = Ns("Durudoz.ObjetosDeValor.WebService.Carga");
const std::string kVud = Ns("VUD.WebService");

// ---- registration ------------------------------------------------------------

TEST(CargasRegistration, MemberAndElementClassShareTheXmlNameOfTheirNamespace) {
  // The two classes are held by reference, so a row copies no ClassInfo. The parent check below
  // depends on that, because it compares addresses.
  struct Case {
    const ClassInfo& member;
    const ClassInfo& element;
    const char* xml;
    std::string ns;
  };
  // The number at the end of a class name does not tell its role or its namespace. Empresa3 and
  // Empresa4 both travel as "Empresa", but the first lies with its element class Empresa in
  // kPessoas and the second with Empresa2 in another namespace, so each pair has to be listed by
  // hand.
  const Case cases[] = {
      {Marca2::StaticClassInfo(), Marca::StaticClassInfo(), "Marca", kFrota},
      {Empresa3::StaticClassInfo(), Empresa::StaticClassInfo(), "Empresa", kPessoas},
      {Empresa4::StaticClassInfo(), Empresa2::StaticClassInfo(), "Empresa", DataContractNs("Durudoz.ObjetosDeValor")},
      {Filial4::StaticClassInfo(), Filial2::StaticClassInfo(), "Filial",
       DataContractNs("Durudoz.ObjetosDeValor.Embarcador.Filial")},
      {Motorista5::StaticClassInfo(), Motorista2::StaticClassInfo(), "Motorista",
       DataContractNs("Durudoz.ObjetosDeValor")},
      {Protocolos3::StaticClassInfo(), Protocolos::StaticClassInfo(), "Protocolos",
       DataContractNs("Durudoz.ObjetosDeValor.Embarcador.Documentos")},
      {BookingStatusMaritme2::StaticClassInfo(), BookingStatusMaritme::StaticClassInfo(), "BookingStatusMaritme",
       kWsCarga},
      {RetornoOfArrayOfCargaCancelamentog6I2ue_Sm2::StaticClassInfo(),
       RetornoOfArrayOfCargaCancelamentog6I2ue_Sm::StaticClassInfo(), "RetornoOfArrayOfCargaCancelamentog6I2ue_Sm",
       kVud},
      {Veiculo4::StaticClassInfo(), Veiculo2::StaticClassInfo(), "Veiculo", kFrota},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member.name);
    const XSTypeEntry* m = RemClassRegistry().FindClass(c.member);
    const XSTypeEntry* e = RemClassRegistry().FindClass(c.element);
    // Both entries are dereferenced below, so a missing registration must end the test here.
    // ASSERT leaves the whole test, not just this row, so later rows are not reported then.
    ASSERT_TRUE(m && e);
    EXPECT_NE(m, e);
    // An entry has two names: the registered one is the class name with its number, such as
    // "Marca2", while XmlName() gives what is written on the wire, "Marca".
    EXPECT_EQ(m->name, c.member.name);
    EXPECT_EQ(m->XmlName(), c.xml);
    EXPECT_EQ(e->XmlName(), c.xml);
    EXPECT_EQ(m->ns, c.ns);
    EXPECT_EQ(e->ns, c.ns);
    // The element class must derive from exactly this member class. The comparison is by address,
    // so a like-named class from another namespace would not pass.
    EXPECT_EQ(e->cls->parent, &c.member);
    // The counts must agree, so the element class brings no members of its own. Names are not
    // compared here; the Cliente test below checks that the written text is equal.
    EXPECT_TRUE(e->cls->props.size() == c.member.props.size());
  }
  // Like-named types of different namespaces stay apart (in the load
  // service's own registrations: the invoice service has namesakes).
  TRemotableTypeRegistry load;
  // A registry of its own, filled by this one call, keeps the counts below independent of whatever
  // else the program has put into the shared registry.
  RegisterICargasTypes(load);
  // Looking up by namespace and XML name gives both classes of a pair, in registration order: the
  // member class at index 0, the element class at index 1. Empresa4 and Empresa2 share the XML
  // name but not the namespace, so the size stays 2.
  auto empresas = load.Find(kPessoas, "Empresa", Kind::Class);
  ASSERT_EQ(empresas.size(), 2u);
  EXPECT_EQ(empresas[0]->cls, &Empresa3::StaticClassInfo());
  EXPECT_EQ(empresas[1]->cls, &Empresa::StaticClassInfo());
}

TEST(CargasRegistration, EachClassPairIsFollowedByTheItemNamesOfItsArrays) {
  const auto& entries = RemClassRegistry().Entries();
  auto at = std::find_if(entries.begin(), entries.end(),
                         [](const XSTypeEntry& e) { return e.cls == &GrupoPessoa2::StaticClassInfo(); });
  // The iterator must be known to be valid before the entry after it is read. The next line then
  // demands that the pair lies side by side, member class first.
  ASSERT_NE(at, entries.end());
  EXPECT_EQ((at + 1)->cls, &GrupoPessoa::StaticClassInfo());
  const auto& props = RemClassRegistry().ExternalPropNames();
  std::vector<std::string> grupo;
  // Filtering by class keeps the order of registration, so comparing the vectors checks the order
  // of the two array members as well as their item names.
  for (const auto& p : props)
    if (p.cls == &GrupoPessoa2::StaticClassInfo()) grupo.push_back(p.prop + " " + p.info);
  EXPECT_EQ(grupo, (std::vector<std::string>{"ModelosVeiculares [ArrayItemName=\"ModeloVeicular\"]",
                                             "TiposOperacaoes [ArrayItemName=\"TipoOperacao\"]"}));
  struct Item {
    const ClassInfo& cls;
    const char* prop;
    const char* item;
  };
  // The item name is the element written for one entry of the array. It may be a simple type name
  // such as "int", a class's XML name such as "Veiculo" for Reboques, or the same word as the
  // member itself, as with Stage.
  const Item items[] = {
      {Cliente2::StaticClassInfo(), "Cidades", "anyType"},
      {Cliente2::StaticClassInfo(), "Subareas", "SubareaCliente"},
      {PaginacaoOfint2::StaticClassInfo(), "Itens", "int"},
      {Veiculo3::StaticClassInfo(), "Reboques", "Veiculo"},
      {RetornoOfArrayOfstringuHEDJ7Dj2::StaticClassInfo(), "Objeto", "string"},
      {Pedido5::StaticClassInfo(), "Stage", "Stage"},
  };
  for (const auto& i : items) EXPECT_EQ(RemClassRegistry().ArrayItemName(i.cls, i.prop), i.item) << i.prop;
}

TEST(CargasRegistration, EnumerationsAndArraysLieInTheirOwnNamespaces) {
  struct Case {
    const TypeDesc& type;
    const char* name;
    const char* xml;
    std::string ns;
  };
  // Arrays of simple types lie in the common WCF arrays namespace, while arrays of contract
  // classes lie in a contract namespace. ArrayOfStage and ArrayOfVeiculo show that two such arrays
  // need not share one.
  const Case cases[] = {
      {TypeOf<TipoPessoa>(), "TipoPessoa", "TipoPessoa", DataContractNs("Durudoz.Enumeradores")},
      {TypeOf<TipoContaBanco>(), "TipoContaBanco", "TipoContaBanco",
       DataContractNs("Durudoz.ObjetosDeValor.Embarcador.Enumeradores")},
      {TypeOf<ArrayOfanyType>(), "ArrayOfanyType", "ArrayOfanyType", kWcfArraysNs},
      {TypeOf<ArrayOfint>(), "ArrayOfint", "ArrayOfint", kWcfArraysNs},
      {TypeOf<ArrayOfVeiculo>(), "ArrayOfVeiculo", "ArrayOfVeiculo",
       DataContractNs("Durudoz.ObjetosDeValor.WebService.Rest")},
      {TypeOf<ArrayOfStage>(), "ArrayOfStage", "ArrayOfStage",
       DataContractNs("Durudoz.ObjetosDeValor.WebService.Rest.Castrela")},
      {TypeOf<ArrayOfPedido>(), "ArrayOfPedido", "ArrayOfPedido", kWsCarga},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Enumerations and arrays have no ClassInfo in these rows, so they are looked up by their
    // TypeDesc instead of through FindClass.
    const XSTypeEntry* e = RemClassRegistry().FindType(c.type);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, c.name);
    EXPECT_EQ(e->XmlName(), c.xml);
    EXPECT_EQ(e->ns, c.ns);
  }
}

// ---- wire order, nil and omitted members ------------------------------------

TEST(CargasWire, BookingRecordsWriteEveryRequiredMemberInSchemaOrder) {
  // The setters happen to be called in wire order here, so this text alone does not show that
  // order is independent of assignment. The Proprietario2 cases below assign out of order for
  // that.
  BookingContainerDetails2 d;
  d.SetEmptyGate(std::make_unique<TXSDateTime>("2024-03-01T08:00:00"));
  d.SetTerminalName("Terminal Sul");
  d.SetContainerAtCY(std::make_unique<TXSDateTime>("2024-03-02T09:30:00"));
  d.SetContainerNumber("MSCU1234567");
  // An empty text is still a value: it is written as the empty element <ns1:SealNumber/>, not left
  // out and not marked nil.
  d.SetSealNumber("");
  d.SetEmptyGateInDestination(std::make_unique<TXSDateTime>("2024-03-09T17:45:00"));
  const std::string ns = "xmlns:ns1=\"" + kWsCarga + "\"";
  // The whole document is compared, so this also fixes the prefix and where it is declared: ns1 is
  // bound once on the root and the members reuse it, because they lie in the same namespace.
  EXPECT_EQ(Xml(d), "<ns1:BookingContainerDetails " + ns +
                        "><ns1:EmptyGate>2024-03-01T08:00:00</ns1:EmptyGate>"
                        "<ns1:TerminalName>Terminal Sul</ns1:TerminalName>"
                        "<ns1:ContainerAtCY>2024-03-02T09:30:00</ns1:ContainerAtCY>"
                        "<ns1:ContainerNumber>MSCU1234567</ns1:ContainerNumber><ns1:SealNumber/>"
                        "<ns1:EmptyGateInDestination>2024-03-09T17:45:00</ns1:EmptyGateInDestination>"
                        "</ns1:BookingContainerDetails>");

  // Required members are written also when they were never assigned: empty
  // texts, and date-times that hold nothing (not nillable), as empty elements.
  struct Case {
    // Factories returning the base pointer let one table hold unrelated classes. Each row gets a
    // fresh object to which nothing has been assigned.
    std::function<std::unique_ptr<TRemotable>()> make;
    std::vector<std::string> children;
  };
  const Case cases[] = {
      {[] { return std::make_unique<BookingStatusMaritme2>(); },
       {"StatusCode", "StatusDateTime", "UTCTimeDifference", "StatusLocation", "StatusRemarks"}},
      {[] { return std::make_unique<BookingStatusAir2>(); },
       {"StatusCode", "StatusDateTime", "UTCTimeDifference", "StatusLocation"}},
      {[] { return std::make_unique<BookingPortage2>(); }, {"Freight", "RoutingInformation", "CargoDetails"}},
      {[] { return std::make_unique<BookingContainer2>(); }, {"ContainerDetails"}},
  };
  for (const auto& c : cases) {
    auto obj = c.make();
    SCOPED_TRACE(obj->ClassType().name);
    // ChildNames returns a sequence, so a member that is missing, extra or out of order fails the
    // comparison, whatever its content.
    EXPECT_EQ(ChildNames(Xml(*obj)), c.children);
  }
  // The three parts of an empty portage record travel as nil.
  const std::string portage = Xml(BookingPortage2());
  // The nil attribute belongs to the schema instance namespace, which is not yet bound at this
  // point. It is therefore declared on the element itself, as ns2, since ns1 is taken by the
  // contract's namespace.
  EXPECT_NE(portage.find("<ns1:Freight xmlns:ns2=\"" + std::string(kXsi) + "\" ns2:nil=\"true\"/>"), std::string::npos)
      << portage;
  EXPECT_EQ(ChildNames(portage).size(), 3u);
}

TEST(CargasWire, OptionalMembersAreWrittenOnlyOnceAssignedAndNilOnlyWhereNillable) {
  // The start tag is left open on purpose, so that a row can finish it as an empty element with
  // "/>" or go on with ">" and children.
  const std::string open = "<ns1:Proprietario xmlns:ns1=\"" + kFrota + "\"";
  const std::string nil = " xmlns:ns2=\"" + std::string(kXsi) + "\" ns2:nil=\"true\"/>";
  struct Case {
    const char* name;
    std::function<void(Proprietario2&)> set;
    std::string xml;
  };
  // Writing depends on the assigned flag and not on the value: an empty text or the first
  // enumeration value is written once set. A null pointer is where nillable matters:
  // FornecedorValePedagio becomes a nil element, whereas ValorValePedagio disappears although it
  // was assigned.
  const Case cases[] = {
      {"nothing assigned", [](Proprietario2&) {}, open + "/>"},
      {"empty text", [](Proprietario2& p) { p.SetCIOT(""); }, open + "><ns1:CIOT/></ns1:Proprietario>"},
      {"no object in a nillable member", [](Proprietario2& p) { p.SetFornecedorValePedagio(nullptr); },
       open + "><ns1:FornecedorValePedagio" + nil + "</ns1:Proprietario>"},
      {"no decimal in a member that is not nillable", [](Proprietario2& p) { p.SetValorValePedagio(nullptr); },
       open + "/>"},
      {"the first enumeration value", [](Proprietario2& p) { p.SetTipoTACVeiculo(TipoProprietarioVeiculo::TACAgregado); },
       open + "><ns1:TipoTACVeiculo>TACAgregado</ns1:TipoTACVeiculo></ns1:Proprietario>"},
      {"an empty object of another namespace",
       [](Proprietario2& p) { p.SetTransportadorTerceiro(std::make_unique<Empresa3>()); },
       open + "><ns1:TransportadorTerceiro/></ns1:Proprietario>"},
      {"members in their order, not in assignment order",
       [](Proprietario2& p) {
         // CNPJ is set before Ativo and CIOT last, yet Ativo and CIOT come first in their
         // elements. TransportadorTerceiro itself carries the owner's ns1, but its children belong
         // to kPessoas, so ns2 is declared anew on each of them. Ativo is false and still written,
         // because it was assigned.
         auto e = std::make_unique<Empresa3>();
         e->SetCNPJ("12345678000199");
         e->SetAtivo(false);
         p.SetTransportadorTerceiro(std::move(e));
         p.SetValorValePedagio(std::make_unique<TXSDecimal>("150.00"));
         p.SetCIOT("123");
       },
       open + "><ns1:CIOT>123</ns1:CIOT><ns1:TransportadorTerceiro><ns2:Ativo xmlns:ns2=\"" + kPessoas +
           "\">false</ns2:Ativo><ns2:CNPJ xmlns:ns2=\"" + kPessoas +
           "\">12345678000199</ns2:CNPJ></ns1:TransportadorTerceiro>"
           "<ns1:ValorValePedagio>150.00</ns1:ValorValePedagio></ns1:Proprietario>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each row is needed because assigned flags do not go back: a reused one
    // would also write the members set by earlier rows.
    Proprietario2 p;
    c.set(p);
    EXPECT_EQ(Xml(p), c.xml);
  }
  // A flag, once set, stays set.
  Proprietario2 p;
  p.SetCIOT("x");
  p.SetCIOT("");
  EXPECT_TRUE(p.CIOT_Specified());
  EXPECT_FALSE(p.NumeroCompraValePedagio_Specified());
}

TEST(CargasWire, AnElementClassWritesExactlyLikeItsMemberClass) {
  Cliente c;
  c.SetNome("Frigorífico Boa Vista");
  // The value -23.5 has an exact binary form, so the text does not depend on rounding. Latitude is
  // set after Nome but written before it.
  c.SetLatitude(-23.5);
  Cliente2 m;
  m.SetNome("Frigorífico Boa Vista");
  m.SetLatitude(-23.5);
  EXPECT_EQ(Xml(c), Xml(m));
  EXPECT_EQ(ChildNames(Xml(c)), (std::vector<std::string>{"Latitude", "Nome"}));
}

// ---- exact values ----------------------------------------------------------------

TEST(CargasValues, SixtyFourBitProtocolsSurviveTheRoundTrip) {
  // These are the values where a narrower path would break: 2^31 no longer fits a signed 32-bit
  // integer, and 2^53 + 1 = 9007199254740993 would turn into 9007199254740992 on a way through
  // double. The two limits cover the ends of the range.
  const int64_t values[] = {0, int64_t{1} << 31, (int64_t{1} << 53) + 1, std::numeric_limits<int64_t>::max(),
                            std::numeric_limits<int64_t>::min()};
  for (int64_t v : values) {
    SCOPED_TRACE(v);
    Protocolos3 p;
    p.SetProtocolo(v);
    const std::string xml = Xml(p);
    // The surrounding ">" and "<" make the match cover the complete element text. A bare "0" could
    // otherwise be found among unrelated characters of the document.
    EXPECT_NE(xml.find(">" + std::to_string(v) + "<"), std::string::npos) << xml;
    Protocolos3 back;
    ObjectFromXml(xml, back);
    EXPECT_EQ(back.Protocolo(), v);
    EXPECT_TRUE(back.Protocolo_Specified());
  }
  Protocolos3 tooBig;
  // The number is the largest int64_t plus one. It must raise an error that names the text and the
  // element, and not wrap round to a negative protocol.
  EXPECT_EQ(testkit::Raised<ESOAPDomConvertError>([&] {
              ObjectFromXml("<Protocolos><Protocolo>9223372036854775808</Protocolo></Protocolos>", tooBig);
            }),
            "'9223372036854775808' is not a valid long value (element Protocolo)");
}

TEST(CargasValues, DecimalsKeepEveryDigit) {
  // The first value has 40 significant digits, far more than a double holds, and the third is too
  // large for 64 bits. "0.10" checks that the closing zero survives, which a numeric conversion
  // would drop.
  const char* values[] = {"12345678901234567890.12345678901234567890", "-0.000000000000000000001",
                          "99999999999999999999999", "0.10"};
  for (const char* v : values) {
    SCOPED_TRACE(v);
    Lote2 l;
    l.SetQuantidadeLote(std::make_unique<TXSDecimal>(v));
    const std::string xml = Xml(l);
    EXPECT_NE(xml.find(std::string(">") + v + "<"), std::string::npos) << xml;
    Lote2 back;
    ObjectFromXml(xml, back);
    ASSERT_NE(back.QuantidadeLote(), nullptr);
    // The text is compared, not a number, so two spellings of an equal value, such as 0.1 and
    // 0.10, count as different.
    EXPECT_EQ(back.QuantidadeLote()->NativeToXS(), v);
  }
}

// ---- the wire's own spellings ------------------------------------------------

TEST(CargasValues, MisspeltNamesAndAccentedValuesTravelByteExact) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TRemotable>()> make;
    std::string bytes;  // as it must appear in the UTF-8 document
  };
  const Case cases[] = {
      {"Numero twice",
       [] {
         auto p = std::make_unique<Pessoa2>();
         p->SetExigirNumeroNumeroReferenciaCliente(true);
         return p;
       },
       "<ns1:ExigirNumeroNumeroReferenciaCliente>true</ns1:ExigirNumeroNumeroReferenciaCliente>"},
      {"underscore",
       [] {
         auto e = std::make_unique<Empresa4>();
         e->SetInscricao_ST("123");
         return e;
       },
       "<ns1:Inscricao_ST>123</ns1:Inscricao_ST>"},
      {"Operacaoes",
       [] {
         auto g = std::make_unique<GrupoPessoa2>();
         // The array member keeps the owner's namespace, but its item is written in the namespace
         // of TipoOperacao, hence the ns2 declaration on the item. The item has no members set and
         // so becomes an empty element.
         ArrayOfTipoOperacao ops;
         ops.push_back(std::make_unique<TipoOperacao2>());
         g->SetTiposOperacaoes(std::move(ops));
         return g;
       },
       "<ns1:TiposOperacaoes><ns2:TipoOperacao xmlns:ns2=\"" +
           DataContractNs("Durudoz.ObjetosDeValor.Embarcador.Carga") + "\"/></ns1:TiposOperacaoes>"},
      {"Sitaucao",
       [] {
         auto f = std::make_unique<Filiais2>();
         // Here the value carries the odd spelling, while the element name Situacao does not.
         // Correcting either one in the code would change what travels.
         f->SetSituacao(SituacaoFilial::SemSitaucao);
         return f;
       },
       "<ns1:Situacao>SemSitaucao</ns1:Situacao>"},
      {"Recibido",
       [] {
         auto f = std::make_unique<Filiais2>();
         f->SetSituacao(SituacaoFilial::RecibidoDeMRDR);
         return f;
       },
       "<ns1:Situacao>RecibidoDeMRDR</ns1:Situacao>"},
      {"c cedilla",
       [] {
         auto d = std::make_unique<DadosBancarios2>();
         d->SetTipoContaBanco(TipoContaBanco::Poupanca);
         return d;
       },
       "<ns1:TipoContaBanco>Poupan\xC3\xA7" "a</ns1:TipoContaBanco>"},
      {"small first letter",
       [] {
         auto p = std::make_unique<Pessoa2>();
         p->SetParametroRateioFormulaExclusivo(ParametroRateioFormula::porFracionadaMetroCubico);
         return p;
       },
       "<ns1:ParametroRateioFormulaExclusivo>porFracionadaMetroCubico</ns1:ParametroRateioFormulaExclusivo>"},
      {"Maritme",
       [] { return std::make_unique<BookingStatusMaritme2>(); }, "<ns1:BookingStatusMaritme "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto obj = c.make();
    const std::string xml = Xml(*obj);
    // The fragment is searched for, not compared with the whole document, so a row states just the
    // bytes it is about. The last row ends in a space because the namespace declaration follows
    // the root's name.
    EXPECT_NE(xml.find(c.bytes), std::string::npos) << xml;
    // And back into the same member.
    auto back = obj->ClassType().create();
    // The new object has the same class as the one written. Writing it again and comparing the
    // texts shows that the value reached the same member, without the table having to name a
    // getter: a value lost in reading would be missing from the second text.
    ObjectFromXml(xml, *back);
    EXPECT_EQ(Xml(*back), xml);
  }
  DadosBancarios2 d;
  // C3 A7 is the UTF-8 form of the c with cedilla. The literal is split before the "a" because a
  // hex escape takes in as many hex digits as follow, and "a" is one of them.
  ObjectFromXml("<DadosBancarios><TipoContaBanco>Poupan\xC3\xA7" "a</TipoContaBanco></DadosBancarios>", d);
  EXPECT_EQ(d.TipoContaBanco(), TipoContaBanco::Poupanca);
  // The wire name is the value: no other spelling is taken for it.
  DadosBancarios2 other;
  // The enumerator is written without the cedilla because it is a C++ name. That spelling is not
  // accepted from the wire, and the error names the value, the enumeration and the element.
  EXPECT_EQ(testkit::Raised<ESOAPDomConvertError>([&] {
              ObjectFromXml("<DadosBancarios><TipoContaBanco>Poupanca</TipoContaBanco></DadosBancarios>", other);
            }),
            "'Poupanca' is not a value of enumeration TipoContaBanco (element TipoContaBanco)");
}

// ---- ownership ------------------------------------------------------------------------

class CargasOwnership : public ::testing::Test {
protected:
  // The list of freed labels outlives a single test, so it must be emptied first or the exact
  // comparisons below would include earlier entries.
  void SetUp() override { freed.clear(); }
};

TEST_F(CargasOwnership, FreeingAPersonFreesItsWholeTreeOnceInMemberOrder) {
  // T makes an object that puts its label into freed when it is destroyed. Each part is moved into
  // its owner, which leaves the local pointers empty, so pessoa ends up as the sole owner of the
  // tree.
  auto pessoa = T<Pessoa2>("pessoa");
  auto dados = T<DadosBancarios2>("dados");
  dados->SetBanco(T<Banco2>("banco"));
  auto portador = T<Pessoa2>("portador");
  portador->SetEndereco(T<Endereco2>("endereco do portador"));
  dados->SetPortadorConta(std::move(portador));
  pessoa->SetDadosBancarios(std::move(dados));
  auto endereco = T<Endereco2>("endereco");
  auto cidade = T<Localidade2>("cidade");
  cidade->SetPais(T<Pais2>("pais"));
  cidade->SetRegiao(T<Regiao2>("regiao"));
  endereco->SetCidade(std::move(cidade));
  endereco->SetDadosComplementares(T<EnderecoDadosComplementares2>("complementares"));
  pessoa->SetEndereco(std::move(endereco));
  auto grupo = T<GrupoPessoa2>("grupo");
  ArrayOfModeloVeicular modelos;
  modelos.push_back(T<ModeloVeicular2>("modelo 1"));
  modelos.push_back(nullptr);  // an empty slot is passed over
  modelos.push_back(T<ModeloVeicular2>("modelo 2"));
  grupo->SetModelosVeiculares(std::move(modelos));
  ArrayOfTipoOperacao operacoes;
  operacoes.push_back(T<TipoOperacao2>("operacao"));
  grupo->SetTiposOperacaoes(std::move(operacoes));
  pessoa->SetGrupoPessoa(std::move(grupo));
  pessoa->SetMesoRegiao(T<MesoRegiao2>("meso"));

  pessoa.reset();
  // The order is depth first: an owner's label comes before those of its members, and one member's
  // whole branch is finished before the next begins. So "endereco do portador" precedes
  // "endereco", and the null slot between the two models leaves no entry.
  EXPECT_EQ(freed, (std::vector<std::string>{"pessoa", "dados", "banco", "portador", "endereco do portador",
                                             "endereco", "cidade", "pais", "regiao", "complementares", "grupo",
                                             "modelo 1", "modelo 2", "operacao", "meso"}));
}

TEST_F(CargasOwnership, ArraysAreFreedBeforeObjectMembersAndTrailersOfTrailersWithThem) {
  // The branch comes before the orders on the wire, but the orders go first.
  auto completa = T<CargaIntegracaoCompleta2>("carga");
  // The branch is also assigned before the orders, so neither wire order nor assignment order can
  // explain why it is freed last.
  completa->SetFilial(T<Filial4>("filial"));
  ArrayOfPedido pedidos;
  pedidos.push_back(T<Pedido7>("pedido 1"));
  pedidos.push_back(T<Pedido7>("pedido 2"));
  completa->SetPedidos(std::move(pedidos));
  completa.reset();
  EXPECT_EQ(freed, (std::vector<std::string>{"carga", "pedido 1", "pedido 2", "filial"}));

  // The same list is used for a second tree in this test, so the labels of the first must go.
  freed.clear();
  auto cavalo = T<Veiculo3>("cavalo");
  auto reboque = T<Veiculo3>("reboque");
  ArrayOfVeiculo doReboque;
  doReboque.push_back(T<Veiculo3>("dolly"));
  reboque->SetReboques(std::move(doReboque));
  ArrayOfVeiculo reboques;
  reboques.push_back(std::move(reboque));
  reboques.push_back(T<Veiculo3>("segundo reboque"));
  cavalo->SetReboques(std::move(reboques));
  cavalo.reset();
  // The dolly belongs to the first trailer and is freed with it, before the second trailer of the
  // tractor is reached.
  EXPECT_EQ(freed, (std::vector<std::string>{"cavalo", "reboque", "dolly", "segundo reboque"}));
}

TEST_F(CargasOwnership, AChainOfBorderCrossingsIsFreedToItsEnd) {
  auto first = T<Fronteira2>("0");
  // This pointer only borrows: each crossing is owned by the one before it and the first by the
  // local variable. It must not be used after first is reset.
  Fronteira2* last = first.get();
  for (int i = 1; i < 200; ++i) {
    last->SetFronteiraOutroLado(T<Fronteira2>(std::to_string(i)));
    last = last->FronteiraOutroLado();
  }
  last->SetLocalidade(T<Localidade2>("localidade"));
  first.reset();
  // The chain has 200 crossings, "0" to "199", and the place hung on the last one makes 201
  // entries. The size is asserted first because the next lines index up to 200.
  ASSERT_EQ(freed.size(), 201u);
  EXPECT_EQ(freed[199], "199");
  EXPECT_EQ(freed[200], "localidade");
}

TEST_F(CargasOwnership, ASetterTakesTheNewObjectOverAndFreesTheOneItReplaces) {
  DadosBancarios2 d;
  d.SetBanco(T<Banco2>("primeiro"));
  d.SetBanco(T<Banco2>("segundo"));
  // The first object is already gone while d still lives, so the setter itself frees it and does
  // not leave that to the owner's destructor.
  EXPECT_EQ(freed, (std::vector<std::string>{"primeiro"}));
  EXPECT_TRUE(d.Banco_Specified());
  // Assigning null frees the held object but counts as an assignment, so the flag stays set. Code
  // that wants to know whether there is a bank must test the pointer, not the flag.
  d.SetBanco(nullptr);
  EXPECT_EQ(freed, (std::vector<std::string>{"primeiro", "segundo"}));
  EXPECT_TRUE(d.Banco_Specified());
}

TEST_F(CargasOwnership, AReplyTreeIsFreedWithItsEnvelope) {
  // A client with its sub-areas and its any-type cities, inside a paging
  // envelope read from a reply: all of it goes with the envelope.
  const std::string reply =
      "<RetornoOfPaginacaoOfint51p1vPsU xmlns=\"" + kVud + "\" xmlns:a=\"" + kWcfArraysNs +
      "\"><Objeto><Itens><a:int>7</a:int><a:int>8</a:int></Itens><NumeroTotalDeRegistro>2</NumeroTotalDeRegistro>"
      "</Objeto><Status>true</Status></RetornoOfPaginacaoOfint51p1vPsU>";
  auto envelope = std::make_unique<RetornoOfPaginacaoOfint51p1vPsU2>();
  ObjectFromXml(reply, *envelope);
  ASSERT_NE(envelope->Objeto(), nullptr);
  // The items are copied into a plain vector so that they can be compared by value. They were read
  // from elements named after the item type, in the arrays namespace and not in that of the
  // envelope.
  EXPECT_EQ(std::vector<int32_t>(envelope->Objeto()->Itens().begin(), envelope->Objeto()->Itens().end()),
            (std::vector<int32_t>{7, 8}));
  envelope.reset();  // the sanitizer finds a page or an array left behind

  auto cliente = std::make_unique<Cliente2>();
  // Items of any type carry their own type in i:type. Its prefix d has to be bound to the XML
  // Schema namespace, and the type given there decides whether an item is read as text or as a
  // number below.
  ObjectFromXml("<Cliente xmlns:i=\"" + std::string(kXsi) + "\" xmlns:a=\"" + kWcfArraysNs +
                    "\" xmlns:d=\"http://www.w3.org/2001/XMLSchema\"><Cidades><a:anyType i:type=\"d:string\">São "
                    "Paulo</a:anyType><a:anyType i:type=\"d:int\">3550308</a:anyType></Cidades><Subareas>"
                    "<SubareaCliente><Codigo>1</Codigo></SubareaCliente><SubareaCliente><TipoSubarea>Balanca"
                    "</TipoSubarea></SubareaCliente></Subareas></Cliente>",
                *cliente);
  ASSERT_EQ(cliente->Cidades().size(), 2u);
  EXPECT_EQ(cliente->Cidades()[0].AsString(), "São Paulo");
  EXPECT_EQ(cliente->Cidades()[1].AsInt64(), 3550308);
  ASSERT_EQ(cliente->Subareas().size(), 2u);
  EXPECT_EQ(cliente->Subareas()[1]->TipoSubarea(), TipoTipoSubareaCliente::Balanca);
  // Flags belong to the single object: this item carries TipoSubarea alone and is not marked with
  // the Codigo that its neighbour has.
  EXPECT_EQ(Specified(*cliente->Subareas()[1]), (std::set<std::string>{"TipoSubarea"}));
}

// ---- replies ---------------------------------------------------------------------------

TEST(CargasReply, ReadingSetsTheFlagsOfExactlyTheMembersPresent) {
  // The reply mixes the cases that are easily confused: false and 0 as real values, a nil text, a
  // nil object, and an element, Novidade, that the class does not know.
  const std::string reply =
      "<Pessoa xmlns=\"" + kPessoas + "\" xmlns:i=\"" + kXsi +
      "\"><CPFCNPJ>12345678000199</CPFCNPJ><Cliente>false</Cliente><Codigo i:nil=\"true\"/>"
      "<DadosBancarios><Agencia>0001</Agencia><Banco><CodigoBanco>341</CodigoBanco></Banco></DadosBancarios>"
      "<Endereco i:nil=\"true\"/><ExigeAgendamento>true</ExigeAgendamento><Novidade>ignorado</Novidade>"
      "<RaioEmMetros>0</RaioEmMetros><TipoPessoa>Juridica</TipoPessoa></Pessoa>";
  Pessoa2 p;
  ObjectFromXml(reply, p);
  // Presence is what counts: the two nil members are flagged, as are false and 0, while the
  // unknown element is passed over without an error and adds nothing. A nil text reads as empty
  // and a nil object as null.
  EXPECT_EQ(Specified(p), (std::set<std::string>{"CPFCNPJ", "Cliente", "Codigo", "DadosBancarios", "Endereco",
                                                 "ExigeAgendamento", "RaioEmMetros", "TipoPessoa"}));
  EXPECT_EQ(p.CPFCNPJ(), "12345678000199");
  EXPECT_EQ(p.Codigo(), "");
  EXPECT_EQ(p.Endereco(), nullptr);
  EXPECT_TRUE(p.ExigeAgendamento());
  EXPECT_EQ(p.TipoPessoa(), TipoPessoa::Juridica);
  ASSERT_NE(p.DadosBancarios(), nullptr);
  EXPECT_EQ(Specified(*p.DadosBancarios()), (std::set<std::string>{"Agencia", "Banco"}));
  EXPECT_EQ(p.DadosBancarios()->Banco()->CodigoBanco(), "341");
  EXPECT_EQ(Specified(*p.DadosBancarios()->Banco()), (std::set<std::string>{"CodigoBanco"}));
  // Members absent from the reply keep their empty values.
  EXPECT_EQ(p.TipoFavorecidoCIOT(), TipoFavorecidoCIOT::Transportador);
  EXPECT_EQ(p.GrupoPessoa(), nullptr);
}

TEST(CargasReply, AnEnvelopeWithoutItsObjectLeavesTheObjectUnset) {
  struct Case {
    std::string xml;
    std::set<std::string> specified;
  };
  const std::string open = "<RetornoOfProtocolosVQbIXuKl xmlns=\"" + kVud + "\">";
  // The first row has no Objeto element at all. The second has an empty one, which still counts as
  // present and sets the flag.
  const Case cases[] = {
      {open + "<Mensagem>Carga não encontrada</Mensagem><Status>true</Status></RetornoOfProtocolosVQbIXuKl>",
       {"Mensagem", "Status"}},
      {open + "<CodigoMensagem>200</CodigoMensagem><DataRetorno>01/02/2024 10:00:00</DataRetorno><Objeto/>"
              "<Status>false</Status></RetornoOfProtocolosVQbIXuKl>",
       {"CodigoMensagem", "DataRetorno", "Objeto", "Status"}},
  };
  for (const auto& c : cases) {
    RetornoOfProtocolosVQbIXuKl2 r;
    ObjectFromXml(c.xml, r);
    EXPECT_EQ(Specified(r), c.specified);
  }
  RetornoOfProtocolosVQbIXuKl2 without;
  ObjectFromXml(cases[0].xml, without);
  EXPECT_EQ(without.Objeto(), nullptr);
  EXPECT_EQ(without.Mensagem(), "Carga não encontrada");

  // The object of a Boolean or integer envelope is never nil; a text
  // envelope's is.
  EXPECT_EQ(RetornoOfboolean2::StaticClassInfo().Find("Objeto")->flags, efOptional);
  EXPECT_EQ(RetornoOfint2::StaticClassInfo().Find("Objeto")->flags, efOptional);
  EXPECT_EQ(RetornoOfstring2::StaticClassInfo().Find("Objeto")->flags, efOptional | efNillable);
  RetornoOfboolean2 b;
  // Assigning false is enough to have the member written. The other members of the envelope were
  // not assigned, so Objeto is its single child.
  b.SetObjeto(false);
  EXPECT_EQ(ChildNames(Xml(b)), (std::vector<std::string>{"Objeto"}));
}

}  // namespace nf::tms::cargas::test
