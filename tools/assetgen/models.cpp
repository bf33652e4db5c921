// Knot sculpture and the four morph shapes.
#include "tools/assetgen/models.h"

#include <cmath>

#include "tools/assetgen/own_math.h"

namespace {

constexpr double kTau = 6.283185307179586;

struct V3 {
  double x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 Unit(V3 a) { return a * (1.0 / std::sqrt(Dot(a, a))); }

ModelVertex ToVertex(V3 p) { return {float(p.x), float(p.y), float(p.z)}; }

// Trefoil centre line, about +-3 units.
V3 Trefoil(double t) {
  return {om::Sin(t) + 2 * om::Sin(2 * t), om::Cos(t) - 2 * om::Cos(2 * t), -om::Sin(3 * t)};
}

}  // namespace

Model MakeSculpture() {
  const int segments = 150, sides = 12;
  const double scale = 19.0;
  // Parallel-transported frame along the closed curve; the twist left over after one turn
  // is spread evenly so the tube closes without a seam.
  std::vector<V3> centre(segments), tangent(segments), normal(segments);
  for (int i = 0; i < segments; ++i) {
    double t = kTau * i / segments;
    centre[size_t(i)] = Trefoil(t) * scale;
    tangent[size_t(i)] = Unit(Trefoil(t + 1e-4) - Trefoil(t - 1e-4));
  }
  V3 n = Unit(Cross(tangent[0], {0, 0, 1}));
  for (int i = 0; i < segments; ++i) {
    V3 t = tangent[size_t(i)];
    n = Unit(n - t * Dot(n, t));
    normal[size_t(i)] = n;
  }
  V3 t0 = tangent[0];
  V3 end = Unit(n - t0 * Dot(n, t0));
  double twist = om::Atan2(Dot(Cross(end, normal[0]), t0), Dot(end, normal[0]));

  ModelObject knot;
  knot.name = "knot";
  for (int i = 0; i < segments; ++i) {
    V3 t = tangent[size_t(i)];
    double turn = twist * i / segments;
    V3 n0 = normal[size_t(i)], b0 = Cross(t, n0);
    V3 nn = n0 * om::Cos(turn) + b0 * om::Sin(turn);
    V3 bb = Cross(t, nn);
    double u = kTau * i / segments;
    double radius = 9.5 + 1.6 * om::Cos(u * 18);  // ribs along the tube
    for (int j = 0; j < sides; ++j) {
      double a = kTau * j / sides;
      V3 out = nn * om::Cos(a) + bb * om::Sin(a);
      knot.vertices.push_back(ToVertex(centre[size_t(i)] + out * radius));
    }
  }
  // With (t, n, b) right-handed, vertex (i, j + 1) - (i, j) crossed with (i + 1, j) - (i, j)
  // points outwards.
  for (int i = 0; i < segments; ++i)
    for (int j = 0; j < sides; ++j) {
      int i1 = (i + 1) % segments, j1 = (j + 1) % sides;
      auto id = [&](int a, int b) { return uint16_t(a * sides + b); };
      knot.faces.push_back({id(i, j), id(i, j1), id(i1, j)});
      knot.faces.push_back({id(i, j1), id(i1, j1), id(i1, j)});
    }
  Model m;
  m.objects.push_back(std::move(knot));
  return m;
}

namespace {

// Surface point of morph shape k for the unit direction d on the grid (theta from +y).
V3 ShapePoint(int k, V3 d, double theta, double phi) {
  switch (k) {
    case 0: {  // ball with six soft lobes around its waist
      double s = om::Sin(theta);
      return d * (0.42 + 0.07 * om::Cos(6 * phi) * s * s);
    }
    case 1: {  // rounded cube
      double n = om::Pow(om::Pow(std::fabs(d.x), 4) + om::Pow(std::fabs(d.y), 4) + om::Pow(std::fabs(d.z), 4), 0.25);
      return d * (0.38 / n);
    }
    case 2: {  // six-pointed star along the axes
      double p = om::Pow(d.x, 8) + om::Pow(d.y, 8) + om::Pow(d.z, 8);
      return d * (0.26 + 0.32 * p);
    }
    default: {  // saucer: a flat lens with a dome on either face and a scalloped rim
      V3 p = d * (0.5 * (1 + 0.05 * om::Cos(8 * phi) * om::Pow(om::Sin(theta), 6)));
      p.y = 0.5 * d.y * (0.28 + 0.4 * d.y * d.y);
      return p;
    }
  }
}

}  // namespace

Model MakeMorphShape(int k) {
  const int around = 32, rings = 20;
  const V3 c = {kMorphCentre[0], kMorphCentre[1], kMorphCentre[2]};
  ModelObject shape;
  shape.name = "shape" + std::to_string(k + 1);
  auto add = [&](double theta, double phi) {
    V3 d = {om::Sin(theta) * om::Cos(phi), om::Cos(theta), om::Sin(theta) * om::Sin(phi)};
    shape.vertices.push_back(ToVertex(ShapePoint(k, d, theta, phi) + c));
  };
  add(0, 0);
  for (int r = 1; r < rings; ++r)
    for (int a = 0; a < around; ++a) add(kTau / 2 * r / rings, kTau * a / around);
  add(kTau / 2, 0);
  const int last = int(shape.vertices.size()) - 1;
  auto ring = [&](int r, int a) { return uint16_t(1 + (r - 1) * around + (a % around)); };
  // Inward winding (see models.h): theta grows downwards, phi around; these orders make
  // (Q - P) x (R - P) point into the shape.
  for (int a = 0; a < around; ++a) shape.faces.push_back({0, ring(1, a), ring(1, a + 1)});
  for (int r = 1; r < rings - 1; ++r)
    for (int a = 0; a < around; ++a) {
      shape.faces.push_back({ring(r, a), ring(r + 1, a), ring(r + 1, a + 1)});
      shape.faces.push_back({ring(r, a), ring(r + 1, a + 1), ring(r, a + 1)});
    }
  for (int a = 0; a < around; ++a)
    shape.faces.push_back({uint16_t(last), ring(rings - 1, a + 1), ring(rings - 1, a)});
  Model m;
  m.objects.push_back(std::move(shape));
  return m;
}
