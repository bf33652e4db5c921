// RotozoomScene: scene 7, the last scene; writing scene number 8 ends the demo.
#include "scenes/rotozoom_scene.h"

RotozoomScene::RotozoomScene(FrameSurface& surface) : display(surface) {}

RotozoomScene::~RotozoomScene() {}

int RotozoomScene::Proc(int row, int order, float /*seconds*/, int /*ticks*/,
                        uint8_t* sceneIndex, int* transitionWord) {
  // Drawing: zoom, trail and angle by order; the rotozoom into the frame.

  // Timeline. Up to row 48 of order 28 the fade to black is held at full picture; from
  // row 49 it runs, and row 62 ends the demo.
  if (order == 26 && row == 13) {
    *transitionWord ^= 0x1000;  // ends the fade in from white scene 6 started
  } else if (order >= 28) {
    if (row <= 48) {
      *transitionWord = 0x1202;
    } else if (row >= 62) {
      *sceneIndex = 8;
    }
  }
  return 1;
}
