// MetaballScene (scene 6): metaballs and a deforming sphere over sky and floor; runs from
// order 17, row 63 to order 26.
#pragma once

#include <cstdint>

#include "demo/scene.h"
#include "framework/frame_surface.h"

class MetaballScene final : public Scene {
 public:
  explicit MetaballScene(FrameSurface& surface);
  ~MetaballScene();
  MetaballScene(const MetaballScene&) = delete;
  MetaballScene& operator=(const MetaballScene&) = delete;

  int Proc(int row, int order, float seconds, int ticks, uint8_t* sceneIndex,
           int* transitionWord) override;

  FrameSurface& display;
};
