// 24-bit BMP encoding, bottom-up rows padded to 4 bytes.
#include "tools/assetgen/bmp_writer.h"

#include <cstdio>

namespace {

// Turns a pixel array into a complete BMP byte buffer and saves byte buffers to disk. The two
// helpers store header fields low byte first at fixed offsets, so the buffer must already have its
// full size when they run. Encoding and writing are separate steps, joined only by the byte
// vector.
void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = uint8_t(v);
  out[at + 1] = uint8_t(v >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

}  // namespace

std::vector<uint8_t> EncodeBmp(const uint32_t* pixels, int width, int height) {
  // Rounds up to a multiple of 4: width 5 needs 15 bytes and gets 16.
  const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
  const size_t dataSize = stride * size_t(height);
  // The zero fill also supplies the row padding and the header fields not set below.
  std::vector<uint8_t> out(54 + dataSize, 0);
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, uint32_t(out.size()));
  Put32(out, 10, 54);                 // pixel data offset
  Put32(out, 14, 40);                 // info header size
  Put32(out, 18, uint32_t(width));
  Put32(out, 22, uint32_t(height));   // positive: bottom row first
  Put16(out, 26, 1);                  // planes
  Put16(out, 28, 24);                 // bits per pixel
  Put32(out, 34, uint32_t(dataSize));
  Put32(out, 38, 2835);               // 72 dpi
  Put32(out, 42, 2835);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = out.data() + 54 + size_t(height - 1 - y) * stride;
    const uint32_t* src = pixels + size_t(y) * size_t(width);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = uint8_t(src[x]);
      row[3 * x + 1] = uint8_t(src[x] >> 8);
      row[3 * x + 2] = uint8_t(src[x] >> 16);
    }
  }
  return out;
}

int WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  const size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
  // Buffered data may reach the disk only on closing, so a failed close counts as a failed write.
  const int closed = std::fclose(f) == 0;
  return closed && written == bytes.size() ? 1 : 0;
}
