// 3DS reader: walks the chunk tree of a file held in memory into the Mesh's object slots.
//
// Every length and count is checked against the bytes that hold it: a chunk shorter than
// its header ends its parent's walk; a chunk reaching past the buffer's end (a file cut
// short, so all its ancestors reach past it too) is walked up to that end, while one
// reaching past a parent that is whole ends the parent's walk. A list that does not fit
// its chunk (or has a negative count) is skipped, a name without its terminator skips its
// chunk, and nesting deeper than kMaxChunkDepth is not walked. Faces naming a vertex
// outside their object are dropped when the object completes, so every later stage can
// index the vertex arrays unchecked.
#include "engine3d/mesh.h"

#include <cstring>
#include <new>
#include <vector>

#include "framework/file_bytes.h"

namespace {

constexpr uint16_t kChunkMain = 0x4D4D;
constexpr uint16_t kChunkEditor = 0x3D3D;
constexpr uint16_t kChunkNamedObject = 0x4000;
constexpr uint16_t kChunkTriangleMesh = 0x4100;
constexpr uint16_t kChunkVertexList = 0x4110;
constexpr uint16_t kChunkFaceList = 0x4120;
constexpr int kChunkHeader = 6;
constexpr int kListHeader = 8;        // chunk header + 16-bit count
constexpr int kMaxChunkDepth = 32;    // real files nest about 6 deep

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
int16_t ReadI16(const uint8_t* p) { return static_cast<int16_t>(ReadU16(p)); }
uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
float ReadF32(const uint8_t* p) {
  const uint32_t bits = ReadU32(p);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

template <typename T>
void Release(T*& p) {
  delete[] p;
  p = nullptr;
}

}  // namespace

void Mesh::FreeMesh() {
  for (MeshObject& o : objects) {
    Release(o.vertices);
    Release(o.baseVertices);
    Release(o.faceNormals);
    Release(o.normals);
    Release(o.baseNormals);
    Release(o.normalsOf);
    Release(o.faces);
    o.vertexCount = 0;
    o.faceCount = 0;
  }
  objectCount = 0;
}

int Mesh::ReadMeshFile(const char* fileName) {
  FreeMesh();
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(fileName, bytes)) return 0;
  return ReadMeshFile(bytes.data(), bytes.size());
}

int Mesh::ReadMeshFile(const uint8_t* data, size_t size) {
  FreeMesh();
  if (!data || size == 0) return 0;
  ParseChunk(data, size, true, 0);  // only the first chunk; anything after it is ignored
  for (int k = 0; k < objectCount; ++k) {
    MeshObject& o = objects[k];
    ComputeFaceNormals(o.vertices, o.faceNormals, o.faces, o.faceCount);
    ComputeVertexNormals(o.normals, o.faceNormals, o.faces, o.faceCount, o.vertexCount);
    std::memcpy(o.baseNormals, o.normals, sizeof(Vec3) * o.vertexCount);
    std::memcpy(o.normalsOf, o.baseVertices, sizeof(Vec3) * o.vertexCount);
  }
  return 1;
}

// Returns the bytes the chunk takes, or 0 when it cannot be walked, which ends the walk of
// its parent. `available` runs to the end of the parent; `atCut` says that this end is the
// buffer's, because the parent was itself cut short (or there is no parent). A chunk longer
// than `available` is then cut to it, so what lies before the cut is still read; past a
// parent that is whole, it is malformed.
int Mesh::ParseChunk(const uint8_t* chunk, size_t available, bool atCut, int depth) {
  if (available < static_cast<size_t>(kChunkHeader)) return 0;
  const uint16_t id = ReadU16(chunk);
  int32_t length = static_cast<int32_t>(ReadU32(chunk + 2));
  if (length < kChunkHeader) return 0;
  const bool cut = static_cast<size_t>(length) > available;
  if (cut) {
    if (!atCut) return 0;
    length = static_cast<int32_t>(available);
  }

  int32_t childrenAt = length;  // unhandled ids are skipped whole
  switch (id) {
    case kChunkMain:
      // Children start at the first 0x3D3D word from offset 6 on; anything before it
      // (the version chunk) is passed over unparsed.
      for (int32_t at = kChunkHeader; at + 2 <= length; at += 2) {
        if (ReadU16(chunk + at) == kChunkEditor) {
          childrenAt = at;
          break;
        }
      }
      break;
    case kChunkEditor:
    case kChunkTriangleMesh:
      childrenAt = kChunkHeader;
      break;
    case kChunkNamedObject: {
      const void* end = std::memchr(chunk + kChunkHeader, 0, length - kChunkHeader);
      if (end) childrenAt = static_cast<int32_t>(static_cast<const uint8_t*>(end) - chunk) + 1;
      break;
    }
    case kChunkVertexList:
      ReadVertexList(chunk, length, childrenAt);
      break;
    case kChunkFaceList:
      ReadFaceList(chunk, length, childrenAt);
      break;
    default:
      break;
  }

  CompleteObject();  // follows every chunk's own step, whatever its id

  if (depth < kMaxChunkDepth) {
    int32_t offset = childrenAt;
    while (offset < length) {
      const size_t rest = static_cast<size_t>(length - offset);
      const int child = ParseChunk(chunk + offset, rest, cut, depth + 1);
      if (child == 0) break;
      offset += child;
    }
  }
  return length;
}

void Mesh::ReadVertexList(const uint8_t* chunk, int32_t length, int32_t& childrenAt) {
  if (objectCount >= kMaxMeshObjects || length < kListHeader) return;
  MeshObject& o = objects[objectCount];
  if (o.vertexCount != 0) return;  // a second list for this slot is skipped
  const int n = ReadI16(chunk + kChunkHeader);
  if (n < 0 || kListHeader + 12 * n > length) return;
  childrenAt = kListHeader + 12 * n;
  if (n == 0) return;
  o.vertices = new (std::nothrow) Vec3[n];
  o.baseVertices = new (std::nothrow) Vec3[n];
  o.normals = new (std::nothrow) Vec3[n];
  o.baseNormals = new (std::nothrow) Vec3[n];
  o.normalsOf = new (std::nothrow) Vec3[n];
  if (!o.vertices || !o.baseVertices || !o.normals || !o.baseNormals || !o.normalsOf) {
    Release(o.vertices);
    Release(o.baseVertices);
    Release(o.normals);
    Release(o.baseNormals);
    Release(o.normalsOf);
    return;
  }
  const uint8_t* p = chunk + kListHeader;
  for (int i = 0; i < n; ++i, p += 12) {
    o.vertices[i] = Vec3{ReadF32(p), ReadF32(p + 4), ReadF32(p + 8)};
    o.baseVertices[i] = o.vertices[i];
  }
  o.vertexCount = n;
}

void Mesh::ReadFaceList(const uint8_t* chunk, int32_t length, int32_t& childrenAt) {
  if (objectCount >= kMaxMeshObjects || length < kListHeader) return;
  MeshObject& o = objects[objectCount];
  if (o.faceCount != 0) return;
  const int n = ReadI16(chunk + kChunkHeader);
  if (n < 0 || kListHeader + 8 * n > length) return;
  childrenAt = kListHeader + 8 * n;
  if (n == 0) return;
  o.faces = new (std::nothrow) Face[n];
  o.faceNormals = new (std::nothrow) Vec3[n];
  if (!o.faces || !o.faceNormals) {
    Release(o.faces);
    Release(o.faceNormals);
    return;
  }
  const uint8_t* p = chunk + kListHeader;
  for (int i = 0; i < n; ++i, p += 8) {  // three indices, then a flags word (ignored)
    o.faces[i] = Face{ReadI16(p), ReadI16(p + 2), ReadI16(p + 4)};
  }
  o.faceCount = n;
}

// The current slot is complete once it holds both lists; faces naming a vertex it does not
// have are dropped first. A slot left with no faces stays current.
void Mesh::CompleteObject() {
  if (objectCount >= kMaxMeshObjects) return;
  MeshObject& o = objects[objectCount];
  if (o.vertexCount == 0 || o.faceCount == 0) return;
  int kept = 0;
  for (int i = 0; i < o.faceCount; ++i) {
    const Face& f = o.faces[i];
    if (f.i0 < 0 || f.i0 >= o.vertexCount || f.i1 < 0 || f.i1 >= o.vertexCount || f.i2 < 0 ||
        f.i2 >= o.vertexCount)
      continue;
    o.faces[kept++] = f;
  }
  o.faceCount = kept;
  if (kept == 0) {
    Release(o.faces);
    Release(o.faceNormals);
    return;
  }
  ++objectCount;
}
