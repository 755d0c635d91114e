// Classifying a specifier, fewest decimals, and display.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "io.h"
#include "prompt.h"
#include "value.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();
// The bytes of the wide text L"A", as a text "A".
alignas(wchar_t) const char wide_a[2 * sizeof(wchar_t)] = {'A'};
const double nan = std::numeric_limits<double>::quiet_NaN();

TEST(Classify, Table) {
    struct row {
        const char *spec;
        int code;
    } rows[] = {
        {"lf", 9}, {"Lf", 9}, {"le", 9}, {"lg", 9}, {"f", 8}, {"e", 8}, {"E", 8}, {"g", 8}, {"G", 8},
        {"d", 4}, {"i", 4}, {"5d", 4}, {"hd", 2}, {"hi", 2}, {"hu", 3}, {"ld", 6}, {"lu", 7},
        {"%5.2lf", 9}, {"%d", 4}, {"%s", 1},
        // Letters count anywhere, a unit's included; c before s.
        {"lf sec", 0}, {"lf cm", 0}, {"sc", 0}, {"l", 1}, {"L", 1}, {"hf", 6}, {"hlf", 8},
        {"du", 5}, {"ue", 8},
        // No kind: the message line, then the code.
        {"h", -3}, {"", -1}, {"x", -1}, {"hl", -1},
    };
    for (const row &r : rows) {
        int code = 99;
        std::string out = io::out_of([&] { code = cf(r.spec); });
        EXPECT_EQ(code, r.code) << "spec \"" << r.spec << '"';
        EXPECT_EQ(out, r.code < 0 ? "cf ERROR\n" : "") << "spec \"" << r.spec << '"';
    }
    std::string out = io::out_of([] { EXPECT_EQ(cf(nullptr), -1); });
    EXPECT_EQ(out, "cf ERROR\n");
}

TEST(FewestDecimals, Table) {
    struct row {
        val x;
        const char *spec;
        int want;
    } rows[] = {
        {v(2.4), "lf", 1}, {v(0.6), "lf", 1}, {v(1.5), "lf", 1}, {v(1.0), "lf", 0},
        {v(0.1 + 0.2), "lf", 1}, {v(1.0 / 3), "lf", 9}, {v(2.0 / 3), "lf", 9},
        // The tolerance is absolute, not scaled.
        {v(1e-10), "lf", 0}, {v(2e-9), "lf", 9}, {v(123456789.123), "le", 10},
        // Floats are read back at float precision.
        {v(2.4f), "f", 1}, {v(1.0f / 3), "f", 8}, {v(0.0123), "le", 2}, {v(0.0123), "lE", 2},
        // E asks for the scientific form as e does: 1.5e-9 has no digit to
        // keep there, where its fixed form would need 9.
        {v(0x1.9c511dc3a41dfp-30), "lE", 0}, {v(0x1.5d3ef798p+40), "lE", 1},
        // A trial text far past 79 characters is still read back whole.
        {v(1e300), "lf", 0}, {v(-1e300), "lf", 0},
        // Rounding up to 2e+308 reads back as infinity: no precision serves.
        {v(DBL_MAX), "le", 10}, {v(DBL_TRUE_MIN), "lf", 0}, {v(FLT_MAX), "f", 0},
        {v(inf), "lf", 10}, {v(nan), "lf", 10}, {v(-inf), "le", 10},
        // Without a floating letter the trials use f: 0.0123 needs 4
        // decimals in fixed form, and 2 as e or g would give.
        {v(2.4), "ld", 1}, {v(0.0123), "ld", 4},
        // Zero in any form, and 2^64, the first value whose fixed digits
        // leave 64 bits.
        {v(0.0), "le", 0}, {v(0.0), "lf", 0}, {v(18446744073709551616.0), "lf", 0},
    };
    for (const row &r : rows)
        EXPECT_EQ(ndec(ptr(r.x), r.spec), r.want) << "spec \"" << r.spec << "\" value " << hex(r.x.b, 8);
}

struct shown {
    std::string out;
    int ret;
};

shown show(const char *label, const val &x, const char *spec) {
    shown s{};
    s.out = io::out_of([&] { s.ret = vpr(label, ptr(x), spec); });
    return s;
}

struct vpr_row {
    const char *label;
    val x;
    const char *spec;
    std::string want;
    int ret;  // -2: the length of want
};

void check(const vpr_row &r) {
    shown s = show(r.label, r.x, r.spec);
    int ret = r.ret == -2 ? static_cast<int>(r.want.size()) : r.ret;
    const char *label = r.label ? r.label : "(null)";
    EXPECT_EQ(s.out, r.want) << "spec \"" << r.spec << "\" label \"" << label << '"';
    EXPECT_EQ(s.ret, ret) << "spec \"" << r.spec << "\" label \"" << label << '"';
}

TEST(Display, FloatingKinds) {
    const vpr_row rows[] = {
        // Fewest decimals; what stands before the letter is dropped.
        {"", v(2.4), "lf", "2.4", -2},
        {"", v(1.0), "lf", "1", -2},
        // Exact decimals on either path, with or without 128-bit integers.
        {"", v(0x1.82ae52b90f6dbp-12), "%.3lf", "0.000", -2},
        {"", v(0x1.82ae52b90f6dbp-12), "%.7lf", "0.0003688", -2},
        // Hex floats of zero, as C writes them.
        {"", v(0.0), "%La (lf)", "0x0p+0 (lf)", -2},
        {"", v(0.0), "%.0La (lf)", "0x0p+0 (lf)", -2},
        {"", v(0.0), "%.3La (lf)", "0x0.000p+0 (lf)", -2},
        {"", v(1.0 / 3), "lf", "0.333333333", -2},
        {"", v(2.4), "8.3lf", "2.4", -2},
        {"", v(2.4), "Lf", "2.4", -2},
        {"", v(2.4f), "f", "2.4", -2},
        {"", v(-0.5), "+08lf", "-0.5", -2},
        // The label is not counted.
        {"x", v(2.4), "lf", "x = 2.4", 3},
        {"Bore", v(1.5), "lf", "Bore = 1.5", 3},
        // A caller's directive is used as it stands.
        {"", v(2.4), "%8.3lf", "   2.400", -2},
        {"", v(2.4f), "%-8.2f|", "2.40    |", -2},
        {"", v(2.5f), "%f", "2.500000", -2},
        {"", v(2.4), "%.2Lf", "2.40", -2},
        // A newline anywhere in the specifier ends the output.
        {"", v(2.4), "lf\n", "2.4\n", -2},
        {"", v(2.4), "\nlf", "2.4\n", -2},
        {"", v(2.4), "%.1lf\n", "2.4\n", -2},
        // Not finite: as the formatter writes it.
        {"", v(inf), "lf", "inf", -2},
        {"", v(-inf), "lf", "-inf", -2},
        {"", v(nan), "lf", "nan", -2},
        {"", v(inf), "lF", "INF", -2},
        {"", v(nan), "lE", "NAN", -2},
        {"", v(std::numeric_limits<float>::infinity()), "f", "inf", -2},
        {"", v(-0.0), "lf", "-0", -2},
        {"", v(0.001234), "lg", "0.001234", -2},
        {"", v(0.001234), "lG", "0.001234", -2},
    };
    for (const vpr_row &r : rows) check(r);
}

// The specifiers most calls write ("lf", "g\n", "ld") take a short path
// of their own: each writes what the same specifier writes with a blank
// after its letter, which goes the general way, but the blank; with a
// label, and with values the short path hands on (an infinity, 1e30, a
// float's exponent).
std::string without_blank(const char *label, const void *x, const std::string &plain) {
    size_t letter = plain.find_first_of("fgdiu");
    std::string general = plain.substr(0, letter + 1) + " " + plain.substr(letter + 1);
    std::string out = io::out_of([&] { vpr(label, x, general.c_str()); });
    size_t blank = out.rfind(' ');
    return blank == std::string::npos ? out : out.erase(blank, 1);
}

TEST(Display, PlainSpecifiersWriteWhatTheGeneralPathWrites) {
    const double doubles[] = {2.4, -0.5, 0.0, -0.0, 1.0 / 3, 1234567.891, 6.02214076e23, 1e-7, 1e30, 999999999.5,
                              0.00012345, inf, -inf, nan};
    for (const char *label : {"", "x"}) {
        for (double d : doubles) {
            for (bool single : {false, true}) {
                val x = single ? v(static_cast<float>(d)) : v(d);
                for (const char *letter : {"f", "g"}) {
                    std::string spec = std::string(single ? "" : "l") + letter;
                    for (const std::string &plain : {spec, spec + "\n", single ? spec : "L" + std::string(letter)}) {
                        std::string got = io::out_of([&] { vpr(label, x.b, plain.c_str()); });
                        EXPECT_EQ(got, without_blank(label, x.b, plain))
                            << '"' << plain << "\" of " << d << (single ? " (float)" : "");
                    }
                }
            }
        }
        const int32_t ints[] = {0, -1, 1234567, -2147483647 - 1};
        for (int32_t i : ints) {
            for (const char *spec : {"ld", "ld\n", "li", "lu\n"}) {
                std::string got = io::out_of([&] { vpr(label, &i, spec); });
                EXPECT_EQ(got, without_blank(label, &i, spec)) << '"' << spec << "\" of " << i;
            }
        }
    }
}

TEST(Display, IntegerCharacterAndTextKinds) {
    const vpr_row rows[] = {
        {"", v<int8_t>(-1), "hd", "-1", -2},
        {"", v<uint8_t>(255), "hu", "255", -2},
        {"", v<int8_t>(-1), "hhd", "-1", -2},
        {"", v<int8_t>(-128), "%hhu", "128", -2},
        {"", v('A'), "c", "A", -2},
        {"", v('A'), "%3c|", "  A|", -2},
        // A character is written as a C text: the NUL character is none.
        {"", v('\0'), "c", "", 0},
        {"x", v('\0'), "c", "x = ", 0},
        {"", v('\0'), "%3c|", "  |", -2},
        {"", v<int16_t>(-5), "5d", "   -5", -2},
        {"", v<int16_t>(42), "%+d", "+42", -2},
        {"", v<int16_t>(42), "%03d", "042", -2},
        {"", v<int16_t>(-1), "%hd", "-1", -2},
        {"", v<uint16_t>(999), "u", "999", -2},
        {"", v<int16_t>(7), "d m\n", "7 m\n", -2},
        {"", v<int32_t>(-7), "ld", "-7", -2},
        {"", v<int32_t>(-7), "%lld", "-7", -2},
        // The length is kept: as hh, 128 would be -128.
        {"", v<int32_t>(128), "%lld", "128", -2},
        {"", v<int32_t>(128), "%hhd", "-128", -2},
        {"", v<int32_t>(-7), "%jd", "-7", -2},
        {"", v<int32_t>(255), "%lx (ld)", "ff (ld)", -2},
        {"", v<uint16_t>(7), "%#zo u", "07 u", -2},
        {"", v<int16_t>(12), "x=%d m", "x=12 m", -2},
        {"", v<int16_t>(5), "100%% %d", "100% 5", -2},
        {"", v<int16_t>(5), "%%%d", "%5", -2},
        // Widths and precisions up to 4096 (past 4096 they are refused);
        // flags count once, and only those C defines for the letter.
        {"", v<int16_t>(7), "%9d", "        7", -2},
        {"", v<int16_t>(7), "%.9d", "000,000,007", -2},
        {"", v<int16_t>(42), "%--++  ##00''8d", "+42     ", -2},
        {"", v<int16_t>(42), "%------------------------------+d|", "+42|", -2},
        {"", v<uint16_t>(8), "%#o u", "010 u", -2},
        {"", v('A'), "%03.0c|", "  A|", -2},
        {"", txt("ab"), "%#05s|", "   ab|", -2},
        {"n", v<int16_t>(5), "%d%%", "n = 5%", 2},
        {"", txt("hello"), "s", "hello", -2},
        {"", txt("hi"), "%-4s|", "hi  |", -2},
        {"", txt("hello"), "%.3s", "hel", -2},
        {"", txt("hello"), "%.0s|", "|", -2},
        // NUL is no text; its field's blanks stay, on either side.
        {"", v('\0'), "%5c|", "    |", -2},
        {"", v('\0'), "%-5c|", "    |", -2},
        {"", v('\0'), "c", "", -2},
        // A text is never grouped.
        {"", txt("1234567"), "s", "1234567", -2},
        {"", txt("1234567.5"), "%s", "1234567.5", -2},
        {"", txt("50% off"), "s", "50% off", -2},
        {"", txt(""), "s", "", -2},
    };
    for (const vpr_row &r : rows) check(r);
}

TEST(Display, TextsOfAnyLengthAreWrittenInFull) {
    std::string longtext(5000, 'q');
    check({"", txt(longtext.c_str()), "s", longtext, -2});
    check({"", v<int16_t>(7), "%1000d", std::string(999, ' ') + "7", -2});
    check({"", v<int16_t>(7), "%4096d", std::string(4095, ' ') + "7", -2});
    check({"", v(0.5), "%.4096lf", "0.5" + std::string(4095, '0'), -2});
    // 2.4 is 2.399999999999999911182158029987476766109466552734375 exactly.
    check({"", v(2.4), "%.600lf",
           "2.399999999999999911182158029987476766109466552734375" + std::string(549, '0'), -2});
    // Past the stack's line: the text around the number, "%%", and a label
    // of any length, in full.
    check({"", v<int16_t>(7), "x=%600d", "x=" + std::string(599, ' ') + "7", -2});
    check({"", v<int16_t>(7), "%600d%%", std::string(599, ' ') + "7%", -2});
    check({"", v<int16_t>(7), "%%%600d|\n", "%" + std::string(599, ' ') + "7|\n", -2});
    std::string label(3000, 'x');
    check({label.c_str(), v<int16_t>(7), "%2600d", label + " = " + std::string(2599, ' ') + "7", 2600});
    check({"", v(-0x1p300), "lf",
           "-2,037,035,976,334,486,086,268,445,688,409,378,161,051,468,393,665,936,250,636,140,449,354,381,299,763,"
           "336,706,183,397,376", -2});
}

// A value is written in a line of 512 bytes with its label where they
// fit, and in pieces where they do not: every label length about that
// edge, with every kind that takes the short path, writes the label, " = "
// and the value's own text, the number of the value's characters returned.
TEST(Display, LabelsAboutTheLinesEdge) {
    struct kind {
        val x;
        const char *spec;
    } const kinds[] = {
        {v<int16_t>(-1), "d"},     {v<int16_t>(0), "d"},       {v<int16_t>(12345), "d"},  {v<uint16_t>(65535), "u"},
        {v<int32_t>(-1234567), "ld"}, {v<uint32_t>(4000000000u), "lu"}, {v<int8_t>(-1), "hd"}, {v<uint8_t>(200), "hu"},
        {v<int16_t>(7), "d m"},    {v<int16_t>(-7), "d\n"},    {v(2.4), "lf"},            {v(-1234567.891), "lf"},
        {v(2.4f), "f"},            {v(0.0123), "lg"},          {v(6.02214076e23), "lg"},  {v(2.4f), "g"},
        {v(2.4), "lf\n"},          {v(2.4), "lf mm"},          {v(0.0123), "le"},         {v(1e30), "lf"},
    };
    for (size_t n = 480; n <= 530; ++n) {
        std::string label(n, 'y');
        for (const kind &k : kinds) {
            shown alone = show("", k.x, k.spec);
            std::string value = alone.out.substr(0, alone.out.size() - (alone.out.back() == '\n'));
            int ret = static_cast<int>(alone.out.size());
            check({label.c_str(), k.x, k.spec, label + " = " + alone.out, ret});
            ASSERT_EQ(alone.ret, ret) << k.spec;
            ASSERT_FALSE(value.empty()) << k.spec;
        }
    }
    // Past the line, a plain integer keeps its sign, its first digit and
    // its commas.
    std::string label(600, 'y');
    check({label.c_str(), v<int16_t>(12345), "d", label + " = 12,345", 6});
    check({label.c_str(), v<int16_t>(-1), "d", label + " = -1", 2});
    check({label.c_str(), v<int16_t>(0), "d", label + " = 0", 1});
}

// What the short paths hand on to the general one, and the pointers that
// may be null.
TEST(Display, WhatTheShortPathsHandOn) {
    const vpr_row rows[] = {
        // A newline before the letter moves to the end of the engineering form.
        {"x", v(2.4), "\nle", "x = 2.4 E0\n", 7},
        {"", v(0.0123), "\nle", "12.3 E-3\n", 9},
        // An e in the text after g's letter asks for the engineering form.
        {"", v(2.4), "lg feet", "2.4 E0 feet", 11},
        {"", v(2.4f), "g feet", "2.4 E0 feet", 11},
        // A null label is the empty one, on the short paths and on the
        // general one, which a directive and an integer kind take.
        {nullptr, v(2.4), "lf", "2.4", 3},
        {nullptr, v(2.4), "x=%6.2lf m", "x=  2.40 m", 10},
        {nullptr, v(2.4), "le", "2.4 E0", 6},
        {nullptr, v(int16_t{-12345}), "%8d", "  -12,345", 9},
    };
    for (const vpr_row &r : rows) check(r);
    double x = 2.4;
    shown none = {};
    none.out = io::out_of([&] { none.ret = vpr("x", &x, nullptr); });
    EXPECT_EQ(none.out, "cf ERROR\nvpr ERROR\n");
    EXPECT_EQ(none.ret, 0);
}

TEST(Display, RefusedSpecifiersWriteOnlyTheErrorLines) {
    const char *both = "cf ERROR\nvpr ERROR\n", *own = "vpr ERROR\n";
    const vpr_row rows[] = {
        {"", v(2.4), "x", both, 0},
        {"label", v(2.4), "x", both, 0},
        {"", v(2.4), "", both, 0},
        {"", v(2.4), "h", both, 0},
        // Kind found, but the directive would hand the formatter a wrong or
        // second argument.
        {"", v(2.4), "lf cm", own, 0},
        {"label", v<int16_t>(1), "%d %d", own, 0},
        {"", v<int16_t>(1), "%n%d", own, 0},
        {"", v<int16_t>(1), "%*d", own, 0},
        {"", v<int16_t>(1), "%.*d", own, 0},
        {"", v<int16_t>(1), "%1$d", own, 0},
        {"", v<int16_t>(1), "d%", own, 0},
        {"", v<int16_t>(1), "\nd", own, 0},
        {"", v<int16_t>(1), "%5000d", own, 0},
        {"", v<int16_t>(1), "%.5000d", own, 0},
        {"", v<int16_t>(1), "%4097d", own, 0},
        {"", v<int16_t>(1), "%.4097d", own, 0},
        {"", v(2.4), "%.4097lf", own, 0},
        {"", txt("x"), "L", own, 0},
        {"label", txt("x"), "L", own, 0},
        {"", v<int32_t>(1), "%Ld", own, 0},
        {"", v(2.4), "%llf", own, 0},
        {"", v(2.4f), "%d deg", own, 0},
        {"", v(2.4), "%lc", own, 0},
        {"", txt("a"), "%ls", own, 0},
        {"", txt(wide_a), "%ls", own, 0},  // that would print "A"
        {"", v('a'), "sc", own, 0},
        {"", v('a'), "%p c", own, 0},
    };
    for (const vpr_row &r : rows) check(r);
}

}  // namespace

#ifndef _WIN32  // a child process and pipes

namespace {

// What f returns when it runs in a child whose standard output is fd out,
// unbuffered, so that every write reaches out at once.
template <class F>
int unbuffered_into(int out, F f) {
    int result[2];
    if (pipe(result)) std::abort();
    pid_t pid = io::spawn(
        [&] {
            std::setvbuf(stdout, nullptr, _IONBF, 0);
            int r = f();
            if (write(result[1], &r, sizeof r) != sizeof r) return 1;
            return 0;
        },
        0, out);
    close(result[1]);
    int r = -99;
    if (read(result[0], &r, sizeof r) != sizeof r || io::status_of(pid) != 0) r = -99;
    close(result[0]);
    return r;
}

TEST(Display, ALostWriteIsReported) {
    const double x = 2.4;
    int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    EXPECT_EQ(unbuffered_into(full, [&] { return vpr("x", &x, "lf"); }), -1);
    EXPECT_EQ(unbuffered_into(full, [&] { return vpr("", &x, "lf"); }), -1);
    EXPECT_EQ(unbuffered_into(full, [&] { return vpr("", &x, "x"); }), -1);
    EXPECT_EQ(unbuffered_into(full, [&] { return vpr("", &x, "lf cm"); }), -1);
    close(full);

    // A pipe with room for three bytes: the first write (five or four bytes,
    // all or nothing) fails; what follows would fit, and must not be tried:
    // past the stack's line too, where a 600-character label is written
    // apart from its "2.4".
    const std::string long_label(600, 'x');
    struct row {
        const char *label, *spec;
    } rows[] = {{"label", "lf"}, {"", "pre %lf"}, {"label", "%600lf"}, {"", "pre %600lf|\n"}, {long_label.c_str(), "lf"}};
    for (const row &r : rows) {
        int p[2];
        ASSERT_EQ(pipe(p), 0);
        ASSERT_EQ(fcntl(p[1], F_SETPIPE_SZ, 4096), 4096);
        ASSERT_EQ(fcntl(p[1], F_SETFL, O_NONBLOCK), 0);
        std::string filler(4093, 'f');
        ASSERT_EQ(write(p[1], filler.data(), filler.size()), static_cast<ssize_t>(filler.size()));
        EXPECT_EQ(unbuffered_into(p[1], [&] { return vpr(r.label, &x, r.spec); }), -1) << r.spec;
        close(p[1]);
        std::string got = io::read_all(p[0]);
        EXPECT_EQ(got.substr(std::min(got.size(), filler.size())), "") << "written after the lost write, spec \"" << r.spec << '"';
        close(p[0]);
    }
}

}  // namespace

#endif
