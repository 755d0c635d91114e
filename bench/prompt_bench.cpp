// ndec, vpr and vin, each beside one snprintf("%.17g") in the same binary,
// so that the figures read as ratios.
//
//   build/bench/prompt_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "prompt.h"

namespace {

// Sends standard output to /dev/null for one benchmark, and back.
struct quiet {
    int saved;
    quiet() {
        // Text already buffered must reach the real output before descriptor 1 is switched, or it
        // would be lost to /dev/null.
        std::fflush(stdout);
        saved = dup(1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        // Descriptor 1 keeps /dev/null open by itself after the dup2, so the extra descriptor can
        // go.
        close(null);
    }
    ~quiet() {
        // The flush comes before the dup2, while descriptor 1 is still /dev/null; otherwise the
        // tail of the benchmark's output would appear on the restored one.
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }
};

void snprintf_17g(benchmark::State &state, double x) {
    char buf[64];
    for (auto _ : state) {
        // Makes x opaque to the compiler, so that the conversion is neither folded to a constant
        // nor moved out of the loop.
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "%.17g", x));
    }
}

// ndec as its definition reads: snprintf each trial, strtod it back.
void ndec_by_snprintf(benchmark::State &state, double x, const char *spec) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(x);
        // 10 stands where no count from 0 to 9 comes within 1e-9. With "lf", 2.4 stops at 1, and
        // 1.0 / 3 only at 9, where the error is about 3.3e-10.
        int found = 10;
        for (int i = 0; i <= 9; ++i) {
            char dir[8], buf[400];
            // Only the second character of spec is used, so "lf" at i = 3 gives "%.3lf".
            std::snprintf(dir, sizeof dir, "%%.%dl%c", i, spec[1]);
            std::snprintf(buf, sizeof buf, dir, x);
            if (std::fabs(x - std::strtod(buf, nullptr)) < 1e-9) {
                found = i;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}

void ndec_of(benchmark::State &state, double x, const char *spec) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(ndec(&x, spec));
    }
}

void vpr_of(benchmark::State &state, double x, const char *spec) {
    // Set up outside the timed loop and undone on return.
    quiet q;
    for (auto _ : state) {
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(vpr("", &x, spec));
    }
}

// vin reading "0.75" lines from an in-memory file on standard input.
void vin_lf(benchmark::State &state) {
    std::string lines;
    for (int i = 0; i < 100000; ++i) lines += "0.75\n";
    int fd = memfd_create("answers", 0);
    if (fd < 0 || write(fd, lines.data(), lines.size()) != static_cast<ssize_t>(lines.size())) {
        state.SkipWithError("no in-memory file");
        return;
    }
    int saved = dup(0);
    dup2(fd, 0);
    quiet q;
    double x = 0;
    // Zero makes the first pass rewind, which it must, as the write left the file offset at the
    // end.
    int left = 0;
    for (auto _ : state) {
        if (left-- == 0) {  // rewind, cheaply, once every 100000 answers
            // All three are needed: the offset goes back to 0, the stale read-ahead is dropped,
            // and an end-of-file mark is cleared.
            lseek(0, 0, SEEK_SET);
            __fpurge(stdin);
            clearerr(stdin);
            left = 99999;
        }
        vin("Crank radius", &x, "lf", 0.6, "");
        benchmark::DoNotOptimize(x);
    }
    // Drops answers still buffered, so that later reads of stdin don't see them.
    __fpurge(stdin);
    dup2(saved, 0);
    close(saved);
    close(fd);
}

// The second argument only labels the run; those after it are passed to the function.
BENCHMARK_CAPTURE(snprintf_17g, 2.4, 2.4);
BENCHMARK_CAPTURE(snprintf_17g, third, 1.0 / 3);
BENCHMARK_CAPTURE(snprintf_17g, 1234567.891, 1234567.891);
BENCHMARK_CAPTURE(snprintf_17g, 0.0123, 0.0123);
BENCHMARK_CAPTURE(ndec_by_snprintf, lf_2.4, 2.4, "lf");
BENCHMARK_CAPTURE(ndec_by_snprintf, lf_third, 1.0 / 3, "lf");
BENCHMARK_CAPTURE(ndec_by_snprintf, lf_1234567.891, 1234567.891, "lf");
BENCHMARK_CAPTURE(ndec_by_snprintf, le_0.0123, 0.0123, "le");
BENCHMARK_CAPTURE(ndec_of, lf_2.4, 2.4, "lf");
BENCHMARK_CAPTURE(ndec_of, lf_third, 1.0 / 3, "lf");
BENCHMARK_CAPTURE(ndec_of, lf_1234567.891, 1234567.891, "lf");
BENCHMARK_CAPTURE(ndec_of, le_0.0123, 0.0123, "le");
BENCHMARK_CAPTURE(vpr_of, lf_2.4, 2.4, "lf");
BENCHMARK_CAPTURE(vpr_of, lf_third, 1.0 / 3, "lf");
BENCHMARK_CAPTURE(vpr_of, lf_1234567.891, 1234567.891, "lf");
BENCHMARK_CAPTURE(vpr_of, le_0.0123, 0.0123, "le");
BENCHMARK(vin_lf);

}  // namespace

BENCHMARK_MAIN();
