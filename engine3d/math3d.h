// Sine table, vectors and 4x4 matrices of the 3D engine.
//
// Every run-time sine and cosine is a lookup in the one process-wide SineTable: 4096
// entries per turn plus a quarter turn more, so cos of index i is entry i + 1024.
// Matrices are row-major, points are row vectors (p' = p * M), row 3 holds the translation,
// and in A * B, A applies first. All arithmetic is 32-bit float unless a comment says double.
#pragma once

#include <cmath>
#include <cstdint>

#include "framework/numeric.h"

constexpr float kPi = 3.141592f;  // the engine's six-decimal pi
constexpr int kSineTableSize = 5120;
constexpr int kAnglesPerTurn = 4096;
constexpr int kCosineOffset = 1024;

// Filled by BuildTrigTables, read-only afterwards.
extern float SineTable[kSineTableSize];

// Entry i = float(sin(i * s)) with s the float nearest 2 * 3.141592 / 4096, in double.
// Every call writes the same values.
void BuildTrigTables();

// trunc(angle * 651.898782528094) & 4095: product in double, Trunc toward zero, then the
// mask on the two's-complement value (negative angles wrap to the top of the table).
inline int AngleIndex(float angle) {
  return Trunc(static_cast<double>(angle) * 651.898782528094) & (kAnglesPerTurn - 1);
}

inline float TableSin(float angle) { return SineTable[AngleIndex(angle)]; }
inline float TableCos(float angle) { return SineTable[AngleIndex(angle) + kCosineOffset]; }

struct Vec3 {
  float x, y, z;
};

struct Matrix4 {
  float m[16];  // element (row r, column c) at 4r + c
};

// Three vertex indices in the order that defines the triangle.
struct Face {
  int32_t i0, i1, i2;
};

// Placement of one drawable object. position and angles are the inputs; the matrices are
// written by ComposePose (camera.h) and meaningless before it.
struct ObjectPose {
  Vec3 position{0.0f, 0.0f, 0.0f};
  Matrix4 toCamera;     // rotation * translation * camera view
  Matrix4 rotation;     // RotationZ(angles.z) * RotationX(angles.x) * RotationY(angles.y)
  Matrix4 translation;  // identity with position in row 3
  Vec3 angles{0.0f, 0.0f, 0.0f};  // radians about x, y, z
};

Matrix4& MatrixIdentity(Matrix4& m);
void MatrixCopy(Matrix4& dst, const Matrix4& src);
// out = a * b, the full 4x4 product; out may alias a or b.
void MatrixMultiply(Matrix4& out, const Matrix4& a, const Matrix4& b);
// out = p * m with w = 1, column 3 ignored, no division; out may alias p.
inline void TransformPoint(Vec3& out, const Vec3& p, const Matrix4& m) {
  const float x = p.x, y = p.y, z = p.z;
  out.x = x * m.m[0] + y * m.m[4] + z * m.m[8] + m.m[12];
  out.y = x * m.m[1] + y * m.m[5] + z * m.m[9] + m.m[13];
  out.z = x * m.m[2] + y * m.m[6] + z * m.m[10] + m.m[14];
}
// Inputs by value, so out may alias a or b.
inline Vec3& Cross(Vec3& out, Vec3 a, Vec3 b) {
  out.x = a.y * b.z - a.z * b.y;
  out.y = a.z * b.x - a.x * b.z;
  out.z = a.x * b.y - a.y * b.x;
  return out;
}
// v * (1 / sqrt(x^2 + y^2 + z^2)) in place; the zero vector is left as is.
inline Vec3& Normalize(Vec3& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length == 0.0f) return v;  // no direction: left as is rather than 0 * inf
  const float k = 1.0f / length;  // a length that overflows gives k = 0
  v.x *= k;
  v.y *= k;
  v.z *= k;
  return v;
}
// The cosine AngleBetween takes the acos of: clamp(a.b / max(|a| |b|, 0.001), -1, 1).
// Inline, so that a constant a (the sky's z axis) folds into the caller.
inline float CosineBetween(Vec3 a, Vec3 b) {
  const float dot = a.x * b.x + a.y * b.y + a.z * b.z;
  const float lengths = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z) *
                        std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
  float cosine = dot / (lengths > 0.001f ? lengths : 0.001f);
  if (cosine < -1.0f) cosine = -1.0f;
  if (cosine > 1.0f) cosine = 1.0f;
  return cosine;
}
// The angle of a CosineBetween, in radians: acos in double, rounded once to float (the C
// libraries' float acos differ in the last bit, glibc's against the web build's; their
// double ones agree once rounded).
inline float AngleOfCosine(float cosine) {
  return static_cast<float>(std::acos(static_cast<double>(cosine)));
}
// Angle in radians between a and b: acos(clamp(a.b / max(|a| |b|, 0.001), -1, 1)), in float.
// A zero vector gives pi/2.
inline float AngleBetween(Vec3 a, Vec3 b) { return AngleOfCosine(CosineBetween(a, b)); }
// Writes m[12..14] only.
Matrix4& SetTranslation(Matrix4& m, float x, float y, float z);

Matrix4 RotationX(float angle);
Matrix4 RotationY(float angle);
Matrix4 RotationZ(float angle);

// faceNormals[f] = normalised (Q - P) x (R - P) for face f = (P, Q, R).
void ComputeFaceNormals(const Vec3* vertices, Vec3* faceNormals, const Face* faces, int faceCount);
// vertexNormals[v] = mean of the normals of the faces naming v (each face once, added in
// ascending face order), not renormalised. A vertex no face names gets (0, 0, 0).
void ComputeVertexNormals(Vec3* vertexNormals, const Vec3* faceNormals, const Face* faces,
                          int faceCount, int vertexCount);
