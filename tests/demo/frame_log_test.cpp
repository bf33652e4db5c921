// The frame log: each frame stamped once it was presented, and the lines written in batches,
// not per frame.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "demo/demo_application.h"
#include "tests/demo/demo_test_support.h"

namespace {

// Lines of `file` from its start.
std::vector<std::string> LinesOf(FILE* file) {
  std::vector<std::string> lines;
  rewind(file);
  char line[128];
  while (fgets(line, sizeof line, file) != nullptr) lines.emplace_back(line);
  return lines;
}

// A presenter whose Present takes `presentMs`, as a paced one waits for its slot.
class SlowPresenter final : public FramePresenter {
 public:
  int Open(void*) override { return 1; }
  uint32_t* FrameMemory() override { return memory.data(); }
  int BeginFrame() override { return 1; }
  int EndFrame() override { return 1; }
  int Present(void*) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(presentMs));
    return 1;
  }
  int presentMs = 40;
  std::vector<uint32_t> memory = std::vector<uint32_t>(kFramePixels, 0);
};

TEST(FrameLog, EachFrameIsStampedAfterItsPresent) {
  VirtualClock clock;
  ScriptedPosition position;
  position.fixedOrder = 1;
  position.fixedRow = 7;
  StubFactory factory;
  auto app = std::make_unique<DemoApplication>();
  int windowStandIn = 0;
  app->window = &windowStandIn;
  app->musicSource = &position;
  app->factory = &factory;
  app->surface.SetPresenters(std::make_unique<SlowPresenter>(), nullptr);
  app->surface.Open(app->window);
  FILE* file = tmpfile();
  ASSERT_NE(file, nullptr);
  FrameLog log(file);
  app->frameLog = &log;
  app->running = 1;
  app->Start();
  app->Frame();
  clock.ms += 17;
  app->Frame();
  app->Finish();

  log.Flush();
  const std::vector<std::string> lines = LinesOf(file);
  ASSERT_EQ(lines.size(), 2u);
  double ms[2];
  int ticks[2];
  char at[2][8];
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(sscanf(lines[i].c_str(), "%lf %d %7s", &ms[i], &ticks[i], at[i]), 3) << lines[i];
    EXPECT_STREQ(at[i], "01:07");
  }
  EXPECT_EQ(ticks[0], 0);
  EXPECT_EQ(ticks[1], 1);
  // Drawing a stand-in frame takes far less than the 40 ms each Present holds the loop.
  EXPECT_GE(ms[0], 40.0);
  EXPECT_GE(ms[1], 80.0);
}

TEST(FrameLog, LinesAreWrittenABatchAtATimeAndAtFlush) {
  FILE* file = tmpfile();
  ASSERT_NE(file, nullptr);
  FrameLog log(file);
  log.Add(16.6667, 1, 0, 2);
  log.Add(999.5, 59, 12, 63);
  EXPECT_TRUE(LinesOf(file).empty());  // nothing written per frame
  fseek(file, 0, SEEK_END);
  log.Flush();
  const std::vector<std::string> lines = LinesOf(file);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "16.667 1 00:02\n");
  EXPECT_EQ(lines[1], "999.500 59 12:63\n");

  // A full batch goes out when the next frame comes; the rest waits for the flush.
  fseek(file, 0, SEEK_END);
  for (int i = 0; i <= FrameLog::kBatch; ++i) log.Add(0.5 * i, i, 0, 0);
  fflush(file);
  EXPECT_EQ(LinesOf(file).size(), 2u + FrameLog::kBatch);
  fseek(file, 0, SEEK_END);
  EXPECT_EQ(log.FlushWithin(100), 1);
  EXPECT_EQ(LinesOf(file).size(), 3u + FrameLog::kBatch);

  // Lines that span a second are written without waiting for a full batch.
  fseek(file, 0, SEEK_END);
  log.Add(2000, 120, 1, 0);
  log.Add(2500, 150, 1, 4);
  EXPECT_EQ(LinesOf(file).size(), 3u + FrameLog::kBatch);
  fseek(file, 0, SEEK_END);
  log.Add(3000, 180, 1, 8);
  EXPECT_EQ(LinesOf(file).size(), 6u + FrameLog::kBatch);
}

}  // namespace
