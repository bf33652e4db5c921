// ParseCommandLine: the program's options, checked before any window opens.
#include "demo/command_line.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "framework/config_dialog.h"

namespace {

// A whole decimal number in [lo, hi]; 0 for anything else (sign, spaces, junk, overflow).
int ParseWhole(const std::string& text, long lo, long hi, long& value) {
  // strtol would itself skip leading spaces and accept a sign, so the first character is tested by
  // hand: " 5", "+5" and "-5" all stop here.
  if (text.empty() || text[0] < '0' || text[0] > '9') return 0;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // errno catches a number too large for long, and *end catches trailing junk such as "12x".
  // `value` is written only on success.
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return 0;
  value = v;
  return 1;
}

// The rates come from the dialog's own table, but the --rate error text and the usage text spell
// them out by hand, so a change to kRates means editing both.
int IsDialogRate(long rate) {
  for (int r : ConfigDialog::kRates) {
    if (r == rate) return 1;
  }
  return 0;
}

}  // namespace

int ParseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string& error) {
  CommandLine result;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool hasValue = false;
    const size_t eq = arg.find('=');
    // Only the first '=' splits, so "--frame-log=a=b" gives the value "a=b". A short option is not
    // split: "-h=1" stays whole and ends as an unknown option.
    if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
      hasValue = true;
    }
    // An option with a value must be listed here as well as in the chain below. Otherwise its '='
    // form is refused and its separate form reads an empty value.
    const bool takesValue =
        arg == "--rate" || arg == "--scale" || arg == "--frame-log" || arg == "--from";
    if (takesValue && !hasValue) {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return 0;
      }
      // The next argument is taken whatever it looks like: "--rate --mute" fails as a bad rate and
      // does not mute. The increment keeps the loop from parsing the value again as an option.
      value = argv[++i];
    } else if (!takesValue && hasValue) {
      error = arg + " takes no value";
      return 0;
    }

    if (arg == "--help" || arg == "-h") {
      result.help = true;
    } else if (arg == "--version") {
      result.version = true;
    } else if (arg == "--window" || arg == "--fullscreen") {
      const int mode = arg == "--fullscreen" ? 1 : 0;
      // Repeating the same mode is accepted; only a different one conflicts with the mode already
      // stored.
      if (result.screenMode >= 0 && result.screenMode != mode) {
        error = "--window and --fullscreen exclude each other";
        return 0;
      }
      result.screenMode = mode;
    } else if (arg == "--rate") {
      long rate = 0;
      // The wide range only bounds the number so that it fits an int; IsDialogRate makes the real
      // choice.
      if (!ParseWhole(value, 1, 1000000, rate) || !IsDialogRate(rate)) {
        error = "--rate " + value + ": the mixing rate must be 16000, 22050 or 44100";
        return 0;
      }
      result.mixingRate = static_cast<int>(rate);
    } else if (arg == "--scale") {
      long scale = 0;
      if (!ParseWhole(value, 1, 16, scale)) {
        error = "--scale " + value + ": the scale must be a whole number from 1 to 16";
        return 0;
      }
      result.scale = static_cast<int>(scale);
    } else if (arg == "--from") {
      MusicPos from;
      if (!ParseMusicPos(value, from) || from.row > 63) {
        error = "--from " + value + ": a position is order:row, the row from 0 to 63";
        return 0;
      }
      result.hasFrom = true;
      result.from = from;
    } else if (arg == "--mute") {
      result.mute = true;
    } else if (arg == "--frame-log") {
      // Reached by "--frame-log=" or an empty argument. An empty name must not be stored, because
      // it means no log.
      if (value.empty()) {
        error = "--frame-log needs a file name";
        return 0;
      }
      result.frameLog = value;
    } else if (arg.compare(0, 1, "-") == 0) {
      error = "unknown option " + arg;
      return 0;
    } else {
      error = "unexpected argument " + arg;
      return 0;
    }
  }
  // Options are gathered in a local and copied once all have passed, --help included: a bad
  // argument after it still fails the parse. When a value option is repeated, the last one wins.
  out = result;
  return 1;
}

const char* CommandLineUsage() {
  return "usage: tessarin [--window | --fullscreen] [--rate 16000|22050|44100] [--scale N]\n"
         "                [--frame-log FILE] [--mute] [--from O:R] [--help] [--version]\n"
         "  --window          play in a window (no configuration dialog)\n"
         "  --fullscreen      play fullscreen (no configuration dialog)\n"
         "  --rate R          mixing rate in Hz (default 22050); the dialog opens on it\n"
         "  --scale N         open the window at N x 320x240 (1 to 16; default 1), or at the\n"
         "                    largest whole scale that fits the screen\n"
         "  --frame-log FILE  write one line per presented frame: ms since start, tick,\n"
         "                    order:row\n"
         "  --mute            play without sound (the demo keeps the song's time)\n"
         "  --from O:R        start at order O, row R: the demo runs unseen up to there,\n"
         "                    then plays on from it\n"
         "  --help            print this and exit\n"
         "  --version         print the version and exit\n"
         "Without --window or --fullscreen a dialog asks for the screen mode and the rate.\n"
         "While playing: Escape ends the demo, Alt+Enter switches window and fullscreen.\n";
}
