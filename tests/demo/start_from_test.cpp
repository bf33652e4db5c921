// --from: the demo runs unseen in lockstep with the song up to the first frame at or after
// the position; the first frame shown is drawn there, on the tick that frame would have had.
#include <gtest/gtest.h>

#include <string>

#include "demo/demo_application.h"
#include "tests/demo/demo_test_support.h"
#include "tests/support/short_module.h"

namespace {

TEST(StartFrom, TheFirstFrameShownIsTheFirstAtThePositionOnItsOwnTick) {
  const std::string path = ::testing::TempDir() + "/start_from_test.xm";
  ASSERT_EQ(SaveShortModule(path), 1);
  // Rows of 0.12 s at 22 050 Hz: 1:2 (row 6) starts at sample 15 876, inside frame 43
  // (15 802 to 16 170): frame 44 is the first at or after it.
  constexpr int kFirstShown = 44;
  VirtualClock clock;
  StubFactory factory;
  auto app = std::make_unique<DemoApplication>();
  int windowStandIn = 0;
  app->window = &windowStandIn;
  app->factory = &factory;
  app->songPath = path;
  app->mute = true;
  app->configDialog.mixingRate = 22050;
  app->hasFrom = true;
  app->from = MusicPos{1, 2};
  app->surface.Open(app->window);
  app->running = 1;
  app->Start();
  ASSERT_FALSE(factory.calls.empty());
  const ProcCall unseen = factory.calls.back();
  EXPECT_EQ(unseen.ticks, kFirstShown - 1);
  EXPECT_EQ(unseen.order * 4 + unseen.row, 5);  // 1:1
  app->Frame();
  const ProcCall shown = factory.calls.back();
  EXPECT_EQ(shown.ticks, kFirstShown);
  EXPECT_EQ(shown.order, 1);
  EXPECT_EQ(shown.row, 2);
  // The song plays on from there (silent: on the clock).
  EXPECT_GE(app->music.TimeMs(), 16170 * 1000 / 22050);
  app->Finish();
}

}  // namespace
