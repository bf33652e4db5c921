// TransitionStep: fades, cross-fades, flashes and noise between scenes, steered by the
// transition word the scenes write (scenes/transition_word.h).
#include "demo/sequencer.h"

namespace {

// The low 16 bits of v read as a signed 16-bit value: the ramp arithmetic wraps there.
int16_t Low16(int v) {
  uint32_t bits = static_cast<uint32_t>(v) & 0xFFFF;
  return static_cast<int16_t>(bits >= 0x8000 ? static_cast<int>(bits) - 0x10000
                                             : static_cast<int>(bits));
}

}  // namespace

void Sequencer::TransitionStep() {
  if (transitionWord == kTransitionIdle) return;

  // A single trigger bit starts its ramp at this frame's ticks; the ramp code repeats the
  // trigger in the low nibble (0x100 -> 0x101, ..., 0x800 -> 0x808).
  const int trigger = RampOf(transitionWord);
  if (trigger == kRampUp || trigger == kRampDown || trigger == kRampUpFast ||
      trigger == kRampDownFast) {
    transitionStart = Low16(ticks);
    transitionRamp = trigger | (trigger >> 8);
    transitionFamily = trigger;
    transitionWord ^= trigger;
  }

  int elapsed = Low16(ticks) - transitionStart;
  switch (transitionRamp & 0xF) {
    case kRampUp >> 8: level = Low16(4 * elapsed); break;
    case kRampDown >> 8: level = Low16(256 - 4 * elapsed); break;
    case kRampUpFast >> 8: level = Low16(8 * elapsed); break;
    case kRampDownFast >> 8: level = Low16(256 - 8 * elapsed); break;
    default: break;  // no ramp: the level stays
  }
  if (level >= 255) level = 255;
  if (level <= 0) level = 0;

  transitionTarget.target = surface.Pixels();
  transitionTarget.second = previousFrame;
  transitionTarget.source = nullptr;
  transitionTarget.Filter(level & 0xFF, FilterOf(transitionWord));

  // Without the hold the word applies to this frame only.
  if (!IsHeld(transitionWord)) {
    transitionFamily = kNoRamp;
    transitionWord = kTransitionIdle;
  }
  if (((transitionFamily ^ transitionRamp) & kRampField) != 0) transitionRamp = kNoRamp;
}
