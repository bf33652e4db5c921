// Command-line parsing for the capture tool.
#include "tools/capture/capture_options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A whole decimal number in [lo, hi]; no sign, no spaces, no trailing characters.
bool ParseInt(const std::string& text, int lo, int hi, int& value) {
  // Nine digits at most keep the number below 1000000000, so strtol cannot overflow even where
  // long has 32 bits. Leading zeros count towards the length: "0000000060" has ten characters and
  // is refused, although 60 may lie in the range.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  long v = std::strtol(text.c_str(), nullptr, 10);
  if (v < lo || v > hi) return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace

// The text is typed by hand, so its defaults, ranges and statuses agree with CaptureOptions, the
// bounds in ParseCaptureOptions and the statuses of RunCapture only if they are changed together.
// "3 gives 960x720" is 320 x 3 by 240 x 3.
const char* CaptureUsage() {
  return "Renders the demo headless at a fixed frame rate, with the song rendered in step.\n"
         "  -o, --output PATH   MP4 file, or folder of PNG frames + audio.wav, or stills folder\n"
         "                      (default tessarin.mp4 / tessarin / stills)\n"
         "  --format F          auto (MP4 when ffmpeg is found, else PNG), mp4 or png\n"
         "  --from O:R          start at the first frame at or after order O, row R\n"
         "  --to O:R            stop before the first frame at or after O:R\n"
         "  --frames N          capture N frames (instead of --to)\n"
         "  --stills LIST       only write PNGs at the positions O:R,O:R,...\n"
         "  --fps N             frames per second (default 60)\n"
         "  --rate HZ           mixing rate (default 44100)\n"
         "  --scale N           integer scale, nearest neighbour (default 1; 3 gives 960x720)\n"
         "  --crf N             H.264 quality for MP4, 0 (lossless) to 51 (default 18)\n"
         "  --preset NAME       x264 preset: ultrafast, superfast, veryfast, faster, fast,\n"
         "                      medium, slow, slower, veryslow (default veryfast). The whole\n"
         "                      demo at --scale 3 on three cores, one run each: ultrafast\n"
         "                      61 s 566 MB, superfast 76 s 439 MB, veryfast 108 s 348 MB,\n"
         "                      faster 155 s 359 MB, medium 291 s 352 MB\n"
         "  --upload            for a video site: 3840x2160 at 60 fps, the frame x9 on black,\n"
         "                      CRF 12, AAC 320 kb/s (the whole demo: 2.5 GB, 18 min on\n"
         "                      three cores)\n"
         "  --log FILE          write the sync sheet: scene switches and transition words\n"
         "  --ffmpeg PROGRAM    the ffmpeg to run (default: ffmpeg from PATH)\n"
         "  -q, --quiet         no progress display\n"
         "  -h, --help          this text\n"
         "  --version           the version\n"
         "Exit status: 0 done, 1 failed, 2 bad options (a position outside the song, an\n"
         "output it may not write), 3 the song ended before the demo (the output is kept),\n"
         "130 interrupted.\n";
}

// Works on a local set of defaults and copies it out at the end, so on failure the caller's
// options stay as they were. On success every field is replaced, songPath and outputFolder
// included, so a caller fills those in afterwards. `error` must be empty on entry: old text there
// makes the call fail.
int ParseCaptureOptions(int argc, const char* const* argv, CaptureOptions& options,
                        std::string& error) {
  CaptureOptions o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    // Options with a value take it from "--name=value" or from the next argument.
    auto takeValue = [&](const char* name) {
      // The text before the first '=' is compared with the whole name: "--log=a=b" gives the value
      // "a=b", while "--lo=a" matches nothing. A mismatch changes neither i nor value, which lets
      // the chain below try one name after another.
      size_t eq = arg.find('=');
      if (eq != std::string::npos && arg.compare(0, eq, name) == 0) {
        value = arg.substr(eq + 1);
        return true;
      }
      if (arg != name) return false;
      // A missing value still counts as a match. Returning false would let the chain run on and
      // replace this message with "unknown option".
      if (i + 1 >= argc) {
        error = std::string(name) + " needs a value";
        value.clear();
        return true;
      }
      value = argv[++i];
      return true;
    };
    auto number = [&](const char* name, int lo, int hi, int& out) {
      // Keeps the "needs a value" message, which the range message for an empty value would
      // otherwise overwrite.
      if (!error.empty()) return;
      if (!ParseInt(value, lo, hi, out)) {
        error = std::string(name) + ": expected a whole number from " + std::to_string(lo) +
                " to " + std::to_string(hi) + ", got \"" + value + "\"";
      }
    };
    auto position = [&](const char* name, MusicPos& out) {
      if (!error.empty()) return;
      if (!ParseMusicPos(value, out)) {
        error = std::string(name) + ": expected order:row (0..255 each), got \"" + value + "\"";
      }
    };

    if (arg == "-h" || arg == "--help") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "-q" || arg == "--quiet") {
      o.quiet = true;
    } else if (takeValue("--output") || takeValue("-o")) {
      // An empty path is refused here because an empty `output` later means "use the default
      // name".
      if (error.empty() && value.empty()) error = "--output: empty path";
      o.output = value;
    } else if (takeValue("--format")) {
      if (value == "auto") {
        o.format = OutputFormat::kAuto;
      } else if (value == "mp4") {
        o.format = OutputFormat::kMp4;
      } else if (value == "png") {
        o.format = OutputFormat::kPng;
      } else if (error.empty()) {
        error = "--format: expected auto, mp4 or png, got \"" + value + "\"";
      }
    } else if (takeValue("--from")) {
      position("--from", o.from);
      o.hasFrom = true;
    } else if (takeValue("--to")) {
      position("--to", o.to);
      o.hasTo = true;
    } else if (takeValue("--frames")) {
      // Starts at 1 because frames == 0 stands for "not given" in the checks below. The upper
      // bound has nine digits, the longest number ParseInt takes.
      number("--frames", 1, 100000000, o.frames);
    } else if (takeValue("--stills")) {
      // This leaves the argument loop itself, past the test at its end. The error is still set, so
      // the test after the combinations returns 0.
      if (!error.empty()) break;
      size_t start = 0;
      // "1:0,2:16" is read as "1:0" (start 0, comma at 3) and "2:16" (start 4, no comma, so the
      // rest of the text). After a trailing comma the rest is an empty item, which is parsed like
      // the others. A second --stills adds to the list instead of replacing it.
      while (error.empty()) {
        size_t comma = value.find(',', start);
        std::string item = value.substr(start, comma == std::string::npos ? comma : comma - start);
        MusicPos p;
        if (!ParseMusicPos(item, p)) {
          error = "--stills: expected a list of order:row, got \"" + item + "\"";
        } else {
          o.stills.push_back(p);
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    } else if (takeValue("--fps")) {
      number("--fps", 1, 1000, o.fps);
      o.hasFps = true;
    } else if (takeValue("--rate")) {
      number("--rate", 8000, 192000, o.rate);
    } else if (takeValue("--scale")) {
      number("--scale", 1, 16, o.scale);
      o.hasScale = true;
    } else if (takeValue("--crf")) {
      number("--crf", 0, 51, o.crf);
      o.hasCrf = true;
    } else if (takeValue("--preset")) {
      bool known = false;
      for (const char* name : kX264Presets) known = known || value == name;
      if (error.empty() && !known) {
        error = "--preset: expected ultrafast, superfast, veryfast, faster, fast, medium, slow, "
                "slower or veryslow, got \"" + value + "\"";
      }
      o.preset = value;
      o.hasPreset = true;
    } else if (arg == "--upload") {
      o.upload = true;
    } else if (takeValue("--log")) {
      if (error.empty() && value.empty()) error = "--log: empty path";
      o.logPath = value;
    } else if (takeValue("--ffmpeg")) {
      if (error.empty() && value.empty()) error = "--ffmpeg: empty program";
      o.ffmpeg = value;
    } else {
      error = "unknown option \"" + arg + "\"";
    }
    if (!error.empty()) return 0;
  }

  // Combinations.
  if (o.hasTo && o.frames > 0) {
    error = "--to and --frames exclude each other";
  } else if (o.hasFrom && o.hasTo && !(o.from < o.to)) {
    // Equal positions end up here too: the range stops before --to, so it would hold no frame.
    error = "bad range: --from " + FormatMusicPos(o.from) + " is not before --to " +
            FormatMusicPos(o.to);
  } else if (!o.stills.empty() && (o.hasFrom || o.hasTo || o.frames > 0)) {
    error = "--stills takes no --from, --to or --frames";
  } else if (!o.stills.empty() && o.format == OutputFormat::kMp4) {
    error = "--stills writes PNG files; --format mp4 does not apply";
  } else if (o.upload && (!o.stills.empty() || o.format == OutputFormat::kPng)) {
    error = "--upload makes an MP4; it takes no --stills or --format png";
  } else if (o.upload && o.hasScale) {
    // What counts is that the option was given, not its value, so even --scale 1 is refused. --fps
    // 60 passes the next test because it agrees with kUploadFps.
    error = "--upload sets the picture's size; --scale does not apply";
  } else if (o.upload && o.hasFps && o.fps != kUploadFps) {
    error = "--upload runs at 60 fps; --fps " + std::to_string(o.fps) + " does not apply";
  }
  if (!error.empty()) return 0;
  // Runs after the checks so that they see what the user gave. Setting kMp4 also makes PickMode
  // report a missing ffmpeg instead of falling back to PNG frames. A given --crf or --preset wins:
  // --upload --crf 20 keeps 20, --upload alone gets 12.
  if (o.upload) {
    o.fps = kUploadFps;
    o.format = OutputFormat::kMp4;
    if (!o.hasCrf) o.crf = kUploadCrf;
    if (!o.hasPreset) o.preset = kUploadPreset;
  }
  if (!error.empty()) return 0;
  options = o;
  return 1;
}
