// Display: fewest decimals, and one value written after its label.
#include <algorithm>
#include <charconv>
#include <cstdio>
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

// Formats the conversion alone, with the library's own formatter; the
// text around it is written as it stands. False when the heap refuses
// room for a text past the local buffer.
static bool fmt_conv(text *t, const conv &c, const void *value, int code) {
    static_assert(sizeof(scratch) < 8192, "on the stack");
    scratch s;
    char ch = code == FT_C ? load<char>(value) : 0;
    piece p = code == FT_S  ? format_text(c, static_cast<const char *>(value))
              : code == FT_C ? format_char(c, &ch)
              : code < FT_F  ? format_int(c, int_of(value, code), &s)
                             : format_float(c, value_of(value, code), &s);
    size_t n = laid_size(c, p);
    if (!text_reserve(t, n)) return false;
    t->n = lay_out(t->p, c, p);
    return true;
}

// Printf literal text: "%%" stands for "%". Appended to o, or written
// with put() when o is null; returns the length.
static size_t lit(sv s, char *o, long *count) {
    if (s.empty()) return 0;
    size_t n = 0;
    for (size_t i; (i = s.find("%%")) != sv::npos; s.remove_prefix(i + 2)) {
        if (o) std::memcpy(o + n, s.data(), i + 1);
        else put(first(s, i + 1), count);
        n += i + 1;
    }
    if (o) std::memcpy(o + n, s.data(), s.size());
    else put(s, count);
    return n + s.size();
}

static int error_line() { return std::puts("vpr ERROR") < 0 ? -1 : 0; }

// Hex, octal and hex-float digits are written as the C library writes
// them: commas and powers of ten belong to decimal numbers only.
static bool decimal_letter(char letter) {
    return letter != 'o' && letter != 'x' && letter != 'X' && letter != 'a' && letter != 'A';
}

// Holds standard output's lock over several writes, so that another
// thread's line never comes between them.
static void lock_out() {
#ifdef _WIN32
    _lock_file(stdout);
#else
    flockfile(stdout);
#endif
}
static void unlock_out() {
#ifdef _WIN32
    _unlock_file(stdout);
#else
    funlockfile(stdout);
#endif
}

// Writes the label's " = " part (not counted), the text before the
// number, the number, its exponent, the text after it and a newline,
// returning the number of characters written but the label's, or -1.
// One write where it fits the stack; past that, the pieces under the
// stream's lock, which other threads' writes wait for: one line either way.
static long write_value(sv name, sv pre, sv num, sv exp, sv post, bool newline) {
    size_t head = name.empty() ? 0 : name.size() + 3;
    size_t total = head + pre.size() + num.size() + exp.size() + post.size() + newline;
    long count = 0;
    char line[512];
    if (total > sizeof line) {
        lock_out();
        if (head) {
            put(name, &count);
            put(" = ", &count);
            count = count < 0 ? -1 : 0;
        }
        lit(pre, nullptr, &count);
        put(num, &count);
        put(exp, &count);
        lit(post, nullptr, &count);
        if (newline) put("\n", &count);
        unlock_out();
        return count;
    }
    char *o = line;
    if (head) {
        std::memcpy(o, name.data(), name.size());
        std::memcpy(o + name.size(), " = ", 3);
        o += head;
    }
    o += lit(pre, o, nullptr);
    o = static_cast<char *>(std::memcpy(o, num.data(), num.size())) + num.size();
    for (char ch : exp) *o++ = ch;
    o += lit(post, o, nullptr);
    if (newline) *o++ = '\n';
    size_t n = static_cast<size_t>(o - line);
    return std::fwrite(line, 1, n, stdout) == n ? static_cast<long>(n - head) : -1;
}

// The integer specifiers most callers write, "d", "ld", "hu" and the like:
// a length and d, i or u, with no flags, width or text around them.
static bool plain_int(sv s, conv *c) {
    size_t n = s.size();
    if (n == 0 || n > 3 || (s[n - 1] != 'd' && s[n - 1] != 'i' && s[n - 1] != 'u')) return false;
    sv len = first(s, n - 1);
    c->len = len.empty() ? 0 : len == "h" ? 'h' : len == "hh" ? 'H' : len == "l" ? 'l' : len == "ll" ? 'q' : 1;
    c->letter = s[n - 1];
    return c->len != 1;
}

// Writes such an integer, grouped for every kind but the 8-bit ones: the
// path of every integer prompt's default, past the directive's parsing
// and layout.
static int plain(sv name, const conv &c, int64_t v, bool grouped) {
    scratch sc;
    piece p = format_int(c, v, &sc);
    char num[48];  // a sign, 20 digits and their commas
    char *o = num;
    for (size_t i = 0; i < p.nprefix; ++i) *o++ = p.prefix[i];
    for (size_t i = 0; i < p.nbody; ++i) {
        if (grouped && i && (p.nbody - i) % 3 == 0) *o++ = ',';
        *o++ = p.body[i];
    }
    return static_cast<int>(write_value(name, {}, sv(num, static_cast<size_t>(o - num)), {}, {}, false));
}

// ---- the common paths ----
//
// Most calls are "ld", "lf" and the like, with a unit or a newline after
// the letter: they are written here from the value's digits straight into
// the line, past the formatter, as the general path below would write
// them.

// n's digits ending at end, a comma before every third where grouped;
// returns where they start.
//   1234567 -> "1,234,567"
static char *digits_back(char *end, uint64_t n, bool grouped) {
    const char *pairs = digit_pairs;
    char *o = end;
    if (!grouped) {
        for (; n >= 100; n /= 100) o -= 2, std::memcpy(o, pairs + 2 * (n % 100), 2);
        if (n >= 10) o -= 2, std::memcpy(o, pairs + 2 * n, 2);
        else *--o = static_cast<char>('0' + n);
        return o;
    }
    for (; n >= 1000; n /= 1000) {
        unsigned g = static_cast<unsigned>(n % 1000);
        o -= 4;
        o[0] = ',';
        o[1] = static_cast<char>('0' + g / 100);
        std::memcpy(o + 2, pairs + 2 * (g % 100), 2);
    }
    if (n >= 100) o -= 3, o[0] = static_cast<char>('0' + n / 100), std::memcpy(o + 1, pairs + 2 * (n % 100), 2);
    else if (n >= 10) o -= 2, std::memcpy(o, pairs + 2 * n, 2);
    else *--o = static_cast<char>('0' + n);
    return o;
}

// n 10^-decimals and its sign, grouped, ending at end; returns where its
// text starts. decimals at most 19.
//   24, 1 -> "2.4"    5, 3 -> "0.005"    1234567891, 3 -> "1,234,567.891"
static char *fixed_back(char *end, uint64_t n, int decimals, bool neg) {
    char *o = end;
    if (decimals) {
        int k = decimals;
        for (; k >= 2; k -= 2, n /= 100) o -= 2, std::memcpy(o, digit_pairs + 2 * (n % 100), 2);
        if (k) *--o = static_cast<char>('0' + n % 10), n /= 10;
        *--o = '.';
    }
    o = digits_back(o, n, true);
    if (neg) *--o = '-';
    return o;
}

// The label's " = ", the number and the text after it, in one write, as
// write_value() writes them; *done false where the line would pass its
// buffer, and the general path writes it. num has 16 bytes readable.
[[gnu::always_inline]] inline long write_short(sv name, const char *num, size_t nnum, const char *post, size_t npost, bool newline, bool *done) {
    size_t head = name.empty() ? 0 : name.size() + 3, n = head + nnum + npost + newline;
    // The line's 512 bytes, and room past them for the 16-byte move below,
    // which may start up to 511 bytes in.
    constexpr size_t most = 512;
    char line[most + 16];
    *done = n <= most;
    if (!*done) return -1;
    if (head) {
        std::memcpy(line, name.data(), name.size());
        std::memcpy(line + name.size(), " = ", 3);
    }
    // A number and its unit are a few bytes: one 16-byte move (num has 16
    // readable bytes) and a loop beat memcpy's call.
    char *o = line + head;
    if (nnum <= 16) std::memcpy(o, num, 16);
    else std::memcpy(o, num, nnum);
    o += nnum;
    for (size_t k = 0; k < npost; ++k) *o++ = post[k];
    if (newline) line[n - 1] = '\n';
    return std::fwrite(line, 1, n, stdout) == n ? static_cast<long>(n - head) : -1;
}

// A length and d, i or u, and text after them that names no other kind:
// "ld", "d\n", "lu rpm". The value is the kind's, unchanged by the length,
// which is at least as wide.
static bool quick_int(sv name, const void *value, sv s, int code, long *count) {
    size_t i = 0;
    int expect = 0;
    if (i < s.size() && (s[i] == 'h' || s[i] == 'l')) {
        expect = s[i] == 'h' ? -2 : 2;
        i += i + 1 < s.size() && s[i + 1] == s[i] ? 2 : 1;
    }
    if (i >= s.size() || (s[i] != 'd' && s[i] != 'i' && s[i] != 'u')) return false;
    expect += s[i] == 'u' ? FT_U : FT_D;
    if (expect != code) return false;
    int64_t v = int_of(value, code);
    char num[48];
    char *end = num + 32, *o = digits_back(end, v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v), code >= FT_D);
    if (v < 0) *--o = '-';
    bool done;
    *count = write_short(name, o, static_cast<size_t>(end - o), s.data() + i + 1, s.size() - i - 1, false, &done);
    return done;
}

// A finite value for the f letter, with whatever comes before the
// letter (it is ignored, the decimals being ndec's, but a newline there
// ends the line) and text after it with no exponent's letter: "lf",
// "lf\n", "8.3lf mm".
static bool quick_fixed(sv name, double x, bool single, sv s, size_t at, bool newline, long *count) {
    if (s[at] != 'f' || has(from(s, at + 1), "eE")) return false;
    if (!std::isfinite(x)) return false;
    int decimals;
    uint64_t n;
    sv post = from(s, at + 1);
    bool done;
    bool quick = fewest_fixed(x, single, &decimals, &n);
    // No trial served (1/3): ten decimals, from the same exact product.
    if (quick && decimals == 10) quick = fixed_digits(x, 10, &n);
    if (!quick) {
        // 6.02e23 or 299792458, a whole number: "%.0f" reads back as itself,
        // its digits exact; 1e-30: the trials one by one, and printf's text.
        char big[grouped_cap(float_chars + 10) + 16];
        char *o = big + std::signbit(x);
        big[0] = '-';
        size_t whole = put_whole(o, std::fabs(x));
        size_t len = group(big, whole ? static_cast<size_t>(o - big) + whole : put_float(big, x, 'f', fewest(x, single, 'f')));
        *count = write_short(name, big, len, post.data(), post.size(), newline && !has(post, "\n"), &done);
        return done;
    }
    char num[64];
    char *end = num + 48, *o = fixed_back(end, n, decimals, std::signbit(x));
    *count = write_short(name, o, static_cast<size_t>(end - o), post.data(), post.size(), newline && !has(post, "\n"), &done);
    return done;
}

// Every other call: the formatter for a directive with "%", the trials'
// text for the other floating forms, the engineering form. Kept out of
// line, so that the common paths do not pay for its frame.
// trials: the fewest decimals for g, where a common path found them already.
struct trials {
    found f;
    int decimals;
    bool known;
};
static int general(sv name, const void *value, sv s, int code, const traits &tr, const trials &g);

// The g letter of a finite double, from the digits its trials found in
// integers: their fixed text where "%g" writes one, else the engineering
// form that replaces the exponent's. False where the trials must run one
// by one, and the general path writes it.
//   0.0123 -> 123e-4 -> "0.0123"    6.02214076e23 -> "602.214076 E21"
static bool quick_general_double(sv name, double x, sv post, bool newline, long *count) {
    decimal m, d;
    bool known;
    int decimals = general_trials(x, &m, &d, &known);
    if (decimals < 0 || !known) return false;
    int top = d.m ? d.e + digit_count(d.m) - 1 : 0;  // the first digit's place
    char num[grouped_cap(float_chars + 10) + 16];
    char *end = num + 48, *o;
    if (top >= -4 && top < (decimals ? decimals : 1)) {
        // Below 10^10, with 13 decimals at most: 1e-4 to ten digits is
        // 0.0001234567891.
        uint64_t n = d.m;
        for (int k = 0; k < d.e; ++k) n *= 10;
        o = fixed_back(end, n, d.e < 0 ? -d.e : 0, std::signbit(x));
    } else {
        // A mantissa has three digits at most before its point: no comma.
        size_t len;
        int e;
        if (!eng_shortest(x, m, num, &len, &e)) e = eng(x, false, num, &len);
        o = num, end = num + len;
        *end++ = ' ', *end++ = 'E';
        if (e < 0) *end++ = '-';
        char *digits = digits_back(num + sizeof num, static_cast<uint64_t>(e < 0 ? -e : e), false);
        end = std::copy(digits, num + sizeof num, end);
    }
    bool done;
    *count = write_short(name, o, static_cast<size_t>(end - o), post.data(), post.size(), newline && !has(post, "\n"), &done);
    return done;
}

// The same for the g letter of a float, where the fewest decimals' digits are known
// and their text has no exponent: "lg", "lg\n", "g kPa".
// Where it cannot, *g keeps the trials for the general path.
static bool quick_general(sv name, double x, bool single, sv s, size_t at, bool newline, trials *g, long *count) {
    if (s[at] != 'g' || has(from(s, at + 1), "eE") || !std::isfinite(x)) return false;
    if (!single) return quick_general_double(name, x, from(s, at + 1), newline, count);
    found &f = g->f;
    int decimals = g->decimals = fewest(x, single, 'g', &f);
    g->known = true;
    char num[float_chars + 64];
    if (!f.ok || decimals > 9) return false;
    size_t n = put_general(num, std::signbit(x), f, decimals, false);
    if (has(sv(num, n), "e")) return false;
    n = group(num, n);
    sv post = from(s, at + 1);
    bool done;
    *count = write_short(name, num, n, post.data(), post.size(), newline && !has(post, "\n"), &done);
    return done;
}

// The kind of the plain specifiers most calls are, at a glance, or -1:
// a length and d, i or u ("d", "ld", "lu"), or an optional l or L and f
// or g ("lf", "g"), with a newline after them or not: what classify()
// would find, with no "%" and no newline before the letter. *at: where
// the letter stands.
static int plain_kind(const char *spec, size_t *at) {
    if (!spec) return -1;
    const char *p = spec;
    int kind = 0;
    if (*p == 'f' || *p == 'g' || ((*p == 'l' || *p == 'L') && (p[1] == 'f' || p[1] == 'g'))) {
        kind = *p == 'l' || *p == 'L' ? FT_LF : FT_F;
        p += kind == FT_LF;
    } else {
        if (*p == 'l' || *p == 'h') kind = *p == 'l' ? 2 : -2, p += p[1] == *p ? 2 : 1;
        if (*p != 'd' && *p != 'i' && *p != 'u') return -1;
        kind += *p == 'u' ? FT_U : FT_D;
    }
    if (p[1] && (p[1] != '\n' || p[2])) return -1;
    *at = static_cast<size_t>(p - spec);
    return kind;
}

// vpr() for those, out of line so that neither path pays for the other's
// frame; false where the line would not fit, or a value needs the general
// path (an infinity, 1e30), which then writes it.
[[gnu::noinline]] static bool plain_call(const char *label, const void *value, int code, const char *spec, size_t at,
                                         int *ret) {
    sv name = label && *label ? sv(label) : sv();
    const char *post = spec + at + 1;
    size_t npost = *post != 0;
    long n = -1;
    bool done;
    if (code >= FT_F) {
        sv s(spec, at + 1 + npost);
        double x = value_of(value, code);
        if (spec[at] == 'f') {
            done = quick_fixed(name, x, code == FT_F, s, at, false, &n);
        } else if (code == FT_LF) {
            done = std::isfinite(x) && quick_general_double(name, x, sv(post, npost), false, &n);
        } else {
            trials g{};
            done = quick_general(name, x, true, s, at, false, &g, &n);
        }
        *ret = static_cast<int>(n);
        return done;
    }
    int64_t v = int_of(value, code);
    char num[48];
    char *end = num + 32, *o = digits_back(end, v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v), code >= FT_D);
    if (v < 0) *--o = '-';
    n = write_short(name, o, static_cast<size_t>(end - o), post, npost, false, &done);
    *ret = static_cast<int>(n);
    return done;
}

int vpr(const char *label, const void *value, const char *spec) {
    size_t at;
    int plain_code = plain_kind(spec, &at), ret;
    if (plain_code >= 0 && plain_call(label, value, plain_code, spec, at, &ret)) return ret;
    traits tr;
    int code = classify(spec, &tr);
    if (code < 0 || code > 9) return error_line();
    sv s(spec, tr.len);
    sv name = label && *label ? sv(label) : sv();
    long quick;
    if (!tr.pct && code < FT_F && code >= FT_HD && quick_int(name, value, s, code, &quick)) return static_cast<int>(quick);
    if (!tr.pct && code >= FT_F) {
        // The first of eEfFgG, which classify() found there.
        size_t at = static_cast<size_t>(std::find_if(s.begin(), s.end(), [](char ch) { return float_letter(sv(&ch, 1)); }) - s.begin());
        double x = value_of(value, code);
        if (quick_fixed(name, x, code == FT_F, s, at, tr.newline, &quick)) return static_cast<int>(quick);
        trials g{};
        if (quick_general(name, x, code == FT_F, s, at, tr.newline, &g, &quick)) return static_cast<int>(quick);
        return general(name, value, s, code, tr, g);
    }
    static constexpr trials none{};
    return general(name, value, s, code, tr, none);
}

static int general(sv name, const void *value, sv s, int code, const traits &tr, const trials &g) {
    bool pct = tr.pct;
    if (!pct && code >= FT_HD && code < FT_F) {
        conv c{};
        c.width = c.prec = -1;
        if (plain_int(s, &c)) return plain(name, c, int_of(value, code), code >= FT_D);
    }

    text t;
    text_init(&t);
    conv c{};
    bool ok = true, floating = code >= FT_F, rewrite = false;
    double x = floating ? value_of(value, code) : 0;
    if (floating && !pct) {
        // "8.3lf m" -> "%.1lf m" for 2.4: the decimals are ndec's.
        char letter = float_letter(s);
        c.pre = {};
        c.post = from(s, s.find(letter) + 1);
        c.letter = letter;
        // The e form of a finite value holds an exponent, so it is
        // rewritten in engineering form from the value: no trial text.
        rewrite = (letter == 'e' || letter == 'E') && std::isfinite(x);
        if (letter == 'g' || letter == 'G') {
            // The text from the digits the trials found, where they know them.
            found f = g.f;
            int i = g.known ? g.decimals : fewest(x, code == FT_F, letter, &f);
            t.n = f.ok ? put_general(t.p, std::signbit(x), f, i, letter == 'G') : put_float(t.p, x, letter, i);
        } else if (!rewrite) {
            t.n = put_float(t.p, x, letter, fewest(x, code == FT_F, letter));
        }
    } else {
        ok = split(s, !pct, &c) && takes(c, code);
        // An e conversion of a finite value, or one with an exponent's
        // letter around it, is rewritten in engineering form below, its
        // text unused: it is not formatted where it would fit the local
        // buffer, and so could not have failed.
        bool replaced = ok && floating && std::isfinite(x) && decimal_letter(c.letter) && c.width <= 256 && c.prec <= 256 &&
                        (c.letter == 'e' || c.letter == 'E' || has(c.pre, "eE") || has(c.post, "eE"));
        if (ok && replaced) rewrite = true;
        else ok = ok && fmt_conv(&t, c, value, code);
    }
    // A character is written as a C text: the NUL character is no text,
    // and its field's blanks stay, on either side: "%-5c" of NUL is four
    // blanks, as "%5c" is.
    if (ok && code == FT_C) t.n = static_cast<size_t>(std::remove(t.p, t.p + t.n, '\0') - t.p);
    // The engineering form keeps the text around the conversion; the
    // grouping then sees only the number (here the mantissa).
    char exp[8] = "";
    if (ok && floating && decimal_letter(c.letter) && std::isfinite(x) &&
        (rewrite || has(c.pre, "eE") || has(sv(t.p, t.n), "eE") || has(c.post, "eE"))) {
        int e = eng(x, code == FT_F, t.p, &t.n);
        std::memcpy(exp, " E", 2);
        *std::to_chars(exp + 2, exp + sizeof exp - 1, e).ptr = 0;
    }
    if (ok && code >= FT_D && decimal_letter(c.letter)) t.n = group(t.p, t.n);
    sv num(t.p, t.n);

    long count = 0;
    if (!ok) {
        count = error_line();
    } else {
        bool newline = tr.newline && !has(c.pre, "\n") && !has(num, "\n") && !has(c.post, "\n");
        count = write_value(name, c.pre, num, exp, c.post, newline);
    }
    text_free(&t);
    return static_cast<int>(count);
}
