// Block grid: tracer values at chosen corners, the shared block walk, the skip and write rules
// of each fill, the shade colour and the blends.
#include "blockgrid/block_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine3d/camera.h"
#include "engine3d/math3d.h"
#include "framework/frame_format.h"

namespace {

constexpr uint32_t kUntouched = 0xAB000000u;  // fills never write a top byte

class BlockGridTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildTrigTables(); }

  // Texel (x, y) holds y * 256 + x, so a copied pixel shows the coordinates it was taken at.
  static std::vector<uint32_t> CoordinateTexture() {
    std::vector<uint32_t> texture(65536);
    for (uint32_t i = 0; i < texture.size(); ++i) texture[i] = i;
    return texture;
  }
  static std::vector<uint32_t> UniformTexture(uint32_t texel) {
    return std::vector<uint32_t>(65536, texel);
  }

  std::unique_ptr<BlockGrid> grid = std::make_unique<BlockGrid>();
  std::vector<uint32_t> frame = std::vector<uint32_t>(kFramePixels, kUntouched);

  uint32_t Pixel(int x, int y) const { return frame[y * kFrameWidth + x]; }
  // True when every pixel of block (c, r) still holds kUntouched, false when none does.
  ::testing::AssertionResult BlockUntouched(int c, int r, bool expected) const {
    int untouched = 0;
    for (int y = 8 * r; y < 8 * r + 8; ++y)
      for (int x = 8 * c; x < 8 * c + 8; ++x) untouched += Pixel(x, y) == kUntouched;
    if (untouched == (expected ? 64 : 0)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << untouched << " of 64 pixels of block (" << c << ", "
                                         << r << ") untouched";
  }
};

Matrix4 Rows(Vec3 x, Vec3 y, Vec3 z) {
  Matrix4 m;
  MatrixIdentity(m);
  m.m[0] = x.x, m.m[1] = x.y, m.m[2] = x.z;
  m.m[4] = y.x, m.m[5] = y.y, m.m[6] = y.z;
  m.m[8] = z.x, m.m[9] = z.y, m.m[10] = z.z;
  return m;
}

TEST_F(BlockGridTest, TracePlaneHorizonRowConvertsToIndefinite) {
  grid->TracePlane(0.0f, 0.0f);
  for (int c = 0; c < BlockGrid::kColumns; ++c) {
    const int i = BlockGrid::Index(c, 15);  // Y = 0: D = 0
    EXPECT_EQ(grid->u[i], INT32_MIN) << c;
    EXPECT_EQ(grid->v[i], INT32_MIN) << c;
    EXPECT_EQ(grid->w[i], INT32_MIN) << c;  // |-2^31| stays -2^31
    EXPECT_EQ(grid->flag[i], 0) << c;
  }
}

TEST_F(BlockGridTest, TracePlaneCornersAtAngleZero) {
  // At angle 0, sin = 0 and cos = 1: t = 640000 / |Y|, n = 800 X / |Y| (both truncated).
  struct Case {
    int c, r;
    float scroll;
    int32_t u, v, w, flag;
  } cases[] = {
      {0, 0, 0.0f, 5333, -1066, 5333, 0},  // ceiling: mirrored, back surface
      {40, 30, 0.0f, 5333, 1066, 5333, 1},
      {5, 25, 2.7f, 8000 + 512, -1200, 8000, 1},  // 256 units of u per whole unit of scroll
      {33, 14, -1.5f, 80000 - 256, 10400, 80000, 0},
      {20, 16, 8388608.0f, 80000 + INT32_MIN, 0, 80000, 1},  // 2^23 * 256 wraps to -2^31
  };
  for (const Case& k : cases) {
    grid->TracePlane(k.scroll, 0.0f);
    const int i = BlockGrid::Index(k.c, k.r);
    EXPECT_EQ(grid->u[i], k.u) << k.c << "," << k.r;
    EXPECT_EQ(grid->v[i], k.v) << k.c << "," << k.r;
    EXPECT_EQ(grid->w[i], k.w) << k.c << "," << k.r;
    EXPECT_EQ(grid->flag[i], k.flag) << k.c << "," << k.r;
  }
}

TEST_F(BlockGridTest, TraceTunnelCornersAtAngleZero) {
  // At angle 0: depth = trunc(9600 / |(X, Y)| * 256), u = trunc(atan2(Y, X) * 131072 / 3.141592).
  struct Case {
    int c, r;
    int32_t u, depth;
  } cases[] = {
      {40, 15, 0, 15360},
      {20, 30, 65536, 20480},
      {0, 15, 131072, 15360},  // atan2(+0, -160) = +pi
      {20, 0, -65536, 20480},
      {0, 0, -104224, 12288},
  };
  grid->TraceTunnel(3.9f, 0.0f);
  for (const Case& k : cases) {
    const int i = BlockGrid::Index(k.c, k.r);
    EXPECT_EQ(grid->u[i], k.u) << k.c << "," << k.r;
    EXPECT_EQ(grid->v[i], k.depth + 768) << k.c << "," << k.r;
    EXPECT_EQ(grid->w[i], k.depth) << k.c << "," << k.r;
  }
}

TEST_F(BlockGridTest, TracersKeepDoublePrecisionAtSceneAngles) {
  // Reference sums over all corners and two corners by the horizon, from an independent
  // double-precision evaluation with the same table sines. Float arithmetic drifts by whole
  // units near the horizon, where the values reach millions.
  struct Case {
    bool tunnel;
    float scroll, angle;
    int64_t sumU, sumV, sumW;
    int flagged;
    int32_t mid[3], near[3];  // (u, v, w) of corners (20, 15) and (3, 14)
  } cases[] = {
      {false, 7.3f, 0.2f, 94262473, 19655113, 91984841, 471, {21773, 3958, 19981},
       {52372, 1439, 50580}},
      {false, 0.0f, 0.01f, 193752717, 289918, 193752717, 635, {9443689, 86917, 9443689},
       {94042, -15106, 94042}},
      {true, 3.0f, 0.5f, 0, 24489677, 23513549, 0, {0, 14874, 14106}, {-9763, 77805, 77037}},
  };
  for (const Case& k : cases) {
    std::fill(grid->flag, grid->flag + BlockGrid::kPoints, 0);
    if (k.tunnel) {
      grid->TraceTunnel(k.scroll, k.angle);
    } else {
      grid->TracePlane(k.scroll, k.angle);
    }
    int64_t sumU = 0, sumV = 0, sumW = 0;
    int flagged = 0;
    for (int i = 0; i < BlockGrid::kPoints; ++i) {
      sumU += grid->u[i], sumV += grid->v[i], sumW += grid->w[i], flagged += grid->flag[i];
    }
    const char* name = k.tunnel ? "tunnel" : "plane";
    EXPECT_EQ(sumU, k.sumU) << name << " " << k.angle;
    EXPECT_EQ(sumV, k.sumV) << name << " " << k.angle;
    EXPECT_EQ(sumW, k.sumW) << name << " " << k.angle;
    EXPECT_EQ(flagged, k.flagged) << name << " " << k.angle;
    const int mid = BlockGrid::Index(20, 15), near = BlockGrid::Index(3, 14);
    EXPECT_EQ(grid->u[mid], k.mid[0]) << name << " " << k.angle;
    EXPECT_EQ(grid->v[mid], k.mid[1]) << name << " " << k.angle;
    EXPECT_EQ(grid->w[mid], k.mid[2]) << name << " " << k.angle;
    EXPECT_EQ(grid->u[near], k.near[0]) << name << " " << k.angle;
    EXPECT_EQ(grid->v[near], k.near[1]) << name << " " << k.angle;
    EXPECT_EQ(grid->w[near], k.near[2]) << name << " " << k.angle;
  }
}

TEST_F(BlockGridTest, TraceFloorLookingDown) {
  // Camera axes x -> world x, y -> world z, z -> world y: every ray is (a, 200, b), going down.
  Camera camera;
  camera.viewRotation = Rows({1, 0, 0}, {0, 0, 1}, {0, 1, 0});
  camera.eye = {10, -100, 20};
  camera.focal = 200;
  grid->TraceFloor(camera);
  // Point 0 is the ray (-160, 200, -120): it hits at (-70, 0, -40), 100 units from the eye.
  const int first = BlockGrid::Index(0, 0);
  EXPECT_EQ(grid->u[first], -17919);
  EXPECT_EQ(grid->v[first], -10239);
  EXPECT_EQ(grid->w[first], 166110);  // round(16776960 / 101) + 1
  // The 41 steps of a row stop at screen x ~ 151 (hit x ~ 85.6), the 31 of a column at
  // y ~ 111 (hit z ~ 75.6).
  EXPECT_NEAR(grid->u[BlockGrid::Index(40, 0)], 21917, 3);
  EXPECT_NEAR(grid->v[BlockGrid::Index(0, 30)], 19359, 3);
  for (int i = 0; i < BlockGrid::kPoints; ++i) ASSERT_EQ(grid->flag[i], 1) << i;

  // Looking up, no ray meets the plane: flag and w drop to 0, u and v stay.
  const std::vector<int32_t> u(grid->u, grid->u + BlockGrid::kPoints);
  const std::vector<int32_t> v(grid->v, grid->v + BlockGrid::kPoints);
  camera.viewRotation = Rows({1, 0, 0}, {0, 0, 1}, {0, -1, 0});
  grid->TraceFloor(camera);
  for (int i = 0; i < BlockGrid::kPoints; ++i) {
    ASSERT_EQ(grid->flag[i], 0) << i;
    ASSERT_EQ(grid->w[i], 0) << i;
    ASSERT_EQ(grid->u[i], u[i]) << i;
    ASSERT_EQ(grid->v[i], v[i]) << i;
  }
}

TEST_F(BlockGridTest, FloorAlongTheHorizon) {
  Camera camera;  // look-at mode, level: the horizon falls between grid rows 15 and 16
  camera.eye = {0, -100, -200};
  camera.lookAt = {0, -100, 0};
  UpdateCamera(camera);
  grid->TraceFloor(camera);
  for (int c = 0; c < BlockGrid::kColumns; ++c) {
    EXPECT_EQ(grid->flag[BlockGrid::Index(c, 15)], 0) << c;
    EXPECT_EQ(grid->flag[BlockGrid::Index(c, 16)], 1) << c;
  }
  const std::vector<uint32_t> texture = CoordinateTexture();
  grid->DrawFloor(texture.data(), frame.data());
  // Blocks with all four corners above the horizon are not touched.
  for (int r = 0; r < 15; ++r)
    for (int c = 0; c < BlockGrid::kBlockColumns; ++c) ASSERT_TRUE(BlockUntouched(c, r, true));
  // The straddling row interpolates w up from 0: its top pixel row stays, its bottom is drawn.
  for (int x = 0; x < kFrameWidth; ++x) {
    EXPECT_EQ(Pixel(x, 120), kUntouched) << x;
    EXPECT_NE(Pixel(x, 127), kUntouched) << x;
    EXPECT_NE(Pixel(x, 239), kUntouched) << x;
  }
}

TEST_F(BlockGridTest, TraceSkyAnglesAndFlags) {
  Camera camera;  // identity rotation: ray of grid point (c, r) ~ (8c - 160, 7.7r - 120, 200)
  camera.focal = 200;
  // A point no drawn block reads keeps its old u and v: the marker.
  constexpr int32_t kOld = 123456;
  std::fill(std::begin(grid->u), std::end(grid->u), kOld);
  std::fill(std::begin(grid->v), std::end(grid->v), kOld);
  grid->TraceSky(camera);
  struct Case {
    int c, r;
    int32_t u, v, flag;
  } cases[] = {
      {0, 0, 28152, 18281, 1},  // above the horizon: always contributes
      {0, 30, kOld, kOld, 0},   // floor side, far from +z: dropped, and no drawn block reads it
      {20, 30, 936, 21172, 1},  // floor side but u <= 3840: kept
      {21, 30, 687, 21174, 1},  // the other side of +z: the same unsigned angle
      {40, 15, 27004, 730, 1},
      {18, 30, 4169, 21088, 0},  // dropped, but a corner of a block with (19, 30): traced
  };
  for (const Case& k : cases) {
    const int i = BlockGrid::Index(k.c, k.r);
    EXPECT_NEAR(grid->u[i], k.u, 3) << k.c << "," << k.r;
    EXPECT_NEAR(grid->v[i], k.v, 3) << k.c << "," << k.r;
    EXPECT_EQ(grid->flag[i], k.flag) << k.c << "," << k.r;
  }
}

TEST_F(BlockGridTest, SkyAndFloorTraceInSinglePrecision) {
  // A tilted rotation whose horizon crosses the frame diagonally. The reference values come
  // from an independent evaluation rounding every operation to 32-bit float; doing the hit,
  // distance or angle arithmetic in double moves the sums by a few units.
  Camera camera;
  camera.viewRotation = Rows({0.8f, 0.36f, -0.48f}, {0.0f, 0.8f, 0.6f}, {0.6f, 0.48f, 0.64f});
  camera.eye = {37.25f, 121.5f, -403.75f};
  camera.focal = 160.0f;
  auto sky = std::make_unique<BlockGrid>();
  grid->TraceFloor(camera);
  sky->TraceSky(camera);
  int64_t floorSum[4] = {}, skySum[3] = {};
  for (int i = 0; i < BlockGrid::kPoints; ++i) {
    floorSum[0] += grid->u[i], floorSum[1] += grid->v[i], floorSum[2] += grid->w[i];
    floorSum[3] += grid->flag[i];
    skySum[2] += sky->flag[i];
  }
  // The sky's angles over the 380 points that a block with a flagged corner reads.
  int read = 0;
  for (int c = 0; c < BlockGrid::kColumns; ++c) {
    for (int r = 0; r < BlockGrid::kRows; ++r) {
      bool drawn = false;
      for (int bc = std::max(c - 1, 0); bc <= std::min(c, BlockGrid::kBlockColumns - 1); ++bc) {
        for (int br = std::max(r - 1, 0); br <= std::min(r, BlockGrid::kBlockRows - 1); ++br) {
          const int tl = BlockGrid::Index(bc, br);
          drawn = drawn || (sky->flag[tl] | sky->flag[tl + 1] | sky->flag[tl + BlockGrid::kRows] |
                            sky->flag[tl + BlockGrid::kRows + 1]) != 0;
        }
      }
      if (!drawn) continue;
      ++read;
      skySum[0] += sky->u[BlockGrid::Index(c, r)], skySum[1] += sky->v[BlockGrid::Index(c, r)];
    }
  }
  EXPECT_EQ(read, 380);
  EXPECT_EQ(floorSum[0], -70516827);
  EXPECT_EQ(floorSum[1], -201281454);
  EXPECT_EQ(floorSum[2], 72908542);
  EXPECT_EQ(floorSum[3], 1078);
  EXPECT_EQ(skySum[0], 5048688);
  EXPECT_EQ(skySum[1], 4150874);
  EXPECT_EQ(skySum[2], 306);
  EXPECT_EQ(grid->v[150], -173171);  // double gives -173170
  EXPECT_EQ(sky->u[4], 10404);       // double gives 10403
  EXPECT_EQ(sky->v[43], 15);         // double gives 5
}

TEST_F(BlockGridTest, BlockWalkInterpolatesWithinTheBlock) {
  // Block (3, 2): u from 0 (left) to 16384 + 2048 m (right), v from 0 (top) to 16384 (bottom).
  // Pixel (k, m) then takes u = k (2048 + 256 m) and v = 2048 m: texel (8k + km, 8m). The
  // right edge itself (u = 16384 at m = 0) belongs to the next block.
  const int tl = BlockGrid::Index(3, 2);
  for (int i = 0; i < BlockGrid::kPoints; ++i) grid->flag[i] = 1;
  grid->u[tl + BlockGrid::kRows] = 16384;
  grid->v[tl + 1] = 16384;
  grid->u[tl + BlockGrid::kRows + 1] = 32768;
  grid->v[tl + BlockGrid::kRows + 1] = 16384;
  const std::vector<uint32_t> texture = CoordinateTexture();
  grid->DrawSky(texture.data(), frame.data());
  for (int m = 0; m < 8; ++m)
    for (int k = 0; k < 8; ++k)
      ASSERT_EQ(Pixel(24 + k, 16 + m), static_cast<uint32_t>((8 * m) << 8 | (8 * k + k * m)))
          << k << "," << m;
}

TEST_F(BlockGridTest, MappersWalkTheBlockPixelByPixel) {
  // Block (3, 2) as in BlockWalkInterpolatesWithinTheBlock, with w from 0 to 2048 (right) and
  // 16384 (bottom): pixel (k, m) takes texel (8k + km, 8m) and shade 8m + k, which is its
  // red and is added to its green and blue. Every pixel of the block differs.
  const int tl = BlockGrid::Index(3, 2), tr = tl + BlockGrid::kRows;
  for (int i = 0; i < BlockGrid::kPoints; ++i) grid->flag[i] = 1;
  grid->u[tr] = 16384, grid->u[tr + 1] = 32768;
  grid->v[tl + 1] = grid->v[tr + 1] = 16384;
  grid->w[tr] = 2048, grid->w[tl + 1] = 16384, grid->w[tr + 1] = 18432;
  const std::vector<uint32_t> texture = CoordinateTexture();
  for (int mapper = 0; mapper < 2; ++mapper) {
    if (mapper == 0) {
      grid->DrawPlane(texture.data(), texture.data(), frame.data(), 0);
    } else {
      grid->DrawTunnel(texture.data(), frame.data(), 0);
    }
    for (int m = 0; m < 8; ++m)
      for (int k = 0; k < 8; ++k) {
        const uint32_t shade = 8 * m + k, green = 8 * m + shade, blue = 8 * k + k * m + shade;
        ASSERT_EQ(Pixel(24 + k, 16 + m), shade << 16 | green << 8 | blue)
            << mapper << ": " << k << "," << m;
      }
  }
}

TEST_F(BlockGridTest, ShiftStepsRoundTowardMinusInfinity) {
  // A difference of -1..-7 steps by -1 (texel 255 from coordinate 0), +1..+7 by 0.
  const std::vector<uint32_t> texture = CoordinateTexture();
  for (int32_t diff : {-8, -7, -1, 1, 7, 8}) {
    BlockGrid g;
    for (int i = 0; i < BlockGrid::kPoints; ++i) g.flag[i] = 1;
    g.u[BlockGrid::Index(1, 0)] = diff;  // across row 0 of block (0, 0)
    g.v[BlockGrid::Index(0, 1)] = diff;  // down its left edge
    g.DrawSky(texture.data(), frame.data());
    const uint32_t expectedX = diff < 0 ? 255u : 0u;
    EXPECT_EQ(Pixel(1, 0), expectedX) << diff;
    EXPECT_EQ(Pixel(0, 1), expectedX << 8) << diff;
  }
}

TEST_F(BlockGridTest, SkyAndFloorSkipOnlyBlocksWithoutAFlaggedCorner) {
  const std::vector<uint32_t> texture = UniformTexture(0x00405060);
  for (int fill = 0; fill < 2; ++fill) {
    for (int mask = 0; mask < 16; ++mask) {
      BlockGrid g;
      for (int i = 0; i < BlockGrid::kPoints; ++i) g.w[i] = 5000;
      const int tl = BlockGrid::Index(7, 9);
      const int corners[4] = {tl, tl + 1, tl + BlockGrid::kRows, tl + BlockGrid::kRows + 1};
      for (int k = 0; k < 4; ++k) g.flag[corners[k]] = (mask >> k) & 1;
      std::fill(frame.begin(), frame.end(), kUntouched);
      if (fill == 0) {
        g.DrawSky(texture.data(), frame.data());
      } else {
        g.DrawFloor(texture.data(), frame.data());
      }
      EXPECT_TRUE(BlockUntouched(7, 9, mask == 0)) << (fill ? "floor" : "sky") << " mask " << mask;
    }
  }
}

TEST_F(BlockGridTest, FloorWritesOnlyAboveTheFarLimit) {
  const std::vector<uint32_t> texture = UniformTexture(0x00405060);
  struct Case {
    int32_t w;
    bool written;
  } cases[] = {{1000, false}, {1001, true}, {-5, false}, {INT32_MIN, false}, {INT32_MAX, true}};
  for (const Case& k : cases) {
    BlockGrid g;
    for (int i = 0; i < BlockGrid::kPoints; ++i) g.flag[i] = 1, g.w[i] = k.w;
    std::fill(frame.begin(), frame.end(), kUntouched);
    g.DrawFloor(texture.data(), frame.data());
    EXPECT_TRUE(BlockUntouched(12, 20, !k.written)) << k.w;
  }
  // w rising by 1000 per pixel row down a block: rows 0 (w 0) and 1 (w 1000) stay.
  BlockGrid g;
  for (int i = 0; i < BlockGrid::kPoints; ++i) g.flag[i] = 1;
  g.w[BlockGrid::Index(0, 1)] = g.w[BlockGrid::Index(1, 1)] = 8000;
  std::fill(frame.begin(), frame.end(), kUntouched);
  g.DrawFloor(texture.data(), frame.data());
  for (int m = 0; m < 8; ++m)
    EXPECT_EQ(Pixel(3, m), m < 2 ? kUntouched : 0x00405060u) << m;
}

TEST_F(BlockGridTest, ShadeColour) {
  struct Case {
    uint32_t texel;
    int32_t w;
    uint32_t expected;
  } cases[] = {
      {0x00123456, 0, 0x00003456},           // the texel's red is never used
      {0x00123456, 0x1000, 0x00104466},      // shade 16 on red, green and blue
      {0x00FFF0F0, 0x2000, 0x0020FFFF},      // limited to 255
      {0x00008001, 0x00FFFF00, 0x00FF7F00},  // shade 65535: green and blue wrap modulo 65536
      {0x00123456, 0x01000000, 0x00003456},  // bits above 23 are dropped: shade 0 again
      {0x00000010, -256, 0x00FFFF0F},        // arithmetic shift: shade 65535
      {0x00123456, INT32_MIN, 0x00003456},   // the horizon's value: shade 0
  };
  for (const Case& k : cases) {
    const std::vector<uint32_t> texture = UniformTexture(k.texel);
    for (int i = 0; i < BlockGrid::kPoints; ++i) grid->w[i] = k.w, grid->flag[i] = 1;
    grid->DrawTunnel(texture.data(), frame.data(), 0);
    EXPECT_EQ(Pixel(100, 100), k.expected) << std::hex << "tunnel " << k.texel << " " << k.w;
    grid->DrawPlane(texture.data(), texture.data(), frame.data(), 0);
    EXPECT_EQ(Pixel(100, 100), k.expected) << std::hex << "plane " << k.texel << " " << k.w;
  }
}

TEST_F(BlockGridTest, PlaneAndTunnelBlends) {
  const std::vector<uint32_t> texture = UniformTexture(0x0000FF00);  // new pixel 0x0000FF00
  std::fill(frame.begin(), frame.end(), 0x00FF8040u);
  grid->DrawPlane(texture.data(), texture.data(), frame.data(), 1);
  EXPECT_EQ(Pixel(5, 5), 0x00BF9E30u);  // (old * 192 + new * 63) >> 8
  std::fill(frame.begin(), frame.end(), 0x00FF8040u);
  grid->DrawTunnel(texture.data(), frame.data(), 1);
  EXPECT_EQ(Pixel(5, 5), 0x007FBF20u);  // new / 2 + old / 2
}

TEST_F(BlockGridTest, PlaneTextureFollowsTheTopLeftCorner) {
  const std::vector<uint32_t> front = UniformTexture(0x11), back = UniformTexture(0x22);
  grid->flag[BlockGrid::Index(2, 3)] = 1;  // block (2, 3): only its top-left corner in front
  for (int i : {BlockGrid::Index(6, 5), BlockGrid::Index(5, 6), BlockGrid::Index(6, 6)})
    grid->flag[i] = 1;  // block (5, 5): all but its top-left corner in front
  grid->DrawPlane(front.data(), back.data(), frame.data(), 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      ASSERT_EQ(Pixel(16 + x, 24 + y), 0x11u) << x << "," << y;
      ASSERT_EQ(Pixel(40 + x, 40 + y), 0x22u) << x << "," << y;
      ASSERT_EQ(Pixel(8 + x, 24 + y), 0x22u) << x << "," << y;  // (1, 3) shares (2, 3) as TR
    }
}

TEST_F(BlockGridTest, MappersFillTheWholeFrameAndNothingElse) {
  // The frame sits between two guard bands; even the horizon row's -2^31 values stay inside.
  const std::vector<uint32_t> texture = CoordinateTexture();
  std::vector<uint32_t> buffer(kFramePixels + 2 * 1024, kUntouched);
  uint32_t* target = buffer.data() + 1024;
  for (int mapper = 0; mapper < 2; ++mapper) {
    std::fill(buffer.begin(), buffer.end(), kUntouched);
    if (mapper == 0) {
      grid->TracePlane(0.0f, 0.0f);
      grid->DrawPlane(texture.data(), texture.data(), target, 0);
    } else {
      grid->TraceTunnel(12.0f, 0.0f);
      grid->DrawTunnel(texture.data(), target, 0);
    }
    for (int i = 0; i < 1024; ++i) {
      ASSERT_EQ(buffer[i], kUntouched) << mapper;
      ASSERT_EQ(buffer[1024 + kFramePixels + i], kUntouched) << mapper;
    }
    for (int i = 0; i < kFramePixels; ++i) ASSERT_NE(target[i], kUntouched) << mapper << " " << i;
  }
}

TEST_F(BlockGridTest, NullPicturesDrawNothing) {
  for (int i = 0; i < BlockGrid::kPoints; ++i) grid->flag[i] = 1, grid->w[i] = 5000;
  EXPECT_EQ(grid->DrawSky(nullptr, frame.data()), 1);
  EXPECT_EQ(grid->DrawFloor(nullptr, frame.data()), 1);
  EXPECT_EQ(grid->DrawTunnel(nullptr, frame.data(), 0), 1);
  EXPECT_EQ(grid->DrawPlane(nullptr, nullptr, frame.data(), 1), 1);
  for (uint32_t p : frame) ASSERT_EQ(p, kUntouched);
  const std::vector<uint32_t> texture = UniformTexture(1);
  EXPECT_EQ(grid->DrawSky(texture.data(), nullptr), 1);
  EXPECT_EQ(grid->DrawPlane(texture.data(), texture.data(), nullptr, 0), 1);
}

}  // namespace
