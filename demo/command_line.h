// The program's command line: screen mode, mixing rate, window scale and a frame log.
//
//   --window | --fullscreen   the screen mode; either one skips the configuration dialog
//   --rate R                  mixing rate, one of the dialog's rates (16000, 22050, 44100);
//                             the dialog, when it shows, opens on it
//   --scale N                 the window opens at N x (320 x 240), N from 1 to 16 (the
//                             platform lowers N to what fits the screen)
//   --frame-log FILE          one line per presented frame: ms since start, tick, order:row
//   --mute                    no sound device: the song runs on the clock, in silence
//   --from O:R                start at order O, row R (0 to 63): the frames before it are
//                             drawn unseen, then the song plays from there
//   --help | -h               the usage
//   --version                 the program's name and version
// A value may follow its option as the next argument or after '='. Pure: ParseCommandLine
// reads nothing but its arguments and opens no file.
#pragma once

#include <string>

#include "demo/music_position.h"

struct CommandLine {
  int screenMode = -1;  // -1: not given (the dialog asks), 0: window, 1: fullscreen
  int mixingRate = 0;   // 0: not given
  int scale = 1;
  std::string frameLog;  // empty: no log
  bool mute = false;
  bool hasFrom = false;
  MusicPos from;
  bool help = false;
  bool version = false;
};

// Parses argv[1..argc-1] into `out`. Returns 1, or 0 with `error` saying what is wrong
// (an unknown option, a missing or bad value, both modes); `out` is then unspecified.
int ParseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string& error);

// The usage text, ending in a newline.
const char* CommandLineUsage();
