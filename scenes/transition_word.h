// The transition word: how a scene asks the sequencer's transition step for a fade,
// cross-fade or flash. A scene writes it through the `transitionWord` pointer of Proc; the
// step (demo/transition.cpp) reads it after the scene step of every frame.
//
// Bit layout (kept as is: the sync sheet prints the word in hexadecimal):
//   bits 0-7    filter kind, a FilterKind of raster/raster_target.h; other values draw nothing
//   bits 8-11   ramp trigger: exactly one TransitionRamp bit starts a level ramp at this
//               frame's ticks (the step then clears it); any other pattern starts nothing
//   bits 12-15  hold: exactly kHold keeps the word for the next frame; otherwise the step
//               applies it once and resets it to kTransitionIdle
// kTransitionIdle (64) makes the step do nothing at all, not even the filter. The level is
// the weight of the picture against the fade colour (of the previous frame in a cross-fade).
#pragma once

#include "raster/raster_target.h"

// Level ramps, 0..255, started by the trigger bits.
enum TransitionRamp : int {
  kRampUp = 0x100,        // 0 to 255 by 4 a tick (64 ticks)
  kRampDown = 0x200,      // 255 to 0 by 4 a tick
  kRampUpFast = 0x400,    // 0 to 255 by 8 a tick (32 ticks)
  kRampDownFast = 0x800,  // 255 to 0 by 8 a tick
};

// The colours a fade runs to or from: the white and black fade filters.
enum FadeColour : int {
  kWhite = kFilterWhiteFade,
  kBlack = kFilterBlackFade,
};

constexpr int kFilterField = 0xFF;
constexpr int kRampField = 0xF00;
constexpr int kHoldField = 0xF000;
constexpr int kHold = 0x1000;
constexpr int kTransitionIdle = 64;

// A held word: the filter at the ramp's level, frame after frame until the hold is released.
constexpr int HeldTransition(TransitionRamp ramp, int filter) { return kHold | ramp | filter; }

constexpr int FadeFrom(FadeColour colour) { return HeldTransition(kRampUp, colour); }
constexpr int FadeTo(FadeColour colour) { return HeldTransition(kRampDown, colour); }
constexpr int FastFadeFrom(FadeColour colour) { return HeldTransition(kRampUpFast, colour); }
constexpr int FastFadeTo(FadeColour colour) { return HeldTransition(kRampDownFast, colour); }
// From the previous scene's last picture to the new scene.
constexpr int CrossFadeFromPrevious() { return HeldTransition(kRampDown, kFilterCrossFade); }

// Flips the hold bit: a held word runs one last frame at its level, then the step resets it.
// A flip of a word without the hold bit (the idle word too) sets it.
constexpr int ReleaseHold(int word) { return word ^ kHold; }

constexpr int FilterOf(int word) { return word & kFilterField; }
constexpr int RampOf(int word) { return word & kRampField; }
constexpr bool IsHeld(int word) { return (word & kHoldField) == kHold; }
