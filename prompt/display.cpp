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

void put(sv s, long *count) {
    if (*count < 0 || s.empty()) return;
    if (std::fwrite(s.data(), 1, s.size(), stdout) != s.size()) *count = -1;
    else *count += static_cast<long>(s.size());
}

}  // namespace prompt_impl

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

int ndec(const void *value, const char *spec) {
    int code = cf(spec);
    char letter = float_letter(spec ? spec : "");
    return fewest(value_of(value, code), code == FT_F, letter ? letter : 'f');
}

// The directive was rebuilt from what split() understood, never taken
// from the caller as it stands, and takes exactly one T.
template <class T>
static bool fmt_one(text *t, const char *dir, T v) {
    int n = c_snprintf(t->p, t->cap, dir, v);
    if (n < 0) return false;
    if (grouped_cap(static_cast<size_t>(n)) > t->cap) {
        if (!text_reserve(t, static_cast<size_t>(n))) return false;
        c_snprintf(t->p, t->cap, dir, v);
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

// Hex, octal and hex-float digits are written as the C library writes
// them: commas and powers of ten belong to decimal numbers only.
static bool decimal(char letter) { return !std::strchr("oxXaA", letter); }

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
        c.letter = letter;
        t.n = put_float(t.p, x, letter, fewest(x, code == FT_F, letter));
    } else {
        ok = split(s, !pct, &c) && takes(c, code) && fmt_conv(&t, c, value, code);
    }
    // A character is written as a C text: the NUL character is no text.
    if (ok && code == FT_C) t.n = strnlen(t.p, t.n);
    // The engineering form keeps the text around the conversion; the
    // grouping then sees only the number (here the mantissa).
    char exp[8] = "";
    if (ok && floating && decimal(c.letter)) {
        if (std::isfinite(x) && (has(c.pre, "eE") || has(sv(t.p, t.n), "eE") || has(c.post, "eE"))) {
            int e = eng(x, code == FT_F, t.p, &t.n);
            std::memcpy(exp, " E", 2);
            *std::to_chars(exp + 2, exp + sizeof exp - 1, e).ptr = 0;
        }
    }
    if (ok && code >= FT_D && decimal(c.letter)) t.n = group(t.p, t.n);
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
