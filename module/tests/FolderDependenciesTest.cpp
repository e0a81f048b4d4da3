// Every #include of the tree against the table of allowed folder
// dependencies (cmake/FolderDependencies.txt): platform layers bottom-up,
// subsystems on platform and runtime, sideways only where the table says,
// the module's top above all.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const std::string kFrontEnd = "platform/qt";

// The table as the build reads it: each room with what it may include
// (rooms or single headers), "platform" standing for every platform layer
// (a folder right under platform/) but the Qt front end, which only hosts
// name.
struct RoomTable {
  std::vector<std::string> rooms;
  std::map<std::string, std::vector<std::string>> direct;

  static RoomTable Read(const fs::path& file) {
    std::ifstream in(file);
    return Read(in);
  }

  static RoomTable Read(std::istream& in) {
    RoomTable t;
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string room;
      if (!(words >> room) || room[0] == '#') continue;
      t.rooms.push_back(room);
      auto& d = t.direct[room];
      for (std::string w; words >> w;) d.push_back(w);
    }
    return t;
  }

  // What "platform" stands for: every platform layer but the front end.
  std::vector<std::string> Layers() const {
    std::vector<std::string> layers;
    for (const auto& p : rooms)
      if (p.rfind("platform/", 0) == 0 && p.find('/', 9) == std::string::npos && p != kFrontEnd)
        layers.push_back(p);
    return layers;
  }

  // The closure: what the room may include, directly or through the rooms
  // it names.
  std::set<std::string> Allowed(const std::string& room) const {
    std::set<std::string> allowed{room}, seen;
    std::vector<std::string> todo{room};
    while (!todo.empty()) {
      std::string r = todo.back();
      todo.pop_back();
      if (!seen.insert(r).second) continue;
      auto it = direct.find(r);
      if (it == direct.end()) continue;
      for (const auto& e : it->second) {
        if (e == "platform") {
          for (const auto& p : Layers()) allowed.insert(p), todo.push_back(p);
        } else {
          allowed.insert(e);
          if (e.size() < 2 || e.substr(e.size() - 2) != ".h") todo.push_back(e);
        }
      }
    }
    return allowed;
  }

  // The longest room that is a prefix of `path` ("" when none is).
  std::string RoomOf(const std::string& path) const {
    std::string best;
    for (const auto& r : rooms)
      if ((path == r || path.rfind(r + "/", 0) == 0) && r.size() > best.size()) best = r;
    return best;
  }

  // The shortest room that is a prefix of `room`: a room nested in another
  // one's folder (platform/ui/qt in platform/ui) lives in that folder, so a
  // loop through it is a loop of the folder.
  std::string Folder(const std::string& room) const {
    std::string best = room;
    for (const auto& r : rooms)
      if (room.rfind(r + "/", 0) == 0 && r.size() < best.size()) best = r;
    return best;
  }

  // The folders each folder names directly (a single header naming its room,
  // "platform" every platform layer), itself left out.
  std::map<std::string, std::set<std::string>> Edges() const {
    std::map<std::string, std::set<std::string>> edges;
    for (const auto& r : rooms) {
      auto& out = edges[Folder(r)];
      for (const auto& e : direct.at(r)) {
        std::vector<std::string> targets;
        if (e == "platform")
          targets = Layers();
        else
          targets.push_back(RoomOf(e).empty() ? e : RoomOf(e));
        for (const auto& t : targets)
          if (Folder(t) != Folder(r)) out.insert(Folder(t));
      }
    }
    return edges;
  }

  // A loop of the table as the folders it passes, first and last the same
  // ("a b a"); empty when the folders depend one way.
  std::vector<std::string> Cycle() const {
    const auto edges = Edges();
    enum class Mark { none, open, done };
    std::map<std::string, Mark> mark;
    std::vector<std::string> path, found;
    std::function<bool(const std::string&)> visit = [&](const std::string& f) {
      mark[f] = Mark::open;
      path.push_back(f);
      if (auto it = edges.find(f); it != edges.end())
        for (const auto& t : it->second) {
          if (mark[t] == Mark::open) {
            found.assign(std::find(path.begin(), path.end(), t), path.end());
            found.push_back(t);
            return true;
          }
          if (mark[t] == Mark::none && visit(t)) return true;
        }
      path.pop_back();
      mark[f] = Mark::done;
      return false;
    };
    for (const auto& [f, _] : edges)
      if (mark[f] == Mark::none && visit(f)) break;
    return found;
  }
};

struct Violation {
  std::string file;
  int line;
  std::string include;
  bool operator==(const Violation& o) const { return file == o.file && line == o.line && include == o.include; }
};

std::ostream& operator<<(std::ostream& os, const Violation& v) {
  return os << v.file << ":" << v.line << " includes \"" << v.include << "\"";
}

// A file of a room nested in an allowed one needs the nested room itself.
bool Allows(const RoomTable& table, const std::set<std::string>& allowed, const std::string& include) {
  if (allowed.count(include)) return true;
  return allowed.count(table.RoomOf(include)) > 0;
}

// Every quoted include of the sources below `root` that names a file of the
// tree ("room/...") and that the including file's room may not use. A test
// file may also use the testkit; includes of its own folder are local.
std::vector<Violation> Check(const fs::path& root, const RoomTable& table) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<Violation> out;
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && (name == ".git" || name.rfind("build", 0) == 0)) {
      it.disable_recursion_pending();
      continue;
    }
    const std::string ext = it->path().extension().string();
    if (it->is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    const std::string rel = fs::relative(f, root).generic_string();
    const std::string room = table.RoomOf(rel);
    if (room.empty()) {
      out.push_back({rel, 0, "(a file outside every room)"});
      continue;
    }
    const bool isTest = rel.find("/tests/") != std::string::npos;
    std::set<std::string> allowed = table.Allowed(room);
    if (isTest)
      for (const auto& k : table.Allowed("testkit")) allowed.insert(k);
    std::ifstream in(f);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
      ++n;
      std::smatch m;
      if (!std::regex_search(line, m, kInclude)) continue;
      const std::string inc = m[1];
      if (inc.find('/') == std::string::npos) continue;  // a header beside the file
      if (table.RoomOf(inc).empty()) continue;           // not a file of the tree
      if (!Allows(table, allowed, inc)) out.push_back({rel, n, inc});
    }
  }
  return out;
}

fs::path SourceDir() { return fs::path(NF_SOURCE_DIR); }

TEST(FolderDependencies, EveryIncludeOfTheTreeIsAllowedByTheTable) {
  RoomTable table = RoomTable::Read(SourceDir() / "cmake/FolderDependencies.txt");
  ASSERT_FALSE(table.rooms.empty());
  std::vector<Violation> v = Check(SourceDir(), table);
  // The scripts and cmake folders hold no C++ of the module.
  v.erase(std::remove_if(v.begin(), v.end(),
                         [](const Violation& x) { return x.file.rfind("cmake/", 0) == 0; }),
          v.end());
  EXPECT_TRUE(v.empty()) << ::testing::PrintToString(v);
}

TEST(FolderDependencies, TheTableNamesOnlyFoldersAndHeadersOfTheTree) {
  RoomTable table = RoomTable::Read(SourceDir() / "cmake/FolderDependencies.txt");
  for (const auto& [room, entries] : table.direct)
    for (const auto& e : entries) {
      if (e == "platform") continue;
      bool header = e.size() > 2 && e.substr(e.size() - 2) == ".h";
      if (header)
        EXPECT_TRUE(fs::is_regular_file(SourceDir() / e)) << room << " names " << e;
      else
        EXPECT_NE(std::find(table.rooms.begin(), table.rooms.end(), e), table.rooms.end())
            << room << " names " << e << ", which is not a room";
    }
}

TEST(FolderDependencies, TheTableHasNoCycle) {
  RoomTable table = RoomTable::Read(SourceDir() / "cmake/FolderDependencies.txt");
  EXPECT_EQ(table.Cycle(), std::vector<std::string>{}) << "the folders depend in a circle";
}

// Tables with a loop planted: directly, through a single header, through a
// room nested in another folder, and in the real table itself; a table whose
// rooms depend one way has none.
TEST(FolderDependencies, APlantedCycleInTheTableIsFound) {
  std::string real;
  {
    std::ifstream in(SourceDir() / "cmake/FolderDependencies.txt");
    real.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string runtimeLine = "\nruntime             platform\n";
  ASSERT_NE(real.find(runtimeLine), std::string::npos);
  std::string planted = real;
  planted.replace(planted.find(runtimeLine), runtimeLine.size(), "\nruntime             platform forms\n");

  struct Caso {
    const char* nome;
    std::string texto;
    std::vector<std::string> ciclo;
  } casos[] = {
      {"three rooms", "a b\nb c\nc a\n", {"a", "b", "c", "a"}},
      {"through a header", "x/db x/host/Sessao.h\nx/host x/db\n", {"x/db", "x/host", "x/db"}},
      {"through a nested room", "x/ui\nx/ui/qt x/ui x/report\nx/report x/ui\n", {"x/report", "x/ui", "x/report"}},
      {"the real table, runtime on forms", planted, {"forms", "runtime", "forms"}},
      {"one way", "a\nb a\nc a b\n# c a\n", {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    std::istringstream in(c.texto);
    EXPECT_EQ(RoomTable::Read(in).Cycle(), c.ciclo);
  }
}

// A small tree with the real table and planted includes: the upward and
// sideways ones are found, the allowed ones (through the closure, a single
// header, the testkit from a test, a local header) are not.
TEST(FolderDependencies, APlantedForbiddenIncludeIsFound) {
  const fs::path root = fs::temp_directory_path() / ("nf-rooms-" + std::to_string(::getpid()));
  fs::remove_all(root);
  auto write = [&](const std::string& rel, const std::string& text) {
    fs::create_directories((root / rel).parent_path());
    std::ofstream(root / rel) << text;
  };
  write("runtime/Rotina.cpp", "#include \"runtime/Library.h\"\n#include \"forms/Listagem.h\"\n");
  write("runtime/tests/RotinaTest.cpp", "#include \"testkit/DbFixture.h\"\n#include \"Local.h\"\n");
  write("permits/Guia.cpp", "// a permit\n#include \"runtime/Library.h\"\n#include \"certificates/LayoutGrande.h\"\n");
  write("certificates/Certificado.cpp", "#include \"permits/LayoutsGrandes.h\"\n");
  write("platform/db/Base.cpp",
        "#include \"platform/db/SessionHandle.h\"\n#include \"platform/host/CertificadoInspecao.h\"\n");
  write("platform/core/Nucleo.cpp", "  #  include \"platform/ui/Form.h\"\n#include <string>\n");
  write("edoc/Manager.cpp", "#include \"module/Exports.h\"\n");
  write("runtime/Tela.cpp", "#include \"platform/ui/Form.h\"\n#include \"platform/qt/FrontEnd.h\"\n");
  write("host/Gui.cpp", "#include \"platform/qt/FrontEnd.h\"\n");
  write("module/Exports.cpp", "#include \"tms/Registrations.h\"\n#include \"permits/LayoutsMemo.h\"\n");

  RoomTable table = RoomTable::Read(SourceDir() / "cmake/FolderDependencies.txt");
  std::vector<Violation> v = Check(root, table);
  fs::remove_all(root);
  std::vector<Violation> expected{
      {"certificates/Certificado.cpp", 1, "permits/LayoutsGrandes.h"},
      {"edoc/Manager.cpp", 1, "module/Exports.h"},
      {"platform/core/Nucleo.cpp", 1, "platform/ui/Form.h"},
      {"platform/db/Base.cpp", 2, "platform/host/CertificadoInspecao.h"},
      {"runtime/Rotina.cpp", 2, "forms/Listagem.h"},
      {"runtime/Tela.cpp", 2, "platform/qt/FrontEnd.h"},
  };
  EXPECT_EQ(v, expected);
}

}  // namespace
