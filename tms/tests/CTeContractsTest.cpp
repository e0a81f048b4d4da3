// The CT-e service's data contracts: what it registers (in a registry of its
// own, so that the totals are this service's alone), the XML names that only
// a namespace tells apart, the types it shares with the NF-e and load
// services compared member by member across the units, the values and
// spellings that must travel as they are, and whole CT-e trees written, read
// back and freed once.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <map>
#include <locale>
#include <set>
#include <sstream>

#include "tms/Registrations.h"
#include "tms/cargas/ICargas.h"
#include "tms/cte/ICTe.h"
#include "tms/cte/ICTeTypes.h"
#include "tms/nfe/INFe.h"
#include "tms/nfe/INFeTypes.h"
#include "tms/soap/SoapXml.h"
#include "tms/soap/TypeRegistry.h"
#include "tms/tests/CargasTestSupport.h"

namespace nf::tms::cte::test {

using namespace soap;
using namespace cargas::test;

namespace {

// These two contracts tell the CT-e classes apart: CTe3 and its element class CTe belong to the
// first, CTe4 and its element class CTe2 to the second. Both travel under the XML name CTe.
const char kEmbarcadorCTe[] = "Durudoz.ObjetosDeValor.Embarcador.CTe";
const char kWebServiceCTe[] = "Durudoz.ObjetosDeValor.WebService.CTe";

// Each of these three names the registration function of one service, so a type found through one
// of them was registered by that service and not by a neighbour with a type of the same name.
const TRemotableTypeRegistry& CTeTypes() { return Alone<&RegisterICTeTypes>(); }
const TRemotableTypeRegistry& NFeTypes() { return Alone<&nfe::RegisterINFeTypes>(); }
const TRemotableTypeRegistry& LoadTypes() { return Alone<&cargas::RegisterICargasTypes>(); }

// Expands a contract name through the same DataContractNs that RegisterTable uses for its rows, so
// the tests state which contract a type belongs to without repeating the full namespace text.
std::string In(const char* contract) { return DataContractNs(contract); }

}  // namespace

// Walks the entries in registration order and relies on that order: a class without a parent is a
// member class, and the very next entry must be the element class derived from it. A type
// registered between the two fails the parent check.
TEST(CTeRegistration, TheServiceRegistersItsStatedTotalsEachMemberClassBeforeItsElementClass) {
  size_t classes = 0, enums = 0, arrays = 0;
  std::map<std::string, std::string> elementOf;  // element class -> member class, where named otherwise
  const auto& entries = CTeTypes().Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    const XSTypeEntry& e = entries[i];
    if (e.kind == Kind::Class) {
      ++classes;
      // An element class has a parent and was already checked as entry i + 1 of its member class,
      // so it is only counted here.
      if (e.cls->parent) continue;
      // A member class: its XML name is its name without the number, and its
      // element class follows under the same name and namespace.
      EXPECT_EQ(e.XmlName(), WithoutNumber(e.name)) << e.name;
      // Fatal on purpose: a member class in the last position would make the next line read past
      // the end of the entries.
      ASSERT_LT(i + 1, entries.size());
      const XSTypeEntry& element = entries[i + 1];
      EXPECT_EQ(element.cls->parent, e.cls) << e.name;
      EXPECT_EQ(element.XmlName(), e.XmlName()) << e.name;
      EXPECT_EQ(element.ns, e.ns) << e.name;
      // The element class must list as many properties as its member class, so deriving it neither
      // adds nor loses any.
      EXPECT_EQ(element.cls->props.size(), e.cls->props.size()) << element.name;
      // Collects only the element classes that could not take the plain XML name. CTe3 is followed
      // by CTe, which equals the XML name and is left out; CTe4 is followed by CTe2, which is
      // recorded as CTe2 belonging to CTe4.
      if (element.name != e.XmlName()) elementOf[element.name] = e.name;
    } else if (e.kind == Kind::Enum) {
      ++enums;
      // An empty external name means the type's own name is its XML name, so exactly one
      // enumeration may carry a different one.
      EXPECT_EQ(e.externalName, e.name == "UnidadeMedida2" ? "UnidadeMedida" : "") << e.name;
    } else {
      ++arrays;
      EXPECT_TRUE(e.kind == Kind::Array || e.kind == Kind::Bytes) << e.name;
      // These three arrays lost the plain name to a namesake in another namespace. ArrayOfCTe2
      // must therefore be registered with the external name ArrayOfCTe, while an unnumbered array
      // has none.
      const bool numbered = e.name == "ArrayOfMotorista2" || e.name == "ArrayOfCTe2" || e.name == "ArrayOfObservacao2";
      EXPECT_EQ(e.externalName, numbered ? WithoutNumber(e.name) : "") << e.name;
    }
  }
  // The three counts add up to the total below: 238 + 62 + 49 = 349. Registering a new type means
  // raising its own count and the total together.
  EXPECT_EQ(classes, 238u);
  EXPECT_EQ(enums, 62u);
  EXPECT_EQ(arrays, 49u);
  EXPECT_EQ(entries.size(), 349u);
  EXPECT_EQ(CTeTypes().ExternalPropNames().size(), 53u);
  // The whole map is compared, so an additional renumbered element class fails here as surely as a
  // missing one.
  EXPECT_EQ(elementOf, (std::map<std::string, std::string>{{"CTe2", "CTe4"},
                                                           {"CTeComplementar2", "CTeComplementar4"},
                                                           {"Observacao2", "Observacao4"},
                                                           {"Motorista2", "Motorista4"},
                                                           {"CentroResultado2", "CentroResultado4"}}));

  // The operation-only types.
  EXPECT_EQ(CTeTypes().FindType(desc::TipoDocumentoRetorno)->ns, In("Durudoz.ObjetosDeValor.Embarcador.Enumeradores"));
  EXPECT_EQ(Values(desc::TipoDocumentoRetorno), (std::vector<std::string>{"Nenhum", "PDF", "XML", "Todos"}));
  EXPECT_EQ(CTeTypes().FindType(desc::ArrayOfTokenCte)->ns, In(kEmbarcadorCTe));
  // An array's items are declared as the element class, the one with the 2, and not as the member
  // class it derives from. Comparing addresses works because each class has one static ClassInfo.
  EXPECT_EQ(&desc::ArrayOfTokenCte.item().declaredClass(), &TokenCte2::StaticClassInfo());
  // The last three types live outside the service's own contracts: the stream body in the WCF
  // message namespace, and the arrays of plain strings and integers in the WCF arrays namespace.
  EXPECT_EQ(CTeTypes().FindType(desc::StreamBody)->ns, kWcfMessageNs);
  EXPECT_EQ(CTeTypes().FindType(desc::ArrayOfstring)->ns, kWcfArraysNs);
  EXPECT_EQ(CTeTypes().FindType(desc::ArrayOfint)->ns, kWcfArraysNs);

  // The item names, one of each kind.
  EXPECT_EQ(CTeTypes().ArrayItemName(CTe3::StaticClassInfo(), "ObservacoesFisco"), "Observacao");
  // Arrays of simple values name their items after the simple type, int here and string below,
  // where arrays of objects use the XML name of the item class.
  EXPECT_EQ(CTeTypes().ArrayItemName(CTe4::StaticClassInfo(), "ProtocolosDePedidos"), "int");
  EXPECT_EQ(CTeTypes().ArrayItemName(TipoOperacao2::StaticClassInfo(), "CNPJsDaOperacao"), "string");
  EXPECT_EQ(CTeTypes().ArrayItemName(DadosCTes2::StaticClassInfo(), "ListaCte"), "CTe");
  // The question may be put to either class of a pair: ArrayItemName climbs from the element class
  // to its parent, so a record made on the member class answers for both.
  EXPECT_EQ(CTeTypes().ArrayItemName(RetornoOfArrayOfSituacaoCTepIzbOyUQ2::StaticClassInfo(), "Objeto"),
            "SituacaoCTe");
  EXPECT_EQ(CTeTypes().ArrayItemName(ModalRodoviario2::StaticClassInfo(), "Motoristas"), "Motorista");
}

// The nine XML names registered in two namespaces, each for a type of its own.
TEST(CTeRegistration, EachOfTheNineTwoNamespaceNamesIsFoundByNamespaceAndName) {
  // One XML name with the two contracts that use it and the registered names expected in each. A
  // class row expects two names, member class and element class, where an enumeration or array row
  // expects one.
  struct Twice {
    const char* xml;
    Kind kind;
    const char* ns1;
    std::set<std::string> names1;
    const char* ns2;
    std::set<std::string> names2;
  };
  // The second set of the UnidadeMedida row is empty because the lookup also goes by kind: in that
  // contract the name belongs to a class, which a search for enumerations must not return.
  const Twice twice[] = {
      {"CTe", Kind::Class, kEmbarcadorCTe, {"CTe3", "CTe"}, kWebServiceCTe, {"CTe4", "CTe2"}},
      {"CTeComplementar", Kind::Class, kEmbarcadorCTe, {"CTeComplementar4", "CTeComplementar2"}, kWebServiceCTe,
       {"CTeComplementar3", "CTeComplementar"}},
      {"CentroResultado", Kind::Class, "Durudoz.ObjetosDeValor.Embarcador.ConfiguracaoContabil",
       {"CentroResultado3", "CentroResultado"}, "Durudoz.ObjetosDeValor.Embarcador.Financeiro",
       {"CentroResultado4", "CentroResultado2"}},
      {"Motorista", Kind::Class, "Durudoz.ObjetosDeValor", {"Motorista3", "Motorista"},
       "Durudoz.ObjetosDeValor.Embarcador.Carga", {"Motorista4", "Motorista2"}},
      {"Observacao", Kind::Class, kEmbarcadorCTe, {"Observacao3", "Observacao"}, "Durudoz.ObjetosDeValor.CTe",
       {"Observacao4", "Observacao2"}},
      {"UnidadeMedida", Kind::Enum, "Durudoz.Enumeradores", {"UnidadeMedida2"}, kEmbarcadorCTe, {}},
      {"ArrayOfCTe", Kind::Array, kEmbarcadorCTe, {"ArrayOfCTe2"}, kWebServiceCTe, {"ArrayOfCTe"}},
      {"ArrayOfMotorista", Kind::Array, "Durudoz.ObjetosDeValor", {"ArrayOfMotorista2"},
       "Durudoz.ObjetosDeValor.Embarcador.Carga", {"ArrayOfMotorista"}},
      {"ArrayOfObservacao", Kind::Array, "Durudoz.ObjetosDeValor.CTe", {"ArrayOfObservacao2"}, kEmbarcadorCTe,
       {"ArrayOfObservacao"}},
  };
  // Collects into a set, so the comparison does not depend on registration order. A namespace or
  // name that matches nothing gives an empty set, not an error.
  auto names = [](const char* ns, const char* xml, Kind kind) {
    std::set<std::string> out;
    for (const XSTypeEntry* e : CTeTypes().Find(In(ns), xml, kind)) out.insert(e->name);
    return out;
  };
  for (const Twice& t : twice) {
    // Puts the XML name into any failure message, since the two comparisons below are the same
    // lines for every row.
    SCOPED_TRACE(t.xml);
    EXPECT_EQ(names(t.ns1, t.xml, t.kind), t.names1);
    EXPECT_EQ(names(t.ns2, t.xml, t.kind), t.names2);
  }
  // The enumeration's namesake is a class.
  EXPECT_EQ(names(kEmbarcadorCTe, "UnidadeMedida", Kind::Class), (std::set<std::string>{"UnidadeMedida3", "UnidadeMedida"}));
  // The reverse of the empty set in the table: where the enumeration lives, no class may answer to
  // the name.
  EXPECT_TRUE(names("Durudoz.Enumeradores", "UnidadeMedida", Kind::Class).empty());
}

// Reads small hand-written documents and checks the class of every object built from an ambiguous
// name. The numbers do not follow a pattern, as Motorista3 belongs to the document but
// CentroResultado3 to the record, so the classes are spelled out place by place.
TEST(CTeRegistration, EachTwoNamespaceNameIsReadIntoTheClassItsPlaceDeclares) {
  RegisterSoapClients();
  const std::string cte = std::string("<Chave>") + "35261212345678000195570010000012341000012345</Chave>";
  // A CT-e record of the queries is never the shipper's CT-e document, even
  // when its answer names the other namespace's type.
  RetornoOfCTepIzbOyUQ2 record;
  // The prefix c is bound to the contract of CTe3, so the i:type attribute names the wrong class
  // for this property. The reader must keep to the declared CTe4, and still take the key, which is
  // written in CTe4's own namespace.
  ObjectFromXml("<RetornoOfCTepIzbOyUQ xmlns=\"" + In("VUD.WebService") +
                    "\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:c=\"" + In(kEmbarcadorCTe) +
                    "\"><Objeto i:type=\"c:CTe\"><Chave xmlns=\"" + In(kWebServiceCTe) +
                    "\">3526</Chave></Objeto></RetornoOfCTepIzbOyUQ>",
                record);
  // Fatal, since the lines below dereference the object; a reader that skipped the element would
  // otherwise crash the test instead of failing it.
  ASSERT_NE(record.Objeto(), nullptr);
  EXPECT_EQ(&record.Objeto()->ClassType(), &CTe4::StaticClassInfo());
  EXPECT_EQ(record.Objeto()->Chave(), "3526");
  // The opposite answer: its Objeto is declared as the shipper's document, and with no i:type at
  // all the property alone decides for CTe3.
  RetornoOfCTe_S2VakUsz2 document;
  ObjectFromXml("<RetornoOfCTe_S2VakUsz xmlns=\"" + In("VUD.WebService") + "\"><Objeto><Chave xmlns=\"" +
                    In(kEmbarcadorCTe) + "\">3527</Chave></Objeto></RetornoOfCTe_S2VakUsz>",
                document);
  ASSERT_NE(document.Objeto(), nullptr);
  EXPECT_EQ(&document.Objeto()->ClassType(), &CTe3::StaticClassInfo());
  EXPECT_EQ(document.Objeto()->Chave(), "3527");

  // The shipper's document: its complement, remarks, drivers and units.
  CTe3 sent;
  // Most elements inherit the default namespace of the root. Motorista has to redeclare it because
  // its class belongs to another contract, while Observacao and UnidadeMedida stay in the root's.
  // Leaving out that xmlns would put Nome in a namespace that is not Motorista3's.
  ObjectFromXml("<CTe xmlns=\"" + In(kEmbarcadorCTe) +
                    "\"><CTeComplementar><ChaveCTeComplementado>C1</ChaveCTeComplementado></CTeComplementar>"
                    "<ModalRodoviario><Motoristas><Motorista xmlns=\"" + In("Durudoz.ObjetosDeValor") +
                    "\"><Nome>José</Nome></Motorista></Motoristas></ModalRodoviario>"
                    "<ObservacoesContribuinte><Observacao><Texto>frágil</Texto></Observacao></ObservacoesContribuinte>"
                    "<QuantidadesCarga><QuantidadeCarga><Unidade>M3_ST</Unidade><UnidadeMedida><Codigo>3</Codigo>"
                    "</UnidadeMedida></QuantidadeCarga></QuantidadesCarga></CTe>",
                sent);
  ASSERT_NE(sent.CTeComplementar(), nullptr);
  EXPECT_EQ(&sent.CTeComplementar()->ClassType(), &CTeComplementar4::StaticClassInfo());
  EXPECT_EQ(sent.CTeComplementar()->ChaveCTeComplementado(), "C1");
  ASSERT_NE(sent.ModalRodoviario(), nullptr);
  ASSERT_EQ(sent.ModalRodoviario()->Motoristas().size(), 1u);
  EXPECT_EQ(&sent.ModalRodoviario()->Motoristas()[0]->ClassType(), &Motorista3::StaticClassInfo());
  EXPECT_EQ(sent.ModalRodoviario()->Motoristas()[0]->Nome(), "José");
  ASSERT_EQ(sent.ObservacoesContribuinte().size(), 1u);
  EXPECT_EQ(&sent.ObservacoesContribuinte()[0]->ClassType(), &Observacao3::StaticClassInfo());
  ASSERT_EQ(sent.QuantidadesCarga().size(), 1u);
  // Unidade holds the enumeration and UnidadeMedida, beside it in the same element, holds the
  // class. Both types have the XML name UnidadeMedida, so this element shows that the two kinds
  // are not mixed up.
  EXPECT_EQ(sent.QuantidadesCarga()[0]->Unidade(), UnidadeMedida2::M3_ST);
  ASSERT_NE(sent.QuantidadesCarga()[0]->UnidadeMedida(), nullptr);
  EXPECT_EQ(&sent.QuantidadesCarga()[0]->UnidadeMedida()->ClassType(), &UnidadeMedida3::StaticClassInfo());
  EXPECT_EQ(sent.QuantidadesCarga()[0]->UnidadeMedida()->Codigo(), 3);

  // The queried record: its drivers, remarks and result centres.
  CTe4 queried;
  // Contains CentroResultado twice, once directly in the record and once in its vehicle. A member
  // element takes the namespace of the class that declares it, so the vehicle's CentroResultado is
  // in the Frota contract while the Codigo inside it is in Financeiro, the contract of
  // CentroResultado4.
  ObjectFromXml("<CTe xmlns=\"" + In(kWebServiceCTe) + "\"><CentroResultado><CodigoIntegracao xmlns=\"" +
                    In("Durudoz.ObjetosDeValor.Embarcador.ConfiguracaoContabil") +
                    "\">CR-1</CodigoIntegracao></CentroResultado><Motoristas><Motorista xmlns=\"" +
                    In("Durudoz.ObjetosDeValor.Embarcador.Carga") +
                    "\"><Nome>Maria</Nome></Motorista></Motoristas><ObservacoesContribuinte><Observacao xmlns=\"" +
                    In("Durudoz.ObjetosDeValor.CTe") +
                    "\"><Descricao>obs</Descricao></Observacao></ObservacoesContribuinte><Veiculo><CentroResultado "
                    "xmlns=\"" + In("Durudoz.ObjetosDeValor.Embarcador.Frota") + "\"><Codigo xmlns=\"" +
                    In("Durudoz.ObjetosDeValor.Embarcador.Financeiro") + "\">9</Codigo></CentroResultado></Veiculo></CTe>",
                queried);
  ASSERT_NE(queried.CentroResultado(), nullptr);
  // The record's own centre is the ConfiguracaoContabil class, CentroResultado3; the vehicle's,
  // checked further down, is the Financeiro class, CentroResultado4. Exchanging them would go
  // unnoticed by element name alone.
  EXPECT_EQ(&queried.CentroResultado()->ClassType(), &CentroResultado3::StaticClassInfo());
  EXPECT_EQ(queried.CentroResultado()->CodigoIntegracao(), "CR-1");
  ASSERT_EQ(queried.Motoristas().size(), 1u);
  // Under the same element names as in the document above, the drivers here are Motorista4 and the
  // remarks Observacao4, since the record's arrays declare other item classes.
  EXPECT_EQ(&queried.Motoristas()[0]->ClassType(), &Motorista4::StaticClassInfo());
  EXPECT_EQ(queried.Motoristas()[0]->Nome(), "Maria");
  ASSERT_EQ(queried.ObservacoesContribuinte().size(), 1u);
  EXPECT_EQ(&queried.ObservacoesContribuinte()[0]->ClassType(), &Observacao4::StaticClassInfo());
  EXPECT_EQ(queried.ObservacoesContribuinte()[0]->Descricao(), "obs");
  ASSERT_NE(queried.Veiculo(), nullptr);
  ASSERT_NE(queried.Veiculo()->CentroResultado(), nullptr);
  EXPECT_EQ(&queried.Veiculo()->CentroResultado()->ClassType(), &CentroResultado4::StaticClassInfo());
  EXPECT_EQ(queried.Veiculo()->CentroResultado()->Codigo(), 9);

  // The two arrays of CT-es.
  EXPECT_EQ(&desc::ArrayOfCTe2.item().declaredClass(), &CTe3::StaticClassInfo());
  // The numbers run crosswise: ArrayOfCTe2 holds the documents, CTe3, and the unnumbered
  // ArrayOfCTe holds the records, CTe4. The two properties below must point at the matching array.
  EXPECT_EQ(&desc::ArrayOfCTe.item().declaredClass(), &CTe4::StaticClassInfo());
  EXPECT_EQ(DadosCTes2::StaticClassInfo().Find("ListaCte")->type, &desc::ArrayOfCTe2);
  EXPECT_EQ(PaginacaoOfCTepIzbOyUQ2::StaticClassInfo().Find("Itens")->type, &desc::ArrayOfCTe);
}

// Every type a Part calls identical to one of the NF-e or load service,
// compared across the units: XML name and namespace, values, members with
// their flags and item names, and member types by XML name and namespace.
class CTeIdentical : public ::testing::Test {};

// Takes bare class names and adds the namespaces itself, so one spelling can stand for a class in
// each unit. Each class goes together with the registry of its own service, and this unit's name
// comes first.
#define NF_FROM_NFE(ours, theirs) \
  SameClass(CTeTypes(), cte::ours::StaticClassInfo(), NFeTypes(), nfe::theirs::StaticClassInfo())
// The same comparison against the load service. Swapping the arguments would look for this unit's
// name among the load service's classes.
#define NF_FROM_LOAD(ours, theirs) \
  SameClass(CTeTypes(), cte::ours::StaticClassInfo(), LoadTypes(), cargas::theirs::StaticClassInfo())
// For enumerations and arrays, which are described by a TypeDesc object in the unit's desc
// namespace and have no ClassInfo of their own to compare.
#define NF_TYPE_FROM_NFE(ours, theirs) SameType(CTeTypes(), cte::desc::ours, NFeTypes(), nfe::desc::theirs)
#define NF_TYPE_FROM_LOAD(ours, theirs) SameType(CTeTypes(), cte::desc::ours, LoadTypes(), cargas::desc::theirs)

// Lists the element classes in pairs. The number at the end belongs to each unit and never
// travels, so a pair may differ in it as long as XML name, namespace and members agree.
TEST_F(CTeIdentical, TheCopiedClassesHaveTheirSourcesMembersWithThisUnitsTypes) {
  NF_FROM_NFE(RetornoOfboolean2, RetornoOfboolean2);
  NF_FROM_NFE(RetornoOfstring2, RetornoOfstring2);
  NF_FROM_NFE(DadosBancarios2, DadosBancarios2);
  NF_FROM_NFE(Anexo2, Anexo2);
  NF_FROM_NFE(MesoRegiao2, MesoRegiao2);
  NF_FROM_NFE(Schedule2, Schedule2);
  NF_FROM_NFE(Localidade2, Localidade2);
  NF_FROM_NFE(Regiao2, Regiao2);
  NF_FROM_NFE(Pais2, Pais2);
  NF_FROM_NFE(TipoContainer2, TipoContainer2);
  NF_FROM_NFE(TerminalPorto2, TerminalPorto2);
  NF_FROM_NFE(Porto2, Porto2);
  NF_FROM_NFE(EnderecoDadosComplementares2, EnderecoDadosComplementares2);
  NF_FROM_NFE(Endereco2, Endereco2);
  NF_FROM_NFE(Viagem2, Viagem2);
  NF_FROM_NFE(Navio2, Navio2);
  NF_FROM_NFE(Container2, Container2);
  // The first pair whose numbers differ: Empresa2 here is the NF-e service's Empresa3. Protocolos2
  // and Protocolos4 below are another such pair.
  NF_FROM_NFE(Empresa2, Empresa3);
  NF_FROM_NFE(Pessoa2, Pessoa2);
  NF_FROM_NFE(MotoristaContato2, MotoristaContato2);
  NF_FROM_NFE(Protocolos2, Protocolos4);
  NF_FROM_NFE(Certificado2, Certificado2);
  NF_FROM_NFE(Banco2, Banco2);
  NF_FROM_NFE(GrupoPessoa2, GrupoPessoa2);
  NF_FROM_NFE(TipoComunicacaoRastreador2, TipoComunicacaoRastreador2);
  NF_FROM_NFE(Equipamento2, Equipamento2);
  NF_FROM_NFE(Marca2, Marca2);
  NF_FROM_NFE(TecnologiaRastreador2, TecnologiaRastreador2);
  NF_FROM_NFE(Proprietario2, Proprietario2);
  NF_FROM_NFE(SegmentoVeiculo2, SegmentoVeiculo2);
  NF_FROM_NFE(Modelo2, Modelo2);
  NF_FROM_NFE(ComponenteAdicional2, ComponenteAdicional2);
  NF_FROM_NFE(Componente2, Componente2);
  NF_FROM_NFE(Veiculo2, Veiculo2);
  // Only the Financeiro centre is shared. CentroResultado2 of this unit is that centre's element
  // class too, but it is registered for another purpose than CentroResultado4, so the pair has to
  // be written out with its numbers.
  NF_FROM_NFE(CentroResultado4, CentroResultado2);
  NF_FROM_LOAD(TipoOperacao2, TipoOperacao2);
  NF_FROM_LOAD(DivisaoCapacidadeModeloVeicular2, DivisaoCapacidadeModeloVeicular2);
  NF_FROM_LOAD(ModeloVeicular2, ModeloVeicular2);
  NF_FROM_LOAD(UnidadeDeMedida2, UnidadeDeMedida2);
  NF_FROM_LOAD(Motorista4, Motorista6);
  NF_FROM_LOAD(ICMS2, ICMS2);
  NF_FROM_LOAD(FreteValor2, FreteValor2);
  NF_FROM_LOAD(ISS2, ISS2);
  // They are this unit's own classes: their members hold this unit's types,
  // renumbered where the numbers differ.
  EXPECT_EQ(&Motorista4::StaticClassInfo().Find("Transportador")->type->declaredClass(), &Empresa2::StaticClassInfo());
  // Follows the property's declared type to its class and compares addresses. A copy that still
  // pointed into the NF-e unit would have equal names and members but another ClassInfo, and only
  // this check would tell.
  EXPECT_EQ(&Veiculo2::StaticClassInfo().Find("CentroResultado")->type->declaredClass(),
            &CentroResultado4::StaticClassInfo());
  EXPECT_EQ(&Veiculo2::StaticClassInfo().Find("Transportador")->type->declaredClass(), &Empresa2::StaticClassInfo());
  // An array property is checked in two steps: first that it uses this unit's array descriptor,
  // then that the descriptor's items are this unit's Motorista4.
  EXPECT_EQ(Veiculo2::StaticClassInfo().Find("Motoristas")->type, &desc::ArrayOfMotorista);
  EXPECT_EQ(&desc::ArrayOfMotorista.item().declaredClass(), &Motorista4::StaticClassInfo());
  EXPECT_EQ(&Equipamento2::StaticClassInfo().Find("CentroResultado")->type->declaredClass(),
            &CentroResultado4::StaticClassInfo());
  EXPECT_EQ(&Proprietario2::StaticClassInfo().Find("TransportadorTerceiro")->type->declaredClass(),
            &Empresa2::StaticClassInfo());
}

// Enumerations first, then arrays. For the enumerations the order of the values matters besides
// their names, because a value is held as its ordinal.
TEST_F(CTeIdentical, TheSharedEnumerationsAndArraysHaveTheSameValuesAndItems) {
  NF_TYPE_FROM_LOAD(ModalPropostaMultimodal, ModalPropostaMultimodal);
  NF_TYPE_FROM_LOAD(TipoCobrancaMultimodal, TipoCobrancaMultimodal);
  NF_TYPE_FROM_LOAD(TipoPropostaMultimodal, TipoPropostaMultimodal);
  NF_TYPE_FROM_LOAD(TipoServicoMultimodal, TipoServicoMultimodal);
  // Both units number this enumeration alike, and in both it has to travel as UnidadeMedida.
  NF_TYPE_FROM_LOAD(UnidadeMedida2, UnidadeMedida2);
  NF_TYPE_FROM_LOAD(TipoModeloVeicularCarga, TipoModeloVeicularCarga);
  NF_TYPE_FROM_LOAD(TipoPagamento, TipoPagamento);
  NF_TYPE_FROM_LOAD(TipoTomador, TipoTomador);
  NF_TYPE_FROM_LOAD(TipoPropostaFeeder, TipoPropostaFeeder);
  NF_TYPE_FROM_LOAD(FormaAverbacaoCTE, FormaAverbacaoCTE);
  NF_TYPE_FROM_LOAD(Escolaridade, Escolaridade);
  NF_TYPE_FROM_LOAD(EstadoCivil, EstadoCivil);
  NF_TYPE_FROM_LOAD(OrgaoEmissorRG, OrgaoEmissorRG);
  NF_TYPE_FROM_LOAD(TipoMotorista, TipoMotorista);
  NF_TYPE_FROM_NFE(TipoContaBanco, TipoContaBanco);
  NF_TYPE_FROM_NFE(RegimeTributario, RegimeTributario);
  NF_TYPE_FROM_NFE(IndicadorIE, IndicadorIE);
  NF_TYPE_FROM_NFE(ParametroRateioFormula, ParametroRateioFormula);
  NF_TYPE_FROM_NFE(TipoEmissaoCTeDocumentos, TipoEmissaoCTeDocumentos);
  NF_TYPE_FROM_NFE(TipoFavorecidoCIOT, TipoFavorecidoCIOT);
  NF_TYPE_FROM_NFE(TipoPagamentoCIOT, TipoPagamentoCIOT);
  NF_TYPE_FROM_NFE(TipoPessoa, TipoPessoa);
  NF_TYPE_FROM_NFE(TipoPropriedadeContainer, TipoPropriedadeContainer);
  NF_TYPE_FROM_NFE(TipoEmbarcacao, TipoEmbarcacao);
  NF_TYPE_FROM_NFE(DirecaoViagemMultimodal, DirecaoViagemMultimodal);
  NF_TYPE_FROM_NFE(TipoParentesco, TipoParentesco);
  NF_TYPE_FROM_NFE(TipoComponenteFrete, TipoComponenteFrete);
  NF_TYPE_FROM_NFE(TipoVeiculo, TipoVeiculo);
  NF_TYPE_FROM_NFE(TipoProprietarioVeiculo, TipoProprietarioVeiculo);
  NF_TYPE_FROM_NFE(TipoCarroceria, TipoCarroceria);
  NF_TYPE_FROM_NFE(TipoPropriedadeVeiculo, TipoPropriedadeVeiculo);
  NF_TYPE_FROM_NFE(TipoRodado, TipoRodado);
  NF_TYPE_FROM_NFE(ModoCompraValePedagioTarget, ModoCompraValePedagioTarget);
  // Arrays.
  NF_TYPE_FROM_LOAD(ArrayOfint, ArrayOfint);
  NF_TYPE_FROM_LOAD(ArrayOfstring, ArrayOfstring);
  NF_TYPE_FROM_LOAD(ArrayOfDivisaoCapacidadeModeloVeicular, ArrayOfDivisaoCapacidadeModeloVeicular);
  // The numbers cross over here and again at ArrayOfMotorista: this unit's ArrayOfCTe2 is the load
  // service's ArrayOfCTe, while this unit's plain ArrayOfMotorista is the load service's
  // ArrayOfMotorista2.
  NF_TYPE_FROM_LOAD(ArrayOfCTe2, ArrayOfCTe);
  NF_TYPE_FROM_LOAD(ArrayOfMotoristaContato, ArrayOfMotoristaContato);
  NF_TYPE_FROM_LOAD(ArrayOfDadosBancarios, ArrayOfDadosBancarios);
  NF_TYPE_FROM_LOAD(ArrayOfMotorista, ArrayOfMotorista2);
  NF_TYPE_FROM_LOAD(ArrayOfComponenteAdicional, ArrayOfComponenteAdicional);
  NF_TYPE_FROM_NFE(ArrayOfSchedule, ArrayOfSchedule);
  NF_TYPE_FROM_NFE(ArrayOfContainer, ArrayOfContainer);
  NF_TYPE_FROM_NFE(ArrayOfModeloVeicular, ArrayOfModeloVeicular);
  NF_TYPE_FROM_NFE(ArrayOfTipoOperacao, ArrayOfTipoOperacao);
  NF_TYPE_FROM_NFE(ArrayOfAnexo, ArrayOfAnexo);
  NF_TYPE_FROM_NFE(ArrayOfEquipamento, ArrayOfEquipamento);
  NF_TYPE_FROM_NFE(ArrayOfVeiculo, ArrayOfVeiculo);
  NF_TYPE_FROM_NFE(StreamBody, StreamBody);
}

// Guards names that look like typing errors but are part of the service's contract. Correcting one
// in the declarations would change the element on the wire, so each is pinned here exactly as it
// must be sent and read.
TEST(CTeValues, SpellingsTravelByteExact) {
  RegisterSoapClients();
  // Member names as the service spells them.
  struct Member {
    const ClassInfo& cls;
    const char* name;
  };
  // ChaveCte and ChaveCTe both occur, depending on the class, which is why the class is part of
  // every row.
  const Member members[] = {
      {RetornoIntegracaoPagamento2::StaticClassInfo(), "ProtolocoIntegracao"},
      {DadosDoMercante2::StaticClassInfo(), "ChaveCte"},
      {RequestAnulacaoGerencial2::StaticClassInfo(), "ChaveCte"},
      {SituacaoCTe2::StaticClassInfo(), "ChaveCTe"},
      {CTeAnterior2::StaticClassInfo(), "ChaveCTe"},
      {DadosAverbacao2::StaticClassInfo(), "NummeroBooking"},
      {DadosAverbacao2::StaticClassInfo(), "tentativasIntegracao"},
      {CTe4::StaticClassInfo(), "InticativoRetencaoIss"},
      {CTe4::StaticClassInfo(), "FlagIsendoContribuicoes"},
  };
  for (const Member& m : members) EXPECT_NE(m.cls.Find(m.name), nullptr) << m.cls.name << "." << m.name;
  // Shows that the lookup respects case; without this the rows above would also pass for a class
  // that spells the key the other way.
  EXPECT_EQ(DadosDoMercante2::StaticClassInfo().Find("ChaveCTe"), nullptr);
  // Ordinal order: upper case before lower case.
  const auto& anterior = CTeAnterior2::StaticClassInfo().props;
  // In byte order N (0x4E) comes before h (0x68), so CNPJCPF precedes ChaveCTe. A sort that
  // ignored case would put them the other way round, h before n.
  EXPECT_STREQ(anterior[0].name, "CNPJCPF");
  EXPECT_STREQ(anterior[1].name, "ChaveCTe");

  RequestAnulacaoGerencial2 anulacao;
  anulacao.SetChaveCte("3526");
  // Checks the written element and not just the declared property, and as the only child, so no
  // second spelling is sent beside it.
  EXPECT_EQ(ChildNames(Xml(anulacao)), std::vector<std::string>{"ChaveCte"});
  RetornoIntegracaoPagamento2 pagamento;
  pagamento.SetProtolocoIntegracao(12);
  // The pattern starts at the colon and so accepts any namespace prefix, while the value and the
  // start of the closing tag leave no room for extra digits.
  EXPECT_NE(Xml(pagamento).find(":ProtolocoIntegracao>12</"), std::string::npos);

  // Enumeration values as the service spells them.
  struct Value {
    const TypeDesc& type;
    int ordinal;
    const char* wire;
  };
  const Value values[] = {
      {desc::StatusTitulo, 2, "Atrazada"},
      {desc::TipoCTE, 0, "Todos"},
      {desc::TipoDocumentoRetorno, 3, "Todos"},
      {desc::UnidadeMedida2, 6, "M3_ST"},
  };
  for (const Value& v : values) {
    SCOPED_TRACE(v.wire);
    EXPECT_EQ(v.type.toText(&v.ordinal), v.wire);
    // Starts at -1, which is no row's ordinal, so the comparison fails if fromText leaves the
    // variable untouched.
    int back = -1;
    v.type.fromText(&back, v.wire);
    EXPECT_EQ(back, v.ordinal);
  }
  const std::vector<std::string> situacoes = Values(desc::SituacaoFatura);
  // The first check demands the service's spelling and the second makes sure the dictionary
  // spelling was not added beside it.
  EXPECT_NE(std::find(situacoes.begin(), situacoes.end(), "EmAntamento"), situacoes.end());
  EXPECT_EQ(std::find(situacoes.begin(), situacoes.end(), "EmAndamento"), situacoes.end());
}

namespace {

// The shortest text that reads back as the same double, with a point.
void ExpectDoublesWholeWithAPoint() {
  // A whole number of fourteen digits must appear digit by digit. Six significant digits, the
  // default of printf and of streams, would give 1.23457e+13 and lose the rest.
  CTeSubstituicao2 substituicao;
  substituicao.SetEmitente(12345678901234.0);
  std::string xml = Xml(substituicao);
  EXPECT_NE(xml.find(":Emitente>12345678901234</"), std::string::npos) << xml;
  CTeSubstituicao2 substituicaoBack;
  ObjectFromXml(xml, substituicaoBack);
  // Compared exactly, without a tolerance, because the written text has to identify one double and
  // no neighbour.
  EXPECT_EQ(substituicaoBack.Emitente(), 12345678901234.0);

  ModalFerroviarioFerrovia2 ferrovia;
  // 0.1 has no exact binary form. Printed with seventeen digits it would read 0.10000000000000001,
  // so this value tells the shortest text from a merely sufficient one.
  ferrovia.SetFerrovia(0.1);
  xml = Xml(ferrovia);
  EXPECT_NE(xml.find(":Ferrovia>0.1</"), std::string::npos) << xml;
  ModalFerroviarioFerrovia2 ferroviaBack;
  ObjectFromXml(xml, ferroviaBack);
  EXPECT_EQ(ferroviaBack.Ferrovia(), 0.1);
  // The reader must also take exponent notation, which the writer is not asked for here: 2.5E-3 is
  // 0.0025. The object still holds 0.1 from before, so the new value has to replace it.
  ObjectFromXml("<ModalFerroviarioFerrovia xmlns=\"" + In(kEmbarcadorCTe) +
                    "\"><Ferrovia>2.5E-3</Ferrovia></ModalFerroviarioFerrovia>",
                ferroviaBack);
  EXPECT_EQ(ferroviaBack.Ferrovia(), 0.0025);

  // Numbers above 2^31 stay whole.
  ModalAereo2 aereo;
  // Both values need more than 32 bits. The second is 2^40 = 1099511627776, whose lower 32 bits
  // are all zero, so a narrowed copy would come out as 0.
  aereo.SetNumeroMinuta(9876543210123LL);
  aereo.SetNumeroOperacionalConhecimentoAereo(int64_t{1} << 40);
  xml = Xml(aereo);
  EXPECT_NE(xml.find(":NumeroMinuta>9876543210123</"), std::string::npos) << xml;
  EXPECT_NE(xml.find(":NumeroOperacionalConhecimentoAereo>1099511627776</"),
            std::string::npos)
      << xml;
  ModalAereo2 aereoBack;
  ObjectFromXml(xml, aereoBack);
  EXPECT_EQ(aereoBack.NumeroMinuta(), 9876543210123LL);
  EXPECT_EQ(aereoBack.NumeroOperacionalConhecimentoAereo(), int64_t{1} << 40);
}

}  // namespace

// Runs the checks under whatever locale the process has. The next two tests repeat the same checks
// under comma locales, so a failure only there points to locale-dependent formatting.
TEST(CTeValues, DoublesAndLongNumbersKeepTheirValue) {
  RegisterSoapClients();
  ExpectDoublesWholeWithAPoint();
}

namespace {

// A C++ locale that writes decimals with a comma, as Brazilian Portuguese
// does, whether or not such a C locale is installed.
struct CommaDecimals : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  // Grouping endangers whole numbers as well: with a point after every three digits a stream would
  // print 12345678901234 as 12.345.678.901.234.
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

}  // namespace

// Covers code that formats or parses through C++ streams. The locale built here has no name, so
// installing it leaves the C library's locale as it was, and that one needs the test after this.
TEST(CTeValues, DoublesKeepTheirPointUnderACommaDecimalCppLocale) {
  RegisterSoapClients();
  // The locale takes ownership of the facet, so nothing here deletes it. The call returns the
  // previous global locale, which is kept for the end of the test.
  const std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
  // Must be created after the change, because a stream takes the global locale at its construction
  // and does not follow later changes.
  std::ostringstream probe;
  probe << 0.5;
  // Proves that the comma is really in force; otherwise the checks below could pass without
  // testing anything.
  EXPECT_EQ(probe.str(), "0,5");
  ExpectDoublesWholeWithAPoint();
  // The global locale belongs to the whole process, so it is put back for the tests that run
  // afterwards.
  std::locale::global(before);
}

// Covers the C library's number functions, which follow setlocale. Unlike the facet above, this
// needs a locale installed on the machine, so the test can be skipped.
TEST(CTeValues, DoublesKeepTheirPointUnderACommaDecimalCLocale) {
  RegisterSoapClients();
  // Copied into a string at once, because a later setlocale call may overwrite the text its result
  // points to.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  const char* comma = nullptr;
  // The same locale has different names on different systems, and German serves as well as
  // Portuguese since it also writes a decimal comma. A name that is not installed returns null and
  // changes nothing, so the next can simply be tried.
  for (const char* name : {"pt_BR.UTF-8", "pt_BR.utf8", "de_DE.UTF-8", "de_DE.utf8", "pt_BR", "de_DE"})
    if (std::setlocale(LC_ALL, name)) {
      comma = name;
      break;
    }
  // Reached only when every attempt failed and the locale is therefore unchanged, so leaving here
  // without restoring it is fine.
  if (!comma) GTEST_SKIP() << "no comma-decimal C locale (pt_BR, de_DE) is installed on this machine";
  SCOPED_TRACE(comma);
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 0.5);
  // The same proof as for the stream: 0.5 has to print with a comma before the real checks mean
  // anything.
  EXPECT_STREQ(probe, "0,5");
  ExpectDoublesWholeWithAPoint();
  std::setlocale(LC_ALL, before.c_str());
}

namespace {

// Built from text and not from a double so that trailing zeros survive: 1250.500 has to come back
// with all three decimals.
std::unique_ptr<TXSDecimal> Dec(const char* text) { return std::make_unique<TXSDecimal>(text); }

// Builders for the sample trees. Each object made with T carries a name, and the tests compare the
// list freed with those names, so a builder's names and nesting are part of the expected results.
// Adding an object here means adding its name, in the right place, to every list that covers the
// tree.
class CTeTrees : public TracedTrees {
protected:
  // The road modal: two drivers, then a vehicle with its own driver.
  static std::unique_ptr<ModalRodoviario2> Road(const std::string& name) {
    auto rodoviario = T<ModalRodoviario2>(name);
    rodoviario->SetRNTRC("12345678");
    ArrayOfMotorista2 motoristas;
    // With the name rodoviario the drivers are traced as "rodoviario motorista 1" and "rodoviario
    // motorista 2". Their Nome is a different text, "José motorista 1", whose accent also
    // exercises the encoding.
    for (const char* n : {"motorista 1", "motorista 2"}) {
      auto m = T<Motorista3>(name + " " + n);
      m->SetNome(std::string("José ") + n);
      m->SetCPF("12345678909");
      motoristas.push_back(std::move(m));
    }
    rodoviario->SetMotoristas(std::move(motoristas));
    ArrayOfVeiculo veiculos;
    auto veiculo = T<Veiculo2>(name + " veiculo");
    veiculo->SetPlaca("ABC1D23");
    ArrayOfMotorista doVeiculo;
    // The vehicle's driver is Motorista4, while the modal's own drivers above are Motorista3: one
    // tree holds both classes with the XML name Motorista.
    auto m = T<Motorista4>(name + " veiculo motorista");
    m->SetNome("Conceição");
    doVeiculo.push_back(std::move(m));
    // The vehicle must be filled before it is pushed into the array, since the move leaves the
    // local pointer empty.
    veiculo->SetMotoristas(std::move(doVeiculo));
    veiculos.push_back(std::move(veiculo));
    rodoviario->SetVeiculos(std::move(veiculos));
    return rodoviario;
  }

  // A shipper's CT-e document with arrays, parties, modals and values.
  static std::unique_ptr<CTe3> Document() {
    auto cte = T<CTe3>("cte");
    cte->SetCFOP(5353);
    auto complementar = T<CTeComplementar4>("complementar");
    complementar->SetChaveCTeComplementado("35261200000000000000570010000000011000000011");
    cte->SetCTeComplementar(std::move(complementar));
    auto substituicao = T<CTeSubstituicao2>("substituicao");
    substituicao->SetEmitente(12345678901234.0);
    // Seven fractional digits and an explicit offset, both of which must come back unchanged; the
    // document's own date below has no fraction.
    substituicao->SetDataEmissao(std::make_unique<TXSDateTime>("2026-12-19T10:00:00.1234567-03:00"));
    cte->SetCTeSubstituicao(std::move(substituicao));
    cte->SetChave("35261212345678000195570010000012341000012345");
    cte->SetDataEmissao(std::make_unique<TXSDateTime>("2026-12-20T08:30:15-03:00"));
    auto emitente = T<Empresa2>("emitente");
    emitente->SetCNPJ("12345678000195");
    emitente->SetRazaoSocial("Frigorífico São João Ltda");
    cte->SetEmitente(std::move(emitente));
    auto ferroviario = T<ModalFerroviario2>("ferroviario");
    ArrayOfModalFerroviarioFerrovia ferrovias;
    auto ferrovia = T<ModalFerroviarioFerrovia2>("ferrovia");
    ferrovia->SetFerrovia(0.1);
    ferrovias.push_back(std::move(ferrovia));
    ferroviario->SetFerrovias(std::move(ferrovias));
    cte->SetModalFerroviario(std::move(ferroviario));
    cte->SetModalRodoviario(Road("rodoviario"));
    ArrayOfNFe nfes;
    for (const char* n : {"nfe 1", "nfe 2"}) {
      auto nfe = T<NFe2>(n);
      // The name becomes part of the key, so the two invoices differ in content and a swapped
      // order would change the written text.
      nfe->SetChave(std::string("3526") + n);
      nfe->SetPeso(Dec("1250.500"));
      nfes.push_back(std::move(nfe));
    }
    cte->SetNFEs(std::move(nfes));
    ArrayOfObservacao observacoes;
    auto observacao = T<Observacao3>("observacao");
    observacao->SetCampo("xObs");
    observacao->SetTexto("Carne resfriada, manter a 0 °C");
    observacoes.push_back(std::move(observacao));
    cte->SetObservacoesFisco(std::move(observacoes));
    cte->SetPesoTotal(Dec("2501.000"));
    // In the document the protocol and the series are texts. The record below has numbers under
    // the same property names.
    cte->SetProtocolo("135260000012345");
    ArrayOfSeguro seguros;
    auto seguro = T<Seguro2>("seguro");
    seguro->SetApolice("AP-1");
    // Assigns the enumeration's zero value, which looks like a property never set. It must still
    // be written, and the document test checks that it comes back as specified.
    seguro->SetResponsavelSeguro(TipoSeguro{});
    seguros.push_back(std::move(seguro));
    cte->SetSeguros(std::move(seguros));
    cte->SetSerie("1");
    cte->SetTipoCTE(TipoCTE::Todos);
    auto tomador = T<Pessoa2>("tomador");
    tomador->SetCPFCNPJ("22222222000122");
    cte->SetTomador(std::move(tomador));
    return cte;
  }

  // A queried CT-e record with its arrays, parties and texts for dates.
  static std::unique_ptr<CTe4> Record(const std::string& name) {
    // The name prefixes every object in the record, so two records in one page can be told apart
    // in the list of freed objects.
    auto cte = T<CTe4>(name);
    auto centro = T<CentroResultado3>(name + " centro");
    centro->SetCodigoIntegracao("CR-1");
    centro->SetValor(Dec("10.00"));
    cte->SetCentroResultado(std::move(centro));
    cte->SetChave("35261212345678000195570010000012341000012345");
    ArrayOfContainer containeres;
    auto container = T<Container2>(name + " container");
    container->SetNumero("MSKU1234565");
    containeres.push_back(std::move(container));
    cte->SetContaineres(std::move(containeres));
    // This date is plain text in the record, not a TXSDateTime, so the day-first form must travel
    // exactly as given and is not checked as an XML date.
    cte->SetDataEmissao("20/12/2026 08:30:15");
    ArrayOfMotorista motoristas;
    auto motorista = T<Motorista4>(name + " motorista");
    motorista->SetNome("Maria");
    motoristas.push_back(std::move(motorista));
    cte->SetMotoristas(std::move(motoristas));
    ArrayOfObservacao2 observacoes;
    auto observacao = T<Observacao4>(name + " observacao");
    observacao->SetDescricao("entrega agendada");
    observacoes.push_back(std::move(observacao));
    cte->SetObservacoesContribuinte(std::move(observacoes));
    cte->SetProtocolo(4711);
    // An array of plain integers: it has no objects to free and so does not appear in the list of
    // freed names.
    cte->SetProtocolosDePedidos(ArrayOfint{11, 12});
    cte->SetSerie(1);
    auto remetente = T<Pessoa2>(name + " remetente");
    remetente->SetCPFCNPJ("11111111000111");
    cte->SetRemetente(std::move(remetente));
    auto veiculo = T<Veiculo2>(name + " veiculo");
    veiculo->SetPlaca("XYZ9W87");
    cte->SetVeiculo(std::move(veiculo));
    return cte;
  }
};

}  // namespace

// A property is written because it was assigned, not because its value differs from a default. The
// test goes from nothing written, to one element, to an enumeration holding its first value.
TEST_F(CTeTrees, ADocumentWithOnlyItsKeyWritesThatOneElementAndTheFirstTypeOnceAssigned) {
  CTe3 cte;
  // The starting point: an untouched object writes its root element without children.
  EXPECT_EQ(ChildNames(Xml(cte)), std::vector<std::string>{});
  cte.SetChave("35261212345678000195570010000012341000012345");
  EXPECT_EQ(ChildNames(Xml(cte)), std::vector<std::string>{"Chave"});
  EXPECT_EQ(Specified(cte), std::set<std::string>{"Chave"});
  // Todos is the first value: written because it was assigned.
  cte.SetTipoCTE(TipoCTE::Todos);
  const std::string xml = Xml(cte);
  EXPECT_EQ(ChildNames(xml), (std::vector<std::string>{"Chave", "TipoCTE"}));
  EXPECT_NE(xml.find(">Todos</"), std::string::npos) << xml;
  CTe3 back;
  ObjectFromXml(xml, back);
  // The reader must set the mark as well as the value. The value alone proves nothing, as a
  // property never read could hold the same first value.
  EXPECT_TRUE(back.TipoCTE_Specified());
  EXPECT_EQ(back.TipoCTE(), TipoCTE::Todos);
  // Writing the copy again compares everything at once: elements, their order and their text.
  EXPECT_EQ(Xml(back), xml);
}

// The original is kept alive until its copy has been compared, then released by itself. The copy
// still exists at that point, so the list shows what the original owned and nothing more.
TEST_F(CTeTrees, ADocumentIsWrittenReadBackAndFreedOnceArraysFirst) {
  auto cte = Document();
  const std::string xml = Xml(*cte);
  // The accented letters are given as UTF-8 bytes, í being C3 AD. The literal is split after \xad
  // because the f that follows is a hexadecimal digit and would be read as part of the escape.
  EXPECT_NE(xml.find(">Frigor\xc3\xad" "fico S\xc3\xa3o Jo\xc3\xa3o Ltda<"), std::string::npos);
  EXPECT_NE(xml.find(">12345678901234<"), std::string::npos);
  EXPECT_NE(xml.find(">0.1<"), std::string::npos);
  EXPECT_NE(xml.find(">2026-12-19T10:00:00.1234567-03:00<"), std::string::npos);

  CTe3 back;
  ObjectFromXml(xml, back);
  // Equal text does not show which value was lost if it fails, so the checks below look at single
  // members from each part of the tree.
  EXPECT_EQ(Xml(back), xml);
  EXPECT_EQ(Specified(back), Specified(*cte));
  EXPECT_EQ(back.Protocolo(), "135260000012345");
  EXPECT_EQ(back.Serie(), "1");
  ASSERT_NE(back.DataEmissao(), nullptr);
  EXPECT_EQ(back.DataEmissao()->NativeToXS(), "2026-12-20T08:30:15-03:00");
  EXPECT_EQ(back.CTeSubstituicao()->Emitente(), 12345678901234.0);
  EXPECT_EQ(back.ModalFerroviario()->Ferrovias()[0]->Ferrovia(), 0.1);
  ASSERT_EQ(back.NFEs().size(), 2u);
  // The second invoice is read, not the first, which also shows that the items stayed separate
  // objects. The weight keeps its trailing zeros.
  EXPECT_EQ(back.NFEs()[1]->Peso()->NativeToXS(), "1250.500");
  EXPECT_EQ(back.ModalRodoviario()->Motoristas()[1]->Nome(), "José motorista 2");
  EXPECT_EQ(back.ModalRodoviario()->Veiculos()[0]->Motoristas()[0]->Nome(), "Conceição");
  EXPECT_EQ(back.ObservacoesFisco()[0]->Texto(), "Carne resfriada, manter a 0 °C");
  EXPECT_TRUE(back.Seguros()[0]->ResponsavelSeguro_Specified());
  EXPECT_EQ(back.TipoCTE(), TipoCTE::Todos);

  // Releases the root alone; everything below it must go through ownership. A name missing from
  // the list would be a leak, and a name appearing twice a double release.
  cte.reset();
  // Its arrays of objects first (the NF-e, the remarks, the insurance), then
  // its objects in property order, each freeing its own.
  EXPECT_EQ(freed, (std::vector<std::string>{
                       "cte", "nfe 1", "nfe 2", "observacao", "seguro", "complementar", "substituicao", "emitente",
                       "ferroviario", "ferrovia", "rodoviario", "rodoviario motorista 1", "rodoviario motorista 2",
                       "rodoviario veiculo", "rodoviario veiculo motorista", "tomador"}));
}

// The record's counterpart of the document test, with the emphasis on members whose type differs
// between the two: date as text, protocol and series as numbers.
TEST_F(CTeTrees, ARecordIsWrittenReadBackAndFreedOnceArraysFirst) {
  auto cte = Record("cte");
  const std::string xml = Xml(*cte);
  EXPECT_NE(xml.find(":DataEmissao>20/12/2026 08:30:15</"), std::string::npos);
  EXPECT_NE(xml.find(":Serie>1</"), std::string::npos);

  CTe4 back;
  ObjectFromXml(xml, back);
  EXPECT_EQ(Xml(back), xml);
  EXPECT_EQ(Specified(back), Specified(*cte));
  EXPECT_EQ(back.Protocolo(), 4711);
  EXPECT_EQ(back.Serie(), 1);
  EXPECT_EQ(back.DataEmissao(), "20/12/2026 08:30:15");
  EXPECT_EQ(back.ProtocolosDePedidos(), (ArrayOfint{11, 12}));
  EXPECT_EQ(back.Containeres()[0]->Numero(), "MSKU1234565");
  EXPECT_EQ(back.CentroResultado()->Valor()->NativeToXS(), "10.00");

  cte.reset();
  // The container, driver and remark come first because they are held in arrays, although the
  // centre was set before them. The integers in ProtocolosDePedidos leave no name.
  EXPECT_EQ(freed, (std::vector<std::string>{"cte", "cte container", "cte motorista", "cte observacao",
                                             "cte centro", "cte remetente", "cte veiculo"}));
}

// Puts two records into a page and the page into an answer, so ownership passes through two more
// levels and an array before it reaches a record.
TEST_F(CTeTrees, APageOfTwoRecordsIsFreedWhole) {
  // The suffixes are the names of one record in the order in which it is freed, the empty one
  // being the record itself. They repeat the list of the previous test, so a change to Record
  // affects both.
  CheckPageOfTwoIsFreedWhole<RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2, PaginacaoOfCTepIzbOyUQ2>(
      "cte", Record, {"", " container", " motorista", " observacao", " centro", " remetente", " veiculo"},
      [](const RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2& back) {
        // Looks at the second record of the copy that was read back, so a reader that stopped
        // after one item is noticed.
        EXPECT_EQ(back.Objeto()->Itens()[1]->Motoristas()[0]->Nome(), "Maria");
      });
}

// Tests the modal on its own, with both driver classes in it, so an error in its arrays shows
// apart from the rest of the document.
TEST_F(CTeTrees, TheRoadModalFreesItsDriversThenItsVehicles) {
  auto rodoviario = Road("rodoviario");
  const std::string xml = Xml(*rodoviario);
  // RNTRC was set first but is written second: the order is that of the names, not of the calls
  // that assigned them.
  EXPECT_EQ(ChildNames(xml), (std::vector<std::string>{"Motoristas", "RNTRC", "Veiculos"}));
  // The drivers are the plain ones of their own namespace.
  EXPECT_NE(xml.find(":Motorista xmlns:ns2=\"" + In("Durudoz.ObjetosDeValor") + "\">"), std::string::npos) << xml;
  ModalRodoviario2 back;
  ObjectFromXml(xml, back);
  EXPECT_EQ(Xml(back), xml);
  rodoviario.reset();
  // Each owner is listed before what it owns, so the vehicle's driver follows the vehicle and
  // comes last.
  EXPECT_EQ(freed, (std::vector<std::string>{"rodoviario", "rodoviario motorista 1", "rodoviario motorista 2",
                                             "rodoviario veiculo", "rodoviario veiculo motorista"}));
}

}  // namespace nf::tms::cte::test
