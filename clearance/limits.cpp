// How far one dimension can go, the others held, before the margin is
// lost or the mechanism ends. The least is not monotone everywhere, so
// each range is walked from the nominal value outward, every step
// checked, and each end is a root bisected to 1e-9 of the engine's size.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "band.h"

namespace {

// One dimension moving, the others held.
struct line {
    const build &x0;
    const asked &a;
    int d;
    double margin;
    const band *t;  // the others' band, or nullptr
    double S;       // the engine's largest dimension
};

enum state { invalid = -1, short_of = 0, holds = 1 };

// Whether the margin holds with the dimension at x: in every build of
// the others' band where there is one. *why says why a build is none.
state state_at(const line &l, double x, reason *why) {
    build b = l.x0;
    set(&b, l.a, l.d, x);
    if (no_build(b, l.a, why)) return invalid;
    leasts at;
    if (l.t && no_band(b, l.a, *l.t, why)) return invalid;
    if (leasts_of(b, l.a, &at, why)) return invalid;
    double v = l.t ? worst_over(b, l.a, *l.t, at).worst.clearance : least_of(at, l.a).clearance;
    return v >= l.margin ? holds : short_of;
}

bool never_negative(int d) { return d >= D_ROD_WIDTH && d <= D_BEAM_THICKNESS; }

// The change between a (state sa) and b, bisected until they lie within
// 2^-31 of the engine's size, and why b is none where it is none.
range_end bisected(const line &l, double a, double b, state sa, state sb, reason why) {
    for (int i = 0; i < 200 && std::fabs(b - a) > 0x1p-31 * l.S; ++i) {
        double mid = a + (b - a) / 2;
        if (mid == a || mid == b) break;
        reason w;
        state s = state_at(l, mid, &w);
        if (s == sa) a = mid;
        else b = mid, sb = s, why = w;
    }
    // The end on the side where the margin holds: a build run alone
    // there keeps it.
    range_end e{sb == invalid ? end_kind::mechanism : end_kind::margin, sa == holds ? a : b, {}};
    if (sb == invalid) e.why = why;
    // A mechanism's end at 0 (a crank radius or a bore above 0), which
    // the bisection leaves a hair away.
    if (sb == invalid && std::fabs(e.at) <= 0x1p-30 * l.S) e.at = 0;
    return e;
}

// Where the state met at from changes, going the way of dir: steps that
// double from 1/4096 of the engine's size to 1,024 times it, each checked; then the stretch
// before the change checked on a finer grid, so that a change between
// two steps is not passed by; then that change bisected.
range_end change_from(const line &l, double from, double dir, state at_from) {
    double prev = from;
    for (int j = 0; j <= 22; ++j) {
        double x = from + dir * l.S * std::ldexp(1.0, j - 12);
        if (never_negative(l.d) && x < 0) x = 0;
        if (x == prev) break;
        reason why;
        state s = state_at(l, x, &why);
        if (s == at_from) {
            prev = x;
            continue;
        }
        // The grid between from and x, on which the change may come sooner.
        double a = from;
        for (int k = 1; k <= 64; ++k) {
            double g = from + (x - from) * k / 64;
            reason w;
            state sg = state_at(l, g, &w);
            if (sg != at_from) return bisected(l, a, g, at_from, sg, w);
            a = g;
        }
        return bisected(l, a, x, at_from, s, why);
    }
    if (never_negative(l.d) && prev == 0) {
        range_end e{end_kind::mechanism, 0, {}};
        constexpr const char *named[] = {"rod width", "big end radius", "thickness", "beam's thickness"};
        say(&e.why, "the least a %s can be", named[l.d - D_ROD_WIDTH]);
        return e;
    }
    return {end_kind::none, prev, {}};
}

}  // namespace

range limit_of(const build &x0, const asked &a, int d, double margin, const band *t) {
    band others{};
    if (t) others = *t, others.on[d] = false, others.up[d] = others.down[d] = 0;
    double S = std::max({x0.k.length, x0.k.radius, std::fabs(x0.k.height), x0.k.diameter / 2, std::fabs(x0.f.pin),
                         std::fabs(x0.f.crank)});
    line l{x0, a, d, margin, t ? &others : nullptr, S};
    range r{};
    reason why;
    double v = get(x0, d);
    state s = state_at(l, v, &why);
    r.holds = s == holds;
    if (r.holds) {
        r.lo = change_from(l, v, -1, holds);
        r.hi = change_from(l, v, +1, holds);
        return r;
    }
    if (s == invalid) return r;
    // Short at the nominal value: the nearest range that holds on each
    // side, where there is one, and its far end.
    range_end below = change_from(l, v, -1, short_of), above = change_from(l, v, +1, short_of);
    if (below.kind == end_kind::margin) {
        r.below = true;
        r.lo = below;
        r.lo_far = change_from(l, below.at, -1, holds);
    }
    if (above.kind == end_kind::margin) {
        r.above = true;
        r.hi = above;
        r.hi_far = change_from(l, above.at, +1, holds);
    }
    if (!r.below) r.lo = below;
    if (!r.above) r.hi = above;
    return r;
}
