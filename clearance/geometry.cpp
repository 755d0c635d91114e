#include "geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// 180 / 3.1415926535898 in double precision: the factor the report has
// always used, a few units in the last place off 180/pi.
constexpr double degrees = 57.295779513082195;

namespace {

// Radians to degrees with 180/pi in two parts, so that the product has
// the bits of the exact one, not a second rounding's.
double to_degrees(double a) {
    constexpr double hi = 57.29577951308232, lo = -1.9878495670576283e-15;  // 180/pi = hi + lo
    double p = a * hi;
    return p + (std::fma(a, hi, -p) + a * lo);
}

}  // namespace

worst solve(const crank &k, bool every_bit) {
    worst w;
    // hypot, because the plain sum of squares overflows at 1e155 and
    // vanishes below 1e-155 where the dimensions themselves are fine.
    w.dist = std::hypot(k.radius, k.length);
    w.c = k.length / w.dist;
    w.s = k.radius / w.dist;
    w.t = w.s / w.c;
    // Rounding can push c a hair past 1; acos must not see it.
    double arg = std::fabs(w.c) < 1 ? w.c : w.c > 0 ? 1 : -1;
    w.phi = every_bit ? to_degrees(std::atan2(std::fabs(k.radius), k.length)) : std::acos(arg) * degrees;
    w.d34 = k.diameter * 0.5;
    w.d45 = (w.dist - k.height) * w.t;
    w.d35 = w.d34 - w.d45;
    // Point 3 lies d35 from the rod centreline, measured square to the
    // cylinder axis; square to the rod, leaning at phi, that is d35 * c.
    w.d23 = w.d35 * w.c;
    w.d13 = w.d34 / w.c;
    w.d12 = w.d13 - w.d23;
    w.d14 = w.d34 * w.t;
    w.d25 = w.d35 * w.s;
    return w;
}

// The largest double, as the messages name it.
#define DOUBLE_RANGE "1.8e308"

const char *unfit(const crank &k, const worst &w, reason *m) {
    // v - v is 0 for a finite v and NaN for the rest, and a NaN stays in
    // the sum: one test for all ten, with no branch each.
    const double shown[] = {w.phi, w.dist, w.d34, w.d45, w.d35, w.d23, w.d13, w.d12, w.d14, w.d25};
    double any = 0;
    for (double v : shown) any += v - v;
    if (any == 0) return nullptr;
    const char *names[] = {"connecting rod length", "crank radius", "cylinder bottom height", "cylinder diameter"};
    const double given[] = {k.length, k.radius, k.height, k.diameter};
    const char *why = nullptr;
    for (int i = 0; i < 4 && !why; ++i) {
        if (std::isfinite(given[i])) continue;
        std::snprintf(m->text, sizeof m->text, "the %s is %s; each dimension must be finite", names[i],
                      given[i] != given[i] ? "nan" : given[i] > 0 ? "inf" : "-inf");
        why = m->text;
    }
    if (!why && k.length == 0) why = "the connecting rod length must not be 0";
    if (!why && !std::isfinite(w.dist)) why = "the rod length and crank radius put the gudgeon pin beyond " DOUBLE_RANGE;
    if (!why && !std::isfinite(w.t)) why = "the crank radius is over " DOUBLE_RANGE " times the rod length";
    if (!why) why = "a reported distance lies beyond " DOUBLE_RANGE "; give smaller dimensions";
    if (why != m->text) std::snprintf(m->text, sizeof m->text, "%s", why);
    return m->text;
}

double square_angle(const worst &w) { return std::acos(std::clamp(w.s, -1.0, 1.0)); }
