#include "geometry.h"

#include <algorithm>
#include <cmath>

// 180 / 3.1415926535898 in double precision: the factor the report has
// always used, a few units in the last place off 180/pi.
constexpr double degrees = 57.295779513082195;

worst solve(const crank &k) {
    worst w;
    // hypot, because the plain sum of squares overflows at 1e155 and
    // vanishes below 1e-155 where the dimensions themselves are fine.
    w.dist = std::hypot(k.radius, k.length);
    w.c = k.length / w.dist;
    w.s = k.radius / w.dist;
    w.t = w.s / w.c;
    // Rounding can push c a hair past 1; acos must not see it.
    double arg = std::fabs(w.c) < 1 ? w.c : w.c > 0 ? 1 : -1;
    w.phi = std::acos(arg) * degrees;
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

const char *unfit(const crank &k, const worst &w) {
    const double shown[] = {w.phi, w.dist, w.d34, w.d45, w.d35, w.d23, w.d13, w.d12, w.d14, w.d25};
    bool finite = true;
    for (double v : shown) finite = finite && std::isfinite(v);
    if (finite) return nullptr;
    const double given[] = {k.length, k.radius, k.height, k.diameter};
    for (double v : given)
        if (!std::isfinite(v)) return "every dimension must be a finite number";
    // A zero rod still has an angle, 90 degrees, but not its tangent.
    if (k.length == 0 && k.radius == 0)
        return "the connecting rod length and the crank radius are both zero, so the rod has no direction";
    if (k.length == 0) return "the connecting rod length is zero, so the tangent of the rod's angle is infinite";
    return "the results lie beyond the range of double precision";
}

double square_angle(const worst &w) { return std::acos(std::clamp(w.s, -1.0, 1.0)); }
