// FrameClock: the demo's own time base, whole 60 Hz ticks (1000/60 ms) since the first call
// of Ticks(), so a frame paced at 60 frames a second advances exactly one tick.
//
// The start time is process-wide: latched by the first Ticks() and kept until Reset().
// Milliseconds come from an injectable 32-bit source (default: std::chrono::steady_clock
// truncated to 32 bits); differences wrap modulo 2^32, so a source that wraps is fine.
// The elapsed time is rounded to the nearest tick, not truncated: a frame read a few
// milliseconds early or late keeps its tick, and a frame that is really late advances by the
// ticks it missed. A source that reports each frame's scheduled time, frame k at
// k * 1000 / 60 ms (rounded down), gives exactly tick k.
// Only one thread calls it (the demo thread, once per frame; tests in between).
#pragma once

#include <cstdint>
#include <functional>

class FrameClock {
 public:
  // Ticks since the first call: (now - start) as signed 32-bit milliseconds times 60 / 1000,
  // rounded to nearest, halves away from zero. The first call returns 0.
  static int Ticks();

  // Replaces the millisecond source; an empty function restores the steady clock.
  // Does not touch the latched start time.
  static void SetMillisecondSource(std::function<uint32_t()> source);
  // The source now in use (the steady clock's when none was set).
  static std::function<uint32_t()> MillisecondSource();

  // Unlatches the start time: the next Ticks() starts counting from 0 again.
  static void Reset();

  static constexpr int kTicksPerSecond = 60;
};
