// flashcheck: runs the demo headless and measures it against the general-flash rule: per
// region of the frame, the most flashes in any one second and where. With --allow, the
// stretches the demo's timeline asks for are left out and the exit status says whether
// anything else goes over the limit.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "demo/headless_demo.h"
#include "demo/music_position.h"
#include "framework/paths.h"
#include "tools/flashcheck/allow_list.h"
#include "tools/flashcheck/flash_count.h"

namespace {

// Runs the demo to its end or to the --to position, storing thirteen mean luminances and one music
// position per frame, then does the counting on those stored series. An index into `positions` is
// the same frame number that transitions and spans carry, so both must grow together. Each region
// is counted twice: over all its transitions for the report, and over those left by the allow-list
// for the exit status. Options and allow-list are read first, so a mistake in them ends the run
// before the demo starts.
const char* const kUsage =
    "usage: flashcheck [options]\n"
    "Runs the demo headless at 60 fps and counts flashes (pairs of opposing changes of mean\n"
    "relative luminance of at least 0.1, the darker end below 0.8) in every second, over\n"
    "the whole frame, its four bands, four columns and four quadrants: the regions whole,\n"
    "band1-band4 (top to bottom), column1-column4 (left to right), top-left, top-right,\n"
    "bottom-left and bottom-right.\n"
    "  --allow FILE    leave out the stretches FILE lists (\"O:R O:R regions reason\")\n"
    "  --to O:R        stop before the first frame at or after O:R\n"
    "  --limit N       flashes a second allowed (default 3)\n"
    "  --series FILE   write every frame's thirteen means as CSV\n"
    "  --rate HZ       the song's mixing rate (default 44100)\n"
    "  -h, --help      this text\n"
    "Exit status: 0 no region over the limit outside the allowed stretches, 1 over it (or\n"
    "failed), 2 bad options.\n";

// Both the rate the demo runs at and the window length in frames, which is what makes one window
// one second.
constexpr int kFps = 60;

// `to` counts only while hasTo is set; an empty path turns its feature off.
struct Options {
  std::string allowPath, seriesPath;
  bool hasTo = false;
  MusicPos to;
  int limit = 3;
  int rate = 44100;
};

// Help is tested first because it alone takes no value; it exits the process from here. Any other
// argument standing last is an error, worded by whether its name is known. A repeated option
// overwrites the earlier value.
int ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    }
    if (i + 1 >= argc) {
      error = arg == "--allow" || arg == "--to" || arg == "--limit" || arg == "--series" ||
                      arg == "--rate"
                  ? arg + " needs a value"
                  : "unknown option \"" + arg + "\"";
      return 0;
    }
    const std::string value = argv[++i];
    char* end = nullptr;
    if (arg == "--allow") {
      o.allowPath = value;
    } else if (arg == "--series") {
      o.seriesPath = value;
    } else if (arg == "--to") {
      if (!ParseMusicPos(value, o.to)) {
        error = "--to: \"" + value + "\" is not O:R";
        return 0;
      }
      o.hasTo = true;
    } else if (arg == "--limit" || arg == "--rate") {
      const long v = std::strtol(value.c_str(), &end, 10);
      // With a limit of 0 a single flash already goes over, since spans need more than `limit`
      // flashes.
      const long lo = arg == "--limit" ? 0 : 8000, hi = arg == "--limit" ? 30 : 192000;
      // The empty value needs its own test: strtol would give 0 with `end` at the terminator,
      // which --limit would accept. Trailing text such as "3x" leaves `end` on the 'x', and an
      // overflowing number is clamped by strtol to a value outside the range.
      if (value.empty() || *end != '\0' || v < lo || v > hi) {
        error = arg + ": \"" + value + "\" is not a number from " + std::to_string(lo) + " to " +
                std::to_string(hi);
        return 0;
      }
      (arg == "--limit" ? o.limit : o.rate) = static_cast<int>(v);
    } else {
      error = "unknown option \"" + arg + "\"";
      return 0;
    }
  }
  return 1;
}

int ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return 1;
}

// First frame at or after `pos`, or the frame count when the run never got there.
int FrameAt(const std::vector<MusicPos>& positions, MusicPos pos) {
  // The frame count returned for an unreached position suits both uses: as a stretch's end it
  // covers everything to the last frame, as its start it lies past every transition, so that entry
  // allows nothing.
  for (size_t n = 0; n < positions.size(); ++n) {
    if (positions[n] >= pos) return static_cast<int>(n);
  }
  return static_cast<int>(positions.size());
}

// Both ends are inclusive and must be frames that were stored, as they index `positions` directly.
std::string Where(const std::vector<MusicPos>& positions, int first, int last) {
  char text[96];
  std::snprintf(text, sizeof text, "frames %5d-%5d  %s-%s", first, last,
                FormatMusicPos(positions[first]).c_str(), FormatMusicPos(positions[last]).c_str());
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::string error;
  if (!ParseOptions(argc, argv, o, error)) {
    std::fprintf(stderr, "flashcheck: %s\n\n%s", error.c_str(), kUsage);
    return 2;
  }
  std::vector<AllowEntry> allowed;
  if (!o.allowPath.empty()) {
    std::string text;
    if (!ReadFile(o.allowPath, text)) {
      std::fprintf(stderr, "flashcheck: cannot read \"%s\"\n", o.allowPath.c_str());
      return 1;
    }
    if (!ParseAllowList(text, allowed, error)) {
      std::fprintf(stderr, "flashcheck: %s: %s\n", o.allowPath.c_str(), error.c_str());
      return 1;
    }
  }
  FILE* series = nullptr;
  if (!o.seriesPath.empty()) {
    series = std::fopen(o.seriesPath.c_str(), "w");
    if (!series) {
      std::fprintf(stderr, "flashcheck: cannot write \"%s\"\n", o.seriesPath.c_str());
      return 1;
    }
    std::fputs("frame,order,row", series);
    for (int r = 0; r < kFlashRegions; ++r) std::fprintf(series, ",%s", FlashRegionName(r));
    std::fputc('\n', series);
  }

  const std::string song = UseAssetFolders(argv[0], "flashcheck");
  HeadlessDemo demo(kFps, o.rate);
  if (!demo.Start(song.c_str(), nullptr, error)) {
    std::fprintf(stderr, "flashcheck: %s\n", error.c_str());
    return 1;
  }
  std::vector<double> luminance[kFlashRegions];
  std::vector<MusicPos> positions;
  while (demo.Running()) {
    demo.Step();
    // Tested after the step, so the first frame at or after --to has been run but is neither
    // measured nor stored.
    if (o.hasTo && demo.Position() >= o.to) break;
    double means[kFlashRegions];
    RegionLuminance(demo.Pixels(), means);
    positions.push_back(demo.Position());
    for (int r = 0; r < kFlashRegions; ++r) luminance[r].push_back(means[r]);
    if (series) {
      std::fprintf(series, "%d,%d,%d", demo.Frame() - 1, demo.Position().order, demo.Position().row);
      for (double m : means) std::fprintf(series, ",%.5f", m);
      std::fputc('\n', series);
    }
  }
  demo.Finish();
  // Buffered output may reach the disk only in fclose, so its result has to be checked too.
  if (series && std::fclose(series) != 0) {
    std::fprintf(stderr, "flashcheck: cannot write \"%s\"\n", o.seriesPath.c_str());
    return 1;
  }
  if (demo.Message()) {
    std::fprintf(stderr, "flashcheck: the demo stopped: %s\n", demo.Message());
    return 1;
  }
  // Also guarantees that front() and back() below have an element to return.
  if (positions.size() < size_t(kFps)) {
    std::fprintf(stderr, "flashcheck: only %zu frames ran; a second is needed\n", positions.size());
    return 1;
  }

  const int frames = static_cast<int>(positions.size());
  std::printf("flashcheck: %d frames (%s-%s); more than %d flashes in %d frames go over\n", frames,
              FormatMusicPos(positions.front()).c_str(), FormatMusicPos(positions.back()).c_str(),
              o.limit, kFps);
  std::printf("%-13s %9s  %s\n", "region", "flashes/s", "worst second (its transitions)");
  std::vector<Transition> transitions[kFlashRegions];
  for (int r = 0; r < kFlashRegions; ++r) {
    transitions[r] = FindTransitions(luminance[r]);
    const FlashWindow worst = WorstWindow(transitions[r], kFps);
    std::printf("%-13s %9d  %s\n", FlashRegionName(r), worst.flashes,
                worst.flashes > 0 ? Where(positions, worst.firstEnd, worst.lastEnd).c_str() : "-");
  }

  // Over the limit: every stretch, with the allow-list's verdict.
  int outside = 0;
  bool header = false;
  for (int r = 0; r < kFlashRegions; ++r) {
    std::vector<Transition> kept;
    for (const Transition& t : transitions[r]) {
      bool inAllowed = false;
      for (const AllowEntry& e : allowed) {
        // Only the end frame decides, and the stretch is half open: with frames 600 to 720, a
        // transition from 590 to 605 is left out, and one ending at 720 is kept.
        inAllowed = inAllowed || (e.regions[r] && t.end >= FrameAt(positions, e.from) &&
                                  t.end < FrameAt(positions, e.to));
      }
      if (!inAllowed) kept.push_back(t);
    }
    const std::vector<FrameSpan> over = SpansOver(transitions[r], kFps, o.limit);
    const std::vector<FrameSpan> bad = SpansOver(kept, kFps, o.limit);
    for (const FrameSpan& s : over) {
      if (!header) std::printf("over %d a second:\n", o.limit), header = true;
      bool isBad = false;
      // Spans include both ends, so 100-150 and 150-170 overlap through frame 150.
      for (const FrameSpan& b : bad) isBad = isBad || (b.first <= s.last && b.last >= s.first);
      std::string verdict = "NOT ALLOWED";
      for (const AllowEntry& e : allowed) {
        // A bad stretch skips every entry and keeps "NOT ALLOWED". Otherwise the first entry in
        // file order that covers this region and touches the span gives the reason. The entry's
        // end is exclusive, hence <= against the span's first frame.
        if (isBad || !e.regions[r] || FrameAt(positions, e.from) > s.last ||
            FrameAt(positions, e.to) <= s.first) {
          continue;
        }
        verdict = "allowed: " + e.reason;
        break;
      }
      verdict = o.allowPath.empty() ? "" : "  " + verdict;
      std::printf("  %-13s %2d/s  %s%s\n", FlashRegionName(r), s.flashes,
                  Where(positions, s.first, s.last).c_str(), verdict.c_str());
    }
    // Leaving transitions out can pair their neighbours anew: a stretch over the limit that
    // only the check sees.
    for (const FrameSpan& b : bad) {
      // Counts the spans left after the allow-list, not the lines printed: one long stretch whose
      // allowed middle splits it into two spans still over the limit prints one line but adds 2.
      ++outside;
      bool shown = false;
      for (const FrameSpan& s : over) shown = shown || (b.first <= s.last && b.last >= s.first);
      if (shown) continue;
      std::printf("  %-13s %2d/s  %s  NOT ALLOWED\n", FlashRegionName(r), b.flashes,
                  Where(positions, b.first, b.last).c_str());
    }
  }
  // Without an allow-list `kept` holds every transition, so any stretch over the limit gives exit
  // status 1.
  if (outside == 0) {
    std::printf("flashcheck: no region over %d flashes a second%s\n", o.limit,
                o.allowPath.empty() ? "" : " outside the allowed stretches");
    return 0;
  }
  std::printf("flashcheck: %d stretch%s over %d flashes a second%s\n", outside,
              outside == 1 ? "" : "es", o.limit, o.allowPath.empty() ? "" : " outside the allow-list");
  return 1;
}
