// LogoRaysScene (scene 0): the logo with radial blur rays; fades in from black and
// cross-fades into scene 1 when the music reaches order 2.
//
// The blur's centre runs on a circle of radius 80 around (140, 100), one turn about every
// 419 ticks, and its dimmed feedback makes the logo's bright parts throw fading streaks.
// Without a usable "data/team.bmp" (missing, unreadable or not 320 x 240) the rays run over
// a black picture, so the frame stays black.
#pragma once

#include <cstdint>

#include "framework/bitmap.h"
#include "framework/frame_surface.h"
#include "scenes/radial_blur.h"
#include "scenes/scene.h"

class LogoRaysScene final : public Scene {
 public:
  explicit LogoRaysScene(FrameSurface& surface);  // loads the picture, starts the blur on it
  ~LogoRaysScene();                               // releases the picture
  LogoRaysScene(const LogoRaysScene&) = delete;
  LogoRaysScene& operator=(const LogoRaysScene&) = delete;

  int Proc(int row, int order, float seconds, int ticks, uint8_t* sceneIndex,
           int* transitionWord) override;

  Bitmap picture;  // "data/team.bmp", 320 x 240
  RadialBlur blur;
  FrameSurface& display;
};
