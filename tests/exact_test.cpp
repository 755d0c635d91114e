// The least clearance over a turn at the edges of double precision, against
// the independent model in 113-bit precision: rods a few units in the last
// place longer than the crank, bores near the top of the double range,
// cranks near its bottom, and bottoms just above L - r.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "band.h"
#include "geometry.h"
#include "turn_model.h"

#ifdef TURN_MODEL_QUAD

namespace {

using namespace turn_model;

std::string named(const crank &k) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%.17g %.17g %.17g %.17g", k.length, k.radius, k.height, k.diameter);
    return buf;
}

double up(double x, int ulps) {
    for (; ulps > 0; --ulps) x = std::nextafter(x, INFINITY);
    return x;
}

// What the review checked by hand, then families of each hard kind.
std::vector<crank> hard() {
    std::vector<crank> ks = {
        {0.75, 0.25, 0.5, 1e308},
        {1e300, 1e-300, 0, 1},
        {358025645.00000006, 358025645, 1e-12, 0.5},
        {1, 0.9999999999999998, 3e-16, 1},
        {84.159145129639455, 83.854784038778263, 0.30436109086119267, 6.8804763661142454},
        {0.46189718143056346, 0.37697432539098802, 0.83887150682155143, 1},
        {0.288397734503748, 0.15884035014367207, 0.44723808464742004, 0.00071681611511913092},
        {1, 2.2250738585072014e-308, 0, 1},
        {1, 3e-308, 0, 1},
        {1e-310, 3e-311, 5e-311, 1e-310},
        {1.1955983641702912, 9.550758270113016e-19, 0.35933299730276974, 0.0074306408505302075},
        {1, 1e-18, 0.5, 1},
    };
    // Rods 1 to 8 units in the last place longer than the crank.
    for (double r : {358025645.0, 1.0, 0.75, 1e-3, 123.456, 7e5})
        for (int n = 1; n <= 8; ++n) {
            double L = up(r, n);
            ks.push_back({L, r, 1e-12 * r, 0.5 * r});
            ks.push_back({L, r, 0.5 * r, 2 * r});
            ks.push_back({L, r, 0.999 * r, 0.01 * r});
        }
    // Bores near the top of the double range.
    for (double D : {1e308, 1.7e308, DBL_MAX})
        for (crank k : {crank{0.75, 0.25, 0.5, 0}, crank{1e-300, 3e-301, 5e-301, 0}, crank{2, 1, 1.5, 0},
                        crank{1e300, 3e299, 5e299, 0}})
            ks.push_back({k.length, k.radius, k.height, D});
    // Cranks near the bottom of it.
    for (double r : {1e-300, 2.2250738585072014e-308, 4.9406564584124654e-324, 1e-320}) {
        ks.push_back({1, r, 0.5, 1});
        ks.push_back({1e300, r, 0, 1});
        ks.push_back({1, r, 0.99999, 1e-10});
        ks.push_back({1, r, -0.5 * r, 1});
    }
    // And at random: rods 1 to 8 units in the last place longer than cranks
    // of any size, with any bottom the rod crosses and any bore.
    std::mt19937_64 rng(16);
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < 100; ++i) {
        double r = std::pow(10.0, -300 + 600 * u(rng)), L = up(r, 1 + i % 8);
        double H = -r + (L + 2 * r) * u(rng), D = r * std::pow(10.0, -6 + 8 * u(rng));
        ks.push_back({L, r, H, D});
    }
    // The bottom just above L - r, where the crossing ends near 180 degrees.
    for (crank k : {crank{2.4, 0.6, 0, 1}, crank{131, 38.5, 0, 81}, crank{1, 0.9999999, 0, 1}, crank{1e10, 1, 0, 2}}) {
        double edge = k.length - k.radius;
        for (double H : {up(edge, 1), up(edge, 4), edge + 1e-12 * k.radius, edge + 1e-6 * k.radius})
            ks.push_back({k.length, k.radius, H, k.diameter});
    }
    return ks;
}

TEST(Exact, LeastClearanceAtTheEdgesOfDoublePrecision) {
    const quad half_turn = quad_pi();
    const double deg = 180 / pi;
    int checked = 0, outlines = 0;
    double worst_clearance = 0, worst_angle = 0, worst_end = 0;
    for (const crank &k : hard()) {
        reason m;
        std::string ctx = named(k);
        ASSERT_EQ(no_turn(k, &m), nullptr) << ctx << ": " << m.text;
        turn t = least(k);
        basic_model<quad> q{k.length, k.radius, k.height, k.diameter};
        basic_found<quad> f = independent(q, half_turn, 2000, quad(1e-30));
        ASSERT_GE(double(f.theta), 0) << ctx;
        double scale = std::max({k.length, k.radius, std::fabs(k.height), k.diameter});
        if (std::fabs(double(f.clearance)) > DBL_MAX) {
            EXPECT_FALSE(std::isfinite(t.clearance)) << ctx;
            continue;
        }
        EXPECT_NEAR(t.clearance, double(f.clearance), 1e-9 * scale) << ctx;
        // A crank below 1e-30 of its rod changes the clearance past even
        // 113 bits, D/2 + r sin (H/L - 1) to first order: with the bottom
        // below the rod's length, it is least where the sine is greatest.
        double theta = double(f.theta);
        if (k.radius / k.length < 1e-30) {
            ASSERT_LT(k.height, k.length) << ctx;
            theta = std::clamp(pi / 2, double(f.from), double(f.to));
        }
        // So does a mechanism below 1e-30 of the bore: the edge is then far
        // past the foot of the perpendicular, the crank pin is the rod's
        // nearest point, and it is nearest where it points at the edge.
        if (std::max(k.length, std::fabs(k.height)) / k.diameter < 1e-30) theta = std::clamp(std::atan2(k.diameter / 2, k.height), double(f.from), double(f.to));
        EXPECT_NEAR(t.theta * deg, theta * deg, 1e-5) << ctx;
        worst_clearance = std::max(worst_clearance, std::fabs(t.clearance - double(f.clearance)) / scale);
        worst_angle = std::max(worst_angle, std::fabs(t.theta - theta) * deg);
        worst_end = std::max({worst_end, std::fabs(t.from - double(f.from)) * deg, std::fabs(t.to - double(f.to)) * deg});
        EXPECT_NEAR(t.from * deg, double(f.from) * deg, 1e-6) << ctx;
        EXPECT_NEAR(t.to * deg, double(f.to) * deg, 1e-6) << ctx;
        // L sin(phi) = r sin(theta), at the model's angle.
        quad rs = quad(k.radius) * sinq(quad(theta)) / quad(k.length);
        double phi = double(atan2q(rs, sqrtq((1 - rs) * (1 + rs))));
        EXPECT_NEAR(t.phi * deg, phi * deg, 1e-5) << ctx;
        ++checked;
        // And every third with a rod's outline in proportion to it.
        if (checked % 3) continue;
        outline o{k.diameter / 4, k.radius / 2};
        rod_least r = least_rod(k, t, o);
        if (!std::isfinite(r.clearance)) continue;
        basic_model<quad> qo{k.length, k.radius, k.height, k.diameter, quad(o.width), quad(o.big_end), to::outline};
        basic_found<quad> fo = independent(qo, half_turn, 2000, quad(1e-30));
        EXPECT_NEAR(r.clearance, double(fo.clearance), 1e-9 * scale) << ctx << " with an outline";
        // Where the two parts' least tie to 1e-9, either angle is right.
        bool tie = std::fabs(double(qo.at(quad(r.theta)) - fo.clearance)) < 1e-9 * scale &&
                   std::fabs(r.theta - double(fo.theta)) * deg > 1e-5;
        // Past 113 bits, as above.
        bool beyond = k.radius / k.length < 1e-30 || std::max(k.length, std::fabs(k.height)) / k.diameter < 1e-30;
        if (!tie && !beyond) {
            EXPECT_NEAR(r.theta * deg, double(fo.theta) * deg, 1e-5) << ctx << " with an outline";
        }
        ++outlines;
    }
    EXPECT_GE(outlines, 90);
    std::printf("%d hard geometries checked against the 113-bit model, %d with outlines; the worst clearance is off by %.2g of the "
                "largest dimension, the worst angle by %.2g deg, the worst end by %.2g deg\n",
                checked, outlines, worst_clearance, worst_angle, worst_end);
}

// Where the least is inside the crossing, its crank angle is the root of
// the slope to 1e-12 of itself: engines as they are built, odd designs, and
// the hard geometries where the curve is not flat at its least. A curve
// that flat, whose slope changes by less than 1e-9 of the largest
// dimension per radian there, leaves the angle to the promise of 1e-5
// degrees above.
TEST(Exact, TheLeastsAngleIsTheSlopesRoot) {
    std::mt19937_64 rng(24);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<crank> ks = hard();
    for (int i = 0; i < 1500; ++i) {
        // Strokes of 40 to 400, rods of 2.8 to 4.5 crank radii, bores of
        // 0.8 to 1.3 strokes, the bottom anywhere the rod crosses.
        double r = 20 + 180 * u(rng), L = r * (2.8 + 1.7 * u(rng)), D = 2 * r * (0.8 + 0.5 * u(rng));
        ks.push_back({L, r, -r + (L + 2 * r) * u(rng), D});
    }
    int checked = 0, flat = 0;
    double worst = 0;
    for (const crank &k : ks) {
        reason m;
        if (no_turn(k, &m)) continue;
        turn t = least(k);
        if (!(t.theta > t.from && t.theta < t.to)) continue;
        basic_model<quad> q{k.length, k.radius, k.height, k.diameter};
        quad a = quad(t.theta) * (1 - quad(1e-12)), b = quad(t.theta) * (1 + quad(1e-12));
        double scale = std::max({k.length, k.radius, std::fabs(k.height), k.diameter});
        quad h = quad(t.theta) * quad(1e-6);
        double bend = double((q.slope(quad(t.theta) + h) - q.slope(quad(t.theta) - h)) / (2 * h)) / scale;
        if (!(bend > 1e-9)) {
            ++flat;
            continue;
        }
        EXPECT_TRUE(q.slope(a) < 0 && q.slope(b) > 0) << named(k) << " at " << t.theta;
        quad root = bisect(a, b, [&](quad x) { return q.slope(x) < 0; }, quad(1e-32));
        worst = std::max(worst, std::fabs(double((quad(t.theta) - root) / root)));
        ++checked;
    }
    EXPECT_GE(checked, 1000);
    std::printf("%d interior leasts checked, %d too flat; the worst angle is %.2g of itself off the slope's root\n",
                checked, flat, worst);
}

// The rod as a solid against the 113-bit model of the edge circle: thick
// rods and thin ones, a face near the cylinder's axis and one near the
// wall, the mid-plane off the axis either way, the least past the corner
// and at the face, a big end touching at exactly 0, and parts that strike
// at their face but clear in the plane.
TEST(Exact, SolidsAgainstThe113BitModel) {
    crank sb{144.8, 44.2, 74, 102.4}, car{131, 38.5, 85, 81}, low{131, 38.5, 30, 81};
    double touch = std::sqrt(51.2 * 51.2 - 144 + 74 * 74) - 44.2;
    double plane = least(car).clearance;
    struct engine {
        crank k;
        outline o;
    } engines[] = {
        {sb, {20, 44, 24, 24}},           {sb, {20, 44, 1e-3, 1e-3}},       {sb, {20, 44, 96, 96}},
        {sb, {20, 44, 24, 24, 0.4}},      {sb, {20, 44, 24, 24, -7}},       {sb, {20, touch, 24, 24}},
        {sb, {20, 44.9, 24, 24}},         {{144.8, 47.625, 74, 102.4}, {20, 44, 24, 24}},
        {car, {2 * plane - 1, 10, 0, 60}}, {car, {22, 46, 30, 16, 5}},      {low, {22, 46, 20, 20, -3}},
    };
    double worst = 0;
    for (const engine &e : engines) {
        rod_least r = least_rod(e.k, least(e.k), e.o);
        double scale = std::max({e.k.length, e.k.radius, std::fabs(e.k.height), e.k.diameter});
        for (part p : {part::beam, part::big_end}) {
            basic_model<quad> m{e.k.length, e.k.radius, e.k.height, e.k.diameter};
            if (p == part::beam) m.W = quad(e.o.width);
            else m.R = quad(e.o.big_end), m.what = to::big_end;
            // The double model finds the least's neighbourhood; 113 bits
            // refine it there.
            double t = p == part::beam ? e.o.beam_thickness : e.o.thickness;
            model md{e.k.length, e.k.radius, e.k.height, e.k.diameter, p == part::beam ? e.o.width : 0,
                     p == part::beam ? 0 : e.o.big_end, p == part::beam ? to::centreline : to::big_end};
            found coarse = solid_model{md, t, e.o.offset}.least();
            basic_solid<quad> solid{m, quad(t), quad(e.o.offset), 240, quad(1e-30)};
            basic_found<quad> f = solid.refine(quad(coarse.from), quad(coarse.theta));
            const part_least &got = p == part::beam ? r.beam : r.big_end;
            char ctx[200];
            std::snprintf(ctx, sizeof ctx, "%s W %g B %.17g T %g Tb %g c %g %s", named(e.k).c_str(), e.o.width, e.o.big_end,
                          e.o.thickness, e.o.beam_thickness, e.o.offset, p == part::beam ? "beam" : "big end");
            EXPECT_NEAR(got.clearance, double(f.clearance), 1e-9 * scale) << ctx;
            basic_found<quad> there = solid.slice_near(quad(got.y), quad(got.theta));
            EXPECT_NEAR(got.theta * 180 / pi, double(there.theta) * 180 / pi, 1e-5) << ctx;
            worst = std::max(worst, std::fabs(got.clearance - double(f.clearance)) / scale);
        }
    }
    EXPECT_NEAR(least_rod(sb, least(sb), {20, touch, 24, 24}).big_end.clearance, 0, 1e-12 * 144.8);
    std::printf("the solid's worst clearance against the 113-bit model is off by %.2g of the largest dimension\n", worst);
}

// The rate of each part's least by each dimension against the 113-bit
// model's differences: the model's least a hundred-thousandth of the
// engine's size either way, found near the program's own angle and place
// on the edge. The centerline, the beam and the big end, in the plane
// and as a solid, at its face and past the corner, with offsets of
// either sign, and a least at the crossing's end, where the crank pin
// meets the bottom.
TEST(Exact, RatesAgainstThe113BitModel) {
    struct engine {
        build b;
        bool solid;
    } engines[] = {
        {{{144.8, 44.2, 74, 102.4}, {20, 44, 24, 24, 0}, {}}, true},
        {{{144.8, 47.625, 74, 102.4}, {20, 44, 24, 24, 0}, {}}, true},
        {{{144.8, 44.2, 74, 102.4}, {20, 44, 24, 16, -3}, {}}, true},
        {{{131, 38.5, 85, 81}, {22, 33, 0, 0, 0}, {}}, false},
        {{{131, 38.5, 85, 81}, {22, 33, 0, 0, 0}, {1.2, -6}}, false},
        {{{131, 38.5, 85, 81}, {22, 33, 0, 0, 0}, {-0.8, 3}}, false},
        {{{131, 38.5, 30, 81}, {22, 46, 0, 0, 0}, {}}, false},
    };
    double worst = 0;
    for (const engine &e : engines) {
        const build &b = e.b;
        asked a{true, e.solid, has_offset(b.f), true, true, e.solid};
        leasts l;
        reason m;
        ASSERT_EQ(leasts_of(b, a, &l, &m), nullptr) << m.text;
        double S = std::max({b.k.length, b.k.radius, std::fabs(b.k.height), b.k.diameter / 2}), h = 1e-5 * S;
        for (int p = 0; p < PIECES; ++p)
            for (int side = 0; side < l.sides; ++side) {
                double g[DIMENS];
                bool exact = rates_of(b, a, l, p, side, g);
                EXPECT_TRUE(exact) << piece_name[p];
                const part_least &at = l.at[p][side];
                // The model's least of the part with dimension d moved by dx.
                auto model_least = [&](int d, double dx) {
                    build c = b;
                    set(&c, a, d, get(b, d) + dx);
                    basic_model<quad> q{c.k.length, c.k.radius, c.k.height, c.k.diameter};
                    q.g = quad(c.f.pin) - quad(c.f.crank), q.k = c.f.crank, q.side = side ? -1 : 1;
                    if (p == P_BEAM) q.W = quad(c.o.width);
                    if (p == P_BIG_END) q.R = quad(c.o.big_end), q.what = to::big_end;
                    quad t = p == P_BIG_END ? quad(c.o.thickness) : p == P_BEAM ? quad(c.o.beam_thickness) : quad(0);
                    // The least's place on the edge to 2^-60 of the bore, its
                    // angle to 1e-24: the differences' own error is smaller.
                    basic_solid<quad> solid{q, t, p == P_LINE ? quad(0) : quad(c.o.offset), 240, quad(1e-24)};
                    if (!e.solid || p == P_LINE) return solid.slice_near(quad(0), quad(at.theta)).clearance;
                    return solid.refine(quad(at.y), quad(at.theta), 60).clearance;
                };
                for (int d = 0; d < DIMENS; ++d) {
                    if ((d == D_ROD_WIDTH || d == D_BIG_END || d >= D_THICKNESS) && !(e.solid || d < D_THICKNESS)) continue;
                    if ((d == D_THICKNESS || d == D_BEAM_THICKNESS || d == D_ROD_OFFSET) && !e.solid) continue;
                    // The offsets' rates at 0 are the plane engines' to check: a solid's take long in 113 bits.
                    if (e.solid && d >= D_PIN_OFFSET) continue;
                    double want = double((model_least(d, h) - model_least(d, -h)) / quad(2 * h));
                    EXPECT_NEAR(g[d], want, 1e-7) << b.k.length << " " << b.k.radius << " " << b.k.height << " "
                                                   << piece_name[p] << " side " << side << " by " << dimen_option[d];
                    worst = std::max(worst, std::fabs(g[d] - want));
                }
            }
    }
    std::printf("the rates against the 113-bit model's differences are off by %.2g at most\n", worst);
}

}  // namespace

#endif
