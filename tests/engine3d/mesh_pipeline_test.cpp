// Mesh pipeline: load, transform and per-frame rebuild of a mesh, and drawing it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine3d/mesh.h"
#include "engine3d/triangle_renderer.h"
#include "tests/support/mesh_file_builder.h"

namespace {

using namespace meshfile;

// Fixture for tests that read or edit a mesh in place. gtest builds a new fixture for each test,
// so scaled or moved base positions never reach the next one. Object 0 is the cube, object 1 a
// single triangle.
class MeshPipelineTest : public ::testing::Test {
 protected:
  // Runs once, before the first SetUp: the camera roll and the pose angles are turned into
  // matrices through this table.
  static void SetUpTestSuite() { BuildTrigTables(); }
  void SetUp() override {
    const Bytes file = File({TriangleObject("cube", CubeVertices(), CubeFaces()),
                             TriangleObject("tri", {{0, 0, 0}, {3, 0, 1}, {0, 2, 1}}, {{0, 1, 2}})});
    // A fatal failure here also skips the test body, so the tests can index objects 0 and 1
    // unchecked.
    ASSERT_EQ(mesh->ReadMeshFile(file.data(), file.size()), 1);
    ASSERT_EQ(mesh->objectCount, 2);
    camera.eye = {30, -40, -250};
    camera.lookAt = {5, 5, 0};
    camera.roll = 0.3f;
    // The view matrices are derived from the fields above, so this call has to follow them.
    UpdateCamera(camera);
    mesh->pose.position = {10, -20, 30};
    mesh->pose.angles = {0.4f, -1.1f, 2.5f};
  }
  std::unique_ptr<Mesh> mesh = std::make_unique<Mesh>();
  Camera camera;
};

TEST_F(MeshPipelineTest, UpdateTwiceGivesIdenticalArrays) {
  UpdateMesh(*mesh, camera);
  // Flat copy in the order vertices, normals, object by object; the comparison below must walk it
  // the same way. With 8 cube corners the triangle's vertices start at element 16 and its normals
  // at 19.
  std::vector<Vec3> first;
  for (int k = 0; k < 2; ++k) {
    const MeshObject& o = mesh->objects[k];
    first.insert(first.end(), o.vertices, o.vertices + o.vertexCount);
    first.insert(first.end(), o.normals, o.normals + o.vertexCount);
  }
  UpdateMesh(*mesh, camera);
  size_t at = 0;
  for (int k = 0; k < 2; ++k) {
    const MeshObject& o = mesh->objects[k];
    // Compares bytes, not values within a tolerance: an update that started from the previous
    // working copy instead of the base copy would drift and fail here.
    EXPECT_EQ(std::memcmp(first.data() + at, o.vertices, sizeof(Vec3) * o.vertexCount), 0);
    at += o.vertexCount;
    EXPECT_EQ(std::memcmp(first.data() + at, o.normals, sizeof(Vec3) * o.vertexCount), 0);
    at += o.vertexCount;
  }
  // The working copy is the base copy through the pose and the camera.
  Vec3 expected;
  TransformPoint(expected, mesh->objects[1].baseVertices[1], mesh->pose.toCamera);
  EXPECT_EQ(mesh->objects[1].vertices[1].x, expected.x);
  EXPECT_EQ(mesh->objects[1].vertices[1].z, expected.z);
}

// Scaling all axes by -300 negates both edges of a face, so their cross product is multiplied by
// +90000. Its direction stays, and normalising removes the length.
TEST_F(MeshPipelineTest, NegativeScaleKeepsFaceNormals) {
  UpdateMesh(*mesh, camera);
  const MeshObject& cube = mesh->objects[0];
  // A copy is needed because the next update writes the same array.
  std::vector<Vec3> before(cube.faceNormals, cube.faceNormals + cube.faceCount);
  for (int i = 0; i < cube.vertexCount; ++i) {
    cube.baseVertices[i].x *= -300.0f;
    cube.baseVertices[i].y *= -300.0f;
    cube.baseVertices[i].z *= -300.0f;
  }
  UpdateMesh(*mesh, camera);
  for (int f = 0; f < cube.faceCount; ++f) {
    EXPECT_NEAR(cube.faceNormals[f].x, before[f].x, 1e-6f);
    EXPECT_NEAR(cube.faceNormals[f].y, before[f].y, 1e-6f);
    EXPECT_NEAR(cube.faceNormals[f].z, before[f].z, 1e-6f);
  }
}

// Normals computed from scratch for the current base positions, turned into camera space.
std::vector<Vec3> FreshCameraNormals(const MeshObject& o, const ObjectPose& pose,
                                     const Camera& camera, std::vector<Vec3>& faceNormals) {
  // The face normals are handed back in object space, while the returned vertex normals are in
  // camera space. The pose must already be composed, since NormalMatrix reads its rotation.
  faceNormals.assign(o.faceCount, Vec3{});
  std::vector<Vec3> normals(o.vertexCount);
  ComputeFaceNormals(o.baseVertices, faceNormals.data(), o.faces, o.faceCount);
  ComputeVertexNormals(normals.data(), faceNormals.data(), o.faces, o.faceCount, o.vertexCount);
  const Matrix4 normalMatrix = NormalMatrix(pose, camera);
  for (Vec3& n : normals) TransformPoint(n, n, normalMatrix);
  return normals;
}

TEST_F(MeshPipelineTest, NormalsFollowEveryChangeOfTheBasePositions) {
  MeshObject& cube = mesh->objects[0];
  const auto same = [](const Vec3* a, const std::vector<Vec3>& b) {
    return std::memcmp(a, b.data(), sizeof(Vec3) * b.size()) == 0;
  };
  std::vector<Vec3> faceNormals;
  // A moved corner, the same again, the smallest change of one coordinate, and back.
  const float x0 = cube.baseVertices[0].x;
  // The repeated value covers an update with nothing changed; the nextafter step would expose a
  // change test that uses a tolerance, and the return to x0 would expose stale normals.
  for (float x : {x0 + 7.0f, x0 + 7.0f, std::nextafter(x0 + 7.0f, 100.0f), x0}) {
    cube.baseVertices[0].x = x;
    UpdateMesh(*mesh, camera);
    const std::vector<Vec3> expected = FreshCameraNormals(cube, mesh->pose, camera, faceNormals);
    EXPECT_TRUE(same(cube.normals, expected)) << x;
    EXPECT_TRUE(same(cube.faceNormals, faceNormals)) << x;
  }
}

TEST_F(MeshPipelineTest, TransformMeshMovesPointsAndTurnsNormals) {
  // Works on the working copy as it stands, so the result matches the base copy only when that
  // copy is still in object space.
  TransformMesh(*mesh, camera);  // ReadMeshFile left the working copy in object space
  const Matrix4 normalMatrix = NormalMatrix(mesh->pose, camera);
  const MeshObject& o = mesh->objects[0];
  for (int i = 0; i < o.vertexCount; ++i) {
    Vec3 p, n;
    TransformPoint(p, o.baseVertices[i], mesh->pose.toCamera);
    TransformPoint(n, o.baseNormals[i], normalMatrix);
    EXPECT_EQ(o.vertices[i].y, p.y);
    EXPECT_EQ(o.normals[i].x, n.x);
    EXPECT_EQ(o.normals[i].z, n.z);
  }
}

TEST_F(MeshPipelineTest, MissingFile) {
  // A recognisable byte pattern, so that any write to the matrix by the failed load shows up in
  // the memcmp below.
  std::memset(&mesh->pose.toCamera, 0x7F, sizeof(Matrix4));
  EXPECT_EQ(LoadMesh(*mesh, "data/does-not-exist.3ds", camera), 0);
  // The two objects from SetUp are gone as well; a failed load does not keep the old mesh.
  EXPECT_EQ(mesh->objectCount, 0);
  Matrix4 untouched;
  std::memset(&untouched, 0x7F, sizeof untouched);
  EXPECT_EQ(std::memcmp(&mesh->pose.toCamera, &untouched, sizeof untouched), 0);
  UpdateMesh(*mesh, camera);  // an empty mesh goes through the frame without drawing
  EXPECT_EQ(mesh->objects[0].vertices, nullptr);
}

TEST_F(MeshPipelineTest, LoadedCubeIsDrawn) {
  const char* path = "engine3d_pipeline_test.3ds";
  const Bytes file = File({TriangleObject("cube", CubeVertices(), CubeFaces())});
  FILE* f = std::fopen(path, "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  // The default camera sees the world origin straight ahead at depth 200, which puts the cube over
  // the middle of the frame.
  Camera view;
  UpdateCamera(view);
  ASSERT_EQ(LoadMesh(*mesh, path, view), 1);
  std::remove(path);
  // Scaled up and turned, the cube shows three lit faces around the centre.
  for (int i = 0; i < 8; ++i) {
    Vec3& v = mesh->objects[0].baseVertices[i];
    v = {v.x * 60, v.y * 60, v.z * 60};
  }
  mesh->pose.angles = {0.5f, 0.6f, 0.0f};
  // Drawing reads the working arrays, so the new scale and angles show only after this update.
  UpdateMesh(*mesh, view);
  std::vector<uint32_t> frame(kFramePixels, 0);
  auto renderer = std::make_unique<TriangleRenderer>();
  renderer->SetRenderTarget(frame.data(), nullptr);
  renderer->mode = FillFlat;
  const MeshObject& o = mesh->objects[0];
  EXPECT_EQ(renderer->DrawTriangles(view, o.vertices, o.normals, o.faces, o.faceCount), 1);
  // The frame started at zero, so a non-zero pixel was drawn. Row 120, column 160 must be covered
  // by the cube, and row 5, column 5 must stay background.
  EXPECT_NE(frame[120 * kFrameWidth + 160], 0u);
  EXPECT_EQ(frame[5 * kFrameWidth + 5], 0u);
}

}  // namespace
