// The picture's drawing primitives and the texts of its numbers.
#include "draw.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

#include "writers.h"

namespace pic {

namespace {

bool overlap(const box &a, const box &b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

// The power of ten as C writes it, which reads at any size: "e-301".
char *put_power(char *o, int e) { return o + std::snprintf(o, 16, "e%+d", e); }

}  // namespace

void out(canvas *c, const char *fmt, ...) {
    if (!c->f) return;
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

void polygon(canvas *c, const pt *p, size_t n, const char *style) {
    if (n < 3) return;
    out(c, "<polygon points=\"");
    for (size_t i = 0; i < n; ++i) {
        out(c, "%s%.2f,%.2f", i ? " " : "", at(p[i].x), at(p[i].y));
        remember(c, p[i], p[(i + 1) % n]);
    }
    out(c, "\" %s/>\n", style);
}

// The parameters [*t0, *t1] of the segment a-b inside the box, by
// Liang-Barsky clipping; false where it misses the box.
bool clip(pt a, pt b, const box &r, double *t0, double *t1) {
    double dx = b.x - a.x, dy = b.y - a.y;
    *t0 = 0, *t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy}, q[4] = {a.x - r.x0, r.x1 - a.x, a.y - r.y0, r.y1 - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0) *t0 = std::max(*t0, t);
        else *t1 = std::min(*t1, t);
        if (*t0 > *t1) return false;
    }
    return true;
}

namespace {

// Whether the segment a-b meets the box.
bool crosses(pt a, pt b, const box &r) {
    double t0, t1;
    return clip(a, b, r, &t0, &t1);
}

}  // namespace

bool clipped_line(canvas *c, pt a, pt b, const box &in, const char *style) {
    double t0, t1;
    if (!clip(a, b, in, &t0, &t1)) return false;
    pt d{b.x - a.x, b.y - a.y};
    line(c, {a.x + d.x * t0, a.y + d.y * t0}, {a.x + d.x * t1, a.y + d.y * t1}, style);
    return true;
}

void clipped_circle(canvas *c, pt o, double r, const box &in, const char *style) {
    // 720 chords over the whole circle, or over the arc that can reach the
    // box where the circle is far larger: each chord within a pixel.
    constexpr int n = 720;
    pt run[n + 1];
    size_t m = 0;
    auto flush = [&] {
        polyline(c, run, m, style);
        m = 0;
    };
    double diag = std::hypot(in.x1 - in.x0, in.y1 - in.y0), mid = 0, span = 2 * pi;
    if (r > 4 * diag) {
        mid = std::atan2((in.y0 + in.y1) / 2 - o.y, (in.x0 + in.x1) / 2 - o.x);
        span = 4 * diag / r;
    }
    for (int i = 0; i <= n; ++i) {
        double a = mid - span / 2 + span * i / n;
        pt q{o.x + r * std::cos(a), o.y + r * std::sin(a)};
        bool inside = q.x >= in.x0 && q.x <= in.x1 && q.y >= in.y0 && q.y <= in.y1;
        if (inside) run[m++] = q;
        else flush();
    }
    flush();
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

void text(canvas *c, pt p, const char *s, double size, char anchor, const char *extra) {
    const char *a = anchor == 'l' ? "start" : anchor == 'm' ? "middle" : "end";
    out(c, "<text x=\"%.2f\" y=\"%.2f\" font-size=\"%.1f\" text-anchor=\"%s\"%s>", at(p.x), at(p.y), size, a, extra);
    escaped(c, s);
    out(c, "</text>\n");
    box b = text_box(p, s, size, anchor);
    c->lowest = std::max(c->lowest, b.y1);
    if (c->ntext < std::size(c->text)) c->text[c->ntext++] = b;
}

double paragraph(canvas *c, pt at, const char *s, double size, double room, double step) {
    char buf[1024];
    std::string_view rest(s);
    while (!rest.empty()) {
        // The longest head that fits, ending before a blank; the whole
        // first word where none does.
        size_t cut = rest.size();
        std::snprintf(buf, sizeof buf, "%.*s", static_cast<int>(cut), rest.data());
        while (text_width(buf, size) > room) {
            size_t blank = std::string_view(rest.data(), cut).rfind(' ');
            if (blank == std::string_view::npos || blank == 0) break;
            cut = blank;
            std::snprintf(buf, sizeof buf, "%.*s", static_cast<int>(cut), rest.data());
        }
        text(c, at, buf, size, 'l');
        at.y += step;
        rest.remove_prefix(std::min(rest.size(), cut + (cut < rest.size())));
    }
    return at.y;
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
    // A label of two lines where it holds a line end: each line's box, one
    // above the other, placed as one.
    char first[256];
    const char *second = std::strchr(s, '\n');
    std::snprintf(first, sizeof first, "%.*s", static_cast<int>(second ? second - s : std::strlen(s)), s);
    if (second) ++second;
    double w = std::max(text_width(first, size), second ? text_width(second, size) : 0.0);
    double line = 1.15 * size, h = (second ? line : 0) + 1.05 * size;
    for (double d : {4.0, 8.0, 14.0, 22.0, 34.0, 50.0, 70.0}) {
        for (int i = 0; i < 16; ++i) {
            double t = i * pi / 8, dx = std::cos(t), dy = std::sin(t);
            // The box's centre, far enough along the direction that the
            // box clears p by d.
            pt centre{p.x + dx * (d + w / 2 * std::fabs(dx)), p.y + dy * (d + h / 2 * std::fabs(dy))};
            pt base{centre.x, centre.y + 0.3 * size - (second ? line / 2 : 0)}, below{base.x, base.y + line};
            if (!free_at(c, text_box(base, first, size, 'm'), within)) continue;
            if (second && !free_at(c, text_box(below, second, size, 'm'), within)) continue;
            text(c, base, first, size, 'm');
            if (second) text(c, below, second, size, 'm');
            return true;
        }
    }
    return false;
}

void number_text(char *buf, size_t n, const char *prefix, double v, int decimals, const char *suffix) {
    std::snprintf(buf, n, "%s%.*f%s", prefix, decimals, v, suffix);
}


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


}  // namespace pic
