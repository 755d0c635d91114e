// An independent model of the clearance over a turn, for tests: built
// from the points themselves, with forward-mode derivatives, and searched
// by a dense scan. In double precision, and where the compiler has it in
// __float128 (113 bits), against which the program's double precision
// answers are judged at the edges of the double range.
#ifndef TESTS_TURN_MODEL_H
#define TESTS_TURN_MODEL_H

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#if defined(__SIZEOF_FLOAT128__) && !defined(_WIN32)
#define TURN_MODEL_QUAD 1
extern "C" {
__float128 sinq(__float128);
__float128 cosq(__float128);
__float128 sqrtq(__float128);
__float128 atan2q(__float128, __float128);
}
#endif

namespace turn_model {

constexpr double pi = 3.14159265358979323846;
constexpr double to_deg = 180 / pi;

inline double sine(double x) { return std::sin(x); }
inline double cosine(double x) { return std::cos(x); }
inline double root2(double x) { return std::sqrt(x); }
#ifdef TURN_MODEL_QUAD
using quad = __float128;
inline quad sine(quad x) { return sinq(x); }
inline quad cosine(quad x) { return cosq(x); }
inline quad root2(quad x) { return sqrtq(x); }
// pi to 36 digits, as two doubles: their sum is pi to 113 bits.
inline quad quad_pi() { return quad(3.141592653589793116) + quad(1.2246467991473532e-16); }
#endif

// Forward-mode derivatives: a value and its derivative by the crank angle.
template <class T>
struct dual {
    T v, d;
};
template <class T> dual<T> operator+(dual<T> a, dual<T> b) { return {a.v + b.v, a.d + b.d}; }
template <class T> dual<T> operator-(dual<T> a, dual<T> b) { return {a.v - b.v, a.d - b.d}; }
template <class T> dual<T> operator*(dual<T> a, dual<T> b) { return {a.v * b.v, a.d * b.v + a.v * b.d}; }
template <class T> dual<T> operator/(dual<T> a, dual<T> b) { return {a.v / b.v, (a.d * b.v - a.v * b.d) / (b.v * b.v)}; }
template <class T> dual<T> sin(dual<T> a) { return {sine(a.v), cosine(a.v) * a.d}; }
template <class T> dual<T> cos(dual<T> a) { return {cosine(a.v), -sine(a.v) * a.d}; }
template <class T> dual<T> sqrt(dual<T> a) { return {root2(a.v), a.d / (2 * root2(a.v))}; }

// What a model measures the clearance to.
enum class to { centreline, big_end, outline };

// The model straight from the points: P on the crank circle, G on the
// axis a rod's length above it, and the distance of E = (D/2, H) from the
// segment P-G: the cross product with its unit direction where the
// projection of E falls between the pins, else the distance to the pin.
// With an outline, the beam is W/2 nearer and the big end R about P,
// against the wall: E, or its bottom face above a pin beyond E.
// With offsets, the gudgeon pin travels on x = g from the crank centre
// and the cylinder's axis is at x = -k; side is +1 for the edge at
// -k + D/2, -1 for the one at -k - D/2, and the distance is signed
// positive where the edge lies beyond the rod on its own side.
template <class T>
struct basic_model {
    T L, r, H, D;
    T W = 0, R = 0;
    to what = to::centreline;
    T g = 0, k = 0;
    int side = 1;

    dual<T> c(T x) const { return {x, 0}; }
    T edge() const { return side > 0 ? D / 2 - k : -D / 2 - k; }
    dual<T> px(dual<T> t) const { return c(r) * sin(t); }
    dual<T> py(dual<T> t) const { return c(r) * cos(t); }
    dual<T> gy(dual<T> t) const {
        dual<T> off = px(t) - c(g);
        return py(t) + sqrt(c(L * L) - off * off);
    }
    dual<T> pin(dual<T> t) const {
        dual<T> ex = c(edge()) - px(t), ey = c(H) - py(t);
        return sqrt(ex * ex + ey * ey);
    }
    // The crank pin's distance from the wall x >= edge, z >= H (mirrored
    // for side -1) while it is at or below the bottom: past the edge's x
    // the wall's bottom face is straight above it.
    dual<T> wall(dual<T> t) const {
        T beyond = side > 0 ? px(t).v - edge() : edge() - px(t).v;
        return beyond >= 0 ? c(H) - py(t) : pin(t);
    }
    dual<T> segment(dual<T> t) const {
        dual<T> ux = c(g) - px(t), uy = gy(t) - py(t), len = sqrt(ux * ux + uy * uy);
        dual<T> ex = c(edge()) - px(t), ey = c(H) - py(t);
        if ((ex * ux + ey * uy).v < 0) return pin(t);
        if ((ex * ux + ey * uy).v > (len * len).v) {
            dual<T> fx = c(edge()) - c(g), fy = c(H) - gy(t);
            return sqrt(fx * fx + fy * fy);
        }
        dual<T> cross = (ex * uy - ey * ux) / len;
        return side > 0 ? cross : c(0) - cross;
    }
    dual<T> clearance(dual<T> t) const {
        dual<T> beam = segment(t) - c(W / 2), big = wall(t) - c(R);
        return what == to::centreline ? segment(t) : what == to::big_end ? big : big.v < beam.v ? big : beam;
    }
    T at(T t) const { return clearance({t, 0}).v; }
    T slope(T t) const { return clearance({t, 1}).d; }
    bool crosses(T t) const { return py({t, 0}).v < H && H < gy({t, 0}).v; }
};
using model = basic_model<double>;

// Bisects g's change between lo and hi until the interval is below tiny,
// or to the last bit.
template <class T, class G>
T bisect(T lo, T hi, G g, T tiny = 0) {
    bool at_lo = g(lo);
    for (;;) {
        T mid = lo + (hi - lo) / 2;
        if (!(mid > lo && mid < hi) || hi - lo < tiny) return lo;
        (g(mid) == at_lo ? lo : hi) = mid;
    }
}

template <class T>
struct basic_found {
    T theta, clearance;
    T from, to;  // the crossing's ends, where found; -1 when the scan found none
};
using found = basic_found<double>;

// The least by a dense scan of the half turn: the best crossing sample,
// then either the root of the model's own derivative beside it or, at the
// end of the crossing, where the crossing ends.
// A rod barely longer than the crank swings fast past 90 degrees, within
// about sqrt(L^2 - r^2) / r of it, so the scan has points there at every
// power of two of that distance as well.
template <class T>
basic_found<T> independent(const basic_model<T> &m, T half_turn, int n = 3000, T tiny = 0) {
    std::vector<T> ts;
    for (int i = 0; i <= n; ++i) ts.push_back(half_turn * i / n);
    T eps = root2((m.L - m.r) * (m.L + m.r)) / m.r;
    for (T d = eps / 64; d < T(0.01); d *= 2) ts.insert(ts.end(), {half_turn / 2 - d, half_turn / 2 + d});
    std::sort(ts.begin(), ts.end());
    size_t best = ts.size();
    T best_v = 0;
    for (size_t i = 0; i < ts.size(); ++i) {
        if (!m.crosses(ts[i])) continue;
        T v = m.at(ts[i]);
        if (best == ts.size() || v < best_v) best = i, best_v = v;
    }
    if (best == ts.size()) return {-1, 0, -1, -1};
    T mid = ts[best], lo = ts[best ? best - 1 : 0], hi = ts[std::min(best + 1, ts.size() - 1)];
    std::vector<T> candidates = {mid};
    // The crossing's ends near the best sample, where it stops crossing.
    auto crossing = [&](T t) { return m.crosses(t); };
    if (!m.crosses(lo)) candidates.push_back(bisect(lo, mid, crossing, tiny));
    if (!m.crosses(hi)) candidates.push_back(bisect(mid, hi, [&](T t) { return !m.crosses(t); }, tiny));
    for (auto [a, b] : {std::pair(lo, mid), std::pair(mid, hi)}) {
        if (!(m.slope(a) < 0 && m.slope(b) >= 0)) continue;
        T t = bisect(a, b, [&](T t) { return m.slope(t) < 0; }, tiny);
        if (m.crosses(t)) candidates.push_back(t);  // the slope may turn past the crossing's end
    }
    basic_found<T> f{-1, 0, -1, -1};
    for (T t : candidates) {
        T v = m.at(t);
        if (f.theta < 0 || v < f.clearance) f.theta = t, f.clearance = v;
    }
    // The whole crossing's ends, from the first and last crossing samples.
    size_t first = 0, last = ts.size() - 1;
    while (!m.crosses(ts[first])) ++first;
    while (!m.crosses(ts[last])) --last;
    f.from = first == 0 ? T(0) : bisect(ts[first - 1], ts[first], crossing, tiny);
    f.to = last == ts.size() - 1 ? half_turn : bisect(ts[last], ts[last + 1], [&](T t) { return !m.crosses(t); }, tiny);
    return f;
}

inline found independent(const model &m) { return independent(m, pi); }

// The rod as a solid, one part of it, against the edge circle
// x^2 + y^2 = (D/2)^2 at z = H. The edge point in the slice at y is
// E_y = (x(y), H); in that slice the part's clearance is the plane
// model's with the bore 2 x(y), and an edge point beyond the part's span
// |y - c| <= T/2 lies sqrt(max(s, 0)^2 + (|y - c| - T/2)^2) from it. The
// least over the edge and the crossing, by brute force: the plane least
// in each of some 500 slices, even in the angle about the axis and packed
// towards both faces, then golden section between the neighbours of the
// least slice.
template <class T>
struct basic_solid {
    basic_model<T> part;  // what: to::centreline with W for the beam, to::big_end with R
    T thickness, offset;
    int n = 400;  // the plane scan's crank angles over the half turn
    T tiny = 0;
    bool whole_turn = false;  // with offsets: each side over the whole turn

    T edge_x(T y) const { return root2((part.D / 2 - y) * (part.D / 2 + y)); }
    basic_found<T> slice(T y) const {
        basic_model<T> m = part;
        m.D = 2 * edge_x(y);
        m.W = 0;
        T half_turn = T(3.141592653589793116);
#ifdef TURN_MODEL_QUAD
        if constexpr (sizeof(T) > 8) half_turn = quad_pi();
#endif
        basic_found<T> f = independent(m, whole_turn ? 2 * half_turn : half_turn, whole_turn ? 2 * n : n, tiny);
        if (part.what == to::centreline) f.clearance -= part.W / 2;
        // The face itself is the part's, whatever the rounding of y - c.
        T off = (y > offset ? y - offset : offset - y) - thickness / 2;
        if (off > part.D * T(1e-13)) {
            T s = f.clearance > 0 ? f.clearance : T(0);
            f.clearance = root2(s * s + off * off);
        }
        f.from = y;  // where, for the caller
        return f;
    }
    basic_found<T> least() const {
        T R = part.D / 2;
        std::vector<T> ys;
        for (int i = 0; i <= 160; ++i) ys.push_back(R * sine(T(3.141592653589793116) * (T(i) / 160 - T(0.5))));
        for (T face : {offset - thickness / 2, offset + thickness / 2})
            for (T d = R / 4; d > R * T(1e-7); d /= 2)
                for (T y : {face - d, face, face + d})
                    if (y > -R && y < R) ys.push_back(y);
        std::sort(ys.begin(), ys.end());
        size_t best = 0;
        basic_found<T> bf = slice(ys[0]);
        for (size_t i = 1; i < ys.size(); ++i) {
            basic_found<T> f = slice(ys[i]);
            if (f.clearance < bf.clearance) bf = f, best = i;
        }
        T a = ys[best ? best - 1 : 0], b = ys[std::min(best + 1, ys.size() - 1)];
        const T inv = T(0.6180339887498949);
        T c = b - inv * (b - a), e = a + inv * (b - a);
        basic_found<T> fc = slice(c), fe = slice(e);
        for (int i = 0; i < 70; ++i) {
            if (fc.clearance < fe.clearance) b = e, e = c, fe = fc, c = b - inv * (b - a), fc = slice(c);
            else a = c, c = e, fc = fe, e = a + inv * (b - a), fe = slice(e);
        }
        for (const basic_found<T> &f : {fc, fe})
            if (f.clearance < bf.clearance) bf = f;
        return bf;  // from: the edge point's y
    }

    // The plane least in the slice at y near theta: the root of the slope
    // within a hundredth of a radian, bisected, or the bracket's lower end.
    basic_found<T> slice_near(T y, T theta) const {
        basic_model<T> m = part;
        m.D = 2 * edge_x(y);
        T a = theta - T(0.01), b = theta + T(0.01);
        while (!m.crosses(a) && a < theta) a += (theta - a) / 2;
        while (!m.crosses(b) && b > theta) b -= (b - theta) / 2;
        T t = m.slope(a) < 0 && m.slope(b) >= 0 ? bisect(a, b, [&](T x) { return m.slope(x) < 0; }, tiny)
                                                : (m.at(a) < m.at(b) ? a : b);
        T v = m.at(t) - (part.what == to::centreline ? part.W / 2 : T(0));
        T off = (y > offset ? y - offset : offset - y) - thickness / 2;
        if (off > part.D * T(1e-13)) {
            T sv = v > 0 ? v : T(0);
            v = root2(sv * sv + off * off);
        }
        return {t, v, y, y};
    }

    // The least near the edge point y0 and crank angle theta0 that a
    // coarser search found: golden section in y over a thousandth of the
    // bore either side, each slice's least by slice_near(), in steps
    // golden-section steps.
    basic_found<T> refine(T y0, T theta0, int steps = 110) const {
        T R = part.D / 2, a = std::max(-R, y0 - R / 1000), b = std::min(R, y0 + R / 1000);
        const T inv = T(0.6180339887498949);
        T c = b - inv * (b - a), e = a + inv * (b - a);
        basic_found<T> fc = slice_near(c, theta0), fe = slice_near(e, theta0), best = slice_near(y0, theta0);
        for (int i = 0; i < steps; ++i) {
            if (fc.clearance < fe.clearance) b = e, e = c, fe = fc, c = b - inv * (b - a), fc = slice_near(c, theta0);
            else a = c, c = e, fc = fe, e = a + inv * (b - a), fe = slice_near(e, theta0);
        }
        for (const basic_found<T> &f : {fc, fe})
            if (f.clearance < best.clearance) best = f;
        return best;
    }
};
using solid_model = basic_solid<double>;

// How far a band of half width w about the rod reaches over a whole turn
// along a line o + t d (d a unit vector): for each crank angle the
// greatest t whose point lies within w of the segment P-G (the distance
// along the line is convex: ternary search for its least, then bisection
// out to where it is w), the greatest over 3,600 crank angles, then golden
// section about it.
struct band_model {
    double L, r, w;
    double along(double theta, double ox, double oz, double dx, double dz) const {
        double px = r * std::sin(theta), pz = r * std::cos(theta), gx = 0;
        double gz = pz + std::sqrt(L * L - px * px);
        auto dist = [&](double t) {
            double x = ox + t * dx, z = oz + t * dz, ux = gx - px, uz = gz - pz;
            double f = std::clamp(((x - px) * ux + (z - pz) * uz) / (ux * ux + uz * uz), 0.0, 1.0);
            return std::hypot(x - px - f * ux, z - pz - f * uz);
        };
        double lo = -4 * (L + r + w), hi = 4 * (L + r + w);
        for (int i = 0; i < 120; ++i) {
            double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
            (dist(a) < dist(b) ? hi : lo) = dist(a) < dist(b) ? b : a;
        }
        double inside = (lo + hi) / 2;
        if (dist(inside) > w) return -INFINITY;
        double out = 4 * (L + r + w);
        for (int i = 0; i < 90; ++i) {
            double mid = inside + (out - inside) / 2;
            (dist(mid) <= w ? inside : out) = mid;
        }
        return inside;
    }
    double greatest(double ox, double oz, double dx, double dz) const {
        const int n = 3600;
        double best = -INFINITY, at = 0;
        for (int i = 0; i < n; ++i) {
            double v = along(2 * pi * i / n, ox, oz, dx, dz);
            if (v > best) best = v, at = 2 * pi * i / n;
        }
        double a = at - 2 * pi / n, b = at + 2 * pi / n;
        for (int i = 0; i < 100; ++i) {
            double c = a + (b - a) / 3, e = b - (b - a) / 3;
            (along(c, ox, oz, dx, dz) > along(e, ox, oz, dx, dz) ? b : a) =
                along(c, ox, oz, dx, dz) > along(e, ox, oz, dx, dz) ? e : c;
        }
        return std::max(best, along((a + b) / 2, ox, oz, dx, dz));
    }
};

}  // namespace turn_model

#endif
