// Model and Encode3ds: triangle meshes written in the 3DS chunk format.
//
// Layout: main chunk 0x4D4D holding the version chunk 0x0002 (version 3) first, then the
// editor chunk 0x3D3D with the mesh version 0x3D3E and one named object 0x4000 per
// ModelObject (NUL-terminated name, at most 10 characters for other readers' sake), each
// holding a triangle mesh 0x4100 with its vertex list 0x4110 (count, then x, y, z floats)
// and face list 0x4120 (count, then three indices and a flags word per face). All numbers
// little-endian. Counts must fit in 16 bits (checked: Encode3ds returns an empty vector).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct ModelVertex {
  float x = 0, y = 0, z = 0;
};

struct ModelObject {
  std::string name;
  std::vector<ModelVertex> vertices;
  std::vector<std::array<uint16_t, 3>> faces;
};

struct Model {
  std::vector<ModelObject> objects;
};

std::vector<uint8_t> Encode3ds(const Model& model);
