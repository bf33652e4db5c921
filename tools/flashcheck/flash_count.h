// The general-flash rule over a run of frames.
//
// Every frame gives thirteen numbers: the mean relative luminance (sRGB decoded to linear
// light, 0.2126 R + 0.7152 G + 0.0722 B) of the whole frame and of each quarter of it: four
// bands of 60 rows, four columns of 80 pixels and the four quadrants. Each region's series
// is reduced to its turning points, ignoring reversals smaller than the transition size;
// a move between two turning points is a transition when it spans at least 0.1 and its
// darker end is below 0.8. A flash is a pair of opposing transitions, and the count that
// matters is the largest number of flashes whose transitions end within one second.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kFlashRegions = 13;
constexpr double kFlashMinSwing = 0.1;    // least change of relative luminance
constexpr double kFlashDarkBelow = 0.8;   // the darker end of a transition must be below this

// "whole" (the frame), "band1".."band4" (top to bottom), "column1".."column4" (left to right),
// "top-left", "top-right", "bottom-left", "bottom-right".
const char* FlashRegionName(int region);
// The region's index, or -1.
int FlashRegionIndex(const std::string& name);

// Relative luminance (0..1) of one 0x00RRGGBB pixel.
double RelativeLuminance(uint32_t pixel);

// The thirteen means of one 320 x 240 frame, in FlashRegionName's order.
void RegionLuminance(const uint32_t* pixels, double means[kFlashRegions]);

struct Transition {
  int start = 0, end = 0;  // frames of the turning points it runs between
  double from = 0, to = 0;
  bool Rising() const { return to > from; }
};

// The transitions of one series (a value per frame).
std::vector<Transition> FindTransitions(const std::vector<double>& series);

// The one-second window with the most flashes: flashes = greedy pairs of consecutive
// opposing transitions among those ending in [first, first + window).
struct FlashWindow {
  int flashes = 0;
  int first = 0;               // the window's first frame (valid when flashes > 0)
  int firstEnd = 0, lastEnd = 0;  // end frames of its first and last transition
};

// Pairs of opposing transitions in order, each transition used once.
int CountFlashes(const Transition* transitions, int count);

// The worst window; `transitions` in order of their end frames.
FlashWindow WorstWindow(const std::vector<Transition>& transitions, int window);

// Every stretch where some window holds more than `limit` flashes: the union of the frames
// from the first to the last transition end of those windows.
struct FrameSpan {
  int first = 0, last = 0;  // inclusive
  int flashes = 0;          // the most flashes of any window in it
};
std::vector<FrameSpan> SpansOver(const std::vector<Transition>& transitions, int window, int limit);
