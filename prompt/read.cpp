// Reading numbers: the C library's number routines held to the C locale's
// "." whatever locale the host program has set.
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#ifndef _WIN32
#include <locale.h>
#endif

#include "internal.h"

namespace prompt_impl {

// A host program's setlocale or uselocale must not stop strtod at the
// ".", and the library must not change the locale the host sees, in any
// thread: numbers are read with a C locale of the library's own, made
// once (POSIX), or without any locale (Windows, and POSIX where no C
// locale could be made).

// Reads the number s begins with as strtod reads it in the C locale,
// without any locale: the number is rewritten without its point, which
// alone of its characters depends on the locale, "2.5e3" as "25e2" and
// "0x1.8p1" as "0x18p-3", and read by read(), which reads that text alike
// in every locale. *end is set in the caller's text.
template <class T, class F>
T without_point(const char *s, char **end, F read) {
    auto digit = [](char ch, bool hex) {
        return (ch >= '0' && ch <= '9') || (hex && ((ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F')));
    };
    const char *p = s;
    while (*p && std::strchr(" \t\n\v\f\r", *p)) ++p;
    const char *sign = p;
    p += *p == '-' || *p == '+';
    bool hex = p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && (digit(p[2], true) || (p[2] == '.' && digit(p[3], true)));
    const char *body = p + 2 * hex, *q = body;
    size_t ints = 0, fracs = 0;
    while (digit(*q, hex)) ++q, ++ints;
    const char *point = q;
    if (*q == '.')
        for (++q; digit(*q, hex); ++q) ++fracs;
    if (ints + fracs == 0) {  // inf, nan or no number at all; ",5" is none in C
        char *e = const_cast<char *>(sign);
        T v = std::strchr("iInN", *p) ? read(sign, &e) : 0;
        if (end) *end = e == sign ? const_cast<char *>(s) : e;
        return e == sign ? 0 : v;
    }
    const char *mant_end = q;
    long long exp = 0;
    char mark = hex ? 'p' : 'e';
    if ((*q | 0x20) == mark) {
        const char *e = q + 1;
        bool neg = *e == '-';
        e += *e == '-' || *e == '+';
        if (*e >= '0' && *e <= '9') {
            for (; *e >= '0' && *e <= '9'; ++e) exp = std::min(exp * 10 + (*e - '0'), 1LL << 40);
            if (neg) exp = -exp;
            q = e;
        }
    }
    exp -= static_cast<long long>(fracs) * (hex ? 4 : 1);
    size_t n = static_cast<size_t>(mant_end - sign) + 32;
    char local[128], *buf = n <= sizeof local ? local : static_cast<char *>(std::malloc(n));
    if (!buf) {
        if (end) *end = const_cast<char *>(s);
        return 0;
    }
    char *o = buf;
    for (const char *c = sign; c < mant_end; ++c)
        if (c != point) *o++ = *c;
    *o++ = mark;
    *std::to_chars(o, buf + n - 1, exp).ptr = 0;
    T v = read(buf, nullptr);
    if (buf != local) std::free(buf);
    if (end) *end = const_cast<char *>(q);
    return v;
}

#ifdef _WIN32

// mingw-w64's strtod caps a written exponent at 19999 (gdtoa does, for
// 16-bit ints), so that "2", 39999 zeros and "e-39999" reads as inf and a
// 20,000-digit number as ten times itself; and the C runtime has no locale
// of a thread's own that the library could use without setting it. So
// answers are read by std::from_chars, which reads every digit and knows
// no locale, on the text without its point.

// What from_chars gives for a text of digits and an exponent, as strtod
// gives it: a value beyond the range falls to an infinity, or to zero, by
// the side its exponent says.
template <class T>
T read_digits(const char *s, char **end) {
    const char *num = s + (*s == '-' || *s == '+'), *last = num + std::strlen(num);
    bool hex = num[0] == '0' && (num[1] == 'x' || num[1] == 'X');
    T v = 0;
    std::from_chars_result r = hex ? std::from_chars(num + 2, last, v, std::chars_format::hex)
                                   : std::from_chars(num, last, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // No digit but zeros reads as zero; the text has no point, so the
        // digits and the exponent give the side.
        const char *p = num + 2 * hex, *mark = std::strpbrk(p, hex ? "pP" : "eE");
        long long digits = (mark ? mark : last) - p, exp = mark ? std::strtoll(mark + 1, nullptr, 10) : 0;
        while (digits > 0 && *p == '0') ++p, --digits;
        v = (hex ? 4 * digits : digits) + exp > 0 ? std::numeric_limits<T>::infinity() : T(0);
    } else if (r.ec != std::errc()) {
        r.ptr = s;
        v = 0;
    }
    if (end) *end = const_cast<char *>(r.ptr);
    return *s == '-' ? -v : v;
}

double c_strtod(const char *s, char **end) { return without_point<double>(s, end, read_digits<double>); }
float c_strtof(const char *s, char **end) { return without_point<float>(s, end, read_digits<float>); }

#else

// Made on first use. Threads that race to make it each make one, and all
// but the first to publish free theirs: a guarded static would do the same
// but brings the C++ runtime's guard, and its exceptions, into the program.
static locale_t c_locale() {
    static std::atomic<locale_t> made{nullptr};
    locale_t c = made.load(std::memory_order_acquire);
    if (c) return c;
    locale_t mine = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (mine && !made.compare_exchange_strong(c, mine, std::memory_order_acq_rel)) {
        freelocale(mine);
        return c;
    }
    return mine;
}

// Whether s holds no number at all, as strtod would find: after the
// blanks it skips, no character a number starts with. An empty answer,
// which takes the default, is the most common, and it needs no locale.
static bool no_number(const char *s, char **end) {
    const char *p = s;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    char ch = *p;
    if ((ch >= '0' && ch <= '9') || ch == '.' || ch == '+' || ch == '-' || ch == 'i' || ch == 'I' || ch == 'n' ||
        ch == 'N')
        return false;
    if (end) *end = const_cast<char *>(s);
    return true;
}

// Without a C locale (newlocale refused it) a null locale must not reach
// strtod_l: the text without its point goes to strtod.
double c_strtod(const char *s, char **end) {
    if (no_number(s, end)) return 0;
    locale_t c = c_locale();
    return c ? strtod_l(s, end, c) : without_point<double>(s, end, [](const char *t, char **e) { return std::strtod(t, e); });
}

float c_strtof(const char *s, char **end) {
    if (no_number(s, end)) return 0;
    locale_t c = c_locale();
    return c ? strtof_l(s, end, c) : without_point<float>(s, end, [](const char *t, char **e) { return std::strtof(t, e); });
}

#endif

}  // namespace prompt_impl
