// The command line: what was asked for, and the dimensions given as
// options.
#ifndef CLEARANCE_ARGS_H
#define CLEARANCE_ARGS_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "band.h"
#include "geometry.h"

// The four dimensions in the dialogue's order, so that an option and a
// prompt name the same slot.
enum dim { LENGTH, RADIUS, HEIGHT, DIAMETER };

struct options {
    bool help, version, turn, csv;
    const char *svg;  // the picture's file, or nullptr
    bool given[4];    // which dimensions came as options
    double value[4];  // and their values, by enum dim; --stroke gives RADIUS
    bool rod;         // any of the rod's options: its outline is asked for
    bool solid;       // --thickness, --beam-thickness, --rod-offset or --margin: the rod as a solid
    outline body;     // its dimensions, 0 where not given; the beam's thickness the big end's
    double margin;    // the running clearance to keep, 0 where not given
    bool width_given, big_end_given, margin_given, beam_thickness_given;
    offset offsets;     // --pin-offset and --crank-offset, 0 where not given
    bool offset_given;  // either
    bool stroke;        // --stroke gave the crank radius
    bool dim_given[DIMENS];  // which of the rod's and the offsets' came as options (the four: given)
    band tol;           // --tolerance, every entry of every one
    long builds;        // --builds, 0 where not given
    uint64_t seed;      // --seed, 1 where not given
    spread how;         // --spread, uniform where not given
    bool seed_given, spread_given;
    bool limits;        // --limits
};

// The parts and the sides a build of these options has.
asked asked_of(const options &o);

// A usage error, for one line on standard error: at most 200 characters,
// naming the option and the value.
struct usage_error {
    char text[256];
};

// Reads argv[1 .. argc-1] into *o. Returns false, with the reason in *e,
// for an argument that is not an option, a missing or malformed value, an
// option given twice, --radius with --stroke, --help or --version with
// anything else, and --csv with a dimension, --turn or --svg (the rod's
// outline goes with --csv, for every row).
bool parse(int argc, const char *const *argv, options *o, usage_error *e);

// Whether text is a finite number in C form, as strtod reads it in the C
// locale, with nothing before or after it: "150", "-1.5e2" and "0x1p4"
// are; "150mm", "1,5", " 1", "", "inf", "nan" and "1e-400", which no
// double holds but 0, are not.
bool number(const char *text, double *v);

// The common number, up to 19 significant digits with a point and an
// exponent ("131", "-38.5", "1.5e3", "546.3206770192912"), read as strtod
// reads it, without strtod's cost; false for every other text, and for a
// result below the smallest normal double or past the largest, which then
// go to strtod: "0x1p4", "1e-310", "inf", " 1", 20 digits.
// With shortest, also whether s is already the shortest text of the value,
// as std::to_chars writes it: "38.5" is, "38.50" is not.
bool plain_decimal(std::string_view s, double *v, bool *shortest = nullptr);

// The same for the number that starts at p and ends where its text does,
// before end: where it stops (a comma, say), or nullptr where no such
// number starts at p. Memory up to readable, past end, may be read
// (none past end where it is null); what lies there is not the number's.
//   "38.5,131" -> 38.5, at ",131"
const char *scan_decimal(const char *p, const char *end, double *v, bool *shortest = nullptr,
                         const char *readable = nullptr);

// scan_decimal()'s path for "546.3206770192912", the number at begin
// after its sign, if any ("-": neg; plain: no "+"): one to seven whole
// digits, a point and up to 16 more, that end before end, where
// readable - begin is 25 or more. nullptr where the text is none such.
const char *scan_fraction(const char *begin, const char *end, bool neg, bool plain, double *v, bool *shortest);

// The bytes of x, each a character less '0', that are no digit: the top
// bit of each such byte, by an add that cannot carry between bytes.
inline uint64_t strays(uint64_t x) { return (((x & 0x7f7f7f7f7f7f7f7f) + 0x7676767676767676) | x) & 0x8080808080808080; }

// Eight digit bytes' value, the first the most significant, summed in
// pairs, pairs of pairs and fours by three multiplies:
//   "12345678" less '0's -> 12345678
inline uint64_t eight_digits(uint64_t digits) {
    digits = digits * 10 + (digits >> 8);
    return ((digits & 0x000000ff000000ff) * (100 + (1000000ull << 32)) +
            ((digits >> 16) & 0x000000ff000000ff) * (1 + (10000ull << 32))) >> 32;
}

// The digits and point of a number that ends within the 8 bytes at p, in
// one word: each byte's digit by XOR, the bytes that are none (the top
// bit of each, added to without carries), the point taken out, the
// digits moved to the top and summed in pairs, pairs of pairs, and
// fours, by three multiplies. False where the number may go on past
// the word, or has no digit; the loop over characters reads it then.
//   "330.912," -> 330912, 3 whole and 3 after the point, ending at ","
inline bool word_digits(const char *p, uint64_t *w, long *whole, long *fraction, bool *point) {
    uint64_t raw;
    std::memcpy(&raw, p, 8);
    uint64_t x = raw ^ 0x3030303030303030;
    uint64_t stray = strays(x);
    if (!stray) return false;
    int a = std::countr_zero(stray) / 8, n;
    uint64_t digits = x;
    *point = (raw >> (8 * a) & 0xff) == '.';
    if (*point) {
        uint64_t after = stray & ~((uint64_t{2} << (8 * a + 7)) - 1);  // the strays past the point
        if (!after) return false;
        int b = std::countr_zero(after) / 8;
        n = b - 1;
        uint64_t below = x & ((uint64_t{1} << (8 * a)) - 1);
        digits = below | (x >> (8 * a + 8)) << (8 * a);
        *whole = a, *fraction = b - a - 1;
    } else {
        n = a;
        *whole = a, *fraction = 0;
    }
    if (n == 0) return false;
    *w = eight_digits(digits << 8 * (8 - n));
    return true;
}

// Whether text is a number in that form that is not 0, yet below the
// smallest double: "1e-400".
bool underflows(const char *text);

#endif
