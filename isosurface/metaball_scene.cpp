// MetaballScene: scene 6, metaballs or the bump sphere by music row, in space.
#include "isosurface/metaball_scene.h"

MetaballScene::MetaballScene(FrameSurface& surface) : display(surface) {}

MetaballScene::~MetaballScene() {}

int MetaballScene::Proc(int row, int order, float /*seconds*/, int /*ticks*/,
                        uint8_t* sceneIndex, int* transitionWord) {
  // Drawing: view choice by order and row (sphere or blob, with its shakes), camera,
  // sky and floor traces, mesh; sky, floor and mesh drawn; text overlay from order 22;
  // noise lines.

  // Timeline.
  if (order == 18 && row == 8) {
    *transitionWord ^= 0x1000;  // ends the fade in from white scene 5 started
  } else if (order >= 26) {
    *transitionWord = 0x1101;
    *sceneIndex = 7;
  }
  return 1;
}
