// The clearance in the plane of the crank, in units of the rod: what the
// search over a turn and the rod's parts both compute, inline where they
// compute it, for the cost of a row of --csv is mostly these few lines.
#ifndef CLEARANCE_PLANE_H
#define CLEARANCE_PLANE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "geometry.h"

namespace plane {

// The shape in units of the rod, and the scale of the answer.
//
// In the user's unit the clearance at crank angle theta is
//   (D/2) q + r sin (h - rho cos - q),   q = sqrt(1 - rho^2 sin^2),
// where rho = r/L and h = H/L: the bore's half times the cosine of the
// rod's lean, and the crank's part. Only ratios of lengths enter the shape,
// and the two lengths that scale the answer are held over a power of two
// 2^e that keeps both within [0, 1], so no step overflows where the answer
// itself does not: a bore near 1e308 beside a small rod, or a crank 1e-300
// of its rod, whose rho underflows harmlessly to what it contributes.
struct unit {
    double rho, om;  // r/L, and 1 - r/L computed as (L - r)/L: exact where it matters (Sterbenz)
    double hm1;      // H/L - 1, from H - L where that is exact
    double kr;       // (D/2) r / L^2, the bore's pull on the slope
    double k, r;     // D/2 and r over 2^e
    double h;        // H over 2^e; inf where H dwarfs both, and the rod's foot is never off it
    double hr;       // H/r
    double edge;     // the crank angle at which the crank pin points at E
    double d2, height;  // D/2 and H, for edge
    int e;
};

// std::ldexp and std::frexp are a call each, and an engine makes a dozen;
// these give their very results inline for the doubles every engine has.
// x 2^e: by a normal power of two the product is exact, or rounded once
// where it falls below the normal range, as ldexp rounds it.
inline double times2(double x, int e) {
    if (e < -1022 || e > 1023) return std::ldexp(x, e);
    uint64_t bits = static_cast<uint64_t>(e + 1023) << 52;
    double p;
    std::memcpy(&p, &bits, sizeof p);
    return x * p;
}

// frexp: x = m 2^e, m in [0.5, 1), from the bits of a normal double.
inline double mantissa(double x, int *e) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    int biased = static_cast<int>(bits >> 52 & 0x7ff);
    if (biased == 0 || biased == 0x7ff) return std::frexp(x, e);
    *e = biased - 1022;
    bits = (bits & ~(uint64_t{0x7ff} << 52)) | uint64_t{1022} << 52;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// x * y / z / w / 2 through mantissas and exponents, so that nothing but
// the result can overflow or underflow; that saturates to inf or 0.
// Between 2^-240 and 2^240 no step can, and the plain steps round as
// the scaled ones do: the same bits, for less.
inline double ratio(double x, double y, double z, double w) {
    auto mid = [](double v) { return v >= 0x1p-240 && v <= 0x1p240; };
    if (mid(x) && mid(y) && mid(z) && mid(w)) return x * y / z / w / 2;
    int ex, ey, ez, ew;
    double m = mantissa(x, &ex) * mantissa(y, &ey) / mantissa(z, &ez) / mantissa(w, &ew);
    return times2(m, ex + ey - ez - ew - 1);
}

// The shape of these dimensions in units of the rod.
unit normalised(const crank &c);

// The cosine of the rod's lean, q = sqrt((1 - rho s)(1 + rho s)), with
// 1 - rho s = (1 - rho) + rho (1 - s) and 1 - s = c^2 / (1 + s), so that a
// rod a few units in the last place longer than the crank keeps its
// digits at 90 degrees, where q is least.
inline double lean_cos(const unit &u, double s, double c) {
    double below = u.om + u.rho * (c * c / (1 + s));
    return std::sqrt(below * (1 + u.rho * s));
}

// (H - G_y) / L, the bottom's height over the gudgeon pin's, as
// (h - 1) + (1 - q) - rho c with 1 - q = rho^2 s^2 / (1 + q): a bottom near
// L - r keeps its digits, where h - q would cancel them.
inline double below(const unit &u, double s, double c, double q) {
    return u.hm1 + u.rho * u.rho * s * s / (1 + q) - u.rho * c;
}

// The clearance to the rod's line, extended past its pins, over 2^e.
inline double line_dist(const unit &u, double s, double c, double q) { return u.k * q + u.r * s * below(u, s, c, q); }

// (E - P) . (G - P) over L 2^e: below zero where the foot of the
// perpendicular from E falls past the crank pin, off the rod, and the
// crank pin is the rod's nearest point. It never falls past the gudgeon
// pin while the rod crosses the bottom: E lies below G and beside the axis.
inline double along(const unit &u, double s, double c, double q) { return q * (u.h - u.r * c) - u.rho * s * (u.k - u.r * s); }

// |E - P| over 2^e. Only where along() < 0 is H - r cos known to be within
// a few of D/2 and r, and so within range over 2^e.
inline double pin_dist(const unit &u, double s, double c) { return std::hypot(u.k - u.r * s, u.h - u.r * c); }

// The clearance to the rod, the segment from P to G, over 2^e.
inline double dist(const unit &u, double s, double c) {
    double q = lean_cos(u, s, c);
    return along(u, s, c, q) < 0 ? pin_dist(u, s, c) : line_dist(u, s, c, q);
}

// The slope of the clearance by the crank angle, over r: the same sign,
// and no underflow when rho does. Off the rod's foot it is the slope of
// |E - P|, r ((H - r cos) sin - (D/2 - r sin) cos) / |E - P|; the two meet
// where the foot crosses the pin, so the slope has no jump for the
// search's brackets to trip on.
inline double slope_at(const unit &u, double s, double c) {
    double q = lean_cos(u, s, c);
    if (along(u, s, c, q) < 0) {
        double x = u.k - u.r * s, y = u.h - u.r * c;
        return (y * s - x * c) / std::hypot(x, y);
    }
    return -u.kr * s * c / q + c * below(u, s, c, q) + u.rho * s * s * (1 + u.rho * c / q);
}

inline double at(const unit &u, double theta) { return dist(u, std::sin(theta), std::cos(theta)); }

inline double slope(const unit &u, double theta) { return slope_at(u, std::sin(theta), std::cos(theta)); }

// Calls f(i, sin, cos) for theta = first + i * step, i from 0 to n - 1, by
// turning the first point through step each time: one sine and cosine in
// all, and a drift of a few units in the last place over a few hundred
// steps, which a chart or a search for sign changes never sees.
template <class F>
void turning(double first, double step, int n, F f) {
    double s = std::sin(first), c = std::cos(first), ds = std::sin(step), dc = std::cos(step);
    for (int i = 0; i < n; ++i) {
        f(i, s, c);
        double next_s = s * dc + c * ds;
        c = c * dc - s * ds;
        s = next_s;
    }
}

// The least over d in [0, span] of g(d), a part's least at d, which falls
// and then rises: golden section to a few units in the last place of
// span, every value seen kept, so that the least found is never above
// at0, g(0)'s.
template <class F>
part_least golden(F g, double span, part_least at0) {
    constexpr double inv = 0.6180339887498949;
    part_least best = at0;
    auto take = [&](double d) {
        part_least p = g(d);
        if (p.clearance < best.clearance) best = p;
        return p.clearance;
    };
    double a = 0, b = span, c = b - inv * (b - a), e = a + inv * (b - a), fc = take(c), fe = take(e);
    for (int i = 0; i < 90 && b - a > span * 0x1p-50; ++i) {
        if (fc < fe) b = e, e = c, fe = fc, c = b - inv * (b - a), fc = take(c);
        else a = c, c = e, fc = fe, e = a + inv * (b - a), fe = take(e);
    }
    return best;
}

// A part's least over the whole edge, |y| <= R, where from(y) is its least
// against the edge point at y and at_face that at its far face, y_f =
// |c| + half on the side of c's sign: 257 samples even in the angle about
// the axis (y = R sin a, for x(y) turns fast near the wall), golden section
// in the cells beside the least of them, and beside those the span's two
// faces and the corner past the far face.
template <class F>
part_least edge_least(F from, double R, double c, double half, part_least at_face) {
    constexpr double pi = std::numbers::pi;
    part_least best = at_face;
    auto keep = [&](part_least p) {
        if (p.clearance < best.clearance) best = p;
        return p;
    };
    constexpr int n = 256;
    int least_i = 0;
    double least_v = INFINITY;
    for (int i = 0; i <= n; ++i) {
        double v = keep(from(R * std::sin(-pi / 2 + pi * i / n))).clearance;
        if (v < least_v) least_v = v, least_i = i;
    }
    double lo = R * std::sin(-pi / 2 + pi * std::max(least_i - 1, 0) / n);
    double hi = R * std::sin(-pi / 2 + pi * std::min(least_i + 1, n) / n);
    keep(golden([&](double d) { return from(lo + d); }, hi - lo, best));
    keep(from(c - half)), keep(from(c + half));
    double y_f = std::fabs(c) + half, sign = c < 0 ? -1 : 1;
    if (at_face.clearance > 0)
        keep(golden([&](double d) { return from(sign * (y_f + d)); }, std::min(at_face.clearance, R - y_f), best));
    return best;
}

// |E - P| at crank angle theta, where edge is the angle at which the pin
// points at E (the caller's, or computed here where it is NaN); with theta
// NaN too, the least of it, |E| - r, where the pin points at E.
double pin_distance_at(const crank &k, double theta, double edge);

// Whether the crank pin's circle passes beyond E, |E| < r: then the pin
// meets the bottom plane beside the bore, under the wall, where the
// crossing opens, and no big end about it clears the wall.
bool pin_passes_edge(const crank &k);

// The distance of a crank pin at (px, pz), at or below the bottom plane,
// from the wall whose bottom edge is (ex, H), on side s (+1: the wall at
// x >= ex, -1: at x <= ex). Beyond the edge's x the wall's bottom face
// lies straight above the pin, nearer than the edge; short of it the edge
// is the nearest point.
inline double to_wall(double px, double pz, double ex, double H, int s) {
    return s * (px - ex) >= 0 ? std::max(H - pz, 0.0) : std::hypot(ex - px, H - pz);
}

}  // namespace plane

#endif
