// The whole sequence with the real scenes against a scripted song: which scene exists at
// which order and row, and which transition is in force.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "tests/demo/demo_test_support.h"

namespace {

using Position = std::pair<int, int>;  // order, row

// The real scenes, with every creation and destruction logged at the song position.
class LoggingFactory final : public SceneFactory {
 public:
  Scene* Create(int number, FrameSurface& surface) override {
    created[number] = now;
    return SceneFactory::Create(number, surface);
  }
  void Destroy(int number, Scene* scene) override {
    destroyed[number] = now;
    SceneFactory::Destroy(number, scene);
  }
  Position now;
  std::map<int, Position> created, destroyed;
};

struct FrameState {
  int word, ramp, level, currentIndex;
};

// A word that draws nothing: idle, or a kind the filters do not know.
bool Invisible(int word) {
  int kind = word & 0xFF;
  return word == 64 || !(kind == 1 || kind == 2 || kind == 4 || kind == 8 || kind == 16 ||
                         kind == 32);
}

TEST(SequenceTableTest, ScenesAndTransitionsFollowTheSong) {
  VirtualClock clock;
  ScriptedPosition song;  // 120 ms a row
  LoggingFactory factory;
  auto seq = std::make_unique<Sequencer>();
  seq->position = &song;
  seq->factory = &factory;
  seq->StartSequence();

  // Three frames a row; the state after the first frame of every row.
  std::map<Position, FrameState> firstFrame;
  Position last;
  for (int more = 1; more;) {
    song.ms = static_cast<int>(clock.ms);
    last = {song.Order(), song.Row()};
    ASSERT_LE(last.first, 28) << "the demo did not end";
    factory.now = last;
    more = seq->DrawFrame();
    firstFrame.emplace(last, FrameState{seq->transitionWord, seq->transitionRamp, seq->level,
                                        seq->currentIndex});
    clock.ms += 40;
  }
  factory.now = last;
  seq->EndSequence();

  const std::map<int, Position> created = {
      {0, {0, 0}},  {1, {2, 0}},   {2, {5, 56}},  {3, {8, 0}},
      {4, {12, 0}}, {5, {17, 56}}, {6, {17, 63}}, {7, {26, 0}},
  };
  const std::map<int, Position> destroyed = {
      {0, {2, 0}},   {1, {5, 56}},  {2, {8, 0}},  {3, {12, 0}},
      {4, {17, 56}}, {5, {17, 63}}, {6, {26, 0}}, {7, {28, 62}},
  };
  EXPECT_EQ(factory.created, created);
  EXPECT_EQ(factory.destroyed, destroyed);
  EXPECT_EQ(last, Position(28, 62));  // the frame after scene number 8 is the last

  // Held word after the first frame of a row (-1: the ramp or level does not matter);
  // word 0 stands for "nothing drawn".
  struct Check {
    int order, row, word, ramp, level;
  } checks[] = {
      {0, 1, 0x1002, 0x101, 0},     // black while rows 0 and 1 restart the fade
      {0, 5, 0x1002, 0x101, -1},    // fading in from black
      {0, 14, 0, -1, -1},           // released at row 13
      {1, 30, 0, -1, -1},
      {2, 0, 0x1010, 0x202, 255},   // cross-fade into scene 1
      {2, 6, 0x1010, 0x202, -1},
      {2, 14, 0, -1, -1},
      {4, 40, 0, -1, -1},
      {5, 34, 0x1001, 0x202, 255},  // fade to white held at full picture
      {5, 50, 0x1001, 0x202, -1},
      {5, 55, 0x1001, 0x202, 0},    // white
      {5, 56, 0x1001, 0x101, 0},    // scene 2 fades in from white
      {6, 2, 0, -1, -1},
      {8, 0, 0x1001, 0x101, 0},     // scene 3 fades in from white
      {8, 14, 0, -1, -1},
      {10, 0, 0x1001, 0x404, 0},    // flash
      {10, 3, 0x1001, 0x404, -1},
      {10, 7, 0, -1, -1},
      {11, 48, 0x1001, 0x404, 0},
      {11, 52, 0x1001, 0x404, -1},
      {11, 54, 0, -1, -1},
      {11, 55, 0x1001, 0x404, 0},
      {11, 60, 0x1001, 0x404, -1},
      {11, 62, 0, -1, -1},
      {12, 0, 0x1010, 0x202, 255},  // cross-fade into scene 4
      {12, 14, 0, -1, -1},
      {14, 0, 0x1001, 0x404, 0},    // flash
      {14, 5, 0x1001, 0x404, -1},
      {14, 7, 0, -1, -1},
      {17, 56, 0, -1, -1},          // straight cut into scene 5
      {17, 57, 0x1001, 0x808, 255}, // fade to white held at full picture
      {17, 61, 0x1001, 0x808, -1},  // fading to white
      {17, 63, 0x1001, 0x101, 0},   // scene 6 fades in from white
      {18, 9, 0, -1, -1},
      {22, 0, 0, -1, -1},
      {26, 0, 0x1001, 0x101, 0},    // scene 7 fades in from white
      {26, 14, 0, -1, -1},
      {28, 0, 0x1002, 0x202, 255},  // fade to black held at full picture
      {28, 61, 0x1002, 0x202, 0},   // black
      {28, 62, 0x1002, 0x202, 0},
  };
  for (const Check& c : checks) {
    auto it = firstFrame.find({c.order, c.row});
    ASSERT_NE(it, firstFrame.end()) << c.order << "/" << c.row;
    const FrameState& s = it->second;
    if (c.word == 0) {
      EXPECT_TRUE(Invisible(s.word)) << c.order << "/" << c.row << std::hex << " word " << s.word;
      continue;
    }
    EXPECT_EQ(s.word, c.word) << c.order << "/" << c.row;
    if (c.ramp >= 0) {
      EXPECT_EQ(s.ramp, c.ramp) << c.order << "/" << c.row;
    }
    if (c.level >= 0) {
      EXPECT_EQ(s.level, c.level) << c.order << "/" << c.row;
    }
  }
}

}  // namespace
