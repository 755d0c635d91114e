// A picture of the user's own engine: the mechanism to scale at the least
// clearance and at the report's position, and the clearance over the half
// turn; with the rod as a solid, the bottom edge seen from below; and where
// the clearance is too small to see, the edge enlarged. Labels are laid out
// in picture coordinates: each takes the first of its places that meets no
// other label and no line, so no text overlaps at any size of units or any
// proportion.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "picture.h"
#include "writers.h"

using namespace pic;

namespace {

// Positions over the largest dimension, so that nothing overflows however
// large the units.
struct shape {
    double L, r, H, k;  // k = D/2
    double g = 0, c = 0;  // with offsets: the gudgeon pin's line, and the cylinder's axis at -c
};

struct pose {
    pt P, G;  // crank pin and gudgeon pin
};

pose at_angle(const shape &s, double theta) {
    double sn = std::sin(theta), cs = std::cos(theta), x = s.r * sn, off = x - s.g;
    return {{x, s.r * cs}, {s.g, s.r * cs + rise(s.L, off)}};
}

// The world as the picture shows it: to scale, about a centre placed at
// a point of the picture.
struct view {
    double scale, cx, cy;  // picture = (world - centre) * scale + at
    pt at{(mx0 + mx1) / 2, (my0 + my1) / 2};
    pt to(pt w) const { return {at.x + (w.x - cx) * scale, at.y - (w.y - cy) * scale}; }
};

// The rod's nearest point to e: the foot of the perpendicular from e,
// or the crank pin where the foot falls past it, off the rod.
pt foot(pt e, const pose &p) {
    double ux = p.G.x - p.P.x, uy = p.G.y - p.P.y, len = std::hypot(ux, uy);
    if (!(len > 0)) return p.P;
    ux /= len, uy /= len;
    double t = std::clamp((e.x - p.P.x) * ux + (e.y - p.P.y) * uy, 0.0, len);
    return {p.P.x + t * ux, p.P.y + t * uy};
}

// The point d along the way from a towards b; a itself where they meet.
pt toward(pt a, pt b, double d) {
    double len = std::hypot(b.x - a.x, b.y - a.y);
    if (!(len > 0)) return a;
    return {a.x + (b.x - a.x) / len * d, a.y + (b.y - a.y) / len * d};
}

// The mechanism's world over the largest dimension, and the view that
// fits it in its box.
struct layout {
    shape s;
    view v;
    double top, lo_y;  // the cylinder's top, and the lowest point drawn
    double M;          // the largest dimension, which the world is over
};

layout lay_out(const crank &k, const offset &f = {}) {
    layout l;
    l.M = std::max({k.length, k.radius, std::fabs(k.height), k.diameter, std::fabs(f.pin), std::fabs(f.crank)});
    l.s = {k.length / l.M, k.radius / l.M, k.height / l.M, k.diameter / 2 / l.M, (f.pin - f.crank) / l.M, f.crank / l.M};
    // The cylinder runs from its bottom up past the gudgeon pin's highest
    // point, L + r.
    l.top = l.s.L + l.s.r + 0.08 * (l.s.L + l.s.r);
    l.lo_y = std::min(-l.s.r, l.s.H);
    double wh = (l.top - l.lo_y) * 1.06;
    if (!has_offset(f)) {
        double wx = std::max(l.s.r, l.s.k), ww = 2 * wx * 1.12;
        l.v = {std::min((mx1 - mx0) / ww, (my1 - my0) / wh), 0, (l.top + l.lo_y) / 2};
        return l;
    }
    // With offsets the crank and the bore are centred apart: the box holds both.
    double x0 = std::min(-l.s.r, -l.s.c - l.s.k), x1 = std::max(l.s.r, -l.s.c + l.s.k), ww = (x1 - x0) * 1.12;
    l.v = {std::min((mx1 - mx0) / ww, (my1 - my0) / wh), (x0 + x1) / 2, (l.top + l.lo_y) / 2};
    return l;
}

constexpr const char *rod_thin = "stroke=\"#a0a\" stroke-width=\"1\"";

// The edge point in the slice where a part comes nearest, over the
// largest dimension: E itself in the plane.
pt nearest_edge_of(const scene &sc, const layout &l, part p, int side) {
    double s = side ? -1 : 1;
    if (!sc.solid) return {-l.s.c + s * l.s.k, l.s.H};
    const rod_least &r = side ? sc.rs[1] : sc.r;
    double R = sc.k.diameter / 2, y = std::fabs(p == part::beam ? r.beam.y : r.big_end.y);
    return {-l.s.c + s * rise(R, y) / l.M, l.s.H};
}

// A ring about the edge point of each part given that strikes, on a side:
// both parts' where both strike.
void part_rings(canvas *c, const scene &sc, const layout &l, int side) {
    const rod_least &r = side ? sc.rs[1] : sc.r;
    for (part p : {part::beam, part::big_end}) {
        bool given = p == part::beam ? sc.rod->width_given || !sc.rod->big_end_given : sc.rod->big_end_given;
        if (given && (p == part::beam ? r.beam : r.big_end).clearance < 0)
            circle(c, l.v.to(nearest_edge_of(sc, l, p, side)), 8, "fill=\"none\" stroke=\"#a0a\" stroke-width=\"2\"");
    }
}

// The edge point in the slice where the outline comes nearest.
pt nearest_edge(const scene &sc, const layout &l, int side = 0) {
    const rod_least &r = side ? sc.rs[1] : sc.r;
    return nearest_edge_of(sc, l, r.by, side);
}

// What the mechanism's labels, and anything cut to fit it, keep within:
// its drawing and a margin, above the first line of its key.
constexpr box mech{mx0 - 20, my0 - 20, mx1 + 10, my1 + 16};

// A big end's disc about P, of radius big, cut to the box in: its fill
// within it by a clip path, named id (one per use in a file), and its edge
// clipped, in stroke.
void clipped_disc(canvas *c, pt P, double big, const box &in, const char *id, const char *stroke) {
    out(c, "<clipPath id=\"%s\"><rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\"/></clipPath>\n", id, in.x0,
        in.y0, in.x1 - in.x0, in.y1 - in.y0);
    out(c, "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"%.2f\" fill=\"#a0a\" fill-opacity=\"0.12\" clip-path=\"url(#%s)\"/>\n",
        at(P.x), at(P.y), at(std::min(big, 1e5)), id);
    clipped_circle(c, P, big, in, stroke);
}

// The big end's disc on the mechanism. A big end far larger than its crank
// reaches past the mechanism's box, into its key: it is cut there, with a
// clip path for each side.
void big_end_disc(canvas *c, pt P, double big, int side) {
    if (P.x - big >= mech.x0 && P.x + big <= mech.x1 && P.y - big >= mech.y0 && P.y + big <= mech.y1)
        return circle(c, P, big, "fill=\"#a0a\" fill-opacity=\"0.12\" stroke=\"#a0a\" stroke-width=\"1\"");
    clipped_disc(c, P, big, mech, side ? "mechanism-1" : "mechanism-0", "fill=\"none\" stroke=\"#a0a\" stroke-width=\"1\"");
}

// The rod's outline at its own least, on its own crank arm and pin: the
// beam as a band about the centreline, the big end as a disc about the
// crank pin, and the mark from the edge to the part nearest it. Returns
// the mark's middle, for its label.
pt rod_outline(canvas *c, const scene &sc, const layout &l, const rod_least &r, pt e, int side = 0) {
    const view &v = l.v;
    pose p = at_angle(l.s, r.theta);
    pt O = v.to({0, 0}), P = v.to(p.P), G = v.to(p.G), E = v.to(e);
    double half = sc.o->width / 2 / l.M * v.scale, big = sc.o->big_end / l.M * v.scale;
    double len = std::hypot(G.x - P.x, G.y - P.y);
    pt n = len > 0 ? pt{-(G.y - P.y) / len * half, (G.x - P.x) / len * half} : pt{half, 0};
    const pt band[] = {{P.x + n.x, P.y + n.y}, {G.x + n.x, G.y + n.y}, {G.x - n.x, G.y - n.y}, {P.x - n.x, P.y - n.y}};
    polygon(c, band, 4, "fill=\"#a0a\" fill-opacity=\"0.18\" stroke=\"#a0a\" stroke-width=\"1\"");
    big_end_disc(c, P, big, side);
    line(c, O, P, "stroke=\"#a0a\" stroke-width=\"1.5\"");
    line(c, P, G, rod_thin);
    circle(c, P, 2.5, "fill=\"#a0a\"");
    if (sc.solid) circle(c, E, 2.5, "fill=\"#a0a\"");
    // The part's nearest point to the edge: from its centre towards the
    // edge by its size, which lies past the edge where the part overlaps it.
    pt near = r.by == part::beam ? toward(v.to(foot(e, p)), E, half) : toward(P, E, big);
    line(c, E, near, "stroke=\"#a0a\" stroke-width=\"2\"");
    return {(E.x + near.x) / 2, (E.y + near.y) / 2};
}

// The line across the top: the four dimensions, and that every length is
// in their unit.
void heading(canvas *c, const scene &sc) {
    char d[4][64], buf[400];
    const double dims[] = {sc.k.length, sc.k.radius, sc.k.height, sc.k.diameter};
    // Ten digits: a rod a ten-millionth longer than its crank shows so.
    for (int i = 0; i < 4; ++i) sig_text(d[i], sizeof d[i], dims[i], 10);
    std::snprintf(buf, sizeof buf, "Rod length %s, crank radius %s, bottom height %s, bore %s: "
                  "every length in the units of the dimensions", d[0], d[1], d[2], d[3]);
    double size = 12, room = width - 2 * mx0;
    if (text_width(buf, size) > room) size = std::max(9.0, room / (em_per_char * chars(buf)));
    text(c, {mx0, 18}, buf, size, 'l');
}

// The cylinder's walls, its axis and bottom line, the crank's circle and
// centre, and the height and the bore as dimension lines beside and
// above. Returns where the H and D labels belong.
void frame(canvas *c, const layout &l, pt *h_at, pt *d_at) {
    const shape &s = l.s;
    const view &v = l.v;
    double a = -s.c;  // the cylinder's axis
    pt O = v.to({0, 0}), E = v.to({a + s.k, s.H}), E1 = v.to({a - s.k, s.H});
    line(c, E1, v.to({a - s.k, l.top}), "stroke=\"#444\" stroke-width=\"3\"");
    line(c, E, v.to({a + s.k, l.top}), "stroke=\"#444\" stroke-width=\"3\"");
    line(c, v.to({a, l.lo_y}), v.to({a, l.top}), "stroke=\"#999\" stroke-width=\"0.8\" stroke-dasharray=\"8 3 2 3\"");
    // With offsets, the crank centre's own vertical and the gudgeon pin's line.
    if (s.c != 0) line(c, v.to({0, l.lo_y}), v.to({0, s.r}), "stroke=\"#999\" stroke-width=\"0.8\" stroke-dasharray=\"2 3\"");
    if (s.g != 0 || s.c != 0)
        line(c, v.to({s.g, s.H}), v.to({s.g, l.top}), "stroke=\"#36c\" stroke-width=\"0.8\" stroke-dasharray=\"2 3\"");
    // The bottom line, across the bore at the walls' lower ends.
    line(c, E1, E, "stroke=\"#888\" stroke-width=\"1\" stroke-dasharray=\"4 3\"");
    circle(c, O, s.r * v.scale, "fill=\"none\" stroke=\"#999\" stroke-width=\"1\"");
    circle(c, O, 3, "fill=\"black\"");
    circle(c, E, 3, "fill=\"#c00\"");
    if (s.g != 0 || s.c != 0) circle(c, E1, 3, "fill=\"#c00\"");
    double hx = std::min(v.to({a - s.k, 0}).x, v.to({-s.r, 0}).x) - 16;
    line(c, {hx, O.y}, {hx, E.y}, "stroke=\"#393\" stroke-width=\"1\"");
    line(c, {hx - 5, O.y}, {hx + 5, O.y}, "stroke=\"#393\" stroke-width=\"1\"");
    line(c, {hx - 5, E.y}, {hx + 5, E.y}, "stroke=\"#393\" stroke-width=\"1\"");
    double dy = v.to({0, l.top}).y - 10;
    pt dl = {v.to({a - s.k, 0}).x, dy}, dr = {v.to({a + s.k, 0}).x, dy};
    line(c, dl, dr, "stroke=\"#393\" stroke-width=\"1\"");
    line(c, {dl.x, dy - 5}, {dl.x, dy + 5}, "stroke=\"#393\" stroke-width=\"1\"");
    line(c, {dr.x, dy - 5}, {dr.x, dy + 5}, "stroke=\"#393\" stroke-width=\"1\"");
    *h_at = {hx, (O.y + E.y) / 2};
    *d_at = {(dl.x + dr.x) / 2, dy};
}

// Where the rod strikes: its centerline crosses the bottom line past the
// edge; that stretch of the line, and a ring about the edge; or a ring
// about the edge point the outline strikes.
void strike_marks(canvas *c, const scene &sc, const layout &l, const pose &least_pose) {
    const shape &s = l.s;
    const view &v = l.v;
    if (sc.t.clearance < 0) {
        double dy = least_pose.G.y - least_pose.P.y, at5 = dy != 0 ? (s.H - least_pose.P.y) / dy : 0;
        pt E = v.to({s.k, s.H}), five = v.to({least_pose.P.x + at5 * (least_pose.G.x - least_pose.P.x), s.H});
        circle(c, E, 8, "fill=\"none\" stroke=\"#c00\" stroke-width=\"2\"");
        line(c, E, five, "stroke=\"#c00\" stroke-width=\"4\"");
    } else if (sc.o && sc.r.clearance < 0) {
        part_rings(c, sc, l, 0);
    }
}

// The crank angle's label, at the arc's middle; where the report's crank
// comes by the middle and the label would read as its, nearer the arc's
// end at the crank it measures, or failing that its start.
pt angle_mark(pt O, double arc_r, double theta, double square) {
    double at = theta / 2;
    if (std::fabs(at - square) < 0.35) at = std::fabs(0.85 * theta - square) >= 0.35 ? 0.85 * theta : 0.15 * theta;
    return {O.x + (arc_r + 2) * std::sin(at), O.y - (arc_r + 2) * std::cos(at)};
}

// The mechanism to scale, at the least clearance (solid) and at the
// report's position (dashed), with its dimensions; its labels where each
// finds room. A label without room is left off: the key below says all of
// them.
void mechanism(canvas *c, const scene &sc, const layout &l) {
    const shape &s = l.s;
    const view &v = l.v;
    pose least_pose = at_angle(s, sc.t.theta), square_pose = at_angle(s, sc.square);
    text(c, {mx0, 42}, "The mechanism, to scale", 15, 'l', " font-weight=\"bold\"");
    pt h_at, d_at, O = v.to({0, 0}), E = v.to({s.k, s.H});
    frame(c, l, &h_at, &d_at);
    line(c, O, v.to(square_pose.P), dashed);
    line(c, v.to(square_pose.P), v.to(square_pose.G), dashed);
    line(c, O, v.to(least_pose.P), solid_line);
    line(c, v.to(least_pose.P), v.to(least_pose.G), solid_line);
    circle(c, v.to(least_pose.P), 3, "fill=\"black\"");
    circle(c, v.to(least_pose.G), 3, "fill=\"black\"");
    pt rod_mark{};
    if (sc.o) rod_mark = rod_outline(c, sc, l, sc.r, nearest_edge(sc, l));
    // The crank angle from top dead centre, as an arc at O.
    double arc_r = 34;
    arc(c, O, arc_r, 0, sc.t.theta, "fill=\"none\" stroke=\"#c60\" stroke-width=\"1.2\"");
    line(c, O, {O.x, O.y - arc_r - 6}, "stroke=\"#c60\" stroke-width=\"0.8\"");
    // The clearance, from the edge to the rod's nearest point.
    pt F = v.to(foot({s.k, s.H}, least_pose));
    line(c, E, F, "stroke=\"#c00\" stroke-width=\"1.5\"");
    strike_marks(c, sc, l, least_pose);
    auto place = [&](pt p, const char *what) { label(c, p, what, font, mech); };
    if (sc.t.clearance < 0) place(E, "the rod strikes here");
    place({(E.x + F.x) / 2, (E.y + F.y) / 2}, sc.clear_text);
    place(angle_mark(O, arc_r, sc.t.theta, sc.square), sc.least_deg);
    if (sc.o) place(rod_mark, sc.rod_mark);
    pt P = v.to(least_pose.P), G = v.to(least_pose.G);
    place({P.x + (G.x - P.x) * 0.7, P.y + (G.y - P.y) * 0.7}, "L");
    place({(O.x + P.x) / 2, (O.y + P.y) / 2}, "r");
    place(h_at, "H");
    place(d_at, "D");
}

// ---- the key ----

// Two columns of letters and their dimensions, by one rule for all: the
// heading's ten digits, or "not given".
void pair(canvas *c, double *ky, const char *a, double va, bool a_given, const char *b, double vb, bool b_given) {
    char v[64], t[128];
    const char *what[2] = {a, b};
    const double value[2] = {va, vb};
    const bool given[2] = {a_given, b_given};
    // The second column at 215 pixels, or past a first that is wider.
    double x = mx0;
    for (int i = 0; i < 2; ++i) {
        if (!what[i]) continue;
        if (given[i]) sig_text(v, sizeof v, value[i], 10);
        else std::snprintf(v, sizeof v, "not given");
        std::snprintf(t, sizeof t, "%s %s", what[i], v);
        text(c, {x, *ky}, t, small, 'l');
        x = std::max(mx0 + 215, x + text_width(t, small) + 12);
    }
    *ky += 16;
}

// The outline's dimensions in the key, two to a line.
void outline_pairs(canvas *c, const scene &sc, double *ky) {
    const rod_text &g = *sc.rod;
    pair(c, ky, "W  beam width", sc.o->width, g.width_given, "B  big end radius", sc.o->big_end, g.big_end_given);
    if (!sc.solid) return;
    pair(c, ky, "T  big end thickness", sc.o->thickness, true, "Tb  beam thickness", sc.o->beam_thickness, true);
    pair(c, ky, "c  mid-plane offset", sc.o->offset, true, sc.rod->margin_given ? "M  margin" : nullptr, sc.rod->margin, true);
}

// The key below the mechanism: what each line and letter means, the
// dimensions, and each least, with every label's number. Returns the
// baseline of its last line.
double key(canvas *c, const scene &sc) {
    char buf[1024];
    double ky = 476, room = mx1 - mx0 + 40;
    const char *solid_means = "at the least clearance over a turn";
    line(c, {mx0, ky - 4}, {mx0 + 26, ky - 4}, solid_line);
    text(c, {mx0 + 34, ky}, solid_means, small, 'l');
    double x2 = mx0 + 34 + text_width(solid_means, small) + 18;
    line(c, {x2, ky - 4}, {x2 + 26, ky - 4}, dashed);
    text(c, {x2 + 34, ky}, "at the report's position", small, 'l');
    ky += 16;
    pair(c, &ky, "L  rod length", sc.k.length, true, "r  crank radius", sc.k.radius, true);
    pair(c, &ky, "H  bottom height", sc.k.height, true, "D  bore", sc.k.diameter, true);
    std::snprintf(buf, sizeof buf, "red: the least clearance, %s, at %s", sc.clear_text, sc.least_deg);
    ky = paragraph(c, {mx0, ky}, buf, small, room, 16);
    if (sc.t.clearance < 0) {
        char by[64];
        value_label(by, sizeof by, -sc.t.clearance);
        std::snprintf(buf, sizeof buf, "the rod strikes: its centerline passes %s beyond the edge", by);
        ky = paragraph(c, {mx0, ky}, buf, small, room, 16);
    }
    if (!sc.o) return ky - 16;
    outline_pairs(c, sc, &ky);
    std::snprintf(buf, sizeof buf, "purple: the outline's least, %s at %s", sc.rod_least_text, sc.rod_deg);
    return paragraph(c, {mx0, ky}, buf, small, room, 16) - 16;
}

// ---- with offsets ----

// The mechanism with its offsets, at each side's least: the first side's
// in black, the other's in teal, each with its own arc from straight up.
void mechanism_offset(canvas *c, const scene &sc, const layout &l) {
    const shape &s = l.s;
    const view &v = l.v;
    text(c, {mx0, 42}, "The mechanism, to scale", 15, 'l', " font-weight=\"bold\"");
    pt h_at, d_at, O = v.to({0, 0});
    frame(c, l, &h_at, &d_at);
    const char *styles[2] = {solid_line, other_line}, *dots[2] = {"fill=\"black\"", "fill=\"#088\""};
    const char *texts[2] = {sc.clear_text, sc.other_text}, *degs[2] = {sc.least_deg, sc.other_deg};
    pt marks[2], arcs[2], rod_marks[2];
    double arc_r = 34;
    for (int side = 0; side < 2; ++side) {
        double theta = sc.ot->side[side].theta;
        pose p = at_angle(s, theta);
        pt E = v.to({-s.c + (side ? -s.k : s.k), s.H}), F = v.to(foot({-s.c + (side ? -s.k : s.k), s.H}, p));
        line(c, O, v.to(p.P), styles[side]);
        line(c, v.to(p.P), v.to(p.G), styles[side]);
        circle(c, v.to(p.P), 3, dots[side]);
        circle(c, v.to(p.G), 3, dots[side]);
        line(c, E, F, "stroke=\"#c00\" stroke-width=\"1.5\"");
        if (sc.ot->side[side].clearance < 0) circle(c, E, 8, "fill=\"none\" stroke=\"#c00\" stroke-width=\"2\"");
        else if (sc.o && sc.rs[side].clearance < 0) part_rings(c, sc, l, side);
        marks[side] = {(E.x + F.x) / 2, (E.y + F.y) / 2};
        // The arc from straight up: clockwise on the first side, the other
        // way round on the second.
        double end = side ? theta - 2 * pi : theta;
        arc(c, O, arc_r + 8 * side, 0, end, side ? "fill=\"none\" stroke=\"#088\" stroke-width=\"1.2\"" : "fill=\"none\" stroke=\"#c60\" stroke-width=\"1.2\"");
        arcs[side] = {O.x + (arc_r + 8 * side + 2) * std::sin(end / 2), O.y - (arc_r + 8 * side + 2) * std::cos(end / 2)};
        if (sc.o) rod_marks[side] = rod_outline(c, sc, l, side ? sc.rs[1] : sc.r, nearest_edge(sc, l, side), side);
    }
    line(c, O, {O.x, O.y - arc_r - 14}, "stroke=\"#c60\" stroke-width=\"0.8\"");
    auto place = [&](pt p, const char *what) { label(c, p, what, font, mech); };
    for (int side = 0; side < 2; ++side) {
        place(marks[side], texts[side]);
        place(arcs[side], degs[side]);
        if (sc.o) place(rod_marks[side], side ? sc.other_rod_mark : sc.rod_mark);
    }
    place(h_at, "H");
    place(d_at, "D");
}

// The key below it: each side's least, the dimensions and the offsets.
double key_offset(canvas *c, const scene &sc) {
    char buf[1024];
    double ky = 476, room = mx1 - mx0 + 40;
    line(c, {mx0, ky - 4}, {mx0 + 26, ky - 4}, solid_line);
    text(c, {mx0 + 34, ky}, "the least from 0 to 180 deg", small, 'l');
    line(c, {mx0 + 230, ky - 4}, {mx0 + 256, ky - 4}, other_line);
    text(c, {mx0 + 264, ky}, "from 180 to 360 deg", small, 'l');
    ky += 16;
    pair(c, &ky, "L  rod length", sc.k.length, true, "r  crank radius", sc.k.radius, true);
    pair(c, &ky, "H  bottom height", sc.k.height, true, "D  bore", sc.k.diameter, true);
    pair(c, &ky, "p  pin offset", sc.f->pin, true, "k  crank offset", sc.f->crank, true);
    std::snprintf(buf, sizeof buf, "red: the least clearances, %s at %s and %s at %s", sc.clear_text, sc.least_deg,
                  sc.other_text, sc.other_deg);
    ky = paragraph(c, {mx0, ky}, buf, small, room, 16);
    ky = paragraph(c, {mx0, ky}, "crank angles from the crank pin straight up; dotted, the gudgeon pin's line", small, room, 16);
    if (!sc.o) return ky - 16;
    outline_pairs(c, sc, &ky);
    std::snprintf(buf, sizeof buf, "purple: the outline's least, %s at %s and %s at %s", sc.rod_least_text, sc.rod_deg,
                  sc.other_rod_least_text, sc.other_rod_deg);
    return paragraph(c, {mx0, ky}, buf, small, room, 16) - 16;
}

// ---- from below ----

// Looking up the cylinder from below: the bottom edge's circle, the crank
// axis, the rod's section in the bottom plane at the nearer part's least
// (its width across, its thickness along the crank axis, at its offset),
// the big end's outline where it stays below the plane, the nearest point
// of the edge, and each notch on the circle, on both sides of the bore.
// It shows x from -reach to reach; what lies beyond is cut at its sides,
// where its key begins.
struct underside_view {
    double scale, reach;
    pt centre;
    pt to(double x, double y) const { return {centre.x + x * scale, centre.y - y * scale}; }
};

// A rectangle across x0 to x1, drawn in fill (none where null) and
// stroke. Where it reaches past a side of the view, it is cut there and
// that end left open, so that it is seen to go on: a big end far wider
// than a narrow bore.
void rect(canvas *c, const underside_view &u, double x0, double x1, double y0, double y1, const char *fill,
          const char *stroke) {
    double a = std::max(x0, -u.reach), b = std::min(x1, u.reach);
    char style[200];
    if (a == x0 && b == x1) {
        const pt corners[] = {u.to(x0, y0), u.to(x1, y0), u.to(x1, y1), u.to(x0, y1)};
        std::snprintf(style, sizeof style, "%s %s", fill ? fill : "fill=\"none\"", stroke);
        return polygon(c, corners, 4, style);
    }
    if (!(a < b)) return;
    const pt corners[] = {u.to(a, y0), u.to(b, y0), u.to(b, y1), u.to(a, y1)};
    if (fill) {
        std::snprintf(style, sizeof style, "%s stroke=\"none\"", fill);
        polygon(c, corners, 4, style);
    }
    std::snprintf(style, sizeof style, "fill=\"none\" %s", stroke);
    if (a != x0 && b != x1) {
        line(c, corners[3], corners[2], style);
        return line(c, corners[0], corners[1], style);
    }
    // From the cut end round by the other: top, the end, bottom.
    double cut = a != x0 ? a : b, end = a != x0 ? b : a;
    const pt edge[] = {u.to(cut, y1), u.to(end, y1), u.to(end, y0), u.to(cut, y0)};
    polyline(c, edge, 4, style);
}

// The notch on the circle: between the edge x(y) and the sweep's reach,
// over its spans, on both sides. One that reaches past the view's sides is
// cut there, its outer side left open as rect() leaves a cut end.
void notch_shape(canvas *c, const underside_view &u, const notch &n, double R, const char *style, int sides = 3) {
    double reach = 0, far = 0;
    for (int i = 0; i < n.spans; ++i) far = std::max({far, std::fabs(n.from[i]), std::fabs(n.to[i])});
    far = std::min(far, R);
    reach = rise(R, far) + n.depth;
    bool cut = reach > u.reach;
    reach = std::min(reach, u.reach);
    for (int i = 0; i < n.spans; ++i) {
        for (double side : {1.0, -1.0}) {
            if (!(sides & (side > 0 ? 1 : 2))) continue;
            pt p[34];
            int m = 0;
            if (cut) p[m++] = u.to(side * reach, n.from[i]);
            for (int j = 0; j <= 31; ++j) {
                double y = n.from[i] + (n.to[i] - n.from[i]) * j / 31;
                p[m++] = u.to(side * rise(R, y), y);
            }
            p[m++] = u.to(side * reach, n.to[i]);
            // A polyline is filled as closed, and stroked open.
            if (cut) {
                polyline(c, p, static_cast<size_t>(m), style);
                continue;
            }
            p[m++] = u.to(side * reach, n.from[i]);
            polygon(c, p, static_cast<size_t>(m), style);
        }
    }
}

// The rod's section in the bottom plane at the nearer part's least: the
// beam's band where it crosses z = H, and the big end's disc where it
// reaches it (cut), else its outline below the plane; across, from x0 to x1.
struct section_below {
    bool beam, big, cut;
    double beam_x0, beam_x1, big_x0, big_x1;
};

section_below section_at(const scene &sc) {
    const crank &k = sc.k;
    const outline &o = *sc.o;
    double theta = sc.r.theta, px = k.radius * std::sin(theta), pz = k.radius * std::cos(theta);
    double gz = pz + rise(k.length, px);
    double q = (gz - pz) / k.length, x5 = gz != pz ? px * ((gz - k.height) / (gz - pz)) : px, w = o.width / 2;
    bool cut = std::fabs(k.height - pz) < o.big_end;  // the big end's disc meets the bottom plane
    double a = cut ? leg(o.big_end, k.height - pz) : o.big_end;
    // From the cylinder's axis, which with a crank offset lies off the crank centre.
    double axis = sc.f ? sc.f->crank : 0;
    px += axis, x5 += axis;
    return {k.height > pz && k.height < gz, sc.rod->big_end_given, cut, x5 - w / q, x5 + w / q, px - a, px + a};
}

void rod_section_below(canvas *c, const scene &sc, const underside_view &u, const section_below &b) {
    const outline &o = *sc.o;
    double bt = o.beam_thickness / 2, t = o.thickness / 2, c0 = o.offset;
    if (b.beam)
        rect(c, u, b.beam_x0, b.beam_x1, c0 - bt, c0 + bt, "fill=\"#a0a\" fill-opacity=\"0.25\"", "stroke=\"#a0a\" stroke-width=\"1\"");
    if (!b.big) return;
    if (b.cut) rect(c, u, b.big_x0, b.big_x1, c0 - t, c0 + t, "fill=\"#a0a\" fill-opacity=\"0.4\"", "stroke=\"#a0a\" stroke-width=\"1\"");
    else rect(c, u, b.big_x0, b.big_x1, c0 - t, c0 + t, nullptr, "stroke=\"#a0a\" stroke-width=\"1\" stroke-dasharray=\"3 3\"");
}

// A notch's figures as the key gives them, "5.1474 deep into the bottom
// face and 3.6629 up the bore"; false where there is no notch.
bool notch_words(char *buf, size_t n, const notch &nt) {
    if (!(nt.depth > 0)) return false;
    char d[64], h[64];
    value_label(d, sizeof d, nt.depth);
    value_label(h, sizeof h, nt.height);
    std::snprintf(buf, n, "%s deep into the bottom face and %s up the bore", d, h);
    return true;
}

// What the view from below shows, beside it: its own key.
void underside_key(canvas *c, const scene &sc, double x, double y, double room) {
    char buf[512], v[64], at[64];
    const part_least &n = sc.r.by == part::beam ? sc.r.beam : sc.r.big_end;
    sig_text(at, sizeof at, std::fabs(n.y), 6);
    value_label(v, sizeof v, std::fabs(n.clearance));
    std::snprintf(buf, sizeof buf, "red dot: the edge nearest the %s, %s from the cylinder's axis along the crank pin; "
                  "the %s %s it by %s", part_name(sc.r.by), at, part_name(sc.r.by), n.clearance < 0 ? "strikes" : "clears", v);
    y = paragraph(c, {x, y}, buf, small, room, 15) + 6;
    // What of the rod the view draws: its section in the bottom plane, and
    // dashed, a big end that lies wholly below it.
    section_below b = section_at(sc);
    bool in_plane = b.beam || (b.big && b.cut), below = b.big && !b.cut;
    if (in_plane || below) {
        std::snprintf(buf, sizeof buf, "%s%s%s",
                      in_plane ? "purple: the rod in the bottom plane at that least, its width across and its thickness "
                                 "along the crank pin" : "",
                      in_plane && below ? "; " : "", below ? "dashed, the big end below the plane" : "");
        y = paragraph(c, {x, y}, buf, small, room, 15) + 6;
    }
    for (int p = 0; p < 2; ++p) {
        // With offsets each side has its own notch, and the key names
        // each side's unless their figures are the same.
        char one[200], two[200];
        bool first = notch_words(one, sizeof one, sc.notches[p]);
        bool second = sc.f && notch_words(two, sizeof two, sc.other_notches[p]);
        const char *part = p ? "big end" : "beam";
        if (first && (!sc.f || (second && std::strcmp(one, two) == 0)))
            std::snprintf(buf, sizeof buf, "orange: the %s's notch, %s, on each side", part, one);
        else if (first && second)
            std::snprintf(buf, sizeof buf, "orange: the %s's notch, %s on the side met from 0 to 180 deg; %s on the side met "
                          "from 180 to 360 deg", part, one, two);
        else if (first || second)
            std::snprintf(buf, sizeof buf, "orange: the %s's notch, %s, on the side met from %s deg alone", part,
                          first ? one : two, first ? "0 to 180" : "180 to 360");
        else
            continue;
        y = paragraph(c, {x, y}, buf, small, room, 15) + 6;
    }
}

void underside(canvas *c, const scene &sc, const box &panel) {
    // With offsets the view is the first side's, which the legend names so.
    const char *title = sc.f ? "From below, at the least from 0 to 180 deg" : "From below, at the least";
    text(c, {panel.x0, panel.y0 + 14}, title, 15, 'l', " font-weight=\"bold\"");
    // The circle, and what reaches past it: the notches, and the rod's
    // section where it strikes.
    double R = sc.k.diameter / 2, reach = R, room = std::min(170.0, panel.y1 - panel.y0 - 50) / 2;
    section_below b = section_at(sc);
    for (const notch &n : sc.notches) reach = std::max(reach, R + n.depth);
    for (const notch &n : sc.other_notches) reach = std::max(reach, R + n.depth);
    if (b.beam) reach = std::max({reach, std::fabs(b.beam_x0), std::fabs(b.beam_x1)});
    if (b.big) reach = std::max({reach, std::fabs(b.big_x0), std::fabs(b.big_x1)});
    reach = std::min(reach, 1.6 * R);
    underside_view u{room / reach, reach, {panel.x0 + room + 10, (panel.y0 + 34 + panel.y1) / 2}};
    // The notches, the rod over them, and their edges over the rod.
    const char *fill = "fill=\"#c60\" fill-opacity=\"0.35\" stroke=\"none\"";
    const char *edge = "fill=\"none\" stroke=\"#c60\" stroke-width=\"1.2\"";
    // With offsets each side has its own notch.
    int first = sc.f ? 1 : 3;
    auto notches = [&](const char *style) {
        for (const notch &n : sc.notches)
            if (n.depth > 0) notch_shape(c, u, n, R, style, first);
        for (const notch &n : sc.other_notches)
            if (sc.f && n.depth > 0) notch_shape(c, u, n, R, style, 2);
    };
    notches(fill);
    circle(c, u.centre, R * u.scale, "fill=\"none\" stroke=\"#444\" stroke-width=\"2\"");
    line(c, {u.centre.x, u.centre.y - R * u.scale - 6}, {u.centre.x, u.centre.y + R * u.scale + 6},
         "stroke=\"#999\" stroke-width=\"0.8\" stroke-dasharray=\"8 3 2 3\"");
    rod_section_below(c, sc, u, b);
    notches(edge);
    const part_least &n = sc.r.by == part::beam ? sc.r.beam : sc.r.big_end;
    circle(c, u.to(rise(R, n.y), n.y), 4, "fill=\"#c00\"");
    text(c, {u.centre.x + 4, u.centre.y + R * u.scale + 18}, "crank axis", small, 'm');
    double x = u.centre.x + room + 40;
    underside_key(c, sc, x, panel.y0 + 44, panel.x1 - x);
}

// ---- the edge, enlarged ----

// The side of the bore an enlarged view shows: with offsets, the one whose
// least is nearer zero, as the one that is hard to see; else the one side.
int tight_side(const scene &sc) {
    if (!sc.f) return 0;
    double a = sc.o ? sc.r.clearance : sc.t.clearance, b = sc.o ? sc.rs[1].clearance : sc.ot->side[1].clearance;
    return std::fabs(b) < std::fabs(a) ? 1 : 0;
}

// That side's least: its crank angle, its clearance, the outline's part.
struct side_least {
    double theta, clearance;
    const rod_least *r;  // the outline's, or nullptr
    const char *mark;    // its label on the drawing
};

side_least least_on(const scene &sc, int side) {
    if (sc.o) {
        const rod_least &r = side ? sc.rs[1] : sc.r;
        return {r.theta, r.clearance, &r, side ? sc.other_rod_mark : sc.rod_mark};
    }
    if (side) return {sc.ot->side[1].theta, sc.ot->side[1].clearance, nullptr, sc.other_text};
    return {sc.t.theta, sc.t.clearance, nullptr, sc.clear_text};
}

// The corner of the wall about the edge point where the rod comes
// nearest, enlarged so that a clearance or a strike too small to see at
// the mechanism's scale shows: the wall and the bottom face, the rod's
// outline there (or its centerline), and the clearance.
void enlarged(canvas *c, const scene &sc, const layout &l, const box &panel, double zoom, int side) {
    char title[96];
    if (sc.f) std::snprintf(title, sizeof title, "The edge, %.0f times larger, from %s deg", zoom, side ? "180 to 360" : "0 to 180");
    else std::snprintf(title, sizeof title, "The edge, %.0f times larger", zoom);
    text(c, {panel.x0, panel.y0 + 14}, title, 15, 'l', " font-weight=\"bold\"");
    const box in{panel.x0, panel.y0 + 28, panel.x1, panel.y1};
    view v{l.v.scale * zoom, 0, 0, {(in.x0 + in.x1) / 2, (in.y0 + in.y1) / 2}};
    side_least n = least_on(sc, side);
    pt e = nearest_edge(sc, l, side);
    v.cx = e.x, v.cy = e.y;
    pt E = v.to(e);
    // The wall up from the edge, and the bottom face out from the bore.
    double out_x = side ? in.x0 : in.x1, s = side ? -1 : 1;
    clipped_line(c, E, {E.x, in.y0}, in, "stroke=\"#444\" stroke-width=\"3\"");
    clipped_line(c, E, {out_x, E.y}, in, "stroke=\"#444\" stroke-width=\"3\"");
    pose p = at_angle(l.s, n.theta);
    pt P = v.to(p.P), G = v.to(p.G), near;
    const char *purple = "stroke=\"#a0a\" stroke-width=\"1.5\" fill=\"none\"";
    if (n.r && n.r->by == part::big_end) {
        double big = sc.o->big_end / l.M * v.scale;
        clipped_disc(c, P, big, in, "enlarged", purple);
        near = toward(P, E, big);
    } else {
        // The beam's side towards the edge, or the centerline itself.
        double half = sc.o ? sc.o->width / 2 / l.M * v.scale : 0, len = std::hypot(G.x - P.x, G.y - P.y);
        pt d = len > 0 ? pt{-(G.y - P.y) / len * half, (G.x - P.x) / len * half} : pt{half, 0};
        if (d.x * s < 0) d = {-d.x, -d.y};
        clipped_line(c, {P.x + d.x, P.y + d.y}, {G.x + d.x, G.y + d.y}, in, sc.o ? purple : solid_line);
        near = toward(v.to(foot(e, p)), E, half);
    }
    clipped_line(c, E, near, in, sc.o ? "stroke=\"#a0a\" stroke-width=\"2\"" : "stroke=\"#c00\" stroke-width=\"1.5\"");
    circle(c, E, 3, "fill=\"#c00\"");
    label(c, {(E.x + near.x) / 2, (E.y + near.y) / 2}, n.mark, font, in);
}

// How many times the edge must be enlarged for the nearest clearance to
// take 40 pixels, 1, 2 or 5 times a power of ten; 1 where it takes 8 or
// more already, and where even a million times would not show it.
double zoom_for(const scene &sc, const layout &l, int side) {
    double px = std::fabs(least_on(sc, side).clearance) / l.M * l.v.scale;
    if (!(px < 8) || !std::isfinite(px) || !(px * 1e6 >= 40)) return 1;
    double z = 40 / px, p = std::pow(10.0, std::floor(std::log10(z)));
    return (z <= p ? 1 : z <= 2 * p ? 2 : z <= 5 * p ? 5 : 10) * p;
}

// Everything but the file's head: the mechanism, its key, the plot, and
// the views below. Returns the picture's height.
double draw(canvas *c, const scene &sc) {
    c->nseg = c->ntext = 0;
    c->lowest = 0;
    heading(c, sc);
    layout l = lay_out(sc.k, sc.f ? *sc.f : offset{});
    if (sc.f) mechanism_offset(c, sc, l);
    else mechanism(c, sc, l);
    // The plot first, then the key: the file's order is the order drawn.
    double plot_end = sc.f ? plot_offset(c, sc) : plot(c, sc);
    double key_end = sc.f ? key_offset(c, sc) : key(c, sc);
    double below = std::max(key_end, plot_end) + 40;
    int side = tight_side(sc);
    double zoom = zoom_for(sc, l, side);
    if (sc.solid || zoom > 1) {
        box left{mx0, below, mx1, below + 300}, right{px0 - 40, below, px1, below + 300};
        if (sc.solid) underside(c, sc, left);
        if (zoom > 1) enlarged(c, sc, l, sc.solid ? right : left, zoom, side);
        below += 300;
    }
    return std::max(height, std::ceil(std::max(below - 40, c->lowest) + 16));
}

}  // namespace

namespace {

// The outline's texts for a least: "1.7858 big end", its label on the
// drawing, and its crank angle.
void rod_texts(const rod_least &r, bool solid, char (&least)[96], char (&mark)[128], char (&deg)[32]) {
    char v[64];
    value_label(v, sizeof v, r.clearance);
    std::snprintf(least, sizeof least, "%s %s", v, part_name(r.by));
    value_label(v, sizeof v, -r.clearance);
    if (r.clearance >= 0) std::snprintf(mark, sizeof mark, "%s", least);
    else if (solid) std::snprintf(mark, sizeof mark, "%s strikes\nby %s", part_name(r.by), v);
    else std::snprintf(mark, sizeof mark, "%s strikes:\nrelieve %s", part_name(r.by), v);
    // The other part's own strike, where it strikes too, on the label's
    // last line.
    const part_least &other = r.by == part::beam ? r.big_end : r.beam;
    if (solid && r.clearance < 0 && other.clearance < 0) {
        size_t n = std::strlen(mark);
        value_label(v, sizeof v, -other.clearance);
        std::snprintf(mark + n, sizeof mark - n, ";\n%s by %s", part_name(r.by == part::beam ? part::big_end : part::beam), v);
    }
    number_text(deg, sizeof deg, "", r.theta * degrees_per_radian, 1, "\xC2\xB0");
}

// The notches each part needs, as a solid, on one side (or either).
void notches_of(const scene &sc, const rod_least &r, const offset *f, int side, notch (&out)[2]) {
    for (int p = 0; p < 2; ++p) {
        const part_least &l = p ? r.big_end : r.beam;
        bool given = p ? sc.rod->big_end_given : sc.rod->width_given;
        part which = p ? part::big_end : part::beam;
        if (given && l.clearance < sc.rod->margin)
            out[p] = f ? notch_offset(sc.k, *f, *sc.o, which, sc.rod->margin, side) : notch_of(sc.k, *sc.o, which, sc.rod->margin, r.beam.theta);
    }
}

// The file: a dry run first, which measures the picture's height, then
// its head, its title and what draw() draws.
bool write_picture(FILE *f, const scene &sc) {
    static canvas c;  // 100 KB of layout: not on the stack
    c.ok = true;
    c.f = nullptr;
    double tall = draw(&c, sc);
    c.f = f;
    char buf[1024];
    out(&c, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    out(&c, "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"%.0f\" height=\"%.0f\" "
            "viewBox=\"0 0 %.0f %.0f\" font-family=\"DejaVu Sans, Verdana, sans-serif\">\n",
        width, tall, width, tall);
    // The dimensions in the title as --csv writes them: the shortest text
    // that reads back.
    char dim[4][32];
    const double dims[] = {sc.k.length, sc.k.radius, sc.k.height, sc.k.diameter};
    for (int i = 0; i < 4; ++i) *std::to_chars(dim[i], dim[i] + sizeof dim[i] - 1, dims[i]).ptr = 0;
    std::snprintf(buf, sizeof buf, "Connecting rod clearance: length %s, crank radius %s, height %s, "
                  "diameter %s; least clearance %s at %s",
                  dim[0], dim[1], dim[2], dim[3], sc.clear_text, sc.least_deg);
    out(&c, "<title>");
    escaped(&c, buf);
    out(&c, "</title>\n<rect x=\"0\" y=\"0\" width=\"%.0f\" height=\"%.0f\" fill=\"white\"/>\n", width, tall);
    draw(&c, sc);
    out(&c, "</svg>\n");
    return c.ok && !std::ferror(f);
}

}  // namespace

bool svg(FILE *f, const crank &k, const worst &w, const turn &t, const rod_text *rod, const rod_least &r,
         const band_view *band) {
    const outline *o = rod ? &rod->o : nullptr;
    scene sc{k, w, t, o, r, rod, square_angle(w), {}, {}, {}, {}, {}, {}, {}, rod && rod->solid};
    if (band && band->w.sides) sc.band = band;
    value_label(sc.clear_text, sizeof sc.clear_text, t.clearance);
    number_text(sc.least_deg, sizeof sc.least_deg, "", t.theta * degrees_per_radian, 1, "\xC2\xB0");
    number_text(sc.square_deg, sizeof sc.square_deg, "", sc.square * degrees_per_radian, 1, "\xC2\xB0");
    if (o) rod_texts(r, sc.solid, sc.rod_least_text, sc.rod_mark, sc.rod_deg);
    if (o && sc.solid) notches_of(sc, r, nullptr, 0, sc.notches);
    return write_picture(f, sc);
}

bool svg_offset(FILE *f, const crank &k, const worst &w, const offset &off, const offset_turn &ot, const rod_text *rod,
                const rod_least *r, const band_view *band) {
    const outline *o = rod ? &rod->o : nullptr;
    // The first side's least stands for the turn's, in what both pictures share.
    turn t{0, 2 * pi, ot.side[0].theta, ot.side[0].phi, ot.side[0].clearance};
    static const rod_least none{};
    const rod_least &r0 = r ? r[0] : none;
    scene sc{k, w, t, o, r0, rod, square_angle(w), {}, {}, {}, {}, {}, {}, {}, rod && rod->solid};
    sc.f = &off, sc.ot = &ot, sc.rs = r;
    if (band && band->w.sides) sc.band = band;
    value_label(sc.clear_text, sizeof sc.clear_text, ot.side[0].clearance);
    number_text(sc.least_deg, sizeof sc.least_deg, "", ot.side[0].theta * degrees_per_radian, 1, "\xC2\xB0");
    value_label(sc.other_text, sizeof sc.other_text, ot.side[1].clearance);
    number_text(sc.other_deg, sizeof sc.other_deg, "", ot.side[1].theta * degrees_per_radian, 1, "\xC2\xB0");
    if (o) {
        rod_texts(r[0], sc.solid, sc.rod_least_text, sc.rod_mark, sc.rod_deg);
        rod_texts(r[1], sc.solid, sc.other_rod_least_text, sc.other_rod_mark, sc.other_rod_deg);
    }
    if (o && sc.solid) {
        notches_of(sc, r[0], &off, 0, sc.notches);
        notches_of(sc, r[1], &off, 1, sc.other_notches);
    }
    return write_picture(f, sc);
}
