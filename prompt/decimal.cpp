// The exact decimal conversions: a double's fixed and exponent digits, the
// reading back of such a text, and the fewest decimals that reproduce a
// value.
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "internal.h"
#include "shortest.h"

namespace prompt_impl {

// ---- fixed digits ----

// 10^0 to 10^19, every power of ten that fits 64 bits.
constexpr auto pow10 = [] {
    std::array<uint64_t, 20> t{};
    for (uint64_t i = 0, v = 1; i < t.size(); ++i, v *= 10) t[i] = v;
    return t;
}();

// A double as m * 2^e with m below 2^53. False for infinities and NaN.
static bool split_double(double x, uint64_t *m, int *e) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    int biased = static_cast<int>(bits >> 52 & 0x7ff);
    if (biased == 0x7ff) return false;
    *m = bits & ((uint64_t{1} << 52) - 1);
    *e = biased ? biased - 1075 : -1074;
    if (biased) *m |= uint64_t{1} << 52;
    return true;
}

#if defined(__SIZEOF_INT128__) && !defined(PROMPT_NO_INT128)

// |x| * 10^prec rounded half to even, as printf rounds it: exact, because
// m * 10^prec is below 2^117 and fits 128 bits. False when the result does
// not fit 64 bits (or x is not finite).
bool fixed_digits(double x, int prec, uint64_t *n) {
    __extension__ using u128 = unsigned __int128;
    uint64_t m;
    int e;
    if (prec < 0 || prec > 19 || !split_double(x, &m, &e)) return false;
    u128 p = static_cast<u128>(m) * pow10[prec];
    if (e >= 0) {
        if (e > 63 || p >> (64 - e)) return false;
        *n = static_cast<uint64_t>(p << e);
        return true;
    }
    if (-e >= 120) {  // below 2^117 / 2^120: rounds to 0
        *n = 0;
        return true;
    }
    u128 q = p >> -e, rest = p - (q << -e), half = static_cast<u128>(1) << (-e - 1);
    q += rest > half || (rest == half && (q & 1));
    if (q >> 64) return false;
    *n = static_cast<uint64_t>(q);
    return true;
}

#else

// The same product held as two 64-bit halves, for compilers without a
// 128-bit integer (MSVC).
struct wide {
    uint64_t hi, lo;
};

// 2^64 * hi + lo = a * b, from four 32-bit products.
static wide mul(uint64_t a, uint64_t b) {
    uint64_t a0 = a & 0xffffffff, a1 = a >> 32, b0 = b & 0xffffffff, b1 = b >> 32;
    uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    uint64_t mid = (p00 >> 32) + (p01 & 0xffffffff) + (p10 & 0xffffffff);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32), mid << 32 | (p00 & 0xffffffff)};
}

// p >> k for k in 1 to 127.
static wide shr(wide p, int k) {
    if (k >= 64) return {0, p.hi >> (k - 64)};
    return {p.hi >> k, p.lo >> k | p.hi << (64 - k)};
}

// Bit i of p, and whether any bit below i is set, for i in 0 to 127.
static bool bit(wide p, int i) { return (i < 64 ? p.lo >> i : p.hi >> (i - 64)) & 1; }
static bool any_below(wide p, int i) {
    auto mask = [](int k) { return k >= 64 ? ~uint64_t{0} : (uint64_t{1} << k) - 1; };
    return i <= 64 ? (p.lo & mask(i)) != 0 : p.lo != 0 || (p.hi & mask(i - 64)) != 0;
}

bool fixed_digits(double x, int prec, uint64_t *n) {
    uint64_t m;
    int e;
    if (prec < 0 || prec > 19 || !split_double(x, &m, &e)) return false;
    wide p = mul(m, pow10[prec]);
    if (e >= 0) {
        if (e > 63 || p.hi || (e && p.lo >> (64 - e))) return false;
        *n = p.lo << e;
        return true;
    }
    int k = -e;
    if (k >= 120) {
        *n = 0;
        return true;
    }
    // Half to even: up when the first dropped bit is set and either a later
    // one is, or the kept part is odd.
    wide q = shr(p, k);
    if (bit(p, k - 1) && (any_below(p, k - 1) || (q.lo & 1))) q.hi += ++q.lo == 0;
    if (q.hi) return false;
    *n = q.lo;
    return true;
}

#endif

// 24, 1 -> "2.4"   5, 3 -> "0.005"   7, 0 -> "7": written from the last
// digit back, then moved.
size_t put_fixed(char *out, bool neg, uint64_t n, int prec) {
    char buf[48];  // 20 digits, 19 decimals, a point, a zero and a sign
    char *end = buf + sizeof buf, *o = end;
    if (prec) {
        for (int k = 0; k < prec; ++k, n /= 10) *--o = static_cast<char>('0' + n % 10);
        *--o = '.';
    }
    do *--o = static_cast<char>('0' + n % 10);
    while (n /= 10);
    if (neg) *--o = '-';
    size_t len = static_cast<size_t>(end - o);
    std::memcpy(out, o, len);
    return len;
}

// Exactly printf's digits for a given precision, in the C locale's form.
// std::to_chars gives them several times faster than snprintf, and knows
// no locale; the fixed form of a value that fits 64 bits comes faster
// still from its integer.
size_t put_float(char *out, double x, char letter, int prec) {
    uint64_t n;
    if ((letter == 'f' || letter == 'F') && fixed_digits(x, prec, &n)) return put_fixed(out, std::signbit(x), n, prec);
    auto fmt = letter == 'e' || letter == 'E'   ? std::chars_format::scientific
               : letter == 'g' || letter == 'G' ? std::chars_format::general
                                                : std::chars_format::fixed;
    char *end = std::to_chars(out, out + float_chars + static_cast<size_t>(prec > 0 ? prec : 0), x, fmt, prec).ptr;
    if (letter >= 'A' && letter <= 'Z')  // 1.5e+12 -> 1.5E+12, inf -> INF
        for (char *p = out; p < end; ++p)
            if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    return static_cast<size_t>(end - out);
}

size_t put_fewest_fixed(char *out, double x) {
    int decimals;
    uint64_t n;
    if (fewest_fixed(x, false, &decimals, &n) && (decimals < 10 || fixed_digits(x, 10, &n)))
        return put_fixed(out, std::signbit(x), n, decimals);
    return put_float(out, x, 'f', fewest(x, false, 'f'));
}

// ---- reading back ----

// A decimal n * 10^e read as strtod reads it. Where n is at most 2^53 and
// the power of ten at most 10^22, both are exact doubles and one IEEE
// operation rounds as strtod does; a power above 22 that n's spare digits
// take up is folded into n first: 6e23 is 60e22.
double read_decimal(uint64_t n, int e) {
    static constexpr auto tens = [] {
        std::array<double, 23> t{};
        double v = 1;
        for (double &x : t) x = v, v *= 10;
        return t;
    }();
    for (; e > 22 && n <= (uint64_t{1} << 53) / 10; --e) n *= 10;
    if (n == 0) return 0;
    // Where arithmetic is wider than double it would round twice.
    bool exact = FLT_EVAL_METHOD == 0 && n <= uint64_t{1} << 53 && e >= -22 && e <= 22;
    if (exact) {
        double v = static_cast<double>(n);
        return e < 0 ? v / tens[static_cast<size_t>(-e)] : v * tens[static_cast<size_t>(e)];
    }
    char text[48];
    char *o = std::to_chars(text, text + 24, n).ptr;
    *o++ = 'e';
    *std::to_chars(o, text + sizeof text - 1, e).ptr = 0;
    return c_strtod(text, nullptr);
}

// Reads a number that put_float wrote back as strtod would, fast for the
// short texts that ndec tries: digits of at most 19 significant figures
// and an exponent go to read_decimal, anything else to strtod.
// std::from_chars would do as well but brings the C++ exception runtime
// into the program, and its start-up cost.
static double read_back(char *p, size_t n) {
    const char *s = p, *end = p + n;
    bool neg = s < end && *s == '-', dot = false;
    s += neg;
    uint64_t m = 0;
    int exp = 0, digits = 0;
    for (; s < end && digits < 19; ++s) {
        if (*s == '.' && !dot) {
            dot = true;
        } else if (*s >= '0' && *s <= '9') {
            m = m * 10 + static_cast<uint64_t>(*s - '0');
            digits += m != 0;
            exp -= dot;
        } else {
            break;
        }
    }
    if (s < end && (*s == 'e' || *s == 'E') && end - s <= 5) {  // e+308 at most
        bool eneg = *++s == '-';
        s += *s == '-' || *s == '+';
        int e = 0;
        for (; s < end && *s >= '0' && *s <= '9'; ++s) e = e * 10 + (*s - '0');
        exp += eneg ? -e : e;
    }
    while (exp < 0 && m && m % 10 == 0) m /= 10, ++exp;  // 2.400000000 -> 24e-1
    if (s == end) {
        double v = read_decimal(m, exp);
        return neg ? -v : v;
    }
    p[n] = 0;
    return c_strtod(p, nullptr);
}

// ---- fewest decimals ----

namespace {

// The shortest digits that read back as x, d[0].d[1]...d[n-1] times 10^exp.
struct shortest_digits {
    char d[24];
    int n, exp;
};

shortest_digits digits_of(double a) {
    decimal m = shortest(a);
    shortest_digits s{};
    s.n = static_cast<int>(put_digits(s.d, m.m));
    s.exp = m.e + s.n - 1;
    return s;
}

// The shortest digits rounded to p significant digits, p below their
// count, as n * 10^e. They round as x's exact value does, save where they
// end in a 5 that makes a tie: a decimal nearer x than they are, with no
// more digits, would have been shorter still. That tie alone returns
// false, and the text decides.
//   2.4 to 1 digit: 2 * 10^0     0.0123 to 2: 12 * 10^-3
bool rounded(const shortest_digits &s, int p, uint64_t *n, int *e) {
    *n = 0;
    for (int i = 0; i < p; ++i) *n = *n * 10 + static_cast<uint64_t>(s.d[i] - '0');
    int next = p >= 0 ? s.d[p] - '0' : 0;
    bool more = false;
    for (int i = p + 1; p >= 0 && i < s.n; ++i) more = more || s.d[i] != '0';
    if (next == 5 && !more) return false;
    *n += next > 5 || (next == 5 && more);
    *e = s.exp - p + 1;
    return true;
}

#if defined(__SIZEOF_INT128__) && !defined(PROMPT_NO_INT128)

// The sign of a - m 10^e for a > 0, exactly, or 2 where the numbers pass
// 128 bits: which side of its shortest digits a double's value lies.
//   0.75 and 75e-2: 0    0.0025 (0x1.47ae147ae147bp-9) and 25e-4: 1
int side(double a, decimal m) {
    __extension__ using u128 = unsigned __int128;
    uint64_t c;
    int q;
    if (!split_double(a, &c, &q) || m.e > 0 || m.e < -22 || q > 0 || q < -70) return 2;
    // c 2^q against m 10^e: c 10^-e against m 2^-q.
    // Below 2^53 10^22 < 2^127, and 10^17 2^70 < 2^127.
    size_t k = static_cast<size_t>(-m.e);
    u128 left = static_cast<u128>(c) * pow10[k < 19 ? k : 19];
    for (; k > 19; --k) left *= 10;
    u128 right = static_cast<u128>(m.m) << -q;
    return left > right ? 1 : left < right ? -1 : 0;
}

#else

int side(double, decimal) { return 2; }

#endif

// The same from the shortest digits as one integer, dropping the last
// drop of them (1 to 16): m / 10^drop rounded, as *n 10^*e. Where the
// dropped digits are a 5 alone, the double's own value decides, and where
// it is that decimal exactly, half to even, as printf rounds.
//   24e-1 dropping 1: 2 * 10^0     123e-4 dropping 1: 12 * 10^-3
//   75e-2 (0.75 exactly) dropping 1: 8 * 10^-1
bool round_to(double a, decimal m, int drop, uint64_t *n, int *e) {
    uint64_t unit = pow10[static_cast<size_t>(drop)], rest = m.m % unit, half = unit / 2, q = m.m / unit;
    if (rest == half) {
        int where = side(a, m);
        if (where == 2) return false;
        *n = q + (where > 0 || (where == 0 && (q & 1)));
        *e = m.e + drop;
        return true;
    }
    *n = q + (rest > half);
    *e = m.e + drop;
    return true;
}

}  // namespace

#if defined(__SIZEOF_INT128__) && !defined(PROMPT_NO_INT128)

size_t put_whole(char *out, double a) {
    __extension__ using u128 = unsigned __int128;
    uint64_t m;
    int e;
    if (!(a >= 1 && a < 0x1p96) || !split_double(a, &m, &e)) return 0;
    if (e < 0 && (m & ((uint64_t{1} << -e) - 1))) return 0;  // a fraction
    u128 v = e < 0 ? m >> -e : static_cast<u128>(m) << e;
    if (!(v >> 64)) return put_digits(out, static_cast<uint64_t>(v));
    // v = q 10^19 + r: q from the double's quotient, off by one at most,
    // then set right in 128 bits; no 128-bit division.
    constexpr uint64_t ten19 = 10000000000000000000u;
    uint64_t q = static_cast<uint64_t>(a / 1e19);
    u128 qr = static_cast<u128>(q) * ten19;
    while (qr > v) --q, qr -= ten19;
    while (v - qr >= ten19) ++q, qr += ten19;
    uint64_t r = static_cast<uint64_t>(v - qr);
    size_t n = put_digits(out, q);
    put_count(out + n, r, 19);  // out has room for the slack
    return n + 19;
}

bool fewest_fixed(double x, bool single, int *decimals, uint64_t *digits) {
    __extension__ using u128 = unsigned __int128;
    uint64_t m;
    int e;
    if (!(std::fabs(x) < 9e6) || !split_double(x, &m, &e)) return false;
    // |x| 10^9 = F + f exactly, f in [0, 1): F below 2^53, and f's place
    // against one half. e < 0 here, as |x| < 2^52.
    uint64_t F = 0;
    int frac = m != 0 ? -1 : -2;  // -2 zero, -1 below a half, 0 a half, 1 above
    if (-e < 100) {
        u128 p = static_cast<u128>(m) * pow10[9], rest;
        F = static_cast<uint64_t>(p >> -e);
        rest = p - (static_cast<u128>(F) << -e);
        u128 half = static_cast<u128>(1) << (-e - 1);
        frac = rest == 0 ? -2 : rest < half ? -1 : rest == half ? 0 : 1;
    }
    // A double's trial at i decimals surely fails where F lies 3 or more
    // units from every multiple of D = 10^(9 - i): its text is then 2e-9
    // or more from x, more than the double rounding of x (below 9e6) and of
    // the text read back can take off. That distance never grows with i,
    // a multiple of D being one of D / 10 too, so a halving search skips
    // those trials. A float's trial reads back rounded to a float, and can
    // pass from further.
    int lo = 0;
    for (int hi = 9; !single && lo < hi;) {
        int mid = (lo + hi) / 2;
        uint64_t D = pow10[static_cast<size_t>(9 - mid)], r = F % D;
        if (r >= 3 && D - r >= 3) lo = mid + 1;
        else hi = mid;
    }
    // The trial at i decimals: |x| 10^i = q + (r + f) / D, D = 10^(9 - i),
    // rounded half to even, as fixed_digits() rounds it.
    for (int i = lo; i <= 9; ++i) {
        uint64_t D = pow10[static_cast<size_t>(9 - i)], q = F / D, r = F % D;
        bool up;
        if (i == 9) up = frac > 0 || (frac == 0 && (q & 1));
        else up = r > D / 2 || (r == D / 2 && (frac > -2 || (q & 1)));
        q += up;
        double back = std::copysign(static_cast<double>(q) / static_cast<double>(pow10[static_cast<size_t>(i)]), x);
        if (single) back = static_cast<float>(back);
        if (std::fabs(x - back) < 1e-9) {
            *decimals = i;
            *digits = q;
            return true;
        }
    }
    *decimals = 10;
    return true;
}

#else

size_t put_whole(char *, double) { return 0; }

bool fewest_fixed(double, bool, int *, uint64_t *) { return false; }

#endif

// fewest() for the g letter of a double, the trials decided in integers:
// trial p keeps p of the shortest digits m, and reads back within 1e-9
// where the digits dropped, gap units of m's last place, are worth less.
// Only where that worth lies within a hair of 1e-9 (a double's rounding of
// x and of the trial's value, each within 2^-52 of x) does the trial read
// back as the definition has it. Returns -1 where a tie of the digits is
// not settled or m's place is past 10^+-22, and the trials run one by one.
// *d: the digits "%.<decimals>g" writes, n 10^e with no trailing zero
// (0 for zero), where *known; only a tie at ten digits leaves them unknown.
//   2.4: 24e-1, p 1 drops 4e-1: off; p 2 keeps all: 1, 24e-1.
//   1234567.891: no p to 9 serves: 10, 1234567891e-3.
int general_trials(double x, decimal *shortest_digits, decimal *d, bool *known) {
    static constexpr auto tens = [] {
        std::array<double, 45> t{};
        double v = 1;
        for (size_t k = 22; k < 45; ++k) t[k] = v, v *= 10;
        v = 10;
        for (size_t k = 22; k-- > 0;) t[k] = 1 / v, v *= 10;  // within a unit in the last place
        return t;
    }();
    double a = std::fabs(x);
    *known = true;
    if (a == 0) {
        *d = {0, 0};
        return 0;
    }
    decimal m = *shortest_digits = shortest(a);
    if (m.e < -22 || m.e > 22) return -1;
    int nd = digit_count(m.m);
    double place = tens[static_cast<size_t>(m.e + 22)], hair = a * 0x1p-50;
    double over = 1e-9 * (1 + 0x1p-20) + hair, under = 1e-9 * (1 - 0x1p-20) - hair;
    // The units m lies from the nearest multiple of 10^drop, which every
    // trial that keeps fewer digits rounds to: the dropped digits' worth.
    auto gap_of = [&](int p) {
        uint64_t unit = pow10[static_cast<size_t>(nd - p)], r = m.m % unit;
        return static_cast<double>(r < unit - r ? r : unit - r) * place;
    };
    // That worth never grows with p, a multiple of 10^drop being one of
    // 10^(drop - 1) too: the trials that surely fail come first, and a
    // halving search finds the first that may not. hi = nd keeps all
    // digits; 10 stands for none of the nine.
    int lo = 1, hi = nd < 10 ? nd : 10;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (gap_of(mid) > over) lo = mid + 1;
        else hi = mid;
    }
    for (int p = lo; p <= 9; ++p) {
        if (p >= nd) {
            *d = m;
            return p == 1 ? 0 : p;  // "%.0g" is "%.1g"
        }
        uint64_t n;
        int e;
        if (!round_to(a, m, nd - p, &n, &e)) return -1;
        double worth = gap_of(p);
        if (worth > over) continue;
        if (!(worth < under) && !(std::fabs(x - std::copysign(read_decimal(n, e), x)) < 1e-9)) continue;
        for (; n % 10 == 0; n /= 10) ++e;  // 2.96 to 2 digits: 30e-1 -> 3e0
        *d = {n, e};
        return p == 1 ? 0 : p;
    }
    // "%.10g": the shortest digits, rounded to ten where there are more.
    uint64_t n = m.m;
    int e = m.e;
    if (nd > 10 && !round_to(a, m, nd - 10, &n, &e)) *known = false;
    for (; *known && n % 10 == 0; n /= 10) ++e;
    *d = {n, e};
    return 10;
}

// The same, its digits as found holds them.
static int fewest_general(double x, found *f) {
    decimal m, d;
    bool known;
    int decimals = general_trials(x, &m, &d, &known);
    if (decimals < 0 || !f || !known) return decimals;
    f->ok = true;
    if (d.m == 0) {
        f->n = 1, f->d[0] = '0', f->exp = 0;
    } else {
        f->n = static_cast<int>(put_digits(f->d, d.m));
        f->exp = d.e + f->n - 1;
    }
    return decimals;
}

// The trials of the definition, "%.<i><letter>" read back, for i from 0 to
// 9, come from one exact digit string: x's shortest digits rounded where
// each trial rounds. In fixed form the digits of a value that fits 64 bits
// come faster still from its integer. With found, the digits of the trial
// that served are given back, so that the text needs no second conversion.
int fewest(double x, bool single, char letter, found *f) {
    if (f) f->ok = false;
    if (!std::isfinite(x)) return 10;  // inf - inf is no number: no trial reproduces it
    bool fixed = letter == 'f' || letter == 'F', sci = letter == 'e' || letter == 'E';
    int quick;
    uint64_t quick_digits;
    if (fixed && fewest_fixed(x, single, &quick, &quick_digits)) return quick;
    if (!fixed && !sci && !single && (quick = fewest_general(x, f)) >= 0) return quick;
    double a = std::fabs(x);
    decimal m{};  // the shortest digits, as one integer: nd of them, the first at 10^top
    int nd = 0, top = 0;
    bool have = false;
    char buf[float_chars + 1];
    for (int i = 0; i <= 9; ++i) {
        uint64_t n = 0;
        int e = 0;
        bool known = false;
        double back;
        if (i == 1 && !fixed && !sci) continue;  // "%.0g" is "%.1g", which failed
        if (fixed && fixed_digits(x, i, &n) && n <= uint64_t{1} << 53) {
            // The fixed text of n / 10^i reads back as that one exact quotient.
            back = static_cast<double>(n) / static_cast<double>(pow10[static_cast<size_t>(i)]);
        } else if (a == 0) {
            back = 0;
            known = true;
        } else {
            if (!have) m = shortest(a), nd = digit_count(m.m), top = m.e + nd - 1, have = true;
            int p = fixed ? top + 1 + i : sci ? i + 1 : std::max(i, 1);
            if (p >= nd) back = a, known = true, n = 0;
            else if (p >= 1 ? round_to(a, m, nd - p, &n, &e) : rounded(digits_of(a), p, &n, &e))
                back = read_decimal(n, e), known = true;
            else back = std::fabs(read_back(buf, put_float(buf, a, letter, i)));
        }
        back = std::copysign(back, x);
        if (single) back = static_cast<float>(back);
        if (!(std::fabs(x - back) < 1e-9)) continue;
        if (f && known) {
            // The digits: the shortest's where none were dropped, else n's.
            f->ok = true;
            if (a == 0) {
                f->n = 1, f->d[0] = '0', f->exp = 0;
            } else if (n == 0) {
                f->n = static_cast<int>(put_digits(f->d, m.m));
                f->exp = top;
            } else {
                f->n = static_cast<int>(put_digits(f->d, n));
                f->exp = e + f->n - 1;
            }
        }
        return i;
    }
    return 10;
}

// "%.<p>g" from the digits that fewest found: fixed where the exponent lies
// in [-4, p), else with an exponent of at least two digits, and no
// trailing zeros.
//   "24", 0, p 2 -> "2.4"    "12", 4, p 2 -> "1.2e+04"    "1", -5 -> "1e-05"
size_t put_general(char *out, bool neg, const found &f, int p, bool upper) {
    int nd = f.n;
    while (nd > 1 && f.d[nd - 1] == '0') --nd;
    char *o = out;
    if (neg) *o++ = '-';
    int x = f.exp;
    if (f.d[0] == '0') nd = 1, x = 0;
    if (x < -4 || x >= (p ? p : 1)) {
        *o++ = f.d[0];
        if (nd > 1) {
            *o++ = '.';
            for (int i = 1; i < nd; ++i) *o++ = f.d[i];
        }
        *o++ = upper ? 'E' : 'e';
        *o++ = x < 0 ? '-' : '+';
        int ax = x < 0 ? -x : x;
        if (ax < 10) *o++ = '0';
        o = std::to_chars(o, o + 4, ax).ptr;
    } else if (x >= 0) {
        for (int i = 0; i <= x; ++i) *o++ = i < nd ? f.d[i] : '0';
        if (nd > x + 1) {
            *o++ = '.';
            for (int i = x + 1; i < nd; ++i) *o++ = f.d[i];
        }
    } else {
        *o++ = '0';
        *o++ = '.';
        for (int i = 0; i < -x - 1; ++i) *o++ = '0';
        for (int i = 0; i < nd; ++i) *o++ = f.d[i];
    }
    return static_cast<size_t>(o - out);
}

}  // namespace prompt_impl
