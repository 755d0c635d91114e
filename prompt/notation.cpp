// The notation stages that revise a value's text: engineering form, then
// grouping by thousands.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "internal.h"
#include "prompt.h"
#include "shortest.h"

namespace prompt_impl {

// A float's engineering form from its own shortest digits, the point
// moved: every text then reads back to the float, where a mantissa scaled
// by float products gains digits of its own (12345.67f would show as
// 12.345671).
// 12345.67f -> "1.234567e+04" -> digits 1234567, 10^4 -> 12.34567, 3
// 0.5f      -> "5e-01"        -> digits 5, 10^-1      -> 500, -3
static int eng_digits(float f, char *m, size_t *len) {
    char buf[32];
    char *end = std::to_chars(buf, buf + sizeof buf - 1, f, std::chars_format::scientific).ptr;
    *end = 0;
    const char *p = buf, *e = std::find(buf, end, 'e');
    char digits[16];
    size_t n = 0;
    char *o = m;
    if (*p == '-') *o++ = *p++;
    for (; p < e; ++p)
        if (*p != '.') digits[n++] = *p;
    int x = std::atoi(e + 1);
    // The exponent only moves down, to a multiple of three: 4 -> 3, -1 -> -3.
    int eng_exp = x >= 0 ? x / 3 * 3 : -((-x + 2) / 3 * 3);
    size_t point = static_cast<size_t>(x - eng_exp + 1);  // 1 to 3 digits before it
    for (size_t i = 0; i < std::max(n, point); ++i) {
        if (i == point) *o++ = '.';
        *o++ = i < n ? digits[i] : '0';
    }
    *len = static_cast<size_t>(o - m);
    return eng_exp;
}

// A double's engineering form read off its shortest digits d, m 10^e,
// where the steps of eng() below cannot but give the same: the point
// moved to the exponent's multiple of three, D = m 10^(e - E), has at
// most 8 decimals. Then
// - the last bits of log10 do not move E: a floor misjudged by one moves
//   it only where D is near 1 or 1000, and D lies 1e-8 or more from both
//   or is 1 itself, x = 10^k, which gives "1 E k" whichever way log10
//   rounds (a mantissa of 1000 at its decimals turns into the next
//   power's 1);
// - the computed mantissa lies within 1e-12 of D: a few roundings, each
//   within 2^-52 of a number below 1000, and pow's own;
// - so the trial at D's decimals reads back within 1e-9 of it, and every
//   trial with fewer misses D by 1e-8 at least: D's text is the mantissa's.
// Subnormal and huge values, where pow's range ends, are left to eng().
//   0.0123: 123e-4, E -3 -> "12.3"    6.02214076e23: 602214076e15 -> "602.214076", 21
bool eng_shortest(double x, decimal d, char *m, size_t *len, int *exp) {
    int top = d.e + digit_count(d.m) - 1;
    if (top < -300 || top > 300) return false;
    int E = top >= 0 ? top / 3 * 3 : -((-top + 2) / 3 * 3), decimals = E - d.e;
    if (decimals > 8) return false;
    uint64_t n = d.m;
    for (; decimals < 0; ++decimals) n *= 10;  // 1e7: 1e7, E 6 -> 10
    *len = put_fixed(m, std::signbit(x), n, decimals);
    *exp = E;
    return true;
}

// A subnormal's mantissa from its shortest digits: scaled, its few bits
// would show their distance from the decimal the user wrote as digits of
// their own (1e-312, whose double is 9.99999999998...e-313, would show as
// 999.999999998 E-315). The digits moved to the exponent's multiple of
// three are the mantissa, read as strtod reads them; its fewest decimals
// are then found as for any mantissa.
//   1e-312: 1e-312 -> 1, -312    4.94e-324: 5e-324 -> 5, -324
//   2.2250738585072009e-308 -> 22.250738585072009, -309
static double subnormal_mantissa(double a, int16_t *exp) {
    decimal d = shortest(a);
    int top = d.e + digit_count(d.m) - 1;
    int E = -((-top + 2) / 3 * 3);
    *exp = static_cast<int16_t>(E);
    return read_decimal(d.m, d.e - E);
}

// 0.0123 -> mantissa 1.23, exponent -2 -> 12.3, -3 -> "12.3", returns -3
// 12345  -> 1.2345, 4 -> 12.345, 3
// 0.5    -> 5, -1 -> 50, -2 -> 500, -3
// 999.9999999999 -> 999.9999999999, 0 -> "1000" at its decimals -> "1", 3
int eng(double x, bool single, char *m, size_t *len) {
    // log10 of zero is -inf and a zero mantissa never reaches 1.
    if (x == 0) {
        m[0] = '0';
        *len = 1;
        return 0;
    }
    if (single) return eng_digits(static_cast<float>(x), m, len);
    double a = x < 0 ? -x : x;
    int shortcut;
    if (std::isfinite(a) && eng_shortest(x, shortest(a), m, len, &shortcut)) return shortcut;
    int16_t e;
    double mant;
    if (a < 0x1p-1022) {
        mant = subnormal_mantissa(a, &e);
    } else {
        e = static_cast<int16_t>(std::floor(std::log10(a)));
        // Below 1e-308, 10^-e is past the double range: scale in two steps.
        mant = e < -308 ? a * 1e308 * std::pow(10.0, -e - 308) : a * std::pow(10.0, -e);
    }
    // The exponent only moves down: 2 and 1 go to 0, -1 and -2 to -3.
    while (std::abs(e) % 3 != 0 || mant < 1) {
        mant *= 10;
        --e;
    }
    *len = put_fewest_fixed(m + (x < 0), mant);  // the decimals ndec(&mant, "lf") finds
    // A mantissa that rounds to 1000 at its decimals is the next power's 1.
    if (*len >= 4 && std::memcmp(m + (x < 0), "1000", 4) == 0 && (*len == 4 || m[(x < 0) + 4] == '.')) {
        m[x < 0] = '1';
        *len = 1;
        e = static_cast<int16_t>(e + 3);
    }
    if (x < 0) m[0] = '-', ++*len;
    return e;
}

static bool digit(char ch) { return ch >= '0' && ch <= '9'; }

// 1234567.891 -> 1,234,567.891    -123456 -> -123,456
// "    1234"   -> "    1,234"      00001234 -> 00,001,234
size_t group(char *buf, size_t n) {
    // The integer part ends at the last "." or after the last digit: one
    // scan from the end finds both.
    size_t anchor = 0, after_digit = 0;
    for (size_t i = n; i > 0; --i) {
        if (buf[i - 1] == '.') {
            anchor = i;
            break;
        }
        if (!after_digit && digit(buf[i - 1])) after_digit = i;
    }
    if (anchor) --anchor;
    else if (after_digit) anchor = after_digit;
    else return n;
    size_t commas = 0;
    for (size_t pos = anchor; pos > 3;) {
        pos -= 3;
        commas += digit(buf[pos - 1]);
    }
    // Commas go in from the right, each piece moved once; the digit test
    // looks left of every piece moved, where nothing has moved yet.
    size_t src = n, dst = n + commas;
    for (size_t pos = anchor; pos > 3 && dst > src;) {
        pos -= 3;
        if (!digit(buf[pos - 1])) continue;
        size_t len = src - pos;
        dst -= len;
        std::memmove(buf + dst, buf + pos, len);
        buf[--dst] = ',';
        src = pos;
    }
    return n + commas;
}

}  // namespace prompt_impl
