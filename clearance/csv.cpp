// Many engines in one run: CSV in, one CSV row of results out per engine,
// written as its line is read, in memory that does not grow with the input.
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>

#include "args.h"
#include "csv_line.h"
#include "shortest.h"
#include "writers.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

const char csv_header[] = "length,radius,height,diameter,phi,clearance,least_angle,least_phi,least_clearance,note";
const char csv_rod_header[] =
    "length,radius,height,diameter,phi,clearance,least_angle,least_phi,least_clearance,rod_clearance,rod_angle,rod_part,note";

namespace {

// The solid's columns: each part's least, then the notch each needs.
const char solid_columns[] = "beam_clearance,beam_angle,big_end_clearance,big_end_angle,beam_notch_depth,"
                             "beam_notch_height,big_end_notch_depth,big_end_notch_height,";

// Text at o, which has room for it; returns its end. A number's few
// bytes go as two overlapping moves, with no call.
char *put(char *o, std::string_view s) {
    size_t k = s.size();
    const char *from = s.data();
    if (k >= 8 && k <= 16) {
        std::memcpy(o, from, 8);
        std::memcpy(o + k - 8, from + k - 8, 8);
    } else if (k >= 4 && k < 8) {
        std::memcpy(o, from, 4);
        std::memcpy(o + k - 4, from + k - 4, 4);
    } else if (k < 4) {
        for (size_t i = 0; i < k; ++i) o[i] = from[i];
    } else {
        std::memcpy(o, from, k);
    }
    return o + k;
}

// The shortest text that reads back to the same double, as std::to_chars
// writes it; o has room for 48.
char *put(char *o, double v) { return o + prompt_impl::put_shortest(o, v); }

char *put_note(char *o, std::string_view note) {
    if (note.find_first_of(",\"\r\n") == std::string_view::npos) return put(o, note);
    *o++ = '"';
    for (char ch : note) {
        if (ch == '"') *o++ = '"';
        *o++ = ch;
    }
    *o++ = '"';
    return o;
}

void note(csv_result *r, const char *what, const char *why) {
    size_t a = std::strlen(what), b = std::min(std::strlen(why), sizeof r->note - 1 - a);
    std::memcpy(r->note, what, a);
    std::memcpy(r->note + a, why, b);
    r->note[a + b] = 0;
}


// Every member but the note's unused bytes: zeroing all of a row's
// result, and copying it, would cost more than its numbers' text.
void clear(csv_result *r) {
    r->dims = r->report = r->least = r->rod = r->solid = false;
    r->k = {};
    for (std::string_view &t : r->text) t = {};
    r->phi = r->clearance = r->least_angle = r->least_phi = r->least_clearance = 0;
    r->rod_clearance = r->rod_angle = 0;
    r->rod_part = {};
    r->band = r->builds = r->limits = r->understated = false;
    r->note[0] = 0;
}

// Why the outline cannot be computed for this engine, or nullptr.
const char *bad_outline(const crank &k, const outline &o, double margin, reason *m) {
    return !(o.width >= 0) ? "the rod width must be 0 or more"
           : !(o.big_end >= 0) ? "the big end radius must be 0 or more"
           : !(o.thickness >= 0) ? "the thickness must be 0 or more"
           : !(o.beam_thickness >= 0) ? "the beam's thickness must be 0 or more"
           : !(margin >= 0) ? "the margin must be 0 or more"
           : !(margin < k.diameter / 2) ? say(m, "the margin (%.6g) must be below the bore's radius (%.6g)", margin, k.diameter / 2)
           : no_outline(k, o, m);
}

// One side's rod columns from its least rl: the outline's, and as a solid
// each part's with the notch that notch_for(part) gives where it needs one.
template <class Notch>
void rod_columns(const rod_least &rl, double margin, bool solid, Notch notch_for, double *clearance, double *angle,
                 part *by, part_least *beam, part_least *big, double (&notches)[2][2]) {
    *clearance = rl.clearance;
    *angle = rl.theta * degrees_per_radian;
    *by = rl.by;
    if (!solid) return;
    *beam = {rl.beam.theta * degrees_per_radian, rl.beam.clearance, rl.beam.y};
    *big = {rl.big_end.theta * degrees_per_radian, rl.big_end.clearance, rl.big_end.y};
    const part_least *each[2] = {&rl.beam, &rl.big_end};
    for (int p = 0; p < 2; ++p) {
        notches[p][0] = notches[p][1] = 0;
        if (!(each[p]->clearance < margin)) continue;
        notch n = notch_for(p ? part::big_end : part::beam);
        notches[p][0] = n.depth, notches[p][1] = n.height;
    }
}

// The second side's columns where there is no offset: the first's mirror
// image, the crank angles about 360 degrees.
void mirror(csv_result *r) {
    r->least_angle_2 = 360 - r->least_angle, r->least_phi_2 = 0.0 - r->least_phi, r->least_clearance_2 = r->least_clearance;
    r->rod_clearance_2 = r->rod_clearance, r->rod_angle_2 = 360 - r->rod_angle, r->rod_part_2 = r->rod_part;
    r->beam_2 = {360 - r->beam.theta, r->beam.clearance, r->beam.y};
    r->big_end_2 = {360 - r->big_end.theta, r->big_end.clearance, r->big_end.y};
    std::memcpy(r->notch_2, r->notch, sizeof r->notch);
}

// A least beside which the true one may lie lower, said in the row's
// note: its numbers stand, as understated figures.
void understated_note(const crank &k, const offset &f, const outline *o, const rod_least *rl, csv_result *r) {
    reason m;
    double line[2] = {r->least_clearance, r->least_clearance_2};
    if (const char *why = understated(k, f, line, o, rl, &m)) note(r, "understated: ", why), r->understated = true;
}

// The least and the rod of an engine without offsets, for a row whose
// report is in.
void compute_plain(const crank &k, const outline *o, double margin, bool solid, csv_result *out) {
    csv_result &r = *out;
    turn t;
    reason m;
    if (const char *why = over_a_turn(k, &t, &m)) {
        note(&r, "no least clearance over a turn: ", why);
        return;
    }
    r.least = true;
    r.least_angle = t.theta * degrees_per_radian;
    r.least_phi = t.phi * degrees_per_radian;
    r.least_clearance = t.clearance;
    if (!o) return understated_note(k, {}, nullptr, nullptr, &r);
    if (const char *bad = bad_outline(k, *o, margin, &m)) return note(&r, "no least clearance of the rod's outline: ", bad);
    rod_least rl = least_rod(k, t, *o);
    if (const char *why = no_rod(rl)) return note(&r, "no least clearance of the rod's outline: ", why);
    understated_note(k, {}, o, &rl, &r);
    r.rod = true, r.solid = solid;
    rod_columns(rl, margin, solid, [&](part p) { return notch_of(k, *o, p, margin, rl.beam.theta); }, &r.rod_clearance, &r.rod_angle,
                &r.rod_part, &r.beam, &r.big_end, r.notch);
}

// The same with offsets: each side's.
void compute_offset(const crank &k, const offset &f, const outline *o, double margin, bool solid, csv_result *out) {
    csv_result &r = *out;
    reason m;
    if (const char *why = no_offset_turn(k, f, &m)) return note(&r, "no least clearance over a turn: ", why);
    offset_turn t = least_offset(k, f);
    double *angle[2] = {&r.least_angle, &r.least_angle_2}, *phi[2] = {&r.least_phi, &r.least_phi_2};
    double *clear[2] = {&r.least_clearance, &r.least_clearance_2};
    for (int side = 0; side < 2; ++side) {
        *angle[side] = t.side[side].theta * degrees_per_radian;
        *phi[side] = t.side[side].phi * degrees_per_radian;
        *clear[side] = t.side[side].clearance;
    }
    r.least = true;
    if (!o) return understated_note(k, f, nullptr, nullptr, &r);
    if (const char *bad = bad_outline(k, *o, margin, &m)) return note(&r, "no least clearance of the rod's outline: ", bad);
    rod_least rl[2] = {least_rod_offset(k, f, t, *o, 0), least_rod_offset(k, f, t, *o, 1)};
    for (const rod_least &x : rl)
        if (const char *why = no_rod(x)) return note(&r, "no least clearance of the rod's outline: ", why);
    understated_note(k, f, o, rl, &r);
    r.rod = true, r.solid = solid;
    rod_columns(rl[0], margin, solid, [&](part p) { return notch_offset(k, f, *o, p, margin, 0); }, &r.rod_clearance,
                &r.rod_angle, &r.rod_part, &r.beam, &r.big_end, r.notch);
    rod_columns(rl[1], margin, solid, [&](part p) { return notch_offset(k, f, *o, p, margin, 1); }, &r.rod_clearance_2,
                &r.rod_angle_2, &r.rod_part_2, &r.beam_2, &r.big_end_2, r.notch_2);
}

// csv_compute() into *out, which clear() has set.
void compute(const crank &k, const outline *o, double margin, bool solid, csv_result *out, const offset &f = {},
             bool sides = false) {
    csv_result &r = *out;
    r.dims = true;
    r.k = k;
    if (sides) r.offsets = f;
    worst w = solve(k, true);
    reason m;
    if (const char *why = unfit(k, w, &m)) {
        note(&r, "cannot compute: ", why);
        return;
    }
    r.report = true;
    // Every bit of phi, where the report's acos near 1 loses up to 7.5e-15.
    r.phi = w.phi;
    r.clearance = w.d23;
    if (has_offset(f)) compute_offset(k, f, o, margin, solid, out);
    else compute_plain(k, o, margin, solid, out);
    if (sides && !has_offset(f)) mirror(out);

}

}  // namespace

csv_result csv_compute(const crank &k, const outline *o, double margin, bool solid, const offset &f) {
    csv_result r;
    clear(&r);
    compute(k, o, margin, solid, &r, f, true);
    return r;
}

namespace {

// The band's columns' names, after the rod's.
template <class Add>
void band_header(const csv_columns &c, Add add) {
    auto each = [&](const bool *which, const char *before, const char *after) {
        for (int d = 0; d < DIMENS; ++d)
            if (which[d]) add(before), add(dimen_column[d]), add(after);
    };
    if (c.band) {
        add(c.offsets ? "worst_clearance,worst_part,worst_angle,worst_clearance_2,worst_part_2,worst_angle_2,"
                      : "worst_clearance,worst_part,worst_angle,");
        each(c.band_dim, "worst_", ",");
        each(c.band_dim, "share_", ",");
        add("linear_worst,rss,");
    }
    if (c.builds) add("builds_least,builds_mean,builds_sd,builds_short,");
    if (c.limits) {
        for (int d = 0; d < DIMENS; ++d)
            if (c.limit_dim[d]) add(dimen_column[d]), add("_low,"), add(dimen_column[d]), add("_high,");
        if (c.band)
            for (int d = 0; d < DIMENS; ++d)
                if (c.limit_dim[d]) add(dimen_column[d]), add("_band_low,"), add(dimen_column[d]), add("_band_high,");
    }
}

}  // namespace

size_t csv_header_for(const csv_columns &c, char *out) {
    char *o = out;
    auto add = [&](std::string_view piece) { o = put(o, piece); };
    add("length,radius,height,diameter,");
    if (c.offsets) add("pin_offset,crank_offset,");
    add("phi,clearance,least_angle,least_phi,least_clearance,");
    if (c.offsets) add("least_angle_2,least_phi_2,least_clearance_2,");
    if (c.rod) add(c.offsets ? "rod_clearance,rod_angle,rod_part,rod_clearance_2,rod_angle_2,rod_part_2," : "rod_clearance,rod_angle,rod_part,");
    if (c.solid) add(solid_columns);
    if (c.solid && c.offsets)
        add("beam_clearance_2,beam_angle_2,big_end_clearance_2,big_end_angle_2,beam_notch_depth_2,beam_notch_height_2,"
            "big_end_notch_depth_2,big_end_notch_height_2,");
    band_header(c, add);
    add("note");
    *o = 0;
    return static_cast<size_t>(o - out);
}

namespace {

// Numbers a row has written, and their texts: the solid's columns repeat
// the rod's least and its angle, from its nearer part, and the same
// double's text is copied, not written again.
struct written {
    double v[4];
    std::string_view text[4];
    int n;
};

char *put_once(char *o, double v, written *w) {
    for (int i = 0; i < w->n; ++i) {
        if (std::memcmp(&w->v[i], &v, sizeof v) != 0) continue;
        // Most are 16 to 24 bytes: two moves of 16, with no call.
        std::string_view t = w->text[i];
        if (t.size() < 16) return put(o, t);
        std::memcpy(o, t.data(), 16);
        std::memcpy(o + t.size() - 16, t.data() + t.size() - 16, 16);
        return o + t.size();
    }
    char *start = o;
    o = put(o, v);
    if (w->n < 4) w->v[w->n] = v, w->text[w->n++] = {start, static_cast<size_t>(o - start)};
    return o;
}

// The rod's columns of one side: clearance, angle and part, where angle,
// if any, is the least's own text, which the rod's angle often repeats.
char *rod_cells(char *o, bool rod, double clearance, double angle, part by, double least_angle, std::string_view least,
                written *w) {
    if (!rod) return put(o, ",,,");
    o = put_once(o, clearance, w);
    *o++ = ',';
    if (angle == least_angle && !least.empty()) {
        std::memmove(o, least.data(), least.size());
        o += least.size();
    } else {
        o = put_once(o, angle, w);
    }
    *o++ = ',';
    o = put(o, part_name(by));
    *o++ = ',';
    return o;
}

// The solid's columns of one side.
char *solid_cells(char *o, bool solid, const part_least &beam, const part_least &big, const double (&notches)[2][2],
                  written *w) {
    if (!solid) return put(o, ",,,,,,,,");
    const double each[] = {beam.clearance, beam.theta, big.clearance, big.theta};
    for (double v : each) o = put_once(o, v, w), *o++ = ',';
    // Most parts need no notch, and their 0 is written without the writer.
    for (double v : {notches[0][0], notches[0][1], notches[1][0], notches[1][1]}) {
        if (std::bit_cast<uint64_t>(v) == 0) *o++ = '0';
        else o = put(o, v);
        *o++ = ',';
    }
    return o;
}

// A band's cells: empty where the row's band could not be computed, or
// an end is none.
char *band_cells(char *o, const csv_result &r, const csv_columns &cols) {
    const csv_band &b = r.b;
    auto number = [&](bool there, double v) {
        if (there && v == v) o = put(o, v);
        *o++ = ',';
    };
    if (cols.band) {
        for (int side = 0; side < (cols.offsets ? 2 : 1); ++side) {
            number(r.band, b.worst[side]);
            if (r.band) o = put(o, piece_name[b.worst_part[side]]);
            *o++ = ',';
            number(r.band, b.worst_angle[side]);
        }
        for (int d = 0; d < DIMENS; ++d)
            if (cols.band_dim[d]) number(r.band, b.at[d]);
        for (int d = 0; d < DIMENS; ++d)
            if (cols.band_dim[d]) number(r.band, b.share[d]);
        number(r.band, b.linear);
        number(r.band, b.rss);
    }
    if (cols.builds)
        for (double v : {b.builds_least, b.builds_mean, b.builds_sd, b.builds_short}) number(r.builds, v);
    if (cols.limits) {
        for (int d = 0; d < DIMENS; ++d)
            if (cols.limit_dim[d]) number(r.limits, b.low[d]), number(r.limits, b.high[d]);
        if (cols.band)
            for (int d = 0; d < DIMENS; ++d)
                if (cols.limit_dim[d]) number(r.limits && r.band, b.band_low[d]), number(r.limits && r.band, b.band_high[d]);
    }
    return o;
}

}  // namespace

size_t csv_row(const csv_result &r, const csv_columns &cols, char *out) {
    char *o = out;
    const double dims[] = {r.k.length, r.k.radius, r.k.height, r.k.diameter};
    const double results[] = {r.phi, r.clearance, r.least_angle, r.least_phi, r.least_clearance};
    for (int i = 0; i < 4; ++i) {
        if (r.dims && !r.text[i].empty()) o = put(o, r.text[i]);
        else if (r.dims) o = put(o, dims[i]);
        *o++ = ',';
    }
    if (cols.offsets) {
        for (double v : {r.offsets.pin, r.offsets.crank}) {
            if (r.dims) o = put(o, v);
            *o++ = ',';
        }
    }
    const char *angle = nullptr, *angle_end = nullptr;  // least_angle's text, which the beam's angle repeats
    for (int i = 0; i < 5; ++i) {
        if (i == 2) angle = o;
        if (i < 2 ? r.report : r.least) o = put(o, results[i]);
        if (i == 2) angle_end = o;
        *o++ = ',';
    }
    std::string_view least(angle, r.least ? static_cast<size_t>(angle_end - angle) : 0);
    if (cols.offsets) {
        for (double v : {r.least_angle_2, r.least_phi_2, r.least_clearance_2}) {
            if (r.least) o = put(o, v);
            *o++ = ',';
        }
    }
    written first, second;  // only their first n are read
    first.n = second.n = 0;
    if (cols.rod) {
        o = rod_cells(o, r.rod, r.rod_clearance, r.rod_angle, r.rod_part, r.least_angle, least, &first);
        if (cols.offsets) o = rod_cells(o, r.rod, r.rod_clearance_2, r.rod_angle_2, r.rod_part_2, NAN, {}, &second);
    }
    if (cols.solid) {
        o = solid_cells(o, r.solid, r.beam, r.big_end, r.notch, &first);
        if (cols.offsets) o = solid_cells(o, r.solid, r.beam_2, r.big_end_2, r.notch_2, &second);
    }
    if (cols.band || cols.builds || cols.limits) o = band_cells(o, r, cols);
    if (r.note[0]) o = put_note(o, r.note);
    *o++ = '\r', *o++ = '\n';
    return static_cast<size_t>(o - out);
}

namespace {

// What one run of --csv reads and writes, line by line.
struct table {
    FILE *out;
    const csv_given *given;
    long number;           // of the line in hand
    bool started;          // the header is out
    csv_columns cols;      // the columns in it
    csv_layout layout;     // what each line holds, once the first has said
    bool seen;             // a line that is not blank or a comment has come
    bool stopped;          // no line past this one can be read as a table
    int status;
    size_t pending;        // bytes of rows not yet handed to out
    bool extra;            // a band's, the builds' or the limits' columns
    bool tabs;             // a spreadsheet's text export: tabs between the fields
    int utf16;             // 0 not yet known, 1 UTF-16 little-endian, 2 big-endian, 3 neither
    int odd = -1;          // a UTF-16 unit's first byte, read without its second
};

// Rows wait here, and go out in one write before each read and when the
// room runs short: a write per row would cost more than its numbers.
char pending[1 << 16];

void drain(table *t) {
    if (t->pending) std::fwrite(pending, 1, t->pending, t->out);
    t->pending = 0;
}

void header(table *t, const csv_columns &c) {
    t->started = true;
    t->cols = c;
    t->extra = c.band || c.builds || c.limits;
    char h[csv_header_most];
    size_t n = csv_header_for(c, h);
    if (sizeof pending - t->pending < n + 2) drain(t);
    std::memcpy(pending + t->pending, h, n);
    std::memcpy(pending + t->pending + n, "\r\n", 2);
    t->pending += n + 2;
}

void put_row(table *t, const csv_result &r) {
    if (r.note[0]) t->status = std::max(t->status, r.understated ? 3 : 1);
    if (sizeof pending - t->pending < csv_row_most) drain(t);
    t->pending += csv_row(r, t->cols, pending + t->pending);
}

// A row with a note alone, for a line that gives no engine.
void refuse(table *t, const char *why) {
    csv_result r;
    clear(&r);
    note(&r, "", why);
    put_row(t, r);
}

// A table exported with semicolons between its fields, as spreadsheets
// write them where the decimal mark is a comma: three or more on its first
// line, names or numbers.
bool semicolons(std::string_view s) {
    int n = 0;
    for (char ch : s) n += ch == ';';
    return n >= 3;
}

// The column of a dimension, and of its tolerance.
int column_of(int d) { return d < D_PIN_OFFSET ? d : d + 1; }
csv_column tol_column(int d) { return static_cast<csv_column>(first_tol + d); }

// Whether a table has dimension d: the four always, the rest by an option
// or a column.
bool present(const csv_given &g, const csv_layout &l, int d) {
    return d < D_ROD_WIDTH || g.dim_given[d] || l.has(static_cast<csv_column>(column_of(d)));
}

// The columns that the options and the first line's layout ask for.
csv_columns columns_for(const csv_given &g, const csv_layout &l) {
    bool solid = g.solid || l.has(csv_column::thickness) || l.has(csv_column::beam_thickness) ||
                 l.has(csv_column::rod_offset) || l.has(csv_column::margin);
    bool offsets = g.offset_given || l.has(csv_column::pin_offset) || l.has(csv_column::crank_offset);
    bool rod = g.rod || solid || l.has(csv_column::rod_width) || l.has(csv_column::big_end);
    csv_columns c{rod, solid, offsets, false, {}, g.builds > 0, g.limits, {}};
    for (int d = 0; d < DIMENS; ++d) {
        c.band_dim[d] = g.tol.on[d] || l.has(tol_column(d));
        c.band = c.band || c.band_dim[d];
        c.limit_dim[d] = g.limits && present(g, l, d);
    }
    return c;
}

// Whether a first line that is not the names of the columns holds a field
// that is no number, and so is a header all the same: why it cannot be
// read, in why, naming the dimensions it lacks and the names it has.
bool not_a_header(std::string_view s, char (&why)[160]) {
    cell c[2 * columns];
    int n = std::min(csv_cells(s, c, 2 * columns), 2 * columns);
    // Names, where most fields are no number: a line of numbers with a
    // slip in one ("150mm") is an engine, whose row says what is wrong.
    int words = 0, numbers = 0;
    for (int i = 0; i < n; ++i) words += !c[i].blank && !c[i].ok, numbers += c[i].ok;
    if (!(words > numbers)) return false;
    static constexpr const char *dims[4][2] = {{"length", nullptr}, {"radius", "stroke"}, {"height", nullptr}, {"diameter", "bore"}};
    auto is = [](std::string_view name, const char *want) {
        if (!want || name.size() != std::strlen(want)) return false;
        for (size_t i = 0; i < name.size(); ++i)
            if ((name[i] >= 'A' && name[i] <= 'Z' ? name[i] - 'A' + 'a' : name[i]) != want[i]) return false;
        return true;
    };
    char lacks[72] = "";
    for (int d = 0; d < 4; ++d) {
        bool found = false;
        for (int i = 0; i < n && !found; ++i) found = is(trim_blanks(c[i].text), dims[d][0]) || is(trim_blanks(c[i].text), dims[d][1]);
        if (found) continue;
        size_t k = std::strlen(lacks);
        std::snprintf(lacks + k, sizeof lacks - k, "%s%s%s%s", k ? ", " : "", dims[d][0], dims[d][1] ? " or " : "",
                      dims[d][1] ? dims[d][1] : "");
    }
    char first[48];
    cell_text(s, first);
    if (lacks[0])
        std::snprintf(why, sizeof why, "line 1 is a header without %.71s, which every row needs: '%.30s'", lacks, first);
    else
        std::snprintf(why, sizeof why, "line 1 is a header whose first four columns are not length, radius or stroke, height, "
                                       "diameter or bore, in order: '%.24s'", first);
    return true;
}

// The first line that is not blank or a comment: the names, or the first
// engine, whose count of fields sets the layout: six (or five) are the
// four dimensions and rod_width,big_end. False where it is the names, or
// the table cannot be read at all, which is then said.
bool first_line(table *t, std::string_view s, bool cut) {
    t->seen = true;
    char why[160];
    int names = cut ? 0 : csv_names(s, &t->layout, &why);
    if (names == 0) {
        cell c[2 * columns];
        int raw = cut ? 0 : csv_cells(s, c, 2 * columns), n = std::min(raw, 2 * columns);
        while (n > 4 && c[n - 1].blank) --n;
        t->layout = {raw == 6 || n == 5 ? 6 : 4, {}, false};
        for (int i = 0; i < t->layout.n; ++i) t->layout.at[i] = static_cast<csv_column>(i);
    }
    const csv_layout &l = t->layout;
    csv_columns want = columns_for(*t->given, l);
    if (!t->started) header(t, want);
    // Where the options put the header out before this line, columns that
    // it names cannot join it: what they would hold would go unsaid.
    if (names > 0 && ((want.solid && !t->cols.solid) || (want.offsets && !t->cols.offsets))) {
        std::snprintf(why, sizeof why, "line 1 names %s, whose columns the header lacks: give --%s as well",
                      want.offsets && !t->cols.offsets ? "an offset" : "the rod as a solid",
                      want.offsets && !t->cols.offsets ? "pin-offset 0" : "thickness 0");
        names = -1;
    }
    for (int d = 0; d < DIMENS && names > 0; ++d) {
        bool band = want.band_dim[d] && !t->cols.band_dim[d], limit = want.limit_dim[d] && t->cols.limits && !t->cols.limit_dim[d];
        if (!band && !limit) continue;
        std::snprintf(why, sizeof why, "line 1 names %s%s, whose columns the header lacks: give --%s as well",
                      band ? "tol_" : "", dimen_column[d],
                      band ? "tolerance with it" : dimen_option[d]);
        names = -1;
    }
    if (names < 0) {
        // A misspelt rod's column would give the plane's answer, silently:
        // the name it may mean goes to the terminal too.
        if (std::strstr(why, "; it may mean ")) std::fprintf(stderr, "clearance: %s\n", why);
        refuse(t, why);
        t->stopped = true;
        return false;
    }
    if (names == 0 && !cut && semicolons(s)) {
        std::fprintf(stderr, "clearance: the table uses ';' and decimal commas: export it with commas and points\n");
        t->status = 1;
        t->stopped = true;
        return false;
    }
    // UTF-16 without its byte-order mark: every other byte NUL.
    if (!cut && s.size() >= 2 && 3 * static_cast<size_t>(std::count(s.begin(), s.end(), '\0')) >= s.size()) {
        std::fprintf(stderr, "clearance: line 1 holds NUL bytes, as UTF-16 without its byte-order mark does: save the table "
                             "as CSV in UTF-8\n");
        t->status = 2;
        t->stopped = true;
        return false;
    }
    // A first line that is not all numbers is a header; one that does not
    // name the four dimensions first must not have its rows read by place.
    if (names == 0 && !cut && not_a_header(s, why)) {
        std::fprintf(stderr, "clearance: %s\n", why);
        t->status = 2;
        t->stopped = true;
        return false;
    }
    return names == 0;
}

// The row's engine from its cells' values v, by the layout, the command
// line's where a cell is blank (or left out, past the fourth); and whether
// it asks for the rod.
// The engine of a row: its dimensions, its outline and margin, whether it
// asks for the rod, and its offsets.
struct row_engine {
    crank k;
    outline o;
    double margin;
    bool rod;
    offset f;
    bool beam_own;
    bool beam_alone;  // the beam's thickness given, and not the big end's
    band t;  // the options' tolerances, and the row's own where its cells give them
};

// v: each cell's value, and down a tolerance cell's lower part (its value
// where it is the same either way).
void engine_of(const table *t, const double *v, const double *down, const bool *set, int n, row_engine *e) {
    const outline &g = t->given->body;
    const offset &f = t->given->offsets;
    double x[first_tol] = {0, 0, 0, 0, g.width, g.big_end, g.thickness, g.beam_thickness, g.offset, t->given->margin,
                           f.pin, f.crank};
    bool beam_own = t->given->beam_thickness, rod = t->given->rod, thick = t->given->dim_given[D_THICKNESS];
    if (t->extra) e->t = t->given->tol;  // only a band's rows read it
    // The four dimensions come first, in their order, and are never blank;
    // a stroke's column gives twice the crank radius.
    for (int i = 0; i < 4; ++i) x[i] = v[i] + 0.0;  // -0 as 0
    if (t->layout.stroke) x[1] = v[1] / 2 + 0.0;
    for (int i = 4; i < n; ++i) {
        int col = static_cast<int>(t->layout.at[i]);
        if (col >= first_tol) {
            int d = col - first_tol;
            if (set[i]) e->t.on[d] = true, e->t.up[d] = v[i] + 0.0, e->t.down[d] = down[i] + 0.0;
            continue;
        }
        rod = rod || col < static_cast<int>(csv_column::pin_offset);
        if (!set[i]) continue;
        x[col] = v[i] + 0.0;
        beam_own = beam_own || col == static_cast<int>(csv_column::beam_thickness);
        thick = thick || col == static_cast<int>(csv_column::thickness);
    }
    e->rod = rod;
    e->beam_own = beam_own;
    e->beam_alone = beam_own && !thick;
    // The beam's thickness is the big end's unless given, by a cell or an option.
    if (!beam_own) x[7] = x[6];
    e->k = {x[0], x[1], x[2], x[3]};
    e->o = {x[4], x[5], x[6], x[7], x[8]};
    e->margin = x[9];
    e->f = {x[10], x[11]};
}

// Why a line of cells gives no engine, or nullptr, with its engine then
// as engine_of() gives it: the line's own cells where they are not blank.
const char *read_cells(const table *t, std::string_view s, row_engine *e, std::string_view *text, char (&why)[160]) {
    const csv_layout &l = t->layout;
    cell c[2 * columns];
    int n = csv_cells(s, c, 2 * columns), used = std::min(n, 2 * columns);
    while (used > 4 && used > l.n && c[used - 1].blank) --used;  // blank cells past the last column
    // Past the four dimensions, blank cells alone, short of the layout's:
    // the four dimensions alone, as a trailing comma gives them.
    bool blanks = true;
    for (int i = 4; i < used && blanks; ++i) blanks = c[i].blank;
    if (used > 4 && used < l.n && blanks) used = 4;
    if (used != 4 && used != l.n) {
        std::snprintf(why, sizeof why, "line %ld holds %d field%s; %s expected", t->number, n, n == 1 ? "" : "s",
                      l.n == 4 ? "the four dimensions are" : l.named ? "the header's columns are" : "4 or 6 fields are");
        return why;
    }
    double v[2 * columns], down[2 * columns];
    bool set[2 * columns];
    for (int i = 0; i < used; ++i) {
        int col = static_cast<int>(l.at[i]);
        set[i] = !(c[i].blank && col >= 4);
        if (set[i] && col >= first_tol) {
            if (!tolerance_value(trim_blanks(c[i].text), &v[i], &down[i])) {
                char cell_of[48];
                cell_text(c[i].text, cell_of);
                std::snprintf(why, sizeof why, "line %ld: %s '%s' is not a tolerance, T or +U/-L of 0 or more", t->number,
                              column_names[col], cell_of);
                return why;
            }
            continue;
        }
        if (set[i] && c[i].text.size() >= 512) {
            std::snprintf(why, sizeof why, "line %ld: field %d is %zu characters long; a number has 511 at most", t->number,
                          i + 1, c[i].text.size());
            return why;
        }
        if (set[i] && !c[i].ok) {
            char cell_of[48];
            cell_text(c[i].text, cell_of);
            // A decimal comma, which quotes kept from cutting the field:
            // the table's export, to mend there.
            const char *hint = std::strchr(cell_of, ',') ? "; export the table with a point for the decimal mark" : "";
            if (l.named)
                std::snprintf(why, sizeof why, "line %ld: %s '%s' is not a finite number%s", t->number, column_names[col],
                              cell_of, hint);
            else
                std::snprintf(why, sizeof why, "line %ld: field %d '%s' is not a finite number%s", t->number, i + 1,
                              cell_of, hint);
            return why;
        }
        v[i] = down[i] = c[i].v;
        if (col < 4) text[col] = c[i].echo;
    }
    engine_of(t, v, down, set, used, e);
    return nullptr;
}

// The ends of a range as a row gives them: NaN for none.
void ends_of(const range &r, double *lo, double *hi) {
    auto at = [](const range_end &e) { return e.kind == end_kind::none ? NAN : e.at; };
    *lo = r.holds || r.below ? at(r.lo) : NAN;
    *hi = r.holds || r.above ? at(r.hi) : NAN;
}

// A row's band, builds and limits, for an engine whose least is in; a
// note where the band cannot be computed.
void compute_band(const table *t, const row_engine &e, csv_result *r) {
    const csv_columns &c = t->cols;
    const csv_given &g = *t->given;
    build x0{e.k, e.o, e.f};
    asked a{e.rod, c.solid, c.offsets, g.width || t->layout.has(csv_column::rod_width),
            g.big_end || t->layout.has(csv_column::big_end), e.beam_own};
    reason m;
    for (int d = 0; d < DIMENS; ++d)
        if (e.t.on[d] && !present(g, t->layout, d)) {
            say(&m, "%s has a tolerance, but no %s is given", dimen_column[d], dimen_column[d]);
            return note(r, "no worst over the band: ", m.text);
        }
    leasts l;
    if (const char *why = leasts_of(x0, a, &l, &m)) return note(r, "no worst over the band: ", why);
    csv_band &b = r->b;
    if (c.band) {
        if (const char *why = no_band(x0, a, e.t, &m)) return note(r, "no worst over the band: ", why);
        band_worst w = worst_over(x0, a, e.t, l);
        for (int side = 0; side < w.sides; ++side) {
            b.worst[side] = INFINITY;
            for (int p = 0; p < PIECES; ++p)
                if (has(a, p) && w.at[p][side].clearance < b.worst[side])
                    b.worst[side] = w.at[p][side].clearance, b.worst_part[side] = p,
                    b.worst_angle[side] = w.at[p][side].theta * degrees_per_radian;
        }
        const part_worst &pw = w.at[w.worst.piece][w.worst.side];
        double sum = 0, squares = 0;
        for (int d = 0; d < DIMENS; ++d) {
            b.at[d] = get(pw.at, d);
            b.share[d] = e.t.on[d] ? share(pw, e.t, d) : 0;
            sum += b.share[d], squares += b.share[d] * b.share[d];
        }
        b.linear = pw.nominal - sum, b.rss = std::sqrt(squares);
        r->band = true;
    }
    if (c.builds) {
        builds_stats st = random_builds(x0, a, e.t, g.builds, g.seed, g.how, e.margin);
        b.builds_least = st.least, b.builds_mean = st.mean, b.builds_sd = st.sd;
        b.builds_short = static_cast<double>(st.short_of) / static_cast<double>(st.n);
        r->builds = true;
    }
    if (c.limits) {
        for (int d = 0; d < DIMENS; ++d) {
            if (!c.limit_dim[d]) continue;
            ends_of(limit_of(x0, a, d, e.margin, nullptr), &b.low[d], &b.high[d]);
            if (c.band) ends_of(limit_of(x0, a, d, e.margin, &e.t), &b.band_low[d], &b.band_high[d]);
        }
        r->limits = true;
    }
}

// One line, its line end taken off, or one too long to be an engine (cut).
void take_line(table *t, std::string_view s, bool cut) {
    ++t->number;
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
    cut = cut || s.size() > csv_line_most;
    // A spreadsheet's byte-order mark before the first line.
    if (t->number == 1 && s.starts_with("\xEF\xBB\xBF")) s.remove_prefix(3);
    std::string_view bare = trim_blanks(s);
    if (!cut && (bare.empty() || bare.front() == '#')) return;
    if (!t->seen && !first_line(t, s, cut)) return;
    // Most lines are numbers alone, read in one pass.
    double v[2 * columns];
    std::string_view text[4];
    int fields = cut ? 0 : read_numbers(s, v, 2 * columns, text, s.data() + s.size() + 8);
    csv_result r;
    clear(&r);
    row_engine e;
    char why[160];
    const char *bad = nullptr;
    if (cut) {
        std::snprintf(why, sizeof why, "line %ld is longer than %zu bytes", t->number, csv_line_most);
        bad = why;
    } else if (fields == 4 && !t->given->rod && !t->given->offset_given && !t->extra && !t->layout.stroke) {
        compute({v[0], v[1], v[2], v[3]}, nullptr, 0, false, &r);
        for (int i = 0; i < 4; ++i) r.text[i] = text[i];
        put_row(t, r);
        return;
    } else if (fields == 4 || (fields > 4 && fields == t->layout.n)) {
        static constexpr bool all[2 * columns] = {true, true, true, true, true, true, true, true, true, true, true, true,
                                                  true, true, true, true, true, true, true, true, true, true, true, true};
        engine_of(t, v, v, all, fields, &e);
        // A tolerance is 0 or more, as its cell's text would be read.
        for (int d = 0; d < DIMENS && !bad && t->extra; ++d)
            if (e.t.on[d] && !(e.t.up[d] >= 0)) {
                std::snprintf(why, sizeof why, "line %ld: %s is not a tolerance, T or +U/-L of 0 or more", t->number,
                              column_names[first_tol + d]);
                bad = why;
            }
    } else {
        for (std::string_view &x : text) x = {};
        bad = read_cells(t, s, &e, text, why);
    }
    if (!bad && e.rod && e.beam_alone) {
        std::snprintf(why, sizeof why, "line %ld: beam_thickness is given without thickness, the big end's across its bolt heads, "
                      "which the beam's does not give", t->number);
        bad = why;
    }
    if (bad) {
        note(&r, "", bad);
    } else {
        compute(e.k, e.rod ? &e.o : nullptr, e.margin, t->cols.solid, &r, e.f, t->cols.offsets);
        for (int i = 0; i < 4; ++i) r.text[i] = text[i];
        if (t->layout.stroke) r.text[1] = {};  // the stroke's text is not the radius's
        if (t->extra && r.least && (r.rod || !e.rod)) compute_band(t, e, &r);
    }
    put_row(t, r);
}

}  // namespace

namespace {

// The n bytes read at p as the table's text: where it opens with UTF-16's
// byte-order mark (a spreadsheet's "Unicode text"), each unit of two bytes
// as one, a character past ASCII as '?', which no number holds; returns
// how many bytes are left at p, never more than were read.
size_t from_utf16(table *t, char *p, size_t n) {
    auto byte = [](char c) { return static_cast<unsigned char>(c); };
    size_t at = 0;
    if (t->utf16 == 0) {
        // The mark is the first read's first two bytes; a first read of one
        // byte alone, which no spreadsheet's file gives, is no mark.
        t->utf16 = n < 2 ? 3 : byte(p[0]) == 0xff && byte(p[1]) == 0xfe ? 1 : byte(p[0]) == 0xfe && byte(p[1]) == 0xff ? 2 : 3;
        if (t->utf16 == 3) return n;
        at = 2;
    }
    size_t out = 0;
    for (; at < n; ++at) {
        if (t->odd < 0) {
            t->odd = byte(p[at]);
            continue;
        }
        unsigned unit = t->utf16 == 1 ? static_cast<unsigned>(t->odd) | byte(p[at]) << 8 : static_cast<unsigned>(t->odd) << 8 | byte(p[at]);
        p[out++] = unit < 0x80 ? static_cast<char>(unit) : '?';
        t->odd = -1;
    }
    return out;
}

// A table its spreadsheet wrote with tabs between the fields, its text
// export: its first line that is not blank or a comment has tabs and no
// comma. Each of its lines is then read with commas for its tabs.
void tabs_as_commas(table *t, char *line, const char *end) {
    if (!t->seen && !t->tabs) {
        std::string_view s = trim_blanks(std::string_view(line, static_cast<size_t>(end - line)));
        if (s.empty() || s.front() == '#') return;
        t->tabs = std::memchr(line, '\t', static_cast<size_t>(end - line)) && !std::memchr(line, ',', static_cast<size_t>(end - line));
    }
    if (!t->tabs) return;
    for (char *p = line; p < end; ++p)
        if (*p == '\t') *p = ',';
}

}  // namespace

csv_given csv_given_of(const options &o) {
    csv_given g{o.body, o.margin, o.rod, o.solid, o.beam_thickness_given, o.offsets, o.offset_given, o.width_given,
                o.big_end_given, {}, o.tol, o.builds, o.seed, o.how, o.limits};
    std::memcpy(g.dim_given, o.dim_given, sizeof g.dim_given);
    return g;
}

int csv_run(int in, FILE *out, const csv_given &given) {
#ifdef _WIN32
    // Bytes as they are: CR LF is read as it comes, and written as RFC 4180 has it.
    _setmode(in, _O_BINARY);
    _setmode(_fileno(out), _O_BINARY);
#endif
    table t{};
    t.out = out, t.given = &given;
    // The columns the options ask for are there from the first line on.
    if (given.rod || given.offset_given) header(&t, columns_for(given, csv_layout{}));
    // The longest line, its CR and its LF: the limit is the same for both
    // line ends.
    // Eight bytes past it may be read as one word with a line's last
    // field, and are never part of a line.
    constexpr size_t room = csv_line_most + 2;
    static char buf[room + 8];
    size_t have = 0, start = 0;
    bool too_long = false;
    // A failed write is seen where the rows go out, before each read: the
    // lines left in hand before it cost no more than their rows.
    while (true) {
        const char *nl = static_cast<const char *>(std::memchr(buf + start, '\n', have - start));
        if (nl && t.stopped) break;
        if (nl) {
            if (t.tabs || !t.seen) tabs_as_commas(&t, buf + start, nl);
            take_line(&t, std::string_view(buf + start, static_cast<size_t>(nl - buf) - start), too_long);
            too_long = false;
            start = static_cast<size_t>(nl - buf) + 1;
            continue;
        }
        // No whole line left: keep the part, and read more once the rows
        // so far are out, so that a filter's reader gets them before this
        // one waits.
        std::memmove(buf, buf + start, have - start);
        have -= start;
        start = 0;
        if (have == room) too_long = true, have = 0;
        drain(&t);
        std::fflush(out);
        if (std::ferror(out)) break;
#ifdef _WIN32
        int n = _read(in, buf + have, static_cast<unsigned>(room - have));
#else
        ssize_t n = read(in, buf + have, room - have);
        if (n < 0 && errno == EINTR) continue;
#endif
        if (n > 0) {
            have += t.utf16 == 3 ? static_cast<size_t>(n) : from_utf16(&t, buf + have, static_cast<size_t>(n));
            continue;
        }
        if (n < 0) {
            // Not the end: the line in hand may be cut short, and gives no row.
            int cause = errno;
            if (!t.started) header(&t, {false, false, false});
            drain(&t);
            std::fflush(out);
            std::fprintf(stderr, "clearance: cannot read standard input: %s\n", std::strerror(cause));
            return 1;
        }
        if ((too_long || have) && !t.stopped) {
            tabs_as_commas(&t, buf, buf + have);
            take_line(&t, std::string_view(buf, have), too_long);
        }
        break;
    }
    if (!t.started) header(&t, {false, false, false});
    drain(&t);
    return t.status;
}
