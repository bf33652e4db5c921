// MetaballSurface: the cube tables, the field, the polygonised surface and its limits.
#include "isosurface/metaball_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine3d/math3d.h"

namespace {

// The sine table, built once for the whole run as the program builds it at start.
class TrigTables : public ::testing::Environment {
  void SetUp() override { BuildTrigTables(); }
};
::testing::Environment* const kTrigTables = ::testing::AddGlobalTestEnvironment(new TrigTables);

// The surface is ~300 KB: keep it off the stack.
std::unique_ptr<MetaballSurface> Polygonised(const std::vector<Metaball>& balls,
                                             const Camera& camera = Camera()) {
  auto surface = std::make_unique<MetaballSurface>();
  surface->SetBallCount(static_cast<int>(balls.size()));
  for (size_t i = 0; i < balls.size(); ++i)
    surface->SetBall(static_cast<int>(i), balls[i].x, balls[i].y, balls[i].z, balls[i].strength);
  surface->Polygonise(camera);
  return surface;
}

float Distance(const Vec3& p, float x, float y, float z) {
  return std::sqrt((p.x - x) * (p.x - x) + (p.y - y) * (p.y - y) + (p.z - z) * (p.z - z));
}

// Welds vertices closer than 1e-3 and returns the welded index of every emitted vertex.
std::vector<int> Weld(const MetaballSurface& s) {
  std::vector<int> id(s.vertexCount);
  std::vector<Vec3> unique;
  for (int v = 0; v < s.vertexCount; ++v) {
    id[v] = -1;
    for (size_t u = 0; u < unique.size() && id[v] < 0; ++u)
      if (Distance(s.positions[v], unique[u].x, unique[u].y, unique[u].z) < 1e-3f) id[v] = u;
    if (id[v] < 0) {
      id[v] = static_cast<int>(unique.size());
      unique.push_back(s.positions[v]);
    }
  }
  return id;
}

TEST(MetaballSurfaceTable, QuotedEntries) {
  EXPECT_EQ(EdgeTable[1], 0x109);
  EXPECT_EQ(EdgeTable[2], 0x203);
  EXPECT_EQ(EdgeTable[255], 0);
  const std::vector<std::pair<int, std::vector<int>>> rows = {
      {0, {}},
      {1, {0, 8, 3}},
      {3, {1, 8, 3, 9, 8, 1}},
      {7, {2, 8, 3, 2, 10, 8, 10, 9, 8}},
      {254, {0, 3, 8}},
      {255, {}},
  };
  for (const auto& [index, entries] : rows) {
    for (size_t k = 0; k < 16; ++k) {
      const int expected = k < entries.size() ? entries[k] : -1;
      EXPECT_EQ(TriangleTable[index][k], expected) << "row " << index << " entry " << k;
    }
  }
}

// Every triangle of a row uses only edges flagged in EdgeTable and every flagged edge is used;
// this catches a mistyped entry anywhere in either table.
TEST(MetaballSurfaceTable, TrianglesUseExactlyTheFlaggedEdges) {
  for (int c = 0; c < 256; ++c) {
    int used = 0;
    int k = 0;
    for (; k < 16 && TriangleTable[c][k] >= 0; ++k) used |= 1 << TriangleTable[c][k];
    EXPECT_EQ(k % 3, 0) << c;
    EXPECT_EQ(used, EdgeTable[c]) << c;
  }
}

TEST(MetaballSurface, SingleBallGivesClosedSurfaceAtTheLevelRadius) {
  const float cx = 75.0f, cy = 55.0f, cz = 55.0f;
  auto s = Polygonised({{cx, cy, cz, 60.0f}});
  ASSERT_GT(s->triangleCount, 100);
  ASSERT_EQ(s->vertexCount, 3 * s->triangleCount);

  // 60 / (d2 + 1) = 0.125 at d = 21.9; linear interpolation of the steep field along edges of
  // length 10 puts single vertices up to 1.4 further out, never further in.
  const float radius = std::sqrt(479.0f);
  double sum = 0.0;
  for (int v = 0; v < s->vertexCount; ++v) {
    const float d = Distance(s->positions[v], cx, cy, cz);
    sum += d;
    EXPECT_GE(d, radius - 0.05f) << v;
    EXPECT_LE(d, radius + 1.5f) << v;
    const Vec3& n = s->normals[v];
    EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-5f);
    const float outward = (n.x * (s->positions[v].x - cx) + n.y * (s->positions[v].y - cy) +
                           n.z * (s->positions[v].z - cz)) / d;
    EXPECT_GT(outward, 0.999f) << v;
  }
  EXPECT_NEAR(sum / s->vertexCount, radius, 0.5);

  // Closed and consistently wound: after welding, every directed edge appears exactly once
  // and its reverse exactly once.
  const std::vector<int> id = Weld(*s);
  std::map<std::pair<int, int>, int> directed;
  for (int t = 0; t < s->triangleCount; ++t) {
    const Face& f = s->triangles[t];
    ASSERT_EQ(f.i0, 3 * t);
    ASSERT_EQ(f.i1, 3 * t + 1);
    ASSERT_EQ(f.i2, 3 * t + 2);
    const int c[3] = {id[f.i0], id[f.i1], id[f.i2]};
    for (int k = 0; k < 3; ++k) ++directed[{c[k], c[(k + 1) % 3]}];
  }
  for (const auto& [edge, count] : directed) {
    EXPECT_EQ(count, 1);
    EXPECT_EQ(directed.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
  }

  // Emission runs cube by cube, z outermost and x innermost: the cube of each triangle never
  // goes back in that order.
  int previous = -1;
  for (int t = 0; t < s->triangleCount; ++t) {
    const Vec3* p = &s->positions[3 * t];
    const float mx = (p[0].x + p[1].x + p[2].x) / 3, my = (p[0].y + p[1].y + p[2].y) / 3,
                mz = (p[0].z + p[1].z + p[2].z) / 3;
    const int cube = (static_cast<int>(mz / 10) * 11 + static_cast<int>(my / 10)) * 15 +
                     static_cast<int>(mx / 10);
    EXPECT_GE(cube, previous) << t;
    previous = cube;
  }
}

TEST(MetaballSurface, NoBallsGiveAnEmptyMesh) {
  auto s = Polygonised({{75.0f, 55.0f, 55.0f, 60.0f}});
  ASSERT_GT(s->triangleCount, 0);
  for (int count : {0, -1, -5}) {
    s->SetBallCount(count);
    s->Polygonise(Camera());
    EXPECT_EQ(s->triangleCount, 0) << count;
    EXPECT_EQ(s->vertexCount, 0) << count;
  }
}

TEST(MetaballSurface, BallCountAboveFourActsAsFour) {
  const std::vector<Metaball> four = {
      {40, 40, 40, 60}, {80, 50, 60, 60}, {110, 60, 50, 40}, {60, 70, 70, 30}};
  auto expected = Polygonised(four);
  auto s = Polygonised(four);
  s->SetBallCount(7);
  EXPECT_EQ(s->ballCount, 4);
  s->Polygonise(Camera());
  ASSERT_EQ(s->vertexCount, expected->vertexCount);
  EXPECT_EQ(std::memcmp(s->positions, expected->positions, sizeof(Vec3) * s->vertexCount), 0);
}

TEST(MetaballSurface, ValueOfExactlyTheLevelIsOutside) {
  // 12.625 / (100 + 1) is exactly 0.125: the six neighbours of the centre sample sit on the
  // level and count as outside, so only the centre is inside: one triangle in each of its
  // eight cubes, with every vertex on a neighbour (mu = 1).
  auto s = Polygonised({{70.0f, 50.0f, 50.0f, 12.625f}});
  ASSERT_EQ(s->triangleCount, 8);
  for (int v = 0; v < s->vertexCount; ++v)
    EXPECT_EQ(Distance(s->positions[v], 70.0f, 50.0f, 50.0f), 10.0f) << v;
}

TEST(MetaballSurface, ClampAppliesAfterEveryBall) {
  // Clamped per ball the centre is 1 - 59.5 (outside); clamped only at the end it would be
  // 0.5 (inside) and give a small blob.
  auto s = Polygonised({{70.0f, 50.0f, 50.0f, 60.0f}, {70.0f, 50.0f, 50.0f, -59.5f}});
  EXPECT_EQ(s->triangleCount, 0);
}

TEST(MetaballSurface, SameBallsGiveIdenticalArrays) {
  const std::vector<Metaball> balls = {{70, 50, 65, 60}, {55, 40, 55, 60}, {70, 30, 45, 60}};
  auto a = Polygonised(balls);
  auto b = Polygonised(balls);
  b->Polygonise(Camera());  // a second call on the same object as well
  ASSERT_GT(a->triangleCount, 0);
  ASSERT_EQ(a->triangleCount, b->triangleCount);
  ASSERT_EQ(a->vertexCount, b->vertexCount);
  EXPECT_EQ(std::memcmp(a->positions, b->positions, sizeof(Vec3) * a->vertexCount), 0);
  EXPECT_EQ(std::memcmp(a->normals, b->normals, sizeof(Vec3) * a->vertexCount), 0);
  EXPECT_EQ(std::memcmp(a->triangles, b->triangles, sizeof(Face) * a->triangleCount), 0);
}

TEST(MetaballSurface, PositionsFollowTheViewAndNormalsTheViewRotation) {
  const std::vector<Metaball> balls = {{70, 50, 65, 60}, {55, 40, 55, 60}, {70, 30, 45, 60}};
  Camera camera;
  camera.eye = Vec3{250.0f, 120.0f, 300.0f};
  camera.roll = 0.4f;
  UpdateCamera(camera);
  auto world = Polygonised(balls);
  auto viewed = Polygonised(balls, camera);
  ASSERT_EQ(viewed->vertexCount, world->vertexCount);
  for (int v = 0; v < world->vertexCount; ++v) {
    Vec3 p, n;
    TransformPoint(p, world->positions[v], camera.view);
    TransformPoint(n, world->normals[v], camera.viewRotation);
    EXPECT_EQ(std::memcmp(&p, &viewed->positions[v], sizeof(Vec3)), 0) << v;
    EXPECT_EQ(std::memcmp(&n, &viewed->normals[v], sizeof(Vec3)), 0) << v;
  }
}

// Concentric balls with alternating signs make nested shells that need about 2580 triangles,
// more than the 2304 that fit: emission stops with the arrays exactly full and nothing after
// them (the counts and the balls) overwritten.
TEST(MetaballSurface, EmissionStopsWhenTheArraysAreFull) {
  const std::vector<Metaball> shells = {
      {75, 55, 55, 620}, {75, 55, 55, -50}, {75, 55, 55, 2900}, {75, 55, 55, -2900}};
  auto s = Polygonised(shells);
  EXPECT_EQ(s->vertexCount, MetaballSurface::kMaxVertices);
  EXPECT_EQ(s->triangleCount, MetaballSurface::kMaxVertices / 3);
  EXPECT_EQ(s->ballCount, 4);
  for (size_t b = 0; b < shells.size(); ++b) EXPECT_EQ(s->balls[b].strength, shells[b].strength);
  const Face& last = s->triangles[s->triangleCount - 1];
  EXPECT_EQ(last.i2, MetaballSurface::kMaxVertices - 1);
}

// A ball centred on a sample divides by d2 = 0 there, and mirrored balls can cancel the
// interpolated normal to zero length; neither may leave a non-finite normal.
TEST(MetaballSurface, NormalsStayFiniteOnDegenerateSamples) {
  const struct {
    std::vector<Metaball> balls;
    bool zeroNormals;  // the fixture is built to give normals of zero length
  } fixtures[] = {
      {{{70, 50, 50, 5}}, false},  // centre sample inside, all its edges flagged
      {{{70, 50, 50, 60}, {90, 50, 50, 5}}, false},  // second centre on a sample in the blob
      // (70, 50, 50) sits exactly on the level with G = 0: its edge vertices get a normal of
      // zero length.
      {{{60, 50, 50, 6.3125f}, {80, 50, 50, 6.3125f}}, true},
      {{{60, 50, 50, 4}, {80, 50, 50, 4}, {70, 40, 50, 4}, {70, 60, 50, 4}}, false},
  };
  for (size_t f = 0; f < std::size(fixtures); ++f) {
    auto s = Polygonised(fixtures[f].balls);
    ASSERT_GT(s->triangleCount, 0) << f;
    int zero = 0;
    for (int v = 0; v < s->vertexCount; ++v) {
      const Vec3& n = s->normals[v];
      ASSERT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z))
          << "fixture " << f << " vertex " << v;
      const float length2 = n.x * n.x + n.y * n.y + n.z * n.z;
      if (length2 == 0.0f) {
        ++zero;
      } else {
        EXPECT_NEAR(length2, 1.0f, 1e-5f) << "fixture " << f << " vertex " << v;
      }
    }
    // Skipping only the zero-distance term keeps the other balls' direction at the centre.
    if (fixtures[f].zeroNormals) {
      EXPECT_GT(zero, 0) << f;
    } else {
      EXPECT_EQ(zero, 0) << f;
    }
  }
}


// Cube by cube as the surface is defined: each cube samples its own corners and interpolates
// each flagged edge from its first corner to its second, with no state shared between cubes.
struct ReferenceMesh {
  std::vector<Vec3> positions, normals;
};

ReferenceMesh PolygoniseCubeByCube(const std::vector<Metaball>& balls, const Camera& camera) {
  struct Sample {
    float value;
    Vec3 g;
  };
  auto field = [&](int i, int j, int k) {
    const float px = static_cast<float>(10 * i), py = static_cast<float>(10 * j),
                pz = static_cast<float>(10 * k);
    Sample s = {0.0f, {0.0f, 0.0f, 0.0f}};
    for (const Metaball& b : balls) {
      const float dx = px - b.x, dy = py - b.y, dz = pz - b.z;
      const float d2 = dx * dx + dy * dy + dz * dz;
      if (d2 != 0.0f) {
        s.g.x += dx / d2;
        s.g.y += dy / d2;
        s.g.z += dz / d2;
      }
      s.value += b.strength / (d2 + 1.0f);
      if (s.value > 1.0f) s.value = 1.0f;
    }
    return s;
  };
  static constexpr int kStep[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                      {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  static constexpr int kEdge[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                       {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  ReferenceMesh mesh;
  for (int z = 0; z < 11; ++z) {
    for (int y = 0; y < 11; ++y) {
      for (int x = 0; x < 15; ++x) {
        Sample c[8];
        int index = 0;
        for (int k = 0; k < 8; ++k) {
          c[k] = field(x + kStep[k][0], y + kStep[k][1], z + kStep[k][2]);
          if (c[k].value > MetaballSurface::kLevel) index |= 1 << k;
        }
        Vec3 p[12], n[12];
        for (int e = 0; e < 12; ++e) {
          if (!(EdgeTable[index] & (1 << e))) continue;
          const int a = kEdge[e][0], b = kEdge[e][1];
          float pa[3], pb[3];
          for (int d = 0; d < 3; ++d) {
            pa[d] = static_cast<float>(10 * ((d == 0 ? x : d == 1 ? y : z) + kStep[a][d]));
            pb[d] = static_cast<float>(10 * ((d == 0 ? x : d == 1 ? y : z) + kStep[b][d]));
          }
          const float mu = (MetaballSurface::kLevel - c[a].value) / (c[b].value - c[a].value);
          const Vec3 q = {pa[0] + mu * (pb[0] - pa[0]), pa[1] + mu * (pb[1] - pa[1]),
                          pa[2] + mu * (pb[2] - pa[2])};
          Vec3 g = {c[a].g.x + mu * (c[b].g.x - c[a].g.x), c[a].g.y + mu * (c[b].g.y - c[a].g.y),
                    c[a].g.z + mu * (c[b].g.z - c[a].g.z)};
          const float length = std::sqrt(g.x * g.x + g.y * g.y + g.z * g.z);
          if (length > 0.0f) {
            g.x /= length;
            g.y /= length;
            g.z /= length;
          } else {
            g = Vec3{0.0f, 0.0f, 0.0f};
          }
          TransformPoint(p[e], q, camera.view);
          TransformPoint(n[e], g, camera.viewRotation);
        }
        for (int t = 0; TriangleTable[index][t] >= 0; ++t) {
          mesh.positions.push_back(p[TriangleTable[index][t]]);
          mesh.normals.push_back(n[TriangleTable[index][t]]);
        }
      }
    }
  }
  return mesh;
}

// The vertices shared between cubes and the rows of cubes passed over must not change a bit:
// blobs, a ball on a sample, balls at the box's faces, and a field inside nearly everywhere.
TEST(MetaballSurface, MatchesTheSurfaceWorkedOutCubeByCube) {
  Camera camera;
  camera.eye = Vec3{250.0f, 120.0f, 300.0f};
  camera.roll = 0.4f;
  UpdateCamera(camera);
  const std::vector<std::vector<Metaball>> cases = {
      {{70, 50, 65, 60}, {55, 40, 55, 60}, {70, 30, 45, 60}},
      {{40, 30, 50, 80}},
      {{0, 0, 0, 200}, {150, 110, 110, 200}, {150, 0, 55, -40}},
      {{75, 55, 55, 1000}},
      {{75, 55, 55, 620}, {75, 55, 55, -50}, {75, 55, 55, 2900}, {75, 55, 55, -2900}},
  };
  for (size_t c = 0; c < cases.size(); ++c) {
    const ReferenceMesh want = PolygoniseCubeByCube(cases[c], camera);
    auto got = Polygonised(cases[c], camera);
    const size_t count = std::min<size_t>(want.positions.size(), MetaballSurface::kMaxVertices);
    ASSERT_EQ(static_cast<size_t>(got->vertexCount), count) << "case " << c;
    for (size_t v = 0; v < count; ++v) {
      ASSERT_EQ(std::memcmp(&got->positions[v], &want.positions[v], sizeof(Vec3)), 0)
          << "case " << c << " vertex " << v;
      ASSERT_EQ(std::memcmp(&got->normals[v], &want.normals[v], sizeof(Vec3)), 0)
          << "case " << c << " vertex " << v;
    }
  }
}

}  // namespace
