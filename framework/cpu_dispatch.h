// The instruction sets of the hot pixel loops, and the switch back to the plain loops.
//
// Every hot loop has a plain form, portable C++ compiled for the baseline processor; it is
// the reference. Beside it a build may carry SIMD forms of the same loops:
//
// - TESSARIN_AVX2_KERNELS is 1 on x86-64 when the compiler can build code for AVX2 beside
//   the baseline in one program (the target attribute, the processor check and flatten:
//   GCC and Clang). RunKernel(kernel) then runs kernel() compiled twice, for AVX2 and for
//   the baseline, every call in it inlined so that the loops it reaches are compiled for
//   that instruction set; RunKernels(plain, avx2) takes a different body for AVX2, one
//   written with intrinsics (__attribute__((target("avx2"))) functions).
// - TESSARIN_WASM_SIMD is 1 in the WebAssembly build built with -msimd128: loops written
//   with its 128-bit intrinsics.
//
// All forms give the same pixels: the same integer arithmetic, and floating point under the
// same rules (no fast-math, no FMA contraction; the AVX2 target brings no FMA). The plain
// loops are chosen at build time by TESSARIN_NO_SIMD (CMake TESSARIN_SIMD=OFF; both macros
// are then 0), and at run time by the environment variable TESSARIN_NO_SIMD=1 (read once,
// at the first kernel: UseAvx2() is then false), which is how the tests compare the two.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(TESSARIN_NO_SIMD)
#define TESSARIN_AVX2_KERNELS 1
#else
#define TESSARIN_AVX2_KERNELS 0
#endif

#if defined(__wasm_simd128__) && !defined(TESSARIN_NO_SIMD)
#define TESSARIN_WASM_SIMD 1
#else
#define TESSARIN_WASM_SIMD 0
#endif

#if TESSARIN_AVX2_KERNELS
#include <cstdlib>
#include <cstring>

// True when this processor runs AVX2 and TESSARIN_NO_SIMD is not set to 1.
inline bool UseAvx2() {
  static const bool use = [] {
    const char* off = std::getenv("TESSARIN_NO_SIMD");
    return !(off && std::strcmp(off, "1") == 0) && __builtin_cpu_supports("avx2");
  }();
  return use;
}

namespace cpu_dispatch {
template <typename Kernel>
__attribute__((target("avx2"), flatten)) auto RunAvx2(Kernel& kernel) {
  return kernel();
}
template <typename Kernel>
__attribute__((flatten)) auto RunPlain(Kernel& kernel) {
  return kernel();
}
}  // namespace cpu_dispatch

template <typename Plain, typename Avx2>
auto RunKernels(Plain plain, Avx2 avx2) {
  if (UseAvx2()) return cpu_dispatch::RunAvx2(avx2);
  return cpu_dispatch::RunPlain(plain);
}
#else
template <typename Plain, typename Avx2>
auto RunKernels(Plain plain, Avx2) {
  return plain();
}
#endif

template <typename Kernel>
auto RunKernel(Kernel kernel) {
  return RunKernels(kernel, kernel);
}
