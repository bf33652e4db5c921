// The generated asset pack: every file the scenes read exists at its size, tiles where it is
// tiled, keeps black where it is blitted, the models read with the project's 3DS reader
// and face the camera the way the scenes place them, and two runs write the same bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine3d/camera.h"
#include "engine3d/math3d.h"
#include "engine3d/mesh.h"
#include "engine3d/morph_mesh.h"
#include "framework/asset_catalogue.h"
#include "framework/bitmap.h"
#include "tools/assetgen/asset_pack.h"

namespace fs = std::filesystem;

namespace {

fs::path PackDir(const char* tag) {
  return fs::temp_directory_path() / ("tessarin_assets_" + std::to_string(getpid()) + "_" + tag);
}

class AssetPack : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    BuildTrigTables();
    dir = PackDir("a");
    fs::remove_all(dir);
    written = WriteAssetPack(dir.string());
  }
  static void TearDownTestSuite() { fs::remove_all(dir); }
  void SetUp() override { ASSERT_EQ(written, 1); }

  static std::string File(const std::string& name) { return (dir / "data" / name).string(); }
  static void LoadPicture(Bitmap& b, const std::string& name) {
    ASSERT_EQ(b.Load(File(name + ".bmp").c_str()), 1) << name;
  }

  static fs::path dir;
  static int written;
};

fs::path AssetPack::dir;
int AssetPack::written = 0;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int Channel(uint32_t p, int shift) { return int((p >> shift) & 255); }

// Mean absolute difference of green and blue (plus red when `red`) between pixel pairs.
double PairDifference(const Bitmap& b, int x0, int y0, int x1, int y1) {
  uint32_t p = b.pixels[y0 * b.width + x0], q = b.pixels[y1 * b.width + x1];
  return std::abs(Channel(p, 16) - Channel(q, 16)) + std::abs(Channel(p, 8) - Channel(q, 8)) +
         std::abs(Channel(p, 0) - Channel(q, 0));
}

}  // namespace

TEST_F(AssetPack, EveryPictureLoadsAtTheSizeItsSceneReads) {
  for (const PictureAsset& e : kPictureAssets) {
    Bitmap b;
    LoadPicture(b, e.name);
    EXPECT_EQ(b.width, e.width) << e.name;
    EXPECT_EQ(b.height, e.height) << e.name;
    // Not blank: a picture of one colour is a painter that drew nothing.
    bool varied = false;
    for (int i = 1; i < b.width * b.height && !varied; ++i) varied = b.pixels[i] != b.pixels[0];
    EXPECT_TRUE(varied) << e.name;
  }
}

TEST_F(AssetPack, TexturesTileWithoutVisibleSeams) {
  // Across the wrap-around edge the picture changes no more than twice as much as between
  // neighbours inside, plus a slack of 6 levels a row for pictures that are nearly flat there.
  struct Case {
    const char* name;
    bool vertical;  // the sky wraps only around the horizon
  };
  for (Case c : {Case{"field1", true}, Case{"field2", true}, Case{"field3", true}, Case{"space", true},
                 Case{"imgdist", true}, Case{"sky", false}}) {
    Bitmap b;
    LoadPicture(b, c.name);
    double inside = 0, seam = 0;
    for (int i = 0; i < 256; ++i) {
      inside += PairDifference(b, 127, i, 128, i);
      seam += PairDifference(b, 255, i, 0, i);
    }
    EXPECT_LE(seam, 2.0 * inside + 256 * 6) << c.name << " left-right";
    if (!c.vertical) continue;
    inside = seam = 0;
    for (int i = 0; i < 256; ++i) {
      inside += PairDifference(b, i, 127, i, 128);
      seam += PairDifference(b, i, 255, i, 0);
    }
    EXPECT_LE(seam, 2.0 * inside + 256 * 6) << c.name << " top-bottom";
  }
}

TEST_F(AssetPack, BlittedPicturesKeepBlackAroundTheirContent) {
  // Black is the transparent colour: the corners of every picture drawn over a scene are 0.
  for (const char* name : {"team", "title1", "title2", "title3", "prg", "tipo1", "tipo9", "txt", "txt3",
                           "txt5", "flare", "face", "face2", "pim1", "ux2", "wertal1"}) {
    Bitmap b;
    LoadPicture(b, name);
    const int w = b.width, h = b.height;
    for (int i : {0, w - 1, (h - 1) * w, h * w - 1}) EXPECT_EQ(b.pixels[i], 0u) << name << " pixel " << i;
  }
  // ... while the face itself is never black away from its eye holes (it would turn into holes).
  Bitmap face;
  LoadPicture(face, "face");
  for (int y = 40; y < 210; y += 7) EXPECT_NE(face.pixels[y * 320 + 160], 0u) << "face column 160, row " << y;
}

// The captions are blitted at x 70: their lettering must centre on the screen's middle
// (column 159.5), not on the picture's. The narrow text page jumps to a new x every frame, so
// no column of it may be lit over much of its height (a thin rule would flicker there).
TEST_F(AssetPack, LetteringSitsWhereTheScenesShowIt) {
  for (const char* name : {"title1", "title2", "title3"}) {
    Bitmap b;
    LoadPicture(b, name);
    int lo = b.width, hi = -1;
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x) {
        const uint32_t p = b.pixels[y * b.width + x];
        if (Channel(p, 16) + Channel(p, 8) + Channel(p, 0) > 240) lo = std::min(lo, x), hi = std::max(hi, x);
      }
    ASSERT_GE(hi, lo) << name;
    EXPECT_NEAR(70 + (lo + hi) / 2.0, 159.5, 4.0) << name << " lit from column " << lo << " to " << hi;
  }
  Bitmap page;
  LoadPicture(page, "txt3");
  for (int x = 0; x < page.width; ++x) {
    int lit = 0;
    for (int y = 0; y < page.height; ++y) lit += page.pixels[y * page.width + x] != 0;
    EXPECT_LT(lit, page.height / 2) << "txt3 column " << x;
  }
}

// Scene 3 draws three kinds of lettering at once: the credits (prg) scroll up through every
// row at x 0, the top caption (title3) sits at (70, 0), and the drifting captions (tipo*)
// start at y 20 or lower (caption 1 then drifts down, caption 0 left) at a random x. So the
// credits' lettering must end left of the caption's, and every drifting caption's start
// below it. Lettering of an added picture is what is lit; of a mixed one, every pixel drawn.
// Where two drifting captions or one and the credits meet is down to the random places.
TEST_F(AssetPack, SceneThreeLetteringNeverMeetsOnItsPaths) {
  struct Box {
    int x0 = 1 << 20, x1 = -1, y0 = 1 << 20, y1 = -1;
  };
  auto box = [](const Bitmap& b, int threshold) {
    Box r;
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x) {
        const uint32_t p = b.pixels[y * b.width + x];
        if (Channel(p, 16) + Channel(p, 8) + Channel(p, 0) <= threshold) continue;
        r.x0 = std::min(r.x0, x), r.x1 = std::max(r.x1, x), r.y0 = std::min(r.y0, y), r.y1 = std::max(r.y1, y);
      }
    return r;
  };
  constexpr int kCreditsX = 0, kCaptionX = 70, kCaptionY = 0, kTipoTopY = 20;
  Bitmap credits, caption;
  LoadPicture(credits, "prg");
  LoadPicture(caption, "title3");
  const Box c = box(credits, 24), t = box(caption, 24);
  ASSERT_GE(c.x1, 0);
  ASSERT_GE(t.x1, 0);
  EXPECT_LT(kCreditsX + c.x1 + 4, kCaptionX + t.x0)
      << "credits lit to screen column " << kCreditsX + c.x1 << ", caption from " << kCaptionX + t.x0;
  for (int k = 1; k <= 10; ++k) {
    Bitmap tipo;
    LoadPicture(tipo, "tipo" + std::to_string(k));
    const Box d = box(tipo, 0);
    ASSERT_GE(d.y1, 0) << k;
    EXPECT_LT(kCaptionY + t.y1 + 2, kTipoTopY + d.y0)
        << "tipo" << k << " drawn from screen row " << kTipoTopY + d.y0 << ", caption lit to row " << kCaptionY + t.y1;
  }
}

// The floor and ceiling scenes 1 and 3 fly over move 3.5 to 5 texels a tick along the
// texture's x, and their mapper shows the rows around row 0. Detail along x with periods
// under 10 texels (two ticks of flight) aliases in time: the floor seems to stand or run
// backwards. It may hold only a small share of the power there (green and blue carry the
// design; the mapper replaces red).
TEST_F(AssetPack, FlightTexturesHoldNoDetailThatAliasesInMotion) {
  for (const char* name : {"field1", "field2"}) {
    Bitmap b;
    LoadPicture(b, name);
    double total = 0, fine = 0;
    for (int row = -16; row <= 16; ++row) {
      const uint32_t* p = b.pixels + ((row + 256) % 256) * 256;
      for (int k = 1; k <= 128; ++k) {
        double re = 0, im = 0;
        for (int x = 0; x < 256; ++x) {
          const double v = Channel(p[x], 8) + Channel(p[x], 0), a = 2 * 3.141592653589793 * k * x / 256;
          re += v * std::cos(a);
          im += v * std::sin(a);
        }
        total += re * re + im * im;
        if (k > 256 / 10) fine += re * re + im * im;
      }
    }
    EXPECT_LT(fine / total, 0.1) << name;
  }
}

TEST_F(AssetPack, SculptureFacesTheObjectSceneCamera) {
  Camera camera;
  camera.focal = 240;
  Mesh mesh;
  ASSERT_EQ(LoadMesh(mesh, File("data.3ds").c_str(), camera), 1);
  ASSERT_GE(mesh.objectCount, 1);
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  int faces = 0;
  for (int k = 0; k < mesh.objectCount; ++k) {
    const MeshObject& o = mesh.objects[k];
    faces += o.faceCount;
    for (int i = 0; i < o.vertexCount; ++i) {
      const float v[3] = {o.baseVertices[i].x, o.baseVertices[i].y, o.baseVertices[i].z};
      for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], v[a]), hi[a] = std::max(hi[a], v[a]);
    }
  }
  const float across = std::max(hi[0] - lo[0], std::max(hi[1] - lo[1], hi[2] - lo[2]));
  EXPECT_GE(across, 100.0f);
  EXPECT_LE(across, 150.0f);
  EXPECT_GE(faces, 300);
  EXPECT_LE(faces, 5000);

  // Seen from the scene's orbit with the default facing vector (0, 0, -1), the faces drawn
  // must be the near side: their mean depth lies in front of the culled ones.
  camera.eye = {300, 100, 200};
  UpdateCamera(camera);
  UpdateMesh(mesh, camera);
  const MeshObject& o = mesh.objects[0];
  double drawnZ = 0, culledZ = 0;
  int drawn = 0, culled = 0;
  for (int f = 0; f < o.faceCount; ++f) {
    Vec3 p0 = o.vertices[o.faces[f].i0], p1 = o.vertices[o.faces[f].i1], p2 = o.vertices[o.faces[f].i2];
    Vec3 c;
    Cross(c, {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z}, {p1.x - p2.x, p1.y - p2.y, p1.z - p2.z});
    double z = (p0.z + p1.z + p2.z) / 3.0;
    if (-c.z >= 0) drawnZ += z, ++drawn;
    else culledZ += z, ++culled;
  }
  ASSERT_GT(drawn, 0);
  ASSERT_GT(culled, 0);
  EXPECT_LT(drawnZ / drawn, culledZ / culled);
}

TEST_F(AssetPack, MorphShapesShareOneGridAndLandInFrontOfTheTunnelCamera) {
  Camera camera;
  camera.focal = 320;
  Mesh models[4];
  for (int k = 0; k < 4; ++k) {
    ASSERT_EQ(LoadMesh(models[k], File("m" + std::to_string(k + 1) + ".3ds").c_str(), camera), 1);
    ASSERT_GE(models[k].objectCount, 1);
  }
  const MeshObject& m2 = models[1].objects[0];
  for (int k = 0; k < 4; ++k) {
    const MeshObject& o = models[k].objects[0];
    EXPECT_EQ(o.vertexCount, m2.vertexCount) << "m" << k + 1;
    EXPECT_EQ(o.faceCount, m2.faceCount) << "m" << k + 1;
    for (int f = 0; f < m2.faceCount; ++f)
      ASSERT_LT(std::max(m2.faces[f].i0, std::max(m2.faces[f].i1, m2.faces[f].i2)), o.vertexCount);
  }

  // The tunnel scene's placement: scale by -300, camera at (320, 120, 320), the morph's pose
  // (340, 60, -120) on top of the camera-space vertices, facing vector (0, 0, 1).
  camera.eye = {320, 120, 320};
  UpdateCamera(camera);
  for (int k = 0; k < 4; ++k) {
    MeshObject& o = models[k].objects[0];
    for (int i = 0; i < o.vertexCount; ++i) {
      o.baseVertices[i].x *= -300;
      o.baseVertices[i].y *= -300;
      o.baseVertices[i].z *= -300;
    }
    UpdateMesh(models[k], camera);
    MorphMesh morph;
    morph.sourceA = morph.sourceB = o.vertices;
    morph.normalsA = morph.normalsB = o.normals;
    morph.vertexCount = o.vertexCount;
    morph.faceCount = m2.faceCount;
    morph.faces = m2.faces;
    ASSERT_EQ(morph.AllocateMorph(), 1);
    morph.pose.position = {340, 60, -120};
    morph.UpdateMorph(camera, 0);
    double drawnZ = 0, culledZ = 0;
    int drawn = 0, culled = 0;
    for (int i = 0; i < morph.vertexCount; ++i) {
      const Vec3 v = morph.vertices[i];
      ASSERT_GT(v.z, 150.0f) << "m" << k + 1 << " vertex " << i;
      EXPECT_LT(std::fabs(v.x * 320 / v.z), 150.0f) << "m" << k + 1 << " vertex " << i;
      EXPECT_LT(std::fabs(v.y * 320 / v.z), 110.0f) << "m" << k + 1 << " vertex " << i;
    }
    for (int f = 0; f < morph.faceCount; ++f) {
      Vec3 p0 = morph.vertices[m2.faces[f].i0], p1 = morph.vertices[m2.faces[f].i1], p2 = morph.vertices[m2.faces[f].i2];
      Vec3 c;
      Cross(c, {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z}, {p1.x - p2.x, p1.y - p2.y, p1.z - p2.z});
      double z = (p0.z + p1.z + p2.z) / 3.0;
      if (c.z >= 0) drawnZ += z, ++drawn;
      else culledZ += z, ++culled;
    }
    ASSERT_GT(drawn, 0);
    ASSERT_GT(culled, 0);
    EXPECT_LT(drawnZ / drawn, culledZ / culled) << "m" << k + 1 << " draws its far side";
  }
}

TEST_F(AssetPack, TwoRunsWriteTheSameBytes) {
  const fs::path other = PackDir("b");
  fs::remove_all(other);
  ASSERT_EQ(WriteAssetPack(other.string()), 1);
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    const fs::path twin = other / fs::relative(entry.path(), dir);
    EXPECT_EQ(ReadAll(entry.path()), ReadAll(twin)) << entry.path();
    ++files;
  }
  EXPECT_GE(files, int(std::size(kPictureAssets)) + 5);
  fs::remove_all(other);
}
