// FrameClock: the demo's own time base, whole 17 ms ticks since the first call of Ticks().
//
// The start time is process-wide: latched by the first Ticks() and kept until Reset().
// Milliseconds come from an injectable 32-bit source (default: std::chrono::steady_clock
// truncated to 32 bits); differences wrap modulo 2^32, so a source that wraps is fine.
// Only one thread calls it (the demo thread, once per frame; tests in between).
#pragma once

#include <cstdint>
#include <functional>

class FrameClock {
 public:
  // Ticks since the first call: (now - start) as signed 32-bit, divided by 17 toward zero.
  // The first call returns 0.
  static int Ticks();

  // Replaces the millisecond source; an empty function restores the steady clock.
  // Does not touch the latched start time.
  static void SetMillisecondSource(std::function<uint32_t()> source);

  // Unlatches the start time: the next Ticks() starts counting from 0 again.
  static void Reset();

  static constexpr int kTickMilliseconds = 17;
};
