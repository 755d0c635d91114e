// The command line. Stricter than the dialogue on purpose: a script's typo
// must become a usage error, never a number.
#include "args.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "shortest_of.h"

namespace {

// The options that take a dimension, and the slot each fills.
struct dim_option {
    const char *name;
    dim slot;
};
constexpr dim_option dims[] = {
    {"--length", LENGTH}, {"--radius", RADIUS}, {"--height", HEIGHT}, {"--diameter", DIAMETER}, {"--stroke", RADIUS},
};

// The message, from a literal format of this file: the user's text only
// ever arrives as an argument.
__attribute__((format(printf, 2, 3))) bool fail(usage_error *e, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(e->text, sizeof e->text, fmt, ap);
    va_end(ap);
    return false;
}

// A value shown in a message: at most 60 characters of it, cut on a whole
// UTF-8 character, with control characters escaped so that the message
// stays one line: "a\nb" shows as a\nb.
struct shown {
    char text[64];
};
shown show(const char *v) {
    shown s;
    size_t n = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(v); *p;) {
        char esc[8];
        size_t len = 0;
        if (*p < 0x20 || *p == 0x7f) {
            const char *named = *p == '\n' ? "\\n" : *p == '\t' ? "\\t" : *p == '\r' ? "\\r" : nullptr;
            len = named ? std::strlen(std::strcpy(esc, named))
                        : static_cast<size_t>(std::snprintf(esc, sizeof esc, "\\x%02x", *p));
            ++p;
        } else {
            // A whole character: its lead byte and the continuation bytes
            // that follow it.
            const unsigned char *q = p + 1;
            while (*q >= 0x80 && *q < 0xc0 && q - p < 4) ++q;
            len = static_cast<size_t>(q - p);
            std::memcpy(esc, p, len);
            p = q;
        }
        if (n + len > 60) break;
        std::memcpy(s.text + n, esc, len);
        n += len;
    }
    s.text[n] = 0;
    return s;
}

}  // namespace

namespace {

// Whether a plain decimal's text, with no "+" and no exponent, is what the
// shortest conversion writes for its value: no zero that could go, a point
// only before digits that end in one not 0, and at most 15 significant
// digits, which no other decimal of as few digits shares a double with;
// then the shorter of the fixed and exponent forms is the fixed one.
//   "131", "38.5", "0.001", "-0" are; "1.50", "00.5", ".5", "5.",
//   "0.0001" ("1e-04"), "12000000" ("1.2e+07") are not.
// The digits: whole ones from begin, then fraction ones after a point.
// *longer: of 16 or 17 digits with a point, in that form; they are the
// shortest where the value's shortest digits are these.
bool shortest_text(const char *begin, long whole, long fraction, bool point, bool *longer) {
    const char *end = begin + whole + point + fraction;
    if (whole == 0 || (point && (fraction == 0 || end[-1] == '0'))) return false;
    long n, sci;  // digits once zeros go, and the exponent of the first
    if (*begin == '0') {
        if (whole > 1) return false;
        if (!point) return true;  // "0"
        long zeros = 0;
        while (zeros < fraction && begin[2 + zeros] == '0') ++zeros;
        n = fraction - zeros;
        sci = -zeros - 1;
    } else {
        n = whole + fraction;
        sci = whole - 1;
        if (!point)
            for (const char *q = end - 1; *q == '0'; --q) --n;
    }
    if (n > 17 || (n > 15 && !point)) return false;
    long e = sci - n + 1;
    long fixed_len = e >= 0 ? n + e : sci >= 0 ? n + 1 : 1 - sci + n;
    long sci_len = n + (n > 1) + 2 + (sci <= -100 || sci >= 100 ? 3 : 2);
    if (n > 15) return *longer = fixed_len <= sci_len, false;
    return fixed_len <= sci_len;
}

}  // namespace

namespace {

// The run of digits at p, up to end, appended to *w: *w 10^n plus their
// value. Eight at a time while eight bytes can be read, before readable.
// Returns where the run stops.
//   "3206770192912," -> 32067701, then 92912, at ","
[[gnu::always_inline]] inline const char *digit_run(const char *p, const char *end, const char *readable, uint64_t *w) {
    static constexpr uint64_t tens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    while (std::endian::native == std::endian::little && readable - p >= 8) {
        uint64_t x;
        std::memcpy(&x, p, 8);
        x ^= 0x3030303030303030;
        uint64_t stray = strays(x);
        long n = std::min<long>(stray ? std::countr_zero(stray) / 8 : 8, end - p);
        if (n == 0) return p;
        *w = *w * tens[n] + eight_digits(x << 8 * (8 - n));
        p += n;
        if (n < 8) return p;
    }
    for (; p < end && static_cast<unsigned>(*p - '0') < 10; ++p) *w = *w * 10 + static_cast<unsigned>(*p - '0');
    return p;
}

// Powers of ten a double holds exactly.
constexpr double exact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A decimal's digits as one integer, and how many stood before and after
// its point.
struct digits {
    uint64_t w;
    long whole, fraction;
    bool point;
};

// *v = n.w 10^scale, and *shortest: whether its text at begin is the
// value's shortest (plain: no exponent, no "+"). False where
// neither fast way reads it; strtod then does.
// *d = w 10^scale, correctly rounded, as strtod's result is, and
// *clinger: whether by Clinger's fast path, where w and 10^|scale| are
// both exact doubles and the one product or quotient is. Else by the
// 128-bit power of ten, of 17 digits and more; false where that cannot.
inline bool value_of(uint64_t w, long scale, double *d, bool *clinger) {
    *d = static_cast<double>(w);
    *clinger = w <= uint64_t{1} << 53 && scale >= -22 && scale <= 22;
    if (*clinger) {
        double p = exact[scale < 0 ? -scale : scale];
        *d = scale < 0 ? *d / p : *d * p;
        return true;
    }
    return prompt_impl::from_decimal(w, static_cast<int>(scale), d);
}

bool settle(const char *begin, digits n, long scale, bool neg, bool plain, double *v, bool *shortest) {
    double d;
    bool clinger;
    if (!value_of(n.w, scale, &d, &clinger)) return false;
    *v = neg ? -d : d;
    // Past 2^53 an integer's text may not be the double's exact digits,
    // which its fixed form writes: 61266735498524900 is ...896. 16 or 17
    // digits, as other programs write them, are the shortest where no
    // fewer read back as the same double: 546.3206770192912 is.
    if (shortest) {
        bool longer = false;
        *shortest = plain && shortest_text(begin, n.whole, n.fraction, n.point, &longer) && (clinger || n.point);
        if (longer) {
            prompt_impl::decimal s = prompt_impl::shortest_of(std::fabs(d));
            *shortest = s.m == n.w && s.e == scale;
        }
    }
    return true;
}

// scan_decimal() character by character, for the numbers that do not end
// within one word, or have an exponent. Out of line, so that the common
// case does not pay for its frame.
[[gnu::noinline]] const char *scan_long(const char *p, const char *end, double *v, bool *shortest,
                                        const char *readable) {
    auto digit = [](char ch) { return static_cast<unsigned>(ch - '0') < 10; };
    bool neg = *p == '-', sign = neg || *p == '+';
    const char *begin = p += sign, *dot = nullptr;
    // The digits as one integer w, and the point's place.
    uint64_t w = 0;
    p = digit_run(p, end, readable, &w);
    if (p < end && *p == '.') p = digit_run((dot = p) + 1, end, readable, &w);
    bool point = dot;
    long whole = (point ? dot : p) - begin, fraction = point ? p - dot - 1 : 0;
    if (whole + fraction == 0) return nullptr;  // no digit: ".", "-", ""
    if (whole + fraction > 19) {
        // Past 19 digits w has wrapped, unless leading zeros made them.
        long zeros = 0;
        for (const char *q = begin; q < p && (*q == '0' || *q == '.'); ++q) zeros += *q == '0';
        if (whole + fraction - zeros > 19) return nullptr;
    }
    long scale = -fraction;
    bool exponent = p < end && (*p == 'e' || *p == 'E');
    if (exponent) {
        bool eneg = ++p < end && *p == '-';
        p += p < end && (*p == '-' || *p == '+');
        const char *first = p;
        long e = 0;
        for (; p < end && digit(*p) && e < 1000; ++p) e = e * 10 + (*p - '0');
        if (p == first) return nullptr;
        scale += eneg ? -e : e;
    }
    digits n{w, whole, fraction, point};
    return settle(begin, n, scale, neg, !exponent && !(sign && !neg), v, shortest) ? p : nullptr;
}

}  // namespace

// "546.3206770192912": one to seven whole digits, a point and up to 16
// more, that end before end, read from the words at begin, after it and
// 8 bytes on; readable - begin is 25 or more. nullptr where the text is
// none such, for scan_long() to read.
const char *scan_fraction(const char *begin, const char *end, bool neg, bool plain, double *v, bool *shortest) {
    static constexpr uint64_t tens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    uint64_t x, f1, f2;
    std::memcpy(&x, begin, 8);
    x ^= 0x3030303030303030;
    uint64_t stray = strays(x);
    int whole = stray ? std::countr_zero(stray) / 8 : 0;
    if (whole == 0 || (x >> (8 * whole) & 0xff) != ('.' ^ '0')) return nullptr;
    const char *f = begin + whole + 1;
    std::memcpy(&f1, f, 8);
    f1 ^= 0x3030303030303030;
    uint64_t s1 = strays(f1);
    int n1 = s1 ? std::countr_zero(s1) / 8 : 8, n2 = 0;
    if (!s1) {
        std::memcpy(&f2, f + 8, 8);
        f2 ^= 0x3030303030303030;
        uint64_t s2 = strays(f2);
        n2 = s2 ? std::countr_zero(s2) / 8 : 8;
    }
    int fraction = n1 + n2;
    const char *stop = f + fraction;
    if (n1 == 0 || n2 == 8 || whole + fraction > 19 || stop > end || (stop < end && (*stop == 'e' || *stop == 'E'))) return nullptr;
    uint64_t w = eight_digits(x << 8 * (8 - whole)) * tens[n1] + eight_digits(f1 << 8 * (8 - n1));
    if (n2) w = w * tens[n2] + eight_digits(f2 << 8 * (8 - n2));
    digits n{w, whole, fraction, true};
    // Its form is the shortest's where no zero could go: then 15 digits
    // are, and 16 or 17 are where the value's shortest digits are these.
    if (shortest && plain && *begin != '0' && stop[-1] != '0' && whole + fraction <= 17) {
        if (!settle(begin, n, -fraction, neg, false, v, nullptr)) return nullptr;
        *shortest = whole + fraction <= 15;
        if (!*shortest) {
            prompt_impl::decimal d = prompt_impl::shortest_of(std::fabs(*v));
            *shortest = d.m == w && d.e == -fraction;
        }
        return stop;
    }
    if (shortest) return settle(begin, n, -fraction, neg, plain, v, shortest) ? stop : nullptr;
    // Its value alone, without settle()'s call.
    double d;
    bool clinger;
    if (!value_of(w, -fraction, &d, &clinger)) return nullptr;
    *v = neg ? -d : d;
    return stop;
}

const char *scan_decimal(const char *p, const char *end, double *v, bool *shortest, const char *readable) {
    if (p == end) return nullptr;
    // Most numbers, "330.912": from one word, where eight bytes can be read
    // and the number ends within them with no exponent. Its 7 digits at
    // most are an exact double, and 10^fraction too.
    bool neg = *p == '-', sign = neg || *p == '+';
    const char *begin = p + sign;
    uint64_t w;
    long whole, fraction;
    bool point;
    // A number that goes on past its eighth byte, as 16 or 17 digits do,
    // from three words; the one word cannot hold it.
    if (std::endian::native == std::endian::little && readable && readable - begin >= 25 &&
        (static_cast<unsigned>(begin[7] - '0') < 10 || begin[7] == '.'))
        if (const char *stop = scan_fraction(begin, end, neg, !(sign && !neg), v, shortest)) return stop;
    if (std::endian::native == std::endian::little && (readable ? readable : end) - begin >= 8 &&
        word_digits(begin, &w, &whole, &fraction, &point) && whole + point + fraction <= end - begin) {
        const char *stop = begin + whole + point + fraction;
        if (stop == end || (*stop != 'e' && *stop != 'E')) {
            double d = static_cast<double>(w) / exact[fraction];
            *v = neg ? -d : d;
            // "330.912": a point between digits, neither end a 0, is the
            // shortest text of at most 15 digits; the rest ask the rule.
            bool plain = point && whole && fraction && *begin != '0' && stop[-1] != '0';
            bool longer;  // never, in eight bytes
            if (shortest) *shortest = !(sign && !neg) && (plain || shortest_text(begin, whole, fraction, point, &longer));
            return stop;
        }
    }
    return scan_long(p, end, v, shortest, readable ? readable : end);
}

bool plain_decimal(std::string_view s, double *v, bool *shortest) {
    double x;
    bool sh;
    const char *end = s.data() + s.size();
    if (scan_decimal(s.data(), end, &x, &sh) != end || s.empty()) return false;
    *v = x;
    if (shortest) *shortest = sh;
    return true;
}

namespace {

// What a whole argument reads as, with strtod in the C locale.
enum class reading { number, underflow, none };

reading read_number(const char *text, double *v) {
    // strtod would skip blanks before the number; the whole argument must
    // be the number. One that strtod takes to 0 with ERANGE was not 0, but
    // below the smallest double: no number a double can hold.
    if (!*text || std::strchr(" \t\n\v\f\r", *text)) return reading::none;
    if (plain_decimal(text, v)) return reading::number;
    char *end;
    errno = 0;
    double d = std::strtod(text, &end);
    if (*end || end == text || !std::isfinite(d)) return reading::none;
    if (d == 0 && errno == ERANGE) return reading::underflow;
    *v = d;
    return reading::number;
}

}  // namespace

bool number(const char *text, double *v) { return read_number(text, v) == reading::number; }

bool underflows(const char *text) {
    double v;
    return read_number(text, &v) == reading::underflow;
}

namespace {

// The rod's options, each a dimension of the outline: 0 or more, or of
// either sign for the offset of its mid-plane.
struct rod_option {
    const char *name;
    double outline::*field;
    const char *example;
    bool any_sign;
};
constexpr rod_option rod_options[] = {
    {"--rod-width", &outline::width, "22", false},        {"--big-end", &outline::big_end, "33", false},
    {"--thickness", &outline::thickness, "24", false},    {"--beam-thickness", &outline::beam_thickness, "16", false},
    {"--rod-offset", &outline::offset, "0.4", true},     {"--margin", nullptr, "1.5", false},
    {"--pin-offset", nullptr, "1", true},                 {"--crank-offset", nullptr, "8", true},
};
constexpr int nrod = 8;
constexpr int pin_at = 6, crank_at = 7;  // the engine's offsets, not the rod's

// What parse() has seen so far: the text each option was given, by its
// place in dims and rod_options.
struct seen {
    const char *dim[5];
    const char *rod[nrod];
};

// The value of argv[*i] given as --name=value (value) or as the next
// argument, which *i then moves past; false, with the reason, where there
// is none.
bool take(int argc, const char *const *argv, int *i, std::string_view name, const char **value, const char *example,
          usage_error *e) {
    if (*value) return true;
    if (*i + 1 < argc) {
        *value = argv[++*i];
        return true;
    }
    char n[32];
    std::snprintf(n, sizeof n, "%.*s", static_cast<int>(name.size()), name.data());
    return fail(e, "clearance: %s needs a value, as in %s %s", n, n, example);
}

// A dimension's value: a finite number, and for the rod's options, 0 or
// more unless any_sign.
bool dimension(const char *opt, const char *value, bool rod, bool any_sign, const char *example, double *v,
               usage_error *e) {
    if (underflows(value))
        return fail(e, "clearance: %s \"%s\" is not 0, yet below the smallest double, 4.9e-324", opt, show(value).text);
    if (!rod && !number(value, v))
        return fail(e, "clearance: %s \"%s\" is not a finite number such as 131 or 1.31e2", opt, show(value).text);
    if (rod && (!number(value, v) || (!any_sign && *v < 0)))
        return fail(e, "clearance: %s \"%s\" is not a finite number%s, such as %s", opt, show(value).text,
                    any_sign ? "" : " of 0 or more", example);
    *v += 0.0;  // -0 as 0
    return true;
}

// One of the rod's options, rod_options[which].
bool rod_value(const char *value, int which, seen *was, options *o, usage_error *e) {
    const rod_option &r = rod_options[which];
    if (was->rod[which])
        return fail(e, "clearance: %s is given twice (\"%s\" and \"%s\")", r.name, show(was->rod[which]).text, show(value).text);
    double v;
    if (!dimension(r.name, value, true, r.any_sign, r.example, &v, e)) return false;
    was->rod[which] = value;
    constexpr int dimen_at[nrod] = {D_ROD_WIDTH, D_BIG_END, D_THICKNESS, D_BEAM_THICKNESS, D_ROD_OFFSET, -1,
                                    D_PIN_OFFSET, D_CRANK_OFFSET};
    if (dimen_at[which] >= 0) o->dim_given[dimen_at[which]] = true;
    if (which == pin_at || which == crank_at) {
        (which == pin_at ? o->offsets.pin : o->offsets.crank) = v;
        o->offset_given = true;
        return true;
    }
    o->rod = true;
    o->solid = o->solid || which >= 2;
    if (r.field) o->body.*r.field = v;
    else o->margin = v;
    return true;
}

// One of the dimensions, dims[which].
bool dim_value(const char *value, int which, seen *was, options *o, usage_error *e) {
    const char *opt = dims[which].name;
    if (was->dim[which])
        return fail(e, "clearance: %s is given twice (\"%s\" and \"%s\")", opt, show(was->dim[which]).text, show(value).text);
    double v;
    if (!dimension(opt, value, false, true, nullptr, &v, e)) return false;
    was->dim[which] = value;
    if (was->dim[1] && was->dim[4])
        return fail(e, "clearance: --radius \"%s\" and --stroke \"%s\" both give the crank radius; give one",
                    show(was->dim[1]).text, show(was->dim[4]).text);
    dim slot = dims[which].slot;
    o->given[slot] = true;
    o->stroke = o->stroke || which == 4;
    o->value[slot] = which == 4 ? v / 2 : v;
    if (which == 4 && v != 0 && o->value[slot] == 0)
        return fail(e, "clearance: --stroke \"%s\" halves to a crank radius of 0", show(value).text);
    return true;
}

// A whole number of decimal digits alone, up to most: "1000000".
bool count(const char *text, uint64_t most, uint64_t *v) {
    if (!*text) return false;
    uint64_t n = 0;
    for (const char *p = text; *p; ++p) {
        unsigned digit = static_cast<unsigned>(*p - '0');
        if (digit > 9 || n > (most - digit) / 10) return false;
        n = n * 10 + digit;
    }
    *v = n;
    return true;
}

// The band's options, and what they need: a tolerance on a dimension
// that is given, builds within a band, and a band every build of which
// can be computed where the options give the whole engine.
bool band_consistent(options *o, usage_error *e) {
    // With --csv a table's columns may give them.
    for (int d = D_ROD_WIDTH; d < DIMENS && !o->csv; ++d)
        if (o->tol.on[d] && !o->dim_given[d])
            return fail(e, "clearance: --tolerance gives the %s a tolerance, but --%s is not given", dimen_option[d],
                        dimen_option[d]);
    if (o->builds && !o->tol.count() && !o->csv) return fail(e, "clearance: --builds draws builds within a band: give --tolerance as well");
    if (o->seed_given && !o->builds) return fail(e, "clearance: --seed goes with --builds");
    if (o->spread_given && !o->builds) return fail(e, "clearance: --spread goes with --builds");
    bool whole = o->given[LENGTH] && o->given[RADIUS] && o->given[HEIGHT] && o->given[DIAMETER];
    if (!o->tol.count() || !whole) return true;
    build b{{o->value[LENGTH], o->value[RADIUS], o->value[HEIGHT], o->value[DIAMETER]}, o->body, o->offsets};
    reason m;
    if (no_build(b, asked_of(*o), &m)) return true;  // refused as the engine itself, where it is
    if (no_band(b, asked_of(*o), o->tol, &m)) return fail(e, "clearance: --tolerance: %s", m.text);
    return true;
}

// What cannot go together, once every argument is read.
bool consistent(const seen &was, options *o, usage_error *e) {
    // The big end is at least as thick as the beam; taken as thin as the
    // plane, its answer would be the plane's, which is optimistic.
    if (was.rod[3] && !was.rod[2])
        return fail(e, "clearance: --beam-thickness \"%s\" needs --thickness as well: the big end's across its bolt heads or "
                       "nuts, which the beam's does not give", show(was.rod[3]).text);
    if (!was.rod[3]) o->body.beam_thickness = o->body.thickness;
    o->width_given = was.rod[0], o->big_end_given = was.rod[1], o->margin_given = was.rod[5];
    o->beam_thickness_given = was.rod[3];
    if (o->given[DIAMETER]) {
        crank k{0, 0, 0, o->value[DIAMETER]};
        reason m;
        if (o->rod && o->value[DIAMETER] > 0 && no_outline(k, o->body, &m)) return fail(e, "clearance: %s", m.text);
        if (o->margin_given && !(o->margin < o->value[DIAMETER] / 2))
            return fail(e, "clearance: --margin \"%s\" must be below the bore's radius (%.6g)", show(was.rod[5]).text,
                        o->value[DIAMETER] / 2);
    }
    // A crank that cannot turn with the offsets given, where the rod and
    // crank are given too.
    if (has_offset(o->offsets) && o->given[LENGTH] && o->given[RADIUS]) {
        reason m;
        if (const char *why = no_turning(o->value[LENGTH], o->value[RADIUS], o->offsets, &m)) return fail(e, "clearance: %s", why);
    }
    if (!band_consistent(o, e)) return false;
    if (!o->csv) return true;
    const char *with = o->turn ? "--turn" : o->svg ? "--svg" : nullptr, *value = o->svg;
    for (int d = 0; d < 5 && !with; ++d)
        if (was.dim[d]) with = dims[d].name, value = was.dim[d];
    if (with && value)
        return fail(e, "clearance: --csv reads the dimensions from standard input; %s \"%s\" cannot go with it", with,
                    show(value).text);
    if (with) return fail(e, "clearance: --csv reads the dimensions from standard input; %s cannot go with it", with);
    return true;
}

// --tolerance, --builds, --seed or --spread, and its value.
bool band_option(int argc, const char *const *argv, int *i, std::string_view name, const char *value, options *o,
                 usage_error *e) {
    const char *example = name == "--tolerance" ? "length=0.05,stroke=+0.1/-0" : name == "--spread" ? "normal" : "1000";
    if (!take(argc, argv, i, name, &value, example, e)) return false;
    if (name == "--tolerance") {
        char why[256];
        if (!tolerance_spec(value, &o->tol, why)) return fail(e, "%s", why);
        return true;
    }
    if (name == "--spread") {
        if (o->spread_given) return fail(e, "clearance: --spread is given twice");
        if (std::strcmp(value, "uniform") != 0 && std::strcmp(value, "normal") != 0)
            return fail(e, "clearance: --spread \"%s\" is neither uniform nor normal", show(value).text);
        o->spread_given = true;
        o->how = value[0] == 'n' ? spread::normal : spread::uniform;
        return true;
    }
    bool builds = name == "--builds";
    if (builds ? o->builds != 0 : o->seed_given) return fail(e, "clearance: %s is given twice", builds ? "--builds" : "--seed");
    uint64_t v;
    if (builds && !(count(value, 1000000000, &v) && v > 0))
        return fail(e, "clearance: --builds \"%s\" is not a whole number from 1 to 1000000000, such as 10000", show(value).text);
    if (!builds && !count(value, UINT64_MAX, &v))
        return fail(e, "clearance: --seed \"%s\" is not a whole number from 0 to 18446744073709551615", show(value).text);
    if (builds) o->builds = static_cast<long>(v);
    else o->seed = v, o->seed_given = true;
    return true;
}

}  // namespace

asked asked_of(const options &o) {
    return {o.rod, o.solid, o.offset_given, o.width_given, o.big_end_given, o.beam_thickness_given};
}

bool parse(int argc, const char *const *argv, options *o, usage_error *e) {
    *o = options{};
    o->seed = 1;
    seen was{};
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--help" || a == "-h" || a == "--version") {
            if (argc != 2)
                return fail(e, "clearance: %s stands alone, but \"%s\" goes with it", argv[i], show(argv[i == 1 ? 2 : 1]).text);
            (a == "--version" ? o->version : o->help) = true;
            continue;
        }
        if (a == "--turn" || a == "--csv" || a == "--limits") {
            bool &flag = a == "--turn" ? o->turn : a == "--csv" ? o->csv : o->limits;
            if (flag) return fail(e, "clearance: %s is given twice", argv[i]);
            flag = true;
            continue;
        }
        // --name value or --name=value.
        // substr would bring the exception runtime into the program.
        std::string_view name(a.data(), std::min(a.size(), a.find('=')));
        const char *value = a.size() > name.size() ? argv[i] + name.size() + 1 : nullptr;
        if (name == "--svg") {
            if (!take(argc, argv, &i, name, &value, "engine.svg", e)) return false;
            if (o->svg) return fail(e, "clearance: --svg is given twice (\"%s\" and \"%s\")", show(o->svg).text, show(value).text);
            if (!*value) return fail(e, "clearance: --svg needs a file name, as in --svg engine.svg");
            o->svg = value;
            continue;
        }
        if (name == "--tolerance" || name == "--builds" || name == "--seed" || name == "--spread") {
            if (!band_option(argc, argv, &i, name, value, o, e)) return false;
            continue;
        }
        int rod = -1, which = -1;
        for (int r = 0; r < nrod; ++r)
            if (name == rod_options[r].name) rod = r;
        for (int d = 0; d < 5; ++d)
            if (name == dims[d].name) which = d;
        if (rod < 0 && which < 0) return fail(e, "clearance: unknown argument \"%s\"; see clearance --help", show(argv[i]).text);
        const char *example = rod >= 0 ? rod_options[rod].example : which == 4 ? "77" : "131";
        if (!take(argc, argv, &i, name, &value, example, e)) return false;
        if (rod >= 0 ? !rod_value(value, rod, &was, o, e) : !dim_value(value, which, &was, o, e)) return false;
    }
    return consistent(was, o, e);
}
