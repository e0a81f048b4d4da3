// What the reader refuses (DTDs, deep nesting, broken XML) and how the writer
// keeps characters that the message encoding cannot hold.
#include <gtest/gtest.h>

#include "tms/soap/SoapXml.h"
#include "tms/soap/TypeRegistry.h"

namespace nf::soap::test {

// Feeds small hand-written messages to the SOAP reader and writer and compares results exactly,
// down to the wording of each refusal. The first tests load raw documents: Nested builds them to a
// chosen depth, and RefusalOf turns the outcome into a string that a table can hold. The later
// reader tests declare contract classes of their own, register them in the process-wide
// RemClassRegistry and only then read into them with ObjectFromXml. Their messages use href and
// id, so what is read can be much larger than what was sent.
std::string Nested(size_t depth) {
  std::string s;
  for (size_t i = 0; i < depth; ++i) s += "<a>";
  for (size_t i = 0; i < depth; ++i) s += "</a>";
  return s;
}

// Returns an empty string when the document loads, so an empty refusal in a table means
// "accepted". Any other exception type escapes and fails the test.
std::string RefusalOf(std::string_view text, ReaderLimits limits = {}) {
  pugi::xml_document doc;
  try {
    LoadSoapDocument(doc, text, limits);
  } catch (const ESOAPDomConvertError& e) {
    return e.Message();
  }
  return "";
}

TEST(ReaderSafety, RefusesWhatItMustNotProcess) {
  // Low limits let the cases sit exactly on a boundary; cases with {} use the reader's defaults.
  ReaderLimits small;
  small.maxDepth = 10;
  small.maxBytes = 1000;
  struct Case {
    const char* name;
    std::string text;
    ReaderLimits limits;
    std::string refusal;
  };
  // In the sibling case r is level 1 and each run of nine reaches level 10, just allowed; counting
  // start tags without their ends would give 19. The 1001 spaces are one byte over and hold no
  // element, yet the size is what must be reported. In the broken document, offset 8 is the r of
  // the closing tag.
  const Case cases[] = {
      {"entity expansion through a DTD",
       "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;\">]><r>&lol2;</r>",
       {}, "SOAP message with a DOCTYPE refused"},
      {"external entity",
       "<!DOCTYPE r [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]><r>&xxe;</r>", {},
       "SOAP message with a DOCTYPE refused"},
      {"nesting beyond the limit", Nested(11), small, "SOAP message nested deeper than 10 levels refused"},
      {"nesting at the limit", Nested(10), small, ""},
      {"siblings do not add depth", "<r>" + Nested(9) + Nested(9) + "</r>", small, ""},
      {"too large", std::string(1001, ' '), small, "SOAP message larger than 1000 bytes refused"},
      {"broken XML", "<r><a></r>", {}, "Invalid XML in SOAP message: Start-end tags mismatch at offset 8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RefusalOf(c.text, c.limits), c.refusal);
  }
}

TEST(ReaderSafety, NamespacesResolveByUriNotByPrefix) {
  pugi::xml_document doc;
  LoadSoapDocument(doc,
                   "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><b xmlns=\"urn:x\">"
                   "<v xmlns:nil=\"http://www.w3.org/2001/XMLSchema-instance\" nil:nil=\"true\"/>"
                   "<w xmlns:i=\"urn:other\" i:nil=\"true\"/></b></e:Envelope>");
  auto env = doc.document_element();
  EXPECT_EQ(NamespaceOf(env), kSoapEnvNs);
  EXPECT_EQ(LocalName(env), "Envelope");
  auto b = env.first_child();
  EXPECT_EQ(NamespaceOf(b), "urn:x");
  // The prefix is unusual but bound to the schema-instance URI, so the attribute counts.
  EXPECT_TRUE(IsNil(b.child("v")));
  // Here the customary prefix i is bound to urn:other, so its nil attribute means nothing.
  EXPECT_FALSE(IsNil(b.child("w")));
}

// A self-referencing contract, as a linked list.
class No : public TRemotable {
  NF_REMOTABLE(No)
public:
  // Sole ownership: two references to one element cannot share an object, so each needs its own.
  std::unique_ptr<No> FProximo;
  bool FProximo_Specified = false;
};
const ClassInfo& No::StaticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<No>("No").Prop("Proximo", &No::FProximo, efOptional | efNillable, &No::FProximo_Specified).Build();
  return info;
}

TEST(ReaderSafety, ReferenceLoopsEndAtTheDepthLimit) {
  RemClassRegistry().RegisterXSClass(No::StaticClassInfo(), "urn:teste-no", "No");
  No chain;
  // A finite chain: the first Proximo leads to x, whose own empty Proximo still yields an object.
  // The element x matches no property and only carries the id.
  ObjectFromXml("<No><Proximo href=\"#b\"/><x id=\"b\"><Proximo/></x></No>", chain);
  ASSERT_TRUE(chain.FProximo);
  EXPECT_TRUE(chain.FProximo->FProximo);
  No loop;
  try {
    // The text is two levels deep, but its reference leads back to the root. Only a depth that
    // also counts the references followed can stop this.
    ObjectFromXml("<No id=\"a\"><Proximo href=\"#a\"/></No>", loop);
    // Reached only when nothing was thrown; without it an accepted loop would pass.
    ADD_FAILURE() << "accepted";
  } catch (const ESOAPDomConvertError& e) {
    EXPECT_EQ(e.Message(), "SOAP message nested deeper than 128 levels refused");
  }
}

// A tree whose branches may be encoded references to shared elements.
class Galho : public TRemotable {
  NF_REMOTABLE(Galho)
public:
  std::vector<std::unique_ptr<Galho>> FRamos;
  bool FRamos_Specified = false;
};
const ClassInfo& Galho::StaticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<Galho>("Galho").Prop("Ramos", &Galho::FRamos, efOptional, &Galho::FRamos_Specified).Build();
  return info;
}

// `levels` shared elements, each referring `fanOut` times to the next.
std::string Referencias(int levels, int fanOut) {
  auto ramos = [&](int target) {
    std::string r = "<Ramos>";
    for (int i = 0; i < fanOut; ++i) r += "<i href=\"#n" + std::to_string(target) + "\"/>";
    return r + "</Ramos>";
  };
  std::string s = "<Galho>" + ramos(1);
  // The last element gets no branches and so becomes the leaf. The tree read has fanOut to the
  // power of levels leaves: 2 levels of 4 give 16.
  for (int l = 1; l <= levels; ++l)
    s += "<m id=\"n" + std::to_string(l) + "\">" + (l < levels ? ramos(l + 1) : "") + "</m>";
  return s + "</Galho>";
}

// A node without branches counts as one, so the result is at least 1 and 0 is free to mark a
// refusal.
size_t Folhas(const Galho& g) {
  if (g.FRamos.empty()) return 1;
  size_t n = 0;
  for (const auto& r : g.FRamos) n += Folhas(*r);
  return n;
}

TEST(ReaderSafety, SharedElementsAreReadWhileReferencesDoNotMultiplyTheMessage) {
  RemClassRegistry().RegisterXSClass(Galho::StaticClassInfo(), "urn:teste-galho", "Galho");
  struct Case {
    const char* name;
    int levels, fanOut;
    size_t leaves;        // 0: refused
  } cases[] = {
      {"one element shared three times", 1, 3, 3},
      {"sharing within the bound", 2, 4, 16},
      // Ten to the sixth values out of some ninety elements.
      {"references multiplying", 6, 10, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Galho g;
    try {
      ObjectFromXml(Referencias(c.levels, c.fanOut), g);
      // If the refused case were accepted, this comparison would fail, as no tree has 0 leaves.
      EXPECT_EQ(Folhas(g), c.leaves);
    } catch (const ESOAPDomConvertError& e) {
      EXPECT_EQ(c.leaves, 0u);
      EXPECT_EQ(e.Message(), "SOAP message whose references expand past 16 values per element refused");
    }
  }
}

// A leaf with a text, and a list of them.
class Folha : public TRemotable {
  NF_REMOTABLE(Folha)
public:
  std::string FTexto;
};
const ClassInfo& Folha::StaticClassInfo() {
  static const ClassInfo info = ClassBuilder<Folha>("Folha").Prop("Texto", &Folha::FTexto).Build();
  return info;
}
class ListaFolhas : public TRemotable {
  NF_REMOTABLE(ListaFolhas)
public:
  std::vector<std::unique_ptr<Folha>> FItens;
  bool FItens_Specified = false;
};
const ClassInfo& ListaFolhas::StaticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<ListaFolhas>("ListaFolhas").Prop("Itens", &ListaFolhas::FItens, efOptional, &ListaFolhas::FItens_Specified).Build();
  return info;
}

// Few references to one long text multiply the message as surely as many
// references to small values: the budget counts the text produced.
TEST(ReaderSafety, ReferencesToALongTextDoNotMultiplyTheMessage) {
  RemClassRegistry().RegisterXSClass(Folha::StaticClassInfo(), "urn:teste-folha", "Folha");
  RemClassRegistry().RegisterXSClass(ListaFolhas::StaticClassInfo(), "urn:teste-folhas", "ListaFolhas");
  // The text is written once, in t beside the list, however many items refer to it.
  auto mensagem = [](int referencias, size_t tamanho) {
    std::string s = "<ListaFolhas><Itens>";
    for (int i = 0; i < referencias; ++i) s += "<i href=\"#t\"/>";
    return s + "</Itens><t id=\"t\"><Texto>" + std::string(tamanho, 'x') + "</Texto></t></ListaFolhas>";
  };
  ListaFolhas poucas;
  // Three copies make 150,000 characters from about 50,000, well under 16 times.
  ObjectFromXml(mensagem(3, 50000), poucas);
  ASSERT_EQ(poucas.FItens.size(), 3u);
  EXPECT_EQ(poucas.FItens[2]->FTexto.size(), 50000u);
  // 400 items with one text each are about 800 values from some 400 elements, far from 16 per
  // element, so only the text bound can refuse this message.
  ListaFolhas muitas;
  try {
    ObjectFromXml(mensagem(400, 50000), muitas);  // 20 MB out of 56 KB
    ADD_FAILURE() << "accepted";
  } catch (const ESOAPDomConvertError& e) {
    EXPECT_EQ(e.Message(), "SOAP message whose references expand past 16 times its text refused");
  }
}

TEST(WriterEncoding, Latin1MessagesKeepEveryCharacter) {
  pugi::xml_document doc;
  doc.append_child("r").text().set("São €");
  // ã exists in Latin-1 as the byte E3, while € does not and becomes a reference to its code
  // point, 8364.
  EXPECT_EQ(SaveSoapDocument(doc, "ISO-8859-1"),
            std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>S\xE3o &#8364;</r>"));
  EXPECT_EQ(SaveSoapDocument(doc, "utf-8"), "<?xml version=\"1.0\" encoding=\"utf-8\"?><r>São €</r>");
}

}  // namespace nf::soap::test
