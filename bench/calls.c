/* One path of the library, or the printf a caller would write instead,
 * called COUNT times on each of eight values, to standard output: for
 * bench/cost, which counts the instructions under callgrind.
 *
 *   calls PATH COUNT      e.g. calls vpr-lf 1000 > /dev/null
 */
#include <locale.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "prompt.h"

static const double reals[8] = {2.4, 0.6, 1234567.891, 0.0123, 1.0 / 3, 12345.0, -98.76, 6.02214076e23};
static const int32_t ints[8] = {0, 7, -42, 1234, -98765, 1234567, -2147483647 - 1, 2147483647};

int main(int argc, char **argv) {
    if (argc != 3) {
        fputs("usage: calls PATH COUNT\n", stderr);
        return 2;
    }
    const char *path = argv[1];
    long count = strtol(argv[2], NULL, 10);
    /* printf's grouping needs a locale that groups. */
    if (strchr(path, '\'') && !setlocale(LC_ALL, "en_US.UTF-8")) {
        fputs("calls: no en_US.UTF-8 locale (LOCPATH?)\n", stderr);
        return 1;
    }
    static const char *const paths[] = {"none",   "vpr-lf", "printf-.17g", "vpr-le",      "printf-.9e",
                                        "vpr-lg", "vpr-ld", "printf-'d",   "vpr-%12.3lf", "printf-'12.3f"};
    int which = -1;
    for (int p = 0; p < (int)(sizeof paths / sizeof *paths); ++p)
        if (!strcmp(path, paths[p])) which = p;
    if (which < 0) {
        fprintf(stderr, "calls: no path %s\n", path);
        return 2;
    }
    for (long n = 0; n < count; ++n) {
        for (int i = 0; i < 8; ++i) {
            double x = reals[i];
            int32_t k = ints[i];
            switch (which) {
            case 1: vpr("", &x, "lf"); break;
            case 2: printf("%.17g", x); break;
            case 3: vpr("", &x, "le"); break;
            case 4: printf("%.9e", x); break;
            case 5: vpr("", &x, "lg"); break;
            case 6: vpr("", &k, "ld"); break;
            case 7: printf("%'d", k); break;
            case 8: vpr("", &x, "%12.3lf"); break;
            case 9: printf("%'12.3f", x); break;
            default: break;
            }
        }
    }
    return 0;
}
