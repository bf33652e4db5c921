// songstat: renders an XM module at 44 100 Hz (libopenmpt) and prints, per section of orders,
// how busy and how loud it is: note-ons a second, loudness (BS.1770 K-weighted mean square,
// ungated, in LUFS), peak, the share of the spectrum in five bands; then the attack of chosen
// rows against the median row of their order and against their neighbours. See Usage().
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>
#include <string>
#include <vector>

#include "tools/assetgen/biquad.h"

namespace {

// Measures a module by playing it once into memory and then reading that recording several ways.
// Each block of the recording carries the order and row playing when it began, so loudness, peak
// and spectrum are gathered per order and then combined over the orders of a section. Note counts
// come from the pattern data instead of the sound. Attacks use the first frame noted for a row,
// and the optional channel table repeats the render with the other channels muted. Arguments are
// parsed in full before the module is read.
constexpr int kRate = 44100;
constexpr int kBlock = 32;          // frames rendered between position reads (0.7 ms)
constexpr int kAttackFrames = 1024;  // a row's attack: its first 23 ms
constexpr int kFftSize = 4096;
constexpr double kPi = 3.141592653589793;
constexpr double kBandEdges[] = {20, 150, 500, 2000, 6000, 20000};  // Hz
constexpr int kBands = 5;

const char* Usage() {
  return "usage: songstat FILE.xm [--sections LIST] [--rows LIST] [--channels]\n"
         "  --sections  name=first-last[+first-last...],... orders per section\n"
         "              (default: the demo's sections, body = 2-5+8-25, demo = 0-28)\n"
         "  --rows      order:row,... rows whose attack is compared with the median row of\n"
         "              their order and with the loudest unlisted row within two (default:\n"
         "              the hit rows)\n"
         "  --channels  also the loudness of every channel played alone, per section\n";
}

const char* kDefaultSections =
    "intro=0-1,groove=2-5,breakdown=6-7,theme=8-11,second=12-17,climax=18-25,outro=26-28,tail=29-29,"
    "body=2-5+8-25,demo=0-28,song=0-255";
const char* kDefaultRows = "10:0,11:48,11:49,11:52,11:53,11:55,11:56,11:62,11:63,14:0,18:0,28:0";

struct Section {
  std::string name;
  std::vector<std::pair<int, int>> ranges;  // inclusive order ranges
  bool Holds(int order) const {
    for (const auto& r : ranges)
      if (order >= r.first && order <= r.second) return true;
    return false;
  }
};

bool ParseSections(const std::string& text, std::vector<Section>* out) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(at, end - at);
    const size_t eq = item.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    Section s;
    s.name = item.substr(0, eq);
    size_t p = eq + 1;
    while (p < item.size()) {
      int first = 0, last = 0, used = 0;
      // %n gives the characters consumed, so p can step past them: in "2-5+8-25" the first match
      // uses 3, the '+' is skipped and the next starts at "8-25". A range that runs backwards is
      // refused.
      if (std::sscanf(item.c_str() + p, "%d-%d%n", &first, &last, &used) != 2 || first > last) return false;
      s.ranges.emplace_back(first, last);
      p += used;
      if (p < item.size() && item[p] != '+') return false;
      if (p < item.size()) ++p;
    }
    if (s.ranges.empty()) return false;
    out->push_back(s);
    at = end + 1;
  }
  return true;
}

bool ParseRows(const std::string& text, std::vector<std::pair<int, int>>* out) {
  size_t at = 0;
  while (at < text.size()) {
    int order = 0, row = 0, used = 0;
    if (std::sscanf(text.c_str() + at, "%d:%d%n", &order, &row, &used) != 2) return false;
    out->emplace_back(order, row);
    at += used;
    if (at < text.size() && text[at] != ',') return false;
    ++at;
  }
  return true;
}

// The two stages of the K-weighting filter (a high shelf of +4 dB above 1.7 kHz, a high-pass
// at 38 Hz), designed for `rate` from their analogue prototypes.
void KWeighting(double rate, Biquad* shelf, Biquad* highPass) {
  {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    // k is the bilinear transform's prewarped corner, about 0.12 for the shelf at 44 100 Hz; it
    // keeps the corner in place at other rates, where fixed coefficients would shift it.
    const double k = std::tan(kPi * f0 / rate), vh = std::pow(10.0, gainDb / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    shelf->Set((vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
               2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0);
  }
  {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(kPi * f0 / rate), a0 = 1.0 + k / q + k * k;
    // The numerator is not divided by a0, which leaves a pass-band gain of a0, about 1.005 (0.05
    // dB) at 44 100 Hz.
    highPass->Set(1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0);
  }
}

// In-place radix-2 FFT; the size is a power of two.
void Fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  // Reorders by bit-reversed index: j counts up from its highest bit while i counts normally. With
  // n = 8, i = 1 meets j = 4 and i = 3 meets j = 6; the test i < j swaps a pair once and not back.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  // Joins transforms of half the length into longer ones. The result is not scaled, which does not
  // matter for the band shares computed from it.
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2.0 * kPi / static_cast<double>(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w(1.0);
      for (size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
}

// rowStart is one flat table: row 11:48 lies at 11 * 256 + 48 = 2864. The block vectors are
// indexed by frame / kBlock.
struct Render {
  std::vector<float> left, right;
  std::vector<int> blockOrder, blockRow;  // per kBlock frames
  std::vector<long> rowStart;             // first frame per order * 256 + row, -1 = not played
};

Render RenderModule(openmpt::module& mod) {
  Render r;
  r.rowStart.assign(256 * 256, -1);
  std::vector<float> l(kBlock), rr(kBlock);
  for (;;) {
    // The position is read before the block is rendered, so it stands for the block's start. Row
    // starts are therefore known to a block of 32 frames and no finer.
    const int order = mod.get_current_order(), row = mod.get_current_row();
    const size_t got = mod.read(kRate, kBlock, l.data(), rr.data());
    if (got == 0) break;
    const long frame = static_cast<long>(r.left.size());
    // Keeps the first visit: a row played again through a loop or jump does not move its start.
    if (order >= 0 && order < 256 && row >= 0 && row < 256 && r.rowStart[order * 256 + row] < 0) {
      r.rowStart[order * 256 + row] = frame;
    }
    r.blockOrder.push_back(order);
    r.blockRow.push_back(row);
    // Just `got` frames are kept; lookups by frame / kBlock need every block but the last to be
    // full.
    r.left.insert(r.left.end(), l.begin(), l.begin() + static_cast<long>(got));
    r.right.insert(r.right.end(), rr.begin(), rr.begin() + static_cast<long>(got));
  }
  return r;
}

// Note-ons of one order: cells with a note (not key off or cut) that is not a tone portamento.
int NoteOns(openmpt::module& mod, int order) {
  const int pattern = mod.get_order_pattern(order);
  int count = 0;
  // Counts what the pattern holds, not what sounded: rows skipped by a break still count, and rows
  // repeated by a loop count once.
  for (int row = 0; row < mod.get_pattern_num_rows(pattern); ++row) {
    for (int ch = 0; ch < mod.get_num_channels(); ++ch) {
      const int note = mod.get_pattern_row_channel_command(pattern, row, ch, openmpt::module::command_note);
      if (note < 1 || note > 120) continue;
      const std::string fx = mod.format_pattern_row_channel_command(pattern, row, ch, openmpt::module::command_effect);
      const std::string vfx =
          mod.format_pattern_row_channel_command(pattern, row, ch, openmpt::module::command_volumeffect);
      // Tone portamento (effects 3 and 5, volume column g) slides the note already sounding and
      // starts no new one.
      if (fx == "3" || fx == "5" || vfx == "g") continue;
      ++count;
    }
  }
  return count;
}

// The floor turns silence into -300 dB instead of minus infinity; a power of 0.5 gives -3.0.
double Db(double power) { return 10.0 * std::log10(std::max(power, 1e-30)); }

// Per order: seconds played, summed K-weighted power of both channels, peak.
struct OrderLevels {
  std::vector<double> seconds, power, peak;
  long clipped = 0;  // frames at or above full scale
};

OrderLevels Levels(const Render& r, int orders) {
  OrderLevels l;
  l.seconds.assign(orders, 0.0);
  l.power.assign(orders, 0.0);
  l.peak.assign(orders, 0.0);
  Biquad shelfL(kRate), hpL(kRate);
  KWeighting(kRate, &shelfL, &hpL);
  // Each channel needs filters of its own, since a filter remembers its earlier samples; the
  // copies are taken before any sample runs.
  Biquad shelfR = shelfL, hpR = hpL;
  for (size_t i = 0; i < r.left.size(); ++i) {
    const int order = r.blockOrder[i / kBlock];
    // Runs for every frame, also those of orders that are not counted below, so the filters'
    // memory follows the sound without gaps.
    const double kl = hpL.Run(shelfL.Run(r.left[i])), kr = hpR.Run(shelfR.Run(r.right[i]));
    const double peak = std::max(std::fabs(r.left[i]), std::fabs(r.right[i]));
    l.clipped += peak >= 1.0;
    if (order < 0 || order >= orders) continue;
    l.seconds[order] += 1.0 / kRate;
    l.power[order] += kl * kl + kr * kr;
    l.peak[order] = std::max(l.peak[order], peak);
  }
  return l;
}

// Loudness of a section in LUFS (ungated), or -inf when it did not play.
double SectionLufs(const OrderLevels& l, const Section& s) {
  double seconds = 0.0, power = 0.0;
  for (size_t o = 0; o < l.seconds.size(); ++o) {
    if (!s.Holds(static_cast<int>(o))) continue;
    seconds += l.seconds[o];
    power += l.power[o];
  }
  // seconds * kRate is the number of frames again, so the argument is the mean of both channels'
  // summed power. The constant -0.691 offsets the filter's gain around 1 kHz. A section that
  // played in silence gives about -300.7, not -inf.
  return seconds > 0.0 ? -0.691 + Db(power / (seconds * kRate)) : -HUGE_VAL;
}

// Mean square of frames [from, from + count), both channels.
double MeanSquare(const Render& r, long from, long count) {
  double sum = 0.0;
  long n = 0;
  // Stops at the song's end and divides by the frames really read, so a row close to the end is
  // not made quieter by missing ones.
  for (long i = from; i < from + count && i < static_cast<long>(r.left.size()); ++i, ++n) {
    sum += 0.5 * (r.left[i] * r.left[i] + r.right[i] * r.right[i]);
  }
  return n ? sum / n : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string path, sectionText = kDefaultSections, rowText = kDefaultRows;
  bool channels = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::fputs(Usage(), stdout);
      return 0;
    } else if (arg == "--channels") {
      channels = true;
    } else if ((arg == "--sections" || arg == "--rows") && i + 1 < argc) {
      (arg == "--sections" ? sectionText : rowText) = argv[++i];
    } else if (arg[0] != '-' && path.empty()) {
      path = arg;
    } else {
      std::fprintf(stderr, "songstat: unexpected argument '%s'\n\n%s", arg.c_str(), Usage());
      return 2;
    }
  }
  std::vector<Section> sections;
  std::vector<std::pair<int, int>> rows;
  if (path.empty() || !ParseSections(sectionText, &sections) || !ParseRows(rowText, &rows)) {
    std::fprintf(stderr, "songstat: give one module file and well-formed lists\n\n%s", Usage());
    return 2;
  }
  std::ifstream in(path, std::ios::binary);
  // Held in memory because each solo render below builds a new module from the same bytes.
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.empty()) {
    std::fprintf(stderr, "songstat: cannot read '%s'\n", path.c_str());
    return 1;
  }
  openmpt::module mod(bytes);
  const int orders = mod.get_num_orders();
  std::vector<int> notes(orders);
  for (int o = 0; o < orders; ++o) notes[o] = NoteOns(mod, o);
  const Render r = RenderModule(mod);
  const long frames = static_cast<long>(r.left.size());

  const OrderLevels levels = Levels(r, orders);

  // Spectrum per order: Hann-windowed frames of the mid signal, power summed into bands.
  std::vector<std::array<double, kBands>> orderBands(orders);
  for (auto& b : orderBands) b.fill(0.0);
  std::vector<std::complex<double>> buf(kFftSize);
  for (long at = 0; at + kFftSize <= frames; at += kFftSize) {
    // A window may span two orders; the whole of it goes to the one playing at its middle.
    const int order = r.blockOrder[(at + kFftSize / 2) / kBlock];
    if (order < 0 || order >= orders) continue;
    for (int i = 0; i < kFftSize; ++i) {
      const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * i / kFftSize);
      buf[i] = w * 0.5 * (r.left[at + i] + r.right[at + i]);
    }
    Fft(buf);
    // The input is real, so the upper half mirrors the lower; bin 0, the constant offset, is left
    // out as well.
    for (int k = 1; k < kFftSize / 2; ++k) {
      const double hz = static_cast<double>(k) * kRate / kFftSize;
      for (int b = 0; b < kBands; ++b) {
        // Lower edges belong to a band, upper ones do not: bin 13 (140.0 Hz) falls in the first
        // band, bin 14 (150.7 Hz) in the second, and bin 1 (10.8 Hz) in none.
        if (hz >= kBandEdges[b] && hz < kBandEdges[b + 1]) orderBands[order][b] += std::norm(buf[k]);
      }
    }
  }

  std::printf("%-10s %7s %6s %7s %7s %7s  bands %%: <150 <500 <2k <6k >6k\n", "section", "seconds", "notes",
              "notes/s", "LUFS", "peak dB");
  for (const Section& s : sections) {
    double seconds = 0.0, peak = 0.0, bandTotal = 0.0;
    int n = 0;
    std::array<double, kBands> bands{};
    for (int o = 0; o < orders; ++o) {
      if (!s.Holds(o)) continue;
      seconds += levels.seconds[o];
      peak = std::max(peak, levels.peak[o]);
      n += notes[o];
      for (int b = 0; b < kBands; ++b) {
        bands[b] += orderBands[o][b];
        bandTotal += orderBands[o][b];
      }
    }
    // A section that never played gets no line, which also keeps n / seconds from dividing by
    // zero.
    if (seconds <= 0.0) continue;
    std::printf("%-10s %7.1f %6d %7.1f %7.1f %7.2f  ", s.name.c_str(), seconds, n, n / seconds,
                SectionLufs(levels, s), 20.0 * std::log10(std::max(peak, 1e-9)));
    for (int b = 0; b < kBands; ++b) std::printf(" %4.0f", 100.0 * bands[b] / std::max(bandTotal, 1e-30));
    std::printf("\n");
  }
  std::printf("clipped frames: %ld\n\n", levels.clipped);

  // Attack of a row: RMS of its first kAttackFrames frames, as a ratio of amplitudes.
  auto attack = [&](int order, int row) {
    // Positions outside the table count as not played, so the neighbour search may ask for row -1.
    const long start = order >= 0 && order < 256 && row >= 0 && row < 256 ? r.rowStart[order * 256 + row] : -1;
    return start < 0 ? -1.0 : std::sqrt(MeanSquare(r, start, kAttackFrames));
  };
  auto median = [&](int order, int from, int to) {
    std::vector<double> all;
    for (int rw = from; rw < to; ++rw)
      if (attack(order, rw) >= 0.0) all.push_back(attack(order, rw));
    if (all.empty()) return 0.0;
    // With an even count this picks the upper of the two middle values: 64 rows give index 32.
    std::nth_element(all.begin(), all.begin() + static_cast<long>(all.size() / 2), all.end());
    return all[all.size() / 2];
  };
  std::printf("row     attack (RMS of the first 23 ms) over: the order's median row, the loudest"
              " unlisted row within 2\n");
  for (const auto& [order, row] : rows) {
    const double a = attack(order, row);
    if (a < 0.0) {
      std::printf("%2d:%-2d   not played\n", order, row);
      continue;
    }
    // For 11:53 the default list also holds 11:52 and 11:55, so 11:51 and 11:54 are compared. The
    // search stays within the order, and a row that was not played returns -1 and loses to the
    // starting 0.
    double neighbour = 0.0;  // the loudest of the rows within 2 that are not listed themselves
    for (int d : {-2, -1, 1, 2}) {
      if (std::find(rows.begin(), rows.end(), std::make_pair(order, row + d)) == rows.end()) {
        neighbour = std::max(neighbour, attack(order, row + d));
      }
    }
    // The median covers rows 0 to 63. A second ratio of 0.00 means that no unlisted neighbour was
    // heard.
    std::printf("%2d:%-2d   %6.2f x   %6.2f x\n", order, row, a / median(order, 0, 64),
                neighbour > 0.0 ? a / neighbour : 0.0);
  }

  if (channels) {
    std::printf("\nLUFS of each channel alone\nchannel");
    for (const Section& sec : sections) std::printf(" %9s", sec.name.c_str());
    std::printf("\n");
    for (int ch = 0; ch < mod.get_num_channels(); ++ch) {
      // A new module starts at the beginning with no mutes, while mod has already been played to
      // its end. module_ext gives access to the muting interface.
      openmpt::module_ext solo(bytes);
      auto* interactive = static_cast<openmpt::ext::interactive*>(solo.get_interface(openmpt::ext::interactive_id));
      for (int other = 0; other < solo.get_num_channels(); ++other) {
        interactive->set_channel_mute_status(other, other != ch);
      }
      const OrderLevels alone = Levels(RenderModule(solo), orders);
      std::printf("%7d", ch);
      for (const Section& sec : sections) {
        const double lufs = SectionLufs(alone, sec);
        // Sorts out both the -inf of a section that never played and the -300.7 of a silent one.
        if (lufs > -100.0) {
          std::printf(" %9.1f", lufs);
        } else {
          std::printf(" %9s", "-");  // silent there
        }
      }
      std::printf("\n");
    }
  }
  return 0;
}
