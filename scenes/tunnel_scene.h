// TunnelScene (scene 4): a turning tunnel with flares, a morphing model, captions and a
// face; runs from order 12 to order 17, row 56, and cuts straight to scene 5.
#pragma once

#include <cstdint>

#include "demo/scene.h"
#include "framework/frame_surface.h"

class TunnelScene final : public Scene {
 public:
  explicit TunnelScene(FrameSurface& surface);
  ~TunnelScene();
  TunnelScene(const TunnelScene&) = delete;
  TunnelScene& operator=(const TunnelScene&) = delete;

  int Proc(int row, int order, float seconds, int ticks, uint8_t* sceneIndex,
           int* transitionWord) override;

  FrameSurface& display;
};
