// LogoRaysScene (scene 0): the logo with radial blur rays; fades in from black and
// cross-fades into scene 1 when the music reaches order 2.
#pragma once

#include <cstdint>

#include "demo/scene.h"
#include "framework/frame_surface.h"

class LogoRaysScene final : public Scene {
 public:
  explicit LogoRaysScene(FrameSurface& surface);
  ~LogoRaysScene();
  LogoRaysScene(const LogoRaysScene&) = delete;
  LogoRaysScene& operator=(const LogoRaysScene&) = delete;

  int Proc(int row, int order, float seconds, int ticks, uint8_t* sceneIndex,
           int* transitionWord) override;

  FrameSurface& display;
};
