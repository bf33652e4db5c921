// FramePacer: holds a loop to a fixed frame rate on a steady clock, on a schedule of slots.
//
// Frame k is due at anchor + k / fps seconds; the anchor is the moment of the first Wait
// (frame 0 was shown then). After frame f is shown, the next frame takes slot f + 1, or,
// when the loop is so late that the nearest slot of the present moment is further on, that
// slot: a late frame skips the slots it missed and the loop never runs faster to catch up.
// Frame() is the slot of the frame being drawn, so the frame clock can read its tick from
// the schedule (ScheduledMilliseconds) instead of from the moment the frame happened to start.
// One thread uses it (the demo thread).
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FramePacer(int framesPerSecond) : fps_(framesPerSecond) {}

  // The slot of the frame being drawn: 0 until the first Wait.
  int64_t Frame() const { return frame_; }

  // Frame() * 1000 / fps, rounded down, modulo 2^32: the frame's due time on the schedule.
  uint32_t ScheduledMilliseconds() const { return static_cast<uint32_t>(frame_ * 1000 / fps_); }

  // At `now`, with frame Frame() shown: moves to the next frame's slot and returns the time
  // to wait until it is due (0 when it is due or late).
  Clock::duration DelayAt(Clock::time_point now) {
    if (!started_) {
      started_ = true;
      anchor_ = now;
    }
    const int64_t elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - anchor_).count();
    const int64_t nearest = (elapsed * fps_ + kNanosPerSecond / 2) / kNanosPerSecond;
    frame_ = nearest > frame_ + 1 ? nearest : frame_ + 1;
    const Clock::time_point due = SlotTime(frame_);
    return due > now ? due - now : Clock::duration::zero();
  }

  // Waits as DelayAt says, sleeping (never spinning).
  void Wait() {
    const Clock::duration delay = DelayAt(Clock::now());
    if (delay > Clock::duration::zero()) std::this_thread::sleep_for(delay);
  }

 private:
  static constexpr int64_t kNanosPerSecond = 1000000000;

  Clock::time_point SlotTime(int64_t frame) const {
    return anchor_ + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::nanoseconds(frame * kNanosPerSecond / fps_));
  }

  int fps_;
  int64_t frame_ = 0;
  Clock::time_point anchor_{};
  bool started_ = false;
};
