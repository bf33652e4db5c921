// The program: the command line, the configuration dialog (unless a mode was given), the
// window and the demo until it ends.
// Exit code 0 after a normal end, --help or --version, 2 for a bad command line (before any window
// opens), -1 when start-up failed or the dialog was cancelled.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "demo/command_line.h"
#include "demo/demo_application.h"
#include "framework/paths.h"
#include "resources/version.h"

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
  // Opened before the working directory may change, so a relative name is where the user
  // stands.
  FILE* frameLog = nullptr;
  if (!options.frameLog.empty()) {
    frameLog = fopen(options.frameLog.c_str(), "w");
    if (!frameLog) {
      fprintf(stderr, "tessarin: --frame-log %s: cannot write it (%s)\n%s",
              options.frameLog.c_str(), strerror(errno), CommandLineUsage());
      return 2;
    }
  }

  const std::string songPath = UseAssetFolders(argv[0], "tessarin");
  // On the heap: the application holds a whole frame copy.
  std::unique_ptr<DemoApplication> app(new DemoApplication);
  app->songPath = songPath;
  app->presetScreenMode = options.screenMode;
  app->presetMixingRate = options.mixingRate;
  app->clientWidth = 320 * options.scale;
  app->clientHeight = 240 * options.scale;
  app->frameLog = frameLog;
  int result = app->Initialize() ? app->Execute() : -1;
  app.reset();  // frees the song, closes the sound, releases the presenters
  if (frameLog) fclose(frameLog);
  return result;
}
