// EncodeBmp: a picture of 0x00RRGGBB pixels (rows from the top, no gaps) as an uncompressed
// 24-bit BMP file: 14-byte file header, 40-byte info header, rows stored bottom row first in
// blue, green, red order, each row padded with zeros to a multiple of 4 bytes.
// WriteFileBytes: writes bytes to a file; returns 1 on success, 0 on failure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> EncodeBmp(const uint32_t* pixels, int width, int height);
int WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
