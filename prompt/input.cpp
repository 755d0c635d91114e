// Input: one prompt line, one answer line, one value left in the variable.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "internal.h"
#include "prompt.h"

using namespace prompt_impl;

namespace {

// One answer line without its line end, cut at its first NUL byte as a C
// text would be. Only the first `keep` bytes are held; the rest of the line
// is read and dropped, so the next prompt starts on the next line.
struct line {
    char *p;
    size_t n, cap;
    char *heap;
    bool lost;  // the heap refused: the answer cannot be used
    char local[128];
};

bool grow(line *l) {
    size_t cap = l->cap * 2;
    char *p = static_cast<char *>(std::realloc(l->heap, cap));
    if (!p) return false;
    if (!l->heap) std::memcpy(p, l->local, l->n);
    l->p = l->heap = p;
    l->cap = cap;
    return true;
}

void read_line(line *l, size_t keep) {
    l->p = l->local;
    l->n = 0;
    l->cap = sizeof l->local;
    l->heap = nullptr;
    l->lost = false;
    bool cut = false;
    for (int ch; (ch = std::getc(stdin)) != EOF && ch != '\n';) {
        cut = cut || ch == 0 || l->n == keep;
        if (cut || l->lost) continue;
        if (l->n + 1 == l->cap && !grow(l)) {
            l->lost = true;
            continue;
        }
        l->p[l->n++] = static_cast<char>(ch);
    }
    l->p[l->n] = 0;
}

void out(sv s) {
    long n = 0;
    put(s, &n);
}

// A C text: its length by a loop, not strlen, whose lookup by the dynamic
// linker would cost a dialogue's start more than all its prompts. (The
// limit keeps compilers from making the loop a strlen call again.)
void out(const char *s) {
    size_t n = 0;
    while (n < PTRDIFF_MAX && s[n]) ++n;
    out(sv(s, n));
}

// scanf's decimal integer: blanks, an optional sign, the longest run of
// digits. Kept modulo 2^64, which holds the low bits of every width, so a
// number of any length wraps exactly as the narrower read would.
bool scan_int(const char *p, uint64_t *v) {
    while (*p && std::strchr(" \t\n\v\f\r", *p)) ++p;
    bool neg = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (*p < '0' || *p > '9') return false;
    uint64_t u = 0;
    for (; *p >= '0' && *p <= '9'; ++p) u = u * 10 + static_cast<uint64_t>(*p - '0');
    *v = neg ? 0 - u : u;
    return true;
}

// Truncates toward zero. NaN and values beyond the 64-bit range, whose
// conversion C++ leaves undefined, give 0 and the nearest end.
int64_t trunc64(double d) {
    if (d != d) return 0;
    if (d >= 9223372036854775808.0) return INT64_MAX;
    if (d < -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(d);
}

constexpr size_t widths[] = {1, 0, 1, 1, 2, 2, 4, 4, 4, 8};

// Copies a variable of n bytes (1, 2, 4 or 8), each width a move of its
// own rather than a call of memcpy.
void store(void *value, const void *from, size_t n) {
    switch (n) {
    case 1: std::memcpy(value, from, 1); break;
    case 2: std::memcpy(value, from, 2); break;
    case 4: std::memcpy(value, from, 4); break;
    default: std::memcpy(value, from, 8); break;
    }
}

// Stores the low bits of u at the variable's width.
void store_int(void *value, int code, uint64_t u) {
    uint8_t b = static_cast<uint8_t>(u);
    uint16_t h = static_cast<uint16_t>(u);
    uint32_t w = static_cast<uint32_t>(u);
    size_t n = widths[code];
    std::memcpy(value, n == 1 ? static_cast<void *>(&b) : n == 2 ? static_cast<void *>(&h) : &w, n);
}

// Parses the answer into the variable; false when it yields no value.
bool parse(const line &l, int code, void *value) {
    if (l.lost) return false;
    char *end;
    switch (code) {
    case FT_C:
        if (!l.n) return false;
        std::memcpy(value, l.p, 1);
        return true;
    case FT_F: {
        float f = c_strtof(l.p, &end);
        if (end == l.p) return false;
        std::memcpy(value, &f, sizeof f);
        return true;
    }
    case FT_LF: {
        double d = c_strtod(l.p, &end);
        if (end == l.p) return false;
        std::memcpy(value, &d, sizeof d);
        return true;
    }
    default: {
        uint64_t u;
        if (!scan_int(l.p, &u)) return false;
        store_int(value, code, u);
        return true;
    }
    }
}

}  // namespace

void vin(const char *prompt, void *value, const char *spec, double dflt, const char *units) {
    // The cause of the first write of this call that fails goes back to
    // the caller in errno: reading the answer may set errno again.
    bool failed = std::ferror(stdout);
    int cause = 0;
    auto check = [&] {
        if (!failed && !cause && std::ferror(stdout)) cause = errno ? errno : EIO;
    };
    auto done = [&] {
        if (cause) errno = cause;
    };
    out(prompt ? prompt : "");
    out(" [");
    check();
    int code = cf(spec);
    line l;
    if (code == FT_S) {
        char *txt = static_cast<char *>(value);
        out(txt);
        out("] ? ");
        std::fflush(stdout);
        check();
        read_line(&l, 39);
        if (l.n) {
            std::memcpy(txt, l.p, l.n);
            txt[l.n] = 0;
        }
        std::free(l.heap);
        return done();
    }
    if (code < 0 || code > 9) {
        std::puts("VIN ERROR");
        check();
        return done();
    }

    // The default at the variable's width: shown, and stored when the
    // answer yields nothing.
    alignas(double) unsigned char dv[8];
    if (code == FT_F) {
        float f = static_cast<float>(dflt);  // beyond float's range: an infinity
        std::memcpy(dv, &f, sizeof f);
    } else if (code == FT_LF) {
        std::memcpy(dv, &dflt, sizeof dflt);
    } else {
        store_int(dv, code, static_cast<uint64_t>(trunc64(dflt)));
    }
    vpr("", dv, spec);
    check();
    if (units && *units) {
        out(" ");
        out(units);
    }
    out("] ? ");
    std::fflush(stdout);
    check();

    read_line(&l, code == FT_C ? 1 : SIZE_MAX);
    if (!parse(l, code, value)) store(value, dv, widths[code]);
    std::free(l.heap);
    done();
}
