// Runs scenes 1, 3 and 4 headless through the real sequencer and transitions, against a
// scripted song and a virtual clock, writes frames at chosen song positions as PNG files
// and prints the time of each scene's frames.
//
// Usage: scenes3d_preview [output folder, default /tmp/scenes3d] [row milliseconds, 120]
//                         [ticks per frame, 1]
// The scrolling picture and the drifting captions move by half ticks, so at one tick per
// frame they step every second frame.
// Run it from a folder holding "data" (the build folder after the `assets` target).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "demo/demo_application.h"
#include "engine3d/math3d.h"
#include "framework/frame_clock.h"
#include "framework/png_image.h"

namespace {

struct SongPosition final : MusicPosition {
  int ms = 0;
  int rowMs = 120;
  int Row() override { return (ms / rowMs) % 64; }
  int Order() override { return (ms / rowMs) / 64; }
  int TimeMs() override { return ms; }
  bool HasSong() override { return true; }
};

using Position = std::pair<int, int>;  // order, row

struct SceneRun {
  int number;
  const char* name;
  Position start, stop;  // song positions of the scene's first frame and of the end of the run
  int enterWord;         // what the previous scene leaves in the transition word
  std::set<Position> shots;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "/tmp/scenes3d";
  const int rowMs = argc > 2 ? std::atoi(argv[2]) : 120;
  const int ticksPerFrame = argc > 3 ? std::atoi(argv[3]) : 1;
  std::filesystem::create_directories(folder);

  const SceneRun runs[] = {
      {1, "sway", {2, 0}, {5, 63}, 0x1210,
       {{2, 4}, {2, 20}, {3, 10}, {3, 40}, {4, 10}, {5, 10}, {5, 50}, {5, 56}}},
      {3, "flight", {8, 0}, {12, 1}, 0x1101,
       {{8, 20}, {9, 10}, {9, 40}, {10, 3}, {10, 30}, {11, 20}, {11, 49}, {11, 58}}},
      {4, "tunnel", {12, 0}, {17, 57}, 0x1210,
       {{12, 20}, {13, 30}, {14, 20}, {14, 50}, {15, 40}, {16, 10}, {16, 40}, {17, 10},
        {17, 40}}},
  };
  int ok = 1;
  for (const SceneRun& run : runs) {
    uint32_t clockMs = 0;
    FrameClock::SetMillisecondSource([&clockMs] { return clockMs; });
    FrameClock::Reset();
    SongPosition song;
    song.rowMs = rowMs;
    const int startMs = (run.start.first * 64 + run.start.second) * rowMs;
    auto app = std::make_unique<DemoApplication>();
    app->musicSource = &song;
    app->running = 1;
    app->Start();
    app->sceneIndex = uint8_t(run.number);  // the first frame creates this scene
    app->transitionWord = run.enterWord;
    BuildTrigTables();

    std::set<Position> taken;
    double frameMicros = 0;
    int frames = 0;
    while (app->running) {
      song.ms = startMs + int(clockMs);
      const Position now{song.Order(), song.Row()};
      if (now >= run.stop) break;
      const auto begin = std::chrono::steady_clock::now();
      app->Frame();
      const auto end = std::chrono::steady_clock::now();
      if (app->currentIndex == run.number && frames++ > 0) {
        frameMicros += std::chrono::duration<double, std::micro>(end - begin).count();
      }
      if (run.shots.count(now) && taken.insert(now).second) {
        char name[128];
        std::snprintf(name, sizeof name, "%s/%s_%02d_%02d.png", folder.c_str(), run.name,
                      now.first, now.second);
        ok &= WritePng(name, app->surface.Pixels(), kFrameWidth, kFrameHeight);
      }
      clockMs += FrameClock::kTickMilliseconds * uint32_t(ticksPerFrame);
    }
    app->Finish();
    std::printf("%-7s %5d frames, %.0f us a frame (scene and transition)\n", run.name, frames,
                frames > 1 ? frameMicros / (frames - 1) : 0.0);
  }
  FrameClock::SetMillisecondSource({});
  return ok ? 0 : 1;
}
