// The picture's plot: the clearance against the crank angle over the half
// turn, with its least and the report's position, and the outline's.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "picture.h"

namespace pic {

namespace {

// The curves' samples over the half turn, where the rod crosses: the
// centreline's clearance, and the outline's.
struct samples {
    static constexpr int n = 361;
    double xs[n + 2], ys[n + 2], rys[n + 2];
    double lo[2][n + 2], hi[2][n + 2];  // with a band: the centerline's and the outline's least and greatest over it
    size_t m;
};

// The band over each curve at the sample i: the centerline's, and the
// outline's, the nearer part's least and greatest.
void band_sample(const scene &sc, samples *s, size_t i, const part_least (&parts)[2]) {
    const band_view &b = *sc.band;
    double theta = s->xs[i];
    band_at(b.nominal, b.a, b.t, P_LINE, 0, theta, 0, &s->lo[0][i], &s->hi[0][i]);
    if (!sc.o) return;
    s->lo[1][i] = s->hi[1][i] = INFINITY;
    for (int p = 0; p < 2; ++p) {
        double lo, hi;
        band_at(b.nominal, b.a, b.t, p ? P_BIG_END : P_BEAM, 0, theta, parts[p].y, &lo, &hi);
        s->lo[1][i] = std::min(s->lo[1][i], lo), s->hi[1][i] = std::min(s->hi[1][i], hi);
    }
}

void sample_curves(const scene &sc, samples *s) {
    const turn &t = sc.t;
    s->m = 0;
    auto add = [&](double theta) {
        double y = clearance_at(sc.k, theta);
        if (!std::isfinite(y)) return;
        s->xs[s->m] = theta, s->ys[s->m] = y;
        part_least parts[2];
        if (sc.o) rod_parts_at(sc.k, *sc.o, theta, parts);
        if (sc.band) band_sample(sc, s, s->m, parts);
        s->rys[s->m++] = sc.o ? std::min(parts[0].clearance, parts[1].clearance) : y;
    };
    add(t.from);
    for (int i = 0; i < samples::n; ++i) {
        double theta = pi * i / (samples::n - 1);
        if (theta > t.from && theta < t.to) add(theta);
    }
    add(t.to);
}

// The y axis: from y_lo to y_hi in steps of step (0 where a step cannot
// divide it, and the ends alone are ticked).
struct axis {
    double lo, hi, step;
    double at(double y) const { return py1 - (py1 - py0) * ((y - lo) / (hi - lo)); }
};

axis axis_for(double lo, double hi) {
    if (lo < 0 && hi < 0) hi = 0;
    if (lo > 0 && lo < 0.25 * hi) lo = 0;  // zero in sight: the axis from zero
    double span = hi - lo;
    if (!(span > 1e-12 * std::max(std::fabs(hi), std::fabs(lo)))) {
        // Flat: a tenth of the value either side, or 1 about 0; at least
        // a step of the doubles, where a tenth of a subnormal is none.
        double pad = std::fabs(hi) > 0 ? std::fabs(hi) * 0.1 : 1;
        if (!(hi + pad > hi) || !(lo - pad < lo)) pad = std::max(std::fabs(hi), 0x1p-1072);
        lo -= pad, hi += pad, span = hi - lo;
    }
    double step = nice_step(span, 5);
    axis a{step > 0 ? std::floor(lo / step) * step : lo, step > 0 ? std::ceil(hi / step) * step : hi, step};
    if (!(a.hi > a.lo) || !std::isfinite(a.hi - a.lo)) a = {lo, hi, 0};
    return a;
}

axis y_axis(const scene &sc, const samples &s) {
    double lo = sc.t.clearance, hi = sc.t.clearance;
    for (size_t i = 0; i < s.m; ++i) lo = std::min(lo, s.ys[i]), hi = std::max(hi, s.ys[i]);
    if (sc.o) {
        lo = std::min(lo, sc.r.clearance);
        for (size_t i = 0; i < s.m; ++i)
            if (std::isfinite(s.rys[i])) lo = std::min(lo, s.rys[i]), hi = std::max(hi, s.rys[i]);
    }
    if (sc.band) {
        for (int c = 0; c < (sc.o ? 2 : 1); ++c)
            for (size_t i = 0; i < s.m; ++i)
                if (std::isfinite(s.lo[c][i]) && std::isfinite(s.hi[c][i]))
                    lo = std::min(lo, s.lo[c][i]), hi = std::max(hi, s.hi[c][i]);
        if (sc.band->margin_given) lo = std::min(lo, sc.band->margin), hi = std::max(hi, sc.band->margin);
        lo = std::min(lo, sc.band->w.worst.clearance);
    }
    return axis_for(lo, hi);
}

constexpr const char *margin_style = "stroke=\"#080\" stroke-width=\"1.5\" stroke-dasharray=\"10 3 2 3\"";

void triangle(canvas *c, pt q) {
    out(c, "<polygon points=\"%.2f,%.2f %.2f,%.2f %.2f,%.2f\" fill=\"#e60\"/>\n", q.x, q.y - 7, q.x + 6.5, q.y + 5, q.x - 6.5,
        q.y + 5);
}

// Each curve's band shaded, under the curves: its least over the band
// along the bottom, its greatest back along the top.
void band_shades(canvas *c, const scene &sc, const samples &s, const axis &a, double (*x_of)(double)) {
    static pt edge[2 * (samples::n + 2)];
    const char *fill[2] = {"fill=\"#000\" fill-opacity=\"0.12\" stroke=\"none\"", "fill=\"#a0a\" fill-opacity=\"0.18\" stroke=\"none\""};
    for (int k = 0; k < (sc.o ? 2 : 1); ++k) {
        size_t n = 0;
        for (size_t i = 0; i < s.m; ++i)
            if (std::isfinite(s.lo[k][i])) edge[n++] = {x_of(s.xs[i]), a.at(s.lo[k][i])};
        for (size_t i = s.m; i-- > 0;)
            if (std::isfinite(s.hi[k][i])) edge[n++] = {x_of(s.xs[i]), a.at(s.hi[k][i])};
        polygon(c, edge, n, fill[k]);
    }
}

// The margin's line across the plot, and the worst build's mark.
void band_marks(canvas *c, const scene &sc, const axis &a, double (*x_of)(double)) {
    const band_view &b = *sc.band;
    if (b.margin_given) line(c, {px0, a.at(b.margin)}, {px1, a.at(b.margin)}, margin_style);
    const part_worst &w = b.w.at[b.w.worst.piece][b.w.worst.side];
    triangle(c, {x_of(w.theta), a.at(w.clearance)});
}

// The band's lines of the legend.
double band_legend(canvas *c, const scene &sc, double ly, double room) {
    const band_view &b = *sc.band;
    const part_worst &w = b.w.at[b.w.worst.piece][b.w.worst.side];
    char buf[512], v[64], deg[32];
    out(c, "<rect x=\"%.2f\" y=\"%.2f\" width=\"10\" height=\"8\" fill=\"#a0a\" fill-opacity=\"0.3\"/>\n", px0, ly - 9);
    ly = paragraph(c, {px0 + 16, ly}, "shaded: each curve over the band of tolerances", small, room, 18);
    triangle(c, {px0 + 5, ly - 4});
    value_label(v, sizeof v, w.clearance);
    number_text(deg, sizeof deg, "", w.theta * degrees_per_radian, 1, "\xC2\xB0");
    std::snprintf(buf, sizeof buf, "the band's worst build: %s %s, at %s", v, piece_name[b.w.worst.piece], deg);
    ly = paragraph(c, {px0 + 16, ly}, buf, small, room, 18);
    if (b.margin_given) {
        line(c, {px0, ly - 4}, {px0 + 12, ly - 4}, margin_style);
        value_label(v, sizeof v, b.margin);
        std::snprintf(buf, sizeof buf, "the margin to keep, %s", v);
        ly = paragraph(c, {px0 + 16, ly}, buf, small, room, 18);
    }
    return ly;
}

double x_at(double theta) { return px0 + (px1 - px0) * theta / pi; }

double x_whole(double theta) { return px0 + (px1 - px0) * theta / (2 * pi); }

// The axes, their ticks and their values, outside the plot: crank angles
// from 0 to last degrees, a tick every step, at x_of(theta) across.
void framed_axes(canvas *c, const axis &a, int last, int step, double (*x_of)(double), const char *angles) {
    char buf[400];
    line(c, {px0, py1}, {px1, py1}, "stroke=\"black\" stroke-width=\"1\"");
    line(c, {px0, py0}, {px0, py1}, "stroke=\"black\" stroke-width=\"1\"");
    for (int d = 0; d <= last; d += step) {
        double x = x_of(d / degrees_per_radian);
        line(c, {x, py1}, {x, py1 + 5}, "stroke=\"black\" stroke-width=\"1\"");
        std::snprintf(buf, sizeof buf, "%d", d);
        text(c, {x, py1 + 19}, buf, small, 'm');
    }
    text(c, {(px0 + px1) / 2, py1 + 38}, angles, small, 'm');
    double each = a.step > 0 ? a.step : a.hi - a.lo;
    double count = (a.hi - a.lo) / each;
    int ticks = count >= 0 && count <= 20 ? static_cast<int>(std::lround(count)) : 1;
    for (int i = 0; i <= ticks; ++i) {
        double y = i == ticks ? a.hi : a.lo + each * i, yy = a.at(y);
        line(c, {px0 - 5, yy}, {px0, yy}, "stroke=\"black\" stroke-width=\"1\"");
        tick_text(buf, sizeof buf, y, a.step > 0 ? a.step : 0);
        text(c, {px0 - 8, yy + 4}, buf, small, 'r');
    }
    text(c, {px0, py0 - 12}, "clearance, in the units of the dimensions", small, 'l');
    if (a.lo < 0 && a.hi > 0)
        line(c, {px0, a.at(0)}, {px1, a.at(0)}, "stroke=\"#c00\" stroke-width=\"1\" stroke-dasharray=\"4 3\"");
}

// Half a turn, from top dead center.
void axes(canvas *c, const axis &a) { framed_axes(c, a, 180, 30, x_at, "crank angle from top dead center, deg"); }

void diamond(canvas *c, pt q) {
    out(c, "<polygon points=\"%.2f,%.2f %.2f,%.2f %.2f,%.2f %.2f,%.2f\" fill=\"#a0a\"/>\n", q.x, q.y - 6, q.x + 6, q.y, q.x,
        q.y + 6, q.x - 6, q.y);
}

void square_box(canvas *c, pt q) {
    out(c, "<rect x=\"%.2f\" y=\"%.2f\" width=\"9\" height=\"9\" fill=\"none\" stroke=\"#36c\" stroke-width=\"1.8\"/>\n",
        q.x - 4.5, q.y - 4.5);
}

// The curves, the least (a disc), the outline's (a diamond) and the
// report's position (a square) where the rod crosses there. Returns
// whether the report's position is on the curve.
bool curves(canvas *c, const scene &sc, const samples &s, const axis &a) {
    static pt curve[samples::n + 2];
    for (size_t i = 0; i < s.m; ++i) curve[i] = {x_at(s.xs[i]), a.at(s.ys[i])};
    polyline(c, curve, s.m, "fill=\"none\" stroke=\"black\" stroke-width=\"1.8\"");
    if (sc.o) {
        size_t k = 0;
        for (size_t i = 0; i < s.m; ++i)
            if (std::isfinite(s.rys[i])) curve[k++] = {x_at(s.xs[i]), a.at(s.rys[i])};
        polyline(c, curve, k, "fill=\"none\" stroke=\"#a0a\" stroke-width=\"1.5\" stroke-dasharray=\"7 3\"");
    }
    circle(c, {x_at(sc.t.theta), a.at(sc.t.clearance)}, 5, "fill=\"#c00\"");
    if (sc.o) diamond(c, {x_at(sc.r.theta), a.at(sc.r.clearance)});
    double square_y = clearance_at(sc.k, sc.square);
    bool on = sc.square >= sc.t.from && sc.square <= sc.t.to && std::isfinite(square_y);
    if (on) square_box(c, {x_at(sc.square), a.at(square_y)});
    return on;
}

// The legend below the plot, each line at one size, wrapped where it is
// wider than the plot. Returns its last line's baseline.
double legend(canvas *c, const scene &sc, const axis &a, bool square_on) {
    const turn &t = sc.t;
    char buf[1024];
    double ly = py1 + 62, room = px1 - px0 - 16;
    circle(c, {px0 + 5, ly - 4}, 5, "fill=\"#c00\"");
    std::snprintf(buf, sizeof buf, "least clearance %s, at %s", sc.clear_text, sc.least_deg);
    ly = paragraph(c, {px0 + 16, ly}, buf, small, room, 18);
    square_box(c, {px0 + 5, ly - 4});
    std::snprintf(buf, sizeof buf, square_on ? "the report's position, at %s" : "the report's position, at %s (off the crossing, not shown)",
                  sc.square_deg);
    ly = paragraph(c, {px0 + 16, ly}, buf, small, room, 18);
    if (sc.o) {
        diamond(c, {px0 + 5, ly - 4});
        std::snprintf(buf, sizeof buf, "outline (dashed): %s, at %s", sc.rod_least_text, sc.rod_deg);
        ly = paragraph(c, {px0 + 16, ly}, buf, small, room, 18);
    }
    if (sc.band) ly = band_legend(c, sc, ly, room);
    if (a.lo < 0 && a.hi > 0) {
        line(c, {px0, ly - 4}, {px0 + 10, ly - 4}, "stroke=\"#c00\" stroke-width=\"1\" stroke-dasharray=\"4 3\"");
        ly = paragraph(c, {px0 + 16, ly}, "zero: below it the rod strikes the cylinder", small, room, 18);
    }
    // Where the rod crosses the bottom for part of the half turn alone, the
    // part's ends, dotted, and the text chart's line.
    if (t.from > 0 || t.to < pi) {
        for (double end : {t.from, t.to})
            if (end > 0 && end < pi) line(c, {x_at(end), py0}, {x_at(end), py1}, "stroke=\"#888\" stroke-width=\"1\" stroke-dasharray=\"2 3\"");
        std::snprintf(buf, sizeof buf, "The rod crosses the cylinder bottom only from %.1f to %.1f deg.",
                      t.from * degrees_per_radian, t.to * degrees_per_radian);
        ly = paragraph(c, {px0, ly}, buf, small, room + 16, 18);
    }
    return ly - 18;
}

}  // namespace

double plot(canvas *c, const scene &sc) {
    text(c, {px0 - 60, 42}, "Clearance against crank angle", 15, 'l', " font-weight=\"bold\"");
    static samples s;
    sample_curves(sc, &s);
    axis a = y_axis(sc, s);
    axes(c, a);
    if (sc.band) band_shades(c, sc, s, a, x_at);
    bool square_on = curves(c, sc, s, a);
    if (sc.band) band_marks(c, sc, a, x_at);
    return legend(c, sc, a, square_on);
}

namespace {

// With offsets: each side's curve over the whole turn where the rod
// crosses the bottom, and each side's outline's.
struct turn_samples {
    static constexpr int n = 361;
    double xs[n], ys[2][n], rys[2][n];
    bool on[n];
    double lo[2][2][n], hi[2][2][n];  // with a band: each side's centerline's and outline's least and greatest over it
};

// A side's band at the sample i: the centerline's, and the outline's, each
// part in the slice of its far face as the curve has it.
void band_whole(const scene &sc, turn_samples *s, int side, int i) {
    const band_view &b = *sc.band;
    double th = s->xs[i];
    band_at(b.nominal, b.a, b.t, P_LINE, side, th, 0, &s->lo[side][0][i], &s->hi[side][0][i]);
    if (!sc.o) return;
    double c = sc.o->offset, sign = c < 0 ? -1 : 1;
    double face[2] = {sign * (std::fabs(c) + sc.o->beam_thickness / 2), sign * (std::fabs(c) + sc.o->thickness / 2)};
    s->lo[side][1][i] = s->hi[side][1][i] = INFINITY;
    for (int p = 0; p < 2; ++p) {
        double lo, hi;
        band_at(b.nominal, b.a, b.t, p ? P_BIG_END : P_BEAM, side, th, face[p], &lo, &hi);
        s->lo[side][1][i] = std::min(s->lo[side][1][i], lo), s->hi[side][1][i] = std::min(s->hi[side][1][i], hi);
    }
}

void sample_whole(const scene &sc, turn_samples *s) {
    for (int i = 0; i < turn_samples::n; ++i) {
        double th = 2 * pi * i / (turn_samples::n - 1);
        s->xs[i] = th;
        s->on[i] = offset_crosses(sc.k, *sc.f, th);
        for (int side = 0; side < 2; ++side) {
            s->ys[side][i] = offset_clearance_at(sc.k, *sc.f, side, th);
            s->rys[side][i] = sc.o ? offset_rod_clearance_at(sc.k, *sc.f, *sc.o, side, th) : s->ys[side][i];
            if (sc.band) band_whole(sc, s, side, i);
        }
    }
}

// The y axis over both sides' curves and leasts, and their bands.
axis whole_axis(const scene &sc, const turn_samples &s) {
    double lo = INFINITY, hi = -INFINITY;
    for (int side = 0; side < 2; ++side) {
        lo = std::min(lo, sc.ot->side[side].clearance), hi = std::max(hi, sc.ot->side[side].clearance);
        if (sc.o) lo = std::min(lo, sc.rs[side].clearance);
        for (int i = 0; i < turn_samples::n; ++i) {
            if (!s.on[i]) continue;
            for (double v : {s.ys[side][i], sc.o ? s.rys[side][i] : s.ys[side][i]})
                if (std::isfinite(v)) lo = std::min(lo, v), hi = std::max(hi, v);
            for (int k = 0; k < (sc.band ? (sc.o ? 2 : 1) : 0); ++k)
                if (std::isfinite(s.lo[side][k][i]) && std::isfinite(s.hi[side][k][i]))
                    lo = std::min(lo, s.lo[side][k][i]), hi = std::max(hi, s.hi[side][k][i]);
        }
    }
    if (sc.band) {
        if (sc.band->margin_given) lo = std::min(lo, sc.band->margin), hi = std::max(hi, sc.band->margin);
        lo = std::min(lo, sc.band->w.worst.clearance);
    }
    return axis_for(lo, hi);
}

// A side's band of one curve shaded, a polygon to each run of the
// crossing.
void band_runs(canvas *c, const turn_samples &s, const double *lo, const double *hi, const axis &a, const char *fill) {
    static pt edge[2 * turn_samples::n];
    for (int i = 0; i < turn_samples::n;) {
        if (!(s.on[i] && std::isfinite(lo[i]) && std::isfinite(hi[i]))) {
            ++i;
            continue;
        }
        int j = i;
        while (j < turn_samples::n && s.on[j] && std::isfinite(lo[j]) && std::isfinite(hi[j])) ++j;
        size_t n = 0;
        for (int k = i; k < j; ++k) edge[n++] = {x_whole(s.xs[k]), a.at(lo[k])};
        for (int k = j; k-- > i;) edge[n++] = {x_whole(s.xs[k]), a.at(hi[k])};
        polygon(c, edge, n, fill);
        i = j;
    }
}

// The whole turn, from the crank pin straight up.
void whole_axes(canvas *c, const axis &a) {
    framed_axes(c, a, 360, 60, x_whole, "crank angle from the crank pin straight up, deg");
}

// A curve's runs where the rod crosses, as polylines.
void runs(canvas *c, const turn_samples &s, const double *ys, const axis &a, const char *style) {
    static pt p[turn_samples::n];
    size_t m = 0;
    for (int i = 0; i <= turn_samples::n; ++i) {
        if (i < turn_samples::n && s.on[i] && std::isfinite(ys[i])) {
            p[m++] = {x_whole(s.xs[i]), a.at(ys[i])};
            continue;
        }
        polyline(c, p, m, style);
        m = 0;
    }
}

}  // namespace

double plot_offset(canvas *c, const scene &sc) {
    text(c, {px0 - 60, 42}, "Clearance against crank angle", 15, 'l', " font-weight=\"bold\"");
    static turn_samples s;
    sample_whole(sc, &s);
    axis a = whole_axis(sc, s);
    whole_axes(c, a);
    const char *style[2] = {"fill=\"none\" stroke=\"black\" stroke-width=\"1.8\"", "fill=\"none\" stroke=\"#088\" stroke-width=\"1.8\""};
    for (int side = 0; side < 2 && sc.band; ++side) {
        band_runs(c, s, s.lo[side][0], s.hi[side][0], a, side ? "fill=\"#088\" fill-opacity=\"0.15\" stroke=\"none\""
                                                              : "fill=\"#000\" fill-opacity=\"0.12\" stroke=\"none\"");
        if (sc.o) band_runs(c, s, s.lo[side][1], s.hi[side][1], a, "fill=\"#a0a\" fill-opacity=\"0.18\" stroke=\"none\"");
    }
    for (int side = 0; side < 2; ++side) {
        runs(c, s, s.ys[side], a, style[side]);
        if (sc.o) runs(c, s, s.rys[side], a, "fill=\"none\" stroke=\"#a0a\" stroke-width=\"1.5\" stroke-dasharray=\"7 3\"");
    }
    for (int side = 0; side < 2; ++side) {
        circle(c, {x_whole(sc.ot->side[side].theta), a.at(sc.ot->side[side].clearance)}, 5, side ? "fill=\"#088\"" : "fill=\"#c00\"");
        if (sc.o) diamond(c, {x_whole(sc.rs[side].theta), a.at(sc.rs[side].clearance)});
    }
    if (sc.band) band_marks(c, sc, a, x_whole);
    char buf[512];
    double ly = py1 + 62, room = px1 - px0 - 16;
    circle(c, {px0 + 5, ly - 4}, 5, "fill=\"#c00\"");
    std::snprintf(buf, sizeof buf, "least from 0 to 180 deg: %s, at %s", sc.clear_text, sc.least_deg);
    ly = paragraph(c, {px0 + 16, ly}, buf, small, room, 18);
    circle(c, {px0 + 5, ly - 4}, 5, "fill=\"#088\"");
    std::snprintf(buf, sizeof buf, "least from 180 to 360 deg: %s, at %s", sc.other_text, sc.other_deg);
    ly = paragraph(c, {px0 + 16, ly}, buf, small, room, 18);
    if (sc.o) {
        diamond(c, {px0 + 5, ly - 4});
        std::snprintf(buf, sizeof buf, "outline (dashed): %s, at %s; %s, at %s", sc.rod_least_text, sc.rod_deg,
                      sc.other_rod_least_text, sc.other_rod_deg);
        ly = paragraph(c, {px0 + 16, ly}, buf, small, room, 18);
    }
    if (sc.band) ly = band_legend(c, sc, ly, room);
    if (a.lo < 0 && a.hi > 0) {
        line(c, {px0, ly - 4}, {px0 + 10, ly - 4}, "stroke=\"#c00\" stroke-width=\"1\" stroke-dasharray=\"4 3\"");
        ly = paragraph(c, {px0 + 16, ly}, "zero: below it the rod strikes the cylinder", small, room, 18);
    }
    return ly - 18;
}

}  // namespace pic
