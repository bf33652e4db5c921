// Writes a few small 3DS files into the folder given as the argument: the fuzzer's seeds.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/mesh_file_builder.h"

// Assembles small 3DS files from nested chunk helpers, then writes each one under its seed name.
// The folder must already exist, since fopen does not create it, and the first failed file ends
// the run with 1.
int main(int argc, char** argv) {
  using namespace meshfile;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus-folder>\n", argv[0]);
    return 2;
  }
  const std::vector<Vec3> triangle = {{0, 0, 0}, {30, 0, 10}, {0, 40, 5}};
  const std::vector<Vec3> quad = {{-20, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, 20, 0}};
  // The seeds differ in structure: a single mesh, two meshes with a light between them, an object
  // with vertices but no faces ahead of a complete one, and a face list carrying a nested chunk.
  const struct {
    const char* name;
    Bytes file;
  } seeds[] = {
      {"cube", File({TriangleObject("cube", CubeVertices(), CubeFaces())})},
      {"two-objects-light",
       File({TriangleObject("a", triangle, {{0, 1, 2}}), LightObject("lamp"),
             TriangleObject("b", quad, {{0, 1, 2}, {0, 2, 3}})},
            false)},
      {"vertices-only-then-faces",
       File({NamedObject("a", {VertexList(triangle)}), TriangleObject("b", quad, {{0, 2, 1}})})},
      {"material-group",
       File({NamedObject("m", {VertexList(quad), FaceList({{0, 1, 2}, {2, 3, 0}},
                                                          {Chunk(0x4130, Name("mat"))})})})},
  };
  for (const auto& s : seeds) {
    const std::string path = std::string(argv[1]) + "/" + s.name + ".3ds";
    FILE* f = std::fopen(path.c_str(), "wb");
    // A failed open skips the write, and a short write also counts as failure, so the handle may
    // be null or open inside this branch.
    if (!f || std::fwrite(s.file.data(), 1, s.file.size(), f) != s.file.size()) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      if (f) std::fclose(f);
      return 1;
    }
    std::fclose(f);
  }
  return 0;
}
