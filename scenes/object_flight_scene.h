// ObjectFlightScene (scene 3): a model flying over a textured floor with scrolling and
// drifting captions; runs from order 8 to order 12, with white flashes at orders 10 and 11.
#pragma once

#include <cstdint>

#include "demo/scene.h"
#include "framework/frame_surface.h"

class ObjectFlightScene final : public Scene {
 public:
  explicit ObjectFlightScene(FrameSurface& surface);
  ~ObjectFlightScene();
  ObjectFlightScene(const ObjectFlightScene&) = delete;
  ObjectFlightScene& operator=(const ObjectFlightScene&) = delete;

  int Proc(int row, int order, float seconds, int ticks, uint8_t* sceneIndex,
           int* transitionWord) override;

  FrameSurface& display;
};
