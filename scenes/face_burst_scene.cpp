// FaceBurstScene: scene 5, the face under a non-fading radial blur.
#include "scenes/face_burst_scene.h"

#include "framework/asset_catalogue.h"

FaceBurstScene::FaceBurstScene(FrameSurface& surface) : display(surface) {
  LoadPictureOrBlack(picture, kFacePicture);
  blur.Reset(picture.pixels);
}

FaceBurstScene::~FaceBurstScene() { picture.Release(); }

int FaceBurstScene::Proc(int row, int order, float /*seconds*/, int /*ticks*/,
                         uint8_t* sceneIndex, int* transitionWord) {
  // Centre (160, 120), no dimming: the streaks grow from the first frame on.
  blur.target = display.Pixels();
  blur.Render(0, 0, 0);

  // Timeline. Up to row 57 the fade to white is held at full picture; rows 58 to 62 let
  // it run.
  if (order >= 17) {
    if (row <= 57) {
      *transitionWord = FastFadeTo(kWhite);
    } else if (row >= 63) {
      *transitionWord = FadeFrom(kWhite);
      *sceneIndex = kMetaballScene;
    }
  }
  return 1;
}
