// One writer of a double's shortest text, COUNT times over the same 4,096
// numbers, for bench/writer: the row writer of clearance --csv, or
// std::to_chars, or fmt's (where built with it; a yardstick only, whose
// text differs in where it turns to an exponent).
//
//   writer_calls WRITER DIGITS COUNT     e.g. writer_calls ours 17 100
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <random>
#include <string_view>

#if defined(WITH_FMT)
#include <fmt/compile.h>
#include <fmt/format.h>
#endif

#include "shortest.h"

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fputs("usage: writer_calls ours|to_chars|fmt 6|17 COUNT\n", stderr);
        return 2;
    }
    std::string_view writer = argv[1];
    bool full = std::string_view(argv[2]) == "17";
    long count = std::strtol(argv[3], nullptr, 10);
    // What a row holds: clearances and angles of 0.01 to 500, with every
    // digit a computation gives, or as a table of six digits has them.
    static double x[4096];
    std::mt19937_64 rng(32);
    for (double &v : x) {
        v = std::exp(std::log(0.01) + std::log(50000.0) * static_cast<double>(rng() >> 11) * 0x1p-53);
        if (!full) {
            char text[32];
            std::snprintf(text, sizeof text, "%.6g", v);
            v = std::strtod(text, nullptr);
        }
    }
    // One loop a writer, so that choosing it costs nothing a number.
    char out[64];
    unsigned long sum = 0;
    auto each = [&](auto write) {
        for (long k = 0; k < count; ++k)
            for (double v : x) {
                size_t n = write(v);
                sum += n + static_cast<unsigned char>(out[n - 1]);
            }
    };
    if (writer == "ours") each([&](double v) { return prompt_impl::put_shortest(out, v); });
    else if (writer == "to_chars") each([&](double v) { return static_cast<size_t>(std::to_chars(out, out + 32, v).ptr - out); });
#if defined(WITH_FMT)
    else if (writer == "fmt") each([&](double v) { return static_cast<size_t>(fmt::format_to(out, FMT_COMPILE("{}"), v) - out); });
#endif
    else return std::fprintf(stderr, "writer_calls: no writer %s\n", argv[1]), 2;
    std::printf("%lu\n", sum);
    return 0;
}
