// frame_hashes: runs the whole demo headless and prints the kernels it ran ("kernels avx2"
// or "kernels plain", framework/cpu_dispatch.h), then one line per frame: its number and the
// hash of its pixels. compare_simd.sh runs it with and without TESSARIN_NO_SIMD=1.
// Run from the build folder (the song and the asset pack).
#include <cinttypes>
#include <cstdio>
#include <string>

#include "demo/headless_demo.h"
#include "framework/cpu_dispatch.h"
#include "tests/support/frame_hash.h"

int main() {
#if TESSARIN_AVX2_KERNELS
  std::printf("kernels %s\n", UseAvx2() ? "avx2" : "plain");
#else
  std::printf("kernels plain\n");
#endif
  HeadlessDemo demo(60, 8000);  // a low mixing rate: the song's cost is not under test
  std::string error;
  if (!demo.Start("music/music.xm", nullptr, error)) {
    std::fprintf(stderr, "frame_hashes: %s\n", error.c_str());
    return 1;
  }
  while (demo.Running()) {
    demo.Step();
    std::printf("%d %016" PRIx64 "\n", demo.Frame() - 1, FrameHash(demo.Pixels()));
  }
  demo.Finish();
  if (demo.Message()) {
    std::fprintf(stderr, "frame_hashes: the demo stopped: %s\n", demo.Message());
    return 1;
  }
  return 0;
}
