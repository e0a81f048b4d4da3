// nfhost: the demo host program. Sub-commands:
//   nfhost demo [--data DIR]   open (creating and seeding on first use) the
//                              embedded database and report what it holds
#include <iostream>
#include <string>
#include <vector>

#include "host/Demo.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "demo")
    return host::DemoCommand(std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr);
  std::cerr << "usage: nfhost demo [--data DIR]\n";
  return 2;
}
