// Tolerances: every build of an engine whose dimensions lie within them.
// The worst build of each part, what each dimension costs it, random
// builds, and how far each dimension can go before the margin is lost.
#ifndef CLEARANCE_BAND_H
#define CLEARANCE_BAND_H

#include <cstdint>
#include <string_view>

#include "geometry.h"

// The dimensions a tolerance can move, in the order of the options.
enum dimen : unsigned char {
    D_LENGTH, D_RADIUS, D_HEIGHT, D_DIAMETER, D_ROD_WIDTH, D_BIG_END, D_THICKNESS, D_BEAM_THICKNESS, D_ROD_OFFSET,
    D_PIN_OFFSET, D_CRANK_OFFSET, DIMENS
};

// Each one's long option's name ("rod-width"), and its CSV column's
// ("rod_width").
extern const char *const dimen_option[DIMENS];
extern const char *const dimen_column[DIMENS];

// Everything a tolerance moves: the engine, its rod and its offsets.
struct build {
    crank k;
    outline o;
    offset f;
};

// What was asked for, which decides the parts and how a build is made:
// the centerline always; the beam with its width or its own thickness, the
// big end with its radius or the rod's thickness.
struct asked {
    bool rod, solid, offsets;
    bool beam, big_end;  // the parts given
    bool beam_own;       // the beam's thickness given; else it is the big end's
};

double get(const build &b, int d);
// Sets dimension d; the rod's thickness moves the beam's with it where
// the beam has none of its own.
void set(build *b, const asked &a, int d, double v);

// The parts whose least a band reports.
enum piece : unsigned char { P_LINE, P_BEAM, P_BIG_END, PIECES };
extern const char *const piece_name[PIECES];  // "centerline", "beam", "big end"
bool has(const asked &a, int p);

// A tolerance band: how far above and below its value each dimension may
// lie, 0 where it has no tolerance. The radius's, where the stroke's was
// given, is half of it.
struct band {
    double up[DIMENS], down[DIMENS];
    bool on[DIMENS];     // given a tolerance, even of 0
    bool stroke;         // the radius's given as the stroke's
    int count() const {
        int n = 0;
        for (bool b : on) n += b;
        return n;
    }
};

// Reads one entry's value, "0.05" (plus or minus) or "+0.1/-0.3", into
// *up and *down; false for any other text, a negative part or one not
// finite.
bool tolerance_value(std::string_view text, double *up, double *down);

// Reads a --tolerance SPEC, "NAME=T,NAME=+U/-L,...", into *b (which may
// hold earlier entries); false, with one line of why in *why naming the
// entry: an unknown name, a bad value, a name given twice (stroke and
// radius are one).
bool tolerance_spec(const char *spec, band *b, char (&why)[256]);

// ---- one build ----

// Each part's least over a turn, on each side, crank angles in radians.
struct leasts {
    int sides;  // 1 without offsets (the other side is its mirror), else 2
    part_least at[PIECES][2];
    double from[3], to[3];  // the crossing's spans, for the least's that lie at their ends
    int spans;
};

// The leasts of a build, by the functions that a single run calls, so
// that a build run alone gives the same bits; or why there are none.
const char *leasts_of(const build &b, const asked &a, leasts *l, reason *m);

// Why a build cannot be computed, or nullptr, without computing it: the
// checks leasts_of() makes before it searches.
const char *no_build(const build &b, const asked &a, reason *m);

// The least over the parts given and the sides, and which it is.
struct overall {
    double clearance;
    int piece, side;
};
overall least_of(const leasts &l, const asked &a);

// The rate of a part's least on a side by each dimension, at the least's
// own crank angle and place on the edge: the derivatives of its clearance
// there, by the geometry (where the least lies at an end of the crossing
// or at a part's face, that end or face moves with the dimensions too).
// False where the clearance there does not come out as the least did, and
// the rates are differences of whole leasts instead.
bool rates_of(const build &b, const asked &a, const leasts &l, int p, int side, double (&g)[DIMENS]);

// ---- the band ----

// A part's clearance at crank angle theta over the band, from its
// clearance there against the edge point at y (the nominal build's
// nearest): at the corner its rates there point to for the least (*lo),
// and at the opposite corner for the greatest (*hi). For a picture: the
// edge point is held where a solid's moves with the build, which is of
// the second order.
void band_at(const build &x0, const asked &a, const band &t, int p, int side, double theta, double y, double *lo,
             double *hi);

// The worst build of one part on one side.
struct part_worst {
    double clearance;  // the least over the band
    double theta;      // its crank angle, radians
    double y;          // its place along the crank pin
    build at;          // the build
    bool searched;     // the least is not monotone in each dimension over the band: found by a search of it
    bool exact;        // the rates came from the geometry
    double rate[DIMENS];  // at the nominal build
    double nominal;       // the nominal least
};

struct band_worst {
    part_worst at[PIECES][2];
    int sides;
    overall worst;  // the least of them
};

// Why the band holds a build that cannot be computed, naming the corner,
// or nullptr: a corner where the crank cannot turn, a face passes the
// wall, the rod does not cross the bottom. Every such condition is
// monotone in each dimension, so the corners decide.
const char *no_band(const build &nominal, const asked &a, const band &t, reason *m);

// The worst build of every part given over the band, from the nominal
// build's leasts.
band_worst worst_over(const build &nominal, const asked &a, const band &t, const leasts &l);

// A part's share of its least's loss: its rate times the tolerance on the
// side that lowers the clearance.
double share(const part_worst &w, const band &t, int d);

// ---- random builds ----

enum class spread { uniform, normal };

// N builds drawn inside the band: the least seen, the mean and standard
// deviation of the least, and how many fall short of the margin (strike,
// with none). The draws are the same on every platform for a seed.
struct builds_stats {
    long n, short_of;
    double least, mean, sd;
    build least_at;
};
builds_stats random_builds(const build &nominal, const asked &a, const band &t, long n, uint64_t seed, spread how,
                           double margin);

// The generator: xoshiro256** from splitmix64, and the draws from it.
struct rng {
    uint64_t s[4];
};
rng seeded(uint64_t seed);
uint64_t next(rng *g);
double uniform(rng *g);                 // in [0, 1)
double normal_within_3(rng *g);         // N(0, 1), drawn again outside [-3, 3]

// ---- limits ----

// One end of a range over which the margin holds.
enum class end_kind { margin, mechanism, none };
struct range_end {
    end_kind kind;
    double at;         // the value there
    reason why;        // for a mechanism's end, what it is
};
// The range of one dimension, the others as given, where the margin holds:
// the one that holds the nominal value, or where it falls short there,
// the nearest on each side (below: its upper part; above: its lower).
struct range {
    bool holds;         // at the nominal value
    bool below, above;  // where short: a range below, above
    range_end lo, hi;   // holding: its ends; short: below's upper end (lo), above's lower end (hi)
    range_end lo_far, hi_far;  // short: the other end of the range below, and of the range above
};
// With a band (or nullptr): where the margin holds in every build of the
// other dimensions' band.
range limit_of(const build &nominal, const asked &a, int d, double margin, const band *t);

#endif
