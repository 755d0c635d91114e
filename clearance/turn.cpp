// The clearance over a whole turn of the crank, and where it is least:
// the crossing, the careful search every engine can take, and the fast
// path most engines take.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <numbers>

#include "geometry.h"
#include "plane.h"

using namespace plane;

namespace {

constexpr double pi = std::numbers::pi;

// Whether the clearance at crank angle a is below that at b, from their
// difference, formed so that the crank's part is not lost beside the
// bore's: a crank 1e-18 of its rod changes the clearance below the last
// bit of a double, yet decides where it is least.
//   q_a - q_b = rho^2 (s_b - s_a)(s_b + s_a) / (q_a + q_b)
// The clearance less D/2, over r, formed without D/2 itself: beside a
// bore near the top of the double range the crank changes the clearance
// below its last bit, and r over 2^e underflows, yet the crank decides
// where it is least.
//   on the rod:   (D/2 (q - 1) + r s below) / r = s (below - kr s / (1 + q)),
//                 with q - 1 = -rho^2 s^2 / (1 + q) and (D/2) rho^2 = kr r
//   off its foot: (|E - P| - D/2) / r = (y / (|E - P| + x)) (y / r) - s,
//                 x = D/2 - r s, y = H - r c
double excess(const unit &u, double s, double c, double q, bool off) {
    // kr may be inf, beside a crank that vanishes over the bore; with the rod
    // on the axis the line's clearance is D/2 exactly.
    if (!off) return s == 0 ? 0 : s * (below(u, s, c, q) - u.kr * s / (1 + q));
    double x = u.k - u.r * s, y = u.h - u.r * c, d = std::hypot(x, y);
    if (x < 0) return (d - x) / u.r - s;  // r is above D/2 here, and in range
    double near = y / (d + x);
    return near == 0 ? -s : near * (u.hr - c) - s;
}

// Off the rod's foot at both, the nearer crank pin is the one nearer E's
// own crank angle, |E - P|^2 = (|E| - r)^2 + 4 r |E| sin^2((theta - edge) / 2):
// that decides where even the excess ties.
bool lower(const unit &u, double a, double b) {
    double sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b);
    double qa = lean_cos(u, sa, ca), qb = lean_cos(u, sb, cb);
    bool pa = along(u, sa, ca, qa) < 0, pb = along(u, sb, cb, qb) < 0;
    if (pa || pb) {
        double va = excess(u, sa, ca, qa, pa), vb = excess(u, sb, cb, qb, pb);
        if (va != vb || !(pa && pb)) return va < vb;
        return std::fabs(a - u.edge) < std::fabs(b - u.edge);
    }
    double dq = u.rho * u.rho * ((sb - sa) * (sb + sa)) / (qa + qb);
    double crank = sa * below(u, sa, ca, qa) - sb * below(u, sb, cb, qb);
    double d = u.k * dq + u.r * crank;
    if (d != 0) return d < 0;
    return crank != 0 ? crank < 0 : dq < 0;
}
// The angle between the sides a and b of a triangle whose third side is c,
// to a few units in the last place however thin the triangle (Kahan's
// formula for needle-like triangles; the law of cosines cancels there).
// The factors are rooted one by one so that none underflows.
double angle(double a, double b, double c) {
    if (a < b) std::swap(a, b);
    double mu = b >= c ? c - (a - b) : b - (a - c);
    double up = std::sqrt(std::max(0.0, (a - b) + c)) * std::sqrt(std::max(0.0, mu));
    double down = std::sqrt(a + (b + c)) * std::sqrt(std::max(0.0, (a - c) + b));
    return 2 * std::atan2(up, down);
}

// Whether the rod crosses the bottom line at some crank angle: the crank
// pin below it, -r < H, and the gudgeon pin above it, H < L + r, without
// forming L + r, which may overflow.
bool crosses(const crank &k) {
    return k.height > -k.radius && (k.height <= k.length || (k.height / 2 <= k.length && k.height - k.length < k.radius));
}

// The crank angles, from top dead centre, between which the crank pin is
// below the bottom line and the gudgeon pin above it: [*from, *to] within
// [0, pi]. Both heights fall as the crank turns from 0 to pi, so this is
// one interval; false when it is empty.
bool crossing(const crank &k, double *from, double *to) {
    if (!crosses(k)) return false;
    // The crank pin is at the line where r cos = H: by the half angle,
    // tan(theta / 2) = sqrt((r - H) / (r + H)), which keeps its digits
    // where H is near r or -r. Scaled to r, exactly, so r + H cannot
    // overflow.
    if (k.height >= k.radius) {
        *from = 0;
    } else {
        int e;
        mantissa(k.radius, &e);
        double r = times2(k.radius, -e), H = times2(k.height, -e);
        *from = 2 * std::atan2(std::sqrt(r - H), std::sqrt(r + H));
    }
    // The gudgeon pin is at the line where crank centre, crank pin and
    // gudgeon pin form a triangle with sides r, L and H: the crank angle is
    // the angle between r and H, scaled to L, exactly. Where no such
    // triangle exists, H <= L - r, it never falls below, and the formula
    // gives pi; it decides that more exactly than H + r <= L would.
    if (k.height <= 0) {
        *to = pi;
    } else {
        int e;
        mantissa(k.length, &e);
        *to = angle(times2(k.radius, -e), times2(k.height, -e), times2(k.length, -e));
    }
    return *from <= *to;
}

// The root of the slope between lo and hi, where it goes from below zero
// (flo) to zero or above (fhi), to within a few units in the last place of
// the crank angle: Brent's method, which keeps the root bracketed as
// bisection does and gets there in a handful of steps where bisection
// takes fifty.
double root(const unit &u, double lo, double hi, double flo, double fhi) {
    double a = lo, b = hi, c = lo, fa = flo, fb = fhi, fc = flo, d = hi - lo, e = d;
    for (int step = 0; step < 200; ++step) {
        if ((fb > 0) == (fc > 0) && fb != 0) c = a, fc = fa, d = e = b - a;
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b, b = c, c = a;
            fa = fb, fb = fc, fc = fa;
        }
        double tol = 2 * 0x1p-53 * std::fabs(b), half = (c - b) / 2;
        if (std::fabs(half) <= tol || fb == 0) break;
        if (std::fabs(e) >= tol && std::fabs(fa) > std::fabs(fb)) {
            // Inverse quadratic interpolation, or the secant where only two
            // points are known; kept only while it beats bisection.
            double s = fb / fa, p, q;
            if (a == c) {
                p = 2 * half * s;
                q = 1 - s;
            } else {
                double qa = fa / fc, r = fb / fc;
                p = s * (2 * half * qa * (qa - r) - (b - a) * (r - 1));
                q = (qa - 1) * (r - 1) * (s - 1);
            }
            if (p > 0) q = -q;
            else p = -p;
            if (2 * p < std::min(3 * half * q - std::fabs(tol * q), std::fabs(e * q))) {
                e = d;
                d = p / q;
            } else {
                d = half, e = d;
            }
        } else {
            d = half, e = d;
        }
        a = b, fa = fb;
        b += std::fabs(d) > tol ? d : std::copysign(tol, half);
        fb = slope(u, b);
    }
    // b, where the slope is least in size: at a slope of exactly 0 the
    // bracket's other end may lie far off, and on a curve this flat at its
    // least their clearances differ only by rounding, which must not
    // choose.
    return b;
}


}  // namespace

const char *no_turn(const crank &k, reason *m) {
    if (!(k.radius > 0)) return say(m, "the crank radius must be above 0, not %.6g", k.radius);
    if (!(k.diameter > 0)) return say(m, "the cylinder diameter must be above 0, not %.6g", k.diameter);
    if (!(k.length > k.radius))
        return say(m, "the rod length (%.6g) must exceed the crank radius (%.6g)", k.length, k.radius);
    if (!(k.height > -k.radius))
        return say(m, "the bottom height (%.6g) must be above minus the crank radius (%.6g)", k.height, -k.radius);
    // L + r as the message shows it: past the double range it is inf.
    if (!crosses(k))
        return say(m, "the bottom height (%.6g) must be below the rod length plus the crank radius (%.6g)", k.height,
                   k.length + k.radius);
    return nullptr;
}

const char *no_least(const turn &t) {
    return std::isfinite(t.clearance) ? nullptr : "the least clearance lies beyond 1.8e308";
}

const char *over_a_turn(const crank &k, turn *t, reason *m) {
    if (const char *why = no_turn(k, m)) {
        *t = turn{};
        return why;
    }
    *t = least(k);
    return no_least(*t);
}

namespace {

turn careful(unit u, turn t);

// ---- the fast path ----
//
// Most engines have one valley over the crossing, and the slope's root is
// found by Newton's method in three steps where the careful search below
// spends some seventy slopes. It is taken only where it proves its answer,
// with three bounds, all on the rod's branch of the slope S (the clearance's
// derivative over r) and for rods at least twice their crank (rho <= 1/2,
// so q >= 0.866):
//   M1 >= |S'| and M2 >= |S''| over every angle, from the terms of S, each
//   a product of s, c, 1/q and q's derivatives (|q'| <= 0.58 rho^2,
//   |q''| <= 1.25 rho^2);
//   eps >= the rounding in a computed S, and more on the grid, where the
//   turning's drift adds to it.
// The crossing is cut into 12 cells. A cell whose two ends share a sign
// holds no root where |S_a| + |S_b| > M1 h + 4 eps (S cannot reach 0 within
// it). The cells between the last certainly falling and the first
// certainly rising must show S' > 0 throughout, (S'_a + S'_b - M2 h) / 2 > 0:
// S rises through them, so there is one root, and the clearance is least
// there, below both ends. Newton then runs from the root cell's secant,
// and the bound that decides is |theta - root| <= (|S(theta)| + eps) / S'min,
// S'min the least of those cell bounds: at most 1e-12 of theta, or the
// careful search decides.

// S', the slope's derivative, on the rod's branch; from S's terms with
// q' = -rho^2 s c / q and below' = rho s - q'.
double slope_slope(const unit &u, double s, double c, double q) {
    double t = u.rho * u.rho, dq = -t * s * c / q, b = below(u, s, c, q);
    double a1 = (c * c - s * s) / q - s * c * dq / (q * q);
    double g = c / q, g1 = -s / q - c * dq / (q * q);
    return -u.kr * a1 - s * b + c * (u.rho * s - dq) + u.rho * 2 * s * c + t * (2 * s * c * g + s * s * g1);
}

struct sample_point {
    double theta, s, c, q, slope, rise;  // rise: S', where it is needed
};

// Whether the foot of the perpendicular from E falls on the rod at every
// angle of a crossing that starts at 0 (H >= r): along() >= q_min (h - r) +
// (q_min / 2 + rho) r s^2 - rho k s, by h - r c >= (h - r) + r s^2 / 2, a
// quadratic in s without a real root.
bool foot_on_rod(const unit &u) {
    double qm = 1 - u.rho * u.rho, a = u.r * (qm / 2 + u.rho), b = u.rho * u.k, c0 = qm * (u.h - u.r);
    return c0 > 0 && b * b < 0.99 * 4 * a * c0;
}

// S on the rod's branch, q given: slope_at() where along() >= 0 is known.
double rod_slope(const unit &u, double s, double c, double q) {
    return -u.kr * s * c / q + c * below(u, s, c, q) + u.rho * s * s * (1 + u.rho * c / q);
}

// Near the root in [0, 1] of the cubic through (0, a) and (1, b) with
// slopes da and db there (Hermite's): one Newton step on it from the
// secant's root, which takes the start from h^2 of the slope's root to
// about h^3, for the cost of no sine. More steps on the cubic would wait
// on their divisions longer than they save of the slope's own.
double hermite_root(double a, double b, double da, double db) {
    double t = a / (a - b), t2 = t * t, t3 = t2 * t;
    double p = (2 * t3 - 3 * t2 + 1) * a + (t3 - 2 * t2 + t) * da + (3 * t2 - 2 * t3) * b + (t3 - t2) * db;
    double dp = (6 * t2 - 6 * t) * a + (3 * t2 - 4 * t + 1) * da + (6 * t - 6 * t2) * b + (3 * t2 - 2 * t) * db;
    return dp > 0 ? std::clamp(t - p / dp, 0.0, 1.0) : t;
}

// (sin, cos) of theta + d from those of theta, |d| <= 0.3, by the Taylor
// series of sin d and cos d to terms below 2^-60.
void rotate(double s, double c, double d, double *ns, double *nc) {
    double d2 = d * d;
    double sd = d * (1 + d2 * (-1.0 / 6 + d2 * (1.0 / 120 + d2 * (-1.0 / 5040 + d2 * (1.0 / 362880 + d2 * (-1.0 / 39916800 + d2 / 6227020800.0))))));
    double cd = 1 + d2 * (-0.5 + d2 * (1.0 / 24 + d2 * (-1.0 / 720 + d2 * (1.0 / 40320 + d2 * (-1.0 / 3628800 + d2 / 479001600.0)))));
    double s2 = s * cd + c * sd;
    *nc = c * cd - s * sd;
    *ns = s2;
}

// The double beside x > 0, above it where up, as nextafter gives it: one
// more or less in its bits, without the call.
double beside(double x, bool up) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    if (!(x > 0 && x < INFINITY)) return std::nextafter(x, up ? INFINITY : -INFINITY);
    bits = up ? bits + 1 : bits - 1;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// The bounds of the fast path for one engine: M1 >= |S'|, M2 >= |S''|,
// and eps >= the rounding in a computed S.
struct fast_bounds {
    double m1, m2, eps;
};

fast_bounds bounds(const unit &u) {
    double ah = std::fabs(u.hm1), r2 = u.rho * u.rho;
    // The rounding in S, 32 units in the last place of its terms' size.
    return {1.25 * u.kr + ah + 3 * u.rho + 4 * r2, 3 * u.kr + ah + 6 * u.rho + 10 * r2,
            (u.kr + ah + 2 * u.rho + 1) * 0x1p-48};
}

// The grid of 12 cells over the crossing and the cells it proves: the last
// that surely falls, the first that surely rises, and between them the
// one where S turns from below zero, with the least of S' over them.
constexpr int cells = 12;
struct fast_grid {
    std::array<sample_point, cells + 1> p;
    double h, least_rise;
    int cell;
};

// False where the grid proves nothing: no cell surely falls, none surely
// rises, one surely falls after one surely rises, or S' is not shown
// above zero between them.
bool grid_proves(const unit &u, const turn &t, const fast_bounds &b, fast_grid *g) {
    double h = g->h = (t.to - t.from) / cells;
    // The grid turns from t.from by h, as turning() would, without the
    // sine and cosine of 0 where it starts there, and each cell is judged
    // as its end comes: the last cell that surely falls, and the first
    // that surely rises; none surely falls after that. The grid's eps is
    // 2^8 times S's, for the turning's drift.
    std::array<sample_point, cells + 1> &p = g->p;
    double ds = std::sin(h), dc = std::cos(h), gs = 0, gc = 1;
    if (t.from != 0) gs = std::sin(t.from), gc = std::cos(t.from);
    double sure = b.m1 * h + 4 * (b.eps * 256);
    int fall = -1, rise = cells;
    for (int i = 0; i <= cells; ++i) {
        double q = lean_cos(u, gs, gc), sl = rod_slope(u, gs, gc, q);
        p[static_cast<size_t>(i)] = {t.from + h * i, gs, gc, q, sl, 0};
        double next_s = gs * dc + gc * ds;
        gc = gc * dc - gs * ds;
        gs = next_s;
        if (i == 0) continue;
        double a = p[static_cast<size_t>(i) - 1].slope;
        if (a + sl < -sure && a <= 0 && sl <= 0) {
            if (rise < cells) return false;
            fall = i - 1;
        } else if (a + sl > sure && a > 0 && sl > 0 && rise == cells) {
            rise = i - 1;
        }
    }
    if (fall < 0 || rise == cells) return false;
    // Between them S rises throughout, and crosses zero once.
    for (int i = fall + 1; i <= rise; ++i) {
        sample_point &a = p[static_cast<size_t>(i)];
        a.rise = slope_slope(u, a.s, a.c, a.q);
    }
    g->least_rise = INFINITY;
    g->cell = -1;
    for (int i = fall + 1; i < rise; ++i) {
        const sample_point &a = p[static_cast<size_t>(i)], &c = p[static_cast<size_t>(i) + 1];
        g->least_rise = std::min(g->least_rise, (a.rise + c.rise - b.m2 * h) / 2);
        if (a.slope < 0 && c.slope >= 0) g->cell = i;
    }
    return g->least_rise > 0 && g->cell >= 0;
}

// The slope's root in the grid's root cell, a double, with the slope and
// its terms there; false where Newton does not settle in six steps.
struct fast_root {
    double theta, s, c, q, v;
};

bool newton_root(const unit &u, const fast_grid &g, fast_root *r) {
    const sample_point &a = g.p[static_cast<size_t>(g.cell)], &b = g.p[static_cast<size_t>(g.cell) + 1];
    double h = g.h;
    double step = h * hermite_root(a.slope, b.slope, a.rise * h, b.rise * h), theta = a.theta + step, s, c, q, v;
    // Newton's steps until one is below 2^-30 of the angle; the next error
    // is then about M2 / S' times its square, below the last place, and
    // that step is the last. The sine and cosine turn with each step, as
    // rounding there only moves where Newton lands, which the exact ones
    // below then judge.
    rotate(a.s, a.c, step, &s, &c);
    for (int k = 0;; ++k) {
        q = lean_cos(u, s, c), v = rod_slope(u, s, c, q);
        if (k == 6) return false;
        double d = v / slope_slope(u, s, c, q);
        theta -= d;
        if (!(std::fabs(d) > 0x1p-30 * theta)) break;
        rotate(s, c, -d, &s, &c);
    }
    s = std::sin(theta), c = std::cos(theta), q = lean_cos(u, s, c), v = rod_slope(u, s, c, q);
    // The angle a double: of the two either side of the computed slope's
    // change of sign, the one where it is least in size, as the careful
    // search's Brent ends on, whatever Newton's start; a step or two.
    for (int n = 0; n < 4 && v != 0; ++n) {
        double next = beside(theta, v < 0);
        double ns = std::sin(next), nc = std::cos(next), nq = lean_cos(u, ns, nc), nv = rod_slope(u, ns, nc, nq);
        if (!(std::fabs(nv) < std::fabs(v))) break;
        bool crossed = (nv > 0) != (v > 0);
        theta = next, s = ns, c = nc, q = nq, v = nv;
        if (crossed) break;
    }
    *r = {theta, s, c, q, v};
    return true;
}

bool fast_least(const crank &k, const unit &u, turn *t) {
    if (!(u.rho <= 0.5) || !(u.k >= u.r / 256) || !(u.r >= u.k / 256) || !std::isfinite(u.kr) || !std::isfinite(u.h))
        return false;
    // Where the foot is not shown to stay on the rod over the whole
    // crossing (a bottom below the crank pin's reach, where the crossing
    // starts with the pin at the bottom line), the search runs on the
    // line's clearance all the same: no nearer than the rod's own, which
    // the pin's distance is where the foot falls off, so the line's least
    // is the rod's wherever the foot is on the rod there.
    bool foot_known = k.height >= k.radius && t->from == 0 && foot_on_rod(u);
    fast_bounds b = bounds(u);
    fast_grid g;
    fast_root r;
    if (!grid_proves(u, *t, b, &g) || !newton_root(u, g, &r)) return false;
    // The bound that decides, and the root within the cells beside its own.
    const sample_point &a = g.p[static_cast<size_t>(g.cell)], &c = g.p[static_cast<size_t>(g.cell) + 1];
    if (!((std::fabs(r.v) + b.eps) / g.least_rise <= 1e-12 * r.theta) || r.theta <= a.theta - g.h ||
        r.theta >= c.theta + g.h)
        return false;
    // And the foot on the rod there, by more than along()'s rounding.
    if (!foot_known && !(along(u, r.s, r.c, r.q) > (std::fabs(u.h) + u.r + u.k) * 0x1p-40)) return false;
    t->theta = r.theta;
    t->sin_theta = r.s, t->cos_theta = r.c, t->trig_of = r.theta;
    t->clearance = times2(line_dist(u, r.s, r.c, r.q), u.e);
    t->phi = std::atan2(u.rho * r.s, r.q);
    return true;
}

}  // namespace

turn least(const crank &k) {
    unit u = normalised(k);
    turn t{};
    if (!crossing(k, &t.from, &t.to)) return t;
    if (fast_least(k, u, &t)) return t;
    return careful(u, t);
}

turn careful_least(const crank &k) {
    unit u = normalised(k);
    turn t{};
    if (!crossing(k, &t.from, &t.to)) return t;
    return careful(u, t);
}

namespace {

// Today's search for every engine: a grid of slopes, Brent's method in
// every cell where the slope turns, and the least of those and the ends.
turn careful(unit u, turn t) {
    u.edge = std::atan2(u.d2, u.height);

    // The slope's sign on a grid over the crossing; every cell where it
    // turns from falling to rising holds a minimum. 64 even cells, and
    // where the crossing holds 90 degrees, points at every power of two of
    // the least lean's cosine from it: a rod barely longer than the crank
    // swings through a valley that narrow there, which even cells miss.
    constexpr int cells = 64, most = 2 * 60;
    struct point {
        double theta, slope;
    };
    std::array<point, cells + 1> even;
    double cell = (t.to - t.from) / cells;
    turning(t.from, cell, cells + 1, [&](int i, double s, double c) { even[static_cast<size_t>(i)] = {t.from + cell * i, slope_at(u, s, c)}; });
    even[cells].theta = t.to;
    // Those near 90 degrees, in order: below it from the farthest in, then
    // above it from the nearest out.
    std::array<point, most> near;
    size_t below = 0, n = 0;
    if (t.from < pi / 2 && pi / 2 < t.to) {
        double width = std::sqrt(u.om * (1 + u.rho)) / 64;
        for (double d = std::max(width, 0x1p-60); d < cell && below < most / 2; d *= 2) ++below;
        for (size_t i = 0; i < below; ++i) {
            double d = std::max(width, 0x1p-60) * std::ldexp(1.0, static_cast<int>(below - 1 - i));
            if (t.from < pi / 2 - d) near[n++] = {pi / 2 - d, slope(u, pi / 2 - d)};
        }
        for (size_t i = 0; i < below; ++i) {
            double d = std::max(width, 0x1p-60) * std::ldexp(1.0, static_cast<int>(i));
            if (pi / 2 + d < t.to) near[n++] = {pi / 2 + d, slope(u, pi / 2 + d)};
        }
    }
    std::array<point, cells + 1 + most> grid;
    auto by_angle = [](const point &a, const point &b) { return a.theta < b.theta; };
    n = static_cast<size_t>(std::merge(even.begin(), even.end(), near.begin(), near.begin() + static_cast<long>(n), grid.begin(),
                                       by_angle) - grid.begin());

    // The least of the two ends and of every interior minimum.
    double best = t.from;
    auto consider = [&](double theta) {
        if (lower(u, theta, best)) best = theta;
    };
    consider(t.to);
    for (size_t i = 1; i < n; ++i)
        if (grid[i - 1].slope < 0 && grid[i].slope >= 0)
            consider(root(u, grid[i - 1].theta, grid[i].theta, grid[i - 1].slope, grid[i].slope));

    t.theta = best;
    t.clearance = times2(at(u, best), u.e);
    // The rod leans from the axis by phi: L sin(phi) = r sin(theta), and
    // cos(phi) = q, which keeps its digits where the sine is near 1.
    double s = std::sin(best), c = std::cos(best);
    t.phi = std::atan2(u.rho * s, lean_cos(u, s, c));
    t.sin_theta = s, t.cos_theta = c, t.trig_of = best;
    return t;
}

}  // namespace

const char *say(reason *m, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(m->text, sizeof m->text, fmt, ap);
    va_end(ap);
    return m->text;
}
