// PlaybackTimeline against a simulated audio device: the position the frame loop reads is
// within one 60 Hz frame of the sample the device is playing, for the block sizes and driver
// queues the player meets; and the position holds at the song's end and after the last
// delivery.
#include "framework/playback_timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <thread>

namespace {

constexpr int64_t kSecond = 1000000000;

// The device plays one stream of sample frames at exactly `rate` from time 0. It takes block
// k, the frames [k * block, (k + 1) * block), when `queued` frames of earlier blocks are still
// queued, late by a pseudo-random 0 .. lateNs; the timeline is told `ahead`. The song starts
// with block `songBlock`; its rows last `rowFrames` and are marked as the block holding their
// start is rendered.
struct Device {
  int rate, block, ahead, queued;
  int64_t lateNs;
};

TEST(PlaybackTimeline, TheFrameLoopReadsTheSampleBeingHeard) {
  const Device devices[] = {
      {44100, 2048, 2048, 2048, 2000000},  // 46 ms blocks, one held by the driver, callbacks late
      {22050, 1024, 1024, 1024, 3000000},
      {16000, 512, 512, 512, 1000000},
      {11025, 512, 512, 512, 0},
      {44100, 512, 512, 512, 2000000},
      {44100, 2048, 2048, 1536, 2000000},  // the driver holds less than the block it is said to
      {22050, 1024, 1024, 768, 2000000},
      {44100, 2048, 0, 0, 1000000},  // a driver that plays each block after taking it
  };
  for (const Device& d : devices) {
    SCOPED_TRACE(::testing::Message() << d.rate << " Hz, block " << d.block << ", ahead "
                                       << d.ahead << ", queued " << d.queued);
    PlaybackTimeline timeline;
    timeline.Reset(d.rate);
    const int songBlock = 3;
    const int64_t rowFrames = d.rate * 12 / 100;
    const auto truth = [&](int64_t ns) {
      return std::max<int64_t>(0, ns * d.rate / kSecond - int64_t{songBlock} * d.block);
    };
    timeline.Mark(0, 0, 0);
    int64_t nextRow = 1;
    int k = songBlock;
    unsigned noise = 12345;
    int64_t worst = 0;
    int rowsMissed = 0;
    // Frames of the loop at 60 Hz, 3.3 ms out of phase with the blocks, for 3 s.
    for (int64_t f = 0; f < 180; ++f) {
      const int64_t frameNs = 3300000 + f * kSecond / 60;
      for (;;) {  // the deliveries due before this frame
        noise = noise * 1103515245u + 12345u;
        const int64_t due = (int64_t{k} * d.block - d.queued) * kSecond / d.rate;
        const int64_t late = d.lateNs ? (noise >> 8) % d.lateNs : 0;
        if (due + late > frameNs) break;
        const int64_t first = int64_t{k - songBlock} * d.block;
        for (; nextRow * rowFrames < first + d.block; ++nextRow) {
          timeline.Mark(nextRow * rowFrames, static_cast<int>(nextRow / 4), static_cast<int>(nextRow % 4));
        }
        timeline.Deliver(due + late, first, d.block, d.ahead);
        ++k;
      }
      const int64_t heard = truth(frameNs);
      const int64_t reported = timeline.Audible(frameNs);
      worst = std::max(worst, std::abs(reported - heard));
      const PlaybackTimeline::Point p = timeline.At(reported);
      const int64_t row = p.order * 4 + p.row;
      // The row shown is the row heard, unless a row starts between the two samples.
      if (row != heard / rowFrames && (std::min(heard, reported) / rowFrames ==
                                       std::max(heard, reported) / rowFrames)) {
        ++rowsMissed;
      }
    }
    EXPECT_LE(worst * 1000.0 / d.rate, 1000.0 / 60) << "worst offset in ms";
    // The only errors: the lateness, and what the driver holds unlike it was said to.
    EXPECT_LE(worst * kSecond / d.rate, d.lateNs + (d.ahead - d.queued) * kSecond / d.rate + 1000000);
    EXPECT_EQ(rowsMissed, 0);
  }
}

// The position never passes the song's end nor what the device was given, and starts at 0;
// a sample older than the history gets the oldest mark kept.
TEST(PlaybackTimeline, HoldsAtTheEndAndWhenDeliveriesStop) {
  PlaybackTimeline timeline;
  timeline.Reset(1000);  // one frame a millisecond
  EXPECT_EQ(timeline.Audible(5 * kSecond), 0);  // nothing delivered yet
  EXPECT_EQ(timeline.At(100).order, 0);
  timeline.Mark(0, 0, 0);
  timeline.Deliver(kSecond, 0, 100, 50);
  EXPECT_EQ(timeline.Audible(kSecond), 0);                // 50 frames still ahead
  EXPECT_EQ(timeline.Audible(kSecond + kSecond / 10), 50);
  EXPECT_EQ(timeline.Audible(10 * kSecond), 100);         // only 100 were delivered
  EXPECT_EQ(timeline.Audible(kSecond - 1000), 0);         // a clock read before the delivery
  timeline.Mark(80, 1, 2);
  timeline.End(90);
  EXPECT_EQ(timeline.Audible(10 * kSecond), 90);
  EXPECT_EQ(timeline.At(timeline.Audible(10 * kSecond)).order, 1);
  EXPECT_EQ(timeline.At(timeline.Audible(10 * kSecond)).row, 2);

  timeline.Reset(1000);
  for (int i = 0; i < 3 * PlaybackTimeline::kHistory; ++i) timeline.Mark(i * 10, i / 64, i % 64);
  const int oldest = 2 * PlaybackTimeline::kHistory;
  EXPECT_EQ(timeline.At(0).order * 64 + timeline.At(0).row, oldest);
  EXPECT_EQ(timeline.At(oldest * 10 + 15).order * 64 + timeline.At(oldest * 10 + 15).row, oldest + 1);
}

// The audio thread writes while the frame loop reads: a reader never sees a mark paired with
// another mark's sample, nor a delivery's fields from two different deliveries, nor the
// latest mark going back.
TEST(PlaybackTimeline, ReadersSeeWholeWritesWhileTheWriterRuns) {
  constexpr int kMarks = 200000;
  constexpr int kStep = 100;  // mark i at sample i * kStep; order:row encode i
  PlaybackTimeline timeline;
  timeline.Reset(1000);
  timeline.Mark(0, 0, 0);
  timeline.Deliver(0, 0, kStep, 0);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 1; i < kMarks; ++i) {
      timeline.Mark(int64_t(i) * kStep, i >> 8, i & 0xFF);
      // Delivery i: taken at i seconds, block [i * kStep, (i + 1) * kStep), i frames ahead.
      timeline.Deliver(int64_t(i) * kSecond, int64_t(i) * kStep, kStep, i);
    }
    done = true;
  });
  int last = 0, torn = 0, reads = 0;
  while (!done || reads < 1000) {
    ++reads;
    const PlaybackTimeline::Point latest = timeline.At(INT64_MAX);
    const int i = latest.order << 8 | latest.row;
    if (i < last) ++torn;
    last = i;
    // The mark at a sample just past mark i's is mark i, or a later one when the writer has
    // since pushed mark i out of the history; never an earlier one.
    const PlaybackTimeline::Point p = timeline.At(int64_t(i) * kStep + kStep / 2);
    if ((p.order << 8 | p.row) < i) ++torn;
    // Read before any delivery's time, the sample heard is first - ahead of one delivery,
    // k * kStep - k; fields of two deliveries k and k' give 100 k - k', another value.
    const int64_t heard = timeline.Audible(0);
    if (heard % (kStep - 1) != 0) ++torn;
  }
  writer.join();
  EXPECT_EQ(torn, 0) << "after " << reads << " reads";
  const PlaybackTimeline::Point final = timeline.At(INT64_MAX);
  EXPECT_EQ(final.order << 8 | final.row, kMarks - 1);
}

}  // namespace
