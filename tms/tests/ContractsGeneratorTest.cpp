// The data-contract generator refuses a description whose stated totals,
// references or item names do not hold, naming the line, and writes nothing
// then; a sound description lists its outputs per unit.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CargasTestSupport.h"

namespace nf::tms::test {

namespace fs = std::filesystem;

// Runs the Python generator as a separate process on small descriptions and checks its exit code,
// its printed text and the files it leaves. The text below is the sound base: each fault is made
// by replacing one piece of it, and the interface tests append kInterface after its 17 lines.
// Expected messages quote line numbers counted from the first line here, so adding or removing a
// line means renumbering the cases. The last test runs no generator and checks how arrays in the
// built cargas types release their objects.
const char kSound[] =
    "service Teste\n"
    "  namespace nf::tms::teste\n"
    "  output tms/teste/TesteTypes\n"
    "\n"
    "unit Primeira\n"
    "class Pedido2 xml Pedido element Pedido ns Exemplo.Carga members 3 owns 1\n"
    "  Numero  text            optional nillable\n"
    "  Itens   array ArrayOfItem optional nillable items Item\n"
    "  Cor     enum Cor        optional\n"
    "\n"
    "unit Segunda\n"
    "class Item2 xml Item element Item ns Exemplo.Carga\n"
    "  Quantidade decimal required\n"
    "class Carga3 xml Carga element Carga2 ns Exemplo.Carga members 269 pending\n"
    "enum Cor ns Exemplo.Enumeradores values 2\n"
    "  Azul Verde\n"
    "array ArrayOfItem of Item2 ns Exemplo.Carga\n";

// Gives each test a directory of its own, holding the description and an out directory that exists
// only if the generator creates it.
class ContractsGenerator : public ::testing::Test {
protected:
  void SetUp() override {
    // The process number and the test's name together keep tests that run at the same time out of
    // each other's files.
    dir_ = fs::temp_directory_path() / ("nf-contracts-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process numbers are reused, so a run that was cut short may have left a directory of this
    // very name; old output in it would upset the checks for files that must not exist.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the generator on `description`; returns its exit code and output.
  int Run(const std::string& description, std::string& output, const std::string& extra = "") {
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the generator starts. Each call overwrites the description of the one before.
    std::ofstream(dir_ / "Teste.contracts") << description;
    // The extra text is joined straight to the output path, so callers begin it with a space, as
    // in " --list". Standard error is sent to the same pipe because the refusal messages are
    // compared as output.
    const std::string cmd = "python3 " + (fs::path(NF_SOURCE_DIR) / "tms/soap/GenerateDataContracts.py").string() +
                            " " + Path() + " " + (dir_ / "out").string() + extra + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    // Callers reuse one string for several runs, so what the last run printed must go first.
    output.clear();
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) output.append(buf, n);
    // The loop above has read to the end of the pipe by now, so the child is not left blocked on a
    // full one. pclose waits for it and returns a wait status, from which the exit code still has
    // to be extracted.
    return WEXITSTATUS(::pclose(p));
  }
  // The same text goes on the command line and into the expected messages, which is why the
  // generator's errors can be compared whole.
  std::string Path() const { return (dir_ / "Teste.contracts").string(); }

  fs::path dir_;
};

// Listing is tried first, in an empty directory, so the list has to come from the description and
// not from files already generated.
TEST_F(ContractsGenerator, ASoundDescriptionGivesAHeaderASourcePerUnitAndTheRegistration) {
  std::string out;
  ASSERT_EQ(Run(kSound, out, " --list"), 0) << out;
  const std::string o = (dir_ / "out").string() + "/tms/teste/TesteTypes";
  // The order is part of the check: the common header, the declarations, a header and a source for
  // each unit in the order described, and the registration at the end.
  EXPECT_EQ(out, o + ".h;" + o + "_Declarations.h;" + o + "_Primeira.h;" + o + "_Primeira.cpp;" + o + "_Segunda.h;" +
                     o + "_Segunda.cpp;" + o + "_Registration.cpp\n");
  ASSERT_EQ(Run(kSound, out), 0) << out;
  EXPECT_TRUE(fs::exists(o + "_Segunda.cpp"));
}

// The build compiles the unit sources in the generator's groups: a source left
// out would not be built, one given twice would be defined twice; a heavy
// description is split.
TEST_F(ContractsGenerator, TheCompileGroupsHoldEverySourceOnceInOrderTheRegistrationLast) {
  std::string heavy = "service Teste\n  namespace nf::tms::teste\n  output tms/teste/TesteTypes\n";
  // Six units with one class of 300 members each make 1800 members, enough to need a second group,
  // while the sound description stays in one.
  for (int u = 1; u <= 6; ++u) {
    heavy += "unit U" + std::to_string(u) + "\nclass C" + std::to_string(u) + " xml C" + std::to_string(u) +
             " element E" + std::to_string(u) + " ns Exemplo.Carga\n";
    for (int m = 0; m < 300; ++m) heavy += "  M" + std::to_string(m) + " text optional\n";
  }
  for (const std::string& description : {std::string(kSound), heavy}) {
    std::string list, groups;
    ASSERT_EQ(Run(description, list, " --list"), 0) << list;
    ASSERT_EQ(Run(description, groups, " --groups"), 0) << groups;
    std::vector<std::string> sources;
    // Entries end in a semicolon or in the final newline, so an end is found for the last one too;
    // at then equals the size and the loop stops.
    for (size_t at = 0, end; at < list.size(); at = end + 1) {
      end = list.find_first_of(";\n", at);
      const std::string f = list.substr(at, end - at);
      // Only sources belong in groups, so the headers in the list are passed over before
      // comparing.
      if (f.ends_with(".cpp")) sources.push_back(f);
    }
    std::vector<std::string> grouped;
    // Starting from 0 lets the first entry open group 1.
    int last = 0;
    for (size_t at = 0, end; at < groups.size(); at = end + 1) {
      end = groups.find_first_of(";\n", at);
      const std::string entry = groups.substr(at, end - at);
      const size_t colon = entry.find(':');
      ASSERT_NE(colon, std::string::npos) << entry;
      const int group = std::stoi(entry.substr(0, colon));
      // Group numbers may stay or rise by one, so they neither skip a number nor return to an
      // earlier group.
      EXPECT_TRUE(group == last || group == last + 1) << entry;
      last = group;
      grouped.push_back(entry.substr(colon + 1));
    }
    // Comparing the two lists in order catches a source left out, one given twice and one out of
    // place, all at once.
    EXPECT_EQ(grouped, sources);
    EXPECT_TRUE(grouped.back().ends_with("_Registration.cpp"));
    EXPECT_EQ(last, description == heavy ? 2 : 1);
  }
}

// A unit's source reads its own header and the SOAP layer's alone, though its
// class holds another unit's array of objects and class: what it needs of
// them are their names and descriptions (the declarations header). Reading
// the other units' headers again is what made each compile group slow.
TEST_F(ContractsGenerator, AUnitsSourceReadsOnlyItsOwnHeader) {
  std::string description = kSound;
  // The member added below is a class, so both totals rise: members from 3 to 4, and owned ones
  // from 1 to 2, Itens and Carga. With the old totals the generator would refuse the description.
  description.replace(description.find("members 3 owns 1"), 16, "members 4 owns 2");
  // Replacing zero characters inserts the new line ahead of Cor, still inside Pedido2. Carga3 is
  // declared in the other unit, which is the case this test needs.
  description.replace(description.find("  Cor     enum"), 0, "  Carga   class Carga3    optional\n");
  std::string out;
  ASSERT_EQ(Run(description, out), 0) << out;
  const fs::path o = dir_ / "out/tms/teste";
  std::vector<std::string> includes;
  std::ifstream source(o / "TesteTypes_Primeira.cpp");
  // Only includes in quotes are collected; those of the standard library, in angle brackets, are
  // not held against the source.
  for (std::string line; std::getline(source, line);)
    if (line.starts_with("#include \"")) includes.push_back(line);
  EXPECT_EQ(includes, (std::vector<std::string>{"#include \"tms/teste/TesteTypes_Primeira.h\"",
                                                "#include \"tms/soap/TypeRegistration.h\""}));
  std::ifstream declarations(o / "TesteTypes_Declarations.h");
  const std::string text((std::istreambuf_iterator<char>(declarations)), std::istreambuf_iterator<char>());
  // The tag makes each array a type of its own, even where two arrays hold the same item class.
  EXPECT_NE(text.find("using ArrayOfItem = soap::TObjectArray<::nf::tms::teste::Item2, struct ArrayOfItem_Tag>;"),
            std::string::npos);
  // A pointer to a class can be named and returned while the class is only declared, so this
  // function can be called without the header that defines Carga3.
  EXPECT_NE(text.find("::nf::tms::teste::Carga3* Carga3(soap::TRemotable* o);"), std::string::npos);
}

// Each case changes one piece of the sound text and expects exactly one message. The cases share
// one directory that is not emptied between them, so output written by any case would make it and
// the later ones fail.
TEST_F(ContractsGenerator, AFaultyDescriptionIsRefusedWithItsLine) {
  struct Case {
    // Only the first occurrence is replaced, so the piece must be long enough to be found first at
    // the intended place.
    const char* from;
    const char* to;
    // Counted from 1 in the changed text: a case that inserts a line gives the number after the
    // insertion.
    int line;
    // PATH stands for the description's full path, known only when the test runs; it appears where
    // a message points to a second line.
    std::string message;
  };
  const Case cases[] = {
      {"values 2", "values 3", 15, "enum Cor states 3 values and lists 2"},
      {"members 3", "members 4", 6, "class Pedido2 states 4 members and lists 3"},
      {"owns 1", "owns 2", 6, "class Pedido2 states 2 owned members and has 1"},
      {"items Item\n", "items Item2\n", 8,
       "items of Pedido2.Itens are named Item2, but the XML name of ArrayOfItem's items is Item"},
      {"enum Cor        optional", "enum Core optional", 9, "Core is not declared"},
      {"enum Cor        optional", "class Cor optional", 9, "Cor is an enum, not a class"},
      {"Numero  text            optional nillable", "Numero  text nillable", 7,
       "member Numero must say optional or required"},
      {"Quantidade decimal", "Quantidade money", 13, "unknown kind \"money\" of member Quantidade"},
      {"element Carga2", "element Pedido", 14, std::string("C++ name Pedido is already used at ") + "PATH:6"},
      {"array ArrayOfItem of Item2", "array ArrayOfItem of Item3", 17,
       "array ArrayOfItem: item type Item3 is not a declared class or enumeration"},
      {"  output tms/teste/TesteTypes\n", "  output tms/teste/TesteTypes\n  expect complex-types 2 enumerations 1\n",
       4, "complex-types: 2 expected, the description has 3"},
      {"ns Exemplo.Carga members 269 pending\n", "ns Exemplo.Carga members 269 pending\n  Numero text optional\n",
       15, "pending class Carga3 has members"},
      // What the SOAP layer's registries would refuse or take wrongly at load.
      {"  Cor     enum Cor        optional", "  Numero text optional", 9, "member Numero given twice in Pedido2"},
      {"Numero  text            optional nillable", "Numero  text optional nillable items Item", 7,
       "member Numero is no array and has no items"},
      {"class Pedido2 xml Pedido ", "class Pedido2 xml Pe\"dido ", 6,
       "the XML name of Pedido2 is \"Pe\"dido\", not an XML name"},
      {"items Item\n", "items Item]\n", 8, "the items of member Itens is \"Item]\", not an XML name"},
      {"class Item2 xml", "class Item-2 xml", 12, "class Item-2 is not an identifier"},
      {"element Carga2", "element Carga\\2", 14, "element class Carga\\2 is not an identifier"},
      {"enum Cor ns Exemplo.Enumeradores", "enum Cor ns Exemplo.\"Enumeradores\"", 15,
       "namespace \"Exemplo.\"Enumeradores\"\" of Cor is not a data-contract name nor one of @arrays, @message, "
       "@service"},
      {"enum Cor ns Exemplo.Enumeradores", "enum Cor ns @interface", 15,
       "namespace \"@interface\" of Cor is not a data-contract name nor one of @arrays, @message, @service"},
      {"class Carga3 xml Carga element", "class Carga3 xml Item element", 14,
       "XML name Item in Exemplo.Carga is already Item2's (PATH:12), which differs from Carga3"},
      {"array ArrayOfItem of Item2 ns", "array ArrayOfItem of Item2 xml Pedido ns", 17,
       "XML name Pedido in Exemplo.Carga is already Pedido2's (PATH:6), which differs from ArrayOfItem"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    std::string text = kSound;
    const size_t at = text.find(c.from);
    // A piece no longer in the sound text would leave the case without its fault, so this stops
    // the test before replace is given a position that does not exist.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string(c.from).size(), c.to);
    std::string out;
    EXPECT_EQ(Run(text, out), 1);
    std::string message = c.message;
    if (size_t p = message.find("PATH"); p != std::string::npos) message.replace(p, 4, Path());
    // The whole output is compared, so a second message, a warning or a Python traceback fails the
    // case even if the right line is among them.
    EXPECT_EQ(out, "error: " + Path() + ":" + std::to_string(c.line) + ": " + message + "\n");
    // Not even the directory may exist: every check has to be done before the first file is
    // written.
    EXPECT_FALSE(fs::exists(dir_ / "out"));
  }
}

// An interface beside the types: its operations in slot order, checked
// against the types they name.
const char kInterface[] =
    "interface ITeste guid {00000000-0000-0000-0000-0000000000AB}\n"   // line 18
    "  namespace @wcf-service\n"
    "  encoding utf-8\n"
    "  action ITeste/%operationName%\n"
    "  style document\n"
    "  result-element Result optional nillable\n"
    "  result-ns Exemplo.Carga nillable\n"
    "  expect operations 2 parameter-registrations 6\n"
    "operation 0 Enviar returns Pedido2\n"                              // line 26
    "  pedido class Pedido2 ns Exemplo.Carga nillable\n"
    "  itens  array ArrayOfItem ns Exemplo.Carga nillable items Item\n"
    "  cor    enum Cor ns Exemplo.Enumeradores\n"
    "  numero int32\n"
    "  nome   text ns @interface nillable secret\n"
    "operation 1 Listar returns Item2\n";                               // line 32

// The interface is described after the types, and its two files come after the registration in the
// list. In the groups its source is alone in group 2, while the types of this small description
// all fit in group 1.
TEST_F(ContractsGenerator, AnInterfaceGivesItsHeaderAndASourceCompiledAlone) {
  const std::string description = std::string(kSound) + kInterface;
  std::string out;
  ASSERT_EQ(Run(description, out, " --list"), 0) << out;
  const std::string o = (dir_ / "out").string() + "/tms/teste/TesteTypes";
  EXPECT_TRUE(out.ends_with(o + "_Registration.cpp;" + o + "_Interface.h;" + o + "_Interface.cpp\n")) << out;
  ASSERT_EQ(Run(description, out, " --groups"), 0) << out;
  EXPECT_TRUE(out.ends_with("1:" + o + "_Registration.cpp;2:" + o + "_Interface.cpp\n")) << out;
  ASSERT_EQ(Run(description, out), 0) << out;
  std::ifstream header(o + "_Interface.h");
  const std::string text((std::istreambuf_iterator<char>(header)), std::istreambuf_iterator<char>());
  // The expected signature shows how each kind is passed: an object by const pointer, an array and
  // a text by const reference, an enumeration and an integer by value.
  EXPECT_NE(text.find("Enviar(const ::nf::tms::teste::Pedido2* pedido, const ::nf::tms::teste::ArrayOfItem& itens, "
                      "::nf::tms::teste::Cor cor, int32_t numero, const std::string& nome) = 0;"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("std::unique_ptr<ITeste> GetITeste(const std::string& address,"), std::string::npos);
  // The credential is marked in the operations table, the others are not.
  std::ifstream source(o + "_Interface.cpp");
  const std::string table((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
  EXPECT_NE(table.find("{\"nome\", &soap::detail::kText, true, soap::kInterfaceNamespace, soap::efNillable, "
                       "\"\", true}"),
            std::string::npos)
      << table;
  // The numero line gives no namespace, so its row has a null one and no flags; nome, declared in
  // @interface and nillable, has both.
  EXPECT_NE(table.find("{\"numero\", &soap::detail::kInt32, false, nullptr, soap::efNone, \"\"}"), std::string::npos);
}

// Works as the test of faulty descriptions above, but starts from the sound types followed by the
// interface, so each fault is the only one in the text.
TEST_F(ContractsGenerator, AFaultyInterfaceIsRefusedWithItsLine) {
  struct Case {
    const char* from;
    const char* to;
    int line;
    std::string message;
  };
  const Case cases[] = {
      {"operation 1 Listar", "operation 2 Listar", 32, "operation Listar says slot 2, but it is the operation of slot 1"},
      {"returns Item2", "returns Cor", 32, "the result Cor of Listar is not a declared class"},
      {"pedido class Pedido2 ns Exemplo.Carga", "pedido class Pedido2 ns Outro.Carga", 27,
       "parameter pedido is in Outro.Carga, but Pedido2 is in Exemplo.Carga"},
      {"items Item\n  cor", "items Itens\n  cor", 28,
       "items of parameter itens are named Itens, but the XML name of ArrayOfItem's items is Item"},
      {"nome   text ns @interface", "nome   text ns Exemplo.Carga", 31,
       "parameter nome: a simple value is registered in @interface, not Exemplo.Carga"},
      {"numero int32", "numero int32 nillable", 30,
       "parameter numero: unexpected \"nillable\" (flags and items follow \"ns\")"},
      {"cor    enum Cor", "cor    class Cor", 29, "Cor is not a declared class"},
      {"numero int32", "numero int32 secret", 30, "parameter numero: only a text is a secret"},
      {"ArrayOfItem ns Exemplo.Carga nillable items Item\n", "ArrayOfItem ns Exemplo.Carga nillable\n", 28,
       "parameter itens: an array names its items, and a byte stream none"},
      {"expect operations 2", "expect operations 3", 25, "operations: 3 expected, the description has 2"},
      // Four registered parameters and a result element, then a result element.
      {"parameter-registrations 6", "parameter-registrations 7", 25,
       "parameter-registrations: 7 expected, the description has 6"},
      // What the invokable registry would refuse or take wrongly at load.
      {"operation 1 Listar", "operation 1 Enviar", 32, "operation Enviar is already at PATH:26"},
      {"numero int32", "cor int32", 30, "parameter cor given twice in Enviar"},
      {"numero int32", "EnviarResult int32", 30, "parameter EnviarResult has the name of the result element of Enviar"},
      {"numero int32", "numero int32 ns @interface items Item", 30,
       "parameter numero: an array names its items, and only an array"},
      {"nillable items Item\n  cor", "nillable items It\"em\n  cor", 28,
       "the items of parameter itens is \"It\"em\", not an XML name"},
      {"pedido class Pedido2 ns Exemplo.Carga", "pedido class Pedido2 ns @service", 27,
       "parameter pedido: namespace \"@service\" is not a data-contract name nor one of @interface, @arrays, "
       "@message"},
      {"result-ns Exemplo.Carga", "result-ns @interface", 24, "result-ns \"@interface\" is not a data-contract name"},
      {"result-element Result", "result-element Re\"sult", 23,
       "result-element suffix \"Re\"sult\" does not make XML names of the operations' names"},
      {"namespace @wcf-service", "namespace http://exemplo/\"x", 19,
       "namespace http://exemplo/\"x: a URI or one of @wcf-service"},
      {"encoding utf-8", "encoding utf\"8", 20, "encoding \"utf\"8\" is not the name of a character set"},
      {"interface ITeste guid", "interface I-Teste guid", 18, "interface I-Teste is not an identifier"},
      {"  style document\n", "", 18, "interface ITeste needs its \"style\" line"},
      {"guid {00000000-0000-0000-0000-0000000000AB}", "guid 12", 18,
       "interface ITeste needs \"guid {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    // The sound text ends with a newline, so the interface starts on a line of its own, the 18th.
    std::string text = std::string(kSound) + kInterface;
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string(c.from).size(), c.to);
    std::string out;
    EXPECT_EQ(Run(text, out), 1);
    std::string message = c.message;
    if (size_t p = message.find("PATH"); p != std::string::npos) message.replace(p, 4, Path());
    EXPECT_EQ(out, "error: " + Path() + ":" + std::to_string(c.line) + ": " + message + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "out"));
  }
}

// Two types under one XML name and namespace are one XML type when they
// travel alike (a schema's namesakes): those are kept, and differing ones
// refused above.
TEST_F(ContractsGenerator, IdenticalNamesakesShareTheirXmlName) {
  std::string description = std::string(kSound) +
                            "class Item3 xml Item ns Exemplo.Carga\n"
                            "  Quantidade decimal required\n";
  std::string out;
  // Listing is enough for this half, since it goes through the same checks and exits with 0 only
  // if the description is accepted.
  EXPECT_EQ(Run(description, out, " --list"), 0) << out;
  description.replace(description.rfind("required"), 8, "optional");
  EXPECT_EQ(Run(description, out), 1);
  EXPECT_EQ(out, "error: " + Path() + ":18: XML name Item in Exemplo.Carga is already Item2's (" + Path() +
                     ":12), which differs from Item3\n");
}

}  // namespace nf::tms::test

// The generated arrays of objects share one owning array type: a new array
// given to a setter frees the objects of the one it replaces from the first to
// the last, and an empty slot is kept and passed over.

namespace nf::tms::cargas::test {

TEST(ContractsArrays, ANewArrayFreesTheOneItReplacesFirstToLastPassingOverEmptySlots) {
  // This test has no fixture to do it, and the list is shared by all tests of the program, so
  // names left by an earlier one would stay in it.
  freed.clear();
  // The owner itself is not traced, so the list holds nothing but the objects of its array.
  auto veiculo = std::make_unique<Veiculo4>();
  ArrayOfVeiculo2 primeiros;
  primeiros.push_back(T<Veiculo4>("reboque 1"));
  // With no argument this adds an empty pointer, a slot that counts in the size but owns nothing.
  primeiros.emplace_back();
  primeiros.push_back(T<Veiculo4>("reboque 2"));
  veiculo->SetReboques(std::move(primeiros));
  ASSERT_EQ(veiculo->Reboques().size(), 3u);
  EXPECT_FALSE(veiculo->Reboques()[1]);
  ArrayOfVeiculo2 novos;
  novos.push_back(T<Veiculo4>("reboque 3"));
  veiculo->SetReboques(std::move(novos));
  // Checked while the owner is still alive, which shows that the setter released the old array and
  // not the owner's destructor. The empty slot leaves no trace, and reboque 3 is not yet in the
  // list.
  EXPECT_EQ(freed, (std::vector<std::string>{"reboque 1", "reboque 2"}));
  EXPECT_EQ(veiculo->Reboques()[0]->Placa(), "");
  veiculo.reset();
  // Only reboque 3 is added at the end; a second entry for either of the first two would mean an
  // object released twice.
  EXPECT_EQ(freed, (std::vector<std::string>{"reboque 1", "reboque 2", "reboque 3"}));
}

}  // namespace nf::tms::cargas::test
