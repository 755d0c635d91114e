// When the heap refuses: linked with -Wl,--wrap=realloc, so that every
// realloc the library makes comes here and can be refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "io.h"
#include "prompt.h"
#include "value.h"

extern "C" void *__real_realloc(void *p, size_t n);

namespace {
bool refuse = false;
int asked = 0;  // reallocs the library asked for while refused
size_t above = SIZE_MAX;  // and what is refused past a size
size_t largest = 0;       // the largest asked for since
}  // namespace

extern "C" void *__wrap_realloc(void *p, size_t n) {
    largest = std::max(largest, n);
    if (!refuse && n <= above) return __real_realloc(p, n);
    ++asked;
    return nullptr;
}

namespace {

// Runs f with every realloc refused, and says how many were asked for.
template <class F>
int refused(F f) {
    asked = 0;
    refuse = true;
    f();
    refuse = false;
    return asked;
}

TEST(RefusedHeap, AnAnswerThatNeedsItKeepsTheDefault) {
    // 200 characters: past the answer's 128 bytes on the stack.
    std::string digits = std::string(199, '0') + "3";
    struct row {
        const char *spec;
        double dflt;
        std::string answer;
        val kept, taken;
    } rows[] = {
        {"lf", 1.5, digits, v(1.5), v(3.0)},
        {"f", 1.5, digits, v(1.5f), v(3.0f)},
        {"d", 5, digits, v<int16_t>(5), v<int16_t>(3)},
        {"lu", 5, digits, v<uint32_t>(5), v<uint32_t>(3)},
    };
    for (const row &r : rows) {
        for (bool refuse_it : {true, false}) {
            unsigned char mem[16];
            std::memset(mem, 0xA5, sizeof mem);
            io::feed(r.answer + "\nnext\n");
            int n = 0;
            std::string out = io::out_of([&] {
                auto call = [&] { vin("P", mem, r.spec, r.dflt, ""); };
                if (refuse_it) n = refused(call);
                else call();
            });
            const val &want = refuse_it ? r.kept : r.taken;
            EXPECT_EQ(hex(mem, want.width), hex(want.b, want.width)) << r.spec << " refused " << refuse_it;
            EXPECT_EQ(mem[want.width], 0xA5) << r.spec;
            EXPECT_EQ(io::rest_of_input(), "next\n") << r.spec;
            if (refuse_it) {
                EXPECT_GT(n, 0) << r.spec << ": the heap was never asked";
            }
        }
    }
}

TEST(RefusedHeap, AValuesTextThatNeedsItWritesTheErrorLine) {
    std::string longtext(5000, 'q');
    const struct row {
        val x;
        const char *spec;
        std::string taken;
    } rows[] = {
        {txt(longtext.c_str()), "s", longtext},
        {v<int16_t>(7), "%1000d", std::string(999, ' ') + "7"},
        {v(2.4), "%.600lf", "2.399999999999999911182158029987476766109466552734375" + std::string(549, '0')},
        // 400 characters fit the 512 on the stack, but not with the commas
        // that grouping may add.
        {v<int16_t>(7), "%400d", std::string(399, ' ') + "7"},
    };
    for (const row &r : rows) {
        int ret = 0, n = 0;
        std::string out = io::out_of([&] { n = refused([&] { ret = vpr("", ptr(r.x), r.spec); }); });
        EXPECT_EQ(out, "vpr ERROR\n") << r.spec;
        EXPECT_EQ(ret, 0) << r.spec;
        EXPECT_GT(n, 0) << r.spec;
        out = io::out_of([&] { ret = vpr("", ptr(r.x), r.spec); });
        EXPECT_EQ(out, r.taken) << r.spec;
        EXPECT_EQ(ret, static_cast<int>(r.taken.size())) << r.spec;
    }
}

TEST(RefusedHeap, AroundEveryBuffersEdge) {
    // A 400-character text asks for itself, its commas and its NUL, and no
    // more; refused past one byte less, it is the error line.
    const int16_t seven = 7;
    for (size_t limit : {534u, 533u}) {
        above = limit;
        largest = 0;
        int ret = 0;
        std::string out = io::out_of([&] { ret = vpr("", &seven, "%400d"); });
        above = SIZE_MAX;
        EXPECT_EQ(largest, 534u);
        EXPECT_EQ(out, limit == 534 ? std::string(399, ' ') + "7" : "vpr ERROR\n") << limit;
        EXPECT_EQ(ret, limit == 534 ? 400 : 0) << limit;
    }
    // An answer of 127 characters and its terminator fill the 128 bytes on
    // the stack; 128 and 200 need the heap.
    for (size_t len : {127u, 128u, 200u}) {
        std::string answer = std::string(len - 1, '0') + "7";
        int16_t mem = 0;
        io::feed(answer + "\n");
        int n = 0;
        io::out_of([&] { n = refused([&] { vin("P", &mem, "d", 5, ""); }); });
        EXPECT_EQ(mem, len < 128 ? 7 : 5) << len << " characters";
        EXPECT_EQ(n, len < 128 ? 0 : 1) << len << " characters";
    }
    // A value's text of n characters holds its commas too in the 512 bytes
    // on the stack while n + n / 3 + 1 fit: %383d does, %384d does not.
    for (int width : {341, 383, 384, 400}) {
        std::string spec = "%" + std::to_string(width) + "d";
        int16_t seven = 7;
        int ret = 0, n = 0;
        std::string out = io::out_of([&] { n = refused([&] { ret = vpr("", &seven, spec.c_str()); }); });
        bool fits = width <= 383;
        EXPECT_EQ(out, fits ? std::string(static_cast<size_t>(width - 1), ' ') + "7" : "vpr ERROR\n") << spec;
        EXPECT_EQ(ret, fits ? width : 0) << spec;
        EXPECT_EQ(n, fits ? 0 : 1) << spec;
    }
}

TEST(RefusedHeap, WhatFitsNeverAsks) {
    // The calculator's own calls stay on the stack.
    double x = 0;
    io::feed("0.75\n");
    int n = 0;
    std::string out = io::out_of([&] { n = refused([&] { vin("Crank radius", &x, "lf", 0.6, ""); }); });
    EXPECT_EQ(out, "Crank radius [0.6] ? ");
    EXPECT_EQ(x, 0.75);
    EXPECT_EQ(n, 0);
}

}  // namespace
