// Engineering form and grouping by thousands, as vpr writes them.
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "internal.h"
#include "io.h"
#include "prompt.h"
#include "value.h"

namespace {

struct row {
    val x;
    const char *spec;
    std::string want;
};

void check(const row &r) {
    int ret = 0;
    std::string out = io::out_of([&] { ret = vpr("", ptr(r.x), r.spec); });
    EXPECT_EQ(out, r.want) << "spec \"" << r.spec << "\" value " << hex(r.x.b, r.x.width);
    EXPECT_EQ(ret, static_cast<int>(r.want.size())) << "spec \"" << r.spec << '"';
}

TEST(Notation, Table) {
    const row rows[] = {
        // Grouping of every kind but the 8-bit ones.
        {v(12345.0), "lf", "12,345"},
        {v(1234567.891), "lf", "1,234,567.891"},
        {v(-1234567.5), "lf", "-1,234,567.5"},
        {v(999999.5), "lf", "999,999.5"},
        {v(1000000.0), "lf", "1,000,000"},
        {v(-1234.0), "lf", "-1,234"},
        {v(-999.5), "lf", "-999.5"},
        {v(2.4), "%8.3lf", "   2.400"},
        {v<int16_t>(32767), "d", "32,767"},
        {v<int16_t>(-32768), "d", "-32,768"},
        {v<int32_t>(-123456), "ld", "-123,456"},
        {v<uint32_t>(4000000000u), "lu", "4,000,000,000"},
        {v<uint8_t>(200), "hu", "200"},
        {v<int8_t>(-128), "%hhd", "-128"},
        // Engineering form: exponents in threes, the fewest decimals.
        {v(0.0123), "le", "12.3 E-3"},
        {v(-0.0123), "le", "-12.3 E-3"},
        {v(0.0123f), "e", "12.3 E-3"},
        {v(12345.0), "le", "12.345 E3"},
        {v(2.4), "le", "2.4 E0"},
        {v(2.4f), "E", "2.4 E0"},
        {v(0.5), "le", "500 E-3"},
        {v(999.0), "le", "999 E0"},
        {v(1000.0), "le", "1 E3"},
        {v(12000.0), "le", "12 E3"},
        {v(1000000.0), "le", "1 E6"},
        {v(0.0001), "le", "100 E-6"},
        {v(0.000012), "le", "12 E-6"},
        {v(1.5e12), "le", "1.5 E12"},
        {v(123456789.123), "le", "123.456789123 E6"},
        {v(0.0), "lf", "0"},
        {v(0.0), "lg", "0"},
        {v(0.00001), "lg", "10 E-6"},
        {v(0.001234), "lg", "0.001234"},
        {v(12345.0), "lg", "12,345"},
        {v(1234567.0), "lg", "1,234,567"},
        // The e of a unit starts the rewrite; the text around the number
        // keeps its digits.
        {v(2.4), "lf feet", "2.4 E0 feet"},
        {v(1234567.0), "lf m2", "1,234,567 m2"},
        {v(1234.5), "lf\n", "1,234.5\n"},
        {v(1234.5), "\nlf", "1,234.5\n"},
        {v<int16_t>(1234), "d m2", "1,234 m2"},
        {v<int16_t>(1234), "N %d m2", "N 1,234 m2"},
        // Grouping is for decimal digits: hex, octal and hex-float text is
        // written as the C library writes it, and never in engineering form.
        {v<int32_t>(0x12345678), "id=%#lx", "id=0x12345678"},
        {v<int32_t>(0x12345678), "id=%lX", "id=12345678"},
        {v<uint16_t>(012345), "%#o u", "012345 u"},
        {v(1024.0), "%la ft", "0x1p+10 ft"},
        {v(1024.0), "%la feet", "0x1p+10 feet"},
        {v(-1234.5), "%lA ft", "-0X1.34AP+10 ft"},
        {v(30.0f), "%a feet", "0x1.ep+4 feet"},
    };
    for (const row &r : rows) check(r);
}

TEST(Notation, EngineeringFormKeepsADirectivesText) {
    const row rows[] = {
        {v(0.0123), "x=%le m", "x=12.3 E-3 m"},
        {v(0.0123), "%10.3le", "12.3 E-3"},
        {v(0.0123), "100%% %le", "100% 12.3 E-3"},
        {v(1234.5), "Speed %.2lf", "Speed 1.2345 E3"},
        // An E in the text either side brings the engineering form.
        {v(2.4), "E %lf", "E 2.4 E0"},
        {v(2.4), "%lf E", "2.4 E0 E"},
        {v(0.0123), "%lE", "12.3 E-3"},
        {v(1234.5), "%lE", "1.2345 E3"},
        {v(1234.5f), "%e\n", "1.2345 E3\n"},
        {v(1e21), "%.0lf", "1,000,000,000,000,000,000,000"},
        {v(1.5e21), "%lg", "1.5 E21"},
    };
    for (const row &r : rows) check(r);
}

TEST(Notation, ZeroAndNonFiniteValues) {
    const double inf = std::numeric_limits<double>::infinity();
    const row rows[] = {
        // Zero has no logarithm: it shows as 0 E0.
        {v(0.0), "le", "0 E0"},
        {v(-0.0), "le", "0 E0"},
        {v(0.0f), "e", "0 E0"},
        {v(0.0), "le m", "0 E0 m"},
        {v(0.0), "lf feet", "0 E0 feet"},
        {v(0.0), "x=%le", "x=0 E0"},
        // Not finite: never rewritten, never grouped.
        {v(inf), "le", "inf"},
        {v(-inf), "le", "-inf"},
        {v(inf), "lE", "INF"},
        {v(std::numeric_limits<double>::quiet_NaN()), "lf feet", "nan feet"},
        {v(-inf), "%le m", "-inf m"},
    };
    for (const row &r : rows) check(r);
}

TEST(Notation, EngineeringFormAtTheEndsOfTheRange) {
    const row rows[] = {
        {v(DBL_MAX), "le", "179.769313486 E306"},
        // A subnormal's mantissa is its shortest digits, the point moved:
        // its few bits scaled would show their distance from the decimal
        // (1e-312 as 999.999999998 E-315).
        {v(1e-310), "le", "100 E-312"},
        {v(1e-312), "le", "1 E-312"},
        {v(1e-315), "le", "1 E-315"},
        {v(1e-321), "le", "1 E-321"},
        {v(-1e-321), "lg", "-1 E-321"},
        {v(DBL_TRUE_MIN), "le", "5 E-324"},
        {v(-DBL_TRUE_MIN), "le", "-5 E-324"},
        {v(4.5e-320), "le", "45 E-321"},
        // Past 9 decimals, the fewest within 1e-9; where those reach 1000,
        // the next power's 1.
        {v(0x0.fffffffffffffp-1022), "le", "22.250738585 E-309"},
        {v(9.99999999999997e-310), "le", "1 E-309"},
        {v(9.9999999995e-311), "le", "99.999999995 E-312"},
        {v(FLT_MAX), "e", "340.28235 E36"},
        {v(FLT_TRUE_MIN), "e", "1 E-45"},  // 1e-45 reads back to it
    };
    for (const row &r : rows) check(r);
}

TEST(Notation, AFloatsEngineeringTextReadsBack) {
    // The mantissa is the float's own shortest digits with the point moved:
    // scaled by float products, 12345.67f would gain digits of its own.
    const row rows[] = {
        {v(0.1f), "e", "100 E-3"},
        {v(0.0123f), "e", "12.3 E-3"},
        {v(1.1f), "e", "1.1 E0"},
        {v(123456.7f), "e", "123.4567 E3"},
        {v(12345.67f), "e", "12.34567 E3"},
        {v(12345.67f), "f", "12,345.67"},
        {v(-0.5f), "E", "-500 E-3"},
        {v(1000.0f), "e", "1 E3"},
        {v(999.99994f), "e", "999.99994 E0"},
        {v(1234567.0f), "f", "1,234,567"},
    };
    for (const row &r : rows) check(r);
    // In fixed form the fewest decimals within 1e-9 need not read back to
    // the same float: 0x1.fffffep-8 with g writes 0.0078125, which is 0x1p-7.
    check({v(0x1.fffffep-8f), "g", "0.0078125"});
    // And every float at random, read back through its text: the mantissa,
    // its commas taken out, times the power.
    std::mt19937 rng(22);
    int wrong = 0;
    for (int i = 0; i < 20000; ++i) {
        uint32_t bits = static_cast<uint32_t>(rng());
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (!std::isfinite(f)) continue;
        std::string text = io::out_of([&] { vpr("", &f, "e"); });
        std::string plain;
        for (char ch : text)
            if (ch != ',') plain += ch == ' ' ? "" : ch == 'E' ? "e" : std::string(1, ch);
        // from_chars reads the C locale's form, whatever the run's locale.
        float back = 0;
        std::from_chars(plain.data(), plain.data() + plain.size(), back);
        if (std::memcmp(&back, &f, sizeof f) != 0 && !(f == 0 && back == 0)) {
            if (++wrong < 5) ADD_FAILURE() << text << " reads back as " << back << ", not " << f;
        }
        // The mantissa stays within [1, 1000).
        double m = 0;
        std::from_chars(plain.data(), plain.data() + plain.find('e'), m);
        m = std::fabs(m);
        if (f != 0) {
            EXPECT_TRUE(m >= 1 && m < 1000) << text;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Where the mantissa rounds to 1000 at its decimals, the form moves to the
// next power.
TEST(Notation, TheMantissaStaysBelowAThousand) {
    const row rows[] = {
        {v(0.99999999999999989), "le", "1 E0"},
        {v(999.9999999999), "le", "1 E3"},
        {v(999.9999999999999), "le", "1 E3"},
        {v(999999.9999999999), "le", "1 E6"},
        {v(0.0009999999999999), "le", "1 E-3"},
        {v(-999.9999999999), "le", "-1 E3"},
        {v(999.9999999999), "le m\n", "1 E3 m\n"},
        {v(999.999), "le", "999.999 E0"},
        {v(1000.0), "le", "1 E3"},
    };
    for (const row &r : rows) check(r);
}

TEST(Notation, GroupingDigits) {
    struct g {
        const char *in, *want;
    } rows[] = {
        {"123", "123"},
        {"1234", "1,234"},
        {"123456", "123,456"},
        {"-123456", "-123,456"},
        {"+1234", "+1,234"},
        {"    1234", "    1,234"},
        {" -1234567", " -1,234,567"},
        {"00001234", "00,001,234"},
        {"1234.5678", "1,234.5678"},
        {"1234.", "1,234."},
        {"0.0012345", "0.0012345"},
        {"", ""},
        {"-", "-"},
        {"inf", "inf"},
        {"0x1234", "0x1,234"},
    };
    for (const g &r : rows) {
        char buf[64] = {};
        std::strcpy(buf, r.in);
        size_t n = prompt_impl::group(buf, std::strlen(r.in));
        EXPECT_EQ(std::string(buf, n), r.want) << '"' << r.in << '"';
    }
    // Through vpr: a width grows by its commas.
    check({v<int16_t>(1234), "%8d", "    1,234"});
    check({v<int16_t>(-1234), "%08d", "-0,001,234"});
    check({v<int16_t>(1234), "%-6d|", "1,234  |"});
    // Texts well past 39 characters are written whole.
    check({v(1234.5), "%.30lf", "1,234.500000000000000000000000000000"});
}

TEST(Notation, DefaultShownGroupedInAPrompt) {
    double x = 0;
    io::feed("1,234.5\n");
    std::string out = io::out_of([&] { vin("Stroke", &x, "lf", 1234.5, "mm"); });
    EXPECT_EQ(out, "Stroke [1,234.5 mm] ? ");
    EXPECT_EQ(x, 1.0);  // the number ends at the comma
}

}  // namespace
