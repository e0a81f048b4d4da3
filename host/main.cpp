// nfhost: the demo host program.
#include <cstdio>
int main(int argc, char** argv) {
  std::fprintf(stderr, "nfhost: not available yet\n");
  return 1;
}
