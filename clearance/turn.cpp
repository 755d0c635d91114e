// The clearance over a whole turn of the crank, and where it is least.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "geometry.h"

namespace {

constexpr double pi = std::numbers::pi;

// The dimensions scaled by the power of two that brings the rod's length
// to between 1 and 2, and rho = r / L; k is half the bore. The scaling is
// exact, so the rod stays longer than the crank whenever it is, and a
// length l here is ldexp(l, e) in the user's unit. Nothing below squares a
// length: only ratios and sums of lengths, so that a crank some 10^200
// times smaller than its bore keeps its digits.
struct unit {
    double L, r, H, k, rho;
    int e;
};

unit normalised(const crank &c) {
    int e = 1;
    if (c.length != 0 && std::isfinite(c.length)) std::frexp(c.length, &e);
    --e;
    unit u{std::ldexp(c.length, -e), std::ldexp(c.radius, -e), std::ldexp(c.height, -e),
           std::ldexp(c.diameter, -e) / 2, 0, e};
    u.rho = u.r / u.L;
    return u;
}

// sqrt(1 - rho^2 sin^2): the cosine of the rod's lean, factored so that a
// rod barely longer than the crank keeps its digits.
double lean_cos(const unit &u, double s) { return std::sqrt((1 - u.rho * s) * (1 + u.rho * s)); }

// The signed distance from the bottom edge E = (k, H) to the rod's line
// through P = (r sin, r cos) and G = (0, r cos + L q), q = lean_cos: the
// cross product of the rod's unit direction (-rho sin, q) with P->E.
double dist(const unit &u, double s, double c) {
    return (u.k - u.r * s) * lean_cos(u, s) + u.rho * s * (u.H - u.r * c);
}

// Its derivative by the crank angle.
double slope_at(const unit &u, double s, double c) {
    double q = lean_cos(u, s);
    return -u.r * c * q - (u.k - u.r * s) * u.rho * u.rho * s * c / q + u.rho * c * (u.H - u.r * c) +
           u.rho * u.r * s * s;
}

double at(const unit &u, double theta) { return dist(u, std::sin(theta), std::cos(theta)); }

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
double slope(const unit &u, double theta) { return slope_at(u, std::sin(theta), std::cos(theta)); }

// The crank angles, from top dead centre, between which the crank pin is
// below the bottom line and the gudgeon pin above it: [*from, *to] within
// [0, pi]. Both heights fall as the crank turns from 0 to pi, so this is
// one interval; false when it is empty.
bool crossing(const unit &u, double *from, double *to) {
    if (!(u.H > -u.r && u.H < u.L + u.r)) return false;
    *from = u.H >= u.r ? 0 : std::acos(u.H / u.r);
    // Where the gudgeon pin is at the bottom line, by the law of cosines
    // in the triangle of crank centre, crank pin and gudgeon pin:
    // L^2 = H^2 + r^2 - 2 H r cos.
    double cos_to = ((u.H - u.L) * (u.H + u.L) + u.r * u.r) / (2 * u.H * u.r);
    *to = u.H <= u.L - u.r ? pi : std::acos(std::clamp(cos_to, -1.0, 1.0));
    return *from <= *to;
}

// The root of the slope between lo and hi, where it goes from below zero
// to zero or above, to the last bit: bisection, because the slope is all
// that is known to change sign there.
double root(const unit &u, double lo, double hi) {
    for (;;) {
        double mid = lo + (hi - lo) / 2;
        if (!(mid > lo && mid < hi)) break;
        (slope(u, mid) < 0 ? lo : hi) = mid;
    }
    return at(u, lo) <= at(u, hi) ? lo : hi;
}

}  // namespace

const char *no_turn(const crank &k) {
    if (!(k.radius > 0) || !(k.diameter > 0))
        return "the crank radius and the cylinder diameter must be greater than zero; give both as positive numbers";
    if (!(k.length > k.radius))
        return "a connecting rod no longer than the crank radius cannot let the crank turn a whole circle; "
               "give a rod longer than the crank radius";
    unit u = normalised(k);
    // Scaled to the rod, a crank below 2^-1022 of it loses its digits.
    if (!(u.r > 0x1p-1022) || !(u.rho < 1))
        return "the crank radius is too small beside the connecting rod to be turned in double precision; "
               "give dimensions nearer in size";
    double from, to;
    if (!crossing(u, &from, &to))
        return "the connecting rod never crosses the cylinder bottom over a turn; give a height above minus the "
               "crank radius and below the rod length plus the crank radius";
    return nullptr;
}

double clearance_at(const crank &k, double theta) {
    unit u = normalised(k);
    return std::ldexp(at(u, theta), u.e);
}

turn least(const crank &k) {
    unit u = normalised(k);
    turn t{};
    if (!crossing(u, &t.from, &t.to)) return t;

    // The slope's sign on a grid over the crossing; every cell where it
    // turns from falling to rising holds a minimum. On every geometry
    // tried, rods of 1 + 1e-9 crank radii among them, the clearance had one
    // minimum at most, and 8 cells found it as a dense scan did: 64 leave
    // a margin.
    constexpr int cells = 64;
    struct point {
        double theta, slope;
    };
    std::array<point, cells + 1> grid;
    double cell = (t.to - t.from) / cells;
    turning(t.from, cell, cells + 1, [&](int i, double s, double c) {
        grid[static_cast<size_t>(i)] = {t.from + cell * i, slope_at(u, s, c)};
    });
    grid[cells].theta = t.to;

    // The least of the two ends and of every interior minimum.
    double best = t.from, best_at = at(u, t.from);
    auto consider = [&](double theta) {
        double v = at(u, theta);
        if (v < best_at) best = theta, best_at = v;
    };
    consider(t.to);
    for (size_t i = 1; i < grid.size(); ++i)
        if (grid[i - 1].slope < 0 && grid[i].slope >= 0) consider(root(u, grid[i - 1].theta, grid[i].theta));

    t.theta = best;
    t.clearance = std::ldexp(best_at, u.e);
    // The rod leans from the axis by phi, where L sin(phi) = r sin(theta).
    t.phi = std::asin(std::clamp(u.rho * std::sin(best), -1.0, 1.0));
    return t;
}

void sample(const crank &k, double first, double step, int n, double *y) {
    unit u = normalised(k);
    // ldexp costs more than all the rest; a normal power of two scales as
    // exactly.
    double back = u.e >= -1022 ? std::ldexp(1.0, u.e) : 0;
    turning(first, step, n, [&](int i, double s, double c) {
        double v = dist(u, s, c);
        y[i] = back ? v * back : std::ldexp(v, u.e);
    });
}
