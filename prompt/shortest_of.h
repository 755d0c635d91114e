// The shortest digits of a double, by Giulietti's Schubfach (2020), as an
// inline function for the readers and writers that call it once a number:
// shortest() in shortest.h is the same, out of line. Internal; not
// installed.
#ifndef PROMPT_SHORTEST_OF_H
#define PROMPT_SHORTEST_OF_H

#include <cstdint>
#include <cstring>

#include "pow10_table.h"
#include "shortest.h"

namespace prompt_impl {

namespace schubfach {

struct u128 {
    uint64_t hi, lo;
};

#if defined(__SIZEOF_INT128__) && !defined(PROMPT_NO_INT128)
inline u128 mul(uint64_t a, uint64_t b) {
    __extension__ using wide = unsigned __int128;
    wide p = static_cast<wide>(a) * b;
    return {static_cast<uint64_t>(p >> 64), static_cast<uint64_t>(p)};
}
#else
// From four 32-bit products, for compilers without a 128-bit integer.
inline u128 mul(uint64_t a, uint64_t b) {
    uint64_t a0 = a & 0xffffffff, a1 = a >> 32, b0 = b & 0xffffffff, b1 = b >> 32;
    uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    uint64_t mid = (p00 >> 32) + (p01 & 0xffffffff) + (p10 & 0xffffffff);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32), mid << 32 | (p00 & 0xffffffff)};
}
#endif

// floor(e log10 2), floor(log10(3/4 2^e)) and floor(e log2 10), exact over
// the exponents a double has (checked by pow10_table.py for the last).
inline int floor_log10_pow2(int e) { return (e * 1262611) >> 22; }
inline int floor_log10_three_quarters_pow2(int e) { return (e * 1262611 - 524031) >> 22; }
inline int floor_log2_pow10(int e) { return (e * 1741647) >> 19; }

// The top 64 bits of g * cp, a 128-bit fraction times an integer below
// 2^60, with the bits below folded into the last bit (rounding to odd), so
// that comparisons with the scaled midpoints see whether anything was
// dropped. The "> 1", not "!= 0", allows for g's having been rounded up.
inline uint64_t round_to_odd(const uint64_t g[2], uint64_t cp) {
    u128 x = mul(g[1], cp), y = mul(g[0], cp);
    uint64_t mid = y.lo + x.hi;
    uint64_t top = y.hi + (mid < y.lo);
    return top | (mid > 1);
}

// m / 10^k where 10^k divides m, else 0: m 5^-k (mod 2^64) is m / 5^k
// shifted up k bits where it divides, and rotated down k bits it is at
// most (2^64 - 1) / 10^k then, and only then (Granlund and Montgomery,
// 1994). One multiply and a rotate, where % and / would take two.
template <int k, uint64_t inverse, uint64_t most> inline uint64_t divided(uint64_t m) {
    uint64_t r = m * inverse;
    r = r >> k | r << (64 - k);
    return r <= most ? r : 0;
}

// 12300 -> 123, and the zeros' count: one, then eight, four, two and
// one at a time, as a number echoed from its input has a dozen.
inline decimal trimmed(uint64_t m, int e) {
    uint64_t t = divided<1, 0xcccccccccccccccd, 1844674407370955161>(m);
    if (!t) return {m, e};  // most full-length digits
    m = t, ++e;
    while ((t = divided<8, 0xc767074b22e90e21, 184467440737>(m))) m = t, e += 8;
    if ((t = divided<4, 0xd288ce703afb7e91, 1844674407370955>(m))) m = t, e += 4;
    if ((t = divided<2, 0x8f5c28f5c28f5c29, 184467440737095516>(m))) m = t, e += 2;
    if ((t = divided<1, 0xcccccccccccccccd, 1844674407370955161>(m))) m = t, e += 1;
    return {m, e};
}

}  // namespace schubfach

// shortest()'s work, inlined where it is called.
[[gnu::always_inline]] inline decimal shortest_of(double a) {
    using namespace schubfach;
    uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    uint64_t frac = bits & ((uint64_t{1} << 52) - 1);
    int biased = static_cast<int>(bits >> 52);
    uint64_t c = biased ? frac | uint64_t{1} << 52 : frac;
    int q = biased ? biased - 1075 : -1074;
    // An integer below 2^53 is its own shortest decimal: 131.0 -> 131.
    if (q < 0 && q > -53 && !(c << (64 + q))) return trimmed(c >> -q, 0);

    // v = c 2^q lies between the midpoints to its neighbours, cbl and cbr
    // in units of 2^(q-2); the lower is nearer at a power of two. Both
    // belong to v where c is even: they read back as v, ties to even.
    bool even = !(c & 1), closer = frac == 0 && biased > 1;
    uint64_t cb = c << 2, cbl = cb - 2 + closer, cbr = cb + 2;
    // 10^k scales v to 16 or 17 digits; h, from 1 to 4, aligns the
    // product's top bits with v 10^-k.
    int k = closer ? floor_log10_three_quarters_pow2(q) : floor_log10_pow2(q);
    int h = q + floor_log2_pow10(-k) + 1;
    const uint64_t *g = pow10_g[-k - pow10_min];
    uint64_t vbl = round_to_odd(g, cbl << h), vb = round_to_odd(g, cb << h), vbr = round_to_odd(g, cbr << h);
    uint64_t lower = vbl + !even, upper = vbr - !even;

    // s 10^k is v rounded down to those digits. First one digit fewer: at
    // most one multiple of 10^(k+1) fits between the midpoints, and where
    // one does it is the shortest.
    uint64_t s = vb >> 2;
    if (s >= 10) {
        uint64_t sp = s / 10;
        bool up_in = lower <= 40 * sp, wp_in = 40 * sp + 40 <= upper;
        if (up_in != wp_in) return trimmed(sp + wp_in, k + 1);
    }
    // Else s or s + 1, whichever is in; where both are, the nearer to v,
    // and on a tie the even one.
    bool u_in = lower <= 4 * s, w_in = 4 * s + 4 <= upper;
    if (u_in != w_in) return trimmed(s + w_in, k);
    uint64_t mid = 4 * s + 2;
    bool up = vb > mid || (vb == mid && (s & 1));
    return trimmed(s + up, k);
}

}  // namespace prompt_impl

#endif
