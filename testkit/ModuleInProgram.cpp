// Linked into the test programs that hold the module's objects themselves
// (not into testkit: a program without the module loads the library). The
// host's road loads the module by its path; in such a program that would
// bring a second copy of the module with globals of its own (LibExit in one,
// DBSync in the other), so a load of the module's library answers with the
// program, as a load of a library already loaded answers with it. Every other
// load goes on to the dynamic loader.
#include <dlfcn.h>

#include <cstring>

extern "C" void* dlopen(const char* file, int mode) {
  using Open = void* (*)(const char*, int);
  static const Open next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
  if (file && std::strcmp(file, NF_MODULE_PATH) == 0) return next(nullptr, mode);
  return next(file, mode);
}
