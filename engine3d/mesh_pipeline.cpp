// Mesh pipeline: load into camera space once, rebuild from the base copy every frame.
#include <cstring>

#include "engine3d/mesh.h"

int LoadMesh(Mesh& mesh, const char* fileName, const Camera& camera) {
  if (!mesh.ReadMeshFile(fileName)) return 0;
  TransformMesh(mesh, camera);
  return 1;
}

void TransformMesh(Mesh& mesh, const Camera& camera) {
  // One pose and one normal matrix for all objects of the mesh.
  ComposePose(mesh.pose, camera);
  const Matrix4 normalMatrix = NormalMatrix(mesh.pose, camera);
  for (int k = 0; k < mesh.objectCount; ++k) {
    MeshObject& o = mesh.objects[k];
    for (int i = 0; i < o.vertexCount; ++i) {
      TransformPoint(o.vertices[i], o.vertices[i], mesh.pose.toCamera);
      TransformPoint(o.normals[i], o.normals[i], normalMatrix);
    }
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
