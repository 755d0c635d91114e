// CONNECTING ROD CLEARANCE: four dimensions in, the report with the rod
// square to the crank out, and with --turn the least clearance over a
// whole turn of the crank. Dimensions come from the dialogue, from
// options, or, with --csv, a table of engines on standard input.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define dup _dup
#define fileno _fileno
#else
#include <unistd.h>
#endif

#include "args.h"
#include "geometry.h"
#include "prompt.h"
#include "writers.h"

namespace {

// What --help writes.
const char help[] =
    "usage: clearance [--turn] [--svg FILE] [--length L] [--radius R | --stroke S]\n"
    "                 [--height H] [--diameter D] [--rod-width W] [--big-end B]\n"
    "                 [--thickness T] [--beam-thickness Tb] [--rod-offset C]\n"
    "                 [--margin M] [--pin-offset P] [--crank-offset K]\n"
    "                 [--tolerance SPEC] [--builds N [--seed S] [--spread HOW]]\n"
    "                 [--limits]\n"
    "       clearance --csv [the rod's, the offsets' and the band's options]\n"
    "       clearance --help | --version\n"
    "\n"
    "Asks on standard input for the dimensions of a crank mechanism that are not\n"
    "given as options, one line each (Enter keeps the default in brackets; a point\n"
    "is the decimal mark), and reports the clearance between the connecting rod's\n"
    "centerline and the bottom edge of the cylinder with the rod square to the\n"
    "crank. The units are yours, as long as they agree. For the rod's own body,\n"
    "give --rod-width and --big-end.\n"
    "\n"
    "  --length L     connecting rod length, center to center\n"
    "  --radius R     crank radius, from the crank center to the rod's driver center\n"
    "  --stroke S     the stroke, twice the crank radius, in place of --radius\n"
    "  --height H     height of the cylinder bottom above the crank center\n"
    "  --diameter D   cylinder diameter\n"
    "                 Each value is a finite number in C form (131, -0.5, 1.31e2,\n"
    "                 0x1.06p7; hex is accepted), with no unit; --name=value\n"
    "                 works as well. With all four given nothing is asked, and\n"
    "                 the output starts at the report.\n"
    "  --turn         then the least clearance over a whole turn of the crank, its\n"
    "                 crank angle, and a chart of the clearance against the angle\n"
    "  --rod-width W  the width of the rod's beam in the plane of the crank\n"
    "  --big-end B    the radius about the crank pin that the big end sweeps: cap,\n"
    "                 bolt heads and nuts. With either, 0 or more, a section\n"
    "                 follows: the least clearance of the rod's outline over a\n"
    "                 turn, the part nearest the edge, and where the rod strikes,\n"
    "                 how deep to relieve the edge\n"
    "  --thickness T  the rod's thickness along the crank pin: the big end's across\n"
    "                 its bolt heads or nuts, and the beam's unless\n"
    "  --beam-thickness Tb\n"
    "                 gives the beam's flange. With either the rod is a solid and\n"
    "                 the bottom edge the circle it is: each part's least over the\n"
    "                 edge and a turn, where along the crank pin it comes nearest,\n"
    "                 and for a part that strikes, the notch to machine\n"
    "  --rod-offset C the distance of the rod's mid-plane from the cylinder's axis\n"
    "                 along the crank pin, of either sign: a V engine's stagger,\n"
    "                 an offset big end, side float\n"
    "  --margin M     the running clearance to keep: what each part has to spare,\n"
    "                 and the notch for each part that comes within M\n"
    "  --pin-offset P the gudgeon pin's line of travel, off the cylinder's axis\n"
    "  --crank-offset K\n"
    "                 the crank center, off the cylinder's axis; each across the\n"
    "                 cylinder in the plane of the swing, of either sign, positive\n"
    "                 towards the side the crank pin moves to after the top. With\n"
    "                 either, each side of the bore is searched over the whole\n"
    "                 turn: the dead centers, the stroke, each side's least and\n"
    "                 the rod's on each side; the report stays without them\n"
    "  --tolerance SPEC\n"
    "                 tolerances as NAME=T (plus or minus T) or NAME=+U/-L, comma-\n"
    "                 separated, each NAME a dimension's option: length, stroke or\n"
    "                 radius, height, diameter, rod-width, big-end, thickness,\n"
    "                 beam-thickness, rod-offset, pin-offset, crank-offset; may\n"
    "                 be given again. Then each part's least over every build\n"
    "                 within them, its worst build, whether every build keeps the\n"
    "                 margin, and what each dimension's tolerance costs it:\n"
    "                 --tolerance length=0.05,stroke=0.1,height=+0.1/-0.3\n"
    "  --builds N     also N random builds within the band (--builds 100000): the\n"
    "                 least seen, its mean and deviation, and how many fall short\n"
    "                 of the margin, or strike\n"
    "  --seed S       the builds' seed, a whole number, 1 where not given; the\n"
    "                 same seed draws the same builds everywhere (--seed 7)\n"
    "  --spread HOW   uniform: each dimension uniform over its tolerance (the\n"
    "                 default); normal: normal, its tolerance 3 sigma\n"
    "  --limits       how far each dimension can go, the others as given, before\n"
    "                 the margin (with none, the clearance) is lost or the\n"
    "                 mechanism ends; with --tolerance, also in every build of\n"
    "                 the others' band: --margin 1.5 --limits\n"
    "  --svg FILE     also draw the mechanism to scale, at the least clearance and\n"
    "                 at the report's position, and the clearance over the half\n"
    "                 turn, as an SVG picture in FILE; with - as FILE, on standard\n"
    "                 output, and the text output then goes nowhere\n"
    "  --csv          read engines from standard input, one per line as\n"
    "                 length,radius,height,diameter, and write a CSV row of results\n"
    "                 for each: phi,clearance (the report's), least_angle,least_phi,\n"
    "                 least_clearance (over a turn) and a note of what failed. With\n"
    "                 --rod-width or --big-end, or a first line of six fields\n"
    "                 (...,rod_width,big_end), rod_clearance,rod_angle,rod_part too;\n"
    "                 a first line of names reads the rod's columns by name\n"
    "                 (rod_width, big_end, thickness, beam_thickness, rod_offset,\n"
    "                 margin, pin_offset, crank_offset), and the solid's give each\n"
    "                 part's least and notch; with offsets, each side's columns,\n"
    "                 the second's named ..._2. Tolerances come from the options\n"
    "                 or tol_NAME columns (tol_length, tol_rod_width, ...); with a\n"
    "                 band, worst_clearance,worst_part,worst_angle, worst_NAME and\n"
    "                 share_NAME for each, linear_worst,rss; with --builds,\n"
    "                 builds_least,builds_mean,builds_sd,builds_short; with\n"
    "                 --limits, NAME_low,NAME_high\n"
    "  -h, --help     show this text and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "Examples:\n"
    "  clearance --length 131 --radius 38.5 --height 85 --diameter 81 --turn\n"
    "  printf '131,38.5,85,81\\n150,45,60,90\\n' | clearance --csv\n"
    "  clearance --length 131 --stroke 77 --height 85 --diameter 81 --svg engine.svg\n"
    "  clearance --length 131 --radius 38.5 --height 85 --diameter 81 --rod-width 22\n"
    "  clearance --length 145 --stroke 95 --height 74 --diameter 102 --big-end 44\n"
    "  clearance --length 144.8 --stroke 88.4 --height 74 --diameter 102.4 \\\n"
    "            --rod-width 20 --big-end 44 --thickness 24 --margin 1.5\n"
    "  clearance --length 144.8 --stroke 95.25 --height 74 --diameter 102.4 \\\n"
    "            --rod-width 20 --big-end 44 --thickness 24 --pin-offset 1 --turn\n"
    "  clearance --length 144.8 --stroke 88.4 --height 74 --diameter 102.4 \\\n"
    "            --rod-width 20 --big-end 44 --thickness 24 --margin 1.5 \\\n"
    "            --tolerance length=0.05,stroke=0.1,height=+0.1/-0.3,diameter=0.05 \\\n"
    "            --builds 100000 --limits\n"
    "\n"
    "Exit status: 0 when everything asked for was written; 1 when the dimensions\n"
    "give no report or no least clearance, a CSV row has a note, standard input\n"
    "cannot be read, or a write fails (the reason on standard error); 2 for a wrong\n"
    "argument, a rod that cannot go in the bore, a crank that cannot turn, or a\n"
    "band with a build that cannot be computed (its corner named); 3 when a least\n"
    "given may be above the true one: the crank pin's circle past the bottom edge,\n"
    "or a part nearer the bore's wall above the bottom than the edge (the reason on\n"
    "standard error, or in the row's note). A closed pipe ends the program as it\n"
    "ends every Unix filter, by SIGPIPE.\n";

// The reason of the first write to standard output that failed, kept so
// that the message names it even when later writes go through, or later
// calls set errno for reasons of their own.
int lost;

void note_loss() {
    if (!lost && std::ferror(stdout)) lost = errno ? errno : EIO;
}

// Asks for one dimension; false when standard input failed, which is no
// end of input: the default left in *value is no answer of the user's.
bool ask(const char *prompt, double *value, double dflt, int *cause) {
    vin(prompt, value, "lf", dflt, "");
    note_loss();
    if (!std::ferror(stdin)) return true;
    // The failed read set errno, and nothing since clears it.
    *cause = errno ? errno : EIO;
    // Where a write failed too, vin left its cause in errno; the read's
    // comes from one more try, the run being over anyway.
    if (std::ferror(stdout)) {
        std::clearerr(stdin);
        errno = 0;
        *cause = std::getc(stdin) == EOF && std::ferror(stdin) && errno ? errno : EIO;
    }
    return false;
}

// Status when everything written reached standard output, else 1 and a
// line on standard error.
int finish(int status) {
    note_loss();
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        note_loss();
        std::fprintf(stderr, "clearance: cannot write to standard output: %s\n", std::strerror(lost ? lost : EIO));
        return 1;
    }
    return status;
}

// Where --svg - sends the picture: standard output as it was, while the
// text goes to the null device.
FILE *picture_out;

#ifdef _WIN32
const char *const null_device = "NUL";
#else
const char *const null_device = "/dev/null";
#endif

// Sends the text nowhere; false, with a line on standard error, where it
// cannot.
bool text_nowhere() {
    std::fflush(stdout);
    if (std::freopen(null_device, "w", stdout)) return true;
    std::fprintf(stderr, "clearance: cannot keep standard output for the picture: %s\n", std::strerror(errno));
    return false;
}

// Keeps standard output for the picture. The dialogue, where there is
// one, goes to standard error, the terminal, so that it is not typed
// blind; the report then goes nowhere.
bool picture_to_stdout(bool dialogue) {
    int fd = dup(fileno(stdout));
#ifdef _WIN32
    if (fd >= 0) _setmode(fd, _O_BINARY);  // the picture's bytes as they are, as in a file
#endif
    picture_out = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!picture_out) {
        std::fprintf(stderr, "clearance: cannot keep standard output for the picture: %s\n", std::strerror(errno));
        return false;
    }
    if (!dialogue) return text_nowhere();
    if (dup2(fileno(stderr), fileno(stdout)) < 0) return text_nowhere();
    return true;
}

// Status 3, with a line on standard error, where a least given may be
// above the true one; else status.
int checked(int status, const options &o, const crank &k, const double *line, const rod_least *r) {
    reason m;
    const char *why = understated(k, o.offsets, line, o.rod ? &o.body : nullptr, o.rod ? r : nullptr, &m);
    if (!why || status != 0) return status;
    std::fprintf(stderr, "clearance: warning: %s; a least given above may be above the true one, and the notch is the "
                         "figure to machine to\n", why);
    return 3;
}

// Ends the run with status 1 once what was written is out (a lost write
// says so first), and a line on standard error: what, and why.
int stop(const char *what, const char *why) {
    int status = finish(1);
    std::fprintf(stderr, "clearance: %s: %s\n", what, why);
    return status;
}

// Writes the picture that paint(file) writes to path, or to standard
// output for -; false, with a line on standard error, when it cannot be
// written.
template <class Paint>
bool draw(const char *path, Paint paint) {
    bool to_stdout = picture_out && std::strcmp(path, "-") == 0;
    const char *name = to_stdout ? "standard output" : path;
    FILE *f = to_stdout ? picture_out : std::fopen(path, "wb");
    if (!f) {
        std::fprintf(stderr, "clearance: cannot write %s: %s\n", name, std::strerror(errno));
        return false;
    }
    errno = 0;
    bool ok = paint(f);
    int cause = errno;
    if (std::fclose(f) != 0 && ok) ok = false, cause = errno;
    if (!ok) std::fprintf(stderr, "clearance: cannot write %s: %s\n", name, std::strerror(cause ? cause : EIO));
    return ok;
}

// Writes a section of n bytes from a buffer of cap, cut to it.
void put_section(const char *text, size_t n, size_t cap) {
    std::fwrite(text, 1, std::min(n, cap - 1), stdout);
    note_loss();
}

// The line after the report where offsets are given: they enter only
// what follows, the report's formulas being the plain engine's.
void offset_note(const offset &f) {
    char p[400], c[400];
    value_text(f.pin, p, sizeof p);
    value_text(f.crank, c, sizeof c);
    std::printf("The report above takes no offset; the pin offset %s and the crank offset %s enter only the least over "
                "a turn.\n", p, c);
}

// The margin's line on the chart: drawn with the band's options, which
// ask where the margin stands; without them the chart is as it was.
const double *margin_line(const options &o) {
    return o.margin_given && (o.tol.count() || o.limits) ? &o.margin : nullptr;
}

// The notch of the part that strikes in the plane, which the plane's
// section gives beside the strike's depth, or nullptr where none strikes.
const notch *relief(const options &o, const crank &k, const rod_least &r, int side) {
    static notch n;
    part by = o.width_given == o.big_end_given ? r.by : o.width_given ? part::beam : part::big_end;
    const part_least &l = by == part::beam ? r.beam : r.big_end;
    if (!(l.clearance < 0)) return nullptr;
    n = side < 0 ? notch_of(k, o.body, by, 0, r.beam.theta) : notch_offset(k, o.offsets, o.body, by, 0, side);
    return &n;
}

// What the band's sections computed, for the picture to draw as well.
struct band_run {
    build x0;
    asked a;
    band_worst w;
    builds_stats st;
    range limits[DIMENS], band_limits[DIMENS];
};

// At file scope: a local static would bring a guard, and the exception
// runtime with it, into the start-up.
band_run run;

band_view view_of(const options &o, const band_run &r) {
    band_view v{r.x0, r.a, o.tol, r.w, o.stroke || o.tol.stroke, o.margin, o.margin_given, o.builds ? &r.st : nullptr,
                o.how, o.seed, o.limits ? r.limits : nullptr, o.limits && o.tol.count() ? r.band_limits : nullptr, {}};
    for (int d = 0; d < DIMENS && o.limits; ++d) v.limit_of[d] = d < D_ROD_WIDTH || o.dim_given[d];
    return v;
}

// The band's sections, after the rod's: each part's worst build over the
// band, what each dimension costs it, the random builds and the limits of
// each dimension given. False where none was asked for.
bool band_sections(const options &o, const crank &k, band_run *r) {
    if (!o.tol.count() && !o.limits) return false;
    r->x0 = {k, o.body, o.offsets};
    r->a = asked_of(o);
    leasts l;
    reason m;
    if (leasts_of(r->x0, r->a, &l, &m)) return false;
    r->w = {};
    if (o.tol.count()) r->w = worst_over(r->x0, r->a, o.tol, l);
    if (o.builds) r->st = random_builds(r->x0, r->a, o.tol, o.builds, o.seed, o.how, o.margin);
    band_view v = view_of(o, *r);
    for (int d = 0; d < DIMENS; ++d) {
        if (!v.limit_of[d]) continue;
        r->limits[d] = limit_of(r->x0, r->a, d, o.margin, nullptr);
        if (o.tol.count()) r->band_limits[d] = limit_of(r->x0, r->a, d, o.margin, &o.tol);
    }
    static char text[1 << 16];
    put_section(text, band_section(v, text, sizeof text), sizeof text);
    return true;
}

// After the report, for an engine without offsets: the least over a
// turn, the rod's section, and the picture. The sections are bounded but
// for their numbers, which "%.4f" writes in full: a clearance near 1e308
// takes 300 digits.
int sections(const options &o, const crank &k, const worst &w) {
    turn t;
    reason m;
    if (const char *why = over_a_turn(k, &t, &m)) return stop("no least clearance over a turn", why);
    rod_least r{};
    rod_text given{o.body, o.margin, o.width_given, o.big_end_given, o.margin_given, o.solid};
    if (o.rod) {
        r = least_rod(k, t, o.body);
        if (const char *why = no_rod(r)) return stop("no least clearance of the rod's outline", why);
    }
    char text[8192];
    if (o.turn)
        put_section(text, section(k, w, t, o.rod ? &o.body : nullptr, o.rod ? &r : nullptr, text, sizeof text, margin_line(o)),
                    sizeof text);
    if (o.rod)
        put_section(text, o.solid ? solid_section(k, given, r, text, sizeof text)
                                  : rod_section(given, r, text, sizeof text, -1, relief(o, k, r, -1)),
                    sizeof text);
    bool banded = band_sections(o, k, &run);
    band_view v = view_of(o, run);
    int status = finish(0);
    if (o.svg && !draw(o.svg, [&](FILE *f) { return svg(f, k, w, t, o.rod ? &given : nullptr, r, banded ? &v : nullptr); }))
        status = 1;
    return checked(status, o, k, &t.clearance, &r);
}

// The same for an engine with offsets: each side's least, and the rod's
// on each side.
int offset_sections(const options &o, const crank &k, const worst &w) {
    reason m;
    if (const char *why = no_offset_turn(k, o.offsets, &m)) return stop("no least clearance over a turn", why);
    offset_turn t = least_offset(k, o.offsets);
    rod_least r[2] = {};
    rod_text given{o.body, o.margin, o.width_given, o.big_end_given, o.margin_given, o.solid};
    for (int side = 0; side < 2 && o.rod; ++side) {
        r[side] = least_rod_offset(k, o.offsets, t, o.body, side);
        if (const char *why = no_rod(r[side])) return stop("no least clearance of the rod's outline", why);
    }
    char text[16384];
    if (o.turn)
        put_section(text, offset_section(k, o.offsets, t, o.rod ? &o.body : nullptr, o.rod ? r : nullptr, text, sizeof text,
                                         margin_line(o)),
                    sizeof text);
    for (int side = 0; side < 2 && o.rod; ++side) {
        size_t n = o.solid ? solid_section(k, given, r[side], text, sizeof text, &o.offsets, side)
                           : rod_section(given, r[side], text, sizeof text, side, relief(o, k, r[side], side));
        put_section(text, n, sizeof text);
    }
    bool banded = band_sections(o, k, &run);
    band_view v = view_of(o, run);
    int status = finish(0);
    if (o.svg && !draw(o.svg, [&](FILE *f) {
            return svg_offset(f, k, w, o.offsets, t, o.rod ? &given : nullptr, r, banded ? &v : nullptr);
        }))
        status = 1;
    double line[2] = {t.side[0].clearance, t.side[1].clearance};
    return checked(status, o, k, line, r);
}

}  // namespace

// What the options would have refused had they given the dimensions the
// dialogue gave, or nullptr: the refusal after the report those
// dimensions do give. A rod's face past a bore, a margin past its radius,
// a crank that cannot turn with the offsets, and a band with a build that
// cannot be computed: the rod's in phase 0, the rest in phase 1.
const char *refused_after_report(const options &o, const crank &k, int phase, reason *m) {
    bool all = o.given[LENGTH] && o.given[RADIUS] && o.given[HEIGHT] && o.given[DIAMETER];
    if (phase == 0) {
        if (o.rod && !o.given[DIAMETER] && k.diameter > 0 && no_outline(k, o.body, m)) return m->text;
        if (o.margin_given && !o.given[DIAMETER] && k.diameter > 0 && !(o.margin < k.diameter / 2))
            return say(m, "--margin %.6g must be below the bore's radius (%.6g)", o.margin, k.diameter / 2);
        return nullptr;
    }
    if (has_offset(o.offsets) && !(o.given[LENGTH] && o.given[RADIUS]) && no_turning(k.length, k.radius, o.offsets, m))
        return m->text;
    build b{k, o.body, o.offsets};
    reason why;
    if (o.tol.count() && !all && !no_build(b, asked_of(o), &why) && no_band(b, asked_of(o), o.tol, &why))
        return say(m, "--tolerance: %s", why.text);
    return nullptr;
}

// A report of a crank that cannot turn, where no section below refuses
// it: one line on standard error, the report's bytes as they are. A value
// the dialogue gave that is its default is named so, as the likely slip.
void warn_no_turn(const crank &k, const options &o, double length_default, double radius_default) {
    if (k.length > std::fabs(k.radius)) return;
    auto by = [&](int d, double v, double dflt) { return !o.given[d] && v == dflt ? ", the default" : ""; };
    std::fprintf(stderr, "clearance: warning: the crank cannot turn: the rod length (%.6g%s) must exceed the crank radius (%.6g%s)\n",
                 k.length, by(LENGTH, k.length, length_default), std::fabs(k.radius), by(RADIUS, k.radius, radius_default));
}

int main(int argc, char **argv) {
    options o;
    usage_error e;
    if (!parse(argc, argv, &o, &e)) {
        std::fprintf(stderr, "%s\n", e.text);
        return 2;
    }
    if (o.help) {
        std::fputs(help, stdout);
        return finish(0);
    }
    if (o.version) {
        std::puts("clearance " CLEARANCE_VERSION);
        return finish(0);
    }
    if (o.csv) return finish(csv_run(0, stdout, csv_given_of(o)));
    // The dialogue asks for what the options left out, in its own order.
    crank k;
    double *slot[4] = {&k.length, &k.radius, &k.height, &k.diameter};
    bool all = o.given[LENGTH] && o.given[RADIUS] && o.given[HEIGHT] && o.given[DIAMETER];
    bool picture_here = o.svg && std::strcmp(o.svg, "-") == 0;
    if (picture_here && !picture_to_stdout(!all)) return 1;
    if (!all) {
        std::puts("CONNECTING ROD CLEARANCE\n");
        std::puts("Units of measurement don't matter but must be consistent");
        note_loss();
    }
    struct prompt_line {
        const char *text;
        double dflt;
    } const prompts[4] = {{"Connecting rod length (center-to-center)", 2.4},
                          {"Crank radius", 0.6},
                          {"Height of cylinder bottom above crank center", 1.5},
                          {"Cylinder diameter", 1.0}};
    for (int d = 0; d < 4; ++d) {
        if (o.given[d]) {
            *slot[d] = o.value[d];
            continue;
        }
        if (d == RADIUS) std::puts("Radius measured from crank center to connecting rod driver center");
        int cause;
        if (!ask(prompts[d].text, slot[d], prompts[d].dflt, &cause))
            return stop("cannot read standard input", std::strerror(cause));
    }

    if (picture_here && !all && !text_nowhere()) return 1;
    worst w = solve(k);
    reason m;
    if (const char *why = unfit(k, w, &m)) return stop("cannot compute", why);
    report(w, !all);
    note_loss();
    if (!o.turn && !o.svg && !o.rod && !o.tol.count() && !o.limits) warn_no_turn(k, o, prompts[LENGTH].dflt, prompts[RADIUS].dflt);
    // Offsets of zero are the plain engine, and print as it does; their
    // line comes after the rod's refusals, before the crank's and the band's.
    for (int phase = 0; phase < 2; ++phase) {
        if (phase == 1 && has_offset(o.offsets)) offset_note(o.offsets);
        if (const char *why = refused_after_report(o, k, phase, &m)) {
            int status = finish(2);
            std::fprintf(stderr, "clearance: %s\n", why);
            return status;
        }
    }
    if (!o.turn && !o.svg && !o.rod && !o.tol.count() && !o.limits) return finish(0);
    return has_offset(o.offsets) ? offset_sections(o, k, w) : sections(o, k, w);
}
