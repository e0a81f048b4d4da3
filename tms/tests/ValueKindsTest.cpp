// Writing and reading back every value kind and element flag through a small
// data-contract class registered in a namespace of its own.
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <iostream>
#include <locale>

#include "testkit/Raised.h"
#include "tms/soap/SoapXml.h"
#include "tms/soap/TypeRegistry.h"

namespace nf::soap::test {

const char kNs[] = "urn:teste-soap";
const char kItemsNs[] = "urn:teste-soap-itens";

enum class Situacao { Aberta, EmAntamento, Atrazada };
const EnumInfo& EnumInfoOf(Situacao*) {
  static constexpr std::string_view kValues[] = {"Aberta", "EmAntamento", "Atrazada"};
  static const EnumInfo info{"Situacao", kValues};
  return info;
}

class Parte2 : public TRemotable {
  NF_REMOTABLE(Parte2)
public:
  std::string FNome;
  bool FNome_Specified = false;
  void SetNome(std::string v) { FNome = std::move(v); FNome_Specified = true; }
};
// Element class: written exactly like its member class.
class Parte : public Parte2 {
  NF_REMOTABLE(Parte)
};

using ArrayOfParte = std::vector<std::unique_ptr<Parte2>>;
using ArrayOfstring = std::vector<std::string>;

class Amostra : public TRemotable {
  NF_REMOTABLE(Amostra)
public:
  std::string FObrigatorio;  // required: always written
  std::string FTexto; bool FTexto_Specified = false;
  int16_t FCurto = 0; bool FCurto_Specified = false;
  int32_t FInteiro = 0; bool FInteiro_Specified = false;
  int64_t FLongo = 0; bool FLongo_Specified = false;
  uint8_t FOcteto = 0; bool FOcteto_Specified = false;
  bool FFlag = false; bool FFlag_Specified = false;
  double FReal = 0; bool FReal_Specified = false;
  std::unique_ptr<TXSDecimal> FValor; bool FValor_Specified = false;
  std::unique_ptr<TXSDateTime> FData; bool FData_Specified = false;
  TByteDynArray FDados; bool FDados_Specified = false;
  core::Variant FQualquer; bool FQualquer_Specified = false;
  Situacao FSituacao = Situacao::Aberta; bool FSituacao_Specified = false;
  std::unique_ptr<Parte2> FFilho; bool FFilho_Specified = false;
  std::unique_ptr<Parte2> FFilhoNaoNulo; bool FFilhoNaoNulo_Specified = false;
  ArrayOfParte FPartes; bool FPartes_Specified = false;
  ArrayOfstring FNomes; bool FNomes_Specified = false;
  ArrayOfParte FSoltas; bool FSoltas_Specified = false;
  std::string FLivre; bool FLivre_Specified = false;
  TXMLData FEsquema; bool FEsquema_Specified = false;
};

const ClassInfo& Parte2::StaticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<Parte2>("Parte2").Prop("Nome", &Parte2::FNome, efOptional | efNillable, &Parte2::FNome_Specified).Build();
  return info;
}
const ClassInfo& Parte::StaticClassInfo() {
  static const ClassInfo info = ElementClassInfo<Parte, Parte2>("Parte");
  return info;
}
const ClassInfo& Amostra::StaticClassInfo() {
  using A = Amostra;
  static const ClassInfo info = ClassBuilder<A>("Amostra")
      .Prop("Obrigatorio", &A::FObrigatorio)
      .Prop("Texto", &A::FTexto, efOptional | efNillable, &A::FTexto_Specified)
      .Prop("Curto", &A::FCurto, efOptional, &A::FCurto_Specified)
      .Prop("Inteiro", &A::FInteiro, efOptional, &A::FInteiro_Specified)
      .Prop("Longo", &A::FLongo, efOptional, &A::FLongo_Specified)
      .Prop("Octeto", &A::FOcteto, efOptional, &A::FOcteto_Specified)
      .Prop("Flag", &A::FFlag, efOptional, &A::FFlag_Specified)
      .Prop("Real", &A::FReal, efOptional, &A::FReal_Specified)
      .Prop("Valor", &A::FValor, efOptional | efNillable, &A::FValor_Specified)
      .Prop("Data", &A::FData, efOptional | efNillable, &A::FData_Specified)
      .Prop("Dados", &A::FDados, efOptional, &A::FDados_Specified)
      .Prop("Qualquer", &A::FQualquer, efOptional | efNillable, &A::FQualquer_Specified)
      .Prop("Situacao", &A::FSituacao, efOptional, &A::FSituacao_Specified)
      .Prop("Filho", &A::FFilho, efOptional | efNillable, &A::FFilho_Specified)
      .Prop("FilhoNaoNulo", &A::FFilhoNaoNulo, efOptional, &A::FFilhoNaoNulo_Specified)
      .Prop("Partes", &A::FPartes, efOptional | efNillable, &A::FPartes_Specified)
      .Prop("Nomes", &A::FNomes, efOptional | efNillable, &A::FNomes_Specified)
      .Prop("Soltas", &A::FSoltas, efOptional | efUnbounded, &A::FSoltas_Specified)
      .Prop("Livre", &A::FLivre, efOptional | efUnqualified, &A::FLivre_Specified)
      .Prop("Esquema", &A::FEsquema, efOptional, &A::FEsquema_Specified)
      .Build();
  return info;
}

class ValueKinds : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    auto& r = RemClassRegistry();
    r.RegisterXSClass(Amostra::StaticClassInfo(), kNs, "Amostra");
    r.RegisterXSClass(Parte2::StaticClassInfo(), kItemsNs, "Parte2", "Parte");
    r.RegisterXSClass(Parte::StaticClassInfo(), kItemsNs, "Parte");
    r.RegisterXSInfo(TypeOf<Situacao>(), kNs, "Situacao");
    r.RegisterXSInfo(TypeOf<ArrayOfParte>(), kItemsNs, "ArrayOfParte");
    r.RegisterXSInfo(TypeOf<ArrayOfstring>(), kWcfArraysNs, "ArrayOfstring");
    r.RegisterExternalPropName(Amostra::StaticClassInfo(), "Nomes", "[ArrayItemName=\"string\"]");
    r.RegisterExternalPropName(Amostra::StaticClassInfo(), "Soltas", "[ArrayItemName=\"Soltas\"]");
  }
  static std::string Wrap(const std::string& inner) {
    return "<ns1:Amostra xmlns:ns1=\"urn:teste-soap\"><ns1:Obrigatorio/>" + inner + "</ns1:Amostra>";
  }
};

TEST_F(ValueKinds, NewObjectWritesOnlyItsRequiredMember) {
  Amostra a;
  EXPECT_EQ(ObjectToXml(a, "Amostra", kNs), Wrap(""));
}

struct KindCase {
  const char* name;
  std::function<void(Amostra&)> set;
  std::string xml;  // the members after Obrigatorio
  std::function<void(const Amostra&)> check;
};

TEST_F(ValueKinds, EachKindRoundTripsItsLexicalForm) {
  const KindCase cases[] = {
      {"empty text", [](Amostra& a) { a.FTexto = ""; a.FTexto_Specified = true; }, "<ns1:Texto/>",
       [](const Amostra& a) { EXPECT_TRUE(a.FTexto_Specified); EXPECT_EQ(a.FTexto, ""); }},
      {"text with markup and accents", [](Amostra& a) { a.FTexto = "Ração <b> & \"São\""; a.FTexto_Specified = true; },
       "<ns1:Texto>Ração &lt;b&gt; &amp; \"São\"</ns1:Texto>",
       [](const Amostra& a) { EXPECT_EQ(a.FTexto, "Ração <b> & \"São\""); }},
      {"int16", [](Amostra& a) { a.FCurto = -32768; a.FCurto_Specified = true; }, "<ns1:Curto>-32768</ns1:Curto>",
       [](const Amostra& a) { EXPECT_EQ(a.FCurto, -32768); }},
      {"zero int32", [](Amostra& a) { a.FInteiro = 0; a.FInteiro_Specified = true; }, "<ns1:Inteiro>0</ns1:Inteiro>",
       [](const Amostra& a) { EXPECT_TRUE(a.FInteiro_Specified); EXPECT_EQ(a.FInteiro, 0); }},
      {"int64 beyond 32 bits", [](Amostra& a) { a.FLongo = 9007199254740993LL; a.FLongo_Specified = true; },
       "<ns1:Longo>9007199254740993</ns1:Longo>", [](const Amostra& a) { EXPECT_EQ(a.FLongo, 9007199254740993LL); }},
      {"byte", [](Amostra& a) { a.FOcteto = 255; a.FOcteto_Specified = true; }, "<ns1:Octeto>255</ns1:Octeto>",
       [](const Amostra& a) { EXPECT_EQ(a.FOcteto, 255); }},
      {"false", [](Amostra& a) { a.FFlag = false; a.FFlag_Specified = true; }, "<ns1:Flag>false</ns1:Flag>",
       [](const Amostra& a) { EXPECT_TRUE(a.FFlag_Specified); EXPECT_FALSE(a.FFlag); }},
      {"double", [](Amostra& a) { a.FReal = 0.1; a.FReal_Specified = true; }, "<ns1:Real>0.1</ns1:Real>",
       [](const Amostra& a) { EXPECT_EQ(a.FReal, 0.1); }},
      {"decimal keeps every digit",
       [](Amostra& a) { a.FValor = std::make_unique<TXSDecimal>("12345678901234567890.1230"); a.FValor_Specified = true; },
       "<ns1:Valor>12345678901234567890.1230</ns1:Valor>",
       [](const Amostra& a) { ASSERT_TRUE(a.FValor); EXPECT_EQ(a.FValor->NativeToXS(), "12345678901234567890.1230"); }},
      {"date-time keeps offset and fraction",
       [](Amostra& a) { a.FData = std::make_unique<TXSDateTime>("2024-02-29T23:59:59.125-03:00"); a.FData_Specified = true; },
       "<ns1:Data>2024-02-29T23:59:59.125-03:00</ns1:Data>",
       [](const Amostra& a) { ASSERT_TRUE(a.FData); EXPECT_EQ(a.FData->NativeToXS(), "2024-02-29T23:59:59.125-03:00"); }},
      {"bytes", [](Amostra& a) { a.FDados = {0, 1, 254, 255}; a.FDados_Specified = true; },
       "<ns1:Dados>AAH+/w==</ns1:Dados>", [](const Amostra& a) { EXPECT_EQ(a.FDados, (TByteDynArray{0, 1, 254, 255})); }},
      {"any type holding an integer", [](Amostra& a) { a.FQualquer = core::Variant(42); a.FQualquer_Specified = true; },
       "<ns1:Qualquer xmlns:ns2=\"http://www.w3.org/2001/XMLSchema-instance\" "
       "xmlns:ns3=\"http://www.w3.org/2001/XMLSchema\" ns2:type=\"ns3:int\">42</ns1:Qualquer>",
       [](const Amostra& a) { EXPECT_EQ(a.FQualquer.VarType(), core::varInteger); EXPECT_EQ(a.FQualquer.AsInteger(), 42); }},
      {"enumeration by value name", [](Amostra& a) { a.FSituacao = Situacao::EmAntamento; a.FSituacao_Specified = true; },
       "<ns1:Situacao>EmAntamento</ns1:Situacao>",
       [](const Amostra& a) { EXPECT_EQ(a.FSituacao, Situacao::EmAntamento); }},
      {"first enumeration value still written", [](Amostra& a) { a.FSituacao_Specified = true; },
       "<ns1:Situacao>Aberta</ns1:Situacao>", [](const Amostra& a) { EXPECT_TRUE(a.FSituacao_Specified); }},
      {"owned object in its own namespace",
       [](Amostra& a) { auto p = std::make_unique<Parte2>(); p->SetNome("Pátio"); a.FFilho = std::move(p); a.FFilho_Specified = true; },
       "<ns1:Filho><ns2:Nome xmlns:ns2=\"urn:teste-soap-itens\">Pátio</ns2:Nome></ns1:Filho>",
       [](const Amostra& a) { ASSERT_TRUE(a.FFilho); EXPECT_EQ(a.FFilho->FNome, "Pátio"); EXPECT_TRUE(a.FFilho->FNome_Specified); }},
      {"object member set to no object is nil where nillable",
       [](Amostra& a) { a.FFilho.reset(); a.FFilho_Specified = true; },
       "<ns1:Filho xmlns:ns2=\"http://www.w3.org/2001/XMLSchema-instance\" ns2:nil=\"true\"/>",
       [](const Amostra& a) { EXPECT_TRUE(a.FFilho_Specified); EXPECT_FALSE(a.FFilho); }},
      {"object member set to no object is left out where not nillable",
       [](Amostra& a) { a.FFilhoNaoNulo_Specified = true; }, "",
       [](const Amostra& a) { EXPECT_FALSE(a.FFilhoNaoNulo_Specified); }},
      {"wrapped array of objects, items named by the item type",
       [](Amostra& a) {
         a.FPartes.push_back(std::make_unique<Parte2>());
         a.FPartes.back()->SetNome("A");
         a.FPartes.push_back(nullptr);
         a.FPartes.push_back(std::make_unique<Parte>());
         a.FPartes_Specified = true;
       },
       "<ns1:Partes><ns2:Parte xmlns:ns2=\"urn:teste-soap-itens\"><ns2:Nome>A</ns2:Nome></ns2:Parte>"
       "<ns2:Parte xmlns:ns2=\"urn:teste-soap-itens\" xmlns:ns3=\"http://www.w3.org/2001/XMLSchema-instance\" ns3:nil=\"true\"/>"
       "<ns2:Parte xmlns:ns2=\"urn:teste-soap-itens\"/></ns1:Partes>",
       [](const Amostra& a) {
         ASSERT_EQ(a.FPartes.size(), 3u);
         EXPECT_EQ(a.FPartes[0]->FNome, "A");
         EXPECT_FALSE(a.FPartes[1]);
         ASSERT_TRUE(a.FPartes[2]);
         EXPECT_FALSE(a.FPartes[2]->FNome_Specified);
       }},
      {"array of texts in the arrays namespace",
       [](Amostra& a) { a.FNomes = {"um", ""}; a.FNomes_Specified = true; },
       "<ns1:Nomes><ns2:string xmlns:ns2=\"http://schemas.microsoft.com/2003/10/Serialization/Arrays\">um</ns2:string>"
       "<ns2:string xmlns:ns2=\"http://schemas.microsoft.com/2003/10/Serialization/Arrays\"/></ns1:Nomes>",
       [](const Amostra& a) { EXPECT_EQ(a.FNomes, (ArrayOfstring{"um", ""})); }},
      {"empty array set counts as specified",
       [](Amostra& a) { a.FPartes_Specified = true; }, "<ns1:Partes/>",
       [](const Amostra& a) { EXPECT_TRUE(a.FPartes_Specified); EXPECT_TRUE(a.FPartes.empty()); }},
      {"unbounded array written inline",
       [](Amostra& a) {
         for (const char* n : {"x", "y"}) {
           a.FSoltas.push_back(std::make_unique<Parte2>());
           a.FSoltas.back()->SetNome(n);
         }
         a.FSoltas_Specified = true;
       },
       "<ns1:Soltas><ns2:Nome xmlns:ns2=\"urn:teste-soap-itens\">x</ns2:Nome></ns1:Soltas>"
       "<ns1:Soltas><ns2:Nome xmlns:ns2=\"urn:teste-soap-itens\">y</ns2:Nome></ns1:Soltas>",
       [](const Amostra& a) {
         ASSERT_EQ(a.FSoltas.size(), 2u);
         EXPECT_EQ(a.FSoltas[1]->FNome, "y");
       }},
      {"XML document content",
       [](Amostra& a) { a.FEsquema.XML = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><x>1 &amp; 2</x></xs:schema>"; a.FEsquema_Specified = true; },
       "<ns1:Esquema><xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><x>1 &amp; 2</x></xs:schema></ns1:Esquema>",
       [](const Amostra& a) {
         EXPECT_EQ(a.FEsquema.XML, "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><x>1 &amp; 2</x></xs:schema>");
       }},
      {"unqualified member", [](Amostra& a) { a.FLivre = "sem"; a.FLivre_Specified = true; }, "<Livre>sem</Livre>",
       [](const Amostra& a) { EXPECT_EQ(a.FLivre, "sem"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Amostra a;
    c.set(a);
    const std::string xml = ObjectToXml(a, "Amostra", kNs);
    EXPECT_EQ(xml, Wrap(c.xml));
    Amostra back;
    ObjectFromXml(xml, back);
    c.check(back);
    EXPECT_EQ(ObjectToXml(back, "Amostra", kNs), xml) << "written again";
  }
}

TEST_F(ValueKinds, ReaderSetsTheFlagsOfExactlyThePresentMembers) {
  Amostra a;
  ObjectFromXml("<a:Amostra xmlns:a=\"urn:teste-soap\"><a:Inteiro>7</a:Inteiro><a:Desconhecido>x</a:Desconhecido>"
                "<a:Texto xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" i:nil=\"true\"/></a:Amostra>",
                a);
  EXPECT_TRUE(a.FInteiro_Specified);
  EXPECT_EQ(a.FInteiro, 7);
  EXPECT_TRUE(a.FTexto_Specified);
  EXPECT_EQ(a.FTexto, "");
  EXPECT_FALSE(a.FLongo_Specified);
  EXPECT_FALSE(a.FValor_Specified);
  EXPECT_FALSE(a.FValor);
}

TEST_F(ValueKinds, ElementClassWritesLikeItsMemberClass) {
  Parte2 m;
  m.SetNome("igual");
  Parte e;
  e.SetNome("igual");
  EXPECT_EQ(ObjectToXml(m, "Parte", kItemsNs), ObjectToXml(e, "Parte", kItemsNs));
  EXPECT_EQ(ObjectToXml(e, "Parte", kItemsNs),
            "<ns1:Parte xmlns:ns1=\"urn:teste-soap-itens\"><ns1:Nome>igual</ns1:Nome></ns1:Parte>");
}

TEST_F(ValueKinds, BrokenXmlDocumentIsRefusedNotSentAsText) {
  Amostra a;
  a.FEsquema.XML = "<a><b></a>";
  a.FEsquema_Specified = true;
  try {
    ObjectToXml(a, "Amostra", kNs);
    ADD_FAILURE() << "written";
  } catch (const ESOAPDomConvertError& e) {
    EXPECT_EQ(e.Message(), "The XML of Esquema is not well-formed: Start-end tags mismatch");
  }
}

TEST_F(ValueKinds, BadLexicalFormsNameTheElement) {
  struct Bad {
    std::string member;
    std::string message;
  };
  const Bad cases[] = {
      {"<a:Inteiro>12a</a:Inteiro>", "'12a' is not a valid int value (element Inteiro)"},
      {"<a:Inteiro>2147483648</a:Inteiro>", "'2147483648' is not a valid int value (element Inteiro)"},
      {"<a:Octeto>-1</a:Octeto>", "'-1' is not a valid unsignedByte value (element Octeto)"},
      {"<a:Flag>sim</a:Flag>", "'sim' is not a valid boolean value (element Flag)"},
      {"<a:Real>1,5</a:Real>", "'1,5' is not a valid double value (element Real)"},
      {"<a:Valor>1,50</a:Valor>", "'1,50' is not a valid decimal value (element Valor)"},
      {"<a:Data>2023-02-29T10:00:00</a:Data>", "'2023-02-29T10:00:00' is not a valid dateTime value (element Data)"},
      {"<a:Dados>AB=C</a:Dados>", "'AB=C' is not a valid base64Binary value (element Dados)"},
      {"<a:Situacao>Fechada</a:Situacao>", "'Fechada' is not a value of enumeration Situacao (element Situacao)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    Amostra a;
    try {
      ObjectFromXml("<a:Amostra xmlns:a=\"urn:teste-soap\">" + c.member + "</a:Amostra>", a);
      ADD_FAILURE() << "accepted";
    } catch (const ESOAPDomConvertError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

// A C++ global locale and, where one is installed, a C locale with a decimal comma.
struct DecimalComma : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

TEST_F(ValueKinds, NumbersUseAPointWhateverTheLocale) {
  const std::string savedC = std::setlocale(LC_ALL, nullptr);
  const std::locale savedCpp = std::locale::global(std::locale(std::locale::classic(), new DecimalComma));
  const bool commaC = std::setlocale(LC_ALL, "pt_BR.UTF-8") || std::setlocale(LC_ALL, "de_DE.UTF-8");
  Amostra a;
  a.FReal = 1234.5;
  a.FReal_Specified = true;
  a.FValor = std::make_unique<TXSDecimal>(TXSDecimal::FromDouble(0.25));
  a.FValor_Specified = true;
  a.FQualquer = core::Variant(2.75);
  a.FQualquer_Specified = true;
  const std::string xml = ObjectToXml(a, "Amostra", kNs);
  Amostra back;
  ObjectFromXml(xml, back);
  std::locale::global(savedCpp);
  std::setlocale(LC_ALL, savedC.c_str());
  EXPECT_EQ(xml, Wrap("<ns1:Real>1234.5</ns1:Real><ns1:Valor>0.25</ns1:Valor>"
                      "<ns1:Qualquer xmlns:ns2=\"http://www.w3.org/2001/XMLSchema-instance\" "
                      "xmlns:ns3=\"http://www.w3.org/2001/XMLSchema\" ns2:type=\"ns3:double\">2.75</ns1:Qualquer>"));
  EXPECT_EQ(back.FReal, 1234.5);
  EXPECT_EQ(back.FValor->AsDouble(), 0.25);
  EXPECT_EQ(back.FQualquer.AsFloat(), 2.75);
  if (!commaC) std::cout << "[ note ] no C locale with a decimal comma installed; the C++ locale was checked\n";
}

// Counts live objects, to show that freeing a tree frees each node once.
class Contada : public Parte2 {
public:
  static inline int vivas = 0;
  Contada() { ++vivas; }
  ~Contada() override { --vivas; }
};

TEST_F(ValueKinds, FreeingTheRootFreesTheTreeOnce) {
  {
    Amostra a;
    a.FFilho = std::make_unique<Contada>();
    a.FFilho_Specified = true;
    a.FPartes.push_back(std::make_unique<Contada>());
    a.FPartes.push_back(nullptr);  // empty slots are passed over
    a.FPartes.push_back(std::make_unique<Contada>());
    a.FSoltas.push_back(std::make_unique<Contada>());
    a.FValor_Specified = true;  // set, but holding no decimal
    EXPECT_EQ(Contada::vivas, 4);
    // Replacing an owned object frees the one it replaces.
    a.FFilho = std::make_unique<Contada>();
    EXPECT_EQ(Contada::vivas, 4);
  }
  EXPECT_EQ(Contada::vivas, 0);
}

TEST(XSWrappers, DateTimeConvertsToAndFromThePlatformDays) {
  EXPECT_EQ(TXSDateTime::FromDateTime(45000.125).NativeToXS(), "2023-03-15T03:00:00");
  EXPECT_EQ(TXSDateTime("2023-03-15T03:00:00").AsDateTime(), 45000.125);
  EXPECT_EQ(TXSDateTime::FromDateTime(0).NativeToXS(), "1899-12-30T00:00:00");
  EXPECT_EQ(TXSDateTime::FromDateTime(1.5 + 0.0005 / 86.4).NativeToXS(), "1899-12-31T12:00:00.500");
}

TEST(XSWrappers, DecimalFromDoubleIsPlainAndShortest) {
  EXPECT_EQ(TXSDecimal::FromDouble(1e-7).NativeToXS(), "0.0000001");
  EXPECT_EQ(TXSDecimal::FromDouble(-2.5).NativeToXS(), "-2.5");
  EXPECT_EQ(TXSDecimal::FromDouble(1e21).NativeToXS(), "1000000000000000000000");
  EXPECT_EQ(testkit::Raised<ESOAPDomConvertError>([] { TXSDecimal::FromDouble(1.0 / 0.0); }),
            "A decimal cannot hold INF");
}

TEST(InfoTexts, BracketedListsAreRead) {
  auto m = ParseInfoText("[Namespace=\"http://schemas.datacontract.org/2004/07/X\", ArrayItemName=\"PostagemCorreios\"]");
  EXPECT_EQ(m["Namespace"], "http://schemas.datacontract.org/2004/07/X");
  EXPECT_EQ(m["ArrayItemName"], "PostagemCorreios");
  EXPECT_TRUE(ParseInfoText("").empty());
  for (const std::string malformado : {"[ArrayItemName=fields]", "[ReturnName=\"x\""})
    EXPECT_EQ(testkit::Raised<ESOAPDomConvertError>([&] { ParseInfoText(malformado); }),
              "Malformed information text: " + malformado);
}

struct SegundaTag {};
using ArrayOfParte2 = TNamedArray<std::unique_ptr<Parte2>, SegundaTag>;

TEST_F(ValueKinds, TwoArrayTypesOfOneItemTypeStayApart) {
  RemClassRegistry().RegisterXSInfo(TypeOf<ArrayOfParte2>(), kItemsNs, "ArrayOfParte2", "ArrayOfParteB");
  EXPECT_NE(&TypeOf<ArrayOfParte2>(), &TypeOf<ArrayOfParte>());
  EXPECT_EQ(RemClassRegistry().FindType(TypeOf<ArrayOfParte2>())->XmlName(), "ArrayOfParteB");
  EXPECT_EQ(RemClassRegistry().FindType(TypeOf<ArrayOfParte>())->XmlName(), "ArrayOfParte");
  ArrayOfParte2 a;
  a.push_back(std::make_unique<Parte2>());
  EXPECT_EQ(TypeOf<ArrayOfParte2>().size(&a), 1u);
}

TEST_F(ValueKinds, NamesakesShareANameAndStayApart) {
  const auto found = RemClassRegistry().Find(kItemsNs, "Parte", Kind::Class);
  // Parte2 is registered under its external name "Parte", beside its element class.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->cls, &Parte2::StaticClassInfo());
  EXPECT_EQ(found[1]->cls, &Parte::StaticClassInfo());
  EXPECT_EQ(RemClassRegistry().FindClass(Parte::StaticClassInfo())->name, "Parte");
  EXPECT_EQ(RemClassRegistry().FindClass(Parte2::StaticClassInfo())->name, "Parte2");
}

}  // namespace nf::soap::test
