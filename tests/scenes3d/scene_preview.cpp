// Runs scene 6 on the asset pack of the working folder (data/) and writes chosen frames as PNG
// files into the folder given as the first argument (default: the working directory): the
// blob and the sphere views at a few ticks, a shaken frame and a text-overlay frame.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "framework/frame_format.h"
#include "framework/frame_surface.h"
#include "framework/png_image.h"
#include "raster/random.h"
#include "scenes/metaball_scene.h"

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : ".";
  FrameSurface surface;
  auto scene = std::make_unique<MetaballScene>(surface);
  const struct {
    const char* name;
    int order, row, ticks;
  } frames[] = {
      {"scene6_blob_0.png", 19, 10, 0},         {"scene6_blob_1234.png", 19, 10, 1234},
      {"scene6_blob_5000.png", 23, 20, 5000},   {"scene6_sphere_0.png", 19, 40, 0},
      {"scene6_sphere_1234.png", 19, 40, 1234}, {"scene6_sphere_5000.png", 23, 40, 5000},
      {"scene6_sphere_shake.png", 19, 45, 700}, {"scene6_blob_burst.png", 19, 10, 320},
      {"scene6_alternate_49.png", 25, 49, 9000}, {"scene6_alternate_50.png", 25, 50, 9001},
  };
  int ok = 1;
  for (const auto& f : frames) {
    uint8_t sceneIndex = 6;
    int word = 64;
    scene->Proc(f.row, f.order, 0.0f, f.ticks, &sceneIndex, &word);
    ok &= WritePng((folder + "/" + f.name).c_str(), surface.Pixels(), kFrameWidth, kFrameHeight);
    std::printf("%s: blob %d triangles, sphere %d triangles\n", f.name,
                scene->metaballs.triangleCount, scene->sphere ? scene->sphere->triangleCount : 0);
  }
  return ok ? 0 : 1;
}
