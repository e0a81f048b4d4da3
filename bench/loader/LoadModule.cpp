// Loads a library as the host loads the module (dlopen, RTLD_NOW |
// RTLD_LOCAL) in a process of its own, and prints how long the load took in
// microseconds: the load routine (every unit's registration and the start
// block) runs inside it. bench/soap_registration.cpp runs it.
//
//   bench_load_module LIBRARY
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  const auto end = std::chrono::steady_clock::now();
  if (!library) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  std::printf("%lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(end - start).count()));
  std::fflush(stdout);
  // Leaves without unloading: the unload is not what is measured.
  _exit(0);
}
