// A coarse grid of 41 x 31 texture coordinates, one at every corner of the 8 x 8-pixel blocks
// that tile the 320 x 240 frame, and the block fills that draw from it.
//
// Tracers compute (u, v) and, where used, w in floating point only at the grid points; the
// fills interpolate them along the block edges and across each pixel row with arithmetic
// shifts by 3. u and v are 8.8 fixed point: the texel of (u, v) is pixel
// 256 * ((v >> 8) & 255) + ((u >> 8) & 255) of a 256 x 256 texture, so both wrap every 65536.
// All integer arithmetic wraps modulo 2^32.
//
// Grid point (c, r), c = 0..40, r = 0..30, stands for frame pixel (8c, 8r) and is stored at
// index c * 31 + r (column after column). Block (c, r), c = 0..39, r = 0..29, covers pixels
// 8c..8c+7 x 8r..8r+7 with corners (c, r), (c, r+1), (c+1, r), (c+1, r+1).
//
// Two families of operations share the grid:
//  - sky and floor seen through a Camera (block_grid.cpp): TraceSky/TraceFloor, DrawSky/DrawFloor;
//  - the flight mappers (block_grid_mappers.cpp): TracePlane/DrawPlane for a floor
//    with a ceiling, TraceTunnel/DrawTunnel for a tunnel, where w is a shade added to the colour.
//
// Textures are 256 x 256 arrays of 0x00RRGGBB pixels (65536 entries); targets are 320 x 240
// frames addressed through `rows`. A null texture or target draws nothing. The grid holds no
// heap memory; every operation returns 1.
#pragma once

#include <cstdint>

#include "engine3d/camera.h"
#include "engine3d/math3d.h"
#include "framework/frame_format.h"

class BlockGrid {
 public:
  static constexpr int kColumns = 41;  // grid points per row
  static constexpr int kRows = 31;     // grid points per column
  static constexpr int kPoints = kColumns * kRows;
  static constexpr int kBlockColumns = kColumns - 1;
  static constexpr int kBlockRows = kRows - 1;

  RowTable rows;
  int32_t u[kPoints];  // 8.8 texture coordinate across the texture
  int32_t v[kPoints];  // 8.8 texture coordinate down the texture
  int32_t w[kPoints];  // floor: nearness; mappers: 8.8 shade
  // 1 where the grid point's ray contributes (sky, floor) or meets the front surface (plane).
  // The tunnel leaves it alone.
  int32_t flag[kPoints];

  // Fills rows; u, v, w and flag start at 0.
  BlockGrid();

  static int Index(int c, int r) { return c * kRows + r; }

  // --- Sky and floor through a camera (uses viewRotation, eye and focal) ---

  // Floor plane y = 0: u, v = 8.8 world x, z of the hit (+1), w = 256 * 65535 / (horizontal
  // distance + 1) (+1), flag 1. A ray pointing away from the plane gets flag 0 and w 0 and
  // keeps its previous u and v.
  int TraceFloor(Camera camera);
  // Sky dome: u from the horizontal angle off +z, v from the angle above or below the
  // horizontal plane, both at 131072 per half turn. flag is 0 only for rays towards the floor
  // side (d.y > 0) with u > 3840. u and v are traced only at the points DrawSky reads (the
  // corners of blocks with a flagged corner); the others keep their old values.
  int TraceSky(Camera camera);
  // Copies texels into the blocks that have at least one flagged corner; the floor writes only
  // pixels whose interpolated w is above 1000.
  int DrawFloor(const uint32_t* texture, uint32_t* target) const;
  int DrawSky(const uint32_t* texture, uint32_t* target) const;

  // --- Flight mappers (8.8 shade in w, added to green and blue, replaces red) ---

  // Floor and ceiling: the rays (X, Y, 800) of the corners (X = 8c - 160, Y = 8r - 120), turned
  // by angle about the vertical axis and rolled by it about the viewing axis. u runs along the
  // flight (256 per unit of scroll), v sideways, w = the distance along the flight; flag 1 on
  // the front surface. The horizon itself converts to -2^31.
  int TracePlane(float scroll, float angle);
  // Tunnel of radius 30 around the viewing axis: u around it (1024 texels a turn), v along it
  // (256 per unit of scroll), w = |depth|.
  int TraceTunnel(float scroll, float angle);
  // Each block uses front if its top-left corner is on the front surface, else back.
  // blend 0 replaces the target; otherwise the trail BlendMix(old, new, kTrailWeight): each
  // channel (old * 192 + new * 63) >> 8.
  int DrawPlane(const uint32_t* front, const uint32_t* back, uint32_t* target, int blend) const;
  // blend 0 replaces the target; otherwise each channel becomes new / 2 + old / 2.
  int DrawTunnel(const uint32_t* texture, uint32_t* target, int blend) const;

  // The texel of 8.8 coordinates (u, v) in a 256 x 256 texture; never outside it.
  static uint32_t Texel(const uint32_t* texture, uint32_t u, uint32_t v) {
    return texture[(v & 0xFF00u) | ((u >> 8) & 0xFFu)];
  }

  // One pixel row of a block: (u, v, w) at its left pixel and the step to the next pixel.
  struct BlockRow {
    uint32_t u, v, w, su, sv, sw;
  };

  // The edge walk of every fill: interpolates (u, v, w) from the corners of block (c, r),
  // steps (to - from) >> 3 down both edges and across each row, and calls putRow(first
  // pixel, BlockRow) for the block's 8 rows, top to bottom. The last pixel of a row is
  // left + 7 steps; the right edge belongs to the next block.
  template <typename PutRow>
  void WalkBlockRows(int c, int r, uint32_t* target, PutRow putRow) const {
    const int tl = Index(c, r), bl = tl + 1, tr = tl + kRows, br = tr + 1;
    uint32_t lu = u[tl], lv = v[tl], lw = w[tl];
    uint32_t ru = u[tr], rv = v[tr], rw = w[tr];
    const uint32_t dlu = Step(u[bl], lu), dlv = Step(v[bl], lv), dlw = Step(w[bl], lw);
    const uint32_t dru = Step(u[br], ru), drv = Step(v[br], rv), drw = Step(w[br], rw);
    const int32_t* rowStart = rows.entry + 8 * r;
    for (int m = 0; m < 8; ++m) {
      putRow(target + rowStart[m] + 8 * c,
             BlockRow{lu, lv, lw, Step(ru, lu), Step(rv, lv), Step(rw, lw)});
      lu += dlu;
      lv += dlv;
      lw += dlw;
      ru += dru;
      rv += drv;
      rw += drw;
    }
  }

 private:
  // WalkBlockRows over every block with at least one flagged corner (sky, floor).
  template <typename PutRow>
  void FillFlaggedBlocks(uint32_t* target, PutRow putRow) const;
  // DrawSky (floor false) and DrawFloor: plain, or 8 pixels a step with AVX2.
  template <bool floor>
  void FillTexels(const uint32_t* texture, uint32_t* target) const;

  // (to - from) >> 3 on 32-bit two's-complement values, the shift arithmetic: a difference of
  // -1..-7 steps by -1, one of +1..+7 by 0.
  static uint32_t Step(uint32_t to, uint32_t from) {
    return static_cast<uint32_t>(static_cast<int32_t>(to - from) >> 3);
  }
};
