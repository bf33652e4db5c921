// Builds small 3DS files in memory for the loader tests and the fuzz seeds.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine3d/math3d.h"

namespace meshfile {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void PutFloat(Bytes& b, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  Put32(b, v);
}

// A chunk: header with the true length (or `length` when given), data, then children.
inline Bytes Chunk(uint16_t id, const Bytes& data, const std::vector<Bytes>& children = {},
                   int64_t length = -1) {
  Bytes body = data;
  for (const Bytes& c : children) body.insert(body.end(), c.begin(), c.end());
  Bytes b;
  Put16(b, id);
  Put32(b, static_cast<uint32_t>(length >= 0 ? length : 6 + static_cast<int64_t>(body.size())));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

inline Bytes VertexList(const std::vector<Vec3>& vertices) {
  Bytes d;
  Put16(d, static_cast<uint16_t>(vertices.size()));
  for (const Vec3& v : vertices) {
    PutFloat(d, v.x);
    PutFloat(d, v.y);
    PutFloat(d, v.z);
  }
  return Chunk(0x4110, d);
}

inline Bytes FaceList(const std::vector<Face>& faces, const std::vector<Bytes>& children = {}) {
  Bytes d;
  Put16(d, static_cast<uint16_t>(faces.size()));
  for (const Face& f : faces) {
    Put16(d, static_cast<uint16_t>(f.i0));
    Put16(d, static_cast<uint16_t>(f.i1));
    Put16(d, static_cast<uint16_t>(f.i2));
    Put16(d, 7);  // edge flags, ignored
  }
  return Chunk(0x4120, d, children);
}

inline Bytes Name(const std::string& name) {
  Bytes d(name.begin(), name.end());
  d.push_back(0);
  return d;
}

// A named object whose triangle mesh holds the given lists (in order).
inline Bytes NamedObject(const std::string& name, const std::vector<Bytes>& meshChunks) {
  return Chunk(0x4000, Name(name), {Chunk(0x4100, {}, meshChunks)});
}

inline Bytes TriangleObject(const std::string& name, const std::vector<Vec3>& vertices,
                            const std::vector<Face>& faces) {
  return NamedObject(name, {VertexList(vertices), FaceList(faces)});
}

// A light: a named object with only an unhandled sub-chunk.
inline Bytes LightObject(const std::string& name) {
  Bytes pos;
  for (int i = 0; i < 3; ++i) PutFloat(pos, 10.0f);
  return Chunk(0x4000, Name(name), {Chunk(0x4600, pos)});
}

inline Bytes VersionChunk() {
  Bytes d;
  Put32(d, 3);
  return Chunk(0x0002, d);
}

// Main chunk > (version) > editor > the given objects, then a keyframer chunk.
inline Bytes File(const std::vector<Bytes>& objects, bool withVersion = true) {
  std::vector<Bytes> main;
  if (withVersion) main.push_back(VersionChunk());
  main.push_back(Chunk(0x3D3D, {}, objects));
  main.push_back(Chunk(0xB000, Bytes(10, 0)));
  return Chunk(0x4D4D, {}, main);
}

// The unit cube: 8 corners, 12 outward-wound triangles.
inline std::vector<Vec3> CubeVertices() {
  std::vector<Vec3> v;
  for (int i = 0; i < 8; ++i) v.push_back(Vec3{(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f});
  return v;
}
inline std::vector<Face> CubeFaces() {
  return {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
          {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
}

}  // namespace meshfile
