// The rod as a solid against the edge circle: each part's least over the
// edge and the crossing, against an independent model, and the notch.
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
    outline o;
};

std::string named(const engine &e) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%.17g %.17g %.17g %.17g W %.17g B %.17g T %.17g Tb %.17g c %.17g", e.k.length, e.k.radius,
                  e.k.height, e.k.diameter, e.o.width, e.o.big_end, e.o.thickness, e.o.beam_thickness, e.o.offset);
    return buf;
}

rod_least solve_rod(const engine &e) { return least_rod(e.k, least(e.k), e.o); }

// The model of one part, in double precision.
solid_model model_of(const engine &e, part p) {
    model m{e.k.length, e.k.radius, e.k.height, e.k.diameter};
    if (p == part::beam) m.W = e.o.width;
    else m.R = e.o.big_end, m.what = to::big_end;
    double t = p == part::beam ? e.o.beam_thickness : e.o.thickness;
    return {m, t, e.o.offset};
}

// Each part's least within 1e-9 of the largest dimension of the model's,
// at its crank angle within 1e-5 degrees where the model's least is not
// matched to 1e-9 at another angle too.
void agrees(const engine &e) {
    rod_least r = solve_rod(e);
    double scale = std::max({e.k.length, e.k.radius, std::fabs(e.k.height), e.k.diameter});
    for (part p : {part::beam, part::big_end}) {
        const part_least &got = p == part::beam ? r.beam : r.big_end;
        solid_model m = model_of(e, p);
        found f = m.least();
        const char *which = p == part::beam ? " beam" : " big end";
        ASSERT_NEAR(got.clearance, f.clearance, 1e-9 * scale) << named(e) << which << " at y " << got.y << ", model at " << f.from;
        // The edge point found gives the clearance found, at the crank
        // angle found.
        found there = m.slice(got.y);
        EXPECT_NEAR(there.clearance, got.clearance, 1e-9 * scale) << named(e) << which << " at y " << got.y;
        EXPECT_NEAR(got.theta * to_deg, there.theta * to_deg, 1e-5) << named(e) << which;
    }
    EXPECT_EQ(r.by, r.big_end.clearance < r.beam.clearance ? part::big_end : part::beam) << named(e);
}

// The small-block V8 of the README: 5.7 in rods, a 4.030 in bore, its rod
// 24 mm thick along the crank pin, beside its plane answers.
TEST(Solid, TheSmallBlock) {
    struct row {
        engine e;
        const char *want;  // the big end's least and crank angle
    } rows[] = {
        {{{144.8, 44.2, 74, 102.4}, {20, 44}}, "1.7858 34.6790"},  // the plane
        {{{144.8, 44.2, 74, 102.4}, {20, 44, 24, 24}}, "0.9732 33.9086"},
        {{{144.8, 47.625, 74, 102.4}, {20, 44, 24, 24}}, "-2.4429 33.9256"},
        {{{144.8, 44.2, 74, 102.4}, {20, 44, 24, 24, 0.4}}, "0.9184 33.8561"},
        {{{144.8, 44.2, 74, 102.4}, {20, 44, 24, 24, -0.4}}, "0.9184 33.8561"},
    };
    for (const row &r : rows) {
        rod_least l = solve_rod(r.e);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.4f %.4f", l.big_end.clearance, l.big_end.theta * to_deg);
        EXPECT_STREQ(buf, r.want) << named(r.e);
        EXPECT_EQ(l.by, part::big_end);
        agrees(r.e);
    }
    // The nearest edge point lies past the face, where the edge curves in,
    // on the side of the rod's offset.
    rod_least l = solve_rod({{144.8, 44.2, 74, 102.4}, {20, 44, 24, 24, -0.4}});
    EXPECT_LT(l.big_end.y, -12.4);
    EXPECT_LT(l.beam.y, -12.4);
}

// Without a thickness or an offset the answers are the plane's, bit for bit.
TEST(Solid, NoThicknessIsThePlane) {
    for (crank k : {crank{131, 38.5, 85, 81}, crank{144.8, 47.625, 74, 102.4}, crank{46, 45, 30, 90}}) {
        turn t = least(k);
        rod_least r = least_rod(k, t, {22, 33});
        EXPECT_EQ(r.beam.clearance, t.clearance - 11);
        EXPECT_EQ(r.beam.theta, t.theta);
        EXPECT_EQ(r.beam.y, 0);
        EXPECT_EQ(r.big_end.y, 0);
        EXPECT_FALSE(solid({22, 33}));
        EXPECT_TRUE(solid({22, 33, 0, 0, 0.5}));
        EXPECT_TRUE(solid({22, 33, 0, 1}));
    }
}

TEST(Solid, EdgesOfTheSolid) {
    crank sb{144.8, 44.2, 74, 102.4};
    // The big end just touching, at its face: R = |E_12| - r.
    double touch = std::sqrt(51.2 * 51.2 - 144 + 74 * 74) - 44.2;
    rod_least r = solve_rod({sb, {20, touch, 24, 24}});
    EXPECT_NEAR(r.big_end.clearance, 0, 1e-12 * 144.8);
    EXPECT_NEAR(r.big_end.y, 12, 1e-9);
    agrees({sb, {20, touch, 24, 24}});
    // And a hair either side of it: clear past the corner, or strike at the face.
    for (double d : {-1e-6, 1e-6}) {
        rod_least x = solve_rod({sb, {20, touch + d, 24, 24}});
        EXPECT_EQ(x.big_end.clearance < 0, d > 0) << d;
        agrees({sb, {20, touch + d, 24, 24}});
    }
    // A big end that clears in the plane but strikes at its face.
    double between = std::sqrt(51.2 * 51.2 + 74 * 74) - 44.2 - 0.5;
    EXPECT_GT(solve_rod({sb, {20, between}}).big_end.clearance, 0);
    EXPECT_LT(solve_rod({sb, {20, between, 24, 24}}).big_end.clearance, 0);
    agrees({sb, {20, between, 24, 24}});
    // A face near the bore's wall along the crank axis, and a rod whose
    // face is near the cylinder's axis: thin, and off the axis by a hair.
    agrees({sb, {20, 44, 100, 100}});
    agrees({sb, {20, 44, 1e-3, 1e-3}});
    agrees({sb, {20, 44, 0, 0, 1e-4}});
    agrees({sb, {20, 44, 0, 0, -30}});
    // A beam of its own thickness, and one far thicker than the big end.
    agrees({sb, {20, 44, 24, 16}});
    agrees({sb, {20, 20, 10, 60, 5}});
    // A beam that strikes at its face but clears in the plane.
    crank car{131, 38.5, 85, 81};
    double plane = least(car).clearance;
    rod_least b = solve_rod({car, {2 * plane - 1, 0, 0, 60}});
    EXPECT_LT(b.beam.clearance, 0);
    EXPECT_EQ(b.by, part::beam);
    agrees({car, {2 * plane - 1, 0, 0, 60}});
    // The bottom below the crank pin's reach, and below the crank centre,
    // where the pin cannot point at every edge point.
    agrees({{131, 38.5, 30, 81}, {22, 46, 20, 20, 3}});
    agrees({{150, 45, -30, 90}, {22, 46, 20, 20}});
    agrees({{46, 45, 30, 90}, {10, 20, 20, 20}});
}

// A crank pin whose circle passes beyond the edge point comes down to the
// bottom plane under the wall's face, as a long skirt over a long stroke
// has it: there the big end is its whole radius into the wall, however
// far off the edge point itself lies, and the chart's curve meets it.
TEST(Solid, APinPastTheEdge) {
    // In the plane: |E| = hypot(63.5, 41.7) = 75.97 < r.
    crank k{311.5, 84.4, 41.7, 127};
    turn t = least(k);
    rod_least p = least_rod(k, t, {20, 10});
    EXPECT_EQ(p.big_end.clearance, -10);
    EXPECT_EQ(p.big_end.theta, t.from);
    // A big end of radius 0 touches, at 0 and not -0.
    EXPECT_FALSE(std::signbit(least_rod(k, t, {20, 0}).big_end.clearance));
    // As solids: the pin passes its edge point only in the slices past 20
    // from the axis (|E_20| = r). The rod's span 25 to 35 lies wholly past
    // it, where the edge point alone put the big end 1.5873 clear; the
    // span to 24 has the slice at 20 in it.
    crank skirt{150, 45, 20, 90};
    for (engine e : {engine{skirt, {10, 1, 10, 10, 30}}, engine{skirt, {10, 1, 40, 40, 4}}, engine{k, {20, 10, 24, 24}}}) {
        EXPECT_EQ(solve_rod(e).big_end.clearance, -e.o.big_end) << named(e);
        agrees(e);
        // The chart's curve, with a big end that is the nearer part there.
        engine big{e.k, {0, 30, e.o.thickness, e.o.beam_thickness, e.o.offset}};
        rod_least r = solve_rod(big);
        EXPECT_EQ(r.big_end.clearance, -30) << named(big);
        EXPECT_NEAR(rod_clearance_at(big.k, big.o, r.big_end.theta), -30, 1e-9 * 311.5) << named(big);
    }
    // Where the pin's circle just misses the edge point, the edge point is
    // nearest, as ever: |E| - r - B.
    crank miss{150, 45, 20, std::sqrt(45.0 * 45 - 400) * 2 * (1 + 1e-9)};
    EXPECT_NEAR(least_rod(miss, least(miss), {10, 1}).big_end.clearance, -1, 1e-6);
    agrees({miss, {10, 1}});
}

TEST(Solid, AgreesWithAnIndependentModelOnRandomSolids) {
    std::mt19937_64 rng(29);
    std::uniform_real_distribution<double> u(0, 1);
    int checked = 0;
    for (int i = 0; i < 120; ++i) {
        // Strokes of 40 to 400, rods of 2.8 to 4.5 crank radii, bores of
        // 0.7 to 1.3 strokes, the bottom from below the pin's reach to well
        // up the rod; rods thick and thin, on the axis and off it.
        double r = 20 + 180 * u(rng), L = r * (2.8 + 1.7 * u(rng)), D = 2 * r * (0.7 + 0.6 * u(rng));
        double H = r * (0.5 + 2 * u(rng));
        crank k{L, r, H, D};
        reason m;
        if (no_turn(k, &m)) continue;
        double T = D * u(rng) * u(rng), c = (u(rng) - 0.5) * D / 4;
        outline o{D * 0.4 * u(rng), r * (0.5 + 0.6 * u(rng)), T, i % 3 ? T : T * u(rng), i % 4 ? c : 0};
        if (no_outline(k, o, &m)) continue;
        agrees({k, o});
        ++checked;
    }
    EXPECT_GE(checked, 80);
}

// The notch the part grown by the margin needs, swept over a whole turn.
TEST(Solid, Notches) {
    reason why;
    crank stroker{144.8, 47.625, 74, 102.4};
    // The big end in the plane, with no margin: the disc of r + B about the
    // crank centre, 2.8291 past the wall at the bottom and 1.9849 up it.
    notch n = notch_of(stroker, {20, 44}, part::big_end, 0);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f %.4f", n.depth, n.height);
    EXPECT_STREQ(buf, "2.8291 1.9849");
    // Thick, the slice at the far face, 12 from the axis, is deepest.
    double rho = 47.625 + 44 + 1.5, x = std::sqrt(51.2 * 51.2 - 13.5 * 13.5);
    n = notch_of(stroker, {20, 44, 24, 24}, part::big_end, 1.5);
    EXPECT_NEAR(n.depth, std::sqrt(rho * rho - 74 * 74) - x, 1e-12);
    EXPECT_NEAR(n.height, std::sqrt(rho * rho - x * x) - 74, 1e-12);
    ASSERT_EQ(n.spans, 1);
    EXPECT_EQ(n.from[0], -13.5);
    EXPECT_EQ(n.to[0], 13.5);
    // A big end that reaches past the wall only near the faces: two spans,
    // off the axis by the rod's offset.
    crank sb{144.8, 44.2, 74, 102.4};
    n = notch_of(sb, {20, 44, 24, 24, 0.4}, part::big_end, 1.5);
    ASSERT_EQ(n.spans, 2);
    double inner = std::sqrt(51.2 * 51.2 - (89.7 * 89.7 - 74 * 74));
    EXPECT_NEAR(n.from[0], -13.1, 1e-12);
    EXPECT_NEAR(n.to[0], -inner, 1e-9);
    EXPECT_NEAR(n.from[1], inner, 1e-9);
    EXPECT_NEAR(n.to[1], 13.9, 1e-12);
    // No notch where the sweep stays inside the bore.
    n = notch_of(sb, {20, 30}, part::big_end, 0);
    EXPECT_EQ(n.depth, 0);
    EXPECT_EQ(n.spans, 0);
    // The beam's band: a beam of nearly the least's width reaches past the
    // wall by what it lacks of the clearance, and a dense scan of the turn
    // agrees with its envelope.
    crank car{131, 38.5, 85, 81};
    turn t = least(car);
    n = notch_of(car, {2 * t.clearance + 2, 0}, part::beam, 0);
    // The band's reach at the bottom is the centreline's crossing point
    // plus the half width over the cosine of the lean, greatest near the
    // least; past the wall by more than the perpendicular 1.
    EXPECT_GT(n.depth, 1);
    EXPECT_LT(n.depth, 1.2);
    double best = 0;
    for (int i = 0; i <= 200000; ++i) {
        double th = 3.141592653589793 * i / 200000, s = std::sin(th), c = std::cos(th), rs = 38.5 * s;
        double q = std::sqrt(1 - rs * rs / (131 * 131)), gz = 38.5 * c + 131 * q, pz = 38.5 * c;
        if (!(pz < 85 && gz > 85)) continue;
        double x5 = rs * (gz - 85) / (gz - pz);
        best = std::max(best, x5 + (t.clearance + 1) / q);
    }
    EXPECT_NEAR(n.depth, best - 40.5, 1e-6);
    // Beams that strike, thick and thin, against the band's own envelope.
    std::mt19937_64 rng(30);
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < 12; ++i) {
        double r = 20 + 180 * u(rng), L = r * (2.8 + 1.7 * u(rng)), D = 2 * r * (0.8 + 0.5 * u(rng));
        crank k{L, r, r * (1.05 + 2 * u(rng)), D};
        double plane = least(k).clearance, W = 2 * plane + r * 0.2 * u(rng), T = D * 0.4 * u(rng), M = r * 0.05 * u(rng);
        outline o{W, 0, 0, T, (u(rng) - 0.5) * D / 8};
        if (!(plane > 0) || no_outline(k, o, &why)) continue;
        n = notch_of(k, o, part::beam, M);
        double y = std::min(std::fabs(o.offset) + T / 2 + M, D / 2), x = std::sqrt((D / 2 - y) * (D / 2 + y));
        band_model b{L, k.radius, W / 2 + M};
        double scale = std::max({L, k.radius, k.height, D});
        EXPECT_NEAR(n.depth, std::max(0.0, b.greatest(0, k.height, 1, 0) - x), 1e-9 * scale) << i;
        EXPECT_NEAR(n.height, std::max(0.0, b.greatest(x, 0, 0, 1) - k.height), 1e-9 * scale) << i;
    }
    // Where the band's sides do not decide its reach: a band a little
    // narrower than its far slice, whose side meets the wall above the
    // gudgeon pin's height as the rod leans, and a short rod's round end
    // about the crank pin, which comes down to the bottom beside the wall.
    // The least against the wall cannot see either, and the notch fell
    // short of the envelope by 1.46 up the bore and 0.034 into the face.
    const engine beside[] = {
        {{120, 90, 104, 250}, {160, 0, 110, 110, -16}},
        {{72, 65, 17, 100}, {0.1, 0, 49, 49, 0}},
    };
    for (const engine &e : beside) {
        double M = e.k.height > e.k.radius ? 12 : 1.5;
        ASSERT_EQ(no_outline(e.k, e.o, &why), nullptr);
        n = notch_of(e.k, e.o, part::beam, M, solve_rod(e).beam.theta);
        double y = std::fabs(e.o.offset) + e.o.beam_thickness / 2 + M, x = std::sqrt(e.k.diameter * e.k.diameter / 4 - y * y);
        band_model b{e.k.length, e.k.radius, e.o.width / 2 + M};
        EXPECT_NEAR(n.depth, b.greatest(0, e.k.height, 1, 0) - x, 1e-9 * e.k.diameter) << e.k.length;
        EXPECT_NEAR(n.height, b.greatest(x, 0, 0, 1) - e.k.height, 1e-9 * e.k.diameter) << e.k.length;
    }
    // A beam that, grown by the margin, is wider than its far slice reaches
    // the wall even upright, and up it to its end about the gudgeon pin at
    // its highest: the offset's search, which scans the turn, says the same.
    crank wide{475.7, 115.7, 120.1, 158.1};
    outline fat{126.7, 33.3, 61.5, 42.3, -18.3};
    ASSERT_EQ(no_outline(wide, fat, &why), nullptr);
    n = notch_of(wide, fat, part::beam, 4.1);
    double half = 126.7 / 2 + 4.1, yf = 18.3 + 42.3 / 2 + 4.1, xf = std::sqrt(79.05 * 79.05 - yf * yf);
    EXPECT_NEAR(n.height, 475.7 + 115.7 + std::sqrt(half * half - xf * xf) - 120.1, 1e-9 * 475.7);
    EXPECT_NEAR(n.height, notch_offset(wide, {0, 0}, fat, part::beam, 4.1, 0).height, 1e-9 * 475.7);
}

// Each answer scales with the engine: by 2^-1000 and 2^1000 the bore's
// square and the big end's reach squared leave the double range, which
// the edge and the sweep must not meet on the way.
TEST(Solid, AtAnyScale) {
    crank car{131, 38.5, 85, 81};
    const engine engines[] = {
        {{144.8, 47.625, 74, 102.4}, {20, 44, 24, 24}},                 // the stroker's big end strikes
        {car, {2 * least(car).clearance + 2, 20, 30, 30, 4}},           // a beam that strikes
        {{144.8, 44.2, 74, 102.4}, {20, 44, 24, 24, -0.4}},             // clear past the corner
    };
    for (const engine &e : engines) {
        rod_least at1 = solve_rod(e);
        notch n1[2] = {notch_of(e.k, e.o, part::beam, 1.5), notch_of(e.k, e.o, part::big_end, 1.5)};
        for (int p : {-1000, 1000}) {
            double f = std::ldexp(1.0, p);
            engine big{{e.k.length * f, e.k.radius * f, e.k.height * f, e.k.diameter * f},
                       {e.o.width * f, e.o.big_end * f, e.o.thickness * f, e.o.beam_thickness * f, e.o.offset * f}};
            reason why;
            EXPECT_EQ(no_outline(big.k, big.o, &why), nullptr) << named(e) << " by 2^" << p;
            rod_least at = solve_rod(big);
            for (auto [got, want] : {std::pair{at.beam, at1.beam}, std::pair{at.big_end, at1.big_end}}) {
                EXPECT_NEAR(got.clearance / f, want.clearance, 1e-12 * 144.8) << named(e) << " by 2^" << p;
                EXPECT_NEAR(got.theta, want.theta, 1e-12) << named(e) << " by 2^" << p;
            }
            for (int q = 0; q < 2; ++q) {
                notch n = notch_of(big.k, big.o, q ? part::big_end : part::beam, 1.5 * f);
                EXPECT_NEAR(n.depth / f, n1[q].depth, 1e-9 * 144.8) << named(e) << " by 2^" << p << " part " << q;
                EXPECT_NEAR(n.height / f, n1[q].height, 1e-9 * 144.8) << named(e) << " by 2^" << p << " part " << q;
            }
        }
    }
    // With offsets, each side's parts and notches.
    const crank stroker{144.8, 47.625, 74, 102.4};
    const engine e{stroker, {2 * least(stroker).clearance + 2, 44, 24, 24}};
    const offset f{1, 8};
    offset_turn t1 = least_offset(e.k, f);
    int deep = 0;
    for (int p : {-1000, 1000}) {
        double g = std::ldexp(1.0, p);
        engine big{{e.k.length * g, e.k.radius * g, e.k.height * g, e.k.diameter * g},
                   {e.o.width * g, e.o.big_end * g, e.o.thickness * g, e.o.beam_thickness * g}};
        offset fg{f.pin * g, f.crank * g};
        offset_turn t = least_offset(big.k, fg);
        for (int side = 0; side < 2; ++side) {
            rod_least want = least_rod_offset(e.k, f, t1, e.o, side), got = least_rod_offset(big.k, fg, t, big.o, side);
            EXPECT_NEAR(got.beam.clearance / g, want.beam.clearance, 1e-12 * 144.8) << "by 2^" << p << " side " << side;
            EXPECT_NEAR(got.big_end.clearance / g, want.big_end.clearance, 1e-12 * 144.8) << "by 2^" << p << " side " << side;
            for (part q : {part::beam, part::big_end}) {
                notch a = notch_offset(e.k, f, e.o, q, 1.5, side), b = notch_offset(big.k, fg, big.o, q, 1.5 * g, side);
                deep += a.depth > 0;
                EXPECT_NEAR(b.depth / g, a.depth, 1e-9 * 144.8) << "by 2^" << p << " side " << side;
                EXPECT_NEAR(b.height / g, a.height, 1e-9 * 144.8) << "by 2^" << p << " side " << side;
            }
        }
    }
    EXPECT_GE(deep, 4) << "notches to compare";
    // A margin whose square is past the double range: the band it grows
    // reaches past the wall by at least the margin, and not by infinity.
    for (double M : {1e200, 1e300}) {
        notch n = notch_of(car, engines[1].o, part::beam, M);
        EXPECT_TRUE(std::isfinite(n.depth) && std::isfinite(n.height)) << M;
        EXPECT_GE(n.depth, M * (1 - 1e-15));
        EXPECT_GE(n.height, M * (1 - 1e-15));
    }
}

}  // namespace
