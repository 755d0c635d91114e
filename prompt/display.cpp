// Display: fewest decimals, and one value written after its label.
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

// std::to_chars gives exactly printf's digits for a given precision, several
// times faster, and is never touched by the locale.
size_t put_float(char *out, double x, char letter, int prec) {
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

// Reads a decimal text back as strtod would. from_chars is the fast road;
// it refuses results out of range, where strtod's infinity or zero counts.
static double read_back(char *p, size_t n) {
    double v;
    auto r = std::from_chars(p, p + n, v);
    if (r.ec == std::errc()) return v;
    p[n] = 0;
    return std::strtod(p, nullptr);
}

static double value_of(const void *value, int code) {
    if (code == FT_F) {
        float f;
        std::memcpy(&f, value, sizeof f);
        return f;
    }
    double d;
    std::memcpy(&d, value, sizeof d);
    return d;
}

int ndec(const void *value, const char *spec) {
    int code = cf(spec);
    double x = value_of(value, code);
    char letter = float_letter(spec ? spec : "");
    if (!letter) letter = 'f';
    char buf[float_chars + 1];
    for (int i = 0; i <= 9; ++i) {
        double back = read_back(buf, put_float(buf, x, letter, i));
        if (code == FT_F) back = static_cast<float>(back);
        if (std::fabs(x - back) < 1e-9) return i;
    }
    return 10;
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

template <class T>
static T load(const void *p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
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
    for (size_t i; (i = s.find("%%")) != sv::npos; s.remove_prefix(i + 2)) put(s.substr(0, i + 1), count);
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
    bool ok = true;
    if (code >= FT_F && !pct) {
        // "8.3lf m" -> "%.1lf m" for 2.4: the decimals are ndec's.
        char letter = float_letter(s);
        c.pre = {};
        c.post = s.substr(s.find(letter) + 1);
        t.n = put_float(t.p, value_of(value, code), letter, ndec(value, spec));
    } else {
        ok = split(s, !pct, &c) && takes(c, code) && fmt_conv(&t, c, value, code);
    }
    // The engineering form keeps the text around the conversion; the
    // grouping then sees only the number (here the mantissa).
    char exp[8] = "";
    if (ok && code >= FT_F) {
        double x = value_of(value, code);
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
