// RadialBlur: a feedback zoom blur toward a movable centre, maxed against a fixed picture.
//
// Each Render averages four samples of the feedback picture `work`, taken between each pixel
// and the centre (160 - dx, 120 - dy), keeps the larger of that average and the source pixel
// (compared as whole 32-bit values, not per channel), optionally dims it, and writes it back
// into `work` (in place, row by row, left to right: later pixels sample this frame's
// results) and into `target`. Bright parts of the picture throw streaks away from the centre.
//
// The caller owns the source picture (76 800 pixels, 320 x 240, must outlive the blur's use)
// and the target frame. Everything else is held here and built once: no allocation per frame.
// Demo thread only.
#pragma once

#include <cstdint>

#include "framework/cpu_dispatch.h"
#include "framework/frame_format.h"

// The displacement of table row k (0..3) at index i, for any i: ((|d| * m) / -49) truncated
// toward zero, d = i - 256, m = ((k + 3)^2 * sign(d)) >> 3 (arithmetic shift, rounds down).
int32_t ScaleEntry(int k, int i);

class RadialBlur {
 public:
  static constexpr int kTableRows = 4;
  static constexpr int kTableLength = 512;

  RadialBlur();  // fills scaleTable, rows and rowStart; `work` is left unset

  // Points `source` at the picture and copies it into `work`. Call it before the first Render.
  void Reset(const uint32_t* picture);

  // One frame into `work` and `target` (set `target` first). dx and dy move the centre to
  // (160 - dx, 120 - dy); dim 1 scales red and green by 3/4 and blue by 7/8 afterwards.
  // A table index past 0..511 (the last columns when dx > 96) takes the displacement the
  // table's formula gives for it, and every sample position is clamped into the frame, so any
  // dx, dy reads inside the table and `work`.
  void Render(int dx, int dy, int dim);

  // Sample displacements (ScaleEntry): row k, entry i is about -(i - 256) * c / 49, with
  // c = 1, 2, 3, 4 above 256 and 2, 2, 4, 5 below it; entry 256 is 0. Row k starts at
  // rowStart[k] = k * 512.
  int32_t scaleTable[kTableRows * kTableLength];
  RowTable rows;
  int32_t rowStart[kTableRows];
  uint32_t work[kFramePixels];
  const uint32_t* source = nullptr;
  uint32_t* target = nullptr;

 private:
  // Per-frame sample positions, from the table for this frame's centre: sample k of pixel
  // (x, y) is work[sampleRow[k][y] + sampleColumn[k][x]].
  int32_t sampleColumn[kTableRows][kFrameWidth];
  int32_t sampleRow[kTableRows][kFrameHeight];
  // Per frame: the first column x whose sample k lies left of x (kFrameWidth when none does).
  int32_t firstBackward[kTableRows];

  // gatherRow(row, columns, out, n) puts row[columns[x]] into out[x] for x < n.
  template <bool kDim, typename Gather>
  void BlurRows(Gather gatherRow);
#if !TESSARIN_WASM_SIMD  // the WebAssembly build blurs four pixels from their samples
  uint32_t gathered[kTableRows][kFrameWidth];  // one row's samples, for BlurSpan
  // n pixels from their gathered samples: written to feedback and out.
  template <bool kDim>
  static void BlurSpan(const uint32_t* __restrict g0, const uint32_t* __restrict g1,
                       const uint32_t* __restrict g2, const uint32_t* __restrict g3,
                       const uint32_t* __restrict picture, uint32_t* __restrict feedback,
                       uint32_t* __restrict out, int n);
#endif
};
