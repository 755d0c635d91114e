// A line of --csv as cells, for the rows that are more than four plain
// numbers: which cells are blank, and which are no number.
#ifndef CLEARANCE_CSV_LINE_H
#define CLEARANCE_CSV_LINE_H

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "args.h"

struct cell {
    double v;
    bool blank, ok;              // nothing but blanks or quotes; a finite number
    std::string_view text, echo;  // as it stands, and its own text where that is already its shortest
};

// The line's cells, at most most of them into c; returns how many the line
// has, which may be more.
int csv_cells(std::string_view line, cell *c, int most);

// The line without the blanks and tabs around it.
std::string_view trim_blanks(std::string_view s);

// A cell's text for a note: at most 40 bytes of it, and "..." where it is
// cut, control characters as \xNN, so that the note stays one line.
void cell_text(std::string_view s, char (&out)[48]);

// The field that starts at p in line, the slow way: blanks and double
// quotes around it, and what strtod reads; its end (a comma, or the
// line's) in *stop. False where it is no finite number.
bool csv_field(std::string_view line, const char *p, double *v, std::string_view *echo, const char **stop);

// The common cell, "330.912,", read where the row is, with no call: an
// optional "-", one to six digits, a point and more digits, that end
// within the eight bytes from the first digit (which can be read, before
// readable) at a comma or the line's end, neither end a 0. Its digits are
// word_digits()'s, as scan_decimal()'s one-word path has them; at most
// seven, they and 10^fraction are exact doubles, so their one quotient is
// correctly rounded, and the text is the value's shortest. Where the
// eighth byte is a digit or a point, as in 16 or 17 digits, it is
// scan_decimal()'s path for those, at the cost of one test. Returns the
// cell's end, or nullptr where it is none such; scan_decimal() reads
// those.
//   "546.321,193" -> 546321 / 10^3, at ","
inline const char *scan_cell(const char *p, const char *end, double *v, bool *shortest, const char *readable) {
    static constexpr double tens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    bool neg = p < end && *p == '-';
    const char *begin = p + neg;
    if (std::endian::native != std::endian::little || readable - begin < 8) return nullptr;
    uint64_t x;
    std::memcpy(&x, begin, 8);
    x ^= 0x3030303030303030;
    uint64_t stray = strays(x);
    if (!(stray >> 63) || (x >> 56) == ('.' ^ '0')) {  // a digit or the point in the eighth byte
        const char *stop = readable - begin >= 25 ? scan_fraction(begin, end, neg, true, v, shortest) : nullptr;
        return stop && (stop == end || *stop == ',') ? stop : nullptr;
    }
    uint64_t w;
    long whole, fraction;
    bool point;
    if (!word_digits(begin, &w, &whole, &fraction, &point) || !point || !whole || !fraction) return nullptr;
    const char *stop = begin + whole + 1 + fraction;
    if (stop > end || (stop < end && *stop != ',') || *begin == '0' || stop[-1] == '0') return nullptr;
    double d = static_cast<double>(w) / tens[fraction];
    *v = neg ? -d : d;
    if (shortest) *shortest = true;
    return stop;
}

// One field of read_numbers(), the i-th, at p: its value in *v, and for
// the four dimensions (echo) its text where that is its shortest. Returns
// the field's end, or nullptr where it is no finite number.
template <bool echoed>
inline const char *read_field(std::string_view line, const char *p, double *v, std::string_view *echo,
                              const char *readable) {
    const char *end = line.data() + line.size();
    bool shortest = false;
    const char *stop = scan_cell(p, end, v, echoed ? &shortest : nullptr, readable);
    if (!stop) {
        stop = scan_decimal(p, end, v, echoed ? &shortest : nullptr, readable);
        if (!(stop && (stop == end || *stop == ',') && stop - p < 512))
            return csv_field(line, p, v, echo, &stop) ? stop : nullptr;
    }
    if (echoed && echo) *echo = shortest ? std::string_view(p, static_cast<size_t>(stop - p)) : std::string_view();
    return stop;
}

// csv_numbers(), inline where a row is read: most fields are a plain
// decimal straight up to the comma, read in one pass; blanks, quotes and
// the rest go the whole field's way. Only the four dimensions are echoed:
// the rest need not be asked whether their text is their shortest.
inline int read_numbers(std::string_view line, double *v, int most, std::string_view *echo, const char *readable) {
    const char *p = line.data(), *end = p + line.size();
    for (int i = 0; i < most; ++i) {
        const char *stop = i < 4 ? read_field<true>(line, p, v + i, echo ? echo + i : nullptr, readable)
                                 : read_field<false>(line, p, v + i, nullptr, readable);
        if (!stop) return 0;
        if (stop == end) return i + 1;
        p = stop + 1;
    }
    return 0;
}

#endif
