// CONNECTING ROD CLEARANCE: four dimensions in, the report with the rod
// square to the crank out, and with --turn the least clearance over a
// whole turn of the crank.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "geometry.h"
#include "prompt.h"

namespace {

const char usage[] = "usage: clearance [--turn | --help | --version]";

// What --help writes after the usage line.
const char help[] =
    "\n"
    "Asks on standard input for four dimensions of a crank mechanism, one line\n"
    "each (Enter keeps the default in brackets; a point is the decimal mark),\n"
    "and reports the clearance between the connecting rod's centreline and the\n"
    "bottom edge of the cylinder with the rod square to the crank.\n"
    "\n"
    "  --turn      then the least clearance over a whole turn of the crank, its\n"
    "              crank angle, and a chart of the clearance against the angle\n"
    "  -h, --help  show this text and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Exit status: 0 when everything asked for was written; 1 when the dimensions\n"
    "give no report or no least clearance, or standard output fails (the reason\n"
    "on standard error); 2 for an argument not listed here.\n";

// The reason of the first write to standard output that failed, kept so
// that the message names it even when later writes go through.
int lost;

void note_loss() {
    if (!lost && std::ferror(stdout)) lost = errno ? errno : EIO;
}

void ask(const char *prompt, double *value, double dflt) {
    vin(prompt, value, "lf", dflt, "");
    note_loss();
}

// Status 0 when everything written reached standard output, else 1 and a
// line on standard error.
int finish(int status) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        note_loss();
        std::fprintf(stderr, "clearance: cannot write the report: %s\n", std::strerror(lost ? lost : EIO));
        return 1;
    }
    return status;
}

}  // namespace

int main(int argc, char **argv) {
    bool whole_turn = false;
    if (argc > 1) {
        std::string_view arg = argv[1];
        if (argc == 2 && (arg == "--help" || arg == "-h")) {
            std::puts(usage);
            std::fputs(help, stdout);
            return finish(0);
        }
        if (argc == 2 && arg == "--version") {
            std::puts("clearance " CLEARANCE_VERSION);
            return finish(0);
        }
        if (argc == 2 && arg == "--turn") {
            whole_turn = true;
        } else {
            if (argc == 2) std::fprintf(stderr, "clearance: unknown argument \"%s\"; %s\n", argv[1], usage);
            else std::fprintf(stderr, "clearance: unexpected argument \"%s\"; %s\n", argv[2], usage);
            return 2;
        }
    }

    std::puts("CONNECTING ROD CLEARANCE\n");
    std::puts("Units of measurement don't matter but must be consistent");
    crank k;
    ask("Connecting rod length (center-to-center)", &k.length, 2.4);
    std::puts("Radius measured from crank center to connecting rod driver center");
    ask("Crank radius", &k.radius, 0.6);
    ask("Height of cylinder bottom above crank center", &k.height, 1.5);
    ask("Cylinder diameter", &k.diameter, 1.0);

    worst w = solve(k);
    reason m;
    if (const char *why = unfit(k, w, &m)) {
        std::fprintf(stderr, "clearance: cannot compute: %s\n", why);
        return 1;
    }
    std::puts("\nAt worst case, maximum con rod lateral offset:");
    std::printf("Phi = %.4lf deg\n", w.phi);
    std::printf("Distance, gudgeon pin to crank center = %.4lf\n", w.dist);
    std::printf("Clearance, con rod centerline to cylinder bottom = %.4lf\n", w.d23);
    std::printf("d34 = %.4lf\n", w.d34);
    std::printf("d45 = %.4lf\n", w.d45);
    std::printf("d35 = %.4lf\n", w.d35);
    std::printf("d23 = %.4lf\n", w.d23);
    std::printf("d13 = %.4lf\n", w.d13);
    std::printf("d12 = %.4lf\n", w.d12);
    std::printf("d14 = %.4lf\n", w.d14);
    std::printf("d25 = %.4lf\n", w.d25);
    if (!whole_turn) return finish(0);

    const char *why = no_turn(k, &m);
    turn t{};
    if (!why) {
        t = least(k);
        if (!std::isfinite(t.clearance)) why = "the least clearance lies beyond 1.8e308";
    }
    if (why) {
        int status = finish(1);
        std::fprintf(stderr, "clearance: no least clearance over a turn: %s\n", why);
        return status;
    }
    // The section is bounded but for its numbers, which "%.4f" writes in
    // full: a clearance near 1e308 takes 300 digits.
    char text[8192];
    size_t n = section(k, w, t, text, sizeof text);
    std::fwrite(text, 1, std::min(n, sizeof text - 1), stdout);
    return finish(0);
}
