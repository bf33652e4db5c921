// Lockstep of picture and sound at a fixed frame rate, in exact integer arithmetic.
//
// Frame n is shown at n / fps seconds. It covers the audio sample frames
// [n * rate / fps, (n + 1) * rate / fps) (quotients rounded down), so the spans of
// consecutive frames tile the song without gap or overlap, and it is drawn with the song's
// position at the start of its span. The virtual millisecond clock reads n * 1000 / fps
// (rounded down) during frame n; at 60 fps the demo's ticks are then exactly n.
//
// SongMap records the position the song reports at the start of every frame's span; the
// range and stills of a run (a capture's --from, --to, --frames and --stills) are resolved
// against it before any frame is drawn. The headless runner (demo/headless_demo.h), the
// capture tool, the benchmarks and the web page all step frames by this arithmetic.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demo/music_position.h"

// First sample frame of frame n.
inline int64_t FrameSampleStart(int64_t n, int rate, int fps) { return n * rate / fps; }

// Number of sample frames in frame n's span (rate / fps, or one more).
inline int FrameSampleCount(int64_t n, int rate, int fps) {
  return static_cast<int>(FrameSampleStart(n + 1, rate, fps) - FrameSampleStart(n, rate, fps));
}

// The virtual clock during frame n, in milliseconds (wraps modulo 2^32 like a real timer).
inline uint32_t FrameMilliseconds(int64_t n, int fps) {
  return static_cast<uint32_t>(n * 1000 / fps);
}

// The song position at the start of each frame's span, for every frame that holds some of
// the song (the last one may end in the song's trailing silence).
struct SongMap {
  std::vector<MusicPos> positions;
  int Frames() const { return static_cast<int>(positions.size()); }
};

// Renders the song "music/music.xm" offline at `rate` and records its positions frame by
// frame. Returns 1, or 0 with `error` set when the song cannot be loaded.
int BuildSongMap(const char* musicPath, int rate, int fps, SongMap& map, std::string& error);

// The frames asked for: from the first frame at or after `from` (or frame 0), up to the
// first frame at or after `to`, or `frames` frames (0: to the song's end). The messages
// name them --from, --to and --frames, as the command lines write them.
struct RangeRequest {
  bool hasFrom = false, hasTo = false;
  MusicPos from, to;
  int frames = 0;
};

// The frames a run renders: [0, end) are run, [first, end) are kept (written, timed).
struct FrameRange {
  int first = 0;
  int end = 0;
};

// Resolves a request against the song. Without `to` or `frames` the range runs to the
// song's end (the demo normally ends before that, and the run with it). Returns 1, or 0
// with `error` set when a position is never reached, the range is empty or runs past the
// end of the song.
int ResolveRange(const SongMap& map, const RangeRequest& request, FrameRange& range,
                 std::string& error);

// The frame of each still: the first frame at or after its position. Returns 1, or 0 with
// `error` set for a position the song never reaches.
int ResolveStills(const SongMap& map, const std::vector<MusicPos>& stills,
                  std::vector<int>& frames, std::string& error);
