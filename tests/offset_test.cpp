// Engines with offsets: each side of the bore over the whole turn, against
// the independent model with the gudgeon pin's line and the cylinder's axis
// off the crank centre.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "geometry.h"
#include "turn_model.h"

namespace {

using namespace turn_model;

struct engine {
    crank k;
    offset f;
    outline o{};
};

std::string named(const engine &e) {
    char buf[300];
    std::snprintf(buf, sizeof buf, "%.17g %.17g %.17g %.17g p %.17g k %.17g W %g B %g T %g c %g", e.k.length, e.k.radius,
                  e.k.height, e.k.diameter, e.f.pin, e.f.crank, e.o.width, e.o.big_end, e.o.thickness, e.o.offset);
    return buf;
}

model side_model(const engine &e, int side) {
    model m{e.k.length, e.k.radius, e.k.height, e.k.diameter};
    m.g = e.f.pin - e.f.crank, m.k = e.f.crank, m.side = side ? -1 : 1;
    return m;
}

// Degrees apart round the turn.
double apart(double a, double b) {
    double d = std::fmod(std::fabs(a - b), 360);
    return std::min(d, 360 - d);
}

// Each side's least, and with an outline each part's on each side, within
// 1e-9 of the largest length given, at its crank angle within 1e-5
// degrees where the model's least is not matched to 1e-9 elsewhere.
void agrees(const engine &e) {
    offset_turn t = least_offset(e.k, e.f);
    double scale = std::max({e.k.length, e.k.radius, std::fabs(e.k.height), e.k.diameter, std::fabs(e.f.pin), std::fabs(e.f.crank)});
    for (int side = 0; side < 2; ++side) {
        model m = side_model(e, side);
        found f = independent(m, 2 * pi, 4000);
        ASSERT_GE(f.theta, 0) << named(e);
        EXPECT_NEAR(t.side[side].clearance, f.clearance, 1e-9 * scale) << named(e) << " side " << side;
        // Where the model's least is matched to 1e-9 at the angle found,
        // that angle is as right as the model's.
        bool tied = std::fabs(m.at(t.side[side].theta) - f.clearance) <= 1e-9 * scale;
        if (!tied) {
            EXPECT_LT(apart(t.side[side].theta * to_deg, f.theta * to_deg), 1e-5) << named(e) << " side " << side;
        }
        if (e.o.width == 0 && e.o.big_end == 0) continue;
        rod_least r = least_rod_offset(e.k, e.f, t, e.o, side);
        for (part p : {part::beam, part::big_end}) {
            model pm = m;
            if (p == part::beam) pm.W = e.o.width;
            else pm.R = e.o.big_end, pm.what = to::big_end;
            double thick = p == part::beam ? e.o.beam_thickness : e.o.thickness;
            const part_least &got = p == part::beam ? r.beam : r.big_end;
            found pf;
            if (solid(e.o)) {
                solid_model sm{pm, thick, e.o.offset};
                sm.n = 600, sm.whole_turn = true;
                pf = sm.least();
            } else {
                pf = independent(pm, 2 * pi, 4000);
                if (p == part::beam) pf.clearance -= e.o.width / 2;
            }
            EXPECT_NEAR(got.clearance, pf.clearance, 1e-9 * scale) << named(e) << " side " << side << (p == part::beam ? " beam" : " big end");
        }
    }
}

// The small-block stroker with a 1 mm pin offset, both sides.
TEST(Offset, TheStrokerWithAPinOffset) {
    engine e{{144.8, 47.625, 74, 102.4}, {1, 0}, {20, 44, 24, 24}};
    offset_turn t = least_offset(e.k, e.f);
    char buf[160];
    rod_least r0 = least_rod_offset(e.k, e.f, t, e.o, 0), r1 = least_rod_offset(e.k, e.f, t, e.o, 1);
    std::snprintf(buf, sizeof buf, "%.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f", r0.beam.clearance, r0.beam.theta * to_deg,
                  r1.beam.clearance, r1.beam.theta * to_deg, r0.big_end.clearance, r0.big_end.theta * to_deg,
                  r1.big_end.clearance, r1.big_end.theta * to_deg);
    EXPECT_STREQ(buf, "11.6126 64.2925 12.2890 296.5406 -2.4429 33.9256 -2.4429 326.0744");
    // The dead centres: the crank and rod in line at the top, folded at the
    // bottom, and the stroke between them a little over 2r.
    EXPECT_NEAR(t.tdc, std::asin(1 / (144.8 + 47.625)), 1e-15);
    EXPECT_NEAR(t.bdc, pi + std::asin(1 / (144.8 - 47.625)), 1e-15);
    EXPECT_NEAR(t.stroke, std::sqrt(192.425 * 192.425 - 1) - std::sqrt(97.175 * 97.175 - 1), 1e-12);
    EXPECT_GT(t.stroke, 95.25);
    agrees({e.k, e.f});
}

// Tiny offsets meet the plain engine's answers, each side its mirror.
TEST(Offset, ATinyOffsetIsThePlainEngine) {
    for (crank k : {crank{131, 38.5, 85, 81}, crank{150, 45, -30, 90}, crank{46, 45, 30, 90}}) {
        turn plain = least(k);
        offset_turn t = least_offset(k, {1e-12, 0});
        EXPECT_NEAR(t.side[0].clearance, plain.clearance, 1e-9 * 150);
        EXPECT_NEAR(t.side[1].clearance, plain.clearance, 1e-9 * 150);
        EXPECT_NEAR(t.side[0].theta * to_deg, plain.theta * to_deg, 1e-5);
        EXPECT_NEAR(t.side[1].theta * to_deg, 360 - plain.theta * to_deg, 1e-5);
        EXPECT_FALSE(has_offset({0, 0}));
        EXPECT_TRUE(has_offset({0, -1}));
    }
}

TEST(Offset, AgreesWithAnIndependentModel) {
    // Offsets of either sign, the largest the engine allows, and a crank
    // offset the pin offset cancels.
    crank car{131, 38.5, 85, 81}, sb{144.8, 47.625, 74, 102.4};
    for (engine e : {engine{car, {1.5, 0}}, engine{car, {-1.5, 0}}, engine{car, {0, 8}}, engine{car, {0, -8}},
                     engine{car, {3, 3}}, engine{car, {-4, 4}}, engine{car, {92.49, 0}}, engine{car, {0, -40}},
                     engine{sb, {1, 0}, {20, 44}}, engine{sb, {-1, 9}, {20, 44}}, engine{sb, {0.5, -5}, {20, 44, 24, 20, 0.4}},
                     engine{{150, 45, -30, 90}, {2, 3}}, engine{{131, 38.5, 30, 81}, {1, -6}, {22, 46}},
                     // The crank pin's circle past the edge point, in the
                     // plane and in the slices of a solid's span alone:
                     // the big end its radius into the wall.
                     engine{{311.5, 84.4, 41.7, 127}, {1, -2}, {20, 10}}, engine{{150, 45, 20, 90}, {0.5, 1}, {10, 1, 10, 10, 30}}})
        agrees(e);
    std::mt19937_64 rng(30);
    std::uniform_real_distribution<double> u(0, 1);
    int checked = 0;
    for (int i = 0; i < 60; ++i) {
        double r = 20 + 180 * u(rng), L = r * (2.8 + 1.7 * u(rng)), D = 2 * r * (0.8 + 0.5 * u(rng));
        engine e{{L, r, r * (0.5 + 2 * u(rng)), D}, {r * 0.05 * (u(rng) - 0.5), r * 0.4 * (u(rng) - 0.5)}};
        if (i % 3 == 0) e.o = {r * 0.45, r, i % 2 ? 0 : r * 0.5, i % 2 ? 0 : r * 0.5};
        reason m;
        if (no_offset_turn(e.k, e.f, &m) || no_outline(e.k, e.o, &m)) continue;
        agrees(e);
        ++checked;
    }
    EXPECT_GE(checked, 40);
}

TEST(Offset, ACrankThatCannotTurnIsRefused) {
    reason m;
    EXPECT_EQ(no_turning(131, 38.5, {92.49, 0}, &m), nullptr);
    EXPECT_NE(no_turning(131, 38.5, {92.5, 0}, &m), nullptr);
    EXPECT_NE(no_turning(131, 38.5, {0, -92.5}, &m), nullptr);
    EXPECT_EQ(no_turning(131, 38.5, {50, 50}, &m), nullptr);  // the pin over the crank centre
    EXPECT_STREQ(no_offset_turn({1, 2, 1, 1}, {0.1, 0}, &m),
                 "the crank cannot turn: the rod (1) must be longer than the crank (2) plus the pin's offset from the "
                 "crank center (0.1)");
    EXPECT_STREQ(no_offset_turn({131, 38.5, 85, 81}, {-40.5, 0}, &m), "the pin offset (-40.5) must lie within the bore (40.5)");
    EXPECT_EQ(no_offset_turn({131, 38.5, 85, 81}, {40.4, -40.4}, &m), nullptr);
    // The widest numbers still end the line whole.
    no_turning(1.23457e-300, -1.23457e+300, {-1.23457e+300, 1.23457e-300}, &m);
    EXPECT_STREQ(m.text, "the crank cannot turn: the rod (1.23457e-300) must be longer than the crank (1.23457e+300) plus "
                         "the pin's offset from the crank center (1.23457e+300)");
}

}  // namespace
