// ndec and vpr against their definition, which writes with snprintf and
// reads back with strtod. Random doubles and floats of every magnitude,
// with "lf", "le" and "lg" (floats with "f", "e" and "g").
//
// PROMPT_DIFF_COUNT sets how many values; 100,000 by default, and the full
// run is PROMPT_DIFF_COUNT=1000000 build/tests/differential_tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <random>
#include <string>
#include <vector>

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
    double a = std::fabs(x);
    int e = static_cast<int>(std::floor(std::log10(a)));
    double m = as_kind(e < -308 ? a * 1e308 * std::pow(10.0, -e - 308) : a * std::pow(10.0, -e), single);
    while (std::abs(e) % 3 != 0 || m < 1) {
        m = as_kind(m * 10, single);
        --e;
    }
    m *= x > 0 ? 1 : -1;
    std::snprintf(dir, sizeof dir, "%%.%dlf", ref_ndec(m, single, 'f'));
    std::string out = ref_group(format(dir, m));
    out.append(" E").append(std::to_string(e));
    return out;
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
        if (got != want) {
            // Name the first value that differs.
            size_t line = 0, at = 0;
            while (at < got.size() && at < want.size() && got[at] == want[at]) line += got[at++] == '\n';
            size_t i = line / 3;
            val x = single[i] ? v(static_cast<float>(xs[i])) : v(xs[i]);
            auto nth = [line](const std::string &s) {
                size_t b = 0;
                for (size_t k = 0; k < line; ++k) b = s.find('\n', b) + 1;
                return s.substr(b, s.find('\n', b) - b);
            };
            ADD_FAILURE() << "vpr of " << hex(x.b, x.width) << " (" << xs[i] << ") with \"" << "feg"[line % 3]
                          << "\": \"" << nth(got) << "\", not \"" << nth(want) << '"';
            if (++vpr_bad >= 10) break;
        }
    }
    EXPECT_EQ(ndec_bad, 0u);
    EXPECT_EQ(vpr_bad, 0u);
}

}  // namespace
