// TriangleRenderer: back-side test, coverage, shading, edge walks, clipping and depth.
#include "engine3d/triangle_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kBackground = 0x00123456;
constexpr uint32_t kGuard = 0xDEADBEEF;
constexpr int kGuardPixels = 4096;

// A frame with guard bands on both sides, to see any write outside it.
struct GuardedFrame {
  std::vector<uint32_t> memory = std::vector<uint32_t>(kFramePixels + 2 * kGuardPixels, kGuard);
  GuardedFrame() { Clear(); }
  uint32_t* pixels() { return memory.data() + kGuardPixels; }
  uint32_t at(int x, int y) { return pixels()[y * kFrameWidth + x]; }
  void Clear() { std::fill(pixels(), pixels() + kFramePixels, kBackground); }
  bool GuardsIntact() const {
    for (int i = 0; i < kGuardPixels; ++i)
      if (memory[i] != kGuard || memory[kGuardPixels + kFramePixels + i] != kGuard) return false;
    return true;
  }
  int Drawn() {
    int n = 0;
    for (int i = 0; i < kFramePixels; ++i) n += pixels()[i] != kBackground;
    return n;
  }
};

// Texel (u, v) encodes its own coordinates.
std::vector<uint32_t> CoordinateTexture() {
  std::vector<uint32_t> t(256 * 256);
  for (int v = 0; v < 256; ++v)
    for (int u = 0; u < 256; ++u) t[v * 256 + u] = 0x01000000u | (v << 8) | u;
  return t;
}

class RendererTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildTrigTables(); }
  void SetUp() override {
    renderer->SetRenderTarget(frame.pixels(), texture.data());
    camera.focal = 200.0f;
  }
  // Draws triangles given in screen coordinates at depth 200 (where focal 200 makes
  // camera x, y equal to the offset from the centre).
  int Draw(const std::vector<Vec3>& screen, const std::vector<Face>& faces,
           std::vector<Vec3> normals = {}) {
    std::vector<Vec3> v;
    for (const Vec3& s : screen) v.push_back(Vec3{(s.x - 160) * s.z / 200, (s.y - 120) * s.z / 200, s.z});
    if (normals.empty()) normals.assign(v.size(), Vec3{0, 0, -1});
    return renderer->DrawTriangles(camera, v.data(), normals.data(), faces.data(),
                                   static_cast<int>(faces.size()));
  }
  std::unique_ptr<TriangleRenderer> renderer = std::make_unique<TriangleRenderer>();
  GuardedFrame frame;
  std::vector<uint32_t> texture = CoordinateTexture();
  Camera camera;
};

TEST_F(RendererTest, BackSideTestFollowsViewDir) {
  // (100, 50) -> (200, 50) -> (100, 150) turns clockwise on the screen.
  const std::vector<Vec3> corners = {{100, 50, 200}, {200, 50, 200}, {100, 150, 200}};
  const struct {
    Vec3 viewDir;
    Face face;
    bool drawn;
  } cases[] = {
      {{0, 0, -1}, {0, 1, 2}, true},
      {{0, 0, -1}, {0, 2, 1}, false},
      {{0, 0, 1}, {0, 1, 2}, false},
      {{0, 0, 1}, {0, 2, 1}, true},
  };
  for (int mode : {FillEnvironment, FillFlat}) {
    for (const auto& c : cases) {
      frame.Clear();
      renderer->mode = mode;
      renderer->viewDir = c.viewDir;
      EXPECT_EQ(Draw(corners, {c.face}), 1);
      EXPECT_EQ(frame.Drawn() > 0, c.drawn) << mode << " " << c.viewDir.z << " " << c.face.i1;
    }
  }
}

TEST_F(RendererTest, FlatFillCoversTheProjectedTriangle) {
  // Corners at columns 160..200 and rows 120..160: rows 120 to 160 are walked, each span
  // ends before its right end, and the bottom corner's row has no pixel.
  renderer->mode = FillFlat;
  Draw({{160, 120, 200}, {200, 120, 200}, {160, 160, 200}}, {{0, 1, 2}});
  for (int y = 115; y < 165; ++y) {
    for (int x = 155; x < 205; ++x) {
      const bool inside = y >= 120 && y < 160 && x >= 160 && x < 200 - (y - 120);
      EXPECT_EQ(frame.at(x, y) != kBackground, inside) << x << "," << y;
    }
  }
}

TEST_F(RendererTest, WideTriangleStopsAtColumn318) {
  for (int mode : {FillEnvironment, FillFlat}) {
    frame.Clear();
    renderer->mode = mode;
    Draw({{-400, 10, 200}, {700, 10, 200}, {150, 230, 200}}, {{0, 1, 2}});
    for (int y : {10, 11, 40}) {
      for (int x = 0; x < 319; ++x) ASSERT_NE(frame.at(x, y), kBackground) << mode << " " << x << "," << y;
      EXPECT_EQ(frame.at(319, y), kBackground) << mode;
    }
    EXPECT_TRUE(frame.GuardsIntact());
  }
}

TEST_F(RendererTest, FlatShades) {
  renderer->mode = FillFlat;
  const std::vector<Vec3> corners = {{100, 50, 200}, {200, 50, 200}, {100, 150, 200}};
  const float k = 1.0f / std::sqrt(3.0f);
  const struct {
    Vec3 normal;
    uint32_t colour;
  } cases[] = {
      {{k, k, k}, 0x00E0E0E0},     // facing the light: 64 + 160
      {{-k, -k, -k}, 0x00404040},  // turned away: ambient only
      {{0, 0, 1}, 0x009C9C9Cu},    // 64 + 160 / sqrt(3) = 156.4
  };
  for (const auto& c : cases) {
    frame.Clear();
    Draw(corners, {{0, 1, 2}}, {c.normal, c.normal, c.normal});
    EXPECT_EQ(frame.at(120, 60), c.colour);
  }
  // Per-channel scale and the clamp at 255.
  frame.Clear();
  renderer->colourScale[0] = 1000.0f;
  renderer->colourScale[2] = 0.0f;
  Draw(corners, {{0, 1, 2}}, {{k, k, k}, {k, k, k}, {k, k, k}});
  EXPECT_EQ(frame.at(120, 60), 0x00FFE040u);
}

TEST_F(RendererTest, EnvironmentTexelsFromNormals) {
  // Normal (0, 0, -1) reads the centre texel (127, 127); (0.5, -0.25) reads (191, 95).
  const std::vector<Vec3> corners = {{100, 50, 200}, {200, 50, 200}, {100, 150, 200}};
  Draw(corners, {{0, 1, 2}});
  EXPECT_EQ(frame.at(120, 60), 0x01007F7Fu);
  const Vec3 n{0.5f, -0.25f, -0.8f};
  Draw(corners, {{0, 1, 2}}, {n, n, n});
  EXPECT_EQ(frame.at(120, 60), 0x01005FBFu);
}

TEST_F(RendererTest, EnvironmentBottomRows) {
  // A horizontal bottom edge supplies its own row; a pointed bottom corner gets no pixel.
  Draw({{100, 50, 200}, {200, 100, 200}, {100, 100, 200}}, {{0, 1, 2}});
  EXPECT_NE(frame.at(150, 100), kBackground);
  EXPECT_EQ(frame.at(150, 101), kBackground);
  frame.Clear();
  Draw({{100, 50, 200}, {200, 50, 200}, {150, 100, 200}}, {{0, 1, 2}});
  EXPECT_NE(frame.at(150, 99), kBackground);
  for (int x = 140; x < 160; ++x) EXPECT_EQ(frame.at(x, 100), kBackground);
}

TEST_F(RendererTest, EdgesOneRowHigh) {
  // (100, 50) -> (120, 51) -> (90, 52): two edges one row high and one of two rows. Row 51
  // runs from the long edge's x = 95 to the corner at 120; rows 50 and 52 have one column.
  const std::vector<Vec3> corners = {{100, 50, 200}, {120, 51, 200}, {90, 52, 200}};
  renderer->mode = FillFlat;
  Draw(corners, {{0, 1, 2}});
  for (int y = 48; y < 55; ++y)
    for (int x = 85; x < 125; ++x)
      EXPECT_EQ(frame.at(x, y) != kBackground, y == 51 && x >= 95 && x < 120) << x << "," << y;
  // Texels (127, 127), (191, 127) and (63, 159) at the corners: the long edge reaches row
  // 51 at (95, 143); across the span u steps by 96 * 65536 / 26 = 241979 (truncated) and v
  // by -16 * 65536 / 26 = -40329, so column 119 reads (183, 128).
  frame.Clear();
  renderer->mode = FillEnvironment;
  Draw(corners, {{0, 1, 2}}, {{0, 0, -1}, {0.5f, 0, -0.8f}, {-0.5f, 0.25f, -0.8f}});
  EXPECT_EQ(frame.at(95, 51), 0x01008F5Fu);
  EXPECT_EQ(frame.at(119, 51), 0x010080B7u);
  EXPECT_EQ(frame.Drawn(), 25);
}

TEST_F(RendererTest, EdgeWalkersDiffer) {
  // Pointed bottom at (110, 53): the two sloped edges reach row 53 at 16.16 x of 109.99998
  // and 110.00002. The flat walker includes the bottom row and floors, so the row gets the
  // one pixel at 109; the texture walker stops the edges above it, so the row stays empty.
  const std::vector<Vec3> pointed = {{100, 50, 200}, {120, 50, 200}, {110, 53, 200}};
  for (int mode : {FillEnvironment, FillFlat}) {
    frame.Clear();
    renderer->mode = mode;
    Draw(pointed, {{0, 1, 2}});
    EXPECT_EQ(frame.at(109, 53) != kBackground, mode == FillFlat) << mode;
    EXPECT_EQ(frame.at(110, 53), kBackground) << mode;
    EXPECT_NE(frame.at(110, 52), kBackground) << mode;
  }

  // Row 101 of this triangle starts left of the frame at x = -9.33 (16.16 -611670) and ends
  // at 4. The texture walker truncates toward zero (L = -9), the flat walker floors
  // (L = -10); the values at column 0 start advanced by -L steps of their own span.
  //   texture: u from 0 to 170 over 14 steps of 795794, u at column 0 = 9 steps -> 109;
  //            z from 200 to 133.33 (16.16 8738133) over 14 steps of -312076.
  //   flat:    z over 15 steps of -291271, 10 of them at column 0.
  const std::vector<Vec3> clipped = {{-10, 100, 200}, {10, 100, 100}, {-8, 103, 200}};
  const float edge = -127.0f / 128.0f;  // u = 0; a normal x of 1 gives u = 255
  const std::vector<Vec3> normals = {{edge, 0, -0.1f}, {1, 0, 0}, {edge, 0, -0.1f}};
  renderer->mode = FillEnvironment;
  frame.Clear();
  Draw(clipped, {{0, 1, 2}}, normals);
  EXPECT_EQ(frame.at(0, 101), 0x01007F00u | 109);
  EXPECT_EQ(renderer->depth[101 * kFrameWidth], 13107200 - 9 * 312076);
  renderer->mode = FillFlat;
  Draw(clipped, {{0, 1, 2}}, normals);
  EXPECT_EQ(renderer->depth[101 * kFrameWidth], 13107200 - 10 * 291271);
}

TEST_F(RendererTest, RowsAboveTheFrameKeepStepping) {
  // The same triangle moved 60 rows up: its visible rows are the old rows 60 and below,
  // pixel for pixel and depth for depth.
  const std::vector<Vec3> normals = {{-0.9f, -0.4f, -0.2f}, {0.8f, -0.1f, -0.6f}, {0.1f, 0.9f, -0.4f}};
  const auto corners = [](float dy) {
    return std::vector<Vec3>{{40, 20 + dy, 150}, {300, 70 + dy, 220}, {90, 230 + dy, 180}};
  };
  for (int mode : {FillEnvironment, FillFlat}) {
    renderer->mode = mode;
    frame.Clear();
    Draw(corners(0), {{0, 1, 2}}, normals);
    const std::vector<uint32_t> inside(frame.pixels(), frame.pixels() + kFramePixels);
    const std::vector<int32_t> insideDepth(renderer->depth, renderer->depth + kFramePixels);
    frame.Clear();
    Draw(corners(-60), {{0, 1, 2}}, normals);
    for (int y = 0; y + 60 < kFrameHeight; ++y) {
      for (int x = 0; x < kFrameWidth; ++x) {
        const int moved = y * kFrameWidth + x, original = (y + 60) * kFrameWidth + x;
        ASSERT_EQ(frame.pixels()[moved], inside[original]) << mode << " " << x << "," << y;
        ASSERT_EQ(renderer->depth[moved], insideDepth[original]) << mode << " " << x << "," << y;
      }
    }
  }
}

TEST_F(RendererTest, ClippedSpansKeepTheirValues) {
  // The same triangle drawn at x + 0 and moved 250 columns left: its visible pixels show
  // the texels and depths they had before, up to the rounding of the steps.
  const std::vector<Vec3> normals = {{-0.9f, -0.4f, -0.2f}, {0.8f, -0.1f, -0.6f}, {0.1f, 0.9f, -0.4f}};
  std::vector<uint32_t> inside(kFramePixels);
  std::vector<int32_t> insideDepth(kFramePixels);
  const auto corners = [](float dx) {
    return std::vector<Vec3>{{180 + dx, 20, 150}, {300 + dx, 60, 220}, {200 + dx, 200, 180}};
  };
  for (int mode : {FillEnvironment, FillFlat}) {
    renderer->mode = mode;
    frame.Clear();
    Draw(corners(0), {{0, 1, 2}}, normals);
    std::copy(frame.pixels(), frame.pixels() + kFramePixels, inside.begin());
    std::copy(renderer->depth, renderer->depth + kFramePixels, insideDepth.begin());
    frame.Clear();
    Draw(corners(-250), {{0, 1, 2}}, normals);
    int compared = 0;
    for (int y = 0; y < kFrameHeight; ++y) {
      for (int x = 0; x < 50; ++x) {
        const uint32_t got = frame.at(x, y), want = inside[y * kFrameWidth + x + 250];
        if (got == kBackground || want == kBackground) continue;
        ++compared;
        EXPECT_NEAR(static_cast<int>(got & 255), static_cast<int>(want & 255), 2) << x << "," << y;
        EXPECT_NEAR(static_cast<int>((got >> 8) & 255), static_cast<int>((want >> 8) & 255), 2);
        EXPECT_NEAR(renderer->depth[y * kFrameWidth + x], insideDepth[y * kFrameWidth + x + 250],
                    65536 * 2)
            << mode << " " << x << "," << y;
      }
    }
    EXPECT_GT(compared, 1000) << mode;
  }
}

TEST_F(RendererTest, DepthOrder) {
  renderer->mode = FillFlat;
  const float k = 1.0f / std::sqrt(3.0f);
  const Vec3 lit{k, k, k}, dark{-k, -k, -k};
  // Near (z 100) lit triangle and far (z 300) dark one over the same pixels, in both orders.
  const std::vector<Vec3> screen = {{100, 50, 100}, {200, 50, 100}, {100, 150, 100},
                                    {100, 50, 300}, {200, 50, 300}, {100, 150, 300}};
  const std::vector<Vec3> normals = {lit, lit, lit, dark, dark, dark};
  Draw(screen, {{0, 1, 2}, {3, 4, 5}}, normals);
  EXPECT_EQ(frame.at(120, 60), 0x00E0E0E0u);
  EXPECT_EQ(renderer->depth[60 * kFrameWidth + 120], 100 * 65536);
  Draw(screen, {{3, 4, 5}, {0, 1, 2}}, normals);
  EXPECT_EQ(frame.at(120, 60), 0x00E0E0E0u);
  // Equal depths: the test is strict, so the face drawn first keeps the pixel.
  const std::vector<Vec3> twice = {screen[0], screen[1], screen[2], screen[0], screen[1], screen[2]};
  Draw(twice, {{0, 1, 2}, {3, 4, 5}}, normals);
  EXPECT_EQ(frame.at(120, 60), 0x00E0E0E0u);
  Draw(twice, {{3, 4, 5}, {0, 1, 2}}, normals);
  EXPECT_EQ(frame.at(120, 60), 0x00404040u);
  // A later call clears the depth buffer and covers the earlier one, however far it is.
  Draw(screen, {{3, 4, 5}}, normals);
  EXPECT_EQ(frame.at(120, 60), 0x00404040u);
}

TEST_F(RendererTest, EveryCallStartsFromAClearDepthBuffer) {
  // Calls over different rows, one after the other: after each, the depth buffer is the one
  // a new renderer leaves after that call alone, rows the earlier calls wrote included.
  renderer->mode = FillFlat;
  const std::vector<std::vector<Vec3>> calls = {
      {{20, 5, 100}, {300, 60, 120}, {60, 235, 90}},      // nearly every row, near
      {{100, 150, 300}, {200, 150, 300}, {100, 170, 300}},  // a few rows, far
      {{50, -80, 150}, {250, -40, 150}, {90, 30, 150}},    // cut by the top edge
      {{100, 50, 200}, {100, 150, 200}, {200, 50, 200}},   // faces away: draws nothing
      {{10, 200, 250}, {310, 210, 250}, {30, 260, 250}},   // cut by the bottom edge
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    Draw(calls[i], {{0, 1, 2}});
    auto fresh = std::make_unique<TriangleRenderer>();
    std::swap(fresh, renderer);
    renderer->mode = FillFlat;
    renderer->SetRenderTarget(frame.pixels(), texture.data());
    Draw(calls[i], {{0, 1, 2}});
    ASSERT_TRUE(std::equal(renderer->depth, renderer->depth + kFramePixels, fresh->depth)) << i;
    std::swap(fresh, renderer);
  }
}

TEST_F(RendererTest, SkippedFaces) {
  for (int mode : {FillEnvironment, FillFlat}) {
    renderer->mode = mode;
    // Collinear corners, and corners that coincide.
    Draw({{100, 50, 200}, {150, 100, 200}, {200, 150, 200}, {50, 50, 200}},
         {{0, 1, 2}, {3, 3, 3}, {0, 0, 1}});
    EXPECT_EQ(frame.Drawn(), 0);
  }
  renderer->SetRenderTarget(nullptr, texture.data());
  EXPECT_EQ(Draw({{100, 50, 200}, {200, 50, 200}, {100, 150, 200}}, {{0, 1, 2}}), 0);
}

TEST_F(RendererTest, WildCornersNeverWriteOutside) {
  // Corners at z = 0, just off the eye plane, behind the eye, at NaN, at enormous depth or
  // offset: whatever is drawn stays in the frame and the depth buffer.
  const float big = 1e30f;
  const std::vector<std::vector<Vec3>> triangles = {
      {{0, 0, 0}, {10, 0, 100}, {0, 10, 100}},
      {{50, 50, 1e-3f}, {-50, 50, 1e-3f}, {0, -50, 1e-3f}},
      {{-50, -50, 0.3f}, {50, -50, 0.3f}, {0, 50, 0.3f}},
      {{300, 200, 40000}, {-300, 200, 40000}, {0, -200, 40000}},
      {{big, 0, 10}, {-big, 0, 10}, {0, big, 10}},
      {{NAN, 0, 10}, {1, 0, 10}, {0, 1, 10}},
      {{-80, -1000, 50}, {80, -1000, 50}, {0, 1000, -50}},  // crosses the eye plane
      {{-20000, -100, 60}, {20000, -50, 60}, {0, 8000, 60}},
  };
  for (int mode : {FillEnvironment, FillFlat}) {
    renderer->mode = mode;
    for (const auto& t : triangles) {
      const std::vector<Vec3> normals = {{1e20f, -1e20f, 0}, {0, 0, -1}, {NAN, 0, 0}};
      for (const Face& f : {Face{0, 1, 2}, Face{0, 2, 1}}) {
        renderer->viewDir = {0, 0, -1};
        renderer->DrawTriangles(camera, t.data(), normals.data(), &f, 1);
      }
    }
    EXPECT_TRUE(frame.GuardsIntact());
  }
  // Corners far off the frame but inside the fixed-point range are drawn, clipped.
  frame.Clear();
  renderer->mode = FillFlat;
  Draw({{-31000, -30000, 200}, {31000, -29000, 200}, {0, 30000, 200}}, {{0, 1, 2}});
  EXPECT_EQ(frame.Drawn(), kFrameHeight * (kFrameWidth - 1));
  EXPECT_TRUE(frame.GuardsIntact());
  // Corners out to the 16-bit column limits are still projected and drawn.
  for (int mode : {FillEnvironment, FillFlat}) {
    renderer->mode = mode;
    frame.Clear();
    Draw({{100, 50, 200}, {32767, 100, 200}, {100, 150, 200}}, {{0, 1, 2}});
    EXPECT_NE(frame.at(318, 100), kBackground) << mode;
    frame.Clear();
    Draw({{220, 50, 200}, {220, 150, 200}, {-32500, 100, 200}}, {{0, 1, 2}});
    EXPECT_NE(frame.at(0, 100), kBackground) << mode;
    // A corner far below the frame whose row still converts to 32 bits.
    frame.Clear();
    Draw({{100, 50, 200}, {200, 50, 200}, {150, 1.5e9f, 200}}, {{0, 1, 2}});
    EXPECT_NE(frame.at(150, 200), kBackground) << mode;
    EXPECT_TRUE(frame.GuardsIntact());
  }
}

}  // namespace
