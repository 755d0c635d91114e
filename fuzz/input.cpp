// Fuzzes input: a run of vin calls on whatever standard input holds.
//
// Input: eight bytes of default, one byte of call count, the specifier and
// the units each up to a NUL, then the bytes of standard input.
#include <cmath>

#include "fuzz.h"
#include "prompt.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    fuzz::memory_file(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 9) return 0;
    double dflt;
    std::memcpy(&dflt, data, sizeof dflt);
    int calls = 1 + data[8] % 4;
    data += 9;
    size -= 9;
    char *spec = fuzz::take(data, size);
    char *units = fuzz::take(data, size);
    fuzz::set_input(data, size);

    int code = cf(spec);
    size_t w = code >= 0 ? fuzz::width[code] : 1;
    // The variable, and a canary byte just past it.
    auto *value = static_cast<unsigned char *>(std::malloc(w + 1));
    std::memset(value, 0xA5, w + 1);
    if (code == FT_S) std::strcpy(reinterpret_cast<char *>(value), "old");
    for (int i = 0; i < calls; ++i) {
        vin("P", value, spec, dflt, units);
        if (value[w] != 0xA5) std::abort();
        if (code == FT_S && !std::memchr(value, 0, 40)) std::abort();
    }
    std::free(value);
    std::free(units);
    std::free(spec);
    return 0;
}
