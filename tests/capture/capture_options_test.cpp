// The capture's command line and its lockstep arithmetic, without running the demo.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "demo/lockstep.h"
#include "tests/support/short_module.h"
#include "tools/capture/capture_options.h"

namespace {

int Parse(std::vector<const char*> args, CaptureOptions& options, std::string& error) {
  args.insert(args.begin(), "capture");
  return ParseCaptureOptions(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(CaptureOptions, ReadsEveryOption) {
  CaptureOptions o;
  std::string error;
  ASSERT_EQ(Parse({"--from", "2:08", "--to=5:56", "--fps", "50", "--rate=22050", "--scale", "3",
                   "--crf", "23", "-o", "out.mp4", "--format", "png", "--log", "sync.txt", "-q"},
                  o, error),
            1)
      << error;
  EXPECT_TRUE(o.hasFrom && o.hasTo);
  EXPECT_TRUE((o.from == MusicPos{2, 8}) && (o.to == MusicPos{5, 56}));
  EXPECT_EQ(o.fps, 50);
  EXPECT_EQ(o.rate, 22050);
  EXPECT_EQ(o.scale, 3);
  EXPECT_EQ(o.crf, 23);
  EXPECT_EQ(o.output, "out.mp4");
  EXPECT_EQ(o.format, OutputFormat::kPng);
  EXPECT_EQ(o.logPath, "sync.txt");
  EXPECT_TRUE(o.quiet);

  CaptureOptions s;
  ASSERT_EQ(Parse({"--stills", "0:0,17:63,2:4"}, s, error), 1) << error;
  ASSERT_EQ(s.stills.size(), 3u);
  EXPECT_TRUE((s.stills[1] == MusicPos{17, 63}));
  EXPECT_EQ(s.fps, 60);  // defaults
  EXPECT_EQ(s.rate, 44100);
  EXPECT_EQ(s.scale, 1);
  EXPECT_EQ(s.preset, std::string(kDefaultPreset));

  // --upload sets the rate, the format and its own CRF and preset, which --crf and --preset
  // still override.
  CaptureOptions u;
  ASSERT_EQ(Parse({"--upload", "--frames", "60"}, u, error), 1) << error;
  EXPECT_TRUE(u.upload);
  EXPECT_EQ(u.format, OutputFormat::kMp4);
  EXPECT_EQ(u.crf, kUploadCrf);
  EXPECT_EQ(u.preset, std::string(kUploadPreset));
  ASSERT_EQ(Parse({"--upload", "--crf", "20", "--preset=slow", "--fps", "60"}, u, error), 1);
  EXPECT_EQ(u.crf, 20);
  EXPECT_EQ(u.preset, "slow");
}

TEST(CaptureOptions, RejectsBadValuesAndRanges) {
  const std::vector<std::vector<const char*>> bad = {
      {"--from", "5:0", "--to", "2:0"},    // backwards
      {"--from", "2:0", "--to", "2:0"},    // empty
      {"--from", "1:300"},                 // row out of range
      {"--from", "1"},                     // no row
      {"--from", "-1:0"},                  // sign
      {"--to", "2:0x"},                    // trailing characters
      {"--frames", "0"},
      {"--to", "2:0", "--frames", "5"},    // two ends
      {"--stills", "1:0", "--from", "0:0"},
      {"--stills", "1:0,"},                // empty list item
      {"--stills", "1:0", "--format", "mp4"},
      {"--scale", "0"},
      {"--crf", "52"},
      {"--fps", "60.5"},
      {"--rate", "100"},
      {"--format", "avi"},
      {"--fps"},                           // missing value
      {"--preset", "fastest"},
      {"--upload", "--scale", "3"},        // --upload sets the size
      {"--upload", "--fps", "30"},
      {"--upload", "--format", "png"},
      {"--upload", "--stills", "1:0"},
      {"--bogus"},
  };
  for (const auto& args : bad) {
    CaptureOptions o;
    std::string error;
    std::string line;
    for (const char* a : args) line += std::string(a) + " ";
    EXPECT_EQ(Parse(args, o, error), 0) << line;
    EXPECT_FALSE(error.empty()) << line;
  }
}

// Frame spans tile the audio exactly: over any whole second the counts add up to the rate,
// each frame has rate / fps samples or one more, and the clock never runs ahead of the
// frame's own start.
TEST(Lockstep, SpansTileTheSongAndTheClockFollowsTheFrames) {
  const int cases[][2] = {{44100, 60}, {22050, 60}, {16000, 60}, {44100, 7}, {48000, 30}};
  for (const auto& c : cases) {
    const int rate = c[0], fps = c[1];
    int64_t sum = 0;
    for (int n = 0; n < 3 * fps; ++n) {
      const int count = FrameSampleCount(n, rate, fps);
      EXPECT_TRUE(count == rate / fps || count == rate / fps + 1) << rate << "/" << fps;
      EXPECT_EQ(FrameSampleStart(n, rate, fps), sum);
      sum += count;
    }
    EXPECT_EQ(sum, 3 * rate) << rate << "/" << fps;
  }
  EXPECT_EQ(FrameMilliseconds(0, 60), 0u);
  EXPECT_EQ(FrameMilliseconds(1, 60), 16u);   // 16.67 rounds down
  EXPECT_EQ(FrameMilliseconds(60, 60), 1000u);
  EXPECT_EQ(FrameMilliseconds(179, 60), 2983u);
  // Far into a run the products stay exact (no 32-bit overflow of n * rate).
  EXPECT_EQ(FrameSampleStart(1000000, 44100, 60), 735000000);
}

// The short module's rows last 0.12 s: 882-sample ticks at 44 100 Hz, so at 50 fps every
// sixth frame starts exactly on a row's first sample. Each frame must be drawn at the row
// playing at its first sample: row k from the first frame whose span starts at or after
// k * 0.12 s, there included.
TEST(Lockstep, AFrameSeesTheRowPlayingAtItsFirstSample) {
  const std::string path = ::testing::TempDir() + "/lockstep_rows.xm";
  ASSERT_EQ(SaveShortModule(path), 1);
  const int cases[][2] = {{44100, 50}, {48000, 50}, {8000, 50}, {44100, 60}, {22050, 7}};
  for (const auto& c : cases) {
    const int rate = c[0], fps = c[1];
    SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(fps) + " fps");
    const int64_t rowSamples = rate * 12 / 100;
    const int64_t songSamples = 12 * rowSamples;
    SongMap map;
    std::string error;
    ASSERT_EQ(BuildSongMap(path.c_str(), rate, fps, map, error), 1) << error;
    ASSERT_EQ(map.Frames(), (songSamples * fps + rate - 1) / rate);  // frames holding song
    for (int n = 0; n < map.Frames(); ++n) {
      const int row = static_cast<int>(FrameSampleStart(n, rate, fps) / rowSamples);
      const MusicPos want{row / 4, row % 4};  // orders 0, 1, 0 of 4 rows
      ASSERT_EQ(map.positions[n], want) << "frame " << n << " is at "
                                        << FormatMusicPos(map.positions[n]);
    }
  }

  // The song handed out in spans: the clock reads each span's start, the spans hold the
  // whole song and silence after it.
  ModuleRenderer renderer;
  ASSERT_EQ(renderer.Load(path.c_str(), 0), 1);
  LockstepSong song(renderer);
  song.Play(44100);
  std::vector<int16_t> span(2 * 1000);
  int64_t start = 0, songFrames = 0;
  bool soundAfterEnd = false;
  for (int n = 0; n < 80; ++n) {
    EXPECT_EQ(song.TimeMs(), std::min<int64_t>(start, 63504) * 1000 / 44100) << n;
    const int count = FrameSampleCount(n, 44100, 50);
    const int got = song.Render(span.data(), count);
    for (int i = 2 * got; i < 2 * count; ++i) soundAfterEnd = soundAfterEnd || span[i] != 0;
    songFrames += got;
    start += count;
  }
  EXPECT_EQ(songFrames, 63504);  // 1.44 s
  EXPECT_FALSE(soundAfterEnd);
  EXPECT_EQ(FormatMusicPos({song.Order(), song.Row()}), "02:03");  // stays at the last row
}

// A song of 4 orders with 8 frames a row, 16 rows a pattern.
SongMap FakeSong() {
  SongMap map;
  for (int n = 0; n < 4 * 16 * 8; ++n) map.positions.push_back({n / 128, n / 8 % 16});
  return map;
}

TEST(Lockstep, RangesResolveToFrames) {
  const SongMap map = FakeSong();
  struct Case {
    std::vector<const char*> args;
    int first, end;
  };
  const Case cases[] = {
      {{}, 0, 512},                               // the whole song
      {{"--from", "1:0"}, 128, 512},
      {{"--from", "1:2", "--to", "2:0"}, 144, 256},
      {{"--from", "0:3", "--frames", "10"}, 24, 34},
      {{"--to", "0:1"}, 0, 8},
      {{"--from", "1:20"}, 256, 512},             // row 20 is never played: next position
      {{"--frames", "512"}, 0, 512},
  };
  for (const Case& c : cases) {
    CaptureOptions o;
    std::string error;
    ASSERT_EQ(Parse(c.args, o, error), 1) << error;
    FrameRange range;
    ASSERT_EQ(ResolveRange(map, RequestedRange(o), range, error), 1) << error;
    EXPECT_EQ(range.first, c.first) << c.args.size();
    EXPECT_EQ(range.end, c.end) << c.args.size();
  }

  const std::vector<std::vector<const char*>> bad = {
      {"--from", "4:0"},                // past the end
      {"--to", "9:0"},
      {"--from", "3:15", "--frames", "9"},  // 8 frames left
      {"--from", "1:20", "--to", "1:30"},   // both land on the same frame: empty
  };
  for (const auto& args : bad) {
    CaptureOptions o;
    std::string error;
    ASSERT_EQ(Parse(args, o, error), 1) << error;
    FrameRange range;
    EXPECT_EQ(ResolveRange(map, RequestedRange(o), range, error), 0) << args[1];
    EXPECT_FALSE(error.empty());
  }

  std::vector<int> frames;
  std::string error;
  ASSERT_EQ(ResolveStills(map, {{2, 1}, {0, 0}, {3, 15}}, frames, error), 1);
  EXPECT_EQ(frames, (std::vector<int>{264, 0, 504}));
  EXPECT_EQ(ResolveStills(map, {{0, 0}, {5, 0}}, frames, error), 0);
  EXPECT_NE(error.find("05:00"), std::string::npos) << error;
}

}  // namespace
