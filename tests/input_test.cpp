// Prompted input through the real standard input and output.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "io.h"
#include "prompt.h"
#include "value.h"

namespace {

constexpr unsigned char canary = 0xA5;

struct asked {
    std::string out;   // what the call wrote
    std::string rest;  // what it left of standard input
    unsigned char mem[48];
};

// One vin call on a variable whose every byte starts as the canary.
asked ask(const char *prompt, const char *spec, double dflt, const char *units, const std::string &input,
          const char *old_text = nullptr) {
    asked a;
    std::memset(a.mem, canary, sizeof a.mem);
    if (old_text) std::strcpy(reinterpret_cast<char *>(a.mem), old_text);
    io::feed(input);
    a.out = io::out_of([&] { vin(prompt, a.mem, spec, dflt, units); });
    a.rest = io::rest_of_input();
    return a;
}

struct row {
    const char *spec;
    double dflt;
    const char *units;
    std::string input;
    std::string shown;  // between "P [" and "] ? "
    val want;           // stored, at the variable's width
};

// Every case: the prompt line, the stored value, nothing written past the
// variable, and only the one answer line consumed.
void check(const row &r) {
    asked a = ask("P", r.spec, r.dflt, r.units, r.input + "next\n");
    std::string units = *r.units ? std::string(" ") + r.units : "";
    std::string ctx = std::string("spec \"") + r.spec + "\" input \"" + r.input + '"';
    EXPECT_EQ(a.out, "P [" + r.shown + units + "] ? ") << ctx;
    EXPECT_EQ(hex(a.mem, r.want.width), hex(r.want.b, r.want.width)) << ctx;
    for (size_t i = r.want.width; i < sizeof a.mem; ++i) ASSERT_EQ(a.mem[i], canary) << ctx << " byte " << i;
    EXPECT_EQ(a.rest, "next\n") << ctx;
}

TEST(Input, DoublesAsTheCalculatorAsksForThem) {
    const row rows[] = {
        {"lf", 2.4, "", "\n", "2.4", v(2.4)},
        {"lf", 1.0, "", "\n", "1", v(1.0)},
        {"lf", 0.6, "", "abc\n", "0.6", v(0.6)},
        {"lf", 0.6, "", "0.75\n", "0.6", v(0.75)},
        {"lf", 0.6, "", "   0.75\n", "0.6", v(0.75)},
        {"lf", 0.6, "", "0.75mm\n", "0.6", v(0.75)},
        {"lf", 0.6, "", "1e1\n", "0.6", v(10.0)},
        {"lf", 0.6, "mm", "\n", "0.6", v(0.6)},
        {"lf", 0.6, "", "  \t \n", "0.6", v(0.6)},
        {"lf", 0.6, "", "-3\r\n", "0.6", v(-3.0)},
        {"lf", 0.6, "", "0x1p-2\n", "0.6", v(0.25)},
        // Hex digits past 9, and a point before the first digit; also where
        // the library reads without a C locale of its own.
        {"lf", 0.6, "", "0x1.ap1\n", "0.6", v(3.25)},
        {"lf", 0.6, "", "0xA\n", "0.6", v(10.0)},
        {"lf", 0.6, "", "0x.Ap1\n", "0.6", v(1.25)},
        {"lf", 0.6, "", "0XfF.8\n", "0.6", v(255.5)},
        {"lf", 0.6, "", "0x\n", "0.6", v(0.0)},
        {"lf", 0.6, "", "1e400\n", "0.6", v(std::numeric_limits<double>::infinity())},
        {"lf", 0.6, "", "-1e400\n", "0.6", v(-std::numeric_limits<double>::infinity())},
        {"lf", 0.6, "", "1e-400\n", "0.6", v(0.0)},
        {"lf", 0.6, "", ".\n", "0.6", v(0.6)},
        {"lf", 0.6, "", "-\n", "0.6", v(0.6)},
        {"lf", 0.6, "", "1e\n", "0.6", v(1.0)},
        {"lf", 0.6, "", "1,5\n", "0.6", v(1.0)},
        {"Lf", 0.6, "", "2.5\n", "0.6", v(2.5)},
        {"le", 0.6, "", "2.5\n", "600 E-3", v(2.5)},
        {"%8.3lf", 2.4, "", "2.5\n", "   2.400", v(2.5)},
        // A number is read from the whole line, never cut.
        {"lf", 0.6, "", "0.0000000000000000000000000000000000000000000000000000000000025\n", "0.6", v(2.5e-60)},
    };
    for (const row &r : rows) check(r);
}

TEST(Input, FloatsRoundOnceToSinglePrecision) {
    const row rows[] = {
        {"f", 2.4, "", "\n", "2.4", v(2.4f)},
        {"g", 0.1, "", "0.3\n", "0.1", v(0.3f)},
        {"E", 0.5, "", "3\n", "500 E-3", v(3.0f)},
        {"f", 2.4, "", "1e39\n", "2.4", v(std::numeric_limits<float>::infinity())},
        {"f", 2.4, "", "-1e39\n", "2.4", v(-std::numeric_limits<float>::infinity())},
        // The default beyond float's range is an infinity too.
        {"f", 1e39, "", "\n", "inf", v(std::numeric_limits<float>::infinity())},
    };
    for (const row &r : rows) check(r);
}

TEST(Input, IntegersKeepTheirLowBits) {
    const row rows[] = {
        {"d", 2.9, "", "\n", "2", v<int16_t>(2)},
        {"d", -2.9, "", "\n", "-2", v<int16_t>(-2)},
        {"hu", 300, "", "\n", "44", v<uint8_t>(44)},
        {"hu", 300, "", "300\n", "44", v<uint8_t>(44)},
        {"hd", 0, "", "200\n", "0", v<int8_t>(-56)},
        {"u", 0, "", "-1\n", "0", v<uint16_t>(65535)},
        {"u", -1, "", "\n", "65,535", v<uint16_t>(65535)},
        {"i", 0, "", "0x1A\n", "0", v<int16_t>(0)},
        {"i", 0, "", "012\n", "0", v<int16_t>(12)},
        {"d", 5, "", "  +7 apples\n", "5", v<int16_t>(7)},
        {"d", 5, "", "- 7\n", "5", v<int16_t>(5)},
        {"d", 5, "", "+\n", "5", v<int16_t>(5)},
        {"d", 5, "", "7.9\n", "5", v<int16_t>(7)},
        {"ld", 0, "", "-2147483649\n", "0", v<int32_t>(2147483647)},
        {"lu", 0, "", "4294967296\n", "0", v<uint32_t>(0)},
        // The low 32 bits of 99999999999999999999999.
        {"lu", 0, "", "99999999999999999999999\n", "0", v<uint32_t>(4135583743u)},
        {"ld", 0, "", "-99999999999999999999999\n", "0", v<int32_t>(159383553)},
        // Defaults the conversion cannot take: NaN is 0, beyond 64 bits the
        // nearest 64-bit value.
        {"d", std::nan(""), "", "\n", "0", v<int16_t>(0)},
        {"d", 1e30, "", "\n", "-1", v<int16_t>(-1)},
        {"d", 9223372036854775808.0, "", "\n", "-1", v<int16_t>(-1)},  // 2^63
        {"d", -9223372036854775808.0, "", "\n", "0", v<int16_t>(0)},
        {"%hhd", 300, "", "\n", "44", v<int8_t>(44)},
        {"%hhd", 300, "", "300\n", "44", v<int8_t>(44)},
        {"lu", -1e30, "", "\n", "0", v<uint32_t>(0)},
        {"d", 7, "in", "\n", "7", v<int16_t>(7)},
    };
    for (const row &r : rows) check(r);
}

TEST(Input, Characters) {
    const row rows[] = {
        {"c", 65, "", "\n", "A", v('A')},
        {"c", 65, "", " x\n", "A", v(' ')},
        {"c", 65, "", "xyz\n", "A", v('x')},
        {"c", 65 + 256, "", "\n", "A", v('A')},
        {"c", 0, "", "\n", "", v('\0')},
    };
    for (const row &r : rows) check(r);
}

TEST(Input, TextKeepsItsOldValueOnEmptyAnswer) {
    asked a = ask("Name", "s", 0, "mm", "\nnext\n", "old");
    EXPECT_EQ(a.out, "Name [old] ? ");
    EXPECT_STREQ(reinterpret_cast<char *>(a.mem), "old");
    EXPECT_EQ(a.rest, "next\n");

    a = ask("Name", "s", 0, "mm", " new \nnext\n", "old");
    EXPECT_STREQ(reinterpret_cast<char *>(a.mem), " new ");
    EXPECT_EQ(a.rest, "next\n");

    // At most 39 characters and the terminator; the rest of the line goes.
    std::string longer(60, 'z');
    a = ask("Name", "s", 0, "", longer + "\nnext\n", "old");
    EXPECT_EQ(std::string(reinterpret_cast<char *>(a.mem)), std::string(39, 'z'));
    for (size_t i = 40; i < sizeof a.mem; ++i) ASSERT_EQ(a.mem[i], canary) << i;
    EXPECT_EQ(a.rest, "next\n");

    // A NUL ends the answer as it ends a C text.
    a = ask("Name", "s", 0, "", std::string("ab\0cd\nnext\n", 11), "old");
    EXPECT_STREQ(reinterpret_cast<char *>(a.mem), "ab");
    EXPECT_EQ(a.rest, "next\n");

    // An empty text shows as nothing between the brackets: no byte of
    // what lies past its end.
    a = ask("P", "s", 0, "", "\n", "");
    EXPECT_EQ(a.out, "P [] ? ");
    EXPECT_STREQ(reinterpret_cast<char *>(a.mem), "");
}

TEST(Input, UnrecognisedSpecifierReadsNothing) {
    asked a = ask("Length", "x", 2.4, "", "5\n");
    EXPECT_EQ(a.out, "Length [cf ERROR\nVIN ERROR\n");
    EXPECT_EQ(a.mem[0], canary);
    EXPECT_EQ(a.rest, "5\n");
}

TEST(Input, NewlineInTheSpecifierEndsTheDefault) {
    asked a = ask("P", "lf\n", 2.4, "", "\n");
    EXPECT_EQ(a.out, "P [2.4\n] ? ");
}

TEST(Input, EndOfInputKeepsEveryDefault) {
    io::feed("7");  // a last answer without a line end is still an answer
    double a = 0, b = 0;
    char name[40] = "old";
    std::string out = io::out_of([&] {
        vin("A", &a, "lf", 1.5, "");
        vin("B", &b, "lf", 2.5, "");
        vin("N", name, "s", 0, "");
    });
    EXPECT_EQ(out, "A [1.5] ? B [2.5] ? N [old] ? ");
    EXPECT_EQ(a, 7.0);
    EXPECT_EQ(b, 2.5);
    EXPECT_STREQ(name, "old");
}

TEST(Input, LongLinesAreConsumedWhole) {
    // A 100,000-character answer: the number is parsed from all of it, and
    // nothing of it reaches the next prompt.
    std::string digits(100000, '0');
    digits.back() = '3';
    asked a = ask("P", "lf", 1, "", digits + "\nnext\n");
    EXPECT_EQ(hex(a.mem, 8), hex(v(3.0).b, 8));
    EXPECT_EQ(a.rest, "next\n");

    a = ask("P", "d", 1, "", "12" + std::string(100000, 'x') + "\nnext\n");
    EXPECT_EQ(hex(a.mem, 2), hex(v<int16_t>(12).b, 2));
    EXPECT_EQ(a.rest, "next\n");
}

}  // namespace

#ifndef _WIN32  // a child process and pipes

namespace {

TEST(Input, ThePromptReachesAPipeBeforeTheAnswerIsRead) {
    io::talked t = io::talk(
        [] {
            double r = 0;
            int16_t n = 0;
            char name[40] = "old";
            vin("Crank radius", &r, "lf", 0.6, "");
            vin("Cylinders", &n, "d", 4, "");
            vin("Name", name, "s", 0, "");
            vpr("r", &r, "lf\n");
            vpr("n", &n, "d\n");
            vpr("name", name, "s\n");
            return 0;
        },
        {{"Crank radius [0.6] ? ", "0.75\n"}, {"Cylinders [4] ? ", "6\n"}, {"Name [old] ? ", "V6\n"}});
    EXPECT_EQ(t.missing, "") << "never arrived before its answer";
    EXPECT_EQ(t.out, "Crank radius [0.6] ? Cylinders [4] ? Name [old] ? r = 0.75\nn = 6\nname = V6\n");
    EXPECT_EQ(t.status, 0);
}

}  // namespace

#endif
