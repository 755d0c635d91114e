// The rod's section of the output: in the plane, the outline's least and
// the part nearest the edge; as a solid, each part's least, what it has to
// spare of the margin, and the notch to machine where it strikes.
#include <cmath>

#include "sink.h"
#include "writers.h"

namespace {

constexpr double degrees = degrees_per_radian;

// A dimension of the outline, or "not given".
void given(sink *s, double v, bool was) {
    if (was) value(s, v);
    else add(s, "not given");
}

const char *the_part(part p) { return p == part::beam ? "The beam" : "The big end"; }

// The crank angle's name: from top dead centre, or with offsets, from the
// crank pin straight up.
const char *angle_name(int side) { return side < 0 ? "crank angle from top dead center" : "crank angle"; }

// With offsets, the side of the bore a section is of.
void side_heading(sink *s, int side) {
    if (side < 0) return;
    add(s, side ? "\nOn the side met from 180 to 360 deg:" : "\nOn the side met from 0 to 180 deg:");
}

// The part's least: its crank angle, where along the crank pin the edge
// comes nearest, and the clearance.
void part_lines(sink *s, part p, const part_least &l, int side) {
    add(s, p == part::beam ? "Beam: " : "Big end: ");
    add(s, angle_name(side));
    add(s, " = ");
    value(s, l.theta * degrees);
    add(s, " deg\n  nearest the edge ");
    value(s, l.y);
    add(s, " from the cylinder's axis along the crank pin\nClearance, con rod ");
    add(s, part_name(p));
    add(s, " to cylinder bottom = ");
    value(s, l.clearance);
    add(s, "\n");
}

// What the part has of the margin, or that it strikes.
void margin_line(sink *s, part p, const part_least &l, double margin, bool asked) {
    if (!asked) {
        if (!(l.clearance < 0)) return;
        add(s, p == part::beam ? "The rod's beam" : "The rod's big end");
        add(s, " strikes the cylinder's bottom edge by ");
        value(s, -l.clearance);
        add(s, ".\n");
        return;
    }
    add(s, the_part(p));
    add(s, l.clearance < 0 ? " strikes by " : " clears by ");
    value(s, std::fabs(l.clearance));
    // A margin of 0 keeps nothing: the part clears or strikes, and says so.
    if (margin == 0) return add(s, ".\n");
    add(s, ", ");
    value(s, margin);
    add(s, " to keep: ");
    if (l.clearance >= margin) {
        value(s, l.clearance - margin);
        add(s, " to spare.\n");
    } else {
        add(s, "short of the margin by ");
        value(s, margin - l.clearance);
        add(s, ".\n");
    }
}

// The notch: how deep into the bottom face, how high up the bore, and over
// which slices along the crank pin.
void notch_line(sink *s, part p, const notch &n, double margin, bool one_side) {
    add(s, p == part::beam ? "Notch for the beam" : "Notch for the big end");
    add(s, one_side ? ", on this side of the bore" : ", on each side of the bore");
    if (margin > 0) {
        add(s, ", for a margin of ");
        value(s, margin);
    }
    add(s, ":\n  ");
    value(s, n.depth);
    add(s, " deep into the bottom face, ");
    value(s, n.height);
    add(s, " up the bore,\n  ");
    for (int i = 0; i < n.spans; ++i) {
        add(s, i ? " and " : "");
        if (n.from[i] == n.to[i]) {
            add(s, "at ");
            value(s, n.from[i]);
            continue;
        }
        add(s, "from ");
        value(s, n.from[i]);
        add(s, " to ");
        value(s, n.to[i]);
    }
    add(s, " along the crank pin from the cylinder's axis.\n");
}

}  // namespace

const char *part_name(part p) { return p == part::beam ? "beam" : "big end"; }

size_t rod_section(const rod_text &t, const rod_least &r, char *out, size_t cap, int side, const notch *relief) {
    sink s{out, cap, 0};
    side_heading(&s, side);
    add(&s, "\nThe rod's outline: beam width ");
    given(&s, t.o.width, t.width_given);
    add(&s, ", big end radius ");
    given(&s, t.o.big_end, t.big_end_given);
    add(&s, side < 0 ? "\nOver a whole turn of the crank, at the outline's least clearance:\nCrank angle from top dead center = "
                     : "\nOver a whole turn of the crank, at the outline's least clearance:\nCrank angle = ");
    // The nearer part, or where one alone is given, that one: a part not
    // given is none of the rod's to report.
    part by = t.width_given == t.big_end_given ? r.by : t.width_given ? part::beam : part::big_end;
    const part_least &l = by == r.by ? part_least{r.theta, r.clearance, 0} : by == part::beam ? r.beam : r.big_end;
    value(&s, l.theta * degrees);
    add(&s, " deg\nClearance, con rod ");
    add(&s, part_name(by));
    add(&s, " to cylinder bottom = ");
    value(&s, l.clearance);
    add(&s, "\n");
    if (l.clearance < 0) {
        add(&s, by == part::beam ? "The rod's beam" : "The rod's big end");
        add(&s, " strikes the cylinder's bottom edge: relieve the edge by ");
        value(&s, -l.clearance);
        if (relief) {
            // The strike is the depth square to the rod; what is cut is
            // the notch of the part's sweep, into the face and up the bore.
            add(&s, ",\n  the depth square to the rod: a notch ");
            value(&s, relief->depth);
            add(&s, " deep into the bottom face and ");
            value(&s, relief->height);
            add(&s, " up the bore");
        }
        add(&s, ".\n");
    }
    return done(&s);
}

size_t solid_section(const crank &k, const rod_text &t, const rod_least &r, char *out, size_t cap, const offset *f,
                     int side) {
    sink s{out, cap, 0};
    side_heading(&s, side);
    add(&s, "\nThe rod as a solid: beam width ");
    given(&s, t.o.width, t.width_given);
    add(&s, ", thickness ");
    value(&s, t.o.beam_thickness);
    add(&s, ";\nbig end radius ");
    given(&s, t.o.big_end, t.big_end_given);
    add(&s, ", thickness ");
    value(&s, t.o.thickness);
    add(&s, "\n");
    if (t.o.offset != 0) {
        add(&s, "Its mid-plane: ");
        value(&s, t.o.offset);
        add(&s, " from the cylinder's axis along the crank pin\n");
    }
    // Each part given, its width or its radius: a part not given is none
    // of the rod's to report.
    if (!t.width_given && !t.big_end_given) {
        add(&s, "No part of the rod is given: --rod-width gives the beam, --big-end the big end.\n");
        return done(&s);
    }
    add(&s, "Over a whole turn of the crank, each part at its least clearance:\n");
    if (t.width_given) part_lines(&s, part::beam, r.beam, side);
    if (t.big_end_given) part_lines(&s, part::big_end, r.big_end, side);
    for (part p : {part::beam, part::big_end})
        if (p == part::beam ? t.width_given : t.big_end_given)
            margin_line(&s, p, p == part::beam ? r.beam : r.big_end, t.margin, t.margin_given);
    for (part p : {part::beam, part::big_end}) {
        const part_least &l = p == part::beam ? r.beam : r.big_end;
        if (!(l.clearance < t.margin) || (p == part::big_end && !t.big_end_given) || (p == part::beam && !t.width_given))
            continue;
        notch n = f ? notch_offset(k, *f, t.o, p, t.margin, side) : notch_of(k, t.o, p, t.margin, r.beam.theta);
        if (n.depth > 0 || n.height > 0) notch_line(&s, p, n, t.margin, f != nullptr);
    }
    return done(&s);
}
