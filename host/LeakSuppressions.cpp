// Leaks the leak checker must not blame on nfhost or the tests: fontconfig
// keeps its font caches for the life of the process and frees them only at
// FcFini, which cannot run safely while cairo and pango may still hold fonts.
// nfhost and every test program link this (CMakeLists.txt,
// cmake/Folders.cmake).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
