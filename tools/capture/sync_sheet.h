// SyncSheet: the log of a run against its music, one line per event as it happens:
//
//   frame  ticks  order:row  event
//      0      0  00:00      scene 0
//    118    115  02:00      word 0x1102 -> 0x1210
//
// Events: "scene N" when scene N is created (in the frame whose scene step switches to it;
// "scene 8 (end)" when the last scene ends the demo), and "word A -> B" whenever a scene's
// Proc leaves a transition word B other than A, the word the previous Proc left. A scene
// writing the same word frame after frame is one line. The sequencer's own changes
// (clearing the trigger bits, releasing an unheld word to 0x0040) are not lines: they
// follow from the word by rule. The position is the one the frame was drawn at.
#pragma once

#include <cstdio>
#include <string>

#include "demo/headless_demo.h"
#include "demo/music_position.h"

class SyncSheet final : public DemoObserver {
 public:
  // The frame being run; set before each frame.
  void SetFrame(int frame, MusicPos pos) override {
    frame_ = frame;
    pos_ = pos;
  }
  void SetTicks(int ticks) override { ticks_ = ticks; }

  void SceneSwitch(int number) override;
  void WordChange(int from, int to) override;

  const std::string& Text() const { return text_; }

 private:
  void Line(const char* event);

  int frame_ = 0, ticks_ = 0;
  MusicPos pos_;
  std::string text_ = "# frame  ticks  order:row  event\n";
};
