// The capture tool's command line: what to render (a range of the song, or stills at given
// positions), how (frame rate, mixing rate, scale) and where to (an MP4, or a folder of PNG
// frames with a WAV). ParseCaptureOptions checks every value; it touches no file.
#pragma once

#include <string>
#include <vector>

#include "demo/lockstep.h"
#include "demo/music_position.h"

enum class OutputFormat { kAuto, kMp4, kPng };

// x264's presets, fastest first.
constexpr const char* kX264Presets[] = {"ultrafast", "superfast", "veryfast", "faster", "fast",
                                        "medium",    "slow",      "slower",   "veryslow"};
// The fastest preset whose whole-demo file at CRF 18, --scale 3, is within 10 % of medium's
// (docs/performance.md has the figures).
constexpr const char* kDefaultPreset = "veryfast";

// --upload: a 3840 x 2160 picture at 60 fps holding the frame scaled 9 times (2880 x 2160)
// between black bars, encoded finely enough that a video site's own encode starts from
// sharp pixel edges; AAC at 320 kb/s.
constexpr int kUploadWidth = 3840, kUploadHeight = 2160, kUploadScale = 9, kUploadFps = 60;
constexpr int kUploadCrf = 12;
constexpr const char* kUploadPreset = "veryfast";
constexpr int kUploadAudioKbps = 320;

struct CaptureOptions {
  int fps = 60;
  int rate = 44100;  // mixing rate of the song, Hz
  int scale = 1;     // integer nearest-neighbour scale of the 320 x 240 frame
  int crf = 18;      // H.264 quality, 0 (lossless) .. 51
  std::string preset = kDefaultPreset;  // x264's speed/size trade
  bool upload = false;  // the video-site picture: 3840 x 2160, the frame x 9 on black
  bool hasFps = false, hasScale = false, hasCrf = false, hasPreset = false;  // given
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

// The usage text printed by --help and after an option error, after the line
// "usage: NAME [options]" (NAME: the program as it was started).
const char* CaptureUsage();
