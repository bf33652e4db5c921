// The BMP and 3DS encoders against the project's own readers, on small fixtures and the
// pack's models.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine3d/mesh.h"
#include "framework/bitmap.h"
#include "tools/assetgen/bmp_writer.h"
#include "tools/assetgen/models.h"
#include "tools/assetgen/tds_writer.h"

// Encodes small fixtures and generated models in memory and hands the bytes to the readers, so
// that both sides are checked against each other. A mistake shared by writer and reader would
// cancel out in such a round trip, so some bytes at fixed offsets are checked too. The 3DS tests
// build on one tetrahedron helper, take an empty result as a refusal, and finally read one file
// cut at many lengths.
TEST(BmpWriter, OddWidthRowsArePaddedAndStoredBottomUp) {
  // 3 x 2: each stored row is 9 bytes of pixels and 3 of padding.
  const uint32_t pixels[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000001};
  std::vector<uint8_t> file = EncodeBmp(pixels, 3, 2);
  ASSERT_EQ(file.size(), 54u + 2 * 12);
  // The bottom row starts at pixels[3], 0x123456, stored as 56 34 12; a file stored top-down would
  // have 0x00 here, the blue of 0xFF0000.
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
  // Unequal face counts, 4 and 3, make swapped objects show up below.
  m.objects[1].faces.pop_back();
  std::vector<uint8_t> file = Encode3ds(m);
  ASSERT_GE(file.size(), 16u);
  EXPECT_EQ(file[0] | file[1] << 8, 0x4D4D);
  // A chunk is a 2-byte id and a 4-byte length that counts its own header, so the outermost length
  // equals the file size.
  EXPECT_EQ(size_t(file[2] | file[3] << 8 | file[4] << 16 | file[5] << 24), file.size());
  EXPECT_EQ(file[6] | file[7] << 8, 0x0002);
  // The version chunk takes 6 header bytes and 4 of data, so the next one starts at 6 + 10 = 16.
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
  // Four vertices allow indices 0 to 3, so 4 is the first one out of range.
  badIndex.objects[0].faces[0][2] = 4;
  EXPECT_TRUE(Encode3ds(badIndex).empty());
}

TEST(TdsWriter, ModelsCutShortKeepEveryObjectBeforeTheCut) {
  // The five models of the pack as five objects of one file; ends[k] is where object k ends.
  Model all;
  all.objects.push_back(MakeSculpture().objects.at(0));
  for (int k = 0; k < kMorphShapeCount; ++k) all.objects.push_back(MakeMorphShape(k).objects.at(0));
  std::vector<size_t> ends;
  Model prefix;
  for (const ModelObject& o : all.objects) {
    prefix.objects.push_back(o);
    // Objects are written in order, so the size of a file holding objects 0 to k is also the
    // offset where object k ends in the full file.
    ends.push_back(Encode3ds(prefix).size());
  }
  const std::vector<uint8_t> file = Encode3ds(all);
  const size_t headerEnd = Encode3ds(Model{}).size();
  ASSERT_EQ(ends.back(), file.size());

  std::vector<std::pair<size_t, int>> cuts = {{headerEnd, 0}, {headerEnd + 20, 0}};
  for (int k = 0; k < static_cast<int>(ends.size()); ++k) {
    const size_t start = k == 0 ? headerEnd : ends[k - 1];
    cuts.push_back({ends[k] - 1, k});                    // one byte short
    cuts.push_back({start + (ends[k] - start) / 2, k});  // in the middle of its lists
    cuts.push_back({ends[k], k + 1});
  }
  Mesh whole;
  ASSERT_EQ(whole.ReadMeshFile(file.data(), file.size()), 1);
  ASSERT_EQ(whole.objectCount, 5);
  Mesh mesh;
  for (const auto& [size, objects] : cuts) {
    SCOPED_TRACE("cut at " + std::to_string(size) + " of " + std::to_string(file.size()));
    // The length fields inside still describe the uncut file, so the reader has to stop at the
    // size passed in. The mesh is reused, so each read must also replace the objects of the one
    // before.
    ASSERT_EQ(mesh.ReadMeshFile(file.data(), size), 1);
    ASSERT_EQ(mesh.objectCount, objects);
    for (int k = 0; k < objects; ++k) {
      const MeshObject& o = mesh.objects[k];
      ASSERT_EQ(o.vertexCount, whole.objects[k].vertexCount);
      ASSERT_EQ(o.faceCount, whole.objects[k].faceCount);
      // The last vertex and last face are the first to go wrong if a list was read only in part.
      EXPECT_EQ(o.baseVertices[o.vertexCount - 1].z,
                whole.objects[k].baseVertices[o.vertexCount - 1].z);
      EXPECT_EQ(o.faces[o.faceCount - 1].i2, whole.objects[k].faces[o.faceCount - 1].i2);
    }
  }
}
