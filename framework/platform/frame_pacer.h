// FramePacer: holds a loop to at most a given number of frames a second on a steady clock.
// Each frame is due one period after the previous one; a frame that comes late is not
// made up for by running the next ones faster.
#pragma once

#include <chrono>
#include <thread>

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FramePacer(int framesPerSecond)
      : period_(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) /
                framesPerSecond) {}

  // The time to wait at `now` before the frame may be shown; 0 when it is due or late.
  Clock::duration DelayAt(Clock::time_point now) {
    if (!started_ || now >= due_ + period_) {
      // First frame, or a frame at least a whole period late: start counting from now.
      started_ = true;
      due_ = now + period_;
      return Clock::duration::zero();
    }
    const Clock::time_point shown = now < due_ ? due_ : now;
    const Clock::duration delay = shown - now;
    due_ += period_;
    return delay;
  }

  // Waits as DelayAt says.
  void Wait() {
    const Clock::duration delay = DelayAt(Clock::now());
    if (delay > Clock::duration::zero()) std::this_thread::sleep_for(delay);
  }

 private:
  Clock::duration period_;
  Clock::time_point due_{};
  bool started_ = false;
};
