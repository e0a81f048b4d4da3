// The MDF-e service's data contracts: what the unit registers (in a registry
// of its own, so that the totals are this service's alone) and in which
// order, the service's own contracts member by member, the types it shares
// with the NF-e, CT-e and load services compared across the units, the two
// companies that only a namespace tells apart, the values that must travel
// as they are, and the manifests freed once in their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "tms/Registrations.h"
#include "tms/cargas/ICargas.h"
#include "tms/cte/ICTe.h"
#include "tms/cte/ICTeTypes.h"
#include "tms/mdfe/IMDFe.h"
#include "tms/mdfe/IMDFeTypes.h"
#include "tms/nfe/INFe.h"
#include "tms/nfe/INFeTypes.h"
#include "tms/soap/SoapXml.h"
#include "tms/soap/TypeRegistry.h"
#include "tms/tests/CargasTestSupport.h"

namespace nf::tms::mdfe::test {

using namespace soap;
using namespace cargas::test;

namespace {

// Contract namespaces without their common prefix, which In adds. They are kept apart because the
// same XML name can occur in two of them, as Empresa does in kValor and kPessoas.
const char kWebService[] = "VUD.WebService";
const char kWebServiceMDFe[] = "Durudoz.ObjetosDeValor.WebService.MDFe";
const char kMDFe[] = "Durudoz.ObjetosDeValor.MDFe";
const char kValor[] = "Durudoz.ObjetosDeValor";
const char kCarga[] = "Durudoz.ObjetosDeValor.Embarcador.Carga";
const char kFrota[] = "Durudoz.ObjetosDeValor.Embarcador.Frota";
const char kPessoas[] = "Durudoz.ObjetosDeValor.Embarcador.Pessoas";
const char kLocalidade[] = "Durudoz.ObjetosDeValor.Embarcador.Localidade";
const char kEnumeradores[] = "Durudoz.ObjetosDeValor.Embarcador.Enumeradores";
const char kDurudozEnumeradores[] = "Durudoz.Enumeradores";

// The services reuse one another's type names, so a name means something only together with its
// registry. SameClass and SameType are therefore given one registry for each side.
const TRemotableTypeRegistry& MDFeTypes() { return Alone<&RegisterIMDFeTypes>(); }
const TRemotableTypeRegistry& NFeTypes() { return Alone<&nfe::RegisterINFeTypes>(); }
const TRemotableTypeRegistry& CTeTypes() { return Alone<&cte::RegisterICTeTypes>(); }
const TRemotableTypeRegistry& LoadTypes() { return Alone<&cargas::RegisterICargasTypes>(); }

std::string In(const char* contract) { return DataContractNs(contract); }

// The unit's classes in its order, with their namespaces.
struct ClassRow {
  // The numbered C++ name. The XML name is derived from it with WithoutNumber, so Empresa3 and
  // Empresa4 both become Empresa and only ns tells them apart.
  const char* name;
  const char* ns;
};
// The row order is itself under test: the first registration test compares it with the order of
// the records. A new class has to be inserted where the unit registers it, and the totals further
// down have to follow.
const ClassRow kClasses[] = {
    {"TipoComunicacaoRastreador2", kFrota},
    {"CIOT2", kMDFe},
    {"Banco2", kPessoas},
    {"Proprietario2", kFrota},
    {"Regiao2", kLocalidade},
    {"Pais2", kLocalidade},
    {"SegmentoVeiculo2", kFrota},
    {"TecnologiaRastreador2", kFrota},
    {"PaginacaoOfMDFeUBGeyIFJ2", kWebService},
    {"ProtocoloMDFeManual2", kWebServiceMDFe},
    {"CentroResultado2", "Durudoz.ObjetosDeValor.Embarcador.Financeiro"},
    {"ValePedagio2", kMDFe},
    {"MDFe2", kWebServiceMDFe},
    {"Empresa3", kValor},
    {"Localidade2", kValor},
    {"Equipamento2", kFrota},
    {"Marca2", kFrota},
    {"RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU2", kWebService},
    {"RetornoOfStatusMDFeCgwIm_SdB2", kWebService},
    {"RetornoOfboolean2", kWebService},
    {"RetornoOfstring2", kWebService},
    {"RetornoOfMDFeUBGeyIFJ2", kWebService},
    {"RetornoOfProtocoloMDFeManualUBGeyIFJ2", kWebService},
    {"Certificado2", kPessoas},
    {"Modelo2", kFrota},
    {"Pessoa2", kPessoas},
    {"Navio2", kCarga},
    {"Schedule2", kCarga},
    {"Viagem2", kCarga},
    {"TerminalPorto2", kCarga},
    {"MotoristaContato2", kCarga},
    {"Anexo2", kCarga},
    {"MDFeAquaviario2", kWebServiceMDFe},
    {"Porto2", kCarga},
    {"MesoRegiao2", "Durudoz.ObjetosDeValor.WebService"},
    {"EnderecoDadosComplementares2", kLocalidade},
    {"Endereco2", kLocalidade},
    {"DadosBancarios2", kPessoas},
    {"Empresa4", kPessoas},
    {"Motorista2", kCarga},
    {"MDFeManual2", kWebServiceMDFe},
    {"Veiculo2", kFrota},
    {"DivisaoCapacidadeModeloVeicular2", kCarga},
    {"ModeloVeicular2", kCarga},
    {"UnidadeDeMedida2", kCarga},
    {"TipoOperacao2", kCarga},
    {"GrupoPessoa2", kPessoas},
};

// The item names of the classes' array properties, in property order.
const std::map<std::string, std::vector<std::pair<std::string, std::string>>> kItemNames{
    {"PaginacaoOfMDFeUBGeyIFJ2", {{"Itens", "MDFe"}}},
    {"MDFe2", {{"ChavesDeCTe", "string"}, {"ProtocolosDeCTe", "int"}}},
    {"MDFeAquaviario2", {{"TerminaisDestino", "TerminalPorto"}, {"TerminaisOrigem", "TerminalPorto"}}},
    {"MDFeManual2",
     {{"ListaCIOT", "CIOT"}, {"ListaValePedagio", "ValePedagio"}, {"Motoristas", "Motorista"},
      {"ProtocolosDasCargas", "int"}}},
    {"Viagem2", {{"Schedules", "Schedule"}}},
    {"Motorista2", {{"ListaContatos", "MotoristaContato"}, {"ListaDadosBancarios", "DadosBancarios"}}},
    {"ModeloVeicular2", {{"DivisaoCapacidade", "DivisaoCapacidadeModeloVeicular"}}},
    {"TipoOperacao2", {{"CNPJsDaOperacao", "string"}, {"CNPJsDestinatariosNaoAutorizados", "string"}}},
    {"Veiculo2", {{"Anexos", "Anexo"}, {"Equipamentos", "Equipamento"}, {"Motoristas", "Motorista"}, {"Reboques", "Veiculo"}}},
    {"GrupoPessoa2", {{"ModelosVeiculares", "ModeloVeicular"}, {"TiposOperacaoes", "TipoOperacao"}}},
};

// The enumerations and arrays with their namespaces ("@arrays", "@message":
// the WCF ones).
const std::map<std::string, std::string> kEnumerations{
    {"TipoInclusaoPedagioBaseCalculoICMS", kEnumeradores}, {"TipoModalMDFe", kEnumeradores},
    {"DirecaoViagemMultimodal", kEnumeradores}, {"TipoEmbarcacao", kEnumeradores},
    {"ModoCompraValePedagioTarget", kEnumeradores}, {"TipoVeiculo", kEnumeradores},
    {"TipoMotorista", kEnumeradores}, {"TipoCarroceria", kEnumeradores},
    {"TipoRodado", kEnumeradores}, {"TipoPropriedadeVeiculo", kEnumeradores},
    {"TipoModeloVeicularCarga", kEnumeradores}, {"TipoDocumentoRetorno", kEnumeradores},
    {"ModalPropostaMultimodal", kEnumeradores}, {"TipoPropostaMultimodal", kEnumeradores},
    {"TipoCobrancaMultimodal", kEnumeradores}, {"TipoContaBanco", kEnumeradores},
    {"TipoPagamentoCIOT", kEnumeradores}, {"Escolaridade", kEnumeradores},
    {"TipoParentesco", kEnumeradores}, {"EstadoCivil", kEnumeradores},
    {"TipoFavorecidoCIOT", kEnumeradores}, {"IndicadorIE", kEnumeradores},
    {"TipoServicoMultimodal", kEnumeradores}, {"ParametroRateioFormula", kEnumeradores},
    {"TipoEmissaoCTeDocumentos", kEnumeradores}, {"RegimeTributario", kEnumeradores},
    {"TipoProprietarioVeiculo", kDurudozEnumeradores}, {"StatusMDFe", kDurudozEnumeradores},
    {"UnidadeMedida", kDurudozEnumeradores}, {"TipoCompraValePedagio", kDurudozEnumeradores},
    {"TipoPessoa", kDurudozEnumeradores}, {"OrgaoEmissorRG", "Durudoz.ObjetosDeValor.Enumerador"},
};
// ArrayOfstring, ArrayOfint and StreamBody belong to WCF and carry a marker instead of a contract
// name, which NamespaceOf resolves.
const std::map<std::string, std::string> kArrays{
    {"ArrayOfMDFe", kWebServiceMDFe},
    {"ArrayOfValePedagio", kMDFe},
    {"ArrayOfCIOT", kMDFe},
    {"ArrayOfSchedule", kCarga},
    {"ArrayOfAnexo", kCarga},
    {"ArrayOfTerminalPorto", kCarga},
    {"ArrayOfModeloVeicular", kCarga},
    {"ArrayOfMotoristaContato", kCarga},
    {"ArrayOfMotorista", kCarga},
    {"ArrayOfDivisaoCapacidadeModeloVeicular", kCarga},
    {"ArrayOfTipoOperacao", kCarga},
    {"ArrayOfVeiculo", kFrota},
    {"ArrayOfEquipamento", kFrota},
    {"ArrayOfDadosBancarios", kPessoas},
    {"ArrayOfstring", "@arrays"},
    {"ArrayOfint", "@arrays"},
    {"StreamBody", "@message"},
};

std::string NamespaceOf(const std::string& ns) {
  // The two markers stand for complete namespaces and must not pass through In, which would treat
  // them as contract names.
  if (ns == "@arrays") return kWcfArraysNs;
  if (ns == "@message") return kWcfMessageNs;
  return In(ns.c_str());
}

// A member as the service's tables give it: name, type (a simple type's
// schema name, or the class, enumeration or array), flags.
std::vector<std::string> MembersOf(const ClassInfo& cls) {
  // Gives one line for each member, in property order, such as "Numero int 1" or "Itens
  // ArrayOfMDFe 5". The last figure is the flags: 1 for a member that is merely optional, 5 for
  // one that may be nil as well.
  std::vector<std::string> out;
  for (const PropInfo& p : cls.props) {
    std::string type;
    switch (p.type->kind) {
      // The numbered C++ name is used here, not the XML name, so a member typed with Empresa3
      // instead of Empresa4 shows in the comparison.
      case Kind::Class: type = p.type->declaredClass().name; break;
      case Kind::Enum: type = p.type->enumInfo->name; break;
      case Kind::Array: {
        // The name of an array is taken from its registry entry. Without an entry the placeholder
        // text makes the comparison fail with a readable message, where following the null pointer
        // would crash.
        const XSTypeEntry* e = MDFeTypes().FindType(*p.type);
        type = e ? e->name : "unregistered array";
        break;
      }
      // The schema name separates members that both look like dates: DataAutorizacao gives
      // dateTime, DataEmissao gives string.
      default: type = p.type->schemaName;
    }
    out.push_back(std::string(p.name) + " " + type + " " + std::to_string(p.flags));
  }
  return out;
}

// Whether an object of cls holds objects of its own (single ones or in
// arrays): the classes with a destructor of their own.
bool HoldsObjects(const ClassInfo& cls) {
  for (const PropInfo& p : cls.props) {
    const Kind k = p.type->kind;
    // Date-times and decimals count as objects because they are held through pointers, as the
    // unique_ptr setters in the tests below show. MDFe2 qualifies by its DataAutorizacao alone.
    if (k == Kind::Class || k == Kind::DateTime || k == Kind::Decimal) return true;
    // An array counts by its items: ArrayOfCIOT holds objects, while ArrayOfint and ArrayOfstring
    // hold plain values and leave nothing to free one by one.
    if (k == Kind::Array && p.type->item().kind == Kind::Class) return true;
  }
  return false;
}

}  // namespace

// The registry's records in the order they were made: each class, then its
// element class, then the item names of its array properties; the stated
// totals; enumerations and arrays under their own names and namespaces.
TEST(MDFeRegistration, EachClassThenItsElementClassThenItsItemNamesInTheUnitsOrder) {
  const TRemotableTypeRegistry& types = MDFeTypes();
  // Type entries and item names sit in two separate lists, but their sequence numbers come from
  // one count. Pairing number and text lets the two be merged into a single history.
  std::vector<std::pair<uint64_t, std::string>> records;
  std::map<std::string, std::string> enums, arrays;
  size_t classEntries = 0;
  for (const XSTypeEntry& e : types.Entries()) {
    if (e.kind == Kind::Class) {
      ++classEntries;
      // An element class is recognised by its parent, the numbered class it derives from. The
      // parent's name goes into the text, so an element registered behind the wrong class is
      // noticed.
      const std::string what = e.cls->parent ? "element " + std::string(e.cls->parent->name) + " " : "class ";
      records.push_back({e.seq, what + e.name + " " + e.XmlName() + " " + e.ns});
    } else if (e.kind == Kind::Enum) {
      enums[e.name] = e.ns;
      // An empty external name means that the type goes by its own name in XML, unlike the
      // classes, whose number has to be dropped.
      EXPECT_EQ(e.externalName, "") << e.name;
    } else {
      // Takes whatever is neither class nor enumeration, so StreamBody, which is of kind Bytes,
      // lands among the arrays.
      arrays[e.name] = e.ns;
      EXPECT_EQ(e.externalName, "") << e.name;
    }
  }
  for (const ExternalPropEntry& p : types.ExternalPropNames())
    records.push_back({p.seq, "items " + std::string(p.cls->name) + "." + p.prop + " " + p.arrayItemName});
  // The pairs sort by sequence number first, which puts the item names back between the classes
  // they were registered with.
  std::sort(records.begin(), records.end());

  std::vector<std::string> expected;
  for (const ClassRow& c : kClasses) {
    // For MDFe2 this yields four lines: class MDFe2 with the XML name MDFe, element MDFe2 with
    // MDFe twice, then the items ChavesDeCTe as string and ProtocolosDeCTe as int.
    const std::string xml = WithoutNumber(c.name);
    const std::string ns = In(c.ns);
    expected.push_back("class " + std::string(c.name) + " " + xml + " " + ns);
    // Empresa, the element of Empresa3, leaves Empresa4 a numbered one.
    const std::string element = std::string(c.name) == "Empresa4" ? "Empresa2" : xml;
    // Three names in a row: the numbered parent, the element class and the XML name. For Empresa4
    // they are Empresa4, Empresa2 and Empresa.
    expected.push_back("element " + std::string(c.name) + " " + element + " " + xml + " " + ns);
    // A class without array properties has no row in kItemNames and adds nothing here.
    if (auto it = kItemNames.find(c.name); it != kItemNames.end())
      for (const auto& [prop, item] : it->second) expected.push_back("items " + std::string(c.name) + "." + prop + " " + item);
  }
  // The sequence numbers are dropped before the comparison: their order matters, not their values,
  // so gaps do no harm.
  std::vector<std::string> got;
  for (const auto& r : records) got.push_back(r.second);
  EXPECT_EQ(got, expected);

  // The expected maps are rebuilt with full namespaces, since the tables hold short contract names
  // and markers. Comparing whole maps also reveals a type too many, not just a missing one.
  std::map<std::string, std::string> wantEnums, wantArrays;
  for (const auto& [name, ns] : kEnumerations) wantEnums[name] = NamespaceOf(ns);
  for (const auto& [name, ns] : kArrays) wantArrays[name] = NamespaceOf(ns);
  EXPECT_EQ(enums, wantEnums);
  EXPECT_EQ(arrays, wantArrays);
  // The 47 rows of kClasses count twice, once for the class and once for its element class. With
  // 32 enumerations and 17 arrays that makes 143 entries.
  EXPECT_EQ(classEntries, 94u);
  EXPECT_EQ(enums.size(), 32u);
  EXPECT_EQ(arrays.size(), 17u);
  EXPECT_EQ(types.Entries().size(), 143u);
  // As many as the pairs in kItemNames: 1, 2, 2, 4, 1, 2, 1, 2, 4 and 2 over its ten classes.
  EXPECT_EQ(types.ExternalPropNames().size(), 21u);

  // Each array of a class holds that class's numbered member class.
  for (const XSTypeEntry& e : types.Entries()) {
    if (e.kind != Kind::Array && e.kind != Kind::Bytes) continue;
    SCOPED_TRACE(e.name);
    // StreamBody is a run of bytes without an item type, so it has to leave the loop before item()
    // is asked for.
    if (e.name == "StreamBody") {
      EXPECT_EQ(e.kind, Kind::Bytes);
      continue;
    }
    const TypeDesc& item = e.type->item();
    // Strings and ints have no class to compare, so their kind is checked. For the others the
    // seven letters of ArrayOf are cut off and a 2 is appended: ArrayOfMDFe must hold MDFe2.
    if (e.name == "ArrayOfstring") EXPECT_EQ(item.kind, Kind::Text);
    else if (e.name == "ArrayOfint") EXPECT_EQ(item.kind, Kind::Int32);
    else EXPECT_EQ(std::string(item.declaredClass().name), e.name.substr(7) + "2");
  }
}

// The unit's registration through the module's one step: the interface
// first, then the types, into the registries it is given.
TEST(MDFeRegistration, TheServiceRegistersItsInterfaceThenItsTypesIntoTheRegistriesGiven) {
  // Fresh registries, not the shared accessor: this test also needs the interface side, and both
  // have to be filled by the same call for their order to be compared.
  TInvokableClassRegistry inv;
  TRemotableTypeRegistry types;
  RegisterIMDFe(inv, types);
  // Fatal, so that a missing interface ends the test before Get asks for its methods.
  ASSERT_NE(inv.Find("IMDFe"), nullptr);
  EXPECT_EQ(inv.Get("IMDFe").methods.size(), 11u);
  ASSERT_FALSE(inv.Log().empty());
  EXPECT_EQ(inv.Log().size(), 3u + 11u + 28u);
  EXPECT_EQ(types.Entries().size(), 143u);
  EXPECT_EQ(types.ExternalPropNames().size(), 21u);
  // The sequence numbers run on across the two registries, which is what makes this comparison
  // possible: the last interface record must be older than the first type entry.
  EXPECT_LT(inv.Log().back().seq, types.Entries().front().seq);
  EXPECT_EQ(inv.InterfaceNames(), std::vector<std::string>{"IMDFe"});
}

// The service's own contracts as its tables give them, and the unit's split
// into classes that free what they hold and classes that hold nothing.
TEST(MDFeRegistration, TheServicesOwnContractsHaveTheirTablesMembers) {
  // The answer envelopes differ in their payload alone. The empty fourth entry is the place that
  // retorno fills, in a copy, with the line for Objeto. DataRetorno is plain text in this service,
  // not a date-time.
  const char* const envelope[] = {"CodigoMensagem int 1", "DataRetorno string 5", "Mensagem string 5", "", "Status boolean 1"};
  auto retorno = [&](const char* objeto) {
    std::vector<std::string> v(std::begin(envelope), std::end(envelope));
    v[3] = objeto;
    return v;
  };
  struct Own {
    const ClassInfo& cls;
    std::vector<std::string> members;
  };
  // The ten contracts that the unit does not copy from another service. The other 37 classes are
  // compared with their sources in the MDFeIdentical tests, so between them the two lists cover
  // all 47.
  const Own own[] = {
      {CIOT2::StaticClassInfo(), {"CNPJCPFResponsavel string 5", "Numero string 5"}},
      {PaginacaoOfMDFeUBGeyIFJ2::StaticClassInfo(), {"Itens ArrayOfMDFe 5", "NumeroTotalDeRegistro int 1"}},
      {ProtocoloMDFeManual2::StaticClassInfo(), {"protocoloMDFeManual int 1"}},
      {MDFe2::StaticClassInfo(),
       {"Chave string 5", "ChavesDeCTe ArrayOfstring 5", "DataAutorizacao dateTime 1", "DataEmissao string 5",
        "Numero int 1", "PDF string 5", "Protocolo int 1", "ProtocoloAutorizacao string 5",
        "ProtocolosDeCTe ArrayOfint 5", "Serie int 1", "StatusMDFe StatusMDFe 1", "TransportadoraEmitente Empresa4 5",
        "UFDestino string 5", "UFOrigem string 5", "XML string 5", "XMLAutorizacao string 5"}},
      {RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU2::StaticClassInfo(), retorno("Objeto PaginacaoOfMDFeUBGeyIFJ2 5")},
      // The status is a value: optional, never nil.
      {RetornoOfStatusMDFeCgwIm_SdB2::StaticClassInfo(), retorno("Objeto StatusMDFe 1")},
      {RetornoOfMDFeUBGeyIFJ2::StaticClassInfo(), retorno("Objeto MDFe2 5")},
      {RetornoOfProtocoloMDFeManualUBGeyIFJ2::StaticClassInfo(), retorno("Objeto ProtocoloMDFeManual2 5")},
      {MDFeAquaviario2::StaticClassInfo(),
       {"Destino Localidade2 5", "MDFe MDFe2 5", "Origem Localidade2 5", "PortoDesembarque Porto2 5",
        "PortoEmbarque Porto2 5", "TerminaisDestino ArrayOfTerminalPorto 5", "TerminaisOrigem ArrayOfTerminalPorto 5",
        "TipoModalMDFe TipoModalMDFe 1", "TransportadoraEmitente Empresa3 5", "UsarDadosCTe boolean 1",
        "UsarSeguroCTe boolean 1", "Viagem Viagem2 5"}},
      {MDFeManual2::StaticClassInfo(),
       {"ListaCIOT ArrayOfCIOT 5", "ListaValePedagio ArrayOfValePedagio 5", "Motoristas ArrayOfMotorista 5",
        "ProtocolosDasCargas ArrayOfint 5", "Veiculo Veiculo2 5"}},
  };
  for (const Own& o : own) {
    SCOPED_TRACE(o.cls.name);
    EXPECT_EQ(MembersOf(o.cls), o.members);
  }
  // The order of the names is the order of the ordinals, 0 to 2, so a value inserted in the middle
  // would change what the later ones mean.
  EXPECT_EQ(Values(desc::TipoModalMDFe), (std::vector<std::string>{"Todos", "Rodoviario", "Aquaviario"}));

  // Every member of the unit is optional; 26 classes hold objects, 21 none.
  size_t holding = 0, members = 0;
  for (const XSTypeEntry& e : MDFeTypes().Entries()) {
    // Element classes are passed over by their parent, which leaves 47 of the 94 class entries.
    if (e.kind != Kind::Class || e.cls->parent) continue;
    ++members;
    // The bool adds 1 or 0, so holding counts the classes that own objects: 26, which leaves 21 of
    // the 47 without any.
    holding += HoldsObjects(*e.cls);
    for (const PropInfo& p : e.cls->props) EXPECT_TRUE(p.flags & efOptional) << e.name << "." << p.name;
  }
  EXPECT_EQ(members, 47u);
  EXPECT_EQ(holding, 26u);
  // The same three contracts are freed at the end of the file, where each must leave just its own
  // name in the trace.
  for (const ClassInfo* c : {&CIOT2::StaticClassInfo(), &ProtocoloMDFeManual2::StaticClassInfo(),
                             &RetornoOfStatusMDFeCgwIm_SdB2::StaticClassInfo()})
    EXPECT_FALSE(HoldsObjects(*c)) << c->name;
}

// Every type this unit copies from the NF-e, CT-e or load service, compared
// across the units: XML name and namespace, values, members with their flags
// and item names, and member types by XML name and namespace (so a member
// typed with another unit's class shows).
class MDFeIdentical : public ::testing::Test {};

// The first name is this unit's and the second the source's. They are separate arguments because
// the same contract can carry a different number in each unit.
#define NF_FROM_NFE(ours, theirs) \
  SameClass(MDFeTypes(), mdfe::ours::StaticClassInfo(), NFeTypes(), nfe::theirs::StaticClassInfo())
#define NF_FROM_LOAD(ours, theirs) \
  SameClass(MDFeTypes(), mdfe::ours::StaticClassInfo(), LoadTypes(), cargas::theirs::StaticClassInfo())
// These take type descriptors from the desc namespaces, for enumerations and arrays, where the two
// macros above take class descriptions.
#define NF_TYPE_FROM_NFE(ours, theirs) SameType(MDFeTypes(), mdfe::desc::ours, NFeTypes(), nfe::desc::theirs)
#define NF_TYPE_FROM_CTE(ours, theirs) SameType(MDFeTypes(), mdfe::desc::ours, CTeTypes(), cte::desc::theirs)
#define NF_TYPE_FROM_LOAD(ours, theirs) SameType(MDFeTypes(), mdfe::desc::ours, LoadTypes(), cargas::desc::theirs)

TEST_F(MDFeIdentical, TheCopiedClassesHaveTheirSourcesMembersWithThisUnitsTypes) {
  NF_FROM_NFE(TipoComunicacaoRastreador2, TipoComunicacaoRastreador2);
  NF_FROM_NFE(Banco2, Banco2);
  NF_FROM_NFE(Proprietario2, Proprietario2);
  NF_FROM_NFE(Regiao2, Regiao2);
  NF_FROM_NFE(Pais2, Pais2);
  NF_FROM_NFE(SegmentoVeiculo2, SegmentoVeiculo2);
  NF_FROM_NFE(TecnologiaRastreador2, TecnologiaRastreador2);
  NF_FROM_NFE(CentroResultado2, CentroResultado2);
  NF_FROM_NFE(ValePedagio2, ValePedagio2);
  // The numbers cross over: the company of the plain value namespace is Empresa3 here and Empresa4
  // in the NF-e unit. The people namespace's company, further down, is the reverse. Pairing equal
  // numbers would compare two different contracts.
  NF_FROM_NFE(Empresa3, Empresa4);
  NF_FROM_NFE(Localidade2, Localidade2);
  NF_FROM_NFE(Equipamento2, Equipamento2);
  NF_FROM_NFE(Marca2, Marca2);
  NF_FROM_NFE(RetornoOfboolean2, RetornoOfboolean2);
  NF_FROM_NFE(RetornoOfstring2, RetornoOfstring2);
  NF_FROM_NFE(Certificado2, Certificado2);
  NF_FROM_NFE(Modelo2, Modelo2);
  NF_FROM_NFE(Pessoa2, Pessoa2);
  NF_FROM_NFE(Navio2, Navio2);
  NF_FROM_NFE(Schedule2, Schedule2);
  NF_FROM_NFE(Viagem2, Viagem2);
  NF_FROM_NFE(TerminalPorto2, TerminalPorto2);
  NF_FROM_NFE(MotoristaContato2, MotoristaContato2);
  NF_FROM_NFE(Anexo2, Anexo2);
  NF_FROM_NFE(Porto2, Porto2);
  NF_FROM_NFE(MesoRegiao2, MesoRegiao2);
  NF_FROM_NFE(EnderecoDadosComplementares2, EnderecoDadosComplementares2);
  NF_FROM_NFE(Endereco2, Endereco2);
  NF_FROM_NFE(DadosBancarios2, DadosBancarios2);
  NF_FROM_NFE(Empresa4, Empresa3);
  NF_FROM_NFE(Veiculo2, Veiculo2);
  NF_FROM_NFE(GrupoPessoa2, GrupoPessoa2);
  // From here on the load service is the source; its driver with these members is Motorista6.
  NF_FROM_LOAD(Motorista2, Motorista6);
  NF_FROM_LOAD(DivisaoCapacidadeModeloVeicular2, DivisaoCapacidadeModeloVeicular2);
  NF_FROM_LOAD(ModeloVeicular2, ModeloVeicular2);
  NF_FROM_LOAD(UnidadeDeMedida2, UnidadeDeMedida2);
  NF_FROM_LOAD(TipoOperacao2, TipoOperacao2);
  // They are this unit's own classes, renamed where the numbers differ.
  struct Renamed {
    const ClassInfo& cls;
    const char* prop;
    const ClassInfo& type;
  };
  // SameClass compares member types by XML name and namespace, so it cannot tell which C++ class
  // stands behind them. These rows name the expected class for members whose type is numbered
  // differently or easily confused, such as the two carriers.
  const Renamed renamed[] = {
      {Proprietario2::StaticClassInfo(), "TransportadorTerceiro", Empresa4::StaticClassInfo()},
      {Porto2::StaticClassInfo(), "Empresa", Empresa4::StaticClassInfo()},
      {Motorista2::StaticClassInfo(), "Transportador", Empresa4::StaticClassInfo()},
      {Veiculo2::StaticClassInfo(), "Transportador", Empresa4::StaticClassInfo()},
      {MDFe2::StaticClassInfo(), "TransportadoraEmitente", Empresa4::StaticClassInfo()},
      {MDFeAquaviario2::StaticClassInfo(), "TransportadoraEmitente", Empresa3::StaticClassInfo()},
      {Veiculo2::StaticClassInfo(), "CentroResultado", CentroResultado2::StaticClassInfo()},
  };
  for (const Renamed& r : renamed) {
    SCOPED_TRACE(std::string(r.cls.name) + "." + r.prop);
    const PropInfo* p = r.cls.Find(r.prop);
    // Fatal, because the next line follows the pointer; a renamed property would otherwise crash
    // the test.
    ASSERT_NE(p, nullptr);
    // Addresses are compared, not names: a class of another unit with the same name would have a
    // description of its own and fail here.
    EXPECT_EQ(&p->type->declaredClass(), &r.type);
  }
  EXPECT_EQ(UnidadeDeMedida2::StaticClassInfo().Find("UnidadeMedida")->type, &desc::UnidadeMedida);
  EXPECT_EQ(MDFeManual2::StaticClassInfo().Find("Motoristas")->type, &desc::ArrayOfMotorista);
  EXPECT_EQ(&desc::ArrayOfMotorista.item().declaredClass(), &Motorista2::StaticClassInfo());
  // The manual request and the vehicle share one driver array, so a change to its descriptor
  // reaches both.
  EXPECT_EQ(Veiculo2::StaticClassInfo().Find("Motoristas")->type, &desc::ArrayOfMotorista);
}

// Covers 31 of the 32 enumerations and 13 of the 17 arrays. TipoModalMDFe has its values checked
// with the service's own contracts. The arrays of MDFe, ValePedagio, CIOT and TerminalPorto have
// their item classes checked in the registration test.
TEST_F(MDFeIdentical, TheSharedEnumerationsAndArraysHaveTheSameValuesAndItems) {
  NF_TYPE_FROM_LOAD(ModalPropostaMultimodal, ModalPropostaMultimodal);
  NF_TYPE_FROM_LOAD(TipoCobrancaMultimodal, TipoCobrancaMultimodal);
  NF_TYPE_FROM_LOAD(TipoPropostaMultimodal, TipoPropostaMultimodal);
  NF_TYPE_FROM_LOAD(TipoServicoMultimodal, TipoServicoMultimodal);
  // The load service has a number on its enumeration where this unit has none; the C++ names may
  // differ as long as the XML side agrees.
  NF_TYPE_FROM_LOAD(UnidadeMedida, UnidadeMedida2);
  NF_TYPE_FROM_LOAD(TipoModeloVeicularCarga, TipoModeloVeicularCarga);
  NF_TYPE_FROM_LOAD(Escolaridade, Escolaridade);
  NF_TYPE_FROM_LOAD(EstadoCivil, EstadoCivil);
  NF_TYPE_FROM_LOAD(OrgaoEmissorRG, OrgaoEmissorRG);
  NF_TYPE_FROM_LOAD(TipoMotorista, TipoMotorista);
  NF_TYPE_FROM_NFE(TipoContaBanco, TipoContaBanco);
  NF_TYPE_FROM_NFE(RegimeTributario, RegimeTributario);
  NF_TYPE_FROM_NFE(TipoCompraValePedagio, TipoCompraValePedagio);
  NF_TYPE_FROM_NFE(TipoInclusaoPedagioBaseCalculoICMS, TipoInclusaoPedagioBaseCalculoICMS);
  NF_TYPE_FROM_NFE(IndicadorIE, IndicadorIE);
  NF_TYPE_FROM_NFE(ParametroRateioFormula, ParametroRateioFormula);
  NF_TYPE_FROM_NFE(TipoEmissaoCTeDocumentos, TipoEmissaoCTeDocumentos);
  NF_TYPE_FROM_NFE(TipoFavorecidoCIOT, TipoFavorecidoCIOT);
  NF_TYPE_FROM_NFE(TipoPagamentoCIOT, TipoPagamentoCIOT);
  NF_TYPE_FROM_NFE(TipoPessoa, TipoPessoa);
  NF_TYPE_FROM_NFE(TipoVeiculo, TipoVeiculo);
  NF_TYPE_FROM_NFE(TipoProprietarioVeiculo, TipoProprietarioVeiculo);
  NF_TYPE_FROM_NFE(TipoParentesco, TipoParentesco);
  NF_TYPE_FROM_NFE(TipoCarroceria, TipoCarroceria);
  NF_TYPE_FROM_NFE(TipoPropriedadeVeiculo, TipoPropriedadeVeiculo);
  NF_TYPE_FROM_NFE(TipoRodado, TipoRodado);
  NF_TYPE_FROM_NFE(ModoCompraValePedagioTarget, ModoCompraValePedagioTarget);
  NF_TYPE_FROM_NFE(TipoEmbarcacao, TipoEmbarcacao);
  NF_TYPE_FROM_NFE(DirecaoViagemMultimodal, DirecaoViagemMultimodal);
  NF_TYPE_FROM_CTE(StatusMDFe, StatusMDFe);
  NF_TYPE_FROM_CTE(TipoDocumentoRetorno, TipoDocumentoRetorno);
  // Arrays.
  NF_TYPE_FROM_LOAD(ArrayOfstring, ArrayOfstring);
  // Here too the number belongs to the load service: its ArrayOfMotorista2 is the array whose
  // driver matches this unit's Motorista2.
  NF_TYPE_FROM_LOAD(ArrayOfMotorista, ArrayOfMotorista2);
  NF_TYPE_FROM_LOAD(ArrayOfDivisaoCapacidadeModeloVeicular, ArrayOfDivisaoCapacidadeModeloVeicular);
  NF_TYPE_FROM_LOAD(ArrayOfMotoristaContato, ArrayOfMotoristaContato);
  NF_TYPE_FROM_LOAD(ArrayOfDadosBancarios, ArrayOfDadosBancarios);
  NF_TYPE_FROM_LOAD(ArrayOfint, ArrayOfint);
  NF_TYPE_FROM_NFE(ArrayOfModeloVeicular, ArrayOfModeloVeicular);
  NF_TYPE_FROM_NFE(ArrayOfTipoOperacao, ArrayOfTipoOperacao);
  NF_TYPE_FROM_NFE(ArrayOfAnexo, ArrayOfAnexo);
  NF_TYPE_FROM_NFE(ArrayOfEquipamento, ArrayOfEquipamento);
  NF_TYPE_FROM_NFE(ArrayOfVeiculo, ArrayOfVeiculo);
  NF_TYPE_FROM_NFE(ArrayOfSchedule, ArrayOfSchedule);
  NF_TYPE_FROM_NFE(StreamBody, StreamBody);
}

// The two companies share the XML name Empresa; each place reads its own
// namespace's class, whatever type the answer names.
TEST(MDFeNamesakes, EachCompanyIsReadIntoTheClassOfItsNamespace) {
  // Xml and ObjectFromXml are given no registry, unlike the comparisons above, so the regular
  // registration has to have run before they are used.
  RegisterSoapClients();
  auto names = [](const char* ns) {
    std::set<std::string> out;
    // A lookup by namespace and XML name can give several entries, because a numbered class and
    // its element class share both. The set makes the comparison independent of their order.
    for (const XSTypeEntry* e : MDFeTypes().Find(In(ns), "Empresa", Kind::Class)) out.insert(e->name);
    return out;
  };
  EXPECT_EQ(names(kValor), (std::set<std::string>{"Empresa3", "Empresa"}));
  EXPECT_EQ(names(kPessoas), (std::set<std::string>{"Empresa4", "Empresa2"}));

  // The manifest's carrier is the company of the people namespace, even
  // where the answer names the other type.
  MDFe2 mdfe;
  // The i:type attribute points to the Empresa of the plain value namespace, while the member is
  // declared as Empresa4. The children are those of the people namespace, so they can be read only
  // if the declared type wins over the named one.
  ObjectFromXml("<MDFe xmlns=\"" + In(kWebServiceMDFe) +
                    "\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:v=\"" + In(kValor) +
                    "\"><TransportadoraEmitente i:type=\"v:Empresa\"><IE xmlns=\"" + In(kPessoas) +
                    "\">123456789</IE><InscricaoST xmlns=\"" + In(kPessoas) + "\">ST-1</InscricaoST>"
                    "</TransportadoraEmitente></MDFe>",
                mdfe);
  ASSERT_NE(mdfe.TransportadoraEmitente(), nullptr);
  // Checks the class of the object actually made, which the declared return type alone would not
  // prove.
  EXPECT_EQ(&mdfe.TransportadoraEmitente()->ClassType(), &Empresa4::StaticClassInfo());
  EXPECT_EQ(mdfe.TransportadoraEmitente()->IE(), "123456789");
  EXPECT_EQ(mdfe.TransportadoraEmitente()->InscricaoST(), "ST-1");

  // The waterway manifest's carrier is the plain value namespace's.
  MDFeAquaviario2 aquaviario;
  // Puts both companies in one document: the carrier with InscricaoEstadual and Inscricao_ST, and
  // the port's company with IE. The port's Empresa element stands in the load namespace, while its
  // members belong to the people namespace.
  ObjectFromXml("<MDFeAquaviario xmlns=\"" + In(kWebServiceMDFe) + "\"><TransportadoraEmitente><InscricaoEstadual "
                    "xmlns=\"" + In(kValor) + "\">987654321</InscricaoEstadual><Inscricao_ST xmlns=\"" + In(kValor) +
                    "\">ST-2</Inscricao_ST></TransportadoraEmitente><PortoEmbarque><Empresa xmlns=\"" + In(kCarga) +
                    "\"><IE xmlns=\"" + In(kPessoas) + "\">111</IE></Empresa></PortoEmbarque></MDFeAquaviario>",
                aquaviario);
  ASSERT_NE(aquaviario.TransportadoraEmitente(), nullptr);
  EXPECT_EQ(&aquaviario.TransportadoraEmitente()->ClassType(), &Empresa3::StaticClassInfo());
  EXPECT_EQ(aquaviario.TransportadoraEmitente()->InscricaoEstadual(), "987654321");
  EXPECT_EQ(aquaviario.TransportadoraEmitente()->Inscricao_ST(), "ST-2");
  ASSERT_NE(aquaviario.PortoEmbarque(), nullptr);
  ASSERT_NE(aquaviario.PortoEmbarque()->Empresa(), nullptr);
  EXPECT_EQ(&aquaviario.PortoEmbarque()->Empresa()->ClassType(), &Empresa4::StaticClassInfo());
  EXPECT_EQ(aquaviario.PortoEmbarque()->Empresa()->IE(), "111");

  // Written, each company's members take its own namespace.
  const std::string xml = Xml(aquaviario);
  // The search text includes the generated prefixes ns2 and ns3, so a change in how the writer
  // numbers its prefixes fails here even if the namespaces are still right. On failure the
  // document is printed.
  EXPECT_NE(xml.find(":InscricaoEstadual xmlns:ns2=\"" + In(kValor) + "\">987654321<"), std::string::npos) << xml;
  EXPECT_NE(xml.find(":IE xmlns:ns3=\"" + In(kPessoas) + "\">111<"), std::string::npos) << xml;
  MDFeAquaviario2 back;
  ObjectFromXml(xml, back);
  // The copy is compared by writing it again: equal text means that no member was lost or moved to
  // another namespace on the way.
  EXPECT_EQ(Xml(back), xml);
  EXPECT_EQ(&back.PortoEmbarque()->Empresa()->ClassType(), &Empresa4::StaticClassInfo());
}

// An optional member is written once assigned, whatever its value: the
// lower-case protocol at 0, the first modal.
TEST(MDFeValues, UnassignedMembersWriteNothingAssignedZeroAndTheFirstModalAreWritten) {
  RegisterSoapClients();
  ProtocoloMDFeManual2 protocolo;
  // The starting point: an object with nothing assigned has no child elements, so what appears
  // further down comes from the setter.
  EXPECT_EQ(ChildNames(Xml(protocolo)), std::vector<std::string>{});
  // Zero is the value most easily mistaken for unassigned. The setter marks the member as
  // specified, and that mark, not the value, decides whether it is written.
  protocolo.SetprotocoloMDFeManual(0);
  std::string xml = Xml(protocolo);
  EXPECT_EQ(ChildNames(xml), std::vector<std::string>{"protocoloMDFeManual"});
  EXPECT_NE(xml.find(":protocoloMDFeManual>0</"), std::string::npos) << xml;
  ProtocoloMDFeManual2 back;
  ObjectFromXml(xml, back);
  // Reading a 0 has to set the mark as well, or the value would vanish the next time the object is
  // written.
  EXPECT_TRUE(back.protocoloMDFeManual_Specified());
  EXPECT_EQ(Xml(back), xml);

  struct Value {
    int ordinal;
    const char* wire;
  };
  for (const Value& v : {Value{0, "Todos"}, Value{1, "Rodoviario"}, Value{2, "Aquaviario"}}) {
    SCOPED_TRACE(v.wire);
    EXPECT_EQ(desc::TipoModalMDFe.toText(&v.ordinal), v.wire);
    int read = -1;
    desc::TipoModalMDFe.fromText(&read, v.wire);
    EXPECT_EQ(read, v.ordinal);
  }
  MDFeAquaviario2 aquaviario;
  EXPECT_EQ(ChildNames(Xml(aquaviario)), std::vector<std::string>{});
  aquaviario.SetTipoModalMDFe(TipoModalMDFe::Todos);
  xml = Xml(aquaviario);
  EXPECT_EQ(ChildNames(xml), std::vector<std::string>{"TipoModalMDFe"});
  EXPECT_NE(xml.find(">Todos</"), std::string::npos) << xml;
  // Shows that assigning one member marks that one alone; the other eleven of this contract stay
  // unspecified.
  EXPECT_EQ(Specified(aquaviario), std::set<std::string>{"TipoModalMDFe"});
}

// The authorisation date is a date-time, the issue date the service's text.
TEST(MDFeValues, TheAuthorisationDateIsADateTimeTheIssueDateAText) {
  RegisterSoapClients();
  MDFe2 mdfe;
  // Seven fraction digits and an offset, so that rounding, cutting or a change of zone on the way
  // would show in the text.
  mdfe.SetDataAutorizacao(std::make_unique<TXSDateTime>("2026-12-20T08:30:15.1234567-03:00"));
  // Day first and without an offset, a form no date-time would accept. It has to pass through as
  // it is, since the member is a string.
  mdfe.SetDataEmissao("20/12/2026 08:30:15");
  const std::string xml = Xml(mdfe);
  EXPECT_NE(xml.find(":DataAutorizacao>2026-12-20T08:30:15.1234567-03:00</"), std::string::npos) << xml;
  EXPECT_NE(xml.find(":DataEmissao>20/12/2026 08:30:15</"), std::string::npos) << xml;
  MDFe2 back;
  ObjectFromXml(xml, back);
  ASSERT_NE(back.DataAutorizacao(), nullptr);
  EXPECT_EQ(back.DataAutorizacao()->NativeToXS(), "2026-12-20T08:30:15.1234567-03:00");
  EXPECT_EQ(back.DataEmissao(), "20/12/2026 08:30:15");
  EXPECT_EQ(Xml(back), xml);
  // The issue date is whatever text the service sends; the authorisation
  // date must be a date-time.
  const std::string ns = In(kWebServiceMDFe);
  MDFe2 text;
  // Looks like a date-time, yet it must come back letter for letter: a text member is not
  // converted, whatever its content resembles.
  ObjectFromXml("<MDFe xmlns=\"" + ns + "\"><DataEmissao>2026-12-20T08:30:15</DataEmissao></MDFe>", text);
  EXPECT_EQ(text.DataEmissao(), "2026-12-20T08:30:15");
  MDFe2 bad;
  // The very text that DataEmissao carried above is refused here, with a conversion error and not
  // an empty or guessed date.
  EXPECT_THROW(ObjectFromXml("<MDFe xmlns=\"" + ns + "\"><DataAutorizacao>20/12/2026 08:30:15</DataAutorizacao></MDFe>",
                             bad),
               ESOAPDomConvertError);
}

namespace {

// Builds on TracedTrees, whose T makes an object under a given name and whose freed list collects
// those names as the objects go. The tests compare that list to see both what was released and in
// which order.
class MDFeTrees : public TracedTrees {
protected:
  // A manifest with its carrier and its dates, keys and protocols.
  static std::unique_ptr<MDFe2> Manifest(const std::string& name) {
    // The names grow with the depth: "mdfe" leads to "mdfe emitente" and "mdfe emitente endereco".
    // The tests below spell these suffixes out, so a further traced object here has to be added to
    // their lists.
    auto mdfe = T<MDFe2>(name);
    mdfe->SetChave("35261212345678000195580010000012341000012345");
    mdfe->SetChavesDeCTe(ArrayOfstring{"35261212345678000195570010000000011000000011"});
    // The date, the keys and the protocols are not made with T. They fill the manifest with
    // realistic content but leave no name in freed.
    mdfe->SetDataAutorizacao(std::make_unique<TXSDateTime>("2026-12-20T09:00:00-03:00"));
    mdfe->SetDataEmissao("20/12/2026 08:30:15");
    mdfe->SetProtocolosDeCTe(ArrayOfint{41, 42});
    mdfe->SetStatusMDFe(StatusMDFe::Autorizado);
    auto emitente = T<Empresa4>(name + " emitente");
    emitente->SetCNPJ("12345678000195");
    emitente->SetEndereco(T<Endereco2>(name + " emitente endereco"));
    // The carrier is handed over last because the move empties the local pointer; its members
    // could not be set through it afterwards.
    mdfe->SetTransportadoraEmitente(std::move(emitente));
    return mdfe;
  }
};

}  // namespace

TEST_F(MDFeTrees, AManualRequestFreesItsCIOTThenTollVouchersThenDriversThenItsVehicle) {
  auto manual = T<MDFeManual2>("manual");
  // Assigned against the property order, so that only the destructor's
  // order can put them right.
  auto veiculo = T<Veiculo2>("veiculo");
  veiculo->SetPlaca("ABC1D23");
  veiculo->SetTransportador(T<Empresa4>("veiculo transportador"));
  manual->SetVeiculo(std::move(veiculo));
  manual->SetProtocolosDasCargas(ArrayOfint{11, 12});
  ArrayOfMotorista motoristas;
  auto motorista = T<Motorista2>("motorista");
  motorista->SetCPF("12345678909");
  // A second level below the array, to show that a freed driver takes its own bank data along
  // before the vehicle's turn comes.
  motorista->SetDadosBancarios(T<DadosBancarios2>("motorista banco"));
  motoristas.push_back(std::move(motorista));
  manual->SetMotoristas(std::move(motoristas));
  ArrayOfValePedagio vales;
  auto vale = T<ValePedagio2>("vale");
  vale->SetValorValePedagio(std::make_unique<TXSDecimal>("123.45"));
  vales.push_back(std::move(vale));
  manual->SetListaValePedagio(std::move(vales));
  ArrayOfCIOT ciots;
  // Two of them, so that the order within one array is visible too: first item first.
  for (const char* n : {"ciot 1", "ciot 2"}) {
    auto c = T<CIOT2>(n);
    c->SetNumero(n);
    ciots.push_back(std::move(c));
  }
  manual->SetListaCIOT(std::move(ciots));

  // The elements follow the property order although the members were assigned in the reverse, so
  // the sequence of the setter calls leaves no trace in the XML.
  const std::string xml = Xml(*manual);
  EXPECT_EQ(ChildNames(xml),
            (std::vector<std::string>{"ListaCIOT", "ListaValePedagio", "Motoristas", "ProtocolosDasCargas", "Veiculo"}));
  // Declared in the test's own scope, back is destroyed after the check of freed and cannot
  // disturb the expected list.
  MDFeManual2 back;
  ObjectFromXml(xml, back);
  EXPECT_EQ(Xml(back), xml);
  EXPECT_EQ(back.ListaValePedagio()[0]->ValorValePedagio()->NativeToXS(), "123.45");

  manual.reset();
  // A name is noted before those of the objects below it, so "manual" precedes "ciot 1" and
  // "veiculo" precedes "veiculo transportador". The protocols are plain ints and leave no entry
  // between the driver and the vehicle.
  EXPECT_EQ(freed, (std::vector<std::string>{"manual", "ciot 1", "ciot 2", "vale", "motorista", "motorista banco",
                                             "veiculo", "veiculo transportador"}));
}

TEST_F(MDFeTrees, AWaterwayManifestFreesItsTerminalsThenItsObjectsInPropertyOrder) {
  auto aquaviario = T<MDFeAquaviario2>("aquaviario");
  // The single objects are assigned from the last property back to the first, so that an order
  // taken from the setter calls would come out reversed.
  aquaviario->SetViagem(T<Viagem2>("viagem"));
  aquaviario->SetTransportadoraEmitente(T<Empresa3>("emitente"));
  aquaviario->SetPortoEmbarque(T<Porto2>("porto embarque"));
  aquaviario->SetPortoDesembarque(T<Porto2>("porto desembarque"));
  aquaviario->SetOrigem(T<Localidade2>("origem"));
  // A whole manifest with its carrier and address, to show that a nested tree is finished before
  // the next member is freed.
  aquaviario->SetMDFe(Manifest("mdfe"));
  aquaviario->SetDestino(T<Localidade2>("destino"));
  ArrayOfTerminalPorto origem;
  origem.push_back(T<TerminalPorto2>("terminal origem"));
  aquaviario->SetTerminaisOrigem(std::move(origem));
  ArrayOfTerminalPorto destino;
  destino.push_back(T<TerminalPorto2>("terminal destino 1"));
  destino.push_back(nullptr);  // an empty slot is passed over
  destino.push_back(T<TerminalPorto2>("terminal destino 2"));
  aquaviario->SetTerminaisDestino(std::move(destino));
  // The modal and the flag are plain values; they are assigned here but must not show up in the
  // list.
  aquaviario->SetTipoModalMDFe(TipoModalMDFe::Aquaviario);
  aquaviario->SetUsarSeguroCTe(true);

  aquaviario.reset();
  // Both terminal arrays go first, the destination's before the origin's, although several single
  // objects precede them among the properties. The single objects then follow from Destino to
  // Viagem. Of the destination array two names appear, since its middle slot is empty.
  EXPECT_EQ(freed, (std::vector<std::string>{"aquaviario", "terminal destino 1", "terminal destino 2",
                                             "terminal origem", "destino", "mdfe", "mdfe emitente",
                                             "mdfe emitente endereco", "origem", "porto desembarque",
                                             "porto embarque", "emitente", "viagem"}));
}

TEST_F(MDFeTrees, APageOfManifestsIsFreedWholeItsKeysAndProtocolsUnvisited) {
  // The suffixes are those that Manifest appends, in the order of freeing; the empty one stands
  // for the manifest itself. The lambda is given the envelope read back and checks its contents,
  // so the tree is tested for what it carries as well as for its release.
  CheckPageOfTwoIsFreedWhole<RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU2, PaginacaoOfMDFeUBGeyIFJ2>(
      "mdfe", Manifest, {"", " emitente", " emitente endereco"},
      [](const RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU2& back) {
        for (const auto& item : back.Objeto()->Itens()) {
          EXPECT_EQ(&item->TransportadoraEmitente()->ClassType(), &Empresa4::StaticClassInfo());
          // The numbers are compared by value in the copy; being ints, they have no place in the
          // list of suffixes.
          EXPECT_EQ(item->ProtocolosDeCTe(), (ArrayOfint{41, 42}));
          EXPECT_EQ(item->StatusMDFe(), StatusMDFe::Autorizado);
        }
      });
}

TEST_F(MDFeTrees, TheContractsThatHoldNoObjectsFreeOnlyThemselves) {
  {
    // The inner block ends the life of the three locals, and C++ destroys them in reverse order of
    // declaration. That is why status comes first and ciot last in the list below.
    auto ciot = T<CIOT2>("ciot");
    ciot->SetNumero("123456789012");
    auto protocolo = T<ProtocoloMDFeManual2>("protocolo");
    protocolo->SetprotocoloMDFeManual(4711);
    auto status = T<RetornoOfStatusMDFeCgwIm_SdB2>("status");
    // The payload of this envelope is an enumeration value, unlike that of the page envelope, so
    // freeing it adds no further name.
    status->SetObjeto(StatusMDFe::Encerrado);
    status->SetMensagem("encerrado");
  }
  EXPECT_EQ(freed, (std::vector<std::string>{"status", "protocolo", "ciot"}));
  // An envelope freed with its payload unassigned, and one whose payload
  // holds nothing.
  auto vazio = T<RetornoOfProtocoloMDFeManualUBGeyIFJ2>("vazio");
  // Freed without an assignment: the destructor meets a payload that was never set and notes just
  // the envelope.
  vazio.reset();
  auto nenhum = T<RetornoOfMDFeUBGeyIFJ2>("nenhum");
  // Assigning nil is still an assignment: the member counts as specified although there is no
  // object, and the destructor again finds nothing below it.
  nenhum->SetObjeto(nullptr);
  EXPECT_TRUE(nenhum->Objeto_Specified());
  nenhum.reset();
  // freed keeps growing through the test and is not emptied in between, so the first three names
  // are expected again ahead of the two new ones.
  EXPECT_EQ(freed, (std::vector<std::string>{"status", "protocolo", "ciot", "vazio", "nenhum"}));
}

}  // namespace nf::tms::mdfe::test
