// Shared by the fuzz targets: standard streams pointed at memory, and
// inputs copied into allocations of their own so that AddressSanitizer
// sees any read past their end.
#ifndef FUZZ_FUZZ_H
#define FUZZ_FUZZ_H

#include <stdio_ext.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace fuzz {

// Bytes a variable of each kind code has; a text gets the 40 it must have.
constexpr size_t width[] = {1, 40, 1, 1, 2, 2, 4, 4, 4, 8};

// n bytes of p, plus a terminator, in a fresh allocation of exactly that.
inline char *dup(const void *p, size_t n) {
    char *s = static_cast<char *>(std::malloc(n + 1));
    if (n) std::memcpy(s, p, n);
    s[n] = 0;
    return s;
}

// Takes the text up to the next NUL (or the end) off the front of data.
inline char *take(const uint8_t *&data, size_t &size) {
    const void *nul = std::memchr(data, 0, size);
    size_t n = nul ? static_cast<size_t>(static_cast<const uint8_t *>(nul) - data) : size;
    char *s = dup(data, n);
    data += n + (nul ? 1 : 0);
    size -= n + (nul ? 1 : 0);
    return s;
}

// Points fd at a fresh in-memory file and returns it.
inline int memory_file(int fd) {
    int m = memfd_create("fuzz", 0);
    if (m < 0 || dup2(m, fd) < 0) std::abort();
    close(m);
    return fd;
}

// Makes standard input read exactly these bytes, with nothing left over
// from the last input in the stream's buffer.
inline void set_input(const uint8_t *data, size_t size) {
    if (ftruncate(0, 0) != 0 || pwrite(0, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
    lseek(0, 0, SEEK_SET);
    __fpurge(stdin);
    clearerr(stdin);
}

}  // namespace fuzz

#endif
