// Tolerance bands: reading them, the worst build against an exhaustive
// search of the band, the limits against single runs, and random builds
// that repeat for a seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "band.h"
#include "io.h"

namespace {

const char *const exe = io::under_test(CLEARANCE_EXE);

double scale_of(const build &b) {
    return std::max({b.k.length, b.k.radius, std::fabs(b.k.height), b.k.diameter / 2, std::fabs(b.f.pin),
                     std::fabs(b.f.crank)});
}

TEST(Band, TolerancesAreRead) {
    struct entry {
        const char *spec;
        const char *why;  // nullptr where it is read
    } entries[] = {
        {"length=0.05", nullptr},
        {"length=0.05,stroke=0.1,height=+0.1/-0.3,diameter=0.05", nullptr},
        {"big-end=+0/-0.5,crank-offset=0", nullptr},
        {"", "clearance: --tolerance needs NAME=T entries, as in --tolerance length=0.05,stroke=+0.1/-0"},
        {"bore=0.05", "clearance: --tolerance \"bore=0.05\": no dimension of that name; NAME is a long option's, as length, "
                      "stroke or big-end, then =T or =+U/-L"},
        {"length", "clearance: --tolerance \"length\": no dimension of that name; NAME is a long option's, as length, "
                   "stroke or big-end, then =T or =+U/-L"},
        {"length=-0.05", "clearance: --tolerance \"length=-0.05\": a tolerance is a finite number of 0 or more, T for plus or minus "
                         "T, or +U/-L"},
        {"length=+0.1/-inf", "clearance: --tolerance \"length=+0.1/-inf\": a tolerance is a finite number of 0 or more, T for plus "
                             "or minus T, or +U/-L"},
        {"length=+0.1/0.3", "clearance: --tolerance \"length=+0.1/0.3\": a tolerance is a finite number of 0 or more, T for plus or "
                            "minus T, or +U/-L"},
        {"length=0.1mm", "clearance: --tolerance \"length=0.1mm\": a tolerance is a finite number of 0 or more, T for plus or "
                         "minus T, or +U/-L"},
        {"length=0.1,length=0.2", "clearance: --tolerance \"length=0.2\": the length has a tolerance already"},
        {"stroke=0.1,radius=0.05", "clearance: --tolerance \"radius=0.05\": the crank radius (or the stroke) has a tolerance already"},
        {"length=0.1,", "clearance: --tolerance \"\": no dimension of that name; NAME is a long option's, as length, stroke "
                        "or big-end, then =T or =+U/-L"},
    };
    for (const entry &e : entries) {
        band b{};
        char why[256] = "";
        EXPECT_EQ(tolerance_spec(e.spec, &b, why), e.why == nullptr) << e.spec;
        if (e.why) {
            EXPECT_STREQ(why, e.why) << e.spec;
        }
    }
    band b{};
    char why[256];
    ASSERT_TRUE(tolerance_spec("stroke=+0.1/-0.3,pin-offset=0.2", &b, why));
    EXPECT_TRUE(b.stroke);
    EXPECT_EQ(b.up[D_RADIUS], 0.05);  // half the stroke's
    EXPECT_EQ(b.down[D_RADIUS], 0.15);
    EXPECT_EQ(b.up[D_PIN_OFFSET], 0.2);
    EXPECT_EQ(b.down[D_PIN_OFFSET], 0.2);
    EXPECT_EQ(b.count(), 2);
}

// Every part's least over the band by brute force: a grid of points per
// dimension moved, its ends included, every build of it computed.
struct exhaustive {
    double least[PIECES][2];
};

exhaustive search_band(const build &x0, const asked &a, const band &t, int points) {
    int d[DIMENS], n = 0;
    for (int i = 0; i < DIMENS; ++i)
        if (t.on[i] && t.up[i] + t.down[i] > 0) d[n++] = i;
    exhaustive e;
    for (auto &p : e.least) p[0] = p[1] = INFINITY;
    std::vector<int> at(static_cast<size_t>(n), 0);
    while (true) {
        build b = x0;
        for (int j = 0; j < n; ++j) {
            double v = get(x0, d[j]), lo = v - t.down[d[j]], hi = v + t.up[d[j]];
            set(&b, a, d[j], at[j] == 0 ? lo : at[j] == points - 1 ? hi : lo + (hi - lo) * at[j] / (points - 1));
        }
        leasts l;
        reason m;
        EXPECT_EQ(leasts_of(b, a, &l, &m), nullptr) << m.text;
        for (int p = 0; p < PIECES; ++p)
            for (int s = 0; s < l.sides && has(a, p); ++s) e.least[p][s] = std::min(e.least[p][s], l.at[p][s].clearance);
        int j = 0;
        while (j < n && ++at[j] == points) at[j++] = 0;
        if (j == n) break;
    }
    return e;
}

// A spec's band into *t, and its worst over the build, whose leasts go
// to *l.
band_worst worst_for(const build &x0, const asked &a, const char *spec, band *t, leasts *l) {
    *t = band{};
    char why[256];
    EXPECT_TRUE(tolerance_spec(spec, t, why)) << why;
    reason m;
    EXPECT_EQ(leasts_of(x0, a, l, &m), nullptr) << m.text;
    return worst_over(x0, a, *t, *l);
}

// The small-block with its rod as a solid and the band that takes a third
// of the big end's clearance: each part's worst against the search.
TEST(Band, TheSmallBlocksWorstBuild) {
    build x0{{144.8, 44.2, 74, 102.4}, {20, 44, 24, 24, 0}, {}};
    asked a{true, true, false, true, true, false};
    band t;
    leasts l;
    band_worst w = worst_for(x0, a, "length=0.05,stroke=0.1,height=+0.1/-0.3,diameter=0.05", &t, &l);
    const part_worst &big = w.at[P_BIG_END][0];
    EXPECT_NEAR(big.clearance, 0.6628, 5e-5);
    EXPECT_FALSE(big.searched);
    EXPECT_EQ(w.worst.piece, P_BIG_END);
    // The big end does not depend on the rod's length: it is taken at its
    // lower end.
    EXPECT_EQ(big.at.k.length, 144.8 - 0.05);
    EXPECT_EQ(big.at.k.radius, (88.4 + 0.1) / 2);
    EXPECT_EQ(big.at.k.height, 74 - 0.3);
    EXPECT_EQ(big.at.k.diameter, 102.4 - 0.05);
    exhaustive e = search_band(x0, a, t, 5);
    for (int p = 0; p < PIECES; ++p) EXPECT_NEAR(w.at[p][0].clearance, e.least[p][0], 1e-12 * 144.8) << piece_name[p];
    // Its shares: the height's is the largest, the length's none.
    EXPECT_NEAR(share(big, t, D_HEIGHT), 0.3 * big.rate[D_HEIGHT], 1e-15);
    EXPECT_EQ(share(big, t, D_LENGTH), 0);
    EXPECT_GT(share(big, t, D_HEIGHT), share(big, t, D_RADIUS));
}

// A band in which each part's least comes from another part or side: the
// big end nearest at the nominal build and the beam at the band's worst,
// and a pin offset either side of 0, whose worst lies on one side at +p
// and on the other at -p.
TEST(Band, TheLeastMovesBetweenPartsAndSides) {
    build parts{{144.8, 44.2, 74, 102.4}, {20, 30.8, 24, 24, 0}, {}};
    asked solid{true, true, false, true, true, false};
    band t;
    leasts l;
    band_worst w = worst_for(parts, solid, "rod-width=4,big-end=0.2", &t, &l);
    ASSERT_LT(l.at[P_BIG_END][0].clearance, l.at[P_BEAM][0].clearance);
    EXPECT_EQ(w.worst.piece, P_BEAM);
    exhaustive e = search_band(parts, solid, t, 7);
    for (int p = P_BEAM; p < PIECES; ++p) EXPECT_NEAR(w.at[p][0].clearance, e.least[p][0], 1e-12 * 144.8) << piece_name[p];

    build sides{{131, 38.5, 85, 81}, {22, 33, 0, 0, 0}, {0, 0}};
    asked offsets{true, false, true, true, true, false};
    band tp;
    w = worst_for(sides, offsets, "pin-offset=1,length=0.1", &tp, &l);
    ASSERT_EQ(l.sides, 2);
    EXPECT_EQ(w.at[P_LINE][0].at.f.pin, 1);
    EXPECT_EQ(w.at[P_LINE][1].at.f.pin, -1);
    EXPECT_NEAR(w.at[P_LINE][0].clearance, w.at[P_LINE][1].clearance, 1e-9 * 131);
    e = search_band(sides, offsets, tp, 9);
    for (int p = 0; p < PIECES; ++p)
        for (int s = 0; s < 2; ++s) EXPECT_NEAR(w.at[p][s].clearance, e.least[p][s], 1e-12 * 131) << piece_name[p] << s;
}

// Where a rate changes sign inside the band the corner of the nominal
// rates is not the worst, and the band is searched: a rod's mid-plane
// either side of the cylinder's axis, its far face furthest out at both
// ends; and a big end whose edge point lies at the crank centre's height,
// |E| least at a height of 0, inside the band.
TEST(Band, ARateThatChangesSignInsideIsSearched) {
    build mid{{144.8, 44.2, 74, 102.4}, {20, 44, 24, 24, 0.5}, {}};
    asked solid{true, true, false, true, true, false};
    band t;
    leasts l;
    band_worst w = worst_for(mid, solid, "rod-offset=2,stroke=0.1", &t, &l);
    exhaustive e = search_band(mid, solid, t, 9);
    for (int p = 0; p < PIECES; ++p) EXPECT_NEAR(w.at[p][0].clearance, e.least[p][0], 1e-12 * 144.8) << piece_name[p];
    EXPECT_TRUE(w.at[P_BIG_END][0].searched);
    EXPECT_EQ(w.at[P_BIG_END][0].at.o.offset, 2.5);

    build level{{150, 45, 0.5, 100}, {0, 5, 0, 0, 0}, {}};
    asked big{true, false, false, false, true, false};
    band th;
    w = worst_for(level, big, "height=1", &th, &l);
    e = search_band(level, big, th, 201);
    EXPECT_TRUE(w.at[P_BIG_END][0].searched);
    EXPECT_LE(w.at[P_BIG_END][0].clearance, e.least[P_BIG_END][0] + 1e-12 * 150);
    EXPECT_NEAR(w.at[P_BIG_END][0].clearance, e.least[P_BIG_END][0], 1e-6);
    EXPECT_GT(w.at[P_BIG_END][0].at.k.height, -0.5);
    EXPECT_LT(w.at[P_BIG_END][0].at.k.height, 1.5);
}

// A CSV table's cells by their header's names.
std::vector<std::map<std::string, std::string>> table(const std::string &csv) {
    std::vector<std::map<std::string, std::string>> rows;
    std::vector<std::string> names;
    std::istringstream in(csv);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> cells;
        std::string cell;
        bool quoted = false;
        for (char ch : line) {
            if (ch == '"') quoted = !quoted;
            else if (ch == ',' && !quoted) cells.push_back(cell), cell.clear();
            else cell += ch;
        }
        cells.push_back(cell);
        if (names.empty()) {
            names = cells;
            continue;
        }
        std::map<std::string, std::string> row;
        for (size_t i = 0; i < names.size() && i < cells.size(); ++i) row[names[i]] = cells[i];
        rows.push_back(row);
    }
    return rows;
}

std::string text(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// A hundred random bands through --csv, engines of the benchmark's kind,
// a third with the rod as a solid and a third with offsets: each worst
// against the least of an exhaustive search of its band, and each worst
// build, run alone, giving the same bits.
TEST(Band, RandomBandsAgainstAnExhaustiveSearch) {
    std::mt19937_64 rng(44);
    auto u = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    const char *dims[] = {"length", "radius", "height", "diameter", "rod_width", "big_end", "thickness", "pin_offset",
                          "crank_offset"};
    std::string in = "length,radius,height,diameter,rod_width,big_end,thickness,pin_offset,crank_offset";
    for (const char *d : dims) in += std::string(",tol_") + d;
    in += "\n";
    std::vector<build> builds;
    std::vector<band> bands;
    for (int i = 0; i < 100; ++i) {
        double r = u(20, 100), L = r * u(2.9, 4.2), D = 2 * r * u(0.85, 1.2), H = r * u(1.1, 1.6);
        bool solid = i % 3 == 1, offsets = i % 3 == 2;
        build b{{L, r, H, D}, {solid ? r * 0.45 : 0, solid ? (std::hypot(D / 2, H) - r) * u(0.8, 0.95) : 0, solid ? r * 0.5 : 0,
                               solid ? r * 0.5 : 0, 0},
                {offsets ? u(-1.5, 1.5) : 0, offsets ? u(-8, 8) : 0}};
        band t{};
        for (int d : {D_LENGTH, D_RADIUS, D_HEIGHT, D_DIAMETER}) {
            double v = get(b, d);
            t.on[d] = true, t.up[d] = v * u(0, 0.003), t.down[d] = v * u(0, 0.003);
        }
        if (solid) t.on[D_BIG_END] = true, t.up[D_BIG_END] = t.down[D_BIG_END] = 0.2;
        if (offsets) t.on[D_PIN_OFFSET] = true, t.up[D_PIN_OFFSET] = t.down[D_PIN_OFFSET] = 0.3;
        builds.push_back(b), bands.push_back(t);
        char line[1024];
        std::snprintf(line, sizeof line, "%.17g,%.17g,%.17g,%.17g,%s,%s,%s,%.17g,%.17g", L, r, H, D,
                      solid ? text(b.o.width).c_str() : "", solid ? text(b.o.big_end).c_str() : "",
                      solid ? text(b.o.thickness).c_str() : "", b.f.pin, b.f.crank);
        in += line;
        for (int d : {D_LENGTH, D_RADIUS, D_HEIGHT, D_DIAMETER, D_ROD_WIDTH, D_BIG_END, D_THICKNESS, D_PIN_OFFSET, D_CRANK_OFFSET})
            in += "," + (t.on[d] ? "+" + text(t.up[d]) + "/-" + text(t.down[d]) : "");
        in += "\n";
    }
    io::run_result got = io::run(exe, in, {"--csv"});
    ASSERT_EQ(got.err, "");
    auto rows = table(got.out);
    ASSERT_EQ(rows.size(), 100u);
    std::string alone = "length,radius,height,diameter,rod_width,big_end,thickness,pin_offset,crank_offset\n";
    for (size_t i = 0; i < rows.size(); ++i) {
        const build &b = builds[i];
        asked a{true, true, true, true, true, false};
        ASSERT_EQ(rows[i]["note"], "") << i;
        exhaustive e = search_band(b, a, bands[i], 3);
        for (int s = 0; s < 2; ++s) {
            double want = INFINITY;
            for (int p = 0; p < PIECES; ++p) want = std::min(want, e.least[p][s]);
            double worst = std::strtod(rows[i][s ? "worst_clearance_2" : "worst_clearance"].c_str(), nullptr);
            EXPECT_NEAR(worst, want, 1e-12 * scale_of(b)) << "row " << i << " side " << s;
        }
        // The dimensions the band leaves are the table's.
        alone += rows[i]["worst_length"] + "," + rows[i]["worst_radius"] + "," + rows[i]["worst_height"] + "," +
                 rows[i]["worst_diameter"] + "," + text(b.o.width) + "," + rows[i]["worst_big_end"] + "," +
                 text(b.o.thickness) + "," + rows[i]["worst_pin_offset"] + "," + text(b.f.crank) + "\n";
    }
    auto runs = table(io::run(exe, alone, {"--csv"}).out);
    ASSERT_EQ(runs.size(), 100u);
    for (size_t i = 0; i < runs.size(); ++i) {
        // The worst's side: the first, or the second where it is lower.
        double w1 = std::strtod(rows[i]["worst_clearance"].c_str(), nullptr),
               w2 = std::strtod(rows[i]["worst_clearance_2"].c_str(), nullptr);
        std::string suffix = w2 < w1 ? "_2" : "", part = rows[i]["worst_part" + suffix];
        std::string column = part == "centerline" ? "least_clearance" : part == "beam" ? "beam_clearance" : "big_end_clearance";
        EXPECT_EQ(runs[i][column + suffix], rows[i]["worst_clearance" + suffix]) << "row " << i << " " << part;
    }
}

// Each end of a range, run alone: the margin holds there, and is lost
// (or the mechanism ends) just past it.
TEST(Band, LimitsEndWhereSingleRunsSayTheyDo) {
    build x0{{144.8, 44.2, 74, 102.4}, {20, 44, 24, 24, 0}, {}};
    asked a{true, true, false, true, true, false};
    double S = 144.8;
    range stroke = limit_of(x0, a, D_RADIUS, 1.5, nullptr);
    ASSERT_FALSE(stroke.holds);
    ASSERT_TRUE(stroke.below);
    EXPECT_NEAR(2 * stroke.lo.at, 87.3366, 5e-5);
    EXPECT_EQ(stroke.lo_far.kind, end_kind::mechanism);
    EXPECT_EQ(stroke.lo_far.at, 0);
    EXPECT_FALSE(stroke.above);
    auto least_at = [&](int d, double v) {
        build b = x0;
        set(&b, a, d, v);
        leasts l;
        reason m;
        return leasts_of(b, a, &l, &m) ? NAN : least_of(l, a).clearance;
    };
    for (int d : {D_LENGTH, D_RADIUS, D_HEIGHT, D_DIAMETER, D_BIG_END, D_THICKNESS}) {
        for (double margin : {0.0, 1.5}) {
            range r = limit_of(x0, a, d, margin, nullptr);
            const range_end *ends[] = {&r.lo, &r.hi, &r.lo_far, &r.hi_far};
            bool there[] = {r.holds || r.below, r.holds || r.above, r.below, r.above};
            double away[] = {-1, 1, -1, 1};  // which way lies past each end, for a range that holds
            if (!r.holds) away[0] = 1, away[1] = -1;
            for (int i = 0; i < 4; ++i) {
                // An end at 0 is the dimension's own: a crank radius or a
                // bore above it, a rod's dimension of 0 or more.
                if (!there[i] || ends[i]->kind == end_kind::none || (ends[i]->kind == end_kind::mechanism && ends[i]->at == 0))
                    continue;
                double at = ends[i]->at, past = at + away[i] * 4e-9 * S;
                EXPECT_GE(least_at(d, at), margin) << dimen_option[d] << " " << margin << " end " << i;
                double beyond = least_at(d, past);
                if (ends[i]->kind == end_kind::margin) {
                    EXPECT_LT(beyond, margin) << dimen_option[d] << " end " << i;
                } else {
                    EXPECT_TRUE(beyond != beyond) << dimen_option[d] << " end " << i;
                }
            }
        }
    }
    // With the band of the other dimensions the stroke goes less far.
    band t{};
    char why[256];
    ASSERT_TRUE(tolerance_spec("length=0.05,height=+0.1/-0.3,diameter=0.05", &t, why));
    range in_band = limit_of(x0, a, D_RADIUS, 1.5, &t);
    ASSERT_TRUE(in_band.below);
    EXPECT_LT(in_band.lo.at, stroke.lo.at);
}

// The draws repeat for a seed on every platform: integers, and doubles
// from the four operations alone. The figures are pinned, so a build of
// another platform, which runs this test too, must draw the same.
TEST(Band, BuildsRepeatForASeed) {
    rng g = seeded(1);
    EXPECT_EQ(next(&g), 0xb3f2af6d0fc710c5u);
    EXPECT_EQ(next(&g), 0x853b559647364ceau);
    rng h = seeded(1);
    next(&h), next(&h);
    double sum = 0, squares = 0;
    for (int i = 0; i < 100000; ++i) {
        double z = normal_within_3(&h);
        ASSERT_LE(std::fabs(z), 3);
        sum += z, squares += z * z;
    }
    EXPECT_NEAR(sum / 1e5, 0, 0.01);
    EXPECT_NEAR(squares / 1e5, 0.973, 0.01);  // a normal's variance within three deviations
    rng k = seeded(7);
    double draws[3] = {uniform(&k), uniform(&k), normal_within_3(&k)};
    EXPECT_EQ(text(draws[0]), "0.7005764821796896");
    EXPECT_EQ(text(draws[1]), "0.27875122947378428");
    EXPECT_EQ(text(draws[2]), "-0.30393012386565671");

    build x0{{144.8, 44.2, 74, 102.4}, {20, 44, 24, 24, 0}, {}};
    asked a{true, true, false, true, true, false};
    band t{};
    char why[256];
    ASSERT_TRUE(tolerance_spec("length=0.05,stroke=0.1,height=+0.1/-0.3,diameter=0.05", &t, why));
    leasts l;
    reason m;
    ASSERT_EQ(leasts_of(x0, a, &l, &m), nullptr);
    double worst = worst_over(x0, a, t, l).worst.clearance;
    for (spread how : {spread::uniform, spread::normal}) {
        builds_stats one = random_builds(x0, a, t, 2000, 3, how, 0.9), two = random_builds(x0, a, t, 2000, 3, how, 0.9);
        EXPECT_EQ(one.least, two.least);
        EXPECT_EQ(one.mean, two.mean);
        EXPECT_EQ(one.short_of, two.short_of);
        EXPECT_GE(one.least, worst);  // no build is worse than the band's worst
        EXPECT_GT(one.short_of, 0);
        EXPECT_LT(one.short_of, 2000);
        leasts at;
        ASSERT_EQ(leasts_of(one.least_at, a, &at, &m), nullptr);
        EXPECT_EQ(least_of(at, a).clearance, one.least);
    }
}

}  // namespace
