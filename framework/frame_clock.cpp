// FrameClock: 17 ms ticks from a 32-bit millisecond source, wrap-around safe.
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

}  // namespace

int FrameClock::Ticks() {
  if (!gLatched) {
    gStart = gSource();
    gLatched = true;
  }
  uint32_t now = gSource();
  return AsSigned(now - gStart) / kTickMilliseconds;  // '/' truncates toward zero
}

void FrameClock::SetMillisecondSource(std::function<uint32_t()> source) {
  gSource = source ? std::move(source) : std::function<uint32_t()>(SteadyMilliseconds);
}

void FrameClock::Reset() { gLatched = false; }
