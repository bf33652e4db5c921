// LogoRaysScene: scene 0, the logo picture throwing blurred light rays.
#include "scenes/logo_rays_scene.h"

LogoRaysScene::LogoRaysScene(FrameSurface& surface) : display(surface) {}

LogoRaysScene::~LogoRaysScene() {}

int LogoRaysScene::Proc(int row, int order, float /*seconds*/, int /*ticks*/,
                        uint8_t* sceneIndex, int* transitionWord) {
  // Drawing: blur centre on its circle from ticks, then the radial blur into the frame.

  // Timeline. Rows 0 and 1 restart the fade from black on every frame, so the screen
  // stays black until row 2.
  if (order == 0 && (row == 0 || row == 1)) {
    *transitionWord = 0x1102;
  } else if (order == 0 && row == 13) {
    *transitionWord ^= 0x1000;
  } else if (order == 2) {
    *transitionWord = 0x1210;
    *sceneIndex = 1;
  }
  return 1;
}
