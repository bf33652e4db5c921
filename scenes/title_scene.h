// TitleScene (scene 2): the title picture under film grain and noise bursts; runs from
// order 5, row 56 to order 8.
#pragma once

#include <cstdint>

#include "demo/scene.h"
#include "framework/frame_surface.h"

class TitleScene final : public Scene {
 public:
  explicit TitleScene(FrameSurface& surface);
  ~TitleScene();
  TitleScene(const TitleScene&) = delete;
  TitleScene& operator=(const TitleScene&) = delete;

  int Proc(int row, int order, float seconds, int ticks, uint8_t* sceneIndex,
           int* transitionWord) override;

  FrameSurface& display;
};
