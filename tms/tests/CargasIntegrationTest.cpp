// The load-integration record and the products, freight, driver and loading
// contracts: the named load contracts as listed, the totals the load service
// registers, a whole record written against its golden document, read back
// and freed, the wire's spellings, enumerations, 64-bit and decimal values,
// owning setters, and replies that nest without end.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <fstream>
#include <functional>
#include <iostream>
#include <locale>
#include <map>
#include <set>
#include <sstream>
#include <type_traits>

#include "CargasTestSupport.h"
#include "testkit/Raised.h"

namespace nf::tms::cargas::test {

using namespace soap;

namespace {

// Holds the load contracts to fixed tables and carries sample objects through writing, reading and
// freeing. The first tests read class descriptions and registries and compare names, namespaces,
// kinds, flags and counts. The middle ones build a full record with the fixture's helpers, compare
// its XML with a stored document, read it back and destroy it while the shared list freed collects
// names. The rest cover enumeration texts, exact numbers, locales, namesake classes and nesting
// depth. The tables state the contracts by hand, so a changed contract usually means changing
// several of the totals together.
struct Pair {
  const ClassInfo& member;
  const ClassInfo& element;
};
// Gives the two class descriptions of one contract, member class first. The static_assert stops a
// swapped or unrelated pair at compile time. It would let C<X, X>() through, since a class counts
// as its own base here, and the parent check in the catalogue test catches that case.
template <class M, class E>
Pair C() {
  static_assert(std::is_base_of_v<M, E>);
  return {M::StaticClassInfo(), E::StaticClassInfo()};
}

// The document's elements, without the layout of the golden file.
std::string Canonical(const std::string& xml) {
  pugi::xml_document doc;
  LoadSoapDocument(doc, xml);
  std::ostringstream out;
  // Raw output adds no line breaks or indents, and the declaration is dropped. Prefixes,
  // attributes, element order and text stay in, so a difference in any of them still makes two
  // documents unequal.
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  return out.str();
}

// Serves the failure message of the golden comparison, where the same document on one line would
// be hard to read; no check depends on its layout.
std::string Indented(const std::string& xml) {
  pugi::xml_document doc;
  LoadSoapDocument(doc, xml);
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_indent | pugi::format_no_declaration);
  return out.str();
}

// NF_SOURCE_DIR is a string set at build time, so the file is found whatever the working directory
// is. A file that cannot be opened gives an empty string and no error, which is why the caller
// must assert that the result is not empty.
std::string Golden(const char* name) {
  std::ifstream in(std::string(NF_SOURCE_DIR) + "/tms/tests/golden/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

size_t Count(const ClassInfo& c, Kind k) {
  size_t n = 0;
  // The comparison yields true or false and is added as 1 or 0.
  for (const auto& p : c.props) n += p.type->kind == k;
  return n;
}

// Members whose objects the class frees: contracts, decimals, date-times and
// arrays of contracts.
bool Owns(const ClassInfo& c) {
  // Stops at the first owned member. Texts, numbers, flags and enumerations are passed over, so a
  // class made up of those alone gives false.
  for (const auto& p : c.props) {
    const Kind k = p.type->kind;
    if (k == Kind::Class || k == Kind::Decimal || k == Kind::DateTime) return true;
    // An array counts only if its items are contracts; one of strings or enumeration values does
    // not. The item type is asked for only after the kind is known to be Array.
    if (k == Kind::Array && p.type->item().kind == Kind::Class) return true;
  }
  return false;
}

}  // namespace

// ---- the named load contracts --------------------------------------------------

TEST(CargasCatalogue, TheNamedLoadContractsStandUnderTheirNamesWithTheirPropertyCounts) {
  // A row gives the expected XML name and namespace for both classes of the pair, and the number
  // of properties listed by the member class.
  struct Case {
    Pair classes;
    const char* xml;
    const char* ns;
    size_t properties;
  };
  // The C++ names carry digits that the wire does not: BlocoCarregamento4 and BlocoCarregamento2
  // both stand under "BlocoCarregamento". An XML name alone is not unique either: the two
  // Protocolos pairs, with 1 and 6 properties, differ in their namespace. A new row must therefore
  // give both.
  const Case cases[] = {
      {C<Agrupador2, Agrupador>(), "Agrupador", "Durudoz.ObjetosDeValor.WebService.Carga.Agrupamento", 7},
      {C<AjusteDatasPedido2, AjusteDatasPedido>(), "AjusteDatasPedido", "Durudoz.ObjetosDeValor.WebService.Carga", 3},
      {C<AlteracaoPedido2, AlteracaoPedido>(), "AlteracaoPedido", "Durudoz.ObjetosDeValor.WebService.Pedido", 17},
      {C<AtualizacaoStatusEtapa2, AtualizacaoStatusEtapa>(), "AtualizacaoStatusEtapa", "Durudoz.ObjetosDeValor.WebService.GestaoPatio", 3},
      {C<BlocoCarregamento4, BlocoCarregamento2>(), "BlocoCarregamento", "Durudoz.ObjetosDeValor.Embarcador.Carga", 2},
      {C<Booking2, Booking>(), "Booking", "Durudoz.ObjetosDeValor.WebService.Carga", 8},
      {C<CanalEntrega2, CanalEntrega>(), "CanalEntrega", "Durudoz.ObjetosDeValor.Embarcador.Pedido", 3},
      {C<CanalVenda2, CanalVenda>(), "CanalVenda", "Durudoz.ObjetosDeValor.Embarcador.Pedido", 3},
      {C<CargaAtualizacaoRolagem2, CargaAtualizacaoRolagem>(), "CargaAtualizacaoRolagem", "Durudoz.ObjetosDeValor.WebService.Carga", 12},
      {C<CargaDocumentos2, CargaDocumentos>(), "CargaDocumentos", "Durudoz.ObjetosDeValor.WebService.Carga", 9},
      {C<CargaIntegracaoCompleta2, CargaIntegracaoCompleta>(), "CargaIntegracaoCompleta", "Durudoz.ObjetosDeValor.WebService.Carga", 6},
      {C<CargaPreCalculoFrete2, CargaPreCalculoFrete>(), "CargaPreCalculoFrete", "Durudoz.ObjetosDeValor.WebService.Carga", 3},
      {C<CargaRotaFrete2, CargaRotaFrete>(), "CargaRotaFrete", "Durudoz.ObjetosDeValor.WebService.Carga", 4},
      {C<Carregamento3, Carregamento2>(), "Carregamento", "Durudoz.ObjetosDeValor.Embarcador.Carga", 14},
      {C<CentroCusto2, CentroCusto>(), "CentroCusto", "Durudoz.ObjetosDeValor.Embarcador.Carga", 2},
      {C<CodigosIntegracao2, CodigosIntegracao>(), "CodigosIntegracao", "Durudoz.ObjetosDeValor.WebService.Carga", 3},
      {C<ComponenteAdicional2, ComponenteAdicional>(), "ComponenteAdicional", "Durudoz.ObjetosDeValor.Embarcador.Frete", 4},
      {C<Container2, Container>(), "Container", "Durudoz.ObjetosDeValor.Embarcador.Carga", 15},
      {C<CTe3, CTe2>(), "CTe", "Durudoz.ObjetosDeValor.Embarcador.CTe", 67},
      {C<DadosBancarios2, DadosBancarios>(), "DadosBancarios", "Durudoz.ObjetosDeValor.Embarcador.Pessoas", 6},
      {C<DadosTransporte2, DadosTransporte>(), "DadosTransporte", "Durudoz.ObjetosDeValor.WebService.Carga", 7},
      {C<DadosTransporteMaritimo2, DadosTransporteMaritimo>(), "DadosTransporteMaritimo", "Durudoz.ObjetosDeValor.WebService.Carga", 32},
      {C<Despachante2, Despachante>(), "Despachante", "Durudoz.ObjetosDeValor.WebService.Carga", 2},
      {C<Distribuicao2, Distribuicao>(), "Distribuicao", "Durudoz.ObjetosDeValor.Embarcador.Carga", 3},
      {C<Doca2, Doca>(), "Doca", "Durudoz.ObjetosDeValor.Embarcador.Carga", 1},
      {C<DocumentoTransporte2, DocumentoTransporte>(), "DocumentoTransporte", "Durudoz.ObjetosDeValor.WebService.Rest", 18},
      {C<EmbarqueContainer2, EmbarqueContainer>(), "EmbarqueContainer", "Durudoz.ObjetosDeValor.WebService.Carga", 3},
      {C<Empresa3, Empresa>(), "Empresa", "Durudoz.ObjetosDeValor.Embarcador.Pessoas", 19},
      {C<EmpresaResponsavel2, EmpresaResponsavel>(), "EmpresaResponsavel", "Durudoz.ObjetosDeValor.Embarcador.Carga", 2},
      {C<Endereco2, Endereco>(), "Endereco", "Durudoz.ObjetosDeValor.Embarcador.Localidade", 18},
      {C<EnderecoProduto2, EnderecoProduto>(), "EnderecoProduto", "Durudoz.ObjetosDeValor.Embarcador.Produtos", 4},
      {C<EnvioCancelamentoCarga2, EnvioCancelamentoCarga>(), "EnvioCancelamentoCarga", "Durudoz.ObjetosDeValor.WebService.CargaCancelamento", 16},
      {C<Especie2, Especie>(), "Especie", "Durudoz.ObjetosDeValor.WebService.Carga", 2},
      {C<FaixaTemperatura2, FaixaTemperatura>(), "FaixaTemperatura", "Durudoz.ObjetosDeValor.Embarcador.Carga", 2},
      {C<Filiais2, Filiais>(), "Filiais", "Durudoz.ObjetosDeValor.WebService.Pedido", 4},
      {C<Filial4, Filial2>(), "Filial", "Durudoz.ObjetosDeValor.Embarcador.Filial", 7},
      {C<FinalidadeProduto2, FinalidadeProduto>(), "FinalidadeProduto", "Durudoz.ObjetosDeValor.Embarcador.Pedido", 4},
      {C<FreteRota2, FreteRota>(), "FreteRota", "Durudoz.ObjetosDeValor.Embarcador.Frete", 16},
      {C<Fronteira2, Fronteira>(), "Fronteira", "Durudoz.ObjetosDeValor.Embarcador.Logistica", 5},
      {C<InLand2, InLand>(), "InLand", "Durudoz.ObjetosDeValor.WebService.Carga", 2},
      {C<LinhaSeparacao2, LinhaSeparacao>(), "LinhaSeparacao", "Durudoz.ObjetosDeValor.Embarcador.Pedido", 5},
      {C<Lote2, Lote>(), "Lote", "Durudoz.ObjetosDeValor.Embarcador.NFe", 4},
      {C<MarcaProduto2, MarcaProduto>(), "MarcaProduto", "Durudoz.ObjetosDeValor.Embarcador.Pedido", 2},
      {C<MotoristaContato2, MotoristaContato>(), "MotoristaContato", "Durudoz.ObjetosDeValor.Embarcador.Carga", 6},
      {C<NavioViagem2, NavioViagem>(), "NavioViagem", "Durudoz.ObjetosDeValor.WebService.Carga", 4},
      {C<NotaFiscal5, NotaFiscal2>(), "NotaFiscal", "Durudoz.ObjetosDeValor.Embarcador.NFe", 90},
      {C<Organizacao2, Organizacao>(), "Organizacao", "Durudoz.ObjetosDeValor.WebService.Pedido", 6},
      {C<Pedido7, Pedido3>(), "Pedido", "Durudoz.ObjetosDeValor.WebService.Carga", 88},
      {C<Pessoa2, Pessoa>(), "Pessoa", "Durudoz.ObjetosDeValor.Embarcador.Pessoas", 43},
      {C<Porto2, Porto>(), "Porto", "Durudoz.ObjetosDeValor.Embarcador.Carga", 13},
      {C<PortoViagem2, PortoViagem>(), "PortoViagem", "Durudoz.ObjetosDeValor.WebService.Carga", 4},
      {C<PostagemCorreios2, PostagemCorreios>(), "PostagemCorreios", "Durudoz.ObjetosDeValor.WebService.Carga", 3},
      {C<PropostaComercial2, PropostaComercial>(), "PropostaComercial", "Durudoz.ObjetosDeValor.Embarcador.Carga", 2},
      {C<Protocolos3, Protocolos>(), "Protocolos", "Durudoz.ObjetosDeValor.Embarcador.Documentos", 1},
      {C<Protocolos4, Protocolos2>(), "Protocolos", "Durudoz.ObjetosDeValor.WebService.Carga", 6},
      {C<Regiao2, Regiao>(), "Regiao", "Durudoz.ObjetosDeValor.Embarcador.Localidade", 4},
      {C<RetornoBooking2, RetornoBooking>(), "RetornoBooking", "Durudoz.ObjetosDeValor.WebService.Carga", 4},
      {C<RetornoOfAgrupamentoCargaYCIsJlsP2, RetornoOfAgrupamentoCargaYCIsJlsP>(), "RetornoOfAgrupamentoCargaYCIsJlsP", "VUD.WebService", 5},
      {C<RetornoOfArrayOfCargaAgrupadaAguardandoIntegracaoVQbIXuKl2, RetornoOfArrayOfCargaAgrupadaAguardandoIntegracaoVQbIXuKl>(), "RetornoOfArrayOfCargaAgrupadaAguardandoIntegracaoVQbIXuKl", "VUD.WebService", 5},
      {C<RetornoOfArrayOfCargaCancelamentog6I2ue_Sm2, RetornoOfArrayOfCargaCancelamentog6I2ue_Sm>(), "RetornoOfArrayOfCargaCancelamentog6I2ue_Sm", "VUD.WebService", 5},
      {C<RetornoOfArrayOfCargaIntegracaoVQbIXuKl2, RetornoOfArrayOfCargaIntegracaoVQbIXuKl>(), "RetornoOfArrayOfCargaIntegracaoVQbIXuKl", "VUD.WebService", 5},
      {C<RetornoOfArrayOfCargaSituacaoVQbIXuKl2, RetornoOfArrayOfCargaSituacaoVQbIXuKl>(), "RetornoOfArrayOfCargaSituacaoVQbIXuKl", "VUD.WebService", 5},
      {C<RetornoOfArrayOfCargaVQbIXuKl2, RetornoOfArrayOfCargaVQbIXuKl>(), "RetornoOfArrayOfCargaVQbIXuKl", "VUD.WebService", 5},
      {C<RetornoOfArrayOfDocumentacaooGuvdyq52, RetornoOfArrayOfDocumentacaooGuvdyq5>(), "RetornoOfArrayOfDocumentacaooGuvdyq5", "VUD.WebService", 5},
      {C<RetornoOfArrayOfProtocolosVQbIXuKl2, RetornoOfArrayOfProtocolosVQbIXuKl>(), "RetornoOfArrayOfProtocolosVQbIXuKl", "VUD.WebService", 5},
      {C<RetornoOfArrayOfstringuHEDJ7Dj2, RetornoOfArrayOfstringuHEDJ7Dj>(), "RetornoOfArrayOfstringuHEDJ7Dj", "VUD.WebService", 5},
      {C<RetornoOfboolean2, RetornoOfboolean>(), "RetornoOfboolean", "VUD.WebService", 5},
      {C<RetornoOfCargaCancelamentoVQbIXuKl2, RetornoOfCargaCancelamentoVQbIXuKl>(), "RetornoOfCargaCancelamentoVQbIXuKl", "VUD.WebService", 5},
      {C<RetornoOfCargapqvO6z3K2, RetornoOfCargapqvO6z3K>(), "RetornoOfCargapqvO6z3K", "VUD.WebService", 5},
      {C<RetornoOfCargaVQbIXuKl2, RetornoOfCargaVQbIXuKl>(), "RetornoOfCargaVQbIXuKl", "VUD.WebService", 5},
      {C<RetornoOfCarregamentoPreCargaYCIsJlsP2, RetornoOfCarregamentoPreCargaYCIsJlsP>(), "RetornoOfCarregamentoPreCargaYCIsJlsP", "VUD.WebService", 5},
      {C<RetornoOfint2, RetornoOfint>(), "RetornoOfint", "VUD.WebService", 5},
      {C<RetornoOfPaginacaoOfCarregamentoYCIsJlsP51p1vPsU2, RetornoOfPaginacaoOfCarregamentoYCIsJlsP51p1vPsU>(), "RetornoOfPaginacaoOfCarregamentoYCIsJlsP51p1vPsU", "VUD.WebService", 5},
      {C<RetornoOfPaginacaoOfint51p1vPsU2, RetornoOfPaginacaoOfint51p1vPsU>(), "RetornoOfPaginacaoOfint51p1vPsU", "VUD.WebService", 5},
      {C<RetornoOfPaginacaoOfModeloVeicularYCIsJlsP51p1vPsU2, RetornoOfPaginacaoOfModeloVeicularYCIsJlsP51p1vPsU>(), "RetornoOfPaginacaoOfModeloVeicularYCIsJlsP51p1vPsU", "VUD.WebService", 5},
      {C<RetornoOfPaginacaoOfProtocolosoGuvdyq551p1vPsU2, RetornoOfPaginacaoOfProtocolosoGuvdyq551p1vPsU>(), "RetornoOfPaginacaoOfProtocolosoGuvdyq551p1vPsU", "VUD.WebService", 5},
      {C<RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU2, RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU>(), "RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU", "VUD.WebService", 5},
      {C<RetornoOfPaginacaoOfRetornoAlteracaoPedidoR2jBdO9H51p1vPsU2, RetornoOfPaginacaoOfRetornoAlteracaoPedidoR2jBdO9H51p1vPsU>(), "RetornoOfPaginacaoOfRetornoAlteracaoPedidoR2jBdO9H51p1vPsU", "VUD.WebService", 5},
      {C<RetornoOfPaginacaoOfTipoCargaEmbarcadorYCIsJlsP51p1vPsU2, RetornoOfPaginacaoOfTipoCargaEmbarcadorYCIsJlsP51p1vPsU>(), "RetornoOfPaginacaoOfTipoCargaEmbarcadorYCIsJlsP51p1vPsU", "VUD.WebService", 5},
      {C<RetornoOfPaginacaoOfTipoOperacaoYCIsJlsP51p1vPsU2, RetornoOfPaginacaoOfTipoOperacaoYCIsJlsP51p1vPsU>(), "RetornoOfPaginacaoOfTipoOperacaoYCIsJlsP51p1vPsU", "VUD.WebService", 5},
      {C<RetornoOfPaginacaoOfValePedagioVQbIXuKl51p1vPsU2, RetornoOfPaginacaoOfValePedagioVQbIXuKl51p1vPsU>(), "RetornoOfPaginacaoOfValePedagioVQbIXuKl51p1vPsU", "VUD.WebService", 5},
      {C<RetornoOfProtocolosVQbIXuKl2, RetornoOfProtocolosVQbIXuKl>(), "RetornoOfProtocolosVQbIXuKl", "VUD.WebService", 5},
      {C<RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2, RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX>(), "RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX", "VUD.WebService", 5},
      {C<RetornoOfstring2, RetornoOfstring>(), "RetornoOfstring", "VUD.WebService", 5},
      {C<TerminalPorto2, TerminalPorto>(), "TerminalPorto", "Durudoz.ObjetosDeValor.Embarcador.Carga", 12},
      {C<TipoCargaEmbarcador2, TipoCargaEmbarcador>(), "TipoCargaEmbarcador", "Durudoz.ObjetosDeValor.Embarcador.Carga", 7},
      {C<TipoContainer2, TipoContainer>(), "TipoContainer", "Durudoz.ObjetosDeValor.Embarcador.Carga", 13},
      {C<TipoDetalhe2, TipoDetalhe>(), "TipoDetalhe", "Durudoz.ObjetosDeValor.Embarcador.Carga", 2},
      {C<Transbordo2, Transbordo>(), "Transbordo", "Durudoz.ObjetosDeValor.Embarcador.Carga", 6},
      {C<ValePedagio2, ValePedagio>(), "ValePedagio", "Durudoz.ObjetosDeValor.WebService.Carga", 8},
      {C<Veiculo4, Veiculo2>(), "Veiculo", "Durudoz.ObjetosDeValor.Embarcador.Frota", 54},
      {C<Viagem2, Viagem>(), "Viagem", "Durudoz.ObjetosDeValor.Embarcador.Carga", 16},
      {C<ViaTransporte2, ViaTransporte>(), "ViaTransporte", "Durudoz.ObjetosDeValor.WebService.Carga", 2},
  };
  // A row lost while editing the table would otherwise pass unnoticed, because the loop checks
  // only what is there.
  EXPECT_EQ(std::size(cases), 93u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.classes.member.name);
    // The lookup goes by class description and not by XML name, so namesakes in different
    // namespaces cannot be mistaken for each other.
    const XSTypeEntry* m = RemClassRegistry().FindClass(c.classes.member);
    const XSTypeEntry* e = RemClassRegistry().FindClass(c.classes.element);
    // Both entries are dereferenced below, so a class that is not registered must end the test
    // here. The trace set above tells which row it was.
    ASSERT_TRUE(m && e);
    // Addresses are compared: the entry must point to the very description of the class, not to
    // one that merely looks alike.
    EXPECT_EQ(m->cls, &c.classes.member);
    EXPECT_EQ(e->cls, &c.classes.element);
    EXPECT_EQ(m->XmlName(), c.xml);
    EXPECT_EQ(e->XmlName(), c.xml);
    EXPECT_EQ(m->ns, DataContractNs(c.ns));
    EXPECT_EQ(e->ns, DataContractNs(c.ns));
    // The element class must have the member class as its direct parent; the static_assert in C
    // shows only that it derives from it somehow.
    EXPECT_EQ(c.classes.element.parent, &c.classes.member);
    EXPECT_EQ(c.classes.member.props.size(), c.properties);
  }
}

// ---- what the load service registers --------------------------------------------

TEST(CargasRegistration, TheLoadServiceRegistersItsStatedTotalsInOrder) {
  // A registry of its own receives just what RegisterICargasTypes adds. In the one returned by
  // RemClassRegistry, types of other services could change the totals.
  TRemotableTypeRegistry types;
  RegisterICargasTypes(types);
  std::map<Kind, size_t> kinds;
  size_t memberClasses = 0;
  for (const auto& e : types.Entries()) {
    ++kinds[e.kind];
    // Entries without a class, such as enumerations, are skipped by the first test before the
    // parent is read. A class with no parent is a member class; its element class has it as
    // parent.
    if (e.cls && !e.cls->parent) ++memberClasses;
  }
  // The totals support each other: 234 member classes, each with one element class, make the 468
  // class entries expected next.
  EXPECT_EQ(memberClasses, 234u);
  EXPECT_EQ(kinds[Kind::Class], 468u);
  EXPECT_EQ(kinds[Kind::Enum], 91u);
  EXPECT_EQ(kinds[Kind::Array], 89u);
  EXPECT_EQ(types.ExternalPropNames().size(), 117u);
  // The lookups above insert a missing key with the value zero, so the three kinds are in the map
  // in any case. A size over 3 therefore means that an entry of a fourth kind was registered.
  EXPECT_EQ(kinds.size(), 3u);

  // Member class, element class, then the item names of its arrays in
  // property order.
  const auto& entries = types.Entries();
  auto at = std::find_if(entries.begin(), entries.end(),
                         [](const XSTypeEntry& e) { return e.cls == &CargaIntegracao2::StaticClassInfo(); });
  ASSERT_NE(at, entries.end());
  // The entry straight after the member class must be its element class, so the order of
  // registration counts here and not just the presence of both.
  EXPECT_EQ((at + 1)->cls, &CargaIntegracao::StaticClassInfo());
  std::vector<std::string> items;
  for (const auto& p : types.ExternalPropNames())
    if (p.cls == &CargaIntegracao2::StaticClassInfo()) items.push_back(p.prop + " " + p.arrayItemName);
  // Eleven arrays, the same number as the Array count of this class in the next test. "CTes" comes
  // before "ChavesCTes" because the order is by character code and "T" sorts before "h".
  EXPECT_EQ(items, (std::vector<std::string>{
                       "BlocosCarregamento BlocoCarregamento", "CNPJsDestinatariosNaoAutorizados string",
                       "CTes CTe", "ChavesCTes string", "DiasRestricaoEntrega DiaSemana",
                       "Distribuicoes Distribuicao", "Lacres string", "Motoristas Motorista",
                       "NotasFiscais NotaFiscal", "Produtos Produto", "Transbordo Transbordo"}));

  // The two parameter arrays that no contract holds.
  struct Array {
    // The references point to descriptions that outlive the table, and that lets the loop compare
    // addresses.
    const TypeDesc& type;
    const char* name;
    const char* ns;
    const ClassInfo& item;
  };
  const Array arrays[] = {
      {TypeOf<ArrayOfPostagemCorreios>(), "ArrayOfPostagemCorreios", "Durudoz.ObjetosDeValor.WebService.Carga",
       PostagemCorreios2::StaticClassInfo()},
      {TypeOf<ArrayOfAtualizacaoStatusEtapa>(), "ArrayOfAtualizacaoStatusEtapa",
       "Durudoz.ObjetosDeValor.WebService.GestaoPatio", AtualizacaoStatusEtapa2::StaticClassInfo()},
  };
  for (const auto& a : arrays) {
    SCOPED_TRACE(a.name);
    // Looks the array up by its type description. The last check of the loop then follows that
    // description to its item and requires the very class named in the row.
    const XSTypeEntry* e = types.FindType(a.type);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->XmlName(), a.name);
    EXPECT_EQ(e->ns, DataContractNs(a.ns));
    EXPECT_EQ(&a.type.item().declaredClass(), &a.item);
  }
}

TEST(CargasRegistration, TheIntegrationRecordHasItsStatedKindsAndFlags) {
  // The eight counts below add up to the total: 106 + 29 + 21 + 1 + 24 + 16 + 61 + 11 = 269. A
  // property added to the record changes the total and one of the counts, and a property that
  // changes kind moves two counts while the total stays.
  const ClassInfo& c = CargaIntegracao2::StaticClassInfo();
  ASSERT_EQ(c.props.size(), 269u);
  EXPECT_EQ(Count(c, Kind::Text), 106u);
  EXPECT_EQ(Count(c, Kind::Boolean), 29u);
  EXPECT_EQ(Count(c, Kind::Int32), 21u);
  EXPECT_EQ(Count(c, Kind::Int64), 1u);
  EXPECT_EQ(Count(c, Kind::Decimal), 24u);
  EXPECT_EQ(Count(c, Kind::Enum), 16u);
  EXPECT_EQ(Count(c, Kind::Class), 61u);
  EXPECT_EQ(Count(c, Kind::Array), 11u);
  // The single 64-bit number is pinned by name, since the count alone would also be met if some
  // other property had that kind.
  EXPECT_EQ(c.Find("ProtocoloCotacao")->type->kind, Kind::Int64);
  // These five enumerations are the ones that may not be nil; with 16 enumerations in the record,
  // the other 11 must be nillable.
  const std::set<std::string> plainEnums{"IndicativoColetaEntrega", "SituacaoCarga", "TipoPagamento",
                                         "TipoRateioProdutos", "TipoTomador"};
  for (const auto& p : c.props) {
    SCOPED_TRACE(p.name);
    EXPECT_TRUE(p.flags & efOptional);
    EXPECT_TRUE(p.specified);
    const Kind k = p.type->kind;
    // The expected flag is worked out from the kind: texts, contracts and arrays are nillable, and
    // so are the enumerations outside the set above. ExecaoCab is named by itself because it is
    // the exception among the booleans. Integers, decimals and the other booleans must not be
    // nillable.
    const bool nillable = k == Kind::Text || k == Kind::Class || k == Kind::Array ||
                          std::string(p.name) == "ExecaoCab" || (k == Kind::Enum && !plainEnums.count(p.name));
    // The mask gives a number, so it is compared with zero to get a true or false that can be
    // matched with the rule.
    EXPECT_EQ((p.flags & efNillable) != 0, nillable);
  }
  // Names in ordinal order, upper case before lower case.
  for (size_t i = 1; i < c.props.size(); ++i)
    EXPECT_LT(std::string(c.props[i - 1].name), std::string(c.props[i].name));
}

TEST(CargasRegistration, TheProductFreightDriverAndLoadingContractsHaveTheirStatedTotals) {
  // The classes in this list must have at least one member that Owns accepts, while those in the
  // second list must have none. A contract that gains its first decimal or object property
  // therefore has to move from one list to the other.
  const ClassInfo* owning[] = {
      &PaginacaoOfTipoCargaEmbarcadorYCIsJlsP2::StaticClassInfo(), &RateioFreteProdutoComponentes2::StaticClassInfo(),
      &RateioFreteProduto2::StaticClassInfo(), &ProdutoDivisaoCapacidade2::StaticClassInfo(),
      &Produto3::StaticClassInfo(), &RetornoOfArrayOfRateioFreteProdutoknUzgH842::StaticClassInfo(),
      &ModeloVeicular2::StaticClassInfo(), &Motorista6::StaticClassInfo(),
      &DivisaoCapacidadeModeloVeicular2::StaticClassInfo(), &ICMS2::StaticClassInfo(), &FreteValor2::StaticClassInfo(),
      &ISS2::StaticClassInfo(), &Carregamento4::StaticClassInfo(), &Produto4::StaticClassInfo(),
      &Pedido8::StaticClassInfo(), &RetornoOfArrayOfEDINotfisYCIsJlsP2::StaticClassInfo(),
      &FreteNegociado2::StaticClassInfo(), &CarregamentoPreCarga2::StaticClassInfo(),
      &PaginacaoOfCarregamentoYCIsJlsP2::StaticClassInfo(), &Funcionario2::StaticClassInfo()};
  const ClassInfo* plain[] = {&Averbacao2::StaticClassInfo(),     &TipoOperacao2::StaticClassInfo(),
                              &TipoEmbalagem2::StaticClassInfo(), &Deposito2::StaticClassInfo(),
                              &UnidadeDeMedida2::StaticClassInfo(), &PerfilAcesso2::StaticClassInfo(),
                              &AgrupamentoCarga2::StaticClassInfo(), &EDINotfis2::StaticClassInfo(),
                              &FreteNegociadoAprovador2::StaticClassInfo()};
  // One sum runs over both lists, 29 classes together. A wrong sum does not say which class
  // changed, so the property counts must then be gone through class by class.
  size_t properties = 0;
  for (const ClassInfo* c : owning) {
    properties += c->props.size();
    EXPECT_TRUE(Owns(*c)) << c->name;
  }
  for (const ClassInfo* c : plain) {
    properties += c->props.size();
    EXPECT_FALSE(Owns(*c)) << c->name;
  }
  EXPECT_EQ(std::size(owning), 20u);
  EXPECT_EQ(std::size(plain), 9u);
  EXPECT_EQ(properties, 235u);

  // Beside texts, contracts and arrays, only these are nillable.
  std::set<std::string> nillable;
  // Collects the nillable properties whose kind would not suggest it, as "Class.Property". The
  // plain classes are not searched.
  for (const ClassInfo* c : owning)
    for (const auto& p : c->props) {
      const Kind k = p.type->kind;
      if ((p.flags & efNillable) && k != Kind::Text && k != Kind::Class && k != Kind::Array)
        nillable.insert(std::string(c->name) + "." + p.name);
    }
  // Both sides are sorted sets, so the order of the classes in the list above has no effect on the
  // comparison.
  EXPECT_EQ(nillable, (std::set<std::string>{"DivisaoCapacidadeModeloVeicular2.Coluna",
                                             "DivisaoCapacidadeModeloVeicular2.Piso", "Motorista6.Ativo",
                                             "Motorista6.Escolaridade", "Motorista6.EstadoCivil",
                                             "Motorista6.OrgaoEmissorRG", "Produto3.Imuno",
                                             "ProdutoDivisaoCapacidade2.Coluna", "ProdutoDivisaoCapacidade2.Piso"}));
  // Element classes that are numbered, and the one enumeration under another XML name.
  EXPECT_EQ(Motorista3::StaticClassInfo().parent, &Motorista6::StaticClassInfo());
  // The digits do not show which classes belong together: Produto2 pairs with Produto4, and
  // Pedido4 with Pedido8. The parent pointer is what settles it.
  EXPECT_EQ(Produto2::StaticClassInfo().parent, &Produto4::StaticClassInfo());
  EXPECT_EQ(Pedido4::StaticClassInfo().parent, &Pedido8::StaticClassInfo());
  const XSTypeEntry* unidade = RemClassRegistry().FindType(TypeOf<UnidadeMedida2>());
  ASSERT_NE(unidade, nullptr);
  // The entry keeps two names: the C++ one with its digit and the wire's one without. Using the
  // first in a document would give a type name the service does not declare.
  EXPECT_EQ(unidade->name, "UnidadeMedida2");
  EXPECT_EQ(unidade->XmlName(), "UnidadeMedida");
}

// ---- a whole record ------------------------------------------------------------

class CargasIntegration : public ::testing::Test {
protected:
  // Runs before each test of this fixture. A test that destroys a second tree has to clear the
  // list again by itself.
  void SetUp() override { freed.clear(); }

  // The name is used twice, as the label that shows up in the freed list and as the RazaoSocial in
  // the XML. Renaming a party therefore changes the golden document as well as the expected order.
  static std::unique_ptr<Pessoa2> Party(const std::string& name, const char* cnpj) {
    auto p = T<Pessoa2>(name);
    p->SetCPFCNPJ(cnpj);
    p->SetRazaoSocial(name);
    return p;
  }

  // Builds a product that owns objects at two depths, with every text derived from n. For n = 2
  // the code is "P-2", the EAN "7891000000002" and the lots "L2a" and "L2b". The EAN has 13 digits
  // only while n is a single digit.
  static std::unique_ptr<Produto3> Product(int n) {
    const std::string name = "produto " + std::to_string(n);
    auto p = T<Produto3>(name);
    p->SetCodigoProduto("P-" + std::to_string(n));
    p->SetCodigocEAN("789100000000" + std::to_string(n));
    p->SetQtdPalet(std::make_unique<TXSDecimal>("1.5"));
    p->SetMetroCubito(std::make_unique<TXSDecimal>("0.125"));
    // Twenty digits before the point and three after it are more than a double holds, so a detour
    // through one would show in the text.
    p->SetPesoUnitario(std::make_unique<TXSDecimal>("12345678901234567890.123"));
    p->SetImuno(n);
    ArrayOfProdutoDivisaoCapacidade divisoes;
    auto divisao = T<ProdutoDivisaoCapacidade2>(name + " divisao");
    divisao->SetPiso(1);
    divisao->SetColuna(n);
    divisao->SetCapacidade(std::make_unique<TXSDecimal>("24"));
    // The unit is handed to the division before the division moves into the array. On destruction
    // its name is expected right after that of the division.
    auto unidade = T<UnidadeDeMedida2>(name + " unidade");
    unidade->SetUnidadeMedida(UnidadeMedida2::M3_ST);
    divisao->SetUnidadeDeMedida(std::move(unidade));
    divisoes.push_back(std::move(divisao));
    p->SetProdutoDivisoesCapacidade(std::move(divisoes));
    ArrayOfLote lotes;
    // The two lots are labelled, for example, "produto 1 lote a" and "produto 1 lote b", and those
    // labels must match the parts listed in the test that frees the record.
    for (const char* l : {"a", "b"}) {
      auto lote = T<Lote2>(name + " lote " + l);
      lote->SetNumeroLote(std::string("L") + std::to_string(n) + l);
      lote->SetQuantidadeLote(std::make_unique<TXSDecimal>("100"));
      lotes.push_back(std::move(lote));
    }
    p->SetProdutoLotes(std::move(lotes));
    p->SetTipoEmbalagem(T<TipoEmbalagem2>(name + " embalagem"));
    return p;
  }

  // Fills twenty members and leaves the others alone. The golden document, the list of specified
  // names and the expected order of freeing all depend on this selection, so a member added here
  // must be added there.
  static std::unique_ptr<CargaIntegracao2> Record() {
    auto carga = T<CargaIntegracao2>("carga");
    carga->SetNumeroCarga("CARGA-9001");
    carga->SetETA("2025-03-01T08:00:00");
    carga->SetETS("2025-02-27T18:00:00");
    carga->SetExecaoCab(true);
    carga->SetFreeDeten(7);
    // The value is 1099511627776, which does not fit in 32 bits. The one must be an int64_t before
    // the shift, because shifting a 32-bit int by 40 places is undefined.
    carga->SetProtocoloCotacao(int64_t{1} << 40);
    carga->SetSituacaoCarga(SituacaoCarga::PendeciaDocumentos);
    carga->SetStatusEXP(StatusEXP::EXPEXPParcialDistrib);
    carga->SetTipoCalculoCargaFracionada(TipoCalculoCargaFracionada::MetroCubito);
    carga->SetTipoTomador(TipoTomador::Destinatario);
    carga->SetPesoBruto(std::make_unique<TXSDecimal>("25000.750"));
    // This array and the next hold plain values, an enumeration and texts. They own no contracts,
    // so they add nothing to the list of freed names.
    carga->SetDiasRestricaoEntrega(ArrayOfDiaSemana{DiaSemana::Domingo, DiaSemana::Sabado});
    carga->SetLacres(ArrayOfstring{"LACRE-1", "LACRE-2"});
    ArrayOfProduto produtos;
    for (int n = 1; n <= 3; ++n) produtos.push_back(Product(n));
    carga->SetProdutos(std::move(produtos));
    carga->SetRemetente(Party("remetente", "11111111000111"));
    carga->SetDestinatario(Party("destinatario", "22222222000122"));
    carga->SetExpedidor(Party("expedidor", "33333333000133"));
    carga->SetRecebedor(Party("recebedor", "44444444000144"));
    carga->SetTomador(Party("tomador", "55555555000155"));
    auto veiculo = T<Veiculo4>("veiculo");
    veiculo->SetPlaca("ABC1D23");
    ArrayOfVeiculo2 reboques;
    // The trailer is a Veiculo4 like the vehicle that holds it, which puts the class inside itself
    // once in the document.
    auto reboque = T<Veiculo4>("reboque");
    reboque->SetPlaca("XYZ9W87");
    reboques.push_back(std::move(reboque));
    veiculo->SetReboques(std::move(reboques));
    carga->SetVeiculo(std::move(veiculo));
    return carga;
  }
};

// The steps depend on their order: the record is written first, the copy is read from that text
// and compared with the original, and only then is the original destroyed.
TEST_F(CargasIntegration, ARecordIsWrittenAsItsGoldenDocumentReadBackAndFreedOnce) {
  auto carga = Record();
  const std::string xml = Xml(*carga);
  const std::string golden = Golden("CargaIntegracao.xml");
  // Golden gives an empty text for a file it cannot open; stopping here reports that directly
  // instead of as a difference in content.
  ASSERT_FALSE(golden.empty());
  // Both sides pass through Canonical, so the indentation of the stored document does not matter.
  // The written XML is printed on failure, ready for comparison with the file.
  EXPECT_EQ(Canonical(xml), Canonical(golden)) << "written:\n" << Indented(xml);

  CargaIntegracao2 back;
  ObjectFromXml(xml, back);
  // The exact text is compared here, not the canonical form, because both strings come from the
  // same writer.
  EXPECT_EQ(Xml(back), xml);
  EXPECT_EQ(Specified(back), Specified(*carga));
  // The list is spelt out as well, because the comparison before it would still hold if the same
  // flag were missing on both objects.
  EXPECT_EQ(Specified(back), (std::set<std::string>{
                                 "DiasRestricaoEntrega", "Destinatario", "ETA", "ETS", "ExecaoCab", "Expedidor",
                                 "FreeDeten", "Lacres", "NumeroCarga", "PesoBruto", "Produtos", "ProtocoloCotacao",
                                 "Recebedor", "Remetente", "SituacaoCarga", "StatusEXP", "TipoCalculoCargaFracionada",
                                 "TipoTomador", "Tomador", "Veiculo"}));
  EXPECT_EQ(back.ProtocoloCotacao(), int64_t{1} << 40);
  // Needed before index 2 is used below; a shorter array must end the test instead of being read
  // past its end.
  ASSERT_EQ(back.Produtos().size(), 3u);
  // The third product is the one built with n = 3. The reference points into the copy, which stays
  // alive until the end of the test.
  const Produto3& terceiro = *back.Produtos()[2];
  EXPECT_EQ(terceiro.ProdutoLotes().size(), 2u);
  EXPECT_EQ(terceiro.ProdutoDivisoesCapacidade()[0]->UnidadeDeMedida()->UnidadeMedida(), UnidadeMedida2::M3_ST);
  EXPECT_EQ(terceiro.PesoUnitario()->NativeToXS(), "12345678901234567890.123");
  // Reads the original once more, so it has to come before the record is destroyed.
  EXPECT_EQ(Specified(terceiro), Specified(*carga->Produtos()[2]));
  EXPECT_EQ(back.Veiculo()->Reboques()[0]->Placa(), "XYZ9W87");
  EXPECT_EQ(back.DiasRestricaoEntrega()[1], DiaSemana::Sabado);
  EXPECT_EQ(back.Lacres()[1], "LACRE-2");
  EXPECT_EQ(back.Tomador()->CPFCNPJ(), "55555555000155");

  // The copy is still alive at this point, so the names collected come from destroying the
  // original alone.
  carga.reset();
  // The arrays of contracts first (each product: its arrays, then its
  // contracts), then the contracts in property order; the seals, texts, are
  // not visited.
  std::vector<std::string> expected{"carga"};
  // The empty part stands for the product itself. Three products with six names each give 18; with
  // "carga" before them and the seven names added next, 26 are expected. The loop variable is a
  // std::string so that the plus sign joins the texts.
  for (const std::string p : {"produto 1", "produto 2", "produto 3"})
    for (const char* part : {"", " divisao", " unidade", " lote a", " lote b", " embalagem"})
      expected.push_back(p + part);
  // Six contracts in property order, with "reboque" at the end because it is freed as part of the
  // vehicle, which is the last of them.
  for (const char* o : {"destinatario", "expedidor", "recebedor", "remetente", "tomador", "veiculo", "reboque"})
    expected.push_back(o);
  EXPECT_EQ(freed, expected);
}

TEST_F(CargasIntegration, AReplacedPartyIsFreedOnceAndTheSetterTakesItsObjectOver) {
  // A setter takes the object over: it cannot be handed a raw pointer, so one
  // party cannot be placed in two properties.
  static_assert(std::is_same_v<decltype(&CargaIntegracao2::SetRemetente),
                               void (CargaIntegracao2::*)(std::unique_ptr<Pessoa2>)>);
  // A raw pointer is turned away because the constructor of unique_ptr that takes one is explicit,
  // so there is no silent conversion at the call.
  static_assert(!std::is_invocable_v<decltype(&CargaIntegracao2::SetRemetente), CargaIntegracao2&, Pessoa2*>);
  // The load itself is made without a label, so the list will hold its parties and its product but
  // no entry for the load.
  auto carga = std::make_unique<CargaIntegracao2>();
  carga->SetRemetente(Party("primeiro", "1"));
  // Setting a second party must free the first at once and not only when the load is destroyed;
  // the next check sees "primeiro" alone.
  carga->SetRemetente(Party("segundo", "2"));
  EXPECT_EQ(freed, std::vector<std::string>{"primeiro"});
  // Null frees the object held, yet the property stays specified: it now says that the sender is
  // nil, which is not the same as never having been set.
  carga->SetRemetente(nullptr);
  EXPECT_EQ(freed, (std::vector<std::string>{"primeiro", "segundo"}));
  EXPECT_TRUE(carga->Remetente_Specified());
  // The product is held as a single contract here, not in an array. Its own parts must still
  // follow it in the usual order: the division with its unit, the two lots, then the packaging.
  carga->SetProdutoPredominante(Product(9));
  carga.reset();
  EXPECT_EQ(freed, (std::vector<std::string>{"primeiro", "segundo", "produto 9", "produto 9 divisao",
                                             "produto 9 unidade", "produto 9 lote a", "produto 9 lote b",
                                             "produto 9 embalagem"}));
}

TEST_F(CargasIntegration, AnEnvelopeFreesItsFilesAndAGroupingNoneOfItsNumbers) {
  auto envelope = T<RetornoOfArrayOfEDINotfisYCIsJlsP2>("envelope");
  ArrayOfEDINotfis files;
  files.push_back(T<EDINotfis2>("edi 1"));
  files.push_back(nullptr);  // an empty slot is passed over
  files.push_back(T<EDINotfis2>("edi 2"));
  envelope->SetObjeto(std::move(files));
  envelope.reset();
  EXPECT_EQ(freed, (std::vector<std::string>{"envelope", "edi 1", "edi 2"}));

  // The first tree has left three names behind, which would otherwise stand at the head of the
  // second result.
  freed.clear();
  auto carregamento = T<Carregamento4>("carregamento");
  carregamento->SetModeloVeicular(T<ModeloVeicular2>("modelo"));
  carregamento->SetMotorista(T<Motorista6>("motorista"));
  ArrayOfPedido4 pedidos;
  auto pedido = T<Pedido8>("pedido");
  ArrayOfProduto2 linhas;
  // The line goes into the order and the order into the grouping, each before the move that hands
  // it on. It is therefore expected right after "pedido" and ahead of the single objects "modelo",
  // "motorista" and "veiculo".
  linhas.push_back(T<Produto4>("linha"));
  pedido->SetProdutos(std::move(linhas));
  pedidos.push_back(std::move(pedido));
  carregamento->SetPedidos(std::move(pedidos));
  carregamento->SetVeiculo(T<Veiculo4>("veiculo"));
  carregamento.reset();
  EXPECT_EQ(freed, (std::vector<std::string>{"carregamento", "pedido", "linha", "modelo", "motorista", "veiculo"}));

}

// ---- enumerations ----------------------------------------------------------------

TEST(CargasEnumerations, AnUnsetEnumerationIsNotWrittenOneSetToItsFirstValueIs) {
  CargaIntegracao2 carga;
  // The closing bracket makes the text match the end of the opening and of the closing tag,
  // whatever prefix stands before the name.
  const std::string situacao = "SituacaoCarga>";
  EXPECT_EQ(Xml(carga).find(situacao), std::string::npos);
  // The getters return the first value although nothing was set, so the value alone cannot show
  // whether a member is present in the XML.
  EXPECT_EQ(carga.SituacaoCarga(), SituacaoCarga::NaLogistica);
  EXPECT_EQ(carga.AcondicionamentoCarga(), AcondicionamentoCarga::NaoDefinido);
  EXPECT_EQ(carga.TipoPedido(), TipoPedido::Entrega);
  // Assigns the value the member already shows. What changes is that it now counts as set, so the
  // element must appear.
  carga.SetSituacaoCarga(SituacaoCarga::NaLogistica);
  EXPECT_NE(Xml(carga).find(">NaLogistica</"), std::string::npos) << Xml(carga);

  // Each row has one function that writes an untouched object and one that writes it after its
  // enumeration was set to the first value.
  struct Unset {
    std::function<std::string()> fresh;
    std::function<std::string()> set;
    // Joins the end of the tag and the start of the value, as in "UnidadeMedida>M3<". The closing
    // "<" keeps a longer value such as M3_ST from matching.
    const char* element;
  };
  const Unset unset[] = {
      {[] { return Xml(ModeloVeicular2()); },
       [] {
         ModeloVeicular2 m;
         m.SetTipoModeloVeicular(TipoModeloVeicularCarga::SemModeloVeicular);
         return Xml(m);
       },
       "TipoModeloVeicular>SemModeloVeicular<"},
      {[] { return Xml(Motorista6()); },
       [] {
         Motorista6 m;
         m.SettipoMotorista(TipoMotorista::Todos);
         return Xml(m);
       },
       "tipoMotorista>Todos<"},
      {[] { return Xml(Funcionario2()); },
       [] {
         Funcionario2 f;
         f.SetTipoComercial(TipoComercial::NaoComercial);
         return Xml(f);
       },
       "TipoComercial>NaoComercial<"},
      {[] { return Xml(UnidadeDeMedida2()); },
       [] {
         UnidadeDeMedida2 u;
         u.SetUnidadeMedida(UnidadeMedida2::M3);
         return Xml(u);
       },
       "UnidadeMedida>M3<"},
  };
  for (const auto& u : unset) {
    SCOPED_TRACE(u.element);
    EXPECT_EQ(u.fresh().find(u.element), std::string::npos);
    // The function runs a second time only when the check fails, to show the XML that lacked the
    // piece.
    EXPECT_NE(u.set().find(u.element), std::string::npos) << u.set();
  }
}

TEST(CargasEnumerations, EachNewEnumerationHasItsValuesFromFirstToLast) {
  struct Case {
    const TypeDesc& type;
    const char* ns;
    size_t count;
    const char* first;
    const char* last;
  };
  // Many rows share this namespace. Those that do not give theirs in full, because the
  // enumerations are spread over several namespaces.
  const char* kEnum = "Durudoz.ObjetosDeValor.Embarcador.Enumeradores";
  // Count, first and last value together catch a name added, dropped or moved at either end. Two
  // names swapped in the middle would still pass, so a value that matters there needs its own
  // check, as TipoPropostaMultimodal has after the loop.
  const Case cases[] = {
      {TypeOf<AcondicionamentoCarga>(), kEnum, 6, "NaoDefinido", "Outros"},
      {TypeOf<FormaAverbacaoCTE>(), "Durudoz.Enumeradores", 2, "Definitiva", "Provisoria"},
      {TypeOf<IndicativoColetaEntrega>(), kEnum, 3, "NaoInformado", "Entrega"},
      {TypeOf<PagamentoMaritimo>(), kEnum, 4, "NaoDefinido", "PrepaidAbroad"},
      {TypeOf<SituacaoCarga>(), kEnum, 17, "NaLogistica", "PermiteCTeManual"},
      {TypeOf<StatusEXP>(), kEnum, 8, "NaoDefinido", "PVGerado"},
      {TypeOf<StatusPedidoEmbarcador>(), kEnum, 8, "Todos", "Encerrado"},
      {TypeOf<TipoCalculoCargaFracionada>(), kEnum, 3, "Nenhum", "MetroCubito"},
      {TypeOf<TipoDocumentoAverbacao>(), "Durudoz.Enumeradores", 2, "Conhecimento", "OrdemServico"},
      {TypeOf<TipoPagamento>(), "Durudoz.Enumeradores", 3, "Pago", "Outros"},
      {TypeOf<TipoPedido>(), kEnum, 3, "Entrega", "Reentrega"},
      {TypeOf<TipoProbe>(), kEnum, 3, "NaoDefinido", "Termografo"},
      {TypeOf<TipoPropostaFeeder>(), "Durudoz.Enumeradores", 4, "Mercosul", "Outros"},
      {TypeOf<TipoRateioProdutos>(), "Durudoz.Enumeradores", 3, "Nenhum", "Valor"},
      {TypeOf<TipoServicoCarga>(), kEnum, 9, "Normal", "NaoInformado"},
      {TypeOf<TipoTomador>(), "Durudoz.Enumeradores", 7, "NaoInformado", "Outros"},
      {TypeOf<DiaSemana>(), kEnum, 7, "Domingo", "Sabado"},
      {TypeOf<ModalPropostaMultimodal>(), kEnum, 5, "Nenhum", "PortoPorto"},
      {TypeOf<TipoCobrancaMultimodal>(), kEnum, 6, "Nenhum", "CTEAquaviario"},
      {TypeOf<TipoPropostaMultimodal>(), kEnum, 9, "Nenhum", "FaturamentoContabilidade"},
      {TypeOf<TipoServicoMultimodal>(), kEnum, 7, "Nenhum", "Redespacho"},
      {TypeOf<UnidadeMedida2>(), "Durudoz.Enumeradores", 7, "M3", "M3_ST"},
      {TypeOf<TipoModeloVeicularCarga>(), kEnum, 5, "SemModeloVeicular", "Tracao"},
      {TypeOf<Escolaridade>(), kEnum, 7, "SemInstrucaoFormal", "Doutorado"},
      {TypeOf<EstadoCivil>(), kEnum, 6, "Outros", "Viuvo"},
      {TypeOf<OrgaoEmissorRG>(), "Durudoz.ObjetosDeValor.Enumerador", 17, "Nenhum", "SEJUSP"},
      {TypeOf<TipoMotorista>(), kEnum, 3, "Todos", "Terceiro"},
      {TypeOf<TipoComercial>(), kEnum, 9, "NaoComercial", "SupervisorDanone"},
  };
  for (const auto& c : cases) {
    const EnumInfo& info = *c.type.enumInfo;
    SCOPED_TRACE(info.name);
    const XSTypeEntry* e = RemClassRegistry().FindType(c.type);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ns, DataContractNs(c.ns));
    // Must be an assertion that stops the test, because front and back may not be called on an
    // empty list.
    ASSERT_EQ(info.values.size(), c.count);
    EXPECT_EQ(info.values.front(), c.first);
    EXPECT_EQ(info.values.back(), c.last);
  }
  // Index 6 is the seventh of nine values, and its odd capitals are part of the text on the wire.
  EXPECT_EQ(TypeOf<TipoPropostaMultimodal>().enumInfo->values[6], "TAkePayCabotagem");
}

TEST(CargasEnumerations, ATextThatIsNoValueIsRefusedNotReadAsTheFirstValue) {
  // Four ways to miss: an unknown word, a known value in the wrong case, a number in place of a
  // name, and nothing at all. An empty element must be refused as well, not taken for an unset
  // member.
  for (const char* text : {"Bogus", "nalogistica", "0", ""}) {
    SCOPED_TRACE(text);
    CargaIntegracao2 carga;
    const std::string xml = "<CargaIntegracao xmlns=\"" + Ns("Durudoz.ObjetosDeValor.WebService.Carga") + "\"><SituacaoCarga>" + text +
                            "</SituacaoCarga></CargaIntegracao>";
    EXPECT_THROW(ObjectFromXml(xml, carga), ESOAPDomConvertError);
    // The refused text must leave the flag unset, since a caller who catches the exception could
    // otherwise take the first value for one that was sent.
    EXPECT_FALSE(carga.SituacaoCarga_Specified());
  }
  CargaIntegracao2 carga;
  // The refused text looks right but has one EXP; the value on the wire begins with EXPEXP. The
  // names are thus matched exactly, without allowance for the doubled part.
  EXPECT_EQ(testkit::Raised<ESOAPDomConvertError>([&] {
              ObjectFromXml("<CargaIntegracao><StatusEXP>EXPParcialDistrib</StatusEXP></CargaIntegracao>", carga);
            }),
            "'EXPParcialDistrib' is not a value of enumeration StatusEXP (element StatusEXP)");
}

// ---- the wire's own spellings and exact values --------------------------------------

TEST(CargasSpellings, MisspeltNamesTravelByteExact) {
  CargaIntegracao2 carga;
  // False and 0 are also the values an untouched member might show. Setting them explicitly must
  // still write the elements, as the first two rows expect.
  carga.SetExecaoCab(false);
  carga.SetFreeDeten(0);
  carga.SetSituacaoCarga(SituacaoCarga::PendeciaDocumentos);
  carga.SetStatusEXP(StatusEXP::EXPEXPParcialDistrib);
  carga.SetTipoCalculoCargaFracionada(TipoCalculoCargaFracionada::MetroCubito);
  Produto3 produto;
  produto.SetMetroCubito(std::make_unique<TXSDecimal>("2"));
  produto.SetQtdPalet(std::make_unique<TXSDecimal>("3"));
  produto.SetCodigocEAN("7891000000001");
  Motorista6 motorista;
  motorista.SettipoMotorista(TipoMotorista::Terceiro);
  RateioFreteProdutoComponentes2 componente;
  componente.SetValorRateadoComponete(std::make_unique<TXSDecimal>("9.99"));
  TipoOperacao2 operacao;
  operacao.SetTipoPropostaMultimodal(TipoPropostaMultimodal::TAkePayCabotagem);
  struct Case {
    // The row keeps its own copy of the XML, because the writer's result is a temporary that would
    // be gone when the loop reads it.
    std::string xml;
    const char* piece;
  };
  // The pieces contain both tags and the value, so a corrected spelling in the opening tag, the
  // closing tag or the value would each fail.
  const Case cases[] = {
      {Xml(carga), "<ns1:ExecaoCab>false</ns1:ExecaoCab>"},
      {Xml(carga), "<ns1:FreeDeten>0</ns1:FreeDeten>"},
      {Xml(carga), "<ns1:SituacaoCarga>PendeciaDocumentos</ns1:SituacaoCarga>"},
      {Xml(carga), "<ns1:StatusEXP>EXPEXPParcialDistrib</ns1:StatusEXP>"},
      {Xml(carga), "<ns1:TipoCalculoCargaFracionada>MetroCubito</ns1:TipoCalculoCargaFracionada>"},
      {Xml(produto), "<ns1:MetroCubito>2</ns1:MetroCubito>"},
      {Xml(produto), "<ns1:QtdPalet>3</ns1:QtdPalet>"},
      {Xml(produto), "<ns1:CodigocEAN>7891000000001</ns1:CodigocEAN>"},
      {Xml(motorista), "<ns1:tipoMotorista>Terceiro</ns1:tipoMotorista>"},
      {Xml(componente), "<ns1:ValorRateadoComponete>9.99</ns1:ValorRateadoComponete>"},
      {Xml(operacao), "<ns1:TipoPropostaMultimodal>TAkePayCabotagem</ns1:TipoPropostaMultimodal>"},
  };
  for (const auto& c : cases) EXPECT_NE(c.xml.find(c.piece), std::string::npos) << c.piece << "\n" << c.xml;
  // The reader knows them by the same names.
  Motorista6 back;
  ObjectFromXml(Xml(motorista), back);
  EXPECT_EQ(back.tipoMotorista(), TipoMotorista::Terceiro);
  EXPECT_TRUE(back.tipoMotorista_Specified());
}

TEST(CargasSpellings, TheQuotationProtocolKeepsAllSixtyFourBitsAndTheOthersThirtyTwo) {
  // The first value needs 41 bits, the second checks the sign, and the third is one more than the
  // largest 32-bit number, 2147483647.
  for (int64_t v : {int64_t{1} << 40, int64_t{-1}, int64_t{2147483648}}) {
    SCOPED_TRACE(v);
    CargaIntegracao2 carga;
    carga.SetProtocoloCotacao(v);
    const std::string xml = Xml(carga);
    // The bracket before the number ties the match to the start of the element's text, so a number
    // with extra leading digits would not be accepted.
    EXPECT_NE(xml.find(">" + std::to_string(v) + "</ns1:ProtocoloCotacao>"), std::string::npos) << xml;
    CargaIntegracao2 back;
    ObjectFromXml(xml, back);
    EXPECT_EQ(back.ProtocoloCotacao(), v);
  }
  CargaIntegracao2 carga;
  // The same 2147483648 in a 32-bit member must be refused. Cut down to 32 bits it would become
  // -2147483648, a different protocol, without any error.
  EXPECT_THROW(ObjectFromXml("<CargaIntegracao><ProtocoloCarga>2147483648</ProtocoloCarga></CargaIntegracao>", carga),
               ESOAPDomConvertError);
}

namespace {
// A decimal comma for the C++ locale, as the Brazilian locale has.
struct Virgula : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The string holds one byte of value 3, not the digit "3": it asks for groups of three digits,
  // so a stream under this locale prints 1234567 as 1.234.567.
  std::string do_grouping() const override { return "\3"; }
};
}  // namespace

TEST(CargasSpellings, DecimalsTravelWithAPointInTheBrazilianLocale) {
  // The result is copied into a string because the buffer behind the returned pointer may be
  // overwritten by a later call of setlocale.
  const std::string savedC = std::setlocale(LC_ALL, nullptr);
  // The locale takes ownership of the facet, so the object made with new needs no delete. The call
  // returns the previous global locale, which is kept for restoring.
  const std::locale savedCpp = std::locale::global(std::locale(std::locale::classic(), new Virgula));
  // The C locale is set separately because the mixed C++ locale has no name, and installing it
  // need not change the C one. If this locale is not installed, the call returns null and leaves
  // the C locale as it was; the test then goes on with the C++ half.
  const bool brazilian = std::setlocale(LC_ALL, "pt_BR.UTF-8") != nullptr;
  FreteValor2 frete;
  // The decimal is made from a double while the comma is in force, so the conversion to text is
  // tested along with the writing. A conversion that followed the locale could give "1234,5" or
  // "1.234,5".
  frete.SetFreteProprio(std::make_unique<TXSDecimal>(TXSDecimal::FromDouble(1234.5)));
  frete.SetValorTotalAReceber(std::make_unique<TXSDecimal>("1234567.89"));
  auto icms = std::make_unique<ICMS2>();
  icms->SetAliquota(std::make_unique<TXSDecimal>(TXSDecimal::FromDouble(0.12)));
  frete.SetICMS(std::move(icms));
  const std::string xml = Xml(frete);
  FreteValor2 back;
  ObjectFromXml(xml, back);
  // Both locales are restored before the first check, so that failure messages and later tests do
  // not run with a decimal comma.
  std::locale::global(savedCpp);
  std::setlocale(LC_ALL, savedC.c_str());
  EXPECT_NE(xml.find(">1234.5</ns1:FreteProprio>"), std::string::npos) << xml;
  EXPECT_NE(xml.find(">1234567.89</ns1:ValorTotalAReceber>"), std::string::npos) << xml;
  EXPECT_NE(xml.find(">0.12</"), std::string::npos) << xml;
  // Exact comparison of doubles is meant here: 1234.5 has an exact binary form, and 0.12 read from
  // the text "0.12" must give the same nearest double as the literal.
  EXPECT_EQ(back.FreteProprio()->AsDouble(), 1234.5);
  EXPECT_EQ(back.ICMS()->Aliquota()->AsDouble(), 0.12);
  if (!brazilian) std::cout << "[ note ] pt_BR.UTF-8 is not installed; the C++ locale was checked\n";
}

// ---- replies ---------------------------------------------------------------------

TEST(CargasReplies, AnOrderIsReadIntoTheClassItsNamespaceDeclares) {
  // One row is a namespace, the member class expected for its Pedido, a way to read such a
  // document and a document written beforehand. The reader returns a plain pointer to the first
  // order, which stays owned by the object that was read.
  struct Case {
    const char* ns;
    const ClassInfo& pedido;
    std::function<const TRemotable*(const std::string&)> readBack;
    std::string written;
  };
  Carga3 resumo;
  // A function builds the array because its items are unique pointers, which cannot be copied out
  // of a braced list. The object inside is left empty; its class and namespace are all the test
  // needs.
  resumo.SetPedidos([] { ArrayOfPedido3 a; a.push_back(std::make_unique<Pedido6>()); return a; }());
  CargaIntegracaoCompleta2 completa;
  completa.SetPedidos([] { ArrayOfPedido a; a.push_back(std::make_unique<Pedido7>()); return a; }());
  Carregamento4 encaixe;
  encaixe.SetPedidos([] { ArrayOfPedido4 a; a.push_back(std::make_unique<Pedido8>()); return a; }());
  DocumentoTransporte2 castrela;
  castrela.SetPedido([] { ArrayOfPedido2 a; a.push_back(std::make_unique<Pedido5>()); return a; }());
  // The four targets are static so that functions without captures can use them and so that the
  // pointers they return stay valid after the call.
  static Carga3 r1;
  static CargaIntegracaoCompleta2 r2;
  static Carregamento4 r3;
  static DocumentoTransporte2 r4;
  const Case cases[] = {
      {"Durudoz.ObjetosDeValor.WebService.Carga.Resumo", Pedido6::StaticClassInfo(),
       [](const std::string& x) { ObjectFromXml(x, r1); return r1.Pedidos()[0].get(); }, Xml(resumo)},
      {"Durudoz.ObjetosDeValor.WebService.Carga", Pedido7::StaticClassInfo(),
       [](const std::string& x) { ObjectFromXml(x, r2); return r2.Pedidos()[0].get(); }, Xml(completa)},
      {"Durudoz.ObjetosDeValor.WebService.Carregamento.EncaixeRetira", Pedido8::StaticClassInfo(),
       [](const std::string& x) { ObjectFromXml(x, r3); return r3.Pedidos()[0].get(); }, Xml(encaixe)},
      {"Durudoz.ObjetosDeValor.WebService.Rest.Castrela", Pedido5::StaticClassInfo(),
       [](const std::string& x) { ObjectFromXml(x, r4); return r4.Pedido()[0].get(); }, Xml(castrela)},
  };
  // The load service's own registrations: the invoice service has namesakes.
  TRemotableTypeRegistry load;
  RegisterICargasTypes(load);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ns);
    // The XML name and kind are the same in all four rows, so the namespace alone must decide
    // which order class is found.
    const auto found = load.Find(DataContractNs(c.ns), "Pedido", Kind::Class);
    // Two entries are expected, the member class and then its element class, and the checks below
    // rely on that order.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->cls, &c.pedido);
    EXPECT_EQ(found[1]->cls->parent, &c.pedido);
    // The item element: the innermost Pedido, in its own namespace.
    pugi::xml_document doc;
    LoadSoapDocument(doc, c.written);
    pugi::xml_node item;
    // Follows the first children downwards and keeps the last match. In the DocumentoTransporte2
    // document both the array and its item are called Pedido, and it is the item, further in, that
    // is wanted.
    for (pugi::xml_node n = doc.document_element(); n; n = n.first_child())
      if (LocalName(n) == "Pedido") item = n;
    ASSERT_TRUE(item) << c.written;
    EXPECT_EQ(NamespaceOf(item), DataContractNs(c.ns)) << c.written;
    const TRemotable* read = c.readBack(c.written);
    ASSERT_NE(read, nullptr);
    // Compares the class the object has at run time, so a namesake from another namespace would be
    // noticed even if its members were alike.
    EXPECT_EQ(&read->ClassType(), &c.pedido);
  }
}

namespace {
// `levels` trailers, each in the Reboques of the one before.
std::string Trailers(int levels) {
  // The opening and closing halves grow together and are joined at the end. Trailers(2) gives a
  // root Veiculo holding trailer R0, which holds trailer R1. Building the text in a loop leaves
  // the depth limit to the reader, whatever the number of levels.
  std::string open, close;
  for (int i = 0; i < levels; ++i) {
    open += "<Reboques><Veiculo><Placa>R" + std::to_string(i) + "</Placa>";
    close += "</Veiculo></Reboques>";
  }
  return "<Veiculo xmlns=\"" + DataContractNs("Durudoz.ObjetosDeValor.Embarcador.Frota") + "\">" + open + close +
         "</Veiculo>";
}
// `levels` account holders, each the holder of the bank data of the one before.
std::string Holders(int levels) {
  // Works like Trailers, but the nesting runs through single contracts and not through arrays, so
  // the limit is tested on the other way in which objects contain objects.
  std::string open, close;
  for (int i = 0; i < levels; ++i) {
    open += "<DadosBancarios><PortadorConta>";
    close += "</PortadorConta></DadosBancarios>";
  }
  return "<Pessoa xmlns=\"" + DataContractNs("Durudoz.ObjetosDeValor.Embarcador.Pessoas") + "\">" + open + close +
         "</Pessoa>";
}
int TrailerDepth(const Veiculo4& v) {
  // Follows the first trailer at each step and gives 0 for a vehicle with none. The recursion goes
  // as deep as the object read, which the reader's limit keeps short.
  return v.Reboques().empty() ? 0 : 1 + TrailerDepth(*v.Reboques()[0]);
}
}  // namespace

TEST(CargasReplies, RepliesThatNestPastTheDepthLimitAreRefused) {
  // Counted in elements with the root as the first level, 63 trailers reach 1 + 2 * 63 = 127, and
  // the Placa in the innermost makes 128. With 64 trailers the last Veiculo is already at 129.
  const std::string refused = "SOAP message nested deeper than 128 levels refused";
  // Each trailer is two levels (the array and its item): 63 fit in 128.
  {
    Veiculo4 v;
    ObjectFromXml(Trailers(63), v);
    // Shows that the deepest accepted document is read completely and not cut off at the limit.
    EXPECT_EQ(TrailerDepth(v), 63);
    Veiculo4 deeper;
    EXPECT_EQ(testkit::Raised<ESOAPDomConvertError>([&] { ObjectFromXml(Trailers(64), deeper); }), refused);
  }
  {
    // Each holder also takes two levels, DadosBancarios and PortadorConta, so the same pair of
    // numbers, 63 and 64, lies on either side of the limit.
    Pessoa2 p;
    ObjectFromXml(Holders(63), p);
    Pessoa2 deeper;
    EXPECT_EQ(testkit::Raised<ESOAPDomConvertError>([&] { ObjectFromXml(Holders(64), deeper); }), refused);
  }
  // Far past the limit: refused, not a stack overflow.
  Veiculo4 v;
  // 20000 trailers mean some 40000 nested elements. The message must be the same as for 64, so the
  // depth has to be checked before or while going down and not after the tree has been walked.
  EXPECT_EQ(testkit::Raised<ESOAPDomConvertError>([&] { ObjectFromXml(Trailers(20000), v); }), refused);
  Pessoa2 p;
  EXPECT_EQ(testkit::Raised<ESOAPDomConvertError>([&] { ObjectFromXml(Holders(20000), p); }), refused);
}

}  // namespace nf::tms::cargas::test
