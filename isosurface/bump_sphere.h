// Latitude-longitude sphere whose radius is bumped per vertex by a product of sines, with an
// amplitude that swings with the caller's phase.
//
// Topology (fixed by Build): vertex 0 is the north pole, ring i = 1..rings-1 holds vertices
// 1 + (i - 1) * segments + j, the last vertex is the south pole; the north cap, the bands and
// the south cap list their triangles in that order, each ring closing at the seam j = S - 1.
// Face normals point outwards.
// Memory: four heap arrays owned by the sphere (new/delete[]), freed by Release, which the
// destructor also calls. After a failed Build there are no arrays and Animate does nothing.
#pragma once

#include <cstdint>

#include "engine3d/camera.h"
#include "engine3d/math3d.h"

class BumpSphere {
 public:
  // radius 100, rings 8, segments 16, pose at the origin with no rotation; then Build.
  BumpSphere();
  ~BumpSphere();
  BumpSphere(const BumpSphere&) = delete;
  BumpSphere& operator=(const BumpSphere&) = delete;

  // Releases the arrays, sets the counts from rings and segments, allocates and fills the
  // topology. Returns 1, or 0 with no arrays left when an allocation fails, or when rings < 2
  // or segments < 1 (no ring for the caps to close on); the counts keep their new values.
  int Build();
  // Bumped positions for phase, face and vertex normals (means, not renormalised), then
  // positions by pose.toCamera and vertex normals by pose.rotation alone.
  void Animate(Camera camera, float phase);
  // Frees the arrays that exist and clears their pointers.
  void Release();

  float radius = 100.0f;
  int32_t rings = 8;      // latitude steps pole to pole
  int32_t segments = 16;  // vertices per ring
  int32_t vertexCount = 0;    // (rings - 1) * segments + 2
  int32_t triangleCount = 0;  // 2 * (rings - 1) * segments
  Face* triangles = nullptr;
  Vec3* positions = nullptr;  // camera space after Animate
  Vec3* faceNormals = nullptr;
  Vec3* vertexNormals = nullptr;  // turned by pose.rotation only
  ObjectPose pose;
};
