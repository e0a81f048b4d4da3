// Test helpers that read output back: PDF text, page count, fonts and
// images through poppler's command-line tools (started with argument
// vectors), PNG sizes, and a private scratch folder per test.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace probe {

// Runs the program and returns what it wrote on standard output.
inline std::string Capture(const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  pid_t pid;
  int rc = posix_spawnp(&pid, copy[0].c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  std::string out;
  if (rc == 0) {
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    int st;
    waitpid(pid, &st, 0);
  }
  close(fds[0]);
  return out;
}

// Text of one page (1-based) or of all pages (0), in reading order.
inline std::string PdfText(const std::string& path, int page = 0, bool layout = false) {
  std::vector<std::string> a{"pdftotext"};
  if (layout) a.push_back("-layout");
  if (page > 0) {
    a.insert(a.end(), {"-f", std::to_string(page), "-l", std::to_string(page)});
  }
  a.push_back(path);
  a.push_back("-");
  return Capture(a);
}

inline int PdfPages(const std::string& path) {
  std::istringstream in(Capture({"pdfinfo", path}));
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("Pages:", 0) == 0) return std::atoi(line.c_str() + 6);
  return -1;
}

// "<width> x <height> pts" of page 1 as pdfinfo prints it.
inline std::string PdfPageSize(const std::string& path) {
  std::istringstream in(Capture({"pdfinfo", path}));
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("Page size:", 0) == 0) {
      std::string s = line.substr(10);
      s.erase(0, s.find_first_not_of(' '));
      return s;
    }
  return "";
}

inline std::string PdfFonts(const std::string& path) { return Capture({"pdffonts", path}); }

// Images listed by pdfimages -list (header lines left out).
inline int PdfImageCount(const std::string& path) {
  std::istringstream in(Capture({"pdfimages", "-list", path}));
  std::string line;
  int n = -2;
  while (std::getline(in, line)) ++n;
  return n < 0 ? 0 : n;
}

inline std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// One page (1-based) of a PDF drawn by poppler in grey levels (0 black, 255
// white), one byte per pixel, rows top down; empty when it cannot be drawn.
struct GrayPage {
  int width = 0, height = 0;
  std::string pixels;
  unsigned char At(int x, int y) const { return static_cast<unsigned char>(pixels[static_cast<size_t>(y) * width + x]); }
};
inline GrayPage PdfGray(const std::string& path, int page, int dpi, const std::string& outRoot) {
  Capture({"pdftoppm", "-gray", "-r", std::to_string(dpi), "-f", std::to_string(page), "-l", std::to_string(page),
           "-singlefile", path, outRoot});
  std::ifstream f(outRoot + ".pgm", std::ios::binary);
  GrayPage g;
  std::string magic;
  int maxval = 0;
  if (!(f >> magic >> g.width >> g.height >> maxval) || magic != "P5" || maxval != 255) return GrayPage{};
  f.get();  // the single white space after the header
  g.pixels.resize(static_cast<size_t>(g.width) * g.height);
  if (!f.read(g.pixels.data(), static_cast<std::streamsize>(g.pixels.size()))) return GrayPage{};
  return g;
}

// Width and height from a PNG's header.
inline std::pair<int, int> PngSize(const std::string& path) {
  std::string b = Slurp(path);
  if (b.size() < 24) return {0, 0};
  auto be = [&](size_t o) {
    return (static_cast<unsigned char>(b[o]) << 24) | (static_cast<unsigned char>(b[o + 1]) << 16) |
           (static_cast<unsigned char>(b[o + 2]) << 8) | static_cast<unsigned char>(b[o + 3]);
  };
  return {be(16), be(20)};
}

// A fresh folder for one test, removed with the object.
class Scratch {
public:
  Scratch() {
    std::string t = (std::filesystem::temp_directory_path() / "nf-probe-XXXXXX").string();
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back('\0');
    dir_ = mkdtemp(buf.data());
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  const std::string& Dir() const { return dir_; }

private:
  std::string dir_;
};

}  // namespace probe
#pragma GCC visibility pop
