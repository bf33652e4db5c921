// Runs scenes 0, 2, 5 and 7 headless through the real sequencer and transitions, against a
// scripted song and a virtual clock (one tick per frame), writes frames at chosen song
// positions as PNG files and prints the time of each scene's frames.
//
// Usage: scenes2d_preview [output folder, default /tmp/scenes2d] [row milliseconds, 120]
// Run it from a folder holding "data" (the build folder after the `assets` target).
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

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
  const std::string folder = argc > 1 ? argv[1] : "/tmp/scenes2d";
  const int rowMs = argc > 2 ? std::atoi(argv[2]) : 120;
  std::filesystem::create_directories(folder);

  const SceneRun runs[] = {
      {0, "logo", {0, 0}, {2, 1}, 64, {{0, 1}, {0, 8}, {0, 20}, {0, 40}, {1, 10}, {1, 40}, {2, 0}}},
      {2, "title", {5, 56}, {8, 1}, 0x1101, {{5, 60}, {6, 3}, {6, 10}, {6, 33}, {7, 20}, {7, 63}}},
      {5, "burst", {17, 56}, {17, 63}, 64, {{17, 56}, {17, 57}, {17, 58}, {17, 60}, {17, 62}}},
      {7, "rotozoom", {26, 0}, {28, 63}, 0x1101,
       {{26, 2}, {26, 20}, {27, 10}, {27, 50}, {28, 0}, {28, 20}, {28, 50}, {28, 58}}},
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
      clockMs += FrameClock::kTickMilliseconds;
    }
    app->Finish();
    std::printf("%-9s %5d frames, %.0f us a frame (scene and transition)\n", run.name, frames,
                frames > 1 ? frameMicros / (frames - 1) : 0.0);
  }
  FrameClock::SetMillisecondSource({});
  return ok ? 0 : 1;
}
