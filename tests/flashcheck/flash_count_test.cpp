// The flash count on small synthetic series, the region means on made-up frames and the
// allow-list's parsing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/frame_format.h"
#include "tools/flashcheck/allow_list.h"
#include "tools/flashcheck/flash_count.h"

namespace {

// `frames` values alternating between `low` and `high`, `hold` frames at each level.
std::vector<double> Square(double low, double high, int hold, int frames) {
  std::vector<double> s(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) s[size_t(i)] = (i / hold) % 2 ? high : low;
  return s;
}

struct SeriesCase {
  const char* what;
  std::vector<double> series;
  int flashes;  // the worst second
};

TEST(FlashCount, WorstSecondOfSyntheticSeries) {
  std::vector<double> wiggle;  // a rise and fall in a second with ripples of 0.06 on it
  for (int i = 0; i < 60; ++i) {
    const double ramp = i < 30 ? i / 30.0 : (60 - i) / 30.0;
    wiggle.push_back(0.1 + 0.5 * ramp + (i % 4 < 2 ? 0.06 : 0.0));
  }
  std::vector<double> steps;  // up in steps of 0.05 every other frame, then down: one flash
  for (int i = 0; i < 8; ++i) steps.push_back(0.1 + 0.05 * (i / 2));
  for (int i = 0; i < 8; ++i) steps.push_back(0.25 - 0.05 * (i / 2));
  const SeriesCase cases[] = {
      {"6 Hz full swing", Square(0.05, 0.6, 5, 240), 6},
      {"3 Hz full swing", Square(0.05, 0.6, 10, 240), 3},
      {"4 Hz: one over the limit", Square(0.05, 0.6, 8, 240), 4},
      {"10 Hz for half a second", Square(0.05, 0.6, 3, 33), 5},
      {"swing of 0.09 is no transition", Square(0.3, 0.39, 3, 240), 0},
      {"swing of exactly 0.1 is one", Square(0.0, 0.1, 5, 240), 6},
      {"both ends at or above 0.8", Square(0.8, 0.95, 3, 240), 0},
      {"darker end just below 0.8", Square(0.79, 0.95, 5, 240), 6},
      {"ripples on a slow ramp", wiggle, 1},
      {"a rise in small steps", steps, 1},
      {"one step up stays up", {0.1, 0.1, 0.7, 0.7, 0.7}, 0},
      {"empty", {}, 0},
  };
  for (const SeriesCase& c : cases) {
    const std::vector<Transition> t = FindTransitions(c.series);
    EXPECT_EQ(WorstWindow(t, 60).flashes, c.flashes) << c.what;
  }
}

TEST(FlashCount, TransitionsRunBetweenTheTurningPoints) {
  // Down from the peak at frame 2 to the trough at 5, up to the peak at 7, a last fall
  // that never turns back.
  const std::vector<double> s = {0.5, 0.6, 0.7, 0.6, 0.4, 0.3, 0.5, 0.8, 0.75, 0.6};
  const std::vector<Transition> t = FindTransitions(s);
  ASSERT_EQ(t.size(), 4u);
  const int ends[][2] = {{0, 2}, {2, 5}, {5, 7}, {7, 9}};
  for (size_t i = 0; i < t.size(); ++i) {
    EXPECT_EQ(t[i].start, ends[i][0]) << i;
    EXPECT_EQ(t[i].end, ends[i][1]) << i;
  }
  EXPECT_TRUE(t[0].Rising());
  EXPECT_FALSE(t[1].Rising());
}

TEST(FlashCount, OnlyOpposingNeighboursPair) {
  // Up, up (a fall above 0.8 between them did not count), down: one flash.
  const Transition t[] = {{0, 2, 0.1, 0.9}, {4, 6, 0.85, 0.99}, {8, 10, 0.99, 0.2}};
  EXPECT_EQ(CountFlashes(t, 3), 1);
  const Transition alternating[] = {{0, 1, 0.1, 0.5}, {1, 2, 0.5, 0.1}, {2, 3, 0.1, 0.5},
                                    {3, 4, 0.5, 0.1}, {4, 5, 0.1, 0.5}};
  EXPECT_EQ(CountFlashes(alternating, 5), 2);
}

TEST(FlashCount, SpansOverTheLimitAreSeparateStretches) {
  // 6 Hz for a second, three quiet seconds, 6 Hz again.
  std::vector<double> s = Square(0.05, 0.6, 5, 65);
  s.resize(240, s.back());
  const std::vector<double> burst = Square(0.05, 0.6, 5, 60);
  s.insert(s.end(), burst.begin(), burst.end());
  const std::vector<FrameSpan> spans = SpansOver(FindTransitions(s), 60, 3);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0].flashes, 6);
  EXPECT_LE(spans[0].last, 60);
  EXPECT_GE(spans[1].first, 240);
  EXPECT_TRUE(SpansOver(FindTransitions(s), 60, 6).empty());
}

TEST(FlashCount, RegionMeansOfAFrameWithAWhiteTopBand) {
  std::vector<uint32_t> frame(kFramePixels, 0);
  for (int i = 0; i < kFrameWidth * 60; ++i) frame[size_t(i)] = 0xffffff;
  double m[kFlashRegions];
  RegionLuminance(frame.data(), m);
  const struct {
    const char* region;
    double mean;
  } expected[] = {{"whole", 0.25}, {"band1", 1.0},    {"band2", 0.0},       {"column1", 0.25},
                  {"column4", 0.25}, {"top-left", 0.5}, {"bottom-right", 0.0}};
  for (const auto& e : expected) {
    EXPECT_NEAR(m[FlashRegionIndex(e.region)], e.mean, 1e-9) << e.region;
  }
}

TEST(FlashCount, LuminanceDecodesSrgb) {
  EXPECT_NEAR(RelativeLuminance(0x808080), 0.2158605, 1e-6);  // mid grey is dark in light
  EXPECT_NEAR(RelativeLuminance(0x00ff00), 0.7152, 1e-9);
  EXPECT_NEAR(RelativeLuminance(0x0000ff), 0.0722, 1e-9);
  EXPECT_EQ(RelativeLuminance(0x000000), 0.0);
}

TEST(AllowList, ReadsEntriesAndNamesTheBadLine) {
  std::vector<AllowEntry> entries;
  std::string error;
  ASSERT_EQ(ParseAllowList("# white flash\n\n05:56 06:04 all fade in from white  # switch\n"
                           "12:00 17:56 column1,top-left flares\n",
                           entries, error),
            1)
      << error;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].from.order, 5);
  EXPECT_EQ(entries[0].to.row, 4);
  EXPECT_EQ(entries[0].reason, "fade in from white");
  EXPECT_TRUE(entries[0].regions[FlashRegionIndex("band3")]);
  EXPECT_TRUE(entries[1].regions[FlashRegionIndex("top-left")]);
  EXPECT_FALSE(entries[1].regions[FlashRegionIndex("whole")]);

  const struct {
    const char* text;
    const char* error;
  } bad[] = {
      {"01:00 02:00 all\n", "line 1: no reason given"},
      {"\n02:00 01:00 all why\n", "line 2: 02:00 is not before 01:00"},
      {"01:00 02:00 band5 why\n", "line 1: unknown region \"band5\""},
      {"01:00 2 all why\n", "line 1: bad position \"2\""},
      {"01:00\n", "line 1: expected \"O:R O:R regions reason\""},
  };
  for (const auto& b : bad) {
    EXPECT_EQ(ParseAllowList(b.text, entries, error), 0) << b.text;
    EXPECT_EQ(error, b.error);
  }
}

}  // namespace
