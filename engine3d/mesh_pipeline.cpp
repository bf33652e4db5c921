// Mesh pipeline: load into camera space once, rebuild from the base copy every frame.
#include <cstring>

#include "engine3d/mesh.h"

// TransformMesh overwrites the working arrays in place, so LoadMesh applies it once to freshly
// read data, while UpdateMesh first restores those arrays from the object-space base copy to keep
// transforms from piling up.
int LoadMesh(Mesh& mesh, const char* fileName, const Camera& camera) {
  if (!mesh.ReadMeshFile(fileName)) return 0;
  TransformMesh(mesh, camera);
  return 1;
}

void TransformMesh(Mesh& mesh, const Camera& camera) {
  ComposePose(mesh.pose, camera);  // one pose for all objects of the mesh
  for (int k = 0; k < mesh.objectCount; ++k) {
    MeshObject& o = mesh.objects[k];
    TransformToCamera(mesh.pose, camera, o.vertices, o.normals, o.vertexCount);
  }
}

void UpdateMesh(Mesh& mesh, const Camera& camera) {
  for (int k = 0; k < mesh.objectCount; ++k) {
    MeshObject& o = mesh.objects[k];
    const size_t bytes = sizeof(Vec3) * o.vertexCount;
    std::memcpy(o.vertices, o.baseVertices, bytes);
    if (!o.normalsOf || std::memcmp(o.normalsOf, o.baseVertices, bytes) != 0) {
      // o.vertices still holds the untransformed base positions here, so these normals come out in
      // object space.
      ComputeFaceNormals(o.vertices, o.faceNormals, o.faces, o.faceCount);
      ComputeVertexNormals(o.baseNormals, o.faceNormals, o.faces, o.faceCount, o.vertexCount);
      if (o.normalsOf) std::memcpy(o.normalsOf, o.baseVertices, bytes);
    }
    // Needed even when the normals were reused: the previous TransformMesh left o.normals rotated.
    std::memcpy(o.normals, o.baseNormals, bytes);
  }
  TransformMesh(mesh, camera);
}
