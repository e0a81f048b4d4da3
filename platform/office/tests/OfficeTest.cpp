// The office layer: the private temporary folder and exclusive files, file
// copy and size, shell open and print argument vectors, PDF merge (page
// order read back with poppler) and XLSX cells read back from the package.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "XlsxProbe.h"
#include "platform/core/DateTime.h"
#include "platform/office/Files.h"
#include "platform/office/PdfMerge.h"
#include "platform/office/Shell.h"
#include "platform/office/Xlsx.h"
#include "platform/report/Report.h"
#include "platform/report/tests/PdfProbe.h"
#include "platform/ui/Application.h"
#include "testkit/Raised.h"

namespace {

// Tests the office functions against real files in a scratch folder, with a recording runner in
// place of the desktop's programs. The fixture points the temporary base at that folder before
// each test and undoes both process-wide settings afterwards, so no test sees another's. PDFs are
// made with the report engine and their text is read back page by page; workbooks are read back
// cell by cell from the saved file. Library error texts are compared by their beginning only,
// since the reason that follows comes from elsewhere.
class RecordingRunner : public office::ICommandRunner {
public:
  bool Start(const std::vector<std::string>& argv) override {
    calls.push_back(argv);
    return startResult;
  }
  int Run(const std::vector<std::string>& argv) override {
    calls.push_back(argv);
    return 0;
  }
  std::vector<std::vector<std::string>> calls;
  bool startResult = true;
};

class OfficeTest : public ::testing::Test {
protected:
  void SetUp() override { office::SetTempBase(scratch.Dir()); }
  void TearDown() override {
    office::SetTempBase("");
    office::SetCommandRunner(nullptr);
  }
  probe::Scratch scratch;
};

TEST_F(OfficeTest, PrivateFolderIsCreatedClosedAndAnOpenOneIsRefused) {
  std::string folder = office::PrivateTempFolder();
  std::string expected = scratch.Dir() + "/notasfiscais-" + std::to_string(getuid()) + "/";
  EXPECT_EQ(folder, expected);
  struct stat st {};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Group and others can now read the folder, so the next call must refuse it although it exists
  // and has the right owner.
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(testkit::Raised([] { office::PrivateTempFolder(); }),
            "A pasta temporária " + expected.substr(0, expected.size() - 1) + " não é privada do usuário.");
  chmod(folder.c_str(), 0700);
  // A link in its place is refused too.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(scratch.Path("outra"));
  // The final slash is cut because the link itself needs the bare name. It points at a real
  // directory, so a check that merely followed it would find one.
  std::filesystem::create_directory_symlink(scratch.Path("outra"), folder.substr(0, folder.size() - 1));
  EXPECT_NE(testkit::Raised([] { office::PrivateTempFolder(); }).find("não é privada do usuário."), std::string::npos);
}

TEST_F(OfficeTest, TemporaryFilesAreCreatedExclusivelyAndNamesCannotLeaveTheFolder) {
  std::string a = office::CreateTempFile("Danfe.pdf");
  EXPECT_EQ(a, office::PrivateTempFolder() + "Danfe.pdf");
  office::WriteFile(a, "velho");
  // The name is taken by a file of 5 bytes; asking again must still give an empty one.
  std::string b = office::CreateTempFile("Danfe.pdf");
  EXPECT_EQ(office::FileSize(b), 0);  // a fresh file, not the old one
  struct stat st {};
  stat(b.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Covers a path upwards, a separator, the empty name and the two dot names.
  for (const char* bad : {"../x.pdf", "a/b", "", ".", ".."})
    EXPECT_EQ(testkit::Raised([&] { office::CreateTempFile(bad); }),
              std::string("Nome de arquivo temporário inválido: '") + bad + "'");
  std::string u1 = office::CreateUniqueTempFile("rel-", ".pdf"), u2 = office::CreateUniqueTempFile("rel-", ".pdf");
  EXPECT_NE(u1, u2);
  // rfind with position 0 looks only at the start, so 0 means "begins with".
  EXPECT_EQ(u1.rfind(office::PrivateTempFolder() + "rel-", 0), 0u);
  EXPECT_EQ(u1.substr(u1.size() - 4), ".pdf");
}

TEST_F(OfficeTest, CopyKeepsAnExistingTargetWhenAskedAndSizesReadBack) {
  std::string src = scratch.Path("PDFSplitMerge.DLL"), dst = scratch.Path("copia.dll");
  office::WriteFile(src, "12345");
  // The last argument asks to keep an existing target. There is none yet, so this copies; the next
  // such call returns false and leaves the 5 bytes, and false as the argument then replaces them
  // with 7.
  EXPECT_TRUE(office::CopyFile(src, dst, true));
  EXPECT_EQ(office::FileSize(dst), 5);
  office::WriteFile(src, "1234567");
  EXPECT_FALSE(office::CopyFile(src, dst, true));
  EXPECT_EQ(office::FileSize(dst), 5);
  EXPECT_TRUE(office::CopyFile(src, dst, false));
  EXPECT_EQ(office::FileSize(dst), 7);
  // -1 tells a missing file from an empty one, whose size is 0.
  EXPECT_EQ(office::FileSize(scratch.Path("nada")), -1);
  EXPECT_NE(testkit::Raised([&] { office::CopyFile(scratch.Path("nada"), dst, false); })
                .rfind("Não foi possível ler o arquivo " + scratch.Path("nada"), 0),
            std::string::npos);
  office::ForceDirectories(scratch.Path("a/b/c"));
  EXPECT_TRUE(office::DirectoryExists(scratch.Path("a/b/c")));
  EXPECT_FALSE(office::FileExists(scratch.Path("a/b/c")));
}

TEST_F(OfficeTest, ShellOpenAndPrintPassThePathAsOneArgumentAndSkipMissingFiles) {
  auto runner = std::make_shared<RecordingRunner>();
  office::SetCommandRunner(runner);
  EXPECT_FALSE(office::ShellOpen(scratch.Path("ausente.pdf")));
  EXPECT_FALSE(office::ShellPrint(scratch.Path("ausente.pdf")));
  EXPECT_TRUE(runner->calls.empty());
  // A shell would split this name at the spaces, end the command at ";" and expand $HOME. The
  // recorded vector must hold it as a single element.
  std::string odd = scratch.Path("-x; rm -rf $HOME.pdf");
  // The file has to exist, or ShellOpen returns false without reaching the runner.
  office::WriteFile(odd, "%PDF");
  EXPECT_TRUE(office::ShellOpen(odd));
  EXPECT_TRUE(office::ShellPrint(odd, "Sala 2; lp"));
  ASSERT_EQ(runner->calls.size(), 2u);
  EXPECT_EQ(runner->calls[0], (std::vector<std::string>{"xdg-open", odd}));
  EXPECT_EQ(runner->calls[1], (std::vector<std::string>{"lp", "-d", "Sala 2; lp", "--", odd}));
  runner->startResult = false;  // the program is missing
  EXPECT_FALSE(office::ShellOpen(odd));
  // The real runner waits for a program and reports its status.
  office::SetCommandRunner(nullptr);
  EXPECT_EQ(office::CommandRunner().Run({"true"}), 0);
  EXPECT_EQ(office::CommandRunner().Run({"false"}), 1);
  // Only a non-zero result is asked for: depending on the system, a program that cannot be started
  // shows up as -1 or as an exit status.
  EXPECT_NE(office::CommandRunner().Run({"/nenhum/programa"}), 0);
}

// Exports a PDF with one page for each string. The data source yields as many records as there are
// strings, ForceNewPage gives each record its own page, and BeforePrint puts the next string in
// the label.
std::string OnePdf(const probe::Scratch& s, const std::string& name, const std::vector<std::string>& pages) {
  auto* r = ui::Create<report::TReport>(ui::Application());
  report::TBand* b = r->AddBand(report::TBandType::btDetail, "D", 30);
  auto* l = b->Add<report::TRLabel>("L");
  b->ForceNewPage = true;
  size_t i = 0;
  // The handler refers to locals of this function and moves i on at each call, so the export must
  // finish before the function returns and call it once for each record.
  b->BeforePrint = [&](report::TBand&, bool&) { l->Caption = pages[i++]; };
  std::vector<std::vector<core::Variant>> rows;
  // Supplies nothing but a number of records; the values stay empty because the text comes from
  // BeforePrint.
  struct Count : report::TReportData {
    size_t n, i = 0;
    explicit Count(size_t n) : n(n) {}
    void First() override { i = 0; }
    void Next() override { ++i; }
    bool Eof() const override { return i >= n; }
    core::Variant Value(const std::string&) const override { return core::Variant(); }
    std::string DisplayText(const std::string&) const override { return ""; }
    bool IsNumeric(const std::string&) const override { return false; }
  } data(pages.size());
  // The report is given the address of a local, so it is exported and freed while data still
  // exists.
  r->SetData(&data);
  std::string path = s.Path(name);
  r->ExportPdf(path);
  r->Free();
  return path;
}

TEST_F(OfficeTest, MergeKeepsEveryPageInListOrder) {
  std::string a = OnePdf(scratch, "a.pdf", {"A um", "A dois"});
  std::string b = OnePdf(scratch, "b.pdf", {"B um"});
  ASSERT_EQ(probe::PdfPages(a), 2);
  std::string out = scratch.Path("junto.pdf");
  // The list runs against the order of names and creation, so the page order can only come from
  // the list itself.
  office::MergePdf({b, a}, out);
  ASSERT_EQ(office::PdfPageCount(out), 3);
  EXPECT_EQ(probe::PdfText(out, 1), "B um\n\n\f");
  EXPECT_EQ(probe::PdfText(out, 2), "A um\n\n\f");
  EXPECT_EQ(probe::PdfText(out, 3), "A dois\n\n\f");
  EXPECT_EQ(testkit::Raised([&] { office::MergePdf({}, out); }),
            "Não foi possível mesclar os arquivos PDF: nenhum arquivo informado");
  EXPECT_EQ(testkit::Raised([&] { office::MergePdf({a, scratch.Path("falta.pdf")}, out); })
                .rfind("Não foi possível mesclar os arquivos PDF: ", 0),
            0u);
}

TEST_F(OfficeTest, WorkbookKeepsTextsAsTextsAndWritesNumbersAndDates) {
  std::string path = scratch.Path("planilha.xlsx");
  {
    office::TXlsxWorkbook wb(path);
    wb.AddSheet("Relatório");
    wb.WriteText(0, 0, "Código");
    wb.WriteText(1, 0, "0012");
    wb.WriteText(1, 1, "12345678000199");
    wb.WriteText(1, 2, "41260312345678000199550010000001231000001234");
    wb.WriteNumber(1, 3, 12.5);
    wb.WriteDate(1, 4, core::EncodeDate(2026, 3, 2));
    // Half a day added to the date is noon.
    wb.WriteDate(1, 5, core::EncodeDate(2026, 3, 2) + 0.5, true);
    wb.WriteText(1, 6, "");
    wb.SetColumnWidth(0, 20);
    wb.Close();
  }
  std::string sheet;
  auto cells = probe::ReadXlsx(path, 1, &sheet);
  EXPECT_EQ(sheet, "Relatório");
  EXPECT_EQ(cells["A1"].value, "Código");
  // Type "s" is a shared string. As numbers, "0012" would lose its zeros and the 44-digit key most
  // of its digits, since a double keeps about 16.
  for (const char* ref : {"A2", "B2", "C2"}) EXPECT_EQ(cells[ref].type, "s") << ref;
  EXPECT_EQ(cells["A2"].value, "0012");
  EXPECT_EQ(cells["C2"].value, "41260312345678000199550010000001231000001234");
  EXPECT_EQ(cells["D2"].type, "n");
  EXPECT_EQ(cells["D2"].value, "12.5");
  // 2 March 2026 is day 46083 counted from 30 December 1899. Row 1 and column 4 in the calls are
  // E2 here, because the file's references count rows from 1.
  EXPECT_EQ(cells["E2"].value, "46083");
  EXPECT_NE(cells["E2"].style, "");
  EXPECT_EQ(cells["F2"].value, "46083.5");
  // The empty text written to G2 must leave no cell at all.
  EXPECT_EQ(cells.count("G2"), 0u);
  office::TXlsxWorkbook bad(scratch.Path("x.xlsx"));
  EXPECT_EQ(testkit::Raised([&] { bad.AddSheet("a/b"); }), "Nome de planilha inválido: 'a/b'");
  // The missing folder goes unnoticed here, because nothing is written to disk until Close.
  office::TXlsxWorkbook unwritable(scratch.Path("nao/existe/x.xlsx"));
  unwritable.AddSheet("S");
  EXPECT_EQ(testkit::Raised([&] { unwritable.Close(); })
                .rfind("Não foi possível gravar a planilha " + scratch.Path("nao/existe/x.xlsx"), 0),
            0u);
}

}  // namespace
