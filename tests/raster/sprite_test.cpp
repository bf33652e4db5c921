// ScrollBlit, StretchBlit and ClampToFrame.
#include <cstdint>
#include <vector>

#include "raster/blend.h"
#include "tests/raster/raster_fixture.h"

using SpriteTest = RasterFixture;

TEST(ClampToFrame, ClampsEachCoordinateIntoTheFrame) {
  struct Case {
    int x, y, cx, cy;
  } cases[] = {
      {-5, -1, 0, 0}, {0, 0, 0, 0}, {319, 239, 319, 239}, {320, 240, 319, 239},
      {1000, 5, 319, 5}, {7, 100000, 7, 239}, {INT32_MIN, INT32_MAX, 0, 239},
  };
  for (const Case& c : cases) {
    int x = c.x, y = c.y;
    ClampToFrame(x, y);
    EXPECT_EQ(x, c.cx) << c.x;
    EXPECT_EQ(y, c.cy) << c.y;
  }
}

namespace {

// w x h picture whose pixel (x, y) is ((y + 1) << 8) | (x + 1): never 0, never transparent.
std::vector<uint32_t> Numbered(int w, int h) {
  std::vector<uint32_t> p(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p[size_t(y) * size_t(w) + size_t(x)] = uint32_t((y + 1) << 8 | (x + 1));
  return p;
}

uint32_t PicturePixel(int x, int y) { return uint32_t((y + 1) << 8 | (x + 1)); }

}  // namespace

TEST_F(SpriteTest, ScrollBlitEntersAtTheBottomAndIsCutAtTheTop) {
  UseSource(Numbered(120, 240));
  std::fill(frame.begin(), frame.end(), 0u);
  // Upwards by 4 per call; copy mode so each frame shows exactly one picture placement.
  rt.ScrollBlit(0, 240, 4, 0, 0x101, 0, 120, 240);  // first call already moves: Y = 236
  EXPECT_EQ(At(0, 235), 0u);
  for (int r = 0; r < 4; ++r) EXPECT_EQ(At(5, 236 + r), PicturePixel(5, r));
  EXPECT_EQ(At(120, 236), 0u);  // nothing right of the picture

  for (int call = 2; call <= 61; ++call) rt.ScrollBlit(999, 999, 4, 0, 0x101, 0, 120, 240);
  // Y = 240 - 61 * 4 = -4: picture rows 4.. from frame row 0, through row 239 (picture row 243
  // does not exist: the last drawn picture row is 239 at frame row 235).
  EXPECT_EQ(At(7, 0), PicturePixel(7, 4));
  EXPECT_EQ(At(7, 235), PicturePixel(7, 239));
  EXPECT_EQ(At(7, 236), PicturePixel(7, 236));  // left from the call before, at Y = 0
}

TEST_F(SpriteTest, ScrollBlitAddsWithTheFlagsBlend) {
  UseSource(std::vector<uint32_t>(120 * 240, 0x00020202));
  std::fill(frame.begin(), frame.end(), 0u);
  rt.ScrollBlit(0, 240, 4, 0, 0x102, 0, 120, 240);
  rt.ScrollBlit(0, 240, 4, 0, 0x102, 0, 120, 240);  // Y = 232: rows 236..239 get added twice
  EXPECT_EQ(At(0, 231), 0u);
  EXPECT_EQ(At(0, 232), 0xFF020202u);
  EXPECT_EQ(At(119, 239), 0xFF040404u);
}

TEST_F(SpriteTest, ScrollPositionIsSharedButLatchedPerTarget) {
  UseSource({0x00000011});
  RasterTarget other;
  other.target = frame.data();
  other.source = picture.data();
  rt.ScrollBlit(10, 100, 0, 0, 1, 0, 1, 1);     // latches (10, 100)
  other.ScrollBlit(20, 50, 0, 0, 1, 0, 1, 1);   // latches anew: (20, 50)
  EXPECT_EQ(At(10, 100), 0x11u);
  EXPECT_EQ(At(20, 50), 0x11u);
  UseSource({0x00000022});
  rt.source = picture.data();
  rt.ScrollBlit(10, 100, 3, 0, 1, 0, 1, 1);  // moves the shared position down to (20, 53)
  EXPECT_EQ(At(20, 53), 0x22u);
  EXPECT_EQ(At(10, 103), kBackground);
}

TEST_F(SpriteTest, ScrollBlitClampsColumnsAndPicksTheFirstModeBit) {
  UseSource({0x00000001, 0x00000002, 0x00000003, 0x00000004});
  // Starting at column -2: picture columns 0, 1, 2 all land on column 0, one after another.
  rt.ScrollBlit(-2, 5, 0, 0, 0x01, 0, 4, 1);
  EXPECT_EQ(At(0, 5), 3u);
  EXPECT_EQ(At(1, 5), 4u);

  // Starting at column 317: picture columns 2, 3 and 4 land on column 319, the keyed 0 of
  // column 4 drawing nothing.
  UseSource({0x00000001, 0x00000002, 0x00000003, 0x00000004, 0x00000000});
  RasterTarget right;
  right.target = frame.data();
  right.source = picture.data();
  right.ScrollBlit(317, 7, 0, 0, 0x01, 0, 5, 1);
  EXPECT_EQ(At(317, 7), 1u);
  EXPECT_EQ(At(318, 7), 2u);
  EXPECT_EQ(At(319, 7), 4u);
  EXPECT_EQ(At(0, 8), kBackground);  // no wrap into the next row
  UseSource({0x00000001, 0x00000002, 0x00000003, 0x00000004});

  // Add (2) before mix (16); no mode bit: nothing drawn, but the position still moves.
  RasterTarget a;
  a.target = frame.data();
  a.source = picture.data();
  At(0, 10) = 0;
  a.ScrollBlit(0, 10, 0, 0, 0x12, 0, 1, 1);
  EXPECT_EQ(At(0, 10), 0xFF000000u);
  a.ScrollBlit(0, 0, 5, 0, 0x100, 0, 1, 1);  // no blend: Y 10 -> 5, nothing drawn
  EXPECT_EQ(At(0, 5), 3u);
  a.ScrollBlit(0, 0, 0, 0, 0x01, 0, 1, 1);
  EXPECT_EQ(At(0, 5), 1u);
}

TEST_F(SpriteTest, StretchBlitSteppingRoundsHalvesToEven) {
  UseSource(Numbered(80, 40));
  rt.StretchBlit(0, 0, 0, 40, 40, 1, 0, 80, 40);
  const int head[] = {0, 0, 1, 2, 2, 2, 3, 4, 4, 4, 5, 6, 6, 6};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(At(i, 0), PicturePixel(head[i], 0)) << i;
  const int tail[] = {78, 78, 78, 79};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(At(155 + i, 0), PicturePixel(tail[i], 0)) << i;
  EXPECT_EQ(At(159, 0), kBackground);  // 159 columns wide
  EXPECT_EQ(At(158, 39), PicturePixel(79, 39));
  EXPECT_EQ(At(0, 40), kBackground);  // 40 rows high
  EXPECT_EQ(ChangedCount(), 159 * 40);
}

TEST_F(SpriteTest, StretchBlitAtUnitStepMatchesBlit) {
  const std::vector<uint32_t> pic = Numbered(37, 23);
  UseSource(pic);
  rt.StretchBlit(11, 13, 0, 37, 23, 2, 0, 37, 23);
  const std::vector<uint32_t> stretched = frame;
  std::fill(frame.begin(), frame.end(), kBackground);
  rt.Blit(11, 13, 0, 2, 0, 37, 23);
  EXPECT_EQ(stretched, frame);
}

TEST_F(SpriteTest, StretchBlitPilesPixelsPastTheEdgesIntoTheLastColumnAndRow) {
  UseSource(std::vector<uint32_t>(80 * 20, 0x00000002));
  std::fill(frame.begin(), frame.end(), 0u);
  rt.StretchBlit(250, 230, 0, 80, 20, 2, 0, 80, 20);
  // Columns 250..318 get picture columns 0..68; column 319 the other 11, each added.
  EXPECT_EQ(At(250, 230), 0xFF000002u);
  EXPECT_EQ(At(318, 230), 0xFF000002u);
  EXPECT_EQ(At(319, 230), uint32_t(0xFF000000u | 22));
  EXPECT_EQ(At(0, 231), 0u);  // no wrap into the next row
  // Rows 230..238 get picture rows 0..8; row 239 the other 11.
  EXPECT_EQ(At(250, 239), uint32_t(0xFF000000u | 22));
  uint32_t corner = 0;  // 11 rows x 11 columns, one add after another
  for (int i = 0; i < 121; ++i) corner = BlendAdd(0x00000002, corner);
  EXPECT_EQ(At(319, 239), corner);
}

TEST_F(SpriteTest, StretchBlitRefusals) {
  UseSource(Numbered(8, 8));
  struct Case {
    int x, y, sw, sh, mode, W, H;
  } cases[] = {
      {0, -1, 8, 8, 1, 8, 8},  {-1, 0, 8, 8, 1, 8, 8},  {321, 0, 8, 8, 1, 8, 8},
      {0, 241, 8, 8, 1, 8, 8}, {0, 0, 8, 8, 1, 8, 0},   {0, 0, 8, 8, 1, -8, 8},
      {0, 0, 8, 8, 4, 8, 8},   {0, 0, 8, 8, 32, 8, 8},  {0, 0, 8, 8, 3, 8, 8},
      {0, 0, 8, 8, 1, 0, 8},                             // no columns to read
      {0, 0, 0, 8, 1, 8, 8},   {0, 0, 8, 0x10000, 1, 8, 8},  // zero steps never end
  };
  for (const Case& c : cases) rt.StretchBlit(c.x, c.y, 0, c.sw, c.sh, c.mode, 0, c.W, c.H);
  EXPECT_EQ(ChangedCount(), 0);
}
