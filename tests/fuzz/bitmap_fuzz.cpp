// Fuzzes the BMP parser: any byte string must load or be refused without a bad access, and a
// loaded picture must hold width * height readable pixels with the top byte 0.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "framework/bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bitmap bmp;
  if (bmp.LoadFromMemory(data, size)) {
    const size_t count = size_t(bmp.width) * size_t(bmp.height);
    uint32_t top = 0;
    for (size_t i = 0; i < count; ++i) top |= bmp.pixels[i] & 0xFF000000u;
    if (top != 0 || bmp.infoHeader != bmp.fileBytes + 14) std::abort();
  } else if (bmp.pixels || bmp.fileBytes) {
    std::abort();
  }
  return 0;
}
