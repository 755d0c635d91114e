/* Preloaded, makes every newlocale fail, as it does when memory runs out:
 * the library must read numbers without its C locale, and right. */
#define _GNU_SOURCE
#include <locale.h>

locale_t newlocale(int mask, const char *name, locale_t base) {
    (void)mask;
    (void)name;
    (void)base;
    return (locale_t)0;
}
