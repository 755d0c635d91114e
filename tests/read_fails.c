/* Preloaded into the program under test: read() on standard input fails
 * with EIO once READ_FAILS_AFTER bytes have come through, as a disk or a
 * terminal's line can fail in the middle of a line. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

ssize_t read(int fd, void *buf, size_t n) {
    static ssize_t (*real)(int, void *, size_t);
    static long left = -1;
    if (!real) real = (ssize_t(*)(int, void *, size_t))dlsym(RTLD_NEXT, "read");
    if (fd != 0) return real(fd, buf, n);
    if (left < 0) {
        const char *after = getenv("READ_FAILS_AFTER");
        left = after ? atol(after) : 0;
    }
    if (left == 0) {
        errno = EIO;
        return -1;
    }
    ssize_t got = real(fd, buf, n < (size_t)left ? n : (size_t)left);
    if (got > 0) left -= got;
    return got;
}
