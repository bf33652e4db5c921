// MusicPlayer on a small module written here: the song's own order and row, time from Play,
// zeros without a song; offline rendering, live on SDL's dummy audio driver and on a
// PulseAudio server of the test's own, silent on the clock, and a server that goes away.
#include "framework/music_player.h"

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/short_module.h"

namespace {

// The short module, one file per test: ctest runs the tests of this file in parallel
// processes.
std::string WriteTestModule(int restart = 0, int orderCount = 3) {
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& c : name) c = c == '/' ? '_' : c;  // a parameterised test's name has a slash
  const std::string path = ::testing::TempDir() + "/player_test_" + name + ".xm";
  EXPECT_EQ(SaveShortModule(path, restart, orderCount), 1);
  return path;
}

constexpr double kRowSeconds = kShortModuleRowSeconds;

// An offline player at `rate` playing the short module.
void PlayOffline(MusicPlayer& player, int rate, int restart = 0) {
  ASSERT_EQ(player.InitOffline(rate), 1);
  ASSERT_EQ(player.Load(WriteTestModule(restart).c_str()), 1);
  player.Play();
}

TEST(MusicPlayerOffline, OrderAndRowFollowTheRenderedSound) {
  const std::string path = WriteTestModule();
  for (int rate : {16000, 22050, 44100}) {
    SCOPED_TRACE(rate);
    MusicPlayer player;
    ASSERT_EQ(player.InitOffline(rate), 1);
    ASSERT_EQ(player.Load(path.c_str()), 1);
    EXPECT_TRUE(player.HasSong());
    std::vector<int16_t> buffer(2 * rate);
    EXPECT_EQ(player.Render(buffer.data(), 100), 0);  // nothing plays before Play
    EXPECT_EQ(player.TimeMs(), 0);

    player.Play();
    EXPECT_EQ(player.Row(), 0);
    EXPECT_EQ(player.Order(), 0);
    EXPECT_EQ(player.TimeMs(), 0);

    // Render up to the middle of each row, in pieces no larger than an audio buffer.
    int rendered = 0;
    auto renderTo = [&](double seconds) {
      const int target = static_cast<int>(seconds * rate);
      while (rendered < target) {
        const int n = std::min(1024, target - rendered);
        ASSERT_EQ(player.Render(buffer.data(), n), n);
        rendered += n;
      }
    };
    const struct {
      double rows;
      int order, row;
    } stops[] = {{0.5, 0, 0}, {1.5, 0, 1}, {3.5, 0, 3}, {4.5, 1, 0}, {7.5, 1, 3}, {9.5, 2, 1}};
    for (const auto& s : stops) {
      renderTo(s.rows * kRowSeconds);
      EXPECT_EQ(player.Order(), s.order) << s.rows << " rows";
      EXPECT_EQ(player.Row(), s.row) << s.rows << " rows";
      EXPECT_EQ(player.TimeMs(), static_cast<int>(int64_t{rendered} * 1000 / rate));
    }

    // The song plays once: after its end (and the decay of its last notes) Render yields
    // 0 frames and silence.
    std::vector<int16_t> tail(2 * 512, 7);
    int got = 1;
    for (int i = 0; got > 0 && i * 512 < 2 * rate; ++i) got = player.Render(tail.data(), 512);
    EXPECT_EQ(got, 0);
    for (int16_t v : tail) ASSERT_EQ(v, 0);
  }
}

// After its last row the song stays there: order 2, row 3 and the song's length, never the
// restart position (order 1 here), and the same after Stop.
TEST(MusicPlayerOffline, TheLastRowHoldsAfterTheEnd) {
  for (int rate : {22050, 44100}) {
    SCOPED_TRACE(rate);
    MusicPlayer player;
    PlayOffline(player, rate, 1);
    std::vector<int16_t> block(2 * 700);
    int songFrames = 0, lastOrder = 0, lastRow = 0, lastTime = 0;
    for (int i = 0; i * 700 < 3 * rate; ++i) {  // 3 s: the song lasts 1.44 s
      songFrames += player.Render(block.data(), 700);
      const int order = player.Order(), row = player.Row(), time = player.TimeMs();
      ASSERT_GE(order * 64 + row, lastOrder * 64 + lastRow) << "went back at block " << i;
      ASSERT_GE(time, lastTime);
      lastOrder = order;
      lastRow = row;
      lastTime = time;
    }
    EXPECT_EQ(lastOrder, 2);
    EXPECT_EQ(lastRow, 3);
    EXPECT_NEAR(songFrames, 12 * kRowSeconds * rate, rate * 0.005);
    EXPECT_EQ(lastTime, static_cast<int>(int64_t{songFrames} * 1000 / rate));
    player.Stop();
    EXPECT_EQ(player.Order(), 2);
    EXPECT_EQ(player.Row(), 3);
    EXPECT_EQ(player.TimeMs(), lastTime);
  }
}

// Row, order and time asked once each come from one reading, even when the song moves on
// between the questions: the first question asked again takes a new one.
TEST(MusicPlayerOffline, OneFramesQuestionsShareOneReading) {
  MusicPlayer player;
  PlayOffline(player, 22050);
  std::vector<int16_t> buffer(2 * 22050);
  const int toLastRow = static_cast<int>(3.5 * kRowSeconds * 22050);
  ASSERT_EQ(player.Render(buffer.data(), toLastRow), toLastRow);  // order 0, row 3
  EXPECT_EQ(player.Row(), 3);
  ASSERT_EQ(player.Render(buffer.data(), 22050 / 10), 22050 / 10);  // now order 1, row 0
  EXPECT_EQ(player.Order(), 0);  // the reading the row came from
  EXPECT_EQ(player.TimeMs(), toLastRow * 1000 / 22050);
  EXPECT_EQ(player.Row(), 0);  // asked again: a new reading
  EXPECT_EQ(player.Order(), 1);
}

TEST(MusicPlayerOffline, TheNoteIsAudibleAndStopSilences) {
  MusicPlayer player;
  PlayOffline(player, 22050);
  std::vector<int16_t> buffer(2 * 1024);
  ASSERT_EQ(player.Render(buffer.data(), 1024), 1024);
  int peak = 0;
  for (int16_t v : buffer) peak = std::max(peak, std::abs(int{v}));
  EXPECT_GT(peak, 1000);

  player.Stop();
  const int time = player.TimeMs();
  EXPECT_EQ(player.Render(buffer.data(), 1024), 0);
  EXPECT_EQ(player.TimeMs(), time);
}

TEST(MusicPlayerOffline, NoSongGivesZeros) {
  const std::string garbage = ::testing::TempDir() + "/not_a_module.xm";
  std::FILE* f = std::fopen(garbage.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("this is not a tracker module", f);
  std::fclose(f);

  for (const std::string& path : {std::string("music/no_such_file.xm"), garbage}) {
    MusicPlayer player;
    ASSERT_EQ(player.InitOffline(44100), 1);
    EXPECT_EQ(player.Load(path.c_str()), 0) << path;
    EXPECT_FALSE(player.HasSong());
    player.Play();
    int16_t buffer[2 * 64];
    EXPECT_EQ(player.Render(buffer, 64), 0);
    EXPECT_EQ(player.Row(), 0);
    EXPECT_EQ(player.Order(), 0);
    EXPECT_EQ(player.TimeMs(), 0);
    player.Stop();
  }
}

// The live player with SDL_AUDIODRIVER set to the parameter. "pulseaudio": a server of the
// test's own with a null sink, through which the player plays on a stream of its own;
// skipped where no server can be started. "silent": no device, the song on the clock.
class MusicPlayerLive : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (std::string(GetParam()) == "pulseaudio" && !StartServer()) {
      GTEST_SKIP() << "no PulseAudio server could be started here";
    }
    setenv("SDL_AUDIODRIVER", Silent() ? "dummy" : GetParam(), 1);
  }

  bool Silent() const { return std::string(GetParam()) == "silent"; }
  int Init(MusicPlayer& player, int rate) {
    return Silent() ? player.InitSilent(rate) : player.Init(rate);
  }

  void TearDown() override {
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
    unsetenv("PULSE_SERVER");
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  bool StartServer() {
    char dir[] = "/tmp/player_pulse_XXXXXX";
    if (mkdtemp(dir) == nullptr) return false;
    dir_ = dir;
    const std::string socket = dir_ + "/native";
    const std::string load = "--load=module-native-protocol-unix socket=" + socket + " auth-anonymous=1";
    server_ = fork();
    if (server_ == 0) {
      setenv("HOME", dir, 1);
      setenv("XDG_RUNTIME_DIR", dir, 1);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
             "--use-pid-file=no", "--load=module-null-sink sink_name=test", load.c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    if (server_ < 0) return false;
    setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    for (int i = 0; i < 200; ++i) {
      if (access(socket.c_str(), F_OK) == 0) return true;
      if (waitpid(server_, nullptr, WNOHANG) == server_) {
        server_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }

  pid_t server_ = -1;
  std::string dir_;
};

// 1 when a thread of this process is named `name`.
bool HasThread(const std::string& name) {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::FILE* f = std::fopen((task.path() / "comm").c_str(), "r");
    if (f == nullptr) continue;
    char comm[32] = {};
    const bool same = std::fgets(comm, sizeof comm, f) != nullptr && name + "\n" == comm;
    std::fclose(f);
    if (same) return true;
  }
  return false;
}

TEST_P(MusicPlayerLive, PositionAdvancesOnTheAudioThread) {
  MusicPlayer player;
  ASSERT_EQ(Init(player, 22050), 1) << SDL_GetError();
  // On PulseAudio the player's own stream, not SDL's driver, plays.
  if (std::string(GetParam()) == "pulseaudio") {
    EXPECT_TRUE(HasThread("audio"));
  }
  ASSERT_EQ(player.Load(WriteTestModule().c_str()), 1);
  EXPECT_EQ(player.TimeMs(), 0);
  player.Play();
  EXPECT_LT(player.TimeMs(), 100);  // counts from Play

  // Poll as the frame loop does until the second row is heard (deadline, not a timing test).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int lastTime = 0;
  bool monotonic = true;
  while (player.Row() < 2 && player.Order() == 0 && std::chrono::steady_clock::now() < deadline) {
    const int t = player.TimeMs();
    monotonic = monotonic && t >= lastTime;
    lastTime = t;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(player.Row() >= 2 || player.Order() > 0);
  EXPECT_TRUE(monotonic);
  EXPECT_GE(player.TimeMs(), static_cast<int>(2 * kRowSeconds * 1000) - 50);
  player.Stop();
}

// Live to the song's end: the position heard only moves forward, and stays at the last row
// and the song's length (1.44 s) once the song is over, restart position 1 or not.
TEST_P(MusicPlayerLive, TheLastRowHoldsAfterTheEnd) {
  MusicPlayer player;
  ASSERT_EQ(Init(player, 22050), 1) << SDL_GetError();
  ASSERT_EQ(player.Load(WriteTestModule(1).c_str()), 1);
  player.Play();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(6);
  int last = 0, lastTime = 0, wentBack = 0;
  auto heldSince = std::chrono::steady_clock::now();
  // Until the time has stood still for 0.3 s past the song's length.
  while (std::chrono::steady_clock::now() < deadline) {
    const int at = player.Order() * 4 + player.Row();
    const int time = player.TimeMs();
    wentBack += at < last || time < lastTime;
    if (time != lastTime || time < 1400) heldSince = std::chrono::steady_clock::now();
    last = at;
    lastTime = time;
    if (std::chrono::steady_clock::now() - heldSince > std::chrono::milliseconds(300)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(wentBack, 0);
  EXPECT_EQ(player.Order(), 2);
  EXPECT_EQ(player.Row(), 3);
  EXPECT_EQ(player.TimeMs(), 1440);
  player.Stop();
  EXPECT_EQ(player.TimeMs(), 1440);
}

// The server is killed while the song plays: the player says so and the song goes on from
// where it was heard, on the clock, to its end.
TEST_P(MusicPlayerLive, TheSongGoesOnWhenTheServerGoesAway) {
  if (std::string(GetParam()) != "pulseaudio") GTEST_SKIP() << "needs a server to kill";
  MusicPlayer player;
  ASSERT_EQ(player.Init(22050), 1);
  ASSERT_EQ(player.Load(WriteTestModule().c_str()), 1);
  player.Play();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(6);
  while (player.TimeMs() < 300 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const int before = player.TimeMs();
  ASSERT_GE(before, 300);
  kill(server_, SIGKILL);
  waitpid(server_, nullptr, 0);
  server_ = -1;
  int last = before;
  bool wentBack = false;
  while (player.TimeMs() < 1440 && std::chrono::steady_clock::now() < deadline) {
    const int t = player.TimeMs();
    wentBack = wentBack || t < last;
    last = t;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(player.DeviceLost());
  EXPECT_FALSE(wentBack);
  EXPECT_EQ(player.TimeMs(), 1440);
  EXPECT_EQ(player.Order(), 2);
  EXPECT_EQ(player.Row(), 3);
}

// The server is killed, and a new one starts: after the silent stretch the song plays on
// through the new server, from where the clock had taken it.
TEST_P(MusicPlayerLive, TheSongGoesBackToAServerThatReturns) {
  if (std::string(GetParam()) != "pulseaudio") GTEST_SKIP() << "needs a server to restart";
  MusicPlayer player;
  ASSERT_EQ(player.Init(22050), 1);
  ASSERT_EQ(player.Load(WriteTestModule(0, 60).c_str()), 1);  // 28.8 s
  player.Play();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int last = 0;
  bool wentBack = false;
  auto poll = [&](auto until) {
    while (!until() && std::chrono::steady_clock::now() < deadline) {
      const int t = player.TimeMs();
      wentBack = wentBack || t < last;
      last = t;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  poll([&] { return player.TimeMs() >= 300; });
  kill(server_, SIGKILL);
  waitpid(server_, nullptr, 0);
  server_ = -1;
  std::filesystem::remove_all(dir_);
  poll([&] { return player.DeviceLost(); });
  ASSERT_TRUE(player.DeviceLost());
  ASSERT_TRUE(StartServer());
  poll([&] { return !player.DeviceLost(); });
  EXPECT_FALSE(player.DeviceLost());
  EXPECT_TRUE(HasThread("audio"));
  const int back = player.TimeMs();
  poll([&] { return player.TimeMs() >= back + 300; });
  EXPECT_GE(player.TimeMs(), back + 300);
  EXPECT_FALSE(wentBack);
  player.Stop();
}

// No device to open: Init fails at once and leaves the player to play on the clock, which
// keeps its pace while the player looks for a server again (every 2 s) and finds none.
TEST(MusicPlayerNoDevice, InitFailsAndTheSongRunsOnTheClock) {
  setenv("PULSE_SERVER", "unix:/nonexistent/tessarin-test.sock", 1);
  setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
  MusicPlayer player;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(player.Init(22050), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  ASSERT_EQ(player.InitSilent(22050, true), 1);
  ASSERT_EQ(player.Load(WriteTestModule(0, 60).c_str()), 1);
  player.Play();
  const auto played = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_GE(player.TimeMs(), 300);
  EXPECT_LT(player.TimeMs(), 1000);
  EXPECT_GE(player.Row(), 2);
  while (std::chrono::steady_clock::now() - played < std::chrono::milliseconds(2600)) {
    player.TimeMs();  // readings, as frames make them: the retry comes with one
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_GE(player.TimeMs(), 2600);
  EXPECT_LT(player.TimeMs(), 3400);
  EXPECT_TRUE(player.DeviceLost());
  unsetenv("PULSE_SERVER");
}

INSTANTIATE_TEST_SUITE_P(Drivers, MusicPlayerLive, ::testing::Values("dummy", "pulseaudio", "silent"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
