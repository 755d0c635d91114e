// Pieces shared by the library's steps. Not installed.
#ifndef PROMPT_INTERNAL_H
#define PROMPT_INTERNAL_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace prompt_impl {

using sv = std::string_view;

// Whether s holds any character of set: one memchr per character of set.
inline bool has(sv s, const char *set) {
    for (; *set; ++set)
        if (s.find(*set) != sv::npos) return true;
    return false;
}

// s from i on, and the first n of s. Unlike substr these never throw, which
// keeps the exception machinery out of the program; i and n are in range.
inline sv from(sv s, size_t i) { return sv(s.data() + i, s.size() - i); }
inline sv first(sv s, size_t n) { return sv(s.data(), n); }

// Widths and precisions above this are refused: they would only pad, and a
// caller's "%999999999d" must not cost a gigabyte.
constexpr int max_field = 4096;

// One printf conversion cut out of a directive, with the text around it.
struct conv {
    sv pre, post;    // literal text either side; "%%" still doubled
    char dir[24];    // the conversion alone, rebuilt: "%-8.3lf"
    char len;        // length: 0, 'H' (hh), 'h', 'l', 'q' (ll), 'j', 'z', 't', 'L'
    char letter;     // conversion letter
};

// Cuts a directive around its one conversion. With implicit set, d is a
// specifier body ("8.3lf m") whose conversion starts at its first character
// with no "%". Fails unless there is exactly one conversion, it takes one
// value and no "*", and its width and precision are at most max_field.
bool split(sv d, bool implicit, conv *c);

// Whether a conversion consumes the value of kind code, so that exactly
// that value can be handed to the formatter.
bool takes(const conv &c, int code);

// The first of eEfFgG in a specifier, or 0.
char float_letter(sv spec);

// A value's text: in the local array when it fits, else on the heap.
// cap always leaves room for the commas of grouping.
struct text {
    char *p;
    size_t n, cap;
    char *heap;
    char local[512];
};

inline void text_init(text *t) {
    t->p = t->local;
    t->n = 0;
    t->cap = sizeof t->local;
    t->heap = nullptr;
}
void text_free(text *t);

// Room for n characters plus the commas that grouping may add and a
// terminator. Returns false when the heap refuses.
bool text_reserve(text *t, size_t n);

// Room that grouping needs for a number of n characters.
constexpr size_t grouped_cap(size_t n) { return n + n / 3 + 1; }

// ---- the exact decimal conversions ----

// The C library's number routines in the C locale, whatever locale the
// host program set for itself or for this thread; that stays as it was.
double c_strtod(const char *s, char **end);
float c_strtof(const char *s, char **end);
int c_snprintf(char *buf, size_t n, const char *fmt, ...);

// Writes x as printf's "%.<prec><letter>" would, in the C locale, into
// out (at least float_chars bytes). Returns the length.
constexpr size_t float_chars = 400;  // "%.10f" of DBL_MAX is 320
size_t put_float(char *out, double x, char letter, int prec);

// What ndec returns for x written with letter; single: x is a float and is
// read back at float precision.
int fewest(double x, bool single, char letter);

// ---- the notation stages ----

// Engineering form of finite x: writes the mantissa's text into m (at
// least 32 bytes), sets *len and returns the exponent, a multiple of three.
// single: the mantissa is a float throughout. Zero gives "0" and 0.
int eng(double x, bool single, char *m, size_t *len);

// Puts a comma before every third digit left of the integer part's end.
// buf must hold grouped_cap(n). Returns the new length.
size_t group(char *buf, size_t n);

// ---- output ----

// Writes s to standard output; adds its length to *count, or sets *count to
// -1 when the write fails.
void put(sv s, long *count);

}  // namespace prompt_impl

#endif
