// Shared pieces of the 2D and 3D scene tests: a working directory of its own with a data
// folder the test fills, a runner that feeds a scene a list of frames, and the pixel helpers
// the checks use.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/frame_format.h"
#include "framework/frame_surface.h"
#include "tests/support/bmp_builder.h"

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

// One frame of a scene run: the music position and the clock.
struct Step {
  int order, row, ticks;
};

// Creates the scene on `surface`, runs its Proc once per step (transition word 64, scene index
// 0 to start) and hands each finished frame to `check`.
template <typename SceneType>
void RunScene(FrameSurface& surface, const std::vector<Step>& steps,
              const std::function<void(const uint32_t*, const Step&)>& check) {
  auto scene = std::make_unique<SceneType>(surface);
  uint8_t sceneIndex = 0;
  int word = 64;
  for (const Step& s : steps) {
    scene->Proc(s.row, s.order, 0.0f, s.ticks, &sceneIndex, &word);
    check(surface.Pixels(), s);
  }
}

using Runner = void (*)(FrameSurface&, const std::vector<Step>&,
                        const std::function<void(const uint32_t*, const Step&)>&);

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
