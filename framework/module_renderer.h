// ModuleRenderer: an XM module as sound, rendered on request into the caller's buffer, and
// where the song stood along what was rendered. It has no device and no thread: the capture
// tool renders the song in step with its frames through one, and the live MusicPlayer
// (framework/music_player.h) feeds its audio device from one.
//
// Load reads the module (1, or 0 with nothing loaded); `dither` 0 turns off the noise
// libopenmpt adds to 16-bit output by default, so two renders give the same bytes. Play
// starts the song from its beginning at `rate` sample frames a second. Render writes
// `frames` stereo 16-bit frames: the song, read `step` frames at a time with each change of
// order or row marked on `timeline`, and silence after the song's end, before Play, after
// Stop or without a module. It returns the frames of song written.
//
// The song plays once. At its last row a read stops short; from then on the position stays
// at that row (the module itself would report its restart position).
// Order, Row and TimeMs: the position of the audio rendered so far; 0 before Play.
// One thread at a time. The implementation (libopenmpt) lives in framework/platform.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/playback_timeline.h"

class ModuleRenderer {
 public:
  ModuleRenderer();
  ~ModuleRenderer();  // frees the module
  ModuleRenderer(const ModuleRenderer&) = delete;
  ModuleRenderer& operator=(const ModuleRenderer&) = delete;

  int Load(const char* path, int dither);
  void Play(int rate);
  void Stop();
  int Render(int16_t* interleaved, int frames, int step);

  bool HasSong() const;
  // The loaded song's order list: its length, and the rows of the pattern at `order` (0 for
  // an order past the list or one that names no pattern, such as a separator).
  int Orders() const;
  int OrderRows(int order) const;
  bool Started() const { return started_; }  // Play was called for the loaded module
  bool Playing() const { return playing_; }  // between Play and Stop
  int64_t Rendered() const { return rendered_; }  // sample frames of song since Play
  int Rate() const { return rate_; }

  int Order() const { return timeline.At(rendered_).order; }
  int Row() const { return timeline.At(rendered_).row; }
  int TimeMs() const { return static_cast<int>(rendered_ * 1000 / rate_); }

  PlaybackTimeline timeline;

 private:
  void MarkPosition();

  struct Module;
  std::unique_ptr<Module> module_;
  int rate_ = 44100;
  bool playing_ = false;
  bool started_ = false;
  bool ended_ = false;
  int64_t rendered_ = 0;
  int markedOrder_ = -1, markedRow_ = -1;
};
