// Floating-point assumptions that make results bit-reproducible, checked at
// compile time: a platform or flag set that breaks them fails the build instead
// of silently giving other numbers.
#ifndef TEVKA_PLATFORM_H
#define TEVKA_PLATFORM_H

#include <cfloat>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64,
              "tevka sums log-likelihood terms in the 80-bit extended format "
              "(64-bit significand); this platform's long double is different");

#if defined(__FAST_MATH__)
#error "tevka must not be compiled with -ffast-math or -Ofast: it relies on exact IEEE arithmetic"
#endif

#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0
#error "tevka needs double expressions evaluated in double (FLT_EVAL_METHOD == 0)"
#endif

#endif
