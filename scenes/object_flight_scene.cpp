// ObjectFlightScene: scene 3, the model over floor and ceiling, with flashes and captions.
#include "scenes/object_flight_scene.h"

ObjectFlightScene::ObjectFlightScene(FrameSurface& surface) : display(surface) {}

ObjectFlightScene::~ObjectFlightScene() {}

int ObjectFlightScene::Proc(int row, int order, float /*seconds*/, int /*ticks*/,
                            uint8_t* sceneIndex, int* transitionWord) {
  // Drawing: first-call state, phase from ticks, first placement of the drifting captions.

  // Flashes: 0x1401 keeps the frame white during its row; the flip releases it.
  if (order == 10) {
    if (row == 0) {
      *transitionWord = 0x1401;
    } else if (row == 6) {
      *transitionWord ^= 0x1000;
    }
  } else if (order == 11) {
    if (row == 48 || row == 55) {
      *transitionWord = 0x1401;
    } else if (row == 53 || row == 61) {
      *transitionWord ^= 0x1000;
    }
  }

  // Drawing: camera (with the order-11 jolts), model pose, plane trace, mesh update,
  // plane fill, model, scrolling picture, top caption, drifting captions, lastTicks.

  // Timeline.
  if (order == 8 && row == 13) {
    *transitionWord ^= 0x1000;  // ends the fade in from white scene 2 started
  } else if (order >= 12) {
    *transitionWord = 0x1210;
    *sceneIndex = 4;
  }
  return 1;
}
