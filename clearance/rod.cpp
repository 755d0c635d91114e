// The rod's outline: its beam and its big end, and the least clearance of
// each over the crossing.
#include <algorithm>
#include <cmath>

#include "geometry.h"
#include "plane.h"

using namespace plane;

rod_least least_rod(const crank &k, const turn &t, const outline &o) {
    // The least of the least: each part's least over the crossing, then the
    // smaller. The pin is nearest E where it points at E, or else at the
    // end of the crossing nearer that, for |E - P| grows with the angle
    // from there.
    // Nowhere is the pin nearer E than |E| - r, where it points at E: a
    // beam nearer than that is the answer without the angle.
    double beam = t.clearance - o.width / 2, nearest = pin_distance_at(k, NAN, NAN) - o.big_end;
    if (!(nearest < beam)) return {t.theta, beam, part::beam};
    double edge = std::atan2(k.diameter / 2, k.height), at = std::clamp(edge, t.from, t.to);
    double big = at == edge ? nearest : pin_distance_at(k, at, edge) - o.big_end;
    if (big < beam) return {at, big, part::big_end};
    return {t.theta, beam, part::beam};
}

const char *no_rod(const rod_least &r) {
    return std::isfinite(r.clearance) ? nullptr : "it lies beyond -1.8e308; give a narrower rod";
}

