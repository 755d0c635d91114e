// The clearance in the plane of the crank at one crank angle: the shape of
// the dimensions in units of the rod, and the distances from the edge.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry.h"
#include "plane.h"

namespace plane {

unit normalised(const crank &c) {
    unit u;
    u.rho = c.radius / c.length;
    u.om = (c.length - c.radius) / c.length;
    u.hm1 = c.height < c.length / 2 ? c.height / c.length - 1 : (c.height - c.length) / c.length;
    u.kr = ratio(c.diameter, c.radius, c.length, c.length);
    mantissa(std::max(c.diameter / 2, c.radius), &u.e);
    u.k = times2(c.diameter, -1 - u.e);
    u.r = times2(c.radius, -u.e);
    u.h = times2(c.height, -u.e);
    u.hr = c.height / c.radius;
    u.edge = 0;  // the careful search's alone, which sets it
    u.d2 = c.diameter / 2;
    u.height = c.height;
    return u;
}

namespace {

// E = (D/2, H) and r over the largest of D/2, r and |H|, 2^e, so that
// nothing overflows, with |E| over it too.
struct edge_scaled {
    double x, h, r, to_e;
    int e;
};

[[gnu::always_inline]] inline edge_scaled scaled_edge(const crank &k) {
    edge_scaled s;
    mantissa(std::max({k.diameter / 2, k.radius, std::fabs(k.height)}), &s.e);
    s.x = times2(k.diameter, -1 - s.e), s.h = times2(k.height, -s.e), s.r = times2(k.radius, -s.e);
    s.to_e = std::hypot(s.x, s.h);
    return s;
}

}  // namespace

double pin_distance_at(const crank &k, double theta, double edge) {
    // In E's own polar form, which keeps its digits where the pin nearly
    // meets the edge: |E - P|^2 = (|E| - r)^2 + 4 r |E| sin^2((theta - edge) / 2).
    edge_scaled s = scaled_edge(k);
    double to_e = s.to_e, r = s.r;
    // Pointing at E, the sine is 0 and the distance |E| - r.
    if (theta == edge || theta != theta) return times2(std::fabs(to_e - r), s.e);
    double half = std::sin((theta - std::atan2(s.x, s.h)) / 2);
    return times2(std::sqrt((to_e - r) * (to_e - r) + 4 * r * to_e * half * half), s.e);
}

bool pin_passes_edge(const crank &k) {
    edge_scaled s = scaled_edge(k);
    return s.to_e < s.r;
}

}  // namespace plane

using namespace plane;

double clearance_at(const crank &k, double theta) {
    unit u = normalised(k);
    return times2(at(u, theta), u.e);
}

double pin_distance(const crank &k, double theta) { return pin_distance_at(k, theta, NAN); }

void sample(const crank &k, double first, double step, int n, double *y) {
    unit u = normalised(k);
    // ldexp costs more than all the rest; a normal power of two scales as
    // exactly.
    double back = u.e >= -1022 && u.e <= 1023 ? std::ldexp(1.0, u.e) : 0;
    turning(first, step, n, [&](int i, double s, double c) {
        double v = dist(u, s, c);
        y[i] = back ? v * back : std::ldexp(v, u.e);
    });
}

