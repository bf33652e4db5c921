// assetgen <outdir>: writes the asset pack into outdir/data and outdir/music.
// assetgen --contact-sheet <outdir> <png>: writes the pack, then one PNG of every picture.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/assetgen/asset_pack.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--contact-sheet") != 0) return WriteAssetPack(argv[1]) ? 0 : 1;
  if (argc == 4 && std::strcmp(argv[1], "--contact-sheet") == 0) {
    if (!WriteAssetPack(argv[2])) return 1;
    return WriteContactSheet(argv[3]) ? 0 : 1;
  }
  std::fprintf(stderr, "usage: assetgen <outdir>\n       assetgen --contact-sheet <outdir> <png>\n");
  return 2;
}
