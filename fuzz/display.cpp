// Fuzzes display: cf, ndec and vpr on any specifier and any value's bits.
//
// Input: one byte that picks a kind (and whether its own letters lead the
// specifier), eight bytes of value, then the specifier up to a NUL and, for
// a text, the text after it. The value's first byte also picks the label:
// none, "label", or one of 449 to 575 characters, about the edge of the
// 512-byte line that a value is written in, which labels that long reach.
#include "fuzz.h"
#include "prompt.h"

static const char *const letters[] = {"c", "s", "hd", "hu", "d", "u", "ld", "lu", "f", "lf"};

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 9) return 0;
    int kind = data[0] % 10;
    bool lead = data[0] / 10 % 2;
    const uint8_t *bits = data + 1;
    data += 9;
    size -= 9;

    char *body = fuzz::take(data, size);
    size_t lead_n = lead ? std::strlen(letters[kind]) : 0, body_n = std::strlen(body);
    char *spec = static_cast<char *>(std::malloc(lead_n + body_n + 1));
    std::memcpy(spec, letters[kind], lead_n);
    std::memcpy(spec + lead_n, body, body_n + 1);
    std::free(body);

    // The variable has exactly the width the specifier's kind gives it.
    int code = cf(spec);
    if (code >= 0) {
        char *value = code == FT_S ? fuzz::dup(data, strnlen(reinterpret_cast<const char *>(data), size))
                                   : fuzz::dup(bits, fuzz::width[code]);
        static char label[600];
        size_t label_n = bits[0] & 1 ? (bits[0] >> 1 ? 448 + (bits[0] >> 1) : 5) : 0;
        std::memset(label, 'y', label_n);
        if (label_n == 5) std::memcpy(label, "label", 5);
        label[label_n] = 0;
        vpr(label, value, spec);
        std::free(value);
    }
    // ndec reads a float for FT_F and a double for every other code.
    char *x = fuzz::dup(bits, code == FT_F ? 4 : 8);
    int n = ndec(x, spec);
    if (n < 0 || n > 10) std::abort();
    std::free(x);
    std::free(spec);
    return 0;
}
