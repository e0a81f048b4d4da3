// The invoice service's data contracts: what it registers (in a registry of
// its own, so that the totals are this service's alone), the namesakes that
// only a namespace tells apart, the types it shares with the load service
// compared member by member across the two units, date-times and spellings
// that must travel as they are, and whole invoice and order trees written
// against their golden documents, read back and freed once.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "testkit/WcfSoapPeer.h"
#include "tms/Registrations.h"
#include "tms/cargas/ICargas.h"
#include "tms/nfe/INFe.h"
#include "tms/nfe/INFeTypes.h"
#include "tms/soap/SoapXml.h"
#include "tms/soap/TypeRegistry.h"
#include "tms/tests/CargasTestSupport.h"

namespace nf::tms::nfe::test {

using namespace soap;
using namespace cargas::test;

namespace {

// The two namespaces are kept here in short contract form. Both are passed through DataContractNs
// before they are compared with a registered namespace or put into XML.
const char kNFeNs[] = "Durudoz.ObjetosDeValor.Embarcador.NFe";
const char kPessoas[] = "Durudoz.ObjetosDeValor.Embarcador.Pessoas";

// The registration function is itself the template argument, so the two services get separate
// instantiations of Alone, and neither can add to the counts taken from the other.
const TRemotableTypeRegistry& NFeTypes() { return Alone<&RegisterINFeTypes>(); }
const TRemotableTypeRegistry& LoadTypes() { return Alone<&cargas::RegisterICargasTypes>(); }

// Parses and prints again without indentation, line breaks or XML declaration, so that a golden
// document laid out for reading can equal the single-line output. Nothing here sorts or renames,
// so element order and values still count in the comparison.
std::string Canonical(const std::string& xml) {
  pugi::xml_document doc;
  LoadSoapDocument(doc, xml);
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  return out.str();
}

// The same round through the parser, but laid out for a human. It is streamed into a failed
// expectation only, so a passing test does not pay for it.
std::string Indented(const std::string& xml) {
  pugi::xml_document doc;
  LoadSoapDocument(doc, xml);
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_indent | pugi::format_no_declaration);
  return out.str();
}

// A file that cannot be opened yields an empty string rather than an error. The callers therefore
// assert that the result is not empty before comparing, which keeps a wrong path apart from a
// wrong document.
std::string Golden(const char* name) {
  std::ifstream in(std::string(NF_SOURCE_DIR) + "/tms/tests/golden/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// Walks the registry in registration order, because the pairing of member class and element class
// is a matter of neighbouring entries. The loop counts by kind as it goes, and the totals are
// compared after it.
TEST(NFeRegistration, TheServiceRegistersItsStatedTotalsEachMemberClassBeforeItsElementClass) {
  size_t classes = 0, enums = 0, arrays = 0;
  const auto& entries = NFeTypes().Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    const XSTypeEntry& e = entries[i];
    if (e.kind == Kind::Class) {
      ++classes;
      EXPECT_FALSE(e.scalar) << e.name;
      EXPECT_EQ(e.multiRef, MultiRefOption::Default) << e.name;
      // The element class derives from the member class, so a missing parent is what marks a
      // member class. The checks below look one entry ahead from it.
      if (!e.cls->parent) {
        // A member class: its XML name is its name without the number, and
        // its element class follows under the same name and namespace.
        EXPECT_EQ(e.XmlName(), WithoutNumber(e.name)) << e.name;
        // Stops the test before entries[i + 1] is read past the end. With 254 entries, a member
        // class at index 253 would have no successor, and 254 < 254 fails here.
        ASSERT_LT(i + 1, entries.size());
        // Compared by address: the next entry must derive from this very class description, not
        // from a namesake with the same XML name.
        EXPECT_EQ(entries[i + 1].cls->parent, e.cls) << e.name;
        EXPECT_EQ(entries[i + 1].XmlName(), e.XmlName()) << e.name;
        EXPECT_EQ(entries[i + 1].ns, e.ns) << e.name;
      }
    } else if (e.kind == Kind::Enum) {
      ++enums;
      EXPECT_EQ(e.externalName, "") << e.name;
    } else {
      ++arrays;
      // Byte arrays fall into this branch too, so the total of 30 covers both kinds.
      EXPECT_TRUE(e.kind == Kind::Array || e.kind == Kind::Bytes) << e.name;
      // Only one array may carry an external name. ArrayOfNotaFiscal2 needs it because the plain
      // name is already taken in this unit by the array of NotaFiscal4.
      EXPECT_EQ(e.externalName, e.name == "ArrayOfNotaFiscal2" ? "ArrayOfNotaFiscal" : "") << e.name;
    }
  }
  // The three counts must add up to the size of the registry: 174 + 50 + 30 = 254. A type added to
  // the service changes its own count and the sum, so both have to be updated together.
  EXPECT_EQ(classes, 174u);
  EXPECT_EQ(enums, 50u);
  EXPECT_EQ(arrays, 30u);
  EXPECT_EQ(entries.size(), 254u);
  EXPECT_EQ(NFeTypes().ExternalPropNames().size(), 32u);

  // The two element classes that are numbered, because the plain names are
  // their namesakes' element classes.
  const XSTypeEntry* nota = NFeTypes().FindClass(NotaFiscal2::StaticClassInfo());
  // Asserted, not expected, since the next lines dereference the pointer.
  ASSERT_NE(nota, nullptr);
  EXPECT_EQ(nota->name, "NotaFiscal2");
  EXPECT_EQ(nota->XmlName(), "NotaFiscal");
  EXPECT_EQ(nota->ns, DataContractNs(kNFeNs));
  const XSTypeEntry* empresa = NFeTypes().FindClass(Empresa2::StaticClassInfo());
  ASSERT_NE(empresa, nullptr);
  EXPECT_EQ(empresa->XmlName(), "Empresa");
  EXPECT_EQ(empresa->ns, DataContractNs("Durudoz.ObjetosDeValor"));
  EXPECT_EQ(NFeTypes().FindClass(NotaFiscal::StaticClassInfo())->ns,
            DataContractNs("Durudoz.ObjetosDeValor.WebService.Carga"));
  EXPECT_EQ(NFeTypes().FindClass(Empresa::StaticClassInfo())->ns, DataContractNs(kPessoas));
  EXPECT_EQ(NFeTypes().FindClass(ValePedagio2::StaticClassInfo())->ns, DataContractNs("Durudoz.ObjetosDeValor.MDFe"));

  // Two arrays under one XML name, told apart by namespace and item class.
  const XSTypeEntry* load = NFeTypes().FindType(desc::ArrayOfNotaFiscal2);
  // Here "load" is the array that the orders carry, with NotaFiscal3 items, and "own" is the one
  // with this service's NotaFiscal4 items. Their XML names are equal, so the checks below rest on
  // namespace and item class.
  const XSTypeEntry* own = NFeTypes().FindType(desc::ArrayOfNotaFiscal);
  ASSERT_NE(load, nullptr);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(load->XmlName(), "ArrayOfNotaFiscal");
  EXPECT_EQ(load->ns, DataContractNs("Durudoz.ObjetosDeValor.WebService.Carga"));
  // Item classes are compared by the address of their class description, because a comparison by
  // XML name would find NotaFiscal on both sides.
  EXPECT_EQ(&desc::ArrayOfNotaFiscal2.item().declaredClass(), &NotaFiscal3::StaticClassInfo());
  EXPECT_EQ(own->XmlName(), "ArrayOfNotaFiscal");
  EXPECT_EQ(own->ns, DataContractNs(kNFeNs));
  EXPECT_EQ(&desc::ArrayOfNotaFiscal.item().declaredClass(), &NotaFiscal4::StaticClassInfo());
  // Arrays of plain strings stand in the WCF arrays namespace, not in a contract namespace like
  // the two arrays above.
  EXPECT_EQ(NFeTypes().FindType(desc::ArrayOfstring)->ns, kWcfArraysNs);

  // The item names, one of each kind.
  EXPECT_EQ(NFeTypes().ArrayItemName(Veiculo2::StaticClassInfo(), "Reboques"), "Veiculo");
  // The item name comes from the item's XML name and not from the property: NotasFiscais holds
  // NotaFiscal3 objects, yet its items are written as NotaFiscal, without the number.
  EXPECT_EQ(NFeTypes().ArrayItemName(Pedido2::StaticClassInfo(), "NotasFiscais"), "NotaFiscal");
  EXPECT_EQ(NFeTypes().ArrayItemName(Pedido2::StaticClassInfo(), "CNPJsDestinatariosNaoAutorizados"), "string");
  EXPECT_EQ(NFeTypes().ArrayItemName(Produto2::StaticClassInfo(), "ProdutoLotes"), "Lote");
  EXPECT_EQ(NFeTypes().ArrayItemName(PaginacaoOfProtocolosVQbIXuKl2::StaticClassInfo(), "Itens"), "Protocolos");
}

// Checks the flags that decide what may be left out or sent as nil, then a number of members whose
// type or spelling is easily confused with that of a like-named member.
TEST(NFeRegistration, ThePropertyCountsAndTheNillableNonTextsAreTheStatedOnes) {
  struct Count {
    const ClassInfo& cls;
    size_t members;
  };
  for (const Count& c : {Count{NotaFiscal4::StaticClassInfo(), 90}, Count{Pedido2::StaticClassInfo(), 88},
                         Count{Veiculo2::StaticClassInfo(), 54}, Count{Pessoa2::StaticClassInfo(), 43},
                         Count{Empresa4::StaticClassInfo(), 37}})
    EXPECT_EQ(c.cls.props.size(), c.members) << c.cls.name;
  // Every member of this unit is optional; nillable are the texts, contracts,
  // arrays, and exactly these others.
  const std::set<std::string> nillable{
      "Pessoa2.ExigeAgendamento", "Pessoa2.GerarCIOT", "Pessoa2.NaoEObrigatorioInformarNfeNaColeta",
      "Pessoa2.NaoExigePreenchimentoDeChecklistEntrega", "Empresa3.Ativo", "Empresa4.OptanteSimplesNacional",
      "Pessoa2.IndicadorIE", "Pessoa2.TipoFavorecidoCIOT", "Pessoa2.TipoPagamentoCIOT",
      "Porto2.DiasAntesDoPodParaEnvioDaDocumentacao", "Pedido2.ExecaoCap", "Pedido2.TipoServicoCarga",
      "NotaFiscal4.ClassificacaoNFe", "Veiculo2.PossuiTagValePedagio", "Veiculo2.TipoTagValePedagio",
      "ValePedagio2.TipoCompra",
      // the load service's driver, as this unit copies it
      "Motorista2.Ativo", "Motorista2.Escolaridade", "Motorista2.EstadoCivil", "Motorista2.OrgaoEmissorRG",
      "ProdutoDivisaoCapacidade2.Coluna", "ProdutoDivisaoCapacidade2.Piso", "DivisaoCapacidadeModeloVeicular2.Coluna",
      "DivisaoCapacidadeModeloVeicular2.Piso", "Produto2.Imuno"};
  // Gathers the nillable members that are not nillable by kind, as "Class.Property". Comparing
  // whole sets at the end reports a flag that was lost as well as one that was added.
  std::set<std::string> found;
  for (const XSTypeEntry& e : NFeTypes().Entries()) {
    // Element classes are passed over, so that members are judged under their member class alone.
    // In the order check that follows, names are compared as string_view, by their characters, and
    // the strict less-than also fails on a name that is listed twice.
    if (e.kind != Kind::Class || e.cls->parent) continue;
    // This service's schema keeps the names' ordinal order (upper case
    // before lower case) as the wire order.
    for (size_t i = 1; i < e.cls->props.size(); ++i)
      EXPECT_LT(std::string_view(e.cls->props[i - 1].name), std::string_view(e.cls->props[i].name)) << e.name;
    for (const PropInfo& p : e.cls->props) {
      EXPECT_TRUE(p.flags & efOptional) << e.name << "." << p.name;
      const Kind k = p.type->kind;
      // Texts, classes and arrays must carry the nillable flag. Other kinds, among them
      // enumerations, date-times and decimals, land in the set when they carry it:
      // Lote2.DataFabricacao is a date-time missing from the list above, so giving it the flag
      // would fail the test.
      const bool always = k == Kind::Text || k == Kind::Class || k == Kind::Array;
      if (always) EXPECT_TRUE(p.flags & efNillable) << e.name << "." << p.name;
      else if (p.flags & efNillable) found.insert(e.name + "." + p.name);
    }
  }
  EXPECT_EQ(found, nillable);
  // Like-named properties of different types.
  EXPECT_EQ(Container2::StaticClassInfo().Find("Tara")->type->kind, Kind::Int32);
  // A container's own Tara is a whole number while its type's Tara is a decimal. The invoice tree
  // below uses both, 2200 and 2200.50, so swapping the two types would show there as well.
  EXPECT_EQ(TipoContainer2::StaticClassInfo().Find("Tara")->type->kind, Kind::Decimal);
  EXPECT_EQ(Pedido2::StaticClassInfo().Find("TaraContainer")->type->kind, Kind::Int32);
  EXPECT_EQ(NotaFiscal4::StaticClassInfo().Find("ValorFrete")->type->kind, Kind::Decimal);
  // On an order ValorFrete is a nested object, on an invoice a bare decimal. The two setters
  // therefore take different things although the names agree.
  EXPECT_EQ(Pedido2::StaticClassInfo().Find("ValorFrete")->type->kind, Kind::Class);
  EXPECT_EQ(Veiculo2::StaticClassInfo().Find("CapacidadeKG")->type->kind, Kind::Int32);
  EXPECT_EQ(Veiculo2::StaticClassInfo().Find("CapacidadeMaximaTanque")->type->kind, Kind::Decimal);
  // A vehicle's trailers are vehicles again, so the class refers to itself through its array type,
  // and the item class must be the very class that holds the property.
  EXPECT_EQ(&Veiculo2::StaticClassInfo().Find("Reboques")->type->item().declaredClass(), &Veiculo2::StaticClassInfo());
  // Tests the whole flag value for equality, unlike the bit tests above: this member is optional
  // and nothing else.
  EXPECT_EQ(RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2::StaticClassInfo().Find("Objeto")->flags, efOptional);
  EXPECT_EQ(Lote2::StaticClassInfo().Find("DataFabricacao")->type->kind, Kind::DateTime);
  // The two companies spell the same kind of member differently, Inscricao_ST here and InscricaoST
  // in Empresa3. The reading test further down uses both spellings as element names, so they must
  // not be made uniform.
  for (const char* name : {"Inscricao_ST", "InscricaoEstadual"}) EXPECT_NE(Empresa4::StaticClassInfo().Find(name), nullptr);
  for (const char* name : {"InscricaoST", "IE"}) EXPECT_NE(Empresa3::StaticClassInfo().Find(name), nullptr);
  for (const char* name : {"RGIE", "ExigirNumeroNumeroReferenciaCliente"})
    EXPECT_NE(Pessoa2::StaticClassInfo().Find(name), nullptr);
  EXPECT_NE(GrupoPessoa2::StaticClassInfo().Find("TiposOperacaoes"), nullptr);
  // Equipamento2 has Renavan with an n and Veiculo2 has Renavam with an m. Both are looked up as
  // spelled, so a rename across the unit would break one of them.
  EXPECT_NE(Equipamento2::StaticClassInfo().Find("Renavan"), nullptr);
  for (const char* name : {"Renavam", "RNTC"}) EXPECT_NE(Veiculo2::StaticClassInfo().Find(name), nullptr);
  for (const char* name : {"protocoloIntegracaoCarga", "protocoloIntegracaoPedido"})
    EXPECT_NE(Protocolos4::StaticClassInfo().Find(name), nullptr);
}

// Every type a Part calls identical to one of the load service, compared
// across the two units: XML name and namespace, values, members with their
// flags and item names, and member types by XML name and namespace.
class NFeIdentical : public ::testing::Test {
protected:
  // A fatal failure here keeps the test body from running, so the comparisons never start on a
  // registry that came up empty.
  void SetUp() override {
    ASSERT_GT(NFeTypes().Entries().size(), 0u);
    ASSERT_GT(LoadTypes().Entries().size(), 0u);
  }
};

// Ties the classes on either side to the registry of their own service. The namespace qualifiers
// are needed because both units use the same identifiers, often for matching classes, sometimes
// with another number.
#define NF_SAME_CLASS(nfeClass, loadClass) \
  SameClass(NFeTypes(), nfe::nfeClass::StaticClassInfo(), LoadTypes(), cargas::loadClass::StaticClassInfo())
// The same pairing for enumerations and arrays, which are reached through their type descriptors
// instead of a class description.
#define NF_SAME_TYPE(nfeType, loadType) SameType(NFeTypes(), nfe::desc::nfeType, LoadTypes(), cargas::desc::loadType)

// Pairs the copied classes one by one. A member added to a class in one unit must be added to its
// partner in the other, or the comparison fails.
TEST_F(NFeIdentical, TheClassesCopiedFromTheLoadServiceHaveItsMembersWithThisUnitsTypes) {
  NF_SAME_CLASS(FreteValor2, FreteValor2);
  NF_SAME_CLASS(ISS2, ISS2);
  NF_SAME_CLASS(ICMS2, ICMS2);
  NF_SAME_CLASS(Averbacao2, Averbacao2);
  // The numbers are local to a unit and need not agree: this unit's Motorista2 corresponds to the
  // load service's Motorista6, and Produto2 below to its Produto3.
  NF_SAME_CLASS(Motorista2, Motorista6);
  NF_SAME_CLASS(TipoOperacao2, TipoOperacao2);
  NF_SAME_CLASS(UnidadeDeMedida2, UnidadeDeMedida2);
  NF_SAME_CLASS(ModeloVeicular2, ModeloVeicular2);
  NF_SAME_CLASS(DivisaoCapacidadeModeloVeicular2, DivisaoCapacidadeModeloVeicular2);
  NF_SAME_CLASS(ProdutoDivisaoCapacidade2, ProdutoDivisaoCapacidade2);
  NF_SAME_CLASS(Produto2, Produto3);
  NF_SAME_CLASS(TipoEmbalagem2, TipoEmbalagem2);
  // They are this unit's own classes: their members hold this unit's types.
  EXPECT_EQ(&Motorista2::StaticClassInfo().Find("Transportador")->type->declaredClass(),
            &Empresa3::StaticClassInfo());
  // Compared by descriptor address, which proves that the member points to this unit's array type.
  // The comparison by XML name above could not tell it from the load service's array.
  EXPECT_EQ(Produto2::StaticClassInfo().Find("ProdutoLotes")->type, &desc::ArrayOfLote);
  EXPECT_EQ(UnidadeDeMedida2::StaticClassInfo().Find("UnidadeMedida")->type, &desc::UnidadeMedida);
  // And their element classes bear the XML name, unlike the load service's.
  EXPECT_EQ(NFeTypes().FindClass(Motorista::StaticClassInfo())->XmlName(), "Motorista");
  EXPECT_EQ(NFeTypes().FindClass(Produto::StaticClassInfo())->XmlName(), "Produto");
}

// A list of pairs with no state between them, so the order of the lines does not matter. An
// enumeration changed in one service has to be changed in the other or be taken out of this list.
TEST_F(NFeIdentical, TheSharedEnumerationsAndArraysHaveTheSameValuesAndItems) {
  // The NF-e Parts' enumerations identical to the load service's.
  NF_SAME_TYPE(FormaAverbacaoCTE, FormaAverbacaoCTE);
  NF_SAME_TYPE(TipoDocumentoAverbacao, TipoDocumentoAverbacao);
  NF_SAME_TYPE(TipoPagamento, TipoPagamento);
  NF_SAME_TYPE(TipoPropostaFeeder, TipoPropostaFeeder);
  NF_SAME_TYPE(TipoServicoCarga, TipoServicoCarga);
  NF_SAME_TYPE(TipoTomador, TipoTomador);
  NF_SAME_TYPE(ModalPropostaMultimodal, ModalPropostaMultimodal);
  NF_SAME_TYPE(TipoCobrancaMultimodal, TipoCobrancaMultimodal);
  NF_SAME_TYPE(TipoPropostaMultimodal, TipoPropostaMultimodal);
  NF_SAME_TYPE(TipoServicoMultimodal, TipoServicoMultimodal);
  // One of the pairs whose identifiers differ: the load service's partner is UnidadeMedida2.
  NF_SAME_TYPE(UnidadeMedida, UnidadeMedida2);
  NF_SAME_TYPE(TipoModeloVeicularCarga, TipoModeloVeicularCarga);
  NF_SAME_TYPE(Escolaridade, Escolaridade);
  NF_SAME_TYPE(EstadoCivil, EstadoCivil);
  NF_SAME_TYPE(OrgaoEmissorRG, OrgaoEmissorRG);
  NF_SAME_TYPE(TipoMotorista, TipoMotorista);
  // The load service's enumerations that its registrations call identical to
  // the NF-e service's.
  NF_SAME_TYPE(TipoProprietarioVeiculo, TipoProprietarioVeiculo);
  NF_SAME_TYPE(ModoCompraValePedagioTarget, ModoCompraValePedagioTarget);
  NF_SAME_TYPE(TipoVeiculo, TipoVeiculo);
  NF_SAME_TYPE(TipoParentesco, TipoParentesco);
  NF_SAME_TYPE(TipoRodado, TipoRodado);
  NF_SAME_TYPE(TipoPropriedadeVeiculo, TipoPropriedadeVeiculo);
  NF_SAME_TYPE(TipoCarroceria, TipoCarroceria);
  NF_SAME_TYPE(TipoPropriedadeContainer, TipoPropriedadeContainer);
  NF_SAME_TYPE(TipoComponenteFrete, TipoComponenteFrete);
  NF_SAME_TYPE(DirecaoViagemMultimodal, DirecaoViagemMultimodal);
  NF_SAME_TYPE(UsoMaterial, UsoMaterial);
  NF_SAME_TYPE(SituacaoFilial, SituacaoFilial);
  NF_SAME_TYPE(TipoInclusaoPedagioBaseCalculoICMS, TipoInclusaoPedagioBaseCalculoICMS);
  NF_SAME_TYPE(TipoEmbarcacao, TipoEmbarcacao);
  NF_SAME_TYPE(TipoOperacaoNotaFiscal, TipoOperacaoNotaFiscal);
  NF_SAME_TYPE(TipoFilial, TipoFilial);
  NF_SAME_TYPE(TipoFavorecidoCIOT, TipoFavorecidoCIOT);
  NF_SAME_TYPE(TipoEmissaoCTeDocumentos, TipoEmissaoCTeDocumentos);
  NF_SAME_TYPE(RegimeTributario, RegimeTributario);
  NF_SAME_TYPE(TipoContaBanco, TipoContaBanco);
  NF_SAME_TYPE(TipoPagamentoCIOT, TipoPagamentoCIOT);
  NF_SAME_TYPE(ParametroRateioFormula, ParametroRateioFormula);
  NF_SAME_TYPE(IndicadorIE, IndicadorIE);
  NF_SAME_TYPE(TipoPessoa, TipoPessoa);
  NF_SAME_TYPE(TipoCanhoto, TipoCanhoto);
  NF_SAME_TYPE(SituacaoDigitalizacaoCanhoto, SituacaoDigitalizacaoCanhoto);
  NF_SAME_TYPE(SituacaoCanhoto, SituacaoCanhoto);
  NF_SAME_TYPE(ClassificacaoNFe, ClassificacaoNFe);
  NF_SAME_TYPE(RetornoSolicitacaoCancelamento, RetornoSolicitacaoCancelamento);
  NF_SAME_TYPE(SituacaoNFeSefaz, SituacaoNFeSefaz);
  NF_SAME_TYPE(ModalidadePagamentoFrete, ModalidadePagamentoFrete);
  // Arrays.
  NF_SAME_TYPE(ArrayOfNotaFiscal, ArrayOfNotaFiscal2);
  NF_SAME_TYPE(ArrayOfComponenteAdicional, ArrayOfComponenteAdicional);
  NF_SAME_TYPE(ArrayOfProduto, ArrayOfProduto);
  NF_SAME_TYPE(ArrayOfstring, ArrayOfstring);
  NF_SAME_TYPE(ArrayOfTransbordo, ArrayOfTransbordo);
  NF_SAME_TYPE(ArrayOfDivisaoCapacidadeModeloVeicular, ArrayOfDivisaoCapacidadeModeloVeicular);
  NF_SAME_TYPE(ArrayOfMotoristaContato, ArrayOfMotoristaContato);
  NF_SAME_TYPE(ArrayOfDadosBancarios, ArrayOfDadosBancarios);
  // Here too the number belongs to the unit: this unit's plain ArrayOfMotorista is matched with
  // the load service's ArrayOfMotorista2, just as ArrayOfNotaFiscal is matched with
  // ArrayOfNotaFiscal2 above.
  NF_SAME_TYPE(ArrayOfMotorista, ArrayOfMotorista2);
  NF_SAME_TYPE(ArrayOfFiliais, ArrayOfFiliais);
  NF_SAME_TYPE(ArrayOfOrganizacao, ArrayOfOrganizacao);
  NF_SAME_TYPE(ArrayOfProdutoDivisaoCapacidade, ArrayOfProdutoDivisaoCapacidade);
  NF_SAME_TYPE(ArrayOfLote, ArrayOfLote);
}

// Sends the same person element through both clients in one process. The XML name and namespace
// are equal in both replies, so only the declared type of the member being read can select the
// right Pessoa2.
TEST(NFeNamesakes, EachReplyIsReadIntoItsOwnServicesPersonAndTheCompaniesByNamespace) {
  // Comes before the proxies are used, since reading a reply and the lookup in the shared registry
  // below need the types to be registered. Other tests call it too, so it has to bear being called
  // repeatedly.
  RegisterSoapClients();
  testkit::WcfSoapPeer peer;
  const std::string service = kWcfServiceNs;
  // Links a SOAP action to the short operation name under which the reply is then set up. Both
  // services are served by the one peer.
  peer.Serve(service + "INFe/BuscarCanhotosAvulsos", "BuscarCanhotosAvulsos");
  peer.Serve(service + "ICargas/BuscarCarga", "BuscarCarga");
  // The prefix c is not bound in this fragment. Both replies must therefore declare xmlns:c on an
  // element around it, and both bind it to the same namespace.
  const std::string person = "<c:CPFCNPJ>12345678000195</c:CPFCNPJ><c:RazaoSocial>Açougue São Jorge</c:RazaoSocial>";
  // The canhoto lies one level deeper than the load below: Objeto is a page object whose Itens
  // hold the entries, while in the other reply Objeto is itself the list.
  peer.ReplyResult("BuscarCanhotosAvulsos",
                   "<a:Objeto><a:Itens xmlns:b=\"" + DataContractNs(kNFeNs) + "\" xmlns:c=\"" + DataContractNs(kPessoas) +
                       "\"><b:CanhotoAvulso><b:Destinatario>" + person +
                       "</b:Destinatario></b:CanhotoAvulso></a:Itens></a:Objeto><a:Status>true</a:Status>");
  peer.ReplyResult("BuscarCarga", "<a:Objeto xmlns:b=\"" + DataContractNs("Durudoz.ObjetosDeValor.WebService.Carga") +
                                      "\" xmlns:c=\"" + DataContractNs(kPessoas) +
                                      "\"><b:CargaIntegracao><b:Destinatario>" + person +
                                      "</b:Destinatario></b:CargaIntegracao></a:Objeto><a:Status>true</a:Status>");
  auto nfeReply = GetINFe(peer.Url())->BuscarCanhotosAvulsos(1, 0, 10);
  ASSERT_NE(nfeReply, nullptr);
  ASSERT_NE(nfeReply->Objeto(), nullptr);
  ASSERT_EQ(nfeReply->Objeto()->Itens().size(), 1u);
  // Points into the reply, which stays alive until the end of the test.
  const nfe::Pessoa2* ours = nfeReply->Objeto()->Itens()[0]->Destinatario();
  ASSERT_NE(ours, nullptr);
  // Checks the class of the object actually built. Both units call it Pessoa2, so the address of
  // the class description is compared and not the name.
  EXPECT_EQ(&ours->ClassType(), &nfe::Pessoa2::StaticClassInfo());
  EXPECT_EQ(ours->RazaoSocial(), "Açougue São Jorge");

  cargas::Protocolos4 protocolo;
  protocolo.SetprotocoloIntegracaoCarga(5);
  auto loadReply = cargas::GetICargas(peer.Url())->BuscarCarga(&protocolo);
  ASSERT_NE(loadReply, nullptr);
  ASSERT_EQ(loadReply->Objeto().size(), 1u);
  const cargas::Pessoa2* theirs = loadReply->Objeto()[0]->Destinatario();
  ASSERT_NE(theirs, nullptr);
  EXPECT_EQ(&theirs->ClassType(), &cargas::Pessoa2::StaticClassInfo());
  EXPECT_EQ(theirs->CPFCNPJ(), "12345678000195");

  // The load, NF-e, CT-e and MDF-e services' persons stand under the one XML
  // name: a member and an element class each.
  EXPECT_EQ(RemClassRegistry().Find(DataContractNs(kPessoas), "Pessoa", Kind::Class).size(), 8u);

  // The two companies of this unit: one XML name, two namespaces.
  auto names = [](const std::string& ns) {
    // Collects into a set, so the order in which the registry lists its matches is irrelevant. The
    // result holds the registered names, number included, of the classes sharing the XML name
    // Empresa in that namespace.
    std::set<std::string> out;
    for (const XSTypeEntry* e : NFeTypes().Find(DataContractNs(ns), "Empresa", Kind::Class)) out.insert(e->name);
    return out;
  };
  // Two names for one company: Empresa4 is the member class and Empresa2 its element class.
  EXPECT_EQ(names("Durudoz.ObjetosDeValor"), (std::set<std::string>{"Empresa4", "Empresa2"}));
  EXPECT_EQ(names(kPessoas), (std::set<std::string>{"Empresa3", "Empresa"}));
  // The order's children stand in its default namespace, and the xmlns on the innermost elements
  // replaces it for those elements alone. The spelling and the namespace of the inner member both
  // have to match the company that the property declares.
  Pedido2 pedido;
  ObjectFromXml("<Pedido xmlns=\"" + DataContractNs("Durudoz.ObjetosDeValor.WebService.Carga") +
                    "\"><EmpresaResponsavel><Inscricao_ST xmlns=\"" + DataContractNs("Durudoz.ObjetosDeValor") +
                    "\">ST-1</Inscricao_ST></EmpresaResponsavel><TransportadoraEmitentePedido><InscricaoST xmlns=\"" +
                    DataContractNs(kPessoas) + "\">ST-2</InscricaoST></TransportadoraEmitentePedido></Pedido>",
                pedido);
  ASSERT_NE(pedido.EmpresaResponsavel(), nullptr);
  EXPECT_EQ(pedido.EmpresaResponsavel()->Inscricao_ST(), "ST-1");
  ASSERT_NE(pedido.TransportadoraEmitentePedido(), nullptr);
  EXPECT_EQ(pedido.TransportadoraEmitentePedido()->InscricaoST(), "ST-2");
}

// Checks the text and not only the instant: an equal instant written with another offset, or with
// fewer digits, would fail.
TEST(NFeValues, DateTimesKeepTheirOffsetAndSevenFractionalDigits) {
  RegisterSoapClients();
  // The third value is there for the carry: rounding its fraction up would turn
  // 2026-02-28T23:59:59 into the first of March. The last one has neither fraction nor offset and
  // must not gain them.
  for (const char* when : {"2026-12-20T08:30:15.1234567-03:00", "2026-12-20T11:30:15.1234567Z",
                           "2026-02-28T23:59:59.9999999+05:30", "2026-12-20T08:30:15"}) {
    SCOPED_TRACE(when);
    Lote2 lote;
    ObjectFromXml(std::string("<Lote xmlns=\"") + DataContractNs(kNFeNs) + "\"><DataFabricacao>" + when +
                      "</DataFabricacao></Lote>",
                  lote);
    // Date-times are held as objects, so a member that was not read is a null pointer.
    ASSERT_NE(lote.DataFabricacao(), nullptr);
    EXPECT_EQ(lote.DataFabricacao()->NativeToXS(), when);
    // The angle brackets make the match cover the whole element text. Without them,
    // "2026-12-20T08:30:15" would also be found in a value that had gained an offset.
    EXPECT_NE(Xml(lote).find(std::string(">") + when + "<"), std::string::npos);
  }
  // The offset does not move the clock time it qualifies.
  EXPECT_EQ(TXSDateTime("2026-12-20T08:30:00-03:00").AsDateTime(), TXSDateTime("2026-12-20T08:30:00").AsDateTime());
}

// Follows ownership through the list named freed, to which a labelled object adds its label when
// it is destroyed.
TEST(NFeValues, ASetterThatReplacesANestedObjectFreesTheOneItReplacesOnce) {
  // The list is shared with other tests, so it is emptied before the first object is made.
  freed.clear();
  // Fixes the ownership rule at compile time: the setter takes the unique_ptr by value, so the
  // caller gives the object up. A setter taking a raw pointer or a reference would not compile
  // here.
  static_assert(std::is_same_v<decltype(&Protocolos4::SetDestinatario), void (Protocolos4::*)(std::unique_ptr<Pessoa2>)>);
  Protocolos4 protocolo;
  protocolo.SetDestinatario(T<Pessoa2>("primeiro"));
  protocolo.SetDestinatario(T<Pessoa2>("segundo"));
  EXPECT_EQ(freed, std::vector<std::string>{"primeiro"});
  EXPECT_TRUE(protocolo.Destinatario_Specified());
  // Assigning null frees the object held but still counts as an assignment, so the member stays
  // specified. Callers cannot use it to return the member to its unassigned state.
  protocolo.SetDestinatario(nullptr);
  EXPECT_EQ(freed, (std::vector<std::string>{"primeiro", "segundo"}));
  EXPECT_TRUE(protocolo.Destinatario_Specified());
}

// Checks the spellings in both directions, then the rule that a member is written because it was
// assigned and not because its value differs from a default.
TEST(NFeValues, SpellingsAndAccentedValuesTravelByteExactAndOrdinalZeroOnlyOnceAssigned) {
  RegisterSoapClients();
  struct Value {
    const TypeDesc& type;
    int ordinal;
    const char* wire;
  };
  // The literals are split after \xa7 because a hex escape takes in as many hex digits as follow,
  // and the next letter, a, is one. Joined again by the compiler, they give the UTF-8 bytes C3 A7
  // for the cedilla and then a plain a.
  const Value values[] = {
      {desc::TipoContaBanco, 2, "Poupan\xc3\xa7" "a"},
      {desc::TipoEmbarcacao, 50, "Lan\xc3\xa7" "amentoDeLinhas"},
      {desc::SituacaoDigitalizacaoCanhoto, 2, "AgAprovocao"},
      {desc::TipoComponenteFrete, 0, "TODOS"},
      {desc::TipoComponenteFrete, 8, "ValorKM"},
      {desc::ParametroRateioFormula, 0, "todos"},
      {desc::ParametroRateioFormula, 1, "peso"},
      {desc::ParametroRateioFormula, 2, "distancia"},
      {desc::SituacaoFilial, 0, "SemSitaucao"},
      {desc::SituacaoFilial, 1, "RecibidoDeMRDR"},
      {desc::TipoCarroceria, 7, "Todos"},
      {desc::SituacaoCanhoto, 0, "Todas"},
      {desc::TipoNotaFiscalIntegrada, 0, "Faturamento"},
  };
  for (const Value& v : values) {
    SCOPED_TRACE(v.wire);
    EXPECT_EQ(v.type.toText(&v.ordinal), v.wire);
    // Starts at a value that no row uses. With 0 as the start, a fromText that wrote nothing would
    // pass unnoticed for the rows with ordinal 0.
    int back = -1;
    v.type.fromText(&back, v.wire);
    EXPECT_EQ(back, v.ordinal);
  }
  // The row with ordinal 50 above relies on this length, since ordinals count from zero and run
  // here to 55.
  EXPECT_EQ(desc::TipoEmbarcacao.enumInfo->values.size(), 56u);
  EXPECT_EQ(desc::TipoContaBanco.enumInfo->values[2], "Poupan\xc3\xa7" "a");

  // Numero is zero but was assigned, so it is written. The exact list also shows that the many
  // members left alone produce no elements.
  NotaFiscal4 nota;
  nota.SetChave("3526");
  nota.SetNumero(0);
  EXPECT_EQ(cargas::test::ChildNames(Xml(nota)), (std::vector<std::string>{"Chave", "Numero"}));
  nota.SetSituacaoNFeSefaz(SituacaoNFeSefaz::Autorizada);
  EXPECT_NE(Xml(nota).find(">Autorizada<"), std::string::npos);
  // The same rule for text: an untouched reply writes no children, and an empty string that was
  // assigned still gives an element.
  RetornoOfboolean2 retorno;
  EXPECT_EQ(cargas::test::ChildNames(Xml(retorno)), std::vector<std::string>{});
  retorno.SetMensagem("");
  EXPECT_EQ(cargas::test::ChildNames(Xml(retorno)), std::vector<std::string>{"Mensagem"});
}

namespace {

// Built from text so that the scale is kept: "18.00" and "12.500" carry trailing zeros that a
// floating-point number could not hold.
std::unique_ptr<TXSDecimal> Dec(const char* text) { return std::make_unique<TXSDecimal>(text); }

// Builds the two trees out of labelled objects. Labels must be unique within a tree, as the
// expected order of destruction is a list of labels and a repeated one could not be told apart.
class NFeTrees : public TracedTrees {
protected:
  // The label doubles as the company name, so a caller that needs another name has to set
  // RazaoSocial again afterwards, as the invoice does for its destinatario.
  static std::unique_ptr<Pessoa2> Party(const std::string& name, const char* cnpj) {
    auto p = T<Pessoa2>(name);
    p->SetCPFCNPJ(cnpj);
    p->SetRazaoSocial(name);
    return p;
  }

  // The lot's label is derived from the product's, "produto" giving "produto lote", which lets one
  // order contain two products without mixing up their lots.
  static std::unique_ptr<Produto2> Product(const std::string& name) {
    auto p = T<Produto2>(name);
    p->SetCodigoProduto("P-" + name);
    p->SetDescricaoProduto("Picanha maturada ção");
    auto lote = T<Lote2>(name + " lote");
    lote->SetNumeroLote("L-1");
    // Date-times and decimals are made without a label, so they do not appear in the list of freed
    // objects.
    lote->SetDataFabricacao(std::make_unique<TXSDateTime>("2026-12-01T06:00:00.1234567-03:00"));
    lote->SetQuantidadeLote(Dec("12.500"));
    // Arrays of objects own their items. The item is moved in, and then the whole array is moved
    // into the product.
    ArrayOfLote lotes;
    lotes.push_back(std::move(lote));
    p->SetProdutoLotes(std::move(lotes));
    return p;
  }

  // An invoice with its receipt, containers, product, volumes, parties,
  // carrier, cargo type and a vehicle with a trailer and a driver.
  static std::unique_ptr<NotaFiscal4> Invoice() {
    auto nota = T<NotaFiscal4>("nota");
    nota->SetAliquotaICMS(Dec("18.00"));
    auto canhoto = T<Canhoto2>("canhoto");
    canhoto->SetSituacaoDigitalizacaoCanhoto(SituacaoDigitalizacaoCanhoto::AgAprovocao);
    nota->SetCanhoto(std::move(canhoto));
    nota->SetChave("35261212345678000195550010000012341000012345");
    nota->SetClassificacaoNFe(ClassificacaoNFe::Revenda);
    ArrayOfContainer containeres;
    // Two rounds make four labelled objects, "container 1", "container 1 tipo" and the same for 2,
    // enough to show that an array is freed from front to back with the nested object after its
    // holder.
    for (const char* n : {"container 1", "container 2"}) {
      auto c = T<Container2>(n);
      c->SetNumero(n);
      c->SetDencidadeProduto(Dec("0.95"));
      c->SetTara(2200);
      auto tipo = T<TipoContainer2>(std::string(n) + " tipo");
      tipo->SetTara(Dec("2200.50"));
      c->SetTipoContainer(std::move(tipo));
      c->SetTipoPropriedade(TipoPropriedadeContainer::Soc);
      containeres.push_back(std::move(c));
    }
    nota->SetContaineres(std::move(containeres));
    // This member is text and not a date-time, so its day-first form passes through unchanged.
    nota->SetDataHoraCriacaoEmbrcador("20/12/2026 08:30");
    auto destinatario = Party("destinatario", "22222222000122");
    destinatario->SetRazaoSocial("Frigorífico São João Ltda");
    // An assigned false is different from no value: the reading test checks that the member is
    // still specified after the round trip.
    destinatario->SetExigeAgendamento(false);
    auto banco = T<DadosBancarios2>("dados bancarios");
    banco->SetTipoContaBanco(TipoContaBanco::Poupanca);
    destinatario->SetDadosBancarios(std::move(banco));
    nota->SetDestinatario(std::move(destinatario));
    nota->SetEmitente(Party("emitente", "11111111000111"));
    nota->SetNumero(1234);
    ArrayOfProduto produtos;
    produtos.push_back(Product("produto"));
    nota->SetProdutos(std::move(produtos));
    nota->SetSituacaoNFeSefaz(SituacaoNFeSefaz::Autorizada);
    auto tipoCarga = T<TipoCargaEmbarcador2>("tipo carga");
    // A string array can be filled from a braced list because its items are copied. The arrays of
    // objects are filled by push_back, since their owning pointers can only be moved.
    tipoCarga->SetCNPJsDoTipoCargaNoEmbarcador(ArrayOfstring{"11111111000111", "22222222000122"});
    nota->SetTipoCarga(std::move(tipoCarga));
    auto transportador = T<Empresa3>("transportador");
    transportador->SetAtivo(true);
    transportador->SetInscricaoST("ST-9");
    nota->SetTransportador(std::move(transportador));
    nota->SetValorFrete(Dec("1234.56"));
    auto veiculo = T<Veiculo2>("veiculo");
    veiculo->SetPlaca("ABC1D23");
    veiculo->SetRenavam("00123456789");
    veiculo->SetRNTC("RNTC-1");
    veiculo->SetPossuiTagValePedagio(true);
    veiculo->SetTipoTagValePedagio(ModoCompraValePedagioTarget::PedagioTagVeloe);
    ArrayOfMotorista motoristas;
    auto motorista = T<Motorista2>("motorista");
    motorista->SetNome("José Conceição");
    motoristas.push_back(std::move(motorista));
    veiculo->SetMotoristas(std::move(motoristas));
    // The trailer is a second Veiculo2 inside the first one, so writing, reading and freeing all
    // have to pass through the same class twice.
    ArrayOfVeiculo reboques;
    auto reboque = T<Veiculo2>("reboque");
    reboque->SetPlaca("XYZ9W87");
    reboques.push_back(std::move(reboque));
    veiculo->SetReboques(std::move(reboques));
    nota->SetVeiculo(std::move(veiculo));
    ArrayOfVolume volumes;
    for (const char* n : {"volume 1", "volume 2"}) {
      auto v = T<Volume2>(n);
      v->SetEspecie("CAIXA");
      v->SetQuantidade(10);
      volumes.push_back(std::move(v));
    }
    nota->SetVolumes(std::move(volumes));
    nota->SetVolumesTotal(Dec("20"));
    return nota;
  }

  // An order with its invoices, lines, products, transshipment, parties,
  // both kinds of company, freight and voyages.
  static std::unique_ptr<Pedido2> Order() {
    auto pedido = T<Pedido2>("pedido");
    pedido->SetCNPJsDestinatariosNaoAutorizados(ArrayOfstring{"33333333000133"});
    auto centro = T<CentroCusto2>("centro custo");
    centro->SetDescricao("Expedição");
    pedido->SetCentroCusto(std::move(centro));
    auto container = T<Container2>("container");
    container->SetNumero("MSKU1234565");
    pedido->SetContainer(std::move(container));
    pedido->SetDestinatario(Party("destinatario", "22222222000122"));
    auto responsavel = T<Empresa4>("empresa responsavel");
    responsavel->SetInscricao_ST("ST-1");
    responsavel->SetOptanteSimplesNacional(false);
    pedido->SetEmpresaResponsavel(std::move(responsavel));
    // Two flags of the order are set to false, this one nillable and PedidoCancelado below not.
    // Both must come back as specified.
    pedido->SetExecaoCap(false);
    pedido->SetFormaAverbacaoCTE(FormaAverbacaoCTE::Provisoria);
    // The orders use the load contract's invoice, NotaFiscal3, and its array type, not the
    // NotaFiscal4 that Invoice() builds.
    ArrayOfNotaFiscal2 notas;
    auto nota = T<NotaFiscal3>("nota");
    nota->SetChave("3526");
    nota->SetDataEmissao(std::make_unique<TXSDateTime>("2026-12-20T08:30:15.1234567-03:00"));
    ArrayOfProduto itens;
    itens.push_back(Product("produto da nota"));
    nota->SetProdutos(std::move(itens));
    notas.push_back(std::move(nota));
    pedido->SetNotasFiscais(std::move(notas));
    pedido->SetNumeroPedido("PED-1");
    pedido->SetPedidoCancelado(false);
    // An order has two product lists of different classes: Produtos holds CargaPedidoProduto2
    // lines, and ProdutosPedido further down holds Produto2 objects like those on an invoice.
    ArrayOfCargaPedidoProduto linhas;
    auto linha = T<CargaPedidoProduto2>("linha");
    linha->SetProduto("Fraldinha");
    linha->SetQuantidade(Dec("3.250"));
    linhas.push_back(std::move(linha));
    pedido->SetProdutos(std::move(linhas));
    ArrayOfProduto produtos;
    produtos.push_back(Product("produto do pedido"));
    pedido->SetProdutosPedido(std::move(produtos));
    pedido->SetTaraContainer(3800);
    // An empty initializer gives the enumeration's zero value. It is assigned, so it is written
    // like any other value.
    pedido->SetTipoServicoCarga(TipoServicoCarga{});
    ArrayOfTransbordo transbordos;
    auto transbordo = T<Transbordo2>("transbordo");
    transbordo->SetSequencia(1);
    auto navio = T<Navio2>("navio");
    navio->SetTipoEmbarcacao(TipoEmbarcacao::LancamentoDeLinhas);
    transbordo->SetNavio(std::move(navio));
    auto viagem = T<Viagem2>("viagem do transbordo");
    // Voyage number zero is a real value here, and the reading test checks that the member is
    // still specified.
    viagem->SetNumeroViagem(0);
    ArrayOfSchedule escalas;
    auto escala = T<Schedule2>("escala");
    escala->SetDataDeadLine("24/12/2026");
    escalas.push_back(std::move(escala));
    viagem->SetSchedules(std::move(escalas));
    transbordo->SetViagem(std::move(viagem));
    transbordos.push_back(std::move(transbordo));
    pedido->SetTransbordo(std::move(transbordos));
    // The second kind of company, Empresa3, in the same order as the Empresa4 above, so that the
    // document contains both namespaces under the name Empresa.
    auto emitente = T<Empresa3>("transportadora emitente");
    emitente->SetInscricaoST("ST-2");
    pedido->SetTransportadoraEmitentePedido(std::move(emitente));
    auto frete = T<FreteValor2>("frete");
    frete->SetFreteProprio(Dec("150.00"));
    pedido->SetValorFrete(std::move(frete));
    // Nothing is set on this voyage, so the tree also covers an object that is present but has no
    // members of its own to write.
    pedido->SetViagemLongoCurso(T<Viagem2>("viagem longo curso"));
    return pedido;
  }
};

}  // namespace

// Goes through three stages on one tree: written and compared with the file, read into a second
// object and written again, then destroyed with the labels compared.
TEST_F(NFeTrees, AnInvoiceIsWrittenAsItsGoldenDocumentReadBackAndFreedOnceInOrder) {
  auto nota = Invoice();
  const std::string xml = Xml(*nota);
  const std::string golden = Golden("NotaFiscal.xml");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(Canonical(xml), Canonical(golden)) << "written:\n" << Indented(xml);
  // Non-ASCII values as their UTF-8 bytes.
  EXPECT_NE(xml.find(">Frigor\xc3\xad" "fico S\xc3\xa3o Jo\xc3\xa3o Ltda<"), std::string::npos);
  EXPECT_NE(xml.find(">Poupan\xc3\xa7" "a<"), std::string::npos);

  NotaFiscal4 back;
  ObjectFromXml(xml, back);
  // The second text must equal the first byte for byte, without the normalising used for the
  // golden file. Equal text cannot vouch for the flags by itself, so the specified members are
  // compared separately.
  EXPECT_EQ(Xml(back), xml);
  EXPECT_EQ(Specified(back), Specified(*nota));
  ASSERT_EQ(back.Containeres().size(), 2u);
  // The second container is the one looked at, which would expose a reader that filled only the
  // first item. The decimal must keep its final zero, while the container's own Tara is a plain
  // 2200.
  EXPECT_EQ(back.Containeres()[1]->TipoContainer()->Tara()->NativeToXS(), "2200.50");
  EXPECT_EQ(back.Containeres()[1]->Tara(), 2200);
  EXPECT_EQ(back.Destinatario()->DadosBancarios()->TipoContaBanco(), TipoContaBanco::Poupanca);
  EXPECT_EQ(back.Destinatario()->RazaoSocial(), "Frigorífico São João Ltda");
  EXPECT_TRUE(back.Destinatario()->ExigeAgendamento_Specified());
  EXPECT_EQ(back.Produtos()[0]->ProdutoLotes()[0]->DataFabricacao()->NativeToXS(), "2026-12-01T06:00:00.1234567-03:00");
  EXPECT_EQ(back.Veiculo()->Reboques()[0]->Placa(), "XYZ9W87");
  EXPECT_EQ(back.Veiculo()->Motoristas()[0]->Nome(), "José Conceição");
  EXPECT_EQ(back.TipoCarga()->CNPJsDoTipoCargaNoEmbarcador()[1], "22222222000122");
  EXPECT_EQ(back.ClassificacaoNFe(), ClassificacaoNFe::Revenda);

  // Destroys the written tree while the copy in back is still alive, so what is compared next
  // comes from this tree. Its 18 labelled objects must give 18 labels, which rules out a leak as
  // well as a double free.
  nota.reset();
  // The arrays of objects first (containers, products, volumes), then the
  // objects in property order, each freeing its own.
  EXPECT_EQ(freed, (std::vector<std::string>{
                       "nota", "container 1", "container 1 tipo", "container 2", "container 2 tipo", "produto",
                       "produto lote", "volume 1", "volume 2", "canhoto", "destinatario", "dados bancarios",
                       "emitente", "tipo carga", "transportador", "veiculo", "motorista", "reboque"}));
}

// The same three stages for the order, whose tree is deeper: a transshipment holds a voyage, which
// holds a list of schedules.
TEST_F(NFeTrees, AnOrderIsWrittenAsItsGoldenDocumentReadBackAndFreedOnceInOrder) {
  auto pedido = Order();
  const std::string xml = Xml(*pedido);
  const std::string golden = Golden("Pedido.xml");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(Canonical(xml), Canonical(golden)) << "written:\n" << Indented(xml);
  EXPECT_NE(xml.find(">Lan\xc3\xa7" "amentoDeLinhas<"), std::string::npos);
  EXPECT_NE(xml.find(">Expedi\xc3\xa7\xc3\xa3o<"), std::string::npos);

  Pedido2 back;
  ObjectFromXml(xml, back);
  EXPECT_EQ(Xml(back), xml);
  EXPECT_EQ(Specified(back), Specified(*pedido));
  EXPECT_TRUE(back.ExecaoCap_Specified());
  // Read together with the line above: the value is false and the member is specified, so the
  // false came from the document and is not a default.
  EXPECT_FALSE(back.ExecaoCap());
  EXPECT_TRUE(back.PedidoCancelado_Specified());
  EXPECT_EQ(back.EmpresaResponsavel()->Inscricao_ST(), "ST-1");
  EXPECT_EQ(back.TransportadoraEmitentePedido()->InscricaoST(), "ST-2");
  EXPECT_EQ(back.NotasFiscais()[0]->DataEmissao()->NativeToXS(), "2026-12-20T08:30:15.1234567-03:00");
  // The item must be built as NotaFiscal3. NotaFiscal4 has the same XML name, and only the
  // member's declared array type and the namespace lead to the right class.
  EXPECT_EQ(&back.NotasFiscais()[0]->ClassType(), &NotaFiscal3::StaticClassInfo());
  EXPECT_EQ(back.Transbordo()[0]->Navio()->TipoEmbarcacao(), TipoEmbarcacao::LancamentoDeLinhas);
  EXPECT_TRUE(back.Transbordo()[0]->Viagem()->NumeroViagem_Specified());
  EXPECT_EQ(back.ValorFrete()->FreteProprio()->NativeToXS(), "150.00");
  EXPECT_EQ(back.CNPJsDestinatariosNaoAutorizados()[0], "33333333000133");

  // The lists of invoices, lines, products and transshipments go first, then the single objects in
  // property order from centro custo to viagem longo curso. The rule repeats inside an object: the
  // voyage of the transshipment frees its schedule before the order goes on to centro custo.
  pedido.reset();
  EXPECT_EQ(freed, (std::vector<std::string>{
                       "pedido", "nota", "produto da nota", "produto da nota lote", "linha", "produto do pedido",
                       "produto do pedido lote", "transbordo", "navio", "viagem do transbordo", "escala",
                       "centro custo", "container", "destinatario", "empresa responsavel",
                       "transportadora emitente", "frete", "viagem longo curso"}));
}

}  // namespace nf::tms::nfe::test
