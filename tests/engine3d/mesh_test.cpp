// 3DS reader: objects into slots, lists, skipped chunks, malformed and deep files.
#include "engine3d/mesh.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "tests/support/mesh_file_builder.h"

namespace {

using namespace meshfile;

// Each test builds 3DS bytes in memory, runs them through Mesh::ReadMeshFile and inspects the
// slots it filled. The reader walks nested chunks, and an object slot counts only once a face list
// has completed it, which is why the tests vary missing, repeated and damaged lists. One fixture
// holds one mesh, so several reads in a test also show that no object of an earlier read survives.
// Damage still gives a return of 1 with the objects finished so far, while the path overload gives
// 0 for a missing or empty file.
class MeshReadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildTrigTables(); }
  // Mesh is 14 KB of slots: keep it off the stack.
  std::unique_ptr<Mesh> mesh = std::make_unique<Mesh>();

  // Passes the buffer's real size, so a chunk length that claims more than the file holds can be
  // told from a correct one.
  int Read(const Bytes& file) { return mesh->ReadMeshFile(file.data(), file.size()); }
};

// The file without its last `bytes` bytes. File() ends with a 16-byte keyframer chunk.
Bytes Cut(Bytes file, size_t bytes) {
  // The count must not exceed the file's size: the subtraction is unsigned and would wrap to a
  // huge length.
  file.resize(file.size() - bytes);
  return file;
}

// The two shapes differ in vertex count, 3 against 4, so a slot's count tells which list filled
// it.
const std::vector<Vec3> kTriangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
const std::vector<Vec3> kQuad = {{0, 0, 5}, {2, 0, 5}, {2, 2, 5}, {0, 2, 5}};

TEST_F(MeshReadTest, CubeObject) {
  const auto cube = CubeVertices();
  ASSERT_EQ(Read(File({TriangleObject("cube", cube, CubeFaces())})), 1);
  ASSERT_EQ(mesh->objectCount, 1);
  const MeshObject& o = mesh->objects[0];
  ASSERT_EQ(o.vertexCount, 8);
  ASSERT_EQ(o.faceCount, 12);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(o.vertices[i].x, cube[i].x);
    EXPECT_EQ(o.baseVertices[i].y, cube[i].y);
    EXPECT_EQ(o.baseVertices[i].z, cube[i].z);
    // Right after a read the working normals equal the base normals exactly, so the comparison
    // needs no tolerance.
    EXPECT_EQ(o.normals[i].x, o.baseNormals[i].x);
    EXPECT_EQ(o.normals[i].y, o.baseNormals[i].y);
    EXPECT_EQ(o.normals[i].z, o.baseNormals[i].z);
    // Each corner's normal points outwards along the diagonal.
    EXPECT_GT(o.normals[i].x * cube[i].x, 0.0f);
  }
  for (int f = 0; f < 12; ++f) {
    const Vec3& n = o.faceNormals[f];
    EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-6f);
    EXPECT_EQ(o.faces[f].i0, CubeFaces()[f].i0);
    EXPECT_EQ(o.faces[f].i2, CubeFaces()[f].i2);
  }
  // The slot after the last object must stay null, which shows that one object fills one slot.
  EXPECT_EQ(mesh->objects[1].vertices, nullptr);
}

TEST_F(MeshReadTest, ObjectsTakeSlotsInFileOrder) {
  // A light between the two objects uses no slot; no version chunk before the editor.
  ASSERT_EQ(Read(File({TriangleObject("a", kTriangle, {{0, 1, 2}}), LightObject("light"),
                       TriangleObject("", kQuad, {{0, 1, 2}, {0, 2, 3}})},
                      false)),
            1);
  ASSERT_EQ(mesh->objectCount, 2);
  EXPECT_EQ(mesh->objects[0].vertexCount, 3);
  EXPECT_EQ(mesh->objects[1].vertexCount, 4);
  EXPECT_EQ(mesh->objects[1].faceCount, 2);
  EXPECT_EQ(mesh->objects[1].baseVertices[2].x, 2.0f);

  // Reading again replaces the objects.
  ASSERT_EQ(Read(File({TriangleObject("q", kQuad, {{0, 1, 2}})})), 1);
  EXPECT_EQ(mesh->objectCount, 1);
  EXPECT_EQ(mesh->objects[0].vertexCount, 4);
  // The first read had filled slot 1. The second has one object, so the old pointer must be gone
  // and not just hidden by the lower count.
  EXPECT_EQ(mesh->objects[1].vertices, nullptr);
}

TEST_F(MeshReadTest, ListsFillTheCurrentSlot) {
  // Object "a" has no face list: its slot stays current, so "b"'s vertex list is skipped
  // and "b"'s faces complete slot 0 with a's vertices. In "c" a second vertex list before
  // the face list is skipped.
  const Bytes file = File({
      NamedObject("a", {VertexList(kTriangle)}),
      TriangleObject("b", kQuad, {{0, 2, 1}}),
      NamedObject("c", {VertexList(kQuad), VertexList(kTriangle), FaceList({{0, 1, 3}})}),
  });
  ASSERT_EQ(Read(file), 1);
  ASSERT_EQ(mesh->objectCount, 2);
  EXPECT_EQ(mesh->objects[0].vertexCount, 3);
  // Face (0, 2, 1) comes from "b" but is checked against a's three vertices, where index 2 is the
  // last valid one.
  EXPECT_EQ(mesh->objects[0].faces[0].i1, 2);
  EXPECT_EQ(mesh->objects[1].vertexCount, 4);
  // Index 3 is valid only with the quad's four vertices. Had the triangle list replaced them, this
  // face would be out of range.
  EXPECT_EQ(mesh->objects[1].faces[0].i2, 3);
}

TEST_F(MeshReadTest, FaceListChildrenAreSkipped) {
  // The material chunk sits inside the face list, after its faces, so the list's length is larger
  // than its face count alone needs.
  Bytes material = Chunk(0x4130, Name("mat"));
  ASSERT_EQ(Read(File({NamedObject("a", {VertexList(kTriangle), FaceList({{0, 1, 2}}, {material})})})), 1);
  EXPECT_EQ(mesh->objectCount, 1);
}

TEST_F(MeshReadTest, MoreThan256ObjectsKeepsTheFirst256) {
  std::vector<Bytes> objects;
  // 300 objects overrun the slot table by 44. The surplus is ignored and the read still returns 1.
  for (int i = 0; i < 300; ++i) objects.push_back(TriangleObject("o", kTriangle, {{0, 1, 2}}));
  ASSERT_EQ(Read(File(objects)), 1);
  EXPECT_EQ(mesh->objectCount, kMaxMeshObjects);
}

TEST_F(MeshReadTest, MalformedFilesEndTheWalkSafely) {
  const Bytes good = TriangleObject("good", kTriangle, {{0, 1, 2}});
  Bytes negative = VertexList(kTriangle);
  // The 16-bit count follows the 6-byte chunk header, low byte first, so bytes 6 and 7 hold it.
  // 0xFFFF reads as -1 when signed.
  negative[6] = 0xFF;
  negative[7] = 0xFF;  // n = -1
  Bytes tooMany = VertexList(kTriangle);
  tooMany[6] = 4;  // 4 entries do not fit in the chunk
  Bytes badFace = FaceList({{0, 1, 2}, {0, 3, 1}, {0, -1, 2}});

  // The last column is the number of objects that must survive. The cuts count from the end: 16
  // bytes remove the keyframer chunk, 14 more reach into the second object, and 16 + 2 * size - 8
  // leaves 8 bytes of the first one, its header and two letters of its name.
  const struct {
    const char* what;
    Bytes file;
    int objects;
  } cases[] = {
      {"child length below 6", File({good, Chunk(0x4000, Name("x"), {}, 3), good}), 1},
      {"child past its parent", File({good, Chunk(0x4000, Name("x"), {}, 1000), good}), 1},
      {"last child past its whole parent", File({good, Chunk(0x4000, Name("x"), {}, 1000)}), 1},
      {"main chunk past the file", Chunk(0x4D4D, {}, {Chunk(0x3D3D, {}, {good})}, 100000), 1},
      {"file cut in the keyframer chunk", Cut(File({good, good}), 1), 2},
      {"file cut in the second object's faces", Cut(File({good, good}), 16 + 14), 1},
      {"file cut after the first object", Cut(File({good, good}), 16 + good.size()), 1},
      {"file cut in the first object's name", Cut(File({good, good}), 16 + 2 * good.size() - 8), 0},
      {"name without terminator", File({Chunk(0x4000, Bytes{'a', 'b'}), good}), 1},
      {"negative count", File({NamedObject("n", {negative, FaceList({{0, 1, 2}})}), good}), 1},
      {"list larger than its chunk", File({NamedObject("n", {tooMany, FaceList({{0, 1, 2}})}), good}), 1},
      {"list shorter than its count", File({NamedObject("n", {Chunk(0x4110, Bytes{3})}), good}), 1},
      {"main chunk without editor", Chunk(0x4D4D, Bytes(20, 0x11)), 0},
      {"header only", Bytes{0x4D, 0x4D, 6, 0, 0}, 0},
      {"faces out of range dropped", File({NamedObject("f", {VertexList(kTriangle), badFace})}), 1},
      {"all faces out of range", File({NamedObject("f", {VertexList(kTriangle), FaceList({{0, 1, 3}})})}), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one mesh, so a case expecting 0 objects also fails if those of the case
    // before it remain.
    EXPECT_EQ(Read(c.file), 1);
    EXPECT_EQ(mesh->objectCount, c.objects);
    for (int k = 0; k < mesh->objectCount; ++k) {
      const MeshObject& o = mesh->objects[k];
      for (int f = 0; f < o.faceCount; ++f) {
        for (int32_t i : {o.faces[f].i0, o.faces[f].i1, o.faces[f].i2}) {
          EXPECT_GE(i, 0);
          EXPECT_LT(i, o.vertexCount);
        }
      }
    }
  }
  // The loop above would also accept a mesh that lost its good face. With three vertices, (0, 3,
  // 1) and (0, -1, 2) are dropped and (0, 1, 2) stays, leaving one.
  ASSERT_EQ(Read(File({NamedObject("f", {VertexList(kTriangle), badFace})})), 1);
  EXPECT_EQ(mesh->objects[0].faceCount, 1);
}

TEST_F(MeshReadTest, DeepNestingEnds) {
  // 100000 editor chunks, each holding the next: the walk must neither recurse that deep
  // nor read past the innermost.
  const int levels = 100000;
  const Bytes inner = TriangleObject("deep", kTriangle, {{0, 1, 2}});
  Bytes file;
  for (int i = 0; i < levels; ++i) {
    Put16(file, i == 0 ? 0x4D4D : 0x3D3D);
    // Each length covers the chunk's own header and everything inside it: the outermost is 600000
    // plus the object, the innermost 6 plus the object. All lengths are consistent, so no length
    // check can end this walk.
    Put32(file, static_cast<uint32_t>(6 * (levels - i) + inner.size()));
  }
  file.insert(file.end(), inner.begin(), inner.end());
  EXPECT_EQ(Read(file), 1);
  // The object lies below the depth the walk follows, so it is not read.
  EXPECT_EQ(mesh->objectCount, 0);
}

TEST_F(MeshReadTest, FileWrapper) {
  EXPECT_EQ(mesh->ReadMeshFile("no/such/file.3ds"), 0);
  EXPECT_EQ(mesh->objectCount, 0);
  const char* path = "engine3d_mesh_test.3ds";
  const Bytes file = File({TriangleObject("a", kTriangle, {{0, 1, 2}})});
  FILE* f = std::fopen(path, "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  EXPECT_EQ(mesh->ReadMeshFile(path), 1);
  EXPECT_EQ(mesh->objectCount, 1);
  f = std::fopen(path, "wb");
  std::fclose(f);
  EXPECT_EQ(mesh->ReadMeshFile(path), 0);  // empty file
  EXPECT_EQ(mesh->objectCount, 0);
  // Cut short: what the file still holds is read, bounded by its real size.
  const Bytes two = File({TriangleObject("a", kTriangle, {{0, 1, 2}}),
                          TriangleObject("b", kTriangle, {{0, 1, 2}})});
  f = std::fopen(path, "wb");
  std::fwrite(two.data(), 1, two.size() - 16 - 14, f);  // into the second object's faces
  std::fclose(f);
  EXPECT_EQ(mesh->ReadMeshFile(path), 1);
  EXPECT_EQ(mesh->objectCount, 1);
  std::remove(path);

  // Not a file: a folder (whose size a seek would put at 2^63 - 1 on ext4) and a FIFO
  // without a writer (a blocking open would wait for ever).
  const std::string folder = ::testing::TempDir() + "engine3d_mesh_test_folder.3ds";
  const std::string fifo = ::testing::TempDir() + "engine3d_mesh_test_fifo.3ds";
  rmdir(folder.c_str());
  std::remove(fifo.c_str());
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(mesh->ReadMeshFile(folder.c_str()), 0);
  EXPECT_EQ(mesh->ReadMeshFile(fifo.c_str()), 0);
  EXPECT_EQ(mesh->objectCount, 0);
  rmdir(folder.c_str());
  std::remove(fifo.c_str());
}

}  // namespace
