// PlaybackTimeline: marks and deliveries published under a sequence counter.
#include "framework/playback_timeline.h"

#include <algorithm>

namespace {
// The writer wraps each change in BeginWrite and EndWrite, which make the sequence odd and then
// even again; readers copy fields out through ReadConsistent, trying again until one even value
// spans the whole copy. Marks go into a ring of kHistory slots that At searches, while the last
// delivery and the end feed Audible. A sample from Audible can be passed to At to get its order
// and row.
constexpr auto kRelaxed = std::memory_order_relaxed;
}  // namespace

void PlaybackTimeline::BeginWrite() {
  sequence_.store(sequence_.load(kRelaxed) + 1, kRelaxed);
  std::atomic_thread_fence(std::memory_order_release);  // odd before any field changes
}

void PlaybackTimeline::EndWrite() {
  sequence_.store(sequence_.load(kRelaxed) + 1, std::memory_order_release);
}

template <typename Read>
void PlaybackTimeline::ReadConsistent(Read read) const {
  for (;;) {
    const uint32_t before = sequence_.load(std::memory_order_acquire);
    if (before & 1) continue;
    read();
    // Keeps the field loads ahead of the second sequence load; without it a torn copy could pass
    // the check.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (sequence_.load(kRelaxed) == before) return;
  }
}

void PlaybackTimeline::Reset(int rate) {
  BeginWrite();
  // Not atomic, and Audible reads it outside ReadConsistent, so no reader may run during Reset.
  rate_ = rate;
  marks_.store(0, kRelaxed);
  delivered_.store(false, kRelaxed);
  end_.store(INT64_MAX, kRelaxed);
  EndWrite();
}

void PlaybackTimeline::Mark(int64_t sample, int order, int row) {
  BeginWrite();
  const int64_t n = marks_.load(kRelaxed);
  markSample_[n % kHistory].store(sample, kRelaxed);
  markPoint_[n % kHistory].store(order << 16 | (row & 0xFFFF), kRelaxed);
  marks_.store(n + 1, kRelaxed);
  EndWrite();
}

void PlaybackTimeline::Deliver(int64_t nowNs, int64_t first, int frames, int ahead) {
  BeginWrite();
  deliveredNs_.store(nowNs, kRelaxed);
  deliveredFirst_.store(first, kRelaxed);
  deliveredFrames_.store(frames, kRelaxed);
  deliveredAhead_.store(ahead, kRelaxed);
  delivered_.store(true, kRelaxed);
  EndWrite();
}

void PlaybackTimeline::End(int64_t sample) {
  BeginWrite();
  end_.store(sample, kRelaxed);
  EndWrite();
}

int64_t PlaybackTimeline::Audible(int64_t nowNs) const {
  bool delivered = false;
  int64_t ns = 0, first = 0, end = 0;
  int frames = 0, ahead = 0;
  ReadConsistent([&] {
    delivered = delivered_.load(kRelaxed);
    ns = deliveredNs_.load(kRelaxed);
    first = deliveredFirst_.load(kRelaxed);
    frames = deliveredFrames_.load(kRelaxed);
    ahead = deliveredAhead_.load(kRelaxed);
    end = end_.load(kRelaxed);
  });
  if (!delivered) return 0;
  // Played since the delivery, in whole sample frames; the clock may read a moment before
  // the delivery time when the reader raced the writer.
  const int64_t played = std::max<int64_t>(0, nowNs - ns) * rate_ / 1000000000;
  // At rate 44100 with first 1000, ahead 500 and frames 1024, 10 ms after the delivery gives 1000
  // - 500 + 441 = 941; the cap is 2024.
  const int64_t sample = std::min(first - ahead + played, first + frames);
  return std::max<int64_t>(0, std::min(sample, end));
}

PlaybackTimeline::Point PlaybackTimeline::At(int64_t sample) const {
  int32_t packed = 0;
  ReadConsistent([&] {
    packed = 0;
    const int64_t n = marks_.load(kRelaxed);
    // Goes from newest to oldest, so with marks at 0, 100 and 200, sample 150 stops at 100. If no
    // mark qualifies, packed is left holding the oldest one visited.
    for (int64_t i = n - 1; i >= 0 && i >= n - kHistory; --i) {
      packed = markPoint_[i % kHistory].load(kRelaxed);
      if (markSample_[i % kHistory].load(kRelaxed) <= sample) break;
    }
  });
  Point p;
  p.order = packed >> 16;
  p.row = packed & 0xFFFF;
  return p;
}
