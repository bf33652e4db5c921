// Bitmap: a 24-bit uncompressed BMP converted to 32-bit 0x00RRGGBB pixels, top row first.
//
// Pixel (x, y) is pixels[y * width + x]; the top byte of every pixel is 0. The bitmap owns
// `fileBytes` (a copy of the whole file; `infoHeader` points into it at offset 14) and
// `pixels` until Release() or destruction. Load and LoadFromMemory return 1 when the picture
// is ready and 0 otherwise; on failure nothing is held and `pixels` is null.
//
// Refused: a file shorter than the header fields read (30 bytes), type other than "BM",
// bits per pixel other than 24, negative width, negative height (top-down files),
// width * height beyond int, or pixel rows that do not fit in the file. Each stored row is
// 3 * width bytes padded to a multiple of 4, bottom row first. Height 0 (or width 0) loads
// as an empty picture.
#pragma once

#include <cstddef>
#include <cstdint>

class Bitmap {
 public:
  Bitmap() = default;
  ~Bitmap() { Release(); }
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  Bitmap(Bitmap&& other) noexcept;
  Bitmap& operator=(Bitmap&& other) noexcept;

  int Load(const char* path);                           // reads the file, then LoadFromMemory
  int LoadFromMemory(const uint8_t* data, size_t size);  // copies the bytes; never trusts the header
  void Release();                                        // frees both buffers, clears the pointers
  // Load, kept only when the picture is wantedWidth x wantedHeight: returns 1 then; otherwise
  // releases it (pixels null) and returns 0, so a picture of another size reads as missing.
  int LoadSized(const char* path, int wantedWidth, int wantedHeight);
  // LoadSized, or else a black picture of that size (no file bytes), so a missing texture
  // draws as black. Returns what LoadSized returned; pixels is null only when not even the
  // black picture's memory can be had.
  int LoadSizedOrBlack(const char* path, int wantedWidth, int wantedHeight);

  const uint8_t* infoHeader = nullptr;  // fileBytes + 14
  uint32_t* pixels = nullptr;           // width * height pixels, rows from the top
  uint8_t* fileBytes = nullptr;         // the whole file as read
  int width = 0;
  int height = 0;
};
