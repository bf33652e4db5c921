// RotozoomScene (scene 7): the tiled picture turning and zooming with trails; runs from
// order 26 to order 28, row 62, fades to black and ends the demo.
#pragma once

#include <cstdint>

#include "demo/scene.h"
#include "framework/frame_surface.h"

class RotozoomScene final : public Scene {
 public:
  explicit RotozoomScene(FrameSurface& surface);
  ~RotozoomScene();
  RotozoomScene(const RotozoomScene&) = delete;
  RotozoomScene& operator=(const RotozoomScene&) = delete;

  int Proc(int row, int order, float seconds, int ticks, uint8_t* sceneIndex,
           int* transitionWord) override;

  FrameSurface& display;
};
