// Writes a few small BMP files into the folder given as the argument: the fuzzer's seeds.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/bmp_builder.h"

// Builds each listed picture as a BMP in memory and writes it under its seed name. Returns 2 for a
// wrong argument count, 1 at the first file that fails, otherwise 0.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus-folder>\n", argv[0]);
    return 2;
  }
  struct Seed {
    const char* name;
    int width, height;
  } seeds[] = {{"1x1", 1, 1}, {"2x2", 2, 2}, {"3x2", 3, 2}, {"5x3", 5, 3}, {"8x1", 8, 1}, {"0x4", 0, 4}};
  for (const Seed& s : seeds) {
    std::vector<uint32_t> pixels;
    // The multiplier reaches at most 15, so no channel carries into the next: the last pixel of
    // 5x3 is 0x002D4B69. The 0x4 seed gets no pixels.
    for (int i = 0; i < s.width * s.height; ++i) pixels.push_back(0x00030507u * uint32_t(i + 1));
    const std::vector<uint8_t> file = bmp_builder::Make(s.width, s.height, pixels);
    const std::string path = std::string(argv[1]) + "/" + s.name + ".bmp";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(file.data(), 1, file.size(), f) != file.size()) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      if (f) std::fclose(f);
      return 1;
    }
    std::fclose(f);
  }
  return 0;
}
