// Lockstep of picture and sound at a fixed frame rate, in exact integer arithmetic.
//
// Frame n is shown at n / fps seconds. It covers the audio sample frames
// [n * rate / fps, (n + 1) * rate / fps) (quotients rounded down), so the spans of
// consecutive frames tile the song without gap or overlap, and it is drawn with the song's
// position at the start of its span. The virtual millisecond clock reads n * 1000 / fps
// (rounded down) during frame n; at 60 fps the demo's ticks are then exactly n.
//
// The position a frame is drawn at is the row playing at its span's first sample. The
// renderer learns of a row only when it renders the row's first sample, so LockstepSong
// keeps the song one sample frame ahead of the spans it hands out: a row that starts exactly
// on a frame's first sample is that frame's row, not the next one's.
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
#include "framework/module_renderer.h"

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

// A loaded song rendered in consecutive spans, with the position at the first sample of
// the span to come. It is the MusicPosition a headless sequencer reads.
class LockstepSong final : public MusicPosition {
 public:
  explicit LockstepSong(ModuleRenderer& song) : song_(song) {}

  // Starts the song from its beginning at `rate` (the module must be loaded).
  void Play(int rate);
  // Writes the next `frames` stereo sample frames (silence after the song's end) and
  // returns how many of them hold song.
  int Render(int16_t* interleaved, int frames);

  // The row playing at the next span's first sample, and the milliseconds of song before it.
  int Row() override { return song_.Row(); }
  int Order() override { return song_.Order(); }
  int TimeMs() override;
  bool HasSong() override { return song_.HasSong(); }

 private:
  ModuleRenderer& song_;
  int16_t ahead_[2] = {0, 0};  // the next span's first sample frame, rendered already
  bool aheadIsSong_ = false;
  int64_t start_ = 0;  // the next span's first sample frame
};

// The song position at the start of each frame's span, for every frame that holds some of
// the song (the last one may end in the song's trailing silence).
struct SongMap {
  std::vector<MusicPos> positions;
  std::vector<int> orderRows;  // the rows of each order's pattern, for the song's order list
  int Frames() const { return static_cast<int>(positions.size()); }
};

// Renders the song "music/music.xm" offline at `rate` and records its positions frame by
// frame. Returns 1, or 0 with `error` set when the song cannot be loaded.
int BuildSongMap(const char* musicPath, int rate, int fps, SongMap& map, std::string& error);

// Whether `pos` is a place in the song: an order of its list and a row of that order's
// pattern. Returns 1, or 0 with `error` set, naming the position `what` (such as "--from").
// A map without orderRows takes every position.
int CheckPosition(const SongMap& map, const char* what, MusicPos pos, std::string& error);

// The first frame at or after `pos`, from frame `from` on; -1 when the song never gets there.
int FirstFrameAt(const SongMap& map, MusicPos pos, int from = 0);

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
