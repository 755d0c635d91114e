// The bore's wall above the bottom, where the crossing does not reach it.
// While the rod crosses the bottom line its edge is the wall's nearest
// point; before the crossing opens and after it closes the crank pin is
// above the bottom, and where the bottom lies below the crank centre the
// crank turns inside the bore: the rod's parts then pass the wall itself
// at 90 degrees, where the pin is furthest across. The leasts given are
// the crossing's; where these come nearer, the run says that they are
// understated.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry.h"
#include "writers.h"

namespace {

constexpr double pi = std::numbers::pi;

// How far the pin lies across from the cylinder's axis towards side's
// wall at its furthest, 90 degrees (side 0) or 270 (side 1).
double across(const crank &k, const offset &f, int side) { return k.radius + (side ? -f.crank : f.crank); }

// The far face's place along the crank pin of a part, signed as a
// part_least's.
double face_y(const outline &o, bool beam) {
    double c = std::fabs(o.offset) + (beam ? o.beam_thickness : o.thickness) / 2;
    return o.offset < 0 ? -c : c;
}

}  // namespace

part_least wall_least(const crank &k, const offset &f, const outline &o, part p, int side) {
    double theta = side ? 1.5 * pi : pi / 2;
    if (!(k.height < 0)) return {theta, INFINITY, 0};
    bool beam = p == part::beam, thick = solid(o);
    double reach = beam ? o.width / 2 : o.big_end, y = thick ? face_y(o, beam) : 0;
    double v = k.diameter / 2 - std::hypot(across(k, f, side) + reach, y);
    return {theta, v, y};
}

const char *understated_at(const crank &k, const offset &f, const double *line, const outline *o, const rod_least *r,
                           reason *m) {
    double R = k.diameter / 2;
    for (int side = 0; side < (has_offset(f) ? 2 : 1); ++side) {
        // The crank pin's circle beyond the edge, in the plane or at a
        // part's far face: the pin itself goes into the wall above the
        // bottom, where the crossing sees it only as it meets the bottom.
        double ys[2] = {0, 0};
        if (o && solid(*o)) ys[0] = std::fabs(face_y(*o, false)), ys[1] = std::fabs(face_y(*o, true));
        for (double y : ys) {
            double x = edge_x(R, y) - (side ? -f.crank : f.crank);
            if (x > 0 && std::hypot(x, k.height) < k.radius)
                return say(m, "the crank pin's circle passes beyond the bottom edge: the pin goes into the wall above the "
                              "bottom, further than the strike given");
        }
        if (!(k.height < 0)) continue;
        // Below the crank centre the crank turns inside the bore, and the
        // crank pin, or a part about it, may come nearer the wall above the
        // bottom than the edge.
        for (part p : {part::big_end, part::beam}) {
            if (!o || !r) break;
            part_least w = wall_least(k, f, *o, p, side);
            if (!(w.clearance < (p == part::beam ? r[side].beam : r[side].big_end).clearance)) continue;
            if (w.clearance < 0)
                return say(m, "the %s goes %.6g into the bore's wall above the bottom at %g deg, before the crossing opens",
                           part_name(p), -w.clearance, w.theta * degrees_per_radian);
            return say(m, "the %s comes within %.6g of the bore's wall above the bottom at %g deg, before the crossing opens",
                       part_name(p), w.clearance, w.theta * degrees_per_radian);
        }
        double pin = R - across(k, f, side);
        if (pin < line[side] && pin < 0)
            return say(m, "the crank pin goes %.6g into the bore's wall above the bottom at %g deg, before the crossing opens",
                       -pin, side ? 270.0 : 90.0);
        if (pin < line[side])
            return say(m, "the crank pin comes within %.6g of the bore's wall above the bottom at %g deg, before the crossing "
                          "opens", pin, side ? 270.0 : 90.0);
    }
    return nullptr;
}
