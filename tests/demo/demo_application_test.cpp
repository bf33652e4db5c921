// The application object's frame loop around the sequencer, with stand-in scenes: Escape,
// a scene that cannot be created (the message goes to the window), a song that is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "demo/demo_application.h"
#include "tests/demo/demo_test_support.h"

namespace {

std::vector<std::string> messages;
void* messageOwner = nullptr;
int RecordMessage(void* owner, const char* text) {
  messages.push_back(text);
  messageOwner = owner;
  return 1;
}

class DemoApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    messages.clear();
    messageOwner = nullptr;
    app = std::make_unique<DemoApplication>();
    app->window = &windowStandIn;
    app->musicSource = &position;
    app->factory = &factory;
    app->showMessage = RecordMessage;
    auto owned = std::make_unique<RecordingPresenter>();
    presenter = owned.get();
    app->surface.SetPresenters(std::move(owned), nullptr);
    app->surface.Open(app->window);
    app->running = 1;
  }
  // One frame at the clock's current time, then the clock moves on by `ms`.
  void Frame(uint32_t ms = 17) {
    position.ms = static_cast<int>(clock.ms);
    app->Frame();
    clock.ms += ms;
  }
  int ProcsOf(int number) const {
    int n = 0;
    for (const ProcCall& c : factory.calls) n += c.number == number;
    return n;
  }

  VirtualClock clock;
  ScriptedPosition position;
  StubFactory factory;
  RecordingPresenter* presenter = nullptr;
  std::unique_ptr<DemoApplication> app;
  int windowStandIn = 0;
};

TEST_F(DemoApplicationTest, EscapeLetsTheFrameCompleteAndEndsTheLoop) {
  DemoApplication* demo = app.get();
  factory.onProc = [demo](int, int procs, uint8_t*, int* word, uint32_t* frame) {
    Fill(frame, 0x00FFFFFF);
    demo->OnKeyDown(13, 0);  // other keys do nothing
    if (procs == 3) {
      demo->OnKeyDown(27, 0);
      *word = 0x0002;  // one black frame
    }
  };
  app->Run();
  EXPECT_EQ(factory.calls.size(), 3u);
  ASSERT_EQ(presenter->presented.size(), 4u);
  EXPECT_EQ(presenter->ended, 4);
  EXPECT_EQ(presenter->presented.back()[0], 0x00000000u);
  EXPECT_EQ(factory.destroyed, std::vector<int>{0});
}

TEST_F(DemoApplicationTest, FailedCreationShowsTheMessageAndEndsTheLoop) {
  factory.failNumber = 1;
  factory.onProc = [](int, int procs, uint8_t* sceneIndex, int*, uint32_t*) {
    if (procs == 2) *sceneIndex = 1;
  };
  app->Run();
  EXPECT_EQ(messages, std::vector<std::string>{"Scene Proc Error."});
  EXPECT_EQ(messageOwner, app->window);
  EXPECT_EQ(factory.created, (std::vector<int>{0, 1}));
  EXPECT_EQ(factory.destroyed, std::vector<int>{0});  // the old scene went before
  EXPECT_EQ(factory.calls.size(), 2u);
  EXPECT_EQ(presenter->presented.size(), 3u);  // the failing frame is still presented
}

TEST_F(DemoApplicationTest, WithoutASongEverySceneGetsOrderZeroRowZero) {
  char dir[] = "/tmp/tessarin_nosong_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir), 0);  // no music/music.xm here
  app->musicSource = nullptr;
  app->Start();
  for (int i = 0; i < 5; ++i) Frame(500);
  app->Finish();
  ASSERT_EQ(chdir(cwd), 0);
  rmdir(dir);
  ASSERT_EQ(factory.calls.size(), 4u);
  for (const ProcCall& c : factory.calls) {
    EXPECT_EQ(c.order, 0);
    EXPECT_EQ(c.row, 0);
    EXPECT_EQ(c.seconds, 0.0f);
  }
  EXPECT_EQ(factory.calls.back().ticks, 4 * 500 * 60 / 1000);
}

}  // namespace
