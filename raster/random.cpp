// The process-wide linear congruential generator.
#include "raster/random.h"

namespace {
uint32_t gRandState = 1;  // process-wide, starts at 1
}

int DemoRand() {
  gRandState = gRandState * kDemoRandMul + kDemoRandAdd;  // unsigned: wraps modulo 2^32
  return int(DemoRandOutput(gRandState));
}

uint32_t DemoRandState() { return gRandState; }

void SetDemoRandState(uint32_t state) { gRandState = state; }
