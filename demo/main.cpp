// The program: the command line, the configuration dialog (unless a mode was given), the
// window and the demo until it ends.
// Exit code 0 after a normal end, --help or --version, 2 for a bad command line (before any
// window opens), 1 without a display or a song to play (before any window opens) and when
// the demo thread did not stop within a second of the end (the process then ends without
// it), -1 when start-up failed or the dialog was cancelled.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "demo/command_line.h"
#include "demo/demo_application.h"
#include "demo/lockstep.h"
#include "framework/paths.h"
#include "resources/version.h"

namespace {

// The frame log, reachable from the ending guard (which may run on any thread while the
// demo thread still adds to it).
FrameLog* g_frameLog = nullptr;

void FlushFrameLog() {
  if (g_frameLog != nullptr) g_frameLog->FlushWithin(100);
}

// A display to open the window on: X11 or Wayland, or a video driver SDL was told to use.
bool HaveDisplay() {
  for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine options;
  std::string error;
  if (!ParseCommandLine(argc, argv, options, error)) {
    fprintf(stderr, "tessarin: %s\n%s", error.c_str(), CommandLineUsage());
    return 2;
  }
  if (options.help) {
    fputs(CommandLineUsage(), stdout);
    return 0;
  }
  if (options.version) {
    puts("tessarin " TESSARIN_VERSION);
    return 0;
  }
  if (!HaveDisplay()) {
    // SDL would fall through to its offscreen driver and play with no window.
    fputs("tessarin: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is "
          "set)\n",
          stderr);
    return 1;
  }
  // Opened before the working directory may change, so a relative name is where the user
  // stands.
  FILE* frameLogFile = nullptr;
  if (!options.frameLog.empty()) {
    frameLogFile = fopen(options.frameLog.c_str(), "w");
    if (!frameLogFile) {
      fprintf(stderr, "tessarin: --frame-log %s: cannot write it (%s)\n%s",
              options.frameLog.c_str(), strerror(errno), CommandLineUsage());
      return 2;
    }
  }
  // Never destroyed before the exit: the ending guard may still flush it.
  static FrameLog* const frameLog = frameLogFile ? new FrameLog(frameLogFile) : nullptr;
  g_frameLog = frameLog;

  const std::string songPath = UseAssetFolders(argv[0], "tessarin");
  // On the heap: the application holds a whole frame copy.
  std::unique_ptr<DemoApplication> app(new DemoApplication);
  // The song is loaded before any window opens: without it there is no demo to show.
  const std::string songProblem = SongProblem(app->music, songPath);
  if (!songProblem.empty()) {
    DemoApplication::ShowErrorText(songProblem.c_str());
    return 1;
  }
  if (options.hasFrom) {
    // A position the song never reaches is a bad command line, found before any window.
    SongMap map;
    RangeRequest request;
    request.hasFrom = true;
    request.from = options.from;
    FrameRange range;
    if (!BuildSongMap(songPath.c_str(), options.mixingRate ? options.mixingRate : 22050, 60, map,
                      error) ||
        !ResolveRange(map, request, range, error)) {
      fprintf(stderr, "tessarin: %s\n%s", error.c_str(), CommandLineUsage());
      return 2;
    }
    // The window stays black meanwhile (about 2 ms a frame): say why.
    fprintf(stderr, "tessarin: --from %s: the %d frames before it are drawn first, unseen\n",
            FormatMusicPos(options.from).c_str(), range.first);
  }
  ReportUnreadableAssets(stderr, "tessarin");
  app->songPath = songPath;
  app->presetScreenMode = options.screenMode;
  app->presetMixingRate = options.mixingRate;
  app->mute = options.mute;
  app->hasFrom = options.hasFrom;
  app->from = options.from;
  app->clientWidth = 320 * options.scale;
  app->clientHeight = 240 * options.scale;
  app->frameLog = frameLog;
  app->boundedEnding = true;
  app->endingFlush = FlushFrameLog;
  int result = app->Initialize() ? app->Execute() : -1;
  app.reset();  // frees the song, closes the sound, releases the presenters
  if (frameLog) frameLog->Close();
  return result;
}
