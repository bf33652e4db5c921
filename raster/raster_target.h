// RasterTarget: the context of every 2D effect, a RowTable and three picture pointers.
//
// `target` and `second` are 320 x 240 pictures addressed through `rows`; `source` is the
// picture a blitter draws, packed rows of its own width (a Bitmap's pixels). The owner sets
// the pointers before each call (anew every frame: the frame's memory can move). Nothing is
// allocated and nothing is owned. Demo thread only.
//
// Blend mode codes (raster/blend.h): 1 copy, 2 add, 4 saturating subtract (d - s per
// channel), 8 average, 16 mix (weight: alpha's low 8 bits), 32 tint, 64 half.
// Filter kinds: 1 white fade, 2 black fade, 4 noise, 8 noise lines, 16 cross-fade with
// `second`, 32 inverted `second`; level's low 8 bits steer them. Other codes do nothing.
#pragma once

#include <cstdint>

#include "framework/frame_format.h"

// The kinds of Filter (a transition word carries one in its low byte).
enum FilterKind {
  kFilterWhiteFade = 1,
  kFilterBlackFade = 2,
  kFilterNoise = 4,
  kFilterNoiseLines = 8,
  kFilterCrossFade = 16,
  kFilterInvertSecond = 32,
};

class RasterTarget {
 public:
  RasterTarget() = default;

  // Draws the w x h `source` with its top-left corner at (x, y), skipping pixels equal to
  // `transparent` (all 32 bits). Nothing when x or y lies outside 0..320 / 0..240, w outside
  // 0..320 or h outside 1..240. No clipping: a row reaching past the right edge continues at
  // the left of the next row; pixels that would land past the frame's last pixel are dropped.
  void Blit(int x, int y, int transparent, int mode, int alpha, int w, int h);

  // Copies the 76 800 pixels of `second` into `target`.
  void CopyFrame();

  // One full-screen pass over `target` (kinds 16 and 32 also read `second`). Kinds 4 and 8
  // draw from DemoRand() in pixel order (row by row, left to right).
  void Filter(int level, int kind);

  // Draws the w x h `source` at the process-wide scroll position, moved by dy per call
  // (upwards with flags & 0x100, else downwards). The first call through this target sets
  // the position to (x0, y0). flags picks the blend: the first of 1, 2, 8, 16 that is set.
  // Rows outside the frame are cut; columns are clamped into the frame.
  void ScrollBlit(int x0, int y0, int dy, int transparent, int flags, int alpha, int w, int h);

  // Draws the W x H `source` scaled: (sw & 0xFFFF) / W picture pixels per frame column and
  // (sh & 0xFFFF) / H per frame row (32-bit float steps, positions rounded to nearest even).
  // mode is 1, 2, 8 or 16. Columns and rows past the frame's edges pile into its last
  // column and row. Nothing for a zero width or a zero step.
  void StretchBlit(int x, int y, int transparent, int sw, int sh, int mode, int alpha, int W,
                   int H);

  RowTable rows;
  uint32_t* target = nullptr;
  uint32_t* second = nullptr;
  uint32_t* source = nullptr;
  int scrollLatched = 0;  // 0 until this target's first ScrollBlit
};

// Clamps x into 0..319 and y into 0..239, in place.
void ClampToFrame(int& x, int& y);
