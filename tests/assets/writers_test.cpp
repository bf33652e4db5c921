// The BMP and 3DS encoders against the project's own readers, on small fixtures.
#include <gtest/gtest.h>

#include "engine3d/mesh.h"
#include "framework/bitmap.h"
#include "tools/assetgen/bmp_writer.h"
#include "tools/assetgen/tds_writer.h"

TEST(BmpWriter, OddWidthRowsArePaddedAndStoredBottomUp) {
  // 3 x 2: each stored row is 9 bytes of pixels and 3 of padding.
  const uint32_t pixels[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000001};
  std::vector<uint8_t> file = EncodeBmp(pixels, 3, 2);
  ASSERT_EQ(file.size(), 54u + 2 * 12);
  EXPECT_EQ(file[54 + 0], 0x56);  // first stored row is the bottom row, blue first
  EXPECT_EQ(file[54 + 2], 0x12);
  Bitmap b;
  ASSERT_EQ(b.LoadFromMemory(file.data(), file.size()), 1);
  ASSERT_EQ(b.width, 3);
  ASSERT_EQ(b.height, 2);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(b.pixels[i], pixels[i]) << i;
}

namespace {

ModelObject Tetrahedron(const char* name, float dx) {
  ModelObject o;
  o.name = name;
  o.vertices = {{dx, 0, 0}, {dx + 1, 0, 0}, {dx, 1, 0}, {dx, 0, 1}};
  o.faces = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
  return o;
}

}  // namespace

TEST(TdsWriter, ObjectsReadBackInOrderWithVersionChunkFirst) {
  Model m;
  m.objects.push_back(Tetrahedron("first", 0));
  m.objects.push_back(Tetrahedron("a_name_longer_than_ten", 5));
  m.objects[1].faces.pop_back();
  std::vector<uint8_t> file = Encode3ds(m);
  ASSERT_GE(file.size(), 16u);
  EXPECT_EQ(file[0] | file[1] << 8, 0x4D4D);
  EXPECT_EQ(size_t(file[2] | file[3] << 8 | file[4] << 16 | file[5] << 24), file.size());
  EXPECT_EQ(file[6] | file[7] << 8, 0x0002);
  EXPECT_EQ(file[16] | file[17] << 8, 0x3D3D);

  Mesh mesh;
  ASSERT_EQ(mesh.ReadMeshFile(file.data(), file.size()), 1);
  ASSERT_EQ(mesh.objectCount, 2);
  EXPECT_EQ(mesh.objects[0].vertexCount, 4);
  EXPECT_EQ(mesh.objects[0].faceCount, 4);
  EXPECT_EQ(mesh.objects[1].faceCount, 3);
  EXPECT_FLOAT_EQ(mesh.objects[1].baseVertices[1].x, 6.0f);
  EXPECT_EQ(mesh.objects[1].faces[2].i1, 3);
}

TEST(TdsWriter, RefusesWhatThe16BitFormatCannotHold) {
  Model tooMany;
  tooMany.objects.push_back(ModelObject{});
  tooMany.objects[0].vertices.resize(32768);
  EXPECT_TRUE(Encode3ds(tooMany).empty());

  Model badIndex;
  badIndex.objects.push_back(Tetrahedron("t", 0));
  badIndex.objects[0].faces[0][2] = 4;
  EXPECT_TRUE(Encode3ds(badIndex).empty());
}
