// Scenes 0, 2 and 5 against their effects and random draws, and all four 2D scenes with
// pictures that are missing, of the wrong size or not pictures at all.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine3d/math3d.h"
#include "framework/frame_surface.h"
#include "raster/random.h"
#include "scenes/face_burst_scene.h"
#include "scenes/logo_rays_scene.h"
#include "scenes/radial_blur.h"
#include "scenes/rotozoom_scene.h"
#include "scenes/title_scene.h"
#include "tests/support/scene_fixture.h"

namespace {

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildTrigTables(); }
  DataFolder data;
  FrameSurface surface;
  uint8_t sceneIndex = 0;
  int word = 64;
};

TEST_F(SceneTest, LogoRaysCentreFollowsTicks) {
  const std::vector<uint32_t> logo = SpeckledPicture(11);
  data.WritePicture("team.bmp", kFrameWidth, kFrameHeight, logo);
  struct Case {
    int ticks, dx, dy;  // centre (160 - dx, 120 - dy)
  } cases[] = {
      {0, 20, 100},   // sine 0, cosine 1
      {105, 99, 20},  // table index 1026: sine 0.999995, cosine -0.0031
      {300, -58, 4},  // table index 2933: sine -0.977, cosine -0.212
      {4108, -54, 47},  // the angle taken in double precision would give dy 48
  };
  for (const Case& c : cases) {
    auto scene = std::make_unique<LogoRaysScene>(surface);
    auto blur = std::make_unique<RadialBlur>();
    blur->Reset(logo.data());
    std::vector<uint32_t> expected(kFramePixels);
    blur->target = expected.data();
    for (int frame = 0; frame < 2; ++frame) {
      scene->Proc(20, 1, 0.0f, c.ticks, &sceneIndex, &word);
      blur->Render(c.dx, c.dy, 1);
      ASSERT_TRUE(std::equal(expected.begin(), expected.end(), surface.Pixels()))
          << "ticks " << c.ticks << " frame " << frame;
    }
  }
}

TEST_F(SceneTest, FaceBurstGrowsFromTheFaceWithoutFading) {
  const std::vector<uint32_t> face = SpeckledPicture(5);
  data.WritePicture("face.bmp", kFrameWidth, kFrameHeight, face);
  auto scene = std::make_unique<FaceBurstScene>(surface);
  auto blur = std::make_unique<RadialBlur>();
  blur->Reset(face.data());
  std::vector<uint32_t> expected(kFramePixels);
  blur->target = expected.data();
  for (int frame = 0; frame < 4; ++frame) {
    scene->Proc(56 + frame, 17, 0.0f, 9000 + frame, &sceneIndex, &word);
    blur->Render(0, 0, 0);
    const uint32_t* shown = surface.Pixels();
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), shown)) << "frame " << frame;
    int grown = 0;
    for (int i = 0; i < kFramePixels; ++i) {
      ASSERT_GE(shown[i], face[i]) << "pixel " << i;  // whole-number comparison
      grown += shown[i] != face[i];
    }
    EXPECT_GT(grown, 0) << "frame " << frame;
  }
}

// The generator's state after `draws` more draws from `state`.
uint32_t Advance(uint32_t state, int draws) {
  for (int i = 0; i < draws; ++i) state = state * 214013u + 2531011u;
  return state;
}

TEST_F(SceneTest, TitleBurstFramesAndTheirRandomDraws) {
  // A black title, a red caption for normal frames and a blue one for bursts.
  data.WritePicture("tessarin.bmp", kFrameWidth, kFrameHeight,
                    std::vector<uint32_t>(kFramePixels, 0));
  data.WritePicture("title1.bmp", 240, 37, std::vector<uint32_t>(240 * 37, 0x00FF0000u));
  data.WritePicture("title2.bmp", 240, 37, std::vector<uint32_t>(240 * 37, 0x000000FFu));
  auto scene = std::make_unique<TitleScene>(surface);
  struct Case {
    int ticks;
    bool burst;
  } cases[] = {{75, false}, {76, true}, {85, true}, {86, false}, {156, true}, {166, false}};
  for (const Case& c : cases) {
    const uint32_t start = 1000u + uint32_t(c.ticks);
    int draws = kFramePixels;  // grain: one per pixel, none by the scene
    if (c.burst) {
      // One draw for the level, then per chosen row one for the row and one per pixel.
      const uint32_t first = Advance(start, 1);
      const int level = int((first >> 16) & 0x7FFF) % 255;
      ASSERT_NE(level, 0) << "pick another start state";
      int lines = 0;
      if (240 / level > 0) {
        for (int y = 0; y < 240; ++y) lines += y % (240 / level) == 0;
      }
      draws = 1 + lines * 321;
    }
    std::fill_n(surface.Pixels(), kFramePixels, 0x00123456u);
    SetDemoRandState(start);
    scene->Proc(10, 7, 0.0f, c.ticks, &sceneIndex, &word);
    EXPECT_EQ(DemoRandState(), Advance(start, draws)) << "ticks " << c.ticks;

    // The title replaced the whole frame and the noise is grey; the caption of the frame's
    // kind shows through it (its channel at 254 or more, the noise at most 100 or 128).
    const uint32_t* frame = surface.Pixels();
    for (int y = 0; y < kFrameHeight; ++y) {
      for (int x = 0; x < kFrameWidth; ++x) {
        const uint32_t p = frame[y * kFrameWidth + x];
        if (x >= 70 && x < 310 && y >= 200 && y < 237) {
          // Noise lines may hit a row more than once, so a burst's red can catch up.
          const bool shown = c.burst ? Blue(p) >= 254 && Blue(p) >= Red(p)
                                     : Red(p) >= 254 && Red(p) > Blue(p);
          ASSERT_TRUE(shown) << "ticks " << c.ticks << " at " << x << ", " << y;
        } else {
          ASSERT_TRUE(Red(p) == Green(p) && Green(p) == Blue(p))
              << "ticks " << c.ticks << " at " << x << ", " << y;
        }
      }
    }
  }
}

// One Proc call of a fresh scene at a song position: what it leaves in the transition word
// and the scene index.
template <typename SceneType>
void ProcOnce(FrameSurface& surface, int order, int row, uint8_t* sceneIndex, int* word) {
  auto scene = std::make_unique<SceneType>(surface);
  scene->Proc(row, order, 0.0f, 500, sceneIndex, word);
}

TEST_F(SceneTest, TimelineWordsAndHandOverByOrderAndRow) {
  using Proc = void (*)(FrameSurface&, int, int, uint8_t*, int*);
  const Proc logo = ProcOnce<LogoRaysScene>, title = ProcOnce<TitleScene>,
             burst = ProcOnce<FaceBurstScene>, roto = ProcOnce<RotozoomScene>;
  struct Case {
    Proc proc;
    int own, order, row, wordIn, wordOut, indexOut;
  } cases[] = {
      // Scene 0: rows 0 and 1 restart the fade from black, row 13 flips the hold, order 1 is
      // silent, any row of order 2 hands over with the cross-fade.
      {logo, 0, 0, 0, 64, 0x1102, 0},
      {logo, 0, 0, 1, 0x1002, 0x1102, 0},
      {logo, 0, 0, 2, 0x1002, 0x1002, 0},
      {logo, 0, 0, 13, 0x1002, 0x0002, 0},
      {logo, 0, 0, 13, 64, 0x1040, 0},
      {logo, 0, 0, 14, 0x1002, 0x1002, 0},
      {logo, 0, 1, 0, 0x1002, 0x1002, 0},
      {logo, 0, 1, 13, 0x1002, 0x1002, 0},
      {logo, 0, 2, 0, 64, 0x1210, 1},
      {logo, 0, 2, 37, 64, 0x1210, 1},
      // Scene 2: rows 0 and 1 of order 6 flip the hold, order 7 is silent, order 8 and later
      // start scene 3 with a fade in from white.
      {title, 2, 5, 56, 0x1001, 0x1001, 2},
      {title, 2, 6, 0, 0x1001, 0x0001, 2},
      {title, 2, 6, 1, 0x0001, 0x1001, 2},
      {title, 2, 6, 2, 0x1001, 0x1001, 2},
      {title, 2, 7, 0, 0x1001, 0x1001, 2},
      {title, 2, 7, 1, 0x1001, 0x1001, 2},
      {title, 2, 8, 0, 64, 0x1101, 3},
      {title, 2, 9, 20, 64, 0x1101, 3},
      // Scene 5: from order 17 on, rows up to 57 hold the fade to white at full picture, 58 to
      // 62 write nothing, 63 hands over to scene 6.
      {burst, 5, 16, 40, 64, 64, 5},
      {burst, 5, 17, 56, 64, 0x1801, 5},
      {burst, 5, 17, 57, 0x1001, 0x1801, 5},
      {burst, 5, 17, 58, 0x1001, 0x1001, 5},
      {burst, 5, 17, 62, 0x1001, 0x1001, 5},
      {burst, 5, 17, 63, 0x1001, 0x1101, 6},
      {burst, 5, 18, 0, 64, 0x1801, 5},
      // Scene 7: row 13 of order 26 flips the hold, order 27 is silent; from order 28 on rows
      // up to 48 hold the fade to black, 49 to 61 write nothing, 62 ends the demo.
      {roto, 7, 26, 12, 0x1001, 0x1001, 7},
      {roto, 7, 26, 13, 0x1001, 0x0001, 7},
      {roto, 7, 27, 13, 0x1001, 0x1001, 7},
      {roto, 7, 27, 63, 0x1001, 0x1001, 7},
      {roto, 7, 28, 0, 0x1001, 0x1202, 7},
      {roto, 7, 28, 48, 0x1002, 0x1202, 7},
      {roto, 7, 28, 49, 0x1002, 0x1002, 7},
      {roto, 7, 28, 61, 0x1002, 0x1002, 7},
      {roto, 7, 28, 62, 0x1002, 0x1002, 8},
      {roto, 7, 29, 0, 64, 0x1202, 7},
  };
  for (const Case& c : cases) {
    uint8_t index = uint8_t(c.own);
    int word = c.wordIn;
    c.proc(surface, c.order, c.row, &index, &word);
    EXPECT_EQ(word, c.wordOut) << "scene " << c.own << " at " << c.order << "/" << c.row;
    EXPECT_EQ(index, c.indexOut) << "scene " << c.own << " at " << c.order << "/" << c.row;
  }
}

TEST_F(SceneTest, UnusablePicturesGiveBlackOrPlainNoise) {
  struct SceneCase {
    const char* name;
    Runner run;
    std::vector<std::string> files;
    std::vector<Step> steps;
    bool grey;  // plain noise over black instead of black
  } scenes[] = {
      {"logo rays",
       RunScene<LogoRaysScene>,
       {"team.bmp"},
       {{0, 0, 0}, {0, 5, 105}, {1, 9, 400}},
       false},
      {"title",
       RunScene<TitleScene>,
       {"tessarin.bmp", "title1.bmp", "title2.bmp"},
       {{5, 56, 70}, {6, 0, 76}, {7, 1, 90}, {7, 2, 160}},
       true},
      {"face burst", RunScene<FaceBurstScene>, {"face.bmp"}, {{17, 56, 10}, {17, 60, 11}}, false},
      {"rotozoom",
       RunScene<RotozoomScene>,
       {"imgdist.bmp"},
       {{26, 0, 100}, {27, 3, 150}, {28, 10, 200}, {28, 11, 201}},
       false},
  };
  const std::vector<uint8_t> notABitmap = {'B', 'A', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const char* folders[] = {"missing", "8 x 8", "not a bitmap"};
  for (const SceneCase& sc : scenes) {
    for (const char* folder : folders) {
      DataFolder own;
      for (const std::string& file : sc.files) {
        if (std::string(folder) == "8 x 8") {
          own.WritePicture(file, 8, 8, std::vector<uint32_t>(64, 0x00FFFFFFu));
        } else if (std::string(folder) == "not a bitmap") {
          own.WriteBytes(file, notABitmap);
        }
      }
      std::fill_n(surface.Pixels(), kFramePixels, 0x00FFFFFFu);
      sc.run(surface, sc.steps, [&](const uint32_t* frame, const Step& s) {
        for (int i = 0; i < kFramePixels; ++i) {
          const uint32_t p = frame[i];
          const bool ok = sc.grey ? (Red(p) == Green(p) && Green(p) == Blue(p))
                                  : (p & 0xFFFFFFu) == 0;
          ASSERT_TRUE(ok) << sc.name << ", " << folder << ", order " << s.order << " row "
                          << s.row << ": pixel " << i << " is " << std::hex << p;
        }
      });
    }
  }
}

}  // namespace
