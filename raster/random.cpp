// The process-wide linear congruential generator.
#include "raster/random.h"

namespace {
uint32_t gRandState = 1;  // process-wide, starts at 1
}

int DemoRand() {
  gRandState = gRandState * 214013u + 2531011u;  // unsigned: wraps modulo 2^32
  return int((gRandState >> 16) & 0x7FFF);
}

uint32_t DemoRandState() { return gRandState; }

void SetDemoRandState(uint32_t state) { gRandState = state; }
