// A caller's variable of any kind, for tables of cases.
#ifndef TESTS_VALUE_H
#define TESTS_VALUE_H

#include <cstdint>
#include <cstring>
#include <string>

// Keeps a value of any small type as raw bytes, or a text by its pointer, and ptr() picks
// whichever is set.
struct val {
    alignas(8) unsigned char b[8];
    const char *s;  // FT_S: the text itself
    size_t width;
};

// T must be trivially copyable and at most 8 bytes; a shorter one leaves zeros after it.
template <class T>
val v(T x) {
    val r{};
    std::memcpy(r.b, &x, sizeof x);
    r.width = sizeof x;
    return r;
}
inline val txt(const char *s) {
    val r{};
    r.s = s;
    return r;
}
// Points into x itself unless x is text, so x must outlive the result.
inline const void *ptr(const val &x) { return x.s ? static_cast<const void *>(x.s) : x.b; }

inline std::string hex(const void *p, size_t n) {
    std::string s;
    char buf[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", static_cast<const unsigned char *>(p)[i]);
        s += buf;
    }
    return s;
}

#endif
