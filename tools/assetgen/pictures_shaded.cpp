// Shaded pictures: the two environment maps (texel (u, v) is the look of a normal whose x
// and y are (u - 127) / 128 and (v - 127) / 128, facing the viewer at the centre), the flare,
// the face mask and the three pairs of corner pictures. Black is transparent in the blits,
// so whatever lies outside a shape is exactly 0 and what lies inside never is (the face's
// eye holes are left open on purpose).
#include <algorithm>
#include <cmath>

#include "tools/assetgen/own_math.h"
#include "tools/assetgen/pictures.h"

namespace {

constexpr float kPi = 3.14159265f;

struct N3 {
  float x, y, z;
};
float Dot(N3 a, N3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
N3 Unit(N3 a) {
  float k = 1.0f / std::sqrt(Dot(a, a));
  return {a.x * k, a.y * k, a.z * k};
}

// Studio surroundings seen in a mirror, by reflected direction r (screen axes: y down,
// z away from the viewer): a sky with two light panels above, a dark floor below.
Rgb Studio(N3 r, Rgb skyLow, Rgb skyHigh, Rgb ground) {
  if (r.y < 0) {
    float up = -r.y;
    Rgb c = Lerp(skyLow, skyHigh, Smooth(0.0f, 0.8f, up));
    float around = om::Atan2(r.x, -r.z);
    for (float centre : {-0.9f, 0.5f}) {
      float panel = Smooth(0.22f, 0.1f, std::fabs(around - centre)) * Smooth(0.15f, 0.35f, up) * Smooth(0.95f, 0.7f, up);
      c = c + Hex(0xffffff) * (0.6f * panel);
    }
    return c;
  }
  float down = r.y;
  return Lerp(ground * 1.4f, ground * 0.35f, Smooth(0.0f, 0.6f, down));
}

}  // namespace

Canvas PaintEnvironment(int variant) {
  Canvas c(256, 256);
  const N3 light = Unit({-0.55f, -0.7f, -0.45f});
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      float nx = (float(x) - 127.0f) / 128.0f, ny = (float(y) - 127.0f) / 128.0f;
      float rr = nx * nx + ny * ny;
      if (rr > 0.999f) {  // beyond the silhouette: keep the rim's look
        float k = std::sqrt(0.999f / rr);
        nx *= k;
        ny *= k;
        rr = 0.999f;
      }
      N3 n = {nx, ny, -std::sqrt(1.0f - rr)};
      float ne = -n.z;  // n . e with e = (0, 0, -1)
      N3 r = {2 * ne * n.x, 2 * ne * n.y, 2 * ne * n.z + 1.0f};
      float specular = om::Pow(std::max(0.0f, Dot(Unit(r), light)), 70.0f);
      float diffuse = std::max(0.0f, Dot(n, light));
      Rgb col;
      if (variant == 1) {  // chrome, cool
        col = Studio(Unit(r), Hex(0xa8c8f0), Hex(0x2040a0), Hex(0x402818));
        col = col * (0.85f + 0.15f * diffuse);
        float horizon = om::Exp(-om::Pow(r.y / 0.03f, 2.0f));
        col = col + Hex(0xffffff) * (0.5f * horizon);
      } else {  // polished gold
        Rgb env = Studio(Unit(r), Hex(0xfff0c0), Hex(0xc07020), Hex(0x301808));
        col = env * Hex(0xffc060) * 0.8f + Hex(0x603010) * (0.6f * diffuse);
      }
      col = col + Hex(0xffffff) * (1.2f * specular);
      c.At(x, y) = col;
    }
  return c;
}

Canvas PaintFlare() {
  Canvas c(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      float dx = float(x) - 31.5f, dy = float(y) - 31.5f;
      float d = std::sqrt(dx * dx + dy * dy) / 31.5f;
      if (d >= 1.0f) continue;
      float a = om::Atan2(dy, dx);
      float core = om::Exp(-d * d * 40.0f);
      float halo = om::Pow(1.0f - d, 2.4f) * 0.5f;
      float rays = om::Pow(std::fabs(om::Cos(a * 3.0f)), 30.0f) * om::Pow(1.0f - d, 1.6f) * 0.55f;
      float ring = om::Exp(-om::Pow((d - 0.62f) / 0.05f, 2.0f)) * 0.12f;
      c.At(x, y) = Hex(0xffffff) * core + Hex(0xff9a40) * halo + Hex(0xffd0a0) * rays + Hex(0x80a0ff) * ring;
    }
  return c;
}

namespace {

// Inlaid lines of the mask, 0..1: arcs over the brows, a line down the brow's middle and
// two tear lines under the eyes.
float Engraving(float X, float Y) {
  float ax = std::fabs(X), e = 0;
  float arc = om::Hypot(X, Y + 0.2f);
  for (float r0 : {0.5f, 0.6f, 0.7f})
    e = std::max(e, om::Exp(-om::Pow((arc - r0) / 0.011f, 2.0f)) * Smooth(-0.22f, -0.42f, Y) * Smooth(0.5f, 0.25f, ax));
  e = std::max(e, om::Exp(-om::Pow(X / 0.012f, 2.0f)) * Smooth(-0.8f, -0.7f, Y) * Smooth(-0.3f, -0.4f, Y));
  float tear = om::Exp(-om::Pow((ax - 0.36f) / 0.012f, 2.0f)) * Smooth(-0.04f, 0.0f, Y) * Smooth(0.22f, 0.12f, Y);
  return std::max(e, tear);
}

// Height of the face mask at normalised coordinates (X right, Y down, the head's ellipse
// is X^2 + Y^2 < 1); negative outside.
float FaceHeight(float X, float Y) {
  float e = 1.0f - X * X - Y * Y;
  if (e <= 0) return -1;
  float h = std::sqrt(e);
  auto bump = [&](float cx, float cy, float sx, float sy, float k) {
    float dx = (X - cx) / sx, dy = (Y - cy) / sy;
    return k * om::Exp(-(dx * dx + dy * dy));
  };
  float ax = std::fabs(X);
  h += bump(0.0f, -0.30f, 0.55f, 0.07f, 0.07f);                     // brow
  h -= bump(0.36f, -0.12f, 0.2f, 0.11f, 0.16f) + bump(-0.36f, -0.12f, 0.2f, 0.11f, 0.16f);  // sockets
  h += 0.14f * om::Exp(-(X / 0.08f) * (X / 0.08f)) * Smooth(-0.2f, -0.05f, Y) * Smooth(0.36f, 0.28f, Y);  // nose ridge
  h += bump(0.0f, 0.27f, 0.11f, 0.07f, 0.08f);                      // nose tip
  h += bump(0.44f, 0.14f, 0.18f, 0.12f, 0.05f) + bump(-0.44f, 0.14f, 0.18f, 0.12f, 0.05f);  // cheekbones
  h += bump(0.0f, 0.50f, 0.22f, 0.035f, 0.05f) + bump(0.0f, 0.60f, 0.2f, 0.045f, 0.06f);    // lips
  h -= 0.05f * om::Exp(-om::Pow((Y - 0.555f) / 0.015f, 2.0f)) * Smooth(0.28f, 0.18f, ax);  // mouth line
  h += bump(0.0f, 0.86f, 0.22f, 0.1f, 0.04f);                       // chin
  h -= 0.012f * Engraving(X, Y);
  return h;
}

bool InEyeHole(float X, float Y) {
  float dx = (std::fabs(X) - 0.36f) / 0.15f, dy = (Y + 0.12f) / 0.055f;
  return dx * dx + dy * dy < 1.0f;
}

}  // namespace

Canvas PaintFace(int variant) {
  Canvas c(320, 240);
  const float cx = 160, cy = 120, ax = 86, ay = 114;
  const N3 light = Unit({-0.5f, -0.6f, -0.62f});
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      float X = (float(x) + 0.5f - cx) / ax, Y = (float(y) + 0.5f - cy) / ay;
      float h = FaceHeight(X, Y);
      if (h <= 0 || InEyeHole(X, Y)) continue;
      const float d = 0.01f;
      float hx = (FaceHeight(X + d, Y) - FaceHeight(X - d, Y)) / (2 * d);
      float hy = (FaceHeight(X, Y + d) - FaceHeight(X, Y - d)) / (2 * d);
      N3 n = Unit({-hx * 0.9f, -hy * 0.9f, -1.0f});  // the surface is z = -h: it faces the viewer
      float diffuse = std::max(0.0f, Dot(n, light));
      float ne = -n.z;
      N3 r = {2 * ne * n.x, 2 * ne * n.y, 2 * ne * n.z + 1.0f};
      float specular = om::Pow(std::max(0.0f, Dot(Unit(r), light)), 40.0f);
      float rim = Smooth(0.02f, 0.0f, 1.0f - X * X - Y * Y);  // soften the edge to black
      Rgb base = variant == 1 ? Hex(0x8098c8) : Hex(0xa890c0);
      Rgb col = base * (0.12f + 0.85f * diffuse) + Hex(0xffffff) * (0.9f * specular);
      col = Lerp(col, Hex(0xffc050) * (0.45f + 0.8f * diffuse), Engraving(X, Y));  // gold inlay
      col = col * (1.0f - rim);
      col.b = std::max(col.b, 0.01f);  // never black inside: black is transparent
      c.At(x, y) = col;
    }
  if (variant == 2) {  // glowing eyes
    Canvas glow(320, 240);
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) {
        float X = (float(x) + 0.5f - cx) / ax, Y = (float(y) + 0.5f - cy) / ay;
        if (InEyeHole(X, Y)) glow.At(x, y) = Hex(0x60f0ff);
      }
    Canvas halo = glow;
    BlurCanvas(halo, 14, false);
    for (size_t i = 0; i < c.px.size(); ++i) c.px[i] = c.px[i] + glow.px[i] + halo.px[i] * 1.6f;
  }
  return c;
}

namespace {

// Lines drawn sharp, then a blurred copy added for glow; the faint end of the glow is cut
// so that the ground stays exactly black.
void Glowify(Canvas& c, float strength) {
  Canvas halo = c;
  BlurCanvas(halo, 6, false);
  auto cut = [](float v) { return std::max(0.0f, v - 0.012f); };
  for (size_t i = 0; i < c.px.size(); ++i) {
    Rgb h = halo.px[i] * strength;
    c.px[i] = c.px[i] + Rgb{cut(h.r), cut(h.g), cut(h.b)};
  }
}

void PolyLine(Canvas& c, const std::vector<float>& xy, bool closed, float half, Rgb col) {
  size_t n = xy.size() / 2;
  for (size_t i = 0; i + (closed ? 0 : 1) < n; ++i) {
    size_t j = (i + 1) % n;
    AddLine(c, xy[2 * i], xy[2 * i + 1], xy[2 * j], xy[2 * j + 1], half, col);
  }
}

}  // namespace

Canvas PaintCorner(int pair, int frame) {
  Canvas c(100, 90);
  if (pair == 0) {
    // A ringed planet; the ring tilts and a moon moves between the two frames.
    float tilt = frame == 0 ? 0.32f : 0.42f, spin = frame == 0 ? -0.25f : -0.18f;
    auto ringPoint = [&](float a, float r) {
      float px = om::Cos(a) * r, py = om::Sin(a) * r * tilt;
      return std::pair<float, float>{50 + px * om::Cos(spin) - py * om::Sin(spin), 45 + px * om::Sin(spin) + py * om::Cos(spin)};
    };
    for (int y = 0; y < 90; ++y)
      for (int x = 0; x < 100; ++x) {
        float dx = (float(x) - 50) / 20, dy = (float(y) - 45) / 20;
        float rr = dx * dx + dy * dy;
        if (rr >= 1) continue;
        N3 n = {dx, dy, -std::sqrt(1 - rr)};
        float l = std::max(0.0f, Dot(n, Unit({-0.6f, -0.5f, -0.6f})));
        float bands = 0.8f + 0.2f * om::Sin(dy * 9.0f + dx * 2.0f);
        c.At(x, y) = Hex(0xe09050) * (0.08f + 0.9f * l * bands);
      }
    for (float r : {31.0f, 36.0f, 40.0f}) {
      for (int i = 0; i < 96; ++i) {
        float a0 = 2 * kPi * float(i) / 96, a1 = 2 * kPi * float(i + 1) / 96;
        auto p = ringPoint(a0, r), q = ringPoint(a1, r);
        bool behind = om::Sin(a0) < 0 && om::Hypot(p.first - 50, p.second - 45) < 20;
        if (!behind) AddLine(c, p.first, p.second, q.first, q.second, 0.6f, Hex(0xa0c0ff) * (r == 36.0f ? 0.9f : 0.5f));
      }
    }
    float ma = frame == 0 ? 0.6f : 2.4f;
    AddGlow(c, 50 + 44 * om::Cos(ma), 45 - 30 * om::Sin(ma), 5.0f, Hex(0xffffff), 1.5f);
    Glowify(c, 0.6f);
  } else if (pair == 1) {
    // A wireframe cube at two turns.
    float a = frame == 0 ? 0.45f : 0.85f, b = 0.5f;
    std::vector<float> px, py;
    for (int i = 0; i < 8; ++i) {
      float x = (i & 1) ? 1.f : -1.f, y = (i & 2) ? 1.f : -1.f, z = (i & 4) ? 1.f : -1.f;
      float x1 = x * om::Cos(a) + z * om::Sin(a), z1 = -x * om::Sin(a) + z * om::Cos(a);
      float y1 = y * om::Cos(b) - z1 * om::Sin(b), z2 = y * om::Sin(b) + z1 * om::Cos(b);
      float k = 95.0f / (z2 + 4.5f);
      px.push_back(50 + x1 * k);
      py.push_back(45 + y1 * k);
    }
    const int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : edges) AddLine(c, px[size_t(e[0])], py[size_t(e[0])], px[size_t(e[1])], py[size_t(e[1])], 0.8f, Hex(0x60ff90));
    for (int i = 0; i < 8; ++i) AddGlow(c, px[size_t(i)], py[size_t(i)], 4.0f, Hex(0xc0ffd0), 2.0f);
    Glowify(c, 0.8f);
  } else {
    // An oscilloscope trace in a bracketed frame: a sine and a richer wave.
    Rgb frameCol = Hex(0x406080);
    PolyLine(c, {6, 18, 6, 6, 18, 6}, false, 0.6f, frameCol);
    PolyLine(c, {82, 6, 94, 6, 94, 18}, false, 0.6f, frameCol);
    PolyLine(c, {6, 72, 6, 84, 18, 84}, false, 0.6f, frameCol);
    PolyLine(c, {82, 84, 94, 84, 94, 72}, false, 0.6f, frameCol);
    for (int i = 1; i < 4; ++i) AddLine(c, 10, 45 + float(i - 2) * 18, 90, 45 + float(i - 2) * 18, 0.3f, frameCol * 0.6f);
    std::vector<float> wave;
    for (int i = 0; i <= 80; ++i) {
      float t = float(i) / 80.0f;
      float v = frame == 0 ? om::Sin(t * 4 * kPi) : 0.6f * om::Sin(t * 6 * kPi) + 0.35f * om::Sin(t * 17 * kPi + 1);
      v *= om::Sin(t * kPi);
      wave.push_back(10 + 80 * t);
      wave.push_back(45 - 26 * v);
    }
    PolyLine(c, wave, false, 0.9f, Hex(0xffd060));
    Glowify(c, 0.9f);
  }
  return c;
}
