// SwayingPlaneScene: scene 1, floor and ceiling streaming past a swaying view.
#include "scenes/swaying_plane_scene.h"

SwayingPlaneScene::SwayingPlaneScene(FrameSurface& surface) : display(surface) {}

SwayingPlaneScene::~SwayingPlaneScene() {}

int SwayingPlaneScene::Proc(int row, int order, float /*seconds*/, int /*ticks*/,
                            uint8_t* sceneIndex, int* transitionWord) {
  // Drawing: sway update; a frame inside the sway's dead zone returns here without
  // drawing or touching the timeline. Then the plane trace and the plane fill.

  // Timeline.
  if (order == 2 && row == 13) {
    *transitionWord ^= 0x1000;  // ends the cross-fade from scene 0
  } else if (order == 3 && row <= 32) {
    // Drawing: corner picture pair 2/3 at (0, 0).
  } else if (order == 4 && row <= 32) {
    // Drawing: corner picture pair 4/5 at (210, 140).
  } else if (order == 5 && row <= 32) {
    // Drawing: corner picture pair 6/7 at (0, 140).
  } else if (order == 5 && row >= 33 && row <= 44) {
    *transitionWord = 0x1201;  // held at full picture; the fade to white runs from row 45
  } else if (order >= 5 && row >= 56) {
    *transitionWord = 0x1101;
    *sceneIndex = 2;
  }
  return 1;
}
