// Rotozoom: a 256 x 256 texture, tiled without end, turned and shrunk over the whole frame,
// mixed into what the frame already shows.
//
// Column x of frame row r (y = r - 120) shows the texel at
//   u = K * ((x - 159) * c + y * s) + cx,  v = K * (y * c - (x - 159) * s) + cy,
// with s, c the table sine and cosine of 2 * angle and K = zoom: the texture turned by
// 2 * angle about texel (cx, cy), which lands on (159, 120), K texels per frame pixel. u and
// v are stepped per column in double precision and rounded to nearest (ties to even); the
// texture repeats every 256 texels. Each channel becomes
// (texel * (255 - trail) + frame * trail) >> 8, so trail 0 replaces the frame and larger
// trails leave more of the previous frame.
//
// `texture` is 65 536 pixels (row v at v * 256), `target` the 320 x 240 frame addressed
// through `rows`; nothing is allocated or kept. Demo thread only.
#pragma once

#include <cstdint>

#include "framework/frame_format.h"

void Rotozoom(float angle, const uint32_t* texture, uint32_t* target, int zoom, int cx, int cy,
              int trail, const RowTable& rows);
