// What the program writes: the report, the section for a whole turn, the
// CSV rows and the picture. The geometry stays in geometry.h.
#ifndef CLEARANCE_WRITERS_H
#define CLEARANCE_WRITERS_H

#include <cstddef>
#include <cstdio>
#include <string_view>

#include "geometry.h"

// The report's heading and eleven lines on standard output, each value
// with four decimals. After the dialogue an empty line comes first; alone,
// the heading starts the output.
void report(const worst &w, bool after_dialogue);

// How many decimals the section gives a value: four, or as many as give
// four significant digits: 0.2397 -> 4, 0.01535 -> 5, 1.5e-6 -> 9.
int decimals_for(double v);

// A value as the section writes it, into out; returns its length. A cap
// of 400 holds any double.
size_t value_text(double v, char *out, size_t cap);

// The section of the report for a whole turn: the least clearance, its
// crank angle and lean, and a chart of the clearance against the crank
// angle over the half turn, as plain ASCII of at most 80 columns and 24
// lines. Written into out, cut to cap; returns the length it needs.
size_t section(const crank &k, const worst &w, const turn &t, char *out, size_t cap);

// ---- CSV ----

// The header line of the output, without its line end.
extern const char csv_header[];

// Reads one input line (its line end taken off) as four finite numbers
// separated by commas, each perhaps between blanks or double quotes.
bool csv_engine(std::string_view line, crank *k);

// Whether the line is the optional first line of input: the four names.
bool csv_names(std::string_view line);

// The results of one row, for csv_row: what could be computed, and why
// the rest could not.
struct csv_result {
    bool dims, report, least;  // which columns hold numbers
    crank k;
    double phi, clearance;                       // the report's
    double least_angle, least_phi, least_clearance;  // degrees, and the least
    char note[128];                              // empty when all was computed
};

// Computes a row's results for the dimensions, as a single run would.
csv_result csv_compute(const crank &k);

// Writes a row, RFC 4180, with CR LF; returns its length (cap >= 512).
size_t csv_row(const csv_result &r, char *out, size_t cap);

// Reads CSV from the file descriptor in and writes rows to out as each
// line is read; returns the exit status: 0 when every row was computed,
// 1 when a row has a note or out failed.
int csv_run(int in, FILE *out);

// ---- the picture ----

// Writes an SVG 1.1 picture of the mechanism, to scale, and a plot of the
// clearance over the half turn, to out. False when a write failed.
bool svg(FILE *out, const crank &k, const worst &w, const turn &t);

#endif
