// Word-processor templates: placeholders found in the text the reader sees
// (also split over runs), values escaped, unknown names left as typed, and
// .docx / .odt archives filled and read back.
#include <gtest/gtest.h>

#include <map>

#include "platform/office/Files.h"
#include "platform/office/Templates.h"
#include "platform/report/tests/PdfProbe.h"
#include "testkit/Raised.h"

namespace {

// Checks the filling of templates at two levels: first on bare XML strings, through this helper
// that looks names up in a map, then on whole .docx and .odt archives written to a scratch folder,
// filled and read back. The last test covers the choice of the office suite's program and the
// command for a PDF, which is only built, never run.
std::string Preenche(const std::string& xml, const std::map<std::string, std::string>& valores) {
  return office::FillPlaceholders(xml, [&](const std::string& nome) {
    auto it = valores.find(nome);
    // The pointer leads into the caller's map, which outlives the call.
    return it == valores.end() ? nullptr : &it->second;
  });
}

TEST(TemplatesTest, PlaceholdersAreFoundInTheTextAndFilledEscaped) {
  struct Caso {
    const char* nome;
    std::string xml;
    std::string esperado;
  };
  // The first value holds "&", "<" and ">", so the result shows whether values are escaped.
  const std::map<std::string, std::string> valores{{"NOME", "Frigorífico A & B <Ltda>"}, {"NUMERO", "77"}};
  // In the split case 77 takes the place of the first "<<NU"; the other runs lose "MER" and "O>>"
  // but keep their tags. With an extra opening mark, the name "<NUMERO" is unknown, so the search
  // moves on one character and finds NUMERO, leaving a single "&lt;" before 77.
  const Caso casos[] = {
      {"whole in one run", "<w:t>Cliente: &lt;&lt;NOME&gt;&gt;.</w:t>",
       "<w:t>Cliente: Frigorífico A &amp; B &lt;Ltda&gt;.</w:t>"},
      {"split over three runs", "<w:r><w:t>&lt;&lt;NU</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>MER</w:t></w:r>"
                                "<w:r><w:t>O&gt;&gt; fim</w:t></w:r>",
       "<w:r><w:t>77</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t></w:t></w:r><w:r><w:t> fim</w:t></w:r>"},
      {"literal > in the text", "<text:p>&lt;&lt;NUMERO>></text:p>", "<text:p>77</text:p>"},
      {"unknown name stays", "<w:t>&lt;&lt;AUSENTE&gt;&gt; &lt;&lt;NUMERO&gt;&gt;</w:t>",
       "<w:t>&lt;&lt;AUSENTE&gt;&gt; 77</w:t>"},
      {"markup and attributes untouched", "<w:p w:x=\"&lt;&lt;NUMERO&gt;&gt;\"><!-- <<NUMERO>> --></w:p>",
       "<w:p w:x=\"&lt;&lt;NUMERO&gt;&gt;\"><!-- <<NUMERO>> --></w:p>"},
      {"extra opening marks", "<w:t>&lt;&lt;&lt;NUMERO&gt;&gt;</w:t>", "<w:t>&lt;77</w:t>"},
      {"lower case is another name", "<w:t>&lt;&lt;numero&gt;&gt;</w:t>", "<w:t>&lt;&lt;numero&gt;&gt;</w:t>"},
  };
  for (const Caso& c : casos) EXPECT_EQ(Preenche(c.xml, valores), c.esperado) << c.nome;
}

class TemplatesFileTest : public ::testing::Test {
protected:
  probe::Scratch scratch;
  std::string Caminho(const std::string& nome) { return scratch.Dir() + "/" + nome; }
};

TEST_F(TemplatesFileTest, DocxAndOdtAreFilledAndTheOtherEntriesKept) {
  const std::string docx = Caminho("termo.docx");
  // The placeholder is split over two text elements, and the styles entry holds the same one
  // whole, to show that only the text entry is filled.
  office::WriteZip(docx, {{"[Content_Types].xml", "<Types/>"},
                          {"word/document.xml", "<w:document><w:t>Romaneio &lt;&lt;SEQ</w:t><w:t>UENCIAL&gt;&gt;</w:t>"
                                                "</w:document>"},
                          {"word/styles.xml", "<w:styles>&lt;&lt;SEQUENCIAL&gt;&gt;</w:styles>"}});
  const std::string odt = Caminho("termo.odt");
  // Entries are written in list order, so "mimetype" must come first for the offsets checked
  // below.
  office::WriteZip(odt, {{"mimetype", "application/vnd.oasis.opendocument.text"},
                         {"content.xml", "<office:text><text:p>&lt;&lt;SEQUENCIAL&gt;&gt;</text:p></office:text>"}});
  EXPECT_EQ(office::TemplateTextEntry(docx), "word/document.xml");
  EXPECT_EQ(office::TemplateTextEntry(odt), "content.xml");

  office::FillTemplate(docx, Caminho("termo0.docx"), {{"SEQUENCIAL", "77"}});
  office::FillTemplate(odt, Caminho("termo0.odt"), {{"SEQUENCIAL", "78"}});
  EXPECT_EQ(office::ReadZipEntry(Caminho("termo0.docx"), "word/document.xml"),
            "<w:document><w:t>Romaneio 77</w:t><w:t></w:t></w:document>");
  EXPECT_EQ(office::ReadZipEntry(Caminho("termo0.docx"), "word/styles.xml"),
            "<w:styles>&lt;&lt;SEQUENCIAL&gt;&gt;</w:styles>");
  EXPECT_EQ(office::ReadZipEntry(Caminho("termo0.odt"), "content.xml"),
            "<office:text><text:p>78</text:p></office:text>");
  // The template itself is never changed.
  EXPECT_EQ(office::ReadZipEntry(odt, "content.xml"),
            "<office:text><text:p>&lt;&lt;SEQUENCIAL&gt;&gt;</text:p></office:text>");
  // OpenDocument readers look for the media type at a fixed place: the
  // first entry, stored, right after its 30-byte header.
  const std::string bytes = office::ReadFile(Caminho("termo0.odt"));
  // The 8 bytes of the name follow the header, so the content starts at 38 and runs for the 39
  // characters of the media type. It is readable there only because the entry is stored
  // uncompressed.
  EXPECT_EQ(bytes.substr(30, 8), "mimetype");
  EXPECT_EQ(bytes.substr(38, 39), "application/vnd.oasis.opendocument.text");
}

TEST_F(TemplatesFileTest, AFileThatIsNoDocumentIsRefused) {
  // One file is no zip at all, the other is a zip with neither text entry; both must give the same
  // message.
  office::WriteFile(Caminho("texto.docx"), "não é um zip");
  office::WriteZip(Caminho("outro.zip"), {{"leia.txt", "x"}});
  for (const char* nome : {"texto.docx", "outro.zip"})
    EXPECT_EQ(testkit::Raised([&] { office::TemplateTextEntry(Caminho(nome)); }),
              "O arquivo " + Caminho(nome) + " não é um documento do Word (.docx) nem do OpenOffice (.odt)")
        << nome;
}

TEST(TemplatesTest, TheSuiteIsWhatTestsSayAndConvertsByArgumentVector) {
  // An empty string is an answer in itself, "none installed", and stops the search of PATH.
  office::SetOfficeSuiteProgram(std::string());
  EXPECT_EQ(office::OfficeSuiteProgram(), "");
  office::SetOfficeSuiteProgram(std::string("/opt/office/soffice"));
  EXPECT_EQ(office::OfficeSuiteProgram(), "/opt/office/soffice");
  // Lifts the override, which is shared by the whole process. The result is not checked, since it
  // depends on what the machine has installed.
  office::SetOfficeSuiteProgram(std::nullopt);
  // The file name begins with "-", but the argument begins with "/", so the suite cannot read it
  // as an option.
  EXPECT_EQ(office::ConvertToPdfCommand("soffice", "/tmp/x/-termo0.docx", "/tmp/x"),
            (std::vector<std::string>{"soffice", "--headless", "--convert-to", "pdf", "--outdir", "/tmp/x",
                                      "/tmp/x/-termo0.docx"}));
}

}  // namespace
