// The load service's load documents, orders, bookings and port registers:
// whole trees built, written, read back and freed, the wire's spellings of
// these classes, and their 64-bit numbers.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "CargasTestSupport.h"

namespace nf::tms::cargas::test {

using namespace soap;

// Builds object trees with something in each kind of member, writes them with Xml, reads the text
// into fresh objects and demands that writing those again gives the same bytes. The trees come
// from T, whose objects add their name to the shared list freed when destroyed, so a reset of the
// root shows the whole order of release. That list is cleared before each test of this fixture,
// and any comparison with the original has to come before the reset. The plain tests further down
// trace nothing and look only at names, order and numbers on the wire.
class CargasOrders : public ::testing::Test {
protected:
  void SetUp() override { freed.clear(); }

  // The name does double duty: it is the label that turns up in freed and the RazaoSocial sent on
  // the wire. The caller holds a Pessoa2 pointer to a Traced object, and the virtual destructor is
  // what lets the label be noted on release.
  static std::unique_ptr<Pessoa2> Party(const char* name, const char* cnpj) {
    auto p = T<Pessoa2>(name);
    p->SetCPFCNPJ(cnpj);
    p->SetRazaoSocial(name);
    return p;
  }

  // A CT-e of a load's documents with something in each of its arrays.
  static std::unique_ptr<CTe4> Conhecimento(const std::string& name, int32_t numero) {
    auto cte = T<CTe4>(name);
    cte->SetNumero(numero);
    cte->SetInticativoRetencaoIss(true);
    // False is set on purpose: a setter marks its member as present, so the element has to be
    // written as false and not left out as if it were unset.
    cte->SetFlagIsendoContribuicoes(false);
    cte->SetFlagIsentoIcms(true);
    cte->SetTipoCTE(TipoCTE::Complemento);
    // Such a small fraction would vanish if the decimal were rounded to a few places; the test
    // compares its text after reading back.
    cte->SetValorIcmsPobreza(std::make_unique<TXSDecimal>("0.0000000000000000000001"));
    // The joined string is a temporary that lives until the end of the statement, so the pointer
    // stays valid for the whole call to Party.
    cte->SetRemetente(Party((name + " remetente").c_str(), "11111111000111"));
    cte->SetTransportadoraEmitente(T<Empresa3>(name + " emitente"));
    cte->SetCentroResultado(T<CentroResultado4>(name + " centro"));
    ArrayOfContainer containeres;
    auto container = T<Container2>(name + " container");
    container->SetDencidadeProduto(std::make_unique<TXSDecimal>("1.025"));
    container->SetTara(2200);
    containeres.push_back(std::move(container));
    cte->SetContaineres(std::move(containeres));
    ArrayOfCTeAnterior anteriores;
    auto anterior = T<CTeAnterior2>(name + " anterior");
    // The note sits two arrays deep, inside an item of DocumentosAnterior, so that release and
    // reading are also tried below the first level.
    ArrayOfCTeAnteriorNota notas;
    notas.push_back(T<CTeAnteriorNota2>(name + " nota anterior"));
    anterior->SetNotas(std::move(notas));
    anteriores.push_back(std::move(anterior));
    cte->SetDocumentosAnterior(std::move(anteriores));
    ArrayOfObservacao2 observacoes;
    observacoes.push_back(T<Observacao4>(name + " observacao"));
    cte->SetObservacoesContribuinte(std::move(observacoes));
    // The middle value is the largest 32-bit integer and the last is negative, so a narrower or
    // unsigned reading would change the list.
    ArrayOfint protocolos{7, 2147483647, -1};
    cte->SetProtocolosDePedidos(std::move(protocolos));
    return cte;
  }
};

// Conhecimentos is set last yet is expected first in the XML, right after the root's opening tag:
// the order of writing comes from the class, not from the order of the setter calls.
TEST_F(CargasOrders, ALoadsDocumentsAreBuiltWrittenReadBackAndFreed) {
  auto documentos = T<CargaDocumentos2>("documentos");
  documentos->SetProtocoloCarga(4567);
  documentos->SetPesoBruto(std::make_unique<TXSDecimal>("25000.750"));
  // It has 22 digits, more than the 17 or so a double can carry, so the number survives only if it
  // is handled as text or exact decimal.
  documentos->SetValorICMS(std::make_unique<TXSDecimal>("12345678901234567890.55"));
  ArrayOfCTe2 conhecimentos;
  conhecimentos.push_back(Conhecimento("cte 1", 101));
  conhecimentos.push_back(Conhecimento("cte 2", 102));
  documentos->SetConhecimentos(std::move(conhecimentos));

  const std::string xml = Xml(*documentos);
  const std::string cteNs = Ns("Durudoz.ObjetosDeValor.WebService.CTe");
  // Prefixes follow depth: ns3 serves both the container's members and the integers, so each int
  // element declares it again. The pieces are matched as exact bytes, which makes a change in
  // prefix numbering fail here as well as a changed name.
  for (const std::string& piece : std::initializer_list<std::string>{
           "<ns1:CargaDocumentos xmlns:ns1=\"" + Ns("Durudoz.ObjetosDeValor.WebService.Carga") + "\"><ns1:Conhecimentos>",
        "<ns2:CTe xmlns:ns2=\"" + cteNs + "\">",
        std::string("<ns2:FlagIsendoContribuicoes>false</ns2:FlagIsendoContribuicoes>"
                    "<ns2:FlagIsentoIcms>true</ns2:FlagIsentoIcms>"
                    "<ns2:InticativoRetencaoIss>true</ns2:InticativoRetencaoIss>"),
        std::string(">1.025</ns3:DencidadeProduto>"),
        "<ns2:ProtocolosDePedidos><ns3:int xmlns:ns3=\"" + std::string(kWcfArraysNs) +
            "\">7</ns3:int><ns3:int xmlns:ns3=\"" + kWcfArraysNs + "\">2147483647</ns3:int>",
        std::string("<ns2:TipoCTE>Complemento</ns2:TipoCTE>"),
        std::string("<ns1:ValorICMS>12345678901234567890.55</ns1:ValorICMS></ns1:CargaDocumentos>")})
    EXPECT_NE(xml.find(piece), std::string::npos) << piece << "\n" << xml;

  // This copy is made of ordinary objects, not traced ones, so its own release never adds to
  // freed.
  CargaDocumentos2 back;
  ObjectFromXml(xml, back);
  EXPECT_EQ(Xml(back), xml);
  // The size is asserted, not just expected, because the next line indexes the second item.
  ASSERT_EQ(back.Conhecimentos().size(), 2u);
  const CTe4& segundo = *back.Conhecimentos()[1];
  EXPECT_EQ(segundo.Numero(), 102);
  EXPECT_EQ(std::vector<int32_t>(segundo.ProtocolosDePedidos().begin(), segundo.ProtocolosDePedidos().end()),
            (std::vector<int32_t>{7, 2147483647, -1}));
  EXPECT_EQ(segundo.DocumentosAnterior()[0]->Notas().size(), 1u);
  EXPECT_EQ(segundo.ValorIcmsPobreza()->NativeToXS(), "0.0000000000000000000001");
  // Equal flags matter apart from equal values: a member at its default and one never set can hold
  // the same value. The original is still alive here, which this comparison needs.
  EXPECT_EQ(Specified(segundo), Specified(*documentos->Conhecimentos()[1]));

  documentos.reset();
  // Each CT-e: its arrays in member order, then its objects in member order.
  std::vector<std::string> expected{"documentos"};
  // A traced object notes itself before its base class's destructor frees what it holds, so the
  // nota anterior follows its anterior. The first CT-e is released whole before the second, giving
  // 1 + 2 * 8 = 17 names.
  for (const std::string cte : {"cte 1", "cte 2"})
    for (const char* part :
         {"", " container", " anterior", " nota anterior", " observacao", " centro", " remetente", " emitente"})
      expected.push_back(cte + part);
  EXPECT_EQ(freed, expected);
}

// Sets its members in an order unlike the order of release, so the list at the end cannot match by
// accident: the nota is set last and is the first thing freed after the order itself.
TEST_F(CargasOrders, AnOrderIsBuiltWrittenReadBackAndFreed) {
  auto pedido = T<Pedido7>("pedido");
  pedido->SetNumeroPedido("PED-778");
  pedido->SetExecaoCap(false);
  pedido->SetTipoServicoCarga(TipoServicoCarga::Feeder);
  pedido->SetTipoRateio(TipoEmissaoCTeDocumentos::EmitePorNotaFiscalAgrupadaEntrePedidos);
  pedido->SetCNPJsDestinatariosNaoAutorizados({"12345678000199", "98765432000188"});
  pedido->SetViagemLongoCurso(T<Viagem2>("viagem longo curso"));
  // Nothing is set inside this object, and it is still expected as an empty element: an object
  // that is present but blank must not turn into an absent or nil one.
  pedido->SetTransportadoraEmitentePedido(T<Empresa3>("emitente do pedido"));
  auto emitente = T<Empresa4>("emitente");
  emitente->SetInscricao_ST("ISENTO");
  pedido->SetTransportadoraEmitente(std::move(emitente));
  pedido->SetRemetente(Party("remetente", "11111111000111"));
  pedido->SetDestinatario(Party("destinatario", "22222222000122"));
  auto porto = T<Porto2>("porto de origem");
  porto->SetDiasAntesDoPodParaEnvioDaDocumentacao(3);
  porto->SetLocalidade(T<Endereco2>("endereco do porto"));
  pedido->SetPortoOrigem(std::move(porto));
  ArrayOfTransbordo transbordos;
  auto transbordo = T<Transbordo2>("transbordo");
  transbordo->SetSequencia(1);
  auto navio = T<Navio2>("navio");
  // The C++ name has no cedilla while the wire's has one, so this value tests the mapping in both
  // directions: written with the accent, then read back to the same enumerator.
  navio->SetTipoEmbarcacao(TipoEmbarcacao::LancamentoDeLinhas);
  transbordo->SetNavio(std::move(navio));
  transbordos.push_back(std::move(transbordo));
  pedido->SetTransbordo(std::move(transbordos));
  ArrayOfProduto produtosPedido;
  produtosPedido.push_back(T<Produto3>("produto do pedido"));
  pedido->SetProdutosPedido(std::move(produtosPedido));
  ArrayOfCargaPedidoProduto produtos;
  auto linha = T<CargaPedidoProduto2>("linha");
  linha->SetQuantidade(std::make_unique<TXSDecimal>("1000000000000000000000.001"));
  produtos.push_back(std::move(linha));
  pedido->SetProdutos(std::move(produtos));
  ArrayOfNotaFiscal notas;
  auto nota = T<NotaFiscal4>("nota");
  // In UTC this moment is 02:59:59 on 1 March 2024. Any change of zone while reading or writing
  // would therefore alter the day and the month, not just the hour.
  nota->SetDataEmissao(std::make_unique<TXSDateTime>("2024-02-29T23:59:59-03:00"));
  ArrayOfProduto produtosNota;
  produtosNota.push_back(T<Produto3>("produto da nota"));
  nota->SetProdutos(std::move(produtosNota));
  notas.push_back(std::move(nota));
  pedido->SetNotasFiscais(std::move(notas));

  const std::string xml = Xml(*pedido);
  const std::string objetos = Ns("Durudoz.ObjetosDeValor");
  // The accented literal is split in two because a hexadecimal escape takes in every hex digit
  // after it: the a that follows \xA7 would otherwise become part of the escape.
  for (const std::string& piece : std::initializer_list<std::string>{
           "<ns1:ExecaoCap>false</ns1:ExecaoCap>",
        "<ns1:TipoRateio>EmitePorNotaFiscalAgrupadaEntrePedidos</ns1:TipoRateio>",
        "<ns1:TipoServicoCarga>Feeder</ns1:TipoServicoCarga>",
        "<ns1:TransportadoraEmitente><ns2:Inscricao_ST xmlns:ns2=\"" + objetos + "\">ISENTO</ns2:Inscricao_ST>",
        "<ns1:TransportadoraEmitentePedido/>",
        std::string(">Lan\xC3\xA7" "amentoDeLinhas</"),
        "<ns1:CNPJsDestinatariosNaoAutorizados><ns2:string xmlns:ns2=\"" + std::string(kWcfArraysNs) +
            "\">12345678000199</ns2:string>"})
    EXPECT_NE(xml.find(piece), std::string::npos) << piece << "\n" << xml;

  Pedido7 back;
  ObjectFromXml(xml, back);
  EXPECT_EQ(Xml(back), xml);
  EXPECT_EQ(Specified(back), Specified(*pedido));
  ASSERT_EQ(back.Transbordo().size(), 1u);
  EXPECT_EQ(back.Transbordo()[0]->Navio()->TipoEmbarcacao(), TipoEmbarcacao::LancamentoDeLinhas);
  EXPECT_EQ(back.NotasFiscais()[0]->DataEmissao()->NativeToXS(), "2024-02-29T23:59:59-03:00");
  EXPECT_EQ(back.PortoOrigem()->DiasAntesDoPodParaEnvioDaDocumentacao(), 3);
  // The pieces above show only the first of the two numbers, so the count is what proves that the
  // second was read.
  EXPECT_EQ(back.CNPJsDestinatariosNaoAutorizados().size(), 2u);

  pedido.reset();
  // Arrays go first, from NotasFiscais to Transbordo, then the single objects, from Destinatario
  // to ViagemLongoCurso. Each name is followed at once by what that object holds, such as navio
  // after transbordo.
  EXPECT_EQ(freed, (std::vector<std::string>{"pedido", "nota", "produto da nota", "linha", "produto do pedido",
                                             "transbordo", "navio", "destinatario", "porto de origem",
                                             "endereco do porto", "remetente", "emitente", "emitente do pedido",
                                             "viagem longo curso"}));
}

// Each case makes an object, compares the names of its root's children as an exact ordered list,
// looks for a piece of the text and checks that a second writing gives the same bytes.
TEST(CargasOrderSpellings, TheseClassesWriteTheServicesOwnNames) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TRemotable>()> make;
    // Both missing and surplus elements fail, since the whole list is compared. An empty list
    // means a root with no children.
    std::vector<std::string> children;
    std::string bytes;
  };
  // The first and third cases set nothing and still differ: a new Booking2 writes eight children
  // and a new PostagemCorreios2 none, so what an untouched object sends depends on its class's
  // members.
  const Case cases[] = {
      {"a new booking: two integers and three nils",
       [] { return std::make_unique<Booking2>(); },
       {"ProtocolReferenceIntegration", "ClientReference", "Reference", "ModeOfTransport", "TypeOfTransport", "Status",
        "Portage", "Container"},
       "<ns1:ModeOfTransport>0</ns1:ModeOfTransport><ns1:TypeOfTransport>0</ns1:TypeOfTransport><ns1:Status "},
      {"Maritme",
       [] { return std::make_unique<BookingStatus2>(); },
       {"ShipmentStatus", "StatusMaritme", "StatusAir"},
       "<ns1:StatusMaritme xmlns:ns2=\"" + std::string(kXsi) + "\" ns2:nil=\"true\"/>"},
      {"a new postal posting writes nothing", [] { return std::make_unique<PostagemCorreios2>(); }, {},
       "<ns1:PostagemCorreios xmlns:ns1=\"" + Ns("Durudoz.ObjetosDeValor.WebService.Carga") + "\"/>"},
      {"lower-case names last",
       [] {
         auto p = std::make_unique<Protocolos4>();
         // The setters run in another order than the expected children. Capitals sort before small
         // letters by code, R being 82 and p 112, so RastreamentoPedido comes ahead of both
         // protocolo names.
         p->SetprotocoloIntegracaoPedido(2);
         p->SetRastreamentoPedido("BR123");
         p->SetprotocoloIntegracaoCarga(1);
         return p;
       },
       {"RastreamentoPedido", "protocoloIntegracaoCarga", "protocoloIntegracaoPedido"}, ""},
      {"only the route's situation",
       [] {
         auto f = std::make_unique<FreteRota2>();
         f->Setsituacao(SituacaoRetornoFreteRota::TabelaNaoEncontrada);
         return f;
       },
       {"situacao"}, "<ns1:situacao>TabelaNaoEncontrada</ns1:situacao>"},
      {"unit of measure enumeration",
       [] {
         auto q = std::make_unique<QuantidadeCarga2>();
         q->SetUnidade(UnidadeMedida2::M3_ST);
         // Setting null still counts as setting: UnidadeMedida is expected among the children,
         // where leaving out this call would be a different case.
         q->SetUnidadeMedida(nullptr);
         return q;
       },
       {"Unidade", "UnidadeMedida"}, "<ns1:Unidade>M3_ST</ns1:Unidade>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto obj = c.make();
    const std::string xml = Xml(*obj);
    EXPECT_EQ(ChildNames(xml), c.children);
    EXPECT_NE(xml.find(c.bytes), std::string::npos) << xml;
    // The object is created from its class description, since the table knows it only as a
    // TRemotable. A fresh one is needed so that nothing of the first can hide a member lost in
    // reading.
    auto back = obj->ClassType().create();
    ObjectFromXml(xml, *back);
    EXPECT_EQ(Xml(*back), xml);
  }
  // The registry is searched by the C++ type and must answer with the wire's name, without the
  // number 2, and with the enumerations' namespace, not that of the classes above.
  const XSTypeEntry* unidade = RemClassRegistry().FindType(TypeOf<UnidadeMedida2>());
  ASSERT_NE(unidade, nullptr);
  EXPECT_EQ(unidade->XmlName(), "UnidadeMedida");
  EXPECT_EQ(unidade->ns, Ns("Durudoz.Enumeradores"));
}

TEST(CargasOrderSpellings, AirWaybillNumbersKeepTheirSixtyFourBits) {
  // The low 32 bits of the first value are all zero, so cutting it to 32 bits would give 0. The
  // second is 2^53 + 1, which a double rounds to 9007199254740992. The last two are the ends of
  // the range.
  const int64_t values[] = {int64_t{1} << 32, 9007199254740993, std::numeric_limits<int64_t>::max(),
                            std::numeric_limits<int64_t>::min()};
  for (int64_t v : values) {
    SCOPED_TRACE(v);
    ModalAereo2 aereo;
    aereo.SetNumeroMinuta(v);
    // Halving comes before the change of sign because the smallest value has no positive
    // counterpart in 64 bits; half of it negated is 4611686018427387904, which fits.
    aereo.SetNumeroOperacionalConhecimentoAereo(-(v / 2));
    ModalAereo2 back;
    ObjectFromXml(Xml(aereo), back);
    EXPECT_EQ(back.NumeroMinuta(), v);
    EXPECT_EQ(back.NumeroOperacionalConhecimentoAereo(), -(v / 2));
  }
  // Nillable: a nil number reads as specified and zero.
  ModalAereo2 nil;
  // Zero alone would prove nothing, as a member that was skipped could also be zero; the flag
  // checked below shows that the nil element was seen. The elements carry no namespace here, so
  // they are found by local name.
  ObjectFromXml("<ModalAereo xmlns:i=\"" + std::string(kXsi) + "\"><NumeroMinuta i:nil=\"true\"/></ModalAereo>",
                nil);
  EXPECT_TRUE(nil.NumeroMinuta_Specified());
  EXPECT_EQ(nil.NumeroMinuta(), 0);
}

}  // namespace nf::tms::cargas::test
