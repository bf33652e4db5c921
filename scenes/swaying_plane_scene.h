// SwayingPlaneScene (scene 1): swaying floor and ceiling with flickering corner pictures;
// runs from order 2 to order 5, row 56, and fades out to white.
#pragma once

#include <cstdint>

#include "demo/scene.h"
#include "framework/frame_surface.h"

class SwayingPlaneScene final : public Scene {
 public:
  explicit SwayingPlaneScene(FrameSurface& surface);
  ~SwayingPlaneScene();
  SwayingPlaneScene(const SwayingPlaneScene&) = delete;
  SwayingPlaneScene& operator=(const SwayingPlaneScene&) = delete;

  int Proc(int row, int order, float seconds, int ticks, uint8_t* sceneIndex,
           int* transitionWord) override;

  FrameSurface& display;
};
