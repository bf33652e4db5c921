// The capture tool's command line: what to render (a range of the song, or stills at given
// positions), how (frame rate, mixing rate, scale) and where to (an MP4, or a folder of PNG
// frames with a WAV). ParseCaptureOptions checks every value; it touches no file.
#pragma once

#include <string>
#include <vector>

#include "demo/lockstep.h"
#include "demo/music_position.h"

enum class OutputFormat { kAuto, kMp4, kPng };

struct CaptureOptions {
  int fps = 60;
  int rate = 44100;  // mixing rate of the song, Hz
  int scale = 1;     // integer nearest-neighbour scale of the 320 x 240 frame
  int crf = 18;      // H.264 quality, 0 (lossless) .. 51
  OutputFormat format = OutputFormat::kAuto;
  std::string output;  // empty: "tessarin.mp4", the folder "tessarin" or "stills"
  std::string ffmpeg = "ffmpeg";  // program name (looked up in PATH) or path
  std::string logPath;            // the sync sheet; empty: none
  std::string songPath = "music/music.xm";  // not an option: where the song was found
  std::string outputFolder;  // not an option: where a default output goes; empty: the working one

  bool hasFrom = false, hasTo = false;
  MusicPos from, to;
  int frames = 0;  // 0: until --to, or the end of the demo

  std::vector<MusicPos> stills;  // non-empty: stills mode
  bool quiet = false;            // no progress display
  bool help = false;
  bool version = false;
};

// The frames the options ask for, to resolve against the song (demo/lockstep.h).
inline RangeRequest RequestedRange(const CaptureOptions& o) {
  return RangeRequest{o.hasFrom, o.hasTo, o.from, o.to, o.frames};
}

// Reads argv[1..argc-1]. Returns 1, or 0 with `error` set to a one-line reason.
int ParseCaptureOptions(int argc, const char* const* argv, CaptureOptions& options,
                        std::string& error);

// The usage text printed by --help and after an option error.
const char* CaptureUsage();
