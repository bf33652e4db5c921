// Frame costs of the demo, headless, against a baseline measured in the same run: one pass
// of BlendAverage over whole frames, two read and one written (FramePass below).
//
//   FramePassBaseline    the baseline alone
//   WholeDemo            every frame at 60 fps with the song rendered in step, no encoding:
//                        frames per second and the multiple of real time (draw_fps: the
//                        frames alone, without the song)
//   Scene/k              scene k's frames (scene step and transition filter) over its whole
//                        timeline: mean and worst cost, each as a multiple of the baseline
//                        run between the same frames (and of the baseline timed apart);
//                        switch frames are counted apart
//   SceneSwitch/k        creating and destroying scene k (loading its pictures and models),
//                        and the demo's own switch frame into it
//
// The timeline is run in passes (TESSARIN_BENCH_PASSES, default 3) once per process (by
// WholeDemo, or by the first Scene benchmark) and the per-scene figures are read from it.
// After every frame the baseline runs twice and the second is timed, so a scene is compared
// with the baseline as the machine ran at its frames: a load that comes and goes moves both,
// where a baseline timed apart from the frames can catch a quiet or a busy moment alone.
// Each frame's figures are the least of the passes. Run from the build folder (the asset
// pack is there); a summary table follows Google Benchmark's report.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "demo/headless_demo.h"
#include "demo/scene_factory.h"
#include "engine3d/math3d.h"
#include "framework/cpu_dispatch.h"
#include "framework/frame_format.h"
#include "framework/frame_surface.h"
#include "framework/paths.h"
#include "raster/blend.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFps = 60;
constexpr int kRate = 44100;
constexpr double kFrameBudgetMs = 1000.0 / 60;

// The baseline: one pass of a full-frame pixel loop, BlendAverage of two frames into a third.
// Repeated, its three frames (900 KB) stay warm in the processor's caches (past one core's
// L2 on most machines, well inside L3): it measures a streaming pixel pass at the speed of
// those caches, neither bound by main memory nor held in L1. Its loop is built and dispatched like the
// demo's kernels (RunKernel: AVX2 where they run AVX2, the plain loop with
// TESSARIN_NO_SIMD=1), so a scene's multiple of it compares code built alike.
struct FramePass {
  std::vector<uint32_t> a, b, c;
  FramePass() : a(kFramePixels), b(kFramePixels), c(kFramePixels) {
    for (int i = 0; i < kFramePixels; ++i) {
      a[i] = uint32_t(i) * 2654435761u & 0xFFFFFF;
      b[i] = uint32_t(i) * 40503u & 0xFFFFFF;
    }
  }
  void Run() {
    const uint32_t* __restrict pa = a.data();
    const uint32_t* __restrict pb = b.data();
    uint32_t* __restrict pc = c.data();
    RunKernel([=] {
      for (int i = 0; i < kFramePixels; ++i) pc[i] = BlendAverage(pa[i], pb[i]);
    });
    benchmark::DoNotOptimize(pc);
    benchmark::ClobberMemory();
  }
};

// Mean seconds of one baseline pass over `reps` passes, after one to warm the caches.
double BaselineSeconds(int reps) {
  static FramePass pass;
  pass.Run();
  const Clock::time_point t0 = Clock::now();
  for (int i = 0; i < reps; ++i) pass.Run();
  return std::chrono::duration<double>(Clock::now() - t0).count() / reps;
}

// Each frame's cost and the baseline's, the least of the passes: a frame slowed by the
// machine in one pass is taken from another. The baseline runs after every frame (one pass to
// warm it, one timed), so both see the machine as it was at that frame.
struct FrameCost {
  int scene = kNoScene;
  bool switched = false;  // the frame that created `scene`
  double draw = 1e30, base = 1e30;  // seconds
};

struct SceneCost {
  int frames = 0;
  double total = 0, worst = 0;  // seconds, switch frames excluded
  double base = 0;              // the baseline between the frames, summed over the same frames
  double switchFrame = -1;      // the frame that created this scene, seconds
};

struct Profile {
  bool done = false;
  SceneCost scenes[kSceneCount];
  int passes = 0;
  int frames = 0;
  double wall = 0;       // the whole run, audio included (the fastest pass, baselines left out)
  double drawing = 0;    // the frames alone, without the audio
  double worstFrame = 0;  // any frame, switch frames included (drawing only)
  double baseline = 0;    // seconds per baseline pass apart, the mean of before and after the run
  double interleaved = 0;  // seconds per baseline pass between the frames, all frames
};

std::string songPath = "music/music.xm";  // set once in main

// Passes over the timeline: TESSARIN_BENCH_PASSES, 1 to 20 (default 3).
int Passes() {
  const char* text = std::getenv("TESSARIN_BENCH_PASSES");
  const int n = text != nullptr ? std::atoi(text) : 3;
  return std::min(std::max(n, 1), 20);
}

// One pass over the whole timeline, folding each frame's costs into `costs`; returns the
// pass's seconds of drawing and audio (the baselines left out) and sets `frames`.
double RunPass(std::vector<FrameCost>& costs, FramePass& baseline, int& frames) {
  HeadlessDemo demo(kFps, kRate);
  std::string error;
  if (!demo.Start(songPath.c_str(), nullptr, error)) {
    std::fprintf(stderr, "bench: %s (run from the build folder)\n", error.c_str());
    std::exit(1);
  }
  double spent = 0;
  while (demo.Running()) {
    const int frame = demo.Frame();
    const int scene = demo.CurrentScene();
    const Clock::time_point t0 = Clock::now();
    demo.DrawFrame();
    const Clock::time_point t1 = Clock::now();
    demo.RenderAudio();
    const Clock::time_point t2 = Clock::now();
    baseline.Run();
    const Clock::time_point t3 = Clock::now();
    baseline.Run();
    const Clock::time_point t4 = Clock::now();
    spent += std::chrono::duration<double>(t2 - t0).count();
    if (static_cast<int>(costs.size()) <= frame) costs.resize(frame + 1);
    FrameCost& c = costs[frame];
    const int after = demo.CurrentScene();
    c.switched = after != scene && after != kNoScene;
    c.scene = c.switched ? after : scene;
    c.draw = std::min(c.draw, std::chrono::duration<double>(t1 - t0).count());
    c.base = std::min(c.base, std::chrono::duration<double>(t4 - t3).count());
  }
  frames = demo.Frame();
  if (demo.Message()) {
    std::fprintf(stderr, "bench: the demo stopped at frame %d: %s\n", frames - 1,
                 demo.Message());
  }
  demo.Finish();
  return spent;
}

Profile& TheProfile() {
  static Profile profile;
  if (profile.done) return profile;
  const double before = BaselineSeconds(2000);
  static FramePass baseline;
  std::vector<FrameCost> costs;
  profile.passes = Passes();
  profile.wall = 1e30;
  for (int pass = 0; pass < profile.passes; ++pass) {
    profile.wall = std::min(profile.wall, RunPass(costs, baseline, profile.frames));
  }
  for (const FrameCost& c : costs) {
    profile.worstFrame = std::max(profile.worstFrame, c.draw);
    profile.drawing += c.draw;
    profile.interleaved += c.base;
    if (c.scene == kNoScene) continue;
    SceneCost& s = profile.scenes[c.scene];
    if (c.switched) {
      s.switchFrame = c.draw;
    } else {
      ++s.frames;
      s.total += c.draw;
      s.base += c.base;
      s.worst = std::max(s.worst, c.draw);
    }
  }
  if (!costs.empty()) profile.interleaved /= costs.size();
  profile.baseline = 0.5 * (before + BaselineSeconds(2000));
  profile.done = true;
  return profile;
}

void BM_FramePassBaseline(benchmark::State& state) {
  FramePass pass;
  for (auto _ : state) pass.Run();
  state.SetBytesProcessed(int64_t(state.iterations()) * kFramePixels * 12);
}
BENCHMARK(BM_FramePassBaseline)->Unit(benchmark::kMicrosecond);

void BM_WholeDemo(benchmark::State& state) {
  Profile* profile = nullptr;
  for (auto _ : state) {
    profile = &TheProfile();
    state.SetIterationTime(profile->wall);
  }
  const double fps = profile->frames / profile->wall;
  state.counters["frames"] = profile->frames;
  state.counters["fps"] = fps;
  state.counters["x_realtime"] = fps / kFps;
  state.counters["draw_fps"] = profile->frames / profile->drawing;
  state.counters["worst_ms"] = profile->worstFrame * 1e3;
}
BENCHMARK(BM_WholeDemo)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Scene(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  Profile* profile = nullptr;
  for (auto _ : state) {
    profile = &TheProfile();
    const SceneCost& s = profile->scenes[k];
    state.SetIterationTime(s.frames ? s.total / s.frames : 0);
  }
  const SceneCost& s = profile->scenes[k];
  const double mean = s.frames ? s.total / s.frames : 0;
  state.counters["frames"] = s.frames;
  state.counters["mean_us"] = mean * 1e6;
  state.counters["worst_us"] = s.worst * 1e6;
  const double base = s.frames ? s.base / s.frames : 0;
  state.counters["base_us"] = base * 1e6;
  state.counters["mean_x_base"] = base > 0 ? mean / base : 0;
  state.counters["worst_x_base"] = base > 0 ? s.worst / base : 0;
  state.counters["apart_base_us"] = profile->baseline * 1e6;
  state.counters["mean_x_apart_base"] = mean / profile->baseline;
}
BENCHMARK(BM_Scene)->DenseRange(0, kSceneCount - 1)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMicrosecond);

// Creating and destroying scene k through the demo's own factory: its constructor loads
// the pictures and models it needs, its teardown frees them.
void BM_SceneSwitch(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  BuildTrigTables();
  FrameSurface surface;
  surface.Open(nullptr);
  SceneFactory factory;
  double worst = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    Scene* scene = factory.Create(k, surface);
    if (!scene) {
      state.SkipWithError("scene creation failed");
      break;
    }
    factory.Destroy(k, scene);
    worst = std::max(worst, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  const Profile& profile = TheProfile();
  state.counters["worst_ms"] = worst * 1e3;
  state.counters["switch_frame_ms"] = profile.scenes[k].switchFrame * 1e3;
}
BENCHMARK(BM_SceneSwitch)->DenseRange(0, kSceneCount - 1)->Unit(benchmark::kMillisecond);

void PrintSummary() {
  const Profile& p = TheProfile();
  const double fps = p.frames / p.wall;
  std::printf("\nWhole demo: %d frames in %.2f s: %.0f fps, %.1fx real time at %d fps "
              "(target >= 30x)\n",
              p.frames, p.wall, fps, fps / kFps, kFps);
  std::printf("Frames alone (without the song's rendering): %.0f fps, %.1fx real time\n",
              p.frames / p.drawing, p.frames / p.drawing / kFps);
#if TESSARIN_AVX2_KERNELS
  const char* kernels = UseAvx2() ? "AVX2" : "plain";
#else
  const char* kernels = "plain";
#endif
  std::printf("Kernels: %s (TESSARIN_NO_SIMD=1 selects the plain loops)\n", kernels);
  std::printf("Passes: %d; each frame's cost and the baseline after it, the least of the "
              "passes\n",
              p.passes);
  std::printf("Baseline (one frame pass: BlendAverage of two frames into a third, warm in "
              "cache): %.1f us between the frames, %.1f us timed apart before and after\n",
              p.interleaved * 1e6, p.baseline * 1e6);
  std::printf("scene  frames   mean ms  worst ms   base us  mean/base  worst/base  "
              "mean/apart  switch frame ms\n");
  bool ok = fps / kFps >= 30 && p.worstFrame * 1e3 <= kFrameBudgetMs;
  for (int k = 0; k < kSceneCount; ++k) {
    const SceneCost& s = p.scenes[k];
    const double mean = s.frames ? s.total / s.frames : 0;
    const double base = s.frames ? s.base / s.frames : p.interleaved;
    std::printf("  %d    %6d  %8.3f  %8.3f  %8.2f  %9.2f  %10.1f  %10.2f  %15.3f\n", k, s.frames,
                mean * 1e3, s.worst * 1e3, base * 1e6, mean / base, s.worst / base,
                mean / p.baseline, s.switchFrame * 1e3);
    ok = ok && mean / base <= 20 && s.switchFrame * 1e3 <= kFrameBudgetMs;
  }
  std::printf("Worst frame of the run: %.3f ms (target <= %.1f ms)\n", p.worstFrame * 1e3,
              kFrameBudgetMs);
  std::printf("Targets (mean <= 20x the baseline between its frames per scene, >= 30x real time, no frame over "
              "16.7 ms): %s\n",
              ok ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
  songPath = UseAssetFolders(argv[0], "tessarin_bench");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintSummary();
  return 0;
}
