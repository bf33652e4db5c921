// FrameClock: 60 Hz ticks from a 32-bit millisecond source, wrap-around safe.
#include "framework/frame_clock.h"

#include <chrono>
#include <utility>

namespace {

uint32_t SteadyMilliseconds() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<uint32_t>(ms.count());  // keeps the low 32 bits: wraps like a timer
}

// Process-wide clock state: the source and the latched start.
std::function<uint32_t()> gSource = SteadyMilliseconds;
uint32_t gStart = 0;
bool gLatched = false;

// The unsigned difference read as a signed 32-bit value, without relying on the
// implementation-defined narrowing conversion.
int32_t AsSigned(uint32_t v) {
  if (v <= 0x7FFFFFFFu) return static_cast<int32_t>(v);
  return -static_cast<int32_t>(~v) - 1;
}

// Milliseconds to ticks, to nearest with halves away from zero (64-bit: no overflow).
int NearestTick(int32_t ms) {
  const int64_t scaled = int64_t(ms) * FrameClock::kTicksPerSecond;
  const int64_t half = 500;
  return static_cast<int>(scaled >= 0 ? (scaled + half) / 1000 : -((-scaled + half) / 1000));
}

}  // namespace

int FrameClock::Ticks() {
  if (!gLatched) {
    gStart = gSource();
    gLatched = true;
  }
  uint32_t now = gSource();
  return NearestTick(AsSigned(now - gStart));
}

void FrameClock::SetMillisecondSource(std::function<uint32_t()> source) {
  gSource = source ? std::move(source) : std::function<uint32_t()>(SteadyMilliseconds);
}

std::function<uint32_t()> FrameClock::MillisecondSource() { return gSource; }

void FrameClock::Reset() { gLatched = false; }
