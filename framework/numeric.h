// The two float-to-int conversions every operation names: Trunc (toward zero) and
// RoundNearest (to nearest, ties to even). A value that does not fit in 32 bits, an
// infinity or a NaN gives -2^31, the x86 "integer indefinite" value, without undefined
// behaviour.
#pragma once

#include <cmath>
#include <cstdint>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

inline int32_t Trunc(double value) {
  // The comparisons are false for NaN, so NaN falls through to the indefinite value.
  if (value > -2147483649.0 && value < 2147483648.0) return static_cast<int32_t>(value);
  return INT32_MIN;
}

inline int32_t RoundNearest(double value) {
#if defined(__x86_64__)
  // One cvtsd2si: it rounds by the current mode (ties to even by default) and gives
  // 0x80000000 for NaN and out-of-range values, exactly the result of the portable form
  // below, without its library call and branches.
  return _mm_cvtsd_si32(_mm_set_sd(value));
#else
  double r = std::nearbyint(value);  // default rounding mode: ties to even
  if (r >= -2147483648.0 && r <= 2147483647.0) return static_cast<int32_t>(r);
  return INT32_MIN;
#endif
}
