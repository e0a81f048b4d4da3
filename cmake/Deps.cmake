# Every library the platform, the module, the host and the tests link.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(pugixml REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(PANGO REQUIRED IMPORTED_TARGET pangocairo)
pkg_check_modules(QPDF REQUIRED IMPORTED_TARGET libqpdf)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(ODBC REQUIRED IMPORTED_TARGET odbc)  # unixODBC
find_library(ZINT_LIB zint REQUIRED)
find_library(HTTPLIB_LIB cpp-httplib REQUIRED)  # test servers
# The Qt front end (platform/qt) only: the module and the other layers
# never link Qt.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
if(NF_TESTS)
  # The SQLite ODBC driver that the ODBC backend's tests register in an
  # odbcinst.ini of their own.
  find_library(NF_SQLITE_ODBC_DRIVER NAMES sqlite3odbc PATH_SUFFIXES odbc REQUIRED)
endif()

set(NF_PLATFORM_LIBS
  SQLite::SQLite3 CURL::libcurl OpenSSL::SSL OpenSSL::Crypto
  nlohmann_json::nlohmann_json pugixml::pugixml
  PkgConfig::CAIRO PkgConfig::PANGO PkgConfig::QPDF PkgConfig::XLSXWRITER PkgConfig::LIBZIP PkgConfig::ODBC
  ${ZINT_LIB} Threads::Threads ${CMAKE_DL_LIBS})
set(NF_TEST_LIBS ${HTTPLIB_LIB} Threads::Threads)
