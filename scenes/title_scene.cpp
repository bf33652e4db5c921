// TitleScene: scene 2, the title picture with caption, grain and noise-line bursts.
#include "scenes/title_scene.h"

#include "framework/asset_catalogue.h"
#include "framework/numeric.h"
#include "raster/blend.h"
#include "raster/random.h"

namespace {

constexpr int kCaptionX = 70, kCaptionY = 200, kCaptionWidth = 240, kCaptionHeight = 37;

}  // namespace

TitleScene::TitleScene(FrameSurface& surface) : display(surface) {
  LoadPictureOrBlack(pictures[kTitle], kTitlePicture);
  LoadPicture(pictures[kCaption], kTitleCaption1);
  LoadPicture(pictures[kBurstCaption], kTitleCaption2);
}

TitleScene::~TitleScene() {
  for (Bitmap& picture : pictures) picture.Release();
}

int TitleScene::Proc(int row, int order, float /*seconds*/, int ticks, uint8_t* sceneIndex,
                     int* transitionWord) {
  // Burst frames: ticks / 10 rounded is a multiple of 8. The float 0.01 lies slightly below
  // 0.01, so ticks 76 and 85 are bursts and 75 and 86 are not.
  const int n = RoundNearest(double(ticks) * double(0.01f) * 10.0);
  const int burst = n % 8 == 0 ? DemoRand() % 255 : 0;

  overlay.target = display.Pixels();
  overlay.second = pictures[kTitle].pixels;
  const Bitmap& caption = pictures[burst == 0 ? kCaption : kBurstCaption];
  overlay.source = caption.pixels;
  overlay.CopyFrame();
  if (caption.pixels) {
    overlay.Blit(kCaptionX, kCaptionY, 0, kBlendAdd, 0, kCaptionWidth, kCaptionHeight);
  }
  if (burst == 0) {
    overlay.Filter(100, kFilterNoise);  // grain: up to 100 added to every pixel
  } else {
    overlay.Filter(burst, kFilterNoiseLines);  // at the burst level
  }

  // Timeline.
  if (order == 6 && (row == 0 || row == 1)) {
    *transitionWord = ReleaseHold(*transitionWord);  // ends scene 1's fade in from white
  } else if (order >= 8) {
    *transitionWord = FadeFrom(kWhite);
    *sceneIndex = kObjectFlightScene;
  }
  return 1;
}
