// The formatter: one conversion written as C writes it in the C locale,
// with its flags, width and precision, from std::to_chars digits. No
// locale is consulted and none is switched, so the text is the same on
// every platform and in every host program.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "internal.h"

namespace prompt_impl {

namespace {

// The sign a signed conversion shows: "-", or "+" and " " by the flags.
sv sign_of(const conv &c, bool negative) {
    return negative ? "-" : c.plus ? "+" : c.space ? " " : "";
}

piece made(sv prefix, const char *body, size_t n, bool zeros) {
    piece p;
    for (size_t i = 0; i < prefix.size(); ++i) p.prefix[i] = prefix[i];  // at most "-0x"
    p.nprefix = prefix.size();
    p.body = body;
    p.nbody = n;
    p.zeros = zeros;
    return p;
}

void upper(char *p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] >= 'a' && p[i] <= 'z') p[i] = static_cast<char>(p[i] - 'a' + 'A');
}

// The integer as the conversion's type holds it: its sign, and the
// magnitude. printf takes an int for hh and h and converts it back.
//   %hhd of 200 -> -56    %hu of -1 -> 65535    %lu of -1 -> 2^64 - 1
void as_type(const conv &c, int64_t v, bool *neg, uint64_t *mag) {
    bool sgn = c.letter == 'd' || c.letter == 'i';
    auto take = [&](auto s, auto u) {
        if (sgn) {
            *neg = s < 0;
            *mag = *neg ? 0 - static_cast<uint64_t>(s) : static_cast<uint64_t>(s);
        } else {
            *neg = false;
            *mag = static_cast<uint64_t>(u);
        }
    };
    using ssz = std::make_signed_t<size_t>;
    using upd = std::make_unsigned_t<ptrdiff_t>;
    switch (c.len) {
    case 'H': return take(static_cast<signed char>(v), static_cast<unsigned char>(v));
    case 'h': return take(static_cast<short>(v), static_cast<unsigned short>(v));
    case 'l': return take(static_cast<long>(v), static_cast<unsigned long>(v));
    case 'q': return take(static_cast<long long>(v), static_cast<unsigned long long>(v));
    case 'j': return take(static_cast<intmax_t>(v), static_cast<uintmax_t>(v));
    case 'z': return take(static_cast<ssz>(v), static_cast<size_t>(v));
    case 't': return take(static_cast<ptrdiff_t>(v), static_cast<upd>(v));
    default: return take(static_cast<int>(v), static_cast<unsigned>(v));
    }
}

// A long double's %La, as glibc writes the x87 format: the first hex digit
// holds the top four of the 64 bits, so 1.0L is "0x8p-3" where the double's
// %a is "0x1p+0".
size_t long_hex(char *out, double a, int prec) {
    uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    int biased = static_cast<int>(bits >> 52 & 0x7ff);
    uint64_t m = bits & ((uint64_t{1} << 52) - 1);
    int e = biased ? biased - 1075 : -1074;
    if (biased) m |= uint64_t{1} << 52;
    char *o = out;
    *o++ = '0';
    *o++ = 'x';
    if (m == 0) {
        *o++ = '0';
        if (prec > 0) {
            *o++ = '.';
            o = static_cast<char *>(std::memset(o, '0', static_cast<size_t>(prec))) + prec;
        }
        std::memcpy(o, "p+0", 3);
        return static_cast<size_t>(o + 3 - out);
    }
    int shift = __builtin_clzll(m);
    m <<= shift;  // the 64-bit mantissa, its top bit set
    int exp = e - shift + 60;
    uint64_t lead = m >> 60, frac = m & ((uint64_t{1} << 60) - 1);
    int digits = 15;
    if (prec >= 0 && prec < 15) {
        // Half to even at the last digit kept; a carry past f makes 0x10,
        // written as 0x1 with the exponent four higher.
        int drop = 4 * (15 - prec);
        uint64_t kept = frac >> drop, rest = frac & ((uint64_t{1} << drop) - 1), half = uint64_t{1} << (drop - 1);
        kept += rest > half || (rest == half && ((prec ? kept : lead) & 1));
        if (prec == 0 && kept) lead += 1, kept = 0;
        if (kept >> (4 * prec)) lead += 1, kept = 0;
        if (lead == 16) lead = 1, exp += 4;
        frac = kept << drop;
        digits = prec;
    }
    const char *hex = "0123456789abcdef";
    *o++ = hex[lead];
    char fd[15];
    for (int i = 0; i < 15; ++i) fd[i] = hex[frac >> (56 - 4 * i) & 0xf];
    if (prec < 0)
        while (digits > 0 && fd[digits - 1] == '0') --digits;
    if (digits > 0 || prec > 0) *o++ = '.';
    // 0 to 15 digits: the loop above stops at 0.
    size_t kept_digits = static_cast<size_t>(std::clamp(digits, 0, 15));
    o = static_cast<char *>(std::memcpy(o, fd, kept_digits)) + kept_digits;
    if (prec > 15) o = static_cast<char *>(std::memset(o, '0', static_cast<size_t>(prec - 15))) + (prec - 15);
    *o++ = 'p';
    *o++ = exp < 0 ? '-' : '+';
    return static_cast<size_t>(std::to_chars(o, o + 8, exp < 0 ? -exp : exp).ptr - out);
}

// Puts a point after the digits before the exponent where "#" wants one
// and there is none: "1e+00" -> "1.e+00", "cp-3" -> "c.p-3", "20" -> "20.".
size_t point_after_first(char *p, size_t n, bool hex) {
    if (std::memchr(p, '.', n)) return n;
    auto digit = [hex](char ch) { return (ch >= '0' && ch <= '9') || (hex && ch >= 'a' && ch <= 'f'); };
    if (!digit(p[0])) return n;
    size_t at = 1;
    while (at < n && digit(p[at])) ++at;
    std::memmove(p + at + 1, p + at, n - at);
    p[at] = '.';
    return n + 1;
}

}  // namespace

size_t laid_size(const conv &c, const piece &p) {
    size_t body = p.nprefix + p.nbody;
    return c.width > 0 && static_cast<size_t>(c.width) > body ? static_cast<size_t>(c.width) : body;
}

size_t lay_out(char *out, const conv &c, const piece &p) {
    size_t fill = laid_size(c, p) - p.nprefix - p.nbody;
    bool zeros = c.zero && !c.minus && p.zeros;
    char *o = out;
    auto run = [&o](char ch, size_t n) {
        for (; n; --n) *o++ = ch;
    };
    if (!c.minus && !zeros) run(' ', fill);
    for (size_t i = 0; i < p.nprefix; ++i) *o++ = p.prefix[i];
    if (zeros) run('0', fill);
    o = static_cast<char *>(std::memcpy(o, p.body, p.nbody)) + p.nbody;
    if (c.minus) run(' ', fill);
    return static_cast<size_t>(o - out);
}

piece format_int(const conv &c, int64_t v, scratch *s) {
    bool neg;
    uint64_t mag;
    as_type(c, v, &neg, &mag);
    int base = c.letter == 'o' ? 8 : c.letter == 'x' || c.letter == 'X' ? 16 : 10;
    // The digits go to the end of a field of the precision's width, and
    // zeros before them: the precision is the least number of digits.
    char raw[24];
    size_t n = static_cast<size_t>(std::to_chars(raw, raw + sizeof raw, mag, base).ptr - raw);
    if (c.letter == 'X') upper(raw, n);
    if (c.prec == 0 && mag == 0) n = 0;  // "%.0d" of 0 writes no digit
    size_t digits = c.prec > 0 && static_cast<size_t>(c.prec) > n ? static_cast<size_t>(c.prec) : n;
    // "#" makes an octal number start with 0.
    if (c.hash && c.letter == 'o' && digits == n && (n == 0 || raw[0] != '0')) ++digits;
    char *d = s->d;
    for (size_t i = 0; i < digits - n; ++i) d[i] = '0';
    for (size_t i = 0; i < n; ++i) d[digits - n + i] = raw[i];
    sv prefix = c.letter == 'd' || c.letter == 'i' ? sign_of(c, neg)
                : c.hash && mag && c.letter == 'x' ? "0x"
                : c.hash && mag && c.letter == 'X' ? "0X"
                                                   : "";
    return made(prefix, d, digits, c.prec < 0);
}

piece format_char(const conv &, const char *ch) { return made("", ch, 1, false); }

piece format_text(const conv &c, const char *s) {
    size_t n = c.prec >= 0 ? strnlen(s, static_cast<size_t>(c.prec)) : std::strlen(s);
    return made("", s, n, false);
}

piece format_float(const conv &c, double x, scratch *s) {
    bool up = c.letter >= 'A' && c.letter <= 'Z', neg = std::signbit(x);
    char letter = static_cast<char>(up ? c.letter - 'A' + 'a' : c.letter);
    double a = std::fabs(x);
    char *d = s->d;
    sv sign = sign_of(c, neg);
    if (!std::isfinite(a)) {
        std::memcpy(d, std::isnan(a) ? "nan" : "inf", 3);
        if (up) upper(d, 3);
        return made(sign, d, 3, false);
    }
    size_t n;
    char prefix[4];
    size_t np = sign.size();
    std::memcpy(prefix, sign.data(), np);
    switch (letter) {
    case 'a':
        if (c.len == 'L') {
            n = long_hex(d, a, c.prec) - 2;
            std::memmove(d, d + 2, n);  // the "0x" goes in the prefix
        } else {
            char *end = c.prec < 0 ? std::to_chars(d, d + sizeof s->d, a, std::chars_format::hex).ptr
                                   : std::to_chars(d, d + sizeof s->d, a, std::chars_format::hex, c.prec).ptr;
            n = static_cast<size_t>(end - d);
        }
        prefix[np++] = '0';
        prefix[np++] = up ? 'X' : 'x';
        break;
    case 'e':
        n = put_float(d, a, 'e', c.prec < 0 ? 6 : c.prec);
        break;
    case 'f':
        n = put_float(d, a, 'f', c.prec < 0 ? 6 : c.prec);
        break;
    default: {  // g: the shorter of e and f by C's rule, without trailing zeros unless "#"
        int p = c.prec < 0 ? 6 : c.prec == 0 ? 1 : c.prec;
        if (!c.hash) {
            n = static_cast<size_t>(std::to_chars(d, d + sizeof s->d, a, std::chars_format::general, p).ptr - d);
        } else {
            // 9.99 to two digits is 1.0e+01: the exponent is the rounded one.
            n = put_float(d, a, 'e', p - 1);
            const char *e = static_cast<const char *>(std::memchr(d, 'e', n));
            int x = 0;
            std::from_chars(e + 1 + (e[1] == '+'), d + n, x);
            if (x < p && x >= -4) n = put_float(d, a, 'f', p - 1 - x);
        }
        break;
    }
    }
    if (c.hash) n = point_after_first(d, n, letter == 'a');
    if (up) upper(d, n);
    return made(sv(prefix, np), d, n, true);
}

}  // namespace prompt_impl
