// The demo's models, built from formulas.
//
// MakeSculpture: "data" — a ribbed trefoil knot about 120 units across, centred on the
// origin, one closed object. Faces wind so that (Q - P) x (R - P) points out of the surface.
//
// MakeMorphShape(k), k = 0..3 ("m1".."m4"): four closed shapes about one unit across over one
// latitude-longitude grid (a pole vertex, 19 rings of 32, a pole vertex: 610 vertices, 1216
// faces), so vertex i of one shape corresponds to vertex i of every other and all share one
// face list. Their faces wind inwards, because the morphing scene scales them by -300 (a
// point reflection), which turns them outwards. They are centred on kMorphCentre, chosen so
// that the scene's placement (its camera applied on top of camera-space vertices) puts the
// shape in front of the eye, near the middle of the screen.
#pragma once

#include "tools/assetgen/tds_writer.h"

constexpr int kMorphShapeCount = 4;
constexpr float kMorphCentre[3] = {-0.046f, -0.060f, -2.235f};

Model MakeSculpture();
Model MakeMorphShape(int k);
