// Fuzzes the least clearance over a turn: any four doubles end in either a
// refusal or a finite section that prints no nan or inf, and the least is
// never above the clearance at any crank angle sampled in the crossing,
// nor the rod's outline's least above its big end's there; the picture of
// it is drawn without fault.
//
// Input: the four dimensions' bits (length, radius, height, diameter),
// then any bytes, eight at a time, as fractions of the crossing to sample.
#include <algorithm>
#include <cmath>

#include "fuzz.h"
#include "writers.h"

// The picture is drawn too, to a stream that keeps nothing.
static FILE *sink;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    sink = std::fopen("/dev/null", "w");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 32) return 0;
    crank k;
    std::memcpy(&k.length, data, 8);
    std::memcpy(&k.radius, data + 8, 8);
    std::memcpy(&k.height, data + 16, 8);
    std::memcpy(&k.diameter, data + 24, 8);
    data += 32;
    size -= 32;

    worst w = solve(k);
    reason m;
    if (unfit(k, w, &m) || no_turn(k, &m)) return 0;
    turn t = least(k);
    if (!std::isfinite(t.clearance)) return 0;  // the program refuses it as beyond double range
    if (!std::isfinite(t.theta) || !std::isfinite(t.phi) || !(t.from <= t.theta && t.theta <= t.to)) std::abort();
    if (!(t.from >= 0 && t.to <= 3.1415926535897932)) std::abort();

    char text[8192];
    size_t n = section(k, w, t, nullptr, nullptr, text, sizeof text);
    if (n >= sizeof text) std::abort();
    for (const char *bad : {"nan", "inf", "NAN", "INF"})
        if (std::strstr(text, bad)) std::abort();
    // An outline in proportion to the engine; neither part's clearance at
    // a sampled angle falls below the outline's least.
    outline o{std::fabs(k.diameter) / 4, std::fabs(k.radius) / 2};
    rod_least r = least_rod(k, t, o);
    bool rod = !no_rod(r);
    if (rod) {
        if (!(t.from <= r.theta && r.theta <= t.to)) std::abort();
        n = rod_section({o, 0, true, true, false, false}, r, text, sizeof text);
        if (n >= sizeof text) std::abort();
        for (const char *bad : {"nan", "inf", "NAN", "INF"})
            if (std::strstr(text, bad)) std::abort();
    }
    rod_text given{o, 0, true, true, false, false};
    if (sink && !svg(sink, k, w, t, rod ? &given : nullptr, r)) std::abort();

    // The least is promised within 1e-9 of the largest dimension. A rod
    // within 1e-15 of the crank's length, nearly flat, leaves the
    // clearance itself only that many digits.
    double tol = 1e-9 * std::max({std::fabs(k.length), std::fabs(k.radius), std::fabs(k.height), std::fabs(k.diameter)});
    auto check = [&](double theta) {
        double c = clearance_at(k, theta);
        if (std::isfinite(c) && c < t.clearance - tol) std::abort();
        double pin = pin_distance(k, theta) - o.big_end;
        if (rod && std::isfinite(pin) && pin < r.clearance - tol) std::abort();
    };
    for (int i = 0; i <= 64; ++i) check(t.from + (t.to - t.from) * i / 64);
    for (; size >= 8; data += 8, size -= 8) {
        uint64_t bits;
        std::memcpy(&bits, data, 8);
        check(t.from + (t.to - t.from) * static_cast<double>(bits >> 11) * 0x1p-53);
    }
    return 0;
}
