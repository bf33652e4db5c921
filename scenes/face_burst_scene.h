// FaceBurstScene (scene 5): the face bursting outward in streaks; runs from order 17,
// row 56 to row 63 and fades out to white.
#pragma once

#include <cstdint>

#include "demo/scene.h"
#include "framework/frame_surface.h"

class FaceBurstScene final : public Scene {
 public:
  explicit FaceBurstScene(FrameSurface& surface);
  ~FaceBurstScene();
  FaceBurstScene(const FaceBurstScene&) = delete;
  FaceBurstScene& operator=(const FaceBurstScene&) = delete;

  int Proc(int row, int order, float seconds, int ticks, uint8_t* sceneIndex,
           int* transitionWord) override;

  FrameSurface& display;
};
