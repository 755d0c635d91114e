// What the program writes: the report, the section for a whole turn, the
// CSV rows and the picture. The geometry stays in geometry.h.
#ifndef CLEARANCE_WRITERS_H
#define CLEARANCE_WRITERS_H

#include <cstddef>
#include <cstdio>
#include <string_view>

#include "band.h"
#include "geometry.h"

// The report's heading and eleven lines on standard output, each value
// with four decimals. After the dialogue an empty line comes first; alone,
// the heading starts the output.
void report(const worst &w, bool after_dialogue);

// How many decimals the section gives a value: four, or as many as give
// four significant digits: 0.2397 -> 4, 0.01535 -> 5, 1.5e-6 -> 9.
int decimals_for(double v);

// A value as the section writes it, into out; returns its length: with
// decimals_for()'s decimals, or past 12 characters as "%.3e" writes it,
// as the chart's labels are. A cap of 400 holds any double.
size_t value_text(double v, char *out, size_t cap);

// The section of the report for a whole turn: the least clearance, its
// crank angle and lean, and a chart of the clearance against the crank
// angle over the half turn, as plain ASCII of at most 80 columns and 24
// lines; with the rod's outline o (or nullptr) and its least r, its
// clearance beside the centerline's. Written into out, cut to cap;
// returns the length it needs.
// With margin (or nullptr), its line across the chart.
size_t section(const crank &k, const worst &w, const turn &t, const outline *o, const rod_least *r, char *out, size_t cap,
               const double *margin = nullptr);

// The rod as the user gave it: its outline, the margin to keep, and which
// of them were given.
struct rod_text {
    const outline &o;
    double margin;
    bool width_given, big_end_given, margin_given;
    bool solid;  // asked for as a solid: a thickness, an offset or a margin given
};

// The section for a whole turn of an engine with offsets: the dead
// centres and the stroke, each side's least, and a chart over the whole
// turn, each side's curve where the rod crosses the bottom; with the rod's
// outline o and each side's least r[2], the outline's curve beside.
size_t offset_section(const crank &k, const offset &f, const offset_turn &t, const outline *o, const rod_least *r, char *out,
                      size_t cap, const double *margin = nullptr);

// The section for the rod's outline in the plane: its dimensions, the crank
// angle of its least clearance over a turn, that clearance with the part
// named, and where the rod strikes, how deep the edge must be relieved.
// Written into out, cut to cap; returns the length it needs.
// With side 0 or 1, the side of an engine with offsets.
// With relief, the notch of the striking part's sweep, into the bottom
// face and up the bore, beside the strike's depth.
size_t rod_section(const rod_text &t, const rod_least &r, char *out, size_t cap, int side = -1,
                   const notch *relief = nullptr);

// The section for the rod as a solid: its dimensions, each part's least
// over the edge circle and a turn, with its crank angle and its place
// along the crank pin; what each has to spare of the margin, or that it
// strikes; and for each part that strikes or comes within the margin, the
// notch to machine. Written into out, cut to cap; returns the length it
// needs.
// With offsets f and side 0 or 1, that side's.
size_t solid_section(const crank &k, const rod_text &t, const rod_least &r, char *out, size_t cap,
                     const offset *f = nullptr, int side = -1);

// What the part is called in the text and in CSV: "beam", "big end".
const char *part_name(part p);

// ---- the band ----

// What the band's sections show: each part's worst build (none where
// w.sides is 0), the random builds (or nullptr), and the limits of each
// dimension in limit_of (nullptr for none), alone and in the others' band.
struct band_view {
    const build &nominal;
    const asked &a;
    const band &t;
    const band_worst &w;
    bool stroke;  // the crank radius shown as the stroke
    double margin;
    bool margin_given;
    const builds_stats *builds;
    spread how;
    uint64_t seed;
    const range *limits, *band_limits;
    bool limit_of[DIMENS];
};
size_t band_section(const band_view &v, char *out, size_t cap);

// ---- CSV ----

// The header line of the output, without its line end, with the report's
// and the least's columns; and with the rod's outline in the plane, its
// three columns before the note.
extern const char csv_header[];
extern const char csv_rod_header[];

// The longest input line, its line end not counted: 64 KiB.
constexpr size_t csv_line_most = 1 << 16;

// Reads one input line (its line end taken off) as comma-separated finite
// numbers, each perhaps between blanks or double quotes, into v; returns
// how many, or 0 when a field is no number or there are more than most.
// With echo (four views), each of the first four numbers' own text where
// it is already the text the row would write for it, else an empty view:
// the four dimensions', which a row writes again. Memory past the
// line up to readable may be read, none where it is null.
int csv_numbers(std::string_view line, double *v, int most, std::string_view *echo = nullptr,
                const char *readable = nullptr);

// The same for exactly four numbers, the four dimensions.
bool csv_engine(std::string_view line, crank *k);

// What an input column holds: the four dimensions first, then the rod's.
enum class csv_column : unsigned char {
    length, radius, height, diameter, rod_width, big_end, thickness, beam_thickness, rod_offset, margin, pin_offset,
    crank_offset, tol_length, tol_radius, tol_height, tol_diameter, tol_rod_width, tol_big_end, tol_thickness,
    tol_beam_thickness, tol_rod_offset, tol_pin_offset, tol_crank_offset, count
};
constexpr int first_tol = static_cast<int>(csv_column::tol_length);
constexpr int columns = static_cast<int>(csv_column::count);

// Each column's name, as the header gives it.
extern const char *const column_names[columns];

// What each line of input holds, by place: the four dimensions, then
// perhaps the rod's, from the first line's names, or its count of
// numbers: six are the four and rod_width,big_end.
struct csv_layout {
    int n;
    csv_column at[2 * columns];
    bool named;  // from the first line's names
    bool stroke = false;  // the second column is the stroke, twice the crank radius
    bool has(csv_column c) const {
        for (int i = 0; i < n; ++i)
            if (at[i] == c) return true;
        return false;
    }
};

// Whether the line is the optional first line of input, the names of the
// four dimensions and then of the rod's columns in any order, in any case,
// with blanks or double quotes around them: how many names it has; 0 when
// it is not. The stroke may stand for the radius (twice it), and the bore
// for the diameter. With layout, the columns they name; with why, where a
// name is none of them (or one given twice), why, and then -1.
int csv_names(std::string_view line, csv_layout *layout = nullptr, char (*why)[160] = nullptr);

// What the output holds besides the report's and the least's columns:
// the rod's in the plane, and the solid's per part.
struct csv_columns {
    bool rod, solid;
    bool offsets;  // the offsets' own columns, and each side's as name_2
    bool band = false;  // a band's: the worst, and each dimension's of band_dim as worst_NAME and share_NAME
    bool band_dim[DIMENS] = {};
    bool builds = false;  // random builds' figures
    bool limits = false;  // each dimension's of limit_dim as NAME_low, NAME_high, and with a band NAME_band_low, NAME_band_high
    bool limit_dim[DIMENS] = {};
};

// The longest header, without its line end.
constexpr size_t csv_header_most = 2048;

// The header line for those columns, without its line end, into out
// (csv_header_most bytes); returns its length.
size_t csv_header_for(const csv_columns &c, char *out);

// What the command line gives every row: the rod's options, 0 where not
// given, the beam's thickness the big end's where not given.
struct csv_given {
    outline body;
    double margin;
    bool rod, solid;       // any of the rod's options; a thickness, offset or margin among them
    bool beam_thickness;   // --beam-thickness itself
    offset offsets;        // --pin-offset and --crank-offset, 0 where not given
    bool offset_given;     // either
    bool width, big_end;   // --rod-width, --big-end: the parts a band reports
    bool dim_given[DIMENS];  // which of the rod's and the offsets' dimensions came as options
    band tol;              // --tolerance
    long builds;           // --builds, 0 for none
    uint64_t seed;
    spread how;
    bool limits;           // --limits
};

// What the options give --csv.
struct options;
csv_given csv_given_of(const options &o);

// A band's columns of one row.
struct csv_band {
    double worst[2], worst_angle[2];  // each side's worst over the parts, the angle in degrees
    int worst_part[2];
    double at[DIMENS];     // the worst build's dimensions
    double share[DIMENS];  // its part's shares
    double linear, rss;
    double builds_least, builds_mean, builds_sd, builds_short;
    double low[DIMENS], high[DIMENS], band_low[DIMENS], band_high[DIMENS];  // NaN where there is none
};

// The results of one row, for csv_row: what could be computed, and why
// the rest could not.
struct csv_result {
    bool dims, report, least, rod, solid;  // which columns hold numbers
    crank k;
    std::string_view text[4];  // k's own texts from the line where they are already shortest, else empty
    double phi, clearance;                       // the report's
    double least_angle, least_phi, least_clearance;  // degrees, and the least
    double rod_clearance, rod_angle;             // the outline's least, and its crank angle in degrees
    part rod_part;
    part_least beam, big_end;                    // each part's, angles in degrees
    double notch[2][2];                          // the beam's and the big end's depth and height; 0 for none
    // With offsets: the offsets, and the second side's (180 to 360
    // degrees) as the first side's above.
    offset offsets;
    double least_angle_2, least_phi_2, least_clearance_2;
    double rod_clearance_2, rod_angle_2;
    part rod_part_2;
    part_least beam_2, big_end_2;
    double notch_2[2][2];
    bool understated;                            // a least given may be above the true one: the note says why
    bool band, builds, limits;                   // which of b's columns hold numbers
    csv_band b;
    char note[160];                              // empty when all was computed
};

// Computes a row's results for the dimensions, and the rod's outline o or
// nullptr, with the margin to keep, as a single run would; solid: each
// part's least and notch as well.
csv_result csv_compute(const crank &k, const outline *o = nullptr, double margin = 0, bool solid = false,
                       const offset &f = {});

// Writes a row, RFC 4180, with CR LF, with the columns c, to out, which
// has room for csv_row_most; returns its length. The most is 21 numbers of
// 25 characters, a part's name, the note's 159 quoted with every quote
// doubled, the commas, and the slack of whole-word copies past the end;
// and a band's 78 numbers and two parts' names.
constexpr size_t csv_row_most = 4096;
size_t csv_row(const csv_result &r, const csv_columns &c, char *out);

// Reads CSV from the file descriptor in and writes rows to out as each
// line is read, what the command line gives holding for every row where
// its own cells do not say otherwise; returns the exit status: 0 when
// every row was computed, 3 when a row's least may be above the true one
// (its note says why), else 1 when a row has a note, out failed, or in
// could not be read (then with a line on standard error, and no row for a
// line cut short).
int csv_run(int in, FILE *out, const csv_given &given);

// ---- the picture ----

// Writes an SVG 1.1 picture of the mechanism, to scale, and a plot of the
// clearance over the half turn, to out; with the rod (or nullptr), the
// outline at its least r as well, and as a solid the bottom edge seen from
// below; with a band, each curve over it shaded, the margin and the worst
// build. False when a write failed.
bool svg(FILE *out, const crank &k, const worst &w, const turn &t, const rod_text *rod, const rod_least &r,
         const band_view *band = nullptr);

// The same for an engine with offsets: the mechanism with its offsets, at
// each side's least, and the plot over the whole turn; r[2] each side's
// outline's least.
bool svg_offset(FILE *out, const crank &k, const worst &w, const offset &f, const offset_turn &t, const rod_text *rod,
                const rod_least *r, const band_view *band = nullptr);

#endif
