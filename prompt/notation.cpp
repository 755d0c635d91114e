// The notation stages that revise a value's text: engineering form, then
// grouping by thousands.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "internal.h"
#include "prompt.h"

namespace prompt_impl {

// 0.0123 -> mantissa 1.23, exponent -2 -> 12.3, -3 -> "12.3", returns -3
// 12345  -> 1.2345, 4 -> 12.345, 3
// 0.5    -> 5, -1 -> 50, -2 -> 500, -3
int eng(double x, bool single, char *m, size_t *len) {
    // log10 of zero is -inf and a zero mantissa never reaches 1.
    if (x == 0) {
        m[0] = '0';
        *len = 1;
        return 0;
    }
    auto kind = [single](double v) { return single ? static_cast<double>(static_cast<float>(v)) : v; };
    double a = x < 0 ? -x : x;
    auto e = static_cast<int16_t>(std::floor(std::log10(a)));
    // Below 1e-308, 10^-e is past the double range: scale in two steps.
    double mant = kind(e < -308 ? a * 1e308 * std::pow(10.0, -e - 308) : a * std::pow(10.0, -e));
    // The exponent only moves down: 2 and 1 go to 0, -1 and -2 to -3.
    while (std::abs(e) % 3 != 0 || mant < 1) {
        mant = kind(mant * 10);
        --e;
    }
    if (x < 0) mant = -mant;
    int decimals = fewest(mant, single, 'f');  // as ndec(&mant, "lf") or "f" for a float
    *len = put_float(m, mant, 'f', decimals);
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
