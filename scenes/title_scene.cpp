// TitleScene: scene 2, the title picture with caption, grain and noise-line bursts.
#include "scenes/title_scene.h"

TitleScene::TitleScene(FrameSurface& surface) : display(surface) {}

TitleScene::~TitleScene() {}

int TitleScene::Proc(int row, int order, float /*seconds*/, int /*ticks*/,
                     uint8_t* sceneIndex, int* transitionWord) {
  // Drawing: burst decision from ticks, title copy, caption blit, grain or noise lines.

  // Timeline.
  if (order == 6 && (row == 0 || row == 1)) {
    *transitionWord ^= 0x1000;  // ends the fade in from white scene 1 started
  } else if (order >= 8) {
    *transitionWord = 0x1101;
    *sceneIndex = 3;
  }
  return 1;
}
