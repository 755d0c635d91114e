// A picture of the user's own engine: the mechanism to scale at the least
// clearance and at the report's position, and the clearance over the half
// turn. Labels are laid out in picture coordinates: each takes the first
// of its places that meets no other label and no line, so no text overlaps
// at any size of units or any proportion.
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
};

struct pose {
    pt P, G;  // crank pin and gudgeon pin
};

pose at_angle(const shape &s, double theta) {
    double sn = std::sin(theta), cs = std::cos(theta), x = s.r * sn;
    return {{x, s.r * cs}, {0, s.r * cs + std::sqrt(std::max(0.0, (s.L - x) * (s.L + x)))}};
}

// The world as the picture shows it: to scale, centred in the box.
struct view {
    double scale, cx, cy;  // picture = (world - centre) * scale + box centre
    pt to(pt w) const { return {(mx0 + mx1) / 2 + (w.x - cx) * scale, (my0 + my1) / 2 - (w.y - cy) * scale}; }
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
};

layout lay_out(const crank &k) {
    layout l;
    double M = std::max({k.length, k.radius, std::fabs(k.height), k.diameter});
    l.s = {k.length / M, k.radius / M, k.height / M, k.diameter / 2 / M};
    // The cylinder runs from its bottom up past the gudgeon pin's highest
    // point, L + r.
    l.top = l.s.L + l.s.r + 0.08 * (l.s.L + l.s.r);
    double wx = std::max(l.s.r, l.s.k);
    l.lo_y = std::min(-l.s.r, l.s.H);
    double ww = 2 * wx * 1.12, wh = (l.top - l.lo_y) * 1.06;
    l.v = {std::min((mx1 - mx0) / ww, (my1 - my0) / wh), 0, (l.top + l.lo_y) / 2};
    return l;
}

// The rod's outline at its least: the beam as a band about the
// centreline, the big end as a disc about the crank pin, and the mark
// from the edge to the part nearest it. Returns the mark's middle, for its
// label.
pt rod_outline(canvas *c, const scene &sc, const layout &l) {
    const view &v = l.v;
    double M = std::max({sc.k.length, sc.k.radius, std::fabs(sc.k.height), sc.k.diameter});
    pose p = at_angle(l.s, sc.r.theta);
    pt P = v.to(p.P), G = v.to(p.G), E = v.to({l.s.k, l.s.H});
    double half = sc.o->width / 2 / M * v.scale, big = sc.o->big_end / M * v.scale;
    double len = std::hypot(G.x - P.x, G.y - P.y);
    pt n = len > 0 ? pt{-(G.y - P.y) / len * half, (G.x - P.x) / len * half} : pt{half, 0};
    out(c, "<polygon points=\"%.2f,%.2f %.2f,%.2f %.2f,%.2f %.2f,%.2f\" fill=\"%s\" fill-opacity=\"0.18\" stroke=\"%s\" "
           "stroke-width=\"1\"/>\n",
        at(P.x + n.x), at(P.y + n.y), at(G.x + n.x), at(G.y + n.y), at(G.x - n.x), at(G.y - n.y), at(P.x - n.x),
        at(P.y - n.y), rod_colour, rod_colour);
    remember(c, {P.x + n.x, P.y + n.y}, {G.x + n.x, G.y + n.y});
    remember(c, {P.x - n.x, P.y - n.y}, {G.x - n.x, G.y - n.y});
    circle(c, P, big, "fill=\"#a0a\" fill-opacity=\"0.12\" stroke=\"#a0a\" stroke-width=\"1\"");
    line(c, P, G, "stroke=\"#a0a\" stroke-width=\"1\"");
    // The part's nearest point to the edge: from its centre towards the
    // edge by its size, which lies past the edge where the part overlaps it.
    pt near = sc.r.by == part::beam ? toward(v.to(foot({l.s.k, l.s.H}, p)), E, half) : toward(P, E, big);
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

// The mechanism to scale, at the least clearance (solid) and at the
// report's position (dashed), with its dimensions; its labels where each
// finds room, the rest into missed. Returns how many missed.
int mechanism(canvas *c, const scene &sc, const layout &l, const char **missed) {
    const shape &s = l.s;
    const view &v = l.v;
    const double top = l.top, lo_y = l.lo_y;
    pose least_pose = at_angle(s, sc.t.theta), square_pose = at_angle(s, sc.square);
    text(c, {mx0, 42}, "The mechanism, to scale", 15, 'l', " font-weight=\"bold\"");
    const box mech{mx0 - 20, my0 - 20, mx1 + 10, my1 + 20};

    pt O = v.to({0, 0}), E = v.to({s.k, s.H});
    // Cylinder walls, the axis, the crank circle and centre.
    line(c, v.to({-s.k, s.H}), v.to({-s.k, top}), "stroke=\"#444\" stroke-width=\"3\"");
    line(c, E, v.to({s.k, top}), "stroke=\"#444\" stroke-width=\"3\"");
    line(c, v.to({0, lo_y}), v.to({0, top}), "stroke=\"#999\" stroke-width=\"0.8\" stroke-dasharray=\"8 3 2 3\"");
    // The bottom line, across the bore at the walls' lower ends.
    line(c, v.to({-s.k, s.H}), E, "stroke=\"#888\" stroke-width=\"1\" stroke-dasharray=\"4 3\"");
    circle(c, O, s.r * v.scale, "fill=\"none\" stroke=\"#999\" stroke-width=\"1\"");
    circle(c, O, 3, "fill=\"black\"");
    circle(c, E, 3, "fill=\"#c00\"");
    line(c, O, v.to(square_pose.P), dashed);
    line(c, v.to(square_pose.P), v.to(square_pose.G), dashed);
    line(c, O, v.to(least_pose.P), solid_line);
    line(c, v.to(least_pose.P), v.to(least_pose.G), solid_line);
    circle(c, v.to(least_pose.P), 3, "fill=\"black\"");
    circle(c, v.to(least_pose.G), 3, "fill=\"black\"");
    pt rod_mark{};
    if (sc.o) rod_mark = rod_outline(c, sc, l);
    // The crank angle from top dead centre, as an arc at O.
    double arc_r = 34;
    arc(c, O, arc_r, 0, sc.t.theta, "fill=\"none\" stroke=\"#c60\" stroke-width=\"1.2\"");
    line(c, O, {O.x, O.y - arc_r - 6}, "stroke=\"#c60\" stroke-width=\"0.8\"");
    // The clearance, from the edge to the rod's nearest point.
    pt F = v.to(foot({s.k, s.H}, least_pose));
    line(c, E, F, "stroke=\"#c00\" stroke-width=\"1.5\"");
    // Where the rod strikes: its centerline crosses the bottom line past
    // the edge; that stretch of the line, and a ring about the edge.
    bool strikes = sc.t.clearance < 0 || (sc.o && sc.r.clearance < 0);
    if (strikes) {
        const pose &p = sc.t.clearance < 0 ? least_pose : at_angle(s, sc.r.theta);
        double dy = p.G.y - p.P.y, at5 = dy != 0 ? (s.H - p.P.y) / dy : 0;
        pt five = v.to({p.P.x + at5 * (p.G.x - p.P.x), s.H});
        const char *colour = sc.t.clearance < 0 ? "#c00" : rod_colour;
        char style[96];
        std::snprintf(style, sizeof style, "fill=\"none\" stroke=\"%s\" stroke-width=\"2\"", colour);
        circle(c, E, 8, style);
        if (sc.t.clearance < 0) {
            std::snprintf(style, sizeof style, "stroke=\"%s\" stroke-width=\"4\"", colour);
            line(c, E, five, style);
        }
    }
    // The height and the bore, as dimension lines beside and above.
    double hx = std::min(v.to({-s.k, 0}).x, v.to({-s.r, 0}).x) - 16;
    line(c, {hx, O.y}, {hx, E.y}, "stroke=\"#393\" stroke-width=\"1\"");
    line(c, {hx - 5, O.y}, {hx + 5, O.y}, "stroke=\"#393\" stroke-width=\"1\"");
    line(c, {hx - 5, E.y}, {hx + 5, E.y}, "stroke=\"#393\" stroke-width=\"1\"");
    double dy = v.to({0, top}).y - 10;
    pt dl = {v.to({-s.k, 0}).x, dy}, dr = {v.to({s.k, 0}).x, dy};
    line(c, dl, dr, "stroke=\"#393\" stroke-width=\"1\"");
    line(c, {dl.x, dy - 5}, {dl.x, dy + 5}, "stroke=\"#393\" stroke-width=\"1\"");
    line(c, {dr.x, dy - 5}, {dr.x, dy + 5}, "stroke=\"#393\" stroke-width=\"1\"");

    // Labels in order of need; one that finds no room goes to the key
    // below, which has room for every one.
    int nmissed = 0;
    auto place = [&](pt p, const char *what) {
        if (!label(c, p, what, font, mech)) missed[nmissed++] = what;
    };
    // The outline's own label says by how much it strikes.
    if (sc.t.clearance < 0) place(E, "the rod strikes here");
    place({(E.x + F.x) / 2, (E.y + F.y) / 2}, sc.clear_text);
    pt arc_end{O.x + (arc_r + 2) * std::sin(sc.t.theta / 2), O.y - (arc_r + 2) * std::cos(sc.t.theta / 2)};
    place(arc_end, sc.least_deg);
    if (sc.o) place(rod_mark, sc.rod_text);
    pt P = v.to(least_pose.P), G = v.to(least_pose.G);
    place({P.x + (G.x - P.x) * 0.7, P.y + (G.y - P.y) * 0.7}, "L");
    place({(O.x + P.x) / 2, (O.y + P.y) / 2}, "r");
    place({hx, (O.y + E.y) / 2}, "H");
    place({(dl.x + dr.x) / 2, dy}, "D");
    return nmissed;
}

// The key below the mechanism: what each line and letter means, the four
// dimensions, the least, and the labels that found no room on the drawing.
void key(canvas *c, const scene &sc, const char *const *missed, int nmissed) {
    char buf[1024];
    double ky = 476;
    auto line_of = [&](const char *s) {
        double size = small;
        // A line wider than the panel (a number of 300 digits) is set smaller.
        double room = (mx1 - mx0) + 10;
        if (text_width(s, size) > room) size = std::max(9.0, room / (em_per_char * chars(s)));
        text(c, {mx0, ky}, s, size, 'l');
        ky += 16;
    };
    const char *solid_means = "at the least clearance over a turn";
    line(c, {mx0, ky - 4}, {mx0 + 26, ky - 4}, solid_line);
    text(c, {mx0 + 34, ky}, solid_means, small, 'l');
    double x2 = mx0 + 34 + text_width(solid_means, small) + 18;
    line(c, {x2, ky - 4}, {x2 + 26, ky - 4}, dashed);
    text(c, {x2 + 34, ky}, "at the report's position", small, 'l');
    ky += 16;
    // Two columns of letters and their dimensions, by one rule for all.
    auto pair = [&](const char *a, double va, const char *b, double vb) {
        char v[64], t[128];
        sig_text(v, sizeof v, va, 6);
        std::snprintf(t, sizeof t, "%s %s", a, v);
        text(c, {mx0, ky}, t, small, 'l');
        sig_text(v, sizeof v, vb, 6);
        std::snprintf(t, sizeof t, "%s %s", b, v);
        text(c, {mx0 + 215, ky}, t, small, 'l');
        ky += 16;
    };
    pair("L  rod length", sc.k.length, "r  crank radius", sc.k.radius);
    pair("H  bottom height", sc.k.height, "D  bore", sc.k.diameter);
    std::snprintf(buf, sizeof buf, "red: the least clearance, %s, at %s from top dead center", sc.clear_text, sc.least_deg);
    line_of(buf);
    if (sc.t.clearance < 0) {
        char by[64];
        value_label(by, sizeof by, -sc.t.clearance);
        std::snprintf(buf, sizeof buf, "the rod strikes: its centerline passes %s beyond the edge", by);
        line_of(buf);
    }
    if (sc.o) {
        pair("W  beam width", sc.o->width, "B  big end radius", sc.o->big_end);
        std::snprintf(buf, sizeof buf, "purple: the rod's outline at its least, %s, at %s", sc.rod_text, sc.rod_deg);
        line_of(buf);
    }
    if (nmissed) {
        std::snprintf(buf, sizeof buf, "no room on the drawing for:");
        for (int i = 0; i < nmissed; ++i) {
            std::strncat(buf, i ? ", " : " ", sizeof buf - std::strlen(buf) - 1);
            std::strncat(buf, missed[i], sizeof buf - std::strlen(buf) - 1);
        }
        line_of(buf);
    }
}

}  // namespace

bool svg(FILE *f, const crank &k, const worst &w, const turn &t, const outline *o, const rod_least &r) {
    static canvas c;  // 64 KB of layout: not on the stack
    c.f = f;
    c.ok = true;
    c.nseg = c.ntext = 0;
    scene sc{k, w, t, o, r, square_angle(w), {}, {}, {}, {}, {}};
    value_label(sc.clear_text, sizeof sc.clear_text, t.clearance);
    number_text(sc.least_deg, sizeof sc.least_deg, "", t.theta * degrees_per_radian, 1, "\xC2\xB0");
    number_text(sc.square_deg, sizeof sc.square_deg, "", sc.square * degrees_per_radian, 1, "\xC2\xB0");
    if (o) {
        value_label(sc.rod_text, sizeof sc.rod_text - 12, r.clearance);
        size_t len = std::strlen(sc.rod_text);
        std::snprintf(sc.rod_text + len, sizeof sc.rod_text - len, " %s", part_name(r.by));
        number_text(sc.rod_deg, sizeof sc.rod_deg, "", r.theta * degrees_per_radian, 1, "\xC2\xB0");
    }

    char buf[1024];
    out(&c, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    out(&c, "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"%.0f\" height=\"%.0f\" "
            "viewBox=\"0 0 %.0f %.0f\" font-family=\"DejaVu Sans, Verdana, sans-serif\">\n",
        width, height, width, height);
    // The dimensions in the title as --csv writes them: the shortest text
    // that reads back.
    char dim[4][32];
    const double dims[] = {k.length, k.radius, k.height, k.diameter};
    for (int i = 0; i < 4; ++i) *std::to_chars(dim[i], dim[i] + sizeof dim[i] - 1, dims[i]).ptr = 0;
    std::snprintf(buf, sizeof buf, "Connecting rod clearance: length %s, crank radius %s, height %s, "
                  "diameter %s; least clearance %s at %s",
                  dim[0], dim[1], dim[2], dim[3], sc.clear_text, sc.least_deg);
    out(&c, "<title>");
    escaped(&c, buf);
    out(&c, "</title>\n<rect x=\"0\" y=\"0\" width=\"%.0f\" height=\"%.0f\" fill=\"white\"/>\n", width, height);
    heading(&c, sc);

    const char *missed[10];
    int nmissed = mechanism(&c, sc, lay_out(k), missed);
    key(&c, sc, missed, nmissed);
    plot(&c, sc);
    out(&c, "</svg>\n");
    return c.ok && !std::ferror(f);
}

