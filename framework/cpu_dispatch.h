// TESSARIN_CLONE_AVX2: put before a hot pixel loop's definition to have it compiled twice,
// for AVX2 and for plain x86-64, with the loader picking the one this processor runs
// (GCC's function multiversioning on x86-64 Linux). Both are compiled from the same
// source under the same rules (no fast-math, no FMA contraction; the AVX2 target brings no
// FMA anyway), so both give the same integer and floating-point results, the same pixels;
// AVX2 only widens the vectorised loops (8 pixels a step). Elsewhere (other processors, the
// web build, Clang, which wants the attribute on every declaration too) it expands to
// nothing.
//
// TESSARIN_AVX2_KERNELS is 1 under the same conditions: a loop may then also have a version
// written with AVX2 intrinsics (__attribute__((target("avx2")))), run where CpuHasAvx2().
#pragma once

#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__)
#define TESSARIN_CLONE_AVX2 __attribute__((target_clones("avx2", "default")))
#define TESSARIN_AVX2_KERNELS 1
inline bool CpuHasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#else
#define TESSARIN_CLONE_AVX2
#define TESSARIN_AVX2_KERNELS 0
#endif
