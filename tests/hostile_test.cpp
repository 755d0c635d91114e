// Hostile input: whatever a person, a script or a broken pipe sends.
// Runs in every build, the sanitizer build included.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "io.h"
#include "prompt.h"
#include "value.h"

namespace {

// Feeds long, odd and out-of-range lines to vin and compares the bytes it stores with expected
// ones. ask_each puts a whole input on standard input, makes the calls in order and returns one
// string of raw bytes per call, so result i belongs to line i. Integer tests decode those bytes
// with read_int and mostly check them against low_bits; the others compare them with the bytes of
// a val. What is left of the input afterwards shows whether the calls took exactly their own
// lines. The last test also sends the stored bytes back out through vpr.
constexpr unsigned char canary = 0xA5;

struct kind {
    const char *spec;
    int bits;
    bool is_signed;
};
// These widths are the ones vin stores, not printf's: hd and hu are 8 bits here, where printf
// takes a short.
const kind ints[] = {{"hd", 8, true}, {"hu", 8, false}, {"d", 16, true},
                     {"u", 16, false}, {"ld", 32, true}, {"lu", 32, false}};

// The stored variable as a signed or unsigned number.
long long read_int(const unsigned char *mem, const kind &k) {
    // Starts at zero because the copy fills only the low bits / 8 bytes; the sign test and the
    // subtraction need the upper ones clear.
    uint64_t u = 0;
    std::memcpy(&u, mem, static_cast<size_t>(k.bits / 8));  // little-endian
    // Two's complement by hand: for hd the byte 0xC8 is 200, bit 7 is set, and 200 - 256 gives
    // -56.
    if (k.is_signed && (u >> (k.bits - 1)) & 1) return static_cast<long long>(u) - (1LL << k.bits);
    return static_cast<long long>(u);
}

// The true number's low bits, by arbitrary-precision reasoning on the
// digits: n mod 2^bits, with the sign applied afterwards.
long long low_bits(const std::string &digits, bool neg, const kind &k) {
    // m is at most 2^32 and r stays below it, so r * 10 + 9 cannot overflow 64 bits however many
    // digits come.
    uint64_t m = 1ULL << k.bits, r = 0;
    for (char ch : digits) r = (r * 10 + static_cast<uint64_t>(ch - '0')) % m;
    // The outer % m matters when r is 0: m - 0 would otherwise give m, a value outside the range.
    if (neg) r = (m - r) % m;
    // The upper half of the range stands for negative numbers: "200" for hd leaves r = 200, at
    // least 128, and becomes -56.
    if (k.is_signed && r >= m / 2) return static_cast<long long>(r) - static_cast<long long>(m);
    return static_cast<long long>(r);
}

// Reads one answer per vin call from input, for as many calls as answers;
// returns the bytes of each stored variable and checks its canary.
std::vector<std::string> ask_each(const char *spec, double dflt, size_t width, const std::string &input,
                                  size_t calls, std::string *rest = nullptr) {
    std::vector<std::string> got;
    io::feed(input);
    // The captured prompts are dropped; only the stored bytes matter here.
    io::out_of([&] {
        for (size_t i = 0; i < calls; ++i) {
            // Larger than the widest variable, the 40-byte text, so at least 8 guard bytes follow
            // whatever vin stores.
            unsigned char mem[48];
            std::memset(mem, canary, sizeof mem);
            // Width 40 marks a text, whose default is its old content and not dflt, so the buffer
            // must hold a terminated string before the call.
            if (width == 40) std::strcpy(reinterpret_cast<char *>(mem), "old");
            vin("P", mem, spec, dflt, "");
            bool kept = true;
            for (size_t j = width; j < sizeof mem; ++j) kept = kept && mem[j] == canary;
            // A changed guard byte yields an empty string, which makes the comparisons of whole
            // byte strings fail.
            got.emplace_back(reinterpret_cast<char *>(mem), kept ? width : 0);
        }
    });
    // Reads standard input to its end, so it has to come after the last vin call.
    if (rest) *rest = io::rest_of_input();
    return got;
}

// Takes the length from width, so zero bytes inside a number are kept; comparing bytes also tells
// -0.0 from 0.0.
std::string bytes_of(const val &x) { return std::string(reinterpret_cast<const char *>(x.b), x.width); }

TEST(Hostile, AnswersOfEveryLengthUpTo4096) {
    // Line n holds n characters: zeros then a 7, so every kind reads 7
    // (or, for a character, the first byte), or garbage that reads nothing.
    for (bool garbage : {false, true}) {
        std::string input;
        for (size_t n = 0; n <= 4096; ++n) {
            // For n = 3 the line is "007" or "xxx"; for n = 0 it is empty in both rounds.
            std::string line = garbage ? std::string(n, 'x') : n ? std::string(n - 1, '0') + "7" : "";
            input += line + "\n";
        }
        // 4097 calls, one for each length from 0 to 4096. A call that took too much or too little
        // would shift the answers after it.
        auto lf = ask_each("lf", 2.5, 8, input, 4097);
        auto d = ask_each("d", 5, 2, input, 4097);
        auto s = ask_each("s", 0, 40, input, 4097);
        auto c = ask_each("c", 'D', 1, input, 4097);
        for (size_t n = 0; n <= 4096; ++n) {
            bool none = garbage || n == 0;
            ASSERT_EQ(lf[n], bytes_of(v(none ? 2.5 : 7.0))) << "length " << n << " garbage " << garbage;
            ASSERT_EQ(d[n], bytes_of(v<int16_t>(none ? 5 : 7))) << "length " << n;
            // A 40-byte text keeps 39 characters and its terminator. At n = 39 the closing 7 still
            // fits; from n = 40 on it is cut and 39 zeros remain.
            std::string text = n == 0 ? "old" : garbage ? std::string(std::min<size_t>(n, 39), 'x')
                                                        : (std::string(n - 1, '0') + "7").substr(0, 39);
            // c_str() stops the comparison at the terminator, since the bytes behind it are still
            // canaries.
            ASSERT_EQ(std::string(s[n].c_str()), text) << "length " << n;
            ASSERT_EQ(s[n].size(), 40u) << "canary, length " << n;
            char first = n == 0 ? 'D' : garbage ? 'x' : n == 1 ? '7' : '0';
            ASSERT_EQ(c[n], std::string(1, first)) << "length " << n;
        }
    }
}

TEST(Hostile, HugeLines) {
    std::string rest;
    // A line of 1 MiB of nines.
    std::string mib(1 << 20, '9');
    auto lf = ask_each("lf", 1, 8, mib + "\nnext\n", 1, &rest);
    EXPECT_EQ(lf[0], bytes_of(v(std::numeric_limits<double>::infinity())));
    EXPECT_EQ(rest, "next\n");
    for (const kind &k : ints) {
        auto got = ask_each(k.spec, 1, static_cast<size_t>(k.bits / 8), "-" + mib + "\nnext\n", 1, &rest);
        EXPECT_EQ(read_int(reinterpret_cast<const unsigned char *>(got[0].data()), k), low_bits(mib, true, k))
            << k.spec;
        EXPECT_EQ(rest, "next\n");
    }
    // A 40,000-digit number: its value needs every digit.
    std::string big = "2" + std::string(39999, '0') + "e-39999";
    // 2 with 39,999 zeros times 10^-39999 is exactly 2; losing a single zero would give 0.2.
    EXPECT_EQ(ask_each("lf", 1, 8, big + "\n", 1)[0], bytes_of(v(2.0)));
    EXPECT_EQ(ask_each("f", 1, 4, big + "\n", 1)[0], bytes_of(v(2.0f)));
    std::string digits;
    for (int i = 0; i < 4000; ++i) digits += "1234567890";
    for (const kind &k : ints) {
        auto got = ask_each(k.spec, 1, static_cast<size_t>(k.bits / 8), digits + "\n", 1);
        EXPECT_EQ(read_int(reinterpret_cast<const unsigned char *>(got[0].data()), k), low_bits(digits, false, k))
            << k.spec;
    }
}

TEST(Hostile, OddBytes) {
    struct row {
        const char *spec;
        std::string line;
        val want;
    } rows[] = {
        {"lf", std::string("7\0 9", 4), v(7.0)},
        {"lf", std::string("\0" "7", 2), v(1.5)},
        {"d", std::string("7\0 9", 4), v<int16_t>(7)},
        {"c", std::string("\0", 1), v('D')},
        {"lf", "7\r", v(7.0)},
        {"d", "\r7\r", v<int16_t>(7)},  // CR is white space to a number
        {"lf", "\x80\xff", v(1.5)},
        {"d", "\xc2\xa0" "7", v<int16_t>(1)},  // a UTF-8 no-break space is not a blank
    };
    for (const row &r : rows) {
        // Each default differs from the values the accepted lines give, so a kept default cannot
        // pass for a parsed answer.
        double dflt = r.spec[0] == 'c' ? 'D' : r.spec[0] == 'd' ? 1 : 1.5;
        std::string rest;
        auto got = ask_each(r.spec, dflt, r.want.width, r.line + "\nnext\n", 1, &rest);
        EXPECT_EQ(hex(got[0].data(), got[0].size()), hex(r.want.b, r.want.width)) << r.spec << ' ' << hex(r.line.data(), r.line.size());
        EXPECT_EQ(rest, "next\n");
    }
    // Every byte from 128 to 255 is a character, a text, and no number.
    std::string input;
    // 128 lines of one byte each; byte b is answer b - 128 in the three results below.
    for (int b = 128; b < 256; ++b) input += std::string(1, static_cast<char>(b)) + "\n";
    auto c = ask_each("c", 'D', 1, input, 128);
    auto s = ask_each("s", 0, 40, input, 128);
    auto lf = ask_each("lf", 1.5, 8, input, 128);
    for (int b = 128; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        ASSERT_EQ(c[b - 128], one) << b;
        ASSERT_EQ(std::string(s[b - 128].c_str()), one) << b;
        ASSERT_EQ(lf[b - 128], bytes_of(v(1.5))) << b;
    }
}

TEST(Hostile, IntegersPastTheirRange) {
    for (const kind &k : ints) {
        // For hd this gives -128 and 127, so the first two magnitudes below are "129" and "128";
        // for hu, 0 and 255 give "1" and "256".
        long long lo = k.is_signed ? -(1LL << (k.bits - 1)) : 0;
        long long hi = k.is_signed ? (1LL << (k.bits - 1)) - 1 : (1LL << k.bits) - 1;
        std::string nine20(20, '9'), mixed40, mixed400;
        for (int i = 0; i < 4; ++i) mixed40 += "9876543210";
        for (int i = 0; i < 10; ++i) mixed400 += mixed40;
        // Magnitudes: min-1 (read with a minus), max+1, and long numbers;
        // each with every sign.
        const std::string numbers[] = {std::to_string(-(lo - 1)), std::to_string(hi + 1), nine20, mixed40,
                                       mixed400};
        for (const std::string &digits : numbers) {
            for (const char *sign : {"", "+", "-", "  -", "\t+"}) {
                std::string line = sign + digits, rest;
                auto got = ask_each(k.spec, 1, static_cast<size_t>(k.bits / 8), line + "\nnext\n", 1, &rest);
                // For hd, "-129" has r = 129, negated to 256 - 129 = 127, so the number just below
                // the minimum wraps to the maximum.
                EXPECT_EQ(read_int(reinterpret_cast<const unsigned char *>(got[0].data()), k),
                          low_bits(digits, line.find('-') != std::string::npos, k))
                    << k.spec << " \"" << line << '"';
                EXPECT_EQ(rest, "next\n");
            }
        }
    }
}

TEST(Hostile, FloatingTexts) {
    const double inf = std::numeric_limits<double>::infinity();
    const float finf = std::numeric_limits<float>::infinity();
    struct row {
        const char *spec, *line;
        val want;
    } rows[] = {
        {"lf", "0x", v(0.0)},
        {"lf", "0x1", v(1.0)},
        {"lf", " 0x", v(0.0)},
        {"lf", "+0x", v(0.0)},
        {"lf", "-0x", v(-0.0)},
        {"lf", "--5", v(1.5)},
        {"lf", "+-5", v(1.5)},
        {"lf", "1.5e999", v(inf)},
        {"lf", "0x1.8p99999", v(inf)},
        {"lf", "0x1p-99999", v(0.0)},
        {"lf", "0.000000000000000000000000000000000000000000000000000000000001e-400", v(0.0)},
        {"lf", "100000000000000000000000000000000000000000000000000e300", v(inf)},
        {"lf", "0x1.8p1", v(3.0)},
        {"lf", "-0X1P-1074", v(-DBL_TRUE_MIN)},
        {"lf", "1e", v(1.0)},
        {"lf", "1e+", v(1.0)},
        {"lf", "1e-", v(1.0)},
        {"lf", ".", v(1.5)},
        {"lf", "-", v(1.5)},
        {"lf", "+.5", v(0.5)},
        {"lf", "inf", v(inf)},
        {"lf", "-Infinity", v(-inf)},
        {"lf", "1e309", v(inf)},
        {"lf", "-1e309", v(-inf)},
        {"lf", "1e-400", v(0.0)},
        {"lf", "-1e-400", v(-0.0)},
        {"lf", "4.9e-324", v(DBL_TRUE_MIN)},
        {"lf", "2.2250738585072011e-308", v(0x0.fffffffffffffp-1022)},
        {"f", "0x", v(0.0f)},
        {"f", "1e39", v(finf)},
        {"f", "1e-45", v(FLT_TRUE_MIN)},
        {"f", "0x1p-149", v(FLT_TRUE_MIN)},
        {"f", "1e-50", v(0.0f)},
        {"f", "3.4028235e38", v(FLT_MAX)},
        {"f", "1.0000000596046448", v(1.0000001f)},  // one rounding, not two
        {"f", ".", v(1.5f)},
    };
    for (const row &r : rows) {
        std::string rest;
        auto got = ask_each(r.spec, 1.5, r.want.width, std::string(r.line) + "\nnext\n", 1, &rest);
        // Compared as bytes because == would take -0.0 for 0.0, and several rows differ only in
        // that sign.
        EXPECT_EQ(hex(got[0].data(), got[0].size()), hex(r.want.b, r.want.width)) << r.spec << " \"" << r.line << '"';
        EXPECT_EQ(rest, "next\n");
    }
    for (const char *spec : {"lf", "f"}) {
        for (const char *line : {"nan", "nan(123)", "-NAN", "nan()"}) {
            auto got = ask_each(spec, 1.5, spec[0] == 'f' ? 4 : 8, std::string(line) + "\n", 1);
            double x = 0;
            if (spec[0] == 'f') {
                float f;
                std::memcpy(&f, got[0].data(), 4);
                x = f;
            } else {
                std::memcpy(&x, got[0].data(), 8);
            }
            // Only NaN-ness is checked: a NaN never equals itself, and its sign and payload bits
            // may vary.
            EXPECT_TRUE(std::isnan(x)) << spec << " \"" << line << '"';
        }
    }
}

// 1234567 -> "1,234,567", by counting from the right.
std::string grouped(long long x) {
    std::string d = std::to_string(x < 0 ? -x : x), out;
    for (size_t i = 0; i < d.size(); ++i) {
        // With 7 digits, commas go before indexes 1 and 4. The test on i keeps a comma from
        // leading "123456", where 6 % 3 is already 0 at the start.
        if (i && (d.size() - i) % 3 == 0) out += ',';
        out += d[i];
    }
    // The sign is added last so that it does not count as a digit: -123 must not become "-,123".
    return (x < 0 ? "-" : "") + out;
}

TEST(Hostile, EveryEightAndSixteenBitValue) {
    for (const kind &k : ints) {
        long long lo = k.is_signed ? -(1LL << (k.bits - 1)) : 0;
        long long hi = k.is_signed ? (1LL << (k.bits - 1)) - 1 : (1LL << k.bits) - 1;
        // Narrows only the 32-bit kinds, which would have 2^32 values each: ld runs from -32768 to
        // 65535, lu from 0 to 65535.
        lo = std::max(lo, -32768LL);
        hi = std::min(hi, 65535LL);
        std::string input, want;
        for (long long x = lo; x <= hi; ++x) {
            input += std::to_string(x) + "\n";
            want += (k.bits == 8 ? std::to_string(x) : grouped(x)) + "\n";
        }
        // At most 98,304 answers, for ld: 65535 + 32768 + 1.
        size_t n = static_cast<size_t>(hi - lo + 1), w = static_cast<size_t>(k.bits / 8);
        std::string rest;
        auto got = ask_each(k.spec, 0, w, input + "next\n", n, &rest);
        EXPECT_EQ(rest, "next\n") << k.spec;
        for (long long x = lo; x <= hi; ++x)
            ASSERT_EQ(read_int(reinterpret_cast<const unsigned char *>(got[static_cast<size_t>(x - lo)].data()), k), x)
                << k.spec << ' ' << x;

        std::string spec = std::string(k.spec) + "\n";
        std::string shown = io::out_of([&] {
            // Prints from the very bytes vin stored, so this checks the round trip from text to
            // variable and back.
            for (const std::string &g : got) vpr("", g.data(), spec.c_str());
        });
        // EXPECT_EQ would print both texts on a mismatch, tens of thousands of lines for the wider
        // kinds.
        EXPECT_TRUE(shown == want) << k.spec << ": vpr's texts differ from the grouped decimal texts";
    }
}

}  // namespace
