// PlaybackTimeline: which sample of the song the listener hears at a given moment, and where
// the song stood at that sample.
//
// The renderer (the audio thread, live) records three things as it goes:
//   Mark(sample, order, row)  the song reports order:row from `sample` on (samples are
//                             stereo sample frames counted from Play);
//   Deliver(ns, first, n, ahead)  at steady-clock time `ns` the device took the block
//                             [first, first + n), with `ahead` frames of earlier blocks still
//                             queued before it;
//   End(sample)               the song has ended at `sample`.
// Readers ask Audible(ns): the sample playing at `ns`, assuming the device plays at its
// nominal rate: first - ahead + (ns - delivery time) * rate, never below 0, never past what
// was delivered nor past the end. 0 before the first delivery. At(sample) gives the last
// mark at or before `sample` (the oldest kept when `sample` is older than the history;
// order 0, row 0 with no mark).
//
// One writer thread and any number of reader threads, no locks: the writer never waits,
// a reader retries when a write overlapped its read (a sequence counter). Reset must not
// run alongside the writer or a reader. The history holds the last kHistory marks: more than enough
// for the audio path's latency at one mark per row.
#pragma once

#include <atomic>
#include <cstdint>

class PlaybackTimeline {
 public:
  struct Point {
    int order = 0;
    int row = 0;
  };
  static constexpr int kHistory = 256;

  void Reset(int rate);  // no marks, no delivery, no end; `rate` in sample frames a second
  void Mark(int64_t sample, int order, int row);
  void Deliver(int64_t nowNs, int64_t first, int frames, int ahead);
  void End(int64_t sample);

  int64_t Audible(int64_t nowNs) const;
  Point At(int64_t sample) const;

 private:
  void BeginWrite();
  void EndWrite();
  template <typename Read>
  void ReadConsistent(Read read) const;

  int rate_ = 44100;
  std::atomic<uint32_t> sequence_{0};  // odd while the writer is changing what follows

  std::atomic<int64_t> markSample_[kHistory] = {};
  std::atomic<int32_t> markPoint_[kHistory] = {};  // order << 16 | row
  std::atomic<int64_t> marks_{0};                  // marks made since Reset

  std::atomic<int64_t> deliveredNs_{0};
  std::atomic<int64_t> deliveredFirst_{0};
  std::atomic<int32_t> deliveredFrames_{0};
  std::atomic<int32_t> deliveredAhead_{0};
  std::atomic<bool> delivered_{false};
  std::atomic<int64_t> end_{INT64_MAX};
};
