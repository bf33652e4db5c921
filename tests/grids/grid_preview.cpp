// Draws each block-grid effect with a generated texture, writes the frames as PNG files into
// the folder given as the first argument (default: the working directory) and prints how long
// a trace and a fill take.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "blockgrid/block_grid.h"
#include "engine3d/camera.h"
#include "engine3d/math3d.h"
#include "framework/frame_format.h"
#include "framework/png_image.h"

namespace {

// Checkerboard of 32-texel squares with a colour ramp, thin lines every 64 texels and a
// marker square in the corner, so direction, scale and wrapping show.
std::vector<uint32_t> TestTexture(uint32_t tint) {
  std::vector<uint32_t> texture(65536);
  for (uint32_t y = 0; y < 256; ++y) {
    for (uint32_t x = 0; x < 256; ++x) {
      uint32_t p = (((x >> 5) ^ (y >> 5)) & 1) ? 0x00303030u : (x << 16) | (y << 8) | 0x80u;
      if (x % 64 == 0 || y % 64 == 0) p = 0x00FFFFFFu;
      if (x < 24 && y < 24) p = 0x00FF0000u;
      texture[y * 256 + x] = p ^ tint;
    }
  }
  return texture;
}

template <typename Fn>
double MicrosecondsPerCall(Fn fn) {
  const int calls = 200;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) fn();
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::micro>(end - start).count() / calls;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : ".";
  BuildTrigTables();
  const std::vector<uint32_t> front = TestTexture(0), back = TestTexture(0x00406080);
  std::vector<uint32_t> frame(kFramePixels, 0);
  auto grid = std::make_unique<BlockGrid>();
  int ok = 1;
  auto write = [&](const char* name) {
    ok &= WritePng((folder + "/" + name).c_str(), frame.data(), kFrameWidth, kFrameHeight);
  };

  grid->TracePlane(3.0f, 0.2f);
  grid->DrawPlane(front.data(), back.data(), frame.data(), 0);
  write("grid_plane_sway.png");
  grid->TracePlane(3.0f, 0.01f);
  grid->DrawPlane(front.data(), back.data(), frame.data(), 0);
  write("grid_plane_level.png");
  std::printf("TracePlane %.1f us, DrawPlane %.1f us\n",
              MicrosecondsPerCall([&] { grid->TracePlane(3.0f, 0.2f); }),
              MicrosecondsPerCall(
                  [&] { grid->DrawPlane(front.data(), back.data(), frame.data(), 1); }));

  grid->TraceTunnel(3.0f, 0.5f);
  grid->DrawTunnel(front.data(), frame.data(), 0);
  write("grid_tunnel.png");
  std::printf("TraceTunnel %.1f us, DrawTunnel %.1f us\n",
              MicrosecondsPerCall([&] { grid->TraceTunnel(3.0f, 0.5f); }),
              MicrosecondsPerCall([&] { grid->DrawTunnel(front.data(), frame.data(), 0); }));

  // Sky first, then the floor over it, seen from above the plane looking slightly down.
  auto floor = std::make_unique<BlockGrid>();
  Camera camera;
  camera.focal = 160.0f;
  camera.eye = {40.0f, -60.0f, -200.0f};
  camera.lookAt = {0.0f, -20.0f, 0.0f};
  UpdateCamera(camera);
  std::fill(frame.begin(), frame.end(), 0x00FF00FFu);  // magenta shows pixels left undrawn
  grid->TraceSky(camera);
  grid->DrawSky(back.data(), frame.data());
  write("grid_sky.png");
  floor->TraceFloor(camera);
  floor->DrawFloor(front.data(), frame.data());
  write("grid_sky_floor.png");
  std::printf("TraceSky %.1f us, DrawSky %.1f us, TraceFloor %.1f us, DrawFloor %.1f us\n",
              MicrosecondsPerCall([&] { grid->TraceSky(camera); }),
              MicrosecondsPerCall([&] { grid->DrawSky(back.data(), frame.data()); }),
              MicrosecondsPerCall([&] { floor->TraceFloor(camera); }),
              MicrosecondsPerCall([&] { floor->DrawFloor(front.data(), frame.data()); }));
  return ok ? 0 : 1;
}
