// The shortest decimal that reads back as a given double, and its text as
// std::to_chars writes it. Shared by the library and the calculator; not
// installed.
#ifndef PROMPT_SHORTEST_H
#define PROMPT_SHORTEST_H

#include <cstddef>
#include <cstdint>

namespace prompt_impl {

// m * 10^e, m with no trailing zero: the decimal with the fewest digits
// that reads back as a, and of those the nearest to a (ties to an even m).
// a is finite and above 0.
//   2.4 -> 24, -1    1e23 -> 1, 23    5e-324 -> 5, -324
struct decimal {
    uint64_t m;
    int e;
};
decimal shortest(double a);

// w 10^q correctly rounded to a double, as strtod rounds it, where one
// 128-bit power of ten decides it (Eisel and Lemire, 2021); false where it
// does not, or where the result is subnormal or past the largest double,
// which the caller then reads the exact way. w at most 19 digits.
//   5463206770192912, -13 -> 546.3206770192912    0, 400 -> 0
bool from_decimal(uint64_t w, int q, double *out);

// "00" to "99", two characters a number: digits written two at a time.
extern const char digit_pairs[201];

// The count of n's digits: 1234 -> 4, 0 -> 1.
int digit_count(uint64_t n);

// The last count digits of n at out, leading zeros as needed (n below
// 10^count, count at most 20); out has room for 24 and the slack past
// count is overwritten.   1234, 6 -> "001234"
void put_count(char *out, uint64_t n, int count);

// The digits of n, at most 20, written to out; returns their count.
//   1234 -> "1234"
size_t put_digits(char *out, uint64_t n);

// What std::to_chars(out, out + 32, x) writes, without the exception
// runtime that <charconv>'s other overloads bring: the shortest text that
// reads back as x, fixed or with an exponent, whichever is shorter (fixed
// on a tie). Returns its length, at most 24; out has room for 48, past
// the text for the slack of whole-word copies.
//   2.4 -> "2.4"    1e+23 -> "1e+23"    123456789012345680000 -> "1.2345678901234568e+20"
size_t put_shortest(char *out, double x);

}  // namespace prompt_impl

#endif
