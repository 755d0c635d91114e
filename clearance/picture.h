// What the picture draws: the scene, its styles, and the steps the
// picture is drawn in. Internal to the picture's files.
#ifndef CLEARANCE_PICTURE_H
#define CLEARANCE_PICTURE_H

#include "draw.h"
#include "writers.h"

namespace pic {

// The picture, in pixels.
constexpr double width = 1000, height = 600;  // the least height; views below add to it
// The mechanism's box, and the plot's.
constexpr double mx0 = 30, my0 = 70, mx1 = 460, my1 = 450;
constexpr double px0 = 590, py0 = 70, px1 = 970, py1 = 450;

constexpr const char *solid_line = "stroke=\"black\" stroke-width=\"2.5\"";
constexpr const char *dashed = "stroke=\"#36c\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"";
constexpr const char *rod_colour = "#a0a";

// What a picture draws, and the texts of its numbers.
struct scene {
    const crank &k;
    const worst &w;
    const turn &t;
    const outline *o;  // the rod's outline, or nullptr
    const rod_least &r;
    const rod_text *rod;  // the rod as given, or nullptr
    double square;  // the report's crank angle
    char clear_text[400], least_deg[32], square_deg[32];
    char rod_least_text[96], rod_deg[32];  // the outline's least: "1.7858 big end", and its crank angle
    char rod_mark[128];                    // its label on the drawing: "big end strikes by 2.4429"
    notch notches[2];                      // the beam's and the big end's, where either needs one
    bool solid;                            // the rod as a solid: the view from below
    // With offsets: the engine's, the other side's least and the outline's
    // least on each side, with their texts; t and r are the first side's.
    const offset *f = nullptr;
    const offset_turn *ot = nullptr;
    const rod_least *rs = nullptr;
    char other_text[400] = {}, other_deg[32] = {};
    char other_rod_least_text[96] = {}, other_rod_deg[32] = {}, other_rod_mark[128] = {};
    notch other_notches[2] = {};
    // With a band of tolerances: each curve's least and greatest over it,
    // the margin, and the worst build.
    const band_view *band = nullptr;
};

// The clearance against the crank angle over the half turn, its least and
// the report's position marked, the outline's beside it; a legend below.
// Returns the baseline of the legend's last line.
double plot(canvas *c, const scene &sc);

// The same over the whole turn for an engine with offsets: each side's
// clearance where the rod crosses the bottom, and its outline's.
double plot_offset(canvas *c, const scene &sc);

constexpr const char *other_line = "stroke=\"#088\" stroke-width=\"2.5\"";  // the second side's least

}  // namespace pic

#endif
