// Fuzzes the 3DS reader: any byte string must be walked without a bad access and end, and
// every object it completes must have both lists with faces indexing its own vertices. The
// first objects are then drawn, so wild vertex values also go through the projection.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine3d/mesh.h"
#include "engine3d/triangle_renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Mesh* mesh = new Mesh;
  static TriangleRenderer* renderer = new TriangleRenderer;
  static std::vector<uint32_t> frame(kFramePixels);
  static std::vector<uint32_t> texture(256 * 256, 0x00808080u);
  static Camera camera;
  if (SineTable[1024] == 0.0f) {
    BuildTrigTables();
    UpdateCamera(camera);
  }

  const int result = mesh->ReadMeshFile(data, size);
  if (result != (size > 0 ? 1 : 0)) std::abort();
  if (mesh->objectCount < 0 || mesh->objectCount > kMaxMeshObjects) std::abort();
  for (int k = 0; k < mesh->objectCount; ++k) {
    const MeshObject& o = mesh->objects[k];
    if (o.vertexCount <= 0 || o.faceCount <= 0) std::abort();
    for (int f = 0; f < o.faceCount; ++f) {
      for (int32_t i : {o.faces[f].i0, o.faces[f].i1, o.faces[f].i2})
        if (i < 0 || i >= o.vertexCount) std::abort();
    }
  }

  UpdateMesh(*mesh, camera);
  renderer->SetRenderTarget(frame.data(), texture.data());
  for (int k = 0; k < mesh->objectCount && k < 4; ++k) {
    const MeshObject& o = mesh->objects[k];
    renderer->mode = (k & 1) ? FillFlat : FillEnvironment;
    renderer->DrawTriangles(camera, o.vertices, o.normals, o.faces, o.faceCount);
  }
  return 0;
}
