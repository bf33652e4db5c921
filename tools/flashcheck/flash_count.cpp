// Luminance of frames and the counting of flashes in a series of it.
#include "tools/flashcheck/flash_count.h"

#include <algorithm>
#include <cmath>

#include "framework/frame_format.h"

namespace {

const char* const kNames[kFlashRegions] = {
    "whole",   "band1",   "band2",    "band3",     "band4",       "column1",     "column2",
    "column3", "column4", "top-left", "top-right", "bottom-left", "bottom-right"};

// Linear light of one sRGB channel value, times the channel's luminance weight.
struct LuminanceTable {
  double r[256], g[256], b[256];
  LuminanceTable() {
    for (int i = 0; i < 256; ++i) {
      const double c = i / 255.0;
      const double linear = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
      r[i] = 0.2126 * linear;
      g[i] = 0.7152 * linear;
      b[i] = 0.0722 * linear;
    }
  }
};

const LuminanceTable& Table() {
  static const LuminanceTable table;
  return table;
}

}  // namespace

const char* FlashRegionName(int region) {
  return region >= 0 && region < kFlashRegions ? kNames[region] : "?";
}

int FlashRegionIndex(const std::string& name) {
  for (int i = 0; i < kFlashRegions; ++i) {
    if (name == kNames[i]) return i;
  }
  return -1;
}

double RelativeLuminance(uint32_t pixel) {
  const LuminanceTable& t = Table();
  return t.r[(pixel >> 16) & 255] + t.g[(pixel >> 8) & 255] + t.b[pixel & 255];
}

void RegionLuminance(const uint32_t* pixels, double means[kFlashRegions]) {
  // Sums over a 4 x 4 grid of 80 x 60 blocks, from which every region is made.
  const LuminanceTable& t = Table();
  constexpr int kBlockW = kFrameWidth / 4, kBlockH = kFrameHeight / 4;
  double block[4][4] = {};
  for (int y = 0; y < kFrameHeight; ++y) {
    const uint32_t* row = pixels + y * kFrameWidth;
    for (int bx = 0; bx < 4; ++bx) {
      double sum = 0;
      for (int x = bx * kBlockW; x < (bx + 1) * kBlockW; ++x) {
        const uint32_t p = row[x];
        sum += t.r[(p >> 16) & 255] + t.g[(p >> 8) & 255] + t.b[p & 255];
      }
      block[y / kBlockH][bx] += sum;
    }
  }
  constexpr double kBlock = kBlockW * kBlockH;
  double all = 0, band[4] = {}, column[4] = {}, quad[4] = {};
  for (int by = 0; by < 4; ++by) {
    for (int bx = 0; bx < 4; ++bx) {
      const double s = block[by][bx];
      all += s;
      band[by] += s;
      column[bx] += s;
      quad[(by / 2) * 2 + bx / 2] += s;
    }
  }
  means[0] = all / (16 * kBlock);
  for (int i = 0; i < 4; ++i) {
    means[1 + i] = band[i] / (4 * kBlock);
    means[5 + i] = column[i] / (4 * kBlock);
    means[9 + i] = quad[i] / (4 * kBlock);
  }
}

std::vector<Transition> FindTransitions(const std::vector<double>& series) {
  std::vector<Transition> out;
  if (series.empty()) return out;
  auto emit = [&](int a, double va, int b, double vb) {
    if (std::min(va, vb) < kFlashDarkBelow) out.push_back({a, b, va, vb});
  };
  // Before the first turn: the lowest and highest values so far, either may become the
  // first turning point.
  int lo = 0, hi = 0;
  int pivot = 0, extreme = 0;
  int direction = 0;  // +1 rising towards `extreme`, -1 falling, 0 not yet known
  const int n = static_cast<int>(series.size());
  for (int i = 1; i < n; ++i) {
    const double v = series[i];
    if (direction == 0) {
      if (v - series[lo] >= kFlashMinSwing) {
        pivot = lo, extreme = i, direction = 1;
      } else if (series[hi] - v >= kFlashMinSwing) {
        pivot = hi, extreme = i, direction = -1;
      } else {
        if (v < series[lo]) lo = i;
        if (v > series[hi]) hi = i;
      }
      continue;
    }
    if (direction * (v - series[extreme]) > 0) {
      extreme = i;
    } else if (direction * (series[extreme] - v) >= kFlashMinSwing) {
      emit(pivot, series[pivot], extreme, series[extreme]);
      pivot = extreme, extreme = i, direction = -direction;
    }
  }
  if (direction != 0) emit(pivot, series[pivot], extreme, series[extreme]);
  return out;
}

int CountFlashes(const Transition* transitions, int count) {
  int flashes = 0;
  for (int i = 0; i + 1 < count;) {
    if (transitions[i].Rising() != transitions[i + 1].Rising()) {
      ++flashes;
      i += 2;
    } else {
      ++i;
    }
  }
  return flashes;
}

namespace {

// For every transition i, the flashes of the window starting at its end frame, and the index
// one past the window's last transition. Every window's set of transitions is contained in
// one of these (counting is greedy from the left, so a longer tail never counts fewer).
template <typename Visit>
void ForEachWindow(const std::vector<Transition>& t, int window, Visit visit) {
  const int n = static_cast<int>(t.size());
  int j = 0;
  for (int i = 0; i < n; ++i) {
    j = std::max(j, i);
    while (j < n && t[j].end < t[i].end + window) ++j;
    visit(i, j, CountFlashes(t.data() + i, j - i));
  }
}

}  // namespace

FlashWindow WorstWindow(const std::vector<Transition>& transitions, int window) {
  FlashWindow worst;
  ForEachWindow(transitions, window, [&](int i, int j, int flashes) {
    if (flashes <= worst.flashes) return;
    worst.flashes = flashes;
    worst.first = transitions[i].end;
    worst.firstEnd = transitions[i].end;
    worst.lastEnd = transitions[j - 1].end;
  });
  return worst;
}

std::vector<FrameSpan> SpansOver(const std::vector<Transition>& transitions, int window, int limit) {
  std::vector<FrameSpan> spans;
  ForEachWindow(transitions, window, [&](int i, int j, int flashes) {
    if (flashes <= limit) return;
    const int first = transitions[i].end, last = transitions[j - 1].end;
    if (!spans.empty() && first <= spans.back().last + 1) {
      spans.back().last = std::max(spans.back().last, last);
      spans.back().flashes = std::max(spans.back().flashes, flashes);
    } else {
      spans.push_back({first, last, flashes});
    }
  });
  return spans;
}
