// Marching-cubes surface of up to four metaballs, rebuilt from scratch on every Polygonise.
//
// Field: for sample p and ball b with d = p - centre, d2 = |d|^2 (float),
//   value += strength / (d2 + 1), clamped to 1 after every ball; G += d / d2 (unweighted).
// A sample is inside when value > 0.125 (exactly 0.125 is outside). Samples lie at
// (10i, 10j, 10k) for i < 16, j < 12, k < 12, so the box is 0..150 x 0..110 x 0..110 in field
// units; there are no caps at its faces.
// Output: unshared vertices, three per triangle, grouped by cube (z, then y, then x innermost)
// and in table order within a cube; positions carried by camera.view, normals by
// camera.viewRotation. No heap memory; Polygonise always returns 1.
//
// Guards (the field can put a sample on a ball centre and an interpolated normal can vanish):
// a ball whose d2 is 0 adds nothing to G at that sample, and a normal of zero length is stored
// as (0, 0, 0), so no normal is ever non-finite. Emission stops at the first triangle that
// would not fit in the 6912-vertex arrays.
#pragma once

#include <cstdint>

#include "engine3d/camera.h"
#include "engine3d/math3d.h"

// Bit e set when the corners of edge e differ in their inside flag under cube index c.
extern const uint16_t EdgeTable[256];
// Up to five triangles per cube index as triples of edge numbers, ended and padded with -1.
extern const int8_t TriangleTable[256][16];

struct Metaball {
  float x, y, z;  // centre, field units
  float strength;
};

class MetaballSurface {
 public:
  static constexpr int kMaxVertices = 6912;
  static constexpr int kMaxBalls = 4;
  static constexpr int kSamplesX = 16;
  static constexpr int kSamplesY = 12;
  static constexpr int kSamplesZ = 12;
  static constexpr int kSampleCount = kSamplesX * kSamplesY * kSamplesZ;  // 2304
  static constexpr int kSampleSpacing = 10;  // world units between neighbouring samples
  static constexpr float kLevel = 0.125f;

  // count above 4 is stored as 4; 0 or less means no balls.
  void SetBallCount(int count);
  // index 0..3; the caller keeps it in range.
  void SetBall(int index, float x, float y, float z, float strength);
  // Rebuilds positions, normals, triangles and both counts; returns 1.
  int Polygonise(Camera camera);

  Vec3 positions[kMaxVertices];  // camera space
  Vec3 normals[kMaxVertices];    // camera orientation, unit length or (0, 0, 0)
  Face triangles[kMaxVertices];  // (n, n + 1, n + 2); at most a third of the slots are used
  int32_t triangleCount = 0;
  int32_t ballCount = 0;
  Metaball balls[kMaxBalls] = {};
  int32_t vertexCount = 0;

 private:
  struct Sample {
    float value;
    Vec3 gradient;
  };

  void SampleField();

  // Work area of Polygonise, index (k * 12 + j) * 16 + i; holds nothing between calls.
  Sample samples_[kSampleCount];
  // Bit i of row k * 12 + j: sample (i, j, k) is inside.
  uint16_t insideRows_[kSamplesY * kSamplesZ];
  // Vertices of the edges worked out so far in a call, at sample * 5 + direction (from the
  // edge's first corner: +x, -x, +y, -y, +z); valid where edgeDone_ is 1.
  Vec3 edgePositions_[kSampleCount * 5];
  Vec3 edgeNormals_[kSampleCount * 5];
  uint8_t edgeDone_[kSampleCount * 5];
};
