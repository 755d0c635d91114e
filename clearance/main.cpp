// CONNECTING ROD CLEARANCE: four dimensions in, the worst-case report out.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "geometry.h"
#include "prompt.h"

int main() {
    std::puts("CONNECTING ROD CLEARANCE\n");
    std::puts("Units of measurement don't matter but must be consistent");
    crank k;
    vin("Connecting rod length (center-to-center)", &k.length, "lf", 2.4, "");
    std::puts("Radius measured from crank center to connecting rod driver center");
    vin("Crank radius", &k.radius, "lf", 0.6, "");
    vin("Height of cylinder bottom above crank center", &k.height, "lf", 1.5, "");
    vin("Cylinder diameter", &k.diameter, "lf", 1.0, "");

    worst w = solve(k);
    if (const char *why = unfit(k, w)) {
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
    // A report that never reached its reader is no success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "clearance: cannot write the report: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
