// MorphMesh: blends two vertex sets (and their normals) of the same size with a factor
// that eases from 0 to 1 and starts over every 1 / speed units of time, then places the
// blend in camera space with its own pose. Sources and faces are not owned; the two
// output arrays are.
#pragma once

#include "engine3d/camera.h"
#include "engine3d/math3d.h"

class MorphMesh {
 public:
  const Vec3* sourceA = nullptr;  // at blend factor 0
  const Vec3* sourceB = nullptr;  // at blend factor 1
  const Vec3* normalsA = nullptr;
  const Vec3* normalsB = nullptr;
  float speed = 0.5f;  // blend periods per unit of time
  int vertexCount = 0;
  int faceCount = 0;
  const Face* faces = nullptr;  // must index below vertexCount
  Vec3* vertices = nullptr;     // blended, camera space after UpdateMorph
  Vec3* normals = nullptr;
  ObjectPose pose;

  MorphMesh() = default;
  ~MorphMesh() { ReleaseMorph(); }
  MorphMesh(const MorphMesh&) = delete;
  MorphMesh& operator=(const MorphMesh&) = delete;

  // (Re)allocates vertices and normals with vertexCount entries; 1, or 0 with both null.
  int AllocateMorph();
  void ReleaseMorph();
  // Blend factor for a time: (cos((1 - f) * pi) + 1) * 0.5 with f = fmod(time * speed, 1).
  float BlendFactor(float time) const;
  // Blends the sources, then ComposePose and TransformToCamera with the camera.
  void UpdateMorph(const Camera& camera, float time);
};
