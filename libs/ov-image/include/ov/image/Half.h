#pragma once

// Imath's half type, without the cost of the x86 intrinsics header.
//
// On x86-64, Imath's half.h includes <x86intrin.h>, every SSE to AVX-512
// intrinsic, though it calls them only when the compiler may use F16C
// conversions (__F16C__). That header is more than half of what a unit that
// includes half.h parses: about a second of compile time for each one. Where
// F16C is off (the default target), the header is skipped by defining GCC's
// include guard around the include; the guard is removed again so that a
// later #include <x86intrin.h> of the unit still brings it in.

#if defined(__x86_64__) && !defined(__F16C__) && defined(__GNUC__) && !defined(__clang__)          \
    && !defined(_X86INTRIN_H_INCLUDED)
#define _X86INTRIN_H_INCLUDED
#include <Imath/half.h>
#undef _X86INTRIN_H_INCLUDED
#else
#include <Imath/half.h>
#endif
