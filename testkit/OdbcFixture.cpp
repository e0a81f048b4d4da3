// The private ODBC driver registration of the tests.
#include "testkit/OdbcFixture.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#ifndef NF_SQLITE_ODBC_DRIVER
#error "NF_SQLITE_ODBC_DRIVER must name the SQLite ODBC driver library"
#endif

namespace testkit {

namespace {

namespace fs = std::filesystem;

// Writes a driver registration into a folder named by process id and points the ODBC environment
// variables at it. Building a connection string asks for the driver name, which creates the
// registration on first use; the folder goes when the static is destroyed at normal exit.
struct Registration {
  std::string name = "NF SQLite3";
  fs::path folder;
  Registration() {
    folder = fs::temp_directory_path() / ("nf-odbc-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream ini(folder / "odbcinst.ini");
    ini << "[" << name << "]\nDescription=SQLite3 ODBC driver for the tests\nDriver=" << NF_SQLITE_ODBC_DRIVER
        << "\n";
    if (!ini) throw std::runtime_error("cannot write " + (folder / "odbcinst.ini").string());
    // Flushes the text to the file before the environment names it.
    ini.close();
    ::setenv("ODBCSYSINI", folder.c_str(), 1);
    ::setenv("ODBCINSTINI", "odbcinst.ini", 1);
  }
  ~Registration() {
    // With an error code a failed removal does not throw out of the destructor.
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

}  // namespace

const std::string& SqliteOdbcDriver() {
  // If the constructor throws, the next call tries again.
  static Registration r;
  return r.name;
}

std::string SqliteOdbcConnectionString(const std::string& path) {
  return "DRIVER={" + SqliteOdbcDriver() + "};Database=" + path;
}

std::string TempDatabaseFile(const std::string& stem) {
  // Shared by all stems: in process 41, stems "a" then "b" give a-41-0.db and b-41-1.db.
  static std::atomic<int> counter{0};
  return (fs::temp_directory_path() /
          (stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".db"))
      .string();
}

}  // namespace testkit
