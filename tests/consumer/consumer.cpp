/*
 * Uses the header's calls from C++ on doubles, returning 1 if cf("lf") is not FT_LF.
 */
#include <prompt.h>

int main() {
    double bore = 0;
    vin("Bore", &bore, "lf", 86, "mm");
    vpr("bore", &bore, "lf mm\n");
    double square = bore * bore;
    vpr("square", &square, "le\n");
    return cf("lf") == FT_LF ? 0 : 1;
}
