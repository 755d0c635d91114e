// The report, with the rod square to the crank: every value with four
// decimals, as the report has always shown them. On standard output, with
// printf and puts alone: every other stdio name the program links costs
// its start-up a symbol lookup.
#include "writers.h"

void report(const worst &w, bool after_dialogue) {
    std::puts(after_dialogue ? "\nAt worst case, maximum con rod lateral offset:"
                             : "At worst case, maximum con rod lateral offset:");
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
}
