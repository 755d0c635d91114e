// The geometry on its own, without a console: the report's position, and
// the least clearance over a whole turn against an independent model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "geometry.h"
#include "turn_model.h"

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
        reason m;
        EXPECT_EQ(unfit(r.k, w, &m), nullptr);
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
        {{0, 0.6, 1.5, 1.0}, "the connecting rod length must not be 0"},
        {{0, 0, 1.5, 1.0}, "the connecting rod length must not be 0"},
        {{inf, 0.6, 1.5, 1.0}, "the connecting rod length is inf; each dimension must be finite"},
        {{2.4, 0.6, std::nan(""), 1.0}, "the cylinder bottom height is nan; each dimension must be finite"},
        {{2.4, 0, -inf, 1.0}, "the cylinder bottom height is -inf; each dimension must be finite"},
        {{2.4, 0.6, 1.5, inf}, "the cylinder diameter is inf; each dimension must be finite"},
        {{1.7e308, 1.7e308, 1.5, 1.0}, "the rod length and crank radius put the gudgeon pin beyond 1.8e308"},
        {{1e-300, 1e300, 1.5, 1.0}, "the crank radius is over 1.8e308 times the rod length"},
        {{1e308, 1e308, -1e308, 1.0}, "a reported distance lies beyond 1.8e308; give smaller dimensions"},
    };
    for (const row &r : rows) {
        reason m;
        const char *why = unfit(r.k, solve(r.k), &m);
        ASSERT_NE(why, nullptr) << "length " << r.k.length << " radius " << r.k.radius;
        EXPECT_STREQ(why, r.why);
        // With "clearance: cannot compute: " the line stays within 100.
        EXPECT_LE(std::strlen(why) + 27, 100u) << why;
    }
}

}  // namespace

// ---- over a whole turn ----

namespace {

using namespace turn_model;

TEST(Turn, AtTheReportsPositionTheClearanceIsTheReports) {
    // Where the foot of the perpendicular lies on the rod the report's line
    // and the rod agree; where it falls past the crank pin the rod's
    // nearest point is the pin.
    struct row {
        crank k;
        bool on_rod;
    } rows[] = {{{2.4, 0.6, 1.5, 1.0}, true}, {{131, 38.5, 85, 81}, true}, {{800, 200, 450, 320}, true},
                {{150, 45, 60, 90}, true},    {{3, 4, 1, 2}, false},        {{1e-200, 1e-200, 0, 2}, false}};
    for (const row &r : rows) {
        const crank &k = r.k;
        worst w = solve(k);
        double at = clearance_at(k, square_angle(w)), scale = std::max({k.length, k.radius, std::fabs(k.height), k.diameter});
        EXPECT_NEAR(at, r.on_rod ? w.d23 : pin_distance(k, square_angle(w)), 1e-12 * scale)
            << k.length << ' ' << k.radius << ' ' << k.height << ' ' << k.diameter;
        if (!r.on_rod) {
            EXPECT_GT(at, w.d23 + 0.1 * scale);
        }
    }
}

TEST(Turn, KnownEngines) {
    struct row {
        crank k;
        const char *want;  // crank angle, phi, clearance at the least
    } rows[] = {
        {{2.4, 0.6, 1.5, 1.0}, "63.8120 12.9639 0.2397"},
        {{131, 38.5, 85, 81}, "61.3447 14.9453 23.6482"},   // a 1.6 litre car engine, mm
        {{800, 200, 450, 320}, "65.7902 13.1801 62.0853"},  // a large diesel, mm
        {{150, 45, 60, 90}, "67.7955 16.1261 15.1475"},
    };
    for (const row &r : rows) {
        reason m;
        ASSERT_EQ(no_turn(r.k, &m), nullptr);
        turn t = least(r.k);
        char buf[96];
        std::snprintf(buf, sizeof buf, "%.4f %.4f %.4f", t.theta * to_deg, t.phi * to_deg, t.clearance);
        EXPECT_STREQ(buf, r.want);
        EXPECT_EQ(t.from, 0.0);
        EXPECT_EQ(t.to, pi);
    }
}

TEST(Turn, WhereTheRodCrossesTheBottomOnlyPartOfTheTurn) {
    // Below the crank radius the crank pin rises past the bottom line near
    // top dead centre; above L - r the gudgeon pin falls below it near
    // bottom dead centre. The least may lie at an end of the part.
    struct row {
        crank k;
        double from, to;  // degrees
    } rows[] = {
        {{2.4, 0.6, 0.3, 1.0}, 60.0, 180.0},
        {{2.4, 0.6, 2.5, 1.0}, 0.0, 73.5},
        {{1.01, 1, 0.5, 1}, 60.0, 76.7},
        {{2.4, 0.6, -0.3, 1.0}, 120.0, 180.0},
        // From just short of 90 degrees, where the points near it lie on
        // both sides of the crossing's start: none before it may count.
        {{732.5152768435457, 177.66967950953958, 0.4140910364715751, 349.90258426728644}, 89.87, 180.0},
    };
    for (const row &r : rows) {
        reason why;
        ASSERT_EQ(no_turn(r.k, &why), nullptr);
        turn t = least(r.k);
        EXPECT_NEAR(t.from * to_deg, r.from, 0.05);
        EXPECT_NEAR(t.to * to_deg, r.to, 0.05);
        // At the ends the crank pin, or the gudgeon pin, is on the line.
        model m{r.k.length, r.k.radius, r.k.height, r.k.diameter};
        EXPECT_NEAR(t.from > 0 ? m.py({t.from, 0}).v : r.k.height, r.k.height, 1e-15);
        EXPECT_NEAR(t.to < pi ? m.gy({t.to, 0}).v : r.k.height, r.k.height, 1e-15);
        found f = independent(m);
        EXPECT_NEAR(t.clearance, f.clearance, 1e-12);
        EXPECT_NEAR(t.theta * to_deg, f.theta * to_deg, 1e-5);
        EXPECT_TRUE(t.theta >= t.from && t.theta <= t.to);
    }
}

TEST(Turn, WhatCannotBeComputedSaysWhatToChange) {
    const double inf = std::numeric_limits<double>::infinity();
    struct row {
        crank k;
        const char *why;
    } rows[] = {
        {{2.4, 0, 1.5, 1}, "the crank radius must be above 0, not 0"},
        {{2.4, -0.6, 1.5, 1}, "the crank radius must be above 0, not -0.6"},
        {{2.4, 0.6, 1.5, 0}, "the cylinder diameter must be above 0, not 0"},
        {{2.4, 0.6, 1.5, -1}, "the cylinder diameter must be above 0, not -1"},
        {{0.6, 0.6, 1.5, 1}, "the rod length (0.6) must exceed the crank radius (0.6)"},
        {{0.5, 0.6, 0.2, 1}, "the rod length (0.5) must exceed the crank radius (0.6)"},
        {{-2.4, 0.6, 1.5, 1}, "the rod length (-2.4) must exceed the crank radius (0.6)"},
        {{2.4, 0.6, 3.0, 1}, "the bottom height (3) must be below the rod length plus the crank radius (3)"},
        {{2.4, 0.6, 3.5, 1}, "the bottom height (3.5) must be below the rod length plus the crank radius (3)"},
        {{2.4, 0.6, -0.6, 1}, "the bottom height (-0.6) must be above minus the crank radius (-0.6)"},
        {{2.4, 0.6, -inf, 1}, "the bottom height (-inf) must be above minus the crank radius (-0.6)"},
        {{1.5e308, 1e308, 1.7e308, 1}, nullptr},  // L + r is past the double range; H is below it
        {{1e308, 1e307, 1.7e308, 1},
         "the bottom height (1.7e+308) must be below the rod length plus the crank radius (1.1e+308)"},
        {{-1e-300, -1.5e-300, 1, 1}, "the crank radius must be above 0, not -1.5e-300"},
        {{1e-300, 1e-301, 0, 1e300}, nullptr},
        {{1e300, 1e-300, 0, 1}, nullptr},
        {{2.4, 0.6, 2.9999999, 1}, nullptr},
        {{2.4, 0.6, -0.5999999, 1}, nullptr},
    };
    for (const row &r : rows) {
        reason m;
        const char *why = no_turn(r.k, &m);
        std::string ctx = std::to_string(r.k.length) + ' ' + std::to_string(r.k.radius) + ' ' +
                          std::to_string(r.k.height) + ' ' + std::to_string(r.k.diameter);
        if (!r.why) {
            EXPECT_EQ(why, nullptr) << ctx << ": " << why;
            continue;
        }
        ASSERT_NE(why, nullptr) << ctx;
        EXPECT_STREQ(why, r.why);
        // The reason in words within 100 characters, and the whole line
        // with "clearance: no least clearance over a turn: " within 150.
        EXPECT_LE(std::strlen(why), 100u) << why;
        EXPECT_LE(std::strlen(why) + 43, 150u) << why;
    }
}

// Dimensions as engines and odd designs have them: short and long rods, the
// bottom near the crank radius and near L - r, narrow and wide bores, in
// units from micrometres to kilometres.
crank random_geometry(std::mt19937_64 &rng, int i) {
    std::uniform_real_distribution<double> u(0, 1);
    double r = std::pow(10.0, -3 + 6 * u(rng));
    double ratio = i % 4 == 0   ? 1 + std::pow(10.0, -9 + 9 * u(rng))  // down to barely longer than the crank
                   : i % 4 == 1 ? 2 + 3 * u(rng)
                   : i % 4 == 2 ? 5 + 15 * u(rng)
                                : 1.05 + 9 * u(rng);
    double L = r * ratio, H;
    switch (i % 5) {
    case 0: H = r * (1 + (u(rng) - 0.5) * 0.02); break;        // near the crank radius
    case 1: H = (L - r) * (1 + (u(rng) - 0.5) * 0.02); break;  // near L - r
    case 2: H = -r + (L + 2 * r) * u(rng); break;              // anywhere it crosses
    case 3: H = r * (1 + 1e-9 * u(rng)); break;
    default: H = (L - r) * (1 - 1e-9 * u(rng)); break;
    }
    double D = r * std::pow(10.0, -3 + 4 * u(rng));  // narrow to ten crank radii
    return {L, r, H, D};
}

TEST(Turn, AgreesWithAnIndependentModelOnRandomGeometries) {
    std::mt19937_64 rng(9);
    int checked = 0, ties = 0;
    for (int i = 0; i < 1200; ++i) {
        crank k = random_geometry(rng, i);
        reason why;
        if (no_turn(k, &why)) continue;
        turn t = least(k);
        model m{k.length, k.radius, k.height, k.diameter};
        found f = independent(m);
        ASSERT_GE(f.theta, 0);
        double scale = std::max({k.length, k.radius, std::fabs(k.height), k.diameter});
        std::string ctx = "L " + std::to_string(k.length) + " r " + std::to_string(k.radius) + " H " +
                          std::to_string(k.height) + " D " + std::to_string(k.diameter);
        // Never above the truth, never below a clearance the rod has.
        ASSERT_NEAR(t.clearance, f.clearance, 1e-9 * scale) << ctx;
        ASSERT_NEAR(t.clearance, m.at(t.theta), 1e-12 * scale) << ctx;
        ASSERT_TRUE(t.theta >= t.from && t.theta <= t.to) << ctx;
        EXPECT_NEAR(std::sin(t.phi), k.radius * std::sin(t.theta) / k.length, 1e-15) << ctx;
        // Two minima of the same clearance to 1e-9 may be far apart.
        if (std::fabs(t.theta - f.theta) * to_deg > 1e-5 && std::fabs(m.at(t.theta) - m.at(f.theta)) < 1e-9 * scale) {
            ++ties;
            continue;
        }
        ASSERT_NEAR(t.theta * to_deg, f.theta * to_deg, 1e-5) << ctx;
        ++checked;
    }
    EXPECT_GE(checked, 1000);
    EXPECT_LE(ties, 10);
    std::printf("%d geometries checked, %d with two equal minima\n", checked, ties);
}

// least() takes a fast path where it can prove its answer, and the careful
// search elsewhere: both give the same least to a few units in the last
// place, on the engines the fast path is for and on odd designs, which
// mostly fall back.
TEST(Turn, TheFastPathAgreesWithTheCarefulSearch) {
    std::mt19937_64 rng(33);
    std::uniform_real_distribution<double> u(0, 1);
    int differ = 0, differ_low = 0;
    for (int i = 0; i < 60000; ++i) {
        crank k;
        double r = 20 + 180 * u(rng), L = r * (2 + 3 * u(rng)), D = 2 * r * (0.5 + 1.5 * u(rng));
        if (i % 3 == 1) {
            k = {L, r, r * (1 + 0.1 * u(rng)) + (L - 2.1 * r) * u(rng), D};
        } else if (i % 3 == 2) {
            // The bottom below the crank pin's reach, a long skirt's: the
            // crossing starts with the pin at the bottom line.
            k = {L, r, r * (-0.9 + 1.85 * u(rng)), D};
        } else {
            k = random_geometry(rng, i / 3);
        }
        reason why;
        if (no_turn(k, &why)) continue;
        turn a = least(k), b = careful_least(k);
        double scale = std::max({k.length, k.radius, std::fabs(k.height), k.diameter});
        std::string ctx = "L " + std::to_string(k.length) + " r " + std::to_string(k.radius) + " H " +
                          std::to_string(k.height) + " D " + std::to_string(k.diameter);
        ASSERT_EQ(a.from, b.from) << ctx;
        ASSERT_EQ(a.to, b.to) << ctx;
        ASSERT_NEAR(a.theta, b.theta, 4e-15 * b.theta) << ctx;
        ASSERT_NEAR(a.phi, b.phi, 4e-15 * b.phi) << ctx;
        ASSERT_NEAR(a.clearance, b.clearance, 1e-15 * scale) << ctx;
        differ += a.theta != b.theta;
        differ_low += i % 3 == 2 && a.theta != b.theta;
    }
    // The fast path is taken: Newton's root and Brent's part in the last
    // place now and then, with the bottom below the pin's reach too.
    EXPECT_GT(differ, 100);
    EXPECT_GT(differ_low, 20);
}

}  // namespace

// ---- the rod's outline ----

namespace {

using namespace turn_model;

// The outline's least against the model's scan of the smaller part's
// clearance at every angle: within 1e-9 of the largest dimension, the
// angle within 1e-5 degrees, and the part the one the model finds nearer.
struct outlined {
    crank k;
    outline o;
};

std::string named(const outlined &c) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "L %.17g r %.17g H %.17g D %.17g W %.17g R %.17g", c.k.length, c.k.radius, c.k.height,
                  c.k.diameter, c.o.width, c.o.big_end);
    return buf;
}

// Checks one; false when the two minima tie within the tolerance but lie
// apart, where either angle is right.
bool agrees(const outlined &c) {
    const crank &k = c.k;
    reason why;
    EXPECT_EQ(no_turn(k, &why), nullptr) << named(c);
    turn t = least(k);
    rod_least r = least_rod(k, t, c.o);
    model m{k.length, k.radius, k.height, k.diameter, c.o.width, c.o.big_end, to::outline};
    found f = independent(m);
    double scale = std::max({k.length, k.radius, std::fabs(k.height), k.diameter});
    EXPECT_NEAR(r.clearance, f.clearance, 1e-9 * scale) << named(c);
    EXPECT_NEAR(r.clearance, m.at(r.theta), 1e-9 * scale) << named(c);
    EXPECT_TRUE(r.theta >= t.from && r.theta <= t.to) << named(c);
    model beam = m, big = m;
    beam.what = to::centreline, big.what = to::big_end;
    double by_beam = beam.at(r.theta) - c.o.width / 2, by_big = big.at(r.theta);
    EXPECT_EQ(r.by, by_big < by_beam ? part::big_end : part::beam) << named(c) << ' ' << by_beam << ' ' << by_big;
    if (std::fabs(r.theta - f.theta) * to_deg > 1e-5 && std::fabs(m.at(r.theta) - m.at(f.theta)) < 1e-9 * scale)
        return false;
    EXPECT_NEAR(r.theta * to_deg, f.theta * to_deg, 1e-5) << named(c);
    return true;
}

TEST(Rod, KnownOutlines) {
    struct row {
        outlined c;
        const char *want;  // crank angle, clearance, part
    } rows[] = {
        {{{131, 38.5, 85, 81}, {22, 33}}, "61.3447 12.6482 beam"},
        {{{131, 38.5, 85, 81}, {22, 46}}, "25.4764 9.6555 big end"},
        {{{131, 38.5, 85, 81}, {0, 0}}, "61.3447 23.6482 beam"},  // the centreline
        {{{144.8, 47.625, 74, 102.4}, {20, 44}}, "34.6790 -1.6392 big end"},
        {{{150, 45, 60, 50}, {10, 0}}, "66.9131 -9.0706 beam"},
    };
    for (const row &r : rows) {
        turn t = least(r.c.k);
        rod_least l = least_rod(r.c.k, t, r.c.o);
        char buf[96];
        std::snprintf(buf, sizeof buf, "%.4f %.4f %s", l.theta * to_deg, l.clearance, l.by == part::beam ? "beam" : "big end");
        EXPECT_STREQ(buf, r.want) << named(r.c);
        agrees(r.c);
    }
}

TEST(Rod, EdgesOfTheOutline) {
    // The big end just touching the edge, where the pin points at it:
    // R = |E| - r.
    crank car{131, 38.5, 85, 81};
    double touch = std::hypot(40.5, 85) - 38.5;
    rod_least r = least_rod(car, least(car), {22, touch});
    EXPECT_EQ(r.by, part::big_end);
    EXPECT_NEAR(r.clearance, 0, 1e-12 * 131);
    agrees({car, {22, touch}});
    // The big end's least at an end of the crossing: the bottom below the
    // crank radius, so that the pin points at the edge (59 degrees) before
    // it falls below the bottom (60).
    crank low{2.4, 0.6, 0.3, 1};
    turn t = least(low);
    r = least_rod(low, t, {0, 0.3});
    EXPECT_EQ(r.by, part::big_end);
    EXPECT_EQ(r.theta, t.from);
    agrees({low, {0, 0.3}});
    // Parts that trade places: a big end a hair either side of the one that
    // ties with the beam moves the least from one part's angle to the other's.
    turn ct = least(car);
    double tie = pin_distance(car, std::atan2(40.5, 85)) - (ct.clearance - 11);
    for (double d : {-1e-9, 1e-9}) {
        rod_least x = least_rod(car, ct, {22, tie + d});
        EXPECT_EQ(x.by, d < 0 ? part::beam : part::big_end) << d;
        EXPECT_NEAR(x.clearance, ct.clearance - 11, 2e-9);
        agrees({car, {22, tie + d}});
    }
    // The beam's own least where the rod's nearest point is the crank pin.
    crank short_rod{46, 45, 30, 90};
    r = least_rod(short_rod, least(short_rod), {10, 0});
    EXPECT_NEAR(r.clearance, pin_distance(short_rod, r.theta) - 5, 1e-12 * 90);
    agrees({short_rod, {10, 0}});
}

TEST(Rod, AgreesWithAnIndependentModelOnRandomOutlines) {
    std::mt19937_64 rng(21);
    std::uniform_real_distribution<double> u(0, 1);
    int checked = 0, ties = 0, big = 0;
    for (int i = 0; i < 1000; ++i) {
        crank k = random_geometry(rng, i);
        reason why;
        if (no_turn(k, &why)) continue;
        // Beams up to the bore, big ends from nothing to twice the crank.
        outlined c{k, {k.diameter * u(rng), 2 * k.radius * u(rng)}};
        if (!agrees(c)) ++ties;
        else ++checked;
        big += least_rod(k, least(k), c.o).by == part::big_end;
    }
    EXPECT_GE(checked, 800);
    EXPECT_GE(big, 100) << "big ends nearest";
    EXPECT_LE(ties, 10);
}

// The segment's least, the centreline's, where the foot of the
// perpendicular falls past the crank pin.
TEST(Turn, TheRodIsASegment) {
    struct row {
        crank k;
        const char *want;  // crank angle and clearance
    } rows[] = {
        {{46, 45, 30, 90}, "56.3099 9.0833"},   // nearest the pin, where it points at the edge
        {{150, 45, -30, 90}, "131.8103 11.4590"},  // the bottom below the crank centre
    };
    for (const row &r : rows) {
        turn t = least(r.k);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.4f %.4f", t.theta * to_deg, t.clearance);
        EXPECT_STREQ(buf, r.want);
        EXPECT_NEAR(t.clearance, pin_distance(r.k, t.theta), 1e-12 * 150);
        found f = independent(model{r.k.length, r.k.radius, r.k.height, r.k.diameter});
        EXPECT_NEAR(t.clearance, f.clearance, 1e-12 * 150);
        EXPECT_NEAR(t.theta * to_deg, f.theta * to_deg, 1e-5);
    }
}

}  // namespace
