// The library in a host program with threads: a host thread sets a locale
// with a decimal comma while eight threads write with vpr, read with vin
// and ask ndec. Every text is the C locale's, every value read is right,
// and the host's locale stays the host's throughout.
#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "io.h"
#include "prompt.h"

namespace {

#ifdef _WIN32
const char *const comma_locale = "German";
void lock(FILE *f) { _lock_file(f); }
void unlock(FILE *f) { _unlock_file(f); }
#else
const char *const comma_locale = "de_DE.UTF-8";
void lock(FILE *f) { flockfile(f); }
void unlock(FILE *f) { funlockfile(f); }
#endif

// One round of a thread: values of every kind through vpr, as a block
// of lines that one lock keeps whole.
void round_of_values() {
    const double d[] = {2.4, 1234567.891, 0.0123, -0.5, 1e-5, 6.02214076e23};
    const float f = 2.5f;
    const int16_t h = -12345;
    const uint32_t u = 4000000000u;
    lock(stdout);
    for (double x : d) {
        vpr("x", &x, "lf\n");
        vpr("", &x, "le\n");
        vpr("", &x, "lg\n");
        vpr("", &x, "%12.3lf|\n");
        vpr("", &x, "%+.6le|\n");
    }
    vpr("f", &f, "%f\n");
    vpr("h", &h, "d\n");
    vpr("u", &u, "lu\n");
    vpr("hex", &u, "%#lx (lu)\n");  // an l with no kind letter names a text
    unlock(stdout);
}

TEST(Threads, EightThreadsFormatAsTheCLocaleWhileTheHostSetsItsOwn) {
    // What one round writes in the C locale, with no thread about.
    const char *host = std::setlocale(LC_ALL, nullptr);
    std::string before = host ? host : "";
    std::string block = io::out_of(round_of_values);
    const std::string prompt = "Bore [2.4] ? \n";

    constexpr int threads = 8, rounds = 200;
    std::string answers;
    for (int i = 0; i < threads * rounds; ++i) answers += "92.5\n";
    io::feed(answers);

    std::atomic<bool> set{false}, stop{false};
    std::atomic<long> changed{0}, wrong_values{0}, wrong_decimals{0};
    std::string german;
    std::string out = io::out_of([&] {
        // The host: sets its locale once, then keeps looking at it.
        std::thread host_thread([&] {
            const char *now = std::setlocale(LC_ALL, comma_locale);
            german = now ? now : "";
            set = true;
            while (!stop) {
                const char *numeric = std::setlocale(LC_NUMERIC, nullptr);
                if (!numeric || german != numeric) ++changed;
            }
        });
        while (!set) std::this_thread::yield();
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&] {
                for (int r = 0; r < rounds; ++r) {
                    round_of_values();
                    const double third = 1.0 / 3, small = 0.0123;
                    if (ndec(&third, "lf") != 9 || ndec(&small, "le") != 2) ++wrong_decimals;
                    double bore = 0;
                    lock(stdout);
                    lock(stdin);
                    vin("Bore", &bore, "lf", 2.4, "");
                    std::fputc('\n', stdout);
                    unlock(stdin);
                    unlock(stdout);
                    if (bore != 92.5) ++wrong_values;
                }
            });
        for (std::thread &w : workers) w.join();
        stop = true;
        host_thread.join();
    });
    ASSERT_FALSE(german.empty()) << "cannot set " << comma_locale;
    EXPECT_STREQ(std::localeconv()->decimal_point, ",") << "a locale that bends numbers";
    EXPECT_EQ(changed.load(), 0) << "times the host's locale was not its own";
    EXPECT_EQ(wrong_values.load(), 0);
    EXPECT_EQ(wrong_decimals.load(), 0);
    // Whole blocks and whole prompts, and nothing else.
    size_t blocks = 0, prompts = 0, at = 0;
    while (at < out.size()) {
        if (out.compare(at, block.size(), block) == 0) at += block.size(), ++blocks;
        else if (out.compare(at, prompt.size(), prompt) == 0) at += prompt.size(), ++prompts;
        else break;
    }
    EXPECT_EQ(at, out.size()) << "not the C locale's text: \"" << out.substr(at, 80) << '"';
    EXPECT_EQ(blocks, static_cast<size_t>(threads * rounds));
    EXPECT_EQ(prompts, static_cast<size_t>(threads * rounds));
    std::setlocale(LC_ALL, before.c_str());
}

// A line past the library's stack buffer is still one line: written under
// the stream's lock, no other thread's line comes inside it.
TEST(Threads, LongLinesStayWhole) {
    constexpr int threads = 8, lines = 2000;
    std::string want[threads];
    std::string out = io::out_of([&] {
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([t] {
                const std::string name = "T" + std::to_string(t);
                const double d = 100.0 * t + 0.25;
                for (int i = 0; i < lines; ++i) vpr(name.c_str(), &d, "%600.1lf|\n");
            });
        for (std::thread &w : workers) w.join();
    });
    for (int t = 0; t < threads; ++t) {
        // In the C locale's form, whatever the run's locale.
        char digits[32];
        *std::to_chars(digits, digits + sizeof digits - 1, 100.0 * t + 0.25, std::chars_format::fixed, 1).ptr = 0;
        want[t] = "T" + std::to_string(t) + " = " + std::string(600 - std::strlen(digits), ' ') + digits + "|\n";
    }
    int count[threads] = {}, mixed = 0;
    for (size_t at = 0, end; at < out.size(); at = end + 1) {
        end = out.find('\n', at);
        if (end == std::string::npos) end = out.size() - 1;
        std::string line = out.substr(at, end + 1 - at);
        int t = line.size() > 1 && line[0] == 'T' ? line[1] - '0' : -1;
        if (t >= 0 && t < threads && line == want[t]) ++count[t];
        else ++mixed;
    }
    EXPECT_EQ(mixed, 0) << "lines that are not one thread's whole line";
    for (int t = 0; t < threads; ++t) EXPECT_EQ(count[t], lines) << t;
}

}  // namespace
