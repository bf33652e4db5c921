// The deforming sphere: topology built once, bumped positions and normals every frame.
#include "isosurface/bump_sphere.h"

#include <new>

// Build lays out the triangle indices once, and Animate then recomputes the vertices from scratch
// each frame, so transforming them in place does not accumulate. Both take their loop bounds from
// rings and segments, so after changing either, call Build before the next Animate.
BumpSphere::BumpSphere() {
  pose.position = Vec3{0.0f, 0.0f, 0.0f};
  pose.angles = Vec3{0.0f, 0.0f, 0.0f};
  Build();
}

BumpSphere::~BumpSphere() { Release(); }

void BumpSphere::Release() {
  delete[] triangles;
  delete[] positions;
  delete[] faceNormals;
  delete[] vertexNormals;
  triangles = nullptr;
  positions = nullptr;
  faceNormals = nullptr;
  vertexNormals = nullptr;
}

int BumpSphere::Build() {
  Release();
  const int n = rings;
  const int s = segments;
  // For 8 rings and 16 segments: 7 * 16 + 2 = 114 vertices and 2 * 7 * 16 = 224 triangles.
  vertexCount = (n - 1) * s + 2;
  triangleCount = 2 * (n - 1) * s;
  // With fewer than two rings the caps would index a ring that does not exist.
  if (n < 2 || s < 1) return 0;

  positions = new (std::nothrow) Vec3[vertexCount];
  triangles = new (std::nothrow) Face[triangleCount];
  if (!positions || !triangles) {
    Release();
    return 0;
  }

  const int v = vertexCount;
  const int t = triangleCount;
  for (int k = 1; k <= s; ++k) triangles[k - 1] = Face{0, k, k == s ? 1 : k + 1};
  for (int b = 0; b <= n - 3; ++b) {
    for (int j = 0; j < s; ++j) {
      const int a = b * s + j + 1;
      // The north cap fills the first s slots, then each quad takes two. With s = 16, the first
      // quad has a = 1 and puts {1, 17, 18} and {1, 18, 2} in slots 16 and 17.
      Face* pair = &triangles[s + 2 * (b * s + j)];
      if (j < s - 1) {
        pair[0] = Face{a, a + s, a + s + 1};
        pair[1] = Face{a, a + s + 1, a + 1};
      } else {  // the seam closes onto segment 0
        // Here a + 1 is already the next ring's first vertex: with s = 16, a = 16 gives {16, 32,
        // 17} and {16, 17, 1}.
        pair[0] = Face{a, a + s, a + 1};
        pair[1] = Face{a, a + 1, a - s + 1};
      }
    }
  }
  // Filled from the last slot backwards. With 114 vertices, k = 1 stores {113, 112, 111} in slot
  // 223 and k = 16 wraps to {113, 97, 112}.
  for (int k = 1; k <= s; ++k) triangles[t - k] = Face{v - 1, v - 1 - k, k == s ? v - 2 : v - 2 - k};

  faceNormals = new (std::nothrow) Vec3[triangleCount];
  vertexNormals = new (std::nothrow) Vec3[vertexCount];
  if (!faceNormals || !vertexNormals) {
    Release();
    return 0;
  }
  return 1;
}

void BumpSphere::Animate(Camera camera, float phase) {
  if (!positions || !triangles || !faceNormals || !vertexNormals) return;
  const int n = rings;
  const int s = segments;
  const float r0 = radius;
  const float fn = static_cast<float>(n);
  const float fs = static_cast<float>(s);
  const float swing = TableCos(phase);

  positions[0] = Vec3{0.0f, r0, 0.0f};
  for (int i = 1; i < n; ++i) {
    const float fi = static_cast<float>(i);
    const float latitudeBump = TableSin(4.0f * fi * kPi / fn);
    const float theta = fi * kPi / fn;
    const float sinTheta = TableSin(theta);
    const float cosTheta = TableCos(theta);
    Vec3* ring = &positions[1 + (i - 1) * s];
    for (int j = 0; j < s; ++j) {
      const float fj = static_cast<float>(j);
      // Three waves run round each ring. At radius 100 and swing 1, ring 1 of 8 has latitudeBump
      // 1, so j = 4 of 16 gives a sine of -1 and r = 40.
      const float r = r0 + 60.0f * TableSin(6.0f * fj * kPi / fs) * latitudeBump * swing;
      const float phi = fj * (2.0f * kPi) / fs;
      ring[j] = Vec3{-r * sinTheta * TableSin(phi), r * cosTheta, -r * sinTheta * TableCos(phi)};
    }
  }
  positions[vertexCount - 1] = Vec3{0.0f, -r0, 0.0f};

  // Normals come from the untransformed positions, because the loop below applies pose.rotation to
  // them; computing them after it would turn them twice.
  ComputeFaceNormals(positions, faceNormals, triangles, triangleCount);
  ComputeVertexNormals(vertexNormals, faceNormals, triangles, triangleCount, vertexCount);

  ComposePose(pose, camera);
  for (int k = 0; k < vertexCount; ++k) {
    TransformPoint(positions[k], positions[k], pose.toCamera);
    TransformPoint(vertexNormals[k], vertexNormals[k], pose.rotation);
  }
}
