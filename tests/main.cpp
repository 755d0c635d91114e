// GoogleTest's main, run in the C locale or, with --locale=NAME, in a
// host program's locale set as a host program sets it: setlocale(LC_ALL).
// A locale that cannot be set fails the run; it never skips.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>

// glibc's newlocale and setlocale keep the LOCPATH search list they built,
// once per locale loaded from LOCPATH: not this project's memory.
extern "C" const char *__lsan_default_suppressions() { return "leak:argz_add_sep\n"; }

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const char *name = argv[i];
        if (std::strncmp(name, "--locale=", 9) != 0) continue;
        if (!std::setlocale(LC_ALL, name + 9)) {
            std::fprintf(stderr, "cannot set the locale %s: build it with tests/make-locales and set LOCPATH\n",
                         name + 9);
            return 1;
        }
    }
    return RUN_ALL_TESTS();
}
