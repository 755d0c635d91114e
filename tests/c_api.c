/* The public header compiled as C, and the routines called from C. */
#include <stdio.h>
#include <string.h>

#include "prompt.h"

static int failures;

static void expect(int ok, const char *what) {
    if (!ok) {
        fprintf(stderr, "c_api: failed: %s\n", what);
        failures++;
    }
}

int main(void) {
    double d = 2.4;
    float f = 2.4f;
    int16_t n = -5;
    int8_t code = cf("lf");

    expect(code == FT_LF, "cf(\"lf\") is FT_LF");
    expect(cf("hu") == FT_HU && cf("lu") == FT_LU && cf("f") == FT_F, "cf kinds");
    expect(ndec(&d, "lf") == 1, "ndec of 2.4 is 1");
    expect(ndec(&f, "f") == 1, "ndec of 2.4f is 1");
    /* stdout is the test log here; the texts themselves are checked in C++. */
    expect(vpr("d", &d, "lf\n") == 4, "vpr writes 2.4 and a newline");
    expect(vpr("n", &n, "d\n") == 3, "vpr writes -5 and a newline");
    return failures != 0;
}
