// Recording stand-ins for the print and export tests: the programs the
// desktop would start and the print jobs a printer would receive.
#pragma once
#include <string>
#include <vector>

#include "platform/office/Shell.h"
#include "platform/report/Report.h"
#include "platform/report/tests/PdfProbe.h"

namespace impressaotest {

class Programas : public office::ICommandRunner {
public:
  bool Start(const std::vector<std::string>& argv) override {
    iniciados.push_back(argv);
    return inicia;
  }
  int Run(const std::vector<std::string>& argv) override {
    iniciados.push_back(argv);
    return 0;
  }
  std::vector<std::vector<std::string>> iniciados;
  bool inicia = true;
};

struct Trabalho {
  std::string impressora, titulo, texto;
  int paginas = 0;
};

class Impressora : public report::IReportPrinter {
public:
  void PrintPdf(const std::string& pdf, const std::string& printer, int, const std::string& title) override {
    jobs.push_back({printer, title, probe::PdfText(pdf), probe::PdfPages(pdf)});
  }
  std::vector<Trabalho> jobs;
};

}  // namespace impressaotest
