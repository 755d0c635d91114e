// Fuzzes the numbers --csv reads and writes against the C++ library's:
// eight bytes are a double, whose shortest text must be std::to_chars's
// byte for byte and read back to the same bits; any other input is a
// text, which the reader must take as strtod takes it, bit for bit, and
// which, where the reader calls it the value's shortest, the writer must
// write back unchanged; and where the row's own reader of the common
// cell takes a text, it takes what scan_decimal() does.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "args.h"
#include "csv_line.h"
#include "fuzz.h"
#include "shortest.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) { return 0; }

static void same_bits(double a, double b) {
    if (std::memcmp(&a, &b, sizeof a) != 0) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    char ours[48], theirs[48];
    if (size == 8) {
        double x;
        std::memcpy(&x, data, sizeof x);
        size_t n = prompt_impl::put_shortest(ours, x);
        size_t m = static_cast<size_t>(std::to_chars(theirs, theirs + 32, x).ptr - theirs);
        if (n != m || std::memcmp(ours, theirs, n) != 0) std::abort();
        // The reader may leave a text to strtod, but not read it wrong.
        double back;
        if (std::isfinite(x) && plain_decimal({ours, n}, &back)) same_bits(back, x);
        return 0;
    }
    if (size > 40) return 0;
    char *text = fuzz::dup(data, size);
    double v;
    bool shortest = false;
    if (plain_decimal({text, size}, &v, &shortest)) {
        char *end;
        double want = std::strtod(text, &end);
        if (end != text + size) std::abort();  // it took more, or less, than strtod does
        same_bits(v, want);
        if (shortest) {
            size_t n = prompt_impl::put_shortest(ours, v);
            if (std::string_view(ours, n) != std::string_view(text, size)) std::abort();
        }
    }
    std::free(text);
    // With digits past the text that are not its, as a row's memory has.
    char cell[40 + 32];
    std::memcpy(cell, data, size);
    std::memset(cell + size, '7', 32);
    const char *end = cell + size, *readable = end + 32;
    double c, d;
    bool c_shortest = false, d_shortest = false;
    if (const char *stop = scan_cell(cell, end, &c, &c_shortest, readable)) {
        if (scan_decimal(cell, end, &d, &d_shortest, readable) != stop) std::abort();
        same_bits(c, d);
        if (c_shortest != d_shortest) std::abort();
    }
    return 0;
}
