// The rod's outline: its beam and its big end, each part's least over the
// crossing, in the plane against the edge E or as a solid against the edge
// circle, and the notch that a part grown by a margin needs.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <numbers>

#include "geometry.h"
#include "plane.h"

using namespace plane;

namespace {

constexpr double pi = std::numbers::pi;

// ---- in the plane ----

// The big end's least against E: the pin is nearest E where it points at
// E, or else at the end of the crossing nearer that, for |E - P| grows
// with the angle from there. Where the pin's circle passes beyond E, the
// crossing opens with the pin on the bottom plane under the wall's face,
// r sin = sqrt(r^2 - H^2) > D/2: the big end is its radius into the wall
// there, and no nearer it anywhere, the pin being at or below the plane
// (a big end of radius 0 touches: 0, not -0). Inlined: out of line, the
// call costs the outline more than the test it adds.
[[gnu::always_inline]] inline part_least big_end_in_plane(const crank &k, const turn &t, double big_end) {
    if (k.height < k.radius && pin_passes_edge(k)) [[unlikely]]
        return {t.from, big_end > 0 ? -big_end : 0.0, 0};
    double edge = std::atan2(k.diameter / 2, k.height), at = std::clamp(edge, t.from, t.to);
    double d = at == edge ? pin_distance_at(k, NAN, NAN) : pin_distance_at(k, at, edge);
    return {at, d - big_end, 0};
}

rod_least nearer(const crank &k, part_least beam, part_least big) { return of_parts(k, beam, big); }

// ---- as a solid ----
//
// In the slice at y the edge is E_y = (x(y), H), x(y) = sqrt((D/2)^2 - y^2),
// and the plane's answers hold with x(y) for D/2. Each part's clearance in
// its slice only grows with x(y) (the beam's, at every crank angle: its
// line leans from E and its crank pin lies inside it; the big end's where
// the pin's reach |E_y| is above r and the pin can point at E_y), so within
// the part's span it is least at the face furthest from the axis, y_f, and
// beyond that face the edge keeps curving towards the part: past the
// corner the edge point at y_f + d lies sqrt(s(y_f + d)^2 + d^2) from it,
// which falls at first, and never below d. The least lies at d <= s(y_f).

crank in_slice(const crank &k, double x) { return {k.length, k.radius, k.height, 2 * x}; }

// The side of the cylinder's axis that the part's far face is on: the
// rod's offset's, or + for a rod on the axis.
double side_of(const outline &o) { return o.offset < 0 ? -1 : 1; }

// The beam's clearance in the slice where the edge is (x, H), at crank angle
// theta, on its line (the foot of the perpendicular on the rod), over the
// scale: value v, and by the crank angle d and dd; its derivative by x is
// q, the cosine of the rod's lean, and that by theta and x is dq.
//   v = (x - r s) q + rho s (H - r c) - w,  q = sqrt(1 - rho^2 s^2)
struct beam_jet {
    double v, d, dd, q, dq, along;  // along: (E - P) . (G - P), below 0 where the foot is off the rod
};

// Inlined into each search: called at every step, its call and copies
// came to a third of what it computes.
[[gnu::always_inline]] inline beam_jet beam_at(double L, double r, double H, double w, double x, double s, double c) {
    double rho = r / L;
    double q = std::sqrt((1 - rho * s) * (1 + rho * s));
    double q1 = -rho * rho * s * c / q;
    double q2 = -rho * rho * ((c * c - s * s) - s * c * q1 / q) / q;
    double px = x - r * s, pz = H - r * c;
    beam_jet j;
    j.v = px * q + rho * s * pz - w;
    j.d = -r * c * q + px * q1 + rho * (r * s * s + pz * c);
    j.dd = r * s * q - 2 * r * c * q1 + px * q2 + rho * (3 * r * s * c - pz * s);
    j.q = q, j.dq = q1;
    j.along = -r * s * px + L * q * pz;
    return j;
}

// A crank angle with its sine and cosine.
struct angle {
    double theta, s, c;
};

angle at(double theta) { return {theta, std::sin(theta), std::cos(theta)}; }

// The least's angle, with the sine and cosine its search left where they
// are still its own.
angle at(const turn &t) { return t.trig_of == t.theta ? angle{t.theta, t.sin_theta, t.cos_theta} : at(t.theta); }

// The angle moved on by a Newton step d: a small step turns the sine and
// cosine by the first terms of their series (to about 2^-58 for |d| below
// 2^-5), at a tenth of the cost of calling them. They drift a few units
// in the last place from the library's: a search that steps so takes its
// answer at at(theta), not from them.
inline angle stepped(angle a, double d) {
    if (!(std::fabs(d) < 0x1p-5)) return at(a.theta + d);
    // sin d = d - d^3/3! + d^5/5! - d^7/7!, cos d = 1 - d^2/2! + ... + d^8/8!
    double d2 = d * d;
    double sd = d * (1 + d2 * (-1.0 / 6 + d2 * (1.0 / 120 - d2 * (1.0 / 5040))));
    double cd = 1 + d2 * (-0.5 + d2 * (1.0 / 24 + d2 * (-1.0 / 720 + d2 * (1.0 / 40320))));
    return {a.theta + d, a.s * cd + a.c * sd, a.c * cd - a.s * sd};
}

[[gnu::always_inline]] inline beam_jet beam_at(double L, double r, double H, double w, double x, angle a) {
    return beam_at(L, r, H, w, x, a.s, a.c);
}

// Whether the step after d, the last of Newton's, is foretold below
// limit from d and the one before it, prev: where the steps converge as
// Newton's do, the next is about d (d / prev)^2 (1e-6, then 1e-12, then
// 1e-24). False before a second step, where prev is NaN.
inline bool foretold_below(double d, double prev, double limit) {
    return std::fabs(d) < std::fabs(prev) && std::fabs(d) * (d / prev) * (d / prev) <= limit;
}

// Whether Newton's steps have settled, in lengths and angles of order 1:
// a step below 2^-44, or the next foretold below 2^-60, so that the step
// that would only confirm the angle to its last bit is not taken. Where
// they only shrink by a ratio (a flat least), that foretells the next
// step as ratio^2 d against its true ratio d: a step of 2^-44 or more is
// taken as settled only at a ratio below 2^-8, with at most 2^-52 to go.
inline bool settled(double d, double prev) { return std::fabs(d) <= 0x1p-44 || foretold_below(d, prev, 0x1p-60); }

// The beam's least in the slice of its far face: its angle, with the sine
// and cosine that face_least()'s steps turned, and the jet there over the
// largest dimension; v is NaN where only the angle is known.
struct face_jet {
    angle a;
    double v, q, dq, dd;
};

// Where the least past the corner lies, near enough for Newton's method
// on both to settle in two steps where it takes four from the face: the
// slices' least s(x) to second order about the face's, s = v, s' = q
// (the envelope's), s'' = -dq^2 / dd (its angle moves by -dq / dd per x),
// and the least over y of s(x(y))^2 + (y - y_f)^2 on that alone. Its start
// takes the edge to second order too, x(y_f + d) = x_f + k1 d + k2 d^2 / 2,
// so that s = v + a d + b d^2 / 2, and the least is at the root of the
// cubic (v + a d + b d^2 / 2)(a + b d) + d: two of Newton's steps from 0
// on that, and one more on the edge itself, take d from the 2% that the
// first misses to about 1e-8 of a dimension. Held at an end of the
// crossing, the angle stays and s is linear in x. The face's own where
// the model does not settle past it.
void corner_start(double R, double yf, const face_jet &f, bool at_end, angle *a, double *y) {
    double xf = edge_x(R, yf), k1 = -yf / xf, k2 = -R * R / (xf * xf * xf);
    double moves = at_end ? 0 : -f.dq / f.dd, s2 = f.dq * moves;
    double va = f.q * k1, vb = f.q * k2 + s2 * k1 * k1;
    double c0 = f.v * va, c1 = va * va + f.v * vb + 1, c2 = 1.5 * va * vb, c3 = vb * vb / 2;
    if (!(c1 > 0)) return;
    double d = -c0 / c1, rate = c1 + d * (2 * c2 + 3 * c3 * d);
    if (rate > 0) d -= (c0 + d * (c1 + d * (c2 + d * c3))) / rate;
    if (!(d >= 0 && yf + d < R)) return;
    // On the edge itself: s(x(y))^2 + d^2 by its first and second derivatives.
    double at = yf + d, x = edge_x(R, at), dx = x - xf, e1 = -at / x, e2 = -R * R / (x * x * x);
    double v = f.v + dx * (f.q + s2 / 2 * dx), v1 = f.q + s2 * dx;
    double g = v * v1 * e1 + d, h = v1 * e1 * (v1 * e1) + v * (s2 * e1 * e1 + v1 * e2) + 1;
    if (h > 0 && d - g / h >= 0 && yf + d - g / h < R) d -= g / h, dx = edge_x(R, yf + d) - xf;
    *a = stepped(*a, moves * dx), *y = yf + d;
}

// The beam's least past the corner, by Newton's method on
// F = (v^2 + (y - y_f)^2) / 2 over the crank angle and y together, from
// corner_start()'s, or else the face's least (theta_f, y_f); the crank
// angle held at an end of the crossing where the face's least lies there.
// Lengths over the largest dimension. False where it does not settle, or
// settles off the line's branch, the crossing or the corner's range; the
// careful search decides then.
bool beam_corner(const crank &k, double w, double y_f, double s_f, const turn &face, const face_jet &f, part_least *out) {
    double M = std::max({k.length, k.radius, std::fabs(k.height), k.diameter / 2});
    double L = k.length / M, r = k.radius / M, H = k.height / M, R = k.diameter / 2 / M, yf = y_f / M, ww = w / M;
    bool at_end = face.theta <= face.from || face.theta >= face.to;
    angle a = f.a;
    double y = yf, prev = NAN;
    if (f.v == f.v) corner_start(R, yf, f, at_end, &a, &y);
    bool done = false;
    for (int i = 0; i < 40 && !done; ++i) {
        double x = edge_x(R, y), k1 = -y / x, k2 = -R * R / (x * x * x);
        beam_jet j = beam_at(L, r, H, ww, x, a);
        double vy = j.q * k1;
        double g1 = j.v * j.d, g2 = j.v * vy + (y - yf);
        double h11 = j.d * j.d + j.v * j.dd, h12 = j.d * vy + j.v * j.dq * k1, h22 = vy * vy + j.v * j.q * k2 + 1;
        double dt, dy;
        if (at_end) {
            if (!(h22 > 0)) return false;
            dt = 0, dy = -g2 / h22;
        } else {
            double det = h11 * h22 - h12 * h12;
            if (!(h11 > 0) || !(det > 0)) return false;
            dt = -(g1 * h22 - g2 * h12) / det, dy = -(h11 * g2 - h12 * g1) / det;
        }
        a = stepped(a, dt), y += dy;
        if (!(y >= yf && y < R && a.theta >= face.from && a.theta <= face.to)) return false;
        double step = std::max(std::fabs(dt), std::fabs(dy));
        done = settled(step, prev), prev = step;
    }
    if (!done) return false;
    double theta = a.theta;
    beam_jet j = beam_at(L, r, H, ww, edge_x(R, y), at(theta));
    double d = y - yf, g = std::hypot(j.v, d);
    if (!(j.v > 0) || !(j.along > 0) || !(d <= s_f / M)) return false;
    *out = {theta, g * M, y * M};
    return true;
}

// The beam's least in the slice of its far face, by Newton's method on
// the crank angle from the plane's least, whose valley the face's lies in
// where the plane's least is inside the crossing: the edge there is only
// a little nearer. Its clearance is taken at the sine and cosine that the
// steps turned, a few units in the last place from the library's, for
// where the corner's least is the answer it only starts and bounds that;
// face_at() gives it at the library's. False where it does not settle
// inside the crossing on the line's branch, below the plane's angle's own
// clearance; least() on the slice decides then.
bool face_least(const crank &k, const turn &t, double w, double y_f, turn *face, face_jet *jet) {
    if (!(t.theta > t.from && t.theta < t.to)) return false;
    double M = std::max({k.length, k.radius, std::fabs(k.height), k.diameter / 2});
    double L = k.length / M, r = k.radius / M, H = k.height / M, x = edge_x(k.diameter / 2, y_f) / M, ww = w / M;
    angle a = at(t);
    beam_jet j = beam_at(L, r, H, ww, x, a);
    double start = j.v, prev = NAN;
    for (int i = 0; i < 20; ++i) {
        if (i) j = beam_at(L, r, H, ww, x, a);
        if (!(j.dd > 0)) return false;
        double d = j.d / j.dd;
        a = stepped(a, -d);
        if (!(a.theta > t.from && a.theta < t.to)) return false;
        if (settled(d, prev)) {
            beam_jet there = beam_at(L, r, H, ww, x, a);
            if (!(there.along > 0) || !(there.v <= start)) return false;
            *jet = {a, there.v, there.q, there.dq, there.dd};
            *face = t;
            face->theta = a.theta, face->trig_of = NAN;
            face->clearance = (there.v + ww) * M;
            return true;
        }
        prev = d;
    }
    return false;
}

// The beam's line's clearance in the slice of its far face at crank angle
// theta, at the library's sine and cosine.
double face_at(const crank &k, double w, double y_f, double theta) {
    double M = std::max({k.length, k.radius, std::fabs(k.height), k.diameter / 2});
    double L = k.length / M, r = k.radius / M, H = k.height / M, x = edge_x(k.diameter / 2, y_f) / M, ww = w / M;
    return (beam_at(L, r, H, ww, x, at(theta)).v + ww) * M;
}

part_least beam_solid(const crank &k, const turn &t, const outline &o) {
    double R = k.diameter / 2, y_f = std::fabs(o.offset) + o.beam_thickness / 2, w = o.width / 2, sign = side_of(o);
    double M = std::max({k.length, k.radius, std::fabs(k.height), R});
    turn face;
    face_jet start;
    bool stepped_face = face_least(k, t, w, y_f, &face, &start);
    if (!stepped_face) face = least(in_slice(k, edge_x(R, y_f))), start = {at(face), NAN, NAN, NAN, NAN};
    face.from = t.from, face.to = t.to;
    // The face's clearance at the library's sine and cosine where it is
    // the answer, or its sign is in doubt beside the steps' rounding.
    auto exact = [&] {
        if (stepped_face) face.clearance = face_at(k, w, y_f, face.theta), stepped_face = false;
    };
    if (!(face.clearance - w > 0x1p-40 * M)) exact();
    double s_f = face.clearance - w;
    part_least at_face{face.theta, s_f, sign * y_f};
    if (!(s_f > 0)) return at_face;
    part_least corner;
    if (beam_corner(k, w, y_f, s_f, face, start, &corner) && corner.clearance <= s_f) {
        corner.y *= sign;
        return corner;
    }
    exact();
    s_f = face.clearance - w, at_face.clearance = s_f;
    // The careful search: the plane's least in each slice past the corner.
    auto g = [&](double d) {
        turn in = least(in_slice(k, edge_x(R, y_f + d)));
        return part_least{in.theta, std::hypot(std::max(in.clearance - w, 0.0), d), sign * (y_f + d)};
    };
    return golden(g, std::min(s_f, R - y_f), at_face);
}

// The big end's clearance in the slice at y (the edge at x(y)) over the
// crossing, less its radius: the plane's, with x(y) for D/2.
part_least big_end_in_slice(const crank &k, const turn &t, double big_end, double y) {
    part_least p = big_end_in_plane(in_slice(k, edge_x(k.diameter / 2, y)), t, big_end);
    p.y = y;
    return p;
}

// Its clearance from the edge point at y, in the span or beyond it.
part_least big_end_from(const crank &k, const turn &t, const outline &o, double y) {
    part_least p = big_end_in_slice(k, t, o.big_end, y);
    double off = std::fabs(y - o.offset) - o.thickness / 2;
    if (off > 0) p.clearance = std::hypot(std::max(p.clearance, 0.0), off);
    return p;
}

// Whether the crossing reaches the crank angle at which the pin points at
// the edge point (x, H), H > 0: above the crank centre that lies within 90
// degrees of top dead centre, so a crossing past 90 does, without the
// arctangent.
bool reaches_edge(const turn &t, double x, double H) { return t.to > 1.6 || std::atan2(x, H) <= t.to; }

// Past the corner, where the pin points at every edge point in reach and
// each is beyond the pin's circle, |E_y| > r: the big end's clearance is
// |E_y| - (r + B) = sqrt(C - y^2) - rho, C = (D/2)^2 + H^2, and from the
// edge point at y past the face the distance from (y_f, rho) to the point
// (y, sqrt(C - y^2)) of the circle of radius sqrt(C): least along the ray
// through (y_f, rho), sqrt(C) - sqrt(y_f^2 + rho^2), at
// y* = y_f sqrt(C) / sqrt(y_f^2 + rho^2). False where that does not hold.
bool big_end_corner(const crank &k, const turn &t, const outline &o, double y_f, double s_f, part_least *out) {
    double M = std::max({k.length, k.radius, std::fabs(k.height), k.diameter / 2});
    double r = k.radius / M, H = k.height / M, R = k.diameter / 2 / M, yf = y_f / M, rho = (k.radius + o.big_end) / M;
    if (!(H > 0) || !reaches_edge(t, R, H)) return false;
    double C = R * R + H * H, far = std::min(yf + s_f / M, R);
    if (!(C - far * far > r * r)) return false;
    double to_c = std::sqrt(C), to_p = std::hypot(yf, rho), y = yf * to_c / to_p;
    if (!(y <= R) || !(to_c > to_p)) return false;
    double theta = std::atan2(edge_x(R, y), H);
    if (!(theta >= t.from && theta <= t.to)) return false;
    *out = {theta, (to_c - to_p) * M, y * M};
    return true;
}

// The careful search for the big end: the least over the whole edge of an
// explicit function of y.
part_least big_end_careful(const crank &k, const turn &t, const outline &o, part_least at_face) {
    auto from = [&](double y) { return big_end_from(k, t, o, y); };
    return edge_least(from, k.diameter / 2, o.offset, o.thickness / 2, at_face);
}

// Whether the pin points at every edge point from the axis out to y in
// the crossing, and each lies beyond the pin's circle: there the big end's
// clearance falls as the edge point moves out from the axis.
bool pin_points_out_to(const crank &k, const turn &t, double y) {
    double R = k.diameter / 2, x = edge_x(R, y);
    return k.height > 0 && reaches_edge(t, R, k.height) && std::hypot(x, k.height) > k.radius;
}

part_least big_end_solid(const crank &k, const turn &t, const outline &o) {
    double y_f = std::fabs(o.offset) + o.thickness / 2, sign = side_of(o), x_f = edge_x(k.diameter / 2, y_f);
    // Where the crossing runs from top dead centre past 90 degrees and the
    // edge is above the crank centre, the pin points at the face's edge
    // point within it: the clearance there is |E_y| - r - B, as
    // big_end_in_plane() has it, and its angle, the edge point's, is
    // wanted only where the face's is the answer.
    part_least at_face, corner;
    if (t.from == 0 && t.to > 1.6 && k.height > 0)
        at_face = {NAN, pin_distance_at(in_slice(k, x_f), NAN, NAN) - o.big_end, sign * y_f};
    else
        at_face = big_end_in_slice(k, t, o.big_end, sign * y_f);
    auto angled = [&](part_least p) {
        if (p.theta != p.theta) p.theta = std::atan2(x_f, k.height);
        return p;
    };
    // Striking at the far face, where the clearance is least in the span.
    if (!(at_face.clearance > 0) && pin_points_out_to(k, t, y_f)) return angled(at_face);
    if (at_face.clearance > 0 && big_end_corner(k, t, o, y_f, at_face.clearance, &corner) &&
        corner.clearance <= at_face.clearance) {
        corner.y *= sign;
        return corner;
    }
    return big_end_careful(k, t, o, angled(at_face));
}

// ---- the notch ----

struct pt {
    double x, z;
};

// The furthest along the line o + t d (d a unit vector) that a point lies
// within w of the segment a-b: the greatest t on the band's boundary, its
// two sides or its round ends; -inf where the line misses the band.
double reach(pt a, pt b, double w, pt o, pt d) {
    double best = -INFINITY;
    for (pt e : {a, b}) {
        double along = (e.x - o.x) * d.x + (e.z - o.z) * d.z;
        double off = std::fabs((e.x - o.x) * d.z - (e.z - o.z) * d.x);
        if (off <= w) best = std::max(best, along + leg(w, off));
    }
    double len = std::hypot(b.x - a.x, b.z - a.z);
    if (!(len > 0)) return best;
    pt u{(b.x - a.x) / len, (b.z - a.z) / len}, n{u.z, -u.x};
    double nd = n.x * d.x + n.z * d.z;
    if (nd == 0) return best;
    for (double side : {w, -w}) {
        // n . (o + t d - a) = side, its foot on the segment.
        double t = (side - (n.x * (o.x - a.x) + n.z * (o.z - a.z))) / nd;
        double foot = u.x * (o.x + t * d.x - a.x) + u.z * (o.z + t * d.z - a.z);
        if (foot >= 0 && foot <= len) best = std::max(best, t);
    }
    return best;
}

// The greatest of f over a whole turn: 1,440 angles, then golden section
// in the two cells beside each that is no lower than its neighbours, to a
// few units in the last place of the angle. A smooth greatest is found so
// to the last bits of its value; f's corners, where the band's side gives
// way to its end, lie at a sample or are found as their cell's greatest.
template <class F>
double greatest(F f) {
    constexpr int n = 1440;
    constexpr double inv = 0.6180339887498949, h = 2 * pi / n;
    double v[n], best = -INFINITY;
    for (int i = 0; i < n; ++i) best = std::max(best, v[i] = f(h * i));
    for (int i = 0; i < n; ++i) {
        double prev = v[(i + n - 1) % n], next = v[(i + 1) % n];
        if (!(v[i] >= prev && v[i] >= next) || !std::isfinite(v[i])) continue;
        double a = h * (i - 1), b = h * (i + 1), c = b - inv * (b - a), e = a + inv * (b - a), fc = f(c), fe = f(e);
        for (int k = 0; k < 80 && b - a > 0x1p-50; ++k) {
            if (fc > fe) b = e, e = c, fe = fc, c = b - inv * (b - a), fc = f(c);
            else a = c, c = e, fc = fe, e = a + inv * (b - a), fe = f(e);
        }
        best = std::max({best, fc, fe});
    }
    return best;
}

// The crank pin and the gudgeon pin at crank angle theta, the gudgeon
// pin on the line x = g from the crank centre.
void pins(const crank &k, double theta, pt *p, pt *gp, double g = 0) {
    double s = std::sin(theta), c = std::cos(theta), x = k.radius * s;
    *p = {x, k.radius * c};
    *gp = {g, k.radius * c + rise(k.length, x - g)};
}

// The root of the increasing f from x0 (f and its rate there, by f),
// kept within [lo, hi] where f changes sign: Newton's steps, halving
// where one leaves the bracket; false where f gives no number. A step
// below x's last bit is the root: x is also the bracket's end then, and
// halving from there would walk back to it from the far end. So is a
// Newton's step after which the next is foretold below a sixteenth of
// x's last bit, as foretold_below() has it (16, then 2e-3, then 2e-11 of
// x = 173: the next, 3e-27, is not taken, nor the steps of a unit in the
// last place that f's rounding would go on to ask for).
template <class F>
bool rising_root(F f, double x0, double lo, double hi, double *root) {
    double x = x0, last = NAN;
    for (int i = 0; i < 200; ++i) {
        double rate, v = f(x, &rate);
        if (v != v) return false;
        if (v == 0) break;
        (v < 0 ? lo : hi) = x;
        double next = rate > 0 ? x - v / rate : NAN;
        if (next == x) break;
        bool newton = next > lo && next < hi;
        if (!newton) next = lo + (hi - lo) / 2;
        if (next == x || hi - lo <= 0x1p-50 * std::fabs(x)) break;
        double step = next - x;
        x = next;
        if (newton && foretold_below(step, last, 0x1p-56 * std::fabs(x))) break;
        last = newton ? step : NAN;
    }
    *root = x;
    return true;
}

// The beam's least against the edge point (x, z) in the plane, by
// Newton's method on the crank angle from *from, a least's angle against
// a point near it, which becomes this least's; false where it does not
// settle on the line's branch with the rod spanning z, and least()
// decides. The rod's lean there has the cosine q and the sine rho s, for
// its length L is the hypotenuse of L q and r s.
bool beam_least_from(const crank &k, double w, double x, double z, angle *from, double *v, double *cos_lean,
                     double *sin_lean) {
    double M = std::max({k.length, k.radius, std::fabs(z), x});
    double L = k.length / M, r = k.radius / M, Z = z / M, X = x / M, ww = w / M;
    angle a = *from;
    double prev = NAN;
    for (int i = 0; i < 12; ++i) {
        beam_jet j = beam_at(L, r, Z, ww, X, a);
        if (!(j.dd > 0)) return false;
        double d = j.d / j.dd;
        a = stepped(a, -d);
        if (!(a.theta > 0 && a.theta < pi)) return false;
        if (!settled(d, prev)) {
            prev = d;
            continue;
        }
        angle exact = at(a.theta);
        beam_jet there = beam_at(L, r, Z, ww, X, exact);
        double pz = r * exact.c, gz = pz + L * there.q;
        if (!(there.along > 0) || !(pz < Z && Z < gz)) return false;
        *from = exact, *v = there.v * M, *cos_lean = there.q, *sin_lean = r / L * exact.s;
        return true;
    }
    return false;
}

// The band's reach along one line by Newton's method on the crank angle
// and the reach at once: where the band just reaches the point (x, z),
// the beam's least against it is 0, so its clearance v there and v's rate
// by the angle d are both 0. For a fixed angle v is linear in the point:
// its rate by x is q, the cosine of the lean, and by z rho s, whose rates
// by the angle are dq and rho c. One jet a step, where a root over whole
// leasts takes a least's search a step. From (x, z) at the crank angle
// *from, moving along x (along_x) or up z; the reach, and the angle there
// in *from. False where the steps do not settle on a least that the rod
// spans, or leave the half turn; side_reach()'s roots decide then.
bool joint_reach(const crank &k, double w, double x, double z, bool along_x, angle *from, double *reach) {
    double M = std::max({k.length, k.radius, std::fabs(z), x});
    double L = k.length / M, r = k.radius / M, Z = z / M, X = x / M, ww = w / M, rho = r / L;
    double &t = along_x ? X : Z;
    angle a = *from;
    double prev = NAN;
    for (int i = 0; i < 24; ++i) {
        beam_jet j = beam_at(L, r, Z, ww, X, a);
        double vt = along_x ? j.q : rho * a.s, dt = along_x ? j.dq : rho * a.c;
        double det = j.dd * vt - dt * j.d;
        if (!(j.dd > 0) || !(vt > 0) || !(det > 0)) return false;
        double step_a = (dt * j.v - vt * j.d) / det, step_t = (j.d * j.d - j.dd * j.v) / det;
        a = stepped(a, step_a), t += step_t;
        if (!(a.theta > 0 && a.theta < pi) || !(t > 0)) return false;
        double step = std::max(std::fabs(step_a), std::fabs(step_t));
        if (!settled(step, prev)) {
            prev = step;
            continue;
        }
        // The reach at the library's sine and cosine: the angle is a least's,
        // where v moves with it only at second order, and v with t linearly.
        angle exact = at(a.theta);
        j = beam_at(L, r, Z, ww, X, exact);
        vt = along_x ? j.q : rho * exact.s;
        t -= j.v / vt;
        double pz = r * exact.c, gz = pz + L * j.q;
        if (!(j.dd > 0) || !(j.along > 0) || !(pz < Z && Z < gz) || !(t > 0)) return false;
        *from = exact, *reach = t * M;
        return true;
    }
    return false;
}

// The reach of the beam's band's sides over a whole turn, from the
// plane's least: the band reaches x at z = H exactly where the beam's
// least against (x, H) is 0, and up the wall at x to the z where its least
// against (x, z) is; each grows with x and z, at the cosine and the sine of
// the rod's lean. The rest of the turn reaches no further, where
// band_reach() lets the sides decide: before the crossing the pin is above
// the bottom, within the band's half width of where it crosses it, and
// after it the gudgeon pin below, on the axis. False where a least cannot
// be had; the scan of the turn decides then.
// The first least's search starts from the crank angle from, where that is
// a number, and else from the plane's least.
bool side_reach(const crank &k, double w, double x, double from, double *across, double *up) {
    double R = k.diameter / 2, top = k.length + k.radius;
    angle last = from == from ? at(from) : angle{NAN, NAN, NAN};
    // Both reaches start at the wall's foot, where the part comes nearest.
    angle a = last, b = last;
    if (from == from && joint_reach(k, w, x, k.height, true, &a, across) && *across > 0x1p-40 * R &&
        *across < 2 * (R + k.radius + w)) {
        *up = -INFINITY;
        if (!(*across > x)) return true;
        if (joint_reach(k, w, x, k.height, false, &b, up) && *up >= k.height && *up <= top) return true;
    }
    // Past the crossing's range the rod does not span the height, and the
    // band does not reach the wall there: above 0, with no rate to follow.
    // Each least starts from the last one's angle.
    auto beam = [&](const crank &c, double *rate, bool by_height) -> double {
        reason m;
        *rate = 0;
        double v, cos_lean, sin_lean;
        if (!(last.theta == last.theta) ||
            !beam_least_from(k, w, c.diameter / 2, c.height, &last, &v, &cos_lean, &sin_lean)) {
            if (no_turn(c, &m)) return by_height && c.height > k.height ? R : NAN;
            turn t = least(c);
            last = at(t), v = t.clearance - w, cos_lean = std::cos(t.phi), sin_lean = std::sin(t.phi);
        }
        *rate = by_height ? sin_lean : cos_lean;
        return v;
    };
    auto at_bottom = [&](double x_, double *rate) { return beam(in_slice(k, x_), rate, false); };
    if (!rising_root(at_bottom, x, 0x1p-40 * R, 2 * (R + k.radius + w), across)) return false;
    *up = -INFINITY;
    if (!(*across > x)) return true;
    auto on_wall = [&](double z, double *rate) { return beam({k.length, k.radius, z, 2 * x}, rate, true); };
    return rising_root(on_wall, k.height, k.height, top, up);
}

// The beam's band over a whole turn: how far it reaches past x along the
// bottom (*across) and up the wall at x (*up), where its sides decide
// that; false where they may not, for the scan of the turn.
bool band_reach(const crank &k, double w, double x, double from, double *across, double *up) {
    // The band's side meets the wall at x above the gudgeon pin's height
    // where the band is wider across, w / q at the lean's cosine q, than the
    // slice: a point there lies within w of the rod, yet the rod does not
    // span its height, and the least against it cannot see it. So a band
    // that is so at the lean's greatest, q^2 = 1 - (r / L)^2, is scanned:
    // as wide as the slice, it reaches the wall even upright, and up it to
    // its end about the gudgeon pin; a little narrower, up to that pin.
    double tilt = k.radius / k.length;
    if (!(w < x * std::sqrt((1 - tilt) * (1 + tilt)))) return false;
    if (!side_reach(k, w, x, from, across, up)) return false;
    // The band's round end about the crank pin lies within r + w of the
    // crank centre: along the bottom no further than sqrt((r + w)^2 - H^2),
    // and up the wall no higher than sqrt((r + w)^2 - x^2). Where that may
    // pass the sides' reach, as where a short rod's pin comes down to the
    // bottom beside the wall, the scan decides.
    double rw = k.radius + w;
    auto most = [&](double d) { return std::fabs(d) < rw ? leg(rw, d) : -INFINITY; };
    return !(most(k.height) > std::max(*across, x)) && !(most(x) > std::max(*up, k.height));
}

// How far the part grown by margin reaches over a whole turn: past x at
// the bottom line z = H (*across), and above H up the wall at x (*up).
// For the big end the sweep is the disc of r + B + margin about the crank
// centre; for the beam, the envelope of its band.
void sweep(const crank &k, const outline &o, part which, double margin, double from, double x, double *across,
           double *up) {
    if (which == part::big_end) {
        double rho = k.radius + o.big_end + margin, h = std::fabs(k.height);
        *across = rho > h ? leg(rho, h) : -INFINITY;
        *up = rho > x ? leg(rho, x) : -INFINITY;
        return;
    }
    double w = o.width / 2 + margin;
    if (band_reach(k, w, x, from, across, up)) return;
    *across = greatest([&](double theta) {
        pt p, g;
        pins(k, theta, &p, &g);
        return reach(p, g, w, {0, k.height}, {1, 0});
    });
    *up = greatest([&](double theta) {
        pt p, g;
        pins(k, theta, &p, &g);
        return reach(p, g, w, {x, 0}, {0, 1});
    });
}

}  // namespace

namespace {

// The notch from the sweep's reach: across(x) its reach past the axis at
// z = H and up its height at the wall x from the axis, both measured on
// the side at hand.
template <class Sweep>
notch notch_from(const crank &k, const outline &o, part which, double margin, Sweep sweep_at) {
    double R = k.diameter / 2, half = (which == part::big_end ? o.thickness : o.beam_thickness) / 2 + margin;
    double lo = std::max(o.offset - half, -R), hi = std::min(o.offset + half, R);
    // Deepest and highest at the slice furthest from the axis, where the
    // wall comes nearest the part.
    double far = std::max(std::fabs(lo), std::fabs(hi)), x = edge_x(R, far), across = -INFINITY, up = -INFINITY;
    sweep_at(x, &across, &up);
    notch n{};
    n.depth = std::max(0.0, across - x);
    n.height = std::max(0.0, up - k.height);
    if (!(n.depth > 0)) return n;
    // The depth is above 0 where the wall at x(y) lies inside the sweep's
    // reach: everywhere where the reach passes the bore's radius, else at
    // |y| > sqrt(R^2 - across^2).
    if (!(across < R)) {
        n.from[0] = lo, n.to[0] = hi, n.spans = 1;
        return n;
    }
    double inner = edge_x(R, across);
    if (lo < -inner) n.from[n.spans] = lo, n.to[n.spans++] = std::min(hi, -inner);
    if (hi > inner) n.from[n.spans] = std::max(lo, inner), n.to[n.spans++] = hi;
    return n;
}

}  // namespace

notch notch_of(const crank &k, const outline &o, part which, double margin, double from) {
    return notch_from(k, o, which, margin,
                      [&](double x, double *across, double *up) { sweep(k, o, which, margin, from, x, across, up); });
}

notch notch_offset(const crank &k, const offset &f, const outline &o, part which, double margin, int side) {
    // Measured from the cylinder's axis, towards the side: x from the axis
    // is s (X + k), X from the crank centre.
    double s = side ? -1 : 1, g = f.pin - f.crank;
    auto sweep_at = [&](double x, double *across, double *up) {
        if (which == part::big_end) {
            double rho = k.radius + o.big_end + margin, h = std::fabs(k.height), wall = x - s * f.crank;
            *across = rho > h ? leg(rho, h) + s * f.crank : -INFINITY;
            *up = rho > std::fabs(wall) ? leg(rho, wall) : -INFINITY;
            return;
        }
        double w = o.width / 2 + margin;
        *across = greatest([&](double theta) {
            pt p, gp;
            pins(k, theta, &p, &gp, g);
            return reach(p, gp, w, {-f.crank, k.height}, {s, 0});
        });
        *up = greatest([&](double theta) {
            pt p, gp;
            pins(k, theta, &p, &gp, g);
            return reach(p, gp, w, {-f.crank + s * x, 0}, {0, 1});
        });
    };
    return notch_from(k, o, which, margin, sweep_at);
}

rod_least of_parts(const crank &k, part_least beam, part_least big) {
    // The two are computed by different arithmetic where the beam's nearest
    // point is the crank pin, and a last bit between them is no part's.
    double scale = std::max({k.diameter / 2, k.radius, std::fabs(k.height)});
    bool big_nearer = big.clearance < beam.clearance - scale * 0x1p-50;
    const part_least &p = big_nearer ? big : beam;
    return {p.theta, p.clearance, big_nearer ? part::big_end : part::beam, beam, big};
}

bool solid(const outline &o) { return o.thickness != 0 || o.beam_thickness != 0 || o.offset != 0; }

const char *no_outline(const crank &k, const outline &o, reason *m) {
    double half = k.diameter / 2, c = std::fabs(o.offset);
    if (!(c + o.thickness / 2 < half))
        return say(m, "the big end's face, |rod offset| + thickness/2 = %.6g + %.6g = %.6g, must lie within the bore's "
                      "radius (%.6g)",
                   c, o.thickness / 2, c + o.thickness / 2, half);
    if (!(c + o.beam_thickness / 2 < half))
        return say(m, "the beam's face, |rod offset| + beam thickness/2 = %.6g + %.6g = %.6g, must lie within the "
                      "bore's radius (%.6g)",
                   c, o.beam_thickness / 2, c + o.beam_thickness / 2, half);
    double across = o.width / 2, along = c + o.beam_thickness / 2;
    // The sum bounds the hypotenuse: below the bore by more than its
    // rounding, the hypotenuse is too.
    if (!(across < half)) return say(m, "a beam %.6g wide cannot pass through a bore of %.6g", o.width, k.diameter);
    // A beam narrower than the bore may still not pass for its thickness:
    // its width alone would leave the user looking for the fault.
    if (!(across + along < half * (1 - 0x1p-50) || std::hypot(across, along) < half))
        return say(m, "the beam's corners (%.6g from the cylinder's axis: %.6g wide and %.6g thick) must lie within the bore (%.6g)",
                   std::hypot(across, along), o.width, o.beam_thickness, half);
    // A big end is not refused for its size: its radius is that of its
    // furthest point, not its width across, and big ends wider than their
    // bore are fitted from below.
    return nullptr;
}

void on_faces_side(const outline &o, part_least *beam, part_least *big) {
    if (o.offset != 0) return;
    beam->y = std::fabs(beam->y), big->y = std::fabs(big->y);
}

rod_least least_rod(const crank &k, const turn &t, const outline &o) {
    if (!solid(o)) return nearer(k, {t.theta, t.clearance - o.width / 2, 0}, big_end_in_plane(k, t, o.big_end));
    part_least beam = beam_solid(k, t, o), big = big_end_solid(k, t, o);
    on_faces_side(o, &beam, &big);
    return nearer(k, beam, big);
}

namespace {

// The pin's distance from the wall at a crank angle of the crossing, as
// big_end_in_plane() measures it: from E, or from the wall's bottom face
// above a pin beyond the edge.
double pin_to_wall(const crank &k, double theta) {
    double s = std::sin(theta), c = std::cos(theta);
    if (!(k.radius * s >= k.diameter / 2)) return pin_distance(k, theta);
    return to_wall(k.radius * s, k.radius * c, k.diameter / 2, k.height, 1);
}

}  // namespace

void rod_parts_at(const crank &k, const outline &o, double theta, part_least (&at)[2]) {
    double beam = clearance_at(k, theta) - o.width / 2, big = pin_to_wall(k, theta) - o.big_end;
    if (!solid(o)) {
        at[0] = {theta, beam, 0}, at[1] = {theta, big, 0};
        return;
    }
    // Each part's in the slice of its far face, and past the corner, by
    // golden section in y: for a chart, which the least itself does not
    // rest on.
    double R = k.diameter / 2;
    auto part_at = [&](double y_f, double w, double b, bool is_beam) {
        auto in_slice_at = [&](double y) {
            crank c = in_slice(k, edge_x(R, y));
            return is_beam ? clearance_at(c, theta) - w : pin_to_wall(c, theta) - b;
        };
        double s_f = in_slice_at(y_f);
        part_least at0{theta, s_f, y_f};
        if (!(s_f > 0)) return at0;
        auto g = [&](double d) { return part_least{theta, std::hypot(std::max(in_slice_at(y_f + d), 0.0), d), y_f + d}; };
        return golden(g, std::min(s_f, R - y_f), at0);
    };
    double c = std::fabs(o.offset), sign = side_of(o);
    at[0] = part_at(c + o.beam_thickness / 2, o.width / 2, 0, true);
    at[1] = part_at(c + o.thickness / 2, 0, o.big_end, false);
    at[0].y *= sign, at[1].y *= sign;
}

double rod_clearance_at(const crank &k, const outline &o, double theta) {
    part_least at[2];
    rod_parts_at(k, o, theta, at);
    return std::min(at[0].clearance, at[1].clearance);
}

const char *no_rod(const rod_least &r) {
    return std::isfinite(r.clearance) ? nullptr : "it lies beyond -1.8e308; give a narrower rod";
}
