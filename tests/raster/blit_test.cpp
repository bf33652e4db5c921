// Blit: blend formulas bit for bit, transparency, argument checks, the wrap and CopyFrame.
#include <cstdint>
#include <vector>

#include "raster/blend.h"
#include "tests/raster/raster_fixture.h"

using BlitTest = RasterFixture;

TEST_F(BlitTest, EveryModeGivesItsExactResult) {
  struct Case {
    int mode, alpha;
    uint32_t s, d, expected;
  } cases[] = {
      {1, 0, 0xAB123456, 0x00FFFFFF, 0xAB123456},  // copy keeps all 32 bits
      {2, 0, 0x00808080, 0x00808080, 0xFFFFFFFF},
      {2, 0, 0x00010203, 0x00000000, 0xFF000202},
      {2, 0, 0x00FF0000, 0x00020000, 0xFFFF0000},  // red saturates at 255
      {2, 0, 0x000000FF, 0x00000002, 0xFF0001FF},  // blue saturates, its carry sets green's low bit
      {4, 0, 0x00102030, 0x00FF1020, 0x00EF0000},  // d - s per channel, 0 where s is larger
      {8, 0, 0x00FFFFFF, 0x00000000, 0x007F7F7F},
      {8, 0, 0x00030303, 0x00010101, 0x00010101},  // each half truncated
      {16, 128, 0x00FF0000, 0x000000FF, 0x007F007E},
      {16, 255, 0x00FFFFFF, 0x00000000, 0x00FEFEFE},
      {16, 0, 0x00FFFFFF, 0x00FFFFFF, 0x00FEFEFE},
      {16, 0x180, 0x00FF0000, 0x000000FF, 0x007F007E},  // only alpha's low 8 bits count
      {32, 0, 0x00FFFFFF, 0x00123456, 0x00BFBFDF},
      {32, 0, 0xFF808008, 0x00000000, 0x00606007},
      {64, 0, 0x00FFFFFF, 0x00123456, 0x007F7F7F},
      {64, 0, 0xFF010203, 0x00000000, 0x00000101},
      {3, 0, 0x00FFFFFF, 0x00123456, 0x00123456},  // not a mode: nothing changes
      {0, 0, 0x00FFFFFF, 0x00123456, 0x00123456},
      {128, 0, 0x00FFFFFF, 0x00123456, 0x00123456},
  };
  for (const Case& c : cases) {
    At(5, 7) = c.d;
    UseSource({c.s});
    rt.Blit(5, 7, 0, c.mode, c.alpha, 1, 1);
    EXPECT_EQ(At(5, 7), c.expected) << "mode " << c.mode << " s " << std::hex << c.s << " d " << c.d;
  }
  EXPECT_EQ(ChangedCount(), 1);  // only the one pixel was ever touched
}

TEST_F(BlitTest, TransparentPixelsLeaveTheTargetInEveryMode) {
  for (int mode : {1, 2, 4, 8, 16, 32, 64}) {
    UseSource({0x00000000, 0x00FFFFFF, 0x00000000});
    rt.Blit(0, 0, 0, mode, 200, 3, 1);
    EXPECT_EQ(At(0, 0), kBackground) << mode;
    EXPECT_EQ(At(2, 0), kBackground) << mode;
  }
  // A key with a top byte never matches a loaded picture: black is drawn.
  UseSource({0x00000000});
  rt.Blit(0, 1, int(0xFFFFFFFFu), 1, 0, 1, 1);
  EXPECT_EQ(At(0, 1), 0u);
  // The key compares all 32 bits.
  UseSource({0x01000000});
  rt.Blit(0, 2, 0, 1, 0, 1, 1);
  EXPECT_EQ(At(0, 2), 0x01000000u);
}

TEST_F(BlitTest, OutOfRangeArgumentsDrawNothing) {
  UseSource(std::vector<uint32_t>(321 * 2, 0x00FFFFFF));
  struct Case {
    int x, y, w, h;
  } cases[] = {
      {-1, 0, 1, 1}, {321, 0, 1, 1}, {0, -1, 1, 1}, {0, 241, 1, 1}, {0, 0, -1, 1},
      {0, 0, 321, 1}, {0, 0, 1, 0}, {0, 0, 1, -1}, {0, 0, 1, 241}, {0, 0, 0, 1},
  };
  for (const Case& c : cases) rt.Blit(c.x, c.y, 0, 1, 0, c.w, c.h);
  EXPECT_EQ(ChangedCount(), 0);
}

TEST_F(BlitTest, WideRowsWrapIntoTheNextRow) {
  std::vector<uint32_t> pic(80);
  for (int i = 0; i < 80; ++i) pic[i] = uint32_t(i + 1);  // row 0: 1..40, row 1: 41..80
  UseSource(pic);
  rt.Blit(300, 10, 0, 1, 0, 40, 2);
  for (int j = 0; j < 20; ++j) {
    EXPECT_EQ(At(300 + j, 10), uint32_t(j + 1));
    EXPECT_EQ(At(j, 11), uint32_t(21 + j));
    EXPECT_EQ(At(300 + j, 11), uint32_t(41 + j));
    EXPECT_EQ(At(j, 12), uint32_t(61 + j));
  }
  EXPECT_EQ(ChangedCount(), 80);
}

TEST_F(BlitTest, PixelsPastTheFramesEndAreDropped) {
  // x = 320 is allowed and starts at the left of the next row.
  UseSource({7});
  rt.Blit(320, 0, 0, 1, 0, 1, 1);
  EXPECT_EQ(At(0, 1), 7u);

  // The last row wrapping past pixel 76 799, and rows below the frame: the frame holds
  // exactly 76 800 pixels, so a write beyond would be caught by the address sanitizer.
  UseSource(std::vector<uint32_t>(40 * 240, 9));
  rt.Blit(300, 239, 0, 1, 0, 40, 1);
  for (int x = 300; x < 320; ++x) EXPECT_EQ(At(x, 239), 9u);
  rt.Blit(300, 200, 0, 1, 0, 40, 240);
  rt.Blit(320, 240, 0, 2, 0, 320, 240);
  EXPECT_EQ(At(19, 239), 9u);  // row 238's wrap lands here
  EXPECT_EQ(At(20, 239), kBackground);
}

TEST_F(BlitTest, CopyFrameCopiesTheWholeSecondPicture) {
  for (size_t i = 0; i < other.size(); ++i) other[i] = uint32_t(i * 2654435761u);
  rt.CopyFrame();
  EXPECT_EQ(frame, other);
  rt.second = rt.target;
  rt.CopyFrame();  // copying onto itself is harmless
  EXPECT_EQ(frame, other);
}
