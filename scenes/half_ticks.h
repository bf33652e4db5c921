// Movement paced by half ticks: the scrolling picture and the drifting captions advance by
// half the ticks elapsed since the previous frame.
#pragma once

#include <cstdint>

// Half ticks from `last` to `now`, unsigned. Both ends are halved before the difference, so
// the odd tick a frame leaves over counts in a later frame: at one tick per frame (60 frames
// a second) the motion still advances one step every second frame. At two ticks per frame it
// equals (now - last) >> 1, and two frames within one tick move nothing.
inline uint32_t HalfTicksSince(uint32_t now, uint32_t last) { return (now >> 1) - (last >> 1); }
