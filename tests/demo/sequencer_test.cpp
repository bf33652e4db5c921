// The scene sequencer, with stand-in scenes: the first frames, scene switches and the frame
// copy they take, the end after scene number 8, and a scene that cannot be created. The
// demo core only: this program links no toolkit.
#include <gtest/gtest.h>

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
    seq = std::make_unique<Sequencer>();
    seq->position = &position;
    seq->factory = &factory;
    seq->showMessage = RecordMessage;
    seq->messageOwner = &windowStandIn;
    auto owned = std::make_unique<RecordingPresenter>();
    presenter = owned.get();
    seq->surface.SetPresenters(std::move(owned), nullptr);
    seq->surface.Open(&windowStandIn);
  }
  // One frame at the clock's current time, presented as the caller does; then the clock
  // moves on by `ms`. Returns what DrawFrame returned.
  int Frame(uint32_t ms = 17) {
    position.ms = static_cast<int>(clock.ms);
    int more = seq->DrawFrame();
    seq->surface.Present(&windowStandIn);
    clock.ms += ms;
    return more;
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
  std::unique_ptr<Sequencer> seq;
  int windowStandIn = 0;
};

TEST_F(SequencerTest, FirstFrameCreatesSceneZeroWhichRunsFromTheNextFrame) {
  position.fixedOrder = 3;
  position.fixedRow = 7;
  factory.onProc = [](int number, int, uint8_t* sceneIndex, int*, uint32_t*) {
    *sceneIndex = static_cast<uint8_t>(number);  // its own number: no switch
  };
  seq->StartSequence();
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
  seq->EndSequence();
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
  seq->StartSequence();
  Frame();
  Frame();
  Frame(16 * 17);  // scene 0 hands over to scene 1 in this frame
  EXPECT_EQ(factory.created, (std::vector<int>{0, 1}));
  EXPECT_EQ(factory.destroyed, std::vector<int>{0});
  EXPECT_EQ(ProcsOf(1), 0);  // the new scene's Proc comes one frame later
  EXPECT_EQ(seq->currentIndex, 1);
  EXPECT_EQ(seq->previousFrame[0], 0x00FF0000u);  // unfiltered
  EXPECT_EQ(presenter->presented.back()[0], 0x00FE0000u);  // level 255 of the cross-fade
  Frame();
  EXPECT_EQ(ProcsOf(1), 1);
  EXPECT_EQ(presenter->presented.back()[0], 0x00BF003Eu);  // 16 ticks on: level 192
  seq->EndSequence();
  EXPECT_EQ(factory.destroyed, (std::vector<int>{0, 1}));
}

TEST_F(SequencerTest, AfterSceneNumberEightOneMoreFrameRunsWithoutProc) {
  factory.onProc = [](int, int procs, uint8_t* sceneIndex, int* word, uint32_t* frame) {
    Fill(frame, 0x00FFFFFF);
    *word = 0x1002;  // held black fade at level 0
    if (procs == 3) *sceneIndex = 8;
  };
  seq->StartSequence();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Frame(), 1);
  EXPECT_EQ(factory.calls.size(), 3u);
  Fill(presenter->memory.data(), 0x00FFFFFF);
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(factory.calls.size(), 3u);
  EXPECT_EQ(presenter->presented.size(), 5u);
  EXPECT_EQ(presenter->presented.back()[0], 0x00000000u);  // the transition step still ran
  EXPECT_TRUE(factory.destroyed.empty());
  seq->EndSequence();
  EXPECT_EQ(factory.destroyed, std::vector<int>{0});
}

TEST_F(SequencerTest, FailedCreationShowsTheMessageAndEndsTheRun) {
  factory.failNumber = 1;
  factory.onProc = [](int, int procs, uint8_t* sceneIndex, int*, uint32_t*) {
    if (procs == 2) *sceneIndex = 1;
  };
  seq->StartSequence();
  EXPECT_EQ(Frame(), 1);
  EXPECT_EQ(Frame(), 1);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(messages, std::vector<std::string>{"Scene Proc Error."});
  EXPECT_EQ(messageOwner, &windowStandIn);
  EXPECT_EQ(factory.created, (std::vector<int>{0, 1}));
  EXPECT_EQ(factory.destroyed, std::vector<int>{0});  // the old scene went before
  EXPECT_EQ(factory.calls.size(), 2u);
  EXPECT_EQ(presenter->ended, 3);  // the failing frame is still finished
  seq->EndSequence();
  EXPECT_EQ(factory.destroyed, std::vector<int>{0});  // nothing left to destroy
}

}  // namespace
