// Display: fewest decimals, and one value written after its label.
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "internal.h"
#include "prompt.h"

using namespace prompt_impl;

namespace prompt_impl {

void text_free(text *t) { std::free(t->heap); }

bool text_reserve(text *t, size_t n) {
    size_t need = grouped_cap(n);
    if (need <= t->cap) return true;
    char *p = static_cast<char *>(std::realloc(t->heap, need));
    if (!p) return false;
    t->p = t->heap = p;
    t->cap = need;
    return true;
}

// 10^0 to 10^19, every power of ten that fits 64 bits.
constexpr auto pow10 = [] {
    std::array<uint64_t, 20> t{};
    for (uint64_t i = 0, v = 1; i < t.size(); ++i, v *= 10) t[i] = v;
    return t;
}();

// |x| * 10^prec rounded half to even, as printf rounds it: exact, because
// x is m * 2^e with m below 2^53 and m * 10^prec fits 128 bits. False when
// the result does not fit 64 bits (or x is not finite).
static bool fixed_digits(double x, int prec, uint64_t *n) {
    __extension__ using u128 = unsigned __int128;
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    int biased = static_cast<int>(bits >> 52 & 0x7ff);
    if (biased == 0x7ff || prec < 0 || prec > 19) return false;
    uint64_t m = bits & ((uint64_t{1} << 52) - 1);
    int e = biased ? biased - 1075 : -1074;
    if (biased) m |= uint64_t{1} << 52;
    u128 p = static_cast<u128>(m) * pow10[prec];  // below 2^117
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

// 24, 1 -> "2.4"   5, 3 -> "0.005"   7, 0 -> "7"
static size_t put_fixed(char *out, bool neg, uint64_t n, int prec) {
    char digits[24];
    size_t len = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
    size_t need = static_cast<size_t>(prec) + 1, lead = len < need ? need - len : 0;
    char *o = out;
    if (neg) *o++ = '-';
    for (size_t i = 0; i < lead + len; ++i) {
        if (prec && i == lead + len - static_cast<size_t>(prec)) *o++ = '.';
        *o++ = i < lead ? '0' : digits[i - lead];
    }
    return static_cast<size_t>(o - out);
}

// Exactly printf's digits for a given precision, in the C locale.
// std::to_chars gives them several times faster than snprintf; the fixed
// form of a value that fits 64 bits comes faster still from its integer.
size_t put_float(char *out, double x, char letter, int prec) {
    uint64_t n;
    if ((letter == 'f' || letter == 'F') && fixed_digits(x, prec, &n)) return put_fixed(out, std::signbit(x), n, prec);
    auto fmt = letter == 'e' || letter == 'E'   ? std::chars_format::scientific
               : letter == 'g' || letter == 'G' ? std::chars_format::general
                                                : std::chars_format::fixed;
    char *end = std::to_chars(out, out + float_chars, x, fmt, prec).ptr;
    if (letter >= 'A' && letter <= 'Z')  // 1.5e+12 -> 1.5E+12, inf -> INF
        for (char *p = out; p < end; ++p)
            if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    return static_cast<size_t>(end - out);
}

void put(sv s, long *count) {
    if (*count < 0 || s.empty()) return;
    if (std::fwrite(s.data(), 1, s.size(), stdout) != s.size()) *count = -1;
    else *count += static_cast<long>(s.size());
}

}  // namespace prompt_impl

// Reads a number that put_float wrote back as strtod would, fast for the
// short texts that ndec tries. When the digits form an integer of at most
// 2^53 and the power of ten is at most 10^22, both are exact doubles and one
// IEEE product or quotient rounds exactly as strtod does (Clinger's fast
// path). Anything else goes to strtod. std::from_chars would do as well but
// brings the C++ exception runtime into the program, and its start-up cost.
static double read_back(char *p, size_t n) {
#if FLT_EVAL_METHOD == 0
    // 1e0 to 1e22, the powers of ten that doubles hold exactly.
    static constexpr auto tens = [] {
        std::array<double, 23> t{};
        double v = 1;
        for (double &x : t) x = v, v *= 10;
        return t;
    }();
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
    if (s == end && m <= (uint64_t{1} << 53) && (m == 0 || (exp >= -22 && exp <= 22))) {
        double v = static_cast<double>(m);
        v = exp < 0 ? v / tens[-exp] : v * tens[exp];
        return neg ? -v : v;
    }
#endif
    p[n] = 0;
    return std::strtod(p, nullptr);
}

template <class T>
static T load(const void *p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A floating kind's value: a float for FT_F, a double for every other code.
static double value_of(const void *value, int code) {
    return code == FT_F ? load<float>(value) : load<double>(value);
}

namespace prompt_impl {

int fewest(double x, bool single, char letter) {
    bool fixed = letter == 'f' || letter == 'F';
    char buf[float_chars + 1];
    for (int i = 0; i <= 9; ++i) {
        // The fixed text of n / 10^i reads back as that one exact quotient.
        uint64_t n;
        double back = fixed && fixed_digits(x, i, &n) && n <= uint64_t{1} << 53
                          ? std::copysign(static_cast<double>(n) / static_cast<double>(pow10[i]), x)
                          : read_back(buf, put_float(buf, x, letter, i));
        if (single) back = static_cast<float>(back);
        if (std::fabs(x - back) < 1e-9) return i;
    }
    return 10;
}

}  // namespace prompt_impl

int ndec(const void *value, const char *spec) {
    int code = cf(spec);
    char letter = float_letter(spec ? spec : "");
    return fewest(value_of(value, code), code == FT_F, letter ? letter : 'f');
}

template <class T>
static bool fmt_one(text *t, const char *dir, T v) {
    int n = std::snprintf(t->p, t->cap, dir, v);
    if (n < 0) return false;
    if (grouped_cap(n) > t->cap) {
        if (!text_reserve(t, n)) return false;
        std::snprintf(t->p, t->cap, dir, v);
    }
    t->n = static_cast<size_t>(n);
    return true;
}

// Hands the integer v to the formatter as exactly the type that the
// conversion's length and letter consume.
static bool fmt_int(text *t, const conv &c, int64_t v) {
    bool sgn = c.letter == 'd' || c.letter == 'i';
    auto go = [&](auto s, auto u) { return sgn ? fmt_one(t, c.dir, s) : fmt_one(t, c.dir, u); };
    using ssz = std::make_signed_t<size_t>;
    using upd = std::make_unsigned_t<ptrdiff_t>;
    switch (c.len) {
    case 'l': return go(static_cast<long>(v), static_cast<unsigned long>(v));
    case 'q': return go(static_cast<long long>(v), static_cast<unsigned long long>(v));
    case 'j': return go(static_cast<intmax_t>(v), static_cast<uintmax_t>(v));
    case 'z': return go(static_cast<ssz>(v), static_cast<size_t>(v));
    case 't': return go(static_cast<ptrdiff_t>(v), static_cast<upd>(v));
    default: return go(static_cast<int>(v), static_cast<unsigned>(v));
    }
}

// The value of an integer or character kind, widened as the kind says.
static int64_t int_of(const void *value, int code) {
    switch (code) {
    case FT_C: return load<char>(value);
    case FT_HD: return load<int8_t>(value);
    case FT_HU: return load<uint8_t>(value);
    case FT_D: return load<int16_t>(value);
    case FT_U: return load<uint16_t>(value);
    case FT_LD: return load<int32_t>(value);
    default: return load<uint32_t>(value);
    }
}

// Formats the conversion alone; the text around it is written as it stands.
static bool fmt_conv(text *t, const conv &c, const void *value, int code) {
    if (code == FT_S) return fmt_one(t, c.dir, static_cast<const char *>(value));
    if (code < FT_F) return fmt_int(t, c, int_of(value, code));
    double x = value_of(value, code);
    return c.len == 'L' ? fmt_one(t, c.dir, static_cast<long double>(x)) : fmt_one(t, c.dir, x);
}

// Writes printf literal text: "%%" stands for "%".
static void put_lit(sv s, long *count) {
    for (size_t i; (i = s.find("%%")) != sv::npos; s.remove_prefix(i + 2)) put(first(s, i + 1), count);
    put(s, count);
}

static int error_line() { return std::puts("vpr ERROR") < 0 ? -1 : 0; }

int vpr(const char *label, const void *value, const char *spec) {
    int code = cf(spec);
    if (code < 0 || code > 9) return error_line();
    sv s = spec;
    bool pct = has(s, "%");

    text t;
    text_init(&t);
    conv c;
    bool ok = true, floating = code >= FT_F;
    double x = floating ? value_of(value, code) : 0;
    if (floating && !pct) {
        // "8.3lf m" -> "%.1lf m" for 2.4: the decimals are ndec's.
        char letter = float_letter(s);
        c.pre = {};
        c.post = from(s, s.find(letter) + 1);
        t.n = put_float(t.p, x, letter, fewest(x, code == FT_F, letter));
    } else {
        ok = split(s, !pct, &c) && takes(c, code) && fmt_conv(&t, c, value, code);
    }
    // The engineering form keeps the text around the conversion; the
    // grouping then sees only the number (here the mantissa).
    char exp[8] = "";
    if (ok && floating) {
        if (std::isfinite(x) && (has(c.pre, "eE") || has(sv(t.p, t.n), "eE") || has(c.post, "eE"))) {
            int e = eng(x, code == FT_F, t.p, &t.n);
            std::memcpy(exp, " E", 2);
            *std::to_chars(exp + 2, exp + sizeof exp - 1, e).ptr = 0;
        }
    }
    if (ok && code >= FT_D) t.n = group(t.p, t.n);
    sv num(t.p, t.n);

    long count = 0;
    if (!ok) {
        count = error_line();
    } else {
        if (label && *label) {
            put(label, &count);
            put(" = ", &count);
            count = count < 0 ? -1 : 0;
        }
        put_lit(c.pre, &count);
        put(num, &count);
        put(exp, &count);
        put_lit(c.post, &count);
        if (has(s, "\n") && !has(c.pre, "\n") && !has(num, "\n") && !has(c.post, "\n")) put("\n", &count);
    }
    text_free(&t);
    return static_cast<int>(count);
}
