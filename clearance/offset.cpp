// Engines with offsets: a gudgeon pin whose line of travel is off the
// cylinder's axis, a crank centre off it, or both. The rod then leans
// unlike on either side, so each side of the bore is searched over the
// whole turn. No symmetry is left to lean on, and no fast path: each
// side's least comes from a careful search of the crossing, its slope's
// roots bisected to the last bits, the crossing's ends found exactly.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <numbers>

#include "geometry.h"
#include "plane.h"

namespace {

constexpr double pi = std::numbers::pi, turn_angle = 2 * pi;

// Values with their first two derivatives by the crank angle.
struct jet {
    double v, d, dd;
};
jet operator+(jet a, jet b) { return {a.v + b.v, a.d + b.d, a.dd + b.dd}; }
jet operator-(jet a, jet b) { return {a.v - b.v, a.d - b.d, a.dd - b.dd}; }
jet operator*(jet a, jet b) { return {a.v * b.v, a.d * b.v + a.v * b.d, a.dd * b.v + 2 * a.d * b.d + a.v * b.dd}; }
jet operator*(double k, jet a) { return {k * a.v, k * a.d, k * a.dd}; }
jet root(jet a) {
    double r = std::sqrt(a.v);
    return {r, a.d / (2 * r), a.dd / (2 * r) - a.d * a.d / (4 * r * r * r)};
}
jet constant(double x) { return {x, 0, 0}; }

// The engine over its largest dimension, so that nothing overflows.
struct scaled {
    double L, r, H, R, g, k;  // R = D/2; g = p - k, the gudgeon pin's line from the crank centre
    double M;
};

scaled scale_of(const crank &c, const offset &f) {
    double M = std::max({c.length, c.radius, std::fabs(c.height), c.diameter / 2, std::fabs(f.pin), std::fabs(f.crank)});
    return {c.length / M, c.radius / M, c.height / M, c.diameter / 2 / M, (f.pin - f.crank) / M, f.crank / M, M};
}

// The crank pin and gudgeon pin at a crank angle, as jets.
struct pins_jet {
    jet px, pz, gz, q;  // q: the cosine of the rod's lean, (gz - pz) / L
};

pins_jet pins_at(const scaled &e, double theta) {
    double s = std::sin(theta), c = std::cos(theta);
    jet px{e.r * s, e.r * c, -e.r * s}, pz{e.r * c, -e.r * s, -e.r * c};
    jet lean = (1 / e.L) * (px - constant(e.g));  // the sine of the lean
    jet q = root(constant(1) - lean * lean);
    return {px, pz, pz + e.L * q, q};
}

// The signed distance of the edge point (ex, H) from the rod's
// centreline, the segment from P to G, on the side s (+1: the edge beyond
// the rod towards +x), as a jet; where the foot of the perpendicular falls
// past a pin, the distance to that pin.
jet side_clearance(const scaled &e, int s, double ex, double theta) {
    pins_jet p = pins_at(e, theta);
    jet ux = (1 / e.L) * (constant(e.g) - p.px), uz = p.q;  // the rod's direction, P to G
    jet dx = constant(ex) - p.px, dz = constant(e.H) - p.pz;
    jet along = dx * ux + dz * uz;
    if (along.v < 0) return root(dx * dx + dz * dz);
    if (along.v > e.L) {
        jet gx = constant(e.g) - constant(ex), gz = p.gz - constant(e.H);
        return root(gx * gx + gz * gz);
    }
    // The outward normal (uz, -ux) for s = +1.
    return double(s) * (dx * uz - dz * ux);
}

bool crossing_at(const scaled &e, double theta) {
    pins_jet p = pins_at(e, theta);
    return p.pz.v < e.H && e.H < p.gz.v;
}

// The angle in [0, 2 pi).
double wrapped(double a) {
    a = std::fmod(a, turn_angle);
    return a < 0 ? a + turn_angle : a + 0.0;  // -0 as 0
}

// Bisects g's change between a and b to the last bits.
template <class G>
double bisect(double a, double b, G g) {
    bool at_a = g(a);
    for (int i = 0; i < 200; ++i) {
        double mid = a + (b - a) / 2;
        if (!(mid > std::min(a, b) && mid < std::max(a, b))) break;
        (g(mid) == at_a ? a : b) = mid;
    }
    return a;
}

// The crossing: the crank angles where the crank pin is below the bottom
// and the gudgeon pin above it, as spans of [0, 2 pi) (a span may run past
// 2 pi, from > to - 2 pi). The crank pin's height r cos is H at +-acos(H/r);
// the gudgeon pin's falls from top dead centre to bottom dead centre on one
// side and rises on the other, so meets H once on each.
void crossing_spans(const scaled &e, double tdc, double bdc, offset_turn *t) {
    // The ends, in order round the turn: where either pin meets H.
    double ends[4];
    int n = 0;
    if (std::fabs(e.H) < e.r) {
        double a = std::acos(e.H / e.r);
        ends[n++] = wrapped(a), ends[n++] = wrapped(-a);
    }
    auto gz = [&](double th) { return pins_at(e, th).gz.v; };
    double top = gz(tdc), bottom = gz(bdc);
    if (bottom < e.H && e.H < top) {
        ends[n++] = wrapped(bisect(tdc, bdc, [&](double th) { return gz(th) > e.H; }));
        ends[n++] = wrapped(bisect(bdc, tdc + turn_angle, [&](double th) { return gz(th) > e.H; }));
    }
    std::sort(ends, ends + n);
    t->spans = 0;
    if (n == 0) {
        if (crossing_at(e, 0)) t->from[0] = 0, t->to[0] = turn_angle, t->spans = 1;
        return;
    }
    // Between consecutive ends the crossing holds or not throughout.
    for (int i = 0; i < n; ++i) {
        double a = ends[i], b = i + 1 < n ? ends[i + 1] : ends[0] + turn_angle;
        if (b > a && crossing_at(e, a + (b - a) / 2)) t->from[t->spans] = a, t->to[t->spans++] = b;
    }
}

// The least of side s's clearance from the edge at ex over one span of the
// crossing: a grid of slopes, with points packed where the rod lies
// nearest flat (it swings fast there), each cell where the slope turns
// from falling to rising bisected to its root, and the span's ends.
struct found_least {
    double theta, value;
};

found_least least_in_span(const scaled &e, int s, double ex, double a, double b) {
    found_least best{a, side_clearance(e, s, ex, a).v};
    auto consider = [&](double th) {
        double v = side_clearance(e, s, ex, th).v;
        if (v < best.value) best = {th, v};
    };
    consider(b);
    constexpr int cells = 192;
    double pts[cells + 1 + 120];
    int n = 0;
    for (int i = 0; i <= cells; ++i) pts[n++] = a + (b - a) * i / cells;
    // The rod is flattest where r sin - g is greatest in size: at 90 or 270
    // degrees; points at every power of two of the rod's least cosine there.
    double flat = std::sqrt(std::max(0.0, 1 - std::pow((e.r + std::fabs(e.g)) / e.L, 2)));
    double at = e.g <= 0 ? pi / 2 : 3 * pi / 2;
    for (double centre : {at, at + turn_angle}) {
        for (double d = std::max(flat / 64, 0x1p-50); d < (b - a) / cells && n < cells + 1 + 118; d *= 2) {
            if (centre - d > a && centre - d < b) pts[n++] = centre - d;
            if (centre + d > a && centre + d < b) pts[n++] = centre + d;
        }
    }
    std::sort(pts, pts + n);
    auto slope = [&](double th) { return side_clearance(e, s, ex, th).d; };
    double prev = slope(pts[0]);
    for (int i = 1; i < n; ++i) {
        double next = slope(pts[i]);
        if (prev < 0 && next >= 0) consider(bisect(pts[i - 1], pts[i], [&](double th) { return slope(th) < 0; }));
        prev = next;
    }
    return best;
}

// The least over the whole crossing for side s against the edge at ex.
found_least least_over_crossing(const scaled &e, const offset_turn &t, int s, double ex) {
    found_least best{NAN, INFINITY};
    for (int i = 0; i < t.spans; ++i) {
        found_least f = least_in_span(e, s, ex, t.from[i], t.to[i]);
        if (f.value < best.value) best = f;
    }
    best.theta = wrapped(best.theta);
    return best;
}

}  // namespace

bool has_offset(const offset &f) { return f.pin != 0 || f.crank != 0; }

const char *no_turning(double length, double radius, const offset &f, reason *m) {
    double g = f.pin - f.crank;
    if (length - std::fabs(radius) > std::fabs(g)) return nullptr;
    return say(m, "the crank cannot turn: the rod (%.6g) must be longer than the crank (%.6g) plus the pin's offset "
                  "from the crank center (%.6g)", length, std::fabs(radius), std::fabs(g));
}

const char *no_offset_turn(const crank &k, const offset &f, reason *m) {
    if (!(k.radius > 0)) return say(m, "the crank radius must be above 0, not %.6g", k.radius);
    if (!(k.diameter > 0)) return say(m, "the cylinder diameter must be above 0, not %.6g", k.diameter);
    if (const char *why = no_turning(k.length, k.radius, f, m)) return why;
    if (!(std::fabs(f.crank) < k.diameter / 2))
        return say(m, "the crank offset (%.6g) must lie within the bore (%.6g)", f.crank, k.diameter / 2);
    if (!(std::fabs(f.pin) < k.diameter / 2))
        return say(m, "the pin offset (%.6g) must lie within the bore (%.6g)", f.pin, k.diameter / 2);
    scaled e = scale_of(k, f);
    offset_turn t{};
    double tdc = std::asin(e.g / (e.L + e.r)), bdc = pi + std::asin(e.g / (e.L - e.r));
    crossing_spans(e, tdc, bdc, &t);
    if (t.spans == 0)
        return say(m, "the bottom height (%.6g) must lie where the rod crosses it: above the crank pin's lowest and below "
                      "the gudgeon pin's highest", k.height);
    return nullptr;
}

offset_turn least_offset(const crank &k, const offset &f) {
    scaled e = scale_of(k, f);
    offset_turn t{};
    double tdc = std::asin(e.g / (e.L + e.r)), bdc = pi + std::asin(e.g / (e.L - e.r));
    t.tdc = wrapped(tdc), t.bdc = bdc;
    t.stroke = (std::sqrt((e.L + e.r - e.g) * (e.L + e.r + e.g)) - std::sqrt((e.L - e.r - e.g) * (e.L - e.r + e.g))) * e.M;
    crossing_spans(e, tdc, bdc, &t);
    for (int side = 0; side < 2; ++side) {
        int s = side ? -1 : 1;
        found_least l = least_over_crossing(e, t, s, -e.k + s * e.R);
        pins_jet p = pins_at(e, l.theta);
        t.side[side] = {l.theta, std::atan2(p.px.v - e.g, e.L * p.q.v), l.value * e.M};
    }
    return t;
}

double offset_clearance_at(const crank &k, const offset &f, int side, double theta) {
    scaled e = scale_of(k, f);
    int s = side ? -1 : 1;
    return side_clearance(e, s, -e.k + s * e.R, theta).v * e.M;
}

bool offset_crosses(const crank &k, const offset &f, double theta) { return crossing_at(scale_of(k, f), theta); }

namespace {

// Which span of the crossing holds theta (taken round the turn), or -1.
int span_of(const offset_turn &t, double theta) {
    for (int i = 0; i < t.spans; ++i)
        for (double th : {theta, theta + turn_angle})
            if (th >= t.from[i] && th <= t.to[i]) return i;
    return -1;
}

// Side s's least against the edge at ex by Newton's method on the crank
// angle from *theta, a least's against a point near it; false where it
// does not settle inside the same span of the crossing, on a valley's
// floor, and the careful search decides.
bool newton_near(const scaled &e, const offset_turn &t, int s, double ex, double *theta, double *value) {
    int span = span_of(t, *theta);
    if (span < 0) return false;
    double th = *theta;
    if (th < t.from[span]) th += turn_angle;
    for (int i = 0; i < 16; ++i) {
        jet j = side_clearance(e, s, ex, th);
        if (!(j.dd > 0)) return false;
        double d = j.d / j.dd;
        th -= d;
        if (!(th > t.from[span] && th < t.to[span])) return false;
        if (std::fabs(d) <= 0x1p-44) {
            *theta = wrapped(th), *value = side_clearance(e, s, ex, th).v;
            return true;
        }
    }
    return false;
}

// The beam's centreline least against the edge at ex, from *warm where
// Newton's steps settle, else by the careful search; *warm follows.
found_least centreline_at(const scaled &e, const offset_turn &t, int s, double ex, double *warm) {
    double v;
    if (*warm == *warm && newton_near(e, t, s, ex, warm, &v)) return {*warm, v};
    found_least f = least_over_crossing(e, t, s, ex);
    *warm = f.theta;
    return f;
}

// The big end's plane least against the edge point (ex, H) on side s, its
// radius not taken off: the pin is nearest where it points at the edge,
// or else at an end of the crossing, for |E - P| grows with the angle from
// there. Where the pin's circle passes beyond the edge, the pin points at
// it only from beyond it, and the least is 0, at the end where the pin
// meets the bottom plane under the wall's face (plane::to_wall()).
found_least pin_least(const scaled &e, const offset_turn &t, double ex, int s) {
    double psi = wrapped(std::atan2(ex, e.H)), to_e = std::hypot(ex, e.H);
    if (to_e >= e.r && span_of(t, psi) >= 0) return {psi, to_e - e.r};
    found_least best{NAN, INFINITY};
    for (int i = 0; i < t.spans; ++i)
        for (double th : {t.from[i], t.to[i]}) {
            double d = plane::to_wall(e.r * std::sin(th), e.r * std::cos(th), ex, e.H, s);
            if (d < best.value) best = {wrapped(th), d};
        }
    return best;
}

// The beam on side s: its least in the slice of its far face, then past
// the corner, each slice's least warm from the last's (lengths scaled).
part_least beam_side(const scaled &e, const offset_turn &t, const outline &o, int s) {
    double y_f = (std::fabs(o.offset) + o.beam_thickness / 2) / e.M, w = o.width / 2 / e.M, sign = o.offset < 0 ? -1 : 1;
    double warm = t.side[s < 0].theta;
    auto at = [&](double y) { return centreline_at(e, t, s, -e.k + s * edge_x(e.R, y), &warm); };
    found_least face = at(y_f);
    part_least at_face{face.theta, face.value - w, sign * y_f};
    if (!(at_face.clearance > 0) || y_f == 0) return at_face;
    auto g = [&](double d) {
        found_least f = at(y_f + d);
        return part_least{f.theta, std::hypot(std::max(f.value - w, 0.0), d), sign * (y_f + d)};
    };
    return plane::golden(g, std::min(at_face.clearance, e.R - y_f), at_face);
}

// The big end on side s: an explicit function of the edge point's y,
// searched over the whole edge as rod.cpp's careful search does.
part_least big_end_side(const scaled &e, const offset_turn &t, const outline &o, int s) {
    double c = o.offset / e.M, half = o.thickness / 2 / e.M, B = o.big_end / e.M;
    auto from = [&](double y) {
        found_least f = pin_least(e, t, -e.k + s * edge_x(e.R, y), s);
        double v = f.value - B, off = std::fabs(y - c) - half;
        if (off > 0) v = std::hypot(std::max(v, 0.0), off);
        return part_least{f.theta, v, y};
    };
    double y_f = std::fabs(c) + half, sign = c < 0 ? -1 : 1;
    part_least at_face = from(sign * y_f);
    if (half == 0 && c == 0) return at_face;
    return plane::edge_least(from, e.R, c, half, at_face);
}

part_least unscaled(part_least p, double M) { return {p.theta, p.clearance * M, p.y * M}; }

}  // namespace

rod_least least_rod_offset(const crank &k, const offset &f, const offset_turn &t, const outline &o, int side) {
    scaled e = scale_of(k, f);
    int s = side ? -1 : 1;
    part_least beam, big;
    if (!solid(o)) {
        beam = {t.side[side].theta, t.side[side].clearance - o.width / 2, 0};
        found_least p = pin_least(e, t, -e.k + s * e.R, s);
        big = {p.theta, (p.value - o.big_end / e.M) * e.M, 0};
    } else {
        beam = unscaled(beam_side(e, t, o, s), e.M);
        big = unscaled(big_end_side(e, t, o, s), e.M);
        on_faces_side(o, &beam, &big);
    }
    return of_parts(k, beam, big);
}

double offset_rod_clearance_at(const crank &k, const offset &f, const outline &o, int side, double theta) {
    scaled e = scale_of(k, f);
    int s = side ? -1 : 1;
    // Each part in the slice of its far face: for a chart, which the least
    // itself does not rest on.
    double c = std::fabs(o.offset) / e.M;
    double xb = edge_x(e.R, c + o.beam_thickness / 2 / e.M), xe = edge_x(e.R, c + o.thickness / 2 / e.M);
    double beam = side_clearance(e, s, -e.k + s * xb, theta).v - o.width / 2 / e.M;
    double ex = -e.k + s * xe, big = plane::to_wall(e.r * std::sin(theta), e.r * std::cos(theta), ex, e.H, s) - o.big_end / e.M;
    return std::min(beam, big) * e.M;
}
