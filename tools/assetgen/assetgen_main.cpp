// assetgen OUTDIR ASSETSDIR: draws both palettes and every picture of the game into OUTDIR.
// assetgen --icon SIZE FILE: paints the desktop icon, SIZE x SIZE, as a PNG.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app_icon.h"
#include "assetgen.h"

int main(int argc, char** argv) {
  std::string error;
  if (argc == 4 && std::string(argv[1]) == "--icon") {
    char* end = nullptr;
    const long size = std::strtol(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' ||
        !art::WriteAppIcon(argv[3], static_cast<int>(size < 0 || size > 100000 ? 0 : size),
                           error)) {
      std::fprintf(stderr, "assetgen: %s\n", error.empty() ? "bad icon size" : error.c_str());
      return 1;
    }
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: assetgen OUTDIR ASSETSDIR\n       assetgen --icon SIZE FILE.png\n");
    return 1;
  }
  if (!GenerateAssets(argv[1], argv[2], error)) {
    std::fprintf(stderr, "assetgen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
