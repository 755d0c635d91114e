/* A C program that uses the installed library through pkg-config. */
#include <prompt.h>

int main(void) {
    int32_t rpm = 0;
    vin("Speed", &rpm, "ld", 6500, "rpm");
    vpr("speed", &rpm, "ld rpm\n");
    return 0;
}
