// Mesh pipeline: load into camera space once, rebuild from the base copy every frame.
#include <cstring>

#include "engine3d/mesh.h"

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
    std::memcpy(o.vertices, o.baseVertices, sizeof(Vec3) * o.vertexCount);
    std::memcpy(o.normals, o.baseNormals, sizeof(Vec3) * o.vertexCount);
    ComputeFaceNormals(o.vertices, o.faceNormals, o.faces, o.faceCount);
    ComputeVertexNormals(o.normals, o.faceNormals, o.faces, o.faceCount, o.vertexCount);
  }
  TransformMesh(mesh, camera);
}
