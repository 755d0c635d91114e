/* A yardstick, not a second calculator: the least program that holds the
 * clearance calculator's all-defaults dialogue byte for byte, so that the
 * calculator's start-up can be measured against it. Fixed prompt texts,
 * one fgets and strtod per answer, the geometry, printf for the report. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

static double ask(const char *prompt, double dflt) {
    char line[64], *end;
    fputs(prompt, stdout);
    fflush(stdout);
    if (!fgets(line, sizeof line, stdin)) return dflt;
    double v = strtod(line, &end);
    return end == line ? dflt : v;
}

int main(void) {
    puts("CONNECTING ROD CLEARANCE\n");
    puts("Units of measurement don't matter but must be consistent");
    double l = ask("Connecting rod length (center-to-center) [2.4] ? ", 2.4);
    puts("Radius measured from crank center to connecting rod driver center");
    double r = ask("Crank radius [0.6] ? ", 0.6);
    double h = ask("Height of cylinder bottom above crank center [1.5] ? ", 1.5);
    double d = ask("Cylinder diameter [1] ? ", 1.0);

    double dist = hypot(r, l), c = l / dist, s = r / dist, t = s / c;
    double phi = acos(fabs(c) < 1 ? c : c > 0 ? 1 : -1) * 57.295779513082195;
    double d34 = d * 0.5, d45 = (dist - h) * t, d35 = d34 - d45, d23 = d35 * c, d13 = d34 / c;
    puts("\nAt worst case, maximum con rod lateral offset:");
    printf("Phi = %.4lf deg\n", phi);
    printf("Distance, gudgeon pin to crank center = %.4lf\n", dist);
    printf("Clearance, con rod centerline to cylinder bottom = %.4lf\n", d23);
    printf("d34 = %.4lf\nd45 = %.4lf\nd35 = %.4lf\nd23 = %.4lf\n", d34, d45, d35, d23);
    printf("d13 = %.4lf\nd12 = %.4lf\nd14 = %.4lf\nd25 = %.4lf\n", d13, d13 - d23, d34 * t, d35 * s);
    return 0;
}
