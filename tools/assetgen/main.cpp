// assetgen's command line: the usage below. Nothing starting with '-' is taken as a folder or
// file name (write ./-name for one that does), nor an empty name (it would write to /data);
// --help prints the usage and --version the version to standard output and exit 0; anything
// else it cannot take prints the problem and the usage to standard error and exits 2. A
// failed write exits 1.
#include <cstdio>
#include <cstring>

#include "resources/version.h"
#include "tools/assetgen/asset_pack.h"

namespace {

const char kUsage[] =
    "usage: assetgen <outdir>                          write the asset pack into outdir/data\n"
    "                                                  and outdir/music\n"
    "       assetgen --contact-sheet <outdir> <png>    the same, then one PNG of every picture\n"
    "       assetgen --help                            this text\n"
    "       assetgen --version                         the version\n";

bool IsName(const char* arg) { return arg[0] != '\0' && arg[0] != '-'; }

int Refuse(const char* problem, const char* arg) {
  std::fprintf(stderr, "assetgen: %s: '%s'\n%s", problem, arg, kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const char* first = argv[1];
  if (std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (std::strcmp(first, "--version") == 0) {
    if (argc != 2) return Refuse("--version takes nothing more, got", argv[2]);
    std::puts("assetgen " TESSARIN_VERSION);
    return 0;
  }
  if (std::strcmp(first, "--contact-sheet") == 0) {
    if (argc != 4) return Refuse("--contact-sheet takes a folder and a PNG file", first);
    for (int i = 2; i < 4; ++i) {
      if (!IsName(argv[i])) return Refuse("expected a name", argv[i]);
    }
    if (!WriteAssetPack(argv[2])) return 1;
    return WriteContactSheet(argv[3]) ? 0 : 1;
  }
  if (!IsName(first)) return Refuse(first[0] ? "unknown option" : "expected a name", first);
  if (argc != 2) return Refuse("one output folder expected, got also", argv[2]);
  return WriteAssetPack(first) ? 0 : 1;
}
