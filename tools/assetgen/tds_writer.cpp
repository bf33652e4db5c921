// 3DS chunk encoding: each chunk is id (16 bits), length including its 6-byte header (32
// bits), data, children. Lengths are patched once a chunk's children are written.
#include "tools/assetgen/tds_writer.h"

#include <cstring>

namespace {

// Encodes a model by first checking every object, then writing nested chunks into one growing byte
// vector. Begin reserves a chunk's length field and returns its offset; End fills it with
// everything written since. Chunks must therefore be closed innermost first, before a sibling
// begins.
class ChunkWriter {
 public:
  size_t Begin(uint16_t id) {
    size_t at = bytes.size();
    U16(id);
    U32(0);
    // An offset stays valid when the vector reallocates; a pointer would not.
    return at;
  }
  void End(size_t at) {
    uint32_t length = uint32_t(bytes.size() - at);
    // Skips the 2-byte id. The version chunk, with 4 data bytes, gets length 10.
    for (int i = 0; i < 4; ++i) bytes[at + 2 + i] = uint8_t(length >> (8 * i));
  }
  void U16(uint16_t v) {
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
  }
  void F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    U32(v);
  }
  std::vector<uint8_t> bytes;
};

}  // namespace

// A model without objects still yields 32 bytes, so an empty result means rejection.
std::vector<uint8_t> Encode3ds(const Model& model) {
  for (const ModelObject& o : model.objects) {
    if (o.vertices.size() > 32767 || o.faces.size() > 32767) return {};
    for (const auto& f : o.faces)
      for (uint16_t i : f)
        if (i >= o.vertices.size()) return {};
  }
  ChunkWriter w;
  size_t main = w.Begin(0x4D4D);
  size_t version = w.Begin(0x0002);
  w.U32(3);
  w.End(version);
  size_t editor = w.Begin(0x3D3D);
  size_t meshVersion = w.Begin(0x3D3E);
  w.U32(3);
  w.End(meshVersion);
  for (const ModelObject& o : model.objects) {
    size_t object = w.Begin(0x4000);
    // Names that share their first 10 characters become identical here.
    std::string name = o.name.substr(0, 10);
    for (char c : name) w.bytes.push_back(uint8_t(c));
    w.bytes.push_back(0);
    size_t mesh = w.Begin(0x4100);
    size_t list = w.Begin(0x4110);
    w.U16(uint16_t(o.vertices.size()));
    for (const ModelVertex& v : o.vertices) {
      w.F32(v.x);
      w.F32(v.y);
      w.F32(v.z);
    }
    w.End(list);
    size_t faces = w.Begin(0x4120);
    w.U16(uint16_t(o.faces.size()));
    for (const auto& f : o.faces) {
      w.U16(f[0]);
      w.U16(f[1]);
      w.U16(f[2]);
      w.U16(0x0007);  // edges AB, BC, CA visible
    }
    w.End(faces);
    w.End(mesh);
    w.End(object);
  }
  w.End(editor);
  w.End(main);
  return w.bytes;
}
