// Triangle rasteriser: back-side test, projection, edge walk into spans, span fill.
#include "engine3d/triangle_renderer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "framework/numeric.h"

namespace {

constexpr int kCentreX = 160;
constexpr int kCentreY = 120;
// Spans stop before it: the rightmost column is never drawn. Deliberate, part of the look
// the frames are checked against; do not "fix" it.
constexpr int kLastColumn = 319;
constexpr int32_t kFarthest = 0x7FFFFFFF;
constexpr int16_t kSpanEmptyLeft = 32767;
constexpr int16_t kSpanEmptyRight = -32768;

// Columns must fit the 16-bit spans (their 16.16 values then fit 32 bits); rows only have
// to fit 32 bits, since edges jump to the first visible row.
constexpr int64_t kMinColumn = INT16_MIN;
constexpr int64_t kMaxColumn = INT16_MAX;
constexpr float kMaxDepth = 32767.0f;

// x = RoundNearest(P.x * focal / P.z) + 160, y likewise + 120, z = RoundNearest(P.z).
// Returns false for a corner outside the ranges above, or whose quotient does not convert
// to 32 bits (z = 0, NaN: RoundNearest gives -2^31 for them).
bool Project(const Vec3& p, float focal, ScreenVertex& s) {
  const float qx = p.x * focal / p.z;
  const float qy = p.y * focal / p.z;
  if (!(std::fabs(p.z) <= kMaxDepth)) return false;
  const int32_t rx = RoundNearest(qx), ry = RoundNearest(qy);
  if (rx == INT32_MIN || ry == INT32_MIN || ry > INT32_MAX - kCentreY) return false;
  const int64_t x = int64_t{rx} + kCentreX;
  if (x < kMinColumn || x > kMaxColumn) return false;
  s.x = static_cast<int32_t>(x);
  s.y = ry + kCentreY;
  s.z = RoundNearest(p.z);
  return true;
}

// True for a view along z, viewDir = (0, 0, +-1): FacesViewer then decides most faces
// without the normalisation.
bool AlongZ(const Vec3& viewDir) {
  return viewDir.x == 0.0f && viewDir.y == 0.0f && std::fabs(viewDir.z) == 1.0f;
}

// c = (P1 - P0) x (P1 - P2), normalised; drawn when c . viewDir >= 0. A zero-area face
// normalises to NaN and fails the comparison.
// Along z the x and y terms are zeros and c.z / |c| has the sign of c.z, so the verdict is
// c.z * viewDir.z >= 0, the same, whenever |c|^2 is finite and non-zero and c.z is 0 or too
// large for c.z / |c| to underflow to 0 (above 1e-20: the quotient is then over 5e-40).
// Every other face takes the normalised test.
bool FacesViewer(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& viewDir,
                 bool alongZ) {
  Vec3 c;
  Cross(c, Vec3{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z}, Vec3{p1.x - p2.x, p1.y - p2.y, p1.z - p2.z});
  const float lengthSquared = c.x * c.x + c.y * c.y + c.z * c.z;
  if (alongZ && lengthSquared > 0.0f && lengthSquared <= FLT_MAX &&
      (c.z == 0.0f || std::fabs(c.z) > 1e-20f)) {
    return c.z * viewDir.z >= 0.0f;
  }
  const float k = 1.0f / std::sqrt(lengthSquared);
  const float d = (c.x * k) * viewDir.x + (c.y * k) * viewDir.y + (c.z * k) * viewDir.z;
  return d >= 0.0f;
}

uint32_t FlatColour(const Vec3& n, const Vec3& lightDir, const float scale[3], float ambient) {
  float d = n.x * lightDir.x + n.y * lightDir.y + n.z * lightDir.z;
  if (d < 0.0f) d = 0.0f;
  uint32_t colour = 0;
  for (int c = 0; c < 3; ++c) {
    int32_t value = RoundNearest(d * scale[c] + ambient);
    if (value < 0) value = 0;
    if (value > 255) value = 255;
    colour = (colour << 8) | static_cast<uint32_t>(value);
  }
  return colour;
}

}  // namespace

TriangleRenderer::TriangleRenderer() {
  const float k = 1.0f / std::sqrt(3.0f);
  lightDir = Vec3{k, k, k};
  // Every row's span is empty between faces: here all of them, then each fill empties the
  // rows it reads, which are all the rows the edge walkers offered.
  std::fill(spanLeft, spanLeft + kFrameHeight, kSpanEmptyLeft);
  std::fill(spanRight, spanRight + kFrameHeight, kSpanEmptyRight);
}

void TriangleRenderer::SetRenderTarget(uint32_t* frame, const uint32_t* environment) {
  target = frame;
  texture = environment;
}

int TriangleRenderer::DrawTriangles(Camera camera, const Vec3* vertices, const Vec3* normals,
                                    const Face* faces, int faceCount) {
  if (!target) return 0;
  // Only rows the previous call may have written hold anything but kFarthest.
  for (int y = depthTop; y <= depthBottom; ++y) {
    int32_t* row = depth + rows[y];
    for (int x = 0; x < kFrameWidth; ++x) row[x] = kFarthest;
  }
  depthTop = kFrameHeight;
  depthBottom = -1;
  if (mode == FillEnvironment && !texture) return 1;

  const bool alongZ = AlongZ(viewDir);
  for (int i = 0; i < faceCount; ++i) {
    const Face& face = faces[i];
    const Vec3& p0 = vertices[face.i0];
    const Vec3& p1 = vertices[face.i1];
    const Vec3& p2 = vertices[face.i2];
    if (!FacesViewer(p0, p1, p2, viewDir, alongZ)) continue;
    ScreenVertex s0, s1, s2;
    if (!Project(p0, camera.focal, s0) || !Project(p1, camera.focal, s1) ||
        !Project(p2, camera.focal, s2))
      continue;
    const Vec3& n0 = normals[face.i0];
    const Vec3& n1 = normals[face.i1];
    const Vec3& n2 = normals[face.i2];

    if (mode == FillEnvironment) {
      // A normal facing the viewer picks the texture's centre. Widened: a wild normal
      // must not overflow the + 127.
      const int64_t u0 = int64_t{RoundNearest(n0.x * 128.0f)} + 127;
      const int64_t v0 = int64_t{RoundNearest(n0.y * 128.0f)} + 127;
      const int64_t u1 = int64_t{RoundNearest(n1.x * 128.0f)} + 127;
      const int64_t v1 = int64_t{RoundNearest(n1.y * 128.0f)} + 127;
      const int64_t u2 = int64_t{RoundNearest(n2.x * 128.0f)} + 127;
      const int64_t v2 = int64_t{RoundNearest(n2.y * 128.0f)} + 127;
      SetSpanRows(s0, s1, s2);
      ScanEdgeZUV(s0, u0, v0, s1, u1, v1);
      ScanEdgeZUV(s1, u1, v1, s2, u2, v2);
      ScanEdgeZUV(s2, u2, v2, s0, u0, v0);
      FillEnvironmentSpans();
    } else if (mode == FillFlat) {
      Vec3 n{n0.x + n1.x + n2.x, n0.y + n1.y + n2.y, n0.z + n1.z + n2.z};
      Normalize(n);
      const uint32_t colour = FlatColour(n, lightDir, colourScale, ambient);
      SetSpanRows(s0, s1, s2);
      ScanEdgeZ(s0, s1);
      ScanEdgeZ(s1, s2);
      ScanEdgeZ(s2, s0);
      FillFlatSpans(colour);
    }
  }
  return 1;
}

// The edge walkers only offer rows between the corners' rows, within the frame, so only
// those rows are filled (and emptied again); the others stay out of the triangle's way.
void TriangleRenderer::SetSpanRows(const ScreenVertex& s0, const ScreenVertex& s1,
                                   const ScreenVertex& s2) {
  const int32_t top = std::min(s0.y, std::min(s1.y, s2.y));
  const int32_t bottom = std::max(s0.y, std::max(s1.y, s2.y));
  spanTop = top < 0 ? 0 : top;
  spanBottom = bottom > kFrameHeight - 1 ? kFrameHeight - 1 : bottom;
  depthTop = std::min(depthTop, spanTop);  // the fills write depth only in these rows
  depthBottom = std::max(depthBottom, spanBottom);
}

// Widens row y's span by the point (x, z, u, v); u and v are whole texels. Columns fit in
// 16 bits because Project bounds them.
void TriangleRenderer::Offer(int y, int64_t x, int64_t z, int64_t u, int64_t v) {
  if (x < spanLeft[y]) {
    spanLeft[y] = static_cast<int16_t>(x);
    spanLeftZ[y] = static_cast<int32_t>(z);
    spanLeftU[y] = static_cast<int16_t>(u);
    spanLeftV[y] = static_cast<int16_t>(v);
  }
  if (x > spanRight[y]) {
    spanRight[y] = static_cast<int16_t>(x);
    spanRightZ[y] = static_cast<int32_t>(z);
    spanRightU[y] = static_cast<int16_t>(u);
    spanRightV[y] = static_cast<int16_t>(v);
  }
}

void TriangleRenderer::OfferZ(int y, int64_t x, int64_t z) {
  if (x < spanLeft[y]) {
    spanLeft[y] = static_cast<int16_t>(x);
    spanLeftZ[y] = static_cast<int32_t>(z);
  }
  if (x > spanRight[y]) {
    spanRight[y] = static_cast<int16_t>(x);
    spanRightZ[y] = static_cast<int32_t>(z);
  }
}

// Edge walker for the flat fill: 16.16 x and z, rows top to bottom both included, column
// = floor of x. The values are 64-bit so that long edges cannot overflow; within the
// 32-bit range they step exactly as 32-bit values would.
void TriangleRenderer::ScanEdgeZ(const ScreenVertex& a, const ScreenVertex& b) {
  if ((a.y < 0 && b.y < 0) || (a.y >= kFrameHeight && b.y >= kFrameHeight)) return;
  if (a.y == b.y) {
    OfferZ(a.y, a.x, int64_t{a.z} * 65536);
    OfferZ(b.y, b.x, int64_t{b.z} * 65536);
    return;
  }
  const ScreenVertex& top = a.y < b.y ? a : b;
  const ScreenVertex& bottom = a.y < b.y ? b : a;
  const int64_t dy = int64_t{bottom.y} - top.y;
  // An edge one row high (common in small faces) steps by the whole difference: no division.
  const int64_t dx = int64_t{bottom.x - top.x} * 65536, dz = int64_t{bottom.z - top.z} * 65536;
  const int64_t xStep = dy == 1 ? dx : dx / dy;
  const int64_t zStep = dy == 1 ? dz : dz / dy;
  const int first = top.y < 0 ? 0 : top.y;
  const int last = bottom.y > kFrameHeight - 1 ? kFrameHeight - 1 : bottom.y;
  const int64_t skipped = first - int64_t{top.y};  // rows above the frame, still stepped
  int64_t x = int64_t{top.x} * 65536 + xStep * skipped;
  int64_t z = int64_t{top.z} * 65536 + zStep * skipped;
  for (int y = first; y <= last; ++y) {
    OfferZ(y, x >> 16, z);
    x += xStep;
    z += zStep;
  }
}

// Edge walker for the environment fill: 16.16 x, z, u and v, rows from the top to the row
// above the bottom (the next edge supplies that row), column = x truncated toward zero.
void TriangleRenderer::ScanEdgeZUV(const ScreenVertex& a, int64_t ua, int64_t va,
                                   const ScreenVertex& b, int64_t ub, int64_t vb) {
  if ((a.y < 0 && b.y < 0) || (a.y >= kFrameHeight && b.y >= kFrameHeight)) return;
  if (a.y == b.y) {
    Offer(a.y, a.x, int64_t{a.z} * 65536, ua, va);
    Offer(b.y, b.x, int64_t{b.z} * 65536, ub, vb);
    return;
  }
  const bool down = a.y < b.y;
  const ScreenVertex& top = down ? a : b;
  const ScreenVertex& bottom = down ? b : a;
  const int64_t uTop = down ? ua : ub, vTop = down ? va : vb;
  const int64_t uBottom = down ? ub : ua, vBottom = down ? vb : va;
  const int first = top.y < 0 ? 0 : top.y;
  const int last = bottom.y - 1 > kFrameHeight - 1 ? kFrameHeight - 1 : bottom.y - 1;
  // An edge one row high (most edges of a small face) offers just its top row, which takes
  // no step: no divisions for it, nor for an edge with no row in the frame.
  if (last < first) return;
  if (last == top.y) {
    Offer(last, top.x, int64_t{top.z} * 65536, uTop, vTop);
    return;
  }
  const int64_t dy = int64_t{bottom.y} - top.y;
  const int64_t xStep = (int64_t{bottom.x - top.x} * 65536) / dy;
  const int64_t zStep = (int64_t{bottom.z - top.z} * 65536) / dy;
  const int64_t uStep = ((uBottom - uTop) * 65536) / dy;
  const int64_t vStep = ((vBottom - vTop) * 65536) / dy;
  const int64_t skipped = first - int64_t{top.y};
  int64_t x = int64_t{top.x} * 65536 + xStep * skipped;
  int64_t z = int64_t{top.z} * 65536 + zStep * skipped;
  int64_t u = uTop * 65536 + uStep * skipped;
  int64_t v = vTop * 65536 + vStep * skipped;
  for (int y = first; y <= last; ++y) {
    Offer(y, x / 65536, z, u >> 16, v >> 16);
    x += xStep;
    z += zStep;
    u += uStep;
    v += vStep;
  }
}

// Spans are filled from max(L, 0) up to but excluding min(R, 319); values step once per
// column from the left end, drawn or not, so a clipped span starts advanced by -L steps.
void TriangleRenderer::FillEnvironmentSpans() {
  for (int y = spanTop; y <= spanBottom; ++y) {
    const int left = spanLeft[y], right = spanRight[y];
    spanLeft[y] = kSpanEmptyLeft;
    spanRight[y] = kSpanEmptyRight;
    if (left >= kFrameWidth || right < 0) continue;
    const int start = left < 0 ? 0 : left;
    const int end = right < kLastColumn ? right : kLastColumn;
    // A span of one column (most rows of a small face) draws nothing: skip its divisions.
    if (start >= end) continue;
    // A span drawing just its left end's pixel takes no step: no divisions for it either.
    const bool steps = end - start > 1 || start != left;
    const int64_t count = int64_t{right} - left + 1;
    const int64_t zStep = steps ? (int64_t{spanRightZ[y]} - spanLeftZ[y]) / count : 0;
    const int64_t uStep = steps ? ((int64_t{spanRightU[y]} - spanLeftU[y]) * 65536) / count : 0;
    const int64_t vStep = steps ? ((int64_t{spanRightV[y]} - spanLeftV[y]) * 65536) / count : 0;
    const int64_t skipped = start - left;
    // Each value stays between the span's ends, so z fits 32 bits, and u and v are read only
    // in bits 16..23: all three step as 32-bit values (wrapping) to the same results.
    uint32_t z = static_cast<uint32_t>(spanLeftZ[y] + zStep * skipped);
    uint32_t u = static_cast<uint32_t>(int64_t{spanLeftU[y]} * 65536 + uStep * skipped);
    uint32_t v = static_cast<uint32_t>(int64_t{spanLeftV[y]} * 65536 + vStep * skipped);
    const uint32_t dz = static_cast<uint32_t>(zStep), du = static_cast<uint32_t>(uStep),
                   dv = static_cast<uint32_t>(vStep);
    uint32_t* pixel = target + rows[y];
    int32_t* depthRow = depth + rows[y];
    for (int x = start; x < end; ++x) {
      if (depthRow[x] > static_cast<int32_t>(z)) {
        pixel[x] = texture[((v >> 8) & 0xFF00) | ((u >> 16) & 0xFF)];
        depthRow[x] = static_cast<int32_t>(z);
      }
      z += dz;
      u += du;
      v += dv;
    }
  }
}

void TriangleRenderer::FillFlatSpans(uint32_t colour) {
  for (int y = spanTop; y <= spanBottom; ++y) {
    const int left = spanLeft[y], right = spanRight[y];
    spanLeft[y] = kSpanEmptyLeft;
    spanRight[y] = kSpanEmptyRight;
    if (left >= kFrameWidth || right <= 0) continue;
    const int start = left < 0 ? 0 : left;
    const int end = right < kLastColumn ? right : kLastColumn;
    if (start >= end) continue;  // nothing to draw, no division to make
    const bool steps = end - start > 1 || start != left;  // as in FillEnvironmentSpans
    const int64_t count = int64_t{right} - left + 1;
    const int64_t zStep = steps ? (int64_t{spanRightZ[y]} - spanLeftZ[y]) / count : 0;
    int64_t z = spanLeftZ[y] + zStep * (start - left);
    uint32_t* pixel = target + rows[y];
    int32_t* depthRow = depth + rows[y];
    for (int x = start; x < end; ++x) {
      if (depthRow[x] > z) {
        pixel[x] = colour;
        depthRow[x] = static_cast<int32_t>(z);
      }
      z += zStep;
    }
  }
}
