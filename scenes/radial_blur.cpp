// RadialBlur: the displacement table and the in-place feedback zoom blur.
#include "scenes/radial_blur.h"

#include <algorithm>
#include <cstring>

#include "raster/blend.h"

int32_t ScaleEntry(int k, int i) {
  const int j = k + 3;
  const int64_t d = int64_t(i) - 256;
  const int sign = (d > 0) - (d < 0);
  const int m = (j * j * sign) >> 3;  // arithmetic shift: -9 gives -2, -36 gives -5
  const int64_t magnitude = d < 0 ? -d : d;
  return int32_t((magnitude * m) / -49);  // truncated toward zero
}

RadialBlur::RadialBlur() {
  for (int k = 0; k < kTableRows; ++k) {
    rowStart[k] = k * kTableLength;
    for (int i = 0; i < kTableLength; ++i) scaleTable[rowStart[k] + i] = ScaleEntry(k, i);
  }
}

void RadialBlur::Reset(const uint32_t* picture) {
  source = picture;
  memcpy(work, picture, sizeof work);
}

namespace {

// One frame over all rows. Samples read `work` as it stands, so pixels already written in
// this frame (earlier rows, earlier columns of this row) feed this frame's results.
template <bool kDim>
void BlurRows(uint32_t* work, const uint32_t* source, uint32_t* target, const RowTable& rows,
              const int32_t (*sampleRow)[kFrameHeight],
              const int32_t (*sampleColumn)[kFrameWidth]) {
  const int32_t* c0 = sampleColumn[0];
  const int32_t* c1 = sampleColumn[1];
  const int32_t* c2 = sampleColumn[2];
  const int32_t* c3 = sampleColumn[3];
  for (int y = 0; y < kFrameHeight; ++y) {
    const uint32_t* s0 = work + sampleRow[0][y];
    const uint32_t* s1 = work + sampleRow[1][y];
    const uint32_t* s2 = work + sampleRow[2][y];
    const uint32_t* s3 = work + sampleRow[3][y];
    const uint32_t* picture = source + rows[y];
    uint32_t* feedback = work + rows[y];
    uint32_t* out = target + rows[y];
    for (int x = 0; x < kFrameWidth; ++x) {
      const uint32_t p0 = s0[c0[x]], p1 = s1[c1[x]], p2 = s2[c2[x]], p3 = s3[c3[x]];
      // Red and blue sum in one word, green in another; each sum is at most 1020 (10 bits).
      const uint32_t redBlue = (p0 & 0xFF00FFu) + (p1 & 0xFF00FFu) + (p2 & 0xFF00FFu) +
                               (p3 & 0xFF00FFu);
      const uint32_t green = (p0 & 0xFF00u) + (p1 & 0xFF00u) + (p2 & 0xFF00u) + (p3 & 0xFF00u);
      const uint32_t average = ((redBlue >> 2) & 0xFF00FFu) | ((green >> 2) & 0xFF00u);
      // The larger as a whole number: red decides first, then green, then blue.
      uint32_t m = std::max(average, picture[x]);
      if (kDim) m = BlendTint(m, 0);  // red, green * 3/4, blue * 7/8, each rounded down
      feedback[x] = m;
      out[x] = m;
    }
  }
}

}  // namespace

void RadialBlur::Render(int dx, int dy, int dim) {
  // Sample positions for this frame's centre; an index off the table's end takes the value
  // the table's formula gives there, and positions are held inside the frame.
  for (int k = 0; k < kTableRows; ++k) {
    const int32_t* table = scaleTable + rowStart[k];
    for (int x = 0; x < kFrameWidth; ++x) {
      const int i = x + dx + 96;
      const int32_t e = (i >= 0 && i < kTableLength) ? table[i] : ScaleEntry(k, i);
      sampleColumn[k][x] = std::clamp(x + e, 0, kFrameWidth - 1);
    }
    for (int y = 0; y < kFrameHeight; ++y) {
      const int i = y + dy + 136;
      const int32_t e = (i >= 0 && i < kTableLength) ? table[i] : ScaleEntry(k, i);
      sampleRow[k][y] = rows[std::clamp(y + e, 0, kFrameHeight - 1)];
    }
  }
  if (dim) {
    BlurRows<true>(work, source, target, rows, sampleRow, sampleColumn);
  } else {
    BlurRows<false>(work, source, target, rows, sampleRow, sampleColumn);
  }
}
