// Pieces shared by the library's steps. Not installed.
#ifndef PROMPT_INTERNAL_H
#define PROMPT_INTERNAL_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "shortest.h"

namespace prompt_impl {

using sv = std::string_view;

// Whether s holds any character of set. A loop, not memchr: the texts are
// a few bytes, and a program that never calls memchr does not pay the
// dynamic linker to find it at start-up.
inline bool has(sv s, const char *set) {
    for (char ch : s)
        for (const char *p = set; *p; ++p)
            if (ch == *p) return true;
    return false;
}

// s from i on, and the first n of s. Unlike substr these never throw, which
// keeps the exception machinery out of the program; i and n are in range.
inline sv from(sv s, size_t i) { return sv(s.data() + i, s.size() - i); }
inline sv first(sv s, size_t n) { return sv(s.data(), n); }

// Widths and precisions above this are refused: they would only pad, and a
// caller's "%999999999d" must not cost a gigabyte.
constexpr int max_field = 4096;

// What one pass over a specifier finds: its kind, as cf() returns it and
// with its "cf ERROR" line, and whether it holds a "%" and a newline.
struct traits {
    bool pct, newline;
    size_t len;
};
int8_t classify(const char *spec, traits *t);

// One printf conversion cut out of a directive, with the text around it,
// as the library's own formatter takes it: only what C defines for the
// letter is kept, so "%--++08.3lf" is minus, plus, width 8, precision 3.
struct conv {
    sv pre, post;             // literal text either side; "%%" still doubled
    bool minus, plus, space;  // the flags
    bool hash, zero;
    int width, prec;          // -1 when not given
    char len;                 // length: 0, 'H' (hh), 'h', 'l', 'q' (ll), 'j', 'z', 't', 'L'
    char letter;              // conversion letter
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

// "00" to "99", from shortest.cpp.
extern const char digit_pairs[201];

// Numbers read as strtod and strtof read them in the C locale, whatever
// locale the host program set for itself or for this thread, without
// switching any.
double c_strtod(const char *s, char **end);
float c_strtof(const char *s, char **end);

// Writes x as printf's "%.<prec><letter>" would, in the C locale, into
// out, which holds float_chars + prec bytes. Returns the
// length.
constexpr size_t float_chars = 400;  // "%.10f" of DBL_MAX is 320
size_t put_float(char *out, double x, char letter, int prec);

// The digits of the trial that fewest() took: d[0].d[1]..d[n-1] * 10^exp.
// ok is false where they are not known and the text must be formatted.
struct found {
    char d[24];
    int n, exp;
    bool ok;
};

// What ndec returns for x written with letter; single: x is a float and is
// read back at float precision. With f, the digits that served.
int fewest(double x, bool single, char letter, found *f = nullptr);

// fewest() for the f letter, where |x| < 9e6 and 128-bit integers serve:
// the decimals, 0 to 10, from one exact product |x| 10^9, and below 10 the
// trial's digits, |x| 10^decimals rounded: 2.4 -> 1 and 24. False where
// it does not apply, and fewest() takes the trials one by one.
bool fewest_fixed(double x, bool single, int *decimals, uint64_t *digits);

// The exact digits of a whole number a from 1 to below 2^96, as "%.0f"
// writes them, which read back as a; returns their count, or 0 where a is
// no whole number in that range or 128-bit integers do not serve.
// out has room for 48.   6.02214076e23 -> "602214076000000027262976"
size_t put_whole(char *out, double a);

// "%.<ndec>f" of a double: x with the fewest decimals, the text the
// engineering form's mantissa takes. out holds float_chars + 10.
//   2.4 -> "2.4"    602.214076 -> "602.214076"
size_t put_fewest_fixed(char *out, double x);

// The decimal n * 10^e as strtod reads it: 24, -1 -> 2.4.
double read_decimal(uint64_t n, int e);

// |x| 10^prec rounded half to even, as printf rounds it, for prec 0 to 19;
// false where it does not fit 64 bits.
bool fixed_digits(double x, int prec, uint64_t *n);

// fewest() for the g letter of a double, where its trials can be decided
// in integers, else -1; *d the digits "%.<decimals>g" writes, n 10^e with
// no trailing zero (n 0 for zero), where *known. *m: x's shortest
// digits, where x is not zero.
//   2.4 -> 1, 24e-1    0.1 + 0.2 -> 0, 3e-1    1234567.891 -> 10, 1234567891e-3
int general_trials(double x, decimal *m, decimal *d, bool *known);

// n 10^-prec and its sign, as "%.<prec>f" writes it: 24, 1 -> "2.4".
// prec at most 19; out holds 48.
size_t put_fixed(char *out, bool neg, uint64_t n, int prec);

// "%.<p>g" of a value with those digits, its sign given apart.
size_t put_general(char *out, bool neg, const found &f, int p, bool upper);

// ---- the formatter: one conversion, as C writes it in the C locale ----

// Room for the digits of any conversion: a precision of max_field and a
// double's digits.
struct scratch {
    char d[max_field + float_chars + 8];
};

// A conversion's text before its padding: the sign or "0x", and the
// digits, or a text's characters; zeros: whether the "0" flag may pad it.
struct piece {
    char prefix[4];
    size_t nprefix;
    const char *body;
    size_t nbody;
    bool zeros;
};

// An integer arrives widened, and is cut to the type the length names, as
// printf's argument would be: "%hhu" of 300 is 44, "%hd" of 70000 4464.
piece format_int(const conv &c, int64_t v, scratch *s);
piece format_char(const conv &c, const char *ch);
piece format_text(const conv &c, const char *text);
piece format_float(const conv &c, double x, scratch *s);

// The length of the conversion's text once padded to its width, and the
// text, written into out, which holds laid_size.
size_t laid_size(const conv &c, const piece &p);
size_t lay_out(char *out, const conv &c, const piece &p);

// ---- the notation stages ----

// Engineering form of finite x: writes the mantissa's text into m (at
// least 32 bytes), sets *len and returns the exponent, a multiple of three.
// single: the mantissa is a float throughout. Zero gives "0" and 0.
int eng(double x, bool single, char *m, size_t *len);

// The same for a double from its shortest digits d, where they decide it
// (false where they do not, and eng() computes it).
bool eng_shortest(double x, decimal d, char *m, size_t *len, int *exp);

// Puts a comma before every third digit left of the integer part's end.
// buf must hold grouped_cap(n). Returns the new length.
size_t group(char *buf, size_t n);

// ---- output ----

// Writes s to standard output; adds its length to *count, or sets *count to
// -1 when the write fails.
void put(sv s, long *count);

}  // namespace prompt_impl

#endif
