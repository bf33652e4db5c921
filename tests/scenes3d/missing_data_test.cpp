// Scenes 1, 3 and 4 with pictures and models that are missing, of the wrong size or not
// files of their kind: every branch of each timeline runs (the sanitizer build shows any
// read outside an array) and the frame is the grey distance shade alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine3d/math3d.h"
#include "framework/frame_surface.h"
#include "scenes/object_flight_scene.h"
#include "scenes/swaying_plane_scene.h"
#include "scenes/tunnel_scene.h"
#include "tests/support/scene3d_fixture.h"

namespace {

// Both ends are included: Numbered("m", 1, 4, ".3ds") gives m1.3ds to m4.3ds. A first above last
// gives an empty list.
std::vector<std::string> Numbered(const char* stem, int first, int last, const char* ext) {
  std::vector<std::string> names;
  for (int k = first; k <= last; ++k) names.push_back(stem + std::to_string(k) + ext);
  return names;
}

TEST(MissingData, ScenesShowTheShadeAloneAndReadNothingOutside) {
  // A plain TEST has no fixture SetUp to build the tables, so this has to come before the first
  // scene runs.
  BuildTrigTables();
  std::vector<std::string> flightFiles = {"field1.bmp", "field2.bmp", "sphere2.bmp", "prg.bmp",
                                          "title3.bmp", "data.3ds"};
  std::vector<std::string> tunnelFiles = {"field3.bmp", "flare.bmp", "face.bmp", "face2.bmp",
                                          "sphere.bmp"};
  for (const std::string& name : Numbered("tipo", 1, 10, ".bmp")) {
    flightFiles.push_back(name);
    tunnelFiles.push_back(name);
  }
  for (const std::string& name : Numbered("m", 1, 4, ".3ds")) tunnelFiles.push_back(name);

  struct SceneCase {
    const char* name;
    // Holds one instantiation of RunScene, which lets scenes of different types go through the
    // same loop below.
    Runner run;
    std::vector<std::string> files;
    std::vector<Step> steps;  // every branch of the timeline, with gaps that respawn captions
  } scenes[] = {
      {"swaying plane",
       RunScene<SwayingPlaneScene>,
       {"field1.bmp", "field2.bmp", "pim1.bmp", "pim2.bmp", "ux1.bmp", "ux2.bmp", "wertal1.bmp",
        "wertal2.bmp"},
       {{2, 0, 100}, {2, 13, 130}, {3, 5, 160}, {3, 6, 161}, {4, 5, 190}, {4, 6, 191},
        {5, 5, 220}, {5, 40, 250}, {5, 50, 280}, {5, 56, 300}}},
      {"object flight",
       RunScene<ObjectFlightScene>,
       flightFiles,
       {{8, 0, 100}, {8, 13, 110}, {9, 0, 200}, {10, 0, 210}, {10, 6, 300}, {11, 48, 310},
        {11, 49, 400}, {11, 53, 401}, {12, 0, 500}}},
      {"tunnel",
       RunScene<TunnelScene>,
       tunnelFiles,
       {{12, 0, 100}, {12, 13, 110}, {13, 0, 200}, {14, 0, 210}, {14, 6, 300}, {15, 0, 310},
        {15, 30, 400}, {16, 0, 410}, {16, 10, 420}, {17, 0, 430}, {17, 40, 500},
        {17, 56, 510}, {17, 60, 520}}},
  };
  // Opens with the two letters of a real bitmap, so a check of those alone lets it through, yet
  // its 12 bytes end before the 14-byte BMP file header does.
  const std::vector<uint8_t> notAFile = {'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const char* folders[] = {"missing", "8 x 8", "not a file of its kind"};
  FrameSurface surface;
  for (const SceneCase& sc : scenes) {
    for (const char* folder : folders) {
      // Declared inside the loop so that files written for one pairing don't carry over to the
      // next; in the "missing" round it gets none.
      DataFolder own;
      for (const std::string& file : sc.files) {
        // The length test comes first because size() - 4 is unsigned and would wrap on a shorter
        // name. For "data.3ds" the comparison starts at index 4.
        const bool model = file.size() > 4 && file.compare(file.size() - 4, 4, ".3ds") == 0;
        if (std::string(folder) == "8 x 8" && !model) {
          // Red 255, green 128 and blue 0 differ, so a pixel of this picture copied to the frame
          // wouldn't be grey.
          own.WritePicture(file, 8, 8, Solid(8, 8, 0x00FF8000u));
        } else if (std::string(folder) != "missing") {
          // Models also land here in the "8 x 8" round, since a picture size means nothing for
          // them.
          own.WriteBytes(file, notAFile);
        }
      }
      std::fill_n(surface.Pixels(), kFramePixels, 0x00FFFFFFu);
      sc.run(surface, sc.steps, [&](const uint32_t* frame, const Step& s) {
        for (int i = 0; i < kFramePixels; ++i) {
          // A failed ASSERT returns from this lambda only, so one bad pixel ends the check of that
          // frame while the remaining scenes and folders still run.
          ASSERT_TRUE(IsGrey(frame[i]))
              << sc.name << ", " << folder << ", order " << s.order << " row " << s.row
              << ": pixel " << i << " is " << std::hex << frame[i];
        }
      });
    }
  }
}

}  // namespace
