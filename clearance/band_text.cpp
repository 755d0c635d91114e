// The band's sections of the output: each part's worst build, what each
// dimension costs it, the random builds, and the limits of each
// dimension.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "sink.h"
#include "writers.h"

namespace {

// Writes a band_view out as text into one sink over the caller's buffer. band_section() drives it:
// the worst builds, the verdict on the margin and the share tables where the view has sides, then
// the random builds and the two sets of limits, where their pointers are set. The clearances
// arrive ready in the view; only shares, their sums and changes of unit are worked out here.
// Dimensions pass through name_of() and shown(), so that a crank radius given as a stroke reads as
// a stroke throughout.
constexpr double degrees = degrees_per_radian;

// A dimension as the user named it: the stroke where the stroke was given.
bool as_stroke(const band_view &v, int d) { return d == D_RADIUS && v.stroke; }
const char *name_of(const band_view &v, int d) { return as_stroke(v, d) ? "stroke" : dimen_option[d]; }
// Serves values and tolerances alike: a radius of 44.25 +-0.05 reads as a stroke of 88.5 +-0.1. A
// rate per unit goes the other way, and shares_table() halves it.
double shown(const band_view &v, int d, double x) { return as_stroke(v, d) ? 2 * x : x; }

// The name must start with a letter from a to z, as the shift to upper case is plain arithmetic,
// and must not be empty, or name + 1 would step past its end.
void capital(sink *s, const char *name) {
    char first[2] = {static_cast<char>(name[0] - 'a' + 'A'), 0};
    add(s, first);
    add(s, name + 1);
}

// "+0.1000/-0.3000", or "+-0.0500" where both are the same.
void tolerance(sink *s, const band_view &v, int d) {
    // Both parts are magnitudes, the lower one too: its minus sign comes from the text, not from
    // the value.
    double up = shown(v, d, v.t.up[d]), down = shown(v, d, v.t.down[d]);
    add(s, up == down ? "+-" : "+");
    value(s, up);
    if (up == down) return;
    add(s, "/-");
    value(s, down);
}

void side_heading(sink *s, const band_worst &w, int side) {
    // With one side there is nothing to tell apart, so the parts follow without a heading.
    if (w.sides < 2) return;
    add(s, side ? "On the side met from 180 to 360 deg:\n" : "On the side met from 0 to 180 deg:\n");
}

// Each dimension with a tolerance, named, then what of it what writes:
// "length 144.7500, stroke 88.5000".
template <class What>
void each_toleranced(sink *s, const band_view &v, What what) {
    // The separator goes before each entry but the first one written, which need not be dimension
    // 0, since dimensions without a tolerance are skipped.
    bool first = true;
    for (int d = 0; d < DIMENS; ++d) {
        if (!v.t.on[d]) continue;
        add(s, first ? "" : ", ");
        first = false;
        add(s, name_of(v, d));
        add(s, " ");
        what(d);
    }
}

void worst_lines(sink *s, const band_view &v) {
    add(s, "\nOver the band of tolerances: ");
    each_toleranced(s, v, [&](int d) { tolerance(s, v, d); });
    add(s, "\nEach part's least clearance over every build within it:\n");
    for (int side = 0; side < v.w.sides; ++side) {
        side_heading(s, v.w, side);
        for (int p = 0; p < PIECES; ++p) {
            if (!has(v.a, p)) continue;
            const part_worst &w = v.w.at[p][side];
            capital(s, piece_name[p]);
            add(s, ": ");
            value(s, w.clearance);
            add(s, " at crank angle ");
            value(s, w.theta * degrees);
            add(s, " deg, in the build with ");
            // Only the toleranced dimensions are named, each at its value in this part's own worst
            // build, so two parts may show different builds.
            each_toleranced(s, v, [&](int d) { value(s, shown(v, d, get(w.at, d))); });
            add(s, w.searched ? ";\n  not monotone over the band, so found by a search of it\n" : "\n");
        }
    }
}

// Whether every build keeps the margin, or how far the worst is short.
void margin_words(sink *s, const band_view &v) {
    const overall &o = v.w.worst;
    const char *part = piece_name[o.piece];
    // Stays empty for a single side, so the sentences below can add it regardless. The longest
    // text is 37 characters and its end.
    char where[48] = "";
    if (v.w.sides > 1) std::snprintf(where, sizeof where, ", on the side met from %s deg", o.side ? "180 to 360" : "0 to 180");
    if (!v.margin_given) {
        // A clearance of exactly 0 counts as clearing, not as a strike.
        if (o.clearance < 0) {
            add(s, "Some builds strike: the worst, the ");
            add(s, part);
            add(s, "'s");
            add(s, where);
            add(s, ", by ");
            value(s, -o.clearance);
            add(s, ".\n");
        } else {
            add(s, "Every build clears.\n");
        }
        return;
    }
    // Meeting the margin exactly keeps it, with 0 to spare. With a margin of 2, a worst of 2.5 has
    // 0.5 to spare and one of 1.5 is short by 0.5.
    if (o.clearance >= v.margin) {
        add(s, "Every build keeps the margin of ");
        value(s, v.margin);
        add(s, ": the worst, the ");
        add(s, part);
        add(s, "'s");
        add(s, where);
        add(s, ", has ");
        value(s, o.clearance - v.margin);
        add(s, " to spare.\n");
        return;
    }
    add(s, "Not every build keeps the margin of ");
    value(s, v.margin);
    add(s, ": the worst, the ");
    add(s, part);
    add(s, "'s");
    add(s, where);
    add(s, ", is short of it by ");
    value(s, v.margin - o.clearance);
    add(s, ".\n");
}

// The rates and shares of one part on one side, largest share first.
void shares_table(sink *s, const band_view &v, int p, int side) {
    const part_worst &w = v.w.at[p][side];
    int order[DIMENS], n = 0;
    for (int d = 0; d < DIMENS; ++d)
        if (v.t.on[d]) order[n++] = d;
    // Largest share first, ties in the options' order: an insertion sort,
    // for std::stable_sort would bring the heap and its exceptions.
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && share(w, v.t, order[j]) > share(w, v.t, order[j - 1]); --j) std::swap(order[j], order[j - 1]);
    add(s, "What each dimension costs the ");
    add(s, piece_name[p]);
    // Side 1 exists only beside side 0, so only side 0 has to ask whether there are two.
    add(s, side ? " on the side met from 180 to 360 deg" : v.w.sides > 1 ? " on the side met from 0 to 180 deg" : "");
    add(s, ", from its least of ");
    value(s, w.nominal);
    add(s, w.exact ? ":\n" : " (rates by differences):\n");
    add(s, "  dimension       tolerance            rate        share\n");
    double sum = 0, squares = 0;
    for (int i = 0; i < n; ++i) {
        int d = order[i];
        // One unit of stroke is half a unit of radius, so a rate of 0.8 by radius is 0.4 by
        // stroke. The share is an amount of clearance and is the same under either name.
        double sh = share(w, v.t, d), rate = as_stroke(v, d) ? w.rate[d] / 2 : w.rate[d];
        // Shares of 0.3 and 0.4 give a sum of 0.7 and a root sum of squares of 0.5: a least of 2
        // then ends as 1.3 in the linear worst case and 1.5 by the other.
        sum += sh, squares += sh * sh;
        char line[1400], tol[400], r[400], c[400];
        // The tolerance gets a sink of its own so that its one or two numbers can be padded as a
        // single column. The line's 1400 bytes hold all three 400-byte texts and the name.
        sink t{tol, sizeof tol, 0};
        tolerance(&t, v, d);
        done(&t);
        value_text(rate, r, sizeof r);
        value_text(sh, c, sizeof c);
        std::snprintf(line, sizeof line, "  %-15s %-18s %10s %12s\n", name_of(v, d), tol, r, c);
        add(s, line);
    }
    add(s, "Linear worst case ");
    value(s, w.nominal - sum);
    add(s, " (the least less the sum of the shares, ");
    value(s, sum);
    add(s, ")\nRoot sum of squares ");
    value(s, std::sqrt(squares));
    add(s, ": the least less it, ");
    value(s, w.nominal - std::sqrt(squares));
    add(s, "\n");
}

// Needs v.builds set, which band_section() checks, and at least one build, since the percentage
// divides by b.n.
void builds_lines(sink *s, const band_view &v) {
    const builds_stats &b = *v.builds;
    char line[256];
    std::snprintf(line, sizeof line, "\n%ld random builds within the band, each dimension %s (seed %llu):\n", b.n,
                  v.how == spread::uniform ? "uniform over its tolerance" : "normal with its tolerance as 3 sigma",
                  static_cast<unsigned long long>(v.seed));
    add(s, line);
    add(s, "Least seen ");
    value(s, b.least);
    add(s, ", mean ");
    value(s, b.mean);
    add(s, ", standard deviation ");
    value(s, b.sd);
    // 25 short out of 10000 reads as 0.2500 %.
    std::snprintf(line, sizeof line, "\n%ld of %ld (%.4f %%) ", b.short_of, b.n, 100.0 * static_cast<double>(b.short_of) / static_cast<double>(b.n));
    add(s, line);
    if (v.margin_given) {
        add(s, "fall short of the margin of ");
        value(s, v.margin);
        add(s, ".\n");
    } else {
        add(s, "strike.\n");
    }
}

// A reason as an end's words: "the crank radius must be above 0", its
// value past the end left out.
void why_words(sink *s, const reason &r) {
    // Depends on the wording of the reasons: everything from the first ", not " is dropped, and a
    // text without it is written whole.
    const char *cut = std::strstr(r.text, ", not ");
    add(s, r.text, cut ? static_cast<size_t>(cut - r.text) : std::strlen(r.text));
}

// An end of a range, and what sets it.
void end_words(sink *s, const band_view &v, int d, const range_end &e) {
    value(s, shown(v, d, e.at));
    add(s, " (");
    if (e.kind == end_kind::margin) add(s, v.margin_given ? "the margin is lost past it" : "it strikes past it");
    else if (e.kind == end_kind::mechanism) why_words(s, e.why);
    else add(s, "and on, as far as 1,024 times the engine's size");
    add(s, ")");
}

// Writes one interval where the dimension's given value holds, and otherwise what lies on either
// side of that value.
void range_lines(sink *s, const band_view &v, int d, const range &r) {
    add(s, "  ");
    add(s, name_of(v, d));
    add(s, " ");
    value(s, shown(v, d, get(v.nominal, d)));
    const char *holds = v.margin_given ? "keeps it" : "clears", *short_of = v.margin_given ? "short of it" : "strikes";
    if (r.holds) {
        add(s, ": ");
        add(s, holds);
        add(s, " from ");
        end_words(s, v, d, r.lo);
        add(s, "\n    to ");
        end_words(s, v, d, r.hi);
        add(s, "\n");
        return;
    }
    add(s, ": ");
    add(s, short_of);
    add(s, "\n");
    for (int below = 1; below >= 0; --below) {
        bool there = below ? r.below : r.above;
        // Near is the end closer to the given value. If 100 fails but 60 to 80 and 130 to 150
        // hold, lo_far is 60, lo 80, hi 130 and hi_far 150.
        const range_end &near = below ? r.lo : r.hi, &far = below ? r.lo_far : r.hi_far;
        add(s, below ? "    below: " : "    above: ");
        if (there) {
            add(s, holds);
            add(s, " from ");
            // The smaller end is written first on both sides, so far and near swap places between
            // below and above.
            end_words(s, v, d, below ? far : near);
            add(s, " to ");
            end_words(s, v, d, below ? near : far);
        } else {
            add(s, short_of);
            add(s, " all the way to ");
            // With no interval on this side, the near end tells how far the failure reaches.
            end_words(s, v, d, near);
        }
        add(s, "\n");
    }
}

// The array is indexed by dimension, and only entries marked in limit_of are read. in_band changes
// the heading alone, so it must match the limits passed.
void limits_lines(sink *s, const band_view &v, const range *limits, bool in_band) {
    if (v.margin_given) {
        add(s, "\nWhere the margin of ");
        value(s, v.margin);
        add(s, " holds");
    } else {
        add(s, "\nWhere the rod clears");
    }
    add(s, in_band ? " in every build of the other dimensions' band, each dimension alone:\n"
                   : ", each dimension alone, the others as given:\n");
    for (int d = 0; d < DIMENS; ++d)
        if (v.limit_of[d]) range_lines(s, v, d, limits[d]);
}

}  // namespace

size_t band_section(const band_view &v, char *out, size_t cap) {
    sink s{out, cap, 0};
    // Without sides there is no worst build to speak of, so the verdict and the tables are left
    // out with it.
    if (v.w.sides) {
        worst_lines(&s, v);
        margin_words(&s, v);
        add(&s, "\n");
        for (int side = 0; side < v.w.sides; ++side)
            for (int p = 0; p < PIECES; ++p)
                if (has(v.a, p)) shares_table(&s, v, p, side);
    }
    if (v.builds) builds_lines(&s, v);
    if (v.limits) limits_lines(&s, v, v.limits, false);
    if (v.band_limits) limits_lines(&s, v, v.band_limits, true);
    return done(&s);
}
