// TransitionStep: fades, cross-fades, flashes and noise between scenes, steered by the
// transition word the scenes write (kind in bits 0-7, trigger in 8-11, hold flag 0x1000).
#include "demo/demo_application.h"

namespace {

// The low 16 bits of v read as a signed 16-bit value: the ramp arithmetic wraps there.
int16_t Low16(int v) {
  uint32_t bits = static_cast<uint32_t>(v) & 0xFFFF;
  return static_cast<int16_t>(bits >= 0x8000 ? static_cast<int>(bits) - 0x10000
                                             : static_cast<int>(bits));
}

}  // namespace

void DemoApplication::TransitionStep() {
  if (transitionWord == 64) return;

  // A single trigger bit starts its ramp at this frame's ticks; the ramp code repeats the
  // trigger in the low nibble (0x100 -> 0x101, ..., 0x800 -> 0x808).
  int trigger = transitionWord & 0xF00;
  if (trigger == 0x100 || trigger == 0x200 || trigger == 0x400 || trigger == 0x800) {
    transitionStart = Low16(ticks);
    transitionRamp = trigger | (trigger >> 8);
    transitionFamily = trigger;
    transitionWord ^= trigger;
  }

  int elapsed = Low16(ticks) - transitionStart;
  switch (transitionRamp & 0xF) {
    case 1: level = Low16(4 * elapsed); break;
    case 2: level = Low16(256 - 4 * elapsed); break;
    case 4: level = Low16(8 * elapsed); break;
    case 8: level = Low16(256 - 8 * elapsed); break;
    default: break;  // no ramp: the level stays
  }
  if (level >= 255) level = 255;
  if (level <= 0) level = 0;

  transitionTarget.target = surface.Pixels();
  transitionTarget.second = previousFrame;
  transitionTarget.source = nullptr;
  transitionTarget.Filter(level & 0xFF, transitionWord & 0xFF);

  // Without the hold flag the word applies to this frame only.
  if ((transitionWord & 0xF000) != 0x1000) {
    transitionFamily = 64;
    transitionWord = 64;
  }
  if (((transitionFamily ^ transitionRamp) & 0xF00) != 0) transitionRamp = 64;
}
