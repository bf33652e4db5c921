// Bitmap: 24-bit BMP parsing from a memory buffer; every offset is checked against its size.
#include "framework/bitmap.h"

#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "framework/file_bytes.h"

namespace {

constexpr size_t kInfoHeaderOffset = 14;
constexpr size_t kHeaderBytesRead = 30;  // up to and including bits per pixel at 28

uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Converts two's complement without an out-of-range cast: 0xFFFFFFFE has ~v = 1, giving -1 - 1 =
// -2, and 0x80000000 reaches the minimum without overflow.
int32_t ReadS32(const uint8_t* p) {
  uint32_t v = ReadU32(p);
  return v <= 0x7FFFFFFFu ? static_cast<int32_t>(v) : -static_cast<int32_t>(~v) - 1;
}

uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

// The in-class initialisers have already nulled the pointers, so the Release inside the assignment
// has nothing to free.
Bitmap::Bitmap(Bitmap&& other) noexcept { *this = std::move(other); }

// Takes over the buffers and empties the source, so each buffer is deleted once; without the self
// check, Release would free what is about to be moved.
Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
  if (this != &other) {
    Release();
    infoHeader = std::exchange(other.infoHeader, nullptr);
    pixels = std::exchange(other.pixels, nullptr);
    fileBytes = std::exchange(other.fileBytes, nullptr);
    width = std::exchange(other.width, 0);
    height = std::exchange(other.height, 0);
  }
  return *this;
}

// Leaves width and height as they were; null pixels, not a zero size, marks an empty bitmap.
void Bitmap::Release() {
  delete[] fileBytes;
  delete[] pixels;
  fileBytes = nullptr;
  pixels = nullptr;
  infoHeader = nullptr;
}

int Bitmap::Load(const char* path) {
  Release();
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, bytes)) return 0;
  return LoadFromMemory(bytes.data(), bytes.size());
}

int Bitmap::LoadSized(const char* path, int wantedWidth, int wantedHeight) {
  // Load must come first: after a failure the size fields may still describe the previous picture.
  if (Load(path) && width == wantedWidth && height == wantedHeight) return 1;
  Release();
  return 0;
}

int Bitmap::LoadSizedOrBlack(const char* path, int wantedWidth, int wantedHeight) {
  if (LoadSized(path, wantedWidth, wantedHeight)) return 1;
  // LoadSized has released everything by now, so no buffer is overwritten; the trailing () zeroes
  // the pixels.
  pixels = new (std::nothrow) uint32_t[size_t(wantedWidth) * size_t(wantedHeight)]();
  width = pixels ? wantedWidth : 0;
  height = pixels ? wantedHeight : 0;
  return 0;
}

int Bitmap::LoadFromMemory(const uint8_t* data, size_t size) {
  // Runs before data is read, so data must not point into this bitmap's own fileBytes.
  Release();
  if (!data || size < kHeaderBytesRead) return 0;
  if (data[0] != 'B' || data[1] != 'M' || ReadU16(data + 28) != 24) return 0;

  const uint64_t dataOffset = ReadU32(data + 10);
  const int32_t w = ReadS32(data + 18);
  const int32_t h = ReadS32(data + 22);
  if (w < 0 || h < 0) return 0;  // negative height: a top-down file
  const uint64_t count = uint64_t(w) * uint64_t(h);
  if (count > 0x7FFFFFFFu) return 0;

  // Stored rows: 3 * w bytes padded to 4. The bytes read end with the top row's pixels.
  const uint64_t stride = (uint64_t(w) * 3 + 3) & ~uint64_t(3);
  // The last stored row needs no padding: w = 3, h = 2 at offset 54 needs 54 + 12 + 9 = 75 bytes,
  // not 78.
  if (h > 0 && w > 0 && dataOffset + uint64_t(h - 1) * stride + uint64_t(w) * 3 > size) return 0;

  fileBytes = new (std::nothrow) uint8_t[size];
  // A count of 0 still yields a non-null pointer, so an empty picture differs from a failed load.
  pixels = new (std::nothrow) uint32_t[count];
  if (!fileBytes || !pixels) {
    Release();
    return 0;
  }
  std::memcpy(fileBytes, data, size);
  infoHeader = fileBytes + kInfoHeaderOffset;
  width = w;
  height = h;

  // Picture row i (from the top) is stored row h - 1 - i.
  if (count == 0) return 1;
  for (int i = 0; i < h; ++i) {
    const uint8_t* row = fileBytes + dataOffset + uint64_t(h - 1 - i) * stride;
    uint32_t* out = pixels + size_t(i) * size_t(w);
    // Stored bytes run blue, green, red: 01 02 03 becomes 0x00030201.
    for (int j = 0; j < w; ++j, row += 3)
      out[j] = uint32_t(row[2]) << 16 | uint32_t(row[1]) << 8 | uint32_t(row[0]);
  }
  return 1;
}
