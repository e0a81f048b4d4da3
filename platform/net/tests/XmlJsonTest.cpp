// The safe XML parse and the JSON parse.
#include <gtest/gtest.h>

#include "platform/net/Json.h"
#include "testkit/Raised.h"
#include "platform/net/Xml.h"

namespace {

// These tests pin down what the XML and JSON parsers accept, and the exact error texts they raise
// when they refuse. The depth limit is checked from both sides in each format: 256 levels must
// parse and 257 must fail. Nested builds the XML input, and a lambda in the last test does the
// same job for JSON. The refusal cases for XML also require that the caller's document ends up
// empty.
std::string Nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<a>";
  for (int i = 0; i < depth; ++i) s += "</a>";
  return s;
}

TEST(XmlTest, RefusesDoctypesEntitiesAndDeepNesting) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  // Offset 16 in the malformed case is where the closing tag's name starts: nine characters of
  // <nfeProc>, five of <NFe>, then the two of "</".
  const std::vector<Case> cases = {
      {"external entity",
       "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>",
       "XML document type declarations are not allowed"},
      {"entity expansion", "<!DOCTYPE r [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]><r>&b;</r>",
       "XML document type declarations are not allowed"},
      {"external DTD", "<!DOCTYPE nfeProc SYSTEM \"http://127.0.0.1/nfe.dtd\"><nfeProc/>",
       "XML document type declarations are not allowed"},
      {"too deep", Nested(257), "XML nested deeper than 256 levels"},
      {"malformed", "<nfeProc><NFe></nfeProc>", "Invalid XML at offset 16: Start-end tags mismatch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pugi::xml_document doc;
    // Without earlier content, the emptiness check below would pass even if a refused parse never
    // touched the document.
    doc.append_child("stale");
    try {
      net::ParseXmlSafe(doc, c.text);
      // ADD_FAILURE records the failure without leaving the test, so the emptiness check and the
      // remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const net::EXmlError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_FALSE(doc.first_child()) << "the document keeps content after a refusal";
  }
}

TEST(XmlTest, ReadsOrdinaryDocumentsWithinTheLimits) {
  pugi::xml_document doc;
  net::ParseXmlSafe(doc, Nested(256));
  net::ParseXmlSafe(doc,
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc><xMotivo>Autorizado &amp; "
                    "validado &#233; &unknown;</xMotivo></nfeProc>");
  // Predefined and numeric references are decoded, so &#233; becomes é, while the undeclared
  // &unknown; stays as literal text.
  EXPECT_STREQ(doc.child("nfeProc").child_value("xMotivo"), "Autorizado & validado é &unknown;");

  net::XmlLimits small;
  // The input is 17 bytes long but its text content is exactly 10, so the refusal shows that
  // markup counts towards the limit.
  small.MaxBytes = 10;
  try {
    net::ParseXmlSafe(doc, "<a>0123456789</a>", small);
    FAIL() << "accepted";
  } catch (const net::EXmlError& e) {
    EXPECT_EQ(std::string(e.what()), "XML larger than 10 bytes");
  }
}

TEST(JsonTest, ParseRaisesThePlatformError) {
  EXPECT_EQ(net::ParseJson("{\"a\":[1,2]}")["a"][1], 2);
  try {
    net::ParseJson("{\"a\":");
    FAIL() << "accepted";
  } catch (const net::EJsonError& e) {
    EXPECT_EQ(e.ClassName(), "EJsonError");
    EXPECT_EQ(std::string(e.what()),
              "Invalid JSON: [json.exception.parse_error.101] parse error at line 1, column 6: "
              "syntax error while parsing value - unexpected end of input; expected '[', '{', or "
              "a literal");
  }
}

TEST(JsonTest, NestingPastTheLimitIsRefusedBeforeAnythingIsBuilt) {
  auto nested = [](int n, const std::string& open, const std::string& close) {
    std::string s;
    for (int i = 0; i < n; ++i) s += open;
    s += "1";
    for (int i = 0; i < n; ++i) s += close;
    return s;
  };
  const std::string refused = "Invalid JSON: nested deeper than 256 levels";
  // The compact dump gives back 256 opening brackets, the digit and 256 closing ones, 513
  // characters, which proves no level was lost.
  EXPECT_EQ(net::ParseJson(nested(256, "[", "]")).dump().size(), 2u * 256 + 1);
  // Each object level costs six characters, five for {"a": and one for the closing brace.
  EXPECT_EQ(net::ParseJson(nested(256, "{\"a\":", "}")).dump().size(), 6u * 256 + 1);
  EXPECT_EQ(testkit::Raised<net::EJsonError>([&] { net::ParseJson(nested(257, "[", "]")); }), refused);
  EXPECT_EQ(testkit::Raised<net::EJsonError>([&] { net::ParseJson(nested(1000000, "[", "]")); }), refused);
  // Brackets inside strings are text.
  EXPECT_EQ(net::ParseJson("[\"" + std::string(1000, '[') + "\\\"\"]")[0].get<std::string>().size(), 1001u);
}

}  // namespace
