// The report's section for a whole turn: the least clearance, then a chart
// of the clearance against the crank angle, in plain ASCII so that it reads
// the same in a terminal, through a pipe and in a log file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "geometry.h"

namespace {

constexpr double degrees = 180 / std::numbers::pi;

// Text appended to a caller's buffer, cut at its end; n counts what the
// whole text needs.
struct sink {
    char *out;
    size_t cap, n;
};

void add(sink *s, const char *p, size_t len) {
    if (s->n < s->cap) std::memcpy(s->out + s->n, p, std::min(len, s->cap - s->n));
    s->n += len;
}
void add(sink *s, const char *text) { add(s, text, std::strlen(text)); }
void blanks(sink *s, size_t n) {
    for (; n; --n) add(s, " ", 1);
}

// A number as "%.<decimals>f" in the C locale, which the program never
// leaves.
void number(sink *s, double v, int decimals) {
    char buf[400];  // "%.4f" of 1e308 is 314 characters
    int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    if (n > 0) add(s, buf, std::min(static_cast<size_t>(n), sizeof buf - 1));
}

// The chart: one column every 3 degrees from 0 to 180, 15 rows from the
// greatest clearance down to the least.
constexpr int cols = 61, rows = 15;
constexpr double step = 3 / degrees;

// A value of the y axis: four decimals while they fit in ten characters,
// else three digits and an exponent.
int label(char *buf, size_t n, double v) {
    int len = std::snprintf(buf, n, "%.4f", v);
    return len > 10 ? std::snprintf(buf, n, "%.3e", v) : len;
}

int column(double theta) { return std::clamp(static_cast<int>(std::lround(theta / step)), 0, cols - 1); }

}  // namespace

size_t section(const crank &k, const worst &w, const turn &t, char *out, size_t cap) {
    sink s{out, cap, 0};
    add(&s, "\nOver a whole turn of the crank, at the least clearance:\nCrank angle from top dead center = ");
    number(&s, t.theta * degrees, 4);
    add(&s, " deg\nPhi = ");
    number(&s, t.phi * degrees, 4);
    add(&s, " deg\nClearance, con rod centerline to cylinder bottom = ");
    number(&s, t.clearance, 4);
    add(&s, "\n");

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
    double span = hi / 2 - lo / 2;
    auto row = [&](double v) {
        if (!(span > 0)) return rows - 1;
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
    bool on_axis = !square_shown || (row(square_y) == rows - 1 && square_col == least_col);
    if (!on_axis) grid[row(square_y)][square_col] = 'R';

    char labels[3][32];
    size_t lens[3] = {static_cast<size_t>(label(labels[0], sizeof labels[0], hi)),
                      static_cast<size_t>(label(labels[1], sizeof labels[1], hi / 2 + lo / 2)),
                      static_cast<size_t>(label(labels[2], sizeof labels[2], lo))};
    size_t width = std::max({lens[0], lens[1], lens[2]});

    add(&s, "\nClearance against crank angle, in the units of the dimensions:\n");
    for (int i = 0; i < rows; ++i) {
        int which = i == 0 ? 0 : i == rows / 2 ? 1 : i == rows - 1 ? 2 : -1;
        size_t len = which < 0 ? 0 : lens[which];
        blanks(&s, width - len);
        if (which >= 0) add(&s, labels[which], len);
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
