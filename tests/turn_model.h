// An independent model of the clearance over a turn, for tests: built
// from the points themselves, with forward-mode derivatives, and searched
// by a dense scan.
#ifndef TESTS_TURN_MODEL_H
#define TESTS_TURN_MODEL_H

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace turn_model {

constexpr double pi = 3.14159265358979323846;
constexpr double to_deg = 180 / pi;

// Forward-mode derivatives: a value and its derivative by the crank angle.
struct dual {
    double v, d;
};
inline dual operator+(dual a, dual b) { return {a.v + b.v, a.d + b.d}; }
inline dual operator-(dual a, dual b) { return {a.v - b.v, a.d - b.d}; }
inline dual operator*(dual a, dual b) { return {a.v * b.v, a.d * b.v + a.v * b.d}; }
inline dual operator/(dual a, dual b) { return {a.v / b.v, (a.d * b.v - a.v * b.d) / (b.v * b.v)}; }
inline dual constant(double x) { return {x, 0}; }
inline dual sin(dual a) { return {std::sin(a.v), std::cos(a.v) * a.d}; }
inline dual cos(dual a) { return {std::cos(a.v), -std::sin(a.v) * a.d}; }
inline dual sqrt(dual a) { return {std::sqrt(a.v), a.d / (2 * std::sqrt(a.v))}; }

// The model straight from the points: P on the crank circle, G on the
// axis a rod's length above it, and the distance of E = (D/2, H) from the
// line P-G as the cross product with its unit direction.
struct model {
    double L, r, H, D;

    dual px(dual t) const { return constant(r) * sin(t); }
    dual py(dual t) const { return constant(r) * cos(t); }
    dual gy(dual t) const { return py(t) + sqrt(constant(L * L) - px(t) * px(t)); }
    dual clearance(dual t) const {
        dual ux = constant(0) - px(t), uy = gy(t) - py(t), len = sqrt(ux * ux + uy * uy);
        dual ex = constant(D / 2) - px(t), ey = constant(H) - py(t);
        return (ex * uy - ey * ux) / len;
    }
    double at(double t) const { return clearance({t, 0}).v; }
    double slope(double t) const { return clearance({t, 1}).d; }
    bool crosses(double t) const { return py({t, 0}).v < H && H < gy({t, 0}).v; }
};

// Bisects g's sign change between lo and hi to the last bit.
template <class G>
inline double bisect(double lo, double hi, G g) {
    bool at_lo = g(lo);
    for (;;) {
        double mid = lo + (hi - lo) / 2;
        if (!(mid > lo && mid < hi)) return lo;
        (g(mid) == at_lo ? lo : hi) = mid;
    }
}

struct found {
    double theta, clearance;
};

// The least by a dense scan of the half turn: the best crossing sample,
// then either the root of the model's own derivative beside it or, at the
// end of the crossing, where the crossing ends.
// A rod barely longer than the crank swings fast past 90 degrees, within
// about sqrt(L^2 - r^2) / r of it, so the scan has points there at every
// power of two of that distance as well.
inline found independent(const model &m) {
    std::vector<double> ts;
    constexpr int n = 3000;
    for (int i = 0; i <= n; ++i) ts.push_back(pi * i / n);
    double eps = std::sqrt(m.L * m.L - m.r * m.r) / m.r;
    for (double d = eps / 64; d < 0.01; d *= 2) ts.insert(ts.end(), {pi / 2 - d, pi / 2 + d});
    std::sort(ts.begin(), ts.end());
    size_t best = ts.size();
    double best_v = 0;
    for (size_t i = 0; i < ts.size(); ++i) {
        if (!m.crosses(ts[i])) continue;
        double v = m.at(ts[i]);
        if (best == ts.size() || v < best_v) best = i, best_v = v;
    }
    if (best == ts.size()) return {-1, 0};
    double mid = ts[best], lo = ts[best ? best - 1 : 0], hi = ts[std::min(best + 1, ts.size() - 1)];
    std::vector<double> candidates = {mid};
    // The crossing's ends near the best sample, where it stops crossing.
    if (!m.crosses(lo)) candidates.push_back(bisect(lo, mid, [&](double t) { return m.crosses(t); }));
    if (!m.crosses(hi)) candidates.push_back(bisect(mid, hi, [&](double t) { return !m.crosses(t); }));
    for (auto [a, b] : {std::pair(lo, mid), std::pair(mid, hi)})
        if (m.slope(a) < 0 && m.slope(b) >= 0) candidates.push_back(bisect(a, b, [&](double t) { return m.slope(t) < 0; }));
    found f{-1, 0};
    for (double t : candidates) {
        double v = m.at(t);
        if (f.theta < 0 || v < f.clearance) f = {t, v};
    }
    return f;
}

}  // namespace turn_model

#endif
