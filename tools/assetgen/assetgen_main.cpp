// assetgen OUTDIR ASSETSDIR: draws both palettes and every picture of the game into OUTDIR.
#include <cstdio>
#include <string>

#include "assetgen.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: assetgen OUTDIR ASSETSDIR\n");
    return 1;
  }
  std::string error;
  if (!GenerateAssets(argv[1], argv[2], error)) {
    std::fprintf(stderr, "assetgen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
