// Classifying a specifier: its kind, and the one conversion it holds.
#include <charconv>
#include <cstring>

#include "internal.h"
#include "prompt.h"

using namespace prompt_impl;

// The kind is found from letters anywhere in the text, a unit after the
// conversion included, so "lf cm" is a character: callers rely on this
// order of tests, odd as it is.
int8_t cf(const char *spec) {
    bool c = false, s = false, di = false, u = false, fl = false, h = false, l = false;
    for (const char *p = spec ? spec : ""; *p; ++p) {
        switch (*p) {
        case 'c': c = true; break;
        case 's': s = true; break;
        case 'd': case 'i': di = true; break;
        case 'u': u = true; break;
        case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': fl = true; break;
        case 'h': h = true; break;
        case 'l': case 'L': l = true; break;
        default: break;
        }
    }
    if (c) return FT_C;
    if (s) return FT_S;
    int code = fl ? FT_F : u ? FT_U : di ? FT_D : -1;
    if (h) code -= 2;
    if (l) code += code == FT_F ? 1 : 2;
    if (code < 0) std::puts("cf ERROR");
    return static_cast<int8_t>(code);
}

namespace prompt_impl {

static bool in(const char *set, char ch) { return ch && std::strchr(set, ch); }

char float_letter(sv spec) {
    for (char ch : spec)
        if (in("eEfFgG", ch)) return ch;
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
    if (f == '#') return in("oxXaAeEfFgG", letter);
    if (f == '0') return !in("cs", letter);
    return true;
}

// Parses the conversion that starts at s[i], just after its "%", and
// rebuilds it in canonical form so that nothing of the caller's text but
// what was understood, and is defined for its letter, reaches the
// formatter: "%--++08.3lf" -> "%-+0.3lf".
static bool body(sv s, size_t &i, conv *c) {
    auto at = [&](size_t k) { return k < s.size() ? s[k] : '\0'; };
    char flags[8];
    size_t nflags = 0;
    for (; in("-+ #0'", at(i)); ++i)
        if (!std::memchr(flags, s[i], nflags)) flags[nflags++] = s[i];
    int width = -1, prec = -1;
    if (in("123456789", at(i)) && !field(s, i, &width)) return false;
    if (at(i) == '.' && !field(s, ++i, &prec)) return false;

    sv rest = from(s, i);
    c->len = 0;
    if (rest.starts_with("hh") || rest.starts_with("ll")) {
        c->len = rest[0] == 'h' ? 'H' : 'q';
        i += 2;
    } else if (in("hljztL", at(i))) {
        c->len = s[i++];
    }
    // n, p, %, *, $ and the rest are refused here.
    if (!in("diouxXeEfFgGaAcs", at(i))) return false;
    c->letter = s[i++];

    char *o = c->dir;
    *o++ = '%';
    for (size_t k = 0; k < nflags; ++k)
        if (defined_flag(flags[k], c->letter)) *o++ = flags[k];
    if (width >= 0) o = std::to_chars(o, o + 4, width).ptr;
    if (prec >= 0 && c->letter != 'c') {  // a precision is undefined for c
        *o++ = '.';
        o = std::to_chars(o, o + 4, prec).ptr;
    }
    if (c->len == 'H' || c->len == 'q') {
        char twice = c->len == 'H' ? 'h' : 'l';
        *o++ = twice;
        *o++ = twice;
    } else if (c->len) {
        *o++ = c->len;
    }
    *o++ = c->letter;
    *o = 0;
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
    case FT_LF: return in("eEfFgGaA", c.letter) && (!c.len || c.len == 'l' || c.len == 'L');
    default: return in("diouxX", c.letter) && c.len != 'L';
    }
}

}  // namespace prompt_impl
