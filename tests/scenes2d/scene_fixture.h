// Shared pieces of the 2D scene tests: a working directory of its own with a data folder
// the test fills, and the pixel helpers the checks use.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/frame_format.h"
#include "tests/framework_core/bmp_builder.h"

// Moves the process into a fresh temporary folder with an empty "data" folder for its
// lifetime, so scenes load exactly the files a test writes there.
class DataFolder {
 public:
  DataFolder() {
    char pattern[] = "/tmp/scenes2d_XXXXXX";
    const char* made = mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    folder_ = made ? made : "/tmp";
    previous_ = std::filesystem::current_path();
    std::filesystem::create_directory(folder_ / "data");
    std::filesystem::current_path(folder_);
  }
  ~DataFolder() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

  void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(folder_ / "data" / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // A picture of `width` x `height` pixels, top row first, as "data/<name>".
  void WritePicture(const std::string& name, int width, int height,
                    const std::vector<uint32_t>& pixels) {
    WriteBytes(name, bmp_builder::Make(width, height, pixels));
  }

 private:
  std::filesystem::path folder_, previous_;
};

inline uint32_t Red(uint32_t p) { return (p >> 16) & 0xFF; }
inline uint32_t Green(uint32_t p) { return (p >> 8) & 0xFF; }
inline uint32_t Blue(uint32_t p) { return p & 0xFF; }

// A frame-sized picture of scattered coloured specks over a dark gradient: enough structure
// for every blur sample to matter.
inline std::vector<uint32_t> SpeckledPicture(uint32_t seed) {
  std::vector<uint32_t> p(kFramePixels);
  for (int y = 0; y < kFrameHeight; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) {
      seed = seed * 1664525u + 1013904223u;
      uint32_t v = uint32_t(x / 4) << 8 | uint32_t(y / 4);
      if ((seed >> 24) < 12) v = seed & 0xFFFFFF;
      p[size_t(y) * kFrameWidth + size_t(x)] = v;
    }
  }
  return p;
}
