// TunnelScene: scene 4, the tunnel with flares, morphing model, captions and face.
#include "scenes/tunnel_scene.h"

TunnelScene::TunnelScene(FrameSurface& surface) : display(surface) {}

TunnelScene::~TunnelScene() {}

int TunnelScene::Proc(int row, int order, float /*seconds*/, int /*ticks*/,
                      uint8_t* sceneIndex, int* transitionWord) {
  // Drawing: first-call state, phase from ticks.

  // White flash at order 14.
  if (order == 14) {
    if (row == 0) {
      *transitionWord = 0x1401;
    } else if (row == 6) {
      *transitionWord ^= 0x1000;
    }
  }

  // Drawing: tunnel; flares below order 14; morph at orders 14 and 15; captions below
  // order 16; the face fading in (order 17 up to row 56) or pulsing (from order 16 on);
  // lastTicks.

  // Timeline. The switch to scene 5 is a straight cut: no transition word.
  if (order == 12 && row == 13) {
    *transitionWord ^= 0x1000;  // ends the cross-fade from scene 3
  } else if (order == 17 && row >= 56) {
    *sceneIndex = 5;
  }
  return 1;
}
