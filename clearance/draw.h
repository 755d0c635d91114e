// The picture's drawing: a canvas that knows every line and label drawn
// on it, so that each label takes a place that meets none; primitives in
// picture coordinates; and numbers a person can read at any scale.
#ifndef CLEARANCE_DRAW_H
#define CLEARANCE_DRAW_H

#include <cstddef>
#include <cstdio>
#include <numbers>

namespace pic {

constexpr double pi = std::numbers::pi;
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

// The file, and every line and label drawn so far, for the layout.
struct canvas {
    FILE *f;  // nullptr: a dry run, that lays out and measures alone
    bool ok;
    pt seg[4096][2];
    size_t nseg;
    box text[160];
    size_t ntext;
    double lowest;  // the lowest point of any text written
};

// The file's text: every format is a literal of this program, which the
// compiler checks against its arguments.
__attribute__((format(printf, 2, 3))) void out(canvas *c, const char *fmt, ...);

// A segment, for the layout only.
void remember(canvas *c, pt a, pt b);

// A coordinate as the file writes it: finite, and short.
double at(double v);

void line(canvas *c, pt a, pt b, const char *style);
void polyline(canvas *c, const pt *p, size_t n, const char *style);
// A closed polygon, drawn and remembered.
void polygon(canvas *c, const pt *p, size_t n, const char *style);
void circle(canvas *c, pt o, double r, const char *style);
// The part of the segment a-b inside the box, drawn and remembered;
// false, and nothing drawn, where none is.
bool clipped_line(canvas *c, pt a, pt b, const box &in, const char *style);
// The part of a circle inside the box, as polylines; and its fill alone,
// clipped by the SVG clip path named, not remembered.
void clipped_circle(canvas *c, pt o, double r, const box &in, const char *style);
// An arc around o from angle a to b (radians, clockwise from up).
void arc(canvas *c, pt o, double r, double a, double b, const char *style);

// Characters, not bytes; a text's width at a font size, and its box about
// its anchor point, left ('l'), middle ('m') or right.
double chars(const char *s);
double text_width(const char *s, double size);
box text_box(pt at, const char *s, double size, char anchor);

// Writes s with XML's five characters escaped.
void escaped(canvas *c, const char *s);
void text(canvas *c, pt p, const char *s, double size, char anchor, const char *extra = "");

// Writes s at `at` in lines of at most `room` pixels, each `step` below
// the last, broken after a comma or at a blank where it must be; returns
// where the next line would go. A word wider than the room stands alone.
double paragraph(canvas *c, pt at, const char *s, double size, double room, double step);

// Whether b lies within `within` and meets no label and no line drawn.
bool free_at(const canvas *c, const box &b, const box &within);

// Places s near p: at each distance in turn, in each of sixteen
// directions, the first place free of labels and lines within the box; a
// line end in s makes two lines of it, placed as one. False when there is
// none, and nothing is written.
bool label(canvas *c, pt p, const char *s, double size, const box &within);

// ---- numbers a person can read at any scale ----

// "%s%.*f%s" of prefix, v, suffix: for angles, "64.0\xC2\xB0".
void number_text(char *buf, size_t n, const char *prefix, double v, int decimals, const char *suffix);

// A picture's numbers stay within about 12 characters: in fixed point
// where that is short enough, else as a mantissa and a power of ten:
// 2.397e-301 -> "2.397e-301", where "%.4f" would take 306 characters.
constexpr size_t longest_fixed = 12;

// v to `digits` significant digits, trailing zeros dropped: fixed where
// that takes at most longest_fixed characters, else with a power of ten.
//   2400000, 6 -> "2400000"    1.5e-300, 6 -> "1.5e-300"    0.00045, 6 -> "0.00045"
void sig_text(char *buf, size_t cap, double v, int digits);

// A clearance as the section writes it, where that is short enough; else
// its four significant digits with a power of ten.
void value_label(char *buf, size_t cap, double v);

// A step of 1, 2 or 5 times a power of ten that gives about n ticks; 0
// where a fifth of the span is below the normal doubles, too small for a
// power of ten to divide it, and the axis has ticks at its ends alone.
double nice_step(double span, int n);

// A tick value with as many decimals as the step needs; where that would
// take more than longest_fixed characters, as many significant digits as
// the step needs beside the value, with a power of ten.
void tick_text(char *buf, size_t n, double v, double step);

}  // namespace pic

#endif
