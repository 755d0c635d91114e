// The rate of a part's least by each dimension. At a least inside the
// crossing and inside the edge, the clearance's rate by the crank angle
// and by the place on the edge is zero, so the least's rate by a
// dimension is the clearance's own, the angle and the place held: its
// derivatives by forward differentiation, every dimension at once. Where
// the least lies at an end of the crossing, the end moves with the
// dimensions, and so does a part's face: they enter as functions of them.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "band.h"

namespace {

// A value with its derivatives by each dimension.
struct jet {
    double v;
    double d[DIMENS];
};

jet constant(double x) {
    jet j{x, {}};
    return j;
}
jet variable(double x, int i) {
    jet j = constant(x);
    j.d[i] = 1;
    return j;
}

template <class F>
jet map(const jet &a, double v, F f) {
    jet r{v, {}};
    for (int i = 0; i < DIMENS; ++i) r.d[i] = f(a.d[i]);
    return r;
}
jet operator+(const jet &a, const jet &b) {
    jet r{a.v + b.v, {}};
    for (int i = 0; i < DIMENS; ++i) r.d[i] = a.d[i] + b.d[i];
    return r;
}
jet operator-(const jet &a, const jet &b) {
    jet r{a.v - b.v, {}};
    for (int i = 0; i < DIMENS; ++i) r.d[i] = a.d[i] - b.d[i];
    return r;
}
jet operator*(const jet &a, const jet &b) {
    jet r{a.v * b.v, {}};
    for (int i = 0; i < DIMENS; ++i) r.d[i] = a.d[i] * b.v + a.v * b.d[i];
    return r;
}
jet operator/(const jet &a, const jet &b) {
    jet r{a.v / b.v, {}};
    for (int i = 0; i < DIMENS; ++i) r.d[i] = (a.d[i] - r.v * b.d[i]) / b.v;
    return r;
}
jet operator*(double k, const jet &a) {
    return map(a, k * a.v, [k](double x) { return k * x; });
}
jet operator-(const jet &a) { return -1.0 * a; }
jet sqrt(const jet &a) {
    double r = std::sqrt(a.v);
    return map(a, r, [r](double x) { return x / (2 * r); });
}
jet sin(const jet &a) {
    double c = std::cos(a.v);
    return map(a, std::sin(a.v), [c](double x) { return c * x; });
}
jet cos(const jet &a) {
    double s = std::sin(a.v);
    return map(a, std::cos(a.v), [s](double x) { return -s * x; });
}
jet hypot(const jet &a, const jet &b) { return sqrt(a * a + b * b); }
jet positive(const jet &a) { return a.v > 0 ? a : constant(0); }

// The dimensions as jets; the beam's thickness is the big end's where it
// has none of its own, and moves with it.
struct dims {
    jet L, r, H, D, W, B, T, Tb, C, p, k;
};

dims dims_of(const build &b, const asked &a) {
    dims j{variable(b.k.length, D_LENGTH),       variable(b.k.radius, D_RADIUS),     variable(b.k.height, D_HEIGHT),
           variable(b.k.diameter, D_DIAMETER),   variable(b.o.width, D_ROD_WIDTH),   variable(b.o.big_end, D_BIG_END),
           variable(b.o.thickness, D_THICKNESS), constant(0),                        variable(b.o.offset, D_ROD_OFFSET),
           variable(b.f.pin, D_PIN_OFFSET),      variable(b.f.crank, D_CRANK_OFFSET)};
    j.Tb = a.beam_own ? variable(b.o.beam_thickness, D_BEAM_THICKNESS) : j.T;
    return j;
}

// The crank pin and the rod at crank angle th.
struct pose {
    jet px, pz, ux, uz, gz;  // the crank pin; the rod's direction from it, P to G; the gudgeon pin's height
};

pose pose_at(const dims &j, const jet &th) {
    jet px = j.r * sin(th), pz = j.r * cos(th), g = j.p - j.k;
    jet lean = (px - g) / j.L, uz = sqrt(constant(1) - lean * lean);
    return {px, pz, -lean, uz, pz + j.L * uz};
}

// The edge point in the slice y, on side sg (+1, -1): the wall's
// circle about the cylinder's axis at x = -k.
jet edge_at(const dims &j, const jet &y, double sg) {
    jet half = 0.5 * j.D;
    return -j.k + sg * sqrt(half * half - y * y);
}

// The signed distance of the edge point (ex, H) from the rod's centerline
// segment, positive beyond it from the axis; past a pin, the distance to
// that pin.
jet centerline(const dims &j, const pose &q, const jet &ex, double sg) {
    jet dx = ex - q.px, dz = j.H - q.pz, along = dx * q.ux + dz * q.uz;
    if (along.v < 0) return hypot(dx, dz);
    if (along.v > j.L.v) return hypot(j.p - j.k - ex, q.gz - j.H);
    return sg * (dx * q.uz - dz * q.ux);
}

// The crank pin's distance from the wall whose bottom edge is (ex, H):
// beyond the edge, the bottom face straight above it.
jet pin_to_wall(const dims &j, const pose &q, const jet &ex, double sg) {
    if (sg * (q.px.v - ex.v) >= 0) return positive(j.H - q.pz);
    return hypot(ex - q.px, j.H - q.pz);
}

// A solid part's clearance from the edge point at y, past its span by the
// distance off its face.
jet past_face(const jet &s, const jet &y, const jet &C, const jet &T) {
    jet off = (y.v >= C.v ? y - C : C - y) - 0.5 * T;
    return off.v > 0 ? hypot(positive(s), off) : s;
}

// The part's clearance at crank angle th and the edge point at y.
jet clearance(const dims &j, const asked &a, int p, double sg, const jet &th, const jet &y) {
    pose q = pose_at(j, th);
    jet ex = edge_at(j, y, sg);
    if (p == P_LINE) return centerline(j, q, ex, sg);
    jet s = p == P_BEAM ? centerline(j, q, ex, sg) - 0.5 * j.W : pin_to_wall(j, q, ex, sg) - j.B;
    if (!a.solid) return s;
    return past_face(s, y, j.C, p == P_BEAM ? j.Tb : j.T);
}

// The crank angle as the dimensions move it: at an end of the crossing,
// where the crank pin or the gudgeon pin meets the bottom, the angle at
// which it still does; elsewhere the least's own, held.
jet angle_of(const dims &j, const leasts &l, double th, double M) {
    bool end = false;
    for (int i = 0; i < l.spans && !end; ++i)
        for (double e : {l.from[i], l.to[i]})
            end = end || std::fabs(std::remainder(th - e, 2 * std::numbers::pi)) <= 1e-12 * (1 + std::fabs(th));
    if (!end) return constant(th);
    pose q = pose_at(j, constant(th));
    jet pin = q.pz - j.H, gudgeon = q.gz - j.H;
    bool by_pin = std::fabs(pin.v) <= std::fabs(gudgeon.v);
    if (std::fabs(by_pin ? pin.v : gudgeon.v) > 1e-9 * M) return constant(th);  // a fixed end: top or bottom dead centre
    double s = std::sin(th), c = std::cos(th);
    double dpin = -j.r.v * s, lean = q.ux.v;  // d(pz)/dth, and minus the lean's sine
    double dgz = dpin + lean * j.r.v * c / q.uz.v;
    const jet &f = by_pin ? pin : gudgeon;
    double df = by_pin ? dpin : dgz;
    jet r = (-1 / df) * f;
    r.v = th;
    return r;
}

// The place on the edge as the dimensions move it: at the part's face,
// the face's; elsewhere the least's own.
jet face_of(const dims &j, int p) {
    const jet &T = p == P_BEAM ? j.Tb : j.T;
    return j.C.v < 0 ? j.C - 0.5 * T : j.C + 0.5 * T;
}

bool at_face(const dims &j, const asked &a, int p, double y, double M) {
    return a.solid && p != P_LINE && std::fabs(face_of(j, p).v - y) <= 1e-12 * M;
}

jet place_of(const dims &j, const asked &a, int p, double y, double M) {
    if (!a.solid || p == P_LINE) return constant(0);
    if (!at_face(j, a, p, y, M)) return constant(y);
    jet face = face_of(j, p);
    face.v = y;
    return face;
}

}  // namespace

bool rates_of(const build &b, const asked &a, const leasts &l, int p, int side, double (&g)[DIMENS]) {
    dims j = dims_of(b, a);
    double M = std::max({b.k.length, b.k.radius, std::fabs(b.k.height), b.k.diameter / 2, std::fabs(b.f.pin),
                         std::fabs(b.f.crank)});
    const part_least &at = l.at[p][side];
    double sg = side ? -1 : 1;
    jet v = clearance(j, a, p, sg, angle_of(j, l, at.theta, M), place_of(j, a, p, at.y, M));
    bool exact = std::fabs(v.v - at.clearance) <= 1e-9 * M;
    for (int i = 0; i < DIMENS; ++i) g[i] = v.d[i];
    if (exact) return true;
    // Differences of whole leasts, a ten-millionth of the engine's size
    // either way.
    for (int i = 0; i < DIMENS; ++i) {
        double x = get(b, i), h = 1e-7 * M, f[2] = {NAN, NAN};
        for (int e = 0; e < 2; ++e) {
            build c = b;
            set(&c, a, i, x + (e ? h : -h));
            leasts lc;
            reason m;
            if (!leasts_of(c, a, &lc, &m)) f[e] = lc.at[p][side].clearance;
        }
        g[i] = f[0] == f[0] && f[1] == f[1] ? (f[1] - f[0]) / (2 * h) : 0;
    }
    return false;
}

namespace {

// The corner of the band that rates g point to: down where the clearance
// falls with a dimension's fall (lo), or the other way (!lo).
build corner_of(const build &x0, const asked &a, const band &t, const double (&g)[DIMENS], bool lo) {
    build c = x0;
    for (int d = 0; d < DIMENS; ++d) {
        if (!t.on[d] || g[d] == 0) continue;
        bool down = (g[d] > 0) == lo;
        set(&c, a, d, get(x0, d) + (down ? -t.down[d] : t.up[d]));
    }
    return c;
}

}  // namespace

void band_at(const build &x0, const asked &a, const band &t, int p, int side, double theta, double y, double *lo,
             double *hi) {
    double M = std::max({x0.k.length, x0.k.radius, std::fabs(x0.k.height), x0.k.diameter / 2});
    double sg = side ? -1 : 1;
    dims j = dims_of(x0, a);
    bool face = at_face(j, a, p, y, M);
    jet v = clearance(j, a, p, sg, constant(theta), place_of(j, a, p, y, M));
    double g[DIMENS];
    for (int i = 0; i < DIMENS; ++i) g[i] = v.d[i];
    for (int k = 0; k < 2; ++k) {
        dims jc = dims_of(corner_of(x0, a, t, g, k == 0), a);
        jet yc = face ? face_of(jc, p) : constant(y);
        (k == 0 ? *lo : *hi) = clearance(jc, a, p, sg, constant(theta), yc).v;
    }
}

