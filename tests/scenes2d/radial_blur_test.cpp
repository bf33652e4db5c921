// RadialBlur: the displacement table, the whole-number maximum and the in-place feedback.
#include "scenes/radial_blur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "tests/support/scene_fixture.h"

namespace {

// The displacements in closed form: -floor((i - 256) * a / 49) above 256, +floor((256 - i) *
// b / 49) below, with the larger coefficients below.
int ClosedForm(int k, int i) {
  const int above[4] = {1, 2, 3, 4}, below[4] = {2, 2, 4, 5};
  if (i > 256) return -((i - 256) * above[k] / 49);
  if (i < 256) return (256 - i) * below[k] / 49;
  return 0;
}

TEST(RadialBlurTest, ScaleTableMatchesSamplesAndClosedForm) {
  auto blur = std::make_unique<RadialBlur>();
  struct Sample {
    int i;
    int expected[4];
  } samples[] = {
      {0, {10, 10, 20, 26}},
      {100, {6, 6, 12, 15}},
      {256, {0, 0, 0, 0}},
      {511, {-5, -10, -15, -20}},
  };
  for (const Sample& s : samples) {
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(blur->scaleTable[blur->rowStart[k] + s.i], s.expected[k]) << "k " << k << " i " << s.i;
    }
  }
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(blur->rowStart[k], k * 512);
    for (int i = 0; i < 512; ++i) {
      ASSERT_EQ(blur->scaleTable[k * 512 + i], ClosedForm(k, i)) << "k " << k << " i " << i;
    }
  }
}

TEST(RadialBlurTest, MaximumComparesWholePixelValues) {
  // Dark red in the feedback picture against bright green in the source: dark red is the
  // larger number and wins everywhere (a per-channel maximum would give 0x0010FF00).
  // Brighter red in the source wins back where it stands.
  std::vector<uint32_t> darkRed(kFramePixels, 0x00100000u), green(kFramePixels, 0x0000FF00u);
  green[RowTable()[50] + 70] = 0x00200000u;
  std::vector<uint32_t> frame(kFramePixels, 0x00ABCDEFu);
  auto blur = std::make_unique<RadialBlur>();
  blur->Reset(darkRed.data());
  blur->source = green.data();
  blur->target = frame.data();
  blur->Render(0, 0, 0);
  for (int i = 0; i < kFramePixels; ++i) {
    const uint32_t expected = i == RowTable()[50] + 70 ? 0x00200000u : 0x00100000u;
    ASSERT_EQ(frame[i], expected) << "pixel " << i;
    ASSERT_EQ(blur->work[i], expected) << "pixel " << i;
  }
}

// The blur pixel by pixel from its description: closed-form displacements for any index,
// sample positions held in the frame, per-channel sums, the maximum, the dimming, and the
// result written back into `work` before the next pixel is sampled.
void ReferenceRender(std::vector<uint32_t>& work, const std::vector<uint32_t>& source,
                     std::vector<uint32_t>& target, int dx, int dy, int dim) {
  for (int y = 0; y < kFrameHeight; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) {
      uint32_t r = 0, g = 0, b = 0;
      for (int k = 0; k < 4; ++k) {
        const int sx = std::clamp(x + ClosedForm(k, x + dx + 96), 0, kFrameWidth - 1);
        const int sy = std::clamp(y + ClosedForm(k, y + dy + 136), 0, kFrameHeight - 1);
        const uint32_t p = work[size_t(sy) * kFrameWidth + size_t(sx)];
        r += Red(p);
        g += Green(p);
        b += Blue(p);
      }
      const uint32_t n = (r >> 2) << 16 | (g >> 2) << 8 | (b >> 2);
      uint32_t m = std::max(n, source[size_t(y) * kFrameWidth + size_t(x)]);
      if (dim) m = (3 * Red(m) / 4) << 16 | (3 * Green(m) / 4) << 8 | (7 * Blue(m) / 8);
      work[size_t(y) * kFrameWidth + size_t(x)] = m;
      target[size_t(y) * kFrameWidth + size_t(x)] = m;
    }
  }
}

TEST(RadialBlurTest, FeedbackFramesMatchPixelByPixelReference) {
  struct Case {
    int dx, dy, dim;
  } cases[] = {
      {0, 0, 0},     // the burst: centred, undimmed
      {20, 100, 1},  // the logo at ticks 0: centre (140, 20)
      {99, 20, 1},   // right of the table: the last columns index past 511
      {-60, -60, 1},
      {100, -30, 0},
  };
  const std::vector<uint32_t> picture = SpeckledPicture(7);
  for (const Case& c : cases) {
    auto blur = std::make_unique<RadialBlur>();
    blur->Reset(picture.data());
    std::vector<uint32_t> frame(kFramePixels, 0), work = picture, expected(kFramePixels, 0);
    blur->target = frame.data();
    for (int f = 0; f < 3; ++f) {
      blur->Render(c.dx, c.dy, c.dim);
      ReferenceRender(work, picture, expected, c.dx, c.dy, c.dim);
      ASSERT_EQ(frame, expected) << "dx " << c.dx << " dy " << c.dy << " frame " << f;
      ASSERT_TRUE(std::equal(work.begin(), work.end(), blur->work))
          << "dx " << c.dx << " dy " << c.dy << " frame " << f;
    }
  }
}

TEST(RadialBlurTest, FarCentresReadInsideTheFrame) {
  // Centres far outside the frame clamp every sample into it (and into the table); a bright
  // picture edge then smears along the border but nothing is read out of bounds.
  const std::vector<uint32_t> picture = SpeckledPicture(3);
  auto blur = std::make_unique<RadialBlur>();
  std::vector<uint32_t> frame(kFramePixels, 0), work = picture, expected(kFramePixels, 0);
  for (int d : {-5000, 700, 100000}) {
    blur->Reset(picture.data());
    work = picture;
    blur->target = frame.data();
    blur->Render(d, -d, 1);
    ReferenceRender(work, picture, expected, d, -d, 1);
    EXPECT_EQ(frame, expected) << d;
  }
}

}  // namespace
