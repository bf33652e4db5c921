// math3d: angle index, sine table, matrix product and transform, rotations, normals.
#include "engine3d/math3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

class Math3dTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildTrigTables(); }
};

uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

Matrix4 Sample(float base) {
  Matrix4 m;
  for (int i = 0; i < 16; ++i) m.m[i] = base + 0.37f * static_cast<float>(i * i % 7) - 0.5f * i;
  return m;
}

TEST_F(Math3dTest, AngleIndexTruncatesTowardZeroAndWraps) {
  const struct {
    float angle;
    int index;
  } cases[] = {
      {0.0f, 0},
      {-0.0001f, 0},  // -0.065 truncates to 0
      {-0.002f, 4095},  // -1.30 truncates to -1
      {kPi / 2, 1024},
      {2 * kPi, 0},
      {-2 * kPi + 0.002f, 2},  // -4094.7 truncates to -4094
      {-3.0f, 2141},            // -1955 & 4095
      {100.0f, 3749},           // 65189 & 4095
      {5.0e6f, 0},  // product beyond 32 bits converts to -2^31
      {NAN, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(AngleIndex(c.angle), c.index) << c.angle;
}

TEST_F(Math3dTest, SineTableEntries) {
  const double step = 0.00153398048132658;
  EXPECT_EQ(Bits(static_cast<float>(step)), 0x3AC90FD8u);
  EXPECT_EQ(SineTable[0], 0.0f);
  EXPECT_EQ(SineTable[1024], static_cast<float>(std::sin(1024 * step)));
  EXPECT_EQ(TableCos(0.0f), SineTable[1024]);
  // The table runs on past one turn with the same formula; the six-decimal pi leaves
  // entry 4096 slightly negative instead of 0.
  EXPECT_EQ(SineTable[4096], static_cast<float>(std::sin(4096 * step)));
  EXPECT_LT(SineTable[4096], -1.2e-6f);
  EXPECT_GT(SineTable[4096], -1.3e-6f);
  EXPECT_EQ(SineTable[5119], static_cast<float>(std::sin(5119 * step)));
  EXPECT_EQ(TableSin(-0.002f), SineTable[4095]);
  EXPECT_EQ(TableCos(-0.002f), SineTable[5119]);
}

TEST_F(Math3dTest, ProductAppliesLeftFirstAndAllowsAliasing) {
  const Matrix4 a = Sample(1.0f), b = Sample(-2.0f);
  Matrix4 expected;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = a.m[4 * i] * b.m[j];
      s = s + a.m[4 * i + 1] * b.m[4 + j];
      s = s + a.m[4 * i + 2] * b.m[8 + j];
      s = s + a.m[4 * i + 3] * b.m[12 + j];
      expected.m[4 * i + j] = s;
    }
  Matrix4 out;
  MatrixMultiply(out, a, b);
  Matrix4 left = a, right = b;
  MatrixMultiply(left, left, b);
  MatrixMultiply(right, a, right);
  Matrix4 square = a, squareExpected;
  MatrixMultiply(squareExpected, a, a);
  MatrixMultiply(square, square, square);
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(out.m[k], expected.m[k]) << k;
    EXPECT_EQ(left.m[k], expected.m[k]) << k;
    EXPECT_EQ(right.m[k], expected.m[k]) << k;
    EXPECT_EQ(square.m[k], squareExpected.m[k]) << k;
  }

  // Rotate about z, then translate: the translation is not rotated.
  Matrix4 t;
  MatrixIdentity(t);
  SetTranslation(t, 5.0f, 0.0f, 0.0f);
  Matrix4 rt;
  MatrixMultiply(rt, RotationZ(kPi / 2), t);
  Vec3 p{1.0f, 0.0f, 0.0f};
  TransformPoint(p, p, rt);
  EXPECT_NEAR(p.x, 5.0f, 1e-5f);
  EXPECT_NEAR(p.y, 1.0f, 1e-5f);
}

TEST_F(Math3dTest, TransformPointIgnoresColumnThreeAndAllowsAliasing) {
  Matrix4 m = Sample(0.25f);
  Vec3 v{1.5f, -2.0f, 3.25f};
  const Vec3 expected{v.x * m.m[0] + v.y * m.m[4] + v.z * m.m[8] + m.m[12],
                      v.x * m.m[1] + v.y * m.m[5] + v.z * m.m[9] + m.m[13],
                      v.x * m.m[2] + v.y * m.m[6] + v.z * m.m[10] + m.m[14]};
  TransformPoint(v, v, m);
  EXPECT_EQ(v.x, expected.x);
  EXPECT_EQ(v.y, expected.y);
  EXPECT_EQ(v.z, expected.z);
}

TEST_F(Math3dTest, RotationsTurnRightHanded) {
  const float a = 0.3f, c = TableCos(a), s = TableSin(a);
  const struct {
    Matrix4 m;
    Vec3 in, out;
  } cases[] = {
      {RotationX(a), {0, 1, 0}, {0, c, s}},
      {RotationX(a), {0, 0, 1}, {0, -s, c}},
      {RotationY(a), {0, 0, 1}, {s, 0, c}},
      {RotationY(a), {1, 0, 0}, {c, 0, -s}},
      {RotationZ(a), {1, 0, 0}, {c, s, 0}},
      {RotationZ(a), {0, 1, 0}, {-s, c, 0}},
  };
  for (const auto& k : cases) {
    Vec3 r;
    TransformPoint(r, k.in, k.m);
    EXPECT_EQ(r.x, k.out.x);
    EXPECT_EQ(r.y, k.out.y);
    EXPECT_EQ(r.z, k.out.z);
    EXPECT_EQ(k.m.m[15], 1.0f);
  }
  Matrix4 m;
  MatrixIdentity(m);
  SetTranslation(m, 1, 2, 3);
  const float want[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  for (int k = 0; k < 16; ++k) EXPECT_EQ(m.m[k], want[k]);
}

TEST_F(Math3dTest, NormalizeAndCross) {
  Vec3 out;
  Cross(out, {1, 0, 0}, {0, 1, 0});
  EXPECT_EQ(out.z, 1.0f);
  Cross(out, out, {1, 0, 0});  // inputs by value: aliasing is fine
  EXPECT_EQ(out.y, 1.0f);
  Vec3 v{3, 0, 4};
  Normalize(v);
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.z, 0.8f);
  Vec3 zero{0, 0, 0};
  Normalize(zero);
  EXPECT_TRUE(std::isfinite(zero.x) && std::isfinite(zero.y) && std::isfinite(zero.z));
  // k = 1 / length in float: a squared length that overflows makes k 0, not a no-op.
  Vec3 huge{3e19f, -4e19f, 0};
  Normalize(huge);
  EXPECT_EQ(huge.x, 0.0f);
  EXPECT_EQ(huge.y, 0.0f);
}

TEST_F(Math3dTest, VertexNormalIsTheMeanOfItsFaces) {
  // Vertex 0 is shared by three faces at right angles (a cube corner); face 3 names
  // vertex 4 twice and must count once; vertex 5 is named by no face.
  const Vec3 vertices[6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 2, 2}, {9, 9, 9}};
  const Face faces[4] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {4, 4, 1}};
  Vec3 faceNormals[4];
  ComputeFaceNormals(vertices, faceNormals, faces, 4);
  EXPECT_EQ(faceNormals[0].z, 1.0f);
  EXPECT_EQ(faceNormals[1].x, 1.0f);
  EXPECT_EQ(faceNormals[2].y, 1.0f);
  faceNormals[3] = {0.5f, 0.25f, 2.0f};

  Vec3 normals[6];
  ComputeVertexNormals(normals, faceNormals, faces, 4, 6);
  const float third = 1.0f / 3.0f;
  EXPECT_EQ(normals[0].x, 1.0f * third);  // mean, not renormalised (length 0.577)
  EXPECT_EQ(normals[0].y, 1.0f * third);
  EXPECT_EQ(normals[0].z, 1.0f * third);
  EXPECT_EQ(normals[4].x, 0.5f);  // one face, counted once
  EXPECT_EQ(normals[4].z, 2.0f);
  // Vertex 1: faces 0, 2 and 3 summed in that order, then times float(1/3).
  const float sx = (faceNormals[0].x + faceNormals[2].x) + faceNormals[3].x;
  EXPECT_EQ(normals[1].x, sx * third);
  EXPECT_TRUE(std::isfinite(normals[5].x));
}

TEST_F(Math3dTest, AngleBetween) {
  struct Case {
    Vec3 a, b;
    float expected;
  } cases[] = {
      {{0, 0, 2}, {0, 0, 3}, 0.0f},
      {{1, 1, 1}, {1, 1, 1}, 0.0f},  // |a| |b| rounds below a . b: the clamp keeps acos defined
      {{1, 2, 2}, {-2, -4, -4}, 3.14159265f},
      {{0, 0, 0}, {1, 2, 3}, 1.57079633f},
      {{3, 0, 0}, {0, 0, 0}, 1.57079633f},
      {{1, 0, 0}, {0, 5, 0}, 1.57079633f},
      {{0.01f, 0, 0}, {0.01f, 0, 0}, 1.47062891f},  // |a| |b| = 1e-4 is raised to 0.001: acos(0.1)
  };
  for (const Case& k : cases) {
    EXPECT_NEAR(AngleBetween(k.a, k.b), k.expected, 2e-6f)
        << "(" << k.a.x << ", " << k.a.y << ", " << k.a.z << ") vs (" << k.b.x << ", " << k.b.y
        << ", " << k.b.z << ")";
  }
}

}  // namespace
