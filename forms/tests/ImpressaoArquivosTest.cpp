// Files and programs: PDF merge, opening and printing with argument
// vectors, file names, folders, the grid export and the keyed encoding.
#include <gtest/gtest.h>

#include <cstdlib>

#include "forms/ImpressaoArquivos.h"
#include "forms/tests/ImpressaoTestSupport.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Random.h"
#include "platform/core/Text.h"
#include "platform/office/Files.h"
#include "platform/office/PdfMerge.h"
#include "platform/office/tests/XlsxProbe.h"
#include "testkit/Raised.h"
#include "testkit/ScriptedUi.h"

using namespace ui;

namespace {

// Sets an environment variable for one test.
class Ambiente {
public:
  // The old value is copied before setenv, because the pointer from getenv may stop being valid
  // once the variable changes. tinha_ tells a variable that was set to an empty text from one that
  // was not set at all. The name is kept as a bare pointer, so it has to outlive the object; the
  // tests here pass literals.
  Ambiente(const char* nome, const std::string& valor) : nome_(nome) {
    if (const char* v = std::getenv(nome)) antigo_ = v, tinha_ = true;
    setenv(nome, valor.c_str(), 1);
  }
  // Objects in one test are destroyed in reverse order, so two guards on the same variable nest
  // correctly: the later one puts back the earlier one's value, and the earlier one then puts back
  // what the process had.
  ~Ambiente() {
    if (tinha_) setenv(nome_, antigo_.c_str(), 1);
    else unsetenv(nome_);
  }

private:
  const char* nome_;
  std::string antigo_;
  bool tinha_ = false;
};

// Sends temporary files to a scratch folder and program starts to a recorder, so a test neither
// touches the real desktop nor leaves files outside its own folder.
class Arquivos : public testkit::UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    office::SetTempBase(pasta.Dir());
    office::SetCommandRunner(programas);
  }
  void TearDown() override {
    // These settings belong to the process, not to the fixture. The random source is reset here
    // too, although one test alone sets it, so that a test which stops early cannot leave its
    // scripted numbers to the next.
    office::SetTempBase("");
    office::SetCommandRunner(nullptr);
    core::SetRandomSource(nullptr);
    UiTest::TearDown();
  }
  probe::Scratch pasta;
  // Shared with the command runner installed in SetUp: the test reads iniciados and switches
  // inicia on the same object the code under test is calling.
  std::shared_ptr<impressaotest::Programas> programas = std::make_shared<impressaotest::Programas>();
};

// A PDF of `paginas` pages, each reading "<nome> <n>".
std::string PdfDePaginas(probe::Scratch& pasta, const std::string& nome, int paginas) {
  // The report has no data set; the page count comes from adding one detail band per page, each
  // forcing a new page. The first band forces one too and still leaves no blank page in front,
  // which the merge test checks with its count of 2.
  report::TReport r(nullptr);
  for (int i = 1; i <= paginas; ++i) {
    auto* b = r.AddBand(report::TBandType::btDetail, "D" + std::to_string(i), 40);
    b->ForceNewPage = true;
    auto* l = b->Add<report::TRLabel>("L" + std::to_string(i));
    l->Caption = nome + " " + std::to_string(i);
  }
  // The file is named after `nome`, so a second call with the same name and folder writes to the
  // same path.
  std::string caminho = pasta.Path(nome + ".pdf");
  r.ExportPdf(caminho);
  return caminho;
}

TEST_F(Arquivos, MergedPdfKeepsEveryPageInListOrderInThePrivateFolder) {
  std::string a = PdfDePaginas(pasta, "Danfe", 2), b = PdfDePaginas(pasta, "Boleto", 1);
  // Checked first because the totals further down are sums of the source pages; with a wrong
  // source they would say nothing about the merge.
  ASSERT_EQ(probe::PdfPages(a), 2);
  // The list is given in the opposite order to the files' creation. Page 1 must therefore be the
  // Boleto, and pages 2 and 3 the two of the Danfe, 1 + 2 = 3 in all.
  std::string saida = nf::MesclaArquivosPDF({b, a}, "Merge.pdf");
  EXPECT_EQ(saida, office::PrivateTempFolder() + "Merge.pdf");
  EXPECT_EQ(probe::PdfPages(saida), 3);
  EXPECT_NE(probe::PdfText(saida, 1).find("Boleto 1"), std::string::npos);
  EXPECT_NE(probe::PdfText(saida, 3).find("Danfe 2"), std::string::npos);
  // A second merge under the same name replaces the first.
  EXPECT_EQ(nf::MesclaArquivosPDF({a}, "Merge.pdf"), saida);
  // Two pages, not 3 + 2 = 5: the earlier content is gone rather than extended.
  EXPECT_EQ(probe::PdfPages(saida), 2);

  // The output name is placed in the private folder, so a name that is empty or carries a folder
  // part is refused instead of being resolved to some other place.
  for (const std::string nome : {"../fora.pdf", "", "sub/x.pdf"})
    EXPECT_EQ(testkit::Raised<office::EOfficeError>([&] { nf::MesclaArquivosPDF({a}, nome); }),
              "Nome de arquivo temporário inválido: '" + nome + "'");
  const std::string falta = pasta.Path("falta.pdf");
  // The first input is valid and the second is missing, so one bad entry fails the whole call, and
  // the message names that entry with the system's own error text.
  EXPECT_EQ(testkit::Raised<office::EOfficeError>([&] { nf::MesclaArquivosPDF({a, falta}, "M2.pdf"); }),
            "Não foi possível mesclar os arquivos PDF: open " + falta + ": No such file or directory");
  // The merge needs nothing installed.
  EXPECT_TRUE(nf::InstalaDLLsPDF(true));
  // The PDF library names count as available and can be registered, even with a Windows folder in
  // front, while another DLL is refused. For other libraries the answer depends on the name: the C
  // library is found and an invented one is not.
  EXPECT_TRUE(nf::VerificaDLLDisponivel("PDFSplitMerge.DLL"));
  EXPECT_TRUE(nf::VerificaDLLDisponivel("pdfkit.dll"));
  EXPECT_TRUE(nf::RegistraDLL("C:\\ProgramData\\Tramonta\\PDFSplitMerge.DLL", true, true));
  EXPECT_FALSE(nf::RegistraDLL("outra.dll", true, false));
  EXPECT_TRUE(nf::VerificaDLLDisponivel("libc.so.6"));
  EXPECT_FALSE(nf::VerificaDLLDisponivel("nao-existe.so"));
}

TEST_F(Arquivos, OpenAndPrintHandThePathAsOneArgumentAndSkipMissingFiles) {
  // A shell would split this name at its spaces and at the semicolon. Passed as one element of the
  // argument vector, it has to arrive unchanged.
  const std::string arquivo = pasta.Path("-rf nota; rm x.pdf");
  office::WriteFile(arquivo, "%PDF");
  EXPECT_FALSE(nf::AbreArquivo(pasta.Path("falta.pdf")));
  EXPECT_FALSE(nf::ImprimeArquivo(pasta.Path("falta.pdf")));
  // Both calls gave up before starting a program; a false result after a start would leave an
  // entry here.
  EXPECT_TRUE(programas->iniciados.empty());
  EXPECT_TRUE(nf::AbreArquivo(arquivo));
  EXPECT_TRUE(nf::ImprimeArquivo(arquivo));
  ASSERT_EQ(programas->iniciados.size(), 2u);
  EXPECT_EQ(programas->iniciados[0], (std::vector<std::string>{"xdg-open", arquivo}));
  // The "--" ends the options of lp, so whatever follows is read as a file name even if it begins
  // with a dash.
  EXPECT_EQ(programas->iniciados[1], (std::vector<std::string>{"lp", "--", arquivo}));
  // The recorder still notes the call but now reports that nothing started, and that result has to
  // reach the caller.
  programas->inicia = false;
  EXPECT_FALSE(nf::AbreArquivo(arquivo));
}

TEST_F(Arquivos, FileNamesAndFolders) {
  struct Caso {
    const char *texto, *esperado;
  };
  // Nine characters that Windows does not accept in file names each become one dash, so the length
  // stays the same. Spaces, dots and dashes already there pass through.
  for (const Caso& c : {Caso{"15/03/2026", "15-03-2026"}, Caso{"a\"b*c/d:e<f>g?h\\i|j", "a-b-c-d-e-f-g-h-i-j"},
                        Caso{"Nota 123-A.pdf", "Nota 123-A.pdf"}, Caso{"", ""}})
    EXPECT_EQ(nf::AjustaNomeArquivo(c.texto), c.esperado) << c.texto;

  // All three variables are overridden so that the expected paths do not depend on the environment
  // of whoever runs the tests.
  Ambiente comum("NF_COMMON_DATA_DIR", pasta.Path("comum"));
  Ambiente home("HOME", pasta.Dir());
  Ambiente config("XDG_CONFIG_HOME", "");
  EXPECT_EQ(nf::RetornaPastaDadosComuns(), pasta.Path("comum") + "/");
  EXPECT_EQ(nf::RetornaPastaEspecial(nf::CSIDL_COMMON_APPDATA), pasta.Path("comum") + "/");
  EXPECT_EQ(nf::RetornaPastaEspecial(nf::CSIDL_PERSONAL), pasta.Dir() + "/");
  EXPECT_EQ(nf::RetornaPastaEspecial(nf::CSIDL_APPDATA), pasta.Dir() + "/.config/");
  // An unknown folder number gives an empty text, not an error. ExisteDiretorio answers false for
  // an empty text, so a caller that checks the folder also covers this case.
  EXPECT_EQ(nf::RetornaPastaEspecial(0x7777), "");
  EXPECT_FALSE(nf::ExisteDiretorio(nf::RetornaPastaDadosComuns()));  // not created by asking
  EXPECT_TRUE(nf::ExisteDiretorio(pasta.Dir()));
  EXPECT_FALSE(nf::ExisteDiretorio(""));
  // The user id is part of the folder name, so users who share one temporary base get separate
  // folders.
  EXPECT_EQ(nf::RetornaPastaTemporaria(), pasta.Dir() + "/notasfiscais-" + std::to_string(getuid()) + "/");
}

TEST_F(Arquivos, GridExportWritesTheVisibleColumnsInViewOrderAsAnXlsxFile) {
  // The rows are added with Picanha first. The ascending sort on NOME below reverses them, so the
  // cells checked later show the order of the view and not that of the data.
  TMemoryGridData dados({"CODIGO", "NOME", "VALOR", "OCULTO"});
  dados.AddRow({"0012", "Picanha", 30.5, "x"});
  dados.AddRow({"0007", "Alcatra", 10, "y"});
  TcxGridDBTableView view(nullptr);
  view.SetData(&dados);
  view.CreateColumn("c1", "CODIGO", "Código");
  view.CreateColumn("c2", "NOME", "Nome")->SetSortOrder(TcxSortOrder::soAscending);
  view.CreateColumn("c3", "VALOR", "Valor");
  view.CreateColumn("c4", "OCULTO", "Oculto")->Visible = false;

  // Cancelled, or declined replacing: nothing is written.
  dialogs->ExpectFile("");
  nf::ExportaGridExcel(view);
  // The file that exists is grid.xlsx while the dialog returns grid.xls: the question about
  // replacing must look at the name that will be written, not at the one picked.
  office::WriteFile(pasta.Path("grid.xlsx"), "antigo");
  dialogs->ExpectFile(pasta.Path("grid.xls"));
  dialogs->Expect("Arquivo já existe. Deseja substituí-lo?", mrNo);
  nf::ExportaGridExcel(view);
  EXPECT_EQ(office::ReadFile(pasta.Path("grid.xlsx")), "antigo");
  EXPECT_EQ(dialogs->FileRequests.back().Title, "Exportar dados do grid");
  EXPECT_EQ(dialogs->FileRequests.back().Filter, "Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS");

  dialogs->ExpectFile(pasta.Path("grid.xls"));
  dialogs->Expect("Arquivo já existe. Deseja substituí-lo?", mrYes);
  dialogs->Expect("Exportação do grid concluída.", TMsgDlgType::mtInformation);
  nf::ExportaGridExcel(view);
  EXPECT_FALSE(office::FileExists(pasta.Path("grid.xls")));
  auto c = probe::ReadXlsx(pasta.Path("grid.xlsx"));
  EXPECT_EQ(c["A1"].value, "Código");
  // Alcatra sorts first, so its code is in row 2. The code has to be a text cell, since a number
  // would lose the zeros and read 7.
  EXPECT_EQ(c["A2"].value, "0007");
  EXPECT_NE(c["A2"].type, "n");
  EXPECT_EQ(c["B3"].value, "Picanha");
  EXPECT_EQ(c["C3"].type, "n");
  EXPECT_EQ(c["C3"].value, "30.5");
  EXPECT_EQ(c.count("D1"), 0u);

  // The extension is checked after the dialog returns and before anything is written, so the
  // refusal leaves no file behind.
  dialogs->ExpectFile(pasta.Path("grid.csv"));
  try {
    nf::ExportaGridExcel(view);
    FAIL();
  } catch (const core::Exception& e) {
    EXPECT_STREQ(e.what(), "Extensão de arquivo não suportada!");
  }
  EXPECT_FALSE(office::FileExists(pasta.Path("grid.csv")));
}

TEST_F(Arquivos, KeyedEncodingRoundTripsWithARandomSeed) {
  Ambiente segredo("NF_CHAVE_CODIFICACAO", "S");
  // "A" (0x41) after seed 0x10 with key "S" (0x53): ((16 + 65) mod 255) xor 83 = 2.
  core::SetRandomSource(std::make_shared<core::ScriptedRandom>(std::initializer_list<int64_t>{0x10, 200, 7}));
  EXPECT_EQ(nf::CodificaTexto("E", "A", ""), "1002");
  // The way back: 0x02 xor 0x53 = 81, and 81 minus the seed 16 = 65, the letter "A".
  EXPECT_EQ(nf::CodificaTexto("D", "1002", ""), "A");

  const std::string claro = "Chave do boleto: 0012/ação ÿ";
  // Each encoding takes the next scripted number as its seed, here 200 and then 7, so the same
  // text gives two results. Another encoding placed before this line would shift the seeds and
  // break the "C8" check, 200 being C8 in hexadecimal.
  std::string um = nf::CodificaTexto("E", claro, "banco"), outro = nf::CodificaTexto("E", claro, "banco");
  EXPECT_NE(um, outro);
  EXPECT_EQ(um.substr(0, 2), "C8");
  EXPECT_EQ(nf::CodificaTexto("D", um, "banco"), claro);
  EXPECT_EQ(nf::CodificaTexto("D", outro, "banco"), claro);
  EXPECT_EQ(nf::CodificaTexto("D", core::LowerCase(um), "banco"), claro);
  // A wrong key is not detected: the call returns some other text without an error.
  EXPECT_NE(nf::CodificaTexto("D", um, "outra"), claro);
  // The mode is case sensitive, and anything but "E" or "D" gives an empty text rather than an
  // exception.
  for (const char* modo : {"e", "d", "X", ""}) EXPECT_EQ(nf::CodificaTexto(modo, claro, "banco"), "") << modo;
  // Too short for a seed and one pair, or not hexadecimal.
  const std::pair<const char*, const char*> ruins[] = {{"AB", "'$' is not a valid integer value"},
                                                       {"1", "'$' is not a valid integer value"},
                                                       {"10ZZ", "'$ZZ' is not a valid integer value"}};
  // "AB" has a seed but no pair after it, so the message quotes a bare "$". "10ZZ" gets past its
  // seed and fails at the pair "ZZ", which the message quotes.
  for (const auto& [ruim, mensagem] : ruins)
    EXPECT_EQ(testkit::Raised<core::EConvertError>([&] { nf::CodificaTexto("D", ruim, ""); }), mensagem) << ruim;
  // A last single digit is read as a one-digit pair.
  EXPECT_EQ(nf::CodificaTexto("D", "100", "").size(), 1u);

  // HOME moves to the scratch folder as well, so a configuration file of the real user cannot
  // supply the key and hide the error expected here.
  Ambiente semSegredo("NF_CHAVE_CODIFICACAO", "");
  Ambiente home("HOME", pasta.Dir());
  Ambiente config("XDG_CONFIG_HOME", "");
  try {
    nf::CodificaTexto("E", "x", "");
    FAIL();
  } catch (const core::Exception& e) {
    EXPECT_STREQ(e.what(),
                 "A chave de codificação do módulo não está configurada (NF_CHAVE_CODIFICACAO ou chave_codificacao "
                 "em ~/.config/notasfiscais/notasfiscais.conf).");
  }
  office::ForceDirectories(pasta.Path(".config/notasfiscais"));
  // An unrelated entry comes first, so the key must be found by its name and not by its position.
  // Decoding "1002" to "A" again shows that the file's key works like the one from the
  // environment.
  office::WriteFile(pasta.Path(".config/notasfiscais/notasfiscais.conf"), "outra = 1\nchave_codificacao = S\n");
  EXPECT_EQ(nf::CodificaTexto("D", "1002", ""), "A");
}

}  // namespace
