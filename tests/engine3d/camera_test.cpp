// Camera: look-at and angles view matrices, pose composition.
#include "engine3d/camera.h"

#include <gtest/gtest.h>

namespace {

class CameraTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildTrigTables(); }
};

void ExpectNear(const Vec3& got, const Vec3& want, float tolerance) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

Vec3 Apply(const Matrix4& m, Vec3 p) {
  TransformPoint(p, p, m);
  return p;
}

// The angle whose table index is exactly 1024.
const float kQuarterTurn = 1024.5f / 651.898782528094f;

TEST_F(CameraTest, ViewModes) {
  ASSERT_EQ(AngleIndex(kQuarterTurn), 1024);
  const struct {
    const char* what;
    int mode;
    float roll;
    Vec3 world, camera;
  } cases[] = {
      // Look-at mode mirrors x: world +x shows on the left, +y below the centre.
      {"look-at x", 0, 0.0f, {1, 0, 0}, {-1, 0, 200}},
      {"look-at y", 0, 0.0f, {0, 1, 0}, {0, 1, 200}},
      {"angles mode is a pure translation", kViewAngles, 0.0f, {1, 0, 0}, {1, 0, 200}},
      {"angles mode y", kViewAngles, 0.0f, {0, 1, 0}, {0, 1, 200}},
      // Quarter-turn roll: the up hint becomes (1, 0, 0).
      {"roll x", 0, kQuarterTurn, {1, 0, 0}, {0, -1, 200}},
      {"roll y", 0, kQuarterTurn, {0, 1, 0}, {-1, 0, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Camera camera;
    camera.viewMode = c.mode;
    camera.roll = c.roll;
    UpdateCamera(camera);
    ExpectNear(Apply(camera.view, c.world), c.camera, 1e-5f);
    // viewRotation turns without moving.
    const Vec3 turned = Apply(camera.viewRotation, c.world);
    ExpectNear(turned, Vec3{c.camera.x, c.camera.y, c.camera.z - 200}, 1e-5f);
  }
}

TEST_F(CameraTest, AnglesModeInvertsTheObjectRotation) {
  Camera camera;
  camera.viewMode = kViewAngles;
  camera.viewAngles = {0.7f, -1.3f, 2.1f};
  camera.eye = {0, 0, 0};
  UpdateCamera(camera);
  ObjectPose pose;
  pose.angles = camera.viewAngles;
  ComposePose(pose, camera);
  const Vec3 p{3.0f, -2.0f, 5.0f};
  ExpectNear(Apply(NormalMatrix(pose, camera), p), p, 1e-4f);
}

TEST_F(CameraTest, ComposePose) {
  Camera camera;
  UpdateCamera(camera);

  // Angles 0: translation by the position, then the view.
  ObjectPose pose;
  pose.position = {10, 20, 30};
  ComposePose(pose, camera);
  ExpectNear(Apply(pose.toCamera, {1, 2, 3}), Apply(camera.view, {11, 22, 33}), 1e-5f);

  // A quarter turn about z at the origin: object +x lands on world +y.
  pose.position = {0, 0, 0};
  pose.angles = {0, 0, kQuarterTurn};
  ComposePose(pose, camera);
  ExpectNear(Apply(pose.toCamera, {1, 0, 0}), Apply(camera.view, {0, 1, 0}), 1e-5f);

  // Order: z first, then x, then y. Object +x: z turns it to +y, x to +z, y to +x.
  // Object +y: z turns it to -x, x leaves it, y turns it to +z.
  pose.angles = {kQuarterTurn, kQuarterTurn, kQuarterTurn};
  pose.position = {5, 0, 0};
  ComposePose(pose, camera);
  ExpectNear(Apply(pose.rotation, {1, 0, 0}), {1, 0, 0}, 1e-5f);
  ExpectNear(Apply(pose.rotation, {0, 1, 0}), {0, 0, 1}, 1e-5f);
  ExpectNear(Apply(pose.toCamera, {1, 0, 0}), Apply(camera.view, {6, 0, 0}), 1e-4f);

  // TransformToCamera: points get the translation, normals do not.
  Vec3 points[1] = {{1, 0, 0}};
  Vec3 normals[1] = {{1, 0, 0}};
  TransformToCamera(pose, camera, points, normals, 1);
  ExpectNear(points[0], Apply(camera.view, {6, 0, 0}), 1e-4f);
  ExpectNear(normals[0], Apply(camera.viewRotation, {1, 0, 0}), 1e-5f);
}

}  // namespace
