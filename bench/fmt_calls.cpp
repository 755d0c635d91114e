// The call a C++ programmer writes instead of the library's, with fmt,
// COUNT times on each of eight values of set 1 or 2, for bench/cost. Only
// here and in no product: fmt is a yardstick.
//
//   fmt_calls PATH SET COUNT      e.g. fmt_calls '{}\n' 1 1000 > /dev/null
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "values.h"

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fputs("usage: fmt_calls PATH SET COUNT\n", stderr);
        return 2;
    }
    std::string_view path = argv[1];
    int set = std::atoi(argv[2]) == 2;
    long count = std::strtol(argv[3], nullptr, 10);
    // "real {}", "real {}\n", "int {}", "int {}\n".
    bool real = path.starts_with("real "), line = path.ends_with("\\n");
    if (!real && !path.starts_with("int ") && path != "none") {
        std::fprintf(stderr, "fmt_calls: no path %s\n", argv[1]);
        return 2;
    }
    for (long k = 0; k < count && path != "none"; ++k)
        for (int i = 0; i < 8; ++i) {
            if (real && line) fmt::print(stdout, "{}\n", reals[set][i]);
            else if (real) fmt::print(stdout, "{}", reals[set][i]);
            else if (line) fmt::print(stdout, "{}\n", ints[set][i]);
            else fmt::print(stdout, "{}", ints[set][i]);
        }
    return 0;
}
