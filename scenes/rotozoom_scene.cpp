// RotozoomScene: scene 7, the last scene; writing scene number 8 ends the demo.
#include "scenes/rotozoom_scene.h"

#include "framework/asset_catalogue.h"
#include "scenes/rotozoom.h"

RotozoomScene::RotozoomScene(FrameSurface& surface) : display(surface) {
  LoadPictureOrBlack(picture, kRotozoomTexture);
}

RotozoomScene::~RotozoomScene() { picture.Release(); }

int RotozoomScene::Proc(int row, int order, float /*seconds*/, int ticks, uint8_t* sceneIndex,
                        int* transitionWord) {
  if (order < 27) {
    zoom = 1;
    trail = 0;  // angle keeps its value: 0, the picture stands still
  } else if (order == 27) {
    zoom = 1;
    trail = 192;
    angle = angle + ticks * 0.000005f;  // added once per frame: the turn speeds up
  } else {
    if (zoom < 255) ++zoom;
    trail = 192;
    angle = ticks * 0.03f;
  }
  Rotozoom(angle, picture.pixels, display.Pixels(), zoom, 128, 128, trail, rows);

  // Timeline. Up to row 48 of order 28 the fade to black is held at full picture; from
  // row 49 it runs, and row 62 ends the demo.
  if (order == 26 && row == 13) {
    *transitionWord = ReleaseHold(*transitionWord);  // ends scene 6's fade in from white
  } else if (order >= kDemoEndOrder) {
    if (row <= 48) {
      *transitionWord = FadeTo(kBlack);
    } else if (row >= kDemoEndRow) {
      *sceneIndex = kEndOfDemo;
    }
  }
  return 1;
}
