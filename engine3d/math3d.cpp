// Sine table, matrix product and the normal generators (the small vector helpers are inline).
#include "engine3d/math3d.h"

#include <cmath>
#include <vector>

#include "framework/numeric.h"

float SineTable[kSineTableSize];

void BuildTrigTables() {
  const double step = 0.00153398048132658;  // float(2 * 3.141592 / 4096), bits 0x3AC90FD8
  for (int i = 0; i < kSineTableSize; ++i) SineTable[i] = static_cast<float>(std::sin(i * step));
}

Matrix4& MatrixIdentity(Matrix4& m) {
  for (int i = 0; i < 16; ++i) m.m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  return m;
}

void MatrixCopy(Matrix4& dst, const Matrix4& src) {
  for (int i = 0; i < 16; ++i) dst.m[i] = src.m[i];
}

void MatrixMultiply(Matrix4& out, const Matrix4& a, const Matrix4& b) {
  // Built in a local so that out may be a or b.
  Matrix4 r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      r.m[4 * i + j] = a.m[4 * i] * b.m[j] + a.m[4 * i + 1] * b.m[4 + j] +
                       a.m[4 * i + 2] * b.m[8 + j] + a.m[4 * i + 3] * b.m[12 + j];
    }
  }
  out = r;
}

Matrix4& SetTranslation(Matrix4& m, float x, float y, float z) {
  m.m[12] = x;
  m.m[13] = y;
  m.m[14] = z;
  return m;
}

Matrix4 RotationX(float angle) {
  const float c = TableCos(angle), s = TableSin(angle);
  Matrix4 m;
  MatrixIdentity(m);
  m.m[5] = c;
  m.m[6] = s;
  m.m[9] = -s;
  m.m[10] = c;
  return m;
}

Matrix4 RotationY(float angle) {
  const float c = TableCos(angle), s = TableSin(angle);
  Matrix4 m;
  MatrixIdentity(m);
  m.m[0] = c;
  m.m[2] = -s;
  m.m[8] = s;
  m.m[10] = c;
  return m;
}

Matrix4 RotationZ(float angle) {
  const float c = TableCos(angle), s = TableSin(angle);
  Matrix4 m;
  MatrixIdentity(m);
  m.m[0] = c;
  m.m[1] = s;
  m.m[4] = -s;
  m.m[5] = c;
  return m;
}

void ComputeFaceNormals(const Vec3* vertices, Vec3* faceNormals, const Face* faces, int faceCount) {
  for (int f = 0; f < faceCount; ++f) {
    const Vec3& p = vertices[faces[f].i0];
    const Vec3& q = vertices[faces[f].i1];
    const Vec3& r = vertices[faces[f].i2];
    Cross(faceNormals[f], Vec3{q.x - p.x, q.y - p.y, q.z - p.z},
          Vec3{r.x - p.x, r.y - p.y, r.z - p.z});
    Normalize(faceNormals[f]);
  }
}

void ComputeVertexNormals(Vec3* vertexNormals, const Vec3* faceNormals, const Face* faces,
                          int faceCount, int vertexCount) {
  // One pass over the faces instead of a face scan per vertex: each vertex still receives
  // its faces in ascending order, so the float sums are the same. The count buffer only
  // grows, so steady-state frames allocate nothing.
  if (vertexCount <= 0) return;
  static thread_local std::vector<int32_t> counts;
  if (counts.size() < static_cast<size_t>(vertexCount)) counts.resize(vertexCount);
  for (int v = 0; v < vertexCount; ++v) {
    vertexNormals[v] = Vec3{0.0f, 0.0f, 0.0f};
    counts[v] = 0;
  }
  for (int f = 0; f < faceCount; ++f) {
    const Face& face = faces[f];
    const Vec3& n = faceNormals[f];
    const int32_t corners[3] = {face.i0, face.i1, face.i2};
    for (int k = 0; k < 3; ++k) {
      const int32_t v = corners[k];
      if (v < 0 || v >= vertexCount) continue;  // names no vertex of this list
      if ((k >= 1 && v == corners[0]) || (k == 2 && v == corners[1])) continue;  // once per face
      vertexNormals[v].x += n.x;
      vertexNormals[v].y += n.y;
      vertexNormals[v].z += n.z;
      ++counts[v];
    }
  }
  for (int v = 0; v < vertexCount; ++v) {
    if (counts[v] == 0) continue;
    const float k = 1.0f / static_cast<float>(counts[v]);
    vertexNormals[v].x *= k;
    vertexNormals[v].y *= k;
    vertexNormals[v].z *= k;
  }
}
