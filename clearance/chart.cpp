// The report's section for a whole turn: the least clearance, then a chart
// of the clearance against the crank angle, in plain ASCII so that it reads
// the same in a terminal, through a pipe and in a log file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "sink.h"
#include "writers.h"

namespace {

constexpr double degrees = degrees_per_radian;


// A number as "%.<decimals>f" in the C locale, which the program never
// leaves.
void number(sink *s, double v, int decimals) {
    char buf[400];  // "%.4f" of 1e308 is 314 characters, 4e-324 to four digits 328
    int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    if (n > 0) add(s, buf, std::min(static_cast<size_t>(n), sizeof buf - 1));
}

// The chart: one column every 3 degrees from 0 to 180, 15 rows from the
// greatest clearance down to the least.
constexpr int cols = 61, rows = 15;
constexpr double step = 3 / degrees;

// The y labels: each value with its own decimals (decimals_for), and at
// least enough that the span shows two digits; past twelve characters,
// three digits and an exponent, which is all a label can say of a value
// near the double range.
struct labels {
    char text[3][400];
    size_t len[3];
};

labels y_labels(const double (&v)[3], double span) {
    int least = span > 0 && std::isfinite(span) ? 1 - static_cast<int>(std::floor(std::log10(span))) : 0;
    labels l;
    bool wide = false;
    for (int i = 0; i < 3; ++i) {
        int d = std::min(std::max(decimals_for(v[i]), least), 340);
        int n = std::snprintf(l.text[i], sizeof l.text[i], "%.*f", d, v[i]);
        l.len[i] = static_cast<size_t>(std::max(n, 0));
        wide = wide || n > 12;
    }
    if (wide)
        for (int i = 0; i < 3; ++i)
            l.len[i] = static_cast<size_t>(std::max(std::snprintf(l.text[i], sizeof l.text[i], "%.3e", v[i]), 0));
    return l;
}

}  // namespace

int decimals_for(double v) {
    double a = std::fabs(v);
    if (!(a > 0) || !std::isfinite(a)) return 4;
    return std::max(4, 3 - static_cast<int>(std::floor(std::log10(a))));
}

size_t value_text(double v, char *out, size_t cap) {
    v += 0.0;  // no length or angle is -0
    // As the chart's labels: past twelve characters, four digits and an
    // exponent, so that 1e-298 units read as 2.365e-299, not 300 digits.
    int n = std::snprintf(out, cap, "%.*f", decimals_for(v), v);
    if (n > 12) n = std::snprintf(out, cap, "%.3e", v);
    return n < 0 ? 0 : std::min(static_cast<size_t>(n), cap ? cap - 1 : 0);
}


namespace {

// ---- the chart ----

// What a chart plots: curves of a mark each, sampled at every column, and
// single points with marks of their own; the least clearance's among them.
struct curve {
    double y[cols];
    bool shown[cols];
    char mark;
};
struct mark {
    double theta, y;
    char ch;
};
struct chart_input {
    double step;        // radians a column
    const char *ticks;  // the tick labels, centred on every tenth column
    curve curves[3];
    int ncurves;
    mark marks[4];
    int nmarks;
    // The report's position: on its curve where shown, else on the axis.
    bool report;
    double report_theta, report_y;
    bool report_shown;
    const double *margin;  // the margin's line, or nullptr
};

// Rows from the greatest value down to the least, halves so that the span
// of values near the double range stays finite; below 1e-12 of the values
// the span is below what the dimensions can say, and the chart is flat.
struct scale_rows {
    double lo, hi, span;
    bool flat;
    int row(double v) const {
        if (flat) return rows - 1;
        return std::clamp(static_cast<int>(std::lround((hi / 2 - v / 2) / span * (rows - 1))), 0, rows - 1);
    }
};

scale_rows scale_of(const chart_input &in) {
    double lo = in.marks[0].y, hi = lo;
    for (int m = 0; m < in.nmarks; ++m) lo = std::min(lo, in.marks[m].y), hi = std::max(hi, in.marks[m].y);
    for (int c = 0; c < in.ncurves; ++c)
        for (int j = 0; j < cols; ++j)
            if (in.curves[c].shown[j]) hi = std::max(hi, in.curves[c].y[j]);
    if (in.report && in.report_shown) hi = std::max(hi, in.report_y);
    if (in.margin) lo = std::min(lo, *in.margin), hi = std::max(hi, *in.margin);
    double span = hi / 2 - lo / 2;
    return {lo, hi, span, !(span > 1e-12 * std::max(std::fabs(hi / 2), std::fabs(lo / 2)))};
}

int column_of(const chart_input &in, double theta) {
    return std::clamp(static_cast<int>(std::lround(theta / in.step)), 0, cols - 1);
}

// The chart's lines: the grid with its labels at the top, the bottom and
// the middle (where the curve goes below zero, at zero's row instead, with
// a dotted line), the axis with its ticks and the angle's name. Returns
// whether the report's position went to the axis, and whether it would
// have hidden the least there.
void draw_chart(sink *s, const chart_input &in, bool *on_axis, bool *hides) {
    scale_rows sc = scale_of(in);
    char grid[rows][cols];
    std::memset(grid, ' ', sizeof grid);
    for (int c = 0; c < in.ncurves; ++c)
        for (int j = 0; j < cols; ++j)
            if (in.curves[c].shown[j]) grid[sc.row(in.curves[c].y[j])][j] = in.curves[c].mark;
    for (int m = 0; m < in.nmarks; ++m) grid[sc.row(in.marks[m].y)][column_of(in, in.marks[m].theta)] = in.marks[m].ch;
    // The report's position on the curve, or on the axis where it is off
    // the curve or would hide the least.
    int report_col = column_of(in, in.report_theta);
    *hides = in.report && in.report_shown && sc.row(in.report_y) == sc.row(in.marks[0].y) &&
             report_col == column_of(in, in.marks[0].theta);
    *on_axis = in.report && (!in.report_shown || *hides);
    if (in.report && !*on_axis) grid[sc.row(in.report_y)][report_col] = 'R';
    int mid_row = rows / 2;
    double mid = sc.hi / 2 + sc.lo / 2;
    if (!sc.flat && sc.lo < 0 && sc.hi > 0) {
        mid_row = std::clamp(sc.row(0), 1, rows - 2);
        mid = 0;
        for (char &ch : grid[mid_row])
            if (ch == ' ') ch = '.';
    }
    // The margin's line, labelled where zero's does not take the middle
    // label, and on its own row.
    if (in.margin && !sc.flat) {
        int row = sc.row(*in.margin);
        for (char &ch : grid[row])
            if (ch == ' ') ch = '=';
        if (mid == sc.hi / 2 + sc.lo / 2 && row > 0 && row < rows - 1) mid_row = row, mid = *in.margin;
    }
    // Where the chart is flat, the top and middle labels would only repeat
    // the bottom's.
    labels l = y_labels({sc.hi, mid, sc.lo}, sc.flat ? 0 : 2 * sc.span);
    size_t width = std::max({l.len[0], l.len[1], l.len[2]});
    add(s, "\nClearance against crank angle, in the units of the dimensions:\n");
    for (int i = 0; i < rows; ++i) {
        int which = i == rows - 1 ? 2 : sc.flat ? -1 : i == 0 ? 0 : i == mid_row ? 1 : -1;
        size_t len = which < 0 ? 0 : l.len[which];
        blanks(s, width - len);
        if (which >= 0) add(s, l.text[which], len);
        add(s, " |");
        size_t end = cols;
        while (end > 0 && grid[i][end - 1] == ' ') --end;  // no trailing blanks in a log
        add(s, grid[i], end);
        add(s, "\n");
    }
    char axis[cols];
    for (int j = 0; j < cols; ++j) axis[j] = j % 10 == 0 && j ? '+' : '-';
    if (*on_axis) axis[report_col] = 'R';
    blanks(s, width + 1);
    add(s, "+");
    add(s, axis, cols);
    add(s, "\n");
    blanks(s, width + 2);
    add(s, in.ticks);
    blanks(s, width + 9);
}

// The least's lines: its crank angle, the rod's lean, the clearance, and
// where it is below zero, that the rod strikes.
void least_lines(sink *s, const char *angle_name, double theta, double phi, double clearance) {
    add(s, angle_name);
    add(s, " = ");
    value(s, theta * degrees);
    add(s, " deg\nPhi = ");
    value(s, phi * degrees);
    add(s, " deg\nClearance, con rod centerline to cylinder bottom = ");
    value(s, clearance);
    add(s, "\n");
    if (clearance < 0) {
        add(s, "The rod's centerline passes beyond the cylinder's bottom edge by ");
        value(s, -clearance);
        add(s, ", so the rod strikes the cylinder.\n");
    }
}

// A curve of the clearance at every column where the rod crosses the
// bottom; a clearance past the double range, beside a least within it, is
// left off rather than drawn as inf.
template <class F>
void fill_curve(curve *c, char mark, double step, F at) {
    c->mark = mark;
    for (int j = 0; j < cols; ++j) {
        double y = NAN;
        c->shown[j] = at(j * step, &y) && std::isfinite(y);
        c->y[j] = y;
    }
}

void margin_legend(sink *s, const double *margin) {
    if (!margin) return;
    add(s, "= the margin to keep, ");
    value(s, *margin);
    add(s, "\n");
}

}  // namespace

size_t section(const crank &k, const worst &w, const turn &t, const outline *o, const rod_least *r, char *out, size_t cap,
               const double *margin) {
    sink s{out, cap, 0};
    add(&s, "\nOver a whole turn of the crank, at the least clearance:\n");
    least_lines(&s, "Crank angle from top dead center", t.theta, t.phi, t.clearance);
    chart_input in{};
    in.step = step;
    in.ticks = "0        30        60        90        120       150       180\n";
    // The centreline's clearance at every column, as one turning of the
    // crank samples it, and the outline's beside it.
    double y[cols];
    sample(k, 0, step, cols, y);
    fill_curve(&in.curves[0], 'o', step, [&](double th, double *v) {
        *v = y[column_of(in, th)];
        return th >= t.from && th <= t.to;
    });
    in.marks[0] = {t.theta, t.clearance, '*'};
    in.ncurves = in.nmarks = 1;
    if (o) {
        fill_curve(&in.curves[1], '+', step, [&](double th, double *v) {
            *v = rod_clearance_at(k, *o, th);
            return th >= t.from && th <= t.to;
        });
        in.marks[1] = {r->theta, r->clearance, '#'};
        in.ncurves = in.nmarks = 2;
    }
    in.margin = margin;
    double square = square_angle(w);
    in.report = true, in.report_theta = square, in.report_y = clearance_at(k, square);
    in.report_shown = square >= t.from && square <= t.to && std::isfinite(in.report_y);
    bool on_axis, hides;
    draw_chart(&s, in, &on_axis, &hides);
    add(&s, "Crank angle from top dead center, deg\n* the least clearance, at ");
    number(&s, t.theta * degrees, 1);
    add(&s, " deg; R the report's position, at ");
    number(&s, square * degrees, 1);
    add(&s, " deg\n");
    if (o) {
        add(&s, "+ the rod's outline, # its least, at ");
        number(&s, r->theta * degrees, 1);
        add(&s, " deg\n");
    }
    margin_legend(&s, margin);
    if (hides) add(&s, "R is on the axis: on the curve it would hide *.\n");
    else if (on_axis) add(&s, "R is on the axis: the rod does not cross the bottom there.\n");
    if (t.from > 0 || t.to < std::numbers::pi) {
        add(&s, "The rod crosses the cylinder bottom only from ");
        number(&s, t.from * degrees, 1);
        add(&s, " to ");
        number(&s, t.to * degrees, 1);
        add(&s, " deg.\n");
    }
    return done(&s);
}

namespace {

// Which side a crank angle's least is on, in words: the side of the bore
// met from 0 to 180 degrees, or from 180 to 360.
const char *side_words[2] = {"the side met from 0 to 180 deg", "the side met from 180 to 360 deg"};

void angles_pair(sink *s, double a, double b) {
    number(s, a * degrees, 1);
    add(s, " and ");
    number(s, b * degrees, 1);
    add(s, " deg");
}

}  // namespace

size_t offset_section(const crank &k, const offset &f, const offset_turn &t, const outline *o, const rod_least *r, char *out,
                      size_t cap, const double *margin) {
    sink s{out, cap, 0};
    add(&s, "\nOver a whole turn of the crank, the gudgeon pin ");
    value(&s, f.pin);
    add(&s, " and the crank ");
    value(&s, f.crank);
    add(&s, " off the cylinder's axis:\nTop dead center at ");
    value(&s, t.tdc * degrees);
    add(&s, " deg, bottom dead center at ");
    value(&s, t.bdc * degrees);
    add(&s, " deg; stroke ");
    value(&s, t.stroke);
    add(&s, "\nCrank angles are from the crank pin straight up, along the cylinder's axis.\n");
    for (int side = 0; side < 2; ++side) {
        add(&s, side ? "On " : "On ");
        add(&s, side_words[side]);
        add(&s, ", at the least clearance:\n");
        least_lines(&s, "Crank angle", t.side[side].theta, t.side[side].phi, t.side[side].clearance);
    }
    chart_input in{};
    in.step = 6 / degrees;
    in.ticks = "0        60        120       180       240       300       360\n";
    for (int side = 0; side < 2; ++side) {
        fill_curve(&in.curves[side], side ? 'x' : 'o', in.step, [&](double th, double *v) {
            *v = offset_clearance_at(k, f, side, th);
            return offset_crosses(k, f, th);
        });
        in.marks[side] = {t.side[side].theta, t.side[side].clearance, '*'};
    }
    in.ncurves = in.nmarks = 2;
    if (o) {
        fill_curve(&in.curves[2], '+', in.step, [&](double th, double *v) {
            *v = std::min(offset_rod_clearance_at(k, f, *o, 0, th), offset_rod_clearance_at(k, f, *o, 1, th));
            return offset_crosses(k, f, th);
        });
        in.marks[2] = {r[0].theta, r[0].clearance, '#'};
        in.marks[3] = {r[1].theta, r[1].clearance, '#'};
        in.ncurves = 3, in.nmarks = 4;
    }
    in.margin = margin;
    bool on_axis, hides;
    draw_chart(&s, in, &on_axis, &hides);
    add(&s, "Crank angle from the crank pin straight up, deg\no ");
    add(&s, side_words[0]);
    add(&s, ", x ");
    add(&s, side_words[1]);
    add(&s, "\n* each side's least, at ");
    angles_pair(&s, t.side[0].theta, t.side[1].theta);
    add(&s, "\n");
    if (o) {
        add(&s, "+ the rod's outline, the nearer side's; # each side's least, at ");
        angles_pair(&s, r[0].theta, r[1].theta);
        add(&s, "\n");
    }
    margin_legend(&s, margin);
    if (t.spans != 1 || t.to[0] - t.from[0] < 2 * std::numbers::pi) {
        add(&s, "The rod crosses the cylinder bottom only ");
        for (int i = 0; i < t.spans; ++i) {
            add(&s, i ? " and from " : "from ");
            number(&s, t.from[i] * degrees, 1);
            add(&s, " to ");
            number(&s, std::fmod(t.to[i], 2 * std::numbers::pi) * degrees, 1);
        }
        add(&s, " deg.\n");
    }
    return done(&s);
}
