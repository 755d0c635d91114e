// Random builds inside a band. The draws use integer arithmetic and the
// four IEEE operations alone, with a logarithm of their own, so that a
// seed gives the same builds wherever the program runs.
#include <cmath>
#include <cstring>

#include "band.h"

namespace {

uint64_t splitmix(uint64_t *x) {
    uint64_t z = (*x += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
}

uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// ln x for x > 0, to about an ulp: x = m 2^e with m in [sqrt(1/2),
// sqrt(2)), and ln m = 2 atanh(z), z = (m - 1) / (m + 1), |z| < 0.172, by
// its series to z^27, past which a term is below 2^-60 of the sum.
double log_of(double x) {
    int e;
    double m = std::frexp(x, &e);  // exact: m in [0.5, 1)
    if (m < 0.7071067811865476) m *= 2, --e;
    double z = (m - 1) / (m + 1), z2 = z * z, sum = 0;
    for (int k = 27; k >= 3; k -= 2) sum = (sum + 1.0 / k) * z2;
    constexpr double ln2_hi = 0.693147180369123816490, ln2_lo = 1.90821492927058770002e-10;
    return e * ln2_hi + (2 * z * (1 + sum) + e * ln2_lo);
}

}  // namespace

rng seeded(uint64_t seed) {
    rng g;
    for (uint64_t &s : g.s) s = splitmix(&seed);
    return g;
}

uint64_t next(rng *g) {
    uint64_t *s = g->s, result = rotl(s[1] * 5, 7) * 9, t = s[1] << 17;
    s[2] ^= s[0], s[3] ^= s[1], s[1] ^= s[2], s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
}

double uniform(rng *g) { return static_cast<double>(next(g) >> 11) * 0x1p-53; }

// Marsaglia's polar method; a draw past three deviations is drawn again.
double normal_within_3(rng *g) {
    while (true) {
        double u = 2 * uniform(g) - 1, v = 2 * uniform(g) - 1, s = u * u + v * v;
        if (!(s > 0 && s < 1)) continue;
        double z = u * std::sqrt(-2 * log_of(s) / s);
        if (std::fabs(z) <= 3) return z;
    }
}

builds_stats random_builds(const build &x0, const asked &a, const band &t, long n, uint64_t seed, spread how,
                           double margin) {
    builds_stats st{0, 0, INFINITY, 0, 0, x0};
    rng g = seeded(seed);
    double m2 = 0;  // Welford's sum of squares about the mean
    for (long i = 0; i < n; ++i) {
        build b = x0;
        for (int d = 0; d < DIMENS; ++d) {
            if (!t.on[d] || t.up[d] + t.down[d] == 0) continue;
            double v = get(x0, d), x;
            if (how == spread::uniform) {
                x = v - t.down[d] + uniform(&g) * (t.up[d] + t.down[d]);
            } else {
                double z = normal_within_3(&g);
                x = v + z * (z >= 0 ? t.up[d] : t.down[d]) / 3;
            }
            set(&b, a, d, x);
        }
        leasts l;
        reason m;
        double least = leasts_of(b, a, &l, &m) ? -INFINITY : least_of(l, a).clearance;
        ++st.n;
        if (!(least >= margin)) ++st.short_of;
        if (least < st.least) st.least = least, st.least_at = b;
        double delta = least - st.mean;
        st.mean += delta / static_cast<double>(st.n);
        m2 += delta * (least - st.mean);
    }
    st.sd = st.n > 1 ? std::sqrt(m2 / static_cast<double>(st.n - 1)) : 0;
    return st;
}
