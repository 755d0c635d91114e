// The band of builds within the tolerances, and its worst build of each
// part. Each build is computed by the functions a single run calls, so
// that a worst build run alone gives the same bits.
#include "band.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "args.h"

const char *const dimen_option[DIMENS] = {"length",    "radius",         "height",     "diameter",
                                          "rod-width", "big-end",        "thickness",  "beam-thickness",
                                          "rod-offset", "pin-offset",    "crank-offset"};
const char *const dimen_column[DIMENS] = {"length",    "radius",         "height",     "diameter",
                                          "rod_width", "big_end",        "thickness",  "beam_thickness",
                                          "rod_offset", "pin_offset",    "crank_offset"};
const char *const piece_name[PIECES] = {"centerline", "beam", "big end"};

namespace {

double *slot(build *b, int d) {
    double *at[DIMENS] = {&b->k.length,    &b->k.radius,         &b->k.height,   &b->k.diameter,
                          &b->o.width,     &b->o.big_end,        &b->o.thickness, &b->o.beam_thickness,
                          &b->o.offset,    &b->f.pin,            &b->f.crank};
    return at[d];
}

}  // namespace

double get(const build &b, int d) { return *slot(const_cast<build *>(&b), d); }

void set(build *b, const asked &a, int d, double v) {
    *slot(b, d) = v;
    if (d == D_THICKNESS && !a.beam_own) b->o.beam_thickness = v;
}

bool has(const asked &a, int p) { return p == P_LINE || (p == P_BEAM ? a.beam : a.big_end); }

// ---- reading tolerances ----

namespace {

// The part of s from at, of at most n bytes: substr would bring the
// exception runtime into the program.
std::string_view part_of(std::string_view s, size_t at, size_t n = std::string_view::npos) {
    at = std::min(at, s.size());
    return {s.data() + at, std::min(n, s.size() - at)};
}

}  // namespace

bool tolerance_value(std::string_view text, double *up, double *down) {
    char buf[128];
    auto read = [&](std::string_view s, double *v) {
        if (s.empty() || s.size() >= sizeof buf || s[0] == '+' || s[0] == '-') return false;
        std::memcpy(buf, s.data(), s.size());
        buf[s.size()] = 0;
        return number(buf, v) && *v >= 0;
    };
    if (text.empty() || text[0] != '+') {
        if (!read(text, up)) return false;
        *up += 0.0, *down = *up;
        return true;
    }
    size_t slash = text.find("/-");
    if (slash == std::string_view::npos) return false;
    if (!read(part_of(text, 1, slash - 1), up) || !read(part_of(text, slash + 2), down)) return false;
    *up += 0.0, *down += 0.0;
    return true;
}

namespace {

// An entry of a spec in a message, cut at 40 bytes, control bytes
// escaped, so that the message keeps to its one line of 200.
void shown(std::string_view s, char (&out)[48]) {
    size_t n = 0;
    for (char ch : s) {
        if (n + 5 >= sizeof out) break;
        unsigned char u = static_cast<unsigned char>(ch);
        n += u < 0x20 || u == 0x7f ? std::snprintf(out + n, sizeof out - n, "\\x%02x", u) : (out[n] = ch, 1);
    }
    out[n] = 0;
}

// The dimension a name gives, with stroke as the radius; -1 for none.
int dimen_named(std::string_view name, bool *stroke) {
    *stroke = name == "stroke";
    if (*stroke) return D_RADIUS;
    for (int d = 0; d < DIMENS; ++d)
        if (name == dimen_option[d]) return d;
    return -1;
}

}  // namespace

bool tolerance_spec(const char *spec, band *b, char (&why)[256]) {
    std::string_view rest = spec;
    if (rest.empty()) {
        std::snprintf(why, sizeof why, "clearance: --tolerance needs NAME=T entries, as in --tolerance length=0.05,stroke=+0.1/-0");
        return false;
    }
    while (true) {
        size_t comma = rest.find(',');
        std::string_view entry = part_of(rest, 0, comma);
        char text[48];
        shown(entry, text);
        size_t eq = entry.find('=');
        bool stroke = false;
        int d = eq == std::string_view::npos ? -1 : dimen_named(part_of(entry, 0, eq), &stroke);
        double up, down;
        if (d < 0) {
            std::snprintf(why, sizeof why,
                          "clearance: --tolerance \"%s\": no dimension of that name; NAME is a long option's, as length, "
                          "stroke or big-end, then =T or =+U/-L",
                          text);
            return false;
        }
        if (!tolerance_value(part_of(entry, eq + 1), &up, &down)) {
            std::snprintf(why, sizeof why,
                          "clearance: --tolerance \"%s\": a tolerance is a finite number of 0 or more, T for plus or minus "
                          "T, or +U/-L",
                          text);
            return false;
        }
        if (b->on[d]) {
            std::snprintf(why, sizeof why, "clearance: --tolerance \"%s\": the %s has a tolerance already", text,
                          d == D_RADIUS ? "crank radius (or the stroke)" : dimen_option[d]);
            return false;
        }
        b->on[d] = true;
        b->up[d] = stroke ? up / 2 : up;
        b->down[d] = stroke ? down / 2 : down;
        if (d == D_RADIUS) b->stroke = stroke;
        if (comma == std::string_view::npos) return true;
        rest.remove_prefix(comma + 1);
    }
}

// ---- one build ----

namespace {

// The rod's own dimensions as the outline takes them.
const char *no_rod_dims(const build &b, reason *m) {
    const outline &o = b.o;
    if (!(o.width >= 0)) return say(m, "the rod width (%.6g) must be 0 or more", o.width);
    if (!(o.big_end >= 0)) return say(m, "the big end radius (%.6g) must be 0 or more", o.big_end);
    if (!(o.thickness >= 0)) return say(m, "the thickness (%.6g) must be 0 or more", o.thickness);
    if (!(o.beam_thickness >= 0)) return say(m, "the beam's thickness (%.6g) must be 0 or more", o.beam_thickness);
    if (!(b.k.diameter > 0)) return say(m, "the cylinder diameter must be above 0, not %.6g", b.k.diameter);
    return no_outline(b.k, o, m);
}

// With offsets asked for, even of 0, both sides are wanted: the second
// is the first's mirror image, the crank angles about a whole turn.
void mirrored(leasts *l) {
    constexpr double whole = 2 * std::numbers::pi;
    l->sides = 2, l->spans = 2;
    l->from[1] = whole - l->to[0], l->to[1] = whole - l->from[0];
    for (auto &at : l->at) at[1] = {whole - at[0].theta, at[0].clearance, at[0].y};
}

}  // namespace

const char *no_build(const build &b, const asked &a, reason *m) {
    worst w = solve(b.k);
    if (const char *why = unfit(b.k, w, m)) return why;
    if (const char *why = has_offset(b.f) ? no_offset_turn(b.k, b.f, m) : no_turn(b.k, m)) return why;
    if (a.rod)
        if (const char *why = no_rod_dims(b, m)) return why;
    return nullptr;
}

const char *leasts_of(const build &b, const asked &a, leasts *l, reason *m) {
    if (!has_offset(b.f)) {
        turn t;
        if (const char *why = over_a_turn(b.k, &t, m)) return why;
        l->sides = 1, l->spans = 1, l->from[0] = t.from, l->to[0] = t.to;
        l->at[P_LINE][0] = {t.theta, t.clearance, 0};
        if (a.rod) {
            if (const char *why = no_rod_dims(b, m)) return why;
            rod_least r = least_rod(b.k, t, b.o);
            if (const char *why = no_rod(r)) return why;
            l->at[P_BEAM][0] = r.beam, l->at[P_BIG_END][0] = r.big_end;
        }
        if (a.offsets) mirrored(l);
        return nullptr;
    }
    if (const char *why = no_offset_turn(b.k, b.f, m)) return why;
    offset_turn t = least_offset(b.k, b.f);
    l->sides = 2, l->spans = t.spans;
    for (int i = 0; i < t.spans; ++i) l->from[i] = t.from[i], l->to[i] = t.to[i];
    for (int s = 0; s < 2; ++s) l->at[P_LINE][s] = {t.side[s].theta, t.side[s].clearance, 0};
    if (!a.rod) return nullptr;
    if (const char *why = no_rod_dims(b, m)) return why;
    for (int s = 0; s < 2; ++s) {
        rod_least r = least_rod_offset(b.k, b.f, t, b.o, s);
        if (const char *why = no_rod(r)) return why;
        l->at[P_BEAM][s] = r.beam, l->at[P_BIG_END][s] = r.big_end;
    }
    return nullptr;
}

overall least_of(const leasts &l, const asked &a) {
    overall o{INFINITY, P_LINE, 0};
    for (int p = 0; p < PIECES; ++p)
        for (int s = 0; s < l.sides && has(a, p); ++s)
            if (l.at[p][s].clearance < o.clearance) o = {l.at[p][s].clearance, p, s};
    return o;
}

// ---- the band ----

namespace {

// The dimensions with a tolerance that moves them.
int moving(const band &t, int (&d)[DIMENS]) {
    int n = 0;
    for (int i = 0; i < DIMENS; ++i)
        if (t.on[i] && t.up[i] + t.down[i] > 0) d[n++] = i;
    return n;
}

// The build at a corner: bit j of mask takes dimension d[j] up.
build corner(const build &x0, const asked &a, const band &t, const int *d, int n, unsigned mask) {
    build c = x0;
    for (int j = 0; j < n; ++j) {
        double v = get(x0, d[j]);
        set(&c, a, d[j], mask >> j & 1 ? v + t.up[d[j]] : v - t.down[d[j]]);
    }
    return c;
}

// The corner's name for a message, within cap bytes: "length -0.05
// (144.75), stroke +0.1 (88.5)", or where that is too long for its one
// line, the moves alone, and as many as fit.
void corner_name(const build &c, const build &x0, const band &t, const int *d, int n, char *out, size_t cap) {
    for (bool values : {true, false}) {
        size_t k = 0;
        int j = 0;
        for (; j < n; ++j) {
            double v = get(c, d[j]), v0 = get(x0, d[j]), scale = d[j] == D_RADIUS && t.stroke ? 2 : 1;
            const char *name = d[j] == D_RADIUS && t.stroke ? "stroke" : dimen_option[d[j]];
            char one[96];
            int len = values ? std::snprintf(one, sizeof one, "%s%s %+.6g (%.6g)", j ? ", " : "", name, (v - v0) * scale, v * scale)
                             : std::snprintf(one, sizeof one, "%s%s %+.3g", j ? ", " : "", name, (v - v0) * scale);
            if (k + static_cast<size_t>(len) + 6 >= cap) break;
            std::memcpy(out + k, one, static_cast<size_t>(len) + 1);
            k += static_cast<size_t>(len);
        }
        if (j == n) return;
        if (!values) std::snprintf(out + k, cap - k, ", ...");
    }
}

}  // namespace

const char *no_band(const build &x0, const asked &a, const band &t, reason *m) {
    int d[DIMENS];
    int n = moving(t, d);
    for (unsigned mask = 0; mask < (1u << n); ++mask) {
        build c = corner(x0, a, t, d, n, mask);
        reason why;
        if (!no_build(c, a, &why)) continue;
        // The whole refusal, "clearance: --tolerance: at the band's corner
        // ...: why", within one line of 200.
        char name[200];
        size_t room = 200 - std::min<size_t>(150, 50 + std::strlen(why.text));
        corner_name(c, x0, t, d, n, name, room);
        return say(m, "at the band's corner %s: %s", name, why.text);
    }
    return nullptr;
}

namespace {

struct probe {
    double value;
    part_least least;
    double g[DIMENS];
    build at;
};

// One part's least at a build, and its rates there.
bool probe_at(const build &b, const asked &a, int p, int side, probe *out) {
    leasts l;
    reason m;
    if (leasts_of(b, a, &l, &m)) return false;
    out->least = l.at[p][side];
    out->value = out->least.clearance;
    out->at = b;
    rates_of(b, a, l, p, side, out->g);
    return true;
}

double sign(double x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }

// Whether the corner c is the part's least over the band, by the rates:
// each rate keeps the sign it has at the nominal build, every edge of the
// band from c rises, and no rate's change across the band, dimension by
// dimension (c's rates against those at c's neighbours), can reach zero.
bool corner_holds(const build &x0, const asked &a, const band &t, const int *d, int n, int p, int side, const probe &nom,
                  const probe &c) {
    double change[DIMENS] = {};
    for (int j = 0; j < n; ++j) {
        int i = d[j];
        if (nom.g[i] == 0 && c.g[i] == 0) continue;
        if (sign(nom.g[i]) != sign(c.g[i])) return false;
        build other = c.at;
        double v = get(x0, i);
        set(&other, a, i, get(c.at, i) < v || (get(c.at, i) == v && t.up[i] > 0) ? v + t.up[i] : v - t.down[i]);
        probe o;
        if (!probe_at(other, a, p, side, &o) || o.value < c.value) return false;
        for (int k = 0; k < n; ++k) change[d[k]] += std::fabs(o.g[d[k]] - c.g[d[k]]);
    }
    for (int j = 0; j < n; ++j)
        if (!(std::fabs(c.g[d[j]]) > 2 * change[d[j]]) && (c.g[d[j]] != 0 || change[d[j]] != 0)) return false;
    return true;
}

// The least along dimension i from b, the others held: golden section
// over its whole tolerance, every value seen kept.
void along(const build &x0, const asked &a, const band &t, int i, int p, int side, probe *best) {
    double lo = get(x0, i) - t.down[i], hi = get(x0, i) + t.up[i];
    auto value = [&](double v) {
        build b = best->at;
        set(&b, a, i, v);
        probe q;
        if (!probe_at(b, a, p, side, &q)) return double(INFINITY);
        if (q.value < best->value) *best = q;
        return q.value;
    };
    constexpr double inv = 0.6180339887498949;
    double l = lo, h = hi, x1 = h - inv * (h - l), x2 = l + inv * (h - l), f1 = value(x1), f2 = value(x2);
    for (int k = 0; k < 80 && h - l > (hi - lo) * 0x1p-40; ++k) {
        if (f1 < f2) h = x2, x2 = x1, f2 = f1, x1 = h - inv * (h - l), f1 = value(x1);
        else l = x1, x1 = x2, f1 = f2, x2 = l + inv * (h - l), f2 = value(x2);
    }
}

// The search of the band where the rates do not show a corner to be the
// least: every corner, then from the least of them the least along each
// dimension in turn, until a sweep finds no lower.
probe search(const build &x0, const asked &a, const band &t, const int *d, int n, int p, int side, probe best) {
    for (unsigned mask = 0; mask < (1u << n); ++mask) {
        probe q;
        if (probe_at(corner(x0, a, t, d, n, mask), a, p, side, &q) && q.value < best.value) best = q;
    }
    double M = std::max({x0.k.length, x0.k.radius, std::fabs(x0.k.height), x0.k.diameter / 2});
    for (int sweep = 0; sweep < 8; ++sweep) {
        double before = best.value;
        for (int j = 0; j < n; ++j) along(x0, a, t, d[j], p, side, &best);
        if (!(best.value < before - M * 0x1p-52)) break;
    }
    return best;
}

part_worst worst_of(const build &x0, const asked &a, const band &t, const leasts &l0, int p, int side) {
    part_worst w{};
    probe nom;
    nom.at = x0, nom.least = l0.at[p][side], nom.value = nom.least.clearance;
    w.exact = rates_of(x0, a, l0, p, side, nom.g);
    std::memcpy(w.rate, nom.g, sizeof w.rate);
    w.nominal = nom.value;
    int d[DIMENS];
    int n = moving(t, d);
    // The corner the nominal rates point to. A dimension the part does
    // not depend on, its rate 0, is taken at its lower end: any of its
    // values gives the same least.
    build c = x0;
    for (int j = 0; j < n; ++j) {
        double v = get(x0, d[j]), g = nom.g[d[j]];
        set(&c, a, d[j], g >= 0 ? v - t.down[d[j]] : v + t.up[d[j]]);
    }
    probe at_c;
    at_c.value = INFINITY;
    bool held = probe_at(c, a, p, side, &at_c) && corner_holds(x0, a, t, d, n, p, side, nom, at_c);
    probe best = held ? at_c : search(x0, a, t, d, n, p, side, at_c.value < nom.value ? at_c : nom);
    w.searched = !held;
    w.clearance = best.value, w.theta = best.least.theta, w.y = best.least.y, w.at = best.at;
    return w;
}

}  // namespace

band_worst worst_over(const build &x0, const asked &a, const band &t, const leasts &l0) {
    band_worst bw{};
    bw.sides = l0.sides;
    bw.worst = {INFINITY, P_LINE, 0};
    for (int p = 0; p < PIECES; ++p)
        for (int s = 0; s < l0.sides && has(a, p); ++s) {
            bw.at[p][s] = worst_of(x0, a, t, l0, p, s);
            if (bw.at[p][s].clearance < bw.worst.clearance) bw.worst = {bw.at[p][s].clearance, p, s};
        }
    return bw;
}

double share(const part_worst &w, const band &t, int d) {
    double g = w.rate[d];
    return g > 0 ? g * t.down[d] : g < 0 ? -g * t.up[d] : 0;
}
