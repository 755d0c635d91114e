// Fuzzes the round trip: a value shown with "lf" (or a float with "f"),
// its commas taken out, reads back within 1e-9 whenever ndec found fewer
// than 10 decimals, and its commas stand every three digits.
//
// Input: one byte that picks float or double, then the value's bits.
#include <cmath>
#include <string>

#include "fuzz.h"
#include "prompt.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::memory_file(1);
    return 0;
}

// "1,234,567.5" is well grouped; "1234,567" and "1,23" are not.
static bool well_grouped(const std::string &s) {
    size_t start = s[0] == '-' ? 1 : 0, end = s.find('.');
    if (end == std::string::npos) end = s.size();
    for (size_t i = start; i < end; ++i) {
        bool comma_here = (end - i) % 4 == 0;
        if ((s[i] == ',') != comma_here) return false;
        if (!comma_here && (s[i] < '0' || s[i] > '9')) return false;
    }
    return s.find(',', end) == std::string::npos && end > start && s[start] != ',';
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 9) return 0;
    bool single = data[0] & 1;
    const char *spec = single ? "f" : "lf";
    char *value = fuzz::dup(data + 1, single ? 4 : 8);
    double x;
    if (single) {
        float f;
        std::memcpy(&f, value, sizeof f);
        x = f;
    } else {
        std::memcpy(&x, value, sizeof x);
    }

    std::fflush(stdout);
    if (ftruncate(1, 0) != 0) std::abort();
    lseek(1, 0, SEEK_SET);
    int n = vpr("", value, spec);
    std::fflush(stdout);
    std::string text(static_cast<size_t>(n), '\0');
    if (n < 0 || pread(1, text.data(), text.size(), 0) != n) std::abort();

    if (std::isfinite(x) && ndec(value, spec) < 10) {
        if (!well_grouped(text)) std::abort();
        std::string plain;
        for (char ch : text)
            if (ch != ',') plain += ch;
        double back = std::strtod(plain.c_str(), nullptr);
        if (single) back = static_cast<float>(back);
        if (!(std::fabs(x - back) < 1e-9)) std::abort();
    }
    std::free(value);
    return 0;
}
