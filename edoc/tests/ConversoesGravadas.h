// A command runner for the document-template tests: records every program
// the engine starts, and a headless conversion writes the PDF the office
// suite would write, so the print steps after it find their file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/office/Files.h"
#include "platform/office/Shell.h"
#include "platform/office/Templates.h"

namespace edoctest {

class ConversoesGravadas : public office::ICommandRunner {
public:
  bool Start(const std::vector<std::string>& argv) override {
    chamadas.push_back(argv);
    return true;
  }
  int Run(const std::vector<std::string>& argv) override {
    chamadas.push_back(argv);
    if (argv.size() == 7 && argv[1] == "--headless") {
      std::filesystem::path origem(argv[6]);
      office::WriteFile(argv[5] + "/" + origem.stem().string() + ".pdf", "%PDF-1.4 " + origem.filename().string());
    }
    return 0;
  }
  std::vector<std::vector<std::string>> chamadas;
};

// The text of a filled document's body, its marks dropped.
inline std::string TextoDocx(const std::string& arquivo) {
  std::string xml = office::ReadZipEntry(arquivo, "word/document.xml");
  std::string t;
  bool tag = false;
  for (char c : xml) {
    if (c == '<') tag = true;
    else if (c == '>') tag = false;
    else if (!tag) t += c;
  }
  return t;
}

}  // namespace edoctest
