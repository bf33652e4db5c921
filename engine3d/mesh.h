// Mesh: the triangle objects of a 3DS file, each with a base copy (object space, as read)
// and a working copy (camera space after TransformMesh), placed by one shared pose.
//
// ReadMeshFile reads the chunks 0x4D4D (main), 0x3D3D (editor), 0x4000 (named object),
// 0x4100 (triangle mesh), 0x4110 (vertex list) and 0x4120 (face list); every other chunk
// is skipped whole. Each object whose vertex list and face list have both been read takes
// the next of 256 slots, in file order; names are not kept. The Mesh owns all arrays.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine3d/camera.h"
#include "engine3d/math3d.h"

constexpr int kMaxMeshObjects = 256;

struct MeshObject {
  Vec3* vertices = nullptr;      // working positions
  Vec3* baseVertices = nullptr;  // positions as read (object space)
  Vec3* faceNormals = nullptr;   // one unit normal per face
  Vec3* normals = nullptr;       // working vertex normals
  Vec3* baseNormals = nullptr;   // vertex normals in object space, of normalsOf
  Vec3* normalsOf = nullptr;     // the base positions faceNormals and baseNormals belong to
  Face* faces = nullptr;         // indices into this object's vertex arrays
  int vertexCount = 0;
  int faceCount = 0;
};

class Mesh {
 public:
  int objectCount = 0;  // complete objects; slot objectCount is the one being filled
  MeshObject objects[kMaxMeshObjects];
  ObjectPose pose;  // one pose for all objects

  Mesh() = default;
  ~Mesh() { FreeMesh(); }
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  // Replaces the objects by those of the file and computes their normals; pose is kept.
  // Returns 1 if the file was read whole and walked, 0 if it could not be opened, was
  // empty or could not be read (the Mesh is then empty).
  int ReadMeshFile(const char* fileName);
  // The same from a buffer in memory; returns 0 only for an empty buffer. A malformed
  // file ends the walk of the chunk where it goes wrong; what was complete before stays.
  // A file cut short keeps every object whose vertex and face lists lie before the cut:
  // each chunk is bounded by its parent and by the buffer's end.
  int ReadMeshFile(const uint8_t* data, size_t size);
  // Releases the arrays of every slot, leaving them empty; objectCount becomes 0.
  void FreeMesh();

 private:
  int ParseChunk(const uint8_t* chunk, size_t available, bool atCut, int depth);
  void ReadVertexList(const uint8_t* chunk, int32_t length, int32_t& childrenAt);
  void ReadFaceList(const uint8_t* chunk, int32_t length, int32_t& childrenAt);
  void CompleteObject();
};

// ReadMeshFile, then TransformMesh; returns 0 at once (pose untouched) if the read fails.
int LoadMesh(Mesh& mesh, const char* fileName, const Camera& camera);
// ComposePose of the mesh's pose, then every object's working arrays to camera space in place.
void TransformMesh(Mesh& mesh, const Camera& camera);
// Working arrays rebuilt from the base arrays, then TransformMesh. The normals are those of
// the base positions: faceNormals and baseNormals are recomputed when the base positions
// differ (in any bit) from normalsOf, which then takes them; otherwise they are reused, as
// recomputing them would give the same values.
void UpdateMesh(Mesh& mesh, const Camera& camera);
