// Text appended to a caller's buffer, for the sections the program writes.
#ifndef CLEARANCE_SINK_H
#define CLEARANCE_SINK_H

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "writers.h"

// The buffer, cut at its end; n counts what the whole text needs.
struct sink {
    char *out;
    size_t cap, n;
};

inline void add(sink *s, const char *p, size_t len) {
    if (s->n < s->cap) std::memcpy(s->out + s->n, p, std::min(len, s->cap - s->n));
    s->n += len;
}
inline void add(sink *s, const char *text) { add(s, text, std::strlen(text)); }
inline void blanks(sink *s, size_t n) {
    for (; n; --n) add(s, " ", 1);
}

// A section's value, as value_text writes it.
inline void value(sink *s, double v) {
    char buf[400];
    add(s, buf, value_text(v, buf, sizeof buf));
}

// Terminates the text, cut or not, and returns the length it needs.
inline size_t done(sink *s) {
    if (s->n < s->cap) s->out[s->n] = 0;
    else if (s->cap) s->out[s->cap - 1] = 0;
    return s->n;
}

#endif
