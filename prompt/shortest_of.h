// The shortest digits of a double, by Jeon's Dragonbox (2020), and at
// powers of two by Giulietti's Schubfach (2020), as an inline function for
// the readers and writers that call it once a number: shortest() in
// shortest.h is the same, out of line. Internal; not installed.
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

// At a power of two, where the lower neighbour is nearer than the upper,
// by Schubfach: v = c 2^q lies between the midpoints to its neighbours,
// cbl and cbr in units of 2^(q-2), and both belong to v where c is even
// (they read back as v, ties to even). Out of line: 2,045 doubles of all.
[[gnu::noinline]] inline decimal at_power_of_two(uint64_t c, int q) {
    using namespace schubfach;
    bool even = !(c & 1);
    uint64_t cb = c << 2, cbl = cb - 1, cbr = cb + 2;
    // 10^k scales v to 16 or 17 digits; h, from 1 to 4, aligns the
    // product's top bits with v 10^-k.
    int k = floor_log10_three_quarters_pow2(q);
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

namespace dragonbox {

// n 2^(q-1) 10^k, for n a point in halves of v's last place (2c - 1,
// the lower midpoint; 2c, v): whether its integer part is odd, and
// whether it is an integer, from the low 128 bits of n times the power.
struct parity {
    bool odd, integer;
};
inline parity parity_of(uint64_t n, const uint64_t g[2], int beta) {
    using schubfach::mul;
    schubfach::u128 low = mul(n, g[1]);
    uint64_t high = n * g[0] + low.hi;
    return {((high >> (64 - beta)) & 1) != 0, ((high << beta) | (low.lo >> (64 - beta))) == 0};
}

}  // namespace dragonbox

// shortest()'s work, inlined where it is called: Jeon's Dragonbox (2020)
// away from powers of two. One product of the upper midpoint z with a
// power of ten gives z's digits to two past the shortest's length, the
// interval's width comes from the power alone, and the remainder decides
// between three digits fewer and two; a second, cheaper product only
// where a remainder ties.
//   330.912: z 10^16 -> zi 3309120000000000061, width 568; 61 is within
//   it, so 3309120000000000 10^-13 is in, and it is 330912, -3
// From the bits of a double above 0. Without the shortcuts, it must not
// be a power of two past the smallest normal (one whose fraction bits are
// all 0), which it then need not test for, and an integer below 2^53
// takes the general way, where the shortcut would save it the product.
template <bool shortcuts = true>
[[gnu::always_inline]] inline decimal shortest_of_bits(uint64_t bits) {
    using namespace schubfach;
    uint64_t frac = bits & ((uint64_t{1} << 52) - 1);
    int biased = static_cast<int>(bits >> 52);
    uint64_t c = biased ? frac | uint64_t{1} << 52 : frac;
    int q = biased ? biased - 1075 : -1074;
    // An integer below 2^53 is its own shortest decimal: 131.0 -> 131.
    if (shortcuts && q < 0 && q > -53 && !(c << (64 + q))) return trimmed(c >> -q, 0);
    if (shortcuts && frac == 0 && biased > 1) return at_power_of_two(c, q);

    // kappa = 2: zi = floor(z 10^k) has two digits more than the shortest
    // may, and delta, the width 2^q 10^k, is from 100 to 999; beta aligns
    // the product's top bits with z 10^k. The midpoints belong to v where
    // c is even, as they read back as v.
    constexpr int kappa = 2;
    bool closed = !(c & 1);
    uint64_t two_c = c << 1;
    int minus_k = floor_log10_pow2(q) - kappa, k = -minus_k;
    int beta = q + floor_log2_pow10(k);
    // The table's power is its fraction rounded down, plus one: for the
    // powers that are exact, 10^0 to 10^55, less that one, the rounding up
    // the method's proof takes.
    const uint64_t *t = pow10_g[k - pow10_min];
    const uint64_t g[2] = {t[0], t[1] - (k >= 0 && k <= 55)};
    uint32_t delta = static_cast<uint32_t>(g[0] >> (63 - beta));
    u128 hi = mul((two_c | 1) << beta, g[0]);
    uint64_t lo = mul((two_c | 1) << beta, g[1]).hi;
    uint64_t mid = hi.lo + lo, zi = hi.hi + (mid < lo);
    bool z_integer = mid == 0;

    // zi without its last three digits, s 10^(3 - k), where it lies within
    // the width below z: zi's remainder r is less than delta.
    uint64_t s = zi / 1000;
    uint32_t r = static_cast<uint32_t>(zi - 1000 * s);
    if (r < delta) {
        if (!(r == 0 && z_integer && !closed)) return trimmed(s, minus_k + kappa + 1);
        // z itself, which does not belong to v.
        --s, r = 1000;
    } else if (r == delta) {
        // At the width exactly: whether the lower midpoint's fraction
        // is past z's, or it is v's and exact.
        dragonbox::parity x = dragonbox::parity_of(two_c - 1, g, beta);
        if (x.odd || (x.integer && closed)) return trimmed(s, minus_k + kappa + 1);
    }

    // Else v itself to the place 10^(2 - k), rounded to nearest: v lies
    // r - delta / 2 of zi's units past s 10^(3 - k), half the width below
    // z, and dist adds half a place (50 units) to round.
    uint32_t dist = r - delta / 2 + 50;
    bool approx_odd = ((dist ^ 50) & 1) != 0, divisible = dist % 100 == 0;
    uint64_t m = s * 10 + dist / 100;
    if (divisible) {
        // Two candidates: which v's own fraction picks, by its parity, and
        // on an exact tie the even one.
        dragonbox::parity y = dragonbox::parity_of(two_c, g, beta);
        if (y.odd != approx_odd) --m;
        else if ((m & 1) && y.integer) --m;
    }
    return trimmed(m, minus_k + kappa);
}

// The same from the double a above 0.
[[gnu::always_inline]] inline decimal shortest_of(double a) {
    uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    return shortest_of_bits(bits);
}

}  // namespace prompt_impl

#endif
