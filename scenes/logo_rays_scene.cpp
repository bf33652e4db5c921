// LogoRaysScene: scene 0, the logo picture throwing blurred light rays.
#include "scenes/logo_rays_scene.h"

#include "engine3d/math3d.h"
#include "framework/asset_catalogue.h"
#include "framework/numeric.h"

LogoRaysScene::LogoRaysScene(FrameSurface& surface) : display(surface) {
  LoadPictureOrBlack(picture, kTeamPicture);
  blur.Reset(picture.pixels);
}

LogoRaysScene::~LogoRaysScene() { picture.Release(); }

int LogoRaysScene::Proc(int row, int order, float /*seconds*/, int ticks, uint8_t* sceneIndex,
                        int* transitionWord) {
  // The blur centre (160 - dx, 120 - dy) on its circle; dx and dy stay in -60..100.
  const float a = ticks * 0.005f * 3;
  const float s = TableSin(a);
  const float c = TableCos(a);
  const int dx = 20 - Trunc(-80 * s);
  const int dy = 20 - Trunc(-80 * c);
  blur.target = display.Pixels();
  blur.Render(dx, dy, 1);

  // Timeline. Rows 0 and 1 restart the fade from black on every frame, so the screen
  // stays black until row 2.
  if (order == 0 && (row == 0 || row == 1)) {
    *transitionWord = FadeFrom(kBlack);
  } else if (order == 0 && row == 13) {
    *transitionWord = ReleaseHold(*transitionWord);
  } else if (order == 2) {
    *transitionWord = CrossFadeFromPrevious();
    *sceneIndex = kSwayingPlaneScene;
  }
  return 1;
}
