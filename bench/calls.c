/* One path of the library, or the printf a caller would write instead,
 * called COUNT times on each of eight values of set 1 or 2, to standard
 * output: for bench/cost, which counts the instructions under callgrind.
 *
 *   calls PATH SET COUNT      e.g. calls 'vpr lf\n' 1 1000 > /dev/null
 */
#include <locale.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "prompt.h"
#include "values.h"

int main(int argc, char **argv) {
    if (argc != 4) {
        fputs("usage: calls PATH SET COUNT\n", stderr);
        return 2;
    }
    const char *path = argv[1];
    int set = atoi(argv[2]) == 2;
    long count = strtol(argv[3], NULL, 10);
    /* printf's grouping needs a locale that groups. */
    if (strchr(path, '\'') && !setlocale(LC_ALL, "en_US.UTF-8")) {
        fputs("calls: no en_US.UTF-8 locale (LOCPATH?)\n", stderr);
        return 1;
    }
    /* "vpr SPEC" calls vpr with SPEC, "printf FORMAT" printf; a "\n" in
     * either stands for a newline. */
    char text[64];
    size_t n = 0;
    for (const char *p = strchr(path, ' ') ? strchr(path, ' ') + 1 : ""; *p && n + 1 < sizeof text; ++p)
        text[n++] = p[0] == '\\' && p[1] == 'n' ? (++p, '\n') : *p;
    text[n] = 0;
    int lib = !strncmp(path, "vpr ", 4), c = !strncmp(path, "printf ", 7);
    if (!lib && !c && strcmp(path, "none")) {
        fprintf(stderr, "calls: no path %s\n", path);
        return 2;
    }
    int floating = lib ? cf(text) >= FT_F : strpbrk(text, "eEfFgG") != NULL;
    int16_t shorts[8];
    for (int i = 0; i < 8; ++i) shorts[i] = (int16_t)ints[set][i];
    int code = lib ? cf(text) : -1;
    for (long k = 0; k < count; ++k) {
        for (int i = 0; i < 8; ++i) {
            double x = reals[set][i];
            int32_t v = ints[set][i];
            if (lib) vpr("", floating ? (const void *)&x : code == FT_D ? (const void *)&shorts[i] : (const void *)&v, text);
            else if (!c) continue;
            else if (floating) printf(text, x);
            else printf(text, v);
        }
    }
    return 0;
}
