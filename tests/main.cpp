// GoogleTest's main, run in the C locale or, with --locale=NAME, in a
// host program's locale set as a host program sets it: setlocale(LC_ALL).
// A locale that cannot be set fails the run; it never skips.
//   prompt_tests --locale=de_DE.UTF-8 --decimal-point=,
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>

// glibc's newlocale and setlocale keep the LOCPATH search list they built,
// once per locale loaded from LOCPATH: not this project's memory.
extern "C" const char *__lsan_default_suppressions() { return "leak:argz_add_sep\n"; }

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    // --decimal-point=, makes sure that the locale is one that would bend
    // numbers, so that a run in it proves something.
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (std::strncmp(arg, "--locale=", 9) == 0 && !std::setlocale(LC_ALL, arg + 9)) {
            std::fprintf(stderr, "cannot set the locale %s (on Linux: tests/make-locales DIR, LOCPATH=DIR)\n",
                         arg + 9);
            return 1;
        }
        if (std::strncmp(arg, "--decimal-point=", 16) == 0 && std::strcmp(std::localeconv()->decimal_point, arg + 16)) {
            std::fprintf(stderr, "the locale's decimal point is \"%s\", not \"%s\"\n", std::localeconv()->decimal_point,
                         arg + 16);
            return 1;
        }
    }
    return RUN_ALL_TESTS();
}
