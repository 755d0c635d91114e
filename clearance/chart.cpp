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

int column(double theta) { return std::clamp(static_cast<int>(std::lround(theta / step)), 0, cols - 1); }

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
    int n = std::snprintf(out, cap, "%.*f", decimals_for(v), v);
    return n < 0 ? 0 : std::min(static_cast<size_t>(n), cap ? cap - 1 : 0);
}


size_t section(const crank &k, const worst &w, const turn &t, char *out, size_t cap) {
    sink s{out, cap, 0};
    add(&s, "\nOver a whole turn of the crank, at the least clearance:\nCrank angle from top dead center = ");
    value(&s, t.theta * degrees);
    add(&s, " deg\nPhi = ");
    value(&s, t.phi * degrees);
    add(&s, " deg\nClearance, con rod centerline to cylinder bottom = ");
    value(&s, t.clearance);
    add(&s, "\n");
    if (t.clearance < 0) {
        add(&s, "The rod's centerline passes beyond the cylinder's bottom edge by ");
        value(&s, -t.clearance);
        add(&s, ", so the rod strikes the cylinder.\n");
    }

    // The clearance at every column where the rod crosses the bottom, and
    // at the report's position.
    double y[cols];
    sample(k, 0, step, cols, y);
    bool shown[cols];
    double lo = t.clearance, hi = t.clearance;
    for (int j = 0; j < cols; ++j) {
        // A clearance past the double range, beside a least within it, is
        // left off the chart rather than drawn as inf.
        shown[j] = j * step >= t.from && j * step <= t.to && std::isfinite(y[j]);
        if (shown[j]) hi = std::max(hi, y[j]);
    }
    double square = square_angle(w);
    double square_y = clearance_at(k, square);
    bool square_shown = square >= t.from && square <= t.to && std::isfinite(square_y);
    if (square_shown) hi = std::max(hi, square_y);
    // Halves, so that the span of values near the double range stays finite.
    // A span below 1e-12 of the values is below what the dimensions can
    // say, and the chart is drawn flat.
    double span = hi / 2 - lo / 2;
    bool flat = !(span > 1e-12 * std::max(std::fabs(hi / 2), std::fabs(lo / 2)));
    auto row = [&](double v) {
        if (flat) return rows - 1;
        return std::clamp(static_cast<int>(std::lround((hi / 2 - v / 2) / span * (rows - 1))), 0, rows - 1);
    };

    char grid[rows][cols];
    std::memset(grid, ' ', sizeof grid);
    for (int j = 0; j < cols; ++j)
        if (shown[j]) grid[row(y[j])][j] = 'o';
    int least_col = column(t.theta), square_col = column(square);
    grid[rows - 1][least_col] = '*';
    // The report's position on the curve, or on the axis where it is off
    // the curve or would hide the least.
    bool hides = square_shown && row(square_y) == rows - 1 && square_col == least_col;
    bool on_axis = !square_shown || hides;
    if (!on_axis) grid[row(square_y)][square_col] = 'R';

    // Labels at the top, the bottom and the middle; where the curve goes
    // below zero, at zero's row instead of the middle, with a dotted line:
    // on the row nearest zero that is neither the top nor the bottom.
    int mid_row = rows / 2;
    double mid = hi / 2 + lo / 2;
    if (!flat && lo < 0 && hi > 0) {
        mid_row = std::clamp(row(0), 1, rows - 2);
        mid = 0;
        for (char &ch : grid[mid_row])
            if (ch == ' ') ch = '.';
    }
    // Where the chart is flat, the top and middle labels would only repeat
    // the bottom's.
    labels l = y_labels({hi, mid, lo}, flat ? 0 : 2 * span);
    size_t width = std::max({l.len[0], l.len[1], l.len[2]});

    add(&s, "\nClearance against crank angle, in the units of the dimensions:\n");
    for (int i = 0; i < rows; ++i) {
        int which = i == rows - 1 ? 2 : flat ? -1 : i == 0 ? 0 : i == mid_row ? 1 : -1;
        size_t len = which < 0 ? 0 : l.len[which];
        blanks(&s, width - len);
        if (which >= 0) add(&s, l.text[which], len);
        add(&s, " |");
        size_t end = cols;
        while (end > 0 && grid[i][end - 1] == ' ') --end;  // no trailing blanks in a log
        add(&s, grid[i], end);
        add(&s, "\n");
    }
    char axis[cols];
    for (int j = 0; j < cols; ++j) axis[j] = j % 10 == 0 && j ? '+' : '-';
    if (on_axis) axis[square_col] = 'R';
    blanks(&s, width + 1);
    add(&s, "+");
    add(&s, axis, cols);
    // Tick labels centred on every tenth column: 0, 30, ... 180 degrees.
    add(&s, "\n");
    blanks(&s, width + 2);
    add(&s, "0        30        60        90        120       150       180\n");
    blanks(&s, width + 9);
    add(&s, "Crank angle from top dead center, deg\n* the least clearance, at ");
    number(&s, t.theta * degrees, 1);
    add(&s, " deg; R the report's position, at ");
    number(&s, square * degrees, 1);
    add(&s, " deg\n");
    if (hides) add(&s, "R is on the axis: on the curve it would hide *.\n");
    else if (on_axis) add(&s, "R is on the axis: the rod does not cross the bottom there.\n");
    if (t.from > 0 || t.to < std::numbers::pi) {
        add(&s, "The rod crosses the cylinder bottom only from ");
        number(&s, t.from * degrees, 1);
        add(&s, " to ");
        number(&s, t.to * degrees, 1);
        add(&s, " deg.\n");
    }
    if (s.n < cap) out[s.n] = 0;
    else if (cap) out[cap - 1] = 0;
    return s.n;
}

