// The crank geometry at the worst case: the rod square to the crank.
#ifndef CLEARANCE_GEOMETRY_H
#define CLEARANCE_GEOMETRY_H

// The four dimensions, in one unit of the user's choice.
struct crank {
    double length;    // connecting rod, centre to centre
    double radius;    // crank centre to the rod's driver (crank-pin) centre
    double height;    // cylinder bottom above the crank centre, along the axis
    double diameter;  // cylinder bore
};

// Lengths are named by the two points they join, in the plane of the crank,
// with the cylinder bottom as a line square to the axis:
//   3  the bottom edge of the cylinder wall, on the side the rod leans to;
//   4  the cylinder axis on the bottom line;
//   5  where the rod centreline crosses the bottom line;
//   2  the foot of the perpendicular from 3 to the rod centreline;
//   1  where that perpendicular, carried on, meets the cylinder axis.
struct worst {
    double dist;  // gudgeon pin to crank centre
    double c, s, t;  // cosine, sine and tangent of the rod's lean
    double phi;   // the rod's lean from the cylinder axis, degrees
    double d34, d45, d35, d23, d13, d12, d14, d25;
};

// Computes every value from the four dimensions. Pure; never fails, but a
// zero rod length or values beyond double range leave non-finite results.
worst solve(const crank &k);

// Why the report cannot be given for these dimensions, as a sentence for
// the user, or nullptr when every reported value is finite.
const char *unfit(const crank &k, const worst &w);

#endif
