// The report, with the rod square to the crank: every value with four
// decimals, as the report has always shown them. On standard output, with
// printf and puts alone: every other stdio name the program links costs
// its start-up a symbol lookup.
#include "writers.h"

void report(const worst &w, bool after_dialogue) {
    std::puts(after_dialogue ? "\nAt worst case, maximum con rod lateral offset:"
                             : "At worst case, maximum con rod lateral offset:");
    // One printf for the lines, as each call costs its set-up.
    std::printf("Phi = %.4lf deg\n"
                "Distance, gudgeon pin to crank center = %.4lf\n"
                "Clearance, con rod centerline to cylinder bottom = %.4lf\n"
                "d34 = %.4lf\nd45 = %.4lf\nd35 = %.4lf\nd23 = %.4lf\n"
                "d13 = %.4lf\nd12 = %.4lf\nd14 = %.4lf\nd25 = %.4lf\n",
                w.phi, w.dist, w.d23, w.d34, w.d45, w.d35, w.d23, w.d13, w.d12, w.d14, w.d25);
}
