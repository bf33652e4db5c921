// MorphMesh: the eased blend factor and the blended, placed vertices.
#include "engine3d/morph_mesh.h"

#include <gtest/gtest.h>

namespace {

// These tests check the blend factor alone, then the vertices and normals UpdateMorph makes with
// it. The factor eases from 0 to 1 over a period of 2 and then restarts. Sources and vertexCount
// are set before AllocateMorph, and UpdateCamera runs before the first UpdateMorph.
class MorphTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildTrigTables(); }
};

TEST_F(MorphTest, BlendFactorOverOnePeriod) {
  MorphMesh morph;
  const struct {
    float time, factor, tolerance;
  } cases[] = {
      {0.0f, 0.0f, 1e-6f},
      {1.0f, 0.5f, 2e-3f},
      {1.999f, 1.0f, 1e-5f},
      {2.0f, 0.0f, 1e-6f},  // starts over
      {3.0f, 0.5f, 2e-3f},
  };
  for (const auto& c : cases) EXPECT_NEAR(morph.BlendFactor(c.time), c.factor, c.tolerance) << c.time;
  EXPECT_LT(morph.BlendFactor(0.5f), morph.BlendFactor(0.9f));
}

TEST_F(MorphTest, UpdateBlendsAndPlaces) {
  const Vec3 a[2] = {{0, 0, 0}, {10, 20, 30}};
  const Vec3 b[2] = {{4, 8, -4}, {10, 0, 50}};
  const Vec3 na[2] = {{0, 0, -1}, {1, 0, 0}};
  const Vec3 nb[2] = {{0, 0, 1}, {0, 1, 0}};
  MorphMesh morph;
  morph.sourceA = a;
  morph.sourceB = b;
  morph.normalsA = na;
  morph.normalsB = nb;
  morph.vertexCount = 2;
  ASSERT_EQ(morph.AllocateMorph(), 1);
  morph.pose.position = {340, 60, -120};

  Camera camera;
  camera.viewMode = kViewAngles;
  camera.eye = {0, 0, 0};
  UpdateCamera(camera);  // the identity view: outputs are the blend moved by the pose

  morph.UpdateMorph(camera, 0.0f);
  // At time 0 the factor is 0, so only source A counts: 10 + 340 = 350, and 20 + 60 = 80 for y.
  EXPECT_NEAR(morph.vertices[1].x, 350.0f, 1e-3f);
  EXPECT_NEAR(morph.vertices[1].y, 80.0f, 1e-3f);
  EXPECT_NEAR(morph.normals[0].z, -1.0f, 1e-6f);

  morph.UpdateMorph(camera, 1.0f);  // the midpoint; normals are not renormalised
  const float k = morph.BlendFactor(1.0f);
  // Exact equality holds only if the blend is computed first and the position added last, as
  // written here.
  EXPECT_EQ(morph.vertices[0].x, (0.0f + 4.0f * k) + 340.0f);
  EXPECT_NEAR(morph.vertices[1].y, 60.0f + 10.0f, 0.1f);
  // Halfway between (1, 0, 0) and (0, 1, 0) lies (0.5, 0.5, 0); renormalising would give about
  // 0.707.
  EXPECT_NEAR(morph.normals[1].x, 0.5f, 2e-3f);
  EXPECT_NEAR(morph.normals[1].y, 0.5f, 2e-3f);
  EXPECT_NEAR(morph.normals[0].z, 0.0f, 4e-3f);

  morph.ReleaseMorph();
  EXPECT_EQ(morph.vertices, nullptr);
}

}  // namespace
