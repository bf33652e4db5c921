// golden_frames: runs the whole demo headless (60 fps, 44 100 Hz, as capture does by default)
// and hashes every frame, to write the golden file or to check the run against it.
//
//   golden_frames --write FILE   writes the hashes of this run into FILE
//   golden_frames --check FILE   compares this run with FILE; exit 0 when every frame agrees,
//                                1 when any differs (the first ones are listed, the first
//                                differing frame is written as a PNG), 2 for bad use
//
// Run it from the build folder: the demo reads data/ and music/ there. The file holds, one
// line per frame, the frame's number, its order:row, its scene and its hash; above them each
// scene's run of frames, the whole demo's hash and the asset pack's hash (so that a failure
// can say whether the pack's bytes changed or the drawing did).
//
// A frame's hash is FNV-1a 64 taken over whole pixels: h = 0xcbf29ce484222325, then for each
// pixel p in memory order (rows top to bottom, left to right) h = (h ^ (p & 0xFFFFFF)) *
// 0x100000001b3. Only the shown 24 bits count (the top byte is never shown). Each step is a
// bijection of h, so a frame that differs from another in one pixel always hashes otherwise.
// A run's hash is the same over the frame hashes of the run, in order.
#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "demo/headless_demo.h"
#include "framework/frame_format.h"
#include "framework/png_image.h"

namespace {

constexpr int kFps = 60;
constexpr int kRate = 44100;
constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;
constexpr int kListed = 8;  // differing frames listed by name on failure

uint64_t HashFrame(const uint32_t* pixels) {
  uint64_t h = kFnvOffset;
  for (int i = 0; i < kFramePixels; ++i) h = (h ^ (pixels[i] & 0xFFFFFFu)) * kFnvPrime;
  return h;
}

uint64_t HashWords(const std::vector<uint64_t>& words, size_t begin, size_t end) {
  uint64_t h = kFnvOffset;
  for (size_t i = begin; i < end; ++i) h = (h ^ words[i]) * kFnvPrime;
  return h;
}

// FNV-1a 64 over the pack's files (data/ and music/), in the order of their paths: each
// file's relative path, a zero byte, its length as 8 bytes (lowest first), its bytes.
// 0 when neither folder exists.
uint64_t HashPack() {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  for (const char* folder : {"data", "music"}) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
      if (entry.is_regular_file(ec)) files.push_back(entry.path().generic_string());
    }
  }
  if (files.empty()) return 0;
  std::sort(files.begin(), files.end());
  uint64_t h = kFnvOffset;
  auto add = [&h](unsigned char byte) { h = (h ^ byte) * kFnvPrime; };
  std::vector<char> buffer(1 << 16);
  for (const std::string& file : files) {
    for (char c : file) add(static_cast<unsigned char>(c));
    add(0);
    std::error_code ec;
    const uint64_t size = fs::file_size(file, ec);
    for (int i = 0; i < 8; ++i) add(static_cast<unsigned char>(size >> (8 * i)));
    std::ifstream in(file, std::ios::binary);
    while (in) {
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      for (std::streamsize i = 0; i < in.gcount(); ++i) add(static_cast<unsigned char>(buffer[i]));
    }
  }
  return h;
}

struct FrameLine {
  MusicPos pos;
  int scene = 0;
  uint64_t hash = 0;
};

struct Golden {
  uint64_t pack = 0;
  uint64_t demo = 0;
  std::vector<FrameLine> frames;
};

std::string Hex(uint64_t v) {
  char text[17];
  snprintf(text, sizeof text, "%016" PRIx64, v);
  return text;
}

// Runs the demo; the first frame that differs from `expected` (when given) is written to
// `pngPath`. Returns 0 with `error` set when the demo cannot start.
int RunDemo(Golden& run, const Golden* expected, const std::string& pngPath, int& pngFrame,
            std::string& error) {
  HeadlessDemo demo(kFps, kRate);
  if (!demo.Start("music/music.xm", nullptr, error)) return 0;
  pngFrame = -1;
  while (demo.Running()) {
    demo.Step();
    FrameLine line{demo.Position(), demo.CurrentScene(), HashFrame(demo.Pixels())};
    const size_t n = run.frames.size();
    if (expected && pngFrame < 0 && (n >= expected->frames.size() ||
                                     expected->frames[n].hash != line.hash)) {
      if (WritePng(pngPath.c_str(), demo.Pixels(), kFrameWidth, kFrameHeight)) {
        pngFrame = static_cast<int>(n);
      }
    }
    run.frames.push_back(line);
  }
  if (const char* message = demo.Message()) {
    error = std::string("the demo stopped: ") + message;
    return 0;
  }
  demo.Finish();
  std::vector<uint64_t> hashes;
  for (const FrameLine& f : run.frames) hashes.push_back(f.hash);
  run.demo = HashWords(hashes, 0, hashes.size());
  run.pack = HashPack();
  return 1;
}

// Each scene's runs of consecutive frames: scene, first frame, end frame.
struct SceneRun {
  int scene, first, end;
};
std::vector<SceneRun> SceneRuns(const Golden& g) {
  std::vector<SceneRun> runs;
  for (int i = 0; i < static_cast<int>(g.frames.size()); ++i) {
    if (runs.empty() || runs.back().scene != g.frames[i].scene) {
      runs.push_back({g.frames[i].scene, i, i + 1});
    } else {
      runs.back().end = i + 1;
    }
  }
  return runs;
}

int Write(const Golden& g, const char* path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "# Golden frames: the hash of every frame of the headless demo (60 fps, 44 100 Hz),\n"
         "# checked by the ctest golden_frames. After a change of pixels made on purpose,\n"
         "# regenerate it with one command, scripts/update-golden.sh, and commit it with the\n"
         "# change. A frame's hash: h = 0xcbf29ce484222325, then for each pixel p in memory\n"
         "# order h = (h ^ (p & 0xFFFFFF)) * 0x100000001b3 (FNV-1a 64 over whole pixels);\n"
         "# a run's hash is the same over its frames' hashes. `pack` hashes the asset pack's\n"
         "# files. Frame lines: frame order:row scene hash.\n";
  out << "pack " << Hex(g.pack) << "\n";
  out << "frames " << g.frames.size() << "\n";
  out << "demo " << Hex(g.demo) << "\n";
  std::vector<uint64_t> hashes;
  for (const FrameLine& f : g.frames) hashes.push_back(f.hash);
  for (const SceneRun& r : SceneRuns(g)) {
    out << "scene " << r.scene << " " << r.first << "-" << r.end - 1 << " "
        << Hex(HashWords(hashes, r.first, r.end)) << "\n";
  }
  char line[64];
  for (size_t i = 0; i < g.frames.size(); ++i) {
    const FrameLine& f = g.frames[i];
    snprintf(line, sizeof line, "%05zu %02d:%02d %d %s\n", i, f.pos.order, f.pos.row, f.scene,
             Hex(f.hash).c_str());
    out << line;
  }
  out.close();
  if (!out) {
    fprintf(stderr, "golden_frames: cannot write %s\n", path);
    return 1;
  }
  printf("golden_frames: %zu frames written to %s (demo %s)\n", g.frames.size(), path,
         Hex(g.demo).c_str());
  return 0;
}

// Reads the file's pack, demo and frame lines (the scene lines follow from the frames).
int Read(const char* path, Golden& g, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = std::string("cannot read ") + path;
    return 0;
  }
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    ++number;
    if (text.empty() || text[0] == '#') continue;
    unsigned long long hash = 0;
    size_t frame = 0;
    int order = 0, row = 0, scene = 0;
    char word[16] = {};
    if (sscanf(text.c_str(), "%zu %d:%d %d %llx", &frame, &order, &row, &scene, &hash) == 5) {
      if (frame != g.frames.size()) {
        error = "line " + std::to_string(number) + ": frame " + std::to_string(frame) +
                " out of order";
        return 0;
      }
      g.frames.push_back({{order, row}, scene, hash});
    } else if (sscanf(text.c_str(), "%15s %llx", word, &hash) == 2 && !strcmp(word, "pack")) {
      g.pack = hash;
    } else if (sscanf(text.c_str(), "%15s %llx", word, &hash) == 2 && !strcmp(word, "demo")) {
      g.demo = hash;
    } else if (sscanf(text.c_str(), "%15s", word) == 1 &&
               (!strcmp(word, "frames") || !strcmp(word, "scene"))) {
      continue;
    } else {
      error = "line " + std::to_string(number) + " not understood: " + text;
      return 0;
    }
  }
  if (g.frames.empty()) {
    error = std::string(path) + " holds no frames";
    return 0;
  }
  return 1;
}

std::string Describe(const FrameLine& f) {
  return FormatMusicPos(f.pos) + ", scene " + std::to_string(f.scene);
}

int Check(const Golden& expected, const Golden& run, const char* path,
          const std::string& pngPath, int pngFrame) {
  const size_t common = std::min(expected.frames.size(), run.frames.size());
  std::vector<size_t> differing;
  for (size_t i = 0; i < common; ++i) {
    if (expected.frames[i].hash != run.frames[i].hash) differing.push_back(i);
  }
  const bool sameLength = expected.frames.size() == run.frames.size();
  if (differing.empty() && sameLength) {
    printf("golden_frames: all %zu frames agree with %s (demo %s)\n", run.frames.size(), path,
           Hex(run.demo).c_str());
    return 0;
  }
  printf("golden_frames: this run differs from %s\n", path);
  if (!sameLength) {
    printf("  the run has %zu frames, the file %zu\n", run.frames.size(),
           expected.frames.size());
  }
  if (!differing.empty()) {
    printf("  %zu of %zu frames differ; the first at frame %zu (%s)\n", differing.size(),
           common, differing[0], Describe(run.frames[differing[0]]).c_str());
    for (size_t k = 0; k < differing.size() && k < static_cast<size_t>(kListed); ++k) {
      const size_t i = differing[k];
      printf("  frame %05zu %s: expected %s, got %s\n", i, Describe(run.frames[i]).c_str(),
             Hex(expected.frames[i].hash).c_str(), Hex(run.frames[i].hash).c_str());
    }
    std::map<int, int> perScene;
    for (size_t i : differing) ++perScene[run.frames[i].scene];
    printf("  differing frames per scene:");
    for (const auto& [scene, count] : perScene) printf(" %d: %d", scene, count);
    printf("\n");
  }
  for (size_t i = 0; i < common; ++i) {
    if (!(expected.frames[i].pos == run.frames[i].pos)) {
      printf("  the song's timing differs too: frame %zu is at %s here, %s in the file\n", i,
             FormatMusicPos(run.frames[i].pos).c_str(),
             FormatMusicPos(expected.frames[i].pos).c_str());
      break;
    }
  }
  if (pngFrame >= 0) printf("  frame %d as drawn now: %s\n", pngFrame, pngPath.c_str());
  if (expected.pack != run.pack) {
    printf("  the asset pack (data/, music/) is not the one the file was made with "
           "(pack %s here, %s in the file): its bytes changed\n",
           Hex(run.pack).c_str(), Hex(expected.pack).c_str());
  } else {
    printf("  the asset pack is the one the file was made with: the drawing or the timing "
           "changed\n");
  }
  printf("  a change made on purpose: scripts/update-golden.sh, then commit %s\n", path);
  return 1;
}

int Usage() {
  fprintf(stderr, "usage: golden_frames --write FILE | --check FILE  (run in the build folder)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Usage();
  const bool write = !strcmp(argv[1], "--write");
  if (!write && strcmp(argv[1], "--check")) return Usage();
  const char* path = argv[2];

  Golden expected;
  std::string error;
  if (!write && !Read(path, expected, error)) {
    fprintf(stderr, "golden_frames: %s\n", error.c_str());
    return 1;
  }
  std::error_code ec;
  const std::string pngPath =
      (std::filesystem::temp_directory_path(ec) / "golden-first-differing-frame.png").string();
  Golden run;
  int pngFrame = -1;
  if (!RunDemo(run, write ? nullptr : &expected, pngPath, pngFrame, error)) {
    fprintf(stderr, "golden_frames: %s\n", error.c_str());
    return 1;
  }
  return write ? Write(run, path) : Check(expected, run, path, pngPath, pngFrame);
}
