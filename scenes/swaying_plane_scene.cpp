// SwayingPlaneScene: scene 1, floor and ceiling streaming past a swaying view.
#include "scenes/swaying_plane_scene.h"

#include "framework/asset_catalogue.h"
#include "raster/blend.h"
#include "raster/random.h"

namespace {

constexpr int kCornerWidth = 100, kCornerHeight = 90;

}  // namespace

SwayingPlaneScene::SwayingPlaneScene(FrameSurface& surface) : display(surface) {
  LoadPictureOrBlack(pictures[kCeiling], kField1Texture);
  LoadPictureOrBlack(pictures[kFloor], kField2Texture);
  for (int i = 0; i < 6; ++i) {
    LoadPicture(pictures[kFirstCorner + i], static_cast<AssetPicture>(kCornerPim1 + i));
  }
}

SwayingPlaneScene::~SwayingPlaneScene() {
  for (Bitmap& picture : pictures) picture.Release();
}

int SwayingPlaneScene::Proc(int row, int order, float /*seconds*/, int ticks,
                            uint8_t* sceneIndex, int* transitionWord) {
  const uint32_t now = static_cast<uint32_t>(ticks);
  if (!started) {
    lastTicks = now;
    started = 1;
  }
  // Triangle wave at 0.005 per tick; the tick difference is unsigned.
  const float e = static_cast<float>((now - lastTicks) * 0.005);
  if (sway >= 1.0f) {
    swayDown = 1;
    sway = sway - e;
  } else if (sway <= -1.0f) {
    swayDown = 0;
    sway = sway + e;
  } else {
    sway = swayDown ? sway - e : sway + e;
  }
  // Dead zone around the horizon-flat view: nothing drawn, nothing written, lastTicks kept.
  if (sway >= -0.01 && sway <= 0.01) return 1;

  uint32_t* frame = display.Pixels();
  const float s = static_cast<float>(ticks * 0.01);
  floor.TracePlane(s * 500, static_cast<float>(sway * 0.2));  // 5 texels a tick
  floor.DrawPlane(pictures[kFloor].pixels, pictures[kCeiling].pixels, frame, 0);
  lastTicks = now;

  // Timeline.
  if (order == 2 && row == 13) {
    *transitionWord = ReleaseHold(*transitionWord);  // ends the cross-fade from scene 0
  } else if (order >= 3 && order <= 5 && row <= 32) {
    // Order 3: pair 2/3 at (0, 0); order 4: pair 4/5 at (210, 140); order 5: pair 6/7 at
    // (0, 140). One draw picks the picture of the pair in every frame.
    static const int kCornerX[3] = {0, 210, 0}, kCornerY[3] = {0, 140, 140};
    const int pair = order - 3;
    const Bitmap& picture = pictures[kFirstCorner + 2 * pair + DemoRand() % 2];
    if (picture.pixels) {
      corner.target = frame;
      corner.second = frame;
      corner.source = picture.pixels;
      corner.Blit(kCornerX[pair], kCornerY[pair], 0, kBlendAdd, 0, kCornerWidth, kCornerHeight);
    }
  } else if (order == 5 && row >= 33 && row <= 44) {
    // Restarted every frame, so held at full picture; the fade to white runs from row 45.
    *transitionWord = FadeTo(kWhite);
  } else if (order >= 5 && row >= 56) {
    *transitionWord = FadeFrom(kWhite);
    *sceneIndex = kTitleScene;
  }
  return 1;
}
