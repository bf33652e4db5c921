// capture: renders the demo headless at a fixed frame rate into an MP4 (through ffmpeg), a
// folder of PNG frames with a WAV, or PNG stills; see --help.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/paths.h"
#include "resources/version.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/capture_run.h"
#include "tools/capture/media_writers.h"

namespace {

void OnSignal(int) { RequestCaptureStop(); }

}  // namespace

int main(int argc, char** argv) {
  // Named as it was started: installed, it is tessarin-capture.
  const char* slash = std::strrchr(argv[0], '/');
  const char* name = slash ? slash + 1 : argv[0];
  CaptureOptions options;
  std::string error;
  if (!ParseCaptureOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "%s: %s\n\nusage: %s [options]\n%s", name, error.c_str(), name, CaptureUsage());
    return 2;
  }
  if (options.help) {
    std::printf("usage: %s [options]\n%s", name, CaptureUsage());
    return 0;
  }
  if (options.version) {
    std::printf("%s %s\n", name, TESSARIN_VERSION);
    return 0;
  }
  // Output paths are the caller's, taken before the working directory moves to the data; a
  // default output goes into the caller's folder too.
  options.outputFolder = AbsolutePath(".");
  if (!options.output.empty()) options.output = AbsolutePath(options.output);
  if (!options.logPath.empty()) options.logPath = AbsolutePath(options.logPath);
  if (options.ffmpeg.find('/') != std::string::npos) options.ffmpeg = AbsolutePath(options.ffmpeg);
  options.songPath = UseAssetFolders(argv[0], "capture");

  std::signal(SIGPIPE, SIG_IGN);  // a failing ffmpeg shows as a write error, not a kill
  // Without SA_RESTART: a wait in progress returns at once, so the stop is seen within a
  // moment wherever the capture is (drawing, piping, waiting for ffmpeg to finish).
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
  return RunCapture(options);
}
