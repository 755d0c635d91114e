// The crank geometry: the report's position, with the rod square to the
// crank, and the least clearance over a whole turn.
#ifndef CLEARANCE_GEOMETRY_H
#define CLEARANCE_GEOMETRY_H

#include <cmath>
#include <cstddef>
#include <numbers>

// sqrt(a^2 - b^2) for a >= |b|, as sqrt((a - b)(a + b)) wherever that
// product is a normal double, and else from the two roots, so that a
// length near the ends of the double range neither overflows nor loses its
// digits on the way: a bore of 1e300 has a square of 1e600.
inline double leg(double a, double b) {
    double d = a - b, s = a + b, p = d * s;
    if (p >= 0x1p-1022 && p <= 0x1.fffffffffffffp+1023) return std::sqrt(p);
    if (!(d <= 0x1.fffffffffffffp+1023) || !(s <= 0x1.fffffffffffffp+1023))
        return 2 * std::sqrt(a / 2 - b / 2) * std::sqrt(a / 2 + b / 2);
    return std::sqrt(d) * std::sqrt(s);
}

// sqrt(a^2 - b^2), or 0 where |b| reaches a: a point's height on a
// circle of radius a at b across, at any scale.
inline double rise(double a, double b) { return std::fabs(b) < a ? leg(a, b) : 0; }

// The bottom edge's distance across from the cylinder's axis in the slice
// y along the crank pin: the circle of radius half_bore.
inline double edge_x(double half_bore, double y) { return leg(half_bore, y); }

// The four dimensions, in one unit of the user's choice.
struct crank {
    double length;    // connecting rod, centre to centre
    double radius;    // crank centre to the rod's driver (crank-pin) centre
    double height;    // cylinder bottom above the crank centre, along the axis
    double diameter;  // cylinder bore
};

// Lengths are named by the two points they join, in the plane of the crank,
// with the cylinder bottom as a line square to the axis:
//   3  the bottom edge of the cylinder wall, on the side the rod leans to;
//   4  the cylinder axis on the bottom line;
//   5  where the rod centreline crosses the bottom line;
//   2  the foot of the perpendicular from 3 to the rod centreline;
//   1  where that perpendicular, carried on, meets the cylinder axis.
struct worst {
    double dist;  // gudgeon pin to crank centre
    double c, s, t;  // cosine, sine and tangent of the rod's lean
    double phi;   // the rod's lean from the cylinder axis, degrees
    double d34, d45, d35, d23, d13, d12, d14, d25;
};

// Computes every value from the four dimensions. Pure; never fails, but a
// zero rod length or values beyond double range leave non-finite results.
// Phi is the report's, from acos(L / hypot(r, L)) as its four decimals
// have always been; with every_bit, from atan2(|r|, L) to the last bit,
// as a table that writes every bit needs it.
worst solve(const crank &k, bool every_bit = false);

// Why something cannot be computed, for the user: the dimension at fault,
// its value and its limit, in words, on one line.
struct reason {
    char text[256];
};

// Writes a reason into *m from a literal format and the values it names,
// each with six significant digits at most ("0.6", "3e+300"), and returns
// its text.
__attribute__((format(printf, 2, 3))) const char *say(reason *m, const char *fmt, ...);

// Why the report cannot be given for these dimensions, written into *m,
// or nullptr when every reported value is finite.
const char *unfit(const crank &k, const worst &w, reason *m);

// The crank angle of the report's position, from top dead centre in
// radians: where the rod is square to the crank, cos(angle) = radius / dist.
double square_angle(const worst &w);

// ---- over a whole turn ----
//
// The crank centre is the origin and the cylinder axis runs up it. At the
// crank angle theta from top dead centre the crank pin is at
// P = (r sin theta, r cos theta) and the gudgeon pin at
// G = (0, r cos theta + sqrt(L^2 - r^2 sin^2 theta)). For theta in [0, pi]
// the rod leans to +x, towards the bottom edge E = (D/2, H); the other half
// turn is its mirror image.

// The signed distance from E to the rod's centreline, the segment from P
// to G, at crank angle theta (radians): positive when E lies beyond the
// rod from the axis. Where the foot of the perpendicular from E falls past
// the crank pin, off the rod, it is |E - P|. Any theta; meaningful while
// the rod crosses the bottom line.
double clearance_at(const crank &k, double theta);

// |E - P| at crank angle theta: how far the crank pin's centre is from
// the bottom edge.
double pin_distance(const crank &k, double theta);

// The same at n crank angles first, first + step, ... into y[0 .. n-1],
// each within a few units in the last place of the angle: for a chart.
void sample(const crank &k, double first, double step, int n, double *y);

// Crank angles and the lean over a turn are in radians; they are shown
// in degrees by this factor (the report's own Phi keeps its factor).
constexpr double degrees_per_radian = 180 / std::numbers::pi;

struct turn {
    double from, to;    // the crank angles within [0, pi] between which the rod crosses the bottom
                        // line, P_y < H < G_y (the ends included)
    double theta;       // where the clearance is least
    double phi;         // the rod's lean from the axis there, L sin(phi) = r sin(theta)
    double clearance;   // the least clearance
    // The library's sine and cosine of theta where the search had them, for
    // a search that starts there: they hold while trig_of == theta.
    double sin_theta = 0, cos_theta = 0, trig_of = NAN;
};

// Why there is no least clearance over a turn, written into *m, or
// nullptr.
const char *no_turn(const crank &k, reason *m);

// The least clearance over the crank angles where the rod crosses the
// bottom line, ends included, to the last bits of the crank angle. Only
// for dimensions that no_turn() accepts.
turn least(const crank &k);

// The same by the careful search alone, which least() falls back to where
// its fast path cannot prove its answer: for tests, which hold the two
// side by side.
turn careful_least(const crank &k);

// Why a least that least() found cannot be given, or nullptr: a least
// beyond the double range.
const char *no_least(const turn &t);

// The least over a turn into *t, or why there is none: no_turn(), then
// least() and no_least().
const char *over_a_turn(const crank &k, turn *t, reason *m);

// ---- the rod's outline ----
//
// The rod has a body about its centreline: the beam, a band of half its
// width about the segment P-G, and the big end, a disc about P that the cap,
// the bolt heads and the nuts sweep. While the rod crosses the bottom line
// the edge E is the point of the wall nearest both: the rest of the wall
// lies above E, beyond the rod's reach from below the line.
//
// With a thickness the rod is a solid, and the bottom edge the circle it
// is. Frame: x across the cylinder in the plane of the swing, y along the
// crank axis, z up the cylinder. The edge is x^2 + y^2 = (D/2)^2 at z = H;
// in the slice at y it is the one point E_y = (sqrt((D/2)^2 - y^2), H), and
// each part's clearance in that slice is the plane's, from E_y. A part
// spans |y - c| <= T/2; an edge point beyond the span lies
// sqrt(max(s, 0)^2 + (|y - c| - T/2)^2) from it, s being the slice's
// clearance. Each part's least is over the whole edge and the crossing.

struct outline {
    double width;    // of the beam, in the plane of the crank
    double big_end;  // the radius about the crank pin
    double thickness = 0;       // of the big end along the crank pin, its bolt heads or nuts included
    double beam_thickness = 0;  // of the beam
    double offset = 0;          // of the rod's mid-plane from the cylinder's axis, along the crank axis
};

enum class part { beam, big_end };

struct part_least {
    double theta;      // crank angle of the least
    double clearance;  // negative where the part strikes the edge
    double y;          // the nearest point of the edge, along the crank axis from the cylinder's axis
};

struct rod_least {
    double theta;      // crank angle of the least
    double clearance;  // the outline's least: negative where the rod strikes E
    part by;           // the part nearest E there; the beam where both are
    part_least beam, big_end;  // each part's own
};

// Whether the outline is a solid: a thickness, or its mid-plane off the
// cylinder's axis. Without, the edge is the point E and every answer the
// plane's.
bool solid(const outline &o);

// Why the outline cannot go in this bore, written into *m, or nullptr: a
// face at or past the bore's wall along the crank axis, or a beam that
// cannot pass through the bore at all, its section wider than the bore.
const char *no_outline(const crank &k, const outline &o, reason *m);

// The outline's least over the crossing of t, the least() of the same
// dimensions: each part's, and the smaller. In the plane the beam's is
// t.clearance - width / 2 at t.theta and the big end's the least
// |E - P| - big_end; as a solid, each over the whole edge circle.
rod_least least_rod(const crank &k, const turn &t, const outline &o);

// The outline's clearance at crank angle theta, the nearer part's: for a
// solid the least over the edge circle at that angle. For a chart.
double rod_clearance_at(const crank &k, const outline &o, double theta);

// Each part's clearance at crank angle theta, the beam's and the big
// end's, with the edge point where it comes nearest (y, signed as a
// part_least's): rod_clearance_at() is the smaller.
void rod_parts_at(const crank &k, const outline &o, double theta, part_least (&at)[2]);

// A part's nearest edge point, y, on the side of the rod's mid-plane's
// offset, the side of its far faces, and for a rod on the cylinder's axis,
// which is the same on either side, on the positive side: one sign for
// both parts and both sides.
void on_faces_side(const outline &o, part_least *beam, part_least *big);

// The rod's least from its parts': the nearer, the beam where both are.
rod_least of_parts(const crank &k, part_least beam, part_least big);

// Why a least of the outline cannot be given, or nullptr: one beyond the
// double range, where a beam near it is wider than the double range leaves.
const char *no_rod(const rod_least &r);

// The notch to machine for a part: the part grown by margin in its slice
// and along the crank axis, swept over a whole turn, against the wall
// x >= sqrt((D/2)^2 - y^2), z >= H of each slice in the grown span.
struct notch {
    double depth;   // how far past the wall the sweep reaches at z = H, the bottom face
    double height;  // how far above H it reaches at the wall, up the bore
    // The slices where the depth is above 0, along the crank axis from the
    // cylinder's axis: one or two spans, [from, to].
    double from[2], to[2];
    int spans;
};
// from: the beam's least angle over the crossing (least_rod()'s), where
// the search of the beam's band starts; without it, from the plane's
// least.
notch notch_of(const crank &k, const outline &o, part p, double margin, double from = NAN);

// ---- engines with offsets ----
//
// The gudgeon pin's line of travel off the cylinder's axis by the pin
// offset p, and the crank centre off it by the crank offset k, both across
// the cylinder in the plane of the swing, positive towards the side the
// crank pin moves to after the top. The crank centre is the origin; the
// cylinder's axis is at x = -k and the gudgeon pin travels on x = p - k:
//   P(t) = (r sin t, r cos t),  G(t) = (p - k, r cos t + sqrt(L^2 - (r sin t - p + k)^2)).
// Side 0 is the edge at x = -k + D/2, which the rod meets from 0 to 180
// degrees; side 1 the edge at x = -k - D/2, met from 180 to 360. Each side
// is searched over the whole turn.

struct offset {
    double pin = 0, crank = 0;
};

// Whether either offset is there; without, every answer is as above.
bool has_offset(const offset &f);

struct side_least {
    double theta;      // crank angle of the least, in [0, 2 pi)
    double phi;        // the rod's lean from the axis there, towards +x
    double clearance;  // the least
};

struct offset_turn {
    double tdc, bdc;  // the crank angles of the piston's top and bottom dead centres
    double stroke;    // the piston's travel between them, a little over 2r
    int spans;        // the crossing, as spans [from, to] of crank angle, to perhaps past 2 pi
    double from[3], to[3];
    side_least side[2];
};

// Why the crank cannot turn with these offsets, or nullptr: somewhere in
// the turn the rod would have to be longer than it is, L - r <= |p - k|.
const char *no_turning(double length, double radius, const offset &f, reason *m);

// Why an engine with these offsets has no least over a turn, or nullptr:
// above all, a crank that cannot turn; then a crank centre or a pin's line
// outside the bore, or a bottom the rod never crosses.
const char *no_offset_turn(const crank &k, const offset &f, reason *m);

// Each side's least over the crossing, and the dead centres.
offset_turn least_offset(const crank &k, const offset &f);

// Side's clearance at crank angle theta, for a chart; and whether the rod
// crosses the bottom there.
double offset_clearance_at(const crank &k, const offset &f, int side, double theta);
bool offset_crosses(const crank &k, const offset &f, double theta);

// The outline's least on one side, as least_rod() gives it without offsets.
rod_least least_rod_offset(const crank &k, const offset &f, const offset_turn &t, const outline &o, int side);

// The notch on one side, as notch_of() gives it without offsets.
notch notch_offset(const crank &k, const offset &f, const outline &o, part p, double margin, int side);

// The outline's clearance on one side at crank angle theta, for a chart.
double offset_rod_clearance_at(const crank &k, const offset &f, const outline &o, int side, double theta);

// ---- the bore's wall above the bottom ----

// A part's least against the bore's wall while the crank pin is above the
// bottom, on a side: where the bottom lies below the crank centre, at 90
// degrees (side 0) or 270 (side 1), where the pin is furthest across,
// R - |(X + reach, y_f)| for the pin X across from the cylinder's axis,
// the part's reach beyond it (the beam's half width, the big end's radius)
// and its far face y_f; inf where the bottom is not below the crank centre.
part_least wall_least(const crank &k, const offset &f, const outline &o, part p, int side);

// Why a least given for these dimensions may be above the true one, or
// nullptr: the crank pin's circle beyond the bottom edge, in the plane or
// at a part's far face, where the pin goes into the wall above the
// bottom; or the centerline, whose least over the crossing on a side is
// line[side], or a part of the rod, whose least is r[side] (nullptr
// without the rod), above its least against the wall above the bottom,
// which the message gives.
const char *understated_at(const crank &k, const offset &f, const double *line, const outline *o, const rod_least *r,
                           reason *m);
// Neither can be where the bottom lies beyond the crank's reach, as in
// nearly every engine: one test, inline, where every row of a table asks.
inline const char *understated(const crank &k, const offset &f, const double *line, const outline *o, const rod_least *r,
                               reason *m) {
    return std::fabs(k.height) < k.radius ? understated_at(k, f, line, o, r, m) : nullptr;
}

#endif
