/* The values bench/cost measures every path on, for calls.c and
 * fmt_calls.cpp alike. Set 1: the values the library was first measured
 * on. Set 2: what engineering programs print most, short decimals, a
 * light speed, tiny ratios and integers up to 2^31. */
#ifndef BENCH_VALUES_H
#define BENCH_VALUES_H
#include <stdint.h>

static const double reals[2][8] = {{2.4, 0.6, 1234567.891, 0.0123, 1.0 / 3, 12345.0, -98.76, 6.02214076e23},
                                   {1e-7, 299792458, 0.75, 131, 38.5, 0.5, 2.5e-3, 1013.25}};
static const int32_t ints[2][8] = {{0, 7, -42, 1234, -98765, 1234567, -2147483647 - 1, 2147483647},
                                   {1, 12, 299, 4096, 65535, 1000000, 299792458, 2147483647}};
#endif
