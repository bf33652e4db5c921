// Morphing mesh: eased blend of two vertex sets, placed by its own pose.
#include "engine3d/morph_mesh.h"

#include <cmath>
#include <new>

// Blends two vertex sets into owned arrays, which UpdateMorph rewrites from the sources before
// each camera transform; AllocateMorph must have succeeded for the current vertexCount first.
int MorphMesh::AllocateMorph() {
  ReleaseMorph();
  if (vertexCount <= 0) return 1;  // nothing to hold
  vertices = new (std::nothrow) Vec3[vertexCount];
  normals = new (std::nothrow) Vec3[vertexCount];
  if (!vertices || !normals) {
    ReleaseMorph();
    return 0;
  }
  return 1;
}

void MorphMesh::ReleaseMorph() {
  delete[] vertices;
  delete[] normals;
  vertices = nullptr;
  normals = nullptr;
}

float MorphMesh::BlendFactor(float time) const {
  const float f = static_cast<float>(std::fmod(time * speed, 1.0));
  // With speed 0.5, time 2.5 gives f = 0.25 and a factor near 0.15; f = 0.5 gives about 0.5.
  return (TableCos((1.0f - f) * kPi) + 1.0f) * 0.5f;
}

void MorphMesh::UpdateMorph(const Camera& camera, float time) {
  const float k = BlendFactor(time);
  for (int i = 0; i < vertexCount; ++i) {
    const Vec3& a = sourceA[i];
    const Vec3& b = sourceB[i];
    vertices[i] = Vec3{a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.z + (b.z - a.z) * k};
    const Vec3& na = normalsA[i];
    const Vec3& nb = normalsB[i];
    // Not renormalised: halfway between two perpendicular unit normals the length is about 0.71.
    normals[i] = Vec3{na.x + (nb.x - na.x) * k, na.y + (nb.y - na.y) * k, na.z + (nb.z - na.z) * k};
  }
  ComposePose(pose, camera);
  TransformToCamera(pose, camera, vertices, normals, vertexCount);
}
