// A short XM module for tests of the player and of what follows the song: orders 0, 1, 0 over
// two patterns of 4 rows (order 2 plays pattern 0 again, so the order position and the
// pattern number differ there), one sine tone struck on the first row. Speed 6 at 125 BPM:
// kShortModuleRowSeconds a row, 12 rows, 1.44 s in all. The restart position is `restart`.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "tools/assetgen/xm_writer.h"

constexpr double kShortModuleRowSeconds = 6 * 2.5 / 125;

// Writes the module to `path`; 1 on success. With `orderCount` above 3 the order list goes
// on alternating the two patterns (4 rows each) to that length.
inline int SaveShortModule(const std::string& path, int restart = 0, int orderCount = 3) {
  XmModule m;
  m.channels = 2;
  m.speed = 6;
  m.bpm = 125;
  m.restartPosition = restart;
  m.orders = {0, 1, 0};
  while (static_cast<int>(m.orders.size()) < orderCount) m.orders.push_back(m.orders.size() % 2);
  m.patterns = {XmPattern(4, 2), XmPattern(4, 2)};
  XmInstrument tone;
  XmSample sample;
  for (int i = 0; i < 64; ++i) {
    sample.data.push_back(static_cast<int16_t>(12000 * std::sin(i * 6.2831853 / 64)));
  }
  sample.loop = XmLoop::kForward;
  sample.loopLength = 64;
  tone.samples.push_back(sample);
  m.instruments.push_back(tone);
  m.patterns[0].At(0, 0).note = 49;
  m.patterns[0].At(0, 0).instrument = 1;
  return SaveXm(m, path);
}
