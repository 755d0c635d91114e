// The worst-case geometry on its own, without a console.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "geometry.h"

namespace {

// The eleven values as the report prints them, in its order.
std::string printed(const worst &w) {
    const double vals[] = {w.phi, w.dist, w.d23, w.d34, w.d45, w.d35, w.d23, w.d13, w.d12, w.d14, w.d25};
    std::string s;
    char buf[64];
    for (double x : vals) {
        std::snprintf(buf, sizeof buf, "%.4f ", x);
        s += buf;
    }
    s.pop_back();
    return s;
}

TEST(Geometry, ReportedValues) {
    struct row {
        crank k;
        const char *want;  // Phi, Distance, Clearance, d34 ... d25
    } rows[] = {
        {{2.4, 0.6, 1.5, 1.0},
         "14.0362 2.4739 0.2489 0.5000 0.2435 0.2565 0.2489 0.5154 0.2665 0.1250 0.0622"},
        // Negative clearance is reported as it is.
        {{3, 4, 1, 2}, "53.1301 5.0000 -2.6000 1.0000 5.3333 -4.3333 -2.6000 1.6667 4.2667 1.3333 -3.4667"},
        {{2.4, 0, 1.5, 1.0}, "0.0000 2.4000 0.5000 0.5000 0.0000 0.5000 0.5000 0.5000 0.0000 0.0000 0.0000"},
        {{-2.4, 0, 1.5, 1.0},
         "180.0000 2.4000 -0.5000 0.5000 -0.0000 0.5000 -0.5000 -0.5000 0.0000 -0.0000 0.0000"},
        // Dimensions whose squares leave the double range still give a true
        // report.
        {{1e-200, 1e-200, 0, 2}, "45.0000 0.0000 0.7071 1.0000 0.0000 1.0000 0.7071 1.4142 0.7071 1.0000 0.7071"},
    };
    for (const row &r : rows) {
        worst w = solve(r.k);
        EXPECT_EQ(printed(w), r.want) << "length " << r.k.length << " radius " << r.k.radius;
        EXPECT_EQ(unfit(r.k, w), nullptr);
    }
}

TEST(Geometry, WorstCaseIsTheRodSquareToTheCrank) {
    worst w = solve({2.4, 0.6, 1.5, 1.0});
    EXPECT_DOUBLE_EQ(w.t, 0.25);  // radius is a quarter of length
    EXPECT_DOUBLE_EQ(w.c * w.c + w.s * w.s, 1.0);
    // The clearance is the distance from point 3 to the rod's line, shorter
    // than the lateral gap d35, and 2-3-5 is a right triangle.
    EXPECT_LT(w.d23, w.d35);
    EXPECT_DOUBLE_EQ(w.d23 * w.d23 + w.d25 * w.d25, w.d35 * w.d35);

    worst z = solve({2.4, 0, 1.5, 1.0});
    EXPECT_EQ(z.c, 1.0);
    EXPECT_EQ(z.phi, 0.0);
    worst back = solve({-2.4, 0, 1.5, 1.0});
    EXPECT_EQ(back.c, -1.0);
    EXPECT_DOUBLE_EQ(back.phi, 179.9999999999996);  // 180/3.1415926535898, not 180/pi
}

TEST(Geometry, NegativeRadiusMirrors) {
    worst p = solve({2.4, 0.6, 1.5, 1.0}), m = solve({2.4, -0.6, 1.5, 1.0});
    EXPECT_EQ(m.phi, p.phi);
    EXPECT_EQ(m.s, -p.s);
    EXPECT_EQ(m.t, -p.t);
    EXPECT_EQ(m.d45, -p.d45);
    EXPECT_EQ(m.d14, -p.d14);
}

TEST(Geometry, UnfitDimensionsAreNamed) {
    const double inf = std::numeric_limits<double>::infinity();
    struct row {
        crank k;
        const char *why;
    } rows[] = {
        {{0, 0.6, 1.5, 1.0}, "the connecting rod length is zero, so the rod has no angle"},
        {{0, 0, 1.5, 1.0}, "the connecting rod length is zero, so the rod has no angle"},
        {{inf, 0.6, 1.5, 1.0}, "every dimension must be a finite number"},
        {{2.4, 0.6, std::nan(""), 1.0}, "every dimension must be a finite number"},
        {{2.4, 0, -inf, 1.0}, "every dimension must be a finite number"},
        {{1.7e308, 1.7e308, 1.5, 1.0}, "the results lie beyond the range of double precision"},
        {{1e-300, 1e300, 1.5, 1.0}, "the results lie beyond the range of double precision"},
        {{1e308, 1e308, -1e308, 1.0}, "the results lie beyond the range of double precision"},
    };
    for (const row &r : rows) {
        const char *why = unfit(r.k, solve(r.k));
        ASSERT_NE(why, nullptr) << "length " << r.k.length << " radius " << r.k.radius;
        EXPECT_STREQ(why, r.why);
    }
}

}  // namespace
