// The frame loop and the scene sequencer, with stand-in scenes: the first frames, scene
// switches and the frame copy they take, the end after scene number 8, Escape, a song
// that is missing, and a scene that cannot be created.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "tests/demo/demo_test_support.h"

namespace {

std::vector<std::string> messages;
void* messageOwner = nullptr;
int RecordMessage(void* owner, const char* text) {
  messages.push_back(text);
  messageOwner = owner;
  return 1;
}

class SequencerTest : public ::testing::Test {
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

TEST_F(SequencerTest, FirstFrameCreatesSceneZeroWhichRunsFromTheNextFrame) {
  position.fixedOrder = 3;
  position.fixedRow = 7;
  factory.onProc = [](int number, int, uint8_t* sceneIndex, int*, uint32_t*) {
    *sceneIndex = static_cast<uint8_t>(number);  // its own number: no switch
  };
  app->Start();
  Frame();
  EXPECT_EQ(factory.created, std::vector<int>{0});
  EXPECT_TRUE(factory.calls.empty());
  for (int i = 0; i < 4; ++i) Frame(40);
  EXPECT_EQ(factory.created, std::vector<int>{0});
  EXPECT_TRUE(factory.destroyed.empty());
  ASSERT_EQ(factory.calls.size(), 4u);
  const ProcCall& last = factory.calls.back();
  EXPECT_EQ(last.row, 7);
  EXPECT_EQ(last.order, 3);
  EXPECT_EQ(last.ticks, 8);  // 137 ms: 8.22 ticks of 1000/60 ms
  EXPECT_FLOAT_EQ(last.seconds, 0.137f);
  EXPECT_EQ(presenter->begun, 5);
  EXPECT_EQ(presenter->ended, 5);
  EXPECT_EQ(presenter->presented.size(), 5u);
  app->Finish();
  EXPECT_EQ(factory.destroyed, std::vector<int>{0});
}

TEST_F(SequencerTest, SwitchKeepsTheOldPictureBeforeThisFramesFilter) {
  factory.onProc = [](int number, int procs, uint8_t* sceneIndex, int* word, uint32_t* frame) {
    Fill(frame, number == 0 ? 0x00FF0000 : 0x000000FF);
    if (number == 0 && procs == 2) {
      *word = 0x1210;
      *sceneIndex = 1;
    }
  };
  app->Start();
  Frame();
  Frame();
  Frame(16 * 17);  // scene 0 hands over to scene 1 in this frame
  EXPECT_EQ(factory.created, (std::vector<int>{0, 1}));
  EXPECT_EQ(factory.destroyed, std::vector<int>{0});
  EXPECT_EQ(ProcsOf(1), 0);  // the new scene's Proc comes one frame later
  EXPECT_EQ(app->currentIndex, 1);
  EXPECT_EQ(app->previousFrame[0], 0x00FF0000u);  // unfiltered
  EXPECT_EQ(presenter->presented.back()[0], 0x00FE0000u);  // level 255 of the cross-fade
  Frame();
  EXPECT_EQ(ProcsOf(1), 1);
  EXPECT_EQ(presenter->presented.back()[0], 0x00BF003Eu);  // 16 ticks on: level 192
  app->Finish();
  EXPECT_EQ(factory.destroyed, (std::vector<int>{0, 1}));
}

TEST_F(SequencerTest, AfterSceneNumberEightOneMoreFrameRunsWithoutProc) {
  factory.onProc = [](int, int procs, uint8_t* sceneIndex, int* word, uint32_t* frame) {
    Fill(frame, 0x00FFFFFF);
    *word = 0x1002;  // held black fade at level 0
    if (procs == 3) *sceneIndex = 8;
  };
  app->Start();
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(app->running, 1);
  EXPECT_EQ(factory.calls.size(), 3u);
  Fill(presenter->memory.data(), 0x00FFFFFF);
  Frame();
  EXPECT_EQ(app->running, 0);
  EXPECT_EQ(factory.calls.size(), 3u);
  EXPECT_EQ(presenter->presented.size(), 5u);
  EXPECT_EQ(presenter->presented.back()[0], 0x00000000u);  // the transition step still ran
  EXPECT_TRUE(factory.destroyed.empty());
  app->Finish();
  EXPECT_EQ(factory.destroyed, std::vector<int>{0});
}

TEST_F(SequencerTest, EscapeLetsTheFrameCompleteAndEndsTheLoop) {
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

TEST_F(SequencerTest, FailedCreationShowsTheMessageAndEndsTheLoop) {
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

TEST_F(SequencerTest, WithoutASongEverySceneGetsOrderZeroRowZero) {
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
