// WritePng: writes a picture of 0x00RRGGBB pixels (rows top to bottom, no gaps) to a PNG
// file as 8-bit RGB; the top byte of each pixel is ignored. Returns 1 on success, 0 on
// failure (no pixels, a size of 0 or less, or the file could not be written).
#pragma once

#include <cstdint>

int WritePng(const char* path, const uint32_t* pixels, int width, int height);
