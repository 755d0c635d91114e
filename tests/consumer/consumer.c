/* A C program that uses the installed library through pkg-config and
 * CMake, and holds the installed header's codes to what cf() returns. */
#include <prompt.h>
#include <stdio.h>

int main(void) {
    if (cf("x") != FT_BAD || cf("lf") != FT_LF || cf("hu") != FT_HU) {
        fputs("the installed header's codes are not cf()'s\n", stderr);
        return 1;
    }
    int32_t rpm = 0;
    vin("Speed", &rpm, "ld", 6500, "rpm");
    vpr("speed", &rpm, "ld rpm\n");
    return 0;
}
