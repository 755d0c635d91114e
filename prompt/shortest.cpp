// The shortest decimal of a double and its text, and a decimal of up to
// 19 digits read back: each by one 128-bit power of ten from one table,
// with no loop over candidates and no big numbers. The digits are
// Dragonbox's (shortest_of.h), their text goes sixteen digits at a time
// straight to where it stands; a number costs about 200 instructions,
// where libstdc++'s std::to_chars (Ryu) takes some 570 and fmt's 450
// (bench/writer), and every row of --csv pays it ten times.
#include "shortest.h"

#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "shortest_of.h"

namespace prompt_impl {

using namespace schubfach;

bool from_decimal(uint64_t w, int q, double *out) {
    if (w == 0) return *out = 0, true;
    if (q < pow10_min || q > pow10_max) return false;
    // g is 10^q's fraction rounded up past the next integer: the exact
    // fraction lies in [g - 1, g), and is g - 1 itself for the powers whose
    // fraction is an integer, 10^0 to 10^55. So w (g - 1), 192 bits, falls
    // short of w 10^q's scaled value by less than w, and by nothing there.
    int lz = std::countl_zero(w);
    w <<= lz;
    const uint64_t *g = pow10_g[q - pow10_min];
    u128 a = mul(w, g[0]), b = mul(w, g[1]);
    uint64_t low = b.lo, mid = b.hi + a.lo, top = a.hi + (mid < a.lo);
    uint64_t borrow = low < w;
    low -= w;
    uint64_t borrow_mid = mid < borrow;
    mid -= borrow, top -= borrow_mid;
    bool exact = q >= 0 && q <= 55;
    // What falls short could carry into top only through a mid of all ones.
    if (!exact && mid == ~uint64_t{0} && low + (w - 1) < low) return false;
    // top holds 62 or 63 bits past its leading one: 52 of the fraction,
    // the rounding bit, and below that what decides a tie.
    int msb = static_cast<int>(top >> 63), shift = 9 + msb;
    uint64_t m = top >> shift, below = top & ((uint64_t{1} << shift) - 1);
    bool half = m & 1, more = below | mid | low || !exact;
    m >>= 1;
    m += half && (more || (m & 1));
    int biased = 63 + msb + floor_log2_pow10(q) - lz + 1023;
    if (m >> 53) m >>= 1, ++biased;
    if (biased <= 0 || biased >= 0x7ff) return false;
    uint64_t bits = static_cast<uint64_t>(biased) << 52 | (m & ((uint64_t{1} << 52) - 1));
    std::memcpy(out, &bits, sizeof bits);
    return true;
}

decimal shortest(double a) { return shortest_of(a); }

const char digit_pairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

int digit_count(uint64_t n) {
    static constexpr uint64_t tens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000,
                                        10000000000, 100000000000, 1000000000000, 10000000000000,
                                        100000000000000, 1000000000000000, 10000000000000000,
                                        100000000000000000, 1000000000000000000, 10000000000000000000u};
#if defined(__GNUC__)
    int bits = 64 - __builtin_clzll(n | 1), t = bits * 1233 >> 12;  // floor(log10(2^bits))
    return t + ((n | 1) >= tens[t]);  // 0 has one digit, as 1 has
#else
    int t = 1;
    while (t < 20 && n >= tens[t]) ++t;
    return t;
#endif
}

namespace {

// Eight digits of n < 10^8 at out. On a little-endian machine all at
// once, each lane of one 64-bit word split by multiplying by a scaled
// reciprocal (exact below 10^4 and 10^2):
//   12345678 -> lanes 1234 | 5678 -> 12 | 34 | 56 | 78 -> 1 | 2 | ... | 8
void put8(char *out, uint32_t n) {
    if constexpr (std::endian::native == std::endian::little) {
        uint64_t v = n / 10000 | static_cast<uint64_t>(n % 10000) << 32;
        uint64_t hundreds = (v * 10486 >> 20) & 0x0000007f0000007f;
        v = hundreds | (v - hundreds * 100) << 16;
        uint64_t tens = (v * 103 >> 10) & 0x000f000f000f000f;
        v = (tens | (v - tens * 10) << 8) + 0x3030303030303030;
        std::memcpy(out, &v, 8);
        return;
    }
    uint32_t hi = n / 10000, lo = n % 10000;
    std::memcpy(out, digit_pairs + 2 * (hi / 100), 2);
    std::memcpy(out + 2, digit_pairs + 2 * (hi % 100), 2);
    std::memcpy(out + 4, digit_pairs + 2 * (lo / 100), 2);
    std::memcpy(out + 6, digit_pairs + 2 * (lo % 100), 2);
}

#if defined(__SSE2__)
// The eight digits of n < 10^8 as 16-bit lanes, a first (Mula's SSE2
// conversion): abcd and efgh by one multiply by 2^45 / 10^4, each copied
// to four lanes, which the multiplies by 2^k / 10^3 ... 10^0 take to a,
// ab, abc, abcd; less ten times the lane before, each is one digit.
//   12345678 -> 1234 | 5678 -> 1 12 123 1234 | 5 56 567 5678 -> 1 2 ... 8
inline __m128i eight_lanes(uint32_t n) {
    const __m128i x = _mm_cvtsi32_si128(static_cast<int>(n));
    const __m128i abcd = _mm_srli_epi64(_mm_mul_epu32(x, _mm_set1_epi32(static_cast<int>(0xd1b71759))), 45);
    const __m128i efgh = _mm_sub_epi32(x, _mm_mul_epu32(abcd, _mm_set1_epi32(10000)));
    const __m128i v1 = _mm_slli_epi64(_mm_unpacklo_epi16(abcd, efgh), 2);
    const __m128i v2a = _mm_unpacklo_epi16(v1, v1);
    const __m128i v2 = _mm_unpacklo_epi32(v2a, v2a);
    // x 8389 / 2^25 = x / 10^3, 5243 / 2^21 = / 10^2, 13108 / 2^19 = / 10,
    // 32768 / 2^17 = / 1: each exact below 10^4.
    const __m128i div = _mm_setr_epi16(8389, 5243, 13108, -32768, 8389, 5243, 13108, -32768);
    const __m128i shift = _mm_setr_epi16(1 << 7, 1 << 11, 1 << 13, -32768, 1 << 7, 1 << 11, 1 << 13, -32768);
    const __m128i v4 = _mm_mulhi_epu16(_mm_mulhi_epu16(v2, div), shift);
    const __m128i v6 = _mm_slli_epi64(_mm_mullo_epi16(v4, _mm_set1_epi16(10)), 16);
    return _mm_sub_epi16(v4, v6);
}
#endif

// The sixteen digits of n < 10^16 at out, leading zeros as needed.
inline void put16(char *out, uint64_t n) {
    uint32_t hi = static_cast<uint32_t>(n / 100000000), lo = static_cast<uint32_t>(n % 100000000);
#if defined(__SSE2__)
    __m128i v = _mm_add_epi8(_mm_packus_epi16(eight_lanes(hi), eight_lanes(lo)), _mm_set1_epi8('0'));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), v);
#else
    put8(out, hi);
    put8(out + 8, lo);
#endif
}

// The count digits of n (count at most 24) ending at buf + 24, and
// returns where they start; the bytes before them in buf are left as they
// are, so buf is 48 bytes and the caller's copies of 24 read only them.
inline const char *count_digits(char *buf, uint64_t n, int count) {
    if (count <= 8) {
        put8(buf + 16, static_cast<uint32_t>(n));
    } else {
        uint64_t top = n / 10000000000000000;
        put16(buf + 8, n - top * 10000000000000000);
        // A double's 17th digit alone, the most common case past 16.
        if (count == 17) buf[7] = static_cast<char>('0' + top);
        else if (count > 16) put8(buf, static_cast<uint32_t>(top));
    }
    return buf + 24 - count;
}

}  // namespace

void put_count(char *out, uint64_t n, int count) {
    char buf[48] = {};
    std::memcpy(out, count_digits(buf, n, count), 24);  // the slack past count is room, not text
}



size_t put_digits(char *out, uint64_t n) {
    int count = digit_count(n);
    char buf[48];
    std::memcpy(out, count_digits(buf, n, count), static_cast<size_t>(count));
    return static_cast<size_t>(count);
}

namespace {

// The exact digits of an integer a below 2^96, len of them, by long
// division of its 32-bit limbs by 10^9.
//   0x1.1a72dcd442de2p+62 -> "5088143117563430912"
void put_integer(char *out, double a, size_t len) {
    uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    int shift = static_cast<int>(bits >> 52) - 1075;
    uint64_t c = (bits & ((uint64_t{1} << 52) - 1)) | uint64_t{1} << 52;
    uint32_t limb[3] = {};  // high to low
    for (int i = 0; i < 53; ++i)
        if (c >> i & 1) limb[2 - (i + shift) / 32] |= uint32_t{1} << ((i + shift) % 32);
    char *o = out + len;
    while (o > out) {
        uint64_t rem = 0;
        for (uint32_t &l : limb) {
            uint64_t cur = rem << 32 | l;
            l = static_cast<uint32_t>(cur / 1000000000);
            rem = cur % 1000000000;
        }
        for (int i = 0; i < 9 && o > out; ++i, rem /= 10) *--o = static_cast<char>('0' + rem % 10);
    }
}

// The n digits of m at out, n from 1 to 17, and up to 16 bytes of slack
// past them: fewer than 16 moved to the top of 16, the zeros after them
// the slack, and a 17th ahead of them.
//   123, 3 -> "1230000000000000"    12345678901234567, 17 -> "1" "2345678901234567"
inline void put_at_most17(char *out, uint64_t m, int n) {
    static constexpr uint64_t up[] = {0, 1000000000000000, 100000000000000, 10000000000000, 1000000000000,
                                      100000000000, 10000000000, 1000000000, 100000000, 10000000, 1000000,
                                      100000, 10000, 1000, 100, 10, 1};
    if (n == 17) {
        uint64_t top = m / 10000000000000000;
        out[0] = static_cast<char>('0' + top);
        put16(out + 1, m - top * 10000000000000000);
    } else {
        put16(out, m * up[n]);
    }
}

}  // namespace

namespace {

// The fixed form of an integer holds its exact digits, as %f would:
// 5088143117563430912, not ...431000. Out of line, and called last, so
// that put_shortest() keeps nothing across a call.
[[gnu::noinline]] size_t put_fixed_integer(char *out, char *o, double x, size_t len) {
    put_integer(o, std::fabs(x), len);
    return static_cast<size_t>(o + len - out);
}

// put_shortest()'s text for the digits d of x, at o within out.
[[gnu::always_inline]] inline size_t put_text(char *out, char *o, decimal d, double x) {
    int n = digit_count(d.m), sci = d.e + n - 1;
    // Most numbers a program computes: the point among 2 to 17 digits,
    // where the fixed form is always the shorter; the digits past the
    // point move one byte on.
    //   19374358547938212, -14 -> "19374358547938212" -> "193" "." "74358547938212"
    if (d.e < 0 && sci >= 0) {
        put_at_most17(o, d.m, n);
        char frac[16];
        std::memcpy(frac, o + sci + 1, 16);
        std::memcpy(o + sci + 2, frac, 16);
        o[sci + 1] = '.';
        return static_cast<size_t>(o + n + 1 - out);
    }
    // Lengths without the sign: "d.ddde+XX", and the fixed form.
    int exp_len = sci <= -100 || sci >= 100 ? 3 : 2;
    int sci_len = n + (n > 1) + 2 + exp_len;
    int fixed_len = d.e >= 0 ? n + d.e : 1 - sci + n;
    if (fixed_len <= sci_len) {
        if (d.e > 0) return put_fixed_integer(out, o, x, static_cast<size_t>(fixed_len));
        if (d.e == 0) {
            put_at_most17(o, d.m, n);
        } else {
            // 15, -5 -> "0." "00" "15": three zeros at most, past which
            // the exponent is the shorter.
            std::memcpy(o, "0.000", 5);
            put_at_most17(o + 1 - sci, d.m, n);
        }
        return static_cast<size_t>(o + fixed_len - out);
    }
    // 12345, 20 -> "?12345" -> "112345" -> "1.2345" "e+24"
    put_at_most17(o + 1, d.m, n);
    o[0] = o[1];
    o[1] = '.';
    o += n > 1 ? n + 1 : 1;
    *o++ = 'e';
    *o++ = sci < 0 ? '-' : '+';
    int ax = sci < 0 ? -sci : sci;
    if (ax >= 100) *o++ = static_cast<char>('0' + ax / 100), ax %= 100;
    std::memcpy(o, digit_pairs + 2 * ax, 2);
    return static_cast<size_t>(o + 2 - out);
}

// The powers of two, whose shortest digits take a call of their own, and
// the rest that are not finite and above 0: out of line.
[[gnu::noinline]] size_t put_rare(char *out, double x) {
    char *o = out;
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    if (bits >> 63) *o++ = '-';
    if ((bits << 1) == 0) return *o = '0', static_cast<size_t>(o + 1 - out);
    if ((bits >> 52 & 0x7ff) == 0x7ff) {
        bool nan = bits << 12;
        std::memcpy(o, nan ? "nan" : "inf", 3);
        return static_cast<size_t>(o + 3 - out);
    }
    return put_text(out, o, shortest_of(std::fabs(x)), x);
}

}  // namespace

// The shorter of "%f" and "%e" with these digits, fixed on a tie. The
// digits go straight to out, which has room for 48: slack past them is
// overwritten by later text or left out by the length.
//   24, -1 -> "2.4"   1, 23 -> "1e+23"   15, -5 -> "0.00015"   1, 5 -> "100000"
size_t put_shortest(char *out, double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // 0, the powers of two, infinities and NaNs: all their fraction bits
    // are 0, or all their exponent's are 1.
    uint64_t exponent = bits >> 52 & 0x7ff;
    if (!(bits & ((uint64_t{1} << 52) - 1)) || exponent == 0x7ff) return put_rare(out, x);
    char *o = out;
    if (bits >> 63) *o++ = '-';
    return put_text(out, o, shortest_of_bits<false>(bits & ~(uint64_t{1} << 63)), x);
}

}  // namespace prompt_impl
