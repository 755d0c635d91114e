// The picture's plot: the clearance against the crank angle over the half
// turn, with its least and the report's position, and the outline's.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "picture.h"

namespace pic {

namespace {

// The clearance of the outline at theta: the smaller part's.
double rod_at(const scene &sc, double theta) {
    return std::min(clearance_at(sc.k, theta) - sc.o->width / 2, pin_distance(sc.k, theta) - sc.o->big_end);
}

// The clearance over the half turn where the rod crosses the bottom, its
// least and the report's position marked, and with an outline, the
// outline's clearance beside it; a legend below.
}  // namespace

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


}  // namespace pic
