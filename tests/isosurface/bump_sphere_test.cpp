// BumpSphere: topology and winding, ring placement, normals and the pose.
#include "isosurface/bump_sphere.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

namespace {

class BumpSphereTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildTrigTables(); }
};

float Length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Phase whose table cosine is the entry nearest 0 (index 1024 -> entry 2048, about 6e-7).
const float kFlatPhase = 1024.5f / 651.898782528094f;

TEST_F(BumpSphereTest, TopologyIsClosedAndConsistentlyWound) {
  const struct {
    int rings, segments, vertices, triangles;
  } cases[] = {
      {16, 18, 272, 540},  // the scene's sphere
      {8, 16, 114, 224},   // the constructor's
      {2, 5, 7, 10},       // caps only
      {3, 3, 8, 12},
  };
  for (const auto& c : cases) {
    BumpSphere sphere;
    sphere.rings = c.rings;
    sphere.segments = c.segments;
    ASSERT_EQ(sphere.Build(), 1);
    ASSERT_EQ(sphere.vertexCount, c.vertices) << c.rings;
    ASSERT_EQ(sphere.triangleCount, c.triangles) << c.rings;

    // Every directed edge once and its reverse once: the caps and every band close at the seam.
    std::map<std::pair<int, int>, int> directed;
    for (int t = 0; t < sphere.triangleCount; ++t) {
      const Face& f = sphere.triangles[t];
      const int v[3] = {f.i0, f.i1, f.i2};
      for (int k = 0; k < 3; ++k) {
        ASSERT_GE(v[k], 0);
        ASSERT_LT(v[k], sphere.vertexCount);
        ++directed[{v[k], v[(k + 1) % 3]}];
      }
      if (c.rings == 2) {  // no bands: every triangle touches a pole
        EXPECT_TRUE(f.i0 == 0 || f.i0 == sphere.vertexCount - 1) << t;
      }
    }
    for (const auto& [edge, count] : directed) {
      EXPECT_EQ(count, 1) << c.rings << ": " << edge.first << "-" << edge.second;
      EXPECT_EQ(directed.count({edge.second, edge.first}), 1u)
          << c.rings << ": " << edge.first << "-" << edge.second;
    }
    // Euler characteristic of a sphere.
    EXPECT_EQ(sphere.vertexCount - static_cast<int>(directed.size()) / 2 + sphere.triangleCount, 2);
  }
}

// The face numbering and the vertex placement, worked by hand for 3 rings of 3 segments: a
// closed mesh with pairs swapped, faces rotated or the sphere turned about y would still pass
// the topology and radius checks.
TEST_F(BumpSphereTest, SmallSphereFacesAndRingPlacement) {
  BumpSphere sphere;
  sphere.rings = 3;
  sphere.segments = 3;
  ASSERT_EQ(sphere.Build(), 1);
  const int expected[12][3] = {
      {0, 1, 2}, {0, 2, 3}, {0, 3, 1},                                      // north cap
      {1, 4, 5}, {1, 5, 2}, {2, 5, 6}, {2, 6, 3}, {3, 6, 4}, {3, 4, 1},  // band, seam last
      {7, 4, 6}, {7, 5, 4}, {7, 6, 5},                                      // south cap
  };
  for (int t = 0; t < 12; ++t) {
    EXPECT_EQ(sphere.triangles[t].i0, expected[t][0]) << t;
    EXPECT_EQ(sphere.triangles[t].i1, expected[t][1]) << t;
    EXPECT_EQ(sphere.triangles[t].i2, expected[t][2]) << t;
  }
  // Flat phase, identity view: ring 1 at theta = pi / 3, its vertex j at phi = 2 pi j / 3,
  // placed at (-r sin(theta) sin(phi), r cos(theta), -r sin(theta) cos(phi)), within the
  // table's truncation to the step below.
  sphere.Animate(Camera(), kFlatPhase);
  const float ring[3][3] = {{0.0f, 50.0f, -86.6025f}, {-75.0f, 50.0f, 43.3013f},
                            {75.0f, 50.0f, 43.3013f}};
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(sphere.positions[1 + j].x, ring[j][0], 0.2f) << j;
    EXPECT_NEAR(sphere.positions[1 + j].y, ring[j][1], 0.2f) << j;
    EXPECT_NEAR(sphere.positions[1 + j].z, ring[j][2], 0.2f) << j;
  }
}

TEST_F(BumpSphereTest, FlatPhaseGivesThePlainSphereWithOutwardNormals) {
  BumpSphere sphere;
  sphere.radius = 80.0f;
  sphere.rings = 16;
  sphere.segments = 18;
  ASSERT_EQ(sphere.Build(), 1);
  ASSERT_LT(std::fabs(TableCos(kFlatPhase)), 1e-6f);
  sphere.Animate(Camera(), kFlatPhase);  // identity view, pose at the origin
  for (int v = 0; v < sphere.vertexCount; ++v) {
    const Vec3& p = sphere.positions[v];
    EXPECT_NEAR(Length(p), 80.0f, 1e-3f) << v;
    const Vec3& n = sphere.vertexNormals[v];
    EXPECT_GT((n.x * p.x + n.y * p.y + n.z * p.z) / (Length(n) * Length(p)), 0.95f) << v;
  }
  EXPECT_EQ(sphere.positions[0].y, 80.0f);
  EXPECT_EQ(sphere.positions[sphere.vertexCount - 1].y, -80.0f);

  // At phase 0 the bumps reach 60 * sin(pi / 3) (j = 1, i = 2) from the base radius.
  sphere.Animate(Camera(), 0.0f);
  float largest = 0.0f;
  for (int v = 1; v < sphere.vertexCount - 1; ++v)
    largest = std::fmax(largest, std::fabs(Length(sphere.positions[v]) - 80.0f));
  EXPECT_NEAR(largest, 60.0f * std::sin(3.141592f / 3.0f), 0.05f);  // table steps
}

// Positions go through pose.toCamera; vertex normals only through pose.rotation, never the
// camera's rotation.
TEST_F(BumpSphereTest, AnimateTurnsNormalsByThePoseRotationOnly) {
  BumpSphere object;
  object.Animate(Camera(), 0.7f);

  Camera camera;
  camera.eye = Vec3{-250.0f, 120.0f, -300.0f};
  UpdateCamera(camera);
  BumpSphere placed;
  placed.pose.position = Vec3{50.0f, 30.0f, 45.0f};
  placed.pose.angles = Vec3{0.3f, 1.1f, -0.4f};
  placed.Animate(camera, 0.7f);

  ObjectPose pose = placed.pose;
  ComposePose(pose, camera);
  for (int v = 0; v < object.vertexCount; ++v) {
    Vec3 p, n;
    TransformPoint(p, object.positions[v], pose.toCamera);
    TransformPoint(n, object.vertexNormals[v], pose.rotation);
    EXPECT_NEAR(p.x, placed.positions[v].x, 1e-3f) << v;
    EXPECT_NEAR(p.y, placed.positions[v].y, 1e-3f) << v;
    EXPECT_NEAR(p.z, placed.positions[v].z, 1e-3f) << v;
    EXPECT_NEAR(n.x, placed.vertexNormals[v].x, 1e-5f) << v;
    EXPECT_NEAR(n.y, placed.vertexNormals[v].y, 1e-5f) << v;
    EXPECT_NEAR(n.z, placed.vertexNormals[v].z, 1e-5f) << v;
  }
}

TEST_F(BumpSphereTest, BuildWithoutARingFailsAndLeavesNoArrays) {
  for (const auto& [rings, segments] : {std::pair{1, 16}, std::pair{0, 16}, std::pair{8, 0}}) {
    BumpSphere sphere;
    sphere.rings = rings;
    sphere.segments = segments;
    EXPECT_EQ(sphere.Build(), 0) << rings << "/" << segments;
    EXPECT_EQ(sphere.positions, nullptr);
    EXPECT_EQ(sphere.triangles, nullptr);
    EXPECT_EQ(sphere.faceNormals, nullptr);
    EXPECT_EQ(sphere.vertexNormals, nullptr);
    sphere.Animate(Camera(), 0.0f);  // nothing to fill, must not touch memory
    sphere.rings = 4;
    sphere.segments = 4;
    EXPECT_EQ(sphere.Build(), 1);  // recovers
  }
}

}  // namespace
