// WritePng through stb_image_write; the one translation unit holding its implementation.
#include "framework/png_image.h"

#include <cstddef>
#include <vector>

#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Weverything"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// Unpacks each pixel into three bytes in a temporary buffer and hands that to stb_image_write,
// turning its result into 1 or 0.
int WritePng(const char* path, const uint32_t* pixels, int width, int height) {
  if (!path || !pixels || width <= 0 || height <= 0) return 0;
  // Multiplied as size_t rather than int. Even a width of 2^28 gives a row stride of 805306368
  // bytes, which still fits the int passed below.
  if (size_t(width) * size_t(height) > size_t(1) << 28) return 0;
  std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
  for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i) {
    uint32_t p = pixels[i];
    // Shifts make the byte order the same on any host: 0x00112233 becomes 11, 22, 33.
    rgb[3 * i] = uint8_t(p >> 16);
    rgb[3 * i + 1] = uint8_t(p >> 8);
    rgb[3 * i + 2] = uint8_t(p);
  }
  return stbi_write_png(path, width, height, 3, rgb.data(), width * 3) ? 1 : 0;
}
