// The generated song and the XM writer, checked through libopenmpt and the music player.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "framework/frame_clock.h"
#include "framework/music_player.h"
#include "tools/assetgen/song.h"
#include "tools/assetgen/synth.h"
#include "tools/assetgen/xm_writer.h"

namespace {

constexpr int kRate = 44100;
constexpr int kDemoOrders = 29;  // the orders the demo plays; the song goes on after them
constexpr uint8_t kA4 = 58;  // XM note: octave * 12 + semitone + 1

void CollectLog(const char* message, void* user) {
  static_cast<std::vector<std::string>*>(user)->push_back(message);
}

// A module loaded from bytes with every libopenmpt log line collected.
struct LoadedModule {
  openmpt_module* module = nullptr;
  std::vector<std::string> log;

  explicit LoadedModule(const std::vector<uint8_t>& bytes) {
    module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), CollectLog, &log,
                                                openmpt_error_func_ignore, nullptr, nullptr, nullptr,
                                                nullptr);
  }
  ~LoadedModule() {
    if (module) openmpt_module_destroy(module);
  }
  std::string Warnings() const {
    std::string all;
    for (const std::string& line : log) all += line + "\n";
    const char* meta = openmpt_module_get_metadata(module, "warnings");
    all += meta;
    openmpt_free_string(meta);
    return all;
  }
};

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Song-wide figures from one float render of music.xm as written by WriteSong.
struct SongRender {
  std::string folder;
  std::vector<uint8_t> bytes;
  double peak = 0.0;
  double longestSilence = 0.0;        // seconds below -60 dBFS before order 28, row 62
  double seconds = 0.0;               // the whole song
  std::vector<double> rowEnergy;      // mean square per order * 64 + row
  std::vector<double> orderEnergy;    // mean square per order
  std::vector<double> secondEnergy;   // mean square per second of the song
};

SongRender* song = nullptr;

class SongTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    song = new SongRender;
    song->folder = (std::filesystem::temp_directory_path() / ("music_asset_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(song->folder);
    ASSERT_EQ(WriteSong(song->folder), 1);
    song->bytes = ReadFile(song->folder + "/music.xm");
    LoadedModule m(song->bytes);
    ASSERT_NE(m.module, nullptr);

    std::vector<double> rowSum(kDemoOrders * 64, 0.0), rowFrames(kDemoOrders * 64, 0.0);
    double secondSum = 0.0;
    long frames = 0;
    std::vector<float> left(256), right(256);
    long silentRun = 0, longest = 0;
    bool ended = false;
    for (;;) {
      const int order = openmpt_module_get_current_order(m.module);
      const int row = openmpt_module_get_current_row(m.module);
      const size_t got = openmpt_module_read_float_stereo(m.module, kRate, 256, left.data(), right.data());
      if (got == 0) break;
      ended = ended || (order == 28 && row >= 62);
      for (size_t i = 0; i < got; ++i) {
        const double level = std::fmax(std::fabs(left[i]), std::fabs(right[i]));
        song->peak = std::fmax(song->peak, level);
        secondSum += 0.5 * (left[i] * left[i] + right[i] * right[i]);
        if (++frames % kRate == 0) {
          song->secondEnergy.push_back(secondSum / kRate);
          secondSum = 0.0;
        }
        if (order >= 0 && order < kDemoOrders) {
          rowSum[order * 64 + row] += 0.5 * (left[i] * left[i] + right[i] * right[i]);
          rowFrames[order * 64 + row] += 1.0;
        }
        silentRun = level < 0.001 ? silentRun + 1 : 0;
        if (!ended) longest = std::max(longest, silentRun);
      }
    }
    song->longestSilence = static_cast<double>(longest) / kRate;
    song->seconds = static_cast<double>(frames) / kRate;
    song->rowEnergy.resize(kDemoOrders * 64);
    song->orderEnergy.assign(kDemoOrders, 0.0);
    for (int o = 0; o < kDemoOrders; ++o) {
      double sum = 0.0, frames = 0.0;
      for (int r = 0; r < 64; ++r) {
        const int k = o * 64 + r;
        song->rowEnergy[k] = rowFrames[k] > 0 ? rowSum[k] / rowFrames[k] : 0.0;
        sum += rowSum[k];
        frames += rowFrames[k];
      }
      song->orderEnergy[o] = frames > 0 ? sum / frames : 0.0;
    }
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(song->folder);
    delete song;
    song = nullptr;
  }
};

TEST_F(SongTest, LoadsCleanlyWithTheDemoLayout) {
  LoadedModule m(song->bytes);
  ASSERT_NE(m.module, nullptr);
  EXPECT_EQ(m.Warnings(), "");
  EXPECT_GE(openmpt_module_get_num_channels(m.module), 8);
  ASSERT_GE(openmpt_module_get_num_orders(m.module), kDemoOrders + 1);  // and a tail
  for (int order = 0; order < kDemoOrders; ++order) {
    const int pattern = openmpt_module_get_order_pattern(m.module, order);
    EXPECT_EQ(openmpt_module_get_pattern_num_rows(m.module, pattern), 64) << "order " << order;
  }
  const double seconds = openmpt_module_get_duration_seconds(m.module);
  EXPECT_GE(seconds, 180.0);
  EXPECT_LE(seconds, 240.0);
}

TEST_F(SongTest, NeverClipsAndNeverFallsSilent) {
  EXPECT_LT(song->peak, 1.0);
  EXPECT_GT(song->peak, 0.1);  // a song mixed far too quietly is a fault too
  EXPECT_LT(song->longestSilence, 1.0);
}

double Db(double ratio) { return 10.0 * std::log10(ratio); }

// The rows where the picture flashes white, jolts the camera or starts the zoom carry hits,
// and so does the climax's first row: each is clearly louder than its position's average.
TEST_F(SongTest, HitsFallOnFlashesAndJolts) {
  const int rows[][2] = {{10, 0},  {11, 48}, {11, 49}, {11, 52}, {11, 53}, {11, 55},
                         {11, 56}, {11, 62}, {11, 63}, {14, 0},  {18, 0},  {28, 0}};
  for (const auto& r : rows) {
    EXPECT_GT(Db(song->rowEnergy[r[0] * 64 + r[1]] / song->orderEnergy[r[0]]), 2.0)
        << "order " << r[0] << " row " << r[1];
  }
}

// The climax (orders 18-25) stands above the main theme (8-11); the breakdown (6-7) drops
// well under the groove (2-5); the second theme (12-17) rises from its first order to its
// fifth; the intro is quieter than the groove that follows it but audible from its first
// seconds; the end fades out.
TEST_F(SongTest, LoudnessFollowsTheForm) {
  auto mean = [](int from, int to) {
    double sum = 0.0;
    for (int o = from; o <= to; ++o) sum += song->orderEnergy[o];
    return sum / (to - from + 1);
  };
  EXPECT_GT(Db(mean(18, 25) / mean(8, 11)), 1.5);
  EXPECT_LT(Db(mean(6, 7) / mean(2, 5)), -6.0);
  EXPECT_GT(Db(song->orderEnergy[16] / song->orderEnergy[12]), 3.0);
  EXPECT_LT(Db(mean(0, 1) / song->orderEnergy[2]), -1.0);
  const double firstSeconds = (song->secondEnergy[0] + song->secondEnergy[1] + song->secondEnergy[2]) / 3.0;
  EXPECT_GT(Db(firstSeconds / mean(2, 27)), -10.0);
  EXPECT_LT(Db(song->rowEnergy[28 * 64 + 61] / song->orderEnergy[27]), -12.0);
}

// Every tick-timed fade the scenes start on one row completes before the row that ends it,
// with a frame to spare: 4 levels a tick from 0 (64 ticks) or 8 a tick (32 ticks), at the
// frame clock's 60 ticks a second. And the song outlasts the demo's last row, 28:62.
TEST_F(SongTest, FadesCompleteBeforeTheirRowsEnd) {
  LoadedModule m(song->bytes);
  ASSERT_NE(m.module, nullptr);
  auto at = [&](int order, int row) { return openmpt_module_set_position_order_row(m.module, order, row); };
  struct Fade {
    int order, row, endOrder, endRow, ticks;
  } fades[] = {
      {0, 2, 0, 13, 64},    // from black
      {2, 0, 2, 13, 64},    // cross-fade into scene 1
      {5, 45, 5, 56, 64},   // to white
      {5, 56, 6, 0, 64},    // scene 2 from white
      {8, 0, 8, 13, 64},    // scene 3 from white
      {10, 0, 10, 6, 32},   // flashes
      {11, 48, 11, 53, 32},
      {11, 55, 11, 61, 32},
      {12, 0, 12, 13, 64},  // cross-fade into scene 4
      {14, 0, 14, 6, 32},
      {17, 58, 17, 63, 32}, // scene 5 to white
      {17, 63, 18, 8, 64},  // scene 6 from white
      {26, 0, 26, 13, 64},  // scene 7 from white
      {28, 49, 28, 62, 64}, // to black
  };
  const double frame = 1.0 / FrameClock::kTicksPerSecond;
  for (const Fade& f : fades) {
    const double room = at(f.endOrder, f.endRow) - at(f.order, f.row);
    EXPECT_GT(room, (f.ticks + 1) * frame) << f.order << ":" << f.row << " to " << f.endOrder << ":" << f.endRow;
  }
  EXPECT_GT(song->seconds - at(28, 62), 2.0);
}

// No position repeats another: each pair differs in at least a tenth of its used cells.
TEST_F(SongTest, NoTwoPositionsAlike) {
  const XmModule module = ComposeSong();
  const int count = static_cast<int>(module.orders.size());
  for (int a = 0; a < count; ++a) {
    for (int b = a + 1; b < count; ++b) {
      const XmPattern& p = module.patterns[module.orders[a]];
      const XmPattern& q = module.patterns[module.orders[b]];
      if (p.rows != q.rows) continue;
      int used = 0, same = 0;
      for (size_t i = 0; i < p.cells.size(); ++i) {
        const XmCell& x = p.cells[i];
        const XmCell& y = q.cells[i];
        const bool empty = !x.note && !x.volume && !x.effect && !x.param && !y.note && !y.volume && !y.effect && !y.param;
        if (empty) continue;
        ++used;
        same += x.note == y.note && x.instrument == y.instrument && x.volume == y.volume && x.effect == y.effect &&
                x.param == y.param;
      }
      EXPECT_LT(same, used * 9 / 10) << "positions " << a << " and " << b;
    }
  }
}

// A sample offset of 00 does not start at the attack: the tracker repeats the channel's
// previous offset, so a drum meant at full strength would play as a ghost note.
TEST_F(SongTest, SampleOffsetsAreNeverZero) {
  const XmModule module = ComposeSong();
  for (size_t p = 0; p < module.patterns.size(); ++p) {
    const XmPattern& pattern = module.patterns[p];
    for (int row = 0; row < pattern.rows; ++row) {
      for (int ch = 0; ch < pattern.channelCount; ++ch) {
        const XmCell& c = pattern.At(row, ch);
        EXPECT_FALSE(c.effect == 0x9 && c.param == 0) << "pattern " << p << " row " << row << " channel " << ch;
      }
    }
  }
}

TEST_F(SongTest, SameBytesEveryTime) {
  EXPECT_EQ(WriteXm(ComposeSong()), song->bytes);
}

// Through the demo's own player, offline: the positions it reports cover every order with
// 64 rows each, and the song's time reaches 3 to 4 minutes.
TEST_F(SongTest, PlaysThroughTheMusicPlayer) {
  MusicPlayer player;
  ASSERT_EQ(player.InitOffline(22050), 1);
  ASSERT_EQ(player.Load((song->folder + "/music.xm").c_str()), 1);
  player.Play();
  std::vector<int16_t> buffer(2 * 1024);
  std::vector<int> maxRow(kDemoOrders, -1);
  int lastTime = 0;
  while (player.Render(buffer.data(), 1024) > 0) {
    const int order = player.Order();
    if (order >= 0 && order < kDemoOrders) maxRow[order] = std::max(maxRow[order], player.Row());
    lastTime = player.TimeMs();
  }
  for (int order = 0; order < kDemoOrders; ++order) EXPECT_EQ(maxRow[order], 63) << "order " << order;
  EXPECT_GE(lastTime, 180000);
  EXPECT_LE(lastTime, 240000);
}

// --- XM writer ---------------------------------------------------------------------------

XmSample SineSample(double toneHz, double rate, bool sixteenBit) {
  SynthSample synth;
  synth.rate = rate;
  synth.toneHz = toneHz;
  const int length = static_cast<int>(rate);  // 1 s, a whole number of cycles for whole tones
  for (int i = 0; i < length; ++i) {
    synth.data.push_back(static_cast<int16_t>(std::lround(24000.0 * std::sin(6.283185307179586 * toneHz * i / rate))));
  }
  XmSample s;
  s.name = "sine";
  s.data = synth.data;
  s.sixteenBit = sixteenBit;
  s.loop = XmLoop::kForward;
  s.loopStart = 0;
  s.loopLength = length;
  XmTuning(synth, &s.relativeNote, &s.finetune);
  return s;
}

// Two patterns of different lengths, one instrument with an envelope and one without samples.
XmModule TinyModule() {
  XmModule m;
  m.name = "tiny";
  m.channels = 2;
  m.speed = 3;
  m.bpm = 150;
  m.orders = {0, 1, 0};
  m.patterns.emplace_back(16, 2);
  m.patterns.emplace_back(32, 2);
  m.patterns[0].At(0, 0) = {kA4, 1, 0x30, 0x0C, 0x20};  // every field: stored unpacked
  m.patterns[0].At(4, 1) = {kXmKeyOff, 0, 0, 0, 0};
  m.patterns[1].At(31, 1) = {0, 0, 0, 0x0F, 0x04};
  XmInstrument tone;
  tone.name = "tone";
  tone.samples.push_back(SineSample(300.0, 22050.0, true));
  tone.volumeEnvelope.points = {{0, 64}, {10, 40}, {30, 20}};
  tone.volumeEnvelope.sustain = 1;
  tone.fadeout = 0x400;
  m.instruments.push_back(tone);
  XmInstrument empty;
  empty.name = "empty";
  m.instruments.push_back(empty);
  return m;
}

std::string Command(openmpt_module* m, int pattern, int row, int channel, int command) {
  const char* text = openmpt_module_format_pattern_row_channel_command(m, pattern, row, channel, command);
  std::string s = text;
  openmpt_free_string(text);
  return s;
}

TEST(XmWriterTest, TinyModuleRoundTrips) {
  const std::vector<uint8_t> bytes = WriteXm(TinyModule());
  ASSERT_FALSE(bytes.empty());
  LoadedModule m(bytes);
  ASSERT_NE(m.module, nullptr);
  EXPECT_EQ(m.Warnings(), "");
  EXPECT_EQ(openmpt_module_get_num_channels(m.module), 2);
  ASSERT_EQ(openmpt_module_get_num_orders(m.module), 3);
  EXPECT_EQ(openmpt_module_get_order_pattern(m.module, 2), 0);
  EXPECT_EQ(openmpt_module_get_pattern_num_rows(m.module, 0), 16);
  EXPECT_EQ(openmpt_module_get_pattern_num_rows(m.module, 1), 32);
  EXPECT_EQ(openmpt_module_get_num_instruments(m.module), 2);
  EXPECT_EQ(openmpt_module_get_num_samples(m.module), 1);
  const char* name = openmpt_module_get_instrument_name(m.module, 0);
  EXPECT_STREQ(name, "tone");
  openmpt_free_string(name);

  const int note = openmpt_module_get_pattern_row_channel_command(m.module, 0, 0, 0, OPENMPT_MODULE_COMMAND_NOTE);
  EXPECT_GT(note, 0);
  EXPECT_EQ(openmpt_module_get_pattern_row_channel_command(m.module, 0, 1, 0, OPENMPT_MODULE_COMMAND_NOTE), 0);
  EXPECT_EQ(openmpt_module_get_pattern_row_channel_command(m.module, 0, 0, 0, OPENMPT_MODULE_COMMAND_INSTRUMENT), 1);
  EXPECT_EQ(openmpt_module_get_pattern_row_channel_command(m.module, 0, 0, 0, OPENMPT_MODULE_COMMAND_VOLUME), 0x20);
  EXPECT_EQ(openmpt_module_get_pattern_row_channel_command(m.module, 0, 0, 0, OPENMPT_MODULE_COMMAND_PARAMETER), 0x20);
  EXPECT_EQ(Command(m.module, 0, 4, 1, OPENMPT_MODULE_COMMAND_NOTE), "===");
  EXPECT_EQ(openmpt_module_get_pattern_row_channel_command(m.module, 1, 31, 1, OPENMPT_MODULE_COMMAND_PARAMETER), 4);
  // Rows of 3 ticks of 2.5 / 150 s, until the F04 on the last row of pattern 1 makes them
  // 4 ticks: 47 rows of 0.05 s and 17 of 0.0667 s.
  EXPECT_NEAR(openmpt_module_get_duration_seconds(m.module), 47 * 0.05 + 17 * 0.2 / 3.0, 0.001);
}

// A played A-4 must sound at 440 Hz whatever the sample's rate and tone: this holds only when
// the tuning, the signed header bytes and the delta-coded data are all right.
TEST(XmWriterTest, NotesSoundAtTheirPitch) {
  struct Case {
    double tone, rate;
    bool sixteenBit;
  };
  const Case cases[] = {{300.0, 22050.0, true}, {300.0, 22050.0, false}, {131.0, 44100.0, true}, {880.0, 16000.0, false}};
  for (const Case& c : cases) {
    XmModule m = TinyModule();
    m.orders = {0};
    m.instruments[0].samples[0] = SineSample(c.tone, c.rate, c.sixteenBit);
    m.instruments[0].volumeEnvelope = XmEnvelope();
    LoadedModule loaded(WriteXm(m));
    ASSERT_NE(loaded.module, nullptr);
    std::vector<float> left(kRate / 2), right(kRate / 2);
    ASSERT_EQ(openmpt_module_read_float_stereo(loaded.module, kRate, left.size(), left.data(), right.data()), left.size());
    int crossings = 0;
    const int from = kRate / 10, to = kRate / 10 + kRate / 4;  // 0.25 s past the attack
    for (int i = from; i < to; ++i) crossings += left[i - 1] < 0.0f && left[i] >= 0.0f;
    EXPECT_NEAR(crossings * 4.0, 440.0, 8.0) << c.tone << " Hz at " << c.rate << (c.sixteenBit ? " 16-bit" : " 8-bit");
  }
}

// The extended commands the song uses, as libopenmpt plays them from the written file: at
// speed 6 and 125 BPM a tick is 882 frames. Each case renders one channel of a sine without
// an envelope and reads the level of each tick (its middle, clear of volume ramps) or the
// pitch over four rows.
TEST(XmWriterTest, ExtendedCommandsActOnTheirTicks) {
  constexpr int kTick = 882, kRow = 6 * kTick;
  struct Render {
    std::vector<float> left;
    double Level(int tick) const {  // RMS of the tick's middle
      double sum = 0.0;
      for (int i = tick * kTick + 150; i < (tick + 1) * kTick - 150; ++i) sum += double(left[i]) * left[i];
      return std::sqrt(sum / (kTick - 300));
    }
    int Crossings(int row0, int row1) const {
      int n = 0;
      for (int i = row0 * kRow + 1; i < row1 * kRow; ++i) n += left[i - 1] < 0.0f && left[i] >= 0.0f;
      return n;
    }
  };
  auto extended = [](XmModule& m, int row, int param) {
    m.patterns[0].At(row, 0).effect = 0xE;
    m.patterns[0].At(row, 0).param = static_cast<uint8_t>(param);
  };
  auto render = [&](const std::function<void(XmModule&)>& setUp) {
    XmModule m = TinyModule();
    m.channels = 1;
    m.speed = 6;
    m.bpm = 125;
    m.orders = {0};
    m.patterns.assign(1, XmPattern(8, 1));
    m.instruments.resize(1);
    m.instruments[0].volumeEnvelope = XmEnvelope();
    m.instruments[0].fadeout = 0;
    m.patterns[0].At(0, 0) = {kA4, 1, 0x10 + 32, 0, 0};
    setUp(m);
    LoadedModule loaded(WriteXm(m));
    Render r;
    r.left.resize(8 * kRow);
    std::vector<float> right(r.left.size());
    if (loaded.module) openmpt_module_read_float_stereo(loaded.module, kRate, r.left.size(), r.left.data(), right.data());
    return r;
  };
  const double full = render([](XmModule&) {}).Level(3);
  ASSERT_GT(full, 0.01);

  const Render delay = render([&](XmModule& m) { extended(m, 0, 0xD3); });
  EXPECT_LT(delay.Level(2), full * 0.05) << "ED3: nothing before tick 3";
  EXPECT_NEAR(delay.Level(4), full, full * 0.05) << "ED3: the note from tick 3";

  const Render cut = render([&](XmModule& m) { extended(m, 0, 0xC2); });
  EXPECT_NEAR(cut.Level(1), full, full * 0.05) << "EC2: the note until tick 2";
  EXPECT_LT(cut.Level(3), full * 0.05) << "EC2: silence from tick 2";

  // A one-shot sample two ticks long: only the retrigger at tick 3 sounds it again.
  const Render retrigger = render([&](XmModule& m) {
    XmSample& s = m.instruments[0].samples[0];
    s.loop = XmLoop::kNone;
    s.loopLength = 0;
    s.data.resize(s.data.size() / 25);  // 40 ms of data, over within tick 1 at the played pitch
    extended(m, 0, 0x93);
  });
  EXPECT_LT(retrigger.Level(2), full * 0.05) << "E93: the sample has ended";
  EXPECT_NEAR(retrigger.Level(3), full, full * 0.1) << "E93: and starts again at tick 3";

  struct Slide {
    int param;
    double level, pitch;  // row 4 on over rows 0-3
  };
  for (const Slide& c : {Slide{0xA8, 40.0 / 32, 1.0}, Slide{0xB8, 24.0 / 32, 1.0},
                         Slide{0x1F, 1.0, std::pow(2.0, 15.0 / 192)}, Slide{0x2F, 1.0, std::pow(2.0, -15.0 / 192)}}) {
    const Render r = render([&](XmModule& m) { extended(m, 4, c.param); });
    EXPECT_NEAR(r.Level(4 * 6 + 3) / r.Level(3), c.level, 0.03) << std::hex << "E" << c.param;
    EXPECT_NEAR(double(r.Crossings(4, 8)) / r.Crossings(0, 4), c.pitch, 0.012) << std::hex << "E" << c.param;
  }
}

TEST(XmWriterTest, RejectsModulesOutsideTheFormat) {
  struct Case {
    const char* what;
    void (*breakIt)(XmModule&);
  };
  const Case cases[] = {
      {"no orders", [](XmModule& m) { m.orders.clear(); }},
      {"order names a missing pattern", [](XmModule& m) { m.orders.push_back(2); }},
      {"33 channels", [](XmModule& m) { m.channels = 33; }},
      {"pattern cells do not match the channels", [](XmModule& m) { m.patterns[1].cells.pop_back(); }},
      {"note above key off", [](XmModule& m) { m.patterns[0].At(2, 0).note = 98; }},
      {"13 envelope points", [](XmModule& m) { m.instruments[0].volumeEnvelope.points.resize(13); }},
      {"sustain past the points", [](XmModule& m) { m.instruments[0].volumeEnvelope.sustain = 3; }},
      {"loop past the data", [](XmModule& m) { m.instruments[0].samples[0].loopLength += 1; }},
      {"note maps to a missing sample", [](XmModule& m) { m.instruments[0].noteSample[40] = 1; }},
      {"BPM 31", [](XmModule& m) { m.bpm = 31; }},
  };
  for (const Case& c : cases) {
    XmModule m = TinyModule();
    c.breakIt(m);
    EXPECT_TRUE(WriteXm(m).empty()) << c.what;
  }
  EXPECT_EQ(SaveXm(TinyModule(), "/nonexistent-folder/tiny.xm"), 0);
}

}  // namespace
