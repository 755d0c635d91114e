// A picture of the user's own engine: the mechanism to scale at the least
// clearance and at the report's position, and the clearance over the half
// turn. Labels are laid out in picture coordinates: each takes the first
// of its places that meets no other label and no line, so no text overlaps
// at any size of units or any proportion.
#include <algorithm>
#include <cstdarg>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <numbers>

#include <charconv>

#include "writers.h"

namespace {

constexpr double pi = std::numbers::pi;

// The picture, in pixels.
constexpr double width = 1000, height = 600;
// The mechanism's box, and the plot's.
constexpr double mx0 = 30, my0 = 70, mx1 = 460, my1 = 450;
constexpr double px0 = 590, py0 = 70, px1 = 970, py1 = 450;
constexpr double font = 13, small = 11;
// How wide a text is taken to be, per character, in ems: above the
// average of DejaVu Sans and its kin, so that the estimate errs wide.
constexpr double em_per_char = 0.66;

struct pt {
    double x, y;
};
struct box {
    double x0, y0, x1, y1;
};

bool overlap(const box &a, const box &b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

// Whether the segment a-b meets the box (Liang-Barsky clipping).
bool crosses(pt a, pt b, const box &r) {
    double t0 = 0, t1 = 1, dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy}, q[4] = {a.x - r.x0, r.x1 - a.x, a.y - r.y0, r.y1 - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

// The file, and every line and label drawn so far, for the layout.
struct canvas {
    FILE *f;
    bool ok;
    pt seg[2048][2];
    size_t nseg;
    box text[64];
    size_t ntext;
};

// The file's text: every format is a literal of this file, which the
// compiler checks against its arguments.
__attribute__((format(printf, 2, 3))) void out(canvas *c, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    if (std::vfprintf(c->f, fmt, ap) < 0) c->ok = false;
    va_end(ap);
}

void remember(canvas *c, pt a, pt b) {
    if (c->nseg < std::size(c->seg)) c->seg[c->nseg][0] = a, c->seg[c->nseg][1] = b, ++c->nseg;
}

// A coordinate as the file writes it: finite, and short.
double at(double v) { return std::isfinite(v) ? std::clamp(v, -1e5, 1e5) : 0; }

void line(canvas *c, pt a, pt b, const char *style) {
    out(c, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" %s/>\n", at(a.x), at(a.y), at(b.x), at(b.y), style);
    remember(c, a, b);
}

void polyline(canvas *c, const pt *p, size_t n, const char *style) {
    if (n < 2) return;
    out(c, "<polyline points=\"");
    for (size_t i = 0; i < n; ++i) {
        out(c, "%s%.2f,%.2f", i ? " " : "", at(p[i].x), at(p[i].y));
        if (i) remember(c, p[i - 1], p[i]);
    }
    out(c, "\" %s/>\n", style);
}

void circle(canvas *c, pt o, double r, const char *style) {
    out(c, "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"%.2f\" %s/>\n", at(o.x), at(o.y), at(std::min(r, 1e5)), style);
    // As a polygon, for the layout; a circle larger than the picture
    // leaves only what lies within it.
    pt prev{o.x + r, o.y};
    for (int i = 1; i <= 48; ++i) {
        pt next{o.x + r * std::cos(i * pi / 24), o.y + r * std::sin(i * pi / 24)};
        remember(c, prev, next);
        prev = next;
    }
}

// An arc around o from angle a to b (radians, clockwise from up).
void arc(canvas *c, pt o, double r, double a, double b, const char *style) {
    pt p[33];
    for (int i = 0; i <= 32; ++i) {
        double t = a + (b - a) * i / 32;
        p[i] = {o.x + r * std::sin(t), o.y - r * std::cos(t)};
    }
    polyline(c, p, 33, style);
}

// Characters, not bytes: a UTF-8 continuation byte is part of the one before.
double chars(const char *s) {
    size_t n = 0;
    for (; *s; ++s) n += (static_cast<unsigned char>(*s) & 0xC0) != 0x80;
    return static_cast<double>(n);
}

double text_width(const char *s, double size) { return em_per_char * size * chars(s); }

// The box of a text whose anchor point is (x, y): left, middle or right.
box text_box(pt at_, const char *s, double size, char anchor) {
    double w = text_width(s, size), x = anchor == 'l' ? at_.x : anchor == 'm' ? at_.x - w / 2 : at_.x - w;
    return {x, at_.y - 0.8 * size, x + w, at_.y + 0.25 * size};
}

// Writes s with XML's five characters escaped.
void escaped(canvas *c, const char *s) {
    for (; *s; ++s) {
        switch (*s) {
        case '<': out(c, "&lt;"); break;
        case '>': out(c, "&gt;"); break;
        case '&': out(c, "&amp;"); break;
        case '"': out(c, "&quot;"); break;
        case '\'': out(c, "&apos;"); break;
        default: out(c, "%c", *s);
        }
    }
}

void text(canvas *c, pt p, const char *s, double size, char anchor, const char *extra = "") {
    const char *a = anchor == 'l' ? "start" : anchor == 'm' ? "middle" : "end";
    out(c, "<text x=\"%.2f\" y=\"%.2f\" font-size=\"%.1f\" text-anchor=\"%s\"%s>", at(p.x), at(p.y), size, a, extra);
    escaped(c, s);
    out(c, "</text>\n");
    if (c->ntext < std::size(c->text)) c->text[c->ntext++] = text_box(p, s, size, anchor);
}

bool free_at(const canvas *c, const box &b, const box &within) {
    if (b.x0 < within.x0 || b.x1 > within.x1 || b.y0 < within.y0 || b.y1 > within.y1) return false;
    // Texts keep a little apart, so that two labels never read as one.
    const box apart{b.x0 - 4, b.y0 - 2, b.x1 + 4, b.y1 + 2};
    for (size_t i = 0; i < c->ntext; ++i)
        if (overlap(apart, c->text[i])) return false;
    for (size_t i = 0; i < c->nseg; ++i)
        if (crosses(c->seg[i][0], c->seg[i][1], b)) return false;
    return true;
}

// Places s near p: at each distance in turn, in each of sixteen
// directions, the first place free of labels and lines within the box.
// False when there is none, and nothing is written.
bool label(canvas *c, pt p, const char *s, double size, const box &within) {
    double w = text_width(s, size), h = 1.05 * size;
    for (double d : {4.0, 8.0, 14.0, 22.0, 34.0, 50.0, 70.0}) {
        for (int i = 0; i < 16; ++i) {
            double t = i * pi / 8, dx = std::cos(t), dy = std::sin(t);
            // The box's centre, far enough along the direction that the
            // box clears p by d.
            pt centre{p.x + dx * (d + w / 2 * std::fabs(dx)), p.y + dy * (d + h / 2 * std::fabs(dy))};
            pt base{centre.x, centre.y + 0.3 * size};
            if (free_at(c, text_box(base, s, size, 'm'), within)) {
                text(c, base, s, size, 'm');
                return true;
            }
        }
    }
    return false;
}

// ---- the mechanism ----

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

void number_text(char *buf, size_t n, const char *prefix, double v, int decimals, const char *suffix) {
    std::snprintf(buf, n, "%s%.*f%s", prefix, decimals, v, suffix);
}

// ---- numbers a person can read at any scale ----

// A picture's numbers stay within about 12 characters: in fixed point
// where that is short enough, else as a mantissa and a power of ten:
// 2.397e-301 -> "2.397e-301", where "%.4f" would take 306 characters.
constexpr size_t longest_fixed = 12;

// The power of ten as C writes it, which reads at any size: "e-301".
char *put_power(char *o, int e) { return o + std::snprintf(o, 16, "e%+d", e); }

// v to `digits` significant digits, trailing zeros dropped: fixed where
// that takes at most longest_fixed characters, else with a power of ten.
//   2400000, 6 -> "2400000"    1.5e-300, 6 -> "1.5e-300"    0.00045, 6 -> "0.00045"
void sig_text(char *buf, size_t cap, double v, int digits) {
    char e_form[48];
    std::snprintf(e_form, sizeof e_form, "%.*e", std::clamp(digits, 1, 17) - 1, v);
    // "-1.23457e+300": sign, digits, exponent.
    const char *p = e_form;
    std::string_view sign = *p == '-' ? "-" : "";
    if (*p == '-') ++p;
    char d[24];
    size_t nd = 0;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') d[nd++] = *p;
    int exp = *p == 'e' ? std::atoi(p + 1) : 0;
    while (nd > 1 && d[nd - 1] == '0') --nd;
    char fixed[400], *o = fixed;
    o = std::copy(sign.begin(), sign.end(), o);
    if (exp >= 0 && exp < 300) {
        for (int i = 0; i <= exp; ++i) *o++ = static_cast<size_t>(i) < nd ? d[i] : '0';
        if (static_cast<size_t>(exp) + 1 < nd) *o++ = '.', o = std::copy(d + exp + 1, d + nd, o);
    } else if (exp < 0 && exp > -300) {
        *o++ = '0', *o++ = '.';
        for (int i = -1; i > exp; --i) *o++ = '0';
        o = std::copy(d, d + nd, o);
    } else {
        o = fixed + longest_fixed + 1;  // past any fixed form
    }
    if (static_cast<size_t>(o - fixed) <= longest_fixed) {
        *o = 0;
        std::snprintf(buf, cap, "%s", fixed);
        return;
    }
    char sci[64], *q = sci;
    q = std::copy(sign.begin(), sign.end(), q);
    *q++ = d[0];
    if (nd > 1) *q++ = '.', q = std::copy(d + 1, d + nd, q);
    *put_power(q, exp) = 0;
    std::snprintf(buf, cap, "%s", sci);
}

// A clearance as the section writes it, where that is short enough; else
// its four significant digits with a power of ten.
void value_label(char *buf, size_t cap, double v) {
    char section[400];
    size_t n = value_text(v, section, sizeof section);
    if (n <= longest_fixed && n < cap) std::memcpy(buf, section, n + 1);
    else sig_text(buf, cap, v, 4);
}

// ---- the plot ----

// A step of 1, 2 or 5 times a power of ten that gives about n ticks; 0
// where a fifth of the span is below the normal doubles, too small for a
// power of ten to divide it, and the axis has ticks at its ends alone.
double nice_step(double span, int n) {
    double raw = span / n;
    if (!(raw >= DBL_MIN) || !std::isfinite(raw)) return 0;
    double p = std::pow(10.0, std::floor(std::log10(raw))), m = raw / p;
    return (m < 1.5 ? 1 : m < 3.5 ? 2 : m < 7.5 ? 5 : 10) * p;
}

// A tick value with as many decimals as the step needs; where that would
// take more than longest_fixed characters, as many significant digits as
// the step needs beside the value, with a power of ten.
void tick_text(char *buf, size_t n, double v, double step) {
    double a = std::fabs(step);
    if (!(a > 0) || !std::isfinite(a)) {
        sig_text(buf, n, v, 3);
        return;
    }
    if (std::fabs(v) < a * 1e-6) v = 0;
    int d = std::max(0, -static_cast<int>(std::floor(std::log10(a) + 1e-9)));
    int len = std::snprintf(buf, n, "%.*f", std::min(d, 20), v);
    if (len > static_cast<int>(longest_fixed) || d > 20) {
        int digits = v == 0 ? 1 : 1 + static_cast<int>(std::floor(std::log10(std::fabs(v)))) -
                                    static_cast<int>(std::floor(std::log10(a) + 1e-9));
        sig_text(buf, n, v, std::clamp(digits, 1, 6));
    }
}

// ---- the picture's steps ----

constexpr const char *solid = "stroke=\"black\" stroke-width=\"2.5\"";
constexpr const char *dashed = "stroke=\"#36c\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"";
constexpr const char *rod_colour = "#a0a";

// What a picture draws, and the texts of its numbers.
struct scene {
    const crank &k;
    const worst &w;
    const turn &t;
    const outline *o;  // the rod's outline, or nullptr
    const rod_least &r;
    double square;  // the report's crank angle
    char clear_text[400], least_deg[32], square_deg[32];
    char rod_text[420], rod_deg[32];
};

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
    line(c, O, v.to(least_pose.P), solid);
    line(c, v.to(least_pose.P), v.to(least_pose.G), solid);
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
    line(c, {mx0, ky - 4}, {mx0 + 26, ky - 4}, solid);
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

// The clearance of the outline at theta: the smaller part's.
double rod_at(const scene &sc, double theta) {
    return std::min(clearance_at(sc.k, theta) - sc.o->width / 2, pin_distance(sc.k, theta) - sc.o->big_end);
}

// The clearance over the half turn where the rod crosses the bottom, its
// least and the report's position marked, and with an outline, the
// outline's clearance beside it; a legend below.
void plot(canvas *c, const scene &sc) {
    const turn &t = sc.t;
    const double deg = degrees_per_radian;
    char buf[1024];
    text(c, {px0 - 60, 42}, "Clearance against crank angle", 15, 'l', " font-weight=\"bold\"");
    constexpr int n = 361;
    pt curve[n + 2];
    double ys[n + 2], xs[n + 2], rys[n + 2];
    size_t m = 0;
    auto add = [&](double theta) {
        double y = clearance_at(sc.k, theta);
        if (!std::isfinite(y)) return;
        xs[m] = theta, ys[m] = y;
        rys[m++] = sc.o ? rod_at(sc, theta) : y;
    };
    add(t.from);
    for (int i = 0; i < n; ++i) {
        double theta = pi * i / (n - 1);
        if (theta > t.from && theta < t.to) add(theta);
    }
    add(t.to);
    double lo = t.clearance, hi = t.clearance;
    for (size_t i = 0; i < m; ++i) lo = std::min(lo, ys[i]), hi = std::max(hi, ys[i]);
    if (sc.o) {
        lo = std::min(lo, sc.r.clearance);
        for (size_t i = 0; i < m; ++i)
            if (std::isfinite(rys[i])) lo = std::min(lo, rys[i]), hi = std::max(hi, rys[i]);
    }
    if (lo < 0 && hi < 0) hi = 0;
    if (lo > 0 && lo < 0.25 * hi) lo = 0;  // zero in sight: the axis from zero
    double span = hi - lo;
    if (!(span > 1e-12 * std::max(std::fabs(hi), std::fabs(lo)))) {
        double pad = std::fabs(hi) > 0 ? std::fabs(hi) * 0.1 : 1;
        lo -= pad, hi += pad, span = hi - lo;
    }
    double step = nice_step(span, 5);
    double y_lo = step > 0 ? std::floor(lo / step) * step : lo, y_hi = step > 0 ? std::ceil(hi / step) * step : hi;
    if (!(y_hi > y_lo) || !std::isfinite(y_hi - y_lo)) y_lo = lo, y_hi = hi, step = 0;
    auto X = [&](double theta) { return px0 + (px1 - px0) * theta / pi; };
    auto Y = [&](double y) { return py1 - (py1 - py0) * ((y - y_lo) / (y_hi - y_lo)); };
    // Axes, ticks and their values, outside the plot.
    line(c, {px0, py1}, {px1, py1}, "stroke=\"black\" stroke-width=\"1\"");
    line(c, {px0, py0}, {px0, py1}, "stroke=\"black\" stroke-width=\"1\"");
    for (int d = 0; d <= 180; d += 30) {
        double x = X(d / deg);
        line(c, {x, py1}, {x, py1 + 5}, "stroke=\"black\" stroke-width=\"1\"");
        std::snprintf(buf, sizeof buf, "%d", d);
        text(c, {x, py1 + 19}, buf, small, 'm');
    }
    text(c, {(px0 + px1) / 2, py1 + 38}, "crank angle from top dead center, deg", small, 'm');
    double each = step > 0 ? step : y_hi - y_lo;
    double count = (y_hi - y_lo) / each;
    int ticks = count >= 0 && count <= 20 ? static_cast<int>(std::lround(count)) : 1;
    for (int i = 0; i <= ticks; ++i) {
        double y = i == ticks ? y_hi : y_lo + each * i, yy = Y(y);
        line(c, {px0 - 5, yy}, {px0, yy}, "stroke=\"black\" stroke-width=\"1\"");
        tick_text(buf, sizeof buf, y, step > 0 ? step : 0);
        text(c, {px0 - 8, yy + 4}, buf, small, 'r');
    }
    text(c, {px0, py0 - 12}, "clearance, in the units of the dimensions", small, 'l');
    if (y_lo < 0 && y_hi > 0)
        line(c, {px0, Y(0)}, {px1, Y(0)}, "stroke=\"#c00\" stroke-width=\"1\" stroke-dasharray=\"4 3\"");
    for (size_t i = 0; i < m; ++i) curve[i] = {X(xs[i]), Y(ys[i])};
    polyline(c, curve, m, "fill=\"none\" stroke=\"black\" stroke-width=\"1.8\"");
    if (sc.o) {
        size_t k = 0;
        for (size_t i = 0; i < m; ++i)
            if (std::isfinite(rys[i])) curve[k++] = {X(xs[i]), Y(rys[i])};
        polyline(c, curve, k, "fill=\"none\" stroke=\"#a0a\" stroke-width=\"1.5\" stroke-dasharray=\"7 3\"");
    }
    circle(c, {X(t.theta), Y(t.clearance)}, 5, "fill=\"#c00\"");
    if (sc.o) {
        pt q{X(sc.r.theta), Y(sc.r.clearance)};
        out(c, "<polygon points=\"%.2f,%.2f %.2f,%.2f %.2f,%.2f %.2f,%.2f\" fill=\"#a0a\"/>\n", q.x, q.y - 6, q.x + 6, q.y,
            q.x, q.y + 6, q.x - 6, q.y);
    }
    double square_y = clearance_at(sc.k, sc.square);
    bool square_on = sc.square >= t.from && sc.square <= t.to && std::isfinite(square_y);
    if (square_on) {
        pt q{X(sc.square), Y(square_y)};
        out(c, "<rect x=\"%.2f\" y=\"%.2f\" width=\"9\" height=\"9\" fill=\"none\" stroke=\"#36c\" stroke-width=\"1.8\"/>\n",
            q.x - 4.5, q.y - 4.5);
    }
    // The legend, below the plot.
    double ly = py1 + 62;
    circle(c, {px0 + 5, ly - 4}, 5, "fill=\"#c00\"");
    // Its numbers are 12 characters at most: the line fits.
    std::snprintf(buf, sizeof buf, "least clearance %s, at %s", sc.clear_text, sc.least_deg);
    text(c, {px0 + 16, ly}, buf, small, 'l');
    ly += 18;
    out(c, "<rect x=\"%.2f\" y=\"%.2f\" width=\"9\" height=\"9\" fill=\"none\" stroke=\"#36c\" stroke-width=\"1.8\"/>\n",
        px0 + 0.5, ly - 8.5);
    std::snprintf(buf, sizeof buf, square_on ? "the report's position, at %s" : "the report's position, at %s (off the crossing, not shown)",
                  sc.square_deg);
    text(c, {px0 + 16, ly}, buf, small, 'l');
    if (sc.o) {
        ly += 18;
        out(c, "<polygon points=\"%.2f,%.2f %.2f,%.2f %.2f,%.2f %.2f,%.2f\" fill=\"#a0a\"/>\n", px0 + 5, ly - 10, px0 + 11,
            ly - 4, px0 + 5, ly + 2, px0 - 1, ly - 4);
        std::snprintf(buf, sizeof buf, "the rod's outline (dashed): least %s, at %s", sc.rod_text, sc.rod_deg);
        double size = small;
        if (text_width(buf, size) > px1 - px0) size = std::max(9.0, (px1 - px0) / (em_per_char * chars(buf)));
        text(c, {px0 + 16, ly}, buf, size, 'l');
    }
    if (y_lo < 0 && y_hi > 0) {
        ly += 18;
        line(c, {px0, ly - 4}, {px0 + 10, ly - 4}, "stroke=\"#c00\" stroke-width=\"1\" stroke-dasharray=\"4 3\"");
        text(c, {px0 + 16, ly}, "zero: below it the rod strikes the cylinder", small, 'l');
    }
    // Where the rod crosses the bottom for part of the half turn alone, the
    // part's ends, dotted, and the text chart's line.
    if (t.from > 0 || t.to < pi) {
        for (double end : {t.from, t.to})
            if (end > 0 && end < pi) line(c, {X(end), py0}, {X(end), py1}, "stroke=\"#888\" stroke-width=\"1\" stroke-dasharray=\"2 3\"");
        ly += 18;
        std::snprintf(buf, sizeof buf, "The rod crosses the cylinder bottom only from %.1f to %.1f deg.", t.from * deg,
                      t.to * deg);
        text(c, {px0, ly}, buf, small, 'l');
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
