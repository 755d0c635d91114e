// ndec and vpr against their definition, which writes with snprintf and
// reads back with strtod. Random doubles and floats of every magnitude,
// with "lf", "le" and "lg" (floats with "f", "e" and "g").
//
// PROMPT_DIFF_COUNT sets how many values; 100,000 by default, and the full
// run is PROMPT_DIFF_COUNT=1000000 build/tests/differential_tests.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <random>
#include <string>
#include <vector>

#include "internal.h"
#include "shortest.h"
#include "pow10_table.h"
#include "io.h"
#include "prompt.h"
#include "value.h"

namespace {

#ifdef _WIN32
// Run in the C locale only.
std::string format(const char *dir, double x) {
    char buf[1024];
    int n = std::snprintf(buf, sizeof buf, dir, x);
    return std::string(buf, static_cast<size_t>(n));
}
double read_back(const std::string &s) { return std::strtod(s.c_str(), nullptr); }
#else
// The definition is in the C locale's form, whatever locale the run has.
const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));

std::string format(const char *dir, double x) {
    char buf[1024];
    locale_t saved = uselocale(c_locale);
    int n = std::snprintf(buf, sizeof buf, dir, x);
    uselocale(saved);
    return std::string(buf, static_cast<size_t>(n));
}
double read_back(const std::string &s) { return strtod_l(s.c_str(), nullptr, c_locale); }
#endif

// The fewest decimals, by the letter of the rule.
int ref_ndec(double x, bool single, char letter) {
    for (int i = 0; i <= 9; ++i) {
        char dir[16];
        std::snprintf(dir, sizeof dir, "%%.%d%s%c", i, single ? "" : "l", letter);
        double back = read_back(format(dir, x));
        if (single) back = static_cast<float>(back);
        if (std::fabs(x - back) < 1e-9) return i;
    }
    return 10;
}

// Commas before every third digit left of the last "." or the last digit.
std::string ref_group(const std::string &s) {
    size_t anchor = s.rfind('.');
    if (anchor == std::string::npos) {
        anchor = s.find_last_of("0123456789");
        if (anchor == std::string::npos) return s;
        ++anchor;
    }
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i > 0 && i < anchor && (anchor - i) % 3 == 0 && std::isdigit(static_cast<unsigned char>(s[i - 1])))
            out += ',';
        out += s[i];
    }
    return out;
}

double as_kind(double v, bool single) { return single ? static_cast<float>(v) : v; }

// A subnormal double's engineering form: its shortest digits, as
// std::to_chars writes them, the point moved down to a multiple of three,
// then the fewest decimals of that mantissa by the rule's trials; a
// mantissa that rounds to 1000 is the next power's 1.
std::string ref_subnormal_eng(double x) {
    char sci[64];
    *std::to_chars(sci, sci + sizeof sci - 1, std::fabs(x), std::chars_format::scientific).ptr = 0;
    std::string digits;
    const char *p = sci;
    for (; *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    int top = std::atoi(p + 1), e = top >= 0 ? top / 3 * 3 : -((-top + 2) / 3 * 3);
    size_t whole = static_cast<size_t>(top - e + 1);
    while (digits.size() < whole) digits += '0';
    std::string d = digits.substr(0, whole) + (digits.size() > whole ? "." + digits.substr(whole) : "");
    double m = read_back(d);
    char dir[16];
    std::snprintf(dir, sizeof dir, "%%.%dlf", std::min(ref_ndec(m, false, 'f'), 9));
    std::string out = format(dir, m);
    if (out == "1000") out = "1", e += 3;
    return (x < 0 ? "-" : "") + ref_group(out) + " E" + std::to_string(e);
}

// What vpr writes for a specifier of one letter after an optional "l".
// NaN is written with its sign, as glibc writes it; some C libraries drop
// the sign of a NaN.
std::string ref_vpr(double x, bool single, char letter) {
    if (std::isnan(x)) {
        std::string nan = std::signbit(x) ? "-" : "";
        return nan.append(letter >= 'a' ? "nan" : "NAN");
    }
    char dir[16];
    std::snprintf(dir, sizeof dir, "%%.%d%s%c", ref_ndec(x, single, letter), single ? "" : "l", letter);
    std::string text = format(dir, x);
    if (text.find_first_of("eE") == std::string::npos || !std::isfinite(x)) return ref_group(text);
    if (x == 0) return "0 E0";
    // A float's engineering text is judged by what it reads back as, and
    // by its form (float_eng_ok); a double's is today's, from the rule.
    if (single) return "\x01";
    double a = std::fabs(x);
    if (a < DBL_MIN) return ref_subnormal_eng(x);
    int e = static_cast<int>(std::floor(std::log10(a)));
    double m = as_kind(e < -308 ? a * 1e308 * std::pow(10.0, -e - 308) : a * std::pow(10.0, -e), single);
    while (std::abs(e) % 3 != 0 || m < 1) {
        m = as_kind(m * 10, single);
        --e;
    }
    m *= x > 0 ? 1 : -1;
    std::snprintf(dir, sizeof dir, "%%.%dlf", ref_ndec(m, single, 'f'));
    std::string out = ref_group(format(dir, m));
    // A mantissa that rounds to 1000 at its decimals is the next power's 1.
    if (out == "1,000" || out == "-1,000") out = out[0] == '-' ? "-1" : "1", e += 3;
    out.append(" E").append(std::to_string(e));
    return out;
}

// Whether text is an engineering form of the float f: a mantissa of 1 to
// below 1000, " E" and a multiple of three, which reads back to f itself,
// with no more significant digits than the fewest that read back to f
// as printf's %e writes them.
bool float_eng_ok(const std::string &text, float f) {
    size_t blank = text.find(" E");
    if (blank == std::string::npos) return false;
    std::string m = text.substr(0, blank), e = text.substr(blank + 2);
    if (e.empty() || e.find_first_not_of("-0123456789") != std::string::npos || std::atoi(e.c_str()) % 3 != 0) return false;
    double mant = std::fabs(read_back(m));
    if (!(mant >= 1 && mant < 1000)) return false;
    float back = static_cast<float>(read_back(m + "e" + e));
    if (std::memcmp(&back, &f, sizeof f) != 0) return false;
    size_t digits = 0, first = m.find_first_of("123456789"), last = m.find_last_of("123456789");
    for (size_t i = first; i <= last; ++i) digits += m[i] != '.';
    for (int p = 0; p < 9; ++p) {
        char dir[16];
        std::snprintf(dir, sizeof dir, "%%.%de", p);
        if (static_cast<float>(read_back(format(dir, f))) == f) return digits <= static_cast<size_t>(p + 1);
    }
    return false;
}

size_t count() {
    const char *env = std::getenv("PROMPT_DIFF_COUNT");
    return env ? std::strtoul(env, nullptr, 10) : 100000;
}

// Every magnitude: raw bit patterns (NaN, infinities and subnormals among
// them), decimals of up to 15 digits, and uniform exponents.
double random_value(std::mt19937_64 &rng, size_t i, bool single) {
    uint64_t r = rng();
    switch (i % 4) {
    case 0:
        if (single) {
            float f;
            uint32_t b = static_cast<uint32_t>(r);
            std::memcpy(&f, &b, sizeof f);
            return f;
        } else {
            double d;
            std::memcpy(&d, &r, sizeof d);
            return d;
        }
    case 1: {
        double m = static_cast<double>(rng() % static_cast<uint64_t>(std::pow(10.0, 1 + r % 15)));
        return as_kind((r >> 8 & 1 ? -m : m) / std::pow(10.0, static_cast<double>(r >> 16 & 15)), single);
    }
    case 2: {
        double mant = 1 + static_cast<double>(rng() >> 11) * 0x1p-53 * 9;
        int span = single ? 90 : 640;
        return as_kind(mant * std::pow(10.0, static_cast<double>(static_cast<int>(r % span) - span / 2)), single);
    }
    default:
        return as_kind(static_cast<double>(static_cast<int64_t>(r % 2000001) - 1000000) / std::pow(10.0, r >> 32 & 7),
                       single);
    }
}

TEST(Differential, NdecAndVprMatchSnprintfAndStrtod) {
#ifdef PROMPT_NO_INT128
    RecordProperty("fixed_digits", "two 64-bit halves");
#else
    RecordProperty("fixed_digits", "unsigned __int128 where the compiler has it");
#endif
    std::mt19937_64 rng(20261222);
    const size_t total = count(), chunk = 5000;
    size_t ndec_bad = 0, vpr_bad = 0;
    for (size_t start = 0; start < total; start += chunk) {
        size_t n = std::min(chunk, total - start);
        std::vector<double> xs(n);
        std::vector<bool> single(n);
        std::string want;
        for (size_t i = 0; i < n; ++i) {
            single[i] = (start + i) % 2;
            xs[i] = random_value(rng, (start + i) / 2, single[i]);
            for (char letter : {'f', 'e', 'g'}) {
                want += ref_vpr(xs[i], single[i], letter) + "\n";
                val x = single[i] ? v(static_cast<float>(xs[i])) : v(xs[i]);
                char spec[3] = {'l', letter, 0};
                const char *s = single[i] ? spec + 1 : spec;
                int got = ndec(x.b, s), ref = ref_ndec(xs[i], single[i], letter);
                if (got != ref && ndec_bad++ < 10)
                    ADD_FAILURE() << "ndec " << s << " of " << hex(x.b, x.width) << ": " << got << ", not " << ref;
            }
        }
        std::string got = io::out_of([&] {
            for (size_t i = 0; i < n; ++i) {
                val x = single[i] ? v(static_cast<float>(xs[i])) : v(xs[i]);
                for (const char *s : {"lf", "le", "lg"}) {
                    vpr("", x.b, single[i] ? s + 1 : s);
                    std::fputc('\n', stdout);
                }
            }
        });
        // Line by line: the first that differs is named.
        for (size_t line = 0, g = 0, w = 0; line < 3 * n && vpr_bad < 10; ++line) {
            size_t ge = got.find('\n', g), we = want.find('\n', w);
            if (ge == std::string::npos) ge = got.size();
            std::string gl = got.substr(g, ge - g), wl = want.substr(w, we - w);
            g = ge + 1, w = we + 1;
            size_t i = line / 3;
            bool ok = wl == "\x01" ? float_eng_ok(gl, static_cast<float>(xs[i])) : gl == wl;
            if (ok) continue;
            val x = single[i] ? v(static_cast<float>(xs[i])) : v(xs[i]);
            ADD_FAILURE() << "vpr of " << hex(x.b, x.width) << " (" << xs[i] << ") with \"" << "feg"[line % 3]
                          << "\": \"" << gl << "\", not \"" << (wl == "\x01" ? "a float's engineering form that reads back" : wl) << '"';
            ++vpr_bad;
        }
        if (vpr_bad >= 10) break;
    }
    EXPECT_EQ(ndec_bad, 0u);
    EXPECT_EQ(vpr_bad, 0u);
}

// The engineering form of a double is read off its shortest digits where
// they have 8 decimals or fewer once the point moves: at and beside every
// power of ten, where log10 may round either way, and the mantissas with
// 8 and 9 decimals nearest 1 and 1000 there.
TEST(Differential, EngineeringFormNearPowersOfTen) {
    for (int k = -324; k <= 308; ++k) {
        double p = read_back("1e" + std::to_string(k));
        std::vector<double> xs = {p, std::nextafter(p, 0.0), std::nextafter(p, 2 * p)};
        for (const char *m : {"1.00000001", "1.000000001", "999.99999999", "999.999999999", "999999.99999999"}) {
            xs.push_back(read_back(std::string(m) + "e" + std::to_string(k)));
        }
        for (double x : xs) {
            if (!std::isfinite(x) || x == 0) continue;
            for (double v : {x, -x}) {
                val b = ::v(v);
                for (const char *spec : {"le", "lg"}) {
                    std::string want = ref_vpr(v, false, spec[1]);
                    std::string got = io::out_of([&] { vpr("", b.b, spec); });
                    EXPECT_EQ(got, want) << spec << " " << std::hexfloat << v;
                }
            }
        }
    }
}

}  // namespace

// ---- the formatter, directive by directive ----
//
// Against glibc's snprintf, which follows the C standard here; mingw-w64's
// does not ("% u" of 48 is " 48" there, "%#.0o" of 0 is "", a NaN loses
// its sign), so on Windows the tables above, which hold the library's own
// formatter to its definition, are what runs.

#ifndef _WIN32

namespace {

using namespace prompt_impl;

// The library's text for one directive of one value, from its parser and
// formatter alone: what vpr writes before grouping and engineering form.
std::string formatted(const std::string &dir, int code, double x, int64_t k) {
    conv c{};
    if (!split(dir, false, &c) || !takes(c, code)) return "(refused)";
    scratch s;
    piece p = code < FT_F ? format_int(c, k, &s) : format_float(c, x, &s);
    std::string out(laid_size(c, p), '?');
    lay_out(out.data(), c, p);
    return out;
}

template <class T>
std::string c_format(const std::string &dir, T v) {
    char buf[1024];
#ifdef _WIN32
    int n = std::snprintf(buf, sizeof buf, dir.c_str(), v);
#else
    locale_t saved = uselocale(c_locale);
    int n = std::snprintf(buf, sizeof buf, dir.c_str(), v);
    uselocale(saved);
#endif
    return std::string(buf, static_cast<size_t>(n));
}

// "%#g" by the C standard's own rule, from the C library's "%#e" and "%#f":
// glibc drops the zeros where rounding carries into the next power of ten
// ("%#g" of 999999.5 is "1.e+06" there, "1.00000e+06" by the rule).
std::string hash_g(const std::string &dir, double x, bool wide) {
    if (!std::isfinite(x)) return wide ? c_format(dir, static_cast<long double>(x)) : c_format(dir, x);
    size_t at = dir.find_first_of(".lLgG", 1);
    std::string head = dir.substr(0, at), tail = dir.substr(dir.find_first_of("gG"));
    int p = 6;
    if (dir[at] == '.') p = std::atoi(dir.c_str() + at + 1);
    if (p == 0) p = 1;
    std::string e = c_format("%." + std::to_string(p - 1) + "e", std::fabs(x));
    int X = std::atoi(e.c_str() + e.find('e') + 1);  // finite: "d.dde+XX"
    bool upper = tail[0] == 'G';
    std::string len = wide ? "L" : "l";
    std::string f = X < p && X >= -4 ? head + "." + std::to_string(p - 1 - X) + len + (upper ? "F" : "f")
                                     : head + "." + std::to_string(p - 1) + len + (upper ? "E" : "e");
    return wide ? c_format(f, static_cast<long double>(x)) : c_format(f, x);
}

// Every flag combination, widths none and 1 to 30, precisions none, "."
// and 0 to 30: the directives of one letter, as C defines them (no "#"
// for d, i and u, whose behaviour C leaves undefined; the library drops
// it).
std::vector<std::string> directives(char letter, const char *len) {
    std::vector<std::string> out;
    const char flags[] = "-+ #0";
    for (int set = 0; set < 32; ++set) {
        std::string f;
        for (int b = 0; b < 5; ++b)
            if (set >> b & 1) f += flags[b];
        if (f.find('#') != std::string::npos && std::strchr("diu", letter)) continue;
        for (int w = 0; w <= 30; ++w)
            for (int p = -2; p <= 30; ++p) {
                std::string d = "%" + f + (w ? std::to_string(w) : "");
                if (p == -1) d += ".";
                else if (p >= 0) d += "." + std::to_string(p);
                out.push_back(d + len + letter);
            }
    }
    return out;
}

TEST(Differential, EveryDirectiveOfEveryLetterMatchesSnprintf) {
    const double reals[] = {0.0, -0.0, 1.0, 2.5, -1.5, 0.1, 1234567.891, 999999.5, 1e-300, 1e300,
                            4.9406564584124654e-324, 1.7976931348623157e308, 1.0 / 3,
                            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::quiet_NaN()};
    const int64_t ints[] = {0, 1, -1, 42, -42, 255, 65535, -32768, 2147483647, -2147483647 - 1, 4000000000};
    size_t checked = 0, bad = 0;
    for (char letter : std::string("diouxXeEfFgGaA")) {
        bool floating = std::strchr("eEfFgGaA", letter);
        for (const std::string &d : directives(letter, floating ? "l" : "")) {
            if (floating) {
                for (double x : reals) {
                    bool hash_g_dir = (letter == 'g' || letter == 'G') && d.find('#') != std::string::npos;
                    std::string want = hash_g_dir ? hash_g(d, x, false) : c_format(d, x);
                    std::string got = formatted(d, FT_LF, x, 0);
                    ++checked;
                    if (got != want && bad++ < 10) ADD_FAILURE() << d << " of " << x << ": \"" << got << "\", not \"" << want << '"';
                }
            } else {
                for (int64_t k : ints) {
                    // An int, as printf's argument is: the library cuts the
                    // wider value as the conversion's type does.
                    std::string want = std::strchr("di", letter) ? c_format(d, static_cast<int>(k))
                                                                 : c_format(d, static_cast<unsigned>(k));
                    std::string got = formatted(d, FT_LD, 0, k);
                    ++checked;
                    if (got != want && bad++ < 10) ADD_FAILURE() << d << " of " << k << ": \"" << got << "\", not \"" << want << '"';
                }
            }
        }
    }
    EXPECT_EQ(bad, 0u);
    std::printf("%zu directives and values checked\n", checked);
}

TEST(Differential, LengthsMatchSnprintf) {
    std::mt19937_64 rng(17);
    size_t bad = 0;
    const char *lens[] = {"hh", "h", "l", "ll", "j", "z", "t"};
    for (int i = 0; i < 200000; ++i) {
        int64_t k = static_cast<int64_t>(rng());
        if (i % 3 == 0) k = static_cast<int32_t>(k);
        if (i % 3 == 1) k = static_cast<int16_t>(k);
        std::string len = lens[rng() % 7];
        char letter = "diouxX"[rng() % 6];
        const char *flags[] = {"", "-", "+", " ", "#", "0", "#0", "-+"};
        std::string f = flags[rng() % 8];
        if (f.find('#') != std::string::npos && std::strchr("diu", letter)) f = "";
        int w = static_cast<int>(rng() % 25), p = static_cast<int>(rng() % 24) - 2;
        std::string d = "%" + f + (w ? std::to_string(w) : "") + (p < 0 ? "" : "." + std::to_string(p)) + len + letter;
        std::string want = len == "l"    ? c_format(d, static_cast<long>(k))
                           : len == "ll" ? c_format(d, static_cast<long long>(k))
                           : len == "j"  ? c_format(d, static_cast<intmax_t>(k))
                           : len == "z"  ? c_format(d, static_cast<size_t>(k))
                           : len == "t"  ? c_format(d, static_cast<ptrdiff_t>(k))
                                         : c_format(d, static_cast<int>(k));
        std::string got = formatted(d, FT_LD, 0, k);
        if (got != want && bad++ < 10) ADD_FAILURE() << d << " of " << k << ": \"" << got << "\", not \"" << want << '"';
    }
    // A long double: the same digits as the double it holds, but its
    // hexadecimal form leads with four bits (1.0L is 0x8p-3).
    for (int i = 0; i < 100000; ++i) {
        uint64_t b = rng();
        double x;
        std::memcpy(&x, &b, sizeof x);
        if (i % 2) x = static_cast<double>(rng() % 1000000) / static_cast<double>(1 << (rng() % 20));
        char letter = "aAeEfFgG"[rng() % 8];
        if (std::strchr("fF", letter) && std::fabs(x) > 1e30) x = 1.5;
        const char *flags[] = {"", "-", "+", " ", "#", "0", "#0", "-+"};
        std::string f = flags[rng() % 8];
        int w = static_cast<int>(rng() % 30), p = static_cast<int>(rng() % 22) - 2;
        std::string d = "%" + f + (w ? std::to_string(w) : "") + (p < 0 ? "" : "." + std::to_string(p)) + "L" + letter;
        bool hash_g_dir = (letter == 'g' || letter == 'G') && f.find('#') != std::string::npos;
        std::string want = hash_g_dir ? hash_g(d, x, true) : c_format(d, static_cast<long double>(x));
        std::string got = formatted(d, FT_LF, x, 0);
        if (got != want && bad++ < 20) ADD_FAILURE() << d << " of " << x << ": \"" << got << "\", not \"" << want << '"';
    }
    EXPECT_EQ(bad, 0u);
}

// The million values through "%" directives too.
TEST(Differential, RandomValuesThroughDirectives) {
    std::mt19937_64 rng(99);
    const char *dirs[] = {"%.17lg", "%le", "%lf", "%la", "%#.3lg", "%+015.6le", "%-24.10lf", "% .0la", "%lG", "%.0lE"};
    size_t bad = 0;
    for (size_t i = 0; i < count(); ++i) {
        double x = random_value(rng, i, false);
        if (std::fabs(x) > 1e60) x /= 1e250;  // "%lf" of 1e300 is 300 digits: kept below the buffer
        for (const char *d : dirs) {
            bool hash_g_dir = std::strchr(d, '#') && std::strchr(d, 'g');
            std::string want = hash_g_dir ? hash_g(d, x, false) : c_format(d, x);
            std::string got = formatted(d, FT_LF, x, 0);
            if (got != want && bad++ < 10) ADD_FAILURE() << d << " of " << x << ": \"" << got << "\", not \"" << want << '"';
        }
    }
    EXPECT_EQ(bad, 0u);
}

}  // namespace

#endif  // not _WIN32

// The shortest digits against libstdc++'s std::to_chars, byte for byte:
// random bit patterns (every exponent, subnormals, NaN and infinity), the
// doubles either side of every power of two and of ten, where the
// neighbours' midpoints are nearest, and integers past 2^53, whose fixed
// text holds their exact digits.
TEST(Shortest, IsStdToCharsByteForByte) {
    std::mt19937_64 rng(41);
    long checked = 0;
    auto check = [&](double x) {
        char a[64], b[64];
        size_t na = prompt_impl::put_shortest(a, x);
        size_t nb = static_cast<size_t>(std::to_chars(b, b + sizeof b, x).ptr - b);
        ASSERT_EQ(std::string(a, na), std::string(b, nb)) << std::hexfloat << x;
        ++checked;
    };
    for (int i = 0; i < 2000000; ++i) {
        uint64_t bits = rng();
        double x;
        std::memcpy(&x, &bits, sizeof x);
        check(x);
    }
    for (int e = -1074; e <= 1023; ++e)
        for (double x = std::nextafter(std::ldexp(1.0, e), 0.0), k = 0; k < 4; ++k, x = std::nextafter(x, INFINITY)) check(x);
    for (int e = -324; e <= 308; ++e)
        for (double x = std::nextafter(std::pow(10.0, e), 0.0), k = 0; k < 4; ++k, x = std::nextafter(x, INFINITY)) check(x);
    for (int i = 0; i < 200000; ++i) check(std::ldexp(static_cast<double>(rng() >> 11), 53 + static_cast<int>(rng() % 24)));
    for (double x : {0.0, -0.0, 1.0, 2.4, 0.6, 1e23, 5e-324, 1.7976931348623157e308, 123456789012345680000.0}) check(x);
    // Integers below 2^53, which the row's writer takes the general way:
    // every one to 100,000, and of every length, with their trailing zeros.
    for (int i = 1; i <= 100000; ++i) check(i);
    for (int i = 0; i < 200000; ++i) {
        double x = static_cast<double>(rng() >> (11 + rng() % 53));
        check(x), check(x * 1e3);
    }
    // The numbers a program computes and a table holds, with the point
    // among their digits: every count of digits from 2 to 17 at every
    // place of the point, and full-length ones from 1e-3 to 1e17.
    for (int digits = 2; digits <= 17; ++digits)
        for (int point = 1; point < digits; ++point)
            for (int i = 0; i < 2000; ++i) {
                uint64_t m = rng() % 9000000000000000000 / 9 + 100000000000000000;  // 18 digits
                for (int k = 18; k > digits; --k) m /= 10;
                char text[40];
                std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(m), point - digits);
                check(std::strtod(text, nullptr));
            }
    for (int i = 0; i < 1000000; ++i) check(std::pow(10.0, -3 + 20 * static_cast<double>(rng() >> 11) * 0x1p-53));
    // Every binary exponent, the fraction's ends and random fractions,
    // half of them with their low bits cleared: integers, and products
    // with the power of ten that are exact or tie.
    auto check_bits = [&](uint64_t bits) {
        double x;
        std::memcpy(&x, &bits, sizeof x);
        check(x);
    };
    for (uint64_t e = 0; e < 2047; ++e) {
        for (uint64_t f : {uint64_t{0}, uint64_t{1}, uint64_t{2}, (uint64_t{1} << 52) - 1, uint64_t{1} << 51})
            check_bits(e << 52 | f), check_bits(uint64_t{1} << 63 | e << 52 | f);
        for (int i = 0; i < 500; ++i) {
            uint64_t f = rng() >> 12;
            if (i & 1) f &= ~((uint64_t{1} << (rng() % 52)) - 1);
            check_bits(e << 52 | f);
        }
    }
    EXPECT_GT(checked, 4000000);
}

// w 10^q read by from_decimal() against strtod, bit for bit: random doubles
// written with 17 digits and with 16, random 19-digit mantissas at every
// exponent, the exact ties between two doubles and the numbers a hair
// either side of them, and both ends of the table, of the normal doubles
// and of the largest. Where from_decimal() declines, strtod reads it; it
// must decline at most rarely within the normal range.
TEST(Shortest, FromDecimalIsStrtodBitForBit) {
    std::mt19937_64 rng(32);
    long read = 0, declined = 0;
    auto check = [&](uint64_t w, int q) {
        char text[48];
        std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(w), q);
        double want = std::strtod(text, nullptr), got;
        if (!prompt_impl::from_decimal(w, q, &got)) {
            ++declined;
            return;
        }
        ++read;
        ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << text << ": " << std::hexfloat << got << " for " << want;
    };
    // A text as %.*e writes it, as w and q: "5.4632067701929120e+02" -> 54632067701929120, -14.
    auto digits_of = [&](double x, int digits) {
        char text[48];
        std::snprintf(text, sizeof text, "%.*e", digits - 1, x);
        uint64_t w = 0;
        char *p = text;
        for (; *p != 'e'; ++p)
            if (*p != '.') w = w * 10 + static_cast<uint64_t>(*p - '0');
        check(w, std::atoi(p + 1) - (digits - 1));
    };
    for (int i = 0; i < 2000000; ++i) {
        uint64_t bits = rng() >> 1;
        double x;
        std::memcpy(&x, &bits, sizeof x);
        if (!std::isfinite(x) || x == 0) continue;
        digits_of(x, i % 4 ? 17 : 16);
    }
    long random = read + declined;
    EXPECT_LT(declined, random / 5) << "most of the normal range lies within the table";
    for (int i = 0; i < 500000; ++i) {
        uint64_t w = 1000000000000000000ull + rng() % 9000000000000000000ull;
        check(w, static_cast<int>(rng() % 700) - 350);
    }
    // The ties: n odd between 2^53 and 2^54 lies halfway between two
    // doubles, as do n 5^j 10^-j and n / 5^j 10^j where those are whole.
    // A hair above rounds up and a hair below down, 19 digits either way.
    for (int i = 0; i < 200000; ++i) {
        uint64_t n = ((uint64_t{1} << 53) + (rng() % (uint64_t{1} << 53))) | 1;
        check(n, 0);
        check(n * 100 + 1, -2);
        check(n * 100 - 1, -2);
        check(n * 125, -3);
        check(n * 125000 + 1, -6);
        check(n * 125000 - 1, -6);
        for (int j = 1; j <= 22; ++j) {
            uint64_t five = 1;
            for (int t = 0; t < j; ++t) five *= 5;
            if (n % five == 0) check(n / five, j);
        }
        uint64_t p = n - n % 5;
        check(p / 5, 1);
    }
    // At the ends: the table's, the smallest normal double's and the largest's.
    for (uint64_t w : {1ull, 9ull, 1234567890123456789ull, 9999999999999999999ull, 2225073858507201ull,
                       22250738585072014ull, 17976931348623157ull, 17976931348623158ull, 17976931348623159ull})
        for (int q = -345; q <= 345; ++q) check(w, q);
    double zero;
    EXPECT_TRUE(prompt_impl::from_decimal(0, 400, &zero));
    EXPECT_EQ(zero, 0);
    EXPECT_GT(read, 2000000);
}

// Every entry of the powers-of-ten table against its definition, in exact
// integers: floor(10^j 2^(127 - E)) + 1, E = floor(log2 10^j). One bit off
// in one entry moves the digits of a few doubles in a million only.
TEST(Shortest, TheTableIsThePowersOfTen) {
    // Little-endian 32-bit limbs.
    using big = std::vector<uint32_t>;
    auto times = [](big &x, uint32_t m) {
        uint64_t carry = 0;
        for (uint32_t &l : x) carry += uint64_t{l} * m, l = static_cast<uint32_t>(carry), carry >>= 32;
        if (carry) x.push_back(static_cast<uint32_t>(carry));
    };
    auto divide = [](big &x, uint32_t d) {
        uint64_t rem = 0;
        for (size_t i = x.size(); i-- > 0;) {
            uint64_t cur = rem << 32 | x[i];
            x[i] = static_cast<uint32_t>(cur / d), rem = cur % d;
        }
        while (!x.empty() && !x.back()) x.pop_back();
    };
    auto bits = [](const big &x) { return x.empty() ? 0 : 32 * static_cast<int>(x.size()) - std::countl_zero(x.back()); };
    auto shifted = [](const big &x, int by) {  // x 2^by, by of either sign
        big out;
        for (int i = 0; i < 32 * static_cast<int>(x.size()); ++i) {
            if (!(x[static_cast<size_t>(i / 32)] >> (i % 32) & 1) || i + by < 0) continue;
            size_t at = static_cast<size_t>((i + by) / 32);
            if (out.size() <= at) out.resize(at + 1);
            out[at] |= uint32_t{1} << ((i + by) % 32);
        }
        return out;
    };
    for (int j = prompt_impl::pow10_min; j <= prompt_impl::pow10_max; ++j) {
        big v{1};
        if (j >= 0) {
            for (int i = 0; i < j; ++i) times(v, 10);
            v = shifted(v, 127 - (bits(v) - 1));
        } else {
            big p{1};
            for (int i = 0; i < -j; ++i) times(p, 10);
            v = shifted(big{1}, 127 + bits(p));  // E = -bits(10^-j)
            for (int i = 0; i < -j; ++i) divide(v, 10);
        }
        // + 1, then the top and the bottom 64 bits.
        uint64_t carry = 1;
        for (uint32_t &l : v) carry += l, l = static_cast<uint32_t>(carry), carry >>= 32;
        ASSERT_EQ(v.size(), 4u) << j;
        uint64_t hi = uint64_t{v[3]} << 32 | v[2], lo = uint64_t{v[1]} << 32 | v[0];
        const uint64_t *g = prompt_impl::pow10_g[j - prompt_impl::pow10_min];
        ASSERT_EQ(g[0], hi) << "10^" << j;
        ASSERT_EQ(g[1], lo) << "10^" << j;
    }
}

// Every count of digits, at its first number and the last before it.
TEST(Shortest, DigitCountAtEveryPowerOfTen) {
    EXPECT_EQ(prompt_impl::digit_count(0), 1);
    char out[32];
    EXPECT_EQ(std::string(out, prompt_impl::put_digits(out, 0)), "0");
    uint64_t p = 1;
    for (int k = 1; k <= 19; ++k) {
        p *= 10;
        EXPECT_EQ(prompt_impl::digit_count(p - 1), k) << p - 1;
        EXPECT_EQ(prompt_impl::digit_count(p), k + 1) << p;
        EXPECT_EQ(std::string(out, prompt_impl::put_digits(out, p)), std::to_string(p));
        EXPECT_EQ(std::string(out, prompt_impl::put_digits(out, p - 1)), std::to_string(p - 1));
    }
    EXPECT_EQ(prompt_impl::digit_count(UINT64_MAX), 20);
}

// Every block of eight digits, as the high and the low half of sixteen at
// once (i and 99999999 - i), against a counter kept in text.
TEST(Shortest, EveryEightDigitBlock) {
    char up[9] = "00000000", down[9] = "99999999", out[48];
    for (uint64_t i = 0; i < 100000000; ++i) {
        prompt_impl::put_count(out, i * 100000000 + (99999999 - i), 16);
        if (std::memcmp(out, up, 8) != 0 || std::memcmp(out + 8, down, 8) != 0)
            FAIL() << i << ": " << std::string(out, 16);
        for (int k = 7; k >= 0 && ++up[k] > '9'; --k) up[k] = '0';
        for (int k = 7; k >= 0 && --down[k] < '0'; --k) down[k] = '9';
    }
}

// Values whose dropped digits are worth 1e-9 to a hair, either side, where
// the g letter's trials in integers must give way to the definition's
// reading back, values at the exact ties of the trials' rounding, and
// whole numbers whose f text is their exact digits.
TEST(Differential, TrialsAtTheEdgeOfTheirTolerance) {
    for (double x : {1.000000001, 0.999999999, 1.0000000009, 1.0000000011, 2.000000001, 123.000000001, 1e-9, 2e-9,
                     0.5e-9, 1.5e-9, 1000000.000000001, 0.75, 38.5, 2.5e-3, 0.125, 1.0000000015, 1e-10,
                     // whole numbers written from their exact digits, either side of 2^53, 2^64 and 2^96
                     299792458.0, 9007199254740993.0, 0x1p53, 0x1p64, 0x1p64 + 0x1p12, 1e19, 9999999999999999e3,
                     6.02214076e23, 1e28, 0x1p96 - 0x1p43, 0x1p96}) {
        for (double v : {x, -x}) {
            val b = ::v(v);
            for (const char *spec : {"lg", "lf", "le"}) {
                char letter = spec[1];
                EXPECT_EQ(ndec(b.b, spec), ref_ndec(v, false, letter)) << spec << " " << std::hexfloat << v;
                std::string got = io::out_of([&] { vpr("", b.b, spec); });
                std::string want = ref_vpr(v, false, letter);
                if (want != "\x01") {
                    EXPECT_EQ(got, want) << spec << " " << std::hexfloat << v;
                }
            }
        }
    }
}
