// nfhost: the demo host program. Sub-commands:
//   nfhost demo [--data DIR]   open (creating and seeding on first use) the
//                              embedded database, report what it holds, then
//                              drive the module as the host does: session
//                              rows, dlopen, DBSync, the invoice browser
//                              (Ex_F_NotasFiscais), LibExit
//   nfhost print EXPORT [...]  fill a certificate form from the demo database
//                              and call one print export (host/PrintCommand.h)
// Both take --database odbc:CONNECTION (or the setting NF_DATABASE) to run on
// the host's own database through ODBC instead (host/HostDatabase.h).
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "host/ConsoleUi.h"
#include "host/Demo.h"
#include "host/PrintCommand.h"
#include "platform/ui/Dialogs.h"

#ifndef NF_MODULE_PATH
#define NF_MODULE_PATH "libnotasfiscais.so"
#endif

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  ui::SetDialogService(std::make_shared<nfhost::ConsoleDialogService>(std::cout));
  ui::SetModalHost(std::make_shared<nfhost::ConsoleModalHost>(std::cout));
  if (!args.empty() && args[0] == "demo")
    return host::DemoCommand(std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr,
                             NF_MODULE_PATH);
  if (!args.empty() && args[0] == "print")
    return host::PrintCommand(std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr,
                              NF_MODULE_PATH);
  std::cerr << "usage: nfhost demo [--data DIR] [--database embedded|odbc:CONNECTION]\n"
               "       nfhost print EXPORT [options]\n";
  return 2;
}
