// Leaks the leak checker must not blame on the tests: fontconfig keeps its
// font caches for the life of the process and frees them only at FcFini,
// which cannot run safely while cairo and pango may still hold fonts.
// Every test program links this (see cmake/Folders.cmake).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
