// The library inside a host program that set its own locale: numbers are
// written and read with "." and the library's own grouping, and the host's
// locale is as it was after every call. On Linux, run with LOCPATH naming
// the locales that tests/make-locales builds.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <locale.h>
#include <string>
#include <vector>

#include "io.h"
#include "prompt.h"
#include "value.h"

namespace {

// The three ways a host sets a locale: for the process, for LC_NUMERIC
// alone, or for the calling thread.
enum way { all, numeric, thread };

#ifdef _WIN32

// The Microsoft C runtime's names; a thread gets its own locale with
// _configthreadlocale, and setlocale then sets that one.
const char *const locales[] = {"German", "French", "English_United States.1252"};
const char *const way_names[] = {"setlocale(LC_ALL)", "setlocale(LC_NUMERIC)", "_configthreadlocale"};

struct host {
    bool set;
    int mode;            // _configthreadlocale(0) as the host left it
    std::string global;  // setlocale(LC_ALL, nullptr) as the host left it
};

host enter(way w, const char *name) {
    host h{};
    if (w == thread) _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    h.set = std::setlocale(w == numeric ? LC_NUMERIC : LC_ALL, name) != nullptr;
    h.mode = _configthreadlocale(0);
    h.global = std::setlocale(LC_ALL, nullptr);
    return h;
}

void leave(way w, host &) {
    std::setlocale(LC_ALL, "C");
    if (w == thread) _configthreadlocale(_DISABLE_PER_THREAD_LOCALE);
}

void expect_unchanged(const host &h, const std::string &ctx) {
    EXPECT_EQ(_configthreadlocale(0), h.mode) << ctx << ": the thread's locale mode changed";
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), h.global) << ctx << ": the locale changed";
}

#else

const char *const locales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "en_US.UTF-8"};
const char *const way_names[] = {"setlocale(LC_ALL)", "setlocale(LC_NUMERIC)", "uselocale"};

struct host {
    bool set;
    locale_t loc;
    std::string global;  // setlocale(LC_ALL, nullptr) as the host left it
};

host enter(way w, const char *name) {
    host h{};
    if (w == thread) {
        h.loc = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0));
        if (h.loc) uselocale(h.loc);
    } else {
        h.loc = std::setlocale(w == all ? LC_ALL : LC_NUMERIC, name) ? uselocale(static_cast<locale_t>(0)) : nullptr;
    }
    h.set = h.loc != nullptr;
    h.global = std::setlocale(LC_ALL, nullptr);
    return h;
}

void leave(way w, host &h) {
    if (w == thread) {
        uselocale(LC_GLOBAL_LOCALE);
        freelocale(h.loc);
    } else {
        std::setlocale(LC_ALL, "C");
    }
}

// Whether the host still has the locale it set, on this thread and for
// the process.
void expect_unchanged(const host &h, const std::string &ctx) {
    EXPECT_EQ(uselocale(static_cast<locale_t>(0)), h.loc) << ctx << ": the thread's locale changed";
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), h.global) << ctx << ": the process's locale changed";
}

#endif

struct shown_row {
    val x;
    const char *spec;
    std::string want;
};

const shown_row shown_rows[] = {
    // A caller's directive, formatted once and grouped once.
    {v(2.4), "%8.3lf", "   2.400"},
    {v(1234.5), "%.1lf", "1,234.5"},
    {v(2.4), "%5.2lf%%", " 2.40%"},
    {v(1234.5f), "%e\n", "1.2345 E3\n"},
    {v(0.0123), "%10.3le", "12.3 E-3"},
    {v(3.0), "%la ft", "0x1.8p+1 ft"},
    // The "'" flag is accepted; the library's grouping is the only one.
    {v<int32_t>(1234567), "%'ld", "1,234,567"},
    {v<int16_t>(-1234), "%'d", "-1,234"},
    {v(1234567.5), "%'.1lf", "1,234,567.5"},
    // Fewest decimals, where the read-back leaves its fast path.
    {v(9007199.254740993), "lf", "9,007,199.254740993"},
    {v(1.5e30), "le", "1.5 E30"},
    {v(2.4), "lf", "2.4"},
    {v(2.4f), "f", "2.4"},
};

struct ndec_row {
    val x;
    const char *spec;
    int want;
};

const ndec_row ndec_rows[] = {
    {v(1.5e30), "le", 1}, {v(1.5e30), "lg", 2}, {v(2.4), "lf", 1}, {v(1.0 / 3), "lf", 9},
    {v(0.0123), "le", 2}, {v(2.4f), "f", 1},
};

struct read_row {
    const char *spec;
    double dflt;
    const char *answer;
    std::string prompt;
    val want;
};

const read_row read_rows[] = {
    {"lf", 0.6, "0.75", "Crank radius [0.6] ? ", v(0.75)},
    {"f", 0.6, "0.75", "Crank radius [0.6] ? ", v(0.75f)},
    {"le", 0.6, "2.5e-3", "Crank radius [600 E-3] ? ", v(2.5e-3)},
    // A comma ends a number: the answer is never asked again.
    {"lf", 1234.5, "1,150", "Crank radius [1,234.5] ? ", v(1.0)},
    {"lf", 0.6, "2,4", "Crank radius [0.6] ? ", v(2.0)},
    {"d", 1234, "1.234", "Crank radius [1,234] ? ", v<int16_t>(1)},
};

TEST(HostLocale, NumbersKeepTheirPointAndTheHostKeepsItsLocale) {
    for (way w : {all, numeric, thread}) {
        for (const char *name : locales) {
            host h = enter(w, name);
            ASSERT_TRUE(h.set) << "cannot set " << name << " (LOCPATH: "
                               << (std::getenv("LOCPATH") ? std::getenv("LOCPATH") : "unset") << ')';
            std::string where = std::string(way_names[w]) + " " + name;

            for (const shown_row &r : shown_rows) {
                std::string ctx = where + ", vpr \"" + r.spec + '"';
                int ret = 0;
                std::string out = io::out_of([&] { ret = vpr("", ptr(r.x), r.spec); });
                EXPECT_EQ(out, r.want) << ctx;
                EXPECT_EQ(ret, static_cast<int>(r.want.size())) << ctx;
                expect_unchanged(h, ctx);
            }
            for (const ndec_row &r : ndec_rows) {
                std::string ctx = where + ", ndec \"" + r.spec + "\" of " + hex(r.x.b, r.x.width);
                EXPECT_EQ(ndec(ptr(r.x), r.spec), r.want) << ctx;
                expect_unchanged(h, ctx);
            }
            for (const read_row &r : read_rows) {
                std::string ctx = where + ", vin \"" + r.spec + "\" answer " + r.answer;
                unsigned char mem[8] = {};
                io::feed(std::string(r.answer) + "\n");
                std::string out = io::out_of([&] { vin("Crank radius", mem, r.spec, r.dflt, ""); });
                EXPECT_EQ(out, r.prompt) << ctx;
                EXPECT_EQ(hex(mem, r.want.width), hex(r.want.b, r.want.width)) << ctx;
                expect_unchanged(h, ctx);
            }
            leave(w, h);
        }
    }
}

}  // namespace
