// Classifying a specifier: its kind, and the one conversion it holds.
#include <array>
#include <cstring>

#include "internal.h"
#include "prompt.h"

using namespace prompt_impl;

namespace prompt_impl {

// What each character is to a specifier, as bits, from one table: a
// lookup where strchr would scan a set.
enum : uint16_t {
    K_C = 1, K_S = 2, K_DI = 4, K_U = 8, K_FL = 16, K_H = 32, K_L = 64,  // the kind's letters
    K_PCT = 128, K_NL = 256,                                             // "%" and a newline
    K_FLAG = 512, K_DIGIT = 1024, K_LEN = 2048, K_LETTER = 4096,         // a conversion's parts
    K_ALT = 8192, K_FLOATING = 16384, K_INTEGER = 32768,                 // letters "#" serves, floating, integer
};

constexpr auto classes = [] {
    std::array<uint16_t, 256> t{};
    auto mark = [&](const char *set, uint16_t bit) {
        for (; *set; ++set) t[static_cast<unsigned char>(*set)] |= bit;
    };
    mark("c", K_C);
    mark("s", K_S);
    mark("di", K_DI);
    mark("u", K_U);
    mark("eEfFgG", K_FL);
    mark("h", K_H);
    mark("lL", K_L);
    mark("%", K_PCT);
    mark("\n", K_NL);
    mark("-+ #0'", K_FLAG);
    mark("0123456789", K_DIGIT);
    mark("hljztL", K_LEN);
    mark("diouxXeEfFgGaAcs", K_LETTER);
    mark("oxXaAeEfFgG", K_ALT);
    mark("eEfFgGaA", K_FLOATING);
    mark("diouxX", K_INTEGER);
    return t;
}();

static uint16_t class_of(char ch) { return classes[static_cast<unsigned char>(ch)]; }

int8_t classify(const char *spec, traits *t) {
    unsigned seen = 0;
    const char *p = spec ? spec : "";
    for (; *p; ++p) seen |= class_of(*p);
    t->len = static_cast<size_t>(p - (spec ? spec : ""));
    t->pct = seen & K_PCT;
    t->newline = seen & K_NL;
    int code;
    if (seen & K_C) {
        code = FT_C;
    } else if (seen & K_S) {
        code = FT_S;
    } else {
        code = seen & K_FL ? FT_F : seen & K_U ? FT_U : seen & K_DI ? FT_D : -1;
        if (seen & K_H) code -= 2;
        if (seen & K_L) code += code == FT_F ? 1 : 2;
        if (code < 0) std::puts("cf ERROR");
    }
    return static_cast<int8_t>(code);
}

}  // namespace prompt_impl

// The kind is found from letters anywhere in the text, a unit after the
// conversion included, so "lf cm" is a character: callers rely on this
// order of tests, odd as it is. A "c" decides at once, then an "s".
int8_t cf(const char *spec) {
    traits t;
    return classify(spec, &t);
}

namespace prompt_impl {

char float_letter(sv spec) {
    for (char ch : spec)
        if (class_of(ch) & K_FL) return ch;
    return 0;
}

// Reads a width or precision; false past max_field.
static bool field(sv s, size_t &i, int *v) {
    *v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        *v = *v * 10 + (s[i++] - '0');
        if (*v > max_field) return false;
    }
    return true;
}

// Whether C defines flag f for conversion letter: "#" only for the
// alternative forms, "0" only for numbers; anything else is undefined
// behaviour in printf, and the "'" flag is dropped because the library's
// own grouping is the only one (the C library's would follow the host).
static bool defined_flag(char f, char letter) {
    if (f == '\'') return false;
    if (f == '#') return class_of(letter) & K_ALT;
    if (f == '0') return letter != 'c' && letter != 's';
    return true;
}

// Parses the conversion that starts at s[i], just after its "%", keeping
// only what was understood and is defined for its letter, so that the
// formatter never meets what C leaves undefined: "%--++08.3lf" is minus,
// plus, width 8, precision 3, l, f.
static bool body(sv s, size_t &i, conv *c) {
    auto at = [&](size_t k) { return k < s.size() ? s[k] : '\0'; };
    char flags[8];
    size_t nflags = 0;
    for (; class_of(at(i)) & K_FLAG && at(i); ++i)
        if (!std::memchr(flags, s[i], nflags)) flags[nflags++] = s[i];
    c->width = c->prec = -1;
    if ((class_of(at(i)) & K_DIGIT) && at(i) != '0' && !field(s, i, &c->width)) return false;
    if (at(i) == '.' && !field(s, ++i, &c->prec)) return false;

    sv rest = from(s, i);
    c->len = 0;
    if (rest.starts_with("hh") || rest.starts_with("ll")) {
        c->len = rest[0] == 'h' ? 'H' : 'q';
        i += 2;
    } else if (class_of(at(i)) & K_LEN) {
        c->len = s[i++];
    }
    // n, p, %, *, $ and the rest are refused here.
    if (!(class_of(at(i)) & K_LETTER)) return false;
    c->letter = s[i++];
    c->minus = c->plus = c->space = c->hash = c->zero = false;
    for (size_t k = 0; k < nflags; ++k) {
        if (!defined_flag(flags[k], c->letter)) continue;
        switch (flags[k]) {
        case '-': c->minus = true; break;
        case '+': c->plus = true; break;
        case ' ': c->space = true; break;
        case '#': c->hash = true; break;
        default: c->zero = true; break;
        }
    }
    if (c->letter == 'c') c->prec = -1;  // a precision is undefined for c
    return true;
}

bool split(sv d, bool implicit, conv *c) {
    size_t i = 0;
    if (implicit) {
        if (!body(d, i, c)) return false;
        c->pre = {};
        c->post = from(d, i);
        return c->post.find('%') == sv::npos;
    }
    bool found = false;
    while ((i = d.find('%', i)) != sv::npos) {
        if (i + 1 < d.size() && d[i + 1] == '%') {
            i += 2;
            continue;
        }
        if (found) return false;
        size_t start = i++;
        if (!body(d, i, c)) return false;
        c->pre = first(d, start);
        c->post = from(d, i);
        found = true;
    }
    return found;
}

bool takes(const conv &c, int code) {
    switch (code) {
    case FT_C: return c.letter == 'c' && !c.len;
    case FT_S: return c.letter == 's' && !c.len;
    case FT_F:
    case FT_LF: return (class_of(c.letter) & K_FLOATING) && (!c.len || c.len == 'l' || c.len == 'L');
    default: return (class_of(c.letter) & K_INTEGER) && c.len != 'L';
    }
}

}  // namespace prompt_impl
