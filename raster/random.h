// The process-wide random generator every filter and scene draws from: a linear congruential
// generator, state <- state * 214013 + 2531011 (mod 2^32), result (state >> 16) & 0x7FFF.
// The state is 1 at program start and never reseeded; the order of draws is part of what
// each effect draws. Demo thread only.
#pragma once

#include <cstdint>

int DemoRand();  // 0 ... 32767

// For tests and the capture tool: read or restore the generator's state.
uint32_t DemoRandState();
void SetDemoRandState(uint32_t state);
